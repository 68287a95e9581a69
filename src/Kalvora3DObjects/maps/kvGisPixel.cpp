// Pixel layers: pictures and grids read through GDAL, painted with QPainter.
#include "kvGis.h"

#include <gdal_priv.h>

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr int MaxReadSide = 4096; // larger rasters are read at a reduced size
}

void TkvGisLayerPixel::SetPicture(const QImage &image, const TkvGisExtent &extent)
{
    FImage = image.convertToFormat(QImage::Format_ARGB32);
    FExtent = extent;
    // Without grid values ApplyZones returns at once, so a later call cannot paint a former grid
    // over this picture.
    FGridValues.clear();
}

// Reads the raster at a reduced size where needed. A grid keeps its numbers in FGridValues and
// gets its picture from ApplyZones; other rasters are turned into FImage directly and keep no
// numbers.
void TkvGisLayerPixel::Open()
{
    GDALAllRegister();
    const QByteArray path = Path.toUtf8();
    GDALDatasetUniquePtr ds(GDALDataset::Open(path.constData(), GDAL_OF_RASTER | GDAL_OF_READONLY));
    if (!ds)
        throw EKvGisError(
            QStringLiteral("Cannot open raster %1: %2").arg(Path, QString::fromUtf8(CPLGetLastErrorMsg())));
    const int W = ds->GetRasterXSize(), H = ds->GetRasterYSize();
    const int bands = ds->GetRasterCount();
    if (W <= 0 || H <= 0 || bands <= 0)
        throw EKvGisError(QStringLiteral("The raster %1 holds no picture").arg(Path));
    double gt[6] = {0, 1, 0, static_cast<double>(H), 0, -1};
    const bool georef = ds->GetGeoTransform(gt) == CE_None;
    // GetGeoTransform may overwrite gt even when it fails, so the pixel grid is set again: one
    // unit per pixel, with the first row at the top (y = H).
    if (!georef) {
        gt[0] = 0;
        gt[1] = 1;
        gt[2] = 0;
        gt[3] = H;
        gt[4] = 0;
        gt[5] = -1;
    }
    // With gt = {500, 2, 0, 1000, 0, -2} and a raster of 100 x 50 the extent runs from 500 to 700
    // in x and from 900 to 1000 in y.
    FExtent = {gt[0], gt[3] + H * gt[5], gt[0] + W * gt[1], gt[3]};
    if (FExtent.YMin > FExtent.YMax)
        std::swap(FExtent.YMin, FExtent.YMax);
    // A coordinate system set before Open wins over the one named in the file.
    if (const char *wkt = ds->GetProjectionRef(); wkt && *wkt && Epsg <= 0)
        Epsg = TkvGisCS::EpsgFromWkt(QString::fromUtf8(wkt));

    // One factor for both sides keeps the proportions: 10000 x 5000 gives 0.4096 and so 4096 x
    // 2048. Small rasters are not enlarged, and the lower bound of 1 keeps a very thin raster from
    // losing its short side.
    const double scale = std::min(1.0, static_cast<double>(MaxReadSide) / std::max(W, H));
    const int w = std::max(1, static_cast<int>(std::lround(W * scale)));
    const int h = std::max(1, static_cast<int>(std::lround(H * scale)));

    GDALRasterBand *b1 = ds->GetRasterBand(1);
    // In effect a single band of a type other than byte: such values are measurements to be
    // coloured by zones, whereas bytes are taken as picture content.
    const bool isGrid = bands == 1 && (b1->GetRasterDataType() != GDT_Byte || !b1->GetColorTable())
                        && b1->GetRasterDataType() != GDT_Byte;
    FGridValues.clear();
    if (isGrid) {
        FGridW = w;
        FGridH = h;
        FGridValues.assign(static_cast<std::size_t>(w) * h, 0.f);
        // Read in strips, the band's cached blocks dropped after each: a big
        // grid never sits in GDAL's block cache beside its layer.
        constexpr int StripRows = 256;
        for (int y0 = 0; y0 < h; y0 += StripRows) {
            const int rows = std::min(StripRows, h - y0);
            GDALRasterIOExtraArg extra;
            INIT_RASTERIO_EXTRA_ARG(extra);
            // Lets GDAL resample from the fractional window below, so that strips of a reduced
            // grid join without a shift. For H = 5000 and h = 4096 the second strip starts at row
            // 312.5 and ends at 625; the whole-row window passed to RasterIO is then 312 to 625.
            extra.bFloatingPointWindowValidity = TRUE;
            extra.dfXOff = 0;
            extra.dfXSize = W;
            extra.dfYOff = static_cast<double>(y0) * H / h;
            extra.dfYSize = static_cast<double>(rows) * H / h;
            const int yOff = std::clamp(static_cast<int>(std::floor(extra.dfYOff)), 0, H - 1);
            const int yEnd = std::clamp(static_cast<int>(std::ceil(extra.dfYOff + extra.dfYSize)), yOff + 1, H);
            const CPLErr read =
                b1->RasterIO(GF_Read, 0, yOff, W, yEnd - yOff, FGridValues.data() + static_cast<std::size_t>(y0) * w, w,
                             rows, GDT_Float32, 0, 0, &extra);
            b1->FlushCache();
            if (read != CE_None)
                throw EKvGisError(QStringLiteral("Cannot read %1").arg(Path));
        }
        int hasNoData = 0;
        const double noData = b1->GetNoDataValue(&hasNoData);
        FGridMin = 1e308;
        FGridMax = -1e308;
        // The cells are floats, so the no-data value is narrowed to float before the comparison: a
        // double such as -9999.1 would not equal its own rounded copy in a cell. Blanks become NaN
        // and stay out of the minimum and maximum.
        for (float &v : FGridValues) {
            // Surfer's blank value and the file's no-data value are blanks.
            if (!std::isfinite(v)
                || (hasNoData && (v == static_cast<float>(noData) || (std::isnan(noData) && std::isnan(v))))
                || (v >= 1.7e38f && v <= 1.71e38f)) {
                v = std::numeric_limits<float>::quiet_NaN();
                continue;
            }
            FGridMin = std::min(FGridMin, static_cast<double>(v));
            FGridMax = std::max(FGridMax, static_cast<double>(v));
        }
        ApplyZones();
        return;
    }
    QImage img(w, h, QImage::Format_ARGB32);
    // A picture that cannot be allocated comes back null, and the reads below would then write
    // through a null pointer.
    if (img.isNull())
        throw EKvGisError(QStringLiteral("The picture of %1 is too large to hold").arg(Path));
    if (bands >= 3) {
        // The bands go straight into the picture's pixels, each band to its
        // byte of them: red, green, blue and, when the fourth band is marked
        // as alpha, alpha (else every pixel is made opaque first).
        const bool alpha = bands >= 4 && ds->GetRasterBand(4)->GetColorInterpretation() == GCI_AlphaBand;
        // Three bands fill three of the four bytes of a pixel; the alpha byte keeps what this fill
        // puts there.
        if (!alpha)
            img.fill(qRgba(0, 0, 0, 255));
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
        // An ARGB32 pixel's bytes: blue, green, red, alpha.
        int bandMap[4] = {3, 2, 1, 4};
        GByte *first = img.bits();
#else
        // Alpha, red, green, blue.
        int bandMap[4] = {4, 1, 2, 3};
        // Shifts the map to {1, 2, 3, 3}, of which the first three entries are used; the read then
        // starts one byte in, behind alpha.
        if (!alpha)
            std::copy(bandMap + 1, bandMap + 4, bandMap);
        GByte *first = img.bits() + (alpha ? 0 : 1);
#endif
        // Pixels lie 4 bytes apart and bands 1 byte apart, so the first entry of bandMap lands in
        // the first byte of each pixel, the second in the next one.
        if (ds->RasterIO(GF_Read, 0, 0, W, H, first, w, h, GDT_Byte, alpha ? 4 : 3, bandMap, 4, img.bytesPerLine(), 1,
                         nullptr)
            != CE_None)
            throw EKvGisError(QStringLiteral("Cannot read %1").arg(Path));
    } else {
        // One band: its bytes through its colour table, or as grey.
        std::vector<GByte> buf(static_cast<std::size_t>(w) * h);
        // A raster of two bands comes here as well and shows its first band.
        if (b1->RasterIO(GF_Read, 0, 0, W, H, buf.data(), w, h, GDT_Byte, 0, 0) != CE_None)
            throw EKvGisError(QStringLiteral("Cannot read %1").arg(Path));
        const GDALColorTable *ct = b1->GetColorTable();
        int hasNoData = 0;
        const double noData = b1->GetNoDataValue(&hasNoData);
        // The 256 colours a byte can take, looked up once.
        QRgb colours[256];
        for (int v = 0; v < 256; ++v) {
            // Tested before the colour table, so a no-data byte is transparent even when the table
            // gives it a colour.
            if (hasNoData && v == static_cast<int>(noData)) {
                colours[v] = qRgba(0, 0, 0, 0);
            } else if (ct && v < ct->GetColorEntryCount()) {
                const GDALColorEntry *e = ct->GetColorEntry(v);
                colours[v] = qRgba(e->c1, e->c2, e->c3, e->c4);
            } else {
                colours[v] = qRgba(v, v, v, 255);
            }
        }
        for (int y = 0; y < h; ++y) {
            auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
            const GByte *src = buf.data() + static_cast<std::size_t>(y) * w;
            for (int x = 0; x < w; ++x)
                line[x] = colours[src[x]];
        }
    }
    FImage = img;
}

// Builds FImage anew from the kept grid values, so changed zones can be applied without reading
// the file again. Does nothing for a layer that holds a picture.
void TkvGisLayerPixel::ApplyZones()
{
    if (FGridValues.empty())
        return;
    struct Zone
    {
        double lo, hi;
        QRgb c;
    };
    std::vector<Zone> zones;
    // A zone line is "low,high,colour": "0,100,255" paints 0 to 100 in opaque red, as the lowest
    // byte is red. Lines with fewer than three entries or with an unreadable number are passed
    // over.
    for (const QString &line : Params.AltitudeMapZones) {
        const QStringList p = line.split(QLatin1Char(','));
        if (p.size() < 3)
            continue;
        bool a, b, c;
        const double lo = p[0].toDouble(&a), hi = p[1].toDouble(&b);
        const qlonglong col = p[2].toLongLong(&c);
        if (a && b && c) // colour as a TColor integer: 0x00BBGGRR
            zones.push_back({lo, hi, qRgba(col & 0xFF, (col >> 8) & 0xFF, (col >> 16) & 0xFF, 255)});
    }
    QImage img(FGridW, FGridH, QImage::Format_ARGB32);
    const double range = FGridMax - FGridMin;
    for (int y = 0; y < FGridH; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < FGridW; ++x) {
            const float v = FGridValues[static_cast<std::size_t>(y) * FGridW + x];
            if (std::isnan(v)) {
                line[x] = qRgba(0, 0, 0, 0); // blanks are transparent by alpha
                continue;
            }
            if (!zones.empty()) {
                // Both bounds belong to a zone, so a value on a shared bound takes the zone listed
                // first. A value outside the zones stays transparent.
                QRgb c = qRgba(0, 0, 0, 0);
                for (const Zone &z : zones)
                    if (v >= z.lo && v <= z.hi) {
                        c = z.c;
                        break;
                    }
                line[x] = c;
            } else {
                // From 10 to 20 the value 15 gives int(127.5) = 127. A flat grid has no range to
                // divide by and is painted white.
                const int g = range > 0 ? static_cast<int>(255.0 * (v - FGridMin) / range) : 255;
                line[x] = qRgba(g, g, g, 255);
            }
        }
    }
    FImage = img;
}

QImage TkvGisLayerPixel::GetBitmap(const TkvGisExtent &extent, int w, int h) const
{
    QImage out(std::max(1, w), std::max(1, h), QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    if (FImage.isNull() || extent.Width() <= 0 || extent.Height() <= 0)
        return out;
    QPainter p(&out);
    // For 200 x 100 pixels over 100 x 100 units zoom is 2 and the painter's vertical scale 0.5:
    // Paint lays out 200 units downwards, which end up as 100 pixels.
    const double zoom = w / extent.Width();
    // Vertical zoom may differ: scale the painter.
    p.scale(1.0, (h / extent.Height()) / zoom);
    const_cast<TkvGisLayerPixel *>(this)->Paint(p, extent, zoom, extent.XMin, extent.YMax);
    return out;
}

void TkvGisLayerPixel::Paint(QPainter &painter, const TkvGisExtent &visible, double zoom, double originX,
                             double originY)
{
    if (!Active || FImage.isNull() || !FExtent.Intersects(visible) || FExtent.Width() <= 0 || FExtent.Height() <= 0)
        return;
    const TkvGisExtent part = FExtent.Intersected(visible);
    const double sx = FImage.width() / FExtent.Width();
    const double sy = FImage.height() / FExtent.Height();
    // Row 0 of the picture lies at YMax, so the source's top is measured downwards from there.
    // Cutting source and target to the same visible part keeps them aligned.
    const QRectF source((part.XMin - FExtent.XMin) * sx, (FExtent.YMax - part.YMax) * sy, part.Width() * sx,
                        part.Height() * sy);
    const QRectF target((part.XMin - originX) * zoom, (originY - part.YMax) * zoom, part.Width() * zoom,
                        part.Height() * zoom);
    painter.save();
    // Transparency is a percentage of opacity here: 100 paints the picture in full, 0 hides it. It
    // multiplies what the painter already has.
    painter.setOpacity(painter.opacity() * Params.Transparency / 100.0);
    painter.drawImage(target, FImage, source);
    painter.restore();
}
