// 2D resistivity sections at scale: sections of 400 columns x 50 rows of
// cells (20,000 cells each) up to 1,000,000 cells. Times the cell angles, the
// cell meshes (four vertices per cell), the smooth meshes (Delaunay through
// the cell centres) of all sections, and the triangulator alone on 100,000
// random points.
//
//   bench_sections2d [sections] [columns] [rows]
#include "kvDelaunay.h"
#include "kvKalvoraSettings.h"
#include "kvTDVModels.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <random>

namespace {

double RssMB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

// Processor time of this thread, ms (the machine may be shared: wall time
// is printed beside it).
double CpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int sections = argc > 1 ? std::atoi(argv[1]) : 50;
    const int columns = argc > 2 ? std::atoi(argv[2]) : 400;
    const int rows = argc > 3 ? std::atoi(argv[3]) : 50;
    ProjectSettings()->SetFalseEasting(500000);
    ProjectSettings()->SetFalseNorthing(6200000);

    QElapsedTimer t;
    {
        std::mt19937_64 rng(7);
        std::uniform_real_distribution<double> u(0, 10000);
        TDelaunay d;
        d.Reserve(100000);
        for (int i = 0; i < 100000; ++i)
            d.AddPoint(u(rng), u(rng), i);
        t.start();
        const double c0 = CpuMs();
        const int n = d.Triangulate();
        std::printf("Delaunay, 100,000 random points: %d triangles in %.1f ms (processor %.1f ms)\n", n,
                    double(t.nsecsElapsed()) / 1e6, CpuMs() - c0);
    }

    TekKvTDVModels o;
    for (int s = 0; s < sections; ++s) {
        TekKvTDVModel *m = o.AddModel();
        m->IDStr = QString::number(s);
        m->Cells.reserve(std::size_t(columns) * std::size_t(rows));
        const double angle = 0.3 * s;
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < rows; ++r) {
                TekKvTDVCell cell;
                cell.Distance = float(10.0 * c);
                cell.Easting = 500000 + 2000.0 * s + 10.0 * c * std::cos(angle);
                cell.Northing = 6200000 + 10.0 * c * std::sin(angle);
                cell.OrigDepth = float(2.5 + 5.0 * r);
                cell.Elevation = -cell.OrigDepth;
                cell.CellWidth = 10;
                cell.CellHeight = 5;
                cell.Rho = float(1 + (c * 7 + r * 13) % 500);
                m->Cells.push_back(cell);
            }
    }
    o.ColorScale()->FitToMinMax(1, 500);
    std::printf("%d sections, %d cells, RSS %.0f MB\n", o.ModelCount(), o.CellCount(), RssMB());
    t.start();
    double c0 = CpuMs();
    o.UpdateCellAngles();
    std::printf("cell angles: %.1f ms (processor %.1f ms)\n", double(t.nsecsElapsed()) / 1e6, CpuMs() - c0);
    t.start();
    c0 = CpuMs();
    o.UpdateGeometry();
    std::printf("cell meshes: %.1f ms (processor %.1f ms), RSS %.0f MB\n", double(t.nsecsElapsed()) / 1e6, CpuMs() - c0,
                RssMB());
    o.Geometry = TekKvTDVGeometry::tgmMeshTriangles;
    t.start();
    c0 = CpuMs();
    o.UpdateGeometry();
    std::printf("smooth meshes: %.1f ms (processor %.1f ms), RSS %.0f MB\n", double(t.nsecsElapsed()) / 1e6,
                CpuMs() - c0, RssMB());
    return 0;
}
