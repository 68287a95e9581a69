// Moving the scene extent with "Project Settings..." of the File menu, in the
// program started as its main starts it: each map asks about its layers'
// unsaved edits, the datasets read their metadata again and the solid layers
// are built again for the new scene coordinates; while an object is edited
// the map window's "Move Scene Extent" refuses.
#include "AppFixture.h"
#include "MapTestSupport.h"
#include "MapWindowTestSupport.h"

#include "kvCacheManager.h"
#include "kvDatasetGrid.h"
#include "kvDatasetManager.h"
#include "kvEditor.h"
#include "kvExtentFrame.h"
#include "kvExtentMove.h"
#include "kvFreeform.h"
#include "kvFreeformLayer.h"
#include "kvKalvora.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerMenus.h"
#include "kvKalvoraManagerTree.h"
#include "kvKalvoraSettings.h"
#include "kvMainForm.h"
#include "kvMap.h"
#include "kvMapFeatureEditing.h"
#include "kvMapWindow.h"
#include "kvMeshObject.h"
#include "kvProgramStart.h"
#include "kvProjectSettingsDialog.h"
#include "kvSurface.h"
#include "qmGrid.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <limits>

namespace {

class SceneExtentMoveProgram : public AppFixture
{
protected:
    void SetUp() override
    {
        AppFixture::SetUp();
        StartKalvora3D();
        main = std::make_unique<TfMain>();
        main->LoadTimerTimer(); // its start, at once: not in the middle of a move
        main->NewProject(false);
        pump();
        const TqmExtent &e = ProjectSettings()->SceneExtent();
        east = (e.MinX() + e.MaxX()) / 2;
        north = (e.MinY() + e.MaxY()) / 2;
    }
    void TearDown() override
    {
        main.reset();
        StopKalvora3D();
        AppFixture::TearDown();
    }
    // A grid file of ANodes x ANodes nodes over 1 km around the middle of the
    // scene, at height AHeight + i.
    QString WriteGrid(const QString &AName, int ANodes, double AHeight)
    {
        TGrid grid(TGridValueType::gvtDouble);
        grid.InitGrid(east - 500, north - 500, east + 500, north + 500, ANodes, ANodes);
        for (int j = 0; j < ANodes; ++j)
            for (int i = 0; i < ANodes; ++i)
                grid.SetValue(i, j, AHeight + i);
        const QString file = tmp.filePath(AName + QStringLiteral(".grd"));
        grid.SaveSurferBinary7(file);
        return file;
    }
    TekKvSurface *AddSurface(const QString &AName, double AHeight)
    {
        QString error;
        TekKvSurface *s = CreateSurfaceFromGridFile(WriteGrid(AName, 21, AHeight), AName, nullptr, &error);
        EXPECT_NE(s, nullptr) << error.toStdString();
        return s;
    }
    // "Project Settings..." with the scene extent moved by ADx east; the move
    // runs in its window.
    void MoveExtentThroughProjectSettings(double ADx)
    {
        const TqmExtent old = ProjectSettings()->SceneExtent();
        const TqmExtent moved(old.MinX() + ADx, old.MaxX() + ADx, old.MinY(), old.MaxY());
        QString moveError = QStringLiteral("no move");
        onDialog = [&](QDialog &d) {
            if (auto *m = qobject_cast<TfKalvoraExtentMoveEditor *>(&d)) {
                m->MoveSceneExtent(moved.MinX(), moved.MaxX(), moved.MinY(), moved.MaxY());
                moveError = m->MoveError();
                return int(QDialog::Accepted);
            }
            if (auto *p = qobject_cast<TfKalvoraProjectSettingsEditor *>(&d)) {
                p->frSceneExtent->InitControls(moved);
                for (QPushButton *b : p->findChildren<QPushButton *>())
                    if (b->text() == QLatin1String("OK"))
                        b->click();
                return p->result();
            }
            return int(QDialog::Rejected);
        };
        QAction *settings = main->Action(QStringLiteral("aFileProjectSettings"));
        ASSERT_NE(settings, nullptr);
        settings->trigger();
        onDialog = {};
        ASSERT_TRUE(moveError.isEmpty()) << moveError.toStdString() << asked.join('\n').toStdString();
        ASSERT_EQ(ProjectSettings()->SceneExtent().MinX(), moved.MinX());
    }
    // The easternmost point of the layer's walls in scene X.
    static double WallsEastX(const TekKvFreeformLayer *ALayer)
    {
        double x = std::numeric_limits<double>::lowest();
        for (int m = 0; m < ALayer->GLFreeform()->MeshObjectCount(); ++m)
            if (const auto *mesh = dynamic_cast<const TekMeshObject *>(ALayer->GLFreeform()->MeshObjects(m)))
                for (const osg::Vec3f &v : mesh->Vertices)
                    x = std::max(x, double(v.x()));
        return x;
    }

    std::unique_ptr<TfMain> main;
    double east = 0, north = 0;
};

} // namespace

TEST_F(SceneExtentMoveProgram, AMoveAsksAboutMapEditsReadsDatasetMetadataAndRebuildsSolidLayers)
{
    if (!maptest::haveGdalTools())
        GTEST_SKIP() << "GDAL command line tools are not installed";
    // A solid layer between two surfaces read from grid files.
    TekKvSurface *top = AddSurface(QStringLiteral("Top"), 10);
    TekKvSurface *base = AddSurface(QStringLiteral("Base"), -20);
    ASSERT_TRUE(top && base);
    auto *layer = new TekKvFreeformLayer;
    TekKalvoraManager::Scene()->KvRootObject()->Insert(0, layer);
    layer->SetDisplayName(QStringLiteral("Clay"));
    layer->SetTopSurfaceName(QStringLiteral("Top"));
    layer->SetBotSurfaceName(QStringLiteral("Base"));
    layer->UpdateMeshObjects();
    const double wallsBefore = WallsEastX(layer);
    ASSERT_GT(wallsBefore, 100);

    // A map whose shape file layer holds an unsaved edit: a square deleted
    // with the feature editor.
    const QString shp = maptest::writeSquaresShapefile(tmp.path(), 2, east - 100, north - 100);
    ASSERT_NE(maptest::openMapWithDeletedSquare(main->Kalvora()->KvRootMap(), tmp.path(), shp, east, north), nullptr);

    // The surface's grid file is written again with more nodes.
    WriteGrid(QStringLiteral("Top"), 31, 10);
    auto *topData = dynamic_cast<TekKvDatasetGrid *>(KalvoraDatasetManager()->GetDataset(top->GridDatasetName()));
    ASSERT_NE(topData, nullptr);
    ASSERT_EQ(topData->NodesX(), 21);

    ASSERT_TRUE(main->SaveProjectToFile(false, tmp.filePath(QStringLiteral("moved.kvmod"))))
        << asked.join('|').toStdString();
    asked.clear();
    answer = TModalResult::mrYes; // move on, and save the map's edits
    MoveExtentThroughProjectSettings(1000);

    EXPECT_TRUE(std::any_of(asked.begin(), asked.end(), [](const QString &AText) {
        return AText.startsWith(QStringLiteral("The map layer \"")) && AText.contains(QStringLiteral("unsaved edits"));
    })) << asked.join('|').toStdString();
    EXPECT_EQ(topData->NodesX(), 31);
    // The walls stand where the surfaces are in the new scene coordinates.
    EXPECT_NEAR(WallsEastX(layer), wallsBefore - 1000, 0.5);
    EXPECT_NEAR(WallsEastX(layer), east + 500 - ProjectSettings()->FalseEasting(), 0.5);
}

TEST_F(SceneExtentMoveProgram, TheMapWindowMovesNoExtentWhileAnObjectIsEdited)
{
    TekKvSurface *surface = AddSurface(QStringLiteral("Terrain"), 10);
    ASSERT_NE(surface, nullptr);
    TekKvRootMap *maps = main->Kalvora()->KvRootMap();
    auto *map = new TekKvMap(maps);
    maps->AddChild(map);
    map->SetDisplayName(QStringLiteral("Map"));
    map->CacheManager()->SetCacheFolder(tmp.path());
    map->SetVisible(true);
    auto *window = dynamic_cast<TfKvMapWindow *>(map->MapWindow());
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(main->SaveProjectToFile(false, tmp.filePath(QStringLiteral("edited.kvmod"))));

    TekKalvoraManagerTree *tree = main->KalvoraManager();
    tree->RefreshTree();
    tree->SelectNode(tree->NodeOfObject(surface));
    tree->Menus()->UpdateManagerActions();
    main->EnableDisable(true);
    main->Action(QStringLiteral("aManagerStartEditSession"))->trigger();
    pump();
    ASSERT_TRUE(KalvoraEditor()->Editing());

    asked.clear();
    QAction *move = window->Action(QStringLiteral("aExtentMove"));
    ASSERT_NE(move, nullptr);
    move->trigger();
    EXPECT_EQ(asked, QStringList{QStringLiteral("Scene extent can not be moved while editing!")});
    EXPECT_FALSE(move->isChecked());

    answer = TModalResult::mrNo;
    main->Action(QStringLiteral("aEditorStop"))->trigger();
    pump();
    ASSERT_FALSE(KalvoraEditor()->Editing());
    asked.clear();
    move->trigger();
    EXPECT_TRUE(asked.isEmpty()) << asked.join('|').toStdString();
    EXPECT_TRUE(move->isChecked());
    move->trigger();
}
