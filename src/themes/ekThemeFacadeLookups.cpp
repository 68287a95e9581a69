// The facade's lookups of groups, 3D grids and regions by display name.
#include "ekThemeFacade.h"

#include "kvDatasetTabular.h"
#include "kvFenceRegion.h"
#include "kvFreeformLayer.h"
#include "kvGrid3D.h"
#include "kvKalvoraManager.h"
#include "kvODVModels.h"
#include "kvSurface.h"
#include "kvXYZPoints.h"
#include "qmGrid.h"
#include "qmSymbols.h"
#include "qmTypes.h"

#include <cmath>

namespace {

// The class test goes into the search together with the name, and the cast passes a null result
// through, so callers need only test for null.
template <class T> T *FacadeLookupNamed(const QString &AName)
{
    return dynamic_cast<T *>(
        TekKalvoraManager::GetKvObject(AName, [](TekKvObject *o) { return dynamic_cast<T *>(o) != nullptr; }));
}

// Looks at direct children only and ignores their online and enabled state, so a group can qualify
// here and still give an empty list in FillSurfacesInGroupList.
bool FacadeLookupHasSurfaceChild(TekKvObject *AGroup)
{
    for (int i = 0; i < AGroup->Count(); ++i)
        if (dynamic_cast<TekKvSurface *>(AGroup->Children(i)))
            return true;
    return false;
}

// Every 3D grid carries a symbol list; the discrete ones (codes) draw with it.
bool FacadeLookupHasSymbols(const TekKvGrid3D *AGrid)
{
    // Either flag is enough; an object that has no grid is judged by its own flag alone.
    return AGrid->Discrete() || (AGrid->Grid() && AGrid->Grid()->Discrete());
}

} // namespace

void TObjHandlingUtils::FillSurfaceGroupList(TObjectList &AList)
{
    AList.Clear();
    const std::vector<TekKvObject *> all = TekKalvoraManager::GetKvObjectsOf<TekKvObject>();
    // The class name is compared exactly because a cast to the base class would also succeed for
    // every derived object.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if ((*it)->ClassName() == QLatin1String("TekKvObject") && FacadeLookupHasSurfaceChild(*it))
            AList.Add((*it)->DisplayName(), *it);
}

void TObjHandlingUtils::FillSurfacesInGroupList(TekKvObject *AGroup, TObjectList &AList)
{
    AList.Clear();
    // The list is already cleared here, so a null group leaves it empty rather than stale.
    if (!AGroup)
        return;
    for (int i = 0; i < AGroup->Count(); ++i)
        if (auto *s = dynamic_cast<TekKvSurface *>(AGroup->Children(i)); s && s->Online() && s->Enabled())
            AList.Add(s->DisplayName(), s);
}

void TObjHandlingUtils::FillGrid3DList(TObjectList &AList, bool ADiscrete)
{
    AList.Clear();
    const std::vector<TekKvGrid3D *> all = TekKalvoraManager::GetKvObjectsOf<TekKvGrid3D>();
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if ((*it)->Online() && (*it)->Enabled() && FacadeLookupHasSymbols(*it) == ADiscrete)
            AList.Add((*it)->DisplayName(), *it);
}

bool TObjHandlingUtils::GetGrid3DSymbols(const QString &AGrid3DName, TqmSymbols &ASymbols)
{
    // Unlike the region lookup below, this doesn't ask whether the object is enabled. On false,
    // ASymbols is untouched.
    TekKvGrid3D *g = FacadeLookupNamed<TekKvGrid3D>(AGrid3DName);
    if (!g || !g->Symbols())
        return false;
    ASymbols.Assign(g->Symbols());
    return true;
}

bool TObjHandlingUtils::GetRegionFenceNodes(const QString &ARegionName, TqmCoords &ANodes)
{
    TekKvFenceRegion *r = FacadeLookupNamed<TekKvFenceRegion>(ARegionName);
    if (!r || !r->Enabled() || !r->RegionPolygon())
        return false;
    ANodes.Assign(r->RegionPolygon());
    return true;
}

void TObjHandlingUtils::FillODVList(TObjectList &AList, bool ASameLayers)
{
    AList.Clear();
    const std::vector<TekKvODVModels *> all = TekKalvoraManager::GetKvObjectsOf<TekKvODVModels>();
    // With ASameLayers an object needs a positive NoLayers; otherwise the layer count is not
    // considered.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if ((*it)->Online() && (*it)->Enabled() && (!ASameLayers || (*it)->NoLayers() > 0))
            AList.Add((*it)->DisplayName(), *it);
}

TekKvODVModels *TObjHandlingUtils::GetModels(const QString &AName)
{
    return FacadeLookupNamed<TekKvODVModels>(AName);
}

int TObjHandlingUtils::GetLayerNo(const QString &AModelsName)
{
    TekKvODVModels *m = GetModels(AModelsName);
    return m ? m->NoLayers() : -1;
}

double ThemeSurfaceValueAt(const TGrid &AGrid, double AX, double AY)
{
    // A blank or NaN result leads to the node fallback below, and is itself returned when that
    // fails, so callers must still test for it.
    const double v = AGrid.GetValueAt(AX, AY, true);
    if (!AGrid.IsBlankValue(v) && !std::isnan(v))
        return v;
    // Rounds to the nearest node: with MinX 100 and spacing 25, AX 350 gives index 10, and so does
    // 360. A spacing that is not positive is replaced by 1 to avoid dividing by zero.
    const int i = int(std::lround((AX - AGrid.MinX()) / (AGrid.NodeSpacingX() > 0 ? AGrid.NodeSpacingX() : 1)));
    const int j = int(std::lround((AY - AGrid.MinY()) / (AGrid.NodeSpacingY() > 0 ? AGrid.NodeSpacingY() : 1)));
    if (!AGrid.NodeIndexValid(i, j))
        return v;
    // Rounding accepts points between nodes, so the node's value is used only if the point lies on
    // it. The tolerance grows with the larger spacing: 2.5e-8 for 25, but never below 1e-9.
    const double tol = 1e-9 * std::max(1.0, std::max(AGrid.NodeSpacingX(), AGrid.NodeSpacingY()));
    if (std::fabs(AGrid.CellMidX(i) - AX) > tol || std::fabs(AGrid.CellMidY(j) - AY) > tol)
        return v;
    return AGrid.GetValue(i, j);
}
