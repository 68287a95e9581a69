// Text files of points binned into grids, against gdal_grid's nearest-point
// gridding of the same points, and the reading rules of the files.
#include "../../shared/GridGdal.h"
#include "TestUtils.h"
#include "ekToolboxGridEngines.h"
#include "qmGrid.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

// Returns the full path so a call can be passed straight on to the reader under test. The file
// lives only as long as ADir, whose destructor removes the directory, so the caller keeps ADir
// alive until the last read.
QString textGridTestWrite(const QTemporaryDir &ADir, const QString &AName, const QString &AText)
{
    const QString p = ADir.filePath(AName);
    kvtest::writeFile(p, AText.toUtf8());
    return p;
}

} // namespace

// Both programs get the same points as the same two-decimal text, so any difference comes from the
// gridding. A point lies at most about 17 from its own node (12 in x and y) and at least 38 from
// any other, so a search radius of 25 finds that one point or none.
TEST(ToolboxTextToGrid, PointsNearTheirNodesGiveTheGridOfGdalGridNearest)
{
    if (!kvtest::haveProgram(QStringLiteral("gdal_grid")))
        GTEST_SKIP() << "needs gdal_grid";
    QTemporaryDir dir;
    // One point near each node of a 40 x 30 lattice of spacing 50 (within 12 in x
    // and y; exact in the first column and row, which fix the extent), every
    // seventh node without a point.
    QString ours = QStringLiteral("X;Y;Z\n"), theirs = QStringLiteral("X,Y,Z\n");
    // The xorshift state must not be zero, or it would stay zero. A fixed seed gives the same
    // points on every run.
    std::uint64_t s = 2024;
    for (int j = 0; j < 30; ++j)
        for (int i = 0; i < 40; ++i) {
            // The state advances before the skip below, so leaving a node out does not shift the
            // numbers drawn for later nodes.
            s ^= s << 13;
            s ^= s >> 7;
            s ^= s << 17;
            if ((i + 40 * j) % 7 == 3)
                continue;
            const double jx = i == 0 ? 0 : static_cast<double>(s % 2400) / 100.0 - 12;
            const double jy = j == 0 ? 0 : static_cast<double>((s >> 20) % 2400) / 100.0 - 12;
            const double x = 600000 + i * 50 + jx, y = 6200000 + j * 50 + jy;
            const double z = static_cast<double>((s >> 40) % 100000) / 100.0 - 300;
            ours += QStringLiteral("%1;%2;%3\n").arg(x, 0, 'f', 2).arg(y, 0, 'f', 2).arg(z, 0, 'f', 2);
            theirs += QStringLiteral("%1,%2,%3\n").arg(x, 0, 'f', 2).arg(y, 0, 'f', 2).arg(z, 0, 'f', 2);
        }
    const QString file = textGridTestWrite(dir, QStringLiteral("points.txt"), ours);
    textGridTestWrite(dir, QStringLiteral("pts.csv"), theirs);
    // The layer name does double duty: it selects the source layer, which the CSV driver names
    // after pts.csv, and it is what -l asks for below. Renaming one means renaming all three.
    const QString vrt =
        textGridTestWrite(dir, QStringLiteral("pts.vrt"),
                          QStringLiteral("<OGRVRTDataSource><OGRVRTLayer name=\"pts\"><SrcDataSource>%1</SrcDataSource>"
                                         "<GeometryType>wkbPoint25D</GeometryType>"
                                         "<GeometryField encoding=\"PointFromColumns\" x=\"X\" y=\"Y\" z=\"Z\"/>"
                                         "</OGRVRTLayer></OGRVRTDataSource>")
                              .arg(dir.filePath(QStringLiteral("pts.csv"))));
    // The defaults are under test here too: the 40 x 30 nodes and the MaxX expected below hold
    // only with a spacing of 50.
    TekTextToGridSettings settings;
    TGrid grid;
    QString message;
    ASSERT_TRUE(ToolboxTextFileToGrid(file, settings, grid, message)) << message.toStdString();
    ASSERT_EQ(grid.NumNodesX(), 40);
    ASSERT_EQ(grid.NumNodesY(), 30);
    EXPECT_TRUE(grid.Is2D());
    EXPECT_DOUBLE_EQ(grid.MinX(), 600000);
    EXPECT_DOUBLE_EQ(grid.MaxX(), 600000 + 39 * 50);

    const QString tif = dir.filePath(QStringLiteral("gdal_grid.tif"));
    // Fixed notation, because QString::number keeps six significant digits by default and would
    // turn 6199975 into 6.19998e+06, shifting the extent.
    auto n = [](double v) { return QString::number(v, 'f', 6); };
    QString log;
    // The extent is widened by half a cell on each side so that pixel centres fall on nodes: 2000
    // / 40 gives pixels of 50, the first centred at 599975 + 25 = 600000. Float64 output matters,
    // since Float32 would round the z values and break the comparison.
    ASSERT_EQ(
        kvtest::runProgram(QStringLiteral("gdal_grid"),
                           {QStringLiteral("-q"), QStringLiteral("-l"), QStringLiteral("pts"), QStringLiteral("-a"),
                            QStringLiteral("nearest:radius1=25:radius2=25:nodata=1.70141e38"), QStringLiteral("-txe"),
                            n(grid.MinX() - 25), n(grid.MaxX() + 25), QStringLiteral("-tye"), n(grid.MinY() - 25),
                            n(grid.MaxY() + 25), QStringLiteral("-outsize"), QStringLiteral("40"), QStringLiteral("30"),
                            QStringLiteral("-ot"), QStringLiteral("Float64"), vrt, tif},
                           &log),
        0)
        << log.toStdString();
    const gridgdal::TRaster r = gridgdal::Read(tif);
    ASSERT_EQ(r.NX, 40);
    ASSERT_EQ(r.NY, 30);
    int values = 0, blanks = 0;
    for (int row = 0; row < r.NY; ++row)
        for (int col = 0; col < r.NX; ++col) {
            // GDAL's pixel centre, whichever way its rows run.
            const double x = r.GT[0] + (col + 0.5) * r.GT[1], y = r.GT[3] + (row + 0.5) * r.GT[5];
            // Rounding, not truncation: a centre computed a hair below its node would otherwise
            // land one index too low.
            const int gx = static_cast<int>(std::lround((x - grid.MinX()) / 50)),
                      gy = static_cast<int>(std::lround((y - grid.MinY()) / 50));
            const double w = r.At(col, row), v = grid.GetValue(gx, gy);
            // The threshold sits just below the nodata value of 1.70141e38 passed to gdal_grid,
            // and far above any z, which stays under 700.
            if (w >= 1.7e38) {
                EXPECT_TRUE(grid.NodeIsBlank(gx, gy)) << gx << "," << gy;
                ++blanks;
            } else {
                EXPECT_DOUBLE_EQ(v, w) << gx << "," << gy;
                ++values;
            }
        }
    // Of the 1200 nodes 171 are left out and 1029 have a point, so these bounds make sure that
    // both branches above were really exercised.
    EXPECT_GT(values, 900);
    EXPECT_GT(blanks, 100);
}

TEST(ToolboxTextToGrid, ReadingRulesAndFilesWithoutAReadablePoint)
{
    QTemporaryDir dir;
    const struct
    {
        const char *What;
        const char *Text;
        QChar Decimal;
        // When no value column is named, Z supplies the node values and the grid has one layer;
        // with V named, Z becomes the third coordinate.
        QString Value; // the value column of a 3D grid
        int NX, NY, NZ;
        // Flat groups of four. In "later wins", 0, 0, 0, 9 says node (0,0,0) holds 9, because
        // (0,0) and (1,1) both round to it at spacing 50.
        std::vector<double> Nodes; // x, y, z, expected value (NAN blank) ...
    } cases[] = {
        // The later of two points in one node wins; bad lines are skipped.
        {"later wins",
         "X;Y;Z\n0;0;1\n100;100;2\n1;1;9\nabc;5;5\n",
         u'.',
         {},
         3,
         3,
         1,
         {0, 0, 0, 9, 2, 2, 0, 2, 1, 1, 0, NAN}},
        // Half way between two nodes goes to the upper one.
        {"half way", "X;Y;Z\n0;0;1\n100;0;2\n25;0;7\n", u'.', {}, 3, 1, 1, {1, 0, 0, 7, 0, 0, 0, 1}},
        {"decimal comma", "X;Y;Z\n0,0;0,0;1,5\n50,0;0,0;2,5\n", u',', {}, 2, 1, 1, {0, 0, 0, 1.5, 1, 0, 0, 2.5}},
        {"3D values",
         "X;Y;Z;V\n0;0;0;4\n50;50;10;6\n",
         u'.',
         QStringLiteral("V"),
         2,
         2,
         2,
         {0, 0, 0, 4, 1, 1, 1, 6, 1, 0, 0, NAN}},
    };
    for (const auto &c : cases) {
        const QString f = textGridTestWrite(dir, QStringLiteral("in.csv"), QString::fromLatin1(c.Text));
        TekTextToGridSettings s;
        s.DecimalSeparator = c.Decimal;
        s.FieldValue = c.Value;
        s.FieldZ = QStringLiteral("Z");
        s.SpacingX = s.SpacingY = 50;
        s.SpacingZ = 10;
        TGrid g;
        QString message;
        ASSERT_TRUE(ToolboxTextFileToGrid(f, s, g, message)) << c.What << ": " << message.toStdString();
        EXPECT_EQ(g.NumNodesX(), c.NX) << c.What;
        EXPECT_EQ(g.NumNodesY(), c.NY) << c.What;
        EXPECT_EQ(g.NumNodesZ(), c.NZ) << c.What;
        for (std::size_t i = 0; i + 3 < c.Nodes.size(); i += 4) {
            const int x = int(c.Nodes[i]), y = int(c.Nodes[i + 1]), z = int(c.Nodes[i + 2]);
            // NAN compares unequal even to itself, so a blank needs its own check.
            if (std::isnan(c.Nodes[i + 3]))
                EXPECT_TRUE(g.NodeIsBlank(x, y, z)) << c.What << " node " << x << "," << y << "," << z;
            else
                EXPECT_DOUBLE_EQ(g.GetValue(x, y, z), c.Nodes[i + 3]) << c.What << " node " << x << "," << y;
        }
    }
    EXPECT_EQ(TextToGridOutputName(QStringLiteral("/d/pts.csv"), false), QStringLiteral("/d/pts.grd"));
    EXPECT_EQ(TextToGridOutputName(QStringLiteral("/d/pts.csv"), true), QStringLiteral("/d/pts.grd3"));

    // No readable point: a message and no grid, not an extent of 1e100 and a huge allocation.
    for (const char *text : {"X;Y;Z\nabc;def;ghi\n", "A;B;C\n1;2;3\n", ""}) {
        // The second text has valid numbers but none of the expected column names, so it must fail
        // just like unreadable numbers.
        const QString f = textGridTestWrite(dir, QStringLiteral("empty.csv"), QString::fromLatin1(text));
        TGrid g;
        QString message;
        EXPECT_FALSE(ToolboxTextFileToGrid(f, {}, g, message)) << text;
        EXPECT_TRUE(message.startsWith(QStringLiteral("No readable point in "))) << message.toStdString();
        EXPECT_EQ(g.NumNodes(), 0) << text;
    }
}
