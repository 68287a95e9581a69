// Object manager: lookups by UID and into combo boxes, clusters and groups,
// refreshing from the sources with the refresh-error box, offline report,
// map objects and the vertical scale.
#include "SceneObjectFixtures.h"

#include "kvBaseProject.h"
#include "kvClassRegistry.h"
#include "kvFilerEditor.h"
#include "kvKalvoraManager.h"
#include "kvToolBase.h"
#include "FakeFence.h"
#include "qmUtils.h"

#include <QComboBox>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace scenetest;

namespace {

// Records refreshes and vertical-scale updates into one shared log.
class LoggingObject : public TestObject
{
public:
    // The log is borrowed, not owned: the fixture passes the address of its own list to each
    // object it makes, so entries from different objects land in one sequence and their order can
    // be compared.
    LoggingObject(TComponent *AOwner, const QString &AName, TekKvObjectType AType, QStringList *ALog)
        : TestObject(AOwner, AName, AType), FLog(ALog)
    {
    }
    // The entry is logged before any failure is simulated, so a failing object still shows up in
    // the order of the walk. With Fail alone the base result is returned as usual, and the only
    // trace of the failure is the text in the error file.
    bool RefreshData() override
    {
        FLog->append(QStringLiteral("refresh ") + DisplayName());
        if (Fail) {
            // A failing object writes its error into the refresh-error file.
            TekKalvoraGlobal *g = KalvoraGlobal();
            QFile f(QDir(g->TempDirTemp()).filePath(g->TempFileRefreshErrors()));
            if (f.open(QIODevice::Append))
                f.write("Terrain: source missing\r\n");
            // Throw is looked at only inside the Fail branch, so a test that wants the exception
            // has to set both flags. The error text is written by then.
            if (Throw)
                throw std::runtime_error("source missing");
        }
        return TestObject::RefreshData();
    }
    void UpdateVerticalScale() override
    {
        FLog->append(QStringLiteral("scale ") + DisplayName());
        TestObject::UpdateVerticalScale();
    }
    // Replaces the base answer with a plain flag, so a test can take one object offline without
    // touching any source.
    bool GetOnline() override { return Online; }
    bool Fail = false;
    bool Throw = false;
    bool Online = true;

private:
    QStringList *FLog;
};

// Writes into the same log as the objects, which lets a test check where the active tool comes in
// the order of a vertical-scale update.
class Tool : public TekKvToolBase
{
public:
    explicit Tool(QStringList *ALog) : FLog(ALog) {}
    void UpdateVerticalScale() override { FLog->append(QStringLiteral("scale tool")); }

private:
    QStringList *FLog;
};

// Builds a base project with two surfaces, a camera and a map, and catches message boxes as text.
// The order in which SetUp adds the objects matters, because many expectations below compare exact
// sequences.
class KalvoraManagerLookupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // fx has a manager of its own, and the one under test takes its place in the global object
        // for the length of a test.
        fx.Global->SetKalvoraManager(&manager);
        CreateBaseProject(fx.Scene.get(), false, false, false, false, false, true);
        surfaces = manager.GetKvObjectGroup(QStringLiteral("Surfaces"));
        // A missing group has to stop the setup here, since add() calls AddChild on the parent it
        // is given.
        ASSERT_NE(surfaces, nullptr);
        // Terrain goes in before Clay. Walks that run from last to first therefore meet Clay
        // first, while forward walks meet Terrain first.
        terrain = add(surfaces, QStringLiteral("Terrain"), TekKvObjectType::otSurface);
        clay = add(surfaces, QStringLiteral("Clay"), TekKvObjectType::otSurface);
        // Added after the base project has made its groups, so Cam is the last child of the root
        // and comes first wherever the walk runs backwards.
        cam = add(fx.Scene->KvRootObject(), QStringLiteral("Cam"), TekKvObjectType::otCamera);
        overview = add(fx.Scene->KvRootMap(), QStringLiteral("Overview"), TekKvObjectType::otMap);
        // The box text is kept and mrOk returned at once, so no dialog waits for a user. The
        // handler captures this fixture, so it must be taken out again before the fixture goes
        // away.
        previousHandler = SetMessageDlgHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons) {
            Boxes << text;
            return TModalResult::mrOk;
        });
    }
    void TearDown() override
    {
        SetMessageDlgHandler(previousHandler);
        // The member manager is declared after fx and is destroyed before it. Putting fx.Manager
        // back keeps the global object from pointing at a destroyed manager while fx is torn down.
        fx.Global->SetKalvoraManager(&fx.Manager);
    }
    // The scene is the owner and AParent gives the place in the tree; these are separate links.
    // Tests keep plain pointers and never delete the object themselves.
    LoggingObject *add(TGLBaseSceneObject *AParent, const QString &AName, TekKvObjectType AType)
    {
        auto *o = new LoggingObject(fx.Scene.get(), AName, AType, &Log);
        AParent->AddChild(o);
        return o;
    }
    static QStringList items(const QComboBox &c)
    {
        QStringList r;
        for (int i = 0; i < c.count(); ++i)
            r << c.itemText(i);
        return r;
    }

    SceneFixture fx;
    TekKalvoraManager manager;
    TekKvObject *surfaces = nullptr;
    LoggingObject *terrain = nullptr, *clay = nullptr, *cam = nullptr, *overview = nullptr;
    QStringList Log;
    QStringList Boxes;
    TMessageDlgHandler previousHandler;
};

} // namespace

TEST_F(KalvoraManagerLookupTest, LookupsByUid)
{
    terrain->SetUid(QUuid::createUuid());
    overview->SetUid(QUuid::createUuid());
    EXPECT_EQ(TekKalvoraManager::GetKvObject(terrain->Uid()), terrain);
    EXPECT_EQ(TekKalvoraManager::GetKvObject(overview->Uid()), nullptr); // maps are not searched
    EXPECT_EQ(TekKalvoraManager::GetKvObject(QUuid::createUuid()), nullptr);
    // The filter applies on top of the UID: the UID matches Terrain, but Terrain is a surface and
    // not a camera, so the result is null.
    EXPECT_EQ(TekKalvoraManager::GetKvObject(
                  terrain->Uid(), [](TekKvObject *o) { return o->OwnObjectType() == TekKvObjectType::otCamera; }),
              nullptr);

    QUuid uid;
    // The lower-case name finds "Terrain", so the comparison ignores case.
    EXPECT_TRUE(TekKalvoraManager::GetGuidFromName(QStringLiteral("terrain"), uid));
    EXPECT_EQ(uid, terrain->Uid());
    EXPECT_FALSE(TekKalvoraManager::GetGuidFromName(QStringLiteral("Overview"), uid));
    QString name;
    EXPECT_TRUE(TekKalvoraManager::GetNameFromGUID(overview->Uid(), name)); // the whole scene
    EXPECT_EQ(name, QStringLiteral("Overview"));
    EXPECT_FALSE(TekKalvoraManager::GetNameFromGUID(QUuid::createUuid(), name));
}

TEST_F(KalvoraManagerLookupTest, CombosGetObjectsInTreeOrder)
{
    auto isSurface = [](TekKvObject *o) { return o->OwnObjectType() == TekKvObjectType::otSurface; };
    // The combo starts with an entry of its own to show that the filter form appends: "(none)"
    // stays at index 0 and remains current, and the two surfaces follow as 1 and 2.
    QComboBox combo;
    combo.addItem(QStringLiteral("(none)"));
    TekKalvoraManager::GetKvObjects(&combo, isSurface);
    EXPECT_EQ(items(combo), (QStringList{"(none)", "Clay", "Terrain"}));
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(TekKalvoraManager::ComboObject(&combo, 1), clay);
    // An entry that was not added from an object gives null, so callers can use such a row to mean
    // no choice.
    EXPECT_EQ(TekKalvoraManager::ComboObject(&combo, 0), nullptr);

    struct Case
    {
        const char *select;
        int index;
    };
    // The fresh combo holds Clay at 0 and Terrain at 1, so asking for Terrain gives 1. A name that
    // is not in the list leaves nothing selected (-1) instead of falling back to the first row.
    const Case cases[] = {{"Terrain", 1}, {"Missing", -1}, {"", 0}};
    for (const Case &c : cases) {
        QComboBox named;
        TekKalvoraManager::GetKvObjects(&named, isSurface, QString::fromLatin1(c.select));
        EXPECT_EQ(named.currentIndex(), c.index) << c.select;
    }
    QComboBox empty;
    TekKalvoraManager::GetKvObjects(
        &empty, [](TekKvObject *) { return false; }, QString());
    // When the filter accepts nothing the combo stays empty, and there is no first row to select.
    EXPECT_EQ(empty.currentIndex(), -1);

    // The kind-set form starts from an empty combo; groups count by their children.
    TekKalvoraManager::GetKvObjects(&combo,
                                    TekKvObjectTypeSet{TekKvObjectType::otCamera, TekKvObjectType::otSurfaceGroup});
    EXPECT_EQ(items(combo), (QStringList{"Cam", "Surfaces"}));

    std::vector<std::pair<QString, TekKvObject *>> names;
    // This form takes no filter and, unlike the UID lookup, reaches the map side of the scene too.
    TekKalvoraManager::GetKvObjects(names);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front().second, cam); // last in scene order comes first
    EXPECT_EQ(names.back().first, QStringLiteral("Maps"));
}

TEST_F(KalvoraManagerLookupTest, ClusterGroupsAreMadeOnceAndListed)
{
    auto isSurface = [](TekKvObject *o) { return o->OwnObjectType() == TekKvObjectType::otSurface; };
    // A parent name that matches nothing gives null; the group is only made below an object that
    // was found.
    EXPECT_EQ(manager.GetKvClusterGroup(QStringLiteral("Nowhere"), isSurface), nullptr);
    TekKvClusterGroup *clusters = manager.GetKvClusterGroup(QStringLiteral("terrain"), isSurface);
    ASSERT_NE(clusters, nullptr);
    EXPECT_EQ(clusters->Parent(), terrain);
    EXPECT_EQ(clusters->DisplayName(), QStringLiteral("Clusters"));
    EXPECT_EQ(manager.GetKvClusterGroup(QStringLiteral("Terrain"), isSurface), clusters);
    // Three calls so far, two of them for Terrain in different case, and still one child: the
    // second call returned the existing group instead of adding another.
    EXPECT_EQ(terrain->Count(), 1);

    // Both lists start with an old entry because they are treated differently: names is emptied,
    // guids is added to. After Sand is found, names has 1 entry and guids has 2, so names[0]
    // belongs to guids[1] here.
    QStringList names{QStringLiteral("old")}, guids{QStringLiteral("{kept}")};
    // The cluster group exists at this point but is empty, and that counts as no clusters.
    EXPECT_FALSE(manager.GetClusterList(QStringLiteral("Terrain"), isSurface, names, guids));
    EXPECT_TRUE(names.isEmpty());
    auto *c1 = new TestObject(clusters, QStringLiteral("Sand"));
    c1->SetUid(QUuid::createUuid());
    clusters->AddChild(c1);
    EXPECT_TRUE(manager.GetClusterList(QStringLiteral("Terrain"), isSurface, names, guids));
    EXPECT_EQ(names, QStringList{QStringLiteral("Sand")});
    ASSERT_EQ(guids.size(), 2);
    EXPECT_EQ(QUuid::fromString(guids[1]), c1->Uid());
    EXPECT_TRUE(guids[1].startsWith(QLatin1Char('{')));
    EXPECT_FALSE(manager.GetClusterList(QStringLiteral("Clay"), isSurface, names, guids)); // no clusters there
}

TEST_F(KalvoraManagerLookupTest, AttributeGroupsAndGroupsHoldingAKind)
{
    // The class cannot be made in this build: asking to create it raises, nothing is added.
    const int before = fx.Scene->KvRootObject()->Count();
    // With false as the second argument a missing group is reported as null and not created.
    EXPECT_EQ(manager.GetKvAttributeGroup(QStringLiteral("Attr"), false), nullptr);
    EXPECT_THROW(manager.GetKvAttributeGroup(QStringLiteral("Attr"), true), std::exception);
    EXPECT_EQ(fx.Scene->KvRootObject()->Count(), before);
    auto *attr = new TestObject(fx.Scene.get(), QStringLiteral("Attr"), TekKvObjectType::otAttributeGroup,
                                QStringLiteral("TekKvAttributeGroup"));
    fx.Scene->KvRootObject()->AddChild(attr);
    EXPECT_EQ(manager.GetKvAttributeGroup(QStringLiteral("ATTR"), false), attr);
    // The ordinary group lookup does not return an attribute group, even when the name fits.
    EXPECT_EQ(manager.GetKvObjectGroup(QStringLiteral("Attr")), nullptr);

    // The list is passed in already holding Surfaces, because the function adds to what it finds
    // there.
    std::vector<TekKvObject *> groups{surfaces};
    TekKalvoraManager::GetKvGroupsContainingClassObject(
        [](TekKvObject *o) { return o->OwnObjectType() == TekKvObjectType::otSurface; }, groups);
    EXPECT_EQ(groups.size(), 1u); // already listed, not added twice
    auto *points = manager.GetKvObjectGroup(QStringLiteral("Points"));
    add(points, QStringLiteral("Lake"), TekKvObjectType::otSurface);
    groups.clear();
    TekKalvoraManager::GetKvGroupsContainingClassObject(
        [](TekKvObject *o) { return o->OwnObjectType() == TekKvObjectType::otSurface; }, groups);
    // Points is reported before Surfaces now that each holds a surface; the comparison covers the
    // order too.
    EXPECT_EQ(groups, (std::vector<TekKvObject *>{points, surfaces}));
}

TEST_F(KalvoraManagerLookupTest, RefreshWalksLastToFirstAndShowsTheErrorBoxOnlyOnFailure)
{
    manager.RefreshData();
    EXPECT_TRUE(Boxes.isEmpty());
    EXPECT_FALSE(fx.Global->RefreshingAllData());
    // Top-level children of "Objects" last first; the groups refresh their children.
    const qsizetype camAt = Log.indexOf(QStringLiteral("refresh Cam"));
    const qsizetype terrainAt = Log.indexOf(QStringLiteral("refresh Terrain"));
    const qsizetype mapAt = Log.indexOf(QStringLiteral("refresh Overview"));
    // indexOf gives -1 for a missing entry, which would pass a plain less-than check. With camAt
    // known to be 0 or more, the two comparisons also prove that the other entries exist.
    ASSERT_GE(camAt, 0);
    EXPECT_LT(camAt, terrainAt);
    EXPECT_LT(terrainAt, mapAt);

    // Only the error file tells the manager about this failure, since RefreshData still returns
    // the base result.
    terrain->Fail = true;
    Log.clear();
    manager.RefreshData();
    ASSERT_EQ(Boxes.size(), 1);
    EXPECT_EQ(Boxes[0],
              QStringLiteral("Some objects failed to refresh. Press the button Show Error List for details!"));
    manager.ShowErrorsClick();
    // The details box puts "Errors:" in front of the file's text and leaves the line ends as they
    // were written.
    EXPECT_EQ(Boxes[1], QStringLiteral("Errors:\r\nTerrain: source missing\r\n"));

    // An error that ends the refresh still shows the box; the flag is cleared.
    terrain->Throw = true;
    Boxes.clear();
    // The exception reaches the caller, so the box and the flag have to be dealt with on the way
    // out.
    EXPECT_THROW(manager.RefreshData(), std::runtime_error);
    EXPECT_EQ(Boxes.size(), 1);
    EXPECT_FALSE(fx.Global->RefreshingAllData());

    // The error file of an earlier run is gone before the next one.
    terrain->Fail = false;
    terrain->Throw = false;
    Boxes.clear();
    manager.RefreshData();
    EXPECT_TRUE(Boxes.isEmpty());
}

TEST_F(KalvoraManagerLookupTest, StopRequestEndsTheRefreshWalk)
{
    fx.Global->SetStopSceneExtentMove(true);
    // A stopped walk still returns true, so the return value does not tell whether anything was
    // refreshed; the empty log does.
    EXPECT_TRUE(manager.RefreshDataObjects());
    // The flag sits in the global object and must be reset, or the refreshes below would stop as
    // well.
    fx.Global->SetStopSceneExtentMove(false);
    EXPECT_TRUE(Log.isEmpty());

    Log.clear();
    // The unknown name is skipped without turning the result to false, and the objects are
    // refreshed in the reverse of the order in the list.
    EXPECT_TRUE(manager.RefreshObjects({QStringLiteral("Clay"), QStringLiteral("Nothing"), QStringLiteral("Terrain")}));
    EXPECT_EQ(Log, (QStringList{"refresh Terrain", "refresh Clay"}));
    Log.clear();
    manager.RefreshDataObject(); // nothing selected without a tree
    EXPECT_TRUE(Log.isEmpty());
}

TEST_F(KalvoraManagerLookupTest, OfflineReportAndMapObjects)
{
    manager.UpdateOnline();
    QString text = QStringLiteral("Before\r");
    clay->Online = false;
    overview->Online = false;
    TekKalvoraManager::GetOfflineMsgTxt(text);
    // The report is appended to the text passed in, one line per object ended by a carriage
    // return. Overview is offline too but is a map, and maps are left out.
    EXPECT_EQ(text, QStringLiteral("Before\rObject: Clay is offline\r"));

    auto *light = add(fx.Scene->KvRootObject(), QStringLiteral("Sun"), TekKvObjectType::otLightSource);
    auto *cam2 = add(surfaces, QStringLiteral("Cam2"), TekKvObjectType::otCamera);
    manager.UpdateMapObjectsList();
    // Cameras and light sources are collected from groups as well as from the top level, this time
    // in forward order: Cam2 inside Surfaces comes before Cam and Sun. The surfaces are not
    // collected.
    EXPECT_EQ(manager.KvMapObjects(), (std::vector<TekKvObject *>{cam2, cam, light}));
}

TEST_F(KalvoraManagerLookupTest, VerticalScaleGoesToSurfacesThenTopLevelThenTool)
{
    auto *tempObject = add(fx.Scene->RootTemp(), QStringLiteral("Temp"), TekKvObjectType::otObject);
    (void)tempObject;
    fx.Global->SetActiveTool(std::make_shared<Tool>(&Log));
    manager.UpdateVerticalScale();
    // The tool writes into this fixture's log, so the global object must let go of it before the
    // test ends.
    fx.Global->SetActiveTool(nullptr);
    // Terrain, Clay, Temp and the tool make at least four entries; the check also guards the fixed
    // indexes below.
    ASSERT_GE(Log.size(), 4);
    EXPECT_EQ(Log[0], QStringLiteral("scale Terrain"));
    EXPECT_EQ(Log[1], QStringLiteral("scale Clay"));
    EXPECT_EQ(Log.back(), QStringLiteral("scale tool"));
    EXPECT_LT(Log.indexOf(QStringLiteral("scale Temp")), Log.size() - 1);
    // Being greater than 1 places Temp after both surfaces and also rules out the -1 of a missing
    // entry, which the comparison above would accept.
    EXPECT_GT(Log.indexOf(QStringLiteral("scale Temp")), 1);
}

TEST_F(KalvoraManagerLookupTest, AfterLoadRefreshesOldContainersAndRestoresBlanking)
{
    auto *fence = new TekKvFence(fx.Scene.get());
    // This flag stands for the state read from a project. PostLoadProject has to turn it into
    // active blanking, which happens here even at version 3, where no object is refreshed.
    fence->SetBlankingActiveLoad(true);
    fx.Scene->KvRootObject()->AddChild(fence);
    TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
    // The filer editor is reached through a global function, so the version is saved here and put
    // back at the end for the tests that follow.
    const int version = filer->KvMODVersionRead();
    filer->SetKvMODVersionRead(3);
    manager.PostLoadProject();
    EXPECT_TRUE(fence->BlankingActive());
    EXPECT_TRUE(Log.filter(QStringLiteral("refresh")).isEmpty());

    // The pair 3 and 2 marks the border: version 3 caused no refresh, version 2 refreshes the
    // objects after loading.
    filer->SetKvMODVersionRead(2);
    manager.PostLoadProject();
    EXPECT_TRUE(Log.contains(QStringLiteral("refresh Terrain")));
    filer->SetKvMODVersionRead(version);
}
