// The triangulator: exact signs for degenerate and nearly degenerate inputs,
// and for 100,000 points (random, and a regular grid full of co-circular
// quadruples) a valid Delaunay triangulation: every point used once, every
// triangle counter-clockwise, the counts of a triangulated disc (Euler), each
// inner edge shared by exactly two triangles and no point strictly inside any
// triangle's circumcircle.
#include "kvDelaunay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cmath>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

struct Pt
{
    double X, Y;
};

// Checks the triangulation of APoints (indices 0..n-1) and returns an error
// text, empty when it is valid. With AKept only the points it marks are
// looked for inside the circumcircles (the others merged into a vertex).
std::string Check(const std::vector<Pt> &P, const TDelaunay &D, int AExpectedUsed,
                  const std::vector<char> *AKept = nullptr)
{
    const int T = D.HowMany();
    if (T == 0)
        return "no triangles";
    std::vector<int> used(P.size(), 0);
    // Directed edges as sorted keys: each appears once; an edge without its
    // reverse lies on the boundary.
    auto key = [](int a, int b) { return (std::uint64_t(std::uint32_t(a)) << 32) | std::uint32_t(b); };
    std::vector<std::uint64_t> directed;
    directed.reserve(std::size_t(T) * 3);
    for (int t = 0; t < T; ++t) {
        const int a = D.Corner(t, 0), b = D.Corner(t, 1), c = D.Corner(t, 2);
        for (int v : {a, b, c})
            if (v < 0 || v >= int(P.size()))
                return "corner out of range";
        if (kvgeom::Orient2D(P[a].X, P[a].Y, P[b].X, P[b].Y, P[c].X, P[c].Y) <= 0)
            return "triangle " + std::to_string(t) + " is not counter-clockwise";
        used[a] = used[b] = used[c] = 1;
        directed.insert(directed.end(), {key(a, b), key(b, c), key(c, a)});
    }
    std::sort(directed.begin(), directed.end());
    if (std::adjacent_find(directed.begin(), directed.end()) != directed.end())
        return "a directed edge appears twice";
    int V = 0;
    for (int u : used)
        V += u;
    if (V != AExpectedUsed)
        return "points used " + std::to_string(V) + ", expected " + std::to_string(AExpectedUsed);
    std::map<int, int> next;
    int E = 0, boundary = 0;
    for (const std::uint64_t e : directed) {
        const int a = int(e >> 32), b = int(e & 0xFFFFFFFFu);
        if (!std::binary_search(directed.begin(), directed.end(), key(b, a))) {
            ++boundary;
            if (!next.emplace(a, b).second)
                return "boundary vertex with two outgoing boundary edges";
            ++E;
        } else if (a < b) {
            ++E;
        }
    }
    int loop = 0;
    for (int v = next.begin()->first, steps = 0; steps <= boundary; ++steps) {
        v = next.at(v);
        ++loop;
        if (v == next.begin()->first)
            break;
    }
    if (loop != boundary)
        return "boundary is not one loop";
    // Euler for a disc: V - E + F = 1; and T = 2V - 2 - h.
    if (V - E + T != 1)
        return "Euler characteristic " + std::to_string(V - E + T);
    if (T != 2 * V - 2 - boundary)
        return "triangle count does not match 2V - 2 - h";
    // Empty circumcircles, with a bucket grid over the points.
    double minx = P[0].X, maxx = minx, miny = P[0].Y, maxy = miny;
    for (const Pt &p : P) {
        minx = std::min(minx, p.X);
        maxx = std::max(maxx, p.X);
        miny = std::min(miny, p.Y);
        maxy = std::max(maxy, p.Y);
    }
    const int G = std::max(1, int(std::sqrt(double(P.size()) / 2)));
    const double cw = (maxx - minx) / G + 1e-12, ch = (maxy - miny) / G + 1e-12;
    std::vector<std::vector<int>> grid(std::size_t(G) * G);
    auto cellX = [&](double x) { return int(std::clamp((x - minx) / cw, 0.0, double(G - 1))); };
    auto cellY = [&](double y) { return int(std::clamp((y - miny) / ch, 0.0, double(G - 1))); };
    for (int i = 0; i < int(P.size()); ++i)
        if (!AKept || (*AKept)[std::size_t(i)])
            grid[std::size_t(cellY(P[i].Y)) * G + std::size_t(cellX(P[i].X))].push_back(i);
    for (int t = 0; t < T; ++t) {
        const Pt &a = P[D.Corner(t, 0)], &b = P[D.Corner(t, 1)], &c = P[D.Corner(t, 2)];
        // Circumcentre and radius (a generous box around it is searched; the
        // decision itself is the exact predicate).
        const double d = 2 * (a.X * (b.Y - c.Y) + b.X * (c.Y - a.Y) + c.X * (a.Y - b.Y));
        const double a2 = a.X * a.X + a.Y * a.Y, b2 = b.X * b.X + b.Y * b.Y, c2 = c.X * c.X + c.Y * c.Y;
        const double ux = (a2 * (b.Y - c.Y) + b2 * (c.Y - a.Y) + c2 * (a.Y - b.Y)) / d;
        const double uy = (a2 * (c.X - b.X) + b2 * (a.X - c.X) + c2 * (b.X - a.X)) / d;
        const double r = std::hypot(a.X - ux, a.Y - uy) * 1.001 + 1e-9;
        const int x0 = cellX(ux - r), x1 = cellX(ux + r), y0 = cellY(uy - r), y1 = cellY(uy + r);
        for (int gy = y0; gy <= y1; ++gy)
            for (int gx = x0; gx <= x1; ++gx)
                for (int i : grid[std::size_t(gy) * G + std::size_t(gx)])
                    if (kvgeom::InCircle(a.X, a.Y, b.X, b.Y, c.X, c.Y, P[i].X, P[i].Y) > 0)
                        return "point " + std::to_string(i) + " inside the circumcircle of triangle "
                               + std::to_string(t);
    }
    return {};
}

TDelaunay Triangulate(const std::vector<Pt> &P)
{
    TDelaunay d;
    d.Reserve(int(P.size()));
    for (int i = 0; i < int(P.size()); ++i)
        d.AddPoint(P[i].X, P[i].Y, i);
    d.Triangulate();
    return d;
}

} // namespace

TEST(ExactSigns, DegenerateAndNearlyDegenerateCases)
{
    struct Case
    {
        const char *Name;
        double ax, ay, bx, by, cx, cy;
        int Orient;
    };
    const double tiny = std::ldexp(1.0, -50);
    const Case cases[] = {
        {"counter-clockwise", 0, 0, 1, 0, 0, 1, 1},
        {"clockwise", 0, 0, 0, 1, 1, 0, -1},
        {"collinear", 0, 0, 1, 1, 2, 2, 0},
        {"collinear far from the origin", 6.2e6, 5.0e5, 6.2e6 + 0.125, 5.0e5 + 0.375, 6.2e6 + 0.25, 5.0e5 + 0.75, 0},
        {"a hair above a long line", 0.5, 0.5 + tiny, 12, 12, 24, 24, 1},
        {"one ulp off the line", 0.5, 0.5, 12, 12, 24, std::nextafter(24.0, 25.0), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(kvgeom::Orient2D(c.ax, c.ay, c.bx, c.by, c.cx, c.cy), c.Orient);
        EXPECT_EQ(kvgeom::Orient2D(c.bx, c.by, c.ax, c.ay, c.cx, c.cy), -c.Orient);
    }

    struct Circle
    {
        const char *Name;
        double dx, dy;
        int In;
    };
    // Unit square corners (0,0) (1,0) (1,1): the circle passes through (0,1).
    const Circle circles[] = {
        {"co-circular corner", 0, 1, 0},
        {"centre", 0.5, 0.5, 1},
        {"far", 5, 5, -1},
        {"just inside", std::nextafter(0.0, 1.0) + 0.0, std::nextafter(1.0, 0.0), 1},
        {"just outside", 0, std::nextafter(1.0, 2.0), -1},
        {"co-circular far from the origin", 0 + 6.2e6, 1 + 5.0e5, 0},
    };
    for (const Circle &c : circles) {
        SCOPED_TRACE(c.Name);
        const double ox = std::string(c.Name).find("origin") != std::string::npos ? 6.2e6 : 0;
        const double oy = ox != 0 ? 5.0e5 : 0;
        EXPECT_EQ(kvgeom::InCircle(ox, oy, ox + 1, oy, ox + 1, oy + 1, c.dx, c.dy), c.In);
    }
}

// The in-circle sign against integer arithmetic: small integer points
// (many co-circular on a lattice) with a fourth one near or far (the scale
// of the enclosing triangle's corners against the set's), whole and moved
// by a power of two, so both the floating-point filter and the exact sum
// decide some of them.
TEST(ExactSigns, InCircleAgreesWithIntegerArithmetic)
{
    std::mt19937_64 rng(5);
    auto exact = [](const std::array<std::int64_t, 8> &q) {
        const __int128 adx = q[0] - q[6], ady = q[1] - q[7], bdx = q[2] - q[6], bdy = q[3] - q[7], cdx = q[4] - q[6],
                       cdy = q[5] - q[7];
        const __int128 det = (adx * adx + ady * ady) * (bdx * cdy - cdx * bdy)
                             + (bdx * bdx + bdy * bdy) * (cdx * ady - adx * cdy)
                             + (cdx * cdx + cdy * cdy) * (adx * bdy - bdx * ady);
        return det > 0 ? 1 : (det < 0 ? -1 : 0);
    };
    int counts[3] = {};
    for (int i = 0; i < 200000; ++i) {
        // Lattice points in a small square; every fourth case the last one far away.
        const std::int64_t small = i % 2 == 0 ? 8 : 1024, far = std::int64_t(1) << 28;
        std::uniform_int_distribution<std::int64_t> near(-small, small), distant(-far, far);
        std::array<std::int64_t, 8> q{};
        for (std::int64_t &c : q)
            c = near(rng);
        if (i % 4 == 3)
            q[6] = distant(rng), q[7] = distant(rng);
        if (i % 8 == 5)
            q[0] = distant(rng), q[1] = distant(rng);
        const int want = exact(q);
        ++counts[want + 1];
        const double scale = std::ldexp(1.0, i % 3 == 0 ? -20 : 0), shift = i % 5 == 0 ? 1048576.0 : 0.0;
        auto at = [&](int k) { return double(q[std::size_t(k)]) * scale + shift; };
        const int got = kvgeom::InCircle(at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7));
        if (got != want) {
            ADD_FAILURE() << "case " << i << ": " << got << " against " << want;
            break;
        }
    }
    // All three outcomes are met, co-circular ones among them.
    EXPECT_GT(counts[0], 1000);
    EXPECT_GT(counts[1], 1000);
    EXPECT_GT(counts[2], 1000);
}

// The radii of the circumcircles: the very value of std::hypot, for the
// magnitudes of a section and at the edges of the inline steps (zero, one
// part negligible against the other, very large and very small parts,
// infinite and undefined ones), and over a million random pairs.
TEST(ExactSigns, DistanceIsTheValueOfHypot)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    const std::pair<double, double> cases[] = {
        {3, 4},
        {-3, 4},
        {0, 0},
        {0, -2.5},
        {1, std::ldexp(1.0, -54)},
        {1, std::ldexp(1.0, -53)},
        {std::ldexp(1.0, 511), 1},
        {std::ldexp(1.0, 520), std::ldexp(1.0, 519)},
        {std::ldexp(1.0, -459), std::ldexp(1.0, -460)},
        {std::ldexp(1.0, -500), std::ldexp(1.0, -501)},
        {1e-320, 2e-320},
        {inf, 1},
        {nan, 1},
        {1, nan},
        {1250.0625, 0.0001},
        {1.0000000000000002, 1},
    };
    for (const auto &[x, y] : cases) {
        SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
        const double mine = kvgeom::Distance(x, y), theirs = std::hypot(x, y);
        EXPECT_TRUE(mine == theirs || (std::isnan(mine) && std::isnan(theirs)));
    }
    std::mt19937_64 rng(17);
    std::uniform_real_distribution<double> part(-1, 1), power(-40, 40);
    int differ = 0;
    for (int i = 0; i < 1000000; ++i) {
        const double x = std::ldexp(part(rng), int(power(rng)));
        const double y = i % 3 == 0 ? x * (1 + part(rng) * 1e-9) : std::ldexp(part(rng), int(power(rng)));
        differ += kvgeom::Distance(x, y) != std::hypot(x, y);
    }
    EXPECT_EQ(differ, 0);
}

TEST(Delaunay, HundredThousandRandomPointsFormAValidTriangulation)
{
    std::mt19937_64 rng(20261218);
    std::uniform_real_distribution<double> ux(512000, 516000), uy(-120, 0);
    std::vector<Pt> P(100000);
    for (Pt &p : P)
        p = {ux(rng), uy(rng)};
    const TDelaunay d = Triangulate(P);
    EXPECT_EQ(d.DuplicateCount(), 0);
    EXPECT_EQ(Check(P, d, int(P.size())), "");
}

TEST(Delaunay, HundredThousandGridPointsFormAValidTriangulation)
{
    // Cells of a section: 400 columns 2.5 apart, 250 rows (depths stretched
    // by 5) 1.25 apart: every square of four neighbours is co-circular.
    std::vector<Pt> P;
    P.reserve(100000);
    for (int r = 0; r < 250; ++r)
        for (int c = 0; c < 400; ++c)
            P.push_back({5 * (1.25 * r + 0.625), -(2.5 * c)});
    const TDelaunay d = Triangulate(P);
    EXPECT_EQ(Check(P, d, int(P.size())), "");
    EXPECT_EQ(d.HowMany(), 2 * (250 - 1) * (400 - 1));
}

TEST(Delaunay, DuplicatesCollinearAndTooFewPoints)
{
    struct Case
    {
        const char *Name;
        std::vector<Pt> Points;
        int Triangles;
        int Duplicates;
    };
    const Case cases[] = {
        {"no point", {}, 0, 0},
        {"two points", {{0, 0}, {1, 0}}, 0, 0},
        {"three on one line", {{0, 0}, {1, 1}, {3, 3}}, 0, 0},
        {"one triangle", {{0, 0}, {1, 0}, {0, 1}}, 1, 0},
        {"a repeated point", {{0, 0}, {1, 0}, {0, 1}, {1, 0}}, 1, 1},
        {"square with its centre", {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 1}}, 4, 0},
        {"points on the hull's edges", {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}}, 6, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const TDelaunay d = Triangulate(c.Points);
        EXPECT_EQ(d.HowMany(), c.Triangles);
        EXPECT_EQ(d.DuplicateCount(), c.Duplicates);
        if (c.Triangles > 0) {
            std::set<std::pair<double, double>> distinct;
            for (const Pt &p : c.Points)
                distinct.insert({p.X, p.Y});
            EXPECT_EQ(Check(c.Points, d, int(distinct.size())), "");
        }
    }
}

TEST(Delaunay, CornersNameTheCallersIndices)
{
    TDelaunay d;
    d.AddPoint(0, 0, 70);
    d.AddPoint(1, 0, 71);
    d.AddPoint(std::nan(""), 0, 99); // not finite: left out
    d.AddPoint(0, 1, 72);
    ASSERT_EQ(d.Triangulate(), 1);
    std::set<int> corners{d.Corner(0, 0), d.Corner(0, 1), d.Corner(0, 2)};
    EXPECT_EQ(corners, (std::set<int>{70, 71, 72}));
}

TEST(Delaunay, PointsWithin1e6InBothXAndYAreOneVertex)
{
    struct Case
    {
        const char *Name;
        double X2, Y2; // the second point; the first lies at (3e-6, 5)
        bool Kept;
    };
    const Case cases[] = {
        {"the same place", 3e-6, 5, false},
        {"closer than 1e-6 in both", 3.9e-6, 5 - 0.9e-6, false},
        {"across a cell border", 2.1e-6, 5 + 0.5e-6, false},
        {"1e-6 apart in y, same x", 3e-6, 5 + 1e-6, true},
        {"close in x, 2e-6 apart in y", 3.5e-6, 5 + 2e-6, true},
        {"close in y, 2e-6 apart in x", 5e-6, 5, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TDelaunay d;
        d.AddPoint(3e-6, 10, 5, 20, 7);
        d.AddPoint(c.X2, 11, c.Y2, 21, 8);
        ASSERT_EQ(d.tPoints(), c.Kept ? 3 : 2);
        EXPECT_EQ(d.DuplicateCount(), c.Kept ? 0 : 1);
        // The first point at a place keeps its values.
        EXPECT_EQ(d.Vertex(1).idx, 7);
        EXPECT_EQ(d.Vertex(1).rx, 10);
        EXPECT_EQ(d.Vertex(1).z, 20);
    }
}

TEST(Delaunay, MeshSortsTheVerticesAndItsCornersLeadToTheCallersItems)
{
    // Added in descending x, with a near twin of the first point.
    TDelaunay d;
    d.AddPoint(10, 100, 0, -1, 40);
    d.AddPoint(10 + 4e-7, 101, 4e-7, -2, 41);
    d.AddPoint(5, 50, 8, -3, 42);
    d.AddPoint(0, 0, 0, -4, 43);
    d.AddPoint(0, 0, 8, -5, 44);
    d.Mesh();
    ASSERT_EQ(d.tPoints(), 5);
    EXPECT_EQ(d.HowMany(), 2);
    for (int i = 2; i < d.tPoints(); ++i)
        EXPECT_LE(d.Vertex(i - 1).x, d.Vertex(i).x);
    std::set<int> items;
    for (int t = 1; t <= d.HowMany(); ++t) {
        const dTriangle &tri = d.Triangle(t);
        ASSERT_EQ(tri.PreCalc, 1);
        for (const int v : {tri.vv0, tri.vv1, tri.vv2}) {
            ASSERT_GE(v, 1);
            ASSERT_LT(v, d.tPoints());
            const dVertex &p = d.Vertex(v);
            items.insert(p.idx);
            // The caller's values travel with the vertex.
            EXPECT_EQ(p.rx, p.x * 10);
            EXPECT_NEAR(std::hypot(p.x - tri.xc, p.y - tri.yc), tri.r, 1e-9);
        }
        EXPECT_GT(kvgeom::Orient2D(d.Vertex(tri.vv0).x, d.Vertex(tri.vv0).y, d.Vertex(tri.vv1).x, d.Vertex(tri.vv1).y,
                                   d.Vertex(tri.vv2).x, d.Vertex(tri.vv2).y),
                  0);
    }
    EXPECT_EQ(items, (std::set<int>{40, 42, 43, 44}));

    // A point added afterwards takes the next slot; a new Mesh covers it.
    d.AddPoint(5, 50, -8, 0, 45);
    EXPECT_EQ(d.tPoints(), 6);
    d.Mesh();
    EXPECT_EQ(d.HowMany(), 3);
}

TEST(Delaunay, FewPointsKeepTheTriangleCount)
{
    TDelaunay d;
    d.AddPoint(0, 0, 0, 0, 1);
    d.Mesh();
    EXPECT_EQ(d.HowMany(), 0);
    d.AddPoint(1, 1, 0, 0, 2);
    d.Mesh();
    EXPECT_EQ(d.HowMany(), 0);
    d.AddPoint(0, 0, 1, 0, 3);
    d.Mesh();
    ASSERT_EQ(d.HowMany(), 1);
    const dTriangle &t = d.Triangle(1);
    EXPECT_EQ((std::set<int>{t.vv0, t.vv1, t.vv2}), (std::set<int>{1, 2, 3}));
    d.AddPoint(1, 1, 1, 0, 4);
    d.Mesh();
    EXPECT_EQ(d.HowMany(), 2);
}

namespace {

// The merge by its definition: in the order added, a point is left out when
// it lies within the tolerance in both x and y of one kept before it.
std::vector<char> KeptByDefinition(const std::vector<Pt> &P)
{
    std::vector<char> kept(P.size(), 0);
    std::vector<std::size_t> stays;
    for (std::size_t i = 0; i < P.size(); ++i) {
        bool twin = false;
        for (std::size_t k : stays)
            twin = twin
                   || (std::fabs(P[i].X - P[k].X) < TDelaunay::DuplicateTolerance
                       && std::fabs(P[i].Y - P[k].Y) < TDelaunay::DuplicateTolerance);
        if (!twin) {
            kept[i] = 1;
            stays.push_back(i);
        }
    }
    return kept;
}

std::vector<Pt> GridPoints(int AColumns, int ARows)
{
    std::vector<Pt> P;
    for (int r = 0; r < ARows; ++r)
        for (int c = 0; c < AColumns; ++c)
            P.push_back({1.0 * c, 0.5 * r});
    return P;
}

// The vertices and merge count of D against the merge by definition: the
// points kept, with their values, in ascending x (ties in the order added).
std::string CompareWithDefinition(const std::vector<Pt> &P, const std::vector<char> &AKept, const TDelaunay &D)
{
    std::vector<int> order;
    for (int i = 0; i < int(P.size()); ++i)
        if (AKept[std::size_t(i)])
            order.push_back(i);
    std::stable_sort(order.begin(), order.end(),
                     [&P](int a, int b) { return P[std::size_t(a)].X < P[std::size_t(b)].X; });
    if (D.DuplicateCount() != int(P.size() - order.size()))
        return "merged " + std::to_string(D.DuplicateCount()) + ", expected " + std::to_string(P.size() - order.size());
    if (D.tPoints() != int(order.size()) + 1)
        return "vertices " + std::to_string(D.tPoints() - 1) + ", expected " + std::to_string(order.size());
    for (int v = 1; v < D.tPoints(); ++v) {
        const dVertex &got = D.Vertex(v);
        const int i = order[std::size_t(v) - 1];
        const Pt &p = P[std::size_t(i)];
        if (got.idx != i || got.x != p.X || got.y != p.Y || got.rx != 2.0 * i || got.z != -1.0 * i)
            return "vertex " + std::to_string(v) + " is point " + std::to_string(got.idx) + ", expected "
                   + std::to_string(i);
    }
    return {};
}

} // namespace

TEST(Delaunay, PointsMergeIntoTheFirstKeptWithinTheTolerance)
{
    const double t = TDelaunay::DuplicateTolerance;
    struct Case
    {
        const char *Name;
        std::vector<Pt> Points;
        bool Triangles;
    };
    std::vector<Case> cases;
    {
        std::vector<Pt> P = GridPoints(20, 15);
        const std::size_t n = P.size();
        for (std::size_t i = 0; i < n; i += 7)
            P.push_back(P[i]);
        for (std::size_t i = 0; i < n; i += 11)
            P.insert(P.begin() + std::ptrdiff_t(i) + 1, P[i]);
        cases.push_back({"exact repeats, right after and at the end", P, true});
    }
    {
        std::vector<Pt> grid = GridPoints(20, 15), P;
        for (const Pt &p : grid) {
            P.push_back(p);
            for (int k = 0; k < 10; ++k)
                P.push_back(grid[137]);
        }
        cases.push_back({"many copies of one point among the others", P, true});
    }
    {
        std::vector<Pt> P = GridPoints(20, 15);
        const std::size_t n = P.size();
        for (std::size_t i = n; i-- > 0;)
            if (P[i].X == 0 || P[i].X == 19 || P[i].Y == 0 || P[i].Y == 7)
                P.push_back(P[i]);
        cases.push_back({"repeats of the hull's corners and edges", P, true});
    }
    cases.push_back({"all points equal", std::vector<Pt>(500, Pt{2.5, -1}), false});
    cases.push_back({"minus zero and zero", {{0, 0}, {-0.0, 0}, {0, -0.0}, {1, 0}, {0, 1}, {-0.0, -0.0}}, true});
    {
        // Each near its neighbours only: the first stays, the next two go
        // (near the first), the fourth is 1.2e-6 from the first and stays...
        std::vector<Pt> P = GridPoints(6, 6);
        for (int i = 0; i < 40; ++i)
            P.push_back({10 + i * 0.4 * t, 1.25});
        cases.push_back({"a chain of near twins 0.4e-6 apart", P, true});
    }
    {
        // The same chain in falling x: what stays depends on the order added.
        std::vector<Pt> P = GridPoints(6, 6);
        for (int i = 40; i-- > 0;)
            P.push_back({10 + i * 0.4 * t, 1.25});
        cases.push_back({"the chain added in falling x", P, true});
    }
    {
        // Twins in the next column (x a little larger), some added before
        // the point they match, some after; and some just too far in y.
        const std::vector<Pt> grid = GridPoints(20, 15);
        std::vector<Pt> P;
        for (std::size_t i = 0; i < grid.size(); ++i) {
            const Pt twin{grid[i].X + 0.5 * t, grid[i].Y - 0.3 * t}, far{grid[i].X + 0.5 * t, grid[i].Y + 1.5 * t};
            if (i % 2 == 0) {
                P.push_back(twin);
                P.push_back(grid[i]);
            } else {
                P.push_back(grid[i]);
                P.push_back(twin);
            }
            if (i % 3 == 0)
                P.push_back(far);
        }
        cases.push_back({"twins in the neighbouring column, before and after", P, true});
    }
    {
        // The middle one is near both outer ones, which are apart: it goes.
        std::vector<Pt> P = GridPoints(6, 6);
        P.push_back({20, 20});
        P.push_back({20 + 1.5 * t, 20});
        P.push_back({20 + 0.75 * t, 20 + 0.5 * t});
        P.push_back({20 + 0.75 * t, 20 - 0.5 * t});
        cases.push_back({"a twin between two kept points", P, true});
    }
    {
        // Long columns (a regular grid) with repeats and twins across them.
        std::vector<Pt> P = GridPoints(60, 80);
        std::mt19937_64 rng(93);
        const std::size_t n = P.size();
        for (int k = 0; k < 400; ++k) {
            const Pt &p = P[std::size_t(rng() % n)];
            const double dx = (double(rng() % 5) - 2) * 0.45 * t, dy = (double(rng() % 5) - 2) * 0.45 * t;
            P.push_back({p.X + dx, p.Y + dy});
        }
        std::shuffle(P.begin(), P.end(), rng);
        cases.push_back({"a shuffled grid with repeats and twins", P, true});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<Pt> &P = c.Points;
        const std::vector<char> kept = KeptByDefinition(P);
        TDelaunay d;
        for (int i = 0; i < int(P.size()); ++i)
            d.AddPoint(P[std::size_t(i)].X, 2.0 * i, P[std::size_t(i)].Y, -1.0 * i, i);
        d.Mesh();
        EXPECT_EQ(CompareWithDefinition(P, kept, d), "");
        if (c.Triangles)
            EXPECT_EQ(Check(P, d, int(std::count(kept.begin(), kept.end(), 1)), &kept), "");
        else
            EXPECT_EQ(d.HowMany(), 0);
    }
}

TEST(Delaunay, VerticesLookedAtBeforeMeshAreMergedTheSameWay)
{
    // A batch of points, a look at the vertices, then a few more points
    // (twins of earlier ones among them) and another look, then Mesh: the
    // same vertices and triangles as adding everything and meshing once.
    std::vector<Pt> P = GridPoints(30, 20);
    std::mt19937_64 rng(5);
    std::shuffle(P.begin(), P.end(), rng);
    const std::size_t firstBatch = P.size();
    for (int k = 0; k < 200; ++k) {
        const Pt &p = P[std::size_t(rng() % firstBatch)];
        P.push_back({p.X + 0.6e-6 * (k % 2 ? 1 : -1), p.Y});
    }
    P.insert(P.begin() + 100, P[10]);
    const std::vector<char> kept = KeptByDefinition(P);

    TDelaunay once, looked;
    for (int i = 0; i < int(P.size()); ++i)
        once.AddPoint(P[std::size_t(i)].X, 2.0 * i, P[std::size_t(i)].Y, -1.0 * i, i);
    once.Mesh();
    for (int i = 0; i < int(P.size()); ++i) {
        looked.AddPoint(P[std::size_t(i)].X, 2.0 * i, P[std::size_t(i)].Y, -1.0 * i, i);
        if (i == int(firstBatch) - 1 || (i >= int(firstBatch) && i % 9 == 0)) {
            // Before Mesh the vertices keep the order in which they came.
            const int seen = int(std::count(kept.begin(), kept.begin() + i + 1, 1));
            ASSERT_EQ(looked.tPoints(), seen + 1);
            EXPECT_EQ(looked.DuplicateCount(), i + 1 - seen);
            for (int v = 2; v < looked.tPoints(); ++v)
                ASSERT_LT(looked.Vertex(v - 1).idx, looked.Vertex(v).idx);
        }
    }
    looked.Mesh();
    EXPECT_EQ(CompareWithDefinition(P, kept, looked), "");
    ASSERT_EQ(looked.HowMany(), once.HowMany());
    for (int t = 1; t <= once.HowMany(); ++t) {
        const dTriangle &a = once.Triangle(t), &b = looked.Triangle(t);
        EXPECT_EQ(std::make_tuple(a.vv0, a.vv1, a.vv2), std::make_tuple(b.vv0, b.vv1, b.vv2));
    }
}
