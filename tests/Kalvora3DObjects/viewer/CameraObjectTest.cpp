// Camera object: defaults, heading and tilt, pointing and moving, lens memory,
// status text, scene-extent shift, notifications and the project XML.
#include "CameraTestFixtures.h"

#include "kvCameraBookmarks.h"
#include "kvCameraViewerLink.h"
#include "kvClassRegistry.h"
#include "kvKalvoraViewer.h"
#include "kvMovement.h"
#include "kvVisibleCamera.h"
#include "qmXMLUtils.h"
#include "scene/kvGLCamera.h"

#include <QCoreApplication>
#include <QDomDocument>

#include <cmath>

using namespace cameratest;

namespace {

class CameraObjectTest : public CameraTest
{
};

// A bare object of the surface type, enough for code that looks at the type before it asks for an
// elevation.
class SurfaceObject : public TekKvObject
{
public:
    SurfaceObject() { FObjectType = TekKvObjectType::otSurface; }
    QWidget *CreateEditor() override { return nullptr; }
};

// The GL camera is a child of the camera object and aims at it, so its local position is the arm
// from the look-at point to the eye. Heading and tilt are the direction of this arm, and its
// length should be 1 after a tilt has been set.
double ArmLength(const TekKvCamera &c)
{
    return c.GLCamera()->Position().length();
}

TEST_F(CameraObjectTest, NewCameraDefaults)
{
    TekKvCamera c;
    EXPECT_EQ(c.DisplayName(), QStringLiteral("New Camera"));
    EXPECT_EQ(c.OwnObjectType(), TekKvObjectType::otCamera);
    EXPECT_EQ(c.ImageIndex(), 7);
    EXPECT_EQ(c.Color(), kv::rgbColor(255, 255, 0));
    EXPECT_FALSE(c.UseFalseCoords());
    EXPECT_FALSE(c.FPSCollect());
    // -1 stands for "nothing remembered" in these four lens values.
    EXPECT_EQ(c.PerspNearPlaneBias(), -1);
    EXPECT_EQ(c.PerspFocalLength(), -1);
    EXPECT_EQ(c.OrthoNearPlaneBias(), -1);
    EXPECT_EQ(c.OrthoFocalLength(), -1);
    ASSERT_NE(c.GLCamera(), nullptr);
    // Parent and target are the same object, so moving the camera object carries the eye along and
    // keeps the viewing direction.
    EXPECT_EQ(c.GLCamera()->TargetObject(), &c);
    EXPECT_EQ(c.GLCamera()->DepthOfView(), 50000);
    EXPECT_EQ(c.GLCamera()->NearPlaneBias(), 1);
    EXPECT_EQ(c.GLCamera()->Parent(), &c);
    ASSERT_NE(c.VisibleCamera(), nullptr);
    EXPECT_EQ(c.VisibleCamera()->Parent(), &c);
    EXPECT_EQ(c.MinNearPlaneBias(), 1);
    EXPECT_EQ(c.NearPlaneBiasIncrement(), 25); // 2500 m wide scene
    EXPECT_FALSE(c.Active());
    EXPECT_FALSE(c.PointToObjectActive());
}

// Tilts of 90 and -90 end at 89.98 and -89.98, since a vertical arm has no horizontal part to give
// a heading. Beyond 90 the excess counts: 100.5 gives 11.0, where mirroring would give 79.5. 135
// gives 45 either way, so the 100.5 row is the one that tells the two apart.
TEST_F(CameraObjectTest, VerticalAngleIsFoldedAndKeptOffTheVertical)
{
    struct Case
    {
        double In, Out;
    };
    const Case cases[] = {{90, 89.98},     {-90, -89.98}, {100.5, 11.0}, {135, 45},
                          {-100.5, -11.0}, {45, 45},      {-20, -20},    {0, 0}};
    for (const Case &k : cases) {
        // A new camera for each row, so that the arm left by one tilt cannot affect the next.
        TekKvCamera c;
        c.SetCompasAngle(30);
        c.SetVerticalAngle(k.In);
        EXPECT_NEAR(c.VerticalAngle(), k.Out, 1e-9) << "set " << k.In;
        // Setting the tilt must preserve the heading set before it and bring the arm to length 1.
        EXPECT_NEAR(c.CompasAngle(), 30, 1e-9) << "set " << k.In;
        EXPECT_NEAR(ArmLength(c), 1, 1e-12);
    }
}

// Shows why callers set the heading first and the tilt second: the tilt setter restores the unit
// arm that the heading setter may have stretched.
TEST_F(CameraObjectTest, HeadingThenTiltGivesAUnitArm)
{
    TekKvCamera c;
    c.SetCompasAngle(0);
    c.SetVerticalAngle(-20);
    // Heading alone keeps A.y: the heading is exact, the tilt reading changes.
    c.SetCompasAngle(90);
    EXPECT_NEAR(c.CompasAngle(), 90, 1e-9);
    // After a tilt of -20 the arm's height is sin 20 = 0.342. If the heading setter makes the
    // horizontal part 1 and keeps that height, the length is 1.057 and the tilt reads about -18.9,
    // which is more than 0.5 off.
    EXPECT_GT(ArmLength(c), 1.0 + 1e-3);
    EXPECT_GT(std::fabs(c.VerticalAngle() + 20), 0.5);
    c.SetVerticalAngle(-20);
    EXPECT_NEAR(ArmLength(c), 1, 1e-12);
    EXPECT_NEAR(c.CompasAngle(), 90, 1e-9);
    EXPECT_NEAR(c.VerticalAngle(), -20, 1e-9);
    // Looking east: the eye is west of the look-at point and above it.
    const osg::Vec3d a = c.GLCamera()->Position();
    // For a tilt of -20 the exact values are x = -cos 20 = -0.940 and y = sin 20 = 0.342.
    EXPECT_LT(a.x(), -0.9);
    EXPECT_GT(a.y(), 0.3);
    EXPECT_NEAR(a.z(), 0, 1e-12);
    // The maths angle of an eastward view is 0.
    EXPECT_NEAR(c.CompasAngleRad(), 0, 1e-9);
}

TEST_F(CameraObjectTest, TurnToEndsAtTheHeadingAndTiltAskedFor)
{
    TekKvCamera c;
    c.SetCompasAngle(350);
    c.SetVerticalAngle(-20);
    // From 350 to 30 the turn passes north, where the heading wraps. The tilt has to come out at
    // -20 too, although a change of heading alone would disturb it.
    c.TurnTo(30, -20);
    EXPECT_NEAR(c.CompasAngle(), 30, 1e-6);
    EXPECT_NEAR(c.VerticalAngle(), -20, 1e-6);
    // Changes both angles at once and takes the tilt across the horizon.
    c.TurnTo(180, 10);
    EXPECT_NEAR(c.CompasAngle(), 180, 1e-6);
    EXPECT_NEAR(c.VerticalAngle(), 10, 1e-6);
}

TEST_F(CameraObjectTest, PointingAtAndAwayFromTargets)
{
    // A scale other than 1 is needed to see whether heights are stretched before the tilt is
    // computed: 100 x 5 = 500 down over 500 east is 45 degrees, while unscaled it would be about
    // 11.
    ProjectSettings()->SetVerticalScale(5);
    TekKvCamera c;
    c.SetEasting(501000);
    c.SetNorthing(6201000);
    c.SetElevation(100);

    c.PointToTarget(501000, 6202000, 100); // straight north, level
    EXPECT_NEAR(std::fmod(c.CompasAngle(), 360), 0, 1e-4);
    EXPECT_NEAR(c.VerticalAngle(), 0, 1e-9);

    // 100 m lower and 500 m east: the drop counts five times.
    c.PointToTarget(501500, 6201000, 0);
    EXPECT_NEAR(c.CompasAngle(), 90, 1e-6);
    EXPECT_NEAR(c.VerticalAngle(), -45, 1e-6);

    // Horizontal form keeps A.y.
    const double ay = c.GLCamera()->Position().y();
    // The target is due west of the camera, hence 270. The height of the arm still comes from the
    // -45 tilt before, so a change to it would show.
    c.PointToTarget(500000, 6201000);
    EXPECT_NEAR(c.CompasAngle(), 270, 1e-6);
    EXPECT_NEAR(c.GLCamera()->Position().y(), ay, 1e-12);

    // Turning the back on a point in the south means looking north.
    c.PointAwayTarget(501000, 6200000, 100); // away from a point to the south
    EXPECT_NEAR(std::fmod(c.CompasAngle(), 360), 0, 1e-4);
    c.PointAwayTarget(502000, 6201000, 100, true); // away from the east
    EXPECT_NEAR(c.CompasAngle(), 270, 1e-6);
}

TEST_F(CameraObjectTest, GoToTargetStaysInsideTheFlyExtent)
{
    TekKvCamera c;
    c.SetEasting(501000);
    c.SetNorthing(6201000);
    c.SetElevation(100);
    const TqmExtent fly = ProjectSettings()->FlyExtent();
    // One unit outside refuses the whole move: the elevation stays at 100 as well, although 300
    // would be acceptable by itself.
    c.GoToTarget(fly.MinX() - 1, 6201000, 300);
    EXPECT_NEAR(c.Easting(), 501000, 1e-6);
    EXPECT_NEAR(c.Elevation(), 100, 1e-6);
    EXPECT_FALSE(c.InsideFlyExtent(fly.MinX() - 1, 6201000, 0));
    // The borders belong to the extent, and the elevation is not checked, so even -1e9 passes.
    EXPECT_TRUE(c.InsideFlyExtent(fly.MinX(), fly.MaxY(), -1e9));
    c.GoToTarget(502000, 6201500, 300);
    EXPECT_NEAR(c.Easting(), 502000, 1e-6);
    EXPECT_NEAR(c.Northing(), 6201500, 1e-6);
    EXPECT_NEAR(c.Elevation(), 300, 1e-6);
}

TEST_F(CameraObjectTest, FlyToANearTargetOnlyTurns)
{
    TekKvCamera c;
    c.SetEasting(501000);
    c.SetNorthing(6201000);
    c.SetElevation(100);
    c.SetCompasAngle(0);
    c.SetVerticalAngle(0);
    // A stop distance of 100 leaves just 50 to fly. The camera turns east on the spot, and no
    // waypoint is made.
    c.FlyToTarget(501150, 6201000, 100, 100, true, 2, true); // 150 away, stop 100
    EXPECT_FALSE(c.MovementActive());
    EXPECT_EQ(c.KvMovement()->WaypointCount(), 0);
    EXPECT_NEAR(c.CompasAngle(), 90, 1e-6);
    EXPECT_NEAR(c.Easting(), 501000, 1e-6);
}

TEST_F(CameraObjectTest, FlyToBuildsTheCamerasPath)
{
    ProjectSettings()->SetVerticalScale(2);
    TekKvCamera c;
    c.SetEasting(501000);
    c.SetNorthing(6201000);
    c.SetElevation(100);
    EXPECT_EQ(c.KvMovement()->DisplayName(), QStringLiteral("CameraGoTo"));
    // The movement belongs to the camera but has no parent, so it does not hang in the scene tree.
    EXPECT_EQ(c.KvMovement()->Parent(), nullptr);

    // Straight: start and stop point, the stop point 100 short on the line.
    c.FlyToTarget(502000, 6201000, 100, 100, false, 2, false);
    // One movement object serves the flights below, so this pointer stays usable after Stop and
    // the next FlyToTarget.
    TekKvMovement *m = c.KvMovement();
    ASSERT_EQ(m->WaypointCount(), 2);
    EXPECT_TRUE(c.MovementActive());
    EXPECT_EQ(m->ObjectToMove(), &c);
    EXPECT_FALSE(m->AlignDirection());
    EXPECT_NEAR(m->Waypoint(0)->Easting(), 501000, 1e-6);
    EXPECT_NEAR(m->Waypoint(1)->Easting(), 501900, 1e-6);
    EXPECT_NEAR(m->Waypoint(1)->Northing(), 6201000, 1e-6);
    EXPECT_NEAR(m->Waypoint(1)->Elevation(), 100, 1e-6);
    // The speed is based on the full 1000 to the target, not on the 900 that are flown to the stop
    // point.
    EXPECT_NEAR(m->Waypoint(0)->Speed(), 500, 1e-9); // 1000 units in 2 s

    // A second flight while one runs does nothing.
    c.FlyToTarget(501000, 6202000, 100, 100, true, 2, false);
    // The ignored call asked for the arc, which would have given three waypoints; two prove that
    // the path was not rebuilt.
    EXPECT_EQ(m->WaypointCount(), 2);
    // Needed before the next flight, which would otherwise be ignored like the one above.
    m->Stop();
    EXPECT_FALSE(c.MovementActive());

    // With the arc: start, apex above the middle, stop point on the line from the apex.
    c.SetEasting(501000);
    c.FlyToTarget(503000, 6201000, 100, 100, true, 4, true);
    ASSERT_EQ(m->WaypointCount(), 3);
    EXPECT_TRUE(m->AlignDirection());
    EXPECT_NEAR(m->Waypoint(1)->Easting(), 502000, 1e-6);
    // The apex lies 2000 / 20 = 100 above the start, at 200; the 2 in the divisor is the vertical
    // scale set at the top.
    EXPECT_NEAR(m->Waypoint(1)->Elevation(), 100 + 2000.0 / (2 * 10), 1e-6);
    // The vector from the apex (502000, 200) to the target (503000, 100), about 1005 long. Going
    // back 100 along it gives a stop point near 502900.5 at elevation 109.95.
    const double ve = 1000, vz = -100, len = std::sqrt(ve * ve + vz * vz);
    EXPECT_NEAR(m->Waypoint(2)->Easting(), 503000 - ve * 100 / len, 1e-6);
    EXPECT_NEAR(m->Waypoint(2)->Elevation(), 100 - vz * 100 / len, 1e-6);
    m->Stop();
}

// The camera remembers the perspective lens when it switches to the orthogonal view and puts it
// back on return.
TEST_F(CameraObjectTest, OrthogonalAndPerspectiveLensMemory)
{
    TekKvCamera c;
    c.GLCamera()->SetNearPlaneBias(3);
    c.GLCamera()->SetFocalLength(35);
    c.SetOrthogonalView(2000);
    EXPECT_EQ(c.GLCamera()->CameraStyle(), TGLCameraStyle::csOrthogonal);
    EXPECT_DOUBLE_EQ(c.GLCamera()->FocalLength(), 0.05);
    // An orthogonal view with a zoom level sets the bias to -1, so the 3 has to be remembered
    // first.
    EXPECT_EQ(c.GLCamera()->NearPlaneBias(), -1);
    EXPECT_EQ(c.PerspNearPlaneBias(), 3);
    EXPECT_EQ(c.PerspFocalLength(), 35);
    // A second zoom keeps the remembered perspective lens.
    c.SetOrthogonalView(500);
    // The camera is already orthogonal here. Storing the lens again would replace the 35 with the
    // orthogonal 0.05 and lose the way back.
    EXPECT_EQ(c.PerspFocalLength(), 35);
    EXPECT_DOUBLE_EQ(c.GLCamera()->FocalLength(), 0.2);
    c.SetPerspectiveView();
    EXPECT_EQ(c.GLCamera()->CameraStyle(), TGLCameraStyle::csPerspective);
    EXPECT_EQ(c.GLCamera()->NearPlaneBias(), 3);
    EXPECT_EQ(c.GLCamera()->FocalLength(), 35);

    TekKvCamera fresh;
    // Without a zoom level the near plane bias stays at 1 and the focal length becomes 0.01.
    fresh.SetOrthogonalView();
    EXPECT_EQ(fresh.GLCamera()->NearPlaneBias(), 1);
    EXPECT_DOUBLE_EQ(fresh.GLCamera()->FocalLength(), 0.01);
    fresh.SetPerspectiveView();
    EXPECT_EQ(fresh.GLCamera()->NearPlaneBias(), 1);
    EXPECT_EQ(fresh.GLCamera()->FocalLength(), 50);
}

TEST_F(CameraObjectTest, StatusTextWithAndWithoutSurface)
{
    TekKvCamera c;
    c.SetEasting(501234.4);
    c.SetNorthing(6201678.6);
    c.SetElevation(210.2);
    c.SetCompasAngle(90);
    c.SetVerticalAngle(-20);
    // Values are rounded, not cut off: 6201678.6 becomes 6201679. Without a surface the height is
    // 0 rather than the elevation.
    EXPECT_EQ(c.GetStatusText(nullptr), QStringLiteral("X: 501234  Y: 6201679  Z: 210  Height: 0  Dir: 90  Tilt: -20"));

    TekKvCamera notASurface;
    SurfaceObject surface;
    TekKvCameraServices::SurfaceServices services;
    services.ElevationAt = [](TekKvObject *, double e, double n, double &z) {
        // The elevation is filled in even where the answer is false, so a height of 0 below shows
        // that the return value is respected. Inside the area the height is 210.2 - 60.1 = 150.1,
        // shown as 150.
        z = 60.1;
        return e > 501000 && n > 6201000;
    };
    TekKvCameraServices::SetSurfaceServices(services);
    EXPECT_TRUE(c.GetStatusText(&surface).contains(QStringLiteral("  Height: 150  ")));
    // Only surface objects answer an elevation, and only where they have one.
    EXPECT_TRUE(c.GetStatusText(&notASurface).contains(QStringLiteral("  Height: 0  ")));
    // Now the object is a surface, but 500500 is outside the area the service covers.
    c.SetEasting(500500);
    EXPECT_TRUE(c.GetStatusText(&surface).contains(QStringLiteral("  Height: 0  ")));
}

TEST_F(CameraObjectTest, SceneExtentChangeShiftsByTheChangeOfTheHalfSizes)
{
    TekKvCamera c;
    c.SetEasting(501000);
    c.SetNorthing(6201000);
    const TqmExtent oldExtent(500000, 502000, 6200000, 6201000);
    const TqmExtent newExtent(500000, 504000, 6200000, 6203000);
    // The half sizes grow from 1000 x 500 to 2000 x 1500, so the camera moves by 1000 in both
    // directions. The south-west corner is the same in both extents, so the shift comes from the
    // sizes alone.
    c.SceneExtentChanged(&oldExtent, &newExtent);
    EXPECT_NEAR(c.Easting(), 502000, 1e-6);
    EXPECT_NEAR(c.Northing(), 6202000, 1e-6);
}

TEST_F(CameraObjectTest, MoveToBookmark)
{
    TekKvCamera c;
    c.SetEasting(501000);
    // A null bookmark is accepted and leaves the camera in place.
    c.MoveToBookmark(nullptr);
    EXPECT_NEAR(c.Easting(), 501000, 1e-6);
    TekKvCameraBookmark b;
    b.Easting = 501500;
    b.Northing = 6201200;
    b.Elevation = 321;
    b.CompasAngle = 135;
    b.VerticalAngle = -30;
    c.MoveToBookmark(&b);
    EXPECT_NEAR(c.Easting(), 501500, 1e-6);
    EXPECT_NEAR(c.Northing(), 6201200, 1e-6);
    EXPECT_NEAR(c.Elevation(), 321, 1e-6);
    EXPECT_NEAR(c.CompasAngle(), 135, 1e-9);
    EXPECT_NEAR(c.VerticalAngle(), -30, 1e-9);
}

// Collects the window messages a registered window receives.
struct MessageSink
{
    QObject Window;
    std::vector<std::pair<unsigned, quintptr>> Received;
    explicit MessageSink(bool AMainForm = false)
    {
        // The handler keeps this, so a sink has to stay at the address where it was built until
        // its destructor unregisters it.
        RegisterMessageWindow(
            &Window, [this](unsigned m, quintptr w, qintptr) { Received.emplace_back(m, w); }, AMainForm);
    }
    ~MessageSink() { UnregisterMessageWindow(&Window); }
};

TEST_F(CameraObjectTest, MovesAndTurnsArePostedToEveryWindowWithTheCameraId)
{
    MessageSink sink;
    TekKvCamera c;
    TekKalvoraViewer viewer;
    viewer.SetKvCamera(&c);
    // Makes this the current viewer, whose mouse state decides below whether a turn is posted.
    FGlobal->SetKalvoraViewer(&viewer);
    double elevation = 0;
    TekKvCameraServices::SetElevationMovedHandler([&](double z) { elevation = z; });

    c.GoToTarget(501000, 6201000, 250);
    // The elevation handler is called directly, before any event is processed; the window message
    // arrives with processEvents.
    EXPECT_EQ(elevation, 250);
    QCoreApplication::processEvents();
    ASSERT_FALSE(sink.Received.empty());
    EXPECT_EQ(sink.Received.front().first, KvMsg::CameraMoved);
    EXPECT_EQ(sink.Received.front().second, quintptr(static_cast<TekKvObject *>(&c)));

    // A turn while a mouse button is held in the view is not posted.
    sink.Received.clear();
    viewer.SetMouseIsDown(true);
    // With the button down the turn is not announced to the windows, but the viewer is still
    // marked as navigating.
    viewer.FireRotate();
    QCoreApplication::processEvents();
    EXPECT_TRUE(sink.Received.empty());
    EXPECT_TRUE(viewer.NavigatingTmp());
    // The viewer is a local, so the global pointer must not outlive it.
    FGlobal->SetKalvoraViewer(nullptr);
}

// Values are chosen with more digits than the file keeps, so the test also pins down the rounding
// of each key: two decimals for the angles, none for the depth of view, five for the focal length.
TEST_F(CameraObjectTest, XmlRoundTripThroughADocument)
{
    TekKvCamera a;
    a.SetSilentDisplayName(QStringLiteral("Camera 7"));
    a.SetEasting(501234.25);
    a.SetNorthing(6201500.5);
    a.SetElevation(321.75);
    a.SetCompasAngle(123.456);
    a.SetVerticalAngle(-33.333);
    a.SetColor(kv::rgbColor(10, 20, 30));
    a.SetPointToHorizOnly(true);
    a.GLCamera()->SetDepthOfView(12345.4);
    a.GLCamera()->SetNearPlaneBias(2.5);
    a.GLCamera()->SetFocalLength(42.123456);
    // Has to follow the lens setters. The switch moves 2.5 and 42.123456 into the remembered
    // perspective lens and leaves 100 / 1000 = 0.1 and -1 as the current one.
    a.SetOrthogonalView(1000); // remembers 2.5 / 42.12
    a.SetMinNearPlaneBias(0.5);
    a.SetNearPlaneBiasIncrement(7);
    a.VisibleCamera()->SetVisible(false);
    a.VisibleCamera()->SetScale(150);
    TekCameraViewerLink *la = a.CameraViewerLink();
    la->FogEnable = true;
    la->FogStart = 1000.25;
    la->FogEnd = 9000.5;
    la->BackgroundColor = kv::rgbColor(1, 2, 3);
    la->SpeedSlow = 11;
    la->SpeedFast = 33;
    la->RotateSpeedSlow = 44;
    la->RotateSpeedFast = 55;
    la->ScrollWeelSlow = 66;
    la->ScrollWeelFast = 77;
    la->AntiAliasing = TGLAntiAliasing::aa4xHQ;

    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("Object"));
    doc.appendChild(root);
    a.SaveXML(doc, root);
    // The second camera is loaded from this text and not from the live document, so just what was
    // really written can come back.
    const QString text = doc.toString();
    EXPECT_TRUE(text.contains(QStringLiteral("<CompasAngle>123.46</CompasAngle>"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<VerticalAngle>-33.33</VerticalAngle>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<DepthOfView>12345</DepthOfView>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<FocalLength>0.10000</FocalLength>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<CameraStyle>1</CameraStyle>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<AntiAliasing>5</AntiAliasing>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<FogEnabled>")));
    // The link's keys follow the camera's own on the same node.
    EXPECT_LT(text.indexOf(QStringLiteral("<NearPlaneBiasIncrement>")), text.indexOf(QStringLiteral("<FogEnabled>")));

    QDomDocument back;
    ASSERT_TRUE(back.setContent(text));
    TekKvCamera b;
    b.LoadXML(back, back.documentElement());
    EXPECT_EQ(b.DisplayName(), QStringLiteral("Camera 7"));
    EXPECT_NEAR(b.Easting(), 501234.25, 1e-6);
    EXPECT_NEAR(b.Northing(), 6201500.5, 1e-6);
    EXPECT_NEAR(b.Elevation(), 321.75, 1e-6);
    // Compared with the rounded 123.46, not with the 123.456 that was set.
    EXPECT_NEAR(b.CompasAngle(), 123.46, 1e-6);
    EXPECT_NEAR(b.VerticalAngle(), -33.33, 1e-6);
    EXPECT_EQ(b.Color(), kv::rgbColor(10, 20, 30));
    EXPECT_TRUE(b.PointToHorizOnly());
    EXPECT_EQ(b.GLCamera()->DepthOfView(), 12345);
    EXPECT_EQ(b.GLCamera()->CameraStyle(), TGLCameraStyle::csOrthogonal);
    EXPECT_NEAR(b.GLCamera()->FocalLength(), 0.1, 1e-12);
    // The current bias of -1 is kept as it is, while the remembered perspective bias below comes
    // back as 2.5.
    EXPECT_EQ(b.GLCamera()->NearPlaneBias(), -1);
    EXPECT_EQ(b.PerspNearPlaneBias(), 2.5);
    // The remembered focal length is written with two decimals, fewer than the current one, so
    // 42.123456 returns as 42.12.
    EXPECT_NEAR(b.PerspFocalLength(), 42.12, 1e-9);
    // The camera was not switched back to perspective before saving, so no orthogonal lens had
    // been remembered.
    EXPECT_EQ(b.OrthoNearPlaneBias(), -1);
    EXPECT_EQ(b.OrthoFocalLength(), -1);
    EXPECT_EQ(b.MinNearPlaneBias(), 0.5);
    EXPECT_EQ(b.NearPlaneBiasIncrement(), 7);
    EXPECT_FALSE(b.VisibleCamera()->Visible());
    EXPECT_EQ(b.VisibleCamera()->ScaleValue(), 150);
    TekCameraViewerLink *lb = b.CameraViewerLink();
    EXPECT_TRUE(lb->FogEnable);
    EXPECT_EQ(lb->FogStart, 1000.25);
    EXPECT_EQ(lb->FogEnd, 9000.5);
    EXPECT_EQ(lb->BackgroundColor, kv::rgbColor(1, 2, 3));
    EXPECT_EQ(lb->SpeedSlow, 11);
    EXPECT_EQ(lb->SpeedFast, 33);
    EXPECT_EQ(lb->RotateSpeedSlow, 44);
    EXPECT_EQ(lb->RotateSpeedFast, 55);
    EXPECT_EQ(lb->ScrollWeelSlow, 66);
    EXPECT_EQ(lb->ScrollWeelFast, 77);
    EXPECT_EQ(lb->AntiAliasing, TGLAntiAliasing::aa4xHQ);
}

TEST_F(CameraObjectTest, XmlReadsCommasAndRemembersNoNegativeLens)
{
    // A node written where the comma is the decimal separator.
    QDomDocument doc;
    // The node names its own decimal separator, and the link's FogStart on the same node has to be
    // read with it too.
    ASSERT_TRUE(doc.setContent(
        QStringLiteral("<Object><DecimalSep>,</DecimalSep><DisplayName>C</DisplayName><CompasAngle>45,5</CompasAngle>"
                       "<VerticalAngle>-10,25</VerticalAngle><PerspFocalLength>-7,00</PerspFocalLength>"
                       "<FogStart>12,5</FogStart></Object>")));
    TekKvCamera c;
    c.LoadXML(doc, doc.documentElement());
    EXPECT_NEAR(c.CompasAngle(), 45.5, 1e-9);
    EXPECT_NEAR(c.VerticalAngle(), -10.25, 1e-9);
    // A negative remembered lens is not usable, so -7,00 is read as -1, meaning nothing
    // remembered.
    EXPECT_EQ(c.PerspFocalLength(), -1);
    EXPECT_EQ(c.CameraViewerLink()->FogStart, 12.5);
    // Keys not in the node keep the current values.
    EXPECT_EQ(c.CameraViewerLink()->FogEnd, 25000);
    EXPECT_TRUE(c.VisibleCamera()->Visible());
}

TEST_F(CameraObjectTest, RegisteredClassCreatesCameras)
{
    RegisterCameraKvObjectClasses();
    // Created with a null owner, so the unique_ptr is what frees the object.
    std::unique_ptr<TekKvObject> o(CreateKvObjectByClassName(QStringLiteral("TekKvCamera"), nullptr));
    // The registry returns the base type; the cast proves that a real camera was built.
    ASSERT_NE(dynamic_cast<TekKvCamera *>(o.get()), nullptr);
    EXPECT_EQ(o->ClassName(), QStringLiteral("TekKvCamera"));
}

} // namespace
