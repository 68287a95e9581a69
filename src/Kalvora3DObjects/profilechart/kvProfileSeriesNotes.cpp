/*
 * Places the pictures of notes, logs and graphs in the profile chart, each with a polygon for
 * finding it under the mouse. A series turns its item's position into two pixel rectangles: the
 * full one sizes the picture, and the one cropped to the plot tells whether to draw. Logs and
 * graphs keep a painted bitmap that is renewed when its pixel size changes; notes ask their
 * annotation for the picture at each draw. The builders empty and refill their series lists, with
 * logs and graphs sharing one template through small traits classes. A series whose polygon has
 * not been made is not drawn.
 */
#include "kvProfileSeriesNotes.h"

#include "ekKvFenceProfileAnnotations.h"
#include "kvFenceProfile.h"
#include "kvGraphs.h"
#include "kvLogs.h"
#include "kvProfileChartCore.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Gives an empty rectangle when the two do not meet, which the Draw methods take as nothing to
// paint.
QRect Cropped(const QRect &AFull, const QRect &APlot)
{
    return AFull.intersected(APlot);
}

// The picture stretched over ADest, clipped to the plotting rectangle.
void DrawPicture(QPainter &APainter, const IekChartAxisMap &AMap, const QRect &ADest, const QImage &APicture)
{
    if (APicture.isNull() || ADest.width() <= 0 || ADest.height() <= 0)
        return;
    APainter.save();
    // Intersecting keeps a clip the painter already had, and save and restore stop the clip and
    // the render hint from leaking into later drawing.
    APainter.setClipRect(AMap.PlotRect(), Qt::IntersectClip);
    APainter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    APainter.drawImage(ADest, APicture);
    APainter.restore();
}

// White ($FFFFFF) made transparent.
QImage WhiteTransparent(const QImage &AImage)
{
    // This format stores each pixel as one QRgb with alpha, which the row access below depends on.
    QImage r = AImage.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < r.height(); ++y) {
        // The mask leaves alpha out, so exact white is cleared whatever its alpha, while a near
        // white such as 0xFEFFFF stays.
        auto *row = reinterpret_cast<QRgb *>(r.scanLine(y));
        for (int x = 0; x < r.width(); ++x)
            if ((row[x] & 0x00FFFFFF) == 0x00FFFFFF)
                row[x] = 0;
    }
    return r;
}

// A hit rectangle over the pixel rectangle, in axis values.
void AddHitRect(TekChartSeriesPolygons &ASeries, const IekChartAxisMap &AMap, const QRect &ARect, const QString &AID)
{
    // QRect's right and bottom name the last pixel inside: left 10 with width 5 has right 14, so 1
    // is added to reach the outer edge at 15.
    ASeries.AddRect(AMap.PixelToX(ARect.left()), AMap.PixelToY(ARect.bottom() + 1), AMap.PixelToX(ARect.right() + 1),
                    AMap.PixelToY(ARect.top()), clNone, AID, true);
}

// Pixels between the picture and its place on the distance axis: in scene
// units through the axis, or in pixels.
int PictureOffset(const IekChartAxisMap &AMap, double AFencePos, bool AInSceneUnits, double ACenterOffset)
{
    // The result is a size without sign; the side comes from PictureSpan. If 10 scene units cover
    // 40 pixels, an offset of 5 units gives 20.
    const double cx = AMap.XToPixel(AFencePos);
    if (AInSceneUnits)
        return int(std::lround(std::abs(cx - AMap.XToPixel(AFencePos - ACenterOffset))));
    const int c = int(std::lround(cx));
    // In pixels the offset is rounded relative to the rounded centre: 300 and 7.6 give 300 - 292 =
    // 8.
    return std::abs(c - int(std::lround(double(c) - ACenterOffset)));
}

// Left and right pixel of a picture w wide placed at c by the position
// (1 left of the place, 2 centred on it, 3 right of it; 0 starts at it).
std::pair<int, int> PictureSpan(int c, int w, int o, int APosition)
{
    // For c = 200, w = 50 and o = 10 the spans are 140..190, 175..225 and 210..260 for positions 1
    // to 3, and 200..250 otherwise. Centring rounds both halves, so an odd width of 51 becomes 52.
    switch (APosition) {
    case 1: return {c - o - w, c - o};
    case 2: return {c - int(std::lround(w / 2.0)), c + int(std::lround(w / 2.0))};
    case 3: return {c + o, c + o + w};
    default: return {c, c + w};
    }
}

} // namespace

// ---- a note ---------------------------------------------------------------------------

void TekChartSeriesAnnotation::UpdateRects(const IekChartAxisMap &AMap)
{
    // Reset first, so a series without a note ends up with empty rectangles.
    RectFull = QRect();
    RectCrop = QRect();
    if (!Annotation)
        return;
    const int l = int(std::lround(AMap.XToPixel(Annotation->Left)));
    const int r = int(std::lround(AMap.XToPixel(Annotation->Right)));
    const int t = int(std::lround(AMap.YToPixel(Annotation->Top)));
    const int b = int(std::lround(AMap.YToPixel(Annotation->Bottom)));
    // Pixel rows grow downwards, so min and max put the corners in order whichever way an axis
    // runs. QRect includes both corner points, hence the - 1: edges 100 and 150 become 100..149,
    // 50 pixels wide.
    RectFull = QRect(QPoint(std::min(l, r), std::min(t, b)), QPoint(std::max(l, r) - 1, std::max(t, b) - 1));
    RectCrop = Cropped(RectFull, AMap.PlotRect());
}

void TekChartSeriesAnnotation::UpdatePolygon(const IekChartAxisMap &AMap)
{
    // Cleared before the note is tested, so without one the count stays 0 and Draw skips the
    // series.
    Clear();
    UpdateRects(AMap);
    if (!Annotation)
        return;
    // The note's own corners, so that the hit area does not drift with rounding.
    AddRect(Annotation->Left, Annotation->Bottom, Annotation->Right, Annotation->Top, clNone, Annotation->ID, true);
}

void TekChartSeriesAnnotation::Draw(QPainter &APainter, const IekChartAxisMap &AMap) const
{
    if (!Annotation || Count() == 0)
        return;
    // Draw is const, but the rectangles are cached members that have to follow the axes of this
    // very paint.
    auto *self = const_cast<TekChartSeriesAnnotation *>(this);
    self->UpdateRects(AMap);
    if (RectCrop.isEmpty())
        return;
    DrawPicture(APainter, AMap, RectFull, Annotation->TransparentBitmap());
}

// ---- a log ----------------------------------------------------------------------------

void TekChartSeriesLog::UpdateRects(const IekChartAxisMap &AMap)
{
    RectFull = QRect();
    RectCrop = QRect();
    if (!KvLogs || !KvLog)
        return;
    // The unrounded position is not needed for the rectangle; the rounded one anchors the picture.
    const double cx = AMap.XToPixel(FencePos);
    const int c = int(std::lround(cx));
    const int top = int(std::lround(AMap.YToPixel(KvLog->Elevation)));
    // A log hangs down from its elevation: 50 with a depth of 30 puts the lower edge at 20.
    const int bottom = int(std::lround(AMap.YToPixel(KvLog->Elevation - double(KvLog->LogDepth))));
    // A width in scene units is measured as the pixel distance between two axis values, so it
    // grows with the zoom; a width in pixels stays the same.
    const int w = KvLogs->ProfileScaleInSceneUnits
                      ? int(std::lround(std::abs(AMap.XToPixel(KvLogs->ProfileWidth) - AMap.XToPixel(0))))
                      : int(std::lround(KvLogs->ProfileWidth));
    const int o = PictureOffset(AMap, FencePos, KvLogs->ProfilePosInSceneUnits, KvLogs->ProfileCenterOffset);
    const auto [l, r] = PictureSpan(c, w, o, int(KvLogs->ProfilePosition));
    RectFull = QRect(QPoint(l, top), QPoint(r - 1, bottom - 1));
    RectCrop = Cropped(RectFull, AMap.PlotRect());
}

void TekChartSeriesLog::UpdateAfterResize(const IekChartAxisMap &AMap, bool &AUpdated)
{
    UpdateRects(AMap);
    // A log outside the plot gives up its bitmap. Resetting the painted size makes the comparison
    // in Draw fail, so the log is painted again once it comes into view.
    if (RectCrop.width() <= 0 || RectCrop.height() <= 0) {
        Bitmap = QImage();
        MarginTop = MarginBot = 0;
        FPaintedSize = QSize();
        return;
    }
    // The whole picture at full size: a log half out of the chart is clipped,
    // not squeezed.
    QImage painted;
    KvLog->PaintBitmap(RectFull.width(), RectFull.height(), painted, MarginTop, MarginBot);
    Bitmap = KvLogs->ProfileTransparent ? WhiteTransparent(painted) : painted;
    FPaintedSize = RectFull.size();
    // Set to true when something was painted and otherwise left alone, so one flag can gather the
    // result of many series.
    AUpdated = true;
}

void TekChartSeriesLog::UpdatePolygon(const IekChartAxisMap &AMap)
{
    Clear();
    UpdateRects(AMap);
    if (RectFull.isEmpty())
        return;
    // The full rectangle is used, not the cropped one, so the hit area matches the log even where
    // it runs out of the plot.
    AddHitRect(*this, AMap, RectFull, KvLog ? KvLog->IDStr : QString());
}

void TekChartSeriesLog::Draw(QPainter &APainter, const IekChartAxisMap &AMap) const
{
    if (!KvLog || Count() == 0)
        return;
    auto *self = const_cast<TekChartSeriesLog *>(this);
    // A zoom since the last paint gives the picture its new size first.
    self->UpdateRects(AMap);
    // Panning keeps the size and reuses the bitmap; a zoom that changes the size in pixels
    // repaints it before drawing, which avoids a stretched picture.
    if (RectFull.size() != FPaintedSize) {
        bool updated = false;
        self->UpdateAfterResize(AMap, updated);
    }
    if (RectCrop.isEmpty())
        return;
    // The bitmap is taller than the log by its two margins. With a height of 200 and margins of 15
    // and 5 it starts 15 pixels higher and is 220 tall, so the log itself still lines up with the
    // axis.
    const QRect dest(RectFull.left(), RectFull.top() - MarginTop, RectFull.width(),
                     RectFull.height() + MarginTop + MarginBot);
    DrawPicture(APainter, AMap, dest, Bitmap);
}

// ---- the notes builder ----------------------------------------------------------------

void TekKvProfileSeriesAnnotations::UpdateSeries()
{
    // Emptied before the checks, so a chart that may not show notes also loses the ones it had.
    ChartSeriesList().Clear();
    // Notes belong to the main profile.
    if (!ProfileChart || !Profile || Orthogonal() || !Profile->Annotations())
        return;
    const TekKvFenceProfileAnnotations &notes = *Profile->Annotations();
    for (int i = 0; i < notes.AnnotationCount(); ++i) {
        TekKvFenceProfileAnnotation *a = notes.Items(i);
        if (!a->Visible)
            continue;
        auto s = std::make_unique<TekChartSeriesAnnotation>(this);
        s->Annotation = a;
        s->Title = a->DisplayName;
        // The polygon has to be made before the series is moved into the list, since the local
        // pointer is empty afterwards.
        s->UpdatePolygon(*ProfileChart->AxisMapFor(s.get()));
        ChartSeriesList().Add(std::move(s));
    }
}

// Finds the chart's first notes builder, or nullptr. The const_cast is there to reach the list,
// which is read and not changed.
TekKvProfileSeriesAnnotations *AnnotationSeriesOf(const TekKvProfileChartCore &AChart)
{
    auto &list = const_cast<TekKvProfileChartCore &>(AChart).ProfileSeriesList();
    for (int i = 0; i < list.Count(); ++i)
        if (auto *b = dynamic_cast<TekKvProfileSeriesAnnotations *>(list.Items(i)))
            return b;
    return nullptr;
}

// Creates the notes builder on first use and refills it on later calls, so a chart served through
// here keeps a single one.
void UpdateAnnotationSeries(TekKvProfileChartCore &AChart)
{
    TekKvProfileSeriesAnnotations *b = AnnotationSeriesOf(AChart);
    if (!b) {
        auto made = std::make_unique<TekKvProfileSeriesAnnotations>();
        made->ProfileChart = &AChart;
        // The plain pointer is taken before the move, which empties the owner but leaves the
        // object where it is.
        b = made.get();
        AChart.ProfileSeriesList().Add(std::move(made));
    }
    // Assigned on each call, because the chart may have switched to another profile since the last
    // one.
    b->Profile = AChart.Profile();
    b->UpdateSeries();
}

// ---- a graph ---------------------------------------------------------------------------

void TekChartSeriesGraph::UpdateRects(const IekChartAxisMap &AMap)
{
    RectFull = QRect();
    RectCrop = QRect();
    if (!KvGraphs || !KvGraph)
        return;
    const int c = int(std::lround(AMap.XToPixel(FencePos)));
    // A graph stands on its elevation and extends upwards, the opposite of a log.
    const int bottom = int(std::lround(AMap.YToPixel(KvGraph->Elevation)));
    int top = 0, w = 0;
    if (KvGraphs->ProfileScaleInSceneUnits) {
        top = int(std::lround(AMap.YToPixel(KvGraph->Elevation + KvGraphs->ProfileHeight)));
        w = int(std::lround(std::abs(AMap.XToPixel(KvGraphs->ProfileWidth) - AMap.XToPixel(0))));
    } else {
        // Height in pixels is subtracted because rows grow downwards: a base at row 400 and a
        // height of 120 put the top at 280, at any zoom.
        top = int(std::lround(AMap.YToPixel(KvGraph->Elevation) - KvGraphs->ProfileHeight));
        w = int(std::lround(KvGraphs->ProfileWidth));
    }
    const int o = PictureOffset(AMap, FencePos, KvGraphs->ProfilePosInSceneUnits, KvGraphs->ProfileCenterOffset);
    const auto [l, r] = PictureSpan(c, w, o, int(KvGraphs->ProfilePosition));
    RectFull = QRect(QPoint(l, top), QPoint(r - 1, bottom - 1));
    RectCrop = Cropped(RectFull, AMap.PlotRect());
}

void TekChartSeriesGraph::UpdateAfterResize(const IekChartAxisMap &AMap, bool &AUpdated)
{
    UpdateRects(AMap);
    if (RectCrop.width() <= 0 || RectCrop.height() <= 0) {
        Bitmap = QImage();
        FPaintedSize = QSize();
        return;
    }
    QImage painted;
    // The margins are dropped here, so Draw puts the bitmap straight into the full rectangle,
    // unlike a log's.
    int marginTop = 0, marginBot = 0;
    KvGraph->PaintBitmap(RectFull.width(), RectFull.height(), painted, marginTop, marginBot);
    Bitmap = KvGraphs->ProfileTransparent ? WhiteTransparent(painted) : painted;
    FPaintedSize = RectFull.size();
    AUpdated = true;
}

void TekChartSeriesGraph::UpdatePolygon(const IekChartAxisMap &AMap)
{
    Clear();
    UpdateRects(AMap);
    if (RectFull.isEmpty())
        return;
    AddHitRect(*this, AMap, RectFull, KvGraph ? KvGraph->IDStr : QString());
}

void TekChartSeriesGraph::Draw(QPainter &APainter, const IekChartAxisMap &AMap) const
{
    if (!KvGraph || Count() == 0)
        return;
    auto *self = const_cast<TekChartSeriesGraph *>(this);
    self->UpdateRects(AMap);
    // Also true for a graph that was out of view, as its painted size was reset; UpdateAfterResize
    // then paints it if it has come back.
    if (RectFull.size() != FPaintedSize) {
        bool updated = false;
        self->UpdateAfterResize(AMap, updated);
    }
    if (RectCrop.isEmpty())
        return;
    DrawPicture(APainter, AMap, RectFull, Bitmap);
}

// ---- the pictures builders ---------------------------------------------------------

template <typename TTraits> void TekKvProfileSeriesPictures<TTraits>::SetKvObject(TekKvObject *AObject)
{
    TekKvProfileSeries::SetKvObject(AObject);
    // An object of another kind leaves FItems null, and UpdateSeries then shows no pictures.
    FItems = dynamic_cast<Object *>(AObject);
}

template <typename TTraits> void TekKvProfileSeriesPictures<TTraits>::UpdateSeries()
{
    // Comes before the checks, so hiding the items or losing the profile removes their pictures.
    ChartSeriesList().Clear();
    // Shown in the main chart only, and only while the object shows its items
    // in profiles.
    if (!FItems || !TTraits::Shown(FItems) || !ProfileChart || !Profile || Orthogonal())
        return;
    const std::vector<const TekKvFenceSegment *> segments = Segments();
    const double buffer = GetBuffer();
    const int count = TTraits::Count(FItems);
    for (int i = 0; i < count; ++i) {
        Item *item = TTraits::At(FItems, i);
        // Items that find no place on the profile within the buffer get no series, so the list can
        // be shorter than the item count.
        const TekProfilePlacement at = PlaceOnProfile(segments, item->Easting, item->Northing, buffer, XShift());
        if (!at.Placed)
            continue;
        auto s = std::make_unique<ItemSeries>(this);
        // Binding and FencePos come before UpdateAfterResize, which needs the item for its content
        // and the position for its rectangle.
        TTraits::Bind(*s, FItems, item);
        s->FencePos = at.X;
        s->Title = item->IDStr;
        const std::unique_ptr<IekChartAxisMap> map = ProfileChart->AxisMapFor(s.get());
        bool updated = false;
        s->UpdateAfterResize(*map, updated);
        s->UpdatePolygon(*map);
        ChartSeriesList().Add(std::move(s));
    }
}

// Keeps the series and renews bitmap and polygon. The polygon is in axis values, so it changes
// even for pictures of fixed pixel size: 100 pixels cover 10 units at 10 pixels per unit, but 20
// units at 5.
template <typename TTraits> void TekKvProfileSeriesPictures<TTraits>::UpdateAfterResize(bool &AUpdated)
{
    if (!ProfileChart)
        return;
    for (int i = 0; i < ChartSeriesList().Count(); ++i)
        if (auto *s = dynamic_cast<ItemSeries *>(ChartSeriesList().Items(i))) {
            const std::unique_ptr<IekChartAxisMap> map = ProfileChart->AxisMapFor(s);
            s->UpdateAfterResize(*map, AUpdated);
            s->UpdatePolygon(*map);
        }
}

template <typename TTraits> void TekKvProfileSeriesPictures<TTraits>::ShowMouseStatus()
{
    if (!IsBelowMouse || !ProfileChart || !FItems)
        return;
    // The item is reached through the series under the mouse; a series of another type gives null
    // and leaves the status text as it was.
    auto *s = dynamic_cast<ItemSeries *>(ProfileChart->MouseChartSeries());
    Item *item = s ? TTraits::ItemOf(*s) : nullptr;
    if (!item)
        return;
    ProfileChart->MouseObject = item;
    ProfileChart->SetMouseObjectCenter(item->Easting, item->Northing);
    ShowStatusText(ProfileChart->GetMouseCoordString() + QStringLiteral("  ") + FItems->DisplayName()
                   + QStringLiteral(": ") + item->IDStr);
}

bool TekProfileLogPictures::Shown(const TekKvLogs *ALogs)
{
    return ALogs->ProfileVisible;
}

int TekProfileLogPictures::Count(const TekKvLogs *ALogs)
{
    return ALogs->LogCount();
}

TekKvLog *TekProfileLogPictures::At(const TekKvLogs *ALogs, int AIndex)
{
    return ALogs->Logs(AIndex);
}

// Both pointers are needed: UpdateRects leaves the rectangles empty if either is null. The graph
// version below follows the same rule.
void TekProfileLogPictures::Bind(TekChartSeriesLog &ASeries, TekKvLogs *ALogs, TekKvLog *ALog)
{
    ASeries.KvLogs = ALogs;
    ASeries.KvLog = ALog;
}

bool TekProfileGraphPictures::Shown(const TekKvGraphs *AGraphs)
{
    return AGraphs->ProfileVisible;
}

int TekProfileGraphPictures::Count(const TekKvGraphs *AGraphs)
{
    return AGraphs->GraphCount();
}

TekKvGraph *TekProfileGraphPictures::At(const TekKvGraphs *AGraphs, int AIndex)
{
    return AGraphs->Graphs(AIndex);
}

void TekProfileGraphPictures::Bind(TekChartSeriesGraph &ASeries, TekKvGraphs *AGraphs, TekKvGraph *AGraph)
{
    ASeries.KvGraphs = AGraphs;
    ASeries.KvGraph = AGraph;
}

// The template bodies live in this source file, so other sources can link to just the kinds
// instantiated here. Another kind of picture needs its traits class and a line of its own.
template class TekKvProfileSeriesPictures<TekProfileLogPictures>;
template class TekKvProfileSeriesPictures<TekProfileGraphPictures>;
