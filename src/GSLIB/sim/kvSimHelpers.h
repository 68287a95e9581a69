#pragma once
// Helpers the simulation models share.
#include <QString>

class TekKvGrid3D;
class TekKvFenceRegion;
class TekKvSurface;
class TqmSymbols;
class TqmColorScale;

// Adds a 3D grid file to the project and the scene: a source for the file, a
// 3D grid dataset on it and a 3D grid object named AObjectName in the group
// AGroupName ("3D Grids" when empty; made when missing) with the remark;
// symbols and colour scale copied when given. Without ALoadNow the object is
// added disabled. AFolder is accepted and not used. kv::EKvError when the
// file cannot be read as a 3D grid (nothing is left behind then).
TekKvGrid3D *Add3DGridFromFile(const QString &AFileName, const QString &AObjectName, const QString &AFolder,
                               const QString &AGroupName, const QString &ARemark, const TqmSymbols *ASymbols,
                               const TqmColorScale *AColorScale, bool ALoadNow);

// Whether the point lies inside the inner region, outside the outer region,
// at or above the bottom surface and below the top surface (each test only
// when its object is given; a surface without a value at the point fails).
bool PointWithinLimits(double AEasting, double ANorthing, double AElevation, const TekKvFenceRegion *AInnerRegion,
                       const TekKvFenceRegion *AOuterRegion, const TekKvSurface *ATopSurface,
                       const TekKvSurface *ABottomSurface);
