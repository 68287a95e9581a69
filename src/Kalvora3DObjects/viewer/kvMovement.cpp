/*
 * Moves a scene object along a path of waypoints that can be dragged in the scene. Start copies
 * the waypoints into a path behaviour on the moved object; the behaviour then drives the travel
 * and calls back into AfterProgress and MovementStopped. The waypoints are children of one group
 * object, and their child order is the path order for the drawn curve, the travel and the XML. The
 * curve is a copy too, so changes to waypoints are followed by UpdatePathLine. In scene
 * coordinates y is the height, while x and z span the plan. The moved object and the terrain are
 * only referenced, and free notifications clear the pointers when they are deleted.
 */
#include "kvMovement.h"
#include "kvLog.h"

#include "kvCamera.h"
#include "kvClassRegistry.h"
#include "kvKalvoraViewer.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerTree.h"
#include "kvKalvoraSettings.h"
#include "kvMovementBehaviour.h"
#include "kvMovementEditor.h"
#include "kvObjectUtils.h"
#include "qmWidgetUtils.h"
#include "qmXMLUtils.h"
#include "scene/kvGLLines.h"

#include <QDomDocument>

#include <algorithm>
#include <exception>

namespace {

// One reader shared by all movements and created on first use. It stays empty until
// SetTerrainHeightReader is called, so AfterProgress tests it before calling it.
TekKvMovement::TerrainHeightReader &TerrainReader()
{
    static TekKvMovement::TerrainHeightReader reader;
    return reader;
}

void ShowScreenText(const QString &AText)
{
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        g->ShowScreenText(AText);
}

double VerticalScale()
{
    const double vs = ProjectSettings()->VerticalScale();
    // AfterProgress divides by this value, so a scale of zero is replaced by 1.
    return vs != 0 ? vs : 1;
}

// The curve drawn through the waypoints: a natural cubic spline sampled with
// ten segments per leg (the line object draws straight segments).
void FillSplineLine(TGLLines *ALine, const std::vector<osg::Vec3d> &APoints)
{
    ALine->ClearNodes();
    const int n = int(APoints.size());
    // One or two points are joined directly. This branch also catches the empty path, for which
    // back() at the end would be undefined.
    if (n < 3) {
        for (const osg::Vec3d &p : APoints)
            ALine->AddNode(p);
        return;
    }
    std::vector<double> xyz(std::size_t(n) * 3);
    // The fit takes a flat array with x, y and z of each point in turn: coordinate k of point i is
    // at 3 * i + k, so the y of the third point is at index 7.
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k)
            xyz[std::size_t(i) * 3 + std::size_t(k)] = APoints[std::size_t(i)][k];
    TekCubicSpline spline;
    spline.Fit(xyz.data(), n);
    constexpr int kDivisions = 10;
    // The spline parameter is the point index plus the fraction of the leg: 1.3 lies three tenths
    // along the second leg. Four points give three legs and 30 nodes.
    for (int i = 0; i < n - 1; ++i)
        for (int d = 0; d < kDivisions; ++d)
            ALine->AddNode(spline.SplineVector(i + double(d) / kDivisions));
    // The loops stop one step short of the last point, so it is added here and makes 31 nodes for
    // four points.
    ALine->AddNode(APoints.back());
}

} // namespace

// ---------------------------------------------------------------------------
// TekWaypoint

TekWaypoint::TekWaypoint(TComponent *AOwner) : TekGLSphere(AOwner)
{
    // The waypoint itself is the sphere that serves as the handle. The dodecahedron is its child
    // and therefore moves with it, and it stays visible when the handle's radius is 0.
    FGLDodecahedron = new TekGLDodecahedron(this);
    FGLDodecahedron->Material().FrontProperties().SetDiffuse(clBlue);
    AddChild(FGLDodecahedron);
}

double TekWaypoint::Easting() const
{
    return GetObjectAbsoluteEasting(this);
}

void TekWaypoint::SetEasting(double AValue)
{
    SetObjectAbsoluteEasting(this, AValue);
}

double TekWaypoint::Northing() const
{
    return GetObjectAbsoluteNorthing(this);
}

void TekWaypoint::SetNorthing(double AValue)
{
    SetObjectAbsoluteNorthing(this, AValue);
}

double TekWaypoint::Elevation() const
{
    return GetObjectAbsoluteElevation(this);
}

void TekWaypoint::SetElevation(double AValue)
{
    SetObjectAbsoluteElevation(this, AValue);
}

// ---------------------------------------------------------------------------
// TekKvMovement

TekKvMovement::TekKvMovement(TComponent *AOwner) : TekKvObject(AOwner)
{
    FObjectType = TekKvObjectType::otMovement;
    FDisplayName = QStringLiteral("New Movement Path");
    FImageIndex = 4;
    Reset();
    FWaypoints = new TGLDummyCube(this);
    AddChild(FWaypoints);
    FGLLines = new TGLLines(this);
    FGLLines->SetNodesAspect(TGLLineNodesAspect::lnaAxes);
    FGLLines->SetLineWidth(2);
    AddChild(FGLLines);
    FGLMarker = new TekGLSphere(this);
    FGLMarker->Material().FrontProperties().SetDiffuse(clAqua);
    // Created hidden; its radius is set again by UpdateSettings from the handle and node sizes.
    FGLMarker->SetVisible(false);
    FGLMarker->SetRadius(30);
    AddChild(FGLMarker);
    ConnectMouse(FGLMarker);
}

TekKvMovement::~TekKvMovement()
{
    // Must run while FObjectToMove is still set, because Movement() finds the behaviour through
    // it.
    Stop();
    // The behaviour stays with the moved object: it must not call back here.
    if (TekGLMovement *m = Movement()) {
        m->OnAllPathTravelledOver = nullptr;
        m->OnAfterProgress = nullptr;
        // From here on Movement() no longer recognises the behaviour as belonging to this object.
        m->SetController(nullptr);
    }
    // The setters also withdraw the free notifications, which a plain assignment would leave
    // behind.
    SetObjectToMove(nullptr);
    SetTerrain(nullptr);
}

void TekKvMovement::Notification(TComponent *AComponent, TOperation Operation)
{
    // The tests are not alternatives, because one component can fill two roles: the marker may
    // also be the drag sphere, and the terrain may also be the moved object. Each matching pointer
    // has to be cleared.
    if (Operation == TOperation::opRemove) {
        if (AComponent == FObjectToMove)
            FObjectToMove = nullptr;
        if (AComponent == FTerrain)
            FTerrain = nullptr;
        if (AComponent == FDragSphere)
            FDragSphere = nullptr;
        if (AComponent == FWaypoints)
            FWaypoints = nullptr;
        if (AComponent == FGLLines)
            FGLLines = nullptr;
        if (AComponent == FGLMarker)
            FGLMarker = nullptr;
    }
    TekKvObject::Notification(AComponent, Operation);
}

void TekKvMovement::SetObjectToMove(TGLBaseSceneObject *AObject)
{
    if (FObjectToMove == AObject)
        return;
    // One notification serves both roles. If the old object is also the terrain, it must stay
    // registered, or FTerrain would dangle after its deletion.
    if (FObjectToMove && FObjectToMove != FTerrain)
        RemoveFreeNotification(FObjectToMove);
    FObjectToMove = AObject;
    if (FObjectToMove)
        FreeNotification(FObjectToMove);
}

void TekKvMovement::SetTerrain(TekKvObject *AValue)
{
    if (FTerrain == AValue)
        return;
    // The mirror of the test in SetObjectToMove: the notification stays while the old terrain is
    // still the object to move.
    if (FTerrain && static_cast<TGLBaseSceneObject *>(FTerrain) != FObjectToMove)
        RemoveFreeNotification(FTerrain);
    FTerrain = AValue;
    if (FTerrain)
        FreeNotification(FTerrain);
}

// Returns the behaviour only if this movement controls it. When another movement has taken over
// the same object, the result is null, and Stop, Pause and Resume here leave the other's travel
// alone.
TekGLMovement *TekKvMovement::Movement() const
{
    if (!FObjectToMove)
        return nullptr;
    TekGLMovement *m = FObjectToMove->GetBehaviour<TekGLMovement>();
    return m && m->Controller() == this ? m : nullptr;
}

TekGLMovementPath *TekKvMovement::Path() const
{
    TekGLMovement *m = Movement();
    // UpdateMovement adds exactly one path, so the first one is the whole travel.
    return m && m->PathCount() > 0 ? m->Paths()->Items(0) : nullptr;
}

// ---- waypoints ----

int TekKvMovement::WaypointCount() const
{
    // Zero once the group object is gone, which keeps the loops over waypoints from reaching
    // Waypoint().
    return FWaypoints ? FWaypoints->Count() : 0;
}

// Needs an existing group object and an index from 0 to WaypointCount() - 1; neither is tested
// here.
TekWaypoint *TekKvMovement::Waypoint(int AIndex) const
{
    return dynamic_cast<TekWaypoint *>(FWaypoints->Children(AIndex));
}

int TekKvMovement::IndexOfWaypoint(const TekWaypoint *AWayPoint) const
{
    return FWaypoints ? FWaypoints->IndexOfChild(AWayPoint) : -1;
}

// Appends a waypoint at the end with the current sizes. Neither the drawn curve nor the extent is
// refreshed, so the caller places the waypoint first and then updates them.
TekWaypoint *TekKvMovement::AddWaypoint()
{
    auto *wp = new TekWaypoint(this);
    wp->FMovement = this;
    FWaypoints->AddChild(wp);
    // The handle is at least 1.2 node sizes: with a handle radius of 10 and a node size of 20 it
    // becomes 24.
    const double r = std::max(FHandleRadius, FNodeSize * 1.2);
    // A hidden handle gets radius 0 instead of being made invisible, since the dodecahedron is its
    // child.
    wp->SetRadius(FHandleVisible ? r : 0);
    wp->GLDodecahedron()->SetScale(FNodeSize * 2, FNodeSize * 2, FNodeSize * 2);
    ConnectMouse(wp);
    ConnectMouse(wp->GLDodecahedron());
    ConnectMouse(FGLMarker);
    return wp;
}

// Inserts a waypoint in front of the given one and returns it, or returns null if the given one
// does not belong to this path.
TekWaypoint *TekKvMovement::InsertWayPoint(TekWaypoint *AWayPoint)
{
    const int at = IndexOfWaypoint(AWayPoint);
    if (at < 0)
        return nullptr;
    TekWaypoint *wp = AddWaypoint();
    // The new waypoint takes the index of the given one, which moves up by one: inserting before
    // index 2 puts the new one at 2, between its neighbours at 1 and 3.
    FWaypoints->MoveChildTo(wp, at);
    const int i = wp->Index();
    if (i > 0) {
        TekWaypoint *before = Waypoint(i - 1);
        // Halfway between the neighbours: eastings of 100 and 200 give 150.
        wp->SetEasting((AWayPoint->Easting() + before->Easting()) / 2);
        wp->SetNorthing((AWayPoint->Northing() + before->Northing()) / 2);
        wp->SetElevation((AWayPoint->Elevation() + before->Elevation()) / 2);
    } else {
        // The first waypoint has no predecessor, so the new one is set off by three handle radii
        // in both plan directions. With a radius of 10, an easting of 500 gives 470.
        wp->SetEasting(AWayPoint->Easting() - 3 * FHandleRadius);
        wp->SetNorthing(AWayPoint->Northing() - 3 * FHandleRadius);
        wp->SetElevation(AWayPoint->Elevation());
    }
    // UpdateVerticalScale restores elevations from this value, so it has to be set whenever a
    // waypoint is given its place.
    wp->SetOrigElevation(wp->Elevation());
    UpdateSettings();
    UpdatePathLine();
    ClearExtents();
    return wp;
}

void TekKvMovement::DeleteWayPoint(TekWaypoint *AWayPoint)
{
    if (IndexOfWaypoint(AWayPoint) < 0)
        return;
    // Cleared before the deletion, so that a later mouse move cannot reach the deleted waypoint.
    if (FDragSphere == AWayPoint)
        FDragSphere = nullptr;
    delete AWayPoint;
    UpdatePathLine();
    ClearExtents();
}

void TekKvMovement::ClearWaypoints()
{
    // Ends any drag, including one of the marker, because the waypoints it would work on are going
    // away.
    FDragSphere = nullptr;
    // Only the children are deleted; the group object stays for the next AddWaypoint.
    if (FWaypoints)
        FWaypoints->DeleteChildren();
    UpdatePathLine();
    ClearExtents();
}

// ---- drawing ----

double TekKvMovement::MarkerRadius() const
{
    return FGLMarker ? FGLMarker->Radius() : 0;
}

void TekKvMovement::UpdateSettings()
{
    const double r = std::max(FHandleRadius, FNodeSize * 1.2);
    // The marker is half as large again as a handle, so it stands out around a waypoint: a handle
    // radius of 20 with a node size of 10 gives 20 for the handles and 30 for the marker.
    if (FGLMarker)
        FGLMarker->SetRadius(1.5 * r);
    for (int i = 0; i < WaypointCount(); ++i) {
        TekWaypoint *wp = Waypoint(i);
        wp->SetRadius(FHandleVisible ? r : 0);
        wp->GLDodecahedron()->SetScale(FNodeSize * 2, FNodeSize * 2, FNodeSize * 2);
    }
}

void TekKvMovement::UpdatePathLine()
{
    if (!FGLLines)
        return;
    std::vector<osg::Vec3d> points;
    points.reserve(std::size_t(WaypointCount()));
    // Local positions are used because the line and the waypoint group hang under the same parent.
    // The travel path in UpdateMovement takes absolute ones.
    for (int i = 0; i < WaypointCount(); ++i)
        points.push_back(Waypoint(i)->Position());
    FillSplineLine(FGLLines, points);
}

// ---- travel ----

void TekKvMovement::Reset()
{
    // The listeners are dropped as well, so they must be assigned after Reset. The waypoints and
    // the object to move are kept.
    OnMovementEvent = nullptr;
    OnMovementStop = nullptr;
    FMoveXYOnly = false;
    FUseTerrain = false;
    SetTerrain(nullptr);
    FHeight = 0;
    FSpeedFactor = 1;
    FAlignDirection = true;
    FAlignDirectionXYOnly = false;
}

// Builds a new behaviour from the waypoints as they are now. Positions, speeds, the speed factor
// and the plan-only flag are copied, so later changes to them take effect only when this runs
// again. Height, terrain and alignment are read at each step by AfterProgress.
void TekKvMovement::UpdateMovement()
{
    if (!FObjectToMove)
        return;
    // Removes every behaviour of the object, not just an earlier movement, so that two of them
    // never drive it at once.
    FObjectToMove->ClearBehaviours();
    auto *m = static_cast<TekGLMovement *>(FObjectToMove->AddBehaviour(std::make_unique<TekGLMovement>()));
    // Without the controller Movement() would not find the new behaviour, and Start would give up.
    m->SetController(this);
    m->OnAllPathTravelledOver = [this](TekGLMovement *) { MovementStopped(); };
    m->OnAfterProgress = [this](TekGLMovement *) { AfterProgress(); };
    m->SetMoveXYOnly(FMoveXYOnly);
    TekGLMovementPath *path = m->AddPath();
    path->ClearNodes();
    for (int i = 0; i < WaypointCount(); ++i) {
        TekWaypoint *wp = Waypoint(i);
        TekGLPathNode *node = path->AddNode();
        const osg::Vec3d p = wp->AbsolutePosition();
        node->SetPositionAsVector(osg::Vec4f(float(p.x()), float(p.y()), float(p.z()), 1.0f));
        // The factor scales each leg: a waypoint speed of 50 with a factor of 2 gives 100.
        node->SetSpeed(float(wp->Speed() * FSpeedFactor));
        node->SetIndex(i);
    }
}

void TekKvMovement::Start()
{
    if (!FObjectToMove) {
        MessageDlgOwnerCentered(nullptr, QStringLiteral("No object assigned for movement"), TMsgDlgType::mtError,
                                TMsgDlgButtons{TMsgDlgBtn::mbOK});
        return;
    }
    FLastCompasAngle = -1;
    UpdateMovement();
    TekGLMovement *m = Movement();
    TekGLMovementPath *path = Path();
    // A path without waypoints ends here, before the object is moved or any travel state is set.
    if (!m || !path || path->NodeCount() == 0)
        return;
    const TekGLPathNode *first = path->Nodes()->Items(0);
    osg::Vec3d p = FObjectToMove->Position();
    p.x() = first->X();
    FObjectToMove->SetPosition(p);
    // With plan-only movement the object keeps its own scene height and takes just x and z from
    // the first node.
    if (!FMoveXYOnly) {
        p.y() = first->Y();
        FObjectToMove->SetPosition(p);
    }
    p.z() = first->Z();
    FObjectToMove->SetPosition(p);
    // Taken after the object stands on the first node, so that AlignCamera measures its first
    // direction from the start of the path and not from where the object was before.
    FPrevEasting = GetObjectAbsoluteEasting(FObjectToMove);
    FPrevNorthing = GetObjectAbsoluteNorthing(FObjectToMove);
    FPrevElevation = GetObjectAbsoluteElevation(FObjectToMove);
    // Matches no waypoint, so the first step onto a valid node shows its caption.
    FLastNodeIndex = -1;
    m->SetActivePathIndex(0);
    m->StartPathTravel(FStartTime);
    FPaused = false;
    FRunning = true;
}

void TekKvMovement::Stop()
{
    // The destructor calls Stop, and an exception leaving a destructor would end the program. It
    // is therefore logged here, and FRunning is cleared in either case.
    try {
        if (TekGLMovement *m = Movement())
            m->StopPathTravel();
        ShowScreenText(QString());
    } catch (...) {
        LogCaught(QStringLiteral("TekKvMovement"), QStringLiteral("Stop"));
    }
    FRunning = false;
}

void TekKvMovement::Pause()
{
    // Set before the travel is halted, because MovementStopped tests it: a callback during the
    // halt then counts as a pause and not as the end. FRunning stays set.
    FPaused = true;
    try {
        if (TekGLMovement *m = Movement())
            m->StopPathTravel();
    } catch (...) {
        LogCaught(QStringLiteral("TekKvMovement"), QStringLiteral("Pause"));
    }
}

void TekKvMovement::Resume()
{
    // Cleared before travelling on, so that reaching the end of the path is reported again.
    FPaused = false;
    if (TekGLMovement *m = Movement())
        m->ResumePathTravel();
}

void TekKvMovement::MovementStopped()
{
    // A paused travel is not reported as finished. The caption is cleared after the listener has
    // run.
    if (OnMovementStop && !FPaused) {
        OnMovementStop(this);
        ShowScreenText(QString());
    }
}

// Runs after each step of the behaviour. The order matters: the terrain correction comes after the
// step has placed the object, and the viewer and the listener are told last, so they see the final
// position.
void TekKvMovement::AfterProgress()
{
    try {
        TekGLMovementPath *path = Path();
        TGLBaseSceneObject *obj = FObjectToMove;
        if (!path || !obj)
            return;
        // 1. The caption of the waypoint that starts the current leg.
        const int index = path->CurrentNodeIndex();
        // The caption is touched only when the leg changes, not at each step.
        if (index != FLastNodeIndex) {
            FLastNodeIndex = index;
            if (FRunning) {
                const bool valid = index >= 0 && index < WaypointCount();
                ShowScreenText(valid ? Waypoint(index)->Text() : QString());
            }
        }
        // 2. Face the direction of travel.
        if (FAlignDirection) {
            // AlignCamera returns false only for objects that are not cameras; those are turned
            // along the path's tangent.
            if (!AlignCamera(obj)) {
                // Caught separately, so that a failing tangent does not keep the terrain, viewer
                // and listener steps from running.
                try {
                    const osg::Vec3f t = path->SplineTangentLast();
                    obj->SetDirection(osg::Vec3d(t.x(), t.y(), t.z()));
                } catch (...) {
                    LogCaughtOnce(QStringLiteral("TekKvMovement"), QStringLiteral("AfterProgress"));
                }
            }
        }
        // 3. Keep the height above the terrain.
        if (FUseTerrain && FTerrain && TerrainReader()) {
            const osg::Vec3d p = obj->Position();
            double sceneHeight = 0;
            // If the reader finds no height at this place, the object keeps the height the path
            // gave it.
            if (TerrainReader()(FTerrain, p.x(), p.z(), sceneHeight)) {
                const double vs = VerticalScale();
                // FHeight is in unscaled units, so the terrain height is unscaled before adding
                // it. With a scale of 2, a scene height of 300 and FHeight 10, this is 150, and
                // the object is set to (150 + 10) * 2 = 320.
                const double h = sceneHeight / vs;
                obj->SetPosition(p.x(), (h + FHeight) * vs, p.z());
            }
        }
        // 4. The viewer announces the camera's move.
        if (TekKalvoraGlobal *g = KalvoraGlobal())
            if (TekKalvoraViewer *viewer = g->KalvoraViewer()) {
                viewer->FireMoveXY();
                viewer->FireElev();
            }
        // 5. Tell the listener how far the travel has come.
        if (OnMovementEvent)
            OnMovementEvent(this, path->TravelledTime());
    } catch (const std::exception &) {
        LogCaughtOnce(QStringLiteral("TekKvMovement"), QStringLiteral("AfterProgress"));
        MessageDlgOwnerCentered(nullptr, QStringLiteral("TekKvFlyPath.AfterProgress"), TMsgDlgType::mtError,
                                TMsgDlgButtons{TMsgDlgBtn::mbOK});
    }
}

osg::Vec3f TekKvMovement::SplineTangentLast() const
{
    TekGLMovement *m = Movement();
    TekGLMovementPath *path = m ? m->ActivePath() : nullptr;
    // Without an active path the result is the zero vector, which gives no direction.
    return path ? path->SplineTangentLast() : osg::Vec3f(0, 0, 0);
}

osg::Vec3f TekKvMovement::SplineTangentStart()
{
    TekGLMovement *m = Movement();
    if (!m)
        return {0, 0, 0};
    // Makes the first path active if none is, so the start tangent can be asked for before the
    // travel begins. UpdateMovement must have built the behaviour by then.
    if (m->ActivePathIndex() < 0)
        m->SetActivePathIndex(0);
    TekGLMovementPath *path = m->ActivePath();
    return path ? path->SplineTangentStart() : osg::Vec3f(0, 0, 0);
}

void TekKvMovement::SetTerrainHeightReader(TerrainHeightReader AReader)
{
    // Applies to all movements at once; an empty reader switches terrain following off.
    TerrainReader() = std::move(AReader);
}

// ---- overrides ----

TqmCoords *TekKvMovement::GetPointData(bool ShowValueDialog, QString &GetPointDataInfo)
{
    // The caller receives a new object, which is empty and not null when there are no waypoints.
    auto *coords = new TqmCoords;
    for (int i = 0; i < WaypointCount(); ++i) {
        TekWaypoint *wp = Waypoint(i);
        coords->AddNew(wp->Easting(), wp->Northing(), wp->Elevation());
    }
    return coords;
}

void TekKvMovement::UpdateExtentObject()
{
    if (FUpdatingExtent)
        return; // ExtentObject() below asks again while the extent is empty
    FUpdatingExtent = true;
    TqmExtent *e = ExtentObject();
    // With no waypoints the extent remains cleared.
    e->Clear();
    if (WaypointCount() > 0) {
        e->MinMaxInit2D();
        for (int i = 0; i < WaypointCount(); ++i) {
            TekWaypoint *wp = Waypoint(i);
            // The extent covers the plan only, so 0 stands in for the elevation.
            e->ExpandToContain(wp->Easting(), wp->Northing(), 0);
        }
        e->MinMaxFinalize2D();
    }
    FUpdatingExtent = false;
}

void TekKvMovement::SceneExtentChanged(const TqmExtent *OldExtent, const TqmExtent *NewExtent)
{
    TekKvObject::SceneExtentChanged(OldExtent, NewExtent);
    // Without both extents there is no shift to work out, so the waypoints stay where they are.
    if (!OldExtent || !NewExtent)
        return;
    // Only the minimum corner counts: if MinX goes from 1000 to 1500, each easting as read now is
    // lowered by 500. Elevations are not touched.
    const double dx = NewExtent->MinX() - OldExtent->MinX();
    const double dy = NewExtent->MinY() - OldExtent->MinY();
    for (int i = 0; i < WaypointCount(); ++i) {
        TekWaypoint *wp = Waypoint(i);
        wp->SetEasting(wp->Easting() - dx);
        wp->SetNorthing(wp->Northing() - dy);
    }
    UpdatePathLine();
}

void TekKvMovement::UpdateVerticalScale()
{
    TekKvObject::UpdateVerticalScale();
    for (int i = 0; i < WaypointCount(); ++i) {
        TekWaypoint *wp = Waypoint(i);
        // The elevation is set from the stored value and not from one read back from the scene, so
        // repeated scale changes add no error.
        wp->SetElevation(wp->OrigElevation());
    }
    UpdatePathLine();
}

void TekKvMovement::SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode)
{
    TekKvObject::SaveXML(XMLDocument, ObjectNode);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("MarkerRadius"), MarkerRadius(), 2);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("NodeRadius"), FNodeSize, 2);
    XMLWriteBool(ObjectNode, QStringLiteral("HandleVisible"), FHandleVisible);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("HandleRadius"), FHandleRadius, 2);
    QDomElement list = XMLDocument.createElement(QStringLiteral("WayPoints"));
    ObjectNode.appendChild(list);
    // The order of the elements is the order of the path, and LoadXML appends them in the same
    // order.
    for (int i = 0; i < WaypointCount(); ++i) {
        TekWaypoint *wp = Waypoint(i);
        QDomElement node = XMLDocument.createElement(QStringLiteral("WayPoint"));
        list.appendChild(node);
        // One decimal is kept: an easting of 1234.56 is written as 1234.6.
        XMLWriteFloatDecimals(node, QStringLiteral("X"), wp->Easting(), 1);
        XMLWriteFloatDecimals(node, QStringLiteral("Y"), wp->Northing(), 1);
        XMLWriteFloatDecimals(node, QStringLiteral("Z"), wp->Elevation(), 1);
        XMLWriteFloatDecimals(node, QStringLiteral("Speed"), wp->Speed(), 1);
        XMLWriteString(node, QStringLiteral("Text"), wp->Text());
    }
}

void TekKvMovement::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode)
{
    TekKvObject::LoadXML(XMLDocument, ObjectNode);
    const QChar sep = XMLDecimalSep();
    if (FGLMarker)
        FGLMarker->SetRadius(XMLReadFloat(ObjectNode, QStringLiteral("MarkerRadius"), MarkerRadius(), sep));
    // The sizes and the handle flag are read before the waypoints, because AddWaypoint uses them.
    // A value that is absent keeps its current setting, which is passed as the default.
    FNodeSize = XMLReadFloat(ObjectNode, QStringLiteral("NodeRadius"), FNodeSize, sep);
    FHandleVisible = XMLReadBool(ObjectNode, QStringLiteral("HandleVisible"), FHandleVisible);
    FHandleRadius = XMLReadFloat(ObjectNode, QStringLiteral("HandleRadius"), FHandleRadius, sep);
    // Loading replaces the path. A node without a waypoint list therefore leaves an empty path and
    // an empty curve.
    ClearWaypoints();
    const QDomElement list = XMLFindChildNode(ObjectNode, QStringLiteral("WayPoints"));
    if (list.isNull())
        return;
    for (QDomElement node = list.firstChildElement(); !node.isNull(); node = node.nextSiblingElement()) {
        TekWaypoint *wp = AddWaypoint();
        wp->SetEasting(XMLReadFloat(node, QStringLiteral("X"), wp->Easting(), sep));
        wp->SetNorthing(XMLReadFloat(node, QStringLiteral("Y"), wp->Northing(), sep));
        const double z = XMLReadFloat(node, QStringLiteral("Z"), wp->Elevation(), sep);
        wp->SetElevation(z);
        // Takes the value as read, so that UpdateVerticalScale can restore exactly this elevation.
        wp->SetOrigElevation(z);
        wp->SetSpeed(XMLReadFloat(node, QStringLiteral("Speed"), wp->Speed(), sep));
        wp->SetText(XMLReadString(node, QStringLiteral("Text"), wp->Text()));
    }
    UpdatePathLine();
}

void TekKvMovement::AfterLoadObject()
{
    UpdateSettings();
    UpdatePathLine();
}

QObject *TekKvMovement::CreateEditor()
{
    auto *editor = new TfKvMovementEditor;
    editor->SetMovement(this);
    return editor;
}

// Returns whether the object is a camera, so that AfterProgress does not turn it along the tangent
// as well.
bool TekKvMovement::AlignCamera(TGLBaseSceneObject *AObject)
{
    auto *camera = dynamic_cast<TekKvCamera *>(AObject);
    if (!camera)
        return false;
    if (camera->PointToObject())
        return true; // it keeps looking at its object
    // The current position is read before the camera is turned, and it becomes the previous one
    // for the next step.
    FCurEasting = camera->Easting();
    FCurNorthing = camera->Northing();
    FCurElevation = camera->Elevation();
    // The camera is pointed away from its previous position and so looks along the way it has just
    // moved.
    camera->PointAwayTarget(FPrevEasting, FPrevNorthing, FPrevElevation, FAlignDirectionXYOnly);
    FPrevEasting = FCurEasting;
    FPrevNorthing = FCurNorthing;
    FPrevElevation = FCurElevation;
    return true;
}

// ---- mouse ----

namespace {
// A template, because it only needs the mouse event members and so serves spheres and dodecahedra
// alike. The handlers hold a plain pointer to the movement, so the connected object must not send
// events after the movement is gone.
template <typename T> void BindMouse(T *AObject, TekKvMovement *AMovement)
{
    AObject->OnMouseDown = [AMovement](TGLBaseSceneObject *Sender, Qt::MouseButton Button, TShiftState Shift, int X,
                                       int Y) { AMovement->WaypointMouseDown(Sender, Button, Shift, X, Y); };
    AObject->OnMouseMove = [AMovement](TGLBaseSceneObject *Sender, TShiftState Shift, int X, int Y) {
        AMovement->WaypointMouseMove(Sender, Shift, X, Y);
    };
    AObject->OnMouseUp = [AMovement](TGLBaseSceneObject *Sender, Qt::MouseButton Button, TShiftState Shift, int X,
                                     int Y) { AMovement->WaypointMouseUp(Sender, Button, Shift, X, Y); };
    AObject->OnMouseDblClick = [AMovement](TGLBaseSceneObject *Sender) { AMovement->WaypointMouseDblClick(Sender); };
    AObject->OnMouseShowInfo = [AMovement](TGLBaseSceneObject *Sender) { AMovement->WaypointMouseShowInfo(Sender); };
}
} // namespace

// Other kinds of object are ignored without notice.
void TekKvMovement::ConnectMouse(TGLBaseSceneObject *AObject)
{
    if (auto *sphere = dynamic_cast<TekGLSphere *>(AObject))
        BindMouse(sphere, this);
    else if (auto *dodecahedron = dynamic_cast<TekGLDodecahedron *>(AObject))
        BindMouse(dodecahedron, this);
}

// Remembers where the mouse ray meets the two drag planes through the drag sphere: the horizontal
// one at its height and the vertical one at its scene z. Both are taken, and a ray that misses a
// plane leaves its flag false.
void TekKvMovement::TakePlaneHits(int X, int Y)
{
    FHaveHitXZ = FHaveHitXY = false;
    if (!FDragSphere)
        return;
    const osg::Vec3d p = FDragSphere->AbsolutePosition();
    FHaveHitXZ = ScreenPointToPlaneXZ(X, Y, p.y(), FHitXZ);
    FHaveHitXY = ScreenPointToPlaneXY(X, Y, p.z(), FHitXY);
}

void TekKvMovement::WaypointMouseDown(TGLBaseSceneObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    // Selected first, because a double click relies on this movement being the manager's selected
    // object.
    if (TreeNode())
        TreeNode()->SelectInOnObjectManager();
    if (FDragSphere)
        RemoveFreeNotification(FDragSphere);
    FDragSphere = nullptr;
    // Only waypoints and the marker can be dragged; a press on a dodecahedron selects the movement
    // and starts no drag.
    if (Sender && (dynamic_cast<TekWaypoint *>(Sender) || Sender == FGLMarker)) {
        FDragSphere = Sender;
        // Lets Notification clear the pointer if the sphere is deleted during the drag.
        FreeNotification(FDragSphere);
    }
    FLastAlt = Shift.contains(TShiftStateItem::ssAlt);
    TakePlaneHits(X, Y);
}

void TekKvMovement::WaypointMouseMove(TGLBaseSceneObject *Sender, TShiftState Shift, int X, int Y)
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    if (!g || g->ActiveToolType() != TekKvToolType::ttDefault || !FDragSphere)
        return;
    const bool alt = Shift.contains(TShiftStateItem::ssAlt);
    const bool all = Shift.contains(TShiftStateItem::ssCtrl);
    // Pressing or releasing Alt changes the drag plane. The sphere has moved since the other
    // plane's point was taken, so without new points it would jump.
    if (alt != FLastAlt)
        TakePlaneHits(X, Y);
    auto moveBy = [&](const osg::Vec3d &d) {
        // With Ctrl the whole path is shifted by the same amount and keeps its shape.
        if (all) {
            for (int i = 0; i < WaypointCount(); ++i)
                Waypoint(i)->SetPosition(Waypoint(i)->Position() + d);
        } else {
            FDragSphere->SetPosition(FDragSphere->Position() + d);
        }
    };
    const osg::Vec3d p = FDragSphere->AbsolutePosition();
    osg::Vec3d hit;
    if (alt) {
        if (ScreenPointToPlaneXY(X, Y, p.z(), hit)) {
            // After a miss there is no point to measure from, so the first hit is only remembered.
            if (FHaveHitXY)
                moveBy(osg::Vec3d(0, hit.y() - FHitXY.y(), 0));
            FHitXY = hit;
            FHaveHitXY = true;
        }
    } else {
        if (ScreenPointToPlaneXZ(X, Y, p.y(), hit)) {
            // The move is the difference between two hits: from x 100, z 40 to x 112, z 35 the
            // sphere moves by 12 and -5, and its height stays.
            if (FHaveHitXZ)
                moveBy(osg::Vec3d(hit.x() - FHitXZ.x(), 0, hit.z() - FHitXZ.z()));
            FHitXZ = hit;
            FHaveHitXZ = true;
        }
    }
    // The curve and the extent follow at each move, while the manager is told only once, when the
    // button is released.
    UpdatePathLine();
    ClearExtents();
    FLastAlt = alt;
}

void TekKvMovement::WaypointMouseUp(TGLBaseSceneObject *Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (TekKalvoraManager *mgr = g->KalvoraManager())
            mgr->ObjectChanged(this);
}

void TekKvMovement::WaypointMouseDblClick(TGLBaseSceneObject *Sender)
{
    // The object manager opens the editor of its selected object (later, from the event loop).
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (auto *tree = dynamic_cast<TekKalvoraManagerTree *>(g->KalvoraManager()))
            tree->PostShowEditor();
}

void TekKvMovement::WaypointMouseShowInfo(TGLBaseSceneObject *Sender)
{
    MessageDlgOwnerCentered(nullptr, DisplayName() + QLatin1Char('\n'), TMsgDlgType::mtInformation,
                            TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

// ---------------------------------------------------------------------------

void RegisterMovementKvObjectClasses()
{
    RegisterKvObjectClass(QStringLiteral("TekKvMovement"),
                          [](TComponent *AOwner) -> TekKvObject * { return new TekKvMovement(AOwner); });
}
