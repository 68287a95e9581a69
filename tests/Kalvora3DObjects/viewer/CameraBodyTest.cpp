// The visible camera body: geometry for a scale, colour, placement behind the
// eye, hidden in the camera's own view, and its information text.
#include "CameraTestFixtures.h"

#include "kvGLWrappers.h"
#include "kvKalvoraViewer.h"
#include "kvVisibleCamera.h"
#include "qmUtils.h"
#include "scene/kvGLCamera.h"

using namespace cameratest;

namespace {

// Checks the box and ring that make a camera visible in the scene, from their sizes and colours to
// when they are drawn and what they say on a mouse request. Each test makes its own camera and
// reaches the body through VisibleCamera(), so changes to the camera's colour, angles or position
// can be seen in the body. Scale sets all the dimensions, those dimensions set how far the body
// sits behind the eye, and the eye's position decides whether the body is drawn.
class CameraBodyTest : public CameraTest
{
};

TEST_F(CameraBodyTest, SizesAtScale200AndAfterAChange)
{
    TekKvCamera c;
    TekVisibleCamera *body = c.VisibleCamera();
    ASSERT_NE(body->GLCube(), nullptr);
    ASSERT_NE(body->GLAnnulus(), nullptr);
    EXPECT_EQ(body->ScaleValue(), 200);
    // The dimensions are fixed shares of the scale: the box is 1, 0.8 and 0.6 times it, the ring's
    // radii 0.3 and 0.2, and its height 0.2.
    EXPECT_EQ(body->GLCube()->CubeWidth(), 200);
    EXPECT_EQ(body->GLCube()->CubeHeight(), 160);
    EXPECT_EQ(body->GLCube()->CubeDepth(), 120);
    TekGLAnnulus *ring = body->GLAnnulus();
    EXPECT_EQ(ring->BottomRadius(), 60);
    EXPECT_EQ(ring->TopRadius(), 60);
    EXPECT_EQ(ring->BottomInnerRadius(), 40);
    EXPECT_EQ(ring->TopInnerRadius(), 40);
    EXPECT_EQ(ring->Height(), 40);
    // On the box face towards the camera object (local +Z), its axis along Z.
    EXPECT_EQ(ring->Position(), osg::Vec3d(0, 0, 80));
    EXPECT_NEAR(std::fabs(ring->Up().z()), 1, 1e-9);
    EXPECT_EQ(body->GLCube()->Parent(), body);
    EXPECT_EQ(ring->Parent(), body);

    body->SetScale(50);
    EXPECT_EQ(body->GLCube()->CubeWidth(), 50);
    EXPECT_EQ(ring->Height(), 10);
    EXPECT_EQ(ring->Position(), osg::Vec3d(0, 0, 20));
    EXPECT_NEAR(std::fabs(ring->Up().z()), 1, 1e-9); // pitched once, not twice
}

TEST_F(CameraBodyTest, ColoursFollowTheCamera)
{
    TekKvCamera c;
    TGLCube *box = c.VisibleCamera()->GLCube();
    EXPECT_EQ(box->Material().FrontProperties().Diffuse(), osg::Vec4(1, 1, 0, 1));
    // The camera's colour goes to the box's diffuse and ambient parts alike, while the ring stays
    // black.
    c.SetColor(kv::rgbColor(255, 0, 0));
    EXPECT_EQ(box->Material().FrontProperties().Diffuse(), osg::Vec4(1, 0, 0, 1));
    EXPECT_EQ(box->Material().FrontProperties().Ambient(), osg::Vec4(1, 0, 0, 1));
    EXPECT_EQ(c.VisibleCamera()->GLAnnulus()->Material().FrontProperties().Diffuse(), osg::Vec4(0, 0, 0, 1));
}

TEST_F(CameraBodyTest, BodySitsBehindTheEyeFacingTheCamera)
{
    TekKvCamera c;
    c.SetCompasAngle(90);
    c.SetVerticalAngle(0);
    TekVisibleCamera *body = c.VisibleCamera();
    body->UpdatePosition();
    // Looking east: the eye is 1 unit west; the ring's front face is at the eye.
    const double behind = 1 + 120.0 / 2 + 40;
    EXPECT_NEAR(body->Position().x(), -behind, 1e-9);
    EXPECT_NEAR(body->Position().y(), 0, 1e-9);
    EXPECT_NEAR(body->Position().z(), 0, 1e-9);
    EXPECT_NEAR(body->Direction().x(), 1, 1e-9);
    // The ring's centre is at local z = 80 and its front face half a height further, at 100. From
    // a body at x = -101 that reaches x = -1, which is the eye.
    const osg::Vec3d ringFront =
        body->LocalToAbsolute(body->GLAnnulus()->Position() + osg::Vec3d(0, 0, 20)) - c.AbsolutePosition();
    EXPECT_NEAR((ringFront - c.GLCamera()->Position()).length(), 0, 1e-9);
}

TEST_F(CameraBodyTest, HiddenOnlyInTheCamerasOwnView)
{
    TekKvCamera c;
    c.SetCompasAngle(0);
    c.SetVerticalAngle(-20);
    const osg::Vec3d eye = c.GLCamera()->AbsolutePosition();
    TekVisibleCamera *body = c.VisibleCamera();
    // Not bound: drawn from everywhere.
    EXPECT_TRUE(body->ShownFromEye(eye));
    // The viewer is declared after the camera, so it is destroyed first, while the camera it was
    // given still exists.
    TekKalvoraViewer v;
    v.SetKvCamera(&c);
    EXPECT_FALSE(body->ShownFromEye(eye));
    EXPECT_FALSE(body->ShownFromEye(eye + osg::Vec3d(0.001, 0, 0))); // single-precision eye
    EXPECT_TRUE(body->ShownFromEye(eye + osg::Vec3d(5, 0, 0)));      // another camera's view
    // The drawing path takes the eye from the render context and must agree with ShownFromEye: 100
    // units away is drawn, the camera's own eye is not.
    EXPECT_TRUE(body->DetermineVisibility(TRenderContextInfo{eye + osg::Vec3d(0, 100, 0)}));
    EXPECT_FALSE(body->DetermineVisibility(TRenderContextInfo{eye}));
}

TEST_F(CameraBodyTest, InformationText)
{
    TekKvCamera c;
    c.SetSilentDisplayName(QStringLiteral("Camera 1"));
    c.SetEasting(501234.56);
    c.SetNorthing(6201000.04);
    c.SetElevation(200);
    c.SetCompasAngle(90);
    c.SetVerticalAngle(-20);
    // Numbers are rounded to one decimal, so 501234.56 reads 501234.6 and 6201000.04 reads
    // 6201000.0. Lines end in a carriage return without a line feed, and the name is followed by a
    // blank line.
    EXPECT_EQ(c.VisibleCamera()->InfoText(),
              QStringLiteral("Camera 1\r\rMode: Perspective\rX: 501234.6\rY: 6201000.0\rZ: 200.0\rHeight: 0.0\r"
                             "Direction: 90.0\rVertical Angle: -20.0\rFocal Length: 50.0\rNear Plane Bias: 1.0\r"));
    c.SetOrthogonalView(1000);
    EXPECT_TRUE(c.VisibleCamera()->InfoText().contains(QStringLiteral("Mode: Orthogonal\r")));
}

TEST_F(CameraBodyTest, PartsAnswerTheMouse)
{
    TekKvCamera c;
    QStringList messages;
    // The handler collects the texts by reference and answers OK at once, so no dialog waits for a
    // user.
    TMessageDlgHandler previous = SetMessageDlgHandler([&](const QString &text, TMsgDlgType, TMsgDlgButtons) {
        messages << text;
        return TModalResult::mrOk;
    });
    auto *events = dynamic_cast<IekKvMouseObjectEvents *>(c.VisibleCamera()->GLAnnulus());
    ASSERT_NE(events, nullptr);
    EXPECT_FALSE(events->MouseMovable());
    events->MouseDown(Qt::LeftButton, TShiftState(), 1, 1); // no object manager: nothing happens
    events->MouseDblClick();
    events->MouseShowInfo();
    // The earlier handler goes back before the checks below, because a failing ASSERT leaves the
    // test at once and the replacement refers to the local list.
    SetMessageDlgHandler(previous);
    // The three mouse calls together must give exactly one message.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().startsWith(QStringLiteral("New Camera\r\rMode: Perspective")));
}

} // namespace
