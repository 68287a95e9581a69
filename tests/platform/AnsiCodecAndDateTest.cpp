/*
 * Checks the conversions between text and single-byte ANSI, between date-times and day counts, and
 * the naming of the local time zone. The first two are run in both directions, so a value must
 * survive the round trip. The zone test changes the process environment and puts it back.
 */
#include "kvAnsiCodec.h"
#include "kvDateTime.h"

#include <QFile>

#include <gtest/gtest.h>

TEST(AnsiCodec, RoundTripsDanishLettersAndEuro)
{
    const QString text = QStringLiteral("Sø æble Århus € – ok");
    const QByteArray bytes = kv::toAnsi(text);
    EXPECT_EQ(static_cast<unsigned char>(bytes.at(1)), 0xF8);
    // Counting from 0, the euro sign is character 14; each character takes one byte.
    EXPECT_EQ(static_cast<unsigned char>(bytes.at(14)), 0x80);
    EXPECT_EQ(kv::fromAnsi(bytes), text);
}

TEST(AnsiCodec, UnmappableCharacterBecomesQuestionMark)
{
    EXPECT_EQ(kv::toAnsi(QStringLiteral("a\u4e2db")), QByteArray("a?b"));
}

TEST(DateTime, DaysSince1899)
{
    struct Case
    {
        QDateTime dt;
        double days;
    };
    // Day 0 is 30 December 1899. Before it the fraction still counts forward from midnight: -1.25
    // is day -1 at 06:00, not 1.25 days earlier.
    const Case cases[] = {
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), 0.0},
        {QDateTime(QDate(1900, 1, 1), QTime(12, 0)), 2.5},
        {QDateTime(QDate(2024, 2, 29), QTime(6, 0)), 45351.25},
        {QDateTime(QDate(1899, 12, 29), QTime(6, 0)), -1.25},
    };
    for (const auto &c : cases) {
        EXPECT_DOUBLE_EQ(kv::dateTimeToDays(c.dt), c.days);
        EXPECT_EQ(kv::daysToDateTime(c.days), c.dt);
    }
}

// The zone is named once at a program's start when nothing names it; a zone
// the user set stays.
TEST(DateTime, LocalZoneNamedOnceUnlessSet)
{
    const QByteArray old = qgetenv("TZ");
    // Tells an unset TZ from an empty one when restoring.
    const bool wasSet = qEnvironmentVariableIsSet("TZ");
    qunsetenv("TZ");
    kv::nameLocalTimeZone();
    if (QFile::exists(QStringLiteral("/etc/localtime")))
        EXPECT_EQ(qgetenv("TZ"), QByteArray(":/etc/localtime"));
    else
        EXPECT_FALSE(qEnvironmentVariableIsSet("TZ"));
    qputenv("TZ", "Europe/Copenhagen");
    kv::nameLocalTimeZone();
    EXPECT_EQ(qgetenv("TZ"), QByteArray("Europe/Copenhagen"));
    if (wasSet)
        qputenv("TZ", old);
    else
        qunsetenv("TZ");
}
