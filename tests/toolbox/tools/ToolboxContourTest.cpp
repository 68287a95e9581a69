// The contour lines of real grids against gdal_contour run with the same
// levels, fields and no-data rule: both outputs read back by ogrinfo.
#include "TestUtils.h"
#include "ekToolboxGridEngines.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

// Copies a real grid (and its projection file, when it has one) into the folder.
QString contourRealCopy(const QTemporaryDir &ADir, const QString &ARelative)
{
    const QString src = kvtest::sharedTestDataDir() + QStringLiteral("/real/") + ARelative;
    const QString dst = ADir.filePath(QFileInfo(src).fileName());
    if (!QFile::copy(src, dst))
        return {};
    const QString prj = QFileInfo(src).dir().filePath(QFileInfo(src).completeBaseName() + QStringLiteral(".prj"));
    if (QFileInfo::exists(prj))
        QFile::copy(prj, QFileInfo(dst).dir().filePath(QFileInfo(prj).fileName()));
    return dst;
}

// Everything ogrinfo reports of every feature (fields, geometry), and the layer's summary.
QString contourOgrInfo(const QString &AFile)
{
    QString out;
    if (kvtest::runProgram(QStringLiteral("ogrinfo"), {QStringLiteral("-al"), QStringLiteral("-q"), AFile}, &out) != 0)
        return QStringLiteral("ogrinfo failed: ") + out;
    return out;
}

QString contourSummary(const QString &AFile)
{
    QString out;
    if (kvtest::runProgram(QStringLiteral("ogrinfo"), {QStringLiteral("-al"), QStringLiteral("-so"), AFile}, &out) != 0)
        return QStringLiteral("ogrinfo failed: ") + out;
    // The summary names the file it opened.
    return out.remove(AFile);
}

struct TContourCase
{
    const char *Grid;
    QStringList PeerArgs; // gdal_contour's options for the same settings
    TekContourSettings Settings;
};

TekContourSettings contourSettings(double AInterval, double AOffset, const QString &AField, bool A3D)
{
    TekContourSettings s;
    s.Interval = AInterval;
    s.Offset = AOffset;
    s.ElevationField = AField;
    s.ThreeD = A3D;
    return s;
}

std::vector<TContourCase> contourCases()
{
    std::vector<TContourCase> c;
    // Geographic coordinates with a projection file, no-data -32768 in the file.
    c.push_back({"arcascii/west_bijou_escarpment_snippet.asc",
                 {"-a", "elev", "-i", "10", "-3d"},
                 contourSettings(10, 0, QStringLiteral("elev"), true)});
    // Levels counted from an offset; the no-data value 0 of the file.
    c.push_back({"arcascii/west_bijou_gully.asc",
                 {"-a", "elev", "-i", "5", "-off", "2.5", "-3d"},
                 contourSettings(5, 2.5, QStringLiteral("elev"), true)});
    // Fixed levels, an elevation field of another name, 2D lines; no-data -9999 in the data.
    {
        TekContourSettings s = contourSettings(0, 0, QStringLiteral("height"), false);
        s.FixedLevels = {1665, 1672.5, 1700};
        c.push_back({"arcascii/hugo_site.asc", {"-a", "height", "-fl", "1665", "1672.5", "1700"}, s});
    }
    // The file's no-data value ignored: the -9999 nodes are contoured as values.
    {
        TekContourSettings s = contourSettings(500, 0, QStringLiteral("elev"), true);
        s.IgnoreNoData = true;
        c.push_back({"arcascii/hugo_site.asc", {"-a", "elev", "-i", "500", "-3d", "-inodata"}, s});
    }
    // A no-data value given in place of the file's.
    {
        TekContourSettings s = contourSettings(3, 0, QStringLiteral("elev"), true);
        s.HasNoData = true;
        s.NoData = 1700;
        c.push_back({"arcascii/west_bijou_gully.asc", {"-a", "elev", "-i", "3", "-3d", "-snodata", "1700"}, s});
    }
    // A Surfer grid with its blank value, no elevation field.
    c.push_back({"surfer/surfdem.grd", {"-i", "250"}, contourSettings(250, 0, QString(), false)});
    return c;
}

} // namespace

TEST(ToolboxContour, LinesOfRealGridsEqualGdalContoursForEachOption)
{
    if (!kvtest::haveProgram(QStringLiteral("gdal_contour")) || !kvtest::haveProgram(QStringLiteral("ogrinfo")))
        GTEST_SKIP() << "needs gdal_contour and ogrinfo";
    for (const TContourCase &c : contourCases()) {
        SCOPED_TRACE(std::string(c.Grid) + " " + c.PeerArgs.join(u' ').toStdString());
        QTemporaryDir dir;
        const QString grid = contourRealCopy(dir, QString::fromLatin1(c.Grid));
        ASSERT_FALSE(grid.isEmpty());
        // The same file name in two folders: the shape files name their layers after it.
        QDir(dir.path()).mkdir(QStringLiteral("ours"));
        QDir(dir.path()).mkdir(QStringLiteral("peer"));
        const QString ours = dir.filePath(QStringLiteral("ours/lines.shp"));
        const QString peer = dir.filePath(QStringLiteral("peer/lines.shp"));
        QString log;
        ASSERT_EQ(kvtest::runProgram(QStringLiteral("gdal_contour"),
                                     QStringList(c.PeerArgs) << QStringLiteral("-q") << grid << peer, &log),
                  0)
            << log.toStdString();
        ASSERT_TRUE(ToolboxContourFile(grid, ours, c.Settings));
        const QString theirs = contourOgrInfo(peer);
        ASSERT_TRUE(theirs.contains(QStringLiteral("LINESTRING"))) << theirs.left(2000).toStdString();
        EXPECT_EQ(contourOgrInfo(ours), theirs);
        EXPECT_EQ(contourSummary(ours), contourSummary(peer));
        EXPECT_EQ(kvtest::readFile(dir.filePath(QStringLiteral("ours/lines.prj"))),
                  kvtest::readFile(dir.filePath(QStringLiteral("peer/lines.prj"))));
    }
}

TEST(ToolboxContour, AGridGdalCannotReadOrReadToTheEndOrAnIntervalOfZeroIsAnError)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("lines.shp"));
    EXPECT_THROW(ToolboxContourFile(dir.filePath(QStringLiteral("missing.grd")), out, TekContourSettings()),
                 EToolboxToolError);
    const QString grid = contourRealCopy(dir, QStringLiteral("arcascii/hugo_site.asc"));
    EXPECT_THROW(ToolboxContourFile(grid, out, contourSettings(0, 0, QStringLiteral("elev"), true)), EToolboxToolError);
    EXPECT_THROW(ToolboxContourFile(grid, dir.filePath(QStringLiteral("lines.unknown")), TekContourSettings()),
                 EToolboxToolError);
    // A binary grid cut short: its header opens, its rows cannot all be read.
    const QString whole = contourRealCopy(dir, QStringLiteral("surfer/WDS1_Si_TAP_Quant.grd"));
    ASSERT_FALSE(whole.isEmpty());
    QFile in(whole);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QFile cut(dir.filePath(QStringLiteral("cut.grd")));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(in.read(in.size() / 2));
    cut.close();
    // GDAL's own reason, from the thread that read the rows; nothing written.
    try {
        ToolboxContourFile(cut.fileName(), dir.filePath(QStringLiteral("cut.shp")),
                           contourSettings(2.5, 0, QString(), false));
        ADD_FAILURE() << "a cut grid was contoured";
    } catch (const EToolboxToolError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Unable to read block from grid file")))
            << e.Message().toStdString();
    }
    QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    left.sort();
    EXPECT_EQ(left, (QStringList{QStringLiteral("WDS1_Si_TAP_Quant.grd"), QStringLiteral("cut.grd"),
                                 QStringLiteral("hugo_site.asc")}));
}

// A grid of single-precision values whose no-data value is no float: its
// blank nodes hold the value as a float (the nearest one, or the largest one
// for a value past it). They are blank, as gdal_contour reads them (GDAL
// compares no-data in the band's type), not contoured (which would ask for
// more levels than there are between the blank value and the hill).
TEST(ToolboxContour, BlanksOfAFloat32GridWhoseNoDataIsNoFloatAreBlankAsForGdalContour)
{
    if (!kvtest::haveProgram(QStringLiteral("gdal_contour")) || !kvtest::haveProgram(QStringLiteral("ogrinfo"))
        || !kvtest::haveProgram(QStringLiteral("gdalinfo")))
        GTEST_SKIP() << "needs gdal_contour, ogrinfo and gdalinfo";
    for (const char *noData : {"-3.4e38", "-3.40282346639e+38", "1e30"}) {
        SCOPED_TRACE(noData);
        QTemporaryDir dir;
        // A raw grid of floats with its header (ESRI .hdr): a hill, its first row and a corner blank.
        const int nx = 12, ny = 10;
        const float blank =
            static_cast<float>(std::clamp(std::strtod(noData, nullptr), double(std::numeric_limits<float>::lowest()),
                                          double(std::numeric_limits<float>::max())));
        QByteArray values;
        for (int row = 0; row < ny; ++row)
            for (int col = 0; col < nx; ++col) {
                const float v = row == 0 || (row > 6 && col < 3)
                                    ? blank
                                    : static_cast<float>(100 - 6 * std::hypot(col - 5.5, row - 4.5));
                values.append(reinterpret_cast<const char *>(&v), sizeof v);
            }
        const QString grid = dir.filePath(QStringLiteral("hill.bil"));
        ASSERT_TRUE(kvtest::writeFile(grid, values));
        ASSERT_TRUE(kvtest::writeFile(dir.filePath(QStringLiteral("hill.hdr")),
                                      "BYTEORDER I\nLAYOUT BIL\nNROWS 10\nNCOLS 12\nNBANDS 1\nNBITS 32\n"
                                      "PIXELTYPE FLOAT\nULXMAP 1005\nULYMAP 2095\nXDIM 10\nYDIM 10\nNODATA "
                                          + QByteArray(noData) + "\n"));
        QString info;
        ASSERT_EQ(kvtest::runProgram(QStringLiteral("gdalinfo"), {grid}, &info), 0) << info.toStdString();
        ASSERT_TRUE(info.contains(QStringLiteral("Type=Float32"))) << info.toStdString();
        QDir(dir.path()).mkdir(QStringLiteral("ours"));
        QDir(dir.path()).mkdir(QStringLiteral("peer"));
        const QString ours = dir.filePath(QStringLiteral("ours/lines.shp"));
        const QString peer = dir.filePath(QStringLiteral("peer/lines.shp"));
        QString log;
        ASSERT_EQ(kvtest::runProgram(QStringLiteral("gdal_contour"),
                                     {QStringLiteral("-a"), QStringLiteral("elev"), QStringLiteral("-i"),
                                      QStringLiteral("5"), QStringLiteral("-3d"), QStringLiteral("-q"), grid, peer},
                                     &log),
                  0)
            << log.toStdString();
        ASSERT_TRUE(ToolboxContourFile(grid, ours, contourSettings(5, 0, QStringLiteral("elev"), true)));
        const QString theirs = contourOgrInfo(peer);
        ASSERT_TRUE(theirs.contains(QStringLiteral("LINESTRING"))) << theirs.left(2000).toStdString();
        EXPECT_EQ(contourOgrInfo(ours), theirs);
        EXPECT_EQ(contourSummary(ours), contourSummary(peer));
    }
}
