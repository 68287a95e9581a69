// Viewer link: defaults from the scene width, binding and unbinding a viewer,
// and what freeing either side leaves behind.
#include "CameraTestFixtures.h"

#include "kvCameraViewerLink.h"
#include "kvKalvoraViewer.h"
#include "scene/kvGLCamera.h"

using namespace cameratest;

namespace {

// Adds nothing to the base fixture; it gives these tests their own suite name, and each one starts
// from the 2500 m wide scene extent.
class CameraViewerLinkTest : public CameraTest
{
};

TEST_F(CameraViewerLinkTest, DefaultsScaleWithTheSceneWidth)
{
    TekKvCamera c; // 2500 m wide scene
    TekCameraViewerLink *l = c.CameraViewerLink();
    EXPECT_EQ(l->KvCamera(), &c);
    EXPECT_EQ(l->KalvoraViewer(), nullptr);
    // The speeds are shares of the scene width: 1% and 3% of 2500 m give 25 and 75, and the wheel
    // steps take 3% and 9%, so 75 and 225.
    EXPECT_EQ(l->SpeedSlow, 25);
    EXPECT_EQ(l->SpeedFast, 75);
    EXPECT_EQ(l->ScrollWeelSlow, 75);
    EXPECT_EQ(l->ScrollWeelFast, 225);
    EXPECT_EQ(l->RotateSpeedSlow, 50);
    EXPECT_EQ(l->RotateSpeedFast, 150);
    EXPECT_FALSE(l->FogEnable);
    EXPECT_EQ(l->FogStart, 15000);
    EXPECT_EQ(l->FogEnd, 25000);
    EXPECT_EQ(l->BackgroundColor, clBlack);
    EXPECT_EQ(l->AntiAliasing, TGLAntiAliasing::aa2x);

    // The extent has to change before the next camera is created, so that its defaults come from
    // 10000 m: 1% gives 100 and 9% gives 900.
    ProjectSettings()->SceneExtent() = TqmExtent(0, 10000, 0, 10000);
    TekKvCamera wide;
    EXPECT_EQ(wide.CameraViewerLink()->SpeedSlow, 100);
    EXPECT_EQ(wide.CameraViewerLink()->ScrollWeelFast, 900);
    EXPECT_EQ(wide.NearPlaneBiasIncrement(), 100);
}

TEST_F(CameraViewerLinkTest, BindingAppliesTheCameraSettings)
{
    TekKvCamera c;
    TekCameraViewerLink *l = c.CameraViewerLink();
    l->FogEnable = true;
    l->FogStart = 100;
    l->FogEnd = 200;
    l->BackgroundColor = kv::rgbColor(9, 8, 7);
    l->RotateSpeedFast = 111;
    l->AntiAliasing = TGLAntiAliasing::aa4x;

    TekKalvoraViewer v;
    // A new viewer starts with values that differ from the camera's, so the checks after binding
    // can't pass by coincidence.
    EXPECT_EQ(v.Buffer().AntiAliasing, TGLAntiAliasing::aa2xHQ);
    EXPECT_EQ(v.Buffer().FogEnvironment.FogColor, clWhite);
    int changed = 0;
    // Counts only signals that carry this viewer as their argument.
    QObject::connect(&v, &TekKalvoraViewer::KvCameraChanged, [&](TekKalvoraViewer *s) { changed += s == &v; });
    v.SetKvCamera(&c);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(v.KvCamera(), &c);
    EXPECT_EQ(v.Camera(), c.GLCamera());
    EXPECT_EQ(l->KalvoraViewer(), &v);
    EXPECT_TRUE(c.Active());
    // Active needs just a bound viewer; Current also needs that viewer to be the program's current
    // one.
    EXPECT_FALSE(c.Current());
    FGlobal->SetKalvoraViewer(&v);
    EXPECT_TRUE(c.Current());
    FGlobal->SetKalvoraViewer(nullptr);

    EXPECT_TRUE(v.Buffer().FogEnable);
    EXPECT_EQ(v.Buffer().FogEnvironment.FogStart, 100);
    EXPECT_EQ(v.Buffer().FogEnvironment.FogEnd, 200);
    EXPECT_EQ(v.Buffer().FogEnvironment.FogColor, clWhite); // the viewer's own
    EXPECT_EQ(v.Buffer().BackgroundColor, kv::rgbColor(9, 8, 7));
    EXPECT_EQ(v.Buffer().AntiAliasing, TGLAntiAliasing::aa4x);
    // Settings left alone arrive as the 2500 m defaults, while the fast rotation arrives as the
    // 111 set above.
    EXPECT_EQ(v.SpeedSlow, 25);
    EXPECT_EQ(v.SpeedFast, 75);
    EXPECT_EQ(v.RotateSpeedSlow, 50);
    EXPECT_EQ(v.RotateSpeedFast, 111);
    EXPECT_EQ(v.ScrollWeelSlow, 75.0);
    EXPECT_EQ(v.ScrollWeelFast, 225.0);

    // Changed settings reach the viewer only when applied.
    l->SpeedSlow = 7;
    EXPECT_EQ(v.SpeedSlow, 25);
    l->ApplyViewerSettings();
    EXPECT_EQ(v.SpeedSlow, 7);

    // Unbinding has to clear both ends, the viewer's two camera pointers and the link's viewer.
    v.SetKvCamera(nullptr);
    EXPECT_EQ(v.KvCamera(), nullptr);
    EXPECT_EQ(v.Camera(), nullptr);
    EXPECT_EQ(l->KalvoraViewer(), nullptr);
    EXPECT_FALSE(c.Active());
}

TEST_F(CameraViewerLinkTest, FreeingABoundCameraLeavesTheViewerUnbound)
{
    TekKalvoraViewer v;
    // On the heap, so that it can be freed while the viewer still holds it.
    auto *c = new TekKvCamera;
    v.SetKvCamera(c);
    delete c;
    EXPECT_EQ(v.KvCamera(), nullptr);
    EXPECT_EQ(v.Camera(), nullptr);
    // The unbound viewer ignores notifications.
    v.FireMoveXY();
    v.FireRotate();
    v.FireElev();
}

TEST_F(CameraViewerLinkTest, FreeingTheViewerLeavesTheCameraInactive)
{
    // Declared outside the block so that it outlives the viewer.
    TekKvCamera c;
    {
        TekKalvoraViewer v;
        v.SetKvCamera(&c);
        FGlobal->SetKalvoraViewer(&v);
    }
    EXPECT_FALSE(c.Active());
    // The viewer was also the current one, so its end must clear the global pointer too.
    EXPECT_EQ(FGlobal->KalvoraViewer(), nullptr);
}

TEST_F(CameraViewerLinkTest, BindingAnotherCameraReleasesTheFirst)
{
    // Declared before the viewer, so the cameras are destroyed after it.
    TekKvCamera a, b;
    TekKalvoraViewer v;
    v.SetKvCamera(&a);
    v.SetKvCamera(&b);
    EXPECT_FALSE(a.Active());
    EXPECT_TRUE(b.Active());
    EXPECT_EQ(v.Camera(), b.GLCamera());
    // Freeing the released camera leaves the view's binding alone.
    {
        TekKvCamera *first = new TekKvCamera;
        TekKalvoraViewer w;
        w.SetKvCamera(first);
        w.SetKvCamera(&a);
        // By now the viewer holds the other camera, so this destructor must not reset a binding
        // that is no longer its own.
        delete first;
        EXPECT_EQ(w.KvCamera(), &a);
        w.SetKvCamera(nullptr);
    }
}

} // namespace
