// The selection fills of the grid editor engine: vector theme pipes, boxes
// and polygons with covered-fraction weights, Blend Multiple on worker
// threads, digitized and profile polygons, the eye dropper and the 3D-grid
// mask. Expectations come from brute force over every node or from the
// analytic covered fraction of cells.
#include "TestAnswers.h"
#include "kvAnsweredRequest.h"
#include "kvGridEditor.h"
#include "kvGridEditorFills.h"
#include "kvKalvoraGlobal.h"
#include "kvObject.h"
#include "qmGrid.h"
#include "qmMath.h"

#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <tuple>

namespace {

using TKey = std::tuple<int, int, int>;
using TChanges = std::map<TKey, double>; // node -> Change

// A 3D grid from (0, 0, 0) with one spacing on every axis.
std::unique_ptr<TGrid> Make3D(int ANX, int ANY, int ANZ, double ASpacing, double AValue)
{
    // The limits passed to InitGrid are the first and last node positions, so node i lies at i *
    // ASpacing and its cell reaches half a spacing to either side. With 8 nodes at spacing 30 the
    // nodes run 0..210 and the cell of node 0 covers -15..15. The brute-force loops below rely on
    // this when they use x * 30.0 as a cell centre.
    auto g = std::make_unique<TGrid>(TGridValueType::gvtDouble);
    g->InitGrid(0, 0, 0, (ANX - 1) * ASpacing, (ANY - 1) * ASpacing, (ANZ - 1) * ASpacing, ANX, ANY, ANZ,
                TGridValueType::gvtDouble);
    g->Fill(AValue);
    return g;
}

// Turns the engine's list into a map keyed by node index, so that the order of the entries does
// not matter in comparisons. A plain map would swallow a node that is listed twice, so emplace's
// second result is tested and a repeat fails the running test; the first entry is the one kept.
TChanges ToMap(const TekEditNodeChanges &AList)
{
    TChanges m;
    for (int i = 0; i < AList.Count(); ++i) {
        const TekEditNodeChange &c = AList.Items(i);
        const bool fresh = m.emplace(TKey{c.NodeIndexX, c.NodeIndexY, c.NodeIndexZ}, c.Change).second;
        EXPECT_TRUE(fresh) << "node listed twice: " << c.NodeIndexX << "," << c.NodeIndexY << "," << c.NodeIndexZ;
    }
    return m;
}

// Compares in both directions: the first loop finds expected nodes that are absent or carry
// another change, the second finds nodes nobody expected. The size check alone would let one
// missing and one extra node cancel out. Changes may differ by 1e-9, which leaves room for weights
// summed in another order.
void ExpectSame(const TChanges &AExpected, const TChanges &AActual, const std::string &ACase)
{
    EXPECT_EQ(AExpected.size(), AActual.size()) << ACase;
    for (const auto &[k, v] : AExpected) {
        auto it = AActual.find(k);
        if (it == AActual.end()) {
            ADD_FAILURE() << ACase << ": missing node " << std::get<0>(k) << "," << std::get<1>(k) << ","
                          << std::get<2>(k);
            // Without this the EXPECT_NEAR below would dereference the end iterator.
            continue;
        }
        EXPECT_NEAR(v, it->second, 1e-9) << ACase << " at " << std::get<0>(k) << "," << std::get<1>(k) << ","
                                         << std::get<2>(k);
    }
    for (const auto &[k, v] : AActual)
        if (!AExpected.count(k))
            ADD_FAILURE() << ACase << ": unexpected node " << std::get<0>(k) << "," << std::get<1>(k) << ","
                          << std::get<2>(k);
}

// Attribute table keyed by ID text.
class FakeAttributes : public IekVectorThemeAttributes
{
public:
    QString IDField = QStringLiteral("ID");
    QHash<QString, QHash<QString, double>> Rows;
    QString IDFieldName() const override { return IDField; }
    // An unknown ID and an unknown field give the same answer, false, and AValue is then left as
    // the caller set it.
    bool NumberById(const QString &AId, const QString &AField, double &AValue) const override
    {
        auto row = Rows.find(AId);
        if (row == Rows.end())
            return false;
        auto v = row->find(AField);
        if (v == row->end())
            return false;
        AValue = *v;
        return true;
    }
};

// An in-memory vector theme whose public fields are the answers the engine gets. The defaults
// describe a polygon theme of type 9, so a test sets just what it varies. The settings are given
// the address of a theme on the stack, which is why each loop iteration that makes a new theme
// also assigns SrcObject again or installs a new finder.
class FakeTheme : public TekKvObject, public IekGridEditVectorTheme
{
public:
    FakeTheme() : TekKvObject(nullptr) {}
    QObject *CreateEditor() override { return nullptr; }
    TekVectorShapeType Shape = TekVectorShapeType::stPolygon;
    double Radius = 1;
    int Type = 9;
    double ScaleZ = 1;
    std::vector<TekVectorThemeFeature> Features;
    // Left null unless a test fills it; a theme without a table is how
    // FieldModeWithoutOnlineDataStopsWithAMessage plays an offline dataset.
    std::shared_ptr<FakeAttributes> Table;

    TekVectorShapeType ShapeType() const override { return Shape; }
    double PipeRadius() const override { return Radius; }
    int PointType() const override { return Type; }
    double PointScaleX() const override { return 1; }
    double PointScaleY() const override { return 1; }
    double PointScaleZ() const override { return ScaleZ; }
    int FeatureCount() const override { return static_cast<int>(Features.size()); }
    // The index is not checked, so it has to lie in 0..FeatureCount() - 1.
    const TekVectorThemeFeature &Feature(int AIndex) const override { return Features[static_cast<size_t>(AIndex)]; }
    std::shared_ptr<const IekVectorThemeAttributes> Attributes() const override { return Table; }

    // A feature of one part through the points (x, y, z).
    TekVectorThemeFeature &Add(std::initializer_list<std::array<double, 3>> APoints, const QString &AId = {})
    {
        TekVectorThemeFeature f;
        f.Parts = {0};
        f.IDStr = AId;
        bool first = true;
        for (const auto &p : APoints) {
            // Features keep their coordinates as float while the brute force works in double. The
            // tests use whole numbers, which float holds exactly at this size, so both sides see
            // the same polygon edges.
            f.Coords.push_back(float(p[0]));
            f.Coords.push_back(float(p[1]));
            f.ZFitted.push_back(float(p[2]));
            // The first point sets the extents before they are widened. A box begun at 0 would
            // stretch to the origin for a rectangle at 25..125.
            if (first) {
                f.MinX = f.MaxX = float(p[0]);
                f.MinY = f.MaxY = float(p[1]);
                first = false;
            }
            f.MinX = std::min(f.MinX, float(p[0]));
            f.MaxX = std::max(f.MaxX, float(p[0]));
            f.MinY = std::min(f.MinY, float(p[1]));
            f.MaxY = std::max(f.MaxY, float(p[1]));
        }
        Features.push_back(f);
        // The reference points into the vector and is good only until the next Add or Rect, which
        // may reallocate. Callers therefore set Elevation and ValueScaleZ right away, or go
        // through Features.back().
        return Features.back();
    }
    // Adds the rectangle as four corners in counter-clockwise order with z 0; the first corner is
    // not repeated at the end.
    TekVectorThemeFeature &Rect(double X0, double Y0, double X1, double Y1, const QString &AId = {})
    {
        return Add({{X0, Y0, 0}, {X1, Y0, 0}, {X1, Y1, 0}, {X0, Y1, 0}}, AId);
    }
};

class GridEditorFillsTest : public ::testing::Test
{
protected:
    // Starts each test from a vector fill that blends towards 100. On a grid of zeros the change
    // of a node is then 100 times its weight, so a node covered by one third shows 33.33.
    GridEditorFillsTest() : Global(std::make_unique<TekKalvoraGlobal>(QStringLiteral("Kalvora3DTest"), Temp.path()))
    {
        S.Geometry = TekGridEditGeometry::gegVector;
        S.Algorithm = TekGridEditAlgorithm::geaBlendValue;
        S.BlendValue = 100;
        // Blend Multiple marks its rows with set edits under the edit's own
        // blank rules: "set blanks only" would mark no valued node.
        S.SetBlanks = false;
    }
    ~GridEditorFillsTest() override
    {
        // These hooks are global and outlive the test. The installed lambdas refer to locals of
        // the test body, such as a BlendRig or a list of points, which are already gone when this
        // destructor runs, so they are replaced by empty ones before another test can reach them.
        SetGridEditDigitizedPoints({});
        SetVectorThemeFinder({});
        KvObjectEditors().RegisterPartOf<TekMultiBlendRun>(TekMultiBlendRun::Key(), {});
    }
    // Has to stay declared before Global: members are constructed in declaration order, and
    // Global's initializer calls Temp.path(). Destruction runs the other way, so the directory
    // outlives Global.
    QTemporaryDir Temp;
    std::unique_ptr<TekKalvoraGlobal> Global;
    TekKvGridEditor Engine;
    TekGridEditorSettings S;
    // Shared by all fills of a test and not cleared between them by the tests. Comparing the whole
    // list after each fill therefore also checks that a fill does not keep entries of the one
    // before.
    TekEditNodeChanges L;
};

// Covered length of [A0, A1] in the cell of centre C and width W, as a fraction.
double Overlap(double A0, double A1, double C, double W)
{
    // Clips the interval to the cell and divides by the cell width; the outer max turns a miss,
    // which would be negative, into 0. For A0 = 5, A1 = 25, C = 0, W = 30 the cell is -15..15, the
    // common part 5..15, and the result 10 / 30 = 1/3.
    return std::max(0.0, std::min(A1, C + W / 2) - std::max(A0, C - W / 2)) / W;
}

} // namespace

// ---- vector fill: polygons ----

// Rectangles whose edges lie on the sub-cell boundaries: with relative
// weights every node's weight is exactly the covered fraction of its cell;
// without, every touched node is taken whole.
TEST_F(GridEditorFillsTest, PolygonWeightsAreTheCoveredFractionOfTheCell)
{
    // Cells of 30 split into three sub-cells have boundaries at ..., -15, -5, 5, 15, 25, ..., and
    // every rectangle edge below is one of these; an edge elsewhere would make sub-cell counts
    // differ from the covered fraction. The 5..25 square straddles the cell border at 15, so it
    // touches four nodes with weight 1/3 * 1/3 = 1/9 each, though no node centre lies in it.
    auto grid = Make3D(8, 8, 3, 30, 0);
    struct Case
    {
        const char *Name;
        double X0, Y0, X1, Y1;
        int Type;
        double Elevation, Height; // extrusion solid (type 8)
        bool Relative;
    } cases[] = {
        {"inside one cell", 5, 5, 25, 25, 9, 0, 0, true},
        {"across cells", -5, 25, 95, 75, 9, 0, 0, true},
        {"from the grid edge", -15, -15, 65, 85, 9, 0, 0, true},
        {"extruded slab", 25, 25, 125, 95, 8, 5, 40, true},
        {"whole nodes without relative", -5, 25, 95, 75, 9, 0, 0, false},
        {"extruded whole nodes", 25, 25, 125, 95, 8, 5, 40, false},
    };
    for (const Case &c : cases) {
        FakeTheme theme;
        theme.Type = c.Type;
        TekVectorThemeFeature &f = theme.Rect(c.X0, c.Y0, c.X1, c.Y1);
        f.Elevation = c.Elevation;
        f.ValueScaleZ = c.Height;
        S.VectorSettings.SrcObject = &theme;
        S.VectorSettings.Relative = c.Relative;
        // Makes the fill build its selection from scratch. With true it would take the marks left
        // by the previous case into account and the cases would no longer be independent.
        Engine.SetOnOffGridFilled(false);
        Engine.FillEditNodeChanges(*grid, S, L);
        TChanges expected;
        for (int z = 0; z < 3; ++z)
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) {
                    // Type 9 takes every layer in full, so the height counts only for type 8.
                    // There the slab reaches from 5 to 45: layer 0 (cell -15..15) gets 1/3, layer
                    // 1 (15..45) gets 1 and layer 2 (45..75) gets 0.
                    const double fz =
                        c.Type == 9 ? 1.0 : Overlap(c.Elevation, c.Elevation + c.Height, grid->CellMidZ(z), 30);
                    const double w = Overlap(c.X0, c.X1, x * 30.0, 30) * Overlap(c.Y0, c.Y1, y * 30.0, 30) * fz;
                    // The threshold keeps rounding noise in the products from counting as a
                    // touched node, which matters most without Relative, where any touched node is
                    // expected with the full 100.
                    if (w > 1e-12)
                        expected[{x, y, z}] = 100 * (c.Relative ? w : 1.0);
                }
        ExpectSame(expected, ToMap(L), c.Name);
    }
}

TEST_F(GridEditorFillsTest, PolygonNodeSetsMatchThePointInPolygonTest)
{
    // Concave and triangular polygons and a feature of two parts; node centres
    // taken, every node once.
    auto grid = Make3D(12, 12, 2, 10, 5);
    std::vector<std::vector<std::pair<double, double>>> shapes = {
        {{3, 3}, {97, 8}, {40, 91}},
        {{3, 3}, {83, 3}, {83, 33}, {33, 33}, {33, 83}, {3, 83}},
        {{12, 61}, {66, 44}, {104, 105}, {48, 88}},
    };
    for (size_t i = 0; i < shapes.size(); ++i) {
        FakeTheme theme;
        TekVectorThemeFeature f;
        f.Parts = {0};
        // Reversed extents, so that the first vertex replaces all four values.
        f.MinX = f.MinY = 1e9;
        f.MaxX = f.MaxY = -1e9;
        // The same outline in double for PointInPolygon, which supplies the expected node set
        // independently of the engine.
        TCoordsDblXY poly;
        for (auto [x, y] : shapes[i]) {
            f.Coords.push_back(float(x));
            f.Coords.push_back(float(y));
            f.ZFitted.push_back(0);
            f.MinX = std::min(f.MinX, float(x));
            f.MaxX = std::max(f.MaxX, float(x));
            f.MinY = std::min(f.MinY, float(y));
            f.MaxY = std::max(f.MaxY, float(y));
            poly.push_back({x, y});
        }
        theme.Features.push_back(f);
        S.VectorSettings.SrcObject = &theme;
        S.VectorSettings.Relative = true;
        Engine.SetOnOffGridFilled(false);
        Engine.FillEditNodeChanges(*grid, S, L);
        TChanges expected;
        for (int z = 0; z < 2; ++z)
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < 12; ++x) {
                    // Counts which of the 3 x 3 sub-cell centres of the cell lie in the polygon.
                    // The selection is the same at every height, so one count stands for three
                    // sub-cells above each other.
                    int count = 0;
                    for (int b = 0; b < 3; ++b)
                        for (int a = 0; a < 3; ++a)
                            count += PointInPolygon(
                                TCoordDblXY{x * 10.0 - 5 + (a + 0.5) * 10 / 3.0, y * 10.0 - 5 + (b + 0.5) * 10 / 3.0},
                                poly);
                    const bool centre = PointInPolygon(TCoordDblXY{x * 10.0, y * 10.0}, poly);
                    if (centre || count > 0) {
                        // The weight is the number of covered sub-cells out of 27, so count is
                        // multiplied by 3. A node whose centre is inside gets at least 1/27, so it
                        // cannot drop out with weight 0. With count = 4 the weight is 12/27 and
                        // the change 12/27 * 95 = 42.2, as the grid starts at 5 and blends towards
                        // 100.
                        const double w = std::max(count * 3, centre ? 1 : 0) / 27.0;
                        expected[{x, y, z}] = w * (100 - 5);
                    }
                }
        ExpectSame(expected, ToMap(L), "shape " + std::to_string(i));
    }
}

TEST_F(GridEditorFillsTest, ThemesThatSelectNothing)
{
    auto grid = Make3D(6, 6, 2, 10, 0);
    struct Case
    {
        const char *Name;
        TekVectorShapeType Shape;
        int Type;
    } cases[] = {
        {"point theme", TekVectorShapeType::stPoint, 9},
        {"polygon of another point type", TekVectorShapeType::stPolygon, 3},
        {"no shape", TekVectorShapeType::stNull, 9},
    };
    for (const Case &c : cases) {
        FakeTheme theme;
        theme.Shape = c.Shape;
        theme.Type = c.Type;
        // Larger than the grid, whose nodes run 0..50, so an empty result comes from the shape or
        // type and not from a rectangle that misses the nodes.
        theme.Rect(-20, -20, 80, 80);
        S.VectorSettings.SrcObject = &theme;
        Engine.FillEditNodeChanges(*grid, S, L);
        EXPECT_EQ(0, L.Count()) << c.Name;
    }
    // A 2D grid and an object that is no theme.
    FakeTheme theme;
    theme.Rect(-20, -20, 80, 80);
    S.VectorSettings.SrcObject = &theme;
    // The same theme would cover this grid as well; the list stays empty because the grid is 2D.
    TGrid flat(TGridValueType::gvtDouble);
    flat.InitGrid(0, 0, 50, 50, 6, 6);
    Engine.FillEditNodeChanges(flat, S, L);
    EXPECT_EQ(0, L.Count());
}

// ---- vector fill: pipes and boxes ----

TEST_F(GridEditorFillsTest, PipeSelectsTheNodesItsCylinderCovers)
{
    auto grid = Make3D(10, 10, 10, 10, 0);
    struct Case
    {
        const char *Name;
        std::array<double, 3> P1, P2;
        double Radius;
        bool Relative;
    } cases[] = {
        {"horizontal", {5, 42, 40}, {88, 42, 40}, 12, true},
        {"diagonal and sloping", {3, 7, 11}, {81, 77, 62}, 9, true},
        {"shorter than a cell", {41, 41, 41}, {46, 43, 44}, 3, true},
        {"vertical", {50, 50, 5}, {50, 50, 85}, 8, true},
        {"whole nodes", {3, 7, 11}, {81, 77, 62}, 9, false},
    };
    for (const Case &c : cases) {
        FakeTheme theme;
        theme.Shape = TekVectorShapeType::stPolyline;
        theme.Radius = c.Radius;
        theme.Add({c.P1, c.P2});
        S.VectorSettings.SrcObject = &theme;
        S.VectorSettings.PipeMode = TekGridEditPipeMode::gepmPipe;
        S.VectorSettings.Relative = c.Relative;
        Engine.SetOnOffGridFilled(false);
        Engine.FillEditNodeChanges(*grid, S, L);
        const TCoordXYZ a{c.P1[0], c.P1[1], c.P1[2]}, b{c.P2[0], c.P2[1], c.P2[2]};
        const double r2 = c.Radius * c.Radius;
        // Half the diagonal of a cell of 10: sqrt(75) = 8.66. No point of a cell is farther from
        // its node than this.
        const double h = std::sqrt(3 * 25.0);
        // Hides the two output arguments of PointInCylinder where only the yes or no is needed.
        auto in = [&](double x, double y, double z) {
            double d2 = 0;
            bool span = false;
            return PointInCylinder(a, b, TCoordXYZ{x, y, z}, r2, d2, span);
        };
        TChanges expected;
        for (int z = 0; z < 10; ++z)
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 10; ++x) {
                    const double nx = x * 10.0, ny = y * 10.0, nz = z * 10.0;
                    const bool centre = in(nx, ny, nz);
                    double d2 = 0;
                    bool span = false;
                    // Called again because the lambda drops d2 and span, and the test for near
                    // nodes needs both.
                    PointInCylinder(a, b, TCoordXYZ{nx, ny, nz}, r2, d2, span);
                    // Decides whether a node outside the pipe can still have a covered sub-cell.
                    // Beside the segment the limit is the cell's half diagonal plus the radius:
                    // with radius 12 it is 20.66. Past an end the node must lie within 8.66 of
                    // that end point, with no radius added.
                    const bool near = span ? d2 < (h + c.Radius) * (h + c.Radius)
                                           : (PointDistance(a, TCoordXYZ{nx, ny, nz}) < h
                                              || PointDistance(b, TCoordXYZ{nx, ny, nz}) < h);
                    int count = 0;
                    // With Relative each node needs its count for the weight. Without it a node
                    // whose centre is inside is taken whole anyway, so sub-cells are counted only
                    // to find near nodes that the pipe merely touches.
                    if (c.Relative || (!centre && near))
                        for (int k = 0; k < 27; ++k)
                            count += in(nx - 5 + (k % 3 + 0.5) * 10 / 3.0, ny - 5 + (k / 3 % 3 + 0.5) * 10 / 3.0,
                                        nz - 5 + (k / 9 + 0.5) * 10 / 3.0);
                    if (centre || count > 0)
                        expected[{x, y, z}] = 100 * (c.Relative ? std::max(count, centre ? 1 : 0) / 27.0 : 1.0);
                }
        // Two empty maps would compare as equal, so a case that selects nothing must not pass
        // unnoticed.
        EXPECT_FALSE(expected.empty()) << c.Name;
        ExpectSame(expected, ToMap(L), c.Name);
    }
}

TEST_F(GridEditorFillsTest, BoxWeightsAreTheCoveredFractionOfTheCell)
{
    // A level segment along X with the box faces on sub-cell boundaries.
    auto grid = Make3D(8, 8, 8, 30, 0);
    // The box reaches PipeBoxHoriz to each side of the axis at y 105, and PipeBoxUp and
    // PipeBoxDown from z 95; its ends are cut flat at x -5 and 155. Node (5, 3, 2), for example,
    // is covered by 2/3 in x (135..155), 2/3 in y (85..105) and 1/3 in z (65..75), so its change
    // is 100 * 4/27 = 14.8.
    FakeTheme theme;
    theme.Shape = TekVectorShapeType::stPolylineBox;
    theme.Add({{-5, 105, 95}, {155, 105, 95}});
    S.VectorSettings.SrcObject = &theme;
    S.VectorSettings.PipeMode = TekGridEditPipeMode::gepmBox;
    S.VectorSettings.PipeBoxHoriz = 20; // y 85 .. 125
    S.VectorSettings.PipeBoxUp = 30;    // z 65 .. 125
    S.VectorSettings.PipeBoxDown = 30;
    S.VectorSettings.Relative = true;
    Engine.FillEditNodeChanges(*grid, S, L);
    TChanges expected;
    for (int z = 0; z < 8; ++z)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const double w =
                    Overlap(-5, 155, x * 30.0, 30) * Overlap(85, 125, y * 30.0, 30) * Overlap(65, 125, z * 30.0, 30);
                if (w > 1e-12)
                    expected[{x, y, z}] = 100 * w;
            }
    ExpectSame(expected, ToMap(L), "box");
}

TEST_F(GridEditorFillsTest, OverlappingFeaturesChangeANodeOnceWithTheFirstFeaturesFieldValue)
{
    auto grid = Make3D(10, 4, 2, 10, 1);
    FakeTheme theme;
    theme.Table = std::make_shared<FakeAttributes>();
    // IDs are looked up as they stand, also when they look like query text.
    const QString odd = QStringLiteral("7' OR '1'='1");
    theme.Table->Rows[QStringLiteral("A")][QStringLiteral("Depth")] = 40;
    theme.Table->Rows[odd][QStringLiteral("Depth")] = 70;
    // A decoy: its 999 would turn up in columns 5..7 if the odd ID were cut at the quote instead
    // of being compared as a whole.
    theme.Table->Rows[QStringLiteral("7")][QStringLiteral("Depth")] = 999;
    theme.Rect(-5, -5, 45, 35, QStringLiteral("A"));    // columns 0..4
    theme.Rect(25, -5, 75, 35, odd);                    // columns 3..7
    theme.Rect(75, -5, 95, 35, QStringLiteral("none")); // columns 8..9: no row in the table
    S.VectorSettings.SrcObject = &theme;
    S.BlendMode = TekGridEditValueMode::gevmField;
    S.BlendField = QStringLiteral("Depth");
    Engine.FillEditNodeChanges(*grid, S, L);
    const TChanges m = ToMap(L);
    // Every node of the 10 x 4 x 2 grid appears, also those in columns 3 and 4, which two
    // rectangles cover; ToMap fails if one of them is listed twice.
    ASSERT_EQ(2u * 4u * 10u, m.size());
    for (const auto &[k, change] : m) {
        const int x = std::get<0>(k);
        // Columns 3 and 4 keep 40 from the first feature. In columns 8 and 9 the lookup by ID
        // fails and the field value counts as 0, so the nodes are still changed, from 1 to 0. The
        // grid's own value 1 is subtracted because the list holds differences.
        const double expected = x <= 4 ? 40 : (x <= 7 ? 70 : 0);
        EXPECT_DOUBLE_EQ(expected - 1, change) << x;
    }
}

TEST_F(GridEditorFillsTest, FieldModeWithoutOnlineDataStopsWithAMessage)
{
    auto grid = Make3D(4, 4, 2, 10, 1);
    FakeTheme theme; // no attribute table: the dataset is offline
    theme.Rect(-5, -5, 45, 35);
    S.VectorSettings.SrcObject = &theme;
    S.BlendMode = TekGridEditValueMode::gevmField;
    S.BlendField = QStringLiteral("Depth");
    // Has to exist before the fill, since it collects the text of the message the fill shows.
    kvtest::TAnswers answers;
    Engine.FillEditNodeChanges(*grid, S, L);
    EXPECT_EQ(0, L.Count());
    ASSERT_EQ(1, answers.Texts.size());
    EXPECT_EQ(QStringLiteral("Vector source data not online"), answers.Texts[0]);
}

TEST_F(GridEditorFillsTest, FilledOnOffGridKeepsMarkedNodesOut)
{
    auto grid = Make3D(4, 4, 2, 10, 0);
    // The test writes a mark before any fill has run, so the shadow grids are set up for this grid
    // first.
    Engine.InitShadowGrids(*grid);
    FakeTheme theme;
    theme.Rect(-5, -5, 35, 35);
    S.VectorSettings.SrcObject = &theme;
    Engine.OnOffGrid()->SetValue(1, 1, 0, 1);
    // For a vector fill, marks that are already there take nodes out: 4 * 4 * 2 = 32 nodes are
    // covered and 31 are changed. An eye dropper fill reads the same flag the other way and takes
    // the marks as the selection, see EyeDropperSelectsByValue.
    Engine.SetOnOffGridFilled(true);
    Engine.FillEditNodeChanges(*grid, S, L);
    EXPECT_EQ(31, L.Count());
    EXPECT_EQ(0u, ToMap(L).count({1, 1, 0}));
    // A fresh fill clears the marks first.
    Engine.SetOnOffGridFilled(false);
    Engine.FillEditNodeChanges(*grid, S, L);
    EXPECT_EQ(32, L.Count());
}

// ---- Blend Multiple ----

namespace {

// Lets the engine find themes by name while the rig lives. It does not own them, and the installed
// lambda holds the rig's own address, so a rig must not be copied or moved, and it must outlive
// the fills that use it. A newer rig simply replaces the finder.
struct BlendRig
{
    std::map<QString, FakeTheme *> Themes;
    BlendRig()
    {
        SetVectorThemeFinder([this](const QString &AName) -> TekKvObject * {
            auto it = Themes.find(AName);
            // An unknown name gives null, which BlendMultipleRowsStayAlignedWhenAThemeIsMissing
            // makes use of.
            return it == Themes.end() ? nullptr : it->second;
        });
    }
};

// Adds one row to the Blend Multiple settings. With "(none)" as field the row's own AValue is
// blended in; with a field name the value comes from the attribute table, and the tests then pass
// -1, so that using AValue by mistake would show.
void AddRow(TekGridEditorSettings &S, const QString &ATheme, double AValue, const QString &AField = "(none)",
            const QString &ASort = "(none)")
{
    S.GridBlendSettings.Add(std::make_unique<TekKvGridBlendSetting>(ATheme, 0, AValue, AField, ASort,
                                                                    TekGridEditPipeMode::gepmPipe, 0, 0, 0));
}

} // namespace

TEST_F(GridEditorFillsTest, BlendMultipleBlendsByTheCoveredFraction)
{
    // Polygon slabs (type 8) on sub-cell boundaries: each node gets the
    // feature value blended with its own by the covered fraction.
    auto grid = Make3D(10, 10, 4, 30, 10);
    FakeTheme theme;
    theme.Type = 8;
    theme.Rect(-5, 25, 95, 155).ValueScaleZ = 400; // z -100 .. 300: every layer whole
    theme.Features.back().Elevation = -100;
    BlendRig rig;
    rig.Themes["slab"] = &theme;
    S.Algorithm = TekGridEditAlgorithm::geaBlendMultiple;
    AddRow(S, "slab", 70);
    // The factor is the number of samples per axis of a cell. Three samples hit the covered
    // fraction exactly because the slab's edges lie on thirds of a cell; one and five do not, so
    // the expected weight is worked out differently for each factor.
    for (int n : {1, 3, 5}) {
        TekMultiBlendRun run;
        run.SampleFactor = n;
        run.BlockSize = 60;
        Engine.BlendMultiFillEditNodeChanges(*grid, S, L, run);
        // The factor of a run applies to that run alone; afterwards the engine reports 3 again,
        // also after runs with 1 and 5.
        EXPECT_EQ(3, Engine.SampleFactor());
        TChanges expected;
        for (int z = 0; z < 4; ++z)
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 10; ++x) {
                    double w = 0;
                    if (n == 1) // the single sub-sample is the node itself
                        w = (x * 30 > -5 && x * 30 < 95 && y * 30 > 25 && y * 30 < 155) ? 1 : 0;
                    else if (n == 5) // sub-cells of 6: the edges at 25/95/155 cut them, count centres
                    {
                        // Counts sample centres as the engine would. For node x = 0 they are -12,
                        // -6, 0, 6 and 12, of which three lie right of -5, so the share is 3/5 and
                        // not the true 2/3. A corner node gets 9/25 = 0.36.
                        int count = 0;
                        for (int a = 0; a < 5; ++a)
                            for (int b = 0; b < 5; ++b) {
                                const double px = x * 30 - 15 + (a + 0.5) * 6, py = y * 30 - 15 + (b + 0.5) * 6;
                                count += px > -5 && px < 95 && py > 25 && py < 155;
                            }
                        w = count / 25.0;
                    } else
                        w = Overlap(-5, 95, x * 30.0, 30) * Overlap(25, 155, y * 30.0, 30);
                    // The expected change is the blended value less the old 10, which comes to 60
                    // * w: 21.6 for a corner with w = 0.36.
                    if (w > 1e-12)
                        expected[{x, y, z}] = 70 * w + (1 - w) * 10 - 10;
                }
        ExpectSame(expected, ToMap(L), "n=" + std::to_string(n));
    }
}

TEST_F(GridEditorFillsTest, BlendMultipleSortValueDecidesOverlaps)
{
    // The grid holds 0, so the change of a node is the value of the feature that won it.
    auto grid = Make3D(6, 6, 2, 10, 0);
    auto table = std::make_shared<FakeAttributes>();
    table->Rows["old"] = {{"Value", 1}, {"Year", 2001}};
    table->Rows["new"] = {{"Value", 2}, {"Year", 2010}};
    table->Rows["sameA"] = {{"Value", 3}, {"Year", 2005}};
    table->Rows["sameB"] = {{"Value", 4}, {"Year", 2005}};
    struct Case
    {
        const char *Name;
        std::vector<std::pair<QString, QString>> Rows; // theme, feature ID (one feature per theme)
        double Expected;
    } cases[] = {
        {"later year wins, rows old-new", {{"t1", "old"}, {"t2", "new"}}, 2},
        {"later year wins, rows new-old", {{"t1", "new"}, {"t2", "old"}}, 2},
        {"equal years: the later row", {{"t1", "sameA"}, {"t2", "sameB"}}, 4},
        {"equal years: the later row, swapped", {{"t1", "sameB"}, {"t2", "sameA"}}, 3},
    };
    for (const Case &c : cases) {
        // Held by pointer because the rig stores raw addresses: growing the vector moves the
        // pointers but not the themes.
        std::vector<std::unique_ptr<FakeTheme>> themes;
        BlendRig rig;
        // S lives as long as the test, so the rows of the previous case have to go before new ones
        // are added.
        S.GridBlendSettings.Clear();
        S.Algorithm = TekGridEditAlgorithm::geaBlendMultiple;
        for (const auto &[name, id] : c.Rows) {
            themes.push_back(std::make_unique<FakeTheme>());
            themes.back()->Type = 9;
            themes.back()->Table = table;
            themes.back()->Rect(-5, -5, 55, 55, id).ValueScaleZ = 1000;
            themes.back()->Features.back().Elevation = -100;
            rig.Themes[name] = themes.back().get();
            AddRow(S, name, -1, "Value", "Year");
        }
        TekMultiBlendRun run;
        run.SampleFactor = 3;
        Engine.BlendMultiFillEditNodeChanges(*grid, S, L, run);
        // 6 * 6 * 2 = 72: two themes cover the whole grid, yet each node is listed once.
        ASSERT_EQ(72, L.Count()) << c.Name;
        for (int i = 0; i < L.Count(); ++i)
            ASSERT_DOUBLE_EQ(c.Expected, L.Items(i).Change) << c.Name;
    }
    // Within one theme the later feature wins among equal sort values.
    FakeTheme one;
    one.Type = 9;
    one.Table = table;
    one.Rect(-5, -5, 55, 55, "sameA").Elevation = -100;
    one.Features.back().ValueScaleZ = 1000;
    one.Rect(-5, -5, 55, 55, "sameB").Elevation = -100;
    one.Features.back().ValueScaleZ = 1000;
    BlendRig rig;
    rig.Themes["one"] = &one;
    // Only the rows are replaced; S still has the Blend Multiple algorithm set in the loop.
    S.GridBlendSettings.Clear();
    AddRow(S, "one", -1, "Value", "Year");
    Engine.BlendMultiFillEditNodeChanges(*grid, S, L, TekMultiBlendRun{});
    ASSERT_EQ(72, L.Count());
    EXPECT_DOUBLE_EQ(4, L.Items(0).Change);
}

TEST_F(GridEditorFillsTest, BlendMultipleRowsStayAlignedWhenAThemeIsMissing)
{
    auto grid = Make3D(8, 8, 2, 10, 0);
    FakeTheme a, b;
    a.Type = b.Type = 9;
    a.Rect(-5, -5, 35, 75).Elevation = -100;
    a.Features.back().ValueScaleZ = 1000;
    b.Rect(35, -5, 75, 75).Elevation = -100;
    b.Features.back().ValueScaleZ = 1000;
    BlendRig rig;
    rig.Themes["a"] = &a;
    rig.Themes["b"] = &b;
    S.Algorithm = TekGridEditAlgorithm::geaBlendMultiple;
    AddRow(S, "a", 5);
    AddRow(S, "b", 9);
    // The reference result: a covers columns 0..3 and b columns 4..7, together all 8 * 8 * 2 = 128
    // nodes.
    Engine.BlendMultiFillEditNodeChanges(*grid, S, L, TekMultiBlendRun{});
    const TChanges without = ToMap(L);
    ASSERT_EQ(128u, without.size());
    S.GridBlendSettings.Clear();
    AddRow(S, "a", 5);
    // No theme of this name is in the rig. If themes were collected without a gap for it, b would
    // be paired with this row's value and its nodes would get 1 instead of 9.
    AddRow(S, "gone", 1);
    AddRow(S, "b", 9);
    Engine.BlendMultiFillEditNodeChanges(*grid, S, L, TekMultiBlendRun{});
    ExpectSame(without, ToMap(L), "with a missing row");
    EXPECT_DOUBLE_EQ(9, ToMap(L).at({7, 0, 0}));
    EXPECT_DOUBLE_EQ(5, ToMap(L).at({0, 0, 0}));
}

TEST_F(GridEditorFillsTest, BlendMultipleParallelEqualsOneThread)
{
    // Pipes and polygons over many small blocks; a large polygon reaches
    // blocks in which it has no vertex.
    auto grid = Make3D(40, 30, 6, 10, 3);
    FakeTheme pipes, polys;
    pipes.Type = 10;
    pipes.Shape = TekVectorShapeType::stPolyline;
    pipes.Radius = 7;
    // Spreads the pipes over the grid with fixed arithmetic instead of random numbers, so a
    // failure can be repeated. The remainders keep x below 390 and y below 290, the positions of
    // the last nodes. For i = 3 the pipe runs from (93, 51, 17) to (236, 127, 40).
    for (int i = 0; i < 12; ++i)
        pipes.Add({{std::fmod(i * 31.0, 390), std::fmod(i * 17.0, 290), 5.0 + i * 4},
                   {std::fmod(i * 53.0 + 77, 390), std::fmod(i * 29.0 + 40, 290), 40.0}});
    polys.Type = 9;
    polys.Rect(-5, -5, 385, 285).Elevation = 12; // vertices only at the corners
    polys.Features.back().ValueScaleZ = 20;
    for (int i = 0; i < 5; ++i) {
        polys.Add({{i * 70.0, 10}, {i * 70.0 + 60, 30}, {i * 70.0 + 20, 200}});
        polys.Features.back().Elevation = 0;
        polys.Features.back().ValueScaleZ = 60;
    }
    BlendRig rig;
    rig.Themes["pipes"] = &pipes;
    rig.Themes["polys"] = &polys;
    S.Algorithm = TekGridEditAlgorithm::geaBlendMultiple;
    AddRow(S, "polys", 20);
    S.GridBlendSettings.Add(std::make_unique<TekKvGridBlendSetting>("pipes", 0, 50, "(none)", "(none)",
                                                                    TekGridEditPipeMode::gepmPipe, 0, 0, 0));
    TekMultiBlendRun run;
    run.SampleFactor = 3;
    run.BlockSize = 50;
    run.BufferPercentage = 0;
    run.Threads = 1;
    Engine.BlendMultiFillEditNodeChanges(*grid, S, L, run);
    // Copied out now because the next fill overwrites L. This one-thread result is the reference
    // for the two runs below.
    const TChanges one = ToMap(L);
    run.Threads = 4;
    Engine.BlendMultiFillEditNodeChanges(*grid, S, L, run);
    ExpectSame(one, ToMap(L), "four threads");
    // Still with four threads: where the grid is cut into blocks must not affect the result any
    // more than the thread count does.
    run.BlockSize = 10000; // one block
    Engine.BlendMultiFillEditNodeChanges(*grid, S, L, run);
    ExpectSame(one, ToMap(L), "one block");
    // The big slab reaches the middle blocks, where it has no vertex (z 12..32:
    // layer 2 whole; the triangles end at y 200).
    S.GridBlendSettings.Clear();
    // Without the pipes row, a change can only come from the polygons, so the value at the node
    // checked below is certain. That node lies at (200, 250, 20), above the triangles in y and far
    // from the slab's corners.
    AddRow(S, "polys", 20);
    run.BlockSize = 50;
    Engine.BlendMultiFillEditNodeChanges(*grid, S, L, run);
    EXPECT_DOUBLE_EQ(20 - 3, ToMap(L).at({20, 25, 2}));
}

TEST_F(GridEditorFillsTest, BlendMultipleCancelledChangesNothing)
{
    auto grid = Make3D(4, 4, 2, 10, 0);
    FakeTheme a;
    a.Rect(-5, -5, 35, 35).Elevation = -100;
    a.Features.back().ValueScaleZ = 1000;
    BlendRig rig;
    rig.Themes["a"] = &a;
    AddRow(S, "a", 5);
    // A leftover entry, so that the count of 0 below proves that a cancelled run empties the list
    // and does not just leave it alone.
    L.Add(TekEditNodeChange{});
    // The overload without a run argument asks for its parameters through the request registered
    // under this key. An answer of false stands for a cancelled dialog, and the fill then returns
    // false.
    TekKvAnsweredRequest<TekMultiBlendRun> blend(TekMultiBlendRun::Key(), [](TekMultiBlendRun &) { return false; });
    EXPECT_FALSE(Engine.BlendMultiFillEditNodeChanges(*grid, S, L));
    EXPECT_EQ(0, L.Count());
    EXPECT_EQ(3, Engine.SampleFactor());
    // Now the request is accepted with a factor of 2. All 32 nodes are changed, and the factor is
    // back at 3 afterwards, just as when the run is passed in directly.
    blend.Answer = [](TekMultiBlendRun &ARun) {
        ARun.SampleFactor = 2;
        return true;
    };
    S.Algorithm = TekGridEditAlgorithm::geaBlendMultiple;
    EXPECT_TRUE(Engine.BlendMultiFillEditNodeChanges(*grid, S, L));
    EXPECT_EQ(32, L.Count());
    EXPECT_EQ(3, Engine.SampleFactor());
}

// ---- digitized and profile polygons ----

TEST_F(GridEditorFillsTest, DigitizedPolygonSelectsWholeColumns)
{
    auto grid = Make3D(10, 10, 3, 10, 2);
    S.Geometry = TekGridEditGeometry::gegPolyHori;
    S.Algorithm = TekGridEditAlgorithm::geaAddValue;
    S.AddValue = 1;
    // The second polygon reaches outside the grid on two sides. The third has only two points, and
    // the nodes at (10, 10) to (60, 60) lie exactly on its line, so fill and PointInPolygon have
    // to agree about them. The fourth has no points.
    std::vector<std::vector<std::pair<double, double>>> cases = {
        {{12, 12}, {71, 18}, {44, 83}},
        {{-20, -20}, {35, -20}, {35, 35}, {-20, 35}},
        {{5, 5}, {60, 60}}, // no area
        {},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SetGridEditDigitizedPoints([&, i] { return cases[i]; });
        // Each polygon starts with a fresh selection, otherwise marks of the previous one would
        // still count.
        Engine.SetOnOffGridFilled(false);
        Engine.FillEditNodeChanges(*grid, S, L);
        TCoordsDblXY poly;
        for (auto [x, y] : cases[i])
            poly.push_back({x, y});
        // Every layer is expected alike, since the polygon is drawn in plan view. Adding a value
        // gives a change of 1 whatever the node held. An empty outline is not handed to
        // PointInPolygon and expects no nodes.
        TChanges expected;
        for (int z = 0; z < 3; ++z)
            for (int y = 0; y < 10; ++y)
                for (int x = 0; x < 10; ++x)
                    if (!poly.empty() && PointInPolygon(TCoordDblXY{x * 10.0, y * 10.0}, poly))
                        expected[{x, y, z}] = 1;
        ExpectSame(expected, ToMap(L), "polygon " + std::to_string(i));
    }
    // Limits trim the columns vertically.
    SetGridEditDigitizedPoints([&] { return cases[0]; });
    S.ElevationBelowApply = true;
    S.ElevationBelow = 15; // layers 0 and 1 only
    Engine.FillEditNodeChanges(*grid, S, L);
    for (const auto &[k, v] : ToMap(L))
        EXPECT_LT(std::get<2>(k), 2);
    // The loop above also passes on an empty list, so this checks that the limit left something
    // over.
    EXPECT_FALSE(L.IsEmpty());
}

TEST_F(GridEditorFillsTest, DigitizedPolygonOnASurfaceUsesTheNodeValueAsZ)
{
    TGrid flat(TGridValueType::gvtDouble);
    flat.InitGrid(0, 0, 90, 90, 10, 10);
    // A 2D grid has no layers; the value of a node is its elevation. NodeZ is therefore 50, and
    // the preview is 50 + 2 = 52.
    flat.Fill(50);
    S.Geometry = TekGridEditGeometry::gegPolyHori;
    S.Algorithm = TekGridEditAlgorithm::geaAddValue;
    S.AddValue = 2;
    SetGridEditDigitizedPoints([] { return std::vector<std::pair<double, double>>{{-5, -5}, {25, -5}, {25, 15}}; });
    Engine.FillEditNodeChanges(flat, S, L);
    // Stops here if nothing was selected, as the loop would then check nothing.
    ASSERT_FALSE(L.IsEmpty());
    for (int i = 0; i < L.Count(); ++i) {
        EXPECT_DOUBLE_EQ(50, L.Items(i).NodeZ);
        EXPECT_DOUBLE_EQ(52, L.Items(i).NodeZPreview);
    }
}

namespace {

// A profile chart that marks a fixed band of nodes.
class FakeChart : public TekKvObject, public IekGridEditProfileChart
{
public:
    FakeChart() : TekKvObject(nullptr) {}
    QObject *CreateEditor() override { return nullptr; }
    bool Answer = true;
    // x 1..3, y 2 and z 0..1, both ends included: 3 * 1 * 2 = 6 nodes, the count the tests expect.
    TekGridIndexBox Band{1, 3, 2, 2, 0, 1};
    // Writes 1 into the band and reports its box. It only sets marks and never clears any, and a
    // refusal leaves both arguments untouched.
    bool Mark(TGrid &AOnOff, TekGridIndexBox &ABox)
    {
        if (!Answer)
            return false;
        for (int z = Band.StartZ; z <= Band.StopZ; ++z)
            for (int y = Band.StartY; y <= Band.StopY; ++y)
                for (int x = Band.StartX; x <= Band.StopX; ++x)
                    AOnOff.SetValue(x, y, z, 1);
        ABox = Band;
        return true;
    }
    // Profile and polygon requests get the same band, so the tests show that the marked nodes are
    // used but not which of the two calls was made.
    bool GetGrid3DProfile(const TGrid &, TGrid &AOnOff, TekGridIndexBox &ABox) override { return Mark(AOnOff, ABox); }
    bool GetGrid3DPolygon(const TGrid &, TGrid &AOnOff, TekGridIndexBox &ABox) override { return Mark(AOnOff, ABox); }
    int GetPolygonPointCount() const override { return 4; }
};

class FakeGrid3D : public TekKvObject, public IekGridEditSourceGrid3D
{
public:
    explicit FakeGrid3D(std::unique_ptr<TGrid> AGrid) : TekKvObject(nullptr), G(std::move(AGrid)) {}
    QObject *CreateEditor() override { return nullptr; }
    std::unique_ptr<TGrid> G;
    const TGrid *EditSourceGrid() const override { return G.get(); }
    // The node's own value stands for the mean around it.
    bool NodeIsVisibleAveraged(double AE, double AN, double AZ, double AMin, double AMax, bool AUpper,
                               bool ALower) const override
    {
        // Turns the coordinates into node indexes first. A blank value is never visible. Both
        // limits are strict, and with neither switched on the answer is false: 50 passes limits of
        // 0 and 100, while 0 and 100 themselves do not.
        const double v = G->GetValue(G->GetValueColumn(AE), G->GetValueRow(AN), G->GetValueLayer(AZ));
        if (G->IsBlankValue(v))
            return false;
        if (AUpper && ALower)
            return AMin < v && v < AMax;
        return AUpper ? v < AMax : (ALower && AMin < v);
    }
};

} // namespace

TEST_F(GridEditorFillsTest, ProfilePolygonEditsTheMarkedNodes)
{
    auto grid = Make3D(6, 6, 3, 10, 0);
    FakeChart chart;
    FakeGrid3D profile(Make3D(2, 2, 2, 10, 0)); // any object stands for the profile
    S.Geometry = TekGridEditGeometry::gegPolyVert;
    S.Algorithm = TekGridEditAlgorithm::geaAddValue;
    S.AddValue = 1;
    S.EditedProfileChart = &chart;
    // A chart alone is not enough: as long as no profile is set, nothing is selected.
    Engine.FillEditNodeChanges(*grid, S, L);
    EXPECT_EQ(0, L.Count()); // no profile
    S.EditedProfile = &profile;
    Engine.FillEditNodeChanges(*grid, S, L);
    EXPECT_EQ(6, L.Count());
    // The chart now refuses. The six nodes of the previous fill must not come back, neither from
    // the list nor from old marks.
    chart.Answer = false;
    Engine.FillEditNodeChanges(*grid, S, L);
    EXPECT_EQ(0, L.Count());
}

// ---- eye dropper ----

TEST_F(GridEditorFillsTest, EyeDropperSelectsByValue)
{
    // Source values: x + 10 y + 100 z on a 5 x 5 x 2 grid.
    auto src = Make3D(5, 5, 2, 10, 0);
    // The value spells out the node: 112 is x = 2, y = 1, z = 1. An expected set can so be written
    // as a condition on the value alone. The range 12..33, for example, holds 12..14, 20..24 and
    // 30..33, twelve nodes in layer 0.
    for (int z = 0; z < 2; ++z)
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
                src->SetValue(x, y, z, x + 10 * y + 100 * z);
    FakeGrid3D source(std::move(src));
    // The edited grid is separate from the source and holds only zeros, so a selection made from
    // its values instead of the source's would be noticed.
    auto grid = Make3D(5, 5, 2, 10, 0);
    S.Geometry = TekGridEditGeometry::gegEyeDropper;
    S.Algorithm = TekGridEditAlgorithm::geaAddValue;
    S.AddValue = 1;
    S.EyeDropSettings.SrcGrid3D = &source;
    auto value = [&](const TKey &k) { return std::get<0>(k) + 10 * std::get<1>(k) + 100 * std::get<2>(k); };
    // Mode 1 takes every node in the range and ignores the seed, mode 2 grows from the seed, and
    // mode 0 selects nothing even though the range holds all values. Both ends of the range belong
    // to it.
    struct Case
    {
        const char *Name;
        int Mode, Grow;
        double Min, Max;
        int SeedX, SeedY, SeedZ;
        std::function<bool(const TKey &)> Expected;
    } cases[] = {
        {"all in range", 1, 0, 12, 33, 0, 0, 0, [&](const TKey &k) { return value(k) >= 12 && value(k) <= 33; }},
        // Seed 0 is outside [3, 4] but selected; growth by faces reaches
        // x = 3, 4 only through x = 1, 2, which are outside: the seed alone.
        {"grow from an outside seed", 2, 0, 3, 4, 0, 0, 0, [&](const TKey &k) { return value(k) == 0; }},
        // Range [0, 3]: row y = 0 of layer 0, x = 0..3.
        {"grow by faces", 2, 0, 0, 3, 0, 0, 0, [&](const TKey &k) { return value(k) <= 3; }},
        // Range 100..144 selects the top layer; from a seed in layer 1.
        {"grow with corners", 2, 2, 100, 144, 2, 2, 1, [&](const TKey &k) { return value(k) >= 100; }},
        {"nothing", 0, 0, 0, 1000, 0, 0, 0, [](const TKey &) { return false; }},
    };
    for (const Case &c : cases) {
        S.EyeDropSettings.EyeDropMode = c.Mode;
        S.EyeDropSettings.GrowMode = c.Grow;
        S.EyeDropSettings.ValueMin = c.Min;
        S.EyeDropSettings.ValueMax = c.Max;
        S.EyeDropSettings.SeedIndexX = c.SeedX;
        S.EyeDropSettings.SeedIndexY = c.SeedY;
        S.EyeDropSettings.SeedIndexZ = c.SeedZ;
        // Needed between cases, since with true the fill would keep the previous case's selection,
        // as the end of this test shows.
        Engine.SetOnOffGridFilled(false);
        Engine.FillEditNodeChanges(*grid, S, L);
        TChanges expected;
        for (int z = 0; z < 2; ++z)
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 5; ++x)
                    if (c.Expected({x, y, z}))
                        expected[{x, y, z}] = 1;
        ExpectSame(expected, ToMap(L), c.Name);
    }
    // Reused for a linked grid: the selection stands, the settings' range
    // is not applied again.
    S.EyeDropSettings.EyeDropMode = 1;
    S.EyeDropSettings.ValueMin = 12;
    S.EyeDropSettings.ValueMax = 33;
    Engine.SetOnOffGridFilled(false);
    Engine.FillEditNodeChanges(*grid, S, L);
    const TChanges first = ToMap(L);
    // Wide enough to take all 50 nodes if it were applied, so the comparison with the first
    // selection can only succeed when the marks are reused.
    S.EyeDropSettings.ValueMin = 0;
    S.EyeDropSettings.ValueMax = 1000;
    Engine.SetOnOffGridFilled(true);
    Engine.FillEditNodeChanges(*grid, S, L);
    ExpectSame(first, ToMap(L), "reused selection");
}

TEST_F(GridEditorFillsTest, EyeDropperAlongAProfileKeepsToItsBand)
{
    // The source is 7 everywhere and the range is 0..10, so the value test excludes no node and
    // any restriction comes from the band.
    auto src = Make3D(6, 6, 3, 10, 7);
    FakeGrid3D source(std::move(src));
    FakeChart chart;
    FakeGrid3D profile(Make3D(2, 2, 2, 10, 0));
    auto grid = Make3D(6, 6, 3, 10, 0);
    S.Geometry = TekGridEditGeometry::gegEyeDropper;
    S.Algorithm = TekGridEditAlgorithm::geaAddValue;
    S.EyeDropSettings.SrcGrid3D = &source;
    S.EyeDropSettings.EyeDropMode = 1;
    S.EyeDropSettings.ValueMin = 0;
    S.EyeDropSettings.ValueMax = 10;
    S.EditedProfile = &profile;
    S.EditedProfileChart = &chart;
    Engine.FillEditNodeChanges(*grid, S, L);
    EXPECT_EQ(6, L.Count()); // x 1..3, y 2, z 0..1
    for (const auto &[k, v] : ToMap(L)) {
        EXPECT_EQ(2, std::get<1>(k));
        EXPECT_LE(std::get<2>(k), 1);
    }
    // The profile and chart stay set; switching this off is enough to drop the band, and all 6 * 6
    // * 3 = 108 nodes are selected.
    S.EyeDropSettings.UseProfile = false;
    Engine.FillEditNodeChanges(*grid, S, L);
    EXPECT_EQ(108, L.Count());
    // A source of other node counts is refused.
    FakeGrid3D other(Make3D(5, 6, 3, 10, 7));
    S.EyeDropSettings.SrcGrid3D = &other;
    Engine.FillEditNodeChanges(*grid, S, L);
    EXPECT_EQ(0, L.Count());
}

// ---- 3D-grid mask ----

TEST_F(GridEditorFillsTest, GridMaskSelectsByTheSourceValueLimits)
{
    // Columns 0, 1 and 2 hold 0, 50 and 100, and column 3 is blank. The limits used below are
    // exactly 0 and 100, so treating a limit as inclusive would add column 0 or 2 and fail a case.
    auto src = Make3D(4, 4, 2, 10, 0);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y)
            for (int z = 0; z < 2; ++z)
                src->SetValue(x, y, z, x == 3 ? src->BlankValue() : 50.0 * x);
    FakeGrid3D source(std::move(src));
    auto grid = Make3D(4, 4, 2, 10, 1);
    S.Geometry = TekGridEditGeometry::geg3DGrid;
    S.Algorithm = TekGridEditAlgorithm::geaAddValue;
    S.AddValue = 1;
    S.Grid3DSettings.SrcObject = &source;
    struct Case
    {
        bool Upper, Lower;
        double UpperValue, LowerValue;
        std::vector<int> Columns; // x of the selected nodes
    } cases[] = {
        {false, false, 100, 0, {}},
        {true, false, 100, 0, {0, 1}}, // below 100; blank column 3 never
        {false, true, 0, 0, {1, 2}},   // above 0
        {true, true, 100, 0, {1}},     // strictly between
    };
    // With neither limit switched on the mask selects nothing at all, rather than everything.
    for (const Case &c : cases) {
        S.Grid3DSettings.UseUpperLimit = c.Upper;
        S.Grid3DSettings.UseLowerLimit = c.Lower;
        S.Grid3DSettings.UpperLimitValue = c.UpperValue;
        S.Grid3DSettings.LowerLimitValue = c.LowerValue;
        Engine.FillEditNodeChanges(*grid, S, L);
        TChanges expected;
        for (int x : c.Columns)
            for (int y = 0; y < 4; ++y)
                for (int z = 0; z < 2; ++z)
                    expected[{x, y, z}] = 1;
        ExpectSame(expected, ToMap(L), "limits " + std::to_string(c.Upper) + std::to_string(c.Lower));
    }
}
