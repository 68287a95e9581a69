// Object manager popup menus: which menu a right click opens, and which
// commands it shows and enables for each kind of selected node.
#include "SceneObjectFixtures.h"

#include "kvKalvoraManagerMenus.h"
#include "kvKalvoraManagerTree.h"
#include "FakeFence.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace scenetest;

namespace {

// A tree that can be clicked by code and notes the menus it would open, so the menu choice can be
// checked without a menu on screen.
class MenuTree : public TekKalvoraManagerTree
{
public:
    // The base is deliberately not called: an open popup would wait for input. Both the menu and
    // the global position are kept for the test.
    void PopupMenuAt(QMenu *AMenu, const QPoint &AGlobalPos) override
    {
        Popups.push_back(AMenu);
        PopupPos = AGlobalPos;
    }
    // Calls the mouse handlers directly with viewport coordinates, so all effects are finished on
    // return and no event loop is needed. As Qt does, the press lists the button as held and the
    // release lists none.
    void Click(const QPoint &p, Qt::MouseButton button, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QMouseEvent press(QEvent::MouseButtonPress, p, viewport()->mapToGlobal(p), button, button, mods);
        mousePressEvent(&press);
        QMouseEvent release(QEvent::MouseButtonRelease, p, viewport()->mapToGlobal(p), button, Qt::NoButton, mods);
        mouseReleaseEvent(&release);
    }
    std::vector<QMenu *> Popups;
    QPoint PopupPos;
};

// An object that supports being enabled and disabled. The tests of the enable and disable commands
// need such children below the group.
class EnablingObject : public TestObject
{
public:
    EnablingObject(TComponent *AOwner, const QString &AName)
        : TestObject(AOwner, AName, TekKvObjectType::otSurface, QStringLiteral("TekKvSurface"))
    {
        FEnabledSupported = true;
    }
};

// Sets up one node for each kind the menus treat differently: a group with two surfaces, an
// attribute group with a member, a fence and a map.
class KalvoraManagerMenusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tree = std::make_unique<MenuTree>();
        group = new TestObject(fx.Scene.get(), QStringLiteral("G"));
        fx.RootObject->AddChild(group);
        a = new EnablingObject(fx.Scene.get(), QStringLiteral("A"));
        b = new EnablingObject(fx.Scene.get(), QStringLiteral("B"));
        // A is added before B, and the move tests depend on it: A can only move towards the end
        // and B only towards the start.
        group->AddChild(a);
        group->AddChild(b);
        attr = new TestObject(fx.Scene.get(), QStringLiteral("Attr"), TekKvObjectType::otAttributeGroup,
                              QStringLiteral("TekKvAttributeGroup"));
        fx.RootObject->AddChild(attr);
        well = new TestObject(fx.Scene.get(), QStringLiteral("W"), TekKvObjectType::otCylStacksWells,
                              QStringLiteral("TekKvWells"));
        attr->AddChild(well);
        fence = new TekKvFence(fx.Scene.get());
        fence->SetSilentDisplayName(QStringLiteral("F"));
        fx.RootObject->AddChild(fence);
        map = new TestObject(fx.Scene.get(), QStringLiteral("M"), TekKvObjectType::otMap, QStringLiteral("TekKvMap"));
        fx.RootMap->AddChild(map);
        // The nodes are built once the scene is complete, so NodeOfObject finds a node for every
        // object made above.
        tree->RefreshTree();
        // A fixed size keeps the click positions meaningful: the point (5, 390) used later has to
        // lie inside the view but below the last node.
        tree->resize(300, 400);
        tree->show();
        // visualRect gives an empty rectangle for an item under a collapsed parent, so the map
        // could not be clicked without this.
        tree->expandAll();
        // Taken from the tree and not owned here; the pointer is of no use once TearDown has reset
        // the tree.
        menus = tree->Menus();
    }
    void TearDown() override
    {
        // The tree goes first and the global manager is set afterwards, so the fixture's manager
        // is in place whatever the tree's destruction did to that setting.
        tree.reset();
        fx.Global->SetKalvoraManager(&fx.Manager);
    }
    // Replaces the whole selection: the first object is selected alone and later ones are added to
    // it. An empty list leaves nothing selected.
    void Select(std::initializer_list<TekKvObject *> objects)
    {
        tree->ClearObjectSelection();
        bool add = false;
        for (TekKvObject *o : objects) {
            tree->SelectNode(tree->NodeOfObject(o), add);
            add = true;
        }
        // The commands are brought up to date by hand, so on() and shown() can be asked right
        // after Select.
        menus->UpdateManagerActions();
    }
    QAction *act(const char *name) { return menus->Action(QString::fromLatin1(name)); }
    // Enabled and visible are checked separately because the menus use both: a command can be
    // shown but greyed, as Show All is when no child is hidden.
    bool on(const char *name) { return act(name)->isEnabled(); }
    bool shown(const char *name) { return act(name)->isVisible(); }

    SceneFixture fx;
    std::unique_ptr<MenuTree> tree;
    TekKalvoraManagerMenus *menus = nullptr;
    TestObject *group = nullptr, *attr = nullptr, *well = nullptr, *map = nullptr;
    EnablingObject *a = nullptr, *b = nullptr;
    TekKvFence *fence = nullptr;
};

} // namespace

TEST_F(KalvoraManagerMenusTest, MenuFollowsTheKindOfSelectedNode)
{
    // Pairs a selected object with the menu it must lead to; null stands for no selection.
    struct Case
    {
        TekKvObject *selected;
        QMenu *menu;
    };
    // The two roots and a map have menus of their own, while a group and a leaf share the object
    // menu and differ only in the commands shown there.
    const Case cases[] = {
        {nullptr, menus->pumManager()}, {fx.RootObject, menus->pumObjects()},
        {fx.RootMap, menus->pumMaps()}, {group, menus->pumObject()},
        {a, menus->pumObject()},        {map, menus->pumMap()},
    };
    for (const Case &c : cases) {
        if (c.selected)
            Select({c.selected});
        else
            Select({});
        EXPECT_EQ(tree->PopupMenu(), c.menu) << (c.selected ? c.selected->DisplayName().toStdString() : "none");
    }
}

TEST_F(KalvoraManagerMenusTest, RightClickOpensTheMenuAtThePress)
{
    const QPoint p = tree->visualRect(tree->Model()->IndexOf(tree->NodeOfObject(map))).center();
    tree->Click(p, Qt::RightButton);
    // The right click also moves the selection to the node under the pointer, so the menu belongs
    // to what was clicked and not to an earlier choice.
    EXPECT_EQ(tree->SelectedKvObject(), map);
    // Stops the test if no menu was recorded, since the next check reads element 0.
    ASSERT_EQ(tree->Popups.size(), 1u);
    EXPECT_EQ(tree->Popups[0], menus->pumMap());
    EXPECT_EQ(tree->PopupPos, tree->viewport()->mapToGlobal(p));
    // A left click opens nothing.
    tree->Click(p, Qt::LeftButton);
    EXPECT_EQ(tree->Popups.size(), 1u);
    // Below every node: the general menu.
    tree->Click(QPoint(5, 390), Qt::RightButton);
    ASSERT_EQ(tree->Popups.size(), 2u);
    EXPECT_EQ(tree->Popups[1], menus->pumManager());
}

// The tree starts without its popup menus (the program's start makes some
// thirty menus fewer); the first right click makes them, and the menu it opens
// already shows the state of the selection the left clicks made.
TEST_F(KalvoraManagerMenusTest, FirstRightClickMakesThePopupMenusInTheStateOfTheSelection)
{
    // A QMenu is a window of its own even while hidden, so it appears among the top-level widgets
    // as soon as it is made. Counting them shows creation without opening anything.
    const auto menuCount = [] {
        int n = 0;
        for (QWidget *w : QApplication::topLevelWidgets())
            n += qobject_cast<QMenu *>(w) != nullptr;
        return n;
    };
    // Compared with a starting count and not with zero, because other menus may already exist in
    // the process.
    const int before = menuCount();
    const QPoint root = tree->visualRect(tree->Model()->IndexOf(tree->NodeOfObject(fx.RootObject))).center();
    tree->Click(root, Qt::LeftButton);
    EXPECT_EQ(menuCount(), before) << "a left click makes no popup menu";
    tree->Click(root, Qt::RightButton);
    EXPECT_GT(menuCount(), before);
    ASSERT_EQ(tree->Popups.size(), 1u);
    EXPECT_EQ(tree->Popups[0], menus->pumObjects());
    // The menus were made after the left click had selected the root, so this one must pick up the
    // current state when it is made instead of waiting for the next change.
    EXPECT_TRUE(menus->ObjectNewObjectMenu()->menuAction()->isEnabled());
    const QPoint m = tree->visualRect(tree->Model()->IndexOf(tree->NodeOfObject(map))).center();
    tree->Click(m, Qt::RightButton);
    ASSERT_EQ(tree->Popups.size(), 2u);
    EXPECT_EQ(tree->Popups[1], menus->pumMap());
    // The same menu now follows the second right click: new objects cannot be made while a map is
    // selected.
    EXPECT_FALSE(menus->ObjectNewObjectMenu()->menuAction()->isEnabled());
}

TEST_F(KalvoraManagerMenusTest, RootsEnableTheirOwnCommandsOnly)
{
    // The objects root refreshes objects and takes new ones, but it cannot be deleted or exported
    // itself and has no properties to open.
    Select({fx.RootObject});
    EXPECT_TRUE(on("aManagerRefreshObjects"));
    EXPECT_FALSE(on("aManagerRefreshMaps"));
    EXPECT_TRUE(on("aKvObjectsNewCamera"));
    EXPECT_TRUE(on("aKvObjectsNewEarthSkyDome"));
    EXPECT_FALSE(on("aKvObjectsNewMap"));
    EXPECT_FALSE(on("aManagerObjectDelete"));
    EXPECT_FALSE(on("aManagerObjectProperties"));
    EXPECT_TRUE(on("aManagerObjectImport"));
    EXPECT_FALSE(on("aManagerObjectExport"));
    EXPECT_TRUE(shown("aManagerProfilesGenerate"));
    EXPECT_TRUE(menus->ObjectNewObjectMenu()->menuAction()->isEnabled());

    // The reverse case: what was enabled for the objects root is off for the maps root, and the
    // profile command is hidden, not just greyed.
    Select({fx.RootMap});
    EXPECT_TRUE(on("aManagerRefreshMaps"));
    EXPECT_TRUE(on("aKvObjectsNewMap"));
    EXPECT_FALSE(on("aKvObjectsNewCamera"));
    EXPECT_FALSE(shown("aManagerProfilesGenerate"));
    EXPECT_FALSE(menus->ObjectNewObjectMenu()->menuAction()->isEnabled());
}

TEST_F(KalvoraManagerMenusTest, GroupsAndLeavesGetTheirCommands)
{
    Select({group});
    EXPECT_TRUE(shown("aManagerShowAll"));
    EXPECT_FALSE(on("aManagerShowAll")); // every child is visible
    EXPECT_TRUE(on("aManagerHideAll"));
    EXPECT_TRUE(shown("aManagerObjectsDisable"));
    // Disabling is offered and enabling is not because both children are enabled, the same pattern
    // as Hide All and Show All above.
    EXPECT_TRUE(on("aManagerObjectsDisable"));
    EXPECT_FALSE(on("aManagerObjectsEnable"));
    EXPECT_FALSE(shown("aManagerShowSelected"));
    EXPECT_TRUE(on("aManagerObjectDelete"));
    EXPECT_FALSE(on("aManagerObjectClone")); // a plain group is no leaf
    EXPECT_EQ(act("aManagerObjectProperties")->text(), QStringLiteral("Object Properties... (\"G\")"));

    // For a leaf the commands for all children give way to those for the selected object, and
    // cloning becomes possible.
    Select({a});
    EXPECT_FALSE(shown("aManagerShowAll"));
    EXPECT_TRUE(shown("aManagerShowSelected"));
    EXPECT_FALSE(on("aManagerShowSelected"));
    EXPECT_TRUE(on("aManagerHideSelected"));
    EXPECT_TRUE(on("aManagerObjectClone"));
    EXPECT_TRUE(on("aManagerDatasetClone"));
    EXPECT_TRUE(shown("aManagerObjectEnabled"));
    // The text names what a click would do, so an enabled object reads "Disable".
    EXPECT_EQ(act("aManagerObjectEnabled")->text(), QStringLiteral("Disable Object (unload data)"));
    // A is the first child of G: it can go up (towards the end) but not down.
    EXPECT_TRUE(on("aManagerObjectMoveUp"));
    EXPECT_FALSE(on("aManagerObjectMoveDown"));
    Select({b});
    EXPECT_FALSE(on("aManagerObjectMoveUp"));
    EXPECT_TRUE(on("aManagerObjectMoveDown"));
}

TEST_F(KalvoraManagerMenusTest, SeveralSelectedDisableSingleObjectCommands)
{
    Select({a, b});
    // Makes sure the second object was added to the selection and did not replace the first;
    // otherwise the single-object checks below would mean something else.
    ASSERT_EQ(tree->SelectedNodes().size(), 2u);
    EXPECT_EQ(act("aManagerObjectDelete")->text(), QStringLiteral("Delete Selected Objects..."));
    EXPECT_TRUE(on("aManagerObjectDelete"));
    // Commands that work on one object are switched off for two, while deletion stays on and
    // changes its text to the plural.
    EXPECT_FALSE(on("aManagerObjectProperties"));
    EXPECT_FALSE(on("aManagerObjectClone"));
    EXPECT_FALSE(on("aManagerObjectExport"));
    EXPECT_FALSE(on("aManagerRefreshObject"));
    // Two surfaces selected: the multiple-object editor shows.
    EXPECT_TRUE(shown("aManagerProfilesEditor"));

    Select({map});
    // One map gets its own wording, and the refresh commands for maps and objects swap places.
    EXPECT_EQ(act("aManagerObjectDelete")->text(), QStringLiteral("Delete Selected Map..."));
    EXPECT_EQ(act("aManagerObjectProperties")->text(), QStringLiteral("Map Properties... (\"M\")"));
    EXPECT_TRUE(on("aManagerRefreshMap"));
    EXPECT_FALSE(on("aManagerRefreshObject"));
}

TEST_F(KalvoraManagerMenusTest, KindSpecificCommands)
{
    Select({well});
    EXPECT_FALSE(on("aManagerObjectDelete")) << "members of an attribute group are not deleted here";
    EXPECT_TRUE(shown("aManagerLocate"));
    Select({attr});
    // Editing wells belongs to the group and locating belongs to the single well, so each command
    // is hidden on the other node.
    EXPECT_TRUE(shown("aManagerEditAttributeWells"));
    EXPECT_FALSE(shown("aManagerLocate"));

    Select({fence});
    EXPECT_TRUE(on("aBlankingActive"));
    EXPECT_EQ(act("aBlankingActive")->text(), QStringLiteral("Activate Blanking"));
    act("aBlankingActive")->trigger();
    EXPECT_TRUE(fence->BlankingActive());
    // Triggering changed the fence itself; the update makes the check mark and the text follow it
    // before they are read.
    menus->UpdateManagerActions();
    EXPECT_TRUE(act("aBlankingActive")->isChecked());
    EXPECT_EQ(act("aBlankingActive")->text(), QStringLiteral("Deactivate Blanking"));
    fence->SetVisible(false);
    menus->UpdateManagerActions();
    // Hiding the fence is enough to take the command away, even though its blanking was switched
    // on just before.
    EXPECT_FALSE(on("aBlankingActive"));
}

TEST_F(KalvoraManagerMenusTest, CommandsActOnTheSelection)
{
    // The steps below build on each other: both children are hidden, then disabled, and later
    // steps reverse this one part at a time.
    Select({group});
    act("aManagerHideAll")->trigger();
    EXPECT_FALSE(a->Visible());
    EXPECT_FALSE(b->Visible());
    EXPECT_EQ(tree->NodeOfObject(a)->StateIndex(), 1); // the tree was rebuilt
    act("aManagerObjectsDisable")->trigger();
    EXPECT_FALSE(a->Enabled());
    EXPECT_FALSE(b->Enabled());
    // No update is called here by the test, so the command has to refresh the states of the other
    // commands itself.
    EXPECT_TRUE(on("aManagerObjectsEnable"));

    Select({a, b});
    act("aManagerShowSelected")->trigger();
    EXPECT_TRUE(a->Visible());
    EXPECT_TRUE(b->Visible());

    Select({a});
    // The same command works both ways. A was disabled through its group above, so this click
    // enables it.
    act("aManagerObjectEnabled")->trigger();
    EXPECT_TRUE(a->Enabled());
    // The count covers both changes: one refresh when the group command disabled A and one when it
    // was enabled here.
    EXPECT_EQ(a->Refreshed, 2); // disabled, then enabled again

    act("aManagerObjectMoveUp")->trigger();
    // Moving up takes A one place towards the end, from A, B to B, A. It is then the last child,
    // so the command is off at once.
    EXPECT_EQ(ChildNames(group), (QStringList{"B", "A"}));
    EXPECT_FALSE(on("aManagerObjectMoveUp"));
}

TEST_F(KalvoraManagerMenusTest, NewObjectMenusShareTheCommands)
{
    QAction *surface = act("aKvObjectsNewSurface");
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->text(), QStringLiteral("Surface"));
    // The action carries the class name of the object to make as its data, separate from the text
    // the user sees.
    EXPECT_EQ(surface->data().toString(), QStringLiteral("TekKvSurface"));
    EXPECT_EQ(act("aKvObjectsNewObject")->data().toString(), QStringLiteral("TekKvObject"));
    // The class name cannot be worked out from the name of the action: here the two differ in more
    // than a prefix.
    EXPECT_EQ(act("aGenericChart")->data().toString(), QStringLiteral("TekKvGenericCharts"));
    // contains() compares pointers, so this proves that the menu holds the very same action and
    // not a copy; a change of state then shows wherever the action is used.
    EXPECT_TRUE(menus->ObjectNewObjectMenu()->actions().contains(surface));
    // Submenus are copied one level deep with the same commands.
    QMenu *other = nullptr;
    for (QAction *x : menus->ObjectNewObjectMenu()->actions())
        if (x->menu() && x->text() == QStringLiteral("Other"))
            other = x->menu();
    // Without the submenu there is nothing to look into, so the test ends here before the pointer
    // is used.
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->actions().contains(act("aKvObjectsNewLightSource")));
}
