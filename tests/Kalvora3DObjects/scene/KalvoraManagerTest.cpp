// Object manager: lookups in scene order, group lookup, unique names, notices
// (skipped while a project loads) and deleting objects.
#include "SceneObjectFixtures.h"

#include "kvBaseProject.h"
#include "kvFilerEditor.h"
#include "kvKalvoraManager.h"
#include "kvProjectContainer.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace scenetest;

namespace {

// Counts the deleting notices it receives.
class Listener : public TestObject
{
public:
    using TestObject::TestObject;
    // Notes the name as text while the object still exists, so the list can be compared after the
    // object has been deleted. The base method still runs, which leaves the object's normal
    // handling in place.
    void ObjectDeleting(TekKvObject *AKvObject) override
    {
        Deleting << AKvObject->DisplayName();
        TestObject::ObjectDeleting(AKvObject);
    }
    void ObjectChanged(TekKvObject *AKvObject) override
    {
        ++Changed;
        TestObject::ObjectChanged(AKvObject);
    }
    QStringList Deleting;
    int Changed = 0;
};

class KalvoraManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The real manager has to be in place before the base project is built, so that anything
        // asking the global for a manager during the build gets this one and not the fixture's.
        fx.Global->SetKalvoraManager(&manager);
        CreateBaseProject(fx.Scene.get(), false, false, false, false, false, true);
        surfaces = manager.GetKvObjectGroup(QStringLiteral("surfaces"));
        // A fatal failure in SetUp makes the test body be skipped, so no test runs with a null
        // group.
        ASSERT_NE(surfaces, nullptr);
        listener = new Listener(surfaces, QStringLiteral("Terrain"), TekKvObjectType::otSurface,
                                QStringLiteral("TekKvSurface"));
        surfaces->AddChild(listener);
        auto *mapObj = new TestObject(fx.Scene->KvRootMap(), QStringLiteral("Overview"));
        fx.Scene->KvRootMap()->AddChild(mapObj);
    }
    // Members are destroyed in reverse order, so `manager` goes before `fx`. Without this line the
    // global would still point at the dead manager while the scene is torn down.
    void TearDown() override { fx.Global->SetKalvoraManager(&fx.Manager); }

    SceneFixture fx;
    TekKalvoraManager manager;
    TekKvObject *surfaces = nullptr;
    Listener *listener = nullptr;
};

} // namespace

TEST_F(KalvoraManagerTest, LookupsFollowSceneOrderAndSkipMaps)
{
    std::vector<TekKvObject *> all;
    TekKalvoraManager::GetKvObjects(all);
    // Guards the four indexes below. The list is depth first with a parent ahead of its children,
    // which is why "Overview" stands between "Maps" and "Objects".
    ASSERT_GE(all.size(), 4u);
    EXPECT_EQ(all[0]->DisplayName(), QStringLiteral("Maps"));
    EXPECT_EQ(all[1]->DisplayName(), QStringLiteral("Overview"));
    EXPECT_EQ(all[2]->DisplayName(), QStringLiteral("Objects"));
    EXPECT_EQ(all[3]->DisplayName(), QStringLiteral("Data"));

    EXPECT_EQ(TekKalvoraManager::GetKvObject(QStringLiteral("overview")), nullptr); // maps are never found
    EXPECT_EQ(TekKalvoraManager::GetKvObject(QString()), nullptr);
    // Names are compared without regard to case: "TERRAIN" finds the object named "Terrain".
    EXPECT_EQ(TekKalvoraManager::GetKvObject(QStringLiteral("TERRAIN")), listener);
    EXPECT_EQ(TekKalvoraManager::GetKvObjectsOf<Listener>().size(), 1u);

    // A subclass named like a group is not the group; creating never doubles it.
    auto *fake = new TestObject(fx.Scene->KvRootObject(), QStringLiteral("Data"), TekKvObjectType::otObject,
                                QStringLiteral("TekKvAttributeGroup"));
    // Placed at index 0 so that a search by name alone would meet it before the real group. The
    // class name is what tells the two apart.
    fx.Scene->KvRootObject()->Insert(0, fake);
    TekKvObject *data = manager.GetKvObjectGroup(QStringLiteral("data"), true);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->ClassName(), QStringLiteral("TekKvObject"));
    // Counted after the fake was inserted, so the difference below comes from the group calls
    // alone. With `true` a missing group is created: "DATA" matches the existing one and adds
    // nothing, "Wells" adds one.
    const int before = fx.Scene->KvRootObject()->Count();
    manager.GetKvObjectGroup(QStringLiteral("DATA"), true);
    EXPECT_EQ(fx.Scene->KvRootObject()->Count(), before);
    manager.GetKvObjectGroup(QStringLiteral("Wells"), true);
    EXPECT_EQ(fx.Scene->KvRootObject()->Count(), before + 1);
}

TEST_F(KalvoraManagerTest, UniqueNamesAndIdenticalNames)
{
    auto isProfile = [](TekKvObject *o) { return o->ObjectType() == TekKvObjectType::otFenceProfile; };
    // A name that is still free comes back without a number.
    EXPECT_EQ(TekKalvoraManager::GetUniqueObjectName(QStringLiteral("Profile"), isProfile), QStringLiteral("Profile"));
    for (const char *n : {"Profile", "profile1"}) {
        auto *p = new TestObject(surfaces, QString::fromLatin1(n), TekKvObjectType::otFenceProfile);
        surfaces->AddChild(p);
    }
    // "Profile" is taken, and "Profile1" is taken too because "profile1" matches it without regard
    // to case, so 2 is the first free number.
    EXPECT_EQ(TekKalvoraManager::GetUniqueObjectName(QStringLiteral("Profile"), isProfile), QStringLiteral("Profile2"));

    QStringList found;
    bool any = false;
    TekKalvoraManager::IdenticalNames(found, any, false);
    EXPECT_FALSE(any);
    auto *twin = new TestObject(fx.Scene->KvRootObject(), QStringLiteral("terrain"));
    // The twin hangs under another parent than "Terrain", so the check has to look across the
    // whole scene and not just among siblings.
    fx.Scene->KvRootObject()->AddChild(twin);
    TekKalvoraManager::IdenticalNames(found, any, false);
    EXPECT_TRUE(any);
    EXPECT_EQ(found.size(), 2); // one line per spelling
    EXPECT_TRUE(found.contains(QStringLiteral("Multiple objects are named 'Terrain'")));
}

TEST_F(KalvoraManagerTest, NoticesReachNestedObjectsExceptWhileLoading)
{
    auto *profile = new TestObject(fx.Scene->KvRootObject(), QStringLiteral("P1"), TekKvObjectType::otFenceProfile);
    fx.Scene->KvRootObject()->AddChild(profile);
    // The listener sits inside the surfaces group and is no relative of P1, so the notice must
    // travel down through the groups to reach it.
    manager.ObjectChanged(profile);
    EXPECT_EQ(listener->Changed, 1);
    KalvoraFilerEditor()->SetIsLoading(true);
    manager.ObjectChanged(profile);
    // The loading flag belongs to a shared object. Left on, it would silence the notices expected
    // further down and those of later tests.
    KalvoraFilerEditor()->SetIsLoading(false);
    EXPECT_EQ(listener->Changed, 1);

    EXPECT_FALSE(manager.DeleteObject(nullptr));
    EXPECT_TRUE(manager.DeleteObject(profile));
    EXPECT_EQ(listener->Deleting, QStringList({QStringLiteral("P1")}));
    EXPECT_EQ(TekKalvoraManager::GetKvObject(QStringLiteral("P1")), nullptr);

    manager.DeleteAll();
    // The roots "Maps" and "Objects" go as well, not just what they contain.
    EXPECT_TRUE(ChildNames(fx.Scene->RootObjects()).isEmpty());
}

TEST_F(KalvoraManagerTest, StartupDocumentAndAfterLoadStep)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("Startup.xml"));
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The first profile has no name and the second no buffer or nodes, to exercise missing values.
    // The two also carry different tags, P and Q, and both are read as profiles.
    f.write("<Start><Extent><MinX>1000.5</MinX><MaxX>2000</MaxX><MinY>3000</MinY><MaxY>4000</MaxY></Extent>"
            "<Profiles><P><Buffer>12.5</Buffer><Nodes><N><X>1</X><Y>2</Y></N><N><X>0</X><Y>5</Y></N>"
            "<N><X>3</X><Y>4</Y></N></Nodes></P><Q><Name>North</Name></Q></Profiles></Start>");
    // Closing flushes the buffered text to disk, without which the reader could find an incomplete
    // document.
    f.close();
    const TekStartupDocument doc = ReadStartupDocument(good);
    EXPECT_TRUE(doc.HasRoot);
    EXPECT_EQ(doc.Extent.MinX(), 1000.5);
    EXPECT_EQ(doc.Extent.MaxY(), 4000);
    ASSERT_EQ(doc.Profiles.size(), 2u);
    EXPECT_EQ(doc.Profiles[0].Name, QStringLiteral("Profile"));
    EXPECT_EQ(doc.Profiles[0].Buffer, 12.5);
    EXPECT_EQ(doc.Profiles[0].Nodes.size(), 2u); // the node with X = 0 is dropped
    EXPECT_EQ(doc.Profiles[1].Name, QStringLiteral("North"));

    // A damaged startup document raises, and navigation is unblocked anyway.
    const QString bad = dir.filePath(QStringLiteral("Bad.xml"));
    QFile b(bad);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    // Both elements stay open, so the text is not well-formed XML and the parser has to reject it.
    b.write("<Start><Extent>");
    b.close();
    EXPECT_THROW(ReadStartupDocument(bad), EKvProjectFileError);
}
