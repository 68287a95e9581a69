// The animations' editors: the group editor hides the group's objects while
// it is open and brings back what was visible; the time-series editor plays
// the included series and shows the time scale over their dates; the
// airborne-survey editor applies the loop and the helicopter at once and the
// rest on "Apply".
#include "AnimationTestFixture.h"

#include "kvAnimation.h"
#include "kvAnimationCameraEditor.h"
#include "kvAnimationGroup.h"
#include "kvAnimationGroupEditor.h"
#include "kvAnimationSkyTEM.h"
#include "kvAnimationSkyTEMEditor.h"
#include "kvAnimationTimeSeries.h"
#include "kvAnimationTimeSeriesEditor.h"
#include "kvKalvoraTimeScale.h"
#include "kvObjectInterfaces.h"
#include "scene/kvGLPrimitives.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QDoubleSpinBox>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTableWidget>
#include <QThread>

#include <gtest/gtest.h>

using animtest::AnimationRig;

namespace {

class EditorSeries : public scenetest::TestObject, public IekKvTimeSeries
{
public:
    EditorSeries(TComponent *AOwner, const QString &AName) : TestObject(AOwner, AName) {}
    void ShowStep(int StepIndex, bool) override { Shown.push_back(StepIndex); }
    void HideLoadedSteps() override {}
    void ShowLoadedSteps() override {}
    int GetNumberOfSteps() override { return 12; }
    void Initialize() override {}
    void CleanUp() override {}
    void BeforeAnimation() override {}
    void AfterAnimation() override {}
    double GetStartDateTime() override { return 45292; } // 1 January 2024
    double GetInterval() override { return 1; }
    std::vector<int> Shown;
};

} // namespace

TEST_F(AnimationRig, GroupEditorHidesTheGroupWhileOpenAndRestoresItsVisibility)
{
    auto *group = new scenetest::TestObject(fx.RootObject, QStringLiteral("Frames"));
    fx.RootObject->AddChild(group);
    std::vector<TekKvObject *> children;
    for (const char *name : {"A", "B", "C"}) {
        auto *o = new scenetest::TestObject(group, QString::fromLatin1(name));
        group->AddChild(o);
        children.push_back(o);
    }
    children[1]->SetVisible(false);
    auto *animation = new TekKvAnimationGroup(group);
    group->AddChild(animation);
    QPointer<TTekKvAnimationGroupEditor> editor = new TTekKvAnimationGroupEditor(animation);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("Animation Group: Frames"));
    for (TekKvObject *o : children)
        EXPECT_FALSE(o->Visible()) << o->DisplayName().toStdString();
    EXPECT_EQ(editor->tbProgress->maximum(), 2);
    EXPECT_TRUE(editor->bApply->isHidden());
    // The interval waits for "Apply", which shows once something changed.
    editor->seInterval->setValue(120);
    EXPECT_FALSE(editor->bApply->isHidden());
    EXPECT_EQ(animation->AnimationInterval(), 500);
    editor->bApply->click();
    EXPECT_EQ(animation->AnimationInterval(), 120);
    EXPECT_TRUE(editor->bApply->isHidden());
    animation->Tick();
    animation->Tick(); // B is shown during the run
    EXPECT_TRUE(children[1]->Visible());
    EXPECT_EQ(editor->tbProgress->value(), 1);
    delete editor.data();
    EXPECT_TRUE(children[0]->Visible());
    EXPECT_FALSE(children[1]->Visible()) << "hidden before the editor opened, hidden again";
    EXPECT_TRUE(children[2]->Visible());
    // The editor the object manager opens goes with its animation.
    animation->ShowEditor();
    ASSERT_NE(animation->Editor(), nullptr);
    QPointer<QObject> shown = animation->Editor();
    delete animation;
    pumpEvents();
    EXPECT_TRUE(shown.isNull());
}

TEST_F(AnimationRig, TimeSeriesEditorPlaysTheIncludedSeriesAndShowsTheTimeScale)
{
    auto *heads = new EditorSeries(fx.RootObject, QStringLiteral("Heads"));
    fx.RootObject->AddChild(heads);
    auto *levels = new EditorSeries(fx.RootObject, QStringLiteral("Levels"));
    fx.RootObject->AddChild(levels);
    auto *animation = new TekKvAnimationTimeSeries(fx.RootObject);
    fx.RootObject->AddChild(animation);
    animation->TimeSeriesNames() << QStringLiteral("Levels");
    auto *editor = new TfKvAnimationTimeSeriesEditor(animation);
    QTableWidget *grid = editor->sgTimeSeries;
    ASSERT_EQ(grid->rowCount(), 2);
    const int levelsRow = grid->item(0, 2)->text() == QStringLiteral("Levels") ? 0 : 1;
    EXPECT_EQ(grid->item(levelsRow, 1)->checkState(), Qt::Checked);
    EXPECT_EQ(grid->item(1 - levelsRow, 1)->checkState(), Qt::Unchecked);
    // A click on "Include" toggles; the change counts only after "Apply".
    emit grid->cellClicked(1 - levelsRow, 1);
    EXPECT_EQ(animation->TimeSeriesNames(), QStringList{QStringLiteral("Levels")});
    editor->bApply->click();
    EXPECT_EQ(animation->TimeSeriesNames().size(), 2);
    EXPECT_FALSE(editor->seInterval->isEnabled());
    editor->rbInterval->setChecked(true);
    EXPECT_TRUE(editor->seInterval->isEnabled());
    editor->rbMaxPerformance->setChecked(true);

    // The time scale over twelve daily steps: 1 January to 14 January.
    editor->bViewTimeScale->click();
    TfKalvoraTimeScale *scale = editor->TimeScale();
    ASSERT_NE(scale, nullptr);
    EXPECT_DOUBLE_EQ(scale->MinDateTime(), 45292);
    EXPECT_NEAR(scale->MaxDateTime(), 45292 + 13, 1e-6);
    editor->bStart->click();
    ASSERT_TRUE(animation->Running());
    EXPECT_EQ(editor->tbProgress->maximum(), 11);
    for (int i = 0; i < 4; ++i)
        StepTo(Now + 0.1);
    EXPECT_EQ(heads->Shown, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(levels->Shown, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(editor->tbProgress->value(), 4);
    EXPECT_DOUBLE_EQ(scale->DateTime(), 45292 + 3) << "the arrow stands at the date of the step shown";
    const int arrowAt3 = scale->ArrowX();
    StepTo(Now + 0.1);
    EXPECT_GT(scale->ArrowX(), arrowAt3);
    // "Reset" does nothing while the animation runs.
    editor->bReset->click();
    EXPECT_EQ(animation->NumberOfSteps(), 12);
    editor->bStop->click();
    EXPECT_FALSE(animation->Running());
    editor->bReset->click();
    EXPECT_EQ(animation->NumberOfSteps(), 0);
    editor->bClose->click();
    pumpEvents();
    EXPECT_FALSE(bool(animation->OnAnimationStepShowed)) << "closing unbinds the progress";
}

TEST_F(AnimationRig, SkyTEMEditorAppliesLoopAndHelicopterAtOnceAndTheRestOnApply)
{
    auto *animation = new TekKvAnimationSkyTEM(fx.RootObject);
    fx.RootObject->AddChild(animation);
    auto *editor = new TfKvAnimationSkyTEMEditor(animation);
    EXPECT_EQ(editor->windowTitle(), QStringLiteral("SkyTEM Animation"));
    EXPECT_EQ(editor->pcPages->count(), 5);
    // Filling wrote nothing back.
    EXPECT_EQ(animation->SkyTEMLoop()->RingCount(), 8);
    EXPECT_DOUBLE_EQ(animation->Helicopter()->GLHelicopter()->Scale().x(), 0.03);
    // The loop: every change at once; the count drops its fraction.
    editor->seRingCount->setValue(5.7);
    EXPECT_EQ(animation->SkyTEMLoop()->RingCount(), 5);
    EXPECT_EQ(animation->SkyTEMLoop()->Rings().size(), 5u);
    // The helicopter's "Scale" sets its three fields and the mesh at once.
    editor->seHeliScale->setValue(2);
    EXPECT_DOUBLE_EQ(editor->seHeliScaleY->value(), 2);
    EXPECT_DOUBLE_EQ(animation->Helicopter()->GLHelicopter()->Scale().z(), 2);
    // The overall "Scale" and "Extra Footprint:" wait for "Apply".
    editor->seScale->setValue(2);
    EXPECT_DOUBLE_EQ(editor->seScaleX->value(), 2);
    EXPECT_DOUBLE_EQ(animation->Scale().x(), 1);
    editor->seExtraFootprint->setValue(40);
    EXPECT_DOUBLE_EQ(animation->ExtraFootprint(), 25);
    editor->bApply->click();
    EXPECT_DOUBLE_EQ(animation->Scale().y(), 2);
    EXPECT_DOUBLE_EQ(animation->ExtraFootprint(), 40);
    // "Get From Camera" without a viewer camera leaves the fields alone.
    editor->seEasting->setValue(123);
    editor->bGetFromCamera->click();
    EXPECT_DOUBLE_EQ(editor->seEasting->value(), 123);
    editor->bClose->click();
    pumpEvents();
}

TEST_F(AnimationRig, CameraEditorAppliesItsPlayerAndShowsTheTravelledTimeAtMostFiveTimesASecond)
{
    auto *animation = new TekKvAnimationCamera(fx.RootObject);
    fx.RootObject->AddChild(animation);
    auto *editor = new TfKvAnimationCameraEditor(animation);
    EXPECT_TRUE(editor->lTravelledTime->text().isEmpty());
    editor->leName->setText(QStringLiteral("Flight"));
    editor->seStartTime->setValue(5);
    editor->cbRepeat->setChecked(true);
    EXPECT_DOUBLE_EQ(animation->CamMovStartTime(), 0) << "only on Apply";
    editor->bApply->click();
    EXPECT_EQ(animation->DisplayName(), QStringLiteral("Flight"));
    EXPECT_DOUBLE_EQ(animation->CamMovStartTime(), 5);
    EXPECT_TRUE(animation->RepeatMode());
    // Without a path the start says so and nothing runs.
    answers.Texts.clear();
    editor->bStart->click();
    EXPECT_FALSE(animation->Running());
    EXPECT_EQ(answers.Texts, QStringList{QStringLiteral("Movement object: \"\" not found?")});
    // Two travelled times within 200 ms: the label takes the first only.
    ASSERT_TRUE(bool(animation->OnMovementEvent)) << "the start binds the read-out";
    editor->ShowTravelledTime(0.5); // right after the start: not yet
    EXPECT_TRUE(editor->lTravelledTime->text().isEmpty());
    QThread::msleep(250);
    editor->ShowTravelledTime(1.234);
    EXPECT_EQ(editor->lTravelledTime->text(), QStringLiteral("Travelled Time [Sec]: 1.23"));
    editor->ShowTravelledTime(2.5);
    EXPECT_EQ(editor->lTravelledTime->text(), QStringLiteral("Travelled Time [Sec]: 1.23"));
    editor->bClose->click();
    pumpEvents();
    EXPECT_FALSE(bool(animation->OnMovementEvent)) << "closing unbinds the read-out";
}
