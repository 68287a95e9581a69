#pragma once
// Scene objects that stand at one point with a vertical extent (the pseudo
// well, the vertical cylinder): what the creation from a digitized point sets
// on them beyond the display name and the position.
#include "kvColor.h"

class IekKvPointPlacedObject
{
public:
    // The vertical extent in world elevations.
    virtual void SetMinMaxZ(double AMinZ, double AMaxZ) = 0;
    // Diffuse and ambient colour of the body.
    virtual void SetBodyColor(TColor AColor) = 0;
    // A pseudo well made just now (its chart opens with defaults).
    virtual void SetFirstTimeCreated(bool AValue) {}
    // Shows or updates the pseudo well's chart.
    virtual void ShowOrUpdateChart() {}

protected:
    ~IekKvPointPlacedObject() = default;
};
