// The tabular viewer: rows are fetched as they are shown (never all at
// once), the export writes every row, column widths are kept per field name,
// and the database utilities' preview opens it.
#include "SourceFilesFixture.h"
#include "TestUtils.h"
#include "kvDatabaseUtils.h"
#include "kvDatasetTabularViewer.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QElapsedTimer>
#include <QTimer>

using kvtest::SourceFilesTest;

namespace {

QString makeTable(const QString &APath, int ARows)
{
    TSqlConnection c;
    c.SetDatabaseName(APath);
    c.Open();
    c.ExecSQL("CREATE TABLE T (A INTEGER, B REAL, C TEXT)");
    c.StartTransaction();
    for (int i = 0; i < ARows; ++i)
        c.ExecSQL("INSERT INTO T VALUES (:a, :b, :c)",
                  {{"a", i}, {"b", i + 0.25}, {"c", i % 7 == 0 ? QVariant() : QVariant(QString("r%1").arg(i))}});
    c.Commit();
    return APath;
}

// Lets the view lay out and fetch (it fetches from a zero timer) until
// ADone holds, for at most five seconds.
template <typename F> void pumpUntil(F ADone)
{
    QElapsedTimer t;
    t.start();
    while (!ADone() && t.elapsed() < 5000)
        QApplication::processEvents();
    QApplication::processEvents();
}

} // namespace

TEST_F(SourceFilesTest, ViewerFetchesRowsAsTheyAreShown)
{
    const int total = 5000;
    TSqlConnection c;
    c.SetDatabaseName(makeTable(path("t.sqlite"), total));
    c.Open();
    TfDatasetTabularViewer form;
    EXPECT_EQ(form.windowTitle(), "Dataset Viewer");
    form.SetQuery(&c, "SELECT * FROM T ORDER BY A");
    form.resize(600, 400);
    form.show();
    pumpUntil([&] { return form.Model()->FetchedRows() > 0; });
    TKvLazyTableModel *m = form.Model();
    EXPECT_EQ(m->FieldNames(), (QStringList{"A", "B", "C"}));
    EXPECT_GT(m->FetchedRows(), 0);
    EXPECT_LE(m->RowsReadFromCursor(), 2 * TKvLazyTableModel::FetchBlock);
    EXPECT_EQ(m->data(m->index(3, 1)).toString(), "3.25");
    EXPECT_FALSE(m->data(m->index(7, 2)).isValid()); // null
    // Scrolling to the end fetches the next block only.
    const qint64 before = m->RowsReadFromCursor();
    form.DBGrid()->verticalScrollBar()->setValue(form.DBGrid()->verticalScrollBar()->maximum());
    pumpUntil([&] { return m->RowsReadFromCursor() > before; });
    EXPECT_GT(m->RowsReadFromCursor(), before);
    EXPECT_LT(m->RowsReadFromCursor(), total);

    // The export writes every row, also those not fetched.
    ASSERT_EQ(form.ExportTo(path("out.csv")), 0);
    const QList<QByteArray> lines = kvtest::readFile(path("out.csv")).trimmed().split('\n');
    ASSERT_EQ(lines.size(), total + 1);
    EXPECT_EQ(lines[0].trimmed(), "A;B;C");
    EXPECT_EQ(lines[4].trimmed(), "3;3.25;r3");
    EXPECT_LT(m->RowsReadFromCursor(), total);

    // The last-record button makes every row known.
    form.NavigatorButton(3)->click();
    EXPECT_EQ(m->rowCount(), total);
    EXPECT_EQ(form.DBGrid()->currentIndex().row(), total - 1);
    form.NavigatorButton(0)->click();
    EXPECT_EQ(form.DBGrid()->currentIndex().row(), 0);
    form.NavigatorButton(2)->click();
    EXPECT_EQ(form.DBGrid()->currentIndex().row(), 1);
    form.CloseButton()->click();
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST_F(SourceFilesTest, ViewerOnADataSetAndColumnWidths)
{
    TSqlConnection c;
    c.SetDatabaseName(makeTable(path("w.sqlite"), 1000));
    c.Open();
    auto q = c.OpenQuery("SELECT A, C FROM T");
    int defaultWidth = 0;
    {
        TfDatasetTabularViewer form;
        form.SetDataset(q.get());
        form.show();
        pumpUntil([&] { return form.Model()->FetchedRows() > 0; });
        EXPECT_LE(form.Model()->FetchedRows(), 2 * TKvLazyTableModel::FetchBlock);
        EXPECT_EQ(form.Model()->data(form.Model()->index(2, 1)).toString(), "r2");
        defaultWidth = form.DBGrid()->columnWidth(0);
        form.DBGrid()->setColumnWidth(1, 173);
        form.CloseButton()->click();
    }
    // Reopened on the same field names: the user's width comes back; a
    // column without a stored width keeps the grid's.
    auto q2 = c.OpenQuery("SELECT A, C, B FROM T");
    TfDatasetTabularViewer form;
    form.SetDataset(q2.get());
    form.show();
    pumpUntil([&] { return form.Model()->FetchedRows() > 0; });
    EXPECT_EQ(form.DBGrid()->columnWidth(1), 173);
    EXPECT_EQ(form.DBGrid()->columnWidth(0), defaultWidth);
    EXPECT_EQ(form.ExportTo(path("ds.csv")), 0);
    EXPECT_EQ(kvtest::readFile(path("ds.csv")).trimmed().split('\n').size(), 1001);
    form.CloseButton()->click();
}

TEST_F(SourceFilesTest, DatabasePreviewOpensTheViewer)
{
    makeTable(path("p.sqlite"), 600);
    int rows = -1;
    qint64 read = -1;
    // Looks at the viewer once it has fetched, then closes it.
    QTimer poll;
    QElapsedTimer waited;
    waited.start();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *v = qobject_cast<TfDatasetTabularViewer *>(QApplication::activeModalWidget());
        if (!v || (v->Model()->FetchedRows() == 0 && waited.elapsed() < 5000))
            return;
        rows = v->Model()->FetchedRows();
        read = v->Model()->RowsReadFromCursor();
        v->reject();
    });
    poll.start(20);
    TKalvoraDatabaseUtils::PreviewAccessDB(FDir.path(), "p.sqlite", "t");
    EXPECT_GT(rows, 0);
    EXPECT_GT(read, 0);
    EXPECT_LT(read, 600);
}
