// The 3D viewer: keyboard and button navigation, rays onto scene planes,
// picking and the routing of mouse events to clickable objects. Everything
// here runs without a GL context (rays and picks are computed on the node tree).
#include "CameraTestFixtures.h"

#include "kvCameraViewerLink.h"
#include "kvGLWrappers.h"
#include "kvKalvoraViewer.h"
#include "kvObjectUtils.h"
#include "kvToolBase.h"
#include "scene/kvGLCadencer.h"
#include "scene/kvGLCamera.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QOpenGLContext>
#include <QPainter>

#include <cmath>

using namespace cameratest;

namespace {

constexpr double kE0 = 501000, kN0 = 6201000, kZ0 = 100;

class KalvoraViewerTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        FCamera = new TekKvCamera;
        FCamera->SetEasting(kE0);
        FCamera->SetNorthing(kN0);
        FCamera->SetElevation(kZ0);
        FCamera->SetCompasAngle(0);
        FCamera->SetVerticalAngle(0);
        FViewer = std::make_unique<TekKalvoraViewer>();
        FViewer->SetSize(200, 100);
        FViewer->SetKvCamera(FCamera);
        FViewer->SpeedSlow = 100;
        FViewer->SpeedFast = 300;
        FViewer->RotateSpeedSlow = 50;
        FViewer->RotateSpeedFast = 150;
        FViewer->ScrollWeelSlow = 300;
        FViewer->ScrollWeelFast = 900;
        FGlobal->SetKalvoraViewer(FViewer.get());
    }
    void TearDown() override
    {
        FViewer.reset();
        delete FCamera;
        TekKalvoraViewerServices::Instance() = TekKalvoraViewerServices();
        CameraTest::TearDown();
    }

    // One frame of 0.1 s: d = 100 m slow, 300 m fast; r = 5 degrees slow, 15 fast.
    void Frame() { FViewer->DoProgress(0.1); }

    TekKvCamera *FCamera = nullptr;
    std::unique_ptr<TekKalvoraViewer> FViewer;
};

// ---- keyboard and buttons ---------------------------------------------------------

TEST_F(KalvoraViewerTest, MovesAreMetresAlongTheHeading)
{
    struct Case
    {
        const char *Name;
        double Heading, Tilt;
        std::function<void(TekKalvoraViewer &)> Hold;
        double DE, DN, DZ;
    };
    const double c30 = std::cos(30 * M_PI / 180);
    const Case cases[] = {
        {"forward north", 0, 0, [](TekKalvoraViewer &v) { v.Keys().Up = true; }, 0, 100, 0},
        {"button forward", 0, 0, [](TekKalvoraViewer &v) { v.FlyUp = true; }, 0, 100, 0},
        {"back", 0, 0, [](TekKalvoraViewer &v) { v.Keys().Down = true; }, 0, -100, 0},
        {"left looking north", 0, 0, [](TekKalvoraViewer &v) { v.Keys().Left = true; }, -100, 0, 0},
        {"right looking east", 90, 0, [](TekKalvoraViewer &v) { v.FlyRight = true; }, 0, -100, 0},
        {"forward east", 90, 0, [](TekKalvoraViewer &v) { v.Keys().Up = true; }, 100, 0, 0},
        {"tilted: cos(tilt)", 0, -30, [](TekKalvoraViewer &v) { v.Keys().Up = true; }, 0, 100 * c30, 0},
        {"fast with shift", 0, 0, [](TekKalvoraViewer &v) { v.Keys().Up = v.Keys().Shift = true; }, 0, 300, 0},
        {"fast button", 0, 0, [](TekKalvoraViewer &v) { v.FlyDown = v.FlyFast = true; }, 0, -300, 0},
        {"alt stops arrows", 0, 0, [](TekKalvoraViewer &v) { v.Keys().Left = v.Keys().Alt = true; }, 0, 0, 0},
        {"alt up climbs", 0, 0, [](TekKalvoraViewer &v) { v.Keys().Up = v.Keys().Alt = true; }, 0, 0, 100},
        {"ctrl alt up climbs only", 0, 0,
         [](TekKalvoraViewer &v) { v.Keys().Up = v.Keys().Alt = v.Keys().Ctrl = true; }, 0, 0, 100},
        {"page up", 0, 0, [](TekKalvoraViewer &v) { v.Keys().PageUp = true; }, 0, 0, 100},
        {"page up and A", 0, 0, [](TekKalvoraViewer &v) { v.Keys().PageUp = v.Keys().KeyA = true; }, 0, 0, 200},
        {"Z", 0, 0, [](TekKalvoraViewer &v) { v.Keys().KeyZ = true; }, 0, 0, -100},
        {"held elevation button counts twice", 0, 0, [](TekKalvoraViewer &v) { v.FlyElevUp = true; }, 0, 0, 200},
        {"zoom wins over height", 0, 0, [](TekKalvoraViewer &v) { v.Keys().NumPlus = v.Keys().PageUp = true; }, 0, 150,
         0},
        {"zoom out", 0, 0, [](TekKalvoraViewer &v) { v.FlyZoomOut = true; }, 0, -150, 0},
        {"fast zoom with shift", 0, 0, [](TekKalvoraViewer &v) { v.Keys().NumPlus = v.Keys().Shift = true; }, 0, 450,
         0},
        {"zoom button ignores Fast", 0, 0, [](TekKalvoraViewer &v) { v.FlyZoomIn = v.FlyFast = true; }, 0, 150, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.Name);
        FCamera->SetEasting(kE0);
        FCamera->SetNorthing(kN0);
        FCamera->SetElevation(kZ0);
        FCamera->SetCompasAngle(k.Heading);
        FCamera->SetVerticalAngle(k.Tilt);
        FViewer->Keys() = TekViewerKeyState();
        for (int d = 0; d <= int(TekFlyDirection::ekFlyZoomOut); ++d)
            FViewer->FlyFlag(TekFlyDirection(d)) = false;
        FViewer->FlyFast = false;
        k.Hold(*FViewer);
        Frame();
        EXPECT_NEAR(FCamera->Easting() - kE0, k.DE, 1e-6);
        EXPECT_NEAR(FCamera->Northing() - kN0, k.DN, 1e-6);
        EXPECT_NEAR(FCamera->Elevation() - kZ0, k.DZ, 1e-6);
        EXPECT_NEAR(std::remainder(FCamera->CompasAngle() - k.Heading, 360.0), 0, 1e-6);
    }
}

TEST_F(KalvoraViewerTest, HeightIsDividedByTheVerticalScale)
{
    ProjectSettings()->SetVerticalScale(4);
    FCamera->SetElevation(kZ0);
    FViewer->Keys().PageUp = true;
    Frame();
    EXPECT_NEAR(FCamera->Elevation(), kZ0 + 100.0 / 4, 1e-6);
    EXPECT_NEAR(FCamera->Position().y(), kZ0 * 4 + 100, 1e-6);
}

TEST_F(KalvoraViewerTest, TurningAndTilting)
{
    struct Case
    {
        const char *Name;
        std::function<void(TekKalvoraViewer &)> Hold;
        double DHeading, DTilt, DN;
    };
    const Case cases[] = {
        {"ctrl left turns left 1.5 r", [](TekKalvoraViewer &v) { v.Keys().Ctrl = v.Keys().Left = true; }, -7.5, 0, 0},
        {"ctrl right", [](TekKalvoraViewer &v) { v.Keys().Ctrl = v.Keys().Right = true; }, 7.5, 0, 0},
        {"ctrl up: nose down", [](TekKalvoraViewer &v) { v.Keys().Ctrl = v.Keys().Up = true; }, 0, -5, 0},
        {"button rotate up: nose down", [](TekKalvoraViewer &v) { v.FlyRotateUp = true; }, 0, -5, 0},
        {"button rotate down: nose up", [](TekKalvoraViewer &v) { v.FlyRotateDown = true; }, 0, 5, 0},
        {"ctrl up+left: turn and tilt, no move",
         [](TekKalvoraViewer &v) { v.Keys().Ctrl = v.Keys().Up = v.Keys().Left = true; }, -7.5, -5, 0},
        {"up+left: forward and 0.6 r left", [](TekKalvoraViewer &v) { v.Keys().Up = v.Keys().Left = true; }, -3, 0,
         100},
        {"up+right with shift: 0.3 r of the fast r",
         [](TekKalvoraViewer &v) { v.Keys().Up = v.Keys().Right = v.Keys().Shift = true; }, 4.5, 0, 300},
        {"button up-right", [](TekKalvoraViewer &v) { v.FlyUpRight = true; }, 3, 0, 100},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.Name);
        FCamera->SetNorthing(kN0);
        FCamera->SetCompasAngle(20);
        FCamera->SetVerticalAngle(-10);
        FViewer->Keys() = TekViewerKeyState();
        FViewer->FlyRotateUp = FViewer->FlyRotateDown = FViewer->FlyUpRight = false;
        k.Hold(*FViewer);
        const double n0 = FCamera->Northing();
        Frame();
        EXPECT_NEAR(FCamera->CompasAngle(), 20 + k.DHeading, 1e-6);
        EXPECT_NEAR(FCamera->VerticalAngle(), -10 + k.DTilt, 1e-6);
        // The forward move goes along the heading before the turn.
        const double moved = (FCamera->Northing() - n0) / std::cos(20 * M_PI / 180) / std::cos(10 * M_PI / 180);
        EXPECT_NEAR(moved, k.DN, 1e-6);
        EXPECT_TRUE(FGlobal->Navigating());
    }
}

TEST_F(KalvoraViewerTest, TheFlyExtentStopsHorizontalMovesAndZooms)
{
    const TqmExtent &fly = ProjectSettings()->FlyExtent();
    ASSERT_TRUE(ProjectSettings()->UseFlyExtent());
    FCamera->SetCompasAngle(90);
    FCamera->SetEasting(fly.MaxX() - 30);
    FViewer->Keys().Up = true;
    Frame();
    EXPECT_DOUBLE_EQ(FCamera->Easting(), fly.MaxX());
    // A zoom towards the outside stops at the edge too; one inwards goes on.
    FViewer->Keys() = TekViewerKeyState();
    FViewer->FlyZoomIn = true;
    Frame();
    EXPECT_DOUBLE_EQ(FCamera->Easting(), fly.MaxX());
    FViewer->FlyZoomIn = false;
    FViewer->FlyZoomOut = true;
    Frame();
    EXPECT_NEAR(FCamera->Easting(), fly.MaxX() - 150, 1e-6);
}

TEST_F(KalvoraViewerTest, PointingAtAnObjectMovesInMapDirections)
{
    auto *target = new TGLDummyCube;
    target->SetPosition(EastingToSceneX(kE0 + 1000), 0, NorthingToSceneZ(kN0));
    FCamera->SetPointToObject(target);
    FCamera->SetPointToHorizOnly(true);
    ASSERT_TRUE(FCamera->PointToObjectActive());
    FCamera->SetCompasAngle(0);
    FViewer->Keys().Up = true;
    Frame();
    EXPECT_NEAR(FCamera->Northing(), kN0 + 100, 1e-6);
    EXPECT_NEAR(FCamera->Easting(), kE0, 1e-6);
    // The heading was reset towards the object (east, slightly south of it now).
    const double expected = 90 + std::atan2(100, 1000) * 180 / M_PI;
    EXPECT_NEAR(FCamera->CompasAngle(), expected, 1e-6);
    FCamera->SetPointToObject(nullptr);
    delete target;
}

TEST_F(KalvoraViewerTest, NothingMovesWithoutCameraBlockedOrFrozen)
{
    FGlobal->SetNavigating(true);
    FViewer->SetKvCamera(nullptr);
    FViewer->Keys().Up = true;
    Frame();
    FViewer->Zoom(true);
    EXPECT_FALSE(FGlobal->Navigating());
    EXPECT_DOUBLE_EQ(FCamera->Northing(), kN0);

    FViewer->SetKvCamera(FCamera);
    FViewer->SpeedSlow = 100; // binding applied the camera's own speeds
    FGlobal->SetNavigationBlocked(true);
    Frame();
    EXPECT_DOUBLE_EQ(FCamera->Northing(), kN0);
    FGlobal->SetNavigationBlocked(false);

    FViewer->Frozen = true;
    FGlobal->SetAutoFreezeViewers(true);
    Frame();
    EXPECT_DOUBLE_EQ(FCamera->Northing(), kN0);
    FGlobal->SetAutoFreezeViewers(false);
    Frame();
    EXPECT_NEAR(FCamera->Northing(), kN0 + 100, 1e-6);
    EXPECT_TRUE(FGlobal->Navigating());
    // A frame without input is not a navigated frame.
    FViewer->Keys() = TekViewerKeyState();
    Frame();
    EXPECT_FALSE(FGlobal->Navigating());
}

TEST_F(KalvoraViewerTest, FlightButtonsHoldTheirFlag)
{
    TekKalvoraFlightControl button;
    button.setToolTip(QStringLiteral("Move up (ALT + UP)"));
    button.FlyDirection = TekFlyDirection::ekFlyElevUp;
    button.SetKalvoraViewer(FViewer.get());
    button.Press();
    EXPECT_TRUE(FViewer->FlyElevUp);
    EXPECT_TRUE(button.toolTip().isEmpty());
    Frame();
    EXPECT_NEAR(FCamera->Elevation(), kZ0 + 200, 1e-6);
    button.Release();
    EXPECT_FALSE(FViewer->FlyElevUp);
    EXPECT_EQ(button.toolTip(), QStringLiteral("Move up (ALT + UP)"));
}

// ---- rays onto scene planes -------------------------------------------------------

TEST_F(KalvoraViewerTest, RaysMeetScenePlanes)
{
    // Looking north, 45 degrees down, from 100 m above sea level: the centre
    // of the view looks at the point 100 m north at elevation 0 (the eye is
    // one unit behind the look-at point, on the same line).
    FCamera->SetVerticalAngle(-45);
    osg::Vec3d p;
    ASSERT_TRUE(FViewer->ScreenVectorIntersectWithPlaneXZ(100, 50, 0, p));
    EXPECT_NEAR(SceneXToEasting(p.x()), kE0, 1e-6);
    EXPECT_NEAR(SceneZToNorthing(p.z()), kN0 + 100, 1e-6);
    EXPECT_DOUBLE_EQ(p.y(), 0);
    // Lower in the view lies nearer; to the right lies east.
    ASSERT_TRUE(FViewer->ScreenVectorIntersectWithPlaneXZ(150, 90, 0, p));
    EXPECT_LT(SceneZToNorthing(p.z()), kN0 + 100);
    EXPECT_GT(SceneXToEasting(p.x()), kE0);
    // The vertical plane 50 m north is met at elevation 50.
    ASSERT_TRUE(FViewer->ScreenVectorIntersectWithPlaneXY(100, 50, NorthingToSceneZ(kN0 + 50), p));
    EXPECT_NEAR(SceneYToElevation(p.y()), 50, 1e-6);
    // A plane behind the eye or parallel to the ray is not met.
    EXPECT_FALSE(FViewer->ScreenVectorIntersectWithPlaneXZ(100, 50, ElevationToSceneY(500), p));
    FCamera->SetVerticalAngle(0);
    EXPECT_FALSE(FViewer->ScreenVectorIntersectWithPlaneXZ(100, 50, 0, p));

    // The scene objects ask the current viewer.
    FCamera->SetVerticalAngle(-45);
    ASSERT_TRUE(ScreenPointToPlaneXZ(100, 50, 0, p));
    EXPECT_NEAR(SceneZToNorthing(p.z()), kN0 + 100, 1e-6);
    FGlobal->SetKalvoraViewer(nullptr);
    EXPECT_FALSE(ScreenPointToPlaneXZ(100, 50, 0, p));
}

// ---- picking and mouse routing ---------------------------------------------------------

// A clickable box that records the events it gets.
class RecordingCube : public TekGLMouseObject<TGLCube>
{
public:
    explicit RecordingCube(QStringList &ALog, bool AMovable) : FLog(ALog), FMovable(AMovable)
    {
        OnMouseDown = [this](TGLBaseSceneObject *, Qt::MouseButton, TShiftState, int X, int Y) {
            FLog << QStringLiteral("down %1,%2").arg(X).arg(Y);
        };
        OnMouseMove = [this](TGLBaseSceneObject *, TShiftState, int X, int Y) {
            FLog << QStringLiteral("move %1,%2").arg(X).arg(Y);
        };
        OnMouseUp = [this](TGLBaseSceneObject *, Qt::MouseButton, TShiftState, int X, int Y) {
            FLog << QStringLiteral("up %1,%2").arg(X).arg(Y);
        };
        OnMouseDblClick = [this](TGLBaseSceneObject *) { FLog << QStringLiteral("dblclick"); };
    }
    bool MouseMovable() override { return FMovable; }

private:
    QStringList &FLog;
    bool FMovable;
};

class TestTool : public TekKvToolBase
{
public:
    explicit TestTool(TekKvToolType AType) : TekKvToolBase(AType, 0) {}
};

class KalvoraViewerPickTest : public KalvoraViewerTest
{
protected:
    void SetUp() override
    {
        KalvoraViewerTest::SetUp();
        FScene = std::make_unique<TGLScene>();
        FScene->Objects()->AddChild(FCamera);
        FCamera->SetEasting(kE0);
        FCamera->SetNorthing(kN0);
        FCamera->SetElevation(kZ0);
    }
    void TearDown() override
    {
        FScene->Objects()->Remove(FCamera);
        KalvoraViewerTest::TearDown();
        FScene.reset();
    }
    // A 20 m box 200 m north of the camera, its centre at the camera's height.
    RecordingCube *AddCube(bool AMovable)
    {
        auto *cube = new RecordingCube(FLog, AMovable);
        cube->SetCubeWidth(20);
        cube->SetCubeHeight(20);
        cube->SetCubeDepth(20);
        cube->SetPosition(EastingToSceneX(kE0), ElevationToSceneY(kZ0), NorthingToSceneZ(kN0 + 200));
        FScene->Objects()->AddChild(cube);
        return cube;
    }
    static TShiftState Left() { return TShiftState{TShiftStateItem::ssLeft}; }

    std::unique_ptr<TGLScene> FScene;
    QStringList FLog;
};

TEST_F(KalvoraViewerPickTest, PressDragReleaseGoToTheMovableObject)
{
    RecordingCube *cube = AddCube(true);
    FViewer->MouseDown(Qt::LeftButton, Left(), 100, 50);
    // The camera's own body sits in the line of sight but is not drawn in its own view.
    EXPECT_EQ(FViewer->PickedObject(), cube);
    EXPECT_TRUE(FViewer->DraggingObject());
    EXPECT_TRUE(FViewer->MouseIsDown());
    EXPECT_TRUE(FGlobal->NavigatingMouse());
    // The ray hit the south face of the box, 190 m north.
    EXPECT_NEAR(SceneZToNorthing(FViewer->PickedPoint().z()), kN0 + 190, 1e-4);
    EXPECT_NEAR(FViewer->PickedNormal().z(), 1, 1e-6);
    EXPECT_NEAR(FViewer->PickedPoint().w(), 1, 1e-12);

    const double heading = FCamera->CompasAngle();
    FViewer->MouseMove(Left(), 110, 55);
    EXPECT_NEAR(FCamera->CompasAngle(), heading, 1e-9); // dragging an object does not turn the view
    FViewer->MouseUp(Qt::LeftButton, Left(), 110, 55);
    EXPECT_FALSE(FViewer->DraggingObject());
    EXPECT_FALSE(FViewer->MouseIsDown());
    EXPECT_FALSE(FGlobal->NavigatingMouse());
    EXPECT_EQ(FLog,
              (QStringList{QStringLiteral("down 100,50"), QStringLiteral("move 110,55"), QStringLiteral("up 110,55")}));
    EXPECT_EQ(FViewer->LastMouseUp(), QPoint(110, 55));
}

TEST_F(KalvoraViewerPickTest, LeftDragOverAFixedObjectTurnsTheView)
{
    AddCube(false);
    FCamera->SetCompasAngle(0);
    FViewer->MouseDown(Qt::LeftButton, Left(), 100, 50);
    EXPECT_FALSE(FViewer->DraggingObject());
    FViewer->MouseMove(Left(), 110, 50); // ten pixels right: ten degrees right
    EXPECT_NEAR(std::remainder(FCamera->CompasAngle() - 10, 360.0), 0, 1e-6);
    FViewer->MouseUp(Qt::LeftButton, Left(), 110, 50);
    // The release picks again: the box has left the centre line, the ray still hits it.
    EXPECT_EQ(FLog.first(), QStringLiteral("down 100,50"));
}

TEST_F(KalvoraViewerPickTest, CleanClicksFeedTheDigitizer)
{
    AddCube(false);
    QList<osg::Vec3d> points;
    TekKalvoraViewerServices::Instance().AddToolPoint = [&](TekKvToolType, double e, double n, double z) {
        points << osg::Vec3d(e, n, z);
    };
    FGlobal->SetActiveTool(std::make_shared<TestTool>(TekKvToolType::ttDigitizer));
    struct Click
    {
        QPoint Down, Up;
        bool Adds;
    };
    const Click clicks[] = {
        {{100, 50}, {101, 51}, true},  // within 2 pixels of the press
        {{100, 50}, {100, 50}, false}, // within 2 pixels of the previous release
        {{104, 50}, {104, 50}, true},  // away from the previous release
        {{100, 50}, {102, 50}, false}, // released 2 pixels from the press
        {{100, 80}, {100, 80}, false}, // nothing under the mouse
    };
    int expected = 0;
    for (const Click &c : clicks) {
        FViewer->MouseDown(Qt::LeftButton, Left(), c.Down.x(), c.Down.y());
        FViewer->MouseUp(Qt::LeftButton, Left(), c.Up.x(), c.Up.y());
        expected += c.Adds ? 1 : 0;
        EXPECT_EQ(points.size(), expected) << c.Down.x() << "," << c.Down.y() << " -> " << c.Up.x();
    }
    ASSERT_FALSE(points.isEmpty());
    EXPECT_NEAR(points.first().y(), kN0 + 190, 1e-3);
    // Released one pixel right of and below the centre: a little east and lower.
    EXPECT_GT(points.first().x(), kE0);
    EXPECT_LT(points.first().x(), kE0 + 2);
    EXPECT_LT(points.first().z(), kZ0);
    EXPECT_GT(points.first().z(), kZ0 - 2);
}

TEST_F(KalvoraViewerPickTest, DoubleClickGoesToTheToolOrTheObject)
{
    AddCube(false);
    QList<TekKvToolType> toolClicks;
    TekKalvoraViewerServices::Instance().ToolDblClick = [&](TekKvToolType t) { toolClicks << t; };
    FViewer->MouseDown(Qt::LeftButton, Left(), 100, 50);
    FViewer->MouseUp(Qt::LeftButton, Left(), 100, 50);
    FGlobal->SetActiveTool(std::make_shared<TestTool>(TekKvToolType::ttMeasure));
    FViewer->DblClick();
    EXPECT_EQ(toolClicks, (QList<TekKvToolType>{TekKvToolType::ttMeasure}));
    EXPECT_FALSE(FLog.contains(QStringLiteral("dblclick")));

    FGlobal->SetActiveTool(std::make_shared<TestTool>(TekKvToolType::ttDefault));
    FViewer->DblClick();
    EXPECT_TRUE(FLog.contains(QStringLiteral("dblclick")));
    // The press that follows a double click taken by an object does not navigate.
    FGlobal->SetNavigatingMouse(false);
    FViewer->MouseDown(Qt::LeftButton, Left(), 100, 50);
    EXPECT_FALSE(FGlobal->NavigatingMouse());
}

TEST_F(KalvoraViewerPickTest, TheShortcutMenuKeepsItsObjectPicked)
{
    RecordingCube *cube = AddCube(false);
    const TShiftState right = TShiftState{TShiftStateItem::ssRight};
    FViewer->MouseDown(Qt::RightButton, right, 100, 50);
    FViewer->SetPopupShowing(true);
    FViewer->MouseUp(Qt::RightButton, right, 100, 50);
    EXPECT_EQ(FViewer->PickedObject(), cube);
    // A left press on empty space while the menu shows keeps the object.
    FViewer->MouseDown(Qt::LeftButton, Left(), 100, 90);
    EXPECT_EQ(FViewer->PickedObject(), cube);
    FViewer->SetPopupShowing(false);
    EXPECT_TRUE(FViewer->PopupShowing()); // for 100 ms more
    QElapsedTimer wait;
    wait.start();
    while (wait.elapsed() < 250)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(FViewer->PopupShowing());
    FViewer->MouseDown(Qt::LeftButton, Left(), 100, 90);
    EXPECT_EQ(FViewer->PickedObject(), nullptr);
}

TEST_F(KalvoraViewerPickTest, CoordinateStatusText)
{
    AddCube(false);
    FViewer->MouseMove(TShiftState(), 100, 50);
    FViewer->InfoTimerTimer();
    EXPECT_EQ(FGlobal->StatusText(), QStringLiteral("X: 501000.0  Y: 6201190.0  Z: 100.0"));
    FViewer->MouseMove(TShiftState(), 100, 90);
    FViewer->InfoTimerTimer();
    EXPECT_EQ(FGlobal->StatusText(), QString());
}

TEST_F(KalvoraViewerPickTest, EditorFormsGetMovesAndReleases)
{
    AddCube(false);
    struct Editor : IekKvMouseEditorEvents
    {
        QStringList Log;
        void ViewerMouseMove(TShiftState, int X, int Y, TGLBaseSceneObject *o) override
        {
            Log << QStringLiteral("move %1,%2 %3").arg(X).arg(Y).arg(o != nullptr);
        }
        void ViewerMouseUp(Qt::MouseButton, TShiftState, int X, int Y, double, double N, double,
                           TGLBaseSceneObject *) override
        {
            Log << QStringLiteral("up %1,%2 %3").arg(X).arg(Y).arg(qRound(N - kN0));
        }
    } editor;
    TekKalvoraViewerServices::Instance().ActiveMouseEditor = [&] { return &editor; };
    const TShiftState middle = TShiftState{TShiftStateItem::ssMiddle};
    FViewer->MouseDown(Qt::MiddleButton, middle, 100, 50);
    FViewer->MouseMove(middle, 101, 50);
    FViewer->MouseUp(Qt::MiddleButton, middle, 101, 50);
    EXPECT_EQ(editor.Log, (QStringList{QStringLiteral("move 101,50 1"), QStringLiteral("up 101,50 190")}));
}

TEST_F(KalvoraViewerTest, CompassPointsNorth)
{
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::black);
    FCamera->SetCompasAngle(0);
    {
        QPainter p(&image);
        FViewer->DrawCompass(p);
    }
    // Looking north the red half points up from the centre (160, 40).
    EXPECT_EQ(QColor(image.pixel(160, 22)), QColor(Qt::red));
    EXPECT_EQ(QColor(image.pixel(160, 58)), QColor(Qt::white));
    image.fill(Qt::black);
    FCamera->SetCompasAngle(90);
    {
        QPainter p(&image);
        FViewer->DrawCompass(p);
    }
    // Looking east north is to the left.
    EXPECT_EQ(QColor(image.pixel(142, 40)), QColor(Qt::red));
}

} // namespace

namespace {

// Draws through the bound camera where the platform gives a GL context.
TEST_F(KalvoraViewerTest, RendersTheBackgroundAndTheScene)
{
    {
        QOpenGLContext probe;
        if (!probe.create())
            GTEST_SKIP() << "no OpenGL context here";
    }
    TGLScene scene;
    scene.Objects()->AddChild(FCamera);
    auto *cube = new TGLCube;
    cube->SetCubeWidth(50);
    cube->SetCubeHeight(50);
    cube->SetCubeDepth(5);
    cube->SetPosition(EastingToSceneX(kE0), ElevationToSceneY(kZ0), NorthingToSceneZ(kN0 + 100));
    scene.Objects()->AddChild(cube);
    FViewer->Buffer().BackgroundColor = kv::rgbColor(0, 0, 255);
    int rendered = 0;
    QObject::connect(FViewer.get(), &TekKalvoraViewer::KvCameraChanged, [&] { ++rendered; });
    FViewer->show();
    const QImage image = FViewer->grabFramebuffer();
    FViewer->hide();
    scene.Objects()->Remove(FCamera);
    if (image.isNull() || !FViewer->context() || !FViewer->context()->isValid())
        GTEST_SKIP() << "the view got no GL context";
    EXPECT_GT(rendered, 0);
    const QColor corner = image.pixelColor(2, 2);
    EXPECT_EQ(corner.blue(), 255);
    EXPECT_EQ(corner.red(), 0);
    // The box fills the centre of the view.
    EXPECT_NE(image.pixelColor(image.width() / 2, image.height() / 2), corner);
}

} // namespace

namespace {

// The main window's first viewer: a sub-window bound to the camera, made the
// current viewer and driven by the program's cadencer.
TEST_F(KalvoraViewerTest, SubWindowViewerFollowsTheCadencer)
{
    TGLCadencer cadencer;
    double now = 0;
    cadencer.SetClock([&] { return now; });
    cadencer.SetMode(TGLCadencerMode::cmManual);
    FGlobal->SetCadencer(&cadencer);
    QMdiArea area;
    TekKalvoraViewer *v = OpenCameraViewerSubWindow(&area, FCamera);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->KvCamera(), FCamera);
    EXPECT_EQ(FGlobal->KalvoraViewer(), v);
    EXPECT_EQ(area.subWindowList().size(), 1);
    v->SpeedSlow = 100;
    v->FlyUp = true;
    cadencer.Progress();
    now = 0.1;
    cadencer.Progress();
    // One step of 0.1 s at 100 m/s. The fixture's own view may get a frame of
    // its own in between (a few microseconds of flight, seen under load), so
    // the check allows half a metre: a missed or doubled step is 100 m off.
    EXPECT_NEAR(FCamera->Northing(), kN0 + 100, 0.5);
    const double afterStep = FCamera->Northing();
    // The first viewer let go of the camera before it goes.
    FViewer->SetKvCamera(nullptr);
    delete area.subWindowList().first();
    EXPECT_EQ(FGlobal->KalvoraViewer(), nullptr);
    now = 0.2;
    cadencer.Progress(); // no viewer is stepped any more
    EXPECT_NEAR(FCamera->Northing(), afterStep, 0.5);
    FGlobal->SetCadencer(nullptr);
}

} // namespace
