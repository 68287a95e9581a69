#pragma once
// Movement paths: a scene object made of waypoints (world positions with a
// speed and a caption) that draws itself as a smooth line and moves another
// scene object (its ObjectToMove, usually a camera) along the waypoints
// through a movement behaviour attached to that object.
#include "kvGLWrappers.h"
#include "kvObject.h"

#include <QPointer>

#include <functional>

class TGLLines;
class TekGLMovement;
class TekGLMovementPath;
class TekKvMovement;

// One waypoint: a grabbable sphere (radius 0 when not grabbable) with a blue
// dodecahedron as its marker; a child of the movement's waypoint node.
// Easting, northing and elevation convert to and from the sphere's scene
// position with the project's false origin and vertical scale.
class TekWaypoint : public TekGLSphere
{
public:
    explicit TekWaypoint(TComponent *AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TekWaypoint"); }

    // Scene units per second; 500 at creation.
    double Speed() const { return FSpeed; }
    void SetSpeed(double AValue) { FSpeed = AValue; }
    // Shown on the 3D screen while the travel passes this waypoint.
    QString Text() const { return FText; }
    void SetText(const QString &AValue) { FText = AValue; }
    // The world elevation as entered; a new vertical scale places the waypoint from it.
    double OrigElevation() const { return FOrigElevation; }
    void SetOrigElevation(double AValue) { FOrigElevation = AValue; }
    // The movement the waypoint belongs to (nil outside one).
    TekKvMovement *Movement() const { return FMovement; }
    TekGLDodecahedron *GLDodecahedron() const { return FGLDodecahedron; }

    double Easting() const;
    void SetEasting(double AValue);
    double Northing() const;
    void SetNorthing(double AValue);
    double Elevation() const;
    void SetElevation(double AValue);

    // The 3D viewer starts a drag on a left press.
    bool MouseMovable() override { return true; }

private:
    friend class TekKvMovement;
    double FSpeed = 500;
    QString FText;
    double FOrigElevation = 0;
    TekKvMovement *FMovement = nullptr;
    TekGLDodecahedron *FGLDodecahedron = nullptr;
};

class TekKvMovement : public TekKvObject
{
public:
    using TekKvMovementEvent = std::function<void(TekKvMovement *Sender, double TavelledTime)>;
    using TNotifyEvent = std::function<void(TekKvMovement *Sender)>;

    explicit TekKvMovement(TComponent *AOwner = nullptr);
    ~TekKvMovement() override;
    QString ClassName() const override { return QStringLiteral("TekKvMovement"); }

    // ---- the moved object ----
    // The scene object moved along the path (not owned; forgotten when freed).
    TGLBaseSceneObject *ObjectToMove() const { return FObjectToMove; }
    void SetObjectToMove(TGLBaseSceneObject *AObject);
    // The behaviour UpdateMovement attached to ObjectToMove (nil before) and its path.
    TekGLMovement *Movement() const;
    TekGLMovementPath *Path() const;

    // ---- waypoints ----
    // The node whose children are the waypoints, in path order (owned).
    TGLDummyCube *Waypoints() const { return FWaypoints; }
    int WaypointCount() const;
    TekWaypoint *Waypoint(int AIndex) const;
    int IndexOfWaypoint(const TekWaypoint *AWayPoint) const;
    // Appends a waypoint (speed 500, no text) and returns it.
    TekWaypoint *AddWaypoint();
    // Adds a waypoint just before AWayPoint: halfway between it and its
    // predecessor, or 3 handle radii west and north of it when it is the first.
    TekWaypoint *InsertWayPoint(TekWaypoint *AWayPoint);
    // Frees the waypoint, redraws the line and clears the extents.
    void DeleteWayPoint(TekWaypoint *AWayPoint);
    // Frees every waypoint.
    void ClearWaypoints();

    // ---- drawing ----
    TGLLines *GLLines() const { return FGLLines; }
    TekGLSphere *GLMarker() const { return FGLMarker; }
    double MarkerRadius() const;
    double NodeSize() const { return FNodeSize; }
    void SetNodeSize(double AValue) { FNodeSize = AValue; }
    bool HandleVisible() const { return FHandleVisible; }
    void SetHandleVisible(bool AValue) { FHandleVisible = AValue; }
    double HandleRadius() const { return FHandleRadius; }
    void SetHandleRadius(double AValue) { FHandleRadius = AValue; }
    // Sphere radii, marker radius and line node size from NodeSize, HandleRadius, HandleVisible.
    void UpdateSettings();
    // The line through the waypoints' scene positions.
    void UpdatePathLine();

    // ---- travel settings ----
    bool MoveXYOnly() const { return FMoveXYOnly; }
    void SetMoveXYOnly(bool AValue) { FMoveXYOnly = AValue; }
    // A surface object to keep the moved object above (not owned), with its
    // height above it in world units.
    TekKvObject *Terrain() const { return FTerrain; }
    void SetTerrain(TekKvObject *AValue);
    bool UseTerrain() const { return FUseTerrain; }
    void SetUseTerrain(bool AValue) { FUseTerrain = AValue; }
    double Height() const { return FHeight; }
    void SetHeight(double AValue) { FHeight = AValue; }
    double SpeedFactor() const { return FSpeedFactor; }
    void SetSpeedFactor(double AValue) { FSpeedFactor = AValue; }
    bool AlignDirection() const { return FAlignDirection; }
    void SetAlignDirection(bool AValue) { FAlignDirection = AValue; }
    bool AlignDirectionXYOnly() const { return FAlignDirectionXYOnly; }
    void SetAlignDirectionXYOnly(bool AValue) { FAlignDirectionXYOnly = AValue; }
    // Seconds of the path to skip when starting.
    double StartTime() const { return FStartTime; }
    void SetStartTime(double AValue) { FStartTime = AValue; }
    bool Paused() const { return FPaused; }
    bool Running() const { return FRunning; }

    TekKvMovementEvent OnMovementEvent;
    TNotifyEvent OnMovementStop;

    // ---- travel ----
    // Attaches a new movement behaviour with one path through the waypoints
    // to ObjectToMove (every other behaviour of it is removed).
    void UpdateMovement();
    // Moves the object to the first waypoint and starts the travel; without
    // an object the error message "No object assigned for movement".
    void Start();
    void Stop();
    void Pause();
    void Resume();
    // Clears the notifications and puts the travel settings back to their defaults.
    void Reset();
    osg::Vec3f SplineTangentLast() const;
    // Makes path 0 active when none is, then its slope at the first waypoint
    // (zero without a behaviour).
    osg::Vec3f SplineTangentStart();

    // Reads the terrain's scene height under a scene X/Z; false when there is none there.
    using TerrainHeightReader =
        std::function<bool(TekKvObject *ATerrain, double ASceneX, double ASceneZ, double &AHeight)>;
    // Set by the surface objects' code.
    static void SetTerrainHeightReader(TerrainHeightReader AReader);

    // The world position of the moved object last remembered for turning a camera.
    osg::Vec3d PreviousWorldPosition() const { return {FPrevEasting, FPrevNorthing, FPrevElevation}; }

    // ---- overrides ----
    TqmCoords *GetPointData(bool ShowValueDialog, QString &GetPointDataInfo) override;
    using TekKvObject::GetPointData;
    void UpdateExtentObject() override;
    void SceneExtentChanged(const TqmExtent *OldExtent, const TqmExtent *NewExtent) override;
    void UpdateVerticalScale() override;
    void SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode) override;
    using TekKvObject::LoadXML;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode) override;
    void AfterLoadObject() override;
    QObject *CreateEditor() override;

    // ---- waypoint mouse handling (the waypoint spheres, their markers and GLMarker) ----
    void WaypointMouseDown(TGLBaseSceneObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void WaypointMouseMove(TGLBaseSceneObject *Sender, TShiftState Shift, int X, int Y);
    void WaypointMouseUp(TGLBaseSceneObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void WaypointMouseDblClick(TGLBaseSceneObject *Sender);
    void WaypointMouseShowInfo(TGLBaseSceneObject *Sender);

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    friend class TekWaypoint;
    void MovementStopped();
    void AfterProgress();
    void ConnectMouse(TGLBaseSceneObject *AObject);
    void TakePlaneHits(int X, int Y);
    // Turns a moved camera to look away from its previous position; false
    // when the object is no camera (it then faces along the path's slope).
    bool AlignCamera(TGLBaseSceneObject *AObject);

    TGLBaseSceneObject *FObjectToMove = nullptr;
    TGLDummyCube *FWaypoints = nullptr;
    TGLLines *FGLLines = nullptr;
    TekGLSphere *FGLMarker = nullptr;
    double FPrevEasting = 0, FPrevNorthing = 0, FPrevElevation = 0;
    double FCurEasting = 0, FCurNorthing = 0, FCurElevation = 0;
    int FLastNodeIndex = -1;
    bool FMoveXYOnly = false;
    TekKvObject *FTerrain = nullptr;
    bool FUseTerrain = false;
    double FHeight = 0;
    double FSpeedFactor = 1;
    bool FAlignDirection = true;
    bool FAlignDirectionXYOnly = false;
    double FStartTime = 0;
    bool FPaused = false;
    bool FRunning = false;
    double FLastCompasAngle = -1;
    double FNodeSize = 15;
    bool FHandleVisible = false;
    double FHandleRadius = 20;
    // Drag state.
    bool FLastAlt = false;
    osg::Vec3d FHitXZ{0, 0, 0};
    osg::Vec3d FHitXY{0, 0, 0};
    bool FHaveHitXZ = false;
    bool FHaveHitXY = false;
    TGLBaseSceneObject *FDragSphere = nullptr;
    bool FUpdatingExtent = false;
};

// Registers the scene-object classes of movement paths ("TekKvMovement").
void RegisterMovementKvObjectClasses();
