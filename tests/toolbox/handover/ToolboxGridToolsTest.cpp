// The toolbox's two-grid tools through its "Operations" menu: "Grid Math..."
// and "Adjust Grid Difference...", on grids written and read back by GDAL.
#include "../../shared/GridGdal.h"
#include "TestAnswers.h"
#include "ekKalvoraToolBox.h"
#include "ekKalvoraToolBoxGridMath.h"
#include "ekToolboxItems.h"
#include "kvKalvoraGlobal.h"
#include "qmGrid.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Readers in these tests compare with 1.7e38, slightly below this marker, so a blank is still
// recognised after rounding to single precision.
constexpr double kToolboxNoData = 1.70141e38;

// A 3 x 2 GDAL grid; NAN values become the grid's blanks.
QString toolboxToolsGrid(const QTemporaryDir &ADir, const QString &AName, std::vector<double> AValues, double AX0 = 0)
{
    // The raster is north-up with square cells of 1 and its top left corner at (AX0, 2). Another
    // AX0 gives a grid of the same size in a different place, which is how a geometry mismatch is
    // made.
    gridgdal::TRaster r;
    r.NX = 3;
    r.NY = 2;
    r.GT[0] = AX0;
    r.GT[1] = 1;
    r.GT[3] = 2;
    r.GT[5] = -1;
    r.HasNoData = true;
    r.NoData = kToolboxNoData;
    // AValues is the function's own copy, so it can be changed here and moved into the raster
    // afterwards.
    for (double &v : AValues)
        if (std::isnan(v))
            v = kToolboxNoData;
    r.Values = std::move(AValues);
    const QString p = ADir.filePath(AName);
    gridgdal::Write("GS7BG", p, r);
    return p;
}

// Plays the user's part in the tool dialog once it is shown.
void toolboxToolsAnswerDialog(std::function<void(QDialog *)> AAnswer, int ATries = 3000)
{
    // The timer is queued before the action is triggered and fires inside the dialog's own event
    // loop. A modal window that is not a QDialog is left alone and polling goes on. AAnswer must
    // end the dialog itself, or the triggering call does not return.
    QTimer::singleShot(10, qApp, [AAnswer = std::move(AAnswer), ATries]() mutable {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            AAnswer(d);
            return;
        }
        if (ATries > 0)
            toolboxToolsAnswerDialog(std::move(AAnswer), ATries - 1);
    });
}

// Compares bare file names, without folders, so the listed files need distinct names. Returns -1
// if there is no match, which the tests also use to check that a result was listed.
int toolboxToolsRow(QListWidget *AList, const QString &AFile)
{
    for (int i = 0; i < AList->count(); ++i)
        if (QFileInfo(AList->item(i)->text()).fileName() == QFileInfo(AFile).fileName())
            return i;
    return -1;
}

// Replaces the selection by exactly these files, which must already be listed. The order of AFiles
// is not kept as an order of grids: the tests look in the dialog to see which grid came first, and
// switch if needed.
void toolboxToolsSelect(TfKalvoraToolBox &ATb, const QStringList &AFiles)
{
    ATb.ItemList()->clearSelection();
    for (const QString &f : AFiles)
        ATb.ItemList()->item(toolboxToolsRow(ATb.ItemList(), f))->setSelected(true);
}

// Turns the blank marker into NAN. As NAN never equals itself, callers must test with std::isnan
// before comparing values.
double toolboxToolsNode(const gridgdal::TRaster &ARaster, int ACol, int ARowFromTop)
{
    const double v = ARaster.At(ACol, ARowFromTop);
    return v >= 1.7e38 ? NAN : v;
}

} // namespace

TEST(ToolboxGridTools, GridMathThroughTheMenuWritesTheOperationOfTheTwoGrids)
{
    QTemporaryDir dir;
    // Answers the message boxes and the file choice for the user. Texts collects the messages
    // shown, and SetFileName sets the output file before the dialog runs.
    kvtest::TAnswers answers(TModalResult::mrOk);
    TfKalvoraToolBox tb;
    // Rows from the top: the first row of values is the northern one.
    const QString a = toolboxToolsGrid(dir, "a.grd", {10, 20, NAN, 40, 50, 60});
    // The zero under 20 provides the division by zero, and the blank lies under a real value of
    // the first grid, so blanks occur on each side at different nodes.
    const QString b = toolboxToolsGrid(dir, "b.grd", {1, 0, 3, NAN, 5, 6});
    const QString shifted = toolboxToolsGrid(dir, "c.grd", {1, 1, 1, 1, 1, 1}, 100);
    for (const QString &f : {a, b, shifted})
        tb.AddFile(f, false);
    tb.PrepareShow();
    QAction *math = tb.Action(QStringLiteral("aGridMath"));
    // One grid is not enough for a two-grid tool; the disabled action must give a reason in its
    // tooltip.
    toolboxToolsSelect(tb, {a});
    EXPECT_FALSE(math->isEnabled());
    EXPECT_FALSE(math->toolTip().isEmpty());
    toolboxToolsSelect(tb, {a, b});
    ASSERT_TRUE(math->isEnabled()) << math->toolTip().toStdString();

    // Code is the number in the radio button's name, and Switch tells whether the two grids are
    // swapped before the run.
    struct TCase
    {
        int Code;
        bool Switch;
        std::vector<double> Expected; // rows from the top; NAN blank
    };
    // The first node holds 10 and 1. Code 1 adds them to 11, code 2 after the switch subtracts the
    // first grid from the second, 1 - 10 = -9, and code 3 divides 10 / 1 = 10. The third and
    // fourth nodes are blank in one grid and so blank in every result.
    const TCase cases[] = {
        {1, false, {11, 20, NAN, NAN, 55, 66}},
        {2, true, {-9, -20, NAN, NAN, -45, -54}},
        {3, false, {10, NAN, NAN, NAN, 10, 10}}, // division by zero gives a blank
    };
    for (const TCase &c : cases) {
        // Each operation gets its own output file, so a result left by an earlier pass cannot
        // satisfy the existence check.
        const QString out = dir.filePath(QStringLiteral("math%1.grd").arg(c.Code));
        answers.SetFileName(out);
        toolboxToolsAnswerDialog([&](QDialog *d) {
            auto *dlg = qobject_cast<TfKalvoraToolBoxGridMath *>(d);
            ASSERT_NE(dlg, nullptr);
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Grid Math"));
            dlg->findChild<QRadioButton *>(QStringLiteral("rbOperation%1").arg(c.Code))->click();
            auto *sw = dlg->findChild<QPushButton *>(QStringLiteral("bSwitch"));
            // The order of the grids makes no difference to a sum, so the switch is offered for
            // the other two operations only.
            EXPECT_EQ(sw->isEnabled(), c.Code != 1);
            if (c.Switch)
                sw->click();
            // The dialog stays open after Execute, so Close is needed to let trigger() return.
            dlg->findChild<QPushButton *>(QStringLiteral("bExecute"))->click();
            dlg->findChild<QPushButton *>(QStringLiteral("bClose"))->click();
        });
        // Otherwise the completion message of the previous pass would satisfy the check below.
        answers.Texts.clear();
        // The previous pass added its result to the list, so the two inputs are selected afresh.
        toolboxToolsSelect(tb, {a, b});
        math->trigger();
        EXPECT_TRUE(answers.Texts.contains(QStringLiteral("Operation complete!"))) << c.Code;
        ASSERT_TRUE(QFileInfo::exists(out)) << c.Code;
        const gridgdal::TRaster r = gridgdal::Read(out);
        ASSERT_EQ(r.NX, 3);
        ASSERT_EQ(r.NY, 2);
        for (int i = 0; i < 6; ++i) {
            // Nodes are numbered row by row from the top, as in Expected: node 4 is column 1 of
            // the lower row.
            const double v = toolboxToolsNode(r, i % 3, i / 3), e = c.Expected[static_cast<std::size_t>(i)];
            if (std::isnan(e))
                EXPECT_TRUE(std::isnan(v)) << c.Code << " node " << i << " = " << v;
            else
                EXPECT_DOUBLE_EQ(v, e) << c.Code << " node " << i;
        }
        EXPECT_GE(toolboxToolsRow(tb.ItemList(), out), 0) << "the result is listed";
    }

    // Grids of different geometry: the dialog says so and cannot run.
    toolboxToolsSelect(tb, {a, shifted});
    // The action only needs two grids; their geometry, here an origin of 0 against 100, is judged
    // when the dialog opens.
    ASSERT_TRUE(math->isEnabled());
    // Starts as true so that the test also fails if the dialog never appears.
    bool executeEnabled = true;
    toolboxToolsAnswerDialog([&](QDialog *d) {
        executeEnabled = d->findChild<QPushButton *>(QStringLiteral("bExecute"))->isEnabled();
        d->reject();
    });
    answers.Texts.clear();
    math->trigger();
    EXPECT_FALSE(executeEnabled);
    EXPECT_TRUE(answers.Texts.contains(QStringLiteral("The 2 grids must have identical geometry")));
}

TEST(ToolboxGridTools, AdjustGridDifferenceThroughTheMenuKeepsTheLayerWithinTheLimits)
{
    QTemporaryDir dir;
    kvtest::TAnswers answers(TModalResult::mrOk);
    TfKalvoraToolBox tb;
    // Each pair of nodes covers one case: too close, too far apart, lower grid above the upper
    // one, within the limits, and a blank in either grid.
    const QString upper = toolboxToolsGrid(dir, "upper.grd", {10, 10, 10, 10, NAN, 10});
    const QString lower = toolboxToolsGrid(dir, "lower.grd", {9.5, 2, 11, 5, 5, NAN});
    for (const QString &f : {upper, lower})
        tb.AddFile(f, false);
    tb.PrepareShow();
    toolboxToolsSelect(tb, {upper, lower});
    QAction *diff = tb.Action(QStringLiteral("aGridDifference"));
    ASSERT_TRUE(diff->isEnabled()) << diff->toolTip().toStdString();

    // Validation first, then min 1 and max 6 with the lower grid changed.
    const QString out = dir.filePath(QStringLiteral("lower_adj.grd"));
    // The result goes to a new file, which lets the end of the test check that lower.grd itself is
    // unchanged.
    answers.SetFileName(out);
    QString firstLabel, secondLabel;
    toolboxToolsAnswerDialog([&](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Adjust Grid Difference"));
        auto *dlg = qobject_cast<TfKalvoraToolBoxGridDifference *>(d);
        ASSERT_NE(dlg, nullptr);
        // The toolbox lists the grids by name; make upper.grd the higher one.
        if (QFileInfo(dlg->ItemUpper()->FileName()).fileName() != QStringLiteral("upper.grd"))
            dlg->findChild<QPushButton *>(QStringLiteral("bSwitch"))->click();
        // The captions are read after the possible switch, in the state in which the tool is going
        // to run.
        const QList<QLabel *> labels = d->findChildren<QLabel *>();
        for (QLabel *l : labels) {
            if (l->text().startsWith(QStringLiteral("Grid 1")))
                firstLabel = l->text();
            if (l->text().startsWith(QStringLiteral("Grid 2")))
                secondLabel = l->text();
        }
        auto *exec = d->findChild<QPushButton *>(QStringLiteral("bExecute"));
        // A refused run leaves the dialog open, so one dialog can take all three clicks. Their
        // messages arrive in order, which is why Texts[0] and Texts[1] can be checked by position.
        exec->click(); // nothing set
        d->findChild<QCheckBox *>(QStringLiteral("cbMin"))->setChecked(true);
        d->findChild<QCheckBox *>(QStringLiteral("cbMax"))->setChecked(true);
        // Min 7 with max 6 is a contradiction; lowering min to 1 afterwards makes the pair valid
        // without touching max.
        d->findChild<QDoubleSpinBox *>(QStringLiteral("seMin"))->setValue(7);
        d->findChild<QDoubleSpinBox *>(QStringLiteral("seMax"))->setValue(6);
        exec->click(); // max below min
        d->findChild<QDoubleSpinBox *>(QStringLiteral("seMin"))->setValue(1);
        exec->click();
        d->findChild<QPushButton *>(QStringLiteral("bClose"))->click();
    });
    diff->trigger();
    // Two refusals and the completion message make at least three. The assertion also protects the
    // indexing below.
    ASSERT_GE(answers.Texts.size(), 3);
    EXPECT_EQ(answers.Texts[0], QStringLiteral("Min or max difference condition has not been set"));
    EXPECT_EQ(answers.Texts[1], QStringLiteral("Max difference must be larger than min difference"));
    EXPECT_TRUE(answers.Texts.contains(QStringLiteral("Operation complete!")));
    EXPECT_EQ(firstLabel, QStringLiteral("Grid 1 (higher elevation):"));
    EXPECT_EQ(secondLabel, QStringLiteral("Grid 2 (lower elevation, modify):"));
    ASSERT_TRUE(QFileInfo::exists(out));
    const gridgdal::TRaster r = gridgdal::Read(out);
    // 9.5 is 0.5 below: moved to 1 below; 2 is 8 below: moved up to 6 below;
    // 11 lies above the higher grid (d = -1): moved to 1 below; a blank on either side stays.
    const double expected[] = {9, 4, 9, 5, 5, NAN};
    // The difference is upper minus lower and must end up between 1 and 6. The fourth node has 10
    // - 5 = 5 and stays at 5; the fifth also keeps its 5, because the upper grid is blank there.
    for (int i = 0; i < 6; ++i) {
        const double v = toolboxToolsNode(r, i % 3, i / 3);
        if (std::isnan(expected[i]))
            EXPECT_TRUE(std::isnan(v)) << i;
        else
            EXPECT_DOUBLE_EQ(v, expected[i]) << i;
    }
    const gridgdal::TRaster src = gridgdal::Read(lower);
    EXPECT_DOUBLE_EQ(src.At(0, 0), 9.5) << "the source grid is only read";
}

// A grid of many rows from two files read a block of rows at a time: a
// Surfer 7 grid and a Surfer 6 (single-precision) one, combined under the
// single-precision setting; then written over its own first grid, which is
// read while it is replaced.
TEST(ToolboxGridTools, GridMathOfBigGridsReadsTheFilesRowByRowAsTheGridsHoldThem)
{
    QTemporaryDir dir;
    kvtest::TAnswers answers(TModalResult::mrOk);
    // Set up before the toolbox is created and kept until the test ends, so that the tools work
    // under the single-precision setting chosen here.
    TekKalvoraGlobal global(QStringLiteral("ToolboxGridMathRowsTest"), dir.filePath(QStringLiteral("tmp")));
    global.SetAppType(TAppType::atToolbox);
    global.SetGridValueTypeTB(TGridValueType::gvtSingle);
    // 1,350,000 nodes in each grid.
    const int nx = 1500, ny = 900; // several blocks of rows
    gridgdal::TRaster ra, rb;
    for (gridgdal::TRaster *r : {&ra, &rb}) {
        r->NX = nx;
        r->NY = ny;
        r->GT[0] = 1000;
        r->GT[1] = 5;
        r->GT[3] = 9000;
        r->GT[5] = -5;
        r->HasNoData = true;
        r->NoData = kToolboxNoData;
        r->Values.resize(static_cast<std::size_t>(nx) * ny);
    }
    // The blanks fall at multiples of 101 in one grid and of 89 in the other, so they mostly hit
    // different nodes and coincide only at every 8989th. Neither 0.1 nor 1/3 is exact in binary,
    // so single and double precision give different results. In the second grid i / nx is an
    // integer division that yields the row number, so a block read from the wrong row shifts the
    // difference by whole units.
    for (std::size_t i = 0; i < ra.Values.size(); ++i) {
        ra.Values[i] = i % 101 == 0 ? kToolboxNoData : 0.1 + 0.001 * static_cast<double>(i % 7919);
        rb.Values[i] = i % 89 == 0 ? kToolboxNoData : 1.0 / 3.0 + static_cast<double>(i / nx);
    }
    const QString a = dir.filePath(QStringLiteral("a.grd")), b = dir.filePath(QStringLiteral("b.grd"));
    gridgdal::Write("GS7BG", a, ra);
    // This file stores Float32, so its values are already rounded on disk.
    gridgdal::Write("GSBG", b, rb, GDT_Float32);
    TfKalvoraToolBox tb;
    for (const QString &f : {a, b})
        tb.AddFile(f, false);
    tb.PrepareShow();
    // The node values as the single-precision grids hold them.
    const auto held = [](const gridgdal::TRaster &AR, std::size_t AI) {
        // Rounds to float and widens again, since the expected difference is taken in double from
        // two single-precision operands. For example 0.1 becomes about 0.1000000015. Blanks become
        // NAN, which then carries through the subtraction.
        return AR.Values[AI] >= 1.7e38 ? NAN : static_cast<double>(static_cast<float>(AR.Values[AI]));
    };
    // The first grid's own file comes last because that pass replaces an input. The expected
    // values are computed from ra and rb in memory, so overwriting the file does not disturb them.
    for (const QString &out : {dir.filePath(QStringLiteral("sum.grd")), a}) {
        answers.SetFileName(out);
        answers.Texts.clear();
        toolboxToolsAnswerDialog([&](QDialog *d) {
            // Subtraction depends on the order of the grids, so a.grd must be Grid 1; the switch
            // below is clicked only if the dialog opened the other way round.
            d->findChild<QRadioButton *>(QStringLiteral("rbOperation2"))->click();
            auto *dlg = qobject_cast<TfKalvoraToolBoxGridMath *>(d);
            ASSERT_NE(dlg, nullptr);
            if (QFileInfo(dlg->findChild<QLineEdit *>(QStringLiteral("leGrid1"))->text()).fileName()
                != QStringLiteral("a.grd"))
                dlg->findChild<QPushButton *>(QStringLiteral("bSwitch"))->click();
            dlg->findChild<QPushButton *>(QStringLiteral("bExecute"))->click();
            dlg->findChild<QPushButton *>(QStringLiteral("bClose"))->click();
        });
        toolboxToolsSelect(tb, {a, b});
        tb.Action(QStringLiteral("aGridMath"))->trigger();
        EXPECT_TRUE(answers.Texts.contains(QStringLiteral("Operation complete!")))
            << answers.Texts.join('|').toStdString();
        const gridgdal::TRaster r = gridgdal::Read(out);
        ASSERT_EQ(r.NX, nx);
        ASSERT_EQ(r.NY, ny);
        EXPECT_DOUBLE_EQ(r.GT[1], 5);
        EXPECT_DOUBLE_EQ(r.GT[0], 1000);
        EXPECT_DOUBLE_EQ(r.GT[3], 9000);
        // Mismatches are counted and checked once, as a failure message for every node could run
        // to over a million.
        int wrong = 0;
        // The range starts inverted, so the first node that is not blank sets both ends.
        double mn = 1e100, mx = -1e100;
        for (std::size_t i = 0; i < r.Values.size(); ++i) {
            const double e = held(ra, i) - held(rb, i);
            const double v = r.Values[i] >= 1.7e38 ? NAN : r.Values[i];
            if (!std::isnan(e)) {
                mn = std::min(mn, e);
                mx = std::max(mx, e);
            }
            // A node is wrong if just one side is blank, or if both have values that differ at
            // all. No tolerance is allowed, so a result rounded in another way is noticed.
            if (std::isnan(e) != std::isnan(v) || (!std::isnan(e) && v != e))
                ++wrong;
        }
        EXPECT_EQ(wrong, 0) << out.toStdString();
        // The header's value range is that of the nodes written.
        TGrid header(out, true, TGridValueType::gvtDouble);
        // mn and mx come from the expected differences, not from the values read back, so the
        // header is checked independently of the nodes.
        EXPECT_DOUBLE_EQ(header.MinValue(), mn);
        EXPECT_DOUBLE_EQ(header.MaxValue(), mx);
    }
}

// "Grid Math..." names its operations alike: the two ways of combining
// vulnerability maps differ in what they do with blanks, not in capitals.
TEST(ToolboxGridTools, GridMathNamesItsOperationsAlike)
{
    QTemporaryDir dir;
    kvtest::TAnswers answers(TModalResult::mrOk);
    TfKalvoraToolBox tb;
    const QString a = toolboxToolsGrid(dir, "a.grd", {10, 20, 30, 40, 50, 60});
    const QString b = toolboxToolsGrid(dir, "b.grd", {1, 2, 3, 4, 5, 6});
    for (const QString &f : {a, b})
        tb.AddFile(f, false);
    tb.PrepareShow();
    toolboxToolsSelect(tb, {a, b});
    QAction *math = tb.Action(QStringLiteral("aGridMath"));
    ASSERT_TRUE(math->isEnabled()) << math->toolTip().toStdString();
    QStringList shown;
    toolboxToolsAnswerDialog([&](QDialog *d) {
        // A missing button is skipped, which leaves the list short and fails the size check before
        // any indexing. With all six present, code 5 is shown[4] and code 6 is shown[5].
        for (int code = 1; code <= 6; ++code)
            if (auto *rb = d->findChild<QRadioButton *>(QStringLiteral("rbOperation%1").arg(code)))
                shown << rb->text();
        // The dialog is left without Execute, so this test needs no output file name.
        d->reject();
    });
    math->trigger();
    ASSERT_EQ(shown.size(), 6);
    EXPECT_EQ(shown[4], QStringLiteral("Combine Aquifer Vulnerability Maps"));
    EXPECT_EQ(shown[5], QStringLiteral("Combine Aquifer Vulnerability Maps Including NaNs"));
}
