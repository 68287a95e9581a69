// The toolbox window's item pop-up menu and what follows a tool: every tool
// entry of the menu runs on the selected grids, tools that write many files
// list them without drawing them, the grids' node values are freed after a
// run, grids open in the precision of the general setting, and the
// interpolation settings live in "~Toolbox.xml" from one session to the next.
#include "TestAnswers.h"
#include "TestUtils.h"
#include "ekKalvoraToolBox.h"
#include "ekToolboxCSVEditor.h"
#include "kvAbout.h"
#include "kvGlobalEditor.h"
#include "kvInterpolation.h"
#include "kvKalvoraGlobal.h"
#include "qmGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// A 2D grid of ANX x ANY nodes, spacing 10, values ABase + index / 7 (not
// exact in single precision).
QString ItemMenuGrid2D(const QTemporaryDir &ADir, const QString &AName, int ANX, int ANY, double ABase)
{
    TGrid g(TGridValueType::gvtDouble);
    // The far corner is the near one plus (count - 1) steps: 6 x 5 nodes span 1000 to 1050 and
    // 2000 to 2040, the area the tests' point files lie in.
    g.InitGrid(1000, 2000, 1000 + (ANX - 1) * 10.0, 2000 + (ANY - 1) * 10.0, ANX, ANY);
    // The index runs along x first. Node (2, 1) of a grid 6 wide has index 8 and the value ABase +
    // 8 / 7.
    for (int y = 0; y < ANY; ++y)
        for (int x = 0; x < ANX; ++x)
            g.SetValue(x, y, ABase + (y * ANX + x) / 7.0);
    const QString p = ADir.filePath(AName);
    g.SaveSurferBinary7(p);
    return p;
}

// Writes a 3D grid of 5 x 4 nodes a layer, 10 apart on every axis, with the top at 0 and the
// bottom at -10 * (ALayers - 1). The value z * 100 + y * 5 + x tells the nodes apart: within a
// layer it adds at most 19, and node (3, 2, 1) holds 113.
QString ItemMenuGrid3D(const QTemporaryDir &ADir, const QString &AName, int ALayers)
{
    TGrid g;
    g.InitGrid(0, 0, -10.0 * (ALayers - 1), 40, 30, 0, 5, 4, ALayers, TGridValueType::gvtDouble);
    for (int z = 0; z < ALayers; ++z)
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                g.SetValue(x, y, z, z * 100 + y * 5 + x);
    const QString p = ADir.filePath(AName);
    g.SaveGRD3(p);
    return p;
}

// Row of the file in the list, or -1. The row's text must equal the whole path, not just the file
// name.
int ItemMenuRow(QListWidget *AList, const QString &AFile)
{
    for (int i = 0; i < AList->count(); ++i)
        if (AList->item(i)->text() == AFile)
            return i;
    return -1;
}

// Makes the selection exactly these files and refreshes the actions. Every file must already be
// listed under this very path, because the row found is used without a check; an empty list clears
// the selection.
void ItemMenuSelect(TfKalvoraToolBox &ATb, const QStringList &AFiles)
{
    ATb.ItemList()->clearSelection();
    for (const QString &f : AFiles)
        ATb.ItemList()->item(ItemMenuRow(ATb.ItemList(), f))->setSelected(true);
    ATb.UpdateActions();
}

// The entries of the item list's pop-up menu, "-" for a separator.
QStringList ItemMenuCaptions(const TfKalvoraToolBox &ATb)
{
    QStringList c;
    for (QAction *a : ATb.ItemList()->actions())
        c << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return c;
}

// First entry of the pop-up menu with this caption, or null. The list widget's own actions are
// searched, as they make up that menu.
QAction *ItemMenuEntry(const TfKalvoraToolBox &ATb, const QString &ACaption)
{
    for (QAction *a : ATb.ItemList()->actions())
        if (a->text() == ACaption)
            return a;
    return nullptr;
}

// First command with this caption in the named menu of the menu bar, or null. The menu has to
// match too, so an entry of the same caption elsewhere isn't picked up.
QAction *ItemMenuCommand(const TfKalvoraToolBox &ATb, const QString &AMenu, const QString &ACaption)
{
    for (QAction *m : ATb.menuBar()->actions())
        if (m->menu() && m->text() == AMenu)
            for (QAction *c : m->menu()->actions())
                if (c->text() == ACaption)
                    return c;
    return nullptr;
}

// Runs ARun; every modal dialog that opens meanwhile is recorded by its
// title and answered by AAnswer (closed without a choice when not given).
QStringList ItemMenuDialogs(const std::function<void()> &ARun, const std::function<void(QDialog *)> &AAnswer = {})
{
    QStringList titles;
    // ARun blocks while a modal dialog is open, so the dialogs are caught from a timer that ticks
    // in their event loops. AAnswer has to lead to the dialog closing, or ARun doesn't return.
    QTimer t;
    t.setInterval(20);
    QObject::connect(&t, &QTimer::timeout, [&] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // The mark sits on the dialog object itself. One that stays open over several ticks is
        // answered once, while a second dialog with the same title is recorded again.
        if (!d || d->property("kvAnswered").toBool())
            return;
        // Marked and recorded before the answer, since the answer may close the dialog.
        d->setProperty("kvAnswered", true);
        titles << d->windowTitle();
        if (AAnswer)
            AAnswer(d);
        else
            d->reject();
    });
    t.start();
    ARun();
    t.stop();
    return titles;
}

// Tells whether the listed grid holds its node values and not just its header. A file that isn't
// listed, or isn't a grid, counts as not loaded.
bool ItemMenuLoaded(const TfKalvoraToolBox &ATb, const QString &AFile)
{
    for (int r = 0; r < ATb.ItemList()->count(); ++r)
        if (auto *g = dynamic_cast<TekToolboxItemGrid *>(ATb.RowItem(r)); g && g->FileName() == AFile)
            return g->Grid() && !g->Grid()->HeaderOnly();
    return false;
}

} // namespace

// Checks the whole menu first, then runs its tools on one window: a round in which every dialog is
// cancelled, an export with no file chosen, and a Grid Math run that really writes. The steps
// share the list and the answers object, so each sets its own selection and file name before it
// triggers an entry.
TEST(ToolboxItemMenu, HoldsTheToolsAfterTheItemCommandsAndEachRunsOnTheSelectedGrids)
{
    QTemporaryDir dir;
    kvtest::TAnswers answers(TModalResult::mrOk);
    TfKalvoraToolBox tb;
    // Both grids have the same nodes and differ by 10 in value, so the tools that combine two
    // grids can take them as they are.
    const QString a = ItemMenuGrid2D(dir, "a.grd", 6, 5, 10), b = ItemMenuGrid2D(dir, "b.grd", 6, 5, 20);
    const QString cube = ItemMenuGrid3D(dir, "cube.grd3", 3);
    const QString pts = dir.filePath("pts.csv");
    kvtest::writeFile(pts, "X;Y;Z\n1000;2000;1\n1050;2000;2\n1050;2040;3\n");
    for (const QString &f : {a, b, cube, pts})
        ASSERT_NE(tb.AddFile(f, false), nullptr) << f.toStdString();
    tb.PrepareShow();

    // Compared as one list, so a missing, extra or moved entry or separator fails the test.
    const QStringList expected{"Add Files...",
                               "-",
                               "Add Files From Source Manager...",
                               "-",
                               "Add Region Objects...",
                               "Add Profile Objects...",
                               "-",
                               "Remove Selected Items",
                               "-",
                               "Properties...",
                               "Open in Text Editor...",
                               "Show Map Layers",
                               "Hide Map Layers",
                               "-",
                               "Color Scale...",
                               "Load Color Scale...",
                               "Symbols...",
                               "Load Symbols...",
                               "-",
                               "Convert Grid Value Type...",
                               "Stack Multiple 2D Grids in 3D Grid...",
                               "Unstack Single 3D Grid to Multiple 2D Grids...",
                               "Grid Value Operations...",
                               "Blank Grids Using Geometry...",
                               "Blank Grid Using Grid...",
                               "Grid Math...",
                               "Grid Order Consistency Check...",
                               "Adjust Grid Difference...",
                               "Resample and Mosaic Grids...",
                               "Reproject Grid...",
                               "Simplify Polyline...",
                               "Create Isoline...",
                               "-",
                               "Export...",
                               "Export Multiple Grids...",
                               "-",
                               "Import Text Files To Grids...",
                               "Import GeoProbe Data to GERDA/Jupiter (*.inf)...",
                               "Import GeoProbe Data to GERDA/Jupiter (*.nfo)...",
                               "-",
                               "Interpolate..."};
    EXPECT_EQ(ItemMenuCaptions(tb), expected);

    // Each tool entry opens its tool on the selected items; afterwards the
    // grids hold their headers only again, except after the tools that
    // keep them (isolines, text files).
    const struct
    {
        const char *Caption;
        QStringList Select;
        const char *Title;
        // Whether grid a must be back to its header after the tool has closed.
        bool Unloads;
    } cases[] = {
        {"Convert Grid Value Type...", {cube}, "Convert Grid Value Type", true},
        {"Stack Multiple 2D Grids in 3D Grid...", {a, b}, "Stack 2D Grids to 3D Grid", true},
        {"Unstack Single 3D Grid to Multiple 2D Grids...", {cube}, "Unstack 3D Grid to 2D Grids", true},
        {"Grid Value Operations...", {a}, "Grid Value Operations", true},
        {"Blank Grids Using Geometry...", {a, pts}, "Blank Grid  Using Geometry", true},
        {"Blank Grid Using Grid...", {a, b}, "Blank Grid Using Grid", true},
        {"Grid Math...", {a, b}, "Grid Math", true},
        {"Grid Order Consistency Check...", {a, b}, "Grid Order Consistency", true},
        {"Adjust Grid Difference...", {a, b}, "Adjust Grid Difference", true},
        {"Resample and Mosaic Grids...", {a}, "Resample and Mosaic Grids", true},
        {"Create Isoline...", {a}, "Isoline Generator", false},
        {"Export Multiple Grids...", {a, b}, "Export Grids", true},
        {"Simplify Polyline...", {pts}, "Simplify Polyline", false},
        {"Import Text Files To Grids...", {pts}, "Import CSV File To Grid", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Caption);
        ItemMenuSelect(tb, c.Select);
        QAction *entry = ItemMenuEntry(tb, QString::fromLatin1(c.Caption));
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(entry->isEnabled()) << entry->toolTip().toStdString();
        // Grid a is watched in every case, even where the cube or the text file is selected: the
        // values have to go from grids that took no part in the run as well.
        auto *grid = dynamic_cast<TekToolboxItemGrid *>(tb.RowItem(ItemMenuRow(tb.ItemList(), a)));
        ASSERT_NE(grid, nullptr);
        // Loads the node values before each run. Without this the check after the run would pass
        // on a grid that had never been read.
        grid->Grid()->Open(a, false);
        // The dialog is closed without a choice, so the values have to be freed after a cancelled
        // tool too.
        const QStringList titles = ItemMenuDialogs([&] { entry->trigger(); });
        // Exactly one dialog, with this title; a further one, such as an error box, would add an
        // entry.
        EXPECT_EQ(titles, QStringList{QString::fromLatin1(c.Title)});
        EXPECT_EQ(ItemMenuLoaded(tb, a), !c.Unloads);
    }

    // "Export..." on one grid asks for the file of its 2D export (cancelled
    // here) and frees the node values it read.
    ItemMenuSelect(tb, {a});
    // An empty file name stands for a cancelled file dialog.
    answers.SetFileName(QString());
    // Questions from the tools run before are dropped, so the count below belongs to this export.
    answers.FileQuestions.clear();
    QAction *exportEntry = ItemMenuEntry(tb, QStringLiteral("Export..."));
    ASSERT_TRUE(exportEntry->isEnabled());
    exportEntry->trigger();
    ASSERT_EQ(answers.FileQuestions.size(), 1);
    EXPECT_EQ(answers.FileQuestions.front().Title, QStringLiteral("Export 2D Grid"));
    EXPECT_FALSE(ItemMenuLoaded(tb, a));

    // A grid tool run from the menu writes its grid, which is listed and shown.
    ItemMenuSelect(tb, {a, b});
    const QString sum = dir.filePath("sum.grd");
    // The answer to the file question that comes when the tool is executed.
    answers.SetFileName(sum);
    ItemMenuDialogs([&] { ItemMenuEntry(tb, QStringLiteral("Grid Math..."))->trigger(); },
                    [](QDialog *d) {
                        // Executes with the settings the dialog opens with, then closes it, since
                        // a dialog left open would block the trigger.
                        d->findChild<QPushButton *>(QStringLiteral("bExecute"))->click();
                        d->reject();
                    });
    ASSERT_TRUE(QFileInfo::exists(sum));
    const int row = ItemMenuRow(tb.ItemList(), sum);
    ASSERT_GE(row, 0);
    EXPECT_TRUE(tb.RowItem(row)->GISLayerVisible());
    const TGrid written(sum);
    // Node (2, 1) has index 1 * 6 + 2 = 8, so the two grids add up to 30 + 16 / 7, about 32.286.
    // The sum also shows that addition is what the dialog starts with.
    EXPECT_NEAR(written.GetValue(2, 1), 10 + 8 / 7.0 + 20 + 8 / 7.0, 1e-9);
    EXPECT_FALSE(ItemMenuLoaded(tb, a));
    EXPECT_FALSE(ItemMenuLoaded(tb, b));

    // "About Kalvora3D Toolbox..." is the program's about box.
    bool about = false;
    // Queued before the trigger, which blocks until the box is closed. The flag is set only if the
    // modal window really is the about box.
    QTimer::singleShot(50, qApp, [&] {
        if (auto *d = qobject_cast<TfKalvoraAbout *>(QApplication::activeModalWidget())) {
            about = true;
            d->reject();
        }
    });
    ItemMenuCommand(tb, "Help", "About Kalvora3D Toolbox...")->trigger();
    EXPECT_TRUE(about);
}

// The window's "Operations" menu holds the tools in their order; exporting
// several grids and importing NFO logs are left to the item list's menu.
TEST(ToolboxItemMenu, OperationsMenuHoldsTheToolsInTheirOrder)
{
    TfKalvoraToolBox tb;
    tb.PrepareShow();
    QStringList captions;
    for (QAction *m : tb.menuBar()->actions())
        if (m->menu() && m->text() == QLatin1String("Operations"))
            for (QAction *a : m->menu()->actions())
                captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    // The well quality command has its place here although the toolbox keeps it disabled.
    const QStringList expected{"Convert Grid Value Type...",
                               "Stack Multiple 2D Grids in 3D Grid...",
                               "Unstack Single 3D Grid to Multiple 2D Grids...",
                               "Grid Value Operations...",
                               "Blank Grids Using Geometry...",
                               "Blank Grid Using Grid...",
                               "Grid Math...",
                               "Grid Order Consistency Check...",
                               "Adjust Grid Difference...",
                               "Resample and Mosaic Grids...",
                               "Reproject Grid...",
                               "Create Isoline...",
                               "-",
                               "Simplify Polyline...",
                               "-",
                               "Export...",
                               "-",
                               "Import Text Files To Grids...",
                               "Import GeoProbe Data to GERDA/Jupiter (*.inf)...",
                               "-",
                               "Interpolate...",
                               "-",
                               "Calculate Well Quality..."};
    EXPECT_EQ(captions, expected);
}

// Runs the tool that writes the most files on a shown window with one layer already drawn. The
// map, the check boxes and the list's model signals then show that twenty new files were listed
// without a layer each and with no rebuild per file.
TEST(ToolboxItemMenu, UnstackingTwentyLayersListsTwentyGridsWithoutDrawingThem)
{
    QTemporaryDir dir;
    kvtest::TAnswers answers(TModalResult::mrOk);
    TfKalvoraToolBox tb;
    tb.resize(900, 600);
    tb.show();
    const QString cube = ItemMenuGrid3D(dir, "deep.grd3", 20);
    ASSERT_NE(tb.AddFile(cube, false), nullptr);
    tb.PrepareShow();
    const int cubeRow = ItemMenuRow(tb.ItemList(), cube);
    // Checking the row draws the cube. That one layer is the count the map must still have after
    // the run.
    tb.ItemList()->item(cubeRow)->setCheckState(Qt::Checked);
    ASSERT_EQ(tb.Map().Count(), 1);
    ItemMenuSelect(tb, {cube});
    // A folder of its own lets the written grids be told from the cube by their path.
    QDir(dir.path()).mkdir("layers");
    const QString layers = dir.filePath("layers");
    // The list is rebuilt once, after the tool has closed, not for every file.
    int rebuilds = 0;
    // The counters stop before the window (and its list) goes at the end of the test.
    const QMetaObject::Connection resets =
        QObject::connect(tb.ItemList()->model(), &QAbstractItemModel::modelReset, [&] { ++rebuilds; });
    // Clearing the list shows as a model reset and taking rows out as a removal, so both ways of
    // rebuilding are counted.
    const QMetaObject::Connection removals =
        QObject::connect(tb.ItemList()->model(), &QAbstractItemModel::rowsRemoved, [&] { ++rebuilds; });
    const auto stopCounting = qScopeGuard([&] {
        QObject::disconnect(resets);
        QObject::disconnect(removals);
    });
    const QStringList titles = ItemMenuDialogs(
        [&] { ItemMenuEntry(tb, QStringLiteral("Unstack Single 3D Grid to Multiple 2D Grids..."))->trigger(); },
        [&](QDialog *d) {
            d->findChild<QLineEdit *>(QStringLiteral("eDestination"))->setText(layers);
            // The answer doesn't close the dialog: the tool has to do so itself once it has
            // finished, or the run wouldn't return.
            d->findChild<QPushButton *>(QStringLiteral("bExecute"))->click();
        });
    EXPECT_EQ(titles, QStringList{"Unstack 3D Grid to 2D Grids"});
    EXPECT_TRUE(answers.Texts.contains(QStringLiteral("Operation complete!")));
    // No rebuild at all is accepted too, as rows that are merely appended send neither signal.
    EXPECT_LE(rebuilds, 1);
    int listed = 0, checked = 0;
    // Counts the rows whose file lies directly in the destination folder; rows without an item are
    // passed over.
    for (int r = 0; r < tb.ItemList()->count(); ++r)
        if (TekToolboxItem *i = tb.RowItem(r); i && QFileInfo(i->FileName()).absolutePath() == layers) {
            ++listed;
            checked += tb.ItemList()->item(r)->checkState() == Qt::Checked;
            EXPECT_FALSE(i->GISLayerVisible()) << i->FileName().toStdString();
        }
    EXPECT_EQ(listed, 20);
    EXPECT_EQ(checked, 0);
    EXPECT_EQ(tb.Map().Count(), 1) << "only the 3D grid is drawn";
    // The names carry the layer number, counted from 1 at the top, and its height with two
    // decimals: layer 1 lies at 0.00 and layer 20 at -10 * 19 = -190.00.
    EXPECT_TRUE(QFileInfo::exists(QDir(layers).filePath("deep_1_0.00.grd")));
    EXPECT_TRUE(QFileInfo::exists(QDir(layers).filePath("deep_20_-190.00.grd")));
    EXPECT_FALSE(ItemMenuLoaded(tb, cube)) << "the 3D grid's values are freed after the run";
}

// Opens the same file once under each setting, chosen through the settings dialog as a user would,
// and compares the value type, the array in use, the memory and the values.
TEST(ToolboxGridPrecision, TheGeneralSettingDecidesTheMemoryOfAnOpenedGrid)
{
    QTemporaryDir dir;
    kvtest::TAnswers answers(TModalResult::mrOk);
    TekKalvoraGlobal global(QStringLiteral("ToolboxPrecisionTest"), dir.filePath("tmp"));
    global.SetAppType(TAppType::atToolbox);
    global.SetGridValueTypeTB(TGridValueType::gvtDouble);
    RegisterGeneralSettingsEditor();
    const QString file = ItemMenuGrid2D(dir, "precise.grd", 64, 32, 1000.123456789);
    // Names its value type itself, so it gives the full values whatever the setting is later.
    const TGrid reference(file, false, TGridValueType::gvtDouble);
    TfKalvoraToolBox tb;
    tb.PrepareShow();
    QAction *settings = ItemMenuCommand(tb, "File", "General Settings...");
    ASSERT_NE(settings, nullptr);
    // Picks one of the two precisions in the settings dialog and confirms it. The count of titles
    // makes sure that a dialog did open.
    const auto choose = [&](bool ASingle) {
        const QStringList titles = ItemMenuDialogs([&] { settings->trigger(); },
                                                   [ASingle](QDialog *d) {
                                                       auto *g = qobject_cast<TfKalvoraGlobalEditor *>(d);
                                                       ASSERT_NE(g, nullptr);
                                                       (ASingle ? g->rbGridsSingle : g->rbGridsDouble)->click();
                                                       g->bOK->click();
                                                   });
        ASSERT_EQ(titles.size(), 1);
    };
    // Opens the file as a new item and reads its node values, as a tool does.
    const auto open = [&]() -> TGrid * {
        // The old item is removed first, so the file comes in as a new item under the current
        // setting. On the first call there is nothing to remove.
        ItemMenuSelect(tb, {});
        for (int r = 0; r < tb.ItemList()->count(); ++r)
            tb.ItemList()->item(r)->setSelected(tb.RowItem(r) != nullptr);
        tb.UpdateActions();
        tb.RemoveSelectedItems();
        auto *item = dynamic_cast<TekToolboxItemGrid *>(tb.AddFile(file, false));
        // The lambda returns a value, which rules out a fatal assertion; a failure is recorded and
        // null returned for the caller to assert on.
        EXPECT_NE(item, nullptr);
        tb.RefreshItemList();
        if (!item)
            return nullptr;
        // The item is added without its node values, so they are read here, which is when the
        // value type takes effect.
        item->Grid()->Open(file, false);
        return item->Grid();
    };

    choose(false);
    TGrid *dbl = open();
    ASSERT_NE(dbl, nullptr);
    EXPECT_EQ(dbl->GridValueType(), TGridValueType::gvtDouble);
    ASSERT_NE(dbl->ValuesDouble(), nullptr);
    EXPECT_EQ(dbl->ValuesSingle(), nullptr);
    // Copied now, because the grid belongs to the item that the next open() removes; the pointer
    // must not be used after that.
    const std::int64_t doubleKB = dbl->MemoryUsage();
    EXPECT_EQ(dbl->GetValue(7, 5), reference.GetValue(7, 5));

    choose(true);
    EXPECT_EQ(global.GridValueTypeTB(), TGridValueType::gvtSingle);
    TGrid *sgl = open();
    ASSERT_NE(sgl, nullptr);
    EXPECT_EQ(sgl->GridValueType(), TGridValueType::gvtSingle);
    ASSERT_NE(sgl->ValuesSingle(), nullptr);
    EXPECT_EQ(sgl->ValuesDouble(), nullptr);
    // 64 * 32 nodes of 8 bytes are 16384 bytes, 16 KB; single precision takes 8 KB.
    EXPECT_EQ(doubleKB, 64 * 32 * 8 / 1024);
    EXPECT_EQ(sgl->MemoryUsage() * 2, doubleKB) << "single precision holds half the memory";
    int differ = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            const double v = reference.GetValue(x, y);
            // Each value must be the double rounded to single precision once, with no other
            // change.
            EXPECT_EQ(sgl->GetValue(x, y), static_cast<double>(static_cast<float>(v)));
            differ += sgl->GetValue(x, y) != v;
        }
    // If every value survived the rounding, the comparison above couldn't tell the two precisions
    // apart.
    EXPECT_GT(differ, 0) << "the values are not all exact in single precision";
}

// Three windows one after the other stand for three sessions: the first starts from the defaults
// and changes a value, the second reads it back, the third meets a damaged file.
TEST(ToolboxInterpolationSettings, AreReadFromTheToolboxFileAndWrittenBackAtClose)
{
    QTemporaryDir dir;
    kvtest::TAnswers answers(TModalResult::mrOk);
    TekKalvoraGlobal global(QStringLiteral("ToolboxSettingsTest"), dir.filePath("tmp"));
    const QString file = QDir(global.TempDirToolbox()).filePath(QStringLiteral("~Toolbox.xml"));
    // The first window has to start without a file, or the default checked below might come from
    // it.
    ASSERT_FALSE(QFileInfo::exists(file));
    {
        // The block ends the session. Nothing in it saves, so the file found afterwards was
        // written as the window went away.
        TfKalvoraToolBox tb;
        EXPECT_EQ(tb.InterpolationSettingsFile(), file);
        ASSERT_NE(tb.Interpolation(), nullptr);
        EXPECT_DOUBLE_EQ(tb.Interpolation()->IDWExponent, 2.0);
        tb.Interpolation()->IDWExponent = 3.25;
    }
    ASSERT_TRUE(QFileInfo::exists(file));
    // Checks that the file is well-formed XML where the tool is installed; elsewhere the step is
    // skipped.
    if (kvtest::haveProgram(QStringLiteral("xmllint"))) {
        QString log;
        EXPECT_EQ(kvtest::runProgram(QStringLiteral("xmllint"), {QStringLiteral("--noout"), file}, &log), 0)
            << log.toStdString();
    }
    {
        TfKalvoraToolBox tb;
        EXPECT_DOUBLE_EQ(tb.Interpolation()->IDWExponent, 3.25);
    }
    // An unreadable file leaves the defaults.
    kvtest::writeFile(file, "<Interpolation><broken");
    // The second window is gone before the damaged file is written, as its closing would write the
    // settings over it. The 2.0 here shows that the earlier 3.25 isn't kept either.
    TfKalvoraToolBox tb;
    EXPECT_DOUBLE_EQ(tb.Interpolation()->IDWExponent, 2.0);
}

// Gives two text files with different delimiters to one window, and reads from the editor that
// opens what it worked out from each file.
TEST(ToolboxCsvEditor, ANewTextFileOpensWithItsOwnDelimiterAndColumns)
{
    QTemporaryDir dir;
    kvtest::TAnswers answers(TModalResult::mrOk);
    TfKalvoraToolBox tb;
    const QString csv = dir.filePath("comma.csv");
    kvtest::writeFile(csv, "Easting,Northing,Depth,Name\n1000,2000,5,a\n1010,2000,6,b\n1010,2010,7,c\n");
    const QString tab = dir.filePath("tabs.txt");
    kvtest::writeFile(tab, "X\tY\tLevel\n1000\t2000\t1\n1010\t2000\t2\n");
    for (const QString &f : {csv, tab})
        ASSERT_NE(tb.AddFile(f, false), nullptr);
    tb.PrepareShow();
    // Numeric holds the columns offered for X, which leaves out "Name" with its letters. The comma
    // file has no heading X or Y, and both boxes are expected on its first numeric column; in the
    // tab file they find the columns of those names.
    const struct
    {
        QString File;
        QString Delimiter;
        QStringList Numeric;
        QString X, Y;
    } cases[] = {
        {csv, ",", {"Easting", "Northing", "Depth"}, "Easting", "Easting"},
        {tab, "\t", {"X", "Y", "Level"}, "X", "Y"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.File.toStdString());
        // Filled while the editor is open and compared after it has closed.
        QString delimiter, x, y;
        QStringList numeric;
        // Checking the row of a text file not set up yet opens its editor.
        const QStringList titles = ItemMenuDialogs(
            [&] { tb.ItemList()->item(ItemMenuRow(tb.ItemList(), c.File))->setCheckState(Qt::Checked); },
            [&](QDialog *d) {
                auto *e = qobject_cast<TfToolboxCSVEditor *>(d);
                ASSERT_NE(e, nullptr);
                delimiter = e->eDelimiter->text();
                for (int i = 0; i < e->cbX->count(); ++i)
                    numeric << e->cbX->itemText(i);
                x = e->cbX->currentText();
                y = e->cbY->currentText();
                // Confirming is what sets the item up; the checks below look at the delimiter it
                // took and at its layer.
                d->findChild<QPushButton *>(QStringLiteral("bOK"))->click();
            });
        EXPECT_EQ(titles, QStringList{"CSV File"});
        EXPECT_EQ(delimiter, c.Delimiter);
        EXPECT_EQ(numeric, c.Numeric);
        EXPECT_EQ(x, c.X);
        EXPECT_EQ(y, c.Y);
        auto *item = dynamic_cast<TekToolboxItemCSV *>(tb.RowItem(ItemMenuRow(tb.ItemList(), c.File)));
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(QString(item->Delimiter), c.Delimiter);
        EXPECT_TRUE(item->GISLayerVisible()) << "its points are drawn";
    }
}

// Every tool dialog opens inside the screen's work area; one whose content
// needs more room scrolls it.
TEST(ToolboxItemMenu, ToolDialogsOpenWhollyOnTheScreen)
{
    QTemporaryDir dir;
    kvtest::TAnswers answers(TModalResult::mrOk);
    TfKalvoraToolBox tb;
    tb.resize(900, 600);
    tb.show();
    const QString a = ItemMenuGrid2D(dir, "a.grd", 6, 5, 10), b = ItemMenuGrid2D(dir, "b.grd", 6, 5, 20);
    const QString cube = ItemMenuGrid3D(dir, "cube.grd3", 3);
    const QString pts = dir.filePath("pts.csv");
    kvtest::writeFile(pts, "X;Y;Z\n1000;2000;1\n1050;2000;2\n1050;2040;3\n");
    for (const QString &f : {a, b, cube, pts})
        ASSERT_NE(tb.AddFile(f, false), nullptr);
    tb.PrepareShow();
    // The resampling tool comes twice, on a 2D and on a 3D grid, so that its dialog is measured
    // for both.
    const struct
    {
        const char *Caption;
        QStringList Select;
    } cases[] = {
        {"Convert Grid Value Type...", {cube}},
        {"Stack Multiple 2D Grids in 3D Grid...", {a, b}},
        {"Unstack Single 3D Grid to Multiple 2D Grids...", {cube}},
        {"Grid Value Operations...", {a}},
        {"Blank Grids Using Geometry...", {a, pts}},
        {"Blank Grid Using Grid...", {a, b}},
        {"Grid Math...", {a, b}},
        {"Grid Order Consistency Check...", {a, b}},
        {"Adjust Grid Difference...", {a, b}},
        {"Resample and Mosaic Grids...", {a}},
        {"Resample and Mosaic Grids...", {cube}},
        {"Create Isoline...", {a}},
        {"Export Multiple Grids...", {a, b}},
        {"Simplify Polyline...", {pts}},
        {"Import Text Files To Grids...", {pts}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Caption);
        ItemMenuSelect(tb, c.Select);
        QRect frame, area;
        bool buttonShown = false;
        ItemMenuDialogs([&] { ItemMenuEntry(tb, QString::fromLatin1(c.Caption))->trigger(); },
                        [&](QDialog *d) {
                            // The frame includes the title bar and borders, and the available area
                            // leaves out task bars, so the whole window has to fit into what the
                            // user can see.
                            frame = d->frameGeometry();
                            area = d->screen()->availableGeometry();
                            // Its buttons can be reached (scrolled to when the content is larger).
                            for (QPushButton *p : d->findChildren<QPushButton *>())
                                buttonShown = buttonShown || p->isVisibleTo(d);
                            d->reject();
                        });
        EXPECT_TRUE(buttonShown);
        // Both rectangles stay null if no dialog opened, and a null rectangle contains nothing, so
        // that case fails here as well.
        EXPECT_TRUE(area.contains(frame))
            << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    }
}
