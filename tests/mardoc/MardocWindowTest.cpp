// The well editor window on a Jupiter-schema database: editing a lithology row,
// a write the database refuses, the borehole plot and closing with edits.
#include "CommandWalk.h"
#include "MardocFixture.h"
#include "ekMardocMain.h"
#include "kvUserQuestion.h"
#include "qmQCustomPlot.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mardoc;
using namespace mardoctest;

namespace {

// Stands in for the message box while it lives. Each question's text is appended to Texts and
// answered with Answer, so a test can check both the wording and the number of boxes. Declare it
// before the window: locals die in reverse order, so questions asked while the window is torn down
// still reach this handler and not the one installed before.
struct Answers
{
    QStringList Texts;
    // Read at the moment a question comes, not when the handler is installed, so a test can change
    // it between two steps of one window.
    TModalResult Answer = TModalResult::mrOk;
    TMessageDlgHandler Old;
    Answers()
    {
        // The handler keeps a pointer to this object, so the object must stay where it was built;
        // a copy would leave the handler writing into the first one.
        Old = SetMessageDlgHandler([this](const QString &t, TMsgDlgType, TMsgDlgButtons) {
            Texts << t;
            return Answer;
        });
    }
    ~Answers() { SetMessageDlgHandler(Old); }
};

// Makes the borehole with this number the current row and then calls UpdatePlot, which loads its
// child rows and redraws the chart. The tests rely on this before they touch DatasetTables or
// Chart. ASSERT and FAIL leave just this helper, so a test goes on after a failed selection with
// the failure already recorded.
void SelectBorehole(TfMain &w, const QString &ANo)
{
    QSqlTableModel *m = w.DatasetBorehole();
    ASSERT_NE(m, nullptr);
    // Column 0 is BOREHOLENO in the fixture's schema. rowCount counts the rows the model has
    // fetched so far, which is enough for the few boreholes of the fixture but would not find one
    // far down a long list.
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
// Reads the layers back from the chart's rectangles by their object name "layer"; other items are
// skipped. The result keeps the order in which the items were added to the chart and is not
// sorted, so comparing it by index also checks the drawing order. A gap drawn between two layers
// counts as a segment too.
std::vector<Segment> LayerSegments(QCustomPlot *c)
{
    std::vector<Segment> s;
    // The cast gives null for items that are no rectangles, and the test of r must come before
    // objectName is read.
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
    // Opening a database that has all the tables must raise no message; the texts are printed if
    // it does.
    EXPECT_TRUE(a.Texts.isEmpty()) << a.Texts.join("|").toStdString();
    SelectBorehole(w, "201. 1234");
    EXPECT_EQ(w.TablesPages()->currentIndex(), 0) << "Layers is the first supported page";
    QSqlTableModel *t = w.DatasetTables();
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->rowCount(), 3);
    // Index 2 is the third layer of the borehole, SAMPLENO 3, stored as 5 to 9.5 'gl'. The two
    // changes stay in the model until PostTables, so this covers several fields of one row written
    // together.
    ASSERT_TRUE(t->setData(t->index(2, t->fieldIndex("ROCKSYMBOL")), "ks"));
    ASSERT_TRUE(t->setData(t->index(2, t->fieldIndex("BOTTOM")), 11.25));
    EXPECT_TRUE(w.PostTables());
    // The check goes through the sqlite3 program and not through the window's own connection, so
    // it sees the row only if the change was really committed. 11.25 has an exact binary form and
    // prints without rounding digits.
    EXPECT_EQ(Sqlite3(db, "SELECT BOTTOM, ROCKSYMBOL FROM LITHSAMP WHERE BOREHOLENO='201. 1234' AND SAMPLENO=3"),
              "11.25|ks");
    EXPECT_FALSE(w.HasPendingEdits());
}

TEST(MardocWindow, RefusedWriteLeavesDatabaseUnchangedAndShowsError)
{
    QTemporaryDir tmp;
    const QString db = MakeJupiterDb(QDir(tmp.path()));
    // The whole table is kept as text, sorted by borehole and sample number, so that a change to
    // any row or column shows up in the later comparison.
    const QString before = Sqlite3(db, "SELECT * FROM LITHSAMP ORDER BY 1, 2");
    Answers a;
    TfMain w;
    w.OpenDatabase(db);
    SelectBorehole(w, "201. 1234");
    QSqlTableModel *t = w.DatasetTables();
    // The model takes the negative depth without complaint; TOP >= 0 is a CHECK of the table, so
    // the refusal comes when the row is written.
    ASSERT_TRUE(t->setData(t->index(0, t->fieldIndex("TOP")), -1.0));
    // Cleared right before the step under test, so that the count below covers the messages of
    // this post alone.
    a.Texts.clear();
    EXPECT_FALSE(w.PostTables());
    ASSERT_EQ(a.Texts.size(), 1);
    EXPECT_TRUE(a.Texts[0].contains("CHECK constraint failed", Qt::CaseInsensitive)) << a.Texts[0].toStdString();
    EXPECT_EQ(Sqlite3(db, "SELECT * FROM LITHSAMP ORDER BY 1, 2"), before);
    // A refused write keeps the edit in the grid, so the user can correct it instead of typing it
    // again.
    EXPECT_TRUE(w.HasPendingEdits());

    // Required fields are checked before anything is written.
    ASSERT_TRUE(t->setData(t->index(0, t->fieldIndex("TOP")), 0.0));
    // TOP has just been set back to 0, which the CHECK accepts, so the emptied rock symbol is the
    // one reason left for a refusal.
    ASSERT_TRUE(t->setData(t->index(0, t->fieldIndex("ROCKSYMBOL")), QVariant()));
    a.Texts.clear();
    EXPECT_FALSE(w.PostTables());
    ASSERT_EQ(a.Texts.size(), 1);
    // The sentence is fixed and the field names are put in front of it, which explains the two
    // blanks and the plural even for a single field. The comparison is exact, so a change of
    // wording must be made here too.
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
    // The row count before the insert is 3, and as rows count from 0 it is also the index of the
    // appended row.
    const int row = m->rowCount();
    m->insertRow(row);
    // This number already belongs to the fixture's second borehole. The first post still complains
    // about the empty coordinates alone, which fixes the order: required fields first, then the
    // search for a duplicate.
    m->setData(m->index(row, m->fieldIndex("BOREHOLENO")), "201. 2000");
    m->setData(m->index(row, m->fieldIndex("ELEVATION")), 3.0);
    a.Texts.clear();
    EXPECT_FALSE(w.PostWells());
    ASSERT_EQ(a.Texts.size(), 1);
    // TOTALDESCR is empty as well but is not named, so it does not count as a required field.
    EXPECT_EQ(a.Texts[0], "XUTM, YUTM  are required fields. Please add values.");
    m->setData(m->index(row, m->fieldIndex("XUTM")), 1.0);
    m->setData(m->index(row, m->fieldIndex("YUTM")), 2.0);
    a.Texts.clear();
    EXPECT_FALSE(w.PostWells());
    ASSERT_EQ(a.Texts.size(), 1);
    EXPECT_EQ(a.Texts[0], "BOREHOLENO: 201. 2000 is already in the database");
    // Neither post may have added a row: the three boreholes of the fixture are all there is.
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
    // Three rows give four segments, because the gap between the first two layers is a segment of
    // its own. The size is asserted, since the loop below reads four entries.
    ASSERT_EQ(seg.size(), 4u);
    // The segments join without a break: each one starts at the depth where the one above it ends,
    // 0 to 2, 2 to 3, 3 to 5 and 5 to 9.5.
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
    // The third line reads as 5.0|9.5, so its second part is the bottom of the deepest layer,
    // which must also be the bottom of the last segment.
    EXPECT_EQ(rows[2].split('|')[1].toDouble(), seg[3].Bottom);
    // Field 1 of the status bar carries the overlap message; layers with a gap but no overlap
    // leave it empty.
    EXPECT_TRUE(w.StatusText(1).isEmpty());

    // The water level marker: elevation 42 minus the latest level 38.5 or 37.
    QCPGraph *g = w.Chart()->graphCount() ? w.Chart()->graph(0) : nullptr;
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->dataCount(), 1);
    const double d = g->data()->begin()->value;
    // Both intakes were last measured at the same time, so either may count as the latest: 42 -
    // 38.5 = 3.5 or 42 - 37 = 5. The older level of 40 from 2020 would give 2 and fail. All these
    // numbers are exact in binary, so == is enough.
    EXPECT_TRUE(d == 42 - 38.5 || d == 42 - 37.0) << d;

    // Overlapping layers: nothing drawn, the overlap in the status bar.
    SelectBorehole(w, "201. 2000");
    // The layers of this borehole run from 0 to 3 and from 2 to 5, so they share the metre from 2
    // to 3. The rectangles of the borehole shown before must be gone as well.
    EXPECT_TRUE(LayerSegments(w.Chart()).empty());
    EXPECT_EQ(w.StatusText(1), "Overlap between samples:   1 &  2");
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
    // Set but not posted, so the window has one pending edit when the first close event arrives.
    t->setData(t->index(0, t->fieldIndex("ROCKSYMBOL")), "qq");
    // The order of the cases matters, as both run on the same window and edit. Cancel comes first
    // and must leave the edit pending; Yes can then write that same edit. With Yes first there
    // would be nothing left to ask about.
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
        // The event is sent straight to the window, so its close handler has run when sendEvent
        // returns. A new QCloseEvent starts out accepted, so Cancel passes only if the handler
        // ignores the event.
        QCoreApplication::sendEvent(&w, &e);
        EXPECT_EQ(e.isAccepted(), c.Accepted);
        ASSERT_EQ(a.Texts.size(), 1);
        // After Cancel the database must still hold "ml", and after Yes the edited "qq", which
        // shows that the answer was carried out and not just the event accepted.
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
    // The new layer is expected at the end of the grid, behind the three stored ones.
    const int row = t->rowCount() - 1;
    // The insert itself fills in the number of the selected borehole; the test never sets it.
    // Without it the layer would belong to no borehole and BOREHOLENO, which is NOT NULL, would
    // refuse it.
    EXPECT_EQ(t->data(t->index(row, t->fieldIndex("BOREHOLENO"))).toString(), "201. 1234");
    EXPECT_EQ(w.StatusText(0), "Wells disabled during layer edit!");
    // The borehole grid is locked while the new layer is open, since moving to another borehole
    // would load other child rows in its place.
    EXPECT_FALSE(w.WellsGrid()->isEnabled());
    a.Texts.clear();
    // The page change is tried in code, which raises the same signal as a click on the tab. The
    // window has to put the page back to 0 and say why, in exactly one message.
    w.TablesPages()->setCurrentIndex(1);
    EXPECT_EQ(w.TablesPages()->currentIndex(), 0);
    EXPECT_EQ(a.Texts, QStringList{"Please finish the edit or cancel before changing the view"});
    // Sample numbers 1 to 3 are taken in this borehole, so 4 keeps the primary key unique.
    t->setData(t->index(row, t->fieldIndex("SAMPLENO")), 4);
    t->setData(t->index(row, t->fieldIndex("TOP")), 9.5);
    t->setData(t->index(row, t->fieldIndex("ROCKSYMBOL")), "sk");
    // BOTTOM is left empty on purpose or not, the post goes through: it is no required field, and
    // in SQL a CHECK fails only when it is false, while NULL >= 0 is unknown.
    EXPECT_TRUE(w.PostTables());
    // No other row of the fixture has sample number 4, so the query needs no borehole in its WHERE
    // and would also show a layer written under a wrong number.
    EXPECT_EQ(Sqlite3(db, "SELECT BOREHOLENO, TOP FROM LITHSAMP WHERE SAMPLENO=4"), "201. 1234|9.5");
    EXPECT_TRUE(w.WellsGrid()->isEnabled());
    // Once the layer is posted, the notice about the locked wells gives way to the count of the
    // fixture's three boreholes.
    EXPECT_TRUE(w.StatusText(0).startsWith("Wells: 3"));
}

TEST(MardocWindow, LegendColoursTheLayers)
{
    QTemporaryDir tmp;
    const QString db = MakeJupiterDb(QDir(tmp.path()));
    const QString legend = QDir(tmp.path()).filePath("legend.csv");
    // One symbol is quoted and the other is not, and both must match the plain symbols of the
    // database. "gl" is left out on purpose for the check of the default colour.
    kvtest::writeFile(legend, "No;Symbol;R;G;B;Text\n1;\"ml\";255;200;0;Moraine clay\n2;ds;0;0;255;Sand\n");
    Answers a;
    TfMain w;
    w.OpenDatabase(db);
    SelectBorehole(w, "201. 1234");
    // The borehole is already drawn when the legend arrives, so the chart has to be coloured again
    // without a new selection.
    w.SetLegendFile(legend);
    EXPECT_TRUE(a.Texts.isEmpty()) << a.Texts.join("|").toStdString();
    // Maps each rock symbol to the fill of its rectangle. Two layers of one symbol would share an
    // entry, but the symbols of this borehole are all different.
    std::map<QString, QColor> brush;
    for (int i = 0; i < w.Chart()->itemCount(); ++i)
        if (auto *r = qobject_cast<QCPItemRect *>(w.Chart()->item(i)); r && r->objectName() == "layer")
            brush[r->property("Rocksymbol").toString()] = r->brush().color();
    EXPECT_EQ(brush["ml"], QColor(255, 200, 0));
    EXPECT_EQ(brush["ds"], QColor(0, 0, 255));
    EXPECT_EQ(brush["gl"], QColor(Qt::black)) << "a symbol the legend lacks is black";
}

// A legend typed into the window's legend file field: a colour of a whole
// number beyond the integer range is refused with a "Conversion Error" box of
// its own, line by line, before the box of the lines that could not be read;
// the lines read colour the layers, a refused line's symbol is drawn black.
TEST(MardocWindow, LegendValuesTheConversionRefusesAreListed)
{
    QTemporaryDir tmp;
    const QString db = MakeJupiterDb(QDir(tmp.path()));
    struct Line
    {
        const char *Text;
        const char *Refused; // the value the conversion refuses, or nullptr
        bool Failed;         // listed among the lines that could not be read
    };
    // 4294967296 is 2 to the power of 32, just past what 32 bits hold, and the long negative
    // number lies even below the 64-bit range, so both widths are covered. "ten" is no number at
    // all and belongs to the other box. The first line is good and must still be used although
    // others fail.
    const Line lines[] = {
        {"1;\"ml\";255;200;0;Moraine clay", nullptr, false},
        {"2;ds;4294967296;0;255;Sand", "4294967296", false},
        {"3;gl;0;-99999999999999999999;0;Clay", "-99999999999999999999", false},
        {"4;sk;ten;0;0;Chalk", nullptr, true},
    };
    QString legendText = QStringLiteral("No;Symbol;R;G;B;Text\n");
    QStringList expected;
    QStringList failed;
    for (int i = 0; i < int(std::size(lines)); ++i) {
        const QString text = QString::fromLatin1(lines[i].Text);
        legendText += text + u'\n';
        // Builds the text box by box as the window should show it. For the second entry this gives
        // "Line: 2 : 4294967296 lies outside the range of an integer" and then the line itself.
        // The number is i + 1, so the header line is not counted. The last two values go into one
        // arg call, so a % sign in the first could not be taken for a place marker.
        if (lines[i].Refused)
            expected << QStringLiteral("Conversion Error\nCould not Convert Value on Line: %1 : %2 lies outside the "
                                       "range of an integer\r\n%3")
                            .arg(i + 1)
                            .arg(QString::fromLatin1(lines[i].Refused), text);
        if (lines[i].Failed)
            failed << QStringLiteral("%1 : '%2'\r\n").arg(i + 1).arg(text);
    }
    // This box is expected after the conversion boxes and counts just the lines marked Failed,
    // here one. The list of lines is appended after arg has run, so their text is not searched for
    // place markers.
    expected << QStringLiteral("Cannot read %1 line(s)\nFailed to read line(s) : \r\n\r\n").arg(failed.size())
                    + failed.join(QString());
    const QString legend = QDir(tmp.path()).filePath("legend.csv");
    kvtest::writeFile(legend, legendText.toUtf8());

    Answers a;
    TfMain w;
    w.OpenDatabase(db);
    SelectBorehole(w, "201. 1234");
    // The field is found by its object name, so renaming it in the window breaks this test.
    auto *field = w.findChild<QLineEdit *>(QStringLiteral("JvEdtImportSeries"));
    ASSERT_NE(field, nullptr);
    a.Texts.clear();
    // Setting the text is enough to load the legend; no Enter is sent.
    field->setText(legend);
    // Comparing the whole list checks the number of boxes, their order and their wording at once.
    EXPECT_EQ(a.Texts, expected);
    std::map<QString, QColor> brush;
    for (int i = 0; i < w.Chart()->itemCount(); ++i)
        if (auto *r = qobject_cast<QCPItemRect *>(w.Chart()->item(i)); r && r->objectName() == "layer")
            brush[r->property("Rocksymbol").toString()] = r->brush().color();
    // The good line counts although the lines after it were refused. "sk" occurs in no layer of
    // this borehole, so its colour cannot be checked here.
    EXPECT_EQ(brush["ml"], QColor(255, 200, 0));
    EXPECT_EQ(brush["ds"], QColor(Qt::black)) << "a refused line is not stored";
    EXPECT_EQ(brush["gl"], QColor(Qt::black));
}

TEST(MardocWindow, PagesFollowTheUsableTables)
{
    QTemporaryDir tmp;
    struct Case
    {
        const char *Name;
        const char *Sql;
        // Indexed by page number, where 0 is Layers and 1 is Screens.
        bool Visible[3];
        // The page that must be current, or -1 when no page is usable and the current index is not
        // checked.
        int Active;
        // Whether the panel around the pages stays; with no child table left it is hidden as a
        // whole.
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
        // The DROP statements run after the schema in the same sqlite3 call. Each case gets a file
        // name of its own because both share one folder, and creating the tables a second time in
        // the same file would fail.
        const QString db = MakeJupiterDb(QDir(tmp.path()), QString::fromLatin1(c.Name) + ".sqlite", c.Sql);
        Answers a;
        TfMain w;
        w.OpenDatabase(db);
        // The tables not found are gathered into one message, one per line, and not reported in a
        // box each.
        EXPECT_EQ(a.Texts, QStringList{QString::fromLatin1(c.Message)});
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(w.TablesPages()->isTabVisible(i), c.Visible[i]) << i;
        if (c.Active >= 0)
            EXPECT_EQ(w.TablesPages()->currentIndex(), c.Active);
        // The window is not shown in this test, so isVisible would be false in both cases;
        // isHidden tells whether the panel itself was hidden.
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
    // The two added columns are ones the simple view does not know, so they tell the simple view
    // from the full one.
    const QString db = MakeJupiterDb(QDir(tmp.path()), "views.sqlite",
                                     "ALTER TABLE BOREHOLE ADD COLUMN DRILLER TEXT;"
                                     "ALTER TABLE LITHSAMP ADD COLUMN COLOUR TEXT;");
    Answers a;
    TfMain w;
    w.OpenDatabase(db);
    SelectBorehole(w, "201. 1234");
    // Looks the column up by field name, so the check does not depend on the order of the columns.
    // The grid must show the table model directly; a proxy in between would make the cast null.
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
    // The grid of the active child table is recognised by its model, as the borehole grid is a
    // QTableView too.
    for (QTableView *g : w.findChildren<QTableView *>())
        if (g->model() == w.DatasetTables())
            tableGrid = g;
    ASSERT_NE(tableGrid, nullptr);
    EXPECT_TRUE(hidden(tableGrid, "COLOUR"));
    w.findChild<QRadioButton *>("rbTablesStandardView")->setChecked(true);
    // Still hidden: the choice of view for the child table takes effect when its rows are loaded,
    // and nothing has loaded them yet. UpdatePlot below does that.
    EXPECT_TRUE(hidden(tableGrid, "COLOUR"));
    w.UpdatePlot();
    EXPECT_FALSE(hidden(tableGrid, "COLOUR"));
}

#include "ekGeoWellDBAccess.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>

namespace {

// Finds a button by its exact label, the first one if several share it, or null. The tests call
// click on the result directly, so a label changed in the window must be changed here as well.
QPushButton *ButtonNamed(TfMain &w, const QString &AText)
{
    for (QPushButton *b : w.findChildren<QPushButton *>())
        if (b->text() == AText)
            return b;
    return nullptr;
}

// Gives the row of a borehole among the rows fetched so far, or -1. Look the row up again after a
// reload, since a new read can put the borehole in another place.
int RowOf(QSqlTableModel *m, const QString &ANo)
{
    for (int r = 0; r < m->rowCount(); ++r)
        if (m->data(m->index(r, m->fieldIndex("BOREHOLENO"))).toString() == ANo)
            return r;
    return -1;
}

// Compared word for word, so the question in the window and this text must be changed together.
const char *const kAskedBeforeReRead =
    "There are changes that have not been saved. Save them before the data are read again?";

} // namespace

// Every command that reads the grids again asks first when edits are not yet
// written: Yes writes them, No drops them, Cancel keeps them and the view.
TEST(MardocWindow, ReReadsAskBeforeDroppingUnpostedEdits)
{
    // One way to make the window read its grids again. Run acts on the control itself, so the
    // signals a user would raise are part of the test.
    struct Trigger
    {
        const char *Name;
        std::function<void(TfMain &)> Run;
    } triggers[] = {
        {"Validate and Update Plot", [](TfMain &w) { ButtonNamed(w, "Validate and Update Plot")->click(); }},
        {"Screens page", [](TfMain &w) { w.TablesPages()->setCurrentIndex(1); }},
        {"Search", [](TfMain &w) { ButtonNamed(w, "Search")->click(); }},
        {"Full View", [](TfMain &w) { w.findChild<QRadioButton *>("rbWellsStandardView")->click(); }},
    };
    // What must hold after one answer. Written and Pending exclude each other, and with No both
    // are false because the edits are dropped. The view moves on for Yes and No but stays for
    // Cancel.
    struct Answer
    {
        TModalResult Answer;
        bool Pending;   // the edits are still in the grids
        bool Written;   // the edits are in the database
        bool ViewMoved; // the page or view changed
    } answers[] = {
        {TModalResult::mrCancel, true, false, false},
        {TModalResult::mrYes, false, true, true},
        {TModalResult::mrNo, false, false, true},
    };
    // All pairs are tried, four commands with three answers, each on a new database and window so
    // that no edit or view carries over.
    for (const Trigger &t : triggers)
        for (const Answer &an : answers) {
            SCOPED_TRACE(std::string(t.Name) + " answered " + std::to_string(int(an.Answer)));
            QTemporaryDir tmp;
            const QString db = MakeJupiterDb(QDir(tmp.path()));
            Answers a;
            TfMain w;
            w.OpenDatabase(db);
            SelectBorehole(w, "201. 1234");
            QSqlTableModel *t1 = w.DatasetTables();
            QSqlTableModel *b = w.DatasetBorehole();
            ASSERT_TRUE(t1->setData(t1->index(0, t1->fieldIndex("ROCKSYMBOL")), "qq"));
            // One edit is made in each grid. Every command must protect both, even one that reads
            // only one of them again, and ask a single question for the two.
            ASSERT_TRUE(b->setData(b->index(RowOf(b, "201. 1234"), b->fieldIndex("TOTALDESCR")), "edited"));
            a.Answer = an.Answer;
            a.Texts.clear();
            t.Run(w);
            EXPECT_EQ(a.Texts, QStringList{kAskedBeforeReRead});
            EXPECT_EQ(w.HasPendingEdits(), an.Pending);
            // After Cancel the values must still be in the models; a pending flag alone would not
            // show that the typed text survived.
            if (an.Pending) {
                EXPECT_EQ(w.DatasetTables()->data(w.DatasetTables()->index(0, t1->fieldIndex("ROCKSYMBOL"))), "qq");
                EXPECT_EQ(b->data(b->index(RowOf(b, "201. 1234"), b->fieldIndex("TOTALDESCR"))), "edited");
            }
            EXPECT_EQ(Sqlite3(db, "SELECT ROCKSYMBOL FROM LITHSAMP WHERE BOREHOLENO='201. 1234' AND SAMPLENO=1"),
                      an.Written ? "qq" : "ml");
            EXPECT_EQ(Sqlite3(db, "SELECT TOTALDESCR FROM BOREHOLE WHERE BOREHOLENO='201. 1234'"),
                      an.Written ? "edited" : "Test well");
            // The tab has already changed when the question appears, so Cancel has to bring page 0
            // back.
            if (std::string(t.Name) == "Screens page")
                EXPECT_EQ(w.TablesPages()->currentIndex(), an.ViewMoved ? 1 : 0);
            // click() checks the radio button before its handlers run, so after Cancel the window
            // must have switched the choice back.
            if (std::string(t.Name) == "Full View")
                EXPECT_EQ(w.findChild<QRadioButton *>("rbWellsStandardView")->isChecked(), an.ViewMoved);
        }
}

// The status bar counts the boreholes of the list in the database, not the
// rows the grid has fetched so far.
TEST(MardocWindow, StatusCountsEveryBoreholeOfTheList)
{
    QTemporaryDir tmp;
    // The recursive query adds boreholes M1 to M2000, far more than the model fetches in its first
    // block, so a count taken from the grid would come out too low.
    const QString db = MakeJupiterDb(QDir(tmp.path()), "many.sqlite",
                                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                                     "INSERT INTO BOREHOLE SELECT 'M' || i, 600000 + i, 6200000 + i, 10, NULL FROM n;");
    // MakeJupiterDb does not report a failed statement, so this makes sure that the extra rows are
    // there: 3 + 2000.
    ASSERT_EQ(Sqlite3(db, "SELECT COUNT(*) FROM BOREHOLE"), "2003");
    Answers a;
    TfMain w;
    w.OpenDatabase(db);
    EXPECT_EQ(w.StatusText(0), "Wells: 2003");
    // The search narrows the list and the count.
    w.findChild<QLineEdit *>("edtWellSearch")->setText("M19");
    ButtonNamed(w, "Search")->click();
    // The expected number comes from the sqlite3 program. The search finds M19, M190 to M199 and
    // M1900 to M1999, 1 + 10 + 100 = 111 boreholes.
    EXPECT_EQ(w.StatusText(0), "Wells: " + Sqlite3(db, "SELECT COUNT(*) FROM BOREHOLE WHERE BOREHOLENO LIKE '%M19%'"));
    // A new borehole counts once written.
    QSqlTableModel *m = w.DatasetBorehole();
    // "Insert" is looked up below the borehole navigator, as the navigators of other tables can
    // have a button of the same name.
    w.findChild<QWidget *>("dbnvgrWells")->findChild<QPushButton *>("Insert")->click();
    const int row = m->rowCount() - 1;
    // The number contains "M19", so the new borehole belongs to the narrowed list and must raise
    // the count from 111 to 112 once it is posted.
    m->setData(m->index(row, m->fieldIndex("BOREHOLENO")), "M19new");
    m->setData(m->index(row, m->fieldIndex("XUTM")), 1.0);
    m->setData(m->index(row, m->fieldIndex("YUTM")), 2.0);
    m->setData(m->index(row, m->fieldIndex("ELEVATION")), 3.0);
    ASSERT_TRUE(w.PostWells());
    EXPECT_EQ(w.StatusText(0), "Wells: " + Sqlite3(db, "SELECT COUNT(*) FROM BOREHOLE WHERE BOREHOLENO LIKE '%M19%'"));
}

// Number fields of the grids: text that is no number is refused with a
// message, and large coordinates show in fixed notation.
TEST(MardocWindow, NumberFieldsRefuseTextAndShowFixedNotation)
{
    QTemporaryDir tmp;
    const QString db = MakeJupiterDb(QDir(tmp.path()), "numbers.sqlite",
                                     "INSERT INTO BOREHOLE VALUES ('201. 9', 612345.25, 6200620.125, 12.5, 'Big');");
    Answers a;
    TfMain w;
    w.OpenDatabase(db);
    QSqlTableModel *m = w.DatasetBorehole();
    const int row = RowOf(m, "201. 9");
    ASSERT_GE(row, 0);
    QTableView *g = w.WellsGrid();
    // Display text comes from the column's delegate, not from the model, so the test asks the
    // delegate. The C locale keeps the decimal point the same on every machine.
    auto *del = qobject_cast<QStyledItemDelegate *>(g->itemDelegateForIndex(m->index(row, m->fieldIndex("YUTM"))));
    ASSERT_NE(del, nullptr);
    EXPECT_EQ(del->displayText(m->data(m->index(row, m->fieldIndex("YUTM"))), QLocale::c()), "6200620.125");
    EXPECT_EQ(del->displayText(m->data(m->index(row, m->fieldIndex("XUTM"))), QLocale::c()), "612345.25");
    // Fixed notation has an upper end; a number as large as this is shown with an exponent.
    EXPECT_EQ(del->displayText(QVariant(1e20), QLocale::c()), "1e+20");

    // Typing into a cell and pressing Enter, as a user does.
    auto type = [&](const char *AField, const QString &AText) {
        // A closed editor is removed by a deferred delete, which processEvents does not reliably
        // carry out outside a running event loop. If it stayed, the findChild below could return
        // the old editor and the text would go into the wrong cell.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the closed editor goes
        const QModelIndex idx = m->index(row, m->fieldIndex(AField));
        g->setCurrentIndex(idx);
        g->edit(idx);
        auto *e = g->viewport()->findChild<QLineEdit *>();
        // No editor opened, so the cell cannot be typed into; the caller asserts on the result.
        if (!e)
            return false;
        e->setText(AText);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(e, &press);
        // The delegate commits the text through a queued call after the key press, so the model
        // has the new value only after the events were processed.
        QCoreApplication::processEvents();
        return true;
    };
    struct Case
    {
        const char *Field, *Text;
        // The value the model must hold after Enter: for a refused text the old one, and for an
        // emptied cell a null QVariant, not 0.
        QVariant Stored;
        const char *Message;
    } cases[] = {
        {"XUTM", "abc", 612345.25, "'abc' is not a valid floating point value for field 'XUTM'"},
        {"XUTM", "612000.5", 612000.5, nullptr},
        {"YUTM", "6.2e6", 6200000.0, nullptr},
        {"ELEVATION", "", QVariant(), nullptr},
        {"ELEVATION", " 7.5 ", 7.5, nullptr},
    };
    // The cases run in order on one row and build on each other. XUTM still has its stored value
    // when "abc" is refused; ELEVATION is first emptied and then filled with " 7.5 ", whose blanks
    // are dropped. The row ends as 612000.5, 6200000 and 7.5.
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.Field) + " <- " + c.Text);
        a.Texts.clear();
        ASSERT_TRUE(type(c.Field, QString::fromUtf8(c.Text)));
        EXPECT_EQ(a.Texts, c.Message ? QStringList{QString::fromUtf8(c.Message)} : QStringList{});
        const QVariant v = m->data(m->index(row, m->fieldIndex(c.Field)));
        EXPECT_EQ(v.isNull(), c.Stored.isNull());
        if (!c.Stored.isNull())
            EXPECT_DOUBLE_EQ(v.toDouble(), c.Stored.toDouble());
    }
    // The cells have changed just the model up to here; this writes the row, and sqlite3 then
    // prints the whole number as 6200000.0 because the column is REAL.
    ASSERT_TRUE(w.PostWells());
    EXPECT_EQ(Sqlite3(db, "SELECT XUTM, YUTM, ELEVATION FROM BOREHOLE WHERE BOREHOLENO='201. 9'"),
              "612000.5|6200000.0|7.5");

    // An integer field refuses a fraction.
    SelectBorehole(w, "201. 1234");
    QSqlTableModel *t = w.DatasetTables();
    QTableView *tg = nullptr;
    for (QTableView *v : w.findChildren<QTableView *>())
        if (v->model() == t)
            tg = v;
    ASSERT_NE(tg, nullptr);
    // SAMPLENO is declared INTEGER, and the check of the text follows the type of the column.
    const QModelIndex sn = t->index(0, t->fieldIndex("SAMPLENO"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    tg->setCurrentIndex(sn);
    tg->edit(sn);
    auto *e = tg->viewport()->findChild<QLineEdit *>();
    ASSERT_NE(e, nullptr);
    e->setText("1.5");
    a.Texts.clear();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(e, &press);
    QCoreApplication::processEvents(); // the grid commits the editor's text after the key
    EXPECT_EQ(a.Texts, QStringList{"'1.5' is not a valid integer value for field 'SAMPLENO'"});
    // The refused text leaves the stored sample number as it was.
    EXPECT_EQ(t->data(sn).toInt(), 1);
}

// An Access file newer than its copy: the editor asks before importing it
// again and keeps the copy with its edits under another name.
TEST(MardocWindow, NewerAccessFileAsksAndKeepsTheEditedCopy)
{
    // Both answers start from a new folder, as the first run would leave a replaced copy behind.
    for (const TModalResult answer : {TModalResult::mrYes, TModalResult::mrNo}) {
        SCOPED_TRACE(int(answer));
        QTemporaryDir tmp;
        const QDir d(tmp.path());
        // Must exist before the window opens the Access file, because the import finds the
        // mdbtools programs through PATH. It goes back to the old PATH at the end of each round.
        FakeMdbTools tools(d);
        const QString mdb = d.filePath("wells.mdb");
        kvtest::writeFile(mdb, "B-1\n");
        Answers a;
        TfMain w;
        w.OpenDatabase(mdb);
        const QString copy = d.filePath("wells.sqlite");
        ASSERT_EQ(tools.Imports(), 1);
        ASSERT_TRUE(TGeoWellDBAccess::IsImportedCopy(copy));
        SelectBorehole(w, "B-1");
        QSqlTableModel *t = w.DatasetTables();
        ASSERT_EQ(t->rowCount(), 1);
        // The edit goes into the imported copy. It makes the copy differ from a new import, so the
        // checks below can tell a kept copy from one made again.
        t->setData(t->index(0, t->fieldIndex("ROCKSYMBOL")), "edited");
        ASSERT_TRUE(w.PostTables());
        // A newer Access file.
        kvtest::writeFile(mdb, "B-2\n");
        {
            // Both files were written moments ago, so their times could be equal. Setting the copy
            // back by an hour (3600 seconds) makes the Access file clearly the newer one. The
            // inner block closes the file before the database is opened again.
            QFile f(copy);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
        }
        a.Answer = answer;
        a.Texts.clear();
        w.OpenDatabase(mdb);
        // The question must come first; messages after it are allowed, so the list is not compared
        // as a whole.
        ASSERT_FALSE(a.Texts.isEmpty());
        EXPECT_TRUE(a.Texts[0].startsWith("The Access file " + mdb + " is newer than its copy " + copy))
            << a.Texts[0].toStdString();
        // The name of the kept copy has a variable part in the brackets, so it is found by a
        // pattern.
        const QStringList kept = d.entryList({"wells (kept *).sqlite"}, QDir::Files);
        if (answer == TModalResult::mrYes) {
            // Yes imports once more: the copy now holds B-2 with the fresh symbol "ml", and the
            // edited B-1 lives on in the kept file.
            EXPECT_EQ(tools.Imports(), 2);
            EXPECT_EQ(Sqlite3(copy, "SELECT BOREHOLENO, ROCKSYMBOL FROM LITHSAMP"), "B-2|ml");
            ASSERT_EQ(kept.size(), 1);
            EXPECT_EQ(Sqlite3(d.filePath(kept[0]), "SELECT BOREHOLENO, ROCKSYMBOL FROM LITHSAMP"), "B-1|edited");
        } else {
            // No runs no import: the copy with its edit stays in use, and as nothing is replaced,
            // no kept file appears.
            EXPECT_EQ(tools.Imports(), 1);
            EXPECT_EQ(Sqlite3(copy, "SELECT BOREHOLENO, ROCKSYMBOL FROM LITHSAMP"), "B-1|edited");
            EXPECT_TRUE(kept.isEmpty());
        }
        // Neither answer may write to the Access file itself.
        EXPECT_EQ(kvtest::readFile(mdb), QByteArray("B-2\n"));
    }
}

// A user's own SQLite file beside an Access file of the same name is never
// replaced; the copies of two such Access files of one name in different
// folders go to different cache files.
TEST(MardocWindow, OwnSqliteFileBesideAccessFileStaysAndCopiesKeepApart)
{
    QTemporaryDir tmp;
    const QDir d(tmp.path());
    FakeMdbTools tools(d);
    const QByteArray oldCache = qgetenv("XDG_CACHE_HOME");
    // Sends the cache into the temporary folder, so the copies do not land in the real cache of
    // the user who runs the tests. This must happen before the first import.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(d.filePath("cache")));
    QStringList targets;
    for (const char *folder : {"a", "b"}) {
        SCOPED_TRACE(folder);
        d.mkpath(folder);
        const QDir f(d.filePath(folder));
        // Takes the name the copy would have beside the Access file. This is what forces the
        // import to go somewhere else.
        const QString own = MakeJupiterDb(f, "wells.sqlite");
        // Kept byte for byte, as even a write that leaves the rows alike would change the file.
        const QByteArray ownBytes = kvtest::readFile(own);
        const QString mdb = f.filePath("wells.mdb");
        kvtest::writeFile(mdb, QByteArray(folder).toUpper() + "-1\n");
        Answers a;
        TfMain w;
        w.OpenDatabase(mdb);
        const QString target = TGeoWellDBAccess::ImportTargetFor(mdb);
        // The copy must not be placed in the folder that has the user's own file.
        EXPECT_NE(QFileInfo(target).absolutePath(), f.absolutePath());
        ASSERT_TRUE(QFileInfo::exists(target));
        EXPECT_EQ(Sqlite3(target, "SELECT BOREHOLENO FROM BOREHOLE"), QString(folder).toUpper() + "-1");
        SelectBorehole(w, QString(folder).toUpper() + "-1");
        QSqlTableModel *t = w.DatasetTables();
        t->setData(t->index(0, t->fieldIndex("ROCKSYMBOL")), "edited");
        ASSERT_TRUE(w.PostTables());
        EXPECT_EQ(kvtest::readFile(own), ownBytes) << "the user's own file is untouched";
        targets << target;
    }
    qputenv("XDG_CACHE_HOME", oldCache);
    ASSERT_EQ(targets.size(), 2);
    EXPECT_NE(targets[0], targets[1]);
    // Both copies are read after both rounds. Had the second import used the file of the first,
    // A-1 and its edit would be gone.
    EXPECT_EQ(Sqlite3(targets[0], "SELECT BOREHOLENO, ROCKSYMBOL FROM LITHSAMP"), "A-1|edited");
    EXPECT_EQ(Sqlite3(targets[1], "SELECT BOREHOLENO, ROCKSYMBOL FROM LITHSAMP"), "B-1|edited");
}

// The command walk over the well editor: with a database open and a borehole
// selected, every enabled command runs a handler and none is inert.
TEST(MardocWindow, EveryCommandRunsOrNamesWhatIsMissing)
{
    QTemporaryDir tmp;
    const QString db = MakeJupiterDb(QDir(tmp.path()));
    Answers a;
    TfMain w;
    TCommandWalk walk;
    // The first walk runs before a database is open, the state in which many commands lack what
    // they need. The same walk object gathers the rows of both states, so the checks at the end
    // cover them together.
    walk.Check(QStringLiteral("well editor"), QStringLiteral("nothing"), WalkCommandsOf(&w));
    walk.CheckButtons(QStringLiteral("well editor"), QStringLiteral("nothing"), &w);
    w.OpenDatabase(db);
    SelectBorehole(w, "201. 1234");
    walk.Check(QStringLiteral("well editor"), QStringLiteral("201. 1234"), WalkCommandsOf(&w));
    walk.CheckWidgets(QStringLiteral("well editor"), QStringLiteral("201. 1234"), &w);
    walk.CheckButtons(QStringLiteral("well editor"), QStringLiteral("201. 1234"), &w);
    // Without this, a walk that found no commands would pass, as it would have no faults either.
    EXPECT_FALSE(walk.Rows().empty());
    EXPECT_TRUE(walk.Write(QDir(kvtest::binDir()).absoluteFilePath(QStringLiteral("../command-walk-well-editor.txt"))));
    EXPECT_TRUE(walk.Faults().isEmpty()) << walk.Faults().join(QLatin1Char('\n')).toStdString();
}

// A layer or screen whose TOP lies below its BOTTOM is refused on "Post" with
// the row named; the database keeps its rows until the depths are put right.
TEST(MardocWindow, PostRefusesATopBelowItsBottomAndNamesTheRow)
{
    struct Case
    {
        int Page;
        const char *Table, *Navigator;
        // Counted from 0 as in the model; the message counts from 1, so row 1 is named "Row 2".
        int Row;
        // Top and Bottom are typed, Named must appear in the message, and Written is the row as
        // sqlite3 prints it after the correction.
        const char *Top, *Bottom, *Named, *Written;
    };
    const Case cases[] = {
        {0, "LITHSAMP", "dbnvgrLayers", 1, "6", "5",
         "Row 2 of Layers (BOREHOLENO 201. 1234, SAMPLENO 2): TOP 6 lies below BOTTOM 5.", "3.0|5.5"},
        {1, "SCREEN", "dbnvgrScreens", 0, "12.5", "11",
         "Row 1 of Screens (BOREHOLENO 201. 1234, SCREENNO 1): "
         "TOP 12.5 lies below BOTTOM 11.",
         "10.0|12.0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Table);
        QTemporaryDir tmp;
        const QString db = MakeJupiterDb(QDir(tmp.path()));
        const QString select = QStringLiteral("SELECT * FROM %1 ORDER BY 1, 2").arg(c.Table);
        const QString before = Sqlite3(db, select);
        Answers a;
        TfMain w;
        w.OpenDatabase(db);
        SelectBorehole(w, "201. 1234");
        w.TablesPages()->setCurrentIndex(c.Page);
        QCoreApplication::processEvents();
        QSqlTableModel *t = w.DatasetTables();
        ASSERT_NE(t, nullptr);
        // Makes sure that the page change really switched the model, since the edits below go to
        // whatever table is active.
        ASSERT_EQ(t->tableName().toUpper(), c.Table);
        QTableView *grid = nullptr;
        // The window is not shown here, so isVisibleTo asks whether the grid would be visible if
        // the window were. That leaves out a grid on a page behind the current one.
        for (QTableView *v : w.findChildren<QTableView *>())
            if (v->model() == t && v->isVisibleTo(&w))
                grid = v;
        ASSERT_NE(grid, nullptr);
        // Typing into the cells and pressing Enter, as a user does.
        auto type = [&](const char *AField, const QString &AText) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const QModelIndex idx = t->index(c.Row, t->fieldIndex(AField));
            grid->setCurrentIndex(idx);
            grid->edit(idx);
            auto *e = grid->viewport()->findChild<QLineEdit *>();
            // Leaves the lambda alone; the test goes on with the failure recorded.
            ASSERT_NE(e, nullptr);
            e->setText(AText);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(e, &press);
            QCoreApplication::processEvents();
        };
        type("TOP", QString::fromLatin1(c.Top));
        type("BOTTOM", QString::fromLatin1(c.Bottom));
        QPushButton *post = w.findChild<QWidget *>(c.Navigator)->findChild<QPushButton *>("Post");
        ASSERT_NE(post, nullptr);
        // Messages from typing are dropped here, so the count below belongs to the click on
        // "Post".
        a.Texts.clear();
        post->click();
        ASSERT_EQ(a.Texts.size(), 1) << a.Texts.join('|').toStdString();
        EXPECT_TRUE(a.Texts[0].startsWith("The change was refused; nothing was written.\r\n"))
            << a.Texts[0].toStdString();
        EXPECT_TRUE(a.Texts[0].contains(QString::fromLatin1(c.Named))) << a.Texts[0].toStdString();
        EXPECT_EQ(Sqlite3(db, select), before);
        EXPECT_TRUE(w.HasPendingEdits());
        // The grid stays on the refused row, so the user sees which one the message means.
        EXPECT_EQ(grid->currentIndex().row(), c.Row);
        // Put right, the row is written.
        type("BOTTOM", c.Page == 0 ? "5.5" : "12");
        // BOTTOM is corrected first, while TOP is still the wrong value: 5.5 under a TOP of 6.
        // That must be possible, because the depths are compared on "Post" and not after each
        // cell.
        type("TOP", c.Page == 0 ? "3" : "10");
        a.Texts.clear();
        post->click();
        EXPECT_TRUE(a.Texts.isEmpty()) << a.Texts.join('|').toStdString();
        EXPECT_FALSE(w.HasPendingEdits());
        // The fixture numbers its samples and screens from 1 in row order, so Row + 1 is also the
        // key of the row. For the layer this reads SAMPLENO=2 and gives 3.0|5.5.
        EXPECT_EQ(Sqlite3(db, QStringLiteral("SELECT TOP, BOTTOM FROM %1 WHERE BOREHOLENO='201. 1234' AND %2=%3")
                                  .arg(c.Table, c.Page == 0 ? "SAMPLENO" : "SCREENNO")
                                  .arg(c.Row + 1)),
                  c.Written);
    }
}

// The pressing walk over the well editor: with a database open and a
// borehole selected, every enabled command is pressed, its dialogs answered
// with Cancel and then with OK, and none throws or shows an error that is no
// refusal.
TEST(MardocCommandPress, EveryEnabledCommandWithABoreholeSelected)
{
    QTemporaryDir tmp;
    const QString db = MakeJupiterDb(QDir(tmp.path()));
    TfMain w;
    w.show();
    w.OpenDatabase(db);
    SelectBorehole(w, "201. 1234");
    TCommandPress press;
    // Taken after the window is shown, so it holds the top-level widgets that do not come from a
    // pressed command.
    const QWidgetList before = QApplication::topLevelWidgets();
    // Closes the windows a command has opened and left standing, so that the next command starts
    // from the same state. The editor itself, the widgets from before and the menus are left
    // alone.
    press.AfterPress = [&] {
        for (QWidget *o : QApplication::topLevelWidgets())
            if (o != &w && o->isVisible() && !before.contains(o) && !qobject_cast<QMenu *>(o))
                o->close();
    };
    press.Press(QStringLiteral("well editor"), QStringLiteral("201. 1234"), WalkCommandsOf(&w));
    press.PressButtons(QStringLiteral("well editor"), QStringLiteral("201. 1234"), &w);
    EXPECT_TRUE(
        press.Write(QDir(kvtest::binDir()).absoluteFilePath(QStringLiteral("../command-press-well-editor.txt"))));
    EXPECT_FALSE(press.Rows().empty());
    EXPECT_TRUE(press.Faults().isEmpty()) << press.Faults().join(QLatin1Char('\n')).toStdString();
}

// A database file typed (or pasted) into "Open Database" opens on Enter, as
// one chosen with "..." does; a file that is not there is named and nothing
// is opened.
TEST(MardocWindow, ADatabaseTypedIntoOpenDatabaseOpensOnEnter)
{
    QTemporaryDir tmp;
    const QString db = MakeJupiterDb(QDir(tmp.path()));
    struct Case
    {
        // Shown in the trace of a failure, as the typed paths differ from run to run.
        const char *Name;
        QString Typed;
        int Boreholes; // -1: nothing opened
    };
    const Case cases[] = {
        {"the file", db, 3},
        {"with blanks around it", QStringLiteral("  ") + db + QStringLiteral(" "), 3},
        {"a file that is not there", tmp.filePath(QStringLiteral("missing.sqlite")), -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        Answers a;
        TfMain w;
        w.show();
        auto *edit = w.findChild<QLineEdit *>(QStringLiteral("edtWellDatabase"));
        ASSERT_NE(edit, nullptr);
        ASSERT_FALSE(edit->isReadOnly());
        // Typed key by key, then Enter.
        for (const QChar ch : c.Typed) {
            // The key code is 0 and the character travels in the event's text, which is what a
            // line edit inserts. This way any character of a path can be typed without a table of
            // key codes.
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(edit, &key);
        }
        // The field must take the text unchanged, blanks included; they are dropped when the file
        // is opened, not while typing.
        ASSERT_EQ(edit->text(), c.Typed);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(edit, &enter);
        QCoreApplication::processEvents();
        if (c.Boreholes < 0) {
            ASSERT_EQ(a.Texts.size(), 1) << a.Texts.join('|').toStdString();
            // The path is shown with the separators of the platform, so the expected text is
            // converted in the same way.
            EXPECT_EQ(a.Texts[0], QStringLiteral("File not found: ") + QDir::toNativeSeparators(c.Typed));
            // Nothing opened can mean no model at all or a model without rows; both are accepted.
            EXPECT_TRUE(w.DatasetBorehole() == nullptr || w.DatasetBorehole()->rowCount() == 0);
            // Over an open database: that one stays.
            w.OpenDatabase(db);
            ASSERT_NE(w.DatasetBorehole(), nullptr);
            a.Texts.clear();
            // How the text gets into the field was covered above, so here it is set at once and
            // Enter alone is sent.
            edit->setText(c.Typed);
            QKeyEvent again(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(edit, &again);
            QCoreApplication::processEvents();
            EXPECT_EQ(a.Texts.size(), 1) << a.Texts.join('|').toStdString();
            ASSERT_NE(w.DatasetBorehole(), nullptr);
            // The failed attempt must not close the database that was open: its three boreholes
            // are still listed.
            EXPECT_EQ(w.DatasetBorehole()->rowCount(), 3);
            continue;
        }
        EXPECT_TRUE(a.Texts.isEmpty()) << a.Texts.join('|').toStdString();
        ASSERT_NE(w.DatasetBorehole(), nullptr);
        EXPECT_EQ(w.DatasetBorehole()->rowCount(), c.Boreholes);
        // After opening, the field shows the plain path, so blanks typed around it are gone.
        EXPECT_EQ(edit->text(), db);
    }
}

// A write the database refuses, posted with the layer grid's "Post": the
// message gives the database's reason, not the driver's "Unable to fetch
// row" after it, and nothing is written.
TEST(MardocWindow, ARefusedPostShowsTheDatabasesReason)
{
    struct Case
    {
        const char *Field, *Text, *Reason;
    };
    // A TOP of -1 lies above the BOTTOM of 5, so it passes the editor's comparison of depths and
    // is stopped by the table's CHECK. Sample number 1 belongs to the first layer of the same
    // borehole, so giving it to the second breaks the primary key, which SQLite reports as a
    // UNIQUE constraint.
    const Case cases[] = {
        {"TOP", "-1", "CHECK constraint failed"},
        {"SAMPLENO", "1", "UNIQUE constraint failed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Field);
        QTemporaryDir tmp;
        const QString db = MakeJupiterDb(QDir(tmp.path()));
        const QString before = Sqlite3(db, "SELECT * FROM LITHSAMP ORDER BY 1, 2");
        Answers a;
        TfMain w;
        w.show();
        w.OpenDatabase(db);
        SelectBorehole(w, "201. 1234");
        w.TablesPages()->setCurrentIndex(0);
        QCoreApplication::processEvents();
        QSqlTableModel *t = w.DatasetTables();
        ASSERT_NE(t, nullptr);
        QTableView *grid = nullptr;
        for (QTableView *v : w.findChildren<QTableView *>())
            if (v->model() == t && v->isVisibleTo(&w))
                grid = v;
        ASSERT_NE(grid, nullptr);
        // The second layer's cell typed into and Enter pressed, as a user does.
        const QModelIndex idx = t->index(1, t->fieldIndex(c.Field));
        grid->setCurrentIndex(idx);
        grid->edit(idx);
        auto *e = grid->viewport()->findChild<QLineEdit *>();
        ASSERT_NE(e, nullptr);
        e->setText(QString::fromLatin1(c.Text));
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(e, &press);
        QCoreApplication::processEvents();
        QPushButton *post = w.findChild<QWidget *>("dbnvgrLayers")->findChild<QPushButton *>("Post");
        ASSERT_NE(post, nullptr);
        a.Texts.clear();
        post->click();
        ASSERT_EQ(a.Texts.size(), 1) << a.Texts.join('|').toStdString();
        const QString shown = a.Texts[0];
        // This first sentence differs from the one for rows the editor itself turns down, so it
        // also shows that the refusal came from the database.
        EXPECT_TRUE(shown.startsWith("The database refused the change; nothing was written.")) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QString::fromLatin1(c.Reason), Qt::CaseInsensitive)) << shown.toStdString();
        EXPECT_FALSE(shown.contains("Unable to fetch row", Qt::CaseInsensitive)) << shown.toStdString();
        // Catches a rest of the driver's text at the end of the message, even if its wording
        // differs from the phrase looked for above.
        EXPECT_FALSE(shown.trimmed().endsWith("row")) << shown.toStdString();
        EXPECT_EQ(Sqlite3(db, "SELECT * FROM LITHSAMP ORDER BY 1, 2"), before);
    }
}

#include <QStyle>
#include <QStyleOptionFrame>

// The database field's hint ("Type a database file and press Enter, or
// choose it with ...") shows whole in the window as it opens: the room the
// style leaves for text in the field holds the hint in the field's font.
TEST(MardocWindow, TheDatabaseFieldShowsItsWholeHint)
{
    Answers answers;
    TfMain w;
    w.show();
    // Lets the layout settle; before that the field does not yet have the width a user sees.
    QCoreApplication::processEvents();
    QLineEdit *e = w.findChild<QLineEdit *>(QStringLiteral("edtWellDatabase"));
    ASSERT_NE(e, nullptr);
    // The hint is drawn only while the field is empty.
    ASSERT_TRUE(e->text().isEmpty());
    const QString hint = e->placeholderText();
    ASSERT_TRUE(hint.startsWith(QStringLiteral("Type a database file"))) << hint.toStdString();
    // Asks the style for the text area in the way a line edit does when it paints. initFrom does
    // not fill in the frame's line width, so it is set by hand; without it the frame would be left
    // out and the room come out too large.
    QStyleOptionFrame frame;
    frame.initFrom(e);
    frame.lineWidth = e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, e);
    const QRect contents = e->style()->subElementRect(QStyle::SE_LineEditContents, &frame, e);
    const QMargins m = e->textMargins();
    // Two pixels of the field's own margin at each side of the text.
    const int room = contents.width() - m.left() - m.right() - 4;
    // The width is measured in the field's own font, so the outcome follows the font and style in
    // use. A longer hint may need a wider field.
    EXPECT_GE(room, e->fontMetrics().horizontalAdvance(hint)) << "field " << e->width() << " pixels wide";
}

// The child tables and the plot keep their widths (the plot 240 pixels)
// however wide the window is; the boreholes take the rest.
TEST(MardocWindow, TablesAndPlotKeepTheirWidthsAndTheBoreholesFill)
{
    Answers answers;
    TfMain w;
    w.resize(1000, 560);
    w.show();
    QCoreApplication::processEvents();
    QWidget *tables = w.findChild<QWidget *>(QStringLiteral("pnlTables"));
    QWidget *plot = w.findChild<QWidget *>(QStringLiteral("chrtWells"));
    QWidget *wells = w.findChild<QWidget *>(QStringLiteral("dbgrdWells"));
    ASSERT_TRUE(tables && plot && wells);
    // The width of the child tables is taken as found at the first size and must then stay; for
    // the plot the number itself is fixed.
    const int tablesWidth = tables->width();
    EXPECT_EQ(plot->width(), 240);
    int wellsWidth = wells->width();
    for (const QSize &size : {QSize(1400, 700), QSize(1800, 700)}) {
        SCOPED_TRACE(size.width());
        w.resize(size);
        QCoreApplication::processEvents();
        EXPECT_EQ(tables->width(), tablesWidth);
        EXPECT_EQ(plot->width(), 240);
        // Each step makes the window 400 pixels wider, from 1000 to 1400 to 1800. At least 350 of
        // them must go to the boreholes, which leaves some slack for the layout.
        EXPECT_GE(wells->width(), wellsWidth + 350);
        // The next step is compared with this width and not with the first, so each widening has
        // to reach the boreholes.
        wellsWidth = wells->width();
    }
}
