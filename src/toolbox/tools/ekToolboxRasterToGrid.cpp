// Raster files read and warped by GDAL (with PROJ) into single-precision grids.
#include "ekToolboxGridEngines.h"

#include "kvLog.h"
#include "qmGrid.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal.h>
#include <gdal_utils.h>
#include <gdalwarper.h>
#include <memdataset.h>
#include <ogr_srs_api.h>

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct TRasterGdalClose
{
    void operator()(void *ADataset) const
    {
        if (ADataset)
            GDALClose(static_cast<GDALDatasetH>(ADataset));
    }
};
using TRasterDataset = std::unique_ptr<void, TRasterGdalClose>;

TRasterDataset rasterOpen(const QString &AFileName)
{
    GDALAllRegister();
    return TRasterDataset(GDALOpen(QFileInfo(AFileName).absoluteFilePath().toUtf8().constData(), GA_ReadOnly));
}

int rasterEpsgOf(GDALDatasetH ADs)
{
    const char *wkt = GDALGetProjectionRef(ADs);
    if (!wkt || !*wkt)
        return 0;
    OGRSpatialReferenceH srs = OSRNewSpatialReference(wkt);
    int code = 0;
    if (srs) {
        OSRAutoIdentifyEPSG(srs);
        const char *auth = OSRGetAuthorityCode(srs, nullptr);
        code = auth ? QString::fromLatin1(auth).toInt() : 0;
        OSRDestroySpatialReference(srs);
    }
    return code;
}

// Which raster rows (northern row 0) the warp has written in full, handed to
// workers that finish them (blanks) and pass them on while the warp goes on
// with the next rows.
class TWarpedRows
{
public:
    TWarpedRows(TGrid &AGrid, TToolboxGridRowSink *ASink)
        : FGrid(AGrid),
          FSink(ASink),
          FNumX(AGrid.NumNodesX()),
          FNumY(AGrid.NumNodesY()),
          FColumns(static_cast<std::size_t>(FNumY), 0)
    {
        // A few workers: the warp itself has the cores; the last rows it
        // writes are finished by all of them at once.
        const unsigned workers = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u);
        for (unsigned i = 0; i < workers; ++i) {
            try {
                FWorkers.emplace_back([this] { Work(); });
            } catch (const std::system_error &) {
                // No further thread to be had: the rows go to those there are,
                // or are finished at the end.
                LogCaught(QStringLiteral("TWarpedRows"), QStringLiteral("TWarpedRows"));
                break;
            }
        }
    }
    ~TWarpedRows() { Stop(); }
    TWarpedRows(const TWarpedRows &) = delete;
    TWarpedRows &operator=(const TWarpedRows &) = delete;

    // Columns [AColumn, AColumn + AWidth) of raster rows [ARow, ARow + AHeight) are in the grid.
    void Written(int AColumn, int AWidth, int ARow, int AHeight)
    {
        {
            const std::lock_guard<std::mutex> lock(FMutex);
            FAreas.push_back({AColumn, AWidth, ARow, AHeight});
            for (int r = std::max(ARow, 0); r < std::min(ARow + AHeight, FNumY); ++r) {
                int &columns = FColumns[static_cast<std::size_t>(r)];
                columns += AWidth;
                if (columns == FNumX)
                    FReady.push_back(r);
            }
        }
        FWake.notify_all();
    }

    // After the warp: the workers have finished; the rows they did not have,
    // and those written again after they had them (more columns than the
    // grid has), are finished here. Raises what the sink raised.
    void Finish()
    {
        Stop();
        if (FFailure)
            std::rethrow_exception(FFailure);
        // Rows no worker took (none could be started).
        for (; !FReady.empty(); FReady.pop_front())
            FinishRow(FReady.front());
        for (int r = 0; r < FNumY; ++r) {
            const int columns = FColumns[static_cast<std::size_t>(r)];
            if (columns < FNumX)
                BlankUnwritten(r);
            if (columns != FNumX)
                FinishRow(r);
        }
    }

    // Ends the workers once they have the rows they were given (after a
    // failed warp the rows are left as they are).
    void Stop()
    {
        {
            const std::lock_guard<std::mutex> lock(FMutex);
            FDone = true;
        }
        FWake.notify_all();
        for (std::thread &w : FWorkers)
            if (w.joinable())
                w.join();
    }

private:
    void Work()
    {
        std::unique_lock<std::mutex> lock(FMutex);
        for (;;) {
            FWake.wait(lock, [this] { return FDone || !FReady.empty(); });
            if (FReady.empty() || FFailure)
                return;
            const int r = FReady.front();
            FReady.pop_front();
            lock.unlock();
            try {
                FinishRow(r);
            } catch (...) {
                LogCaught(QStringLiteral("TWarpedRows"), QStringLiteral("Work"));
                lock.lock();
                if (!FFailure)
                    FFailure = std::current_exception();
                return;
            }
            lock.lock();
        }
    }

    // The nodes of raster row AR that the warp did not write (the grid's
    // values start unset) are blank.
    void BlankUnwritten(int AR)
    {
        std::vector<char> written(static_cast<std::size_t>(FNumX), 0);
        for (const TArea &a : FAreas)
            if (AR >= a.Row && AR < a.Row + a.Height)
                for (int x = std::max(a.Column, 0); x < std::min(a.Column + a.Width, FNumX); ++x)
                    written[static_cast<std::size_t>(x)] = 1;
        float *row = FGrid.RowSingle(FNumY - 1 - AR);
        for (std::int32_t x = 0; x < FNumX; ++x)
            if (!written[static_cast<std::size_t>(x)])
                row[x] = TGrid::SingleBlank;
    }

    // Node row of raster row AR: -99999 and what is not a number are blank.
    void FinishRow(int AR)
    {
        const std::int32_t y = FNumY - 1 - AR;
        float *row = FGrid.RowSingle(y);
        for (std::int32_t x = 0; x < FNumX; ++x)
            if (row[x] == -99999.0f || !std::isfinite(row[x]))
                row[x] = TGrid::SingleBlank;
        if (FSink)
            FSink->Row(FGrid, y);
    }

    TGrid &FGrid;
    TToolboxGridRowSink *FSink;
    const int FNumX, FNumY;
    std::mutex FMutex;
    std::condition_variable FWake;
    struct TArea
    {
        int Column, Width, Row, Height;
    };
    std::vector<TArea> FAreas; // what the warp wrote
    std::vector<int> FColumns; // columns written per raster row
    std::deque<int> FReady;
    bool FDone = false;
    std::exception_ptr FFailure;
    std::vector<std::thread> FWorkers;
};

// The grid's values as the first band of a memory raster: the raster's
// northern row is the grid's last node row and the rows go down in memory
// (a negative line offset), so the warp writes the nodes in place. Every
// write is told to the row list once its values are in the grid.
class TWarpGridBand final : public MEMRasterBand
{
public:
    TWarpGridBand(GDALDataset *ADataset, TGrid &AGrid, TWarpedRows &ARows)
        : MEMRasterBand(ADataset, 1, reinterpret_cast<GByte *>(AGrid.RowSingle(AGrid.NumNodesY() - 1)), GDT_Float32, 4,
                        -4 * static_cast<GSpacing>(AGrid.NumNodesX()), FALSE),
          FRows(ARows)
    {
    }

    CPLErr IWriteBlock(int ABlockX, int ABlockY, void *AData) override
    {
        const CPLErr e = MEMRasterBand::IWriteBlock(ABlockX, ABlockY, AData);
        if (e == CE_None)
            FRows.Written(ABlockX * nBlockXSize, nBlockXSize, ABlockY * nBlockYSize, nBlockYSize);
        return e;
    }

    CPLErr IRasterIO(GDALRWFlag ARW, int AXOff, int AYOff, int AXSize, int AYSize, void *AData, int ABufXSize,
                     int ABufYSize, GDALDataType ABufType, GSpacing APixelSpace, GSpacing ALineSpace,
                     GDALRasterIOExtraArg *AExtra) override
    {
        const CPLErr e = MEMRasterBand::IRasterIO(ARW, AXOff, AYOff, AXSize, AYSize, AData, ABufXSize, ABufYSize,
                                                  ABufType, APixelSpace, ALineSpace, AExtra);
        // A write of another size goes through blocks, which tell their own rows.
        if (e == CE_None && ARW == GF_Write && AXSize == ABufXSize && AYSize == ABufYSize)
            FRows.Written(AXOff, AXSize, AYOff, AYSize);
        return e;
    }

private:
    TWarpedRows &FRows;
};

class TWarpGridDataset final : public MEMDataset
{
public:
    TWarpGridDataset(TGrid &AGrid, TWarpedRows &ARows)
    {
        nRasterXSize = AGrid.NumNodesX();
        nRasterYSize = AGrid.NumNodesY();
        eAccess = GA_Update;
        poDriver = static_cast<GDALDriver *>(GDALGetDriverByName("MEM"));
        SetBand(1, new TWarpGridBand(this, AGrid, ARows));
    }
};

} // namespace

QString ToolboxEpsgName(int AEpsg)
{
    if (AEpsg <= 0)
        return {};
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    QString name;
    if (OSRImportFromEPSG(srs, AEpsg) == OGRERR_NONE)
        if (const char *n = OSRGetName(srs))
            name = QString::fromUtf8(n);
    OSRDestroySpatialReference(srs);
    return name;
}

TekRasterFileInfo ToolboxRasterFileInfo(const QString &AFileName)
{
    TekRasterFileInfo info;
    TRasterDataset ds = rasterOpen(AFileName);
    if (!ds)
        return info;
    auto *h = static_cast<GDALDatasetH>(ds.get());
    double gt[6];
    if (GDALGetGeoTransform(h, gt) != CE_None || GDALGetRasterCount(h) < 1)
        return info;
    info.Opened = true;
    info.NX = GDALGetRasterXSize(h);
    info.NY = GDALGetRasterYSize(h);
    const double x0 = gt[0], x1 = gt[0] + gt[1] * info.NX, y0 = gt[3], y1 = gt[3] + gt[5] * info.NY;
    info.MinX = std::min(x0, x1);
    info.MaxX = std::max(x0, x1);
    info.MinY = std::min(y0, y1);
    info.MaxY = std::max(y0, y1);
    info.Epsg = rasterEpsgOf(h);
    info.CSName = ToolboxEpsgName(info.Epsg);
    return info;
}

QStringList ToolboxRasterInfoLines(const QString &AFileName, const TekRasterFileInfo &AInfo)
{
    static const struct
    {
        const char *Ext;
        const char *Kind;
    } kinds[] = {{"dem", "Digital Elevation Model (*.dem)"},
                 {"ddf", "Digital Elevation Model, STDS (*.ddf)"},
                 {"bmp", "Windows Bitmap (*.bmp)"},
                 {"jpg", "JPEG Image (*.jpg)"},
                 {"tif", "Tagged Image (*.tif)"},
                 {"asc", "ArcInfo ASCII Grid (*.asc)"},
                 {"grd", "Surfer Grid (*.grd)"}};
    QStringList lines;
    QString kind = QStringLiteral("<Not Supported>");
    const QString ext = QFileInfo(AFileName).suffix().toLower();
    for (const auto &k : kinds)
        if (ext == QLatin1String(k.Ext))
            kind = QString::fromLatin1(k.Kind);
    lines << kind;
    if (!AInfo.Opened)
        return lines;
    if (AInfo.Epsg > 0)
        lines << QStringLiteral("EPSG: %1").arg(AInfo.Epsg) << QString(AInfo.CSName).replace(u'_', u' ');
    lines << QStringLiteral("X: %1  %2").arg(AInfo.MinX, 0, 'g', 6).arg(AInfo.MaxX, 0, 'g', 6)
          << QStringLiteral("Y: %1  %2").arg(AInfo.MinY, 0, 'g', 6).arg(AInfo.MaxY, 0, 'g', 6)
          << QStringLiteral("Nodes X: %1").arg(AInfo.NX) << QStringLiteral("Nodes Y: %1").arg(AInfo.NY);
    return lines;
}

bool ToolboxRasterToGrid(const QString &AFileName, double ANodeSpacing, int AOutputEpsg, TGrid &AGrid, QString &AError,
                         TToolboxGridRowSink *ARows)
{
    AError.clear();
    const TekRasterFileInfo info = ToolboxRasterFileInfo(AFileName);
    if (!info.Opened) {
        AError = QStringLiteral("Cannot read the raster file ") + AFileName;
        return false;
    }
    if (!(ANodeSpacing > 0)) {
        AError = QStringLiteral("The node spacing must be larger than 0");
        return false;
    }
    TRasterDataset src = rasterOpen(AFileName);
    auto *h = static_cast<GDALDatasetH>(src.get());
    const int outEpsg = AOutputEpsg > 0 ? AOutputEpsg : info.Epsg;
    const bool reproject = outEpsg > 0 && info.Epsg > 0;
    // The raster's extent in the output system, and the size of a raster cell there.
    double ext[4];
    double suggested[6];
    bool inGeographic = false, outGeographic = false;
    QByteArray outWkt = reproject ? QByteArray() : QByteArray(GDALGetProjectionRef(h));
    {
        OGRSpatialReferenceH dst = OSRNewSpatialReference(nullptr);
        char *dstWkt = nullptr;
        if (reproject && OSRImportFromEPSG(dst, outEpsg) == OGRERR_NONE) {
            OSRExportToWkt(dst, &dstWkt);
            outWkt = QByteArray(dstWkt);
            outGeographic = OSRIsGeographic(dst) != 0;
        }
        if (const char *wkt = GDALGetProjectionRef(h); wkt && *wkt) {
            OGRSpatialReferenceH own = OSRNewSpatialReference(wkt);
            inGeographic = own && OSRIsGeographic(own) != 0;
            if (own)
                OSRDestroySpatialReference(own);
        }
        void *transform = GDALCreateGenImgProjTransformer(h, nullptr, nullptr, dstWkt, FALSE, 0, 1);
        int px = 0, py = 0;
        const bool ok =
            transform
            && GDALSuggestedWarpOutput2(h, GDALGenImgProjTransform, transform, suggested, &px, &py, ext, 0) == CE_None;
        if (transform)
            GDALDestroyGenImgProjTransformer(transform);
        CPLFree(dstWkt);
        OSRDestroySpatialReference(dst);
        if (!ok) {
            AError = QStringLiteral("Cannot transform the raster into EPSG:%1").arg(outEpsg);
            return false;
        }
    }
    // The spacing is taken in the output system's units; between degrees and
    // metres it is carried over by the size of a raster cell in both.
    double spacing = ANodeSpacing;
    if (reproject && inGeographic != outGeographic && info.NX > 0 && info.MaxX > info.MinX)
        spacing = ANodeSpacing * suggested[1] / ((info.MaxX - info.MinX) / info.NX);
    // Cells of exactly that spacing, from the extent's west and north edges,
    // as many as cover the extent; the grid's nodes are the cells' centres.
    const double nxd = std::max(1.0, std::ceil((ext[2] - ext[0]) / spacing - 1e-9)),
                 nyd = std::max(1.0, std::ceil((ext[3] - ext[1]) / spacing - 1e-9));
    if (!(nxd * nyd < 4e9 && nxd < 2e9 && nyd < 2e9)) {
        AError = QStringLiteral("The node spacing gives too many nodes");
        return false;
    }
    const int sx = static_cast<int>(nxd), sy = static_cast<int>(nyd);
    const double west = ext[0], north = ext[3];
    AGrid = TGrid(TGridValueType::gvtSingle);
    const double minX = west + spacing / 2, maxY = north - spacing / 2;
    // The warp writes every node (those without a value as no-data); a node
    // it might leave is made blank afterwards.
    AGrid.InitGridUnset(minX, maxY - (sy - 1) * spacing, minX + (sx - 1) * spacing, maxY, sx, sy);
    if (ARows)
        ARows->Start(AGrid);
    // The raster is warped straight into the grid's values, through a memory
    // raster whose first band is them; further bands of the raster go to bands
    // of their own. The rows are finished and passed on as they are warped.
    {
        TWarpedRows rows(AGrid, ARows);
        TRasterDataset out(new TWarpGridDataset(AGrid, rows));
        auto *o = static_cast<GDALDatasetH>(out.get());
        bool ok = true;
        for (int b = 2; ok && b <= GDALGetRasterCount(h); ++b)
            ok = GDALAddBand(o, GDT_Float32, nullptr) == CE_None;
        double gt[6] = {west, spacing, 0, north, 0, -spacing};
        ok = ok && GDALSetGeoTransform(o, gt) == CE_None;
        if (ok && !outWkt.isEmpty())
            ok = GDALSetProjection(o, outWkt.constData()) == CE_None;
        const char *args[] = {"-r",     "bilinear", "-dstnodata",           "-99999", "-wo", "INIT_DEST=NO_DATA",
                              "-multi", "-wo",      "NUM_THREADS=ALL_CPUS", nullptr};
        GDALWarpAppOptions *opts = ok ? GDALWarpAppOptionsNew(const_cast<char **>(args), nullptr) : nullptr;
        int usageError = 0;
        GDALDatasetH srcs[1] = {h};
        ok = opts && GDALWarp(nullptr, o, 1, srcs, opts, &usageError) != nullptr;
        if (opts)
            GDALWarpAppOptionsFree(opts);
        if (!ok) {
            rows.Stop();
            AError = QStringLiteral("Cannot warp ") + AFileName + QStringLiteral(": ")
                     + QString::fromUtf8(CPLGetLastErrorMsg());
            out.reset();
            AGrid = TGrid(TGridValueType::gvtSingle);
            return false;
        }
        out.reset();
        rows.Finish();
    }
    src.reset();
    AGrid.ResetValueProperties();
    return true;
}
