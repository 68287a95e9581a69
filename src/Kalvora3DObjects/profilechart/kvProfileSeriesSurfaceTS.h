#pragma once
// A surface time series in the profile: one line for every loaded, visible
// step, the step grid sampled along the profile, in the series' profile colour
// and line width. A series without a profile colour takes the chart's next
// automatic colour and keeps it.
#include "kvProfileSeries.h"

class TekKvSurfaceTimeSeries;
class TekSurfaceTimeStep;

// The line of one time step.
class TekChartSeriesSurfaceTS : public TekChartSeriesLine
{
public:
    using TekChartSeriesLine::TekChartSeriesLine;
    TekSurfaceTimeStep *KvSurfaceTS = nullptr;
};

class TekKvProfileSeriesSurfaceTS : public TekKvProfileSeries
{
public:
    TekKvSurfaceTimeSeries *KvSurfaceTimeSeries() const { return FKvSeries; }
    void SetKvObject(TekKvObject *AObject) override;
    void UpdateSeries() override;
    // A click on a step's line makes that step the clicked one ("Object
    // Info..." tells of it); elsewhere none is.
    void SeriesMouseDown(TekChartSeries *ASeries, int AValueIndex, Qt::MouseButton AButton,
                         Qt::KeyboardModifiers AShift, int X, int Y) override;
    void ShowMouseStatus() override;
    // The clicked step's information, else nothing.
    void ShowInfo() override;
    // Drawn behind the surfaces.
    int SeriesOrderGroup(const TekChartSeries *, const TekKvObject *) const override { return 9; }
    // The step whose line was clicked last, while the series still has it; nullptr.
    TekSurfaceTimeStep *ClickedTS() const;

private:
    TekKvSurfaceTimeSeries *FKvSeries = nullptr;
    TekSurfaceTimeStep *FClickedTS = nullptr;
};
