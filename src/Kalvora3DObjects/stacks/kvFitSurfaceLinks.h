#pragma once

// What the objects placed on a fit surface (stacks, logs, sections) share of
// their life in the scene: following a rename of the fit surface, telling
// whether a changed object is their fit surface, and keeping their extents
// (the object's points, the dataset's extent) without asking again while one
// is being made.

#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>

class IekKvElevationSurface;
class TekKvDataset;
class TekKvObject;
class TqmExtent;

// How an object recognises its fit surface among the scene's objects.
enum class TekKvFitSurfaceMatch {
    fsmSurfaceClass,     // an object of the surface class (by class name, any case)
    fsmElevationSurface, // any object that gives elevations (IekKvElevationSurface)
};

// True when AKvObject is a fit surface of the given kind; false for none.
bool IsFitSurface(TekKvObject *AKvObject, TekKvFitSurfaceMatch AMatch);

// True when AKvObject is a fit surface of the given kind whose display name is
// AFitToSurfaceName (any case).
bool IsNamedFitSurface(TekKvObject *AKvObject, TekKvFitSurfaceMatch AMatch, const QString &AFitToSurfaceName);

// The fit surface named AName: what AFind answers when it is set, else the
// first scene object of that name (any case) that gives elevations; nil for
// an empty name or none.
using TekFitSurfaceFinder = std::function<IekKvElevationSurface *(const QString &)>;
IekKvElevationSurface *FindFitSurface(const QString &AName, const TekFitSurfaceFinder &AFind);
// The project's terrain: the fit surface that the project settings name as
// the terrain model (FindFitSurface); nil without settings, name or surface.
IekKvElevationSurface *FindTerrainSurface(const TekFitSurfaceFinder &AFind = {});
// The display names of the scene's fit surfaces in scene order (the lists an
// object's fit surface is chosen from).
QStringList FitSurfaceNames();

// A renamed object: when it is a fit surface of the given kind and its old
// name is AFitToSurfaceName (any case), AFitToSurfaceName takes the new name.
void FollowFitSurfaceRename(QString &AFitToSurfaceName, TekKvObject *AKvObject, TekKvFitSurfaceMatch AMatch,
                            const QString &AOldName, const QString &ANewName);

// The object's extent in plan: cleared by the base object, then spanning what
// AExpand adds. AUpdating guards the object's two extents: while one is made,
// a call back from ExtentObject()/ExtentSource() returns at once.
void UpdateExtentObjectInPlan(TekKvObject &AObject, bool &AUpdating, const std::function<void(TqmExtent &)> &AExpand);

// The source extent: cleared by the base object, then the extent of the
// dataset ADataset gives (none: stays clear). Guarded as above.
void UpdateExtentSourceFromDataset(TekKvObject &AObject, bool &AUpdating,
                                   const std::function<TekKvDataset *()> &ADataset);

// The online state and its colour as the object shows them, from its dataset:
// offline and no colour without one.
void OnlineStateFromDataset(TekKvDataset *ADataset, bool &AOnline, QColor &AOnlineColor);
