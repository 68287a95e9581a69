// kt3d: simple or ordinary kriging of point data onto a regular grid.
//
// Usage: kt3d <parameter file>
// The data file carries, per datum, a measurement-error variance (seventh
// column number of the column line) that is added to the diagonal of the
// kriging matrix. Output: a GEO-EAS file with the estimate and the kriging
// variance per node, x fastest, then y, then z; -999 where a node could not
// be estimated (too few data within the search ellipsoid, singular system).
#include "gsGeoEas.h"
#include "gsKriging.h"
#include "gsParFile.h"
#include "gsSearch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <thread>

namespace {

// The run's parameters as ReadSettings fills them; afterwards Run and its worker threads only read
// them.
struct Settings
{
    std::string DataFile, DebugFile, OutFile;
    std::vector<int> Columns; // dh, x, y, z, var, sec var, error variance
    // The lower limit is inclusive, the upper one exclusive.
    double TrimMin = -1e21, TrimMax = 1e21;
    int Option = 0, DebugLevel = 0;
    int Nx = 1, Ny = 1, Nz = 1;
    double Xmn = 0, Ymn = 0, Zmn = 0, Xsiz = 1, Ysiz = 1, Zsiz = 1;
    int BlockX = 1, BlockY = 1, BlockZ = 1;
    int NdMin = 0, NdMax = 8, NOct = 0;
    double RadX = 1, RadY = 1, RadZ = 1, SAng1 = 0, SAng2 = 0, SAng3 = 0;
    int KType = 0;
    double SkMean = 0;
    gs::VariogramModel Model;
};

Settings ReadSettings(const std::string &AParFile)
{
    gs::ParFile par(AParFile);
    Settings s;
    s.DataFile = par.FileName(0);
    s.Columns = par.Integers(1, 7);
    std::vector<double> t = par.Numbers(2, 2);
    s.TrimMin = t[0];
    s.TrimMax = t[1];
    s.Option = par.Integer(3);
    if (s.Option != 0)
        throw gs::Error("only grid estimation (option 0) is supported");
    s.DebugLevel = par.Integer(6);
    s.DebugFile = par.FileName(7);
    s.OutFile = par.FileName(8);
    std::vector<double> g;
    g = par.Numbers(9, 3);
    s.Nx = int(std::lround(g[0])), s.Xmn = g[1], s.Xsiz = g[2];
    g = par.Numbers(10, 3);
    s.Ny = int(std::lround(g[0])), s.Ymn = g[1], s.Ysiz = g[2];
    g = par.Numbers(11, 3);
    s.Nz = int(std::lround(g[0])), s.Zmn = g[1], s.Zsiz = g[2];
    if (s.Nx < 1 || s.Ny < 1 || s.Nz < 1)
        throw gs::Error("the grid needs at least one node in each direction");
    std::vector<int> b = par.Integers(12, 3);
    s.BlockX = b[0], s.BlockY = b[1], s.BlockZ = b[2];
    std::vector<int> nd = par.Integers(13, 2);
    s.NdMin = nd[0], s.NdMax = nd[1];
    s.NOct = par.Integer(14);
    g = par.Numbers(15, 3);
    s.RadX = g[0], s.RadY = g[1], s.RadZ = g[2];
    g = par.Numbers(16, 3);
    s.SAng1 = g[0], s.SAng2 = g[1], s.SAng3 = g[2];
    g = par.Numbers(17, 2);
    s.KType = int(std::lround(g[0]));
    s.SkMean = g[1];
    if (s.KType != 0 && s.KType != 1)
        throw gs::Error("only simple (0) and ordinary (1) kriging are supported");
    std::vector<int> drift = par.Integers(18, 9);
    for (int d : drift)
        if (d != 0)
            throw gs::Error("drift terms are not supported");
    s.Model.Read(par, 22);
    // Power covariances contain the arbitrary constant PowerMax. It cancels only when the weights
    // sum to one, which ordinary kriging enforces and simple kriging does not.
    if (s.Model.HasPower() && s.KType == 0)
        throw gs::Error("a power model needs ordinary kriging");
    if (s.NdMax < 1)
        throw gs::Error("the maximum number of data must be at least 1");
    return s;
}

// Loads and filters the data, builds the search tree, then estimates the grid in chunks: threads
// fill a chunk, and the calling thread writes it out before the next one starts.
int Run(const std::string &AParFile)
{
    Settings s = ReadSettings(AParFile);
    // Data: x, y, z, value, error variance.
    std::vector<int> cols = {s.Columns[1], s.Columns[2], s.Columns[3], s.Columns[4], s.Columns[6]};
    if (cols[3] <= 0)
        throw gs::Error("no column for the variable");
    gs::ColumnData d = gs::ReadColumns(s.DataFile, cols);
    std::vector<gs::KrigingPoint> pts;
    pts.reserve(d.Rows);
    std::vector<double> xs, ys, zs;
    for (size_t i = 0; i < d.Rows; ++i) {
        double v = d.Columns[3][i];
        // Written as a negated range test so that NaN is dropped too.
        if (!(v >= s.TrimMin && v < s.TrimMax))
            continue;
        double x = d.Columns[0][i], y = d.Columns[1][i];
        // Without a Z column the data lie in the grid's plane.
        double z = cols[2] > 0 ? d.Columns[2][i] : s.Zmn;
        double ev = d.Columns[4][i];
        if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
            continue;
        // A missing, negative or non-finite error variance counts as zero, and the datum is kept.
        if (!(ev > 0) || !std::isfinite(ev))
            ev = 0;
        // The four vectors must grow together: the tree numbers its points by position in xs, ys
        // and zs, and that number later selects the entry in pts.
        pts.push_back({x, y, z, v, ev});
        xs.push_back(x);
        ys.push_back(y);
        zs.push_back(z);
    }
    gs::SearchTree tree;
    tree.SetEllipsoid(s.RadX, s.RadY, s.RadZ, s.SAng1, s.SAng2, s.SAng3);
    tree.Build(xs, ys, zs);

    // 64-bit arithmetic is needed because a grid of 50000 by 50000 nodes already exceeds the range
    // of a 32-bit int.
    const long long nxy = (long long)s.Nx * s.Ny;
    const long long total = nxy * s.Nz;
    // At most 1048576 nodes are held at a time, so the result buffers stay at about 8 MB each
    // however large the grid is.
    const long long chunk = std::min<long long>(total, 1 << 20);
    std::vector<double> est(static_cast<size_t>(chunk)), var(static_cast<size_t>(chunk));
    // hardware_concurrency may return 0, hence the lower bound of 1. The environment variable
    // replaces this number without the cap of 16; text that is no number gives one thread.
    unsigned nthreads = std::max(1u, std::min(std::thread::hardware_concurrency(), 16u));
    if (const char *env = std::getenv("KV_GSLIB_THREADS"))
        nthreads = std::max(1, std::atoi(env));

    gs::GeoEasWriter out(s.OutFile, "Kriged estimates", {"Estimate", "EstimationVariance"});
    long long estimated = 0;
    for (long long start = 0; start < total; start += chunk) {
        const long long count = std::min(chunk, total - start);
        // One counter per thread, added up after the join, avoids a shared total that would need
        // locking.
        std::vector<long long> estimatedPer(nthreads, 0);
        auto work = [&](unsigned t) {
            // Each thread has its own Kriger and work vectors. The tree, the points and the
            // settings are shared but only read.
            gs::Kriger kr(s.Model, s.KType == 1 ? gs::KrigingType::Ordinary : gs::KrigingType::Simple, s.SkMean);
            kr.SetBlock(s.BlockX, s.BlockY, s.BlockZ, s.Xsiz, s.Ysiz, s.Zsiz);
            std::vector<gs::Neighbour> nb;
            std::vector<const gs::KrigingPoint *> sel;
            // Threads take nodes in turn: with four threads, thread 1 handles k = 1, 5, 9 and so
            // on. No two threads write the same element of est or var, so no lock is needed.
            for (long long k = t; k < count; k += nthreads) {
                long long node = start + k;
                // Splits the node number with x running fastest: for Nx = 10 and Ny = 5, node 67
                // gives iz = 1, a remainder of 17, iy = 1 and ix = 7.
                int iz = int(node / nxy);
                long long r = node % nxy;
                int iy = int(r / s.Nx);
                int ix = int(r % s.Nx);
                double x = s.Xmn + ix * s.Xsiz, y = s.Ymn + iy * s.Ysiz, z = s.Zmn + iz * s.Zsiz;
                tree.Query(x, y, z, s.NdMax, s.NOct, nb);
                double e = gs::Unestimated, v = gs::Unestimated;
                // At least one neighbour is required even when NdMin is 0 or negative.
                if (int(nb.size()) >= std::max(1, s.NdMin)) {
                    sel.clear();
                    for (const gs::Neighbour &n : nb)
                        sel.push_back(&pts[size_t(n.Index)]);
                    if (kr.Estimate(x, y, z, sel, e, v))
                        ++estimatedPer[t];
                    else
                        e = v = gs::Unestimated;
                }
                est[size_t(k)] = e;
                var[size_t(k)] = v;
            }
        };
        std::vector<std::thread> threads;
        for (unsigned t = 1; t < nthreads; ++t)
            threads.emplace_back(work, t);
        // The calling thread takes share 0, so only nthreads - 1 threads are started.
        work(0);
        for (std::thread &th : threads)
            th.join();
        for (long long n : estimatedPer)
            estimated += n;
        // Rows are written only after all threads have joined, which keeps the output in node
        // order whatever the thread count.
        for (long long k = 0; k < count; ++k) {
            double row[2] = {est[size_t(k)], var[size_t(k)]};
            out.Row(row, 2);
        }
    }
    out.Close();
    if (s.DebugLevel > 0 && !s.DebugFile.empty()) {
        std::ofstream dbg(s.DebugFile, std::ios::binary);
        // The difference between the two numbers is the rows dropped by the trimming limits or for
        // non-finite coordinates.
        dbg << "data used: " << pts.size() << " of " << d.Rows << "\r\n";
        dbg << "nodes: " << total << ", estimated: " << estimated << "\r\n";
    }
    return 0;
}

} // namespace

// ProgramMain checks the command line and reports errors, so Run can simply throw.
int main(int argc, char **argv)
{
    return gs::ProgramMain(argc, argv, "kt3d", Run);
}
