/*
 * Turns a log chart definition into a QCustomPlot drawing and reads a restyled chart back into a
 * definition. Assign copies the definition into FDef and rebuilds curves, axes and title from it;
 * the drawing callbacks later read the same FDef, the fill and marker from a layer below the
 * curves, the selection frame after the plot. ReadBack starts from FDef and takes over what the
 * plot now shows, using a second chart with the same definition to detect changed ranges. Paint
 * and Record draw at a requested size by switching the viewport for the duration of the drawing.
 */
#include "kvLogChart.h"

#include "kvLog.h"
#include "kvLogs.h"

#include <QPainter>
#include <QPicture>

#include <algorithm>
#include <cmath>

namespace {

const QString kBeforeSeriesLayer = QStringLiteral("logbeforeseries");
constexpr int kAxisFontSize = 7;

// ADataMin above ADataMax means that there is no data; an automatic axis then falls back to the
// definition's own minimum and maximum.
void SetupAxis(QCPAxis *AAxis, const TekKvLogChartAxis &A, double ADataMin, double ADataMax, int ATickCount)
{
    AAxis->setVisible(A.Visible);
    AAxis->setTickLabels(A.LabelsVisible);
    AAxis->setLabel(A.TitleVisible ? A.Title : QString());
    AAxis->setSubTicks(A.MinorTicks);
    AAxis->grid()->setVisible(A.GridVisible);
    AAxis->grid()->setPen(QPen(QColor(128, 128, 128), 0, Qt::DotLine));
    AAxis->grid()->setSubGridVisible(false);
    QFont f = AAxis->tickLabelFont();
    f.setPointSize(kAxisFontSize);
    AAxis->setTickLabelFont(f);
    AAxis->setLabelFont(f);
    double lo = A.Minimum, hi = A.Maximum;
    if (A.Automatic && ADataMin <= ADataMax) {
        lo = ADataMin;
        hi = ADataMax;
    }
    // Written as a negation so that NaN limits land here too. A range of 5 to 5 becomes 4.5 to
    // 5.5.
    if (!(hi > lo)) { // a range of no size: one unit around it
        lo -= 0.5;
        hi = lo + 1;
    }
    // A logarithmic scale needs a positive lower limit, otherwise the axis is linear. The test
    // follows the widening above, which can push the limit below zero: 0.3 to 0.3 becomes -0.2 to
    // 0.8 and is drawn linear.
    const bool logarithmic = A.Logarithmic && lo > 0;
    if (logarithmic) {
        AAxis->setScaleType(QCPAxis::stLogarithmic);
        AAxis->setTicker(QSharedPointer<QCPAxisTickerLog>::create());
    } else {
        AAxis->setScaleType(QCPAxis::stLinear);
        AAxis->setTicker(QSharedPointer<QCPAxisTicker>::create());
    }
    // The tick count belongs to the ticker, so it is set after the new ticker is in place.
    AAxis->ticker()->setTickCount(ATickCount);
    AAxis->setRange(lo, hi);
    AAxis->setRangeReversed(A.Inverted);
}

} // namespace

// Draws the fill and the marker line just before the series.
class TekKvLogChart::BeforeSeriesLayer : public QCPLayerable
{
public:
    explicit BeforeSeriesLayer(TekKvLogChart *AChart) : QCPLayerable(AChart, kBeforeSeriesLayer), FChart(AChart) {}

protected:
    void applyDefaultAntialiasingHint(QCPPainter *APainter) const override
    {
        // The fill is made of one-pixel rows, which antialiasing would blur into each other.
        applyAntialiasingHint(APainter, false, QCP::aeOther);
    }
    void draw(QCPPainter *APainter) override { FChart->DrawBeforeSeries(APainter); }

private:
    TekKvLogChart *FChart;
};

TekKvLogChart::TekKvLogChart(QWidget *AOwner) : TqmCustomChart(AOwner)
{
    setNotAntialiasedElements(QCP::aeAll);
    legend->setVisible(false);
    xAxis2->setVisible(false);
    SetMargins(0, 0, 0, 0); // the log chart's margins are pixels (ApplyPixelMargins)
    // The layer must exist before the layerable is created, since its constructor looks the layer
    // up by name. The curves are on "main", so they are drawn over this layer.
    addLayer(kBeforeSeriesLayer, layer(QStringLiteral("main")), QCustomPlot::limBelow);
    FBeforeSeries = new BeforeSeriesLayer(this);
    SetOnAfterDraw([this](TqmCustomChart *, QPainter *APainter) { DrawSelection(APainter); });
    Assign(FDef);
}

TekKvLogChart::~TekKvLogChart() = default;

void TekKvLogChart::ApplyPixelMargins()
{
    plotLayout()->setMargins(QMargins(FDef.MarginLeft, FDef.MarginTop, FDef.MarginRight, FDef.MarginBottom));
}

// The pixel margins are set after the base handler, so they hold whatever margins it leaves.
void TekKvLogChart::resizeEvent(QResizeEvent *event)
{
    TqmCustomChart::resizeEvent(event);
    ApplyPixelMargins();
}

// Changes the flag alone; the frame follows it when the chart is next drawn.
void TekKvLogChart::SetSelected(bool AValue)
{
    FDef.Selected = AValue;
}

void TekKvLogChart::Assign(const TekKvLogChartDef &AChart)
{
    // The constructor passes FDef itself, which needs no copy.
    if (&AChart != &FDef)
        FDef = AChart;
    clearPlottables();
    setBackground(QBrush(kv::toQColor(FDef.Color)));
    setProperty("kvPanelColor", kv::toQColor(FDef.Color));
    axisRect()->setBackground(QBrush(kv::toQColor(FDef.BackWallColor)));
    QCPTextElement *title = Title();
    title->setText(FDef.TitleText);
    title->setVisible(FDef.TitleVisible);
    title->setTextColor(kv::toQColor(FDef.TitleColor));
    title->setFont(QFont(font().family(), FDef.TitleFontSize));

    // Ranges of the data for automatic axes: X of every value series, Y by axis.
    double xmin = 1, xmax = 0, lmin = 1, lmax = 0, rmin = 1, rmax = 0;
    // A lower limit above the upper one marks an empty range, and the first finite value sets
    // both. The values 3, 7, 2 give 3 to 3, 3 to 7, then 2 to 7. NaN and infinite values do not
    // count.
    auto grow = [](double &lo, double &hi, double v) {
        if (!std::isfinite(v))
            return;
        if (lo > hi)
            lo = hi = v;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    };
    // Hidden series count in the ranges as well, so switching one off does not rescale an
    // automatic axis. Dummy and empty series get no curve, and ReadBack leaves their definitions
    // as they are.
    for (const TekKvLogChartSeries &s : FDef.Series) {
        if (IsDummySeriesTitle(s.Title) || s.Points.empty())
            continue;
        QVector<double> t, x, y;
        t.reserve(int(s.Points.size()));
        x.reserve(int(s.Points.size()));
        y.reserve(int(s.Points.size()));
        for (const QPointF &p : s.Points) {
            // The curve parameter is the point's index, so points are joined in the order given,
            // even where x runs back. It rises by one each time, which is why setData may be told
            // that the data is sorted.
            t << double(t.size());
            x << p.x();
            y << p.y();
            grow(xmin, xmax, p.x());
            if (s.RightAxis)
                grow(rmin, rmax, p.y());
            else
                grow(lmin, lmax, p.y());
        }
        auto *curve = new QCPCurve(xAxis, s.RightAxis ? yAxis2 : yAxis);
        // ReadBack finds the series again by this name.
        curve->setName(s.Title);
        curve->setData(t, x, y, true);
        // The colour clNone means that no line is shown: the pen gets black as a real colour and
        // the curve is hidden below.
        QPen pen(kv::toQColor(s.Color == clNone ? clBlack : s.Color));
        pen.setWidth(std::max(1, s.LineWidth));
        curve->setPen(pen);
        curve->setScatterStyle(s.PointerVisible ? QCPScatterStyle(QCPScatterStyle::ssCircle, 4)
                                                : QCPScatterStyle(QCPScatterStyle::ssNone));
        curve->setVisible(s.Visible && s.Color != clNone);
    }
    // Allows about one label per 45 pixels, between 2 and 8: a width of 200 gives 4.
    const int w = std::max(1, viewport().width());
    SetupAxis(xAxis, FDef.BottomAxis, xmin, xmax, std::clamp(w / 45, 2, 8));
    SetupAxis(yAxis, FDef.LeftAxis, lmin, lmax, 5);
    SetupAxis(yAxis2, FDef.RightAxis, rmin, rmax, 5);
    // SetupAxis looks at GridVisible alone, so this must come after it to keep a hidden right axis
    // from drawing its grid.
    yAxis2->grid()->setVisible(FDef.RightAxis.GridVisible && FDef.RightAxis.Visible);
    ApplyPixelMargins();
}

namespace {

void ReadBackLogAxis(const QCPAxis *AAxis, TekKvLogChartAxis &A, const QCPRange &AAssigned)
{
    A.Visible = AAxis->visible();
    A.LabelsVisible = AAxis->tickLabels();
    A.TitleVisible = !AAxis->label().isEmpty();
    // SetupAxis gives an axis with a hidden title an empty label, so an empty label leaves the
    // stored title text alone.
    if (A.TitleVisible)
        A.Title = AAxis->label();
    A.GridVisible = AAxis->grid()->visible();
    A.Logarithmic = AAxis->scaleType() == QCPAxis::stLogarithmic;
    A.Inverted = AAxis->rangeReversed();
    const QCPRange now = AAxis->range();
    // Exact comparison works because both ranges come from the same calculation on the same
    // definition. An unchanged range leaves Automatic and the stored limits untouched.
    if (now.lower != AAssigned.lower || now.upper != AAssigned.upper) {
        A.Automatic = false;
        A.Minimum = now.lower;
        A.Maximum = now.upper;
    }
}

} // namespace

TekKvLogChartDef TekKvLogChart::ReadBack()
{
    TekKvLogChartDef d(FDef);
    // The ranges as Assign set them: only a change by the user is taken.
    TekKvLogChart assigned;
    assigned.setViewport(viewport());
    assigned.Assign(FDef);
    // The chart settings editor keeps the panel colour it set here.
    if (const QVariant panel = property("kvPanelColor"); panel.isValid())
        d.Color = kv::fromQColor(panel.value<QColor>());
    if (const QCPTextElement *title = Title()) {
        d.TitleText = title->text();
        d.TitleVisible = title->visible();
        d.TitleColor = kv::fromQColor(title->textColor());
    }
    for (int i = 0; i < plottableCount(); ++i) {
        const QCPAbstractPlottable *p = plottable(i);
        // Curves are matched by name; one whose name is not in the definition is skipped.
        TekKvLogChartSeries *s = d.GetSeries(p->name());
        if (!s)
            continue;
        s->Color = kv::fromQColor(p->pen().color());
        s->LineWidth = std::max(1, int(std::lround(p->pen().widthF())));
        s->Visible = p->visible();
    }
    ReadBackLogAxis(xAxis, d.BottomAxis, assigned.xAxis->range());
    ReadBackLogAxis(yAxis, d.LeftAxis, assigned.yAxis->range());
    ReadBackLogAxis(yAxis2, d.RightAxis, assigned.yAxis2->range());
    return d;
}

QImage TekKvLogChart::Paint(int AWidth, int AHeight, QRect &APlotRect)
{
    // Cleared first, so a caller gets a null rectangle along with the null image for an empty
    // size.
    APlotRect = QRect();
    if (AWidth <= 0 || AHeight <= 0)
        return QImage();
    // The bottom axis' label count follows the width drawn at.
    const QRect old = viewport();
    setViewport(QRect(0, 0, AWidth, AHeight));
    xAxis->ticker()->setTickCount(std::clamp(AWidth / 45, 2, 8));
    ApplyPixelMargins();
    const QPixmap picture = toPixmap(AWidth, AHeight, 1.0);
    APlotRect = axisRect()->rect(); // laid out for the picture's size
    setViewport(old);
    return picture.toImage().convertToFormat(QImage::Format_ARGB32);
}

bool TekKvLogChart::Record(int AWidth, int AHeight, QPicture &APicture)
{
    if (AWidth <= 0 || AHeight <= 0)
        return false;
    const QRect old = viewport();
    setViewport(QRect(0, 0, AWidth, AHeight));
    xAxis->ticker()->setTickCount(std::clamp(AWidth / 45, 2, 8));
    ApplyPixelMargins();
    APicture = QPicture();
    QCPPainter painter;
    if (!painter.begin(&APicture))
        return false;
    toPainter(&painter, AWidth, AHeight);
    // Ending the painter completes the recording, so it comes before the picture is handed back.
    painter.end();
    setViewport(old);
    return true;
}

// Works in pixel rows: each row's position is turned into a Y value, the series value there is
// looked up, and a line in that value's colour runs from the X axis minimum to the curve.
void TekKvLogChart::DrawBeforeSeries(QCPPainter *APainter)
{
    const TqmChartRect r = ChartRect();
    if (FDef.FillActive) {
        if (const TekKvLogChartSeries *s = FDef.FillSeries(); s && !s->Points.empty()) {
            double ymin = s->Points.front().y(), ymax = ymin;
            for (const QPointF &p : s->Points) {
                ymin = std::min(ymin, p.y());
                ymax = std::max(ymax, p.y());
            }
            const bool inverted = FDef.LeftAxis.Inverted;
            const double x0 = xAxis->coordToPixel(xAxis->range().lower);
            const int ix0 = int(std::lround(x0));
            for (int y = r.Top; y <= r.Bottom; ++y) {
                const double e = yAxis->pixelToCoord(y);
                // Rows outside the series' Y extent have no value to fill to. The limits
                // themselves are excluded, so a series with a single point fills nothing.
                if (!(ymin < e && e < ymax))
                    continue;
                const double v = TekKvLogChartDef::SeriesValueAt(*s, e, inverted);
                const double xv = xAxis->coordToPixel(v);
                // A value at or below the axis minimum has no area to fill, and lround needs a
                // finite position.
                if (!(x0 < xv) || !std::isfinite(xv))
                    continue;
                APainter->setPen(QPen(kv::toQColor(FDef.FillColorScale().GetColor(v)), 1));
                APainter->drawLine(QPoint(ix0, y), QPoint(int(std::lround(xv)), y));
            }
        }
    }
    // Independent of the fill and drawn after it, so the marker lies over the fill but under the
    // curves.
    if (FDef.VerticalLineActive) {
        const double x = xAxis->coordToPixel(FDef.VerticalLineValue);
        if (std::isfinite(x)) {
            APainter->setPen(QPen(Qt::black, 2));
            const int ix = int(std::lround(x));
            APainter->drawLine(QPoint(ix, r.Top), QPoint(ix, r.Bottom));
        }
    }
}

void TekKvLogChart::DrawSelection(QPainter *APainter)
{
    if (!FDef.Selected)
        return;
    const int w = viewport().width(), h = viewport().height();
    APainter->setPen(QPen(QColor(0, 255, 0), 3));
    // Without a brush the polygon stays an outline and does not cover the chart.
    APainter->setBrush(Qt::NoBrush);
    const QPoint frame[] = {{1, 1}, {w - 1, 1}, {w - 1, h - 1}, {1, h - 1}};
    APainter->drawPolygon(frame, 4);
}

void TekKvLogChart::MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    // The base class handles the event first, so the hook sees the chart as that left it. The hook
    // is optional, and calling an empty std::function would throw.
    TqmCustomChart::MouseDown(button, shift, x, y);
    if (OnAfterMouseDown)
        OnAfterMouseDown(this, button, shift, x, y);
}

void TekKvLogChart::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)
{
    TqmCustomChart::MouseUp(button, shift, x, y);
    if (OnAfterMouseUp)
        OnAfterMouseUp(this, button, shift, x, y);
}

void TekKvLogChart::DblClick()
{
    TqmCustomChart::DblClick();
    if (OnAfterDblClick)
        OnAfterDblClick(this);
}
