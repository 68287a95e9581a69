// "Reproject Grid" of the toolbox on a raster of 3,000 x 3,000 cells of 25 m
// (argument 1 sets the side) in UTM zone 32 (EPSG:25832), turned into UTM zone
// 33 (EPSG:25833) at a node spacing of 25 m and written as a Surfer 7 grid,
// against gdalwarp doing the same job from the same file: the same output
// system, cells, extent, bilinear resampling and single values, written as a
// GeoTIFF (its Surfer 7 output goes through a copy warped in other chunks,
// whose approximated transformation moves values by up to 0.04 here), each
// warping on every core it may use (gdalwarp -multi -wo NUM_THREADS=ALL_CPUS;
// run the benchmark under taskset to give both the same cores:
//   taskset -c 12-14 build/bin/bench_toolbox_reproject    three cores
//   taskset -c 14 build/bin/bench_toolbox_reproject       one core),
// in five pairs of runs one after the other. Prints the medians of both
// times, the ratio, the peak memory of both, and the spacing of our output
// as gdalinfo reads it. Fails when our cells are not of the spacing asked,
// when our output on all the cores is not byte for byte the one made on one
// of them, or when the outputs differ: node values by more than 1e-6 where
// both have one, or blank nodes at more than 0.1 % of the nodes.
#include "bench_peer.h"
#include "ekKalvoraToolBoxReprojectGrid.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <cpl_conv.h>
#include <gdal.h>
#include <ogr_srs_api.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include <sched.h>

namespace {

bool benchWriteRaster(const QString &AFile, int AN, double ACell)
{
    GDALAllRegister();
    GDALDriverH tif = GDALGetDriverByName("GTiff");
    char *options[] = {const_cast<char *>("TILED=YES"), nullptr};
    GDALDatasetH ds = GDALCreate(tif, AFile.toUtf8().constData(), AN, AN, 1, GDT_Float32, options);
    if (!ds)
        return false;
    double gt[6] = {400000, ACell, 0, 6000000 + AN * ACell, 0, -ACell};
    GDALSetGeoTransform(ds, gt);
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(srs, 25832);
    char *wkt = nullptr;
    OSRExportToWkt(srs, &wkt);
    GDALSetProjection(ds, wkt);
    CPLFree(wkt);
    OSRDestroySpatialReference(srs);
    GDALRasterBandH band = GDALGetRasterBand(ds, 1);
    GDALSetRasterNoDataValue(band, -99999);
    std::vector<float> row(static_cast<std::size_t>(AN));
    bool ok = true;
    for (int r = 0; r < AN && ok; ++r) {
        for (int c = 0; c < AN; ++c)
            row[static_cast<std::size_t>(c)] =
                (r * 7 + c * 13) % 1009 == 0
                    ? -99999.0f
                    : static_cast<float>(50 + 30 * std::sin(c * 0.01) * std::cos(r * 0.013) + 0.002 * (r + c));
        ok = GDALRasterIO(band, GF_Write, 0, r, AN, 1, row.data(), AN, 1, GDT_Float32, 0, 0) == CE_None;
    }
    GDALClose(ds);
    return ok;
}

struct TBenchRaster
{
    int NX = 0, NY = 0;
    double GT[6] = {};
    std::vector<double> Values;
};

bool benchRead(const QString &AFile, TBenchRaster &AR)
{
    GDALDatasetH ds = GDALOpen(AFile.toUtf8().constData(), GA_ReadOnly);
    if (!ds)
        return false;
    AR.NX = GDALGetRasterXSize(ds);
    AR.NY = GDALGetRasterYSize(ds);
    GDALGetGeoTransform(ds, AR.GT);
    AR.Values.resize(static_cast<std::size_t>(AR.NX) * AR.NY);
    const bool ok = GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Read, 0, 0, AR.NX, AR.NY, AR.Values.data(), AR.NX, AR.NY,
                                 GDT_Float64, 0, 0)
                    == CE_None;
    GDALClose(ds);
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 3000;
    const double spacing = 25;
    QTemporaryDir dir(QStringLiteral("/tmp/kv-bench-reproject-XXXXXX"));
    const QString src = dir.filePath(QStringLiteral("src.tif"));
    const QString ours = dir.filePath(QStringLiteral("ours.grd"));
    const QString theirs = dir.filePath(QStringLiteral("gdal.tif"));
    if (!benchWriteRaster(src, n, 25)) {
        std::fprintf(stderr, "could not write the raster\n");
        return 1;
    }
    // Both write a new file each round: gdalwarp's -overwrite deletes its
    // target first, so ours is removed before each run too (moving a new grid
    // over an existing one makes the file system write it out at once).
    const auto runOurs = [&] {
        QFile::remove(ours);
        return benchpeer::RunOurs([&] {
            TReprojectGridController c;
            c.SetInputFilename(src);
            c.SetOutputCSEPSG(25833);
            c.OutputNodeSpacing = spacing;
            c.OutputFileName = ours;
            QString error;
            if (!c.DoOperation(error))
                std::fprintf(stderr, "ours failed: %s\n", qPrintable(error));
        });
    };
    // Ours on one of the cores first: the output the runs on all of them must repeat.
    const QString single = dir.filePath(QStringLiteral("single.grd"));
    cpu_set_t cores, one;
    CPU_ZERO(&cores);
    sched_getaffinity(0, sizeof(cores), &cores);
    CPU_ZERO(&one);
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &cores)) {
            CPU_SET(c, &one);
            break;
        }
    sched_setaffinity(0, sizeof(one), &one);
    const benchpeer::TRun singleRun = runOurs();
    sched_setaffinity(0, sizeof(cores), &cores);
    QFile::remove(single);
    QFile::rename(ours, single);
    TBenchRaster o;
    if (!benchRead(single, o)) {
        std::fprintf(stderr, "our output cannot be read\n");
        return 1;
    }
    auto f = [](double v) { return QString::number(v, 'g', 17); };
    const QStringList peerArgs = {QStringLiteral("-q"),
                                  QStringLiteral("-overwrite"),
                                  QStringLiteral("-t_srs"),
                                  QStringLiteral("EPSG:25833"),
                                  QStringLiteral("-te"),
                                  f(o.GT[0]),
                                  f(o.GT[3] + o.NY * o.GT[5]),
                                  f(o.GT[0] + o.NX * o.GT[1]),
                                  f(o.GT[3]),
                                  QStringLiteral("-tr"),
                                  f(spacing),
                                  f(spacing),
                                  QStringLiteral("-r"),
                                  QStringLiteral("bilinear"),
                                  QStringLiteral("-ot"),
                                  QStringLiteral("Float32"),
                                  QStringLiteral("-dstnodata"),
                                  QStringLiteral("-99999"),
                                  QStringLiteral("-of"),
                                  QStringLiteral("GTiff"),
                                  QStringLiteral("-multi"),
                                  QStringLiteral("-wo"),
                                  QStringLiteral("NUM_THREADS=ALL_CPUS"),
                                  src,
                                  theirs};
    constexpr int Pairs = 5;
    std::vector<benchpeer::TRun> oursRuns, peerRuns;
    for (int pair = 0; pair < Pairs; ++pair) {
        // The order within a pair alternates.
        for (int k = 0; k < 2; ++k) {
            if ((pair + k) % 2 == 0) {
                const benchpeer::TRun p = benchpeer::RunPeer(QStringLiteral("gdalwarp"), peerArgs);
                if (p.ExitCode != 0) {
                    std::fprintf(stderr, "gdalwarp failed\n");
                    return 1;
                }
                peerRuns.push_back(p);
            } else {
                oursRuns.push_back(runOurs());
            }
        }
    }
    const auto median = [](std::vector<benchpeer::TRun> ARuns) {
        std::sort(ARuns.begin(), ARuns.end(),
                  [](const benchpeer::TRun &a, const benchpeer::TRun &b) { return a.Seconds < b.Seconds; });
        return ARuns[ARuns.size() / 2];
    };
    const benchpeer::TRun medOurs = median(oursRuns), medPeer = median(peerRuns);
    bool failed = false;
    // The spacing of our output as gdalinfo reads it.
    QProcess info;
    info.start(QStringLiteral("gdalinfo"), {QStringLiteral("-json"), ours});
    info.waitForFinished(-1);
    const QByteArray json = info.readAllStandardOutput();
    const QJsonArray gt =
        QJsonDocument::fromJson(json.mid(json.indexOf('{'))).object().value(QStringLiteral("geoTransform")).toArray();
    const double cellX = gt.size() == 6 ? gt[1].toDouble() : 0, cellY = gt.size() == 6 ? -gt[5].toDouble() : 0;
    if (std::abs(cellX - spacing) > 1e-9 || std::abs(cellY - spacing) > 1e-9) {
        std::printf("FAILED: gdalinfo reads cells of %.4f x %.4f m, %.0f m were asked\n", cellX, cellY, spacing);
        failed = true;
    }
    {
        QFile a(single), b(ours);
        const bool same = a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.readAll() == b.readAll();
        std::printf("  ours on all the cores and on one: %s\n", same ? "the same bytes" : "DIFFERENT");
        if (!same)
            failed = true;
    }
    TBenchRaster t;
    if (!benchRead(theirs, t) || t.NX != o.NX || t.NY != o.NY) {
        std::printf("FAILED: gdalwarp's output has another size\n");
        return 1;
    }
    std::int64_t maskDiff = 0, both = 0;
    double maxDiff = 0, sumDiff = 0;
    for (std::size_t i = 0; i < o.Values.size(); ++i) {
        const bool ob = o.Values[i] >= 1.7e38, tb = t.Values[i] == -99999 || t.Values[i] >= 1.7e38;
        if (ob != tb) {
            ++maskDiff;
        } else if (!ob) {
            ++both;
            maxDiff = std::max(maxDiff, std::abs(o.Values[i] - t.Values[i]));
            sumDiff += std::abs(o.Values[i] - t.Values[i]);
        }
    }
    const double maskShare = static_cast<double>(maskDiff) / static_cast<double>(o.Values.size());
    std::printf("reproject %d x %d cells of 25 m, EPSG:25832 -> EPSG:25833 at %.0f m: %d x %d nodes, cells %.4f x "
                "%.4f m (gdalinfo)\n",
                n, n, spacing, o.NX, o.NY, cellX, cellY);
    std::printf("  cores usable: %d; medians of %d pairs\n", CPU_COUNT(&cores), Pairs);
    std::printf("  gdalwarp %.3f s  peak %.0f MB (the whole process)\n", medPeer.Seconds, medPeer.PeakMB);
    std::printf("  ours     %.3f s  peak %+.0f MB (above the start); on one core %.3f s\n", medOurs.Seconds,
                medOurs.PeakMB, singleRun.Seconds);
    std::printf("  ratio ours / gdalwarp %.2f (goal: at most 0.8 on three cores)\n", medOurs.Seconds / medPeer.Seconds);
    std::printf("  outputs: %lld nodes with values in both, largest difference %.2e, mean %.2e "
                "(tolerance 1e-6); blank in one "
                "only: %.4f %% (tolerance 0.1 %%)\n",
                static_cast<long long>(both), maxDiff, sumDiff / std::max<double>(1, static_cast<double>(both)),
                100 * maskShare);
    if (maxDiff > 1e-6 || maskShare > 0.001 || both == 0) {
        std::printf("FAILED: the outputs differ\n");
        failed = true;
    }
    std::printf(failed ? "FAILED\n" : "ok\n");
    return failed ? 1 : 0;
}
