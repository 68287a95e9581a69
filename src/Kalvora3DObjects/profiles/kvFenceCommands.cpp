/*
 * Carries out fence commands over the whole scene and blanks the child items of one object by
 * their plan position. GetFences supplies the list for the blanking and fence visibility commands,
 * while the profile window commands ask the manager for profiles directly. The setters run only on
 * objects whose state calls for a change. A missing global object or manager is tolerated: the
 * status text, the tree rebuild and the lookup of the selection are then skipped.
 */
#include "kvFenceCommands.h"

#include "kvFence.h"
#include "kvFenceGeometry.h"
#include "kvFenceProfile.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvObjectInterfaces.h"
#include "kvObjectUtils.h"
#include "qmMath.h"
#include "qmTypes.h"

#include <cmath>

namespace {

void FenceCmdSetChild(TGLBaseSceneObject *AChild, bool ASetVisible)
{
    AChild->SetVisible(ASetVisible);
    // The blanked flag belongs to a separate interface, hence the cross-cast; a child without that
    // interface only has its visibility changed.
    if (auto *b = dynamic_cast<IekKvObjectBaseBlanking *>(AChild))
        b->SetBlanked(!ASetVisible);
}

TekKalvoraManager *FenceCmdManager()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    return g ? g->KalvoraManager() : nullptr;
}

void FenceCmdStatus(const QString &AText)
{
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->ShowStatusText(AText);
}

void FenceCmdRefreshTree()
{
    if (TekKalvoraManager *m = FenceCmdManager())
        m->RefreshTree();
}

// Appends to AList without clearing it, so GetFences can call it twice. The filter lets only
// fences through, which is what makes the static_cast below valid.
void FenceCmdCollect(std::vector<TekKvFence *> &AList, TGLBaseSceneObject *ABase)
{
    std::vector<TekKvObject *> objects;
    TekKalvoraManager::GetKvObjects(
        objects, [](TekKvObject *o) { return dynamic_cast<TekKvFence *>(o) != nullptr; }, ABase);
    for (TekKvObject *o : objects)
        AList.push_back(static_cast<TekKvFence *>(o));
}

} // namespace

void BlankChildrenInPolygon(TGLBaseSceneObject *AObject, const TqmCoords &APolygonCoords, bool ASetVisible)
{
    if (!AObject)
        return;
    for (int i = 0; i < AObject->Count(); ++i) {
        TGLBaseSceneObject *child = AObject->Children(i);
        if (PointInPolygon(GetObjectAbsoluteEasting(child), GetObjectAbsoluteNorthing(child), APolygonCoords))
            FenceCmdSetChild(child, ASetVisible);
    }
}

// The buffer is built as a union of discs at the nodes and a rectangle along each segment. A child
// hit by several shapes gets the same value again, so overlaps do no harm. With a single node
// there is no rectangle, and the disc is used only with ARoundedEnds.
void BlankChildrenAlongPolyline(TGLBaseSceneObject *AObject, const TqmCoords &APolylineCoords, bool ASetVisible,
                                double ARadius, bool ARoundedEnds)
{
    if (!AObject)
        return;
    const int n = APolylineCoords.Count();
    const int children = AObject->Count();
    // The plan positions once, not per node.
    std::vector<TCoordDblXY> xy(static_cast<std::size_t>(children));
    for (int c = 0; c < children; ++c) {
        const TGLBaseSceneObject *child = AObject->Children(c);
        xy[std::size_t(c)] = {GetObjectAbsoluteEasting(child), GetObjectAbsoluteNorthing(child)};
    }
    // Reused for each segment. From (0,0) to (10,0) with radius 2 it holds (0,2), (10,2), (10,-2),
    // (0,-2). A child at (-1,0) lies outside it and is reached only by the disc at the first node.
    TCoordsDblXY rect(4);
    for (int i = 0; i < n; ++i) {
        const TqmCoord *node = APolylineCoords[i];
        if (ARoundedEnds || (i > 0 && i < n - 1))
            for (int c = 0; c < children; ++c)
                if (std::hypot(xy[std::size_t(c)].X - node->Easting(), xy[std::size_t(c)].Y - node->Northing())
                    <= ARadius)
                    FenceCmdSetChild(AObject->Children(c), ASetVisible);
        // Node 0 has no predecessor, so the rectangles start with the second node.
        if (i == 0)
            continue;
        const TqmCoord *prev = APolylineCoords[i - 1];
        const auto corners = GetSegmentBufferPolygon({prev->Easting(), prev->Northing(), prev->Elevation()},
                                                     {node->Easting(), node->Northing(), node->Elevation()}, ARadius);
        for (std::size_t k = 0; k < 4; ++k)
            rect[k] = corners[k];
        for (int c = 0; c < children; ++c)
            if (PointInPolygon(xy[std::size_t(c)], rect))
                FenceCmdSetChild(AObject->Children(c), ASetVisible);
    }
}

void GetFences(std::vector<TekKvFence *> &AList, bool ASelectedBranch)
{
    AList.clear();
    TekKvObject *selected = nullptr;
    if (ASelectedBranch)
        if (TekKalvoraManager *m = FenceCmdManager())
            selected = m->SelectedKvObject();
    if (selected) {
        FenceCmdCollect(AList, selected);
        // Falls through to the whole scene when the branch yields no fence.
        if (!AList.empty())
            return;
    }
    FenceCmdCollect(AList, nullptr);
}

void ActivateAllBlanking()
{
    FenceCmdStatus(QStringLiteral("Activates blanking"));
    std::vector<TekKvFence *> fences;
    GetFences(fences, true);
    for (TekKvFence *f : fences)
        if (!f->BlankingActive())
            f->SetBlankingActive(true);
    FenceCmdRefreshTree();
}

void DeactivateAllBlanking()
{
    FenceCmdStatus(QStringLiteral("Deactivating blanking"));
    std::vector<TekKvFence *> fences;
    GetFences(fences, true);
    for (TekKvFence *f : fences)
        if (f->BlankingActive()) {
            if (!f->Visible())
                f->SetVisible(true);
            f->SetBlankingActive(false);
        }
    // One rebuild after the loop covers all fences switched above.
    FenceCmdRefreshTree();
}

void RefreshAllBlanking()
{
    FenceCmdStatus(QStringLiteral("Refreshing blanking"));
    std::vector<TekKvFence *> fences;
    GetFences(fences, false);
    // The fences are noted before anything is switched off, because afterwards BlankingActive
    // could no longer tell which ones to switch on again. Separate loops ensure that no fence is
    // switched on while another in the list still waits to be switched off.
    std::vector<TekKvFence *> active;
    for (TekKvFence *f : fences)
        if (f->BlankingActive() && !f->HiddenActive())
            active.push_back(f);
    for (TekKvFence *f : active)
        f->SetBlankingActive(false);
    for (TekKvFence *f : active)
        f->SetBlankingActive(true);
}

void CloseAllProfileWindows()
{
    const std::vector<TekKvFenceProfile *> profiles = TekKalvoraManager::GetKvObjectsOf<TekKvFenceProfile>();
    if (profiles.empty())
        return;
    // Shown as soon as a profile exists, even when none of the windows is open.
    FenceCmdStatus(QStringLiteral("Closing all profile windows"));
    for (TekKvFenceProfile *p : profiles)
        if (p->GetProfileWindowVisible())
            p->SetProfileWindowVisible(false);
}

void RefreshAllProfileWindows()
{
    const auto profiles = TekKalvoraManager::GetKvObjectsOf<TekKvFenceProfile>();
    if (profiles.empty())
        return;
    FenceCmdStatus(QStringLiteral("Refreshing all profile windows"));
    for (TekKvFenceProfile *p : profiles)
        if (p->GetProfileWindowVisible())
            p->RefreshProfileWindow();
}

// Works on the selected branch like the blanking commands, but sets no status text and leaves the
// tree as it is.
void ShowAllFences()
{
    std::vector<TekKvFence *> fences;
    GetFences(fences, true);
    for (TekKvFence *f : fences)
        if (!f->FenceVisible())
            f->SetFenceVisible(true);
}

void HideAllFences()
{
    std::vector<TekKvFence *> fences;
    GetFences(fences, true);
    for (TekKvFence *f : fences)
        if (f->FenceVisible())
            f->SetFenceVisible(false);
}
