/*
 * Turns headings, tilts and targets into the arm vector held as the GL camera's local position,
 * and reads them back from it; no field stores the angles separately. World east, north and
 * elevation map to scene x, -z and y, which explains the sign changes throughout. Movement calls
 * change the object's position first and then tell the viewer, while a flight hands the position
 * over to the camera's own movement path until that path stops. Setting a heading disturbs the
 * tilt, so code that sets both must set the tilt last. Lens values for the two projections are
 * remembered as plain numbers, with -1 meaning that the default applies.
 */
#include "kvCamera.h"
#include "kvLog.h"

#include "kvCameraBookmarks.h"
#include "kvCameraDialogs.h"
#include "kvCameraServices.h"
#include "kvCameraViewerLink.h"
#include "kvClassRegistry.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"
#include "kvKalvoraViewer.h"
#include "kvMovement.h"
#include "kvObjectUtils.h"
#include "kvVisibleCamera.h"

#include "kvFormatSettings.h"
#include "qmMath.h"
#include "qmXMLUtils.h"
#include "scene/kvGLCamera.h"

#include <QPainter>

#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kDegToRad = kPi / 180.0;
constexpr double kRadToDeg = 180.0 / kPi;

TekKalvoraViewer *CurrentViewer()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    return g ? g->KalvoraViewer() : nullptr;
}

// Notifications to the current viewer never undo the camera change itself.
template <typename F> void WithCurrentViewer(F f)
{
    // The viewer lookup is inside the try as well, so whatever is thrown here is logged and the
    // caller carries on with its change already made. With no current viewer the call does
    // nothing.
    try {
        if (TekKalvoraViewer *v = CurrentViewer())
            f(v);
    } catch (...) {
        LogCaught(QStringLiteral("kvCamera"), QStringLiteral("WithCurrentViewer"));
    }
}
} // namespace

TekKvCamera::TekKvCamera(TComponent *AOwner) : TekKvObject(AOwner), FColor(kv::rgbColor(255, 255, 0))
{
    FObjectType = TekKvObjectType::otCamera;
    FImageIndex = 7;
    FDisplayName = QStringLiteral("New Camera");
    FUseFalseCoords = false;
    SetFPSCollect(false);

    FCameraViewerLink = std::make_unique<TekCameraViewerLink>(this);

    // The camera object is both parent and target of the GL camera, so moving the object carries
    // the eye along and only a new arm changes the view direction.
    FGLCamera = new TGLCamera(this);
    FGLCamera->SetTargetObject(this);
    FGLCamera->SetDepthOfView(50000);
    FGLCamera->SetNearPlaneBias(1);
    AddChild(FGLCamera);

    FMinNearPlaneBias = 1;
    // One percent of the scene width, cut to a whole number: a width of 25350 gives 253, and a
    // width below 100 gives 0.
    FNearPlaneBiasIncrement = std::trunc(ProjectSettings()->SceneExtent().Width() / 10000 * 100);

    FVisibleCamera = new TekVisibleCamera(this);
    AddChild(FVisibleCamera);

    // Created without an owner because the unique_ptr alone deletes it; a component owner would be
    // a second one.
    FKvMovement = std::make_unique<TekKvMovement>(nullptr);
    FKvMovement->SetSilentDisplayName(QStringLiteral("CameraGoTo"));

    // Comes last, when both the GL camera and the body exist as children.
    FVisibleCamera->UpdatePosition();
}

TekKvCamera::~TekKvCamera()
{
    BeginDestroy();
    // The flight ends with the camera.
    FKvMovement.reset();
    // The link unbinds a viewer that still shows this camera.
    FCameraViewerLink.reset();
    // The pointed-at object is not owned. Only the registration is withdrawn, so that the object
    // does not later notify a camera that is gone.
    if (FPointToObject) {
        RemoveFreeNotification(FPointToObject);
        FPointToObject = nullptr;
    }
}

void TekKvCamera::Notification(TComponent *AComponent, TOperation Operation)
{
    // Clears each raw pointer as its component goes away. The null tests on these pointers in the
    // other methods rely on this.
    if (Operation == TOperation::opRemove) {
        if (AComponent == FPointToObject) {
            FPointToObject = nullptr;
            FPointToObjectActive = false;
        }
        if (AComponent == FGLCamera)
            FGLCamera = nullptr;
        if (AComponent == FVisibleCamera)
            FVisibleCamera = nullptr;
    }
    TekKvObject::Notification(AComponent, Operation);
}

// ---- parts -------------------------------------------------------------------

void TekKvCamera::SetPointToObject(TGLBaseSceneObject *Value)
{
    // Registers for the object's removal so that Notification can clear the pointer before it
    // dangles. The old registration is dropped only when the object really changes; passing null
    // ends the pointing.
    if (FPointToObject && FPointToObject != Value)
        RemoveFreeNotification(FPointToObject);
    FPointToObject = Value;
    if (FPointToObject)
        FreeNotification(FPointToObject);
    FPointToObjectActive = Value != nullptr;
}

void TekKvCamera::SetColor(TColor Value)
{
    FColor = Value;
    // The body may already have been removed; the colour is still kept for the tree box and for
    // saving.
    if (FVisibleCamera)
        FVisibleCamera->UpdateColor();
}

bool TekKvCamera::Active() const
{
    return FCameraViewerLink && FCameraViewerLink->KalvoraViewer();
}

bool TekKvCamera::Current() const
{
    TekKalvoraViewer *v = CurrentViewer();
    // Testing v first matters: without it, an unbound camera in a program with no current viewer
    // would compare null with null and count as current.
    return v && FCameraViewerLink && FCameraViewerLink->KalvoraViewer() == v;
}

// ---- heading and tilt -------------------------------------------------------

osg::Vec3d TekKvCamera::Arm() const
{
    // Without a GL camera the arm is the zero vector, which VerticalAngle reads as tilt 0.
    return FGLCamera ? FGLCamera->Position() : osg::Vec3d(0, 0, 0);
}

void TekKvCamera::SetArm(const osg::Vec3d &A)
{
    if (FGLCamera)
        FGLCamera->SetPosition(A);
}

double TekKvCamera::CompasAngle() const
{
    const osg::Vec3d a = Arm();
    // The view direction is the negated arm. Its east part is -x, and its north part is +z because
    // north is scene -z: an arm of (0, 0, 1) looks north.
    return AzimuthDeg(-a.x(), a.z());
}

double TekKvCamera::CompasAngleRad() const
{
    const osg::Vec3d a = Arm();
    return SafeArcTan2(-a.x(), a.z());
}

double TekKvCamera::VerticalAngle() const
{
    const osg::Vec3d a = Arm();
    double h = PointDistance(0, a.x(), 0, a.z());
    // Keeps the horizontal part above zero for a vertical arm, which then reads as just about 90
    // degrees up or down.
    if (h == 0)
        h = 1e-7;
    return -std::atan2(a.y(), h) * kRadToDeg;
}

void TekKvCamera::SetCompasAngle(double Value)
{
    const double a = AzimuthToAngle(Value);
    osg::Vec3d arm = Arm();
    arm.x() = -std::cos(a);
    arm.z() = std::sin(a);
    SetArm(arm);
    // Tells the viewer bound to this camera, which need not be the program's current viewer that
    // the pointing methods notify.
    if (FCameraViewerLink && FCameraViewerLink->KalvoraViewer())
        FCameraViewerLink->KalvoraViewer()->FireRotate();
}

void TekKvCamera::SetVerticalAngle(double Value)
{
    double v = Value;
    if (std::fabs(v) > 90) {
        // Folded as stored projects expect: 100.5 gives 11.0, 135 gives 45.
        const double whole = std::trunc(v);
        const auto quarters = static_cast<long long>(whole) / 90;
        v = v - 90.0 * double(quarters) + (v - whole);
    }
    // At exactly 90 the horizontal part would all but vanish, and the heading, which is read from
    // x and z, would be lost. At 89.98 it is still about 0.00035 long.
    if (v == 90)
        v = 89.98;
    else if (v == -90)
        v = -89.98;
    // The heading comes from the present arm, so a new heading has to be set before this call. All
    // three parts are rewritten, which makes the arm a unit vector again.
    const double a = AzimuthToAngle(CompasAngle());
    const double c = v * kDegToRad;
    SetArm(osg::Vec3d(-std::cos(a) * std::cos(c), -std::sin(c), std::sin(a) * std::cos(c)));
}

void TekKvCamera::CurrentViewerFireRotate()
{
    WithCurrentViewer([](TekKalvoraViewer *v) { v->FireRotate(); });
}

// ---- moving and pointing ------------------------------------------------------

bool TekKvCamera::InsideFlyExtent(double X, double Y, double Z) const
{
    const TekKalvoraSettings *s = ProjectSettings();
    if (!s->UseFlyExtent())
        return true;
    const TqmExtent &e = s->FlyExtent();
    // The borders count as inside. Z takes no part in the test.
    return X >= e.MinX() && X <= e.MaxX() && Y >= e.MinY() && Y <= e.MaxY();
}

void TekKvCamera::GoToTarget(double TargetX, double TargetY, double TargetZ)
{
    if (!InsideFlyExtent(TargetX, TargetY, TargetZ))
        return;
    SetEasting(TargetX);
    SetNorthing(TargetY);
    SetElevation(TargetZ);
    // The notices follow the three setters, so the viewer's handlers find the complete new
    // position.
    WithCurrentViewer([](TekKalvoraViewer *v) {
        v->FireMoveXY();
        v->FireElev();
    });
}

void TekKvCamera::FlyToTarget(double TargetX, double TargetY, double TargetZ, double StopDistance, bool DoArc,
                              double Seconds, bool AlignDirection)
{
    if (!InsideFlyExtent(TargetX, TargetY, TargetZ))
        return;
    const double e = Easting(), n = Northing(), z = Elevation();
    // Measured with unscaled elevations, unlike PointToTarget, which applies the vertical scale.
    const double d =
        std::sqrt((e - TargetX) * (e - TargetX) + (n - TargetY) * (n - TargetY) + (z - TargetZ) * (z - TargetZ));
    // This test precedes the one for a running flight, so a near target turns the camera even
    // during a flight.
    if (d <= 2 * StopDistance) {
        PointToTarget(TargetX, TargetY, TargetZ);
        return;
    }
    if (FMovementActive || !FKvMovement)
        return;
    TekKvMovement *path = FKvMovement.get();
    path->ClearWaypoints();
    path->SetAlignDirection(AlignDirection);
    // Seconds must not be zero. The speed uses the full distance although the path ends early:
    // 1000 units in 10 seconds gives 100, while a straight path with StopDistance 100 is only 900
    // long.
    const double speed = d / Seconds;
    auto add = [&](double x, double y, double elevation) {
        TekWaypoint *w = path->AddWaypoint();
        w->SetEasting(x);
        w->SetNorthing(y);
        w->SetElevation(elevation);
        w->SetOrigElevation(elevation);
        w->SetSpeed(speed);
    };
    add(e, n, z);
    double px = e, py = n, pz = z;
    if (DoArc) {
        // The arc's middle waypoint lies halfway in plan, at a height counted from the target's
        // elevation: a distance of 1000 with vertical scale 2 puts it 1000 / 20 = 50 above the
        // target.
        px = TargetX + (e - TargetX) / 2;
        py = TargetY + (n - TargetY) / 2;
        pz = TargetZ + d / (ProjectSettings()->VerticalScale() * 10);
        add(px, py, pz);
    }
    // The stop point lies StopDistance short of the target on the line from the previous waypoint.
    const double vx = TargetX - px, vy = TargetY - py, vz = TargetZ - pz;
    const double v = std::sqrt(vx * vx + vy * vy + vz * vz);
    // Share of the last leg to leave out. For a straight flight from x = 0 to x = 1000 with
    // StopDistance 100 it is 0.1, so the path ends at x = 900. The test avoids a division by zero
    // on a leg without length.
    const double f = v > 0 ? StopDistance / v : 0;
    add(TargetX - vx * f, TargetY - vy * f, TargetZ - vz * f);

    path->SetObjectToMove(this);
    // Capturing this is sound because the camera owns the path and deletes it in its destructor.
    // The handler is set before Start; it is what allows the next flight.
    path->OnMovementStop = [this](TekKvMovement *) { FMovementActive = false; };
    path->UpdateMovement();
    // Turns the camera into the path's starting direction before the flight begins. The tangent is
    // in scene axes, hence -t.z() for north.
    if (AlignDirection) {
        const osg::Vec3f t = path->SplineTangentStart();
        TurnTo(AzimuthDeg(t.x(), -t.z()), VerticalAngleDeg(0, t.x(), 0, t.z(), 0, -t.y()));
    }
    path->Start();
    FMovementActive = true;
}

void TekKvCamera::PointToTarget(double PointToX, double PointToY, double PointToZ)
{
    const double dx = Easting() - PointToX;
    const double dy = Northing() - PointToY;
    // The scene stretches heights by the vertical scale, so the difference is stretched too;
    // otherwise the view would miss the target.
    const double dz = (Elevation() - PointToZ) * ProjectSettings()->VerticalScale();
    const double e = std::sqrt(dx * dx + dy * dy + dz * dz);
    // A target at the camera's own position has no direction, so the arm stays. Otherwise the arm
    // is the unit vector from target to camera: dx = 30, dy = 0 and a scaled dz = 40 give (0.6,
    // 0.8, 0), a tilt of about -53 degrees.
    if (e > 0)
        SetArm(osg::Vec3d(dx / e, dz / e, -dy / e));
    CurrentViewerFireRotate();
}

void TekKvCamera::PointToTarget(double PointToX, double PointToY)
{
    const double dx = Easting() - PointToX;
    const double dy = Northing() - PointToY;
    const double s = std::sqrt(dx * dx + dy * dy);
    // Only x and z are replaced. As in SetCompasAngle, the horizontal part becomes 1 long while
    // A.y stays, so the tilt reading can shift.
    if (s > 0) {
        osg::Vec3d arm = Arm();
        arm.x() = dx / s;
        arm.z() = -dy / s;
        SetArm(arm);
    }
    CurrentViewerFireRotate();
}

void TekKvCamera::PointAwayTarget(double AwayFromX, double AwayFromY, double AwayFromZ)
{
    PointAwayTarget(AwayFromX, AwayFromY, AwayFromZ, false);
}

void TekKvCamera::PointAwayTarget(double AwayFromX, double AwayFromY, double AwayFromZ, bool XYOnly)
{
    const double dx = Easting() - AwayFromX;
    const double dy = Northing() - AwayFromY;
    const double dz = (Elevation() - AwayFromZ) * ProjectSettings()->VerticalScale();
    const double e = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (e > 0) {
        if (XYOnly) {
            osg::Vec3d arm = Arm();
            arm.x() = -dx / e;
            arm.z() = dy / e;
            SetArm(arm);
        } else {
            // The exact negative of the arm PointToTarget would set, so the view runs along the
            // same line with its back to the point.
            SetArm(osg::Vec3d(-dx / e, -dz / e, dy / e));
        }
    }
    CurrentViewerFireRotate();
}

void TekKvCamera::TurnTo(double ACompasAngle, double AVerticalAngle)
{
    // Both differences are fixed before the loop and added in equal parts: a tilt going from 0 to
    // -40 changes by -2 per step.
    const double dC = AngleDifference(CompasAngle(), ACompasAngle) / 20;
    const double dV = (AVerticalAngle - VerticalAngle()) / 20;
    for (int i = 0; i < 20; ++i) {
        // The tilt is read before the heading changes: setting the heading
        // alone changes the tilt reading, and the turn must end at the tilt asked for.
        const double tilt = VerticalAngle();
        SetCompasAngle(CompasAngle() + dC);
        SetVerticalAngle(tilt + dV);
        // Repaints inside the loop, so the call returns only after the whole turn has been shown.
        if (TekKalvoraGlobal *g = KalvoraGlobal())
            g->RefreshCurrentViewer();
        NotifyRotate();
    }
}

void TekKvCamera::MoveToBookmark(const TekKvCameraBookmark *Bookmark)
{
    if (!Bookmark)
        return;
    // Unlike GoToTarget, this neither tests the fly extent nor fires the viewer's move events
    // itself. The tilt comes last because setting the heading alters it.
    SetEasting(Bookmark->Easting);
    SetNorthing(Bookmark->Northing);
    SetElevation(Bookmark->Elevation);
    SetCompasAngle(Bookmark->CompasAngle);
    SetVerticalAngle(Bookmark->VerticalAngle);
}

// ---- notifications ---------------------------------------------------------------

void TekKvCamera::NotifyMoveXY()
{
    // The pointer is converted to TekKvObject before it becomes an integer: the class has two
    // bases, whose addresses can differ, so a receiver must cast back to exactly that type.
    PostMessageToAllForms(KvMsg::CameraMoved, quintptr(static_cast<TekKvObject *>(this)), 0);
}

void TekKvCamera::NotifyRotate()
{
    // The same message as for a move; receivers cannot tell the two apart.
    PostMessageToAllForms(KvMsg::CameraMoved, quintptr(static_cast<TekKvObject *>(this)), 0);
}

void TekKvCamera::NotifyMoveZ()
{
    TekKvCameraServices::ElevationMoved(Elevation());
}

// ---- projection -------------------------------------------------------------------

void TekKvCamera::SetOrthogonalView(double AZoomLevel)
{
    // Saves the perspective lens only when leaving perspective. A second zoom in orthogonal view
    // would otherwise overwrite the memory with orthogonal values.
    if (FGLCamera->CameraStyle() == TGLCameraStyle::csPerspective) {
        FPerspNearPlaneBias = FGLCamera->NearPlaneBias();
        FPerspFocalLength = FGLCamera->FocalLength();
    }
    FGLCamera->SetCameraStyle(TGLCameraStyle::csOrthogonal);
    FGLCamera->SetNearPlaneBias(-1);
    // A larger zoom level gives a shorter focal length: 200 gives 0.5. The level must not be zero.
    FGLCamera->SetFocalLength(100 / AZoomLevel);
    NotifyMoveXY();
}

void TekKvCamera::SetOrthogonalView()
{
    FGLCamera->SetCameraStyle(TGLCameraStyle::csOrthogonal);
    // The orthogonal memory is filled only by LoadXML, so a newly created camera gets 1 here and
    // 0.01 as focal length.
    FGLCamera->SetNearPlaneBias(FOrthoNearPlaneBias == -1 ? 1 : FOrthoNearPlaneBias);
    FGLCamera->SetFocalLength(FOrthoFocalLength == -1 ? 0.01 : FOrthoFocalLength);
    NotifyMoveXY();
}

void TekKvCamera::SetPerspectiveView()
{
    FGLCamera->SetCameraStyle(TGLCameraStyle::csPerspective);
    // Restores what SetOrthogonalView(AZoomLevel) or LoadXML stored; with nothing stored, the bias
    // becomes 1 and the focal length 50.
    FGLCamera->SetNearPlaneBias(FPerspNearPlaneBias == -1 ? 1 : FPerspNearPlaneBias);
    FGLCamera->SetFocalLength(FPerspFocalLength == -1 ? 50 : FPerspFocalLength);
}

// ---- dialogs ------------------------------------------------------------------------

void TekKvCamera::GoToTargetDialog()
{
    TfKvCameraGotoEditor dialog;
    dialog.SetKvCamera(this);
    dialog.exec();
}

void TekKvCamera::SetOrthogonalViewDialog()
{
    TfKvCameraOrthogonalEditor dialog;
    dialog.SetKvCamera(this);
    dialog.exec();
}

QObject *TekKvCamera::CreateEditor()
{
    // The camera keeps no pointer to the editor; it passes to the caller, neither shown nor given
    // a parent here.
    auto *editor = new TfKvCameraEditor();
    editor->SetKvCamera(this);
    return editor;
}

QString TekKvCamera::GetStatusText(TekKvObject *ASurface)
{
    const double e = Easting();
    const double n = Northing();
    const double z = Elevation();
    double h = 0;
    double surfaceZ = 0;
    // Without a surface elevation at this point h stays 0, so the text shows "Height: 0" and not
    // the elevation. With Z 150 over a surface at 120 it shows 30.
    if (TekKvCameraServices::SurfaceElevationAt(ASurface, e, n, surfaceZ))
        h = z - surfaceZ;
    const QString sep = QStringLiteral("  ");
    return QStringLiteral("X: ") + FloatToStrFixed(e, 0) + sep + QStringLiteral("Y: ") + FloatToStrFixed(n, 0) + sep
           + QStringLiteral("Z: ") + FloatToStrFixed(z, 0) + sep + QStringLiteral("Height: ") + FloatToStrFixed(h, 0)
           + sep + QStringLiteral("Dir: ") + FloatToStrFixed(CompasAngle(), 0) + sep + QStringLiteral("Tilt: ")
           + FloatToStrFixed(VerticalAngle(), 0);
}

// ---- overridden ------------------------------------------------------------------------

void TekKvCamera::SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode)
{
    TekKvObject::SaveXML(XMLDocument, ObjectNode);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("DepthOfView"), FGLCamera->DepthOfView(), 0);
    XMLWriteBool(ObjectNode, QStringLiteral("PointToHorizOnly"), FPointToHorizOnly);
    XMLWriteInteger(ObjectNode, QStringLiteral("Color"), FColor);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("CompasAngle"), CompasAngle(), 2);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("VerticalAngle"), VerticalAngle(), 2);
    // Five decimals because orthogonal focal lengths are small: a zoom level of 30000 gives
    // 0.00333, which two decimals would store as 0.
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("FocalLength"), FGLCamera->FocalLength(), 5);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("NearPlaneBias"), FGLCamera->NearPlaneBias(), 2);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("PerspNearPlaneBias"), FPerspNearPlaneBias, 2);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("PerspFocalLength"), FPerspFocalLength, 2);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("OrthoNearPlaneBias"), FOrthoNearPlaneBias, 2);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("OrthoFocalLength"), FOrthoFocalLength, 2);
    XMLWriteInteger(ObjectNode, QStringLiteral("CameraStyle"), int(FGLCamera->CameraStyle()));
    XMLWriteBool(ObjectNode, QStringLiteral("VisCamVisible"), FVisibleCamera && FVisibleCamera->Visible());
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("VisCamScale"),
                          FVisibleCamera ? FVisibleCamera->ScaleValue() : 200, 2);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("MinNearPlaneBias"), FMinNearPlaneBias, 2);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("NearPlaneBiasIncrement"), FNearPlaneBiasIncrement, 2);
    FCameraViewerLink->SaveXML(ObjectNode);
}

void TekKvCamera::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode)
{
    TekKvObject::LoadXML(XMLDocument, ObjectNode);
    const QChar sep = XMLDecimalSep();
    // As with most values below, the current setting is the default, so an element absent from the
    // document leaves it unchanged.
    FGLCamera->SetDepthOfView(XMLReadFloat(ObjectNode, QStringLiteral("DepthOfView"), FGLCamera->DepthOfView(), sep));
    FPointToHorizOnly = XMLReadBool(ObjectNode, QStringLiteral("PointToHorizOnly"), FPointToHorizOnly);
    SetColor(XMLReadInteger(ObjectNode, QStringLiteral("Color"), FColor));
    // Heading before tilt: SetVerticalAngle takes the heading from the arm and brings the arm back
    // to unit length.
    SetCompasAngle(XMLReadFloat(ObjectNode, QStringLiteral("CompasAngle"), CompasAngle(), sep));
    SetVerticalAngle(XMLReadFloat(ObjectNode, QStringLiteral("VerticalAngle"), VerticalAngle(), sep));
    FGLCamera->SetFocalLength(XMLReadFloat(ObjectNode, QStringLiteral("FocalLength"), FGLCamera->FocalLength(), sep));
    FGLCamera->SetNearPlaneBias(
        XMLReadFloat(ObjectNode, QStringLiteral("NearPlaneBias"), FGLCamera->NearPlaneBias(), sep));
    FPerspNearPlaneBias = XMLReadFloat(ObjectNode, QStringLiteral("PerspNearPlaneBias"), FPerspNearPlaneBias, sep);
    FPerspFocalLength = XMLReadFloat(ObjectNode, QStringLiteral("PerspFocalLength"), FPerspFocalLength, sep);
    FOrthoNearPlaneBias = XMLReadFloat(ObjectNode, QStringLiteral("OrthoNearPlaneBias"), FOrthoNearPlaneBias, sep);
    FOrthoFocalLength = XMLReadFloat(ObjectNode, QStringLiteral("OrthoFocalLength"), FOrthoFocalLength, sep);
    FGLCamera->SetCameraStyle(
        TGLCameraStyle(XMLReadInteger(ObjectNode, QStringLiteral("CameraStyle"), int(FGLCamera->CameraStyle()))));
    if (FVisibleCamera) {
        // Here the default is true, not the current state: a document without this element shows
        // the body.
        FVisibleCamera->SetVisible(XMLReadBool(ObjectNode, QStringLiteral("VisCamVisible"), true));
        FVisibleCamera->SetScale(
            XMLReadFloat(ObjectNode, QStringLiteral("VisCamScale"), FVisibleCamera->ScaleValue(), sep));
    }
    FMinNearPlaneBias = XMLReadFloat(ObjectNode, QStringLiteral("MinNearPlaneBias"), FMinNearPlaneBias, sep);
    FNearPlaneBiasIncrement =
        XMLReadFloat(ObjectNode, QStringLiteral("NearPlaneBiasIncrement"), FNearPlaneBiasIncrement, sep);
    // The projection methods test for exactly -1, so every negative value read is brought to that
    // mark. A stored -0.5 would otherwise be used as a real bias.
    if (FPerspNearPlaneBias < 0)
        FPerspNearPlaneBias = -1;
    if (FPerspFocalLength < 0)
        FPerspFocalLength = -1;
    if (FOrthoNearPlaneBias < 0)
        FOrthoNearPlaneBias = -1;
    if (FOrthoFocalLength < 0)
        FOrthoFocalLength = -1;
    FCameraViewerLink->LoadXML(ObjectNode, sep);
}

void TekKvCamera::TreeNodePostPaint(QPainter &Canvas, const QRect &Rect)
{
    TekKvObject::TreeNodePostPaint(Canvas, Rect);
    TekKalvoraGlobal *g = KalvoraGlobal();
    if (g && g->ShowObjectColorInManager())
        DrawTreeNodeColorBox(Canvas, Rect, kv::toQColor(FColor));
}

void TekKvCamera::SceneExtentChanged(const TqmExtent *OldExtent, const TqmExtent *NewExtent)
{
    TekKvObject::SceneExtentChanged(OldExtent, NewExtent);
    if (!OldExtent || !NewExtent)
        return;
    // Shifts the position by the change in half the extent's width: going from 0..1000 to 0..1400
    // moves the camera 700 - 500 = 200 east. An extent that only moves and keeps its size causes
    // no shift. Northing follows the same rule, and the elevation stays.
    SetEasting(Easting() + (NewExtent->MidX() - NewExtent->MinX()) - (OldExtent->MidX() - OldExtent->MinX()));
    SetNorthing(Northing() + (NewExtent->MidY() - NewExtent->MinY()) - (OldExtent->MidY() - OldExtent->MinY()));
}

// ---- registration ----------------------------------------------------------------------

void RegisterCameraKvObjectClasses()
{
    // The registered name is the same string that ClassName() returns. The factory hands the owner
    // on to the new camera.
    RegisterKvObjectClass(QStringLiteral("TekKvCamera"),
                          [](TComponent *AOwner) -> TekKvObject * { return new TekKvCamera(AOwner); });
    RegisterCameraBookmarksProjectSection();
}
