/*
 * Draws the document pictures of a chart series at their elevations, beside the bar or point they
 * belong to. DrawSubItemPictures finds the sub-items and their chart position,
 * drawSubItemPartPictures filters them and maps elevations to pixels, and ProfilePictureRect turns
 * the result into a rectangle. The images come from subItemPicture, which keeps them in one static
 * cache shared by all calls.
 */
#include "kvProfileSubItemPictures.h"

#include "kvCylinderStacks.h"
#include "kvProfileSeriesPoints.h"
#include "kvProfileSeriesStacks.h"

#include <QCache>
#include <QDateTime>
#include <QFileInfo>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Pictures read from disk, by file and modification time (cost in KiB).
QCache<QString, QImage> &subItemPictureCache()
{
    // Costs are given in KiB, so the limit is 256 MiB.
    static QCache<QString, QImage> cache(256 * 1024);
    return cache;
}

// The returned image belongs to the cache. A later insert may evict it, so it must be used before
// the next picture is asked for. Null means no file, an unreadable picture or one too large to
// cache.
const QImage *subItemPicture(const QString &AFileName)
{
    const QFileInfo info(AFileName);
    if (AFileName.isEmpty() || !info.isFile())
        return nullptr;
    // With the modification time in the key, an edited file misses its old entry and is read
    // again.
    const QString key =
        info.absoluteFilePath() + QLatin1Char('|') + QString::number(info.lastModified().toMSecsSinceEpoch());
    if (const QImage *cached = subItemPictureCache().object(key))
        return cached;
    auto image = std::make_unique<QImage>(AFileName);
    if (image->isNull())
        return nullptr;
    const int cost = std::max<qsizetype>(1, image->sizeInBytes() / 1024);
    const QImage *result = image.get();
    // insert takes ownership and has already deleted the image when it refuses, so result must not
    // be used then.
    if (!subItemPictureCache().insert(key, image.release(), cost))
        return nullptr; // larger than the whole cache
    return result;
}

} // namespace

QRectF ProfilePictureRect(TekSubPlanePositionH APosition, double AX, double ABarWidth, double ATop, double ABottom,
                          int APictureWidth, int APictureHeight)
{
    if (APictureWidth <= 0 || APictureHeight <= 0)
        return {};
    const double top = std::min(ATop, ABottom);
    const double height = std::fabs(ABottom - ATop);
    // A 400 x 200 picture over a height of 100 pixels becomes 200 wide. With AX at 300 and a bar
    // of 20 it starts at 314 on the right, at 86 on the left and at 200 when centred.
    const double width = height * APictureWidth / APictureHeight;
    double left = AX + ABarWidth / 2 + ProfilePictureGap;
    if (APosition == TekSubPlanePositionH::spphLeft)
        left = AX - ABarWidth / 2 - ProfilePictureGap - width;
    else if (APosition == TekSubPlanePositionH::spphCenter)
        left = AX - width / 2;
    return QRectF(left, top, width, height);
}

namespace {
// The document pictures of one part's sub-items at a chart position.
void drawSubItemPartPictures(TekSubItems *AItems, double AX, double ABarWidth, QPainter &APainter,
                             const IekChartAxisMap &AMap);
} // namespace

void DrawSubItemPictures(const TekChartSeries &ASeries, QPainter &APainter, const IekChartAxisMap &AMap)
{
    if (const auto *points = dynamic_cast<const TekChartSeriesXYZ *>(&ASeries)) {
        // The documents at the points of a point set, beside each point shown.
        if (!points->Active || !points->KvXYZPoints)
            return;
        const std::vector<TekXYZPointInfo> &infos = points->XYZPointInfos();
        // The sub-items are looked up by the info's Index, not by the position i in the chart.
        for (int i = 0; i < points->Count() && i < int(infos.size()); ++i)
            if (TekSubItems *items = points->KvXYZPoints->PointSubItems(infos[size_t(i)].Index))
                drawSubItemPartPictures(items, AMap.XToPixel(points->XValue(i)), 0, APainter, AMap);
        return;
    }
    const auto *series = dynamic_cast<const TekChartSeriesCylinderStack *>(&ASeries);
    if (!series || !series->Active || !series->CylinderStack)
        return;
    TekKvStackSubItemsHost *host = series->CylinderStack->SubItemsHost(false);
    TekSubItems *items = host ? host->SubItems() : nullptr;
    if (!items)
        return;
    drawSubItemPartPictures(items, AMap.XToPixel(series->FencePos), series->BarWidth, APainter, AMap);
}

namespace {
void drawSubItemPartPictures(TekSubItems *AItems, double AX, double ABarWidth, QPainter &APainter,
                             const IekChartAxisMap &AMap)
{
    TekSubItems *items = AItems;
    const double x = AX;
    APainter.save();
    APainter.setClipRect(AMap.PlotRect());
    for (int i = 0; i < items->ItemCount(); ++i) {
        auto *item = dynamic_cast<TekSubItemPlaneDoc *>(items->Item(i));
        auto *so = item ? dynamic_cast<TekSubObjectPlane *>(item->SubObject()) : nullptr;
        if (!so || !so->Active() || !so->ProfileVisible())
            continue;
        const QImage *image = subItemPicture(item->URL);
        if (!image)
            continue;
        const QRectF r = ProfilePictureRect(so->ProfilePositionH, x, ABarWidth, AMap.YToPixel(item->ZMax),
                                            AMap.YToPixel(item->ZMin), image->width(), image->height());
        // A picture whose top and bottom fall on the same height has an empty rectangle and is
        // left out.
        if (!r.isEmpty())
            APainter.drawImage(r, *image);
    }
    APainter.restore();
}
} // namespace
