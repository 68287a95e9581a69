/*
 * Turns the camera's target and lens settings into OSG view and projection matrices, and moves the
 * eye around the target. ViewMatrix and MoveAroundTarget read absolute positions at each call, so
 * nothing is cached and a moved target counts at once. The target is held as a plain pointer,
 * which the free notification clears before it can dangle.
 */
#include "scene/kvGLCamera.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kCameraPi = 3.14159265358979323846;
constexpr double kCameraDegToRad = kCameraPi / 180.0;
constexpr double kCameraRadToDeg = 180.0 / kCameraPi;
// Half the width of the frame a perspective focal length refers to (mm).
constexpr double kHalfFrame = 18.0;
// Scene units across the larger side of an orthogonal view at focal length 1.
constexpr double kOrthoSpan = 100.0;
// Smallest near-plane distance of a perspective view.
constexpr double kMinPerspectiveNear = 1e-3;
} // namespace

TGLCamera::TGLCamera(TComponent *AOwner) : TGLBaseSceneObject(AOwner) {}

TGLCamera::~TGLCamera()
{
    BeginDestroy();
    if (FTargetObject) {
        RemoveFreeNotification(FTargetObject);
        FTargetObject = nullptr;
    }
}

void TGLCamera::SetTargetObject(TGLBaseSceneObject *AValue)
{
    if (AValue == FTargetObject)
        return;
    // The old target's notification is dropped before the pointer changes; afterwards there would
    // be no way to reach it.
    if (FTargetObject)
        RemoveFreeNotification(FTargetObject);
    FTargetObject = AValue;
    if (FTargetObject)
        FreeNotification(FTargetObject);
}

void TGLCamera::Notification(TComponent *AComponent, TOperation Operation)
{
    if (Operation == TOperation::opRemove && AComponent == FTargetObject)
        FTargetObject = nullptr;
    TGLBaseSceneObject::Notification(AComponent, Operation);
}

void TGLCamera::MoveAroundTarget(double APitchDelta, double ATurnDelta)
{
    if (!FTargetObject)
        return;
    const osg::Vec3d target = FTargetObject->AbsolutePosition();
    osg::Vec3d arm = AbsolutePosition() - target;
    // The distance is taken once, before both rotations, and the pitch step rebuilds the arm from
    // it. With r = 0 the arm has no direction to rotate.
    const double r = arm.length();
    if (r == 0)
        return;

    // Turn: rotate the arm about the up axis; the view turns with it.
    if (ATurnDelta != 0) {
        // An arm of (0, 0, 10) turned by 90 degrees becomes (10, 0, 0); the height stays as it is.
        const double t = ATurnDelta * kCameraDegToRad;
        const double c = std::cos(t), s = std::sin(t);
        arm = osg::Vec3d(arm.x() * c + arm.z() * s, arm.y(), -arm.x() * s + arm.z() * c);
    }

    // Pitch: lower or raise the eye on its vertical circle.
    if (APitchDelta != 0) {
        double hx = arm.x(), hz = arm.z();
        double h = std::sqrt(hx * hx + hz * hz);
        if (h == 0) {
            // Straight above or below: take the eye south of the target.
            hx = 0;
            hz = 1;
            h = 1;
        }
        const double elevation =
            std::atan2(arm.y(), std::sqrt(arm.x() * arm.x() + arm.z() * arm.z())) * kCameraRadToDeg;
        // An arm of (0, 0, 10) has elevation 0; a pitch of 30 gives -30 and the arm (0, -5, 8.66).
        // From elevation 80 a pitch of -20 would give 100 and is held at 89.99, so the eye can't
        // pass over the top.
        const double e = std::clamp(elevation - APitchDelta, -MaxOrbitElevation, MaxOrbitElevation) * kCameraDegToRad;
        arm = osg::Vec3d(hx / h * r * std::cos(e), r * std::sin(e), hz / h * r * std::cos(e));
    }
    SetAbsolutePosition(target + arm);
}

osg::Matrixd TGLCamera::ViewMatrix() const
{
    const osg::Matrixd m = AbsoluteMatrix();
    const osg::Vec3d eye = m.getTrans();
    osg::Vec3d dir;
    if (FTargetObject)
        dir = FTargetObject->AbsolutePosition() - eye;
    // An eye on its target gives no direction, just as no target does; both use the node's own Z
    // axis, the third row of the matrix.
    if (dir.length2() < 1e-24)
        dir = osg::Vec3d(m(2, 0), m(2, 1), m(2, 2));
    if (dir.length2() < 1e-24)
        dir = osg::Vec3d(0, 0, -1);
    dir.normalize();
    osg::Vec3d up(0, 1, 0);
    // A view along the up axis has no defined sideways direction, so makeLookAt needs another up
    // vector.
    if ((dir ^ up).length2() < 1e-12)
        up = osg::Vec3d(0, 0, -1);
    osg::Matrixd view;
    view.makeLookAt(eye, eye + dir, up);
    return view;
}

double TGLCamera::NearPlane() const
{
    // A perspective frustum needs a near plane in front of the eye: a bias of -5 gives 0.001 here
    // but stays -5 in the orthogonal style.
    if (FCameraStyle == TGLCameraStyle::csPerspective)
        return std::max(FNearPlaneBias, kMinPerspectiveNear);
    return FNearPlaneBias;
}

osg::Matrixd TGLCamera::ProjectionMatrix(int AWidth, int AHeight) const
{
    const double w = std::max(AWidth, 1);
    const double h = std::max(AHeight, 1);
    const double larger = std::max(w, h);
    const double focal = FFocalLength > 0 ? FFocalLength : 1e-9;
    const double nearPlane = NearPlane();
    const double farPlane = FarPlane();
    osg::Matrixd p;
    if (FCameraStyle == TGLCameraStyle::csPerspective) {
        // The near distance cancels out of the angle. With near 1 and focal length 50 the half
        // size is 0.36; a viewport of 800 x 400 gets hw 0.36 and hh 0.18.
        const double halfLarge = nearPlane * kHalfFrame / focal;
        const double hw = halfLarge * w / larger, hh = halfLarge * h / larger;
        p.makeFrustum(-hw, hw, -hh, hh, nearPlane, farPlane);
    } else {
        // Focal length 50 spans 2 units, so the half size is 1, whatever the near plane is.
        const double halfLarge = kOrthoSpan / focal / 2;
        const double hw = halfLarge * w / larger, hh = halfLarge * h / larger;
        p.makeOrtho(-hw, hw, -hh, hh, nearPlane, farPlane);
    }
    return p;
}
