/*
 * Keeps a table that ties GIS shapes in map layers to the fences they stand for, and carries shape
 * edits back to the fence. LinkFenceShape enters a pair once and hands the link to the fence; the
 * table keeps ownership, so callers and fences hold plain pointers. UpdateFenceFromShape looks the
 * shape up and rebuilds the fence from its points. When a layer frees its shapes, its links leave
 * the table and their fences are told.
 */
#include "kvMapFenceShapes.h"

#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Owns every link; told by the GIS layers before they free their shapes.
class TFenceShapeLinks : public IekGisShapeHolder
{
public:
    TFenceShapeLinks() { RegisterGisShapeHolder(this); }
    ~TFenceShapeLinks() override { UnregisterGisShapeHolder(this); }

    TekKvMapFenceShape *Add(std::unique_ptr<TekKvMapFenceShape> ALink)
    {
        FLinks.push_back(std::move(ALink));
        return FLinks.back().get();
    }
    TekKvMapFenceShape *Find(const TkvGisShape *AShape) const
    {
        for (const auto &l : FLinks)
            if (l->Shape() == AShape)
                return l.get();
        return nullptr;
    }
    int Count() const { return int(FLinks.size()); }

    void ShapesFreed(const TkvGisLayerVector *ALayer) override
    {
        // Matching links are moved out first, so Find no longer returns them while the fences are
        // told, yet they stay alive until this function returns and RemoveShape gets a valid
        // pointer.
        std::vector<std::unique_ptr<TekKvMapFenceShape>> freed;
        for (auto it = FLinks.begin(); it != FLinks.end();) {
            if ((*it)->Layer() == ALayer) {
                freed.push_back(std::move(*it));
                it = FLinks.erase(it);
            } else {
                ++it;
            }
        }
        for (const auto &l : freed)
            if (TekKvFence *fence = l->Fence())
                fence->RemoveShape(l.get());
    }

private:
    std::vector<std::unique_ptr<TekKvMapFenceShape>> FLinks;
};

TFenceShapeLinks &Links()
{
    // Built on first use, which is also when the table registers as a shape holder.
    static TFenceShapeLinks links;
    return links;
}

} // namespace

TekKvMapFenceShape::TekKvMapFenceShape(TkvGisLayerVector *ALayer, TkvGisShape *AShape, TekKvFence *AFence)
    : FLayer(ALayer), FShape(AShape), FFence(AFence), FFenceGuard(AFence ? AFence->BlankerObject() : nullptr)
{
}

bool TekKvMapFenceShape::ShapeSelected() const
{
    // A deleted shape counts as unselected even if its flag is still set.
    return FShape && !FShape->IsDeleted && FShape->IsSelected;
}

void TekKvMapFenceShape::SetShapeSelected(bool Value, bool AUpdateViewer)
{
    if (!FShape || FShape->IsDeleted)
        return;
    FShape->IsSelected = Value;
    if (AUpdateViewer && FLayer && FLayer->Viewer)
        FLayer->Viewer->Update();
}

TekKvMapFenceShape *LinkFenceShape(TkvGisLayerVector *ALayer, TkvGisShape *AShape, TekKvFence *AFence)
{
    if (!ALayer || !AShape || !AFence)
        return nullptr;
    // One link per shape: a repeated call returns the first link unchanged, even when AFence
    // differs.
    if (TekKvMapFenceShape *old = Links().Find(AShape))
        return old;
    TekKvMapFenceShape *link = Links().Add(std::make_unique<TekKvMapFenceShape>(ALayer, AShape, AFence));
    AFence->AddShape(link);
    return link;
}

TekKvMapFenceShape *FenceShapeOf(const TkvGisShape *AShape)
{
    return AShape ? Links().Find(AShape) : nullptr;
}

int FenceShapeLinkCount()
{
    return Links().Count();
}

QList<QPolygonF> ShapeParts(const TkvGisShape &AShape)
{
    QList<QPolygonF> parts;
    // Part order and empty parts are kept, so parts of 4, 0 and 3 points give three polygons of
    // those sizes.
    for (int p = 0; p < AShape.PartCount(); ++p) {
        QPolygonF part;
        for (int i = 0; i < AShape.PartSize(p); ++i)
            part << QPointF(AShape.PartPoint(p, i).X, AShape.PartPoint(p, i).Y);
        parts << part;
    }
    return parts;
}

bool UpdateFenceFromShape(TkvGisShape *AShape)
{
    const TekKvMapFenceShape *link = FenceShapeOf(AShape);
    TekKvFence *fence = link ? link->Fence() : nullptr;
    if (!fence)
        return false;
    fence->ReadNodesFromShape(ShapeParts(*AShape));
    fence->UpdateSegments();
    fence->UpdateFreeformLayers();
    fence->NodesChanged();
    fence->ClearExtents();
    // Without a global or manager the notice is skipped, but the fence is already updated and the
    // result is still true.
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *m = g->KalvoraManager())
            m->ObjectChanged(fence);
    return true;
}
