/*
 * Builds a map and works its window the way a user would, through key presses, mouse clicks and
 * actions, until one feature is deleted. Each stage rests on the one before: the layer is loaded,
 * then the view is set, then the layer is chosen for editing, and only then can a click pick a
 * square. When a check fails, it records a test failure and returns nullptr, so callers must test
 * the result before using the window.
 */
#include "MapWindowTestSupport.h"

#include "kvCacheManager.h"
#include "kvKalvora.h"
#include "kvMap.h"
#include "kvMapFeatureEditing.h"
#include "kvMapWindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace maptest {

namespace {

// Handling one event can post others, so several passes are made. The number is fixed; nothing
// here waits until the queue is empty.
void Settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace

TfKvMapWindow *openMapWithDeletedSquare(TekKvRootMap *AMaps, const QString &ACacheFolder, const QString &AShapeFile,
                                        double AEast, double ANorth)
{
    auto *map = new TekKvMap(AMaps);
    AMaps->AddChild(map);
    map->SetDisplayName(QStringLiteral("Squares"));
    map->CacheManager()->SetCacheFolder(ACacheFolder);
    map->SetEPSG(25832);
    map->SetVisible(true);
    auto *window = dynamic_cast<TfKvMapWindow *>(map->MapWindow());
    if (!window) {
        ADD_FAILURE() << "the map has no window";
        return nullptr;
    }
    window->AddLayerFiles({AShapeFile});
    window->resize(900, 700);
    if (window->isVisible() && !QTest::qWaitForWindowExposed(window)) {
        ADD_FAILURE() << "the map window is not shown";
        return nullptr;
    }
    Settle();
    window->GIS()->SetVisibleExtent({AEast - 150, ANorth - 150, AEast + 150, ANorth + 150});
    Settle();
    auto *squares = dynamic_cast<TkvGisLayerVector *>(window->GIS()->Item(0));
    auto *combo = window->findChild<QComboBox *>(QStringLiteral("cboLayerSelected"));
    if (!squares || !combo) {
        ADD_FAILURE() << "the map window shows no shape file layer to choose";
        return nullptr;
    }
    // A key press makes the combo box report a choice by the user, which setting its index from
    // code would not do in full.
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    if (window->FeatureEditing()->SelectedLayer() != squares) {
        ADD_FAILURE() << "the feature editor has not taken the squares' layer";
        return nullptr;
    }
    window->Action(QStringLiteral("aEditSelect"))->trigger();
    QTest::mouseClick(window->Canvas(), Qt::LeftButton, {},
                      window->GIS()->MapToScreen({AEast - 60, ANorth - 60}).toPoint());
    QAction *deleteFeature = window->Action(QStringLiteral("aEditDelete"));
    // The delete action being enabled is the sign that the click selected something.
    if (!deleteFeature->isEnabled()) {
        ADD_FAILURE() << "no square to delete: " << deleteFeature->toolTip().toStdString();
        return nullptr;
    }
    deleteFeature->trigger();
    Settle();
    return window;
}

} // namespace maptest
