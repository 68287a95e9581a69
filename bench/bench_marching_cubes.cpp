// Marching cubes over a 256^3 Single grid (distance to the centre, iso value at a
// sphere): time on one core and on eight, against VTK's flying edges on the same
// field (python3 with VTK, normals off, one thread), and peak memory (VmHWM).
#include "qmGrid.h"
#include "qmUtils.h"
#include "qmMarchingCubes.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QThreadPool>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

const char *const kVtkScript = R"(
import sys, time
import numpy as np
import vtk
from vtk.util import numpy_support
n = int(sys.argv[1]); iso = float(sys.argv[2]); threads = int(sys.argv[3])
c = (n - 1) / 2.0
i = np.arange(n, dtype=np.float64)
d = (i[None, None, :] - c) ** 2 + (i[None, :, None] - c) ** 2 + (i[:, None, None] - c) ** 2
field = np.sqrt(d).astype(np.float32)
img = vtk.vtkImageData()
img.SetDimensions(n, n, n)
img.GetPointData().SetScalars(numpy_support.numpy_to_vtk(field.ravel(order='C'), deep=1))
vtk.vtkSMPTools.Initialize(threads)
best = None
for _ in range(3):
    fe = vtk.vtkFlyingEdges3D()
    fe.SetInputData(img)
    fe.SetValue(0, iso)
    fe.ComputeNormalsOff()
    fe.ComputeGradientsOff()
    fe.ComputeScalarsOff()
    t0 = time.perf_counter()
    fe.Update()
    t = time.perf_counter() - t0
    best = t if best is None else min(best, t)
print(best, fe.GetOutput().GetNumberOfCells())
)";

struct TRun
{
    double Seconds = 0;
    std::size_t Triangles = 0;
    double Area = 0;
    double Cells = 0;
    std::uint64_t Hash = 1469598103934665603ull; // FNV-1a over every coordinate's bits, in order
};

TRun RunOnce(TGrid &grid, int threads)
{
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    TRun best;
    // The consumer keeps the stream in a buffer of its own that lives across
    // the rounds (the first round makes its pages present), so the clock sees
    // the extraction and the copy, not the first touch of fresh memory.
    std::vector<double> stream;
    stream.reserve(400000 * 9);
    for (int round = 0; round < 3; ++round) {
        TMarchingCubes mc;
        mc.SetValue(100.0);
        TRun r;
        // Checksum and area are taken after the clock.
        stream.clear();
        mc.OnTrianglesCreated = [&](const double *p, std::size_t count) {
            stream.insert(stream.end(), p, p + 9 * count);
        };
        const auto t0 = std::chrono::steady_clock::now();
        mc.Initialize(&grid);
        mc.Execute();
        r.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        r.Cells = static_cast<double>(mc.CellsProcessed());
        r.Triangles = stream.size() / 9;
        const auto *bytes = reinterpret_cast<const unsigned char *>(stream.data());
        for (std::size_t q = 0; q < stream.size() * sizeof(double); ++q)
            r.Hash = (r.Hash ^ bytes[q]) * 1099511628211ull;
        for (std::size_t t = 0; t < r.Triangles; ++t) {
            const double *p = stream.data() + 9 * t;
            const double ax = p[3] - p[0], ay = p[4] - p[1], az = p[5] - p[2];
            const double bx = p[6] - p[0], by = p[7] - p[1], bz = p[8] - p[2];
            const double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
            r.Area += 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
        }
        if (round == 0 || r.Seconds < best.Seconds)
            best = r;
    }
    return best;
}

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

    const TRun one = RunOnce(grid, 1);
    const TRun eight = RunOnce(grid, 8);
    const long hwm = long(GetProcessMemoryCounters().PeakWorkingSetSize / 1024);

    std::printf("grid %d^3 (%.0f cells), iso-surface of a sphere of radius 100\n", n, one.Cells);
    std::printf("triangles: %zu, area %.0f (sphere %.0f)\n", one.Triangles, one.Area, 4 * M_PI * 100.0 * 100.0);
    // The stream as the cell-by-cell extraction first produced it.
    const std::uint64_t expected = 0x0eefe7a6f24de940ull;
    std::printf("triangle stream checksum: 1 core %016llx, 8 cores %016llx (%s)\n",
                static_cast<unsigned long long>(one.Hash), static_cast<unsigned long long>(eight.Hash),
                one.Hash == expected && eight.Hash == expected ? "as before" : "CHANGED");
    std::printf("1 core : %.3f s, %.1f million cells/s\n", one.Seconds, one.Cells / one.Seconds / 1e6);
    std::printf("8 cores: %.3f s, %.1f million cells/s, %.2f x faster than 1 core (triangles %zu)\n", eight.Seconds,
                eight.Cells / eight.Seconds / 1e6, one.Seconds / eight.Seconds, eight.Triangles);
    std::printf("memory: grid resident %ld MB; peak (VmHWM) before %ld MB, after %ld MB\n", rssGrid / 1024,
                hwmGrid / 1024, hwm / 1024);

    QProcess py;
    // The system interpreter, which the Debian VTK package serves.
    const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                 : QStringLiteral("python3");
    py.start(python, {QStringLiteral("-c"), QString::fromLatin1(kVtkScript), QString::number(n), QStringLiteral("100"),
                      QStringLiteral("1")});
    if (!py.waitForFinished(600000) || py.exitCode() != 0) {
        std::printf("VTK flying edges: not available (python3 with VTK): %s\n",
                    py.readAllStandardError().right(300).constData());
        return 0;
    }
    const QList<QByteArray> parts = py.readAllStandardOutput().trimmed().split(' ');
    const double vtkSeconds = parts.value(0).toDouble();
    std::printf("VTK flying edges, 1 thread: %.3f s, %s triangles\n", vtkSeconds, parts.value(1).constData());
    std::printf("ratio 1 core / VTK 1 thread: %.2f\n", one.Seconds / vtkSeconds);
    return 0;
}
