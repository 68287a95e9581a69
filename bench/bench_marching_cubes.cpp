// Marching cubes over a 256^3 Single grid (distance to the centre, iso value at a
// sphere): time on one core and on eight (or the count given as the first
// argument), against VTK's flying edges on the same field (python3 with VTK,
// normals off, one thread), and peak memory (VmHWM); beside them what the
// machine's memory alone gains from the cores (a plain read of the grid and a
// plain write of the stream's size). Every figure is the best of several runs
// (9, or the second argument) to see past a noisy machine.
#include "qmGrid.h"
#include "qmUtils.h"
#include "qmMarchingCubes.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <thread>
#include <utility>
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
for _ in range(int(sys.argv[4])):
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

// One extraction on AThreads threads. The consumer keeps the stream in a buffer
// of its own that lives across the runs (the first run makes its pages
// present), so the clock sees the extraction, not the first touch of fresh
// memory. With ADirect the triangles are written straight into that buffer
// (OnTrianglesTarget); otherwise they are copied into it from the batches of
// OnTrianglesCreated, as a plain consumer of the events would.
TRun RunOnce(TGrid &grid, int AThreads, bool ADirect, std::vector<double> &AStream)
{
    QThreadPool::globalInstance()->setMaxThreadCount(AThreads);
    TMarchingCubes mc;
    mc.SetValue(100.0);
    std::size_t used = 0;
    if (ADirect)
        mc.OnTrianglesTarget = [&](std::size_t count) -> double * {
            if (AStream.size() < (used + count) * 9)
                AStream.resize((used + count) * 9);
            double *p = AStream.data() + used * 9;
            used += count;
            return p;
        };
    else
        mc.OnTrianglesCreated = [&](const double *p, std::size_t count) {
            if (AStream.size() < (used + count) * 9)
                AStream.resize((used + count) * 9);
            std::copy(p, p + 9 * count, AStream.data() + used * 9);
            used += count;
        };
    TRun r;
    const auto t0 = std::chrono::steady_clock::now();
    mc.Initialize(&grid);
    mc.Execute();
    r.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Checksum and area are taken after the clock.
    r.Cells = static_cast<double>(mc.CellsProcessed());
    r.Triangles = used;
    const auto *bytes = reinterpret_cast<const unsigned char *>(AStream.data());
    for (std::size_t q = 0; q < used * 9 * sizeof(double); ++q)
        r.Hash = (r.Hash ^ bytes[q]) * 1099511628211ull;
    for (std::size_t t = 0; t < r.Triangles; ++t) {
        const double *p = AStream.data() + 9 * t;
        const double ax = p[3] - p[0], ay = p[4] - p[1], az = p[5] - p[2];
        const double bx = p[6] - p[0], by = p[7] - p[1], bz = p[8] - p[2];
        const double cx = ay * bz - az * by, cy = az * bx - ax * bz, cz = ax * by - ay * bx;
        r.Area += 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
    }
    return r;
}

// The best (least time) of ARounds runs on one thread and on AThreads threads,
// taken in turns so that both see the same moments of a noisy machine.
std::pair<TRun, TRun> Best(TGrid &grid, int AThreads, bool ADirect, int ARounds)
{
    std::vector<double> stream;
    TRun one, many;
    for (int round = 0; round < ARounds; ++round) {
        const TRun a = RunOnce(grid, 1, ADirect, stream);
        const TRun b = RunOnce(grid, AThreads, ADirect, stream);
        if (round == 0 || a.Seconds < one.Seconds)
            one = a;
        if (round == 0 || b.Seconds < many.Seconds)
            many = b;
    }
    return {one, many};
}

// What the machine's memory allows: the least time of ARounds plain reads of
// the grid's values (each compared with the iso value, as the extraction's
// first pass does) and of ARounds plain writes of ABytes (the size of the
// triangle stream), on one thread and on AThreads, taken in turns. The
// extraction has to do both, so its gain from more cores is bound by these
// two ratios wherever it waits for memory rather than computing.
struct TMemory
{
    double ReadOne = 0, ReadMany = 0, WriteOne = 0, WriteMany = 0;
};

template <typename F> double TimeOnThreads(int AThreads, F &f)
{
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<std::thread> helpers;
    for (int q = 1; q < AThreads; ++q)
        helpers.emplace_back([&f, q, AThreads] { f(q, AThreads); });
    f(0, AThreads);
    for (std::thread &t : helpers)
        t.join();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

TMemory MeasureMemory(const float *AValues, std::size_t ACount, std::size_t ABytes, int AThreads, int ARounds)
{
    std::atomic<std::size_t> below{0};
    auto read = [&](int q, int n) {
        const std::size_t a = ACount * q / n, b = ACount * (q + 1) / n;
        std::size_t count = 0;
        for (std::size_t i = a; i < b; ++i)
            count += AValues[i] < 100.0f;
        below += count;
    };
    std::vector<double> out(ABytes / sizeof(double));
    auto write = [&](int q, int n) {
        const std::size_t a = out.size() * q / n, b = out.size() * (q + 1) / n;
        for (std::size_t i = a; i < b; ++i)
            out[i] = static_cast<double>(i);
    };
    TMemory m;
    for (int round = 0; round < ARounds; ++round) {
        const double r1 = TimeOnThreads(1, read), rn = TimeOnThreads(AThreads, read);
        const double w1 = TimeOnThreads(1, write), wn = TimeOnThreads(AThreads, write);
        if (round == 0 || r1 < m.ReadOne)
            m.ReadOne = r1;
        if (round == 0 || rn < m.ReadMany)
            m.ReadMany = rn;
        if (round == 0 || w1 < m.WriteOne)
            m.WriteOne = w1;
        if (round == 0 || wn < m.WriteMany)
            m.WriteMany = wn;
    }
    return m;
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

    // Threads of the many-core runs (default 8), and rounds of each run.
    const int threads = argc > 1 ? std::max(1, std::atoi(argv[1])) : 8;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    const auto [one, many] = Best(grid, threads, true, rounds);
    const auto [oneEvents, manyEvents] = Best(grid, threads, false, rounds);
    const long hwm = long(GetProcessMemoryCounters().PeakWorkingSetSize / 1024);

    std::printf("grid %d^3 (%.0f cells), iso-surface of a sphere of radius 100; best of %d runs each\n", n, one.Cells,
                rounds);
    std::printf("triangles: %zu, area %.0f (sphere %.0f)\n", one.Triangles, one.Area, 4 * M_PI * 100.0 * 100.0);
    // The stream as the cell-by-cell extraction first produced it.
    const std::uint64_t expected = 0x0eefe7a6f24de940ull;
    const bool same =
        one.Hash == expected && many.Hash == expected && oneEvents.Hash == expected && manyEvents.Hash == expected;
    std::printf("triangle stream checksum: 1 core %016llx, %d cores %016llx (%s)\n",
                static_cast<unsigned long long>(one.Hash), threads, static_cast<unsigned long long>(many.Hash),
                same ? "as before, in every run" : "CHANGED");
    std::printf("1 core : %.4f s, %.1f million cells/s\n", one.Seconds, one.Cells / one.Seconds / 1e6);
    std::printf("%d cores: %.4f s, %.1f million cells/s (triangles %zu)\n", threads, many.Seconds,
                many.Cells / many.Seconds / 1e6, many.Triangles);
    std::printf("ratio 1 core / %d cores: %.2f\n", threads, one.Seconds / many.Seconds);
    std::printf("through the batch event with a copy by the consumer: 1 core %.4f s, %d cores %.4f s, ratio %.2f\n",
                oneEvents.Seconds, threads, manyEvents.Seconds, oneEvents.Seconds / manyEvents.Seconds);
    const TMemory mem = MeasureMemory(grid.ValuesSingle(), static_cast<std::size_t>(n) * n * n,
                                      one.Triangles * 9 * sizeof(double), threads, rounds);
    std::printf("memory alone: reading the grid's %zu MB 1 core %.4f s, %d cores %.4f s, ratio %.2f; writing the "
                "stream's %zu MB 1 core %.4f s, %d cores %.4f s, ratio %.2f\n",
                static_cast<std::size_t>(n) * n * n * sizeof(float) >> 20, mem.ReadOne, threads, mem.ReadMany,
                mem.ReadOne / mem.ReadMany, one.Triangles * 9 * sizeof(double) >> 20, mem.WriteOne, threads,
                mem.WriteMany, mem.WriteOne / mem.WriteMany);
    std::printf("memory: grid resident %ld MB; peak (VmHWM) before %ld MB, after %ld MB\n", rssGrid / 1024,
                hwmGrid / 1024, hwm / 1024);

    QProcess py;
    // The system interpreter, which the Debian VTK package serves.
    const QString python = QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                 : QStringLiteral("python3");
    py.start(python, {QStringLiteral("-c"), QString::fromLatin1(kVtkScript), QString::number(n), QStringLiteral("100"),
                      QStringLiteral("1"), QString::number(rounds)});
    if (!py.waitForFinished(600000) || py.exitCode() != 0) {
        std::printf("VTK flying edges: not available (python3 with VTK): %s\n",
                    py.readAllStandardError().right(300).constData());
        return 0;
    }
    const QList<QByteArray> parts = py.readAllStandardOutput().trimmed().split(' ');
    const double vtkSeconds = parts.value(0).toDouble();
    std::printf("VTK flying edges, 1 thread: %.4f s (best of %d), %s triangles\n", vtkSeconds, rounds,
                parts.value(1).constData());
    std::printf("ratio 1 core / VTK 1 thread: %.2f\n", one.Seconds / vtkSeconds);
    return 0;
}
