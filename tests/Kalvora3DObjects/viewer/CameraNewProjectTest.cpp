// The two cameras of a new project, made through the class registry.
#include "CameraTestFixtures.h"

#include "kvBaseProject.h"
#include "kvCameraViewerLink.h"
#include "kvKalvora.h"
#include "kvKalvoraManager.h"

#include <cmath>

using namespace cameratest;

namespace {

class CameraNewProjectTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        FGlobal->SetKalvoraManager(&FManager);
        FScene = std::make_unique<TekKalvora>(nullptr, true);
    }
    void TearDown() override
    {
        // The scene goes while the manager is still registered.
        FScene.reset();
        FGlobal->SetKalvoraManager(nullptr);
        CameraTest::TearDown();
    }

    TekKalvoraManager FManager;
    std::unique_ptr<TekKalvora> FScene;
};

TEST_F(CameraNewProjectTest, TwoCamerasStandSouthWestLookingNorth)
{
    // Has to come first: the project creates its cameras by class name, which the registry can
    // resolve just after this call.
    RegisterCameraKvObjectClasses();
    CreateBaseProject(FScene.get(), true, false, true, false, false, false,
                      TqmExtent(567000, 577000, 6210000, 6220000));
    std::vector<TekKvCamera *> cameras = TekKalvoraManager::GetKvObjectsOf<TekKvCamera>();
    ASSERT_EQ(cameras.size(), 2u);
    // The collected list runs from the newest object to the oldest, so the second camera is at
    // index 0.
    TekKvCamera *second = cameras[0];
    TekKvCamera *first = cameras[1];
    EXPECT_EQ(second->DisplayName(), QStringLiteral("Camera 2"));
    EXPECT_EQ(first->DisplayName(), QStringLiteral("Camera 1"));
    // The scene starts at 567000 and 6210000. The cameras stand 2500 and 3500 east of its western
    // edge, 1000 apart, and 2000 north of its southern edge.
    EXPECT_NEAR(first->Easting(), 569500, 1e-6);
    EXPECT_NEAR(second->Easting(), 570500, 1e-6);
    for (TekKvCamera *c : cameras) {
        EXPECT_NEAR(c->Northing(), 6212000, 1e-6);
        EXPECT_NEAR(c->Elevation(), 200, 1e-6);
        // North may be read as 0 or as 360; fmod turns both into 0.
        EXPECT_NEAR(std::fmod(c->CompasAngle(), 360), 0, 1e-4);
        EXPECT_NEAR(c->VerticalAngle(), -20, 1e-9);
        // Speeds follow the 10 km wide scene.
        EXPECT_EQ(c->CameraViewerLink()->SpeedSlow, 100);
    }
    EXPECT_EQ(first->Color(), clYellow);
    EXPECT_EQ(second->Color(), clRed);
}

} // namespace
