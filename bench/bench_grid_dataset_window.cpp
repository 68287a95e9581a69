// A grid dataset on a 20,000 x 20,000 Surfer 7 binary grid (3.2 GB of
// values, past the 2^31 bytes a section length can state, so the length is
// stored as its low 32 bits; written as a sparse file, so it costs no disk):
// open header-only and extract a 500 x 500 window, against
// `gdal_translate -srcwin` of the same window in the same run. Prints the
// median times.
#include "kvDatasetGrid.h"
#include "kvKalvoraSettings.h"
#include "kvSource.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

double Seconds(std::chrono::steady_clock::time_point AStart)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - AStart).count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

template <class T> void Put(QByteArray &ABuf, const T &AValue)
{
    ABuf.append(reinterpret_cast<const char *>(&AValue), sizeof(T));
}

bool WriteSparseSurfer7(const QString &AFile, std::int32_t AN)
{
    QByteArray h;
    Put(h, std::int32_t(0x42525344));
    Put(h, std::int32_t(4));
    Put(h, std::int32_t(2));
    Put(h, std::int32_t(0x44495247));
    Put(h, std::int32_t(72));
    Put(h, AN);
    Put(h, AN);
    for (double d : {100000.0, 200000.0, 1.0, 1.0, 0.0, 1.0, 0.0, 1.70141e38})
        Put(h, d);
    Put(h, std::int32_t(0x41544144));
    Put(h, std::uint32_t(std::uint64_t(AN) * AN * 8)); // section length: its low 32 bits
    QFile f(AFile);
    return f.open(QIODevice::WriteOnly) && f.write(h) == h.size() && f.resize(h.size() + std::int64_t(AN) * AN * 8);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    constexpr int N = 20000;
    constexpr int Runs = 7;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("terrain.grd"));
    if (!WriteSparseSurfer7(path, N)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
        return 1;
    }
    ResetProjectSettings();
    TekKalvoraSourceManager sources;
    SetKalvoraSourceManager(&sources);
    TekKvSource *src = sources.AddNewSource(TekKvSourceType::stFile);
    src->SetSourceName(QStringLiteral("Terrain"));
    src->SetSourceSubType(TekKvSourceSubType::sstFileGRD);
    src->SetSource(path);
    TekKvDatasetGrid dataset;
    dataset.SetSourceName(QStringLiteral("Terrain"));
    dataset.SetExtentIsFixed(true);
    // Nodes 9000 .. 9499 in both directions.
    dataset.ExtentFixed() = TqmExtent(109000, 109499, 209000, 209499);

    std::vector<double> ours, gdal;
    int nodes = 0;
    for (int run = 0; run < Runs; ++run) {
        auto start = std::chrono::steady_clock::now();
        std::unique_ptr<TGrid> grid = dataset.GetData();
        ours.push_back(Seconds(start));
        nodes = grid ? grid->NumNodesX() * grid->NumNodesY() : 0;

        const QString out = dir.filePath(QStringLiteral("window.tif"));
        QFile::remove(out);
        start = std::chrono::steady_clock::now();
        const int rc =
            QProcess::execute(QStringLiteral("gdal_translate"),
                              {QStringLiteral("-q"), QStringLiteral("-srcwin"), QStringLiteral("9000"),
                               QString::number(N - 9500), QStringLiteral("500"), QStringLiteral("500"), path, out});
        gdal.push_back(Seconds(start));
        if (rc != 0) {
            std::fprintf(stderr, "gdal_translate failed (%d)\n", rc);
            return 1;
        }
    }
    SetKalvoraSourceManager(nullptr);
    std::printf("grid %d x %d, window %d nodes\n", N, N, nodes);
    std::printf("dataset header-only open + extract: median %.4f s\n", Median(ours));
    std::printf("gdal_translate -srcwin (process):   median %.4f s\n", Median(gdal));
    return 0;
}
