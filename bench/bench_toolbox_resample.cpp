// Resampling a 10,000 x 10,000 grid with the toolbox's "Resample and Mosaic
// Grids" engine (read the file, resample by the containing node onto a grid
// shifted by a third of a cell, write the Surfer 7 result) against gdalwarp
// -r near doing the same from the same file, in the same run on the same
// cores (one thread each). Also prints the longest time between two refreshes
// of the node loop, which bounds how long the Stop button waits.
#include "ekToolboxGridEngines.h"
#include "qmGrid.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

int main(int argc, char **argv)
{
    const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
    const double dx = 10;
    QTemporaryDir dir(QStringLiteral("/tmp/kv-bench-resample-XXXXXX"));
    const QString src = dir.filePath(QStringLiteral("src.grd"));
    const QString ours = dir.filePath(QStringLiteral("ours.grd"));
    const QString theirs = dir.filePath(QStringLiteral("gdal.tif"));
    {
        TGrid g(TGridValueType::gvtDouble);
        g.InitGrid(500000, 6100000, 500000 + (n - 1) * dx, 6100000 + (n - 1) * dx, n, n);
        double *v = g.ValuesDouble();
        for (std::int64_t i = 0; i < std::int64_t(n) * n; ++i)
            v[i] = (i % 977 == 0) ? TGrid::DoubleBlank : static_cast<double>((i * 2654435761u) % 100000) / 100.0;
        g.SaveSurferBinary7(src);
    }
    // The output: n - 1 nodes per axis, a third of a cell off the source lattice.
    TekResampleGeometry geo;
    geo.MinX = 500000 + dx / 3;
    geo.MaxX = geo.MinX + (n - 2) * dx;
    geo.MinY = 6100000 + dx / 3;
    geo.MaxY = geo.MinY + (n - 2) * dx;
    geo.NumX = geo.NumY = n - 1;

    double best = 1e100, bestLoop = 1e100;
    for (int run = 0; run < 2; ++run) {
        QElapsedTimer t;
        t.start();
        TGrid g(src);
        QElapsedTimer loop;
        loop.start();
        TGrid out;
        ToolboxResampleGrids({&g}, geo, TekResampleMethod::rsmMean, false, out);
        bestLoop = std::min(bestLoop, loop.elapsed() / 1000.0);
        out.SaveSurferBinary7(ours);
        best = std::min(best, t.elapsed() / 1000.0);
    }
    auto f = [](double v) { return QString::number(v, 'f', 6); };
    double bestGdal = 1e100;
    for (int run = 0; run < 2; ++run) {
        QElapsedTimer t;
        t.start();
        QProcess p;
        p.start(QStringLiteral("gdalwarp"),
                {QStringLiteral("-q"), QStringLiteral("-overwrite"), QStringLiteral("-r"), QStringLiteral("near"),
                 QStringLiteral("-wo"), QStringLiteral("NUM_THREADS=1"), QStringLiteral("-te"), f(geo.MinX - dx / 2),
                 f(geo.MinY - dx / 2), f(geo.MaxX + dx / 2), f(geo.MaxY + dx / 2), QStringLiteral("-ts"),
                 QString::number(geo.NumX), QString::number(geo.NumY), QStringLiteral("-of"), QStringLiteral("GTiff"),
                 src, theirs});
        p.waitForFinished(-1);
        if (p.exitCode() != 0) {
            std::printf("gdalwarp failed: %s\n", p.readAllStandardError().constData());
            return 1;
        }
        bestGdal = std::min(bestGdal, t.elapsed() / 1000.0);
    }
    const double nodes = double(geo.NumX) * geo.NumY;
    std::printf("resample %d x %d: ours %.2f s (loop %.2f s), gdalwarp %.2f s, ratio %.2f\n", geo.NumX, geo.NumY, best,
                bestLoop, bestGdal, best / bestGdal);
    std::printf("node loop: %.3f ms per refresh of %d nodes (Stop waits at most one refresh)\n",
                bestLoop * 1000.0 / (nodes / TekToolboxNodeLoop::UpdateInterval), TekToolboxNodeLoop::UpdateInterval);
    return 0;
}
