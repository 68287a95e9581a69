// Contour lines of a raster file, drawn by GDAL's contour generator in this
// process and written to a vector file.
#include "ekToolboxGridEngines.h"

#include "kvLog.h"
#include "qmProgress.h"

#include <cpl_error.h>
#include <cpl_string.h>
#include <gdal.h>
#include <gdal_alg.h>
#include <ogr_api.h>

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <memory>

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

// The rows done as the generator reports them, on the progress form; its Stop ends the run.
struct TContourProgress
{
    TfProgress *Form = nullptr;
    int Rows = 0;
    int Interval = 1;
    int LastShown = -1;
    bool Stopped = false;
};

int CPL_STDCALL contourProgress(double AComplete, const char *, void *AArg)
{
    auto *p = static_cast<TContourProgress *>(AArg);
    if (!p->Form)
        return TRUE;
    const int rows = std::clamp(static_cast<int>(std::lround(AComplete * p->Rows)), 0, p->Rows);
    // The form refreshes (and lets the Stop button through) at multiples of its interval only.
    const int shown = rows - rows % p->Interval;
    if (shown != p->LastShown) {
        p->LastShown = shown;
        p->Form->Update(shown);
    }
    if (p->Form->Stopped())
        p->Stopped = true;
    return p->Stopped ? FALSE : TRUE;
}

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
    progress.Interval = std::max(1, progress.Rows / 100);
    if (AProgress)
        AProgress->Initialize(QStringLiteral("Creating isolines"), progress.Rows, progress.Interval, true, true);
    CPLErrorReset();
    const CPLErr run = GDALContourGenerateEx(band, layer, options.get(), contourProgress, &progress);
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
