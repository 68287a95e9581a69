// backtr: back-transform of normal scores (and of their kriging variance)
// with a transform table.
//
// Usage: backtr <parameter file>
// Per record of the input: the score y and its variance v from the two
// columns named; output rows of six numbers: y, v, the back-transformed
// score, the back-transforms of y -/+ 1.96 sqrt(v) (2.5 % and 97.5 %
// bounds) and a standard deviation (bound width / 3.92). Records whose
// score is -999 or outside the trimming limits give -999 throughout.
#include "gsGeoEas.h"
#include "gsNormal.h"
#include "gsParFile.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace {

constexpr double Z975 = 1.959963984540054;

int Run(const std::string &AParFile)
{
    gs::ParFile par(AParFile);
    std::string inFile = par.FileName(0);
    std::vector<int> cols = par.Integers(1, 2);
    std::vector<double> trim = par.Numbers(2, 2);
    std::string outFile = par.FileName(3);
    std::string trnFile = par.FileName(4);
    std::vector<double> z = par.Numbers(5, 2);
    std::vector<double> lt = par.Numbers(6, 2);
    std::vector<double> ut = par.Numbers(7, 2);
    gs::ScoreTable table = gs::ScoreTable::Load(trnFile);
    auto back = [&](double y) { return table.Back(y, z[0], z[1], int(lt[0]), lt[1], int(ut[0]), ut[1]); };

    gs::GeoEasReader in(inFile);
    if (cols[0] < 1 || cols[0] > in.VariableCount() || cols[1] > in.VariableCount())
        throw gs::Error("the input file lacks the columns named");
    gs::GeoEasWriter out(outFile, "Back-transformed values",
                         {"Estimate", "Variance", "Back-transformed estimate", "Lower bound 2.5%", "Upper bound 97.5%",
                          "Standard deviation"});
    std::vector<double> row;
    while (in.Next(row)) {
        double y = row[size_t(cols[0] - 1)];
        double v = cols[1] > 0 ? row[size_t(cols[1] - 1)] : 0.0;
        double r[6] = {y, v, gs::Unestimated, gs::Unestimated, gs::Unestimated, gs::Unestimated};
        if (std::isfinite(y) && y != gs::Unestimated && y >= trim[0] && y < trim[1]) {
            double sd = std::isfinite(v) && v > 0 ? std::sqrt(v) : 0.0;
            r[2] = back(y);
            r[3] = back(y - Z975 * sd);
            r[4] = back(y + Z975 * sd);
            r[5] = (r[4] - r[3]) / (2.0 * Z975);
        } else {
            r[0] = r[1] = gs::Unestimated;
        }
        out.Row(r, 6);
    }
    out.Close();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return gs::ProgramMain(argc, argv, "backtr", Run);
}
