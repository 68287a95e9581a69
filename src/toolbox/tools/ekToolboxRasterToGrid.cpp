// Raster files read and warped by GDAL (with PROJ) into single-precision grids.
#include "ekToolboxGridEngines.h"

#include "qmGrid.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal.h>
#include <gdal_utils.h>
#include <gdalwarper.h>
#include <ogr_srs_api.h>

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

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

bool ToolboxRasterToGrid(const QString &AFileName, double ANodeSpacing, int AOutputEpsg, TGrid &AGrid, QString &AError)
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
    AGrid.InitGrid(minX, maxY - (sy - 1) * spacing, minX + (sx - 1) * spacing, maxY, sx, sy);
    float *values = AGrid.ValuesSingle();
    // The raster is warped straight into the grid's values, through a memory
    // raster whose first band is them (northern row first; the rows are
    // turned afterwards); further bands of the raster go to bands of its own.
    {
        TRasterDataset out(GDALCreate(GDALGetDriverByName("MEM"), "", sx, sy, 0, GDT_Float32, nullptr));
        auto *o = static_cast<GDALDatasetH>(out.get());
        bool ok = o != nullptr;
        for (int b = 1; ok && b <= std::max(GDALGetRasterCount(h), 1); ++b) {
            QByteArray pointer = "DATAPOINTER=" + QByteArray::number(reinterpret_cast<quintptr>(values));
            char *options[] = {pointer.data(), nullptr};
            ok = GDALAddBand(o, GDT_Float32, b == 1 ? options : nullptr) == CE_None;
        }
        double gt[6] = {west, spacing, 0, north, 0, -spacing};
        ok = ok && GDALSetGeoTransform(o, gt) == CE_None;
        if (ok && !outWkt.isEmpty())
            ok = GDALSetProjection(o, outWkt.constData()) == CE_None;
        const char *args[] = {"-r", "bilinear", "-dstnodata", "-99999", "-wo", "INIT_DEST=NO_DATA", nullptr};
        GDALWarpAppOptions *opts = ok ? GDALWarpAppOptionsNew(const_cast<char **>(args), nullptr) : nullptr;
        int usageError = 0;
        GDALDatasetH srcs[1] = {h};
        ok = opts && GDALWarp(nullptr, o, 1, srcs, opts, &usageError) != nullptr;
        if (opts)
            GDALWarpAppOptionsFree(opts);
        if (!ok) {
            AError = QStringLiteral("Cannot warp ") + AFileName + QStringLiteral(": ")
                     + QString::fromUtf8(CPLGetLastErrorMsg());
            AGrid = TGrid(TGridValueType::gvtSingle);
            return false;
        }
    }
    src.reset();
    // Node row 0 is the southern one; -99999 and what is not a number are blank.
    const auto blank = [](float &AValue) {
        if (AValue == -99999.0f || !std::isfinite(AValue))
            AValue = TGrid::SingleBlank;
    };
    for (int lo = 0, hi = sy - 1; lo <= hi; ++lo, --hi) {
        float *a = values + static_cast<std::int64_t>(lo) * sx;
        float *b = values + static_cast<std::int64_t>(hi) * sx;
        for (int x = 0; x < sx; ++x) {
            blank(a[x]);
            if (a != b) {
                blank(b[x]);
                std::swap(a[x], b[x]);
            }
        }
    }
    AGrid.ResetValueProperties();
    return true;
}
