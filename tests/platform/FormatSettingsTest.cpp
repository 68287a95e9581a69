// The program-wide number format and the general/fixed float forms.
#include "kvFormatSettings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(FormatSettings, ScopedSeparatorSwitchesAndRestores)
{
    // Pinning the invariant settings first keeps the expectations independent of whatever
    // program-wide format was in force. The checks after the inner scope compare against this
    // pinned state.
    TScopedFormatSettings pin(TFormatSettings::Invariant());
    EXPECT_EQ(ProgramFormatSettings().DecimalSeparator, QLatin1Char('.'));
    {
        // Switching the decimal separator to a comma also moves the thousand separator to a point,
        // so the two marks stay different. Both go back together when the scope ends.
        TScopedDecimalSeparator comma(QLatin1Char(','));
        EXPECT_EQ(ProgramFormatSettings().DecimalSeparator, QLatin1Char(','));
        EXPECT_EQ(ProgramFormatSettings().ThousandSeparator, QLatin1Char('.'));
        EXPECT_EQ(FloatToStrGeneral(2.5), QStringLiteral("2,5"));
        {
            // A nested scope restores what it found, here the comma and not the pinned point,
            // which is why 2.5 prints as "2,50" just after it.
            TScopedDecimalSeparator dot(QLatin1Char('.'));
            EXPECT_EQ(FloatToStrGeneral(2.5), QStringLiteral("2.5"));
        }
        EXPECT_EQ(FloatToStrFixed(2.5, 2), QStringLiteral("2,50"));
    }
    EXPECT_EQ(ProgramFormatSettings().DecimalSeparator, QLatin1Char('.'));
    EXPECT_EQ(ProgramFormatSettings().ThousandSeparator, QLatin1Char(','));
}

TEST(FormatSettings, GeneralFormTable)
{
    struct Case
    {
        double value;
        const char *text;
    };
    // At most fifteen significant digits are kept: 123456789012345 has fifteen and stays plain,
    // while a sixteenth digit forces rounding and an exponent. The sum 0.1 + 0.2 loses its binary
    // tail the same way. On the small side 0.00001 is still plain and 0.0000099 is not.
    const Case cases[] = {
        {0, "0"},
        {12, "12"},
        {0.5, "0.5"},
        {-1234.75, "-1234.75"},
        {1.5e-6, "1.5E-6"},
        {1e20, "1E20"},
        {0.00001, "0.00001"},
        {0.0000099, "9.9E-6"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1.23456789012346E15"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3.0, "0.333333333333333"},
        {-2.5e-300, "-2.5E-300"},
        {5.5, "5.5"},
        {100, "100"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FloatToStrGeneral(c.value, QLatin1Char('.')), QString::fromLatin1(c.text)) << c.text;
    EXPECT_EQ(FloatToStrGeneral(std::numeric_limits<double>::quiet_NaN(), QLatin1Char('.')), QStringLiteral("NAN"));
    EXPECT_EQ(FloatToStrGeneral(-std::numeric_limits<double>::infinity(), QLatin1Char('.')), QStringLiteral("-INF"));
}

TEST(FormatSettings, GeneralFormRoundTripsFifteenDigits)
{
    const double values[] = {1234.5678901234, -0.000123456789012345, 9.87654321e14, 3.14159265358979, 1e-5, 7e-300};
    for (double v : values) {
        for (QChar sep : {QLatin1Char('.'), QLatin1Char(',')}) {
            const QString t = FloatToStrGeneral(v, sep);
            double back = 0;
            ASSERT_TRUE(TryStrToFloat(t, back, sep)) << qPrintable(t);
            // Rounding to fifteen significant digits shifts a value by at most 5e-15 of its size,
            // so the relative bound 1e-14 holds for both 9.87654321e14 and 7e-300.
            EXPECT_NEAR(back, v, std::fabs(v) * 1e-14) << qPrintable(t);
        }
    }
}

TEST(FormatSettings, FixedForm)
{
    EXPECT_EQ(FloatToStrFixed(2.0, 3, QLatin1Char('.')), QStringLiteral("2.000"));
    EXPECT_EQ(FloatToStrFixed(2.6, 0, QLatin1Char('.')), QStringLiteral("3"));
    EXPECT_EQ(FloatToStrFixed(0.25, 1, QLatin1Char(',')),
              QStringLiteral("0,2")); // half of a binary-exact value: to even
    // The value rounds to zero at two decimals, and a rounded zero must not keep its minus sign.
    EXPECT_EQ(FloatToStrFixed(-0.0001, 2, QLatin1Char('.')), QStringLiteral("0.00"));
    EXPECT_EQ(FloatToStrFixed(-12.345, 4, QLatin1Char('.')), QStringLiteral("-12.3450"));
    EXPECT_EQ(FloatToStrFixed(1e20, 1, QLatin1Char('.')), QStringLiteral("100000000000000000000.0"));
}

TEST(FormatSettings, StrictConversion)
{
    struct Case
    {
        const char *text;
        char sep;
        bool ok;
        double value;
    };
    // Outer blanks, a bare leading or trailing point and an overflowing number are accepted, the
    // last as infinity. Thousand separators, an exponent without digits and trailing letters are
    // refused.
    const Case cases[] = {
        {"1234,5", ',', true, 1234.5},  {"1234,5", '.', false, 0},  {"1234.5", ',', false, 0},
        {" -2.5e3 ", '.', true, -2500}, {"+.5", '.', true, 0.5},    {"5.", '.', true, 5},
        {"1E+2", '.', true, 100},       {"1e", '.', false, 0},      {"", '.', false, 0},
        {"abc", '.', false, 0},         {"1,234.5", '.', false, 0}, {"12x", '.', false, 0},
        {".", '.', false, 0},           {"-", '.', false, 0},       {"1e999", '.', true, HUGE_VAL},
    };
    for (const Case &c : cases) {
        // The preset -99 shows that a refused text leaves the output variable untouched.
        double v = -99;
        const bool ok = TryStrToFloat(QString::fromLatin1(c.text), v, QLatin1Char(c.sep));
        EXPECT_EQ(ok, c.ok) << c.text;
        if (c.ok)
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        else
            EXPECT_EQ(v, -99) << c.text;
    }
    double v = 0;
    EXPECT_TRUE(TryStrToFloat(QStringLiteral("nan"), v, QLatin1Char('.')));
    EXPECT_TRUE(std::isnan(v));
    try {
        StrToFloat(QStringLiteral("x1"), QLatin1Char('.'));
        // Reached only if StrToFloat returns normally instead of raising.
        FAIL();
    } catch (const EConvertError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'x1' is not a valid floating point value"));
    }
}

TEST(FormatSettings, DateTimeText)
{
    TFormatSettings fs;
    fs.ShortDateFormat = QStringLiteral("dd-MM-yyyy");
    fs.LongTimeFormat = QStringLiteral("HH:mm:ss");
    EXPECT_EQ(DateTimeToStr(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)), fs), QStringLiteral("05-03-2024 07:08:09"));
}
