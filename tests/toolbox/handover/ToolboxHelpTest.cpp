// Help in the toolbox: F1 on its window and on the tool dialogs of its menus
// opens the page "HelpIds.txt" of the program folder gives for the form's
// help context; a dialog without one takes the window's.
#include "../../shared/GridGdal.h"
#include "TestAnswers.h"
#include "TestUtils.h"
#include "ekKalvoraToolBox.h"
#include "kvGlobalEditor.h"
#include "kvKalvoraGlobal.h"
#include "qmGrid.h"
#include "qmHelp.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

// Reads the page table into a map from help context to page. A line splits at its first "=", so
// "7=a?x=1" gives key 7 and page "a?x=1" with the later "=" kept, and trimming also takes off a
// carriage return. A line that doesn't start with a number lands under key 0, and of two lines
// with the same number the later wins.
std::map<int, QString> ToolboxHelpPages()
{
    std::map<int, QString> pages;
    const QString text =
        QString::fromUtf8(kvtest::readFile(QCoreApplication::applicationDirPath() + QStringLiteral("/HelpIds.txt")));
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        pages[line.section(QLatin1Char('='), 0, 0).trimmed().toInt()] = line.section(QLatin1Char('='), 1).trimmed();
    return pages;
}

// Writes a small Surfer 7 grid of 3 columns and 2 rows and returns its path. The geotransform puts
// the upper left corner at (0, 2) with steps of 1 to the right and 1 down, so the grid covers x 0
// to 3 and y 0 to 2. The six values, ABase to ABase + 5, must match NX * NY.
QString ToolboxHelpGrid(const QTemporaryDir &ADir, const QString &AName, double ABase)
{
    gridgdal::TRaster r;
    r.NX = 3;
    r.NY = 2;
    r.GT[0] = 0;
    r.GT[1] = 1;
    r.GT[3] = 2;
    r.GT[5] = -1;
    r.Values = {ABase, ABase + 1, ABase + 2, ABase + 3, ABase + 4, ABase + 5};
    const QString p = ADir.filePath(AName);
    gridgdal::Write("GS7BG", p, r);
    return p;
}

// Makes the selection exactly the rows whose file name matches one of AFiles; an empty list leaves
// nothing selected. Folders are ignored in the comparison, so the files of a test need distinct
// names. UpdateActions comes last so that the actions' enabled state follows the new selection.
void ToolboxHelpSelect(TfKalvoraToolBox &ATb, const QStringList &AFiles)
{
    ATb.ItemList()->clearSelection();
    for (int i = 0; i < ATb.ItemList()->count(); ++i)
        for (const QString &f : AFiles)
            if (QFileInfo(ATb.ItemList()->item(i)->text()).fileName() == QFileInfo(f).fileName())
                ATb.ItemList()->item(i)->setSelected(true);
    ATb.UpdateActions();
}

} // namespace

TEST(ToolboxHelp, F1OnTheWindowAndItsToolDialogsOpensTheirPages)
{
    const std::map<int, QString> pages = ToolboxHelpPages();
    // The count is tested before at(), which throws for a missing key. An empty page is refused as
    // well.
    for (int context : {10308, 10316, 10319, 10356})
        ASSERT_FALSE(pages.count(context) == 0 || pages.at(context).isEmpty()) << "HelpIds.txt lacks " << context;
    QStringList opened;
    // The browser: a recorder in place of the desktop's that the program installs.
    const TWebOpener oldOpener = SetWebOpener([&](const QUrl &AUrl) {
        opened << AUrl.toString();
        return true;
    });
    // Declared before the global object and the window, so it is destroyed after them and their
    // files exist as long as they do.
    QTemporaryDir dir;
    kvtest::TAnswers answers(TModalResult::mrOk);
    TekKalvoraGlobal global(QStringLiteral("ToolboxHelpTest"), dir.filePath("tmp"));
    global.SetAppType(TAppType::atToolbox);
    RegisterGeneralSettingsEditor();
    const QString a = ToolboxHelpGrid(dir, "a.grd", 10);
    const QString b = ToolboxHelpGrid(dir, "b.grd", 20);
    // A grid of classes (byte values): the one the symbols are edited for.
    TGrid classGrid(TGridValueType::gvtByte);
    // Three nodes from 0 to 20 on an axis put the nodes 10 apart. After the blanking a single
    // node, the middle one, holds a value.
    classGrid.InitGrid(0, 0, 0, 20, 20, 20, 3, 3, 3, true, TGridValueType::gvtByte);
    classGrid.FillBlanks();
    classGrid.SetValue(1, 1, 1, 2.0);
    const QString classes = dir.filePath(QStringLiteral("classes.grd3"));
    classGrid.SaveGRD3(classes);
    TfKalvoraToolBox tb;
    tb.AddFile(a, false);
    tb.AddFile(b, false);
    tb.AddFile(classes, false);
    tb.PrepareShow();
    // Sends F1 straight to the widget and returns what that press opened. The recorder is cleared
    // first, so comparing with a one-entry list also shows that the page was opened once and not
    // twice.
    const auto pressF1 = [&](QWidget *AWidget) {
        opened.clear();
        QTest::keyClick(AWidget, Qt::Key_F1);
        return opened;
    };

    EXPECT_EQ(pressF1(&tb), QStringList{pages.at(10308)});
    EXPECT_EQ(pressF1(tb.ItemList()), QStringList{pages.at(10308)}) << "the item list takes its window's";

    // One tool: the action to trigger, the files it needs selected, the title its dialog must have
    // and the help context whose page F1 must open.
    struct Case
    {
        const char *Action;
        QStringList Selected;
        QString Title;
        int Context;
    };
    const Case cases[] = {
        {"aGridValueOperations", {a}, QStringLiteral("Grid Value Operations"), 10316},
        {"aGridMath", {a, b}, QStringLiteral("Grid Math"), 10319},
        {"aFileGeneralSettings", {}, QStringLiteral("General Settings"), 10356},
        // A tool without a page of its own: the toolbox window's.
        {"aExportGrids", {a, b}, QStringLiteral("Export Grids"), 10308},
        // The colour scale and symbol editors of the Utilities menu and of
        // the selected grid: their own pages.
        {"aUtilColorScaleEditor", {}, QStringLiteral("Color Scale Editor"), 5000},
        {"aUtilSymbolsEditor", {}, QStringLiteral("Symbol List Editor"), 5009},
        {"aItemColorScale", {a}, QStringLiteral("Color Scale Editor"), 5000},
        {"aItemSymbols", {classes}, QStringLiteral("Symbol List Editor"), 5009},
    };
    for (const Case &c : cases) {
        // The selection must be in place before the action is looked at, since its enabled state
        // depends on it.
        ToolboxHelpSelect(tb, c.Selected);
        QAction *action = tb.Action(QString::fromLatin1(c.Action));
        ASSERT_TRUE(action && action->isEnabled()) << c.Action;
        QString title;
        QStringList fromDialog;
        // The trigger below returns only after the modal dialog has closed, so the dialog is
        // handled from a timer that ticks in its event loop.
        QTimer timer;
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            // The recorded title doubles as the mark that the dialog has been handled, so later
            // ticks do nothing.
            if (!d || !title.isEmpty())
                return;
            title = d->windowTitle();
            // The key goes to the child with the focus, as from a keyboard, so the help has to be
            // found from a control inside the dialog as well as from the dialog itself.
            fromDialog = pressF1(d->focusWidget() ? d->focusWidget() : d);
            // Ends the dialog's event loop, which lets the trigger return.
            d->reject();
        });
        timer.start();
        action->trigger();
        timer.stop();
        EXPECT_EQ(title, c.Title) << c.Action;
        EXPECT_EQ(fromDialog, QStringList{pages.at(c.Context)}) << c.Action;
    }

    // "Layer Symbology..." of the map's "Layer Manager...": its own page.
    ASSERT_FALSE(pages.count(10282) == 0 || pages.at(10282).isEmpty()) << "HelpIds.txt lacks 10282";
    ToolboxHelpSelect(tb, {a});
    // Puts the grid on the map, so that the layer manager has a row to pick.
    if (QAction *show = tb.Action(QStringLiteral("aItemShowSelected")); show && show->isEnabled())
        show->trigger();
    QAction *layers = tb.Action(QStringLiteral("aLayerManager"));
    ASSERT_TRUE(layers && layers->isEnabled());
    QStringList titles, fromSymbology;
    QTimer timer;
    timer.setInterval(20);
    // Works through two nested dialogs. The first tick that finds the manager records its title
    // and asks for the symbology dialog; a later tick finds that one, presses F1 in it and closes
    // both. A title equal to the last one recorded means the same dialog is still open, and the
    // tick is skipped.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!d || (!titles.isEmpty() && titles.last() == d->windowTitle()))
            return;
        titles << d->windowTitle();
        if (titles.size() == 1) {
            auto *list = d->findChild<QListWidget *>();
            QAction *symbology = d->findChild<QAction *>(QStringLiteral("aLayerSymbology"));
            // Without a layer or the action there is nothing to open. Closing the manager leaves
            // one title, so the count below fails instead of the test hanging.
            if (!list || list->count() == 0 || !symbology) {
                d->reject();
                return;
            }
            list->setCurrentRow(0);
            // Queued so that this slot returns first: a timer doesn't tick again while its own
            // slot is still running, and the next dialog needs those ticks.
            QTimer::singleShot(0, symbology, &QAction::trigger);
            return;
        }
        fromSymbology = pressF1(d->focusWidget() ? d->focusWidget() : d);
        d->reject();
        // The manager is closed from the event loop, once the symbology dialog has returned to it.
        // A zero delay comes ahead of the next 20 ms tick, which would otherwise record the
        // manager's title a third time.
        if (auto *manager = qobject_cast<QDialog *>(d->parentWidget()))
            QTimer::singleShot(0, manager, &QDialog::reject);
    });
    timer.start();
    layers->trigger();
    timer.stop();
    ASSERT_EQ(titles.size(), 2) << titles.join('|').toStdString();
    EXPECT_EQ(titles.value(1), QStringLiteral("Layer Symbology"));
    EXPECT_EQ(fromSymbology, QStringList{pages.at(10282)});
    SetWebOpener(oldOpener);
}
