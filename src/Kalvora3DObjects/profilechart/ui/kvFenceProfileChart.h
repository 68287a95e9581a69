#pragma once
// The profile chart widget: the vertical section of the scene along a
// profile (main chart) or across it (orthogonal chart). The profile chart
// core keeps the builders and series; this widget gives each series a
// plottable on its axes (or on the top plot's), keeps the plottables in the
// core's drawing order, paints the builders' backdrops behind the series and
// their labels after them, and finds the builder under the resting mouse.
#include "kvProfileChartCore.h"
#include "qmCustomChart.h"

#include <QPointer>
#include <QTimer>

#include <unordered_map>

class TekProfileSeriesPlottable;

class TekKvFenceProfileChart : public TqmCustomChart, public TekKvProfileChartCore
{
    Q_OBJECT
public:
    explicit TekKvFenceProfileChart(QWidget *AOwner = nullptr);
    ~TekKvFenceProfileChart() override;

    // The chart above this one for top-plot series (not owned).
    TqmCustomChart *TopPlotChart() const { return FTopPlotChart; }
    void SetTopPlotChart(TqmCustomChart *AChart) { FTopPlotChart = AChart; }
    bool GreenAxis() const { return FGreenAxis; }
    // The plottable that draws a series; nullptr when none.
    TekProfileSeriesPlottable *PlottableOf(const TekChartSeries *ASeries) const;

    void Clear() override;

    // ---- axes (the core's view of them) ----
    void SetBottomRange(double AMin, double AMax) override;
    void SetLeftRange(double AMin, double AMax) override;
    void GetBottomRange(double &AMin, double &AMax) const override;
    void GetLeftRange(double &AMin, double &AMax) const override;
    QRect PlotRect() const override;
    std::unique_ptr<IekChartAxisMap> AxisMapFor(const TekChartSeries *ASeries) const override;

    // ---- mouse ----
    void MouseDown(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int X, int Y) override;
    void MouseMove(Qt::KeyboardModifiers AShift, int X, int Y) override;
    void MouseUp(Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int X, int Y) override;
    void DblClick() override;

protected:
    void SeriesAdded(TekChartSeries *ASeries) override;
    void SeriesRemoved(TekChartSeries *ASeries) override;
    void SeriesOrderChanged() override;
    void UpdateTitlesAndFonts() override;
    void InvalidateChart() override;

private:
    void PaintBackdrop(QCPPainter *APainter);
    void PaintAfterSeries(QCPPainter *APainter);
    QCPAxis *ValueAxisOf(const TekChartSeries *ASeries) const;
    // The core's edit tool from the chart tool.
    void SyncEditTool();

    TqmCustomChart *FTopPlotChart = nullptr;
    bool FGreenAxis = true;
    // A plottable on a top plot goes with that chart when it is freed first.
    std::unordered_map<const TekChartSeries *, QPointer<TekProfileSeriesPlottable>> FPlottables;
    QTimer FBelowTimer;
    int FMouseX = 0, FMouseY = 0;
    Qt::KeyboardModifiers FMouseShift;
};
