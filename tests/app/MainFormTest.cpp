// The main window: start-up builds the base project, projects are saved and
// opened through the file commands, the save question guards closing.
#include "kvBaseProject.h"
#include "kvCamera.h"
#include "kvCameraServices.h"
#include "kvDatasetGrid.h"
#include "kvDatasetManager.h"
#include "kvMessages.h"
#include "kvKalvoraViewer.h"
#include "kvExtentMove.h"
#include "qmRegistry.h"
#include "kvFilerEditor.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManagerTree.h"
#include "kvAppDialogs.h"
#include "kvMainForm.h"
#include "kvProgramClasses.h"
#include "kvSource.h"
#include "qmProgress.h"
#include "qmUtils.h"
#include "scene/kvGLCadencer.h"

#include "TestUtils.h"

#include <QCloseEvent>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

QStringList childNames(TGLBaseSceneObject *parent)
{
    QStringList r;
    for (int i = 0; i < parent->Count(); ++i)
        if (auto *o = dynamic_cast<TekKvObject *>(parent->Children(i)))
            r << o->DisplayName();
    return r;
}

class MainForm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterProgramClasses();
        // The welcome dialog is cancelled: the program starts with the base project.
        oldModal = SetModalHandler([](QDialog &) { return int(QDialog::Rejected); });
        old = SetMessageDlgHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons) {
            asked << text;
            return answer;
        });
    }
    void TearDown() override
    {
        SetMessageDlgHandler(old);
        SetModalHandler(oldModal);
    }

    QTemporaryDir tempRoot;
    TekKalvoraGlobal global{QStringLiteral("Kalvora3DTest"), tempRoot.path()};
    QTemporaryDir tmp;
    QStringList asked;
    TModalResult answer = TModalResult::mrNo;
    TMessageDlgHandler old;
    TModalHandler oldModal;
};

} // namespace

TEST_F(MainForm, StartUpBuildsTheBaseProjectWithoutCameras)
{
    TfMain main;
    main.LoadTimerTimer();
    TekKalvora *scene = main.Kalvora();
    ASSERT_NE(scene->KvRootObject(), nullptr);
    EXPECT_EQ(childNames(scene->KvRootObject()), QStringList({"Sky", "Lights", "Data", "Layers", "Points", "3D Grids",
                                                              "2D Grids", "Surfaces", "Regions", "Profiles"}));
    EXPECT_EQ(main.windowTitle(), QStringLiteral("Kalvora3D"));
    EXPECT_FALSE(global.IsStartingUp());
}

TEST_F(MainForm, SaveThenOpenGivesTheSameTreeAndTitle)
{
    const QString file = tmp.filePath(QStringLiteral("model.kvmod"));
    QStringList before;
    {
        TfMain main;
        main.NewProject(false); // with cameras
        before = childNames(main.Kalvora()->KvRootObject());
        ASSERT_TRUE(main.SaveProjectAs(false, file)) << KalvoraFilerEditor()->LastError().toStdString();
        EXPECT_EQ(main.windowTitle(), QStringLiteral("Kalvora3D - ") + QDir::toNativeSeparators(file));
        EXPECT_TRUE(asked.isEmpty()) << asked.join('|').toStdString();
    }
    TfMain main({file});
    main.LoadTimerTimer();
    EXPECT_EQ(childNames(main.Kalvora()->KvRootObject()), before);
    EXPECT_TRUE(before.contains(QStringLiteral("Camera 1")));
    EXPECT_EQ(KalvoraFilerEditor()->FileName(), file);

    // Closing a project that changed since it was opened asks the save
    // question; Cancel keeps the window open.
    TekKvObject *camera = TekKalvoraManager::GetKvObject(QStringLiteral("Camera 1"));
    ASSERT_NE(camera, nullptr);
    camera->SetDisplayName(QStringLiteral("Camera A"));
    answer = TModalResult::mrCancel;
    asked.clear();
    QCloseEvent close;
    QCoreApplication::sendEvent(&main, &close);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_EQ(asked, QStringList{QStringLiteral("Save possible project changes?")});
    EXPECT_FALSE(global.IsShuttingDown());
}

TEST_F(MainForm, StartUpOffersTheCopyOfAnUnfinishedExtentMove)
{
    // A saved project and its "~" copy, as a scene-extent move leaves them.
    const QString project = tmp.filePath(QStringLiteral("model.kvmod"));
    const QString copy = tmp.filePath(QStringLiteral("~model.kvmod"));
    {
        TfMain main;
        main.NewProject(false);
        ASSERT_TRUE(main.SaveProjectAs(false, copy));
    }
    ASSERT_TRUE(kvtest::writeFile(tmp.filePath(QStringLiteral("Old_~model.kvmod")), "older copy"));
    ProgramRegistry()->SetValue(SceneExtentMoveKey(), SceneExtentMoveValueName(), copy);

    answer = TModalResult::mrYes;
    TfMain main;
    main.LoadTimerTimer();
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(
        asked.last().startsWith(QStringLiteral("It seems that Kalvora3D has crashed while moving scene extent")));
    // The copy is opened under the project's own name and kept as "Old_".
    EXPECT_EQ(KalvoraFilerEditor()->FileName(), project);
    EXPECT_TRUE(childNames(main.Kalvora()->KvRootObject()).contains(QStringLiteral("Camera 1")));
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_GT(QFileInfo(tmp.filePath(QStringLiteral("Old_~model.kvmod"))).size(), 100);
    // The offer is made once.
    EXPECT_EQ(ProgramRegistry()->GetValue(SceneExtentMoveKey(), SceneExtentMoveValueName(), QString()), QString());
}

// A new project starts without the sources and datasets of the one before.
TEST_F(MainForm, NewProjectClearsTheSourcesAndDatasets)
{
    TekKalvoraSourceManager sources;
    TekKalvoraDatasetManager datasets;
    SetKalvoraSourceManager(&sources);
    SetKalvoraDatasetManager(&datasets);
    {
        TfMain main;
        main.NewProject(false);
        sources.AddNewSource(TekKvSourceType::stFile)->SetSourceName(QStringLiteral("Terrain"));
        auto grid = std::make_unique<TekKvDatasetGrid>();
        grid->SetDatasetName(QStringLiteral("Terrain"));
        grid->SetSourceName(QStringLiteral("Terrain"));
        datasets.Add(std::move(grid));
        main.NewProject(false);
        EXPECT_EQ(sources.Count(), 0);
        EXPECT_EQ(datasets.Count(), 0);
    }
    SetKalvoraDatasetManager(nullptr);
    SetKalvoraSourceManager(nullptr);
}

TEST_F(MainForm, NewProjectShowsTheFirstCameraInAViewerWindow)
{
    auto main = std::make_unique<TfMain>();
    main->NewProject(false);
    QCoreApplication::processEvents(); // the activation message
    const QList<QMdiSubWindow *> windows = main->MdiArea()->subWindowList();
    ASSERT_EQ(windows.size(), 1);
    auto *viewer = windows.first()->findChild<TekKalvoraViewer *>();
    ASSERT_NE(viewer, nullptr);
    ASSERT_NE(viewer->KvCamera(), nullptr);
    EXPECT_EQ(viewer->KvCamera()->DisplayName(), QStringLiteral("Camera 2"));
    EXPECT_EQ(global.KalvoraViewer(), viewer);
    // Asking again keeps the one window.
    main->ActivateFirstCamera();
    EXPECT_EQ(main->MdiArea()->subWindowList().size(), 1);
    main.reset(); // viewers, cameras and the render clock go in a safe order
    EXPECT_EQ(global.KalvoraViewer(), nullptr);
    EXPECT_EQ(global.Cadencer(), nullptr);
}

TEST_F(MainForm, RenderingSleepsWithoutInputAndWakesOnIt)
{
    TfMain main;
    EXPECT_TRUE(main.RenderingAwake());
    global.SetStopCadencerOnDeactivate(false);
    main.SleepRendering();
    EXPECT_TRUE(main.RenderingAwake()); // the setting keeps it running
    global.SetStopCadencerOnDeactivate(true);
    main.SleepRendering();
    EXPECT_FALSE(main.RenderingAwake());
    PostMessageToMainForm(KvMsg::WakeRenderer, 0, 0); // input in a viewer
    QCoreApplication::processEvents();
    EXPECT_TRUE(main.RenderingAwake());
}

// Work under the progress window lets events in for its STOP button: the
// render clock does not step (and redraw the views) meanwhile, and steps
// again once the window is gone.
TEST_F(MainForm, TheRenderClockWaitsWhileTheProgressWindowShows)
{
    TfMain main;
    ASSERT_TRUE(main.RenderingAwake());
    TGLCadencer *cadencer = global.Cadencer();
    ASSERT_NE(cadencer, nullptr);
    int steps = 0;
    const int id = cadencer->AddOnProgress([&](TGLCadencer *, double, double) { ++steps; });
    // Events for as long as the clock's timer fires a few times over (a
    // timer of its interval counts them).
    auto runTicks = [](int ATicks) {
        int ticks = 0;
        QTimer counter;
        counter.setInterval(16);
        QObject::connect(&counter, &QTimer::timeout, [&] { ++ticks; });
        counter.start();
        QElapsedTimer hang;
        hang.start();
        while (ticks < ATicks && hang.elapsed() < 60000 * kvtest::timeFactor())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        return ticks;
    };
    runTicks(3);
    ASSERT_GT(steps, 0); // the clock runs
    fProgress->Initialize(QStringLiteral("Reading"), 100, 1, true, true);
    ASSERT_TRUE(fProgress->IsShowing());
    steps = 0;
    for (int i = 0; i < 10; ++i) {
        fProgress->UpdateStatus(); // lets the events in
        runTicks(2);
    }
    EXPECT_EQ(steps, 0);
    fProgress->Hide();
    QElapsedTimer hang;
    hang.start();
    while (steps == 0 && hang.elapsed() < 60000 * kvtest::timeFactor())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_GT(steps, 0);
    cadencer->RemoveOnProgress(id);
}
