/*
 * Draws a small tool window with a date axis and one red arrow. Dates come in and go out as days,
 * but the chart works in seconds, so each value passes through the two conversion helpers.
 * SetMinMaxDateTime sets the axis and SetDateTime moves the arrow; the chart itself holds the
 * range, and only the arrow's date is kept in a field.
 */
#include "kvKalvoraTimeScale.h"
#include "qmHelp.h"

#include "qmCustomChart.h"
#include "qmRegistry.h"

#include <QCloseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Days since 1899-12-30 to the chart's seconds since 1970-01-01 and back.
constexpr double kTimeScaleUnixDay = 25569.0;
// Day 25569 gives 0, and day 25570.5 gives 1.5 * 86400 = 129600 seconds.
double TimeScaleToSeconds(double ADays)
{
    return (ADays - kTimeScaleUnixDay) * 86400.0;
}
double TimeScaleToDays(double ASeconds)
{
    return ASeconds / 86400.0 + kTimeScaleUnixDay;
}
} // namespace

TfKalvoraTimeScale::TfKalvoraTimeScale(QWidget *AOwner) : QWidget(AOwner, Qt::Tool)
{
    SetHelpContext(this, 10190);
    setObjectName(QStringLiteral("fKalvoraTimeScale"));
    setWindowTitle(QStringLiteral("Time Scale"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 2, 1, 2);
    FChart = new QCustomPlot(this);
    // With no interactions the user cannot drag or zoom, so the range stays as SetMinMaxDateTime
    // left it.
    FChart->setInteractions({});
    FChart->setBackground(Qt::white);
    FChart->axisRect()->setBackground(Qt::white);
    FChart->legend->setVisible(false);
    FChart->yAxis->setTickLabels(false);
    FChart->yAxis->setRange(0, 1);
    auto ticker = TqmCustomChart::NewDateTimeTicker();
    ticker->setDateTimeFormat(QStringLiteral("dd.MM.yyyy"));
    FChart->xAxis->setTicker(ticker);
    // One point series with invisible points over the dates.
    QCPGraph *series = FChart->addGraph();
    series->setLineStyle(QCPGraph::lsNone);
    series->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone));
    // The red arrow drawn over the plot at the date on the bottom axis.
    auto *arrow = new QCPItemLine(FChart);
    arrow->setObjectName(QStringLiteral("TimeScaleArrow"));
    arrow->setPen(QPen(Qt::red, 2));
    arrow->setHead(QCPLineEnding(QCPLineEnding::esSpikeArrow, 10, 12));
    arrow->start->setTypeX(QCPItemPosition::ptPlotCoords);
    // The y values are fractions of the plot height, 0 at the top and 1 at the bottom, so the
    // arrow points down whatever the y axis shows.
    arrow->start->setTypeY(QCPItemPosition::ptAxisRectRatio);
    arrow->end->setTypeX(QCPItemPosition::ptPlotCoords);
    arrow->end->setTypeY(QCPItemPosition::ptAxisRectRatio);
    layout->addWidget(FChart);
    resize(600, 110);
    // Comes after the default resize, so that the default cannot overwrite what the registry call
    // applies to the window.
    if (TqmRegistry *reg = ProgramRegistry())
        reg->GetValue(this);
    SetDateTime(0);
}

TfKalvoraTimeScale::~TfKalvoraTimeScale()
{
    if (TqmRegistry *reg = ProgramRegistry())
        reg->SetValue(this);
}

void TfKalvoraTimeScale::SetDateTime(double AValue)
{
    FDateTime = AValue;
    const double x = TimeScaleToSeconds(AValue);
    // No field holds the arrow, so it is found by class; another QCPItemLine added to this chart
    // would be moved as well.
    for (int i = 0; i < FChart->itemCount(); ++i)
        if (FChart->item(i)->inherits("QCPItemLine")) {
            auto *arrow = static_cast<QCPItemLine *>(FChart->item(i));
            // From 2 pixels below the top to 2 pixels above the bottom of the plot.
            const int h = std::max(1, FChart->axisRect()->height());
            // A plot 80 pixels high gives 0.025 and 0.975.
            arrow->start->setCoords(x, 2.0 / h);
            arrow->end->setCoords(x, 1.0 - 2.0 / h);
        }
    FChart->replot();
}

void TfKalvoraTimeScale::SetMinMaxDateTime(double AStart, double AStop)
{
    const double a = TimeScaleToSeconds(AStart);
    const double b = TimeScaleToSeconds(AStop);
    // A stop that is not after the start gives an axis one second long instead of an empty one.
    FChart->xAxis->setRange(a, b > a ? b : a + 1);
    if (QCPGraph *g = FChart->graph(0))
        g->setData(QVector<double>{a, b}, QVector<double>{0.5, 0.5}, true);
    FChart->replot();
}

double TfKalvoraTimeScale::MinDateTime() const
{
    return TimeScaleToDays(FChart->xAxis->range().lower);
}

double TfKalvoraTimeScale::MaxDateTime() const
{
    return TimeScaleToDays(FChart->xAxis->range().upper);
}

int TfKalvoraTimeScale::ArrowX() const
{
    return int(FChart->xAxis->coordToPixel(TimeScaleToSeconds(FDateTime)));
}

void TfKalvoraTimeScale::closeEvent(QCloseEvent *AEvent)
{
    // The callback runs before the base class handles the close, while the window is still whole.
    // It is then cleared, so it cannot fire a second time.
    if (OnClosing)
        OnClosing(this);
    OnClosing = nullptr;
    QWidget::closeEvent(AEvent);
}
