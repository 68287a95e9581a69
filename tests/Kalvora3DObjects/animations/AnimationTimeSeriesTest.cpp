// The time-series animation over objects that record what they are asked:
// steps come from the objects (the largest count of them), every n-th one is
// shown, the last one stops or repeats, an empty series says so, and the
// names and settings survive the project XML.
#include "AnimationTestFixture.h"

#include "kvAnimationTimeSeries.h"
#include "kvObjectInterfaces.h"

#include <QDomDocument>

#include <gtest/gtest.h>

using animtest::AnimationRig;

namespace {

// Stands in for a real series: it notes the calls and their order and draws nothing, so the tests
// can compare exact lists.
class RecordingSeries : public scenetest::TestObject, public IekKvTimeSeries
{
public:
    RecordingSeries(TComponent *AOwner, const QString &AName, int ASteps) : TestObject(AOwner, AName), Steps(ASteps) {}
    void ShowStep(int StepIndex, bool IsAnimating) override
    {
        // Noted without a range check, so an index at or past Steps shows up in the list as well.
        Shown.push_back(StepIndex);
        // Checked at each call, so a step shown with false fails whichever test is running.
        EXPECT_TRUE(IsAnimating);
    }
    void HideLoadedSteps() override {}
    void ShowLoadedSteps() override {}
    int GetNumberOfSteps() override { return Steps; }
    void Initialize() override { Calls << QStringLiteral("Initialize"); }
    void CleanUp() override { Calls << QStringLiteral("CleanUp"); }
    void BeforeAnimation() override { Calls << QStringLiteral("Before"); }
    void AfterAnimation() override { Calls << QStringLiteral("After"); }
    // A count of days, so the interval of 1 below is one day per step.
    double GetStartDateTime() override { return 45292; } // 2024-01-01
    double GetInterval() override { return 1; }

    int Steps;
    std::vector<int> Shown;
    QStringList Calls;
};

class TimeSeriesAnimation : public AnimationRig
{
protected:
    RecordingSeries *AddSeries(const QString &AName, int ASteps)
    {
        auto *s = new RecordingSeries(fx.RootObject, AName, ASteps);
        fx.RootObject->AddChild(s);
        return s;
    }
    TekKvAnimationTimeSeries *AddAnimation(const QStringList &ANames)
    {
        auto *a = new TekKvAnimationTimeSeries(fx.RootObject);
        fx.RootObject->AddChild(a);
        // TimeSeriesNames gives a reference, so this assignment replaces the names inside the
        // animation.
        a->TimeSeriesNames() = ANames;
        return a;
    }
    void Frames(int ACount)
    {
        for (int i = 0; i < ACount; ++i)
            StepTo(Now + 0.1);
    }
};

// Both ends are included: Range(0, 11) holds twelve indices, one for each step of a series of
// twelve.
std::vector<int> Range(int AFrom, int ATo, int AStep = 1)
{
    std::vector<int> r;
    for (int i = AFrom; i <= ATo; i += AStep)
        r.push_back(i);
    return r;
}

} // namespace

TEST_F(TimeSeriesAnimation, StepsRunOverTheLargestSeriesInLockstep)
{
    RecordingSeries *ten = AddSeries(QStringLiteral("Ten"), 10);
    RecordingSeries *twelve = AddSeries(QStringLiteral("Twelve"), 12);
    AddSeries(QStringLiteral("Unlisted"), 4);
    TekKvAnimationTimeSeries *a =
        AddAnimation({QStringLiteral("Ten"), QStringLiteral("Missing"), QStringLiteral("twelve")});
    std::vector<int> showed;
    // Stays -1 if the event never fires, which no step count could equal.
    int started = -1;
    a->OnAnimationStarted = [&](TekKvAnimationTimeSeries *, int n) { started = n; };
    a->OnAnimationStepShowed = [&](TekKvAnimationTimeSeries *, int n, int i) {
        EXPECT_EQ(n, 12);
        showed.push_back(i);
    };
    ASSERT_TRUE(a->Start());
    EXPECT_EQ(started, 12);
    EXPECT_EQ(a->TimeSeriesList().size(), 2u) << "a name without a series is left out";
    // Both calls come during Start, in this order and before a step is shown.
    EXPECT_EQ(ten->Calls, (QStringList{QStringLiteral("Initialize"), QStringLiteral("Before")}));
    // With no delay set each frame takes one step, so twelve frames reach index 11, the last of
    // the larger series.
    Frames(12);
    // The series with ten steps is asked for 10 and 11 as well.
    EXPECT_EQ(ten->Shown, Range(0, 11));
    EXPECT_EQ(twelve->Shown, Range(0, 11));
    EXPECT_EQ(showed, Range(0, 11));
    EXPECT_TRUE(a->Running());
    Frames(1); // after the last step: the end
    EXPECT_FALSE(a->Running());
    EXPECT_EQ(ten->Calls.last(), QStringLiteral("After"));
    EXPECT_EQ(a->NumberOfSteps(), 12) << "the count stays until a reset";
    a->Reset();
    EXPECT_EQ(a->NumberOfSteps(), 0);
}

TEST_F(TimeSeriesAnimation, ShowEveryAndTheStopRules)
{
    struct Case
    {
        int showEvery;
        bool stopOnEnd, repeat;
        // In the first row, twelve frames pass indices 0 to 11 and the thirteenth finds the end.
        // In the second, the frames after the twelfth show nothing new. In the third, 27 frames
        // pass through two rounds of twelve and into a third, where index 0 is shown again.
        int frames;
        std::vector<int> shown;
        bool runningAfter;
    } cases[] = {
        {3, true, false, 13, {0, 3, 6, 9}, false},
        {1, false, false, 16, Range(0, 11), true},        // the last step stays, still running
        {4, true, true, 27, {0, 4, 8, 0, 4, 8, 0}, true}, // repeats from index 0
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.showEvery);
        RecordingSeries *s = AddSeries(QStringLiteral("Series"), 12);
        TekKvAnimationTimeSeries *a = AddAnimation({QStringLiteral("Series")});
        a->SetShowEvery(c.showEvery);
        a->SetStopSignalTimeSeries(c.stopOnEnd);
        a->SetRepeatMode(c.repeat);
        // Counts the step event, which also comes for steps that ShowEvery passes over: twelve
        // events against four shown steps in the first row.
        int showed = 0;
        a->OnAnimationStepShowed = [&](TekKvAnimationTimeSeries *, int, int) { ++showed; };
        ASSERT_TRUE(a->Start());
        Frames(c.frames);
        EXPECT_EQ(s->Shown, c.shown);
        EXPECT_EQ(a->Running(), c.runningAfter);
        if (c.showEvery == 3)
            EXPECT_EQ(showed, 12) << "skipped steps still count";
        a->Stop();
        // The animation goes before the series it lists, and both go before the next case adds a
        // series under the same name.
        delete a;
        delete s;
    }
}

TEST_F(TimeSeriesAnimation, NoStepsStopWithAMessageInsteadOfDividing)
{
    struct Case
    {
        const char *what;
        int steps;
        bool listed;
        std::vector<int> shown;
        bool message;
    } cases[] = {
        {"empty series", 0, true, {}, true},
        {"no listed series", 5, false, {}, true},
        {"a single step", 1, true, {0}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RecordingSeries *s = AddSeries(QStringLiteral("Series"), c.steps);
        TekKvAnimationTimeSeries *a = AddAnimation(c.listed ? QStringList{QStringLiteral("Series")} : QStringList());
        double start = -1, stop = -1;
        // Asked before Start, so the range has to come from the listed names and not from a
        // running animation.
        a->TimeScaleRange(start, stop);
        if (c.listed) {
            EXPECT_DOUBLE_EQ(start, 45292);
            // The end is the start plus one day per step plus one more: 45293 for the empty series
            // and 45294 for a single step.
            EXPECT_DOUBLE_EQ(stop, 45292 + c.steps + 1);
        }
        answers.Texts.clear();
        // Start succeeds even with nothing to show; the animation has to stop by itself within the
        // frames that follow.
        ASSERT_TRUE(a->Start());
        Frames(3);
        EXPECT_EQ(s->Shown, c.shown);
        EXPECT_FALSE(a->Running());
        EXPECT_EQ(answers.Texts, c.message ? QStringList{QStringLiteral("No steps in time series!")} : QStringList());
        delete a;
        delete s;
    }
}

TEST_F(TimeSeriesAnimation, ASeriesDeletedWhileRunningStopsTheAnimation)
{
    RecordingSeries *s = AddSeries(QStringLiteral("Series"), 12);
    TekKvAnimationTimeSeries *a = AddAnimation({QStringLiteral("Series")});
    ASSERT_TRUE(a->Start());
    Frames(2);
    // Deleted through the manager, which must both stop the animation and take the series off its
    // list.
    fx.Manager.DeleteObject(s);
    EXPECT_FALSE(a->Running());
    EXPECT_TRUE(a->TimeSeriesList().empty());
    // Frames after the stop must not reach for the deleted series.
    Frames(2);
    // A series freed without notice (the whole scene going) leaves the list too.
    RecordingSeries *t = AddSeries(QStringLiteral("Series"), 12);
    // The name stayed in the animation when its object went, so Start finds the new series under
    // it.
    ASSERT_TRUE(a->Start());
    ASSERT_EQ(a->TimeSeriesList().size(), 1u);
    // Deleted directly, past the manager, so the list must be cleared by the end of the object
    // itself.
    delete t;
    EXPECT_TRUE(a->TimeSeriesList().empty());
    Frames(2);
    a->Stop();
}

TEST_F(TimeSeriesAnimation, NamesAndSettingsSurviveTheProjectXml)
{
    TekKvAnimationTimeSeries *a = AddAnimation({QStringLiteral("Heads"), QStringLiteral("Levels")});
    a->SetShowEvery(4);
    a->SetStopSignalTimeSeries(false);
    a->SetDelayFrames(2);
    QDomDocument doc;
    QDomElement node = doc.createElement(QStringLiteral("Object"));
    doc.appendChild(node);
    a->SaveXML(doc, node);
    // The names are stored as a count and keys numbered from 0, so TimeSeriesName1 is the second
    // name.
    EXPECT_EQ(node.firstChildElement(QStringLiteral("TimeSeriesCount")).text(), QStringLiteral("2"));
    EXPECT_EQ(node.firstChildElement(QStringLiteral("TimeSeriesName1")).text(), QStringLiteral("Levels"));
    // An empty name entry is skipped on loading.
    node.firstChildElement(QStringLiteral("TimeSeriesName0")).firstChild().setNodeValue(QString());
    // Given another name first, to show that loading replaces the list and doesn't add to it.
    TekKvAnimationTimeSeries *b = AddAnimation({QStringLiteral("Other")});
    b->LoadXML(doc, node);
    // The stored count is still 2, but the emptied first entry leaves one name.
    EXPECT_EQ(b->TimeSeriesNames(), QStringList{QStringLiteral("Levels")});
    EXPECT_EQ(b->ShowEvery(), 4);
    EXPECT_FALSE(b->StopSignalTimeSeries());
    EXPECT_EQ(b->DelayFrames(), 2);
    EXPECT_EQ(b->DisplayName(), QStringLiteral("New Time Series Animation"));
}
