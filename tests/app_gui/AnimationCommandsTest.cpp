// Animations as a user meets them in the main window: a movement path drawn
// with the movement digitizer, New Object > Animation > Camera Animation,
// "Configure Camera" choosing the path, Start (the viewer's camera passes the
// waypoints in order), Stop, and the same project saved and opened again from
// the command line with the fly-through named after it, which starts it.
#include "AppFixture.h"
#include "kvFileDialogSteps.h"
#include "TestUtils.h"
#include "kvFormatSettings.h"

#include "kvAnimation.h"
#include "kvAnimationCameraEditor.h"
#include "kvAnimationCameraSettingsEditor.h"
#include "kvAnimationTimeSeries.h"
#include "kvCamera.h"
#include "kvDatasetsInProgram.h"
#include "kvDigitizerForms.h"
#include "kvKalvora.h"
#include "kvKalvoraManagerMenus.h"
#include "kvKalvoraManagerTree.h"
#include "kvKalvoraSettings.h"
#include "kvKalvoraTools.h"
#include "kvKalvoraViewer.h"
#include "kvMainForm.h"
#include "kvMovement.h"
#include "kvProgramManagers.h"
#include "kvSourcesInProgram.h"
#include "kvWelcome.h"
#include "scene/kvGLCadencer.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTableWidget>
#include <QTimer>

#include <array>
#include <cmath>

namespace {

QAction *AnimFileMenuCommand(QMainWindow &AWindow, const QString &ACaption)
{
    for (QAction *m : AWindow.menuBar()->actions())
        if (m->text() == QLatin1String("File") && m->menu())
            for (QAction *a : m->menu()->actions())
                if (a->text() == ACaption)
                    return a;
    return nullptr;
}

// The action of the path of captions in the main window's "Manager" menu.
QAction *AnimManagerMenuItem(QMainWindow &AWindow, const QStringList &APath)
{
    QMenu *menu = nullptr;
    for (QAction *m : AWindow.menuBar()->actions())
        if (m->text() == QLatin1String("Manager"))
            menu = m->menu();
    for (int i = 0; menu && i < APath.size(); ++i) {
        QAction *found = nullptr;
        for (QAction *a : menu->actions())
            if (a->text() == APath[i])
                found = a;
        if (!found)
            return nullptr;
        if (i == APath.size() - 1)
            return found;
        menu = found->menu();
    }
    return nullptr;
}

// Answers the next "Animation Camera Settings" dialog: the movement path
// chosen, then "OK".
void AnimChooseMovementInNextSettings(const QString &APathName, int ATries = 3000)
{
    QTimer::singleShot(10, qApp, [APathName, ATries] {
        if (auto *d = qobject_cast<TfKvAnimationCameraSettingsEditor *>(QApplication::activeModalWidget())) {
            d->cboMovement->setCurrentIndex(d->cboMovement->findText(APathName));
            d->bOK->click();
            return;
        }
        if (ATries > 0)
            AnimChooseMovementInNextSettings(APathName, ATries - 1);
    });
}

template <typename T> T *AnimTopLevel()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
            return t;
    return nullptr;
}

using AnimProgramManagers = kvtest::TProgramManagers;

class AnimationCommands : public AppFixture
{
protected:
    std::unique_ptr<TfMain> StartWithNewProject()
    {
        onDialog = [](QDialog &d) {
            if (auto *form = qobject_cast<TfKalvoraToolsDigitizerCreate *>(&d)) {
                form->leName->setText(QStringLiteral("Route"));
                return form->OKClick() ? int(QDialog::Accepted) : int(QDialog::Rejected);
            }
            return NewUserAnswer(d);
        };
        return StartProgram();
    }
    // The render clock reads this test's time.
    void TakeTheClock()
    {
        TGLCadencer *c = global.Cadencer();
        ASSERT_NE(c, nullptr);
        c->SetClock([this] { return now; });
        c->SetCurrentTime(now);
    }
    void Frame()
    {
        now += 0.05;
        global.Cadencer()->Progress();
    }
    TekKvCamera *ViewerCamera() const
    {
        TekKalvoraViewer *v = global.KalvoraViewer();
        return v ? v->KvCamera() : nullptr;
    }
    // Flies frame by frame while the animation runs; the waypoints the
    // viewer's camera came near, in the order it reached them.
    std::vector<int> Fly(TekKvAnimation *AAnimation, int AFrames)
    {
        std::vector<int> reached;
        for (int i = 0; i < AFrames && AAnimation->Running(); ++i) {
            Frame();
            TekKvCamera *c = ViewerCamera();
            for (int w = 0; c && w < 3; ++w)
                if (std::abs(c->Easting() - points[w][0]) < 60 && std::abs(c->Northing() - points[w][1]) < 60
                    && std::abs(c->Elevation() - points[w][2]) < 60 && (reached.empty() || reached.back() != w))
                    reached.push_back(w);
        }
        return reached;
    }

    double now = 1000;
    std::array<std::array<double, 3>, 3> points{};
};

} // namespace

TEST_F(AnimationCommands, CameraAnimationFliesThePathAndTheCommandLineFlyThroughStartsIt)
{
    const AnimProgramManagers managers;
    auto main = StartWithNewProject();
    ASSERT_NE(ViewerCamera(), nullptr) << "the new project shows a camera";
    TekKalvoraManagerTree *tree = main->KalvoraManager();

    // Three points digitized with the movement digitizer make the path "Route".
    const TqmExtent &e = ProjectSettings()->SceneExtent();
    points = {{{e.MinX() + e.Width() * 0.2, e.MinY() + e.Height() * 0.2, 100},
               {e.MinX() + e.Width() * 0.5, e.MinY() + e.Height() * 0.2, 150},
               {e.MinX() + e.Width() * 0.5, e.MinY() + e.Height() * 0.5, 200}}};
    for (const auto &p : points)
        SharedDigiCoords().AddNew(p[0], p[1], p[2], TekKvDigiType::gdt3D);
    SharedDigitizerTool(TekKvToolType::ttDigitizerMovement)->MouseDblClick();
    const auto paths = TekKalvoraManager::GetKvObjectsOf<TekKvMovement>();
    ASSERT_EQ(paths.size(), 1u) << asked.join(u'\n').toStdString();
    ASSERT_EQ(paths[0]->WaypointCount(), 3);
    // Slow enough that every frame of 50 ms moves the camera some 25 m.
    for (int i = 0; i < 3; ++i)
        paths[0]->Waypoint(i)->SetSpeed(500);

    // New Object > Animation > Camera Animation, on the objects root.
    tree->SelectNode(tree->NodeOfObject(main->Kalvora()->KvRootObject()), false);
    tree->Menus()->UpdateManagerActions();
    QAction *create = AnimManagerMenuItem(
        *main, {QStringLiteral("New Object"), QStringLiteral("Animation"), QStringLiteral("Camera Animation")});
    ASSERT_NE(create, nullptr);
    ASSERT_TRUE(create->isEnabled()) << create->toolTip().toStdString();
    create->trigger();
    pump();
    const auto animations = TekKalvoraManager::GetKvObjectsOf<TekKvAnimationCamera>();
    ASSERT_EQ(animations.size(), 1u);
    TekKvAnimationCamera *flight = animations[0];
    auto *editor = AnimTopLevel<TfKvAnimationCameraEditor>();
    ASSERT_NE(editor, nullptr) << "the new animation's editor opens";
    EXPECT_EQ(editor->KvAnimationCamera(), flight);

    // Without a path the start says what is missing and nothing runs.
    QAction *start = main->Action(QStringLiteral("aManagerAnimStart"));
    QAction *stop = main->Action(QStringLiteral("aManagerAnimStop"));
    ASSERT_NE(start, nullptr);
    ASSERT_TRUE(start->isEnabled()) << "one animation in the scene, none running";
    EXPECT_EQ(start->toolTip(), QStringLiteral("Start animation"));
    start->trigger();
    EXPECT_FALSE(flight->Running());
    EXPECT_EQ(asked.value(asked.size() - 1), QStringLiteral("Movement object: \"\" not found?"));

    // "Configure Camera" chooses the path; the editor names the fly-through.
    AnimChooseMovementInNextSettings(QStringLiteral("Route"));
    editor->bConfigureCamera->click();
    EXPECT_EQ(flight->CamMovName(), QStringLiteral("Route"));
    editor->leName->setText(QStringLiteral("Harbour Flight"));
    editor->bOK->click();
    pump();
    EXPECT_EQ(flight->DisplayName(), QStringLiteral("Harbour Flight"));

    // Start: the camera passes the waypoints in order; Stop ends the flight.
    TakeTheClock();
    tree->SelectNode(tree->NodeOfObject(flight), false);
    tree->Menus()->UpdateManagerActions();
    start->trigger();
    ASSERT_TRUE(flight->Running()) << asked.join(u'\n').toStdString();
    EXPECT_TRUE(global.Animating());
    EXPECT_FALSE(start->isEnabled());
    EXPECT_TRUE(stop->isEnabled());
    EXPECT_TRUE(main->Action(QStringLiteral("aManagerAnimPause"))->isEnabled());
    EXPECT_TRUE(main->Action(QStringLiteral("aManagerAnimStopAll"))->isEnabled());
    // The render clock does not sleep while the animation runs.
    main->SleepRendering();
    EXPECT_TRUE(global.Cadencer()->Enabled());
    const std::vector<int> reached = Fly(flight, 400);
    EXPECT_EQ(reached, (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(flight->Running()) << "the end of the path ends the flight";

    start->trigger();
    ASSERT_TRUE(flight->Running());
    Fly(flight, 5);
    stop->trigger();
    EXPECT_FALSE(flight->Running());
    EXPECT_FALSE(global.Animating());
    EXPECT_FALSE(stop->isEnabled());
    EXPECT_TRUE(start->isEnabled());

    // Saved, then opened again with the fly-through named on the command line.
    const QString file = tmp.filePath(QStringLiteral("flight.kvmod"));
    QAction *saveAs = AnimFileMenuCommand(*main, QStringLiteral("Save Project As..."));
    ASSERT_NE(saveAs, nullptr);
    answer = TModalResult::mrOk;
    kvtest::ChooseInNextFileDialog(file);
    saveAs->trigger();
    pump();
    ASSERT_TRUE(QFile::exists(file)) << asked.join(u'\n').toStdString();
    answer = TModalResult::mrNo;
    main.reset();
    pump();

    TfMain again({file, QStringLiteral("harbour flight")});
    TakeTheClock();
    again.LoadTimerTimer();
    pump();
    const auto loaded = TekKalvoraManager::GetKvObjectsOf<TekKvAnimationCamera>();
    ASSERT_EQ(loaded.size(), 1u) << asked.join(u'\n').toStdString();
    TekKvAnimationCamera *reopened = loaded[0];
    EXPECT_EQ(reopened->CamMovName(), QStringLiteral("Route"));
    ASSERT_TRUE(reopened->Running()) << "the named fly-through starts after opening: "
                                     << asked.join(u'\n').toStdString();
    EXPECT_EQ(again.KalvoraManager()->SelectedKvObject(), reopened);
    EXPECT_EQ(Fly(reopened, 400), (std::vector<int>{0, 1, 2}));

    // A project closed during an animation leaves no timer behind.
    reopened->SetAnimationTimerMode(TAnimationTimerMode::atmInterval);
    again.StartAnimation(reopened);
    ASSERT_TRUE(TekKvAnimation::AnyDrivesCadencer());
    again.ClearAll();
    EXPECT_FALSE(TekKvAnimation::AnyDrivesCadencer());
    EXPECT_TRUE(TekKalvoraManager::GetKvObjectsOf<TekKvAnimation>().empty());
}

TEST_F(AnimationCommands, EveryAnimationComesFromTheMenuWithItsEditorAndStopAllAndResetStopThem)
{
    const AnimProgramManagers managers;
    auto main = StartWithNewProject();
    TekKalvoraManagerTree *tree = main->KalvoraManager();
    struct Item
    {
        const char *caption, *className, *editorTitle;
        const char *misspelt; // a label text the editor showed misspelt before, or none
        const char *hint;     // the command's tool tip
    } items[] = {
        {"Camera Animation", "TekKvAnimationCamera", "Camera Animation", nullptr, "Create new camera animation"},
        {"Time Series Animation", "TekKvAnimationTimeSeries", "Time Series Animation", nullptr,
         "Create new time series animation"},
        {"SkyTEM Animation", "TekKvAnimationSkyTEM", "SkyTEM Animation", "Surfrace:", "Create new SkyTEM animation"},
        {"Group Animation", "TekKvAnimationGroup", "Animation Group: Objects", nullptr, "Create new group animation"},
    };
    for (const Item &i : items) {
        SCOPED_TRACE(i.caption);
        tree->SelectNode(tree->NodeOfObject(main->Kalvora()->KvRootObject()), false);
        tree->Menus()->UpdateManagerActions();
        QAction *create = AnimManagerMenuItem(
            *main, {QStringLiteral("New Object"), QStringLiteral("Animation"), QString::fromLatin1(i.caption)});
        ASSERT_NE(create, nullptr);
        ASSERT_TRUE(create->isEnabled()) << create->toolTip().toStdString();
        EXPECT_EQ(create->toolTip(), QString::fromLatin1(i.hint));
        create->trigger();
        pump();
        TekKvObject *made = nullptr;
        for (TekKvObject *o : TekKalvoraManager::GetKvObjectsOf<TekKvObject>())
            if (o->ClassName() == QLatin1String(i.className))
                made = o;
        ASSERT_NE(made, nullptr);
        ASSERT_NE(made->Editor(), nullptr);
        auto *editor = qobject_cast<QWidget *>(made->Editor());
        ASSERT_NE(editor, nullptr);
        // The caption, then the object's name.
        EXPECT_TRUE(editor->windowTitle().startsWith(QString::fromLatin1(i.editorTitle) + QStringLiteral(": ")))
            << editor->windowTitle().toStdString();
        if (i.misspelt) {
            QStringList labels;
            for (QLabel *l : editor->findChildren<QLabel *>())
                labels << l->text();
            EXPECT_FALSE(labels.contains(QString::fromLatin1(i.misspelt))) << labels.join(u'|').toStdString();
            EXPECT_TRUE(labels.contains(QStringLiteral("Surface:"))) << labels.join(u'|').toStdString();
        }
        editor->close();
        pump();
    }

    // Two running animations: "Stop All Animations" stops both and lets the
    // viewer pick again; "Reset camera position" stops them too.
    TakeTheClock();
    std::vector<TekKvAnimationTimeSeries *> series;
    for (int k = 0; k < 2; ++k) {
        auto *a = new TekKvAnimationTimeSeries(main->Kalvora()->KvRootObject());
        main->Kalvora()->KvRootObject()->AddChild(a);
        a->SetStopSignalTimeSeries(false); // no steps and no stop on their own
        a->SetDelayFrames(1000000);
        series.push_back(a);
    }
    tree->RefreshTree();
    for (const char *command : {"aManagerAnimStopAll", "aPanic"}) {
        SCOPED_TRACE(command);
        for (TekKvAnimationTimeSeries *a : series) {
            main->StartAnimation(a);
            ASSERT_TRUE(a->Running());
        }
        EXPECT_FALSE(global.KalvoraViewer()->ParseToolEvents);
        tree->Menus()->UpdateManagerActions();
        QAction *action = main->Action(QString::fromLatin1(command));
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        for (TekKvAnimationTimeSeries *a : series)
            EXPECT_FALSE(a->Running());
        if (QLatin1String(command) == QLatin1String("aManagerAnimStopAll")) {
            EXPECT_FALSE(global.Animating());
            EXPECT_TRUE(global.KalvoraViewer()->ParseToolEvents);
        }
    }
    // The program closes while an animation runs in interval mode: it stops
    // first and leaves no timer behind.
    series[0]->SetAnimationTimerMode(TAnimationTimerMode::atmInterval);
    main->StartAnimation(series[0]);
    ASSERT_TRUE(TekKvAnimation::AnyDrivesCadencer());
    main.reset();
    EXPECT_FALSE(TekKvAnimation::AnyDrivesCadencer());
}

// The time series editor keeps the widths the user gave the columns of its
// object grid: closed and opened again from the object manager, the grid
// shows them instead of its initial widths.
TEST_F(AnimationCommands, TimeSeriesEditorKeepsTheColumnWidthsOfItsObjectGrid)
{
    const AnimProgramManagers managers;
    auto main = StartWithNewProject();
    TekKalvoraManagerTree *tree = main->KalvoraManager();
    tree->SelectNode(tree->NodeOfObject(main->Kalvora()->KvRootObject()), false);
    tree->Menus()->UpdateManagerActions();
    QAction *create = AnimManagerMenuItem(
        *main, {QStringLiteral("New Object"), QStringLiteral("Animation"), QStringLiteral("Time Series Animation")});
    ASSERT_NE(create, nullptr);
    create->trigger();
    pump();
    TekKvAnimationTimeSeries *made = nullptr;
    for (TekKvAnimationTimeSeries *o : TekKalvoraManager::GetKvObjectsOf<TekKvAnimationTimeSeries>())
        made = o;
    ASSERT_NE(made, nullptr);
    auto grid = [&]() -> QTableWidget * {
        auto *editor = qobject_cast<QWidget *>(made->Editor());
        return editor ? editor->findChild<QTableWidget *>(QStringLiteral("TimeSeriesGrid")) : nullptr;
    };
    QTableWidget *g = grid();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->columnWidth(0), 50);
    EXPECT_EQ(g->columnWidth(1), 50);
    EXPECT_EQ(g->columnWidth(2), 240);
    g->setColumnWidth(0, 71);
    g->setColumnWidth(1, 33);
    g->setColumnWidth(2, 305);
    qobject_cast<QWidget *>(made->Editor())->close();
    pump();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(made->Editor(), nullptr);

    tree->SelectNode(tree->NodeOfObject(made), false);
    tree->Menus()->UpdateManagerActions();
    QAction *properties = main->Action(QStringLiteral("aManagerObjectProperties"));
    ASSERT_NE(properties, nullptr);
    ASSERT_TRUE(properties->isEnabled()) << properties->toolTip().toStdString();
    properties->trigger();
    pump();
    g = grid();
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->columnWidth(0), 71);
    EXPECT_EQ(g->columnWidth(1), 33);
    EXPECT_EQ(g->columnWidth(2), 305);
    qobject_cast<QWidget *>(made->Editor())->close();
    pump();
}

// The camera animation's editor shows the travelled time while its flight
// runs, with two decimals in the user's number format: a comma where the
// user writes decimals with a comma.
TEST_F(AnimationCommands, CameraAnimationEditorShowsTheTravelledTimeInTheUsersNumberFormat)
{
    const AnimProgramManagers managers;
    auto main = StartWithNewProject();
    TekKalvoraManagerTree *tree = main->KalvoraManager();
    const TqmExtent &e = ProjectSettings()->SceneExtent();
    for (double f : {0.2, 0.5, 0.8})
        SharedDigiCoords().AddNew(e.MinX() + e.Width() * f, e.MinY() + e.Height() * f, 100, TekKvDigiType::gdt3D);
    SharedDigitizerTool(TekKvToolType::ttDigitizerMovement)->MouseDblClick();
    ASSERT_EQ(TekKalvoraManager::GetKvObjectsOf<TekKvMovement>().size(), 1u) << asked.join(u'\n').toStdString();

    tree->SelectNode(tree->NodeOfObject(main->Kalvora()->KvRootObject()), false);
    tree->Menus()->UpdateManagerActions();
    QAction *create = AnimManagerMenuItem(
        *main, {QStringLiteral("New Object"), QStringLiteral("Animation"), QStringLiteral("Camera Animation")});
    ASSERT_NE(create, nullptr);
    create->trigger();
    pump();
    const auto animations = TekKalvoraManager::GetKvObjectsOf<TekKvAnimationCamera>();
    ASSERT_EQ(animations.size(), 1u);
    TekKvAnimationCamera *flight = animations[0];
    auto *editor = AnimTopLevel<TfKvAnimationCameraEditor>();
    ASSERT_NE(editor, nullptr);
    AnimChooseMovementInNextSettings(QStringLiteral("Route"));
    editor->bConfigureCamera->click();
    ASSERT_EQ(flight->CamMovName(), QStringLiteral("Route"));
    editor->cbRepeat->setChecked(true); // the flight goes on until the read-out is there
    EXPECT_TRUE(editor->lTravelledTime->text().isEmpty()) << "empty when the window opens";
    TakeTheClock();

    struct Case
    {
        QChar Separator;
        const char *Pattern;
    } cases[] = {{QLatin1Char(','), "^Travelled Time \\[Sec\\]: \\d+,\\d\\d$"},
                 {QLatin1Char('.'), "^Travelled Time \\[Sec\\]: \\d+\\.\\d\\d$"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("decimal separator ") + char(c.Separator.toLatin1()));
        TScopedDecimalSeparator separator(c.Separator);
        editor->lTravelledTime->clear();
        editor->bStart->click();
        ASSERT_TRUE(flight->Running()) << asked.join(u'\n').toStdString();
        // The read-out changes at most five times a second: frames go on
        // until it shows (the wait only catches a hang).
        const bool shown = QTest::qWaitFor(
            [&] {
                Frame();
                return !editor->lTravelledTime->text().isEmpty();
            },
            60000 * kvtest::timeFactor());
        ASSERT_TRUE(shown);
        const QString text = editor->lTravelledTime->text();
        EXPECT_TRUE(QRegularExpression(QString::fromLatin1(c.Pattern)).match(text).hasMatch()) << text.toStdString();
        editor->bStop->click();
        EXPECT_FALSE(flight->Running());
    }
    editor->close();
    pump();
}
