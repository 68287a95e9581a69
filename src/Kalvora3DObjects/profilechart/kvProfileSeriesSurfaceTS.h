#pragma once
// A surface time series in the profile: one line for every loaded, visible
// step, the step grid sampled along the profile, in the series' profile colour
// and line width. A series without a profile colour takes the chart's next
// automatic colour and keeps it.
#include "kvProfileSeries.h"

class TekKvSurfaceTimeSeries;

class TekKvProfileSeriesSurfaceTS : public TekKvProfileSeries
{
public:
    TekKvSurfaceTimeSeries *KvSurfaceTimeSeries() const { return FKvSeries; }
    void SetKvObject(TekKvObject *AObject) override;
    void UpdateSeries() override;

private:
    TekKvSurfaceTimeSeries *FKvSeries = nullptr;
};
