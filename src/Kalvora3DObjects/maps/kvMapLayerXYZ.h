#pragma once
// The map layer of an XYZ point set: the set's visible points as point shapes,
// and the map side of point editing (new points inserted at a map position).
#include "kvAssociatedObjects.h"
#include "kvMapLayerVector.h"

#include <QElapsedTimer>

#include <functional>

#include <memory>
#include <vector>

class TGrid;
class TekKvXYZPoints;

// The point editor's settings for points inserted from a map.
struct TekKvMapXYZInsertSettings
{
    // New points take NewPointMapElevation; otherwise the surface named
    // SurfaceName gives their elevation, raised by Offset.
    bool FixedMapElevation = false;
    double NewPointMapElevation = 0;
    double Offset = 0;
    QString SurfaceName;
    // Points may be inserted with the space bar in a map window.
    bool NewPointFastMap = false;
};

// What the point editor offers the map layers. The point editor installs it;
// without it no point set is edited from a map.
class IekKvMapXYZEditor
{
public:
    virtual ~IekKvMapXYZEditor() = default;
    // True while an edit session runs on the point set and is not paused.
    virtual bool Editing(TekKvXYZPoints *APoints) = 0;
    virtual TekKvMapXYZInsertSettings InsertSettings(TekKvXYZPoints *APoints) = 0;
    // Adds a point with the next free ID through the editor (validation, edit
    // log, the editor's notices); with ASnap it is snapped where the insert
    // marker snapped. The index of the new point, -1 when none was made.
    virtual int AddPoint(TekKvXYZPoints *APoints, double AEasting, double ANorthing, double AElevation, bool ASnap) = 0;
    // Selects the point in its set and in the editor.
    virtual void SelectPoint(TekKvXYZPoints *APoints, int AIndex) = 0;
};
// The edit session's point insertion and selection as the map layers use it.
IekKvMapXYZEditor *KvMapXYZEditor();
// Puts another in its place (tests; nullptr: the edit session's again).
void SetKvMapXYZEditor(IekKvMapXYZEditor *AEditor);

class TekKvMapLayerVectorXYZ : public TekKvMapLayerVector, public IekKvAssociable
{
public:
    explicit TekKvMapLayerVectorXYZ(TekKvMap *AKvMap);
    ~TekKvMapLayerVectorXYZ() override;
    QString ClassName() const override { return QStringLiteral("TekKvMapLayerVectorXYZ"); }

    // IekKvAssociable: a map point layer, related to the point set it shows
    // (an object layer) by the object's class and display name; its marker
    // colour. Part of its map (the map is the host), not a scene object.
    TekKvAssociableKind AssociableKind() const override { return TekKvAssociableKind::akMapPointLayer; }
    QString AssociableName() const override;
    QString AssociableBaseClassName() const override;
    QString AssociableBaseObjectName() const override;
    TColor AssociableColor() const override;
    void SetAssociableColor(TColor AColor) override;
    TekKvObject *AssociableObject() override { return nullptr; }

    void RefreshDataObject() override;
    // The map side of a point session (the window passes the held mouse
    // buttons with the modifiers in AShift of a move): a press finds the
    // point under the pointer (Ctrl with the insert tool inserts one); the
    // move tool drags the selection when the press hit a selected point, the
    // insert tool moves the insert marker; a click selects (Ctrl toggles, a
    // plain click on an unselected point clears the selection); a box or a
    // circle adds the points inside it to the selection.
    void GISMouseDown(int Button, int Shift, int X, int Y, double Easting, double Northing) override;
    void GISMouseMove(int Shift, int X, int Y, double Easting, double Northing) override;
    void GISMouseUp(int Button, int Shift, int X, int Y, double Easting, double Northing) override;
    int GISMouseSelectBox(int Button, int Shift, int X, int Y, const TkvGisExtent &Extent) override;
    void GISMouseSelectCircle(int Button, int Shift, int X, int Y, const TkvGisPoint &Center, double Radius) override;
    // Every shape and point of the layer unselected.
    void ClearSelection();
    // The information of the clicked point.
    void ShowInfo() override;

    // The point editor's notifications (others' point sets are ignored).
    // A session on this layer's set starts: the layer is rebuilt.
    void EditorStarting(TekKvObject *AEditedObject);
    // A point was added (not by this layer's own insertion): an object layer
    // appends its shape, other layers rebuild.
    void XYZPointAdded(TekKvXYZPoints *APoints, int AIndex);
    // A point moved: its shape follows.
    void XYZPointChanged(TekKvXYZPoints *APoints, int AIndex);
    // A point was deleted: the layer is rebuilt.
    void XYZPointDeleted(TekKvXYZPoints *APoints, const QString &AIDStr);
    // The shapes take their points' selection.
    void XYZSelectionChanged(TekKvXYZPoints *APoints);

    // Inserts a point of the edited set at the map position: at the fixed map
    // elevation, or at the surface's value there plus the offset (none where
    // the surface is blank). At most one insertion per 100 ms.
    void DoGISMouseInsertPoint(double Easting, double Northing);

    TekKvXYZPoints *KvXYZPoints() const { return FKvXYZPoints; }
    void SetKvXYZPoints(TekKvXYZPoints *APoints) { FKvXYZPoints = APoints; }
    // The point of the set that a shape stands for (-1 when the layer is not
    // in step with its set, for example while some points are hidden).
    int ShapePoint(int AShapeIndex) const;
    // Index of the point hit by the last mouse press or inserted last; -1.
    int ClickedPoint() const { return FClickedPoint; }
    bool IsInserting() const { return FIsInserting; }

private:
    bool IsEditing() const;
    // Editing, not inserting, with a GIS layer and a selecting pointer.
    bool CanSelect() const;
    // The shape within 5 pixels of the position, its index in the layer; -1.
    int ShapeAt(double AEasting, double ANorthing) const;
    // Selects the points of the shapes whose centre AInside accepts.
    int SelectShapes(const std::function<bool(const TkvGisPoint &)> &AInside);
    void UpdateSurfaceGrid(const QString &ASurfaceName);

    TekKvXYZPoints *FKvXYZPoints = nullptr;
    // Shape index -> point index; filled when every point has its shape.
    std::vector<int> FShapePoints;
    int FClickedPoint = -1;
    double FMouseDownEasting = 0, FMouseDownNorthing = 0;
    bool FIsInserting = false;
    QElapsedTimer FLastInsert;
    std::unique_ptr<TGrid> FGrid;
    QString FCurrentSurface;
};
