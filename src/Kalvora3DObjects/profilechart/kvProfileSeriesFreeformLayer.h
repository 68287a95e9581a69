#pragma once
// A solid layer in the profile charts: its top surface sampled along the
// profile and filled down to the bottom surface (or the flat bottom), one
// polygon per unbroken run in the layer's colour, outlined; a blank stretch of
// either surface breaks the run, and a bottom above the top is cut to it.
#include "kvProfileSeries.h"

class TekKvFreeformLayer;
class TekKvSurface;
class TekChartSeriesPolygons;

class TekKvProfileSeriesFreeformLayer : public TekKvProfileSeries
{
public:
    TekKvFreeformLayer *KvFreeformLayer() const { return FLayer; }
    void SetKvObject(TekKvObject *AObject) override;
    int GetTransparency() override;
    void UpdateSeries() override;
    void ShowMouseStatus() override;
    void ShowInfo() override;
    void ObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName) override;
    void ObjectChanged(TekKvObject *AKvObject) override;
    // Drawn first, at the back; over the wells and 1D models while the
    // layer's "Move to front" is ticked.
    int SeriesOrderGroup(const TekChartSeries *ASeries, const TekKvObject *AEdited) const override;
    bool SeriesOverStacks(const TekChartSeries *ASeries) const override;
    // The polygons (nullptr before the first update).
    TekChartSeriesPolygons *PolygonSeries() const;

private:
    TekKvFreeformLayer *FLayer = nullptr;
    TekKvSurface *FTop = nullptr;
    TekKvSurface *FBottom = nullptr;
};
