// Grid edits of a surface: applying the editor's settings changes the nodes
// of the shape, logs one entry in the edit session, and undo and redo replay
// it exactly (values kept as doubles); editing sessions keep a backup grid
// that restoring brings back.
#include "kvEditor.h"
#include "kvGridEditLog.h"
#include "kvSurface.h"
#include "qmGrid.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <cmath>

namespace {

std::unique_ptr<TGrid> Field()
{
    auto g = std::make_unique<TGrid>(TGridValueType::gvtDouble);
    g->InitGrid(1000, 2000, 1490, 2490, 50, 50);
    for (int j = 0; j < 50; ++j)
        for (int i = 0; i < 50; ++i)
            g->SetValue(i, j, 100.123456789 + i * 0.001 + j * 1e-7);
    g->UpdateValueProperties();
    return g;
}

std::vector<double> Values(const TGrid &AGrid)
{
    std::vector<double> v;
    for (int j = 0; j < AGrid.NumNodesY(); ++j)
        for (int i = 0; i < AGrid.NumNodesX(); ++i)
            v.push_back(AGrid.GetValue(i, j));
    return v;
}

} // namespace

TEST(SurfaceEdit, ApplyUndoRedoReplayTheEditExactly)
{
    TekKvEditLogSession session;
    TekGridEditSessionLog log(&session);
    TekKvSurface::SetGridEditLog(&log);
    TekKvSurface::SetGridEditReplay([&](TGrid &AGrid, bool ARedo) {
        return ARedo ? GridEditRedo(AGrid, session, *GridEditor()) : GridEditUndo(AGrid, session, *GridEditor());
    });
    TekKvSurface s;
    s.SetGrid(Field());
    const std::vector<double> before = Values(*s.Grid());

    // Nothing to undo yet: nothing changes.
    s.EditUndo();
    EXPECT_EQ(Values(*s.Grid()), before);

    TekGridEditorSettings *e = s.EditGetSettings();
    e->Geometry = TekGridEditGeometry::gegEllipsis;
    e->EllipsisRadiusX = e->EllipsisRadiusY = 55;
    e->Algorithm = TekGridEditAlgorithm::geaSetValue;
    e->SetMode = TekGridEditValueMode::gevmValue;
    e->SetValue = 7.25;
    e->SetBlanksOnly = false; // every node, not only blank ones
    s.EditMoveTo(1250, 2250, 0);
    EXPECT_GT(s.EditNodeChanges()->Count(), 20); // the preview's selection
    s.EditApply();
    const std::vector<double> applied = Values(*s.Grid());
    EXPECT_TRUE(s.Edited());
    EXPECT_EQ(session.Count(), 1);
    EXPECT_DOUBLE_EQ(s.Grid()->GetValue(25, 25), 7.25);
    EXPECT_DOUBLE_EQ(s.Grid()->GetValue(0, 0), before[0]);
    double z = 0;
    ASSERT_TRUE(s.ElevationAt(1250, 2250, z));
    EXPECT_DOUBLE_EQ(z, 7.25);

    s.EditUndo();
    EXPECT_EQ(Values(*s.Grid()), before); // every digit back
    s.EditRedo();
    EXPECT_EQ(Values(*s.Grid()), applied);
    s.EditUndo();
    EXPECT_EQ(Values(*s.Grid()), before);

    TekKvSurface::SetGridEditLog(nullptr);
    TekKvSurface::SetGridEditReplay({});
}

TEST(SurfaceEdit, BackupOfTheSessionIsRestoredAndRemoved)
{
    TekKvSurface s;
    s.SetGrid(Field());
    const std::vector<double> before = Values(*s.Grid());
    s.StartEditing();
    const QString backup = s.EditBackupFilename();
    ASSERT_FALSE(backup.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(backup));
    EXPECT_TRUE(s.EditBackupOK());
    s.EditGetSettings()->Algorithm = TekGridEditAlgorithm::geaAddValue;
    s.EditGetSettings()->AddValue = 3;
    s.EditMoveTo(1100, 2100, 0);
    s.EditApply();
    EXPECT_NE(Values(*s.Grid()), before);
    // Pausing keeps the backup; starting again resumes with it.
    s.PauseEditing();
    EXPECT_TRUE(QFileInfo::exists(backup));
    s.StartEditing();
    EXPECT_EQ(s.EditBackupFilename(), backup);
    s.RestoreEditBackup();
    const std::vector<double> restored = Values(*s.Grid());
    ASSERT_EQ(restored.size(), before.size());
    for (std::size_t k = 0; k < before.size(); ++k)
        ASSERT_DOUBLE_EQ(restored[k], before[k]) << k;
    EXPECT_FALSE(s.Edited());
    s.StopEditing();
    EXPECT_FALSE(QFileInfo::exists(backup));
    EXPECT_TRUE(s.EditBackupFilename().isEmpty());
}
