// The shapes of vector-theme features against geometry worked out by hand:
// extrusion contours, pipe nodes, fence walls, box offsets and beams, and the
// fitted fence's half height.
#include "kvMeshObject.h"
#include "kvVectorThemeShapes.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Builds small vector-theme features by hand and compares the points, triangles and heights made
// from them with values worked out on paper. Feature packs nested coordinate lists into the flat
// form: Parts holds the index of each part's first coordinate, Coords holds x and y in turn, and
// ZFitted holds one zero per coordinate. A ring of 5 points and a hole of 4 thus give Parts {0,
// 5}, 18 floats and 9 heights. Contour, pipe and extrusion tests start from such a feature, while
// the fence, box and height tests pass plain values. Meshes are read as triangle lists, three
// vertices to a triangle.
TekVectorThemeFeature Feature(const std::vector<std::vector<std::pair<float, float>>> &AParts)
{
    TekVectorThemeFeature f;
    for (const auto &part : AParts) {
        f.Parts.push_back(std::int32_t(f.Coords.size() / 2));
        for (const auto &[x, y] : part) {
            f.Coords.push_back(x);
            f.Coords.push_back(y);
        }
    }
    f.ZFitted.assign(f.Coords.size() / 2, 0.0f);
    return f;
}

void ExpectNear(const osg::Vec3d &AActual, const osg::Vec3d &AExpected)
{
    // The expected values are decimals such as -1.6 that have no exact binary form, so the points
    // are compared with a tolerance instead of for equality.
    EXPECT_NEAR(AActual.x(), AExpected.x(), 1e-9);
    EXPECT_NEAR(AActual.y(), AExpected.y(), 1e-9);
    EXPECT_NEAR(AActual.z(), AExpected.z(), 1e-9);
}

} // namespace

TEST(VectorThemeShapes, ContoursReverseTheOuterRingAndKeepTheHolesWithoutTheirClosingPoint)
{
    // A square ring around (5, 5) and a closed triangular hole.
    const TekVectorThemeFeature f =
        Feature({{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, {{2, 2}, {4, 2}, {3, 4}, {2, 2}}});
    // Both parts are shifted by the origin (5, 5) and lose their repeated last point. The outer
    // ring is then walked backwards, so its first output is the last distinct input, (0, 10),
    // which becomes (-5, 5). The hole keeps its order: (2, 2) becomes (-3, -3).
    const auto c = VectorThemeExtrusionContours(f, 5, 5);
    ASSERT_EQ(c.size(), 2u);
    const std::vector<osg::Vec3d> outer = {{-5, 5, 0}, {5, 5, 0}, {5, -5, 0}, {-5, -5, 0}};
    const std::vector<osg::Vec3d> hole = {{-3, -3, 0}, {-1, -3, 0}, {-2, -1, 0}};
    ASSERT_EQ(c[0].size(), outer.size());
    for (size_t k = 0; k < outer.size(); ++k)
        ExpectNear(c[0][k], outer[k]);
    ASSERT_EQ(c[1].size(), hole.size());
    for (size_t k = 0; k < hole.size(); ++k)
        ExpectNear(c[1][k], hole[k]);
}

TEST(VectorThemeShapes, PipeHasNodesOfTheFirstPartOnlyInItsEastUpSouthFrame)
{
    const TekVectorThemeFeature f = Feature({{{100, 200}, {110, 220}}, {{500, 500}, {600, 600}}});
    // In this frame x is east, y is the given height and z is south, so northing changes sign:
    // (100, 200) about (105, 210) gives x = 100 - 105 = -5 and z = -(200 - 210) = 10. The second
    // part adds no nodes.
    const auto nodes = VectorThemePipeNodes(f, 105, 210, 7.5);
    ASSERT_EQ(nodes.size(), 2u);
    ExpectNear(nodes[0], {-5, 7.5, 10});
    ExpectNear(nodes[1], {5, 7.5, -10});
    EXPECT_TRUE(VectorThemePipeNodes(TekVectorThemeFeature{}, 0, 0, 0).empty());
}

TEST(VectorThemeShapes, FenceWallsWithoutSurfaceAreUnitQuadsPerSegment)
{
    struct TCase
    {
        std::vector<TCoordDblXY> Part;
        int Triangles;
    };
    const TCase cases[] = {
        {{{1, 1}}, 0},                   // one coordinate: no wall
        {{{0, 0}, {10, 0}}, 2},          // one segment: one quad
        {{{0, 0}, {10, 0}, {10, 5}}, 4}, // two segments
    };
    for (const TCase &c : cases) {
        TekMeshObject m;
        AddVectorThemeFenceWalls(m, c.Part, 5, 0, nullptr);
        EXPECT_EQ(m.TriangleCount(), c.Triangles) << c.Part.size();
    }
    // (P1 bottom, P1 top, P2 top) and (P1 bottom, P2 top, P2 bottom).
    TekMeshObject m;
    // With no surface the wall runs from -0.5 to 0.5 in z, a height of one unit. The vertex order
    // is checked as well as the positions, because it fixes which way each triangle faces.
    AddVectorThemeFenceWalls(m, {{0, 0}, {10, 0}}, 5, 0, nullptr);
    const std::vector<osg::Vec3f> expected = {{-5, 0, -0.5f}, {-5, 0, 0.5f}, {5, 0, 0.5f},
                                              {-5, 0, -0.5f}, {5, 0, 0.5f},  {5, 0, -0.5f}};
    EXPECT_EQ(m.Vertices, expected);
}

TEST(VectorThemeShapes, BoxCornersAreOffsetAcrossTheSegment)
{
    struct TCase
    {
        const char *Name;
        double X1, Y1, X2, Y2;
        osg::Vec3d Offset;
    };
    const TCase cases[] = {
        {"north-south: east and west", 0, 0, 0, 10, {2, 0, 0}},
        {"east-west: north and south", 0, 0, 10, 0, {0, 2, 0}},
        {"zero length: east and west", 3, 3, 3, 3, {2, 0, 0}},
        // Left normal of (3, 4) / 5 times 2.
        {"diagonal", 0, 0, 3, 4, {-1.6, 1.2, 0}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        // The axis-aligned cases do not all follow the left normal. For a segment going north that
        // normal points west and would give (-2, 0, 0), yet the expected offset is (2, 0, 0). A
        // zero-length segment has no direction to normalise and gets the same eastward offset.
        ExpectNear(VectorThemeBoxOffset(c.X1, c.Y1, c.X2, c.Y2, 2), c.Offset);
    }
}

TEST(VectorThemeShapes, BoxBeamHasTwelveFacetedTrianglesPerSegment)
{
    TGLMeshObject m;
    // One east-west segment rising from height 10 to 20.
    AddVectorThemeBoxBeams(m, {{100, 50, 10}, {110, 50, 20}}, 100, 50, 1, 2, 3);
    // Six faces of two triangles each make 12 triangles and 36 vertices, so the indices used below
    // run up to 35. A failed count stops the test before they are read.
    ASSERT_EQ(m.TriangleCount(), 12);
    ASSERT_EQ(m.Normals.size(), m.Vertices.size());
    // Top: T1+ (0, 1, 12), T2+ (10, 1, 22), T1- (0, -1, 12).
    EXPECT_EQ(m.Vertices[0], osg::Vec3f(0, 1, 12));
    EXPECT_EQ(m.Vertices[1], osg::Vec3f(10, 1, 22));
    EXPECT_EQ(m.Vertices[2], osg::Vec3f(0, -1, 12));
    // Bottom first corner B1+ (0, 1, 7); end cap last corner T2+ (10, 1, 22).
    EXPECT_EQ(m.Vertices[6], osg::Vec3f(0, 1, 7));
    EXPECT_EQ(m.Vertices[35], osg::Vec3f(10, 1, 22));
    // Each vertex carries its triangle's unit face normal.
    for (size_t t = 0; t < 12; ++t) {
        const osg::Vec3f &n = m.Normals[3 * t];
        EXPECT_NEAR(n.length(), 1, 1e-6) << t;
        EXPECT_EQ(m.Normals[3 * t + 1], n);
        EXPECT_EQ(m.Normals[3 * t + 2], n);
    }
    // Two segments: twice as many; one coordinate: none.
    TGLMeshObject two, none;
    // The joint at (0, 10) does not save any triangles: each segment is a full box with its own
    // end caps, hence 2 * 12 = 24.
    AddVectorThemeBoxBeams(two, {{0, 0, 0}, {0, 10, 0}, {5, 10, 0}}, 0, 0, 1, 1, 1);
    AddVectorThemeBoxBeams(none, {{0, 0, 0}}, 0, 0, 1, 1, 1);
    EXPECT_EQ(two.TriangleCount(), 24);
    EXPECT_EQ(none.TriangleCount(), 0);
}

TEST(VectorThemeShapes, FittedFenceHalfHeightByScaleMode)
{
    struct TCase
    {
        TekXYZPointScaleMode Mode;
        double Value, Max, Scale, Vertical, Expected;
    };
    const TCase cases[] = {
        {TekXYZPointScaleMode::psmAbsolute, 2, 8, 10, 3, 30},   // 2 * 10 / 2 * 3
        {TekXYZPointScaleMode::psmRelative, 2, 8, 10, 3, 3.75}, // 2 / 8 * 10 / 2 * 3
        {TekXYZPointScaleMode::psmRelative, 2, 0, 10, 3, 0},    // no maximum
    };
    // Absolute mode leaves Max out of the result: 2 * 10 / 2 * 3 = 30 although Max is 8. Relative
    // mode divides by Max, so a Max of 0 has to give height 0 instead of a division by zero.
    for (const TCase &c : cases)
        EXPECT_DOUBLE_EQ(VectorThemeFenceHalfHeight(c.Mode, c.Value, c.Max, c.Scale, c.Vertical), c.Expected);
}

TEST(VectorThemeShapes, ExtrusionOfASquareHasWallsAndCapsOfItsArea)
{
    const TekVectorThemeFeature f = Feature({{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}});
    TGLMeshObject m;
    AddVectorThemeExtrusion(m, VectorThemeExtrusionContours(f, 0, 0), 0, 2, true, true);
    double wall = 0, top = 0, bottom = 0;
    // Areas are summed by facing, so the test does not depend on how a cap is cut into triangles
    // or in which order they come.
    for (size_t t = 0; t + 2 < m.Vertices.size(); t += 3) {
        const osg::Vec3f a = m.Vertices[t], b = m.Vertices[t + 1], c = m.Vertices[t + 2];
        // The cross product follows the winding and its length is twice the triangle's area. A cap
        // wound the wrong way would therefore land in the other sum, giving for example 200 on top
        // and 0 below.
        const osg::Vec3f n = (b - a) ^ (c - a);
        const double area = n.length() / 2;
        if (std::abs(n.z()) < 1e-6)
            wall += area;
        else if (n.z() > 0)
            top += area;
        else
            bottom += area;
    }
    EXPECT_NEAR(wall, 4 * 10 * 2, 1e-4);
    EXPECT_NEAR(top, 100, 1e-4);
    EXPECT_NEAR(bottom, 100, 1e-4);
}
