/*
 * Edits the geometry of one shape at a time, in place: FLayer and FShape point into a layer that
 * owns the shape, and a null FShape means that no edit is in progress. A step stores the state
 * before the change with Record, alters the vertices and ends in Changed, which renews the
 * extents, marks the layer unsaved and calls OnChange. Undo and Redo exchange the current geometry
 * for a stored one. The editor registers itself as a shape holder, so a layer about to free its
 * shapes reaches ShapesFreed, which drops the pointers before they dangle.
 */
#include "kvGisEditor.h"

#include <algorithm>
#include <cmath>

TkvGisEditor::TkvGisEditor()
{
    RegisterGisShapeHolder(this);
}

TkvGisEditor::~TkvGisEditor()
{
    UnregisterGisShapeHolder(this);
}

void TkvGisEditor::EditShape(TkvGisLayerVector *ALayer, TkvGisShape *AShape, int APart)
{
    EndEdit();
    if (!ALayer || !AShape || AShape->IsDeleted)
        return;
    FLayer = ALayer;
    FShape = AShape;
    // A shape without parts gives an upper bound of max(0, -1) = 0, so the range stays valid and
    // FPart becomes 0.
    FPart = std::clamp(APart, 0, std::max(0, AShape->PartCount() - 1));
    FOriginal = Snapshot();
}

TkvGisShape *TkvGisEditor::CreateShape(TkvGisLayerVector *ALayer, const TkvGisPoint &APoint, TkvGisShapeType AType)
{
    EndEdit();
    if (!ALayer)
        return nullptr;
    TkvGisShape *s = ALayer->CreateShape(AType);
    s->AddPart();
    s->AddPoint(APoint.X, APoint.Y);
    s->RecalcExtent();
    ALayer->RecalcExtent();
    FLayer = ALayer;
    FShape = s;
    FPart = 0;
    FAdding = AType == TkvGisShapeType::stArc || AType == TkvGisShapeType::stPolygon
              || AType == TkvGisShapeType::stMultiPoint;
    // Taken after the first vertex is in, so RevertShape brings a new shape back to that one
    // vertex and not to nothing.
    FOriginal = Snapshot();
    Changed();
    return s;
}

void TkvGisEditor::EndEdit()
{
    FLayer = nullptr;
    FShape = nullptr;
    FPart = 0;
    FAdding = false;
    FDragIndex = -1;
    FUndo.clear();
    FRedo.clear();
    FOriginal = {};
}

TkvGisEditor::TState TkvGisEditor::Snapshot() const
{
    return FShape ? TState{FShape->PartStarts, FShape->Points} : TState{};
}

void TkvGisEditor::Restore(const TState &AState)
{
    FShape->PartStarts = AState.PartStarts;
    FShape->Points = AState.Points;
    Changed();
}

void TkvGisEditor::Record()
{
    FUndo.push_back(Snapshot());
    FRedo.clear();
}

void TkvGisEditor::Changed()
{
    if (!FShape)
        return;
    // The shape goes first: the layer's extent is built from the stored extents of its shapes.
    FShape->RecalcExtent();
    FLayer->RecalcExtent();
    FLayer->SetMustSave(true);
    if (OnChange)
        OnChange();
}

void TkvGisEditor::AddPoint(const TkvGisPoint &APoint)
{
    if (!FShape)
        return;
    Record();
    if (FShape->PartCount() == 0)
        FShape->AddPart();
    // Into the edited part: after its last vertex.
    const int part = std::min(FPart, FShape->PartCount() - 1);
    // With PartStarts {0, 4} and four vertices in part 0, the vertex goes in at index 4 and the
    // loop below moves the start of part 1 to 5.
    const int at = FShape->PartStarts[part] + FShape->PartSize(part);
    FShape->Points.insert(FShape->Points.begin() + at, APoint);
    for (int p = part + 1; p < FShape->PartCount(); ++p)
        ++FShape->PartStarts[p];
    Changed();
}

int TkvGisEditor::VertexAt(const TkvGisPoint &APoint, double ATolerance) const
{
    if (!FShape)
        return -1;
    int best = -1;
    double bestD = ATolerance;
    for (int i = 0; i < static_cast<int>(FShape->Points.size()); ++i) {
        const double d = std::hypot(FShape->Points[i].X - APoint.X, FShape->Points[i].Y - APoint.Y);
        // A vertex at exactly the tolerance counts, and of two equally near ones the later index
        // wins.
        if (d <= bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

void TkvGisEditor::MoveVertex(int AIndex, const TkvGisPoint &APoint)
{
    if (!FShape || AIndex < 0 || AIndex >= static_cast<int>(FShape->Points.size()))
        return;
    Record();
    FShape->Points[AIndex] = APoint;
    Changed();
}

void TkvGisEditor::BeginVertexDrag(int AIndex)
{
    if (!FShape || AIndex < 0 || AIndex >= static_cast<int>(FShape->Points.size()))
        return;
    // Recorded once here; DragVertex records nothing, which makes the whole drag a single step.
    Record();
    FDragIndex = AIndex;
}

void TkvGisEditor::DragVertex(const TkvGisPoint &APoint)
{
    if (!FShape || FDragIndex < 0)
        return;
    FShape->Points[FDragIndex] = APoint;
    Changed();
}

void TkvGisEditor::EndVertexDrag()
{
    if (FDragIndex < 0)
        return;
    FDragIndex = -1;
    // A press without movement made no step.
    if (FUndo.empty() || FUndo.back().PartStarts != FShape->PartStarts
        || FUndo.back().Points.size() != FShape->Points.size())
        return;
    const bool same = std::equal(FShape->Points.begin(), FShape->Points.end(), FUndo.back().Points.begin(),
                                 [](const TkvGisPoint &a, const TkvGisPoint &b) { return a.X == b.X && a.Y == b.Y; });
    if (same)
        FUndo.pop_back();
}

void TkvGisEditor::Undo()
{
    if (!CanUndo())
        return;
    FRedo.push_back(Snapshot());
    // A copy, because pop_back destroys the stored state before Restore reads it.
    const TState s = FUndo.back();
    FUndo.pop_back();
    Restore(s);
}

void TkvGisEditor::Redo()
{
    if (!CanRedo())
        return;
    FUndo.push_back(Snapshot());
    const TState s = FRedo.back();
    FRedo.pop_back();
    Restore(s);
}

void TkvGisEditor::RevertShape()
{
    if (!FShape)
        return;
    Record();
    Restore(FOriginal);
}

void TkvGisEditor::ChangeWinding()
{
    if (!FShape)
        return;
    Record();
    for (int p = 0; p < FShape->PartCount(); ++p) {
        auto first = FShape->Points.begin() + FShape->PartStarts[p];
        // Reversed within the part's own range, so PartStarts stays valid as it is.
        std::reverse(first, first + FShape->PartSize(p));
    }
    Changed();
}

void TkvGisEditor::DeleteShape()
{
    if (!FShape)
        return;
    TkvGisLayerVector *layer = FLayer;
    layer->DeleteShape(FShape);
    layer->RecalcExtent();
    // Ends the edit before OnChange runs, so the callback already finds InEdit() false.
    EndEdit();
    if (OnChange)
        OnChange();
}

void TkvGisEditor::ShapesFreed(const TkvGisLayerVector *ALayer)
{
    if (ALayer == FLayer)
        EndEdit();
}
