// Inverse-distance and nearest-neighbour estimates: the rules on hand-made
// point layouts (in both the list form and the flat form), the flat form
// against the list form on random points, and whole grids against gdal_grid.
#include "../../shared/GridGdal.h"
#include "TestAnswers.h"
#include "kvInterpolation.h"
#include "kvInterpolationEstimators.h"
#include "kvInterpolationRuns.h"
#include "kvKalvoraGlobal.h"
#include "qmGrid.h"
#include "qmSpatialIndex.h"
#include "qmTypes.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// Returned when no point qualifies, and also given to gdal_grid as its nodata value, so both sides
// mark empty nodes alike.
constexpr double Blank = 1.70141e38;

// V is the value being estimated; Z is the height coordinate, which the 2D estimates leave out.
struct Pt
{
    double X, Y, Z, V;
};

// The estimate of both forms at one node; both must agree.
struct Estimates
{
    double List, Flat;
};

// The list form first collects candidates from a quad tree and then estimates from them; the flat
// form is built straight from the points and searches by itself. Both get the same points and
// parameters, so a difference lies in the search or the weighting.
Estimates Estimate2D(const std::vector<Pt> &APoints, double AX, double AY, const TekIDWParameters &AParams, bool ANN)
{
    TqmCoords coords;
    for (const Pt &p : APoints)
        coords.AddNew(p.X, p.Y, p.Z, p.V);
    TqmExtent e;
    coords.GetExtent(&e);
    // The margin of 100 gives the tree an extent with some area even for a single point, and keeps
    // the node at (0,0) inside it for the small layouts.
    e = TqmExtent(e.MinX() - 100, e.MaxX() + 100, e.MinY() - 100, e.MaxY() + 100);
    TqmQuadTree tree;
    tree.BuildTree(&e, &coords);
    TqmCoords candidates(false);
    TqmExtent box;
    GetCandidates2D(AX, AY, AParams, &candidates, &box, &tree);
    double dx = 0, dy = 0;
    Estimates r{};
    r.List = ANN ? EstimateNN2D(AX, AY, AParams, Blank, &candidates)
                 : TKalvoraInterpolateUtils::GetInterpolateValueIDW(
                     AParams.MaxCount, AParams.QuadrantCount, AParams.SearchRadX, AParams.SearchRadY, AParams.Smooth,
                     AParams.Exponent, AX, AY, Blank, &candidates, dx, dy);
    TekInterpolationPoints flat;
    // False builds the points for 2D, true for 3D. The parameters go in here as well as into each
    // estimate.
    flat.Build(coords, false, AParams);
    TekEstimatorScratch scratch;
    r.Flat = ANN ? flat.EstimateNN2D(AX, AY, AParams, Blank) : flat.EstimateIDW2D(AX, AY, AParams, Blank, scratch);
    return r;
}

// The defaults mean inverse square distance, no smoothing and no limits: a maximum or quadrant
// count of 0 lets every point in the ellipse count. The Z radius follows the X radius unless a
// test sets it afterwards.
TekIDWParameters Params(double ARadX, double ARadY, double AExponent = 2, double ASmooth = 0, int AMax = 0,
                        int AQuad = 0)
{
    TekIDWParameters p;
    p.SearchRadX = ARadX;
    p.SearchRadY = ARadY;
    p.SearchRadZ = ARadX;
    p.Exponent = AExponent;
    p.Smooth = ASmooth;
    p.MaxCount = AMax;
    p.QuadrantCount = AQuad;
    return p;
}

} // namespace

// Hand-made layouts whose answer follows from the rules alone.
TEST(InterpolationEstimators, RulesOnSmallLayouts)
{
    struct Case
    {
        const char *Name;
        std::vector<Pt> Points;
        TekIDWParameters P;
        bool NN;
        double Expected;
    };
    // All four points lie at the same distance from the node, so their weights are equal and the
    // estimate is the plain mean, 100 / 4 = 25.
    const std::vector<Pt> fourQuadrants = {{1, -1, 0, 10}, {-1, 1, 0, 30}, {1, 1, 0, 20}, {-1, -1, 0, 40}};
    std::vector<Pt> withFifth = fourQuadrants;
    // Node at (0,0): a point at (-3,3) lies at offsets dx = 3, dy = -3, the
    // quadrant of the point (-1,1); farther, so it must not count.
    withFifth.push_back({-3, 3, 0, 1000});
    // Expected values are weighted means worked out by hand. Distances 1 and 2 with exponent 2
    // give weights 1 and 1/4, so (10 + 20 / 4) / 1.25 = 12. Smoothing 1 turns distances 0 and 1
    // into weights 1 and 1/2. If the fifth quadrant point counted, its weight of 1/18 would lift
    // 25 to about 51. The point at 10.5 lies just past a radius of 10, so the node stays blank.
    const std::vector<Case> cases = {
        {"exponent 2, distances 1 and 2", {{1, 0, 0, 10}, {2, 0, 0, 20}}, Params(10, 10), false, 12.0},
        {"exponent 1, distances 1 and 3",
         {{0, 1, 0, 10}, {0, -3, 0, 30}},
         Params(10, 10, 1),
         false,
         (10 + 30 / 3.0) / (1 + 1 / 3.0)},
        {"smoothing 1 on distances 0 and 1",
         {{0, 0, 0, 10}, {1, 0, 0, 20}},
         Params(10, 10, 2, 1),
         false,
         (10 / 1.0 + 20 / 2.0) / (1 / 1.0 + 1 / 2.0)},
        {"point at the node dominates", {{0, 0, 0, 7}, {1, 0, 0, 1000}}, Params(10, 10), false, 7.0},
        {"max count 1 takes the nearest",
         {{3, 0, 0, 5}, {0, 2, 0, 9}, {-4, 0, 0, 1}},
         Params(10, 10, 2, 0, 1),
         false,
         9.0},
        {"max count 2",
         {{3, 0, 0, 5}, {0, 2, 0, 9}, {-4, 0, 0, 1}},
         Params(10, 10, 2, 0, 2),
         false,
         (5 / 9.0 + 9 / 4.0) / (1 / 9.0 + 1 / 4.0)},
        {"one per quadrant", fourQuadrants, Params(10, 10, 2, 0, 0, 1), false, 25.0},
        {"a farther fifth point in a full quadrant changes nothing", withFifth, Params(10, 10, 2, 0, 0, 1), false,
         25.0},
        {"quadrant rule overrides max count", withFifth, Params(10, 10, 2, 0, 1, 1), false, 25.0},
        {"nothing in the ellipse gives blank though the box holds points",
         {{10.5, 0, 0, 3}},
         Params(10, 10),
         false,
         Blank},
        {"ellipse is narrow in X", {{3, 0, 0, 3}, {0, 4, 0, 8}}, Params(2, 5), false, 8.0},
        {"ellipse is narrow in Y", {{3, 0, 0, 3}, {0, 4, 0, 8}}, Params(5, 2), false, 3.0},
        {"point on the ellipse counts", {{3, 0, 0, 3}}, Params(3, 5), false, 3.0},
        {"nearest neighbour", {{3, 0, 0, 3}, {0, 2, 0, 8}, {-2.5, 0, 0, 1}}, Params(10, 10), true, 8.0},
        {"nearest neighbour outside the ellipse is blank", {{3, 0, 0, 3}}, Params(2, 2), true, Blank},
        {"nearest neighbour with smoothing still picks the nearest",
         {{3, 0, 0, 3}, {0, 0, 0, 8}},
         Params(10, 10, 2, 5),
         true,
         8.0},
        {"nearest neighbour within an anisotropic ellipse", {{0, 4, 0, 8}, {3, 0, 0, 3}}, Params(2, 5), true, 8.0},
    };
    for (const Case &c : cases) {
        const Estimates e = Estimate2D(c.Points, 0, 0, c.P, c.NN);
        // The tolerance is relative, so it suits small values and the huge blank alike. It works
        // because no expected value is zero.
        EXPECT_NEAR(e.List, c.Expected, std::abs(c.Expected) * 1e-14) << c.Name << " (list form)";
        EXPECT_NEAR(e.Flat, c.Expected, std::abs(c.Expected) * 1e-14) << c.Name << " (flat form)";
    }
}

TEST(InterpolationEstimators, CoincidentPointsWeighHeavilyIn2DAnd3D)
{
    // A point at the node (value 100) and one at distance 1 (value 1e95):
    // the second shifts the mean by 1e95 / 1e100 in 2D and by 1e95 / 1e101
    // in 3D, far more than the tolerance.
    TqmCoords coords;
    coords.AddNew(0, 0, 0, 100);
    coords.AddNew(1, 0, 0, 1e95);
    // No smoothing here: it would give the point at the node an ordinary finite weight and hide
    // the special one.
    const TekIDWParameters p = Params(10, 10);
    TqmCoords use(false);
    use.Add(coords[0]);
    use.Add(coords[1]);
    double dx = 0, dy = 0;
    // The leading zeros switch off the maximum and quadrant counts; then come the two radii,
    // smoothing 0, exponent 2 and the node.
    const double v2 = TKalvoraInterpolateUtils::GetInterpolateValueIDW(0, 0, 10, 10, 0, 2, 0, 0, Blank, &use, dx, dy);
    // The weight at the node is 1e100, so the result is about 100.00001, while the tolerance is
    // about 1e-7. In 3D the weight is 1e101 and the result about 100.000001. Swapping the two
    // weights would fail both checks.
    EXPECT_NEAR(v2, (1e100 * 100 + 1e95) / (1e100 + 1), 1e-9 * v2);
    const double v3 = EstimateIDW3D(0, 0, 0, p, Blank, &use);
    EXPECT_NEAR(v3, (1e101 * 100 + 1e95) / (1e101 + 1), 1e-9 * v3);
    TekInterpolationPoints flat2, flat3;
    flat2.Build(coords, false, p);
    flat3.Build(coords, true, p);
    TekEstimatorScratch s;
    // The flat form must use the same weights for a point at the node, so it is held to the list
    // results almost to the last bit.
    EXPECT_DOUBLE_EQ(flat2.EstimateIDW2D(0, 0, p, Blank, s), v2);
    EXPECT_DOUBLE_EQ(flat3.EstimateIDW3D(0, 0, 0, p, Blank, s), v3);
}

// Both points are at distance 1. The one met first is kept, so reversing the list changes the
// answer from 5 to 6: at a tie the result depends on the order of the candidates.
TEST(InterpolationEstimators, NearestNeighbourTieGoesToTheFirstDelivered)
{
    TqmCoords coords;
    coords.AddNew(1, 0, 0, 5);
    coords.AddNew(-1, 0, 0, 6);
    TqmCoords use(false);
    use.Add(coords[0]);
    use.Add(coords[1]);
    EXPECT_EQ(EstimateNN2D(0, 0, Params(5, 5), Blank, &use), 5);
    use.ReverseOrder();
    EXPECT_EQ(EstimateNN2D(0, 0, Params(5, 5), Blank, &use), 6);
}

TEST(InterpolationEstimators, OctantsIn3D)
{
    // One point in each of the eight octants around the node, plus a farther
    // point in the first octant: with one point per octant the far one must
    // not count.
    TqmCoords coords;
    double sumW = 0, sumV = 0;
    int v = 1;
    // Each point has squared distance 1 + 1 + 4 = 6, hence weight 1/6 at exponent 2. The values 1
    // to 8 then average to 4.5. The first point, (1,1,2), shares its octant with the far point
    // added below.
    for (int sz : {1, -1})
        for (int sy : {1, -1})
            for (int sx : {1, -1}) {
                coords.AddNew(sx, sy, sz * 2.0, v);
                sumW += 1.0 / 6;
                sumV += v / 6.0;
                ++v;
            }
    coords.AddNew(3, 3, 6, 1e6);
    TqmExtent e(-10, 10, -10, 10, -10, 10);
    TqmOcTree tree;
    tree.BuildTree(&e, &coords);
    // In 3D the quadrant count is applied per octant, so the 1 here admits up to eight points.
    const TekIDWParameters p = Params(20, 20, 2, 0, 0, 1);
    TqmCoords use(false);
    TqmExtent box;
    GetCandidates3D(0, 0, 0, p, &use, &box, &tree);
    EXPECT_NEAR(EstimateIDW3D(0, 0, 0, p, Blank, &use), sumV / sumW, 1e-12);
    TekInterpolationPoints flat;
    flat.Build(coords, true, p);
    TekEstimatorScratch s;
    EXPECT_NEAR(flat.EstimateIDW3D(0, 0, 0, p, Blank, s), sumV / sumW, 1e-12);
    // Without the octant rule the far point pulls the mean up.
    EXPECT_GT(flat.EstimateIDW3D(0, 0, 0, Params(20, 20), Blank, s), sumV / sumW + 1);
}

// The flat form (used by the grid loops) against the list form over a quad
// tree or an octree, node by node on random points.
TEST(InterpolationEstimators, FlatFormEqualsListFormOnRandomPoints)
{
    // The fixed seed makes a failure repeat with the same points.
    std::mt19937_64 rng(42);
    std::uniform_real_distribution<double> u(0, 1000), uz(0, 100), uv(-50, 150);
    TqmCoords coords;
    for (int i = 0; i < 1500; ++i)
        coords.AddNew(u(rng), u(rng), uz(rng), uv(rng));
    // Reaches one unit past the ranges of the random coordinates, so every point falls inside both
    // trees.
    TqmExtent e(-1, 1001, -1, 1001, -1, 101);
    TqmQuadTree quad;
    quad.BuildTree(&e, &coords);
    TqmOcTree oct;
    oct.BuildTree(&e, &coords);
    // One setting for each path: a plain circle, an ellipse with smoothing, a maximum count, two
    // points per quadrant or octant, and the single nearest point.
    const std::vector<TekIDWParameters> settings = {
        Params(60, 60),          Params(80, 40, 3, 2), Params(70, 70, 2, 0, 6), Params(90, 120, 2.5, 0, 0, 2),
        Params(35, 35, 1, 0, 1),
    };
    int allBlanks = 0;
    for (std::size_t si = 0; si < settings.size(); ++si) {
        TekIDWParameters p = settings[si];
        // Params copies the X radius into Z; a fixed 40 gives a flatter search body in most
        // settings.
        p.SearchRadZ = 40;
        // Built anew for each setting because Build takes the search parameters.
        TekInterpolationPoints flat2, flat3;
        flat2.Build(coords, false, p);
        flat3.Build(coords, true, p);
        TekEstimatorScratch s;
        // The candidate list, box and scratch are reused for all nodes. Each candidate search
        // therefore has to replace what the last one left, and the 2D estimates must be finished
        // before the 3D search refills the list.
        TqmCoords use(false);
        TqmExtent box;
        int blanks = 0;
        for (int j = 0; j < 25; ++j)
            for (int i = 0; i < 25; ++i) {
                // Nodes run from -20 to 1012 in X and Y and up to 106 in Z, a little beyond the
                // points on each side in X and Y, so searches cut off by the edge of the data are
                // covered too.
                const double x = -20 + i * 43.0, y = -20 + j * 43.0, z = 10 + (i + j) * 2.0;
                double dx, dy;
                GetCandidates2D(x, y, p, &use, &box, &quad);
                const double nn2 = EstimateNN2D(x, y, p, Blank, &use);
                const double idw2 = TKalvoraInterpolateUtils::GetInterpolateValueIDW(
                    p.MaxCount, p.QuadrantCount, p.SearchRadX, p.SearchRadY, p.Smooth, p.Exponent, x, y, Blank, &use,
                    dx, dy);
                // Rounding depends on the order in which weights are summed, so the
                // inverse-distance results get a small relative tolerance. Nearest neighbour
                // returns a stored value and must match exactly.
                ASSERT_NEAR(flat2.EstimateIDW2D(x, y, p, Blank, s), idw2, 1e-12 * std::abs(idw2))
                    << "settings " << si << " node " << i << "," << j;
                ASSERT_EQ(flat2.EstimateNN2D(x, y, p, Blank), nn2) << "settings " << si;
                GetCandidates3D(x, y, z, p, &use, &box, &oct);
                const double nn3 = EstimateNN3D(x, y, z, p, Blank, &use);
                const double idw3 = EstimateIDW3D(x, y, z, p, Blank, &use);
                ASSERT_NEAR(flat3.EstimateIDW3D(x, y, z, p, Blank, s), idw3, 1e-12 * std::abs(idw3))
                    << "settings " << si;
                ASSERT_EQ(flat3.EstimateNN3D(x, y, z, p, Blank), nn3) << "settings " << si;
                // Counts the 3D inverse-distance result only. Comparing with == works because the
                // blank is returned unchanged.
                blanks += idw3 == Blank;
            }
        // If every node were blank, the comparisons above would agree without testing any
        // estimate.
        EXPECT_LT(blanks, 25 * 25) << "settings " << si;
        allBlanks += blanks;
    }
    // The layouts must exercise empty neighbourhoods too.
    EXPECT_GT(allBlanks, 0);
}

// ---------------------------------------------------------------- gdal_grid

namespace {

// Each test gets the same 2000 random points twice: in memory for our interpolation, and as a CSV
// file with a VRT description for gdal_grid. Compare then grids both over the same nodes and
// checks them one by one.
class GdalGridComparison : public ::testing::Test
{
protected:
    GdalGridComparison() : Global(std::make_unique<TekKalvoraGlobal>(QStringLiteral("Kalvora3DTest"), Temp.path()))
    {
        // Grid nodes are stored as doubles; single precision would lose more digits than the
        // comparison allows.
        Global->SetGridValueTypeKv(TGridValueType::gvtDouble);
        std::mt19937_64 rng(7);
        std::uniform_real_distribution<double> ux(1000, 3000), uy(500, 2000);
        for (int i = 0; i < 2000; ++i) {
            const double x = ux(rng), y = uy(rng);
            // A sloping plane with a wave on top. Over these ranges the value stays at about 70 or
            // more, so a tolerance relative to the value never shrinks towards zero.
            Points.push_back({x, y, 0, 100 + 0.05 * x - 0.03 * y + 20 * std::sin(x / 150) * std::cos(y / 90)});
        }
        QFile csv(Temp.filePath("pts.csv"));
        EXPECT_TRUE(csv.open(QIODevice::WriteOnly));
        QTextStream out(&csv);
        out << "x,y,z\n";
        // Seventeen significant digits bring a double back unchanged from text, so gdal_grid works
        // on exactly the same points.
        for (const Pt &p : Points)
            out << QString::number(p.X, 'g', 17) << ',' << QString::number(p.Y, 'g', 17) << ','
                << QString::number(p.V, 'g', 17) << '\n';
        // The stream buffers its text; the file has to be complete before gdal_grid reads it.
        out.flush();
        csv.close();
        QFile vrt(Temp.filePath("pts.vrt"));
        EXPECT_TRUE(vrt.open(QIODevice::WriteOnly));
        // Tells GDAL to build points from the columns. The value goes in as the point's Z, which
        // gdal_grid interpolates when no field is named. The layer name has to match both the CSV
        // file's base name and the layer asked for on the command line.
        vrt.write(QStringLiteral("<OGRVRTDataSource><OGRVRTLayer name=\"pts\"><SrcDataSource>%1</SrcDataSource>"
                                 "<GeometryType>wkbPoint25D</GeometryType>"
                                 "<GeometryField encoding=\"PointFromColumns\" x=\"x\" y=\"y\" z=\"z\"/>"
                                 "</OGRVRTLayer></OGRVRTDataSource>")
                      .arg(Temp.filePath("pts.csv"))
                      .toUtf8());
    }

    // Our grid (written as a Surfer 7 file and read back through GDAL) and
    // gdal_grid's grid for the same nodes.
    void Compare(TekInterpolationType AType, const TekIDWParameters &AParams, const QString &AGdalAlgorithm,
                 const QStringList &AGdalConfig = {})
    {
        // The algorithm text must describe the same search as the parameters, because nothing here
        // checks one against the other. The assertions return from this method only, so a second
        // Compare in the same test still runs.
        TekKalvoraInterpolation s(Temp.path());
        s.InterpolationMode = TekInterpolationMode::imToolbox;
        s.InterpolationType = AType;
        s.DestinationMode = TekInterpolationDest::idNew;
        s.SearchRadX = AParams.SearchRadX;
        s.SearchRadY = AParams.SearchRadY;
        s.IDWExponent = AParams.Exponent;
        s.IDWSmooth = AParams.Smooth;
        s.IDWMaxCount = AParams.MaxCount;
        s.IDWQuadrantCount = 0;
        const int nx = 121, ny = 81;
        const double minX = 950, minY = 450, dx = 18, dy = 20;
        // Nodes span 950 to 3110 in X and 450 to 2050 in Y, while the points lie in 1000 to 3000
        // and 500 to 2000. The far edge in X is at least 110 from any point, which leaves blank
        // nodes for the radii used.
        s.GridExtent = TqmExtent(minX, minX + (nx - 1) * dx, minY, minY + (ny - 1) * dy);
        s.GridNumNodesX = nx;
        s.GridNumNodesY = ny;
        s.FileName = Temp.filePath("ours.grd");
        for (const Pt &p : Points)
            s.Coords()->AddNew(p.X, p.Y, p.Z, p.V);
        ExecuteInterpolation(s);
        const gridgdal::TRaster ours = gridgdal::Read(s.FileName);

        const QString gdalOut = Temp.filePath("gdal.tif");
        // A test may call Compare twice in one folder. Without this, the output of the first call
        // could be read as that of the second.
        QFile::remove(gdalOut);
        QProcess gdal;
        // gdal_grid takes the outer edges of the cells, while our extent runs through the nodes.
        // Half a step is added on each side: X goes from 941 to 3119, which is 121 cells of 18,
        // with the first centre at 950 again.
        gdal.start(QStringLiteral("gdal_grid"),
                   AGdalConfig
                       + QStringList{
                           QStringLiteral("-q"), QStringLiteral("-a"),
                           AGdalAlgorithm + QStringLiteral(":nodata=%1").arg(Blank, 0, 'g', 17), QStringLiteral("-ot"),
                           QStringLiteral("Float64"), QStringLiteral("-txe"), QString::number(minX - dx / 2, 'g', 17),
                           QString::number(minX + (nx - 0.5) * dx, 'g', 17), QStringLiteral("-tye"),
                           QString::number(minY - dy / 2, 'g', 17), QString::number(minY + (ny - 0.5) * dy, 'g', 17),
                           QStringLiteral("-outsize"), QString::number(nx), QString::number(ny), QStringLiteral("-l"),
                           QStringLiteral("pts"), Temp.filePath("pts.vrt"), gdalOut});
        // Also false when the program cannot be started, so these tests need gdal_grid on the
        // search path.
        ASSERT_TRUE(gdal.waitForFinished(120000));
        ASSERT_EQ(gdal.exitCode(), 0) << gdal.readAllStandardError().toStdString();
        const gridgdal::TRaster ref = gridgdal::Read(gdalOut);
        ASSERT_EQ(ref.NX, nx);
        ASSERT_EQ(ref.NY, ny);
        ASSERT_EQ(ours.NX, nx);
        ASSERT_EQ(ours.NY, ny);
        int blanks = 0, compared = 0;
        for (int r = 0; r < ny; ++r)
            for (int c = 0; c < nx; ++c) {
                // Match the nodes by position (each raster has its own row order).
                const double x = ref.GT[0] + (c + 0.5) * ref.GT[1], y = ref.GT[3] + (r + 0.5) * ref.GT[5];
                // The inverse of the formula above, applied to our raster. Rounding absorbs small
                // errors in the position. Columns must agree, but the row may be counted from the
                // other end, so only the column is asserted.
                const int oc = int(std::lround((x - (ours.GT[0] + ours.GT[1] / 2)) / ours.GT[1]));
                const int orow = int(std::lround((y - (ours.GT[3] + ours.GT[5] / 2)) / ours.GT[5]));
                ASSERT_EQ(oc, c);
                const double g = ref.At(c, r), o = ours.At(oc, orow);
                // The limit lies just under the blank value, so a blank that lost some digits in a
                // file is still recognised.
                const bool gBlank = g >= 1.7e38, oBlank = o >= 1.7e38;
                // Both must leave the same nodes empty, which also checks which points each counts
                // as inside the ellipse.
                ASSERT_EQ(gBlank, oBlank) << AGdalAlgorithm.toStdString() << " at " << x << "," << y;
                if (gBlank) {
                    ++blanks;
                    continue;
                }
                ++compared;
                ASSERT_NEAR(o, g, 1e-9 * std::abs(g)) << AGdalAlgorithm.toStdString() << " at " << x << "," << y;
            }
        // Both estimated and blank nodes are compared.
        EXPECT_GT(compared, nx * ny / 2) << AGdalAlgorithm.toStdString();
        EXPECT_GT(blanks, 0) << AGdalAlgorithm.toStdString();
    }

    // Has to come before Global, whose construction uses its path. Members are destroyed in
    // reverse order, so the folder also outlasts Global.
    QTemporaryDir Temp;
    std::unique_ptr<TekKalvoraGlobal> Global;
    std::vector<Pt> Points;
};

} // namespace

// Every point in the search ellipse, weighted by inverse distance.
TEST_F(GdalGridComparison, InverseDistanceEqualsGdalInvdist)
{
    Compare(TekInterpolationType::it2DIDW, Params(60, 60),
            QStringLiteral("invdist:power=2:smoothing=0:radius1=60:radius2=60:max_points=0:min_points=0"));
    // Unequal radii together with another exponent and smoothing would reveal swapped axes or a
    // parameter that is not passed on.
    Compare(TekInterpolationType::it2DIDW, Params(90, 45, 3, 4),
            QStringLiteral("invdist:power=3:smoothing=4:radius1=90:radius2=45:max_points=0:min_points=0"));
}

// A point count limit takes the nearest points: gdal's invdistnn (its plain
// invdist takes the first points in file order instead).
TEST_F(GdalGridComparison, InverseDistanceWithMaxCountEqualsGdalInvdistnn)
{
    // This algorithm takes a single radius, so both searches here are circles.
    Compare(TekInterpolationType::it2DIDW, Params(75, 75, 2, 0, 8),
            QStringLiteral("invdistnn:power=2:smoothing=0:radius=75:max_points=8:min_points=0"));
    Compare(TekInterpolationType::it2DIDW, Params(50, 50, 1.5, 0, 3),
            QStringLiteral("invdistnn:power=1.5:smoothing=0:radius=50:max_points=3:min_points=0"));
}

// gdal_grid's accelerated nearest search (taken above 100 points) looks into
// the square of the larger radius instead of the ellipse; its exhaustive
// search follows the ellipse, as ours does, and is the one compared.
TEST_F(GdalGridComparison, NearestNeighbourEqualsGdalNearest)
{
    // Raises the point count at which the accelerated search starts far above the 2000 points used
    // here.
    const QStringList exhaustive = {QStringLiteral("--config"), QStringLiteral("GDAL_GRID_POINT_COUNT_THRESHOLD"),
                                    QStringLiteral("1000000000")};
    Compare(TekInterpolationType::it2DNN, Params(40, 40), QStringLiteral("nearest:radius1=40:radius2=40"), exhaustive);
    // With radii of 70 and 30, a search of the enclosing square could find a point where the
    // ellipse holds none, so this call depends on the exhaustive setting most.
    Compare(TekInterpolationType::it2DNN, Params(70, 30), QStringLiteral("nearest:radius1=70:radius2=30"), exhaustive);
}
