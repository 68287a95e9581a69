// nscore: normal-score transform of one variable.
//
// Usage: nscore <parameter file>
// The values are ranked (weights from an optional weight column); the score
// of a value is the standard normal quantile of its mid-rank cumulative
// weight, tied values sharing one score. The output repeats every input
// column and adds three: the score, the standard deviation of the datum in
// score units (the square root of the variance column times the local slope
// of the transform) and its square. Values outside the trimming limits get
// -999. The table file lists each distinct value with its score, ascending.
#include "gsGeoEas.h"
#include "gsNormal.h"
#include "gsParFile.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <numeric>

namespace {

int Run(const std::string &AParFile)
{
    gs::ParFile par(AParFile);
    std::string dataFile = par.FileName(0);
    std::vector<int> cols = par.Integers(1, 3); // variable, weight, variance
    std::vector<double> trim = par.Numbers(2, 2);
    if (par.Integer(3) != 0)
        throw gs::Error("transforming by a reference distribution is not supported");
    std::string outFile = par.FileName(6);
    std::string trnFile = par.FileName(7);
    if (cols[0] < 1)
        throw gs::Error("no column for the variable");

    gs::GeoEasReader in(dataFile);
    const int nv = in.VariableCount();
    for (int c : cols)
        if (c > nv)
            throw gs::Error("the data file has no column " + std::to_string(c));
    std::vector<std::vector<double>> rows;
    std::vector<double> row;
    while (in.Next(row))
        rows.push_back(row);

    std::vector<size_t> ok;
    double wsum = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        double v = rows[i][size_t(cols[0] - 1)];
        double w = cols[1] > 0 ? rows[i][size_t(cols[1] - 1)] : 1.0;
        if (v >= trim[0] && v < trim[1] && w > 0) {
            ok.push_back(i);
            wsum += w;
        }
    }
    if (ok.empty())
        throw gs::Error("no datum within the trimming limits");
    auto val = [&](size_t i) { return rows[i][size_t(cols[0] - 1)]; };
    auto wt = [&](size_t i) { return cols[1] > 0 ? rows[i][size_t(cols[1] - 1)] : 1.0; };
    std::stable_sort(ok.begin(), ok.end(), [&](size_t a, size_t b) { return val(a) < val(b); });

    // Distinct values with the mean cumulative probability of their run.
    gs::ScoreTable table;
    double cum = 0;
    for (size_t k = 0; k < ok.size();) {
        size_t e = k;
        double runW = 0;
        while (e < ok.size() && val(ok[e]) == val(ok[k]))
            runW += wt(ok[e++]);
        double p = (cum + 0.5 * runW) / wsum;
        cum += runW;
        table.Values.push_back(val(ok[k]));
        table.Scores.push_back(gs::NormalQuantile(p));
        k = e;
    }
    const size_t nt = table.Values.size();
    auto slopeAt = [&](size_t k) {
        if (nt < 2)
            return 0.0;
        size_t a = k > 0 ? k - 1 : 0, b = k + 1 < nt ? k + 1 : nt - 1;
        return (table.Scores[b] - table.Scores[a]) / (table.Values[b] - table.Values[a]);
    };

    std::vector<std::string> names = in.Names();
    names.push_back("Normal Score");
    names.push_back("Std Dev (normal score)");
    names.push_back("Variance (normal score)");
    gs::GeoEasWriter out(outFile, "Normal scores of " + in.Names()[size_t(cols[0] - 1)], names);
    std::vector<double> outRow;
    for (size_t i = 0; i < rows.size(); ++i) {
        outRow = rows[i];
        double v = val(i);
        double w = wt(i);
        double score = gs::Unestimated, sd = gs::Unestimated, var = gs::Unestimated;
        if (v >= trim[0] && v < trim[1] && w > 0) {
            size_t k = size_t(std::lower_bound(table.Values.begin(), table.Values.end(), v) - table.Values.begin());
            score = table.Scores[k];
            double ev = cols[2] > 0 ? rows[i][size_t(cols[2] - 1)] : 0.0;
            double sdv = std::isfinite(ev) ? std::sqrt(std::abs(ev)) : 0.0;
            sd = sdv * slopeAt(k);
            var = sd * sd;
        }
        outRow.push_back(score);
        outRow.push_back(sd);
        outRow.push_back(var);
        out.Row(outRow.data(), int(outRow.size()));
    }
    out.Close();

    gs::GeoEasWriter trn(trnFile);
    for (size_t k = 0; k < nt; ++k)
        trn.Line(gs::NumberText(table.Values[k]) + " " + gs::NumberText(table.Scores[k]));
    trn.Close();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return gs::ProgramMain(argc, argv, "nscore", Run);
}
