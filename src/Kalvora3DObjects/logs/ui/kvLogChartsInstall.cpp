// The logs' pictures painted by log charts. Apart from the chart itself: the
// program installs this at start, and the charts' library loads at the first
// picture painted.
#include "kvLogChart.h"

#include "kvLogs.h"

#include <QPicture>

void InstallLogChartsUi()
{
    TekKvLogs::ChartPainter() = [](const TekKvLogChartDef &AChart, int AWidth, int AHeight, QImage &APicture,
                                   QRect &APlotRect) {
        // A chart of its own for each picture: it is never shown.
        TekKvLogChart chart;
        chart.setViewport(QRect(0, 0, AWidth, AHeight));
        chart.Assign(AChart);
        APicture = chart.Paint(AWidth, AHeight, APlotRect);
        return !APicture.isNull();
    };
    TekKvLogs::ChartRecorder() = [](const TekKvLogChartDef &AChart, int AWidth, int AHeight, QPicture &APicture) {
        TekKvLogChart chart;
        chart.setViewport(QRect(0, 0, AWidth, AHeight));
        chart.Assign(AChart);
        return chart.Record(AWidth, AHeight, APicture);
    };
}
