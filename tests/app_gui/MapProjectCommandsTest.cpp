// A map made with "New Map" in the program keeps the graticule settings set
// through its window's commands and dialog when the project is saved and
// opened again, and its window shows them switched on. Layers added from the
// project's wells and point sets draw each object in its own symbol and
// colour, "Full Extent" shows every layer whole, and the camera and light
// symbols follow every zoom.
#include "AppFixture.h"

#include "kvCamera.h"
#include "kvKalvora.h"
#include "kvKalvoraSettings.h"
#include "kvLightSource.h"
#include "kvMapAddLayerWizard.h"
#include "kvMapControls.h"
#include "kvWells.h"
#include "kvWizardControl.h"
#include "kvXYZPoints.h"
#include "kvColor.h"
#include "kvFreeformLayer.h"
#include "kvKalvoraManagerMenus.h"
#include "kvSurface.h"
#include "qmGrid.h"
#include "kvKalvoraManagerTree.h"
#include "kvMainForm.h"
#include "kvMap.h"
#include "kvMapGraticulesSettingsForm.h"
#include "kvMapWindow.h"

#include <QAction>
#include <QImage>
#include <QListWidget>
#include <QWheelEvent>
#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <set>
#include <memory>

namespace {
// Plays the user's part in the next modal graticule settings dialog.
void MapProjectAnswerGraticules(std::function<void(TMapGraticulesSettingsForm *)> ABody, int ATries = 250)
{
    QTimer::singleShot(20, qApp, [ABody = std::move(ABody), ATries]() mutable {
        QWidget *w = QApplication::activeModalWidget();
        if (auto *f = qobject_cast<TMapGraticulesSettingsForm *>(w)) {
            ABody(f);
            return;
        }
        if (auto *other = qobject_cast<QDialog *>(w)) {
            other->reject();
            return;
        }
        if (ATries > 0)
            MapProjectAnswerGraticules(std::move(ABody), ATries - 1);
    });
}

TekKvMap *MapProjectFindMap(TekKvObject *AMaps, const QString &AName)
{
    for (int i = 0; AMaps && i < AMaps->Count(); ++i)
        if (auto *m = dynamic_cast<TekKvMap *>(AMaps->Children(i)); m && m->DisplayName() == AName)
            return m;
    return nullptr;
}

// Plays the user's part in the next add-layer wizard.
void MapProjectAnswerAddLayer(std::function<void(TfKvMapAddLayerWizard *)> ABody, int ATries = 250)
{
    QTimer::singleShot(20, qApp, [ABody = std::move(ABody), ATries]() mutable {
        if (auto *w = qobject_cast<TfKvMapAddLayerWizard *>(QApplication::activeModalWidget())) {
            ABody(w);
            return;
        }
        if (ATries > 0)
            MapProjectAnswerAddLayer(std::move(ABody), ATries - 1);
    });
}

class MapProjectCommands : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        main = std::make_unique<TfMain>();
        finishStart(*main);
        main->NewProject(false);
        pump();
    }
    void TearDown() override
    {
        main.reset();
        AppFixture::TearDown();
    }
    // "New Map" on the maps node; its window.
    TfKvMapWindow *NewMapWindow(TekKvMap *&AMap)
    {
        TekKvObject *maps = main->Kalvora()->KvRootMap();
        TekKalvoraManagerTree *tree = main->KalvoraManager();
        tree->RefreshTree();
        tree->SelectNode(tree->NodeOfObject(maps));
        main->EnableDisable(false);
        main->Action(QStringLiteral("aKvObjectsNewMap"))->trigger();
        pump();
        AMap = MapProjectFindMap(maps, QStringLiteral("New Map"));
        return AMap ? dynamic_cast<TfKvMapWindow *>(AMap->MapWindow()) : nullptr;
    }
    std::unique_ptr<TfMain> main;
};
} // namespace

TEST_F(MapProjectCommands, GraticuleSettingsSurviveSavingAndOpeningTheProject)
{
    TekKvObject *maps = main->Kalvora()->KvRootMap();
    ASSERT_NE(maps, nullptr);
    TekKalvoraManagerTree *tree = main->KalvoraManager();
    tree->RefreshTree();
    tree->SelectNode(tree->NodeOfObject(maps));
    main->EnableDisable(false);
    QAction *newMap = main->Action(QStringLiteral("aKvObjectsNewMap"));
    ASSERT_NE(newMap, nullptr);
    ASSERT_TRUE(newMap->isEnabled()) << newMap->toolTip().toStdString();
    newMap->trigger();
    pump();
    TekKvMap *map = MapProjectFindMap(maps, QStringLiteral("New Map"));
    ASSERT_NE(map, nullptr);
    auto *window = dynamic_cast<TfKvMapWindow *>(map->MapWindow());
    ASSERT_NE(window, nullptr);

    bool answered = false;
    MapProjectAnswerGraticules([&](TMapGraticulesSettingsForm *f) {
        answered = true;
        f->seSpacing->setValue(250.5);
        f->seThickness->setValue(3);
        f->rbInside->setChecked(true);
        f->chkLeft->setChecked(false);
        f->chkWhiteBox->setChecked(false);
        f->btnOK->click();
    });
    QAction *settings = window->Action(QStringLiteral("aGraticulesSettings"));
    ASSERT_TRUE(settings && settings->isEnabled());
    settings->trigger();
    ASSERT_TRUE(answered);
    QAction *show = window->Action(QStringLiteral("aGraticulesVisible"));
    ASSERT_TRUE(show && show->isEnabled()) << (show ? show->toolTip().toStdString() : std::string());
    show->trigger();
    ASSERT_TRUE(map->MapGraticules()->GratuculeSettings()->Visible);

    const QString project = tmp.filePath(QStringLiteral("graticules.kvmod"));
    answer = TModalResult::mrOk;
    ASSERT_TRUE(main->SaveProjectAs(false, project)) << asked.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(main->OpenProject(project)) << asked.join(QLatin1Char('|')).toStdString();
    pump();

    TekKvMap *loaded = MapProjectFindMap(main->Kalvora()->KvRootMap(), QStringLiteral("New Map"));
    ASSERT_NE(loaded, nullptr);
    const TekKvMapGratuculeSettings &s = *loaded->MapGraticules()->GratuculeSettings();
    EXPECT_TRUE(s.Visible);
    EXPECT_DOUBLE_EQ(s.LineSpacing, 250.5);
    EXPECT_EQ(s.PenWidth, 3);
    EXPECT_FALSE(s.HasLabelPositionOutside);
    EXPECT_FALSE(s.HasLeftLabels);
    EXPECT_TRUE(s.HasRigthLabels);
    EXPECT_FALSE(s.HasWhiteBox);
    if (auto *w = dynamic_cast<TfKvMapWindow *>(loaded->MapWindow()); w && w->isVisible())
        EXPECT_TRUE(w->Action(QStringLiteral("aGraticulesVisible"))->isChecked());
}

TEST_F(MapProjectCommands, ObjectLayersDrawTheirObjectsInTheirOwnSymbolsAndColours)
{
    const TqmExtent &scene = ProjectSettings()->SceneExtent();
    const double x0 = scene.MinX(), y0 = scene.MinY(), w = scene.MaxX() - scene.MinX(), h = scene.MaxY() - scene.MinY();
    TekKvObject *root = main->Kalvora()->KvRootObject();
    // A point set of spheres in green; one of cubes in the default blue.
    auto *spheres = new TekKvXYZPoints(root);
    root->AddChild(spheres);
    spheres->SetSilentDisplayName(QStringLiteral("Spheres"));
    spheres->PointType = pskSphere;
    spheres->PointColor = TColor(0x00B000);
    std::vector<TekXYZPoint> pts;
    for (const auto &[fx, fy] : std::vector<std::pair<double, double>>{{0.2, 0.3}, {0.4, 0.7}}) {
        TekXYZPoint p = spheres->CreatePoint();
        p.IDStr = QString::number(pts.size() + 1);
        p.Easting = x0 + fx * w;
        p.Northing = y0 + fy * h;
        pts.push_back(p);
    }
    spheres->SetPoints(std::move(pts));
    auto *cubes = new TekKvXYZPoints(root);
    root->AddChild(cubes);
    cubes->SetSilentDisplayName(QStringLiteral("Cubes"));
    std::vector<TekXYZPoint> cubePts(1, cubes->CreatePoint());
    cubePts[0].IDStr = QStringLiteral("C");
    cubePts[0].Easting = x0 + 0.6 * w;
    cubePts[0].Northing = y0 + 0.5 * h;
    cubes->SetPoints(std::move(cubePts));
    // Wells: one with a layer (its colour), one without (the indicator
    // colour), this one far outside the scene.
    auto *wells = new TekKvWells(root);
    root->AddChild(wells);
    wells->SetSilentDisplayName(QStringLiteral("Boreholes"));
    wells->IndicatorColor = TColor(0x0000C0);
    const std::pair<double, double> wellAt[] = {{x0 + 0.8 * w, y0 + 0.2 * h}, {x0 + 2.5 * w, y0 + 1.8 * h}};
    for (int i = 0; i < 2; ++i) {
        auto st = wells->CreateStack();
        st->SetIDStr(QStringLiteral("W%1").arg(i + 1));
        st->SetEasting(wellAt[i].first);
        st->SetNorthing(wellAt[i].second);
        st->SetElevation(10);
        st->SetOrigElevation(10);
        if (i == 0) {
            TekKvCylinderLayerInfo *l = st->CylinderLayerInfos()->Add(st.get());
            l->Top = 0;
            l->Bottom = 10;
            l->Color = TColor(0x30A0E0);
        }
        wells->AddStack(std::move(st));
    }

    TekKvMap *map = nullptr;
    TfKvMapWindow *window = NewMapWindow(map);
    ASSERT_NE(window, nullptr);
    window->resize(800, 600);
    window->Show();
    pump();
    // "Add Layer...": every object layer the wizard offers.
    QStringList offered;
    MapProjectAnswerAddLayer([&](TfKvMapAddLayerWizard *wiz) {
        wiz->rbTypeObjectBased->click();
        for (int i = 0; i < wiz->clbObjects->count(); ++i) {
            QListWidgetItem *item = wiz->clbObjects->item(i);
            offered << item->text();
            for (const char *name : {"Spheres", "Cubes", "Boreholes"})
                if (item->text().startsWith(QLatin1String(name)))
                    item->setCheckState(Qt::Checked);
        }
        for (int i = 0; i < wiz->Wizard->PageCount() && wiz->Wizard->NextButton()->isEnabled(); ++i)
            wiz->Wizard->NextButton()->click();
        wiz->Wizard->FinishButton()->click();
    });
    window->Action(QStringLiteral("aAddLayer"))->trigger();
    pump();
    ASSERT_GE(map->Layers()->Count(), 3) << offered.join(u'|').toStdString();
    window->Action(QStringLiteral("aFullExtent"))->trigger();
    pump();

    const QImage img = window->Canvas()->grab().toImage();
    struct Case
    {
        const char *What;
        double X, Y;
        QColor Color;
        bool Round;
    };
    const Case cases[] = {
        {"sphere 1", x0 + 0.2 * w, y0 + 0.3 * h, kv::toQColor(spheres->PointColor), true},
        {"sphere 2", x0 + 0.4 * w, y0 + 0.7 * h, kv::toQColor(spheres->PointColor), true},
        {"cube", x0 + 0.6 * w, y0 + 0.5 * h, kv::toQColor(cubes->PointColor), false},
        {"well with a layer", wellAt[0].first, wellAt[0].second,
         kv::toQColor(wells->Stacks(0)->CylinderLayerInfos()->Items(0)->Color), true},
        {"well without layers", wellAt[1].first, wellAt[1].second, kv::toQColor(wells->IndicatorColor), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        const QPoint at = window->GIS()->MapToScreen({c.X, c.Y}).toPoint();
        // Whole inside the canvas, with room for the symbol.
        EXPECT_TRUE(img.rect().adjusted(6, 6, -6, -6).contains(at)) << at.x() << "," << at.y();
        EXPECT_EQ(img.pixelColor(at), c.Color);
        // A round symbol leaves the corner of its box free, a square one
        // covers it (fill or outline).
        const QColor corner = img.pixelColor(at + QPoint(3, 3));
        EXPECT_EQ(corner == c.Color || corner == QColor(Qt::black), !c.Round);
    }

    // The camera and light symbols stay over their objects through a zoom
    // by command and by the wheel.
    auto expectOver = [&](const char *AWhen) {
        SCOPED_TRACE(AWhen);
        int checked = 0;
        for (const auto &control : window->MapControls()) {
            double e = 0, n = 0;
            if (auto *cam = dynamic_cast<TekKvMapCamera *>(control.get())) {
                e = cam->KvCamera()->Easting();
                n = cam->KvCamera()->Northing();
            } else if (auto *light = dynamic_cast<TekKvMapLightSource *>(control.get())) {
                e = light->KvLightSource()->Easting();
                n = light->KvLightSource()->Northing();
            } else {
                continue;
            }
            const QPointF at = window->GIS()->MapToScreen({e, n});
            const QPoint centre = control->geometry().topLeft() + QPoint(control->width() / 2, control->height() / 2);
            EXPECT_LE(std::abs(centre.x() - at.x()), 1.0) << control->objectName().toStdString();
            EXPECT_LE(std::abs(centre.y() - at.y()), 1.0) << control->objectName().toStdString();
            ++checked;
        }
        EXPECT_GT(checked, 0);
    };
    expectOver("full extent");
    QWheelEvent wheel(QPointF(100, 100), window->Canvas()->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, 240),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(window->Canvas(), &wheel);
    pump();
    expectOver("wheel zoom");
    window->Action(QStringLiteral("aToolBack"))->trigger();
    pump();
    expectOver("back");
    window->Action(QStringLiteral("aFullExtent"))->trigger();
    pump();
    expectOver("full extent again");
    window->hide();
}

// "Disable Object (unload data)" on a surface that a solid layer shown on a
// map is built on asks first: No keeps it, Yes disables it.
TEST_F(MapProjectCommands, DisablingASurfaceUnderASolidLayerOfAMapAsksFirst)
{
    TekKvMap *map = nullptr;
    ASSERT_NE(NewMapWindow(map), nullptr);
    const TqmExtent &scene = ProjectSettings()->SceneExtent();
    TekKvObject *root = main->Kalvora()->KvRootObject();
    TekKvSurface *surfaces[2] = {};
    const char *names[2] = {"Top", "Base"};
    for (int k = 0; k < 2; ++k) {
        auto g = std::make_unique<TGrid>();
        g->InitGrid(scene.MinX(), scene.MinY(), scene.MaxX(), scene.MaxY(), 11, 11);
        for (int j = 0; j < 11; ++j)
            for (int i = 0; i < 11; ++i)
                g->SetValue(i, j, k == 0 ? 100 : 20);
        surfaces[k] = new TekKvSurface(root);
        root->AddChild(surfaces[k]);
        surfaces[k]->SetSilentDisplayName(QString::fromLatin1(names[k]));
        surfaces[k]->SetGrid(std::move(g));
    }
    auto *layer = new TekKvFreeformLayer(root);
    root->AddChild(layer);
    layer->SetSilentDisplayName(QStringLiteral("Clay"));
    layer->SetTopSurfaceName(QStringLiteral("Top"));
    layer->SetBotSurfaceName(QStringLiteral("Base"));
    ASSERT_NE(map->CreateLayerObject(layer), nullptr);
    // The other surface of the project carries no map layer: no question.
    auto *free = new TekKvSurface(root);
    root->AddChild(free);
    free->SetSilentDisplayName(QStringLiteral("Free"));
    TekKalvoraManagerTree *tree = main->KalvoraManager();
    tree->RefreshTree();
    auto disable = [&](TekKvSurface *ASurface) {
        tree->ClearObjectSelection();
        tree->SelectNode(tree->NodeOfObject(ASurface));
        tree->Menus()->UpdateManagerActions();
        QAction *a = main->Action(QStringLiteral("aManagerObjectEnabled"));
        ASSERT_TRUE(a && a->isEnabled());
        EXPECT_EQ(a->text(), QStringLiteral("Disable Object (unload data)"));
        a->trigger();
        pump();
    };
    asked.clear();
    answer = TModalResult::mrNo;
    disable(surfaces[1]);
    ASSERT_EQ(asked.size(), 1) << asked.join('|').toStdString();
    EXPECT_TRUE(asked[0].contains(QStringLiteral("PERMANENTLY deleted from the maps")));
    EXPECT_TRUE(surfaces[1]->Enabled());
    answer = TModalResult::mrYes;
    disable(surfaces[1]);
    EXPECT_FALSE(surfaces[1]->Enabled());
    asked.clear();
    disable(free);
    EXPECT_TRUE(asked.isEmpty()) << asked.join('|').toStdString();
    EXPECT_FALSE(free->Enabled());
}

// The map window's toolbars show every button at 1,600 pixels: a toolbar
// that does not fit beside the ones before it starts a new row, and no
// toolbar hides buttons behind its ">>", the map's own commands among them.
// A window too narrow for the widest toolbar keeps them in one row, as it
// always did. Either way the window keeps the size it was given and the map
// starts below the last row.
TEST_F(MapProjectCommands, EveryMapToolbarButtonShowsAtFullWidth)
{
    TekKvMap *map = nullptr;
    TfKvMapWindow *window = NewMapWindow(map);
    ASSERT_NE(window, nullptr);
    window->show();
    auto *resizeTimer = window->findChild<QTimer *>(QStringLiteral("ResizeTimer"));
    ASSERT_NE(resizeTimer, nullptr);
    const int minimumWidth = window->minimumWidth();
    struct Case
    {
        int Width;
        bool AllShown; // in rows; else one row
    };
    // Back to the full width last: the rows come again.
    for (const Case c : {Case{1600, true}, Case{1000, false}, Case{410, false}, Case{1600, true}}) {
        window->resize(c.Width, 700);
        pump();
        // The layout follows once the resizes have come to rest.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !resizeTimer->isActive(); }));
        pump();
        std::set<int> rows;
        QStringList hidden;
        int bars = 0, rowsBottom = 0;
        for (QToolBar *t : window->findChildren<QToolBar *>()) {
            if (!t->isVisible())
                continue;
            ++bars;
            // A toolbar the row has no room for is put outside the window.
            if (!window->rect().intersects(t->geometry())) {
                hidden << t->objectName();
                continue;
            }
            rows.insert(t->geometry().top());
            rowsBottom = std::max(rowsBottom, t->geometry().bottom());
            if (auto *more = t->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
                more && more->isVisible())
                hidden << t->objectName() + QStringLiteral(" >>");
            for (QAction *a : t->actions()) {
                if (a->isSeparator() || !a->isVisible())
                    continue;
                QWidget *b = t->widgetForAction(a);
                if (!b || !b->isVisible() || !t->rect().contains(b->geometry()))
                    hidden << t->objectName() + QLatin1Char(' ') + a->objectName();
            }
        }
        EXPECT_EQ(bars, 8) << c.Width;
        EXPECT_EQ(window->size(), QSize(c.Width, 700));
        EXPECT_EQ(window->minimumWidth(), minimumWidth) << "the toolbars never widen the window";
        EXPECT_GT(window->Canvas()->mapTo(window, QPoint(0, 0)).y(), rowsBottom) << c.Width;
        if (c.AllShown) {
            EXPECT_TRUE(hidden.isEmpty()) << c.Width << ": " << hidden.join(", ").toStdString();
            EXPECT_GE(rows.size(), 2u) << c.Width;
            auto *tb = window->findChild<QToolBar *>(QStringLiteral("tbMap"));
            ASSERT_NE(tb, nullptr);
            for (const char *name : {"aAddLayer", "aMapLayers", "aMapProperties", "aGeneralRefreshData"}) {
                QWidget *b = tb->widgetForAction(window->Action(QString::fromLatin1(name)));
                EXPECT_TRUE(b && b->isVisible() && tb->rect().contains(b->geometry())) << name;
            }
        } else {
            EXPECT_EQ(rows.size(), 1u) << c.Width;
        }
    }
}
