#include "kvMapLayerXYZ.h"

#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvMap.h"
#include "kvSurface.h"
#include "kvXYZPoints.h"
#include "qmGrid.h"

namespace {

// The map layers of a point set insert and select through the set's edit
// session.
class TMapPointEditing final : public IekKvMapXYZEditor
{
public:
    bool Editing(TekKvXYZPoints *APoints) override
    {
        return APoints && APoints->Editing() && !APoints->EditingPaused();
    }
    TekKvMapXYZInsertSettings InsertSettings(TekKvXYZPoints *APoints) override
    {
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
        return Editing(APoints) ? APoints->EditInsertPointAt(AEasting, ANorthing, AElevation) : -1;
    }
    void SelectPoint(TekKvXYZPoints *APoints, int AIndex) override
    {
        if (!APoints || AIndex < 0 || AIndex >= APoints->PointCount())
            return;
        APoints->UnselectAll(false);
        APoints->SelectObject(AIndex, false);
        APoints->EditorUpdateSelectionChanged();
    }
};
IekKvMapXYZEditor *&MapXYZEditorOverride()
{
    static IekKvMapXYZEditor *editor = nullptr;
    return editor;
}

} // namespace

IekKvMapXYZEditor *KvMapXYZEditor()
{
    static TMapPointEditing editing;
    return MapXYZEditorOverride() ? MapXYZEditorOverride() : &editing;
}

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
    if (FKvXYZPoints && v && !FShapePoints.empty())
        for (int i = 0; i < v->ShapeCount(); ++i)
            v->Shape(i)->IsSelected = FKvXYZPoints->Point(i).Selected;
}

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
    if (!FCurrentSurface.isEmpty() && FCurrentSurface.compare(ASurfaceName, Qt::CaseInsensitive) == 0)
        return;
    auto *surface = dynamic_cast<TekKvSurface *>(TekKalvoraManager::GetKvObject(
        ASurfaceName, [](TekKvObject *o) { return dynamic_cast<TekKvSurface *>(o) != nullptr; }));
    if (!surface || !surface->Enabled() || !surface->Grid())
        return; // the previous copy stays
    FGrid->Assign(*surface->Grid());
    FCurrentSurface = ASurfaceName;
}

void TekKvMapLayerVectorXYZ::DoGISMouseInsertPoint(double Easting, double Northing)
{
    if (!IsEditing())
        return;
    // A double click or repeated events never insert two points at once.
    if (FLastInsert.isValid() && FLastInsert.elapsed() <= 100)
        return;
    FLastInsert.start();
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
                RefreshData();
                KvMapXYZEditor()->SelectPoint(FKvXYZPoints, index);
                if (KalvoraGlobal())
                    KalvoraGlobal()->RefreshCurrentViewer();
                FClickedPoint = index;
            }
        }
    } catch (...) {
        FIsInserting = false;
        throw;
    }
    FIsInserting = false;
}

void TekKvMapLayerVectorXYZ::GISMouseDown(int Button, int Shift, int X, int Y, double Easting, double Northing)
{
    TekKvMapLayerVector::GISMouseDown(Button, Shift, X, Y, Easting, Northing);
    FClickedPoint = -1;
    FMouseDownEasting = Easting;
    FMouseDownNorthing = Northing;
    TkvGisLayerVector *v = GISLayerVector();
    if (v && FKvMap && FKvMap->GIS()) {
        const double zoom = FKvMap->GIS()->Zoom();
        if (TkvGisShape *shape = v->Locate(TkvGisPoint{Easting, Northing}, zoom > 0 ? 5.0 / zoom : 0)) {
            for (int i = 0; i < v->ShapeCount(); ++i)
                if (v->Shape(i) == shape) {
                    FClickedPoint = ShapePoint(i);
                    break;
                }
            FKvMap->SetClickedLayer(this);
        }
    }
    if (KalvoraGlobal() && KalvoraGlobal()->GetActiveToolType() == TekKvToolType::ttXYZInsert
        && (Shift & Qt::ControlModifier) != 0)
        DoGISMouseInsertPoint(Easting, Northing);
}

void TekKvMapLayerVectorXYZ::ShowInfo()
{
    if (FKvXYZPoints && FClickedPoint >= 0 && FClickedPoint < FKvXYZPoints->PointCount())
        FKvXYZPoints->ShowInfo(FClickedPoint);
}

void TekKvMapLayerVectorXYZ::EditorStarting(TekKvObject *AEditedObject)
{
    if (AEditedObject && AEditedObject == FKvXYZPoints)
        RefreshData();
}

void TekKvMapLayerVectorXYZ::XYZPointAdded(TekKvXYZPoints *APoints, int AIndex)
{
    if (FIsInserting || !APoints || APoints != FKvXYZPoints || AIndex < 0 || AIndex >= APoints->PointCount())
        return;
    if (!GetOnline())
        return;
    StoreHierarchyGroup();
    TkvGisViewer *viewer = Viewer();
    if (viewer)
        viewer->Lock();
    try {
        TkvGisLayerVector *v = GISLayerVector();
        if (FMapLayerBase == TekKvMapLayerBase::mlbObject && v) {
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
    if (!v || !APoints || APoints != FKvXYZPoints || AIndex < 0 || AIndex >= APoints->PointCount())
        return;
    for (int i = 0; i < static_cast<int>(FShapePoints.size()); ++i)
        if (FShapePoints[static_cast<std::size_t>(i)] == AIndex) {
            TkvGisShape *shape = v->Shape(i);
            if (!shape->Points.empty()) {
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
    FClickedPoint = -1;
    RefreshData();
}

void TekKvMapLayerVectorXYZ::XYZSelectionChanged(TekKvXYZPoints *APoints)
{
    TkvGisLayerVector *v = GISLayerVector();
    if (!v || !APoints || APoints != FKvXYZPoints)
        return;
    for (int i = 0; i < static_cast<int>(FShapePoints.size()); ++i) {
        const int p = FShapePoints[static_cast<std::size_t>(i)];
        if (p >= 0 && p < APoints->PointCount())
            v->Shape(i)->IsSelected = APoints->Point(p).Selected;
    }
    if (Viewer())
        Viewer()->Update();
}
