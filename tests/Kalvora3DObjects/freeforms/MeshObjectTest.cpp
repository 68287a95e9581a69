// The triangle mesh: coloured adders and their order rules, vertical walls,
// the TIN text (number form, line form, world coordinates), the crossings of a
// segment with a grid's node lines, the sort along a segment and the
// next-to-blank mask.
#include "FreeformFixture.h"

#include "kvColor.h"
#include "kvMeshObject.h"
#include "qmGrid.h"
#include "qmGridColorFactory.h"
#include "qmMath.h"
#include "qmTypes.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using freeformfixture::TFreeformTest;

class MeshObject : public TFreeformTest
{
};

QByteArray MeshReadAll(const QString &AFile)
{
    QFile f(AFile);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

std::unique_ptr<TGrid> MeshTestGrid(int ANx, int ANy, double AMinX, double AMinY, double ADx, double ADy)
{
    auto g = std::make_unique<TGrid>();
    g->InitGrid(AMinX, AMinY, AMinX + ADx * (ANx - 1), AMinY + ADy * (ANy - 1), ANx, ANy);
    for (int j = 0; j < ANy; ++j)
        for (int i = 0; i < ANx; ++i)
            g->SetValue(i, j, 10.0 * i + j);
    return g;
}

// ---------------------------------------------------------------- TIN text

TEST(MeshTIN, NumbersTakeTheGeneralFormWithFifteenDigits)
{
    const struct
    {
        double Value;
        const char *Text;
    } cases[] = {
        {double(0.1f), "0.100000001490116"},
        {12.5, "12.5"},
        {0, "0"},
        {-3, "-3"},
        {567123.25, "567123.25"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {-0.000025, "-2.5E-5"},
        {1e15, "1E15"},
        {1.5e15, "1.5E15"},
        {999999999999999.0, "999999999999999"},
        {1.0 / 3.0, "0.333333333333333"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KvTINNumber(c.Value), QByteArray(c.Text)) << c.Value;
}

TEST_F(MeshObject, TinLinesHoldEachTriangleInWorldCoordinatesWithCrLf)
{
    TekMeshObject mesh;
    // Scene vertices: x = easting - false easting, y = height, z = false northing - northing.
    mesh.AddTriangle({1, 2, 3}, {4, 5, 6}, {7.5f, 8, 9});
    mesh.AddTriangle({0, 0, 0}, {-1, 12.5f, 1}, {2, 0.1f, -2});
    mesh.Vertices.push_back({100, 100, 100}); // past the last whole triangle
    const QString file = FTempRoot.filePath(QStringLiteral("two.tin"));
    mesh.SaveTIN(file);
    EXPECT_EQ(MeshReadAll(file),
              QByteArray("t 567001,6209997,2,567004,6209994,5,567007.5,6209991,8\r\n"
                         "t 567000,6210000,0,566999,6209999,12.5,567002,6210002,0.100000001490116\r\n"));
    // An empty mesh gives an existing, empty file.
    TekMeshObject empty;
    const QString none = FTempRoot.filePath(QStringLiteral("empty.tin"));
    empty.SaveTIN(none);
    EXPECT_TRUE(QFileInfo::exists(none));
    EXPECT_EQ(MeshReadAll(none), QByteArray());
    // A folder that does not exist is an error, not a silent success.
    EXPECT_THROW(mesh.SaveTIN(FTempRoot.filePath(QStringLiteral("no/such/dir/x.tin"))), EKvMeshError);
}

// ---------------------------------------------------------------- adders

TEST_F(MeshObject, ColouredAddersColourEveryVertexAndKeepTheirOrderRule)
{
    TqmGridColorFactorySingle red(nullptr, kv::rgbColor(255, 0, 0));
    TekMeshObject mesh;
    const TqmCoord c1(FalseE + 1, FalseN - 1, 10, 0), c2(FalseE + 2, FalseN - 2, 20, 0),
        c3(FalseE + 3, FalseN - 3, 30, 0);
    mesh.AddTriangleCoords(c1, c2, c3, &red, 0.5, true);
    mesh.AddTriangleCoords(c1, c2, c3, &red, 0.5, false);
    ASSERT_EQ(mesh.Vertices.size(), 6u);
    ASSERT_EQ(mesh.Colors.size(), 6u);
    const osg::Vec3f s1(1, 10, 1), s3(3, 30, 3);
    EXPECT_EQ(mesh.Vertices[0], s1);
    EXPECT_EQ(mesh.Vertices[2], s3);
    EXPECT_EQ(mesh.Vertices[3], s3); // C3, C2, C1
    EXPECT_EQ(mesh.Vertices[5], s1);
    EXPECT_EQ(mesh.Colors[4], osg::Vec4f(1, 0, 0, 0.5f));
    // The array form converts and orders the same way.
    TekMeshObject same;
    const double tri[9] = {FalseE + 1, FalseN - 1, 10, FalseE + 2, FalseN - 2, 20, FalseE + 3, FalseN - 3, 30};
    same.AddTriangles(tri, 1, &red, 0.5, false);
    EXPECT_EQ(std::vector<osg::Vec3f>(mesh.Vertices.begin() + 3, mesh.Vertices.end()), same.Vertices);

    // Without a factory nothing is added.
    try {
        mesh.AddColoredTriangle(s1, s1, s3, nullptr, 1);
        ADD_FAILURE() << "no error";
    } catch (const EKvMeshError &e) {
        EXPECT_STREQ(e.what(), "Color factory unassigned");
    }
    EXPECT_EQ(mesh.Vertices.size(), 6u);
    EXPECT_EQ(mesh.Colors.size(), 6u);
}

TEST_F(MeshObject, VerticalQuadIsTheSameWallWhateverTheOrderOfItsHeights)
{
    TqmGridColorFactorySingle blue(nullptr, clBlue);
    const TqmCoord p1(FalseE + 10, FalseN - 20, 0, 0), p2(FalseE + 30, FalseN - 20, 0, 0);
    const struct
    {
        double H1A, H1B, H2A, H2B;
    } orders[] = {{5, 15, 7, 17}, {15, 5, 7, 17}, {5, 15, 17, 7}, {15, 5, 17, 7}};
    std::vector<osg::Vec3f> first;
    for (const auto &o : orders) {
        TekMeshObject mesh;
        mesh.AddVerticalQuad(p1, p2, o.H1A, o.H1B, o.H2A, o.H2B, false, &blue, 1);
        if (first.empty())
            first = mesh.Vertices;
        EXPECT_EQ(mesh.Vertices, first);
    }
    // (P1 B1, P1 T1, P2 T2) and (P1 B1, P2 T2, P2 B2); reversed (P1 B1, P2 T2, P1 T1), (P1 B1, P2 B2, P2 T2).
    const osg::Vec3f b1(10, 5, 20), t1(10, 15, 20), b2(30, 7, 20), t2(30, 17, 20);
    EXPECT_EQ(first, (std::vector<osg::Vec3f>{b1, t1, t2, b1, t2, b2}));
    TekMeshObject reversed;
    reversed.AddVerticalQuad(p1, p2, 5, 15, 7, 17, true, &blue, 1);
    EXPECT_EQ(reversed.Vertices, (std::vector<osg::Vec3f>{b1, t2, t1, b1, b2, t2}));
    // Flat normals: the two triangles of the wall face the same side.
    reversed.BuildTriangleNormals();
    ASSERT_EQ(reversed.Normals.size(), 6u);
    EXPECT_NEAR(reversed.Normals[0].z(), reversed.Normals[3].z(), 1e-6);
    EXPECT_NEAR(std::fabs(reversed.Normals[0].z()), 1.0, 1e-6);
}

// ---------------------------------------------------------------- node-line crossings

// Every node line intersected, as the rule states it.
void MeshAllCrossings(const TGrid &AGrid, TqmCoords &APoints, double X1, double Y1, double X2, double Y2)
{
    const TqmLineXY seg{{X1, Y1}, {X2, Y2}};
    const int nx = AGrid.NumNodesX(), ny = AGrid.NumNodesY();
    for (int i = 0; i < nx; ++i) {
        double x = 0, y = 0;
        bool hit = false;
        SegmentIntersection({{AGrid.CellMidX(i), AGrid.CellMidY(0)}, {AGrid.CellMidX(i), AGrid.CellMidY(ny - 1)}}, seg,
                            true, true, x, y, hit);
        if (hit)
            APoints.AddNew(x, y, 0);
    }
    for (int j = 0; j < ny; ++j) {
        double x = 0, y = 0;
        bool hit = false;
        SegmentIntersection({{AGrid.CellMidX(0), AGrid.CellMidY(j)}, {AGrid.CellMidX(nx - 1), AGrid.CellMidY(j)}}, seg,
                            true, true, x, y, hit);
        if (hit)
            APoints.AddNew(x, y, 0);
    }
}

TEST(MeshGridCrossings, OnlyTheReachableLinesAreTriedWithTheSameResult)
{
    const auto grid = MeshTestGrid(41, 31, 1000, 2000, 25, 40);
    QRandomGenerator rng(52);
    for (int k = 0; k < 300; ++k) {
        // Segments inside, across and outside the grid, some along node lines.
        double x1 = 900 + rng.bounded(1200.0), y1 = 1900 + rng.bounded(1400.0);
        double x2 = 900 + rng.bounded(1200.0), y2 = 1900 + rng.bounded(1400.0);
        if (k % 10 == 0)
            x1 = x2 = 1000 + 25 * double(rng.bounded(41));
        if (k % 10 == 1)
            y1 = y2 = 2000 + 40 * double(rng.bounded(31));
        TqmCoords fast, all;
        AddGridLineCrossings(*grid, fast, x1, y1, x2, y2);
        MeshAllCrossings(*grid, all, x1, y1, x2, y2);
        ASSERT_EQ(fast.Count(), all.Count()) << x1 << " " << y1 << " " << x2 << " " << y2;
        for (int p = 0; p < all.Count(); ++p) {
            EXPECT_EQ(fast.GetItem(p)->Easting(), all.GetItem(p)->Easting());
            EXPECT_EQ(fast.GetItem(p)->Northing(), all.GetItem(p)->Northing());
        }
    }
    // A segment more than the tolerance away from the node extent gives nothing.
    TqmCoords none;
    AddGridLineCrossings(*grid, none, 900, 1800, 2100, 1899);
    AddGridLineCrossings(*grid, none, 2000.2, 1900, 2000.2, 3300);
    EXPECT_EQ(none.Count(), 0);
    // A segment across the grid meets every column and row between its ends,
    // columns first.
    TqmCoords cross;
    AddGridLineCrossings(*grid, cross, 1010, 2010, 1060, 2090);
    ASSERT_GT(cross.Count(), 0);
    EXPECT_DOUBLE_EQ(cross.GetItem(0)->Easting(), 1025);
}

TEST(MeshSortAlongSegment, FollowsTheSegmentsDirection)
{
    const struct
    {
        double X1, Y1, X2, Y2;
        std::vector<int> Order; // indices of the points below
    } cases[] = {
        {0, 0, 10, 0, {2, 0, 1}}, // east: easting ascending
        {10, 0, 0, 0, {1, 0, 2}}, // west: descending
        {5, 0, 5, 10, {1, 2, 0}}, // north: northing ascending
        {5, 10, 5, 0, {0, 2, 1}}, // south: descending
        {5, 5, 5, 5, {0, 1, 2}},  // no length: unchanged
    };
    for (const auto &c : cases) {
        TqmCoords pts;
        pts.AddNew(5, 9, 0);
        pts.AddNew(8, 1, 0);
        pts.AddNew(2, 4, 0);
        const double e[3] = {5, 8, 2};
        SortAlongSegment(pts, c.X1, c.Y1, c.X2, c.Y2);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(pts.GetItem(k)->Easting(), e[c.Order[std::size_t(k)]]) << c.X1 << c.Y1 << c.X2 << c.Y2;
    }
}

TEST(MeshNextToBlank, ABlankNodeMarksItsNeighboursInsideTheGridButNotItself)
{
    auto grid = MeshTestGrid(5, 4, 0, 0, 1, 1);
    TekNextToBlankMask clean = GetNextToBlankMask(*grid);
    ASSERT_EQ(clean.Columns, 5);
    ASSERT_EQ(clean.Rows, 4);
    for (bool b : clean.Bits)
        EXPECT_FALSE(b);
    grid->SetValue(2, 1, grid->BlankValue());
    grid->SetValue(4, 3, grid->BlankValue()); // a corner
    const TekNextToBlankMask m = GetNextToBlankMask(*grid);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j) {
            const bool nearCentre = std::abs(i - 2) <= 1 && std::abs(j - 1) <= 1 && !(i == 2 && j == 1);
            const bool nearCorner = i >= 3 && j >= 2 && !(i == 4 && j == 3);
            EXPECT_EQ(m.At(i, j), nearCentre || nearCorner) << i << "," << j;
        }
}

TEST_F(MeshObject, NormalsWithProgressAlsoWithoutAMesh)
{
    TekMeshObject mesh;
    mesh.AddTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    BuildMeshNormals(&mesh, QStringLiteral("Layer"));
    ASSERT_EQ(mesh.Normals.size(), 3u);
    EXPECT_EQ(mesh.Normals[1], osg::Vec3f(0, 0, 1));
    EXPECT_EQ(FGlobal->StatusText(), QStringLiteral("Layer: Calculating normals"));
    EXPECT_NO_THROW(BuildMeshNormals(nullptr, QStringLiteral("Layer")));
}

} // namespace
