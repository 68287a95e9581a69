// gamv: experimental semivariograms of scattered data.
//
// Usage: gamv <parameter file>
// For every direction and variogram, lag il = 0 .. nlag+1 takes the pairs
// whose separation h satisfies |h - il*xlag| <= xltol (xltol <= 0 means half
// the lag) and that pass the direction's angle and bandwidth tests. Output:
// per direction and variogram a title line, then one line per lag:
// number (1-based), mean separation, semivariogram value, pair count, mean of
// the tail values, mean of the head values.
#include "gsGeoEas.h"
#include "gsParFile.h"

#include <cmath>
#include <iostream>

namespace {

constexpr double Epsilon = 1.0e-20;
constexpr double DegToRad = M_PI / 180.0;

struct Direction
{
    double Azm, ATol, BandH, Dip, DTol, BandV;
};

struct Lag
{
    double SumH = 0, SumG = 0, SumT = 0, SumHd = 0;
    long long N = 0;
};

int Run(const std::string &AParFile)
{
    gs::ParFile par(AParFile);
    std::string dataFile = par.FileName(0);
    std::vector<int> xyz = par.Integers(1, 3);
    int nvar = par.Integer(2);
    if (nvar < 1)
        throw gs::Error("at least one variable is needed");
    std::vector<int> ivar = par.Integers(2, nvar + 1);
    ivar.erase(ivar.begin());
    std::vector<double> trim = par.Numbers(3, 2);
    std::string outFile = par.FileName(4);
    int nlag = par.Integer(5);
    double xlag = par.Number(6);
    double xltol = par.Number(7);
    int ndir = par.Integer(8);
    if (nlag < 1 || xlag <= 0 || ndir < 1)
        throw gs::Error("lags and directions must be positive");
    if (xltol <= 0)
        xltol = 0.5 * xlag;
    std::vector<Direction> dirs;
    for (int i = 0; i < ndir; ++i) {
        std::vector<double> d = par.Numbers(9 + i, 6);
        dirs.push_back({d[0], d[1], d[2], d[3], d[4], d[5]});
    }
    int line = 9 + ndir;
    bool standardize = par.Integer(line) != 0;
    int nvarg = par.Integer(line + 1);
    std::vector<std::vector<int>> vargs;
    for (int i = 0; i < nvarg; ++i) {
        std::vector<int> v = par.Integers(line + 2 + i, 3);
        if (v[2] != 1)
            throw gs::Error("only semivariograms (type 1) are supported");
        if (v[0] < 1 || v[0] > nvar || v[1] < 1 || v[1] > nvar)
            throw gs::Error("variogram variables must be among the variables read");
        vargs.push_back(v);
    }

    std::vector<int> cols = {xyz[0], xyz[1], xyz[2]};
    for (int c : ivar)
        cols.push_back(c);
    gs::ColumnData d = gs::ReadColumns(dataFile, cols);
    const size_t n = d.Rows;
    const std::vector<double> &X = d.Columns[0], &Y = d.Columns[1], &Z = d.Columns[2];
    auto valid = [&](int var, size_t i) {
        double v = d.Columns[size_t(3 + var)][i];
        return v >= trim[0] && v < trim[1];
    };
    // Variance of each variable over the trimmed data (standardisation).
    std::vector<double> variance(size_t(nvar), 1.0);
    if (standardize) {
        for (int v = 0; v < nvar; ++v) {
            double s = 0, s2 = 0;
            long long m = 0;
            for (size_t i = 0; i < n; ++i)
                if (valid(v, i)) {
                    double x = d.Columns[size_t(3 + v)][i];
                    s += x;
                    s2 += x * x;
                    ++m;
                }
            if (m > 0) {
                double mean = s / m;
                variance[size_t(v)] = s2 / m - mean * mean;
            }
        }
    }

    gs::GeoEasWriter out(outFile);
    const int nl = nlag + 2;
    for (size_t iv = 0; iv < vargs.size(); ++iv) {
        const int vt = vargs[iv][0] - 1, vh = vargs[iv][1] - 1;
        for (int id = 0; id < ndir; ++id) {
            const Direction &dir = dirs[size_t(id)];
            const double uvx = std::sin(dir.Azm * DegToRad), uvy = std::cos(dir.Azm * DegToRad);
            const bool omniH = dir.ATol >= 90.0;
            const double csatol = std::cos(dir.ATol * DegToRad);
            const bool omniV = dir.DTol >= 90.0;
            std::vector<Lag> lags(static_cast<size_t>(nl));
            for (size_t i = 0; i < n; ++i) {
                for (size_t j = i + 1; j < n; ++j) {
                    double dx = X[j] - X[i], dy = Y[j] - Y[i], dz = Z[j] - Z[i];
                    double hxy2 = dx * dx + dy * dy;
                    double h = std::sqrt(hxy2 + dz * dz);
                    double hxy = std::sqrt(hxy2);
                    if (h > Epsilon) {
                        double dcazm = 1.0;
                        if (hxy > Epsilon) {
                            dcazm = (dx * uvx + dy * uvy) / hxy;
                            if (!omniH && std::abs(dcazm) < csatol)
                                continue;
                            if (std::abs(uvx * dy - uvy * dx) > dir.BandH)
                                continue;
                        }
                        if (!omniV) {
                            // Elevation angle along the direction (dip positive downward).
                            double along = dcazm >= 0 ? -dz : dz;
                            double elev = std::atan2(along, hxy) / DegToRad;
                            if (std::abs(elev - dir.Dip) > dir.DTol)
                                continue;
                            double perp = std::abs(std::sin((elev - dir.Dip) * DegToRad)) * h;
                            if (perp > dir.BandV)
                                continue;
                        }
                    }
                    // Lags whose tolerance holds h.
                    int lo = int(std::ceil((h - xltol) / xlag));
                    int hi = int(std::floor((h + xltol) / xlag));
                    lo = std::max(lo, 0);
                    hi = std::min(hi, nl - 1);
                    if (h <= Epsilon) {
                        lo = 0;
                        hi = std::min(hi, 0);
                    }
                    for (int il = lo; il <= hi; ++il) {
                        if (std::abs(h - il * xlag) > xltol)
                            continue;
                        // Both orders of the pair count (tail i, head j and the reverse).
                        for (int pass = 0; pass < 2; ++pass) {
                            size_t t = pass == 0 ? i : j, hd = pass == 0 ? j : i;
                            if (!valid(vt, t) || !valid(vt, hd) || !valid(vh, t) || !valid(vh, hd))
                                continue;
                            if (vt == vh && pass == 1)
                                break;
                            double vtt = d.Columns[size_t(3 + vt)][t], vhh = d.Columns[size_t(3 + vh)][hd];
                            double vth = d.Columns[size_t(3 + vt)][hd], vht = d.Columns[size_t(3 + vh)][t];
                            Lag &L = lags[size_t(il)];
                            L.SumH += h;
                            L.SumG += 0.5 * (vtt - vth) * (vht - vhh);
                            L.SumT += vtt;
                            L.SumHd += vhh;
                            ++L.N;
                        }
                    }
                }
            }
            out.Line("Semivariogram tail:" + std::to_string(vt + 1) + " head:" + std::to_string(vh + 1) + " direction "
                     + std::to_string(id + 1) + " azimuth " + gs::NumberText(dir.Azm));
            for (int il = 0; il < nl; ++il) {
                const Lag &L = lags[size_t(il)];
                double row[6] = {0, 0, 0, 0, 0, 0};
                if (L.N > 0) {
                    row[1] = L.SumH / double(L.N);
                    row[2] = L.SumG / double(L.N);
                    if (standardize)
                        row[2] /= std::sqrt(variance[size_t(vt)] * variance[size_t(vh)]);
                    row[4] = L.SumT / double(L.N);
                    row[5] = L.SumHd / double(L.N);
                }
                row[3] = double(L.N);
                char buf[64];
                std::snprintf(buf, sizeof buf, "%d", il + 1);
                std::string s = buf;
                for (int k = 1; k < 6; ++k)
                    s += " " + gs::NumberText(row[k]);
                out.Line(s);
            }
        }
    }
    out.Close();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return gs::ProgramMain(argc, argv, "gamv", Run);
}
