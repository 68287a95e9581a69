/*
 * Maps axis values to pixels and back, and stores, paints and hit-tests three kinds of chart data:
 * polygons, lines and bars. Values are appended to parallel vectors, and the index an append
 * returns is the one a later hit test reports, until Clear restarts the numbering. Painting enters
 * through DrawValues, which settles visibility and opacity before handing over to the kind's own
 * Draw. Drawing and hit tests must get the same axis map, otherwise the value reported is not the
 * one seen under the mouse.
 */
#include "kvProfileChartSeries.h"

#include <QPolygonF>

#include <algorithm>
#include <cmath>

// ---- axis map ---------------------------------------------------------------------

TekLinearAxisMap::TekLinearAxisMap(const QRect &ARect, double AMinX, double AMaxX, double AMinY, double AMaxY)
    : FRect(ARect), FMinX(AMinX), FMaxX(AMaxX), FMinY(AMinY), FMaxY(AMaxY)
{
}

double TekLinearAxisMap::XToPixel(double AValue) const
{
    // An empty axis range would divide by zero, so every value lands on the left edge.
    if (FMaxX == FMinX)
        return FRect.left();
    return FRect.left() + (AValue - FMinX) * FRect.width() / (FMaxX - FMinX);
}

// Pixel rows grow downwards, so the value is subtracted from the lower edge. That edge is top +
// height, since QRect::bottom() is one less; PixelToY uses the same edge and so inverts this
// exactly. With top 0, height 600 and a range of 0 to 100, the value 25 gives 600 - 150 = 450, and
// pixel 450 gives 25 again.
double TekLinearAxisMap::YToPixel(double AValue) const
{
    if (FMaxY == FMinY)
        return FRect.bottom();
    return FRect.top() + FRect.height() - (AValue - FMinY) * FRect.height() / (FMaxY - FMinY);
}

double TekLinearAxisMap::PixelToX(double APixel) const
{
    // A rectangle without width has no inverse; the low end of the range stands in.
    if (FRect.width() == 0)
        return FMinX;
    return FMinX + (APixel - FRect.left()) * (FMaxX - FMinX) / FRect.width();
}

double TekLinearAxisMap::PixelToY(double APixel) const
{
    if (FRect.height() == 0)
        return FMinY;
    return FMinY + (FRect.top() + FRect.height() - APixel) * (FMaxY - FMinY) / FRect.height();
}

// ---- base ---------------------------------------------------------------------------

void TekChartSeries::DrawValues(QPainter &APainter, const IekChartAxisMap &AMap) const
{
    if (!Active || Transparency >= 100)
        return;
    // Draw changes the clip, pen, brush and render hints, and the opacity may change below; save
    // and restore keep all that from reaching whatever is painted next.
    APainter.save();
    // Scales the opacity the painter already has instead of replacing it: transparency 25 on a
    // painter at 0.5 gives 0.375.
    if (Transparency > 0)
        APainter.setOpacity(APainter.opacity() * (100 - Transparency) / 100.0);
    Draw(APainter, AMap);
    APainter.restore();
}

// Resolves clSeriesColor at paint time, so a change of Color recolours those values without
// refilling the series. Callers filter out clNone first.
QColor TekChartSeries::ValueColor(TColor AColor) const
{
    return kv::toQColor(AColor == clSeriesColor ? Color : AColor);
}

// ---- polygons -------------------------------------------------------------------------

namespace {
// Bits of FFlags. A polygon with kRect is drawn from two opposite corners instead of its whole
// outline.
constexpr std::uint8_t kRect = 1;
constexpr std::uint8_t kHitOnly = 2;
} // namespace

void TekChartSeriesPolygons::Clear()
{
    FX.clear();
    FY.clear();
    // FStart holds one entry more than there are polygons: polygon i owns the vertices from
    // FStart[i] up to, not including, FStart[i + 1]. The leading 0 must survive a clear, or the
    // first polygon would have no start.
    FStart.assign(1, 0);
    FColor.clear();
    FFlags.clear();
    FID.clear();
}

void TekChartSeriesPolygons::Reserve(int APolygons, int AVertices)
{
    FX.reserve(std::size_t(AVertices));
    FY.reserve(std::size_t(AVertices));
    FStart.reserve(std::size_t(APolygons) + 1);
    FColor.reserve(std::size_t(APolygons));
    FFlags.reserve(std::size_t(APolygons));
}

// The end of the new polygon is recorded after its vertices are in, and serves as the start of the
// next: four vertices, then three, leave FStart as 0, 4, 7.
int TekChartSeriesPolygons::AddPolygon(const double *AX, const double *AY, int AN, TColor AColor, const QString &AID,
                                       bool AHitOnly)
{
    for (int i = 0; i < AN; ++i) {
        FX.push_back(AX[i]);
        FY.push_back(AY[i]);
    }
    FStart.push_back(std::uint32_t(FX.size()));
    FColor.push_back(AColor);
    std::uint8_t flags = AHitOnly ? kHitOnly : 0;
    // Matches the corner order of AddRect, first edge vertical, by exact comparison. Vertices 0
    // and 2 are then opposite corners, which Draw relies on. A rectangle that begins with a
    // horizontal edge goes unflagged and is drawn as an ordinary polygon.
    if (AN == 4 && AX[0] == AX[1] && AY[1] == AY[2] && AX[2] == AX[3] && AY[3] == AY[0])
        flags |= kRect;
    FFlags.push_back(flags);
    // Identifiers cost nothing until one is given. If the third polygon is the first to have one,
    // FID is filled up with two empty strings so that the new one lands at index 2; from then on
    // every polygon appends an entry, empty or not.
    if (!AID.isEmpty() || !FID.empty()) {
        FID.resize(FColor.size() - 1);
        FID.push_back(AID);
    }
    return Count() - 1;
}

int TekChartSeriesPolygons::AddRect(double AX1, double AY1, double AX2, double AY2, TColor AColor, const QString &AID,
                                    bool AHitOnly)
{
    const double x[4] = {AX1, AX1, AX2, AX2};
    const double y[4] = {AY1, AY2, AY2, AY1};
    return AddPolygon(x, y, 4, AColor, AID, AHitOnly);
}

QString TekChartSeriesPolygons::PolygonID(int AIndex) const
{
    // A negative index turns into a huge unsigned one and also yields the empty string.
    return std::size_t(AIndex) < FID.size() ? FID[std::size_t(AIndex)] : QString();
}

int TekChartSeriesPolygons::VertexCount(int AIndex) const
{
    return int(FStart.at(std::size_t(AIndex) + 1) - FStart.at(std::size_t(AIndex)));
}

double TekChartSeriesPolygons::VertexX(int AIndex, int AVertex) const
{
    // AVertex must stay below VertexCount(AIndex): the vertex array is shared, and at() checks
    // only against its total size.
    return FX.at(FStart.at(std::size_t(AIndex)) + std::size_t(AVertex));
}

double TekChartSeriesPolygons::VertexY(int AIndex, int AVertex) const
{
    return FY.at(FStart.at(std::size_t(AIndex)) + std::size_t(AVertex));
}

// Even-odd test: counts the edges that a ray from the point towards larger X crosses. For a square
// from 0 to 10 and the point (5, 5), only the edge at X = 10 counts, so the point is inside.
bool TekChartSeriesPolygons::Contains(int AIndex, double AX, double AY) const
{
    const std::size_t b = FStart[std::size_t(AIndex)], e = FStart[std::size_t(AIndex) + 1];
    bool inside = false;
    for (std::size_t i = b, j = e - 1; i < e; j = i++) {
        const double xi = FX[i], yi = FY[i], xj = FX[j], yj = FY[j];
        // The first comparison is true only when the edge's ends lie on different sides of AY.
        // That skips horizontal edges, which would divide by zero, and counts a vertex shared by
        // two edges consistently.
        if ((yi > AY) != (yj > AY) && AX < (xj - xi) * (AY - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}

namespace {

// The range of the finite values of AY (with AExtra when given) into ALow..AHigh.
bool FiniteRange(const std::vector<double> &AY, double &ALow, double &AHigh, const double *AExtra = nullptr)
{
    bool any = false;
    double lo = 0, hi = 0;
    auto take = [&](double v) {
        if (!std::isfinite(v) || std::fabs(v) > 1e30) // blanked values
            return;
        lo = any ? std::min(lo, v) : v;
        hi = any ? std::max(hi, v) : v;
        any = true;
    };
    for (const double v : AY)
        take(v);
    // The extra value only widens a range that exists; alone it does not make one, so a series
    // without values still reports false and leaves ALow and AHigh untouched.
    if (any && AExtra)
        take(*AExtra);
    if (any) {
        ALow = lo;
        AHigh = hi;
    }
    return any;
}

} // namespace

int TekChartSeriesPolygons::GetCursorValueIndex(const IekChartAxisMap &AMap, int X, int Y) const
{
    // The polygon drawn last lies on top.
    const double vx = AMap.PixelToX(X), vy = AMap.PixelToY(Y);
    // Polygons for hit tests only and those coloured clNone are found too, although Draw skips
    // them.
    for (int i = Count() - 1; i >= 0; --i)
        if (VertexCount(i) >= 3 && Contains(i, vx, vy))
            return i;
    return -1;
}

bool TekChartSeriesPolygons::ValueRangeY(double &ALow, double &AHigh) const
{
    return FiniteRange(FY, ALow, AHigh);
}

void TekChartSeriesPolygons::Draw(QPainter &APainter, const IekChartAxisMap &AMap) const
{
    const QRectF clip = AMap.PlotRect();
    APainter.setClipRect(clip);
    if (OutlineColor == clNone)
        APainter.setPen(Qt::NoPen);
    else
        APainter.setPen(QPen(kv::toQColor(OutlineColor), std::max(1, OutlineWidth)));
    // With antialiasing, the background would shine through along edges shared by neighbouring
    // polygons.
    APainter.setRenderHint(QPainter::Antialiasing, false);
    TColor current = clNone;
    QPolygonF poly;
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        const std::uint8_t flags = FFlags[std::size_t(i)];
        const TColor c = FColor[std::size_t(i)];
        if ((flags & kHitOnly) || c == clNone)
            continue;
        const std::size_t b = FStart[std::size_t(i)], e = FStart[std::size_t(i) + 1];
        if (e - b < 3)
            continue;
        // Sets the brush only when the colour changes. Starting from clNone, which was filtered
        // out above, makes the first polygon drawn set it.
        if (c != current) {
            current = c;
            APainter.setBrush(ValueColor(c));
        }
        if (flags & kRect) {
            const double x1 = AMap.XToPixel(FX[b]), x2 = AMap.XToPixel(FX[b + 2]);
            const double y1 = AMap.YToPixel(FY[b]), y2 = AMap.YToPixel(FY[b + 1]);
            // Sorted corners are needed because the Y axis is flipped and the vertices may come in
            // either direction.
            QRectF r(QPointF(std::min(x1, x2), std::min(y1, y2)), QPointF(std::max(x1, x2), std::max(y1, y2)));
            if (!r.intersects(clip))
                continue;
            if (OutlineColor == clNone)
                APainter.fillRect(r, APainter.brush());
            else
                APainter.drawRect(r);
            continue;
        }
        poly.resize(int(e - b));
        for (std::size_t k = b; k < e; ++k)
            poly[int(k - b)] = QPointF(AMap.XToPixel(FX[k]), AMap.YToPixel(FY[k]));
        if (!poly.boundingRect().intersects(clip))
            continue;
        APainter.drawPolygon(poly);
    }
}

// ---- lines --------------------------------------------------------------------------

void TekChartSeriesLine::Clear()
{
    FX.clear();
    FY.clear();
    FColor.clear();
}

int TekChartSeriesLine::AddXY(double AX, double AY, TColor AColor)
{
    FX.push_back(AX);
    FY.push_back(AY);
    FColor.push_back(AColor);
    return Count() - 1;
}

bool TekChartSeriesLine::ValueRangeY(double &ALow, double &AHigh) const
{
    // Gaps draw nothing.
    std::vector<double> drawn;
    // The gaps' own Y values are left out, so a placeholder elevation cannot stretch the range.
    drawn.reserve(FY.size());
    for (std::size_t i = 0; i < FY.size(); ++i)
        if (FColor[i] != clNone)
            drawn.push_back(FY[i]);
    return FiniteRange(drawn, ALow, AHigh);
}

int TekChartSeriesLine::GetCursorValueIndex(const IekChartAxisMap &AMap, int X, int Y) const
{
    // Pick distance in pixels, growing with the pen: width 1 gives 3, width 6 gives 5.
    const double tol = std::max(3.0, PenWidth / 2.0 + 2);
    const QPointF p(X, Y);
    int best = -1;
    double bestDist = tol;
    const int n = Count();
    for (int i = 0; i < n; ++i) {
        if (IsGap(i))
            continue;
        const QPointF a(AMap.XToPixel(FX[std::size_t(i)]), AMap.YToPixel(FY[std::size_t(i)]));
        double d = std::hypot(a.x() - p.x(), a.y() - p.y());
        // A value at the same distance as an earlier one wins here, whereas a stretch of line must
        // be strictly nearer to replace a value.
        if (d <= bestDist) {
            bestDist = d;
            best = i;
        }
        if (!LineVisible || i == 0 || IsGap(i - 1))
            continue;
        const QPointF b(AMap.XToPixel(FX[std::size_t(i) - 1]), AMap.YToPixel(FY[std::size_t(i) - 1]));
        const double dx = a.x() - b.x(), dy = a.y() - b.y(), l2 = dx * dx + dy * dy;
        // Both ends fall on the same pixel position; the projection below would divide by zero.
        if (l2 <= 0)
            continue;
        // Position of the pixel's projection along the stretch, 0 at the previous value and 1 at
        // this one, clamped to the ends. The nearer end is reported: 0.3 gives i - 1, 0.7 gives i.
        const double t = std::clamp(((p.x() - b.x()) * dx + (p.y() - b.y()) * dy) / l2, 0.0, 1.0);
        d = std::hypot(b.x() + t * dx - p.x(), b.y() + t * dy - p.y());
        if (d < bestDist) {
            bestDist = d;
            best = t < 0.5 ? i - 1 : i;
        }
    }
    return best;
}

void TekChartSeriesLine::Draw(QPainter &APainter, const IekChartAxisMap &AMap) const
{
    APainter.setClipRect(AMap.PlotRect());
    const int n = Count();
    if (LineVisible && n > 1) {
        // Runs of one colour between gaps are drawn as one polyline; each
        // stretch takes the colour of the value it ends at.
        QPen pen(QColor(), PenWidth, PenStyle);
        QPolygonF run;
        TColor runColor = clNone;
        // Paints the collected run and empties it, which makes the next stretch begin a new one.
        // Longer runs also let a dash pattern continue across values instead of restarting at
        // each.
        auto flush = [&] {
            if (run.size() > 1) {
                pen.setColor(ValueColor(runColor));
                APainter.setPen(pen);
                APainter.drawPolyline(run);
            }
            run.clear();
        };
        for (int i = 1; i < n; ++i) {
            const TColor c = FColor[std::size_t(i)];
            if (c == clNone || IsGap(i - 1)) {
                flush();
                continue;
            }
            const QPointF a(AMap.XToPixel(FX[std::size_t(i) - 1]), AMap.YToPixel(FY[std::size_t(i) - 1]));
            const QPointF b(AMap.XToPixel(FX[std::size_t(i)]), AMap.YToPixel(FY[std::size_t(i)]));
            // The new run starts again at the previous value, so the line stays closed where the
            // colour changes. Colours red, red, blue, blue give a red run over values 0 and 1 and
            // a blue one over 1, 2 and 3.
            if (!run.isEmpty() && c != runColor) {
                flush();
            }
            if (run.isEmpty()) {
                runColor = c;
                run << a;
            }
            run << b;
        }
        flush();
    }
    // Squares come after the line so that they lie on top of it, and are drawn even when the line
    // itself is hidden.
    if (PointSize > 0) {
        APainter.setPen(Qt::NoPen);
        const double h = PointSize / 2.0;
        for (int i = 0; i < n; ++i) {
            if (IsGap(i))
                continue;
            const double x = AMap.XToPixel(FX[std::size_t(i)]), y = AMap.YToPixel(FY[std::size_t(i)]);
            APainter.fillRect(QRectF(x - h, y - h, PointSize, PointSize), ValueColor(FColor[std::size_t(i)]));
        }
    }
}

// ---- bars ---------------------------------------------------------------------------

void TekChartSeriesBars::Clear()
{
    FX.clear();
    FY.clear();
    FColor.clear();
}

int TekChartSeriesBars::AddBar(double AX, double AY, TColor AColor)
{
    FX.push_back(AX);
    FY.push_back(AY);
    FColor.push_back(AColor);
    return Count() - 1;
}

// Shared by Draw and the hit test, so both see the same shape. With BarWidth 6 and OffsetPercent
// 50, a bar at pixel 100 is centred on 103 and spans 100 to 106. Sorting the two heights allows
// values below the origin.
QRectF TekChartSeriesBars::BarRect(const IekChartAxisMap &AMap, int AIndex) const
{
    const double x = AMap.XToPixel(FX.at(std::size_t(AIndex))) + BarWidth * OffsetPercent / 100.0;
    const double y1 = AMap.YToPixel(YOrigin), y2 = AMap.YToPixel(FY.at(std::size_t(AIndex)));
    return QRectF(QPointF(x - BarWidth / 2.0, std::min(y1, y2)), QPointF(x + BarWidth / 2.0, std::max(y1, y2)));
}

bool TekChartSeriesBars::ValueRangeY(double &ALow, double &AHigh) const
{
    // The origin counts as well, since each bar reaches from there to its value.
    return FiniteRange(FY, ALow, AHigh, &YOrigin);
}

int TekChartSeriesBars::GetCursorValueIndex(const IekChartAxisMap &AMap, int X, int Y) const
{
    // Later bars cover earlier ones, so the search runs backwards. The extra pixel to the right
    // and below lets a bar whose value equals the origin, and so has no height, still be hit.
    for (int i = Count() - 1; i >= 0; --i)
        if (FColor[std::size_t(i)] != clNone && BarRect(AMap, i).adjusted(0, 0, 1, 1).contains(QPointF(X, Y)))
            return i;
    return -1;
}

void TekChartSeriesBars::Draw(QPainter &APainter, const IekChartAxisMap &AMap) const
{
    APainter.setClipRect(AMap.PlotRect());
    APainter.setPen(PenVisible ? QPen(Qt::black, 1) : QPen(Qt::NoPen));
    for (int i = 0; i < Count(); ++i) {
        if (FColor[std::size_t(i)] == clNone)
            continue;
        APainter.setBrush(ValueColor(FColor[std::size_t(i)]));
        APainter.drawRect(BarRect(AMap, i));
    }
}
