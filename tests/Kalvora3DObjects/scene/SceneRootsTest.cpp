// Object lists, fixed roots, the scene, the cross cursor and the meta table.
#include "SceneObjectFixtures.h"

#include "kvCacheFile.h"
#include "kvMetaTable.h"
#include "kvFormatSettings.h"

#include "TestUtils.h"

#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

using namespace scenetest;

// Stands in for the 3D viewer window (known to the cursor by its class name).
class TekKalvoraViewer : public QWidget
{
    Q_OBJECT
};

namespace {

TEST(SceneRoots, RootDefaults)
{
    // FPSCollect and the visible property tell these nodes apart: the objects root reports false
    // for FPSCollect, while the cluster group reports true but has no visible property.
    TekKvRootObject objects;
    EXPECT_EQ(objects.DisplayName(), QStringLiteral("Objects"));
    EXPECT_EQ(objects.OwnObjectType(), TekKvObjectType::otObjectRootObject);
    EXPECT_EQ(objects.ImageIndex(), 31);
    EXPECT_FALSE(objects.AllowRename());
    EXPECT_FALSE(objects.FPSCollect());
    TekKvRootMap maps;
    EXPECT_EQ(maps.DisplayName(), QStringLiteral("Maps"));
    EXPECT_EQ(maps.ImageIndex(), 32);
    TekKvClusterGroup clusters;
    EXPECT_EQ(clusters.DisplayName(), QStringLiteral("Clusters"));
    EXPECT_EQ(clusters.OwnObjectType(), TekKvObjectType::otClusterGroup);
    EXPECT_FALSE(clusters.HasVisibleProperty());
    EXPECT_TRUE(clusters.FPSCollect());
}

TEST(SceneRoots, SceneTopNodesAndCount)
{
    SceneFixture f;
    TGLSceneRootObject *top = f.Scene->Objects();
    // A hard assert, because the child lookups below need three nodes. Their order is part of the
    // contract: objects first, temporary second, permanent third.
    ASSERT_EQ(top->Count(), 3);
    EXPECT_EQ(top->Children(0), f.Scene->RootObjects());
    EXPECT_EQ(top->Children(1), f.Scene->RootTemp());
    EXPECT_EQ(top->Children(2), f.Scene->RootPerm());
    EXPECT_EQ(f.Scene->KvRootMap(), f.RootMap);
    EXPECT_EQ(f.Scene->KvRootObject(), f.RootObject);

    auto *g = new TestObject(f.Scene.get(), QStringLiteral("G"));
    f.RootObject->AddChild(g);
    for (int i = 0; i < 3; ++i)
        g->AddChild(new TestObject(g));
    // A part with a scene object below it is not visited.
    auto *part = new TestPart(g);
    g->AddChild(part);
    part->AddChild(new TestObject(part));
    // The count leaves out the node it starts from: g reports 3 for its three plain children. In
    // the scene's 6, g and those children make four, and the other two come from nodes the fixture
    // had already put in. The part and the object under it add to neither number.
    EXPECT_EQ(f.Scene->CountKvObjects(), 6);
    EXPECT_EQ(g->CountKvObjects(), 3);
}

TEST(SceneRoots, ObjectListOwnsOnlyWhenAsked)
{
    // The record of live objects is shared between tests, so it is emptied first. Otherwise
    // leftovers from an earlier test would spoil the two empty checks below.
    Alive().clear();
    {
        TekKvObjects list;
        // An empty list answers null for the first, the last and an indexed item, so callers can
        // test the result instead of the count.
        EXPECT_EQ(list.First(), nullptr);
        EXPECT_EQ(list.Last(), nullptr);
        EXPECT_EQ(list.GetItem(0), nullptr);
        // These live on the stack and are declared after the list, so they are destroyed before
        // it. The list then holds stale pointers when it goes, which is fine as long as a list
        // that does not own its items leaves them alone; deleting them here would be a double
        // destruction.
        TestObject a(nullptr, QStringLiteral("a"));
        TestObject b(nullptr, QStringLiteral("b"));
        // Add returns the index of the new item, counted from 0.
        EXPECT_EQ(list.Add(&a), 0);
        EXPECT_EQ(list.Add(&b), 1);
        EXPECT_EQ(list.First(), &a);
        EXPECT_EQ(list.Last(), &b);
        EXPECT_EQ(list[1], &b);
    }
    EXPECT_TRUE(Alive().empty());
    {
        // With true the list deletes its items when it is destroyed. Nothing else frees these two,
        // so the empty check after the block depends on it.
        TekKvObjects owning(true);
        owning.Add(new TestObject(nullptr));
        owning.Add(new TestObject(nullptr));
    }
    EXPECT_TRUE(Alive().empty());
}

TEST(SceneRoots, CrossCursor)
{
    SceneFixture f;
    // Project settings are global. They are reset at the start too, because a failed ASSERT leaves
    // the test before the reset at the end.
    ResetProjectSettings();
    ProjectSettings()->SetVerticalScale(2);
    f.Global->SetMouse3DSize(150);
    f.Global->SetMouse3DWidth(3);
    TekSceneMouse *m = f.Scene->SceneMouse();
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(m->ElevationKnown());
    EXPECT_TRUE(m->FirstPosition());
    // The size of 150 set above does not show yet. The lines keep their starting length of 200
    // until the first CursorMoved recomputes them.
    EXPECT_DOUBLE_EQ(m->GLLines1()->Scale().x(), 200);
    // The node sits at distance 1 on its axis, so the scale of the line is directly its length.
    EXPECT_EQ(m->GLLines3()->NodeAt(0), osg::Vec3d(0, 0, 1));

    QWidget profileWindow;
    // The last argument says whether the elevation is known. With false the first and third lines
    // shrink to zero, and the second is stretched to 10000 along y and drawn with the broken
    // pattern 0xCCCC, two bits on and two off.
    m->CursorMoved(&profileWindow, 100, 200, 10, false);
    EXPECT_TRUE(m->Visible());
    EXPECT_DOUBLE_EQ(m->Easting(), 100);
    EXPECT_DOUBLE_EQ(m->Northing(), 200);
    EXPECT_DOUBLE_EQ(m->GLLines1()->Scale().x(), 0);
    EXPECT_DOUBLE_EQ(m->GLLines3()->Scale().z(), 0);
    EXPECT_DOUBLE_EQ(m->GLLines2()->Scale().y(), 10000);
    EXPECT_EQ(m->GLLines2()->LinePattern(), 0xCCCC);
    EXPECT_DOUBLE_EQ(m->GLLines2()->LineWidth(), 3);

    // With a known elevation the three lines form a cross of equal arms, 150 long from the mouse
    // size, and the pattern becomes solid again.
    m->CursorMoved(&profileWindow, 100, 200, 10, true);
    EXPECT_DOUBLE_EQ(m->GLLines1()->Scale().x(), 150);
    EXPECT_DOUBLE_EQ(m->GLLines2()->Scale().y(), 150);
    EXPECT_DOUBLE_EQ(m->GLLines3()->Scale().z(), 150);
    EXPECT_EQ(m->GLLines2()->LinePattern(), 0xFFFF);

    TekKalvoraViewer viewer;
    // A move reported by the viewer itself hides the cursor, even though the elevation is given as
    // known.
    m->CursorMoved(&viewer, 0, 0, 0, true);
    EXPECT_FALSE(m->Visible());
    ResetProjectSettings();
}

// A meta-table row: "key;value".
class Row : public TekMetaTableItem
{
public:
    // Splits the line into AStrs, keeps the second field as the value and returns the trimmed
    // first field as the key. A line with fewer than two fields returns an empty key, and the
    // table then skips the row.
    QString InitFromStr(const QString &AStr, QStringList &AStrs, const TFormatSettings &AFS) override
    {
        AStrs = AStr.split(QLatin1Char(';'));
        if (AStrs.size() < 2)
            return QString();
        Value = AStrs.at(1).toDouble();
        EXPECT_EQ(AFS.DecimalSeparator, QLatin1Char('.'));
        return AStrs.at(0).trimmed();
    }
    // Saving and loading must handle the same fields in the same order, since the stream is read
    // back in sequence. The key is not written here; the table restores it itself.
    void SaveStream(TekKvCacheFile *f) override { f->WriteDbl(Value); }
    void LoadStream(TekKvCacheFile *f) override { Value = f->ReadDbl(); }
    double Value = 0;
};

// The table asks its owner for new rows, so this object decides their type. The casts to Row in
// the test rely on that.
class MetaObject : public TestObject, public IekKvMetaTable
{
public:
    MetaObject() : TestObject(nullptr) {}
    void UpdateMetaTable() override {}
    void UpdateFromMetaTable() override {}
    TekMetaTableItem *CreateMetaTableItem() override { return new Row; }
};

TEST(SceneRoots, MetaTableFromFileAndCache)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("meta.txt"));
    // Six lines, four of them usable: the blank line and "nokey" drop out, leaving W3, W1, w3 and
    // W2. Keys that differ just in case are both kept, so index 2 is "w3".
    kvtest::writeFile(text, "W3;1.5\r\n\r\nW1;2\nnokey\nw3;9\n W2 ;4.25\n");
    MetaObject o;
    TekMetaTable t(&o);
    t.LoadFromFile(text);
    ASSERT_EQ(t.Count(), 4);
    EXPECT_EQ(t.Keys(0), QStringLiteral("W3"));
    EXPECT_EQ(t.Keys(2), QStringLiteral("w3"));
    // First match, without regard to case.
    EXPECT_DOUBLE_EQ(static_cast<Row *>(t.GetMetaTableItem(QStringLiteral("w3")))->Value, 1.5);
    EXPECT_EQ(t.GetMetaTableItem(QStringLiteral("W9")), nullptr);
    // A missing file empties the table instead of leaving the old rows, so the text is loaded
    // again before the cache part.
    t.LoadFromFile(dir.filePath(QStringLiteral("missing.txt")));
    EXPECT_EQ(t.Count(), 0);

    t.LoadFromFile(text);
    const QString cache = dir.filePath(QStringLiteral("CA_meta.kvdat"));
    {
        TekKvCacheFile f(QStringLiteral("MetaObject"));
        f.SetFileNameFull(cache);
        f.StreamCreate();
        // The header goes in before the rows and must be read before them on the way back, or the
        // rows would be read from the wrong position.
        f.WriteHeader();
        t.SaveStream(&f);
        f.StreamFree();
    }
    // The second table gets the same owner, because it needs one to create the rows it loads.
    TekMetaTable back(&o);
    TekKvCacheFile f(QStringLiteral("MetaObject"));
    f.SetFileNameFull(cache);
    f.StreamOpen();
    f.ReadHeader();
    back.LoadStream(&f);
    f.StreamFree();
    ASSERT_EQ(back.Count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(back.Keys(i), t.Keys(i));
        EXPECT_DOUBLE_EQ(static_cast<Row *>(back.Items(i))->Value, static_cast<Row *>(t.Items(i))->Value);
    }
}

} // namespace

#include "SceneRootsTest.moc"
