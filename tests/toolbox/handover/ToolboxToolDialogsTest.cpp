// The toolbox's grid tools through its "Operations" menu: value operations,
// resample and mosaic (against gdalwarp), polyline simplification, the Stop
// button of a long run, the question before an input grid is replaced, and
// the value-type conversion with its interval table and symbol choice.
#include "../../shared/GridGdal.h"
#include "TestAnswers.h"
#include "TestUtils.h"
#include "ekKalvoraToolBox.h"
#include "ekKalvoraToolBoxGridExportType.h"
#include "ekKalvoraToolBoxGridResample.h"
#include "ekTatukDialogs.h"
#include "kvFormatSettings.h"
#include "kvGridGeometryFrame.h"
#include "qmGrid.h"
#include "kvKalvoraGlobal.h"
#include "qmRegistry.h"
#include "qmSymbols.h"
#include "qmSymbolsEditor.h"
#include "qmTextEditor.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <vector>

namespace {

// The blank marker put into the test grids. Checks on grids read back mostly test for at least
// 1.7e38 instead of equality, so a blank that was rounded a little on its way through a file is
// still recognised.
constexpr double kToolDlgNoData = 1.70141e38;

// An NX x NY GDAL grid of spacing 10 with its lower left node at (AX0, AY0);
// NAN values become blanks; rows from the top.
QString toolDlgGrid(const QTemporaryDir &ADir, const QString &AName, int ANX, int ANY, std::vector<double> AValues,
                    double AX0 = 0, double AY0 = 0)
{
    gridgdal::TRaster r;
    r.NX = ANX;
    r.NY = ANY;
    // A geotransform gives the outer corner of the corner cell, whereas the nodes are cell
    // centres. With a spacing of 10 the west edge therefore lies 5 to the left of the first node.
    r.GT[0] = AX0 - 5;
    r.GT[1] = 10;
    // The north edge, half a cell above the top row. For six rows from AY0 = 0 it is 0 + 50 + 5 =
    // 55, and the centre of the last row comes out at 55 - 50 - 5 = 0, which is AY0 again.
    r.GT[3] = AY0 + (ANY - 1) * 10 + 5;
    r.GT[5] = -10;
    r.HasNoData = true;
    r.NoData = kToolDlgNoData;
    // AValues is the function's own copy, so replacing the NANs here leaves the caller's vector as
    // it was and lets the copy be moved into the raster afterwards.
    for (double &v : AValues)
        if (std::isnan(v))
            v = kToolDlgNoData;
    r.Values = std::move(AValues);
    const QString p = ADir.filePath(AName);
    gridgdal::Write("GS7BG", p, r);
    return p;
}

// Runs AAnswer on the active modal dialog. It has to be armed before trigger(), which returns when
// the dialog has closed; the answer then runs inside the dialog's event loop, while the test's
// locals it captures by reference are still alive. It looks every 10 ms, about 30 seconds with the
// default, and then gives up without calling AAnswer, so tests notice a dialog that never came by
// values that were not set.
void toolDlgAnswer(std::function<void(QDialog *)> AAnswer, int ATries = 3000)
{
    // The callback is moved from one try to the next instead of being copied, which is why the
    // lambda is mutable.
    QTimer::singleShot(10, qApp, [AAnswer = std::move(AAnswer), ATries]() mutable {
        if (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            AAnswer(d);
            return;
        }
        if (ATries > 0)
            toolDlgAnswer(std::move(AAnswer), ATries - 1);
    });
}

// Compares file names without their folders, so two listed files of the same name in different
// folders cannot be told apart: the first one is returned. -1 means that the file is not listed,
// and several tests use that to check whether a result was added.
int toolDlgRow(QListWidget *AList, const QString &AFile)
{
    for (int i = 0; i < AList->count(); ++i)
        if (QFileInfo(AList->item(i)->text()).fileName() == QFileInfo(AFile).fileName())
            return i;
    return -1;
}

// Replaces the current selection with the given files. Each of them must be in the list already,
// because the row found is used directly to reach the item; the tests therefore call it after
// AddFile() and PrepareShow().
void toolDlgSelect(TfKalvoraToolBox &ATb, const QStringList &AFiles)
{
    ATb.ItemList()->clearSelection();
    for (const QString &f : AFiles)
        ATb.ItemList()->item(toolDlgRow(ATb.ItemList(), f))->setSelected(true);
}

// Finds the button by its object name, so the tests depend on the names given in the forms and not
// on captions. The result is null when the dialog has no such button.
QPushButton *toolDlgButton(QDialog *ADialog, const char *AName)
{
    return ADialog->findChild<QPushButton *>(QString::fromLatin1(AName));
}

} // namespace

// Two runs of the same dialog: the first writes to a new name and its numbers are checked, the
// second names the input itself as the output and must leave that file unchanged.
TEST(ToolboxToolDialogs, ValueOperationsThroughTheMenuAndNoSilentReplacingOfTheInput)
{
    QTemporaryDir dir;
    kvtest::TAnswers answers(TModalResult::mrOk);
    TfKalvoraToolBox tb;
    const QString a = toolDlgGrid(dir, "a.grd", 3, 2, {10, 20, NAN, 40, 50, 60});
    const QString b = toolDlgGrid(dir, "b.grd", 3, 2, {1, 1, 1, 1, 1, 1});
    tb.AddFile(a, false);
    tb.AddFile(b, false);
    tb.PrepareShow();
    QAction *ops = tb.Action(QStringLiteral("aGridValueOperations"));
    // With two grids selected the operation must be off, and its tip must say what it needs.
    // Reducing the selection to one grid then has to enable it without anything else being
    // changed.
    toolDlgSelect(tb, {a, b});
    EXPECT_FALSE(ops->isEnabled());
    EXPECT_TRUE(ops->toolTip().startsWith(QStringLiteral("Select one 2D or 3D grid"))) << ops->toolTip().toStdString();
    toolDlgSelect(tb, {a});
    ASSERT_TRUE(ops->isEnabled()) << ops->toolTip().toStdString();

    const QString out = dir.filePath(QStringLiteral("a_plus.grd"));
    // Set before trigger(), because the whole dialog run, including the request for an output
    // name, takes place inside that call.
    answers.SetFileName(out);
    QStringList entries;
    QString nodes;
    // Both flags start with the value that fails the checks below, so they also fail if the answer
    // never ran.
    bool valueEnabledForNone = true, blanksEnabledForAdd = true;
    toolDlgAnswer([&](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Grid Value Operations"));
        auto *op = d->findChild<QComboBox *>(QStringLiteral("cboOperation"));
        for (int i = 0; i < op->count(); ++i)
            entries << op->itemText(i);
        // Read before an operation is chosen: with "(none)" there is nothing a value could apply
        // to. The entries and the node count are taken in the same state, before setCurrentText()
        // changes the controls.
        valueEnabledForNone = d->findChild<QDoubleSpinBox *>(QStringLiteral("seValue"))->isEnabled();
        nodes = d->findChild<QLabel *>(QStringLiteral("lSmoothNodes"))->text();
        op->setCurrentText(QStringLiteral("Add Fixed Value"));
        blanksEnabledForAdd = d->findChild<QWidget *>(QStringLiteral("cbApplyToBlanks"))->isEnabled();
        d->findChild<QDoubleSpinBox *>(QStringLiteral("seValue"))->setValue(1.5);
        toolDlgButton(d, "bExecute")->click();
        // The Close click ends the modal loop. Without it trigger() would not return if the dialog
        // stays open after a run.
        toolDlgButton(d, "bClose")->click();
    });
    ops->trigger();
    EXPECT_EQ(entries, (QStringList{"(none)", "Set Value", "Add Fixed Value", "Multiply With Value", "Blank Above",
                                    "Blank Below", "Fill Blanks", "Smooth"}));
    EXPECT_FALSE(valueEnabledForNone);
    EXPECT_FALSE(blanksEnabledForAdd);
    EXPECT_EQ(nodes, QStringLiteral("Nodes: 9"));
    EXPECT_TRUE(answers.Texts.contains(QStringLiteral("Operation complete!")));
    ASSERT_TRUE(QFileInfo::exists(out));
    const gridgdal::TRaster r = gridgdal::Read(out);
    // Each value is raised by 1.5, for example 10 to 11.5, and the blank third node stays blank
    // instead of becoming a number.
    const double expected[] = {11.5, 21.5, NAN, 41.5, 51.5, 61.5};
    for (int i = 0; i < 6; ++i) {
        const double v = r.Values[static_cast<std::size_t>(i)];
        if (std::isnan(expected[i]))
            EXPECT_GE(v, 1.7e38) << i;
        else
            EXPECT_DOUBLE_EQ(v, expected[i]) << i;
    }
    EXPECT_GE(toolDlgRow(tb.ItemList(), out), 0) << "the result is listed";

    // Naming the input grid as the result asks first; declining leaves it as it was.
    answers.Texts.clear();
    // The chosen output is now the input grid, and the file's bytes are kept for a comparison
    // after the run.
    answers.SetFileName(a);
    const QByteArray before = kvtest::readFile(a);
    toolDlgSelect(tb, {a});
    toolDlgAnswer([&](QDialog *d) {
        d->findChild<QComboBox *>(QStringLiteral("cboOperation"))
            ->setCurrentText(QStringLiteral("Multiply With Value"));
        d->findChild<QDoubleSpinBox *>(QStringLiteral("seValue"))->setValue(3);
        toolDlgButton(d, "bExecute")->click();
        toolDlgButton(d, "bClose")->click();
    });
    ops->trigger();
    ASSERT_FALSE(answers.Texts.isEmpty());
    // The question must be the first message, since a warning that comes after the file was
    // written would be of no use. The missing "Operation complete!" and the unchanged bytes then
    // show that the run ended there.
    EXPECT_TRUE(answers.Texts.front().contains(QStringLiteral("input grid"))) << answers.Texts.front().toStdString();
    EXPECT_FALSE(answers.Texts.contains(QStringLiteral("Operation complete!")));
    EXPECT_EQ(kvtest::readFile(a), before);
}

// The two grids overlap in part and have blanks in different places, so the comparison covers
// nodes with one source, with two, with a blank on top and with none at all.
TEST(ToolboxToolDialogs, ResampleAndMosaicThroughTheMenuMatchesGdalwarp)
{
    if (!kvtest::haveProgram(QStringLiteral("gdalwarp")))
        GTEST_SKIP() << "needs gdalwarp";
    QTemporaryDir dir;
    kvtest::TAnswers answers(TModalResult::mrOk);
    TfKalvoraToolBox tb;
    // Grid a holds 100 and more, grid b zero and less, so a value in the mosaic shows at once
    // which grid it came from. The blanks fall on indexes 3, 10, 17 and so on in a, and on 1, 6,
    // 11 and so on in b.
    std::vector<double> va(8 * 6), vb(8 * 6);
    for (std::size_t i = 0; i < va.size(); ++i) {
        va[i] = i % 7 == 3 ? NAN : 100 + static_cast<double>(i);
        vb[i] = i % 5 == 1 ? NAN : -static_cast<double>(i);
    }
    const QString a = toolDlgGrid(dir, "mosaic_a.grd", 8, 6, va, 0, 0);
    // Shifted by 40 and 30, that is four columns and three rows. Grid a has nodes from 0 to 70 and
    // 0 to 50, grid b from 40 to 110 and 30 to 80, so they share 4 x 3 = 12 nodes.
    const QString b = toolDlgGrid(dir, "mosaic_b.grd", 8, 6, vb, 40, 30);
    tb.AddFile(a, false);
    tb.AddFile(b, false);
    tb.PrepareShow();
    QAction *resample = tb.Action(QStringLiteral("aGridResample"));
    toolDlgSelect(tb, {a, b});
    ASSERT_TRUE(resample->isEnabled()) << resample->toolTip().toStdString();

    const QString out = dir.filePath(QStringLiteral("mosaic.grd"));
    answers.SetFileName(out);
    QStringList listed;
    bool methodEnabled = false;
    toolDlgAnswer([&](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Resample and Mosaic Grids"));
        auto *grids = d->findChild<QTableWidget *>(QStringLiteral("sgGrids"));
        for (int i = 0; i < grids->rowCount(); ++i)
            listed << QFileInfo(grids->item(i, 1)->text()).fileName();
        methodEnabled = d->findChild<QWidget *>(QStringLiteral("rgMethod"))->isEnabled();
        // With this method the order of the list decides which grid wins where both have values,
        // so the order is read and put right before Execute is clicked.
        d->findChild<QRadioButton *>(QStringLiteral("rbMethodTop"))->click();
        // mosaic_a.grd first: it wins where both grids have values.
        if (listed.value(0) != QStringLiteral("mosaic_a.grd")) {
            grids->selectRow(0);
            d->findChild<QAction *>(QStringLiteral("aMoveDown"))->trigger();
        }
        // The box around both grids reaches from 0 to 110 and from 0 to 80. With 12 and 9 nodes
        // the spacing is 10 again and the output nodes fall exactly on source nodes, so no
        // rounding to a neighbour can blur the comparison.
        d->findChild<QAction *>(QStringLiteral("aBoundingBox"))->trigger();
        auto *frame = d->findChild<TfrKalvoraGridGeometry *>(QStringLiteral("frGridGeometry"));
        frame->eNodesX->setValue(12);
        frame->eNodesY->setValue(9);
        toolDlgButton(d, "bExecute")->click();
        toolDlgButton(d, "bClose")->click();
    });
    resample->trigger();
    EXPECT_EQ(listed.size(), 2);
    EXPECT_TRUE(methodEnabled);
    EXPECT_TRUE(answers.Texts.contains(QStringLiteral("Operation complete!")));
    ASSERT_TRUE(QFileInfo::exists(out));
    // The size is asserted before any node is compared, because the loop below pairs both rasters
    // by index.
    const gridgdal::TRaster ours = gridgdal::Read(out);
    ASSERT_EQ(ours.NX, 12);
    ASSERT_EQ(ours.NY, 9);
    // gdalwarp draws the later file on top: the reversed list.
    const QString warped = dir.filePath(QStringLiteral("mosaic.tif"));
    QString log;
    ASSERT_EQ(
        kvtest::runProgram(QStringLiteral("gdalwarp"),
                           {QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("near"), QStringLiteral("-te"),
                            QStringLiteral("-5"), QStringLiteral("-5"), QStringLiteral("115"), QStringLiteral("85"),
                            QStringLiteral("-ts"), QStringLiteral("12"), QStringLiteral("9"),
                            QStringLiteral("-dstnodata"), QStringLiteral("1.70141e38"), b, a, warped},
                           &log),
        0)
        << log.toStdString();
    // The extent given to gdalwarp lies half a cell outside the outer nodes: from -5 to 115 is
    // 120, which makes 12 cells of 10 with their centres on the nodes 0 to 110.
    const gridgdal::TRaster w = gridgdal::Read(warped);
    int values = 0;
    for (std::size_t i = 0; i < ours.Values.size(); ++i) {
        // Blanks have to agree in both directions; values are compared only where both files have
        // one, so a blank marker never enters the comparison of numbers.
        const bool ob = ours.Values[i] >= 1.7e38, wb = w.Values[i] >= 1.7e38;
        EXPECT_EQ(ob, wb) << "node " << i;
        if (!ob && !wb) {
            EXPECT_DOUBLE_EQ(ours.Values[i], w.Values[i]) << "node " << i;
            ++values;
        }
    }
    // Guards against a comparison of mostly blank nodes. The grids cover 48 + 48 - 12 = 84 nodes
    // and hold 7 + 10 blanks, so at least 67 nodes must have a value.
    EXPECT_GT(values, 60);
}

// "Resample and Mosaic Grids" fits a screen of 1600 x 1000 with its frame.
// The grid geometry frame of Resample in the toolbox: no scene to take the
// extent of ("Scene Extent" disabled, saying why), the Z row disabled for a
// 2D result, and the grid's size in the program-wide number format.
TEST(ToolboxToolDialogs, ResampleGridGeometryHasNoSceneExtentAndShowsSizesInTheProgramFormat)
{
    QTemporaryDir dir;
    kvtest::TAnswers answers(TModalResult::mrOk);
    // The global object and its application type are set up before the toolbox is built; the
    // checks on "Scene Extent" below are meant for the toolbox type.
    TekKalvoraGlobal global(QStringLiteral("ToolboxResampleGeometryTest"), dir.filePath(QStringLiteral("tmp")));
    global.SetAppType(TAppType::atToolbox);
    const TScopedDecimalSeparator comma(QLatin1Char(','));
    TfKalvoraToolBox tb;
    const QString a = toolDlgGrid(dir, "geometry_a.grd", 8, 6, std::vector<double>(8 * 6, 1.5), 0, 0);
    tb.AddFile(a, false);
    tb.PrepareShow();
    toolDlgSelect(tb, {a});
    // Set inside the answer once the frame was found. An ASSERT in the lambda leaves the lambda
    // and not the test, so the check after trigger() is what shows that the body ran.
    bool seen = false;
    toolDlgAnswer([&](QDialog *d) {
        auto *frame = d->findChild<TfrKalvoraGridGeometry *>(QStringLiteral("frGridGeometry"));
        ASSERT_NE(frame, nullptr);
        seen = true;
        EXPECT_FALSE(frame->bSceneExtent->isEnabled());
        EXPECT_FALSE(frame->bSceneExtent->toolTip().isEmpty());
        // The list's element type is written out because labels and spin boxes have different
        // pointer types, from which a plain braced list could not deduce a common one.
        for (QWidget *z : std::initializer_list<QWidget *>{frame->lZ, frame->lZMax, frame->lZSpacing, frame->lZNodes,
                                                           frame->eMinZ, frame->eNodesZ})
            EXPECT_FALSE(z->isEnabled()) << z->objectName().toStdString();
        // The width follows from the two X limits: 1000.5 - 0 is shown with two decimals and the
        // comma set above, as "1000,50". A label that used the system locale could show a point
        // instead.
        frame->eMinX->setValue(0);
        frame->eMaxX->setValue(1000.5);
        EXPECT_EQ(frame->lWidth->text(), QStringLiteral("Width (X): 1000,50"));
        toolDlgButton(d, "bClose")->click();
    });
    tb.Action(QStringLiteral("aGridResample"))->trigger();
    EXPECT_TRUE(seen);
}

TEST(ToolboxToolDialogs, ResampleFitsA1600By1000Screen)
{
    QTemporaryDir dir;
    kvtest::TAnswers answers(TModalResult::mrOk);
    TfKalvoraToolBox tb;
    const std::vector<double> v(8 * 6, 1.0);
    const QString a = toolDlgGrid(dir, "fit_a.grd", 8, 6, v, 0, 0);
    tb.AddFile(a, false);
    tb.PrepareShow();
    QAction *resample = tb.Action(QStringLiteral("aGridResample"));
    toolDlgSelect(tb, {a});
    ASSERT_TRUE(resample->isEnabled()) << resample->toolTip().toStdString();
    // A default QSize is invalid, so the isValid() check below also tells whether the answer ran
    // at all.
    QSize needed, shown;
    toolDlgAnswer([&](QDialog *d) {
        needed = d->minimumSizeHint();
        shown = d->size();
        toolDlgButton(d, "bClose")->click();
    });
    resample->trigger();
    ASSERT_TRUE(needed.isValid());
    // 20 pixels of the width and 80 of the height are kept free around the dialog, which leaves
    // 1580 x 920. Both the minimum and the shown height have to fit, since a dialog may open
    // taller than it needs to be.
    EXPECT_LE(needed.width(), 1600 - 20);
    EXPECT_LE(needed.height(), 1000 - 80);
    EXPECT_LE(shown.height(), 1000 - 80);
}

// The nodes of the output that lie in the cells of the source's edge nodes
// get their values: an output over the source's whole cell extent against
// gdalwarp, and the geometry of "Selected Grid" made coarser, which has no
// blank node on a source without blanks.
TEST(ToolboxToolDialogs, ResampleFillsTheOuterNodesTheSourceCovers)
{
    if (!kvtest::haveProgram(QStringLiteral("gdalwarp")))
        GTEST_SKIP() << "needs gdalwarp";
    QTemporaryDir dir;
    kvtest::TAnswers answers(TModalResult::mrOk);
    TfKalvoraToolBox tb;
    // The grid has 40 x 30 nodes at large coordinates with five decimals. The dialog rounds such
    // limits, so the test must work with what the dialog holds and not with these constants.
    const int nx = 40, ny = 30;
    const double x0 = 571234.56789, y0 = 6123456.78901;
    std::vector<double> v(static_cast<std::size_t>(nx) * ny);
    // Values lie between 30 and 80 and none is blank, so a blank in the output can only come from
    // the resampling. Neighbouring nodes differ, which makes a shift by one node visible.
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = 50 + std::sin(static_cast<double>(i) * 0.37) * 20 + static_cast<double>(i % 11);
    const QString src = toolDlgGrid(dir, "ring.grd", nx, ny, v, x0, y0);
    tb.AddFile(src, false);
    tb.PrepareShow();
    toolDlgSelect(tb, {src});
    QAction *resample = tb.Action(QStringLiteral("aGridResample"));
    ASSERT_TRUE(resample->isEnabled()) << resample->toolTip().toStdString();
    const double maxX = x0 + (nx - 1) * 10, maxY = y0 + (ny - 1) * 10;
    // The output's geometry, set in the dialog.
    const struct
    {
        const char *What;
        std::function<void(TfrKalvoraGridGeometry *, QDialog *)> Geometry;
        int NX, NY;
        bool AgainstGdal;
    } cases[] = {
        {"finer, over the source's cells",
         [&](TfrKalvoraGridGeometry *f, QDialog *) {
             // The limits are moved out by 4, less than the half cell of 5. The outer output nodes
             // thus lie beyond the source's nodes but still inside their cells, and must get
             // values. The width of 390 + 8 = 398 over 44 steps gives a spacing of about 9.05.
             f->eMinX->setValue(x0 - 4);
             f->eMaxX->setValue(maxX + 4);
             f->eMinY->setValue(y0 - 4);
             f->eMaxY->setValue(maxY + 4);
             f->eNodesX->setValue(45);
             f->eNodesY->setValue(34);
         },
         45, 34, true},
        {"coarser, from the selected grid",
         [](TfrKalvoraGridGeometry *f, QDialog *d) {
             // The row must be selected first, because the action takes the geometry of the
             // selected grid.
             d->findChild<QTableWidget *>(QStringLiteral("sgGrids"))->selectRow(0);
             d->findChild<QAction *>(QStringLiteral("aSelectedGeometry"))->trigger();
             // The node counts are changed after the action, which sets the geometry. The extent
             // stays at 390, so 20 nodes give a spacing of 390 / 19, about 20.5, roughly twice the
             // source's.
             f->eNodesX->setValue(20);
             f->eNodesY->setValue(15);
         },
         20, 15, false},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        // The number is raised here once per case and used again for the gdalwarp file below, so
        // the outputs of the two cases do not meet.
        const QString out = dir.filePath(QStringLiteral("ring_%1.grd").arg(++n));
        answers.SetFileName(out);
        double minX = 0, minY = 0, outMaxX = 0, outMaxY = 0;
        toolDlgAnswer([&](QDialog *d) {
            auto *frame = d->findChild<TfrKalvoraGridGeometry *>(QStringLiteral("frGridGeometry"));
            c.Geometry(frame, d);
            // Read back from the controls after the geometry was set, because a spin box keeps a
            // limited number of decimals. gdalwarp has to be given the extent that was really
            // used, or nearest neighbours could differ at cell borders.
            minX = frame->eMinX->value();
            minY = frame->eMinY->value();
            outMaxX = frame->eMaxX->value();
            outMaxY = frame->eMaxY->value();
            toolDlgButton(d, "bExecute")->click();
            toolDlgButton(d, "bClose")->click();
        });
        resample->trigger();
        ASSERT_TRUE(QFileInfo::exists(out));
        const gridgdal::TRaster ours = gridgdal::Read(out);
        ASSERT_EQ(ours.NX, c.NX);
        ASSERT_EQ(ours.NY, c.NY);
        // Counts the nodes that hold the blank marker; each comparison adds 0 or 1.
        int blanks = 0;
        for (double o : ours.Values)
            blanks += o >= 1.7e38;
        EXPECT_EQ(blanks, 0) << "every output node lies in a source cell";
        if (!c.AgainstGdal) {
            // The corner nodes lie on the source's corner nodes (the extent as
            // the dialog shows it, to four decimals).
            EXPECT_NEAR(ours.At(0, c.NY - 1), v[static_cast<std::size_t>((ny - 1) * nx)], 1e-3);
            EXPECT_NEAR(ours.At(c.NX - 1, 0), v[static_cast<std::size_t>(nx - 1)], 1e-3);
            continue;
        }
        // The dialog's limits are node positions, while -te takes cell edges. Half a spacing is
        // therefore added on every side, so that gdalwarp's cell centres fall on the output nodes.
        const double dx = (outMaxX - minX) / (c.NX - 1), dy = (outMaxY - minY) / (c.NY - 1);
        // Fixed notation with six decimals, so a coordinate in the millions reaches the command
        // line without an exponent and without lost digits.
        auto num = [](double d) { return QString::number(d, 'f', 6); };
        const QString warped = dir.filePath(QStringLiteral("ring_%1.tif").arg(n));
        QString log;
        ASSERT_EQ(kvtest::runProgram(QStringLiteral("gdalwarp"),
                                     {QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("near"),
                                      QStringLiteral("-te"), num(minX - dx / 2), num(minY - dy / 2),
                                      num(outMaxX + dx / 2), num(outMaxY + dy / 2), QStringLiteral("-ts"),
                                      QString::number(c.NX), QString::number(c.NY), QStringLiteral("-dstnodata"),
                                      QStringLiteral("1.70141e38"), src, warped},
                                     &log),
                  0)
            << log.toStdString();
        const gridgdal::TRaster w = gridgdal::Read(warped);
        ASSERT_EQ(w.Values.size(), ours.Values.size());
        for (std::size_t i = 0; i < ours.Values.size(); ++i)
            EXPECT_DOUBLE_EQ(ours.Values[i], w.Values[i]) << "node " << i;
    }
}

// A run over two files, one of them unreadable, followed by a run over the good file alone, whose
// preview, output text and listing are checked.
TEST(ToolboxToolDialogs, SimplifyPolylineThroughTheMenuStopsAtTheFirstBadFile)
{
    QTemporaryDir dir;
    kvtest::TAnswers answers(TModalResult::mrOk);
    TfKalvoraToolBox tb;
    QString line = QStringLiteral("X;Y\n");
    // The points (0, 0), (10, 5) up to (990, 495) lie on one straight line, so the two end points
    // are enough to describe it at any tolerance.
    for (int i = 0; i < 100; ++i)
        line += QStringLiteral("%1;%2\n").arg(i * 10).arg(i * 5);
    const QString good = dir.filePath(QStringLiteral("b_line.csv"));
    const QString bad = dir.filePath(QStringLiteral("a_bad.csv"));
    kvtest::writeFile(good, line.toUtf8());
    // The first row is good and the second is not, so the failure comes in the middle of the file
    // and the message has to quote "abc".
    kvtest::writeFile(bad, QByteArray("X;Y\n1;2\nabc;3\n"));
    tb.AddFile(good, false);
    tb.AddFile(bad, false);
    tb.PrepareShow();
    QAction *simplify = tb.Action(QStringLiteral("aFileUtilSimplifyPolyLine"));
    toolDlgSelect(tb, {good, bad});
    ASSERT_TRUE(simplify->isEnabled()) << simplify->toolTip().toStdString();

    // The bad file is listed first: it fails, the good one is left alone.
    QStringList files;
    toolDlgAnswer([&](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Simplify Polyline"));
        auto *list = d->findChild<QListWidget *>(QStringLiteral("lbFiles"));
        for (int i = 0; i < list->count(); ++i)
            files << QFileInfo(list->item(i)->text()).fileName();
        toolDlgButton(d, "bExecute")->click();
        toolDlgButton(d, "bClose")->click();
    });
    simplify->trigger();
    ASSERT_EQ(files.size(), 2);
    // The order is taken from what the dialog showed. The checks on the untouched good file hold
    // only when the bad file is worked on first; that no output is made for the bad file is
    // checked in either order.
    const bool badFirst = files.front() == QStringLiteral("a_bad.csv");
    if (badFirst) {
        EXPECT_TRUE(answers.Texts.contains(
            QStringLiteral("Error reading converting X Value abc to a number. Check your settings.")));
        EXPECT_FALSE(answers.Texts.contains(QStringLiteral("Operation complete!")));
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("b_line_simp.csv"))));
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("a_bad_simp.csv"))));

    // The good file alone: previewed, written and listed.
    QFile::remove(dir.filePath(QStringLiteral("b_line_simp.csv")));
    // The messages of the first run are dropped, so "Operation complete!" further down can only
    // come from the second one.
    answers.Texts.clear();
    toolDlgSelect(tb, {good});
    QString origCount, simpleCount;
    toolDlgAnswer([&](QDialog *d) {
        d->findChild<QSpinBox *>(QStringLiteral("sePrecision"))->setValue(30);
        // The preview has to run before the two counts are read, since it is what fills them.
        toolDlgButton(d, "bSketch")->click();
        origCount = d->findChild<QLabel *>(QStringLiteral("lOrigCount"))->text();
        simpleCount = d->findChild<QLabel *>(QStringLiteral("lSimpleCount"))->text();
        toolDlgButton(d, "bExecute")->click();
        // The dialog may have closed itself after the run. It is rejected only if it is still up,
        // so that trigger() returns in both cases.
        if (d->isVisible())
            d->reject();
    });
    simplify->trigger();
    EXPECT_EQ(origCount, QStringLiteral("100"));
    EXPECT_EQ(simpleCount, QStringLiteral("2"));
    EXPECT_TRUE(answers.Texts.contains(QStringLiteral("Operation complete!")));
    const QString out = dir.filePath(QStringLiteral("b_line_simp.csv"));
    // The whole file is compared: the header is kept, lines end with a plain line feed, and the
    // 100 points have become the first and the last.
    EXPECT_EQ(kvtest::readFile(out), QByteArray("X;Y\n0;0\n990;495\n"));
    EXPECT_GE(toolDlgRow(tb.ItemList(), out), 0) << "the result is listed";
}

// How soon the Stop answers is bench_tool_stop's to show.
TEST(ToolboxToolDialogs, StopEndsALongRunPartwayAndStillWritesTheResult)
{
    QTemporaryDir dir;
    kvtest::TAnswers answers(TModalResult::mrOk);
    // A 3D symbol grid with values in its top layer only: "Fill Down" searches every column.
    TGrid g(TGridValueType::gvtByte);
    // 100 x 100 x 400 nodes are four million, enough work for the progress form to come up and be
    // stopped.
    g.InitGrid(0, 0, 0, 990, 990, 1990, 100, 100, 400, true, TGridValueType::gvtByte);
    g.FillBlanks();
    // Only layer 399, the top one, gets values. A filled node in a lower layer therefore proves
    // that the operation reached its column.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            g.SetValue(x, y, 399, 5.0);
    const QString src = dir.filePath(QStringLiteral("column.grd3"));
    g.SaveGRD3(src);
    TfKalvoraToolBox tb;
    tb.AddFile(src, false);
    tb.PrepareShow();
    toolDlgSelect(tb, {src});
    QAction *ops = tb.Action(QStringLiteral("aGridValueOperations"));
    ASSERT_TRUE(ops->isEnabled()) << ops->toolTip().toStdString();
    const QString out = dir.filePath(QStringLiteral("filled.grd3"));
    answers.SetFileName(out);
    QElapsedTimer clock;
    // -1 marks a moment that was never recorded; stoppedAt keeps it if no progress form with a
    // Stop button was found.
    qint64 stoppedAt = -1, endedAt = -1;
    QStringList entries;
    toolDlgAnswer([&](QDialog *d) {
        auto *op = d->findChild<QComboBox *>(QStringLiteral("cboOperation"));
        for (int i = 0; i < op->count(); ++i)
            entries << op->itemText(i);
        op->setCurrentText(QStringLiteral("Fill Down"));
        // Looks for the progress form every 20 ms and re-arms itself until it has clicked. The
        // label text is checked too, so the Stop is pressed during the grid operation and not
        // during some other step that shows the same form.
        std::function<void()> pressStop = [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (w->objectName() == QStringLiteral("fProgress") && w->isVisible())
                    if (auto *stop = w->findChild<QPushButton *>(QStringLiteral("bStop"));
                        stop
                        && w->findChild<QLabel *>(QStringLiteral("lProgress"))->text()
                               == QStringLiteral("Applying grid operation")) {
                        stoppedAt = clock.elapsed();
                        stop->click();
                        return;
                    }
            QTimer::singleShot(20, qApp, pressStop);
        };
        clock.start();
        // Queued before Execute is clicked, because that click returns when the run is over. The
        // first look comes after 150 ms, which leaves the run time to begin filling columns.
        QTimer::singleShot(150, qApp, pressStop);
        toolDlgButton(d, "bExecute")->click();
        // Taken when the click has returned, so it marks the end of the run. It cannot lie before
        // stoppedAt if the Stop was handled during the run.
        endedAt = clock.elapsed();
        toolDlgButton(d, "bClose")->click();
    });
    ops->trigger();
    // A symbol grid offers a list of its own: replacing and filling, but none of the arithmetic
    // that a value grid has.
    EXPECT_EQ(entries, (QStringList{"(none)", "Replace", "Fill Down", "Fill Up"}));
    ASSERT_GE(stoppedAt, 0) << "the progress form with its Stop button was shown";
    EXPECT_GE(endedAt, stoppedAt);
    EXPECT_TRUE(answers.Texts.contains(QStringLiteral("Operation complete!")));
    ASSERT_TRUE(QFileInfo::exists(out));
    TGrid r(out);
    // The first layers were filled before the Stop; the top layer is the source's.
    EXPECT_EQ(r.GetValue(0, 0, 0), 5.0);
    EXPECT_EQ(r.GetValue(99, 99, 399), 5.0);
    EXPECT_TRUE(r.NodeIsBlank(99, 99, 398)) << "nodes after the Stop keep the copied blank";
}

// Walks through the dialog's checks with spacings it must refuse, then imports one usable and one
// useless file in a single run, in which the second must not spoil the result of the first.
TEST(ToolboxToolDialogs, ImportTextFilesToGridsSkipsAFileWithoutPointsWithAMessage)
{
    QTemporaryDir dir;
    kvtest::TAnswers answers(TModalResult::mrOk);
    TfKalvoraToolBox tb;
    const QString good = dir.filePath(QStringLiteral("a_points.csv"));
    const QString empty = dir.filePath(QStringLiteral("b_nothing.csv"));
    // Four points at the corners of a 50 x 50 square with the values 1 to 4. At a spacing of 50
    // each one falls on a node of its own.
    kvtest::writeFile(good, QByteArray("X;Y;Z\n0;0;1\n50;0;2\n0;50;3\n50;50;4\n"));
    kvtest::writeFile(empty, QByteArray("X;Y;Z\nnone;of;these\n"));
    tb.AddFile(good, false);
    tb.AddFile(empty, false);
    tb.PrepareShow();
    QAction *import = tb.Action(QStringLiteral("aImportCSVToGrid"));
    toolDlgSelect(tb, {good, empty});
    ASSERT_TRUE(import->isEnabled()) << import->toolTip().toStdString();
    QStringList validation;
    bool valueTypesEnabled = true;
    toolDlgAnswer([&](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Import CSV File To Grid"));
        EXPECT_EQ(d->findChild<QComboBox *>(QStringLiteral("cboFieldX"))->currentText(), QStringLiteral("X"));
        EXPECT_EQ(d->findChild<QComboBox *>(QStringLiteral("cboFieldV"))->currentText(), QStringLiteral("(none)"));
        valueTypesEnabled = d->findChild<QWidget *>(QStringLiteral("gbFormat"))->isEnabled();
        auto *sx = d->findChild<QDoubleSpinBox *>(QStringLiteral("seSpacingX"));
        auto *sy = d->findChild<QDoubleSpinBox *>(QStringLiteral("seSpacingY"));
        // A zero spacing draws the first message and unequal spacings of 50 and 25 the second. The
        // dialog has to stay open after both, since the same controls are used again.
        sx->setValue(0);
        toolDlgButton(d, "bExecute")->click();
        sx->setValue(50);
        sy->setValue(25);
        toolDlgButton(d, "bExecute")->click();
        // A copy of the messages so far, taken before the valid run adds its own, so the two
        // refusals can be compared exactly.
        validation = answers.Texts;
        sy->setValue(50);
        toolDlgButton(d, "bExecute")->click();
        if (d->isVisible())
            d->reject();
    });
    import->trigger();
    EXPECT_FALSE(valueTypesEnabled) << "a 2D import has no 3D format";
    EXPECT_EQ(validation, (QStringList{"Set destination grid X spacing", "Spacing for X and Y must be identical"}));
    const QString grid = dir.filePath(QStringLiteral("a_points.grd"));
    ASSERT_TRUE(QFileInfo::exists(grid));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("b_nothing.grd"))));
    bool skipped = false;
    // Looks through the messages of the whole run, because the place of the skip message among
    // them is not fixed here; it must name the file that was skipped.
    for (const QString &t : answers.Texts)
        skipped |= t.startsWith(QStringLiteral("No readable point in ")) && t.contains(QStringLiteral("b_nothing.csv"));
    EXPECT_TRUE(skipped) << answers.Texts.join(u'|').toStdString();
    EXPECT_TRUE(answers.Texts.contains(QStringLiteral("Operation complete!")));
    const gridgdal::TRaster r = gridgdal::Read(grid);
    ASSERT_EQ(r.NX, 2);
    ASSERT_EQ(r.NY, 2);
    EXPECT_DOUBLE_EQ(r.At(0, 1), 1); // the lower row is the last one from the top
    // The upper right node is the point (50, 50) with value 4. Together with the check before it
    // this fixes the direction of both axes.
    EXPECT_DOUBLE_EQ(r.At(1, 0), 4);
    EXPECT_GE(toolDlgRow(tb.ItemList(), grid), 0) << "the grid is listed";
}

namespace {

// "elev" and vertex count of every contour line, as ogrinfo reports them, sorted.
std::vector<std::pair<double, int>> toolDlgContours(const QString &AShape)
{
    // An empty result stands for a failed ogrinfo run. The caller asserts that its list is not
    // empty, so two failed runs cannot pass as equal.
    QString out;
    if (kvtest::runProgram(QStringLiteral("ogrinfo"), {QStringLiteral("-al"), QStringLiteral("-q"), AShape}, &out) != 0)
        return {};
    std::vector<std::pair<double, int>> lines;
    // Carried from one text line to the next: ogrinfo prints a feature's fields before its
    // geometry, so the last level read belongs to the LINESTRING that follows.
    double elev = NAN;
    for (const QString &l : out.split(u'\n')) {
        const QString t = l.trimmed();
        // The prefix "elev (Real) = " is 14 characters long, hence mid(14). Vertices are separated
        // by commas, so a line with two commas has three vertices.
        if (t.startsWith(QStringLiteral("elev (Real) = ")))
            elev = t.mid(14).toDouble();
        else if (t.startsWith(QStringLiteral("LINESTRING")))
            lines.emplace_back(elev, static_cast<int>(t.count(u',')) + 1);
    }
    // Sorted so that two files with the same lines in a different order compare as equal.
    std::sort(lines.begin(), lines.end());
    return lines;
}

} // namespace

// A successful run, compared with gdal_contour on the same grid, and then a failing one in the
// same toolbox after the grid's file was renamed.
TEST(ToolboxToolDialogs, CreateIsolineThroughTheMenuWritesTheContoursOfGdalContour)
{
    if (!kvtest::haveProgram(QStringLiteral("gdal_contour")) || !kvtest::haveProgram(QStringLiteral("ogrinfo")))
        GTEST_SKIP() << "needs gdal_contour and ogrinfo";
    QTemporaryDir dir;
    // The standing answer is No, so the question about adding the lines to the map is declined
    // without a step of its own.
    kvtest::TAnswers answers(TModalResult::mrNo);
    const TekKalvoraGlobal global(QStringLiteral("Kalvora3DTest"), dir.filePath(QStringLiteral("tmp")));
    TfKalvoraToolBox tb;
    // A cone with a blank corner, in a folder whose name holds blanks.
    QDir(dir.path()).mkdir(QStringLiteral("with blanks"));
    std::vector<double> v(30 * 20);
    // The height falls by 4 per cell from a centre between the nodes. The nearest nodes are about
    // 0.71 cells away and reach 97.2, so the highest contour at an interval of 7.5 is 90. The 3 x
    // 3 nodes of one corner are blank.
    for (int row = 0; row < 20; ++row)
        for (int col = 0; col < 30; ++col)
            v[static_cast<std::size_t>(row * 30 + col)] =
                row < 3 && col < 3 ? NAN : 100 - std::hypot(col - 14.5, row - 9.5) * 4;
    const QString g = toolDlgGrid(dir, QStringLiteral("with blanks/cone.grd"), 30, 20, v);
    tb.AddFile(g, false);
    tb.PrepareShow();
    toolDlgSelect(tb, {g});
    QAction *iso = tb.Action(QStringLiteral("aGridIsoline"));
    ASSERT_TRUE(iso->isEnabled()) << iso->toolTip().toStdString();
    const QString shp = dir.filePath(QStringLiteral("with blanks/cone_iso.shp"));
    answers.SetFileName(shp);
    toolDlgAnswer([&](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Isoline Generator"));
        d->findChild<QDoubleSpinBox *>(QStringLiteral("seDistance"))->setValue(7.5);
        // No Close or Cancel follows: a successful run has to close the dialog itself, or
        // trigger() would not return.
        toolDlgButton(d, "bExecute")->click();
    });
    iso->trigger();
    ASSERT_TRUE(QFileInfo::exists(shp));
    // The position of the question among the messages is also the index of its buttons, as the two
    // lists run side by side. The exact text is needed, since indexOf() compares whole strings.
    const qsizetype asked = answers.Texts.indexOf(QStringLiteral(
        "Would you like to add the contour line to the viewer? It can be removed from the Layer Manager."));
    ASSERT_GE(asked, 0);
    EXPECT_EQ(answers.Buttons[static_cast<std::size_t>(asked)],
              (TMsgDlgButtons{TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel}));
    // Answered No: not on the map, and still the folder of the next "Add Map Layer...".
    EXPECT_EQ(tb.Map().Count(), 0);
    // Read from the program's settings and not from the dialog, so it shows what the next "Add Map
    // Layer..." would start with, even though the layer was declined.
    EXPECT_EQ(ProgramRegistry()->GetValue(TekKalvoraGlobal::GeneralSettingsKey(), QStringLiteral("LastDirAddLayer"),
                                          QString()),
              QFileInfo(shp).absolutePath());
    // The same contours from gdal_contour run here on the same file.
    const QString direct = dir.filePath(QStringLiteral("direct.shp"));
    ASSERT_EQ(kvtest::runProgram(QStringLiteral("gdal_contour"),
                                 {QStringLiteral("-a"), QStringLiteral("elev"), QStringLiteral("-i"),
                                  QStringLiteral("7.5"), QStringLiteral("-3d"), g, direct}),
              0);
    const auto ours = toolDlgContours(shp), theirs = toolDlgContours(direct);
    ASSERT_FALSE(ours.empty());
    EXPECT_EQ(ours, theirs);
    // Every level has to be a multiple of 7.5 and lie below the cone's top of 100. A blank taken
    // for a height would bring in levels far above that.
    for (const auto &[elev, n] : ours) {
        EXPECT_NEAR(std::fmod(elev, 7.5), 0, 1e-9) << elev;
        EXPECT_LT(elev, 100) << "no level from the blank value";
    }

    // A failing run (a grid that is gone) says so and leaves the dialog open.
    QFile::rename(g, dir.filePath(QStringLiteral("gone.grd")));
    // The grid's file has just been renamed, while the toolbox still lists it and the row is still
    // selected. The messages are cleared so that exactly one, the error, is expected.
    answers.Texts.clear();
    answers.SetFileName(dir.filePath(QStringLiteral("again.shp")));
    bool stillOpen = false;
    toolDlgAnswer([&](QDialog *d) {
        toolDlgButton(d, "bExecute")->click();
        // Has to be read between the two clicks, as Cancel closes the dialog in any case.
        stillOpen = d->isVisible();
        toolDlgButton(d, "bCancel")->click();
    });
    iso->trigger();
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(answers.Texts.size(), 1) << answers.Texts.join(u'|').toStdString();
    EXPECT_TRUE(answers.Texts[0].startsWith(
        QStringLiteral("Error in creating the isoline, please check your parameters or file\r")))
        << answers.Texts[0].toStdString();
}

namespace {

// Every feature of a shape file as ogrinfo reports it (fields and geometry, full precision).
QString toolDlgOgrFeatures(const QString &AShape)
{
    // A failed run returns its own text and not an empty string, so it shows up in a failing
    // comparison. The caller also asks for more than 1000 lines in the reference, which an error
    // text does not contain.
    QString out;
    if (kvtest::runProgram(QStringLiteral("ogrinfo"), {QStringLiteral("-al"), QStringLiteral("-q"), AShape}, &out) != 0)
        return QStringLiteral("ogrinfo failed: ") + out;
    return out;
}

} // namespace

namespace {

// The files of a folder (hidden ones too) with their contents.
std::map<QString, QByteArray> toolDlgFolderFiles(const QString &AFolder)
{
    // A snapshot for comparing a folder before and after a run. A subfolder is noted by name
    // without looking into it. The map is ordered by file name, so two snapshots are equal when
    // the names and the contents are.
    std::map<QString, QByteArray> files;
    for (const QFileInfo &f : QDir(AFolder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        files[f.fileName()] = f.isDir() ? QByteArray("(folder)") : kvtest::readFile(f.filePath());
    return files;
}

// An earlier contour file of a name, its parts with contents of their own.
void toolDlgEarlierShapeFile(const QString &AShape)
{
    // Each part says "earlier" and its own extension, for example "earlier dbf". Those are not
    // valid shape files, so a part that is left over or overwritten is recognised by its content.
    for (const char *ext : {"shp", "shx", "dbf", "prj"})
        ASSERT_TRUE(kvtest::writeFile(
            QFileInfo(AShape).dir().filePath(QFileInfo(AShape).completeBaseName() + u'.' + QLatin1String(ext)),
            QByteArray("earlier ") + ext));
}

} // namespace

// A real Surfer grid through the menu: the same lines, fields and vertices as
// gdal_contour writes for the same grid and interval, feature by feature,
// over an earlier contour file of that name (replaced with all its parts:
// none of the earlier ones is left beside the new ones).
TEST(ToolboxToolDialogs, CreateIsolineOnARealGridWritesExactlyTheLinesOfGdalContour)
{
    // Both programs are needed: one makes the reference and the other reads both files back as
    // text.
    if (!kvtest::haveProgram(QStringLiteral("gdal_contour")) || !kvtest::haveProgram(QStringLiteral("ogrinfo")))
        GTEST_SKIP() << "needs gdal_contour and ogrinfo";
    QTemporaryDir dir;
    kvtest::TAnswers answers(TModalResult::mrNo);
    const TekKalvoraGlobal global(QStringLiteral("Kalvora3DTest"), dir.filePath(QStringLiteral("tmp")));
    const QString g = dir.filePath(QStringLiteral("WDS1_Si_TAP_Quant.grd"));
    ASSERT_TRUE(QFile::copy(kvtest::sharedTestDataDir() + QStringLiteral("/real/surfer/WDS1_Si_TAP_Quant.grd"), g));
    TfKalvoraToolBox tb;
    tb.AddFile(g, false);
    tb.PrepareShow();
    toolDlgSelect(tb, {g});
    QAction *iso = tb.Action(QStringLiteral("aGridIsoline"));
    ASSERT_TRUE(iso->isEnabled()) << iso->toolTip().toStdString();
    // The same file name in two folders: a shape file names its layer after it.
    QDir(dir.path()).mkdir(QStringLiteral("ours"));
    QDir(dir.path()).mkdir(QStringLiteral("peer"));
    const QString shp = dir.filePath(QStringLiteral("ours/si.shp"));
    toolDlgEarlierShapeFile(shp);
    // Two further parts that may lie beside a shape file. They are planted because replacing only
    // the four usual parts would leave them behind, describing lines that no longer exist.
    for (const char *ext : {"cpg", "qix"})
        ASSERT_TRUE(kvtest::writeFile(dir.filePath(QStringLiteral("ours/si.") + QLatin1String(ext)), "earlier"));
    answers.SetFileName(shp);
    toolDlgAnswer([&](QDialog *d) {
        d->findChild<QDoubleSpinBox *>(QStringLiteral("seDistance"))->setValue(2.5);
        toolDlgButton(d, "bExecute")->click();
    });
    iso->trigger();
    ASSERT_TRUE(QFileInfo::exists(shp));
    const QString peer = dir.filePath(QStringLiteral("peer/si.shp"));
    QString log;
    // The same interval, field name and -3d option as expected of the toolbox, on the same grid
    // file, so any difference comes from how the toolbox runs the job.
    ASSERT_EQ(kvtest::runProgram(QStringLiteral("gdal_contour"),
                                 {QStringLiteral("-q"), QStringLiteral("-a"), QStringLiteral("elev"), g, peer,
                                  QStringLiteral("-i"), QStringLiteral("2.5"), QStringLiteral("-3d")},
                                 &log),
              0)
        << log.toStdString();
    const QString theirs = toolDlgOgrFeatures(peer);
    // Makes sure that there is something to compare: the grid yields more than 1000 lines with Z
    // values.
    ASSERT_GT(theirs.count(QStringLiteral("LINESTRING Z")), 1000) << theirs.left(2000).toStdString();
    const QString ours = toolDlgOgrFeatures(shp);
    // The lengths are compared first as a quick hint. The texts themselves go through EXPECT_TRUE,
    // which reports the position of the first difference and does not print two very long strings.
    EXPECT_EQ(ours.size(), theirs.size());
    EXPECT_TRUE(ours == theirs) << "the first difference at character "
                                << std::mismatch(ours.begin(), ours.end(), theirs.begin(), theirs.end()).first
                                       - ours.begin();
    // Reduces a folder snapshot to its file names. The two folders must hold the same set, which
    // fails if an earlier .cpg or .qix that gdal_contour did not write is still there.
    const auto names = [](const std::map<QString, QByteArray> &AFiles) {
        QStringList n;
        for (const auto &f : AFiles)
            n << f.first;
        return n;
    };
    EXPECT_EQ(names(toolDlgFolderFiles(dir.filePath(QStringLiteral("ours")))),
              names(toolDlgFolderFiles(dir.filePath(QStringLiteral("peer")))));
    // Sizes are compared here and not bytes, as the header of a .dbf file carries the date of its
    // last change. The content was already compared through ogrinfo.
    for (const char *ext : {"shx", "dbf"})
        EXPECT_EQ(QFileInfo(dir.filePath(QStringLiteral("ours/si.") + QLatin1String(ext))).size(),
                  QFileInfo(dir.filePath(QStringLiteral("peer/si.") + QLatin1String(ext))).size())
            << ext;
}

// A run that fails (a Surfer grid cut short after it was listed, a Surfer
// text grid whose header promises more rows than it holds, levels too many
// for the contour generator) says why in GDAL's own words, keeps the dialog
// open and leaves an earlier contour file of the chosen name as it was, with
// nothing written beside it.
TEST(ToolboxToolDialogs, CreateIsolineThatFailsKeepsTheEarlierFileAndSaysWhy)
{
    // Every case is a grid the toolbox lists without trouble and that fails when the lines are
    // made, so the error comes from the contour run and not from reading the list.
    QTemporaryDir dir;
    kvtest::TAnswers answers(TModalResult::mrOk);
    const TekKalvoraGlobal global(QStringLiteral("Kalvora3DTest"), dir.filePath(QStringLiteral("tmp")));
    const QString real = kvtest::sharedTestDataDir() + QStringLiteral("/real/surfer/");
    struct TCase
    {
        const char *What;
        QString Grid;         // listed in the toolbox as it is
        QByteArray ThenHolds; // what the file holds when the lines are made (empty: as listed)
        double Interval;
        const char *GdalSays;
    };
    std::vector<TCase> cases;
    {
        // The whole file is written and listed first; its first half is kept in ThenHolds and
        // takes its place later. The header survives the cut and the data does not.
        const QByteArray whole = kvtest::readFile(real + QStringLiteral("WDS1_Si_TAP_Quant.grd"));
        ASSERT_FALSE(whole.isEmpty());
        QDir(dir.path()).mkdir(QStringLiteral("cut"));
        const QString g = dir.filePath(QStringLiteral("cut/si.grd"));
        ASSERT_TRUE(kvtest::writeFile(g, whole));
        cases.push_back(
            {"a binary grid cut short", g, whole.left(whole.size() / 2), 2.5, "Unable to read block from grid file"});
    }
    {
        // The check for "DSAA" makes sure that this is the text form, as the header is edited as
        // lines of text below.
        QByteArray text = kvtest::readFile(real + QStringLiteral("surfdem.grd"));
        ASSERT_TRUE(text.startsWith("DSAA"));
        QDir(dir.path()).mkdir(QStringLiteral("promise"));
        const QString g = dir.filePath(QStringLiteral("promise/dem.grd"));
        ASSERT_TRUE(kvtest::writeFile(g, text));
        // The header's third line is the number of rows: ten more than there are.
        QList<QByteArray> lines = text.split('\n');
        // The value is checked to be a number above zero, so a file with another layout fails here
        // and not with a puzzling message later. A grid of 253 rows would promise 263.
        const int rows = lines[2].trimmed().toInt();
        ASSERT_GT(rows, 0);
        lines[2] = QByteArray::number(rows + 10);
        cases.push_back(
            {"a text grid whose header promises more rows", g, lines.join('\n'), 250, "Can't read grid row"});
    }
    {
        QDir(dir.path()).mkdir(QStringLiteral("levels"));
        // The values climb to 79 x 1e11, that is 7.9e12. At an interval of 10 this asks for about
        // 790 billion levels, more than the generator accepts. The file itself is sound, so
        // ThenHolds stays empty.
        std::vector<double> v(10 * 8);
        for (std::size_t i = 0; i < v.size(); ++i)
            v[i] = static_cast<double>(i) * 1e11;
        cases.push_back({"levels too many",
                         toolDlgGrid(dir, QStringLiteral("levels/steep.grd"), 10, 8, v),
                         {},
                         10,
                         "too many levels"});
    }
    TfKalvoraToolBox tb;
    // All grids are added while their files are still whole. The damage is done in the loop below,
    // after the toolbox has read them.
    for (const TCase &c : cases)
        ASSERT_NE(tb.AddFile(c.Grid, false), nullptr) << c.What;
    tb.PrepareShow();
    QAction *iso = tb.Action(QStringLiteral("aGridIsoline"));
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.What);
        if (!c.ThenHolds.isEmpty())
            ASSERT_TRUE(kvtest::writeFile(c.Grid, c.ThenHolds));
        const QString shp = QFileInfo(c.Grid).dir().filePath(QStringLiteral("lines.shp"));
        toolDlgEarlierShapeFile(shp);
        // Taken after the damaged grid and the earlier contour file were written, so the
        // comparison at the end shows changes made by the run alone.
        const std::map<QString, QByteArray> before = toolDlgFolderFiles(QFileInfo(c.Grid).path());
        toolDlgSelect(tb, {c.Grid});
        ASSERT_TRUE(iso->isEnabled()) << iso->toolTip().toStdString();
        answers.SetFileName(shp);
        answers.Texts.clear();
        bool stillOpen = false;
        // Uses the interval of the case, notes whether the dialog is still there after the
        // failure, and then closes it, since a failed run leaves that to the user.
        toolDlgAnswer([&](QDialog *d) {
            d->findChild<QDoubleSpinBox *>(QStringLiteral("seDistance"))->setValue(c.Interval);
            toolDlgButton(d, "bExecute")->click();
            stillOpen = d->isVisible();
            toolDlgButton(d, "bCancel")->click();
        });
        iso->trigger();
        EXPECT_TRUE(stillOpen);
        // One message and no more: the reason has to be part of the error text and not come as a
        // second box.
        ASSERT_EQ(answers.Texts.size(), 1) << answers.Texts.join(u'|').toStdString();
        EXPECT_TRUE(answers.Texts[0].startsWith(
            QStringLiteral("Error in creating the isoline, please check your parameters or file\r")))
            << answers.Texts[0].toStdString();
        EXPECT_TRUE(answers.Texts[0].contains(QLatin1String(c.GdalSays), Qt::CaseInsensitive))
            << answers.Texts[0].toStdString();
        // The fallback wording would mean that GDAL's reason was lost on its way to the message.
        EXPECT_FALSE(answers.Texts[0].contains(QStringLiteral("unknown GDAL error"))) << answers.Texts[0].toStdString();
        // Covers names and contents at once: the four earlier parts are unchanged, the grid is as
        // it was before the run, and no temporary file was left in the folder.
        EXPECT_EQ(toolDlgFolderFiles(QFileInfo(c.Grid).path()), before)
            << "the earlier file as it was, nothing beside it";
    }
}

// A long run ended by the Stop button of its progress form, or by the
// dialog's Cancel: the dialog closes, no contour file is left behind (an
// earlier one of the chosen name stays as it was) and nothing is offered for
// the map.
TEST(ToolboxToolDialogs, CreateIsolineStoppedPartwayLeavesNoFileAndClosesTheDialog)
{
    QTemporaryDir dir;
    // The standing answer is Yes, so a question about adding the lines to the map would be
    // accepted and recorded. The empty message list at the end shows that it was never asked.
    kvtest::TAnswers answers(TModalResult::mrYes);
    const TekKalvoraGlobal global(QStringLiteral("Kalvora3DTest"), dir.filePath(QStringLiteral("tmp")));
    // Hills on 1,200 x 1,200 nodes, contoured every 0.5: thousands of lines.
    const int n = 1200;
    std::vector<double> v(static_cast<std::size_t>(n) * n);
    // The heights run between 60 and 140, which gives about 160 levels at an interval of 0.5.
    for (int row = 0; row < n; ++row)
        for (int col = 0; col < n; ++col)
            v[static_cast<std::size_t>(row) * n + col] = 100 + 40 * std::sin(col * 0.03) * std::cos(row * 0.025);
    const QString g = toolDlgGrid(dir, QStringLiteral("hills.grd"), n, n, std::move(v));
    TfKalvoraToolBox tb;
    tb.AddFile(g, false);
    tb.PrepareShow();
    toolDlgSelect(tb, {g});
    QAction *iso = tb.Action(QStringLiteral("aGridIsoline"));
    ASSERT_TRUE(iso->isEnabled()) << iso->toolTip().toStdString();
    const struct
    {
        const char *Button;
        bool Earlier; // a contour file of the chosen name is there before
    } runs[] = {{"bStop", false}, {"bStop", true}, {"bCancel", false}, {"bCancel", true}};
    for (const auto &run : runs) {
        const char *button = run.Button;
        SCOPED_TRACE(std::string(button) + (run.Earlier ? ", over an earlier file" : ""));
        // Each run has a name of its own, such as hills_bStop.shp or hills_bStop_again.shp, so
        // what one run left behind cannot be taken for the result of another.
        const QString shp = dir.filePath(QStringLiteral("hills_") + QLatin1String(button)
                                         + (run.Earlier ? QStringLiteral("_again.shp") : QStringLiteral(".shp")));
        if (run.Earlier)
            toolDlgEarlierShapeFile(shp);
        // Taken after the earlier file was planted. It also holds the grid and the files of the
        // runs before, all of which must come through unchanged.
        const std::map<QString, QByteArray> before = toolDlgFolderFiles(dir.path());
        answers.SetFileName(shp);
        answers.Texts.clear();
        QString statusAtStop; // "<rows done> of <rows>"
        bool openAfter = true;
        toolDlgAnswer([&](QDialog *d) {
            d->findChild<QDoubleSpinBox *>(QStringLiteral("seDistance"))->setValue(0.5);
            // Looks again every millisecond until the progress form shows "Creating isolines",
            // notes its row count and then presses the button of the case. The dialog pointer is
            // captured by value, the rest by reference.
            std::function<void()> press = [&, d] {
                for (QWidget *w : QApplication::topLevelWidgets())
                    if (w->objectName() == QStringLiteral("fProgress") && w->isVisible()
                        && w->findChild<QLabel *>(QStringLiteral("lProgress"))->text()
                               == QStringLiteral("Creating isolines")) {
                        // Read before the click, because the form may be gone afterwards and its
                        // text with it.
                        statusAtStop = w->findChild<QStatusBar *>(QStringLiteral("StatusBar"))->currentMessage();
                        if (std::string(button) == "bStop")
                            w->findChild<QPushButton *>(QStringLiteral("bStop"))->click();
                        else
                            toolDlgButton(d, "bCancel")->click();
                        return;
                    }
                QTimer::singleShot(1, qApp, press);
            };
            // Due at once: the first refresh of the progress form (at the start of the run) presses the button.
            QTimer::singleShot(0, qApp, press);
            // Returns when the run has ended, whichever button stopped it. The dialog has to be
            // closed by then, as nothing here closes it and trigger() waits for that.
            toolDlgButton(d, "bExecute")->click();
            openAfter = d->isVisible();
        });
        iso->trigger();
        EXPECT_FALSE(openAfter) << "the dialog closed";
        // A text such as "12 of 1200" splits into two parts. If the button was never pressed the
        // text is empty and gives one part, so the assertion also shows that the progress form was
        // seen.
        const QStringList done = statusAtStop.split(QStringLiteral(" of "));
        ASSERT_EQ(done.size(), 2) << "the progress form counted rows: " << statusAtStop.toStdString();
        EXPECT_EQ(done[1].toInt(), n);
        EXPECT_LT(done[0].toInt(), n) << "stopped partway";
        // With no earlier file nothing may exist under the chosen name; with one it must still be
        // there. The same flag thus serves as the expected value for both kinds of run.
        EXPECT_EQ(QFileInfo::exists(shp), run.Earlier) << "no partial contour file";
        EXPECT_EQ(QFileInfo::exists(QFileInfo(shp).dir().filePath(QFileInfo(shp).completeBaseName() + ".dbf")),
                  run.Earlier);
        EXPECT_EQ(toolDlgFolderFiles(dir.path()), before) << "an earlier file as it was, nothing beside it";
        EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join(u'|').toStdString();
    }
}

// Turns a grid from one UTM zone into the next and checks it in three steps: the cell size, the
// extent against gdalwarp's own suggestion, and the values against a gdalwarp run onto exactly the
// same cells.
TEST(ToolboxToolDialogs, ReprojectGridThroughTheMenuMatchesGdalwarpTSrs)
{
    if (!kvtest::haveProgram(QStringLiteral("gdal_translate")) || !kvtest::haveProgram(QStringLiteral("gdalwarp")))
        GTEST_SKIP() << "needs gdal_translate and gdalwarp";
    QTemporaryDir dir;
    // A USGS DEM in UTM zone 32 (EPSG:32632), written by GDAL.
    gridgdal::TRaster t;
    t.NX = 60;
    t.NY = 40;
    // 60 columns of 15 m and 40 rows of 15 m make a raster of 900 x 600 m, whose south edge lies
    // at 6100000.
    t.GT[0] = 500000;
    t.GT[1] = 15;
    t.GT[3] = 6100600;
    t.GT[5] = -15;
    // A tilted plane with values from 22 to 277. On a plane bilinear interpolation changes evenly,
    // so small differences in position give small differences in value.
    for (int r = 0; r < t.NY; ++r)
        for (int c = 0; c < t.NX; ++c)
            t.Values.push_back(100 + 3 * c - 2 * r);
    const QString tif = dir.filePath(QStringLiteral("src.tif"));
    gridgdal::Write("GTiff", tif, t, GDT_Float32);
    const QString dem = dir.filePath(QStringLiteral("hill.dem"));
    QString log;
    // The raster is written as a GeoTIFF first and then turned into the DEM, with the coordinate
    // system assigned in the same step, so the toolbox can read it from the file.
    ASSERT_EQ(kvtest::runProgram(QStringLiteral("gdal_translate"),
                                 {QStringLiteral("-q"), QStringLiteral("-a_srs"), QStringLiteral("EPSG:32632"),
                                  QStringLiteral("-of"), QStringLiteral("USGSDEM"), tif, dem},
                                 &log),
              0)
        << log.toStdString();
    kvtest::TAnswers answers(TModalResult::mrOk);
    // Takes the place of the coordinate system dialog and always picks EPSG:32633; returning true
    // means that a choice was made. The former handler is put back right after the run, so other
    // tests are not affected.
    const TSelectCSHandler previous = SetSelectCSHandler([](int, int &AEpsg) {
        AEpsg = 32633;
        return true;
    });
    TfKalvoraToolBox tb;
    tb.AddFile(dem, false);
    tb.PrepareShow();
    toolDlgSelect(tb, {dem});
    QAction *reproject = tb.Action(QStringLiteral("aGridReproject"));
    ASSERT_TRUE(reproject->isEnabled()) << reproject->toolTip().toStdString();
    const QString out = dir.filePath(QStringLiteral("hill_utm33.grd"));
    answers.SetFileName(out);
    QStringList inputInfo;
    QString before, after;
    toolDlgAnswer([&](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Reproject Grid"));
        auto *info = d->findChild<QListWidget *>(QStringLiteral("lbInputGridInfo"));
        for (int i = 0; i < info->count(); ++i)
            inputInfo << info->item(i)->text();
        // The output system is noted before and after the button, to show that it starts with the
        // input's system and follows the choice.
        before = d->findChild<QLineEdit *>(QStringLiteral("leOutCordSys"))->text();
        toolDlgButton(d, "bSelectCS")->click();
        after = d->findChild<QLineEdit *>(QStringLiteral("leOutCordSys"))->text();
        d->findChild<QDoubleSpinBox *>(QStringLiteral("seNodeSpacing"))->setValue(25);
        toolDlgButton(d, "bExecute")->click();
        toolDlgButton(d, "bClose")->click();
    });
    reproject->trigger();
    SetSelectCSHandler(previous);
    ASSERT_GE(inputInfo.size(), 3);
    EXPECT_EQ(inputInfo[0], QStringLiteral("Digital Elevation Model (*.dem)"));
    EXPECT_EQ(inputInfo[1], QStringLiteral("EPSG: 32632"));
    EXPECT_TRUE(before.startsWith(QStringLiteral("EPSG:32632"))) << before.toStdString();
    EXPECT_TRUE(after.startsWith(QStringLiteral("EPSG:32633"))) << after.toStdString();
    ASSERT_TRUE(QFileInfo::exists(out)) << answers.Texts.join(u'|').toStdString();
    EXPECT_GE(toolDlgRow(tb.ItemList(), out), 0) << "the result is listed";

    // gdalinfo reads cells of exactly the spacing asked (the raster grows when
    // turned into the other zone: its cells must not grow with it).
    QString info;
    ASSERT_EQ(kvtest::runProgram(QStringLiteral("gdalinfo"), {QStringLiteral("-json"), out}, &info), 0);
    // Anything printed before the first brace is skipped, so a warning ahead of the JSON does not
    // break the parsing.
    const QJsonObject infoJson = QJsonDocument::fromJson(info.mid(info.indexOf(u'{')).toUtf8()).object();
    const QJsonArray gtJson = infoJson.value(QStringLiteral("geoTransform")).toArray();
    ASSERT_EQ(gtJson.size(), 6) << info.toStdString();
    // Entry 1 is the cell width and entry 5 the cell height, which is negative because rows run
    // from north to south.
    EXPECT_DOUBLE_EQ(gtJson[1].toDouble(), 25);
    EXPECT_DOUBLE_EQ(gtJson[5].toDouble(), -25);
    // It covers the extent gdalwarp suggests for that system, from its west and north edges.
    const gridgdal::TRaster ours = gridgdal::Read(out);
    const QString suggested = dir.filePath(QStringLiteral("suggested.tif"));
    // Only the cell size is given here, so gdalwarp works out the extent itself. That extent is
    // the reference for the toolbox's west and north edges.
    ASSERT_EQ(kvtest::runProgram(QStringLiteral("gdalwarp"),
                                 {QStringLiteral("-q"), QStringLiteral("-t_srs"), QStringLiteral("EPSG:32633"),
                                  QStringLiteral("-tr"), QStringLiteral("25"), QStringLiteral("25"), dem, suggested},
                                 &log),
              0)
        << log.toStdString();
    const gridgdal::TRaster sg = gridgdal::Read(suggested);
    EXPECT_NEAR(ours.GT[0], sg.GT[0], 1e-6);
    EXPECT_NEAR(ours.GT[3], sg.GT[3], 1e-6);
    // The toolbox may have one column or row more than gdalwarp suggests, but never fewer, so no
    // part of the suggested extent is cut off on the east or south.
    EXPECT_GE(ours.NX, sg.NX);
    EXPECT_LE(ours.NX, sg.NX + 1);
    EXPECT_GE(ours.NY, sg.NY);
    EXPECT_LE(ours.NY, sg.NY + 1);
    // gdalwarp -t_srs onto the same samples: the output's nodes are their centres.
    const double dx = ours.GT[1], dy = -ours.GT[5];
    // 17 significant digits are enough to give back the same double, so gdalwarp gets exactly the
    // edges of the toolbox's file.
    auto n = [](double v) { return QString::number(v, 'g', 17); };
    const QString ref = dir.filePath(QStringLiteral("ref.tif"));
    ASSERT_EQ(kvtest::runProgram(QStringLiteral("gdalwarp"),
                                 {QStringLiteral("-q"), QStringLiteral("-t_srs"), QStringLiteral("EPSG:32633"),
                                  QStringLiteral("-te"), n(ours.GT[0]), n(ours.GT[3] - ours.NY * dy),
                                  n(ours.GT[0] + ours.NX * dx), n(ours.GT[3]), QStringLiteral("-ts"),
                                  QString::number(ours.NX), QString::number(ours.NY), QStringLiteral("-r"),
                                  QStringLiteral("bilinear"), QStringLiteral("-ot"), QStringLiteral("Float32"),
                                  QStringLiteral("-dstnodata"), QStringLiteral("-99999"), dem, ref},
                                 &log),
              0)
        << log.toStdString();
    const gridgdal::TRaster w = gridgdal::Read(ref);
    ASSERT_EQ(w.NX, ours.NX);
    ASSERT_EQ(w.NY, ours.NY);
    int values = 0;
    for (std::size_t i = 0; i < w.Values.size(); ++i) {
        // The two files mark blanks differently: -99999 was asked of gdalwarp, while the toolbox's
        // grid holds the Surfer blank.
        const bool wb = w.Values[i] == -99999, ob = ours.Values[i] >= 1.7e38;
        EXPECT_EQ(wb, ob) << i;
        if (!wb && !ob) {
            EXPECT_NEAR(ours.Values[i], w.Values[i], 1e-3) << i;
            ++values;
        }
    }
    // The raster is turned a little in the new zone and leaves blank corners in the output. More
    // than half of the nodes must still have values, so the comparison is not one of blanks.
    EXPECT_GT(values, ours.NX * ours.NY / 2);
}

// The six nodes cover the possible relations one by one: lower, equal, higher, much higher, a
// blank in the grid to be blanked and a blank in the other one.
TEST(ToolboxToolDialogs, BlankGridUsingGridThroughTheMenu)
{
    QTemporaryDir dir;
    kvtest::TAnswers answers(TModalResult::mrOk);
    TfKalvoraToolBox tb;
    const QString a = toolDlgGrid(dir, "blank_a.grd", 3, 2, {5, 5, 5, 5, NAN, 5});
    const QString b = toolDlgGrid(dir, "blank_b.grd", 3, 2, {4, 5, 6, 9, 1, NAN});
    tb.AddFile(a, false);
    tb.AddFile(b, false);
    tb.PrepareShow();
    QAction *blank = tb.Action(QStringLiteral("aGridBlankGrid"));
    toolDlgSelect(tb, {a});
    EXPECT_FALSE(blank->isEnabled());
    toolDlgSelect(tb, {a, b});
    // One grid is not enough for this operation, with two it has to be on.
    ASSERT_TRUE(blank->isEnabled()) << blank->toolTip().toStdString();
    const QString out = dir.filePath(QStringLiteral("blank_out.grd"));
    answers.SetFileName(out);
    toolDlgAnswer([&](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Blank Grid Using Grid"));
        // blank_a.grd is the grid to blank.
        if (QFileInfo(d->findChild<QLineEdit *>(QStringLiteral("leGrid1"))->text()).fileName()
            != QStringLiteral("blank_a.grd"))
            toolDlgButton(d, "bSwitch")->click();
        toolDlgButton(d, "bExecute")->click();
        toolDlgButton(d, "bClose")->click();
    });
    blank->trigger();
    EXPECT_TRUE(answers.Texts.contains(QStringLiteral("Operation complete!")));
    ASSERT_TRUE(QFileInfo::exists(out));
    const gridgdal::TRaster r = gridgdal::Read(out);
    // "Grid 2 < Grid 1": blanked where blank_b.grd is lower; equal values and blanks stay.
    const double expected[] = {NAN, 5, 5, 5, NAN, 5};
    for (int i = 0; i < 6; ++i) {
        const double v = r.Values[static_cast<std::size_t>(i)];
        if (std::isnan(expected[i]))
            EXPECT_GE(v, 1.7e38) << i;
        else
            EXPECT_DOUBLE_EQ(v, expected[i]) << i;
    }
    EXPECT_GE(toolDlgRow(tb.ItemList(), out), 0);
}

// Three grids are put in order from top to bottom, and the result counts at each node how many
// neighbouring pairs are in the wrong order.
TEST(ToolboxToolDialogs, GridOrderConsistencyThroughTheMenuCountsTheBrokenPairs)
{
    QTemporaryDir dir;
    kvtest::TAnswers answers(TModalResult::mrOk);
    TfKalvoraToolBox tb;
    const QString top = toolDlgGrid(dir, "c1_top.grd", 3, 2, {10, 10, 10, 10, 10, 10});
    const QString mid = toolDlgGrid(dir, "c2_mid.grd", 3, 2, {15, 5, NAN, 5, 5, 5});
    const QString bot = toolDlgGrid(dir, "c3_bot.grd", 3, 2, {20, 0, 20, 0, 0, 0});
    for (const QString &f : {top, mid, bot})
        tb.AddFile(f, false);
    tb.PrepareShow();
    QAction *check = tb.Action(QStringLiteral("aGridConsistency"));
    toolDlgSelect(tb, {top});
    EXPECT_FALSE(check->isEnabled());
    toolDlgSelect(tb, {top, mid, bot});
    ASSERT_TRUE(check->isEnabled()) << check->toolTip().toStdString();
    const QString out = dir.filePath(QStringLiteral("consistency.grd"));
    answers.SetFileName(out);
    QStringList order;
    toolDlgAnswer([&](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Grid Order Consistency"));
        // With the condition switched off nothing is left to check, and Execute has to say so. It
        // is switched on again before the real run.
        d->findChild<QCheckBox *>(QStringLiteral("cbMin"))->setChecked(false);
        toolDlgButton(d, "bExecute")->click(); // nothing set
        d->findChild<QCheckBox *>(QStringLiteral("cbMin"))->setChecked(true);
        // Put the stack in name order, top first.
        auto *grids = d->findChild<QTableWidget *>(QStringLiteral("sgGrids"));
        // A bubble sort through the dialog's own "move down" action: a row goes down when its name
        // is greater than the next one's. Three passes are more than three rows can need, whatever
        // order the list starts in.
        for (int pass = 0; pass < 3; ++pass)
            for (int r = 0; r + 1 < grids->rowCount(); ++r)
                if (QFileInfo(grids->item(r, 1)->text()).fileName()
                    > QFileInfo(grids->item(r + 1, 1)->text()).fileName()) {
                    grids->selectRow(r);
                    d->findChild<QAction *>(QStringLiteral("aMoveDown"))->trigger();
                }
        for (int r = 0; r < grids->rowCount(); ++r)
            order << QFileInfo(grids->item(r, 1)->text()).fileName();
        toolDlgButton(d, "bExecute")->click();
        toolDlgButton(d, "bClose")->click();
    });
    check->trigger();
    EXPECT_EQ(order, (QStringList{"c1_top.grd", "c2_mid.grd", "c3_bot.grd"}));
    ASSERT_FALSE(answers.Texts.isEmpty());
    EXPECT_EQ(answers.Texts.front(), QStringLiteral("Min or max difference condition has not been set"));
    EXPECT_TRUE(answers.Texts.contains(QStringLiteral("Operation complete!")));
    ASSERT_TRUE(QFileInfo::exists(out));
    const gridgdal::TRaster r = gridgdal::Read(out);
    // The middle grid crosses both others at the first node; the last node has a blank middle.
    ASSERT_EQ(r.Values.size(), 6u);
    // The first node has 10, 15 and 20 from top to bottom, where both pairs rise instead of
    // falling, so it counts 2. At the second, 10, 5 and 0 are in order. At the third the blank
    // middle makes no pair, although 20 lies under 10.
    const double expected[] = {2, 0, 0, 0, 0, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(r.Values[static_cast<std::size_t>(i)], expected[i]) << i;
    EXPECT_GE(toolDlgRow(tb.ItemList(), out), 0);
}

// The stack's list shows the layer elevations in the program-wide number
// format.
TEST(ToolboxToolDialogs, StackListShowsTheElevationsInTheProgramFormat)
{
    QTemporaryDir dir;
    kvtest::TAnswers answers(TModalResult::mrOk);
    const TScopedDecimalSeparator comma(QLatin1Char(','));
    TfKalvoraToolBox tb;
    const QString g1 = toolDlgGrid(dir, "e1.grd", 3, 2, {1, 2, 3, 4, 5, 6});
    const QString g2 = toolDlgGrid(dir, "e2.grd", 3, 2, {1, 2, 3, 4, 5, 6});
    for (const QString &f : {g1, g2})
        tb.AddFile(f, false);
    tb.PrepareShow();
    toolDlgSelect(tb, {g1, g2});
    QStringList elevations;
    toolDlgAnswer([&](QDialog *d) {
        // The bottom grid takes the elevation -12.5 and the one above it -12.5 + 2.5 = -10. The
        // list runs from the top down and shows one decimal with the comma, hence "-10,0" and
        // "-12,5".
        d->findChild<QDoubleSpinBox *>(QStringLiteral("seBottomElev"))->setValue(-12.5);
        d->findChild<QDoubleSpinBox *>(QStringLiteral("seSpacing"))->setValue(2.5);
        auto *grids = d->findChild<QTableWidget *>(QStringLiteral("sgGrids"));
        for (int r = 0; r < grids->rowCount(); ++r)
            elevations << grids->item(r, 0)->text();
        // Only the list is of interest here, so the dialog is left without a run and no output
        // name is needed.
        d->reject();
    });
    tb.Action(QStringLiteral("aGridStack2Dto3D"))->trigger();
    EXPECT_EQ(elevations, (QStringList{"-10,0", "-12,5"}));
}

// Builds a 3D grid from three 2D grids and takes it apart again, so the first layer has to come
// back with the values it went in with.
TEST(ToolboxToolDialogs, StackGridsAndUnstackTheResultThroughTheMenu)
{
    QTemporaryDir dir;
    kvtest::TAnswers answers(TModalResult::mrOk);
    TfKalvoraToolBox tb;
    const QString g1 = toolDlgGrid(dir, "s1.grd", 3, 2, {1, 2, 3, 4, 5, 6});
    const QString g2 = toolDlgGrid(dir, "s2.grd", 3, 2, {10, 20, NAN, 40, 50, 60});
    const QString g3 = toolDlgGrid(dir, "s3.grd", 3, 2, {7, 7, 7, 7, 7, 7});
    for (const QString &f : {g1, g2, g3})
        tb.AddFile(f, false);
    tb.PrepareShow();
    toolDlgSelect(tb, {g1, g2, g3});
    QAction *stack = tb.Action(QStringLiteral("aGridStack2Dto3D"));
    ASSERT_TRUE(stack->isEnabled()) << stack->toolTip().toStdString();
    const QString cube = dir.filePath(QStringLiteral("model.grd3"));
    answers.SetFileName(cube);
    QStringList elevations, files;
    toolDlgAnswer([&](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Stack 2D Grids to 3D Grid"));
        // With no spacing all layers would lie at one elevation. The run must be refused and the
        // dialog stay open for the corrected values below.
        d->findChild<QDoubleSpinBox *>(QStringLiteral("seSpacing"))->setValue(0);
        toolDlgButton(d, "bExecute")->click(); // no spacing
        d->findChild<QDoubleSpinBox *>(QStringLiteral("seBottomElev"))->setValue(-195);
        d->findChild<QDoubleSpinBox *>(QStringLiteral("seSpacing"))->setValue(10);
        auto *grids = d->findChild<QTableWidget *>(QStringLiteral("sgGrids"));
        // Brings the rows into name order, s1 to s3, before the run, since the order of the rows
        // decides which grid becomes which layer.
        for (int pass = 0; pass < 3; ++pass)
            for (int r = 0; r + 1 < grids->rowCount(); ++r)
                if (QFileInfo(grids->item(r, 1)->text()).fileName()
                    > QFileInfo(grids->item(r + 1, 1)->text()).fileName()) {
                    grids->selectRow(r);
                    d->findChild<QAction *>(QStringLiteral("aMoveDown"))->trigger();
                }
        for (int r = 0; r < grids->rowCount(); ++r) {
            elevations << grids->item(r, 0)->text();
            files << QFileInfo(grids->item(r, 1)->text()).fileName();
        }
        toolDlgButton(d, "bExecute")->click();
    });
    stack->trigger();
    EXPECT_TRUE(answers.Texts.contains(QStringLiteral("Vertical grid spacing must be higher than zero!")));
    EXPECT_EQ(files, (QStringList{"s1.grd", "s2.grd", "s3.grd"}));
    // Three layers from the bottom at -195 in steps of 10 end at -175. The list shows the top
    // layer first.
    EXPECT_EQ(elevations, (QStringList{"-175.0", "-185.0", "-195.0"}));
    ASSERT_TRUE(QFileInfo::exists(cube));
    {
        const TGrid c(cube);
        EXPECT_EQ(c.NumNodesZ(), 3);
        EXPECT_DOUBLE_EQ(c.MinZ(), -195);
        EXPECT_DOUBLE_EQ(c.MaxZ(), -175);
        // In the 3D grid Y and Z count from the bottom: Y = 1 is the upper row of the 2D grid and
        // Z = 2 the top layer, so this node is the first value of s1. Z = 0 holds the sevens of
        // s3.
        EXPECT_EQ(c.GetValue(0, 1, 2), 1.0) << "the first grid is the top layer";
        EXPECT_EQ(c.GetValue(0, 1, 0), 7.0);
        EXPECT_TRUE(c.NodeIsBlank(2, 1, 1)) << "a blank stays blank";
    }
    ASSERT_GE(toolDlgRow(tb.ItemList(), cube), 0) << "the 3D grid is listed";

    // Unstacking it writes one 2D grid per layer, the top layer numbered 1.
    QDir(dir.path()).mkdir(QStringLiteral("layers"));
    const QString layers = dir.filePath(QStringLiteral("layers"));
    toolDlgSelect(tb, {cube});
    QAction *unstack = tb.Action(QStringLiteral("aGridStack3Dto2D"));
    ASSERT_TRUE(unstack->isEnabled()) << unstack->toolTip().toStdString();
    answers.Texts.clear();
    toolDlgAnswer([&](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Unstack 3D Grid to 2D Grids"));
        // Clicked before a destination is entered, which must give the message and keep the dialog
        // open for the second try.
        toolDlgButton(d, "bExecute")->click(); // no folder
        d->findChild<QLineEdit *>(QStringLiteral("eDestination"))->setText(layers);
        toolDlgButton(d, "bExecute")->click();
    });
    unstack->trigger();
    ASSERT_FALSE(answers.Texts.isEmpty());
    EXPECT_EQ(answers.Texts.front(), QStringLiteral("Select output directory!"));
    EXPECT_TRUE(answers.Texts.contains(QStringLiteral("Operation complete!")));
    // The file name is made of the grid's name, the layer's number counted from the top and its
    // elevation with two decimals, as in model_1_-175.00.grd.
    const QString top = QDir(layers).filePath(QStringLiteral("model_1_-175.00.grd"));
    ASSERT_TRUE(QFileInfo::exists(top));
    EXPECT_TRUE(QFileInfo::exists(QDir(layers).filePath(QStringLiteral("model_2_-185.00.grd"))));
    EXPECT_TRUE(QFileInfo::exists(QDir(layers).filePath(QStringLiteral("model_3_-195.00.grd"))));
    const gridgdal::TRaster r = gridgdal::Read(top);
    ASSERT_EQ(r.Values.size(), 6u);
    EXPECT_DOUBLE_EQ(r.Values[0], 1);
    EXPECT_DOUBLE_EQ(r.Values[5], 6);
}

TEST(ToolboxToolDialogs, BlankGridsUsingGeometryThroughTheMenu)
{
    QTemporaryDir dir;
    kvtest::TAnswers answers(TModalResult::mrOk);
    TfKalvoraToolBox tb;
    const QString g = toolDlgGrid(dir, "geo.grd", 3, 2, {1, 2, 3, 4, 5, 6});
    const QString pts = dir.filePath(QStringLiteral("pts.csv"));
    kvtest::writeFile(pts, QByteArray("X;Y\n0;0\n"));
    tb.AddFile(g, false);
    tb.AddFile(pts, false);
    tb.PrepareShow();
    QAction *blank = tb.Action(QStringLiteral("aGridBlankGeometry"));
    // A grid alone does not enable the operation: the selection also needs a file with geometry.
    toolDlgSelect(tb, {g});
    EXPECT_FALSE(blank->isEnabled());
    toolDlgSelect(tb, {g, pts});
    ASSERT_TRUE(blank->isEnabled()) << blank->toolTip().toStdString();
    const QString out = dir.filePath(QStringLiteral("geo_blanked.grd"));
    answers.SetFileName(out);
    toolDlgAnswer([&](QDialog *d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Blank Grid  Using Geometry"));
        // The radius is still zero at this point, so the first click must be refused. Points,
        // inside and the radius are set afterwards for the run that counts.
        toolDlgButton(d, "bExecute")->click(); // radius 0
        d->findChild<QRadioButton *>(QStringLiteral("rbPoints"))->click();
        d->findChild<QRadioButton *>(QStringLiteral("rbInside"))->click();
        d->findChild<QDoubleSpinBox *>(QStringLiteral("seRadius"))->setValue(12);
        toolDlgButton(d, "bExecute")->click();
        toolDlgButton(d, "bClose")->click();
    });
    blank->trigger();
    ASSERT_FALSE(answers.Texts.isEmpty());
    EXPECT_EQ(answers.Texts.front(), QStringLiteral("Radius must be larger than zero"));
    EXPECT_TRUE(answers.Texts.contains(QStringLiteral("Operation complete!")));
    ASSERT_TRUE(QFileInfo::exists(out));
    const gridgdal::TRaster r = gridgdal::Read(out);
    // Nodes closer than 12 to (0, 0): (0, 0), (10, 0) and (0, 10); rows from the top.
    const double expected[] = {NAN, 2, 3, NAN, NAN, 6};
    for (int i = 0; i < 6; ++i) {
        const double v = r.Values[static_cast<std::size_t>(i)];
        if (std::isnan(expected[i]))
            EXPECT_GE(v, 1.7e38) << i;
        else
            EXPECT_DOUBLE_EQ(v, expected[i]) << i;
    }
}

// The same dialog is run twice on the same grids: first with a file of one output name in the way,
// then with that file removed while the dialog is open.
TEST(ToolboxToolDialogs, ExportMultipleGridsThroughTheMenuNeverOverwrites)
{
    QTemporaryDir dir;
    kvtest::TAnswers answers(TModalResult::mrOk);
    TfKalvoraToolBox tb;
    const QString a = toolDlgGrid(dir, "ex_a.grd", 3, 2, {1, 2, 3, 4, 5, 6});
    const QString b = toolDlgGrid(dir, "ex_b.grd", 3, 2, {6, 5, 4, 3, 2, NAN});
    tb.AddFile(a, false);
    tb.AddFile(b, false);
    tb.PrepareShow();
    toolDlgSelect(tb, {a, b});
    QAction *exportGrids = tb.Action(QStringLiteral("aExportGrids"));
    ASSERT_TRUE(exportGrids->isEnabled()) << exportGrids->toolTip().toStdString();
    QDir(dir.path()).mkdir(QStringLiteral("out"));
    const QString out = dir.filePath(QStringLiteral("out"));
    // Stands in the way of the second grid's output. Its content is easy to recognise, so any
    // overwriting would be seen.
    kvtest::writeFile(QDir(out).filePath(QStringLiteral("ex_b.asc")), QByteArray("keep me"));
    QStringList formats;
    // Each run clicks Execute three times and gets one step further every time: no folder, no
    // format, then the real attempt. The answers are cleared after arming, which only schedules
    // the lambda, and before trigger() starts the dialog.
    auto run = [&](bool AFreeTheName) {
        toolDlgAnswer([&, AFreeTheName](QDialog *d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Export Grids"));
            auto *format = d->findChild<QComboBox *>(QStringLiteral("cboFormat"));
            formats.clear();
            for (int i = 0; i < format->count(); ++i)
                formats << format->itemText(i);
            toolDlgButton(d, "bExecute")->click(); // no folder
            d->findChild<QLineEdit *>(QStringLiteral("eDestination"))->setText(out);
            toolDlgButton(d, "bExecute")->click(); // no format
            format->setCurrentText(QStringLiteral("ArcInfo ASCII Grid (*.asc)"));
            if (AFreeTheName)
                QFile::remove(QDir(out).filePath(QStringLiteral("ex_b.asc")));
            toolDlgButton(d, "bExecute")->click();
            toolDlgButton(d, "bClose")->click();
        });
        answers.Texts.clear();
        exportGrids->trigger();
    };
    run(false);
    EXPECT_EQ(formats.value(0), QStringLiteral("(Select export format)"));
    EXPECT_TRUE(formats.contains(QStringLiteral("CSV File (*.csv)|*.csv|")));
    // The first three messages belong to the three clicks in their order; the size is asserted
    // before they are read by index.
    ASSERT_GE(answers.Texts.size(), 3);
    EXPECT_EQ(answers.Texts[0], QStringLiteral("Select output directory!"));
    EXPECT_EQ(answers.Texts[1], QStringLiteral("Select export format!"));
    EXPECT_TRUE(
        answers.Texts[2].startsWith(QStringLiteral("The destination directory contain these conflicting files")));
    EXPECT_TRUE(answers.Texts[2].contains(QStringLiteral("or select another destination directory")))
        << answers.Texts[2].toStdString();
    // ex_a.asc had no conflict, and still it may not be written: the check for names comes before
    // the first file is exported.
    EXPECT_FALSE(QFileInfo::exists(QDir(out).filePath(QStringLiteral("ex_a.asc")))) << "nothing is exported";
    EXPECT_EQ(kvtest::readFile(QDir(out).filePath(QStringLiteral("ex_b.asc"))), QByteArray("keep me"));

    run(true);
    EXPECT_TRUE(answers.Texts.contains(QStringLiteral("Operation complete!")));
    const gridgdal::TRaster ra = gridgdal::Read(QDir(out).filePath(QStringLiteral("ex_a.asc")));
    const gridgdal::TRaster rb = gridgdal::Read(QDir(out).filePath(QStringLiteral("ex_b.asc")));
    ASSERT_EQ(ra.Values.size(), 6u);
    EXPECT_DOUBLE_EQ(ra.Values[0], 1);
    EXPECT_DOUBLE_EQ(ra.Values[5], 6);
    ASSERT_EQ(rb.Values.size(), 6u);
    EXPECT_DOUBLE_EQ(rb.Values[0], 6);
    // The ASCII format has its own no-data value in the header, so the blank is compared with what
    // the file itself declares.
    EXPECT_TRUE(rb.HasNoData && rb.Values[5] == rb.NoData) << "the blank is the file's no-data value";
}

// Converts the same eight values twice, once by rounding them into a byte and once by sorting them
// into intervals, and checks each node against its expected symbol.
TEST(ToolboxToolDialogs, ConvertGridValueTypeThroughTheMenuRoundsOrMapsIntervals)
{
    QTemporaryDir dir;
    kvtest::TAnswers answers(TModalResult::mrOk);
    TGrid g(TGridValueType::gvtDouble);
    g.InitGrid(0, 0, 0, 10, 10, 10, 2, 2, 2, true, TGridValueType::gvtDouble);
    const double values[] = {3.4, NAN, 10, 100, -1, 9.99, 0, 55};
    // The index is spread over the nodes with X running fastest, then Y, then Z. Index 5, for
    // example, becomes node (1, 0, 1). The same formula reads the results back below.
    for (int i = 0; i < 8; ++i)
        g.SetValue(i % 2, (i / 2) % 2, i / 4, std::isnan(values[i]) ? g.BlankValue() : values[i]);
    const QString src = dir.filePath(QStringLiteral("types.grd3"));
    g.SaveGRD3(src);
    TfKalvoraToolBox tb;
    tb.AddFile(src, false);
    tb.PrepareShow();
    toolDlgSelect(tb, {src});
    QAction *convert = tb.Action(QStringLiteral("aGridExportType"));
    ASSERT_TRUE(convert->isEnabled()) << convert->toolTip().toStdString();
    QString exportTo;
    // Answers the export's save dialog. exportTo is captured by reference, so every case can set
    // its own name before the dialog is opened. The handler refers to locals of this test and has
    // to be replaced before they go.
    const TGrid::TExportSaveDialogHandler previous =
        TGrid::SetExportSaveDialogHandler([&](TGrid::TExportSaveDialog &D) {
            D.FileName = exportTo;
            D.FilterIndex = 1;
            return true;
        });
    const struct
    {
        const char *What;
        int Type; // 2 byte, 3 word
        bool Intervals;
        double Expected[8]; // NAN: the type's blank
    } cases[] = {
        {"round to byte", 2, false, {3, NAN, 10, 100, 0, 10, 0, 55}}, // -1 is limited to 0
        {"intervals to word", 3, true, {0, NAN, 1, NAN, NAN, 0, 0, 1}},
    };
    for (const auto &c : cases) {
        exportTo = dir.filePath(QStringLiteral("%1.grd3").arg(c.Type));
        QString caption, size;
        answers.Texts.clear();
        toolDlgAnswer([&](QDialog *d) {
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Convert Grid Value Type"));
            caption = d->findChild<QGroupBox *>(QStringLiteral("gbNewFormat"))->title();
            // Clicked before another type is chosen, which must give the message and leave the
            // dialog open.
            toolDlgButton(d, "bExport")->click(); // the current format
            d->findChild<QRadioButton *>(QStringLiteral("rbType%1").arg(c.Type))->click();
            size = d->findChild<QLabel *>(QStringLiteral("lFileSize3D"))->text();
            if (c.Intervals)
                d->findChild<QRadioButton *>(QStringLiteral("rbIntervals"))->click();
            toolDlgButton(d, "bExport")->click();
            if (d->isVisible())
                d->reject();
        });
        convert->trigger();
        EXPECT_EQ(caption, QStringLiteral("Select New Format (current format is double)")) << c.What;
        EXPECT_EQ(size, QStringLiteral("File size: 0 KB")) << c.What;
        ASSERT_FALSE(answers.Texts.isEmpty()) << c.What;
        EXPECT_EQ(answers.Texts.front(), QStringLiteral("The selected format is identical to the current format"));
        ASSERT_TRUE(QFileInfo::exists(exportTo)) << c.What << ": " << answers.Texts.join(u'|').toStdString();
        EXPECT_GE(toolDlgRow(tb.ItemList(), exportTo), 0) << c.What << ": the written file is listed";
        const TGrid r(exportTo);
        // The blank is the largest number the type can hold: 255 for a byte and 65535 for a word.
        const double blank = c.Type == 2 ? 255 : 65535;
        for (int i = 0; i < 8; ++i) {
            const double v = r.GetValue(i % 2, (i / 2) % 2, i / 4);
            EXPECT_EQ(v, std::isnan(c.Expected[i]) ? blank : c.Expected[i]) << c.What << " node " << i;
        }
        // The source is selected again for the next case, because the list has meanwhile gained
        // the written file.
        toolDlgSelect(tb, {src});
    }
    TGrid::SetExportSaveDialogHandler(previous);
}

namespace {

// Answers the modal dialog with the caption ACaption once it is up.
void toolDlgAnswerCaption(const QString &ACaption, std::function<void(QDialog *)> AAnswer, int ATries = 3000)
{
    // Unlike toolDlgAnswer(), this passes over modal dialogs with another caption. That matters
    // when a second dialog opens on top of the first, which is the active one until then. Fewer
    // tries make it give up early, as in the test that expects no dialog.
    QTimer::singleShot(10, qApp, [ACaption, AAnswer = std::move(AAnswer), ATries]() mutable {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (d && d->windowTitle() == ACaption) {
            AAnswer(d);
            return;
        }
        if (ATries > 0)
            toolDlgAnswerCaption(ACaption, std::move(AAnswer), ATries - 1);
    });
}

// A double 3D grid of 2 x 2 x 2 nodes with the given values, listed and
// selected in the toolbox.
QString toolDlgTypesGrid(const QTemporaryDir &ADir, const double (&AValues)[8])
{
    // Writes the file and returns its path; adding it to the list and selecting it are left to the
    // caller. The eight values fill X first, then Y, then Z.
    TGrid g(TGridValueType::gvtDouble);
    g.InitGrid(0, 0, 0, 10, 10, 10, 2, 2, 2, true, TGridValueType::gvtDouble);
    for (int i = 0; i < 8; ++i)
        g.SetValue(i % 2, (i / 2) % 2, i / 4, AValues[i]);
    const QString src = ADir.filePath(QStringLiteral("symbols.grd3"));
    g.SaveGRD3(src);
    return src;
}

// Scrolls first, because the position of a cell in the viewport depends on the scrolling. If the
// press opens a modal dialog, the call returns after that dialog has closed, so what it changed
// can be read right away.
void toolDlgPressCell(QTableWidget *ATable, int ARow, int AColumn)
{
    ATable->scrollToItem(ATable->item(ARow, AColumn));
    const QPoint at = ATable->visualItemRect(ATable->item(ARow, AColumn)).center();
    QTest::mousePress(ATable->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(ATable->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

TEST(ToolboxToolDialogs, ConvertGridValueTypeSymbolCellsPickTheIntervalSymbolThroughTheSymbolDialog)
{
    QTemporaryDir dir;
    kvtest::TAnswers answers(TModalResult::mrOk);
    const QString src = toolDlgTypesGrid(dir, {3.4, 12, 0, 55, 9.99, 10, 99, 1});
    TfKalvoraToolBox tb;
    tb.AddFile(src, false);
    tb.PrepareShow();
    toolDlgSelect(tb, {src});
    const QString exportTo = dir.filePath(QStringLiteral("word.grd3"));
    const TGrid::TExportSaveDialogHandler previous =
        TGrid::SetExportSaveDialogHandler([&](TGrid::TExportSaveDialog &D) {
            D.FileName = exportTo;
            D.FilterIndex = 1;
            return true;
        });
    // The starting values are ones the checks at the end reject, so each check also fails if its
    // part of the answer was never reached.
    int chosen = -1, offered = -1, firstRowAfter = -1;
    bool symbolsEnabledBefore = true, symbolsEnabledAfter = false, editable = true;
    QString cellText;
    toolDlgAnswer([&](QDialog *d) {
        auto *form = qobject_cast<TfKalvoraToolBoxGridExportType *>(d);
        ASSERT_NE(form, nullptr);
        // Entry 3 is used here and picked again by index in the symbol dialog, so the list must
        // have at least four symbols.
        ASSERT_GT(form->Symbols()->Count(), 3) << "the predefined symbol table is loaded";
        chosen = form->Symbols()->Items(3)->Value();
        // The table starts with the symbols 0 and 1. A chosen value equal to one of them would
        // make it impossible to see whether the row was changed.
        ASSERT_TRUE(chosen != 0 && chosen != 1) << "a value that differs from the table's own";
        auto *table = d->findChild<QTableWidget *>(QStringLiteral("Grid"));
        symbolsEnabledBefore = toolDlgButton(d, "bSymbols")->isEnabled();
        d->findChild<QRadioButton *>(QStringLiteral("rbType3"))->click();
        d->findChild<QRadioButton *>(QStringLiteral("rbIntervals"))->click();
        symbolsEnabledAfter = toolDlgButton(d, "bSymbols")->isEnabled();
        editable = (table->item(0, 2)->flags() & Qt::ItemIsEditable) != 0;
        // Has to be armed before the cell is pressed, as the press blocks while the symbol dialog
        // is open.
        toolDlgAnswerCaption(QStringLiteral("Symbol Dialog"), [&](QDialog *sd) {
            auto *combo = sd->findChild<QComboBox *>(QStringLiteral("cbSymbol"));
            offered = combo->count();
            combo->setCurrentIndex(3);
            toolDlgButton(sd, "bOK")->click();
        });
        toolDlgPressCell(table, 0, 2); // the interval [0, 10)
        // Read straight after the press: the first row has the new symbol by now, and the second
        // must still hold its 1.
        firstRowAfter = table->item(0, 2)->text().toInt();
        cellText = table->item(1, 2)->text();
        toolDlgButton(d, "bExport")->click();
        if (d->isVisible())
            d->reject();
    });
    tb.Action(QStringLiteral("aGridExportType"))->trigger();
    TGrid::SetExportSaveDialogHandler(previous);
    EXPECT_FALSE(symbolsEnabledBefore) << "\"Symbols...\" waits for the interval choice";
    EXPECT_TRUE(symbolsEnabledAfter);
    EXPECT_FALSE(editable) << "symbol values are chosen, not typed";
    EXPECT_GT(offered, 3) << "the dialog offers the form's symbol list";
    EXPECT_EQ(firstRowAfter, chosen) << "the row takes the chosen symbol";
    EXPECT_EQ(cellText, QStringLiteral("1")) << "the other row is kept";
    ASSERT_TRUE(QFileInfo::exists(exportTo)) << answers.Texts.join(u'|').toStdString();
    const TGrid r(exportTo);
    // Values in [0, 10) take the chosen symbol: 3.4, 0, 9.99 and 1. The values 12, 55, 10 and 99
    // lie in [10, 100) and take 1.
    const double expected[8] = {double(chosen), 1, double(chosen), 1, double(chosen), 1, 1, double(chosen)};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(r.GetValue(i % 2, (i / 2) % 2, i / 4), expected[i]) << "node " << i;
}

// An entry that is not a number must stop both ways of using the table, choosing a symbol and
// exporting, with the same message.
TEST(ToolboxToolDialogs, ConvertGridValueTypeRejectsAnUnreadableIntervalTable)
{
    QTemporaryDir dir;
    kvtest::TAnswers answers(TModalResult::mrOk);
    const QString src = toolDlgTypesGrid(dir, {3.4, 12, 0, 55, 9.99, 10, 99, 1});
    TfKalvoraToolBox tb;
    tb.AddFile(src, false);
    tb.PrepareShow();
    const struct
    {
        const char *What;
        int Row, Column;
        const char *Text;
        bool Export; // false: press a "Symbol Value" cell
    } cases[] = {
        {"a word in From, symbol cell pressed", 0, 0, "ten", false},
        {"an empty To, symbol cell pressed", 1, 1, "", false},
        {"a word in To, export", 1, 1, "1x", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        toolDlgSelect(tb, {src});
        answers.Texts.clear();
        // symbolDialog is expected to stay false, so the handler that sets it is there to catch a
        // dialog that should not appear and to close it again.
        bool symbolDialog = false, stillOpen = false;
        toolDlgAnswer([&](QDialog *d) {
            auto *table = d->findChild<QTableWidget *>(QStringLiteral("Grid"));
            d->findChild<QRadioButton *>(QStringLiteral("rbType2"))->click();
            d->findChild<QRadioButton *>(QStringLiteral("rbIntervals"))->click();
            // Spoils a single cell; the other cells keep their valid starting values, so the
            // failure can be put down to this entry.
            table->item(c.Row, c.Column)->setText(QString::fromLatin1(c.Text));
            toolDlgAnswerCaption(
                QStringLiteral("Symbol Dialog"),
                [&](QDialog *sd) {
                    symbolDialog = true;
                    sd->reject();
                },
                20);
            if (c.Export)
                toolDlgButton(d, "bExport")->click();
            else
                toolDlgPressCell(table, 0, 2);
            // The error message comes with the click. Then a rest in which the
            // dialog must stay open and no symbol dialog may come up: a busy
            // machine can only make a wrong one come later, never make this
            // case fail.
            (void)QTest::qWaitFor([&] { return !answers.Texts.isEmpty(); }, 10000 * kvtest::timeFactor());
            // Any symbol dialog that was wrongly opened gets time to appear. The handler above
            // looks for about 200 ms, which this rest covers.
            QTest::qWait(400);
            stillOpen = d->isVisible();
            d->reject();
        });
        tb.Action(QStringLiteral("aGridExportType"))->trigger();
        EXPECT_FALSE(symbolDialog);
        EXPECT_TRUE(stillOpen) << "nothing converted, the dialog stays";
        EXPECT_EQ(answers.Texts, QStringList{QStringLiteral("Numeric format error in intervals grid")});
    }
}

// The symbol dialog keeps its placement in the shared-library settings, under
// the program's name and its own, and comes back with it.
TEST(ToolboxToolDialogs, ConvertGridValueTypeSymbolDialogKeepsItsPlacementInTheSharedSettings)
{
    QTemporaryDir dir;
    kvtest::TAnswers answers(TModalResult::mrOk);
    const QString src = toolDlgTypesGrid(dir, {3.4, 12, 0, 55, 9.99, 10, 99, 1});
    TfKalvoraToolBox tb;
    tb.AddFile(src, false);
    tb.PrepareShow();
    // Opened on the shared settings directly, so the test sees what was stored and not just what
    // the dialog remembers while the program runs.
    TqmRegistry shared(QStringLiteral("Software\\Ekor\\Shared"));
    const QString key = SharedDialogKeyName(QStringLiteral("fSymbolDialog"));
    QSize wanted, reopened;
    // The first round changes the size and closes the dialog, the second opens it anew and reads
    // the size it comes up with.
    for (int round = 0; round < 2; ++round) {
        toolDlgSelect(tb, {src});
        bool seen = false;
        toolDlgAnswer([&](QDialog *d) {
            auto *table = d->findChild<QTableWidget *>(QStringLiteral("Grid"));
            d->findChild<QRadioButton *>(QStringLiteral("rbType2"))->click();
            d->findChild<QRadioButton *>(QStringLiteral("rbIntervals"))->click();
            toolDlgAnswerCaption(QStringLiteral("Symbol Dialog"), [&](QDialog *sd) {
                seen = true;
                if (round == 0) {
                    // Starting from at least the minimum size, the added 57 and 23 pixels give a
                    // size that resize() need not enlarge and that a dialog is unlikely to have by
                    // default.
                    wanted = sd->size().expandedTo(sd->minimumSizeHint()) + QSize(57, 23);
                    sd->resize(wanted);
                } else
                    reopened = sd->size();
                toolDlgButton(sd, "bClose")->click();
            });
            toolDlgPressCell(table, 0, 2);
            d->reject();
        });
        tb.Action(QStringLiteral("aGridExportType"))->trigger();
        ASSERT_TRUE(seen) << "round " << round;
        // The stored numbers are compared after the first round, so a failure shows whether saving
        // or restoring went wrong.
        if (round == 0) {
            EXPECT_EQ(shared.GetValue(key, QStringLiteral("FormWidth"), 0), wanted.width());
            EXPECT_EQ(shared.GetValue(key, QStringLiteral("FormHeight"), 0), wanted.height());
        }
    }
    EXPECT_EQ(reopened, wanted);
}

// "From" and "To" are shown and read in the program's number format, whatever
// the system locale says; a number in another format fails the reading.
TEST(ToolboxToolDialogs, ConvertGridValueTypeIntervalTableIsInTheProgramNumberFormat)
{
    QTemporaryDir dir;
    kvtest::TAnswers answers(TModalResult::mrOk);
    const QString src = toolDlgTypesGrid(dir, {3.4, 12, 0, 55, 9.99, 10, 99, 1});
    TfKalvoraToolBox tb;
    tb.AddFile(src, false);
    tb.PrepareShow();
    QString exportTo;
    const TGrid::TExportSaveDialogHandler previous =
        TGrid::SetExportSaveDialogHandler([&](TGrid::TExportSaveDialog &D) {
            D.FileName = exportTo;
            D.FilterIndex = 1;
            return true;
        });
    const struct
    {
        const char *What;
        char Separator;
        const char *Bound; // typed as [0, Bound) -> 0 and [Bound, 100) -> 1
        bool Reads;
    } cases[] = {
        {"comma format, comma typed", ',', "9,5", true},
        {"comma format, point typed", ',', "9.5", false},
        {"point format, point typed", '.', "9.5", true},
        {"point format, comma typed", '.', "9,5", false},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        // Lives for one pass of the loop, so every case shows and reads the table in its own
        // format.
        const TScopedDecimalSeparator format{QLatin1Char(c.Separator)};
        exportTo = dir.filePath(QStringLiteral("format%1.grd3").arg(++n));
        toolDlgSelect(tb, {src});
        answers.Texts.clear();
        QStringList shown;
        toolDlgAnswer([&](QDialog *d) {
            auto *table = d->findChild<QTableWidget *>(QStringLiteral("Grid"));
            d->findChild<QRadioButton *>(QStringLiteral("rbType3"))->click();
            d->findChild<QRadioButton *>(QStringLiteral("rbIntervals"))->click();
            // Taken before any cell is changed, from the "From" and "To" columns alone; the third
            // column holds symbols, which have no decimals.
            for (int r = 0; r < table->rowCount(); ++r)
                for (int col = 0; col < 2; ++col)
                    shown << table->item(r, col)->text();
            // The texts below are written for two rows. With another number of rows the test fails
            // here and closes the dialog, so that trigger() can return.
            if (table->rowCount() != 2) {
                ADD_FAILURE() << "the table starts with two intervals";
                d->reject();
                return;
            }
            const QString bound = QString::fromLatin1(c.Bound);
            // The typed bound is the end of the first interval and the start of the second, so a
            // bound that cannot be read spoils both rows.
            const QString texts[2][3] = {{QStringLiteral("0"), bound, QStringLiteral("0")},
                                         {bound, QStringLiteral("100"), QStringLiteral("1")}};
            for (int r = 0; r < 2; ++r)
                for (int col = 0; col < 3; ++col)
                    table->item(r, col)->setText(texts[r][col]);
            toolDlgButton(d, "bExport")->click();
            if (d->isVisible())
                d->reject();
        });
        tb.Action(QStringLiteral("aGridExportType"))->trigger();
        // One decimal after the separator of the case: "10,0" fits the comma format and "10.0" the
        // point format. The backslash before the placeholder makes a point match only a point.
        const QRegularExpression fixed(QStringLiteral("^-?\\d+\\%1\\d$").arg(QLatin1Char(c.Separator)));
        EXPECT_FALSE(shown.isEmpty());
        for (const QString &t : shown)
            EXPECT_TRUE(fixed.match(t).hasMatch()) << "shown as \"" << t.toStdString() << "\"";
        // A number in the other format must be refused and not read as something else, for example
        // "9,5" as 95. The message and the missing file together show that.
        if (!c.Reads) {
            EXPECT_EQ(answers.Texts, QStringList{QStringLiteral("Numeric format error in intervals grid")});
            EXPECT_FALSE(QFileInfo::exists(exportTo)) << "nothing converted";
            continue;
        }
        ASSERT_TRUE(QFileInfo::exists(exportTo)) << answers.Texts.join(u'|').toStdString();
        const TGrid r(exportTo);
        // 3.4, 0 and 1 lie below 9.5 and give 0; 12, 55, 9.99, 10 and 99 give 1. With the default
        // bound of 10 the value 9.99 would give 0, so this node shows that the typed bound was
        // used.
        const double expected[8] = {0, 1, 0, 1, 1, 1, 1, 0}; // 9.99 falls in [9.5, 100)
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(r.GetValue(i % 2, (i / 2) % 2, i / 4), expected[i]) << "node " << i;
    }
    TGrid::SetExportSaveDialogHandler(previous);
}

namespace {

// Pixels of the table's "Symbol Value" cell of ARow that are clearly blue.
int toolDlgBluePixels(QTableWidget *ATable, int ARow)
{
    // Grabs the viewport, not the table, so the cell's rectangle fits the image without an offset
    // for the headers. The rectangle is cut to the image, which keeps the pixel reads in range.
    const QImage img = ATable->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect r = ATable->visualItemRect(ATable->item(ARow, 2)).intersected(img.rect());
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // Needs strong blue with little red and green. White has all three high and black all
            // three low, so neither the background nor black text is counted.
            n += c.blue() > 150 && c.red() < 100 && c.green() < 100;
        }
    return n;
}

} // namespace

// Checks in one session of the dialog that the button opens the editor on the form's own list, and
// that the legend in the symbol cells follows both the list and the state of the table.
TEST(ToolboxToolDialogs, ConvertGridValueTypeSymbolsButtonEditsTheFormsListAndCellsShowItsLegend)
{
    QTemporaryDir dir;
    kvtest::TAnswers answers(TModalResult::mrOk);
    const QString src = toolDlgTypesGrid(dir, {3.4, 12, 0, 55, 9.99, 10, 99, 1});
    const TekKalvoraGlobal global(QStringLiteral("Kalvora3DTest"), dir.path());
    TfKalvoraToolBox tb;
    tb.AddFile(src, false);
    tb.PrepareShow();
    toolDlgSelect(tb, {src});
    const QString key = TekKalvoraGlobal::GeneralSettingsKey();
    // Stored before the dialog opens, so the editor finds this folder when it asks for its
    // starting directory.
    ProgramRegistry()->SetValue(key, QStringLiteral("LastDirSymbols"), dir.path());
    bool sameList = false;
    QString editorDir, legendShown;
    int blueDisabled = -1, blueEnabled = -1, blueUnknownValue = -1;
    toolDlgAnswer([&](QDialog *d) {
        auto *form = qobject_cast<TfKalvoraToolBoxGridExportType *>(d);
        ASSERT_NE(form, nullptr);
        auto *table = d->findChild<QTableWidget *>(QStringLiteral("Grid"));
        d->findChild<QRadioButton *>(QStringLiteral("rbType2"))->click();
        d->findChild<QRadioButton *>(QStringLiteral("rbIntervals"))->click();
        // The first row is set to a symbol the list has; the second to one it lacks.
        const TqmSymbol *s = form->Symbols()->Items(0);
        const TqmSymbolFieldTypes all{TqmSymbolFieldType::sftValue, TqmSymbolFieldType::sftCode,
                                      TqmSymbolFieldType::sftText};
        legendShown = s->GetLegendText(all);
        // Searches upward until the list has no symbol of that value, so the second row is certain
        // to have no legend whatever the table contains.
        int missing = 30000;
        while (form->Symbols()->GetSymbol(missing))
            ++missing;
        table->item(0, 2)->setText(QString::number(s->Value()));
        table->item(1, 2)->setText(QString::number(missing));
        // Counted while the table is enabled, once for a row with a legend and once for one
        // without. The second count shows that the blue comes from the legend and not from the
        // cell itself.
        blueEnabled = toolDlgBluePixels(table, 0);
        blueUnknownValue = toolDlgBluePixels(table, 1);
        // The first look comes after 10 ms, when the click below has already opened the editor on
        // top of this dialog. The type is still checked before the pointer is used, and the dialog
        // is closed either way.
        toolDlgAnswer([&](QDialog *ed) {
            if (auto *editor = qobject_cast<TfSymbolsEditor *>(ed)) {
                sameList = editor->Symbols() == form->Symbols();
                editorDir = editor->LastDir();
            }
            ed->reject();
        });
        toolDlgButton(d, "bSymbols")->click();
        // Going back to rounding disables the table; the same cell with the same legend is then
        // counted again and must have no blue left.
        d->findChild<QRadioButton *>(QStringLiteral("rbRound"))->click();
        blueDisabled = toolDlgBluePixels(table, 0);
        d->reject();
    });
    tb.Action(QStringLiteral("aGridExportType"))->trigger();
    EXPECT_TRUE(sameList) << "the editor works on the form's own symbol list";
    EXPECT_EQ(editorDir, dir.path()) << "the editor starts in the stored symbol folder";
    EXPECT_FALSE(legendShown.isEmpty());
    EXPECT_GT(blueEnabled, 0) << "an enabled table shows the legend in blue";
    EXPECT_EQ(blueUnknownValue, 0) << "no legend for a value the list lacks";
    EXPECT_EQ(blueDisabled, 0) << "a disabled table shows it in black";
}
