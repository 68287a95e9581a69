// Object manager tree: building from the scene, visibility marks, drop rules,
// renaming, ordering, the drag threshold, keys and the XML dump.
#include "SceneObjectFixtures.h"

#include "kvKalvoraManagerTree.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace scenetest;

namespace {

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
    void StartNodeDrag() override { ++DragsStarted; }
    void Press(const QPoint &p, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QMouseEvent e(QEvent::MouseButtonPress, p, viewport()->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, mods);
        mousePressEvent(&e);
    }
    void Move(const QPoint &p)
    {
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
    void SetUp() override
    {
        tree = std::make_unique<TestTree>();
        group = new TestObject(fx.Scene.get(), QStringLiteral("G"));
        fx.RootObject->AddChild(group);
        a = new TestObject(fx.Scene.get(), QStringLiteral("A"), TekKvObjectType::otSurface, QStringLiteral("TekKvSurface"));
        b = new TestObject(fx.Scene.get(), QStringLiteral("B"), TekKvObjectType::otSurface, QStringLiteral("TekKvSurface"));
        group->AddChild(a);
        group->AddChild(b);
        cam = new TestObject(fx.Scene.get(), QStringLiteral("Cam"), TekKvObjectType::otObject, QStringLiteral("TekKvCamera"));
        fx.RootObject->AddChild(cam);
        map = new TestObject(fx.Scene.get(), QStringLiteral("M"), TekKvObjectType::otObject, QStringLiteral("TekKvMap"));
        fx.RootMap->AddChild(map);
        tree->RefreshTree();
    }
    void TearDown() override
    {
        tree.reset();
        fx.Global->SetKalvoraManager(&fx.Manager);
    }
    TekKvNode *node(TekKvObject *o) { return tree->NodeOfObject(o); }

    SceneFixture fx;
    std::unique_ptr<TestTree> tree;
    TestObject *group = nullptr, *a = nullptr, *b = nullptr, *cam = nullptr, *map = nullptr;
};

} // namespace

TEST_F(KalvoraManagerTreeTest, BuildsNodesInReverseChildOrderWithRootsFound)
{
    ASSERT_EQ(tree->TopCount(), 2);
    EXPECT_EQ(tree->TopNode(0)->Text(), QStringLiteral("Objects"));
    EXPECT_EQ(tree->TopNode(1)->Text(), QStringLiteral("Maps"));
    EXPECT_EQ(ChildTexts(tree->TopNode(0)), (QStringList{"Cam", "G"}));
    EXPECT_EQ(ChildTexts(node(group)), (QStringList{"B", "A"}));
    EXPECT_EQ(tree->KvRootObject(), fx.RootObject);
    EXPECT_EQ(tree->KvRootMap(), fx.RootMap);
    EXPECT_EQ(a->TreeNode(), node(a));
    EXPECT_EQ(node(a)->KvObject(), a);
    EXPECT_EQ(tree->Model()->rowCount(), 2);
    EXPECT_EQ(tree->Model()->rowCount(tree->Model()->IndexOf(node(group))), 2);

    tree->SetInversedNodeOrder(false);
    tree->RefreshTree();
    EXPECT_EQ(tree->TopNode(0)->Text(), QStringLiteral("Maps"));
    EXPECT_EQ(ChildTexts(node(group)), (QStringList{"A", "B"}));
}

TEST_F(KalvoraManagerTreeTest, EmptySceneGivesEmptyTreeAndNoRoots)
{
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
    EXPECT_EQ(tree->SelectedRootType(), TekKvRootType::rtMaps);
    tree->RefreshTree();
    EXPECT_EQ(tree->SelectedKvObject(), map);
    tree->SelectNode(node(a));
    EXPECT_EQ(tree->SelectedRootType(), TekKvRootType::rtObjects);
}

TEST_F(KalvoraManagerTreeTest, CheckBoxFollowsVisibilityAndToggleSendsOneNotice)
{
    a->SetVisible(false);
    tree->RefreshTree();
    TekKvNode *n = node(a);
    EXPECT_EQ(n->StateIndex(), 1);
    EXPECT_FALSE(n->Checked());
    EXPECT_EQ(node(b)->StateIndex(), 2);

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
    EXPECT_EQ(node(group)->CheckedCount(), 1);
}

TEST_F(KalvoraManagerTreeTest, RadioMarksUnderParentWithoutMultiSelect)
{
    TekKvNode *g = node(group);
    g->SetMultiSelect(false);
    TekKvNode *na = g->Child(1), *nb = g->Child(0);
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
    EXPECT_EQ(n->StateIndex(), 5);
    EXPECT_TRUE(n->Checked());
    n->ToggleChecked();
    EXPECT_EQ(n->StateIndex(), 5);
    EXPECT_EQ(tree->VisibleNotices, 0);
}

TEST_F(KalvoraManagerTreeTest, DropRules)
{
    struct Case { TekKvObject *dragged; TekKvObject *target; bool accepted; };
    const Case cases[] = {
        {a, fx.RootObject, true},           // a surface to "Objects"
        {cam, group, false},                // camera into a plain group
        {group, fx.RootObject, false},      // plain groups are never dragged
        {fx.RootObject, fx.RootObject, false},
        {map, fx.RootObject, false},        // map into "Objects"
        {map, fx.RootMap, true},
        {a, fx.RootMap, false},
        {b, a, false},                      // only groups and roots accept
    };
    for (const Case &c : cases)
        EXPECT_EQ(node(c.target)->AcceptDrop({node(c.dragged)}), c.accepted)
            << c.dragged->DisplayName().toStdString() << " -> " << c.target->DisplayName().toStdString();
    EXPECT_FALSE(node(fx.RootObject)->AcceptDrop({}));
}

TEST_F(KalvoraManagerTreeTest, ObjectOfAttributeGroupIsNotDragged)
{
    auto *attr = new TestObject(fx.Scene.get(), QStringLiteral("Attr"), TekKvObjectType::otObject,
                                QStringLiteral("TekKvAttributeGroup"));
    fx.RootObject->AddChild(attr);
    auto *well = new TestObject(fx.Scene.get(), QStringLiteral("W"), TekKvObjectType::otObject, QStringLiteral("TekKvWells"));
    attr->AddChild(well);
    tree->RefreshTree();
    EXPECT_FALSE(node(group)->AcceptDrop({node(well)}));
}

TEST_F(KalvoraManagerTreeTest, DropMovesObjectsAndAnnouncesBothParents)
{
    node(fx.RootObject)->Drop({node(a)});
    EXPECT_EQ(a->Parent(), fx.RootObject);
    EXPECT_EQ(fx.RootObject->Children(fx.RootObject->Count() - 1), a); // appended last
    EXPECT_EQ(tree->Changed, (QStringList{"Objects", "G"}));
    EXPECT_EQ(ChildTexts(node(fx.RootObject)), (QStringList{"A", "Cam", "G"}));
    EXPECT_EQ(ChildTexts(node(group)), (QStringList{"B"}));
}

TEST_F(KalvoraManagerTreeTest, RenameIsRefusedForRootsAndSkippedWhenUnchanged)
{
    TekKalvoraManagerModel *m = tree->Model();
    const QModelIndex objects = m->IndexOf(node(fx.RootObject));
    EXPECT_FALSE(m->flags(objects).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(m->setData(objects, QStringLiteral("X")));
    EXPECT_EQ(fx.RootObject->DisplayName(), QStringLiteral("Objects"));

    const QModelIndex ia = m->IndexOf(node(a));
    EXPECT_TRUE(m->flags(ia).testFlag(Qt::ItemIsEditable));
    fx.Manager.Renames.clear();
    ASSERT_TRUE(m->setData(ia, QStringLiteral("A")));
    EXPECT_TRUE(fx.Manager.Renames.isEmpty());
    ASSERT_TRUE(m->setData(ia, QStringLiteral("Aquifer")));
    EXPECT_EQ(a->DisplayName(), QStringLiteral("Aquifer"));
}

TEST_F(KalvoraManagerTreeTest, MoveUpAndDownFollowTheShownOrder)
{
    // Shown: B, A; child list: A, B.
    tree->SelectNode(node(a));
    tree->MoveUp();
    EXPECT_EQ(ChildNames(group), (QStringList{"B", "A"}));
    EXPECT_EQ(ChildTexts(node(group)), (QStringList{"A", "B"}));
    EXPECT_EQ(tree->SelectedKvObject(), a);
    tree->MoveDown();
    EXPECT_EQ(ChildNames(group), (QStringList{"A", "B"}));

    tree->SetInversedNodeOrder(false);
    tree->RefreshTree();
    tree->SelectNode(node(b));
    tree->MoveUp();
    EXPECT_EQ(ChildNames(group), (QStringList{"B", "A"}));

    tree->ClearObjectSelection();
    tree->MoveUp(); // nothing selected: nothing happens
    EXPECT_EQ(ChildNames(group), (QStringList{"B", "A"}));
}

TEST_F(KalvoraManagerTreeTest, DragStartsOnlyAfterMoreThanFivePixels)
{
    tree->resize(300, 300);
    tree->show();
    tree->expandAll();
    const QRect r = tree->visualRect(tree->Model()->IndexOf(node(a)));
    ASSERT_TRUE(r.isValid());
    const QPoint p = r.center();
    tree->Press(p);
    EXPECT_EQ(tree->SelectedKvObject(), a);
    EXPECT_TRUE(tree->Dragging());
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
    tree->Press(tree->visualRect(tree->Model()->IndexOf(node(b))).center(), Qt::ControlModifier);
    EXPECT_EQ(tree->SelectedNodes().size(), 2u);
    tree->Press(tree->visualRect(tree->Model()->IndexOf(node(cam))).center(), Qt::ControlModifier);
    ASSERT_EQ(tree->SelectedNodes().size(), 1u);
    EXPECT_EQ(tree->SelectedNodes()[0]->KvObject(), cam);
}

TEST_F(KalvoraManagerTreeTest, SpaceTogglesOnlySelectableNodes)
{
    tree->SelectNode(node(fx.RootObject));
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
    tree->RefreshTree();
    EXPECT_TRUE(tree->isExpanded(tree->Model()->IndexOf(node(group))));
    tree->collapse(tree->Model()->IndexOf(node(group)));
    EXPECT_FALSE(group->TreeNodeExpanded());
    tree->expand(tree->Model()->IndexOf(node(fx.RootMap)));
    EXPECT_TRUE(fx.RootMap->TreeNodeExpanded());
}

TEST_F(KalvoraManagerTreeTest, TreeDumpNestsObjectsInTreeOrder)
{
    QDomDocument doc;
    ASSERT_TRUE(tree->AddTreeToXML(doc));
    const QDomElement root = doc.documentElement();
    EXPECT_EQ(root.tagName(), QStringLiteral("Tree"));
    const QDomElement objects = root.firstChildElement(QStringLiteral("Object"));
    EXPECT_EQ(objects.firstChildElement(QStringLiteral("Name")).text(), QStringLiteral("Objects"));
    EXPECT_EQ(objects.firstChildElement(QStringLiteral("ClassName")).text(), QStringLiteral("TekKvRootObject"));
    const QDomElement first = objects.firstChildElement(QStringLiteral("Object"));
    EXPECT_EQ(first.firstChildElement(QStringLiteral("Name")).text(), QStringLiteral("Cam"));
    const QDomElement g = first.nextSiblingElement(QStringLiteral("Object"));
    EXPECT_EQ(g.firstChildElement(QStringLiteral("Object")).firstChildElement(QStringLiteral("Name")).text(),
              QStringLiteral("B"));
    EXPECT_EQ(objects.nextSiblingElement(QStringLiteral("Object")).firstChildElement(QStringLiteral("Name")).text(),
              QStringLiteral("Maps"));
}

TEST_F(KalvoraManagerTreeTest, DeleteObjectsKeepsTheRoots)
{
    tree->DeleteKvObjects();
    EXPECT_EQ(fx.RootObject->Count(), 0);
    EXPECT_EQ(tree->TopCount(), 2);
    EXPECT_EQ(node(fx.RootObject)->Count(), 0);
    EXPECT_FALSE(tree->IsDeletingAll());
    tree->DeleteKvMaps();
    EXPECT_EQ(fx.RootMap->Count(), 0);
}
