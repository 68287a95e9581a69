// GL camera: orbiting the target with the view's sign conventions, the view
// and projection matrices, and forgetting a freed target.
#include "scene/kvGLCamera.h"

#include <osg/Vec4d>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double kRadToDeg = 180.0 / 3.14159265358979323846;

// Heading of the view direction (degrees clockwise from north; scene -Z is north).
double ViewHeading(const TGLCamera &c)
{
    const osg::Vec3d d = c.TargetObject()->AbsolutePosition() - c.AbsolutePosition();
    double h = std::atan2(d.x(), -d.z()) * kRadToDeg;
    return h < 0 ? h + 360 : h;
}

double EyeElevationAngle(const TGLCamera &c)
{
    const osg::Vec3d a = c.AbsolutePosition() - c.TargetObject()->AbsolutePosition();
    return std::atan2(a.y(), std::sqrt(a.x() * a.x() + a.z() * a.z())) * kRadToDeg;
}

struct Rig
{
    TGLDummyCube target;
    TGLCamera *camera = new TGLCamera(&target);
    Rig()
    {
        target.SetPosition(100, 50, -200);
        target.AddChild(camera);
        camera->SetTargetObject(&target);
        camera->SetPosition(0, 0, 1); // eye south of the target, looking north
    }
};

TEST(GLCameraTest, MoveAroundTargetSigns)
{
    Rig r;
    EXPECT_NEAR(ViewHeading(*r.camera), 0, 1e-9);
    // A positive turn turns the view to the left (north to west).
    r.camera->MoveAroundTarget(0, 90);
    EXPECT_NEAR(ViewHeading(*r.camera), 270, 1e-9);
    // A positive pitch lowers the eye: the view tilts up.
    r.camera->MoveAroundTarget(30, 0);
    EXPECT_NEAR(EyeElevationAngle(*r.camera), -30, 1e-9);
    r.camera->MoveAroundTarget(-60, 0);
    EXPECT_NEAR(EyeElevationAngle(*r.camera), 30, 1e-9);
    // The distance stays; the heading survives a pitch.
    EXPECT_NEAR(r.camera->Position().length(), 1, 1e-12);
    EXPECT_NEAR(ViewHeading(*r.camera), 270, 1e-9);
    // Never straight above the target.
    r.camera->MoveAroundTarget(-500, 0);
    EXPECT_NEAR(EyeElevationAngle(*r.camera), TGLCamera::MaxOrbitElevation, 1e-9);
    EXPECT_NEAR(ViewHeading(*r.camera), 270, 1e-6);
}

TEST(GLCameraTest, ViewMatrixLooksAtTheTarget)
{
    Rig r;
    r.camera->MoveAroundTarget(-20, 45);
    const osg::Matrixd view = r.camera->ViewMatrix();
    // The target lies on the view axis in front of the eye (-Z in eye space).
    const osg::Vec3d t = r.target.AbsolutePosition() * view;
    EXPECT_NEAR(t.x(), 0, 1e-9);
    EXPECT_NEAR(t.y(), 0, 1e-9);
    EXPECT_NEAR(t.z(), -1, 1e-9);
    // Scene up stays up on screen.
    const osg::Vec3d up = (r.target.AbsolutePosition() + osg::Vec3d(0, 1, 0)) * view - t;
    EXPECT_GT(up.y(), 0);
}

TEST(GLCameraTest, ProjectionFollowsTheLens)
{
    TGLCamera c;
    c.SetNearPlaneBias(2);
    c.SetDepthOfView(1000);
    c.SetFocalLength(18); // 90 degrees across the larger side
    EXPECT_EQ(c.NearPlane(), 2);
    EXPECT_EQ(c.FarPlane(), 1002);
    osg::Matrixd p = c.ProjectionMatrix(800, 400);
    // A point at 45 degrees to the right at the near distance maps to the right edge.
    osg::Vec4d clip = osg::Vec4d(10, 0, -10, 1) * p;
    EXPECT_NEAR(clip.x() / clip.w(), 1, 1e-9);
    clip = osg::Vec4d(0, 5, -10, 1) * p; // the shorter side sees half as far
    EXPECT_NEAR(clip.y() / clip.w(), 1, 1e-9);

    // Orthogonal: the larger side spans 100 / focal length.
    c.SetCameraStyle(TGLCameraStyle::csOrthogonal);
    c.SetFocalLength(100.0 / 4000);
    c.SetNearPlaneBias(-1);
    EXPECT_EQ(c.NearPlane(), -1);
    p = c.ProjectionMatrix(400, 800);
    clip = osg::Vec4d(1000, 2000, -50, 1) * p;
    EXPECT_NEAR(clip.x() / clip.w(), 1, 1e-9);
    EXPECT_NEAR(clip.y() / clip.w(), 1, 1e-9);
}

TEST(GLCameraTest, FreedTargetIsForgotten)
{
    TGLCamera c;
    auto *target = new TGLDummyCube;
    c.SetTargetObject(target);
    delete target;
    EXPECT_EQ(c.TargetObject(), nullptr);
    c.MoveAroundTarget(10, 10); // nothing to orbit
    const osg::Matrixd view = c.ViewMatrix();
    EXPECT_FALSE(view.isNaN());
}

} // namespace
