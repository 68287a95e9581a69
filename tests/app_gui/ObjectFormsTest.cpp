// Forms that keep their place between two openings, new and cloned objects
// made through the object manager's commands, the point sets "Interpolate
// XYZ Point Objects..." runs and the captions and hints of the Simulation
// menu, the viewer's bookmark items, the map window's feature editing and the
// generic texts editor, all through the main window of a new project.
#include "AppFixture.h"

#include "../Kalvora3DObjects/points/XYZPointsTestSupport.h"
#include "kvColor.h"
#include "kvDigitizerForms.h"
#include "kvFreeformLayer.h"
#include "scene/kvGLFreeForm.h"
#include "kvGenericEditors.h"
#include "kvInterpolateObjectsEditor.h"
#include "kvInterpolation.h"
#include "kvKalvora.h"
#include "kvKalvoraManagerMenus.h"
#include "kvKalvoraManagerTree.h"
#include "kvKalvoraSettings.h"
#include "kvKalvoraTools.h"
#include "kvMainForm.h"
#include "kvMap.h"
#include "kvMapWindow.h"
#include "kvObjectEditor.h"
#include "kvProjectSettingsDialog.h"
#include "kvViewerForm.h"
#include "kvWelcome.h"
#include "kvXYZPoints.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QMouseEvent>
#include <QGroupBox>
#include <QInputDialog>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <memory>
#include <tuple>

namespace {

// Looks at direct children only and takes the first whose display name matches exactly, so of two
// objects with the same name the one with the lower index is found. Children of other scene types
// are passed over by the cast. AParent must not be null.
TekKvObject *OfmChild(TGLBaseSceneObject *AParent, const QString &AName)
{
    for (int i = 0; i < AParent->Count(); ++i)
        if (auto *o = dynamic_cast<TekKvObject *>(AParent->Children(i)); o && o->DisplayName() == AName)
            return o;
    return nullptr;
}

QMenu *OfmMainMenu(QMainWindow &AWindow, const QString &ATitle)
{
    // The title is compared as a whole with the text of each menu bar entry, and entries without a
    // drop-down menu are skipped. No match gives null, which OfmItemOf accepts.
    for (QAction *m : AWindow.menuBar()->actions())
        if (m->menu() && m->text() == ATitle)
            return m->menu();
    return nullptr;
}

// The item of a menu (or of its submenus) that runs the command AName.
QAction *OfmItemOf(QMenu *AMenu, const QString &AName)
{
    // A null menu is let through, so the result of OfmMainMenu can be passed on unchecked; it then
    // reads as "item not found".
    if (!AMenu)
        return nullptr;
    for (QAction *a : AMenu->actions()) {
        // An entry that opens a submenu is searched, depth first, but its own object name is not
        // compared. The match is on the object name, not the caption, because the same command can
        // carry different captions in different menus.
        if (a->menu()) {
            if (QAction *found = OfmItemOf(a->menu(), AName))
                return found;
        } else if (a->objectName() == AName)
            return a;
    }
    return nullptr;
}

// Types each text into the next input box and accepts it; with no text left
// the box is cancelled. The texts the boxes started with are noted.
class OfmTypedAnswers
{
public:
    // The timer's handler captures this, so the object has to stay where it was built. It must
    // exist before the command runs: a modal box blocks its caller, and only a timer that ticks
    // inside the box's own event loop can answer it.
    explicit OfmTypedAnswers(QStringList ATexts) : FTexts(std::move(ATexts))
    {
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            auto *d = qobject_cast<QInputDialog *>(QApplication::activeModalWidget());
            // Ticks with no visible input box on top do nothing, so waiting before, between or
            // after the boxes is harmless.
            if (!d || !d->isVisible())
                return;
            // Noted before any text is set, so the last part is what the program offered, not what
            // the test types.
            Asked << d->windowTitle() + QLatin1Char('|') + d->labelText() + QLatin1Char('|') + d->textValue();
            // An unexpected extra box is cancelled here as well, which keeps the test from
            // hanging; it still shows up as one more entry in Asked.
            if (FTexts.isEmpty()) {
                d->reject();
                return;
            }
            // The text is handed over as it is, blank or not; whether to ask again is left to the
            // command. With "", "  " and "Lamp 2" the handler accepts three boxes, one text each.
            d->setTextValue(FTexts.takeFirst());
            d->accept();
        });
        FTimer.start();
    }
    // One entry per box, in order, as title, label and starting text joined by a vertical bar.
    QStringList Asked;

private:
    QStringList FTexts;
    QTimer FTimer;
};

// Starts the program for each test and routes the dialogs it opens to formSeen, which a test sets
// for as long as it wants to act on them. Select prepares the selection and the command states,
// then Run triggers a command and lets its events settle.
class ObjectForms : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        // The digitized points are shared by the whole process, so they are emptied before and
        // after each test; points left over would otherwise count in the next one.
        SharedDigiCoords().Clear();
        // Both hooks are in place before StartProgram, so that a form that comes up while the
        // program starts already finds its answer.
        onDialog = [this](QDialog &d) {
            // The welcome form is answered here and is not passed on to formSeen, so tests need
            // not expect it.
            if (qobject_cast<TfWelcome *>(&d))
                return NewUserAnswer(d);
            // With no handler set a dialog is cancelled, which keeps an unplanned form from
            // blocking the test.
            return formSeen ? formSeen(d) : int(QDialog::Rejected);
        };
        onModeless = [this](QDialog &d) { return formSeen ? formSeen(d) : int(QDialog::Rejected); };
        main = StartProgram();
        tree = main->KalvoraManager();
    }
    void TearDown() override
    {
        // The window is destroyed while the base fixture is still set up. From here on tree must
        // not be used, since it was obtained from the window.
        main.reset();
        SharedDigiCoords().Clear();
        AppFixture::TearDown();
    }
    TekKvObject *Objects() const { return main->Kalvora()->KvRootObject(); }
    // Replaces the selection. The tree is refreshed first so that objects added directly in code
    // have nodes to select, and the command states are brought up to date last, because Run
    // insists on an enabled command.
    void Select(std::initializer_list<TekKvObject *> AObjects)
    {
        tree->RefreshTree();
        tree->ClearObjectSelection();
        bool add = false;
        for (TekKvObject *o : AObjects) {
            // The first object is selected with add false and the later ones with add true, so the
            // list builds up one joint selection.
            tree->SelectNode(tree->NodeOfObject(o), add);
            add = true;
        }
        main->EnableDisable(false);
    }
    void Run(const QString &AName)
    {
        // A failed assertion here leaves only Run, not the test that called it; the caller goes on
        // and fails at its own checks.
        QAction *a = main->Action(AName);
        ASSERT_NE(a, nullptr) << AName.toStdString();
        ASSERT_TRUE(a->isEnabled()) << AName.toStdString() << ": " << a->toolTip().toStdString();
        // A modal form opened by the command has been answered and closed by the time trigger
        // returns; pump then handles what was posted meanwhile.
        a->trigger();
        pump();
    }
    // Gives null when no viewer window is open, so callers check it before use.
    TfViewer *Viewer() const { return ViewerWindows(main->MdiArea()).value(0); }

    std::unique_ptr<TfMain> main;
    TekKalvoraManagerTree *tree = nullptr;
    // Plays the user's part on the forms the commands open (modal or not).
    std::function<int(QDialog &)> formSeen;
};

} // namespace

// Each form is opened, moved and sized, closed, and opened again: it comes
// back where it was left, at the size it had.
TEST_F(ObjectForms, FormsComeBackWhereTheyWereLeft)
{
    // Is recognises the form by its class, Open brings it up once, and Modal tells whether the
    // form has already been played and closed when Open returns.
    struct Case
    {
        const char *Form;
        std::function<bool(QWidget &)> Is;
        std::function<void()> Open;
        bool Modal;
    };
    const std::vector<Case> cases = {
        {"Group Object", [](QWidget &w) { return qobject_cast<TfKvObjectEditor *>(&w) != nullptr; },
         [this] {
             Select({OfmChild(Objects(), QStringLiteral("Data"))});
             Run(QStringLiteral("aManagerObjectProperties"));
         },
         false},
        {"Project Settings", [](QWidget &w) { return qobject_cast<TfKalvoraProjectSettingsEditor *>(&w) != nullptr; },
         [this] { Run(QStringLiteral("aFileProjectSettings")); }, true},
        {"Digitizer Tool", [](QWidget &w) { return qobject_cast<TfToolsDigitizerEditor *>(&w) != nullptr; },
         [this] { Run(QStringLiteral("aToolDigitizerSettings")); }, true},
        {"Create Object From Digitized Points",
         [](QWidget &w) { return qobject_cast<TfKalvoraToolsDigitizerCreate *>(&w) != nullptr; },
         [] {
             // Three points digitized, then the double click that ends the line.
             SharedDigiCoords().Clear();
             // The points lie on a level line inside the scene: with a width of 100 they are at
             // 20, 40 and 60 from the left edge, at 0.4 of the height.
             const TqmExtent &e = ProjectSettings()->SceneExtent();
             for (int i = 0; i < 3; ++i)
                 SharedDigiCoords().AddNew(e.MinX() + e.Width() * (0.2 + 0.2 * i), e.MinY() + e.Height() * 0.4, 0,
                                           TekKvDigiType::gdt3D);
             SharedDigitizerTool(TekKvToolType::ttDigitizerRegion)->MouseDblClick();
             pump();
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Form);
        QRect left, before, again;
        int seen = 0;
        // The user's part: the first time the form is moved and made larger.
        const auto play = [&](QWidget &w) {
            // Counts the openings that were really seen; the loop below compares it with the
            // number of the opening, so a form that is missed or played twice fails the test.
            ++seen;
            EXPECT_TRUE(w.windowTitle().startsWith(QString::fromLatin1(c.Form))) << w.windowTitle().toStdString();
            if (seen == 1) {
                before = QRect(w.pos(), w.size());
                // A form that already stands at x 23 goes to 29 instead, so the horizontal
                // position changes in either case.
                w.move(w.pos().x() == 23 ? 29 : 23, 31);
                // The new size is larger than the size hint by uneven amounts, 41 and 37, so a
                // form that falls back to its hinted size, or mixes up width and height, does not
                // pass.
                w.resize(w.sizeHint() + QSize(41, 37));
                // Read back from the form rather than taken from the numbers asked for, so any
                // limit the form puts on its size is part of what must come back.
                left = QRect(w.pos(), w.size());
            } else
                again = QRect(w.pos(), w.size());
        };
        // Modal forms are played from here while Open is still running. Dialogs of other classes
        // that turn up on the way are just cancelled.
        formSeen = [&](QDialog &d) {
            if (c.Is(d))
                play(d);
            return int(QDialog::Rejected);
        };
        for (int opening = 1; opening <= 2; ++opening) {
            c.Open();
            // A form that is not modal is still open when Open returns, so it is looked up among
            // the visible top-level windows, then played and closed by hand.
            if (!c.Modal) {
                QWidget *form = nullptr;
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (w->isVisible() && c.Is(*w))
                        form = w;
                ASSERT_NE(form, nullptr);
                play(*form);
                form->close();
                // Deletions requested with deleteLater can stay pending through ordinary event
                // processing. Carrying them out here means the second opening does not meet the
                // first form.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                pump();
            }
            ASSERT_EQ(seen, opening) << dialogs.join(u',').toStdString();
            // Guards the final comparison: had the move and resize changed nothing, a form that
            // remembers nothing would pass as well.
            if (opening == 1)
                ASSERT_NE(left, before) << "the move and the new size show";
        }
        EXPECT_EQ(again.topLeft(), left.topLeft());
        EXPECT_EQ(again.size(), left.size());
        // The handler refers to c and play, which end with this pass of the loop, so it is dropped
        // before they do.
        formSeen = nullptr;
    }
}

// A new object made under a collapsed group opens that group, so the new
// object is in sight in the tree.
TEST_F(ObjectForms, ANewObjectUnderACollapsedGroupIsShown)
{
    TekKvObject *group = OfmChild(Objects(), QStringLiteral("Surfaces"));
    ASSERT_NE(group, nullptr);
    Select({group});
    // The group is collapsed on purpose and checked, because the later expansion proves something
    // only if it was closed at this point.
    tree->collapse(tree->Model()->IndexOf(tree->NodeOfObject(group)));
    ASSERT_FALSE(tree->isExpanded(tree->Model()->IndexOf(tree->NodeOfObject(group))));
    QAction *item = OfmItemOf(tree->Menus()->pumAddNewObject(), QStringLiteral("aKvObjectsNewObject"));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled()) << item->toolTip().toStdString();
    item->trigger();
    pump();
    // The group starts empty in a new project, so a count of one means the command made exactly
    // one object, and made it here.
    ASSERT_EQ(group->Count(), 1);
    auto *made = dynamic_cast<TekKvObject *>(group->Children(0));
    ASSERT_NE(made, nullptr);
    TekKvNode *node = tree->NodeOfObject(made);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(tree->isExpanded(tree->Model()->IndexOf(tree->NodeOfObject(group))));
    // The view returns an empty rectangle for a line hidden under a collapsed parent, so this
    // checks the line itself and not just the group's state.
    EXPECT_FALSE(tree->visualRect(tree->Model()->IndexOf(node)).isEmpty()) << "the new object's line shows";
}

// "New Object" > solid layer: the layer's meshes are built at once (the
// layer part and whatever the fences cut), before its editor opens.
TEST_F(ObjectForms, ANewSolidLayerBuildsItsMeshesFromTheFences)
{
    TekKvObject *group = OfmChild(Objects(), QStringLiteral("Layers"));
    ASSERT_NE(group, nullptr);
    Select({group});
    // Minus one stands for "no dialog seen", which keeps that case apart from an editor that
    // opened on a layer with zero meshes.
    int meshesAtEditor = -1;
    formSeen = [&](QDialog &) {
        // Counted at the moment a dialog is up, since a count taken after the command could not
        // tell whether the meshes came before or after the editor.
        for (auto *l : TekKalvoraManager::GetKvObjectsOf<TekKvFreeformLayer>())
            meshesAtEditor = l->GLFreeform()->MeshObjectCount();
        return int(QDialog::Rejected);
    };
    QAction *item = OfmItemOf(tree->Menus()->pumAddNewObject(), QStringLiteral("aKvObjectsNewFreeformLayer"));
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(item->isEnabled()) << item->toolTip().toStdString();
    item->trigger();
    pump();
    const auto layers = TekKalvoraManager::GetKvObjectsOf<TekKvFreeformLayer>();
    ASSERT_EQ(layers.size(), 1u);
    TekGLFreeform *freeform = layers[0]->GLFreeform();
    // Stops the test on an empty list, because the next line reads the first mesh.
    ASSERT_GT(freeform->MeshObjectCount(), 0);
    EXPECT_EQ(freeform->MeshObjects(0)->Name, QStringLiteral("LayerParts"));
    // Applies only if a dialog reached the handler; otherwise the count is still minus one and
    // says nothing about the order.
    if (meshesAtEditor >= 0)
        EXPECT_GT(meshesAtEditor, 0) << "built before the editor opened";
}

// "Clone Object" asks the copy's name until one is given; cancelled, the copy
// keeps the original's name.
TEST_F(ObjectForms, ACloneIsNamedAsTheUserAnswers)
{
    struct Case
    {
        const char *What;
        QStringList Typed;
        QString Name;
        int Asks;
    };
    // Asks is the number of boxes expected: two blank answers and one good one make three, while
    // an empty list cancels the first box and makes one.
    const Case cases[] = {
        {"a name", {"Lamp"}, "Lamp", 1},
        {"an empty answer asks again", {"", "  ", "Lamp 2"}, "Lamp 2", 3},
        {"cancelled", {}, "South", 1},
    };
    TekKvObject *lights = OfmChild(Objects(), QStringLiteral("Lights"));
    ASSERT_NE(lights, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        // Copies pile up in the group from case to case. The original is found each time because
        // it stands before its copies and OfmChild takes the first match, even where a copy is
        // also called "South".
        TekKvObject *south = OfmChild(lights, QStringLiteral("South"));
        ASSERT_NE(south, nullptr);
        const int before = lights->Count();
        Select({south});
        // Built before Run, which does not return until the name boxes are done.
        OfmTypedAnswers answers(c.Typed);
        Run(QStringLiteral("aManagerObjectClone"));
        ASSERT_EQ(lights->Count(), before + 1);
        // The copy is expected at the end: with three lights before, the new one is at index 3.
        auto *copy = dynamic_cast<TekKvObject *>(lights->Children(before));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->DisplayName(), c.Name);
        EXPECT_NE(copy->Uid(), south->Uid());
        ASSERT_EQ(answers.Asked.size(), c.Asks);
        // Every box has to start from the original's name, including those that follow a blank
        // answer, so a rejected text must not be carried over.
        for (const QString &asked : answers.Asked)
            EXPECT_EQ(asked, QStringLiteral("Rename Object|Enter new name: |South"));
        // The tree shows the name given.
        ASSERT_NE(tree->NodeOfObject(copy), nullptr);
        EXPECT_EQ(tree->Model()->data(tree->Model()->IndexOf(tree->NodeOfObject(copy))).toString(), c.Name);
    }
}

// "Interpolate XYZ Point Objects..." lists the point sets from the lowest in
// the tree up and runs them in that order, for a selected group and for
// point sets selected among their siblings.
TEST_F(ObjectForms, InterpolatePointObjectsRunsThemInReverseTreeOrder)
{
    TekKvObject *group = OfmChild(Objects(), QStringLiteral("Points"));
    ASSERT_NE(group, nullptr);
    std::vector<TekKvXYZPoints *> sets;
    for (const char *name : {"First", "Second", "Third"}) {
        auto *set = new TekKvXYZPoints(group);
        group->AddChild(set);
        set->SetSilentDisplayName(QString::fromLatin1(name));
        // All the sets hold the same two points, so they can be told apart only by name, which is
        // what the lists below compare.
        xyztest::SetPoints(*set, {{100, 200, 5}, {150, 260, 7}});
        sets.push_back(set);
    }
    tree->RefreshTree();
    // The tree shows the last child on top.
    TekKvNode *groupNode = tree->NodeOfObject(group);
    // Settles the premise of the test: the last child, "Third", is the top line, so from the
    // lowest line up the order is "First", "Second", "Third".
    ASSERT_EQ(groupNode->Count(), 3);
    ASSERT_EQ(groupNode->Child(0)->KvObject(), sets[2]);

    QStringList ran;
    // Stands in for the interpolation wizard and notes the source of each run instead of
    // calculating. A run without a source is noted as an empty text, so it shows up as a
    // difference in the list.
    SetInterpolationWizard([&ran](TekKalvoraInterpolation &ASettings, bool AFast) {
        EXPECT_TRUE(AFast);
        ran << (ASettings.SourceObject ? ASettings.SourceObject->DisplayName() : QString());
        return 0;
    });
    struct Case
    {
        const char *What;
        std::vector<TekKvObject *> Selected;
        QStringList Listed;
    };
    // The second case selects "Third" before "First" and still expects "First" first: the order
    // comes from the tree, not from the order of selecting.
    const std::vector<Case> cases = {
        {"the group", {group}, {"First", "Second", "Third"}},
        {"two of the sets", {sets[2], sets[0]}, {"First", "Third"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        ran.clear();
        // The same steps as in Select, written out because that method takes a braced list and the
        // cases hold vectors.
        tree->RefreshTree();
        tree->ClearObjectSelection();
        bool add = false;
        for (TekKvObject *o : c.Selected) {
            tree->SelectNode(tree->NodeOfObject(o), add);
            add = true;
        }
        main->EnableDisable(false);
        QStringList listed;
        bool shown = false;
        QTimer timer;
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto *editor = qobject_cast<TfKalvoraInterpolateObjectsEditor *>(QApplication::activeModalWidget());
            // Acts once only. The timer keeps ticking, and shown is set before the click so that a
            // tick during the run does not start it a second time.
            if (!editor || !editor->isVisible() || shown)
                return;
            shown = true;
            for (int i = 0; i < editor->ObjectList()->count(); ++i)
                listed << editor->ObjectList()->item(i)->text();
            // The list is read before the button is pressed, so listed holds what the user is
            // offered and ran holds what is then carried out.
            editor->ExecuteButton()->click();
            editor->reject();
        });
        timer.start();
        Run(QStringLiteral("aManagerInterpolateXYZ"));
        timer.stop();
        ASSERT_TRUE(shown);
        EXPECT_EQ(listed, c.Listed);
        EXPECT_EQ(ran, c.Listed);
    }
    SetInterpolationWizard(nullptr);
}

// The Simulation menu's items read short captions of their own and run the
// commands, which keep their captions elsewhere; the viewer's bookmark items
// say what saving does; the map window's feature editing and its properties
// item read as given; the generic texts editor names the horizontal position.
TEST_F(ObjectForms, MenuCaptionsAndHints)
{
    QMenu *simulation = OfmMainMenu(*main, QStringLiteral("Simulation"));
    ASSERT_NE(simulation, nullptr);
    // Written in menu order. The whole menu is compared with it, separators aside, so an added,
    // missing or moved item fails too.
    const std::vector<std::pair<const char *, const char *>> items = {
        {"aManagerSimulate3DGrid", "Simulate"},
        {"aSimETypes", "E-Types Calculation"},
        {"aSimProbabilityGrid", "Manual Transfer Function"},
        {"aSimProbabilityGridBorehole", "Automatic Transfer Function..."},
        {"aSim1Dto3D", "Borehole 3D Grids"},
        {"aSimGridMerging", "Merge 3D Grids"},
    };
    QStringList captions;
    for (QAction *a : simulation->actions())
        if (!a->isSeparator())
            captions << a->text();
    QStringList expected;
    for (const auto &[name, caption] : items)
        expected << QString::fromLatin1(caption);
    EXPECT_EQ(captions, expected);
    for (const auto &[name, caption] : items) {
        QAction *item = OfmItemOf(simulation, QString::fromLatin1(name));
        ASSERT_NE(item, nullptr) << name;
        QAction *command = main->Action(QString::fromLatin1(name));
        // The menu item and the command are looked up separately because the item has its own
        // caption; its enabled and visible states must still follow the command's.
        EXPECT_EQ(item->isEnabled(), command->isEnabled()) << name;
        EXPECT_EQ(item->isVisible(), command->isVisible()) << name;
        if (!command->isEnabled())
            EXPECT_EQ(item->toolTip(), command->toolTip()) << name << ": a disabled item says what is missing";
    }
    EXPECT_EQ(main->Action(QStringLiteral("aManagerSimulate3DGrid"))->text(), "Simulate Grid Values...");
    EXPECT_EQ(main->Action(QStringLiteral("aSimETypes"))->text(), "E-Types Grid Wizard...");
    EXPECT_EQ(main->Action(QStringLiteral("aSimProbabilityGrid"))->text(), "Manual Probability Grid ...");
    // One command reads differently in two menus: "3D Grid Merging..." here and "Merge 3D Grids"
    // under Simulation.
    EXPECT_EQ(OfmItemOf(OfmMainMenu(*main, QStringLiteral("Toolbox")), QStringLiteral("aSimGridMerging"))->text(),
              "3D Grid Merging...");
    // The item runs its command: with the command off, a click does nothing;
    // with it on, the click reaches the command.
    {
        QAction *command = main->Action(QStringLiteral("aSimETypes"));
        int runs = 0;
        const QMetaObject::Connection counted = QObject::connect(command, &QAction::triggered, [&runs] { ++runs; });
        // The command's state is forced both ways below, so the original one is kept and put back
        // at the end.
        const bool was = command->isEnabled();
        command->setEnabled(false);
        OfmItemOf(simulation, QStringLiteral("aSimETypes"))->trigger();
        EXPECT_EQ(runs, 0);
        command->setEnabled(true);
        EXPECT_TRUE(OfmItemOf(simulation, QStringLiteral("aSimETypes"))->isEnabled());
        // The wizard the command opens is closed as a user who cancels it.
        QTimer closer;
        closer.setInterval(10);
        // The timer cancels whatever modal dialog is on top, and the handler set below rejects
        // those that come through the fixture's hooks, so the wizard is closed by either way.
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()); d && d->isVisible())
                d->reject();
        });
        closer.start();
        formSeen = [](QDialog &) { return int(QDialog::Rejected); };
        OfmItemOf(simulation, QStringLiteral("aSimETypes"))->trigger();
        pump();
        closer.stop();
        EXPECT_EQ(runs, 1);
        // The counter is a local of this block, so the connection that increments it must not
        // outlive it.
        QObject::disconnect(counted);
        command->setEnabled(was);
        formSeen = nullptr;
    }

    // The viewer's two menus: "Save Camera Bookmark..." with its menu hint.
    TfViewer *viewer = Viewer();
    ASSERT_NE(viewer, nullptr);
    for (QMenu *menu : {viewer->pumViewer(), viewer->ViewerMenu()}) {
        QAction *save = OfmItemOf(menu, QStringLiteral("aViewerAddCameraBookmark"));
        ASSERT_NE(save, nullptr);
        EXPECT_EQ(save->text(), "Save Camera Bookmark...");
        ASSERT_TRUE(save->isEnabled()) << save->toolTip().toStdString();
        EXPECT_EQ(save->statusTip(), "Add a bookmark at current camera position");
        EXPECT_EQ(save->toolTip(), "Add a bookmark at current camera position");
    }
    // The viewer's command keeps a hint of its own, different from the one its menu items show, so
    // both texts are checked.
    EXPECT_EQ(viewer->Action(QStringLiteral("aViewerAddCameraBookmark"))->toolTip(),
              "Add a shortcut to current camera position");

    // A new map's window.
    Select({main->Kalvora()->KvRootMap()});
    Run(QStringLiteral("aKvObjectsNewMap"));
    const auto maps = TekKalvoraManager::GetKvObjectsOf<TekKvMap>();
    ASSERT_EQ(maps.size(), 1u);
    auto *window = dynamic_cast<TfKvMapWindow *>(maps[0]->MapWindow());
    ASSERT_NE(window, nullptr);
    const std::vector<std::pair<const char *, const char *>> hints = {
        {"aEditSelect", "Select feature and start editing"},
        {"aEditStop", "Stop editing feature"},
        {"aEditAddFeature", "Add new feature in layer using mouse"},
        {"aEditUndo", "Undo edit"},
        {"aEditRedo", "Redo edit"},
        {"aEditRevert", "Cancel changes to feature"},
        {"aEditDelete", "Delete selected feature"},
        {"aEditWinding", "Revert feature node winding"},
        {"aSelectionAttrFeature", "Selected feature attributes"},
        {"aSelectionAttrDataset", "Map layer attributes"},
    };
    for (const auto &[name, hint] : hints) {
        QAction *a = window->Action(QString::fromLatin1(name));
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a->statusTip(), QString::fromLatin1(hint)) << name;
    }
    auto *layers = window->findChild<QWidget *>(QStringLiteral("cboLayerSelected"));
    ASSERT_NE(layers, nullptr);
    EXPECT_EQ(layers->toolTip(), "Selectable focused layer");
    EXPECT_EQ(window->Action(QStringLiteral("aProperties"))->text(), "Properties...");
    // Two tool buttons carry hints of their own while their commands work.
    pump();
    for (const auto &[button, action, hint] :
         {std::tuple{"tbAddPseudoWell", "aToolPseudoWell", "Add a pseudo well by clicking on map"},
          std::tuple{"btnGraticulesVisible", "aGraticulesVisible",
                     "Show/hide graticules on the map. Change settings in the right click menu."}}) {
        auto *b = window->findChild<QToolButton *>(QString::fromLatin1(button));
        ASSERT_NE(b, nullptr) << button;
        QAction *a = window->Action(QString::fromLatin1(action));
        // While the command is disabled the button is expected to show the command's own tooltip
        // instead of the fixed hint, so the expected text depends on the state found here.
        EXPECT_EQ(b->toolTip(), a->isEnabled() ? QString::fromLatin1(hint) : a->toolTip()) << button;
    }

    // "New Object" > generic texts: the editor's position group.
    Select({OfmChild(Objects(), QStringLiteral("Data"))});
    QAction *texts = OfmItemOf(tree->Menus()->pumAddNewObject(), QStringLiteral("aGenericText"));
    ASSERT_NE(texts, nullptr);
    ASSERT_TRUE(texts->isEnabled()) << texts->toolTip().toStdString();
    texts->trigger();
    pump();
    TfKvGenericTextEditor *editor = nullptr;
    // This editor stays open after the command returns, so it is picked out of the visible
    // top-level windows by its class.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *e = dynamic_cast<TfKvGenericTextEditor *>(w); e && e->isVisible())
            editor = e;
    ASSERT_NE(editor, nullptr) << dialogs.join(u',').toStdString();
    QStringList titles;
    for (QGroupBox *g : editor->findChildren<QGroupBox *>())
        titles << g->title();
    EXPECT_TRUE(titles.contains(QStringLiteral("Horizontal Position Field Names"))) << titles.join(u',').toStdString();
    EXPECT_TRUE(titles.contains(QStringLiteral("Vertical Field Name")));
    editor->close();
}

// "Tools" > digitizer settings: a click on the colour panel opens the colour
// dialog at the panel's colour, as "Color..." does; OK gives the tool the colour.
TEST_F(ObjectForms, DigitizerToolColourPanelOpensTheColourDialog)
{
    CreateDigitizerTools();
    TekKvToolDigitizer *tool = SharedDigitizerTool(TekKvToolType::ttDigitizer);
    ASSERT_NE(tool, nullptr);
    // Gives the tool a known colour that differs from the chosen one, so both the colour the
    // dialog starts with and the colour the tool ends with can be told apart.
    tool->SetColor(kv::fromQColor(QColor(10, 20, 30)));
    const QColor chosen(200, 100, 50);
    QColor started;
    bool seen = false;
    formSeen = [&](QDialog &d) {
        auto *form = qobject_cast<TfToolsDigitizerEditor *>(&d);
        if (!form)
            return int(QDialog::Rejected);
        // Queued before the click, because the click does not return until the colour dialog
        // closes. The timer fires inside that dialog's event loop, picks the colour and accepts.
        QTimer::singleShot(0, [&] {
            auto *c = qobject_cast<QColorDialog *>(QApplication::activeModalWidget());
            if (!c)
                return;
            seen = true;
            started = c->currentColor();
            c->setCurrentColor(chosen);
            c->accept();
        });
        // The user's click on the panel.
        const QPointF at(5, 5);
        QMouseEvent press(QEvent::MouseButtonPress, at, form->pColor->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, form->pColor->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        // sendEvent delivers at once, so when both calls are done the colour dialog has come and
        // gone and the panel can be checked on the next line.
        QCoreApplication::sendEvent(form->pColor, &press);
        QCoreApplication::sendEvent(form->pColor, &release);
        EXPECT_EQ(form->SwatchColor(), chosen);
        // The swatch belongs to the form; the tool's own colour is checked after Run, once the
        // form has been applied and accepted.
        form->Apply();
        return int(QDialog::Accepted);
    };
    Run(QStringLiteral("aToolDigitizerSettings"));
    // If the colour dialog did not come up, started would still be an invalid colour; this check
    // names that cause directly.
    EXPECT_TRUE(seen) << "the colour dialog was shown";
    EXPECT_EQ(started, QColor(10, 20, 30));
    EXPECT_EQ(kv::toQColor(tool->Color()), chosen);
    formSeen = nullptr;
}
