#pragma once
// Regions and surfaces of the scene by name, as object kinds of other
// libraries look them up (voxel selectors, interpolation constraints, the
// point editor's lists): every scene object that takes the role
// IekKvRegionPolygon or IekKvElevationGrid, in scene order.
#include <QStringList>

class QString;
class QUuid;
class TGrid;
class TqmCoords;

// Whether there is a scene to look in (the program's; none in a bare engine).
bool KvSceneLookupsAvailable();
// The display names of the online and enabled regions, last first.
QStringList KvRegionNames();
// The polygon of the first region of that display name; false when none.
bool KvRegionPolygon(const QString &AName, TqmCoords &APolygon);
// The name and polygon of the online region of that identifier; false when none.
bool KvRegionPolygon(const QUuid &AID, QString &AName, TqmCoords &APolygon);
// The display names of the online and enabled surfaces, last first.
QStringList KvSurfaceNames();
// The grid of the first surface of that display name; nil when none.
TGrid *KvSurfaceGrid(const QString &AName);
