// In the program a movement path that uses a terrain holds its object at the
// set height above the terrain surface's interpolated elevation.
#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"
#include "kvMovement.h"
#include "kvProgramClasses.h"
#include "kvSurface.h"
#include "qmGrid.h"
#include "scene/kvGLCadencer.h"
#include "scene/kvGLScene.h"

#include "TestUtils.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// Drives a movement path with a hand-set clock over a sloping grid and checks the object's scene
// height against the slope's own formula. Each pass sets the time, lets the cadencer progress, and
// turns the object's scene X back into an easting to find the ground to expect. The false origin
// and vertical scale are shared through ProjectSettings(), so they are reset before and after.
TEST(MovementTerrainProgram, PathHoldsItsObjectAboveTheSurface)
{
    RegisterProgramClasses();
    QTemporaryDir temp;
    ResetProjectSettings();
    ProjectSettings()->SetFalseEasting(570000);
    ProjectSettings()->SetFalseNorthing(6210000);
    ProjectSettings()->SetVerticalScale(5);
    {
        TekKalvoraGlobal global(QStringLiteral("Kalvora3DTest"), temp.path());
        double now = 0;
        TGLScene scene;
        TGLCadencer cadencer;
        cadencer.SetClock([&now] { return now; });
        cadencer.SetCurrentTime(0);
        cadencer.SetScene(&scene);
        global.SetCadencer(&cadencer);
        // The terrain rises 10 m per 100 m to the east.
        const QString grd = temp.filePath(QStringLiteral("terrain.grd"));
        ASSERT_TRUE(kvtest::writeFile(grd, "DSAA\n3 2\n570000 570200\n6209900 6210100\n10 30\n10 20 30\n10 20 30\n"));
        auto *terrain = new TekKvSurface(&scene);
        scene.Objects()->AddChild(terrain);
        terrain->SetGrid(std::make_unique<TGrid>(grd));
        auto *moved = new TGLDummyCube(&scene);
        scene.Objects()->AddChild(moved);
        auto *path = new TekKvMovement(&scene);
        scene.Objects()->AddChild(path);
        for (const double e : {570000.0, 570200.0}) {
            TekWaypoint *wp = path->AddWaypoint();
            wp->SetEasting(e);
            wp->SetNorthing(6210000);
            // With both elevations at 0, the expected height can come only from the terrain and
            // the set height.
            wp->SetElevation(0);
            wp->SetOrigElevation(0);
            wp->SetSpeed(100);
        }
        path->SetObjectToMove(moved);
        path->SetAlignDirection(false);
        path->SetTerrain(terrain);
        path->SetUseTerrain(true);
        path->SetHeight(100);
        path->Start();
        int between = 0;
        for (const double t : {1.0, 1.5, 2.0, 2.5}) {
            now = t;
            cadencer.Progress();
            const double easting = ProjectSettings()->SceneXToEasting(moved->Position().x());
            SCOPED_TRACE(easting);
            if (easting <= 570000 || easting >= 570200)
                continue;
            ++between;
            // At easting 570100 the ground is 10 + 100 / 10 = 20, so the scene height is (20 +
            // 100) * 5 = 600.
            const double ground = 10 + (easting - 570000) / 10;
            EXPECT_NEAR(moved->Position().y(), (ground + 100) * 5, 1e-6);
        }
        // Samples at or beyond the end waypoints are skipped, so without this count the loop could
        // pass having compared nothing.
        EXPECT_GE(between, 2) << "the object travelled between the waypoints";
        path->Stop();
        path->SetTerrain(nullptr);
        // The global object outlives the cadencer, which is declared after it, so the pointer is
        // cleared first.
        global.SetCadencer(nullptr);
    }
    ResetProjectSettings();
}
