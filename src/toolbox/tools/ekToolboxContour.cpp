// Contour lines of a raster file, drawn by GDAL's contour generator in this
// process and written to a vector file. The generator takes the rows one
// after the other; a reader thread reads them from the file ahead of it, so
// the reading of the file and the contouring overlap.
#include "ekToolboxGridEngines.h"

#include "kvLog.h"
#include "qmProgress.h"

#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal.h>
#include <gdal_alg.h>
#include <gdal_priv.h>
#include <ogr_api.h>

#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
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

QString contourGdalMessage()
{
    const char *m = CPLGetLastErrorMsg();
    return m && *m ? QString::fromUtf8(m) : QStringLiteral("unknown GDAL error");
}

// The rows done as the generator reports them, on the progress form; its Stop
// ends the run. A refresh repaints the form and runs the pending events, which
// costs more than contouring many rows: the form is refreshed at most every
// RefreshEvery (and at the start), so a click on Stop gets through within that
// time, and the Stop flag is looked at on every row.
struct TContourProgress
{
    static constexpr std::chrono::milliseconds RefreshEvery{100};
    TfProgress *Form = nullptr;
    int Rows = 0;
    bool Refreshed = false;
    std::chrono::steady_clock::time_point NextRefresh;
    bool Stopped = false;
};

int CPL_STDCALL contourProgress(double AComplete, const char *, void *AArg)
{
    auto *p = static_cast<TContourProgress *>(AArg);
    if (!p->Form)
        return TRUE;
    const auto now = std::chrono::steady_clock::now();
    if (!p->Refreshed || now >= p->NextRefresh) {
        p->Refreshed = true;
        p->NextRefresh = now + TContourProgress::RefreshEvery;
        p->Form->Update(std::clamp(static_cast<int>(std::lround(AComplete * p->Rows)), 0, p->Rows));
    }
    if (p->Form->Stopped())
        p->Stopped = true;
    return p->Stopped ? FALSE : TRUE;
}

// The rows of the source band, read in order by a thread of its own into a
// ring of rows ahead of the generator. A row no longer in the ring is read
// from the source again (the generator reads each row once, in order).
class TContourRowFeed
{
public:
    static constexpr int RingRows = 256;

    TContourRowFeed(GDALRasterBandH ASource, int ANumX, int ANumY)
        : FSource(ASource), FNumX(ANumX), FNumY(ANumY), FRing(static_cast<std::size_t>(RingRows) * ANumX)
    {
        FReader = std::thread([this] { Read(); });
    }
    ~TContourRowFeed()
    {
        {
            const std::lock_guard<std::mutex> lock(FMutex);
            FQuit = true;
        }
        FWake.notify_all();
        FReader.join();
    }
    TContourRowFeed(const TContourRowFeed &) = delete;
    TContourRowFeed &operator=(const TContourRowFeed &) = delete;

    // Row AY (0 at the top) as doubles.
    CPLErr Row(int AY, double *AOut)
    {
        std::unique_lock<std::mutex> lock(FMutex);
        // A row further ahead than the ring holds lets the reader go on past the rows before it.
        if (AY - RingRows + 1 > FNeeded) {
            FNeeded = AY - RingRows + 1;
            FWake.notify_all();
        }
        FWake.wait(lock, [&] { return FRead > AY || FFailed; });
        // The slot of row FRead - RingRows may be being overwritten by now.
        if (AY <= FRead - RingRows) {
            lock.unlock();
            return ReadSource(AY, AOut);
        }
        if (FFailed && FRead <= AY)
            return CE_Failure;
        std::memcpy(AOut, &FRing[static_cast<std::size_t>(AY % RingRows) * FNumX],
                    sizeof(double) * static_cast<std::size_t>(FNumX));
        if (AY + 1 > FNeeded) {
            FNeeded = AY + 1; // rows before it may be overwritten
            FWake.notify_all();
        }
        return CE_None;
    }

private:
    CPLErr ReadSource(int AY, double *AOut)
    {
        const std::lock_guard<std::mutex> lock(FSourceMutex);
        return GDALRasterIO(FSource, GF_Read, 0, AY, FNumX, 1, AOut, FNumX, 1, GDT_Float64, 0, 0);
    }

    void Read()
    {
        for (int y = 0; y < FNumY; ++y) {
            {
                std::unique_lock<std::mutex> lock(FMutex);
                FWake.wait(lock, [&] { return FQuit || y - FNeeded < RingRows; });
                if (FQuit)
                    return;
            }
            // The slot of row y is free: the generator has taken every row it held.
            const CPLErr e = ReadSource(y, &FRing[static_cast<std::size_t>(y % RingRows) * FNumX]);
            {
                const std::lock_guard<std::mutex> lock(FMutex);
                if (e != CE_None)
                    FFailed = true;
                else
                    FRead = y + 1;
            }
            FWake.notify_all();
            if (e != CE_None)
                return;
        }
    }

    GDALRasterBandH FSource;
    const int FNumX, FNumY;
    std::vector<double> FRing;
    std::mutex FMutex, FSourceMutex;
    std::condition_variable FWake;
    int FRead = 0;   // rows in the ring so far
    int FNeeded = 0; // the rows before it may be overwritten (the generator has taken them)
    bool FFailed = false, FQuit = false;
    std::thread FReader;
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

} // namespace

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

    const QString driverName = ContourOutputDriver(AOutput);
    GDALDriverH driver = driverName.isEmpty() ? nullptr : GDALGetDriverByName(driverName.toUtf8().constData());
    if (!driver)
        throw EToolboxToolError(QStringLiteral("No vector format writes %1").arg(AOutput));
    TContourDataset out(GDALCreate(driver, AOutput.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr));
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

    TContourProgress progress;
    progress.Form = AProgress;
    progress.Rows = std::max(1, GDALGetRasterBandYSize(band));
    if (AProgress)
        AProgress->Initialize(QStringLiteral("Creating isolines"), progress.Rows, 1, true, true);
    CPLErrorReset();
    CPLErr run = CE_None;
    {
        TContourRowFeed feed(band, GDALGetRasterBandXSize(band), GDALGetRasterBandYSize(band));
        TContourFeedDataset fed(src.get(), feed);
        run = GDALContourGenerateEx(fed.GetRasterBand(1), layer, options.get(), contourProgress, &progress);
    }
    const QString runMessage = run == CE_None ? QString() : contourGdalMessage();
    // Closing writes what the driver still holds; a failure there shows as the last error.
    CPLErrorReset();
    GDALClose(out.release());
    const bool closed = CPLGetLastErrorType() != CE_Failure && CPLGetLastErrorType() != CE_Fatal;
    if (progress.Stopped) {
        WriteLog(QStringLiteral("ToolboxContourFile: stopped, %1 removed").arg(AOutput));
        GDALDeleteDataset(driver, AOutput.toUtf8().constData());
        return false;
    }
    if (run != CE_None || !closed)
        throw EToolboxToolError(QStringLiteral("The contour lines of %1 could not be written to %2: %3")
                                    .arg(AGridFile, AOutput, run != CE_None ? runMessage : contourGdalMessage()));
    return true;
}
