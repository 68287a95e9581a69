#pragma once
// What the grid editor's selection fills ask of a profile chart window; a
// header of its own so that the profile charts need no more of the editor.

class TGrid;

// Node index box, inclusive.
struct TekGridIndexBox
{
    int StartX = 0, StopX = -1, StartY = 0, StopY = -1, StartZ = 0, StopZ = -1;
};

// A profile chart window as the selection fills use it: it marks with 1 the
// nodes of an on/off grid (the edited grid's geometry) and returns their box.
// Both refuse (false) when the chart shows no 3D grid holding AGrid.
class IekGridEditProfileChart
{
public:
    virtual ~IekGridEditProfileChart() = default;
    // The nodes along the profile within its buffer.
    virtual bool GetGrid3DProfile(const TGrid &AGrid, TGrid &AOnOffGrid, TekGridIndexBox &ABox) = 0;
    // The nodes inside the polygon digitized in the profile window; refused
    // for a polygon of fewer than three points.
    virtual bool GetGrid3DPolygon(const TGrid &AGrid, TGrid &AOnOffGrid, TekGridIndexBox &ABox) = 0;
    // The number of points of the polygon digitized in the chart.
    virtual int GetPolygonPointCount() const = 0;
};
