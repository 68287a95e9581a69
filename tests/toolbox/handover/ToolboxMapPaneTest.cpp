// The toolbox window's map pane through its "Map" menu: the map exported with
// a world file that gdalinfo reads with the map's extent, the extent history,
// and a text file configured in its editor drawn where ogrinfo puts its points.
#include "../../shared/GridGdal.h"
#include "ekKalvoraToolBox.h"
#include "ekTatukExportMap.h"
#include "ekTatukLayerManager.h"
#include "ekToolboxProbeForms.h"
#include "ekToolboxCSVEditor.h"
#include "qmTatukPrintMapEditor.h"
#include "kvGisViewerWnd.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraTools.h"
#include "kvUserQuestion.h"
#include "qmUtils.h"

#include "TestUtils.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QFileDialog>
#include <QMouseEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>

#include <cmath>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Polls every 10 ms until a modal widget is active, then hands it to AAnswer. Call it before the
// code that opens the dialog: that call does not return until the dialog closes, and the timer
// fires in the dialog's own event loop. With 3000 tries it gives up after roughly half a minute
// without reporting anything, so a caller that must know its answer ran keeps a flag or checks a
// result.
void AnswerNextModalOfMapPane(std::function<void(QWidget *)> AAnswer, int ATries = 3000)
{
    // The lambda is mutable so that the captured function can be moved on to the next try; in a
    // const lambda std::move would only copy it.
    QTimer::singleShot(10, qApp, [AAnswer = std::move(AAnswer), ATries]() mutable {
        // AAnswer runs while the dialog is still executing. It has to close the widget on every
        // path, even when it is not the expected dialog, or the command that opened it never
        // returns to the test.
        if (QWidget *w = QApplication::activeModalWidget()) {
            AAnswer(w);
            return;
        }
        if (ATries > 0)
            AnswerNextModalOfMapPane(std::move(AAnswer), ATries - 1);
    });
}

// The command of the window's "Map" menu with that caption.
QAction *MapMenuCommand(TfKalvoraToolBox &ATb, const QString &ACaption)
{
    // Compares captions exactly, so the trailing "..." belongs to the name. Only direct entries of
    // the menu are looked at, not those of submenus. Gives null when nothing matches, which
    // callers assert on before they use the action.
    for (QAction *m : ATb.menuBar()->actions())
        if (m->menu() && m->text() == "Map")
            for (QAction *a : m->menu()->actions())
                if (a->text() == ACaption)
                    return a;
    return nullptr;
}

// The list also has rows that stand for no item, such as group headings, for which RowItem gives
// null; these are passed over. The path must be spelled as the item keeps it, and -1 means that
// the file is not listed.
int MapPaneRowOf(TfKalvoraToolBox &ATb, const QString &AFile)
{
    for (int r = 0; r < ATb.ItemList()->count(); ++r)
        if (TekToolboxItem *i = ATb.RowItem(r); i && i->FileName() == AFile)
            return r;
    return -1;
}

// Writes a north-up grid with cells of 10 by 10 map units and returns its path. AX0 and AY0 are
// the upper left corner, since GT[5] is negative and rows run downwards. For example 500000,
// 6101000, 40, 20 covers X 500000 to 500400 and Y 6100800 to 6101000.
QString MapPaneGrid(const QTemporaryDir &ADir, const QString &AName, double AX0, double AY0, int ANX, int ANY)
{
    gridgdal::TRaster r;
    r.NX = ANX;
    r.NY = ANY;
    r.GT[0] = AX0;
    r.GT[1] = 10;
    r.GT[3] = AY0;
    r.GT[5] = -10;
    // The cells count up from 0, so the surface is not constant and has a real range of values.
    r.Values.resize(size_t(ANX * ANY));
    for (size_t i = 0; i < r.Values.size(); ++i)
        r.Values[i] = double(i);
    const QString p = ADir.filePath(AName);
    gridgdal::Write("GS7BG", p, r);
    return p;
}

// Runs an event loop for the time given instead of sleeping, so that timers of the window under
// test go on firing meanwhile.
void WaitOfMapPane(int AMs)
{
    QEventLoop loop;
    QTimer::singleShot(AMs, &loop, &QEventLoop::quit);
    loop.exec();
}

// Chooses AFileName in the next file dialog, or cancels it.
void ChooseInNextFileDialogOfMapPane(const QString &AFileName, int ATries = 3000)
{
    // Works like the modal helper: it is started before the command that opens the dialog and
    // tries again every 10 ms. It searches the visible top-level widgets for a QFileDialog, so
    // another window in front does not receive the answer.
    QTimer::singleShot(10, qApp, [AFileName, ATries] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible()) {
                if (AFileName.isEmpty()) {
                    // An empty name stands for the user pressing Cancel.
                    d->reject();
                    return;
                }
                const QFileInfo info(AFileName);
                // The directory is set before the name, because the name is given without its path
                // and is resolved against the dialog's directory.
                d->setDirectory(info.absolutePath());
                d->selectFile(info.fileName());
                // The name is also typed into the dialog's edit field, so that a file to be saved,
                // which does not exist yet, is still taken over.
                if (auto *name = d->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                    name->setText(info.fileName());
                // QFileDialog declares accept() protected while QDialog has it public. The cast
                // only gets past the access check; the call is virtual and still runs the file
                // dialog's own version.
                static_cast<QDialog *>(d)->accept();
                return;
            }
        if (ATries > 0)
            ChooseInNextFileDialogOfMapPane(AFileName, ATries - 1);
    });
}

// A left click on the canvas at the map point.
void ClickMapOfMapPane(TkvGisViewerWnd *ACanvas, const TkvGisPoint &AAt)
{
    // The position is worked out from the current zoom and centre, so the map point has to lie
    // inside the visible part of the canvas. Press and release share one position, which makes it
    // a click and not a drag. sendEvent delivers at once, so the effect can be checked as soon as
    // this returns.
    const QPointF at = ACanvas->Viewer()->MapToScreen(AAt);
    QMouseEvent press(QEvent::MouseButtonPress, at, ACanvas->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(ACanvas, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, ACanvas->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(ACanvas, &release);
}

} // namespace

TEST(ToolboxMapExport, BitmapSizeFollowsTheLongestSide)
{
    // The longest side gets exactly Size pixels and the other follows in proportion: 1000 by 3000
    // at 900 gives a height of 900 and a width of 1000 * 900 / 3000 = 300. The last case has a
    // remainder, 100 / 3 = 33.3, and expects 33.
    const struct
    {
        double W, H;
        int Size;
        QSize Expected;
    } cases[] = {
        {2000, 1000, 1024, {1024, 512}},
        {1000, 1000, 1024, {1024, 1024}},
        {1000, 3000, 900, {300, 900}},
        {3, 1, 100, {100, 33}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TfTatukExportMapEditor::BitmapSize(c.W, c.H, c.Size), c.Expected) << c.W << "x" << c.H;
}

// "Export Map To File..." writes the visible map as a bitmap whose world file
// gives gdalinfo the map's extent; an existing file is kept when the user says
// No, and the dialog names what is missing.
TEST(ToolboxMapExport, ExportedBitmapHasTheMapsExtentForGdal)
{
    if (!kvtest::haveProgram("gdalinfo"))
        GTEST_SKIP() << "needs gdalinfo";
    QTemporaryDir dir;
    QStringList messages;
    // The handler captures this by reference, so the later change to mrNo alters the reply without
    // installing another handler.
    TModalResult answer = TModalResult::mrYes;
    // Message boxes go to this handler instead of opening a window. Their texts can be compared,
    // and the helper that waits for a modal widget meets only the export dialog.
    auto old = SetMessageDlgHandler([&](const QString &t, TMsgDlgType, TMsgDlgButtons) {
        messages << t;
        return answer;
    });
    TfKalvoraToolBox tb;
    tb.resize(900, 600);
    tb.show();
    QAction *exportMap = MapMenuCommand(tb, "Export Map To File...");
    ASSERT_NE(exportMap, nullptr);
    tb.PrepareShow();
    EXPECT_FALSE(exportMap->isEnabled()) << "an empty map has nothing to export";
    EXPECT_FALSE(exportMap->toolTip().isEmpty());
    const QString grid = MapPaneGrid(dir, "wide.grd", 500000, 6101000, 40, 20);
    ASSERT_NE(tb.AddFile(grid, false), nullptr);
    tb.PrepareShow();
    // Ticking the row is what puts the file's layer on the map; adding the file alone leaves the
    // export command disabled.
    tb.ItemList()->item(MapPaneRowOf(tb, grid))->setCheckState(Qt::Checked);
    ASSERT_TRUE(exportMap->isEnabled());
    MapMenuCommand(tb, "Full Extent")->trigger();
    // The expected values come from what the canvas shows and not from the grid's 400 by 200
    // units, because the visible extent also depends on the shape of the pane.
    const TkvGisExtent shown = tb.MapCanvas()->Viewer()->VisibleExtent();

    const QString bmp = dir.filePath("map.bmp");
    // Runs the export dialog once with this file name and size. The answer is queued first, as
    // trigger() returns only after the dialog has closed. Name and size are captured by value
    // because the lambda runs later, from a timer.
    const auto exportTo = [&](const QString &AFile, int ASize) {
        AnswerNextModalOfMapPane([&, AFile, ASize](QWidget *w) {
            auto *dlg = qobject_cast<TfTatukExportMapEditor *>(w);
            if (!dlg) {
                w->close();
                return;
            }
            dlg->eFileName->setText(AFile);
            dlg->seBitmapSize->setValue(ASize);
            dlg->findChild<QPushButton *>("bOK")->click();
            // The dialog stays open when OK was refused, as with a missing name. Rejecting it then
            // ends trigger() in that case too.
            if (dlg->isVisible())
                dlg->reject();
        });
        exportMap->trigger();
    };
    exportTo(QString(), 1000);
    EXPECT_EQ(messages, QStringList{"Filename for exported bitmap is missing!"});
    // Cleared so that the next check sees only messages of the successful export.
    messages.clear();
    exportTo(bmp, 1000);
    EXPECT_TRUE(messages.isEmpty()) << messages.join("\n").toStdString();
    QString out;
    ASSERT_EQ(kvtest::runProgram("gdalinfo", {"-json", bmp}, &out), 0) << out.toStdString();
    const QJsonObject info = QJsonDocument::fromJson(out.toUtf8()).object();
    // Computed with the function tested above, so here the point is that the written file has that
    // size and that the longest side is the 1000 asked for.
    const QSize expected = TfTatukExportMapEditor::BitmapSize(shown.Width(), shown.Height(), 1000);
    EXPECT_EQ(std::max(expected.width(), expected.height()), 1000);
    EXPECT_EQ(info.value("size").toArray().at(0).toInt(), expected.width());
    EXPECT_EQ(info.value("size").toArray().at(1).toInt(), expected.height());
    const QJsonObject corners = info.value("cornerCoordinates").toObject();
    const QJsonArray ll = corners.value("lowerLeft").toArray(), ur = corners.value("upperRight").toArray();
    // The corners as gdalinfo prints them (three decimals), and its geotransform in full.
    EXPECT_NEAR(ll.at(0).toDouble(), shown.XMin, 1e-3);
    EXPECT_NEAR(ll.at(1).toDouble(), shown.YMin, 1e-3);
    EXPECT_NEAR(ur.at(0).toDouble(), shown.XMax, 1e-3);
    EXPECT_NEAR(ur.at(1).toDouble(), shown.YMax, 1e-3);
    const QJsonArray gt = info.value("geoTransform").toArray();
    ASSERT_EQ(gt.size(), 6);
    // A world file stores the centre of the upper left pixel, while gdalinfo reports the pixel's
    // outer corner. Writing the corner into the world file would therefore shift both values by
    // half a pixel, far more than this tolerance.
    EXPECT_NEAR(gt.at(0).toDouble(), shown.XMin, 1e-6);
    EXPECT_NEAR(gt.at(3).toDouble(), shown.YMax, 1e-6);
    // Pixel size times the pixel count has to give back the whole extent. This ties the world file
    // to the real size of the bitmap; a pixel size taken from an unrounded height would miss here.
    // gt[5] is negative in a north-up image, hence the sign in the next check.
    EXPECT_NEAR(gt.at(1).toDouble() * expected.width(), shown.Width(), 1e-6);
    EXPECT_NEAR(-gt.at(5).toDouble() * expected.height(), shown.Height(), 1e-6);

    // Exporting over it asks; No keeps the file as it was.
    const QByteArray before = kvtest::readFile(bmp);
    answer = TModalResult::mrNo;
    // Another size than the first export, so a file written in spite of No would differ from the
    // bytes read before.
    exportTo(bmp, 200);
    // The list was empty after the first export, so this also shows that the question is asked
    // exactly once and only when the file exists.
    EXPECT_EQ(messages, QStringList{"Overwrite file: " + bmp});
    EXPECT_EQ(kvtest::readFile(bmp), before);
    SetMessageDlgHandler(old);
}

// "Print..." prints the map pane to a PDF with the title "Toolbox" that
// poppler reads; an empty map has nothing to print.
TEST(ToolboxMapPrint, PrintsTheMapWithItsTitleToAPdf)
{
    if (!kvtest::haveProgram("pdftotext"))
        GTEST_SKIP() << "needs pdftotext";
    QTemporaryDir dir;
    TfKalvoraToolBox tb;
    tb.resize(900, 600);
    tb.show();
    QAction *print = MapMenuCommand(tb, "Print...");
    ASSERT_NE(print, nullptr);
    tb.PrepareShow();
    EXPECT_FALSE(print->isEnabled()) << "an empty map has nothing to print";
    EXPECT_FALSE(print->toolTip().isEmpty());
    const QString grid = MapPaneGrid(dir, "wide.grd", 500000, 6101000, 40, 20);
    ASSERT_NE(tb.AddFile(grid, false), nullptr);
    tb.PrepareShow();
    tb.ItemList()->item(MapPaneRowOf(tb, grid))->setCheckState(Qt::Checked);
    ASSERT_TRUE(print->isEnabled()) << print->toolTip().toStdString();

    const QString pdf = dir.filePath("toolbox.pdf");
    // Set only when the expected dialog was met. Without it a command that opened nothing would
    // show up merely as a missing PDF.
    bool ran = false;
    AnswerNextModalOfMapPane([&](QWidget *w) {
        auto *dlg = qobject_cast<TfTatukMapPrintEditor *>(w);
        if (!dlg) {
            w->close();
            return;
        }
        ran = true;
        EXPECT_EQ(dlg->eTitleText->text(), QStringLiteral("Toolbox"));
        // Format and file name are set on the dialog's printer before Print is clicked, so the
        // output goes to the file and no real printer is needed.
        dlg->Printer()->setOutputFormat(QPrinter::PdfFormat);
        dlg->Printer()->setOutputFileName(pdf);
        dlg->bPrint->click();
        // Closes the dialog after printing, so that trigger() can return and the PDF can be read.
        dlg->bClose->click();
    });
    print->trigger();
    ASSERT_TRUE(ran);
    QString text;
    // The "-" makes pdftotext write to standard output, where runProgram collects it.
    ASSERT_EQ(kvtest::runProgram("pdftotext", {pdf, "-"}, &text), 0) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Toolbox"))) << text.toStdString();
}

// Full Extent and wheel zooming are recorded (a run of wheel steps once, when
// the wheel has been still for a second); Back and Forward walk the history.
TEST(ToolboxMapPane, ExtentHistoryBackAndForward)
{
    QTemporaryDir dir;
    TfKalvoraToolBox tb;
    tb.resize(900, 600);
    tb.show();
    const QString grid = MapPaneGrid(dir, "g.grd", 1000, 2000, 10, 10);
    ASSERT_NE(tb.AddFile(grid, false), nullptr);
    tb.PrepareShow();
    // Yields null when either the menu command or the toolbar action is missing, so the one
    // assertion below also covers the uses of "Full Extent" that follow.
    QAction *back = MapMenuCommand(tb, "Full Extent") ? tb.Action("aToolBack") : nullptr;
    ASSERT_NE(back, nullptr);
    QAction *forward = tb.Action("aToolForward");
    EXPECT_FALSE(MapMenuCommand(tb, "Full Extent")->isEnabled()) << "no layer yet";
    tb.ItemList()->item(MapPaneRowOf(tb, grid))->setCheckState(Qt::Checked);
    MapMenuCommand(tb, "Full Extent")->trigger();
    TkvGisViewer *map = tb.MapCanvas()->Viewer();
    const TkvGisExtent full = map->VisibleExtent();
    // The full extent is the first entry of the history, so there is nothing before it to go back
    // to.
    EXPECT_FALSE(back->isEnabled());
    TkvGisViewerWnd *canvas = tb.MapCanvas();
    // The wheel events carry the centre of the canvas as their position.
    const QPointF mid(canvas->width() / 2.0, canvas->height() / 2.0);
    // A step towards the user zooms in by 1.05, one away from the user out by 0.95.
    const auto wheelSteps = [&](int ASteps, int ADelta) {
        // A delta of 120 is one notch of a usual wheel. Qt counts it positive when the wheel turns
        // away from the user.
        for (int i = 0; i < ASteps; ++i) {
            QWheelEvent wheel(mid, canvas->mapToGlobal(mid), QPoint(), QPoint(0, ADelta), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(canvas, &wheel);
        }
    };
    wheelSteps(1, 120);
    // Zooming out by 0.95 divides by that factor, so the visible width grows to about 1.053 times
    // the full width.
    EXPECT_NEAR(map->VisibleExtent().Width(), full.Width() / 0.95, 1e-9 * full.Width());
    wheelSteps(1, -120);
    wheelSteps(10, -120);
    const TkvGisExtent zoomed = map->VisibleExtent();
    // One step out and eleven in: 1 / 0.95 / 1.05^11 is about 0.615 of the full width. The factors
    // 0.95 and 1.05 are not inverses, so the first step in does not exactly undo the step out.
    EXPECT_NEAR(zoomed.Width(), full.Width() / 0.95 / std::pow(1.05, 11), 1e-9 * full.Width());
    ASSERT_LT(zoomed.Width(), full.Width());
    EXPECT_FALSE(back->isEnabled()) << "recorded only once the wheel is still";
    // Longer than the second of stillness after which the extent is recorded. It must be a running
    // event loop, or the timer behind the recording could not fire.
    WaitOfMapPane(1300);
    ASSERT_TRUE(back->isEnabled());
    back->trigger();
    EXPECT_NEAR(map->VisibleExtent().Width(), full.Width(), 1e-6);
    // All twelve steps belong to one run, so a single Back leads to the full extent and leaves
    // nothing before it.
    EXPECT_FALSE(back->isEnabled()) << "ten wheel steps made one entry";
    ASSERT_TRUE(forward->isEnabled());
    forward->trigger();
    EXPECT_NEAR(map->VisibleExtent().Width(), zoomed.Width(), 1e-6);
    // The zoomed extent is the newest entry, so Forward ends there.
    EXPECT_FALSE(forward->isEnabled());
}

// "Dynamic Zoom Tool" of the "Map" menu: off on an empty map; dragging up
// zooms in about the press point, dragging down zooms out, and each drag is
// one entry of the extent history.
TEST(ToolboxMapPane, DynamicZoomToolZoomsByDraggingAndRecordsTheExtent)
{
    QTemporaryDir dir;
    TfKalvoraToolBox tb;
    tb.resize(900, 600);
    tb.show();
    QAction *dynZoom = MapMenuCommand(tb, "Dynamic Zoom Tool");
    ASSERT_NE(dynZoom, nullptr);
    // Brings the enabled states and tooltips up to date before they are read.
    tb.UpdateActions();
    EXPECT_FALSE(dynZoom->isEnabled()) << "an empty map has nothing to zoom";
    EXPECT_FALSE(dynZoom->toolTip().isEmpty()) << "a disabled command says why";
    const QString grid = MapPaneGrid(dir, "g.grd", 1000, 2000, 10, 10);
    ASSERT_NE(tb.AddFile(grid, false), nullptr);
    tb.PrepareShow();
    tb.ItemList()->item(MapPaneRowOf(tb, grid))->setCheckState(Qt::Checked);
    // Makes the full extent the first entry of the history, which the two Back steps at the end
    // rely on.
    MapMenuCommand(tb, "Full Extent")->trigger();
    ASSERT_TRUE(dynZoom->isEnabled()) << dynZoom->toolTip().toStdString();
    dynZoom->trigger();
    EXPECT_TRUE(dynZoom->isChecked());
    EXPECT_EQ(tb.MapCanvas()->Mode(), TkvGisViewerWnd::TMode::gisZoomEx);
    TkvGisViewerWnd *canvas = tb.MapCanvas();
    TkvGisViewer *map = canvas->Viewer();
    const QPointF press(canvas->width() / 2.0, canvas->height() / 2.0);
    // The map point under the pointer before any drag. Zooming about the press point means that
    // this pixel still shows it afterwards.
    const TkvGisPoint anchor = map->ScreenToMap(press);
    // Presses at the centre, moves in four equal steps and releases: -40 goes through -10, -20,
    // -30 and -40 pixels. Screen Y grows downwards, so a negative value drags up. The moves report
    // the left button as held, which sets a drag apart from plain mouse movement.
    const auto drag = [canvas, press](double ADy) {
        QMouseEvent down(QEvent::MouseButtonPress, press, canvas->mapToGlobal(press), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(canvas, &down);
        for (int step = 1; step <= 4; ++step) {
            const QPointF at(press.x(), press.y() + ADy * step / 4);
            QMouseEvent move(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(canvas, &move);
        }
        const QPointF end(press.x(), press.y() + ADy);
        QMouseEvent up(QEvent::MouseButtonRelease, end, canvas->mapToGlobal(end), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QApplication::sendEvent(canvas, &up);
        // Lets events queued by the release run before the extent and the history are checked.
        QApplication::processEvents();
    };
    const double full = map->VisibleExtent().Width();
    QAction *back = tb.Action("aToolBack");
    EXPECT_FALSE(back->isEnabled());
    drag(-40);
    const double in = map->VisibleExtent().Width();
    EXPECT_LT(in, full * 0.8) << "dragging up zooms in";
    const TkvGisPoint still = map->ScreenToMap(press);
    EXPECT_NEAR(still.X, anchor.X, full * 1e-6) << "about the press point";
    EXPECT_NEAR(still.Y, anchor.Y, full * 1e-6);
    // Unlike wheel steps, a drag is recorded without a waiting time, so Back is available at once.
    ASSERT_TRUE(back->isEnabled()) << "the drag recorded its extent";
    drag(+60);
    EXPECT_GT(map->VisibleExtent().Width(), in * 1.3) << "dragging down zooms out";
    // The history now holds the full extent, the zoomed-in one and the last one. The first Back
    // gives the width after the upward drag, the second the full width.
    back->trigger();
    EXPECT_NEAR(map->VisibleExtent().Width(), in, in * 1e-9);
    back->trigger();
    EXPECT_NEAR(map->VisibleExtent().Width(), full, full * 1e-9);
    EXPECT_FALSE(back->isEnabled()) << "two drags, two entries after the full extent";
}

// A text file with its own column names and delimiter, configured through
// "Properties..." and checked in the list, is drawn at the points ogrinfo
// reads from the same file.
TEST(ToolboxMapPane, ConfiguredTextFileIsDrawnWhereOgrPutsItsPoints)
{
    if (!kvtest::haveProgram("ogrinfo"))
        GTEST_SKIP() << "needs ogrinfo";
    QTemporaryDir dir;
    const QString csv = dir.filePath("wells.csv");
    // North stands before East, so taking the columns in file order would swap X and Y. The
    // coordinates end in .5, .25, .75 or .125, which a double holds exactly, so reading them
    // brings in no rounding.
    kvtest::writeFile(csv, "Name,North,East,Depth\nA,6100000.5,500000.25,3\nB,6100100,500250.75,4\nC,6099950.125,"
                           "499990,5\n");
    auto old = SetMessageDlgHandler([](const QString &, TMsgDlgType, TMsgDlgButtons) { return TModalResult::mrOk; });
    TfKalvoraToolBox tb;
    ASSERT_NE(tb.AddFile(csv, false), nullptr);
    tb.PrepareShow();
    const int row = MapPaneRowOf(tb, csv);
    // "Properties..." acts on the selected row. Selecting and ticking are separate: the tick comes
    // later and draws the layer.
    tb.ItemList()->item(row)->setSelected(true);
    tb.UpdateActions();
    QAction *props = tb.Action("aItemProperties");
    ASSERT_TRUE(props->isEnabled());
    AnswerNextModalOfMapPane([](QWidget *w) {
        auto *editor = qobject_cast<TfToolboxCSVEditor *>(w);
        if (!editor) {
            w->close();
            return;
        }
        // Delimiter and refresh come before the columns: a combo box that is not editable takes
        // through setCurrentText only a name already in its list.
        editor->eDelimiter->setText(",");
        editor->RefreshClick();
        editor->cbX->setCurrentText("East");
        editor->cbY->setCurrentText("North");
        editor->findChild<QPushButton *>("bOK")->click();
    });
    props->trigger();
    tb.ItemList()->item(row)->setCheckState(Qt::Checked);
    ASSERT_EQ(tb.Map().Count(), 1);
    auto *layer = dynamic_cast<TkvGisLayerVector *>(tb.Map().Items(0));
    ASSERT_NE(layer, nullptr);

    QString out;
    // The open options name the coordinate columns for GDAL's CSV driver, so it builds points from
    // the same two columns that were chosen in the editor.
    ASSERT_EQ(kvtest::runProgram(
                  "ogrinfo", {"-ro", "-al", "-q", "-oo", "X_POSSIBLE_NAMES=East", "-oo", "Y_POSSIBLE_NAMES=North", csv},
                  &out),
              0)
        << out.toStdString();
    std::vector<TkvGisPoint> ogr;
    // Captures X and Y from text such as "POINT (500000.25 6100000.5)". The character class also
    // admits signs and exponents.
    const QRegularExpression point(QStringLiteral("POINT \\(([-0-9.e+]+) ([-0-9.e+]+)\\)"));
    for (auto it = point.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        ogr.push_back({m.captured(1).toDouble(), m.captured(2).toDouble()});
    }
    // Both counts are asserted before the loop indexes them. The comparison goes by position, so
    // the layer has to keep the order of the file as well.
    ASSERT_EQ(ogr.size(), 3u) << out.toStdString();
    ASSERT_EQ(layer->ShapeCount(), 3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(layer->Shape(i)->Points.size(), 1u);
        EXPECT_DOUBLE_EQ(layer->Shape(i)->Points[0].X, ogr[size_t(i)].X) << i;
        EXPECT_DOUBLE_EQ(layer->Shape(i)->Points[0].Y, ogr[size_t(i)].Y) << i;
    }
    SetMessageDlgHandler(old);
}

// The digitizer through the "Map" menu: clicks become points with their
// length, count and coordinates on the map; saving writes "X;Y" and lists the
// file as a shown text file; a cancelled save clears the points too.
TEST(ToolboxMapPane, DigitizedPointsAreMeasuredSavedAndListed)
{
    QTemporaryDir dir;
    auto old = SetMessageDlgHandler([](const QString &, TMsgDlgType, TMsgDlgButtons) { return TModalResult::mrOk; });
    TfKalvoraToolBox tb;
    tb.resize(1200, 900);
    tb.show();
    // Covers -50 to 50 in both directions, so the points clicked below lie on the grid.
    const QString grid = MapPaneGrid(dir, "g.grd", -50, 50, 10, 10);
    ASSERT_NE(tb.AddFile(grid, false), nullptr);
    tb.PrepareShow();
    QAction *digi = MapMenuCommand(tb, "Digitizer Tool");
    QAction *save = MapMenuCommand(tb, "Save Digitized Points...");
    QAction *removeLast = MapMenuCommand(tb, "Delete Last Digitized Point");
    ASSERT_TRUE(digi && save && removeLast);
    EXPECT_FALSE(digi->isEnabled()) << "no layer yet";
    tb.ItemList()->item(MapPaneRowOf(tb, grid))->setCheckState(Qt::Checked);
    ASSERT_TRUE(digi->isEnabled());
    EXPECT_FALSE(save->isEnabled());
    TkvGisViewer *map = tb.MapCanvas()->Viewer();
    map->SetZoom(100); // a pixel is a hundredth of a map unit
    // The centre of the points to be clicked. They span 3 by 4 units, or 300 by 400 pixels at this
    // zoom, which is meant to fit in the canvas of the 1200 by 900 window.
    map->SetCenter({1.5, 2});
    digi->trigger();
    // The cursor of the map windows' digitizer, not Qt's cross.
    const QCursor cursor = tb.MapCanvas()->cursor();
    EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
    // The shape only says that it is some bitmap, so the images are compared to tell which one.
    EXPECT_EQ(cursor.pixmap().toImage(), ToolCursor(DigitizerCursorId).pixmap().toImage());
    for (const TkvGisPoint p : {TkvGisPoint{0, 0}, TkvGisPoint{3, 4}, TkvGisPoint{3, 0}})
        ClickMapOfMapPane(tb.MapCanvas(), p);
    ASSERT_EQ(tb.DigitizedPoints().size(), 3u);
    // The length runs along the points in click order: 5 from (0, 0) to (3, 4) and 4 on to (3, 0),
    // 9 in all, without closing the line. Deleting the last point takes its 4 off again.
    EXPECT_EQ(tb.DigitizedPointsText(), QStringList({"Length: 9.0", "Count:  3", "0.0; 0.0", "3.0; 4.0", "3.0; 0.0"}));
    ASSERT_TRUE(save->isEnabled());
    removeLast->trigger();
    EXPECT_EQ(tb.DigitizedPointsText(), QStringList({"Length: 5.0", "Count:  2", "0.0; 0.0", "3.0; 4.0"}));
    // Copied before saving, which clears the list. The kept coordinates have been through screen
    // positions, so the file is compared with these and not with the round numbers asked for.
    const std::vector<TkvGisPoint> clicked = tb.DigitizedPoints();

    const QString csv = dir.filePath("digitized.csv");
    ChooseInNextFileDialogOfMapPane(csv);
    save->trigger();
    EXPECT_TRUE(tb.DigitizedPoints().empty());
    EXPECT_FALSE(save->isEnabled());
    // Empty parts are skipped so that a final line break does not count as a line: the header and
    // two points make three.
    const QStringList lines = QString::fromUtf8(kvtest::readFile(csv)).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "X;Y");
    for (int i = 0; i < 2; ++i) {
        const QStringList xy = lines[i + 1].split(';');
        ASSERT_EQ(xy.size(), 2);
        // Compared for equality: the text must have enough digits to read back as the very same
        // double, although the map shows just one decimal.
        EXPECT_EQ(xy[0].toDouble(), clicked[size_t(i)].X) << "the shortest exact form";
        EXPECT_EQ(xy[1].toDouble(), clicked[size_t(i)].Y);
    }
    const int row = MapPaneRowOf(tb, csv);
    // Row 0 would leave no room for the heading above the file, so this is stricter than merely
    // being found.
    ASSERT_GT(row, 0) << "the saved file is listed";
    EXPECT_EQ(tb.ItemList()->item(row)->checkState(), Qt::Checked);
    bool underTextFiles = false;
    // Walks up from the file's row. Rows without an item are headings, and the walk ends once the
    // one for text files is met.
    for (int r = row; r >= 0 && !underTextFiles; --r)
        if (!tb.RowItem(r))
            underTextFiles = tb.ItemList()->item(r)->text() == "Text Files (*.csv, *.txt)";
    EXPECT_TRUE(underTextFiles);

    ClickMapOfMapPane(tb.MapCanvas(), {1, 1});
    ASSERT_EQ(tb.DigitizedPoints().size(), 1u);
    // A single point has no segment, so the length is 0.0. It also shows that measuring starts
    // afresh after the save.
    EXPECT_EQ(tb.DigitizedPointsText().value(0), "Length: 0.0");
    ChooseInNextFileDialogOfMapPane(QString());
    save->trigger();
    EXPECT_TRUE(tb.DigitizedPoints().empty()) << "cancelling the save clears the points as well";
    SetMessageDlgHandler(old);
}

// "Layer Manager..." from the "Map" menu: the layers topmost first, moving
// follows the position, an item's layer cannot be removed there, another
// layer is removed after Yes.
TEST(ToolboxMapPane, LayerManagerOrdersAndRemovesOnlyLayersOfNoItem)
{
    QTemporaryDir dir;
    QStringList asked;
    auto old = SetMessageDlgHandler([&](const QString &t, TMsgDlgType, TMsgDlgButtons) {
        asked << t;
        return TModalResult::mrYes;
    });
    TfKalvoraToolBox tb;
    tb.resize(900, 600);
    tb.show();
    const QString item = MapPaneGrid(dir, "item.grd", 0, 100, 10, 10);
    const QString extra1 = MapPaneGrid(dir, "extra1.grd", 50, 150, 10, 10);
    const QString extra2 = MapPaneGrid(dir, "extra2.grd", 80, 180, 10, 10);
    ASSERT_NE(tb.AddFile(item, false), nullptr);
    tb.PrepareShow();
    tb.ItemList()->item(MapPaneRowOf(tb, item))->setCheckState(Qt::Checked);
    // These layers come in through the menu and not through the item list, so no toolbox item owns
    // them. That is the difference the remove command depends on below.
    for (const QString &f : {extra1, extra2}) {
        ChooseInNextFileDialogOfMapPane(f);
        MapMenuCommand(tb, "Add Map Layer...")->trigger();
    }
    ASSERT_EQ(tb.Map().Count(), 3);
    // Shows after the dialog has closed that the checks inside the callback really ran.
    bool checked = false;
    AnswerNextModalOfMapPane([&](QWidget *w) {
        auto *lm = qobject_cast<TfTatukLayerManager *>(w);
        if (!lm) {
            w->close();
            return;
        }
        checked = true;
        // The checks in this callback are EXPECTs: a failing ASSERT would leave the lambda before
        // bClose is clicked, and the dialog would stay open.
        QListWidget *list = lm->LayerList();
        EXPECT_EQ(list->count(), 3);
        // The manager lists the layers in reverse of the map's own order, in which index 0 is the
        // bottom one. The layer added last is therefore in row 0.
        EXPECT_EQ(list->item(0)->text(), "extra2.grd") << "topmost first";
        EXPECT_EQ(list->item(2)->text(), "item.grd");
        EXPECT_FALSE(lm->Action("aLayerMoveUp")->isEnabled()) << "nothing selected";
        list->setCurrentRow(0);
        EXPECT_FALSE(lm->Action("aLayerMoveUp")->isEnabled()) << "already on top";
        EXPECT_TRUE(lm->Action("aLayerMoveDown")->isEnabled());
        EXPECT_TRUE(lm->Action("aLayerRemove")->isEnabled());
        // The order from the top becomes extra1, extra2, item. The rows selected from here on
        // count on that.
        lm->Action("aLayerMoveDown")->trigger();
        EXPECT_EQ(list->item(1)->text(), "extra2.grd");
        EXPECT_EQ(lm->SelectedLayer()->Caption, "extra2.grd") << "the moved layer stays selected";
        list->setCurrentRow(2);
        EXPECT_FALSE(lm->Action("aLayerRemove")->isEnabled()) << "an item's layer";
        EXPECT_FALSE(lm->Action("aLayerRemove")->toolTip().isEmpty());
        EXPECT_FALSE(lm->Action("aLayerMoveDown")->isEnabled()) << "at the bottom";
        // Row 0 is extra1 since the move. Removing it asks through the message handler, which
        // answers Yes.
        list->setCurrentRow(0);
        lm->Action("aLayerRemove")->trigger();
        EXPECT_EQ(list->count(), 2);
        lm->findChild<QPushButton *>("bClose")->click();
    });
    MapMenuCommand(tb, "Layer Manager...")->trigger();
    ASSERT_TRUE(checked);
    // Exactly one question: moving layers and looking at the item's layer ask nothing.
    EXPECT_EQ(asked, QStringList{"Remove layer: extra1.grd"});
    ASSERT_EQ(tb.Map().Count(), 2);
    // Counted from the bottom in the map, so the item's layer comes first and extra2 lies above
    // it.
    EXPECT_EQ(tb.Map().Items(0)->Caption, "item.grd");
    EXPECT_EQ(tb.Map().Items(1)->Caption, "extra2.grd");
    EXPECT_EQ(tb.MapCanvas()->Viewer()->ItemCount(), 2);
    SetMessageDlgHandler(old);
}

// "Properties..." of a probe log opens its well editor with its files; OK
// keeps the well data in the item and its settings file and moves its point,
// Cancel changes nothing.
TEST(ToolboxProbeEditor, WellDataIsKeptOnOkOnly)
{
    QTemporaryDir dir;
    const QDir d(dir.path());
    // The borehole number expected below, P1, is the base name of this file; the text itself holds
    // none. There is a .dat file beside it but no .gas file, which leaves the third pane empty.
    kvtest::writeFile(d.filePath("P1.inf"), "GEOPROBE LOG\nDATA FILE FORMAT:\n(FT) (M)\nLOG END DEPTH: 3.3 FT 1.0 M\n");
    kvtest::writeFile(d.filePath("P1.dat"), "1.0\t0.3\n");
    auto old = SetMessageDlgHandler([](const QString &, TMsgDlgType, TMsgDlgButtons) { return TModalResult::mrOk; });
    TfKalvoraToolBox tb;
    auto *item = dynamic_cast<TekToolboxItemINF *>(tb.AddFile(d.filePath("P1.inf"), false));
    ASSERT_NE(item, nullptr);
    tb.PrepareShow();
    const int row = MapPaneRowOf(tb, item->FileName());
    tb.ItemList()->item(row)->setCheckState(Qt::Checked);
    tb.ItemList()->item(row)->setSelected(true);
    tb.UpdateActions();
    QAction *props = tb.Action("aItemProperties");
    ASSERT_TRUE(props->isEnabled()) << props->toolTip().toStdString();
    // Cancel comes first, while the item still has its initial values. The OK pass then finds "P1"
    // in the editor again, which shows that the text typed before Cancel was dropped.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        QStringList panes;
        AnswerNextModalOfMapPane([&, ok](QWidget *w) {
            auto *editor = qobject_cast<TfToolboxINFEditor *>(w);
            if (!editor) {
                w->close();
                return;
            }
            EXPECT_EQ(editor->windowTitle(), "GeoProbe INF File");
            EXPECT_EQ(editor->eBoreholeID->text(), "P1");
            // Copied out during the dialog, since the editor may no longer exist when trigger()
            // has returned. The copy also serves as proof that the callback met the right editor.
            for (QPlainTextEdit *p : editor->Panes)
                panes << p->toPlainText();
            editor->eBoreholeID->setText("DGU 1.23");
            // Both coordinates have at most two decimals and are exact as doubles, so the checks
            // below can compare for equality.
            editor->eX->setValue(512345.5);
            editor->eY->setValue(6123456.25);
            editor->findChild<QPushButton *>(ok ? "bOK" : "bCancel")->click();
        });
        props->trigger();
        ASSERT_EQ(panes.size(), 3);
        EXPECT_TRUE(panes[0].startsWith("GEOPROBE LOG"));
        EXPECT_EQ(panes[1], "1.0\t0.3\n");
        EXPECT_EQ(panes[2], "") << "no .gas file";
        // Opened in each pass after the dialog has closed, so it reads the values that pass left
        // behind.
        QSettings ini(d.filePath("P1.ini"), QSettings::IniFormat);
        EXPECT_EQ(item->BoreHoleNo, ok ? "DGU 1.23" : "P1");
        EXPECT_EQ(ini.value("Well/BoreHoleNo").toString(), ok ? "DGU 1.23" : "P1");
        EXPECT_EQ(ini.value("Well/Easting").toDouble(), ok ? 512345.5 : 0.0);
        auto *layer = dynamic_cast<TkvGisLayerVector *>(item->GISLayer());
        ASSERT_NE(layer, nullptr);
        ASSERT_GE(layer->ShapeCount(), 1);
        // The probe's point is taken as the layer's last shape. It lies at 0, 0 until coordinates
        // have been accepted with OK.
        const TkvGisPoint at = layer->Shape(layer->ShapeCount() - 1)->Points.at(0);
        EXPECT_EQ(at.X, ok ? 512345.5 : 0.0);
        EXPECT_EQ(at.Y, ok ? 6123456.25 : 0.0);
    }
    SetMessageDlgHandler(old);
}

// The status bar: the mouse position over a map with layers in panel 1, as
// "X: " and "Y: " with one decimal; nothing over an empty map.
TEST(ToolboxMapPane, StatusBarShowsTheMousePositionOnTheMap)
{
    QTemporaryDir dir;
    TfKalvoraToolBox tb;
    tb.resize(900, 600);
    tb.show();
    auto *position = tb.findChild<QLabel *>("lMapPosition");
    ASSERT_NE(position, nullptr);
    EXPECT_NE(tb.findChild<QWidget *>("pMemory"), nullptr);
    TkvGisViewerWnd *canvas = tb.MapCanvas();
    // A plain move with no button held. It is delivered at once, so the label can be read right
    // after the call.
    const auto moveTo = [canvas](const QPointF &AAt) {
        QMouseEvent move(QEvent::MouseMove, AAt, canvas->mapToGlobal(AAt), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(canvas, &move);
    };
    moveTo({10, 10});
    EXPECT_EQ(position->text(), "") << "an empty map shows no position";
    const QString grid = MapPaneGrid(dir, "g.grd", 1000, 2000, 10, 10);
    ASSERT_NE(tb.AddFile(grid, false), nullptr);
    tb.PrepareShow();
    tb.ItemList()->item(MapPaneRowOf(tb, grid))->setCheckState(Qt::Checked);
    TkvGisViewer *map = canvas->Viewer();
    // At 10 pixels per map unit one pixel is 0.1 units, the smallest step that the one decimal in
    // the panel can show.
    map->SetZoom(10);
    map->SetCenter({1234.56, 1987.65});
    // Both lines halve the size as integers and so mean the same whole pixel. The expected text
    // comes from the canvas's own conversion, because that pixel need not be exactly the centre
    // set above.
    const TkvGisPoint at = map->ScreenToMap(QPointF(canvas->width() / 2, canvas->height() / 2));
    moveTo(QPointF(canvas->width() / 2, canvas->height() / 2));
    EXPECT_EQ(position->text(), QStringLiteral("X: %1  Y: %2").arg(at.X, 0, 'f', 1).arg(at.Y, 0, 'f', 1));
}

// The status bar's panel 2 shows the program-wide object's status texts; the
// memory monitor opens from "Utilities", from the status bar's pop-up menu and
// by a double-click on the memory gauge, one window at a time with the
// process's working set; when the window goes, the status bar before it
// shows the texts again.
TEST(ToolboxStatusBar, StatusTextsAndTheMemoryMonitor)
{
    QTemporaryDir dir;
    // Declared first and therefore destroyed last, after the toolbox and the earlier status bar
    // that it refers to.
    TekKalvoraGlobal global(QStringLiteral("ToolboxStatusBarTest"), dir.filePath("tmp"));
    global.UpdatePerformanceInfo();
    // The status bar of a window that was there before the toolbox's.
    QStatusBar before;
    auto *beforeText = new QLabel(&before);
    global.SetStatusBar(&before);
    // The label belongs to the status bar as its child; the global object is only told where to
    // write. Index 0 selects it as the panel for the status text.
    global.SetStatusPanels({beforeText});
    global.SetStatusTextIndex(0);
    {
        // The block limits the toolbox's life, so its destructor has run before the checks at the
        // end.
        TfKalvoraToolBox tb;
        tb.resize(900, 600);
        tb.show();
        auto *text = tb.findChild<QLabel *>("lStatusText");
        ASSERT_NE(text, nullptr);
        // The text goes through the program-wide object and not through the window, so it arrives
        // only if the toolbox has registered its own status bar there.
        global.ShowStatusText(QStringLiteral("Reading g.grd"));
        EXPECT_EQ(text->text(), "Reading g.grd");
        global.ShowStatusText(QString());
        EXPECT_EQ(text->text(), "");

        QAction *fromMenu = nullptr;
        for (QAction *m : tb.menuBar()->actions())
            if (m->menu() && m->text() == "Utilities")
                for (QAction *a : m->menu()->actions())
                    if (a->text() == "Memory Monitor...")
                        fromMenu = a;
        ASSERT_NE(fromMenu, nullptr);
        EXPECT_TRUE(fromMenu->isEnabled());
        // With ActionsContextMenu Qt builds the pop-up from the widget's own actions, so having
        // the action in that list and this policy are together enough for the entry to appear.
        EXPECT_TRUE(tb.statusBar()->actions().contains(fromMenu)) << "the status bar's pop-up has it";
        EXPECT_EQ(tb.statusBar()->contextMenuPolicy(), Qt::ActionsContextMenu);
        // Counts visible dialogs only, because a closed one may live on as a child of the window.
        // It is evaluated anew at each call, as the checks need the state at that moment.
        const auto monitors = [&tb] {
            QList<QDialog *> open;
            for (QDialog *d : tb.findChildren<QDialog *>("fKalvoraMemoryMonitor"))
                if (d->isVisible())
                    open << d;
            return open;
        };
        EXPECT_TRUE(monitors().isEmpty());
        fromMenu->trigger();
        ASSERT_EQ(monitors().size(), 1);
        const QList<QLabel *> used = monitors().first()->findChildren<QLabel *>();
        const QString workingSet = FormatKB(global.KBWorkingSetSize());
        // Any label will do; the check depends on the figure being shown, not on where in the
        // dialog it stands.
        EXPECT_TRUE(std::any_of(used.begin(), used.end(), [&](QLabel *l) { return l->text() == workingSet; }))
            << "shows the working set " << workingSet.toStdString();
        monitors().first()->close();
        // Lets work that the close has queued finish before the dialogs are counted again.
        QApplication::processEvents();
        EXPECT_TRUE(monitors().isEmpty());
        QWidget *gauge = tb.findChild<QWidget *>("pMemory");
        ASSERT_NE(gauge, nullptr);
        const QPointF mid(gauge->width() / 2.0, gauge->height() / 2.0);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, mid, gauge->mapToGlobal(mid), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(gauge, &dbl);
        EXPECT_EQ(monitors().size(), 1) << "a double-click on the gauge opens it";
        // The monitor opened from the gauge is still there, so this shows that both ways in share
        // one window.
        fromMenu->trigger();
        EXPECT_EQ(monitors().size(), 1) << "one monitor at a time";
        EXPECT_EQ(global.StatusBar(), tb.statusBar());
    }
    EXPECT_EQ(global.StatusBar(), &before) << "a closed window's status bar is forgotten";
    global.ShowStatusText(QStringLiteral("after the window"));
    EXPECT_EQ(beforeText->text(), "after the window") << "the earlier status bar shows the texts again";
    // The earlier status bar and its label are destroyed before the global object, so they are
    // taken out of it here; otherwise it would be left with pointers to widgets that are gone.
    global.SetStatusBar(nullptr);
    global.SetStatusPanels({});
}
