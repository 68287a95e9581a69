// Grid datasets read grid files header-only and extract the nodes of a box;
// extents, node counts and extracts must equal what GDAL makes of the same
// files (gdal_translate -projwin ... -of XYZ).
#include "kvDatasetGrid.h"

#include "kvKalvoraSettings.h"

#include "TestUtils.h"

#include <QFile>
#include <QMap>
#include <QPair>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

using TNodes = QMap<QPair<qint64, qint64>, double>; // (x*1000, y*1000) -> value

// Keys are rounded to thousandths so that coordinates from text and from a grid meet in the same
// key: "125 215 11.25" maps (125000, 215000) to 11.25. Lines with fewer than three fields are
// passed over.
TNodes ReadXyz(const QString &AText)
{
    TNodes r;
    for (const QString &line : AText.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList p = line.simplified().split(QLatin1Char(' '));
        if (p.size() < 3)
            continue;
        r.insert({std::llround(p[0].toDouble() * 1000), std::llround(p[1].toDouble() * 1000)}, p[2].toDouble());
    }
    return r;
}

// AProjWin is left, top, right, bottom, with the top before the bottom; when it is empty the whole
// raster is listed. A failed run is recorded with its log and the test goes on.
TNodes GdalNodes(const QString &AFile, const QStringList &AProjWin, const QString &ADir)
{
    const QString out = ADir + QStringLiteral("/gdal.xyz");
    // The listing has a fixed name, so the old one is deleted first. Otherwise a failed run could
    // return the nodes of the call before.
    QFile::remove(out);
    QStringList args{QStringLiteral("-q"), QStringLiteral("-of"), QStringLiteral("XYZ")};
    if (!AProjWin.isEmpty())
        args << QStringLiteral("-projwin") << AProjWin;
    args << AFile << out;
    QString log;
    EXPECT_EQ(kvtest::runProgram(QStringLiteral("gdal_translate"), args, &log), 0) << log.toStdString();
    return ReadXyz(QString::fromUtf8(kvtest::readFile(out)));
}

// Gives the extract the same key form as ReadXyz. A grid without nodes gives an empty map.
TNodes OurNodes(const TGrid &AGrid)
{
    TNodes r;
    for (int j = 0; j < AGrid.NumNodesY(); ++j)
        for (int i = 0; i < AGrid.NumNodesX(); ++i)
            r.insert({std::llround(AGrid.CellMidX(i) * 1000), std::llround(AGrid.CellMidY(j) * 1000)},
                     AGrid.GetValue(i, j));
    return r;
}

class GridDataset : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // Sets neither project settings nor a source manager, so a test that needs them has to set and
    // reset them itself.
    void SetUp() override
    {
        if (!kvtest::haveProgram(QStringLiteral("gdal_translate")))
            GTEST_SKIP() << "gdal_translate is not installed";
        // 7 x 5 nodes, spacing 10, node centres from 105 to 165 and 205 to 245.
        QString text = QStringLiteral("ncols 7\nnrows 5\nxllcorner 100\nyllcorner 200\ncellsize 10\n");
        // Rows go from north to south, the first at y = 245. The term 0.25 c r keeps the values of
        // all 35 nodes distinct: r = 1, c = 2 gives 10 + 2 + 0.5 = 12.5 at (125, 235).
        for (int r = 0; r < 5; ++r) {
            QStringList row;
            for (int c = 0; c < 7; ++c)
                row << QString::number(r * 10 + c + 0.25 * c * r);
            text += row.join(QLatin1Char(' ')) + QLatin1Char('\n');
        }
        ASSERT_TRUE(kvtest::writeFile(dir.filePath(QStringLiteral("src.asc")), text.toLatin1()));
    }
    QString Convert(const QString &AFormat, const QString &AName)
    {
        const QString out = dir.filePath(AName);
        QString log;
        EXPECT_EQ(kvtest::runProgram(QStringLiteral("gdal_translate"),
                                     {QStringLiteral("-q"), QStringLiteral("-of"), AFormat,
                                      dir.filePath(QStringLiteral("src.asc")), out},
                                     &log),
                  0)
            << log.toStdString();
        return out;
    }
};

// Calls the static ReadGridFileExtract directly, so no source, project extent or buffer plays a
// part. The same boxes run against four file formats made from one source grid.
TEST_F(GridDataset, ExtentNodeCountsAndExtractsEqualGdal)
{
    struct Format
    {
        const char *gdal, *name;
    };
    const Format formats[] = {{"GS7BG", "s7.grd"}, {"GSBG", "s6.grd"}, {"GSAG", "sascii.grd"}, {"AAIGrid", "arc.asc"}};
    // Boxes (minX, maxX, minY, maxY) whose edges lie 2 m inside a cell edge,
    // so the nearest node and GDAL's rounded window agree without ties;
    // boxes reaching past the grid and one missing it.
    struct Box
    {
        double minX, maxX, minY, maxY;
    };
    const Box boxes[] = {{122, 148, 212, 238}, {92, 128, 192, 258}, {142, 178, 232, 258}, {300, 400, 300, 400}};
    for (const Format &f : formats) {
        const QString file = Convert(QString::fromLatin1(f.gdal), QString::fromLatin1(f.name));
        SCOPED_TRACE(f.gdal);
        const TNodes whole = GdalNodes(file, {}, dir.path());
        ASSERT_EQ(whole.size(), 35);
        TqmExtent wholeExtent;
        // A box far larger than the grid takes every node. The last argument receives the extent
        // of the whole grid, measured between node centres: 105 to 165 and not 100 to 170.
        auto all =
            TekKvDatasetGrid::ReadGridFileExtract(file, TGridValueType::gvtDouble, -1e9, 1e9, -1e9, 1e9, &wholeExtent);
        ASSERT_TRUE(all);
        EXPECT_EQ(all->NumNodesX(), 7);
        EXPECT_EQ(all->NumNodesY(), 5);
        EXPECT_NEAR(wholeExtent.MinX(), 105, 1e-9);
        EXPECT_NEAR(wholeExtent.MaxX(), 165, 1e-9);
        EXPECT_NEAR(wholeExtent.MinY(), 205, 1e-9);
        EXPECT_NEAR(wholeExtent.MaxY(), 245, 1e-9);
        for (const Box &b : boxes) {
            SCOPED_TRACE(b.minX);
            auto part =
                TekKvDatasetGrid::ReadGridFileExtract(file, TGridValueType::gvtDouble, b.minX, b.maxX, b.minY, b.maxY);
            // The box 300 to 400 misses the grid, and even then a grid object is expected and not
            // null. It just has no nodes, as the key comparison below shows.
            ASSERT_TRUE(part);
            // GDAL's window is the same box clipped to the grid.
            const double l = std::max(b.minX, 100.0), r = std::min(b.maxX, 170.0);
            const double lo = std::max(b.minY, 200.0), hi = std::min(b.maxY, 250.0);
            // Stays empty when the clipped box has no area. For the box 300 to 400, l = 300 and r
            // = 170, so GDAL is not run at all.
            TNodes expected;
            if (l < r && lo < hi)
                expected =
                    GdalNodes(file, {QString::number(l), QString::number(hi), QString::number(r), QString::number(lo)},
                              dir.path());
            const TNodes ours = OurNodes(*part);
            // Stops on differing nodes before the values are compared, because value() would
            // quietly give 0 for a missing key.
            ASSERT_EQ(ours.keys(), expected.keys());
            for (auto it = expected.cbegin(); it != expected.cend(); ++it)
                EXPECT_NEAR(ours.value(it.key()), it.value(), 1e-4);
        }
    }
}

// Takes the full path through GetData: source name, source manager, file, then the extent with its
// buffer.
TEST_F(GridDataset, GetDataCutsToExtentWithBufferAndSetsMetadata)
{
    const QString file = Convert(QStringLiteral("GS7BG"), QStringLiteral("terrain.grd"));
    ProjectSettings()->SceneExtent() = TqmExtent(0, 1000, 0, 1000);
    TekKalvoraSourceManager sources;
    SetKalvoraSourceManager(&sources);
    TekKvSource *src = sources.AddNewSource(TekKvSourceType::stFile);
    src->SetSourceName(QStringLiteral("Grids"));
    src->SetSource(file);
    TekKvDatasetGrid g;
    g.SetSourceName(QStringLiteral("grids")); // the source lookup ignores case
    g.SetExtentIsFixed(true);
    g.ExtentFixed() = TqmExtent(132, 148, 222, 238);
    g.SetExtentBuffer(10); // widens the box to 122..158 x 212..248
    std::unique_ptr<TGrid> grid = g.GetData();
    // The manager is a local object, so the global pointer is cleared before it goes out of scope.
    // This comes before the first ASSERT, which would leave the test early and skip the reset.
    SetKalvoraSourceManager(nullptr);
    ResetProjectSettings();
    ASSERT_TRUE(grid);
    // Without the buffer, 132 to 148 would take only the nodes 135 and 145; the buffer of 10 adds
    // 125 and 155. In y it adds 215 and 245 in the same way.
    EXPECT_EQ(grid->NumNodesX(), 4); // 125 .. 155
    EXPECT_EQ(grid->NumNodesY(), 4); // 215 .. 245
    EXPECT_NEAR(grid->CellMidX(0), 125, 1e-9);
    EXPECT_EQ(g.NodesX(), 4);
    // GetData has filled in the node counts itself, so no separate update of the metadata is due.
    EXPECT_FALSE(g.MetaDataMustUpdate());
    // The source extent is the whole grid's node extent, not the extract's.
    EXPECT_NEAR(g.ExtentSource().MinX(), 105, 1e-9);
    EXPECT_NEAR(g.ExtentSource().MaxY(), 245, 1e-9);
}

// Saves from one dataset and loads into a fresh one, so the values checked can only have come from
// the XML or from defaults.
TEST(GridDatasetXml, KeysRoundTripAndInfoString)
{
    ResetProjectSettings();
    TekKvDatasetGrid g;
    g.DFSItemIndex = 4;
    g.WSGuid = QStringLiteral("abc");
    g.ModDBBandID = 2;
    QDomDocument doc;
    QDomElement node = doc.createElement(QStringLiteral("Dataset"));
    doc.appendChild(node);
    g.SaveXML(doc, node);
    TekKvDatasetGrid r;
    r.LoadXML(doc, node, QLatin1Char('.'));
    EXPECT_EQ(r.DFSItemIndex, 4);
    EXPECT_EQ(r.WSGuid, QStringLiteral("abc"));
    EXPECT_EQ(r.ModDBBandID, 2);
    // This key was not set before saving, so its default of -1 has to survive the round trip.
    EXPECT_EQ(r.ModDBModelID, -1);
    // Nothing has been read, so the node counts are 0, and without a fixed extent the text names
    // the scene.
    EXPECT_EQ(r.GetInfoString(), QStringLiteral("NX=0;NY=0;Extent=Scene"));
}

} // namespace
