#include "qmMarchingCubes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <tuple>
#include <vector>

namespace {

// A node source over a flat value array indexed [i][j][k] (k fastest), unit spacing
// from the origin unless coordinates are given.
TMCSource MakeSource(int nx, int ny, int nz, std::vector<double> values, double x0 = 0.0,
                     double dx = 1.0)
{
    TMCSource s;
    s.NumNodesX = nx;
    s.NumNodesY = ny;
    s.NumNodesZ = nz;
    for (int i = 0; i < nx; ++i)
        s.NodeX.push_back(x0 + i * dx);
    for (int j = 0; j < ny; ++j)
        s.NodeY.push_back(x0 + j * dx);
    for (int k = 0; k < nz; ++k)
        s.NodeZ.push_back(x0 + k * dx);
    auto shared = std::make_shared<std::vector<double>>(std::move(values));
    s.FillSlab = [shared, ny, nz](int i, double *slab) {
        const std::size_t n = static_cast<std::size_t>(ny) * nz;
        std::copy(shared->begin() + i * n, shared->begin() + (i + 1) * n, slab);
    };
    return s;
}

struct Tri
{
    std::array<double, 9> P;
};

std::vector<Tri> RunMc(TMarchingCubes &mc)
{
    std::vector<Tri> out;
    mc.OnTriangleCreated = [&](double a, double b, double c, double d, double e, double f,
                               double g, double h, double i) {
        out.push_back({{a, b, c, d, e, f, g, h, i}});
    };
    mc.Execute();
    return out;
}

} // namespace

TEST(MarchingCubesTables, EdgeMasksAndTriangleCount)
{
    EXPECT_EQ(TMarchingCubes::EdgeMask(0), 0);
    EXPECT_EQ(TMarchingCubes::EdgeMask(255), 0);
    EXPECT_EQ(TMarchingCubes::EdgeMask(1), 0x109);
    EXPECT_EQ(TMarchingCubes::EdgeMask(254), 0x109);
    struct Case { int c; std::vector<int> edges; };
    const Case cases[] = {
        {1, {0, 8, 3}},
        {3, {1, 8, 3, 9, 8, 1}},
        {7, {2, 8, 3, 2, 10, 8, 10, 9, 8}},
        {15, {9, 8, 10, 10, 8, 11}},
        {16, {4, 7, 8}},
        {254, {0, 3, 8}},
        {0, {}},
        {255, {}},
    };
    for (const auto &c : cases) {
        int e[16];
        const int n = TMarchingCubes::TriangleEdges(c.c, e);
        EXPECT_EQ(std::vector<int>(e, e + n), c.edges) << "case " << c.c;
    }
    int total = 0;
    for (int c = 0; c < 256; ++c) {
        int e[16];
        const int n = TMarchingCubes::TriangleEdges(c, e);
        ASSERT_EQ(n % 3, 0);
        int used = 0;
        for (int q = 0; q < n; ++q)
            used |= 1 << e[q];
        EXPECT_EQ(used, TMarchingCubes::EdgeMask(c)) << "case " << c;
        total += n / 3;
    }
    EXPECT_EQ(total, 820);
}

TEST(MarchingCubes, SingleCornerGivesOneTriangleWithEdges3_8_0)
{
    std::vector<double> v(8, 10.0);
    v[0] = 0.0; // node (0,0,0)
    TMarchingCubes mc;
    mc.SetValue(5.0);
    mc.Initialize(MakeSource(2, 2, 2, v));
    int finished = 0;
    mc.OnFinished = [&](TMarchingCubes *) { ++finished; };
    const auto tris = RunMc(mc);
    ASSERT_EQ(tris.size(), 1u);
    EXPECT_EQ(finished, 1);
    // edge 3 (corner 3 at (0,0,1) to corner 0), edge 8 (corner 0 to corner 4 at (0,1,0)),
    // edge 0 (corner 0 to corner 1 at (1,0,0)).
    const std::array<double, 9> expected = {0, 0, 0.5, 0, 0.5, 0, 0.5, 0, 0};
    for (int q = 0; q < 9; ++q)
        EXPECT_DOUBLE_EQ(tris[0].P[q], expected[q]) << q;
}

TEST(MarchingCubes, UniformGridsGiveNothingButFinish)
{
    for (double val : {1.0, 5.0, 9.0}) {
        TMarchingCubes mc;
        mc.SetValue(5.0);
        mc.Initialize(MakeSource(3, 3, 3, std::vector<double>(27, val)));
        int finished = 0;
        mc.OnFinished = [&](TMarchingCubes *) { ++finished; };
        const auto tris = RunMc(mc);
        EXPECT_EQ(tris.size(), val < 5.0 ? 0u : 0u);
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(mc.CellsProcessed(), 8);
    }
}

TEST(MarchingCubes, ExecuteWithoutInitializeOnlyFinishes)
{
    TMarchingCubes mc;
    int finished = 0;
    mc.OnFinished = [&](TMarchingCubes *) { ++finished; };
    EXPECT_TRUE(RunMc(mc).empty());
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(mc.Initialized());
}

TEST(MarchingCubes, InterpolationCases)
{
    const TMCCoord a{0, 0, 0}, b{2, 4, 6};
    struct Case { double va, vb, iso; double t; };
    const Case cases[] = {
        {-2, 6, 2, 0.5},   // negative to positive
        {-4, 2, -1, 0.5},  // both sides negative iso
        {3, 3, 3, 0.0},    // at the first node
        {1, 3, 3, 1.0},    // at the second node
        {4, 4, 1, 0.0},    // equal values
    };
    for (const auto &c : cases) {
        const TMCCoord p = TMarchingCubes::InterpolateEdge(a, b, c.va, c.vb, c.iso);
        EXPECT_DOUBLE_EQ(p.X, 2 * c.t);
        EXPECT_DOUBLE_EQ(p.Y, 4 * c.t);
        EXPECT_DOUBLE_EQ(p.Z, 6 * c.t);
    }
}

TEST(MarchingCubes, CornerAtIsoValueCountsAsNotBelow)
{
    std::vector<double> v(8, 10.0);
    v[0] = 5.0; // exactly the iso value: case 0, nothing
    TMarchingCubes mc;
    mc.SetValue(5.0);
    mc.Initialize(MakeSource(2, 2, 2, v));
    EXPECT_TRUE(RunMc(mc).empty());
    // Below at node 0, exactly iso at node 1 (x neighbour): the edge point of edge 0 is node 1.
    v[0] = 0.0;
    v[4] = 5.0; // node (1,0,0) = corner 1
    mc.CleanUp();
    mc.Initialize(MakeSource(2, 2, 2, v));
    const auto tris = RunMc(mc);
    ASSERT_EQ(tris.size(), 1u);
    EXPECT_DOUBLE_EQ(tris[0].P[6], 1.0);
    EXPECT_DOUBLE_EQ(tris[0].P[7], 0.0);
    EXPECT_DOUBLE_EQ(tris[0].P[8], 0.0);
}

TEST(MarchingCubes, BlankNodeSilencesItsCellsUnlessDiscrete)
{
    const double blank = 1.70141e38;
    // 3x3x3, class 3 everywhere except a blank centre node.
    std::vector<double> v(27, 3.0);
    v[13] = blank;
    {
        TMarchingCubes mc;
        mc.SetValue(2.5);
        TMCSource s = MakeSource(3, 3, 3, v);
        s.BlankValue = blank;
        mc.Initialize(s);
        EXPECT_TRUE(RunMc(mc).empty()); // every cell touches the blank
    }
    {
        TMarchingCubes mc;
        mc.SetValue(2.5);
        mc.SetDiscrete(true);
        TMCSource s = MakeSource(3, 3, 3, v);
        s.BlankValue = blank;
        s.IsBlank = [](double x) { return x >= 1.7e38; };
        mc.Initialize(s);
        // The blank becomes 1.5: a small closed surface around the centre node.
        const auto tris = RunMc(mc);
        EXPECT_EQ(tris.size(), 8u); // one corner below in each of the 8 cells
    }
}

namespace {

struct MeshCheck
{
    bool Closed = true;
    bool Oriented = true;
    double Volume = 0.0;
};

MeshCheck CheckMesh(const std::vector<double> &coords)
{
    // Weld vertices by rounding, then count directed edges.
    std::map<std::tuple<long long, long long, long long>, int> ids;
    auto id = [&](const double *p) {
        const auto key = std::make_tuple(std::llround(p[0] * 1e8), std::llround(p[1] * 1e8),
                                         std::llround(p[2] * 1e8));
        auto it = ids.find(key);
        if (it != ids.end())
            return it->second;
        const int n = static_cast<int>(ids.size());
        ids.emplace(key, n);
        return n;
    };
    std::map<std::pair<int, int>, int> directed;
    MeshCheck m;
    for (std::size_t t = 0; t + 9 <= coords.size(); t += 9) {
        const double *p = &coords[t];
        const int a = id(p), b = id(p + 3), c = id(p + 6);
        if (a == b || b == c || a == c)
            continue; // degenerate (vertex on a node): contributes nothing
        ++directed[{a, b}];
        ++directed[{b, c}];
        ++directed[{c, a}];
        // signed volume of the tetrahedron with the origin
        m.Volume += (p[0] * (p[4] * p[8] - p[5] * p[7]) - p[1] * (p[3] * p[8] - p[5] * p[6])
                     + p[2] * (p[3] * p[7] - p[4] * p[6]))
                    / 6.0;
    }
    for (const auto &[e, n] : directed) {
        const auto rev = directed.find({e.second, e.first});
        if (rev == directed.end())
            m.Closed = false;
        else if (rev->second != n)
            m.Oriented = false;
        if (n != 1)
            m.Oriented = false;
    }
    return m;
}

} // namespace

TEST(MarchingCubes, SphereIsClosedAndEnclosesItsVolume)
{
    const int n = 121;
    const double r = 1.0, lo = -1.2, d = 2.4 / (n - 1);
    std::vector<double> v(static_cast<std::size_t>(n) * n * n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k) {
                const double x = lo + i * d, y = lo + j * d, z = lo + k * d;
                v[(static_cast<std::size_t>(i) * n + j) * n + k] = std::sqrt(x * x + y * y + z * z);
            }
    TMarchingCubes mc;
    mc.SetValue(r);
    mc.Initialize(MakeSource(n, n, n, v, lo, d));
    std::vector<double> coords;
    std::size_t batches = 0;
    mc.OnTrianglesCreated = [&](const double *p, std::size_t count) {
        ++batches;
        coords.insert(coords.end(), p, p + 9 * count);
    };
    mc.Execute();
    EXPECT_GT(batches, 1u);
    EXPECT_EQ(coords.size() / 9, static_cast<std::size_t>(mc.TrianglesCreated()));
    const MeshCheck m = CheckMesh(coords);
    EXPECT_TRUE(m.Closed);
    EXPECT_TRUE(m.Oriented);
    const double exact = 4.0 / 3.0 * M_PI * r * r * r;
    EXPECT_NEAR(std::fabs(m.Volume), exact, 0.01 * exact);
}

TEST(MarchingCubes, EveryCaseIsConsistentAcrossCells)
{
    // Random 0/1 fields on a small grid exercise all cases together; the surface of a
    // field that is "inside" nowhere on the border must close.
    std::srand(7);
    for (int round = 0; round < 20; ++round) {
        const int n = 8;
        std::vector<double> v(static_cast<std::size_t>(n) * n * n, 1.0);
        for (int i = 1; i < n - 1; ++i)
            for (int j = 1; j < n - 1; ++j)
                for (int k = 1; k < n - 1; ++k)
                    v[(static_cast<std::size_t>(i) * n + j) * n + k] =
                        (std::rand() % 2) ? 0.0 : 1.0 + (std::rand() % 3);
        TMarchingCubes mc;
        mc.SetValue(0.5);
        mc.Initialize(MakeSource(n, n, n, v));
        std::vector<double> coords;
        mc.OnTrianglesCreated = [&](const double *p, std::size_t c) {
            coords.insert(coords.end(), p, p + 9 * c);
        };
        mc.Execute();
        const MeshCheck m = CheckMesh(coords);
        EXPECT_TRUE(m.Closed) << round;
        EXPECT_TRUE(m.Oriented) << round;
    }
}

#include "qmGrid.h"

TEST(MarchingCubes, ReadsNodePositionsAndValuesFromAGrid)
{
    // 3 x 2 x 2 Single grid over 10..30, 0..5, 100..101 with one low node at (2,1,1).
    TGrid grid(TGridValueType::gvtSingle);
    grid.InitGrid(10.0, 0.0, 100.0, 30.0, 5.0, 101.0, 3, 2, 2, TGridValueType::gvtSingle);
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 3; ++i)
                grid.RowSingle(j, k)[i] = 10.0f;
    grid.RowSingle(1, 1)[2] = 0.0f; // corner 6 of cell (1,0,0)
    TMarchingCubes mc;
    mc.SetValue(5.0);
    mc.Initialize(&grid);
    EXPECT_EQ(mc.Grid(), &grid);
    const auto tris = RunMc(mc);
    ASSERT_EQ(tris.size(), 1u);
    // Case 64 (corner 6 below): edges 6 (6-7), 5 (5-6), 10 (2-6); all points halfway.
    for (int v = 0; v < 3; ++v) {
        const double x = tris[0].P[3 * v], y = tris[0].P[3 * v + 1], z = tris[0].P[3 * v + 2];
        const int atNode = (x == 30.0) + (y == 5.0) + (z == 101.0);
        EXPECT_EQ(atNode, 2) << v;
    }
    mc.CleanUp();
    EXPECT_EQ(mc.Grid(), nullptr);
    EXPECT_FALSE(mc.Initialized());
}
