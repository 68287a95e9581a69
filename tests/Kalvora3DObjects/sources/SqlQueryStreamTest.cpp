// Forward-only SQLite reads hand out their rows while a thread of the query
// still steps the statement: the rows and values are those of a read at
// once (and of the sqlite3 program), an error of a later step is raised
// where the cursor reaches it, closing or freeing the query mid-read stops
// the thread, the connection serves other statements meanwhile, and what
// cannot stream is read at once.
#include "kvSqlConnection.h"
#include "TestUtils.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

constexpr int kRows = 10000; // a little over two blocks of rows

class SqlQueryStream : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FDir.isValid());
        FFile = FDir.filePath("wells.sqlite");
        // The database is written by the sqlite3 program: keys repeating in
        // runs, NULLs, texts, dates with and without a time of day, a text
        // that is no date, blobs and integers beyond 32 bits in late rows.
        const QString script =
            QStringLiteral("CREATE TABLE L (K VARCHAR(20), N INTEGER, T NUMERIC(8,2), R VARCHAR(10), "
                           "D DATE, W DATETIME, B BLOB, Z INTEGER);"
                           "WITH RECURSIVE c(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                           "INSERT INTO L SELECT 'B' || (x / 7), x, CASE WHEN x % 11 = 0 THEN NULL "
                           "WHEN x % 2 = 0 THEN x / 4 ELSE x / 4.0 END, "
                           "CASE x % 5 WHEN 0 THEN NULL WHEN 1 THEN 'ML' WHEN 2 THEN 'DS' "
                           "ELSE 'R' || (x % 13) END, "
                           "CASE WHEN x % 17 = 0 THEN NULL WHEN x % 101 = 0 THEN 'not a date' "
                           "ELSE date('2001-01-01', '+' || (x % 3000) || ' days') END, "
                           "datetime('2010-03-04 05:06:07', '+' || x || ' minutes'), "
                           "CASE WHEN x % 9 = 0 THEN randomblob(x % 5) ELSE NULL END, "
                           "CASE WHEN x > 9000 THEN 5000000000 + x ELSE x END FROM c;")
                .arg(kRows - 1);
        ASSERT_EQ(Sqlite3({FFile, script}), QString());
        FConn.SetDatabaseName(FFile);
        FConn.SetReadOnly(true);
        FConn.Open();
    }

    // Runs the sqlite3 program; answers its output.
    static QString Sqlite3(const QStringList &AArguments)
    {
        QProcess p;
        p.start(QStringLiteral("sqlite3"), AArguments);
        EXPECT_TRUE(p.waitForFinished(60000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // AFirstStepAhead: a streamed read takes its first step on its thread too.
    std::unique_ptr<TSqlQuery> Open(const QString &ASQL, bool AForward, bool AFirstStepAhead = false)
    {
        auto q = FConn.NewQuery();
        q->SQL() << ASQL;
        q->SetUnidirectional(AForward);
        q->SetFirstStepAhead(AFirstStepAhead);
        q->Open();
        return q;
    }

    QTemporaryDir FDir;
    QString FFile;
    TSqlConnection FConn;
};

const QString kSelect = QStringLiteral("SELECT K, N, T, R, D, W, B, Z, N * 2 AS E FROM L ORDER BY K, N");

TEST_F(SqlQueryStream, RowsAndValuesAreThoseOfAReadAtOnce)
{
    for (const bool firstStepAhead : {false, true}) {
        SCOPED_TRACE(firstStepAhead ? "first step on the thread" : "first step in Open");
        const auto full = Open(kSelect, false);
        const auto streamed = Open(kSelect, true, firstStepAhead);
        ASSERT_FALSE(full->Streaming());
        ASSERT_TRUE(streamed->Streaming());
        ASSERT_EQ(streamed->FieldCount(), full->FieldCount());
        for (int i = 0; i < full->FieldCount(); ++i) {
            EXPECT_EQ(streamed->FieldDefs()[size_t(i)].Name, full->FieldDefs()[size_t(i)].Name);
            // Z holds values beyond 32 bits only in late rows: the full read
            // alone has seen them when it hands out the first row.
            if (full->FieldDefs()[size_t(i)].Name != QLatin1String("Z"))
                EXPECT_EQ(streamed->FieldDefs()[size_t(i)].DataType, full->FieldDefs()[size_t(i)].DataType) << i;
        }
        EXPECT_EQ(full->FieldDefs()[7].DataType, TFieldType::ftLargeint);
        EXPECT_EQ(streamed->FieldDefs()[7].DataType, TFieldType::ftInteger);
        qint64 rows = 0;
        for (; !full->Eof(); full->Next(), streamed->Next(), ++rows) {
            ASSERT_FALSE(streamed->Eof()) << rows;
            EXPECT_EQ(streamed->RecNo(), full->RecNo());
            for (int i = 0; i < full->FieldCount(); ++i) {
                SCOPED_TRACE(testing::Message() << "row " << rows << " field " << i);
                ASSERT_EQ(streamed->IsNull(i), full->IsNull(i));
                EXPECT_EQ(streamed->AsString(i), full->AsString(i));
                const int type = full->Value(i).typeId();
                if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double) {
                    EXPECT_EQ(streamed->AsFloat(i), full->AsFloat(i));
                    EXPECT_EQ(streamed->AsLargeInt(i), full->AsLargeInt(i));
                }
                if (i != 7)
                    EXPECT_EQ(streamed->Value(i), full->Value(i));
                if (full->Value(i).typeId() == QMetaType::QDateTime)
                    EXPECT_EQ(streamed->AsDateTime(i), full->AsDateTime(i));
            }
        }
        EXPECT_TRUE(streamed->Eof());
        EXPECT_EQ(rows, kRows);
        EXPECT_EQ(streamed->RecordCount(), kRows);
    }
}

TEST_F(SqlQueryStream, AFirstStepOnTheThreadGivesItsFieldsAndErrorsWhenAsked)
{
    // An aggregate does all its work in its first step: Open leaves it to
    // the thread, and the fields and the row come once it is taken.
    const auto extent = Open(QStringLiteral("SELECT MIN(N) AS MINX, MAX(N) AS MAXX FROM L"), true, true);
    ASSERT_TRUE(extent->Streaming());
    extent->WaitForReadAhead();
    ASSERT_EQ(extent->FieldCount(), 2);
    EXPECT_EQ(extent->FindFieldIndex(QStringLiteral("MAXX")), 1);
    EXPECT_EQ(extent->RecordCount(), 1);
    ASSERT_FALSE(extent->Eof());
    EXPECT_EQ(extent->AsInteger(1), kRows - 1);
    extent->Next();
    EXPECT_TRUE(extent->Eof());
    // No rows: the fields still come.
    const auto none = Open(QStringLiteral("SELECT K, N FROM L WHERE N < 0"), true, true);
    EXPECT_EQ(none->FieldCount(), 2);
    EXPECT_TRUE(none->Eof());
    // A first step that fails is raised, with the message of a read at once,
    // by the first call that needs the step (not by Open), and again after.
    const QString failing = QStringLiteral("SELECT abs(-9223372036854775807 - 1) AS X FROM L");
    QString fullMessage;
    try {
        Open(failing, false);
        ADD_FAILURE() << "the read at once raises";
    } catch (const ESQLError &e) {
        fullMessage = e.Message();
    }
    ASSERT_FALSE(fullMessage.isEmpty());
    for (const auto &ask : std::vector<std::function<void(TSqlQuery &)>>{[](TSqlQuery &q) { q.FieldDefs(); },
                                                                         [](TSqlQuery &q) { q.Eof(); },
                                                                         [](TSqlQuery &q) { q.WaitForReadAhead(); }}) {
        std::unique_ptr<TSqlQuery> q;
        ASSERT_NO_THROW(q = Open(failing, true, true));
        try {
            ask(*q);
            ADD_FAILURE() << "the first step's error is raised";
        } catch (const ESQLError &e) {
            EXPECT_EQ(e.Message(), fullMessage);
        }
        EXPECT_THROW(q->FieldDefs(), ESQLError);
    }
}

TEST_F(SqlQueryStream, TextsAreThoseTheSqlite3ProgramGives)
{
    const QString sql = QStringLiteral("SELECT K, R, D, W FROM L ORDER BY K, N");
    const QStringList lines = Sqlite3({QStringLiteral("-separator"), QStringLiteral("|"), QStringLiteral("-nullvalue"),
                                       QStringLiteral("<null>"), FFile, sql})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), kRows);
    const auto q = Open(sql, true);
    int row = 0;
    for (; !q->Eof(); q->Next(), ++row) {
        ASSERT_LT(row, lines.size());
        const QStringList theirs = lines[row].split(QLatin1Char('|'));
        ASSERT_EQ(theirs.size(), 4) << row;
        for (int i = 0; i < 4; ++i) {
            // Date-time texts read as local date-times, other texts as they are.
            const QVariant v = q->Value(i);
            const QString ours = q->IsNull(i) ? QStringLiteral("<null>")
                                 : v.typeId() != QMetaType::QDateTime
                                     ? q->AsString(i)
                                     : v.toDateTime().toString(i == 2 ? QStringLiteral("yyyy-MM-dd")
                                                                      : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            EXPECT_EQ(ours, theirs[i]) << row << ":" << i;
        }
    }
    EXPECT_EQ(row, kRows);
}

TEST_F(SqlQueryStream, NumbersAndBlobsAreThoseTheSqlite3ProgramGives)
{
    // The program prints each value with its storage class: integers (those
    // beyond 32 bits too), reals to the last digit and blobs in hex, for a
    // streamed read and for one at once alike.
    const QStringList lines =
        Sqlite3({QStringLiteral("-separator"), QStringLiteral("|"), FFile,
                 QStringLiteral("SELECT typeof(T), printf('%.17g', T), Z, typeof(B), hex(B), N * 2 FROM L ORDER BY "
                                "K, N")})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), kRows);
    for (const bool forward : {true, false}) {
        SCOPED_TRACE(forward ? "streamed" : "at once");
        const auto q = Open(QStringLiteral("SELECT T, Z, B, N * 2 FROM L ORDER BY K, N"), forward);
        ASSERT_EQ(q->Streaming(), forward);
        int row = 0;
        for (; !q->Eof(); q->Next(), ++row) {
            ASSERT_LT(row, lines.size());
            const QStringList theirs = lines[row].split(QLatin1Char('|'));
            ASSERT_EQ(theirs.size(), 6) << row;
            ASSERT_EQ(q->IsNull(0), theirs[0] == QLatin1String("null")) << row;
            if (!q->IsNull(0))
                EXPECT_EQ(q->AsFloat(0), theirs[1].toDouble()) << row;
            EXPECT_EQ(q->AsLargeInt(1), theirs[2].toLongLong()) << row;
            ASSERT_EQ(q->IsNull(2), theirs[3] == QLatin1String("null")) << row;
            if (!q->IsNull(2))
                EXPECT_EQ(QString::fromLatin1(q->Value(2).toByteArray().toHex().toUpper()), theirs[4]) << row;
            EXPECT_EQ(q->AsLargeInt(3), theirs[5].toLongLong()) << row;
        }
        EXPECT_EQ(row, kRows);
    }
}

TEST_F(SqlQueryStream, AStepErrorIsRaisedWhereTheCursorReachesIt)
{
    // abs() of the smallest integer fails as the statement steps on row 6000
    // (the table's rows in the order they were written).
    const QString sql = QStringLiteral("SELECT N, CASE WHEN N = 6000 THEN abs(-9223372036854775807 - 1) ELSE N END "
                                       "FROM L");
    QString fullMessage;
    try {
        Open(sql, false);
        ADD_FAILURE() << "the read at once raises";
    } catch (const ESQLError &e) {
        fullMessage = e.Message();
    }
    ASSERT_FALSE(fullMessage.isEmpty());
    const auto q = Open(sql, true);
    ASSERT_TRUE(q->Streaming());
    int row = 0;
    try {
        for (; !q->Eof(); q->Next(), ++row)
            ASSERT_EQ(q->AsInteger(1), row);
        ADD_FAILURE() << "the streamed read raises";
    } catch (const ESQLError &e) {
        EXPECT_EQ(e.Message(), fullMessage);
    }
    EXPECT_EQ(row, 6000);
    // The cursor stays where the error is: asking again raises again.
    EXPECT_THROW(q->Eof(), ESQLError);
}

TEST_F(SqlQueryStream, ClosingOrFreeingMidReadStopsTheRead)
{
    // Rows without end, and a row that takes SQLite very long to reach: the
    // read stops either way, at once.
    const QString endless =
        QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c");
    const QString slow = endless + QStringLiteral(" WHERE x = 1 OR x > 4000000000000");
    QElapsedTimer timer;
    timer.start();
    {
        auto q = Open(endless, true);
        for (int i = 0; i < 20000; ++i, q->Next())
            ASSERT_EQ(q->AsInteger(0), i + 1);
        EXPECT_GE(q->RecordCount(), 20000);
        q->Close();
        EXPECT_FALSE(q->Active());
        EXPECT_FALSE(q->Streaming());
        // The query opens again after its read was stopped.
        q->SQL().clear();
        q->SQL() << QStringLiteral("SELECT COUNT(*) FROM L");
        q->Open();
        EXPECT_EQ(q->AsInteger(0), kRows);
    }
    {
        auto q = Open(slow, true);
        EXPECT_EQ(q->AsInteger(0), 1);
    } // freed while SQLite steps towards the second row
    // Either read alone would go on for hours.
    EXPECT_LT(timer.elapsed(), 120000 * kvtest::timeFactor());
}

TEST_F(SqlQueryStream, TheConnectionServesOtherStatementsMeanwhile)
{
    const auto q = Open(kSelect, true);
    ASSERT_TRUE(q->Streaming());
    const auto symbols = Open(QStringLiteral("SELECT DISTINCT R FROM L WHERE R IS NOT NULL ORDER BY R"), false);
    EXPECT_EQ(symbols->RecordCount(), 15);
    const auto extent = Open(QStringLiteral("SELECT MIN(N), MAX(N) FROM L"), false);
    EXPECT_EQ(extent->AsInteger(1), kRows - 1);
    int rows = 0;
    for (; !q->Eof(); q->Next())
        ++rows;
    EXPECT_EQ(rows, kRows);
}

TEST_F(SqlQueryStream, ForwardOnlyRules)
{
    const auto q = Open(kSelect, true);
    // Within the first block of rows the cursor may go back to the start.
    for (int i = 0; i < 10; ++i)
        q->Next();
    q->First();
    EXPECT_EQ(q->AsInteger(1), 0);
    EXPECT_FALSE(q->CanModify());
    q->SetCachedUpdates(true);
    EXPECT_THROW(q->Edit(), EDatabaseError);
    for (int i = 0; i < 5000; ++i)
        q->Next();
    EXPECT_THROW(q->First(), EDatabaseError);
    EXPECT_THROW(q->SetRecNo(10), EDatabaseError);
    const qint64 at = q->RecNo();
    q->Last();
    EXPECT_GT(q->RecNo(), at);
    EXPECT_EQ(q->RecNo(), kRows - 1);
    EXPECT_EQ(q->RecordCount(), kRows);
}

TEST_F(SqlQueryStream, WhatCannotStreamIsReadAtOnce)
{
    // Parameters go the driver's way.
    auto q = FConn.NewQuery();
    q->SQL() << QStringLiteral("SELECT N FROM L WHERE N < :n");
    q->Params().push_back({QStringLiteral("n"), 10});
    q->SetUnidirectional(true);
    q->Open();
    EXPECT_FALSE(q->Streaming());
    EXPECT_EQ(q->RecordCount(), 10);
    // A database in memory has no file another connection could read.
    TSqlConnection memory;
    memory.SetDatabaseName(QStringLiteral(":memory:"));
    memory.Open();
    memory.ExecSQL(QStringLiteral("CREATE TABLE M (A)"));
    memory.ExecSQL(QStringLiteral("INSERT INTO M VALUES (1), (2)"));
    auto m = memory.NewQuery();
    m->SQL() << QStringLiteral("SELECT A FROM M");
    m->SetUnidirectional(true);
    m->Open();
    EXPECT_FALSE(m->Streaming());
    EXPECT_EQ(m->RecordCount(), 2);
    // Uncommitted rows are seen by the connection that wrote them only.
    TSqlConnection writer;
    writer.SetDatabaseName(FFile);
    writer.Open();
    writer.StartTransaction();
    writer.ExecSQL(QStringLiteral("INSERT INTO L (K, N) VALUES ('new', -1)"));
    auto w = writer.NewQuery();
    w->SQL() << QStringLiteral("SELECT N FROM L WHERE K = 'new'");
    w->SetUnidirectional(true);
    w->Open();
    EXPECT_FALSE(w->Streaming());
    EXPECT_EQ(w->RecordCount(), 1);
    w.reset();
    writer.Rollback();
    // An empty result streams and ends at once.
    const auto none = Open(QStringLiteral("SELECT N FROM L WHERE N < 0"), true);
    EXPECT_TRUE(none->Eof());
    EXPECT_EQ(none->RecordCount(), 0);
    EXPECT_EQ(none->FieldCount(), 1);
}

} // namespace
