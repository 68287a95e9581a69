// Point-table datasets: the statements per dialect (whole-number extents,
// inner band, condition text, row limits, portal pivots), the rows read from
// the borehole fixture in SQLite against what the sqlite3 program gives for
// the same statement, names from the project that never reach SQL unchecked,
// and SpatiaLite interpretation points that write their edits back without
// leaving a transaction open.
#include "kvDatasetDialogs.h"
#include "kvDatasetTabular.h"
#include "kvDatasetVoxels.h"

#include "kvJupiterFixture.h"
#include "kvKalvoraSettings.h"
#include "kvConvertedFiles.h"
#include "kvSourceADO.h"
#include "kvSourceASCII.h"
#include "kvSourcePassword.h"
#include "kvSourceSpatiaLite.h"
#include "kvSpatiaLiteDB.h"
#include "kvSqlConnection.h"
#include "qmTypes.h"

#include "TestAnswers.h"
#include "TestUtils.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

// A dataset whose row limit a test can set (GetData copies it from the source).
class TTestTabular : public TekKvDatasetTabular
{
public:
    // Writes the inherited limit directly, so a statement generator can be tested alone without a
    // GetData run. With 0, the statement carries no row limit.
    void SetLimit(int ALimit) { FSrcMaxLimit = ALimit; }
};

// Builds a source that carries nothing but its type and subtype. No file is set and no connection
// is opened, so the tests that use it check statement text only.
std::unique_ptr<TekKvSource> DialectSource(TekKvSourceType AType, TekKvSourceSubType ASub = TekKvSourceSubType::sstNone)
{
    auto s = std::make_unique<TekKvSourceFile>();
    s->SetSourceType(AType);
    s->SetSourceSubType(ASub);
    return s;
}

// Expected lines for outer(100.7, 200.2, 300.3, 400.9). Lower bounds drop to the whole number
// below (100, 300) and upper bounds rise to the one above (201, 401), so rounding loses no point
// of the extent.
const QStringList OuterLines = {"  (X >= 100)", "    AND", "  (X <= 201)", "    AND",
                                "  (Y >= 300)", "    AND", "  (Y <= 401)"};
// Expected lines for inner(150.9, 180.4, 350.5, 390.99), each bound cut to its whole number: 150,
// 180, 350, 390. A point lies outside the hole as soon as one side holds, hence OR. The enclosing
// bracket keeps these ORs from mixing with the ANDs of the outer extent. The uneven indentation is
// part of the comparison.
const QStringList InnerLines = {"  (",    "  (X <= 150)",  "    OR", "   (X >= 180)", "    OR", "   (Y <= 350)",
                                "    OR", "   (Y >= 390)", "  )"};

// One row of the case table, filled by position, so the order of the fields matters. Empty texts
// stand for names not given, and Limit 0 for no row limit.
struct TStatementCase
{
    const char *Name;
    TekKvSourceType Type;
    // Switches only: true passes the shared extent of the test, false passes a null pointer, which
    // must leave out that group of conditions.
    bool Outer, Inner;
    QString Fields, Z, ID, Where;
    int Limit;
    QStringList Expected;
};

TEST(TabularStatements, LinesPerSettingsAndDialect)
{
    const TqmExtent outer(100.7, 200.2, 300.3, 400.9);
    const TqmExtent inner(150.9, 180.4, 350.5, 390.99);
    // The band is the outer lines, one AND, then the bracketed inner lines, all under a single
    // WHERE.
    QStringList both = QStringList{"SELECT ", "  *", "FROM", "  T", "WHERE"} + OuterLines;
    both << "    AND";
    both += InnerLines;
    // Empty Fields and "*" must both select "*", as the band case shows. A limit goes into the
    // SELECT line for Access (TOP) and Firebird (FIRST). Oracle filters on ROWNUM instead, so
    // there the limit is one more condition, which needs WHERE when it stands alone and AND when
    // it follows another.
    const TStatementCase cases[] = {
        {"outer extent rounds outwards", TekKvSourceType::stAccess, true, false, "*", "", "", "", 0,
         QStringList{"SELECT ", "  *", "FROM", "  T", "WHERE"} + OuterLines},
        {"outer and inner give a band", TekKvSourceType::stAccess, true, true, "", "", "", "", 0, both},
        {"inner alone needs no AND first", TekKvSourceType::stFirebird, false, true, "*", "", "", "", 0,
         QStringList{"SELECT ", "  *", "FROM", "  T", "WHERE"} + InnerLines},
        {"field list puts X and Y first",
         TekKvSourceType::stAccess,
         false,
         false,
         "A, B",
         "Z",
         "ID",
         "",
         0,
         {"SELECT ", "  X, Y, Z, ID, A, B", "FROM", "  T"}},
        {"two double quotes are no condition",
         TekKvSourceType::stAccess,
         false,
         false,
         "*",
         "",
         "",
         "\"\"",
         0,
         {"SELECT ", "  *", "FROM", "  T"}},
        {"condition text alone",
         TekKvSourceType::stFirebird,
         false,
         false,
         "*",
         "",
         "",
         "A = 1",
         0,
         {"SELECT ", "  *", "FROM", "  T", "WHERE", "  (", "   A = 1", "  )"}},
        {"Access row limit",
         TekKvSourceType::stAccess,
         false,
         false,
         "*",
         "",
         "",
         "",
         50,
         {"SELECT TOP 50", "  *", "FROM", "  T"}},
        {"Firebird row limit",
         TekKvSourceType::stFirebird,
         false,
         false,
         "*",
         "",
         "",
         "",
         50,
         {"SELECT FIRST 50", "  *", "FROM", "  T"}},
        {"Oracle row limit after the other conditions",
         TekKvSourceType::stOracle,
         false,
         false,
         "*",
         "",
         "",
         "A = 1",
         500,
         {"SELECT ", "  *", "FROM", "  T", "WHERE", "  (", "   A = 1", "  )", "    AND", "  ROWNUM <= 500 "}},
        {"Oracle row limit alone",
         TekKvSourceType::stOracle,
         false,
         false,
         "*",
         "",
         "",
         "",
         5,
         {"SELECT ", "  *", "FROM", "  T", "WHERE", "  ROWNUM <= 5 "}},
    };
    for (const TStatementCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // A new dataset for each case keeps a limit from reaching the next one.
        TTestTabular ds;
        ds.SetLimit(c.Limit);
        auto src = DialectSource(c.Type);
        QStringList sql;
        // The names go in by position: X, Y, Z, ID, an entry left empty in this test, the field
        // list, the table and the condition.
        ds.GenerateSQL(src.get(), sql, c.Outer ? &outer : nullptr, c.Inner ? &inner : nullptr,
                       {"X", "Y", c.Z, c.ID, "", c.Fields, "T", c.Where});
        // Compares line by line, including leading and trailing spaces. The joined text is only
        // for reading a failure.
        EXPECT_EQ(sql, c.Expected) << sql.join('\n').toStdString();
    }
}

TEST(TabularStatements, ConditionTextMustBeOneCondition)
{
    TTestTabular ds;
    auto src = DialectSource(TekKvSourceType::stAccess);
    // Four ways for a text to be more or less than one condition: a second statement, a line
    // comment, an unclosed bracket and a block comment. An unclosed bracket would, for example,
    // use up the closing one that GenerateSQL puts around the condition.
    for (const char *where : {"1=1; DELETE FROM T", "A = 1 -- comment", "(A = 1", "A = 1 /* x */"}) {
        SCOPED_TRACE(where);
        QStringList sql;
        // The source has no connection, so the text has to be refused while the statement is
        // built, before any database sees it.
        EXPECT_THROW(ds.GenerateSQL(src.get(), sql, nullptr, nullptr, {"X", "Y", "", "", "", "*", "T", where}),
                     ESourceError);
    }
}

TEST(TabularStatements, GerdaJoinAndModelDatabase)
{
    TTestTabular ds;
    // Set before GenerateSQL_ModelDB is called, which turns it into the condition DigiModelID = 7.
    ds.ModDBDigiModelID = 7;
    auto fb = DialectSource(TekKvSourceType::stFirebird, TekKvSourceSubType::sstFirebirdGerda);
    QStringList sql;
    // Two tables separated by a comma, with no extent and no condition text, so the WHERE can only
    // come from the join that the Gerda subtype adds.
    ds.GenerateSQL(fb.get(), sql, nullptr, nullptr, {"X", "Y", "", "", "", "*", "ODVPOS, ODVDOI", ""});
    ASSERT_GE(sql.size(), 7);
    EXPECT_EQ(sql[4], "WHERE");
    EXPECT_TRUE(sql.join(' ').contains("ODVPOS.\"POSITION\" = ODVDOI.\"POSITION\"")) << sql.join('\n').toStdString();
    // The model database reads DigiModelPoints whatever the field names say.
    const TqmExtent e(100.7, 200.2, 300.3, 400.9);
    // The list still holds the join statement. Comparing the whole list afterwards also shows that
    // the generator replaces the old content instead of appending to it.
    ds.GenerateSQL_ModelDB(fb.get(), sql, &e, QString());
    EXPECT_EQ(sql, (QStringList{"SELECT ", "  * FROM DigiModelPoints", "WHERE", "  (DigiModelID = 7)", "    AND",
                                "  (X >= 100)", "    AND", "  (X <= 201)", "    AND", "  (Y >= 300)", "    AND",
                                "  (Y <= 401)"}));
}

TEST(TabularStatements, PortalPivotsPerValueTable)
{
    auto pg = DialectSource(TekKvSourceType::stNbPostGreSQL, TekKvSourceSubType::sstNbPostGreSQL);
    const TqmExtent area(10.5, 20.5, 30.5, 40.5);
    // A default extent has no area. The generator gets a pointer to it, not null, so it must test
    // the area and not just the pointer.
    const TqmExtent none;
    // The count switches the value tables on one after another: 1 gives integers, 2 adds strings,
    // 3 adds doubles. 0 covers points that have no values to pivot.
    for (int tables = 0; tables <= 3; ++tables) {
        for (const TqmExtent *e : {&area, &none}) {
            SCOPED_TRACE(tables);
            TTestTabular ds;
            // The quote inside the id has to be doubled in the statement, so pf'1 becomes 'pf''1'.
            ds.NbSettings().SetIDList({"pf'1"});
            ds.NbSettings().PointsHasInt = tables >= 1;
            ds.NbSettings().PointsHasString = tables >= 2;
            ds.NbSettings().PointsHasDouble = tables >= 3;
            QStringList sql;
            ds.GenerateSQL_PortalPoints(pg.get(), sql, e, "_S");
            const QString text = sql.join(' ');
            EXPECT_EQ(text.count("colpivot("), tables);
            // The first pivot needs no join and each further one adds one: 3 tables give 2 joins.
            // The max keeps 0 tables from expecting -1.
            EXPECT_EQ(text.count("INNER JOIN"), std::max(0, tables - 1));
            // The suffix passed in is appended to the output name of the pivot. That name occurs
            // twice once there is a pivot, and not at all without one.
            EXPECT_EQ(text.count("output1_S"), tables ? 2 : 0);
            EXPECT_TRUE(text.contains("'pf''1'")); // the id as a literal
            // An extent without area adds no condition and leaves no dangling AND or WHERE.
            EXPECT_EQ(text.contains("(x >= 10)"), e == &area);
            // This looks for a whole line equal to " AND ", not for the word inside a longer line,
            // so it catches a connector left standing on its own.
            EXPECT_FALSE(sql.contains(" AND ") && e == &none);
            EXPECT_FALSE(sql.contains(" WHERE ") && e == &none);
            EXPECT_EQ(sql.last(), ";");
        }
    }
    // Two calls must differ, so that the output names built from the suffixes differ between
    // statements as well.
    EXPECT_NE(TekKvDatasetTabular::NewPivotSuffix(), TekKvDatasetTabular::NewPivotSuffix());
    TTestTabular bad;
    // Doubling single quotes does nothing for $$, which delimits dollar-quoted strings in
    // PostgreSQL. An id that contains it is therefore refused with an exception.
    bad.NbSettings().SetIDList({"x$$; DROP TABLE points; $$"});
    QStringList sql;
    EXPECT_THROW(bad.GenerateSQL_PortalPoints(pg.get(), sql, &area, "_S"), ESourceError);
}

// ---------------------------------------------------------------- SQLite fixture

class TabularJupiter : public ::testing::Test
{
protected:
    // Prepares in order: project settings, the database file, the source that reads it, then the
    // dataset that finds the source by name. A fatal failure while loading makes GoogleTest skip
    // the test body, but TearDown still runs.
    void SetUp() override
    {
        // Project settings are shared by the whole process, which is why TearDown resets them.
        ProjectSettings()->SceneExtent() = TqmExtent(500000, 520000, 6100000, 6120000);
        file = dir.filePath("jupiter.sqlite");
        {
            // This connection lives only in the inner block, so it is gone before the source opens
            // the same file.
            TSqlConnection c;
            c.SetDatabaseName(file);
            c.Open();
            QString err;
            ASSERT_TRUE(kvtest::jupiter::load(c.Database(), kvtest::jupiter::Engine::SQLite, &err))
                << err.toStdString();
        }
        // Registers the manager globally by plain pointer. It is a member of the fixture, so the
        // registration must end before the fixture is destroyed.
        SetKalvoraSourceManager(&sources);
        // The source is of the Access kind with the Jupiter subtype, but its file is the SQLite
        // database loaded above.
        auto access = std::make_unique<TekKvSourceAccess>();
        access->SetSourceName("Jupiter");
        access->SetSourceSubType(TekKvSourceSubType::sstAccessJupiter);
        access->SetSource(file);
        // The plain pointer is taken before the move, since the manager owns the object afterwards
        // and access is empty.
        src = access.get();
        sources.Add(std::move(access));
        ds.SetSourceName("Jupiter");
        ds.From = "borehole"; // the catalogue's spelling is BOREHOLE
        ds.FieldNameX = "xutm32euref89";
        ds.FieldNameY = "yutm32euref89";
        ds.FieldNameZ = "elevation";
        ds.FieldNameID = "boreholeno";
    }
    void TearDown() override
    {
        // Withdraws the global pointer while the manager still exists; the members are destroyed
        // only after TearDown.
        SetKalvoraSourceManager(nullptr);
        ResetProjectSettings();
    }
    // The rows the sqlite3 program gives for the statement the query ran.
    std::set<QString> Sqlite3Rows(const TSqlQuery &q)
    {
        // The query keeps the statement as it was generated. PrepareSQLText turns it into the text
        // for the database, so the sqlite3 program gets a statement it can run.
        const QString sql = src->Connection()->PrepareSQLText(q.SQL().join('\n'));
        QString out;
        EXPECT_EQ(kvtest::runProgram("sqlite3", {"-separator", "|", file, sql}, &out), 0) << out.toStdString();
        std::set<QString> rows;
        for (const QString &l : out.split('\n', Qt::SkipEmptyParts)) {
            // Reads by position: the number, X and Y are columns 1 to 3, with column 0 skipped.
            // This relies on a "*" field list and the column order of the borehole table; a list
            // of chosen fields would shift them.
            const QStringList p = l.split('|');
            // Coordinates are rewritten with two decimals, as in OurRows, so differences in how
            // sqlite3 prints a number do not count. The set ignores row order.
            rows.insert(p[1] + "|" + QString::number(p[2].toDouble(), 'f', 2) + "|"
                        + QString::number(p[3].toDouble(), 'f', 2));
        }
        return rows;
    }
    // Builds the same keys as Sqlite3Rows, but by column name. It moves the cursor and leaves it
    // at the end of the query.
    static std::set<QString> OurRows(TSqlQuery &q)
    {
        std::set<QString> rows;
        for (q.First(); !q.Eof(); q.Next())
            rows.insert(q.AsString("BOREHOLENO") + "|" + QString::number(q.AsFloat("XUTM32EUREF89"), 'f', 2) + "|"
                        + QString::number(q.AsFloat("YUTM32EUREF89"), 'f', 2));
        return rows;
    }
    // Declared first and so destroyed last: the sources go before the directory and the database
    // file in it are removed.
    QTemporaryDir dir;
    QString file;
    TekKalvoraSourceManager sources;
    // Not owned; it points to the source held by the manager and is valid as long as that source
    // stays there.
    TekKvSourceAccess *src = nullptr;
    TTestTabular ds;
    // Collects the message texts shown during a test, so a failed read can be checked by its
    // wording.
    kvtest::TAnswers answers;
};

TEST_F(TabularJupiter, RowsEqualSqlite3AndTheFixtureForBandsOfExtents)
{
    if (!kvtest::haveProgram("sqlite3"))
        GTEST_SKIP() << "sqlite3 is not installed";
    // The fractions are there to make rounding visible: the outer X range becomes 503000 to
    // 514001, and the inner one is cut to 506000 and 510000.
    const TqmExtent outer(503000.4, 514000.6, 6103000.2, 6116000.8);
    const TqmExtent inner(506000.9, 510000.1, 6106000.5, 6111000.5);
    struct TCase
    {
        const char *Name;
        const TqmExtent *Outer, *Inner;
        QString Where;
    } cases[] = {{"outer", &outer, nullptr, ""},
                 {"band", &outer, &inner, ""},
                 {"band and condition", &outer, &inner, "ELEVAMETHO = 'P'"}};
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // The first argument asks for an editable result; false is a plain read. Extents and
        // condition vary, while the names are the dataset's own.
        auto q = ds.GetData(false, c.Outer, c.Inner, ds.FieldNameX, ds.FieldNameY, ds.FieldNameZ, ds.FieldNameID, "*",
                            ds.From, c.Where);
        ASSERT_TRUE(q) << answers.Texts.join('\n').toStdString();
        const std::set<QString> ours = OurRows(*q);
        EXPECT_EQ(ours, Sqlite3Rows(*q));
        // The same from the fixture's rows: whole-number outer bounds, truncated inner ones.
        std::set<QString> expected;
        for (const auto &b : kvtest::jupiter::data().Boreholes) {
            // Uses the rounded, inclusive bounds of the statement. A borehole at X = 514000.9
            // counts, although the extent itself ends at 514000.6.
            if (!b.HasXY || b.X < 503000 || b.X > 514001 || b.Y < 6103000 || b.Y > 6116001)
                continue;
            // Strict comparisons, because the statement keeps X <= 506000 and X >= 510000. A
            // borehole exactly on an edge of the hole stays in the result.
            if (c.Inner && b.X > 506000 && b.X < 510000 && b.Y > 6106000 && b.Y < 6111000)
                continue;
            if (!c.Where.isEmpty() && b.ElevaMetho != "P")
                continue;
            expected.insert(b.No + "|" + QString::number(b.X, 'f', 2) + "|" + QString::number(b.Y, 'f', 2));
        }
        EXPECT_EQ(ours, expected);
        // Without this, three empty sets would agree and the comparison would prove nothing.
        EXPECT_FALSE(ours.empty());
    }
}

// "Preview Data" shows the rows GetData reads for the settings of the dialog
// (not the dataset's own) in the viewer, and nothing for settings that fail.
TEST_F(TabularJupiter, PreviewDataShowsTheRowsOfTheGivenSettings)
{
    std::vector<std::set<QString>> shown;
    QStringList shownFields;
    // Replaces the global viewer hook with one that records each set of rows. It captures local
    // variables by reference, so it has to be removed before they go out of scope.
    DatasetDialogs().ShowViewer = [&](TDataSet &AData) {
        shownFields = AData.FieldNames();
        std::set<QString> rows;
        for (AData.First(); !AData.Eof(); AData.Next())
            rows.insert(AData.AsString("BOREHOLENO"));
        shown.push_back(rows);
    };
    const TqmExtent outer(503000.4, 514000.6, 6103000.2, 6116000.8);
    // Deliberately a different table from the one passed below, so a preview that used the
    // dataset's own setting would fail.
    ds.From = "screen";
    // The Z name is empty and the field list short, unlike the dataset's own settings from SetUp.
    ds.PreviewData(&outer, nullptr, "xutm32euref89", "yutm32euref89", "", "boreholeno", "boreholeno, xutm32euref89",
                   "borehole", "ELEVAMETHO = 'P'");
    ASSERT_EQ(shown.size(), 1u) << answers.Texts.join('\n').toStdString();
    std::set<QString> expected;
    for (const auto &b : kvtest::jupiter::data().Boreholes)
        if (b.HasXY && b.X >= 503000 && b.X <= 514001 && b.Y >= 6103000 && b.Y <= 6116001 && b.ElevaMetho == "P")
            expected.insert(b.No);
    EXPECT_EQ(shown[0], expected);
    EXPECT_FALSE(expected.empty());
    // The dialog's field list, after the key columns the statement always reads.
    EXPECT_TRUE(shownFields.contains("BOREHOLENO", Qt::CaseInsensitive)) << shownFields.join(',').toStdString();
    // SetUp gave the dataset ELEVATION as its Z column. Its absence here shows that the empty Z
    // name of the dialog was used.
    EXPECT_FALSE(shownFields.contains("ELEVATION", Qt::CaseInsensitive)) << shownFields.join(',').toStdString();
    // Previewing takes the dialog's table as the dataset's.
    EXPECT_EQ(ds.From, QStringLiteral("borehole"));

    // A table the source does not have: the read error, no viewer.
    answers.Texts.clear();
    ds.PreviewData(&outer, nullptr, "xutm32euref89", "yutm32euref89", "", "", "*", "nothere", "");
    // Still one entry, that of the first preview: the failed read did not reach the viewer.
    EXPECT_EQ(shown.size(), 1u);
    ASSERT_EQ(answers.Texts.size(), 1);
    EXPECT_TRUE(answers.Texts[0].startsWith("Error reading dataset: ")) << answers.Texts[0].toStdString();
    DatasetDialogs().ShowViewer = nullptr;
}

TEST_F(TabularJupiter, MetadataCountsPointsAndTakesTheSourceExtent)
{
    ds.SetExtentIsFixed(true);
    ds.ExtentFixed() = TqmExtent(500000, 520000, 6100000, 6120000);
    // Requests the update that the next read carries out. The last check of the test expects the
    // flag to be cleared by then.
    ds.SetMetaDataMustUpdate(true);
    auto points = ds.GetData_Points();
    ASSERT_TRUE(points);
    // Start values beyond any coordinate, so the first borehole replaces both.
    double minX = 1e300, maxX = -1e300;
    int n = 0;
    for (const auto &b : kvtest::jupiter::data().Boreholes)
        if (b.HasXY) {
            ++n;
            minX = std::min(minX, b.X);
            maxX = std::max(maxX, b.X);
        }
    EXPECT_EQ(points->Count(), n);
    EXPECT_EQ(ds.RecordCount(), n);
    // The text reports the fixed extent with one decimal, while ExtentSource, checked next, holds
    // the range found in the data. The two must not be mixed up.
    EXPECT_EQ(ds.GetInfoString(),
              QString("Records=%1; MinX=500000.0 MaxX=520000.0 MinY=6100000.0 MaxY=6120000.0").arg(n));
    EXPECT_DOUBLE_EQ(ds.ExtentSource().MinX(), minX);
    EXPECT_DOUBLE_EQ(ds.ExtentSource().MaxX(), maxX);
    EXPECT_FALSE(ds.MetaDataMustUpdate());
}

TEST_F(TabularJupiter, NamesFromTheProjectNeverReachSqlUnchecked)
{
    struct TCase
    {
        const char *Name;
        // Each case spoils a single setting and keeps the others valid, so the error can be traced
        // to that one.
        QString From, X, Fields, Where;
    } cases[] = {
        {"table with a statement", "borehole; DROP TABLE screen", ds.FieldNameX, "*", ""},
        {"unknown table", "nothere", ds.FieldNameX, "*", ""},
        {"column with a condition", "borehole", "xutm32euref89) OR (1=1", "*", ""},
        {"field list with a sub-select", "borehole", ds.FieldNameX, "(SELECT COUNT(*) FROM screen)", ""},
        {"condition with a second statement", "borehole", ds.FieldNameX, "*", "1=1; DELETE FROM screen"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // Emptied for each case, so the count of exactly one message below refers to this read
        // alone.
        answers.Texts.clear();
        auto q = ds.GetData(false, nullptr, nullptr, c.X, ds.FieldNameY, "", "", c.Fields, c.From, c.Where);
        EXPECT_FALSE(q);
        ASSERT_EQ(answers.Texts.size(), 1);
        EXPECT_TRUE(answers.Texts[0].startsWith("Error reading dataset: ")) << answers.Texts[0].toStdString();
    }
    // A condition with a sub-select is still one condition; the table is untouched.
    auto q = ds.GetData(false, nullptr, nullptr, ds.FieldNameX, ds.FieldNameY, "", "", "*", "borehole",
                        "BOREHOLEID IN (SELECT 1)");
    EXPECT_TRUE(q);
    // Two of the cases tried to drop or empty this table. A count equal to the fixture's shows
    // that neither text was executed.
    auto count = src->Connection()->OpenQuery("SELECT COUNT(*) FROM SCREEN");
    EXPECT_EQ(count->AsInteger(0), int(kvtest::jupiter::data().Screens.size()));
}

TEST_F(TabularJupiter, ExtentStatementRunsInSqlite3)
{
    if (!kvtest::haveProgram("sqlite3"))
        GTEST_SKIP() << "sqlite3 is not installed";
    // Done by hand because this test does not go through GetData. The calls below need the open
    // connection.
    src->SetOpen(true);
    const TekTabularNames n = ds.ResolveNames(src, {ds.FieldNameX, ds.FieldNameY, "", "", "", "*", "borehole", ""});
    const QString sql = src->Connection()->PrepareSQLText(ds.GenerateSQL_MinMaxXY(src, n));
    QString out;
    ASSERT_EQ(kvtest::runProgram("sqlite3", {"-separator", "|", file, sql}, &out), 0) << out.toStdString();
    double minX = 1e300;
    for (const auto &b : kvtest::jupiter::data().Boreholes)
        if (b.HasXY)
            minX = std::min(minX, b.X);
    // The first output column is the smallest X, which must match the boreholes that have
    // coordinates.
    EXPECT_DOUBLE_EQ(out.split('|')[0].toDouble(), minX);
}

TEST_F(TabularJupiter, XmlKeepsTheSettingsUnderTheirKeys)
{
    ds.SQLWhere = "A = 1";
    ds.EPSG = 25832;
    ds.ZIsDepth = true;
    QDomDocument doc;
    QDomElement node = doc.createElement("Dataset");
    doc.appendChild(node);
    ds.SaveXML(doc, node);
    // The condition is stored under the key SQL, not under the name of its field. Renaming the key
    // would make saved projects lose their condition on loading.
    EXPECT_EQ(node.firstChildElement("SQL").text(), "A = 1");
    EXPECT_TRUE(node.firstChildElement("SQLWhere").isNull());
    TekKvDatasetTabular back;
    back.LoadXML(doc, node, '.');
    EXPECT_EQ(back.SQLWhere, "A = 1");
    EXPECT_EQ(back.From, "borehole");
    EXPECT_EQ(back.EPSG, 25832);
    EXPECT_TRUE(back.ZIsDepth);
    // Copied from the loaded dataset, not the first one, so the value has passed through both the
    // XML and Assign.
    TekKvDatasetTabular clone;
    clone.Assign(&back);
    EXPECT_EQ(clone.EPSG, 25832);
}

// ---------------------------------------------------------------- SpatiaLite

TEST(TabularSpatiaLite, EditsWriteBackAndNoTransactionStaysOpen)
{
    if (!kvtest::haveProgram("sqlite3"))
        GTEST_SKIP() << "sqlite3 is not installed";
    kvtest::TAnswers answers;
    QTemporaryDir dir;
    const QString db = dir.filePath("interp.sqlite");
    TdmSpatiaLite dm;
    ASSERT_TRUE(dm.CreateInterpretationDBAndTables(db, {"points"}, 25832));
    QString out;
    // The geometry functions come from the extension, which each sqlite3 process has to load for
    // itself. Points a and b lie within 50 to 200 on both axes, c at 900 does not.
    ASSERT_EQ(kvtest::runProgram("sqlite3",
                                 {db, "SELECT load_extension('mod_spatialite');",
                                  "INSERT INTO points (uid, z, xypoint) VALUES "
                                  "('a', 1, GeomFromText('POINT(100 100)', 25832)), "
                                  "('b', 2, GeomFromText('POINT(150.5 120)', 25832)), "
                                  "('c', 3, GeomFromText('POINT(900 900)', 25832));"},
                                 &out),
              0)
        << out.toStdString();
    TekKalvoraSourceManager sources;
    SetKalvoraSourceManager(&sources);
    auto sl = std::make_unique<TekKvSourceSpatiaLite>();
    sl->SetSourceName("Interp");
    sl->SetSourceSubType(TekKvSourceSubType::sstSpatiaLiteInterpretation);
    sl->SetSource(db);
    TekKvSourceSpatiaLite *src = sl.get();
    sources.Add(std::move(sl));
    TekKvDatasetTabular ds;
    ds.SetSourceName("Interp");
    ds.From = "POINTS";
    ds.FieldNameUID = "uid";
    // X and Y are not among the columns inserted above. Their values come from the point geometry,
    // as the check for 150.5 shows.
    ds.FieldNameX = "X";
    ds.FieldNameY = "Y";
    ds.FieldNameZ = "z";
    ds.FieldNameID = "uid";
    ds.EPSG = 25832;
    const TqmExtent e(50, 200, 50, 200);
    auto q = ds.GetData(true, &e, nullptr);
    ASSERT_TRUE(q) << answers.Texts.join('\n').toStdString();
    EXPECT_TRUE(ds.Editable());
    EXPECT_EQ(q->RecordCount(), 2);
    // Reading must not leave a transaction open either, since in SQLite that can block another
    // connection from writing.
    EXPECT_FALSE(src->Connection()->InTransaction());
    ASSERT_TRUE(q->Locate("uid", "b"));
    EXPECT_DOUBLE_EQ(q->AsFloat("X"), 150.5);
    q->Edit();
    // Post keeps the new value in the result set; the database file gets it only through
    // ApplyUpdates.
    q->SetValue("z", 22.5);
    q->Post();
    EXPECT_EQ(src->ApplyUpdates(*q), 0);
    EXPECT_FALSE(src->Connection()->InTransaction());
    // Closed before the external program opens the file, so the next check sees what was really
    // written.
    src->SetOpen(false);
    SetKalvoraSourceManager(nullptr);
    ASSERT_EQ(kvtest::runProgram("sqlite3",
                                 {db, "SELECT load_extension('mod_spatialite');",
                                  "SELECT z, AsText(xypoint) FROM points WHERE uid = 'b';"},
                                 &out),
              0);
    // The call to load_extension returns an empty row, which trimmed removes. The unchanged point
    // shows that editing z left the geometry alone.
    EXPECT_EQ(out.trimmed(), "22.5|POINT(150.5 120)");
}

} // namespace

// ---------------------------------------------------------------- voxel statements

namespace {

// Opens up the row limit for the voxel generator, as TTestTabular does for point tables.
class TTestVoxels : public TekKvDatasetVoxels
{
public:
    void SetLimit(int ALimit) { FSrcMaxLimit = ALimit; }
};

TEST(VoxelStatements, CornersOrCentreAndNoDanglingConditions)
{
    const TqmExtent e(100.5, 200.5, 300.5, 400.5);
    auto fb = DialectSource(TekKvSourceType::stFirebird);
    TTestVoxels ds;
    // Only the table is set; the column names come from the defaults, which include the sizes DX,
    // DY and DZ.
    TekDSSetTabular set;
    set.From = "V";
    QStringList sql;
    // Testing corners finds voxels that only reach into the extent. One centred at X = 205 with DX
    // = 20 has its left side at 195, inside 100 to 201, though its centre is outside.
    ds.GenerateSQL(fb.get(), sql, e, set);
    // Four corner groups, each with its four bounds, inside one bracket.
    EXPECT_EQ(sql.join('\n').count("  (("), 16);
    EXPECT_EQ(sql[5], "  (");
    EXPECT_EQ(sql[7], "  ((X - (DX / 2)) >= 100)");
    EXPECT_EQ(sql.last(), "  )");
    // Four groups need three ORs. They are counted in both indentations because the list count
    // matches whole lines only.
    EXPECT_EQ(sql.count("  OR") + sql.count("    OR"), 3);
    // Without sizes: the centre only.
    set.FieldNameDX.clear();
    set.Fields = "LITH";
    ds.GenerateSQL(fb.get(), sql, e, set);
    EXPECT_EQ(sql, (QStringList{"SELECT ", "  ID, X, Y, Z, DY, DZ, LITH", "FROM", "  V", "WHERE", "  (X >= 100)",
                                "    AND", "  (X <= 201)", "    AND", "  (Y >= 300)", "    AND", "  (Y <= 401)"}));
    // An extent without area and a condition: no WHERE ... AND.
    set.Fields = "*";
    set.SQLWhere = "LITH = 3";
    ds.SetLimit(10);
    ds.GenerateSQL(fb.get(), sql, TqmExtent(), set);
    EXPECT_EQ(sql, (QStringList{"SELECT FIRST 10", "  *", "FROM", "  V", "WHERE", "  (", "   LITH = 3", "  )"}));
}

// "Preview Data" of a voxel table shows the rows of the dialog's column set
// inside the extent; a column the table does not have gives the read error and
// no viewer.
TEST(VoxelPreview, ShowsTheRowsOfTheColumnSetInTheExtent)
{
    ProjectSettings()->SceneExtent() = TqmExtent(0, 1000, 0, 1000);
    QTemporaryDir dir;
    const QString file = dir.filePath("voxels.sqlite");
    {
        TSqlConnection c;
        c.SetDatabaseName(file);
        c.Open();
        c.ExecSQL("CREATE TABLE VOXELS (ID INTEGER, X REAL, Y REAL, Z REAL, DX REAL, DY REAL, DZ REAL, LITH INTEGER)");
        // Each row has its part: 1 meets both extent and condition, 2 fails LITH = 3, and 3 lies
        // outside the extent. Only ID 1 may be shown.
        c.ExecSQL("INSERT INTO VOXELS VALUES (1, 150, 350, 0, 10, 10, 1, 3), (2, 150, 350, 1, 10, 10, 1, 2), "
                  "(3, 900, 900, 0, 10, 10, 1, 3)");
    }
    TekKalvoraSourceManager sources;
    SetKalvoraSourceManager(&sources);
    auto access = std::make_unique<TekKvSourceAccess>();
    access->SetSourceName("Model");
    access->SetSource(file);
    sources.Add(std::move(access));
    kvtest::TAnswers answers;
    TekKvDatasetVoxels ds;
    ds.SetSourceName("Model");
    std::vector<std::set<qint64>> shown;
    DatasetDialogs().ShowViewer = [&](TDataSet &AData) {
        std::set<qint64> ids;
        for (AData.First(); !AData.Eof(); AData.Next())
            ids.insert(AData.AsLargeInt("ID"));
        shown.push_back(ids);
    };
    TekDSSetTabular set;
    set.From = "voxels";
    set.SQLWhere = "LITH = 3";
    ds.PreviewData(TqmExtent(100, 200, 300, 400), set);
    ASSERT_EQ(shown.size(), 1u) << answers.Texts.join('\n').toStdString();
    EXPECT_EQ(shown[0], (std::set<qint64>{1}));

    // The size column is needed for the corner conditions, so a name the table lacks has to stop
    // the read before the viewer opens.
    set.FieldNameDX = "NOSUCH";
    ds.PreviewData(TqmExtent(100, 200, 300, 400), set);
    EXPECT_EQ(shown.size(), 1u);
    ASSERT_EQ(answers.Texts.size(), 1);
    EXPECT_TRUE(answers.Texts[0].startsWith("Error reading dataset: ")) << answers.Texts[0].toStdString();
    // The hook and the registered manager both refer to local objects, so they are withdrawn
    // before the test returns.
    DatasetDialogs().ShowViewer = nullptr;
    SetKalvoraSourceManager(nullptr);
    ResetProjectSettings();
}

} // namespace

// An ASCII file source gives the column list of its conversion, row-number
// column first, in the file's order; it replaces what the list held.
TEST(TabularAscii, FieldNamesAreTheColumnsOfTheConversion)
{
    QTemporaryDir dir;
    const QString conv = dir.filePath("conv");
    QDir().mkpath(conv);
    // The function is set for the whole process and holds its own copy of the path. It is replaced
    // by an empty one at the end.
    kv::sources::SetConversionDirFn([conv] { return conv; });
    kv::sources::SetPasswordKeyDir(dir.filePath("keys"));
    const QString file = dir.filePath("wells.txt");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("ID;Easting;Northing;Depth\nA;1.5;2.5;10\nB;3;4;20\n");
    }
    TekKalvoraSourceManager sources;
    SetKalvoraSourceManager(&sources);
    auto ascii = std::make_unique<TekKvSourceASCII>();
    ascii->SetSourceName("Wells");
    ascii->SetSource(file);
    ascii->SourceASCIISettings().DataDelimiter = ";";
    ascii->SourceASCIISettings().HeaderLineNumber = 1;
    TekKvSourceASCII *src = ascii.get();
    sources.Add(std::move(ascii));
    TTestTabular ds;
    ds.SetSourceName("Wells");
    // The entry already in the list must disappear, which shows that the names replace the
    // content.
    QStringList names{"left over"};
    // The source has not been opened here, so this call must also bring about the conversion that
    // fills ColumNames.
    ds.GetFieldNames(names);
    ASSERT_FALSE(src->ColumNames().isEmpty());
    EXPECT_EQ(names, src->ColumNames());
    // The file's columns come last, in the file's order (under the names the
    // conversion gives them).
    ASSERT_GE(names.size(), 4);
    // Compared by beginning only, because the conversion may extend a name. Counting back from the
    // end skips the columns it puts in front: with 5 names, the check starts at index 1.
    const QStringList header{"ID", "Easting", "Northing", "Depth"};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(names[names.size() - 4 + i].startsWith(header[i])) << names.join(',').toStdString();
    QStringList direct{"x"};
    // Calling the ASCII variant directly must give the same list and likewise replace the old
    // entry.
    ds.GetFieldNamesASCII(direct);
    EXPECT_EQ(direct, names);
    SetKalvoraSourceManager(nullptr);
    kv::sources::SetConversionDirFn({});
}
