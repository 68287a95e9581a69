// "Properties..." of a grid item: the "Grid File" editor's node layer choice
// redraws the map with that layer; a 2D grid offers no layer choice; the
// statistics count the node values by class.
#include "../../shared/GridGdal.h"
#include "ekKalvoraToolBox.h"
#include "ekToolboxGridEditor.h"
#include "kvFormatSettings.h"
#include "kvUserQuestion.h"
#include "qmGrid.h"

#include "TestUtils.h"

#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Polls every 10 ms until a modal window is up, then hands it to AAnswer. It has to be called
// before the code that opens the dialog, because that call blocks in its own event loop and only a
// timer can act inside it. After the first call and 3000 retries, about 30 s, it gives up
// silently, so callers set a flag in AAnswer and check it.
void AnswerNextModalOfGridEditor(std::function<void(QWidget *)> AAnswer, int ATries = 3000)
{
    QTimer::singleShot(10, qApp, [AAnswer = std::move(AAnswer), ATries]() mutable {
        if (QWidget *w = QApplication::activeModalWidget()) {
            AAnswer(w);
            return;
        }
        if (ATries > 0)
            AnswerNextModalOfGridEditor(std::move(AAnswer), ATries - 1);
    });
}

// Rows without a toolbox item are skipped. An unlisted file gives -1.
int GridEditorRowOf(TfKalvoraToolBox &ATb, const QString &AFile)
{
    for (int r = 0; r < ATb.ItemList()->count(); ++r)
        if (TekToolboxItem *i = ATb.RowItem(r); i && i->FileName() == AFile)
            return r;
    return -1;
}

} // namespace

TEST(ToolboxGridEditor, TrackBarShowsTheChosenNodeLayerOnTheMap)
{
    QTemporaryDir dir;
    TGrid g;
    // Five layers span 100 to 140, so they lie 10 apart and layer 3 is at 130.
    g.InitGrid(0, 0, 100, 40, 40, 140, 10, 10, 5, TGridValueType::gvtDouble);
    // The value names its layer and column but not its row, so a slice can be recognised whatever
    // its row order: layer 3, column 2 holds 302.
    for (int z = 0; z < 5; ++z)
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x)
                g.SetValue(x, y, z, z * 100 + x);
    const QString grid3 = dir.filePath("block.grd3");
    g.SaveGRD3(grid3);
    gridgdal::TRaster r;
    r.NX = 3;
    r.NY = 2;
    r.GT[1] = 1;
    r.GT[3] = 2;
    r.GT[5] = -1;
    r.Values = {1, 2, 3, 4, 5, 6};
    const QString grid2 = dir.filePath("flat.grd");
    gridgdal::Write("GS7BG", grid2, r);
    TfKalvoraToolBox tb;
    ASSERT_NE(tb.AddFile(grid3, false), nullptr);
    ASSERT_NE(tb.AddFile(grid2, false), nullptr);
    tb.PrepareShow();
    const int row3 = GridEditorRowOf(tb, grid3), row2 = GridEditorRowOf(tb, grid2);
    auto *item = dynamic_cast<TekToolboxItemGrid *>(tb.RowItem(row3));
    ASSERT_NE(item, nullptr);
    tb.ItemList()->item(row3)->setCheckState(Qt::Checked);
    QAction *props = tb.Action("aItemProperties");

    tb.ItemList()->item(row3)->setSelected(true);
    tb.UpdateActions();
    // trigger() does nothing on a disabled action, so this is asserted before any answer is
    // queued.
    ASSERT_TRUE(props->isEnabled()) << props->toolTip().toStdString();
    bool seen = false;
    // The lambda may capture locals by reference because it runs inside trigger() below, while
    // they are alive.
    AnswerNextModalOfGridEditor([&](QWidget *w) {
        auto *ed = qobject_cast<TfToolboxGridEditor *>(w);
        // An unexpected window is closed so that trigger() can return; seen then stays false and
        // the test fails.
        if (!ed) {
            w->close();
            return;
        }
        seen = true;
        EXPECT_EQ(ed->windowTitle(), "Grid File");
        EXPECT_TRUE(ed->tbIndex->isEnabled());
        EXPECT_EQ(ed->tbIndex->maximum(), 4);
        EXPECT_EQ(ed->seIndex->value(), item->SliceIndex());
        // Moving the slider has to carry both spin boxes along: index 3 gives 100 + 3 * 10 = 130.
        ed->tbIndex->setValue(3);
        EXPECT_EQ(ed->seIndex->value(), 3);
        EXPECT_DOUBLE_EQ(ed->seElevation->value(), 130);
        EXPECT_TRUE(ed->bColorScale->isEnabled());
        EXPECT_FALSE(ed->bSymbols->isEnabled()) << "a grid of floating values has a colour scale";
        ed->findChild<QPushButton *>("bClose")->click();
    });
    props->trigger();
    ASSERT_TRUE(seen);
    EXPECT_EQ(item->SliceIndex(), 3);
    ASSERT_TRUE(item->GISLayerVisible());
    EXPECT_TRUE(QFileInfo(item->GISLayer()->Path).fileName().startsWith("Slice_3_block_"));
    EXPECT_DOUBLE_EQ(gridgdal::Read(item->GISLayer()->Path).At(2, 0), 302) << "the map shows layer 3";

    // Without this the 3D grid would stay selected beside the flat one.
    tb.ItemList()->clearSelection();
    tb.ItemList()->item(row2)->setSelected(true);
    tb.UpdateActions();
    seen = false;
    AnswerNextModalOfGridEditor([&](QWidget *w) {
        auto *ed = qobject_cast<TfToolboxGridEditor *>(w);
        if (!ed) {
            w->close();
            return;
        }
        seen = true;
        EXPECT_FALSE(ed->tbIndex->isEnabled());
        EXPECT_FALSE(ed->seIndex->isEnabled());
        EXPECT_DOUBLE_EQ(ed->seElevation->value(), 0);
        ed->reject();
    });
    props->trigger();
    EXPECT_TRUE(seen);
}

TEST(ToolboxGridEditor, StatisticsCountEachValueInItsClass)
{
    // The expected lines contain formatted numbers, so settings left by another test must not
    // affect them.
    ResetProgramFormatSettings();
    TGrid g;
    g.InitGrid(0, 0, 3, 1, 4, 2);
    // The seventh value is the blank marker, which leaves seven counted nodes and makes one node
    // 14.29 %.
    const double values[] = {0, -0.1, 25, 100000, 0.05, -30, 1.70141e38, 26};
    for (int i = 0; i < 8; ++i)
        g.SetValue(i % 4, i / 4, values[i]);
    const QStringList lines = ToolboxGridStatistics(g);
    ASSERT_EQ(lines.size(), 2 + 18 + 1 + 18 + 8);
    EXPECT_EQ(lines[0], "Grid cells with value = 7") << "the blank node is left out, 100000 counted";
    EXPECT_EQ(lines[1], "----------------------");
    // The bounds matter here: -0.1 belongs to "-0.1 to 0" and 0 to "0 to 0.1", while 25 is not in
    // "> 25", which holds 26 and 100000. The ranges around zero both hold 0, -0.1 and 0.05, so 3 /
    // 7 = 42.86 %.
    const struct
    {
        int Line;
        const char *Text;
    } cases[] = {
        {2, "< -25 = 1"},
        {9, "-0.5 to -0.1 = 0"},
        {10, "-0.1 to 0 = 1"},
        {11, "0 to 0.1 = 2"},
        {19, "> 25 = 2"},
        {21, "< -25 = 14.29 %"},
        {30, "0 to 0.1 = 28.57 %"},
        {40, "-0.1 to 0.1 = 42.86 %"},
        {46, "-2.5 to 2.5 = 42.86 %"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(lines.value(c.Line), c.Text) << c.Line;
}
