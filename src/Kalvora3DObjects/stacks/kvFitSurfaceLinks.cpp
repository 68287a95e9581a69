/*
 * Recognises fit surfaces among scene objects, finds them by name, and refreshes the extents and
 * online state of objects that depend on them. The name checks, the scene lookups and the rename
 * all go through IsFitSurface, so they agree on what counts as a surface. The two extent updates
 * share a caller-owned flag that stops re-entry.
 */
#include "kvFitSurfaceLinks.h"

#include "kvCylinderStacks.h"
#include "kvDataset.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvObject.h"

bool IsFitSurface(TekKvObject *AKvObject, TekKvFitSurfaceMatch AMatch)
{
    if (!AKvObject)
        return false;
    switch (AMatch) {
    case TekKvFitSurfaceMatch::fsmSurfaceClass:
        // Compares the reported class name, so a derived class that reports another name does not
        // match, whereas the cast below accepts any class with the interface.
        return AKvObject->ClassName().compare(QStringLiteral("TekKvSurface"), Qt::CaseInsensitive) == 0;
    case TekKvFitSurfaceMatch::fsmElevationSurface: return dynamic_cast<IekKvElevationSurface *>(AKvObject) != nullptr;
    }
    return false;
}

bool IsNamedFitSurface(TekKvObject *AKvObject, TekKvFitSurfaceMatch AMatch, const QString &AFitToSurfaceName)
{
    return IsFitSurface(AKvObject, AMatch)
           && AKvObject->DisplayName().compare(AFitToSurfaceName, Qt::CaseInsensitive) == 0;
}

IekKvElevationSurface *FindFitSurface(const QString &AName, const TekFitSurfaceFinder &AFind)
{
    if (AName.isEmpty())
        return nullptr;
    // A finder's answer is final: when it returns null, the scene is not searched.
    if (AFind)
        return AFind(AName);
    return dynamic_cast<IekKvElevationSurface *>(TekKalvoraManager::GetKvObject(
        AName, [](TekKvObject *o) { return IsFitSurface(o, TekKvFitSurfaceMatch::fsmElevationSurface); }));
}

IekKvElevationSurface *FindTerrainSurface(const TekFitSurfaceFinder &AFind)
{
    const TekKalvoraSettings *settings = ProjectSettings();
    return settings ? FindFitSurface(settings->TerrainModelName(), AFind) : nullptr;
}

QStringList FitSurfaceNames()
{
    std::vector<TekKvObject *> surfaces;
    TekKalvoraManager::GetKvObjects(
        surfaces, [](TekKvObject *o) { return IsFitSurface(o, TekKvFitSurfaceMatch::fsmElevationSurface); });
    QStringList names;
    for (TekKvObject *o : surfaces)
        names << o->DisplayName();
    return names;
}

void FollowFitSurfaceRename(QString &AFitToSurfaceName, TekKvObject *AKvObject, TekKvFitSurfaceMatch AMatch,
                            const QString &AOldName, const QString &ANewName)
{
    // Tests the old name passed in, not DisplayName(), so it works whether or not the object
    // already carries its new name.
    if (IsFitSurface(AKvObject, AMatch) && AFitToSurfaceName.compare(AOldName, Qt::CaseInsensitive) == 0)
        AFitToSurfaceName = ANewName;
}

void UpdateExtentObjectInPlan(TekKvObject &AObject, bool &AUpdating, const std::function<void(TqmExtent &)> &AExpand)
{
    if (AUpdating)
        return; // ExtentObject() below asks again while the extent is empty
    AUpdating = true;
    // The qualified call bypasses virtual dispatch, so an override that calls this helper is not
    // entered again.
    AObject.TekKvObject::UpdateExtentObject();
    TqmExtent *e = AObject.ExtentObject();
    e->MinMaxInit2D();
    AExpand(*e);
    e->MinMaxFinalize2D();
    AUpdating = false;
}

void UpdateExtentSourceFromDataset(TekKvObject &AObject, bool &AUpdating,
                                   const std::function<TekKvDataset *()> &ADataset)
{
    if (AUpdating)
        return;
    AUpdating = true;
    AObject.TekKvObject::UpdateExtentSource();
    // Runs after the base update, which would otherwise undo the assigned extent.
    if (TekKvDataset *d = ADataset())
        AObject.ExtentSource()->Assign(&d->ExtentSource());
    AUpdating = false;
}

void OnlineStateFromDataset(TekKvDataset *ADataset, bool &AOnline, QColor &AOnlineColor)
{
    AOnline = false;
    AOnlineColor = QColor();
    if (!ADataset)
        return;
    AOnline = ADataset->GetOnLine();
    const TColor c = ADataset->GetOnLineColor();
    // Red sits in the lowest byte: 0xFF8040 gives red 64, green 128, blue 255.
    AOnlineColor = c == clNone ? QColor() : QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
