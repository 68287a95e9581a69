// Inverse-distance interpolation of 1,000,000 scattered points onto a
// 1000 x 1000 grid: our run (points read from a CSV file, the grid loop,
// the Surfer 7 file) against gdal_grid's invdistnn with the same power,
// radius and point count (reading the same CSV file, writing a GeoTIFF), in
// the same run. Prints both times, their ratio and the largest relative
// difference of the two grids.
//
//   build/bin/bench_idw_grid [points] [nodes per side]
#include "kvInterpolation.h"
#include "kvInterpolationRuns.h"
#include "kvKalvoraGlobal.h"
#include "qmGrid.h"
#include "qmTypes.h"

#include <gdal.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>

// Writes reproducible scattered points to a CSV file, grids them with ExecuteInterpolation and
// then with gdal_grid, and compares the two grids node by node. Both timings run from the CSV file
// to the finished grid file, so reading the points counts on both sides. The settings given to the
// two runs must stay in step: power 2, the radius, the point limit and the node positions;
// otherwise the comparison at the end says nothing. Point count and nodes per side can be given as
// arguments, and the side needs at least two nodes.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int nodes = argc > 2 ? std::atoi(argv[2]) : 1000;
    const double extent = 1000, radius = 3;
    const int maxPoints = 12;
    QTemporaryDir dir;
    TekKalvoraGlobal global(QStringLiteral("Kalvora3DBench"), dir.path());
    global.SetGridValueTypeKv(TGridValueType::gvtDouble);

    const QString csvFile = dir.filePath("pts.csv"), vrtFile = dir.filePath("pts.vrt");
    {
        std::mt19937_64 rng(5);
        std::uniform_real_distribution<double> u(0, extent);
        QFile f(csvFile);
        f.open(QIODevice::WriteOnly);
        QByteArray out = "x,y,z\n";
        char line[128];
        for (int i = 0; i < n; ++i) {
            const double x = u(rng), y = u(rng);
            // 17 significant digits bring a double back exactly, so both programs work on
            // identical points. The z values lie between 65 and 135, far from zero, which keeps
            // the relative difference at the end meaningful.
            const int len = std::snprintf(line, sizeof line, "%.17g,%.17g,%.17g\n", x, y,
                                          100 + std::sin(x / 37) * 20 + std::cos(y / 53) * 15);
            out.append(line, len);
        }
        f.write(out);
        QFile v(vrtFile);
        v.open(QIODevice::WriteOnly);
        // Tells GDAL which CSV columns hold the coordinates, and gives the layer the name pts that
        // the -l argument asks for.
        v.write(QStringLiteral("<OGRVRTDataSource><OGRVRTLayer name=\"pts\"><SrcDataSource>%1</SrcDataSource>"
                               "<GeometryType>wkbPoint25D</GeometryType><GeometryField encoding=\"PointFromColumns\" "
                               "x=\"x\" y=\"y\" z=\"z\"/></OGRVRTLayer></OGRVRTDataSource>")
                    .arg(csvFile)
                    .toUtf8());
    }
    // The nodes lie on both edges of the extent, so 1000 nodes have 999 gaps and the spacing is
    // about 1.001.
    const double spacing = extent / (nodes - 1);

    // Ours: read the points, interpolate, write the grid.
    QElapsedTimer t;
    t.start();
    TekKalvoraInterpolation s(dir.path());
    {
        QFile f(csvFile);
        f.open(QIODevice::ReadOnly);
        const QByteArray all = f.readAll();
        // Starts behind the header line.
        const char *p = all.constData() + all.indexOf('\n') + 1, *end = all.constData() + all.size();
        TqmCoords *coords = s.Coords();
        // strtod leaves q on the character that ended the number. Adding 1 steps over the comma,
        // and after z over the line feed: in "12.5,40,101" the second call starts at 40 and the
        // third at 101.
        while (p < end) {
            char *q;
            const double x = std::strtod(p, &q);
            const double y = std::strtod(q + 1, &q);
            const double z = std::strtod(q + 1, &q);
            coords->AddNew(x, y, 0, z);
            p = q + 1;
        }
    }
    // An intermediate reading only; the timer runs on, so our total includes this part.
    const double readSeconds = t.nsecsElapsed() / 1e9;
    s.InterpolationMode = TekInterpolationMode::imToolbox;
    s.InterpolationType = TekInterpolationType::it2DIDW;
    s.DestinationMode = TekInterpolationDest::idNew;
    s.GridExtent = TqmExtent(0, extent, 0, extent);
    s.GridNumNodesX = s.GridNumNodesY = nodes;
    s.SearchRadX = s.SearchRadY = radius;
    s.IDWExponent = 2;
    s.IDWMaxCount = maxPoints;
    s.FileName = dir.filePath("ours.grd");
    ExecuteInterpolation(s);
    const double ours = t.nsecsElapsed() / 1e9;

    // gdal_grid with the same settings on the same nodes.
    const QString gdalOut = dir.filePath("gdal.tif");
    t.restart();
    QProcess gdal;
    gdal.setProcessChannelMode(QProcess::ForwardedChannels);
    // gdal_grid takes the outer edges of the cells and computes values at their centres. Widening
    // the extent by half a spacing puts the centres on our nodes: with 1000 nodes the first cell
    // starts at about -0.5005 and its centre falls on 0.
    gdal.start(QStringLiteral("gdal_grid"),
               {QStringLiteral("--config"),
                QStringLiteral("GDAL_NUM_THREADS"),
                QStringLiteral("ALL_CPUS"),
                QStringLiteral("-q"),
                QStringLiteral("-a"),
                QStringLiteral("invdistnn:power=2:smoothing=0:radius=%1:max_points=%2:min_points=0:nodata=1.70141e38")
                    .arg(radius)
                    .arg(maxPoints),
                QStringLiteral("-ot"),
                QStringLiteral("Float64"),
                QStringLiteral("-txe"),
                QString::number(-spacing / 2, 'g', 17),
                QString::number(extent + spacing / 2, 'g', 17),
                QStringLiteral("-tye"),
                QString::number(-spacing / 2, 'g', 17),
                QString::number(extent + spacing / 2, 'g', 17),
                QStringLiteral("-outsize"),
                QString::number(nodes),
                QString::number(nodes),
                QStringLiteral("-l"),
                QStringLiteral("pts"),
                vrtFile,
                gdalOut});
    gdal.waitForFinished(-1);
    const double theirs = t.nsecsElapsed() / 1e9;
    if (gdal.exitCode() != 0) {
        std::printf("gdal_grid failed\n");
        return 1;
    }

    // Largest relative difference (rows matched by position).
    GDALAllRegister();
    GDALDatasetH ds = GDALOpen(gdalOut.toLocal8Bit().constData(), GA_ReadOnly);
    double gt[6];
    GDALGetGeoTransform(ds, gt);
    std::vector<double> ref(std::size_t(nodes) * nodes);
    if (GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Read, 0, 0, nodes, nodes, ref.data(), nodes, nodes, GDT_Float64, 0, 0)
        != CE_None)
        return 1;
    GDALClose(ds);
    TGrid g(s.FileName);
    double worst = 0;
    long blankMismatch = 0;
    for (int r = 0; r < nodes; ++r)
        for (int c = 0; c < nodes; ++c) {
            // Takes the row position from the geotransform, so it holds for either row order. With
            // a negative gt[5], row 0 has its centre at 1000 and matches our row 999; with a
            // positive one it matches row 0. lround absorbs the rounding error of the division.
            const double y = gt[3] + (r + 0.5) * gt[5];
            const int j = int(std::lround(y / spacing));
            const double a = ref[std::size_t(r) * nodes + c], b = g.GetValue(c, j);
            // The limit lies just below the no-data value 1.70141e38 passed to gdal_grid. A node
            // that is blank in only one grid is counted and left out of the difference.
            if ((a >= 1.7e38) != g.IsBlankValue(b)) {
                ++blankMismatch;
                continue;
            }
            // Nodes blank in both grids get past the test above and are skipped here.
            if (a < 1.7e38)
                worst = std::max(worst, std::abs(a - b) / std::abs(a));
        }
    std::printf("points %d, grid %d x %d, radius %g, max points %d, threads %d\n", n, nodes, nodes, radius, maxPoints,
                InterpolationThreadCount());
    std::printf("ours      %.3f s (reading the CSV %.3f s)\n", ours, readSeconds);
    std::printf("gdal_grid %.3f s\n", theirs);
    std::printf("ratio     %.3f (goal <= 0.5)\n", ours / theirs);
    std::printf("largest relative difference %.3g, blank mismatches %ld\n", worst, blankMismatch);
    return 0;
}
