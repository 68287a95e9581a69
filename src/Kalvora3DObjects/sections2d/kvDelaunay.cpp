#include "kvDelaunay.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

// ============================================================== exact signs
//
// Expansions: sums of doubles that do not overlap, smallest magnitude first
// (zero components left out). The sign of an expansion is that of its last
// component.

namespace {

constexpr double Eps = 1.1102230246251565e-16; // 2^-53
constexpr double OrientBound = (3.0 + 16.0 * Eps) * Eps;
constexpr double InCircleBound = (10.0 + 96.0 * Eps) * Eps;

inline void TwoSum(double a, double b, double &x, double &y)
{
    x = a + b;
    const double bv = x - a;
    const double av = x - bv;
    y = (a - av) + (b - bv);
}

inline void FastTwoSum(double a, double b, double &x, double &y)
{
    x = a + b;
    y = b - (x - a);
}

inline void TwoDiff(double a, double b, double &x, double &y)
{
    x = a - b;
    const double bv = a - x;
    const double av = x + bv;
    y = (a - av) + (bv - b);
}

inline void TwoProduct(double a, double b, double &x, double &y)
{
    x = a * b;
    y = std::fma(a, b, -x);
}

// h = e + f; h has room for elen + flen components. Returns its length.
int Sum(int elen, const double *e, int flen, const double *f, double *h)
{
    int ei = 0, fi = 0, hi = 0;
    double enow = e[0], fnow = f[0];
    double Q = 0, Qnew = 0, hh = 0;
    auto nextE = [&] { enow = ++ei < elen ? e[ei] : 0.0; };
    auto nextF = [&] { fnow = ++fi < flen ? f[fi] : 0.0; };
    if ((fnow > enow) == (fnow > -enow)) {
        Q = enow;
        nextE();
    } else {
        Q = fnow;
        nextF();
    }
    if (ei < elen && fi < flen) {
        if ((fnow > enow) == (fnow > -enow)) {
            FastTwoSum(enow, Q, Qnew, hh);
            nextE();
        } else {
            FastTwoSum(fnow, Q, Qnew, hh);
            nextF();
        }
        Q = Qnew;
        if (hh != 0.0)
            h[hi++] = hh;
        while (ei < elen && fi < flen) {
            if ((fnow > enow) == (fnow > -enow)) {
                TwoSum(Q, enow, Qnew, hh);
                nextE();
            } else {
                TwoSum(Q, fnow, Qnew, hh);
                nextF();
            }
            Q = Qnew;
            if (hh != 0.0)
                h[hi++] = hh;
        }
    }
    while (ei < elen) {
        TwoSum(Q, enow, Qnew, hh);
        nextE();
        Q = Qnew;
        if (hh != 0.0)
            h[hi++] = hh;
    }
    while (fi < flen) {
        TwoSum(Q, fnow, Qnew, hh);
        nextF();
        Q = Qnew;
        if (hh != 0.0)
            h[hi++] = hh;
    }
    if (Q != 0.0 || hi == 0)
        h[hi++] = Q;
    return hi;
}

// h = e * b; h has room for 2 elen components.
int Scale(int elen, const double *e, double b, double *h)
{
    double Q = 0, hh = 0, p1 = 0, p0 = 0, sum = 0;
    int hi = 0;
    TwoProduct(e[0], b, Q, hh);
    if (hh != 0.0)
        h[hi++] = hh;
    for (int i = 1; i < elen; ++i) {
        TwoProduct(e[i], b, p1, p0);
        TwoSum(Q, p0, sum, hh);
        if (hh != 0.0)
            h[hi++] = hh;
        FastTwoSum(p1, sum, Q, hh);
        if (hh != 0.0)
            h[hi++] = hh;
    }
    if (Q != 0.0 || hi == 0)
        h[hi++] = Q;
    return hi;
}

// h = e * f; h has room for 2 elen flen components, w is scratch of the same
// size; elen is at most 256.
int Product(int elen, const double *e, int flen, const double *f, double *h, double *w)
{
    double part[512];
    int hlen = Scale(elen, e, f[0], h);
    for (int j = 1; j < flen; ++j) {
        const int plen = Scale(elen, e, f[j], part);
        const int n = Sum(hlen, h, plen, part, w);
        std::copy(w, w + n, h);
        hlen = n;
    }
    return hlen;
}

int Negate(int elen, double *e)
{
    for (int i = 0; i < elen; ++i)
        e[i] = -e[i];
    return elen;
}

inline int SignOf(int elen, const double *e)
{
    const double v = e[elen - 1];
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// A difference a - b as an expansion of at most two components.
inline int Diff(double a, double b, double *h)
{
    double x, y;
    TwoDiff(a, b, x, y);
    int n = 0;
    if (y != 0.0)
        h[n++] = y;
    if (x != 0.0 || n == 0)
        h[n++] = x;
    return n;
}

int OrientExact(double ax, double ay, double bx, double by, double cx, double cy)
{
    double acx[2], bcy[2], acy[2], bcx[2];
    const int nacx = Diff(ax, cx, acx), nbcy = Diff(by, cy, bcy);
    const int nacy = Diff(ay, cy, acy), nbcx = Diff(bx, cx, bcx);
    double l[8], r[8], w[8], d[16];
    const int nl = Product(nacx, acx, nbcy, bcy, l, w);
    int nr = Product(nacy, acy, nbcx, bcx, r, w);
    Negate(nr, r);
    const int nd = Sum(nl, l, nr, r, d);
    return SignOf(nd, d);
}

// The lifted coordinate dx^2 + dy^2 of an expansion pair.
int Lift(int nx, const double *x, int ny, const double *y, double *h)
{
    double xx[8], yy[8], w[8];
    const int nxx = Product(nx, x, nx, x, xx, w);
    const int nyy = Product(ny, y, ny, y, yy, w);
    return Sum(nxx, xx, nyy, yy, h);
}

int InCircleExact(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy)
{
    double adx[2], ady[2], bdx[2], bdy[2], cdx[2], cdy[2];
    const int nadx = Diff(ax, dx, adx), nady = Diff(ay, dy, ady);
    const int nbdx = Diff(bx, dx, bdx), nbdy = Diff(by, dy, bdy);
    const int ncdx = Diff(cx, dx, cdx), ncdy = Diff(cy, dy, cdy);
    double alift[16], blift[16], clift[16];
    const int nal = Lift(nadx, adx, nady, ady, alift);
    const int nbl = Lift(nbdx, bdx, nbdy, bdy, blift);
    const int ncl = Lift(ncdx, cdx, ncdy, cdy, clift);
    // det = adx (bdy clift - cdy blift) - ady (bdx clift - cdx blift) + alift (bdx cdy - cdx bdy)
    auto minor = [](int nxa, const double *xa, int nla, const double *la, int nxb, const double *xb, int nlb,
                    const double *lb, double *h) {
        double p[64], q[64], w[64];
        const int np = Product(nxa, xa, nla, la, p, w);
        int nq = Product(nxb, xb, nlb, lb, q, w);
        Negate(nq, q);
        return Sum(np, p, nq, q, h);
    };
    double m1[128], m2[128], w[512];
    double t1[512], t2[512], t3[512];
    const int n1 = minor(nbdy, bdy, ncl, clift, ncdy, cdy, nbl, blift, m1);
    const int nt1 = Product(n1, m1, nadx, adx, t1, w);
    const int n2 = minor(nbdx, bdx, ncl, clift, ncdx, cdx, nbl, blift, m2);
    int nt2 = Product(n2, m2, nady, ady, t2, w);
    Negate(nt2, t2);
    double bc[8], cb[8], wb[8], m3[16];
    const int nbc = Product(nbdx, bdx, ncdy, cdy, bc, wb);
    int ncb = Product(ncdx, cdx, nbdy, bdy, cb, wb);
    Negate(ncb, cb);
    const int n3 = Sum(nbc, bc, ncb, cb, m3);
    const int nt3 = Product(n3, m3, nal, alift, t3, w);
    double s12[1024], s[1536];
    const int n12 = Sum(nt1, t1, nt2, t2, s12);
    const int ns = Sum(n12, s12, nt3, t3, s);
    return SignOf(ns, s);
}

} // namespace

namespace {

// The signs with their floating-point filters inline (the triangulation
// calls them for every step); the exact arithmetic decides what the filter
// cannot.
inline int OrientSign(double ax, double ay, double bx, double by, double cx, double cy)
{
    const double detleft = (ax - cx) * (by - cy);
    const double detright = (ay - cy) * (bx - cx);
    const double det = detleft - detright;
    const double detsum = std::fabs(detleft) + std::fabs(detright);
    if (std::fabs(det) > OrientBound * detsum)
        return det > 0 ? 1 : -1;
    return OrientExact(ax, ay, bx, by, cx, cy);
}

inline int InCircleSign(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy)
{
    const double adx = ax - dx, bdx = bx - dx, cdx = cx - dx;
    const double ady = ay - dy, bdy = by - dy, cdy = cy - dy;
    const double bdxcdy = bdx * cdy, cdxbdy = cdx * bdy;
    const double alift = adx * adx + ady * ady;
    const double cdxady = cdx * ady, adxcdy = adx * cdy;
    const double blift = bdx * bdx + bdy * bdy;
    const double adxbdy = adx * bdy, bdxady = bdx * ady;
    const double clift = cdx * cdx + cdy * cdy;
    const double det = alift * (bdxcdy - cdxbdy) + blift * (cdxady - adxcdy) + clift * (adxbdy - bdxady);
    const double permanent = (std::fabs(bdxcdy) + std::fabs(cdxbdy)) * alift
                             + (std::fabs(cdxady) + std::fabs(adxcdy)) * blift
                             + (std::fabs(adxbdy) + std::fabs(bdxady)) * clift;
    if (std::fabs(det) > InCircleBound * permanent)
        return det > 0 ? 1 : -1;
    return InCircleExact(ax, ay, bx, by, cx, cy, dx, dy);
}

// a when c holds, else b, without a branch.
inline double Pick(bool c, double a, double b)
{
    const std::uint64_t mask = 0 - std::uint64_t(c);
    return std::bit_cast<double>((std::bit_cast<std::uint64_t>(a) & mask) | (std::bit_cast<std::uint64_t>(b) & ~mask));
}

// The distance of (x, y) from the origin, as std::hypot gives it: where
// neither part is very large or very small against the other or in itself,
// the steps of the C library's hypot (a rounded square root of the sum of
// the squares, then one correction), inline and without a call; elsewhere
// std::hypot itself.
inline double DistanceOf(double x, double y)
{
    double ax = std::fabs(x), ay = std::fabs(y);
    if (ay > ax)
        std::swap(ax, ay);
    if (!(ax <= 0x1p511) || !(ay >= 0x1p-459) || ax * 0x1p-54 >= ay)
        return std::hypot(x, y);
    const double h = std::sqrt(ax * ax + ay * ay);
    // The correction for h near 2 ay, or else for h near ax: both worked
    // out and one picked without a branch (which way it goes is as good as
    // random, and a wrong guess costs more than the second one).
    const bool nearY = h <= 2.0 * ay;
    const double delta = h - Pick(nearY, ay, ax);
    const double byY = ax * (2.0 * delta - ax) + (delta - 2.0 * (ax - ay)) * delta;
    const double byX = 2.0 * delta * (ax - 2.0 * ay) + ((4.0 * delta - ay) * ay + delta * delta);
    return h - Pick(nearY, byY, byX) / (2.0 * h);
}

} // namespace

namespace kvgeom {

int Orient2D(double ax, double ay, double bx, double by, double cx, double cy)
{
    return OrientSign(ax, ay, bx, by, cx, cy);
}

int InCircle(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy)
{
    return InCircleSign(ax, ay, bx, by, cx, cy, dx, dy);
}

double Distance(double x, double y)
{
    return DistanceOf(x, y);
}

void *AllocateRunMemory(std::size_t ABytes)
{
    constexpr std::size_t huge = std::size_t(2) << 20;
    if (ABytes < 2 * huge)
        return ::operator new(ABytes);
    const std::size_t bytes = (ABytes + huge - 1) / huge * huge;
    void *memory = std::aligned_alloc(huge, bytes);
    if (!memory)
        throw std::bad_alloc();
#if defined(__linux__)
    // A hint only: without huge pages the memory is the same.
    madvise(memory, bytes, MADV_HUGEPAGE);
#endif
    return memory;
}

void FreeRunMemory(void *AMemory, std::size_t ABytes)
{
    constexpr std::size_t huge = std::size_t(2) << 20;
    if (ABytes < 2 * huge)
        ::operator delete(AMemory);
    else
        std::free(AMemory);
}

} // namespace kvgeom

// ============================================================== triangulation

namespace {

// The Hilbert curve four levels at a time. At each level the quadrant
// (rx, ry) gives two bits of the position, and the square of the quadrant
// is looked at mirrored (lower right: x and y counted from the far side)
// and turned (lower half: x and y change places) for the next level; the
// state is the pair of those, as they add up. Entry [state][x][y] of four
// bits of x and y: the eight bits of the position and the next state
// (bits 8, 9).
struct THilbertTable
{
    std::uint16_t Next[4][16][16];
    THilbertTable()
    {
        for (std::uint32_t state = 0; state < 4; ++state)
            for (std::uint32_t xs = 0; xs < 16; ++xs)
                for (std::uint32_t ys = 0; ys < 16; ++ys) {
                    std::uint32_t turned = state & 1, mirrored = state >> 1, digits = 0;
                    for (int b = 3; b >= 0; --b) {
                        const std::uint32_t bx = (xs >> b) & 1, by = (ys >> b) & 1;
                        const std::uint32_t rx = (turned ? by : bx) ^ mirrored, ry = (turned ? bx : by) ^ mirrored;
                        digits = digits << 2 | ((3 * rx) ^ ry);
                        mirrored ^= rx & (ry ^ 1);
                        turned ^= ry ^ 1;
                    }
                    Next[state][xs][ys] = std::uint16_t(digits | (turned | mirrored << 1) << 8);
                }
    }
};

// Position along a Hilbert curve of a point of a 65536 x 65536 grid.
std::uint64_t HilbertKey(const THilbertTable &table, std::uint32_t x, std::uint32_t y)
{
    std::uint32_t d = 0, state = 0;
    for (int b = 12; b >= 0; b -= 4) {
        const std::uint16_t e = table.Next[state][(x >> b) & 15][(y >> b) & 15];
        d = d << 8 | (e & 255u);
        state = e >> 8;
    }
    return d;
}

// Sorts AKeys by their high 32 bits, keeping the order of equal ones: where
// the low halves ascend, the whole keys end ascending.
void SortByHighHalf(kvgeom::TRunVector<std::uint64_t> &AKeys)
{
    if (AKeys.size() < 256) {
        std::stable_sort(AKeys.begin(), AKeys.end(),
                         [](std::uint64_t a, std::uint64_t b) { return (a >> 32) < (b >> 32); });
        return;
    }
    // Three passes of 11 bits from the low end of the high half.
    kvgeom::TRunVector<std::uint64_t> other(AKeys.size());
    for (const int shift : {32, 43, 54}) {
        std::size_t count[2049] = {};
        for (const std::uint64_t k : AKeys)
            ++count[((k >> shift) & 2047) + 1];
        if (count[((AKeys[0] >> shift) & 2047) + 1] == AKeys.size())
            continue; // one digit throughout
        for (std::size_t d = 1; d < 2049; ++d)
            count[d] += count[d - 1];
        for (const std::uint64_t k : AKeys)
            other[count[(k >> shift) & 2047]++] = k;
        AKeys.swap(other);
    }
}

} // namespace

void TDelaunay::Reserve(int APoints)
{
    if (APoints <= 0)
        return;
    FVertex.reserve(std::size_t(APoints) + 1);
}

void TDelaunay::AddPoint(double px, double rx, double ry, double rz, int idx)
{
    if (!std::isfinite(px) || !std::isfinite(ry))
        return;
    FVertex.push_back({rx, px, ry, rz, idx});
}

namespace {

// A vertex slot at its place, for the merge.
struct TPlace
{
    double X;
    double Y;
    std::uint32_t Slot;
};

// By x, then y, then slot: equal places lie side by side, the first slot
// first, and points of one x (a column) run up in y.
bool PlaceBefore(const TPlace &A, const TPlace &B)
{
    if (A.X != B.X)
        return A.X < B.X;
    if (A.Y != B.Y)
        return A.Y < B.Y;
    return A.Slot < B.Slot;
}

bool Near(double a, double b)
{
    return std::fabs(a - b) < TDelaunay::DuplicateTolerance;
}

// Marks the places (sorted by PlaceBefore) that merge into a vertex of a
// lower slot: taken in slot order, a point merges when it lies within the
// tolerance in x and y of one that stayed. Returns how many merge.
int MarkMerged(const kvgeom::TRunVector<TPlace> &K, std::vector<std::uint8_t> &AMerged)
{
    constexpr double tol = TDelaunay::DuplicateTolerance;
    const std::size_t n = K.size();
    AMerged.assign(n, 0);
    int merged = 0;
    // A point at the very place of an earlier one merges in any case: into
    // that one when it stayed, else into the vertex that one merged into,
    // which is as near. So all but the first point of a place go at once,
    // and only distinct places are compared further. Points of other
    // columns (another x) are looked at only where two columns lie closer
    // than the tolerance.
    bool nearColumns = false;
    for (std::size_t i = 1; i < n; ++i)
        if (K[i].X == K[i - 1].X) {
            if (K[i].Y == K[i - 1].Y) {
                AMerged[i] = 1;
                ++merged;
            }
        } else if (K[i].X - K[i - 1].X < tol) {
            nearColumns = true;
        }
    std::vector<std::uint32_t> columnEnd;
    if (nearColumns) {
        columnEnd.resize(n);
        for (std::size_t i = n; i-- > 0;)
            columnEnd[i] = i + 1 < n && K[i + 1].X == K[i].X ? columnEnd[i + 1] : std::uint32_t(i + 1);
    }
    // Distinct places within the tolerance of each other, both ways round.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> pairs;
    auto pair = [&pairs](std::size_t a, std::size_t b) {
        pairs.push_back({std::uint32_t(a), std::uint32_t(b)});
        pairs.push_back({std::uint32_t(b), std::uint32_t(a)});
    };
    std::size_t end = 0; // of the column of i
    for (std::size_t i = 0; i < n; ++i) {
        if (i >= end)
            for (end = i + 1; end < n && K[end].X == K[i].X;)
                ++end;
        if (AMerged[i])
            continue;
        const double x = K[i].X, y = K[i].Y;
        // Up the column (differences grow with y: the first one too far
        // ends the search).
        std::size_t j = i + 1;
        while (j < end && AMerged[j])
            ++j;
        while (j < end && K[j].Y - y < tol) {
            pair(i, j);
            for (++j; j < end && AMerged[j];)
                ++j;
        }
        if (!nearColumns)
            continue;
        // The columns to the right closer than the tolerance: the stretch
        // of y around y in each.
        for (std::size_t c = end; c < n && K[c].X - x < tol; c = columnEnd[c]) {
            const auto first = K.begin() + std::ptrdiff_t(c), last = K.begin() + std::ptrdiff_t(columnEnd[c]);
            auto k = std::partition_point(first, last, [y](const TPlace &p) { return p.Y < y && !Near(p.Y, y); });
            for (; k != last && (k->Y <= y || Near(k->Y, y)); ++k) {
                const std::size_t o = std::size_t(k - K.begin());
                if (!AMerged[o])
                    pair(i, o);
            }
        }
    }
    if (pairs.empty())
        return merged;
    // The places with near ones, in slot order: each merges when a near one
    // of a lower slot stayed.
    std::sort(pairs.begin(), pairs.end());
    struct TNode
    {
        std::uint32_t Slot, Place;
        std::size_t First, Last;
    };
    std::vector<TNode> nodes;
    for (std::size_t p = 0; p < pairs.size();) {
        std::size_t q = p + 1;
        while (q < pairs.size() && pairs[q].first == pairs[p].first)
            ++q;
        nodes.push_back({K[pairs[p].first].Slot, pairs[p].first, p, q});
        p = q;
    }
    std::sort(nodes.begin(), nodes.end(), [](const TNode &A, const TNode &B) { return A.Slot < B.Slot; });
    for (const TNode &d : nodes)
        for (std::size_t p = d.First; p < d.Last; ++p) {
            const std::uint32_t o = pairs[p].second;
            if (K[o].Slot < d.Slot && !AMerged[o]) {
                AMerged[d.Place] = 1;
                ++merged;
                break;
            }
        }
    return merged;
}

// The places of vertex slots AFirst .. end of AVertex, sorted: spread over
// buckets by x (a bucket's x range lies below the next one's), each bucket
// sorted by itself.
kvgeom::TRunVector<TPlace> Places(const kvgeom::TRunVector<dVertex> &AVertex, std::size_t AFirst)
{
    const std::size_t n = AVertex.size() - AFirst;
    auto sortAll = [&] {
        kvgeom::TRunVector<TPlace> places(n);
        for (std::size_t i = AFirst; i < AVertex.size(); ++i)
            places[i - AFirst] = {AVertex[i].x, AVertex[i].y, std::uint32_t(i)};
        std::sort(places.begin(), places.end(), PlaceBefore);
        return places;
    };
    if (n < 64)
        return sortAll();
    double minx = AVertex[AFirst].x, maxx = minx;
    for (std::size_t i = AFirst; i < AVertex.size(); ++i) {
        minx = std::min(minx, AVertex[i].x);
        maxx = std::max(maxx, AVertex[i].x);
    }
    const std::size_t buckets = n / 2;
    const double scale = double(buckets) / (maxx - minx);
    if (!(maxx > minx) || !std::isfinite(scale) || !(scale > 0))
        return sortAll();
    // The bucket grows with x: the difference, the product and the
    // rounding down all keep the order.
    auto bucket = [&](double x) { return std::min(std::size_t((x - minx) * scale), buckets - 1); };
    std::vector<std::uint32_t> start(buckets + 1, 0);
    for (std::size_t i = AFirst; i < AVertex.size(); ++i)
        ++start[bucket(AVertex[i].x) + 1];
    for (std::size_t b = 1; b <= buckets; ++b)
        start[b] += start[b - 1];
    kvgeom::TRunVector<TPlace> places(n);
    {
        std::vector<std::uint32_t> next(start.begin(), start.end() - 1);
        for (std::size_t i = AFirst; i < AVertex.size(); ++i) {
            const dVertex &v = AVertex[i];
            places[next[bucket(v.x)]++] = {v.x, v.y, std::uint32_t(i)};
        }
    }
    for (std::size_t b = 0; b < buckets; ++b) {
        TPlace *first = places.data() + start[b], *last = places.data() + start[b + 1];
        if (last - first > 16) {
            std::sort(first, last, PlaceBefore);
            continue;
        }
        for (TPlace *i = first + 1; i < last; ++i) {
            const TPlace v = *i;
            TPlace *j = i;
            for (; j > first && PlaceBefore(v, *(j - 1)); --j)
                *j = *(j - 1);
            *j = v;
        }
    }
    return places;
}

} // namespace

void TDelaunay::SettleNow() const
{
    const std::size_t n = FVertex.size();
    std::size_t kept = FMerged;
    if (n - FMerged <= 32) {
        // A few points: each against the vertices before it.
        for (std::size_t i = FMerged; i < n; ++i) {
            const dVertex v = FVertex[i];
            bool twin = false;
            for (std::size_t k = 1; k < kept && !twin; ++k)
                twin = Near(v.x, FVertex[k].x) && Near(v.y, FVertex[k].y);
            if (twin)
                ++FDuplicates;
            else
                FVertex[kept++] = v;
        }
    } else {
        // The vertices merged before are apart from each other: they all
        // stay, and the new points merge into them or into each other.
        const kvgeom::TRunVector<TPlace> places = Places(FVertex, 1);
        std::vector<std::uint8_t> merged;
        FDuplicates += MarkMerged(places, merged);
        std::vector<std::uint8_t> slotMerged(n, 0);
        for (std::size_t i = 0; i < places.size(); ++i)
            slotMerged[places[i].Slot] = merged[i];
        for (std::size_t i = FMerged; i < n; ++i)
            if (!slotMerged[i])
                FVertex[kept++] = FVertex[i];
    }
    FVertex.resize(kept);
    FMerged = kept;
}

void TDelaunay::Mesh()
{
    // The merge and the sort by x in one: after the sort of the places the
    // points of one x stand together, and each column goes back to the
    // order in which its points came.
    kvgeom::TRunVector<TPlace> places = Places(FVertex, 1);
    std::vector<std::uint8_t> merged;
    const int dropped = MarkMerged(places, merged);
    FDuplicates += dropped;
    // The slot each vertex comes from: first those that stay, in their new
    // order, then those merged.
    const std::size_t all = places.size();
    kvgeom::TRunVector<std::uint32_t> source(all + 1, 0);
    std::size_t kept = 0, gone = all - std::size_t(dropped);
    std::vector<std::uint32_t> column;
    for (std::size_t s = 0, e = 0; s < all; s = e) {
        for (e = s + 1; e < all && places[e].X == places[s].X;)
            ++e;
        if (e == s + 1) {
            source[merged[s] ? ++gone : ++kept] = places[s].Slot;
            continue;
        }
        column.clear();
        for (std::size_t k = s; k < e; ++k)
            if (merged[k])
                source[++gone] = places[k].Slot;
            else
                column.push_back(places[k].Slot);
        std::sort(column.begin(), column.end());
        for (const std::uint32_t slot : column)
            source[++kept] = slot;
    }
    // Each large array goes back as soon as it is done with: the memory of
    // the ones after it can then be the same (pages of the process already
    // there instead of new ones from the system).
    places = kvgeom::TRunVector<TPlace>();
    // The vertices in their new order, and their range in y on the way (in
    // x it is the first and the last).
    double miny = 0, maxy = 0;
    {
        kvgeom::TRunVector<dVertex> sorted(kept + 1);
        sorted[0] = FVertex[0];
        for (std::size_t d = 1; d <= kept; ++d) {
            sorted[d] = FVertex[source[d]];
            const double y = sorted[d].y;
            miny = d == 1 ? y : std::min(miny, y);
            maxy = d == 1 ? y : std::max(maxy, y);
        }
        FVertex.swap(sorted);
    }
    source = kvgeom::TRunVector<std::uint32_t>();
    FMerged = FVertex.size();
    const std::size_t n = FVertex.size() - 1;
    if (n < 3)
        return;
    FTriangle.assign(1, dTriangle{});
    FHowMany = Run(miny, maxy);
}

int TDelaunay::Triangulate()
{
    Mesh();
    return HowMany();
}

namespace {

// Triangles in the working array: three corners, then three links. Link i
// names the triangle across the edge opposite corner i and that edge's
// number in it (4 u + j), -1 where there is none.
constexpr std::size_t Stride = 6;
// The corners after and before corner i, counter-clockwise.
constexpr int After[3] = {1, 2, 0};
constexpr int Before[3] = {2, 0, 1};

} // namespace

int TDelaunay::NewTriangle()
{
    const int t = FTriangles++;
    if (std::size_t(t) * Stride + Stride > FT.size())
        FT.resize(FT.size() * 2 + Stride);
    return t;
}

void TDelaunay::SetTriangle(int t, int v0, int v1, int v2, int n0, int n1, int n2)
{
    int *v = &FT[std::size_t(t) * Stride];
    v[0] = v0;
    v[1] = v1;
    v[2] = v2;
    v[3] = n0;
    v[4] = n1;
    v[5] = n2;
}

void TDelaunay::Link(int ALink, int t, int AEdge)
{
    if (ALink >= 0)
        FT[std::size_t(ALink >> 2) * Stride + 3 + std::size_t(ALink & 3)] = t * 4 + AEdge;
}

int TDelaunay::Locate(int p, int &AEdge, bool &AOnVertex)
{
    AEdge = -1;
    AOnVertex = false;
    const int *const ft = FT.data();
    const TPoint *const fp = FP.data();
    const double px = fp[p].X, py = fp[p].Y;
    // The sign of p against the edge from a to b.
    auto side = [fp, px, py](int a, int b) { return OrientSign(fp[a].X, fp[a].Y, fp[b].X, fp[b].Y, px, py); };
    int t = FLast;
    // The edge of t the walk came in by (-1 at the start): p lies on its
    // inner side, the signs being exact.
    int entry = -1;
    std::uint32_t random = FRandom;
    // A walk towards p; the start edge changes at random so that the walk
    // cannot circle.
    for (std::size_t steps = 0; steps <= std::size_t(FTriangles) + 8; ++steps) {
        random ^= random << 13;
        random ^= random >> 17;
        random ^= random << 5;
        const int start = int(random % 3);
        const int *v = ft + std::size_t(t) * Stride;
        int next = -1;
        // The sign of p against each edge (2: not looked at).
        int sign[3] = {2, 2, 2};
        if (entry >= 0)
            sign[entry] = 1;
        for (int k = 0, i = start; k < 3; ++k, i = After[i]) {
            if (i == entry)
                continue;
            sign[i] = side(v[After[i]], v[Before[i]]);
            if (sign[i] < 0) {
                next = v[3 + i];
                break;
            }
        }
        if (next < 0) {
            FRandom = random;
            for (int i = 0; i < 3; ++i)
                if (sign[i] == 2)
                    sign[i] = side(v[After[i]], v[Before[i]]);
            int zeros = 0;
            for (int i = 0; i < 3; ++i)
                if (sign[i] == 0) {
                    ++zeros;
                    AEdge = i;
                }
            if (zeros >= 2)
                AOnVertex = true;
            // A point outside the enclosing triangle (cannot happen) is
            // refused like a duplicate.
            for (int i = 0; i < 3 && !AOnVertex; ++i)
                if (sign[i] < 0)
                    AOnVertex = true;
            return t;
        }
        t = next >> 2;
        entry = next & 3;
    }
    FRandom = random;
    AOnVertex = true; // no end to the walk: leave the point out
    return t;
}

void TDelaunay::Insert(int p)
{
    int edge = -1;
    bool onVertex = false;
    const int t = Locate(p, edge, onVertex);
    if (onVertex) {
        ++FDuplicates;
        return;
    }
    // The new triangles around p: link 1 of each leads to edge 2 of the
    // next one counter-clockwise, link 2 to edge 1 of the one before; their
    // edges opposite p (0) take the outer links of the split triangles.
    if (edge < 0) {
        const int *v = &FT[std::size_t(t) * Stride];
        const int v0 = v[0], v1 = v[1], v2 = v[2], n0 = v[3], n1 = v[4], n2 = v[5];
        const int tb = NewTriangle(), tc = NewTriangle();
        SetTriangle(t, p, v0, v1, n2, tb * 4 + 2, tc * 4 + 1);
        SetTriangle(tb, p, v1, v2, n0, tc * 4 + 2, t * 4 + 1);
        SetTriangle(tc, p, v2, v0, n1, t * 4 + 2, tb * 4 + 1);
        Link(n2, t, 0);
        Link(n0, tb, 0);
        Link(n1, tc, 0);
        FStack[0] = t;
        FStack[1] = tb;
        FStack[2] = tc;
        Legalize(3);
    } else {
        const int *v = &FT[std::size_t(t) * Stride];
        const int c = v[edge], a = v[After[edge]], b = v[Before[edge]];
        const int tBC = v[3 + After[edge]], tCA = v[3 + Before[edge]], across = v[3 + edge];
        if (across < 0) {
            ++FDuplicates; // on the enclosing triangle's edge (cannot happen)
            return;
        }
        const int u = across >> 2, j = across & 3;
        const int *w = &FT[std::size_t(u) * Stride];
        const int d = w[j], uAD = w[3 + After[j]], uDB = w[3 + Before[j]];
        const int t2 = NewTriangle(), u2 = NewTriangle();
        SetTriangle(t, p, c, a, tCA, u2 * 4 + 2, t2 * 4 + 1);
        SetTriangle(t2, p, b, c, tBC, t * 4 + 2, u * 4 + 1);
        SetTriangle(u, p, d, b, uDB, t2 * 4 + 2, u2 * 4 + 1);
        SetTriangle(u2, p, a, d, uAD, u * 4 + 2, t * 4 + 1);
        Link(tCA, t, 0);
        Link(tBC, t2, 0);
        Link(uDB, u, 0);
        Link(uAD, u2, 0);
        FStack[0] = t;
        FStack[1] = t2;
        FStack[2] = u;
        FStack[3] = u2;
        Legalize(4);
    }
    FLast = t;
}

void TDelaunay::Legalize(std::size_t ACount)
{
    // Every triangle on the stack has the new point as corner 0; its edge
    // opposite that corner is tested against the triangle across it.
    const TPoint *const fp = FP.data();
    int *stack = FStack.data();
    std::size_t top = ACount;
    while (top > 0) {
        const int t = stack[--top];
        int *const T = &FT[std::size_t(t) * Stride];
        const int across = T[3];
        if (across < 0)
            continue;
        const int u = across >> 2, j = across & 3;
        int *const U = &FT[std::size_t(u) * Stride];
        const int p = T[0], a = T[1], b = T[2], d = U[j];
        if (InCircleSign(fp[p].X, fp[p].Y, fp[a].X, fp[a].Y, fp[b].X, fp[b].Y, fp[d].X, fp[d].Y) <= 0)
            continue;
        // The flip: t = (p, a, d) and u = (p, d, b); t keeps its link 2.
        const int x1 = T[4];
        const int y1 = U[3 + After[j]], y2 = U[3 + Before[j]];
        T[2] = d;
        T[3] = y1;
        T[4] = u * 4 + 2;
        U[0] = p;
        U[1] = d;
        U[2] = b;
        U[3] = y2;
        U[4] = x1;
        U[5] = t * 4 + 1;
        Link(y1, t, 0);
        Link(y2, u, 0);
        Link(x1, u, 1);
        if (top + 2 > FStack.size()) {
            FStack.resize(FStack.size() * 2);
            stack = FStack.data();
        }
        stack[top++] = t;
        stack[top++] = u;
    }
}

int TDelaunay::Run(double miny, double maxy)
{
    // Vertices 1 .. n, in ascending x; their triangles go to FTriangle.
    const std::size_t n = FVertex.size() - 1;
    if (n < 3)
        return 0;
    const double minx = FVertex[1].x, maxx = FVertex[n].x;
    const double span = std::max(maxx - minx, maxy - miny);
    if (!(span > 0))
        return 0;
    // Insertion order along a Hilbert curve: each walk is short. The curve
    // position (32 bits) above the point's index, sorted.
    kvgeom::TRunVector<std::uint64_t> order(n);
    static const THilbertTable hilbert;
    const double scale = 65535.0 / span;
    for (std::size_t i = 0; i < n; ++i) {
        const dVertex &v = FVertex[i + 1];
        const auto gx = std::uint32_t(std::clamp((v.x - minx) * scale, 0.0, 65535.0));
        const auto gy = std::uint32_t(std::clamp((v.y - miny) * scale, 0.0, 65535.0));
        order[i] = HilbertKey(hilbert, gx, gy) << 32 | i;
    }
    SortByHighHalf(order);
    FP.resize(n + 3);
    for (std::size_t i = 0; i < n; ++i) {
        const dVertex &v = FVertex[std::size_t(std::uint32_t(order[i])) + 1];
        FP[i] = {v.x, v.y};
    }
    // The enclosing triangle, far enough that its circles through two points
    // of the set are nearly straight lines there.
    const double cx = (minx + maxx) / 2, cy = (miny + maxy) / 2, m = span * 1e6;
    const int s0 = int(n), s1 = int(n + 1), s2 = int(n + 2);
    FP[n] = {cx - 4 * m, cy - 4 * m};
    FP[n + 1] = {cx + 4 * m, cy - 4 * m};
    FP[n + 2] = {cx, cy + 4 * m};
    FT.clear();
    FT.resize((2 * n + 1) * Stride);
    FTriangles = 0;
    FLast = NewTriangle();
    SetTriangle(FLast, s0, s1, s2, -1, -1, -1);
    FStack.assign(64, 0);
    for (std::size_t i = 0; i < n; ++i)
        Insert(int(i));
    // The triangles without a corner of the enclosing one: first their
    // corners as vertex numbers, in place of their links (done with), so
    // that the insertion order goes back before the triangles are written.
    std::size_t kept = 0;
    for (int t = 0; t < FTriangles; ++t) {
        int *v = &FT[std::size_t(t) * Stride];
        if (v[0] >= s0 || v[1] >= s0 || v[2] >= s0) {
            v[3] = -1;
            continue;
        }
        for (int k = 0; k < 3; ++k)
            v[3 + k] = std::int32_t(std::uint32_t(order[std::size_t(v[k])]) + 1);
        ++kept;
    }
    order = kvgeom::TRunVector<std::uint64_t>();
    // Then the triangles with their circumcircles (relative to the first
    // corner for precision).
    FTriangle.reserve(kept + 1);
    for (int t = 0; t < FTriangles; ++t) {
        const int *v = &FT[std::size_t(t) * Stride];
        if (v[3] < 0)
            continue;
        dTriangle d;
        d.vv0 = v[3];
        d.vv1 = v[4];
        d.vv2 = v[5];
        const TPoint &a = FP[std::size_t(v[0])], &b = FP[std::size_t(v[1])], &c = FP[std::size_t(v[2])];
        const double bx = b.X - a.X, by = b.Y - a.Y, cx = c.X - a.X, cy = c.Y - a.Y;
        const double den = 2 * (bx * cy - by * cx);
        if (den != 0) {
            const double b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
            const double ux = (cy * b2 - by * c2) / den, uy = (bx * c2 - cx * b2) / den;
            d.xc = a.X + ux;
            d.yc = a.Y + uy;
            d.r = DistanceOf(ux, uy);
            d.PreCalc = 1;
        }
        FTriangle.push_back(d);
    }
    FP = kvgeom::TRunVector<TPoint>();
    FT = kvgeom::TRunVector<int>();
    return int(FTriangle.size()) - 1;
}
