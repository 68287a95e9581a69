// Raster files read and warped by GDAL (with PROJ) into single-precision grids.
#include "ekToolboxGdalModule.h"

#include "kvLog.h"
#include "qmGrid.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal.h>
#include <gdal_alg.h>
#include <gdal_utils.h>
#include <gdal_vrt.h>
#include <gdalwarper.h>
#include <memdataset.h>
#include <ogr_srs_api.h>

#include <QFileInfo>

#include <sched.h>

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

// The cores this thread may run on.
unsigned warpCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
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
        const unsigned workers = std::clamp(warpCores() / 2, 1u, 4u);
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
// write is told to the row list once its values are in the grid; without a
// row list the band is neither written nor read (the raster of the warp that
// only lays out the chunks).
class TWarpGridBand final : public MEMRasterBand
{
public:
    TWarpGridBand(GDALDataset *ADataset, TGrid &AGrid, TWarpedRows *ARows)
        : MEMRasterBand(ADataset, 1, reinterpret_cast<GByte *>(AGrid.RowSingle(AGrid.NumNodesY() - 1)), GDT_Float32, 4,
                        -4 * static_cast<GSpacing>(AGrid.NumNodesX()), FALSE),
          FRows(ARows)
    {
    }

    CPLErr IWriteBlock(int ABlockX, int ABlockY, void *AData) override
    {
        if (!FRows)
            return CE_None;
        const CPLErr e = MEMRasterBand::IWriteBlock(ABlockX, ABlockY, AData);
        if (e == CE_None)
            FRows->Written(ABlockX * nBlockXSize, nBlockXSize, ABlockY * nBlockYSize, nBlockYSize);
        return e;
    }

    CPLErr IRasterIO(GDALRWFlag ARW, int AXOff, int AYOff, int AXSize, int AYSize, void *AData, int ABufXSize,
                     int ABufYSize, GDALDataType ABufType, GSpacing APixelSpace, GSpacing ALineSpace,
                     GDALRasterIOExtraArg *AExtra) override
    {
        if (!FRows)
            return CE_None;
        const CPLErr e = MEMRasterBand::IRasterIO(ARW, AXOff, AYOff, AXSize, AYSize, AData, ABufXSize, ABufYSize,
                                                  ABufType, APixelSpace, ALineSpace, AExtra);
        // A write of another size goes through blocks, which tell their own rows.
        if (FRows && e == CE_None && ARW == GF_Write && AXSize == ABufXSize && AYSize == ABufYSize)
            FRows->Written(AXOff, AXSize, AYOff, AYSize);
        return e;
    }

private:
    TWarpedRows *FRows;
};

class TWarpGridDataset final : public MEMDataset
{
public:
    TWarpGridDataset(TGrid &AGrid, TWarpedRows *ARows)
    {
        nRasterXSize = AGrid.NumNodesX();
        nRasterYSize = AGrid.NumNodesY();
        eAccess = GA_Update;
        poDriver = static_cast<GDALDriver *>(GDALGetDriverByName("MEM"));
        SetBand(1, new TWarpGridBand(this, AGrid, ARows));
    }
};

// One chunk of the warp: a region of the grid and the window of the source
// it is made from, with the source pixels of that window that only serve the
// resampling at its edges.
struct TWarpChunk
{
    int DstX = 0, DstY = 0, DstW = 0, DstH = 0;
    int SrcX = 0, SrcY = 0, SrcW = 0, SrcH = 0;
    double ExtraX = 0, ExtraY = 0;
};

// A warp of one source band into the grid as gdalwarp does it into an
// existing raster (-r bilinear -dstnodata -99999 -wo INIT_DEST=NO_DATA, the
// transformation approximated to an eighth of a pixel): its own source
// dataset, raster over the grid's values, transformation and operation, so
// that several of them warp chunks of one grid at once.
class TGridWarp
{
public:
    TGridWarp(TRasterDataset ASource, TGrid &AGrid, const double *AGeoTransform, const QByteArray &AWkt,
              TWarpedRows *ARows, int AThreads, CPLErr (*AChunkProbe)(void *, void *), void *AProbeArg)
        : FSrc(std::move(ASource)), FDst(new TWarpGridDataset(AGrid, ARows))
    {
        auto *src = static_cast<GDALDatasetH>(FSrc.get());
        auto *dst = static_cast<GDALDatasetH>(FDst.get());
        double gt[6];
        std::copy(AGeoTransform, AGeoTransform + 6, gt);
        if (!src || GDALSetGeoTransform(dst, gt) != CE_None
            || (!AWkt.isEmpty() && GDALSetProjection(dst, AWkt.constData()) != CE_None))
            return;
        GDALRasterBandH dstBand = GDALGetRasterBand(dst, 1);
        GDALSetRasterNoDataValue(dstBand, -99999);
        void *exact = GDALCreateGenImgProjTransformer2(src, dst, nullptr);
        if (!exact)
            return;
        FTransform = GDALCreateApproxTransformer(GDALGenImgProjTransform, exact, 0.125);
        if (!FTransform) {
            GDALDestroyGenImgProjTransformer(exact);
            return;
        }
        GDALApproxTransformerOwnsSubtransformer(FTransform, TRUE);
        FOptions = GDALCreateWarpOptions();
        FOptions->hSrcDS = src;
        FOptions->hDstDS = dst;
        FOptions->nBandCount = 1;
        FOptions->panSrcBands = static_cast<int *>(CPLMalloc(sizeof(int)));
        FOptions->panSrcBands[0] = 1;
        FOptions->panDstBands = static_cast<int *>(CPLMalloc(sizeof(int)));
        FOptions->panDstBands[0] = 1;
        FOptions->eResampleAlg = GRA_Bilinear;
        int hasNoData = FALSE;
        const double srcNoData = GDALGetRasterNoDataValue(GDALGetRasterBand(src, 1), &hasNoData);
        if (hasNoData) {
            FOptions->padfSrcNoDataReal = static_cast<double *>(CPLMalloc(sizeof(double)));
            FOptions->padfSrcNoDataReal[0] = srcNoData;
        }
        FOptions->padfDstNoDataReal = static_cast<double *>(CPLMalloc(sizeof(double)));
        FOptions->padfDstNoDataReal[0] = -99999;
        // The warp that only lays out the chunks writes nothing: its destination
        // buffers need no start values (nor a read of the grid).
        if (ARows)
            FOptions->papszWarpOptions = CSLSetNameValue(FOptions->papszWarpOptions, "INIT_DEST", "NO_DATA");
        FOptions->papszWarpOptions = CSLSetNameValue(FOptions->papszWarpOptions, "NUM_THREADS",
                                                     QByteArray::number(std::max(AThreads, 1)).constData());
        FOptions->pfnTransformer = GDALApproxTransform;
        FOptions->pTransformerArg = FTransform;
        FOptions->pfnPreWarpChunkProcessor = AChunkProbe;
        FOptions->pPreWarpProcessorArg = AProbeArg;
        FOperation = std::make_unique<GDALWarpOperation>();
        FReady = FOperation->Initialize(FOptions) == CE_None;
    }
    ~TGridWarp()
    {
        FOperation.reset();
        if (FOptions) {
            FOptions->pTransformerArg = nullptr;
            GDALDestroyWarpOptions(FOptions);
        }
        if (FTransform)
            GDALDestroyApproxTransformer(FTransform);
    }
    TGridWarp(const TGridWarp &) = delete;
    TGridWarp &operator=(const TGridWarp &) = delete;

    bool Ready() const { return FReady; }
    // The whole grid, chunk after chunk as gdalwarp lays them out.
    bool WarpAll()
    {
        const int nx = GDALGetRasterXSize(FOptions->hDstDS), ny = GDALGetRasterYSize(FOptions->hDstDS);
        return FOperation->ChunkAndWarpImage(0, 0, nx, ny) == CE_None;
    }
    bool Warp(const TWarpChunk &AChunk)
    {
        return FOperation->WarpRegion(AChunk.DstX, AChunk.DstY, AChunk.DstW, AChunk.DstH, AChunk.SrcX, AChunk.SrcY,
                                      AChunk.SrcW, AChunk.SrcH, AChunk.ExtraX, AChunk.ExtraY, 0.0, 1.0)
               == CE_None;
    }

private:
    TRasterDataset FSrc, FDst;
    void *FTransform = nullptr;
    GDALWarpOptions *FOptions = nullptr;
    std::unique_ptr<GDALWarpOperation> FOperation;
    bool FReady = false;
};

// Node rows of the pieces the warp's chunks are cut into for the cores.
constexpr int kWarpPieceRows = 256;

// The resampling scale of a chunk's rows as the warp kernel takes it from the
// chunk's height and the height of its source window (less the rows that
// only serve the edges): 1 where they match, a whole reciprocal where it is
// near one.
double warpRowScale(int ADstH, int ASrcH, double AExtra)
{
    double scale = static_cast<double>(ADstH) / (ASrcH - AExtra);
    if (ASrcH >= ADstH && ASrcH <= ADstH + AExtra)
        scale = 1.0;
    if (scale < 1.0) {
        const double reciprocal = 1.0 / scale;
        const int whole = static_cast<int>(reciprocal + 0.5);
        if (std::fabs(reciprocal - whole) < 0.05)
            scale = 1.0 / whole;
    }
    return scale;
}

// The chunks of the warp go to the cores: one warp lays them out as gdalwarp
// does (which source window each takes, and so how its resampling scales),
// warping nothing. Each chunk is cut into pieces of kWarpPieceRows rows as
// wide as the chunk (the transformation is approximated along the rows, so
// each row is transformed as in its chunk), each with the part of the
// chunk's source window under it and with the scale of the chunk, and the
// pieces go as soon as they are known to workers with warps of their own.
// A source pixel's place in a window differs from its place in the chunk's
// by a whole number, so the values are those of the whole chunk, bit for
// bit, on any number of cores.
class TChunkedWarp
{
public:
    TChunkedWarp(const QString &AFileName, TGrid &AGrid, const double *AGeoTransform, const QByteArray &AWkt,
                 TWarpedRows &ARows)
        : FFileName(QFileInfo(AFileName).absoluteFilePath().toUtf8()), FGrid(AGrid), FWkt(AWkt), FRows(ARows)
    {
        std::copy(AGeoTransform, AGeoTransform + 6, FGT);
    }

    bool Run(QString &AError)
    {
        const unsigned cores = warpCores();
        if (cores <= 1) {
            // One core: the chunks one after the other, whole.
            TGridWarp warp(Source(), FGrid, FGT, FWkt, &FRows, 1, nullptr, nullptr);
            if (!warp.Ready() || !warp.WarpAll())
                Fail(QString::fromUtf8(CPLGetLastErrorMsg()));
            AError = FError;
            return FError.isEmpty();
        }
        std::vector<std::thread> workers;
        for (unsigned i = 0; i < cores; ++i) {
            try {
                workers.emplace_back([this] { Work(1); });
            } catch (const std::system_error &) {
                LogCaught(QStringLiteral("TChunkedWarp"), QStringLiteral("Run"));
                break;
            }
        }
        bool laidOut = false;
        {
            TGridWarp probe(LayoutSource(), FGrid, FGT, FWkt, nullptr, 1, &TChunkedWarp::Probe, this);
            laidOut = probe.Ready() && probe.WarpAll();
            if (!laidOut)
                Fail(QString::fromUtf8(CPLGetLastErrorMsg()));
        }
        {
            const std::lock_guard<std::mutex> lock(FMutex);
            FLaidOut = true;
        }
        FWake.notify_all();
        for (std::thread &w : workers)
            w.join();
        // No worker could be started: the chunks are warped here.
        if (workers.empty() && laidOut)
            Work(1);
        AError = FError;
        return FError.isEmpty();
    }

private:
    TRasterDataset Source() const { return TRasterDataset(GDALOpen(FFileName.constData(), GA_ReadOnly)); }

    // What the layout's warp reads: the source itself, or where it is a plain
    // georeferenced band whose only invalid values are its no-data value, a
    // raster of the same size, place, system, type and no-data value that
    // holds nothing (the layout depends on those only, and reading nothing
    // costs nothing).
    TRasterDataset LayoutSource() const
    {
        TRasterDataset src = Source();
        auto *h = static_cast<GDALDatasetH>(src.get());
        double gt[6];
        if (!h || GDALGetRasterCount(h) != 1 || GDALGetGeoTransform(h, gt) != CE_None || GDALGetGCPCount(h) > 0)
            return src;
        GDALRasterBandH band = GDALGetRasterBand(h, 1);
        const int flags = GDALGetMaskFlags(band);
        if (flags != GMF_NODATA && flags != GMF_ALL_VALID)
            return src;
        TRasterDataset empty(VRTCreate(GDALGetRasterXSize(h), GDALGetRasterYSize(h)));
        auto *e = static_cast<GDALDatasetH>(empty.get());
        if (!e || GDALSetGeoTransform(e, gt) != CE_None
            || GDALAddBand(e, GDALGetRasterDataType(band), nullptr) != CE_None)
            return src;
        if (const char *wkt = GDALGetProjectionRef(h); wkt && *wkt && GDALSetProjection(e, wkt) != CE_None)
            return src;
        int hasNoData = FALSE;
        const double noData = GDALGetRasterNoDataValue(band, &hasNoData);
        GDALRasterBandH emptyBand = GDALGetRasterBand(e, 1);
        if (hasNoData && GDALSetRasterNoDataValue(emptyBand, noData) != CE_None)
            return src;
        if (GDALGetMaskFlags(emptyBand) != flags)
            return src;
        return empty;
    }

    static CPLErr Probe(void *AKernel, void *AArg)
    {
        auto *k = static_cast<GDALWarpKernel *>(AKernel);
        auto *self = static_cast<TChunkedWarp *>(AArg);
        const TWarpChunk chunk{k->nDstXOff, k->nDstYOff,  k->nDstXSize, k->nDstYSize,       k->nSrcXOff,
                               k->nSrcYOff, k->nSrcXSize, k->nSrcYSize, k->dfSrcXExtraSize, k->dfSrcYExtraSize};
        std::vector<TWarpChunk> pieces = Pieces(chunk, k->pfnTransformer, k->pTransformerArg);
        {
            const std::lock_guard<std::mutex> lock(self->FMutex);
            self->FChunks.insert(self->FChunks.end(), pieces.begin(), pieces.end());
        }
        self->FWake.notify_all();
        // The layout's warp resamples nothing (a kernel without source pixels).
        k->nSrcXSize = 0;
        k->nSrcYSize = 0;
        const std::lock_guard<std::mutex> lock(self->FMutex);
        return self->FError.isEmpty() ? CE_None : CE_Failure;
    }

    // The pieces of a chunk; the chunk itself where its scale cannot be
    // given to a piece exactly or its rows cannot be placed in its source.
    static std::vector<TWarpChunk> Pieces(const TWarpChunk &AChunk, GDALTransformerFunc ATransform, void *ATransformArg)
    {
        const double scale = warpRowScale(AChunk.DstH, AChunk.SrcH, AChunk.ExtraY);
        if (AChunk.DstH <= kWarpPieceRows || AChunk.SrcW <= 0 || AChunk.SrcH <= 0 || !(scale > 0) || scale > 1.0
            || !ATransform)
            return {AChunk};
        // Around the rows of a piece, the source rows its resampling reaches.
        const int pad = static_cast<int>(std::ceil(2.0 / scale)) + 2;
        std::vector<TWarpChunk> pieces;
        constexpr int Steps = 32;
        double px[4 * (Steps + 1)], py[4 * (Steps + 1)], pz[4 * (Steps + 1)];
        int ok[4 * (Steps + 1)];
        const int end = AChunk.DstY + AChunk.DstH;
        for (int y0 = AChunk.DstY; y0 < end; y0 += kWarpPieceRows) {
            // The last piece takes the rows left over.
            const int h = end - y0 < 2 * kWarpPieceRows ? end - y0 : kWarpPieceRows;
            // The divisor that gives the piece the chunk's scale.
            double divisor = 0;
            if (scale == 1.0) {
                divisor = h;
            } else {
                const double whole = std::round(1.0 / scale);
                if (1.0 / whole == scale) {
                    divisor = h * whole;
                } else {
                    double d = h / scale;
                    for (int i = 0; i < 8 && h / d != scale; ++i)
                        d = std::nextafter(d, h / d > scale ? 1e300 : 0.0);
                    if (h / d == scale)
                        divisor = d;
                }
            }
            int n = 0;
            for (int i = 0; i <= Steps; ++i) {
                const double fx = AChunk.DstX + AChunk.DstW * double(i) / Steps;
                const double fy = y0 + h * double(i) / Steps;
                px[n] = fx, py[n] = y0, pz[n++] = 0;
                px[n] = fx, py[n] = y0 + h, pz[n++] = 0;
                px[n] = AChunk.DstX, py[n] = fy, pz[n++] = 0;
                px[n] = AChunk.DstX + AChunk.DstW, py[n] = fy, pz[n++] = 0;
            }
            double minY = 1e300, maxY = -1e300;
            bool placed = divisor > 0 && ATransform(ATransformArg, TRUE, n, px, py, pz, ok);
            for (int i = 0; placed && i < n; ++i) {
                placed = ok[i] && std::isfinite(py[i]);
                minY = std::min(minY, py[i]);
                maxY = std::max(maxY, py[i]);
            }
            if (!placed)
                return {AChunk};
            TWarpChunk piece = AChunk;
            piece.DstY = y0;
            piece.DstH = h;
            const double lo = std::floor(minY) - pad, hi = std::ceil(maxY) + pad;
            piece.SrcY = static_cast<int>(std::clamp<double>(lo, AChunk.SrcY, AChunk.SrcY + AChunk.SrcH));
            piece.SrcH = static_cast<int>(std::clamp<double>(hi, AChunk.SrcY, AChunk.SrcY + AChunk.SrcH)) - piece.SrcY;
            if (piece.SrcH <= 0) {
                piece.SrcY = AChunk.SrcY;
                piece.SrcH = AChunk.SrcH;
            }
            // The kernel takes the divisor back from the window's height less
            // these rows, rounded: the next values are tried where that misses.
            piece.ExtraY = piece.SrcH - divisor;
            for (int i = 0; i < 8 && warpRowScale(piece.DstH, piece.SrcH, piece.ExtraY) != scale; ++i)
                piece.ExtraY = std::nextafter(piece.ExtraY, h / (piece.SrcH - piece.ExtraY) > scale ? -1e300 : 1e300);
            if (warpRowScale(piece.DstH, piece.SrcH, piece.ExtraY) != scale)
                return {AChunk};
            pieces.push_back(piece);
            if (y0 + h >= end)
                break;
        }
        return pieces;
    }

    void Work(int AThreads)
    {
        // Made while the chunks are laid out.
        TGridWarp warp(Source(), FGrid, FGT, FWkt, &FRows, AThreads, nullptr, nullptr);
        if (!warp.Ready()) {
            Fail(QString::fromUtf8(CPLGetLastErrorMsg()));
            return;
        }
        for (;;) {
            TWarpChunk chunk;
            {
                std::unique_lock<std::mutex> lock(FMutex);
                FWake.wait(lock, [this] { return FTaken < FChunks.size() || FLaidOut || !FError.isEmpty(); });
                if (!FError.isEmpty() || FTaken >= FChunks.size())
                    return;
                chunk = FChunks[FTaken++];
            }
            if (!warp.Warp(chunk)) {
                Fail(QString::fromUtf8(CPLGetLastErrorMsg()));
                return;
            }
        }
    }

    void Fail(const QString &AError)
    {
        {
            const std::lock_guard<std::mutex> lock(FMutex);
            if (FError.isEmpty())
                FError = AError.isEmpty() ? QStringLiteral("the warp failed") : AError;
        }
        FWake.notify_all();
    }

    const QByteArray FFileName;
    TGrid &FGrid;
    const QByteArray FWkt;
    TWarpedRows &FRows;
    double FGT[6] = {};
    std::mutex FMutex;
    std::condition_variable FWake;
    std::vector<TWarpChunk> FChunks;
    std::size_t FTaken = 0;
    bool FLaidOut = false;
    QString FError;
};

} // namespace

namespace toolboxgdal {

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
    info.CSName = toolboxgdal::ToolboxEpsgName(info.Epsg);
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
    const TekRasterFileInfo info = toolboxgdal::ToolboxRasterFileInfo(AFileName);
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
        const double gt[6] = {west, spacing, 0, north, 0, -spacing};
        QString why;
        bool ok = true;
        if (GDALGetRasterCount(h) == 1) {
            // One band: its chunks on the cores.
            TChunkedWarp warp(AFileName, AGrid, gt, outWkt, rows);
            ok = warp.Run(why);
        } else {
            TRasterDataset out(new TWarpGridDataset(AGrid, &rows));
            auto *o = static_cast<GDALDatasetH>(out.get());
            for (int b = 2; ok && b <= GDALGetRasterCount(h); ++b)
                ok = GDALAddBand(o, GDT_Float32, nullptr) == CE_None;
            double ogt[6] = {west, spacing, 0, north, 0, -spacing};
            ok = ok && GDALSetGeoTransform(o, ogt) == CE_None;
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
            if (!ok)
                why = QString::fromUtf8(CPLGetLastErrorMsg());
        }
        if (!ok) {
            rows.Stop();
            AError = QStringLiteral("Cannot warp ") + AFileName + QStringLiteral(": ") + why;
            AGrid = TGrid(TGridValueType::gvtSingle);
            return false;
        }
        rows.Finish();
    }
    src.reset();
    AGrid.ResetValueProperties();
    return true;
}

} // namespace toolboxgdal
