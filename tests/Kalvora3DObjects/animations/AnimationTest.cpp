// Animations in a scene stepped by hand: the frame pacing, the start, stop,
// pause and resume rules with their events, the camera flight along a
// movement path, the names that follow renames, the project XML, and what a
// running animation does when its objects go.
#include "AnimationTestFixture.h"

#include "kvAnimation.h"
#include "kvCamera.h"
#include "kvMovement.h"
#include "qmXMLUtils.h"
#include "scene/kvGLCadencer.h"

#include <QDomDocument>
#include <QTimer>

#include <gtest/gtest.h>

using animtest::AnimationRig;

namespace {

// An animation that notes the frames its steps came on (frames counted from
// the start by the test).
class CountingAnimation : public TekKvAnimation
{
public:
    using TekKvAnimation::TekKvAnimation;
    std::vector<int> StepFrames;
    // Raised by the test before each StepTo, so the first frame after Start counts as 1.
    int Frame = 0;

protected:
    void DoAnimationStep() override { StepFrames.push_back(Frame); }
};

} // namespace

// A delay of n lets n frames pass before each step. Delay 2 steps on frames 3, 6 and 9; delay 4
// steps on frame 5 and would step next on frame 10, past the nine frames driven here.
TEST_F(AnimationRig, DelayFramesThinOutTheSteps)
{
    struct Case
    {
        int delay;
        std::vector<int> frames;
    } cases[] = {{0, {1, 2, 3, 4, 5, 6, 7, 8, 9}}, {2, {3, 6, 9}}, {4, {5}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.delay);
        // Each case gets a new animation, so neither the frame count nor the steps noted by one
        // case carry over to the next.
        auto *a = new CountingAnimation(fx.RootObject);
        fx.RootObject->AddChild(a);
        a->SetDelayFrames(c.delay);
        ASSERT_TRUE(a->Start());
        for (int i = 0; i < 9; ++i) {
            ++a->Frame;
            StepTo(Now + 0.1);
        }
        EXPECT_EQ(a->StepFrames, c.frames);
        // Paused: frames pass without steps; resumed, they go on.
        a->Pause();
        const std::size_t before = a->StepFrames.size();
        // This is the tenth frame since the start. With delay 0 or 4 a step is due on it, so an
        // unchanged count there comes from the pause and not from the delay.
        StepTo(Now + 0.1);
        EXPECT_EQ(a->StepFrames.size(), before);
        // Paused and running are separate states: a paused animation still reports that it runs,
        // until Stop.
        EXPECT_TRUE(a->Running());
        a->Stop();
        delete a;
    }
}

// One animation goes through all rows in order, so each row expects the state left by the rows
// before it. A row moved or taken out changes what the later ones must expect.
TEST_F(AnimationRig, StartStopPauseResumeStatesAndEvents)
{
    auto *a = new CountingAnimation(fx.RootObject);
    fx.RootObject->AddChild(a);
    QStringList events;
    a->OnAnimationStart = [&](TekKvAnimation *) { events << QStringLiteral("start"); };
    a->OnAnimationStop = [&](TekKvAnimation *) { events << QStringLiteral("stop"); };
    struct Step
    {
        const char *what;
        bool running, paused;
        // Events of this row alone, joined by commas in the order they fired; a restart therefore
        // reads stop first, then start.
        const char *events;
    } steps[] = {
        {"Start", true, false, "start"}, {"Start", true, false, "stop,start"}, // a running animation is stopped first
        {"Pause", true, true, ""},       {"Resume", true, false, ""},          {"Stop", false, false, "stop"},
        {"Pause", false, true, ""}, // pausing a stopped one marks it paused, still stopped
        {"Reset", false, false, ""},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        // Emptied before the call, so an event of an earlier row can't satisfy or spoil this one.
        events.clear();
        const QString what = QString::fromLatin1(s.what);
        // The row's text picks the call; text other than the four named here ends in Reset.
        if (what == QLatin1String("Start"))
            a->Start();
        else if (what == QLatin1String("Pause"))
            a->Pause();
        else if (what == QLatin1String("Resume"))
            a->Resume();
        else if (what == QLatin1String("Stop"))
            a->Stop();
        else
            a->Reset();
        EXPECT_EQ(a->Running(), s.running);
        EXPECT_EQ(a->Paused(), s.paused);
        EXPECT_EQ(events.join(u','), QString::fromLatin1(s.events));
    }
}

// Start may change the cadencer's mode and Stop must put the old one back. Each part therefore
// first sets a mode that differs from the one Start would choose, or the change and the return
// could not be told apart.
TEST_F(AnimationRig, TimerModesDriveTheCadencerAndPutItBack)
{
    Cadencer.SetMode(TGLCadencerMode::cmManual);
    auto *a = new CountingAnimation(fx.RootObject);
    fx.RootObject->AddChild(a);
    // Maximum performance: the cadencer runs when idle, no interval timer.
    ASSERT_TRUE(a->Start());
    // No timer mode was set before this Start, so idle running is what a new animation asks for.
    EXPECT_EQ(Cadencer.Mode(), TGLCadencerMode::cmApplicationIdle);
    EXPECT_FALSE(a->AnimationTimer()->isActive());
    a->Stop();
    EXPECT_EQ(Cadencer.Mode(), TGLCadencerMode::cmManual);
    // Interval: manual cadencer stepped by the animation's timer, which
    // pauses with the animation and stops with it.
    a->SetAnimationTimerMode(TAnimationTimerMode::atmInterval);
    a->SetAnimationInterval(20);
    ASSERT_TRUE(a->Start());
    // The body runs no event loop, so the timer is looked at for being active and its timeouts
    // play no part in the result.
    EXPECT_TRUE(a->AnimationTimer()->isActive());
    // A static query over the animations, not a property of this one. It turns false after the
    // Stop below because no other animation here drives the cadencer.
    EXPECT_TRUE(TekKvAnimation::AnyDrivesCadencer());
    a->Pause();
    EXPECT_FALSE(a->AnimationTimer()->isActive());
    a->Resume();
    EXPECT_TRUE(a->AnimationTimer()->isActive());
    a->Stop();
    EXPECT_FALSE(a->AnimationTimer()->isActive());
    EXPECT_FALSE(TekKvAnimation::AnyDrivesCadencer());
    // An unknown mode (from a project) leaves the cadencer and the timer alone.
    a->SetAnimationTimerMode(static_cast<TAnimationTimerMode>(7));
    // Neither known mode leaves the cadencer in this one: the first sets it to idle, the interval
    // mode to manual. If the unknown value were treated as one of them, the mode would change
    // here.
    Cadencer.SetMode(TGLCadencerMode::cmASAP);
    ASSERT_TRUE(a->Start());
    EXPECT_EQ(Cadencer.Mode(), TGLCadencerMode::cmASAP);
    EXPECT_FALSE(a->AnimationTimer()->isActive());
    a->Stop();
    // A running interval animation that is freed leaves no timer behind.
    a->SetAnimationTimerMode(TAnimationTimerMode::atmInterval);
    // Idle differs from the manual mode that an interval animation needs, so the last mode check
    // shows that the delete has put it back.
    Cadencer.SetMode(TGLCadencerMode::cmApplicationIdle);
    ASSERT_TRUE(a->Start());
    // Deleted without Stop: the destructor has to end the timer and return the cadencer's mode by
    // itself.
    delete a;
    EXPECT_FALSE(TekKvAnimation::AnyDrivesCadencer());
    EXPECT_EQ(Cadencer.Mode(), TGLCadencerMode::cmApplicationIdle);
    Cadencer.SetMode(TGLCadencerMode::cmManual);
}

TEST_F(AnimationRig, MissingNamedObjectsRefuseTheStartWithAMessage)
{
    // Needed by the third row, which must get past the movement check to reach the terrain check.
    // The row spells it "route", so the lookup also has to ignore case.
    AddPath(QStringLiteral("Route"), {{500100, 6200100, 50}, {500900, 6200100, 50}});
    struct Case
    {
        const char *movement, *terrain, *pointTo;
        const char *message;
    } cases[] = {
        {"", nullptr, nullptr, "Movement object: \"\" not found?"},
        {"Lane", nullptr, nullptr, "Movement object: \"Lane\" not found?"},
        {"route", "Hills", nullptr, "Terrain object: \"Hills\" not found?"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        auto *a = new TekKvAnimationCamera(fx.RootObject);
        fx.RootObject->AddChild(a);
        a->SetCamMovName(QString::fromLatin1(c.movement));
        // A null entry turns the option off and gives a null string as the name, since fromLatin1
        // makes one from a null pointer.
        a->SetCamMovUseTerrain(c.terrain != nullptr);
        a->SetCamMovTerrainName(QString::fromLatin1(c.terrain));
        a->SetCamPointTo(c.pointTo != nullptr);
        a->SetCamPointToName(QString::fromLatin1(c.pointTo));
        int started = 0;
        a->OnAnimationStart = [&](TekKvAnimation *) { ++started; };
        // Emptied so that the comparison of the whole list below also fails on a second message,
        // not just on a wrong one.
        answers.Texts.clear();
        EXPECT_FALSE(a->Start());
        EXPECT_FALSE(a->Running());
        EXPECT_FALSE(a->Paused());
        EXPECT_EQ(started, 1) << "the start event fires after a failure too";
        EXPECT_EQ(answers.Texts, QStringList{QString::fromLatin1(c.message)});
        delete a;
    }
}

TEST_F(AnimationRig, TheCameraPassesTheWaypointsInOrderAndTheEndStopsOrRepeats)
{
    TekKvMovement *path =
        AddPath(QStringLiteral("Route"), {{500100, 6200100, 50}, {500600, 6200100, 50}, {500600, 6200600, 150}});
    TekKvCamera *camera = AddCamera();
    // Set before Start, because the animation must leave alone an object that the path already
    // moves.
    path->SetObjectToMove(camera);
    auto *a = new TekKvAnimationCamera(fx.RootObject);
    fx.RootObject->AddChild(a);
    EXPECT_TRUE(a->CamMovUse());
    EXPECT_EQ(a->DisplayName(), QStringLiteral("New Camera Animation"));
    a->SetCamMovName(QStringLiteral("ROUTE")); // names match without regard to case
    std::vector<double> times;
    a->OnMovementEvent = [&](TekKvAnimation *, double t) { times.push_back(t); };
    ASSERT_TRUE(a->Start()) << answers.Texts.join(u'|').toStdString();
    EXPECT_EQ(a->CamMov(), path);
    EXPECT_EQ(path->ObjectToMove(), camera) << "a path with an object to move keeps it";
    // 500 m per second: each leg takes about a second. The camera stays near
    // the path and reaches each waypoint in turn.
    std::vector<int> reached;
    const double wp[3][3] = {{500100, 6200100, 50}, {500600, 6200100, 50}, {500600, 6200600, 150}};
    // The flight is about 500 m and then 510 m at 500 m per second, a little over two seconds or
    // some 41 frames of 0.05 s. The limit of 80 frames leaves room for it and ends the loop if the
    // animation never stops.
    for (int i = 0; i < 80 && a->Running(); ++i) {
        StepTo(Now + 0.05);
        // A frame covers about 25 m, so the camera can't jump over a box reaching 40 m to either
        // side of a waypoint. Several frames in a row fall into the same box; comparing with the
        // last entry notes that waypoint once, while a return to an earlier one would still be
        // added.
        for (int w = 0; w < 3; ++w)
            if (std::abs(camera->Easting() - wp[w][0]) < 40 && std::abs(camera->Northing() - wp[w][1]) < 40
                && std::abs(camera->Elevation() - wp[w][2]) < 40 && (reached.empty() || reached.back() != w))
                reached.push_back(w);
    }
    EXPECT_EQ(reached, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(a->Running()) << "the end of the path ends the animation";
    ASSERT_FALSE(times.empty());
    // The times given to the movement event may repeat but must not go back during one flight.
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    // With repeat the end starts the flight again from the first waypoint.
    a->SetRepeatMode(true);
    ASSERT_TRUE(a->Start());
    // Flying forward, the northing stays level and then rises from 6200100 to 6200600. A drop of
    // more than 300 m between two frames can therefore only be the jump back to the first
    // waypoint.
    bool backAtStart = false;
    // Starting from 0 keeps the first comparison false, as no northing here lies below -300.
    double last = 0;
    // 120 frames are six seconds, enough for the flight of about two seconds to end and begin
    // again more than once.
    for (int i = 0; i < 120; ++i) {
        StepTo(Now + 0.05);
        if (camera->Northing() < last - 300)
            backAtStart = true;
        last = camera->Northing();
    }
    EXPECT_TRUE(backAtStart);
    EXPECT_TRUE(a->Running());
    a->Stop();
    // Stopping the animation has to stop the path it was driving too.
    EXPECT_FALSE(path->Running());
}

TEST_F(AnimationRig, ARunningAnimationStopsWhenItsPathOrCameraGoes)
{
    // Each round frees another of the three partners first and checks what the remaining ones do.
    // All three are gone at the end of a round, so the path name "Route" stands for one object
    // again in the next.
    for (const char *gone : {"path", "camera", "animation"}) {
        SCOPED_TRACE(gone);
        TekKvMovement *path = AddPath(QStringLiteral("Route"), {{500100, 6200100, 50}, {500900, 6200100, 50}});
        TekKvCamera *camera = AddCamera();
        path->SetObjectToMove(camera);
        auto *a = new TekKvAnimationCamera(fx.RootObject);
        fx.RootObject->AddChild(a);
        a->SetCamMovName(QStringLiteral("Route"));
        // Interval mode puts a timer at stake: a stop caused by a lost object has to end it as an
        // ordinary Stop does.
        a->SetAnimationTimerMode(TAnimationTimerMode::atmInterval);
        ASSERT_TRUE(a->Start());
        // One frame first, so that the flight is under way when the object goes.
        StepTo(Now + 0.1);
        const QString what = QString::fromLatin1(gone);
        if (what == QLatin1String("animation")) {
            fx.Manager.DeleteObject(a);
            // The manager has freed it; the null makes the later delete do nothing.
            a = nullptr;
        } else {
            // The cast gives both arms of the condition a common type, as movement and camera
            // pointers don't convert to each other.
            fx.Manager.DeleteObject(what == QLatin1String("path") ? static_cast<TekKvObject *>(path) : camera);
            EXPECT_FALSE(a->Running());
            // Losing the path clears the link to it, while losing the camera stops the flight but
            // keeps the path linked.
            EXPECT_EQ(a->CamMov(), what == QLatin1String("path") ? nullptr : path);
        }
        EXPECT_FALSE(TekKvAnimation::AnyDrivesCadencer()) << "no timer stays behind";
        // Frames go on without touching what is gone.
        StepTo(Now + 0.1);
        delete a;
        // Frees what this round has not deleted yet, so nothing is deleted twice and no old path
        // answers to the name.
        if (what != QLatin1String("path"))
            fx.Manager.DeleteObject(path);
        if (what != QLatin1String("camera"))
            fx.Manager.DeleteObject(camera);
    }
}

TEST_F(AnimationRig, NamesFollowRenamesOfTheirClassOnly)
{
    auto *a = new TekKvAnimationCamera(fx.RootObject);
    fx.RootObject->AddChild(a);
    a->SetCamMovName(QStringLiteral("Old"));
    a->SetCamMovTerrainName(QStringLiteral("Old"));
    a->SetCamPointToName(QStringLiteral("Old"));
    struct Case
    {
        const char *className;
        const char *movement, *terrain, *pointTo;
    } cases[] = {
        {"TekKvObject", "Old", "Old", "New"},   // any class renames the pointed object's name
        {"TekKvMovement", "New", "Old", "New"}, // the path's name follows a path
        {"TekKvSurface", "Old", "New", "New"},  // the surface's name follows a surface
        {"TekKvSurfaceX", "Old", "Old", "New"}, // another class of the same old name: not
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.className);
        // All three names go back to the old one, since the row before has changed some of them.
        a->SetCamMovName(QStringLiteral("Old"));
        a->SetCamMovTerrainName(QStringLiteral("Old"));
        a->SetCamPointToName(QStringLiteral("Old"));
        // The C++ type is the same in each row and only the class name text differs, so that text
        // decides which names follow. It is compared whole: "TekKvSurfaceX" doesn't pass for a
        // surface.
        scenetest::TestObject other(nullptr, QStringLiteral("New"), TekKvObjectType::otObject,
                                    QString::fromLatin1(c.className));
        // The object already bears its new name when the notice comes. The old name is in capitals
        // to show that it is matched without regard to case.
        a->ObjectNameChanged(&other, QStringLiteral("OLD"), QStringLiteral("New"));
        EXPECT_EQ(a->CamMovName(), QString::fromLatin1(c.movement));
        EXPECT_EQ(a->CamMovTerrainName(), QString::fromLatin1(c.terrain));
        EXPECT_EQ(a->CamPointToName(), QString::fromLatin1(c.pointTo));
    }
}

TEST_F(AnimationRig, SettingsSurviveTheProjectXmlAndALoadedAnimationIsStopped)
{
    auto *a = new TekKvAnimationCamera(fx.RootObject);
    fx.RootObject->AddChild(a);
    a->SetRepeatMode(true);
    a->SetStopSignalCamera(false);
    a->SetDelayFrames(3);
    a->SetAnimationTimerMode(TAnimationTimerMode::atmInterval);
    a->SetAnimationInterval(750);
    a->SetCamMovName(QStringLiteral("Route"));
    a->SetCamPointTo(true);
    a->SetCamPointToHorizOnly(true);
    a->SetCamPointToName(QStringLiteral("Tower"));
    a->SetCamMovMoveXYOnly(true);
    a->SetCamMovUseTerrain(true);
    a->SetCamMovTerrainName(QStringLiteral("Hills"));
    a->SetCamMovHeight(120.25);
    a->SetCamMovSpeedFactor(1.5);
    a->SetCamMovAlignDirection(false);
    a->SetCamMovAlignDirectionXYOnly(true);
    a->SetCamMovStartTime(5.5);
    QDomDocument doc;
    QDomElement node = doc.createElement(QStringLiteral("Object"));
    doc.appendChild(node);
    // Saved into a bare element and loaded from the same one, so both directions have to agree on
    // the key names; the two texts checked next pin the written form as well.
    a->SaveXML(doc, node);
    EXPECT_EQ(node.firstChildElement(QStringLiteral("AnimationInterval")).text(), QStringLiteral("750"));
    EXPECT_EQ(node.firstChildElement(QStringLiteral("CamMovHeight")).text(), QStringLiteral("120.25"));

    auto *b = new TekKvAnimationCamera(fx.RootObject);
    fx.RootObject->AddChild(b);
    b->Start(); // fails (no path): stays stopped; a load keeps it stopped
    b->LoadXML(doc, node);
    EXPECT_TRUE(b->RepeatMode());
    EXPECT_FALSE(b->StopSignalCamera());
    EXPECT_EQ(b->DelayFrames(), 3);
    EXPECT_EQ(b->AnimationTimerMode(), TAnimationTimerMode::atmInterval);
    EXPECT_EQ(b->AnimationInterval(), 750);
    EXPECT_EQ(b->CamMovName(), QStringLiteral("Route"));
    EXPECT_TRUE(b->CamPointTo());
    EXPECT_TRUE(b->CamPointToHorizOnly());
    EXPECT_EQ(b->CamPointToName(), QStringLiteral("Tower"));
    EXPECT_TRUE(b->CamMovMoveXYOnly());
    EXPECT_TRUE(b->CamMovUseTerrain());
    EXPECT_EQ(b->CamMovTerrainName(), QStringLiteral("Hills"));
    EXPECT_DOUBLE_EQ(b->CamMovHeight(), 120.25);
    EXPECT_DOUBLE_EQ(b->CamMovSpeedFactor(), 1.5);
    EXPECT_FALSE(b->CamMovAlignDirection());
    EXPECT_TRUE(b->CamMovAlignDirectionXYOnly());
    EXPECT_DOUBLE_EQ(b->CamMovStartTime(), 5.5);
    EXPECT_FALSE(b->Running());
    EXPECT_FALSE(b->Paused());
    // Keys that are missing keep the current values.
    QDomElement empty = doc.createElement(QStringLiteral("Empty"));
    // This follows a full load, so the values that must stay are the loaded ones and not those of
    // a new animation.
    b->LoadXML(doc, empty);
    EXPECT_EQ(b->AnimationInterval(), 750);
    EXPECT_EQ(b->CamMovName(), QStringLiteral("Route"));
}
