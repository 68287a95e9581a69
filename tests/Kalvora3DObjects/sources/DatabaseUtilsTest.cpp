// Database utilities on SQLite files, the quality levels of borehole
// databases, and SQL injection through names and WHERE texts.
#include "TestUtils.h"
#include "kvDatabaseUtils.h"
#include "kvJupiterFixture.h"
#include "kvSQLDialects.h"
#include "kvSourceADO.h"
#include "kvSqlConnection.h"
#include "kvUserQuestion.h"
#include "qmProgress.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <map>

namespace {

// Runs the utilities on SQLite files made in temporary directories and reads the outcome back
// through a TSqlConnection: splitting wide tables, importing CSV files, grading boreholes, adding
// key and author columns, and refusing SQL hidden in names. Answer stands in for the user: while
// it lives it takes the place of the shared message handler, keeps the texts shown and returns one
// fixed reply. Its destructor puts the former handler back, so instances must end in the reverse
// order of their making. makeJupiter writes the borehole database that the later tests work on.
struct Answer
{
    TMessageDlgHandler prev;
    QStringList texts;
    TModalResult reply;
    explicit Answer(TModalResult r = TModalResult::mrOk) : reply(r)
    {
        // The handler holds a pointer to this object, so the object must stay in place, uncopied,
        // until its destructor has run.
        prev = SetMessageDlgHandler([this](const QString &t, auto, auto) {
            texts << t;
            return reply;
        });
    }
    ~Answer() { SetMessageDlgHandler(prev); }
};

// EXPECT is used because ASSERT cannot leave a function that returns a value; a failed load is
// recorded and the path still returned. The local connection is gone by then, so callers open the
// file afresh.
QString makeJupiter(const QTemporaryDir &dir)
{
    const QString path = dir.filePath("jupiter.sqlite");
    TSqlConnection c;
    c.SetDatabaseName(path);
    c.Open();
    QString err;
    EXPECT_TRUE(kvtest::jupiter::load(c.Database(), kvtest::jupiter::Engine::SQLite, &err)) << err.toStdString();
    return path;
}

TEST(DatabaseUtils, ReduceLengthAndTableSplit)
{
    // 255 characters is the longest text left alone; 256 is cut to 253, not to 255.
    QString t(255, 'a');
    EXPECT_FALSE(TKalvoraDatabaseUtils::ReduceLength(t, false));
    EXPECT_EQ(t.size(), 255);
    t = QString(256, 'a');
    EXPECT_TRUE(TKalvoraDatabaseUtils::ReduceLength(t, false));
    EXPECT_EQ(t.size(), 253);

    QTemporaryDir dir;
    TKalvoraDatabaseUtils::CreateAccessDatabase(dir.path(), "wide.sqlite");
    {
        Answer a;
        EXPECT_THROW(TKalvoraDatabaseUtils::CreateAccessDatabase(dir.path(), "wide.sqlite"), kv::EKvError);
        EXPECT_EQ(a.texts.size(), 1); // the error reached the user too
    }
    // The key column comes on top of the 250 per table and is repeated in each: 600 columns make
    // 250 + 250 + 100, hence tables of 251, 251 and 101 fields, and 250 columns still fit in one.
    for (int extra : {600, 250}) {
        QStringList names{"Sort_Order_"}, types{" INTEGER"};
        for (int i = 0; i < extra; ++i) {
            names << QString("c%1").arg(i);
            types << " DOUBLE";
        }
        int count = 0;
        const QString base = QString("T%1_").arg(extra);
        TKalvoraDatabaseUtils::CreateTablesInAccessDatabase(dir.path(), "wide.sqlite", base, names, types, 250,
                                                            "Sort_Order_", count);
        TSqlConnection c;
        c.SetDatabaseName(dir.filePath("wide.sqlite"));
        c.Open();
        if (extra == 600) {
            ASSERT_EQ(count, 3);
            EXPECT_EQ(c.GetFieldNames(base + "1").size(), 251);
            EXPECT_EQ(c.GetFieldNames(base + "2").size(), 251);
            EXPECT_EQ(c.GetFieldNames(base + "3").size(), 101);
            EXPECT_EQ(c.GetFieldNames(base + "3").first(), "Sort_Order_");
        } else {
            EXPECT_EQ(count, 1);
        }
    }
}

TEST(DatabaseUtils, ImportCommitsEvery5000RowsAndBindsNulls)
{
    QTemporaryDir dir;
    TKalvoraDatabaseUtils::CreateAccessDatabase(dir.path(), "imp.sqlite");
    TKalvoraDatabaseUtils::CreateTableInAccessDatabase(dir.path(), "imp.sqlite", "Table1", {"ID", "X", "NAME", "WHEN"},
                                                       {" INTEGER", " DOUBLE", " VARCHAR(60)", " DATETIME"}, true,
                                                       true);
    QByteArray csv = "ID;X;NAME;WHEN\n";
    for (int i = 1; i <= 12000; ++i)
        csv += QByteArray::number(i) + ";" + QByteArray::number(i) + ",5;n" + QByteArray::number(i) + ";2020-01-02\n";
    // Row 12001 has empty fields and row 12002 stops after its second; both must give nulls for
    // what is lacking.
    csv += "12001;;;\n12002;7,25\n";
    kvtest::writeFile(dir.filePath("data.csv"), csv);
    QStringList log;
    auto prevLog = SourceContext().WriteLogLine;
    SourceContext().WriteLogLine = [&](const QString &l) { log << l; };
    TKalvoraDatabaseUtils::ImportCSVFileToAccess(dir.path(), "data", "imp.sqlite", "Table1", ";", ",",
                                                 {" INTEGER", " DOUBLE", " VARCHAR(60)", " DATETIME"});
    // The lambda refers to the local log, so the former writer must be back before this test ends.
    SourceContext().WriteLogLine = prevLog;
    // 12002 rows hold two full blocks of 5000, so the message comes twice; the last 2002 rows add
    // none.
    EXPECT_EQ(log.filter("Processed").size(), 2);
    EXPECT_TRUE(log.contains("Insert start"));
    // A successful import deletes its CSV file.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("data.csv")));
    TSqlConnection c;
    c.SetDatabaseName(dir.filePath("imp.sqlite"));
    c.Open();
    auto q = c.OpenQuery("SELECT COUNT(*), SUM(X) FROM Table1");
    EXPECT_EQ(q->AsInteger(0), 12002);
    auto n = c.OpenQuery("SELECT X, NAME, \"WHEN\" FROM Table1 WHERE ID IN (12001, 12002) ORDER BY ID");
    EXPECT_TRUE(n->IsNull(0));
    EXPECT_TRUE(n->IsNull(1));
    n->Next();
    EXPECT_DOUBLE_EQ(n->AsFloat(0), 7.25);
    EXPECT_TRUE(n->IsNull(2));

    // A value that does not convert: nothing of that file stays.
    kvtest::writeFile(dir.filePath("bad.csv"), "ID;X;NAME;WHEN\n20001;1;a;\n20002;abc;b;\n");
    // Row 20001 converts and 20002 does not; the count of 0 below shows that the good row does not
    // stay either.
    EXPECT_THROW(TKalvoraDatabaseUtils::ImportCSVFileToAccess(dir.path(), "bad", "imp.sqlite", "Table1", ";", ".",
                                                              {" INTEGER", " DOUBLE", " VARCHAR(60)", " DATETIME"}),
                 EConvertError);
    EXPECT_EQ(c.OpenQuery("SELECT COUNT(*) FROM Table1 WHERE ID > 20000")->AsInteger(0), 0);
}

// The import's progress: shown for a file of more than 250 lines, with the
// file and its line count, and hidden when the import ends, also by a failure.
TEST(DatabaseUtils, ImportProgressIsShownForLargeFilesAndHiddenAfterAFailure)
{
    QTemporaryDir dir;
    TKalvoraDatabaseUtils::CreateAccessDatabase(dir.path(), "imp.sqlite");
    TKalvoraDatabaseUtils::CreateTableInAccessDatabase(dir.path(), "imp.sqlite", "Table1", {"ID", "X"},
                                                       {" INTEGER", " DOUBLE"}, true, false);
    // Rows counts data rows, so the file has Rows + 1 lines: 249 gives 250 lines and no progress,
    // 250 gives 251 and progress.
    const struct
    {
        int Rows;
        bool Bad; // the last row does not convert
        bool Shown;
    } cases[] = {{300, true, true}, {249, true, false}, {250, false, true}}; // the header is a line
    int id = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Rows);
        QByteArray csv = "ID;X\n";
        for (int i = 1; i < c.Rows; ++i)
            csv += QByteArray::number(++id) + ";" + QByteArray::number(i) + "\n";
        csv += QByteArray::number(++id) + (c.Bad ? ";abc\n" : ";1\n");
        kvtest::writeFile(dir.filePath("part.csv"), csv);
        // The progress object is shared, so it is reset first; otherwise the text and counts of an
        // earlier case could pass for this one's.
        fProgress->Initialize(QStringLiteral("before"), 0, 0, false, false);
        try {
            TKalvoraDatabaseUtils::ImportCSVFileToAccess(dir.path(), "part", "imp.sqlite", "Table1", ";", ".",
                                                         {" INTEGER", " DOUBLE"});
            // Reached only without an exception: together with the check in the catch block it
            // demands that a bad file throws and a good one does not.
            EXPECT_FALSE(c.Bad);
        } catch (const EConvertError &) {
            EXPECT_TRUE(c.Bad);
        }
        EXPECT_FALSE(fProgress->IsShowing());
        EXPECT_EQ(fProgress->ShowProgress(), c.Shown);
        if (c.Shown) {
            EXPECT_EQ(fProgress->Text(),
                      QStringLiteral("Importing file ") + QDir::toNativeSeparators(dir.filePath("part.csv")));
            EXPECT_EQ(fProgress->TotalCount(), c.Rows + 1);
            EXPECT_EQ(fProgress->UpdateInterval(), 1000);
            EXPECT_FALSE(fProgress->StopEnabled());
        }
    }
}

TEST(DatabaseUtils, QualityLevelsOfBoreholes)
{
    QTemporaryDir dir;
    const QString path = makeJupiter(dir);
    {
        Answer a;
        ASSERT_TRUE(TKalvoraDatabaseUtils::UpdateJupiterWithQuality(path)) << a.texts.join("\n").toStdString();
        ASSERT_EQ(a.texts.size(), 1);
        EXPECT_TRUE(a.texts[0].startsWith("Well Qualities added to the BOREHOLE table.\nQuality 0: "));
    }
    const auto expected = kvtest::jupiter::expectedQualityLevels(true);
    const auto ungrouped = kvtest::jupiter::expectedQualityLevels(false);
    TSqlConnection c;
    c.SetDatabaseName(path);
    c.Open();
    auto q = c.OpenQuery("SELECT BOREHOLEID, QUALITY_LOCATION, QUALITY_DATA, QUALITY_SUM FROM BOREHOLE");
    int differs = 0;
    for (q->First(); !q->Eof(); q->Next()) {
        const auto &e = expected.at(q->AsInteger(0));
        EXPECT_EQ(q->AsInteger(1), e.first) << q->AsInteger(0);
        EXPECT_EQ(q->AsInteger(2), e.second) << q->AsInteger(0);
        // QUALITY_SUM is the smaller of the two levels, not their total: 3 and 5 give 3.
        EXPECT_EQ(q->AsInteger(3), std::min(e.first, e.second));
        // Counts the boreholes where the grouped and ungrouped rules disagree; with none, the
        // checks above could not tell the two apart.
        differs += ungrouped.at(q->AsInteger(0)).second != e.second;
    }
    EXPECT_GT(differs, 0) << "the fixture must hold boreholes that the ungrouped rule would raise to 5";
    // A second run asks before it overwrites; No leaves the database alone.
    Answer no(TModalResult::mrNo);
    EXPECT_FALSE(TKalvoraDatabaseUtils::UpdateJupiterWithQuality(path));
    // ".FDB" in capitals is a Firebird database too.
    EXPECT_FALSE(TKalvoraDatabaseUtils::UpdateJupiterWithQuality(dir.filePath("missing.FDB")));
}

TEST(DatabaseUtils, GuidKeyAndAuthorColumnsAreAllOrNothing)
{
    QTemporaryDir dir;
    const QString path = makeJupiter(dir);
    TSqlConnection c;
    c.SetDatabaseName(path);
    c.Open();
    c.ExecSQL("CREATE TABLE points (ID INTEGER PRIMARY KEY, X DOUBLE, Y DOUBLE)");
    c.ExecSQL("INSERT INTO points VALUES (1, 1.5, 2), (2, 3, 4), (3, 5, 6)");
    // Closed so that this connection keeps nothing open on the file while the upgrade works on it;
    // reopened to read the result.
    c.Close();
    // The table was created as points: the name is matched without regard to case.
    ASSERT_TRUE(TKalvoraDatabaseUtils::UpdateDBWithGUIDField("POINTS", path));
    EXPECT_TRUE(QFileInfo::exists(path + ".Backup_1"));
    c.Open();
    auto q = c.OpenQuery("SELECT ID, UID, ImportDescription FROM points ORDER BY ID");
    ASSERT_EQ(q->RecordCount(), 3);
    EXPECT_TRUE(QUuid::fromString(q->AsString(1)).isNull() == false);
    EXPECT_EQ(c.OpenQuery("SELECT COUNT(DISTINCT UID) FROM points")->AsInteger(0), 3);
    // The key has moved from ID to UID: pk = 1 marks the first column of the primary key.
    auto pk = c.OpenQuery("SELECT name FROM pragma_table_info('points') WHERE pk = 1");
    EXPECT_EQ(pk->AsString(0), "UID");
    c.Close();
    // A second upgrade fails (UID exists) and changes nothing.
    {
        Answer a;
        EXPECT_FALSE(TKalvoraDatabaseUtils::UpdateDBWithGUIDField("points", path));
    }
    ASSERT_TRUE(TKalvoraDatabaseUtils::UpdateDBWithAuthorAndEditDate("points", path));
    {
        Answer a;
        EXPECT_FALSE(TKalvoraDatabaseUtils::UpdateDBWithAuthorAndEditDate("points", path)); // Author exists
    }
    c.Open();
    const QStringList cols = c.GetFieldNames("points");
    // Exactly one of each: the failed second call has not added a column again.
    EXPECT_EQ(cols.filter("Author").size(), 1);
    EXPECT_EQ(cols.filter("EditDate").size(), 1);
}

TEST(SqlInjection, NamesAndWhereTextsFromAProjectChangeNothing)
{
    QTemporaryDir dir;
    const QString path = makeJupiter(dir);
    // Gives one "table=rows" text per table and the column count of BOREHOLE, through a new
    // connection each time, so a dropped table, a deleted row or a column added to BOREHOLE makes
    // the lists differ.
    auto counts = [&]() {
        TSqlConnection c;
        c.SetDatabaseName(path);
        c.Open();
        QStringList out;
        for (const QString &t : c.GetTableNames())
            out << t + "=" + c.OpenQuery("SELECT COUNT(*) FROM \"" + t + "\"")->AsString(0);
        out << "cols=" + QString::number(c.GetFieldNames("BOREHOLE").size());
        return out;
    };
    const QStringList before = counts();
    // Each begins with a real table name and then tries to leave it: with a bare semicolon, a
    // closing double quote, a comment or a closing bracket, so that no single style of quoting is
    // the only one tried.
    const QStringList evil = {"BOREHOLE; DROP TABLE SCREEN", "BOREHOLE\"; DELETE FROM SCREEN; --",
                              "BOREHOLE -- comment", "BOREHOLE]; DELETE FROM SCREEN"};
    Answer a;
    TekKvSourceAccess src;
    src.SetSource(path);
    for (const QString &name : evil) {
        QStringList fields;
        src.GetFieldNames(fields, name);
        EXPECT_TRUE(fields.isEmpty()) << name.toStdString();
        EXPECT_EQ(DS_GetMaxFieldInt(&src, name, "BOREHOLEID"), 0) << name.toStdString();
        EXPECT_FALSE(TKalvoraDatabaseUtils::UpdateDBWithAuthorAndEditDate(name, path)) << name.toStdString();
        EXPECT_FALSE(TKalvoraDatabaseUtils::UpdateDBWithGUIDField(name, path)) << name.toStdString();
    }
    EXPECT_EQ(DS_GetMaxFieldInt(&src, "BOREHOLE", "BOREHOLEID) FROM BOREHOLE; DELETE FROM SCREEN; --"), 0);
    // A table name that exists in another case is quoted, not refused.
    EXPECT_EQ(DS_GetMaxFieldInt(&src, "borehole", "BOREHOLEID"), 300);
    // WHERE texts: refused before they reach the database, and run read-only when accepted.
    QStringList where;
    EXPECT_THROW(SQLAddWhereText(where, "1=1; DELETE FROM BOREHOLE", true), ESourceError);
    std::unique_ptr<TSqlQuery> q;
    QStringList *sql = nullptr;
    // sql is set to point at the text lines of q, so it must not be used once q is reset.
    ASSERT_TRUE(GetSourceQuery(&src, q, sql, true));
    *sql << "DELETE FROM BOREHOLE WHERE";
    // This condition is harmless and is accepted, so it is the read-only query alone that stops
    // the DELETE.
    SQLAddWhereText(*sql, "BOREHOLEID > 0", false);
    EXPECT_THROW(ExecSourceQuery(q.get()), ESQLError);
    src.SetOpen(false);
    q.reset();
    EXPECT_EQ(counts(), before);
}

} // namespace
