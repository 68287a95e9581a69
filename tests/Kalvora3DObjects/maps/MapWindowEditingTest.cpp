// Edit sessions seen from the map windows: the 3D grid layers of every map
// follow the grid editor's edit elevation, and the space bar inserts a point
// of the edited point set at the pointer when the set's settings allow it.
#include "../scene/SceneObjectFixtures.h"

#include "kvObjectEditors.h"
#include "TestAnswers.h"
#include "kvBaseProject.h"
#include "kvCacheManager.h"
#include "kvGrid3D.h"
#include "kvGridEditorForm.h"
#include "kvMap.h"
#include "kvMapLayerGrid.h"
#include "kvMapLayerXYZ.h"
#include "kvMapWindow.h"
#include "kvXYZPoints.h"
#include "qmGrid.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds a small scene in memory and checks how map windows react to edit sessions. The fixture
// registers the object classes and creates the project; AddMap then hangs maps under the scene's
// map root, and each test makes layers from scene objects. Edits arrive through program-wide
// hooks, the grid editor's elevation listener and the installed point set editor, or as mouse and
// key events on the canvas. Tests that install an editor or the window factory take them out again
// in their last lines.
class MapEditing : public ::testing::Test
{
protected:
    kvtest::TAnswers answers;
    scenetest::SceneFixture fx;
    QTemporaryDir dir;

    // The extent reads min X, max X, min Y, max Y: 900..1100 by 1900..2100, so the points placed
    // below at 950..1050 and 1950..2050 lie inside the scene.
    void SetUp() override
    {
        RegisterBaseKvObjectClasses();
        RegisterGrid3DKvObjectClasses();
        RegisterXYZPointsKvObjectClasses();
        CreateBaseProject(fx.Scene.get(), true, false, false, false, false, true, TqmExtent(900, 1100, 1900, 2100));
    }
    // The map gets the map root both as its parent and as the list it is added to; callers use the
    // returned pointer without deleting it. Its cache goes to the fixture's temporary folder,
    // which all maps of a test share.
    TekKvMap *AddMap(const QString &AName)
    {
        TekKvRootMap *maps = fx.Scene->KvRootMap();
        auto *map = new TekKvMap(maps);
        maps->AddChild(map);
        map->SetDisplayName(AName);
        map->CacheManager()->SetCacheFolder(dir.path());
        return map;
    }
    TekKvObject *Root() const { return static_cast<TekKvObject *>(fx.Scene->KvRootObject()); }
};

TEST_F(MapEditing, EveryMapsGridLayerFollowsTheGridEditorsElevation)
{
    auto *g = new TekKvGrid3D(Root());
    Root()->AddChild(g);
    g->SetDisplayName(QStringLiteral("Model"));
    auto grid = std::make_unique<TGrid>(TGridValueType::gvtSingle);
    // Six levels from -100 to -90 lie 2 apart, so level k is at -100 + 2 * k.
    grid->InitGrid(1000, 2000, -100, 1030, 2020, -90, 4, 3, 6, TGridValueType::gvtSingle);
    // Each value spells its node: (3, 2, 5) holds 3 + 20 + 500 = 523.
    for (int k = 0; k < 6; ++k)
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 4; ++i)
                grid->SetValue(i, j, k, i + 10 * j + 100 * k);
    // The grid object takes over the grid; the local pointer is empty from here on.
    g->SetGrid(std::move(grid));
    std::vector<TekKvMapLayerGrid3D *> layers;
    for (const char *name : {"North", "South"}) {
        TekKvMap *map = AddMap(QLatin1String(name));
        layers.push_back(dynamic_cast<TekKvMapLayerGrid3D *>(map->CreateLayerObject(g)));
        ASSERT_NE(layers.back(), nullptr);
    }
    // The grid editor tells whoever listens (the map windows' library).
    ASSERT_TRUE(bool(GridEditorElevationListener()));
    // Called directly, without opening the editor form. Elevation -94 is level (-94 + 100) / 2 =
    // 3, the slice expected in both maps.
    GridEditorElevationListener()(g, -94);
    for (TekKvMapLayerGrid3D *l : layers)
        EXPECT_EQ(l->GridSlice(), 3);
    // A surface being edited leaves the 3D grid layers alone.
    GridEditorElevationListener()(Root(), -100);
    // Elevation -100 would be level 0, so a layer that wrongly followed the root object would
    // leave slice 3.
    for (TekKvMapLayerGrid3D *l : layers)
        EXPECT_EQ(l->GridSlice(), 3);
}

// Stands in for the point editor: it claims just the set in Edited and prescribes elevation 7 for
// new points.
class TFastEditor : public IekKvMapXYZEditor
{
public:
    TekKvXYZPoints *Edited = nullptr;
    bool Fast = true;
    bool Editing(TekKvXYZPoints *APoints) override { return APoints == Edited; }
    // Built afresh at each call, so a test can switch Fast between two key presses.
    TekKvMapXYZInsertSettings InsertSettings(TekKvXYZPoints *) override
    {
        TekKvMapXYZInsertSettings s;
        s.FixedMapElevation = true;
        s.NewPointMapElevation = 7;
        s.NewPointFastMap = Fast;
        return s;
    }
    // Copies the point list, appends to the copy and hands the whole list back. The new point is
    // therefore last, and its index is the new count less one: 2 after adding to two points.
    int AddPoint(TekKvXYZPoints *APoints, double AEasting, double ANorthing, double AElevation, bool) override
    {
        std::vector<TekXYZPoint> points = APoints->Points();
        TekXYZPoint p = APoints->CreatePoint();
        p.Easting = AEasting;
        p.Northing = ANorthing;
        p.Elevation = AElevation;
        p.OrigElevation = static_cast<float>(AElevation);
        points.push_back(p);
        APoints->SetPoints(std::move(points));
        return APoints->PointCount() - 1;
    }
    void SelectPoint(TekKvXYZPoints *, int) override {}
};

TEST_F(MapEditing, SpaceBarInsertsAtThePointerWhenTheSetAllowsIt)
{
    // Must come before the map is asked for its window, which is expected to be a TfKvMapWindow.
    RegisterMapWindowFactory();
    auto *points = new TekKvXYZPoints(Root());
    Root()->AddChild(points);
    points->SetDisplayName(QStringLiteral("Picks"));
    std::vector<TekXYZPoint> start(2);
    start[0].Easting = 950;
    start[0].Northing = 1950;
    start[1].Easting = 1050;
    start[1].Northing = 2050;
    points->SetPoints(std::move(start));
    TekKvMap *map = AddMap(QStringLiteral("Map"));
    ASSERT_NE(map->CreateLayerObject(points), nullptr);
    auto *window = dynamic_cast<TfKvMapWindow *>(map->MapWindow());
    ASSERT_NE(window, nullptr);
    map->SetVisible(true);
    (void)QTest::qWaitForWindowExposed(window);
    TFastEditor editor;
    editor.Edited = points;
    // The set editor is a local variable, so the hook has to be cleared before this test returns.
    SetKvMapXYZEditor(&editor);

    const QPoint at = window->Canvas()->rect().center();
    // A key event carries no position; the window has to know the pointer from an earlier mouse
    // move.
    QTest::mouseMove(window->Canvas(), at);
    // The expected place is computed before the key press, from the same view the window uses.
    const TkvGisPoint m = map->GIS()->ScreenToMap(QPointF(at));
    QTest::keyClick(window->Canvas(), Qt::Key_Space);
    ASSERT_EQ(points->PointCount(), 3);
    EXPECT_NEAR(points->Point(2).Easting, m.X, 1e-6);
    EXPECT_NEAR(points->Point(2).Northing, m.Y, 1e-6);
    EXPECT_DOUBLE_EQ(points->Point(2).Elevation, 7);

    // Not allowed by the set's settings: nothing inserted, the status line says why.
    editor.Fast = false;
    QTest::keyClick(window->Canvas(), Qt::Key_Space);
    EXPECT_EQ(points->PointCount(), 3);
    bool said = false;
    // The status bar holds several labels, and the message may stand in any of them.
    for (QLabel *l : window->statusBar()->findChildren<QLabel *>())
        said =
            said
            || l->text()
                   == QStringLiteral("Insert new points using space bar in map window is not enabled for this object");
    EXPECT_TRUE(said);
    SetKvMapXYZEditor(nullptr);
    KvObjectEditors().RegisterOf<TekKvMap>(KvMapWindowKey(), nullptr);
}

TEST_F(MapEditing, PopupOffersTheClickedPointSetsCommands)
{
    RegisterMapWindowFactory();
    auto *points = new TekKvXYZPoints(Root());
    Root()->AddChild(points);
    points->SetDisplayName(QStringLiteral("Picks"));
    std::vector<TekXYZPoint> start(2);
    start[0].IDStr = QStringLiteral("P1");
    start[0].Easting = 950;
    start[0].Northing = 1950;
    start[1].IDStr = QStringLiteral("P2");
    start[1].Easting = 1050;
    start[1].Northing = 2050;
    points->SetPoints(std::move(start));
    TekKvMap *map = AddMap(QStringLiteral("Map"));
    auto *layer = dynamic_cast<TekKvMapLayerVectorXYZ *>(map->CreateLayerObject(points));
    ASSERT_NE(layer, nullptr);
    auto *window = dynamic_cast<TfKvMapWindow *>(map->MapWindow());
    ASSERT_NE(window, nullptr);
    map->SetVisible(true);
    (void)QTest::qWaitForWindowExposed(window);
    // This extent type reads min X, min Y, max X, max Y, unlike the TqmExtent in SetUp.
    map->GIS()->SetVisibleExtent(TkvGisExtent{900, 1900, 1100, 2100});
    QAction *props = window->Action(QStringLiteral("aProperties"));
    QAction *info = window->Action(QStringLiteral("aObjectInfo"));
    ASSERT_TRUE(props && info);

    // Away from every point: no object commands.
    QTest::mouseClick(window->Canvas(), Qt::LeftButton, Qt::NoModifier,
                      map->GIS()->MapToScreen(TkvGisPoint{1000, 2000}).toPoint());
    // The click at (1000, 2000) was about 71 map units from either point. The menu is not opened
    // here, so its states are refreshed by hand.
    window->UpdatePopupStates();
    EXPECT_FALSE(props->isVisible());
    EXPECT_FALSE(info->isVisible());

    // On the second point: both, named after the set; the information is the point's.
    QTest::mouseClick(window->Canvas(), Qt::LeftButton, Qt::NoModifier,
                      map->GIS()->MapToScreen(TkvGisPoint{1050, 2050}).toPoint());
    EXPECT_EQ(layer->ClickedPoint(), 1);
    window->UpdatePopupStates();
    EXPECT_TRUE(props->isVisible());
    EXPECT_TRUE(info->isVisible());
    EXPECT_EQ(props->text(), QStringLiteral("Object Properties...(Picks)"));
    // Emptied so that the single text counted below can only come from this command.
    answers.Texts.clear();
    info->trigger();
    ASSERT_EQ(answers.Texts.size(), 1);
    EXPECT_EQ(answers.Texts.at(0), points->PointInfoText(1));
    KvObjectEditors().RegisterOf<TekKvMap>(KvMapWindowKey(), nullptr);
}

} // namespace
