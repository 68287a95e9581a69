// Camera dialogs: the camera's editor (fill, validate, apply), "Camera Go To"
// and "Orthogonal View".
#include "CameraTestFixtures.h"

#include "kvCameraDialogs.h"
#include "kvCameraViewerLink.h"
#include "kvKalvora.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraViewer.h"
#include "kvSettings.h"
#include "kvVisibleCamera.h"
#include "qmUtils.h"
#include "scene/kvGLCamera.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>

using namespace cameratest;

namespace {

// A scene object of a chosen kind.
class KindObject : public TekKvObject
{
public:
    // The type goes straight into the inherited field, so a test can put a surface, a cylinder or
    // a plane in the tree without building the real class.
    KindObject(TComponent *AOwner, const QString &AName, TekKvObjectType AType) : TekKvObject(AOwner)
    {
        FObjectType = AType;
        SetSilentDisplayName(AName);
    }
    QString ClassName() const override { return QStringLiteral("TestKindObject"); }
    QWidget *CreateEditor() override { return nullptr; }
};

// Counts refreshes in place of doing them: the inherited RefreshTree is not called, so a test can
// tell how many an Apply caused.
class CountingManager : public TekKalvoraManager
{
public:
    void RefreshTree() override { ++TreeRefreshes; }
    int TreeRefreshes = 0;
};

class CameraDialogsTest : public CameraTest
{
protected:
    // The manager is registered before the scene is built and withdrawn after the scene is gone,
    // so the scene has a manager for its whole life.
    void SetUp() override
    {
        CameraTest::SetUp();
        // Every test starts without remembered dialog inputs.
        kv::SettingsStore store;
        // Dialog inputs outlive the dialog through these keys. Left in place, the values typed in
        // one test would replace the defaults that another test expects.
        for (const char *form : {"fKvCameraEditor", "fKvCameraGotoEditor", "fKvCameraOrthogonalEditor"})
            store.DeleteKey(QStringLiteral("Software\\Ekor\\Kalvora3D\\") + QLatin1String(form));
        FGlobal->SetKalvoraManager(&FManager);
        FScene = std::make_unique<TekKalvora>(nullptr, true);
        // The scene is passed as owner and TearDown deletes just the scene, so this raw pointer
        // must not be used after FScene.reset().
        FRoot = new TekKvRootObject(FScene.get());
        FScene->RootObjects()->AddChild(FRoot);
        // Message boxes are recorded and answered with OK, so no test waits for a user. The
        // handler that was active before is kept for TearDown.
        FPrevious = SetMessageDlgHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons) {
            FMessages << text;
            return TModalResult::mrOk;
        });
    }
    void TearDown() override
    {
        // The test's handler captures this, so the former one has to be back before the fixture is
        // destroyed.
        SetMessageDlgHandler(FPrevious);
        FScene.reset();
        FGlobal->SetKalvoraManager(nullptr);
        CameraTest::TearDown();
    }

    // The order of the Add calls matters: tests compare lists that follow it or reverse it.
    KindObject *Add(const QString &name, TekKvObjectType type)
    {
        auto *o = new KindObject(FScene.get(), name, type);
        FRoot->AddChild(o);
        return o;
    }

    CountingManager FManager;
    std::unique_ptr<TekKalvora> FScene;
    TekKvRootObject *FRoot = nullptr;
    TMessageDlgHandler FPrevious;
    QStringList FMessages;
};

// Fills the editor from a camera without a viewer, changes a range of fields, and checks that one
// click on Apply writes them to the camera, its link, its lens and its visible model.
TEST_F(CameraDialogsTest, EditorFillsAndAppliesWithinTheSliderRanges)
{
    TekKvCamera c;
    c.SetSilentDisplayName(QStringLiteral("Cam"));
    c.SetCompasAngle(90);
    c.SetVerticalAngle(-20);
    // 300 lies beyond the slider's end. The slider shows 200, and Apply later writes that 200 back
    // although the user did not touch it.
    c.CameraViewerLink()->SpeedSlow = 300;
    c.CameraViewerLink()->AntiAliasing = TGLAntiAliasing::aa4x;
    TfKvCameraEditor e;
    e.SetKvCamera(&c);
    EXPECT_EQ(e.windowTitle(), QStringLiteral("Camera"));
    EXPECT_EQ(e.leName->text(), QStringLiteral("Cam"));
    EXPECT_NEAR(e.seCompasAngle->value(), 90, 1e-9);
    EXPECT_NEAR(e.seVerticalAngle->value(), -20, 1e-9);
    EXPECT_EQ(e.slMovementSlow->value(), 200);
    EXPECT_EQ(e.cboAntialiasing->currentText(), QStringLiteral("4x"));
    EXPECT_TRUE(e.bActivateCamera->isEnabled());
    EXPECT_FALSE(e.seWidth->isEnabled()); // no viewer
    EXPECT_FALSE(e.cboPointToObject->isEnabled());

    e.leName->setText(QStringLiteral("Renamed"));
    e.seCompasAngle->setValue(180);
    e.seVerticalAngle->setValue(-45);
    e.slRotateFast->setValue(222);
    e.seFocalLength->setValue(35.5);
    e.seDepthOfView->setValue(80000);
    // The minimum is 5 and the bias below it is 2, so Apply has to raise the bias to 5, in the
    // camera as well as in the spin box.
    e.seMinNearPlaneBias->setValue(5);
    e.seNearPlaneBias->setValue(2); // below the minimum
    e.se3DScale->setValue(50);
    e.pColor->SetColor(kv::rgbColor(0, 0, 255));
    e.bApply->click();
    // Raising the bias is silent: a value below the minimum is corrected without a message, unlike
    // a wrong fog range.
    EXPECT_TRUE(FMessages.isEmpty());
    EXPECT_EQ(c.DisplayName(), QStringLiteral("Renamed"));
    EXPECT_NEAR(c.CompasAngle(), 180, 1e-9);
    EXPECT_NEAR(c.VerticalAngle(), -45, 1e-9);
    EXPECT_EQ(c.CameraViewerLink()->SpeedSlow, 200);
    EXPECT_EQ(c.CameraViewerLink()->RotateSpeedFast, 222);
    EXPECT_EQ(c.GLCamera()->FocalLength(), 35.5);
    EXPECT_EQ(c.GLCamera()->DepthOfView(), 80000);
    EXPECT_EQ(c.GLCamera()->NearPlaneBias(), 5);
    EXPECT_EQ(e.seNearPlaneBias->value(), 5);
    EXPECT_EQ(c.MinNearPlaneBias(), 5);
    EXPECT_EQ(c.VisibleCamera()->ScaleValue(), 50);
    EXPECT_EQ(c.Color(), kv::rgbColor(0, 0, 255));
    // The whole Apply costs a single tree refresh, however many fields were changed.
    EXPECT_EQ(FManager.TreeRefreshes, 1);
}

// Equal values are enough to be refused: 5000 is not less than 5000.
TEST_F(CameraDialogsTest, FogStartMustBeBelowFogEnd)
{
    TekKvCamera c;
    TfKvCameraEditor e;
    e.SetKvCamera(&c);
    // The name is changed too, to show that the check comes before the writing. After the refusal
    // the camera still has its old name and its fog start of 15000.
    e.leName->setText(QStringLiteral("Changed"));
    e.seFogStart->setValue(5000);
    e.seFogEnd->setValue(5000);
    e.bOK->click();
    ASSERT_EQ(FMessages.size(), 1);
    EXPECT_EQ(FMessages.front(), QStringLiteral("Fog start must be less than fog end!"));
    EXPECT_EQ(c.DisplayName(), QStringLiteral("New Camera"));
    EXPECT_EQ(c.CameraViewerLink()->FogStart, 15000);
}

// Marking surfaces dirty makes them build their height data again, so an Apply that leaves the
// anti-aliasing alone must not do it.
TEST_F(CameraDialogsTest, OnlyAChangedAntiAliasingRebuildsTheSurfaces)
{
    Add(QStringLiteral("Terrain"), TekKvObjectType::otSurface);
    Add(QStringLiteral("Base"), TekKvObjectType::otSurface);
    // A cylinder among the surfaces shows that other kinds of object are left out.
    Add(QStringLiteral("Wells"), TekKvObjectType::otCylinderZ);
    QStringList dirty;
    TekKvCameraServices::SurfaceServices services;
    // Records the marked surfaces by name. The lambda refers to the local list, so it may be
    // called just while this test runs.
    services.MarkHeightDataDirty = [&](TekKvObject *s) { dirty << s->DisplayName(); };
    TekKvCameraServices::SetSurfaceServices(services);

    TekKvCamera c;
    TekKalvoraViewer v;
    v.SetKvCamera(&c);
    TfKvCameraEditor e;
    e.SetKvCamera(&c);
    // Nothing was changed in the editor, so this Apply may neither mark a surface nor start the
    // timer.
    e.bApply->click();
    EXPECT_TRUE(dirty.isEmpty());
    EXPECT_FALSE(e.TerrainUpdateTimer().isActive());

    e.cboAntialiasing->setCurrentIndex(4); // 4xHQ
    e.bApply->click();
    // Both surfaces are marked in the order they were added. The timer is merely checked for being
    // started with its interval; the test does not wait for it to fire.
    EXPECT_EQ(dirty, (QStringList{QStringLiteral("Terrain"), QStringLiteral("Base")}));
    EXPECT_TRUE(e.TerrainUpdateTimer().isActive());
    EXPECT_EQ(e.TerrainUpdateTimer().interval(), 200);
    EXPECT_EQ(c.CameraViewerLink()->AntiAliasing, TGLAntiAliasing::aa4xHQ);
    // The new mode has to reach the viewer's buffer as well as the camera's link.
    EXPECT_EQ(v.Buffer().AntiAliasing, TGLAntiAliasing::aa4xHQ);
}

// The list offers the cylinder and the plane but not the surface, so three objects give two
// entries.
TEST_F(CameraDialogsTest, PointToObjectChoices)
{
    Add(QStringLiteral("Wells"), TekKvObjectType::otCylinderZ);
    Add(QStringLiteral("Terrain"), TekKvObjectType::otSurface);
    KindObject *plane = Add(QStringLiteral("Plane"), TekKvObjectType::otPlaneXY);
    TekKvCamera c;
    TfKvCameraEditor e;
    e.SetKvCamera(&c);
    ASSERT_EQ(e.cboPointToObject->count(), 2);
    EXPECT_EQ(e.cboPointToObject->itemText(0), QStringLiteral("Plane")); // last collected first
    EXPECT_EQ(e.cboPointToObject->itemText(1), QStringLiteral("Wells"));

    // A click, not setChecked, so that the editor reacts as it does to a user. No entry is picked
    // afterwards: Apply takes the preselected first one, the plane.
    e.cbPointToObject->click();
    EXPECT_TRUE(e.cboPointToObject->isEnabled());
    e.cbPointToHorizOnly->setChecked(true);
    e.bApply->click();
    EXPECT_EQ(c.PointToObject(), plane);
    EXPECT_TRUE(c.PointToObjectActive());
    EXPECT_TRUE(c.PointToHorizOnly());

    // A second editor on the same camera must read the target back, and unticking the box there
    // must clear it on Apply.
    TfKvCameraEditor again;
    again.SetKvCamera(&c);
    EXPECT_TRUE(again.cbPointToObject->isChecked());
    EXPECT_EQ(again.cboPointToObject->currentText(), QStringLiteral("Plane"));
    again.cbPointToObject->click();
    again.bApply->click();
    EXPECT_EQ(c.PointToObject(), nullptr);
    EXPECT_FALSE(c.PointToObjectActive());

    // A freed target is forgotten.
    c.SetPointToObject(plane);
    // The plane is deleted ahead of the scene that owns it. The camera has to drop its pointer at
    // that moment, or PointToObject would return a dangling address.
    delete plane;
    EXPECT_EQ(c.PointToObject(), nullptr);
    EXPECT_FALSE(c.PointToObjectActive());
}

// The editor sizes the view by resizing the window around it. The window exceeds the view by 60 x
// 100 (700 - 640, 500 - 400), and this margin is kept: a view of 800 x 300 needs a window of 860 x
// 400.
TEST_F(CameraDialogsTest, SizeOfTheViewThroughItsWindow)
{
    // Declared before the viewer so that it outlives it.
    QWidget window;
    window.resize(700, 500);
    TekKalvoraViewer v(&window);
    v.SetSize(640, 400);
    TekKvCamera c;
    v.SetKvCamera(&c);
    TfKvCameraEditor e;
    e.SetKvCamera(&c);
    // The camera is already shown in a viewer, so there is nothing to activate; without a viewer
    // the same button is enabled.
    EXPECT_FALSE(e.bActivateCamera->isEnabled());
    EXPECT_EQ(e.Form(), &window);
    EXPECT_TRUE(e.seWidth->isEnabled());
    EXPECT_EQ(e.seWidth->value(), 640);
    EXPECT_EQ(e.seHeight->value(), 400);
    e.seWidth->setValue(800);
    e.seHeight->setValue(300);
    e.bApply->click();
    EXPECT_EQ(window.width(), 860);
    EXPECT_EQ(window.height(), 400);
}

TEST_F(CameraDialogsTest, ActivateCameraAsksTheMainWindow)
{
    QObject main;
    std::vector<std::pair<unsigned, quintptr>> got;
    // The final true registers the object as the main window, the receiver of the activation
    // request.
    RegisterMessageWindow(
        &main, [&](unsigned m, quintptr w, qintptr) { got.emplace_back(m, w); }, true);
    TekKvCamera c;
    TfKvCameraEditor e;
    e.SetKvCamera(&c);
    e.bActivateCamera->click();
    // The button goes grey with the click itself, before the message has been delivered.
    EXPECT_FALSE(e.bActivateCamera->isEnabled());
    // Lets a queued message reach the handler before the list is checked.
    QCoreApplication::processEvents();
    // Comes before the ASSERT, which leaves the test when it fails: the handler refers to locals
    // that would then be gone.
    UnregisterMessageWindow(&main);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].first, KvMsg::ActivateCamera);
    // The camera is identified by its address as a TekKvObject. The cast comes before the
    // conversion to a number, so that a receiver turning it back into that base pointer gets the
    // right address.
    EXPECT_EQ(got[0].second, quintptr(static_cast<TekKvObject *>(&c)));
}

TEST_F(CameraDialogsTest, LensButtonsSwitchAndRefill)
{
    TekKvCamera c;
    TfKvCameraEditor e;
    e.SetKvCamera(&c);
    QPushButton *ortho = nullptr;
    QPushButton *persp = nullptr;
    // The two buttons are looked up by their captions, so changing a caption makes the ASSERT
    // below fail.
    for (QPushButton *b : e.findChildren<QPushButton *>()) {
        if (b->text() == QStringLiteral("Orthogonal"))
            ortho = b;
        if (b->text() == QStringLiteral("Perspective"))
            persp = b;
    }
    ASSERT_TRUE(ortho && persp);
    // The lens buttons act on the camera at once, without Apply, and the editor must then show the
    // new lens: 0.01 for the orthogonal view, 50 again for the perspective one.
    ortho->click();
    EXPECT_EQ(c.GLCamera()->CameraStyle(), TGLCameraStyle::csOrthogonal);
    EXPECT_NEAR(e.seFocalLength->value(), 0.01, 1e-9);
    persp->click();
    EXPECT_EQ(e.seFocalLength->value(), 50);
}

// The dialog does not start from the camera's own position: the camera stands at 501000, 6201000,
// 100, but 500000, 6200000, 200 is proposed.
TEST_F(CameraDialogsTest, GotoProposesTheFalseOriginAndChecksTheFlyExtent)
{
    TekKvCamera c;
    c.SetEasting(501000);
    c.SetNorthing(6201000);
    c.SetElevation(100);
    {
        // The inner block destroys this dialog before the second one is built, so that its inputs
        // are stored by then.
        TfKvCameraGotoEditor g;
        g.SetKvCamera(&c);
        EXPECT_EQ(g.windowTitle(), QStringLiteral("Camera Go To"));
        EXPECT_EQ(g.seX->value(), 500000);
        EXPECT_EQ(g.seY->value(), 6200000);
        EXPECT_EQ(g.seZ->value(), 200);
        EXPECT_EQ(g.seDistance->value(), 500);

        const TqmExtent fly = ProjectSettings()->FlyExtent();
        struct Case
        {
            double X, Y;
            QString Message;
        };
        // Each row breaks one bound by 1 and keeps the other coordinate inside, so one known
        // message must appear.
        const Case cases[] = {{fly.MinX() - 1, 6201000, QStringLiteral("X is smaller than allowed!")},
                              {fly.MaxX() + 1, 6201000, QStringLiteral("X is larger than allowed!")},
                              {501000, fly.MinY() - 1, QStringLiteral("Y is smaller than allowed!")},
                              {501000, fly.MaxY() + 1, QStringLiteral("Y is larger than allowed!")}};
        for (const Case &k : cases) {
            // Without this the messages of earlier rows would add up and the size check would fail
            // from the second row on.
            FMessages.clear();
            g.seX->setValue(k.X);
            g.seY->setValue(k.Y);
            g.bApply->click();
            ASSERT_EQ(FMessages.size(), 1);
            // The rule broken first, then the bounds and the command that moves them.
            EXPECT_TRUE(FMessages.front().startsWith(k.Message + QStringLiteral("\r\r")))
                << FMessages.front().toStdString();
            EXPECT_TRUE(FMessages.front().contains(QStringLiteral("\"Move Scene Extent\"")));
            // A refused Apply leaves the camera where it was.
            EXPECT_NEAR(c.Easting(), 501000, 1e-6);
            EXPECT_NEAR(c.Northing(), 6201000, 1e-6);
        }
        // Replaces the rejected inputs with the position of the camera.
        g.bGetCurrentPosition->click();
        EXPECT_NEAR(g.seX->value(), 501000, 1e-6);
        EXPECT_NEAR(g.seZ->value(), 100, 1e-6);
        g.seX->setValue(502000);
        g.seY->setValue(6201500);
        g.seZ->setValue(300);
        // Apply is not clicked after these inputs, so they are remembered even when they were not
        // used.
        g.seDistance->setValue(700);
    }
    // The inputs are remembered.
    TfKvCameraGotoEditor again;
    // This dialog was given no camera, so the values can come from the stored inputs alone.
    EXPECT_EQ(again.seX->value(), 502000);
    EXPECT_EQ(again.seY->value(), 6201500);
    EXPECT_EQ(again.seZ->value(), 300);
    EXPECT_EQ(again.seDistance->value(), 700);
}

// The top-down view and the custom view exclude each other, and each enables its own inputs and
// greys out those of the other.
TEST_F(CameraDialogsTest, OrthogonalChoicesExcludeEachOther)
{
    TfKvCameraOrthogonalEditor o;
    EXPECT_EQ(o.windowTitle(), QStringLiteral("Orthogonal View"));
    // Defaults: custom view at the scene centre, looking down.
    EXPECT_TRUE(o.cbCustom->isChecked());
    EXPECT_FALSE(o.cbTopDown->isChecked());
    EXPECT_EQ(o.seZoomLevel->value(), 2500);
    EXPECT_EQ(o.seEasting->value(), 501250);
    EXPECT_EQ(o.seNorthing->value(), 6201000);
    EXPECT_TRUE(o.rbDown->isChecked());
    EXPECT_FALSE(o.cboTerrains->isEnabled());

    // Switching to top-down frees the surface list and locks zoom and direction, which this view
    // sets itself.
    o.cbTopDown->click();
    EXPECT_FALSE(o.cbCustom->isChecked());
    EXPECT_TRUE(o.cboTerrains->isEnabled());
    EXPECT_FALSE(o.seZoomLevel->isEnabled());
    EXPECT_FALSE(o.rbDown->isEnabled());
    o.cbCustom->click();
    EXPECT_FALSE(o.cbTopDown->isChecked());
    EXPECT_TRUE(o.seZoomLevel->isEnabled());
    // With this box ticked the coordinates and the scene-centre button are locked, yet the viewing
    // direction can still be chosen.
    o.cbPosition->click();
    EXPECT_FALSE(o.seEasting->isEnabled());
    EXPECT_FALSE(o.bGetSceneCenter->isEnabled());
    EXPECT_TRUE(o.rbEast->isEnabled());
}

TEST_F(CameraDialogsTest, CustomOrthogonalView)
{
    TekKvCamera c;
    TfKvCameraOrthogonalEditor o;
    o.SetKvCamera(&c);
    o.seZoomLevel->setValue(2000);
    o.seEasting->setValue(501500);
    o.seNorthing->setValue(6201600);
    o.seElevation->setValue(400);
    o.rbEast->setChecked(true);
    o.bApply->click();
    EXPECT_EQ(c.GLCamera()->CameraStyle(), TGLCameraStyle::csOrthogonal);
    // The zoom level is the width to show, and the focal length is 100 divided by it: 100 / 2000 =
    // 0.05.
    EXPECT_DOUBLE_EQ(c.GLCamera()->FocalLength(), 0.05);
    EXPECT_NEAR(c.Easting(), 501500, 1e-6);
    EXPECT_NEAR(c.Northing(), 6201600, 1e-6);
    EXPECT_NEAR(c.Elevation(), 400, 1e-6);
    EXPECT_NEAR(c.CompasAngle(), 90, 1e-9);
    EXPECT_NEAR(c.VerticalAngle(), 0, 1e-9);

    o.rbDown->setChecked(true);
    o.bApply->click();
    // Looking down stops at -89.9 rather than -90, because a view straight down has no heading of
    // its own.
    EXPECT_NEAR(c.VerticalAngle(), -89.9, 1e-9);
}

TEST_F(CameraDialogsTest, TopDownViewFitsTheSurfaceGrid)
{
    Add(QStringLiteral("Terrain"), TekKvObjectType::otSurface);
    Add(QStringLiteral("Base"), TekKvObjectType::otSurface);
    TekKvCameraServices::SurfaceServices services;
    // Just "Base" has a grid here. Had the dialog asked for the first surface in place of the
    // selected one, it would get false and no view would be set.
    services.GridExtent = [](TekKvObject *s, TqmExtent &e) {
        if (s->DisplayName() != QStringLiteral("Base"))
            return false;
        e = TqmExtent(500000, 504000, 6200000, 6202000);
        return true;
    };
    TekKvCameraServices::SetSurfaceServices(services);

    QWidget window;
    window.resize(820, 700);
    TekKalvoraViewer v(&window);
    // The window is 20 wider and 100 higher than the view. The grid is 4000 x 2000, so the view
    // becomes 800 x 400 and the window 820 x 500.
    v.SetSize(800, 600);
    TekKvCamera c;
    // Differs from the 750 entered below, so the final elevation shows which of the two was used.
    c.SetElevation(250);
    v.SetKvCamera(&c);

    TfKvCameraOrthogonalEditor o;
    o.SetKvCamera(&c);
    ASSERT_EQ(o.cboTerrains->count(), 2);
    o.cbTopDown->click();
    o.cboTerrains->setCurrentIndex(o.cboTerrains->findText(QStringLiteral("Base")));
    o.seTopDownElevation->setValue(750);
    o.bApply->click();
    // The grid is 4000 wide, which gives 100 / 4000 = 0.025. The camera goes to the middle of the
    // grid, 502000 and 6201000.
    EXPECT_DOUBLE_EQ(c.GLCamera()->FocalLength(), 100.0 / 4000);
    EXPECT_NEAR(c.Easting(), 502000, 1e-6);
    EXPECT_NEAR(c.Northing(), 6201000, 1e-6);
    EXPECT_NEAR(c.Elevation(), 750, 1e-6); // the top-down box's elevation
    EXPECT_NEAR(c.VerticalAngle(), -89.9, 1e-9);
    // The view becomes half as high as wide: 800 x 400.
    EXPECT_EQ(window.width(), 820);
    EXPECT_EQ(window.height(), 500);
}

TEST_F(CameraDialogsTest, TopDownViewNeedsAViewerWindowAndTheSurface)
{
    Add(QStringLiteral("Terrain"), TekKvObjectType::otSurface);
    TekKvCameraServices::SurfaceServices services;
    // The service does supply an extent, so the missing viewer is what stops the view. The camera
    // has to stay in perspective.
    services.GridExtent = [](TekKvObject *, TqmExtent &e) {
        e = TqmExtent(0, 100, 0, 100);
        return true;
    };
    TekKvCameraServices::SetSurfaceServices(services);
    TekKvCamera c;
    TfKvCameraOrthogonalEditor o;
    o.SetKvCamera(&c);
    o.cbTopDown->click();
    o.bApply->click();
    EXPECT_EQ(c.GLCamera()->CameraStyle(), TGLCameraStyle::csPerspective);
}

} // namespace
