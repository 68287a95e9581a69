// varfit: weighted least-squares fit of one variogram structure (and an
// optional nugget) to an experimental variogram written by gamv.
//
// Usage: varfit <parameter file>
// Parameter file (eight lines, no header):
//   1 maximum distance, minimum number of pairs per lag
//   2 number of directions, data variance
//   3 structure type: 1 spherical, 2 exponential, 3 Gaussian, 4 power
//   4 fit a nugget (0/1), force nugget + sill = variance (0/1)
//   5 weighting: 1 pairs, 2 pairs / model value squared, 3 equal,
//     4 pairs / distance squared
//   6 output file
//   7 number of lags, direction (0 = the first in the gamv file)
//   8 gamv output file
// For a fixed range the model is linear in nugget and contribution, which
// are solved exactly (non-negative); the range (or the power's exponent) is
// found by a scan and a golden-section refinement.
// Output lines (items split at single blanks):
//   5: "Fitted variogram model type <t>"
//   t != 4: 6 "Range = a", 7 "Direction azimuth = azm", 8 "Power exponent = 0",
//           9 "Contribution = cc", 10 "Nugget effect = c0"
//   t == 4: 6 "Direction azimuth = azm", 7 "Weighted residual = r",
//           8 "Nugget effect = c0", 9 "Slope (contribution) = cc",
//           10 "Power exponent = e"
#include "gsGeoEas.h"
#include "gsParFile.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>

namespace {

struct LagPoint
{
    double H, G, N;
};

double Shape(int AType, double h, double a)
{
    switch (AType) {
    case 1: {
        double r = h / a;
        return r >= 1 ? 1.0 : r * (1.5 - 0.5 * r * r);
    }
    case 2: return 1.0 - std::exp(-3.0 * h / a);
    case 3: return 1.0 - std::exp(-3.0 * h * h / (a * a));
    default: return std::pow(h, a);
    }
}

struct Fit
{
    double Nugget = 0, Cc = 0, A = 1, Objective = 1e300;
};

struct Fitter
{
    std::vector<LagPoint> Lags;
    int Type = 1, Weighting = 4;
    bool FitNugget = false, SillFixed = false;
    double Variance = 1;

    double Weight(const LagPoint &p, double model) const
    {
        switch (Weighting) {
        case 1: return p.N;
        case 2: return model > 0 ? p.N / (model * model) : p.N;
        case 3: return 1.0;
        default: return p.N / (p.H * p.H);
        }
    }

    // Best nugget and contribution for a fixed range.
    Fit Solve(double a, const Fit *APrevious) const
    {
        Fit f;
        f.A = a;
        for (int iter = 0; iter < (Weighting == 2 ? 4 : 1); ++iter) {
            const Fit &ref = iter == 0 && APrevious ? *APrevious : f;
            double s00 = 0, s01 = 0, s11 = 0, b0 = 0, b1 = 0;
            std::vector<double> w(Lags.size());
            for (size_t i = 0; i < Lags.size(); ++i) {
                const LagPoint &p = Lags[i];
                double model = iter == 0 && !APrevious ? p.G : ref.Nugget + ref.Cc * Shape(Type, p.H, a);
                w[i] = Weight(p, model);
                double s = Shape(Type, p.H, a);
                if (SillFixed) {
                    // g = V + cc (s - 1) when the nugget is fitted, g = V s otherwise.
                    double y = p.G - (FitNugget ? Variance : 0.0);
                    double x = FitNugget ? s - 1.0 : s;
                    s11 += w[i] * x * x;
                    b1 += w[i] * x * y;
                } else {
                    s00 += w[i];
                    s01 += w[i] * s;
                    s11 += w[i] * s * s;
                    b0 += w[i] * p.G;
                    b1 += w[i] * s * p.G;
                }
            }
            if (SillFixed) {
                if (FitNugget) {
                    f.Cc = s11 > 0 ? std::clamp(b1 / s11, 0.0, Variance) : Variance;
                    f.Nugget = Variance - f.Cc;
                } else {
                    f.Cc = Variance;
                    f.Nugget = 0;
                }
            } else if (FitNugget) {
                double det = s00 * s11 - s01 * s01;
                f.Nugget = det != 0 ? (s11 * b0 - s01 * b1) / det : 0.0;
                f.Cc = det != 0 ? (s00 * b1 - s01 * b0) / det : 0.0;
                if (f.Nugget < 0) {
                    f.Nugget = 0;
                    f.Cc = s11 > 0 ? std::max(0.0, b1 / s11) : 0.0;
                } else if (f.Cc < 0) {
                    f.Cc = 0;
                    f.Nugget = s00 > 0 ? std::max(0.0, b0 / s00) : 0.0;
                }
            } else {
                f.Nugget = 0;
                f.Cc = s11 > 0 ? std::max(0.0, b1 / s11) : 0.0;
            }
            f.Objective = 0;
            for (size_t i = 0; i < Lags.size(); ++i) {
                double r = Lags[i].G - (f.Nugget + f.Cc * Shape(Type, Lags[i].H, a));
                double ww = Weighting == 2 ? Weight(Lags[i], f.Nugget + f.Cc * Shape(Type, Lags[i].H, a)) : w[i];
                f.Objective += ww * r * r;
            }
        }
        return f;
    }

    Fit Run(double AMaxDist) const
    {
        double lo, hi;
        if (Type == 4) {
            lo = 0.01;
            hi = 1.99;
        } else {
            lo = std::log(AMaxDist / 200.0);
            hi = std::log(AMaxDist * 3.0);
        }
        auto param = [&](double t) { return Type == 4 ? t : std::exp(t); };
        Fit best;
        double bestT = lo;
        const int steps = 400;
        for (int k = 0; k <= steps; ++k) {
            double t = lo + (hi - lo) * k / steps;
            Fit f = Solve(param(t), nullptr);
            if (f.Objective < best.Objective) {
                best = f;
                bestT = t;
            }
        }
        // Golden-section refinement around the best scan point.
        double step = (hi - lo) / steps;
        double a = std::max(lo, bestT - step), b = std::min(hi, bestT + step);
        const double g = (std::sqrt(5.0) - 1) / 2;
        double c = b - g * (b - a), d = a + g * (b - a);
        Fit fc = Solve(param(c), &best), fd = Solve(param(d), &best);
        for (int it = 0; it < 200 && b - a > 1e-13 * std::max(1.0, std::abs(a)); ++it) {
            if (fc.Objective < fd.Objective) {
                b = d;
                d = c;
                fd = fc;
                c = b - g * (b - a);
                fc = Solve(param(c), &best);
            } else {
                a = c;
                c = d;
                fc = fd;
                d = a + g * (b - a);
                fd = Solve(param(d), &best);
            }
        }
        Fit f = fc.Objective < fd.Objective ? fc : fd;
        return f.Objective <= best.Objective ? f : best;
    }
};

int Run(const std::string &AParFile)
{
    gs::ParFile par(AParFile, false);
    std::vector<double> l1 = par.Numbers(0, 2);
    const double maxDist = l1[0];
    const double minPairs = l1[1];
    std::vector<double> l2 = par.Numbers(1, 2);
    Fitter fit;
    fit.Variance = l2[1];
    fit.Type = par.Integer(2);
    if (fit.Type < 1 || fit.Type > 4)
        throw gs::Error("the structure type must be 1 to 4");
    std::vector<int> l4 = par.Integers(3, 2);
    fit.FitNugget = l4[0] != 0;
    fit.SillFixed = l4[1] != 0 && fit.Type != 4;
    fit.Weighting = par.Integer(4);
    const std::string outFile = par.FileName(5);
    std::vector<int> l7 = par.Integers(6, 2);
    const int nlags = l7[0], direction = std::max(0, l7[1]);
    const std::string gamvFile = par.FileName(7);
    if (maxDist <= 0)
        throw gs::Error("the maximum distance must be positive");

    // Lags of the chosen direction: blocks start at a title line.
    std::ifstream in(gamvFile, std::ios::binary);
    if (!in)
        throw gs::Error("cannot open the experimental variogram " + gamvFile);
    std::string line;
    int block = -1;
    double azimuth = 0;
    int taken = 0;
    while (std::getline(in, line)) {
        std::vector<std::string> it = gs::SplitBlanks(line);
        double k, h, g, n;
        if (it.size() < 4 || !gs::ParseDouble(it[0], k) || !gs::ParseDouble(it[1], h) || !gs::ParseDouble(it[2], g)
            || !gs::ParseDouble(it[3], n)) {
            ++block;
            // The title names the direction's azimuth.
            for (size_t i = 0; block == direction && i + 1 < it.size(); ++i)
                if (it[i] == "azimuth")
                    gs::ParseDouble(it[i + 1], azimuth);
            continue;
        }
        if (block != direction)
            continue;
        if (nlags > 0 && taken >= nlags + 2)
            continue;
        ++taken;
        if (h > 0 && h <= maxDist && n >= std::max(1.0, minPairs))
            fit.Lags.push_back({h, g, n});
    }
    if (fit.Lags.size() < 2)
        throw gs::Error("fewer than two lags to fit");
    Fit f = fit.Run(maxDist);

    gs::GeoEasWriter out(outFile);
    out.Line("Variogram fit by weighted least squares");
    out.Line("Experimental variogram: " + gamvFile);
    out.Line("Lags used: " + std::to_string(fit.Lags.size()));
    out.Line("Weighting function: " + std::to_string(fit.Weighting));
    out.Line("Fitted variogram model type " + std::to_string(fit.Type));
    if (fit.Type != 4) {
        out.Line("Range = " + gs::NumberText(f.A));
        out.Line("Direction azimuth = " + gs::NumberText(azimuth));
        out.Line("Power exponent = 0");
        out.Line("Contribution = " + gs::NumberText(f.Cc));
        out.Line("Nugget effect = " + gs::NumberText(f.Nugget));
    } else {
        out.Line("Direction azimuth = " + gs::NumberText(azimuth));
        out.Line("Weighted residual = " + gs::NumberText(f.Objective));
        out.Line("Nugget effect = " + gs::NumberText(f.Nugget));
        out.Line("Slope (contribution) = " + gs::NumberText(f.Cc));
        out.Line("Power exponent = " + gs::NumberText(f.A));
    }
    out.Line("Weighted residual = " + gs::NumberText(f.Objective));
    out.Close();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return gs::ProgramMain(argc, argv, "varfit", Run);
}
