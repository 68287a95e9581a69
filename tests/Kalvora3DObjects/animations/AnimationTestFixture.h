/*
 * Runs a scene on a clock that moves only when a test says so. SetUp sets the extent and false
 * origin, gives the cadencer the test's clock and hands it to the global object, where the
 * animations find it. From then on a test adds its objects under the root, starts an animation and
 * calls StepTo for each frame, usually with Now plus a small step. TearDown takes the cadencer
 * back out before the members are destroyed.
 */
#pragma once
// A scene for the animation tests: the program-wide object with a recording
// object manager, project settings with a false origin, a cadencer stepped by
// hand, answered questions, and helpers that add movement paths and cameras.
#include "SceneObjectFixtures.h"
#include "TestAnswers.h"

#include "kvCamera.h"
#include "kvFormatSettings.h"
#include "kvKalvoraSettings.h"
#include "kvMovement.h"
#include "scene/kvGLCadencer.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>

namespace animtest {

class AnimationRig : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetProjectSettings();
        TekKalvoraSettings *s = ProjectSettings();
        // The false origin below is the lower left corner of this extent, so easting 500100 lies
        // 100 from it.
        s->SceneExtent() = TqmExtent(500000, 502500, 6200000, 6202000, 0, 0);
        s->SetFalseEasting(500000);
        s->SetFalseNorthing(6200000);
        s->SetVerticalScale(1);
        // Reads the member at each call, so a changed Now is seen at once.
        Cadencer.SetClock([this] { return Now; });
        Cadencer.SetCurrentTime(0);
        Cadencer.SetScene(fx.Scene.get());
        fx.Global->SetCadencer(&Cadencer);
    }
    void TearDown() override
    {
        // The cadencer is a member of the fixture, and the global object must not keep a pointer
        // to it.
        fx.Global->SetCadencer(nullptr);
        ResetProjectSettings();
    }
    static void pumpEvents()
    {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
    void StepTo(double ATime)
    {
        // Set before Progress, which reads it through the clock. The time is absolute, not a step.
        Now = ATime;
        Cadencer.Progress();
    }
    TekKvMovement *AddPath(const QString &AName, std::initializer_list<std::array<double, 3>> APoints)
    {
        auto *path = new TekKvMovement(fx.RootObject);
        fx.RootObject->AddChild(path);
        path->SetSilentDisplayName(AName);
        for (const auto &p : APoints) {
            TekWaypoint *wp = path->AddWaypoint();
            wp->SetEasting(p[0]);
            wp->SetNorthing(p[1]);
            wp->SetElevation(p[2]);
            wp->SetOrigElevation(p[2]);
            wp->SetSpeed(500);
        }
        return path;
    }
    TekKvCamera *AddCamera()
    {
        auto *camera = new TekKvCamera(fx.RootObject);
        fx.RootObject->AddChild(camera);
        return camera;
    }

    kvtest::TAnswers answers;
    TScopedDecimalSeparator decimal{QLatin1Char('.')};
    scenetest::SceneFixture fx;
    // Declared after the scene fixture and so destroyed before it, while the scene it points to
    // still exists.
    TGLCadencer Cadencer;
    double Now = 0;
};

} // namespace animtest
