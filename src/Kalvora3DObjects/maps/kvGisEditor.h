#pragma once
// The viewer's shape editor: one shape of one vector layer at a time is taken
// into the editor, its vertices are moved, added (while a new shape is drawn),
// its winding reversed or the shape deleted. Every change is one step of the
// edit's undo history; the geometry at the start of the edit can be restored
// at any time. Changes go into the layer's shapes at once and mark the layer
// as holding unsaved edits; the file behind the layer is written only when
// the layer is saved.
#include "kvGis.h"

#include <functional>
#include <vector>

class TkvGisEditor final : public IekGisShapeHolder
{
public:
    TkvGisEditor();
    ~TkvGisEditor() override;
    TkvGisEditor(const TkvGisEditor &) = delete;
    TkvGisEditor &operator=(const TkvGisEditor &) = delete;

    bool InEdit() const { return FShape != nullptr; }
    TkvGisShape *CurrentShape() const { return FShape; }
    TkvGisLayerVector *Layer() const { return FLayer; }
    // The part hit when the edit started (new vertices go into it).
    int Part() const { return FPart; }
    // A shape created by the editor that still takes vertices by clicks.
    bool IsAdding() const { return FAdding; }

    // Takes a shape into the editor (ends an edit in progress).
    void EditShape(TkvGisLayerVector *ALayer, TkvGisShape *AShape, int APart = 0);
    // Creates a shape of the type in the layer with its first vertex at the
    // point and takes it into the editor; lines and polygons take further
    // vertices (AddPoint) until the edit ends.
    TkvGisShape *CreateShape(TkvGisLayerVector *ALayer, const TkvGisPoint &APoint, TkvGisShapeType AType);
    // Ends the edit; the undo history goes with it.
    void EndEdit();

    // Appends a vertex to the edited part.
    void AddPoint(const TkvGisPoint &APoint);
    // The vertex (index into the shape's points) within the tolerance of the
    // point; -1 when none.
    int VertexAt(const TkvGisPoint &APoint, double ATolerance) const;
    // Moves a vertex as one step.
    void MoveVertex(int AIndex, const TkvGisPoint &APoint);
    // A vertex dragged by the pointer: one step from begin to end.
    void BeginVertexDrag(int AIndex);
    void DragVertex(const TkvGisPoint &APoint);
    void EndVertexDrag();
    bool IsDragging() const { return FDragIndex >= 0; }

    bool CanUndo() const { return InEdit() && !FUndo.empty(); }
    bool CanRedo() const { return InEdit() && !FRedo.empty(); }
    void Undo();
    void Redo();
    // Back to the geometry the shape had when the edit started (one step).
    void RevertShape();
    // Reverses the order of the vertices of every part (one step).
    void ChangeWinding();
    // Deletes the edited shape from its layer and ends the edit.
    void DeleteShape();

    // Called after every change of the edited shape.
    std::function<void()> OnChange;

    void ShapesFreed(const TkvGisLayerVector *ALayer) override;

private:
    struct TState
    {
        std::vector<int> PartStarts;
        std::vector<TkvGisPoint> Points;
    };
    TState Snapshot() const;
    void Restore(const TState &AState);
    void Record();
    void Changed();

    TkvGisLayerVector *FLayer = nullptr;
    TkvGisShape *FShape = nullptr;
    int FPart = 0;
    bool FAdding = false;
    int FDragIndex = -1;
    TState FOriginal;
    std::vector<TState> FUndo;
    std::vector<TState> FRedo;
};
