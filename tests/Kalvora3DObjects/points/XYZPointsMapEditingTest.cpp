// A point set in its edit session, edited from map windows: the maps' view of
// the session (editing, insertion settings), a point inserted at a map
// position through the session's log, and its selection.
#include "XYZPointsProgramEditFixture.h"

#include "kvEditor.h"
#include "kvMapLayerXYZ.h"
#include "kvMapWindow.h"
#include "kvXYZPointsEditorForm.h"

#include <QApplication>

using namespace xyzedittest;

TEST(XYZPointsMapEditing, MapsInsertAndSelectThroughTheSession)
{
    NEED_SQLITE();
    TProgramEditFixture f;
    ASSERT_TRUE(f.Make());
    IekKvMapXYZEditor *maps = KvMapXYZEditor();
    ASSERT_NE(maps, nullptr);
    // No session: nothing is inserted.
    EXPECT_FALSE(maps->Editing(f.Set));
    const int before = f.Set->PointCount();
    EXPECT_EQ(maps->AddPoint(f.Set, 500300, 6100300, 7, false), -1);
    EXPECT_EQ(f.Set->PointCount(), before);

    TekKalvoraEditor *editor = KalvoraEditor();
    ASSERT_TRUE(editor->StartSession(f.Set)) << f.Answers.Texts.join('|').toStdString();
    ASSERT_TRUE(maps->Editing(f.Set));
    // The map's insertion settings are the set's edit settings.
    TekXYZEditSettings &e = f.Set->EditSettings();
    e.FixedMapElevation = false;
    e.SurfaceName = QStringLiteral("Terrain");
    e.Offset = -2.5;
    e.NewPointMapElevation = 7;
    e.NewPointFastMap = false;
    const TekKvMapXYZInsertSettings s = maps->InsertSettings(f.Set);
    EXPECT_FALSE(s.FixedMapElevation);
    EXPECT_EQ(s.SurfaceName, "Terrain");
    EXPECT_EQ(s.Offset, -2.5);
    EXPECT_EQ(s.NewPointMapElevation, 7);
    EXPECT_FALSE(s.NewPointFastMap);

    // A point at the map position, logged like any insertion, then selected alone.
    const int i = maps->AddPoint(f.Set, 500300, 6100300, 7, false);
    ASSERT_GE(i, 0);
    EXPECT_EQ(f.Set->PointCount(), 6);
    f.Set->SelectObject(0, false);
    maps->SelectPoint(f.Set, i);
    EXPECT_EQ(f.Set->SelectedIndexes(), std::vector<int>{i});
    f.Set->EditUndo();
    EXPECT_EQ(f.Set->PointCount(), 5);

    // A paused session takes no points from maps.
    f.Set->SetEditingPaused(true);
    EXPECT_FALSE(maps->Editing(f.Set));
    f.Set->SetEditingPaused(false);

    ASSERT_NO_FATAL_FAILURE(f.StopSessionDroppingEdits());
    EXPECT_FALSE(maps->Editing(f.Set));
}
