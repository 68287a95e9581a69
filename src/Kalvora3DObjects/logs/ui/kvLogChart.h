#pragma once
// The chart of a log column: a program chart that shows one log chart
// definition with its points, fills the area between the value axis minimum
// and the curve in the colours of the fill scale, draws the vertical marker
// line before the series and a frame when the chart is selected.
#include "kvLogCharts.h"
#include "qmCustomChart.h"

#include <QImage>
#include <QRect>

#include <functional>

class QPicture;

class TekKvLogChart : public TqmCustomChart
{
    Q_OBJECT
public:
    using TAfterMouseEvent =
        std::function<void(TekKvLogChart *sender, Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)>;

    explicit TekKvLogChart(QWidget *AOwner = nullptr);
    ~TekKvLogChart() override;

    // Shows a definition: its title, axes, series and points, the fill and
    // the marker line.
    void Assign(const TekKvLogChartDef &AChart);
    const TekKvLogChartDef &Definition() const { return FDef; }
    // The definition as the chart shows it now, after the chart settings
    // editor restyled it: title, colours, the series' colour, width and
    // visibility, and the axes (an axis whose range was changed keeps that
    // range, no longer automatic). The points stay those assigned.
    TekKvLogChartDef ReadBack();
    bool Selected() const { return FDef.Selected; }
    void SetSelected(bool AValue);

    // Draws the chart at AWidth x AHeight pixels; APlotRect is its plotting
    // area in the picture.
    QImage Paint(int AWidth, int AHeight, QRect &APlotRect);
    // The same drawing recorded as painter commands (for printing).
    bool Record(int AWidth, int AHeight, QPicture &APicture);

    TAfterMouseEvent OnAfterMouseDown;
    TAfterMouseEvent OnAfterMouseUp;
    std::function<void(TekKvLogChart *sender)> OnAfterDblClick;

    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y) override;
    void DblClick() override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    class BeforeSeriesLayer;
    void ApplyPixelMargins();
    void DrawBeforeSeries(QCPPainter *APainter);
    void DrawSelection(QPainter *APainter);

    TekKvLogChartDef FDef;
    BeforeSeriesLayer *FBeforeSeries = nullptr;
};

// Lets the logs paint their pictures through log charts.
void InstallLogChartsUi();
