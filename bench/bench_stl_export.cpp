// Binary STL export of a 4000 x 4000 grid (32 million triangles), against
// writing the same number of bytes with one large write, in the same run.
//   build/bin/bench_stl_export [nodes per side] [folder]
#include "kvObjectIO.h"
#include "qmGrid.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cmath>
#include <cstdio>
#include <vector>

// Fills a square grid with a smooth wave, times its STL export to a file, then times a plain write
// of equally many bytes to the same path. The size of the exported file sets the size of the
// second write, so the export has to run first. Either file is removed once its time is taken.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 4000;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QDir::tempPath();
    TGrid grid;
    // The corners are n - 1 steps of 10 apart, which keeps the node spacing at 10 for any side:
    // 4000 nodes span 39,990.
    grid.InitGrid(500000, 5700000, 500000 + 10.0 * (n - 1), 5700000 + 10.0 * (n - 1), n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            grid.SetValue(j, i, 50 + 20 * std::sin(j * 0.01) * std::cos(i * 0.013));

    const QString path = QDir(folder).filePath(QStringLiteral("bench_stl_export.stl"));
    QElapsedTimer timer;
    timer.start();
    std::uint64_t triangles = 0;
    qint64 bytes = 0;
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        triangles = KvObjectIO::ExportGridToSTL(grid, f);
        f.flush();
        // Read after the flush, so that bytes still in QFile's buffer are counted.
        bytes = f.size();
    }
    const double exportSeconds = timer.nsecsElapsed() / 1e9;
    QFile::remove(path);

    // Allocated and filled before the timer restarts, so only the write is measured; the block
    // takes as much memory as the exported file is long.
    std::vector<char> block(static_cast<std::size_t>(bytes), 'x');
    timer.restart();
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return 1;
        if (f.write(block.data(), bytes) != bytes)
            return 1;
        f.flush();
    }
    const double writeSeconds = timer.nsecsElapsed() / 1e9;
    QFile::remove(path);

    const double mb = bytes / 1e6;
    std::printf("grid %d x %d: %llu triangles, %.1f MB\n", n, n, static_cast<unsigned long long>(triangles), mb);
    std::printf("STL export:        %.2f s, %.0f MB/s\n", exportSeconds, mb / exportSeconds);
    std::printf("one large write:   %.2f s, %.0f MB/s\n", writeSeconds, mb / writeSeconds);
    std::printf("export / write:    %.2f\n", exportSeconds / writeSeconds);
    return 0;
}
