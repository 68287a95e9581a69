// SpatiaLite sources and interpretation-point databases, checked with the
// sqlite3 program and the SpatiaLite module.
#include "TestUtils.h"
#include "kvSourceADO.h"
#include "kvSourceSpatiaLite.h"
#include "kvSpatiaLiteDB.h"
#include "kvSqlConnection.h"
#include "kvUserQuestion.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace {

// Runs the SpatiaLite source and database classes on real files in a temporary directory, then
// reads the result back with a separate sqlite3 process, so a check sees only what was committed
// to the file. Tests build their databases through TdmSpatiaLite or plain SQL, act through a
// source, a query or the helper, and compare text. The fixture shortens the retry delays before
// every test and holds a Quiet, which answers message dialogs and keeps their texts for checking.
// Settings that outlive a test, such as the log hook and the module name, are put back by the test
// that changes them.
struct Quiet
{
    TMessageDlgHandler prev;
    QStringList texts;
    Quiet()
    {
        // The lambda keeps a pointer to this object, so the destructor has to put the earlier
        // handler back before the object is gone.
        prev = SetMessageDlgHandler([this](const QString &t, auto, auto) {
            texts << t;
            return TModalResult::mrOk;
        });
    }
    ~Quiet() { SetMessageDlgHandler(prev); }
};

// Geometry as text, read by the sqlite3 program with the SpatiaLite module.
QString sqlite3Text(const QString &db, const QString &sql)
{
    QString out;
    // An extension is loaded per connection, so the module is loaded in the same run as the query.
    // That first SELECT prints an empty line, which trimmed() removes; columns come separated by
    // "|" and rows by line breaks.
    kvtest::runProgram("sqlite3", {db, "SELECT load_extension('mod_spatialite');", sql}, &out);
    return out.trimmed();
}

class SpatiaLite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TekKvSourceSpatiaLite::SetRetryBaseDelay(50);
        TdmSpatiaLite::SetConnectRetryDelay(10);
        db = dir.filePath("points.sqlite");
    }
    QTemporaryDir dir;
    QString db;
    Quiet quiet;
};

TEST_F(SpatiaLite, CreateListAndEpsg)
{
    TdmSpatiaLite dm;
    ASSERT_TRUE(dm.CreateInterpretationDBAndTables(db, {"points", "Odd name"}, 25832));
    QStringList names;
    dm.GetInterpretationTableNamesAndEpsg(db, names, false);
    names.sort();
    // Table names come back in lower case, each joined to its EPSG code: "Odd name" is listed as
    // "odd name=25832".
    EXPECT_EQ(names, QStringList({"odd name=25832", "points=25832"}));
    names.clear();
    dm.GetInterpretationTableNames(db, names, 4326);
    EXPECT_TRUE(names.isEmpty());
    EXPECT_EQ(dm.GetInterpretationTableEPSG(db, "POINTS"), 25832);
    EXPECT_EQ(dm.GetInterpretationTableEPSG(db, "nothere"), -1);
    EXPECT_FALSE(dm.CreateInterpretationTable(db, "points", 25832, true)); // exists
    EXPECT_EQ(sqlite3Text(db, "SELECT srid FROM geometry_columns WHERE f_table_name = 'points';"), "25832");
}

TEST_F(SpatiaLite, WriteBackIsAllOrNothing)
{
    TdmSpatiaLite dm;
    ASSERT_TRUE(dm.CreateInterpretationDBAndTables(db, {"points"}, 25832));
    TekKvSourceSpatiaLite src;
    src.SetSource(db);
    {
        auto q = src.GetQuery();
        ASSERT_TRUE(q);
        // ApplyUpdates is handed nothing but the query, so the table name behind an underscore and
        // the EPSG code travel on it as name and tag.
        q->SetName("_points");
        q->SetTag(25832);
        // The point is edited as text, and the alias keeps the name of the table's own column.
        q->SQL() << "SELECT uid, AsText(xypoint) AS xypoint, z, remark, editdate FROM points";
        q->Open();
        q->Append();
        q->SetValue("uid", "a");
        q->SetValue("xypoint", "POINT(512000.5 6200000.25)");
        q->SetValue("z", 12.5);
        q->Post();
        q->Append();
        q->SetValue("uid", "b");
        q->SetValue("xypoint", "POINT(1 2)");
        q->Post();
        EXPECT_EQ(src.ApplyUpdates(*q), 0);
        EXPECT_FALSE(src.Connection()->InTransaction());
    }
    EXPECT_EQ(sqlite3Text(db, "SELECT AsText(xypoint), ST_SRID(xypoint), z FROM points WHERE uid = 'a';"),
              "POINT(512000.5 6200000.25)|25832|12.5");
    {
        // One failing row (a duplicate key) leaves every row of the batch unwritten.
        auto q = src.GetQuery();
        q->SetName("_points");
        q->SetTag(25832);
        q->SQL() << "SELECT uid, AsText(xypoint) AS xypoint, z, remark, editdate FROM points ORDER BY uid";
        q->Open();
        // ORDER BY uid puts the cursor on "a". Its edit would succeed alone; only the appended
        // second "b" breaks the key.
        q->First();
        q->Edit();
        q->SetValue("remark", "edited");
        q->Post();
        q->Append();
        q->SetValue("uid", "b");
        q->SetValue("xypoint", "POINT(3 4)");
        q->Post();
        EXPECT_EQ(src.ApplyUpdates(*q), 1);
        // The edit and the insert both stay pending in the query after the failure, so the user's
        // changes are not lost.
        EXPECT_EQ(q->ChangeCount(), 2);
        EXPECT_FALSE(src.Connection()->InTransaction());
        EXPECT_TRUE(quiet.texts.last().startsWith("Error updating record: "));
    }
    // COUNT(remark) skips nulls: "2|0" means no third row was added and the edit of "a" was undone
    // as well.
    EXPECT_EQ(sqlite3Text(db, "SELECT COUNT(*), COUNT(remark) FROM points;"), "2|0");
    {
        auto q = src.GetQuery();
        q->SetName("_points");
        q->SetTag(25832);
        q->SQL() << "SELECT uid FROM points WHERE uid = 'b'";
        q->Open();
        q->Delete();
        EXPECT_EQ(src.ApplyUpdates(*q), 0);
    }
    src.SetOpen(false);
    EXPECT_EQ(sqlite3Text(db, "SELECT group_concat(uid) FROM points;"), "a");
}

TEST_F(SpatiaLite, LockedFileOpensOnTheThirdTry)
{
    TdmSpatiaLite dm;
    ASSERT_TRUE(dm.CreateInterpretationDB(db, true));
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(db.toUtf8().constData(), &other), SQLITE_OK);
    // The exclusive lock keeps the source's own connection from using the file until the COMMIT
    // below.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    QStringList log;
    auto prevLog = SourceContext().WriteLogLine;
    // The other program lets go during the second wait.
    SourceContext().WriteLogLine = [&](const QString &l) {
        log << l;
        if (l == "SetOpen: Waiting 100ms before next retry..." && other) {
            sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
            sqlite3_close(other);
            other = nullptr;
        }
    };
    TekKvSourceSpatiaLite src;
    src.SetSource(db);
    src.SetOpen(true);
    // The hook refers to local variables, so it must be replaced before they go out of scope.
    SourceContext().WriteLogLine = prevLog;
    EXPECT_TRUE(src.GetOpen());
    // Try 1 fails and waits 50 ms, try 2 fails and waits 100 ms while the lock is released, and
    // try 3 connects: two failure lines.
    EXPECT_EQ(log.filter("failed. Error:").size(), 2);
    EXPECT_TRUE(log.contains("SetOpen: Waiting 50ms before next retry..."));
    EXPECT_TRUE(log.contains("SetOpen: Successfully connected on try #3"));
    if (other)
        sqlite3_close(other);
}

TEST_F(SpatiaLite, MissingModuleLeavesTheSourceClosedAndRetriable)
{
    TdmSpatiaLite dm;
    ASSERT_TRUE(dm.CreateInterpretationDB(db, true));
    // The module name is shared by later connections too, hence the reset below before the second
    // attempt.
    kv::sources::SetSpatiaLiteModule("mod_nothing_here");
    TekKvSourceSpatiaLite src;
    src.SetSource(db);
    src.SetOpen(true);
    EXPECT_FALSE(src.GetOpen());
    // The file itself can be opened here; a failed module load must still not leave the connection
    // half set up.
    EXPECT_FALSE(src.Connection()->Connected());
    kv::sources::SetSpatiaLiteModule("mod_spatialite");
    src.SetOpen(true);
    EXPECT_TRUE(src.GetOpen());
}

TEST_F(SpatiaLite, ReplacePointsRollsBackEveryTable)
{
    const QString srcDb = dir.filePath("source.sqlite");
    TdmSpatiaLite dm;
    ASSERT_TRUE(dm.CreateInterpretationDBAndTables(srcDb, {"t1", "t2"}, 25832));
    ASSERT_TRUE(dm.CreateInterpretationDBAndTables(db, {"t1", "t2"}, 25832));
    // Writes n points on the diagonal, 10 apart, with keys made of the prefix and a counter:
    // offset 1000 and n = 5 give (1000 1000) to (1040 1040).
    auto fill = [&](const QString &file, const QString &table, const QString &prefix, int n, int offset = 0) {
        TSqlConnection c;
        c.SetDatabaseName(file);
        // Must be set before Open, because GeomFromText in the insert comes from the module.
        c.AfterConnect = [](TSqlConnection &cc) { kv::sources::LoadSpatiaLite(cc); };
        c.Open();
        for (int i = 0; i < n; ++i)
            c.ExecSQL(
                "INSERT INTO \"" + table + "\" (uid, z, xypoint) VALUES (:u, :z, GeomFromText(:p, 25832))",
                {{"u", prefix + QString::number(i)}, {"z", i}, {"p", QString("POINT(%1 %1)").arg(offset + i * 10)}});
    };
    fill(srcDb, "t1", "s", 5);
    fill(srcDb, "t2", "s", 5);
    fill(db, "t1", "d", 5);
    fill(db, "t2", "s", 5, 1000); // the same keys outside the area: the insert into t2 fails
    // Of the points at 0, 10, 20, 30 and 40 the first three lie inside this box.
    const QString area = "MbrWithin(xypoint, BuildMbr(-1, -1, 25, 25))";
    QString summary;
    EXPECT_FALSE(dm.ReplacePoints(srcDb, db, area, {"t1", "t2"}, &summary));
    // The deletions in t1 are undone too.
    EXPECT_EQ(sqlite3Text(db, "SELECT group_concat(uid) FROM (SELECT uid FROM t1 ORDER BY uid);"), "d0,d1,d2,d3,d4");
    // A condition that matches nothing: 0 and 0 for every table, committed.
    EXPECT_TRUE(dm.ReplacePoints(srcDb, db, "z > 1000", {"t1"}, &summary));
    EXPECT_TRUE(summary.contains("t1: deleted = 0, inserted = 0"));
    EXPECT_TRUE(dm.ReplacePoints(srcDb, db, area, {"t1"}, &summary));
    // d0 to d2 lay in the area and gave way to s0 to s2; d3 and d4 at 30 and 40 were left alone.
    EXPECT_EQ(sqlite3Text(db, "SELECT group_concat(uid) FROM (SELECT uid FROM t1 ORDER BY uid);"), "d3,d4,s0,s1,s2");
    // A condition that carries a second statement raises, whereas the failing insert above only
    // gave false.
    EXPECT_THROW(dm.ReplacePoints(srcDb, db, "1=1; DROP TABLE t1", {"t1"}), kv::EKvError);
}

TEST_F(SpatiaLite, ConvertsAPointDatabase)
{
    // A point database the system wrote in place of an Access file.
    const QString mdb = dir.filePath("points_src.sqlite");
    {
        TSqlConnection c;
        c.SetDatabaseName(mdb);
        c.Open();
        c.ExecSQL("CREATE TABLE Points1 (UID TEXT, X DOUBLE, Y DOUBLE, Z DOUBLE, Remark TEXT)");
        c.ExecSQL(
            "INSERT INTO Points1 VALUES ('p1', 512000.123456789, 6200000.5, 10, 'first'), ('p2', 1, 2, NULL, NULL)");
        // Without a Y column this table is not taken for a point table and stays out of TableList.
        c.ExecSQL("CREATE TABLE NotPoints (UID TEXT, X DOUBLE)");
    }
    TekKvSourceAccess src;
    src.SetSource(mdb);
    SpatiaLiteUpdateHelper helper(&src, 25832, dir.filePath("converted.sqlite"));
    ASSERT_TRUE(helper.CreateSpatiaLiteWithData());
    EXPECT_EQ(helper.TableList(), QStringList{"Points1"});
    const QString out = dir.filePath("converted.sqlite");
    // AsText writes six decimals at most, so 512000.123456789 shows as 512000.123457. Null z and
    // remark stay null and print as nothing, and selected is filled with 0.
    EXPECT_EQ(sqlite3Text(out, "SELECT uid, AsText(xypoint), z, remark, selected FROM Points1 ORDER BY uid;"),
              "p1|POINT(512000.123457 6200000.5)|10.0|first|0\np2|POINT(1 2)|||0");
}

} // namespace
