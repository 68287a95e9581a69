// The terrain of surfaces: the virtual grid, the height scale, the heights
// of tiles and the drawn vertices, the level-of-detail choice of the chunks,
// the bounded pool, the textures and the terrain queries (elevation, normal).
#include "kvSurface.h"
#include "kvShadingReference.h"
#include "kvSurfaceBitmap.h"
#include "kvSurfaceTerrain.h"

#include "qmColorScale.h"
#include "qmGrid.h"
#include "qmGridColorFactory.h"

#include <osg/Geode>
#include <osg/Geometry>

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

namespace {

std::unique_ptr<TGrid> MakeGrid(int ANx, int ANy, double ADx, double ADy, double AMinX, double AMinY,
                                const std::function<double(double x, double y)> &AF)
{
    auto g = std::make_unique<TGrid>(TGridValueType::gvtDouble);
    g->InitGrid(AMinX, AMinY, AMinX + (ANx - 1) * ADx, AMinY + (ANy - 1) * ADy, ANx, ANy);
    for (int j = 0; j < ANy; ++j)
        for (int i = 0; i < ANx; ++i)
            g->SetValue(i, j, AF(g->CellMidX(i), g->CellMidY(j)));
    g->UpdateValueProperties();
    return g;
}

} // namespace

TEST(SurfaceTerrain, VirtualGridFollowsTheTileRules)
{
    struct Case
    {
        int nx, ny, tile, count, nodes;
    };
    for (const Case &c :
         {Case{300, 150, 256, 2, 512}, Case{255, 10, 128, 2, 256}, Case{512, 512, 256, 3, 768},
          Case{200, 3, 128, 2, 256}, Case{256, 2, 256, 2, 512}, Case{3, 127, 128, 1, 128}, Case{2, 128, 128, 2, 256}}) {
        auto g = MakeGrid(c.nx, c.ny, 10, 20, 1000, 5000, [](double, double) { return 1.0; });
        TqmExtent e;
        int n = -1, t = -1, k = -1;
        CalculateVirtualGridExtent(g.get(), &e, n, t, k);
        SCOPED_TRACE(testing::Message() << c.nx << " x " << c.ny);
        EXPECT_EQ(t, c.tile);
        EXPECT_EQ(k, c.count);
        EXPECT_EQ(n, c.nodes);
        EXPECT_DOUBLE_EQ(e.MinX(), 1000);
        EXPECT_DOUBLE_EQ(e.MinY(), 5000);
        EXPECT_DOUBLE_EQ(e.MaxX(), 1000 + (c.nodes - 1) * 10.0);
        EXPECT_DOUBLE_EQ(e.MaxY(), 5000 + (c.nodes - 1) * 20.0);
    }
    // An empty grid clears the extent and the node count only.
    TGrid empty(TGridValueType::gvtDouble);
    TqmExtent e(1, 2, 3, 4);
    int n = 7, t = 128, k = 3;
    CalculateVirtualGridExtent(&empty, &e, n, t, k);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(t, 128);
    EXPECT_EQ(k, 3);
    EXPECT_FALSE(e.Populated2D());
}

TEST(SurfaceTerrain, HeightScaleNeverDividesByZero)
{
    struct Case
    {
        double lo, hi;
        bool empty;
        double scale;
    };
    for (const Case &c : {Case{-30, 120, false, 32767.0 / 120}, Case{-50, 50, false, 1}, Case{0, 0, false, 1},
                          Case{-200, 10, false, 32767.0 / 200}, Case{5, 5, false, 1}, Case{1, 2, true, 1}}) {
        SCOPED_TRACE(testing::Message() << c.lo << " .. " << c.hi);
        EXPECT_DOUBLE_EQ(SurfaceHeightScale(c.lo, c.hi, c.empty), c.scale);
    }
}

TEST(SurfaceTerrain, BlankNodesAreFilledAlongTheAxesWithinTwentyNodes)
{
    // 60 x 5 nodes: values only in column 0 (10) and column 41 (30); rows 0..4.
    auto g = MakeGrid(60, 5, 1, 1, 0, 0, [](double x, double) {
        if (x == 0)
            return 10.0;
        if (x == 41)
            return 30.0;
        return TGrid::DoubleBlank;
    });
    TekSurfaceHeightSource h;
    h.Reset(g.get(), 2.0, 128);
    const double mid = (10.0 + 30.0) / 2;
    struct Case
    {
        int x, y;
        double height;
    };
    for (const Case &c : {Case{0, 2, 10},   // a node with a value
                          Case{20, 2, 10},  // 20 nodes east of column 0
                          Case{21, 2, 30},  // 20 nodes west of column 41
                          Case{61, 2, mid}, // outside the grid
                          Case{-1, 0, mid}, Case{5, 9, mid}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_DOUBLE_EQ(h.NodeHeight(c.x, c.y), c.height);
    }
    // 21 nodes from every value along every axis: the middle of the range.
    auto far = MakeGrid(50, 50, 1, 1, 0, 0, [](double x, double y) {
        return (x == 0 && y == 0) || (x == 49 && y == 49) ? (x == 0 ? 0.0 : 100.0) : TGrid::DoubleBlank;
    });
    h.Reset(far.get(), 1.0, 128);
    EXPECT_DOUBLE_EQ(h.NodeHeight(21, 21), 50.0);
    EXPECT_DOUBLE_EQ(h.NodeHeight(20, 0), 0.0);
}

TEST(SurfaceTerrain, TilesOutsideTheVirtualRowsAreEmpty)
{
    auto g = MakeGrid(10, 10, 1, 1, 0, 0, [](double x, double y) { return x + 10 * y; });
    TekSurfaceHeightSource h;
    h.Reset(g.get(), 3.0, 128);
    std::vector<float> tile;
    struct Case
    {
        int yTop;
        bool shading, filled;
    };
    for (const Case &c :
         {Case{-1, true, true}, Case{-2, true, false}, Case{126, true, true}, Case{127, true, false},
          Case{-1, false, false}, Case{0, false, true}, Case{127, false, true}, Case{128, false, false}}) {
        SCOPED_TRACE(testing::Message() << c.yTop << (c.shading ? " shaded" : " plain"));
        EXPECT_EQ(h.PrepareTile(-5, c.yTop, 4, c.shading, tile), c.filled);
        EXPECT_EQ(tile.size(), c.filled ? 16u : 0u);
    }
    // Heights are the values times the height scale, row by row.
    ASSERT_TRUE(h.PrepareTile(2, 3, 4, false, tile));
    EXPECT_FLOAT_EQ(tile[0], float((2 + 30) * 3.0));
    EXPECT_FLOAT_EQ(tile[1 * 4 + 2], float((4 + 40) * 3.0));
}

TEST(SurfaceTerrain, DrawnVerticesStandAtTheGridValueTimesTheVerticalScale)
{
    // A real-looking field with a blank hole; spacing 10 east and 20 north.
    auto g = MakeGrid(40, 30, 10, 20, 500000, 6100000, [](double x, double y) {
        const double u = (x - 500000) / 100, v = (y - 6100000) / 200;
        return 40 + 25 * std::sin(u) * std::cos(v) + 3 * u;
    });
    for (int j = 10; j < 13; ++j)
        for (int i = 5; i < 8; ++i)
            g->SetValueBlank(i, j, 0);
    g->UpdateValueProperties();
    TekKvSurface surface;
    surface.SetGrid(std::move(g));
    TGrid *grid = surface.Grid();
    TekGLTerrainRenderer *r = surface.GLTerrainRenderer();
    EXPECT_EQ(surface.VirtualNodeCount(), 128);
    EXPECT_DOUBLE_EQ(surface.HDSScale(), SurfaceHeightScale(grid->MinValue(), grid->MaxValue(), false));
    const osg::Vec3d scale = r->Scale();
    const TekTerrainChunk c{0, 0, 0, 1};
    osg::Geode *geode = r->ChunkGeode(c);
    ASSERT_NE(geode, nullptr);
    auto *geom = geode->getDrawable(0)->asGeometry();
    auto *v = dynamic_cast<osg::Vec3Array *>(geom->getVertexArray());
    ASSERT_NE(v, nullptr);
    const int m = r->TileSize() + 1;
    for (int j = 0; j < grid->NumNodesY(); j += 3)
        for (int i = 0; i < grid->NumNodesX(); i += 4) {
            if (grid->NodeIsBlank(i, j))
                continue;
            const osg::Vec3f p = (*v)[std::size_t(j * m + i)];
            SCOPED_TRACE(testing::Message() << i << "," << j);
            // Metres east and north of the first node, elevation x vertical scale (1).
            EXPECT_NEAR(p.x() * scale.x(), grid->CellMidX(i) - grid->MinX(), 1e-6);
            EXPECT_NEAR(-p.z() * scale.z(), grid->CellMidY(j) - grid->MinY(), 1e-6);
            EXPECT_NEAR(p.y() * scale.y(), grid->GetValue(i, j), 1e-4);
        }
    // The blank node takes a neighbour's value along the axes, not a blank.
    const osg::Vec3f hole = (*v)[std::size_t(11 * m + 6)];
    EXPECT_LT(std::abs(hole.y() * scale.y()), 1000.0);
}

namespace {

TekTerrainLodInput Input(int AN, double AEyeX, double AEyeY, double AEyeZ)
{
    TekTerrainLodInput in;
    in.VirtualNodeCount = AN;
    in.TileSize = 128;
    in.SpacingX = in.SpacingY = 10;
    in.MinHeight = 0;
    in.MaxHeight = 100;
    in.EyeX = AEyeX;
    in.EyeY = AEyeY;
    in.EyeZ = AEyeZ;
    return in;
}

// Chunks must tile the virtual grid exactly once.
void ExpectPartition(const TekTerrainLodResult &AResult, int AN, int ATile)
{
    std::int64_t covered = 0;
    for (const TekTerrainChunk &c : AResult.Chunks) {
        const std::int64_t span = std::int64_t(c.Step) * ATile;
        const std::int64_t w = std::min<std::int64_t>(span, AN - 1 - c.X0 + 0);
        const std::int64_t h = std::min<std::int64_t>(span, AN - 1 - c.Y0 + 0);
        covered += std::max<std::int64_t>(w, 0) * std::max<std::int64_t>(h, 0);
        EXPECT_EQ(c.Step, 1 << c.Level);
        EXPECT_EQ(c.X0 % span, 0);
        EXPECT_EQ(c.Y0 % span, 0);
    }
    EXPECT_EQ(covered, std::int64_t(AN - 1) * (AN - 1));
    std::set<std::pair<int, int>> seen;
    for (const TekTerrainChunk &c : AResult.Chunks)
        EXPECT_TRUE(seen.insert({c.X0 * 64 + c.Level, c.Y0}).second);
}

} // namespace

TEST(SurfaceTerrain, LevelOfDetailRules)
{
    const int n = 2048; // 16 tiles a side
    TekTerrainLodSettings s;
    // Far away: the whole grid in one coarse chunk.
    {
        const TekTerrainLodResult r = SelectTerrainChunks(s, Input(n, 1e4, 1e4, 1e8));
        ASSERT_EQ(r.Chunks.size(), 1u);
        EXPECT_EQ(r.Chunks[0].Level, 4);
        ExpectPartition(r, n, 128);
    }
    // Standing on the grid: the ground within the quality distance is drawn
    // with every node; farther chunks are coarser; together they tile the grid.
    {
        const TekTerrainLodResult r = SelectTerrainChunks(s, Input(n, 10000, 10000, 150));
        ExpectPartition(r, n, 128);
        TekTerrainLodInput in = Input(n, 10000, 10000, 150);
        int fine = 0;
        for (const TekTerrainChunk &c : r.Chunks) {
            const double d = TerrainChunkDistance(c, in);
            if (d < s.QualityDistance) {
                EXPECT_EQ(c.Level, 0) << c.X0 << "," << c.Y0;
                ++fine;
            }
        }
        EXPECT_GT(fine, 0);
        EXPECT_GT(r.Chunks.size(), 4u);
    }
    // Moving away never needs more triangles.
    int last = std::numeric_limits<int>::max();
    for (double h : {100.0, 1000.0, 5000.0, 20000.0, 100000.0, 1e6}) {
        const TekTerrainLodResult r = SelectTerrainChunks(s, Input(n, 10000, 10000, h));
        EXPECT_LE(r.Triangles, last) << h;
        last = r.Triangles;
    }
    // The triangle limit relaxes the precision ...
    {
        TekTerrainLodSettings t = s;
        t.QualityStyle = TekTerrainQualityStyle::hrsTesselated;
        t.CLODPrecision = 1;
        t.MaxCLODTriangles = 200000;
        const TekTerrainLodResult r = SelectTerrainChunks(t, Input(n, 10000, 10000, 150));
        EXPECT_LE(r.Triangles, t.MaxCLODTriangles);
        EXPECT_GT(r.PrecisionUsed, 1);
        ExpectPartition(r, n, 128);
    }
    // ... but never coarsens the ground within the quality distance.
    {
        TekTerrainLodSettings t = s;
        t.MaxCLODTriangles = 1000;
        const TekTerrainLodResult r = SelectTerrainChunks(t, Input(n, 10000, 10000, 150));
        EXPECT_GT(r.Triangles, t.MaxCLODTriangles);
        for (const TekTerrainChunk &c : r.Chunks)
            if (TerrainChunkDistance(c, Input(n, 10000, 10000, 150)) < t.QualityDistance)
                EXPECT_EQ(c.Level, 0);
    }
    // No virtual grid, no chunks.
    EXPECT_TRUE(SelectTerrainChunks(s, Input(0, 0, 0, 0)).Chunks.empty());
}

TEST(SurfaceTerrain, ChunkPoolStaysWithinItsBound)
{
    auto g = MakeGrid(1000, 1000, 1, 1, 0, 0, [](double x, double y) { return x * 0.01 + y * 0.02; });
    TekKvSurface surface;
    surface.SetGrid(std::move(g));
    TekGLTerrainRenderer *r = surface.GLTerrainRenderer();
    EXPECT_EQ(r->MaxPoolSize(), 64LL * 1000 * 1000);
    r->SetMaxPoolSize(3'000'000);
    std::int64_t one = 0;
    for (int y = 0; y < 1024; y += 256)
        for (int x = 0; x < 1024; x += 256) {
            ASSERT_NE(r->ChunkGeode({0, x, y, 1}), nullptr);
            if (!one)
                one = r->PoolSize();
            EXPECT_LE(r->PoolSize(), std::max<std::int64_t>(r->MaxPoolSize(), one));
        }
    EXPECT_LT(r->PoolCount(), 16);
    // A chunk taken out is prepared again on demand, with the same heights.
    osg::Geode *again = r->ChunkGeode({0, 0, 0, 1});
    ASSERT_NE(again, nullptr);
    r->MarkDirty();
    EXPECT_EQ(r->PoolCount(), 0);
    EXPECT_EQ(r->PoolSize(), 0);
}

TEST(SurfaceTerrain, ElevationAtNodesAndBetweenThem)
{
    // A plane: every triangle of the grid lies in it, so any position inside
    // reads the plane exactly.
    auto plane = [](double x, double y) { return 12.5 + 0.3 * (x - 1000) - 0.7 * (y - 2000); };
    TekKvSurface s;
    s.SetGrid(MakeGrid(21, 11, 5, 10, 1000, 2000, plane));
    struct Case
    {
        double x, y;
        bool found;
    };
    for (const Case &c : {Case{1000, 2000, true}, Case{1100, 2100, true}, Case{1002.5, 2005, true},
                          Case{1033.3, 2071.7, true}, Case{1099.99, 2000.01, true}, Case{999.9, 2050, false},
                          Case{1050, 2100.1, false}, Case{1100.1, 2050, false}}) {
        double e = 0;
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(s.ElevationAt(c.x, c.y, e), c.found);
        if (c.found)
            EXPECT_NEAR(e, plane(c.x, c.y), 1e-9);
        else
            EXPECT_TRUE(TGrid::IsSurferBlankValue(e));
    }
    // On a curved field: a node reads its value, a point on a cell edge the
    // mean of the edge's nodes (both triangulations share the edges); without
    // interpolation the containing node's value.
    auto curved = [](double x, double y) { return (x - 1000) * (x - 1000) / 40 + std::sqrt(y - 1990); };
    s.SetGrid(MakeGrid(21, 11, 5, 10, 1000, 2000, curved));
    const TGrid *g = s.Grid();
    double e = 0;
    ASSERT_TRUE(s.ElevationAt(1035, 2040, e));
    EXPECT_DOUBLE_EQ(e, g->GetValue(7, 4));
    ASSERT_TRUE(s.ElevationAt(1037.5, 2040, e));
    EXPECT_NEAR(e, (g->GetValue(7, 4) + g->GetValue(8, 4)) / 2, 1e-9);
    ASSERT_TRUE(s.ElevationAt(1035, 2045, e));
    EXPECT_NEAR(e, (g->GetValue(7, 4) + g->GetValue(7, 5)) / 2, 1e-9);
    ASSERT_TRUE(s.ElevationAt(1036, 2041, e, false));
    EXPECT_DOUBLE_EQ(e, g->GetValue(7, 4));
    // A blank node answers false.
    auto holed =
        MakeGrid(5, 5, 1, 1, 0, 0, [](double x, double y) { return x == 2 && y == 2 ? TGrid::DoubleBlank : 1.0; });
    s.SetGrid(std::move(holed));
    EXPECT_FALSE(s.ElevationAt(2, 2, e, false));
    // An empty surface answers false.
    TekKvSurface empty;
    EXPECT_FALSE(empty.ElevationAt(0, 0, e));
}

TEST(SurfaceTerrain, MeanNormalOfTheTrianglesWithinTheRadius)
{
    struct Case
    {
        std::function<double(double, double)> f;
        double x, y, radius;
        osg::Vec4d expected;
    };
    const double h = std::sqrt(0.5);
    auto east = [](double x, double) { return x; };
    auto north = [](double, double y) { return y; };
    auto flat = [](double, double) { return 7.0; };
    for (const Case &c : {
             Case{east, 52, 47, 25, {-h, h, 0, 0}},   // rising eastwards leans west
             Case{north, 52, 47, 25, {0, h, h, 0}},   // rising northwards leans south (+Z)
             Case{flat, 52, 47, 25, {0, 1, 0, 0}},    // flat: straight up
             Case{east, 0, 50, 25, {0, 1, 0, 0}},     // on the border: not strictly inside
             Case{east, 50, 50, 3.5, {0, 1, 0, 0}},   // at a node, radius below a quarter diagonal
             Case{east, 99.9, 95, 10, {-h, h, 0, 0}}, // last column: its north-west triangle only
             Case{east, 99.9, 99.9, 2, {0, 1, 0, 0}}  // the corner node has no triangle
         }) {
        TekKvSurface s;
        s.SetGrid(MakeGrid(11, 11, 10, 10, 0, 0, c.f));
        const osg::Vec4d n = s.GetNormalAt(c.x, c.y, c.radius);
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " r " << c.radius);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(n[k], c.expected[k], 1e-6) << k;
    }
}

TEST(SurfaceTextures, ColourModeKeepsBlackVisibleAndTransparentColourHides)
{
    auto g = MakeGrid(50, 20, 10, 10, 0, 0, [](double, double) { return 1.0; });
    TqmExtent v, cells;
    int n = 0, t = 0, k = 0;
    CalculateVirtualGridExtent(g.get(), &v, n, t, k);
    g->GetExtentCells(&cells);
    const int mode = int(TekKvSurfaceBitmapMode::sbmColor);
    // Black drawn as RGB(1, 0, 0) inside the grid, pure black (transparent) outside.
    QImage img = GetSurfaceBitmap(*g, nullptr, 512, mode, cells, v, nullptr, 0, 0, false, 0, 1, nullptr);
    ASSERT_EQ(img.size(), QSize(512, 512));
    EXPECT_EQ(img.pixel(50, 511 - 30) & 0xFFFFFF, 0x010000u); // inside (west, south)
    EXPECT_EQ(img.pixel(400, 100) & 0xFFFFFF, 0u);            // beyond the grid
    // Transparency applied with the colour itself: nothing visible.
    img = GetSurfaceBitmap(*g, nullptr, 512, mode, cells, v, nullptr, 0x3080F0, 0x3080F0, true, 0, 1, nullptr);
    for (int y = 0; y < 512; y += 7)
        for (int x = 0; x < 512; x += 7)
            ASSERT_EQ(img.pixel(x, y) & 0xFFFFFF, 0u) << x << "," << y;
    // A grey colour shows as it is.
    img = GetSurfaceBitmap(*g, nullptr, 512, mode, cells, v, nullptr, 0x808080, 0, false, 0, 1, nullptr);
    EXPECT_EQ(img.pixel(50, 511 - 30) & 0xFFFFFF, 0x808080u);
    // An unknown mode gives no image.
    EXPECT_TRUE(GetSurfaceBitmap(*g, nullptr, 512, 9, cells, v, nullptr, 0, 0, false, 0, 1, nullptr).isNull());
}

TEST(SurfaceTextures, ColourScaleTextureShowsTheGridAndHidesBlankNodesWithTheMargin)
{
    // 100 x 100 nodes on a 128 virtual grid; values rise eastwards; one blank node.
    auto g = MakeGrid(100, 100, 1, 1, 0, 0, [](double x, double) { return x; });
    g->SetValueBlank(50, 50, 0);
    g->UpdateValueProperties();
    TqmColorScale scale;
    scale.InitGrayScale(0, 99, 2);
    TqmGridColorFactoryScale provider(g.get(), &scale);
    TqmExtent v, cells;
    int n = 0, t = 0, k = 0;
    CalculateVirtualGridExtent(g.get(), &v, n, t, k);
    g->GetExtentCells(&cells);
    const int mode = int(TekKvSurfaceBitmapMode::sbmColorScale);
    // The pixel at a node's position (virtual extent 0..127, north up).
    auto at = [&](const QImage &AImg, int i, int j) {
        const int r = AImg.width();
        return AImg.pixel(int(std::lround(i * r / 127.0)), r - 1 - int(std::lround(j * r / 127.0))) & 0xFFFFFF;
    };
    auto near = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 2 && std::abs(qGreen(a) - qGreen(b)) <= 2
               && std::abs(qBlue(a) - qBlue(b)) <= 2;
    };
    for (int margin : {0, 1, 2}) {
        SCOPED_TRACE(margin);
        QImage img =
            GetSurfaceBitmap(*g, nullptr, 1270, mode, cells, v, &provider, 0x808080, 0, false, margin, 1, nullptr);
        EXPECT_EQ(at(img, 50, 50), 0u);
        EXPECT_EQ(at(img, 52, 50) == 0u, margin >= 2);
        EXPECT_EQ(at(img, 51, 51) == 0u, margin >= 1);
        EXPECT_NE(at(img, 53, 50), 0u);
        // The colour of a node is the scale's colour of its value.
        EXPECT_TRUE(near(at(img, 20, 70), SurfaceRgb(scale.GetColor(20))))
            << std::hex << at(img, 20, 70) << " " << SurfaceRgb(scale.GetColor(20));
        EXPECT_EQ(at(img, 110, 20), 0u); // beyond the grid, transparent
    }
    // Sub-sampling 2 of a 100 x 50 grid: 199 x 99 pixels.
    auto small = MakeGrid(100, 50, 1, 1, 0, 0, [](double x, double) { return x; });
    TqmGridColorFactoryScale p2(small.get(), &scale);
    EXPECT_EQ(CreateColorFactoryBitmap(*small, p2, 2, 0, nullptr).size(), QSize(199, 99));
    EXPECT_EQ(CreateColorFactoryBitmap(*small, p2, 1, 0, nullptr).size(), QSize(100, 50));
}

namespace {

using kvtest::ShadedChannel;

} // namespace

// The texture with the shading baked in equals the drawing rule at every
// pixel over the grid (within 1 of 255): planes tilted towards and away from
// the light, a flat grid, and blank nodes whose pixels stay transparent.
TEST(SurfaceTerrain, BakedShadingEqualsTheDrawingRulePixelByPixel)
{
    struct Case
    {
        const char *name;
        double east, north; // slope of the values per metre
        int brightness;
        double vx, vy, vz, bump, verticalScale;
        bool blanks;
    } cases[] = {
        {"tilted to the light", -0.4, 0.25, 70, 30, -100, -130, 0.3, 1, false},
        {"steep, exaggerated", 0.8, -0.5, 40, -50, 20, -60, 30.0 / 128, 2.5, false},
        {"flat", 0, 0, 70, 30, -100, -130, 0.3, 1, false},
        {"flat with blanks", 0, 0, 55, 10, 40, -90, 0.3, 1, true},
        // Facing away at full strength: shaded to black, kept visible.
        {"away from the light", 2.0, 0, 100, 1, 0, 0, 1.0, 1, false},
    };
    const int nx = 60, ny = 50, res = 256;
    const QRgb colour = qRgb(200, 160, 90);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto g = MakeGrid(nx, ny, 10, 10, 1000, 2000,
                          [&](double x, double y) { return 50 + c.east * (x - 1000) + c.north * (y - 2000); });
        if (c.blanks) {
            for (int j = 20; j < 24; ++j)
                for (int i = 30; i < 36; ++i)
                    g->SetValueBlank(i, j, 0);
            g->UpdateValueProperties();
        }
        TqmExtent v;
        int n = 0, t = 0, k = 0;
        CalculateVirtualGridExtent(g.get(), &v, n, t, k);
        ASSERT_EQ(n, 128);
        const double scale = SurfaceHeightScale(g->MinValue(), g->MaxValue(), false);
        TekGLTerrainRenderer r;
        r.HeightSource().Reset(g.get(), scale, n);
        r.SetScaling(10, 10, c.verticalScale / scale);
        r.SetBumpScale(c.bump);
        r.SetShadingBrightness(c.brightness);
        r.SetShadingVector(c.vx, c.vy, c.vz);
        // One colour over the grid, black (transparent) beyond it and over
        // the blank nodes.
        QImage texture(res, res, QImage::Format_ARGB32);
        texture.fill(qRgb(0, 0, 0));
        auto nodeOf = [&](int px, int py) {
            return std::pair<double, double>((px + 0.5) / res * (n - 1), (res - py - 0.5) / res * (n - 1));
        };
        auto blank = [&](double u, double w) { return c.blanks && u > 29 && u < 36 && w > 19 && w < 24; };
        for (int py = 0; py < res; ++py)
            for (int px = 0; px < res; ++px) {
                const auto [u, w] = nodeOf(px, py);
                if (u <= nx - 1 && w <= ny - 1 && !blank(u, w))
                    texture.setPixel(px, py, colour);
            }
        r.SetTexture(&texture);
        const QImage baked = r.ShadedTexture();
        ASSERT_EQ(baked.size(), texture.size());

        const double f = c.verticalScale * c.bump / 0.1;
        const double nEast = -c.east * f, nNorth = -c.north * f;
        int compared = 0;
        for (int py = 0; py < res; ++py)
            for (int px = 0; px < res; ++px) {
                const QRgb got = baked.pixel(px, py);
                if ((texture.pixel(px, py) & 0xFFFFFF) == 0) {
                    ASSERT_EQ(got & 0xFFFFFF, 0u) << px << "," << py; // stays transparent
                    continue;
                }
                ASSERT_NE(got & 0xFFFFFF, 0u) << px << "," << py; // stays visible
                const auto [u, w] = nodeOf(px, py);
                // Away from the grid's edge and the blank hole (their
                // neighbours' heights are filled, not the plane's).
                if (u < 1 || w < 1 || u > nx - 2 || w > ny - 2 || (c.blanks && u > 27 && u < 38 && w > 17 && w < 26))
                    continue;
                const int red = ShadedChannel(200, nEast, nNorth, 1, c.brightness, c.vx, c.vy, c.vz);
                const int green = ShadedChannel(160, nEast, nNorth, 1, c.brightness, c.vx, c.vy, c.vz);
                const int blue = ShadedChannel(90, nEast, nNorth, 1, c.brightness, c.vx, c.vy, c.vz);
                if (red == 0 && green == 0 && blue == 0) {
                    ASSERT_EQ(got & 0xFFFFFF, 0x010000u) << px << "," << py;
                } else {
                    ASSERT_NEAR(qRed(got), red, 1) << px << "," << py;
                    ASSERT_NEAR(qGreen(got), green, 1) << px << "," << py;
                    ASSERT_NEAR(qBlue(got), blue, 1) << px << "," << py;
                }
                ++compared;
            }
        EXPECT_GT(compared, 5000);
    }
    // Without a texture there is nothing to bake.
    TekGLTerrainRenderer empty;
    EXPECT_TRUE(empty.ShadedTexture().isNull());
}

// The drawn chunks take their normals from the same rule as the baked
// pictures: a plane's vertices all carry the plane's byte normal.
TEST(SurfaceTerrain, DrawnNormalsFollowTheShadingRule)
{
    auto g = MakeGrid(40, 40, 10, 10, 0, 0, [](double x, double y) { return 100 - 0.3 * x + 0.2 * y; });
    TekKvSurface surface;
    surface.SetGrid(std::move(g));
    TekGLTerrainRenderer *r = surface.GLTerrainRenderer();
    const double f = 1.0 * r->BumpScale() / 0.1;
    const double nx = 0.3 * f, ny = -0.2 * f, len = std::sqrt(nx * nx + ny * ny + 1);
    osg::Geode *geode = r->ChunkGeode({0, 0, 0, 1});
    ASSERT_NE(geode, nullptr);
    auto *normals = dynamic_cast<osg::Vec3bArray *>(geode->getDrawable(0)->asGeometry()->getNormalArray());
    ASSERT_NE(normals, nullptr);
    const int m = r->TileSize() + 1;
    for (int j = 1; j < 39; j += 5)
        for (int i = 1; i < 39; i += 5) {
            const osg::Vec3b b = (*normals)[std::size_t(j * m + i)];
            EXPECT_EQ(int(b.x()), int(std::lround(nx / len * 127))) << i << "," << j;
            EXPECT_EQ(int(b.y()), int(std::lround(ny / len * 127))) << i << "," << j;
            EXPECT_EQ(int(b.z()), int(std::lround(1 / len * 127))) << i << "," << j;
        }
}
