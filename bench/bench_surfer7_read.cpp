// Reading a 4000 x 4000 Surfer 7 binary grid: TGrid against GDAL's RasterIO.
// Writes the grid once, then reads it alternately with both (the file is in
// the page cache for both) and prints the median times and their ratio.
#include "qmGrid.h"

#include <gdal.h>
#include <cpl_conv.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

double Seconds(std::chrono::steady_clock::time_point AStart)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - AStart).count();
}

// The vector is a copy, so sorting does not disturb the caller's. It must not be empty; with the
// seven runs used here the result is the fourth smallest time.
double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    constexpr int N = 4000;
    constexpr int Runs = 7;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.grd"));
    {
        // The block frees this grid before the timed reads begin.
        TGrid grid;
        grid.InitGrid(100000, 200000, 100000 + 10.0 * (N - 1), 200000 + 10.0 * (N - 1), N, N);
        double *v = grid.ValuesDouble();
        // Every 9973rd node is blank; the others step from 50 to 174.875 in eighths, which a
        // double holds exactly.
        for (std::int64_t i = 0; i < static_cast<std::int64_t>(N) * N; ++i)
            v[i] = (i % 9973 == 0) ? TGrid::DoubleBlank : 50.0 + static_cast<double>(i % 1000) * 0.125;
        // Values written through the raw pointer bypass the grid's own setters, so its value
        // properties are reset before saving.
        grid.ResetValueProperties();
        grid.SaveSurferBinary7(path);
    }
    GDALAllRegister();
    // Keeps GDAL from reading or writing .aux.xml side files, which would add work to its timing.
    CPLSetConfigOption("GDAL_PAM_ENABLED", "NO");
    const QByteArray cpath = path.toLocal8Bit();

    double checksumT = 0, checksumG = 0;
    std::vector<double> tTimes, gTimes;
    for (int run = 0; run < Runs; ++run) {
        {
            const auto start = std::chrono::steady_clock::now();
            TGrid grid(path);
            tTimes.push_back(Seconds(start));
            // One node per run, outside the timed part, is enough to notice when the two readers
            // disagree about values or orientation.
            checksumT += grid.GetValue(N / 2, N / 3);
        }
        {
            const auto start = std::chrono::steady_clock::now();
            GDALDatasetH ds = GDALOpen(cpath.constData(), GA_ReadOnly);
            if (!ds) {
                std::fprintf(stderr, "GDAL cannot open the grid\n");
                return 1;
            }
            // Allocated inside the timed part, since the TGrid time also covers making room for
            // the values.
            std::vector<double> buffer(static_cast<std::size_t>(N) * N);
            if (GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Read, 0, 0, N, N, buffer.data(), N, N, GDT_Float64, 0, 0)
                != CE_None) {
                std::fprintf(stderr, "GDAL cannot read the grid\n");
                return 1;
            }
            GDALClose(ds);
            gTimes.push_back(Seconds(start));
            // GDAL delivers the northernmost row first while TGrid counts rows from the south, so
            // the row is mirrored: 4000 - 1 - 1333 = 2666, column 2000, is the node GetValue reads
            // as (2000, 1333).
            checksumG += buffer[static_cast<std::size_t>(N - 1 - N / 3) * N + N / 2];
        }
    }
    const double t = Median(tTimes), g = Median(gTimes);
    std::printf("Surfer 7 grid %d x %d (%.0f MB), median of %d reads\n", N, N,
                static_cast<double>(N) * N * 8 / 1048576.0, Runs);
    std::printf("TGrid.Open:       %8.1f ms\n", t * 1000);
    std::printf("GDAL RasterIO:    %8.1f ms\n", g * 1000);
    std::printf("ratio TGrid/GDAL: %8.3f\n", t / g);
    // Exact comparison works because sums of so few eighths carry no rounding error.
    if (checksumT != checksumG)
        std::printf("warning: the readers disagree (%g, %g)\n", checksumT, checksumG);
    return 0;
}
