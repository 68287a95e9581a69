// The walls of a solid layer: a fence's wall between two planar surfaces has
// the area of the thickness integrated along the fence; the sides on a shared
// geometry follow the nodes with exact heights and skip blank nodes; on other
// grids they stand 0.01 inside the overlap; the buffer outline's ends and
// turns; nothing for a polyline of one point.
#include "FreeformFixture.h"

#include "kvColor.h"
#include "kvLayerWalls.h"
#include "kvMeshObject.h"
#include "kvSurface.h"
#include "qmGrid.h"
#include "qmGridColorFactory.h"
#include "qmTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using freeformfixture::TFreeformTest;

class LayerWalls : public TFreeformTest
{
protected:
    // A surface on a grid of nx x ny nodes from (x0, y0), node values f(x, y).
    TekKvSurface *Surface(int ANx, int ANy, double AX0, double AY0, double ADx, double ADy,
                          const std::function<double(double, double)> &AF)
    {
        auto g = std::make_unique<TGrid>();
        g->InitGrid(AX0, AY0, AX0 + ADx * (ANx - 1), AY0 + ADy * (ANy - 1), ANx, ANy);
        for (int j = 0; j < ANy; ++j)
            for (int i = 0; i < ANx; ++i)
                g->SetValue(i, j, AF(g->CellMidX(i), g->CellMidY(j)));
        auto *s = Add<TekKvSurface>();
        s->SetGrid(std::move(g));
        return s;
    }
    TqmGridColorFactorySingle Factory{nullptr, clBlue};
};

double WallArea(const TekMeshObject &AMesh)
{
    double a = 0;
    for (std::size_t t = 0; t + 2 < AMesh.Vertices.size(); t += 3) {
        const osg::Vec3d p(AMesh.Vertices[t]), q(AMesh.Vertices[t + 1]), r(AMesh.Vertices[t + 2]);
        a += ((q - p) ^ (r - p)).length() / 2;
    }
    return a;
}

TEST_F(LayerWalls, FenceWallAreaIsTheThicknessIntegratedAlongTheFence)
{
    // Planar surfaces on different grids: the interpolated heights are exact,
    // so the wall between them has the area of the integral of the thickness.
    auto top = [](double x, double y) { return 120 + 0.01 * (x - FalseE) - 0.02 * (y - FalseN); };
    auto bottom = [](double x, double y) { return 40 + 0.005 * (x - FalseE) + 0.01 * (y - FalseN); };
    TekKvSurface *s1 = Surface(61, 41, FalseE, FalseN, 25, 40, top);
    TekKvSurface *s2 = Surface(37, 53, FalseE - 50, FalseN - 30, 45, 33, bottom);
    TqmCoords fence;
    fence.AddNew(FalseE + 110, FalseN + 130, 0);
    fence.AddNew(FalseE + 930, FalseN + 777, 0);
    fence.AddNew(FalseE + 1240, FalseN + 215, 0);
    double expected = 0;
    for (int k = 0; k + 1 < fence.Count(); ++k) {
        const TqmCoord &p = *fence.GetItem(k), &q = *fence.GetItem(k + 1);
        const double len = std::hypot(q.Easting() - p.Easting(), q.Northing() - p.Northing());
        const double tp = top(p.Easting(), p.Northing()) - bottom(p.Easting(), p.Northing());
        const double tq = top(q.Easting(), q.Northing()) - bottom(q.Easting(), q.Northing());
        expected += len * (tp + tq) / 2;
    }
    for (bool closed : {false, true}) {
        TekMeshObject mesh;
        const TekLayerWallInput in{&mesh, s1, s2, 0, &Factory, 1};
        AddPolylineWalls(in, fence, closed);
        double want = expected;
        if (closed) {
            const TqmCoord &p = *fence.GetItem(2), &q = *fence.GetItem(0);
            const double len = std::hypot(q.Easting() - p.Easting(), q.Northing() - p.Northing());
            want += len
                    * ((top(p.Easting(), p.Northing()) - bottom(p.Easting(), p.Northing()))
                       + (top(q.Easting(), q.Northing()) - bottom(q.Easting(), q.Northing())))
                    / 2;
        }
        EXPECT_NEAR(WallArea(mesh), want, want * 1e-6) << closed;
        EXPECT_EQ(mesh.Colors.size(), mesh.Vertices.size());
    }
    // The flat bottom instead of a bottom surface.
    TekMeshObject flat;
    AddPolylineWalls(TekLayerWallInput{&flat, s1, nullptr, -10, &Factory, 1}, fence, false);
    double wantFlat = 0;
    for (int k = 0; k + 1 < fence.Count(); ++k) {
        const TqmCoord &p = *fence.GetItem(k), &q = *fence.GetItem(k + 1);
        wantFlat += std::hypot(q.Easting() - p.Easting(), q.Northing() - p.Northing())
                    * ((top(p.Easting(), p.Northing()) + 10) + (top(q.Easting(), q.Northing()) + 10)) / 2;
    }
    EXPECT_NEAR(WallArea(flat), wantFlat, wantFlat * 1e-6);
    // One point gives no wall.
    TqmCoords one;
    one.AddNew(FalseE + 500, FalseN + 500, 0);
    TekMeshObject none;
    AddPolylineWalls(TekLayerWallInput{&none, s1, s2, 0, &Factory, 1}, one, true);
    AddBufferWalls(TekLayerWallInput{&none, s1, s2, 0, &Factory, 1}, one, 50, true);
    EXPECT_TRUE(none.Vertices.empty());
}

TEST_F(LayerWalls, SidesOnASharedGeometryFollowTheNodesAndSkipBlanks)
{
    TekKvSurface *s1 = Surface(4, 3, FalseE, FalseN, 10, 10, [](double, double) { return 10.7; });
    TekKvSurface *s2 = Surface(4, 3, FalseE, FalseN, 10, 10, [](double, double) { return 3.2; });
    TekMeshObject mesh;
    AddLayerPartsSameGeometry(TekLayerWallInput{&mesh, s1, s2, 0, &Factory, 1}, {TekLayerPart::lpSouth});
    // Three node pairs along row 0, two triangles each, from 3.2 up to 10.7.
    ASSERT_EQ(mesh.Vertices.size(), 18u);
    for (const osg::Vec3f &v : mesh.Vertices) {
        EXPECT_TRUE(v.y() == 3.2f || v.y() == 10.7f) << v.y();
        EXPECT_FLOAT_EQ(v.z(), 0); // the row at the false northing
    }
    EXPECT_NEAR(WallArea(mesh), 30 * 7.5, 1e-3);
    // A blank node takes both pairs beside it out of the wall.
    s2->Grid()->SetValue(1, 0, s2->Grid()->BlankValue());
    TekMeshObject gap;
    AddLayerPartsSameGeometry(TekLayerWallInput{&gap, s1, s2, 0, &Factory, 1}, {TekLayerPart::lpSouth});
    EXPECT_NEAR(WallArea(gap), 10 * 7.5, 1e-3);
    // Surfaces without blanks give no nodata walls.
    TekMeshObject nodata;
    AddLayerPartsSameGeometry(TekLayerWallInput{&nodata, s1, s1, 0, &Factory, 1}, {TekLayerPart::lpBlankTop});
    EXPECT_TRUE(nodata.Vertices.empty());
}

TEST_F(LayerWalls, SidesOnOtherGridsStandJustInsideTheOverlap)
{
    TekKvSurface *s1 = Surface(11, 11, FalseE, FalseN, 10, 10, [](double, double) { return 50; });
    TekKvSurface *s2 = Surface(9, 9, FalseE + 20, FalseN + 5, 15, 15, [](double, double) { return 20; });
    TekMeshObject mesh;
    AddLayerPartsGeneral(TekLayerWallInput{&mesh, s1, s2, 0, &Factory, 1},
                         {TekLayerPart::lpWest, TekLayerPart::lpNorth});
    ASSERT_FALSE(mesh.Vertices.empty());
    // Overlap x 20..100, y 5..100 (north edge at the top grid's 100).
    for (const osg::Vec3f &v : mesh.Vertices) {
        const double e = double(v.x()), n = -double(v.z());
        EXPECT_TRUE(std::fabs(e - 20.01) < 1e-4 || std::fabs(n - 99.99) < 1e-4) << e << " " << n;
    }
    // Node lines within the crossing tolerance (0.1) of the ends count as
    // crossings: the walls reach the rows at 5 and 100 and the column at 100.
    EXPECT_NEAR(WallArea(mesh), (100 - 5 + 100 - 20) * 30, 0.05);
}

TEST(LayerWallBuffer, OutlineEndsAndTurns)
{
    TqmCoords seg;
    seg.AddNew(0, 0, 0);
    seg.AddNew(100, 0, 0);
    TqmCoords capsule;
    GetBufferOutline(seg, 10, true, capsule);
    // The start, 13 arc points and the far corner at each end.
    ASSERT_EQ(capsule.Count(), 1 + 2 * (13 + 1));
    for (int k = 0; k < capsule.Count(); ++k) {
        const TqmCoord &p = *capsule.GetItem(k);
        const double cx = p.Easting() < 50 ? 0 : 100;
        const double d = p.Easting() >= 0 && p.Easting() <= 100 ? std::fabs(p.Northing())
                                                                : std::hypot(p.Easting() - cx, p.Northing());
        EXPECT_NEAR(d, 10, 1e-9) << k;
    }
    EXPECT_NEAR(capsule.GetItem(0)->Northing(), 10, 1e-12); // the left side first
    EXPECT_NEAR(capsule.GetItem(capsule.Count() - 1)->Easting(), 0, 1e-9);
    EXPECT_NEAR(capsule.GetItem(capsule.Count() - 1)->Northing(), 10, 1e-9); // back at the start
    TqmCoords rect;
    GetBufferOutline(seg, 10, false, rect);
    const double corners[][2] = {{0, 10}, {100, 10}, {100, -10}, {0, -10}, {0, 10}};
    ASSERT_EQ(rect.Count(), 5);
    for (int k = 0; k < 5; ++k) {
        EXPECT_NEAR(rect.GetItem(k)->Easting(), corners[k][0], 1e-9) << k;
        EXPECT_NEAR(rect.GetItem(k)->Northing(), corners[k][1], 1e-9) << k;
    }
    // A left turn: the left side meets at one point, the right side rounds.
    TqmCoords turn;
    turn.AddNew(0, 0, 0);
    turn.AddNew(100, 0, 0);
    turn.AddNew(100, 100, 0);
    TqmCoords out;
    GetBufferOutline(turn, 10, false, out);
    EXPECT_NEAR(out.GetItem(1)->Easting(), 90, 1e-9);
    EXPECT_NEAR(out.GetItem(1)->Northing(), 10, 1e-9);
    int onArc = 0;
    for (int k = 0; k < out.Count(); ++k) {
        const TqmCoord &p = *out.GetItem(k);
        if (p.Easting() > 100 + 1e-9 && p.Northing() < -1e-9)
            ++onArc;
    }
    EXPECT_GT(onArc, 0);
}

} // namespace
