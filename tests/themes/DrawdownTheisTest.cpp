// The Theis solution of the drawdown theme: the exponential integral against
// scipy's exp1, and the drawdown at a point in the theme's units.
#include "ekThemesDDModel.h"

#include "TestUtils.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>

TEST(DrawdownTheis, ExponentialIntegralEqualsScipyAcrossItsRange)
{
    // Both sides of the switch between the polynomial and the rational
    // approximation, far into the tails that drawdown grids reach: within
    // their error bounds (absolute 2e-7 up to 1, relative 5e-5 above).
    const double xs[] = {1e-9, 6.944e-5, 0.01, 0.3, 0.999999, 1.0, 1.000001, 2.5, 7.0, 30.0, 300.0};
    QStringList args;
    for (double x : xs)
        args << QString::number(x, 'g', 17);
    QStringList command = {QStringLiteral("-c"),
                           QStringLiteral("import sys\nfrom scipy.special import exp1\n"
                                          "print(' '.join(repr(float(exp1(float(a)))) for a in sys.argv[1:]))")};
    command += args;
    QString out;
    ASSERT_EQ(kvtest::runProgram(QStringLiteral("/usr/bin/python3"), command, &out), 0) << out.toStdString();
    const QStringList expected = out.trimmed().split(QLatin1Char(' '));
    ASSERT_EQ(expected.size(), qsizetype(std::size(xs))) << out.toStdString();
    for (size_t i = 0; i < std::size(xs); ++i) {
        const double e = expected[qsizetype(i)].toDouble();
        const double bound = xs[i] <= 1 ? 2e-7 : 5e-5 * e;
        EXPECT_NEAR(ExponentialIntegral(xs[i]), e, bound) << "x = " << xs[i];
    }
}

TEST(DrawdownTheis, ExponentialIntegralAtOne)
{
    EXPECT_NEAR(ExponentialIntegral(1.0), 0.219384, 5e-7);
}

TEST(DrawdownTheis, DrawdownAtAPointInTheThemesUnits)
{
    // Q 5 m3/h, T 0.001 m2/s, S 0.0001, 1000 h at 100 m: about 0.994 m.
    const double s = Theis_Aquifer_Drawdown(5.0 / 60, 0.001 * 60, 1000 * 60.0, 0.0001, 0, 0, 100, 0, 25);
    EXPECT_NEAR(s, 0.994, 0.001);
    // Farther away the drawdown is smaller.
    EXPECT_LT(Theis_Aquifer_Drawdown(5.0 / 60, 0.06, 60000, 0.0001, 0, 0, 200, 0, 25), s);
    // On the pump the distance is the spacing / 1000 (25 m: 0.025 m), and finite.
    const double atPump = Theis_Aquifer_Drawdown(5.0 / 60, 0.06, 60000, 0.0001, 10, 10, 10, 10, 25);
    EXPECT_DOUBLE_EQ(atPump, 5.0 / 60 / 0.06 * W_1(0.025, 60000 * 0.06 / 0.0001));
    EXPECT_TRUE(std::isfinite(atPump));
    // No pumping time, no drawdown.
    EXPECT_EQ(Theis_Aquifer_Drawdown(5.0 / 60, 0.06, 0, 0.0001, 0, 0, 100, 0, 25), 0.0);
}
