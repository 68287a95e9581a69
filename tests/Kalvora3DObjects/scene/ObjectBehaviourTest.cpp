// Group behaviour of scene objects: sorting, kinds, drop rules, refresh,
// hidden state, notices, editor, dataset client, prompts.
#include "SceneObjectFixtures.h"

#include "kvFilerEditor.h"
#include "FakeMap.h"
#include "FakeFence.h"
#include "qmUtils.h"

#include <QLabel>
#include <QPainter>
#include <QImage>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace scenetest;
using OT = TekKvObjectType;

namespace {

TEST(ObjectBehaviour, SortChildrenPutsLastNameFirst)
{
    SceneFixture f;
    auto *g = new TestObject(f.Scene.get(), QStringLiteral("G"));
    f.RootObject->AddChild(g);
    for (const char *n : {"A", "c", "B"})
        g->AddChild(new TestObject(g, QString::fromLatin1(n)));
    // A part among the children keeps its place after the objects.
    g->AddChild(new TestPart(g, QStringLiteral("part")));
    g->SortChildren();
    EXPECT_EQ(ChildNames(g), (QStringList{"c", "B", "A"}));
    EXPECT_EQ(f.Manager.TreeRefreshes, 1);
}

TEST(ObjectBehaviour, GroupKindFollowsChildren)
{
    struct Case
    {
        std::vector<OT> kids;
        OT expected;
    };
    const Case cases[] = {
        {{}, OT::otObject},
        {{OT::otSurface, OT::otFenceProfile}, OT::otObjectProfileGroup},
        {{OT::otSurface, OT::otFenceProfileSegy}, OT::otObjectProfileGroup},
        {{OT::otFreeFormLayer, OT::otSurface}, OT::otLayerGroup},
        {{OT::otSurface, OT::otSurface}, OT::otSurfaceGroup},
        {{OT::otXYZPoints}, OT::otObject},
    };
    for (const Case &c : cases) {
        TestObject g(nullptr);
        for (OT k : c.kids)
            g.AddChild(new TestObject(&g, QString(), k));
        EXPECT_EQ(g.ObjectType(), c.expected);
    }
    // A group of (groups of) surfaces reports its own kind, not a surface group.
    TestObject outer(nullptr);
    auto *inner = new TestObject(&outer);
    outer.AddChild(inner);
    inner->AddChild(new TestObject(inner, QString(), OT::otSurface));
    EXPECT_EQ(inner->ObjectType(), OT::otSurfaceGroup);
    EXPECT_EQ(outer.ObjectType(), OT::otObject);
}

TEST(ObjectBehaviour, DropRules)
{
    SceneFixture f;
    auto *group = new TestObject(f.Scene.get(), QStringLiteral("Group"));
    f.RootObject->AddChild(group);
    auto *cluster = new TekKvClusterGroup(f.Scene.get());
    f.RootObject->AddChild(cluster);
    auto *clustered = new TestObject(cluster, QStringLiteral("s"), OT::otSurface, QStringLiteral("TekKvSurface"));
    cluster->AddChild(clustered);
    TestObject camera(nullptr, QStringLiteral("cam"), OT::otCamera, QStringLiteral("tekkvcamera"));
    TestObject sky(nullptr, QStringLiteral("sky"), OT::otEarthSkyDome, QStringLiteral("TekKvEarthSkyDome"));
    TestObject surface(nullptr, QStringLiteral("surf"), OT::otSurface, QStringLiteral("TekKvSurface"));
    TestObject map(nullptr, QStringLiteral("map"), OT::otMap, QStringLiteral("TekKvMap"));
    TestObject subGroup(nullptr, QStringLiteral("sub"));

    struct Case
    {
        TekKvObject *target;
        TekKvObject *dragged;
        bool accepted;
        const char *what;
    };
    const Case cases[] = {
        {group, &surface, true, "surface onto group"},
        {group, &subGroup, true, "group onto group"},
        {group, &camera, false, "camera onto group (any case)"},
        {group, &sky, false, "sky dome onto group"},
        {group, clustered, false, "object from a cluster group onto group"},
        {group, cluster, false, "cluster group onto group"},
        {group, f.RootMap, false, "map root onto group"},
        {f.RootObject, &map, false, "map onto Objects"},
        {f.RootMap, &map, true, "map onto Maps"},
        {f.RootMap, &subGroup, false, "group onto Maps"},
        {f.RootObject, cluster, false, "cluster group onto Objects"},
        {f.RootObject, clustered, false, "object in a cluster group onto Objects"},
        {f.RootObject, &surface, true, "surface onto Objects"},
        {cluster, &surface, false, "anything onto a cluster group"},
        {&surface, &subGroup, false, "onto an object that is no plain group"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.target->AcceptDrop(c.dragged), c.accepted) << c.what;
}

TEST(ObjectBehaviour, GroupRefreshReachesEachObjectOnce)
{
    SceneFixture f;
    auto *g = new TestObject(f.Scene.get(), QStringLiteral("G"));
    auto *inner = new TestObject(g, QStringLiteral("Inner"));
    g->AddChild(inner);
    auto *leaf = new TestObject(inner, QStringLiteral("Leaf"));
    inner->AddChild(leaf);
    auto *other = new TestObject(g, QStringLiteral("Other"));
    g->AddChild(other);
    EXPECT_TRUE(g->RefreshData());
    EXPECT_EQ(inner->Refreshed, 1);
    EXPECT_EQ(leaf->Refreshed, 1); // reached from both levels, refreshed once
    EXPECT_EQ(other->Refreshed, 1);
    EXPECT_EQ(f.Global->StatusText(), QStringLiteral("Refreshing object: Other"));
    // A later refresh refreshes again.
    g->RefreshData();
    EXPECT_EQ(leaf->Refreshed, 2);

    // A stop request of the scene-extent move skips the children.
    f.Global->SetStopSceneExtentMove(true);
    g->RefreshData();
    EXPECT_EQ(leaf->Refreshed, 2);
    f.Global->SetStopSceneExtentMove(false);
    delete g;
}

TEST(ObjectBehaviour, EnableRefreshesOnChangeOnly)
{
    TestObject o(nullptr);
    o.SetEnabled(true);
    EXPECT_EQ(o.Refreshed, 0);
    o.SetEnabled(false);
    o.SetEnabled(false);
    EXPECT_EQ(o.Refreshed, 1);
}

TEST(ObjectBehaviour, HiddenFollowsAncestors)
{
    TestObject g(nullptr, QStringLiteral("G"));
    auto *a = new TestObject(&g, QStringLiteral("A"));
    g.AddChild(a);
    auto *a1 = new TestObject(a, QStringLiteral("A1"));
    a->AddChild(a1);
    auto *b = new TestObject(&g, QStringLiteral("B"));
    g.AddChild(b);
    g.HideChildren();
    EXPECT_FALSE(a->Visible());
    EXPECT_FALSE(b->Visible());
    EXPECT_TRUE(a1->Hidden());
    EXPECT_FALSE(a->Hidden());
    g.ShowChildren();
    EXPECT_TRUE(a->Visible());
    EXPECT_FALSE(a1->Hidden());
    g.SetVisible(false);
    EXPECT_TRUE(a->Hidden());
    EXPECT_TRUE(a1->Hidden());
}

TEST(ObjectBehaviour, RenameNoticeUnlessLoading)
{
    SceneFixture f;
    TestObject o(nullptr, QStringLiteral("Old"));
    o.SetDisplayName(QStringLiteral("New"));
    EXPECT_EQ(f.Manager.Renames, QStringList{QStringLiteral("Old->New")});
    KalvoraFilerEditor()->SetIsLoading(true);
    o.SetDisplayName(QStringLiteral("Newer"));
    KalvoraFilerEditor()->SetIsLoading(false);
    EXPECT_EQ(f.Manager.Renames.size(), 1);
    EXPECT_EQ(o.DisplayName(), QStringLiteral("Newer"));
    o.SetSilentDisplayName(QStringLiteral("Clone"));
    EXPECT_EQ(f.Manager.Renames.size(), 1);
}

// Records the notices an object receives.
class NoticeObject : public TestObject
{
public:
    using TestObject::TestObject;
    void ObjectChanged(TekKvObject *AKvObject) override
    {
        Log << QStringLiteral("changed:") + DisplayName();
        TestObject::ObjectChanged(AKvObject);
    }
    void ObjectDeleting(TekKvObject *AKvObject) override
    {
        Log << QStringLiteral("deleting:") + DisplayName();
        TestObject::ObjectDeleting(AKvObject);
    }
    static QStringList Log;
};
QStringList NoticeObject::Log;

TEST(ObjectBehaviour, NoticesTravelDownFirstToLastAndClearExtents)
{
    NoticeObject::Log.clear();
    NoticeObject g(nullptr, QStringLiteral("G"));
    auto *a = new NoticeObject(&g, QStringLiteral("A"));
    g.AddChild(a);
    a->AddChild(new NoticeObject(a, QStringLiteral("A1")));
    g.AddChild(new NoticeObject(&g, QStringLiteral("B")));
    *a->ExtentObject() = TqmExtent(0, 3, 0, 3);
    EXPECT_DOUBLE_EQ(a->ExtentObject()->MaxX(), 3);
    g.ObjectChanged(&g);
    EXPECT_EQ(NoticeObject::Log, (QStringList{"changed:G", "changed:A", "changed:A1", "changed:B"}));
    EXPECT_DOUBLE_EQ(a->ExtentObject()->MaxX(), 0);
    NoticeObject::Log.clear();
    g.ObjectDeleting(a);
    EXPECT_EQ(NoticeObject::Log.size(), 4);
}

// An object whose editor is a plain window with a page control.
class EditorObject : public TestObject
{
public:
    using TestObject::TestObject;
    QWidget *CreateEditor() override
    {
        ++Created;
        if (NoEditor)
            return nullptr;
        auto *w = new QWidget;
        w->setWindowTitle(QStringLiteral("Wells"));
        auto *tabs = new QTabWidget(w);
        tabs->addTab(new QLabel(QStringLiteral("general")), QStringLiteral("General"));
        auto *profile = new QLabel(QStringLiteral("profile"));
        profile->setObjectName(QStringLiteral("tsProfile"));
        tabs->addTab(profile, QStringLiteral("Profile"));
        Tabs = tabs;
        return w;
    }
    bool NoEditor = false;
    int Created = 0;
    QTabWidget *Tabs = nullptr;
};

TEST(ObjectBehaviour, EditorLifecycle)
{
    EditorObject o(nullptr, QStringLiteral("North"));
    o.NoEditor = true;
    *o.ExtentObject() = TqmExtent(0, 1, 0, 1);
    o.ShowEditor();
    EXPECT_EQ(o.Editor(), nullptr);
    EXPECT_DOUBLE_EQ(o.ExtentObject()->MaxX(), 0); // extents cleared anyway

    o.NoEditor = false;
    o.ShowEditorProfile();
    ASSERT_NE(o.Editor(), nullptr);
    EXPECT_EQ(qobject_cast<QWidget *>(o.Editor())->windowTitle(), QStringLiteral("Wells: North"));
    EXPECT_EQ(o.Tabs->currentIndex(), 1);
    o.ShowEditor(); // brought to the front, not made again
    EXPECT_EQ(o.Created, 2);
    o.SetSilentDisplayName(QStringLiteral("South"));
    o.UpdateEditorCaption();
    EXPECT_EQ(qobject_cast<QWidget *>(o.Editor())->windowTitle(), QStringLiteral("Wells: South"));

    // A form freed elsewhere is forgotten.
    delete o.Editor();
    EXPECT_EQ(o.Editor(), nullptr);
    o.ShowEditor();
    ASSERT_NE(o.Editor(), nullptr);
    o.CloseEditor();
    EXPECT_EQ(o.Editor(), nullptr);
    EXPECT_TRUE(o.EditorCaption().isEmpty());
    o.ShowEditor(); // left open: the object closes it when freed
}

TEST(ObjectBehaviour, DatasetClientCoversSubObjects)
{
    TestObject o(nullptr, QStringLiteral("Client"));
    auto own = o.DatasetHandles().AddNew(QStringLiteral("Wells"));
    auto s = std::make_unique<TestSubObject>(&o);
    s->SetDatasetName(QStringLiteral("Docs"));
    o.SubObjects()->Add(std::move(s));
    QStringList used;
    o.GetUsedDatasets(used);
    EXPECT_EQ(used, (QStringList{"Wells", "Docs"}));
    EXPECT_TRUE(o.UsesDataset(QStringLiteral("docs")));
    EXPECT_FALSE(o.UsesDataset(QStringLiteral("Grid")));
    o.RenameDataset(QStringLiteral("DOCS"), QStringLiteral("Docs2"));
    EXPECT_EQ(o.SubObjects()->Items(0)->DatasetName(), QStringLiteral("Docs2"));
    o.RenameDataset(QStringLiteral("wells"), QStringLiteral("Wells2"));
    EXPECT_EQ(own->DatasetName, QStringLiteral("Wells2"));
    EXPECT_EQ(o.ClientName(), QStringLiteral("Client"));
    EXPECT_EQ(o.Client(), &o);
}

TEST(ObjectBehaviour, ActiveBlankingFencesAreCountedAtAnyDepth)
{
    TestObject g(nullptr);
    auto *f1 = new TekKvFence(&g);
    g.AddChild(f1);
    auto *sub = new TestObject(&g);
    g.AddChild(sub);
    auto *f2 = new TekKvFence(sub);
    sub->AddChild(f2);
    auto *f3 = new TekKvFence(sub);
    sub->AddChild(f3);
    f1->SetBlankingActive(true);
    f3->SetBlankingActive(true);
    EXPECT_EQ(g.ActiveBlankingChildCount(), 2);
    EXPECT_EQ(f1->ActiveBlankingChildCount(), 1);
}

TEST(ObjectBehaviour, UpgradePrompt)
{
    SceneFixture f;
    QString asked;
    TModalResult answer = TModalResult::mrYes;
    TMessageDlgHandler old = SetMessageDlgHandler([&](const QString &text, TMsgDlgType, TMsgDlgButtons) {
        asked = text;
        return answer;
    });

    class OnlineObject : public TestObject
    {
    public:
        using TestObject::TestObject;
        bool GetOnline() override { return IsOnline; }
        bool RefreshData() override
        {
            ++Refreshed;
            return RefreshOk;
        }
        bool IsOnline = true;
        bool RefreshOk = true;
    };

    OnlineObject o(nullptr, QStringLiteral("Wells"));
    o.SetUpgradedKvmod7(false);
    o.UpgradeRefreshPromt();
    const QString cr2 = QStringLiteral("\r\r");
    EXPECT_EQ(asked, QStringLiteral("The object \"Wells\" has not been refreshed from source since the project was "
                                    "upgraded from an older version.")
                         + cr2
                         + QStringLiteral("Refreshing data from source will complete the upgrade process for this "
                                          "object.")
                         + cr2 + QStringLiteral("Do you want to refresh data from source now?"));
    EXPECT_TRUE(o.UpgradedKvmod7());
    EXPECT_TRUE(o.Enabled());
    EXPECT_EQ(f.Manager.Repaints, 1);

    o.SetUpgradedKvmod7(false);
    o.RefreshOk = false;
    o.UpgradeRefreshPromt();
    EXPECT_FALSE(o.Enabled());
    EXPECT_FALSE(o.UpgradedKvmod7());

    OnlineObject off(nullptr, QStringLiteral("Off"));
    off.IsOnline = false;
    off.UpgradeRefreshPromt();
    EXPECT_TRUE(asked.endsWith(QStringLiteral("However, data is currently offline and a refresh can not be carried "
                                              "out now. Reconnect data to source and then enable the object.")));
    EXPECT_FALSE(off.Enabled());
    EXPECT_EQ(off.Refreshed, 0);
    SetMessageDlgHandler(old);
}

TEST(ObjectBehaviour, ZoomToEmptyExtentOnlyInforms)
{
    SceneFixture f;
    QString told;
    TMessageDlgHandler old = SetMessageDlgHandler([&](const QString &text, TMsgDlgType, TMsgDlgButtons) {
        told = text;
        return TModalResult::mrOk;
    });
    TestObject o(nullptr);
    o.ExtentObjectMapZoomTo();
    EXPECT_EQ(told, QStringLiteral("Extent is not updated or may not be supported for this object type"));
    SetMessageDlgHandler(old);
}

TEST(ObjectBehaviour, TreeNodeMarks)
{
    TestObject o(nullptr);
    QImage img(200, 40, QImage::Format_ARGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        o.SetEnabled(false);
        o.TreeNodePostPaint(p, QRect(40, 10, 100, 20));
    }
    // A blue line strikes through the name of a disabled object.
    EXPECT_EQ(QColor(img.pixel(90, 20)), QColor(Qt::blue));
    EXPECT_EQ(QColor(img.pixel(90, 12)), QColor(Qt::white));
}

TEST(ObjectBehaviour, RootObjectWalk)
{
    SceneFixture f;
    auto *g = new TestObject(f.Scene.get());
    f.RootObject->AddChild(g);
    auto *o = new TestObject(g);
    g->AddChild(o);
    EXPECT_EQ(o->RootObject(), f.RootObject);
    EXPECT_EQ(f.RootObject->RootObject(), f.RootObject);
    EXPECT_EQ(f.RootMap->RootObject(), f.RootMap);
    TestObject loose(nullptr);
    EXPECT_EQ(loose.RootObject(), nullptr);
    auto *part = new TestPart(&loose);
    loose.AddChild(part);
    auto *under = new TestObject(part);
    part->AddChild(under); // parent is no scene object
    EXPECT_EQ(under->RootObject(), nullptr);
}

} // namespace
