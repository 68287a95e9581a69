// Mesh voxel selectors: a mesh file, a prism over a map polygon and a slab
// around a profile polygon select exactly the voxels whose centres lie inside
// the closed mesh (checked against the winding number of the mesh, a test
// that does not cast rays), and answer the box questions of the voxel walk.
#include "VoxelsTestSupport.h"
#include "kvVoxelEditParams.h"
#include "kvVoxelSelectorsMesh.h"
#include "qmMath.h"
#include "qmVoxels.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

using V = TekMeshVec;

V Sub(const V &a, const V &b)
{
    return V{a.X - b.X, a.Y - b.Y, a.Z - b.Z};
}

double Len(const V &a)
{
    return std::sqrt(a.X * a.X + a.Y * a.Y + a.Z * a.Z);
}

// The winding number of a closed mesh about a point (the sum of the solid
// angles of its triangles over 4 pi): about 1 inside, 0 outside.
double WindingNumber(const std::vector<std::array<V, 3>> &ATris, const V &P)
{
    double sum = 0;
    for (const auto &t : ATris) {
        const V a = Sub(t[0], P), b = Sub(t[1], P), c = Sub(t[2], P);
        const double la = Len(a), lb = Len(b), lc = Len(c);
        const double det =
            a.X * (b.Y * c.Z - b.Z * c.Y) - a.Y * (b.X * c.Z - b.Z * c.X) + a.Z * (b.X * c.Y - b.Y * c.X);
        const double dab = a.X * b.X + a.Y * b.Y + a.Z * b.Z, dbc = b.X * c.X + b.Y * c.Y + b.Z * c.Z,
                     dca = c.X * a.X + c.Y * a.Y + c.Z * a.Z;
        sum += 2 * std::atan2(det, la * lb * lc + dab * lc + dbc * la + dca * lb);
    }
    return sum / (4 * std::numbers::pi);
}

bool InsideByWinding(const TekVoxelSelectorFreeform &ASelector, double E, double N, double Z)
{
    std::vector<std::array<V, 3>> tris;
    for (int i = 0; i < ASelector.Mesh().TriangleCount(); ++i)
        tris.push_back(ASelector.Mesh().Triangle(i));
    return std::abs(WindingNumber(tris, V{E - ASelector.Easting, N - ASelector.Northing, Z - ASelector.Elevation}))
           > 0.5;
}

// The centres of a lattice of voxels over a box, offset so that no centre
// lies on a face of the meshes below.
std::vector<V> Centres(double AMinE, double AMaxE, double AMinN, double AMaxN, double AMinZ, double AMaxZ, double AStep,
                       double AStepZ)
{
    TqmVoxels voxels;
    const int nx = int((AMaxE - AMinE) / AStep), ny = int((AMaxN - AMinN) / AStep), nz = int((AMaxZ - AMinZ) / AStepZ);
    voxeltest::Fill(voxels, voxeltest::Block(nx, ny, nz, AStep, AStepZ, AMinE + 0.137, AMinN + 0.291, AMinZ + 0.073));
    std::vector<V> c;
    voxels.VoxelDict().ForEach([&](TqmVoxel *v) { c.push_back(V{v->X(), v->Y(), v->Z()}); });
    return c;
}

// The L-shaped block of the mesh file (east 0..60, north 0..40, up 0..20,
// without the corner east of 30 and north of 20), outward faces, in the
// file's axes (x east, y up, z south).
void WriteLBlockObj(const QString &AFileName)
{
    const double ring[6][2] = {{0, 0}, {60, 0}, {60, 20}, {30, 20}, {30, 40}, {0, 40}}; // anticlockwise
    QFile f(AFileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream out(&f);
    // Vertices 1..6 at the bottom, 7..12 at the top.
    for (double z : {0.0, 20.0})
        for (const auto &p : ring)
            out << "v " << p[0] << ' ' << z << ' ' << -p[1] << '\n';
    for (int i = 0; i < 6; ++i) {
        const int a = i + 1, b = (i + 1) % 6 + 1;
        out << "f " << a << ' ' << b << ' ' << b + 6 << '\n';
        out << "f " << a << ' ' << b + 6 << ' ' << a + 6 << '\n';
    }
    // Caps: the L as four triangles (bottom facing down, top facing up).
    const int caps[4][3] = {{1, 2, 3}, {1, 3, 4}, {1, 4, 6}, {4, 5, 6}};
    for (const auto &t : caps) {
        out << "f " << t[0] << ' ' << t[2] << ' ' << t[1] << '\n';
        out << "f " << t[0] + 6 << ' ' << t[1] + 6 << ' ' << t[2] + 6 << '\n';
    }
}

bool InLBlock(double x, double y, double z)
{
    const bool plan = (x > 0 && x < 60 && y > 0 && y < 20) || (x > 0 && x < 30 && y > 0 && y < 40);
    return plan && z > 0 && z < 20;
}

} // namespace

TEST(MeshSelectors, AFileMeshSelectsExactlyTheVoxelsInsideIt)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("lblock.obj"));
    WriteLBlockObj(file);
    TekKvVoxelEditParams params;
    TekVoxelSelectorFreeformFile selector(params);
    auto *record = params.SelectorParamsFreeformFile().Item<TekVoxelSelectorParamFreeformFile>(0);
    ASSERT_NE(record, nullptr);
    record->Active = true;
    record->SelectorType = TekVoxelSelectorFreeformType::sftInside;
    record->FileName = file;
    record->CenterX = 1000;
    record->CenterY = 2000;
    record->CenterZ = -50;

    struct Case
    {
        const char *Name;
        double SizeX, SizeY, SizeZ, RotateZ;
    };
    const Case cases[] = {
        {"as stored", 60, 40, 20, 0},
        {"twice as wide", 120, 40, 20, 0},
        {"turned a quarter", 60, 40, 20, 90},
        {"flattened and turned", 60, 80, 10, 90},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        record->SizeX = c.SizeX;
        record->SizeY = c.SizeY;
        record->SizeZ = c.SizeZ;
        record->RotateZ = c.RotateZ;
        selector.UpdatePosition();
        selector.UpdateFreeform();
        ASSERT_EQ(selector.Mesh().TriangleCount(), 20);
        TqmExtent box;
        ASSERT_TRUE(selector.GetExtent(box));
        int inside = 0;
        for (const V &p : Centres(box.MinX() - 7, box.MaxX() + 7, box.MinY() - 7, box.MaxY() + 7, box.MinZ() - 3,
                                  box.MaxZ() + 3, 2.5, 1.5)) {
            // The block's own frame: undo the centre, the turn and the sizes.
            double x = p.X - 1000, y = p.Y - 2000;
            if (c.RotateZ == 90)
                std::tie(x, y) = std::pair{y, -x};
            const bool expected = InLBlock(x * 60 / c.SizeX, y * 40 / c.SizeY, (p.Z + 50) * 20 / c.SizeZ);
            ASSERT_EQ(InsideByWinding(selector, p.X, p.Y, p.Z), expected) << p.X << "," << p.Y << "," << p.Z;
            bool in = false;
            selector.PointInside(p.X, p.Y, p.Z, in);
            ASSERT_EQ(in, expected) << p.X << "," << p.Y << "," << p.Z;
            inside += in;
        }
        EXPECT_GT(inside, 100);
    }

    // The outside and no restriction.
    record->RotateZ = 0;
    record->SizeX = 60;
    record->SizeY = 40;
    record->SizeZ = 20;
    selector.UpdateFreeform();
    const std::pair<TekVoxelSelectorFreeformType, std::array<bool, 2>> types[] = {
        {TekVoxelSelectorFreeformType::sftInside, {true, false}},
        {TekVoxelSelectorFreeformType::sftOutside, {false, true}},
        {TekVoxelSelectorFreeformType::sftNone, {true, true}},
    };
    for (const auto &[type, answers] : types) {
        record->SelectorType = type;
        bool in = false;
        selector.PointInside(1010, 2010, -40, in); // in the block
        EXPECT_EQ(in, answers[0]);
        selector.PointInside(1045, 2035, -40, in); // in the missing corner
        EXPECT_EQ(in, answers[1]);
    }

    // Switched off: the mesh is emptied and the file forgotten; on again, it
    // is read again.
    record->SelectorType = TekVoxelSelectorFreeformType::sftInside;
    record->Active = false;
    selector.UpdateFreeform();
    EXPECT_EQ(selector.Mesh().TriangleCount(), 0);
    EXPECT_TRUE(selector.FileName().isEmpty());
    record->Active = true;
    selector.UpdateFreeform();
    EXPECT_EQ(selector.Mesh().TriangleCount(), 20);

    // A file that is not there leaves the mesh empty: nothing inside, no box.
    record->FileName = dir.filePath(QStringLiteral("missing.obj"));
    selector.UpdateFreeform();
    EXPECT_EQ(selector.Mesh().TriangleCount(), 0);
    bool in = true;
    selector.PointInside(1010, 2010, -40, in);
    EXPECT_FALSE(in);
    TqmExtent box;
    EXPECT_FALSE(selector.GetExtent(box));
    TqmExtent limit(0, 5000, 0, 5000, -500, 500);
    selector.LimitExtent(limit);
    EXPECT_DOUBLE_EQ(limit.MaxX(), 5000);
}

namespace {

// A U-shaped outline, clockwise, with its opening to the north.
void UOutline(TqmCoords &c)
{
    for (auto [e, n] : {std::pair{100.0, 100.0},
                        {100.0, 200.0},
                        {130.0, 200.0},
                        {130.0, 130.0},
                        {170.0, 130.0},
                        {170.0, 200.0},
                        {200.0, 200.0},
                        {200.0, 100.0}})
        c.AddNew(e, n, 0);
}

} // namespace

TEST(MeshSelectors, APrismOverAMapPolygonSelectsThePolygonBetweenItsElevations)
{
    TekKvVoxelEditParams params;
    TekVoxelSelectorFreeformHori selector(params);
    auto *record = params.SelectorParamsFreeformHori().Item<TekVoxelSelectorParamFreeformHori>(0);
    record->Active = true;
    record->MinZ = -30;
    record->MaxZ = 10;
    TqmCoords outline;
    UOutline(outline);
    selector.UpdateFreeform(&outline);
    ASSERT_GT(selector.Mesh().TriangleCount(), 16) << "the caps are missing: is the triangulator there?";
    EXPECT_DOUBLE_EQ(selector.Elevation, -10);
    int inside = 0;
    for (const V &p : Centres(90, 210, 90, 210, -40, 20, 3, 2)) {
        const bool expected = PointInPolygon(p.X, p.Y, outline) && p.Z > -30 && p.Z < 10;
        ASSERT_EQ(InsideByWinding(selector, p.X, p.Y, p.Z), expected) << p.X << "," << p.Y << "," << p.Z;
        bool in = false;
        selector.PointInside(p.X, p.Y, p.Z, in);
        ASSERT_EQ(in, expected) << p.X << "," << p.Y << "," << p.Z;
        inside += in;
    }
    EXPECT_GT(inside, 100);

    // Two points: a double wall without caps.
    TqmCoords two;
    two.AddNew(0, 0, 0);
    two.AddNew(50, 0, 0);
    selector.UpdateFreeform(&two);
    EXPECT_EQ(selector.Mesh().TriangleCount(), 4);
}

TEST(MeshSelectors, BoxQuestionsOfThePrism)
{
    TekKvVoxelEditParams params;
    TekVoxelSelectorFreeformHori selector(params);
    auto *record = params.SelectorParamsFreeformHori().Item<TekVoxelSelectorParamFreeformHori>(0);
    record->Active = true;
    record->MinZ = -30;
    record->MaxZ = 10;
    TqmCoords outline;
    UOutline(outline);
    selector.UpdateFreeform(&outline);

    struct Case
    {
        const char *Name;
        TqmExtent Box;
        bool Intersects, OverlapInside, OverlapOutside;
    };
    const Case cases[] = {
        {"inside an arm", TqmExtent(105, 125, 140, 190, -20, 0), false, true, false},
        {"across a wall", TqmExtent(90, 110, 140, 160, -20, 0), true, false, false},
        // The prism's position (the mean of its outline) lies in this box.
        {"in the opening", TqmExtent(135, 165, 140, 190, -20, 0), false, false, true},
        {"above it", TqmExtent(105, 125, 140, 190, 20, 40), false, false, true},
        {"around it", TqmExtent(0, 300, 0, 300, -100, 100), true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        bool intersects = false;
        selector.ExtentIntersects(c.Box, intersects);
        EXPECT_EQ(intersects, c.Intersects);
        for (auto [type, want] : {std::pair{TekVoxelSelectorFreeformType::sftInside, c.OverlapInside},
                                  std::pair{TekVoxelSelectorFreeformType::sftOutside, c.OverlapOutside}}) {
            record->SelectorType = type;
            bool overlap = false, straddles = false;
            selector.ExtentOverlapAll(c.Box, overlap, straddles);
            EXPECT_EQ(straddles, c.Intersects);
            if (!c.Intersects)
                EXPECT_EQ(overlap, want) << int(type);
        }
    }

    // The box of an inside selector narrows the walk's box.
    record->SelectorType = TekVoxelSelectorFreeformType::sftInside;
    TqmExtent limit(0, 150, 0, 1000, -1000, 0);
    selector.LimitExtent(limit);
    EXPECT_DOUBLE_EQ(limit.MinX(), 100);
    EXPECT_DOUBLE_EQ(limit.MaxX(), 150);
    EXPECT_DOUBLE_EQ(limit.MinY(), 100);
    EXPECT_DOUBLE_EQ(limit.MaxY(), 200);
    EXPECT_DOUBLE_EQ(limit.MinZ(), -30);
    EXPECT_DOUBLE_EQ(limit.MaxZ(), 0);
}

TEST(MeshSelectors, ASlabAroundAProfilePolygonSelectsItWithinTheBuffer)
{
    // The profile: one segment from (0, 0) to (300, 400), 500 long, heading north-east.
    const TekProfileSegmentLookup profile = [](double E, double N, double AMaxDist, TCoordDblXY &ABegin,
                                               TCoordDblXY &AEnd) {
        ABegin = TCoordDblXY{0, 0};
        AEnd = TCoordDblXY{300, 400};
        return DistanceToSegment(TCoordDblXY{E, N}, ABegin, AEnd) < AMaxDist;
    };
    TekKvVoxelEditParams params;
    TekVoxelSelectorFreeformVert selector(params);
    auto *record = params.SelectorParamsFreeformVert().Item<TekVoxelSelectorParamFreeformVert>(0);
    record->Active = true;
    record->Buffer = 15;
    const double ux = 0.6, uy = 0.8;
    // The polygon by distance along the profile and elevation, a little off
    // the line (the slab takes the points' feet); the first point lies
    // between the others along the profile.
    const std::pair<double, double> ring[] = {{200, 0}, {300, -20}, {320, 30}, {250, 10}, {180, 40}, {120, -10}};
    TqmCoords points;
    for (int i = 0; i < int(std::size(ring)); ++i) {
        const double off = (i % 2 ? 3 : -2);
        points.AddNew(ring[i].first * ux - off * uy, ring[i].first * uy + off * ux, ring[i].second);
    }
    TqmCoords plane;
    for (const auto &[u, z] : ring)
        plane.AddNew(u, z, 0);

    for (auto direction : {1, -1}) {
        SCOPED_TRACE(direction > 0 ? "as digitised" : "the other way round");
        TqmCoords digitised;
        for (int i = 0; i < points.Count(); ++i) {
            const TqmCoord *c = points.GetItem(direction > 0 ? i : (points.Count() - i) % points.Count());
            digitised.AddNew(c->Easting(), c->Northing(), c->Elevation());
        }
        selector.UpdateFreeform(profile, &digitised);
        ASSERT_GT(selector.Mesh().TriangleCount(), 12) << "the caps are missing: is the triangulator there?";
        int inside = 0;
        for (const V &p : Centres(50, 280, 80, 320, -30, 50, 4, 3)) {
            const double u = p.X * ux + p.Y * uy, across = -p.X * uy + p.Y * ux;
            const bool expected = std::abs(across) < 15 && PointInPolygon(u, p.Z, plane);
            ASSERT_EQ(InsideByWinding(selector, p.X, p.Y, p.Z), expected) << p.X << "," << p.Y << "," << p.Z;
            bool in = false;
            selector.PointInside(p.X, p.Y, p.Z, in);
            ASSERT_EQ(in, expected) << p.X << "," << p.Y << "," << p.Z;
            inside += in;
        }
        EXPECT_GT(inside, 50);
    }

    // Without a profile, or with a first point beyond the buffer, it stays empty.
    selector.UpdateFreeform(TekProfileSegmentLookup(), &points);
    EXPECT_EQ(selector.Mesh().TriangleCount(), 0);
    TqmCoords far;
    far.AddNew(500, 0, 0);
    far.AddNew(520, 10, 0);
    far.AddNew(510, 30, 0);
    selector.UpdateFreeform(profile, &far);
    EXPECT_EQ(selector.Mesh().TriangleCount(), 0);
}
