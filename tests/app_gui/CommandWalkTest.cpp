// The command walk over the program's windows: with one object of every
// creatable class in the project, each selected in turn with its editors and
// windows open, every enabled command runs a handler of ours and every
// command without work names what the capability table says is missing. The
// whole command list goes to "command-walk.txt" in the build folder. The walk
// itself is shown to catch a planted inert command and planted stale reasons.
#include "AppFixture.h"
#include "CommandWalk.h"

#include "kvCapabilities.h"
#include "kvClassRegistry.h"
#include "kvDatasetSegy.h"
#include "kvDatasetsInProgram.h"
#include "kvEditor.h"
#include "kvErrors.h"
#include "kvFenceProfile.h"
#include "kvGridEditorForm.h"
#include "kvGridEditor.h"
#include "kvKalvora.h"
#include "kvKalvoraManagerMenus.h"
#include "kvKalvoraManagerTree.h"
#include "kvMainForm.h"
#include "kvMap.h"
#include "kvMapWindow.h"
#include "kvProgramUrls.h"
#include "kvObject.h"
#include "kvSourceManagerEditor.h"
#include "kvSourcesInProgram.h"
#include "kvVoxels.h"
#include "kvVoxelsEditorForm.h"
#include "kvXYZPoints.h"
#include "kvXYZPointsEditorForm.h"
#include "kvViewerForm.h"
#include "kvWelcome.h"

#include "TestUtils.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QWheelEvent>
#include <QWidget>

#include <iostream>

namespace {

// Base fixture of both walks: it adds the program's datasets, sources and dialogs to AppFixture,
// starts the main window, fills the project with objects and lists the open windows. A test starts
// the window with StartMain() and passes it to OneOfEveryClass(); comparing OpenWindows() before
// and after a step tells which windows that step opened.
class CommandWalk : public AppFixture
{
protected:
    // What the program installs before its main window.
    void SetUp() override
    {
        // The base fixture comes up first and, in TearDown(), goes down last, so the installed
        // parts have it around them for their whole life.
        AppFixture::SetUp();
        InstallDatasetsInProgram();
        RegisterGeoDatasetClasses();
        InstallSourcesInProgram();
        InstallSourceDialogs();
    }
    void TearDown() override
    {
        // The datasets and sources are taken out again after each test, since the next one
        // installs them anew in SetUp().
        RemoveDatasetsFromProgram();
        RemoveSourcesFromProgram();
        AppFixture::TearDown();
    }
    std::unique_ptr<TfMain> StartMain()
    {
        // Whatever dialog handler the start used is dropped before the window is handed out; a
        // test sets its own afterwards.
        auto main = StartWithNewProject();
        onDialog = {};
        return main;
    }
    // One object of every class the program can make, under the objects root
    // (maps under the maps root); the classes whose objects could not be made
    // as plain children are noted.
    std::vector<TekKvObject *> OneOfEveryClass(TfMain &AMain, QStringList &AFailed) const
    {
        // The result keeps the order of the registry's class names. First() and the division into
        // parts in PressPopups() both follow that order.
        std::vector<TekKvObject *> made;
        TekKalvora *scene = AMain.Kalvora();
        for (const QString &cls : KvObjectClasses().ClassNames()) {
            // Besides the classes that cannot be created, the two root classes are left out: the
            // scene already has one of each, and these serve as the parents below.
            if (!KvObjectClasses().CanCreate(cls) || cls == QLatin1String("TekKvRootObject")
                || cls == QLatin1String("TekKvRootMap"))
                continue;
            // Only the exact class name "TekKvMap" goes under the maps root. The casts give both
            // branches the one pointer type that the conditional operator needs.
            TekKvObject *parent = cls == QLatin1String("TekKvMap") ? static_cast<TekKvObject *>(scene->KvRootMap())
                                                                   : static_cast<TekKvObject *>(scene->KvRootObject());
            // The try block stands inside the loop, so a class that throws is noted and the next
            // one is still made. A null result is noted with the class name alone, an exception as
            // "class: message".
            try {
                TekKvObject *o = CreateKvObjectByClassName(cls, parent);
                if (!o) {
                    AFailed << cls;
                    continue;
                }
                o->SetDisplayName(QStringLiteral("Walk ") + cls);
                parent->AddChild(o);
                // Reached only when naming and adding worked too, so the list holds no object that
                // failed halfway.
                made.push_back(o);
            } catch (const std::exception &e) {
                AFailed << cls + QStringLiteral(": ") + QString::fromUtf8(e.what());
            }
        }
        // One refresh serves the whole batch. The tests look the objects' nodes up in this tree
        // through NodeOfObject().
        AMain.KalvoraManager()->RefreshTree();
        pump();
        return made;
    }
    static QList<QWidget *> OpenWindows(const QWidget *AMain)
    {
        // Takes visible top-level widgets only: a form embedded in the main window is not found
        // here, and neither is a closed window that still exists. Popup menus are left out because
        // they are no windows to walk. With nullptr for AMain no window is excepted.
        QList<QWidget *> r;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != AMain && w->isVisible() && !qobject_cast<QMenu *>(w))
                r << w;
        return r;
    }
};

// A command placed in a menu, a tool bar and an action group of a window.
QAction *PlantCommand(QWidget &AWindow, QMenu &AMenu, QToolBar &ABar, QActionGroup &AGroup, const QString &AName)
{
    // The window owns the action; menu, tool bar and group only refer to it. Adding it to them
    // makes Qt connect to its signals, which is the plumbing WalkHasOwnHandler() has to tell from
    // a real handler. The name is both caption and object name, so faults can be searched for it.
    auto *a = new QAction(AName, &AWindow);
    a->setObjectName(AName);
    AMenu.addAction(a);
    ABar.addAction(a);
    AGroup.addAction(a);
    return a;
}

// The pressing walk over the program's windows, with one object of every
// class in the project. Every window's suite writes what it pressed and how
// each press ended to "command-press-<suite>.txt" in the build folder.
class CommandPress : public CommandWalk
{
protected:
    void SetUp() override
    {
        // The web opener is replaced for the length of the test: a pressed command that opens an
        // address is told that it worked, and no browser starts. The former opener is kept for
        // TearDown().
        CommandWalk::SetUp();
        oldOpener = SetWebOpener([](const QUrl &) { return true; });
    }
    void TearDown() override
    {
        // The order matters: the dialog handler uses press, and the AfterPress function held by
        // press uses main, so each goes before what it refers to. The windows are closed while the
        // main window still exists, and the base fixture removes its parts last.
        onDialog = {};
        press.reset();
        // Still null when the test ended before Start() had made the window.
        if (main)
            main->hide();
        for (QWidget *w : OpenWindows(nullptr))
            w->close();
        pump();
        main.reset();
        // Carries out the pending deleteLater() deletions now, while the installed datasets and
        // sources are still there, and not in the middle of a later test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetWebOpener(oldOpener);
        CommandWalk::TearDown();
    }
    // The main window with one object of every class; every modal dialog
    // goes to the pressing walk.
    void Start()
    {
        // The pressing walk is made only after the window and the objects, so questions asked
        // while these are built still go to the fixture and not to the walk.
        main = StartMain();
        // Filled but not tested here: the checking walk,
        // EveryCommandOfEveryWindowRunsOrNamesWhatIsMissing, is the test that fails on classes
        // that could not be made.
        QStringList failed;
        objects = OneOfEveryClass(*main, failed);
        ASSERT_FALSE(objects.empty());
        press = std::make_unique<TCommandPress>();
        // The handler captures the fixture and reads press at each call, so press must be set
        // whenever a dialog can come up.
        onDialog = [this](QDialog &d) { return press->AnswerDialog(d); };
        // The windows open at this point belong to the program's normal state; AfterPress closes
        // every other one.
        keep = OpenWindows(main.get());
        press->AfterPress = [this] {
            // What a command left open goes; the windows' commands follow the state.
            for (QWidget *w : OpenWindows(main.get()))
                if (!keep.contains(w))
                    w->close();
            // The enabled states are worked out again after each press, because a command may have
            // changed the selection or deleted objects, and the walk presses only what is enabled.
            if (main) {
                main->EnableDisable(true);
                main->KalvoraManager()->Menus()->UpdateManagerActions();
            }
        };
    }
    // Whether the object is still in the scene (a command may have deleted it).
    bool InScene(const TekKvObject *AObject) const
    {
        // Compares addresses and never reads through AObject, so it can be asked about an object
        // that has been deleted. Callers ask it before they call methods of a stored object.
        std::vector<TekKvObject *> all;
        TekKalvoraManager::GetKvObjects(all);
        // OneOfEveryClass() puts maps under a root of their own, so they are gathered with a
        // second call; without it each map would look deleted.
        if (TekKvRootMap *maps = main->Kalvora()->KvRootMap())
            TekKalvoraManager::GetKvObjects(all, {}, maps);
        return std::find(all.begin(), all.end(), AObject) != all.end();
    }
    template <typename T> T *First() const
    {
        // The first match in creation order that is still in the scene; an object of a class
        // derived from T counts as well. Returns nullptr if there is none, which the tests assert
        // against.
        for (TekKvObject *o : objects)
            if (auto *t = dynamic_cast<T *>(o); t && InScene(o))
                return t;
        return nullptr;
    }
    void Select(TekKvObject *AObject)
    {
        // The old selection is cleared first so that nothing of it remains; with nullptr it stays
        // empty. Both the manager's actions and the main window's commands are then updated,
        // because the walk judges a command by its state at that moment.
        TekKalvoraManagerTree *tree = main->KalvoraManager();
        tree->ClearObjectSelection();
        if (AObject)
            tree->SelectNode(tree->NodeOfObject(AObject), false);
        tree->Menus()->UpdateManagerActions();
        main->EnableDisable(true);
    }
    // Writes the presses and fails on every fault the walk noted.
    void Finish(const char *ASuite)
    {
        // The suite name is part of the file name, so suites running at the same time do not
        // overwrite each other: Finish("MapWindow") writes command-press-MapWindow.txt one
        // directory above the binary directory.
        const QString out = QDir(kvtest::binDir())
                                .absoluteFilePath(QStringLiteral("../command-press-%1.txt").arg(QLatin1String(ASuite)));
        EXPECT_TRUE(press->Write(out)) << out.toStdString();
        // Without this a walk that found no command to press would pass, having no faults either.
        EXPECT_GT(press->Rows().size(), 0u);
        EXPECT_TRUE(press->Faults().isEmpty()) << press->Faults().size() << " faults:\n"
                                               << press->Faults().join(QLatin1Char('\n')).toStdString();
    }

    // Null until Start(); released in TearDown() after press.
    std::unique_ptr<TfMain> main;
    // Plain pointers, not owned here. A pressed command may delete the object behind one, so ask
    // InScene() before using it.
    std::vector<TekKvObject *> objects;
    // Set by Start(). The deletion test drops it for a moment so that the fixture answers the
    // questions itself.
    std::unique_ptr<TCommandPress> press;
    // The windows AfterPress must leave open: those there at the start, and each window
    // PressWindow() is walking.
    QList<QWidget *> keep;
    TWebOpener oldOpener;
};

// One suite per window, so that the test runner spreads them.
class CommandPressMain : public CommandPress
{
};
// The object manager's popups, one suite for each part of the object kinds.
class CommandPressPopups : public CommandPress
{
protected:
    // Presses the popup of every object kind of the part APart (counted from
    // 0) of AParts, the object selected.
    void PressPopups(std::size_t APart, std::size_t AParts, const char *ASuite)
    {
        // Every part builds the complete project and then presses only its own slice of the
        // objects, so the parts do not depend on each other and can run in any order.
        Start();
        TekKalvoraManagerMenus *menus = main->KalvoraManager()->Menus();
        const std::size_t n = objects.size();
        // Multiplying before dividing spreads the remainder, and the end of one part is computed
        // just as the start of the next, so no object is left out or pressed twice. With 20
        // objects and 3 parts the ranges are 0 to 5, 6 to 12 and 13 to 19.
        for (std::size_t i = n * APart / AParts; i < n * (APart + 1) / AParts; ++i) {
            TekKvObject *o = objects[i];
            // A command pressed for an earlier object may have deleted this one, so the check
            // comes before its first use.
            if (!InScene(o))
                continue;
            const QString cls = o->ClassName();
            Select(o);
            // Maps have a popup of their own. Its commands are gathered after Select(), which has
            // brought their enabled states in line with this object.
            QMenu *popup = o->OwnObjectType() == TekKvObjectType::otMap ? menus->pumMap() : menus->pumObject();
            press->Press(QStringLiteral("object popup"), cls, WalkCommandsOf(popup));
        }
        Finish(ASuite);
    }
};
class CommandPressPopups1 : public CommandPressPopups
{
};
class CommandPressPopups2 : public CommandPressPopups
{
};
class CommandPressPopups3 : public CommandPressPopups
{
};
class CommandPressDeletion : public CommandPress
{
};

} // namespace

// Plants one command that is held in many places but runs nothing, beside two that work, and
// expects exactly the first to be reported. Then it does the same with plain buttons.
TEST(CommandWalkCheck, AnEnabledCommandWithoutAHandlerIsReported)
{
    QWidget window;
    QMenuBar bar(&window);
    QMenu *menu = bar.addMenu(QStringLiteral("File"));
    QMenu second;
    QToolBar tools(&window);
    QActionGroup group(&window);
    QAction *inert = PlantCommand(window, *menu, tools, group, QStringLiteral("aPlantedInert"));
    // The inert command goes into every kind of holder: two menus, a tool bar, a group, a tool
    // button and the menu bar itself. Each makes connections of its own, and none of them may pass
    // for a handler.
    second.addAction(inert);
    QToolButton button(&window);
    button.setDefaultAction(inert);
    bar.addAction(inert);
    QAction *working = PlantCommand(window, *menu, tools, group, QStringLiteral("aPlantedWorking"));
    int runs = 0;
    QObject::connect(working, &QAction::triggered, &window, [&runs] { ++runs; });
    // Connected through toggled only, to show that a checkable command counts as handled without a
    // receiver on triggered.
    auto *toggle = new QAction(QStringLiteral("Toggle"), &window);
    toggle->setObjectName(QStringLiteral("aPlantedToggle"));
    toggle->setCheckable(true);
    menu->addAction(toggle);
    QObject::connect(toggle, &QAction::toggled, &window, [](bool) {});

    EXPECT_FALSE(WalkHasOwnHandler(inert));
    EXPECT_TRUE(WalkHasOwnHandler(working));
    EXPECT_TRUE(WalkHasOwnHandler(toggle));
    TCommandWalk walk;
    walk.Check(QStringLiteral("planted"), QString(), WalkCommandsOf(&window));
    // An ASSERT, because front() below needs a list that is not empty. Exactly one fault also
    // means that the working command and the toggle passed.
    ASSERT_EQ(walk.Faults().size(), 1) << walk.Faults().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(walk.Faults().front().contains(QStringLiteral("aPlantedInert: enabled and runs nothing")))
        << walk.Faults().front().toStdString();
    // One run after one trigger shows that the checks above only looked at the connections and did
    // not run the command.
    working->trigger();
    EXPECT_EQ(runs, 1);
    // The same for a window whose commands are buttons.
    QWidget form;
    auto *inertButton = new QPushButton(QStringLiteral("Export"), &form);
    auto *workingButton = new QPushButton(QStringLiteral("Search"), &form);
    QObject::connect(workingButton, &QPushButton::clicked, &form, [&runs] { ++runs; });
    // CheckButtons() judges shown buttons only, and a child button is not visible until its window
    // is shown.
    form.show();
    TCommandWalk buttons;
    buttons.CheckButtons(QStringLiteral("planted"), QString(), &form);
    ASSERT_EQ(buttons.Faults().size(), 1) << buttons.Faults().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(buttons.Faults().front().contains(QStringLiteral("\"Export\": enabled and runs nothing")));
    // Once disabled, the same button is no fault: the rule is about enabled buttons. A new walk is
    // needed because faults add up within one object.
    inertButton->setEnabled(false);
    TCommandWalk again;
    again.CheckButtons(QStringLiteral("planted"), QString(), &form);
    EXPECT_TRUE(again.Faults().isEmpty());
}

// In a window whose commands say why they are disabled, a shown command
// disabled with no tool tip, or its caption as the tool tip, is reported; a
// hidden one and one with its reason are not.
TEST(CommandWalkCheck, ADisabledCommandThatDoesNotSayWhyIsReportedWhereReasonsAreDue)
{
    // Plants the four cases in one window and walks it twice, without and with the demand for
    // reasons, so that the difference comes from RequireStateReasons() alone.
    QWidget window;
    QMenuBar bar(&window);
    QMenu *menu = bar.addMenu(QStringLiteral("File"));
    QToolBar tools(&window);
    QActionGroup group(&window);
    struct Case
    {
        const char *Name;
        const char *ToolTip;
        bool Visible;
        bool Fault;
    };
    // The first case sets no tool tip, but QAction::toolTip() then returns one made from the
    // caption without its "...", here "aNoTip". The second sets the caption itself, dots included.
    // Both forms have to count as giving no reason.
    const Case cases[] = {
        {"aNoTip", nullptr, true, true},
        {"aCaptionTip", "aCaptionTip...", true, true},
        {"aReason", "Select points first", true, false},
        {"aHidden", nullptr, false, false},
    };
    for (const Case &c : cases) {
        QAction *a = PlantCommand(window, *menu, tools, group, QString::fromLatin1(c.Name));
        a->setText(QString::fromLatin1(c.Name) + QStringLiteral("..."));
        // With a handler the command is not one without work, so the fault for commands that name
        // no missing capability stays out of this test.
        QObject::connect(a, &QAction::triggered, &window, [] {});
        if (c.ToolTip)
            a->setToolTip(QString::fromLatin1(c.ToolTip));
        a->setVisible(c.Visible);
        a->setEnabled(false);
    }
    // Without the demand the same four commands give no fault: the rule holds only for windows
    // that are listed.
    TCommandWalk relaxed;
    relaxed.Check(QStringLiteral("planted"), QString(), WalkCommandsOf(&window));
    EXPECT_TRUE(relaxed.Faults().isEmpty()) << relaxed.Faults().join(QLatin1Char('\n')).toStdString();
    TCommandWalk walk;
    // The name must equal the one passed to Check(); the match is by window name, not by widget.
    walk.RequireStateReasons({QStringLiteral("planted")});
    walk.Check(QStringLiteral("planted"), QString(), WalkCommandsOf(&window));
    const QString faults = walk.Faults().join(QLatin1Char('\n'));
    // Tests both directions: the fault must be there for the first two cases and must be absent
    // for the other two.
    for (const Case &c : cases)
        EXPECT_EQ(faults.contains(QString::fromLatin1(c.Name) + QStringLiteral(": disabled without a tool tip")),
                  c.Fault)
            << c.Name << "\n"
            << faults.toStdString();
}

TEST(CommandWalkCheck, StaleAndLiteralReasonsAreReported)
{
    // A reference to the shared table, so what is declared here is seen by KvBindCommand() and by
    // the walk alike. Only the first capability is provided; the second stays missing throughout.
    TekKvCapabilities &table = KvCapabilities();
    const QString present = QStringLiteral("WalkPlantedPresent");
    const QString absent = QStringLiteral("WalkPlantedAbsent");
    table.Declare(present, QStringLiteral("the planted present part"));
    table.Declare(absent, QStringLiteral("the planted absent part"));
    table.Provide(present);
    struct Case
    {
        const char *What;
        // Brings a fresh action into the state under test; the walk then sees it as a window would
        // have left it.
        std::function<void(QAction *)> Plant;
        const char *Fault; // empty: no fault
    };
    // Each case but the last breaks one rule; the last one is a correct binding and shows that the
    // walk does not report everything that is disabled.
    const Case cases[] = {
        {"a literal reason, not from the table",
         [](QAction *a) {
             // This text is word for word the reason the table itself gives for the absent part,
             // as the last case expects it. It is still a fault, because the action was never
             // bound: the wording alone does not make a reason the table's.
             a->setEnabled(false);
             a->setToolTip(QStringLiteral("Not available in this version: needs the planted absent part"));
         },
         "a reason not from the capability table"},
        {"a reason naming a capability that exists",
         [&](QAction *a) {
             // Binding to the absent part gives a real reason; the property is then changed to
             // name the present part. The command now claims to lack something that exists, as
             // after a capability was added and the command not bound again.
             KvBindCommand(a, {absent});
             a->setProperty(KvNeedsProperty(), QStringList{present});
         },
         "the reason names capabilities that exist"},
        {"a tool tip other than the table's reason",
         [&](QAction *a) {
             KvBindCommand(a, {absent});
             a->setToolTip(QStringLiteral("Coming soon"));
         },
         "the tool tip is not the table's reason"},
        {"enabled though a capability is missing",
         [&](QAction *a) {
             // The handler is connected so that the command does run something; what remains wrong
             // is that it is enabled although a capability it needs is missing.
             KvBindCommand(a, {absent});
             QObject::connect(a, &QAction::triggered, a, [] {});
             a->setEnabled(true);
         },
         "enabled though it needs WalkPlantedAbsent"},
        {"disabled without work or reason", [](QAction *a) { a->setEnabled(false); },
         "disabled, runs nothing and names no missing capability"},
        {"bound to what is missing: the table's reason",
         [&](QAction *a) {
             // Needs two capabilities, of which one exists. The tool tip must name only the absent
             // one, "needs the planted absent part".
             KvBindCommand(a, {absent, present});
         },
         ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        QWidget window;
        QMenu menu(&window);
        auto *a = new QAction(QStringLiteral("Planted"), &window);
        a->setObjectName(QStringLiteral("aPlanted"));
        menu.addAction(a);
        c.Plant(a);
        TCommandWalk walk;
        // The action is passed directly, so this test does not depend on how WalkCommandsOf()
        // collects commands.
        walk.Check(QStringLiteral("planted"), QString(), {a});
        if (!*c.Fault) {
            EXPECT_TRUE(walk.Faults().isEmpty()) << walk.Faults().join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(a->toolTip(), QStringLiteral("Not available in this version: needs the planted absent part"));
            continue;
        }
        ASSERT_FALSE(walk.Faults().isEmpty());
        // Searches all faults for the expected text, since one planted state may break more than
        // one rule.
        EXPECT_TRUE(walk.Faults().join(QLatin1Char('\n')).contains(QString::fromLatin1(c.Fault)))
            << walk.Faults().join(QLatin1Char('\n')).toStdString();
    }
    // The same on a form's buttons.
    {
        // The form is never shown, and its buttons are reported all the same: CheckWidgets(),
        // unlike CheckButtons(), does not depend on the window being visible.
        QWidget form;
        auto *literal = new QPushButton(QStringLiteral("Export"), &form);
        literal->setEnabled(false);
        literal->setToolTip(QStringLiteral("Export is not part of this build yet"));
        auto *stale = new QPushButton(QStringLiteral("Edit"), &form);
        KvBindCommand(stale, {absent});
        stale->setProperty(KvNeedsProperty(), QStringList{present});
        auto *bound = new QPushButton(QStringLiteral("Pick"), &form);
        KvBindCommand(bound, {absent});
        TCommandWalk walk;
        walk.CheckWidgets(QStringLiteral("planted"), QString(), &form);
        const QString faults = walk.Faults().join(QLatin1Char('\n'));
        // Exactly two: the literal and the stale reason. "Pick" is bound to what is missing and
        // carries the table's own reason, so it adds none.
        EXPECT_EQ(walk.Faults().size(), 2) << faults.toStdString();
        EXPECT_TRUE(faults.contains(QStringLiteral("\"Export\": a reason not from the capability table")))
            << faults.toStdString();
        EXPECT_TRUE(faults.contains(QStringLiteral("\"Edit\": the reason names capabilities that exist")))
            << faults.toStdString();
    }
    // Takes the planted capability back, because the table is shared and outlives this test; the
    // two declarations stay.
    table.Provide(present, false);
}

// One walk object collects rows and faults over all selections and windows, and the faults are
// tested only at the end, so a single run lists everything that is wrong. For each object the
// windows it opens are found by comparing with those open before, checked, and closed again before
// the next object.
TEST_F(CommandWalk, EveryCommandOfEveryWindowRunsOrNamesWhatIsMissing)
{
    auto main = StartMain();
    TekKalvoraManagerTree *tree = main->KalvoraManager();
    QStringList failed;
    const std::vector<TekKvObject *> objects = OneOfEveryClass(*main, failed);
    // A class that cannot be made fails the test here, since its commands would otherwise go
    // unwalked without notice.
    EXPECT_TRUE(failed.isEmpty()) << failed.join(QLatin1Char('\n')).toStdString();
    ASSERT_FALSE(objects.empty());
    QList<TfViewer *> viewers = ViewerWindows(main->MdiArea());
    ASSERT_FALSE(viewers.isEmpty());

    TCommandWalk walk;
    // These names must be what WalkWindowName() returns for the windows. The main window and the
    // viewer are not listed, so their disabled commands need not explain themselves by a tool tip.
    walk.RequireStateReasons({QStringLiteral("TfKvMapWindow"), QStringLiteral("TfKvGridEditorForm"),
                              QStringLiteral("TfKvVoxelsEditorForm"), QStringLiteral("TfKvYZPointsEditorForm"),
                              QStringLiteral("TfKvFenceProfileWindow")});
    // The states are updated before they are read, as they follow the selection. The viewer is
    // checked under a name of its own, so its rows and faults can be told from the main window's.
    auto walkMain = [&](const QString &ASelection) {
        main->EnableDisable(true);
        viewers[0]->UpdateActions();
        walk.Check(QStringLiteral("main window"), ASelection, WalkCommandsOf(main.get()));
        walk.CheckWidgets(QStringLiteral("main window"), ASelection, main.get());
        walk.Check(QStringLiteral("viewer"), ASelection, WalkCommandsOf(viewers[0]));
    };
    // The states without an ordinary object come first: nothing selected, then each of the two
    // roots.
    tree->ClearObjectSelection();
    walkMain(QStringLiteral("nothing"));
    for (TekKvObject *s : {static_cast<TekKvObject *>(main->Kalvora()->KvRootObject()),
                           static_cast<TekKvObject *>(main->Kalvora()->KvRootMap())}) {
        tree->ClearObjectSelection();
        tree->SelectNode(tree->NodeOfObject(s), false);
        walkMain(s->ClassName());
    }
    // Each object selected, then its editors and windows opened: the
    // property form (a modal form is walked while it is shown), the edit
    // session's editor, the point, grid and voxel editors, the profile and map
    // windows.
    answer = TModalResult::mrNo;
    QString selected;
    // A modal form is checked while it is shown and then rejected, so the walk does not accept its
    // values. The handler refers to local variables of this test, so it is removed again after the
    // loop.
    onDialog = [&](QDialog &d) {
        walk.Check(WalkWindowName(&d), selected, WalkCommandsOf(&d));
        walk.CheckWidgets(WalkWindowName(&d), selected, &d);
        return int(QDialog::Rejected);
    };
    for (TekKvObject *o : objects) {
        const QString cls = o->ClassName();
        selected = cls;
        tree->ClearObjectSelection();
        tree->SelectNode(tree->NodeOfObject(o), false);
        walkMain(cls);
        // Taken after the selection and before anything is opened, so whatever is visible later
        // and not in this list belongs to this object.
        const QList<QWidget *> before = OpenWindows(main.get());
        std::vector<std::unique_ptr<QWidget>> editors;
        // An exception from one object's editors becomes a failure with its class name; the checks
        // and the closing below still run, and the other objects get their turn.
        try {
            o->ShowEditor();
            // The property form (placed in the main window's work area).
            if (auto *form = qobject_cast<QWidget *>(o->Editor())) {
                // The property form sits inside the main window and is no top-level window, so the
                // loop over OpenWindows() would miss it.
                walk.Check(WalkWindowName(form), cls, WalkCommandsOf(form));
                walk.CheckWidgets(WalkWindowName(form), cls, form);
            }
            if (TekKalvoraEditor *editor = KalvoraEditor(); editor && editor->IsEditable(o))
                editor->StartSession(o);
            if (auto *profile = dynamic_cast<TekKvFenceProfile *>(o);
                profile && TekKvFenceProfile::HasProfileWindowFactory())
                profile->SetProfileWindowVisible(true);
            if (o->OwnObjectType() == TekKvObjectType::otMap)
                o->SetVisible(true);
            // The point, voxel and grid editors are made here directly and without a parent, which
            // makes them top-level windows that OpenWindows() finds. An object may match more than
            // one of these tests and then gets an editor for each.
            if (auto *points = dynamic_cast<TekKvXYZPoints *>(o)) {
                auto form = std::make_unique<TfKvYZPointsEditorForm>(nullptr);
                form->SetKvXYZPoints(points);
                editors.push_back(std::move(form));
            }
            if (auto *voxels = dynamic_cast<TekKvVoxels *>(o)) {
                auto form = std::make_unique<TfKvVoxelsEditorForm>(nullptr);
                form->SetKvVoxels(voxels);
                editors.push_back(std::move(form));
            }
            // The test is for the interface and not for one class, so every object that offers a
            // grid gets the grid editor.
            if (dynamic_cast<IekKvGridObject *>(o)) {
                auto form = std::make_unique<TfKvGridEditorForm>(nullptr);
                form->SetEditedObject(o);
                editors.push_back(std::move(form));
            }
            for (const auto &e : editors)
                e->show();
        } catch (const std::exception &e) {
            ADD_FAILURE() << cls.toStdString() << ": " << e.what();
        }
        // Runs after the try block, so the windows opened before an exception are checked as well.
        pump();
        main->EnableDisable(true);
        for (QWidget *w : OpenWindows(main.get())) {
            if (before.contains(w))
                continue;
            walk.Check(WalkWindowName(w), cls, WalkCommandsOf(w));
            walk.CheckWidgets(WalkWindowName(w), cls, w);
        }
        // Each form lets go of its object before it is destroyed; the sessions, the profile window
        // and the map window are ended after that.
        for (auto &e : editors) {
            e->hide();
            if (auto *points = dynamic_cast<TfKvYZPointsEditorForm *>(e.get()))
                points->SetKvXYZPoints(nullptr);
            if (auto *voxels = dynamic_cast<TfKvVoxelsEditorForm *>(e.get()))
                voxels->SetKvVoxels(nullptr);
            if (auto *grid = dynamic_cast<TfKvGridEditorForm *>(e.get()))
                grid->SetEditedObject(nullptr);
        }
        editors.clear();
        if (TekKalvoraEditor *editor = KalvoraEditor())
            editor->StopAllSessions();
        if (auto *profile = dynamic_cast<TekKvFenceProfile *>(o))
            profile->SetProfileWindowVisible(false);
        if (o->OwnObjectType() == TekKvObjectType::otMap)
            o->SetVisible(false);
        // Closes what the object opened by other ways, so that it does not count as already open
        // for the next object and escape the check.
        for (QWidget *w : OpenWindows(main.get()))
            if (!before.contains(w))
                w->close();
        pump();
        // Closed windows that wait for deleteLater() are deleted here and do not pile up over the
        // objects.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The handler refers to walk and selected, which end with this test, so it must not stay
    // behind.
    onDialog = {};
    // The names of the walked windows, each once, in the order they were first met.
    QStringList windows;
    for (const TCommandWalk::TRow &r : walk.Rows())
        if (!windows.contains(r.Window))
            windows << r.Window;
    // Puts the list into the test's result report, where a window that is no longer walked can be
    // noticed.
    RecordProperty("windows", windows.join(QLatin1Char(',')).toStdString());
    std::cout << "walked windows: " << windows.join(QStringLiteral(", ")).toStdString() << "\n";
    const QString out = QDir(kvtest::binDir()).absoluteFilePath(QStringLiteral("../command-walk.txt"));
    EXPECT_TRUE(walk.Write(out)) << out.toStdString();
    // Guards against passing because nothing was walked at all.
    EXPECT_GT(walk.Rows().size(), 0u);
    EXPECT_TRUE(walk.Faults().isEmpty()) << walk.Faults().size() << " faults:\n"
                                         << walk.Faults().join(QLatin1Char('\n')).toStdString();
}

// The pressing walk itself: a command that throws, one that shows an error
// that is no refusal, and one whose dialog is answered both ways.
TEST(CommandPressCheck, ACommandThatThrowsOrShowsAnErrorFailsTheWalk)
{
    QWidget window;
    QMenu menu(&window);
    // Makes one command that is owned by the window and known by its name. The work is copied into
    // the handler, because the parameter is gone by the time the command is pressed.
    auto add = [&](const QString &AName, std::function<void()> AWork) {
        auto *a = new QAction(AName, &window);
        a->setObjectName(AName);
        menu.addAction(a);
        QObject::connect(a, &QAction::triggered, &window, [AWork] { AWork(); });
        return a;
    };
    // The exception is reported in one of two ways, as an error message or as one that left the
    // command; the test below accepts either.
    add(QStringLiteral("aPlantedThrows"), [] { throw kv::EKvError(QStringLiteral("planted failure")); });
    add(QStringLiteral("aPlantedError"),
        [] { AskUser(QStringLiteral("Access violation at address 0"), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}); });
    // Also an error message, but its text is a documented refusal: the press gets its row and no
    // fault.
    add(QStringLiteral("aPlantedRefusal"),
        [] { AskUser(QStringLiteral("Segy profile can not be edited"), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}); });
    QStringList answers;
    // The dialog runs its own event loop through exec(), so it is answered by the walk's timer and
    // not by a modal handler. Because a dialog came, the command is pressed a second time, and the
    // list records how each one ended.
    add(QStringLiteral("aPlantedDialog"), [&] {
        QDialog d;
        QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
        QObject::connect(&box, &QDialogButtonBox::accepted, &d, &QDialog::accept);
        QObject::connect(&box, &QDialogButtonBox::rejected, &d, &QDialog::reject);
        answers << (d.exec() == QDialog::Accepted ? QStringLiteral("ok") : QStringLiteral("cancel"));
    });
    // Its name is one the walk does not press. This handler and that of the disabled command
    // throw, so pressing either would add a fault beyond the two expected.
    add(QStringLiteral("aPlantedDeleteAll"), [] { throw kv::EKvError(QStringLiteral("never pressed")); });
    auto *disabled = add(QStringLiteral("aPlantedDisabled"), [] { throw kv::EKvError(QStringLiteral("disabled")); });
    disabled->setEnabled(false);

    TCommandPress press;
    press.Press(QStringLiteral("planted"), QString(), WalkCommandsOf(&window));
    const QString faults = press.Faults().join(QLatin1Char('\n'));
    // The throwing command and the one with the unexpected error; the refusal, the dialog, the
    // skipped and the disabled command add nothing.
    EXPECT_EQ(press.Faults().size(), 2) << faults.toStdString();
    EXPECT_TRUE(faults.contains(QStringLiteral("aPlantedThrows: an error message: planted failure"))
                || faults.contains(QStringLiteral("aPlantedThrows: an exception left the command: planted failure")))
        << faults.toStdString();
    EXPECT_TRUE(faults.contains(QStringLiteral("aPlantedError: an error message: Access violation")))
        << faults.toStdString();
    // Compares the order too: Cancel must come first, and OK in the second pass.
    EXPECT_EQ(answers, (QStringList{QStringLiteral("cancel"), QStringLiteral("ok")}));
    QStringList rows;
    for (const TCommandPress::TRow &r : press.Rows())
        rows << r.Name + QLatin1Char(' ') + r.Pass;
    // A skipped command still gets a row, so the written list shows that it was left out; a
    // disabled one gets no row, as the last check here expects.
    EXPECT_TRUE(rows.contains(QStringLiteral("aPlantedDeleteAll skipped")))
        << rows.join(QLatin1Char(',')).toStdString();
    // The message box counts as something to answer, so the refused command went through the OK
    // pass too.
    EXPECT_TRUE(rows.contains(QStringLiteral("aPlantedRefusal ok"))) << rows.join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(rows.join(QLatin1Char(',')).contains(QStringLiteral("aPlantedDisabled")));
}

// The main window's and the viewer's commands with nothing, the root
// "Objects" and the root "Maps" selected.
TEST_F(CommandPressMain, MainWindowAndViewer)
{
    Start();
    QList<TfViewer *> viewers = ViewerWindows(main->MdiArea());
    ASSERT_FALSE(viewers.isEmpty());
    // A pressed command may close the viewer. The pointer then turns null, and the remaining
    // rounds press the main window only.
    QPointer<TfViewer> viewer = viewers[0];
    for (const QString &s :
         {QStringLiteral("nothing"), QStringLiteral("TekKvRootObject"), QStringLiteral("TekKvRootMap")}) {
        // Any other name, here "nothing", gives a null pointer, which Select() takes as an empty
        // selection. The casts bring the branches to one type.
        Select(s == QLatin1String("TekKvRootObject") ? static_cast<TekKvObject *>(main->Kalvora()->KvRootObject())
               : s == QLatin1String("TekKvRootMap")  ? static_cast<TekKvObject *>(main->Kalvora()->KvRootMap())
                                                     : nullptr);
        // The commands are gathered anew in every round, since the presses of the round before may
        // have added or deleted some.
        press->Press(QStringLiteral("main window"), s, WalkCommandsOf(main.get()));
        if (viewer)
            press->Press(QStringLiteral("viewer"), s, WalkCommandsOf(viewer));
    }
    Finish("MainWindowAndViewer");
}

// A command planted in the main window's first menu that throws: through
// the window's own error handling (an error box) and straight out of its
// handler, the walk reports both.
TEST_F(CommandPressMain, APlantedCommandThatThrowsInTheMainWindowFailsTheWalk)
{
    // Finish() is not called here, because this test expects faults in the walk.
    Start();
    // Relies on the first entry of the menu bar having a menu, which the next line asserts.
    QMenu *first = main->menuBar()->actions().front()->menu();
    ASSERT_NE(first, nullptr);
    auto *handled = first->addAction(QStringLiteral("Planted Handled"));
    handled->setObjectName(QStringLiteral("aPlantedHandled"));
    // RunCommand() turns the exception into an error box, so the walk hears of it as an error
    // message and not as an exception.
    QObject::connect(handled, &QAction::triggered, main.get(), [this] {
        main->RunCommand(QStringLiteral("aPlantedHandled"),
                         [] { throw kv::EKvError(QStringLiteral("planted fault")); });
    });
    auto *thrown = first->addAction(QStringLiteral("Planted Thrown"));
    thrown->setObjectName(QStringLiteral("aPlantedThrown"));
    // Throws past the window's error handling, so the walk itself has to catch it and report it in
    // different words.
    QObject::connect(thrown, &QAction::triggered, main.get(),
                     [] { throw kv::EKvError(QStringLiteral("planted escape")); });
    // Only the two planted commands are pressed, so the count of two faults below does not depend
    // on the window's own commands.
    press->Press(QStringLiteral("main window"), QStringLiteral("nothing"), {handled, thrown});
    const QString faults = press->Faults().join(QLatin1Char('\n'));
    EXPECT_EQ(press->Faults().size(), 2) << faults.toStdString();
    EXPECT_TRUE(faults.contains(QStringLiteral("aPlantedHandled: an error message: planted fault")))
        << faults.toStdString();
    EXPECT_TRUE(faults.contains(QStringLiteral("aPlantedThrown: an exception left the command: planted escape")))
        << faults.toStdString();
}

// The object manager's popup of each object kind, the object selected, in
// three parts of the kinds.
TEST_F(CommandPressPopups1, ObjectManagerPopupsOfTheFirstKinds)
{
    PressPopups(0, 3, "ObjectManagerPopups1");
}

TEST_F(CommandPressPopups2, ObjectManagerPopupsOfTheMiddleKinds)
{
    PressPopups(1, 3, "ObjectManagerPopups2");
}

TEST_F(CommandPressPopups3, ObjectManagerPopupsOfTheLastKinds)
{
    PressPopups(2, 3, "ObjectManagerPopups3");
}

namespace {

// The windows of one object: its profile window, map window or editor.
class CommandPressWindows : public CommandPress
{
protected:
    // Presses the commands of the window, the object selected. A command
    // that closes the window (its "Close") is followed by the window opened
    // again through AReopen, and the walk goes on with the commands not yet
    // pressed.
    void PressWindow(const QString &AName, TekKvObject *AObject, QWidget *AWindow,
                     const std::function<QWidget *()> &AReopen = {})
    {
        // Also catches a window that could not be opened: the tests pass the result of their
        // reopening function straight in.
        ASSERT_NE(AWindow, nullptr) << AName.toStdString();
        Select(AObject);
        // Guarded, because a command may delete the window and not just close it.
        QPointer<QWidget> window(AWindow);
        // Remembers names and not pointers: after reopening, the same commands may be new action
        // objects.
        QStringList pressed;
        // A round lasts until a command closes the window. If the second of four commands closes
        // it, round 0 presses two, the window is opened again, and round 1 skips those two and
        // presses the others. The limit keeps the loop finite.
        for (int round = 0; round < 10 && window; ++round) {
            window->show();
            pump();
            // Without this AfterPress, which also runs before each press, would take the window
            // for one left open by a command and close it.
            keep << window.data();
            std::vector<QPointer<QAction>> commands;
            for (QAction *a : WalkCommandsOf(window))
                commands.emplace_back(a);
            for (const QPointer<QAction> &a : commands) {
                // Tested before each command, as the one before may have closed the window or
                // deleted actions; the list gathered for this round is then out of date.
                if (!a || !window || !window->isVisible())
                    break;
                // Commands without an object name are known by their caption. Two commands of the
                // same name count as one and are pressed once.
                const QString name = a->objectName().isEmpty() ? a->text() : a->objectName();
                if (pressed.contains(name))
                    continue;
                // Noted before the press: a command that closes the window would otherwise be met
                // again in the next round and end that one too.
                pressed << name;
                press->PressOne(AName, AObject->ClassName(), a);
            }
            // The window outlived all its commands, so nothing is left to press.
            if (window && window->isVisible())
                break;
            // Without AReopen the pointer becomes null and the walk of this window ends here.
            window = AReopen ? AReopen() : nullptr;
        }
    }
};

} // namespace

TEST_F(CommandPressWindows, ProfileWindow)
{
    Start();
    auto *profile = First<TekKvFenceProfile>();
    ASSERT_NE(profile, nullptr);
    // The program must have installed a maker of profile windows; without one there would be no
    // window to press.
    ASSERT_TRUE(TekKvFenceProfile::HasProfileWindowFactory());
    profile->SetProfileWindowVisible(true);
    pump();
    const auto reopen = [profile] {
        profile->SetProfileWindowVisible(true);
        return qobject_cast<QWidget *>(profile->ProfileWindow());
    };
    // The same function opens the window for the first round and opens it again after its "Close".
    PressWindow(QStringLiteral("profile window"), profile, reopen(), reopen);
    Finish("ProfileWindow");
}

TEST_F(CommandPressWindows, MapWindow)
{
    Start();
    auto *map = First<TekKvMap>();
    ASSERT_NE(map, nullptr);
    map->SetVisible(true);
    pump();
    const auto reopen = [map]() -> QWidget * {
        map->SetVisible(true);
        // Gives nullptr when the map has no window of this class, which the assertion in
        // PressWindow() reports.
        return dynamic_cast<TfKvMapWindow *>(map->MapWindow());
    };
    PressWindow(QStringLiteral("map window"), map, reopen(), reopen);
    Finish("MapWindow");
}

TEST_F(CommandPressWindows, PointGridAndVoxelEditors)
{
    // The three editors are created by the test and have no reopening function, so a command that
    // closes one ends the walk of that editor. Each is pressed with its object selected.
    Start();
    auto *points = First<TekKvXYZPoints>();
    ASSERT_NE(points, nullptr);
    auto pointsForm = std::make_unique<TfKvYZPointsEditorForm>(nullptr);
    pointsForm->SetKvXYZPoints(points);
    PressWindow(QStringLiteral("point editor"), points, pointsForm.get());
    // Lets the object go before the next editor is walked, whose commands may change or delete it.
    pointsForm->SetKvXYZPoints(nullptr);

    auto *voxels = First<TekKvVoxels>();
    ASSERT_NE(voxels, nullptr);
    auto voxelsForm = std::make_unique<TfKvVoxelsEditorForm>(nullptr);
    voxelsForm->SetKvVoxels(voxels);
    PressWindow(QStringLiteral("voxel editor"), voxels, voxelsForm.get());
    voxelsForm->SetKvVoxels(nullptr);

    for (TekKvObject *o : objects) {
        if (!dynamic_cast<IekKvGridObject *>(o) || !InScene(o))
            continue;
        // A new editor for each grid object, so no state is carried from one to the next.
        auto gridForm = std::make_unique<TfKvGridEditorForm>(nullptr);
        gridForm->SetEditedObject(o);
        PressWindow(QStringLiteral("grid editor"), o, gridForm.get());
        gridForm->SetEditedObject(nullptr);
    }
    Finish("PointGridAndVoxelEditors");
}

// Every object kind deleted through the object manager while a map window,
// a profile window and the grid editor are open; after each the windows are
// repainted, the mouse wheel turns over the map and another object is
// selected. The windows' own objects go last.
TEST_F(CommandPressDeletion, DeletingEachKindWithTheWindowsOpen)
{
    Start();
    auto *map = First<TekKvMap>();
    auto *profile = First<TekKvFenceProfile>();
    ASSERT_NE(map, nullptr);
    ASSERT_NE(profile, nullptr);
    map->SetVisible(true);
    profile->SetProfileWindowVisible(true);
    // The first object with a grid serves for the open grid editor and is deleted only near the
    // end.
    TekKvObject *gridObject = nullptr;
    for (TekKvObject *o : objects)
        if (dynamic_cast<IekKvGridObject *>(o) && !gridObject)
            gridObject = o;
    ASSERT_NE(gridObject, nullptr);
    // The grid editor as an edit session opens it: the object's own window
    // (an object without a grid starts no session of its own).
    QPointer<TfKvGridEditorForm> gridForm = qobject_cast<TfKvGridEditorForm *>(gridObject->ShowEditorForm());
    ASSERT_FALSE(gridForm.isNull()) << "the object opens the grid editor";
    gridForm->show();
    // The windows are held by guarded pointers, since deleting their objects may delete them too;
    // each is tested before it is repainted.
    QPointer<TfKvMapWindow> mapWindow = dynamic_cast<TfKvMapWindow *>(map->MapWindow());
    ASSERT_FALSE(mapWindow.isNull());
    // A fixed size gives the map area room, so the middle point used for the wheel below lies
    // inside it.
    mapWindow->resize(600, 400);
    mapWindow->show();
    QPointer<QWidget> profileWindow = qobject_cast<QWidget *>(profile->ProfileWindow());
    pump();

    // The three objects whose windows are open go last, so the windows stay open while all the
    // others are deleted; the map, which also gets the wheel, is the very last.
    std::vector<TekKvObject *> order;
    for (TekKvObject *o : objects)
        if (o != map && o != profile && o != gridObject)
            order.push_back(o);
    order.push_back(gridObject);
    order.push_back(profile);
    order.push_back(map);
    QAction *del = main->Action(QStringLiteral("aManagerObjectDelete"));
    ASSERT_NE(del, nullptr);
    QStringList deleted;
    for (TekKvObject *o : order) {
        // An object may have gone together with one deleted before it.
        if (!InScene(o))
            continue;
        // Read before the deletion, because the object cannot be asked afterwards.
        const QString cls = o->ClassName();
        SCOPED_TRACE(cls.toStdString());
        Select(o);
        // Triggering a disabled action does nothing, so without this the failure would show only
        // later, as an object still in the scene.
        ASSERT_TRUE(del->isEnabled());
        answer = TModalResult::mrYes;
        // The fixture's record of messages grows over the whole test, so the errors are counted
        // before and after this deletion and the two numbers compared.
        const size_t errors = std::count(types.begin(), types.end(), TMsgDlgType::mtError);
        // The questions go to the fixture's answer (Yes) here.
        press.reset();
        del->trigger();
        pump();
        // A new walk takes over the questions and dialogs again for the repainting and selecting
        // below.
        press = std::make_unique<TCommandPress>();
        onDialog = [this](QDialog &d) { return press->AnswerDialog(d); };
        // Safe to ask after the deletion, since only the address is compared.
        EXPECT_FALSE(InScene(o));
        EXPECT_EQ(std::count(types.begin(), types.end(), TMsgDlgType::mtError), long(errors))
            << asked.join(QLatin1Char('\n')).toStdString();
        deleted << cls;
        // And go on: repaint, turn the wheel over the map, select.
        main->repaint();
        if (mapWindow) {
            // One wheel step forward and one back over the middle of the map, sent directly, so
            // the map handles both before the loop goes on to the next deletion.
            QWidget *canvas = mapWindow->Canvas();
            const QPointF mid(canvas->width() / 2.0, canvas->height() / 2.0);
            for (int delta : {120, -120}) {
                QWheelEvent wheel(mid, canvas->mapToGlobal(mid), QPoint(), QPoint(0, delta), Qt::NoButton,
                                  Qt::NoModifier, Qt::NoScrollPhase, false);
                QApplication::sendEvent(canvas, &wheel);
            }
            mapWindow->repaint();
        }
        if (profileWindow)
            profileWindow->repaint();
        if (gridForm)
            gridForm->repaint();
        // Selects an object that is still there, so the tree and the commands have to work on the
        // scene without the deleted one.
        Select(main->Kalvora()->KvRootObject());
        pump();
    }
    std::cout << "deleted: " << deleted.join(QStringLiteral(", ")).toStdString() << "\n";
    // Objects that went with others are not counted, so the number may be lower than that of the
    // classes; this only makes sure that the loop really deleted something.
    EXPECT_GE(deleted.size(), 3);
}
