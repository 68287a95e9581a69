// The graphs' chart drawn by the program's chart: X-Y curves in the order of
// the rows (a date X axis for day numbers), dotted grids, the legend at the
// top, and the margins of the plotting area measured after the layout.
#include "kvCapabilities.h"
#include "kvGraphs.h"
#include "kvGraphsEditor.h"
#include "kvGraphsUi.h"

#include "qmCustomChart.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {

// Day numbers (days since 1899-12-30) as the date axis' seconds since 1970.
double DaysToKey(double ADays)
{
    // 25569 is the day number of 1970-01-01, so day 25570.5 gives 1.5 * 86400 = 129600 seconds.
    // KeyToDays is the exact inverse; change both together.
    return (ADays - 25569.0) * 86400.0;
}

double KeyToDays(double AKey)
{
    return AKey / 86400.0 + 25569.0;
}

QCPScatterStyle LeftTriangle(const QColor &AColor, int ASize)
{
    // The path is centred on the origin, with its tip on the left, so that the marker sits on its
    // data point.
    QPainterPath path;
    const double r = ASize / 2.0;
    path.moveTo(-r, 0);
    path.lineTo(r, -r);
    path.lineTo(r, r);
    path.closeSubpath();
    QCPScatterStyle s(path, QPen(AColor), QBrush(AColor), ASize);
    return s;
}

void SetUpAxis(QCPAxis *AAxis, const TekKvGraphChartAxis &ADef, double ALo, double AHi, bool AHasData)
{
    AAxis->setLabel(ADef.Title);
    QPen grid(QColor(128, 128, 128));
    grid.setStyle(Qt::DotLine);
    AAxis->grid()->setPen(grid);
    AAxis->grid()->setVisible(true);
    QFont f = AAxis->tickLabelFont();
    f.setPointSize(7);
    AAxis->setTickLabelFont(f);
    // A fixed range counts only when its minimum is below its maximum; otherwise the axis falls
    // back to the data. A single distinct value such as 5 is widened to 4..6, because an axis
    // needs a range of non-zero length, and a chart without points gets 0..1.
    if (!ADef.Automatic && ADef.Minimum < ADef.Maximum)
        AAxis->setRange(ADef.Minimum, ADef.Maximum);
    else if (AHasData) {
        if (ALo < AHi)
            AAxis->setRange(ALo, AHi);
        else
            AAxis->setRange(ALo - 1, ALo + 1);
    } else
        AAxis->setRange(0, 1);
    // Read back from the axis after setRange, so it holds the range really in effect.
    // ReadBackGraphChart compares against it to tell whether the user moved the axis.
    AAxis->setProperty("kvBuiltRange", QPointF(AAxis->range().lower, AAxis->range().upper));
}

} // namespace

void BuildGraphChart(const TekKvGraphChart &AChart, TqmCustomChart &c)
{
    c.SetMargins(0, 0, 0, 0);
    c.setBackground(QBrush(AChart.Color));
    // ReadBackGraphChart takes the panel colour from this property.
    c.setProperty("kvPanelColor", AChart.Color);
    c.axisRect()->setBackground(QBrush(AChart.Color));
    c.Title()->setText(AChart.Title);
    QFont tf = c.Title()->font();
    tf.setPointSize(std::max(1, AChart.TitleFontSize));
    c.Title()->setFont(tf);
    c.Title()->setTextColor(Qt::black);
    c.legend->setVisible(AChart.LegendVisible);
    // Inset element 0 is the legend, which the plot puts into its axis rectangle by default.
    c.axisRect()->insetLayout()->setInsetAlignment(0, Qt::AlignTop | Qt::AlignHCenter);
    QFont lf = c.legend->font();
    lf.setPointSize(7);
    c.legend->setFont(lf);

    bool dates = false, hasData = false;
    double xlo = 1e100, xhi = -1e100, ylo = 1e100, yhi = -1e100;
    for (const TekKvGraphChartSeries &s : AChart.Series) {
        // Tested before placeholders are skipped, so even a chart holding nothing but a
        // placeholder can get a date axis.
        dates = dates || s.XDateTime;
        if (s.Placeholder)
            continue;
        // A curve keeps its points in the order given, so X may run backwards; a QCPGraph would
        // sort them by key. The plot takes ownership of the curve.
        auto *curve = new QCPCurve(c.xAxis, c.yAxis);
        curve->setName(s.Title);
        curve->setPen(QPen(s.Color.isValid() ? s.Color : QColor(Qt::blue), 1));
        if (s.Pointer)
            curve->setScatterStyle(LeftTriangle(s.Color.isValid() ? s.Color : QColor(Qt::blue), s.PointerSize));
        QVector<double> keys, values;
        keys.reserve(int(s.Points.size()));
        values.reserve(int(s.Points.size()));
        for (const TekKvGraphValue &v : s.Points) {
            keys << (s.XDateTime ? DaysToKey(v.X) : v.X);
            values << v.Y;
            // The X limits are gathered in the units of the data, days for a date field, and
            // converted once after the loop.
            xlo = std::min(xlo, v.X);
            xhi = std::max(xhi, v.X);
            ylo = std::min(ylo, v.Y);
            yhi = std::max(yhi, v.Y);
            hasData = true;
        }
        curve->setData(keys, values);
        if (!s.ShowInLegend)
            curve->removeFromLegend();
    }
    // Works on a copy because the definition keeps its limits as day numbers while the axis needs
    // seconds.
    TekKvGraphChartAxis bottom = AChart.BottomAxis;
    if (dates) {
        auto ticker = TqmCustomChart::NewDateTimeTicker();
        // The keys carry no time zone; formatting them in local time could shift a midnight value
        // to the neighbouring day.
        ticker->setDateTimeSpec(Qt::UTC);
        ticker->setDateTimeFormat(QStringLiteral("dd.MM.yyyy"));
        c.xAxis->setTicker(ticker);
        bottom.Minimum = DaysToKey(bottom.Minimum);
        bottom.Maximum = DaysToKey(bottom.Maximum);
        xlo = DaysToKey(xlo);
        xhi = DaysToKey(xhi);
    }
    SetUpAxis(c.xAxis, bottom, xlo, xhi, hasData);
    SetUpAxis(c.yAxis, AChart.LeftAxis, ylo, yhi, hasData);
    c.plotLayout()->setMargins(QMargins(1, 2, 5, 2));
}

// Expects a chart set up by BuildGraphChart and a definition that still holds its series: their
// flags decide whether X limits return to day numbers, and their titles tie curves to series.
// Points are left alone.
void ReadBackGraphChart(TqmCustomChart &AChart, TekKvGraphChart &ADefinition)
{
    if (const QVariant panel = AChart.property("kvPanelColor"); panel.isValid())
        ADefinition.Color = panel.value<QColor>();
    ADefinition.Title = AChart.Title()->visible() ? AChart.Title()->text() : QStringLiteral(" ");
    ADefinition.LegendVisible = AChart.legend && AChart.legend->visible();
    const auto axis = [](const QCPAxis *AAxis, TekKvGraphChartAxis &ADef, bool ADates) {
        ADef.Title = AAxis->label();
        // A range the user changed is kept; one left as it was built stays as it was.
        const QPointF built = AAxis->property("kvBuiltRange").toPointF();
        if (std::abs(AAxis->range().lower - built.x()) > 1e-9 || std::abs(AAxis->range().upper - built.y()) > 1e-9) {
            // Automatic is only ever cleared here, so an axis that was already fixed stays fixed.
            ADef.Automatic = false;
            ADef.Minimum = ADates ? KeyToDays(AAxis->range().lower) : AAxis->range().lower;
            ADef.Maximum = ADates ? KeyToDays(AAxis->range().upper) : AAxis->range().upper;
        }
    };
    const bool dates = std::any_of(ADefinition.Series.begin(), ADefinition.Series.end(),
                                   [](const TekKvGraphChartSeries &ASeries) { return ASeries.XDateTime; });
    axis(AChart.xAxis, ADefinition.BottomAxis, dates);
    axis(AChart.yAxis, ADefinition.LeftAxis, false);
    for (int i = 0; i < AChart.plottableCount(); ++i) {
        const QCPAbstractPlottable *p = AChart.plottable(i);
        if (TekKvGraphChartSeries *s = ADefinition.GetSeries(p->name()))
            s->Color = p->pen().color();
    }
}

// Uses a widget and a pixmap, so it must run on the GUI thread. An empty image returns with both
// margins zero.
void PaintGraphChart(const TekKvGraphChart &AChart, QImage &ABitmap, int &AMarginTop, int &AMarginBot)
{
    AMarginTop = AMarginBot = 0;
    const int w = ABitmap.width(), h = ABitmap.height();
    if (w <= 0 || h <= 0)
        return;
    TqmCustomChart c;
    c.setAttribute(Qt::WA_DontShowOnScreen);
    c.resize(w, h);
    BuildGraphChart(AChart, c);
    c.replot(QCustomPlot::rpImmediateRefresh);
    const QPixmap picture = c.toPixmap(w, h, 1.0);
    {
        QPainter p(&ABitmap);
        p.drawPixmap(0, 0, picture);
    }
    // The rectangle is valid only once the replot has done the layout. With h = 512, top 30 and
    // height 440, the margins are 30 and 42.
    const QRect plot = c.axisRect()->rect();
    AMarginTop = plot.top();
    AMarginBot = h - (plot.top() + plot.height());
}

void InstallGraphsUi()
{
    // The painter is shared by all graphs objects, so this one assignment serves them all.
    TekKvGraphs::ChartPainter() = &PaintGraphChart;
    // The chart settings editor of the graph chart editor.
    KvCapabilities().Provide(kvcap::ChartSettingsEditor);
    InstallGraphsEditor();
}
