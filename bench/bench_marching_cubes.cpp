// Marching cubes over a 256^3 Single grid (distance to the centre, iso value at a
// sphere): cells per second and peak memory (VmHWM from /proc/self/status).
#include "qmGrid.h"
#include "qmUtils.h"
#include "qmMarchingCubes.h"

#include <QCoreApplication>

#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int n = 256;
    TGrid grid(TGridValueType::gvtSingle);
    grid.InitGrid(0.0, 0.0, 0.0, n - 1.0, n - 1.0, n - 1.0, n, n, n, TGridValueType::gvtSingle);
    const double c = (n - 1) / 2.0;
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j) {
            float *row = grid.RowSingle(j, k);
            for (int i = 0; i < n; ++i)
                row[i] = static_cast<float>(std::sqrt((i - c) * (i - c) + (j - c) * (j - c) + (k - c) * (k - c)));
        }
    const long rssGrid = long(GetProcessMemoryCounters().WorkingSetSize / 1024);
    const long hwmGrid = long(GetProcessMemoryCounters().PeakWorkingSetSize / 1024);

    TMarchingCubes mc;
    mc.SetValue(100.0);
    std::size_t triangles = 0;
    double area = 0;
    mc.OnTrianglesCreated = [&](const double *p, std::size_t count) {
        triangles += count;
        for (std::size_t t = 0; t < count; ++t, p += 9) {
            const double ax = p[3] - p[0], ay = p[4] - p[1], az = p[5] - p[2];
            const double bx = p[6] - p[0], by = p[7] - p[1], bz = p[8] - p[2];
            const double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
            area += 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
        }
    };
    const auto t0 = std::chrono::steady_clock::now();
    mc.Initialize(&grid);
    mc.Execute();
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    const long hwm = long(GetProcessMemoryCounters().PeakWorkingSetSize / 1024);

    const double cells = static_cast<double>(mc.CellsProcessed());
    std::printf("grid %d^3 (%.0f cells), iso-surface of a sphere of radius 100\n", n, cells);
    std::printf("triangles: %zu, area %.0f (sphere %.0f)\n", triangles, area, 4 * M_PI * 100.0 * 100.0);
    std::printf("time: %.3f s, %.1f million cells/s\n", secs, cells / secs / 1e6);
    std::printf("memory: grid resident %ld MB; peak (VmHWM) before %ld MB, after %ld MB\n", rssGrid / 1024,
                hwmGrid / 1024, hwm / 1024);
    return 0;
}
