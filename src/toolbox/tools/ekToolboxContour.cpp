// Contour lines of a raster file, drawn by GDAL's contour generator in this
// process and written to a vector file. The generator runs on a thread of its
// own and takes the rows one after the other; a reader thread reads them from
// the file ahead of it, and a writer thread hands the lines it makes to the
// output's driver, so reading, contouring and writing overlap. The calling
// thread keeps the progress form up to date and passes its Stop on.
#include "ekToolboxGdalModule.h"

#include "kvLog.h"
#include "qmProgress.h"

#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal.h>
#include <gdal_alg.h>
#include <gdal_priv.h>
#include <ogr_api.h>
#include <ogrsf_frmts.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

struct TContourDsClose
{
    void operator()(void *ADataset) const
    {
        if (ADataset)
            GDALClose(static_cast<GDALDatasetH>(ADataset));
    }
};
using TContourDataset = std::unique_ptr<void, TContourDsClose>;

struct TContourOptionsFree
{
    void operator()(char **AList) const { CSLDestroy(AList); }
};
using TContourOptions = std::unique_ptr<char *, TContourOptionsFree>;

// A number as GDAL's option parser reads it back to the same double, "." whatever the locale.
QByteArray contourNumber(double AValue)
{
    return QByteArray::number(AValue, 'g', 17);
}

// The last GDAL error of the calling thread (GDAL keeps one per thread).
QString contourGdalMessage()
{
    const char *m = CPLGetLastErrorMsg();
    return m && *m ? QString::fromUtf8(m) : QStringLiteral("unknown GDAL error");
}

// A run of the generator as its thread and the thread of the progress form
// share it: the share of the rows done, the Stop, and the end of the run.
struct TContourRun
{
    std::atomic<double> Complete{0};
    std::atomic<bool> Stop{false};    // asked on the progress form
    std::atomic<bool> Refused{false}; // the output refused a line: the run ends
    std::mutex Mutex;
    std::condition_variable Ended;
    bool Done = false;
};

int CPL_STDCALL contourProgress(double AComplete, const char *, void *AArg)
{
    auto *r = static_cast<TContourRun *>(AArg);
    r->Complete.store(AComplete, std::memory_order_relaxed);
    return r->Stop.load(std::memory_order_relaxed) || r->Refused.load(std::memory_order_relaxed) ? FALSE : TRUE;
}

// The rows done on the progress form until the run ends, refreshed at the
// start and then every RefreshEvery: a refresh repaints the form and runs the
// pending events, so a click on Stop (or the dialog's Cancel) gets through
// within that time and the generator ends at its next row.
void contourShowProgress(TfProgress *AForm, int ARows, TContourRun &ARun)
{
    static constexpr std::chrono::milliseconds RefreshEvery{100};
    std::unique_lock<std::mutex> lock(ARun.Mutex);
    while (!ARun.Done) {
        if (AForm) {
            lock.unlock();
            const double complete = ARun.Complete.load(std::memory_order_relaxed);
            AForm->Update(std::clamp(static_cast<int>(std::lround(complete * ARows)), 0, ARows));
            if (AForm->Stopped())
                ARun.Stop.store(true, std::memory_order_relaxed);
            lock.lock();
        }
        ARun.Ended.wait_for(lock, RefreshEvery, [&] { return ARun.Done; });
    }
}

// The rows of the source band, read in order by a thread of its own into a
// ring of rows ahead of the generator, a batch of rows at a time. A band
// whose blocks are whole rows of doubles is read block by block straight into
// the ring, past GDAL's block cache; any other band through GDALRasterIO. A
// row no longer in the ring is read from the source again (the generator
// reads each row once, in order).
class TContourRowFeed
{
public:
    static constexpr int RingRows = 256;
    static constexpr int BatchRows = 32; // the reader goes on once this many slots are free

    TContourRowFeed(GDALRasterBandH ASource, int ANumX, int ANumY)
        : FSource(ASource), FNumX(ANumX), FNumY(ANumY), FRing(static_cast<std::size_t>(RingRows) * ANumX)
    {
        int blockX = 0, blockY = 0;
        GDALGetBlockSize(ASource, &blockX, &blockY);
        FRowBlocks = GDALGetRasterDataType(ASource) == GDT_Float64 && blockX == ANumX && blockY == 1;
        FReader = std::thread([this] { Read(); });
    }
    ~TContourRowFeed()
    {
        {
            const std::lock_guard<std::mutex> lock(FMutex);
            FQuit = true;
        }
        FReaderWake.notify_all();
        FReader.join();
    }
    TContourRowFeed(const TContourRowFeed &) = delete;
    TContourRowFeed &operator=(const TContourRowFeed &) = delete;

    // Row AY (0 at the top) as doubles.
    CPLErr Row(int AY, double *AOut)
    {
        std::unique_lock<std::mutex> lock(FMutex);
        // A row further ahead than the ring holds lets the reader go on past the rows before it.
        if (AY - RingRows + 1 > FTaken) {
            FTaken = AY - RingRows + 1;
            FReaderWake.notify_all();
        }
        FRowWake.wait(lock, [&] { return FRead > AY || FFailed; });
        if (FRead <= AY) {
            // GDAL keeps its last error per thread: the reader's message is raised again on the asking one.
            CPLError(CE_Failure, CPLE_FileIO, "%s", FFailure.constData());
            return CE_Failure;
        }
        // The slots of the rows before FRead - RingRows hold later rows by now, and
        // the slot of a row taken before may be being filled with a later one.
        if (AY < FRead - RingRows || AY < FTaken) {
            lock.unlock();
            return ReadSource(AY, 1, AOut);
        }
        // The slot stays as it is until the row is marked taken.
        lock.unlock();
        std::memcpy(AOut, Slot(AY), sizeof(double) * static_cast<std::size_t>(FNumX));
        lock.lock();
        if (AY + 1 > FTaken) {
            FTaken = AY + 1;
            if (FReaderWaiting && FTaken >= FReaderWakeAt)
                FReaderWake.notify_all();
        }
        return CE_None;
    }

private:
    double *Slot(int AY) { return &FRing[static_cast<std::size_t>(AY % RingRows) * FNumX]; }

    // ARows rows from AY on, one after the other in AOut.
    CPLErr ReadSource(int AY, int ARows, double *AOut)
    {
        const std::lock_guard<std::mutex> lock(FSourceMutex);
        if (FRowBlocks && ARows == 1)
            return GDALReadBlock(FSource, 0, AY, AOut);
        return GDALRasterIO(FSource, GF_Read, 0, AY, FNumX, ARows, AOut, FNumX, ARows, GDT_Float64, 0, 0);
    }

    void Read()
    {
        int y = 0;
        while (y < FNumY) {
            int last = 0; // the rows y .. last - 1 have free slots
            {
                std::unique_lock<std::mutex> lock(FMutex);
                // The whole ring at the start, then a batch of rows (or the rows left) at least.
                FReaderWakeAt = y - RingRows + std::min(BatchRows, FNumY - y);
                FReaderWaiting = true;
                FReaderWake.wait(lock, [&] { return FQuit || FTaken >= FReaderWakeAt; });
                FReaderWaiting = false;
                if (FQuit)
                    return;
                last = std::min(FNumY, FTaken + RingRows);
            }
            while (y < last) {
                // A block of rows is one row; any other band is read a few rows at a time, within the ring.
                const int n = FRowBlocks ? 1 : std::min({last - y, RingRows - y % RingRows, BatchRows});
                const CPLErr e = ReadSource(y, n, Slot(y));
                const std::lock_guard<std::mutex> lock(FMutex);
                if (e != CE_None) {
                    const char *m = CPLGetLastErrorMsg();
                    FFailure = m && *m ? QByteArray(m) : QByteArrayLiteral("the grid's rows could not be read");
                    FFailed = true;
                    FRowWake.notify_all();
                    return;
                }
                y += n;
                FRead = y;
                FRowWake.notify_all();
            }
        }
    }

    GDALRasterBandH FSource;
    const int FNumX, FNumY;
    bool FRowBlocks = false; // blocks of one whole row of doubles, read straight into the ring
    std::vector<double> FRing;
    std::mutex FMutex, FSourceMutex;
    std::condition_variable FRowWake, FReaderWake;
    int FRead = 0;         // rows in the ring so far
    int FTaken = 0;        // the rows before it may be overwritten (the generator has taken them)
    int FReaderWakeAt = 0; // the reader waits until FTaken reaches it
    bool FReaderWaiting = false;
    bool FFailed = false, FQuit = false;
    QByteArray FFailure; // GDAL's message of the failed read (set with FFailed)
    std::thread FReader;
};

// The output layer as the generator sees it: the lines it makes are queued
// and a thread of their own hands them to the output layer in the same order,
// so the driver encodes and writes a line while the generator goes on with
// the next rows. The generator's features are made on a copy of the output's
// definition; their geometries move over to the output's features. At most
// MaxWaitingPoints vertices wait; the generator waits beyond that.
class TContourQueuedLayer final : public OGRLayer
{
public:
    static constexpr std::size_t MaxWaitingPoints = std::size_t(1) << 20;

    // ARefused is set once the output layer refuses a line (the lines after it are refused at once).
    TContourQueuedLayer(OGRLayer *ATarget, std::atomic<bool> &ARefused)
        : FTarget(ATarget),
          FRefused(ARefused),
          FDefn(ATarget->GetLayerDefn()->Clone()),
          FCurves(ATarget->TestCapability(OLCCurveGeometries)),
          FMeasures(ATarget->TestCapability(OLCMeasuredGeometries)),
          FZ(ATarget->TestCapability(OLCZGeometries))
    {
        FDefn->Reference();
        SetDescription(ATarget->GetDescription());
        FWriter = std::thread([this] { Write(); });
    }
    ~TContourQueuedLayer() override
    {
        Finish(true);
        FDefn->Release();
    }
    TContourQueuedLayer(const TContourQueuedLayer &) = delete;
    TContourQueuedLayer &operator=(const TContourQueuedLayer &) = delete;

    // Waits until the queued lines are written (or, with ADiscard, drops
    // them): empty when every line went to the output, else the driver's message.
    QString Finish(bool ADiscard)
    {
        {
            const std::lock_guard<std::mutex> lock(FMutex);
            FClosing = true;
            if (ADiscard) {
                FWaiting.clear();
                FWaitingPoints = 0;
            }
        }
        FWake.notify_all();
        if (FWriter.joinable())
            FWriter.join();
        return FFailure;
    }

    OGRFeatureDefn *GetLayerDefn() override { return FDefn; }
    void ResetReading() override {}
    OGRFeature *GetNextFeature() override { return nullptr; }
    // The geometries the output layer takes as they are (asked of it before the run).
    int TestCapability(const char *ACapability) override
    {
        if (EQUAL(ACapability, OLCSequentialWrite))
            return TRUE;
        if (EQUAL(ACapability, OLCCurveGeometries))
            return FCurves;
        if (EQUAL(ACapability, OLCMeasuredGeometries))
            return FMeasures;
        if (EQUAL(ACapability, OLCZGeometries))
            return FZ;
        return FALSE;
    }

protected:
    OGRErr ICreateFeature(OGRFeature *AFeature) override
    {
        auto line = std::make_unique<TLine>();
        line->Geometry.reset(AFeature->StealGeometry());
        if (const OGRGeometry *g = line->Geometry.get())
            if (wkbFlatten(g->getGeometryType()) == wkbLineString)
                line->Points = static_cast<std::size_t>(g->toLineString()->getNumPoints());
        line->Fields.reset(AFeature->Clone());
        std::unique_lock<std::mutex> lock(FMutex);
        FRoom.wait(lock, [&] { return FWaitingPoints < MaxWaitingPoints || FFailed; });
        if (FFailed)
            return OGRERR_FAILURE;
        FWaitingPoints += line->Points;
        FWaiting.push_back(std::move(line));
        if (FWriterIdle)
            FWake.notify_all();
        return OGRERR_NONE;
    }

private:
    struct TLine
    {
        std::unique_ptr<OGRGeometry> Geometry;
        std::unique_ptr<OGRFeature> Fields;
        std::size_t Points = 1;
    };

    void Write()
    {
        std::vector<int> map(static_cast<std::size_t>(FDefn->GetFieldCount()));
        for (std::size_t i = 0; i < map.size(); ++i)
            map[i] = static_cast<int>(i);
        std::deque<std::unique_ptr<TLine>> batch;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(FMutex);
                FWriterIdle = true;
                FWake.wait(lock, [&] { return FClosing || !FWaiting.empty(); });
                FWriterIdle = false;
                if (FWaiting.empty())
                    return;
                batch.swap(FWaiting);
                FWaitingPoints = 0;
            }
            FRoom.notify_all();
            for (std::unique_ptr<TLine> &l : batch) {
                OGRFeature out(FTarget->GetLayerDefn());
                out.SetFieldsFrom(l->Fields.get(), map.data(), FALSE);
                out.SetGeometryDirectly(l->Geometry.release());
                if (FTarget->CreateFeature(&out) != OGRERR_NONE) {
                    const std::lock_guard<std::mutex> lock(FMutex);
                    FFailure = contourGdalMessage();
                    FFailed = true;
                    FRefused.store(true, std::memory_order_relaxed);
                    FWaiting.clear();
                    FWaitingPoints = 0;
                    FRoom.notify_all();
                    return;
                }
            }
            batch.clear();
        }
    }

    OGRLayer *FTarget;
    std::atomic<bool> &FRefused;
    OGRFeatureDefn *FDefn;
    const int FCurves, FMeasures, FZ;
    std::mutex FMutex;
    std::condition_variable FWake, FRoom;
    std::deque<std::unique_ptr<TLine>> FWaiting;
    std::size_t FWaitingPoints = 0;
    bool FWriterIdle = false, FClosing = false, FFailed = false;
    QString FFailure;
    std::thread FWriter;
};

// The source's rows through the feed, as a one-band raster with the source's
// georeferencing: what the generator reads.
class TContourFeedBand final : public GDALRasterBand
{
public:
    TContourFeedBand(GDALDataset *ADataset, TContourRowFeed &AFeed, int ANumX, int ANumY) : FFeed(AFeed)
    {
        poDS = ADataset;
        nBand = 1;
        nRasterXSize = ANumX;
        nRasterYSize = ANumY;
        eDataType = GDT_Float64;
        eAccess = GA_ReadOnly;
        nBlockXSize = ANumX;
        nBlockYSize = 1;
    }

protected:
    CPLErr IReadBlock(int, int ABlockY, void *AData) override
    {
        return FFeed.Row(ABlockY, static_cast<double *>(AData));
    }

    // A whole row as doubles goes straight to the caller, past the block cache.
    CPLErr IRasterIO(GDALRWFlag ARW, int AXOff, int AYOff, int AXSize, int AYSize, void *AData, int ABufXSize,
                     int ABufYSize, GDALDataType ABufType, GSpacing APixelSpace, GSpacing ALineSpace,
                     GDALRasterIOExtraArg *AExtra) override
    {
        if (ARW == GF_Read && AXOff == 0 && AXSize == nRasterXSize && AYSize == 1 && ABufXSize == AXSize
            && ABufYSize == 1 && ABufType == GDT_Float64 && APixelSpace == static_cast<GSpacing>(sizeof(double)))
            return FFeed.Row(AYOff, static_cast<double *>(AData));
        return GDALRasterBand::IRasterIO(ARW, AXOff, AYOff, AXSize, AYSize, AData, ABufXSize, ABufYSize, ABufType,
                                         APixelSpace, ALineSpace, AExtra);
    }

private:
    TContourRowFeed &FFeed;
};

class TContourFeedDataset final : public GDALDataset
{
public:
    TContourFeedDataset(GDALDatasetH ASource, TContourRowFeed &AFeed)
    {
        nRasterXSize = GDALGetRasterXSize(ASource);
        nRasterYSize = GDALGetRasterYSize(ASource);
        eAccess = GA_ReadOnly;
        FHasTransform = GDALGetGeoTransform(ASource, FTransform) == CE_None;
        SetBand(1, new TContourFeedBand(this, AFeed, nRasterXSize, nRasterYSize));
    }
    CPLErr GetGeoTransform(double *ATransform) override
    {
        std::memcpy(ATransform, FTransform, sizeof FTransform);
        return FHasTransform ? CE_None : CE_Failure;
    }

private:
    double FTransform[6] = {0, 1, 0, 0, 0, 1};
    bool FHasTransform = false;
};

// The files a shape file may have beside it, by extension.
const char *const ShapeFileParts[] = {"shp", "shx", "dbf", "prj", "cpg", "qix", "sbn", "sbx", "qpj"};

// Moves the files written in AStaging into AFolder, each over a file of its
// name there; of a shape file AOutput, parts of an earlier one that the run
// did not write go (a projection file of before would not fit the new lines).
void contourMoveIntoPlace(const QString &AStaging, const QString &AOutput, bool AShapeFile)
{
    const QFileInfo out(AOutput);
    QDir folder = out.absoluteDir();
    const QStringList written = QDir(AStaging).entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : written) {
        std::error_code error;
        std::filesystem::rename(QFile::encodeName(QDir(AStaging).filePath(name)).toStdString(),
                                QFile::encodeName(folder.filePath(name)).toStdString(), error);
        if (error)
            throw EToolboxToolError(QStringLiteral("%1 cannot be written: %2")
                                        .arg(folder.filePath(name), QString::fromLocal8Bit(error.message())));
    }
    if (!AShapeFile)
        return;
    for (const char *ext : ShapeFileParts) {
        const QString name = out.completeBaseName() + u'.' + QLatin1String(ext);
        bool anew = false;
        for (const QString &w : written)
            anew |= w.compare(name, Qt::CaseInsensitive) == 0;
        if (!anew && folder.exists(name) && !folder.remove(name))
            WriteLog(QStringLiteral("ToolboxContourFile: %1 of an earlier output could not be removed")
                         .arg(folder.filePath(name)));
    }
}

} // namespace

namespace toolboxgdal {

QString ContourOutputDriver(const QString &AOutput)
{
    GDALAllRegister();
    const QByteArray ext = QFileInfo(AOutput).suffix().toLower().toUtf8();
    if (ext.isEmpty())
        return {};
    for (int i = 0; i < GDALGetDriverCount(); ++i) {
        GDALDriverH d = GDALGetDriver(i);
        if (!GDALGetMetadataItem(d, GDAL_DCAP_VECTOR, nullptr)
            || (!GDALGetMetadataItem(d, GDAL_DCAP_CREATE, nullptr)
                && !GDALGetMetadataItem(d, GDAL_DCAP_CREATECOPY, nullptr)))
            continue;
        const char *exts = GDALGetMetadataItem(d, GDAL_DMD_EXTENSIONS, nullptr);
        if (!exts)
            exts = GDALGetMetadataItem(d, GDAL_DMD_EXTENSION, nullptr);
        if (!exts)
            continue;
        for (const QByteArray &e : QByteArray(exts).toLower().split(' '))
            if (e == ext)
                return QString::fromUtf8(GDALGetDriverShortName(d));
    }
    return {};
}

bool ToolboxContourFile(const QString &AGridFile, const QString &AOutput, const TekContourSettings &ASettings,
                        TfProgress *AProgress)
{
    if (ASettings.FixedLevels.empty() && !(ASettings.Interval > 0))
        throw EToolboxToolError(QStringLiteral("The contour interval must be above zero"));
    GDALAllRegister();
    CPLErrorReset();
    const TContourDataset src(GDALOpenEx(AGridFile.toUtf8().constData(),
                                         GDAL_OF_RASTER | GDAL_OF_READONLY | GDAL_OF_VERBOSE_ERROR, nullptr, nullptr,
                                         nullptr));
    if (!src)
        throw EToolboxToolError(QStringLiteral("The grid %1 cannot be read: %2").arg(AGridFile, contourGdalMessage()));
    GDALRasterBandH band = GDALGetRasterBand(src.get(), 1);
    if (!band)
        throw EToolboxToolError(QStringLiteral("The grid %1 has no values").arg(AGridFile));
    bool hasNoData = false;
    double noData = 0;
    if (ASettings.HasNoData) {
        hasNoData = true;
        noData = ASettings.NoData;
    } else if (!ASettings.IgnoreNoData) {
        int set = FALSE;
        noData = GDALGetRasterNoDataValue(band, &set);
        hasNoData = set != FALSE;
    }
    // The generator compares the no-data value with the values it reads, and
    // brings it to the precision of a Float32 band first; it reads the feed's
    // doubles, so that is done here for it with the source band's type. A
    // blank node of a Float32 grid whose no-data value is no float (-3.4e38,
    // 1e30) is then blank, as gdal_contour reads it.
    if (hasNoData && GDALGetRasterDataType(band) == GDT_Float32) {
        int clamped = FALSE, rounded = FALSE;
        noData = GDALAdjustValueToDataType(GDT_Float32, noData, &clamped, &rounded);
    }

    const QString driverName = toolboxgdal::ContourOutputDriver(AOutput);
    GDALDriverH driver = driverName.isEmpty() ? nullptr : GDALGetDriverByName(driverName.toUtf8().constData());
    if (!driver)
        throw EToolboxToolError(QStringLiteral("No vector format writes %1").arg(AOutput));
    // The run writes into a folder of its own beside the output, under the
    // output's name (a shape file's layer is named after its file), and the
    // files move into place only when it ends well: a failed or stopped run
    // leaves an earlier output of that name as it was, and no file behind.
    const QFileInfo outInfo(AOutput);
    QTemporaryDir staging(
        outInfo.absoluteDir().filePath(QStringLiteral(".") + outInfo.completeBaseName() + QStringLiteral("-XXXXXX")));
    if (!staging.isValid())
        throw EToolboxToolError(QStringLiteral("%1 cannot be written: %2").arg(AOutput, staging.errorString()));
    const QString staged = QDir(staging.path()).filePath(outInfo.fileName());
    TContourDataset out(GDALCreate(driver, staged.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr));
    if (!out)
        throw EToolboxToolError(QStringLiteral("%1 cannot be written: %2").arg(AOutput, contourGdalMessage()));
    OGRLayerH layer =
        GDALDatasetCreateLayer(out.get(), ASettings.LayerName.toUtf8().constData(), GDALGetSpatialRef(src.get()),
                               ASettings.ThreeD ? wkbLineString25D : wkbLineString, nullptr);
    if (!layer)
        throw EToolboxToolError(QStringLiteral("%1 cannot be written: %2").arg(AOutput, contourGdalMessage()));
    {
        OGRFieldDefnH id = OGR_Fld_Create(ASettings.IdField.toUtf8().constData(), OFTInteger);
        OGR_Fld_SetWidth(id, 8);
        const OGRErr e = OGR_L_CreateField(layer, id, FALSE);
        OGR_Fld_Destroy(id);
        if (e != OGRERR_NONE)
            throw EToolboxToolError(QStringLiteral("%1 cannot be written: %2").arg(AOutput, contourGdalMessage()));
    }
    if (!ASettings.ElevationField.isEmpty()) {
        OGRFieldDefnH elev = OGR_Fld_Create(ASettings.ElevationField.toUtf8().constData(), OFTReal);
        const OGRErr e = OGR_L_CreateField(layer, elev, FALSE);
        OGR_Fld_Destroy(elev);
        if (e != OGRERR_NONE)
            throw EToolboxToolError(QStringLiteral("%1 cannot be written: %2").arg(AOutput, contourGdalMessage()));
    }
    OGRFeatureDefnH defn = OGR_L_GetLayerDefn(layer);
    const int idField = OGR_FD_GetFieldIndex(defn, ASettings.IdField.toUtf8().constData());
    const int elevField = ASettings.ElevationField.isEmpty()
                              ? -1
                              : OGR_FD_GetFieldIndex(defn, ASettings.ElevationField.toUtf8().constData());

    TContourOptions options(nullptr);
    const auto add = [&options](const QByteArray &AOption) {
        options.reset(CSLAddString(options.release(), AOption.constData()));
    };
    if (!ASettings.FixedLevels.empty()) {
        QByteArray levels = "FIXED_LEVELS=";
        for (std::size_t i = 0; i < ASettings.FixedLevels.size(); ++i)
            levels += (i ? "," : "") + contourNumber(ASettings.FixedLevels[i]);
        add(levels);
    } else {
        add("LEVEL_INTERVAL=" + contourNumber(ASettings.Interval));
    }
    if (ASettings.Offset != 0)
        add("LEVEL_BASE=" + contourNumber(ASettings.Offset));
    if (hasNoData)
        add("NODATA=" + contourNumber(noData));
    if (idField >= 0)
        add("ID_FIELD=" + QByteArray::number(idField));
    if (elevField >= 0)
        add("ELEV_FIELD=" + QByteArray::number(elevField));

    const int rows = std::max(1, GDALGetRasterBandYSize(band));
    TContourRun progress;
    CPLErr run = CE_Failure;
    QString runMessage, writeFailure;
    {
        TContourRowFeed feed(band, GDALGetRasterBandXSize(band), GDALGetRasterBandYSize(band));
        TContourFeedDataset fed(src.get(), feed);
        TContourQueuedLayer queued(OGRLayer::FromHandle(layer), progress.Refused);
        std::thread generator([&] {
            CPLErrorReset();
            try {
                run = GDALContourGenerateEx(fed.GetRasterBand(1), OGRLayer::ToHandle(&queued), options.get(),
                                            contourProgress, &progress);
                if (run != CE_None)
                    runMessage = contourGdalMessage();
            } catch (...) {
                LogCaught(QStringLiteral("ToolboxContourFile"), QStringLiteral("the contour generator"));
                run = CE_Failure;
                runMessage = CaughtMessage();
            }
            {
                const std::lock_guard<std::mutex> lock(progress.Mutex);
                progress.Done = true;
            }
            progress.Ended.notify_all();
        });
        // Whatever leaves this scope, the generator ends first (it uses the feed and the layer).
        struct TJoin
        {
            std::thread &Thread;
            TContourRun &Run;
            ~TJoin()
            {
                if (Thread.joinable()) {
                    Run.Stop.store(true);
                    Thread.join();
                }
            }
        } join{generator, progress};
        // The form comes up while the generator makes its first rows.
        if (AProgress)
            AProgress->Initialize(QStringLiteral("Creating isolines"), rows, 1, true, true);
        contourShowProgress(AProgress, rows, progress);
        generator.join();
        writeFailure = queued.Finish(progress.Stop.load());
    }
    // A line the output refused ends the run with the driver's message.
    if (!writeFailure.isEmpty()) {
        run = CE_Failure;
        runMessage = writeFailure;
    }
    // Closing writes what the driver still holds; a failure there shows as the last error.
    CPLErrorReset();
    GDALClose(out.release());
    const bool closed = CPLGetLastErrorType() != CE_Failure && CPLGetLastErrorType() != CE_Fatal;
    if (progress.Stop.load()) {
        WriteLog(QStringLiteral("ToolboxContourFile: stopped, nothing written to %1").arg(AOutput));
        return false;
    }
    if (run != CE_None || !closed)
        throw EToolboxToolError(QStringLiteral("The contour lines of %1 could not be written to %2: %3")
                                    .arg(AGridFile, AOutput, run != CE_None ? runMessage : contourGdalMessage()));
    contourMoveIntoPlace(staging.path(), AOutput, driverName == QLatin1String("ESRI Shapefile"));
    return true;
}

} // namespace toolboxgdal
