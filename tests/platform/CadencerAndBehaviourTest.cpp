// Render clock steps and behaviours attached to scene nodes.
#include "scene/kvGLCadencer.h"
#include "scene/kvGLScene.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records every step it gets.
class Recorder : public TGLBehaviour
{
public:
    std::vector<TGLProgressTimes> Steps;
    std::function<void(Recorder *)> OnStep;
    void DoProgress(const TGLProgressTimes &t) override
    {
        // The step is stored before the hook runs, and nothing is touched after it, so a hook may
        // detach this behaviour from its node.
        Steps.push_back(t);
        if (OnStep)
            OnStep(this);
    }
};

class Other : public TGLBehaviour
{
public:
    int Steps = 0;
    // Allows several of this kind on one node. Recorder keeps the default, under which a second
    // one is refused with an exception.
    bool UniqueItem() const override { return false; }
    void DoProgress(const TGLProgressTimes &) override { ++Steps; }
};

// Replaces real time so that steps are exact: a test sets Now and the cadencer reads it at its
// next call. The clock function holds a pointer to this object, so it must not be copied or moved
// after Attach.
struct ManualClock
{
    double Now = 0;
    void Attach(TGLCadencer &c)
    {
        c.SetClock([this] { return Now; });
        // Makes 0 the starting point under the new clock, so the first step's delta equals Now.
        c.SetCurrentTime(0);
    }
};

} // namespace

TEST(Cadencer, StepsCarryDeltaAndNewTime)
{
    TGLScene scene;
    TGLCadencer cad;
    ManualClock clock;
    clock.Attach(cad);
    cad.SetScene(&scene);
    EXPECT_EQ(scene.Cadencer(), &cad);
    auto *node = new TGLDummyCube(&scene);
    scene.Objects()->AddChild(node);
    // The node takes ownership through the unique_ptr; the returned pointer is kept only to look
    // at the steps.
    auto *rec = static_cast<Recorder *>(node->AddBehaviour(std::make_unique<Recorder>()));
    std::vector<std::pair<double, double>> heard;
    cad.AddOnProgress([&](TGLCadencer *, double d, double t) { heard.emplace_back(d, t); });

    clock.Now = 0.5;
    cad.Progress();
    clock.Now = 1.25;
    cad.Progress();
    ASSERT_EQ(rec->Steps.size(), 2u);
    EXPECT_DOUBLE_EQ(rec->Steps[0].deltaTime, 0.5);
    // Each delta runs from the previous step: 1.25 - 0.5 = 0.75.
    EXPECT_DOUBLE_EQ(rec->Steps[1].deltaTime, 0.75);
    EXPECT_DOUBLE_EQ(rec->Steps[1].newTime, 1.25);
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_DOUBLE_EQ(heard[1].second, 1.25);
    EXPECT_DOUBLE_EQ(cad.CurrentTime(), 1.25);

    // Disabled: no steps; the next step carries the whole time passed.
    cad.SetEnabled(false);
    clock.Now = 2.0;
    cad.Progress();
    EXPECT_EQ(rec->Steps.size(), 2u);
    cad.SetEnabled(true);
    clock.Now = 3.0;
    cad.Progress();
    // 3.0 minus 1.25, the time of the last step taken; the call at 2.0 while disabled moved
    // nothing.
    EXPECT_DOUBLE_EQ(rec->Steps.back().deltaTime, 1.75);
}

TEST(Cadencer, MultiplierAndSetTimeKeepTheClockGoing)
{
    TGLCadencer cad;
    ManualClock clock;
    clock.Attach(cad);
    clock.Now = 2;
    EXPECT_DOUBLE_EQ(cad.GetCurrentTime(), 2);
    cad.SetTimeMultiplier(2);
    // Changing the multiplier must not make time jump; it applies only to clock time that passes
    // from now on.
    EXPECT_DOUBLE_EQ(cad.GetCurrentTime(), 2);
    clock.Now = 3;
    // 2 reached before, plus 1 clock second times 2.
    EXPECT_DOUBLE_EQ(cad.GetCurrentTime(), 4);
    cad.SetCurrentTime(10);
    EXPECT_DOUBLE_EQ(cad.CurrentTime(), 10);
    clock.Now = 4;
    // Goes on from the time set by hand: 10 + (4 - 3) * 2 = 12. The result is also stored, as the
    // next line reads it back.
    EXPECT_DOUBLE_EQ(cad.UpdateCurrentTime(), 12);
    EXPECT_DOUBLE_EQ(cad.CurrentTime(), 12);
}

TEST(Cadencer, ForgetsAFreedSceneAndListenersMayLeaveDuringAStep)
{
    TGLCadencer cad;
    ManualClock clock;
    clock.Attach(cad);
    int a = 0, b = 0;
    int idA = 0;
    // The lambda captures idA by reference because the id is known only after AddOnProgress
    // returns.
    idA = cad.AddOnProgress([&](TGLCadencer *c, double, double) {
        ++a;
        // Leaves the listener list while it is being walked. The second listener must still be
        // reached in the same step, which is why b ends at 2.
        c->RemoveOnProgress(idA);
    });
    cad.AddOnProgress([&](TGLCadencer *, double, double) { ++b; });
    {
        TGLScene scene;
        cad.SetScene(&scene);
    }
    // The scene's end must clear the cadencer's pointer, or the next Progress would use a freed
    // scene. The clock stands still here, so listeners are also told of steps of zero length.
    EXPECT_EQ(cad.Scene(), nullptr);
    cad.Progress();
    cad.Progress();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
}

TEST(SceneBehaviours, OneOfAKindAndStepsReachDescendantsOnly)
{
    TGLScene scene;
    auto *group = new TGLDummyCube(&scene);
    auto *child = new TGLDummyCube(&scene);
    auto *idle = new TGLDummyCube(&scene);
    scene.Objects()->AddChild(group);
    scene.Objects()->AddChild(idle);
    group->AddChild(child);

    auto *rec = static_cast<Recorder *>(child->AddBehaviour(std::make_unique<Recorder>()));
    EXPECT_THROW(child->AddBehaviour(std::make_unique<Recorder>()), EGLSceneError);
    child->AddBehaviour(std::make_unique<Other>());
    child->AddBehaviour(std::make_unique<Other>());
    EXPECT_EQ(child->BehaviourCount(), 3);
    EXPECT_EQ(child->GetBehaviour<Recorder>(), rec);
    EXPECT_EQ(rec->OwnerBaseSceneObject(), child);

    // Starts at the root, so the step has to pass through group to reach child.
    scene.Objects()->DoProgress(0.1, 1.0);
    EXPECT_EQ(rec->Steps.size(), 1u);
    EXPECT_EQ(child->GetBehaviour<Other>()->Steps, 1);

    // Moving the node elsewhere in the tree keeps it stepped; taking it out of the tree does not.
    idle->AddChild(child);
    scene.Objects()->DoProgress(0.1, 1.1);
    EXPECT_EQ(rec->Steps.size(), 2u);
    // Remove hands the node back without freeing it. It can still be stepped directly, and the
    // test has to delete it.
    idle->Remove(child);
    scene.Objects()->DoProgress(0.1, 1.2);
    EXPECT_EQ(rec->Steps.size(), 2u);
    child->DoProgress(0.1, 1.3);
    EXPECT_EQ(rec->Steps.size(), 3u);
    delete child;
}

TEST(SceneBehaviours, ABehaviourMayRemoveAllBehavioursDuringItsStep)
{
    TGLDummyCube node;
    auto *rec = static_cast<Recorder *>(node.AddBehaviour(std::make_unique<Recorder>()));
    auto *other = static_cast<Other *>(node.AddBehaviour(std::make_unique<Other>()));
    bool replaced = false;
    rec->OnStep = [&](Recorder *self) {
        // Fetched first, because clearing the behaviours sets this link to null.
        TGLBaseSceneObject *owner = self->OwnerBaseSceneObject();
        owner->ClearBehaviours(); // frees self only after the step
        EXPECT_EQ(self->OwnerBaseSceneObject(), nullptr);
        self->Steps.reserve(8); // still alive
        owner->AddBehaviour(std::make_unique<Recorder>());
        replaced = true;
    };
    (void)other;
    node.DoProgress(0.1, 1);
    EXPECT_TRUE(replaced);
    // Both old behaviours are gone and only the one added during the step is left.
    ASSERT_EQ(node.BehaviourCount(), 1);
    auto *fresh = node.GetBehaviour<Recorder>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->Steps.empty()); // the changed list is walked at the next step
    node.DoProgress(0.1, 2);
    EXPECT_EQ(fresh->Steps.size(), 1u);
}

TEST(Cadencer, IdleModeStepsFromTheEventLoopWhileEnabled)
{
    TGLCadencer cad;
    ManualClock clock;
    clock.Attach(cad);
    int steps = 0;
    cad.AddOnProgress([&](TGLCadencer *, double, double) { ++steps; });
    QCoreApplication::processEvents();
    EXPECT_EQ(steps, 0); // manual at creation
    cad.SetMode(TGLCadencerMode::cmApplicationIdle);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // How many steps fit into five event rounds is not fixed, so only their presence is checked.
    EXPECT_GT(steps, 0);
    cad.SetEnabled(false);
    const int stopped = steps;
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(steps, stopped);
}
