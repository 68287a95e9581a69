/*
 * Places the visible, unblanked points of an XYZ point set on a fence profile and draws them as
 * markers, with labels, a connecting line and error bars. A rebuild projects each point onto the
 * profile segments and stores its index beside the chart value, then colours the values and copies
 * them, sorted by distance, into the line and the error bars. Mouse handlers take the opposite
 * path, from chart value to stored index to point record, to select, drag, insert, delete or
 * describe points. Hit results pass through the chart's untyped MouseObject, which the snapping
 * code reads back. The snap object at the end remembers such a target across later changes and
 * drops it when its owner is destroyed.
 */
#include "kvProfileSeriesPoints.h"

#include "kvFormatSettings.h"
#include "kvFenceProfile.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvLog.h"
#include "kvODVModels.h"
#include "kvProfileChartCore.h"
#include "kvProfileSeriesStacks.h"
#include "kvWells.h"
#include "kvXYZInsertPoint.h"
#include "kvXYZPoints.h"

#include <QFontMetrics>
#include <QPolygonF>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

// An unknown style number falls back to a solid line. Style 5 gives no pen, so a line with that
// style stays invisible even while its series is active.
Qt::PenStyle PointsPenStyleOf(int AStyle)
{
    switch (AStyle) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    case 5: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

// The font of a label height given as in the settings (negative: pixels of
// the character height).
QFont LabelFont(int AHeight)
{
    QFont f;
    // The sign is dropped, so -12 and 12 both give 12 pixels. Zero is raised to 1 because QFont
    // accepts only pixel sizes above zero.
    f.setPixelSize(std::max(1, std::abs(AHeight)));
    return f;
}

// Text drawn from (X, Y) as its top-left corner, centred horizontally on X
// when not rotated, running upwards from Y when rotated.
void DrawLabelText(QPainter &APainter, double X, double Y, const QString &AText, bool AVertical, double AWidth,
                   double AHeight)
{
    if (!AVertical) {
        APainter.drawText(QRectF(X - AWidth / 2, Y, AWidth, AHeight), Qt::AlignCenter, AText);
        return;
    }
    // After the turn by -90 degrees the local x axis points up the screen and the local y axis to
    // the right. The text box therefore covers X to X + AHeight across and Y up to Y - AWidth.
    // Save and restore keep the turn from affecting the next label.
    APainter.save();
    APainter.translate(X, Y);
    APainter.rotate(-90);
    APainter.drawText(QRectF(0, 0, AWidth, AHeight), Qt::AlignLeft | Qt::AlignTop, AText);
    APainter.restore();
}

} // namespace

// ---- point series ---------------------------------------------------------------------

TekChartSeriesXYZ::TekChartSeriesXYZ(TekKvProfileSeries *ATag) : TekChartSeriesLine(ATag)
{
    // The base is a line series, but only the markers are wanted here; the connecting line is a
    // separate series that runs in sorted order.
    LineVisible = false;
}

// Values and point infos must be emptied together, because entry i of one describes entry i of the
// other.
void TekChartSeriesXYZ::Clear()
{
    TekChartSeriesLine::Clear();
    ClearPointInfos();
}

// Must be called once after each AddXY, in the same order. AIndex is the point's index in the set,
// which differs from the value index as soon as a point is skipped: if points 0 and 1 are blanked
// and point 2 is placed, value 0 carries index 2.
void TekChartSeriesXYZ::SavePointInfo(int AIndex, double AProjDist)
{
    FInfos.push_back(TekXYZPointInfo{AIndex, AProjDist});
}

// Goes from value index to stored index to record, and gives nullptr when either is out of range.
// The stored index dates from the last rebuild, so after points are added or removed the series
// has to be rebuilt before the result can be relied on.
TekXYZPoint *TekChartSeriesXYZ::GetXYZPoint(int AValueIndex) const
{
    if (!KvXYZPoints || AValueIndex < 0 || AValueIndex >= int(FInfos.size()))
        return nullptr;
    const int index = FInfos[std::size_t(AValueIndex)].Index;
    if (index < 0 || index >= KvXYZPoints->PointCount())
        return nullptr;
    return &KvXYZPoints->Point(index);
}

int TekChartSeriesXYZ::GetCursorValueIndex(const IekChartAxisMap &AMap, int X, int Y) const
{
    // The pointer drawn last lies on top.
    const double hx = std::max(PointerHSize, 2), hy = std::max(PointerVSize, 2);
    // Small markers are given a reach of at least 2 pixels each way, so a marker of size 1 can
    // still be hit 2 pixels from its centre.
    for (int i = Count() - 1; i >= 0; --i) {
        if (IsGap(i))
            continue;
        const double px = AMap.XToPixel(XValue(i)), py = AMap.YToPixel(YValue(i));
        if (std::abs(px - X) <= hx && std::abs(py - Y) <= hy)
            return i;
    }
    return -1;
}

void TekChartSeriesXYZ::Draw(QPainter &APainter, const IekChartAxisMap &AMap) const
{
    const QRect clip = AMap.PlotRect();
    APainter.setClipRect(clip);
    if (PointerPenVisible)
        APainter.setPen(QPen(kv::toQColor(PointerPenColor), PointerPenWidth));
    else
        APainter.setPen(Qt::NoPen);
    const double hx = PointerHSize, hy = PointerVSize;
    // The test rectangle is wider than the plot by one marker half-size plus a pixel, so a marker
    // whose centre lies just outside still shows its inner part at the border.
    const QRectF visible = QRectF(clip).adjusted(-hx - 1, -hy - 1, hx + 1, hy + 1);
    TColor current = clNone;
    bool first = true;
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        // A value coloured clNone gets no marker.
        const TColor c = ValueColorAt(i);
        if (c == clNone)
            continue;
        const double x = AMap.XToPixel(XValue(i)), y = AMap.YToPixel(YValue(i));
        if (!visible.contains(x, y))
            continue;
        // Brush and pen are touched only when the colour changes from one drawn value to the next,
        // which saves painter state changes in large sets of equal colour.
        if (first || c != current) {
            current = c;
            first = false;
            APainter.setBrush(ValueColor(c));
            // Styles 4 to 6 consist of lines alone, which a brush does not colour. The pen takes
            // the point's colour instead and is forced solid, so these markers also show when the
            // outline is switched off.
            if (PointerStyle == 4 || PointerStyle == 5 || PointerStyle == 6) {
                QPen pen = APainter.pen();
                pen.setColor(ValueColor(c));
                pen.setStyle(Qt::SolidLine);
                APainter.setPen(pen);
            }
        }
        // The sizes are half-sizes: with 4 and 4 a marker spans 8 by 8 pixels around its centre.
        // Pixel y grows downwards, so style 2 points up and style 3 points down. Style 8 is one
        // pixel whatever the sizes are.
        switch (PointerStyle) {
        case 1: APainter.drawEllipse(QPointF(x, y), hx, hy); break;
        case 2: APainter.drawPolygon(QPolygonF({{x - hx, y + hy}, {x + hx, y + hy}, {x, y - hy}})); break;
        case 3: APainter.drawPolygon(QPolygonF({{x - hx, y - hy}, {x + hx, y - hy}, {x, y + hy}})); break;
        case 4:
            APainter.drawLine(QPointF(x - hx, y), QPointF(x + hx, y));
            APainter.drawLine(QPointF(x, y - hy), QPointF(x, y + hy));
            break;
        case 5:
            APainter.drawLine(QPointF(x - hx, y - hy), QPointF(x + hx, y + hy));
            APainter.drawLine(QPointF(x - hx, y + hy), QPointF(x + hx, y - hy));
            break;
        case 6:
            APainter.drawLine(QPointF(x - hx, y), QPointF(x + hx, y));
            APainter.drawLine(QPointF(x, y - hy), QPointF(x, y + hy));
            APainter.drawLine(QPointF(x - hx, y - hy), QPointF(x + hx, y + hy));
            APainter.drawLine(QPointF(x - hx, y + hy), QPointF(x + hx, y - hy));
            break;
        case 7: APainter.drawPolygon(QPolygonF({{x, y - hy}, {x + hx, y}, {x, y + hy}, {x - hx, y}})); break;
        case 8: APainter.fillRect(QRectF(x - 0.5, y - 0.5, 1, 1), ValueColor(c)); break;
        default: APainter.drawRect(QRectF(x - hx, y - hy, 2 * hx, 2 * hy)); break;
        }
    }
}

// Draws up to two labels for each value, independently of each other: the point's own text and its
// distance from the profile. Values without a point record get neither.
void TekChartSeriesXYZ::AfterDrawValues(QPainter &APainter, const IekChartAxisMap &AMap) const
{
    if (!Active || !KvXYZPoints || Count() == 0)
        return;
    const TekKvXYZPoints &set = *KvXYZPoints;
    if (!set.ProLabelVisible && !set.ProLabelProj)
        return;
    APainter.save();
    APainter.setClipRect(AMap.PlotRect());
    APainter.setBrush(Qt::NoBrush);
    const QFont labelFont = LabelFont(set.ProLabelHeight);
    const QFont projFont = LabelFont(set.ProLabelProjHeight);
    const QFontMetricsF labelMetrics(labelFont), projMetrics(projFont);
    const double off = set.ProLabelOffset;
    const bool vertical = set.ProLabelOrientation == TekXYZLabelOrientation::ploVertical;
    for (int i = 0; i < Count(); ++i) {
        const TekXYZPoint *p = GetXYZPoint(i);
        if (!p)
            continue;
        const double px = AMap.XToPixel(XValue(i)), py = AMap.YToPixel(YValue(i));
        if (set.ProLabelVisible && !p->LabelText.isEmpty()) {
            APainter.setFont(labelFont);
            const double w = labelMetrics.horizontalAdvance(p->LabelText), h = labelMetrics.height();
            double x = px, y = py;
            if (!vertical) {
                // For horizontal text x is the centre and y the top edge, so half the height is
                // taken off to centre the label on the point before the offset applies. With
                // height 12 and offset 10 upwards, the label reaches from 16 to 4 pixels above the
                // point.
                y -= h / 2;
                switch (set.ProLabelOffsetDir) {
                case TekXYZLabelOffsetDir::podUp: y -= off; break;
                case TekXYZLabelOffsetDir::podDown: y += off; break;
                // Sideways, half the width is added so that the offset is the gap between the
                // point and the near edge of the text. For width 40 and offset 5 the centre moves
                // 25 pixels and the text ends 5 pixels from the point.
                case TekXYZLabelOffsetDir::podLeft: x -= off + w / 2; break;
                case TekXYZLabelOffsetDir::podRight: x += off + w / 2; break;
                }
                if (set.ProLabelBackVisible) {
                    APainter.setPen(QPen(Qt::gray));
                    APainter.setBrush(QColor(0xFF, 0xFB, 0xF0));
                    APainter.drawRect(
                        QRectF(QPointF(x - std::round(w / 2) - 3, y), QPointF(x - std::round(w / 2) + w + 3, y + h)));
                    APainter.setBrush(Qt::NoBrush);
                }
            } else {
                // For vertical text x is the left edge and y the lower end. Half the text height
                // puts the column roughly centred over the point, with 2 pixels more to the left.
                x -= h / 2 + 2;
                if (set.ProLabelOffsetDir == TekXYZLabelOffsetDir::podUp)
                    y -= off;
                else {
                    // Since the text runs upwards from y, half its length centres it on the point.
                    // Downwards another half length and the offset follow: for length 40 and
                    // offset 5 it starts 45 pixels below the point and ends 5 below it.
                    y += w / 2;
                    if (set.ProLabelOffsetDir == TekXYZLabelOffsetDir::podDown)
                        y += off + w / 2;
                    else if (set.ProLabelOffsetDir == TekXYZLabelOffsetDir::podLeft)
                        x -= off;
                    else
                        x += off;
                }
                if (set.ProLabelBackVisible) {
                    APainter.setPen(QPen(Qt::gray));
                    APainter.setBrush(QColor(0xFF, 0xFB, 0xF0));
                    APainter.drawRect(QRectF(QPointF(x - 3, y - w + 6), QPointF(x + h + 2, y + 9)));
                    APainter.setBrush(Qt::NoBrush);
                }
            }
            // Set after the background, whose frame has left a grey pen behind.
            APainter.setPen(kv::toQColor(set.ProLabelColor));
            DrawLabelText(APainter, x, y, p->LabelText, vertical, w, h);
        }
        if (set.ProLabelProj) {
            APainter.setFont(projFont);
            // The distance is rounded to a whole number, so 12.6 reads 13. It is the value saved
            // at the last rebuild, which a drag step does not recompute.
            const QString text = QString::number(XYZPointInfos()[std::size_t(i)].ProjDist, 'f', 0);
            const double w = projMetrics.horizontalAdvance(text), h = projMetrics.height();
            APainter.setPen(kv::toQColor(set.ProLabelColor));
            // The text starts its own length plus the offset below the point's elevation and runs
            // upwards, so its upper end stays the offset away from the point however many digits
            // it has.
            DrawLabelText(APainter, px - h / 2, AMap.YToPixel(p->Elevation) + w + set.ProLabelProjOffset, text, true, w,
                          h);
        }
    }
    APainter.restore();
}

// ---- error bars -----------------------------------------------------------------------

TekChartSeriesErrorBars::TekChartSeriesErrorBars(TekKvProfileSeries *ATag) : TekChartSeriesLine(ATag)
{
    LineVisible = false;
}

// The errors are indexed like the values, so both lists must be emptied together.
void TekChartSeriesErrorBars::Clear()
{
    TekChartSeriesLine::Clear();
    FError.clear();
}

// The way to add a value to this series: a plain AddXY would leave no error for it, and Draw would
// then index past the end of FError.
int TekChartSeriesErrorBars::AddErrorBar(double AX, double AY, double AError, TColor AColor)
{
    FError.push_back(AError);
    return AddXY(AX, AY, AColor);
}

void TekChartSeriesErrorBars::Draw(QPainter &APainter, const IekChartAxisMap &AMap) const
{
    APainter.setClipRect(AMap.PlotRect());
    // ErrorWidth is the full length of the end caps in pixels, independent of the axis scale: 6
    // gives 3 pixels on each side.
    const double half = ErrorWidth / 2.0;
    QPen pen(QColor(), PenWidth);
    for (int i = 0; i < Count(); ++i) {
        if (IsGap(i))
            continue;
        // The error is in elevation units and its sign is ignored. For elevation 20 and error -1.5
        // the bar runs from 18.5 to 21.5.
        const double e = std::abs(FError[std::size_t(i)]);
        const double x = AMap.XToPixel(XValue(i));
        const double top = AMap.YToPixel(YValue(i) + e), bottom = AMap.YToPixel(YValue(i) - e);
        pen.setColor(ValueColor(ValueColorAt(i)));
        APainter.setPen(pen);
        APainter.drawLine(QPointF(x, top), QPointF(x, bottom));
        APainter.drawLine(QPointF(x - half, top), QPointF(x + half, top));
        APainter.drawLine(QPointF(x - half, bottom), QPointF(x + half, bottom));
    }
}

// ---- builder --------------------------------------------------------------------------

void TekKvProfileSeriesXYZPoints::SetKvObject(TekKvObject *AObject)
{
    TekKvProfileSeries::SetKvObject(AObject);
    // An object of another type leaves the pointer null; the other methods test for that and then
    // build or edit nothing.
    FKvXYZPoints = dynamic_cast<TekKvXYZPoints *>(AObject);
}

// The position in the list identifies the series: 0 the points, 1 the line, 2 the error bars.
// UpdateSeries adds the points first and UpdateLineAndErrorBars the other two in that order; with
// another order these getters would return nullptr.
TekChartSeriesXYZ *TekKvProfileSeriesXYZPoints::PointSeries() const
{
    return ChartSeriesList().Count() > 0 ? dynamic_cast<TekChartSeriesXYZ *>(ChartSeriesList().Items(0)) : nullptr;
}

TekChartSeriesXYZLine *TekKvProfileSeriesXYZPoints::LineSeries() const
{
    return ChartSeriesList().Count() > 1 ? dynamic_cast<TekChartSeriesXYZLine *>(ChartSeriesList().Items(1)) : nullptr;
}

TekChartSeriesErrorBars *TekKvProfileSeriesXYZPoints::ErrorSeries() const
{
    return ChartSeriesList().Count() > 2 ? dynamic_cast<TekChartSeriesErrorBars *>(ChartSeriesList().Items(2))
                                         : nullptr;
}

// Points go into the profile unless the set asks for the top plot, where they use its left or
// right axis side.
TekChartSeriesPlace TekKvProfileSeriesXYZPoints::Place() const
{
    if (!FKvXYZPoints || !FKvXYZPoints->IsTopPlot())
        return TekChartSeriesPlace::Profile;
    return FKvXYZPoints->IsTopPlotLeft() ? TekChartSeriesPlace::TopPlotLeft : TekChartSeriesPlace::TopPlotRight;
}

void TekKvProfileSeriesXYZPoints::SetVisible(bool AValue)
{
    TekKvProfileSeries::SetVisible(AValue);
    if (!FKvXYZPoints)
        return;
    // Line and error bars have switches of their own in the set. Setting them after the base call
    // means that showing the set does not turn on a line its settings switch off.
    if (TekChartSeriesXYZLine *line = LineSeries())
        line->Active = AValue && FKvXYZPoints->ProLineVisible;
    if (TekChartSeriesErrorBars *errors = ErrorSeries())
        errors->Active = AValue && FKvXYZPoints->ProErrorBarVisible;
}

// Rebuilds the points from the set: clear, make the series if needed, take over the style, place
// the points, colour them, then derive the line and error bars. Without a set or a profile the
// series end up empty.
void TekKvProfileSeriesXYZPoints::UpdateSeries()
{
    TekChartSeriesXYZ *points = PointSeries();
    // A drag step moves the values itself: only colours, line and error bars.
    if (IsMovingPoints) {
        UpdateSelectionColors();
        UpdateLineAndErrorBars();
        return;
    }
    // Cleared before the set is tested, so no old values remain once the set is gone.
    if (points)
        points->Clear();
    if (FKvXYZPoints) {
        if (!points) {
            auto made = std::make_unique<TekChartSeriesXYZ>(this);
            made->KvXYZPoints = FKvXYZPoints;
            made->Title = FKvXYZPoints->DisplayName();
            points = ChartSeriesList().Add(std::move(made));
        }
        const TekKvXYZPoints &set = *FKvXYZPoints;
        points->Place = Place();
        points->Color = set.PointColor;
        points->PointerStyle = set.ProStyle;
        points->PointerHSize = set.ProHSize;
        points->PointerVSize = set.ProVSize;
        points->PointerPenVisible = set.ProOutline;
        if (Profile) {
            const std::vector<const TekKvFenceSegment *> segs = Segments();
            const double buffer = GetBuffer();
            const double shift = XShift();
            // A point outside every segment's box widened by the buffer cannot
            // be placed (neither on a segment nor at a bend): a cheap test
            // before the projections.
            struct Box
            {
                double MinX, MaxX, MinY, MaxY;
            };
            // With buffer 50, a segment from easting 100 to 300 gives a box from 49 to 351. The
            // extra unit keeps points exactly at the buffer's limit from being lost to rounding;
            // PlaceOnProfile makes the exact decision.
            std::vector<Box> boxes;
            for (const TekKvFenceSegment *s : segs)
                boxes.push_back(
                    Box{std::min(s->BeginX(), s->EndX()) - buffer - 1, std::max(s->BeginX(), s->EndX()) + buffer + 1,
                        std::min(s->BeginY(), s->EndY()) - buffer - 1, std::max(s->BeginY(), s->EndY()) + buffer + 1});
            auto nearSome = [&boxes](double AX, double AY) {
                for (const Box &b : boxes)
                    if (AX >= b.MinX && AX <= b.MaxX && AY >= b.MinY && AY <= b.MaxY)
                        return true;
                return false;
            };
            const int n = set.PointCount();
            for (int i = 0; i < n; ++i) {
                const TekXYZPoint &p = set.Point(i);
                if (!p.Visible || p.Blanked)
                    continue;
                if (!nearSome(p.Easting, p.Northing))
                    continue;
                const TekProfilePlacement at = PlaceOnProfile(segs, p.Easting, p.Northing, buffer, shift);
                if (!at.Placed)
                    continue;
                // These two calls belong together: the info must land at the same position as the
                // value just added.
                points->AddXY(at.X, p.Elevation);
                points->SavePointInfo(i, at.Distance);
            }
        }
        // Colours can be set only once all values are present, and the line and error bars copy
        // them, so the derived series have to come last.
        UpdateSelectionColors();
    }
    UpdateLineAndErrorBars();
}

// Without a set the default edit settings supply the colour.
TColor TekKvProfileSeriesXYZPoints::SelectedColor() const
{
    return FKvXYZPoints ? FKvXYZPoints->EditSettings().SelectedColor : TekXYZEditSettings().SelectedColor;
}

void TekKvProfileSeriesXYZPoints::UpdateSelectionColors()
{
    TekChartSeriesXYZ *points = PointSeries();
    if (!points || !FKvXYZPoints)
        return;
    for (int i = 0; i < points->Count(); ++i) {
        const TekXYZPoint *p = points->GetXYZPoint(i);
        if (!p)
            continue;
        // A colour stored with the point goes before the one the set works out for it. Selection
        // covers both without changing the record, so unselecting brings the old colour back at
        // the next update.
        const TColor own = p->Color != clNone ? p->Color : FKvXYZPoints->PointColorOf(*p);
        points->SetValueColor(i, p->Selected ? SelectedColor() : own);
    }
}

// Derives both series from the current values of the point series, including their colours.
// Whatever moves or recolours points has to call this afterwards.
void TekKvProfileSeriesXYZPoints::UpdateLineAndErrorBars()
{
    TekChartSeriesXYZ *points = PointSeries();
    TekChartSeriesXYZLine *line = LineSeries();
    TekChartSeriesErrorBars *errors = ErrorSeries();
    // Both are emptied before the early return, so they do not outlive the points they were made
    // from.
    if (line)
        line->Clear();
    if (errors)
        errors->Clear();
    if (!points || !FKvXYZPoints)
        return;
    TekKvXYZPoints &set = *FKvXYZPoints;
    // The line must be added before the error bars, since LineSeries and ErrorSeries look them up
    // by position.
    if (!line) {
        auto made = std::make_unique<TekChartSeriesXYZLine>(this);
        made->KvXYZPoints = FKvXYZPoints;
        made->Title = set.DisplayName();
        line = ChartSeriesList().Add(std::move(made));
    }
    if (!errors) {
        auto made = std::make_unique<TekChartSeriesErrorBars>(this);
        made->Title = QStringLiteral("StdDev");
        made->ErrorWidth = 6;
        errors = ChartSeriesList().Add(std::move(made));
    }
    // All three series share one place; otherwise the line and bars would be scaled by other axes
    // than their points.
    line->Place = errors->Place = points->Place;
    line->Color = errors->Color = set.PointColor;
    line->Active = Visible() && set.ProLineVisible;
    line->PenWidth = set.ProLineWidth;
    line->PenStyle = PointsPenStyleOf(set.ProLineStyle);
    errors->Active = Visible() && set.ProErrorBarVisible;
    // Both run in ascending distance; equal distances keep the set's order.
    const int n = points->Count();
    // Only this list of distance and value index is sorted. The point series keeps the set's
    // order, to which its point infos are tied. Distances 30, 10, 10 give the order 1, 2, 0.
    std::vector<std::pair<double, int>> order;
    order.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        order.emplace_back(points->XValue(i), i);
    std::stable_sort(order.begin(), order.end(), [](const std::pair<double, int> &a, const std::pair<double, int> &b) {
        return a.first < b.first;
    });
    for (const auto &[x, i] : order) {
        const TekXYZPoint *p = points->GetXYZPoint(i);
        if (!p)
            continue;
        const TColor c = points->ValueColorAt(i);
        const double y = points->YValue(i);
        line->AddXY(x, y, c);
        errors->AddErrorBar(x, y, p->ElevationSTD, c);
    }
}

// Tests whether the address lies inside the set's point array, which relies on the points being
// stored contiguously. A copy of a point is not owned. The empty set is ruled out first, because
// Point(0) needs at least one point.
bool TekKvProfileSeriesXYZPoints::OwnsPoint(const TekXYZPoint *APoint) const
{
    if (!APoint || !FKvXYZPoints || FKvXYZPoints->PointCount() == 0)
        return false;
    const TekXYZPoint *first = &FKvXYZPoints->Point(0);
    return APoint >= first && APoint < first + FKvXYZPoints->PointCount();
}

// Everything is rebuilt rather than one value added, because an insertion can shift the indexes
// stored for other points. While hidden nothing is rebuilt here.
void TekKvProfileSeriesXYZPoints::XYZPointAdded(const TekXYZPoint *APoint)
{
    if (OwnsPoint(APoint) && Visible())
        UpdateSeries();
}

void TekKvProfileSeriesXYZPoints::XYZPointChanged(const TekXYZPoint *APoint)
{
    if (OwnsPoint(APoint) && Visible())
        UpdateSeries();
}

// Receives the set instead of the point, whose record is already gone.
void TekKvProfileSeriesXYZPoints::XYZPointDeleted(const TekKvXYZPoints *AXYZPoints)
{
    if (AXYZPoints && AXYZPoints == FKvXYZPoints && Visible())
        UpdateSeries();
}

// Selecting moves nothing, so recolouring is enough and the projections are spared. Unlike the
// handlers above it also runs while the series is hidden.
void TekKvProfileSeriesXYZPoints::XYZSelectionChanged(const TekKvXYZPoints *AXYZPoints)
{
    if (!AXYZPoints || AXYZPoints != FKvXYZPoints)
        return;
    UpdateSelectionColors();
    UpdateLineAndErrorBars();
}

void TekKvProfileSeriesXYZPoints::SeriesCtrlDblClick(TekChartSeries *ASeries, int AValueIndex, Qt::MouseButton AButton,
                                                     Qt::KeyboardModifiers AShift, int X, int Y)
{
    auto *points = dynamic_cast<TekChartSeriesXYZ *>(ASeries);
    // Clicks on the line, the error bars or a value without a record go to the base class.
    TekXYZPoint *point = points && points == PointSeries() ? points->GetXYZPoint(AValueIndex) : nullptr;
    if (!point || !FKvXYZPoints) {
        TekKvProfileSeries::SeriesCtrlDblClick(ASeries, AValueIndex, AButton, AShift, X, Y);
        return;
    }
    ClickedPoint = point;
    ShowClickedPointSubItemEditor();
}

void TekKvProfileSeriesXYZPoints::ShowClickedPointSubItemEditor()
{
    if (!ClickedPoint || !FKvXYZPoints || FKvXYZPoints->PointCount() == 0)
        return;
    // The address difference gives the index. It is checked again because ClickedPoint may date
    // from an earlier click and the set may have shrunk since.
    const std::ptrdiff_t index = ClickedPoint - &FKvXYZPoints->Point(0);
    if (index >= 0 && index < FKvXYZPoints->PointCount())
        FKvXYZPoints->ShowPointSubItemEditor(int(index));
}

// Records what was pressed and where, as the starting point for a drag, then changes the selection
// if this set is being edited with a suitable tool.
void TekKvProfileSeriesXYZPoints::SeriesMouseDown(TekChartSeries *ASeries, int AValueIndex, Qt::MouseButton,
                                                  Qt::KeyboardModifiers AShift, int X, int Y)
{
    // Reset first, so that pressing on the line or an error bar does not leave the previous object
    // in place.
    if (ProfileChart)
        ProfileChart->MouseObject = nullptr;
    ClickedIndex = AValueIndex;
    ClickedPoint = nullptr;
    if (auto *points = dynamic_cast<TekChartSeriesXYZ *>(ASeries); points && points == PointSeries())
        ClickedPoint = points->GetXYZPoint(AValueIndex);
    if (ProfileChart) {
        if (ClickedPoint)
            ProfileChart->MouseObject = ClickedPoint;
        // The map belongs to the clicked series, as a series in the top plot has other axes than
        // the profile.
        if (std::unique_ptr<IekChartAxisMap> map = ProfileChart->AxisMapFor(ASeries)) {
            MouseDownFencePos = map->PixelToX(X);
            MouseDownElevation = map->PixelToY(Y);
        }
    }
    // Selecting by clicking while this set is edited.
    using TTool = TekKvProfileChartCore::TEditTool;
    if (!ProfileChart || !ClickedPoint || !EditingThis()
        || (ProfileChart->EditTool != TTool::etDefault && ProfileChart->EditTool != TTool::etXYZMove))
        return;
    const int index = int(ClickedPoint - &FKvXYZPoints->Point(0));
    if (AShift & Qt::ControlModifier) {
        if (ClickedPoint->Selected)
            FKvXYZPoints->UnSelectObject(index, true);
        else
            FKvXYZPoints->SelectObject(index, true);
    } else if (!ClickedPoint->Selected) {
        // Pressing an unselected point drops the existing selection. Pressing a selected one keeps
        // it, so that a group can be dragged by any of its members.
        FKvXYZPoints->UnselectAll(true);
    }
    // A drag of the selection starts here; its end is one undo step.
    if (ProfileChart->EditTool == TTool::etXYZMove && ClickedPoint->Selected) {
        // Selected is read again after the changes above, so a Ctrl click that has just unselected
        // the point starts no drag.
        FKvXYZPoints->EditMovePrepare();
        FMovePrepared = true;
    }
}

// True implies that FKvXYZPoints is set; callers dereference it on the strength of this test.
bool TekKvProfileSeriesXYZPoints::EditingThis() const
{
    return FKvXYZPoints && FKvXYZPoints->Editing() && !FKvXYZPoints->EditingPaused();
}

// Returned by reference, so the one clock shared by all builders can be replaced. The steady clock
// does not jump when the system time is changed. Cut to 32 bits, the milliseconds wrap about every
// 49.7 days.
std::function<std::uint32_t()> &TekKvProfileSeriesXYZPoints::InsertClock()
{
    static std::function<std::uint32_t()> clock = [] {
        return std::uint32_t(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count());
    };
    return clock;
}

void TekKvProfileSeriesXYZPoints::ChartMouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int, int,
                                                 double, double)
{
    if (ProfileChart && ProfileChart->EditTool == TekKvProfileChartCore::TEditTool::etXYZInsert
        && AButton == Qt::LeftButton && (AShift & Qt::ControlModifier))
        DoMouseInsertPoint();
}

namespace {

// The point of a set other than AExclude (ATarget, ATargetIndex), or the
// well or 1D-model layer (AStack, ATarget nullptr), under the chart's mouse.
bool SnapTargetUnderMouse(const TekKvProfileChartCore &AChart, const TekKvXYZPoints *AExclude, TekKvXYZPoints *&ATarget,
                          int &ATargetIndex, TekXYZStackSnapTarget &AStack)
{
    // The outputs are reset first, so a caller can pass target and index on even after a false
    // result. AStack is written only when a layer is found.
    ATarget = nullptr;
    ATargetIndex = -1;
    TekKvProfileSeries *below = AChart.MouseProfileSeries();
    if (!below || !AChart.MouseObject)
        return false;
    // MouseObject carries no type. The builder under the mouse tells which type it is, so this
    // test has to come before the cast.
    if (auto *points = dynamic_cast<TekKvProfileSeriesXYZPoints *>(below)) {
        TekKvXYZPoints *set = points->KvXYZPoints();
        const auto *p = static_cast<const TekXYZPoint *>(AChart.MouseObject);
        // Excluding the edited set keeps a new point from snapping to a point of its own set. With
        // AExclude null any set qualifies.
        if (!set || set == AExclude || !points->OwnsPoint(p))
            return false;
        ATarget = set;
        ATargetIndex = int(p - &set->Point(0));
        return true;
    }
    // A layer of a well or of a 1D model.
    auto *stacks = dynamic_cast<TekKvProfileSeriesCylinderStacks *>(below);
    auto *series = dynamic_cast<TekChartSeriesCylinderStack *>(AChart.MouseChartSeries());
    if (!stacks || !series || !series->CylinderStack)
        return false;
    TekKvCylinderStack *s = series->CylinderStack;
    auto *wells = dynamic_cast<TekKvWells *>(s->CylinderStacks());
    auto *models = dynamic_cast<TekKvODVModels *>(s->CylinderStacks());
    // Stacks of other kinds are no snap targets.
    if (!wells && !models)
        return false;
    // Position, label and layer limits are copied, so the target does not follow later edits of
    // the well or model; Owner remains a reference to the live object.
    AStack = {};
    AStack.ODV = models != nullptr;
    AStack.Owner = s->CylinderStacks();
    AStack.SnapSTD = wells ? wells->SnapSTD : models->SnapSTD;
    AStack.SnapPrefix = wells ? wells->SnapPrefix : models->SnapPrefix;
    AStack.Easting = s->Easting();
    AStack.Northing = s->Northing();
    AStack.Elevation = s->Elevation();
    AStack.Label = wells ? s->TopLabelText() : s->IDStr();
    // Relies on MouseObject being a layer info whenever a stack series lies under the mouse.
    const auto *info = static_cast<const TekKvCylinderLayerInfo *>(AChart.MouseObject);
    AStack.HasLayer = true;
    AStack.LayerTop = info->Top;
    AStack.LayerBottom = info->Bottom;
    AStack.LayerNumber = info->LayerNumber;
    // The text depends on the layer type: the code for a well layer, Rho for a 1D-model layer.
    // Other types leave LayerText as the reset above made it.
    if (const auto *w = dynamic_cast<const TekKvCylinderLayerWellInfo *>(info)) {
        AStack.LayerText = w->Code();
        AStack.Symbol = wells ? wells->Symbols()->GetSymbol(w->Code()) : nullptr;
    } else if (const auto *o = dynamic_cast<const TekKvCylinderLayerODVInfo *>(info)) {
        AStack.LayerText = FloatToStrFixed(double(o->Rho), 1);
    }
    return true;
}

} // namespace

bool TekKvProfileSeriesXYZPoints::SnapTargetBelowMouse(TekKvXYZPoints *&ATarget, int &ATargetIndex,
                                                       TekXYZStackSnapTarget &AStack) const
{
    ATarget = nullptr;
    ATargetIndex = -1;
    return ProfileChart && SnapTargetUnderMouse(*ProfileChart, FKvXYZPoints, ATarget, ATargetIndex, AStack);
}

// Inserts one point at the mouse, or at the snap target if there is one, and shows it at once.
void TekKvProfileSeriesXYZPoints::DoMouseInsertPoint()
{
    if (!ProfileChart || !EditingThis())
        return;
    const std::uint32_t now = InsertClock()();
    // Ignores a second call within InsertInterval, such as a double click. Unsigned subtraction
    // stays right across the wrap: from 4294967290 to 10 it yields 16. FInserted is needed because
    // before the first insertion LastInsertTick means nothing.
    if (FInserted && std::uint32_t(now - LastInsertTick) <= InsertInterval)
        return;
    // Noted before inserting, so an attempt that fails also starts the waiting time.
    FInserted = true;
    LastInsertTick = now;
    // The session's whole insertion: new identifier, record, selection, log
    // entry; snapped to what lies under the mouse when it can be.
    const double e = ProfileChart->MouseEasting, n = ProfileChart->MouseNorthing, z = ProfileChart->MouseElevation;
    TekKvXYZPoints *target = nullptr;
    int targetIndex = -1;
    TekXYZStackSnapTarget stack;
    int index = -1;
    if (TekXYZInsertPoint *marker = FKvXYZPoints->EditInsertPoint()) {
        // Where the insert marker snapped (its target is the set's snap
        // object), else at the mouse.
        if (marker->Snapped()
            && FKvXYZPoints->EditSnapTargetOf(FKvXYZPoints->EditSnapObject(), target, targetIndex, stack))
            index = FKvXYZPoints->EditInsertPointAtMarker();
        else
            index = FKvXYZPoints->EditInsertPointAt(e, n, z);
    } else if (SnapTargetBelowMouse(target, targetIndex, stack) && !target) {
        // A hit without a target set means a well or model layer.
        index = FKvXYZPoints->EditInsertPointAtStack(e, n, z, stack);
    } else {
        // Reached with a point as target or with nothing under the mouse. In the second case
        // target is null and the index -1, and the point goes to the mouse position.
        index = FKvXYZPoints->EditInsertPointAt(e, n, z, target, targetIndex);
    }
    if (index < 0)
        return;
    // The set's colours must be current before UpdateSeries reads them for the new point.
    FKvXYZPoints->UpdateColors();
    UpdateSeries();
    ProfileChart->InvalidateChart();
}

// Moves the selected points by the mouse's step since the last call, in the chart and in their
// records alike. Needs a press on a selected point of this set first, and does nothing while the
// selection is snapped.
void TekKvProfileSeriesXYZPoints::ChartMouseMove()
{
    if (!ProfileChart || !EditingThis() || ProfileChart->EditTool != TekKvProfileChartCore::TEditTool::etXYZMove
        || !ProfileChart->MouseLeftDown || FKvXYZPoints->EditSelectedPointsSnapped() || !OwnsPoint(ClickedPoint)
        || !ClickedPoint->Selected)
        return;
    TekChartSeriesXYZ *points = PointSeries();
    if (!points)
        return;
    // Set during the whole step, so that an UpdateSeries triggered by the change notice below
    // keeps the moved values instead of projecting all points again.
    IsMovingPoints = true;
    // Old minus new, hence the subtractions below: from 100 to 110 gives -10, and taking away -10
    // moves a point 10 further along.
    const double dD = MouseDownFencePos - ProfileChart->MouseFencePos;
    const double dZ = MouseDownElevation - ProfileChart->MouseElevation;
    // Along the segment under the mouse (the first when none holds it).
    const TekKvFenceSegment *segment = nullptr;
    const std::vector<const TekKvFenceSegment *> segs = Segments();
    if (Orthogonal()) {
        segment = segs.empty() ? nullptr : segs.front();
    } else {
        // Both ends count as inside, so at a bend the earlier segment in the list wins.
        for (const TekKvFenceSegment *sg : segs)
            if (ProfileChart->MouseFencePos >= sg->BeginOnFence() && ProfileChart->MouseFencePos <= sg->EndOnFence()) {
                segment = sg;
                break;
            }
        if (!segment && !segs.empty())
            segment = segs.front();
    }
    // Splits the step along the profile into map directions using the segment's angle: at angle 0
    // all of it goes into the easting. Without a segment the map position stays and only the
    // elevation changes.
    const double dE = segment ? dD * std::cos(segment->CompasAngleRad()) : 0;
    const double dN = segment ? dD * std::sin(segment->CompasAngleRad()) : 0;
    for (int i = 0; i < points->Count(); ++i) {
        TekXYZPoint *p = points->GetXYZPoint(i);
        if (!p || !p->Selected)
            continue;
        // Value and record take the same step, which keeps them in agreement without a rebuild.
        points->SetXY(i, points->XValue(i) - dD, points->YValue(i) - dZ);
        p->Elevation -= dZ;
        // The original elevation follows, so the moved height becomes the new base value.
        p->OrigElevation = p->Elevation;
        p->Easting -= dE;
        p->Northing -= dN;
    }
    FKvXYZPoints->UpdateLabelPositions();
    UpdateLineAndErrorBars();
    FKvXYZPoints->SetEdited(true);
    // The reference moves along with the mouse. Otherwise each further event would add the whole
    // distance since the press again.
    MouseDownFencePos = ProfileChart->MouseFencePos;
    MouseDownElevation = ProfileChart->MouseElevation;
    ProfileChart->InvalidateChart();
    if (TekKalvoraManager *m = KalvoraGlobal() ? KalvoraGlobal()->KalvoraManager() : nullptr)
        m->ObjectChanged(FKvXYZPoints);
    IsMovingPoints = false;
}

void TekKvProfileSeriesXYZPoints::ChartMouseUp(Qt::KeyboardModifiers AShift)
{
    if (!FMovePrepared)
        return;
    // Cleared before the other tests, so one press leads to at most one EditMoveFinish.
    FMovePrepared = false;
    if (ProfileChart && ProfileChart->EditTool == TekKvProfileChartCore::TEditTool::etXYZMove
        && !(AShift & Qt::ControlModifier) && EditingThis())
        FKvXYZPoints->EditMoveFinish(false, false);
}

// Adds the points inside the box to the selection; those already selected stay so. Only values
// present on the profile are looked at, so hidden, blanked or too distant points are left alone.
// The limits must come in ascending order, or nothing matches.
void TekKvProfileSeriesXYZPoints::ChartBoxSelect(Qt::MouseButton, Qt::KeyboardModifiers, int, int, double AMinDistance,
                                                 double AMaxDistance, double AMinElevation, double AMaxElevation)
{
    TekChartSeriesXYZ *points = PointSeries();
    if (!points || !EditingThis())
        return;
    // Strictly inside: values on the box's edge stay as they are.
    for (int i = 0; i < points->Count(); ++i) {
        const double x = points->XValue(i), y = points->YValue(i);
        if (x > AMinDistance && x < AMaxDistance && y > AMinElevation && y < AMaxElevation)
            if (const TekXYZPoint *p = points->GetXYZPoint(i))
                FKvXYZPoints->SelectObject(int(p - &FKvXYZPoints->Point(0)), false);
    }
    // The editor is told once after the loop instead of for each point.
    FKvXYZPoints->EditorUpdateSelectionChanged();
    UpdateSelectionColors();
}

// Works on the set's whole selection, including selected points that do not appear on this
// profile. The rebuild is needed because deletion shifts the indexes stored with the values.
void TekKvProfileSeriesXYZPoints::DoMouseDeleteSelected()
{
    if (!EditingThis() || FKvXYZPoints->SelectedIndexes().empty())
        return;
    FKvXYZPoints->EditDeleteSelected();
    UpdateSeries();
    if (ProfileChart)
        ProfileChart->InvalidateChart();
}

void TekKvProfileSeriesXYZPoints::ShowMouseStatus()
{
    if (!IsBelowMouse || !ProfileChart || !FKvXYZPoints)
        return;
    TekChartSeriesXYZ *points = PointSeries();
    // The line and the error bars belong to this builder too, but their value indexes follow the
    // sorted order and would name the wrong point.
    if (!points || ProfileChart->MouseChartSeries() != points)
        return;
    const TekXYZPoint *p = points->GetXYZPoint(ProfileChart->MouseValueIndex());
    if (!p)
        return;
    // The remark goes before the identifier; an import description is appended after a comma, as
    // in "P12, survey A".
    QString text = p->Remark.isEmpty() ? p->IDStr : p->Remark;
    if (!p->ImportDescription.isEmpty())
        text += QStringLiteral(", ") + p->ImportDescription;
    // This is what SnapTargetUnderMouse later reads to find the point under the mouse.
    ProfileChart->MouseObject = p;
    ShowStatusText(ProfileChart->GetMouseCoordString() + QStringLiteral("  ") + FKvXYZPoints->DisplayName()
                   + QStringLiteral(": ") + text);
}

void TekKvProfileSeriesXYZPoints::ShowInfo()
{
    // ClickedPoint may belong to a record that is no longer in the set, so ownership is checked
    // before the index is formed.
    if (!FKvXYZPoints || !OwnsPoint(ClickedPoint))
        return;
    FKvXYZPoints->ShowInfo(int(ClickedPoint - &FKvXYZPoints->Point(0)));
}

void TekKvProfileSeriesXYZPoints::EditorStarting(TekKvObject *AEditedObject)
{
    TekChartSeriesXYZ *points = PointSeries();
    if (!points || !FKvXYZPoints || AEditedObject != FKvXYZPoints)
        return;
    // The sizes are half-sizes, so 2 more makes a marker 4 pixels wider: from 8 to 12 for a
    // setting of 4. The pen settings show only where the outline is visible.
    points->PointerHSize = FKvXYZPoints->ProHSize + 2;
    points->PointerVSize = FKvXYZPoints->ProVSize + 2;
    points->PointerPenWidth = 2;
    points->PointerPenColor = SelectedColor();
}

void TekKvProfileSeriesXYZPoints::EditorStopping(TekKvObject *AEditedObject)
{
    TekChartSeriesXYZ *points = PointSeries();
    if (!points || !FKvXYZPoints || AEditedObject != FKvXYZPoints)
        return;
    // Sizes come from the set again and not from saved values, so changes made to them during
    // editing take effect.
    points->PointerHSize = FKvXYZPoints->ProHSize;
    points->PointerVSize = FKvXYZPoints->ProVSize;
    points->PointerPenWidth = 1;
    points->PointerPenColor = clBlack;
}

// Larger groups lie over smaller ones. The log and graph pictures use 13 and the notes 14, so line
// and bars at 12 stay behind them and points at 15 or 16 in front.
int TekKvProfileSeriesXYZPoints::SeriesOrderGroup(const TekChartSeries *ASeries, const TekKvObject *AEdited) const
{
    // The line and the error bars lie behind the notes, the points over
    // them, those of the edited set over every other.
    if (!dynamic_cast<const TekChartSeriesXYZ *>(ASeries))
        return 12;
    return FKvXYZPoints && FKvXYZPoints == AEdited ? 16 : 15;
}

// ---------------------------------------------------------------- snap object

TekProfileSnapObject::~TekProfileSnapObject()
{
    // Ends the registration, so the watched component does not later notify an object that no
    // longer exists.
    Watch(nullptr);
}

// Keeps at most one component registered. The old one is released before the new one is taken, and
// the same component again changes nothing.
void TekProfileSnapObject::Watch(TComponent *AComponent)
{
    if (FWatched == AComponent)
        return;
    if (FWatched)
        FWatched->RemoveFreeNotification(this);
    FWatched = AComponent;
    if (FWatched)
        FWatched->FreeNotification(this);
}

void TekProfileSnapObject::Clear()
{
    Watch(nullptr);
    FSet = nullptr;
    FPointUid = QUuid();
    FHasStack = false;
    FStack = {};
}

bool TekProfileSnapObject::SetFromChart(const TekKvProfileChartCore &AChart)
{
    // The former target is dropped even when nothing new is found, so a false result leaves the
    // object empty.
    Clear();
    TekKvXYZPoints *set = nullptr;
    int index = -1;
    TekXYZStackSnapTarget stack;
    if (!SnapTargetUnderMouse(AChart, nullptr, set, index, stack))
        return false;
    if (set) {
        FSet = set;
        // The identifier is kept instead of an index or address, because both can change when
        // points are inserted or deleted.
        FPointUid = set->Point(index).Uid;
        Watch(set);
    } else {
        FHasStack = true;
        FStack = stack;
        // The layer data is a copy, but it refers to its owner, whose destruction must clear it.
        Watch(stack.Owner);
    }
    return true;
}

// Searches the set afresh on each call, so it finds the point at its present index and returns
// false once it is deleted. Only the outputs of the matching kind are written; callers should
// initialise the others, as DoMouseInsertPoint does.
bool TekProfileSnapObject::XYZSnapTarget(TekKvXYZPoints *&ASet, int &AIndex, TekXYZStackSnapTarget &AStack) const
{
    if (FSet) {
        for (int i = 0; i < FSet->PointCount(); ++i)
            if (FSet->Point(i).Uid == FPointUid) {
                ASet = FSet;
                AIndex = i;
                return true;
            }
        return false;
    }
    if (!FHasStack)
        return false;
    AStack = FStack;
    return true;
}

void TekProfileSnapObject::Notification(TComponent *AComponent, TOperation Operation)
{
    if (Operation == TOperation::opRemove && AComponent && AComponent == FWatched) {
        // Set to null before Clear, so that Watch does not call back into a component that is
        // being destroyed. Clear then drops the set and stack references that would otherwise
        // dangle.
        FWatched = nullptr;
        Clear();
    }
    TGLBaseSceneObject::Notification(AComponent, Operation);
}
