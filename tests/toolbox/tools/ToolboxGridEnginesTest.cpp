// The engines of the toolbox's grid tools: the shared node loop, the value
// operations against numpy, and the resampling and mosaic against gdalwarp,
// all on files written here and read back by GDAL.
#include "../../shared/GridGdal.h"
#include "TestUtils.h"
#include "ekToolboxGridEngines.h"
#include "qmGrid.h"
#include "qmProgress.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include <sched.h>
#include <vector>

namespace {

// Builds small grids and rasters with known or seeded values, runs one engine on them and checks
// the result against hand-worked tables or against numpy, gdalwarp and a single-core run of the
// same engine. Where another program is the judge, the input goes to a temporary folder first, the
// program reads it from there, and its output comes back as an exit code or a raster. Grid rows
// count from the south and GDAL rows from the north, so comparisons with a raster turn the row
// index. Tests that need an outside program skip themselves when it is absent. The core-count test
// also changes the CPU mask of its own thread and has to put it back.
constexpr const char *kEnginesPython = "/usr/bin/python3";

// The interpreter's path is checked first, so no process is started on a machine without it. One
// run then imports both modules, and the exit code is 0 only if both load.
bool enginesNumpyAvailable()
{
    QString out;
    return QFileInfo::exists(QString::fromLatin1(kEnginesPython))
           && kvtest::runProgram(QString::fromLatin1(kEnginesPython),
                                 {QStringLiteral("-c"), QStringLiteral("import numpy, osgeo.gdal")}, &out)
                  == 0;
}

// A 2D double grid with values from a small generator of its own; about one
// node in twenty blank and a blank hole larger than a smoothing box.
TGrid enginesNoisyGrid(std::int32_t ANX, std::int32_t ANY, double AX0, double AY0, double ASpacing, std::uint64_t ASeed,
                       bool AHole = true, bool ABlanks = true)
{
    TGrid g(TGridValueType::gvtDouble);
    // Nodes sit on the grid's edges, so the extent is one spacing less than the node count
    // suggests: 61 nodes at 25 from 500000 end at 501500.
    g.InitGrid(AX0, AY0, AX0 + (ANX - 1) * ASpacing, AY0 + (ANY - 1) * ASpacing, ANX, ANY);
    std::uint64_t s = ASeed;
    for (std::int32_t y = 0; y < ANY; ++y)
        for (std::int32_t x = 0; x < ANX; ++x) {
            // An xorshift step on 64 unsigned bits, the same on each machine for a given seed. The
            // seed must not be 0: zero shifts to zero for good, and s % 20 == 0 would then hold at
            // each node.
            s ^= s << 13;
            s ^= s >> 7;
            s ^= s << 17;
            // The hole spans 8 x 7 nodes, columns 10 to 17 and rows 6 to 12. A 7 x 7 box (radius
            // 3) around node 13,9 therefore finds only blanks, while a box of radius 10 reaches
            // past the hole.
            const bool hole = AHole && x >= 10 && x < 18 && y >= 6 && y < 13;
            // The remainder runs from 0 to 399999, which gives values from -200 to 199.999 in
            // steps of 0.001, so both signs occur.
            const double v = -200 + static_cast<double>(s % 400000) / 1000.0;
            // The generator advances once per node whether or not the node ends up blank. Two
            // grids of one seed thus agree wherever both hold a value, even if their hole or blank
            // flags differ.
            g.SetValue(x, y, hole || (ABlanks && s % 20 == 0) ? g.BlankValue() : v);
        }
    return g;
}

// Writes the grid as a Surfer 7 binary file into the test's folder and hands back the full path
// for a command line. The file goes when the QTemporaryDir does.
QString enginesSave(TGrid &AGrid, const QTemporaryDir &ADir, const QString &AName)
{
    const QString p = ADir.filePath(AName);
    AGrid.SaveSurferBinary7(p);
    return p;
}

bool enginesBlank(double AValue)
{
    // The limit lies a little under the blank 1.70141e38, so a blank is recognised whether it was
    // rounded to a float or kept as a double. No data value of these tests comes near it.
    return AValue >= 1.7e38;
}

} // namespace

// ---- The node loop -----------------------------------------------------------------

TEST(ToolboxNodeLoop, VisitsLayersRowsAndColumnsInOrderAndStopsWithinOneRefresh)
{
    // The body gets one row as a half-open span of columns, x0 up to but not including x1. Each
    // node is turned into its running number, for example layer 1, row 0, column 2 becomes (1 * 2
    // + 0) * 3 + 2 = 8, so the right order is simply 0 to 11.
    std::vector<std::int64_t> order;
    TekToolboxNodeLoop all(nullptr);
    EXPECT_TRUE(all.Run(3, 2, 2, [&](std::int32_t y, std::int32_t z, std::int32_t x0, std::int32_t x1) {
        for (std::int32_t x = x0; x < x1; ++x)
            order.push_back((z * 2 + y) * 3 + x);
    }));
    ASSERT_EQ(order.size(), 12u);
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(order[i], static_cast<std::int64_t>(i));

    // Stop pressed while the 2500th node is computed: the loop ends at the next
    // refresh and no later node is visited.
    TfProgress progress(nullptr, true);
    TekToolboxNodeLoop::StartProgress(&progress, 100LL * 100 * 10);
    EXPECT_EQ(progress.Text(), QStringLiteral("Applying grid operation"));
    EXPECT_TRUE(progress.StopEnabled());
    // A plain counter without a lock: the body is expected to be called by one thread at a time.
    std::int64_t visited = 0;
    TekToolboxNodeLoop loop(&progress);
    // Node 2500 is the last one of the 25th row. The flag set there is not seen at once, and the
    // loop goes on for five more rows to node 3000, where it looks at the progress again.
    const bool complete = loop.Run(100, 100, 10, [&](std::int32_t, std::int32_t, std::int32_t x0, std::int32_t x1) {
        for (std::int32_t x = x0; x < x1; ++x)
            if (++visited == 2500)
                progress.SetStopped(true);
    });
    // Run reports an early end through its result and Stopped() repeats it afterwards, so a caller
    // can tell a partial grid from a finished one either way.
    EXPECT_FALSE(complete);
    EXPECT_TRUE(loop.Stopped());
    EXPECT_EQ(visited, 3000) << "the run ends at the refresh after the Stop";
}

// ---- Value operations ----------------------------------------------------------------

TEST(ToolboxGridValueOperations, ContinuousRulesMatchNumpyNodeForNode)
{
    if (!enginesNumpyAvailable())
        GTEST_SKIP() << "needs python3 with numpy and GDAL";
    QTemporaryDir dir;
    // Holds both the scattered blanks and the hole, so fill and smooth meet single blank nodes as
    // well as a closed blank area.
    TGrid src = enginesNoisyGrid(61, 43, 500000, 6100000, 25, 62);
    const QString srcFile = enginesSave(src, dir, QStringLiteral("src.grd"));
    using Op = TekGridValueOperation;
    // Name is the word the Python script gets to pick its own version of the rule, so it has to
    // agree with Operation. Radius matters to the smoothing rows; the others carry 1 as a filler
    // that also goes into the file name.
    const struct
    {
        Op Operation;
        const char *Name;
        double Value;
        int Radius;
    } cases[] = {
        {Op::gvoSetValue, "set", 7.25, 1},     {Op::gvoAddValue, "add", -3.5, 1},
        {Op::gvoMultiply, "multiply", 1.5, 1}, {Op::gvoBlankAbove, "above", 12.0, 1},
        {Op::gvoBlankBelow, "below", 0, 1},    {Op::gvoFillBlanks, "fill", 99, 1},
        {Op::gvoSmooth, "smooth", 0, 1},       {Op::gvoSmooth, "smooth", 0, 3},
        {Op::gvoSmooth, "smooth", 0, 10},
    };
    const QString script = QDir(kvtest::dataDir()).filePath(QStringLiteral("toolbox/value_ops_check.py"));
    for (const auto &c : cases) {
        TekGridValueOperationSettings s;
        s.Operation = c.Operation;
        s.Value = c.Value;
        s.BoxRadius = c.Radius;
        TGrid result;
        ASSERT_TRUE(ToolboxGridValueOperation(src, s, result)) << c.Name;
        // The radius is part of the name because smoothing runs three times: smooth_1.grd,
        // smooth_3.grd and smooth_10.grd stay apart.
        const QString out =
            enginesSave(result, dir, QStringLiteral("%1_%2.grd").arg(QString::fromLatin1(c.Name)).arg(c.Radius));
        QString report;
        // The script reads the source and the result and judges by its exit code, with its printed
        // text kept for the failure message. Values are passed with 17 significant digits, enough
        // to give back the same double.
        const int rc = kvtest::runProgram(QString::fromLatin1(kEnginesPython),
                                          {script, srcFile, out, QString::fromLatin1(c.Name),
                                           QString::number(c.Value, 'g', 17), QString::number(c.Radius)},
                                          &report);
        EXPECT_EQ(rc, 0) << c.Name << " r=" << c.Radius << ": " << report.toStdString();
    }
}

TEST(ToolboxGridValueOperations, BlanksValueEdgesAndDiscreteColumns)
{
    // "Set Value" with and without "Apply To Blanks", "Blank Above" at the value,
    // and "(none)" as an identical copy.
    TGrid g(TGridValueType::gvtSingle);
    g.InitGrid(0, 0, 2, 0, 3, 1);
    g.SetValue(0, 0, 5);
    g.SetValue(1, 0, g.BlankValue());
    g.SetValue(2, 0, 12);
    using Op = TekGridValueOperation;
    // The limits of both blanking rules are strict: at the limit 12 the node holding 12 stays
    // under Blank Above and under Blank Below, which removes only the 5. ApplyToBlanks lets Set
    // Value write into the blank node but does not make Add turn a blank into a number.
    const struct
    {
        Op Operation;
        double Value;
        bool ApplyToBlanks;
        double Expected[3]; // NAN blank
    } cases[] = {
        {Op::gvoNone, 0, false, {5, NAN, 12}},          {Op::gvoSetValue, 1, false, {1, NAN, 1}},
        {Op::gvoSetValue, 1, true, {1, 1, 1}},          {Op::gvoBlankAbove, 12, false, {5, NAN, 12}},
        {Op::gvoBlankBelow, 12, false, {NAN, NAN, 12}}, {Op::gvoAddValue, 1, true, {6, NAN, 13}},
    };
    for (const auto &c : cases) {
        TekGridValueOperationSettings s;
        s.Operation = c.Operation;
        s.Value = c.Value;
        s.ApplyToBlanks = c.ApplyToBlanks;
        TGrid r;
        ToolboxGridValueOperation(g, s, r);
        // The result takes the value type of its source, although r was made without naming one.
        EXPECT_EQ(r.GridValueType(), TGridValueType::gvtSingle);
        for (int x = 0; x < 3; ++x) {
            // NAN in the table only marks a blank and equals nothing, itself included, so it needs
            // a branch of its own before the exact comparison.
            if (std::isnan(c.Expected[x]))
                EXPECT_TRUE(r.NodeIsBlank(x, 0)) << static_cast<int>(c.Operation) << " node " << x;
            else
                EXPECT_EQ(r.GetValue(x, 0), c.Expected[x]) << static_cast<int>(c.Operation) << " node " << x;
        }
    }

    // A byte column of four layers with a value in the top layer and one in
    // layer 1: Fill Down copies from the nearest non-blank source node above,
    // Fill Up from below; Replace turns symbol 3 into the blank 255.
    TGrid d(TGridValueType::gvtByte);
    // Two by two columns of four layers at elevations 0 to 3. Layer 0 is the lowest, so "above"
    // means a higher layer index.
    d.InitGrid(0, 0, 0, 1, 1, 3, 2, 2, 4, true, TGridValueType::gvtByte);
    d.FillBlanks();
    d.SetValue(0, 0, 3, 7);
    d.SetValue(0, 0, 1, 3);
    // With 7 in layer 3 and 3 in layer 1, filling down gives layer 2 the 7 and layer 0 the 3.
    // Filling up gives layer 2 the 3 and leaves layer 0 blank, as nothing lies below it. Replace
    // blanks only the 3 in layer 1.
    const struct
    {
        Op Operation;
        double Expected[4]; // layers 0..3, NAN blank
    } columns[] = {
        {Op::gvoFillDown, {3, 3, 7, 7}},
        {Op::gvoFillUp, {NAN, 3, 3, 7}},
        {Op::gvoReplace, {NAN, NAN, NAN, 7}},
    };
    for (const auto &c : columns) {
        TekGridValueOperationSettings s;
        s.Operation = c.Operation;
        // Set for the fill rules too, where the symbol 3 is expected to survive: only Replace acts
        // on these two fields.
        s.OldSymbol = 3;
        s.NewSymbolBlank = true;
        TGrid r;
        ToolboxGridValueOperation(d, s, r);
        for (int z = 0; z < 4; ++z) {
            // Compared as the raw number 255, which pins down the blank stored in a byte grid and
            // not just the grid's own opinion of it.
            if (std::isnan(c.Expected[z]))
                EXPECT_EQ(r.GetValue(0, 0, z), 255.0) << static_cast<int>(c.Operation) << " layer " << z;
            else
                EXPECT_EQ(r.GetValue(0, 0, z), c.Expected[z]) << static_cast<int>(c.Operation) << " layer " << z;
        }
        EXPECT_TRUE(r.NodeIsBlank(1, 1, 0)) << "a column without values stays blank";
    }
}

TEST(ToolboxGridValueOperations, OfferedOperationsFollowTheGridKind)
{
    // Collects the captions in the order offered, so a changed order fails as much as a missing
    // entry. Only "(none)" appears in both lists.
    auto captions = [](bool ADiscrete) {
        QStringList l;
        for (TekGridValueOperation op : GridValueOperationsOffered(ADiscrete))
            l << GridValueOperationCaption(op);
        return l;
    };
    EXPECT_EQ(captions(true), (QStringList{"(none)", "Replace", "Fill Down", "Fill Up"}));
    EXPECT_EQ(captions(false), (QStringList{"(none)", "Set Value", "Add Fixed Value", "Multiply With Value",
                                            "Blank Above", "Blank Below", "Fill Blanks", "Smooth"}));
    // The way back from caption to operation, which depends on the caption text matching exactly
    // what the list offers.
    EXPECT_EQ(GridValueOperationOfCaption(QStringLiteral("Fill Up")), TekGridValueOperation::gvoFillUp);
}

// ---- Resample and mosaic ------------------------------------------------------------

namespace {

// The output's nodes as GDAL pixel centres: -te the cell edges, -ts the node counts.
QStringList enginesWarpArgs(const TekResampleGeometry &G, const char *AMethod)
{
    // The spacing is the extent over the gaps between nodes, so both counts must be at least 2.
    // For 1000 to 1890 with 90 nodes it is 890 / 89 = 10, and the cell edges passed to gdalwarp
    // become 995 and 1895.
    const double dx = (G.MaxX - G.MinX) / (G.NumX - 1), dy = (G.MaxY - G.MinY) / (G.NumY - 1);
    auto n = [](double v) { return QString::number(v, 'g', 17); };
    // The target extent goes in as west, south, east, north. The no-data value is Surfer's blank,
    // so one test for blanks serves both sides. File names are left out: the caller appends the
    // sources and then, last, the output.
    return {QStringLiteral("-q"),         QStringLiteral("-overwrite"), QStringLiteral("-r"),
            QString::fromLatin1(AMethod), QStringLiteral("-te"),        n(G.MinX - dx / 2),
            n(G.MinY - dy / 2),           n(G.MaxX + dx / 2),           n(G.MaxY + dy / 2),
            QStringLiteral("-ts"),        QString::number(G.NumX),      QString::number(G.NumY),
            QStringLiteral("-dstnodata"), QStringLiteral("1.70141e38"), QStringLiteral("-of"),
            QStringLiteral("GTiff")};
}

// Compares the output node for node with GDAL's raster (rows from the top).
void enginesExpectSame(const TGrid &AOut, const gridgdal::TRaster &AWarp, double ATolerance, const char *AWhat)
{
    // A failed size check leaves only this helper and not the calling test, but it does keep the
    // loops below from reading past the raster.
    ASSERT_EQ(AWarp.NX, AOut.NumNodesX()) << AWhat;
    ASSERT_EQ(AWarp.NY, AOut.NumNodesY()) << AWhat;
    int badBlank = 0, badValue = 0, values = 0;
    for (std::int32_t y = 0; y < AOut.NumNodesY(); ++y)
        for (std::int32_t x = 0; x < AOut.NumNodesX(); ++x) {
            // Node row 0 is the southern one and raster row 0 the northern one: with 45 rows, y =
            // 0 is compared with raster row 44.
            const double v = AOut.GetValue(x, y), w = AWarp.At(x, AOut.NumNodesY() - 1 - y);
            // Blankness is settled before any arithmetic. A blank against a number is counted on
            // its own, since their difference would be a huge and meaningless value error.
            if (enginesBlank(v) != enginesBlank(w)) {
                // Only the first four nodes of each kind are printed, while the count goes on so
                // that the totals below are complete.
                if (++badBlank < 5)
                    ADD_FAILURE() << AWhat << ": node " << x << "," << y << " ours " << v << " gdalwarp " << w;
                continue;
            }
            if (enginesBlank(v))
                continue;
            ++values;
            // The tolerance is relative for values beyond 1 in size and absolute below that, so
            // numbers near zero are not held to an impossibly small error. A tolerance of 0 asks
            // for equal values.
            if (std::abs(v - w) > ATolerance * std::max(1.0, std::abs(w)) && ++badValue < 5)
                ADD_FAILURE() << AWhat << ": node " << x << "," << y << " ours " << v << " gdalwarp " << w;
        }
    EXPECT_EQ(badBlank, 0) << AWhat;
    EXPECT_EQ(badValue, 0) << AWhat;
    // Two rasters that are blank throughout would agree as well; more than one row's worth of real
    // values has to have been compared.
    EXPECT_GT(values, AOut.NumNodesX()) << AWhat << ": the comparison covers values";
}

} // namespace

TEST(ToolboxResampleGrids, OneGridMatchesGdalwarpNearestBilinearAndAverage)
{
    if (!kvtest::haveProgram(QStringLiteral("gdalwarp")))
        GTEST_SKIP() << "needs gdalwarp";
    QTemporaryDir dir;
    TGrid src = enginesNoisyGrid(120, 90, 1000, 2000, 10, 4711, false);
    const QString srcFile = enginesSave(src, dir, QStringLiteral("src.grd"));
    // How blank nodes weigh among the four of a bilinear value is a choice of
    // each program: that case is compared on a grid without blanks.
    TGrid full = enginesNoisyGrid(120, 90, 1000, 2000, 10, 4711, false, false);
    const QString fullFile = enginesSave(full, dir, QStringLiteral("full.grd"));
    // The geometry lists minimum and maximum of x, y and z, then the node counts. With a single
    // source there is nothing to combine, so the method may differ between rows; the ratio of
    // output to source spacing (0.4, 1.04 and 3) decides which kind of sampling is expected.
    const struct
    {
        const char *What;
        const char *GdalMethod;
        TekResampleMethod Method;
        TekResampleGeometry Geometry;
        double Tolerance;
    } cases[] = {
        // Finer output off the source lattice: the containing node.
        {"nearest",
         "near",
         TekResampleMethod::rsmMean,
         {1001.3, 1001.3 + 4 * 290, 2002.1, 2002.1 + 4 * 215, 0, 0, 291, 216},
         0},
        // Slightly coarser output: the four-node (bilinear) value.
        {"bilinear",
         "bilinear",
         TekResampleMethod::rsmMean,
         {1003.7, 1003.7 + 10.4 * 110, 2004.9, 2004.9 + 10.4 * 82, 0, 0, 111, 83},
         1e-9},
        // Three times coarser on the source lattice: the 3 x 3 box mean.
        {"average",
         "average",
         TekResampleMethod::rsmTop,
         {1010, 1010 + 30 * 38, 2010, 2010 + 30 * 28, 0, 0, 39, 29},
         1e-9},
    };
    for (const auto &c : cases) {
        // Compared as a std::string because two char pointers would be compared by address.
        const bool bilinear = std::string(c.GdalMethod) == "bilinear";
        TGrid out;
        ASSERT_TRUE(ToolboxResampleGrids({bilinear ? &full : &src}, c.Geometry, c.Method, false, out)) << c.What;
        EXPECT_EQ(out.GridValueType(), TGridValueType::gvtDouble);
        const QString warped = dir.filePath(QStringLiteral("%1.tif").arg(QString::fromLatin1(c.What)));
        // The nearest case allows no difference since it copies source values. Its nodes, 4 apart
        // from 1001.3, never fall halfway between two source nodes such as at x = 1005, so neither
        // program has a tie to break.
        QStringList args = enginesWarpArgs(c.Geometry, c.GdalMethod);
        args << (bilinear ? fullFile : srcFile) << warped;
        QString log;
        ASSERT_EQ(kvtest::runProgram(QStringLiteral("gdalwarp"), args, &log), 0) << log.toStdString();
        enginesExpectSame(out, gridgdal::Read(warped), c.Tolerance, c.What);
    }
}

TEST(ToolboxResampleGrids, TopPriorityMosaicMatchesGdalwarpOfTheReversedList)
{
    if (!kvtest::haveProgram(QStringLiteral("gdalwarp")))
        GTEST_SKIP() << "needs gdalwarp";
    QTemporaryDir dir;
    // Two overlapping grids on one lattice; the first listed wins where it has a value.
    TGrid a = enginesNoisyGrid(50, 40, 1000, 2000, 10, 11);
    // Grid a covers 1000 to 1490 by 2000 to 2390 and b covers 1300 to 1890 by 2150 to 2440. They
    // overlap from 1300 to 1490 and 2150 to 2390, and the output spans the union of both.
    TGrid b = enginesNoisyGrid(60, 30, 1300, 2150, 10, 12);
    const QString fa = enginesSave(a, dir, QStringLiteral("a.grd")), fb = enginesSave(b, dir, QStringLiteral("b.grd"));
    const TekResampleGeometry geo{1000, 1890, 2000, 2440, 0, 0, 90, 45};
    TGrid out;
    ASSERT_TRUE(ToolboxResampleGrids({&a, &b}, geo, TekResampleMethod::rsmTop, false, out));
    const QString warped = dir.filePath(QStringLiteral("mosaic.tif"));
    QStringList args = enginesWarpArgs(geo, "near");
    // gdalwarp lays its sources down in the order given, later ones over earlier ones, and skips
    // their no-data cells. Naming a last gives it the priority it has as the first grid here, with
    // b showing through a's blanks.
    args << fb << fa << warped;
    QString log;
    ASSERT_EQ(kvtest::runProgram(QStringLiteral("gdalwarp"), args, &log), 0) << log.toStdString();
    // The output nodes coincide with source nodes, so values are copied and must be equal.
    enginesExpectSame(out, gridgdal::Read(warped), 0, "top mosaic");
}

TEST(ToolboxResampleGrids, MethodsCombineTheSamplesOfEveryGrid)
{
    // Two 1 x 3 grids on one lattice; node 1 of the second is blank.
    auto line = [](double A, double B, double C) {
        TGrid g(TGridValueType::gvtDouble);
        // Both rows get the same three values, so checking row 0 is enough.
        g.InitGrid(0, 0, 20, 10, 3, 2);
        const double v[3] = {A, B, C};
        for (int x = 0; x < 3; ++x)
            for (int y = 0; y < 2; ++y)
                g.SetValue(x, y, std::isnan(v[x]) ? g.BlankValue() : v[x]);
        return g;
    };
    TGrid first = line(1, 2, 3), second = line(10, NAN, -3);
    const TekResampleGeometry geo{0, 20, 0, 10, 0, 0, 3, 2};
    // A blank sample is left out and does not count as zero: at node 1 the mean is 2 and not 1.
    // Node 0 gives (1 + 10) / 2 = 5.5, and at node 2 the samples 3 and -3 cancel to 0 in mean and
    // sum.
    const struct
    {
        TekResampleMethod Method;
        double Expected[3];
    } cases[] = {
        {TekResampleMethod::rsmMean, {5.5, 2, 0}}, {TekResampleMethod::rsmSum, {11, 2, 0}},
        {TekResampleMethod::rsmMin, {1, 2, -3}},   {TekResampleMethod::rsmMax, {10, 2, 3}},
        {TekResampleMethod::rsmTop, {1, 2, 3}},
    };
    for (const auto &c : cases) {
        TGrid out;
        ToolboxResampleGrids({&first, &second}, geo, c.Method, false, out);
        for (int x = 0; x < 3; ++x)
            EXPECT_DOUBLE_EQ(out.GetValue(x, 0), c.Expected[x]) << static_cast<int>(c.Method) << " node " << x;
    }
}

TEST(ToolboxResampleGrids, SearchRadiusAndOutputValueType)
{
    TGrid fine(TGridValueType::gvtSingle);
    fine.InitGrid(0, 0, 1000, 1000, 101, 101);
    // The source spacing is 10. The rows fit a radius of half the spacing ratio cut to a whole
    // number, and a distance of twice radius times spacing: 30 gives 3 / 2 = 1 and 2 * 1 * 30 =
    // 60, while 19 stays under a ratio of 2 and gives no search.
    const struct
    {
        double Spacing;
        std::int32_t Radius;
        double Distance;
    } cases[] = {{100, 5, 1000}, {19, 0, 0}, {10, 0, 0}, {5, 0, 0}, {30, 1, 60}};
    for (const auto &c : cases) {
        // Started at -1, a value no row expects, so an output the call left alone would show.
        std::int32_t r = -1;
        double d = -1;
        ToolboxResampleSearch(c.Spacing, fine, r, d);
        EXPECT_EQ(r, c.Radius) << c.Spacing;
        EXPECT_DOUBLE_EQ(d, c.Distance) << c.Spacing;
    }
    auto cube = [](TGridValueType AType) {
        TGrid g(AType);
        g.InitGrid(0, 0, 0, 10, 10, 10, 3, 3, 3, true, AType);
        g.Fill(1);
        return g;
    };
    TGrid b1 = cube(TGridValueType::gvtByte), b2 = cube(TGridValueType::gvtByte), s = cube(TGridValueType::gvtSingle);
    TekResampleGeometry geo{0, 10, 0, 10, 0, 10, 3, 3, 3, true};
    TGrid out;
    // Byte grids alone keep the byte type; one single-precision grid among them makes the output
    // double. The same out object takes both results, so its type has to be set anew by each call.
    ToolboxResampleGrids({&b1, &b2}, geo, TekResampleMethod::rsmMax, false, out);
    EXPECT_EQ(out.GridValueType(), TGridValueType::gvtByte);
    ToolboxResampleGrids({&b1, &s}, geo, TekResampleMethod::rsmMax, false, out);
    EXPECT_EQ(out.GridValueType(), TGridValueType::gvtDouble);
    EXPECT_EQ(out.GetValue(1, 1, 1), 1.0);
}

// ---- Blanking by grid ---------------------------------------------------------------

TEST(ToolboxBlankGridByGrid, BlanksWhereTheDecidingGridLiesBelowOrAbove)
{
    auto row = [](std::vector<double> AValues) {
        TGrid g(TGridValueType::gvtDouble);
        g.InitGrid(0, 0, 30, 0, static_cast<std::int32_t>(AValues.size()), 1);
        for (std::size_t i = 0; i < AValues.size(); ++i)
            g.SetValue(static_cast<std::int32_t>(i), 0, std::isnan(AValues[i]) ? g.BlankValue() : AValues[i]);
        return g;
    };
    TGrid g1 = row({5, 5, 5, NAN}), g2 = row({4, 5, 6, 1});
    // The comparison is strict, so the equal node 1 stays in both directions. Below removes node
    // 0, where 4 < 5, and the other way removes node 2, where 6 > 5. Node 3 is blank in the first
    // grid and stays so.
    const struct
    {
        bool Below;
        double Expected[4];
    } cases[] = {{true, {NAN, 5, 5, NAN}}, {false, {5, 5, NAN, NAN}}};
    for (const auto &c : cases) {
        TGrid r;
        ASSERT_TRUE(ToolboxBlankGridByGrid(g1, g2, c.Below, r));
        for (int x = 0; x < 4; ++x) {
            if (std::isnan(c.Expected[x]))
                EXPECT_TRUE(r.NodeIsBlank(x, 0)) << c.Below << " node " << x;
            else
                EXPECT_EQ(r.GetValue(x, 0), c.Expected[x]) << c.Below << " node " << x;
        }
    }

    // A 3D grid cut by a 2D surface at elevation 15: the layers above it go, a
    // column under a blank surface node stays whole.
    TGrid cube(TGridValueType::gvtSingle);
    cube.InitGrid(0, 0, 0, 10, 0, 30, 2, 1, 4, true, TGridValueType::gvtSingle);
    cube.Fill(1);
    TGrid surface = row({15, NAN});
    // Laid out again over 0 to 10, since the helper spreads its nodes over 0 to 30 and the cube's
    // two columns are at x = 0 and 10. The values are then set afresh.
    surface.InitGrid(0, 0, 10, 0, 2, 1);
    surface.SetValue(0, 0, 15);
    surface.SetValue(1, 0, surface.BlankValue());
    TGrid r;
    ToolboxBlankGridByGrid(cube, surface, true, r);
    for (int z = 0; z < 4; ++z) {
        // The layers lie at 0, 10, 20 and 30, so the surface at 15 removes layers 2 and 3 of the
        // first column.
        EXPECT_EQ(r.NodeIsBlank(0, 0, z), z * 10 > 15) << "layer " << z;
        EXPECT_FALSE(r.NodeIsBlank(1, 0, z)) << "layer " << z;
    }
    TGrid flat = row({1, 1});
    // A flat grid cannot be decided by a 3D one, which has no single elevation per column. This
    // ends in an exception and not in a false result.
    EXPECT_THROW(ToolboxBlankGridByGrid(flat, cube, true, r), EToolboxToolError);
}

// ---- Order consistency ----------------------------------------------------------------

TEST(ToolboxGridConsistency, CountsThePairsThatBreakTheLimitsWithTheTolerance)
{
    auto row = [](std::vector<double> AValues) {
        TGrid g(TGridValueType::gvtDouble);
        g.InitGrid(0, 0, 10.0 * (static_cast<double>(AValues.size()) - 1), 0, static_cast<std::int32_t>(AValues.size()),
                   1);
        for (std::size_t i = 0; i < AValues.size(); ++i)
            g.SetValue(static_cast<std::int32_t>(i), 0, std::isnan(AValues[i]) ? g.BlankValue() : AValues[i]);
        return g;
    };
    // Differences upper - lower per node: -0.0005, -0.002, 10.0009, 10.002, blank.
    TGrid upper = row({0, 0, 20.0009, 20.002, 5}), lower = row({0.0005, 0.002, 10, 10, NAN});
    // Each limit is a flag and a value, first the minimum, then the maximum. A pair counts only
    // when it passes the limit by more than the tolerance: -0.0005 and 10.0009 are let through,
    // -0.002 and 10.002 are counted. The node with a blank adds nothing.
    const struct
    {
        TekConsistencyLimits Limits;
        double Expected[5];
    } cases[] = {
        {{true, 0, false, 0}, {0, 1, 0, 0, 0}},
        {{false, 0, true, 10}, {0, 0, 0, 1, 0}},
        {{true, 0, true, 10}, {0, 1, 0, 1, 0}},
    };
    for (const auto &c : cases) {
        TGrid count(TGridValueType::gvtDouble);
        count.InitGrid(upper, TGridValueType::gvtDouble);
        // The engine adds to what the count grid already holds, so it has to start from zero.
        count.Fill(0);
        ASSERT_TRUE(ToolboxConsistencyAddPair(upper, lower, true, c.Limits, count));
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(count.GetValue(x, 0), c.Expected[x]) << c.Limits.UseMin << c.Limits.UseMax << " node " << x;
    }
    // A middle grid crossing both others counts 2 with the min limit; a shifted
    // output geometry reads the grids at its own node positions.
    TGrid top = row({10, 10}), middle = row({15, 5}), bottom = row({20, 0});
    TGrid count(TGridValueType::gvtDouble);
    // The count nodes lie at -10, 0 and 10, the grids' nodes at 0 and 10. At x = 0 both
    // differences are -5 (10 - 15 and 15 - 20), which makes 2; at x = 10 both are +5 and nothing
    // is added.
    count.InitGrid(-10, 0, 10, 0, 3, 1);
    count.Fill(0);
    const TekConsistencyLimits minOnly{true, 0, false, 0};
    // The third argument is false here, where the count grid has nodes of its own, and true above,
    // where all three grids share theirs.
    ToolboxConsistencyAddPair(top, middle, false, minOnly, count);
    ToolboxConsistencyAddPair(middle, bottom, false, minOnly, count);
    EXPECT_EQ(count.GetValue(0, 0), 0.0) << "outside the grids: nothing added, not blank";
    EXPECT_EQ(count.GetValue(1, 0), 2.0);
    EXPECT_EQ(count.GetValue(2, 0), 0.0);
}

// ---- Stacking and unstacking ----------------------------------------------------------

TEST(ToolboxGridStacking, LayerElevationsAndUnstackedFileNames)
{
    // The first file of the list is the top layer: index 0 of 3 gives -195 + (3 - 1 - 0) * 10 =
    // -175, and the last one lands on the base elevation itself.
    const double elevations[] = {StackLayerElevation(0, 3, -195, 10), StackLayerElevation(1, 3, -195, 10),
                                 StackLayerElevation(2, 3, -195, 10)};
    EXPECT_DOUBLE_EQ(elevations[0], -175);
    EXPECT_DOUBLE_EQ(elevations[1], -185);
    EXPECT_DOUBLE_EQ(elevations[2], -195);
    TGrid g(TGridValueType::gvtSingle);
    g.InitGrid(0, 0, -20, 10, 10, 0, 2, 2, 3, true, TGridValueType::gvtSingle);
    const QString folder = QStringLiteral("/data/out");
    // File numbers run from the top while layer indices run from the bottom, so layer 2 of 3
    // becomes number 1. The name takes the model's base name without folder or extension, then the
    // number and the layer's elevation with two decimals.
    EXPECT_EQ(UnstackLayerFileName(folder, QStringLiteral("/x/model.grd3"), g, 2),
              QStringLiteral("/data/out/model_1_0.00.grd"));
    EXPECT_EQ(UnstackLayerFileName(folder, QStringLiteral("/x/model.grd3"), g, 1),
              QStringLiteral("/data/out/model_2_-10.00.grd"));
    EXPECT_EQ(UnstackLayerFileName(folder, QStringLiteral("/x/model.grd3"), g, 0),
              QStringLiteral("/data/out/model_3_-20.00.grd"));
}

// ---- Blanking by geometry -------------------------------------------------------------

TEST(ToolboxBlankGridByGeometry, PointsLinesAndPolygonsDecideWholeColumns)
{
    using M = TekBlankGeometryMode;
    const std::vector<TekPlanPoint> line{{0, 0}, {100, 0}, {100, 100}};
    const std::vector<TekPlanPoint> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // Near means strictly closer than the radius: -3,-4 is exactly 5 from the origin and does not
    // count. A line reaches sideways from its segments and around its inner bends, where 103,-3 is
    // about 4.24 from the corner, but not beyond its two ends. For a polygon the radius plays no
    // part, and its last point joins the first.
    const struct
    {
        const char *What;
        const std::vector<TekPlanPoint> *Points;
        M Mode;
        double Radius, X, Y;
        bool Near;
    } cases[] = {
        {"point inside", &square, M::bgmPoints, 5, 3, 3, true},
        {"point at the radius", &square, M::bgmPoints, 5, -3, -4, false},
        {"beside a segment", &line, M::bgmLine, 5, 50, 4, true},
        {"beyond the start: no cap", &line, M::bgmLine, 5, -2, 0, false},
        {"outer corner of the bend", &line, M::bgmLine, 5, 103, -3, true},
        {"past the end: no cap", &line, M::bgmLine, 5, 100, 102, false},
        {"inside the polygon", &square, M::bgmPolygon, 0, 5, 5, true},
        {"outside the polygon", &square, M::bgmPolygon, 1000, 15, 5, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(BlankGeometryNear(*c.Points, c.Mode, c.Radius, c.X, c.Y), c.Near) << c.What;

    // A 3D grid loses whole columns; "Outside" with points keeps a node exactly at the radius.
    TGrid cube(TGridValueType::gvtSingle);
    cube.InitGrid(0, 0, 0, 20, 0, 20, 3, 1, 3, true, TGridValueType::gvtSingle);
    cube.Fill(1);
    const std::vector<TekPlanPoint> one{{0, 0}};
    TGrid r;
    // The nodes lie 0, 10 and 20 from the point. Blanking outside removes only the last column;
    // blanking inside, further down, removes only the first. The node at exactly 10 survives both,
    // so the two modes are not plain opposites.
    ASSERT_TRUE(ToolboxBlankGridByGeometry(cube, one, M::bgmPoints, false, 10, r));
    for (int z = 0; z < 3; ++z) {
        EXPECT_FALSE(r.NodeIsBlank(0, 0, z)) << z;
        EXPECT_FALSE(r.NodeIsBlank(1, 0, z)) << "at the radius, layer " << z;
        EXPECT_TRUE(r.NodeIsBlank(2, 0, z)) << z;
    }
    ASSERT_TRUE(ToolboxBlankGridByGeometry(cube, one, M::bgmPoints, true, 10, r));
    for (int z = 0; z < 3; ++z) {
        EXPECT_TRUE(r.NodeIsBlank(0, 0, z)) << z;
        EXPECT_FALSE(r.NodeIsBlank(1, 0, z)) << z;
    }
}

// An image of three bands in its own system: the grid takes the first band,
// rows turned so that node row 0 is the southern one, -99999 blank, and cells
// of the spacing asked.
TEST(ToolboxRasterToGrid, TheFirstBandOfAnImageFillsTheGridSouthernRowFirst)
{
    if (!kvtest::haveProgram(QStringLiteral("gdal_translate")))
        GTEST_SKIP() << "needs gdal_translate";
    QTemporaryDir dir;
    gridgdal::TRaster t;
    t.NX = 8;
    t.NY = 6;
    // The transform gives the outer corner of the north-west cell, with a negative row step
    // because rows run south. Nodes are cell centres, which is why the smallest x becomes 500005
    // and the largest y 6100055.
    t.GT[0] = 500000;
    t.GT[1] = 10;
    t.GT[3] = 6100060;
    t.GT[5] = -10;
    // Each value spells its place, ten times the raster row plus the column, so a turned or
    // shifted grid shows at once.
    for (int r = 0; r < t.NY; ++r)
        for (int c = 0; c < t.NX; ++c)
            t.Values.push_back(r == 0 && c == 0 ? -99999 : 10 * r + c);
    const QString one = dir.filePath(QStringLiteral("one.tif"));
    gridgdal::Write("GTiff", one, t, GDT_Float32);
    const QString three = dir.filePath(QStringLiteral("three.tif"));
    ASSERT_EQ(kvtest::runProgram(QStringLiteral("gdal_translate"),
                                 {QStringLiteral("-q"), QStringLiteral("-a_srs"), QStringLiteral("EPSG:32632"),
                                  QStringLiteral("-b"), QStringLiteral("1"), QStringLiteral("-b"), QStringLiteral("1"),
                                  QStringLiteral("-b"), QStringLiteral("1"), one, three}),
              0);
    TGrid g;
    QString error;
    // Code 0 leaves the coordinates in the image's own system, as the extents checked below show;
    // the later tests pass an EPSG code here.
    ASSERT_TRUE(ToolboxRasterToGrid(three, 10, 0, g, error)) << error.toStdString();
    ASSERT_EQ(g.NumNodesX(), 8);
    ASSERT_EQ(g.NumNodesY(), 6);
    EXPECT_DOUBLE_EQ(g.NodeSpacingX(), 10);
    EXPECT_DOUBLE_EQ(g.NodeSpacingY(), 10);
    EXPECT_DOUBLE_EQ(g.MinX(), 500005);
    EXPECT_DOUBLE_EQ(g.MaxY(), 6100055);
    EXPECT_TRUE(g.IsBlankValue(g.GetValue(0, 5, 0))) << "the north-west corner";
    EXPECT_DOUBLE_EQ(g.GetValue(1, 5, 0), 1);
    // Node row 0 is raster row 5, so column 7 holds 5 * 10 + 7 = 57. Node row 2 is raster row 3,
    // which gives 33 at column 3.
    EXPECT_DOUBLE_EQ(g.GetValue(7, 0, 0), 57);
    EXPECT_DOUBLE_EQ(g.GetValue(3, 2, 0), 33);
}

namespace {

// Keeps a copy of every row it is given, and on which thread it came.
class TEnginesRowCopies final : public TToolboxGridRowSink
{
public:
    void Start(const TGrid &AGrid) override
    {
        NX = AGrid.NumNodesX();
        NY = AGrid.NumNodesY();
    }
    void Row(const TGrid &AGrid, std::int32_t ARow) override
    {
        // The pointer leads into the grid's own storage, so the row is copied now; a later change
        // of the grid can then be told from what was delivered.
        const float *row = AGrid.RowSingle(ARow);
        // Rows may arrive on threads other than the test's, and both containers change here. The
        // lock is also released when the throw below leaves the method.
        const std::lock_guard<std::mutex> lock(Mutex);
        Rows[ARow].assign(row, row + AGrid.NumNodesX());
        Threads.push_back(std::this_thread::get_id());
        if (ARow == FailAt)
            throw EToolboxToolError("Write error in file: out.grd");
    }
    // FailAt is a row index; -1 matches no row, so by default the sink never fails.
    std::int32_t NX = 0, NY = 0, FailAt = -1;
    std::mutex Mutex;
    // Keyed by node row, so rows may come in any order and the size gives the number of different
    // rows received.
    std::map<std::int32_t, std::vector<float>> Rows;
    std::vector<std::thread::id> Threads;
};

} // namespace

// A raster turned into another zone: every node row reaches the row sink, on
// a thread of its own while the warp goes on, with its final values (blanks
// made), and the grid equals gdalwarp's output; an error of the sink ends the
// warp and comes out on the calling thread.
TEST(ToolboxRasterToGrid, RowsReachTheSinkAsTheyAreWarped)
{
    if (!kvtest::haveProgram(QStringLiteral("gdal_translate")) || !kvtest::haveProgram(QStringLiteral("gdalwarp")))
        GTEST_SKIP() << "needs gdal_translate and gdalwarp";
    QTemporaryDir dir;
    gridgdal::TRaster t;
    t.NX = 300;
    t.NY = 200;
    t.GT[0] = 500000;
    t.GT[1] = 15;
    t.GT[3] = 6103000;
    t.GT[5] = -15;
    t.HasNoData = true;
    t.NoData = -99999;
    // About one cell in a hundred is no-data, spread over the raster, so the warp meets blanks in
    // many places. The rest is a smooth wave on a slope.
    for (int r = 0; r < t.NY; ++r)
        for (int c = 0; c < t.NX; ++c)
            t.Values.push_back((r * 7 + c * 13) % 101 == 0 ? -99999 : 100 + std::sin(c * 0.05) * 20 - 0.3 * r);
    const QString plain = dir.filePath(QStringLiteral("plain.tif"));
    gridgdal::Write("GTiff", plain, t, GDT_Float32);
    const QString src = dir.filePath(QStringLiteral("src.tif"));
    QString log;
    ASSERT_EQ(kvtest::runProgram(
                  QStringLiteral("gdal_translate"),
                  {QStringLiteral("-q"), QStringLiteral("-a_srs"), QStringLiteral("EPSG:32632"), plain, src}, &log),
              0)
        << log.toStdString();
    TGrid g;
    QString error;
    TEnginesRowCopies rows;
    ASSERT_TRUE(ToolboxRasterToGrid(src, 15, 32633, g, error, &rows)) << error.toStdString();
    ASSERT_EQ(rows.NX, g.NumNodesX());
    ASSERT_EQ(rows.NY, g.NumNodesY());
    ASSERT_EQ(static_cast<std::int32_t>(rows.Rows.size()), g.NumNodesY()) << "every row comes";
    int blanks = 0;
    for (std::int32_t y = 0; y < g.NumNodesY(); ++y) {
        const std::vector<float> &copy = rows.Rows[y];
        // Compared byte for byte with the finished grid: a row handed over before its last change
        // would differ here.
        ASSERT_EQ(std::memcmp(copy.data(), g.RowSingle(y), copy.size() * sizeof(float)), 0) << "row " << y;
        for (float v : copy) {
            ASSERT_NE(v, -99999.0f) << "row " << y;
            // Adds 1 for each blank float. Together with the check above it shows that no-data
            // cells had already become blanks when the row was handed over.
            blanks += v == TGrid::SingleBlank;
        }
    }
    EXPECT_GT(blanks, 0);
    const std::thread::id caller = std::this_thread::get_id();
    // Only one row from another thread is asked for, since the calling thread may deliver some
    // itself.
    EXPECT_GT(std::count_if(rows.Threads.begin(), rows.Threads.end(),
                            [caller](std::thread::id AId) { return AId != caller; }),
              0);
    // gdalwarp onto the same cells.
    const double dx = g.NodeSpacingX();
    auto n = [](double v) { return QString::number(v, 'g', 17); };
    const QString ref = dir.filePath(QStringLiteral("ref.tif"));
    // The grid's cells are square, so dx serves both directions. The extent is moved out by half a
    // cell because gdalwarp wants edges where the grid gives node positions.
    ASSERT_EQ(
        kvtest::runProgram(QStringLiteral("gdalwarp"),
                           {QStringLiteral("-q"), QStringLiteral("-t_srs"), QStringLiteral("EPSG:32633"),
                            QStringLiteral("-te"), n(g.MinX() - dx / 2), n(g.MinY() - dx / 2), n(g.MaxX() + dx / 2),
                            n(g.MaxY() + dx / 2), QStringLiteral("-tr"), n(dx), n(dx), QStringLiteral("-r"),
                            QStringLiteral("bilinear"), QStringLiteral("-ot"), QStringLiteral("Float32"),
                            QStringLiteral("-dstnodata"), QStringLiteral("-99999"), src, ref},
                           &log),
        0)
        << log.toStdString();
    const gridgdal::TRaster w = gridgdal::Read(ref);
    ASSERT_EQ(w.NX, g.NumNodesX());
    ASSERT_EQ(w.NY, g.NumNodesY());
    for (int row = 0; row < w.NY; ++row)
        for (int col = 0; col < w.NX; ++col) {
            const double v = g.GetValue(col, w.NY - 1 - row);
            // gdalwarp keeps -99999 in its output while the grid has its own blank, so the two are
            // matched by meaning and only real values by number.
            if (w.At(col, row) == -99999)
                ASSERT_TRUE(enginesBlank(v)) << col << " " << row;
            else
                ASSERT_NEAR(v, w.At(col, row), 1e-4) << col << " " << row;
        }

    // The sink throws from within Row, possibly on a worker thread. An exception that left a
    // thread unhandled would end the program, so the engine has to carry it over to the caller,
    // where it is expected here.
    TEnginesRowCopies failing;
    failing.FailAt = 3;
    TGrid h;
    EXPECT_THROW(ToolboxRasterToGrid(src, 15, 32633, h, error, &failing), EToolboxToolError);
}

// A raster of 1,500 x 1,500 cells turned into the next zone: on several cores
// the warp's chunks are cut into pieces of rows warped at once, and the grid
// is the one warped on one core, bit for bit, and gdalwarp's onto the same
// cells.
TEST(ToolboxRasterToGrid, OnSeveralCoresTheGridIsTheOneOfOneCoreAndOfGdalwarp)
{
    if (!kvtest::haveProgram(QStringLiteral("gdal_translate")) || !kvtest::haveProgram(QStringLiteral("gdalwarp")))
        GTEST_SKIP() << "needs gdal_translate and gdalwarp";
    // The cores this thread may use are kept for the whole test, as they are needed again to undo
    // the pinning.
    cpu_set_t cores;
    CPU_ZERO(&cores);
    ASSERT_EQ(sched_getaffinity(0, sizeof(cores), &cores), 0);
    if (CPU_COUNT(&cores) < 2)
        GTEST_SKIP() << "needs two cores";
    QTemporaryDir dir;
    gridgdal::TRaster t;
    t.NX = 1500;
    t.NY = 1500;
    t.GT[0] = 600000;
    t.GT[1] = 20;
    t.GT[3] = 6230000;
    t.GT[5] = -20;
    t.HasNoData = true;
    t.NoData = -99999;
    for (int r = 0; r < t.NY; ++r)
        for (int c = 0; c < t.NX; ++c)
            t.Values.push_back((r * 7 + c * 13) % 1009 == 0
                                   ? -99999
                                   : 50 + 30 * std::sin(c * 0.01) * std::cos(r * 0.013) + 0.002 * (r + c));
    const QString plain = dir.filePath(QStringLiteral("plain.tif"));
    gridgdal::Write("GTiff", plain, t, GDT_Float32);
    const QString src = dir.filePath(QStringLiteral("src.tif"));
    QString log;
    ASSERT_EQ(kvtest::runProgram(
                  QStringLiteral("gdal_translate"),
                  {QStringLiteral("-q"), QStringLiteral("-a_srs"), QStringLiteral("EPSG:25832"), plain, src}, &log),
              0)
        << log.toStdString();
    // On one core, then on those the test may use.
    cpu_set_t one;
    CPU_ZERO(&one);
    // Takes the first core from the permitted set and not simply core 0, which a container or a
    // batch system may have withheld; the pinning would then be refused.
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &cores)) {
            CPU_SET(c, &one);
            break;
        }
    // On Linux new threads inherit the mask of the thread that starts them, so workers started by
    // the engine during this run are held to the one core too.
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    TGrid single;
    QString error;
    // The result is only stored here and judged after the mask is restored. An assertion at this
    // point would leave the test early and keep the following tests in the process on one core.
    const bool singleDone = ToolboxRasterToGrid(src, 20, 25833, single, error);
    ASSERT_EQ(sched_setaffinity(0, sizeof(cores), &cores), 0);
    ASSERT_TRUE(singleDone) << error.toStdString();
    TGrid g;
    TEnginesRowCopies rows;
    ASSERT_TRUE(ToolboxRasterToGrid(src, 20, 25833, g, error, &rows)) << error.toStdString();
    ASSERT_EQ(g.NumNodesX(), single.NumNodesX());
    ASSERT_EQ(g.NumNodesY(), single.NumNodesY());
    // Makes sure the grid is large enough for cutting it into pieces to be exercised.
    ASSERT_GT(g.NumNodesY(), 1000);
    for (std::int32_t y = 0; y < g.NumNodesY(); ++y) {
        // Exact bytes and no tolerance: how the rows are divided among the cores must not touch
        // even the last bit. The second comparison asks the same of the rows given to the sink.
        ASSERT_EQ(std::memcmp(g.RowSingle(y), single.RowSingle(y), sizeof(float) * g.NumNodesX()), 0) << "row " << y;
        ASSERT_EQ(std::memcmp(rows.Rows[y].data(), g.RowSingle(y), sizeof(float) * g.NumNodesX()), 0) << "row " << y;
    }
    const double dx = g.NodeSpacingX();
    auto n = [](double v) { return QString::number(v, 'g', 17); };
    const QString ref = dir.filePath(QStringLiteral("ref.tif"));
    ASSERT_EQ(
        kvtest::runProgram(QStringLiteral("gdalwarp"),
                           {QStringLiteral("-q"), QStringLiteral("-t_srs"), QStringLiteral("EPSG:25833"),
                            QStringLiteral("-te"), n(g.MinX() - dx / 2), n(g.MinY() - dx / 2), n(g.MaxX() + dx / 2),
                            n(g.MaxY() + dx / 2), QStringLiteral("-tr"), n(dx), n(dx), QStringLiteral("-r"),
                            QStringLiteral("bilinear"), QStringLiteral("-ot"), QStringLiteral("Float32"),
                            QStringLiteral("-dstnodata"), QStringLiteral("-99999"), src, ref},
                           &log),
        0)
        << log.toStdString();
    const gridgdal::TRaster w = gridgdal::Read(ref);
    ASSERT_EQ(w.NX, g.NumNodesX());
    ASSERT_EQ(w.NY, g.NumNodesY());
    std::int64_t values = 0;
    for (int row = 0; row < w.NY; ++row)
        for (int col = 0; col < w.NX; ++col) {
            const double v = g.GetValue(col, w.NY - 1 - row);
            if (w.At(col, row) == -99999) {
                ASSERT_TRUE(enginesBlank(v)) << col << " " << row;
            } else {
                // Much tighter than the tolerance of the smaller raster above, 1e-6 against 1e-4.
                ASSERT_NEAR(v, w.At(col, row), 1e-6) << col << " " << row;
                ++values;
            }
        }
    // The source has 2.25 million cells, so a comparison that met mostly blanks would fail here.
    EXPECT_GT(values, 1000000);
}
