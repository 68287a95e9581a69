/*
 * Draws each trace in the window as a black polyline around its own vertical baseline. Paint works
 * out the trace spacing and the range of samples, WigglePoints turns one trace into time and value
 * points cut to MinPlotValue and MaxPlotValue, and Paint scales these to pixels. The plot values
 * must therefore be set before painting.
 */
#include "ekSPWiggle.h"

#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

// Counts samples from the top of the window, not from the start of the data: pixel 50 of 100 in a
// window of 1000 to 2000 with interval 4 gives 50 * 1000 / 100 / 4 = 125.
int TekSPWiggle::GetSampleNo(int PixY) const
{
    if (FPixelHeight <= 0)
        return 0;
    return int(std::lround(PixY * (FBufferMaxTWT - FBufferMinTWT) / FPixelHeight / FD1));
}

// The x of a point is the time since sample AFirst, its y the value. AFirst and ACount are not
// checked against the trace length; the caller must limit them, as Paint does.
std::vector<QPointF> TekSPWiggle::WigglePoints(int ATrace, int AFirst, int ACount) const
{
    std::vector<QPointF> p;
    if (!FData || ATrace < 0 || ATrace >= FN2 || ACount <= 0)
        return p;
    const double lo = MinPlotValue;
    const double hi = MaxPlotValue;
    const double *s = FData->data() + qsizetype(ATrace) * FN1 + AFirst;
    // NaN samples count as 0, so a gap does not break the line.
    auto value = [s](int i) { return std::isnan(s[i]) ? 0.0 : s[i]; };
    // Time where the segment h (at th) .. g crosses the level.
    auto cross = [this](double th, double h, double g, double level) { return th + (level - h) / (g - h) * FD1; };
    // Linear interpolation: th = 4, h = 2, g = 6, level = 5 and interval 4 give 4 + 3 / 4 * 4 = 7.
    // It is called only when h and g differ, so the division is never by zero.
    p.reserve(size_t(ACount) + 1);
    // std::clamp needs an upper bound not below the lower one, hence the max.
    p.emplace_back(0.0, std::clamp(value(0), lo, std::max(lo, hi)));
    for (int i = 1; i < ACount; ++i) {
        const double h = value(i - 1);
        const double g = value(i);
        const double th = (i - 1) * FD1;
        const double t = i * FD1;
        const bool hInside = h >= lo && h <= hi;
        if (h < lo && g >= lo)
            p.emplace_back(cross(th, h, g, lo), lo);
        else if (h > hi && g <= hi)
            p.emplace_back(cross(th, h, g, hi), hi);
        else if (hInside && g < lo)
            p.emplace_back(cross(th, h, g, lo), lo);
        else if (hInside && g > hi)
            p.emplace_back(cross(th, h, g, hi), hi);
        else if (h < lo && g < lo)
            p.emplace_back(t, lo); // a run below the range stays on its edge
        else if (h > hi && g > hi)
            p.emplace_back(t, hi);
        else
            p.emplace_back(t, g);
    }
    const double last = value(ACount - 1);
    const double tLast = (ACount - 1) * FD1;
    // A trace that ends outside the range may have its last point at an earlier crossing; this
    // carries the line along the edge to the final sample's time.
    if (last < lo)
        p.emplace_back(tLast, lo);
    else if (last > hi)
        p.emplace_back(tLast, hi);
    return p;
}

void TekSPWiggle::Paint(QImage &ACanvas)
{
    FImageOutdated = false;
    const int W = FPixelWidth;
    const int H = FPixelHeight;
    if (W <= 0 || H <= 0 || !FData || FN1 <= 0 || FN2 <= 0 || !(FBufferMaxTrace - FBufferMinTrace > 0))
        return;
    // Both end traces count: a window of 1 to 11 with interval 1 holds 11 traces, so 1100 pixels
    // give 100 each.
    const double w = W / ((FBufferMaxTrace - FBufferMinTrace) / FD2 + 1);
    int first = int(std::trunc(FBufferMinTWT / FD1));
    int count = int(std::trunc(FBufferMaxTWT / FD1)) - first;
    first = std::clamp(first, 0, FN1);
    count = std::clamp(count, 0, FN1 - first);
    if (count <= 0)
        return;
    const double range = MaxPlotValue - MinPlotValue;
    // The full plot range is one trace spacing wide. An empty range gives scale 0 and thus
    // straight lines.
    const double xScale = range > 0 ? w / range : 0.0;

    QPainter painter(&ACanvas);
    painter.translate(FPixelX, FPixelY);
    painter.setPen(QPen(Qt::black, 0));
    QPolygon line;
    double coordinate = std::trunc(FBufferMinTrace);
    const double lastCoordinate = std::trunc(FBufferMaxTrace);
    // k also counts coordinates without a trace, so the remaining traces keep their places.
    for (int k = 0; coordinate <= lastCoordinate; ++k) {
        const long trace = std::lround((coordinate - FF2) / FD2);
        if (trace >= 0 && trace < FN2) {
            const double baseline = k * w;
            const std::vector<QPointF> points = WigglePoints(int(trace), first, count);
            // The time from first to last point fills the whole height; a single sample has span 0
            // and stays at the top.
            const double span = points.back().x() - points.front().x();
            line.clear();
            line << QPoint(int(std::lround(baseline)), 0);
            for (const QPointF &pt : points) {
                const double x = std::isnan(pt.y()) ? baseline : baseline + pt.y() * xScale;
                const double y = span > 0 ? pt.x() * H / span : 0.0;
                line << QPoint(int(std::min<double>(std::lround(x), W)), int(std::min<double>(std::lround(y), H)));
            }
            painter.drawPolyline(line);
        }
        // The next whole trace coordinate; intervals below 1 step by themselves.
        double next = std::trunc(coordinate + FD2);
        // From 3 with interval 0.5, trunc gives 3 again and the loop would never end, so the next
        // coordinate is 3.5.
        if (next <= coordinate)
            next = coordinate + FD2;
        coordinate = next;
    }
}
