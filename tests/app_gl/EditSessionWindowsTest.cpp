// Edit sessions with the program's windows around them, started and stopped
// with the main window's commands: a session registers the map windows, so
// the 3D view's pointer shows in them; "Stop Edit Session" leaves the default
// pointer tool active; the polygons of the grid edits applied in a session
// are not drawn once it has ended, nor in a new project; and the discrete 3D
// grids of the edited grid's geometry below its group are edited together.
#include "AppFixture.h"

#include "kvCacheManager.h"
#include "kvEditor.h"
#include "kvGrid3D.h"
#include "kvGrid3DEditWindows.h"
#include "kvGridEditor.h"
#include "kvGridEditorForm.h"
#include "kvGridEditorLinkedForm.h"
#include "kvKalvora.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerMenus.h"
#include "kvKalvoraManagerTree.h"
#include "kvKalvoraTools.h"
#include "kvKalvoraViewer.h"
#include "kvMainForm.h"
#include "kvMap.h"
#include "kvMapWindow.h"
#include "kvObjectUtils.h"
#include "kvProgramStart.h"
#include "kvSurface.h"
#include "kvViewerForm.h"
#include "qmGrid.h"
#include "qmSymbols.h"
#include "qmSymbolsEditor.h"
#include "scene/kvGLPrimitives.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include <cmath>

namespace {

// The middle of the scene extent of a new project.
constexpr double kEast = 572000, kNorth = 6215000;

class EditSessionWindows : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        StartKalvora3D();
        main = std::make_unique<TfMain>();
        main->resize(1000, 760);
        main->show();
        main->NewProject(false);
        pump();
    }
    void TearDown() override
    {
        // A test that failed halfway leaves no session behind.
        answer = TModalResult::mrNo;
        if (KalvoraEditor()->Editing())
            KalvoraEditor()->StopSession(KalvoraEditor()->EditedObject());
        SetActiveTool(TekKvToolType::ttDefault);
        SharedDigiCoords().Clear();
        main.reset();
        StopKalvora3D();
        AppFixture::TearDown();
    }

    // A surface read from a grid file of 21 x 21 nodes 50 m apart around the
    // middle of the scene, at height 10 + i.
    TekKvSurface *AddSurface(const QString &AName)
    {
        TGrid grid(TGridValueType::gvtDouble);
        grid.InitGrid(kEast - 500, kNorth - 500, kEast + 500, kNorth + 500, 21, 21);
        for (int j = 0; j < 21; ++j)
            for (int i = 0; i < 21; ++i)
                grid.SetValue(i, j, 10 + i);
        const QString file = tmp.filePath(AName + QStringLiteral(".grd"));
        grid.SaveSurferBinary7(file);
        QString error;
        TekKvSurface *s = CreateSurfaceFromGridFile(file, AName, nullptr, &error);
        EXPECT_NE(s, nullptr) << error.toStdString();
        return s;
    }
    // A discrete 3D grid file of 8 x 6 x 4 nodes (symbols 1 and 2) read into
    // an object under the parent; AWide gives another geometry.
    TekKvGrid3D *AddUnits(const QString &AName, TekKvObject *AParent, bool AWide = false)
    {
        const int nx = AWide ? 9 : 8;
        TGrid g(TGridValueType::gvtByte);
        g.InitGrid(kEast, kNorth, -100, kEast + 10.0 * (nx - 1), kNorth + 50, -94, nx, 6, 4, TGridValueType::gvtByte);
        for (int k = 0; k < 4; ++k)
            for (int j = 0; j < 6; ++j)
                for (int i = 0; i < nx; ++i)
                    g.SetValue(i, j, k, 1 + (i + j + k) % 2);
        const QString file = tmp.filePath(AName + QStringLiteral(".grd3"));
        g.SaveGRD3Binary(file);
        QString error;
        TekKvGrid3D *grid = CreateGrid3DFromGridFile(file, AName, AParent, &error);
        EXPECT_NE(grid, nullptr) << error.toStdString();
        if (grid) {
            grid->Symbols()->Clear();
            for (int v = 1; v <= 5; ++v)
                grid->Symbols()->AddNew(v, QString::number(v), QStringLiteral("Unit ") + QString::number(v), clRed);
        }
        return grid;
    }
    TekKvObject *AddGroup(const QString &AName, TekKvObject *AParent)
    {
        auto *group = new TekKvObject(AParent);
        AParent->AddChild(group);
        group->SetDisplayName(AName);
        return group;
    }
    // A map over the middle of the scene with its window shown.
    TekKvMap *AddMap()
    {
        TekKvRootMap *maps = main->Kalvora()->KvRootMap();
        auto *map = new TekKvMap(maps);
        maps->AddChild(map);
        map->SetDisplayName(QStringLiteral("Map"));
        map->CacheManager()->SetCacheFolder(tmp.path());
        map->SetVisible(true);
        auto *window = dynamic_cast<TfKvMapWindow *>(map->MapWindow());
        EXPECT_NE(window, nullptr);
        if (window)
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        map->GIS()->SetVisibleExtent(TkvGisExtent{kEast - 1000, kNorth - 1000, kEast + 1000, kNorth + 1000});
        pump();
        return map;
    }
    // "Start Edit Session" of the object manager on the object.
    void StartSession(TekKvObject *AObject)
    {
        TekKalvoraManagerTree *tree = main->KalvoraManager();
        tree->RefreshTree();
        tree->SelectNode(tree->NodeOfObject(AObject));
        tree->Menus()->UpdateManagerActions();
        main->EnableDisable(true);
        QAction *start = main->Action(QStringLiteral("aManagerStartEditSession"));
        ASSERT_TRUE(start && start->isEnabled()) << (start ? start->toolTip().toStdString() : "");
        start->trigger();
        pump();
        ASSERT_EQ(KalvoraEditor()->EditedObject(), AObject) << asked.join('|').toStdString();
    }
    // "Stop Edit Session" of the main window's editor tool bar, the edits not saved.
    void StopSession()
    {
        main->EnableDisable(true);
        QAction *stop = main->Action(QStringLiteral("aEditorStop"));
        ASSERT_TRUE(stop && stop->isEnabled()) << (stop ? stop->toolTip().toStdString() : "");
        answer = TModalResult::mrNo;
        stop->trigger();
        pump();
        ASSERT_FALSE(KalvoraEditor()->Editing());
    }
    // The grid editor's move tool chosen on the main window's editor tool bar.
    void ChooseGridMoveTool()
    {
        QToolBar *bar = main->ToolBar(QStringLiteral("tbEditor"));
        ASSERT_NE(bar, nullptr);
        QAction *move = nullptr;
        for (QAction *a : bar->actions())
            if (a->objectName() == QLatin1String("aToolGridMove"))
                move = a;
        ASSERT_NE(move, nullptr);
        move->trigger();
        pump();
        ASSERT_EQ(global.ActiveToolType(), TekKvToolType::ttGridMove);
    }
    TfKvGridEditorForm *GridEditorWindow() const
    {
        return dynamic_cast<TfKvGridEditorForm *>(KalvoraEditor()->ActiveEditorForm());
    }
    // The map's canvas as it draws now.
    static QImage MapPicture(TekKvMap *AMap)
    {
        auto *window = dynamic_cast<TfKvMapWindow *>(AMap->MapWindow());
        window->Canvas()->repaint();
        return window->Canvas()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    static int PixelsOf(const QImage &AImage, QRgb AColor)
    {
        int n = 0;
        for (int y = 0; y < AImage.height(); ++y)
            for (int x = 0; x < AImage.width(); ++x)
                n += AImage.pixel(x, y) == AColor;
        return n;
    }

    std::unique_ptr<TfMain> main;
};

} // namespace

// The map windows take part in the session that starts: the pointer in the
// 3D view, which the viewer passes to the session, shows as a cross in the map.
TEST_F(EditSessionWindows, ThePointerInTheViewShowsInTheMapWindowsOfASession)
{
    TekKvSurface *surface = AddSurface(QStringLiteral("Terrain"));
    ASSERT_NE(surface, nullptr);
    TekKvMap *map = AddMap();
    // Ground under the whole view to point at.
    auto *ground = new TGLCube(nullptr);
    ground->SetCubeWidth(40000);
    ground->SetCubeHeight(10);
    ground->SetCubeDepth(40000);
    ground->SetPosition(EastingToSceneX(kEast), ElevationToSceneY(-50) - 5, NorthingToSceneZ(kNorth));
    main->Kalvora()->RootTemp()->AddChild(ground);
    TfViewer *viewer = ViewerWindows(main->MdiArea()).value(0);
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(viewer->KalvoraViewer()));

    StartSession(surface);
    ASSERT_NE(GridEditorWindow(), nullptr);
    auto *mapWindow = dynamic_cast<QWidget *>(map->MapWindow());
    const TekEditorInterfaces &forms = KalvoraEditor()->EditorInterfaces();
    EXPECT_NE(std::find(forms.begin(), forms.end(), QPointer<QWidget>(mapWindow)), forms.end());
    const int crossBefore = PixelsOf(MapPicture(map), QColor(Qt::gray).rgb());

    // The pointer rests on the ground (the view finds what lies under it
    // once it rests, and not while the camera still moves), then moves a
    // pixel; on a busy machine that takes a few rests.
    TekKalvoraViewer *view = viewer->KalvoraViewer();
    const QPoint at(view->width() / 2, view->height() * 3 / 4);
    int step = 0;
    const bool reached = QTest::qWaitFor(
        [&] {
            QTest::mouseMove(view, at + QPoint(step++ % 2, 0));
            // The rest after the move, twice the view's info timer: in it the
            // view picks what lies under the pointer, and the next move
            // reports it. A rest cut short on a busy machine only costs
            // another turn.
            QTest::qWait(200);
            return KalvoraEditor()->MouseSender() == view;
        },
        60000);
    ASSERT_TRUE(reached);
    const double e = KalvoraEditor()->MouseCoordKv[0], n = KalvoraEditor()->MouseCoordKv[1];
    ASSERT_LT(std::abs(e - kEast), 20000) << e;
    ASSERT_LT(std::abs(n - kNorth), 20000) << n;

    // The map shows the pointer's cross there.
    map->GIS()->SetVisibleExtent(TkvGisExtent{e - 1000, n - 1000, e + 1000, n + 1000});
    const QImage after = MapPicture(map);
    const QPoint c = map->GIS()->MapToScreen(TkvGisPoint{e, n}).toPoint();
    int onLine = 0;
    for (int dx = -30; dx <= 30; ++dx)
        onLine += after.pixel(c.x() + dx, c.y()) == QColor(Qt::gray).rgb();
    EXPECT_GT(onLine, 50);
    EXPECT_GT(PixelsOf(after, QColor(Qt::gray).rgb()), crossBefore + 100);
    StopSession();
}

// "Stop Edit Session" makes the default pointer the active tool again, not the
// grid editor's move tool the session left active.
TEST_F(EditSessionWindows, StopEditSessionLeavesTheDefaultPointerActive)
{
    TekKvSurface *surface = AddSurface(QStringLiteral("Terrain"));
    ASSERT_NE(surface, nullptr);
    StartSession(surface);
    ASSERT_NO_FATAL_FAILURE(ChooseGridMoveTool());

    StopSession();
    EXPECT_EQ(global.ActiveToolType(), TekKvToolType::ttDefault);
    QAction *pointer = main->Action(QStringLiteral("aToolDefault"));
    ASSERT_NE(pointer, nullptr);
    EXPECT_TRUE(pointer->isChecked());
}

// With the grid editor's move tool active, a 3D view that becomes the active
// window turns a map polygon chosen in the editor into the editor's own shape
// (the ellipse or rectangle shown before the polygon), which the tool places.
TEST_F(EditSessionWindows, AViewerActivatedWithTheMoveToolLeavesThePolygonGeometry)
{
    TekKvSurface *surface = AddSurface(QStringLiteral("Terrain"));
    ASSERT_NE(surface, nullptr);
    TfViewer *viewer = ViewerWindows(main->MdiArea()).value(0);
    ASSERT_NE(viewer, nullptr);
    StartSession(surface);
    TfKvGridEditorForm *form = GridEditorWindow();
    ASSERT_NE(form, nullptr);
    ASSERT_NO_FATAL_FAILURE(ChooseGridMoveTool());
    // A map polygon chosen in the editor while the move tool stays active.
    TekGridEditorSettings &s = *surface->EditSettings();
    s.Geometry = TekGridEditGeometry::gegPolyHori;
    form->InitControls(s);
    pump();
    ASSERT_EQ(form->cbGeometry->currentText(), QStringLiteral("Map Polygon"));
    ASSERT_EQ(global.ActiveToolType(), TekKvToolType::ttGridMove);

    main->MdiArea()->setActiveSubWindow(nullptr);
    pump();
    main->MdiArea()->setActiveSubWindow(viewer);
    pump();
    const TekGridEditGeometry now = surface->EditSettings()->Geometry;
    EXPECT_TRUE(now == TekGridEditGeometry::gegEllipsis || now == TekGridEditGeometry::gegRectangle) << int(now);
    EXPECT_NE(form->cbGeometry->currentText(), QStringLiteral("Map Polygon"));
    StopSession();
}

// The map draws the polygon of a grid edit applied in the session (red) while
// the session runs, and no more once it has stopped; a session ended by a new
// project leaves none for the new project's maps.
TEST_F(EditSessionWindows, AppliedGridEditPolygonsAreNotDrawnAfterTheSessionNorInANewProject)
{
    const QRgb red = qRgb(255, 0, 0);
    TekKvSurface *surface = AddSurface(QStringLiteral("Terrain"));
    // A polygon digitized in the map, applied with the set value 50.
    auto applyPolygon = [this, surface] {
        TfKvGridEditorForm *form = GridEditorWindow();
        ASSERT_NE(form, nullptr);
        TekKvDigiCoords &digitized = SharedDigiCoords();
        digitized.Clear();
        for (const auto &[de, dn] : {std::pair{-200, -200}, {200, -200}, {200, 200}, {-200, 200}})
            digitized.AddNew(kEast + de, kNorth + dn, 0, TekKvDigiType::gdtHori);
        TekGridEditorSettings &s = *surface->EditSettings();
        s.Geometry = TekGridEditGeometry::gegPolyHori;
        s.Algorithm = TekGridEditAlgorithm::geaSetValue;
        s.SetValue = 50;
        form->InitControls(s);
        ASSERT_EQ(form->cbGeometry->currentText(), QStringLiteral("Map Polygon"));
        form->aEditApply->trigger();
        pump();
    };

    ASSERT_NE(surface, nullptr);
    TekKvMap *map = AddMap();
    StartSession(surface);
    applyPolygon();
    ASSERT_EQ(AppliedDigiCoordsList().Count(), 1);
    EXPECT_GT(PixelsOf(MapPicture(map), red), 100);

    StopSession();
    EXPECT_EQ(AppliedDigiCoordsList().Count(), 0);
    EXPECT_EQ(PixelsOf(MapPicture(map), red), 0);

    // Again, and then "New Project" of the File menu.
    StartSession(surface);
    applyPolygon();
    ASSERT_EQ(AppliedDigiCoordsList().Count(), 1);
    answer = TModalResult::mrNo;
    auto *newProject = main->findChild<QAction *>(QStringLiteral("aFileNewProject"));
    ASSERT_NE(newProject, nullptr);
    newProject->trigger();
    pump();
    EXPECT_FALSE(KalvoraEditor()->Editing());
    EXPECT_EQ(AppliedDigiCoordsList().Count(), 0);
    if (!main->Kalvora()->KvRootObject())
        main->NewProject(false);
    TekKvMap *fresh = AddMap();
    EXPECT_EQ(PixelsOf(MapPicture(fresh), red), 0);
}

// The discrete 3D grids of the edited grid's geometry below its group, in the
// groups under it too, are linked; the grid editor offers no undo while they
// are; a grid linked in the linked-grids window takes each edit with its own
// symbol. A discrete grid without others of its geometry is linked alone.
TEST_F(EditSessionWindows, DiscreteGridsOfOneGeometryBelowTheGroupAreEditedTogether)
{
    TekKvObject *units = AddGroup(QStringLiteral("Units"), main->Kalvora()->KvRootObject());
    TekKvGrid3D *a = AddUnits(QStringLiteral("A"), units);
    TekKvGrid3D *b = AddUnits(QStringLiteral("B"), units);
    TekKvGrid3D *wide = AddUnits(QStringLiteral("Wide"), units, true);
    TekKvGrid3D *deep = AddUnits(QStringLiteral("Deep"), AddGroup(QStringLiteral("Deeper"), units));
    ASSERT_TRUE(a && b && wide && deep);

    StartSession(a);
    std::vector<TekKvObject *> linked = GridEditor()->LinkedGrids();
    std::sort(linked.begin(), linked.end());
    std::vector<TekKvObject *> expected{a, b, deep};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(linked, expected);
    auto *window = dynamic_cast<TGrid3DLinkedWindow *>(a->LinkedWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->WindowVisible());
    TfKvGridEditorLinkedForm *linkedForm = window->Form();
    ASSERT_EQ(linkedForm->Frames().size(), 3);
    TfrGridEditorLinkedFrame *deepFrame = nullptr;
    for (TfrGridEditorLinkedFrame *f : linkedForm->Frames())
        if (f->Grid() == deep)
            deepFrame = f;
    ASSERT_NE(deepFrame, nullptr);
    // Its symbol list shows the grid's symbols with their colours, 20 rows
    // when open, each item holding its symbol's value.
    EXPECT_EQ(deepFrame->cbSymbol->maxVisibleItems(), 20);
    ASSERT_EQ(deepFrame->cbSymbol->count(), deep->Symbols()->Count());
    for (int i = 0; i < deepFrame->cbSymbol->count(); ++i) {
        EXPECT_FALSE(deepFrame->cbSymbol->itemIcon(i).isNull()) << i;
        EXPECT_EQ(deepFrame->cbSymbol->itemData(i).toInt(), int(deep->Symbols()->Items(i)->Value())) << i;
    }
    deepFrame->cbLinked->setChecked(true);
    deepFrame->cbSymbol->setCurrentIndex(deepFrame->cbSymbol->findData(5));
    // The choice made in the open list hands the focus to "Add...".
    emit deepFrame->cbSymbol->activated(deepFrame->cbSymbol->currentIndex());
    EXPECT_EQ(linkedForm->focusWidget(), deepFrame->bAdd);

    // A box of symbol 3 around a node, applied in the grid editor window.
    TfKvGridEditorForm *form = GridEditorWindow();
    ASSERT_NE(form, nullptr);
    TekGridEditorSettings &s = *a->EditSettings();
    s.Geometry = TekGridEditGeometry::gegBox;
    s.Algorithm = TekGridEditAlgorithm::geaSetValue;
    s.SetValue = 3;
    s.SetBlanksOnly = false;
    s.BoxRadiusX = s.BoxRadiusY = 4;
    s.BoxRadiusZ = 0.5;
    form->InitControls(s);
    a->EditMoveTo(kEast + 30, kNorth + 20, -98);
    form->aEditApply->trigger();
    pump();
    EXPECT_EQ(a->Grid()->GetValue(3, 2, 1), 3.0);
    EXPECT_EQ(deep->Grid()->GetValue(3, 2, 1), 5.0);
    EXPECT_EQ(b->Grid()->GetValue(3, 2, 1), 1.0 + (3 + 2 + 1) % 2); // not linked in its frame
    EXPECT_EQ(wide->Grid()->GetValue(3, 2, 1), 1.0 + (3 + 2 + 1) % 2);
    // No undo while grids are linked.
    form->EnableDisable();
    EXPECT_FALSE(KalvoraEditor()->UndoEnabled());
    EXPECT_FALSE(form->aEditUndo->isEnabled());
    EXPECT_FALSE(form->aEditUndo->isVisible());
    StopSession();
    EXPECT_TRUE(GridEditor()->LinkedGrids().empty());
    EXPECT_EQ(deep->Grid()->GetValue(3, 2, 1), 1.0 + (3 + 2 + 1) % 2); // not saved: restored

    // The grid of the other geometry is linked alone: its window holds it only.
    StartSession(wide);
    EXPECT_EQ(GridEditor()->LinkedGrids(), std::vector<TekKvObject *>{wide});
    auto *alone = dynamic_cast<TGrid3DLinkedWindow *>(wide->LinkedWindow());
    ASSERT_NE(alone, nullptr);
    EXPECT_TRUE(alone->WindowVisible());
    ASSERT_EQ(alone->Form()->Frames().size(), 1);
    EXPECT_FALSE(alone->Form()->Frames()[0]->cbLinked->isEnabled());
    StopSession();
}
