// The triangulator against the code it replaced, in the same run: random
// points (one in a hundred repeated later, one in a thousand a near twin
// within the merge tolerance) and a regular grid of cells (co-circular
// squares) with twins, at 10^4, 10^5 and 10^6 points.
//
// Three sides, interleaved, five rounds each; printed are the best
// processor time of the rounds (the machine may be shared: other work only
// adds to it) and the median, and the ratios of the best times:
//  - ours: TDelaunay, AddPoint of every point then Mesh;
//  - merged by hash: the previous triangulator, kept below as it was, which
//    looks every point up in a hash multimap of 1e-6 cells (and builds the
//    multimap again after its sort by x);
//  - no merge: the triangulator before points were merged at all (no sort by
//    x, no circumcircles; equal points left out where the walk meets them).
// Ours must give the very vertex records and triangles of "merged by hash";
// against "no merge" (random points without near twins) the triangles must
// be the same by their corners' coordinates. A difference fails the run.
// Goal: ours at most "no merge"'s time.
//
//   build/bin/bench_triangulator [largest point count] [smallest point count]
#include "kvDelaunay.h"

#include <malloc.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// ============================================================ the reference
//
// The previous triangulator, unchanged but for its name; Plain* are the
// entry points of the one before it (no merge, no sort by x).
class TReference
{
public:
    static constexpr double DuplicateTolerance = 1e-6;

    void Reserve(int APoints);
    void AddPoint(double px, double rx, double ry, double rz, int idx);
    void Mesh();
    int tPoints() const { return int(FVertex.size()); }
    const dVertex &Vertex(int AIndex) const { return FVertex[std::size_t(AIndex)]; }
    int HowMany() const { return FHowMany; }
    const dTriangle &Triangle(int AIndex) const { return FTriangle[std::size_t(AIndex)]; }
    int DuplicateCount() const { return FDuplicates; }

    void PlainAddPoint(double AX, double AY, int AIdx)
    {
        if (!std::isfinite(AX) || !std::isfinite(AY))
            return;
        FX.push_back(AX);
        FY.push_back(AY);
        FIdx.push_back(AIdx);
    }
    void PlainReserve(int APoints)
    {
        FX.reserve(std::size_t(APoints));
        FY.reserve(std::size_t(APoints));
        FIdx.reserve(std::size_t(APoints));
    }
    int PlainTriangulate()
    {
        FDuplicates = 0;
        return Run();
    }
    const std::vector<int> &PlainTriangles() const { return FResult; }

private:
    int Run();
    void IndexVertex(int AIndex);
    void Insert(int AVertex);
    int Locate(int p, int &AEdge, bool &AOnVertex);
    void Legalize();
    int NewTriangle();
    void SetTriangle(int t, int v0, int v1, int v2, int n0, int n1, int n2);
    void ReplaceNeighbour(int t, int AOld, int ANew);
    int Orient(int a, int b, int c) const;

    std::vector<dVertex> FVertex = std::vector<dVertex>(1);
    std::vector<dTriangle> FTriangle = std::vector<dTriangle>(1);
    int FHowMany = 0;
    std::unordered_multimap<std::uint64_t, int> FCells;
    std::vector<double> FX, FY;
    std::vector<int> FIdx;
    std::vector<double> FPX, FPY;
    std::vector<int> FV, FN;
    std::vector<int> FStack;
    std::vector<int> FResult;
    int FTriangles = 0;
    int FLast = 0;
    int FDuplicates = 0;
    std::uint32_t FRandom = 2463534242u;
};

// Position along a Hilbert curve of a point of a 65536 x 65536 grid.
std::uint64_t HilbertKey(std::uint32_t x, std::uint32_t y)
{
    constexpr std::uint32_t n = 65536;
    std::uint64_t d = 0;
    for (std::uint32_t s = n / 2; s > 0; s /= 2) {
        const std::uint32_t rx = (x & s) ? 1 : 0;
        const std::uint32_t ry = (y & s) ? 1 : 0;
        d += std::uint64_t(s) * s * ((3 * rx) ^ ry);
        if (ry == 0) {
            if (rx == 1) {
                x = n - 1 - x;
                y = n - 1 - y;
            }
            std::swap(x, y);
        }
    }
    return d;
}

void TReference::Reserve(int APoints)
{
    if (APoints <= 0)
        return;
    FVertex.reserve(std::size_t(APoints) + 1);
    FCells.reserve(std::size_t(APoints) * 2);
}

namespace {

std::int64_t DuplicateCell(double AValue)
{
    const double c = std::floor(AValue / TReference::DuplicateTolerance);
    return std::int64_t(std::clamp(c, -9.0e18, 9.0e18));
}

std::uint64_t DuplicateKey(std::int64_t AX, std::int64_t AY)
{
    const auto x = std::uint64_t(AX), y = std::uint64_t(AY);
    return (x * 0x9E3779B97F4A7C15ull) ^ (y + 0x632BE59BD9B4E019ull + (x << 6) + (x >> 2));
}

} // namespace

void TReference::IndexVertex(int AIndex)
{
    const dVertex &v = FVertex[std::size_t(AIndex)];
    FCells.emplace(DuplicateKey(DuplicateCell(v.x), DuplicateCell(v.y)), AIndex);
}

void TReference::AddPoint(double px, double rx, double ry, double rz, int idx)
{
    if (!std::isfinite(px) || !std::isfinite(ry))
        return;
    // A twin lies in the same 1e-6 cell or in one of the eight around it.
    const std::int64_t cx = DuplicateCell(px), cy = DuplicateCell(ry);
    for (std::int64_t dx = -1; dx <= 1; ++dx)
        for (std::int64_t dy = -1; dy <= 1; ++dy) {
            const auto range = FCells.equal_range(DuplicateKey(cx + dx, cy + dy));
            for (auto it = range.first; it != range.second; ++it) {
                const dVertex &v = FVertex[std::size_t(it->second)];
                if (std::fabs(px - v.x) < DuplicateTolerance && std::fabs(ry - v.y) < DuplicateTolerance) {
                    ++FDuplicates;
                    return;
                }
            }
        }
    FVertex.push_back({rx, px, ry, rz, idx});
    IndexVertex(int(FVertex.size()) - 1);
}

void TReference::Mesh()
{
    const std::size_t n = FVertex.size() - 1;
    std::stable_sort(FVertex.begin() + 1, FVertex.end(), [](const dVertex &A, const dVertex &B) { return A.x < B.x; });
    FCells.clear();
    for (std::size_t i = 1; i <= n; ++i)
        IndexVertex(int(i));
    if (n < 3)
        return;
    FX.resize(n);
    FY.resize(n);
    FIdx.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        FX[i] = FVertex[i + 1].x;
        FY[i] = FVertex[i + 1].y;
        FIdx[i] = int(i + 1);
    }
    const int count = Run();
    FTriangle.assign(std::size_t(count) + 1, dTriangle{});
    for (int t = 0; t < count; ++t) {
        dTriangle &d = FTriangle[std::size_t(t) + 1];
        d.vv0 = FResult[std::size_t(t) * 3];
        d.vv1 = FResult[std::size_t(t) * 3 + 1];
        d.vv2 = FResult[std::size_t(t) * 3 + 2];
        // The circumcircle, relative to the first corner for precision.
        const dVertex &a = FVertex[std::size_t(d.vv0)], &b = FVertex[std::size_t(d.vv1)],
                      &c = FVertex[std::size_t(d.vv2)];
        const double bx = b.x - a.x, by = b.y - a.y, cx = c.x - a.x, cy = c.y - a.y;
        const double den = 2 * (bx * cy - by * cx);
        if (den != 0) {
            const double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
            const double ux = (cy * b2 - by * c2) / den, uy = (bx * c2 - cx * b2) / den;
            d.xc = a.x + ux;
            d.yc = a.y + uy;
            d.r = std::hypot(ux, uy);
            d.PreCalc = 1;
        }
    }
    FHowMany = count;
    FX.clear();
    FY.clear();
    FIdx.clear();
    FResult.clear();
}

int TReference::Orient(int a, int b, int c) const
{
    return kvgeom::Orient2D(FPX[std::size_t(a)], FPY[std::size_t(a)], FPX[std::size_t(b)], FPY[std::size_t(b)],
                            FPX[std::size_t(c)], FPY[std::size_t(c)]);
}

int TReference::NewTriangle()
{
    const int t = FTriangles++;
    if (std::size_t(t) * 3 + 3 > FV.size()) {
        FV.resize(FV.size() * 2 + 3);
        FN.resize(FN.size() * 2 + 3);
    }
    return t;
}

void TReference::SetTriangle(int t, int v0, int v1, int v2, int n0, int n1, int n2)
{
    int *v = &FV[std::size_t(t) * 3];
    int *n = &FN[std::size_t(t) * 3];
    v[0] = v0;
    v[1] = v1;
    v[2] = v2;
    n[0] = n0;
    n[1] = n1;
    n[2] = n2;
}

void TReference::ReplaceNeighbour(int t, int AOld, int ANew)
{
    if (t < 0)
        return;
    int *n = &FN[std::size_t(t) * 3];
    for (int i = 0; i < 3; ++i)
        if (n[i] == AOld) {
            n[i] = ANew;
            return;
        }
}

int TReference::Locate(int p, int &AEdge, bool &AOnVertex)
{
    AEdge = -1;
    AOnVertex = false;
    int t = FLast;
    // A walk towards p; the start edge changes at random so that the walk
    // cannot circle.
    for (std::size_t steps = 0; steps <= std::size_t(FTriangles) + 8; ++steps) {
        FRandom ^= FRandom << 13;
        FRandom ^= FRandom >> 17;
        FRandom ^= FRandom << 5;
        const int start = int(FRandom % 3);
        const int *v = &FV[std::size_t(t) * 3];
        int next = -1;
        for (int k = 0; k < 3; ++k) {
            const int i = (start + k) % 3;
            if (Orient(v[(i + 1) % 3], v[(i + 2) % 3], p) < 0) {
                next = FN[std::size_t(t) * 3 + std::size_t(i)];
                break;
            }
        }
        if (next < 0) {
            int zeros = 0;
            for (int i = 0; i < 3; ++i)
                if (Orient(v[(i + 1) % 3], v[(i + 2) % 3], p) == 0) {
                    ++zeros;
                    AEdge = i;
                }
            if (zeros >= 2)
                AOnVertex = true;
            // A point outside the enclosing triangle (cannot happen) is
            // refused like a duplicate.
            for (int i = 0; i < 3 && !AOnVertex; ++i)
                if (Orient(v[(i + 1) % 3], v[(i + 2) % 3], p) < 0)
                    AOnVertex = true;
            return t;
        }
        t = next;
    }
    AOnVertex = true; // no end to the walk: leave the point out
    return t;
}

void TReference::Insert(int p)
{
    int edge = -1;
    bool onVertex = false;
    const int t = Locate(p, edge, onVertex);
    if (onVertex) {
        ++FDuplicates;
        return;
    }
    FStack.clear();
    if (edge < 0) {
        const int v0 = FV[std::size_t(t) * 3], v1 = FV[std::size_t(t) * 3 + 1], v2 = FV[std::size_t(t) * 3 + 2];
        const int n0 = FN[std::size_t(t) * 3], n1 = FN[std::size_t(t) * 3 + 1], n2 = FN[std::size_t(t) * 3 + 2];
        const int tb = NewTriangle(), tc = NewTriangle();
        SetTriangle(t, p, v0, v1, n2, tb, tc);
        SetTriangle(tb, p, v1, v2, n0, tc, t);
        SetTriangle(tc, p, v2, v0, n1, t, tb);
        ReplaceNeighbour(n0, t, tb);
        ReplaceNeighbour(n1, t, tc);
        FStack.push_back(t);
        FStack.push_back(tb);
        FStack.push_back(tc);
    } else {
        const std::size_t k = std::size_t(edge);
        const int c = FV[std::size_t(t) * 3 + k];
        const int a = FV[std::size_t(t) * 3 + (k + 1) % 3];
        const int b = FV[std::size_t(t) * 3 + (k + 2) % 3];
        const int tBC = FN[std::size_t(t) * 3 + (k + 1) % 3];
        const int tCA = FN[std::size_t(t) * 3 + (k + 2) % 3];
        const int u = FN[std::size_t(t) * 3 + k];
        if (u < 0) {
            ++FDuplicates; // on the enclosing triangle's edge (cannot happen)
            return;
        }
        std::size_t j = 0;
        while (j < 3 && FN[std::size_t(u) * 3 + j] != t)
            ++j;
        const int d = FV[std::size_t(u) * 3 + j];
        const int uAD = FN[std::size_t(u) * 3 + (j + 1) % 3];
        const int uDB = FN[std::size_t(u) * 3 + (j + 2) % 3];
        const int t2 = NewTriangle(), u2 = NewTriangle();
        SetTriangle(t, p, c, a, tCA, u2, t2);
        SetTriangle(t2, p, b, c, tBC, t, u);
        SetTriangle(u, p, d, b, uDB, t2, u2);
        SetTriangle(u2, p, a, d, uAD, u, t);
        ReplaceNeighbour(tBC, t, t2);
        ReplaceNeighbour(uAD, u, u2);
        FStack.push_back(t);
        FStack.push_back(t2);
        FStack.push_back(u);
        FStack.push_back(u2);
    }
    Legalize();
    FLast = t;
}

void TReference::Legalize()
{
    // Every triangle on the stack has the new point as corner 0; its edge
    // opposite that corner is tested against the triangle across it.
    while (!FStack.empty()) {
        const int t = FStack.back();
        FStack.pop_back();
        const std::size_t T = std::size_t(t) * 3;
        const int u = FN[T];
        if (u < 0)
            continue;
        const std::size_t U = std::size_t(u) * 3;
        std::size_t j = 0;
        while (j < 3 && FN[U + j] != t)
            ++j;
        if (j == 3)
            continue;
        const int p = FV[T], a = FV[T + 1], b = FV[T + 2], d = FV[U + j];
        const std::size_t P = std::size_t(p), A = std::size_t(a), B = std::size_t(b), D = std::size_t(d);
        if (kvgeom::InCircle(FPX[P], FPY[P], FPX[A], FPY[A], FPX[B], FPY[B], FPX[D], FPY[D]) <= 0)
            continue;
        const int x1 = FN[T + 1], x2 = FN[T + 2];
        const int y1 = FN[U + (j + 1) % 3], y2 = FN[U + (j + 2) % 3];
        SetTriangle(t, p, a, d, y1, u, x2);
        SetTriangle(u, p, d, b, y2, x1, t);
        ReplaceNeighbour(y1, u, t);
        ReplaceNeighbour(x1, t, u);
        FStack.push_back(t);
        FStack.push_back(u);
    }
}

int TReference::Run()
{
    FResult.clear();
    const std::size_t n = FX.size();
    if (n < 3)
        return 0;
    double minx = FX[0], maxx = FX[0], miny = FY[0], maxy = FY[0];
    for (std::size_t i = 1; i < n; ++i) {
        minx = std::min(minx, FX[i]);
        maxx = std::max(maxx, FX[i]);
        miny = std::min(miny, FY[i]);
        maxy = std::max(maxy, FY[i]);
    }
    const double span = std::max(maxx - minx, maxy - miny);
    if (!(span > 0))
        return 0;
    // Insertion order along a Hilbert curve: each walk is short.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> order(n);
    const double scale = 65535.0 / span;
    for (std::size_t i = 0; i < n; ++i) {
        const auto gx = std::uint32_t(std::clamp((FX[i] - minx) * scale, 0.0, 65535.0));
        const auto gy = std::uint32_t(std::clamp((FY[i] - miny) * scale, 0.0, 65535.0));
        order[i] = {HilbertKey(gx, gy), std::uint32_t(i)};
    }
    std::sort(order.begin(), order.end());
    FPX.resize(n + 3);
    FPY.resize(n + 3);
    for (std::size_t i = 0; i < n; ++i) {
        FPX[i] = FX[order[i].second];
        FPY[i] = FY[order[i].second];
    }
    // The enclosing triangle, far enough that its circles through two points
    // of the set are nearly straight lines there.
    const double cx = (minx + maxx) / 2, cy = (miny + maxy) / 2, m = span * 1e6;
    const int s0 = int(n), s1 = int(n + 1), s2 = int(n + 2);
    FPX[n] = cx - 4 * m;
    FPY[n] = cy - 4 * m;
    FPX[n + 1] = cx + 4 * m;
    FPY[n + 1] = cy - 4 * m;
    FPX[n + 2] = cx;
    FPY[n + 2] = cy + 4 * m;
    FV.assign((2 * n + 1) * 3, -1);
    FN.assign((2 * n + 1) * 3, -1);
    FTriangles = 0;
    FLast = NewTriangle();
    SetTriangle(FLast, s0, s1, s2, -1, -1, -1);
    FStack.reserve(64);
    for (std::size_t i = 0; i < n; ++i)
        Insert(int(i));
    FResult.reserve(std::size_t(FTriangles) * 3);
    for (int t = 0; t < FTriangles; ++t) {
        const int *v = &FV[std::size_t(t) * 3];
        if (v[0] >= s0 || v[1] >= s0 || v[2] >= s0)
            continue;
        for (int k = 0; k < 3; ++k)
            FResult.push_back(FIdx[order[std::size_t(v[k])].second]);
    }
    FPX.clear();
    FPY.clear();
    FV.clear();
    FN.clear();
    return int(FResult.size() / 3);
}

// ============================================================ the runs

struct TPoints
{
    const char *Name;
    std::vector<double> X, Y;
    bool NearTwins = false;
};

// Uniform random points; every hundredth a repeat of an earlier one, and
// with ANearTwins every thousandth lies within 1e-6 of an earlier one.
TPoints RandomPoints(int n, bool ANearTwins)
{
    TPoints p{ANearTwins ? "random, repeats and near twins" : "random, repeats", {}, {}, ANearTwins};
    std::mt19937_64 rng(20261230 + std::uint64_t(n));
    std::uniform_real_distribution<double> u(0, 10000), twin(-9e-7, 9e-7);
    p.X.resize(std::size_t(n));
    p.Y.resize(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        if (i > 0 && i % 100 == 99) {
            const std::size_t j = std::size_t(rng() % std::uint64_t(i));
            p.X[std::size_t(i)] = p.X[j];
            p.Y[std::size_t(i)] = p.Y[j];
        } else if (ANearTwins && i > 0 && i % 1000 == 500) {
            const std::size_t j = std::size_t(rng() % std::uint64_t(i));
            p.X[std::size_t(i)] = p.X[j] + twin(rng);
            p.Y[std::size_t(i)] = p.Y[j] + twin(rng);
        } else {
            p.X[std::size_t(i)] = u(rng);
            p.Y[std::size_t(i)] = u(rng);
        }
    }
    return p;
}

// Cell centres of a section (columns 2.5 apart, rows 1.25 apart stretched
// by 5: every square of four is co-circular), in a shuffled order, then
// one in a hundred repeated and one in a thousand as a near twin.
TPoints GridPoints(int n)
{
    TPoints p{"grid, repeats and near twins", {}, {}, true};
    const int columns = std::max(2, int(std::sqrt(double(n) * 0.9))), rows = std::max(2, int(n * 0.98) / columns);
    std::vector<std::pair<double, double>> cells;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            cells.push_back({5 * (1.25 * r + 0.625), -(2.5 * c)});
    std::mt19937_64 rng(7 + std::uint64_t(n));
    std::shuffle(cells.begin(), cells.end(), rng);
    std::uniform_real_distribution<double> twin(-9e-7, 9e-7);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        p.X.push_back(cells[i].first);
        p.Y.push_back(cells[i].second);
        if (i % 100 == 50)
            p.X.push_back(cells[i / 2].first), p.Y.push_back(cells[i / 2].second);
        if (i % 1000 == 500)
            p.X.push_back(cells[i / 3].first + twin(rng)), p.Y.push_back(cells[i / 3].second + twin(rng));
    }
    return p;
}

// Processor time of this thread, s.
double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// The best (least processor time; a shared machine only adds to it) and
// the median of the rounds.
struct TSummary
{
    double Best = 0, Median = 0;
};

TSummary Summary(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2]};
}

// The triangles as corner coordinates, each from its smallest corner (the
// turn kept), in order: comparable whatever the vertex numbering.
using TCornerTriangle = std::array<double, 6>;
template <class FCorner> std::vector<TCornerTriangle> ByCoordinates(int ACount, FCorner &&ACorner)
{
    std::vector<TCornerTriangle> all(static_cast<std::size_t>(ACount));
    for (int t = 0; t < ACount; ++t) {
        std::array<std::pair<double, double>, 3> c{ACorner(t, 0), ACorner(t, 1), ACorner(t, 2)};
        const std::size_t first = std::size_t(std::min_element(c.begin(), c.end()) - c.begin());
        std::rotate(c.begin(), c.begin() + std::ptrdiff_t(first), c.end());
        all[std::size_t(t)] = {c[0].first, c[0].second, c[1].first, c[1].second, c[2].first, c[2].second};
    }
    std::sort(all.begin(), all.end());
    return all;
}

bool SameVertex(const dVertex &a, const dVertex &b)
{
    return a.rx == b.rx && a.x == b.x && a.y == b.y && a.z == b.z && a.idx == b.idx;
}

bool SameTriangle(const dTriangle &a, const dTriangle &b)
{
    return a.vv0 == b.vv0 && a.vv1 == b.vv1 && a.vv2 == b.vv2 && a.PreCalc == b.PreCalc
           && (a.xc == b.xc || (std::isnan(a.xc) && std::isnan(b.xc)))
           && (a.yc == b.yc || (std::isnan(a.yc) && std::isnan(b.yc)))
           && (a.r == b.r || (std::isnan(a.r) && std::isnan(b.r)));
}

// Ours against the hash-merged reference: the same vertex records, merge
// count and triangles. Returns an error text, empty when they agree.
std::string Compare(const TDelaunay &AOurs, const TReference &AHash)
{
    if (AOurs.tPoints() != AHash.tPoints())
        return "vertex counts differ: " + std::to_string(AOurs.tPoints()) + " against "
               + std::to_string(AHash.tPoints());
    if (AOurs.DuplicateCount() != AHash.DuplicateCount())
        return "merged points differ: " + std::to_string(AOurs.DuplicateCount()) + " against "
               + std::to_string(AHash.DuplicateCount());
    for (int i = 1; i < AOurs.tPoints(); ++i)
        if (!SameVertex(AOurs.Vertex(i), AHash.Vertex(i)))
            return "vertex " + std::to_string(i) + " differs";
    if (AOurs.HowMany() != AHash.HowMany())
        return "triangle counts differ: " + std::to_string(AOurs.HowMany()) + " against "
               + std::to_string(AHash.HowMany());
    for (int t = 1; t <= AOurs.HowMany(); ++t)
        if (!SameTriangle(AOurs.Triangle(t), AHash.Triangle(t)))
            return "triangle " + std::to_string(t) + " differs";
    return {};
}

} // namespace

int main(int argc, char **argv)
{
    const int largest = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int smallest = argc > 2 ? std::atoi(argv[2]) : 10000;
    // Large blocks always straight from the system and back: otherwise the
    // allocator's threshold moves with what the side before freed, and one
    // side runs in memory the other one left mapped.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 20);
    constexpr int Rounds = 5;
    auto load = [] {
        double l1 = 0, l5 = 0;
        if (FILE *f = std::fopen("/proc/loadavg", "r")) {
            if (std::fscanf(f, "%lf %lf", &l1, &l5) != 2)
                l1 = l5 = 0;
            std::fclose(f);
        }
        return std::make_pair(l1, l5);
    };
    const auto loadStart = load();
    std::printf(
        "load at the start %.2f (1 min) %.2f (5 min); %d rounds; the best and the median processor time of each side\n",
        loadStart.first, loadStart.second, Rounds);
    bool agree = true, goal = true;
    for (int n = smallest; n <= largest; n *= 10) {
        for (const TPoints &P : {RandomPoints(n, false), RandomPoints(n, true), GridPoints(n)}) {
            const int count = int(P.X.size());
            std::vector<double> ours, hash, plain;
            for (int round = 0; round < Rounds; ++round) {
                // The sides take turns at going first.
                for (int k = 0; k < 3; ++k) {
                    const int side = (round + k) % 3;
                    if (side == 0) {
                        const double t0 = CpuSeconds();
                        TDelaunay d;
                        d.Reserve(count);
                        for (int i = 0; i < count; ++i)
                            d.AddPoint(P.X[std::size_t(i)], 0.5 * i, P.Y[std::size_t(i)], -i, i);
                        d.Mesh();
                        ours.push_back(CpuSeconds() - t0);
                        if (round == 0) {
                            TReference h;
                            h.Reserve(count);
                            for (int i = 0; i < count; ++i)
                                h.AddPoint(P.X[std::size_t(i)], 0.5 * i, P.Y[std::size_t(i)], -i, i);
                            h.Mesh();
                            const std::string e = Compare(d, h);
                            if (!e.empty()) {
                                std::printf("  %s, %d points: ours and merged by hash differ: %s\n", P.Name, count,
                                            e.c_str());
                                agree = false;
                            }
                            if (!P.NearTwins) {
                                TReference r;
                                r.PlainReserve(count);
                                for (int i = 0; i < count; ++i)
                                    r.PlainAddPoint(P.X[std::size_t(i)], P.Y[std::size_t(i)], i);
                                const int m = r.PlainTriangulate();
                                const std::vector<int> &tri = r.PlainTriangles();
                                const auto mine = ByCoordinates(d.HowMany(), [&](int t, int c) {
                                    const dTriangle &x = d.Triangle(t + 1);
                                    const dVertex &v = d.Vertex(c == 0 ? x.vv0 : c == 1 ? x.vv1 : x.vv2);
                                    return std::make_pair(v.x, v.y);
                                });
                                const auto theirs = ByCoordinates(m, [&](int t, int c) {
                                    const std::size_t i = std::size_t(tri[std::size_t(t) * 3 + std::size_t(c)]);
                                    return std::make_pair(P.X[i], P.Y[i]);
                                });
                                if (mine != theirs) {
                                    std::printf("  %s, %d points: ours and no merge give other triangles (%d "
                                                "against %d)\n",
                                                P.Name, count, d.HowMany(), m);
                                    agree = false;
                                }
                            }
                        }
                    } else if (side == 1) {
                        const double t0 = CpuSeconds();
                        TReference h;
                        h.Reserve(count);
                        for (int i = 0; i < count; ++i)
                            h.AddPoint(P.X[std::size_t(i)], 0.5 * i, P.Y[std::size_t(i)], -i, i);
                        h.Mesh();
                        hash.push_back(CpuSeconds() - t0);
                    } else if (!P.NearTwins) {
                        const double t0 = CpuSeconds();
                        TReference r;
                        r.PlainReserve(count);
                        for (int i = 0; i < count; ++i)
                            r.PlainAddPoint(P.X[std::size_t(i)], P.Y[std::size_t(i)], i);
                        r.PlainTriangulate();
                        plain.push_back(CpuSeconds() - t0);
                    }
                }
            }
            const TSummary o = Summary(ours), h = Summary(hash);
            std::printf("%-31s %8d points: ours %7.4f s (median %7.4f), merged by hash %7.4f s (%7.4f), ours %.2fx",
                        P.Name, count, o.Best, o.Median, h.Best, h.Median, o.Best / h.Best);
            if (!plain.empty()) {
                const TSummary p = Summary(plain);
                std::printf(
                    "; no merge %7.4f s (%7.4f), ours %.2fx (medians %.2fx; goal <= 1.00), merged by hash %.2fx",
                    p.Best, p.Median, o.Best / p.Best, o.Median / p.Median, h.Best / p.Best);
                goal = goal && o.Best <= p.Best;
            }
            std::printf("\n");
            std::fflush(stdout);
        }
    }
    const auto loadEnd = load();
    std::printf("load at the end %.2f (1 min) %.2f (5 min)\n", loadEnd.first, loadEnd.second);
    std::printf("results %s; goal %s\n", agree ? "agree" : "DIFFER", goal ? "met" : "missed");
    return agree ? 0 : 1;
}
