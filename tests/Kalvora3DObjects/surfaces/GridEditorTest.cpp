// The grid editor engine: shape selection, per-algorithm changes, limits,
// smoothing windows, applying with the edge guard, undo precision, and edits
// of a grid written and read back by GDAL.
#include "../../shared/GridGdal.h"
#include "TestAnswers.h"
#include "kvUserHelp.h"
#include "kvGridEditor.h"
#include "kvKalvoraGlobal.h"
#include "kvObject.h"
#include "qmGrid.h"
#include "qmRegistry.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// A 2D grid with spacing 100 from (0, 0); values from AFn(ix, iy).
template <typename F>
std::unique_ptr<TGrid> MakeGrid(int ANX, int ANY, F AFn, TGridValueType AType = TGridValueType::gvtDouble,
                                double ASpacing = 100)
{
    auto g = std::make_unique<TGrid>(AType);
    // The far corner is count minus one spacings away, because nodes sit on the extent's borders:
    // 10 nodes at spacing 100 reach from 0 to 900.
    g->InitGrid(0, 0, (ANX - 1) * ASpacing, (ANY - 1) * ASpacing, ANX, ANY);
    for (int y = 0; y < ANY; ++y)
        for (int x = 0; x < ANX; ++x)
            g->SetValue(x, y, AFn(x, y));
    // Runs after the last SetValue, so that it works on the final node values.
    g->UpdateValueProperties(false);
    return g;
}

// Builds a cube with AN nodes on each axis, the first at 0, and one value throughout. With 11
// nodes at spacing 10, the coordinate 50 falls exactly on node 5.
std::unique_ptr<TGrid> Make3D(int AN, double ASpacing, double AValue)
{
    auto g = std::make_unique<TGrid>(TGridValueType::gvtDouble);
    g->InitGrid(0, 0, 0, (AN - 1) * ASpacing, (AN - 1) * ASpacing, (AN - 1) * ASpacing, AN, AN, AN,
                TGridValueType::gvtDouble);
    g->Fill(AValue);
    return g;
}

// Returns null when the node isn't listed, which the tests read as "outside the shape or excluded
// by a rule". The pointer refers to an entry of the list, so it must be looked up again after the
// list is refilled. AZ stays 0 for 2D grids.
const TekEditNodeChange *Find(const TekEditNodeChanges &AList, int AX, int AY, int AZ = 0)
{
    for (int i = 0; i < AList.Count(); ++i) {
        const TekEditNodeChange &c = AList.Items(i);
        if (c.NodeIndexX == AX && c.NodeIndexY == AY && c.NodeIndexZ == AZ)
            return &c;
    }
    return nullptr;
}

// Stands in for the edit log and takes ownership of what the engine hands over, so the lists can
// still be examined after the apply call has returned.
class RecordingLog : public IekGridEditLog
{
public:
    void AddGridEntry(std::unique_ptr<TekGridEditorSettings> ASettings, std::unique_ptr<TekEditNodeChanges> AChanges,
                      bool AUndoing, bool ARedoing) override
    {
        Entries.push_back({std::move(ASettings), std::move(AChanges), AUndoing, ARedoing});
    }
    // AddGridEntry fills this by position. Undo and Redo have the same type, so changing their
    // order would swap them without a compile error.
    struct Entry
    {
        std::unique_ptr<TekGridEditorSettings> Settings;
        std::unique_ptr<TekEditNodeChanges> Changes;
        bool Undo, Redo;
    };
    std::vector<Entry> Entries;
};

// The two borders differ: X = 1000 is inside and Y = 1000 is outside. On an 11-node grid with
// spacing 100, the region therefore holds all columns and every row but the last.
class FakeRegion : public TekKvObject, public IekGridEditRegion
{
public:
    FakeRegion() : TekKvObject(nullptr) {}
    bool PointWithin(double AX, double AY) const override { return AX <= 1000 && AY < 1000; }
    QObject *CreateEditor() override { return nullptr; }
};

// A flat surface at 300 that ends at X = 800. Beyond that it returns false and leaves AElevation
// untouched, so a caller has to look at the result before using the height.
class FakeSurface : public TekKvObject, public IekGridEditSurface
{
public:
    FakeSurface() : TekKvObject(nullptr) {}
    bool ElevationAt(double AX, double, double &AElevation) const override
    {
        if (AX > 800)
            return false; // off the grid
        AElevation = 300;
        return true;
    }
    QObject *CreateEditor() override { return nullptr; }
};

// S and L live as long as one test. Settings made for one case stay in force for the next unless
// they are overwritten, whereas each fill is expected to replace the contents of L rather than add
// to them.
class GridEditorTest : public ::testing::Test
{
protected:
    GridEditorTest() : Global(std::make_unique<TekKalvoraGlobal>(QStringLiteral("Kalvora3DTest"), Temp.path())) {}
    // Has to precede Global, whose construction needs the path.
    QTemporaryDir Temp;
    std::unique_ptr<TekKalvoraGlobal> Global;
    TekKvGridEditor Engine;
    TekGridEditorSettings S;
    TekEditNodeChanges L;
};

} // namespace

// ---- centre node ----

TEST_F(GridEditorTest, CentreIndexIsTheNearestNode)
{
    // The expected index is (Centre - Min) / Spacing rounded to the nearest whole number, below
    // zero as well: -0.4 gives 0 and -0.6 gives -1. The result may lie outside the grid, so it is
    // no proof that such a node exists.
    struct Case
    {
        double Centre, Min, Spacing;
        int Expected;
    } cases[] = {
        {160, 0, 100, 2}, // 1.6 nodes: the nearest is 2 (truncating gave 1)
        {140, 0, 100, 1},
        {0, 0, 100, 0},
        {-40, 0, 100, 0},
        {-60, 0, 100, -1},
        {1000, 0, 0, 0},                // a single-node axis has no spacing: no division by zero
        {1e300, 0, 1e-300, 1000000000}, // far away: clamped, no overflow
    };
    for (const Case &c : cases)
        EXPECT_EQ(TekKvGridEditor::CenterIndex(c.Centre, c.Min, c.Spacing), c.Expected) << c.Centre;
}

TEST_F(GridEditorTest, RectangleAroundAnOffNodeCentreTakesTheNearestNode)
{
    auto g = MakeGrid(10, 10, [](int, int) { return 1.0; });
    S.Geometry = TekGridEditGeometry::gegRectangle;
    S.RectangleRadiusX = S.RectangleRadiusY = 50; // below the spacing: the centre node only
    S.Algorithm = TekGridEditAlgorithm::geaAddValue;
    S.AddValue = 5;
    S.CenterX = 370; // 3.7 nodes
    S.CenterY = 420; // 4.2 nodes
    Engine.FillEditNodeChanges(*g, S, L);
    ASSERT_EQ(L.Count(), 1);
    // Node 4 lies at 400 on both axes, and its neighbours are 100 away, beyond the radius of 50.
    // Truncating 3.7 would have picked column 3.
    EXPECT_EQ(L.Items(0).NodeIndexX, 4);
    EXPECT_EQ(L.Items(0).NodeIndexY, 4);
}

// ---- shapes ----

TEST_F(GridEditorTest, EllipseRimDistancesFollowTheLongerAxis)
{
    // 41 nodes at spacing 50 cover 0 to 2000, which puts the centre at node (20, 20). The radii of
    // 500 and 250 are then 10 columns and 5 rows.
    auto g = MakeGrid(
        41, 41, [](int, int) { return 10.0; }, TGridValueType::gvtDouble, 50);
    S.Geometry = TekGridEditGeometry::gegEllipsis;
    S.EllipsisRadiusX = 500;
    S.EllipsisRadiusY = 250;
    S.CenterX = S.CenterY = 1000;
    S.Algorithm = TekGridEditAlgorithm::geaAddValue;
    S.AddValue = 1;
    Engine.FillEditNodeChanges(*g, S, L);
    // The first two nodes lie exactly on the rim and count as inside; one step further is outside.
    // Of the diagonal ones, (28, 22) gives 0.8² + 0.4² = 0.8 and is inside, while (28, 24) gives
    // 0.8² + 0.8² = 1.28 and is not.
    struct Case
    {
        int X, Y;
        bool In;
    } cases[] = {{30, 20, true}, {20, 25, true}, {31, 20, false}, {20, 26, false}, {28, 22, true}, {28, 24, false}};
    for (const Case &c : cases)
        EXPECT_EQ(Find(L, c.X, c.Y) != nullptr, c.In) << c.X << "," << c.Y;
    // The list runs by rows, then columns.
    for (int i = 1; i < L.Count(); ++i) {
        // The comparison is strict, so a node listed twice fails as well.
        const auto &a = L.Items(i - 1), &b = L.Items(i);
        EXPECT_TRUE(a.NodeIndexY < b.NodeIndexY || (a.NodeIndexY == b.NodeIndexY && a.NodeIndexX < b.NodeIndexX));
    }
    // Gaussian d: 500 east and 250 north are both on the rim (d = 500).
    S.Algorithm = TekGridEditAlgorithm::geaGaussian;
    S.GaussianVariance = 200;
    S.GaussianScale = 5000;
    Engine.FillEditNodeChanges(*g, S, L);
    // GaussianVariance acts as the standard deviation of the bell curve, and the shorter axis is
    // stretched by 500 / 250 = 2. Both rim nodes thus get about 0.44. With the unstretched
    // distance of 250, the northern one would get about 4.57.
    const double atRim = 5000 * std::exp(-500.0 * 500 / (2 * 200.0 * 200)) / (200 * std::sqrt(2 * M_PI));
    EXPECT_NEAR(Find(L, 30, 20)->Change, atRim, 1e-12);
    EXPECT_NEAR(Find(L, 20, 25)->Change, atRim, 1e-12);
}

TEST_F(GridEditorTest, ThreeDShapesTreatTheirRimsAsTheRulesSay)
{
    // The nodes reach from 0 to 100, so the centre at 50 is node 5 and a radius of 30 spans three
    // layers.
    auto g = Make3D(11, 10, 1.0);
    struct Case
    {
        TekGridEditGeometry Geo;
        int DZ; // layers above the centre
        bool In;
    } cases[] = {
        {TekGridEditGeometry::gegCylinder, 3, false}, // abs(dz) = RZ is outside
        {TekGridEditGeometry::gegCylinder, 2, true},
        {TekGridEditGeometry::gegEllipsoid, 3, true}, // the rim is inside
        {TekGridEditGeometry::gegEllipsoid, 4, false},
        {TekGridEditGeometry::gegBox, 3, false},
        {TekGridEditGeometry::gegBox, 2, true},
    };
    for (const Case &c : cases) {
        S.Geometry = c.Geo;
        S.CylinderRadiusX = S.CylinderRadiusY = S.CylinderRadiusZ = 30;
        S.EllipsoidRadiusX = S.EllipsoidRadiusY = S.EllipsoidRadiusZ = 30;
        S.BoxRadiusX = S.BoxRadiusY = S.BoxRadiusZ = 30;
        S.CenterX = S.CenterY = S.CenterZ = 50;
        S.Algorithm = TekGridEditAlgorithm::geaAddValue;
        Engine.FillEditNodeChanges(*g, S, L);
        // The node looked up is straight above the centre, which leaves the vertical rule alone to
        // decide.
        EXPECT_EQ(Find(L, 5, 5, 5 + c.DZ) != nullptr, c.In) << static_cast<int>(c.Geo) << " dz " << c.DZ;
    }
}

TEST_F(GridEditorTest, CentreFarOutsideOrMismatchedShapeGivesNoChanges)
{
    auto g = MakeGrid(10, 10, [](int, int) { return 1.0; });
    S.Algorithm = TekGridEditAlgorithm::geaAddValue;
    // This is column 100000 of a grid that ends at column 9, and the default ellipse radius of 500
    // doesn't reach back to it.
    S.CenterX = 1e7;
    Engine.FillEditNodeChanges(*g, S, L);
    EXPECT_EQ(L.Count(), 0);
    // The centre returns to the grid, so the second empty list can come from the shape alone.
    S.CenterX = 100;
    S.Geometry = TekGridEditGeometry::gegBox; // a 3D shape on a 2D grid
    Engine.FillEditNodeChanges(*g, S, L);
    EXPECT_EQ(L.Count(), 0);
}

// ---- per-algorithm changes ----

TEST_F(GridEditorTest, SetValueOverwriteRulesOnBlankAndNonBlankNodes)
{
    const double B = TGrid::DoubleBlank;
    auto g = MakeGrid(2, 2, [&](int x, int) { return x == 0 ? B : 7.0; });
    struct Case
    {
        // The three flags are the input; the rest is what the list must say about the blank node
        // (0, 0) and about node (1, 0), which holds 7.
        bool SetBlank, SetBlanks, SetBlanksOnly;
        bool BlankListed, BlankTo, BlankFrom, BlankPreview;
        // A blank node has no old value to subtract, so its change is the new value itself, 3. The
        // other node gets the difference, 3 - 7 = -4.
        double BlankChange;
        bool ValueListed, ValueTo;
        double ValueChange;
    } cases[] = {
        // "Overwrite Only Blanks Value": only the blank node changes, to V.
        {false, true, true, true, false, true, true, 3, false, false, 0},
        // "Overwrite All"
        {false, true, false, true, false, true, true, 3, true, false, 3 - 7.0},
        // "Overwrite Non Blanks Value"
        {false, false, false, false, false, false, false, 0, true, false, 3 - 7.0},
        // Set blank: the blank node stays blank (both flags, no preview).
        {true, true, true, true, true, true, false, 0, true, true, B - 7.0},
    };
    S.Geometry = TekGridEditGeometry::gegRectangle;
    // With a radius of 150 across and 0 up, the rectangle covers both nodes of row 0 and none of
    // row 1.
    S.RectangleRadiusX = 150;
    S.RectangleRadiusY = 0;
    S.CenterX = S.CenterY = 0;
    S.Algorithm = TekGridEditAlgorithm::geaSetValue;
    S.SetValue = 3;
    for (const Case &c : cases) {
        S.SetBlank = c.SetBlank;
        S.SetBlanks = c.SetBlanks;
        S.SetBlanksOnly = c.SetBlanksOnly;
        Engine.FillEditNodeChanges(*g, S, L);
        const TekEditNodeChange *b = Find(L, 0, 0);
        const TekEditNodeChange *v = Find(L, 1, 0);
        // These checks also protect the blocks below: a node missing against expectation ends the
        // test here instead of being skipped by the null tests.
        ASSERT_EQ(b != nullptr, c.BlankListed);
        ASSERT_EQ(v != nullptr, c.ValueListed);
        if (b) {
            EXPECT_EQ(b->ToBlank, c.BlankTo);
            EXPECT_EQ(b->FromBlank, c.BlankFrom);
            EXPECT_EQ(b->CanPreview, c.BlankPreview);
            EXPECT_DOUBLE_EQ(b->Change, c.BlankChange);
        }
        if (v) {
            EXPECT_EQ(v->ToBlank, c.ValueTo);
            EXPECT_DOUBLE_EQ(v->Change, c.ValueChange);
        }
    }
}

TEST_F(GridEditorTest, ArithmeticAlgorithmsLeaveBlankNodesBlank)
{
    const double B = TGrid::DoubleBlank;
    struct Case
    {
        TekGridEditAlgorithm Algo;
        double Expected; // new value of the node that held 4
    } cases[] = {
        {TekGridEditAlgorithm::geaAddValue, 4 + 2.5},
        {TekGridEditAlgorithm::geaMulValue, 4 * 2.5},
        {TekGridEditAlgorithm::geaBlendValue, 2.5},
        {TekGridEditAlgorithm::geaSmooth, 4}, // all equal neighbours
    };
    for (const Case &c : cases) {
        // Column 1 is blank and the columns beside it hold 4. The rectangle is centred on the
        // blank node, and node 0 sits exactly one radius away, on the rim, where it still has to
        // be edited.
        auto g = MakeGrid(3, 2, [&](int x, int) { return x == 1 ? B : 4.0; });
        S.Geometry = TekGridEditGeometry::gegRectangle;
        S.RectangleRadiusX = 100;
        S.RectangleRadiusY = 0;
        S.CenterX = 100;
        S.CenterY = 0;
        S.Algorithm = c.Algo;
        // One number serves three algorithms, because the results differ: 6.5 for adding, 10 for
        // multiplying and 2.5 for blending.
        S.AddValue = S.MulValue = S.BlendValue = 2.5;
        Engine.FillEditNodeChanges(*g, S, L);
        const TekEditNodeChange *b = Find(L, 1, 0);
        // The blank node is listed rather than left out. It is marked FromBlank and carries a
        // change of 0, and applying that entry must not turn it into a number.
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(b->FromBlank);
        EXPECT_FALSE(b->CanPreview);
        EXPECT_EQ(b->Change, 0);
        // Applying takes over the list through a unique_ptr, while L is a plain member of the
        // fixture, so a heap copy is handed in.
        auto list = std::make_unique<TekEditNodeChanges>();
        list->Assign(&L);
        ASSERT_TRUE(Engine.ApplyEditNodeChanges(*g, nullptr, std::move(list), false, false, false));
        EXPECT_TRUE(g->NodeIsBlank(1, 0)) << static_cast<int>(c.Algo);
        EXPECT_NEAR(g->GetValue(0, 0), c.Expected, 1e-12) << static_cast<int>(c.Algo);
    }
}

TEST_F(GridEditorTest, DegenerateGridsAndParametersGiveFiniteChanges)
{
    // An all-zero grid, a single-node grid and zero widths must not divide by zero.
    auto zero = MakeGrid(5, 5, [](int, int) { return 0.0; });
    auto single = std::make_unique<TGrid>(TGridValueType::gvtDouble);
    // Minimum and maximum coincide, so the extent and the node spacing are zero.
    single->InitGrid(100, 100, 100, 100, 1, 1);
    single->SetValue(0, 0, 0.0);
    struct Case
    {
        // Only borrowed; zero and single own the grids and outlive the table.
        TGrid *Grid;
        TekGridEditAlgorithm Algo;
        double Variance;
        double RX;
    } cases[] = {
        {zero.get(), TekGridEditAlgorithm::geaSmooth, 200, 500},
        {zero.get(), TekGridEditAlgorithm::geaGaussian, 0, 500},
        {zero.get(), TekGridEditAlgorithm::geaSmooth, 0, 500},
        {zero.get(), TekGridEditAlgorithm::geaMulValue, 200, 0},
        {single.get(), TekGridEditAlgorithm::geaSmooth, 200, 500},
        {single.get(), TekGridEditAlgorithm::geaGaussian, 200, 500},
    };
    for (const Case &c : cases) {
        S.Geometry = TekGridEditGeometry::gegEllipsis;
        S.EllipsisRadiusX = c.RX;
        S.EllipsisRadiusY = 300;
        S.CenterX = S.CenterY = 100;
        S.Algorithm = c.Algo;
        S.GaussianVariance = S.SmoothVariance = c.Variance;
        Engine.FillEditNodeChanges(*c.Grid, S, L);
        // Without entries the loop below would pass without checking anything. That matters most
        // for RX = 0, where the shape shrinks to a single column.
        EXPECT_GT(L.Count(), 0);
        for (int i = 0; i < L.Count(); ++i) {
            // isfinite rejects infinities and NaN alike, so both x / 0 and 0 / 0 would be caught.
            EXPECT_TRUE(std::isfinite(L.Items(i).Change));
            EXPECT_TRUE(std::isfinite(L.Items(i).NodeZPreview));
        }
    }
}

// ---- smoothing ----

namespace {
// The slow reference for smoothing: the mean over a square of 2 * AN + 1 nodes a side, cut off at
// the grid's edges and without blanks. It needs at least one value in the window; callers ensure
// this by asking only about nodes that aren't blank themselves.
double BruteMean(const TGrid &AGrid, int AX, int AY, int AN)
{
    double sum = 0;
    int n = 0;
    for (int y = AY - AN; y <= AY + AN; ++y)
        for (int x = AX - AN; x <= AX + AN; ++x)
            if (AGrid.NodeIndexValid(x, y) && !AGrid.NodeIsBlank(x, y)) {
                sum += AGrid.GetValue(x, y);
                ++n;
            }
    return sum / n;
}
} // namespace

TEST_F(GridEditorTest, SmoothingWindowShrinksWithDistanceAndMatchesDirectMeans)
{
    // Large elevations with blanks, so the window sums must keep precision.
    auto g = MakeGrid(60, 60, [](int x, int y) {
        // About one node in eleven is blank. The others lie near 6.2 million, so a full 21 x 21
        // window sums to about 2.7e9, while the result must still agree to 1e-6.
        return (x * 7 + y * 13) % 11 == 0 ? TGrid::DoubleBlank : 6.2e6 + std::sin(x * 0.3) * y;
    });
    S.Geometry = TekGridEditGeometry::gegEllipsis;
    S.EllipsisRadiusX = S.EllipsisRadiusY = 2500;
    S.Algorithm = TekGridEditAlgorithm::geaSmooth;
    S.SmoothVariance = 200;
    S.SmoothScale = -5000; // the sign is ignored
    // The first and last centres are opposite corners of the grid, so windows are cut off on the
    // low sides and on the high sides; 2000 is an inner node.
    for (double c : {0.0, 2000.0, 5900.0}) {
        S.CenterX = S.CenterY = c;
        Engine.FillEditNodeChanges(*g, S, L);
        ASSERT_GT(L.Count(), 0);
        for (int i = 0; i < L.Count(); ++i) {
            const TekEditNodeChange &ch = L.Items(i);
            // A blank node has no old value to hold against a mean.
            if (ch.FromBlank)
                continue;
            const double d2 = std::pow(ch.NodeX - c, 2) + std::pow(ch.NodeY - c, 2);
            // The window's half size is the bell curve at the node's distance, rounded. With these
            // settings it is 10 at the centre, 6 at a distance of 200 and 0 at 500, where the
            // curve gives 0.44.
            const int n = static_cast<int>(
                std::nearbyint(5000 * std::exp(-d2 / (2 * 200.0 * 200)) / (200 * std::sqrt(2 * M_PI))));
            // A half size of 0 means no smoothing, so the change must be 0.
            const double expected = n > 0 ? BruteMean(*g, ch.NodeIndexX, ch.NodeIndexY, n) - ch.NodeValue : 0.0;
            ASSERT_NEAR(ch.Change, expected, 1e-6) << ch.NodeIndexX << "," << ch.NodeIndexY;
        }
    }
    // At the centre N = Round(5000 / (200 sqrt(2 pi))) = 10: a 21 x 21 window.
    S.CenterX = S.CenterY = 3000;
    Engine.FillEditNodeChanges(*g, S, L);
    const TekEditNodeChange *c = Find(L, 30, 30);
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(c->Change, BruteMean(*g, 30, 30, 10) - g->GetValue(30, 30), 1e-6);
}

TEST_F(GridEditorTest, LargeFillsRunInParallelAndKeepTheOrder)
{
    auto g = MakeGrid(400, 400, [](int x, int y) { return x * 0.5 + y; });
    S.Geometry = TekGridEditGeometry::gegRectangle;
    // Far more than the grid's width of 39900, so the shape takes in all 160000 nodes.
    S.RectangleRadiusX = S.RectangleRadiusY = 1e6;
    S.Algorithm = TekGridEditAlgorithm::geaMulValue;
    S.MulValue = 2;
    Engine.FillEditNodeChanges(*g, S, L);
    ASSERT_EQ(L.Count(), 400 * 400);
    for (int i = 0; i < L.Count(); ++i) {
        const TekEditNodeChange &c = L.Items(i);
        // The entry's position must equal the node's row-wise number, whichever thread computed
        // it: entry 801 is column 1 of row 2.
        ASSERT_EQ(c.NodeIndexY * 400 + c.NodeIndexX, i);
        // Doubling makes the change as large as the old value. That is exact in floating point, so
        // no tolerance is needed.
        ASSERT_EQ(c.Change, c.NodeValue);
    }
}

// ---- limits ----

TEST_F(GridEditorTest, LimitsKeepHalfOpenRangesAndMissingElevationsExclude)
{
    auto g = Make3D(11, 100, 0.0);
    // A node's value is its X index, so a limit on values works as a limit on columns.
    for (int z = 0; z < 11; ++z)
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 11; ++x)
                g->SetValue(x, y, z, x);
    // The settings take plain pointers to these two objects, so they have to outlive the fills
    // below.
    FakeSurface surface;
    FakeRegion region;
    S.Geometry = TekGridEditGeometry::gegBox;
    S.BoxRadiusX = S.BoxRadiusY = S.BoxRadiusZ = 1e5;
    S.CenterX = S.CenterY = S.CenterZ = 500;
    S.Algorithm = TekGridEditAlgorithm::geaAddValue;
    S.ValueAboveApply = S.ValueBelowApply = true;
    S.ValueAbove = 2;
    S.ValueBelow = 6; // values 2..5
    S.ElevationAboveApply = S.ElevationBelowApply = true;
    S.ElevationAbove = 200;
    S.ElevationBelow = 500;    // layers 2..4
    S.SurfaceAbove = &surface; // at or above 300, only where X <= 800
    S.RegionInside = &region;  // Y < 1000
    Engine.FillEditNodeChanges(*g, S, L);
    // Each entry is tested against the limits one by one; the count afterwards shows that no
    // permitted node was dropped.
    for (int i = 0; i < L.Count(); ++i) {
        const TekEditNodeChange &c = L.Items(i);
        EXPECT_GE(c.NodeValue, 2);
        EXPECT_LT(c.NodeValue, 6);
        EXPECT_GE(c.NodeIndexZ, 3);
        EXPECT_LE(c.NodeIndexZ, 4);
        EXPECT_LT(c.NodeY, 1000);
    }
    // Values 2 to 5 leave 4 columns. The elevation limits leave layers 2 to 4, and the surface at
    // 300 removes layer 2, which makes 2 layers. The region removes the row at Y = 1000, leaving
    // 10 rows: 80 nodes in all.
    EXPECT_EQ(L.Count(), 4 * 2 * 10);
    // A 2D grid ignores surfaces, value and elevation limits; regions apply.
    auto g2 = MakeGrid(11, 11, [](int x, int) { return x; });
    S.Geometry = TekGridEditGeometry::gegRectangle;
    S.RectangleRadiusX = S.RectangleRadiusY = 1e5;
    Engine.FillEditNodeChanges(*g2, S, L);
    // S still carries the limits of the 3D part. Had the value limits been applied, 4 columns
    // would remain instead of 11, so 110 shows that the region alone had an effect.
    EXPECT_EQ(L.Count(), 11 * 10);
    S.RegionOutside = &region;
    // The inside rule has to go first: no node is both inside and outside the same region, so with
    // both set the list would be empty.
    S.RegionInside = nullptr;
    Engine.FillEditNodeChanges(*g2, S, L);
    EXPECT_EQ(L.Count(), 11); // only the row at Y = 1000 is outside
}

// ---- applying ----

TEST_F(GridEditorTest, UndoRestoresExactValuesOfDoubleGrids)
{
    // With this many digits, adding a change and subtracting it again may miss the old number in
    // its last bits. The exact comparison at the end accepts nothing but the old value itself.
    auto g = MakeGrid(5, 5, [](int x, int y) { return 6234567.891234567 + x * 0.001 + y; });
    // Copied before the edit, because g is changed in place.
    auto before = MakeGrid(5, 5, [&](int x, int y) { return g->GetValue(x, y); });
    S.Geometry = TekGridEditGeometry::gegEllipsis;
    S.EllipsisRadiusX = S.EllipsisRadiusY = 300;
    S.CenterX = S.CenterY = 200;
    S.Algorithm = TekGridEditAlgorithm::geaGaussian;
    Engine.FillEditNodeChanges(*g, S, L);
    // Each apply call consumes its list, so the edit and the undo get separate copies of the same
    // changes.
    auto edit = std::make_unique<TekEditNodeChanges>();
    edit->Assign(&L);
    auto undo = std::make_unique<TekEditNodeChanges>();
    undo->Assign(&L);
    ASSERT_TRUE(Engine.ApplyEditNodeChanges(*g, nullptr, std::move(edit), false, false, false));
    // Makes sure that the edit did something; otherwise the undo check would pass on an untouched
    // grid.
    EXPECT_NE(g->GetValue(2, 2), before->GetValue(2, 2));
    ASSERT_TRUE(Engine.ApplyEditNodeChanges(*g, nullptr, std::move(undo), true, false, false));
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            ASSERT_EQ(g->GetValue(x, y), before->GetValue(x, y)) << x << "," << y;
}

TEST_F(GridEditorTest, UndoAndRedoOfSetValueOnABlankNodeAreLogged)
{
    // The blank is the centre node (1, 1), and the rectangle with zero radii selects just that
    // node.
    auto g = MakeGrid(3, 3, [](int x, int y) { return x == 1 && y == 1 ? TGrid::DoubleBlank : 1.0; });
    RecordingLog log;
    S.Geometry = TekGridEditGeometry::gegRectangle;
    S.RectangleRadiusX = S.RectangleRadiusY = 0;
    S.CenterX = S.CenterY = 100;
    S.Algorithm = TekGridEditAlgorithm::geaSetValue;
    S.SetValue = 9; // default rule: only blanks
    Engine.FillEditNodeChanges(*g, S, L);
    // Settings and list are handed over for good with every call, so these two helpers make a new
    // copy each time.
    auto settings = [&] {
        auto s = std::make_unique<TekGridEditorSettings>();
        s->Assign(&S);
        return s;
    };
    auto list = [&] {
        auto l = std::make_unique<TekEditNodeChanges>();
        l->Assign(&L);
        return l;
    };
    ASSERT_TRUE(Engine.ApplyEditNodeChanges(*g, settings(), list(), false, false, true, &log));
    EXPECT_EQ(g->GetValue(1, 1), 9);
    // Undo has to bring back the blank mark, not a number such as 9 minus the change.
    ASSERT_TRUE(Engine.ApplyEditNodeChanges(*g, settings(), list(), true, false, true, &log));
    EXPECT_TRUE(g->NodeIsBlank(1, 1));
    ASSERT_TRUE(Engine.ApplyEditNodeChanges(*g, settings(), list(), false, true, true, &log));
    EXPECT_EQ(g->GetValue(1, 1), 9);
    ASSERT_EQ(log.Entries.size(), 3u);
    EXPECT_FALSE(log.Entries[0].Undo);
    EXPECT_TRUE(log.Entries[1].Undo);
    EXPECT_TRUE(log.Entries[2].Redo);
    EXPECT_EQ(log.Entries[0].Changes->Count(), 1);
    // The other nodes hold 1, so a maximum of 9 shows that the grid's statistics followed the last
    // apply.
    EXPECT_EQ(g->MaxValue(), 9);
}

TEST_F(GridEditorTest, EdgeGuardOnAGridCutFromAGdalFile)
{
    // A Surfer 7 grid written by GDAL; the cut-out's west and south sides are
    // inside the file's grid, its east and north sides are the file's.
    gridgdal::TRaster r;
    r.NX = 20;
    r.NY = 20;
    // GDAL places the origin at a cell's outer corner, so the first node is half a cell further
    // in, at X = 0. The negative row step starts at the top: rows run from Y = 1900 down to 0.
    r.GT[0] = -50;
    r.GT[1] = 100;
    r.GT[3] = 1950;
    r.GT[5] = -100;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            r.Values.push_back((x + y) % 7 + 1);
    // The values are whole numbers from 1 to 7, so they fit the byte grid too, even after 5 has
    // been added twice.
    const QString path = Temp.filePath(QStringLiteral("src.grd"));
    gridgdal::Write("GS7BG", path, r);

    struct Case
    {
        TGridValueType Type;
        TModalResult Answer;
        bool Applied;
        int Questions;
    } cases[] = {
        {TGridValueType::gvtDouble, TModalResult::mrYes, true, 1},
        {TGridValueType::gvtDouble, TModalResult::mrNo, false, 1},
        {TGridValueType::gvtByte, TModalResult::mrNo, true, 0}, // symbol grids are never asked
    };
    for (const Case &c : cases) {
        // Switched on again for each case, so the number of questions doesn't depend on what the
        // case before left in the registry.
        ProgramRegistry()->SetValue(TekKalvoraGlobal::GeneralSettingsKey(), QStringLiteral("GridEdgeWarning"), true);
        // "No" is the question's default button.
        bool noIsDefault = false;
        // The question's look is read inside the callback, while the question is being asked, and
        // a null result is allowed for. Returning the case's answer takes the place of a click.
        kvtest::TAnswers ask([&](const QString &, TMsgDlgType, TMsgDlgButtons) {
            const TUserQuestionLook *look = CurrentUserQuestionLook();
            noIsDefault = look && look->HasDefaultButton && look->DefaultButton == TMsgDlgBtn::mbNo;
            return c.Answer;
        });
        TGrid file(path, true, c.Type);
        // The cut-out starts at X = 500, between other columns of the file, and ends at 1900, the
        // file's last column. That is why only one of the two flags checked next is set.
        std::unique_ptr<TGrid> cut = file.ExtractGrid(500, 1900, 500, 1900, true);
        ASSERT_FALSE(cut->SourceEdgeMinX());
        ASSERT_TRUE(cut->SourceEdgeMaxX());
        // Both nodes lie at Y = 800: this one at X = 500 in the guarded western column, the next
        // one at X = 600 just inside.
        const double west = cut->GetValue(0, 3);
        const double inner = cut->GetValue(1, 3);
        S.Geometry = TekGridEditGeometry::gegRectangle;
        S.RectangleRadiusX = S.RectangleRadiusY = 150;
        S.CenterX = 600;
        S.CenterY = 800;
        S.Algorithm = TekGridEditAlgorithm::geaAddValue;
        S.AddValue = 5;
        Engine.FillEditNodeChanges(*cut, S, L);
        // The centre is node (1, 3), and a radius of 150 adds one node on each side. The 3 x 3
        // block includes the guarded column 0, so the guard acts when changes are applied, not
        // when the list is filled.
        ASSERT_EQ(L.Count(), 9);
        auto l = std::make_unique<TekEditNodeChanges>();
        l->Assign(&L);
        RecordingLog log;
        // Answering No drops the whole edit, inner nodes included, and nothing is logged.
        EXPECT_EQ(Engine.ApplyEditNodeChanges(*cut, nullptr, std::move(l), false, false, true, &log), c.Applied);
        EXPECT_EQ(ask.Texts.size(), c.Questions);
        EXPECT_EQ(noIsDefault, c.Questions > 0);
        EXPECT_EQ(cut->GetValue(0, 3), west); // the protected column never changes
        EXPECT_EQ(cut->GetValue(1, 3), inner + (c.Applied ? 5 : 0));
        EXPECT_EQ(log.Entries.size(), c.Applied ? 1u : 0u);
        // Asked once per session: the next edit skips the column silently.
        l = std::make_unique<TekEditNodeChanges>();
        l->Assign(&L);
        EXPECT_TRUE(Engine.ApplyEditNodeChanges(*cut, nullptr, std::move(l), false, false, false));
        EXPECT_EQ(ask.Texts.size(), c.Questions);
        EXPECT_EQ(cut->GetValue(0, 3), west);
        // The second edit adds another 5 on top of what the first one left: 10 after an accepted
        // or unasked edit, 5 after a refused one.
        EXPECT_EQ(cut->GetValue(1, 3), inner + (c.Applied ? 10 : 5));
    }
}

TEST_F(GridEditorTest, SmoothedGridReadBackByGdalMatchesDirectMeans)
{
    // GDAL writes the source grid; the engine smooths it; GDAL reads the
    // result back and it is compared with means computed from GDAL's values.
    gridgdal::TRaster r;
    r.NX = 40;
    r.NY = 30;
    // Half a cell of 5 puts the nodes at X = 1000 to 1390 and Y = 2000 to 2290, so the centre used
    // below is node (20, 15).
    r.GT[0] = 995;
    r.GT[1] = 10;
    r.GT[3] = 2295;
    r.GT[5] = -10;
    for (int y = 0; y < r.NY; ++y)
        for (int x = 0; x < r.NX; ++x)
            r.Values.push_back(50 + 10 * std::sin(x * 0.4) + 3 * std::cos(y * 0.7));
    const QString in = Temp.filePath(QStringLiteral("in.grd"));
    const QString out = Temp.filePath(QStringLiteral("out.grd"));
    gridgdal::Write("GS7BG", in, r);
    TGrid g(in, false, TGridValueType::gvtDouble);
    S.Geometry = TekGridEditGeometry::gegEllipsis;
    S.EllipsisRadiusX = S.EllipsisRadiusY = 80;
    S.CenterX = 1200;
    S.CenterY = 2150;
    S.Algorithm = TekGridEditAlgorithm::geaSmooth;
    // The curve peaks at 300 / (40 * sqrt(2 pi)) = 2.99, which rounds to 3 and gives a 7 x 7
    // window at the centre. At the rim, 80 away, it is 0.4 and rounds to 0.
    S.SmoothVariance = 40;
    S.SmoothScale = 300;
    Engine.FillEditNodeChanges(g, S, L);
    ASSERT_GT(L.Count(), 10);
    auto l = std::make_unique<TekEditNodeChanges>();
    l->Assign(&L);
    TekEditNodeChanges copy;
    copy.Assign(&L);
    ASSERT_TRUE(Engine.ApplyEditNodeChanges(g, nullptr, std::move(l), false, false, false));
    g.SaveSurferBinary7(out);
    const gridgdal::TRaster back = gridgdal::Read(out);
    ASSERT_EQ(back.NX, 40);
    for (int i = 0; i < copy.Count(); ++i) {
        const TekEditNodeChange &c = copy.Items(i);
        const double d = std::hypot(c.NodeX - 1200, c.NodeY - 2150);
        const int n =
            static_cast<int>(std::nearbyint(300 * std::exp(-d * d / (2 * 40.0 * 40)) / (40 * std::sqrt(2 * M_PI))));
        // With n = 0 the window is the node itself, so the expected result is its source value.
        // The source has no blanks, so the grid's edges are the one thing that makes a window
        // smaller.
        double sum = 0;
        int cnt = 0;
        for (int y = c.NodeIndexY - n; y <= c.NodeIndexY + n; ++y)
            for (int x = c.NodeIndexX - n; x <= c.NodeIndexX + n; ++x)
                if (x >= 0 && x < r.NX && y >= 0 && y < r.NY) {
                    // The raster's rows run from the north and the grid's from the south, hence
                    // the flip: grid row 15 is raster row 30 - 1 - 15 = 14, and both lie at Y =
                    // 2150.
                    sum += r.At(x, r.NY - 1 - y);
                    ++cnt;
                }
        // The source values lie between 37 and 63, where single precision is good to a few
        // millionths. A tolerance of 1e-9 therefore also shows that doubles are kept from the edit
        // through the saved file.
        EXPECT_NEAR(back.At(c.NodeIndexX, r.NY - 1 - c.NodeIndexY), sum / cnt, 1e-9);
    }
}
