/*
 * Writes small map files with known contents and queries files through the GDAL command line
 * programs. The shape file and grid writers put plain text into the caller's directory and have
 * run() convert it; the query picks feature numbers out of printed output. A failed program is
 * recorded as a test failure, yet the writers still return the target path. Their file names are
 * fixed, so two calls of one writer need two directories. The picture writer does without GDAL and
 * reports failure by an empty string.
 */
#include "MapTestSupport.h"

#include "TestUtils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

namespace maptest {

bool haveGdalTools()
{
    return kvtest::haveProgram(QStringLiteral("ogr2ogr")) && kvtest::haveProgram(QStringLiteral("gdalinfo"))
           && kvtest::haveProgram(QStringLiteral("gdal_translate")) && kvtest::haveProgram(QStringLiteral("ogrinfo"));
}

// Uses EXPECT because a fatal ASSERT can't be used in a function that returns a value.
QString run(const QString &program, const QStringList &args)
{
    QString out;
    const int rc = kvtest::runProgram(program, args, &out);
    EXPECT_EQ(rc, 0) << program.toStdString() << " " << args.join(QLatin1Char(' ')).toStdString() << "\n"
                     << out.toStdString();
    return out;
}

// Squares of side 80 stand 100 apart, numbered eastwards and then northwards. With n = 3, sq5
// starts at x0 + 200, y0 + 100.
QString writeSquaresShapefile(const QString &dir, int n, double x0, double y0)
{
    const QString csv = QDir(dir).filePath(QStringLiteral("squares.csv"));
    {
        // The block ends before ogr2ogr runs, so the text is flushed and the file closed by then.
        QFile f(csv);
        f.open(QIODevice::WriteOnly | QIODevice::Text);
        QTextStream ts(&f);
        ts << "WKT,NAME,CODE\n";
        int k = 0;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i, ++k) {
                const double x = x0 + i * 100, y = y0 + j * 100;
                // The quotes protect the commas within the polygon, and the first corner is
                // repeated to close the ring.
                ts << QStringLiteral("\"POLYGON((%1 %2,%3 %2,%3 %4,%1 %4,%1 %2))\",sq%5,%6\n")
                          .arg(x, 0, 'f', 3)
                          .arg(y, 0, 'f', 3)
                          .arg(x + 80, 0, 'f', 3)
                          .arg(y + 80, 0, 'f', 3)
                          .arg(k)
                          .arg(k % 7);
            }
    }
    const QString shp = QDir(dir).filePath(QStringLiteral("squares.shp"));
    run(QStringLiteral("ogr2ogr"),
        {QStringLiteral("-f"), QStringLiteral("ESRI Shapefile"), QStringLiteral("-a_srs"), QStringLiteral("EPSG:25832"),
         QStringLiteral("-oo"), QStringLiteral("GEOM_POSSIBLE_NAMES=WKT"), QStringLiteral("-oo"),
         QStringLiteral("KEEP_GEOM_COLUMNS=NO"), shp, csv});
    return shp;
}

// Cell values are c + r * nx with rows counted from the south: for nx = 4, column 2 of row 1 holds
// 6. Blanks are pairs of column and row in the same count.
QString writeSurferGrid(const QString &dir, int nx, int ny, double x0, double y0, double cell,
                        const std::vector<std::pair<int, int>> &blanks)
{
    const QString asc = QDir(dir).filePath(QStringLiteral("grid.asc"));
    {
        QFile f(asc);
        f.open(QIODevice::WriteOnly | QIODevice::Text);
        QTextStream ts(&f);
        ts << "ncols " << nx << "\nnrows " << ny << "\nxllcorner " << QString::number(x0, 'f', 3) << "\nyllcorner "
           << QString::number(y0, 'f', 3) << "\ncellsize " << cell << "\nNODATA_value -9999\n";
        // The text format lists the northernmost row first.
        for (int r = ny - 1; r >= 0; --r) {
            for (int c = 0; c < nx; ++c) {
                bool blank = false;
                for (auto b : blanks)
                    blank = blank || (b.first == c && b.second == r);
                ts << (blank ? -9999 : c + r * nx) << (c + 1 < nx ? " " : "\n");
            }
        }
    }
    const QString grd = QDir(dir).filePath(QStringLiteral("grid.grd"));
    run(QStringLiteral("gdal_translate"), {QStringLiteral("-q"), QStringLiteral("-of"), QStringLiteral("GSBG"),
                                           QStringLiteral("-ot"), QStringLiteral("Float32"), asc, grd});
    return grd;
}

std::vector<long long> ogrSpatialFilterFids(const QString &file, double xmin, double ymin, double xmax, double ymax)
{
    const QString out = run(QStringLiteral("ogrinfo"),
                            {QStringLiteral("-ro"), QStringLiteral("-al"), QStringLiteral("-geom=NO"),
                             QStringLiteral("-spat"), QString::number(xmin, 'f', 6), QString::number(ymin, 'f', 6),
                             QString::number(xmax, 'f', 6), QString::number(ymax, 'f', 6), file});
    std::vector<long long> fids;
    // From "OGRFeature(squares):5" this captures 5.
    const QRegularExpression re(QStringLiteral("OGRFeature\\([^)]*\\):(\\d+)"));
    for (auto it = re.globalMatch(out); it.hasNext();)
        fids.push_back(it.next().captured(1).toLongLong());
    return fids;
}

QString savePictureWithWorldFile(const QImage &AImage, const QString &AFile, double AMinX, double AMaxX, double AMinY,
                                 double AMaxY)
{
    if (AImage.isNull() || !AImage.save(AFile, "BMP"))
        return {};
    const double px = (AMaxX - AMinX) / AImage.width(), py = (AMaxY - AMinY) / AImage.height();
    // Pixel sizes, then the centre of the top left pixel: with pixels of 1 and a left edge of
    // 1000, x is 1000.5. The height is negative as rows run southwards.
    const QString world = QStringLiteral("%1\n0\n0\n%2\n%3\n%4\n")
                              .arg(px, 0, 'f', 6)
                              .arg(-py, 0, 'f', 6)
                              .arg(AMinX + px / 2, 0, 'f', 6)
                              .arg(AMaxY - py / 2, 0, 'f', 6);
    const QString worldFile = AFile.left(AFile.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".bpw");
    if (!kvtest::writeFile(worldFile, world.toLatin1()))
        return {};
    return AFile;
}

} // namespace maptest
