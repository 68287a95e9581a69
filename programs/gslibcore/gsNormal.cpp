#include "gsNormal.h"

#include <cmath>

namespace gs {

double NormalCdf(double x)
{
    return 0.5 * std::erfc(-x / std::sqrt(2.0));
}

double NormalQuantile(double p)
{
    if (p <= 0.0)
        return -1e10;
    if (p >= 1.0)
        return 1e10;
    // Rational approximation, then two Newton steps on the exact CDF.
    static const double a[] = {-3.969683028665376e+01, 2.209460984245205e+02,  -2.759285104469687e+02,
                               1.383577518672690e+02,  -3.066479806614716e+01, 2.506628277459239e+00};
    static const double b[] = {-5.447609879822406e+01, 1.615858368580409e+02, -1.556989798598866e+02,
                               6.680131188771972e+01, -1.328068155288572e+01};
    static const double c[] = {-7.784894002430293e-03, -3.223964580411365e-01, -2.400758277161838e+00,
                               -2.549732539343734e+00, 4.374664141464968e+00,  2.938163982698783e+00};
    static const double d[] = {7.784695709041462e-03, 3.224671290700398e-01, 2.445134137142996e+00,
                               3.754408661907416e+00};
    const double plow = 0.02425;
    double x;
    if (p < plow) {
        double q = std::sqrt(-2 * std::log(p));
        x = (((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5])
            / ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
    } else if (p <= 1 - plow) {
        double q = p - 0.5;
        double r = q * q;
        x = (((((a[0] * r + a[1]) * r + a[2]) * r + a[3]) * r + a[4]) * r + a[5]) * q
            / (((((b[0] * r + b[1]) * r + b[2]) * r + b[3]) * r + b[4]) * r + 1);
    } else {
        double q = std::sqrt(-2 * std::log(1 - p));
        x = -(((((c[0] * q + c[1]) * q + c[2]) * q + c[3]) * q + c[4]) * q + c[5])
            / ((((d[0] * q + d[1]) * q + d[2]) * q + d[3]) * q + 1);
    }
    for (int k = 0; k < 2; ++k) {
        double e = (p < 0.5 ? NormalCdf(x) - p : (1.0 - p) - 0.5 * std::erfc(x / std::sqrt(2.0)));
        double u = e * std::sqrt(2 * M_PI) * std::exp(x * x / 2);
        x = x - u / (1 + x * u / 2);
    }
    return x;
}

double Random::Uniform()
{
    // 53 random bits, never exactly 0 or 1.
    return ((FEngine() >> 11) + 0.5) * (1.0 / 9007199254740992.0);
}

} // namespace gs

#include "gsParFile.h"

#include <algorithm>
#include <fstream>

namespace gs {

ScoreTable ScoreTable::Load(const std::string &AFileName)
{
    std::ifstream in(AFileName, std::ios::binary);
    if (!in)
        throw Error("cannot open transform table " + AFileName);
    ScoreTable t;
    std::string line;
    while (std::getline(in, line)) {
        std::vector<std::string> items = SplitBlanks(line);
        double v, s;
        if (items.size() < 2 || !ParseDouble(items[0], v) || !ParseDouble(items[1], s))
            continue;
        if (!t.Values.empty() && (v < t.Values.back() || s < t.Scores.back()))
            throw Error("transform table " + AFileName + " is not ascending");
        t.Values.push_back(v);
        t.Scores.push_back(s);
    }
    if (t.Values.empty())
        throw Error("transform table " + AFileName + " holds no pair");
    return t;
}

double ScoreTable::Back(double AScore, double AZmin, double AZmax, int ALowerTail, double ALowerPar, int AUpperTail,
                        double AUpperPar) const
{
    const size_t n = Values.size();
    if (AScore < Scores.front()) {
        double p = NormalCdf(AScore), p1 = NormalCdf(Scores.front());
        double z1 = Values.front();
        if (AZmin > z1)
            AZmin = z1;
        double f = p1 > 0 ? p / p1 : 0.0;
        if (ALowerTail == 2 && ALowerPar > 0)
            f = std::pow(f, 1.0 / ALowerPar);
        return AZmin + (z1 - AZmin) * f;
    }
    if (AScore > Scores.back()) {
        double p = NormalCdf(AScore), pn = NormalCdf(Scores.back());
        double zn = Values.back();
        if (AZmax < zn)
            AZmax = zn;
        if (AUpperTail == 4 && AUpperPar > 0 && zn > 0) {
            double z = zn * std::pow((1.0 - pn) / std::max(1.0 - p, 1e-300), 1.0 / AUpperPar);
            return std::min(z, AZmax);
        }
        double f = pn < 1 ? (p - pn) / (1.0 - pn) : 1.0;
        if (AUpperTail == 2 && AUpperPar > 0)
            f = 1.0 - std::pow(1.0 - f, 1.0 / AUpperPar);
        return zn + (AZmax - zn) * f;
    }
    // First pair whose score is not below AScore.
    size_t k = size_t(std::lower_bound(Scores.begin(), Scores.end(), AScore) - Scores.begin());
    if (k >= n)
        return Values.back();
    if (Scores[k] == AScore || k == 0)
        return Values[k];
    double s0 = Scores[k - 1], s1 = Scores[k];
    double t = (AScore - s0) / (s1 - s0);
    return Values[k - 1] + t * (Values[k] - Values[k - 1]);
}

} // namespace gs
