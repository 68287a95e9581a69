// The well editor window on a Jupiter-schema database: editing a lithology row,
// a write the database refuses, the borehole plot and closing with edits.
#include "MardocFixture.h"
#include "ekMardocMain.h"
#include "kvUserQuestion.h"
#include "qmQCustomPlot.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mardoc;
using namespace mardoctest;

namespace {

struct Answers
{
    QStringList Texts;
    TModalResult Answer = TModalResult::mrOk;
    TMessageDlgHandler Old;
    Answers()
    {
        Old = SetMessageDlgHandler([this](const QString &t, TMsgDlgType, TMsgDlgButtons) {
            Texts << t;
            return Answer;
        });
    }
    ~Answers() { SetMessageDlgHandler(Old); }
};

void SelectBorehole(TfMain &w, const QString &ANo)
{
    QSqlTableModel *m = w.DatasetBorehole();
    ASSERT_NE(m, nullptr);
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->data(m->index(r, 0)).toString() == ANo) {
            w.WellsGrid()->setCurrentIndex(m->index(r, 0));
            w.UpdatePlot();
            return;
        }
    FAIL() << "no borehole " << ANo.toStdString();
}

// Layer segments of the chart, top to bottom: (top, bottom, rock symbol).
struct Segment
{
    double Top, Bottom;
    QString Rock;
};
std::vector<Segment> LayerSegments(QCustomPlot *c)
{
    std::vector<Segment> s;
    for (int i = 0; i < c->itemCount(); ++i)
        if (auto *r = qobject_cast<QCPItemRect *>(c->item(i)); r && r->objectName() == "layer")
            s.push_back({r->topLeft->coords().y(), r->bottomRight->coords().y(), r->property("Rocksymbol").toString()});
    return s;
}

} // namespace

TEST(MardocWindow, EditLithologyRowIsWritten)
{
    QTemporaryDir tmp;
    const QString db = MakeJupiterDb(QDir(tmp.path()));
    Answers a;
    TfMain w;
    w.OpenDatabase(db);
    EXPECT_TRUE(a.Texts.isEmpty()) << a.Texts.join("|").toStdString();
    SelectBorehole(w, "201. 1234");
    EXPECT_EQ(w.TablesPages()->currentIndex(), 0) << "Layers is the first supported page";
    QSqlTableModel *t = w.DatasetTables();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->rowCount(), 3);
    ASSERT_TRUE(t->setData(t->index(2, t->fieldIndex("ROCKSYMBOL")), "ks"));
    ASSERT_TRUE(t->setData(t->index(2, t->fieldIndex("BOTTOM")), 11.25));
    EXPECT_TRUE(w.PostTables());
    EXPECT_EQ(Sqlite3(db, "SELECT BOTTOM, ROCKSYMBOL FROM LITHSAMP WHERE BOREHOLENO='201. 1234' AND SAMPLENO=3"),
              "11.25|ks");
    EXPECT_FALSE(w.HasPendingEdits());
}

TEST(MardocWindow, RefusedWriteLeavesDatabaseUnchangedAndShowsError)
{
    QTemporaryDir tmp;
    const QString db = MakeJupiterDb(QDir(tmp.path()));
    const QString before = Sqlite3(db, "SELECT * FROM LITHSAMP ORDER BY 1, 2");
    Answers a;
    TfMain w;
    w.OpenDatabase(db);
    SelectBorehole(w, "201. 1234");
    QSqlTableModel *t = w.DatasetTables();
    ASSERT_TRUE(t->setData(t->index(0, t->fieldIndex("TOP")), -1.0));
    a.Texts.clear();
    EXPECT_FALSE(w.PostTables());
    ASSERT_EQ(a.Texts.size(), 1);
    EXPECT_TRUE(a.Texts[0].contains("CHECK constraint failed", Qt::CaseInsensitive)) << a.Texts[0].toStdString();
    EXPECT_EQ(Sqlite3(db, "SELECT * FROM LITHSAMP ORDER BY 1, 2"), before);
    EXPECT_TRUE(w.HasPendingEdits());

    // Required fields are checked before anything is written.
    ASSERT_TRUE(t->setData(t->index(0, t->fieldIndex("TOP")), 0.0));
    ASSERT_TRUE(t->setData(t->index(0, t->fieldIndex("ROCKSYMBOL")), QVariant()));
    a.Texts.clear();
    EXPECT_FALSE(w.PostTables());
    ASSERT_EQ(a.Texts.size(), 1);
    EXPECT_EQ(a.Texts[0], "ROCKSYMBOL  are required fields. Please add values.");
    EXPECT_EQ(Sqlite3(db, "SELECT * FROM LITHSAMP ORDER BY 1, 2"), before);
}

TEST(MardocWindow, NewBoreholeChecks)
{
    QTemporaryDir tmp;
    const QString db = MakeJupiterDb(QDir(tmp.path()));
    Answers a;
    TfMain w;
    w.OpenDatabase(db);
    QSqlTableModel *m = w.DatasetBorehole();
    const int row = m->rowCount();
    m->insertRow(row);
    m->setData(m->index(row, m->fieldIndex("BOREHOLENO")), "201. 2000");
    m->setData(m->index(row, m->fieldIndex("ELEVATION")), 3.0);
    a.Texts.clear();
    EXPECT_FALSE(w.PostWells());
    ASSERT_EQ(a.Texts.size(), 1);
    EXPECT_EQ(a.Texts[0], "XUTM, YUTM  are required fields. Please add values.");
    m->setData(m->index(row, m->fieldIndex("XUTM")), 1.0);
    m->setData(m->index(row, m->fieldIndex("YUTM")), 2.0);
    a.Texts.clear();
    EXPECT_FALSE(w.PostWells());
    ASSERT_EQ(a.Texts.size(), 1);
    EXPECT_EQ(a.Texts[0], "BOREHOLENO: 201. 2000 is already in the database");
    EXPECT_EQ(Sqlite3(db, "SELECT COUNT(*) FROM BOREHOLE"), "3");
}

TEST(MardocWindow, PlotLayerBoundariesMatchRows)
{
    QTemporaryDir tmp;
    const QString db = MakeJupiterDb(QDir(tmp.path()));
    Answers a;
    TfMain w;
    w.OpenDatabase(db);
    SelectBorehole(w, "201. 1234");
    // Rows 0-2 ml, 3-5 ds, 5-9.5 gl: the gap 2-3 is drawn as a hole.
    const auto seg = LayerSegments(w.Chart());
    ASSERT_EQ(seg.size(), 4u);
    const double expected[4][2] = {{0, 2}, {2, 3}, {3, 5}, {5, 9.5}};
    const char *rocks[4] = {"ml", "Hole", "ds", "gl"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(seg[i].Top, expected[i][0]) << i;
        EXPECT_DOUBLE_EQ(seg[i].Bottom, expected[i][1]) << i;
        EXPECT_EQ(seg[i].Rock, rocks[i]);
    }
    // Cross-check against the rows as sqlite3 reads them.
    const QStringList rows =
        Sqlite3(db, "SELECT TOP, BOTTOM FROM LITHSAMP WHERE BOREHOLENO='201. 1234' ORDER BY SAMPLENO").split('\n');
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[2].split('|')[1].toDouble(), seg[3].Bottom);
    EXPECT_TRUE(w.StatusText(1).isEmpty());

    // The water level marker: elevation 42 minus the latest level 38.5 or 37.
    QCPGraph *g = w.Chart()->graphCount() ? w.Chart()->graph(0) : nullptr;
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->dataCount(), 1);
    const double d = g->data()->begin()->value;
    EXPECT_TRUE(d == 42 - 38.5 || d == 42 - 37.0) << d;

    // Overlapping layers: nothing drawn, the overlap in the status bar.
    SelectBorehole(w, "201. 2000");
    EXPECT_TRUE(LayerSegments(w.Chart()).empty());
    EXPECT_EQ(w.StatusText(1), "Overlap bewtween samples:   1 &  2");
}

TEST(MardocWindow, ClosingWithUnsavedEditsAsks)
{
    QTemporaryDir tmp;
    const QString db = MakeJupiterDb(QDir(tmp.path()));
    Answers a;
    TfMain w;
    w.OpenDatabase(db);
    SelectBorehole(w, "201. 1234");
    QSqlTableModel *t = w.DatasetTables();
    t->setData(t->index(0, t->fieldIndex("ROCKSYMBOL")), "qq");
    struct Case
    {
        TModalResult Answer;
        bool Accepted;
        const char *Rock;
    } cases[] = {
        {TModalResult::mrCancel, false, "ml"},
        {TModalResult::mrYes, true, "qq"},
    };
    for (const Case &c : cases) {
        a.Answer = c.Answer;
        a.Texts.clear();
        QCloseEvent e;
        QCoreApplication::sendEvent(&w, &e);
        EXPECT_EQ(e.isAccepted(), c.Accepted);
        ASSERT_EQ(a.Texts.size(), 1);
        EXPECT_EQ(Sqlite3(db, "SELECT ROCKSYMBOL FROM LITHSAMP WHERE BOREHOLENO='201. 1234' AND SAMPLENO=1"), c.Rock);
    }
}

TEST(MardocWindow, InsertedLayerTakesTheBoreholeAndBlocksPageChange)
{
    QTemporaryDir tmp;
    const QString db = MakeJupiterDb(QDir(tmp.path()));
    Answers a;
    TfMain w;
    w.OpenDatabase(db);
    SelectBorehole(w, "201. 1234");
    w.InsertTableRecord();
    QSqlTableModel *t = w.DatasetTables();
    const int row = t->rowCount() - 1;
    EXPECT_EQ(t->data(t->index(row, t->fieldIndex("BOREHOLENO"))).toString(), "201. 1234");
    EXPECT_EQ(w.StatusText(0), "Wells disabled during layer edit!");
    EXPECT_FALSE(w.WellsGrid()->isEnabled());
    a.Texts.clear();
    w.TablesPages()->setCurrentIndex(1);
    EXPECT_EQ(w.TablesPages()->currentIndex(), 0);
    EXPECT_EQ(a.Texts, QStringList{"Please finish the edit or cancel before changing the view"});
    t->setData(t->index(row, t->fieldIndex("SAMPLENO")), 4);
    t->setData(t->index(row, t->fieldIndex("TOP")), 9.5);
    t->setData(t->index(row, t->fieldIndex("ROCKSYMBOL")), "sk");
    EXPECT_TRUE(w.PostTables());
    EXPECT_EQ(Sqlite3(db, "SELECT BOREHOLENO, TOP FROM LITHSAMP WHERE SAMPLENO=4"), "201. 1234|9.5");
    EXPECT_TRUE(w.WellsGrid()->isEnabled());
    EXPECT_TRUE(w.StatusText(0).startsWith("Wells: 3"));
}

TEST(MardocWindow, LegendColoursTheLayers)
{
    QTemporaryDir tmp;
    const QString db = MakeJupiterDb(QDir(tmp.path()));
    const QString legend = QDir(tmp.path()).filePath("legend.csv");
    kvtest::writeFile(legend, "No;Symbol;R;G;B;Text\n1;\"ml\";255;200;0;Moraine clay\n2;ds;0;0;255;Sand\n");
    Answers a;
    TfMain w;
    w.OpenDatabase(db);
    SelectBorehole(w, "201. 1234");
    w.SetLegendFile(legend);
    EXPECT_TRUE(a.Texts.isEmpty()) << a.Texts.join("|").toStdString();
    std::map<QString, QColor> brush;
    for (int i = 0; i < w.Chart()->itemCount(); ++i)
        if (auto *r = qobject_cast<QCPItemRect *>(w.Chart()->item(i)); r && r->objectName() == "layer")
            brush[r->property("Rocksymbol").toString()] = r->brush().color();
    EXPECT_EQ(brush["ml"], QColor(255, 200, 0));
    EXPECT_EQ(brush["ds"], QColor(0, 0, 255));
    EXPECT_EQ(brush["gl"], QColor(Qt::black)) << "a symbol the legend lacks is black";
}

TEST(MardocWindow, PagesFollowTheUsableTables)
{
    QTemporaryDir tmp;
    struct Case
    {
        const char *Name;
        const char *Sql;
        bool Visible[3];
        int Active;
        bool Panel;
        const char *Message;
    } cases[] = {
        {"screens-only",
         "DROP TABLE LITHSAMP; DROP TABLE WATLEVEL;",
         {false, true, false},
         1,
         true,
         "Missing Lithsamp Table\r\nMissing Watlevel Table"},
        {"no-children",
         "DROP TABLE LITHSAMP; DROP TABLE WATLEVEL; DROP TABLE SCREEN;",
         {false, false, false},
         -1,
         false,
         "Missing Lithsamp Table\r\nMissing Screen Table\r\nMissing Watlevel Table"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const QString db = MakeJupiterDb(QDir(tmp.path()), QString::fromLatin1(c.Name) + ".sqlite", c.Sql);
        Answers a;
        TfMain w;
        w.OpenDatabase(db);
        EXPECT_EQ(a.Texts, QStringList{QString::fromLatin1(c.Message)});
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(w.TablesPages()->isTabVisible(i), c.Visible[i]) << i;
        if (c.Active >= 0)
            EXPECT_EQ(w.TablesPages()->currentIndex(), c.Active);
        EXPECT_EQ(!w.TablesPages()->parentWidget()->isHidden(), c.Panel);
        // The boreholes stay editable.
        ASSERT_NE(w.DatasetBorehole(), nullptr);
        EXPECT_EQ(w.DatasetBorehole()->rowCount(), 3);
    }
}

#include <QRadioButton>

TEST(MardocWindow, SimpleAndFullViews)
{
    QTemporaryDir tmp;
    const QString db = MakeJupiterDb(QDir(tmp.path()), "views.sqlite",
                                     "ALTER TABLE BOREHOLE ADD COLUMN DRILLER TEXT;"
                                     "ALTER TABLE LITHSAMP ADD COLUMN COLOUR TEXT;");
    Answers a;
    TfMain w;
    w.OpenDatabase(db);
    SelectBorehole(w, "201. 1234");
    auto hidden = [](QTableView *g, const char *field) {
        auto *m = qobject_cast<QSqlTableModel *>(g->model());
        return g->isColumnHidden(m->fieldIndex(QString::fromLatin1(field)));
    };
    EXPECT_TRUE(hidden(w.WellsGrid(), "DRILLER"));
    EXPECT_FALSE(hidden(w.WellsGrid(), "TOTALDESCR"));
    // The borehole view changes at once.
    w.findChild<QRadioButton *>("rbWellsStandardView")->setChecked(true);
    EXPECT_FALSE(hidden(w.WellsGrid(), "DRILLER"));
    // The table view changes at the next load.
    QTableView *tableGrid = nullptr;
    for (QTableView *g : w.findChildren<QTableView *>())
        if (g->model() == w.DatasetTables())
            tableGrid = g;
    ASSERT_NE(tableGrid, nullptr);
    EXPECT_TRUE(hidden(tableGrid, "COLOUR"));
    w.findChild<QRadioButton *>("rbTablesStandardView")->setChecked(true);
    EXPECT_TRUE(hidden(tableGrid, "COLOUR"));
    w.UpdatePlot();
    EXPECT_FALSE(hidden(tableGrid, "COLOUR"));
}
