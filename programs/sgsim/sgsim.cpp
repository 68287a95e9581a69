// sgsim: sequential Gaussian simulation on a regular grid.
//
// Usage: sgsim <parameter file>
// The data (optional; an empty file line simulates unconditionally) are
// taken as normal scores. Exact data (no measurement-error variance) are
// assigned to grid nodes first: a datum on a node centre (or, with "assign
// data to nodes" on, every datum inside the grid, at its nearest node) gives
// that node its value, the closest datum winning a node, and the node is not
// simulated. The remaining nodes are visited on a random path, coarse grids
// first when the multiple-grid search is on; at each node the nearest
// original data and previously simulated nodes are kriged (simple kriging
// with mean 0, or ordinary kriging) and a value is drawn from the normal
// distribution with the kriging mean and variance. A node that holds a datum
// enters the search as that datum only, never a second time as a node. The
// measurement-error variance column of the data enters the kriging matrix.
// Output: four header lines, then one value per node, x fastest, then y,
// then z, realization after realization.
#include "gsGeoEas.h"
#include "gsKriging.h"
#include "gsNormal.h"
#include "gsParFile.h"
#include "gsSearch.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <limits>

namespace {

struct Offset
{
    int Dx, Dy, Dz;
    double Cov;
    double Dist2;
};

int Run(const std::string &AParFile)
{
    gs::ParFile par(AParFile);
    std::string dataFile = par.FileName(0);
    std::vector<int> cols = par.Integers(1, 7);
    std::vector<double> trim = par.Numbers(2, 2);
    if (par.Integer(3) != 0)
        throw gs::Error("transforming the data inside the simulation is not supported: transform them first");
    const int debugLevel = par.Integer(11);
    const std::string debugFile = par.FileName(12);
    const std::string outFile = par.FileName(13);
    const int nsim = par.Integer(14);
    std::vector<double> gx = par.Numbers(15, 3), gy = par.Numbers(16, 3), gz = par.Numbers(17, 3);
    const int nx = int(std::lround(gx[0])), ny = int(std::lround(gy[0])), nz = int(std::lround(gz[0]));
    const double xmn = gx[1], ymn = gy[1], zmn = gz[1], xsiz = gx[2], ysiz = gy[2], zsiz = gz[2];
    if (nx < 1 || ny < 1 || nz < 1 || nsim < 0)
        throw gs::Error("invalid grid or number of realizations");
    const long long seed = std::llround(par.Number(18));
    std::vector<int> nd = par.Integers(19, 2);
    const int ndmin = nd[0], ndmax = nd[1];
    const int nodmax = par.Integer(20);
    const bool assignAll = par.Integer(21) != 0;
    std::vector<int> mg = par.Integers(22, 2);
    const bool multigrid = mg[0] != 0;
    const int nmult = std::max(0, mg[1]);
    const int noct = par.Integer(23);
    std::vector<double> rad = par.Numbers(24, 3), ang = par.Numbers(25, 3);
    std::vector<int> lookup = par.Integers(26, 3);
    const int ktype = par.Integer(27);
    if (ktype != 0 && ktype != 1)
        throw gs::Error("only simple (0) and ordinary (1) kriging are supported");
    gs::VariogramModel model;
    model.Read(par, 30);
    if (model.HasPower())
        throw gs::Error("a power model has no sill and cannot be simulated");

    // Conditioning data.
    std::vector<gs::KrigingPoint> data;
    std::vector<double> dx, dy, dz;
    if (!dataFile.empty()) {
        std::vector<int> c = {cols[0], cols[1], cols[2], cols[3], cols[6]};
        gs::ColumnData d = gs::ReadColumns(dataFile, c);
        for (size_t i = 0; i < d.Rows; ++i) {
            double v = d.Columns[3][i];
            if (!(v >= trim[0] && v < trim[1]))
                continue;
            double z = c[2] > 0 ? d.Columns[2][i] : zmn;
            double ev = d.Columns[4][i];
            if (!(ev > 0) || !std::isfinite(ev))
                ev = 0;
            data.push_back({d.Columns[0][i], d.Columns[1][i], z, v, ev});
            dx.push_back(d.Columns[0][i]);
            dy.push_back(d.Columns[1][i]);
            dz.push_back(z);
        }
    }
    const long long nxy = (long long)nx * ny, total = nxy * nz;
    // Data to nodes: the datum of each node (-1 none), closest first.
    std::vector<int> nodeDatum(static_cast<size_t>(total), -1);
    {
        const double tiny = std::max(1e-4, 1e-6 * (std::abs(xsiz) + std::abs(ysiz) + std::abs(zsiz)));
        std::vector<double> nodeGap(static_cast<size_t>(total), std::numeric_limits<double>::infinity());
        std::vector<char> dropped(data.size(), 0);
        for (size_t id = 0; id < data.size(); ++id) {
            const gs::KrigingPoint &p = data[id];
            if (p.ErrorVariance > 0)
                continue;
            const auto index = [](double v, double mn, double siz, int n) {
                const double f = siz != 0 ? (v - mn) / siz : 0.0;
                return f > -0.5 && f < n - 0.5 ? int(std::lround(f)) : -1;
            };
            const int ix = index(p.X, xmn, xsiz, nx), iy = index(p.Y, ymn, ysiz, ny), iz = index(p.Z, zmn, zsiz, nz);
            if (ix < 0 || iy < 0 || iz < 0)
                continue;
            const double gap =
                std::abs(xmn + ix * xsiz - p.X) + std::abs(ymn + iy * ysiz - p.Y) + std::abs(zmn + iz * zsiz - p.Z);
            if (!assignAll && gap > tiny)
                continue;
            const size_t node = size_t(ix + iy * (long long)nx + iz * nxy);
            if (gap < nodeGap[node]) {
                if (nodeDatum[node] >= 0)
                    dropped[size_t(nodeDatum[node])] = 1;
                nodeDatum[node] = int(id);
                nodeGap[node] = gap;
            } else {
                dropped[id] = 1; // a closer datum holds the node
            }
            if (assignAll) {
                data[id].X = xmn + ix * xsiz;
                data[id].Y = ymn + iy * ysiz;
                data[id].Z = zmn + iz * zsiz;
            }
        }
        // The data that lost their node leave the search; the indices of
        // the nodes' data follow.
        std::vector<int> newIndex(data.size(), -1);
        std::vector<gs::KrigingPoint> kept;
        for (size_t id = 0; id < data.size(); ++id)
            if (!dropped[id]) {
                newIndex[id] = int(kept.size());
                kept.push_back(data[id]);
            }
        data.swap(kept);
        for (int &d : nodeDatum)
            if (d >= 0)
                d = newIndex[size_t(d)];
        dx.clear();
        dy.clear();
        dz.clear();
        for (const gs::KrigingPoint &p : data) {
            dx.push_back(p.X);
            dy.push_back(p.Y);
            dz.push_back(p.Z);
        }
    }
    gs::SearchTree tree;
    tree.SetEllipsoid(rad[0], rad[1], rad[2], ang[0], ang[1], ang[2]);
    tree.Build(dx, dy, dz);

    // Template of node offsets inside the search ellipsoid and the lookup
    // window, by decreasing covariance.
    gs::Rotation srot = gs::Rotation::Make(ang[0], ang[1], ang[2], rad[0] > 0 ? rad[1] / rad[0] : 1.0,
                                           rad[0] > 0 ? rad[2] / rad[0] : 1.0);
    const double r2 = rad[0] * rad[0];
    const int hx = std::min(nx - 1, std::max(0, (lookup[0] - 1) / 2));
    const int hy = std::min(ny - 1, std::max(0, (lookup[1] - 1) / 2));
    const int hz = std::min(nz - 1, std::max(0, (lookup[2] - 1) / 2));
    std::vector<Offset> tmpl;
    for (int k = -hz; k <= hz; ++k)
        for (int j = -hy; j <= hy; ++j)
            for (int i = -hx; i <= hx; ++i) {
                if (i == 0 && j == 0 && k == 0)
                    continue;
                double ox = i * xsiz, oy = j * ysiz, oz = k * zsiz;
                double d2 = srot.Distance2(ox, oy, oz);
                if (d2 > r2)
                    continue;
                tmpl.push_back({i, j, k, model.Cova(ox, oy, oz), d2});
            }
    std::stable_sort(tmpl.begin(), tmpl.end(), [](const Offset &a, const Offset &b) {
        return a.Cov > b.Cov || (a.Cov == b.Cov && a.Dist2 < b.Dist2);
    });

    gs::Random rnd{static_cast<std::uint64_t>(seed)};
    gs::Kriger kr(model, ktype == 1 ? gs::KrigingType::Ordinary : gs::KrigingType::Simple, 0.0);
    const double sill = model.Cmax();
    gs::GeoEasWriter out(outFile);
    out.Line("Sequential Gaussian simulation");
    out.Line("1");
    out.Line("value");
    out.Line("grid " + std::to_string(nx) + " " + std::to_string(ny) + " " + std::to_string(nz) + ", realizations "
             + std::to_string(nsim));
    std::vector<double> sim(static_cast<size_t>(total));
    std::vector<gs::Neighbour> nb;
    std::vector<gs::KrigingPoint> nodePts;
    std::vector<const gs::KrigingPoint *> sel;
    std::vector<long long> path;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    long long poorNodes = 0;
    for (int isim = 0; isim < nsim; ++isim) {
        std::fill(sim.begin(), sim.end(), nan);
        // The nodes of the data hold them and are not simulated.
        std::vector<char> queued(static_cast<size_t>(total), 0);
        for (long long n = 0; n < total; ++n)
            if (nodeDatum[size_t(n)] >= 0) {
                sim[size_t(n)] = data[size_t(nodeDatum[size_t(n)])].Value;
                queued[size_t(n)] = 1;
            }
        // Random path: coarse levels first, each level shuffled.
        path.clear();
        for (int level = multigrid ? nmult : 0; level >= 0; --level) {
            const int step = 1 << level;
            size_t begin = path.size();
            for (int k = 0; k < nz; k += (nz > 1 ? step : 1))
                for (int j = 0; j < ny; j += step)
                    for (int i = 0; i < nx; i += step) {
                        long long node = i + j * (long long)nx + k * nxy;
                        if (!queued[size_t(node)]) {
                            queued[size_t(node)] = 1;
                            path.push_back(node);
                        }
                    }
            for (size_t a = path.size(); a > begin + 1; --a)
                std::swap(path[a - 1], path[begin + rnd.Below(a - begin)]);
        }
        for (long long node : path) {
            const int iz = int(node / nxy), iy = int((node % nxy) / nx), ix = int(node % nx);
            const double x = xmn + ix * xsiz, y = ymn + iy * ysiz, z = zmn + iz * zsiz;
            sel.clear();
            tree.Query(x, y, z, ndmax, noct, nb);
            for (const gs::Neighbour &n : nb)
                sel.push_back(&data[size_t(n.Index)]);
            nodePts.clear();
            for (const Offset &o : tmpl) {
                if (int(nodePts.size()) >= nodmax)
                    break;
                int i = ix + o.Dx, j = iy + o.Dy, k = iz + o.Dz;
                if (i < 0 || j < 0 || k < 0 || i >= nx || j >= ny || k >= nz)
                    continue;
                const size_t at = size_t(i + j * (long long)nx + k * nxy);
                const double v = sim[at];
                if (std::isnan(v) || nodeDatum[at] >= 0)
                    continue; // not yet simulated, or found among the data
                nodePts.push_back({xmn + i * xsiz, ymn + j * ysiz, zmn + k * zsiz, v, 0.0});
            }
            for (const gs::KrigingPoint &p : nodePts)
                sel.push_back(&p);
            double est = 0.0, var = sill;
            if (int(sel.size()) < std::max(1, ndmin) || !kr.Estimate(x, y, z, sel, est, var)) {
                est = 0.0;
                var = sill;
                if (!sel.empty())
                    ++poorNodes;
            }
            sim[size_t(node)] = est + std::sqrt(std::max(var, 0.0)) * rnd.Normal();
        }
        for (long long n = 0; n < total; ++n)
            out.Value(sim[size_t(n)]);
    }
    out.Close();
    if (debugLevel > 0 && !debugFile.empty()) {
        std::ofstream dbg(debugFile, std::ios::binary);
        dbg << "data: " << data.size() << "\r\nnodes: " << total << "\r\nrealizations: " << nsim
            << "\r\nnodes drawn from the global distribution: " << poorNodes << "\r\n";
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    return gs::ProgramMain(argc, argv, "sgsim", Run);
}
