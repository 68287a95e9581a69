// The toolbox's item list as a user meets it: a row's check shows its layer
// on the map, the highlighted rows are what the operations work on, and a
// disabled operation says what it waits for; "Grid Math"'s "Switch" says why
// it is off; "Resample and Mosaic Grids" opens on the selected grid; menu
// texts and the isoline window's title are shown whole. The grids are a
// public Surfer grid file added through "Add Files...".
#include "TestAnswers.h"
#include "ekKalvoraToolBox.h"
#include "ekToolboxItems.h"
#include "kvFileDialogSteps.h"
#include "kvGridGeometryFrame.h"
#include "kvModalSteps.h"

#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

const QString kSelectionSurfDem = QStringLiteral("/work/shared/testdata/real/surfer/surfdem.grd");

// Copies the public grid into the test's folder under AName.
QString selectionGridCopy(const QTemporaryDir &ADir, const QString &AName)
{
    const QString p = ADir.filePath(AName);
    QFile::copy(kSelectionSurfDem, p);
    QFile(p).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return p;
}

// "Add Files..." of the "File" menu with the file chosen in its dialog.
void selectionAddThroughMenu(TfKalvoraToolBox &ATb, const QString &AFile)
{
    kvtest::ChooseInNextFileDialog(AFile);
    ATb.Action(QStringLiteral("aFileAddFiles"))->trigger();
}

QListWidgetItem *selectionRow(TfKalvoraToolBox &ATb, const QString &AFile)
{
    QListWidget *list = ATb.ItemList();
    for (int i = 0; i < list->count(); ++i)
        if (QFileInfo(list->item(i)->text()).fileName() == QFileInfo(AFile).fileName())
            return list->item(i);
    return nullptr;
}

// Where a user clicks to check a row: the middle of its check box.
QPoint selectionCheckBoxOf(QListWidget *AList, QListWidgetItem *ARow)
{
    QStyleOptionViewItem opt;
    opt.initFrom(AList);
    opt.rect = AList->visualItemRect(ARow);
    opt.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
    opt.text = ARow->text();
    return AList->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, AList).center();
}

// Where a user clicks to highlight a row: on its name.
QPoint selectionTextOf(QListWidget *AList, QListWidgetItem *ARow)
{
    const QRect r = AList->visualItemRect(ARow);
    return QPoint(r.left() + r.width() * 2 / 3, r.center().y());
}

const char kSelectionCheckNote[] = "a row's check only shows its layer on the map";

// The four corners of a DSAA grid header: node counts, then the X and Y ranges.
struct TSelectionDsaa
{
    int NX = 0, NY = 0;
    double X0 = 0, X1 = 0, Y0 = 0, Y1 = 0;
};

TSelectionDsaa selectionReadDsaa(const QString &AFile)
{
    QFile f(AFile);
    TSelectionDsaa h;
    if (!f.open(QIODevice::ReadOnly))
        return h;
    QTextStream in(&f);
    QString tag;
    in >> tag >> h.NX >> h.NY >> h.X0 >> h.X1 >> h.Y0 >> h.Y1;
    return h;
}

} // namespace

// Checking two grids shows both on the map and runs nothing: the operations
// wait for highlighted rows and their tips say so, also after a check changed;
// highlighting the two enables "Grid Math..." and a check box click later
// leaves that selection as it is.
TEST(ToolboxSelection, ChecksShowLayersAndTheHighlightedRowsRunTheOperations)
{
    QTemporaryDir dir;
    kvtest::TAnswers answers(TModalResult::mrOk);
    const QString a = selectionGridCopy(dir, QStringLiteral("dem_a.grd"));
    const QString b = selectionGridCopy(dir, QStringLiteral("dem_b.grd"));
    TfKalvoraToolBox tb;
    tb.PrepareShow();
    tb.resize(1000, 700);
    tb.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tb));
    selectionAddThroughMenu(tb, a);
    selectionAddThroughMenu(tb, b);
    QListWidget *list = tb.ItemList();
    QListWidgetItem *rowA = selectionRow(tb, a);
    QListWidgetItem *rowB = selectionRow(tb, b);
    ASSERT_TRUE(rowA && rowB);
    list->clearSelection();

    auto item = [&](QListWidgetItem *ARow) { return tb.RowItem(list->row(ARow)); };
    QAction *math = tb.Action(QStringLiteral("aGridMath"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, selectionCheckBoxOf(list, rowA));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, selectionCheckBoxOf(list, rowB));
    EXPECT_EQ(rowA->checkState(), Qt::Checked);
    EXPECT_EQ(rowB->checkState(), Qt::Checked);
    EXPECT_TRUE(item(rowA)->GISLayerVisible());
    EXPECT_TRUE(item(rowB)->GISLayerVisible());
    EXPECT_TRUE(list->selectedItems().isEmpty());
    EXPECT_FALSE(math->isEnabled());
    EXPECT_TRUE(math->toolTip().startsWith(QStringLiteral("Select two 2D grids or two 3D grids")))
        << math->toolTip().toStdString();
    EXPECT_TRUE(math->toolTip().contains(QLatin1String(kSelectionCheckNote))) << math->toolTip().toStdString();

    // What each selection-bound operation says with nothing, one grid and two grids highlighted.
    struct TCase
    {
        const char *Action;
        bool OneGrid, TwoGrids;
    };
    const TCase cases[] = {
        {"aGridMath", false, true},        {"aGridDifference", false, true},
        {"aGridBlankGrid", false, true},   {"aGridValueOperations", true, false},
        {"aGridResample", true, true},     {"aGridIsoline", true, false},
        {"aGridConsistency", false, true}, {"aExport", true, false},
        {"aItemColorScale", true, false},  {"aFileRemove", true, true},
    };
    auto check = [&](const char *AWhen, int AGrids) {
        for (const TCase &c : cases) {
            QAction *act = tb.Action(QString::fromLatin1(c.Action));
            ASSERT_NE(act, nullptr) << c.Action;
            const bool expected = AGrids == 0 ? false : AGrids == 1 ? c.OneGrid : c.TwoGrids;
            EXPECT_EQ(act->isEnabled(), expected) << c.Action << " with " << AWhen;
            if (act->isEnabled())
                EXPECT_FALSE(act->toolTip().contains(QLatin1String(kSelectionCheckNote)))
                    << c.Action << ": " << act->toolTip().toStdString();
            else
                EXPECT_TRUE(act->toolTip().startsWith(QStringLiteral("Select"))
                            && act->toolTip().contains(QLatin1String(kSelectionCheckNote)))
                    << c.Action << " with " << AWhen << ": " << act->toolTip().toStdString();
        }
    };
    check("two checked, none highlighted", 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, selectionTextOf(list, rowA));
    EXPECT_TRUE(rowA->isSelected());
    check("one highlighted", 1);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, selectionTextOf(list, rowB));
    EXPECT_TRUE(rowA->isSelected() && rowB->isSelected());
    check("two highlighted", 2);
    EXPECT_TRUE(math->isEnabled()) << math->toolTip().toStdString();

    // Unchecking a row hides its layer and keeps both rows highlighted.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, selectionCheckBoxOf(list, rowA));
    EXPECT_EQ(rowA->checkState(), Qt::Unchecked);
    EXPECT_FALSE(item(rowA)->GISLayerVisible());
    EXPECT_TRUE(rowA->isSelected() && rowB->isSelected());
    check("two highlighted, one checked", 2);

    // "Grid Math": "Switch" waits for an operation whose result depends on the order, and says so.
    bool offAtStart = true, onForDifference = false, offAgain = true;
    QString tipAtStart, tipForDifference, tipAgain;
    kvtest::TModalSteps steps({[&](QWidget *w) {
        if (w->windowTitle() != QStringLiteral("Grid Math"))
            return false;
        auto *sw = w->findChild<QPushButton *>(QStringLiteral("bSwitch"));
        offAtStart = !sw->isEnabled();
        tipAtStart = sw->toolTip();
        w->findChild<QRadioButton *>(QStringLiteral("rbOperation2"))->click();
        onForDifference = sw->isEnabled();
        tipForDifference = sw->toolTip();
        w->findChild<QRadioButton *>(QStringLiteral("rbOperation4"))->click();
        offAgain = !sw->isEnabled();
        tipAgain = sw->toolTip();
        kvtest::TModalSteps::Post(w->findChild<QPushButton *>(QStringLiteral("bClose")));
        return true;
    }});
    math->trigger();
    EXPECT_TRUE(steps.Done());
    EXPECT_TRUE(offAtStart);
    EXPECT_TRUE(tipAtStart.contains(QStringLiteral("do not depend on the order"))) << tipAtStart.toStdString();
    EXPECT_TRUE(onForDifference);
    EXPECT_TRUE(tipForDifference.isEmpty()) << tipForDifference.toStdString();
    EXPECT_TRUE(offAgain);
    EXPECT_EQ(tipAgain, tipAtStart);
}

// "Resample and Mosaic Grids..." opens with the output geometry of the
// selected grid, as its DSAA header gives it, also after a run with another
// geometry was left in the dialog.
TEST(ToolboxSelection, ResampleOpensOnTheSelectedGridsExtentAndSpacing)
{
    QTemporaryDir dir;
    kvtest::TAnswers answers(TModalResult::mrOk);
    const QString grid = selectionGridCopy(dir, QStringLiteral("surfdem.grd"));
    const TSelectionDsaa h = selectionReadDsaa(grid);
    ASSERT_EQ(h.NX, 376);
    ASSERT_EQ(h.NY, 253);
    TfKalvoraToolBox tb;
    tb.PrepareShow();
    selectionAddThroughMenu(tb, grid);
    QListWidgetItem *row = selectionRow(tb, grid);
    ASSERT_NE(row, nullptr);
    row->setSelected(true);
    QAction *resample = tb.Action(QStringLiteral("aGridResample"));
    ASSERT_TRUE(resample->isEnabled()) << resample->toolTip().toStdString();

    for (int round = 0; round < 2; ++round) {
        double minX = 0, maxX = 0, minY = 0, maxY = 0, dx = 0, dy = 0;
        int nx = 0, ny = 0, selectedRow = -1;
        kvtest::TModalSteps steps({[&](QWidget *w) {
            if (w->windowTitle() != QStringLiteral("Resample and Mosaic Grids"))
                return false;
            auto *f = w->findChild<TfrKalvoraGridGeometry *>(QStringLiteral("frGridGeometry"));
            minX = f->eMinX->value();
            maxX = f->eMaxX->value();
            minY = f->eMinY->value();
            maxY = f->eMaxY->value();
            dx = f->eSpacingX->value();
            dy = f->eSpacingY->value();
            nx = f->GetNodesX();
            ny = f->GetNodesY();
            auto *grids = w->findChild<QTableWidget *>(QStringLiteral("sgGrids"));
            selectedRow = grids->selectionModel()->hasSelection() ? grids->currentRow() : -1;
            // Another geometry left in the dialog for the next opening.
            f->InitControls(TqmExtent(0, 1000, 0, 500, 0, 0), 11, 6, 1);
            kvtest::TModalSteps::Post(w->findChild<QPushButton *>(QStringLiteral("bClose")));
            return true;
        }});
        resample->trigger();
        ASSERT_TRUE(steps.Done());
        EXPECT_EQ(selectedRow, 0) << "round " << round;
        EXPECT_NEAR(minX, h.X0, 0.01) << "round " << round;
        EXPECT_NEAR(maxX, h.X1, 0.01) << "round " << round;
        EXPECT_NEAR(minY, h.Y0, 0.01) << "round " << round;
        EXPECT_NEAR(maxY, h.Y1, 0.01) << "round " << round;
        EXPECT_EQ(nx, h.NX) << "round " << round;
        EXPECT_EQ(ny, h.NY) << "round " << round;
        EXPECT_NEAR(dx, (h.X1 - h.X0) / (h.NX - 1), 0.01) << "round " << round;
        EXPECT_NEAR(dy, (h.Y1 - h.Y0) / (h.NY - 1), 0.01) << "round " << round;
    }
}

// The toolbox's texts: "Blank Grid Using Grid..." with its three dots in every
// menu, and the isoline window wide enough for its title as the window
// system shows it (the title, a dash and the program's name).
TEST(ToolboxSelection, MenuTextsAndTheIsolineTitleAreShownWhole)
{
    QTemporaryDir dir;
    kvtest::TAnswers answers(TModalResult::mrOk);
    const QString oldName = QGuiApplication::applicationDisplayName();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Kalvora3D Toolbox"));
    const QString grid = selectionGridCopy(dir, QStringLiteral("surfdem.grd"));
    TfKalvoraToolBox tb;
    tb.PrepareShow();
    selectionAddThroughMenu(tb, grid);
    int blankEntries = 0;
    auto blank = [&](const QList<QAction *> &AEntries, const std::string &AWhere) {
        for (QAction *a : AEntries)
            if (a->text().startsWith(QStringLiteral("Blank Grid Using"))) {
                ++blankEntries;
                EXPECT_EQ(a->text(), QStringLiteral("Blank Grid Using Grid...")) << AWhere;
            }
    };
    for (QMenu *m : tb.findChildren<QMenu *>())
        blank(m->actions(), m->title().toStdString());
    blank(tb.ItemList()->actions(), "the item list's pop-up menu");
    EXPECT_GE(blankEntries, 2); // the "Operations" menu and the item list's pop-up menu

    QListWidgetItem *row = selectionRow(tb, grid);
    ASSERT_NE(row, nullptr);
    row->setSelected(true);
    QAction *isoline = tb.Action(QStringLiteral("aGridIsoline"));
    ASSERT_TRUE(isoline->isEnabled()) << isoline->toolTip().toStdString();
    QString title;
    int width = 0, titleWidth = 0;
    kvtest::TModalSteps steps({[&](QWidget *w) {
        if (!w->windowTitle().startsWith(QStringLiteral("Isoline")))
            return false;
        title = w->windowTitle();
        width = w->width();
        QFont bold = w->font();
        bold.setBold(true);
        titleWidth = QFontMetrics(bold).horizontalAdvance(title + QStringLiteral(" \u2014 Kalvora3D Toolbox"));
        kvtest::TModalSteps::Post(w->findChild<QPushButton *>(QStringLiteral("bCancel")));
        return true;
    }});
    isoline->trigger();
    QGuiApplication::setApplicationDisplayName(oldName);
    ASSERT_TRUE(steps.Done());
    EXPECT_EQ(title, QStringLiteral("Isoline Generator"));
    EXPECT_GT(width, titleWidth);
}
