// Fences in the program: "Object Properties..." opens the region's and the
// profile's dialogs, and a profile selected in the object
// manager selects its line in a map while a click on the line in the map
// selects the profile in the object manager.
#include "kvAppDialogs.h"
#include "kvFenceProfile.h"
#include "kvFenceProfileEditor.h"
#include "kvFenceRegion.h"
#include "kvFenceRegionEditor.h"
#include "kvGisViewerWnd.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerMenus.h"
#include "kvKalvoraManagerTree.h"
#include "kvMainForm.h"
#include "kvMap.h"
#include "kvMapFeatureEditing.h"
#include "kvMapWindow.h"
#include "kvProgramClasses.h"
#include "kvProgramWindow.h"
#include "kvUserQuestion.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<TqmCoords> Coords(std::initializer_list<std::pair<double, double>> APoints)
{
    auto c = std::make_unique<TqmCoords>();
    for (const auto &[x, y] : APoints)
        c->AddNew(x, y, 0);
    return c;
}

void Pump()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// A left press on an object's node in the object manager.
void PressNode(TekKalvoraManagerTree *ATree, TekKvObject *AObject)
{
    TekKvNode *node = ATree->NodeOfObject(AObject);
    ASSERT_NE(node, nullptr);
    auto *model = dynamic_cast<TekKalvoraManagerModel *>(ATree->model());
    ASSERT_NE(model, nullptr);
    const QModelIndex index = model->IndexOf(node);
    ATree->scrollTo(index);
    QTest::mousePress(ATree->viewport(), Qt::LeftButton, {}, ATree->visualRect(index).center());
    QTest::mouseRelease(ATree->viewport(), Qt::LeftButton, {}, ATree->visualRect(index).center());
}

} // namespace

TEST(FenceProgram, PropertiesOfRegionsAndSelectionBetweenTreeAndMap)
{
    const kvtest::TProgramAnswers answers(TModalResult::mrNo);
    QTemporaryDir tempRoot;
    {
        TekKalvoraGlobal global{QStringLiteral("Kalvora3DTest"), tempRoot.path()};
        auto main = std::make_unique<TfMain>();
        main->LoadTimerTimer(); // its start, at once: not at a random moment of a slow run
        main->NewProject(false);
        Pump();
        // A click on a map shape selects its object only with this setting.
        global.SetSelectObjectOn3DClick(true);
        TekKvFenceRegion *region = CreateRegion(
            QStringLiteral("Pit"), *Coords({{500000, 6200000}, {500400, 6200000}, {500400, 6200300}}), false, 10, -10);
        TekKvFenceProfile *profile =
            CreateProfile(QStringLiteral("Section"), *Coords({{500000, 6200500}, {501000, 6200500}}), false, 100, -100,
                          100, -100, 100, -100);
        ASSERT_NE(region, nullptr);
        ASSERT_NE(profile, nullptr);
        TekKalvoraManagerTree *tree = main->KalvoraManager();
        tree->RefreshTree();
        QAction *properties = main->Action(QStringLiteral("aManagerObjectProperties"));
        ASSERT_NE(properties, nullptr);

        // Regions: enabled, opening the region's dialog.
        tree->SelectNode(tree->NodeOfObject(region));
        tree->Menus()->UpdateManagerActions();
        EXPECT_TRUE(properties->isEnabled());
        EXPECT_FALSE(properties->toolTip().contains(QStringLiteral("not available")));
        properties->trigger();
        auto *editor = dynamic_cast<TfKvFenceRegionEditor *>(region->Editor());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->KvFenceRegion(), region);
        // Profiles: enabled, opening the profile's dialog.
        tree->SelectNode(tree->NodeOfObject(profile));
        tree->Menus()->UpdateManagerActions();
        EXPECT_TRUE(properties->isEnabled());
        EXPECT_FALSE(properties->toolTip().contains(QStringLiteral("not available")));
        properties->trigger();
        auto *profileEditor = dynamic_cast<TfKvFenceProfileEditor *>(profile->Editor());
        ASSERT_NE(profileEditor, nullptr);
        EXPECT_EQ(profileEditor->KvFenceProfile(), profile);
        profileEditor->close();
        Pump();

        // A map showing the profile.
        TekKvRootMap *maps = TekKalvoraManager::Scene()->KvRootMap();
        auto *map = new TekKvMap(maps);
        maps->AddChild(map);
        map->SetDisplayName(QStringLiteral("Overview"));
        TekKvMapLayer *layer = map->CreateLayerObject(profile);
        ASSERT_NE(layer, nullptr);
        auto *gis = dynamic_cast<TkvGisLayerVector *>(layer->GISLayer());
        ASSERT_TRUE(gis && gis->ShapeCount() == 1);
        TkvGisShape *line = gis->Shape(0);
        map->SetVisible(true);
        tree->RefreshTree();
        Pump();

        // Tree to map: pressing the profile selects its line; pressing
        // another object leaves it unselected (the profile's window is shut).
        PressNode(tree, profile);
        EXPECT_TRUE(line->IsSelected);
        PressNode(tree, region);
        EXPECT_FALSE(line->IsSelected);

        // Map to tree: a click on the line, its layer chosen in the feature
        // editor's combo, selects the profile.
        auto *window = dynamic_cast<TfKvMapWindow *>(map->MapWindow());
        ASSERT_NE(window, nullptr);
        window->show();
        Pump();
        auto *combo = window->findChild<QComboBox *>(QStringLiteral("cboLayerSelected"));
        ASSERT_NE(combo, nullptr);
        combo->setFocus();
        for (int i = 1; i < combo->count() && window->FeatureEditing()->SelectedLayer() != gis; ++i)
            QTest::keyClick(combo, Qt::Key_Down);
        ASSERT_EQ(window->FeatureEditing()->SelectedLayer(), gis);
        TkvGisViewer *viewer = window->Canvas()->Viewer();
        viewer->FullExtent();
        const QPointF onLine = viewer->MapToScreen({500500, 6200500});
        QTest::mouseClick(window->Canvas(), Qt::LeftButton, {}, onLine.toPoint());
        Pump();
        EXPECT_TRUE(line->IsSelected);
        EXPECT_EQ(tree->SelectedKvObject(), profile);
        profile->CloseProfileWindow();
        editor->close();
        Pump();
        main.reset();
    }
}
