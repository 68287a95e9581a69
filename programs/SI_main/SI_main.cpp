// SI_main: the smart interpretation calculator. It reads the hand-over files
// of a run from the input folder and writes one estimated interpretation point
// per output model.
//
//   SI_main --CalculationModeSTD True|False --CalculationModeDepth True|False
//           --InputDataFolder <folder> --OutputDataFile <file>
//
// Input (";"-separated, no header): d_obs.csv and d_std.csv (one value a
// line: the observed elevation or depth and its standard deviation),
// M_obs.csv (the model nearest to each observation) and M.csv (the models to
// estimate at): Easting; Northing; features ...; model elevation, where the
// features are the layer tops, the logarithms of the resistivities and the
// attribute grid values; Limits.csv (per output model: lower elevation, upper
// elevation, relative uncertainty limit in percent).
//
// Estimate at an output model: the K = min(8, n) observation models nearest
// in the horizontal (ties: the earlier line) are weighted by
//   w = exp(-f^2) / (d^2 + 1e-6)
// where d is the horizontal distance and f the root mean square difference
// of the features, each scaled by its standard deviation over all model lines
// (1 where that is 0). The value is the weighted mean of the observed values;
// its standard deviation is the weighted mean of the observations' standard
// deviations ("False"), or with "True" the square root of the weighted
// variance of the observed values plus the weighted mean of their variances.
// In depth mode the point's elevation is the model elevation minus the value.
// A point below the lower or above the upper limit is left out; with "True"
// also a point whose uncertainty exceeds the limit percentage of its depth
// below the model top (at least 1 m).
//
// Output: a header line "ID;X;Y;Z;STD" and one line per point. Exit code 0 on
// success, 2 for bad arguments or unreadable input, 3 when the output cannot
// be written. Progress goes to standard output, one line per step.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Row = std::vector<double>;

bool ReadTable(const std::string &APath, std::vector<Row> &ARows, std::string &AError)
{
    std::ifstream in(APath, std::ios::binary);
    if (!in) {
        AError = "cannot open " + APath;
        return false;
    }
    std::string line;
    int no = 0;
    while (std::getline(in, line)) {
        ++no;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        Row row;
        std::stringstream fields(line);
        std::string f;
        while (std::getline(fields, f, ';')) {
            char *end = nullptr;
            const double v = std::strtod(f.c_str(), &end);
            if (f.empty() || end == f.c_str() || *end != '\0') {
                AError = APath + " line " + std::to_string(no) + ": not a number: \"" + f + "\"";
                return false;
            }
            row.push_back(v);
        }
        ARows.push_back(std::move(row));
    }
    return true;
}

bool ParseFlag(const std::string &AValue, bool &AFlag)
{
    if (AValue == "True" || AValue == "true") {
        AFlag = true;
        return true;
    }
    if (AValue == "False" || AValue == "false") {
        AFlag = false;
        return true;
    }
    return false;
}

int Fail(const std::string &AText, int ACode)
{
    std::cerr << "SI_main: " << AText << std::endl;
    return ACode;
}

} // namespace

int main(int argc, char **argv)
{
    bool stdMode = false, depthMode = false, haveStd = false, haveDepth = false;
    std::string folder, output;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i], value = argv[i + 1];
        if (key == "--CalculationModeSTD")
            haveStd = ParseFlag(value, stdMode);
        else if (key == "--CalculationModeDepth")
            haveDepth = ParseFlag(value, depthMode);
        else if (key == "--InputDataFolder")
            folder = value;
        else if (key == "--OutputDataFile")
            output = value;
        else
            return Fail("unknown argument " + key, 2);
    }
    if (argc % 2 == 0 || !haveStd || !haveDepth || folder.empty() || output.empty())
        return Fail("usage: SI_main --CalculationModeSTD True|False --CalculationModeDepth True|False "
                    "--InputDataFolder <folder> --OutputDataFile <file>",
                    2);
    if (folder.back() != '/')
        folder += '/';

    std::vector<Row> dObs, dStd, mObs, m, limits;
    std::string error;
    for (auto [name, rows] : {std::pair<const char *, std::vector<Row> *>{"d_obs.csv", &dObs},
                              {"d_std.csv", &dStd},
                              {"M_obs.csv", &mObs},
                              {"M.csv", &m},
                              {"Limits.csv", &limits}})
        if (!ReadTable(folder + name, *rows, error))
            return Fail(error, 2);
    const std::size_t n = dObs.size();
    std::cout << "Read " << n << " observations and " << m.size() << " models" << std::endl;
    if (dStd.size() != n || mObs.size() != n || limits.size() != m.size())
        return Fail("the line counts of the input files do not match", 2);
    if (n == 0)
        return Fail("no observations", 2);
    const std::size_t width = mObs[0].size();
    if (width < 3)
        return Fail("a model line needs at least Easting, Northing and elevation", 2);
    for (const auto *set : {&mObs, &m})
        for (const Row &r : *set)
            if (r.size() != width)
                return Fail("the model lines differ in their number of fields", 2);
    for (std::size_t i = 0; i < n; ++i)
        if (dObs[i].size() != 1 || dStd[i].size() != 1)
            return Fail("an observation line holds more than one value", 2);
    for (const Row &r : limits)
        if (r.size() != 3)
            return Fail("a limits line needs three fields", 2);

    // Feature scales over all model lines.
    const std::size_t features = width - 3;
    std::vector<double> scale(features, 1.0);
    for (std::size_t f = 0; f < features; ++f) {
        double sum = 0, sum2 = 0, count = 0;
        for (const auto *set : {&mObs, &m})
            for (const Row &r : *set) {
                sum += r[2 + f];
                sum2 += r[2 + f] * r[2 + f];
                ++count;
            }
        const double mean = sum / count;
        const double var = sum2 / count - mean * mean;
        scale[f] = var > 1e-24 ? std::sqrt(var) : 1.0;
    }

    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    if (!out)
        return Fail("cannot write " + output, 3);
    out << "ID;X;Y;Z;STD\r\n";
    const std::size_t k = std::min<std::size_t>(8, n);
    std::vector<std::size_t> order(n);
    std::vector<double> dist2(n);
    int written = 0;
    char buffer[160];
    for (std::size_t j = 0; j < m.size(); ++j) {
        const Row &model = m[j];
        for (std::size_t i = 0; i < n; ++i) {
            const double dx = mObs[i][0] - model[0], dy = mObs[i][1] - model[1];
            dist2[i] = dx * dx + dy * dy;
        }
        std::iota(order.begin(), order.end(), std::size_t(0));
        // The k nearest, ties by line order.
        std::partial_sort(
            order.begin(), order.begin() + std::ptrdiff_t(k), order.end(),
            [&](std::size_t a, std::size_t b) { return dist2[a] < dist2[b] || (dist2[a] == dist2[b] && a < b); });
        double sw = 0, sv = 0, ss = 0, sv2 = 0;
        for (std::size_t q = 0; q < k; ++q) {
            const std::size_t i = order[q];
            double f2 = 0;
            for (std::size_t f = 0; f < features; ++f) {
                const double d = (mObs[i][2 + f] - model[2 + f]) / scale[f];
                f2 += d * d;
            }
            if (features > 0)
                f2 /= double(features);
            const double w = std::exp(-f2) / (dist2[i] + 1e-6);
            sw += w;
            sv += w * dObs[i][0];
            ss += w * dStd[i][0];
            sv2 += w * dStd[i][0] * dStd[i][0];
        }
        if (!(sw > 0))
            continue;
        const double value = sv / sw;
        double sd = ss / sw;
        if (stdMode) {
            double spread = 0;
            for (std::size_t q = 0; q < k; ++q) {
                const std::size_t i = order[q];
                double f2 = 0;
                for (std::size_t f = 0; f < features; ++f) {
                    const double d = (mObs[i][2 + f] - model[2 + f]) / scale[f];
                    f2 += d * d;
                }
                if (features > 0)
                    f2 /= double(features);
                const double w = std::exp(-f2) / (dist2[i] + 1e-6);
                spread += w * (dObs[i][0] - value) * (dObs[i][0] - value);
            }
            sd = std::sqrt(spread / sw + sv2 / sw);
        }
        const double elevation = model[width - 1];
        const double z = depthMode ? elevation - value : value;
        if (z < limits[j][0] || z > limits[j][1])
            continue;
        if (stdMode && 100.0 * sd / std::max(std::fabs(elevation - z), 1.0) > limits[j][2])
            continue;
        std::snprintf(buffer, sizeof buffer, "%d;%.15g;%.15g;%.15g;%.15g\r\n", written + 1, model[0], model[1], z, sd);
        out << buffer;
        ++written;
    }
    out.close();
    if (!out)
        return Fail("cannot write " + output, 3);
    std::cout << "Estimated " << written << " points" << std::endl;
    return 0;
}
