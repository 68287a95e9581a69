// SQLite statements read straight through SQLite's interface give the fields
// and values the driver's way gives (names, types, values of every declared
// and computed column kind); statements SQLite does not take as one, and
// failures, read as before; a read that fails part-way raises instead of
// handing out the rows before the failure.
#include "kvSqlConnection.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Compares two ways of reading one SELECT: without parameters the query reads straight through
// SQLite, with a parameter it goes through the driver. ReadBothWays builds such a pair from one
// text, and the tests walk both queries in step. Further tests fix the typed conversions, the
// errors of refused statements, and cached edits made on top of a large read. The fixture gives
// every test a fresh file with the table T, whose three rows mix ordinary values, nulls and values
// easily taken for nulls.
class SqlQuerySqliteRead : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FConn.SetDatabaseName(FDir.filePath("t.sqlite"));
        FConn.Open();
        // One column per declared type; U has none, so there the stored value alone decides: a
        // text, an integer and a real in the three rows.
        FConn.ExecSQL("CREATE TABLE T (I INTEGER, J INT, B BIGINT, R REAL, D DOUBLE, S TEXT, V VARCHAR(20), "
                      "L BLOB, F BOOLEAN, W DATETIME, G POINT, N NUMERIC, U)");
        FConn.ExecSQL("INSERT INTO T VALUES (1, -2, 5000000000, 1.5, -0.25, 'æø', 'v', x'00ff10', 1, "
                      "'2001-02-03 04:05:06', 'POINT(1 2)', 3, 'free')");
        FConn.ExecSQL("INSERT INTO T VALUES (NULL, NULL, 7, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, 4)");
        // The empty blob and the empty text must not turn into nulls, the whole numbers 2 and 7
        // must stay reals in R and D, and the text in W is no date.
        FConn.ExecSQL("INSERT INTO T VALUES (3, 4, 9, 2, 7, 'x', 'y', x'', 0, 'not a date', '', 1.25, 2.5)");
    }

    // The statement read once straight (no parameters) and once the driver's
    // way (a parameter that changes nothing in place of "{p}").
    static void ReadBothWays(const QString &ASelect, TSqlQuery &AStraight, TSqlQuery &ADriver)
    {
        // Both conditions hold for every row, so the two queries differ only in the way they are
        // read.
        AStraight.SQL() << QString(ASelect).replace(QLatin1String("{p}"), QLatin1String("1 = 1"));
        AStraight.Open();
        ADriver.SQL() << QString(ASelect).replace(QLatin1String("{p}"), QLatin1String(":one = 1"));
        ADriver.Params().push_back({QStringLiteral("one"), 1});
        ADriver.Open();
    }

    // Declared before the connection, so that it is destroyed after it and the file is closed when
    // the directory is removed.
    QTemporaryDir FDir;
    TSqlConnection FConn;
};

TEST_F(SqlQuerySqliteRead, EveryColumnKindReadsAsTheDriverGivesIt)
{
    // Covers a column name with a quote in it, computed columns without a declared type, a result
    // with no rows that must still describe its fields, and 5000000000 * 1000000000 = 5e18, which
    // still fits in 64 bits.
    const QString statements[] = {
        "SELECT * FROM T WHERE {p}",
        "SELECT I + 1 AS \"A\"\"B\", R * 2, S || 'z', NULL AS E, L, 1 FROM T WHERE {p}",
        "SELECT U, COUNT(*) AS C, MAX(B) FROM T WHERE {p} GROUP BY U",
        "SELECT * FROM T WHERE I = 99 AND {p}",
        "SELECT B * 1000000000 AS Big, B FROM T WHERE {p} ORDER BY B",
    };
    for (const QString &sql : statements) {
        SCOPED_TRACE(sql.toStdString());
        TSqlQuery straight(&FConn), driver(&FConn);
        ReadBothWays(sql, straight, driver);
        ASSERT_EQ(straight.FieldCount(), driver.FieldCount());
        for (int i = 0; i < straight.FieldCount(); ++i) {
            EXPECT_EQ(straight.FieldDefs()[size_t(i)].Name, driver.FieldDefs()[size_t(i)].Name) << i;
            EXPECT_EQ(straight.FieldDefs()[size_t(i)].DataType, driver.FieldDefs()[size_t(i)].DataType) << i;
        }
        ASSERT_EQ(straight.RecordCount(), driver.RecordCount());
        // Only the straight query is tested for its end; the equal record counts asserted above
        // keep the other from running past its own.
        for (straight.First(), driver.First(); !straight.Eof(); straight.Next(), driver.Next()) {
            for (int i = 0; i < straight.FieldCount(); ++i) {
                const QVariant a = straight.Value(i), b = driver.Value(i);
                EXPECT_EQ(a.isNull(), b.isNull()) << straight.RecNo() << ":" << i;
                if (a.isNull() || b.isNull())
                    continue;
                // Compared apart from the value, because QVariant finds an int and a 64-bit
                // integer of the same number equal.
                EXPECT_EQ(a.metaType(), b.metaType()) << straight.RecNo() << ":" << i;
                EXPECT_EQ(a, b) << straight.RecNo() << ":" << i;
                EXPECT_EQ(straight.AsString(i), driver.AsString(i)) << straight.RecNo() << ":" << i;
                if (a.typeId() == QMetaType::Int || a.typeId() == QMetaType::LongLong
                    || a.typeId() == QMetaType::Double) {
                    EXPECT_EQ(straight.AsFloat(i), driver.AsFloat(i)) << straight.RecNo() << ":" << i;
                }
            }
        }
    }
}

TEST_F(SqlQuerySqliteRead, TypedReadsConvertAsBefore)
{
    TSqlQuery q(&FConn);
    // Descending B gives 5000000000, 9, 7: the first inserted row comes first, and two steps on
    // lies the row of nulls.
    q.SQL() << "SELECT J, R, S, W, B FROM T ORDER BY B DESC";
    q.Open();
    q.First();
    EXPECT_EQ(q.AsInteger(0), -2);
    EXPECT_EQ(q.AsFloat(0), -2.0);
    EXPECT_EQ(q.AsString(0), "-2");
    EXPECT_EQ(q.AsFloat(1), 1.5);
    EXPECT_EQ(q.AsString(1), "1.5");
    EXPECT_EQ(q.AsString(2), QString::fromUtf8("æø"));
    EXPECT_EQ(q.AsDateTime(3), QDateTime::fromString("2001-02-03 04:05:06", "yyyy-MM-dd HH:mm:ss"));
    EXPECT_EQ(q.AsString(3),
              QDateTime::fromString("2001-02-03 04:05:06", "yyyy-MM-dd HH:mm:ss").toString(Qt::ISODateWithMs));
    EXPECT_EQ(q.AsLargeInt(4), 5000000000LL);
    // 5000000000 is beyond the 32-bit limit of 2147483647, so the read raises rather than cutting
    // the number off.
    EXPECT_THROW(q.AsInteger(4), kv::EKvError);
    q.Next();
    q.Next();
    EXPECT_EQ(q.AsFloat(1), 0.0); // null
    EXPECT_EQ(q.AsString(2), QString());
}

TEST_F(SqlQuerySqliteRead, RefusedAndFailingStatementsRaise)
{
    struct TCase
    {
        const char *Sql;
        const char *Message;
    };
    const TCase cases[] = {
        {"SELECT * FROM Missing", "no such table"},
        {"SELECT I FROM T; SELECT J FROM T", "multiple statements"},
        {"SELEKT 1", "syntax error"},
        // Fails on the row whose text is no JSON, after rows were read.
        {"SELECT json(CASE WHEN I = 3 THEN '{' ELSE '1' END) FROM T ORDER BY I", "malformed JSON"},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Sql);
        TSqlQuery q(&FConn);
        q.SQL() << c.Sql;
        try {
            // The rows are read within Open, so an error in a later step has to surface here too.
            q.Open();
            ADD_FAILURE() << "no error";
        } catch (const ESQLError &e) {
            EXPECT_TRUE(e.Message().contains(QLatin1String(c.Message), Qt::CaseInsensitive))
                << e.Message().toStdString();
        }
        // After a failure the query is closed and empty; no rows read before the error can be
        // mistaken for a result.
        EXPECT_FALSE(q.Active());
        EXPECT_EQ(q.RecordCount(), 0);
    }
}

// Many rows (several thousand, texts that repeat in runs, texts that repeat
// all over, texts that never repeat, numbers and nulls) read back as stored,
// both ways; edits after the read see the rows as read and change only the
// rows edited.
TEST_F(SqlQuerySqliteRead, ManyRowsReadBackAndEditAsStored)
{
    FConn.ExecSQL("CREATE TABLE M (K INTEGER, RUN TEXT, ROCK TEXT, UNIQ TEXT, X REAL, N INTEGER)");
    FConn.ExecSQL("WITH RECURSIVE i(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM i WHERE k < 9999) "
                  "INSERT INTO M SELECT k, 'b' || (k / 19), substr('MLDSGSPLKS', 1 + 2 * (k % 5), 2), 'u' || k, "
                  "k * 0.5, CASE WHEN k % 7 = 0 THEN NULL ELSE k - 5000 END FROM i");
    // Works out a row from its key alone. For k = 23: RUN is "b1" (23 / 19), ROCK is "PL" (23 % 5
    // = 3, offset 6), X is 11.5 and N is -4977. SQL's substr counts from 1 and mid from 0, hence
    // the extra 1 in the insert.
    auto check = [](TSqlQuery &q, int k) {
        EXPECT_EQ(q.AsInteger(0), k);
        EXPECT_EQ(q.AsString(1), QString("b%1").arg(k / 19));
        EXPECT_EQ(q.AsString(2), QString("MLDSGSPLKS").mid(2 * (k % 5), 2));
        EXPECT_EQ(q.AsString(3), QString("u%1").arg(k));
        EXPECT_EQ(q.AsFloat(4), k * 0.5);
        EXPECT_EQ(q.IsNull(5), k % 7 == 0);
        if (k % 7 != 0) {
            EXPECT_EQ(q.Value(5), QVariant(k - 5000));
            EXPECT_EQ(q.AsLargeInt(5), k - 5000);
        }
    };
    TSqlQuery straight(&FConn), driver(&FConn);
    ReadBothWays("SELECT * FROM M WHERE {p} ORDER BY K", straight, driver);
    for (TSqlQuery *q : {&straight, &driver}) {
        ASSERT_EQ(q->RecordCount(), 10000);
        int k = 0;
        for (q->First(); !q->Eof(); q->Next(), ++k)
            check(*q, k);
        EXPECT_EQ(k, 10000);
        // Record numbers start at 0, so record 5000 holds key 5000; the jump checks access out of
        // order.
        q->SetRecNo(5000);
        check(*q, 5000);
    }

    straight.SetCachedUpdates(true);
    straight.SetRecNo(4097);
    straight.Edit();
    straight.Fields(2).SetValue(QString("XX"));
    straight.Post();
    // Deleting moves later rows down by one, so the edit of record 4097 is done first, while
    // record number and key still agree.
    straight.SetRecNo(10);
    straight.Delete();
    straight.Append();
    straight.Fields(0).SetValue(-1);
    straight.Post();
    // One row deleted and one appended leave 10000; the edit, the deletion and the append are the
    // 3 changes.
    EXPECT_EQ(straight.RecordCount(), 10000);
    EXPECT_EQ(straight.ChangeCount(), 3);
    int k = 0;
    // Stops on the last record, 9999, which is the appended row. Skipping key 10 keeps k in line
    // with the shifted rows: record 10 holds key 11 and record 4096 the edited key 4097.
    for (straight.First(); straight.RecNo() < 9999; straight.Next(), ++k) {
        if (k == 10)
            ++k;
        SCOPED_TRACE(k);
        if (k == 4097) {
            EXPECT_EQ(straight.AsString(2), QString("XX"));
            // The old value is still the text as read, "GS" for 4097 % 5 = 2.
            EXPECT_EQ(straight.OldValue(2), QVariant(QString("MLDSGSPLKS").mid(2 * (4097 % 5), 2)));
            EXPECT_EQ(straight.AsString(3), QString("u4097"));
        } else {
            check(straight, k);
        }
    }
    EXPECT_EQ(straight.AsInteger(0), -1);
    // Fields not set on an appended row are null.
    EXPECT_TRUE(straight.IsNull(1));
}

} // namespace
