// The main window as a user meets it: start-up, menus, viewer windows, status
// panels, the state of every object manager command, errors in commands, run
// files and help addresses.
#include "AppFixture.h"
#include "CommandWalk.h"

#include "kvAbout.h"
#include "kvAddDataWizard.h"
#include "kvBaseProject.h"
#include "kvCamera.h"
#include "kvCapabilities.h"
#include "kvDatasetManager.h"
#include "kvDatasetSegy.h"
#include "kvDatasetsInProgram.h"
#include "kvErrors.h"
#include "kvExtentMove.h"
#include "kvFenceProfileSegy.h"
#include "kvFilerEditor.h"
#include "kvGraphs.h"
#include "kvKalvora.h"
#include "kvKalvoraManagerMenus.h"
#include "kvKalvoraManagerTree.h"
#include "kvKalvoraSettings.h"
#include "kvKalvoraTools.h"
#include "kvKalvoraViewer.h"
#include "kvCylinderStacks.h"
#include "kvAttributeGroup.h"
#include "kvColor.h"
#include "kvFenceProfile.h"
#include "kvFenceProfileChart.h"
#include "kvFenceProfileWindow.h"
#include "kvProfileSeriesStacks.h"
#include "kvWells.h"
#include "kvLightSource.h"
#include "kvMap.h"
#include "kvMapControls.h"
#include "kvMapEditorProperties.h"
#include "kvMapWindow.h"
#include "kvMainForm.h"
#include "kvNewProjectWizard.h"
#include "kvSurface.h"
#include "kvWizardControl.h"
#include "kvObjectEditor.h"
#include "kvProgramUrls.h"
#include "kvProjectSettingsDialog.h"
#include "kvPseudoWell.h"
#include "kvPseudoWellsForm.h"
#include "kvCylinderForms.h"
#include "qmCustomChart.h"
#include "kvClassRegistry.h"
#include "kvSource.h"
#include "kvSourcesInProgram.h"
#include "kvStatusPanels.h"
#include "kvViewerForm.h"
#include "kvWelcome.h"
#include "qmColorScaleEditor.h"
#include "qmLogFile.h"
#include "qmRecentFiles.h"
#include "qmRegistry.h"

#include "TestUtils.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QPushButton>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>
#include <QStatusBar>
#include <QUrl>
#include <QTest>
#include <QWheelEvent>

#include <functional>

namespace {

// Whether the action runs a handler of ours (not only the menus' own plumbing).
bool MainWindowConnected(QAction *AAction)
{
    return WalkHasOwnHandler(AAction);
}

// Titles as a user sees them: a hidden menu is left out, while a menu shown twice appears twice.
// That is what lets the start-up test count each title and expect exactly 1.
QStringList MenuTitles(QMainWindow &AWindow)
{
    QStringList r;
    for (QAction *a : AWindow.menuBar()->actions())
        if (a->isVisible())
            r << a->text();
    return r;
}

// Searches the direct children only and returns the first whose display name matches, or null when
// none does. A deeper object needs nested calls, as in Child(Child(objects, "Lights"), "South").
// AParent is dereferenced at once, so it must not be null.
TekKvObject *Child(TGLBaseSceneObject *AParent, const QString &AName)
{
    for (int i = 0; i < AParent->Count(); ++i)
        if (auto *o = dynamic_cast<TekKvObject *>(AParent->Children(i)); o && o->DisplayName() == AName)
            return o;
    return nullptr;
}

// Fixture of all tests here. It records web addresses in place of opening them, sends the log to
// the test's own folder and drives the selection in the object tree. A test usually starts the
// program, selects objects, brings the command states up to date, triggers an action, and then
// looks at the project or at what the program asked.
class MainWindow : public AppFixture
{
protected:
    void TearDown() override
    {
        // The opener installed by the initialiser of oldOpener captures this and appends to
        // opened. It has to be replaced before the fixture goes, or a later web call would write
        // into a destroyed list.
        SetWebOpener(oldOpener);
        // The log file lives in the test's folder, which goes before the global object.
        if (global.LogFile())
            global.LogFile()->SetEnabled(false);
        AppFixture::TearDown();
    }
    // Starts as a new user: the welcome dialog answers with its default choice.
    std::unique_ptr<TfMain> StartWithNewProject()
    {
        // The handler stays installed after the start. A later dialog of the same test meets it
        // too, and any dialog but the welcome dialog is rejected, so a test that works with
        // another dialog sets its own onDialog before triggering the command.
        onDialog = [this](QDialog &d) {
            if (auto *w = qobject_cast<TfWelcome *>(&d)) {
                // The list is filled before its rows are counted, and both values are taken before
                // AcceptChoice(), so they describe the dialog as it was offered and not as the
                // choice left it.
                w->FillProjectList();
                welcomeItems = w->ListBox->count();
                welcomeNew = w->rbNewProjectWizard->isChecked();
                return w->AcceptChoice() ? int(QDialog::Accepted) : int(QDialog::Rejected);
            }
            return int(QDialog::Rejected);
        };
        auto main = StartProgram();
        return main;
    }
    // "Add Data Wizard..." with the "Data" folder selected, as the object manager offers it.
    QAction *AddDataCommand(TfMain &AMain)
    {
        // The order matters: first the selection, then EnableDisable(), so that the returned
        // action has the state that belongs to the "Data" folder. Callers assert isEnabled()
        // before they trigger it. The project must have a "Data" group under its root, since
        // Child() gives null without one.
        Select(AMain, {Child(AMain.Kalvora()->KvRootObject(), QStringLiteral("Data"))});
        AMain.EnableDisable(true);
        return AMain.Action(QStringLiteral("aKvObjectsAddDataWizard"));
    }
    void Select(TfMain &AMain, std::initializer_list<TekKvObject *> AObjects)
    {
        // Replaces the selection and then updates the commands. The first object is selected with
        // add false and the following ones with add true, so {camera1, data} ends as a selection
        // of two. An empty list leaves nothing selected, which several tests use on purpose.
        TekKalvoraManagerTree *tree = AMain.KalvoraManager();
        tree->ClearObjectSelection();
        bool add = false;
        for (TekKvObject *o : AObjects) {
            tree->SelectNode(tree->NodeOfObject(o), add);
            add = true;
        }
        // Without this the manager's actions would keep the state of the former selection, and a
        // test that triggers one right after Select() would depend on what was selected before.
        tree->Menus()->UpdateManagerActions();
    }

    // The program's log goes to a file of the test.
    void EnableLog()
    {
        // A failing ASSERT_ returns from this helper only and not from the test that called it.
        // The test then goes on without a log, and its checks of LogText() fail as well.
        ASSERT_NE(global.LogFile(), nullptr);
        // The file name is set before logging is switched on, so the first line written already
        // goes to the test's folder.
        global.LogFile()->SetFileName(tmp.filePath(QStringLiteral("Kalvora3D.log")));
        global.LogFile()->SetEnabled(true);
    }
    QString LogText() const
    {
        // Reads the file anew on each call and so gives the log as far as it has been written.
        // Latin-1 turns each byte into one character, so no byte can spoil the decoding and the
        // searches for plain text work.
        return QString::fromLatin1(kvtest::readFile(tmp.filePath(QStringLiteral("Kalvora3D.log"))));
    }

    // The start value -1 tells "the welcome dialog never came" from a list without rows, which
    // would give 0.
    int welcomeItems = -1;
    bool welcomeNew = false;
    // The initialiser swaps the opener while the fixture is built and keeps the former one for
    // TearDown(). The lambda uses opened, which is declared below and therefore constructed later,
    // so it must not run before the fixture is complete. It returns true to report the address as
    // opened although no browser starts.
    TWebOpener oldOpener = SetWebOpener([this](const QUrl &u) {
        opened << u.toString();
        return true;
    });
    // Addresses in the order they were asked for. They pile up during a test, so a test that
    // counts them clears the list before each step.
    QStringList opened;
};

// The program's source and dataset managers, as its start-up makes them
// (ARegister adds dataset classes before the sources come), removed again at
// the end of the test.
QAction *MwFileMenuCommandNamed(QMainWindow &AWindow, const QString &AName)
{
    // Finds a command by its object name among the direct entries of the "File" menu; submenus are
    // not searched. The menu title is compared without its '&', and since text() returns a copy,
    // removing the '&' leaves the menu itself as it is. Null means that there is no such menu or
    // command.
    for (QAction *m : AWindow.menuBar()->actions())
        if (m->menu() && m->text().remove(QLatin1Char('&')) == QLatin1String("File"))
            for (QAction *a : m->menu()->actions())
                if (a->objectName() == AName)
                    return a;
    return nullptr;
}

// Holds the managers for the length of a scope. Declare it before the main window: locals are
// destroyed in reverse order, so the window and its project go first while the datasets and
// sources are still registered.
struct ProgramManagers
{
    explicit ProgramManagers(const std::function<void()> &ARegister = {})
    {
        // Datasets come first and sources last, with the caller's classes in between. The callback
        // may be left out, because an empty std::function tests as false and is then not called.
        InstallDatasetsInProgram();
        if (ARegister)
            ARegister();
        InstallSourcesInProgram();
    }
    ~ProgramManagers()
    {
        // The reverse of the order in the constructor, so the sources go while the datasets are
        // still there.
        RemoveSourcesFromProgram();
        RemoveDatasetsFromProgram();
    }
    // A copy would run the destructor a second time and remove managers that are already gone, so
    // copying is ruled out.
    ProgramManagers(const ProgramManagers &) = delete;
    ProgramManagers &operator=(const ProgramManagers &) = delete;
};

} // namespace

// The hints of the welcome dialog's two choices, as the program's start shows
// them, say how to take the choice.
TEST_F(MainWindow, TheWelcomeDialogsHintsSayHowToTakeAChoice)
{
    // Each welcome dialog adds two hints, so a size of 2 shows that it came exactly once. With no
    // dialog the list would be empty and the loop at the end would pass without having looked at
    // anything, which is why the size is asserted first.
    QStringList hints;
    onDialog = [&hints](QDialog &d) {
        if (auto *w = qobject_cast<TfWelcome *>(&d)) {
            w->FillProjectList();
            hints << w->rbNewProjectWizard->toolTip() << w->rbOpenLocalProject->toolTip();
            return w->AcceptChoice() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        }
        return int(QDialog::Rejected);
    };
    auto main = StartProgram();
    ASSERT_EQ(hints.size(), 2);
    for (const QString &hint : hints)
        EXPECT_TRUE(hint.endsWith(QStringLiteral("(double click here or press OK)"))) << hint.toStdString();
}

// "Color Scale Editor..." of the Utilities menu opens the stand-alone colour
// scale editor, whose Lin/Log choices read as words.
TEST_F(MainWindow, TheColorScaleEditorOfTheUtilitiesMenuSpellsItsChoices)
{
    auto main = StartWithNewProject();
    QAction *command = nullptr;
    for (QAction *m : main->menuBar()->actions())
        if (m->menu() && m->text() == QLatin1String("Utilities"))
            for (QAction *a : m->menu()->actions())
                if (a->text() == QLatin1String("Color Scale Editor..."))
                    command = a;
    ASSERT_TRUE(command && command->isEnabled());
    QStringList choices;
    QString title;
    // A modal dialog runs its own event loop inside trigger(), so nothing after that call could
    // reach the editor. The timer is started beforehand and its timeouts are still delivered while
    // the dialog is open; its handler reads the editor and closes it, which lets trigger() return.
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // Until the editor is up the cast gives null, and the next tick 20 ms later tries again.
        auto *editor = qobject_cast<TfColorScaleEditor *>(QApplication::activeModalWidget());
        if (!editor)
            return;
        // Stopped before anything is read, so the choices are collected once. A second pass would
        // leave six texts in the list where three are expected.
        timer.stop();
        title = editor->windowTitle();
        for (QAbstractButton *b : editor->rgLinLogButtons->buttons())
            choices << b->text();
        editor->reject();
    });
    timer.start();
    command->trigger();
    pump();
    EXPECT_EQ(title, QStringLiteral("Color Scale Editor"));
    EXPECT_EQ(choices, (QStringList{QStringLiteral("Linear"), QStringLiteral("Distribute Logarithmic"),
                                    QStringLiteral("Show Logarithmic")}));
}

namespace {
// The commands a menu shows, its submenus' included.
void MwShownCommands(QMenu *AMenu, QList<QAction *> &AInto)
{
    // Goes down into submenus and collects their commands but not the submenu entries themselves.
    // A hidden submenu is skipped with all it holds. AInto may already be filled: a command that
    // both the Manager menu and a shortcut menu show is kept once, so it is not judged twice.
    for (QAction *a : AMenu->actions()) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        if (a->menu())
            MwShownCommands(a->menu(), AInto);
        else if (!AInto.contains(a))
            AInto << a;
    }
}
} // namespace

// Every command the Manager menu and the object tree's shortcut menu show
// disabled says in its tool tip what it waits for, whatever is selected; once
// the selection lets it work, the tool tip is its hint again.
TEST_F(MainWindow, DisabledCommandsOfTheObjectTreeSayWhatTheyWaitFor)
{
    auto main = StartWithNewProject();
    TekKalvoraManagerTree *tree = main->KalvoraManager();
    TekKalvoraManagerMenus *menus = tree->Menus();
    QMenu *manager = nullptr;
    for (QAction *m : main->menuBar()->actions())
        if (m->menu() && m->text() == QLatin1String("Manager"))
            manager = m->menu();
    ASSERT_NE(manager, nullptr);
    auto *surface = new TekKvSurface(main->Kalvora()->KvRootObject());
    main->Kalvora()->KvRootObject()->AddChild(surface);
    surface->SetSilentDisplayName(QStringLiteral("Terrain"));
    // The surface was added to the project directly and not through a command, so the tree is
    // refreshed before NodeOfObject() is asked for its node.
    tree->RefreshTree();
    // A selection together with the shortcut menu that belongs to it. Selected may be null, which
    // stands for an empty selection.
    struct Case
    {
        const char *What;
        TekKvObject *Selected;
        QMenu *Popup;
    };
    const Case cases[] = {
        {"nothing", nullptr, menus->pumManager()},
        {"the root Objects", main->Kalvora()->KvRootObject(), menus->pumObjects()},
        {"the root Maps", main->Kalvora()->KvRootMap(), menus->pumMaps()},
        {"a surface", surface, menus->pumObject()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        tree->ClearObjectSelection();
        if (c.Selected)
            tree->SelectNode(tree->NodeOfObject(c.Selected));
        // Enabled states and tool tips are both judged below, so they have to be brought up to
        // date for this selection before the shown commands are collected.
        main->EnableDisable(true);
        QList<QAction *> shown;
        MwShownCommands(manager, shown);
        MwShownCommands(c.Popup, shown);
        int disabled = 0;
        for (QAction *a : shown) {
            // Two kinds of command are not judged here: those that are enabled, and those whose
            // needs include something the program's capabilities lack. The second kind does not
            // wait for a selection, so no selection could free it.
            if (a->isEnabled() || !KvCapabilities().Missing(KvCommandNeeds(a)).isEmpty())
                continue;
            ++disabled;
            const QString tip = a->toolTip();
            EXPECT_FALSE(tip.isEmpty() || tip == QString(a->text()).remove(QLatin1Char('&')))
                << a->objectName().toStdString() << " \"" << a->text().toStdString() << "\" says nothing";
        }
        // At least one disabled command is demanded for every selection; otherwise the loop could
        // pass without having judged a single tool tip.
        EXPECT_GT(disabled, 0);
    }
    // The surface selected: its properties work and the tool tip is no reason.
    tree->ClearObjectSelection();
    tree->SelectNode(tree->NodeOfObject(surface));
    main->EnableDisable(true);
    QAction *properties = main->Action(QStringLiteral("aManagerObjectProperties"));
    ASSERT_TRUE(properties && properties->isEnabled());
    EXPECT_FALSE(properties->toolTip().startsWith(QStringLiteral("Select"))) << properties->toolTip().toStdString();
}

TEST_F(MainWindow, ANewUserGetsTheWelcomeDialogThenAProjectInAViewerWindow)
{
    // Follows a first start from the welcome dialog to a working window. The handler of
    // StartWithNewProject() stored what the dialog offered, so those values can be checked after
    // the dialog has gone.
    auto main = StartWithNewProject();
    ASSERT_EQ(dialogs.value(0), QStringLiteral("TfWelcome"));
    EXPECT_EQ(welcomeItems, 1); // "Browse for project..." only
    EXPECT_TRUE(welcomeNew);
    // The new project has cameras; the first is shown in a viewer window.
    QList<TfViewer *> viewers = ViewerWindows(main->MdiArea());
    ASSERT_EQ(viewers.size(), 1);
    ASSERT_NE(viewers[0]->KvCamera(), nullptr);
    // The project also has a "Camera 1", yet "Camera 2" is the one shown at the start. The table
    // in ManagerCommandStateFollowsTheSelection builds on this: there Camera 2 cannot be activated
    // because it is already shown, while Camera 1 can.
    EXPECT_EQ(viewers[0]->windowTitle(), QStringLiteral("   Camera 2"));
    EXPECT_EQ(global.KalvoraViewer(), viewers[0]->KalvoraViewer());
    // Menus, with the active viewer's "Viewer" menu.
    const QStringList titles = MenuTitles(*main);
    // Each title must be there exactly once. This catches a missing menu as well as a "Viewer"
    // menu that was added a second time when a viewer window became active.
    for (const char *t : {"File", "Manager", "Tools", "Utilities", "Window", "Viewer", "Help"})
        EXPECT_EQ(titles.count(QString::fromLatin1(t)), 1) << t << " once";
    ASSERT_NE(viewers[0]->ViewerMenu(), nullptr);
    EXPECT_FALSE(viewers[0]->ViewerMenu()->actions().isEmpty());
    // A lower bound and not an exact number, so a new command in the shortcut menu does not break
    // the test.
    EXPECT_EQ(viewers[0]->pumViewer()->actions().size() > 20, true);
    // Six status panels; the first two draw indicators; the thread counter.
    const QList<QLabel *> &panels = global.StatusPanels();
    ASSERT_EQ(panels.size(), 6);
    EXPECT_NE(qobject_cast<TKvIndicatorPanel *>(panels[0]), nullptr);
    EXPECT_NE(qobject_cast<TKvIndicatorPanel *>(panels[1]), nullptr);
    // The timer's slot is called directly, so the panels are filled at once and the test need not
    // wait for a tick. The panel texts and the working set size below are read after this call.
    main->StatusTimerTimer();
    EXPECT_TRUE(panels[1]->text().endsWith(QStringLiteral(" K"))) << panels[1]->text().toStdString();
    EXPECT_GT(global.KBWorkingSetSize(), 0);
    EXPECT_TRUE(panels[5]->text().startsWith(QStringLiteral("Thds: ")));
    EXPECT_FALSE(panels[2]->text().isEmpty()); // the camera's position
    // The default tool is checked in the main window and in the viewer.
    EXPECT_TRUE(main->Action(QStringLiteral("aToolDefault"))->isChecked());
    // The main window and each viewer window have their own action of the same name. Checking one
    // does not prove the other, so both are looked at.
    EXPECT_TRUE(viewers[0]->Action(QStringLiteral("aToolDefault"))->isChecked());
}

TEST_F(MainWindow, ToolMessagesCheckTheToolCommandsEverywhere)
{
    auto main = StartWithNewProject();
    TfViewer *viewer = ViewerWindows(main->MdiArea()).value(0);
    ASSERT_NE(viewer, nullptr);
    // The command is given in the viewer window and must show in the main window too. Each change
    // of tool in this test is followed by pump(), so that pending events are handled in both
    // windows before their actions are compared.
    viewer->Action(QStringLiteral("aToolDigitizerMovement"))->trigger();
    pump();
    EXPECT_EQ(global.ActiveToolType(), TekKvToolType::ttDigitizerMovement);
    EXPECT_TRUE(main->Action(QStringLiteral("aToolDigitizerMovement"))->isChecked());
    EXPECT_TRUE(viewer->Action(QStringLiteral("aToolDigitizerMovement"))->isChecked());
    main->Action(QStringLiteral("aToolInfo"))->trigger();
    pump();
    EXPECT_TRUE(main->Action(QStringLiteral("aToolInfo"))->isChecked());
    EXPECT_TRUE(viewer->Action(QStringLiteral("aToolNone"))->isChecked()); // no visible tool in the viewer
    // An editing tool leaves every tool button unchecked and the digitizers disabled.
    SetActiveTool(TekKvToolType::ttGridPolyHori);
    pump();
    EXPECT_TRUE(main->Action(QStringLiteral("aToolNone"))->isChecked());
    EXPECT_FALSE(main->Action(QStringLiteral("aToolDigitizer"))->isEnabled());
    EXPECT_FALSE(viewer->Action(QStringLiteral("aToolDigitizerProfile"))->isEnabled());
    SetActiveTool(TekKvToolType::ttDefault);
    pump();
    EXPECT_TRUE(main->Action(QStringLiteral("aToolDigitizer"))->isEnabled());
    // Digitized points enable "Clear Digitized Points...".
    SharedDigiCoords().Clear();
    pump();
    EXPECT_FALSE(main->Action(QStringLiteral("aToolDigitizerClear"))->isEnabled());
    // One point is enough to enable both clearing in the main window and saving in the viewer.
    SharedDigiCoords().AddNew(570000, 6212000, 10, TekKvDigiType::gdt3D);
    pump();
    EXPECT_TRUE(main->Action(QStringLiteral("aToolDigitizerClear"))->isEnabled());
    EXPECT_TRUE(viewer->Action(QStringLiteral("aDigiSave"))->isEnabled());
    // Run through its own action, the command empties the shared list and so disables itself,
    // which the last check of the test sees.
    main->Action(QStringLiteral("aToolDigitizerClear"))->trigger();
    pump();
    EXPECT_FALSE(main->Action(QStringLiteral("aToolDigitizerClear"))->isEnabled());
}

TEST_F(MainWindow, ManagerCommandStateFollowsTheSelection)
{
    auto main = StartWithNewProject();
    TekKalvora *scene = main->Kalvora();
    TekKvObject *objects = scene->KvRootObject();
    TekKvObject *maps = scene->KvRootMap();
    TekKvObject *surfaces = Child(objects, QStringLiteral("Surfaces"));
    TekKvObject *data = Child(objects, QStringLiteral("Data"));
    TekKvObject *camera1 = Child(objects, QStringLiteral("Camera 1"));
    TekKvObject *camera2 = Child(objects, QStringLiteral("Camera 2"));
    TekKvObject *profiles = Child(objects, QStringLiteral("Profiles"));
    // All groups and cameras are looked up by name, so this also stops the test early when the new
    // project does not have them; the rows below would otherwise hold null pointers.
    ASSERT_TRUE(surfaces && data && camera1 && camera2 && profiles);
    auto A = [&](const char *n) { return main->Action(QString::fromLatin1(n)); };

    // One selection and what it must lead to. Enabled and Disabled name only the commands that
    // matter for the row; a command in neither list is not judged. A null DeleteCaption leaves the
    // caption unchecked, as in the row with no selection.
    struct Row
    {
        const char *What;
        std::vector<TekKvObject *> Selection;
        std::vector<const char *> Enabled;
        std::vector<const char *> Disabled;
        const char *DeleteCaption;
    };
    const Row rows[] = {
        {"nothing",
         {},
         {"aManagerRefreshAll"},
         {"aManagerObjectDelete", "aManagerObjectProperties", "aManagerObjectClone", "aKvObjectsNewCamera"},
         nullptr},
        {"root Objects",
         {objects},
         {"aKvObjectsNewCamera", "aKvObjectsNewEarthSkyDome", "aManagerRefreshObjects", "aKvObjectsNewObject",
          "aKvObjectsNewLightSource"},
         {"aManagerObjectDelete", "aManagerObjectProperties", "aManagerObjectClone", "aKvObjectsNewMap"},
         "Delete Selected Object..."},
        {"root Maps",
         {maps},
         {"aManagerRefreshMaps", "aKvObjectsNewMap"},
         {"aManagerObjectDelete", "aKvObjectsNewCamera"},
         "Delete Selected Map..."},
        {"an empty group",
         {surfaces},
         {"aManagerObjectDelete", "aManagerObjectProperties"},
         {"aManagerObjectClone", "aKvObjectsNewCamera", "aManagerShowAll", "aManagerHideAll"},
         "Delete Selected Object..."},
        {"camera not shown",
         {camera1},
         {"aManagerObjectClone", "aManagerActivateCamera", "aManagerObjectZoomCamera", "aManagerObjectDelete"},
         {"aKvObjectsNewCamera"},
         "Delete Selected Object..."},
        {"camera shown", {camera2}, {"aManagerObjectClone"}, {"aManagerActivateCamera"}, "Delete Selected Object..."},
        {"two objects",
         {camera1, data},
         {"aManagerObjectDelete"},
         {"aManagerObjectProperties", "aManagerObjectClone", "aManagerObjectMoveUp", "aManagerObjectMoveDown",
          "aManagerActivateCamera"},
         "Delete Selected Objects..."},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.What);
        TekKalvoraManagerTree *tree = main->KalvoraManager();
        // The selection is built here step by step, in the same way as in Select(), because that
        // helper takes an initializer list, which cannot be made from the row's vector.
        tree->ClearObjectSelection();
        bool add = false;
        for (TekKvObject *o : row.Selection) {
            tree->SelectNode(tree->NodeOfObject(o), add);
            add = true;
        }
        main->EnableDisable(false);
        for (const char *n : row.Enabled)
            EXPECT_TRUE(A(n)->isEnabled()) << n;
        for (const char *n : row.Disabled)
            EXPECT_FALSE(A(n)->isEnabled()) << n;
        // The caption follows kind and number: "Map" for the maps root, "Objects" for a selection
        // of two and "Object" for the other selections. For the two roots it is checked although
        // the command itself is disabled.
        if (row.DeleteCaption)
            EXPECT_EQ(A("aManagerObjectDelete")->text(), QString::fromLatin1(row.DeleteCaption));
    }
    // The group's first child cannot move down, its last cannot move up.
    Select(*main, {Child(objects, QStringLiteral("Sky"))});
    EXPECT_FALSE(A("aManagerObjectMoveDown")->isEnabled());
    EXPECT_TRUE(A("aManagerObjectMoveUp")->isEnabled());
    Select(*main, {profiles});
    EXPECT_FALSE(A("aManagerObjectMoveUp")->isEnabled());
    EXPECT_TRUE(A("aManagerObjectMoveDown")->isEnabled());
}

TEST_F(MainWindow, NewMapInTheMapsPopupAddsAMapUnderTheMapsRoot)
{
    auto main = StartWithNewProject();
    TekKvObject *maps = main->Kalvora()->KvRootMap();
    const int before = maps->Count();
    Select(*main, {maps});
    main->EnableDisable(true);
    QAction *newMap = nullptr;
    // The action is taken from the shortcut menu itself and not from Action() of the main window,
    // so the test proves that the entry a user clicks there is the one that works.
    for (QAction *a : main->KalvoraManager()->Menus()->pumMaps()->actions())
        if (a->objectName() == QLatin1String("aKvObjectsNewMap"))
            newMap = a;
    ASSERT_NE(newMap, nullptr);
    ASSERT_TRUE(newMap->isEnabled());
    newMap->trigger();
    pump();
    ASSERT_EQ(maps->Count(), before + 1);
    // A new map is appended, so it is the last child of the maps root. The count was checked just
    // before, which makes this index valid.
    auto *made = dynamic_cast<TekKvObject *>(maps->Children(maps->Count() - 1));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ClassName(), QStringLiteral("TekKvMap"));
}

TEST_F(MainWindow, NoManagerCommandIsEnabledWithoutWorkBehindIt)
{
    auto main = StartWithNewProject();
    TekKalvoraManagerMenus *menus = main->KalvoraManager()->Menus();
    TekKvObject *objects = main->Kalvora()->KvRootObject();
    QList<QAction *> all;
    // Collects the commands of all the manager's menus. findChildren() gives the actions that a
    // menu owns, at any depth, and actions() those it shows but which may belong to another
    // object. The two overlap, hence the test for duplicates.
    for (QMenu *m : {menus->pumManager(), menus->pumObjects(), menus->pumMaps(), menus->pumMap(), menus->pumObject(),
                     menus->pumAddNewObject()})
        for (QAction *a : m->findChildren<QAction *>() + m->actions())
            if (!a->isSeparator() && !a->menu() && !all.contains(a))
                all << a;
    // Guards the loops below: with an empty or nearly empty list they would pass without proving
    // much.
    ASSERT_GT(all.size(), 60);
    const std::vector<std::vector<TekKvObject *>> selections = {
        {},
        {objects},
        {main->Kalvora()->KvRootMap()},
        {Child(objects, QStringLiteral("Data"))},
        {Child(objects, QStringLiteral("Camera 1"))},
        {Child(Child(objects, QStringLiteral("Lights")), QStringLiteral("South"))}};
    for (const auto &selection : selections) {
        // The selection is emptied first and then set to the first object of the row. Every row
        // has at most one object, so the first is all there is.
        Select(*main, std::initializer_list<TekKvObject *>());
        if (!selection.empty())
            Select(*main, {selection[0]});
        main->EnableDisable(true);
        for (QAction *a : all) {
            if (!a->isEnabled())
                continue;
            // An enabled command must lead to a handler of the program and must not also carry a
            // reason for being unavailable; either fault would show the user a command that does
            // nothing. Disabled commands are passed over.
            EXPECT_TRUE(MainWindowConnected(a)) << a->objectName().toStdString() << " is enabled and does nothing";
            EXPECT_TRUE(main->UnavailableReason(a->objectName()).isEmpty()) << a->objectName().toStdString();
        }
    }
    // 3D grids, surface time series, solid layers and vector themes are made
    // now (enabled, they are connected above).
    EXPECT_TRUE(main->Action(QStringLiteral("aKvObjectsNewFreeformLayer"))->isEnabled());
    EXPECT_TRUE(main->Action(QStringLiteral("aKvObjectsNewVectorTheme"))->isEnabled());
    // The Add Data wizard and its portal form are there (and, enabled, connected above).
    EXPECT_TRUE(main->Action(QStringLiteral("aKvObjectsAddDataWizard"))->isEnabled());
    EXPECT_TRUE(main->Action(QStringLiteral("aKvObjectsAddProtalDataWizard"))->isEnabled());
}

TEST_F(MainWindow, AddDataCommandAddsAGridFileAsASurface)
{
    const ProgramManagers managers;
    auto main = StartWithNewProject();
    QAction *add = AddDataCommand(*main);
    ASSERT_TRUE(add->isEnabled());
    const QString grd = tmp.filePath(QStringLiteral("heads.grd"));
    QFile f(grd);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A small Surfer text grid of 3 columns and 2 rows. East runs from 570000 to 570200, so the
    // columns lie 200 / (3 - 1) = 100 apart; the two rows lie 100 apart as well. The line "1 6" is
    // the range of the six values that follow.
    f.write("DSAA\n3 2\n570000 570200\n6215000 6215100\n1 6\n1 2 3\n4 5 6\n");
    // Closing writes the buffered bytes to disk. The wizard opens the file by its name and would
    // otherwise find it empty or cut short.
    f.close();
    // Cancelled, the project is as it was.
    bool active = false;
    onDialog = [&](QDialog &d) {
        // The flag can be seen only while the wizard is open, so it is stored here and checked
        // after trigger() has returned, next to the check that it is off again.
        active = KalvoraGlobal()->AddDataWizardActive();
        auto *w = dynamic_cast<TfKalvoraAddDataWizard *>(&d);
        if (w) {
            // Two steps lead to the page where the source is chosen. The wizard is then rejected
            // with a file already chosen, the case in which a source or a dataset could be left
            // behind.
            w->NextClick();
            w->NextClick();
            w->SourceFilesChosen({grd});
        }
        return int(QDialog::Rejected);
    };
    add->trigger();
    EXPECT_TRUE(active);
    EXPECT_FALSE(KalvoraGlobal()->AddDataWizardActive());
    EXPECT_EQ(KalvoraSourceManager()->Count(), 0);
    EXPECT_EQ(KalvoraDatasetManager()->Count(), 0);
    // Finished, the grid is a surface under "Surfaces".
    answer = TModalResult::mrNo;
    onDialog = [&](QDialog &d) {
        auto *w = dynamic_cast<TfKalvoraAddDataWizard *>(&d);
        if (!w)
            return int(QDialog::Rejected);
        w->NextClick();
        w->NextClick();
        w->SourceFilesChosen({grd});
        w->NextClick();
        w->findChild<QLineEdit *>(QStringLiteral("leObjectName"))->setText(QStringLiteral("Heads"));
        // A refused Finish becomes Rejected, so a failure shows up below as a missing surface and
        // does not leave the dialog waiting for an answer.
        return w->FinishClick() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    add->trigger();
    TekKvObject *surfaces = Child(main->Kalvora()->KvRootObject(), QStringLiteral("Surfaces"));
    ASSERT_NE(surfaces, nullptr);
    ASSERT_GE(surfaces->Count(), 1);
    auto *heads = dynamic_cast<TekKvObject *>(surfaces->Children(0));
    ASSERT_NE(heads, nullptr);
    EXPECT_EQ(heads->ClassName(), QStringLiteral("TekKvSurface"));
    EXPECT_EQ(heads->DisplayName(), QStringLiteral("Heads"));
    // One source and one dataset: the cancelled first run must not have left anything that would
    // be counted here.
    EXPECT_EQ(KalvoraSourceManager()->Count(), 1);
    EXPECT_EQ(KalvoraDatasetManager()->Count(), 1);
}

// "Select Multiple" opens the program's own file dialog with one filter per
// grid kind and both kinds together chosen; each file picked there becomes
// a surface.
TEST_F(MainWindow, AddDataSelectMultipleOffersTheGridFilters)
{
    const ProgramManagers managers;
    auto main = StartWithNewProject();
    QAction *add = AddDataCommand(*main);
    ASSERT_TRUE(add->isEnabled());
    QStringList files;
    for (const char *name : {"upper.grd", "lower.grd"}) {
        files << tmp.filePath(QString::fromLatin1(name));
        kvtest::writeFile(files.last(), "DSAA\n3 2\n570000 570200\n6215000 6215100\n1 6\n1 2 3\n4 5 6\n");
    }
    QStringList filters;
    QString chosenFilter;
    QString nameShown;
    // Starts as true so that EXPECT_FALSE at the end fails when the name page was never reached. A
    // start value of false would hide that.
    bool nameEnabled = true;
    answer = TModalResult::mrNo;
    onDialog = [&](QDialog &d) {
        auto *w = dynamic_cast<TfKalvoraAddDataWizard *>(&d);
        if (!w)
            return int(QDialog::Rejected);
        w->NextClick();
        w->NextClick();
        auto *multi = w->findChild<QAbstractButton *>(QStringLiteral("rbMultiSelect"));
        auto *browse = w->findChild<QAbstractButton *>(QStringLiteral("bSourceBrowse"));
        if (!multi || !browse)
            return int(QDialog::Rejected);
        multi->click();
        // A second level of the timer method: this code already runs inside the wizard's dialog,
        // and browse->click() opens a file dialog on top that does not return until it is closed.
        // The picker reads that dialog's filters, fills in the names and accepts it.
        QTimer picker;
        picker.setInterval(20);
        QObject::connect(&picker, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            picker.stop();
            filters = dialog->nameFilters();
            chosenFilter = dialog->selectedNameFilter();
            // The names typed below have no path, so the dialog has to stand in the folder that
            // holds the two files.
            dialog->setDirectory(tmp.path());
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (!name) {
                // Without the name box the dialog is closed all the same; otherwise click() would
                // never return and the test would hang. The checks after the wizard then fail.
                dialog->reject();
                return;
            }
            // Quotes around each name and a blank between them are how Qt's file dialog takes
            // several files from its name box.
            name->setText(QStringLiteral("\"upper.grd\" \"lower.grd\""));
            // accept() is protected in QFileDialog but public in QDialog, hence the cast. The
            // function is virtual, so the file dialog's own version still runs and takes up the
            // typed names.
            static_cast<QDialog *>(dialog)->accept();
        });
        picker.start();
        browse->click();
        // If no file dialog came up, the picker is still running. It is stopped here so that it
        // cannot catch a later dialog.
        picker.stop();
        if (!w->NextClick())
            return int(QDialog::Rejected);
        auto *name = w->findChild<QLineEdit *>(QStringLiteral("leObjectName"));
        nameShown = name->text();
        nameEnabled = name->isEnabled();
        return w->FinishClick() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    add->trigger();
    pump();
    EXPECT_EQ(filters, (QStringList{"Surfer Grid (*.grd)", "Vertical Mapper Grid (*.grd)", "3D Grid (*.grd3)",
                                    "All Supported Files (*.grd *.grd3)"}));
    EXPECT_EQ(chosenFilter, QStringLiteral("All Supported Files (*.grd *.grd3)"));
    TekKvObject *surfaces = Child(main->Kalvora()->KvRootObject(), QStringLiteral("Surfaces"));
    ASSERT_NE(surfaces, nullptr) << asked.join(u'|').toStdString();
    EXPECT_EQ(surfaces->Count(), 2);
    EXPECT_EQ(KalvoraDatasetManager()->Count(), 2);
    // Each surface is named after its file; the name box says so and is not editable.
    EXPECT_EQ(nameShown, QStringLiteral("(automatic)"));
    EXPECT_FALSE(nameEnabled);
    QStringList names;
    for (int i = 0; i < surfaces->Count(); ++i)
        if (auto *o = dynamic_cast<TekKvObject *>(surfaces->Children(i)))
            names << o->DisplayName();
    // Sorted because the test is about the names and not about the order in which the two surfaces
    // were added.
    names.sort();
    EXPECT_EQ(names, QStringList({"lower", "upper"}));
}

TEST_F(MainWindow, AddDataCommandAddsACsvTableAsGraphs)
{
    const ProgramManagers managers;
    auto main = StartWithNewProject();
    // The extent is set so that the wells of the table lie within it: east 570000 and 570100
    // between 569000 and 571000, north 6215000 and 6215100 between 6214000 and 6216000.
    ProjectSettings()->SceneExtent() = TqmExtent(569000, 571000, 6214000, 6216000);
    const QString csv = tmp.filePath(QStringLiteral("levels.csv"));
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Three rows for two wells: B1 with two days and B2 with one. Grouped by the "Well" column
    // they give two graphs, and the single chosen value column "Head" gives one series name, which
    // is what the end of the test expects.
    f.write("Well;East;North;Top;Day;Head\nB1;570000;6215000;12;1;3.5\nB1;570000;6215000;12;2;3.25\n"
            "B2;570100;6215100;9;1;2\n");
    f.close();
    QString message;
    onDialog = [&](QDialog &d) {
        auto *w = dynamic_cast<TfKalvoraAddDataWizard *>(&d);
        if (!w)
            return int(QDialog::Rejected);
        w->NextClick();
        w->NextClick();
        w->SourceFilesChosen({csv});
        w->NextClick();
        w->NextClick();
        // The program offers graphs of a CSV table.
        auto *kind = w->findChild<QRadioButton *>(QStringLiteral("rbCSVKind4"));
        // When the choice is missing or disabled, its reason is kept in message, so the later
        // assertion on the number of children says why no graphs were made.
        if (!kind || !kind->isEnabled()) {
            message = kind ? kind->toolTip() : QStringLiteral("no graphs choice");
            return int(QDialog::Rejected);
        }
        kind->click();
        w->NextClick();
        // Pairs each selection box with a column of the table. The columns are chosen by their
        // heading, so their order in the file does not matter here.
        const std::pair<const char *, const char *> fields[] = {
            {"cbX", "East"}, {"cbY", "North"}, {"cbZ", "Top"}, {"cbID", "Well"}};
        for (const auto &[box, field] : fields) {
            auto *c = w->findChild<QComboBox *>(QString::fromLatin1(box));
            c->setCurrentIndex(c->findText(QString::fromLatin1(field)));
        }
        w->NextClick();
        auto *x = w->findChild<QComboBox *>(QStringLiteral("cbGraphX"));
        x->setCurrentIndex(x->findText(QStringLiteral("Day")));
        for (QListWidgetItem *i : w->findChild<QListWidget *>(QStringLiteral("lbGraphY"))
                                      ->findItems(QStringLiteral("Head"), Qt::MatchExactly))
            i->setSelected(true);
        w->NextClick();
        w->findChild<QLineEdit *>(QStringLiteral("leObjectName"))->setText(QStringLiteral("Heads"));
        // The wizard's last message is fetched right after Finish and while the dialog still
        // exists; it is printed if no object was added.
        const bool ok = w->FinishClick();
        message = w->LastMessage();
        return ok ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    main->Action(QStringLiteral("aKvObjectsAddDataWizard"))->trigger();
    TekKvObject *data = Child(main->Kalvora()->KvRootObject(), QStringLiteral("Data"));
    ASSERT_NE(data, nullptr);
    ASSERT_GE(data->Count(), 1) << message.toStdString() << asked.join('\n').toStdString();
    auto *heads = dynamic_cast<TekKvObject *>(data->Children(0));
    ASSERT_NE(heads, nullptr);
    EXPECT_EQ(heads->ClassName(), QStringLiteral("TekKvGraphs"));
    EXPECT_EQ(heads->DisplayName(), QStringLiteral("Heads"));
    auto *graphs = dynamic_cast<TekKvGraphs *>(heads);
    ASSERT_NE(graphs, nullptr);
    EXPECT_EQ(graphs->GraphCount(), 2);
    EXPECT_EQ(graphs->SeriesNames(), QStringList{QStringLiteral("Head")});
}

TEST_F(MainWindow, AddDataCommandAddsASegyFileAsASegyProfileOfItsTraces)
{
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/python3")))
        GTEST_SKIP() << "no python3";
    // The blank in the file name is intended: it takes a path with a blank through the whole
    // import. The path is handed to python as an argument of its own.
    const QString segy = tmp.filePath(QStringLiteral("line 9.sgy"));
    QString out;
    // The script writes 23 traces of 30 samples on a straight line. Trace i lies at east 570000 +
    // 5 * i, so the last one, i = 22, is at 570110, and all share the north 6215050. It then opens
    // the finished file again and prints its trace count. A failure of the script skips the test
    // and does not fail it.
    if (kvtest::runProgram(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral("-c"),
             QStringLiteral(
                 "import sys, numpy as np, segyio\n"
                 "spec = segyio.spec(); spec.samples = list(range(30)); spec.tracecount = 23; spec.format = 5\n"
                 "with segyio.create(sys.argv[1], spec) as f:\n"
                 "    for i in range(23):\n"
                 "        f.header[i] = {segyio.su.sx: 570000 + 5 * i, segyio.su.sy: 6215050,"
                 " segyio.su.cdpx: 570000 + 5 * i, segyio.su.cdpy: 6215050,"
                 " segyio.su.gx: 570000 + 5 * i, segyio.su.gy: 6215050, segyio.su.scalco: 1}\n"
                 "        f.trace[i] = np.sin(np.arange(30, dtype=np.float32) + i)\n"
                 "with segyio.open(sys.argv[1], ignore_geometry=True) as f:\n"
                 "    print(f.tracecount)\n"),
             segy},
            &out)
        != 0)
        GTEST_SKIP() << "segyio not available: " << out.toStdString();
    // The count comes from reading the written file and not from the script's own constant, so the
    // profile is compared below with what the file really holds.
    const int traces = out.trimmed().toInt();
    ASSERT_EQ(traces, 23);
    // As the program starts: its datasets with the SEG-Y datasets, and its sources.
    const ProgramManagers managers([] { RegisterGeoDatasetClasses(); });
    auto main = StartWithNewProject();
    // The line lies in the project's extent.
    ProjectSettings()->SceneExtent() = TqmExtent(569000, 571000, 6214000, 6216000);
    QAction *add = AddDataCommand(*main);
    ASSERT_TRUE(add->isEnabled());
    // An empty reason is the good case. The start text makes the check fail when the source page
    // or its SEG-Y choice was never reached, and it is printed as the explanation.
    QString segyReason = QStringLiteral("not reached");
    QString message;
    onDialog = [&](QDialog &d) {
        auto *w = dynamic_cast<TfKalvoraAddDataWizard *>(&d);
        if (!w)
            return int(QDialog::Rejected);
        w->NextClick();
        w->NextClick();
        w->SourceFilesChosen({segy});
        // The choice must be enabled and already checked after the file was given, without a click
        // of the test. Otherwise the button's tool tip is kept as the reason.
        if (auto *rb = w->findChild<QRadioButton *>(QStringLiteral("rbSegyFile")))
            segyReason = rb->isEnabled() && rb->isChecked() ? QString() : rb->toolTip();
        w->NextClick();
        w->NextClick();
        w->findChild<QLineEdit *>(QStringLiteral("leObjectName"))->setText(QStringLiteral("Line 9"));
        const bool ok = w->FinishClick();
        message = w->LastMessage();
        return ok ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    add->trigger();
    EXPECT_TRUE(segyReason.isEmpty()) << segyReason.toStdString();
    // Looked for in the whole project and not under a certain folder; where it was put is checked
    // separately through its parent below.
    const auto profiles = TekKalvoraManager::GetKvObjectsOf<TekKvFenceProfileSegy>();
    ASSERT_EQ(profiles.size(), 1u) << message.toStdString() << asked.join('\n').toStdString();
    TekKvFenceProfileSegy *p = profiles[0];
    EXPECT_EQ(p->DisplayName(), QStringLiteral("Line 9"));
    // One node for each trace, so 23 here: no trace was dropped or merged.
    EXPECT_EQ(p->SegyNodes().Count(), traces);
    ASSERT_NE(p->SegyDataset(), nullptr);
    auto *parent = dynamic_cast<TekKvObject *>(p->Parent());
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->DisplayName(), QStringLiteral("Profiles"));
    EXPECT_EQ(KalvoraSourceManager()->Count(), 1);
    EXPECT_EQ(KalvoraDatasetManager()->Count(), 1);
}

TEST_F(MainWindow, NewAndDeletedObjectsThroughTheManagerCommands)
{
    auto main = StartWithNewProject();
    TekKvObject *objects = main->Kalvora()->KvRootObject();
    TekKvObject *data = Child(objects, QStringLiteral("Data"));
    Select(*main, {data});
    // With "Data" selected the new objects go into that group. The plain group is made first and
    // the light source second, so the group is found at index 0.
    main->Action(QStringLiteral("aKvObjectsNewObject"))->trigger(); // a plain group, last child
    main->Action(QStringLiteral("aKvObjectsNewLightSource"))->trigger();
    ASSERT_EQ(data->Count(), 2);
    EXPECT_EQ(data->Children(0)->ClassName(), QStringLiteral("TekKvObject"));
    Select(*main, {objects});
    // With the root selected a new camera goes to index 0 and moves the others up by one. Only the
    // count and the object at index 0 are checked, so the test does not depend on how many objects
    // a new project has.
    const int before = objects->Count();
    main->Action(QStringLiteral("aKvObjectsNewCamera"))->trigger(); // a camera: first child
    ASSERT_EQ(objects->Count(), before + 1);
    EXPECT_EQ(objects->Children(0)->ClassName(), QStringLiteral("TekKvCamera"));

    // Delete asks; No keeps the object, Yes deletes it.
    Select(*main, {data});
    answer = TModalResult::mrNo;
    main->Action(QStringLiteral("aManagerObjectDelete"))->trigger();
    EXPECT_TRUE(asked.last().startsWith(QStringLiteral("Delete object: Data")));
    EXPECT_NE(Child(objects, QStringLiteral("Data")), nullptr);
    answer = TModalResult::mrYes;
    // After the Yes the object is deleted, so data must not be used from here on. The checks that
    // follow look objects up by name.
    main->Action(QStringLiteral("aManagerObjectDelete"))->trigger();
    EXPECT_EQ(Child(objects, QStringLiteral("Data")), nullptr);
    // Two at once: one question listing both.
    Select(*main, {Child(objects, QStringLiteral("Points")), Child(objects, QStringLiteral("Layers"))});
    main->Action(QStringLiteral("aManagerObjectDelete"))->trigger();
    EXPECT_TRUE(asked.last().startsWith(QStringLiteral("Delete objects: \r\r")));
    EXPECT_EQ(Child(objects, QStringLiteral("Points")), nullptr);
    EXPECT_EQ(Child(objects, QStringLiteral("Layers")), nullptr);
    EXPECT_NE(main->Kalvora()->KvRootObject(), nullptr);
}

// A camera or light source deleted through the object manager while a map
// window shows its symbol: the symbol goes with it and turning the mouse wheel
// over the map afterwards goes on.
TEST_F(MainWindow, DeletingACameraOrLightWithAMapOpenRemovesItsSymbol)
{
    auto main = StartWithNewProject();
    TekKvObject *objects = main->Kalvora()->KvRootObject();
    TekKvObject *maps = main->Kalvora()->KvRootMap();
    Select(*main, {maps});
    main->EnableDisable(true);
    for (QAction *a : main->KalvoraManager()->Menus()->pumMaps()->actions())
        if (a->objectName() == QLatin1String("aKvObjectsNewMap"))
            a->trigger();
    pump();
    ASSERT_GT(maps->Count(), 0);
    auto *map = dynamic_cast<TekKvMap *>(maps->Children(maps->Count() - 1));
    ASSERT_NE(map, nullptr);
    auto *window = dynamic_cast<TfKvMapWindow *>(map->MapWindow());
    ASSERT_NE(window, nullptr);
    // A fixed size gives the map a canvas to work with before it zooms to the scene, and the check
    // of the zoom below makes sure that this worked before any symbol is counted.
    window->resize(600, 400);
    window->Show();
    pump();
    map->ZoomToSceneExtent();
    pump();
    ASSERT_GT(window->GIS()->Zoom(), 0);
    // Counts the symbols that stand for an object. It compares addresses only and never follows
    // the pointer, which is why it can still be called with made after that object was deleted.
    auto symbolsOf = [&](const TekKvObject *AObject) {
        return std::count_if(window->MapControls().begin(), window->MapControls().end(),
                             [AObject](const auto &c) { return c->KvObject() == AObject; });
    };
    // One notch of the wheel forwards and one back, 120 being a notch in Qt's units. The events
    // are sent and not posted, so the map handles each of them before sendEvent() returns, and a
    // symbol left for a deleted object would be met here.
    auto wheel = [&] {
        QWidget *canvas = window->Canvas();
        const QPointF mid(canvas->width() / 2.0, canvas->height() / 2.0);
        for (int delta : {120, -120}) {
            QWheelEvent e(mid, canvas->mapToGlobal(mid), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
            QApplication::sendEvent(canvas, &e);
        }
        pump();
    };
    for (const char *command : {"aKvObjectsNewCamera", "aKvObjectsNewLightSource"}) {
        SCOPED_TRACE(command);
        Select(*main, {objects});
        // The children are remembered before the command, and the new object is the one not among
        // them. This finds it wherever the command puts it: a camera, for one, goes to the front
        // and not to the end.
        std::vector<TekKvObject *> before;
        for (int i = 0; i < objects->Count(); ++i)
            before.push_back(dynamic_cast<TekKvObject *>(objects->Children(i)));
        main->Action(QString::fromLatin1(command))->trigger();
        pump();
        TekKvObject *made = nullptr;
        for (int i = 0; i < objects->Count(); ++i)
            if (auto *o = dynamic_cast<TekKvObject *>(objects->Children(i));
                o && std::find(before.begin(), before.end(), o) == before.end())
                made = o;
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(symbolsOf(made), 1);
        wheel();
        Select(*main, {made});
        answer = TModalResult::mrYes;
        main->Action(QStringLiteral("aManagerObjectDelete"))->trigger();
        pump();
        EXPECT_EQ(symbolsOf(made), 0);
        // The total must match too: one symbol for each camera and each light source still in the
        // project. This shows that the deletion took away no other object's symbol.
        EXPECT_EQ(window->MapControls().size(), TekKalvoraManager::GetKvObjectsOf<TekKvCamera>().size()
                                                    + TekKalvoraManager::GetKvObjectsOf<TekKvLightSource>().size());
        wheel();
        // repaint() paints at once and not at some later event, so painting without the deleted
        // symbol is part of this step.
        window->repaint();
    }
}

// "Move Object Up/Down" on a well of an attribute group gives the group's
// wells their new places side by side on profiles (the last child at 0);
// the tree's list of solid layers holds the project's solid layers.
TEST_F(MainWindow, MovingAWellOfAnAttributeGroupRenumbersItsProfileOffsets)
{
    auto main = StartWithNewProject();
    TekKvObject *objects = main->Kalvora()->KvRootObject();
    TekKvObject *group = CreateKvObjectByClassName(QStringLiteral("TekKvAttributeGroup"), objects);
    ASSERT_NE(group, nullptr);
    objects->AddChild(group);
    std::vector<TekKvCylinderStacks *> wells;
    for (const char *name : {"A", "B", "C"}) {
        auto *w = dynamic_cast<TekKvCylinderStacks *>(CreateKvObjectByClassName(QStringLiteral("TekKvWells"), group));
        ASSERT_NE(w, nullptr);
        // The three wells are added in the order A, B, C and get the indexes 0, 1 and 2. The moves
        // below are all done on B, which starts in the middle and so can go either way.
        w->SetDisplayName(QString::fromLatin1(name));
        group->AddChild(w);
        wells.push_back(w);
    }
    TekKvObject *layer = CreateKvObjectByClassName(QStringLiteral("TekKvFreeformLayer"), objects);
    ASSERT_NE(layer, nullptr);
    objects->AddChild(layer);
    TekKalvoraManagerTree *tree = main->KalvoraManager();
    tree->RefreshTree();
    EXPECT_GE(tree->FreeformLayers().IndexOf(layer), 0);

    auto offsetsInChildOrder = [&] {
        std::vector<int> r;
        for (int i = 0; i < group->Count(); ++i)
            r.push_back(dynamic_cast<TekKvCylinderStacks *>(group->Children(i))->ProAttribOffset);
        return r;
    };
    // By child index, (3 - index - 1) gives 2, 1 and 0. The list is the same after each move
    // because the offsets belong to the places and not to the wells.
    const std::vector<int> expected{2, 1, 0};
    for (const char *command : {"aManagerObjectMoveUp", "aManagerObjectMoveDown"}) {
        SCOPED_TRACE(command);
        // 7 cannot result from numbering three wells, so a well that was left out of the
        // renumbering shows itself.
        for (TekKvCylinderStacks *w : wells)
            w->ProAttribOffset = 7;
        Select(*main, {wells[1]});
        // The move up takes B from index 1 to 2 and the move down brings it back to 1, so both
        // commands find it where they can work.
        const int at = group->IndexOfChild(wells[1]);
        QAction *move = main->Action(QString::fromLatin1(command));
        ASSERT_TRUE(move->isEnabled());
        move->trigger();
        pump();
        EXPECT_NE(group->IndexOfChild(wells[1]), at);
        EXPECT_EQ(offsetsInChildOrder(), expected);
    }
}

// "Move Object Up/Down" on a well of an attribute group redraws an open
// profile window: each group member's column stands at its new place beside
// the others, in the series and in the painted chart.
TEST_F(MainWindow, MovingAWellOfAnAttributeGroupRedrawsTheOpenProfileWindow)
{
    auto main = StartWithNewProject();
    TekKvObject *objects = main->Kalvora()->KvRootObject();
    TqmCoords nodes;
    // The profile runs from east 567000 to 569000 at north 6212000. The wells stand at 568000,
    // 6212010: halfway along the line and 10 beside it.
    nodes.AddNew(567000, 6212000, 0);
    nodes.AddNew(569000, 6212000, 0);
    TekKvFenceProfile *profile =
        CreateProfile(QStringLiteral("Section"), nodes, false, 100, -200, 100, -200, 100, -200);
    ASSERT_NE(profile, nullptr);
    TekKvObject *group = CreateKvObjectByClassName(QStringLiteral("TekKvAttributeGroup"), objects);
    ASSERT_NE(group, nullptr);
    objects->AddChild(group);
    // The same well in every member, each member with its own layer colour.
    const struct
    {
        const char *Name;
        TColor Color;
    } members[] = {{"A", 0x0000FF}, {"B", 0x00FF00}, {"C", 0xFF0000}};
    // All three members get a well at the same place, so their columns would lie on top of each
    // other without the offsets. The colours tell which member is painted where.
    std::vector<TekKvWells *> wells;
    for (const auto &m : members) {
        auto *w = dynamic_cast<TekKvWells *>(CreateKvObjectByClassName(QStringLiteral("TekKvWells"), group));
        ASSERT_NE(w, nullptr);
        w->SetDisplayName(QString::fromLatin1(m.Name));
        group->AddChild(w);
        auto s = w->CreateStack();
        s->SetIDStr(QStringLiteral("W1"));
        s->SetEasting(568000);
        s->SetNorthing(6212010);
        s->SetElevation(50);
        s->SetOrigElevation(50);
        // The layer belongs to the list of the stack, so the pointer is only borrowed. It is
        // filled in here while the stack is still held by s.
        auto *layer = static_cast<TekKvCylinderLayerWellInfo *>(s->CylinderLayerInfos()->Add(s.get()));
        layer->Top = 0;
        layer->Bottom = 150;
        layer->Color = m.Color;
        // Hands the stack over to the well object. s is empty afterwards, so everything that needs
        // it comes before this line.
        w->AddStack(std::move(s));
        w->ProWidth = 12;
        wells.push_back(w);
    }
    // The members were added with AddChild() and not moved by a command, so their offsets are
    // worked out here. The first check of the columns, before any move, relies on them.
    dynamic_cast<TekKvAttributeGroup *>(group)->UpdateProAttribOffset();
    main->KalvoraManager()->RefreshTree();
    profile->ShowProfileWindow();
    pump();
    auto *window = dynamic_cast<TfKvFenceProfileWindow *>(profile->ProfileWindow());
    ASSERT_NE(window, nullptr);
    window->resize(1000, 600);
    pump();
    TekKvFenceProfileChart *chart = window->Chart1();
    // Drawn once more after the resize, so that the axes used for finding the bars match the
    // picture that is grabbed.
    chart->replot();

    // The column of a member: its series' offset, and the colour painted at
    // the middle of its bar.
    auto column = [&](TekKvWells *AWells, int &AOffset, QColor &APainted) {
        auto *series = dynamic_cast<TekKvProfileSeriesCylinderStacks *>(chart->FindProfileSeries(AWells));
        ASSERT_NE(series, nullptr) << AWells->DisplayName().toStdString();
        ASSERT_EQ(series->ChartSeriesList().Count(), 1);
        auto *bars = dynamic_cast<TekChartSeriesBars *>(series->ChartSeriesList().Items(0));
        ASSERT_NE(bars, nullptr);
        ASSERT_EQ(bars->Count(), 1);
        AOffset = bars->OffsetPercent;
        // Works out the middle of the bar from the chart's current axes and reads the colour of
        // that pixel in a picture of the chart. A bar painted at an old place, or covered by
        // another, gives a different colour.
        const QPoint middle = bars->BarRect(*chart->AxisMapFor(bars), 0).center().toPoint();
        APainted = chart->grab().toImage().pixelColor(middle);
    };
    // Checks every member against its child index: with three members the offsets are 200, 100 and
    // 0 percent. The colour is looked up by the name of the well, and each name comes from the
    // members table, so the search always finds one.
    auto expectColumnsInChildOrder = [&] {
        for (int i = 0; i < group->Count(); ++i) {
            auto *w = dynamic_cast<TekKvWells *>(group->Children(i));
            SCOPED_TRACE(w->DisplayName().toStdString());
            int offset = -1;
            QColor painted;
            column(w, offset, painted);
            EXPECT_EQ(offset, (group->Count() - i - 1) * 100);
            const TColor own = std::find_if(std::begin(members), std::end(members), [&](const auto &m) {
                                   return w->DisplayName() == QLatin1String(m.Name);
                               })->Color;
            EXPECT_EQ(painted.rgb(), kv::toQColor(own).rgb());
        }
    };
    expectColumnsInChildOrder();
    // B goes from index 1 to 2, back to 1 and then to 0, so it is checked at the top, in the
    // middle and at the bottom of its group.
    for (const char *command : {"aManagerObjectMoveUp", "aManagerObjectMoveDown", "aManagerObjectMoveDown"}) {
        SCOPED_TRACE(command);
        Select(*main, {wells[1]});
        const int at = group->IndexOfChild(wells[1]);
        // The number has to grow through the command alone, so it is compared before the test
        // redraws the chart itself. Otherwise the test's own replot() could hide a window that was
        // not refreshed.
        const int refreshes = window->ChartRefreshCount();
        QAction *move = main->Action(QString::fromLatin1(command));
        ASSERT_TRUE(move->isEnabled()) << move->toolTip().toStdString();
        move->trigger();
        pump();
        EXPECT_NE(group->IndexOfChild(wells[1]), at);
        EXPECT_GT(window->ChartRefreshCount(), refreshes);
        chart->replot();
        expectColumnsInChildOrder();
    }
    profile->CloseProfileWindow();
}

// With "Move Current Camera to Clicked Position" on in the map's general
// settings, a click on the map moves the viewer's camera there: it jumps at
// its own elevation, or with "Animate" flies there.
TEST_F(MainWindow, AClickOnTheMapMovesTheViewersCameraWhenTheMapSaysSo)
{
    auto main = StartWithNewProject();
    TekKvObject *maps = main->Kalvora()->KvRootMap();
    Select(*main, {maps});
    main->EnableDisable(true);
    for (QAction *a : main->KalvoraManager()->Menus()->pumMaps()->actions())
        if (a->objectName() == QLatin1String("aKvObjectsNewMap"))
            a->trigger();
    pump();
    auto *map = dynamic_cast<TekKvMap *>(maps->Children(maps->Count() - 1));
    ASSERT_NE(map, nullptr);
    auto *window = dynamic_cast<TfKvMapWindow *>(map->MapWindow());
    ASSERT_NE(window, nullptr);
    window->resize(600, 400);
    window->Show();
    pump();
    map->ZoomToSceneExtent();
    pump();
    TekKvCamera *camera = nullptr;
    // The click is to move the camera that is current in the viewer. Any other camera of the
    // project would stay where it is, so this is the one to watch.
    for (TekKvCamera *c : TekKalvoraManager::GetKvObjectsOf<TekKvCamera>())
        if (c->Current())
            camera = c;
    ASSERT_NE(camera, nullptr);
    QWidget *canvas = window->Canvas();
    // Sets both options as a user does: opens the map's properties, finds the visible form among
    // the top-level windows, sets the boxes and presses OK. An ASSERT_ that fails in here ends
    // only this lambda.
    auto settings = [&](bool AMove, bool AAnimate) {
        window->Action(QStringLiteral("aMapProperties"))->trigger();
        TfKvMapEditorProperties *form = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TfKvMapEditorProperties *>(w); f && f->isVisible())
                form = f;
        ASSERT_NE(form, nullptr);
        form->cbCamerasMoveOnClick->setChecked(AMove);
        form->cbCamerasAnimate->setChecked(AAnimate);
        form->bOK->click();
        pump();
    };
    const QPoint at(canvas->width() / 3, canvas->height() / 3);
    // The map position under the click is worked out beforehand, from the view as it is when the
    // user clicks, and serves as the place where the camera must arrive.
    const TkvGisPoint target = window->GIS()->ScreenToMap(at);
    const double e0 = camera->Easting(), n0 = camera->Northing(), z0 = camera->Elevation();
    // Off: the camera stays.
    settings(false, false);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, at);
    pump();
    EXPECT_DOUBLE_EQ(camera->Easting(), e0);
    EXPECT_DOUBLE_EQ(camera->Northing(), n0);
    // On without animation: a jump, the elevation kept.
    settings(true, false);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, at);
    pump();
    EXPECT_NEAR(camera->Easting(), target.X, 1e-6);
    EXPECT_NEAR(camera->Northing(), target.Y, 1e-6);
    EXPECT_DOUBLE_EQ(camera->Elevation(), z0);
    // Animated: a flight back towards the first place, ending short of it.
    camera->GoToTarget(e0, n0, z0);
    // A point 200 pixels to the right and 150 below the place where the first target is now shown.
    // It is worked out from the current view, and far is the map position of exactly that pixel.
    const QPoint back = (window->GIS()->MapToScreen({target.X, target.Y}) + QPointF(200, 150)).toPoint();
    const TkvGisPoint far = window->GIS()->ScreenToMap(back);
    settings(true, true);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, back);
    const auto planDistance = [&] { return std::hypot(camera->Easting() - far.X, camera->Northing() - far.Y); };
    // The flight takes time, so the test waits until half the way is done and not for the end.
    // With a start distance of 1000, anything below 500 will do. The result of the wait is not
    // used, because the check after it states the same condition and fails if the time ran out.
    const double start = planDistance();
    (void)QTest::qWaitFor([&] { return planDistance() < start * 0.5; }, 30000 * kvtest::timeFactor());
    EXPECT_LT(planDistance(), start * 0.5);
}

TEST_F(MainWindow, AnErrorInACommandIsLoggedAndShownAndTheProgramGoesOn)
{
    auto main = StartWithNewProject();
    // Questions from the start-up are dropped, so the single entry checked below must come from
    // the failing command.
    asked.clear();
    EnableLog();
    main->RunCommand(QStringLiteral("aTest"), [] { throw kv::EKvError(QStringLiteral("The disk is on fire")); });
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], QStringLiteral("The disk is on fire"));
    EXPECT_EQ(types.back(), TMsgDlgType::mtError);
    // The second error is no EKvError but a plain standard exception. It has to be caught, shown
    // and logged in the same way, with the command's name in the log.
    main->RunCommand(QStringLiteral("aOther"), [] { throw std::runtime_error("plain failure"); });
    EXPECT_EQ(asked.last(), QStringLiteral("plain failure"));
    const QString log = LogText();
    EXPECT_TRUE(log.contains(QStringLiteral("Error in command aTest: The disk is on fire"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Error in command aOther: plain failure")));
    // The program goes on: commands still work.
    main->Action(QStringLiteral("aToolMeasure"))->trigger();
    EXPECT_EQ(global.ActiveToolType(), TekKvToolType::ttMeasure);
}

TEST_F(MainWindow, HelpOpensOnlyWebAddresses)
{
    TfMain main;
    ASSERT_TRUE(
        kvtest::writeFile(tmp.filePath(QStringLiteral("HelpIds.txt")),
                          "1=https://help.example/start\n10005=https://help.example/main\n"
                          "10077=file:///bin/sh\n10034=javascript:alert(1)\n10426=http://help.example/licence\n"));
    main.LoadHelpIds(tmp.path());
    // 4711 is not in the file and falls back to the entry with number 1, the start page. 10077 and
    // 10034 are in the file, but their addresses are neither http nor https: the call returns
    // false and opens nothing, not even the start page. 10426 shows that plain http is accepted.
    const std::pair<int, const char *> cases[] = {{10005, "https://help.example/main"},
                                                  {4711, "https://help.example/start"},
                                                  {10426, "http://help.example/licence"},
                                                  {10077, nullptr},
                                                  {10034, nullptr}};
    for (const auto &[context, expected] : cases) {
        opened.clear();
        const bool ok = main.HelpHookWiki(context);
        EXPECT_EQ(ok, expected != nullptr) << context;
        EXPECT_EQ(opened, expected ? QStringList{QString::fromLatin1(expected)} : QStringList()) << context;
    }
}

TEST_F(MainWindow, WikiHelpOpensThePageOfTheHelpIdsTheBuildInstalls)
{
    // The program folder holds the help pages (the tests run from it).
    ASSERT_TRUE(QFileInfo::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/HelpIds.txt")));
    TfMain main;
    QAction *wiki = main.Action(QStringLiteral("aHelpDesktop"));
    ASSERT_NE(wiki, nullptr);
    EXPECT_EQ(wiki->text(), QStringLiteral("Kalvora3D Wiki Help..."));
    ASSERT_TRUE(wiki->isEnabled());
    opened.clear();
    wiki->trigger();
    // Exactly one address for one click. The opener of the fixture has recorded it, so no browser
    // was started.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].startsWith(QStringLiteral("https://"))) << opened[0].toStdString();
    // Every page of the file is a web address of the program's wiki.
    const QStringList lines =
        QString::fromUtf8(kvtest::readFile(QCoreApplication::applicationDirPath() + QStringLiteral("/HelpIds.txt")))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    for (const QString &line : lines) {
        // Takes everything behind the first '=', so an address that has a '=' of its own stays
        // whole. The part in front of it must be a number, which toInt() reports through its flag.
        const QString address = line.section(QLatin1Char('='), 1);
        bool number = false;
        line.section(QLatin1Char('='), 0, 0).toInt(&number);
        EXPECT_TRUE(number) << line.toStdString();
        EXPECT_TRUE(address.startsWith(HomePageAddress() + QStringLiteral("/wiki/"))) << line.toStdString();
    }
    // The main window's own page.
    opened.clear();
    EXPECT_TRUE(main.HelpHookWiki(10005));
    EXPECT_EQ(opened, QStringList{HomePageAddress() + QStringLiteral("/wiki/Main_Window")});
}

TEST_F(MainWindow, RunFilesReportAFailedDownloadWithoutThePassword)
{
    TfMain main;
    EnableLog();
    const QString run = tmp.filePath(QStringLiteral("fly.kvrun"));
    // A service that does not answer (a closed port of this machine).
    ASSERT_TRUE(kvtest::writeFile(run, "<Run><KvRun Server=' s ' Service=' http://127.0.0.1:1/KvWS/service.asmx ' "
                                       "Username='ann' Pwd='Secret-Pa55' ProjectID=' 42 ' FlythroughID=''/></Run>"));
    // Nothing listens on the port, so the call fails without a real service. The message has to
    // name the address that was tried, and the values of the file are given with blanks around
    // them: the log must read "project 42" although the file says ' 42 '.
    EXPECT_FALSE(main.RunProjectFile(run));
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_TRUE(asked.last().contains(QStringLiteral("127.0.0.1:1"))) << asked.last().toStdString();
    EXPECT_TRUE(LogText().contains(QStringLiteral("project 42")));
    // The password must appear neither in the log nor in the message shown, while both still say
    // enough to find the cause.
    EXPECT_FALSE(LogText().contains(QStringLiteral("Secret-Pa55")));
    EXPECT_FALSE(asked.last().contains(QStringLiteral("Secret-Pa55")));
    // No KvRun element: false without a message; no XML: an error.
    ASSERT_TRUE(kvtest::writeFile(run, "<Run/>"));
    asked.clear();
    EXPECT_FALSE(main.RunProjectFile(run));
    EXPECT_TRUE(asked.isEmpty());
    ASSERT_TRUE(kvtest::writeFile(run, "not xml"));
    // Three outcomes are kept apart: a failed download returns false with a message, a file
    // without a KvRun element returns false silently, and a file that is no XML throws.
    EXPECT_THROW(main.RunProjectFile(run), kv::EKvError);
}

TEST_F(MainWindow, StartingWithARunFileFallsBackToTheWelcomeDialog)
{
    const QString run = tmp.filePath(QStringLiteral("FLY.KVRUN"));
    ASSERT_TRUE(kvtest::writeFile(run, "<Run><KvRun ProjectID='7'/></Run>"));
    TfMain main({run});
    // The start-up step is called directly and not awaited through its timer. The run file names
    // no server, so no project comes from it and the user still gets the welcome dialog.
    main.LoadTimerTimer();
    EXPECT_EQ(dialogs.value(0), QStringLiteral("TfWelcome"));
    EXPECT_NE(main.Kalvora()->KvRootObject(), nullptr); // cancelled: the base project
}

// Started in a remote session (a secure shell or a remote desktop), the
// program warns once that it is not made for it and goes on to the welcome
// dialog; started on the machine itself it warns of nothing.
TEST_F(MainWindow, ARemoteSessionIsWarnedOfAndTheStartGoesOn)
{
    // Each case names an environment variable to set for the start. A null name stands for a start
    // on the machine itself, with nothing set.
    const struct
    {
        const char *Variable;
        bool Warned;
    } cases[] = {{"SSH_CONNECTION", true}, {"XRDP_SESSION", true}, {nullptr, false}};
    const QString warning = QStringLiteral("Kalvora3D is not supported on terminal server or remote desktop!");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Variable ? c.Variable : "local");
        if (c.Variable)
            qputenv(c.Variable, "10.0.0.7 52144 10.0.0.1 22");
        asked.clear();
        types.clear();
        dialogs.clear();
        {
            // The window lives in a block of its own, so it is gone before the variable is removed
            // and before the next case starts another one.
            TfMain main;
            main.LoadTimerTimer();
        }
        // Removed before the checks. An ASSERT_ that fails below leaves the test at once and would
        // otherwise pass the variable on to the tests that follow.
        if (c.Variable)
            qunsetenv(c.Variable);
        EXPECT_EQ(asked.count(warning), c.Warned ? 1 : 0) << asked.join('|').toStdString();
        if (c.Warned) {
            ASSERT_FALSE(types.empty());
            // asked and types grow together, so the position of the warning in the one gives its
            // kind in the other.
            EXPECT_EQ(types[std::size_t(asked.indexOf(warning))], TMsgDlgType::mtWarning);
        }
        EXPECT_EQ(dialogs.value(0), QStringLiteral("TfWelcome"));
    }
}

TEST_F(MainWindow, RecoveredCopyIsRenamedOldEvenWithoutAnEarlierOne)
{
    const QString project = tmp.filePath(QStringLiteral("model.kvmod"));
    const QString copy = tmp.filePath(QStringLiteral("~model.kvmod"));
    {
        // The first window only writes the copy and is destroyed before the start-up under test
        // begins. The project itself, model.kvmod, is not written here: only its name is expected
        // later.
        TfMain main;
        main.NewProject(false);
        ASSERT_TRUE(main.SaveProjectAs(false, copy));
    }
    // This entry, pointing to a file that exists, is what makes the next start offer a recovery.
    // The answer set below accepts it.
    ProgramRegistry()->SetValue(SceneExtentMoveKey(), SceneExtentMoveValueName(), copy);
    answer = TModalResult::mrYes;
    TfMain main;
    main.LoadTimerTimer();
    // The recovered project gets the name of the copy without the '~': "~model.kvmod" becomes
    // "model.kvmod". The copy itself is kept on disk as "Old_~model.kvmod".
    EXPECT_EQ(KalvoraFilerEditor()->FileName(), project);
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_TRUE(QFileInfo::exists(tmp.filePath(QStringLiteral("Old_~model.kvmod"))));
    EXPECT_TRUE(dialogs.isEmpty()); // no welcome dialog after a recovery
}

TEST_F(MainWindow, ModelGuidChangesOnlyWhenTheSaveGoesOn)
{
    TfMain main;
    main.NewProject(false);
    // Two objects of one kind with one name: the duplicate-name question.
    TekKvObject *objects = main.Kalvora()->KvRootObject();
    Child(objects, QStringLiteral("Layers"))->SetSilentDisplayName(QStringLiteral("Data"));
    const QString guid = ProjectSettings()->ModelGUID();
    // With No the save is given up and returns false, and the GUID must still be the old one. With
    // Yes the same call saves the file and gives the model a new GUID.
    answer = TModalResult::mrNo;
    EXPECT_FALSE(main.SaveProjectAs(false, tmp.filePath(QStringLiteral("a.kvmod"))));
    EXPECT_EQ(ProjectSettings()->ModelGUID(), guid);
    answer = TModalResult::mrYes;
    EXPECT_TRUE(main.SaveProjectAs(false, tmp.filePath(QStringLiteral("a.kvmod"))));
    EXPECT_NE(ProjectSettings()->ModelGUID(), guid);
}

TEST_F(MainWindow, IndicatorBarsAndMonitors)
{
    // For a panel width of 70 the full bar is 64 long, and half of it is 32. A ratio above 1, here
    // 100 / 50 = 2, stays at 64, and a ratio below 0 gives 0, so the bar never leaves its panel.
    const std::pair<double, int> bars[] = {{1.0, 64}, {100.0 / 50.0, 64}, {0.5, 32}, {0.0, 0}, {-1, 0}};
    for (const auto &[ratio, length] : bars)
        EXPECT_EQ(StatusBarLength(70, ratio), length) << ratio;
    TfMain main;
    main.ShowPerformanceMonitor();
    EXPECT_TRUE(global.FPSCollect());
    QWidget *first = main.PerformanceMonitor();
    ASSERT_NE(first, nullptr);
    first->close();
    // Lets the events that follow the closing run. Only then is the monitor gone, its pointer null
    // and the collecting of frame rates switched off.
    pump();
    EXPECT_FALSE(global.FPSCollect());
    EXPECT_EQ(main.PerformanceMonitor(), nullptr);
    main.ShowMemoryMonitor();
    ASSERT_NE(main.MemoryMonitor(), nullptr);
    // Runs the timer's work once with the memory monitor open, which must go through without
    // trouble.
    main.StatusTimerTimer();
}

TEST_F(MainWindow, ProjectSettingsDialogAppliesScaleBlankingAndSurfaces)
{
    auto main = StartWithNewProject();
    QAction *command = main->Action(QStringLiteral("aFileProjectSettings"));
    // With nothing selected the command must still be enabled, since the settings belong to the
    // project and not to an object.
    Select(*main, std::initializer_list<TekKvObject *>());
    EXPECT_TRUE(command->isEnabled());
    TekKalvoraSettings *settings = ProjectSettings();
    // Kept to show at the end that applying the dialog changes what was edited and leaves the
    // false easting alone.
    const double falseEasting = settings->FalseEasting();
    bool shown = false;
    onDialog = [&](QDialog &d) {
        auto *dialog = qobject_cast<TfKalvoraProjectSettingsEditor *>(&d);
        if (!dialog)
            return int(QDialog::Rejected);
        shown = true;
        EXPECT_EQ(dialog->cbTerrainModel->count(), 1); // "(none)": no surfaces in the project
        EXPECT_EQ(dialog->cbTerrainModel->currentText(), QStringLiteral("(none)"));
        EXPECT_FALSE(dialog->ExtentChanged());
        dialog->seVerticalScale->setValue(3);
        dialog->cbInverseBlanking->setChecked(true);
        // Applied from within the handler while the dialog is open; the result is looked at in the
        // project's settings after the command has returned.
        EXPECT_TRUE(dialog->Apply());
        return int(QDialog::Accepted);
    };
    command->trigger();
    EXPECT_TRUE(shown);
    EXPECT_DOUBLE_EQ(settings->VerticalScale(), 3);
    EXPECT_TRUE(settings->BlankingInversed());
    EXPECT_TRUE(settings->TerrainModelName().isEmpty());
    EXPECT_DOUBLE_EQ(settings->FalseEasting(), falseEasting);
}

TEST_F(MainWindow, GroupObjectEditorRenamesHidesAndSorts)
{
    auto main = StartWithNewProject();
    TekKvObject *objects = main->Kalvora()->KvRootObject();
    TekKvObject *data = Child(objects, QStringLiteral("Data"));
    // Mixed case is intended. The expected order C, b, a is descending without regard to case; by
    // character codes, where capitals come first, "C" would end up last. Since child 0 is shown at
    // the bottom of its group, the tree reads a, b, C from the top.
    for (const char *name : {"b", "C", "a"}) {
        auto *o = new TekKvObject(data);
        o->SetSilentDisplayName(QString::fromLatin1(name));
        data->AddChild(o);
    }
    Select(*main, {data});
    main->Action(QStringLiteral("aManagerObjectProperties"))->trigger();
    EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char('|')).toStdString();
    // The editor is reached through the object and stays open while the test works with it. OK
    // applies the edits and closes it, after which the pointer must not be used.
    auto *editor = qobject_cast<TfKvObjectEditor *>(data->Editor());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle().startsWith(QStringLiteral("Group Object")), true);
    EXPECT_EQ(editor->leName->text(), QStringLiteral("Data"));
    editor->bSortClick();
    // The name that sorts last becomes the first child.
    EXPECT_EQ(static_cast<TekKvObject *>(data->Children(0))->DisplayName(), QStringLiteral("C"));
    EXPECT_EQ(static_cast<TekKvObject *>(data->Children(2))->DisplayName(), QStringLiteral("a"));
    editor->leName->setText(QStringLiteral("Field data"));
    editor->cbVisible->setChecked(false);
    editor->mRemark->setPlainText(QStringLiteral("from the 2019 survey"));
    editor->bOK->click();
    pump();
    EXPECT_EQ(data->DisplayName(), QStringLiteral("Field data"));
    EXPECT_FALSE(data->Visible());
    EXPECT_EQ(data->Remark(), QStringLiteral("from the 2019 survey"));
    EXPECT_EQ(data->Editor(), nullptr); // closing frees the editor
    // Hiding the selected children of a group hides only those.
    Select(*main, {static_cast<TekKvObject *>(data->Children(0)), static_cast<TekKvObject *>(data->Children(1))});
    // The third child is not selected and serves as the control: it has to stay visible while the
    // other two are hidden.
    data->HideChildrenSelected();
    EXPECT_FALSE(static_cast<TekKvObject *>(data->Children(0))->Visible());
    EXPECT_FALSE(static_cast<TekKvObject *>(data->Children(1))->Visible());
    EXPECT_TRUE(static_cast<TekKvObject *>(data->Children(2))->Visible());
    data->ShowChildrenSelected();
    EXPECT_TRUE(static_cast<TekKvObject *>(data->Children(0))->Visible());
}

TEST_F(MainWindow, DataReferencesExportWritesItsFileAndSaysSo)
{
    auto main = StartWithNewProject();
    const QString out = tmp.filePath(QStringLiteral("refs.txt"));
    QString title;
    // Stands in for the dialog that asks for a file name: it notes the title, fills in the name
    // and returns true as if the user had confirmed.
    TFileNameHandler old = SetFileNameUi([&](TFileNameQuestion &q) {
        title = q.Title;
        q.FileName = out;
        return true;
    });
    asked.clear();
    QAction *a = main->Action(QStringLiteral("aFileExportDataRefs"));
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->isEnabled());
    a->trigger();
    // The handler refers to title and out, so the former one is put back before any check can end
    // the test.
    SetFileNameUi(old);
    EXPECT_EQ(title, QStringLiteral("Save Data References"));
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.last(), QStringLiteral("Export complete"));
    EXPECT_TRUE(kvtest::readFile(out).startsWith("Domain;Type;Path\n"));
}

// "Show or Update Pseudo Well Chart" shows the selected well's chart and, run
// again after the well moved, updates the same window; "Object Properties..."
// opens the pseudo-well form.
TEST_F(MainWindow, PseudoWellChartCommandAndPropertiesForm)
{
    auto main = StartWithNewProject();
    TekKvObject *objects = main->Kalvora()->KvRootObject();
    auto *well = dynamic_cast<TekKvPseudoWell *>(CreateKvObjectByClassName(QStringLiteral("TekKvPseudoWell"), objects));
    ASSERT_NE(well, nullptr);
    objects->AddChild(well);
    // Placed 100 to the east and north of the project's false origin.
    well->SetEasting(ProjectSettings()->FalseEasting() + 100);
    well->SetNorthing(ProjectSettings()->FalseNorthing() + 100);
    main->KalvoraManager()->RefreshTree();
    Select(*main, {well});
    main->EnableDisable(true);
    QAction *command = main->Action(QStringLiteral("aManagerShowPseudoWell"));
    ASSERT_TRUE(command->isVisible());
    ASSERT_TRUE(command->isEnabled());
    command->trigger();
    auto *chart = dynamic_cast<TekKvPseudoWellsForm *>(well->WellsChart());
    ASSERT_NE(chart, nullptr);
    EXPECT_TRUE(chart->isVisible());
    EXPECT_EQ(chart->windowTitle(), well->DisplayName());
    // The axis label changes with the well's position, so it is kept here as the sign of whether
    // the second run really updated the chart.
    const QString before = chart->cGrid->BottomAxis()->label();
    well->SetEasting(well->Easting() + 250);
    command->trigger();
    // The same pointer as before: the second run must reuse the open window and not make another
    // one.
    EXPECT_EQ(well->WellsChart(), chart);
    EXPECT_TRUE(chart->isVisible());
    EXPECT_NE(chart->cGrid->BottomAxis()->label(), before);
    EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char('|')).toStdString();

    main->Action(QStringLiteral("aManagerObjectProperties"))->trigger();
    auto *form = qobject_cast<QWidget *>(well->Editor());
    ASSERT_NE(dynamic_cast<TfKvPseudoWellEditor *>(form), nullptr);
    EXPECT_TRUE(form->isVisible());
    well->CloseEditor();
}

TEST_F(MainWindow, OneUtilitiesMenuHoldsTheMonitorsAndTheEditors)
{
    auto main = StartWithNewProject();
    QList<QMenu *> utilities;
    for (QAction *a : main->menuBar()->actions())
        if (a->menu() && a->text() == QLatin1String("Utilities"))
            utilities << a->menu();
    // Exactly one menu with this title, because a second one would spread the commands over two
    // menus. Only then are the entries of the first looked at.
    ASSERT_EQ(utilities.size(), 1);
    QStringList names;
    for (QAction *a : utilities[0]->actions())
        names << a->objectName();
    for (const char *n :
         {"aUtilsMemoryMonitor", "aUtilsPerformanceMonitor", "aUtilColorScaleEditor", "aUtilSymbolsEditor"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(n))) << n;
}

TEST_F(MainWindow, TheWelcomeDialogShowsTheProgramVersion)
{
    QString shown = QStringLiteral("not shown");
    onDialog = [&](QDialog &d) {
        auto *w = qobject_cast<TfWelcome *>(&d);
        if (!w)
            return int(QDialog::Rejected);
        // The dialog is shown before its label is read, so the text is the one a user gets to see.
        // It is hidden again before the choice is accepted.
        w->show();
        shown = w->lNewVersionString->text();
        w->hide();
        return w->AcceptChoice() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    auto main = StartProgram();
    EXPECT_EQ(shown, GetProgramVersion());
    // Four numbers with dots between them, and nothing before or after. This also rejects the
    // start text "not shown", which would remain if the dialog never came.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$")).match(shown).hasMatch())
        << shown.toStdString();
}

TEST_F(MainWindow, ASegyFileWhoseTracesCarryNoCoordinatesIsRefusedWithAMessage)
{
    const ProgramManagers managers([] { RegisterGeoDatasetClasses(); });
    auto main = StartWithNewProject();
    QAction *add = AddDataCommand(*main);
    ASSERT_TRUE(add->isEnabled());
    // Real files whose trace headers hold no positions (all zero).
    for (const char *name : {"segy/subsurface_test.segy", "segy/bigEndianIEEEFloat.sgy"}) {
        SCOPED_TRACE(name);
        const QString file = kvtest::sharedTestDataDir() + QStringLiteral("/real/") + QString::fromLatin1(name);
        ASSERT_TRUE(QFileInfo::exists(file));
        QString message;
        // Starts as true, so a wizard that never opened fails the check below and does not pass
        // for a refusal.
        bool finished = true;
        onDialog = [&](QDialog &d) {
            auto *w = dynamic_cast<TfKalvoraAddDataWizard *>(&d);
            if (!w)
                return int(QDialog::Rejected);
            w->NextClick();
            w->NextClick();
            w->SourceFilesChosen({file});
            w->NextClick();
            w->NextClick();
            w->findChild<QLineEdit *>(QStringLiteral("leObjectName"))->setText(QStringLiteral("Section"));
            finished = w->FinishClick();
            message = w->LastMessage();
            // Rejected in any case: a refused Finish leaves the wizard open, and the test has to
            // close it to get back from trigger().
            return int(QDialog::Rejected);
        };
        add->trigger();
        EXPECT_FALSE(finished);
        EXPECT_TRUE(message.contains(QStringLiteral("carry no coordinates"))) << message.toStdString();
        // No profile and no profile window are left.
        EXPECT_TRUE(TekKalvoraManager::GetKvObjectsOf<TekKvFenceProfileSegy>().empty());
        // A window counts as left over only when it is still visible; one that is merely waiting
        // for its deletion does not.
        for (QWidget *w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->isVisible() && w->objectName() == QLatin1String("fKvFenceProfileWindow"));
    }
}

// Traces that all lie at 0,0 make no line wherever the project stands: the
// default new project far from 0,0, and a new user's project on the real
// terrain surfdem.grd, whose extent holds 0,0 (there the traces used to be
// placed, all at one point, and the profile window stayed empty).
TEST_F(MainWindow, ASegyFileWhoseTracesAllLieAtTheOriginIsRefusedWhereverTheProjectStands)
{
    const ProgramManagers managers([] { RegisterGeoDatasetClasses(); });
    const QString dem = kvtest::sharedTestDataDir() + QStringLiteral("/real/surfer/surfdem.grd");
    const QString segy = kvtest::sharedTestDataDir() + QStringLiteral("/real/segy/subsurface_test.segy");
    ASSERT_TRUE(QFileInfo::exists(dem));
    ASSERT_TRUE(QFileInfo::exists(segy));
    struct Case
    {
        const char *Name;
        bool OnTheTerrain; // File > New Project with surfdem.grd
        bool HoldsTheOrigin;
    };
    // The order of the cases matters. The first one records the extent of an untouched new
    // project, which is written back at the end, and the second one changes the remembered extent.
    const Case cases[] = {{"new project", false, false}, {"terrain around 0,0", true, true}};
    // The New Project wizard remembers the extent of the terrain for the next
    // new project: the first case's extent is put back for the tests after.
    TqmExtent newProjectExtent;
    const QString newProjectKey = TekKalvoraGlobal::GeneralSettingsKey() + QStringLiteral("\\NewProj\\");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        auto main = StartWithNewProject();
        if (!c.OnTheTerrain)
            newProjectExtent = ProjectSettings()->SceneExtent();
        if (c.OnTheTerrain) {
            // The wizard is modeless, so trigger() returns while it is still open. The handler
            // only keeps the pointer, and the test then walks through the pages itself.
            TfKalvoraNewProjectWizard *wizard = nullptr;
            onModeless = [&wizard](QDialog &d) {
                wizard = qobject_cast<TfKalvoraNewProjectWizard *>(&d);
                return -1;
            };
            answer = TModalResult::mrNo;
            QAction *newProject = MwFileMenuCommandNamed(*main, QStringLiteral("aFileNewProject"));
            ASSERT_NE(newProject, nullptr);
            newProject->trigger();
            onModeless = nullptr;
            ASSERT_NE(wizard, nullptr);
            // Two steps lead to the page for the terrain, where the local file is chosen. Three
            // more lead to the last page. Each step must succeed, so a page that refuses its input
            // stops the test here and not in some later check.
            ASSERT_TRUE(wizard->Wizard()->GoNext());
            ASSERT_TRUE(wizard->Wizard()->GoNext());
            wizard->rbLocalFile->click();
            wizard->eFileName->setText(dem);
            for (int i = 0; i < 3; ++i)
                ASSERT_TRUE(wizard->Wizard()->GoNext());
            wizard->Wizard()->FinishButton()->click();
            pump();
            ASSERT_EQ(TekKalvoraManager::GetKvObjectsOf<TekKvSurface>().size(), 1u);
        }
        const TqmExtent e = ProjectSettings()->SceneExtent();
        // Makes sure that each case really is what it claims to be. The origin must lie strictly
        // inside on both axes for the terrain case and must not do so for the default project.
        ASSERT_EQ(e.MinX() < 0 && e.MaxX() > 0 && e.MinY() < 0 && e.MaxY() > 0, c.HoldsTheOrigin);
        QAction *add = AddDataCommand(*main);
        ASSERT_TRUE(add->isEnabled()) << add->toolTip().toStdString();
        QString message;
        bool finished = true;
        onDialog = [&](QDialog &d) {
            auto *w = dynamic_cast<TfKalvoraAddDataWizard *>(&d);
            if (!w)
                return int(QDialog::Rejected);
            w->NextClick();
            w->NextClick();
            w->SourceFilesChosen({segy});
            w->NextClick();
            w->NextClick();
            w->findChild<QLineEdit *>(QStringLiteral("leObjectName"))->setText(QStringLiteral("Section"));
            finished = w->FinishClick();
            message = w->LastMessage();
            return int(QDialog::Rejected);
        };
        add->trigger();
        // The handler refers to variables of this pass of the loop, so it is taken away before
        // they go out of scope.
        onDialog = nullptr;
        EXPECT_FALSE(finished);
        EXPECT_TRUE(message.contains(QStringLiteral("every trace lies at 0.00, 0.00"))) << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("choose them"))) << message.toStdString();
        EXPECT_TRUE(TekKalvoraManager::GetKvObjectsOf<TekKvFenceProfileSegy>().empty());
        for (QWidget *w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->isVisible() && w->objectName() == QLatin1String("fKvFenceProfileWindow"));
        answer = TModalResult::mrNo;
        // Each case closes its program before the next one starts a new one. The answer No set
        // before this keeps a question about saving from changing anything.
        main.reset();
    }
    if (TqmRegistry *reg = ProgramRegistry()) {
        // The four limits go back to the values seen in the first case, so later tests get the
        // same new project as if this one had not run.
        reg->SetValue(newProjectKey, QStringLiteral("ExtentMinX"), newProjectExtent.MinX());
        reg->SetValue(newProjectKey, QStringLiteral("ExtentMaxX"), newProjectExtent.MaxX());
        reg->SetValue(newProjectKey, QStringLiteral("ExtentMinY"), newProjectExtent.MinY());
        reg->SetValue(newProjectKey, QStringLiteral("ExtentMaxY"), newProjectExtent.MaxY());
    }
}

TEST_F(MainWindow, DataOutsideTheSceneExtentNameTheCommandThatMovesIt)
{
    const ProgramManagers managers;
    auto main = StartWithNewProject();
    Select(*main, {Child(main->Kalvora()->KvRootObject(), QStringLiteral("Data"))});
    main->EnableDisable(true);
    // A real grid far from the new project's extent.
    const QString grd = kvtest::sharedTestDataDir() + QStringLiteral("/real/surfer/surfdem.grd");
    ASSERT_TRUE(QFileInfo::exists(grd));
    onDialog = [&](QDialog &d) {
        auto *w = dynamic_cast<TfKalvoraAddDataWizard *>(&d);
        if (!w)
            return int(QDialog::Rejected);
        w->NextClick();
        w->NextClick();
        w->SourceFilesChosen({grd});
        w->NextClick();
        w->findChild<QLineEdit *>(QStringLiteral("leObjectName"))->setText(QStringLiteral("DEM"));
        return w->FinishClick() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    asked.clear();
    main->Action(QStringLiteral("aKvObjectsAddDataWizard"))->trigger();
    // The first message is the one of interest; value(0) gives an empty string when nothing was
    // asked, and the check then fails without reading past the end of the list.
    const QString warning = asked.value(0);
    EXPECT_TRUE(warning.startsWith(QStringLiteral("Grid extent does not overlap scene extent!")))
        << warning.toStdString();
    EXPECT_TRUE(warning.contains(QStringLiteral("\"Move Scene Extent\""))) << warning.toStdString();
    TekKvObject *dem = TekKalvoraManager::GetKvObject(QStringLiteral("DEM"));
    // The warning does not stop the import: the surface must be in the project although it lies
    // outside the extent.
    ASSERT_NE(dem, nullptr);
    // "Move Camera To Object Position" says why the camera cannot go there.
    TekKvCamera *camera = global.KalvoraViewer() ? global.KalvoraViewer()->KvCamera() : nullptr;
    ASSERT_NE(camera, nullptr);
    // Compared exactly and without a tolerance, because a refused move must not touch the camera
    // at all.
    const double east = camera->Easting(), north = camera->Northing();
    Select(*main, {dem});
    QAction *zoom = main->Action(QStringLiteral("aManagerObjectZoomCamera"));
    ASSERT_TRUE(zoom->isEnabled()) << zoom->toolTip().toStdString();
    asked.clear();
    zoom->trigger();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked[0].startsWith(QStringLiteral("\"DEM\" lies outside the scene extent"))) << asked[0].toStdString();
    EXPECT_TRUE(asked[0].contains(QStringLiteral("\"Move Scene Extent\"")));
    EXPECT_EQ(camera->Easting(), east);
    EXPECT_EQ(camera->Northing(), north);
}

// In the object tree a click on the selected item selects it again and starts
// no rename (a second click a moment later neither); F2 edits the name.
TEST_F(MainWindow, TreeRenamesWithF2AndNotOnAClick)
{
    auto main = StartWithNewProject();
    TekKvObject *data = Child(main->Kalvora()->KvRootObject(), QStringLiteral("Data"));
    ASSERT_NE(data, nullptr);
    TekKalvoraManagerTree *tree = main->KalvoraManager();
    // The tree needs a size so that the row of "Data" is laid out and can be hit. The check of
    // indexAt() below proves that the clicks land on this very row.
    tree->resize(300, 600);
    tree->RefreshTree();
    pump();
    const QModelIndex index = tree->Model()->IndexOf(tree->NodeOfObject(data));
    ASSERT_TRUE(index.isValid());
    const QPoint label = tree->visualRect(index).center();
    ASSERT_EQ(tree->indexAt(label), index);
    // Builds one mouse event at the label and sends it straight to the tree's viewport. In a
    // release event the pressed buttons are already empty while the causing button is still the
    // left one, which is how Qt reports it.
    auto send = [&](QEvent::Type AType) {
        QMouseEvent e(AType, label, tree->viewport()->mapToGlobal(label), Qt::LeftButton,
                      AType == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(tree->viewport(), &e);
    };
    auto click = [&] {
        send(QEvent::MouseButtonPress);
        send(QEvent::MouseButtonRelease);
        // A rename that a click starts opens after the double-click time,
        // and the next click must not make a double click of this one: a
        // rest longer than that time, in which no rename may start. A busy
        // machine only stretches the rest, which keeps both true.
        QTest::qWait(QApplication::doubleClickInterval() + 100);
        pump();
    };
    // Sent directly to the given widget, so the test does not depend on which window has the
    // keyboard focus.
    auto key = [&](QWidget *AWidget, int AKey) {
        QKeyEvent press(QEvent::KeyPress, AKey, Qt::NoModifier);
        QCoreApplication::sendEvent(AWidget, &press);
        pump();
    };
    // The editor of the name, when one is open.
    auto editor = [&]() -> QLineEdit * {
        // A closed name box can still exist for a while as a hidden child, so hidden ones do not
        // count as an open editor.
        for (QLineEdit *e : tree->viewport()->findChildren<QLineEdit *>())
            if (!e->isHidden())
                return e;
        return nullptr;
    };
    // The first click selects the row and the second meets it already selected. That second one is
    // the case in which a tree could begin a rename.
    click();
    ASSERT_EQ(tree->SelectedKvObject(), data);
    click();
    EXPECT_EQ(editor(), nullptr) << "a click on the selected item started a rename";
    EXPECT_EQ(data->DisplayName(), QStringLiteral("Data"));
    // F2 edits the name in place; Enter renames.
    key(tree, Qt::Key_F2);
    QLineEdit *edit = editor();
    ASSERT_NE(edit, nullptr);
    edit->setText(QStringLiteral("Field data"));
    key(edit, Qt::Key_Return);
    EXPECT_EQ(editor(), nullptr);
    EXPECT_EQ(data->DisplayName(), QStringLiteral("Field data"));
    // The root "Objects" keeps its name: F2 does nothing there.
    tree->SelectNode(tree->NodeOfObject(main->Kalvora()->KvRootObject()));
    key(tree, Qt::Key_F2);
    EXPECT_EQ(editor(), nullptr);
}

TEST_F(MainWindow, ANewInstallationListsTheDemoProjectsThatExistLast)
{
    const QDir docs(tmp.filePath(QStringLiteral("PublicDocs")));
    const QStringList present = {QStringLiteral("Demo/Demo1.kvmod"), QStringLiteral("Demo/Logs.kvmod"),
                                 QStringLiteral("Environmental/GeoProbe.kvmod"),
                                 QStringLiteral("DemoSurfaceTS/AnimNoProc.kvmod")};
    // Creates only some demo projects, with a placeholder as content. The menu is later expected
    // to hold just these, in this order, so a demo without a file must not be listed.
    for (const QString &f : present) {
        ASSERT_TRUE(docs.mkpath(QFileInfo(f).path()));
        ASSERT_TRUE(kvtest::writeFile(docs.filePath(f), "x"));
    }
    const QString own = tmp.filePath(QStringLiteral("own.kvmod"));
    ASSERT_TRUE(kvtest::writeFile(own, "x"));
    // Writes the user's own recent project to the registry before the window is made, so the demos
    // are added to a list that already has an entry.
    TqmRecentFiles recent(QStringLiteral("Software\\Ekor\\Kalvora3D\\GeneralSettings\\RecentFiles_KvMOD"));
    recent.SetListRegistry({own});

    TfMain main;
    main.AddDemoProjects(docs.path());
    // A folder that does not exist must add nothing and must not disturb the entries already
    // there.
    main.AddDemoProjects(tmp.filePath(QStringLiteral("NoSuchFolder")));
    // What File > Recent Projects offers.
    QMenu *file = nullptr;
    for (QAction *a : main.menuBar()->actions())
        if (a->text() == QStringLiteral("File"))
            file = a->menu();
    ASSERT_NE(file, nullptr);
    QMenu *recentMenu = nullptr;
    for (QAction *a : file->actions())
        if (a->text() == QStringLiteral("Recent Projects"))
            recentMenu = a->menu();
    ASSERT_NE(recentMenu, nullptr);
    // The menu is never popped up in the test, so its signal is sent by hand to have the entries
    // brought up to date as they are when a user opens it.
    emit recentMenu->aboutToShow();
    QStringList offered;
    for (QAction *a : recentMenu->actions())
        offered << a->data().toString();
    // The user's own project first and the demos after it, each with its full path as stored in
    // the data of the menu entry.
    QStringList expected{own};
    for (const QString &f : present)
        expected << docs.filePath(f);
    EXPECT_EQ(offered, expected);
}

TEST_F(MainWindow, ClosingTheProgramWritesTheCloseDownLines)
{
    auto main = std::make_unique<TfMain>();
    EnableLog();
    main->NewProject(false);
    answer = TModalResult::mrNo; // nothing to save
    main->show();
    // close() returns true only when the window accepted it, so a question that cancels the
    // closing would stop the test here.
    ASSERT_TRUE(main->close());
    // Read while the window object still exists: the lines must come from the closing itself and
    // not from the destructor.
    const QString log = LogText();
    EXPECT_TRUE(log.contains(QStringLiteral("Closing down Kalvora3DTest"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QRegularExpression(QStringLiteral("Working set at close down: \\d+ KB"))))
        << log.toStdString();
}
