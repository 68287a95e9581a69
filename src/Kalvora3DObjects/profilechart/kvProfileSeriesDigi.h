#pragma once
// The digitized and the measured points of a profile chart: the digitizer's
// points near the profile shown in profile coordinates (distance, elevation),
// and positions changed in the chart written back to the digitizer's points.
// The digitizer itself lives on the user-interface side, which installs where
// its points come from.
#include "kvProfileSeries.h"
#include "qmTypes.h"

#include <functional>
#include <vector>

// The points of one chart, labelled with their identifiers.
class TekChartSeriesDigi : public TekChartSeriesLine
{
public:
    using TekChartSeriesLine::TekChartSeriesLine;
    const TqmCoords *CoordsFence = nullptr;
    std::vector<QString> Labels;
    // The dotted line from the last point back to the first, while a polygon
    // is digitized in the chart.
    bool ShowClosingLine = false;
    void AfterDrawValues(QPainter &APainter, const IekChartAxisMap &AMap) const override;
};

// The digitizer's points a builder shows.
struct TekProfileDigiSource
{
    TqmCoords *CoordsVert = nullptr; // the vertices, in digitizing order
    TqmCoords *Coords = nullptr;     // every point, found by identifier
    TColor Color = 255;
    bool DragEnabled = false;
    // Announces changed coordinates to every window.
    std::function<void()> Changed;
};
// Fills the source of the digitized (AMeasure false) or measured points;
// false when there is none.
using TekProfileDigiSourceFn = std::function<bool(bool AMeasure, TekProfileDigiSource &ASource)>;
TekProfileDigiSourceFn SetProfileDigiSource(TekProfileDigiSourceFn ASource);

class TekKvProfileSeriesDigi : public TekKvProfileSeries
{
public:
    bool Measure = false;
    bool PointDragged = false;
    TColor SeriesColor = 255;
    bool DragEnabled = false;
    TekProfileDigiSource DigiCoords;
    // The points in profile coordinates: Easting the distance, Northing and
    // Elevation the elevation, IDStr the digitizer point's identifier.
    TqmCoords &CoordsFence() { return FCoordsFence; }
    TekChartSeriesDigi *DigiSeries() const;

    void UpdateSeries() override;
    // The digitized points are drawn over every other series; the measured
    // points follow the series of no group.
    int SeriesOrderGroup(const TekChartSeries *, const TekKvObject *) const override { return Measure ? 0 : 17; }
    // The digitizer's vertices near the profile (within MaxBuffer of a
    // segment; on the orthogonal chart within its buffer) in profile coordinates.
    void UpdateCoordsFenceFromKvDigiCoords();
    // After points were moved in the chart: the positions along the profile
    // of the points that moved written back to the digitizer's points (the
    // others keep theirs), which are then announced.
    void UpdateCoordsFromSeries();

private:
    TqmCoords FCoordsFence;
};

// Makes the chart's digitized and measured points builders when the
// digitizer is there, recomputes their points and rebuilds their series.
void UpdateDigiSeries(TekKvProfileChartCore &AChart);
TekKvProfileSeriesDigi *DigiSeriesOf(const TekKvProfileChartCore &AChart, bool AMeasure);
