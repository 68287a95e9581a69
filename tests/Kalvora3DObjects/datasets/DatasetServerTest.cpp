// Datasets on private database servers the test run starts: the portal's
// point files on PostgreSQL (values pivoted by the tests' own colpivot)
// against what psql gives for the same statements, and voxel tables on
// Firebird whose save is one transaction.
#include "../boreholedata/PgTestSource.h"
#include "kvDatasetTabular.h"
#include "kvDatasetVoxels.h"

#include "dataset/kvClientDataSet.h"
#include "kvJupiterFixture.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"
#include "kvSourceDBX.h"
#include "kvSqlConnection.h"
#include "kvTestServers.h"
#include "qmLogFile.h"
#include "qmTypes.h"

#include "TestAnswers.h"
#include "TestUtils.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

// The portal's database as a source: a PostgreSQL connection of the test.
class TTestPortalSource : public TPgTestSource
{
public:
    // Both the type and the sub type say portal on PostgreSQL; the connection itself is set up by
    // the fixture.
    TTestPortalSource() : TPgTestSource(TekKvSourceSubType::sstNbPostGreSQL, TekKvSourceType::stNbPostGreSQL) {}
};

// A pivot of (key..., name, value) rows into one column per name, in a
// temporary table that lives until the end of the transaction.
const char *const ColPivotSql = R"(
CREATE OR REPLACE FUNCTION colpivot(out_table varchar, in_query varchar, key_cols varchar[],
                                    class_cols varchar[], value_e varchar, col_order varchar)
RETURNS void AS $f$
DECLARE
  in_table text := quote_ident('_cpi_' || out_table);
  keys text;
  cols text := '';
  r record;
BEGIN
  EXECUTE 'CREATE TEMP TABLE ' || in_table || ' ON COMMIT DROP AS ' || in_query;
  SELECT string_agg('x.' || quote_ident(k), ', ') INTO keys FROM unnest(key_cols) k;
  FOR r IN EXECUTE 'SELECT DISTINCT ' || quote_ident(class_cols[1]) || '::text AS c FROM ' || in_table
           || ' ORDER BY 1' LOOP
    cols := cols || ', max(CASE WHEN x.' || quote_ident(class_cols[1]) || '::text = ' || quote_literal(r.c)
            || ' THEN ' || replace(value_e, '#', 'x') || ' END) AS ' || quote_ident(r.c);
  END LOOP;
  EXECUTE 'CREATE TEMP TABLE ' || quote_ident(out_table) || ' ON COMMIT DROP AS SELECT ' || keys || cols
          || ' FROM ' || in_table || ' x GROUP BY ' || keys;
END;
$f$ LANGUAGE plpgsql)";

// One point as the test knows it, used both to fill the tables and to work out the expected rows
// without any SQL.
struct TPoint
{
    int Id;
    QString File;
    double X, Y, Z;
};

// Gives the same rows on every call, so the inserted data and the expectations cannot drift apart.
std::vector<TPoint> PortalRows()
{
    std::vector<TPoint> p;
    // Points 1 to 45 belong to pf1 and 46 to 60 to pf2. The factors scatter the points over a
    // square of 100 by 100: point 7 has 7 * 37 % 100 = 59 and 7 * 53 % 100 = 71, so it lies at
    // 1059.25, 2071.75 with Z 3.5. The fractions .25 and .75 are exact in binary, so printing two
    // decimals never rounds.
    for (int i = 1; i <= 60; ++i)
        p.push_back({i, i <= 45 ? "pf1" : "pf2", 1000 + (i * 37 % 100) + 0.25, 2000 + (i * 53 % 100) + 0.75, i * 0.5});
    return p;
}

class PortalPoints : public ::testing::Test
{
protected:
    // The database is built once for all tests of the suite. A failure does not fail the suite
    // here: its text is kept in Missing, and SetUp skips each test with it.
    static void SetUpTestSuite()
    {
        // Created before anything that can fail, because SetUp reads s->Missing without a check
        // for null.
        s = new TShared;
        QString err;
        const QString db = kvtest::createPostgresDatabase("portal", &err);
        if (db.isEmpty()) {
            s->Missing = err;
            return;
        }
        const kvtest::DbServer &p = kvtest::postgresServer();
        s->Db = db;
        TSqlConnection &c = s->Source.Conn;
        c.SetDriverName("QPSQL");
        c.SetHostName(p.Host);
        c.SetPort(p.Port);
        c.SetUserName(p.User);
        c.SetDatabaseName(db);
        try {
            c.Open();
            // The three value tables hold one row per point and name. The pivot turns each name
            // into a column of its own.
            for (const char *sql :
                 {"CREATE TABLE points (id integer PRIMARY KEY, pointfileid text, x double precision, y double "
                  "precision, portalx double precision, portaly double precision, z double precision)",
                  "CREATE TABLE pointfiles (id text, minx double precision, maxx double precision, miny double "
                  "precision, maxy double precision)",
                  "CREATE TABLE pointvaluesint (pointid integer, name text, value integer)",
                  "CREATE TABLE pointvaluesstring (pointid integer, name text, value text)",
                  "CREATE TABLE pointvaluesdouble (pointid integer, name text, value double precision)"})
                c.ExecSQL(sql);
            // Must exist before a dataset reads with value tables switched on. Its rows (7,
            // 'count', 21) and (8, 'count', 24) become a column "count" with 21 for point 7 and 24
            // for point 8. Both tables it creates vanish at the commit, so the call and the SELECT
            // that reads the result belong in one transaction.
            c.ExecSQL(ColPivotSql);
            for (const TPoint &pt : PortalRows()) {
                // The portal coordinates get the same values as x and y.
                c.ExecSQL(
                    "INSERT INTO points VALUES (:i, :f, :x, :y, :px, :py, :z)",
                    {{"i", pt.Id}, {"f", pt.File}, {"x", pt.X}, {"y", pt.Y}, {"px", pt.X}, {"py", pt.Y}, {"z", pt.Z}});
                c.ExecSQL("INSERT INTO pointvaluesint VALUES (:i, 'count', :v)", {{"i", pt.Id}, {"v", pt.Id * 3}});
                c.ExecSQL("INSERT INTO pointvaluesstring VALUES (:i, 'kind', :v)",
                          {{"i", pt.Id}, {"v", QString("k%1").arg(pt.Id % 3)}});
                // Two names in one value table, so this table alone adds two columns. "depth" is
                // twice Z, which makes it equal to the id: 7 * 0.5 * 2 = 7.
                c.ExecSQL("INSERT INTO pointvaluesdouble VALUES (:i, 'depth', :v), (:j, 'temp', :w)",
                          {{"i", pt.Id}, {"v", pt.Z * 2}, {"j", pt.Id}, {"w", 10.5}});
            }
            // Rounder and wider than the points themselves, whose x ends in .25 and y in .75. An
            // extent worked out from the points could not give 1000 or 2100, so the test can tell
            // that the stored one was used.
            c.ExecSQL("INSERT INTO pointfiles VALUES ('pf1', 1000, 1100, 2000, 2100)");
            // The borehole fixture, and a table text with "models" in it.
            QString err;
            if (!kvtest::jupiter::load(c.Database(), kvtest::jupiter::Engine::PostgreSQL, &err))
                s->Missing = err;
            // A full copy of the borehole table under a name that contains "models", for the test
            // of the generic statement.
            c.ExecSQL("CREATE TABLE borehole_models AS SELECT * FROM borehole");
        } catch (const std::exception &e) {
            // Covers the connection as well as every statement above: any error turns into a skip
            // with this text.
            s->Missing = e.what();
        }
    }
    static void TearDownTestSuite()
    {
        delete s;
        s = nullptr;
    }
    void SetUp() override
    {
        // The skip leaves SetUp at once, so nothing below touches a connection that could not be
        // opened. TearDown still runs, so it must not depend on the steps after this one.
        if (!s->Missing.isEmpty())
            GTEST_SKIP() << "PostgreSQL: " << s->Missing.toStdString();
        ProjectSettings()->SceneExtent() = TqmExtent(0, 5000, 0, 5000);
        SetKalvoraSourceManager(&sources);
        auto src = std::make_unique<TTestPortalSource>();
        src->SetSourceName("Portal");
        // Kept for direct access, since the next line hands ownership to the source manager. It is
        // valid as long as sources holds the source.
        shadow = src.get();
        sources.Add(std::move(src));
        // The shared connection stands behind the source of this test.
        shadow->Conn.CloneSettings(s->Source.Conn);
        // Each test has a connection of its own, opened with the cloned settings, so transaction
        // state does not carry over from one test to the next.
        shadow->Conn.Open();
        ds.SetSourceName("Portal");
        ds.FieldNameX = "x";
        ds.FieldNameY = "y";
        ds.FieldNameID = "id";
        // Only pf1 is asked for. The 15 points of pf2 are in the same table and must not turn up
        // in any result.
        ds.NbSettings().SetIDList({"pf1"});
    }
    void TearDown() override
    {
        SetKalvoraSourceManager(nullptr);
        ResetProjectSettings();
    }
    // The rows psql gives for the statements (ids with x and y).
    std::set<QString> PsqlRows(const QStringList &ALines)
    {
        const kvtest::DbServer &p = kvtest::postgresServer();
        QString out;
        // All statements go to psql in one -c text, which the server runs as a single transaction
        // unless the text itself says otherwise. Temporary tables that are dropped at the commit
        // therefore last until the final SELECT has read them. -X ignores a local startup file,
        // and -At with -F gives bare rows split by a bar.
        EXPECT_EQ(kvtest::runProgram("psql",
                                     {"-X", "-q", "-h", p.Host, "-p", QString::number(p.Port), "-U", p.User, "-d",
                                      s->Db, "-At", "-F", "|", "-c", ALines.join(' ')},
                                     &out),
                  0)
            << out.toStdString();
        // A set, because neither side promises an order of the rows.
        std::set<QString> rows;
        for (const QString &l : out.split('\n', Qt::SkipEmptyParts)) {
            const QStringList f = l.split('|');
            // The statements before the last one may print lines too; lines with fewer than three
            // fields are not points. The coordinates are printed again with two decimals, so that
            // they match the text made from the dataset's rows.
            if (f.size() >= 3)
                rows.insert(f[0] + "|" + QString::number(f[1].toDouble(), 'f', 2) + "|"
                            + QString::number(f[2].toDouble(), 'f', 2));
        }
        return rows;
    }
    // What the tests of the suite share: the open connection, the name of the database and the
    // reason for a skip, which is empty if all went well.
    struct TShared
    {
        TTestPortalSource Source;
        QString Db;
        QString Missing;
    };
    static TShared *s;
    TekKalvoraSourceManager sources;
    TTestPortalSource *shadow = nullptr;
    TekKvDatasetTabular ds;
    kvtest::TAnswers answers;
};
PortalPoints::TShared *PortalPoints::s = nullptr;

// Three answers have to agree: the dataset's rows, psql's rows for the same kind of statements,
// and the rows picked from PortalRows without a database.
TEST_F(PortalPoints, RowsEqualPsqlForEveryNumberOfValueTables)
{
    if (!kvtest::haveProgram("psql"))
        GTEST_SKIP() << "psql is not installed";
    const TqmExtent area(1010.5, 1060.2, 2005.9, 2080.1);
    // Left as constructed, an extent sets no limit, so all 45 points of pf1 are expected.
    const TqmExtent none;
    for (int tables = 0; tables <= 3; ++tables) {
        for (const TqmExtent *e : {&area, &none}) {
            SCOPED_TRACE(QString("%1 value tables, %2").arg(tables).arg(e == &area ? "area" : "no area").toStdString());
            // The flags add up: one table means the integers, two add the strings, three add the
            // doubles, and zero leaves the pivot without value columns.
            ds.NbSettings().PointsHasInt = tables >= 1;
            ds.NbSettings().PointsHasString = tables >= 2;
            ds.NbSettings().PointsHasDouble = tables >= 3;
            // The same dataset serves all eight rounds, so it is marked for an update after each
            // change of the flags.
            ds.SetMetaDataMustUpdate(true);
            auto q = ds.GetData(false, e, nullptr);
            ASSERT_TRUE(q) << answers.Texts.join('\n').toStdString();
            // The transaction that the temporary tables need must be over when GetData returns.
            EXPECT_FALSE(shadow->Conn.InTransaction());
            std::set<QString> ours;
            for (q->First(); !q->Eof(); q->Next())
                ours.insert(q->AsString("id") + "|" + QString::number(q->AsFloat("x"), 'f', 2) + "|"
                            + QString::number(q->AsFloat("y"), 'f', 2));
            QStringList lines;
            // The statements are generated once more with a suffix of their own and run by psql in
            // its own session, apart from the tables GetData made.
            ds.GenerateSQL_PortalPoints(shadow, lines, e, TekKvDatasetTabular::NewPivotSuffix());
            EXPECT_EQ(ours, PsqlRows(lines));
            std::set<QString> expected;
            // The area is widened outwards to whole numbers before it is applied: 1010.5 to 1060.2
            // becomes 1010 to 1061, and 2005.9 to 2080.1 becomes 2005 to 2081. Point 7 at 1059.25,
            // 2071.75 is inside.
            for (const TPoint &p : PortalRows())
                if (p.File == "pf1" && (e == &none || (p.X >= 1010 && p.X <= 1061 && p.Y >= 2005 && p.Y <= 2081)))
                    expected.insert(QString::number(p.Id) + "|" + QString::number(p.X, 'f', 2) + "|"
                                    + QString::number(p.Y, 'f', 2));
            EXPECT_EQ(ours, expected);
            if (tables >= 1)
                EXPECT_GE(q->FindFieldIndex("count"), 0);
            if (tables == 3) {
                // Point 7 lies inside the area, so it is found in both rounds. Its depth is 3.5 *
                // 2 = 7, and 7 % 3 = 1 gives the kind "k1".
                ASSERT_TRUE(q->Locate("id", 7));
                EXPECT_DOUBLE_EQ(q->AsFloat("depth"), 7.0);
                EXPECT_EQ(q->AsString("kind"), "k1");
            }
            // The stored extent of the point file.
            EXPECT_DOUBLE_EQ(ds.ExtentSource().MinX(), 1000);
            EXPECT_DOUBLE_EQ(ds.ExtentSource().MaxY(), 2100);
        }
    }
}

TEST_F(PortalPoints, ModelsTableTakesTheGenericStatementAndEqualsPsql)
{
    if (!kvtest::haveProgram("psql"))
        GTEST_SKIP() << "psql is not installed";
    ds.From = "borehole_models"; // "models" is matched with its case
    // Given in upper case here but read back in lower case below, because PostgreSQL folds names
    // without quotes to lower case.
    ds.FieldNameX = "XUTM32EUREF89";
    ds.FieldNameY = "YUTM32EUREF89";
    ds.FieldNameID = "BOREHOLENO";
    const TqmExtent outer(503000.4, 514000.6, 6103000.2, 6116000.8);
    // The inner extent is a hole: boreholes inside the outer extent are wanted, except those that
    // also lie inside this one.
    const TqmExtent inner(506000.9, 510000.1, 6106000.5, 6111000.5);
    auto q = ds.GetData(false, &outer, &inner);
    ASSERT_TRUE(q) << answers.Texts.join('\n').toStdString();
    EXPECT_FALSE(q->SQL().join(' ').contains("colpivot"));
    std::set<QString> ours;
    for (q->First(); !q->Eof(); q->Next())
        ours.insert(q->AsString("boreholeno") + "|" + QString::number(q->AsFloat("xutm32euref89"), 'f', 2) + "|"
                    + QString::number(q->AsFloat("yutm32euref89"), 'f', 2));
    // psql gives the same rows for the same statement (id column first).
    const kvtest::DbServer &p = kvtest::postgresServer();
    QString sql = q->SQL().join(' ');
    // The three columns are named in place of the star, so the fields of each psql line have fixed
    // positions. The pattern is tied to the start and leaves the rest of the statement as the
    // dataset built it.
    sql.replace(QRegularExpression("^SELECT\\s+\\*"), "SELECT boreholeno, xutm32euref89, yutm32euref89");
    QString out;
    ASSERT_EQ(kvtest::runProgram("psql",
                                 {"-X", "-q", "-h", p.Host, "-p", QString::number(p.Port), "-U", p.User, "-d", s->Db,
                                  "-At", "-F", "|", "-c", sql},
                                 &out),
              0)
        << out.toStdString() << sql.toStdString();
    std::set<QString> theirs;
    for (const QString &l : out.split('\n', Qt::SkipEmptyParts)) {
        const QStringList f = l.split('|');
        theirs.insert(f[0] + "|" + QString::number(f[1].toDouble(), 'f', 2) + "|"
                      + QString::number(f[2].toDouble(), 'f', 2));
    }
    EXPECT_EQ(ours, theirs);
    // Two empty sets would be equal as well, so the comparison above needs at least one row to
    // mean anything.
    EXPECT_FALSE(ours.empty()) << sql.toStdString();
    std::set<QString> expected;
    for (const auto &b : kvtest::jupiter::data().Boreholes) {
        // The outer bounds are widened to whole numbers, 503000.4 down to 503000 and 514000.6 up
        // to 514001, and a borehole exactly on the edge still counts. Boreholes without
        // coordinates cannot match.
        if (!b.HasXY || b.X < 503000 || b.X > 514001 || b.Y < 6103000 || b.Y > 6116001)
            continue;
        // The inner bounds lose their fractions: 506000.9 becomes 506000 and 510000.1 becomes
        // 510000. The comparison is strict, so a borehole exactly on the edge of the hole is kept.
        if (b.X > 506000 && b.X < 510000 && b.Y > 6106000 && b.Y < 6111000)
            continue;
        expected.insert(b.No + "|" + QString::number(b.X, 'f', 2) + "|" + QString::number(b.Y, 'f', 2));
    }
    EXPECT_EQ(ours, expected);
}

TEST_F(PortalPoints, RowLimitMarksTheDatasetLimited)
{
    // Well below the 45 points of pf1, so the limit is sure to cut the result.
    shadow->SetSrcMaxLimit(5);
    ds.NbSettings().PointsHasInt = true;
    ds.SetMetaDataMustUpdate(true);
    const TqmExtent none;
    auto q = ds.GetData(false, &none, nullptr);
    ASSERT_TRUE(q) << answers.Texts.join('\n').toStdString();
    EXPECT_EQ(q->RecordCount(), 5);
    // The cut must be visible to the user: the info text ends with the mark when the limit was
    // reached.
    EXPECT_TRUE(ds.GetInfoString().endsWith(";LIMITED")) << ds.GetInfoString().toStdString();
}

// ---------------------------------------------------------------- voxels

class VoxelTable : public ::testing::Test
{
protected:
    // Each test starts from the same five voxels. As with the portal, a missing server skips the
    // test and leaves before anything is opened.
    void SetUp() override
    {
        QString err;
        const QString fdb = kvtest::createFirebirdDatabase("voxels", &err);
        if (fdb.isEmpty())
            GTEST_SKIP() << "Firebird: " << err.toStdString();
        ProjectSettings()->SceneExtent() = TqmExtent(0, 1000, 0, 1000);
        const kvtest::DbServer &fb = kvtest::firebirdServer();
        SetKalvoraSourceManager(&sources);
        auto src = std::make_unique<TekKvSourceFirebird>();
        src->SetSourceName("Voxels");
        src->SetSourceSubType(TekKvSourceSubType::sstFirebird);
        src->SetHostName(fb.Host);
        src->SetPort(fb.Port);
        src->SetDatabase(fdb);
        src->SetUserName(fb.User);
        src->SetPassword(fb.Password);
        // Opened while the test still owns the source, so that a failure stops here and conn is
        // taken from an open source.
        src->SetOpen(true);
        ASSERT_TRUE(src->GetOpen());
        // Belongs to the source, which the source manager owns from the next line on. The pointer
        // must not be used after sources is gone.
        conn = src->SQLConnection();
        sources.Add(std::move(src));
        // RECREATE replaces a table that is already there, so voxels saved by an earlier test
        // cannot remain.
        conn->ExecSQL("RECREATE TABLE VOXELS (ID INTEGER NOT NULL PRIMARY KEY, X DOUBLE PRECISION, Y DOUBLE "
                      "PRECISION, Z DOUBLE PRECISION, DX DOUBLE PRECISION, DY DOUBLE PRECISION, DZ DOUBLE PRECISION, "
                      "LITH SMALLINT, NAME VARCHAR(20))");
        // The LITH values 30001 to 30005 lie near the top of a SMALLINT, which ends at 32767.
        // Voxel 3 gets X 300 and the name "v3".
        for (int i = 1; i <= 5; ++i)
            conn->ExecSQL("INSERT INTO VOXELS VALUES (:i, :x, 500, 10, 10, 10, 5, :l, :n)",
                          {{"i", i}, {"x", 100.0 * i}, {"l", 30000 + i}, {"n", QString("v%1").arg(i)}});
        ds.SetSourceName("Voxels");
        // In lower case, while the table is VOXELS: reading and saving both have to find the table
        // whatever the case.
        ds.DSSetTabular().From = "voxels";
        // Empty texts are left out, so that the tests can compare the whole list of messages.
        ds.OnStatusText = [this](const QString &t) {
            if (!t.isEmpty())
                statuses << t;
        };
    }
    void TearDown() override
    {
        SetKalvoraSourceManager(nullptr);
        ResetProjectSettings();
    }
    // The table as one line of text, read past the dataset over the connection itself. The order
    // by ID makes two calls comparable: voxel 3 reads "3:300:30003:v3".
    QString Table()
    {
        QStringList rows;
        auto q = conn->OpenQuery("SELECT ID, X, LITH, NAME FROM VOXELS ORDER BY ID");
        for (q->First(); !q->Eof(); q->Next())
            rows << QString("%1:%2:%3:%4")
                        .arg(q->AsInteger(0))
                        .arg(q->AsFloat(1))
                        .arg(q->AsInteger(2))
                        .arg(q->AsString(3));
        return rows.join(' ');
    }
    TekKalvoraSourceManager sources;
    TSqlConnection *conn = nullptr;
    TekKvDatasetVoxels ds;
    QStringList statuses;
    kvtest::TAnswers answers;
};

// One deleted, one modified and one added voxel in a single save. The modified one also changes
// its ID, the case where an update by the new ID would miss the old row.
TEST_F(VoxelTable, SaveWritesDeletesModificationsAndAdditionsAtOnce)
{
    TClientDataSet client;
    ASSERT_TRUE(ds.GetData(client)) << answers.Texts.join('\n').toStdString();
    ASSERT_EQ(client.RecordCount(), 5);
    // Filling the client must not count as a change, or the save would write every voxel again.
    EXPECT_EQ(client.ChangeCount(), 0);
    ASSERT_TRUE(client.Locate("ID", 1));
    client.Delete();
    ASSERT_TRUE(client.Locate("ID", 2));
    client.Edit();
    client.FieldByName("ID").SetAsInteger(20); // saved under the new ID, removed under the old
    client.FieldByName("LITH").SetAsInteger(-32000);
    client.Post();
    client.Append();
    client.FieldByName("ID").SetAsInteger(6);
    client.FieldByName("X").SetAsFloat(600);
    client.FieldByName("LITH").SetAsInteger(32767);
    client.FieldByName("NAME").SetAsString("new");
    client.Post();
    EXPECT_TRUE(ds.SetData(client)) << answers.Texts.join('\n').toStdString();
    // Voxel 1 is gone, voxel 2 appears only as 20 with its X of 200 kept, and 6 is new. The two
    // LITH values -32000 and 32767 come through near the ends of the SMALLINT range.
    EXPECT_EQ(Table(), "3:300:30003:v3 4:400:30004:v4 5:500:30005:v5 6:600:32767:new 20:200:-32000:v2");
    // The order is part of the check: both deletes run before the inserts, so an ID that is freed
    // in a save can be used again in the same save.
    EXPECT_EQ(statuses, QStringList({"Preparing save...", "Saving changes...", "Removing deleted voxels: 1",
                                     "Deleting modified voxels: 1", "Inserting modified voxels: 1",
                                     "Inserting added voxels: 1"}));
    // After a successful save the client starts with no changes, so saving again would not repeat
    // them.
    EXPECT_EQ(client.ChangeCount(), 0);
    EXPECT_TRUE(ds.MetaDataMustUpdate());
    EXPECT_FALSE(conn->InTransaction());
}

// By the time the last insert fails, the delete of voxel 3 and the rewrite of voxel 5 have already
// run. The unchanged table shows that they were rolled back with it.
TEST_F(VoxelTable, FailedSaveLeavesTheTableAsItWas)
{
    const QString before = Table();
    TClientDataSet client;
    ASSERT_TRUE(ds.GetData(client));
    ASSERT_TRUE(client.Locate("ID", 3));
    client.Delete();
    ASSERT_TRUE(client.Locate("ID", 5));
    client.Edit();
    client.FieldByName("NAME").SetAsString("changed");
    client.Post();
    // An added voxel with the ID of one that stays: the insert fails last.
    client.Append();
    // Voxel 4 is still in the table, so the primary key refuses this row.
    client.FieldByName("ID").SetAsInteger(4);
    client.Post();
    EXPECT_FALSE(ds.SetData(client));
    EXPECT_EQ(Table(), before);
    EXPECT_FALSE(conn->InTransaction());
    // Guards the call to last() below, which needs a list with at least one text.
    ASSERT_FALSE(answers.Texts.isEmpty());
    EXPECT_TRUE(answers.Texts.last().startsWith("The voxels were not saved: "));
    EXPECT_EQ(client.ChangeCount(), 3); // the edits are still there to be saved again
}

TEST_F(VoxelTable, TableNamesFromTheProjectAreCheckedBeforeAnyDelete)
{
    const QString before = Table();
    TClientDataSet client;
    ASSERT_TRUE(ds.GetData(client));
    ASSERT_TRUE(client.Locate("ID", 1));
    // This delete stays pending after each refused save, so every round below has something it
    // could remove.
    client.Delete();
    // The first text would turn the condition of a delete into one that fits every row, the second
    // carries a statement of its own, and the third is a proper name without a table. Each has to
    // be refused before any SQL changes the table.
    for (const char *from : {"VOXELS WHERE 1=1 OR ID", "VOXELS; DELETE FROM VOXELS", "nothere"}) {
        SCOPED_TRACE(from);
        ds.DSSetTabular().From = from;
        EXPECT_FALSE(ds.SetData(client));
        EXPECT_EQ(Table(), before);
    }
}

TEST_F(VoxelTable, FieldTypeWithoutColumnTypeIsAnError)
{
    const QString before = Table();
    TClientDataSet client;
    // The client is built by hand and not filled by GetData, because the voxel table has no blob
    // column to load.
    client.AddFieldDef("ID", TFieldType::ftInteger);
    // There is no column type for a blob, so the save has to fail as a whole, although the new row
    // sets only its ID.
    client.AddFieldDef("NAME", TFieldType::ftBlob);
    client.CreateDataSet();
    client.Append();
    client.FieldByName("ID").SetAsInteger(9);
    client.Post();
    EXPECT_FALSE(ds.SetData(client));
    EXPECT_EQ(Table(), before);
    EXPECT_EQ(TekKvDatasetVoxels::ColumnType({"S", TFieldType::ftSmallint}), "smallint");
    EXPECT_EQ(TekKvDatasetVoxels::ColumnType({"B", TFieldType::ftByte}), "smallint");
    // A word reaches 65535, beyond the 32767 of a smallint, so it needs an integer. A byte ends at
    // 255 and fits a smallint.
    EXPECT_EQ(TekKvDatasetVoxels::ColumnType({"W", TFieldType::ftWord}), "integer");
    // An unknown type throws and does not give an empty column type, which would only fail later
    // inside a statement.
    EXPECT_THROW(TekKvDatasetVoxels::ColumnType({"G", TFieldType::ftGuid}), ESourceError);
}

// A table of numbers only (a smallint between an integer and doubles, a
// float, a bigint): modified and added voxels go through the external tables,
// except a voxel holding a null, which is inserted with bound values and keeps
// its null. Bound inserts alone give the same table; no external table or
// data file is left behind either way.
TEST_F(VoxelTable, NumericVoxelsGoThroughExternalTablesAndMatchBoundInserts)
{
    // The program's SQL log tells which way the rows went.
    QTemporaryDir logDir;
    // Created only if the test program has no global object yet. It is declared after logDir and
    // so is destroyed before the folder it uses.
    std::unique_ptr<TekKalvoraGlobal> global;
    if (!KalvoraGlobal())
        global = std::make_unique<TekKalvoraGlobal>(QStringLiteral("Kalvora3DTest"), logDir.filePath("global"));
    if (!KalvoraGlobal()->LogFile())
        KalvoraGlobal()->StartLogging();
    TqmLogFile *log = KalvoraGlobal()->LogFile();
    ASSERT_NE(log, nullptr);
    // The log belongs to the whole program, so its name and state are noted here and put back at
    // the end.
    const QString oldLogName = log->FileName();
    const bool oldLogEnabled = log->Enabled();
    // Logging is off while the file name changes and is switched on again with the new file.
    log->SetEnabled(false);
    log->SetFileName(logDir.filePath("program.log"));
    log->SetEnabled(true);
    QStringList logged;
    // Collects the log lines in a local list by reference, so the callback must be removed before
    // the test ends.
    log->SetOnLogWriteString([&logged](TqmLogFile *, const QString &ALine) { logged << ALine; });
    // The folder where the data files of the external tables are looked for below; without a
    // program folder it is the system's.
    const QString temp = KalvoraGlobal()->TempDirTemp().isEmpty() ? QDir::tempPath() : KalvoraGlobal()->TempDirTemp();

    using TMode = TekKvDatasetVoxels::TVoxelsBulkInsert;
    // The rows after each way of saving, external tables first, for the comparison at the end.
    QString tables[2];
    for (const TMode mode : {TMode::vbiExternalTable, TMode::vbiBoundInserts}) {
        const bool external = mode == TMode::vbiExternalTable;
        SCOPED_TRACE(external ? "external tables" : "bound inserts");
        conn->ExecSQL("RECREATE TABLE NUMVOX (ID INTEGER NOT NULL PRIMARY KEY, LITH SMALLINT, X DOUBLE PRECISION, "
                      "Y DOUBLE PRECISION, Z DOUBLE PRECISION, DX DOUBLE PRECISION, DY DOUBLE PRECISION, DZ DOUBLE "
                      "PRECISION, RES FLOAT, TAG BIGINT)");
        // TAG is the voxel's number shifted by 40 bits, beyond a 32-bit integer. It is widened to
        // qint64 first, because an int cannot be shifted that far. Voxel 2 gets 2199023255552.
        for (int i = 1; i <= 4; ++i)
            conn->ExecSQL("INSERT INTO NUMVOX VALUES (:i, :l, :x, 500, 10, 10, 10, 5, :r, :t)",
                          {{"i", i}, {"l", 100 + i}, {"x", 100.25 * i}, {"r", 0.5 * i}, {"t", qint64(i) << 40}});
        ds.DSSetTabular().From = "numvox";
        TClientDataSet client;
        ASSERT_TRUE(ds.GetData(client)) << answers.Texts.join('\n').toStdString();
        ASSERT_EQ(client.RecordCount(), 4);
        ASSERT_TRUE(client.Locate("ID", 1));
        client.Delete();
        ASSERT_TRUE(client.Locate("ID", 2));
        client.Edit();
        client.FieldByName("LITH").SetAsInteger(-32000);
        // Negative and with a fraction that is exact in binary, so the value must come back
        // unchanged through either way.
        client.FieldByName("X").SetAsFloat(-2.125);
        client.Post();
        for (int id : {7, 8}) {
            client.Append();
            client.FieldByName("ID").SetAsInteger(id);
            client.FieldByName("LITH").SetAsInteger(id);
            // Voxel 7 gets 10.5 in each of these fields and voxel 8 gets 12.
            for (const char *f : {"X", "Y", "Z", "DX", "DY", "DZ"})
                client.FieldByName(f).SetAsFloat(id * 1.5);
            // Negative numbers beyond 32 bits: 7 shifted by 33 gives -60129542144 and 8 gives
            // -68719476736.
            client.FieldByName("TAG").SetAsLargeInt(-(qint64(id) << 33));
            if (id == 7)
                client.FieldByName("RES").SetAsFloat(0.75); // voxel 8 keeps a null
            client.Post();
        }
        // The mode is shared by all voxel datasets. It is put back right after the save and before
        // the ASSERT, which would leave the test and pass the changed mode on to later tests.
        TekKvDatasetVoxels::BulkInsert() = mode;
        // Drops the lines of the setup and the load, so that only this save is looked at.
        logged.clear();
        const bool saved = ds.SetData(client);
        TekKvDatasetVoxels::BulkInsert() = TMode::vbiExternalTable;
        ASSERT_TRUE(saved) << answers.Texts.join('\n').toStdString();
        QStringList rows;
        auto q = conn->OpenQuery("SELECT ID, LITH, X, DZ, RES, TAG FROM NUMVOX ORDER BY ID");
        for (q->First(); !q->Eof(); q->Next())
            rows << QString("%1:%2:%3:%4:%5:%6")
                        .arg(q->AsInteger(0))
                        .arg(q->AsInteger(1))
                        .arg(q->AsFloat(2))
                        .arg(q->AsFloat(3))
                        .arg(q->IsNull(4) ? QString("null") : QString::number(q->AsFloat(4)))
                        .arg(q->AsLargeInt(5));
        // The query is released before the checks for leftover tables and for an open transaction.
        q.reset();
        tables[external ? 0 : 1] = rows.join(' ');
        // Voxel 1 is deleted. Voxel 2 has its new LITH and X but keeps DZ 5, RES 1 and its TAG, so
        // a rewritten voxel loses none of the fields that were not edited. Voxels 3 and 4 are
        // untouched, and the null of voxel 8 has not become 0.
        EXPECT_EQ(rows.join(' '), "2:-32000:-2.125:5:1:2199023255552 3:103:300.75:5:1.5:3298534883328 "
                                  "4:104:401:5:2:4398046511104 7:7:10.5:10.5:0.75:-60129542144 "
                                  "8:8:12:12:null:-68719476736");
        const QStringList inserts = logged.filter("SQL;Voxels_InsertInto;");
        if (external) {
            // One statement for the modified voxel 2 and one for the added voxel 7. Voxel 8 goes
            // by bound values because of its null and adds no line here.
            ASSERT_EQ(inserts.size(), 2) << logged.join('\n').toStdString();
            EXPECT_TRUE(inserts[0].contains("FROM VoxelsToModify")) << inserts[0].toStdString();
            EXPECT_TRUE(inserts[1].contains("FROM VoxelsToInsert")) << inserts[1].toStdString();
        } else {
            EXPECT_TRUE(inserts.isEmpty()) << inserts.join('\n').toStdString();
        }
        // An empty name means that the connection finds no such table.
        EXPECT_TRUE(conn->FindTableName("VoxelsToInsert").isEmpty());
        EXPECT_TRUE(conn->FindTableName("VoxelsToModify").isEmpty());
        EXPECT_FALSE(QFile::exists(QDir(temp).filePath("TmpVoxelsInsert.tmp")));
        EXPECT_FALSE(QFile::exists(QDir(temp).filePath("TmpVoxelsModify.tmp")));
        EXPECT_FALSE(conn->InTransaction());
    }
    // Both strings already equal the expected text if nothing failed above; this comparison shows
    // directly where the two ways differ.
    EXPECT_EQ(tables[0], tables[1]);
    // The callback goes first, as it refers to the local list. The log is then switched off, gets
    // its old file name and returns to its old state, so later tests do not write into the
    // temporary folder.
    log->SetOnLogWriteString({});
    log->SetEnabled(false);
    log->SetFileName(oldLogName);
    log->SetEnabled(oldLogEnabled);
}

// Works on the generated text alone and needs no server. 2500 ids make batches of 1000, 1000 and
// 500, so the last one is only partly filled.
TEST(VoxelStatements, DeletesGoInBatchesOfAThousand)
{
    QList<qint64> ids;
    for (int i = 1; i <= 2500; ++i)
        ids << i;
    const QList<QStringList> stmts = TekKvDatasetVoxels::GenerateSQL_Delete("\"VOXELS\"", "\"ID\"", ids);
    ASSERT_EQ(stmts.size(), 3);
    // The ids stand in the last line of a statement, and n ids have n - 1 commas between them: 999
    // for a full batch and 499 for the rest.
    EXPECT_EQ(stmts[0].last().count(','), 999);
    EXPECT_EQ(stmts[1].last().count(','), 999);
    EXPECT_EQ(stmts[2].last().count(','), 499);
    // The second line holds the table name alone, quoted exactly as it was passed in.
    EXPECT_EQ(stmts[2][1], "  \"VOXELS\" ");
}

} // namespace
