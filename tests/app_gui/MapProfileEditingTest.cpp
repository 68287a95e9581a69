// Editing from the map and profile windows of the program, with "Map
// Windows" and "Profile Windows" of the editor tool bar settings on: the
// grid editor's move tools, chosen from the window's own tool bar, move the
// edit centre of a surface and of a 3D grid to the clicked place (and apply
// there); during a point session a box, a circle and Ctrl+clicks select the
// set's points in the map and the move tool drags them; a slice chosen in the
// 3D grid layer's dialog moves the session's elevation in the profile
// windows; "Object Info..." of a profile window tells of the time step whose
// line was clicked; F1 on "Layer Symbology..." opens its help page.
#include "AppFixture.h"
#include "TestUtils.h"

#include "kvDatasetGridTS.h"
#include "kvDatasetManager.h"
#include "kvDatasetTabular.h"
#include "kvEditor.h"
#include "kvFenceProfile.h"
#include "kvFenceProfileChart.h"
#include "kvFenceProfileWindow.h"
#include "kvGisViewerWnd.h"
#include "kvGrid3D.h"
#include "kvGridEditorForm.h"
#include "kvGridEditorSettings.h"
#include "kvKalvora.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerMenus.h"
#include "kvKalvoraManagerTree.h"
#include "kvKalvoraTools.h"
#include "kvMainForm.h"
#include "kvMap.h"
#include "kvMapEditorLayers.h"
#include "kvMapLayerGrid.h"
#include "kvMapLayerGridEditors.h"
#include "kvMapLayerXYZ.h"
#include "kvMapWindow.h"
#include "kvProfileSeriesSurfaceTS.h"
#include "kvProgramStart.h"
#include "kvSource.h"
#include "kvSourceSpatiaLite.h"
#include "kvSurface.h"
#include "kvSurfaceTimeSeries.h"
#include "kvXYZPoints.h"
#include "qmGrid.h"
#include "qmHelp.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <cmath>
#include <functional>
#include <map>

namespace {

// The middle of the scene extent of a new project.
constexpr double kEast = 572000, kNorth = 6215000;

class MapProfileEditing : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        StartKalvora3D();
        oldOpener = SetWebOpener([this](const QUrl &AUrl) {
            opened << AUrl.toString();
            return true;
        });
        main = std::make_unique<TfMain>();
        main->NewProject(false);
        // "Show Editor Toolbars in Windows": "Map Windows" and "Profile Windows".
        global.SetEditActionsMap(true);
        global.SetEditActionsProfile(true);
        pump();
    }
    void TearDown() override
    {
        answer = TModalResult::mrNo;
        if (KalvoraEditor()->Editing())
            KalvoraEditor()->StopSession(KalvoraEditor()->EditedObject());
        SetActiveTool(TekKvToolType::ttDefault);
        global.SetEditActionsMap(false);
        global.SetEditActionsProfile(false);
        main.reset();
        SetWebOpener(oldOpener);
        StopKalvora3D();
        AppFixture::TearDown();
    }

    // A surface read from a grid file of 21 x 21 nodes 50 m apart around the
    // middle of the scene, at height 10 + i.
    TekKvSurface *AddSurface()
    {
        TGrid grid(TGridValueType::gvtDouble);
        grid.InitGrid(kEast - 500, kNorth - 500, kEast + 500, kNorth + 500, 21, 21);
        for (int j = 0; j < 21; ++j)
            for (int i = 0; i < 21; ++i)
                grid.SetValue(i, j, 10 + i);
        const QString file = tmp.filePath(QStringLiteral("terrain.grd"));
        grid.SaveSurferBinary7(file);
        QString error;
        TekKvSurface *s = CreateSurfaceFromGridFile(file, QStringLiteral("Terrain"), nullptr, &error);
        EXPECT_NE(s, nullptr) << error.toStdString();
        return s;
    }
    // A 3D grid file over the same area, 5 layers from -100 to -20, every node 1.
    TekKvGrid3D *AddGrid3D()
    {
        TGrid g(TGridValueType::gvtSingle);
        g.InitGrid(kEast - 500, kNorth - 500, -100, kEast + 500, kNorth + 500, -20, 21, 21, 5,
                   TGridValueType::gvtSingle);
        for (int k = 0; k < 5; ++k)
            for (int j = 0; j < 21; ++j)
                for (int i = 0; i < 21; ++i)
                    g.SetValue(i, j, k, 1);
        const QString file = tmp.filePath(QStringLiteral("block.grd3"));
        g.SaveGRD3Binary(file);
        QString error;
        TekKvGrid3D *grid = CreateGrid3DFromGridFile(file, QStringLiteral("Block"), nullptr, &error);
        EXPECT_NE(grid, nullptr) << error.toStdString();
        return grid;
    }
    // A map over the extent with its window shown, the objects as its layers.
    TfKvMapWindow *AddMap(const TkvGisExtent &AExtent, std::initializer_list<TekKvObject *> AObjects)
    {
        TekKvRootMap *maps = main->Kalvora()->KvRootMap();
        map = new TekKvMap(maps);
        maps->AddChild(map);
        map->SetDisplayName(QStringLiteral("Map"));
        map->CacheManager()->SetCacheFolder(tmp.path());
        map->SetVisible(true);
        auto *window = dynamic_cast<TfKvMapWindow *>(map->MapWindow());
        EXPECT_NE(window, nullptr);
        if (!window)
            return nullptr;
        window->resize(800, 700);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        for (TekKvObject *o : AObjects)
            EXPECT_NE(map->CreateLayerObject(o), nullptr) << o->DisplayName().toStdString();
        map->GIS()->SetVisibleExtent(AExtent);
        pump();
        return window;
    }
    // A profile from west to east across the middle, 200 m south of it, its
    // window shown by "Show Profile Window" of the object manager.
    TfKvFenceProfileWindow *AddProfileWindow()
    {
        TqmCoords nodes;
        nodes.AddNew(kEast - 400, kNorth - 200, 0);
        nodes.AddNew(kEast + 400, kNorth - 200, 0);
        profile = CreateProfile(QStringLiteral("West-East"), nodes, false, 0, -120, 100, -100, 100, -100);
        EXPECT_NE(profile, nullptr);
        if (!profile)
            return nullptr;
        Run(profile, "aManagerShowProfileWindow");
        auto *w = dynamic_cast<TfKvFenceProfileWindow *>(profile->ProfileWindow());
        EXPECT_NE(w, nullptr);
        if (w) {
            w->resize(1000, 600);
            pump();
            w->Chart1()->replot();
        }
        return w;
    }
    // Selects the object in the object manager and runs one of its commands.
    void Run(TekKvObject *AObject, const char *AAction)
    {
        TekKalvoraManagerTree *tree = main->KalvoraManager();
        tree->RefreshTree();
        tree->SelectNode(tree->NodeOfObject(AObject));
        tree->Menus()->UpdateManagerActions();
        main->EnableDisable(true);
        QAction *a = main->Action(QString::fromLatin1(AAction));
        ASSERT_TRUE(a && a->isEnabled()) << AAction << ": " << (a ? a->toolTip().toStdString() : "none");
        a->trigger();
        pump();
    }
    void StartSession(TekKvObject *AObject)
    {
        Run(AObject, "aManagerStartEditSession");
        ASSERT_EQ(KalvoraEditor()->EditedObject(), AObject) << asked.join('|').toStdString();
    }
    // The button of the window's session tool bar.
    static QAction *EditorButton(QMainWindow *AWindow, const char *AName)
    {
        auto *bar = AWindow->findChild<QToolBar *>(QStringLiteral("tbEditor"));
        if (!bar || !bar->isVisible())
            return nullptr;
        for (QAction *a : bar->actions())
            if (a->objectName() == QLatin1String(AName))
                return a;
        return nullptr;
    }
    // The grid editor's shape, setting 50: an ellipse of 30 m (a surface),
    // an ellipsoid of 30 m and 15 m high (a 3D grid): the nearest node only.
    static void SetValueTool(TekGridEditorSettings &ASettings, bool AGrid3D)
    {
        ASettings.Geometry = AGrid3D ? TekGridEditGeometry::gegEllipsoid : TekGridEditGeometry::gegEllipsis;
        ASettings.EllipsisRadiusX = ASettings.EllipsisRadiusY = 30;
        ASettings.EllipsoidRadiusX = ASettings.EllipsoidRadiusY = 30;
        ASettings.EllipsoidRadiusZ = 15;
        ASettings.Algorithm = TekGridEditAlgorithm::geaSetValue;
        ASettings.SetValue = 50;
        ASettings.SetBlanksOnly = false;
        if (auto *form = dynamic_cast<TfKvGridEditorForm *>(KalvoraEditor()->ActiveEditorForm()))
            form->InitControls(ASettings);
    }
    QPoint Pixel(double AEasting, double ANorthing) const
    {
        return map->GIS()->MapToScreen(TkvGisPoint{AEasting, ANorthing}).toPoint();
    }
    TkvGisPoint At(const QPoint &APixel) const { return map->GIS()->ScreenToMap(APixel); }

    std::unique_ptr<TfMain> main;
    TekKvMap *map = nullptr;
    TekKvFenceProfile *profile = nullptr;
    QStringList opened;
    TWebOpener oldOpener;
};

} // namespace

// A left click in the map with "Move Grid Edit Tool" or "Move and Apply Grid
// Edit Tool" of the map window's session tool bar, or a Ctrl+click with the
// pointer, moves the edit centre of the edited surface or 3D grid there (a 3D
// grid keeps the centre's elevation); the second tool applies the edit there.
// The layer of an object not edited, and the right button, move nothing.
TEST_F(MapProfileEditing, TheGridMoveToolsOfTheMapWindowMoveTheEditCentre)
{
    TekKvSurface *surface = AddSurface();
    TekKvGrid3D *grid = AddGrid3D();
    ASSERT_TRUE(surface && grid);
    TfKvMapWindow *window =
        AddMap(TkvGisExtent{kEast - 1000, kNorth - 1000, kEast + 1000, kNorth + 1000}, {surface, grid});
    ASSERT_NE(window, nullptr);
    const QPoint click = Pixel(572300, 6214800);
    const TkvGisPoint clicked = At(click);
    ASSERT_NEAR(clicked.X, 572300, 10);
    ASSERT_NEAR(clicked.Y, 6214800, 10);
    // The node nearest the click: column 16 (572300), row 6 (6214800).
    const int ni = int(std::lround((clicked.X - (kEast - 500)) / 50)),
              nj = int(std::lround((clicked.Y - (kNorth - 500)) / 50));

    const struct
    {
        const char *Case;
        bool Grid3D;
        const char *Tool;
        Qt::MouseButton Button;
        Qt::KeyboardModifiers Keys;
        bool Moves, Applies;
    } cases[] = {
        {"surface, Move Grid Edit Tool", false, "aToolGridMove", Qt::LeftButton, Qt::NoModifier, true, false},
        {"surface, Move and Apply Grid Edit Tool", false, "aToolGridMoveApply", Qt::LeftButton, Qt::NoModifier, true,
         true},
        {"surface, Ctrl+click with the pointer", false, "aToolDefault", Qt::LeftButton, Qt::ControlModifier, true,
         false},
        {"surface, the right button", false, "aToolGridMove", Qt::RightButton, Qt::NoModifier, false, false},
        {"3D grid, Move Grid Edit Tool", true, "aToolGridMove", Qt::LeftButton, Qt::NoModifier, true, false},
        {"3D grid, Move and Apply Grid Edit Tool", true, "aToolGridMoveApply", Qt::LeftButton, Qt::NoModifier, true,
         true},
        {"3D grid, Ctrl+click with the pointer", true, "aToolDefault", Qt::LeftButton, Qt::ControlModifier, true,
         false},
    };
    for (const auto &x : cases) {
        SCOPED_TRACE(x.Case);
        TekKvObject *edited = x.Grid3D ? static_cast<TekKvObject *>(grid) : surface;
        TekGridEditorSettings &s = x.Grid3D ? *grid->EditSettings() : *surface->EditSettings();
        TekGridEditorSettings &os = x.Grid3D ? *surface->EditSettings() : *grid->EditSettings();
        StartSession(edited);
        SetValueTool(s, x.Grid3D);
        s.CenterX = 567000;
        s.CenterY = 6210000;
        s.CenterZ = -60;
        os.CenterX = 567000;
        os.CenterY = 6210000;
        QAction *tool = EditorButton(window, x.Tool);
        if (!tool) // the pointer is the window's own
            tool = window->Action(QString::fromLatin1(x.Tool));
        ASSERT_TRUE(tool && tool->isEnabled()) << x.Tool;
        tool->trigger();
        pump();
        const double before = x.Grid3D ? grid->Grid()->GetValue(ni, nj, 2) : surface->Grid()->GetValue(ni, nj);

        QTest::mouseClick(window->Canvas(), x.Button, x.Keys, click);
        pump();
        if (x.Button == Qt::RightButton)
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->close();

        if (x.Moves) {
            // The grid editor keeps the centre to a tenth.
            EXPECT_NEAR(s.CenterX, clicked.X, 0.05);
            EXPECT_NEAR(s.CenterY, clicked.Y, 0.05);
        } else {
            EXPECT_EQ(s.CenterX, 567000);
            EXPECT_EQ(s.CenterY, 6210000);
        }
        if (x.Grid3D)
            EXPECT_EQ(s.CenterZ, -60) << "the centre keeps its elevation";
        EXPECT_EQ(os.CenterX, 567000) << "the other object's layer";
        EXPECT_EQ(os.CenterY, 6210000);
        const double after = x.Grid3D ? grid->Grid()->GetValue(ni, nj, 2) : surface->Grid()->GetValue(ni, nj);
        EXPECT_EQ(after, x.Applies ? 50 : before);
        SetActiveTool(TekKvToolType::ttDefault);
        answer = TModalResult::mrNo;
        Run(edited, "aManagerStopEditSession");
        ASSERT_FALSE(KalvoraEditor()->Editing());
    }
}

// The same tools from the profile window's session tool bar: a click in the
// profile moves the edit centre to the clicked place along the profile and
// its elevation, for a surface as for a 3D grid; the second tool applies.
TEST_F(MapProfileEditing, TheGridMoveToolsOfTheProfileWindowMoveTheEditCentre)
{
    TekKvSurface *surface = AddSurface();
    TekKvGrid3D *grid = AddGrid3D();
    ASSERT_TRUE(surface && grid);
    TfKvFenceProfileWindow *window = AddProfileWindow();
    ASSERT_NE(window, nullptr);
    TekKvFenceProfileChart *chart = window->Chart1();
    const struct
    {
        const char *Case;
        bool Grid3D;
        const char *Tool;
        bool Applies;
    } cases[] = {
        {"surface, Move Grid Edit Tool", false, "aToolGridMove", false},
        {"surface, Move and Apply Grid Edit Tool", false, "aToolGridMoveApply", true},
        {"3D grid, Move Grid Edit Tool", true, "aToolGridMove", false},
        {"3D grid, Move and Apply Grid Edit Tool", true, "aToolGridMoveApply", true},
    };
    for (const auto &x : cases) {
        SCOPED_TRACE(x.Case);
        TekKvObject *edited = x.Grid3D ? static_cast<TekKvObject *>(grid) : surface;
        TekGridEditorSettings &s = x.Grid3D ? *grid->EditSettings() : *surface->EditSettings();
        StartSession(edited);
        SetValueTool(s, x.Grid3D);
        s.CenterX = 567000;
        s.CenterY = 6210000;
        s.CenterZ = 0;
        QAction *tool = EditorButton(window, x.Tool);
        ASSERT_TRUE(tool && tool->isEnabled()) << x.Tool;
        tool->trigger();
        pump();
        chart->replot();
        // 400 m along the profile (the middle's easting), at the surface's
        // line (20 at the middle's column) or in the grid's middle layer.
        const double z = x.Grid3D ? -60 : 20;
        const QPoint at(int(std::lround(chart->xAxis->coordToPixel(400))),
                        int(std::lround(chart->yAxis->coordToPixel(z))));
        const double d = chart->xAxis->pixelToCoord(at.x()), e = chart->yAxis->pixelToCoord(at.y());
        QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, at);
        pump();
        EXPECT_NEAR(s.CenterX, kEast - 400 + d, 0.05);
        EXPECT_NEAR(s.CenterY, kNorth - 200, 0.05);
        EXPECT_NEAR(s.CenterZ, e, 0.05);
        // The node at the middle's column, 200 m south: column 10, row 6.
        const double after = x.Grid3D ? grid->Grid()->GetValueAt(s.CenterX, s.CenterY, s.CenterZ, false)
                                      : surface->Grid()->GetValue(10, 6);
        EXPECT_EQ(after, x.Applies ? 50 : x.Grid3D ? 1 : 20);
        SetActiveTool(TekKvToolType::ttDefault);
        answer = TModalResult::mrNo;
        Run(edited, "aManagerStopEditSession");
        ASSERT_FALSE(KalvoraEditor()->Editing());
    }
}

namespace {

// Five interpretation points (A to E) in a SpatiaLite table made by sqlite3,
// 10 m east and 20 m north of each other from the middle of the scene.
TekKvXYZPoints *AddPicks(const QString &ADb)
{
    const char *create =
        "SELECT InitSpatialMetaData(1);"
        "CREATE TABLE points (uid VARCHAR(255) PRIMARY KEY NOT NULL, z REAL, zstd REAL, pointvalue REAL, "
        "pointvaluestd REAL, pointtype INTEGER, quality INTEGER, value REAL, selected INTEGER DEFAULT 0, "
        "snaptype INTEGER, snapid VARCHAR(255), origintype INTEGER, accepted INTEGER, remark VARCHAR(255), "
        "importdescription VARCHAR(255), author VARCHAR(255), editdate DATETIME);"
        "SELECT AddGeometryColumn('points', 'xypoint', 25832, 'POINT', 'XY');"
        "SELECT CreateSpatialIndex('points', 'xypoint');";
    QString rows = QStringLiteral("INSERT INTO points (uid, z, zstd, pointtype, quality, snaptype, origintype, "
                                  "accepted, remark, xypoint) VALUES ");
    for (int k = 0; k < 5; ++k)
        rows += QStringLiteral("%1('{00000000-0000-0000-0000-00000000000%2}', %3, 0.5, 1, 1, 0, 0, 1, '%4', "
                               "GeomFromText('POINT(%5 %6)', 25832))")
                    .arg(k ? QStringLiteral(",") : QString())
                    .arg(QChar(u'a' + k))
                    .arg(10 + k)
                    .arg(QChar(u'A' + k))
                    .arg(kEast + 10 * k, 0, 'f', 0)
                    .arg(kNorth + 20 * k, 0, 'f', 0);
    QString out;
    if (kvtest::runProgram("sqlite3", {ADb, "SELECT load_extension('mod_spatialite');", create, rows + ';'}, &out)
        != 0) {
        ADD_FAILURE() << out.toStdString();
        return nullptr;
    }
    auto sl = std::make_unique<TekKvSourceSpatiaLite>();
    sl->SetSourceName(QStringLiteral("Interp"));
    sl->SetSourceSubType(TekKvSourceSubType::sstSpatiaLiteInterpretation);
    sl->SetSource(ADb);
    KalvoraSourceManager()->Add(std::move(sl));
    auto ds = std::make_unique<TekKvDatasetTabular>();
    ds->SetDatasetName(QStringLiteral("Picks"));
    ds->SetSourceName(QStringLiteral("Interp"));
    ds->From = QStringLiteral("POINTS");
    ds->FieldNameUID = QStringLiteral("uid");
    ds->FieldNameX = QStringLiteral("X");
    ds->FieldNameY = QStringLiteral("Y");
    ds->FieldNameZ = QStringLiteral("z");
    ds->FieldNameID = QStringLiteral("pointtype");
    ds->EPSG = 25832;
    ds->UpdateEditable();
    KalvoraDatasetManager()->Add(std::move(ds));
    auto *set = new TekKvXYZPoints(TekKalvoraManager::Scene());
    TekKalvoraManager::Scene()->KvRootObject()->AddChild(set);
    set->SetDisplayName(QStringLiteral("Picks"));
    set->SetDatasetName(QStringLiteral("Picks"));
    set->RefreshData();
    return set;
}

// The points of the set that are selected, by remark ("A" to "E").
QString SelectedPicks(const TekKvXYZPoints *ASet)
{
    QString r;
    for (int i = 0; i < ASet->PointCount(); ++i)
        if (ASet->Point(i).Selected)
            r += ASet->Point(i).Remark;
    std::sort(r.begin(), r.end());
    return r;
}

} // namespace

// During a point session: a box dragged with the pointer and a circle dragged
// with "Circle Select Tool" add the points inside to the selection;
// Ctrl+click adds an unselected point and takes a selected one away; a plain
// click on an unselected point clears the selection. The map's shapes show
// the set's selection after every step.
TEST_F(MapProfileEditing, BoxCircleAndCtrlClickSelectTheSessionsPointsInTheMap)
{
    if (!kvtest::haveProgram("sqlite3"))
        GTEST_SKIP() << "sqlite3 is not installed";
    TekKvXYZPoints *set = AddPicks(tmp.filePath(QStringLiteral("picks.sqlite")));
    ASSERT_NE(set, nullptr);
    StartSession(set);
    ASSERT_EQ(set->PointCount(), 5);
    TfKvMapWindow *window = AddMap(TkvGisExtent{kEast - 40, kNorth - 20, kEast + 80, kNorth + 100}, {set});
    ASSERT_NE(window, nullptr);
    auto *layer = dynamic_cast<TekKvMapLayerVectorXYZ *>(map->Layers()->Items(0));
    ASSERT_NE(layer, nullptr);
    auto *v = dynamic_cast<TkvGisLayerVector *>(layer->GISLayer());
    ASSERT_TRUE(v && v->ShapeCount() == 5);
    set->UnselectAll(true);
    const auto pick = [&](int k) { return Pixel(kEast + 10 * k, kNorth + 20 * k); };
    const auto drag = [&](const QPoint &AFrom, const QPoint &ATo) {
        QTest::mousePress(window->Canvas(), Qt::LeftButton, Qt::NoModifier, AFrom);
        QTest::mouseMove(window->Canvas(), (AFrom + ATo) / 2);
        QTest::mouseMove(window->Canvas(), ATo);
        QTest::mouseRelease(window->Canvas(), Qt::LeftButton, Qt::NoModifier, ATo);
        pump();
    };
    QAction *pointer = window->Action(QStringLiteral("aToolDefault"));
    QAction *circle = window->Action(QStringLiteral("aToolSelectCircle"));
    ASSERT_TRUE(pointer && circle);

    // A box from west of A to between B and C, south of A to north of B.
    pointer->trigger();
    pump();
    drag(Pixel(kEast - 10, kNorth + 30), Pixel(kEast + 15, kNorth - 10));
    EXPECT_EQ(SelectedPicks(set), QStringLiteral("AB"));
    // A circle around D of 13 m: D joins.
    circle->trigger();
    pump();
    drag(pick(3), Pixel(kEast + 30 + 9, kNorth + 60 + 9));
    EXPECT_EQ(SelectedPicks(set), QStringLiteral("ABD"));
    // Ctrl+clicks with the pointer: C joins, A leaves.
    pointer->trigger();
    pump();
    QTest::mouseClick(window->Canvas(), Qt::LeftButton, Qt::ControlModifier, pick(2));
    pump();
    EXPECT_EQ(SelectedPicks(set), QStringLiteral("ABCD"));
    QTest::mouseClick(window->Canvas(), Qt::LeftButton, Qt::ControlModifier, pick(0));
    pump();
    EXPECT_EQ(SelectedPicks(set), QStringLiteral("BCD"));
    for (int i = 0; i < v->ShapeCount(); ++i)
        EXPECT_EQ(v->Shape(i)->IsSelected, set->Point(layer->ShapePoint(i)).Selected) << i;
    // A plain click on E clears the selection.
    QTest::mouseClick(window->Canvas(), Qt::LeftButton, Qt::NoModifier, pick(4));
    pump();
    EXPECT_EQ(SelectedPicks(set), QString());
    for (int i = 0; i < v->ShapeCount(); ++i)
        EXPECT_FALSE(v->Shape(i)->IsSelected) << i;
    // A box over all five selects all five.
    drag(Pixel(kEast - 10, kNorth + 90), Pixel(kEast + 50, kNorth - 10));
    EXPECT_EQ(SelectedPicks(set), QStringLiteral("ABCDE"));
    for (int i = 0; i < v->ShapeCount(); ++i)
        EXPECT_TRUE(v->Shape(i)->IsSelected) << i;
}

// "Move XYZ Points Tool" of the map window's session tool bar: a drag that
// starts on a selected point moves every selected point (and its shape) by
// the drag, and the move is one step of the session's undo; a drag that
// starts beside the points moves nothing.
TEST_F(MapProfileEditing, TheMoveToolOfTheMapWindowDragsTheSelectedPoints)
{
    if (!kvtest::haveProgram("sqlite3"))
        GTEST_SKIP() << "sqlite3 is not installed";
    TekKvXYZPoints *set = AddPicks(tmp.filePath(QStringLiteral("picks.sqlite")));
    ASSERT_NE(set, nullptr);
    StartSession(set);
    TfKvMapWindow *window = AddMap(TkvGisExtent{kEast - 40, kNorth - 20, kEast + 80, kNorth + 100}, {set});
    ASSERT_NE(window, nullptr);
    auto *layer = dynamic_cast<TekKvMapLayerVectorXYZ *>(map->Layers()->Items(0));
    ASSERT_NE(layer, nullptr);
    auto *v = dynamic_cast<TkvGisLayerVector *>(layer->GISLayer());
    ASSERT_TRUE(v && v->ShapeCount() == 5);
    // B and C selected with Ctrl+clicks of the pointer (the editor window
    // chose the insert tool when it became active).
    QAction *pointer = window->Action(QStringLiteral("aToolDefault"));
    ASSERT_NE(pointer, nullptr);
    pointer->trigger();
    pump();
    set->UnselectAll(true);
    for (int k : {1, 2})
        QTest::mouseClick(window->Canvas(), Qt::LeftButton, Qt::ControlModifier,
                          Pixel(kEast + 10 * k, kNorth + 20 * k));
    pump();
    ASSERT_EQ(SelectedPicks(set), QStringLiteral("BC"));
    std::vector<TkvGisPoint> before;
    for (int i = 0; i < set->PointCount(); ++i)
        before.push_back({set->Point(i).Easting, set->Point(i).Northing});
    QAction *move = EditorButton(window, "aToolXYZMove");
    ASSERT_TRUE(move && move->isEnabled());
    move->trigger();
    pump();

    const struct
    {
        const char *Case;
        TkvGisPoint From;
        bool Moves;
    } cases[] = {
        {"beside the points", {kEast + 60, kNorth - 10}, false},
        {"on B", {kEast + 10, kNorth + 20}, true},
    };
    for (const auto &x : cases) {
        SCOPED_TRACE(x.Case);
        const QPoint from = Pixel(x.From.X, x.From.Y), to = from + QPoint(40, 30);
        const TkvGisPoint a = At(from), b = At(to);
        const std::vector<TkvGisPoint> start = [&] {
            std::vector<TkvGisPoint> r;
            for (int i = 0; i < set->PointCount(); ++i)
                r.push_back({set->Point(i).Easting, set->Point(i).Northing});
            return r;
        }();
        QTest::mousePress(window->Canvas(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(window->Canvas(), from + QPoint(20, 10));
        QTest::mouseMove(window->Canvas(), to);
        QTest::mouseRelease(window->Canvas(), Qt::LeftButton, Qt::NoModifier, to);
        pump();
        for (int i = 0; i < set->PointCount(); ++i) {
            const bool moved = x.Moves && set->Point(i).Selected;
            EXPECT_NEAR(set->Point(i).Easting, start[i].X + (moved ? b.X - a.X : 0), 1e-6) << i;
            EXPECT_NEAR(set->Point(i).Northing, start[i].Y + (moved ? b.Y - a.Y : 0), 1e-6) << i;
        }
        for (int i = 0; i < v->ShapeCount(); ++i) {
            const TekXYZPoint &p = set->Point(layer->ShapePoint(i));
            EXPECT_NEAR(v->Shape(i)->Points.at(0).X, p.Easting, 1e-6) << i;
            EXPECT_NEAR(v->Shape(i)->Points.at(0).Y, p.Northing, 1e-6) << i;
        }
    }
    // One undo takes the drag back.
    QAction *undo = EditorButton(window, "aEditUndo");
    ASSERT_NE(undo, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([undo] { return undo->isEnabled(); }, 2000)) << undo->toolTip().toStdString();
    undo->trigger();
    pump();
    for (int i = 0; i < set->PointCount(); ++i) {
        EXPECT_NEAR(set->Point(i).Easting, before[i].X, 1e-6) << i;
        EXPECT_NEAR(set->Point(i).Northing, before[i].Y, 1e-6) << i;
    }
}

// "Layer Properties..." of the map's layer manager on the edited 3D grid's
// layer: a slice chosen in the "3D Grid Layer" dialog moves the session's
// elevation, which the profile window marks, to that grid layer's level.
TEST_F(MapProfileEditing, ASliceChosenInTheGrid3DLayersDialogMovesTheSessionsElevation)
{
    TekKvGrid3D *grid = AddGrid3D();
    ASSERT_NE(grid, nullptr);
    TfKvFenceProfileWindow *profileWindow = AddProfileWindow();
    ASSERT_NE(profileWindow, nullptr);
    TfKvMapWindow *window = AddMap(TkvGisExtent{kEast - 1000, kNorth - 1000, kEast + 1000, kNorth + 1000}, {grid});
    ASSERT_NE(window, nullptr);
    auto *layer = dynamic_cast<TekKvMapLayerGrid3D *>(map->Layers()->Items(0));
    ASSERT_NE(layer, nullptr);
    StartSession(grid);
    // The dialog stays open beside the map.
    TfKvMapLayerGrid3DEditor *dialog = nullptr;
    onModeless = [&dialog](QDialog &ADialog) {
        if (auto *d = qobject_cast<TfKvMapLayerGrid3DEditor *>(&ADialog)) {
            dialog = d;
            d->show();
            return -1;
        }
        return int(QDialog::Rejected);
    };
    double mark = 0;
    EXPECT_FALSE(profileWindow->Chart1()->ElevationMark(mark));

    window->Action(QStringLiteral("aMapLayers"))->trigger();
    pump();
    TfKvMapEditorLayers *manager = window->LayerManager();
    ASSERT_NE(manager, nullptr);
    manager->SelectLayer(layer);
    QAction *properties = manager->Action(QStringLiteral("aLayerProperties"));
    ASSERT_TRUE(properties && properties->isEnabled());
    properties->trigger();
    pump();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<TfKvMapLayerGrid3DEditor *>(w); d && d->isVisible())
            dialog = d;
    ASSERT_NE(dialog, nullptr);
    for (const int slice : {3, 1}) {
        SCOPED_TRACE(slice);
        dialog->seSliceIndex->setValue(slice);
        dialog->bUpdate->click();
        pump();
        EXPECT_EQ(layer->GridSlice(), slice);
        ASSERT_TRUE(profileWindow->Chart1()->ElevationMark(mark));
        EXPECT_DOUBLE_EQ(mark, -100 + 20.0 * slice);
    }
    dialog->close();
    manager->close();
    pump();
    onModeless = nullptr;
}

// "Object Info..." of the profile window after a click on the line of a time
// step of a surface time series tells of that step (its values), not of
// another one; with the pointer resting on a line the status line names the
// series.
TEST_F(MapProfileEditing, ObjectInfoOfTheProfileWindowTellsOfTheClickedTimeStep)
{
    // Two step grids of 5 x 5 nodes 100 m apart, flat at 10 and at 30.
    QString table = QStringLiteral("FileName,Year,Month,Day,Hour,Minute,Second,MilliSecond,Text\n");
    for (int step = 0; step < 2; ++step) {
        QString t = QStringLiteral("DSAA\n5 5\n%1 %2\n%3 %4\n%5 %5\n")
                        .arg(kEast - 200)
                        .arg(kEast + 200)
                        .arg(kNorth - 400)
                        .arg(kNorth)
                        .arg(10 + 20 * step);
        for (int j = 0; j < 5; ++j)
            t += QStringLiteral("%1 %1 %1 %1 %1\n").arg(10 + 20 * step);
        ASSERT_TRUE(kvtest::writeFile(tmp.filePath(QStringLiteral("step%1.grd").arg(step)), t.toUtf8()));
        table += QStringLiteral("step%1.grd,2024,5,%2,0,0,0,0,day %2\n").arg(step).arg(step + 1);
    }
    ASSERT_TRUE(kvtest::writeFile(tmp.filePath(QStringLiteral("schema.ini")), "[series.csv]\nFormat=CSVDelimited\n"));
    ASSERT_TRUE(kvtest::writeFile(tmp.filePath(QStringLiteral("series.csv")), table.toUtf8()));
    TekKvSource *src = KalvoraSourceManager()->AddNewSource(TekKvSourceType::stCSV);
    src->SetSourceName(QStringLiteral("Series"));
    src->SetSourceSubType(TekKvSourceSubType::sstCSVCSV);
    src->SetSource(tmp.filePath(QStringLiteral("series.csv")));
    auto *dataset =
        dynamic_cast<TekKvDatasetGridTS *>(KalvoraDatasetManager()->AddNewDataset(TekKvDatasetType::dstGridTS));
    ASSERT_NE(dataset, nullptr);
    dataset->SetDatasetName(QStringLiteral("Heads"));
    dataset->SetSourceName(QStringLiteral("Series"));
    TekKvObject *root = main->Kalvora()->KvRootObject();
    auto *series = new TekKvSurfaceTimeSeries(root);
    root->AddChild(series);
    series->SetDisplayName(QStringLiteral("Heads"));
    series->SetGridTSDatasetName(QStringLiteral("Heads"));
    series->ShowStep(0, false);
    series->ShowStep(1, false);
    ASSERT_TRUE(series->LoadedStep(0) && series->LoadedStep(1)) << asked.join('|').toStdString();

    TfKvFenceProfileWindow *window = AddProfileWindow();
    ASSERT_NE(window, nullptr);
    TekKvFenceProfileChart *chart = window->Chart1();
    auto *builder = dynamic_cast<TekKvProfileSeriesSurfaceTS *>(chart->FindProfileSeries(series));
    ASSERT_NE(builder, nullptr);
    ASSERT_EQ(builder->ChartSeriesList().Count(), 2);
    chart->replot();
    QAction *info = window->Action(QStringLiteral("aObjectInfo"));
    ASSERT_NE(info, nullptr);
    for (const int step : {1, 0}) {
        SCOPED_TRACE(step);
        // 300 m along the profile (inside the grids), on the step's line.
        const QPoint at(int(std::lround(chart->xAxis->coordToPixel(300))),
                        int(std::lround(chart->yAxis->coordToPixel(10 + 20 * step))));
        QTest::mouseClick(chart, Qt::LeftButton, Qt::NoModifier, at);
        pump();
        EXPECT_EQ(builder->ClickedTS(), series->LoadedStep(step));
        asked.clear();
        info->trigger();
        pump();
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0], series->LoadedStep(step)->InfoText());
        EXPECT_TRUE(asked[0].contains(QStringLiteral("Min value: ") + QString::number(10 + 20 * step, 'f', 1)))
            << asked[0].toStdString();
        // The pointer resting on the line: the status line names the series.
        global.ShowStatusText(QString());
        const QPoint rest = at + QPoint(1, 0);
        QMouseEvent move(QEvent::MouseMove, rest, chart->mapToGlobal(rest), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(chart, &move);
        EXPECT_TRUE(QTest::qWaitFor([&] { return global.StatusText().endsWith(QStringLiteral("  Heads")); }, 5000))
            << global.StatusText().toStdString();
        EXPECT_EQ(chart->MouseObject, static_cast<const void *>(series));
    }
}

// F1 on the "Layer Symbology" dialog of the map's layer manager opens the
// dialog's help page.
TEST_F(MapProfileEditing, F1OnTheLayerSymbologyDialogOpensItsHelpPage)
{
    std::map<int, QString> pages;
    const QString text =
        QString::fromUtf8(kvtest::readFile(QCoreApplication::applicationDirPath() + QStringLiteral("/HelpIds.txt")));
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        pages[line.section(QLatin1Char('='), 0, 0).trimmed().toInt()] = line.section(QLatin1Char('='), 1).trimmed();
    ASSERT_FALSE(pages[10282].isEmpty()) << "HelpIds.txt lacks 10282";
    TekKvSurface *surface = AddSurface();
    ASSERT_NE(surface, nullptr);
    TfKvMapWindow *window = AddMap(TkvGisExtent{kEast - 1000, kNorth - 1000, kEast + 1000, kNorth + 1000}, {surface});
    ASSERT_NE(window, nullptr);
    window->Action(QStringLiteral("aMapLayers"))->trigger();
    pump();
    TfKvMapEditorLayers *manager = window->LayerManager();
    ASSERT_NE(manager, nullptr);
    manager->SelectLayer(map->Layers()->Items(0));
    QAction *symbology = manager->Action(QStringLiteral("aLayerSymbology"));
    ASSERT_TRUE(symbology && symbology->isEnabled());
    QStringList fromDialog;
    bool shown = false;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!d || shown)
            return;
        shown = true;
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Layer Symbology"));
        opened.clear();
        QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_F1);
        fromDialog = opened;
        d->reject();
    });
    timer.start();
    symbology->trigger();
    timer.stop();
    ASSERT_TRUE(shown);
    EXPECT_EQ(fromDialog, QStringList{pages[10282]});
    manager->close();
    pump();
}
