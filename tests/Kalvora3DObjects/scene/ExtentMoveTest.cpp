// Moving the scene extent: the refusals before a move, the new origin and
// extent handed to the objects, the restore copy and its recovery value, the
// restore after a stop, and moves that fail.
#include "SceneObjectFixtures.h"

#include "kvBaseProject.h"
#include "kvExtentMove.h"
#include "kvFilerEditor.h"
#include "qmRegistry.h"
#include "qmUtils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace scenetest;

namespace {

// Records the extents the object manager hands on.
class ExtentRecorder : public TestObject
{
public:
    using TestObject::TestObject;
    // Copies both extents and reads the project settings and the moving flag at the moment of the
    // call. A test can then prove that the new origin was already in place when the objects were
    // told, which the settings after the move could not show.
    void SceneExtentChanged(const TqmExtent *OldExtent, const TqmExtent *NewExtent) override
    {
        Old = TqmExtent(OldExtent);
        New = TqmExtent(NewExtent);
        FalseEastingSeen = ProjectSettings()->FalseEasting();
        MovingSeen = KalvoraGlobal()->MovingSceneExtent();
        ++Calls;
        TestObject::SceneExtentChanged(OldExtent, NewExtent);
    }
    // Lets a test play an object with offline data. The flag is changed after SetUp without a
    // second UpdateOnline, so the confirmation has to notice the change itself.
    bool GetOnline() override { return OnlineFlag; }
    bool OnlineFlag = true;
    TqmExtent Old, New;
    double FalseEastingSeen = 0;
    bool MovingSeen = false;
    // Tells "never called" apart from "called with empty extents", which the recorded extents
    // alone could not.
    int Calls = 0;
};

// Gives each test a base project with one recording child under the root object and catches the
// message dialogs. The dialog handler, the move services and the recovery value live outside the
// fixture, so SetUp puts them in a known state and TearDown puts the first two back.
class ExtentMoveTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Answers dialogs without a user: a question with a Yes button follows answerYes, anything
        // else gets OK. The text is kept either way, so tests can compare exact wording and count
        // the questions.
        oldHandler = SetMessageDlgHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons buttons) {
            messages << text;
            if (buttons.contains(TMsgDlgBtn::mbYes))
                return answerYes ? TModalResult::mrYes : TModalResult::mrNo;
            return TModalResult::mrOk;
        });
        RegisterBaseKvObjectClasses();
        // The extent takes its limits as MinX, MaxX, MinY, MaxY, so the project starts with X 1000
        // to 3000 and Y 2000 to 5000. The tests look for 1000 as the false easting when the old
        // state must be back.
        CreateBaseProject(fx.Scene.get(), true, false, false, false, false, true, TqmExtent(1000, 3000, 2000, 5000));
        recorder = new ExtentRecorder(fx.Scene->KvRootObject(), QStringLiteral("Recorder"));
        fx.Scene->KvRootObject()->AddChild(recorder);
        fx.Manager.UpdateOnline();
        fx.Global->SetSaveProjectRestore(true);
        fx.Global->SetStopSceneExtentMove(false);
        // Only a name at this point. Nothing is on disk until saveProject runs, and the proj
        // folder is not made here either, so Save has to create it.
        project = tmp.filePath(QStringLiteral("proj/Model.kvmod"));
        // Installs a service set with no hooks. Several tests run a whole move this way, so the
        // move has to accept hooks that are not set.
        oldServices = SetExtentMoveServices({});
        // The recovery value sits in the settings store, so one left by an earlier test would
        // otherwise be taken for a value of this move.
        setRecovery(QString());
    }
    void TearDown() override
    {
        // The installed lambdas refer to the fixture and to locals of the test, so they must be
        // gone before those are. Resetting the file name makes the next test start from a project
        // that counts as never saved.
        SetExtentMoveServices(oldServices);
        SetMessageDlgHandler(oldHandler);
        KalvoraFilerEditor()->ResetFileName();
        ResetProjectSettings();
    }

    // Puts the project on disk, which a move requires, and drops any message the save raised so
    // that tests count only their own. A failed ASSERT in here leaves this helper, not the calling
    // test.
    void saveProject()
    {
        ASSERT_TRUE(KalvoraFilerEditor()->Save(project, false)) << KalvoraFilerEditor()->LastError().toStdString();
        messages.clear();
    }
    // A missing value and an empty one both read as an empty string, so an empty result means "no
    // recovery pending" in either case.
    QString recovery()
    {
        return ProgramRegistry()->GetValue(SceneExtentMoveKey(), SceneExtentMoveValueName(), QString());
    }
    void setRecovery(const QString &v)
    {
        ProgramRegistry()->SetValue(SceneExtentMoveKey(), SceneExtentMoveValueName(), v);
    }
    // The restore copy lies beside the project with a tilde in front: proj/Model.kvmod gives
    // proj/~Model.kvmod. This has to match the name the move itself uses, because the tests look
    // for the file on disk.
    QString copyName() const { return QFileInfo(project).path() + QStringLiteral("/~Model.kvmod"); }

    SceneFixture fx;
    QTemporaryDir tmp;
    QString project;
    ExtentRecorder *recorder = nullptr;
    QStringList messages;
    bool answerYes = true;
    TMessageDlgHandler oldHandler;
    TekExtentMoveServices oldServices;
};

} // namespace

TEST_F(ExtentMoveTest, RefusedWhileEditingOrBeforeTheFirstSave)
{
    TekExtentMoveServices svc;
    bool editing = true;
    // Captures the flag by reference, so setting editing to false further down takes effect
    // without installing the services again.
    svc.Editing = [&] { return editing; };
    SetExtentMoveServices(svc);
    // Saved first, so that editing is the one reason left for the refusal.
    saveProject();
    EXPECT_FALSE(CanMoveSceneExtent());
    EXPECT_EQ(messages, QStringList{QStringLiteral("Scene extent can not be moved while editing!")});

    editing = false;
    messages.clear();
    EXPECT_TRUE(CanMoveSceneExtent());
    EXPECT_TRUE(messages.isEmpty());

    KalvoraFilerEditor()->ResetFileName();
    EXPECT_FALSE(CanMoveSceneExtent());
    EXPECT_EQ(messages, QStringList{QStringLiteral(
                            "Project must be saved before the scene extent can be moved for the first time!")});
}

TEST_F(ExtentMoveTest, ConfirmationAsksAboutOfflineDataAndNeedsASize)
{
    EXPECT_TRUE(ConfirmSceneExtentMove(TqmExtent(0, 10, 0, 10)));
    EXPECT_TRUE(messages.isEmpty());

    // Zero width is refused also without offline data.
    EXPECT_FALSE(ConfirmSceneExtentMove(TqmExtent(5, 5, 0, 10)));
    // The height is 3 - 7 = -4 while the width is fine, so a reversed range is refused like an
    // empty one.
    EXPECT_FALSE(ConfirmSceneExtentMove(TqmExtent(0, 10, 7, 3)));
    EXPECT_EQ(messages.last(), QStringLiteral("Both width and height of scene extent must be above zero!"));

    recorder->OnlineFlag = false;
    messages.clear();
    answerYes = false;
    EXPECT_FALSE(ConfirmSceneExtentMove(TqmExtent(0, 10, 0, 10)));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first(), QStringLiteral("The listed items below use data that is currently offline and will NOT "
                                               "refresh when changing scene extent!\r\rObject: Recorder is offline\r\r"
                                               "Move scene extent anyway?"));
    // The same offline object and the same extent as before: only the answer decides now.
    answerYes = true;
    EXPECT_TRUE(ConfirmSceneExtentMove(TqmExtent(0, 10, 0, 10)));
}

TEST_F(ExtentMoveTest, FinishedMoveSetsOriginAndExtentAndDropsTheRestoreCopy)
{
    saveProject();
    // Changed after the save and not passed to the move, which takes X and Y limits only. Both
    // values must come out as set here.
    ProjectSettings()->SceneExtent().SetMinZ(-50);
    ProjectSettings()->SceneExtent().SetMaxZ(120);
    QString recoveryDuringMove;
    bool copyDuringMove = false;
    QStringList steps;
    TekExtentMoveServices svc;
    svc.SetDefaultTool = [&] { steps << "tool"; };
    svc.CloseWindows = [&] { steps << "close"; };
    // Runs in the middle of the move. The recovery value and the copy are looked at here because a
    // finished move removes both.
    svc.ResetDatasetMetadata = [&] {
        steps << "datasets";
        recoveryDuringMove = recovery();
        copyDuringMove = QFileInfo::exists(copyName());
    };
    svc.RefreshSolidLayers = [&] { steps << "solids"; };
    SetExtentMoveServices(svc);
    // A leftover in the instance's temp folder goes.
    const QString leftover = QDir(fx.Global->TempDir()).filePath(QStringLiteral("old.tmp"));
    QFile(leftover).open(QIODevice::WriteOnly);

    TfKalvoraExtentMoveEditor w;
    // The new extent is 10000 wide and 8000 high, so the two sides can be told apart in the fly
    // extent below.
    w.MoveSceneExtent(570000, 580000, 6220000, 6228000);

    EXPECT_TRUE(w.MoveError().isEmpty()) << w.MoveError().toStdString();
    // The order matters: tool and windows are dealt with before the datasets are reset, and the
    // solid layers are refreshed last.
    EXPECT_EQ(steps, QStringList({"tool", "close", "datasets", "solids"}));
    EXPECT_EQ(recoveryDuringMove, copyName());
    EXPECT_TRUE(copyDuringMove);
    EXPECT_FALSE(QFileInfo::exists(copyName()));
    EXPECT_EQ(recovery(), QString());
    EXPECT_FALSE(QFileInfo::exists(leftover));

    const TekKalvoraSettings *s = ProjectSettings();
    // The new origin is the lower left corner of the new extent, MinX and MinY.
    EXPECT_EQ(s->FalseEasting(), 570000);
    EXPECT_EQ(s->FalseNorthing(), 6220000);
    EXPECT_EQ(s->SceneExtent().MinX(), 570000);
    EXPECT_EQ(s->SceneExtent().MaxX(), 580000);
    EXPECT_EQ(s->SceneExtent().MinY(), 6220000);
    EXPECT_EQ(s->SceneExtent().MaxY(), 6228000);
    EXPECT_EQ(s->SceneExtent().MinZ(), -50); // Z unchanged
    EXPECT_EQ(s->SceneExtent().MaxZ(), 120);
    // Fly extent widened by half the larger side (10000) on every side.
    EXPECT_EQ(s->FlyExtent().MinX(), 565000);
    EXPECT_EQ(s->FlyExtent().MaxY(), 6233000);

    ASSERT_EQ(recorder->Calls, 1);
    EXPECT_EQ(recorder->Old.MinX(), 1000);
    EXPECT_EQ(recorder->Old.MaxY(), 5000);
    EXPECT_EQ(recorder->New.MinX(), 570000);
    EXPECT_EQ(recorder->New.MaxY(), 6228000);
    // The recorder saw the new easting, so the settings change before the objects are notified.
    // Swapping the two steps would make objects recompute against the old origin.
    EXPECT_EQ(recorder->FalseEastingSeen, 570000);
    EXPECT_TRUE(recorder->MovingSeen);
    EXPECT_FALSE(fx.Global->MovingSceneExtent());
    EXPECT_GE(recorder->Refreshed, 1);

    // Nothing to restore after a finished move.
    messages.clear();
    RestoreAfterStoppedExtentMove();
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ExtentMoveTest, StoppedMoveOffersTheRestoreCopyWhichBringsTheProjectBack)
{
    saveProject();
    TekExtentMoveServices svc;
    bool solids = false;
    // Raises the stop flag from inside the move, at a point where the origin has already changed
    // but the solid layers have not been refreshed.
    svc.ResetDatasetMetadata = [&] { fx.Global->SetStopSceneExtentMove(true); };
    svc.RefreshSolidLayers = [&] { solids = true; };
    SetExtentMoveServices(svc);

    {
        TfKalvoraExtentMoveEditor w;
        w.MoveSceneExtent(570000, 580000, 6220000, 6228000);
    }
    EXPECT_FALSE(solids);
    EXPECT_TRUE(QFileInfo::exists(copyName())); // kept for the restore
    // Emptied although the copy stays, so the offer below cannot depend on this value.
    EXPECT_EQ(recovery(), QString());
    EXPECT_EQ(ProjectSettings()->FalseEasting(), 570000);

    messages.clear();
    answerYes = true;
    RestoreAfterStoppedExtentMove();
    EXPECT_TRUE(messages.contains(QStringLiteral("Restore previous scene extent")));
    EXPECT_FALSE(fx.Global->StopSceneExtentMove());
    EXPECT_FALSE(QFileInfo::exists(copyName()));
    EXPECT_EQ(ProjectSettings()->FalseEasting(), 1000);
    EXPECT_EQ(ProjectSettings()->SceneExtent().MaxY(), 5000);
    // The state came from the copy, but the project must keep its own name. Otherwise the next
    // save would go to ~Model.kvmod.
    EXPECT_EQ(KalvoraFilerEditor()->FileName(), project);
}

TEST_F(ExtentMoveTest, AnsweringNoDeletesTheCopyAndKeepsTheNewExtent)
{
    saveProject();
    TekExtentMoveServices svc;
    svc.ResetDatasetMetadata = [&] { fx.Global->SetStopSceneExtentMove(true); };
    SetExtentMoveServices(svc);
    TfKalvoraExtentMoveEditor w;
    w.MoveSceneExtent(570000, 580000, 6220000, 6228000);
    answerYes = false;
    RestoreAfterStoppedExtentMove();
    EXPECT_FALSE(QFileInfo::exists(copyName()));
    // Declining does not undo anything: the settings keep the new origin, and with the copy gone
    // there is no way back to the old one.
    EXPECT_EQ(ProjectSettings()->FalseEasting(), 570000);
}

TEST_F(ExtentMoveTest, WithoutRestoreSettingNoCopyAndNoQuestion)
{
    saveProject();
    fx.Global->SetSaveProjectRestore(false);
    // A marker that differs from the empty string, so the check below also fails if the hook never
    // ran.
    QString recoveryDuringMove = QStringLiteral("unset");
    TekExtentMoveServices svc;
    svc.ResetDatasetMetadata = [&] {
        recoveryDuringMove = recovery();
        fx.Global->SetStopSceneExtentMove(true);
    };
    SetExtentMoveServices(svc);
    TfKalvoraExtentMoveEditor w;
    w.MoveSceneExtent(570000, 580000, 6220000, 6228000);
    EXPECT_EQ(recoveryDuringMove, QString());
    EXPECT_FALSE(QFileInfo::exists(copyName()));
    messages.clear();
    RestoreAfterStoppedExtentMove();
    EXPECT_TRUE(messages.isEmpty());
    // The stop flag is cleared even when there is nothing to offer, so it cannot stop the next
    // move.
    EXPECT_FALSE(fx.Global->StopSceneExtentMove());
}

TEST_F(ExtentMoveTest, FailedMoveResetsTheFlagsAndOffersTheRestoreCopy)
{
    saveProject();
    TekExtentMoveServices svc;
    // The exception must not leave MoveSceneExtent. Its text has to arrive both in MoveError and
    // as a message.
    svc.ResetDatasetMetadata = [] { throw std::runtime_error("dataset manager broke"); };
    SetExtentMoveServices(svc);
    {
        TfKalvoraExtentMoveEditor w;
        w.MoveSceneExtent(570000, 580000, 6220000, 6228000);
        EXPECT_EQ(w.MoveError(), QStringLiteral("dataset manager broke"));
    }
    EXPECT_TRUE(messages.contains(QStringLiteral("dataset manager broke")));
    // Lowered on the failing path as well; otherwise the program would go on believing a move is
    // in progress.
    EXPECT_FALSE(fx.Global->MovingSceneExtent());
    EXPECT_EQ(recovery(), QString());
    ASSERT_TRUE(QFileInfo::exists(copyName()));

    messages.clear();
    answerYes = true;
    // The test never sets the stop flag, so the failure alone has to lead to the offer.
    RestoreAfterStoppedExtentMove();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Restore previous scene extent")});
    EXPECT_EQ(ProjectSettings()->FalseEasting(), 1000);
    EXPECT_FALSE(QFileInfo::exists(copyName()));
}

TEST_F(ExtentMoveTest, FailedBackupLeavesTheProjectUntouched)
{
    saveProject();
    // A folder in the way of the restore copy makes its save fail.
    ASSERT_TRUE(QDir().mkpath(copyName() + QStringLiteral("/blocker")));
    TfKalvoraExtentMoveEditor w;
    w.MoveSceneExtent(570000, 580000, 6220000, 6228000);
    EXPECT_FALSE(w.MoveError().isEmpty());
    // No object was told and the settings are as before, so the backup comes ahead of the first
    // change to the project.
    EXPECT_EQ(recorder->Calls, 0);
    EXPECT_EQ(ProjectSettings()->FalseEasting(), 1000);
    EXPECT_EQ(ProjectSettings()->SceneExtent().MaxX(), 3000);
    EXPECT_EQ(recovery(), QString());
    // No copy of this move exists, so nothing is offered.
    messages.clear();
    RestoreAfterStoppedExtentMove();
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ExtentMoveTest, WindowRunsTheMoveWhenShownAndClosesItself)
{
    saveProject();
    QStringList statusLines;
    fx.Global->ShowStatusText(QStringLiteral("before"));
    // Stands for a value left by an earlier run. The move has to replace it and leave the value
    // empty at the end.
    setRecovery(QStringLiteral("/stale/path"));
    RunStartupExtentMove(TqmExtent(570000, 580000, 6220000, 6228000));
    EXPECT_EQ(ProjectSettings()->FalseNorthing(), 6220000);
    EXPECT_EQ(recovery(), QString());
    // The window is gone by now, so a handler still installed here could call into a destroyed
    // object.
    EXPECT_FALSE(fx.Global->OnShowStatusText);

    TfKalvoraExtentMoveEditor w;
    w.SetMinX(100);
    w.SetMaxX(200);
    w.SetMinY(300);
    w.SetMaxY(400);
    // Nothing is clicked: showing the window starts the move with the limits set above, and the
    // end of the move closes it as accepted.
    EXPECT_EQ(w.exec(), QDialog::Accepted);
    EXPECT_TRUE(w.MoveStarted());
    EXPECT_EQ(ProjectSettings()->SceneExtent().MaxY(), 400);
    const QString log = w.mStatusText->toPlainText();
    EXPECT_TRUE(log.startsWith(QStringLiteral("Initializing scene extent move\nSaving project backup")))
        << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Deactivates blanking\nCloses windows"))) << log.toStdString();
}

TEST_F(ExtentMoveTest, StopAsksFirst)
{
    TfKalvoraExtentMoveEditor w;
    answerYes = false;
    // No move is running here, so the button is tested alone. It raises the flag only after Yes,
    // and is then disabled so that the question cannot come twice.
    w.bStop->click();
    EXPECT_FALSE(fx.Global->StopSceneExtentMove());
    EXPECT_TRUE(w.bStop->isEnabled());
    answerYes = true;
    w.bStop->click();
    EXPECT_EQ(messages.last(), QStringLiteral("Cancel scene extent move?"));
    EXPECT_TRUE(fx.Global->StopSceneExtentMove());
    EXPECT_FALSE(w.bStop->isEnabled());
    // No move follows that would react to the flag, so the test lowers it again.
    fx.Global->SetStopSceneExtentMove(false);
}
