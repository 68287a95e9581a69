#pragma once
// The shapes of map layers that stand for fences (profiles, regions). Each
// link joins one shape of a layer's GIS layer with its fence in both
// directions: the fence lists the link among its shapes and selects it along
// with itself; the map finds the fence of a shape, and an outline edited in
// the map becomes the fence's nodes. A link ends when its GIS layer frees its
// shapes (refresh, unload, deletion of the layer), so a fence never lists a
// freed shape; a freed fence leaves its links inert.
#include "kvFence.h"
#include "kvGis.h"

#include <QList>
#include <QPointer>
#include <QPolygonF>

class TekKvMapFenceShape final : public IekKvFenceShape
{
public:
    TekKvMapFenceShape(TkvGisLayerVector *ALayer, TkvGisShape *AShape, TekKvFence *AFence);

    // A deleted shape counts as not selected and keeps its state.
    bool ShapeSelected() const override;
    void SetShapeSelected(bool Value, bool AUpdateViewer) override;

    TkvGisLayerVector *Layer() const { return FLayer; }
    TkvGisShape *Shape() const { return FShape; }
    // Nil once the fence is freed.
    TekKvFence *Fence() const { return FFenceGuard ? FFence : nullptr; }

private:
    TkvGisLayerVector *FLayer;
    TkvGisShape *FShape;
    TekKvFence *FFence;
    QPointer<QObject> FFenceGuard;
};

// Links the shape with the fence; the fence lists the link until the layer
// frees its shapes.
TekKvMapFenceShape *LinkFenceShape(TkvGisLayerVector *ALayer, TkvGisShape *AShape, TekKvFence *AFence);
// The live link of a shape; nil when the shape stands for no fence.
TekKvMapFenceShape *FenceShapeOf(const TkvGisShape *AShape);
// Number of live links (all layers).
int FenceShapeLinkCount();
// The points of a shape, part after part.
QList<QPolygonF> ShapeParts(const TkvGisShape &AShape);
// An outline edited in a map: the fence the shape stands for reads its nodes
// from the shape (elevation 0) and rebuilds its segments; the object manager
// announces the change of the shape's scene object. False when the shape
// stands for no fence.
bool UpdateFenceFromShape(TkvGisShape *AShape);
