// Graphs in the program: "Graphs" of New Object makes a graphs object, its
// properties command opens the graphs form, and choosing the measurement
// table there and a Y field in the graph editor shows one graph per station
// with the points the sqlite3 program counts; the Add Data wizard's maker
// gives the same.
#include "GraphsFixture.h"

#include "kvAppDialogs.h"
#include "kvCacheManager.h"
#include "kvDatasetFrames.h"
#include "kvGraphs.h"
#include "kvGraphsEditor.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerMenus.h"
#include "kvKalvoraManagerTree.h"
#include "kvKalvoraSettings.h"
#include "kvMainForm.h"
#include "kvProgramClasses.h"
#include "kvProgramManagers.h"
#include "kvProgramWindow.h"
#include "kvUserQuestion.h"
#include "qmChartEditor.h"
#include "qmCustomChart.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Drives the graphs object through the program's own windows: a database is filled by sqlite3,
// actions and buttons are triggered, and a zero-delay timer works each modal dialog from inside
// while the call that opened it is still waiting. The number of graphs and points is then compared
// with counts that sqlite3 makes over the same table, so the expected values do not come from the
// code being tested. The helper below adds up the points of all series in all graphs for that
// comparison. A second test opens the same editor twice to see that its grid layout is kept. Both
// tests are skipped where sqlite3 is not installed.
int PointCount(const TekKvGraphs &AGraphs)
{
    int n = 0;
    for (int i = 0; i < AGraphs.GraphCount(); ++i)
        for (const TekKvGraphValues &s : AGraphs.Graphs(i)->GraphValuesList)
            n += s.Count();
    return n;
}

} // namespace

// Follows one object from its creation through dataset, graph editor, chart settings and print
// preview to the counts, then builds a second object with CreateGraphsObject and compares the two.
// Each step works on the state the one before it left in the object, so the order matters: X, for
// example, has to be chosen before a series is accepted.
TEST(GraphsProgram, NewObjectGraphsMakesTheObjectAndItsFormsReadTheTable)
{
    if (!kvtest::haveProgram(QStringLiteral("sqlite3")))
        GTEST_SKIP() << "the sqlite3 program is not installed";
    kvtest::TProgramAnswers answers(TModalResult::mrOk);
    // Collects the texts the program shows. It is cleared right before a step whose message
    // matters, so that the comparison covers that step alone; elsewhere it is only printed when a
    // check fails.
    QStringList &asked = answers.Asked;
    // Stands outside the inner block, so the program window and the managers are destroyed before
    // the folder with their files is removed.
    QTemporaryDir tempRoot;
    const QString db = tempRoot.filePath(QStringLiteral("meas.sqlite"));
    {
        kvtest::TProgramWindow program(tempRoot.path());
        TfMain &main = program.Main;
        // The extent covers all positions in the table, the largest being 1800 and 2500.
        ProjectSettings()->SceneExtent() = TqmExtent(0, 10000, 0, 10000);
        kvtest::TOwnManagers managers(tempRoot.path());
        TekKalvoraSourceManager &sources = managers.Sources;
        TekKalvoraDatasetManager &datasets = managers.Datasets;
        ASSERT_TRUE(graphsfixture::Make(db, sources, datasets));

        TekKvObject *group = TekKalvoraManager::GetKvObject(QStringLiteral("Data"));
        ASSERT_NE(group, nullptr);
        auto *tree = dynamic_cast<TekKalvoraManagerTree *>(KalvoraGlobal()->KalvoraManager());
        ASSERT_NE(tree, nullptr);
        tree->SelectNode(group->TreeNode());
        QAction *create = main.findChild<QAction *>(QStringLiteral("aKvObjectsNewGraphs"));
        ASSERT_NE(create, nullptr);
        // Renews the state of the actions after the group was selected. The check that follows
        // matters because trigger() on a disabled action does nothing, and the missing object
        // would then be reported with no reason.
        main.EnableDisable(true);
        ASSERT_TRUE(create->isEnabled()) << create->toolTip().toStdString();
        create->trigger();
        const auto all = TekKalvoraManager::GetKvObjectsOf<TekKvGraphs>();
        ASSERT_EQ(all.size(), 1u) << asked.join(QLatin1Char('|')).toStdString();
        TekKvGraphs *o = all[0];
        EXPECT_EQ(o->DisplayName(), QStringLiteral("New Graphs"));
        EXPECT_TRUE(o->ChartIsEmpty());
        o->CacheManager()->SetCacheFolder(tempRoot.path());
        // An editor left open by the creation would hide whether the properties command works, so
        // the form found further down has to come from that command.
        o->CloseEditor();

        tree->SelectNode(o->TreeNode());
        tree->Menus()->UpdateManagerActions();
        QAction *properties = tree->findChild<QAction *>(QStringLiteral("aManagerObjectProperties"));
        ASSERT_NE(properties, nullptr);
        ASSERT_TRUE(properties->isEnabled()) << properties->toolTip().toStdString();
        properties->trigger();
        // A QPointer turns null once the form is deleted, which is how the end of the test
        // recognises that OK closed it.
        QPointer<TfKvGraphsEditor> form = dynamic_cast<TfKvGraphsEditor *>(o->Editor());
        ASSERT_FALSE(form.isNull()) << "the graphs form";
        EXPECT_EQ(form->KvGraphs(), o);

        // Without a dataset the form says so.
        asked.clear();
        form->bRefreshData->click();
        EXPECT_EQ(asked, QStringList({"Dataset is not selected"}));

        QComboBox *c = form->frDataset->cbDataset;
        // findText gives -1 for a missing name, which clears the selection; the check of
        // DatasetName after Apply would then fail.
        c->setCurrentIndex(c->findText(QStringLiteral("Meas")));
        form->bApply->click();
        EXPECT_EQ(o->DatasetName(), QStringLiteral("Meas"));

        // The graph editor: X "t", then "Add" on the row of "temp", OK.
        bool edited = false;
        // Set inside the timer callbacks. A callback that meets another window returns early and
        // leaves its flag false, so the checks within it cannot be skipped unnoticed.
        bool chartSettings = false;
        // Queued before the click on bChartSetup, because that click returns only after the modal
        // editor has closed. The callback runs in the editor's own event loop.
        QTimer::singleShot(0, [&] {
            auto *e = dynamic_cast<TfKvGraphsChartsEditor *>(QApplication::activeModalWidget());
            if (!e)
                return;
            edited = true;
            // The series grid has its rows in the order of FieldNames, so the index of the field
            // is also its row.
            const int row = int(o->FieldNames.indexOf(QStringLiteral("temp")));
            asked.clear();
            // Without an X field the call may only show the message; the series must not be added.
            e->ToggleSeries(row);
            EXPECT_EQ(asked, QStringList({"Select X value first"}));
            EXPECT_FALSE(o->KvGraphChart().SeriesExists(QStringLiteral("temp")));
            e->cbXValue->setCurrentIndex(e->cbXValue->findText(QStringLiteral("t")));
            // Emitting the signal stands for a click on the cell in column 1. The cell then offers
            // the opposite action, hence "Remove".
            emit e->sgSeries->cellClicked(row, 1);
            EXPECT_EQ(e->sgSeries->item(row, 1)->text(), QStringLiteral("Remove"));
            // The pointing hand over the "+/-" cell, not over the name.
            for (const auto &[column, shape] : {std::pair{1, Qt::PointingHandCursor}, std::pair{0, Qt::ArrowCursor}}) {
                // visualItemRect is in viewport coordinates, so the event goes to the viewport,
                // and the cursor is read from there too.
                const QPoint at = e->sgSeries->visualItemRect(e->sgSeries->item(row, column)).center();
                QMouseEvent move(QEvent::MouseMove, at, e->sgSeries->viewport()->mapToGlobal(at), Qt::NoButton,
                                 Qt::NoButton, Qt::NoModifier);
                QCoreApplication::sendEvent(e->sgSeries->viewport(), &move);
                EXPECT_EQ(e->sgSeries->viewport()->cursor().shape(), shape) << "column " << column;
            }
            // W1, W2 and W3 have a position and at least one pair of t and temp. W4 has no X
            // position and W5 has no values.
            EXPECT_EQ(e->cbPreviewID->count(), 3);
            // A double click on the chart opens the chart settings editor; the
            // left axis' title and range set there go into the chart.
            EXPECT_TRUE(e->aAdvancedSettings->isEnabled()) << e->aAdvancedSettings->toolTip().toStdString();
            EXPECT_TRUE(e->aPrintChart->isEnabled());
            // A second timer inside the first callback: it must be queued before the double click,
            // which does not return until the chart settings editor has closed.
            QTimer::singleShot(0, [&] {
                auto *ce = qobject_cast<TfChartEditor *>(QApplication::activeModalWidget());
                if (!ce)
                    return;
                chartSettings = true;
                // The axis is selected first, since the title and range fields below are meant for
                // the left one. Its entry is found by the start of its text.
                for (int i = 0; i < ce->cbAxis->count(); ++i)
                    if (ce->cbAxis->itemText(i).startsWith(QStringLiteral("Left")))
                        ce->cbAxis->setCurrentIndex(i);
                ce->eAxisTitle->setText(QStringLiteral("Temperature"));
                // The temperatures run from 1 to 18, so an automatic range would hardly give -50
                // to 99 by itself.
                ce->seAxisMinimum->setValue(-50);
                ce->seAxisMaximum->setValue(99);
                ce->bClose->click();
            });
            QTest::mouseDClick(e->lPreview, Qt::LeftButton);
            EXPECT_EQ(o->KvGraphChart().LeftAxis.Title, QStringLiteral("Temperature"));
            // The test never touches the automatic setting; entering a range has to switch it off,
            // otherwise the two limits would have no effect.
            EXPECT_FALSE(o->KvGraphChart().LeftAxis.Automatic);
            EXPECT_DOUBLE_EQ(o->KvGraphChart().LeftAxis.Minimum, -50);
            EXPECT_DOUBLE_EQ(o->KvGraphChart().LeftAxis.Maximum, 99);
            EXPECT_TRUE(o->KvGraphChart().SeriesExists(QStringLiteral("temp")));
            // "Print Chart..." of the chart's menu shows the print preview of
            // this chart: its axis title and range, a curve per series.
            QAction *print = nullptr;
            for (QAction *a : e->pmChart->actions())
                if (a->text() == QStringLiteral("Print Chart..."))
                    print = a;
            ASSERT_NE(print, nullptr);
            ASSERT_TRUE(print->isEnabled());
            QString previewed;
            // The preview is modal as well, so its callback is queued before print is triggered.
            // The text stays empty when no preview appears and becomes "no chart" when the
            // dialog's parent is something else, which tells the two failures apart.
            QTimer::singleShot(0, [&] {
                QWidget *d = QApplication::activeModalWidget();
                // Comparing the class by name avoids including the print support header.
                if (!d || !d->inherits("QPrintPreviewDialog"))
                    return;
                auto *chart = dynamic_cast<TqmCustomChart *>(d->parentWidget());
                previewed = chart ? chart->yAxis->label() : QStringLiteral("no chart");
                if (chart) {
                    EXPECT_DOUBLE_EQ(chart->yAxis->range().lower, -50);
                    EXPECT_DOUBLE_EQ(chart->yAxis->range().upper, 99);
                    const auto &series = o->KvGraphChart().Series;
                    // A placeholder series is kept in the chart but draws no curve, so it is left
                    // out of the count. Here just "temp" remains, and the check for more than zero
                    // keeps two empty counts from passing as equal.
                    EXPECT_EQ(chart->plottableCount(), std::count_if(series.begin(), series.end(),
                                                                     [](const auto &x) { return !x.Placeholder; }));
                    EXPECT_GT(chart->plottableCount(), 0);
                }
                // Ends the dialog's event loop, so that trigger() returns and the editor can be
                // closed with OK.
                static_cast<QDialog *>(d)->reject();
            });
            print->trigger();
            EXPECT_EQ(previewed, QStringLiteral("Temperature")) << "the print preview of the graph chart was shown";
            e->bOK->click();
        });
        form->bChartSetup->click();
        ASSERT_TRUE(edited) << "the graph editor was shown";
        EXPECT_TRUE(chartSettings) << "the chart settings editor was shown";
        EXPECT_EQ(o->FieldNameX, QStringLiteral("t"));
        ASSERT_TRUE(o->KvGraphChart().SeriesExists(QStringLiteral("temp")));

        // The condition a row must meet to count as a positioned station. It drops the row with
        // the empty ID and W4, whose X is null.
        const QString positioned = QStringLiteral("id <> '' AND x IS NOT NULL AND y IS NOT NULL AND z IS NOT NULL");
        // Gives 3 stations: W5 drops out because its temp is null.
        const QStringList stations = graphsfixture::Sqlite(
            db, QStringLiteral("SELECT count(DISTINCT id) FROM MEAS WHERE %1 AND t IS NOT NULL AND temp IS NOT NULL;")
                    .arg(positioned));
        // Gives 8 points: four of W1, two of W2 and two of W3. The W2 row with temp 6 has no t and
        // is not counted.
        const QStringList points = graphsfixture::Sqlite(
            db, QStringLiteral("SELECT count(*) FROM MEAS WHERE %1 AND t IS NOT NULL AND temp IS NOT NULL;")
                    .arg(positioned));
        ASSERT_EQ(stations.size(), 1);
        EXPECT_EQ(o->GraphCount(), stations[0].toInt()) << asked.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(PointCount(*o), points[0].toInt());

        form->bOK->click();
        // The form is deleted through a deferred delete event, which plain event processing here
        // would leave in the queue; it is sent explicitly so that the pointer can turn null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(form.isNull()) << "OK closes the form";

        // The wizard's maker: the same graphs from the dataset and fields.
        TekKvGraphs *made = CreateGraphsObject(group, QStringLiteral("Meas"), QStringLiteral("Stations"),
                                               QStringLiteral("t"), false, {QStringLiteral("temp")});
        ASSERT_NE(made, nullptr);
        // Set before the refresh, so that the second object too keeps its cache in the temporary
        // folder.
        made->CacheManager()->SetCacheFolder(tempRoot.path());
        EXPECT_EQ(made->DisplayName(), QStringLiteral("Stations"));
        EXPECT_TRUE(made->FieldNames.contains(QStringLiteral("temp")));
        // The counts below are compared after a refresh of its own, so they come from the table
        // and not from the first object.
        ASSERT_TRUE(made->RefreshData());
        EXPECT_EQ(made->GraphCount(), o->GraphCount());
        EXPECT_EQ(PointCount(*made), PointCount(*o));
    }
}

// The graph editor of "3D Chart Data Setup...": the series grid's column
// widths the user leaves come back when the editor opens again.
TEST(GraphsProgram, GraphEditorKeepsTheSeriesGridsColumnWidths)
{
    if (!kvtest::haveProgram(QStringLiteral("sqlite3")))
        GTEST_SKIP() << "the sqlite3 program is not installed";
    // Set up as in the test above, up to the applied dataset. Only the grid's layout matters here,
    // so no X field or series is chosen.
    kvtest::TProgramAnswers answers(TModalResult::mrOk);
    QStringList &asked = answers.Asked;
    QTemporaryDir tempRoot;
    const QString db = tempRoot.filePath(QStringLiteral("meas.sqlite"));
    {
        kvtest::TProgramWindow program(tempRoot.path());
        TfMain &main = program.Main;
        ProjectSettings()->SceneExtent() = TqmExtent(0, 10000, 0, 10000);
        kvtest::TOwnManagers managers(tempRoot.path());
        TekKalvoraSourceManager &sources = managers.Sources;
        TekKalvoraDatasetManager &datasets = managers.Datasets;
        ASSERT_TRUE(graphsfixture::Make(db, sources, datasets));

        auto *tree = dynamic_cast<TekKalvoraManagerTree *>(KalvoraGlobal()->KalvoraManager());
        ASSERT_NE(tree, nullptr);
        tree->SelectNode(TekKalvoraManager::GetKvObject(QStringLiteral("Data"))->TreeNode());
        QAction *create = main.findChild<QAction *>(QStringLiteral("aKvObjectsNewGraphs"));
        ASSERT_NE(create, nullptr);
        main.EnableDisable(true);
        ASSERT_TRUE(create->isEnabled()) << create->toolTip().toStdString();
        create->trigger();
        const auto all = TekKalvoraManager::GetKvObjectsOf<TekKvGraphs>();
        ASSERT_EQ(all.size(), 1u) << asked.join(QLatin1Char('|')).toStdString();
        TekKvGraphs *o = all[0];
        o->CacheManager()->SetCacheFolder(tempRoot.path());
        o->CloseEditor();
        tree->SelectNode(o->TreeNode());
        tree->Menus()->UpdateManagerActions();
        QAction *properties = tree->findChild<QAction *>(QStringLiteral("aManagerObjectProperties"));
        ASSERT_NE(properties, nullptr);
        ASSERT_TRUE(properties->isEnabled()) << properties->toolTip().toStdString();
        properties->trigger();
        QPointer<TfKvGraphsEditor> form = dynamic_cast<TfKvGraphsEditor *>(o->Editor());
        ASSERT_FALSE(form.isNull()) << "the graphs form";
        QComboBox *c = form->frDataset->cbDataset;
        c->setCurrentIndex(c->findText(QStringLiteral("Meas")));
        form->bApply->click();

        // Column and width in pixels. The values are odd on purpose of telling them from default
        // widths.
        const std::pair<int, int> widths[] = {{0, 143}, {1, 61}};
        for (int opening = 1; opening <= 2; ++opening) {
            bool seen = false;
            // A fresh callback is needed for each opening, as a single shot timer fires once. It
            // captures the opening number by reference, which holds because the click below
            // returns only after the editor has closed.
            QTimer::singleShot(0, [&] {
                auto *e = dynamic_cast<TfKvGraphsChartsEditor *>(QApplication::activeModalWidget());
                if (!e)
                    return;
                seen = true;
                for (const auto &[column, width] : widths) {
                    if (opening == 1) {
                        // The first opening must show other widths than these; otherwise the
                        // second could match without anything having been kept.
                        EXPECT_NE(e->sgSeries->columnWidth(column), width) << "column " << column;
                        e->sgSeries->setColumnWidth(column, width);
                    } else
                        EXPECT_EQ(e->sgSeries->columnWidth(column), width) << "column " << column;
                }
                // Leaves through Close and not OK: the widths have to be kept although no chart
                // change is confirmed.
                e->bClose->click();
            });
            form->bChartSetup->click();
            // Stops at the first opening that showed no editor, since the second one relies on the
            // widths set in it.
            ASSERT_TRUE(seen) << "the graph editor was shown, opening " << opening;
        }
        form->bClose->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
