/*
 * Paints a colour strip into the plotting area of a chart and keeps the value axis in step with a
 * TqmColorScale. SetColorScale and AdjustMinMaxToScale take the range from the nodes,
 * SetMinMaxValue puts it on the axis, and PaintBar, run after the chart is drawn, asks the scale
 * for the colour at each pixel position. Before a replot the upright bar fetches a changed range,
 * and the tick labels follow the presence of a series. FVertical decides which axis ValueAxis and
 * CrossAxis return, so it must be right before either is used.
 */
#include "qmColorBar.h"

#include "qmColorScale.h"
#include "qmWidgetUtils.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstring>

namespace {

inline QRgb ToRgb(TColor c)
{
    return qRgb(kv::redOf(c), kv::greenOf(c), kv::blueOf(c));
}

void HideAxisDecorations(QCPAxis *axis)
{
    axis->grid()->setVisible(false);
    axis->grid()->setSubGridVisible(false);
    axis->setBasePen(QPen(Qt::black, 1));
}

} // namespace

TqmColorBar::TqmColorBar(QWidget *owner) : TqmCustomChart(owner)
{
    legend->setVisible(false);
    setInteractions(QCP::Interactions());
    // The title is hidden: take its row out of the layout so it costs no room.
    Title()->setText(QStringLiteral(" "));
    Title()->setVisible(false);
    // take detaches the title without deleting it, and simplify then removes the row it left
    // empty.
    if (plotLayout()->take(Title()))
        plotLayout()->simplify();
    // The outer margins stay zero; the plotting area keeps pixel margins and
    // grows them where an axis needs room for its labels.
    TqmCustomChart::SetMargins(0, 0, 0, 0);
    axisRect()->setAutoMargins(QCP::msAll);

    HideAxisDecorations(BottomAxis());
    HideAxisDecorations(LeftAxis());
    LeftAxis()->setTickLabels(false);
    LeftAxis()->setRange(0.0, 1.0);
    BottomAxis()->setRange(0.0, 1.0);
    for (QCPAxis *axis : {TopAxis(), RightAxis()})
        axis->setVisible(false);

    SetPixelMargins(5, 2, 10, 1);
    resize(250, 70);
    FShowName = true;
    SetVertical(false);

    SetOnAfterDraw([this](TqmCustomChart *, QPainter *canvas) { PaintBar(canvas); });
    connect(this, &QCustomPlot::beforeReplot, this, [this]() {
        SyncRangeToScale();
        // Axes show their labels only while the bar holds a series.
        const bool hasSeries = SeriesCount() > 0;
        LeftAxis()->setTickLabels(hasSeries && FVertical);
        BottomAxis()->setTickLabels(hasSeries && !FVertical);
        LeftAxis()->setTicks(hasSeries);
        BottomAxis()->setTicks(hasSeries);
    });
}

TqmColorBar::~TqmColorBar() = default;

void TqmColorBar::SetPixelMargins(int left, int top, int right, int bottom)
{
    // With automatic margins on all sides the minimum margins are the lower bound; the plain
    // margins count until the next layout pass works them out.
    axisRect()->setMinimumMargins(QMargins(left, top, right, bottom));
    axisRect()->setMargins(QMargins(left, top, right, bottom));
}

void TqmColorBar::SetColorScale(TqmColorScale *scale)
{
    FColorScale = scale;
    AdjustMinMaxToScale();
    Repaint();
}

void TqmColorBar::AdjustMinMaxToScale()
{
    double lo = 0.0;
    double hi = 100.0;
    // Nodes 5, 20 and 80 give 5 to 80: only the first and the last are asked, so the nodes are
    // expected in order.
    if (FColorScale != nullptr && FColorScale->ColorNodes().Count() > 0) {
        lo = FColorScale->ColorNodes().First()->Value();
        hi = FColorScale->ColorNodes().Last()->Value();
    }
    SetMinMaxValue(lo, hi);
}

void TqmColorBar::SetMinMaxValue(double minValue, double maxValue)
{
    FMinValue = minValue;
    FMaxValue = maxValue;
    QCPAxis *value = ValueAxis();
    // Linear first, so that the range is taken as given.
    SetAxisLogarithmic(value, false);
    value->setRange(minValue, maxValue);
    if (FColorScale != nullptr && FColorScale->Logarithmic()) {
        try {
            // The linear range was set above, so this throw leaves the axis complete. A refusal by
            // SetAxisLogarithmic that throws EChartException ends in the same handler.
            if (minValue < 0 || maxValue < 0)
                throw EChartException("Logarithmic Axis Min and Max values should be >= 0");
            SetAxisLogarithmic(value, true);
            value->setRange(minValue, maxValue);
        } catch (const EChartException &e) {
            // The scale itself is switched, not just this axis, so the next call does not try the
            // logarithmic axis and show the message again.
            FColorScale->SetLogarithmic(false);
            MessageDlgOwnerCentered(this, QString::fromUtf8(e.what()), TMsgDlgType::mtInformation,
                                    TMsgDlgButtons{TMsgDlgBtn::mbOK});
        }
    }
    QCPAxis *cross = CrossAxis();
    SetAxisLogarithmic(cross, false);
    // PaintBar relies on the cross axis running from 0 to 1, as it takes those two values for the
    // edges of the strip.
    cross->setRange(0.0, 1.0);
}

void TqmColorBar::SetShowLabels(bool value)
{
    FShowLabels = value;
    if (value)
        AddLineSeries(QString(), clBlack);
    else
        Clear();
    Repaint();
}

void TqmColorBar::SetVertical(bool value)
{
    FVertical = value;
    // The value axis moves: carry the range over to the new value axis.
    QCPAxis *valueAxis = ValueAxis();
    QCPAxis *cross = CrossAxis();
    // On a change of orientation the new cross axis is the old value axis, so its scale type is
    // read before it is reset and then handed to the other axis.
    const bool wasLog = cross->scaleType() == QCPAxis::stLogarithmic;
    SetAxisLogarithmic(cross, false);
    SetAxisLogarithmic(valueAxis, wasLog);
    if (FMinValue < FMaxValue)
        valueAxis->setRange(FMinValue, FMaxValue);
    cross->setRange(0.0, 1.0);
    if (value) {
        SetPixelMargins(1, 10, 2, 5);
        LeftAxis()->setTickLabelRotation(-90);
        BottomAxis()->setTickLabelRotation(0);
    } else {
        SetPixelMargins(5, 2, 10, 1);
        BottomAxis()->setTickLabelRotation(0);
    }
    LeftAxis()->setTickLabels(value && SeriesCount() > 0);
    BottomAxis()->setTickLabels(!value && SeriesCount() > 0);
    Repaint();
}

void TqmColorBar::SetShowName(bool value)
{
    FShowName = value;
    Repaint();
}

bool TqmColorBar::SyncRangeToScale()
{
    // Only the upright bar follows the scale by itself; a lying one gets a new range through
    // AdjustMinMaxToScale or SetMinMaxValue.
    if (!FVertical || FColorScale == nullptr)
        return false;
    const double lo = FColorScale->MinValue();
    const double hi = FColorScale->MaxValue();
    if (lo == FMinValue && hi == FMaxValue)
        return false;
    SetMinMaxValue(lo, hi);
    return true;
}

// Runs as the after-draw callback. The repaint asked for after a late range change is queued, so
// it starts from the event loop and not inside the painting that is going on.
void TqmColorBar::PaintBar(QPainter *canvas)
{
    if (FColorScale == nullptr)
        return;
    // Normally done before the layout (beforeReplot); images drawn without a
    // replot catch up here and ask for a fresh screen picture.
    if (SyncRangeToScale())
        QMetaObject::invokeMethod(
            this, [this]() { Repaint(); }, Qt::QueuedConnection);

    QCPAxis *valueAxis = ValueAxis();
    QCPAxis *cross = CrossAxis();
    if (FMinValue < FMaxValue) {
        const QCPRange range = valueAxis->range();
        const int a = CalcPosValue(valueAxis, range.lower);
        const int b = CalcPosValue(valueAxis, range.upper);
        const int c0 = CalcPosValue(cross, 0.0);
        const int c1 = CalcPosValue(cross, 1.0);
        // Pixel rows grow downwards, so on the upright bar the lower value normally has the larger
        // position; min and max put the ends in order. Ends at 60 and 10 give rows 11 to 59, which
        // makes 49 lines.
        const int vFirst = std::min(a, b) + 1; // strictly between the ends
        const int vLast = std::max(a, b) - 1;
        const int cFirst = std::min(c0, c1) + 1; // one pixel inside the cross axis ends
        const int cLast = std::max(c0, c1) - 1;
        if (vFirst <= vLast && cFirst <= cLast) {
            const int lines = vLast - vFirst + 1;
            const int across = cLast - cFirst + 1;
            if (FVertical) {
                // One scanline per value row.
                QImage strip(across, lines, QImage::Format_RGB32);
                for (int i = 0; i < lines; ++i) {
                    const QRgb rgb = ToRgb(FColorScale->GetColor(CalcPosPoint(valueAxis, vFirst + i)));
                    auto *line = reinterpret_cast<QRgb *>(strip.scanLine(i));
                    std::fill(line, line + across, rgb);
                }
                canvas->drawImage(QPoint(cFirst, vFirst), strip);
            } else {
                // The first scanline holds one pixel per value column; the
                // others repeat it.
                QImage strip(lines, across, QImage::Format_RGB32);
                auto *first = reinterpret_cast<QRgb *>(strip.scanLine(0));
                for (int i = 0; i < lines; ++i)
                    first[i] = ToRgb(FColorScale->GetColor(CalcPosPoint(valueAxis, vFirst + i)));
                // Copying is enough because the colour changes only along the value axis, so
                // GetColor is asked once per column and not once per pixel.
                for (int r = 1; r < across; ++r)
                    std::memcpy(strip.scanLine(r), first, sizeof(QRgb) * static_cast<size_t>(lines));
                canvas->drawImage(QPoint(vFirst, cFirst), strip);
            }
        }
    }

    if (FVertical && FShowName && !FColorScale->Name().isEmpty()) {
        canvas->save();
        canvas->setPen(Qt::black);
        canvas->setFont(font());
        const QFontMetrics fm(canvas->font());
        // The origin moves to the lower left and the turn by -90 degrees makes the text run
        // upwards. The ascent as baseline offset keeps the letters inside the left edge, and save
        // and restore hand the painter back unchanged.
        canvas->translate(1, height() - 8);
        canvas->rotate(-90);
        canvas->drawText(QPoint(0, fm.ascent()), FColorScale->Name());
        canvas->restore();
    }
}
