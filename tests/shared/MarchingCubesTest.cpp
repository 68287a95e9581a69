/*
 * Exercises the TMarchingCubes isosurface extractor, from its edge tables up to whole triangle
 * streams produced on several threads. The usual path is to build a node source or a TGrid, set
 * the iso value, call Initialize, attach handlers, call Execute and compare what the handlers
 * gathered. Small hand-worked grids fix the corner, edge and vertex conventions, while larger
 * fields are judged by mesh closure and volume or by a hash of the coordinates in reported order.
 * Those hashes are held against pinned values or between routes that must agree: single against
 * batched events, values in memory against slabs, one thread against many. Tests that alter the
 * limit of the global Qt thread pool put it back at their end, because the whole process shares
 * that pool.
 */
#include "qmMarchingCubes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <map>
#include <tuple>
#include <vector>

namespace {

// A node source over a flat value array indexed [i][j][k] (k fastest), unit spacing
// from the origin unless coordinates are given.
TMCSource MakeSource(int nx, int ny, int nz, std::vector<double> values, double x0 = 0.0, double dx = 1.0)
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
    // The values live behind a shared pointer held by the FillSlab closure, so copies of the
    // source share one array, and it stays alive after this function returns.
    auto shared = std::make_shared<std::vector<double>>(std::move(values));
    s.FillSlab = [shared, ny, nz](int i, double *slab) {
        // A slab is the ny * nz values of one X index, and they are contiguous because k runs
        // fastest and i slowest. In a 2x2x2 grid n is 4, so slab 1 copies values 4 to 7.
        const std::size_t n = static_cast<std::size_t>(ny) * nz;
        std::copy(shared->begin() + i * n, shared->begin() + (i + 1) * n, slab);
    };
    return s;
}

struct Tri
{
    // Three vertices as x, y, z triples in the order reported, so P[6] to P[8] is the third
    // vertex.
    std::array<double, 9> P;
};

// Collects triangles through the per-triangle event. Each call installs a new handler in place of
// an earlier one, so the same extractor can be run again and fill a fresh list. Other handlers,
// such as OnFinished, are left as the caller set them.
std::vector<Tri> RunMc(TMarchingCubes &mc)
{
    std::vector<Tri> out;
    mc.OnTriangleCreated = [&](double a, double b, double c, double d, double e, double f, double g, double h,
                               double i) {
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
    // Bit e of the mask stands for cube edge e: 0x109 has bits 0, 3 and 8 set, the three edges
    // that meet at corner 0. Case 254 is the complement of case 1 and cuts the same edges, hence
    // the same mask.
    EXPECT_EQ(TMarchingCubes::EdgeMask(1), 0x109);
    EXPECT_EQ(TMarchingCubes::EdgeMask(254), 0x109);
    struct Case
    {
        int c;
        std::vector<int> edges;
    };
    // A case number has one bit for each corner below the iso value. Cases 1 and 254 use the same
    // three edges in opposite order, because the inside and the outside swap and the triangle has
    // to face the other way.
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
        // Just the first n entries are compared, so whatever the rest of the buffer holds does not
        // matter. Cases 0 and 255 must return n = 0, which gives an empty vector.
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
        // The two tables must agree edge by edge. A triangle edge outside the mask would need a
        // point where the surface does not cross, and a mask bit that no triangle uses would be a
        // crossing left out.
        EXPECT_EQ(used, TMarchingCubes::EdgeMask(c)) << "case " << c;
        total += n / 3;
    }
    // The sum catches a triangle dropped or doubled within a case when the set of edges stays the
    // same, which the mask comparison above cannot see.
    EXPECT_EQ(total, 820);
}

TEST(MarchingCubes, SingleCornerGivesOneTriangleWithEdges3_8_0)
{
    // With 0 at one corner, 10 at the others and an iso value of 5, each cut edge is crossed at t
    // = (5 - 0) / (10 - 0) = 0.5, so the expected points are edge midpoints.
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
    // The three values put the corners below, exactly at and above the iso value, which gives case
    // 255 for 1.0 and case 0 for 5.0 and 9.0.
    for (double val : {1.0, 5.0, 9.0}) {
        TMarchingCubes mc;
        mc.SetValue(5.0);
        mc.Initialize(MakeSource(3, 3, 3, std::vector<double>(27, val)));
        int finished = 0;
        mc.OnFinished = [&](TMarchingCubes *) { ++finished; };
        const auto tris = RunMc(mc);
        EXPECT_EQ(tris.size(), val < 5.0 ? 0u : 0u);
        EXPECT_EQ(finished, 1);
        // 3 nodes along each axis make 2 * 2 * 2 = 8 cells. Cells count as processed even when
        // they yield no triangle.
        EXPECT_EQ(mc.CellsProcessed(), 8);
    }
}

// Running with no source is allowed: Execute reports completion once and creates nothing, so a
// consumer waiting for OnFinished is still told.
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
    // The three components of b differ, so a mix-up of axes shows in the result. At t = 0.5 the
    // point must be (1, 2, 3).
    const TMCCoord a{0, 0, 0}, b{2, 4, 6};
    struct Case
    {
        double va, vb, iso;
        double t;
    };
    // t is (iso - va) / (vb - va). For {-4, 2, -1} that is 3 / 6 = 0.5. With equal end values the
    // divisor would be zero, and the rule is to return the first node, even in the last row, where
    // the iso value differs from both ends.
    const Case cases[] = {
        {-2, 6, 2, 0.5},  // negative to positive
        {-4, 2, -1, 0.5}, // both sides negative iso
        {3, 3, 3, 0.0},   // at the first node
        {1, 3, 3, 1.0},   // at the second node
        {4, 4, 1, 0.0},   // equal values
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
    // A corner is below only when its value is strictly less than the iso value, so 5.0 against
    // 5.0 sets no bit.
    v[0] = 5.0; // exactly the iso value: case 0, nothing
    TMarchingCubes mc;
    mc.SetValue(5.0);
    mc.Initialize(MakeSource(2, 2, 2, v));
    EXPECT_TRUE(RunMc(mc).empty());
    // Below at node 0, exactly iso at node 1 (x neighbour): the edge point of edge 0 is node 1.
    v[0] = 0.0;
    // In a 2x2x2 grid the index is (i * 2 + j) * 2 + k, so entry 4 is i = 1, j = 0, k = 0.
    v[4] = 5.0; // node (1,0,0) = corner 1
    mc.CleanUp();
    // The earlier source holds its own copy of the old values, so a new one has to be made and
    // handed over for the changes in v to be seen.
    mc.Initialize(MakeSource(2, 2, 2, v));
    const auto tris = RunMc(mc);
    ASSERT_EQ(tris.size(), 1u);
    // The third vertex lies on edge 0, where t = (5 - 0) / (5 - 0) = 1 puts it exactly on node
    // (1,0,0). The case is still 1, because the corner at the iso value does not count as below.
    EXPECT_DOUBLE_EQ(tris[0].P[6], 1.0);
    EXPECT_DOUBLE_EQ(tris[0].P[7], 0.0);
    EXPECT_DOUBLE_EQ(tris[0].P[8], 0.0);
}

TEST(MarchingCubes, BlankNodeSilencesItsCellsUnlessDiscrete)
{
    const double blank = 1.70141e38;
    // 3x3x3, class 3 everywhere except a blank centre node.
    std::vector<double> v(27, 3.0);
    // Index (1 * 3 + 1) * 3 + 1 = 13 is the centre node, which is a corner of each of the 8 cells.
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
        // In discrete mode a blank node takes part with a substitute value instead of silencing
        // its cells. Here that value is below 2.5 while the other nodes hold 3.0, so the centre is
        // the one low corner in each cell.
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

// Closed means that each directed edge has a partner running the other way. Oriented means that no
// directed edge occurs more than once and that partners occur equally often. The defaults hold for
// an empty mesh, so a caller that expects a surface must also check for triangles or volume.
struct MeshCheck
{
    bool Closed = true;
    bool Oriented = true;
    double Volume = 0.0;
};

// Takes a flat list of 9 doubles per triangle, gives each distinct position a number and judges
// the mesh by its directed edges. Neighbouring triangles that face the same way run along their
// shared edge in opposite directions, as (1,2) in one and (2,1) in the other.
MeshCheck CheckMesh(const std::vector<double> &coords)
{
    // Weld vertices by rounding, then count directed edges.
    std::map<std::tuple<long long, long long, long long>, int> ids;
    auto id = [&](const double *p) {
        // Cells sharing an edge may compute its point with tiny rounding differences, so positions
        // are compared at a step of 1e-8: 0.5 becomes 50000000. Exact comparison could split such
        // a point in two and make a closed surface look open.
        const auto key = std::make_tuple(std::llround(p[0] * 1e8), std::llround(p[1] * 1e8), std::llround(p[2] * 1e8));
        auto it = ids.find(key);
        if (it != ids.end())
            return it->second;
        // Taken before the insertion, the size of the map is the next unused number, so ids run 0,
        // 1, 2 without gaps.
        const int n = static_cast<int>(ids.size());
        ids.emplace(key, n);
        return n;
    };
    std::map<std::pair<int, int>, int> directed;
    MeshCheck m;
    for (std::size_t t = 0; t + 9 <= coords.size(); t += 9) {
        const double *p = &coords[t];
        const int a = id(p), b = id(p + 3), c = id(p + 6);
        // With a == b the remaining edges (a,c) and (c,a) cancel each other, so leaving the
        // triangle out opens no hole. Counting it would raise the count of edges its neighbours
        // also use above 1 and wrongly clear Oriented.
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
    // One flipped triangle clears both flags: its neighbour's edge (1,2) is then counted twice,
    // which fails the count of 1, and (2,1) is missing, which fails closure.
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
    // The step is 2.4 / 120 = 0.02 and the grid spans -1.2 to 1.2, so about 10 cells lie between
    // the unit sphere and each side. A surface that reached the border would be cut open there and
    // fail the closure check.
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
    // count is in triangles, so a batch holds 9 * count doubles. They are copied within the
    // callback instead of keeping the pointer.
    mc.OnTrianglesCreated = [&](const double *p, std::size_t count) {
        ++batches;
        coords.insert(coords.end(), p, p + 9 * count);
    };
    mc.Execute();
    // A field this size must arrive in several batches, so the joining of batches is covered as
    // well.
    EXPECT_GT(batches, 1u);
    EXPECT_EQ(coords.size() / 9, static_cast<std::size_t>(mc.TrianglesCreated()));
    const MeshCheck m = CheckMesh(coords);
    EXPECT_TRUE(m.Closed);
    EXPECT_TRUE(m.Oriented);
    const double exact = 4.0 / 3.0 * M_PI * r * r * r;
    // The absolute value is compared because the sign of the volume depends just on the facing of
    // the triangles. The tolerance of one percent leaves room for the flat facets.
    EXPECT_NEAR(std::fabs(m.Volume), exact, 0.01 * exact);
}

TEST(MarchingCubes, EveryCaseIsConsistentAcrossCells)
{
    // Random 0/1 fields on a small grid exercise all cases together; the surface of a
    // field that is "inside" nowhere on the border must close.
    std::srand(7);
    // The loops below leave the outermost nodes at 1.0, above the iso value 0.5, so the low
    // regions stay inside the grid. Interior nodes hold 0, 1, 2 or 3, which puts crossings at 0.5,
    // 0.25 or about 0.167 from the low node and never on a node. If two cells cut their shared
    // face differently, an edge lacks its partner and closure fails.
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
        mc.OnTrianglesCreated = [&](const double *p, std::size_t c) { coords.insert(coords.end(), p, p + 9 * c); };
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
    // A grid row runs along X, so i is the index within the row, unlike the sources above, where k
    // runs fastest. A swap of axes on the way from the grid would move the triangle.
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
        // The low node sits at (30, 5, 101). A point halfway along an edge from it keeps two of
        // those coordinates and changes one: (25, 5, 101), (30, 2.5, 101) and (30, 5, 100.5).
        // Counting the matches leaves the vertex order open.
        const int atNode = (x == 30.0) + (y == 5.0) + (z == 101.0);
        EXPECT_EQ(atNode, 2) << v;
    }
    mc.CleanUp();
    EXPECT_EQ(mc.Grid(), nullptr);
    EXPECT_FALSE(mc.Initialized());
}

namespace {

// 64-bit FNV-1a over the bit patterns of every coordinate, in the order reported.
struct TStreamHash
{
    std::uint64_t H = 1469598103934665603ull;
    std::size_t Triangles = 0;
    void Add(const double *p, std::size_t count)
    {
        Triangles += count;
        const auto *bytes = reinterpret_cast<const unsigned char *>(p);
        for (std::size_t q = 0; q < count * 9 * sizeof(double); ++q) {
            H ^= bytes[q];
            H *= 1099511628211ull;
        }
    }
};

// Deterministic pseudo-random values in [0, 1).
double Lcg(std::uint64_t &s)
{
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(s >> 11) / 9007199254740992.0;
}

} // namespace

TEST(MarchingCubes, TriangleStreamIsStable)
{
    // Checksums of the triangle stream (order, vertex order, every coordinate bit) of
    // fields that cover smooth surfaces, noise with blanks, uneven node spacing and
    // the discrete mode. Any change to how cells are visited or points computed shows.
    const double blank = 1.70141e38;
    struct Case
    {
        const char *Name;
        int NX, NY, NZ;
        double Iso;
        bool Discrete;
        std::uint64_t Hash;
        std::size_t Triangles;
    };
    // The hashes and counts are pinned to the exact fields built below. A change to the seed, the
    // order of the Lcg calls, a formula or the node spacing changes them even if the extractor is
    // untouched.
    const Case cases[] = {
        {"sphere", 70, 61, 67, 21.5, false, 0xf7fa4386799a0a9cull, 17404},
        {"noise with blanks", 37, 29, 41, 0.5, false, 0x0168973cb23dacfbull, 99683},
        {"discrete classes with blanks", 33, 35, 31, 2.5, true, 0x9ef700058eebad2aull, 50477},
        {"flat Z", 50, 40, 2, 0.3, false, 0xc7d6a9f2d513a68full, 1210},
    };
    for (const Case &c : cases) {
        // The seed restarts for each case, so a case can be added, moved or removed without
        // altering the others.
        std::uint64_t seed = 12345;
        std::vector<double> v(static_cast<std::size_t>(c.NX) * c.NY * c.NZ);
        const std::string name = c.Name;
        for (int i = 0; i < c.NX; ++i)
            for (int j = 0; j < c.NY; ++j)
                for (int k = 0; k < c.NZ; ++k) {
                    double &x = v[(static_cast<std::size_t>(i) * c.NY + j) * c.NZ + k];
                    if (name == "sphere")
                        x = std::sqrt((i - 33.3) * (i - 33.3) + (j - 30.1) * (j - 30.1) + (k - 31.7) * (k - 31.7));
                    else if (name == "discrete classes with blanks") {
                        // The bracket ranges from just above 0 to just below 1, so floor gives the
                        // classes 1 to 4, and the iso value 2.5 separates 2 from 3. The same draw
                        // decides blanking and value, so exactly one number is used per node.
                        const double r = Lcg(seed);
                        x = r < 0.05
                                ? blank
                                : std::floor(
                                    1.0 + 4.0 * (0.5 * r + 0.5 * std::sin(0.3 * i + 0.2 * j - 0.25 * k) * 0.5 + 0.25));
                    } else {
                        const double r = Lcg(seed);
                        x = r < 0.03 ? blank : (name == "flat Z" ? 0.5 * r + 0.4 * std::sin(0.2 * i + 0.3 * j) : r);
                    }
                }
        TMCSource s;
        s.NumNodesX = c.NX;
        s.NumNodesY = c.NY;
        s.NumNodesZ = c.NZ;
        // The quadratic term makes the X spacing uneven, with steps of 0.371, then 0.373 and so
        // on, so code that assumed a constant step along X would change the hash.
        for (int i = 0; i < c.NX; ++i)
            s.NodeX.push_back(100.0 + 0.37 * i + 0.001 * i * i);
        for (int j = 0; j < c.NY; ++j)
            s.NodeY.push_back(-20.0 + 1.3 * j);
        for (int k = 0; k < c.NZ; ++k)
            s.NodeZ.push_back(-500.5 + 2.25 * k);
        s.BlankValue = blank;
        s.IsBlank = [](double x) { return x >= 1.7e38; };
        const int ny = c.NY, nz = c.NZ;
        s.FillSlab = [&v, ny, nz](int i, double *slab) {
            const std::size_t n = static_cast<std::size_t>(ny) * nz;
            std::copy(v.begin() + i * n, v.begin() + (i + 1) * n, slab);
        };
        TMarchingCubes mc;
        mc.SetValue(c.Iso);
        mc.SetDiscrete(c.Discrete);
        mc.Initialize(s);
        TStreamHash batched, single;
        // Both events are attached to one run, so each triangle is reported twice, once in a batch
        // and once alone, and the two streams must match bit for bit.
        mc.OnTrianglesCreated = [&](const double *p, std::size_t count) { batched.Add(p, count); };
        mc.OnTriangleCreated = [&](double a, double b, double cc, double d, double e, double f, double g, double h,
                                   double i) {
            const double p[9] = {a, b, cc, d, e, f, g, h, i};
            single.Add(p, 1);
        };
        mc.Execute();
        EXPECT_EQ(batched.H, single.H) << c.Name;
        EXPECT_EQ(batched.Triangles, static_cast<std::size_t>(mc.TrianglesCreated())) << c.Name;
        EXPECT_EQ(batched.Triangles, c.Triangles) << c.Name;
        // On a mismatch the message prints the hash obtained in hex, the form used in the table.
        EXPECT_EQ(batched.H, c.Hash) << c.Name << std::hex << " 0x" << batched.H;
    }
}

TEST(MarchingCubes, GridSphereStreamIsStable)
{
    // The same through a Single grid read by slab blocks (more than one block).
    const int n = 96;
    TGrid grid(TGridValueType::gvtSingle);
    grid.InitGrid(0.0, 0.0, 0.0, n - 1.0, 2.0 * (n - 1), n - 1.0, n, n, n, TGridValueType::gvtSingle);
    for (int k = 0; k < n; ++k)
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                grid.RowSingle(j, k)[i] = static_cast<float>(
                    std::sqrt((i - 47.2) * (i - 47.2) + (j - 48.0) * (j - 48.0) * 0.8 + (k - 46.5) * (k - 46.5)));
    TMarchingCubes mc;
    mc.SetValue(40.0);
    mc.Initialize(&grid);
    TStreamHash h;
    mc.OnTrianglesCreated = [&](const double *p, std::size_t count) { h.Add(p, count); };
    mc.Execute();
    EXPECT_EQ(h.Triangles, 65116u);
    EXPECT_EQ(h.H, 0x2d7ebb467284952eull) << std::hex << " 0x" << h.H;
}

TEST(MarchingCubes, GridValuesReadInPlaceMatchSlabReading)
{
    // A loaded grid is read in place; the same values handed over slab by slab must
    // give the same stream, for every value type, with blanks, in both modes, and
    // across X blocks (sizes not a multiple of the block).
    struct Case
    {
        TGridValueType Type;
        int NX, NY, NZ;
        double Iso;
        bool Discrete;
    };
    const Case cases[] = {
        {TGridValueType::gvtSingle, 131, 23, 70, 0.45, false}, {TGridValueType::gvtSingle, 67, 19, 29, 2.5, true},
        {TGridValueType::gvtDouble, 66, 17, 65, 0.55, false},  {TGridValueType::gvtByte, 70, 13, 21, 2.5, true},
        {TGridValueType::gvtWord, 65, 12, 9, 3.5, false},
    };
    for (const Case &c : cases) {
        TGrid grid(c.Type);
        grid.InitGrid(0.0, 0.0, 0.0, c.NX - 1.0, 0.5 * (c.NY - 1), 3.0 * (c.NZ - 1), c.NX, c.NY, c.NZ, c.Type);
        std::uint64_t seed = 99;
        // Byte and word grids hold whole numbers, so they get floored classes 1 to 4, as the
        // discrete case does. The other cases get a smooth wave with noise between 0 and 1.
        const bool classes = c.Type == TGridValueType::gvtByte || c.Type == TGridValueType::gvtWord || c.Discrete;
        for (int k = 0; k < c.NZ; ++k)
            for (int j = 0; j < c.NY; ++j)
                for (int i = 0; i < c.NX; ++i) {
                    const double r = Lcg(seed);
                    const double v =
                        classes ? std::floor(1.0 + 4.0 * (0.6 * r + 0.4 * (0.5 + 0.5 * std::sin(0.2 * i + 0.3 * k))))
                                : 0.3 * r + 0.7 * (0.5 + 0.5 * std::sin(0.15 * i - 0.2 * j + 0.1 * k));
                    grid.SetValue(i, j, k, v);
                    // The second draw happens for each node whether or not it is blanked, so the
                    // sequence stays in step.
                    if (Lcg(seed) < 0.02)
                        grid.SetValueBlank(i, j, k);
                }
        // Runs the same grid by either route. The slab route first initializes from the grid, then
        // cleans up and hands over a source built by hand, so it also shows that nothing of the
        // grid setup remains in the result.
        auto run = [&](bool inPlace) {
            TMarchingCubes mc;
            mc.SetValue(c.Iso);
            mc.SetDiscrete(c.Discrete);
            mc.Initialize(&grid);
            if (!inPlace) {
                // The same source without the in-place values: read slab by slab.
                TMCSource s;
                s.NumNodesX = c.NX;
                s.NumNodesY = c.NY;
                s.NumNodesZ = c.NZ;
                for (int i = 0; i < c.NX; ++i)
                    s.NodeX.push_back(grid.CellMidX(i));
                for (int j = 0; j < c.NY; ++j)
                    s.NodeY.push_back(grid.CellMidY(j));
                for (int k = 0; k < c.NZ; ++k)
                    s.NodeZ.push_back(grid.CellMidZ(k));
                s.BlankValue = grid.BlankValue();
                s.IsBlank = [&grid](double v) { return grid.IsBlankValue(v); };
                // The slab layout puts Z fastest while the grid stores rows along X, so the values
                // are fetched node by node and placed at j * NZ + k.
                s.FillSlab = [&grid, &c](int i, double *slab) {
                    for (int j = 0; j < c.NY; ++j)
                        for (int k = 0; k < c.NZ; ++k)
                            slab[static_cast<std::size_t>(j) * c.NZ + k] = grid.GetValue(i, j, k);
                };
                mc.CleanUp();
                mc.Initialize(s);
            }
            TStreamHash h;
            mc.OnTrianglesCreated = [&](const double *p, std::size_t count) { h.Add(p, count); };
            mc.Execute();
            // Cells with a blank corner count as processed too: the 65 x 12 x 9 grid must report
            // 64 * 11 * 8 = 5632.
            EXPECT_EQ(mc.CellsProcessed(), static_cast<std::int64_t>(c.NX - 1) * (c.NY - 1) * (c.NZ - 1));
            return h;
        };
        const TStreamHash inPlace = run(true), slabs = run(false);
        // Guards against two empty streams passing as equal.
        EXPECT_GT(slabs.Triangles, 100u) << int(c.Type);
        EXPECT_EQ(inPlace.Triangles, slabs.Triangles) << int(c.Type);
        EXPECT_EQ(inPlace.H, slabs.H) << int(c.Type);
    }
}

#include <QThreadPool>

TEST(MarchingCubes, ThreadsAndTargetsGiveTheSameStream)
{
    // The stream (order and every bit) is the same on one thread and on several,
    // whether it is reported through the events or written straight to the
    // consumer's room, which is asked for exactly the triangles reported. The grids
    // in memory are large enough to be shared out over threads (at least 4096 node
    // rows), except the wide one, which spans more than one X block of nodes; the
    // noise gives more triangles than one batch of the events holds.
    struct Case
    {
        const char *Name;
        TGridValueType Type;
        int NX, NY, NZ;
        double Iso;
        bool Discrete;
    };
    // Node rows are NY * NZ: 70 * 62 = 4340 and 70 * 64 = 4480 reach the 4096 needed for sharing,
    // while the wide grid has 24 * 21 = 504.
    const Case cases[] = {
        {"wide ellipsoid", TGridValueType::gvtSingle, 700, 24, 21, 10.0, false},
        {"noise with blanks", TGridValueType::gvtDouble, 36, 70, 62, 0.5, false},
        {"discrete classes", TGridValueType::gvtByte, 90, 70, 64, 2.5, true},
    };
    QThreadPool *pool = QThreadPool::globalInstance();
    // Kept so that the limit can be restored after the loop. The pool is global, and a changed
    // limit would carry over into tests that run later.
    const int threadsBefore = pool->maxThreadCount();
    for (const Case &c : cases) {
        const std::string name = c.Name;
        TGrid grid(c.Type);
        grid.InitGrid(0.0, 0.0, 0.0, 0.5 * (c.NX - 1), c.NY - 1.0, 2.0 * (c.NZ - 1), c.NX, c.NY, c.NZ, c.Type);
        std::uint64_t seed = 5;
        for (int k = 0; k < c.NZ; ++k)
            for (int j = 0; j < c.NY; ++j)
                for (int i = 0; i < c.NX; ++i) {
                    const double r = Lcg(seed);
                    double v = r;
                    if (name == "wide ellipsoid")
                        v = std::sqrt((i - 350.3) * (i - 350.3) / 1200.0 + (j - 11.6) * (j - 11.6)
                                      + (k - 10.2) * (k - 10.2));
                    else if (c.Discrete)
                        v = std::floor(1.0 + 3.0 * (0.5 * r + 0.5 * (0.5 + 0.5 * std::sin(0.1 * i + 0.2 * j))));
                    grid.SetValue(i, j, k, v);
                    if (name != "wide ellipsoid" && r < 0.02)
                        grid.SetValueBlank(i, j, k);
                }
        struct Result
        {
            TStreamHash Events, Target;
            std::size_t Batches = 0;
            std::size_t Asked = 0;
            std::int64_t Created = 0;
        };
        // Extracts twice with the same settings, once through the batch event and once into pieces
        // supplied on request, each time with a new extractor so that no handler or state carries
        // over.
        auto run = [&](int threads) {
            pool->setMaxThreadCount(threads);
            Result r;
            {
                TMarchingCubes mc;
                mc.SetValue(c.Iso);
                mc.SetDiscrete(c.Discrete);
                mc.Initialize(&grid);
                mc.OnTrianglesCreated = [&](const double *p, std::size_t count) {
                    ++r.Batches;
                    r.Events.Add(p, count);
                };
                mc.Execute();
            }
            TMarchingCubes mc;
            mc.SetValue(c.Iso);
            mc.SetDiscrete(c.Discrete);
            mc.Initialize(&grid);
            // Room in separate pieces, as a consumer with its own blocks would give.
            std::vector<std::vector<double>> pieces;
            mc.OnTrianglesTarget = [&](std::size_t count) {
                r.Asked += count;
                // The NaN filling shows up in the hash if a coordinate is left unwritten. When the
                // outer vector grows, the inner vectors are moved and keep their buffers, so
                // pointers handed out earlier remain valid.
                pieces.emplace_back(count * 9, std::nan(""));
                return pieces.back().data();
            };
            mc.Execute();
            // The pieces are hashed only after Execute has returned, since the room is still empty
            // when it is asked for. Reading them in the order requested must rebuild the event
            // stream.
            for (const auto &p : pieces)
                r.Target.Add(p.data(), p.size() / 9);
            r.Created = mc.TrianglesCreated();
            return r;
        };
        const Result one = run(1);
        EXPECT_GT(one.Events.Triangles, 1000u) << c.Name;
        if (name == "noise with blanks")
            EXPECT_GT(one.Events.Triangles, 300000u);
        // Asked counts requested room, so asking for too much fails here even if the surplus were
        // never written.
        EXPECT_EQ(one.Asked, one.Events.Triangles) << c.Name;
        EXPECT_EQ(static_cast<std::size_t>(one.Created), one.Events.Triangles) << c.Name;
        EXPECT_EQ(one.Target.H, one.Events.H) << c.Name;
        if (one.Events.Triangles > 300000)
            EXPECT_GT(one.Batches, 1u) << c.Name;
        for (int threads : {3, 8}) {
            const Result r = run(threads);
            EXPECT_EQ(r.Events.Triangles, one.Events.Triangles) << c.Name << " " << threads;
            EXPECT_EQ(r.Events.H, one.Events.H) << c.Name << " " << threads;
            EXPECT_EQ(r.Target.H, one.Events.H) << c.Name << " " << threads;
            EXPECT_EQ(r.Asked, one.Events.Triangles) << c.Name << " " << threads;
        }
    }
    pool->setMaxThreadCount(threadsBefore);
}

TEST(MarchingCubes, SlabSourcesFillTheTargetToo)
{
    // A source read slab by slab writes the same stream to the consumer's room as
    // it reports through the events.
    const int n = 23;
    std::vector<double> v(static_cast<std::size_t>(n) * n * n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k)
                v[(static_cast<std::size_t>(i) * n + j) * n + k] = std::hypot(i - 11.2, j - 10.7, k - 11.9);
    TMarchingCubes mc;
    mc.SetValue(8.5);
    mc.Initialize(MakeSource(n, n, n, v));
    TStreamHash events, target;
    mc.OnTrianglesCreated = [&](const double *p, std::size_t count) { events.Add(p, count); };
    std::vector<std::vector<double>> pieces;
    std::size_t asked = 0;
    // Here the target and the event are attached to the same run, so both must receive the whole
    // stream. The pieces start as NaN to expose gaps.
    mc.OnTrianglesTarget = [&](std::size_t count) {
        asked += count;
        pieces.emplace_back(count * 9, std::nan(""));
        return pieces.back().data();
    };
    mc.Execute();
    EXPECT_GT(events.Triangles, 500u);
    EXPECT_EQ(asked, events.Triangles);
    for (const auto &p : pieces)
        target.Add(p.data(), p.size() / 9);
    EXPECT_EQ(target.H, events.H);
}

#include "kvErrors.h"

TEST(MarchingCubes, AnErrorInTheBlankTestReachesTheCaller)
{
    // Values in memory shared out over threads: an error thrown by the source's
    // blank test on any thread comes back from Execute (no thread is left
    // running on the caller's data), and the next run works.
    const int nx = 20, ny = 70, nz = 64;
    std::vector<float> values(static_cast<std::size_t>(nx) * ny * nz);
    for (int k = 0; k < nz; ++k)
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i)
                values[(static_cast<std::size_t>(k) * ny + j) * nx + i] =
                    static_cast<float>(std::hypot(i - 9.5, j - 30.2, k - 31.1));
    // Node (7, 40, 50) lies about 21 from the centre, well outside the surface at 8. In the run
    // that does not refuse it, the value is simply a low one, so it adds a small surface of its
    // own.
    values[(static_cast<std::size_t>(50) * ny + 40) * nx + 7] = -1.0f; // the node the test refuses
    auto source = [&](bool refuse) {
        TMCSource s;
        s.NumNodesX = nx;
        s.NumNodesY = ny;
        s.NumNodesZ = nz;
        for (int i = 0; i < nx; ++i)
            s.NodeX.push_back(i);
        for (int j = 0; j < ny; ++j)
            s.NodeY.push_back(j);
        for (int k = 0; k < nz; ++k)
            s.NodeZ.push_back(k);
        // refuse is captured by value, so each source keeps its own behaviour. Without it no node
        // counts as blank and the run covers the whole grid.
        s.IsBlank = [refuse](double v) {
            if (refuse && v < 0.0)
                throw kv::EKvError("unreadable node");
            return false;
        };
        // The source holds a bare pointer, so the values must outlive the runs that use it.
        s.Values = values.data();
        s.ValuesType = TMCSource::TValueType::Single;
        return s;
    };
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threadsBefore = pool->maxThreadCount();
    pool->setMaxThreadCount(4);
    TMarchingCubes mc;
    mc.SetValue(8.0);
    mc.SetDiscrete(true);
    mc.Initialize(source(true));
    EXPECT_THROW(mc.Execute(), kv::EKvError);
    // The same extractor is initialized again straight after the failed run, without CleanUp, so a
    // failure must leave nothing behind that blocks or distorts the next one.
    mc.Initialize(source(false));
    TStreamHash h;
    mc.OnTrianglesCreated = [&](const double *p, std::size_t count) { h.Add(p, count); };
    mc.Execute();
    EXPECT_GT(h.Triangles, 500u);
    // Also shows that the count starts afresh and does not include triangles from the run that
    // failed.
    EXPECT_EQ(static_cast<std::size_t>(mc.TrianglesCreated()), h.Triangles);
    pool->setMaxThreadCount(threadsBefore);
}

TEST(MarchingCubes, ThinGridsGiveTheSameStreamOnAnyThreadCount)
{
    // Values in memory, large enough to be shared out, but only two nodes (one
    // layer of cells) along one axis: the passes have a single piece or fewer
    // pieces than threads. Two threads, an odd count and more threads than slabs
    // give the stream of one thread, through the events and into the target.
    struct Case
    {
        const char *Name;
        int NX, NY, NZ;
    };
    // The node rows number 70 * 64 = 4480, 2 * 2100 = 4200 and 2100 * 2 = 4200, all above the 4096
    // from which work is shared out, so the thin axis is what limits the split.
    const Case cases[] = {
        {"one slab", 2, 70, 64},
        {"one row of Y", 8, 2, 2100},
        {"one layer of Z", 8, 2100, 2},
    };
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threadsBefore = pool->maxThreadCount();
    for (const Case &c : cases) {
        std::vector<float> values(static_cast<std::size_t>(c.NX) * c.NY * c.NZ);
        std::uint64_t seed = 11;
        for (float &v : values)
            v = static_cast<float>(Lcg(seed));
        TMCSource s;
        s.NumNodesX = c.NX;
        s.NumNodesY = c.NY;
        s.NumNodesZ = c.NZ;
        for (int i = 0; i < c.NX; ++i)
            s.NodeX.push_back(0.5 * i);
        for (int j = 0; j < c.NY; ++j)
            s.NodeY.push_back(j);
        for (int k = 0; k < c.NZ; ++k)
            s.NodeZ.push_back(2.0 * k);
        s.Values = values.data();
        s.ValuesType = TMCSource::TValueType::Single;
        // Uses one route per run, the event or the target. In an event run no pieces are
        // requested, so the hashing loop after Execute does nothing.
        auto run = [&](int threads, bool target) {
            pool->setMaxThreadCount(threads);
            TMarchingCubes mc;
            mc.SetValue(0.5);
            mc.Initialize(s);
            TStreamHash h;
            std::vector<std::vector<double>> pieces;
            if (target)
                mc.OnTrianglesTarget = [&](std::size_t count) {
                    pieces.emplace_back(count * 9, std::nan(""));
                    return pieces.back().data();
                };
            else
                mc.OnTrianglesCreated = [&](const double *p, std::size_t count) { h.Add(p, count); };
            mc.Execute();
            for (const auto &p : pieces)
                h.Add(p.data(), p.size() / 9);
            EXPECT_EQ(static_cast<std::size_t>(mc.TrianglesCreated()), h.Triangles) << c.Name << " " << threads;
            return h;
        };
        // One thread through the event is the reference for every other combination.
        const TStreamHash one = run(1, false);
        EXPECT_GT(one.Triangles, 1000u) << c.Name;
        for (int threads : {2, 5, 24})
            for (bool target : {false, true}) {
                const TStreamHash h = run(threads, target);
                EXPECT_EQ(h.Triangles, one.Triangles) << c.Name << " " << threads << " " << target;
                EXPECT_EQ(h.H, one.H) << c.Name << " " << threads << " " << target;
            }
    }
    pool->setMaxThreadCount(threadsBefore);
}

TEST(MarchingCubes, AnErrorOfTheConsumerStopsTheExtraction)
{
    // Values in memory with more triangles than one batch of the events holds,
    // shared out over threads, which write the next batch while the consumer
    // takes one: an error thrown by the consumer comes back from Execute (after
    // the threads have stopped), and the next run gives the whole stream.
    const int nx = 36, ny = 70, nz = 62;
    std::vector<double> values(static_cast<std::size_t>(nx) * ny * nz);
    std::uint64_t seed = 3;
    for (double &v : values)
        v = Lcg(seed);
    TMCSource s;
    s.NumNodesX = nx;
    s.NumNodesY = ny;
    s.NumNodesZ = nz;
    for (int i = 0; i < nx; ++i)
        s.NodeX.push_back(i);
    for (int j = 0; j < ny; ++j)
        s.NodeY.push_back(j);
    for (int k = 0; k < nz; ++k)
        s.NodeZ.push_back(k);
    s.Values = values.data();
    s.ValuesType = TMCSource::TValueType::Double;
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threadsBefore = pool->maxThreadCount();
    // Batches are counted from 1, so throwAt = 0 never matches and the run completes. On a throw
    // the extractor, the hash and the counter are all destroyed as the error leaves this function,
    // so no thread may still be using them.
    auto run = [&](int threads, int throwAt) {
        pool->setMaxThreadCount(threads);
        TMarchingCubes mc;
        mc.SetValue(0.5);
        mc.Initialize(s);
        TStreamHash h;
        int batches = 0;
        mc.OnTrianglesCreated = [&](const double *p, std::size_t count) {
            if (++batches == throwAt)
                throw kv::EKvError("consumer full");
            h.Add(p, count);
        };
        mc.Execute();
        EXPECT_EQ(static_cast<std::size_t>(mc.TrianglesCreated()), h.Triangles);
        return h;
    };
    const TStreamHash one = run(1, 0);
    // The stream has to exceed one batch, otherwise the throw at batch 2 below would never happen.
    EXPECT_GT(one.Triangles, 300000u);
    // Batch 1 fails before anything has been taken, batch 2 after one batch was accepted.
    for (int throwAt : {1, 2})
        EXPECT_THROW(run(4, throwAt), kv::EKvError) << throwAt;
    // A complete run on the same pool after the two failures shows that its threads were released
    // and that the stream is unchanged.
    const TStreamHash again = run(4, 0);
    EXPECT_EQ(again.Triangles, one.Triangles);
    EXPECT_EQ(again.H, one.H);
    pool->setMaxThreadCount(threadsBefore);
}
