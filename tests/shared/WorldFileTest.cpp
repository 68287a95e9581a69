// World files and MapInfo raster .tab files beside images, checked against
// gdalinfo's reading of the same files.
#include "qmTabFile.h"
#include "qmWorldFile.h"

#include "TestUtils.h"

#include <kvFormatSettings.h>

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Checks the reading and writing of world files and .tab files against fixed numbers, and the
// resulting edges against gdalinfo as well. In the comparisons makeImage writes the raster, the
// test puts the georeferencing file beside it, and gdalEdges runs gdalinfo and fills Edges from
// its JSON output. That order matters, because gdalinfo picks up the georeferencing from the file
// next to the image. Edges are the outer borders of the image, not pixel centres.
struct Edges
{
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
};

// The corners gdalinfo reports for an image (with its world or .tab file).
bool gdalEdges(const QString &image, Edges &e)
{
    QString out;
    // Both callers assert on the result, so a failed run of gdalinfo fails the test instead of
    // skipping the comparison.
    if (kvtest::runProgram(QStringLiteral("gdalinfo"), {QStringLiteral("-json"), image}, &out) != 0)
        return false;
    const QJsonObject corners =
        QJsonDocument::fromJson(out.toUtf8()).object().value(QStringLiteral("cornerCoordinates")).toObject();
    const QJsonArray ul = corners.value(QStringLiteral("upperLeft")).toArray();
    const QJsonArray lr = corners.value(QStringLiteral("lowerRight")).toArray();
    // Qt turns unparsable JSON or a missing key into empty objects and arrays, so this one check
    // covers every step above it.
    if (ul.size() < 2 || lr.size() < 2)
        return false;
    // Upper left carries the smallest X and the largest Y, lower right the opposite. This holds
    // for images without rotation whose rows run from north to south.
    e.minX = ul[0].toDouble();
    e.maxY = ul[1].toDouble();
    e.maxX = lr[0].toDouble();
    e.minY = lr[1].toDouble();
    return true;
}

// Returns the path, or an empty string when saving fails; callers assert on that before using the
// image.
QString makeImage(const QString &path, int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::gray);
    if (!img.save(path))
        return QString();
    return path;
}

} // namespace

TEST(WorldFileTest, WorldFileNames)
{
    EXPECT_EQ(GetWorldFileName(QStringLiteral("/maps/Scan.JPG")), QStringLiteral("/maps/Scan.jgw"));
    EXPECT_EQ(GetWorldFileName(QStringLiteral("a.bmp")), QStringLiteral("a.bpw"));
    EXPECT_EQ(GetWorldFileName(QStringLiteral("a.Tif")), QStringLiteral("a.tfw"));
    EXPECT_EQ(GetWorldFileName(QStringLiteral("a.ecw")), QStringLiteral("a.eww"));
    // The longer spellings .jpeg and .tiff get no world file name, unlike .jpg and .tif above; the
    // result is an empty string, not an error.
    for (const char *other : {"map.png", "a.jpeg", "a.tiff", "noext"})
        EXPECT_EQ(GetWorldFileName(QLatin1String(other)), QString()) << other;
    EXPECT_EQ(GetTabFileName(QStringLiteral("/x/Scan.JPG")), QStringLiteral("/x/Scan.tab"));
    EXPECT_EQ(GetTabFileName(QStringLiteral("/x/scan")), QStringLiteral("/x/scan.tab"));
}

TEST(WorldFileTest, EdgesMatchGdalAndFileUsesPointOnAnyLocale)
{
    QTemporaryDir dir;
    const QString image = makeImage(dir.filePath(QStringLiteral("scan.bmp")), 100, 50);
    ASSERT_FALSE(image.isEmpty());
    TqmWorldFile wf;
    wf.SetPixelSizeX(2);
    // Negative because row numbers grow downwards while northings grow upwards.
    wf.SetPixelSizeY(-2);
    wf.SetRotationCol(0);
    wf.SetRotationRow(0);
    wf.SetTopLeftCenterX(1001);
    wf.SetTopLeftCenterY(2999);
    {
        // A user locale with decimal comma must not change the file.
        TScopedDecimalSeparator comma(QLatin1Char(','));
        ASSERT_TRUE(wf.Save(GetWorldFileName(image)));
    }
    // Fixes the line order: pixel width, the two rotations, pixel height, then X and Y of the top
    // left pixel centre, each with six decimals and CR LF.
    EXPECT_EQ(kvtest::readFile(GetWorldFileName(image)),
              QByteArray("2.000000\r\n0.000000\r\n0.000000\r\n-2.000000\r\n1001.000000\r\n2999.000000\r\n"));

    TqmWorldFile read(GetWorldFileName(image));
    // The centre is moved out by half a pixel, 1001 - 1 = 1000 and 2999 + 1 = 3000. The far edges
    // follow from the image size: 1000 + 100 * 2 = 1200 and 3000 - 50 * 2 = 2900.
    EXPECT_EQ(read.GetMinXEdge(), 1000.0);
    EXPECT_EQ(read.GetMaxXEdge(100), 1200.0);
    EXPECT_EQ(read.GetMaxYEdge(), 3000.0);
    EXPECT_EQ(read.GetMinYEdge(50), 2900.0);

    Edges g;
    ASSERT_TRUE(gdalEdges(image, g));
    EXPECT_DOUBLE_EQ(g.minX, read.GetMinXEdge());
    EXPECT_DOUBLE_EQ(g.maxX, read.GetMaxXEdge(100));
    EXPECT_DOUBLE_EQ(g.maxY, read.GetMaxYEdge());
    EXPECT_DOUBLE_EQ(g.minY, read.GetMinYEdge(50));
}

TEST(WorldFileTest, ReadingIsLenient)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.jgw"));
    // Decimal comma, a blank line, a line that is no number, text after the
    // number and a seventh line.
    kvtest::writeFile(path, "2,5\n\nabc\n  -2.5 extra\r\n10\n20\n99\n");
    TqmWorldFile wf(path);
    EXPECT_EQ(wf.PixelSizeX(), 2.5);
    // The blank line and "abc" each keep their place and count as 0. If they were skipped, -2.5
    // would land in a rotation and the later values would move up too.
    EXPECT_EQ(wf.RotationCol(), 0.0);
    EXPECT_EQ(wf.RotationRow(), 0.0);
    EXPECT_EQ(wf.PixelSizeY(), -2.5);
    EXPECT_EQ(wf.TopLeftCenterX(), 10.0);
    EXPECT_EQ(wf.TopLeftCenterY(), 20.0);
    // Opening a missing file clears the earlier values, so 2.5 does not linger from the first
    // file.
    wf.Open(dir.filePath(QStringLiteral("missing.jgw")));
    EXPECT_EQ(wf.PixelSizeX(), 0.0);
}

TEST(TabFileTest, ControlPointsAndPixelSizes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.tab"));
    kvtest::writeFile(path, "!table\r\nDefinition Table\r\n  File \"a.jpg\"\r\n"
                            "  (9,9) (9,9) Label \"before the type line\",\r\n"
                            "  type \"raster\"  \r\n"
                            "  (0,0) (0,0) Label \"Pt 1\",\r\n"
                            "  (1000,-500) (100,50) Label \"Pt 2\",\r\n"
                            "  (5,5) Label \"no pixel part\"\r\n"
                            "  (x,5) (1,1) Label \"no number\"\r\n"
                            "  CoordSys Earth Projection 8\r\n");
    TqmTabFile tab(path);
    const TqmTabFileRasterPoints &pts = tab.RasterPoints();
    // Two of the five point lines count. The others come before the type line, lack the pixel
    // pair, or hold a coordinate that is no number.
    ASSERT_EQ(pts.Count(), 2);
    EXPECT_EQ(pts.Items(1)->CoordX(), 1000.0);
    EXPECT_EQ(pts.Items(1)->CoordY(), -500.0);
    EXPECT_EQ(pts.Items(1)->PixelY(), 50.0);
    EXPECT_TRUE(pts.Items(1)->LabelText().isEmpty());
    // 1000 / 100 = 10 across and 500 / 50 = 10 down. The size is positive although Y falls as the
    // pixel row rises.
    EXPECT_EQ(pts.PixelSizeX(), 10.0);
    EXPECT_EQ(pts.PixelSizeY(), 10.0);

    TqmTabFile empty;
    // Without points the minimum is larger than the maximum, so callers must check the count
    // before using either.
    EXPECT_EQ(empty.RasterPoints().MinCoordX(), 1e101);
    EXPECT_EQ(empty.RasterPoints().MaxPixelY(), -1e101);
    // Points in one pixel column tell no pixel size.
    empty.RasterPoints().AddNew(0, 0, 5, 0, QString());
    empty.RasterPoints().AddNew(0, 10, 5, 10, QString());
    // The pixel span is 5 - 5 = 0, and the result is 0 instead of a division by zero.
    EXPECT_EQ(empty.RasterPoints().PixelSizeX(), 0.0);
}

TEST(TabFileTest, RepeatedTypeLinesCountEachPointOnce)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("r.tab"));
    QByteArray text = "!table\r\n";
    for (int i = 0; i < 3000; ++i)
        text += "Type \"RASTER\"\r\n";
    text += "(0,0) (0,0) Label \"a\",\r\nType \"RASTER\"\r\n(200,100) (20,10) Label \"b\"\r\n";
    ASSERT_TRUE(kvtest::writeFile(path, text));
    TqmTabFile tab(path);
    // A type line also stands between the two points; it neither drops the first point nor makes
    // the second count again.
    ASSERT_EQ(tab.RasterPoints().Count(), 2);
    EXPECT_EQ(tab.RasterPoints().PixelSizeX(), 10.0);
}

TEST(TabFileTest, EdgesMatchGdal)
{
    QTemporaryDir dir;
    const QString image = makeImage(dir.filePath(QStringLiteral("photo.jpg")), 100, 50);
    ASSERT_FALSE(image.isEmpty());
    kvtest::writeFile(GetTabFileName(image), "!table\n!version 300\n!charset WindowsLatin1\n\nDefinition Table\n"
                                             "  File \"photo.jpg\"\n  Type \"RASTER\"\n"
                                             "  (500020,6200990) (10,5) Label \"Pt 1\",\n"
                                             "  (500180,6200910) (90,45) Label \"Pt 2\",\n"
                                             "  (500180,6200990) (90,5) Label \"Pt 3\"\n"
                                             "  CoordSys Earth Projection 8, 104, \"m\", 9, 0, 0.9996, 500000, 0\n"
                                             "  Units \"m\"\n");
    TqmTabFile tab(GetTabFileName(image));
    ASSERT_EQ(tab.RasterPoints().Count(), 3);
    // Pixel width is (500180 - 500020) / (90 - 10) = 2, so the left edge is 500020 - 10 * 2 =
    // 500000 and the right one 500000 + 100 * 2 = 500200. Likewise the top is 6200990 + 5 * 2 =
    // 6201000. Pixel positions count from the image corner here, without the half pixel shift of
    // world files.
    EXPECT_DOUBLE_EQ(tab.GetMinXEdge(), 500000.0);
    EXPECT_DOUBLE_EQ(tab.GetMaxXEdge(100), 500200.0);
    EXPECT_DOUBLE_EQ(tab.GetMaxYEdge(), 6201000.0);
    EXPECT_DOUBLE_EQ(tab.GetMinYEdge(50), 6200900.0);

    Edges g;
    ASSERT_TRUE(gdalEdges(image, g));
    // gdalinfo derives its own transform from the control points, so the last digits may differ
    // through rounding.
    EXPECT_NEAR(g.minX, tab.GetMinXEdge(), 1e-6);
    EXPECT_NEAR(g.maxX, tab.GetMaxXEdge(100), 1e-6);
    EXPECT_NEAR(g.maxY, tab.GetMaxYEdge(), 1e-6);
    EXPECT_NEAR(g.minY, tab.GetMinYEdge(50), 1e-6);
}
