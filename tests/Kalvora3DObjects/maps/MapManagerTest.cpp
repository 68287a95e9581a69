// The map window's placement, the messages it takes from other windows, the
// layer manager and the layer symbology dialog.
#include "../scene/SceneObjectFixtures.h"
#include "kvObjectEditors.h"
#include "MapTestSupport.h"
#include "TestUtils.h"

#include "kvMapEditorLayers.h"
#include "kvMapLayerProperties.h"
#include "kvMapMessages.h"
#include "kvMapWindow.h"
#include "kvUserQuestion.h"
#include "qmRegistry.h"
#include "qmTypes.h"
#include "kvCacheManager.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

using namespace maptest;

namespace {

// Lets the posted messages arrive.
void Deliver()
{
    // A handler that runs in one pass may post another event, so the queue is worked through
    // several times. The number of passes is fixed and waits for no condition, which is why the
    // repaint checks further down add a QTest::qWaitFor.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// A map object shown in its window, with layers from shape files of n x n
// squares, one file per name (drawn in the order given).
struct ShownMap
{
    // The struct owns the map alone. Window is a plain pointer taken from Map->MapWindow(), so it
    // must not be deleted here and is used only while the ShownMap lives.
    std::unique_ptr<TekKvMap> Map;
    TfKvMapWindow *Window = nullptr;
    // The map window factory has to be registered before this runs, as SetUp does, because the
    // loop over ALayers uses Window without a null check. With an empty ALayers the window is
    // shown without layers, which the placement test uses.
    ShownMap(const QTemporaryDir &ADir, const QString &AName, const QStringList &ALayers, bool ANew = true)
    {
        Map = std::make_unique<TekKvMap>();
        Map->SetDisplayName(AName);
        // The cache goes into the test's temporary folder, so nothing is left behind in a real
        // cache.
        Map->CacheManager()->SetCacheFolder(ADir.path());
        Map->SetEPSG(25832);
        Window = dynamic_cast<TfKvMapWindow *>(Map->MapWindow());
        Map->SetIsNewObject(ANew);
        Map->SetVisible(true);
        int k = 0;
        for (const QString &layer : ALayers) {
            // Each map and layer pair gets its own folder because the shape files are first
            // written under the same base name, squares. Two maps A and B that both have a layer
            // sq end up in A_sq and B_sq.
            const QString folder = QDir(ADir.path()).filePath(AName + u'_' + layer);
            QDir().mkpath(folder);
            // The last argument grows by 1000 with each layer: 500000, 501000 and 502000 for three
            // names. Two squares a side make the four shapes which the export tests count on.
            const QString shp = writeSquaresShapefile(folder, 2, 500000 + 1000 * k++);
            const QString named = QDir(folder).filePath(layer + QStringLiteral(".shp"));
            // A shape file is a set of files tied together by their base name, so index,
            // attributes and projection are renamed along with the .shp. The new base name is also
            // the name by which the tests look the layer up later.
            for (const char *ext : {".shp", ".shx", ".dbf", ".prj"})
                QFile::rename(QDir(folder).filePath(QStringLiteral("squares") + QLatin1String(ext)),
                              QDir(folder).filePath(layer + QLatin1String(ext)));
            Q_UNUSED(shp);
            // Files are added one at a time, so the drawing order is the order of ALayers, with
            // the first name lowest.
            Window->AddLayerFiles({named});
        }
    }
};

class MapManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp, so in a skipped test neither the factory nor the message
        // handler below is installed. GoogleTest still calls TearDown then.
        if (!haveGdalTools())
            GTEST_SKIP() << "GDAL command line tools are not installed";
        RegisterMapWindowFactory();
        // The handler takes the place of the message box: it records the text in Asked and returns
        // at once. Answer is read when the question comes, so a test can change it between two
        // commands without installing a new handler.
        FOld = SetMessageDlgHandler([this](const QString &t, TMsgDlgType, TMsgDlgButtons) {
            Asked << t;
            return Answer;
        });
    }
    void TearDown() override
    {
        // The editor registry and the message handler outlive the fixture. The handler holds this,
        // so leaving it installed would let a later test write into a fixture that is gone.
        KvObjectEditors().RegisterOf<TekKvMap>(KvMapWindowKey(), nullptr);
        SetMessageDlgHandler(FOld);
    }
    // As a fixture member the folder outlives the ShownMap locals of a test body, so it still
    // exists while their maps and windows are destroyed.
    QTemporaryDir dir;
    QStringList Asked;
    TModalResult Answer = TModalResult::mrYes;
    TMessageDlgHandler FOld;
};

// Reads the first column of the top-level rows and does not go down into children. For the group
// list this gives the group names without whatever is nested below them.
QStringList Rows(QTreeWidget *AList)
{
    QStringList r;
    for (int i = 0; i < AList->topLevelItemCount(); ++i)
        r << AList->topLevelItem(i)->text(0);
    return r;
}

// Item 0 is drawn first and so lies lowest, which makes this order the reverse of the rows in the
// layer manager.
QStringList ViewerOrder(TkvGisViewer *AGis)
{
    QStringList r;
    for (int i = 0; i < AGis->ItemCount(); ++i)
        r << AGis->Item(i)->Caption;
    return r;
}

// The map keeps a layer list of its own beside the viewer's. Comparing this with ViewerOrder shows
// whether a move reached both.
QStringList ListOrder(TekKvMap *AMap)
{
    QStringList r;
    for (int i = 0; i < AMap->Layers()->Count(); ++i)
        r << AMap->Layers()->Items(i)->DisplayName();
    return r;
}

// Returns the first layer with exactly this display name, or nullptr. Several callers use the
// result unchecked, so they must pass a name the layer has at that moment; after a rename the old
// one no longer finds it.
TekKvMapLayer *LayerNamed(TekKvMap *AMap, const QString &AName)
{
    for (int i = 0; i < AMap->Layers()->Count(); ++i)
        if (AMap->Layers()->Items(i)->DisplayName() == AName)
            return AMap->Layers()->Items(i);
    return nullptr;
}

// A region with an outline near the squares.
class RegionObject : public scenetest::TestObject
{
public:
    // The object type is fixed here as otFenceRegion. Together with the outline below it is what
    // sets this object apart from the test's profile, for which no layer is expected.
    explicit RegionObject(TComponent *AOwner)
        : scenetest::TestObject(AOwner, QStringLiteral("Region 1"), TekKvObjectType::otFenceRegion,
                                QStringLiteral("TekKvFenceRegion"))
    {
    }
    // Allocates a new list on each call and keeps no pointer to it, so releasing it falls to the
    // caller. The outline is a triangle with two legs of 150, and its first corner is not repeated
    // at the end.
    TqmCoords *GetPointData(bool, QString &) override
    {
        auto *c = new TqmCoords();
        for (const auto &p : {std::pair{500000.0, 6200000.0}, {500150.0, 6200000.0}, {500150.0, 6200150.0}})
            c->AddNew(p.first, p.second, 0);
        return c;
    }
};

} // namespace

// ---------------------------------------------------------------- placement

TEST_F(MapManager, PlacementIsKeptPerMapName)
{
    struct Case
    {
        const char *Name;
        QRect Placed; // where the user leaves the window; empty: where it was shown first
        // The third name is A/B\C once the C++ escape is resolved. A backslash separates keys in a
        // registry path, so the name would open sub-keys if it were used as it is; both separators
        // become underscores.
        const char *Key;
    } cases[] = {
        {"North", QRect(40, 50, 620, 470), "\\Maps\\North"},
        {"South", QRect(), "\\Maps\\South"},
        {"A/B\\C", QRect(70, 30, 700, 500), "\\Maps\\A_B_C"}, // one key, no sub-keys
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        ShownMap m(dir, QString::fromLatin1(c.Name), {});
        ASSERT_NE(m.Window, nullptr);
        EXPECT_EQ(m.Window->PlacementKey(), QString::fromLatin1(c.Key));
        // Has to be read before setGeometry, as it is the expected result for South, whose Placed
        // rectangle is null.
        const QRect centred = m.Window->geometry();
        if (!c.Placed.isNull())
            m.Window->setGeometry(c.Placed);
        m.Map->SetVisible(false); // closing stores the placement
        // While hidden, the window gets a geometry that matches no case. Without this step a
        // SetVisible that restored nothing would still pass.
        m.Window->setGeometry(QRect(0, 0, 450, 420));
        m.Map->SetVisible(true); // showing restores it
        // Left where it was shown first (centred) or where the user put it.
        const QRect expected = c.Placed.isNull() ? centred : c.Placed;
        EXPECT_EQ(m.Window->geometry(), expected);
        TqmRegistry reg(QStringLiteral("Software\\Ekor\\Kalvora3D"));
        // Reads the stored value directly, so the check does not rest on the window alone. The
        // default of -1 tells a value that was never written from a wrong one; for North the width
        // is 620.
        EXPECT_EQ(reg.GetValue(QString::fromLatin1(c.Key), QStringLiteral("FormWidth"), -1), expected.width());
    }
}

// ---------------------------------------------------------------- messages

TEST_F(MapManager, MessagesReachTheWindowsTheyConcern)
{
    scenetest::SceneFixture scene;
    auto *camera = new scenetest::TestObject(scene.Scene.get(), QStringLiteral("Camera 1"));
    scene.RootObject->AddChild(camera);
    auto *region = new RegionObject(scene.Scene.get());
    scene.RootObject->AddChild(region);
    auto *profile = new scenetest::TestObject(scene.Scene.get(), QStringLiteral("Profile 1"),
                                              TekKvObjectType::otFenceProfile, QStringLiteral("TekKvFenceProfile"));
    scene.RootObject->AddChild(profile);
    // The "gone" rows below expect no effect, so a receiver has to look an address up among the
    // known objects or windows before it uses it. Casting W and calling through it would treat
    // this int as an object.
    int gone = 0; // an address that names no object or window

    ShownMap a(dir, QStringLiteral("A"), {QStringLiteral("sq")});
    ShownMap b(dir, QStringLiteral("B"), {QStringLiteral("sq")});
    // Centre and zoom are values that A does not have by itself, so finding them in A proves that
    // a synchronisation took place.
    b.Map->GIS()->SetCenter({123456, 6543210});
    b.Map->GIS()->SetZoom(0.25);
    int paints = 0;
    a.Window->Canvas()->OnAfterPaint = [&](QPainter &) { ++paints; };
    // Keeps the pointers and not just a count, so that the camera case can also check which object
    // was reported.
    std::vector<TekKvObject *> moved;
    QObject::connect(a.Window, &TfKvMapWindow::ControlObjectMoved,
                     [&](TekKvObject *AObject) { moved.push_back(AObject); });

    // Each row is one posted message with its expected effects on A. The false and zero entries
    // are checked too, which catches a message that does more than it should.
    struct Case
    {
        const char *What;
        unsigned Msg;
        // Objects are cast to TekKvObject* before they become a number. A derived pointer can have
        // another value than its base pointer, and the number has to be that of the base.
        quintptr W;
        bool JoinA;
        bool Synced, Moved, Repainted;
        int LayersAdded;
    } cases[] = {
        {"repaint", KvMapMsg::Repaint, 0, true, false, false, true, 0},
        {"camera moved", KvMapMsg::CameraMoved, quintptr(static_cast<TekKvObject *>(camera)), true, false, true, false,
         0},
        {"light moved, object gone", KvMapMsg::LightMoved, quintptr(&gone), true, false, false, false, 0},
        {"sync to B", KvMapMsg::SyncMaps, quintptr(b.Window), true, true, false, false, 0},
        {"sync to B, A not joined", KvMapMsg::SyncMaps, quintptr(b.Window), false, false, false, false, 0},
        {"sync from a window gone", KvMapMsg::SyncMaps, quintptr(&gone), true, false, false, false, 0},
        {"region made", KvMapMsg::ObjectAdded, quintptr(static_cast<TekKvObject *>(region)), true, false, false, false,
         1},
        {"profile made", KvMapMsg::ObjectAdded, quintptr(static_cast<TekKvObject *>(profile)), true, false, false,
         false, 0},
        {"object gone", KvMapMsg::ObjectAdded, quintptr(&gone), true, false, false, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        a.Window->Action(QStringLiteral("aZoomSyncJoin"))->setChecked(c.JoinA);
        // Starting values are set again in each row. Otherwise the zoom of 0.25 left by "sync to
        // B" would still be there in the next row, where A is not joined and must not have it.
        a.Map->GIS()->SetCenter({0, 0});
        a.Map->GIS()->SetZoom(1);
        // The repaints these ask for come before the count starts.
        Deliver();
        paints = 0;
        moved.clear();
        // Taken anew per row because the layer made for the region stays in the map; the rows
        // after it compare against the larger count.
        const int layers = a.Map->Layers()->Count();
        // Posting only queues the message, so nothing has happened until Deliver runs. B gets it
        // as well, but the row's checks look at A.
        PostMessageToAllForms(c.Msg, c.W, 0);
        Deliver();
        // What the message must do; what it must not do would have come with
        // its delivery above.
        (void)QTest::qWaitFor(
            [&] {
                // A clause whose effect is not expected is true at once, so rows without a sync, a
                // move or a repaint do not wait. The result is dropped because the expectations
                // below say which effect failed to come.
                return (!c.Repainted || paints > 0) && (!c.Synced || a.Map->GIS()->Zoom() == 0.25)
                       && (!c.Moved || !moved.empty());
            },
            10000 * kvtest::timeFactor());
        // Zoom 0.25 and centre 123456 are exact in binary floating point, so plain equality works
        // and can be compared with the expected flag in both directions.
        EXPECT_EQ(a.Map->GIS()->Zoom() == 0.25, c.Synced);
        EXPECT_EQ(a.Map->GIS()->Center().X == 123456, c.Synced);
        EXPECT_EQ(moved.size() == 1, c.Moved);
        // EXPECT does not end the test, so the list is checked again before its first element is
        // read.
        if (c.Moved && !moved.empty())
            EXPECT_EQ(moved[0], camera);
        if (c.Repainted)
            EXPECT_GT(paints, 0);
        EXPECT_EQ(a.Map->Layers()->Count() - layers, c.LayersAdded);
    }
    // A was put back to zoom 1 in each row, so a synchronisation running the wrong way would have
    // left 1 in B.
    EXPECT_NE(b.Map->GIS()->Zoom(), 1.0) << "the sender is left as it is";

    // "Synchronize maps" goes through the bus as well.
    a.Window->Action(QStringLiteral("aZoomSyncJoin"))->setChecked(true);
    // A still has zoom 1 from the last row, so 0.25 can only come from this command. The check
    // right after the trigger must not find it yet, the one after Deliver must.
    b.Window->Action(QStringLiteral("aZoomSyncMaps"))->trigger();
    EXPECT_NE(a.Map->GIS()->Zoom(), 0.25) << "posted, not sent";
    Deliver();
    EXPECT_EQ(a.Map->GIS()->Zoom(), 0.25);

    // The move-extent mode ends on 0x410, posted to this window only.
    a.Window->SetMoveExtentMode(true);
    // Both windows are put into the mode so that a message which reached B as well would show: B
    // has to be still in it afterwards.
    b.Window->SetMoveExtentMode(true);
    // The layer command is blocked for as long as the mode lasts and comes back when it ends.
    EXPECT_FALSE(a.Window->Action(QStringLiteral("aMapLayers"))->isEnabled());
    PostMessageToWindow(a.Window, KvMapMsg::MoveExtentOff, 0, 0);
    Deliver();
    EXPECT_FALSE(a.Window->MoveExtentMode());
    EXPECT_TRUE(b.Window->MoveExtentMode());
    EXPECT_TRUE(a.Window->Action(QStringLiteral("aMapLayers"))->isEnabled());
    b.Window->SetMoveExtentMode(false);
}

TEST_F(MapManager, InputInTheViewerWakesTheMainForm)
{
    // A bare QObject is enough for the main form, since messages go to the callback registered
    // with it. The callback refers to locals of this test, so it is unregistered before they go.
    QObject mainForm;
    int wakes = 0;
    RegisterMessageWindow(
        &mainForm,
        [&](unsigned Msg, quintptr, qintptr) {
            // Other messages may come through the same callback, so the number is checked before
            // counting.
            if (Msg == KvMapMsg::WakeRenderer)
                ++wakes;
        },
        true);
    ShownMap empty(dir, QStringLiteral("Empty"), {});
    ShownMap full(dir, QStringLiteral("Full"), {QStringLiteral("sq")});
    struct Case
    {
        TfKvMapWindow *Window;
        // Three inputs are sent to each canvas. Over the map with a layer the press and the key
        // wake the main form and the release does not, which makes 2; over the empty map it stays
        // 0.
        int Wakes;
    } cases[] = {{empty.Window, 0}, {full.Window, 2}};
    for (const Case &c : cases) {
        wakes = 0;
        QTest::mousePress(c.Window->Canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
        QTest::mouseRelease(c.Window->Canvas(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
        QTest::keyClick(c.Window->Canvas(), Qt::Key_A);
        Deliver();
        EXPECT_EQ(wakes, c.Wakes) << "a press and a key, only over a map with layers";
    }
    UnregisterMessageWindow(&mainForm);
}

TEST_F(MapManager, SaveEditsAlsoRunsTheMainFormsSaveEdits)
{
    QObject mainForm;
    // Keeps each message number in the order of arrival, so SaveEdits can be counted among
    // whatever else is posted. Before Deliver it must be absent, afterwards there exactly once.
    std::vector<unsigned> received;
    RegisterMessageWindow(
        &mainForm, [&](unsigned Msg, quintptr, qintptr) { received.push_back(Msg); }, true);
    ShownMap map(dir, QStringLiteral("Edits"), {QStringLiteral("sq")});
    map.Window->Action(QStringLiteral("aFileSaveEdits"))->trigger();
    EXPECT_TRUE(std::find(received.begin(), received.end(), KvMapMsg::SaveEdits) == received.end()) << "posted";
    Deliver();
    EXPECT_EQ(std::count(received.begin(), received.end(), KvMapMsg::SaveEdits), 1);
    UnregisterMessageWindow(&mainForm);
}

// ---------------------------------------------------------------- layer manager

TEST_F(MapManager, LayerOrderMovesAndTheirLimits)
{
    // The names are given in drawing order, lowest first, and the manager lists the same layers
    // the other way round.
    ShownMap m(dir, QStringLiteral("Order"),
               {QStringLiteral("bottom"), QStringLiteral("middle"), QStringLiteral("top")});
    m.Window->Action(QStringLiteral("aMapLayers"))->trigger();
    TfKvMapEditorLayers *lm = m.Window->LayerManager();
    ASSERT_NE(lm, nullptr);
    EXPECT_TRUE(lm->isVisible());
    EXPECT_EQ(lm->windowTitle(), QStringLiteral("Layer Manager (Order)"));
    m.Window->Action(QStringLiteral("aMapLayers"))->trigger();
    EXPECT_EQ(m.Window->LayerManager(), lm) << "one per map";
    EXPECT_EQ(Rows(lm->LayerList()), QStringList({"top", "middle", "bottom"})) << "topmost first";

    struct Case
    {
        const char *Layer;
        bool Up, Down;
    } limits[] = {{"top", false, true}, {"middle", true, true}, {"bottom", true, false}};
    for (const Case &c : limits) {
        // Selecting is what updates the commands: the top layer cannot go up, the bottom one
        // cannot go down, and the middle one can do both.
        lm->SelectLayer(LayerNamed(m.Map.get(), QString::fromLatin1(c.Layer)));
        EXPECT_EQ(lm->Action("aLayerMoveUp")->isEnabled(), c.Up) << c.Layer;
        EXPECT_EQ(lm->Action("aLayerMoveDown")->isEnabled(), c.Down) << c.Layer;
    }
    // Up is towards the top of the drawing; the map's list follows the viewer.
    lm->SelectLayer(LayerNamed(m.Map.get(), QStringLiteral("bottom")));
    // The layer changes places with its upper neighbour: bottom, middle, top becomes middle,
    // bottom, top in the viewer, which the list shows reversed as top, bottom, middle.
    lm->Action("aLayerMoveUp")->trigger();
    EXPECT_EQ(ViewerOrder(m.Map->GIS()), QStringList({"middle", "bottom", "top"}));
    EXPECT_EQ(ListOrder(m.Map.get()), QStringList({"middle", "bottom", "top"}));
    EXPECT_EQ(Rows(lm->LayerList()), QStringList({"top", "bottom", "middle"}));
    EXPECT_EQ(lm->SelectedLayer(), LayerNamed(m.Map.get(), QStringLiteral("bottom"))) << "stays selected";
    lm->Action("aLayerMoveDown")->trigger();
    lm->Action("aLayerMoveDown")->trigger(); // at the bottom already: nothing
    EXPECT_EQ(ViewerOrder(m.Map->GIS()), QStringList({"bottom", "middle", "top"}));

    // Switching a layer off in the list hides it on the map and in the window's legend.
    lm->LayerList()->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
    // Row 0 is the layer "top". Its check mark has to act on the layer at once, with no further
    // command.
    EXPECT_FALSE(LayerNamed(m.Map.get(), QStringLiteral("top"))->GISLayer()->Active);
    QTreeWidgetItem *legendTop = nullptr;
    // The iterator visits items at any depth, so the layer is found even when its legend entry is
    // nested.
    for (QTreeWidgetItemIterator it(m.Window->Legend()); *it; ++it)
        if ((*it)->text(0) == QLatin1String("top"))
            legendTop = *it;
    ASSERT_NE(legendTop, nullptr);
    EXPECT_EQ(legendTop->checkState(0), Qt::Unchecked);
}

TEST_F(MapManager, RemoveRenameAndCommandsOfLaterStepsSayWhy)
{
    ShownMap m(dir, QStringLiteral("Edit"), {QStringLiteral("one"), QStringLiteral("two")});
    TfKvMapEditorLayers *lm = m.Window->ShowLayerManager();
    ASSERT_NE(lm, nullptr);
    EXPECT_FALSE(lm->Action("aLayerRemove")->isEnabled()) << "nothing selected";

    // Removing asks; No keeps the layer.
    lm->SelectLayer(LayerNamed(m.Map.get(), QStringLiteral("one")));
    struct Case
    {
        TModalResult Answer;
        int LayersAfter;
    } removes[] = {{TModalResult::mrNo, 2}, {TModalResult::mrYes, 1}};
    // The refusal comes first, and the second pass does not select the layer again. The selection
    // therefore has to survive a No.
    for (const Case &c : removes) {
        Asked.clear();
        Answer = c.Answer;
        lm->Action("aLayerRemove")->trigger();
        EXPECT_EQ(Asked, QStringList{"Remove the layer: one"});
        EXPECT_EQ(m.Map->Layers()->Count(), c.LayersAfter);
        // The map's list and the viewer each hold the layer, so both counts are checked after each
        // answer.
        EXPECT_EQ(m.Map->GIS()->ItemCount(), c.LayersAfter);
    }
    EXPECT_EQ(Rows(lm->LayerList()), QStringList{"two"});
    // Groups refer to layers by name, so removing the layer object alone would leave its name
    // standing in the group.
    for (const auto &g : m.Map->GIS()->Groups)
        EXPECT_FALSE(g.Layers.contains(QStringLiteral("one"))) << "out of its group too";

    // Renaming: Cancel keeps the name.
    lm->SelectLayer(LayerNamed(m.Map.get(), QStringLiteral("two")));
    // The pointer is kept because the accepted rename makes a search for "two" fail.
    TekKvMapLayer *two = lm->SelectedLayer();
    // Cancel is tried first. After an accepted rename the prompt would open with the new name, and
    // the check of AValue against "two" would fail.
    for (bool ok : {false, true}) {
        auto old = TfKvMapEditorLayers::SetInputBoxHandler(
            [&](const QString &ACaption, const QString &APrompt, QString &AValue) {
                EXPECT_EQ(ACaption, "Rename Layer");
                EXPECT_EQ(APrompt, "Layer Name");
                EXPECT_EQ(AValue, "two");
                // The text is changed in both passes, so the first one shows that an edited value
                // is ignored when the handler returns false.
                AValue = QStringLiteral("Wells 2025");
                return ok;
            });
        lm->Action("aLayerRename")->trigger();
        // Restored within the pass, because the lambda refers to ok, which ends with it.
        TfKvMapEditorLayers::SetInputBoxHandler(old);
        EXPECT_EQ(two->DisplayName(), ok ? "Wells 2025" : "two");
        EXPECT_EQ(two->GISLayer()->Caption, ok ? "Wells 2025" : "two");
    }
    EXPECT_EQ(Rows(lm->LayerList()), QStringList{"Wells 2025"});

    // A shape file layer has its properties, source and attribute table
    // dialogs; the colour scale legend is for freeform layers only.
    EXPECT_TRUE(lm->Action("aLayerProperties")->isEnabled());
    EXPECT_TRUE(lm->Action("aLayerData")->isEnabled());
    EXPECT_TRUE(lm->Action("aEditAttributesLayer")->isEnabled());
    EXPECT_FALSE(lm->Action("aLegend")->isEnabled());
    // From here on lm must not be used: once the deferred deletes have run, the window's own
    // pointer is expected to be null.
    lm->close();
    // The closed window goes with the deferred deletes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    (void)QTest::qWaitFor([&] { return m.Window->LayerManager() == nullptr; }, 10000 * kvtest::timeFactor());
    EXPECT_EQ(m.Window->LayerManager(), nullptr) << "the window forgets a closed manager";
}

TEST_F(MapManager, LayerGroups)
{
    ShownMap m(dir, QStringLiteral("Groups"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    TfKvMapEditorLayers *lm = m.Window->ShowLayerManager();
    // The current page decides what the commands act on. Here moving a layer changes its place
    // inside its group, while in the layer order test the same commands change the drawing order.
    lm->Pages()->setCurrentIndex(1);
    EXPECT_EQ(Rows(lm->GroupList()), QStringList{"Other"});
    lm->SelectGroup(QStringLiteral("Other"));
    EXPECT_FALSE(lm->Action("aHierarchyDelete")->isEnabled()) << "\"Other\" stays";
    EXPECT_FALSE(lm->Action("aAddLayer")->isEnabled()) << "only on \"Layer Order\"";

    // New groups: an empty name asks again, a used one is refused.
    struct Case
    {
        QStringList Typed; // answers in turn; the last one then cancels
        // The answer to the message about a used name. With mrCancel the command gives up, so row
        // two adds nothing; with mrOk it asks again, so row three goes on from "Wells" to "Soil".
        TModalResult OnUsed;
        // The rows build on each other: "Wells" is a used name in rows two and three because row
        // one created it.
        QStringList Groups;
        QStringList Messages;
    } adds[] = {
        {{"", "Wells"}, TModalResult::mrOk, {"Other", "Wells"}, {}},
        {{"Wells"}, TModalResult::mrCancel, {"Other", "Wells"}, {"Group name already in use!"}},
        {{"Wells", "Soil"}, TModalResult::mrOk, {"Other", "Wells", "Soil"}, {"Group name already in use!"}},
    };
    for (const Case &c : adds) {
        int n = 0;
        auto old = TfKvMapEditorLayers::SetInputBoxHandler([&](const QString &, const QString &, QString &AValue) {
            // Acts as Cancel when the typed answers are used up, so a command that keeps asking
            // comes to an end.
            if (n >= c.Typed.size())
                return false;
            AValue = c.Typed[n++];
            return true;
        });
        Asked.clear();
        Answer = c.OnUsed;
        lm->Action("aHierarchyAdd")->trigger();
        TfKvMapEditorLayers::SetInputBoxHandler(old);
        EXPECT_EQ(Rows(lm->GroupList()), c.Groups);
        EXPECT_EQ(Asked, c.Messages);
    }

    // Moving inside a group, within its ends.
    TkvGisHierarchyGroup *other = m.Map->GIS()->FindGroup(QStringLiteral("Other"));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->Layers, QStringList({"a", "b", "c"}));
    // As the first of a, b, c it can only go down, and doing so swaps it with b.
    lm->SelectLayer(LayerNamed(m.Map.get(), QStringLiteral("a")));
    EXPECT_FALSE(lm->Action("aLayerMoveUp")->isEnabled());
    EXPECT_TRUE(lm->Action("aLayerMoveDown")->isEnabled());
    lm->Action("aLayerMoveDown")->trigger();
    EXPECT_EQ(other->Layers, QStringList({"b", "a", "c"}));
    lm->SelectLayer(LayerNamed(m.Map.get(), QStringLiteral("c")));
    EXPECT_FALSE(lm->Action("aLayerMoveDown")->isEnabled());
    EXPECT_EQ(ViewerOrder(m.Map->GIS()), QStringList({"a", "b", "c"})) << "drawing order untouched";

    // Deleting a group gives its layers back to "Other".
    m.Map->GIS()->FindGroup(QStringLiteral("Other"))->Layers.removeAll(QStringLiteral("c"));
    m.Map->GIS()->FindGroup(QStringLiteral("Wells"))->Layers << QStringLiteral("c");
    // The groups were edited directly in the viewer, past the dialog, so its lists have to be
    // rebuilt before "Wells" is selected and deleted.
    lm->RefreshLists();
    lm->SelectGroup(QStringLiteral("Wells"));
    ASSERT_TRUE(lm->Action("aHierarchyDelete")->isEnabled());
    Asked.clear();
    Answer = TModalResult::mrYes;
    lm->Action("aHierarchyDelete")->trigger();
    EXPECT_EQ(Asked, QStringList{"Delete group: Wells"});
    EXPECT_EQ(Rows(lm->GroupList()), QStringList({"Other", "Soil"}));
    EXPECT_TRUE(m.Map->GIS()->FindGroup(QStringLiteral("Other"))->Layers.contains(QStringLiteral("c")));
}

TEST_F(MapManager, ExportWritesTheSelectedShapesElseAll)
{
    ShownMap m(dir, QStringLiteral("Export"), {QStringLiteral("sq")});
    TfKvMapEditorLayers *lm = m.Window->ShowLayerManager();
    lm->SelectLayer(m.Map->Layers()->Items(0));
    ASSERT_TRUE(lm->Action("aLayerExport")->isEnabled());
    auto *v = static_cast<TkvGisLayerVector *>(m.Map->Layers()->Items(0)->GISLayer());
    // The cast above is unchecked and relies on the layer coming from a shape file. Four shapes
    // are needed because the second case selects indices 1 and 3.
    ASSERT_EQ(v->ShapeCount(), 4);
    struct Case
    {
        std::vector<int> Selected;
        int Written;
    } cases[] = {{{}, 4}, {{1, 3}, 2}};
    int k = 0;
    for (const Case &c : cases) {
        // Writes the flag of each shape both ways, so no selection carries over from the case
        // before.
        for (int i = 0; i < v->ShapeCount(); ++i)
            v->Shape(i)->IsSelected = std::find(c.Selected.begin(), c.Selected.end(), i) != c.Selected.end();
        // Each case writes its own file, out0.shp and out1.shp, so the second count cannot be read
        // from the first result.
        const QString out = dir.filePath(QStringLiteral("out%1.shp").arg(k++));
        // Takes the place of the file dialog: the handler fills in the name, and true means the
        // user accepted.
        auto old = SetFileNameUi([&](TFileNameQuestion &q) {
            EXPECT_EQ(q.Title, "Export Vector Layer");
            q.FileName = out;
            return true;
        });
        Asked.clear();
        lm->Action("aLayerExport")->trigger();
        SetFileNameUi(old);
        EXPECT_EQ(Asked, QStringList{"Export complete: " + out});
        // The file is read back by GDAL's own tool, so the check does not depend on this program's
        // reader. The summary is enough here, since just the feature count is wanted.
        const QString info = run(QStringLiteral("ogrinfo"), {QStringLiteral("-so"), QStringLiteral("-al"), out});
        EXPECT_TRUE(info.contains(QStringLiteral("Feature Count: %1").arg(c.Written))) << info.toStdString();
    }
}

TEST_F(MapManager, ExportWritesAMapInfoTabReadByOgr)
{
    ShownMap m(dir, QStringLiteral("ExportTab"), {QStringLiteral("sq")});
    TfKvMapEditorLayers *lm = m.Window->ShowLayerManager();
    lm->SelectLayer(m.Map->Layers()->Items(0));
    auto *v = static_cast<TkvGisLayerVector *>(m.Map->Layers()->Items(0)->GISLayer());
    ASSERT_EQ(v->ShapeCount(), 4);
    for (int i = 0; i < v->ShapeCount(); ++i)
        v->Shape(i)->IsSelected = i == 3;
    // The handler sets the name and picks no filter, so the ending .tab alone has to select the
    // MapInfo format. The later check for export.shp makes sure no shape file was written beside
    // it.
    const QString out = dir.filePath(QStringLiteral("export.tab"));
    QStringList filters;
    auto old = SetFileNameUi([&](TFileNameQuestion &q) {
        filters = q.NameFilters;
        q.FileName = out;
        return true;
    });
    Asked.clear();
    lm->Action("aLayerExport")->trigger();
    SetFileNameUi(old);
    EXPECT_TRUE(filters.contains(QStringLiteral("MapInfo Tab File (*.tab)"))) << filters.join(u';').toStdString();
    EXPECT_EQ(Asked, QStringList{"Export complete: " + out});
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("export.shp"))));
    // Called without the summary switch this time, because the attribute values and the polygon
    // text are needed below.
    const QString info = run(QStringLiteral("ogrinfo"), {QStringLiteral("-ro"), QStringLiteral("-al"), out});
    EXPECT_TRUE(info.contains(QStringLiteral("using driver `MapInfo File'"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Feature Count: 1"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("NAME (String) = sq3"))) << info.toStdString();
    // The square keeps its corners to the millimetre (a TAB file stores
    // coordinates as integers within its bounds).
    const TkvGisExtent e = v->Shape(3)->Extent;
    // Starts empty and grows with each coordinate pair. Comparing bounds makes the start corner,
    // the direction and the repeated closing corner of the ring irrelevant.
    TkvGisExtent read = TkvGisExtent::Empty();
    static const QRegularExpression pair(QStringLiteral("(-?[0-9]+\\.?[0-9]*) (-?[0-9]+\\.?[0-9]*)"));
    // The search for pairs starts at the geometry, since numbers printed earlier, such as the
    // layer's extent, would match the pattern too.
    const qsizetype at = info.indexOf(QStringLiteral("POLYGON"));
    ASSERT_GE(at, 0) << info.toStdString();
    for (auto it = pair.globalMatch(info.mid(at)); it.hasNext();) {
        const auto mt = it.next();
        read.Include(mt.captured(1).toDouble(), mt.captured(2).toDouble());
    }
    EXPECT_NEAR(read.XMin, e.XMin, 1e-3);
    EXPECT_NEAR(read.YMin, e.YMin, 1e-3);
    EXPECT_NEAR(read.XMax, e.XMax, 1e-3);
    EXPECT_NEAR(read.YMax, e.YMax, 1e-3);
}

TEST_F(MapManager, SymbologyDialogRoundTripsTheLayerStyle)
{
    // The dialog works on a layer by itself, so no map or window is needed. The label list offers
    // the layer's fields, which is why CODE is added first.
    TkvGisLayerVector layer;
    layer.AddField(QStringLiteral("NAME"), TkvGisFieldType::ftString);
    layer.AddField(QStringLiteral("CODE"), TkvGisFieldType::ftNumber);
    layer.Caption = QStringLiteral("Wells");
    struct Case
    {
        const char *Caption;
        bool Visible;
        int Opacity;
        double MinScale, MaxScale;
        QColor Marker;
        int MarkerSize;
        const char *Label;
        bool LineLegend;
        // Both rows use the same layer. Row two types blanks and must still end with "Boreholes",
        // the caption taken over in row one.
        const char *CaptionAfter;
    } cases[] = {
        {"Boreholes", false, 40, 0.01, 2.5, QColor(10, 20, 30), 11, "CODE", true, "Boreholes"},
        {"  ", true, 100, 0, 0, QColor(255, 0, 0), 7, "", false, "Boreholes"}, // a blank caption is not taken
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Caption);
        TfKvGisLayerProperties dlg(&layer);
        dlg.CaptionEdit()->setText(QString::fromLatin1(c.Caption));
        dlg.VisibleCheck()->setChecked(c.Visible);
        dlg.OpacitySpin()->setValue(c.Opacity);
        dlg.MinScaleSpin()->setValue(c.MinScale);
        dlg.MaxScaleSpin()->setValue(c.MaxScale);
        // The button carries its colour in the property kvColor, so setting that avoids opening a
        // colour dialog.
        dlg.ColorButton(QStringLiteral("MarkerColor"))->setProperty("kvColor", c.Marker);
        dlg.MarkerSizeSpin()->setValue(c.MarkerSize);
        dlg.LabelFieldCombo()->setCurrentIndex(dlg.LabelFieldCombo()->findText(QString::fromLatin1(c.Label)));
        dlg.LegendCheck(QStringLiteral("Line"))->setChecked(c.LineLegend);
        // Copies the controls into the layer. It is called directly, so the dialog is never shown
        // or accepted.
        dlg.ReadControls();
        EXPECT_EQ(layer.Caption, QString::fromLatin1(c.CaptionAfter));
        EXPECT_EQ(layer.Active, c.Visible);
        EXPECT_EQ(layer.Params.Transparency, c.Opacity);
        EXPECT_DOUBLE_EQ(layer.Params.MinScale, c.MinScale);
        EXPECT_DOUBLE_EQ(layer.Params.MaxScale, c.MaxScale);
        EXPECT_EQ(layer.Params.MarkerColor, c.Marker);
        EXPECT_EQ(layer.Params.MarkerSize, c.MarkerSize);
        EXPECT_EQ(layer.Params.LabelField, QString::fromLatin1(c.Label));
        EXPECT_EQ(layer.Params.LineShowLegend, c.LineLegend);
        // A dialog opened again shows what the layer holds.
        TfKvGisLayerProperties again(&layer);
        EXPECT_EQ(again.OpacitySpin()->value(), c.Opacity);
        EXPECT_EQ(again.LabelFieldCombo()->currentText(), QString::fromLatin1(c.Label));
        EXPECT_EQ(again.ColorButton(QStringLiteral("MarkerColor"))->property("kvColor").value<QColor>(), c.Marker);
    }
    // Pixel layers have no vector styles.
    TkvGisLayerPixel pixel;
    // For a pixel layer the accessors of the vector controls return nullptr, so code that serves
    // both kinds of layer has to check them.
    TfKvGisLayerProperties p(&pixel);
    EXPECT_EQ(p.ColorButton(QStringLiteral("MarkerColor")), nullptr);
    EXPECT_EQ(p.LabelFieldCombo(), nullptr);
}

TEST_F(MapManager, SymbologyFromTheManagerReachesTheCanvas)
{
    ShownMap m(dir, QStringLiteral("Style"), {QStringLiteral("sq")});
    TfKvMapEditorLayers *lm = m.Window->ShowLayerManager();
    lm->SelectLayer(m.Map->Layers()->Items(0));
    // Replaces the dialog and edits the layer directly; true reports that the changes were
    // accepted. Fill and outline get the same blue, so the sampled pixel does not depend on which
    // of them covers it.
    auto old = TfKvMapEditorLayers::SetSymbologyHandler([](TkvGisLayer *ALayer) {
        ALayer->Params.AreaColor = QColor(0, 0, 255);
        ALayer->Params.AreaOutlineColor = QColor(0, 0, 255);
        ALayer->Caption = QStringLiteral("Blue squares");
        return true;
    });
    lm->Action("aLayerSymbology")->trigger();
    TfKvMapEditorLayers::SetSymbologyHandler(old);
    EXPECT_EQ(m.Map->Layers()->Items(0)->DisplayName(), "Blue squares") << "the caption names the layer";
    auto *v = static_cast<TkvGisLayerVector *>(m.Map->Layers()->Items(0)->GISLayer());
    // The centroid of the first square is converted to a screen position, so the sample falls
    // inside the square whatever extent the viewer shows.
    const QPointF at = m.Map->GIS()->MapToScreen(v->Shape(0)->Centroid());
    // grab() renders the widget during the call, so no posted repaint has to be awaited.
    const QImage img = m.Window->Canvas()->grab().toImage();
    EXPECT_EQ(img.pixelColor(at.toPoint()), QColor(0, 0, 255));
}
