/*
 * Provides what the simulation models share: placing a finished grid file in the scene under a
 * named group, and testing a point against regions and surfaces. Loading finds or makes the group
 * first, creates the object in it, and then applies the remark, symbols and colours.
 */
#include "kvSimHelpers.h"

#include "kvErrors.h"
#include "kvFenceRegion.h"
#include "kvGrid3D.h"
#include "kvKalvora.h"
#include "kvKalvoraManager.h"
#include "kvSurface.h"

namespace {

// The plain group of that name under the objects root, made when missing.
TekKvObject *SimGroupNamed(const QString &AName)
{
    TekKalvora *scene = TekKalvoraManager::Scene();
    TekKvObject *root = scene ? static_cast<TekKvObject *>(scene->KvRootObject()) : nullptr;
    // Without a scene or root there is nowhere to put a group, and the caller gets null.
    if (!root)
        return nullptr;
    for (int i = 0; i < root->Count(); ++i)
        if (auto *c = dynamic_cast<TekKvObject *>(root->Children(i));
            c && c->ClassName() == QLatin1String("TekKvObject") && c->DisplayName() == AName)
            return c;
    auto *group = new TekKvObject(root);
    group->SetSilentDisplayName(AName);
    root->AddChild(group);
    return group;
}

} // namespace

TekKvGrid3D *Add3DGridFromFile(const QString &AFileName, const QString &AObjectName, const QString & /*AFolder*/,
                               const QString &AGroupName, const QString &ARemark, const TqmSymbols *ASymbols,
                               const TqmColorScale *AColorScale, bool ALoadNow)
{
    const QString group = AGroupName.isEmpty() ? QStringLiteral("3D Grids") : AGroupName;
    QString error;
    TekKvGrid3D *g = CreateGrid3DFromGridFile(AFileName, AObjectName, SimGroupNamed(group), &error);
    if (!g)
        throw kv::EKvError(error);
    g->SetRemark(ARemark);
    // Symbols and colours are assigned only when both the caller's and the object's own exist.
    if (ASymbols && g->Symbols())
        g->Symbols()->Assign(ASymbols);
    if (AColorScale && g->ColorScale())
        g->ColorScale()->Assign(AColorScale);
    if (!ALoadNow)
        g->SetEnabled(false);
    return g;
}

bool PointWithinLimits(double AEasting, double ANorthing, double AElevation, const TekKvFenceRegion *AInnerRegion,
                       const TekKvFenceRegion *AOuterRegion, const TekKvSurface *ATopSurface,
                       const TekKvSurface *ABottomSurface)
{
    if (AInnerRegion && !AInnerRegion->PointWithin(AEasting, ANorthing))
        return false;
    if (AOuterRegion && AOuterRegion->PointWithin(AEasting, ANorthing))
        return false;
    // The vertical test is half open: with a bottom at 10 and a top at 20, elevation 10 passes and
    // 20 fails. A point on a surface shared by two stacked zones thus belongs to the upper one
    // only.
    double z = 0;
    if (ABottomSurface && (!ABottomSurface->ElevationAt(AEasting, ANorthing, z) || z > AElevation))
        return false;
    if (ATopSurface && (!ATopSurface->ElevationAt(AEasting, ANorthing, z) || !(AElevation < z)))
        return false;
    return true;
}
