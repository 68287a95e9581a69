/*
 * Finds regions and surfaces by asking the scene's objects, through dynamic_cast, for a role
 * interface instead of a concrete class. The name lists collect every object with the role and
 * then filter and reverse it, while the single lookups put the whole condition into the match and
 * take the first hit. Nothing is cached, so each call searches the scene again.
 */
#include "kvSceneLookups.h"

#include "kvKalvoraManager.h"
#include "kvObject.h"
#include "kvSceneInterfaces.h"
#include "qmTypes.h"

#include <QUuid>

namespace {

template <typename TRole> QStringList OnlineNamesOf()
{
    QStringList names;
    std::vector<TekKvObject *> objects;
    // The match tests only the role; online and enabled are checked in the loop below, which runs
    // backwards to list the last object first.
    TekKalvoraManager::GetKvObjects(objects, [](TekKvObject *o) { return dynamic_cast<TRole *>(o) != nullptr; });
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
        if ((*it)->Online() && (*it)->Enabled())
            names << (*it)->DisplayName();
    return names;
}

TekKvObject *FirstOf(const std::function<bool(TekKvObject *)> &AMatch)
{
    std::vector<TekKvObject *> objects;
    TekKalvoraManager::GetKvObjects(objects, AMatch);
    return objects.empty() ? nullptr : objects.front();
}

} // namespace

bool KvSceneLookupsAvailable()
{
    return TekKalvoraManager::Scene() != nullptr;
}

QStringList KvRegionNames()
{
    return OnlineNamesOf<IekKvRegionPolygon>();
}

bool KvRegionPolygon(const QString &AName, TqmCoords &APolygon)
{
    // Matches by display name alone, so an offline region is found here, unlike in the identifier
    // overload.
    TekKvObject *o = FirstOf([&AName](TekKvObject *AObject) {
        return dynamic_cast<IekKvRegionPolygon *>(AObject) && AObject->DisplayName() == AName;
    });
    // On a miss APolygon keeps its earlier contents.
    if (!o)
        return false;
    APolygon.Assign(dynamic_cast<IekKvRegionPolygon *>(o)->RegionPolygon());
    return true;
}

bool KvRegionPolygon(const QUuid &AID, QString &AName, TqmCoords &APolygon)
{
    TekKvObject *o = FirstOf([&AID](TekKvObject *AObject) {
        return dynamic_cast<IekKvRegionPolygon *>(AObject) && AObject->Uid() == AID && AObject->Online();
    });
    if (!o)
        return false;
    AName = o->DisplayName();
    APolygon.Assign(dynamic_cast<IekKvRegionPolygon *>(o)->RegionPolygon());
    return true;
}

QStringList KvSurfaceNames()
{
    return OnlineNamesOf<IekKvElevationGrid>();
}

TGrid *KvSurfaceGrid(const QString &AName)
{
    TekKvObject *o = FirstOf([&AName](TekKvObject *AObject) {
        return dynamic_cast<IekKvElevationGrid *>(AObject) && AObject->DisplayName() == AName;
    });
    return o ? dynamic_cast<IekKvElevationGrid *>(o)->ElevationGrid() : nullptr;
}
