#pragma once
// Conversion of points and extents between two coordinate systems given by
// their EPSG codes. Easting/longitude is always X and northing/latitude Y,
// whatever axis order the EPSG definition of a system declares.
#include "kvErrors.h"

class TqmExtent;

// A coordinate system that is not known by its EPSG code, or a point that
// cannot be converted.
class ECoordTransformError : public kv::EKvError
{
public:
    using kv::EKvError::EKvError;
};

class TKalvoraCoordUtils
{
public:
    // X and Y are changed in place; the same code for both leaves them as they are.
    static void TransformCoords(double &X, double &Y, int AFromEPSG, int AToEPSG);
    // The extent becomes the bounding box of its whole outline in the target
    // system: each of the four edges is densified before it is converted, so a
    // rotated or curved outline is not cut off. MinZ and MaxZ stay.
    static void TransformExtent(TqmExtent &AExtent, int AFromEPSG, int AToEPSG);
    // Points per edge used by TransformExtent (corners included).
    static constexpr int ExtentEdgePoints = 21;
};
