#pragma once
// Fixtures of the map tests: files written by GDAL's own tools.
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

namespace maptest {

// True when the GDAL command line tools are on the PATH.
bool haveGdalTools();
// Runs a tool; returns its standard output (fails the test on a non-zero exit).
QString run(const QString &program, const QStringList &args);
// A shape file of n x n square polygons (side 80 on a 100 grid, origin x0, y0)
// with fields "NAME" and "CODE", written by ogr2ogr in EPSG:25832.
QString writeSquaresShapefile(const QString &dir, int n, double x0 = 500000, double y0 = 6200000);
// A Surfer binary grid of nx x ny nodes written by gdal_translate from an Arc
// ASCII grid; nodes listed in blanks (x, y from the bottom left) are blank.
QString writeSurferGrid(const QString &dir, int nx, int ny, double x0, double y0, double cell,
                        const std::vector<std::pair<int, int>> &blanks = {});
// FIDs that OGR's spatial filter returns for a rectangle (ogrinfo -spat).
std::vector<long long> ogrSpatialFilterFids(const QString &file, double xmin, double ymin, double xmax, double ymax);

// Saves the picture as the BMP file AFile with its world file (".bpw")
// placing it over AMinX..AMaxX, AMinY..AMaxY; the file's name, empty when
// either could not be written.
QString savePictureWithWorldFile(const QImage &AImage, const QString &AFile, double AMinX, double AMaxX, double AMinY,
                                 double AMaxY);

} // namespace maptest
