// Movement path objects: waypoints in world coordinates, travel of the moved
// object frame by frame, start/stop/pause notices, project XML.
#include "kvMovement.h"
#include "kvMovementBehaviour.h"

#include "kvCamera.h"
#include "kvClassRegistry.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"
#include "kvObjectUtils.h"
#include "kvToolBase.h"
#include "qmUtils.h"
#include "scene/kvGLCadencer.h"
#include "scene/kvGLLines.h"
#include "scene/kvGLScene.h"

#include <QDomDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Project settings with a false origin and a vertical scale, a scene, a
// cadencer stepped by hand and the program-wide object.
class MovementRig : public ::testing::Test
{
protected:
    // Order matters: the settings are reset before the false origin is set, and the cadencer has
    // its hand-driven clock and time 0 before it is given the scene and handed to Global.
    void SetUp() override
    {
        ResetProjectSettings();
        ProjectSettings()->SetFalseEasting(570000);
        ProjectSettings()->SetFalseNorthing(6210000);
        Global = std::make_unique<TekKalvoraGlobal>(QStringLiteral("Kalvora3DTest"), Temp.path());
        // The clock reads the Now member, so time stands still between calls of StepTo and the
        // distances below are exact.
        Cadencer.SetClock([this] { return Now; });
        Cadencer.SetCurrentTime(0);
        Cadencer.SetScene(&Scene);
        Global->SetCadencer(&Cadencer);
        Moved = new TGLDummyCube(&Scene);
        Scene.Objects()->AddChild(Moved);
        Path = new TekKvMovement(&Scene);
        Scene.Objects()->AddChild(Path);
        Messages.clear();
        Previous = SetMessageDlgHandler([this](const QString &t, TMsgDlgType, TMsgDlgButtons) {
            Messages << t;
            return TModalResult::mrOk;
        });
    }
    // The handler captures this fixture and must not outlive it. Global is declared before the
    // cadencer and so destroyed after it, which is why its pointer is cleared here.
    void TearDown() override
    {
        SetMessageDlgHandler(Previous);
        Global->SetCadencer(nullptr);
        ResetProjectSettings();
    }
    // Takes an absolute time in seconds, not an interval. The first step after Start only fixes
    // the starting moment: StepTo(10) and then StepTo(10.25) is a quarter of a second of travel.
    void StepTo(double t)
    {
        Now = t;
        Cadencer.Progress();
    }
    // OrigElevation is the entered height that UpdateVerticalScale returns to, so it is set along
    // with Elevation.
    TekWaypoint *Add(double e, double n, double z, double speed = 500, const QString &text = QString())
    {
        TekWaypoint *wp = Path->AddWaypoint();
        wp->SetEasting(e);
        wp->SetNorthing(n);
        wp->SetElevation(z);
        wp->SetOrigElevation(z);
        wp->SetSpeed(speed);
        wp->SetText(text);
        return wp;
    }

    QTemporaryDir Temp;
    std::unique_ptr<TekKalvoraGlobal> Global;
    TGLScene Scene;
    TGLCadencer Cadencer;
    double Now = 0;
    // Not owned by the fixture; a test that deletes the object sets this to null.
    TGLDummyCube *Moved = nullptr;
    TekKvMovement *Path = nullptr;
    QStringList Messages;
    TMessageDlgHandler Previous;
};

} // namespace

TEST_F(MovementRig, NewPathDefaultsAndSettings)
{
    EXPECT_EQ(Path->OwnObjectType(), TekKvObjectType::otMovement);
    EXPECT_EQ(Path->DisplayName(), QStringLiteral("New Movement Path"));
    EXPECT_EQ(Path->NodeSize(), 15);
    EXPECT_EQ(Path->HandleRadius(), 20);
    EXPECT_EQ(Path->MarkerRadius(), 30);
    EXPECT_FALSE(Path->GLMarker()->Visible());
    EXPECT_EQ(Path->GLMarker()->Material().FrontProperties().Diffuse(), osg::Vec4(0, 1, 1, 1)); // aqua
    EXPECT_EQ(Path->GLLines()->LineWidth(), 2);
    EXPECT_TRUE(Path->AlignDirection());
    EXPECT_EQ(Path->SpeedFactor(), 1);

    TekWaypoint *wp = Add(571000, 6209000, 10);
    EXPECT_EQ(wp->Speed(), 500);
    EXPECT_EQ(wp->Movement(), Path);
    EXPECT_EQ(wp->GLDodecahedron()->Material().FrontProperties().Diffuse(), osg::Vec4(0, 0, 1, 1));
    // The new values reach the waypoint spheres and the marker through UpdateSettings, so each
    // change below is followed by that call.
    Path->SetHandleVisible(true);
    Path->UpdateSettings();
    EXPECT_EQ(wp->Radius(), 20);
    EXPECT_EQ(wp->GLDodecahedron()->Scale(), osg::Vec3d(30, 30, 30));
    // A larger node size pushes the other sizes up: the sphere radius goes from 20 to 24 and the
    // marker from 30 to 36, which stays 1.5 times the sphere.
    Path->SetNodeSize(20);
    Path->UpdateSettings();
    EXPECT_DOUBLE_EQ(wp->Radius(), 24);
    EXPECT_DOUBLE_EQ(Path->MarkerRadius(), 36);
    Path->SetHandleVisible(false);
    Path->UpdateSettings();
    // A hidden handle is a sphere of radius 0.
    EXPECT_EQ(wp->Radius(), 0);
}

TEST_F(MovementRig, WaypointsConvertWithFalseOriginAndVerticalScale)
{
    // The scale must be in place before the waypoint is added, because the elevation is converted
    // when it is set: 12 * 5 = 60.
    ProjectSettings()->SetVerticalScale(5);
    TekWaypoint *wp = Add(571234.56, 6209000.25, 12);
    EXPECT_NEAR(wp->Position().x(), 1234.56, 1e-6);
    // Scene z grows to the south: 6210000 - 6209000.25 = 999.75.
    EXPECT_NEAR(wp->Position().z(), 999.75, 1e-6);
    EXPECT_NEAR(wp->Position().y(), 60, 1e-9);
    EXPECT_NEAR(wp->Easting(), 571234.56, 1e-6); // kept in double precision
    EXPECT_NEAR(wp->Northing(), 6209000.25, 1e-6);
    EXPECT_NEAR(wp->Elevation(), 12, 1e-9);

    // A new vertical scale puts every waypoint back at its entered elevation.
    wp->SetPosition(wp->Position().x(), 999, wp->Position().z()); // dragged
    ProjectSettings()->SetVerticalScale(2);
    Path->UpdateVerticalScale();
    EXPECT_NEAR(wp->Position().y(), 24, 1e-9);
    EXPECT_NEAR(Path->GLLines()->NodeAt(0).y(), 24, 1e-9);

    // A moved scene extent keeps the world position.
    TqmExtent oldExtent(570000, 580000, 6200000, 6210000);
    TqmExtent newExtent(571000, 581000, 6201000, 6211000);
    // The false origin moves by the same 1000 in both axes as the extent. It is changed before the
    // notice is sent, so scene x drops from 1234.56 to 234.56 and the easting stays.
    ProjectSettings()->SetFalseEasting(571000);
    ProjectSettings()->SetFalseNorthing(6211000);
    Path->SceneExtentChanged(&oldExtent, &newExtent);
    EXPECT_NEAR(wp->Easting(), 571234.56, 1e-6);
    EXPECT_NEAR(wp->Northing(), 6209000.25, 1e-6);
    EXPECT_NEAR(wp->Position().x(), 234.56, 1e-6);

    // The caller owns the returned points, which hold world coordinates and not scene positions.
    std::unique_ptr<TqmCoords> pts(Path->GetPointData());
    ASSERT_EQ(pts->Count(), 1);
    EXPECT_NEAR(pts->GetItem(0)->Easting(), 571234.56, 1e-6);
}

TEST_F(MovementRig, InsertAndDeleteWaypoints)
{
    TekWaypoint *a = Add(1000, 2000, 50);
    TekWaypoint *b = Add(1100, 2100, 60);
    TekWaypoint *c = Add(1300, 2300, 80);
    // Nothing precedes the first waypoint, so the new one is set 60 back in both axes, 1000 - 60 =
    // 940, with the elevation copied.
    TekWaypoint *front = Path->InsertWayPoint(a);
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(Path->IndexOfWaypoint(front), 0);
    EXPECT_NEAR(front->Easting(), 940, 1e-6);
    EXPECT_NEAR(front->Northing(), 1940, 1e-6);
    EXPECT_NEAR(front->Elevation(), 50, 1e-9);
    EXPECT_NEAR(front->OrigElevation(), 50, 1e-9);
    EXPECT_EQ(front->Speed(), 500);

    // The list is now front, a, b, c. The new waypoint takes index 3 and moves c to 4; it lies
    // halfway between b and c, with elevation (60 + 80) / 2 = 70.
    TekWaypoint *mid = Path->InsertWayPoint(c);
    EXPECT_EQ(Path->IndexOfWaypoint(mid), 3);
    EXPECT_EQ(Path->IndexOfWaypoint(c), 4);
    EXPECT_NEAR(mid->Easting(), 1200, 1e-6);
    EXPECT_NEAR(mid->Northing(), 2200, 1e-6);
    EXPECT_NEAR(mid->Elevation(), 70, 1e-9);
    // Null gives null back, and no waypoint is added: the count after the deletion below is still
    // 4.
    EXPECT_EQ(Path->InsertWayPoint(nullptr), nullptr);

    // Extent of easting and northing.
    Path->ClearExtents();
    TqmExtent *e = Path->ExtentObject();
    EXPECT_NEAR(e->MinX(), 940, 1e-6);
    EXPECT_NEAR(e->MaxX(), 1300, 1e-6);
    EXPECT_NEAR(e->MaxY(), 2300, 1e-6);

    // The pointer b must not be used after this. The order is now front, a, mid, c.
    Path->DeleteWayPoint(b);
    EXPECT_EQ(Path->WaypointCount(), 4);
    EXPECT_EQ(Path->Waypoint(2), mid);
    Path->ClearWaypoints();
    EXPECT_EQ(Path->WaypointCount(), 0);
    Path->ClearExtents();
    // An empty path gives 0, not the 1300 left from before.
    EXPECT_EQ(Path->ExtentObject()->MaxX(), 0);
}

TEST_F(MovementRig, StartMovesTheObjectFrameByFrame)
{
    Add(570000, 6210000, 0, 500);
    Add(571000, 6210000, 0, 500);
    // Starts at -1, which no travel time can be, so a missing notice would show.
    double lastTravelled = -1;
    int stops = 0;
    Path->OnMovementEvent = [&](TekKvMovement *, double t) { lastTravelled = t; };
    Path->OnMovementStop = [&](TekKvMovement *) { ++stops; };
    Path->SetObjectToMove(Moved);
    // Well away from the first waypoint, so that the placement done by Start can be seen.
    Moved->SetPosition(-50, 7, -50);
    // Set before Start, which builds the path nodes with waypoint speed times factor: 500 * 2 =
    // 1000 units a second.
    Path->SetSpeedFactor(2);
    Path->Start();
    EXPECT_TRUE(Path->Running());
    EXPECT_EQ(Moved->Position(), osg::Vec3d(0, 0, 0)); // placed on the first waypoint
    ASSERT_NE(Path->Movement(), nullptr);
    EXPECT_EQ(Moved->BehaviourCount(), 1);
    EXPECT_EQ(Path->Path()->Nodes()->Items(1)->Speed(), 1000);

    StepTo(10);
    // A quarter of a second at 1000 units a second is 250 units; the notice reports seconds since
    // the start, not distance.
    StepTo(10.25);
    EXPECT_NEAR(Moved->Position().x(), 250, 1e-3);
    EXPECT_NEAR(lastTravelled, 0.25, 1e-9);
    // Faces along the path.
    EXPECT_NEAR(Moved->Direction().x(), 1, 1e-6);
    // After 1.5 seconds the distance would be 1500, but the object stops at the end of the path,
    // 1000, and the stop notice fires.
    StepTo(11.5);
    EXPECT_NEAR(Moved->Position().x(), 1000, 1e-3);
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(Path->Running()); // the end alone does not clear it
    Path->Stop();
    EXPECT_FALSE(Path->Running());
    // The notice was already given at the end of the path, so Stop does not repeat it.
    EXPECT_EQ(stops, 1);
}

TEST_F(MovementRig, StopFiresOnceAndPauseNever)
{
    Add(570000, 6210000, 0, 100);
    Add(571000, 6210000, 0, 100);
    int stops = 0;
    Path->OnMovementStop = [&](TekKvMovement *) { ++stops; };
    Path->SetObjectToMove(Moved);
    Path->Start();
    StepTo(1);
    // Two seconds after the starting step, at 100 units a second.
    StepTo(3); // 200 units
    Path->Pause();
    EXPECT_EQ(stops, 0);
    EXPECT_TRUE(Path->Paused());
    // Seventeen seconds pass while paused and add no distance.
    StepTo(20);
    EXPECT_NEAR(Moved->Position().x(), 200, 1e-3);
    Path->Resume();
    // Repeating the same time after Resume gives the travel a new starting moment, so the pause is
    // not made up for. One more second then leads from 200 to 300.
    StepTo(20);
    StepTo(21);
    EXPECT_NEAR(Moved->Position().x(), 300, 1e-3);
    Path->Stop();
    EXPECT_EQ(stops, 1);
    Path->Stop();
    EXPECT_EQ(stops, 1);
}

TEST_F(MovementRig, StartWithoutObjectOrWaypoints)
{
    Add(570000, 6210000, 0);
    // There is a waypoint but nothing to move: the user is told, and the path does not count as
    // running.
    Path->Start();
    EXPECT_EQ(Messages, QStringList{QStringLiteral("No object assigned for movement")});
    EXPECT_FALSE(Path->Running());

    // The other way round, an object without waypoints, must leave the object where it is.
    Path->ClearWaypoints();
    Path->SetObjectToMove(Moved);
    Moved->SetPosition(1, 2, 3);
    Path->Start();
    EXPECT_FALSE(Path->Running());
    EXPECT_EQ(Moved->Position(), osg::Vec3d(1, 2, 3));

    // One waypoint: placed there, but no travel.
    Add(570100, 6210000, 0);
    Path->Start();
    EXPECT_EQ(Moved->Position(), osg::Vec3d(100, 0, 0));
    EXPECT_FALSE(Path->Path()->InTravel());

    // A freed moved object is forgotten.
    delete Moved;
    Moved = nullptr;
    EXPECT_EQ(Path->ObjectToMove(), nullptr);
}

TEST_F(MovementRig, UpdateMovementReplacesEveryBehaviourAndCaptionsFollowTheLegs)
{
    class Other : public TGLBehaviour
    {
    };
    // A behaviour unrelated to the path, to show that starting clears the whole list and not just
    // an earlier movement.
    Moved->AddBehaviour(std::make_unique<Other>());
    Add(570000, 6210000, 0, 100, QStringLiteral("first"));
    Add(570100, 6210000, 0, 100, QStringLiteral("second"));
    Add(570200, 6210000, 0, 100, QStringLiteral("third"));
    Path->SetObjectToMove(Moved);
    Path->SetAlignDirection(false);
    Path->Start();
    EXPECT_EQ(Moved->BehaviourCount(), 1);
    EXPECT_NE(Moved->GetBehaviour<TekGLMovement>(), nullptr);
    StepTo(1);
    EXPECT_EQ(Global->ScreenText(), QStringLiteral("first"));
    // After 1.5 seconds at 100 units a second the object is at 150, on the leg that begins at the
    // second waypoint. A caption belongs to the leg that starts at its waypoint.
    StepTo(2.5);
    EXPECT_EQ(Global->ScreenText(), QStringLiteral("second"));
    Path->Stop();
    // Stop also takes the caption off the screen.
    EXPECT_EQ(Global->ScreenText(), QString());

    // Another movement taking over the object: the first no longer steers it.
    TekKvMovement other(&Scene);
    other.SetObjectToMove(Moved);
    // Replacing the behaviours deletes the one the first path had put on the object. That path
    // must notice, or its Movement() would point at freed memory.
    other.UpdateMovement();
    EXPECT_EQ(Path->Movement(), nullptr);
    EXPECT_NE(other.Movement(), nullptr);
    Path->Stop(); // harmless
}

TEST_F(MovementRig, TerrainHoldsTheObjectAboveTheGround)
{
    ProjectSettings()->SetVerticalScale(5);
    TekKvObject terrain(&Scene);
    // The reader is shared by all movements and captures the local terrain by reference, so it is
    // reset before this function ends. Returning false means no height is known for that object.
    TekKvMovement::SetTerrainHeightReader([&](TekKvObject *t, double, double, double &h) {
        if (t != &terrain)
            return false;
        h = 20 * 5; // elevation 20 in scene units
        return true;
    });
    Add(570000, 6210000, 0, 100);
    Add(570100, 6210000, 0, 100);
    Path->SetObjectToMove(Moved);
    Path->SetTerrain(&terrain);
    Path->SetUseTerrain(true);
    // The height is an elevation and is scaled like one: ground 100 plus 100 * 5 gives 600. The
    // waypoints are at 0, so the result comes from the terrain alone.
    Path->SetHeight(100);
    Path->Start();
    StepTo(1);
    StepTo(1.5);
    EXPECT_NEAR(Moved->Position().y(), 600, 1e-9);
    TekKvMovement::SetTerrainHeightReader({});
    Path->Stop();
    // The terrain is a local object and is about to be destroyed, while the path lives on.
    Path->SetTerrain(nullptr);
}

TEST_F(MovementRig, SplineTangentStartFacesTheFirstLeg)
{
    Add(570000, 6210000, 0, 100);
    Add(570000, 6209000, 0, 100);                               // to the south: scene +Z
    EXPECT_EQ(Path->SplineTangentStart(), osg::Vec3f(0, 0, 0)); // no behaviour yet
    Path->SetObjectToMove(Moved);
    // Creates the behaviour without starting the travel, which is enough for a tangent.
    Path->UpdateMovement();
    const osg::Vec3f t = Path->SplineTangentStart();
    // The tangent is the whole first leg, 6210000 - 6209000 = 1000 long, not a unit vector.
    EXPECT_NEAR(t.z(), 1000, 1e-3);
    EXPECT_EQ(Path->Movement()->ActivePathIndex(), 0);
}

TEST_F(MovementRig, XmlRoundTrip)
{
    Path->SetNodeSize(12.5);
    Path->SetHandleVisible(true);
    Path->SetHandleRadius(25);
    // Brings the marker in line with the sphere before saving: 25 * 1.5 = 37.5.
    Path->UpdateSettings();
    Add(571234.56, 6209876.54, 12.34, 250, QStringLiteral("Start here"));
    Add(571300, 6209900, -5, 500, QString());

    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("Object"));
    doc.appendChild(root);
    Path->SaveXML(doc, root);
    const QDomElement wps = root.firstChildElement(QStringLiteral("WayPoints"));
    ASSERT_FALSE(wps.isNull());
    const QDomElement first = wps.firstChildElement(QStringLiteral("WayPoint"));
    // Coordinates and speeds are written with one decimal and sizes with two, so 571234.56 becomes
    // 571234.6. The loaded values are compared with the rounded ones.
    EXPECT_EQ(first.firstChildElement(QStringLiteral("X")).text(), QStringLiteral("571234.6"));
    EXPECT_EQ(first.firstChildElement(QStringLiteral("Speed")).text(), QStringLiteral("250.0"));
    EXPECT_EQ(root.firstChildElement(QStringLiteral("MarkerRadius")).text(), QStringLiteral("37.50"));
    EXPECT_EQ(root.firstChildElement(QStringLiteral("NodeRadius")).text(), QStringLiteral("12.50"));

    TekKvMovement loaded(&Scene);
    Scene.Objects()->AddChild(&loaded);
    // A waypoint from before the load has to disappear: the count afterwards is 2, not 3.
    loaded.AddWaypoint();
    loaded.LoadXML(doc, root);
    // Called after LoadXML, as the final step of loading, before the spheres and lines are
    // checked.
    loaded.AfterLoadObject();
    ASSERT_EQ(loaded.WaypointCount(), 2);
    EXPECT_NEAR(loaded.Waypoint(0)->Easting(), 571234.6, 1e-6);
    EXPECT_NEAR(loaded.Waypoint(0)->Northing(), 6209876.5, 1e-6);
    EXPECT_NEAR(loaded.Waypoint(0)->Elevation(), 12.3, 1e-9);
    EXPECT_NEAR(loaded.Waypoint(0)->OrigElevation(), 12.3, 1e-9);
    EXPECT_EQ(loaded.Waypoint(0)->Speed(), 250);
    EXPECT_EQ(loaded.Waypoint(0)->Text(), QStringLiteral("Start here"));
    EXPECT_EQ(loaded.Waypoint(1)->Text(), QString());
    EXPECT_EQ(loaded.NodeSize(), 12.5);
    EXPECT_TRUE(loaded.HandleVisible());
    EXPECT_EQ(loaded.HandleRadius(), 25);
    EXPECT_EQ(loaded.MarkerRadius(), 37.5);
    EXPECT_EQ(loaded.Waypoint(1)->Radius(), 25);
    EXPECT_EQ(loaded.GLLines()->NodeAt(loaded.GLLines()->NodeCount() - 1), loaded.Waypoint(1)->Position());

    // Without "WayPoints" the path is empty; any child name counts as a waypoint.
    QDomDocument doc2;
    QDomElement root2 = doc2.createElement(QStringLiteral("Object"));
    doc2.appendChild(root2);
    // Loading replaces what is there even when the element is missing, so the two waypoints from
    // above are gone.
    loaded.LoadXML(doc2, root2);
    EXPECT_EQ(loaded.WaypointCount(), 0);
    QDomElement list = doc2.createElement(QStringLiteral("WayPoints"));
    root2.appendChild(list);
    // This entry has a different name and just an X; the missing values do not stop it from being
    // read.
    QDomElement odd = doc2.createElement(QStringLiteral("Point"));
    list.appendChild(odd);
    QDomElement x = doc2.createElement(QStringLiteral("X"));
    x.appendChild(doc2.createTextNode(QStringLiteral("570010.5")));
    odd.appendChild(x);
    loaded.LoadXML(doc2, root2);
    ASSERT_EQ(loaded.WaypointCount(), 1);
    EXPECT_NEAR(loaded.Waypoint(0)->Easting(), 570010.5, 1e-9);
    // A local object has to leave the scene before it is destroyed.
    Scene.Objects()->Remove(&loaded);
}

TEST_F(MovementRig, RegisteredByName)
{
    // The class can be created by name once it has been registered. The caller owns the object it
    // gets.
    RegisterMovementKvObjectClasses();
    std::unique_ptr<TekKvObject> o(CreateKvObjectByClassName(QStringLiteral("TekKvMovement"), nullptr));
    ASSERT_NE(o, nullptr);
    EXPECT_NE(dynamic_cast<TekKvMovement *>(o.get()), nullptr);
}

namespace {
// Waypoints can be dragged while a tool of type ttDefault is active; this one supplies the type
// and nothing else.
class DefaultTool : public TekKvToolBase
{
public:
    DefaultTool() : TekKvToolBase(TekKvToolType::ttDefault, 0) {}
};
} // namespace

TEST_F(MovementRig, DraggingWaypointsMovesThemOnTheScenePlanes)
{
    TekWaypoint *a = Add(570000, 6210000, 0);
    TekWaypoint *b = Add(570100, 6210000, 0);
    // A viewer whose pointer ray meets the planes at X = column, Z = row; the
    // vertical plane at height = -row.
    SetScreenPlaneIntersector([](int x, int y, bool horizontal, double plane, osg::Vec3d &p) {
        p = horizontal ? osg::Vec3d(x, plane, y) : osg::Vec3d(x, -y, plane);
        return true;
    });
    Global->SetActiveTool(std::make_shared<DefaultTool>());

    // The viewer talks to the picked sphere; the sphere passes it on to its movement.
    IekKvMouseObjectEvents *picked = b;
    EXPECT_TRUE(picked->MouseMovable());
    // The press records where the ray meets the plane, here (10, 10). Moves are applied as
    // differences from there, so b goes from 100 to 105 and does not jump to the pointer.
    picked->MouseDown(Qt::LeftButton, TShiftState{}, 10, 10);
    picked->MouseMove(TShiftState{}, 15, 30); // 5 east, 20 south
    EXPECT_NEAR(b->Position().x(), 105, 1e-9);
    EXPECT_NEAR(b->Position().z(), 20, 1e-9);
    EXPECT_NEAR(a->Position().x(), 0, 1e-9);
    // With Alt: up and down on the vertical plane.
    Path->WaypointMouseMove(b, TShiftState{TShiftStateItem::ssAlt}, 15, 30);
    Path->WaypointMouseMove(b, TShiftState{TShiftStateItem::ssAlt}, 15, 20);
    EXPECT_NEAR(b->Position().y(), 10, 1e-9);
    // With Ctrl: every waypoint.
    Path->WaypointMouseMove(b, TShiftState{TShiftStateItem::ssCtrl}, 15, 20);
    Path->WaypointMouseMove(b, TShiftState{TShiftStateItem::ssCtrl}, 25, 20);
    EXPECT_NEAR(a->Position().x(), 10, 1e-9);
    EXPECT_NEAR(b->Position().x(), 115, 1e-9);
    // The connecting line must follow the dragged spheres.
    EXPECT_EQ(Path->GLLines()->NodeAt(0), a->Position());

    // Pressing something that is no sphere drags nothing; another tool drags nothing.
    b->GLDodecahedron()->MouseDown(Qt::LeftButton, TShiftState{}, 0, 0);
    b->GLDodecahedron()->MouseMove(TShiftState{}, 50, 50);
    EXPECT_NEAR(b->Position().x(), 115, 1e-9);
    // Without an active tool neither the press nor the move has an effect, even when sent straight
    // to the path.
    Global->SetActiveTool(nullptr);
    Path->WaypointMouseDown(b, Qt::LeftButton, TShiftState{}, 0, 0);
    Path->WaypointMouseMove(b, TShiftState{}, 50, 50);
    EXPECT_NEAR(b->Position().x(), 115, 1e-9);
    // The intersector is shared by the whole program, so it must not stay set for other tests.
    SetScreenPlaneIntersector({});
}

TEST_F(MovementRig, AMovedCameraLooksAlongItsTravel)
{
    TekKvCamera camera(&Scene);
    Scene.Objects()->AddChild(&camera);
    TekWaypoint *a = Add(570000, 6210000, 0, 100);
    TekWaypoint *b = Add(571000, 6210000, 0, 100); // east
    Path->SetObjectToMove(&camera);
    Path->Start();
    StepTo(1);
    StepTo(2);
    // The compass angle counts from north through east, so travelling east is 90 degrees.
    EXPECT_NEAR(camera.CompasAngle(), 90, 1e-4);
    EXPECT_EQ(camera.BehaviourCount(), 1);
    // Northwards, horizontally only.
    b->SetNorthing(6211000);
    b->SetEasting(570000);
    // The leg now also climbs by 100; with the horizontal setting this slope must not enter the
    // viewing direction.
    b->SetElevation(100);
    Path->SetAlignDirectionXYOnly(true);
    // Starting again builds the path from the changed waypoints.
    Path->Start();
    StepTo(3);
    StepTo(4);
    // North can come out as just above 0 or just below 360. The shift maps both close to 0:
    // 359.9999 becomes -0.0001.
    EXPECT_NEAR(std::fmod(camera.CompasAngle() + 180, 360) - 180, 0, 1e-4);
    (void)a;

    // Pointing at an object: not turned.
    TGLDummyCube target(&Scene);
    camera.SetPointToObject(&target);
    const double before = camera.CompasAngle();
    // Five seconds at 100 units a second is about half of the path, so the camera is still
    // travelling when its angle is compared.
    Path->Start();
    StepTo(30);
    StepTo(35);
    EXPECT_NEAR(camera.CompasAngle(), before, 1e-9);
    Path->Stop();
    // The target is destroyed before the camera, so the camera must let go of it first.
    camera.SetPointToObject(nullptr);
    Scene.Objects()->Remove(&camera);
}
