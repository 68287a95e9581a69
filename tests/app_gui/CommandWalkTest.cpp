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
#include "kvFenceProfile.h"
#include "kvGridEditorForm.h"
#include "kvGridEditor.h"
#include "kvKalvora.h"
#include "kvKalvoraManagerTree.h"
#include "kvMainForm.h"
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
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QWidget>

#include <iostream>

namespace {

class CommandWalk : public AppFixture
{
protected:
    // What the program installs before its main window.
    void SetUp() override
    {
        AppFixture::SetUp();
        InstallDatasetsInProgram();
        RegisterGeoDatasetClasses();
        InstallSourcesInProgram();
        InstallSourceDialogs();
    }
    void TearDown() override
    {
        RemoveDatasetsFromProgram();
        RemoveSourcesFromProgram();
        AppFixture::TearDown();
    }
    std::unique_ptr<TfMain> StartMain()
    {
        onDialog = [](QDialog &d) {
            if (auto *w = qobject_cast<TfWelcome *>(&d)) {
                w->FillProjectList();
                return w->AcceptChoice() ? int(QDialog::Accepted) : int(QDialog::Rejected);
            }
            return int(QDialog::Rejected);
        };
        auto main = std::make_unique<TfMain>();
        main->LoadTimerTimer();
        pump();
        onDialog = {};
        return main;
    }
    // One object of every class the program can make, under the objects root
    // (maps under the maps root); the classes whose objects could not be made
    // as plain children are noted.
    std::vector<TekKvObject *> OneOfEveryClass(TfMain &AMain, QStringList &AFailed)
    {
        std::vector<TekKvObject *> made;
        TekKalvora *scene = AMain.Kalvora();
        for (const QString &cls : KvObjectClasses().ClassNames()) {
            if (!KvObjectClasses().CanCreate(cls) || cls == QLatin1String("TekKvRootObject")
                || cls == QLatin1String("TekKvRootMap"))
                continue;
            TekKvObject *parent = cls == QLatin1String("TekKvMap") ? static_cast<TekKvObject *>(scene->KvRootMap())
                                                                   : static_cast<TekKvObject *>(scene->KvRootObject());
            try {
                TekKvObject *o = CreateKvObjectByClassName(cls, parent);
                if (!o) {
                    AFailed << cls;
                    continue;
                }
                o->SetDisplayName(QStringLiteral("Walk ") + cls);
                parent->AddChild(o);
                made.push_back(o);
            } catch (const std::exception &e) {
                AFailed << cls + QStringLiteral(": ") + QString::fromUtf8(e.what());
            }
        }
        AMain.KalvoraManager()->RefreshTree();
        pump();
        return made;
    }
    static QList<QWidget *> OpenWindows(const QWidget *AMain)
    {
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
    auto *a = new QAction(AName, &AWindow);
    a->setObjectName(AName);
    AMenu.addAction(a);
    ABar.addAction(a);
    AGroup.addAction(a);
    return a;
}

} // namespace

TEST(CommandWalkCheck, AnEnabledCommandWithoutAHandlerIsReported)
{
    QWidget window;
    QMenuBar bar(&window);
    QMenu *menu = bar.addMenu(QStringLiteral("File"));
    QMenu second;
    QToolBar tools(&window);
    QActionGroup group(&window);
    QAction *inert = PlantCommand(window, *menu, tools, group, QStringLiteral("aPlantedInert"));
    second.addAction(inert);
    QToolButton button(&window);
    button.setDefaultAction(inert);
    bar.addAction(inert);
    QAction *working = PlantCommand(window, *menu, tools, group, QStringLiteral("aPlantedWorking"));
    int runs = 0;
    QObject::connect(working, &QAction::triggered, &window, [&runs] { ++runs; });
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
    ASSERT_EQ(walk.Faults().size(), 1) << walk.Faults().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(walk.Faults().front().contains(QStringLiteral("aPlantedInert: enabled and runs nothing")))
        << walk.Faults().front().toStdString();
    working->trigger();
    EXPECT_EQ(runs, 1);
    // The same for a window whose commands are buttons.
    QWidget form;
    auto *inertButton = new QPushButton(QStringLiteral("Export"), &form);
    auto *workingButton = new QPushButton(QStringLiteral("Search"), &form);
    QObject::connect(workingButton, &QPushButton::clicked, &form, [&runs] { ++runs; });
    form.show();
    TCommandWalk buttons;
    buttons.CheckButtons(QStringLiteral("planted"), QString(), &form);
    ASSERT_EQ(buttons.Faults().size(), 1) << buttons.Faults().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(buttons.Faults().front().contains(QStringLiteral("\"Export\": enabled and runs nothing")));
    inertButton->setEnabled(false);
    TCommandWalk again;
    again.CheckButtons(QStringLiteral("planted"), QString(), &form);
    EXPECT_TRUE(again.Faults().isEmpty());
}

TEST(CommandWalkCheck, StaleAndLiteralReasonsAreReported)
{
    TekKvCapabilities &table = KvCapabilities();
    const QString present = QStringLiteral("WalkPlantedPresent");
    const QString absent = QStringLiteral("WalkPlantedAbsent");
    table.Declare(present, QStringLiteral("the planted present part"));
    table.Declare(absent, QStringLiteral("the planted absent part"));
    table.Provide(present);
    struct Case
    {
        const char *What;
        std::function<void(QAction *)> Plant;
        const char *Fault; // empty: no fault
    };
    const Case cases[] = {
        {"a literal reason, not from the table",
         [](QAction *a) {
             a->setEnabled(false);
             a->setToolTip(QStringLiteral("Not available in this version: needs the planted absent part"));
         },
         "a reason not from the capability table"},
        {"a reason naming a capability that exists",
         [&](QAction *a) {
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
             KvBindCommand(a, {absent});
             QObject::connect(a, &QAction::triggered, a, [] {});
             a->setEnabled(true);
         },
         "enabled though it needs WalkPlantedAbsent"},
        {"disabled without work or reason", [](QAction *a) { a->setEnabled(false); },
         "disabled, runs nothing and names no missing capability"},
        {"bound to what is missing: the table's reason",
         [&](QAction *a) {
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
        walk.Check(QStringLiteral("planted"), QString(), {a});
        if (!*c.Fault) {
            EXPECT_TRUE(walk.Faults().isEmpty()) << walk.Faults().join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(a->toolTip(), QStringLiteral("Not available in this version: needs the planted absent part"));
            continue;
        }
        ASSERT_FALSE(walk.Faults().isEmpty());
        EXPECT_TRUE(walk.Faults().join(QLatin1Char('\n')).contains(QString::fromLatin1(c.Fault)))
            << walk.Faults().join(QLatin1Char('\n')).toStdString();
    }
    // The same on a form's buttons.
    {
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
        EXPECT_EQ(walk.Faults().size(), 2) << faults.toStdString();
        EXPECT_TRUE(faults.contains(QStringLiteral("\"Export\": a reason not from the capability table")))
            << faults.toStdString();
        EXPECT_TRUE(faults.contains(QStringLiteral("\"Edit\": the reason names capabilities that exist")))
            << faults.toStdString();
    }
    table.Provide(present, false);
}

TEST_F(CommandWalk, EveryCommandOfEveryWindowRunsOrNamesWhatIsMissing)
{
    auto main = StartMain();
    TekKalvoraManagerTree *tree = main->KalvoraManager();
    QStringList failed;
    const std::vector<TekKvObject *> objects = OneOfEveryClass(*main, failed);
    EXPECT_TRUE(failed.isEmpty()) << failed.join(QLatin1Char('\n')).toStdString();
    ASSERT_FALSE(objects.empty());
    QList<TfViewer *> viewers = ViewerWindows(main->MdiArea());
    ASSERT_FALSE(viewers.isEmpty());

    TCommandWalk walk;
    auto walkMain = [&](const QString &ASelection) {
        main->EnableDisable(true);
        viewers[0]->UpdateActions();
        walk.Check(QStringLiteral("main window"), ASelection, WalkCommandsOf(main.get()));
        walk.CheckWidgets(QStringLiteral("main window"), ASelection, main.get());
        walk.Check(QStringLiteral("viewer"), ASelection, WalkCommandsOf(viewers[0]));
    };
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
        const QList<QWidget *> before = OpenWindows(main.get());
        std::vector<std::unique_ptr<QWidget>> editors;
        try {
            o->ShowEditor();
            // The property form (placed in the main window's work area).
            if (auto *form = qobject_cast<QWidget *>(o->Editor())) {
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
        pump();
        main->EnableDisable(true);
        for (QWidget *w : OpenWindows(main.get())) {
            if (before.contains(w))
                continue;
            walk.Check(WalkWindowName(w), cls, WalkCommandsOf(w));
            walk.CheckWidgets(WalkWindowName(w), cls, w);
        }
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
        for (QWidget *w : OpenWindows(main.get()))
            if (!before.contains(w))
                w->close();
        pump();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    onDialog = {};
    QStringList windows;
    for (const TCommandWalk::TRow &r : walk.Rows())
        if (!windows.contains(r.Window))
            windows << r.Window;
    RecordProperty("windows", windows.join(QLatin1Char(',')).toStdString());
    std::cout << "walked windows: " << windows.join(QStringLiteral(", ")).toStdString() << "\n";
    const QString out = QDir(kvtest::binDir()).absoluteFilePath(QStringLiteral("../command-walk.txt"));
    EXPECT_TRUE(walk.Write(out)) << out.toStdString();
    EXPECT_GT(walk.Rows().size(), 0u);
    EXPECT_TRUE(walk.Faults().isEmpty()) << walk.Faults().size() << " faults:\n"
                                         << walk.Faults().join(QLatin1Char('\n')).toStdString();
}
