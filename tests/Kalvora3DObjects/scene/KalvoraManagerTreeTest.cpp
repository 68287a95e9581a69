// Object manager tree: building from the scene, visibility marks, drop rules,
// renaming, ordering, the drag threshold, keys and the XML dump.
#include "SceneObjectFixtures.h"

#include "kvKalvoraManagerTree.h"

#include "kvKalvoraManagerMenus.h"
#include "kvMessages.h"
#include "qmUtils.h"
#include "kvRecordingSceneUi.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace scenetest;

namespace {

// A real tree with its outward steps made observable. The two notice methods record and then call
// the base, so the tree behaves as usual. The drag, menu and loading hooks do not call the base,
// so no drag or menu starts and no files are loaded during a test.
class TestTree : public TekKalvoraManagerTree
{
public:
    void ObjectVisibleChanged(TekKvObject *AKvObject) override
    {
        ++VisibleNotices;
        TekKalvoraManagerTree::ObjectVisibleChanged(AKvObject);
    }
    void ObjectChanged(TekKvObject *AKvObject) override
    {
        Changed << AKvObject->DisplayName();
        TekKalvoraManagerTree::ObjectChanged(AKvObject);
    }
    using TekKalvoraManagerTree::OnStatePicture;
    void StartNodeDrag() override { ++DragsStarted; }
    void PopupMenuAt(QMenu *AMenu, const QPoint &AGlobalPos) override
    {
        Popups.push_back(AMenu);
        PopupPos = AGlobalPos;
    }
    void LoadChildFiles() override { ++ChildFileLoads; }
    // Counts the call before it may throw, so a failing step still shows up in PostLoads. The
    // exception text is what the error message is later compared with.
    void PostLoadProject() override
    {
        ++PostLoads;
        if (FailPostLoad)
            throw std::runtime_error("The startup document is no valid XML");
    }
    // Calls the handler directly instead of queueing the event, so its effect is complete on
    // return. Positions are in viewport coordinates, the same ones visualRect uses.
    void Press(const QPoint &p, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton button = Qt::LeftButton)
    {
        QMouseEvent e(QEvent::MouseButtonPress, p, viewport()->mapToGlobal(p), button, button, mods);
        mousePressEvent(&e);
    }
    void Release(const QPoint &p, Qt::MouseButton button = Qt::LeftButton)
    {
        // After a release Qt reports the buttons that are still down, hence NoButton as the state
        // next to the button that caused the event.
        QMouseEvent e(QEvent::MouseButtonRelease, p, viewport()->mapToGlobal(p), button, Qt::NoButton, Qt::NoModifier);
        mouseReleaseEvent(&e);
    }
    void DoubleClick(const QPoint &p)
    {
        QMouseEvent e(QEvent::MouseButtonDblClick, p, viewport()->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        mouseDoubleClickEvent(&e);
    }
    // The centre of the node's state picture, and of its label.
    QPoint MarkOf(TekKvNode *n)
    {
        // visualRect is empty for a node under a closed branch, so the branches must be open
        // before this is used. The state picture is 16 pixels wide and starts at the left edge, so
        // its middle is at 8.
        const QRect r = visualRect(Model()->IndexOf(n));
        return QPoint(r.left() + 8, r.center().y());
    }
    QPoint LabelOf(TekKvNode *n) { return visualRect(Model()->IndexOf(n)).center(); }
    std::vector<QMenu *> Popups;
    QPoint PopupPos;
    int ChildFileLoads = 0;
    int PostLoads = 0;
    bool FailPostLoad = false;
    void Move(const QPoint &p)
    {
        // Qt's convention for moves: no button caused the event, while the left one is reported as
        // held. The held button is what makes the move part of a drag.
        QMouseEvent e(QEvent::MouseMove, p, viewport()->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        mouseMoveEvent(&e);
    }
    void Key(int key)
    {
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
        keyPressEvent(&e);
    }
    int VisibleNotices = 0;
    int DragsStarted = 0;
    QStringList Changed;
};

// Lists the direct children in node order, which is the order shown and by default the reverse of
// the object's own child list.
QStringList ChildTexts(TekKvNode *n)
{
    QStringList r;
    for (int i = 0; i < n->Count(); ++i)
        r << n->Child(i)->Text();
    return r;
}

class KalvoraManagerTreeTest : public ::testing::Test
{
protected:
    // Builds "Maps" with M, and "Objects" with G (holding A and B) followed by Cam. The tree is
    // refreshed last because its nodes are made from the scene as it is at that moment; tests that
    // add objects later refresh again.
    void SetUp() override
    {
        tree = std::make_unique<TestTree>();
        group = new TestObject(fx.Scene.get(), QStringLiteral("G"));
        fx.RootObject->AddChild(group);
        a = new TestObject(fx.Scene.get(), QStringLiteral("A"), TekKvObjectType::otSurface,
                           QStringLiteral("TekKvSurface"));
        b = new TestObject(fx.Scene.get(), QStringLiteral("B"), TekKvObjectType::otSurface,
                           QStringLiteral("TekKvSurface"));
        group->AddChild(a);
        group->AddChild(b);
        cam = new TestObject(fx.Scene.get(), QStringLiteral("Cam"), TekKvObjectType::otObject,
                             QStringLiteral("TekKvCamera"));
        fx.RootObject->AddChild(cam);
        map =
            new TestObject(fx.Scene.get(), QStringLiteral("M"), TekKvObjectType::otObject, QStringLiteral("TekKvMap"));
        fx.RootMap->AddChild(map);
        tree->RefreshTree();
    }
    void TearDown() override
    {
        // Objects and nodes point at each other, so the tree goes while the scene still exists;
        // `fx` is destroyed after TearDown. The global manager is set back once the tree is gone.
        tree.reset();
        fx.Global->SetKalvoraManager(&fx.Manager);
    }
    // Looks the node up afresh on each call. A rebuild makes new nodes, so a pointer fetched
    // before RefreshTree should not be used after it.
    TekKvNode *node(TekKvObject *o) { return tree->NodeOfObject(o); }

    SceneFixture fx;
    std::unique_ptr<TestTree> tree;
    TestObject *group = nullptr, *a = nullptr, *b = nullptr, *cam = nullptr, *map = nullptr;
};

} // namespace

TEST_F(KalvoraManagerTreeTest, BuildsNodesInReverseChildOrderWithRootsFound)
{
    // The child lists are Maps, Objects and G, Cam and A, B; with the default inversed order each
    // level is shown back to front.
    ASSERT_EQ(tree->TopCount(), 2);
    EXPECT_EQ(tree->TopNode(0)->Text(), QStringLiteral("Objects"));
    EXPECT_EQ(tree->TopNode(1)->Text(), QStringLiteral("Maps"));
    EXPECT_EQ(ChildTexts(tree->TopNode(0)), (QStringList{"Cam", "G"}));
    EXPECT_EQ(ChildTexts(node(group)), (QStringList{"B", "A"}));
    // The test never hands the roots to the tree; the rebuild finds them among the scene's
    // objects.
    EXPECT_EQ(tree->KvRootObject(), fx.RootObject);
    EXPECT_EQ(tree->KvRootMap(), fx.RootMap);
    EXPECT_EQ(a->TreeNode(), node(a));
    EXPECT_EQ(node(a)->KvObject(), a);
    EXPECT_EQ(tree->Model()->rowCount(), 2);
    EXPECT_EQ(tree->Model()->rowCount(tree->Model()->IndexOf(node(group))), 2);

    // Only the order of the nodes changes, the objects' child lists stay as they are. The rebuild
    // is needed to lay the nodes out again.
    tree->SetInversedNodeOrder(false);
    tree->RefreshTree();
    EXPECT_EQ(tree->TopNode(0)->Text(), QStringLiteral("Maps"));
    EXPECT_EQ(ChildTexts(node(group)), (QStringList{"A", "B"}));
}

TEST_F(KalvoraManagerTreeTest, EmptySceneGivesEmptyTreeAndNoRoots)
{
    // Removes the two roots themselves, so the fixture's object pointers are stale from here on.
    // The tree must drop its own root pointers in the rebuild instead of keeping the freed ones.
    fx.Scene->RootObjects()->DeleteChildren();
    tree->RefreshTree();
    EXPECT_EQ(tree->TopCount(), 0);
    EXPECT_EQ(tree->KvRootObject(), nullptr);
    EXPECT_EQ(tree->KvRootMap(), nullptr);
    EXPECT_EQ(tree->SelectedKvObject(), nullptr);
}

TEST_F(KalvoraManagerTreeTest, SelectionSurvivesRebuildAndGivesRootType)
{
    tree->SelectNode(node(map));
    // The root type comes from the topmost ancestor of the selected node: M lies under "Maps", and
    // A, two levels down, under "Objects".
    EXPECT_EQ(tree->SelectedRootType(), TekKvRootType::rtMaps);
    // The nodes are rebuilt, so the selection has to be carried over by object and not by node.
    tree->RefreshTree();
    EXPECT_EQ(tree->SelectedKvObject(), map);
    tree->SelectNode(node(a));
    EXPECT_EQ(tree->SelectedRootType(), TekKvRootType::rtObjects);
}

TEST_F(KalvoraManagerTreeTest, CheckBoxFollowsVisibilityAndToggleSendsOneNotice)
{
    a->SetVisible(false);
    // Visibility was set on the object behind the tree's back; the rebuild reads it into the mark.
    // Index 1 is the empty box and 2 the checked one.
    tree->RefreshTree();
    TekKvNode *n = node(a);
    EXPECT_EQ(n->StateIndex(), 1);
    EXPECT_FALSE(n->Checked());
    EXPECT_EQ(node(b)->StateIndex(), 2);

    // Toggling is the user's action: it changes the object, updates the mark and sends a notice.
    // SetChecked below changes the object without announcing it.
    n->ToggleChecked();
    EXPECT_TRUE(a->Visible());
    EXPECT_EQ(n->StateIndex(), 2);
    EXPECT_EQ(tree->VisibleNotices, 1);

    n->SetChecked(true); // already so
    EXPECT_EQ(tree->VisibleNotices, 1);
    EXPECT_TRUE(a->Visible());
    n->SetChecked(false); // changes the object but sends nothing
    EXPECT_FALSE(a->Visible());
    EXPECT_EQ(tree->VisibleNotices, 1);
    // A was just hidden, so B is the one checked child left.
    EXPECT_EQ(node(group)->CheckedCount(), 1);
}

TEST_F(KalvoraManagerTreeTest, RadioMarksUnderParentWithoutMultiSelect)
{
    TekKvNode *g = node(group);
    g->SetMultiSelect(false);
    // The shown order is reversed, so B is child 0 and A is child 1.
    TekKvNode *na = g->Child(1), *nb = g->Child(0);
    // The order of these two calls matters: A takes the radio mark first and B then takes it away.
    // Index 4 is the marked radio picture and 3 the unmarked one.
    na->InitializeSelect();
    nb->InitializeSelect();
    // Both visible: the last one set keeps the radio mark.
    EXPECT_EQ(nb->StateIndex(), 4);
    EXPECT_EQ(na->StateIndex(), 3);
    na->ToggleChecked();
    EXPECT_EQ(na->StateIndex(), 4);
    EXPECT_EQ(nb->StateIndex(), 3);
    EXPECT_TRUE(a->Visible());
    EXPECT_TRUE(b->Visible()); // a sibling losing the mark keeps its visibility
}

TEST_F(KalvoraManagerTreeTest, NodeWithoutVisibilitySwitchHasNoMark)
{
    auto *cluster = new TekKvClusterGroup(fx.Scene.get());
    group->AddChild(cluster);
    tree->RefreshTree();
    TekKvNode *n = node(cluster);
    // Index 5 stands for no mark. Such a node counts as checked, and toggling it neither changes
    // the index nor sends a notice.
    EXPECT_EQ(n->StateIndex(), 5);
    EXPECT_TRUE(n->Checked());
    n->ToggleChecked();
    EXPECT_EQ(n->StateIndex(), 5);
    EXPECT_EQ(tree->VisibleNotices, 0);
}

TEST_F(KalvoraManagerTreeTest, DropRules)
{
    struct Case
    {
        TekKvObject *dragged;
        TekKvObject *target;
        bool accepted;
    };
    const Case cases[] = {
        {a, fx.RootObject, true},      // a surface to "Objects"
        {cam, group, false},           // camera into a plain group
        {group, fx.RootObject, false}, // plain groups are never dragged
        {fx.RootObject, fx.RootObject, false},
        {map, fx.RootObject, false}, // map into "Objects"
        {map, fx.RootMap, true},
        {a, fx.RootMap, false},
        {b, a, false}, // only groups and roots accept
    };
    // AcceptDrop merely answers and moves nothing, so the cases can share one scene and their
    // order does not matter.
    for (const Case &c : cases)
        EXPECT_EQ(node(c.target)->AcceptDrop({node(c.dragged)}), c.accepted)
            << c.dragged->DisplayName().toStdString() << " -> " << c.target->DisplayName().toStdString();
    // An empty list is refused. A check that merely looked for an unsuitable node would find none
    // and accept it.
    EXPECT_FALSE(node(fx.RootObject)->AcceptDrop({}));
}

TEST_F(KalvoraManagerTreeTest, ObjectOfAttributeGroupIsNotDragged)
{
    auto *attr = new TestObject(fx.Scene.get(), QStringLiteral("Attr"), TekKvObjectType::otObject,
                                QStringLiteral("TekKvAttributeGroup"));
    fx.RootObject->AddChild(attr);
    auto *well =
        new TestObject(fx.Scene.get(), QStringLiteral("W"), TekKvObjectType::otObject, QStringLiteral("TekKvWells"));
    attr->AddChild(well);
    // The new objects have no nodes until the tree is rebuilt, and AcceptDrop works on nodes.
    tree->RefreshTree();
    EXPECT_FALSE(node(group)->AcceptDrop({node(well)}));
}

TEST_F(KalvoraManagerTreeTest, DropMovesObjectsAndAnnouncesBothParents)
{
    // The child list becomes G, Cam, A and is shown as A, Cam, G. The tree is up to date straight
    // after the drop, without a refresh by the caller.
    node(fx.RootObject)->Drop({node(a)});
    EXPECT_EQ(a->Parent(), fx.RootObject);
    EXPECT_EQ(fx.RootObject->Children(fx.RootObject->Count() - 1), a); // appended last
    // The new parent is announced first and the old one second.
    EXPECT_EQ(tree->Changed, (QStringList{"Objects", "G"}));
    EXPECT_EQ(ChildTexts(node(fx.RootObject)), (QStringList{"A", "Cam", "G"}));
    EXPECT_EQ(ChildTexts(node(group)), (QStringList{"B"}));
}

TEST_F(KalvoraManagerTreeTest, RenameIsRefusedForRootsAndSkippedWhenUnchanged)
{
    TekKalvoraManagerModel *m = tree->Model();
    const QModelIndex objects = m->IndexOf(node(fx.RootObject));
    // Roots are guarded twice: the flag keeps an editor from opening, and setData refuses the
    // change even when it is called directly.
    EXPECT_FALSE(m->flags(objects).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(m->setData(objects, QStringLiteral("X")));
    EXPECT_EQ(fx.RootObject->DisplayName(), QStringLiteral("Objects"));

    const QModelIndex ia = m->IndexOf(node(a));
    EXPECT_TRUE(m->flags(ia).testFlag(Qt::ItemIsEditable));
    // Drops whatever was recorded earlier, so the list below reflects just the edit with the
    // unchanged name.
    fx.Manager.Renames.clear();
    // Entering the same name counts as a successful edit, so setData returns true, but no rename
    // is passed on to the manager.
    ASSERT_TRUE(m->setData(ia, QStringLiteral("A")));
    EXPECT_TRUE(fx.Manager.Renames.isEmpty());
    ASSERT_TRUE(m->setData(ia, QStringLiteral("Aquifer")));
    EXPECT_EQ(a->DisplayName(), QStringLiteral("Aquifer"));
}

TEST_F(KalvoraManagerTreeTest, MoveUpAndDownFollowTheShownOrder)
{
    // Shown: B, A; child list: A, B.
    tree->SelectNode(node(a));
    // Up means up on screen. With the inversed order that is towards the end of the child list: A
    // goes from index 0 to 1, the list becomes B, A and the display A, B.
    tree->MoveUp();
    EXPECT_EQ(ChildNames(group), (QStringList{"B", "A"}));
    EXPECT_EQ(ChildTexts(node(group)), (QStringList{"A", "B"}));
    // The selection follows the moved object, which lets MoveDown act on A again and restore the
    // first order.
    EXPECT_EQ(tree->SelectedKvObject(), a);
    tree->MoveDown();
    EXPECT_EQ(ChildNames(group), (QStringList{"A", "B"}));

    tree->SetInversedNodeOrder(false);
    tree->RefreshTree();
    tree->SelectNode(node(b));
    // Without inversion the screen and the child list run the same way, so up now lowers the
    // index: B goes from 1 to 0.
    tree->MoveUp();
    EXPECT_EQ(ChildNames(group), (QStringList{"B", "A"}));

    tree->ClearObjectSelection();
    tree->MoveUp(); // nothing selected: nothing happens
    EXPECT_EQ(ChildNames(group), (QStringList{"B", "A"}));
}

TEST_F(KalvoraManagerTreeTest, DragStartsOnlyAfterMoreThanFivePixels)
{
    // The tree needs a size and open branches, otherwise visualRect gives no valid place to press
    // on.
    tree->resize(300, 300);
    tree->show();
    tree->expandAll();
    const QRect r = tree->visualRect(tree->Model()->IndexOf(node(a)));
    ASSERT_TRUE(r.isValid());
    const QPoint p = r.center();
    tree->Press(p);
    EXPECT_EQ(tree->SelectedKvObject(), a);
    // Dragging is already set by the press; it tells that a drag may follow, while StartNodeDrag
    // waits for the threshold.
    EXPECT_TRUE(tree->Dragging());
    // Each axis is measured on its own. The straight distance here is about 7 pixels, yet neither
    // axis exceeds 5, so no drag starts; 6 on one axis is enough.
    tree->Move(p + QPoint(5, 5));
    EXPECT_EQ(tree->DragsStarted, 0);
    tree->Move(p + QPoint(6, 0));
    EXPECT_EQ(tree->DragsStarted, 1);
    ASSERT_EQ(tree->DraggedNodes().size(), 1u);
    EXPECT_EQ(tree->DraggedNodes()[0]->KvObject(), a);
}

TEST_F(KalvoraManagerTreeTest, CtrlSelectsSiblingsOnly)
{
    tree->resize(300, 300);
    tree->show();
    tree->expandAll();
    tree->Press(tree->visualRect(tree->Model()->IndexOf(node(a))).center());
    // A and B share the parent G, so Ctrl adds B to the selection.
    tree->Press(tree->visualRect(tree->Model()->IndexOf(node(b))).center(), Qt::ControlModifier);
    EXPECT_EQ(tree->SelectedNodes().size(), 2u);
    // Cam lies under another parent. Instead of mixing levels, the press drops the former
    // selection and starts a new one with Cam.
    tree->Press(tree->visualRect(tree->Model()->IndexOf(node(cam))).center(), Qt::ControlModifier);
    ASSERT_EQ(tree->SelectedNodes().size(), 1u);
    EXPECT_EQ(tree->SelectedNodes()[0]->KvObject(), cam);
}

TEST_F(KalvoraManagerTreeTest, SpaceTogglesOnlySelectableNodes)
{
    tree->SelectNode(node(fx.RootObject));
    // The root cannot be switched by key: it stays visible and no notice goes out, unlike A below.
    tree->Key(Qt::Key_Space);
    EXPECT_TRUE(fx.RootObject->Visible());
    EXPECT_EQ(tree->VisibleNotices, 0);
    tree->SelectNode(node(a));
    tree->Key(Qt::Key_Space);
    EXPECT_FALSE(a->Visible());
    EXPECT_EQ(tree->VisibleNotices, 1);
}

TEST_F(KalvoraManagerTreeTest, ExpansionIsKeptInTheObjects)
{
    group->SetTreeNodeExpanded(true);
    // The rebuild makes new nodes, so the open state must come from the flag in the object. In the
    // other direction, collapse and expand write that flag back.
    tree->RefreshTree();
    EXPECT_TRUE(tree->isExpanded(tree->Model()->IndexOf(node(group))));
    tree->collapse(tree->Model()->IndexOf(node(group)));
    EXPECT_FALSE(group->TreeNodeExpanded());
    tree->expand(tree->Model()->IndexOf(node(fx.RootMap)));
    EXPECT_TRUE(fx.RootMap->TreeNodeExpanded());
}

TEST_F(KalvoraManagerTreeTest, TreeDumpNestsObjectsInTreeOrder)
{
    // Each Object element holds its Name and ClassName and then its children as nested Object
    // elements, so siblings in the tree are sibling elements here.
    QDomDocument doc;
    ASSERT_TRUE(tree->AddTreeToXML(doc));
    const QDomElement root = doc.documentElement();
    EXPECT_EQ(root.tagName(), QStringLiteral("Tree"));
    const QDomElement objects = root.firstChildElement(QStringLiteral("Object"));
    EXPECT_EQ(objects.firstChildElement(QStringLiteral("Name")).text(), QStringLiteral("Objects"));
    EXPECT_EQ(objects.firstChildElement(QStringLiteral("ClassName")).text(), QStringLiteral("TekKvRootObject"));
    const QDomElement first = objects.firstChildElement(QStringLiteral("Object"));
    EXPECT_EQ(first.firstChildElement(QStringLiteral("Name")).text(), QStringLiteral("Cam"));
    // The order is that of the nodes, not of the child lists: Cam comes before G, and within G, B
    // comes before A.
    const QDomElement g = first.nextSiblingElement(QStringLiteral("Object"));
    EXPECT_EQ(g.firstChildElement(QStringLiteral("Object")).firstChildElement(QStringLiteral("Name")).text(),
              QStringLiteral("B"));
    EXPECT_EQ(objects.nextSiblingElement(QStringLiteral("Object")).firstChildElement(QStringLiteral("Name")).text(),
              QStringLiteral("Maps"));
}

TEST_F(KalvoraManagerTreeTest, DeleteObjectsKeepsTheRoots)
{
    // Empties "Objects" but leaves the root and its node. G, A, B and Cam are freed, so the
    // fixture's pointers to them must not be used afterwards.
    tree->DeleteKvObjects();
    EXPECT_EQ(fx.RootObject->Count(), 0);
    EXPECT_EQ(tree->TopCount(), 2);
    EXPECT_EQ(node(fx.RootObject)->Count(), 0);
    // The flag is back to false once the deletion is finished.
    EXPECT_FALSE(tree->IsDeletingAll());
    tree->DeleteKvMaps();
    EXPECT_EQ(fx.RootMap->Count(), 0);
}

// ---- the click on a mark, messages, clearing, pictures, freed nodes ----

namespace {

// The tree laid out on screen (offscreen) with every branch open.
void ShowTree(TestTree &tree)
{
    tree.resize(300, 300);
    tree.show();
    tree.expandAll();
}

} // namespace

TEST_F(KalvoraManagerTreeTest, MarkTogglesOncePerClickOnTheRelease)
{
    ShowTree(*tree);
    TekKvNode *n = node(a);
    const QPoint mark = tree->MarkOf(n);
    // Makes sure the point really lies on the state picture. Otherwise the checks that nothing was
    // toggled could pass simply because the press missed.
    ASSERT_TRUE(tree->OnStatePicture(tree->Model()->IndexOf(n), mark));

    tree->Press(mark);
    EXPECT_TRUE(a->Visible()) << "the press alone toggles nothing";
    tree->Release(mark);
    EXPECT_FALSE(a->Visible());
    EXPECT_EQ(tree->VisibleNotices, 1);

    // Pressed on the mark, released on another node: no click.
    tree->Press(tree->MarkOf(node(a)));
    // The click counts when press and release meet the same node's mark, so neither A nor B is
    // switched here.
    tree->Release(tree->MarkOf(node(b)));
    EXPECT_FALSE(a->Visible());
    EXPECT_TRUE(b->Visible());
    EXPECT_EQ(tree->VisibleNotices, 1);

    // A double click on the mark is one click: press, release, double click, release.
    tree->Press(tree->MarkOf(node(b)));
    tree->Release(tree->MarkOf(node(b)));
    // The first press and release have already hidden B. If the second release toggled again, B
    // would be visible and the notice count 3 instead of 2.
    tree->DoubleClick(tree->MarkOf(node(b)));
    tree->Release(tree->MarkOf(node(b)));
    EXPECT_FALSE(b->Visible());
    EXPECT_EQ(tree->VisibleNotices, 2);

    // The press after a double click is handled again.
    tree->Press(tree->LabelOf(node(cam)));
    tree->Release(tree->LabelOf(node(cam)));
    EXPECT_EQ(tree->SelectedKvObject(), cam);
    // A click on the label toggles nothing.
    EXPECT_TRUE(cam->Visible());
}

TEST_F(KalvoraManagerTreeTest, PostedMessagesRunAfterTheCurrentEvent)
{
    std::vector<QString> shown;
    // Takes the place of the message box, which would wait for a user. The handler refers to the
    // local list, so the previous one has to be put back before the test ends.
    const TMessageDlgHandler previous = SetMessageDlgHandler([&](const QString &text, TMsgDlgType, TMsgDlgButtons) {
        shown.push_back(text);
        return TModalResult::mrOk;
    });
    tree->PostMessage(KvMsgLoadChildFiles);
    tree->PostMessage(KvMsgPostLoadProject);
    // Posting merely queues the messages; both steps run once processEvents delivers them.
    EXPECT_EQ(tree->ChildFileLoads, 0);
    EXPECT_EQ(tree->PostLoads, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(tree->ChildFileLoads, 1);
    EXPECT_EQ(tree->PostLoads, 1);

    // A failing step is reported, not thrown out of the event loop.
    tree->FailPostLoad = true;
    tree->PostMessage(KvMsgPostLoadProject);
    QCoreApplication::processEvents();
    EXPECT_EQ(tree->PostLoads, 2);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], QStringLiteral("The startup document is no valid XML"));

    // A message number the tree does not know is reported as not handled.
    EXPECT_FALSE(tree->HandleMessage(0x402));
    SetMessageDlgHandler(previous);
}

TEST_F(KalvoraManagerTreeTest, DeleteAllEmptiesTheSceneAndMakesANewSceneMouse)
{
    int viewer = 0;
    TekKvRecordingSceneUi ui;
    // The address of a plain int serves as a recognisable viewer. It is there for comparison and
    // must not be dereferenced as a viewer.
    fx.Global->SetKalvoraViewer(reinterpret_cast<TekKalvoraViewer *>(&viewer));
    auto *temp = new TestObject(fx.Scene.get(), QStringLiteral("Temp"));
    fx.Scene->RootTemp()->AddChild(temp);
    // Shows that a scene mouse existed before the deletion. Its address proves nothing afterwards,
    // since a new object may be given the same one.
    TekSceneMouse *oldMouse = fx.Scene->SceneMouse();
    ASSERT_NE(oldMouse, nullptr);
    tree->SelectNode(node(a));

    tree->DeleteAll();

    EXPECT_EQ(ui.ReleasedCameras, std::vector<TekKalvoraViewer *>{reinterpret_cast<TekKalvoraViewer *>(&viewer)});
    EXPECT_FALSE(tree->IsDeletingAll());
    EXPECT_EQ(fx.Scene->RootObjects()->Count(), 0);
    // Both Temp and the old mouse are gone from the temporary root; the single child left is the
    // new mouse.
    ASSERT_EQ(fx.Scene->RootTemp()->Count(), 1);
    EXPECT_NE(fx.Scene->SceneMouse(), nullptr);
    EXPECT_EQ(fx.Scene->RootTemp()->Children(0), fx.Scene->SceneMouse());
    // Unlike DeleteKvObjects, this removes the two roots as well, so the tree has no top nodes and
    // its root pointers are null.
    EXPECT_EQ(tree->TopCount(), 0);
    EXPECT_EQ(tree->KvRootObject(), nullptr);
    EXPECT_EQ(tree->KvRootMap(), nullptr);
    EXPECT_EQ(tree->SelectedKvObject(), nullptr);
    EXPECT_TRUE(tree->KvMapObjects().empty());
    // The viewer address belongs to a local variable, so the global pointer is cleared before it
    // goes out of scope.
    fx.Global->SetKalvoraViewer(nullptr);
}

TEST_F(KalvoraManagerTreeTest, ObjectPicturesFollowTheImageIndex)
{
    const auto &images = TekKalvoraManagerTree::ObjectImages();
    ASSERT_GE(images.size(), 39u);
    for (const QPixmap &pm : images) {
        EXPECT_EQ(pm.size(), QSize(16, 16));
        const QImage im = pm.toImage();
        // Counts the pixels that are not fully transparent. More than 10 of the 256 must be
        // painted, which catches an empty picture.
        int painted = 0;
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x)
                painted += im.pixelColor(x, y).alpha() > 0;
        EXPECT_GT(painted, 10);
    }
    // Kinds differ: a group, a surface, a point set, a map, the two roots.
    const int kinds[] = {0, 2, 8, 33, 31, 32};
    for (int i : kinds)
        for (int j : kinds)
            if (i != j)
                EXPECT_NE(images[std::size_t(i)].toImage(), images[std::size_t(j)].toImage()) << i << " vs " << j;

    // The decoration: state picture, then the object's picture.
    auto decoration = [&](TekKvObject *o) {
        return tree->Model()->data(tree->Model()->IndexOf(node(o)), Qt::DecorationRole).value<QPixmap>().toImage();
    };
    const QImage objects = decoration(fx.RootObject);
    // The width is 16 for the state picture, a gap of 2 and 16 for the object's picture, which
    // therefore starts at x = 18.
    ASSERT_EQ(objects.size(), QSize(34, 16));
    // QImage treats images of different formats as unequal even when their pixels match, so the
    // picture is converted first.
    EXPECT_EQ(objects.copy(18, 0, 16, 16), images[31].toImage().convertToFormat(objects.format()));
    EXPECT_EQ(decoration(fx.RootMap).copy(18, 0, 16, 16), images[32].toImage().convertToFormat(objects.format()));
    // A hidden object shows the other mark with the same object picture.
    const QImage shown = decoration(a);
    a->SetVisible(false);
    tree->RefreshTree();
    const QImage hidden = decoration(a);
    EXPECT_NE(shown.copy(0, 0, 16, 16), hidden.copy(0, 0, 16, 16));
    EXPECT_EQ(shown.copy(18, 0, 16, 16), hidden.copy(18, 0, 16, 16));
}

TEST_F(KalvoraManagerTreeTest, ObjectLeavingTheSceneKeepsNoNodeOfAnEarlierBuild)
{
    // Without a node from the first build, the null check after the rebuild would prove nothing.
    ASSERT_NE(a->TreeNode(), nullptr);
    // Taken out of the scene without being deleted (kept elsewhere).
    group->Remove(a, false);
    // The temporary root is not shown in the tree. A lives on there, so its pointer to the old
    // node has to be cleared or it would dangle.
    fx.Scene->RootTemp()->AddChild(a);
    tree->RefreshTree();
    EXPECT_EQ(a->TreeNode(), nullptr);
    EXPECT_EQ(tree->NodeOfObject(a), nullptr);
    EXPECT_EQ(b->TreeNode(), node(b));

    // An object freed before the next rebuild leaves a node without object.
    TekKvNode *nb = node(b);
    tree->SelectNode(nb);
    tree->SelectedObjects().Add(b);
    // Deleted directly, without going through the tree. The node and the selection list must drop
    // the object by themselves, although the node stays selected until the next rebuild.
    delete b;
    EXPECT_EQ(nb->KvObject(), nullptr);
    EXPECT_EQ(tree->SelectedObjects().Count(), 0);
    EXPECT_EQ(tree->SelectedKvObject(), nullptr);
    tree->viewport()->repaint(); // painting the orphan node touches no object
    tree->RefreshTree();
    // A was moved away and B deleted, so G has no children left.
    EXPECT_EQ(ChildTexts(node(group)), QStringList());
}

TEST_F(KalvoraManagerTreeTest, DoubleClickOnPausedObjectAsksTheMainFormToResume)
{
    ShowTree(*tree);
    QObject mainForm;
    std::vector<std::pair<unsigned, quintptr>> got;
    RegisterMessageWindow(
        &mainForm, [&](unsigned m, quintptr w, qintptr) { got.emplace_back(m, w); }, true);
    a->SetEditingPaused(true);
    const QPoint p = tree->LabelOf(node(a));
    tree->Press(p);
    tree->Release(p);
    tree->DoubleClick(p);
    tree->Release(p);
    QElapsedTimer t;
    // The message may arrive with a delay, so events are run for the full 400 ms instead of
    // stopping at the first one. A second message would then be noticed too.
    t.start();
    while (t.elapsed() < 400)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The callback writes into a local list, so it is removed before the list and the form go out
    // of scope.
    UnregisterMessageWindow(&mainForm);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].first, 0x415u);
    // The pointer travels as a plain number. It is cast to the base type first, because an address
    // taken as a derived type need not be the same.
    EXPECT_EQ(got[0].second, quintptr(static_cast<TekKvObject *>(a)));
    EXPECT_EQ(tree->SelectedKvObject(), a);
}

TEST_F(KalvoraManagerTreeTest, NewVerticalScaleReachesTheObjectsThroughTheTree)
{
    struct ScaleCounter : public TestObject
    {
        using TestObject::TestObject;
        void UpdateVerticalScale() override
        {
            // Counts the call and then lets the base do its normal update.
            ++Updates;
            TestObject::UpdateVerticalScale();
        }
        int Updates = 0;
    };
    auto *s = new ScaleCounter(fx.Scene.get(), QStringLiteral("S"), TekKvObjectType::otSurface);
    group->AddChild(s);
    // A separate settings object, not the shared one. The listeners are registered with the class,
    // so its changes reach the tree as well.
    TekKalvoraSettings settings;
    settings.SetVerticalScale(5);
    // Once as a surface, once through its top-level ancestor.
    EXPECT_EQ(s->Updates, 2);
    // Freeing the tree must remove its listener, or the next change would call into freed memory.
    // S still belongs to the scene, so its counter can be read.
    tree.reset();
    settings.SetVerticalScale(2);
    EXPECT_EQ(s->Updates, 2) << "a freed tree listens no more";
}
