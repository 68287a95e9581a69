// Date-time columns of SQLite statements: the text SQLite keeps is handed out
// as the same local date-time as ever (both text forms), text that is no
// date-time stays text, nulls stay null; through edits, old values and the
// change log alike.
#include "kvSqlConnection.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(SqlQueryDateTime, TextBecomesTheLocalDateTimeWhenRead)
{
    QTemporaryDir dir;
    TSqlConnection c;
    c.SetDatabaseName(dir.filePath("t.sqlite"));
    c.Open();
    c.ExecSQL("CREATE TABLE T (ID INTEGER, D DATETIME)");
    c.ExecSQL("INSERT INTO T VALUES (1, '2001-02-03 04:05:06'), (2, '2001-02-03T04:05:06'), (3, 'not a date'), "
              "(4, NULL), (5, '2024-03-31 02:30:00')");
    TSqlQuery q(&c);
    q.SQL() << "SELECT ID, D FROM T ORDER BY ID";
    q.Open();
    ASSERT_EQ(q.FieldDefs()[1].DataType, TFieldType::ftDateTime);
    const QVariant expected[] = {
        QDateTime::fromString("2001-02-03 04:05:06", "yyyy-MM-dd HH:mm:ss"),
        QDateTime::fromString("2001-02-03T04:05:06", Qt::ISODate),
        QString("not a date"),
        QVariant(),
        QDateTime::fromString("2024-03-31 02:30:00", "yyyy-MM-dd HH:mm:ss"),
    };
    int i = 0;
    for (q.First(); !q.Eof(); q.Next(), ++i) {
        const QVariant v = q.Fields(1).Value();
        EXPECT_EQ(q.Fields(1).IsNull(), expected[i].isNull()) << i;
        if (expected[i].isNull()) {
            EXPECT_TRUE(v.isNull()) << i;
            continue;
        }
        EXPECT_EQ(v.metaType(), expected[i].metaType()) << i;
        EXPECT_EQ(v, expected[i]) << i;
        if (v.metaType().id() == QMetaType::QDateTime) {
            EXPECT_EQ(v.toDateTime().timeSpec(), Qt::LocalTime) << i;
            EXPECT_EQ(q.Fields(1).AsDateTime(), expected[i].toDateTime()) << i;
        }
    }
    EXPECT_EQ(i, 5);
}

TEST(SqlQueryDateTime, EditsAndOldValuesSeeDateTimes)
{
    QTemporaryDir dir;
    TSqlConnection c;
    c.SetDatabaseName(dir.filePath("t.sqlite"));
    c.Open();
    c.ExecSQL("CREATE TABLE T (ID INTEGER, D DATETIME)");
    c.ExecSQL("INSERT INTO T VALUES (1, '2001-02-03 04:05:06')");
    TSqlQuery q(&c);
    q.SetCachedUpdates(true);
    q.SQL() << "SELECT ID, D FROM T";
    q.Open();
    const QDateTime before = QDateTime::fromString("2001-02-03 04:05:06", "yyyy-MM-dd HH:mm:ss");
    q.Edit();
    EXPECT_EQ(q.Fields(1).Value(), QVariant(before)); // the edit buffer reads the same
    q.Fields(0).SetValue(7);
    q.Post();
    EXPECT_EQ(q.Fields(1).Value(), QVariant(before));
    EXPECT_EQ(q.OldValue(1), QVariant(before));
    QVariant seen;
    q.OnUpdateRecord = [&](TSqlQuery &AQuery, TUpdateKind) {
        seen = AQuery.Fields(1).Value();
        return TUpdateAction::uaApplied;
    };
    EXPECT_EQ(q.ApplyUpdates(), 0);
    EXPECT_EQ(seen, QVariant(before));
}

} // namespace
