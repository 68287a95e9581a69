#pragma once
// Standard normal distribution and the random numbers of the simulations.
#include <cstdint>
#include <string>
#include <random>

namespace gs {

double NormalCdf(double x);
// Inverse of NormalCdf, accurate to about 1e-15; +-large at 0 and 1.
double NormalQuantile(double p);

// A reproducible generator: the same seed gives the same numbers on every
// platform.
class Random
{
public:
    explicit Random(std::uint64_t ASeed) : FEngine(ASeed) {}
    double Uniform(); // in (0, 1)
    double Normal() { return NormalQuantile(Uniform()); }
    // Uniform integer in [0, n).
    std::uint64_t Below(std::uint64_t n) { return FEngine() % n; }

private:
    std::mt19937_64 FEngine;
};

} // namespace gs

#include <vector>

namespace gs {

// A normal-score transform table: original values ascending and their
// scores, one pair per distinct value.
struct ScoreTable
{
    std::vector<double> Values, Scores;

    // Reads "value score" lines; Error when the file cannot be read or holds
    // no pair or is not ascending.
    static ScoreTable Load(const std::string &AFileName);
    // Back-transform of a score: linear between table pairs; beyond the
    // ends the tails reach AZmin / AZmax (option 1 linear, 2 power with
    // parameter APar; upper option 4 hyperbolic).
    double Back(double AScore, double AZmin, double AZmax, int ALowerTail, double ALowerPar, int AUpperTail,
                double AUpperPar) const;
};

} // namespace gs
