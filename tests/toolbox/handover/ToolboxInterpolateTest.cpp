// "Interpolate..." of the toolbox window: the interpolation wizard on the
// selected text file writes a grid beside it, which comes into the list with
// its layer shown.
#include "../../shared/GridGdal.h"
#include "ekKalvoraToolBox.h"
#include "kvInterpolation.h"
#include "kvInterpolationWizard.h"
#include "kvUserQuestion.h"

#include "TestUtils.h"

#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

// Runs the wizard from the menu command to the listed result. The answers are prepared before the
// command is triggered, because the trigger blocks while the wizard is open; the file, the list
// row and its layer are checked afterwards.
TEST(ToolboxInterpolate, WizardOnATextFileListsTheGridItWrote)
{
    InstallInterpolationWizard();
    QTemporaryDir dir;
    QStringList messages;
    // Message boxes are answered with OK and their texts kept, so that a missing grid can be
    // reported below with what the program said.
    auto old = SetMessageDlgHandler([&](const QString &t, TMsgDlgType, TMsgDlgButtons) {
        messages << t;
        return TModalResult::mrOk;
    });
    const QString csv = dir.filePath("pts.csv");
    // The corners and the centre of a 100 x 100 square. The values lie on the plane 1 + 0.01 x +
    // 0.02 y, which gives 2.5 at (50, 50).
    kvtest::writeFile(csv, "X;Y;Z\n0;0;1\n100;0;2\n0;100;3\n100;100;4\n50;50;2.5\n");
    TfKalvoraToolBox tb;
    ASSERT_NE(tb.AddFile(csv, false), nullptr);
    tb.PrepareShow();
    // Rows without an item behind them are passed over, which leaves the text file as the
    // selection.
    for (int r = 0; r < tb.ItemList()->count(); ++r)
        if (tb.RowItem(r))
            tb.ItemList()->item(r)->setSelected(true);
    tb.UpdateActions();
    // The commands of the window's "Operations" menu.
    const auto operation = [&tb](const QString &ACaption) -> QAction * {
        // Returns the first entry with this caption, or null when the menu doesn't have it.
        for (QAction *m : tb.menuBar()->actions())
            if (m->menu() && m->text() == "Operations")
                for (QAction *c : m->menu()->actions())
                    if (c->text() == ACaption)
                        return c;
        return nullptr;
    };
    QAction *a = operation("Interpolate...");
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(a->isEnabled()) << a->toolTip().toStdString();
    // The toolbox has no well quality calculation, whatever is selected.
    QAction *quality = operation("Calculate Well Quality...");
    ASSERT_NE(quality, nullptr);
    EXPECT_FALSE(quality->isEnabled());
    // A command that can't be used still has to tell the user something in its tool tip.
    EXPECT_FALSE(quality->toolTip().isEmpty());
    bool seen = false;
    // Set up before the trigger, so that it fires inside the wizard's event loop.
    QTimer::singleShot(50, qApp, [&] {
        auto *w = qobject_cast<TfKalvoraInterpolationWizard *>(QApplication::activeModalWidget());
        // Some other modal window came up: it is closed so that the trigger can return, and the
        // flag stays false.
        if (!w) {
            if (QWidget *m = QApplication::activeModalWidget())
                m->close();
            return;
        }
        seen = true;
        // The grid the user enters on the geometry page.
        w->frGeometry->eMinX->setValue(0);
        w->frGeometry->eMaxX->setValue(100);
        w->frGeometry->eMinY->setValue(0);
        w->frGeometry->eMaxY->setValue(100);
        w->frGeometry->eSpacingX->setValue(10);
        w->Finish();
        // A wizard still open after Finish would block the trigger for good, so it is cancelled;
        // the missing file then fails the test.
        if (w->isVisible())
            w->bCancel->click();
    });
    a->trigger();
    ASSERT_TRUE(seen);
    // The grid takes the text file's folder and base name: pts.csv gives pts.grd.
    const QString grid = dir.filePath("pts.grd");
    ASSERT_TRUE(QFileInfo::exists(grid)) << messages.join("\n").toStdString();
    const gridgdal::TRaster r = gridgdal::Read(grid);
    EXPECT_GT(r.NX, 1);
    TekToolboxItem *item = nullptr;
    // Matched by full path, so a grid of the same name in another folder wouldn't count.
    for (int row = 0; row < tb.ItemList()->count(); ++row)
        if (TekToolboxItem *i = tb.RowItem(row); i && i->FileName() == grid)
            item = i;
    ASSERT_NE(item, nullptr) << "the written grid is listed";
    EXPECT_TRUE(item->GISLayerVisible());
    SetMessageDlgHandler(old);
}
