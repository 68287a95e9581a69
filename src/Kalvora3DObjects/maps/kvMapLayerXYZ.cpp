/*
 * Links a point set's map shapes with its edit session in both directions. Mouse presses, moves
 * and releases become insertions, drags and selections in the point set, while the XYZ... notices
 * bring changes of the set back to the shapes. ShapeAt finds a shape under the mouse and
 * ShapePoint translates its index through FShapePoints into a point index; an empty FShapePoints
 * means that no shape can be tied to a point. FClickedPoint and the mouse-down position carry a
 * press over to the moves that follow. FIsInserting and the map's moving flag keep the layer from
 * reacting to its own edits.
 */
#include "kvMapLayerXYZ.h"

#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvMap.h"
#include "kvSurface.h"
#include "kvXYZPoints.h"
#include "qmGrid.h"

#include <cmath>

namespace {

// The map layers of a point set insert and select through the set's edit
// session.
class TMapPointEditing final : public IekKvMapXYZEditor
{
public:
    bool Editing(TekKvXYZPoints *APoints) override
    {
        // A paused session counts as none, which blocks insertion, dragging and selection in the
        // map alike.
        return APoints && APoints->Editing() && !APoints->EditingPaused();
    }
    TekKvMapXYZInsertSettings InsertSettings(TekKvXYZPoints *APoints) override
    {
        // Without a point set the caller gets default-constructed settings.
        TekKvMapXYZInsertSettings s;
        if (!APoints)
            return s;
        const TekXYZEditSettings &e = APoints->EditSettings();
        s.FixedMapElevation = e.FixedMapElevation;
        s.NewPointMapElevation = e.NewPointMapElevation;
        s.Offset = e.Offset;
        s.SurfaceName = e.SurfaceName;
        s.NewPointFastMap = e.NewPointFastMap;
        return s;
    }
    // The session's own insertion: a new ID, the record, the log entry and
    // the notices. The map offers no point to snap to.
    int AddPoint(TekKvXYZPoints *APoints, double AEasting, double ANorthing, double AElevation, bool) override
    {
        // -1 tells the caller that nothing was inserted.
        return Editing(APoints) ? APoints->EditInsertPointAt(AEasting, ANorthing, AElevation) : -1;
    }
    void SelectPoint(TekKvXYZPoints *APoints, int AIndex) override
    {
        if (!APoints || AIndex < 0 || AIndex >= APoints->PointCount())
            return;
        // Replaces the selection with this one point; the session is told once, after both
        // changes.
        APoints->UnselectAll(false);
        APoints->SelectObject(AIndex, false);
        APoints->EditorUpdateSelectionChanged();
    }
};
// Returned by reference so that the setter can assign through it. Null means that the built-in
// editor is used.
IekKvMapXYZEditor *&MapXYZEditorOverride()
{
    static IekKvMapXYZEditor *editor = nullptr;
    return editor;
}

} // namespace

// Does not return null: without an override it falls back to the static built-in editor.
IekKvMapXYZEditor *KvMapXYZEditor()
{
    static TMapPointEditing editing;
    return MapXYZEditorOverride() ? MapXYZEditorOverride() : &editing;
}

// The pointer is stored as it is and not deleted here, so the editor must stay alive until another
// one is set. Null restores the built-in editor.
void SetKvMapXYZEditor(IekKvMapXYZEditor *AEditor)
{
    MapXYZEditorOverride() = AEditor;
}

TekKvMapLayerVectorXYZ::TekKvMapLayerVectorXYZ(TekKvMap *AKvMap)
    : TekKvMapLayerVector(AKvMap), FGrid(std::make_unique<TGrid>(TGridValueType::gvtSingle))
{
}

TekKvMapLayerVectorXYZ::~TekKvMapLayerVectorXYZ() = default;

QString TekKvMapLayerVectorXYZ::AssociableName() const
{
    return const_cast<TekKvMapLayerVectorXYZ *>(this)->DisplayName();
}

// Just a layer based on a scene object has a base class and object to name; other layers give an
// empty string.
QString TekKvMapLayerVectorXYZ::AssociableBaseClassName() const
{
    return MapLayerBase() == TekKvMapLayerBase::mlbObject ? ObjectClassName() : QString();
}

QString TekKvMapLayerVectorXYZ::AssociableBaseObjectName() const
{
    return MapLayerBase() == TekKvMapLayerBase::mlbObject ? ObjectDisplayName() : QString();
}

TColor TekKvMapLayerVectorXYZ::AssociableColor() const
{
    const QColor c = Color();
    return c.isValid() ? kv::fromQColor(c) : clNone;
}

void TekKvMapLayerVectorXYZ::SetAssociableColor(TColor AColor)
{
    SetColor(kv::toQColor(AColor));
}

void TekKvMapLayerVectorXYZ::RefreshDataObject()
{
    // The base class builds the shapes first, since the mapping below compares their number with
    // the points. 3 shapes for 3 points give {0, 1, 2}; 3 shapes for 4 points leave the mapping
    // empty, and ShapePoint then returns -1 for each shape.
    TekKvMapLayerVector::RefreshDataObject();
    FKvXYZPoints = dynamic_cast<TekKvXYZPoints *>(FindKvObject());
    FShapePoints.clear();
    TkvGisLayerVector *v = GISLayerVector();
    // Shapes stand for points only when every point has its shape; points are
    // referred to by index, so a changed set never leaves a shape pointing at
    // a freed point.
    if (v && FKvXYZPoints && v->ShapeCount() == FKvXYZPoints->PointCount())
        for (int i = 0; i < v->ShapeCount(); ++i)
            FShapePoints.push_back(i);
    // New shapes take over the selection held by the point set.
    if (FKvXYZPoints && v && !FShapePoints.empty())
        for (int i = 0; i < v->ShapeCount(); ++i)
            v->Shape(i)->IsSelected = FKvXYZPoints->Point(i).Selected;
}

// Accepts any index, so the -1 of a failed ShapeAt can be passed straight in and comes out as -1.
int TekKvMapLayerVectorXYZ::ShapePoint(int AShapeIndex) const
{
    return AShapeIndex >= 0 && AShapeIndex < static_cast<int>(FShapePoints.size())
               ? FShapePoints[static_cast<std::size_t>(AShapeIndex)]
               : -1;
}

bool TekKvMapLayerVectorXYZ::IsEditing() const
{
    return FKvXYZPoints && KvMapXYZEditor() && KvMapXYZEditor()->Editing(FKvXYZPoints);
}

void TekKvMapLayerVectorXYZ::UpdateSurfaceGrid(const QString &ASurfaceName)
{
    // The grid is copied once per surface name, compared without regard to case; further
    // insertions on the same surface reuse the copy.
    if (!FCurrentSurface.isEmpty() && FCurrentSurface.compare(ASurfaceName, Qt::CaseInsensitive) == 0)
        return;
    auto *surface = dynamic_cast<TekKvSurface *>(TekKalvoraManager::GetKvObject(
        ASurfaceName, [](TekKvObject *o) { return dynamic_cast<TekKvSurface *>(o) != nullptr; }));
    if (!surface || !surface->Enabled() || !surface->Grid())
        return; // the previous copy stays
    // The name is recorded after the copy, so a copy that throws is not taken for the current
    // surface.
    FGrid->Assign(*surface->Grid());
    FCurrentSurface = ASurfaceName;
}

// Inserts a point at the position. With FixedMapElevation its height is NewPointMapElevation;
// otherwise it is the surface grid's value plus Offset, so 120.5 on the grid with an offset of -2
// gives 118.5. An empty grid or a blank value there leaves no height, and nothing is inserted.
void TekKvMapLayerVectorXYZ::DoGISMouseInsertPoint(double Easting, double Northing)
{
    if (!IsEditing())
        return;
    // A double click or repeated events never insert two points at once.
    if (FLastInsert.isValid() && FLastInsert.elapsed() <= 100)
        return;
    // Started before the height is known, so an attempt that inserts nothing also holds off the
    // next one. After an attempt at 0 ms, one at 80 ms is ignored and one at 101 ms goes through.
    FLastInsert.start();
    // While this is set, XYZPointAdded ignores the notice of the layer's own insertion, and mouse
    // moves and selection do nothing. It must be cleared on every way out, or the layer would stay
    // deaf to them; hence the catch below.
    FIsInserting = true;
    try {
        const TekKvMapXYZInsertSettings s = KvMapXYZEditor()->InsertSettings(FKvXYZPoints);
        double z = s.NewPointMapElevation;
        bool hasZ = s.FixedMapElevation;
        if (!hasZ) {
            UpdateSurfaceGrid(s.SurfaceName);
            if (!FGrid->Empty()) {
                const double v = FGrid->GetValueAt(Easting, Northing, true);
                if (!FGrid->IsBlankValue(v)) {
                    z = v + s.Offset;
                    hasZ = true;
                }
            }
        }
        if (hasZ) {
            const int index = KvMapXYZEditor()->AddPoint(FKvXYZPoints, Easting, Northing, z, s.FixedMapElevation);
            if (index >= 0) {
                // Stands in for the skipped notice. It comes before the selection so that the new
                // point can already have its shape when it is selected.
                RefreshData();
                KvMapXYZEditor()->SelectPoint(FKvXYZPoints, index);
                if (KalvoraGlobal())
                    KalvoraGlobal()->RefreshCurrentViewer();
                // ShowInfo and a following drag now refer to the new point.
                FClickedPoint = index;
            }
        }
    } catch (...) {
        FIsInserting = false;
        throw;
    }
    FIsInserting = false;
}

// Index of the shape near the position, or -1. The search distance shrinks as the zoom grows: 10
// map units at zoom 0.5, 2.5 at zoom 2. A zoom of 0 or less gives a distance of 0 and avoids the
// division.
int TekKvMapLayerVectorXYZ::ShapeAt(double AEasting, double ANorthing) const
{
    TkvGisLayerVector *v = GISLayerVector();
    if (!v || !FKvMap || !FKvMap->GIS())
        return -1;
    const double zoom = FKvMap->GIS()->Zoom();
    TkvGisShape *shape = v->Locate(TkvGisPoint{AEasting, ANorthing}, zoom > 0 ? 5.0 / zoom : 0);
    if (!shape)
        return -1;
    // Locate returns a pointer, but the mapping to points works by index, so the shape is searched
    // for by identity.
    for (int i = 0; i < v->ShapeCount(); ++i)
        if (v->Shape(i) == shape)
            return i;
    return -1;
}

// A true result also guarantees a point set, a vector layer and a map, which the mouse handlers
// and SelectShapes then use without testing again.
bool TekKvMapLayerVectorXYZ::CanSelect() const
{
    if (FIsInserting || !IsEditing() || !GISLayerVector())
        return false;
    const IekKvMapWindow *w = FKvMap ? FKvMap->MapWindow() : nullptr;
    return w && w->SelectMode();
}

void TekKvMapLayerVectorXYZ::GISMouseDown(int Button, int Shift, int X, int Y, double Easting, double Northing)
{
    TekKvMapLayerVector::GISMouseDown(Button, Shift, X, Y, Easting, Northing);
    // Each press, with whatever button, forgets the point clicked before, so a press on empty map
    // leaves nothing to drag or to show.
    FClickedPoint = -1;
    FMouseDownEasting = Easting;
    FMouseDownNorthing = Northing;
    const int shape = ShapeAt(Easting, Northing);
    // A hit implies that FKvMap is set, because ShapeAt returns -1 without it.
    if (shape >= 0) {
        FClickedPoint = ShapePoint(shape);
        FKvMap->SetClickedLayer(this);
    }
    // Comes last, so that an inserted point replaces the clicked one found above.
    if (KalvoraGlobal() && KalvoraGlobal()->GetActiveToolType() == TekKvToolType::ttXYZInsert
        && (Shift & Qt::ControlModifier) != 0)
        DoGISMouseInsertPoint(Easting, Northing);
}

void TekKvMapLayerVectorXYZ::GISMouseMove(int Shift, int X, int Y, double Easting, double Northing)
{
    TekKvMapLayerVector::GISMouseMove(Shift, X, Y, Easting, Northing);
    if (FIsInserting || !IsEditing() || !KalvoraGlobal())
        return;
    const TekKvToolType tool = KalvoraGlobal()->GetActiveToolType();
    if (tool == TekKvToolType::ttXYZMove) {
        TkvGisLayerVector *v = GISLayerVector();
        // A drag needs the left button held and a press that hit a point which is selected by now;
        // the whole selection then moves along. Nothing moves while the session reports the
        // selected points as snapped.
        if (FClickedPoint < 0 || FClickedPoint >= FKvXYZPoints->PointCount() || !v || (Shift & Qt::LeftButton) == 0
            || !CanSelect() || !FKvXYZPoints->Point(FClickedPoint).Selected
            || FKvXYZPoints->EditSelectedPointsSnapped())
            return;
        // The distance since the previous event, not since the press, because the reference
        // position advances each time. From 100 to 103 and then 107 the steps are 3 and 4, 7 in
        // all.
        const double dx = Easting - FMouseDownEasting, dy = Northing - FMouseDownNorthing;
        FMouseDownEasting = Easting;
        FMouseDownNorthing = Northing;
        // The layer moves its own shapes: the point notices of the move do
        // not rebuild it.
        FKvMap->SetObjectEdited(FKvXYZPoints);
        // Makes XYZPointChanged return at once for the points moved here. This flag and the edited
        // object are reset both after the move and in the catch, or later changes of points would
        // no longer reach their shapes.
        FKvMap->SetIsMovingPoints(true);
        try {
            FKvXYZPoints->EditMoveSelectedBy(dx, dy);
            // Positions are read back from the point set, so the shapes show what the session
            // stored and not the raw mouse distance.
            for (int i = 0; i < v->ShapeCount(); ++i) {
                const int p = ShapePoint(i);
                TkvGisShape *shape = v->Shape(i);
                if (p < 0 || !FKvXYZPoints->Point(p).Selected || shape->Points.empty())
                    continue;
                shape->Points[0] = TkvGisPoint{FKvXYZPoints->Point(p).Easting, FKvXYZPoints->Point(p).Northing};
                shape->RecalcExtent();
            }
            v->RecalcExtent();
        } catch (...) {
            FKvMap->SetObjectEdited(nullptr);
            FKvMap->SetIsMovingPoints(false);
            throw;
        }
        FKvMap->SetObjectEdited(nullptr);
        FKvMap->SetIsMovingPoints(false);
        if (Viewer())
            Viewer()->Update();
        KalvoraGlobal()->RefreshCurrentViewer();
    } else if (tool == TekKvToolType::ttXYZInsert && (Shift & Qt::ControlModifier) == 0) {
        // Without Ctrl the insert tool just passes the mouse position on to the session; a point
        // is added by a press with Ctrl. The elevation passed is NewPointMapElevation, even when
        // an insertion would take its height from a surface.
        const TekKvMapXYZInsertSettings s = KvMapXYZEditor()->InsertSettings(FKvXYZPoints);
        FKvXYZPoints->EditSetMouseSnapPosition(dynamic_cast<QObject *>(FKvMap->MapWindow()), nullptr, Easting, Northing,
                                               s.NewPointMapElevation);
    }
}

void TekKvMapLayerVectorXYZ::GISMouseUp(int Button, int Shift, int X, int Y, double Easting, double Northing)
{
    TekKvMapLayerVector::GISMouseUp(Button, Shift, X, Y, Easting, Northing);
    if (Button != int(Qt::LeftButton) || !CanSelect())
        return;
    const int shape = ShapeAt(Easting, Northing);
    const int point = ShapePoint(shape);
    // A release away from the shapes ends here and leaves the selection alone.
    if (point < 0 || point >= FKvXYZPoints->PointCount())
        return;
    TkvGisShape *s = GISLayerVector()->Shape(shape);
    const bool ctrl = (Shift & Qt::ControlModifier) != 0;
    if (!s->IsSelected && !ctrl) {
        ClearSelection();
        FKvXYZPoints->UnSelectObject(point, true);
    } else if (!s->IsSelected) {
        // Ctrl on an unselected point adds it to the selection.
        s->IsSelected = true;
        FKvXYZPoints->SelectObject(point, true);
    } else if (ctrl) {
        // Ctrl on a selected point takes out that one alone. Without Ctrl a selected point matches
        // no branch, so releasing the mouse after a drag keeps the whole selection.
        s->IsSelected = false;
        FKvXYZPoints->UnSelectObject(point, true);
    }
    if (Viewer())
        Viewer()->Update();
}

// Adds the shapes whose centroid passes the test to the selection, without clearing what was
// selected before, and returns how many passed. Call it after CanSelect, as neither the layer nor
// the point set is tested here.
int TekKvMapLayerVectorXYZ::SelectShapes(const std::function<bool(const TkvGisPoint &)> &AInside)
{
    TkvGisLayerVector *v = GISLayerVector();
    int n = 0;
    for (int i = 0; i < v->ShapeCount(); ++i) {
        TkvGisShape *shape = v->Shape(i);
        const int p = ShapePoint(i);
        if (shape->Points.empty() || !AInside(shape->Centroid()))
            continue;
        shape->IsSelected = true;
        ++n;
        // A shape without a known point is marked and counted, but there is no point to select.
        // The points are selected quietly and the session is told once after the loop.
        if (p >= 0)
            FKvXYZPoints->SelectObject(p, false);
    }
    FKvXYZPoints->EditorUpdateSelectionChanged();
    if (Viewer())
        Viewer()->Update();
    return n;
}

int TekKvMapLayerVectorXYZ::GISMouseSelectBox(int Button, int Shift, int X, int Y, const TkvGisExtent &Extent)
{
    TekKvMapLayerVector::GISMouseSelectBox(Button, Shift, X, Y, Extent);
    if (Button != int(Qt::LeftButton) || !CanSelect())
        return 0;
    return SelectShapes([&Extent](const TkvGisPoint &c) {
        // The edges count as inside: with XMax = 20 a point at exactly 20 is selected.
        return c.X >= Extent.XMin && c.X <= Extent.XMax && c.Y >= Extent.YMin && c.Y <= Extent.YMax;
    });
}

void TekKvMapLayerVectorXYZ::GISMouseSelectCircle(int Button, int Shift, int X, int Y, const TkvGisPoint &Center,
                                                  double Radius)
{
    TekKvMapLayerVector::GISMouseSelectCircle(Button, Shift, X, Y, Center, Radius);
    if (Button != int(Qt::LeftButton) || !CanSelect())
        return;
    // The rim counts as inside too: a point 3 east and 4 north of the centre lies at distance 5
    // and is selected with a radius of 5.
    SelectShapes(
        [&Center, Radius](const TkvGisPoint &c) { return std::hypot(c.X - Center.X, c.Y - Center.Y) <= Radius; });
}

// Goes through the shapes, so a point is unselected by way of its shape; a shape without a known
// point just loses its own mark.
void TekKvMapLayerVectorXYZ::ClearSelection()
{
    TkvGisLayerVector *v = GISLayerVector();
    if (!v || !FKvXYZPoints)
        return;
    for (int i = 0; i < v->ShapeCount(); ++i) {
        v->Shape(i)->IsSelected = false;
        const int p = ShapePoint(i);
        if (p >= 0 && p < FKvXYZPoints->PointCount())
            FKvXYZPoints->UnSelectObject(p, false);
    }
    FKvXYZPoints->EditorUpdateSelectionChanged();
    if (Viewer())
        Viewer()->Update();
}

void TekKvMapLayerVectorXYZ::ShowInfo()
{
    // Checked again because the set may have shrunk since the point was clicked.
    if (FKvXYZPoints && FClickedPoint >= 0 && FClickedPoint < FKvXYZPoints->PointCount())
        FKvXYZPoints->ShowInfo(FClickedPoint);
}

void TekKvMapLayerVectorXYZ::EditorStarting(TekKvObject *AEditedObject)
{
    // Rebuilds the layer when its own point set enters editing, so that the session starts with
    // shapes matching the points.
    if (AEditedObject && AEditedObject == FKvXYZPoints)
        RefreshData();
}

void TekKvMapLayerVectorXYZ::XYZPointAdded(TekKvXYZPoints *APoints, int AIndex)
{
    // The layer's own insertions are skipped here, since DoGISMouseInsertPoint refreshes the layer
    // itself.
    if (FIsInserting || !APoints || APoints != FKvXYZPoints || AIndex < 0 || AIndex >= APoints->PointCount())
        return;
    if (!GetOnline())
        return;
    StoreHierarchyGroup();
    TkvGisViewer *viewer = Viewer();
    // Each Lock needs its Unlock, so the catch below releases the viewer before it passes the
    // exception on.
    if (viewer)
        viewer->Lock();
    try {
        TkvGisLayerVector *v = GISLayerVector();
        if (FMapLayerBase == TekKvMapLayerBase::mlbObject && v) {
            // Taken before the new shape raises ShapeCount. With 4 mapped shapes a point appended
            // at index 4 makes 5 of each, and 4 joins the mapping. A point put in at index 2 would
            // shift the ones after it, so the mapping is dropped instead and stays empty until the
            // next refresh.
            const bool inStep = static_cast<int>(FShapePoints.size()) == v->ShapeCount();
            AddXYZPointShape(v, APoints->Point(AIndex), APoints);
            // Shapes stay in step only while they follow the points' order.
            if (inStep && AIndex == v->ShapeCount() - 1 && APoints->PointCount() == v->ShapeCount())
                FShapePoints.push_back(AIndex);
            else
                FShapePoints.clear();
            v->RecalcExtent();
        } else {
            RefreshData();
        }
    } catch (...) {
        if (viewer)
            viewer->Unlock();
        throw;
    }
    if (viewer)
        viewer->Unlock();
}

void TekKvMapLayerVectorXYZ::XYZPointChanged(TekKvXYZPoints *APoints, int AIndex)
{
    TkvGisLayerVector *v = GISLayerVector();
    // During a drag GISMouseMove updates the shapes itself, so single notices are ignored.
    if (!v || !APoints || APoints != FKvXYZPoints || AIndex < 0 || AIndex >= APoints->PointCount()
        || (FKvMap && FKvMap->IsMovingPoints()))
        return;
    for (int i = 0; i < static_cast<int>(FShapePoints.size()); ++i)
        if (FShapePoints[static_cast<std::size_t>(i)] == AIndex) {
            TkvGisShape *shape = v->Shape(i);
            if (!shape->Points.empty()) {
                // Moves the existing shape and nothing more; its fields and colour stay as they
                // were built.
                shape->Points[0] = TkvGisPoint{APoints->Point(AIndex).Easting, APoints->Point(AIndex).Northing};
                shape->RecalcExtent();
                v->RecalcExtent();
                if (Viewer())
                    Viewer()->Update();
            }
            return;
        }
}

void TekKvMapLayerVectorXYZ::XYZPointDeleted(TekKvXYZPoints *APoints, const QString &)
{
    if (!APoints || APoints != FKvXYZPoints)
        return;
    // A deletion shifts the indices behind it: without point 2, the former point 3 becomes 2. The
    // clicked index could then mean another point, and the mapping has to be rebuilt.
    FClickedPoint = -1;
    RefreshData();
}

void TekKvMapLayerVectorXYZ::XYZSelectionChanged(TekKvXYZPoints *APoints)
{
    TkvGisLayerVector *v = GISLayerVector();
    if (!v || !APoints || APoints != FKvXYZPoints)
        return;
    // Copies the selection from the points to the shapes and calls nothing on the session, so it
    // cannot set off another selection notice. With an empty mapping the marks stay unchanged.
    for (int i = 0; i < static_cast<int>(FShapePoints.size()); ++i) {
        const int p = FShapePoints[static_cast<std::size_t>(i)];
        if (p >= 0 && p < APoints->PointCount())
            v->Shape(i)->IsSelected = APoints->Point(p).Selected;
    }
    if (Viewer())
        Viewer()->Update();
}
