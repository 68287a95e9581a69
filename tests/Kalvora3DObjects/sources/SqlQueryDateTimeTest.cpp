// Date-time columns of SQLite statements: the text SQLite keeps is handed out
// as the same local date-time as ever (both text forms), text that is no
// date-time stays text, nulls stay null; through edits, old values and the
// change log alike.
#include "kvSqlConnection.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <ctime>
#include <optional>

#include <gtest/gtest.h>

namespace {

// Sets TZ (or unsets it) for the life of the object and puts it back after.
class TZoneScope
{
public:
    explicit TZoneScope(const char *AZone)
    {
        if (qEnvironmentVariableIsSet("TZ"))
            FOld = qgetenv("TZ");
        if (AZone)
            qputenv("TZ", AZone);
        else
            qunsetenv("TZ");
        tzset();
    }
    ~TZoneScope()
    {
        if (FOld)
            qputenv("TZ", *FOld);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    std::optional<QByteArray> FOld;
};

// Date-time text reads as the same wall-clock date and time in the local
// zone whatever the zone is; the offset from UTC is the zone's own at that
// date. A text repeated over many rows reads the same in every row, and a
// query opened after the zone changed reads in the new zone.
TEST(SqlQueryDateTime, TextReadsAsTheSameLocalDateTimeInEveryZone)
{
    QTemporaryDir dir;
    TSqlConnection c;
    c.SetDatabaseName(dir.filePath("t.sqlite"));
    c.Open();
    c.ExecSQL("CREATE TABLE T (ID INTEGER, D DATETIME)");
    c.ExecSQL("INSERT INTO T VALUES (1, '2001-02-03 04:05:06'), (2, '2019-07-01 23:59:59'), "
              "(3, '2001-02-03T04:05:06'), (4, '1950-12-31 00:00:00'), (5, '2001-02-30 00:00:00')");
    // Many rows share one text (the text of a borehole on each of its layers).
    c.ExecSQL("WITH RECURSIVE i(k) AS (SELECT 10 UNION ALL SELECT k + 1 FROM i WHERE k < 5009) "
              "INSERT INTO T SELECT k, CASE k % 3 WHEN 0 THEN '2019-07-01 23:59:59' ELSE '2001-02-03 04:05:06' END "
              "FROM i");
    struct TZone
    {
        const char *TZ;                 // nullptr: unset
        int WinterOffset, SummerOffset; // seconds; -1: the system's zone
    };
    const TZone zones[] = {{nullptr, -1, -1}, {"UTC", 0, 0}, {"Europe/Copenhagen", 3600, 7200}};
    for (const TZone &z : zones) {
        SCOPED_TRACE(z.TZ ? z.TZ : "TZ unset");
        const TZoneScope zone(z.TZ);
        const QDateTime winter(QDate(2001, 2, 3), QTime(4, 5, 6)), summer(QDate(2019, 7, 1), QTime(23, 59, 59));
        const int winterOffset = z.WinterOffset >= 0 ? z.WinterOffset : winter.offsetFromUtc();
        const int summerOffset = z.SummerOffset >= 0 ? z.SummerOffset : summer.offsetFromUtc();
        TSqlQuery q(&c);
        q.SQL() << "SELECT ID, D FROM T ORDER BY ID";
        q.Open();
        ASSERT_EQ(q.RecordCount(), 5005);
        for (q.First(); !q.Eof(); q.Next()) {
            const int id = q.AsInteger(0);
            if (id == 5) { // no such day: stays text
                EXPECT_EQ(q.Value(1), QVariant(QString("2001-02-30 00:00:00")));
                continue;
            }
            const bool isSummer = id == 2 || (id >= 10 && id % 3 == 0);
            const QDateTime dt = q.AsDateTime(1);
            ASSERT_TRUE(dt.isValid()) << id;
            EXPECT_EQ(dt.timeSpec(), Qt::LocalTime) << id;
            if (id == 4) {
                EXPECT_EQ(dt.date(), QDate(1950, 12, 31));
                EXPECT_EQ(dt.time(), QTime(0, 0));
                EXPECT_EQ(q.AsString(1), QString("1950-12-31T00:00:00.000"));
                continue;
            }
            EXPECT_EQ(dt.date(), isSummer ? QDate(2019, 7, 1) : QDate(2001, 2, 3)) << id;
            EXPECT_EQ(dt.time(), isSummer ? QTime(23, 59, 59) : QTime(4, 5, 6)) << id;
            EXPECT_EQ(dt.offsetFromUtc(), isSummer ? summerOffset : winterOffset) << id;
            EXPECT_EQ(q.AsString(1), isSummer ? QString("2019-07-01T23:59:59.000") : QString("2001-02-03T04:05:06.000"))
                << id;
            if (id == 10 || id == 12)
                EXPECT_EQ(dt.toSecsSinceEpoch(), isSummer ? 1562025599 - summerOffset : 981173106 - winterOffset);
        }
    }
}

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

// A DATE column holds days without a time of day: each reads as the
// date-time the ISO form of its text names (the local midnight, moved on
// where the zone skips midnight), in every zone; a text that names no day
// stays text.
TEST(SqlQueryDateTime, DatesWithoutTimeOfDayReadAsTheirLocalMidnight)
{
    QTemporaryDir dir;
    TSqlConnection c;
    c.SetDatabaseName(dir.filePath("t.sqlite"));
    c.Open();
    c.ExecSQL("CREATE TABLE T (ID INTEGER, D DATE)");
    const char *texts[] = {"2001-02-03", "1950-12-31", "2019-07-01", "2018-11-04",
                           "2001-02-30", "2001-2-03",  "20010203"};
    c.ExecSQL("INSERT INTO T VALUES (0, '2001-02-03'), (1, '1950-12-31'), (2, '2019-07-01'), (3, '2018-11-04'), "
              "(4, '2001-02-30'), (5, '2001-2-03'), (6, '20010203'), (7, NULL)");
    // Many boreholes share a drilling day.
    c.ExecSQL("WITH RECURSIVE i(k) AS (SELECT 10 UNION ALL SELECT k + 1 FROM i WHERE k < 2009) "
              "INSERT INTO T SELECT k, '2019-07-01' FROM i");
    for (const char *zoneName : {"UTC", "Europe/Copenhagen", "America/Sao_Paulo"}) {
        SCOPED_TRACE(zoneName);
        const TZoneScope zone(zoneName);
        TSqlQuery q(&c);
        q.SQL() << "SELECT ID, D FROM T ORDER BY ID";
        q.Open();
        ASSERT_EQ(q.FieldDefs()[1].DataType, TFieldType::ftDateTime);
        int rows = 0;
        for (q.First(); !q.Eof(); q.Next(), ++rows) {
            const int id = q.AsInteger(0);
            const QVariant v = q.Fields(1).Value();
            if (id == 7) {
                EXPECT_TRUE(v.isNull());
                continue;
            }
            const QString text = QString::fromLatin1(texts[id >= 10 ? 2 : id]);
            const QDateTime iso = QDateTime::fromString(text, Qt::ISODate);
            if (!iso.isValid()) {
                EXPECT_EQ(v, QVariant(text)) << id;
                continue;
            }
            ASSERT_EQ(v.metaType().id(), QMetaType::QDateTime) << id;
            const QDateTime dt = v.toDateTime();
            EXPECT_EQ(dt, iso) << id;
            EXPECT_EQ(dt.timeSpec(), Qt::LocalTime) << id;
            EXPECT_EQ(dt.date(), QDate::fromString(text, Qt::ISODate)) << id;
            // In Sao Paulo the clocks went from 00:00 to 01:00 on 2018-11-04.
            if (id != 3 || std::string(zoneName) != "America/Sao_Paulo")
                EXPECT_EQ(dt.time(), QTime(0, 0)) << id;
        }
        EXPECT_EQ(rows, 2008);
    }
}

// A read of many drilling dates: each text reads as its own date and time
// of day, whether it is spelt with or without the time, repeated in the next
// row or far apart, and among texts of the same day at other times.
TEST(SqlQueryDateTime, ManyDatesEachReadAsTheirOwnDateAndTime)
{
    QTemporaryDir dir;
    TSqlConnection c;
    c.SetDatabaseName(dir.filePath("t.sqlite"));
    c.Open();
    c.ExecSQL("CREATE TABLE T (ID INTEGER, D DATE)");
    // 6000 days (more texts than the read pools as one), each in four rows:
    // the date alone, its midnight spelt out, the date again, and the same
    // day at a time given by the row.
    c.ExecSQL("WITH RECURSIVE i(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM i WHERE k < 23999) "
              "INSERT INTO T SELECT k, CASE k % 4 "
              "WHEN 0 THEN date('1950-01-01', '+' || (k / 4) || ' days') "
              "WHEN 1 THEN date('1950-01-01', '+' || (k / 4) || ' days') || ' 00:00:00' "
              "WHEN 2 THEN date('1950-01-01', '+' || (k / 4) || ' days') "
              "ELSE datetime('1950-01-01', '+' || (k / 4) || ' days', '+' || (k % 86400) || ' seconds') END "
              "FROM i ORDER BY k % 2, k");
    const TZoneScope zone("Europe/Copenhagen");
    TSqlQuery q(&c);
    q.SQL() << "SELECT ID, D FROM T";
    q.Open();
    ASSERT_EQ(q.RecordCount(), 24000);
    int wrong = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        const int id = q.AsInteger(0);
        const QDate day = QDate(1950, 1, 1).addDays(id / 4);
        const QTime time = id % 4 == 3 ? QTime(0, 0).addSecs(id % 86400) : QTime(0, 0);
        const QDateTime expected(day, time);
        if (!expected.isValid())
            continue; // a time the clocks skip
        const QDateTime dt = q.AsDateTime(1);
        if (dt != expected || dt.timeSpec() != Qt::LocalTime || dt.time() != time) {
            if (++wrong <= 5)
                ADD_FAILURE() << id << ": " << qPrintable(dt.toString(Qt::ISODate)) << " for "
                              << qPrintable(expected.toString(Qt::ISODate));
        }
    }
    EXPECT_EQ(wrong, 0);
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
