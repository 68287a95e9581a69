// The simulation models without the wizards: the MPS parameter file and
// folder quoting, the mask without boundaries; borehole 3D grids from 2,000
// wells equal a brute-force nearest-well search, with the soft-data
// probabilities from the table; merging by each of the five rules equals
// numpy on the same grids.
#include "kvGRIDMERGINGModel.h"
#include "kvKalvoraGlobal.h"
#include "kvMPSModel.h"
#include "kvOneDToThreeDModel.h"
#include "kvWells.h"
#include "qmGrid.h"
#include "qmSymbols.h"

#include "TestUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

// ---------------------------------------------------------------- MPS run files

TEST(MpsRunFiles, ParameterLinesFollowTheFileContract)
{
    TMPSParameters p;
    p.NumberOfRealizations = 3;
    p.RandomSeed = 42;
    p.NumberOfMultipleGrids = 4;
    p.SearchTemplateSizeXMin = 3;
    p.SearchTemplateSizeXMax = 5;
    p.SearchTemplateSizeYMin = 2;
    p.SearchTemplateSizeYMax = 7;
    p.SearchTemplateSizeZMin = 1;
    p.SearchTemplateSizeZMax = 1;
    p.SimGridSizeX = 40;
    p.SimGridSizeY = 30;
    p.SimGridSizeZ = 2;
    p.SimGridWorldMinX = 1000.5;
    p.SimGridCellSizeX = 2.5;
    p.MinNodeCount = 7;
    p.MaxConditionNodes = -1;
    p.DebugMode = 1;
    p.SimulationPath = 2;
    p.Entropy = 3;
    p.Folder = TMPSModel::QuotedFolder("/data/My 'out'");
    // Line counts from 1, as the lines of the written file do; the check subtracts 1 to index the
    // list.
    struct MpsLineCase
    {
        bool Hard;
        QString HardPath, Categories, Files;
        int Line;
        QString Expected;
    };
    const std::vector<MpsLineCase> cases = {
        {false, "", "", "", 1, "Number of realization # 3"},
        {false, "", "", "", 6, "Template Size X # 5 3"},
        {false, "", "", "", 7, "Template Size Y # 7 2"},
        {false, "", "", "", 12, "Simulation Grid world Min X # 1000.5"},
        {false, "", "", "", 15, "Simulation Grid Cell Size X # 2.5"},
        {false, "", "", "", 18, "Training image # /tmp/TI.grd3"},
        {false, "", "", "", 19, "Output folder # '/data/My ''out'''"},
        {false, "", "", "", 20, "Shuffle Simulation Path # 2 3"},
        {false, "", "", "", 21, "Shuffle Training image path # 1"},
        {false, "", "", "", 22, "Hard data # empty"},
        {true, "", "", "", 22, "Hard data # "},
        {true, "/tmp/H.grd3", "", "", 22, "Hard data # /tmp/H.grd3"},
        {false, "", "", "", 24, "Soft data categories # "},
        {false, "", "1;2", "/tmp/a.grd3;/tmp/b.grd3", 24, "Soft data categories # 1;2"},
        {false, "", "1;2", "/tmp/a.grd3;/tmp/b.grd3", 25, "Soft data filenames # /tmp/a.grd3;/tmp/b.grd3"},
        {false, "", "", "", 27, "Debug mode # 1"},
        {false, "", "", "", 28, "Mask Grid # /tmp/tmpMaskGrid.grd3"},
    };
    for (const MpsLineCase &c : cases) {
        // All cases share p, and this flag is the one field that changes between them, so it has
        // to be set before the lines are built.
        p.UseHardData = c.Hard;
        const QStringList lines =
            TMPSModel::ParameterLines(p, "/tmp/TI.grd3", c.HardPath, c.Categories, c.Files, "/tmp/tmpMaskGrid.grd3");
        // This has to be an ASSERT: the next line indexes the list up to entry 27, which must not
        // happen on a shorter list.
        ASSERT_EQ(lines.size(), 28);
        EXPECT_EQ(lines[c.Line - 1], c.Expected) << "line " << c.Line;
    }
    // Unquoting reverses the quoting exactly, inner quotes included, and returns a path without
    // quotes unchanged.
    EXPECT_EQ(TMPSModel::UnquotedFolder(p.Folder), "/data/My 'out'");
    EXPECT_EQ(TMPSModel::UnquotedFolder("/plain"), "/plain");
}

TEST(MpsRunFiles, MaskWithoutBoundariesSimulatesEveryNode)
{
    QTemporaryDir dir;
    TMPSModel model(dir.path());
    TMPSParameters p;
    p.SimGridSizeX = 6;
    p.SimGridSizeY = 5;
    p.SimGridSizeZ = 3;
    p.SimGridWorldMinX = 100;
    p.SimGridCellSizeX = 10;
    // The text "(none)" in all four fields means that no region and no surface limits the
    // simulation, so no node may be masked out.
    p.RegionInside = p.RegionOutside = p.SurfaceTop = p.SurfaceBottom = "(none)";
    // BuildMaskGrid returns the path of the file it wrote. The mask is then read back from that
    // file, so the checks cover what is stored on disk; the temporary folder must live until then.
    const QString path = model.BuildMaskGrid(p);
    EXPECT_EQ(QFileInfo(path).fileName(), "tmpMaskGrid.grd3");
    TGrid mask(path);
    ASSERT_EQ(mask.NumNodes(), 90);
    EXPECT_EQ(mask.GridValueType(), TGridValueType::gvtWord);
    EXPECT_DOUBLE_EQ(mask.MinX(), 100);
    // The extent runs from the first node to the last, not over whole cells: 100 + (6 - 1) * 10 =
    // 150.
    EXPECT_DOUBLE_EQ(mask.MaxX(), 150);
    for (int z = 0; z < 3; ++z)
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x)
                ASSERT_EQ(mask.GetValue(x, y, z), 1);
}

// ---------------------------------------------------------------- borehole 3D grids

namespace {

// A plain copy of one generated well, kept apart from the wells object. Layers and Codes run in
// parallel, so entry l of both describes the same layer; depths count downwards from the elevation
// Z.
struct TBoreholeTestWell
{
    double E, N, Z;
    std::vector<std::pair<double, double>> Layers; // top, bottom depths
    std::vector<QString> Codes;
};

// SetUp stores each generated well twice: in the wells object that the model reads, and in
// testWells, which Expected searches. Both copies must stay in step, or the comparison means
// nothing. Tests change params after SetUp, before they call the model.
class BoreholeGrids : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char *codes[] = {"ML", "ds", "DL", "KS", "XX"};
        // Only these symbols (a new wells object starts with the program's list).
        wells.Symbols()->Clear();
        // The symbols get the numbers 10 to 13 in the order ML, ds, DL, KS, and the category
        // strings below refer to these numbers. XX, the fifth code, gets no symbol.
        for (int s = 0; s < 4; ++s)
            wells.Symbols()->AddNew(10 + s, codes[s], QString("symbol %1").arg(s), 0);
        // The fixed seed repeats the same wells on every run with the same standard library.
        // Adding or reordering a draw changes all the wells that follow.
        std::mt19937 gen(17);
        std::uniform_real_distribution<double> u(0.0, 1.0);
        for (int i = 0; i < 2000; ++i) {
            TBoreholeTestWell w;
            w.E = 500000 + 2000 * u(gen);
            w.N = 6100000 + 1500 * u(gen);
            w.Z = 20 + 10 * u(gen);
            double top = 0;
            const int layers = 1 + i % 5;
            for (int l = 0; l < layers; ++l) {
                // A layer is at least 0.5 thick, so none is empty, and the next one starts at its
                // bottom, which leaves no gaps within a well.
                const double bottom = top + 0.5 + 6 * u(gen);
                w.Layers.push_back({top, bottom});
                // Mixed case and an unknown code: both rules of the lookup.
                w.Codes.push_back(codes[(i + l) % 5]);
                top = bottom;
            }
            auto s = wells.CreateStack();
            s->SetIDStr(QString::number(i));
            s->SetEasting(w.E);
            s->SetNorthing(w.N);
            s->SetElevation(w.Z);
            s->SetOrigElevation(float(w.Z));
            // Ownership of the well passes to the wells object here. The layers are therefore
            // added through the returned pointer and no longer through s.
            auto *stack = static_cast<TekKvWell *>(wells.AddStack(std::move(s)));
            for (std::size_t l = 0; l < w.Layers.size(); ++l) {
                auto *info = static_cast<TekKvCylinderLayerWellInfo *>(stack->CylinderLayerInfos()->Add(stack));
                // The model gets the depths as float, while testWells keeps doubles. Expected
                // applies the same cast before it compares, since otherwise a node close to a
                // layer limit could fall on the other side.
                info->Top = float(w.Layers[l].first);
                info->Bottom = float(w.Layers[l].second);
                // Every second layer is entered in lower case, so DL also occurs as "dl" and the
                // lookup must ignore case.
                info->SetCode(l % 2 ? w.Codes[l].toLower() : w.Codes[l]);
            }
            testWells.push_back(w);
        }
        // params holds a pointer to the wells object, not a copy of it.
        params.OneDObject = &wells;
        // The nodes span the area of the wells: 40 steps of 50 give 2000 in x and 30 steps give
        // 1500 in y. In z they run from -5.3 to -5.3 + 11 * 2.5 = 22.2.
        params.GridSizeX = 41;
        params.GridSizeY = 31;
        params.GridSizeZ = 12;
        params.GridWorldMinX = 500000;
        params.GridWorldMinY = 6100000;
        params.GridWorldMinZ = -5.3;
        params.GridCellSizeX = 50;
        params.GridCellSizeY = 50;
        params.GridCellSizeZ = 2.5;
        params.SearchRadius = 60;
        // Wells that end above this depth are ignored. This affects part of the single-layer
        // wells, whose bottom lies between 0.5 and 6.5.
        params.MinWellDepth = 3;
        // Category 1: ML and ds; category 2: DL and ds (ds belongs to both:
        // the later category wins); KS in no category.
        params.Categories = {"1:10;11", "2:12;11"};
    }

    // The category of the node by brute force over the wells.
    int Expected(int x, int y, int z) const
    {
        // Node 0 lies on the grid's minimum itself, with no shift of half a cell.
        const double e = params.GridWorldMinX + x * params.GridCellSizeX;
        const double n = params.GridWorldMinY + y * params.GridCellSizeY;
        const double elev = params.GridWorldMinZ + z * params.GridCellSizeZ;
        int best = -1;
        double bestD = 1e100;
        for (std::size_t i = 0; i < testWells.size(); ++i) {
            const TBoreholeTestWell &w = testWells[i];
            // Shallow wells drop out before the distances are compared, so a near but shallow well
            // does not hide a deeper one farther away.
            if (float(w.Layers.back().second) < params.MinWellDepth)
                continue;
            const double d = std::hypot(w.E - e, w.N - n);
            // A well exactly on the search radius still counts, and of two wells at the same
            // distance the later one wins.
            if (d <= params.SearchRadius && d <= bestD) {
                bestD = d;
                best = int(i);
            }
        }
        if (best < 0)
            return -1;
        const TBoreholeTestWell &w = testWells[std::size_t(best)];
        // The top of a layer belongs to it and the bottom does not. With Z = 25, a layer from 2 to
        // 5 holds elevations above 20 up to and including 23; a node at exactly 20 goes to the
        // layer below.
        for (std::size_t l = 0; l < w.Layers.size(); ++l)
            if (w.Z - float(w.Layers[l].second) < elev && elev <= w.Z - float(w.Layers[l].first)) {
                const QString code = w.Codes[l].toUpper();
                // DS is listed in both categories and has to yield 2, the later one.
                if (code == "DS" || code == "DL")
                    return 2;
                if (code == "ML")
                    return 1;
                // A layer with KS or the unknown XX leaves the node blank; the search does not
                // move on to the next nearest well.
                return -1;
            }
        // The node lies above the well's top or below its last layer. Here too no other well is
        // tried.
        return -1;
    }

    QTemporaryDir dir;
    // Members are initialised in the order of their declaration, and this one uses the folder's
    // path, so dir has to stay above it.
    TekKalvoraGlobal global{QStringLiteral("Kalvora3DTest"), dir.path()};
    TekKvWells wells;
    std::vector<TBoreholeTestWell> testWells;
    TOneDToThreeDParameters params;
};

} // namespace

TEST_F(BoreholeGrids, EveryNodeTakesTheCategoryOfTheNearestWellLayer)
{
    const TGrid hard = TOneDToThreeDModel::HardGrid(params);
    ASSERT_EQ(hard.NumNodesX(), 41);
    ASSERT_EQ(hard.NumNodesZ(), 12);
    EXPECT_EQ(hard.GridValueType(), TGridValueType::gvtWord);
    int decided = 0, blank = 0;
    for (int z = 0; z < 12; ++z)
        for (int y = 0; y < 31; ++y)
            for (int x = 0; x < 41; ++x) {
                const int want = Expected(x, y, z);
                const double got = hard.GetValue(x, y, z);
                if (want < 0) {
                    // A node without a category must be blank, not hold 0 or another number.
                    ASSERT_TRUE(hard.NodeIsBlank(x, y, z)) << x << "," << y << "," << z << " holds " << got;
                    ++blank;
                } else {
                    ASSERT_EQ(got, want) << x << "," << y << "," << z;
                    ++decided;
                }
            }
    // Both outcomes occur in the sample.
    EXPECT_GT(decided, 1000);
    EXPECT_GT(blank, 1000);
}

TEST_F(BoreholeGrids, SoftDataTakeTheTableRowOfTheHardCategory)
{
    params.HardOrSoftData = 1;
    // Column k: probability of category k given the hard category g (rows).
    params.CategoriesProbability = {{70, 20}, {30, 80}};
    const TGrid hard = TOneDToThreeDModel::HardGrid(params);
    // The probability grids are derived from the finished hard grid, so that grid has to be made
    // first with the same parameters. A blank node there stays blank in both results.
    const std::vector<TGrid> soft = TOneDToThreeDModel::ProbabilityGrids(hard, params);
    ASSERT_EQ(soft.size(), 2u);
    for (int z = 0; z < 12; ++z)
        for (int y = 0; y < 31; ++y)
            for (int x = 0; x < 41; ++x) {
                if (hard.NodeIsBlank(x, y, z)) {
                    ASSERT_TRUE(soft[0].NodeIsBlank(x, y, z));
                    ASSERT_TRUE(soft[1].NodeIsBlank(x, y, z));
                    continue;
                }
                const int g = hard.GetValue(x, y, z) == 1 ? 0 : 1;
                // The table holds percentages and the grids hold fractions: 70 becomes 0.7.
                ASSERT_DOUBLE_EQ(soft[0].GetValue(x, y, z), params.CategoriesProbability[0][std::size_t(g)] / 100);
                ASSERT_DOUBLE_EQ(soft[1].GetValue(x, y, z), params.CategoriesProbability[1][std::size_t(g)] / 100);
            }
}

TEST_F(BoreholeGrids, CategoryValuesThatAreNoNumbersAreRefused)
{
    // The first string has a bad category value before the colon, the second a bad symbol number
    // after it; either must stop the whole grid.
    for (const QStringList &bad : {QStringList{"one:10;11"}, QStringList{"1:10;x"}}) {
        params.Categories = bad;
        EXPECT_THROW(TOneDToThreeDModel::HardGrid(params), kv::EKvError) << bad.join(' ').toStdString();
    }
}

// ---------------------------------------------------------------- grid merging

namespace {

constexpr const char *kMergeNumpy = "/usr/bin/python3";

TGrid MergeTestGrid(double AMinX, double AMinY, int ANx, int ANy, int ANz, double ASpacing, unsigned ASeed,
                    double ABlankShare)
{
    TGrid g(TGridValueType::gvtDouble);
    // The maximum is the position of the last node, hence the n - 1: 11 nodes at spacing 10 from 0
    // end at 100.
    g.InitGrid(AMinX, AMinY, 0, AMinX + (ANx - 1) * ASpacing, AMinY + (ANy - 1) * ASpacing, (ANz - 1) * ASpacing, ANx,
               ANy, ANz, true, TGridValueType::gvtDouble);
    std::mt19937 gen(ASeed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int z = 0; z < ANz; ++z)
        for (int y = 0; y < ANy; ++y)
            for (int x = 0; x < ANx; ++x) {
                // One draw decides the kind of node. With a blank share of 0.2, draws below 0.2
                // give a blank and those from 0.2 to 0.25 a zero; the rest take a second draw for
                // a value from 0.5 to 3.5.
                const double r = u(gen);
                if (r < ABlankShare)
                    g.SetValueBlank(x, y, z);
                else if (r < ABlankShare + 0.05)
                    g.SetValue(x, y, z, 0.0);
                else
                    g.SetValue(x, y, z, 0.5 + 3 * u(gen));
            }
    return g;
}

} // namespace

TEST(GridMerging, EachRuleEqualsNumpy)
{
    QString out;
    // The interpreter's existence is checked first, so nothing is started when it is absent.
    // Without numpy the test is skipped, not failed.
    if (!QFileInfo::exists(kMergeNumpy) || kvtest::runProgram(kMergeNumpy, {"-c", "import numpy"}, &out) != 0)
        GTEST_SKIP() << "needs python3 with numpy";
    QTemporaryDir dir;
    // Three overlapping grids of different extents and spacings, with blanks.
    std::vector<TGrid> inputs;
    // In x the grids cover 0 to 100, 35 to 115 and -20 to 45, so all three meet only between 35
    // and 45. Their order matters, because the priority rule takes the first grid with a value.
    inputs.push_back(MergeTestGrid(0, 0, 11, 9, 4, 10, 1, 0.2));
    inputs.push_back(MergeTestGrid(35, 20, 9, 9, 3, 10, 2, 0.1));
    inputs.push_back(MergeTestGrid(-20, 10, 14, 7, 5, 5, 3, 0.3));
    std::vector<const TGrid *> grids;
    // The pointers are taken once inputs is complete; a later push_back could move the grids and
    // leave the pointers dangling. The file number equals the position in the list, which keeps
    // the script's order the same.
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        inputs[i].SaveGRD3Binary(dir.path() + QString("/in%1.grd3").arg(i), false);
        grids.push_back(&inputs[i]);
    }
    TGridMergeParameters p;
    // These sizes, minima and steps are repeated as constants in the script's X, Y and Z and must
    // change together with them.
    p.GridSizeX = 27;
    p.GridSizeY = 21;
    p.GridSizeZ = 9;
    p.GridWorldMinX = -20;
    p.GridWorldMinY = -5;
    p.GridWorldMinZ = 0;
    p.GridCellSizeX = 4;
    p.GridCellSizeY = 5;
    p.GridCellSizeZ = 4;
    // numpy: the same rules on the same files (read straight from the GRD3 bytes).
    const QString script = QString(R"(
import numpy as np, sys
def read(f):
    h = np.fromfile(f, dtype=np.uint8, count=100).tobytes()
    nx, ny, nz = np.frombuffer(h[24:36], dtype=np.int32)
    d = np.frombuffer(h[36:84], dtype=np.float64)
    v = np.fromfile(f, dtype=np.float64, offset=100).reshape(nz, ny, nx)
    return d, v
ins = [read('%1/in' + str(i) + '.grd3') for i in range(3)]
X = -20 + 4 * np.arange(27); Y = -5 + 5 * np.arange(21); Z = 0 + 4 * np.arange(9)
ZZ, YY, XX = np.meshgrid(Z, Y, X, indexing='ij')
vals, cov = [], []
for d, v in ins:
    nz, ny, nx = v.shape
    mx, my, mz = d[0] + (nx - 1) * d[3], d[1] + (ny - 1) * d[4], d[2] + (nz - 1) * d[5]
    c = (XX >= d[0]) & (XX <= mx) & (YY >= d[1]) & (YY <= my) & (ZZ >= d[2]) & (ZZ <= mz)
    ix = np.clip(np.trunc((XX - d[0]) / d[3]).astype(int), 0, nx - 1)
    iy = np.clip(np.trunc((YY - d[1]) / d[4]).astype(int), 0, ny - 1)
    iz = np.clip(np.trunc((ZZ - d[2]) / d[5]).astype(int), 0, nz - 1)
    x = v[iz, iy, ix]
    has = c & ~((x >= 1.7e38) & (x <= 1.71e38))
    vals.append(np.where(has, x, np.nan)); cov.append(c)
V = np.array(vals); C = np.array(cov); H = ~np.isnan(V)
cnt = H.sum(0)
s = np.where(H, V, 0).sum(0); prod = np.where(H, V, 1).prod(0)
first = np.full(cnt.shape, np.nan)
for k in range(2, -1, -1):
    first = np.where(H[k], V[k], first)
res = {0: first, 1: np.where(cnt > 0, s, np.nan), 2: np.where(cnt > 0, s / np.maximum(cnt, 1), np.nan),
       3: np.where(cnt > 0, prod, np.nan)}
S = res[1]
for k in range(3):
    n = np.full(cnt.shape, np.nan)
    low = C[k] & ~np.isnan(S) & (S < 0.001)
    n = np.where(low, 1.0 / 3, n)
    n = np.where(C[k] & H[k] & ~np.isnan(S) & ~(S < 0.001), V[k] / np.where(np.isnan(S) | (S == 0), 1, S), n)
    res[10 + k] = n
for r, a in res.items():
    np.nan_to_num(a, nan=-9999.0).astype(np.float64).tofile('%1/np' + str(r) + '.bin')
)")
                               .arg(dir.path());
    kvtest::writeFile(dir.path() + "/merge.py", script.toUtf8());
    ASSERT_EQ(kvtest::runProgram(kMergeNumpy, {dir.path() + "/merge.py"}, &out), 0) << out.toStdString();
    // The files hold bare doubles without a header, x running fastest and z slowest, so the number
    // of values follows from the file size.
    const auto numpyValues = [&dir](int ARule) {
        const QByteArray b = kvtest::readFile(dir.path() + QString("/np%1.bin").arg(ARule));
        std::vector<double> v(std::size_t(b.size()) / sizeof(double));
        std::memcpy(v.data(), b.constData(), v.size() * sizeof(double));
        return v;
    };
    // An ASSERT inside the lambda leaves only the lambda, so a mismatch under one rule still lets
    // the other rules be compared.
    const auto expectSame = [](const TGrid &AOurs, const std::vector<double> &ANumpy, const std::string &AWhat) {
        ASSERT_EQ(std::size_t(AOurs.NumNodes()), ANumpy.size()) << AWhat;
        int values = 0;
        for (int z = 0; z < AOurs.NumNodesZ(); ++z)
            for (int y = 0; y < AOurs.NumNodesY(); ++y)
                for (int x = 0; x < AOurs.NumNodesX(); ++x) {
                    const double want = ANumpy[std::size_t(AOurs.NodeIndex(x, y, z))];
                    // -9999 marks a blank in the script's output. It cannot collide with a result,
                    // because the inputs are zero or positive and so are their sums, means,
                    // products and shares.
                    if (want == -9999.0) {
                        ASSERT_TRUE(AOurs.NodeIsBlank(x, y, z)) << AWhat << " at " << x << "," << y << "," << z;
                    } else {
                        // The tolerance is relative for values above 1 and absolute below, so
                        // large products are not held to an absolute 1e-12.
                        ASSERT_NEAR(AOurs.GetValue(x, y, z), want, 1e-12 * std::max(1.0, std::fabs(want)))
                            << AWhat << " at " << x << "," << y << "," << z;
                        ++values;
                    }
                }
        // Two grids that are blank nearly everywhere would otherwise agree without comparing any
        // numbers.
        EXPECT_GT(values, 100) << AWhat;
    };
    const char *names[] = {"priority", "sum", "mean", "multiply"};
    // The loop number serves as the rule, as the number of the numpy file and as the index of the
    // name, so the three orders must match.
    for (int rule = 0; rule < 4; ++rule) {
        p.OverlapsedRule = rule;
        expectSame(TGRIDMERGINGModel::MergedGrid(grids, p), numpyValues(rule), names[rule]);
    }
    p.OverlapsedRule = gmrNormalize;
    std::vector<TGrid> normalized;
    QStringList progress;
    // With this rule the results compared are the grids placed in normalized, one for each input
    // and in the same order; the returned grid is not used.
    TGRIDMERGINGModel::MergedGrid(grids, p, &normalized, [&progress](const QString &t) { progress << t; });
    ASSERT_EQ(normalized.size(), 3u);
    for (int k = 0; k < 3; ++k)
        expectSame(normalized[std::size_t(k)], numpyValues(10 + k), "normalized " + std::to_string(k));
    EXPECT_EQ(progress.front(), "0%");
    EXPECT_EQ(progress.back(), "100%");
    EXPECT_EQ(progress.size(), 21);
}

TEST(GridMerging, ProductOfOneValueAndNormalizedZerosSplitEvenly)
{
    // Two grids of one layer: A is 0 everywhere, B is 0 at x = 0 and blank at x = 1.
    TGrid a(TGridValueType::gvtDouble), b(TGridValueType::gvtDouble);
    a.InitGrid(0, 0, 0, 1, 1, 0, 2, 2, 1, true, TGridValueType::gvtDouble);
    b.InitGrid(0, 0, 0, 1, 1, 0, 2, 2, 1, true, TGridValueType::gvtDouble);
    for (int y = 0; y < 2; ++y) {
        a.SetValue(0, y, 0, 0.0);
        a.SetValue(1, y, 0, 3.0);
        b.SetValue(0, y, 0, 0.0);
        b.SetValueBlank(1, y, 0);
    }
    TGridMergeParameters p;
    p.GridSizeX = 3; // x = 2 is covered by no grid
    p.GridSizeY = 2;
    p.GridSizeZ = 1;
    p.OverlapsedRule = gmrMultiply;
    const TGrid product = TGRIDMERGINGModel::MergedGrid({&a, &b}, p);
    // B is blank here, so A's 3 stands alone. A blank must be left out of the product and not
    // count as 0.
    EXPECT_EQ(product.GetValue(1, 0, 0), 3.0) << "a single value is stored unchanged";
    EXPECT_TRUE(product.NodeIsBlank(2, 0, 0));
    p.OverlapsedRule = gmrNormalize;
    std::vector<TGrid> n;
    TGRIDMERGINGModel::MergedGrid({&a, &b}, p, &n);
    ASSERT_EQ(n.size(), 2u);
    // Both values are 0, so dividing by their sum is impossible and each of the two grids gets
    // 1/2.
    EXPECT_EQ(n[0].GetValue(0, 0, 0), 0.5);
    EXPECT_EQ(n[1].GetValue(0, 0, 0), 0.5);
    // The sum is A's 3 alone, so A gets 3 / 3 = 1. The equal split does not apply, and B keeps its
    // blank.
    EXPECT_EQ(n[0].GetValue(1, 0, 0), 1.0);
    EXPECT_TRUE(n[1].NodeIsBlank(1, 0, 0));
    EXPECT_TRUE(n[0].NodeIsBlank(2, 0, 0));
    p.OverlapsedRule = gmrPriority;
    EXPECT_EQ(TGRIDMERGINGModel::MergedGrid({&b, &a}, p).GetValue(1, 1, 0), 3.0)
        << "a blank first grid gives way to the second";
}
