// Point sets, 3D grids and voxel models in the profile chart: points placed
// at their distance and elevation within the buffer, a 3D grid's cells equal
// to the grid's values along the line through its colour scale, and the
// voxels cut by the profile equal to a plain walk over every voxel.
#include "ProfileSceneFixture.h"
#include "VoxelsTestSupport.h"

#include "kvGrid3D.h"
#include "kvCylinders.h"
#include "kvProfileChartCore.h"
#include "kvProfileSeriesCylinderZ.h"
#include "kvProfileSeriesGrid3D.h"
#include "kvProfileSeriesPoints.h"
#include "kvProfileSeriesVoxels.h"
#include "kvVoxels.h"
#include "kvXYZPoints.h"
#include "qmColorScale.h"
#include "qmVoxels.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

using namespace profiletest;

namespace {

// Looks up the chart's series builder for the object and casts it to the type the test expects.
// The result is null when the chart has no builder for the object or one of another type, so the
// tests assert on it before using it. Call it after UpdateProfile().
template <class T> T *BuilderOf(TekKvProfileChartCore &AChart, const TekKvObject *AObject)
{
    return dynamic_cast<T *>(AChart.FindProfileSeries(AObject));
}

// The point is created by the set but not yet stored in it; the tests collect such points and hand
// them over with SetPoints(). The elevation goes in twice, as the double and as the float original
// elevation.
TekXYZPoint MakePoint(const TekKvXYZPoints &ASet, const QString &AID, double AE, double AN, double AZ)
{
    TekXYZPoint p = ASet.CreatePoint();
    p.IDStr = AID;
    p.Easting = AE;
    p.Northing = AN;
    p.Elevation = AZ;
    p.OrigElevation = float(AZ);
    return p;
}

// The polygon's centre and half sizes.
struct Box
{
    // X is a distance along the profile and Z an elevation; both halves are measured parallel to
    // the axes.
    double X, Z, HalfW, HalfH;
};

// Takes the extremes over the vertices, so neither their order nor a repeated closing vertex
// matters. A polygon without vertices would give a NaN centre, because the limits start at
// opposite infinities.
Box BoxOf(const TekChartSeriesPolygons &ASeries, int AIndex)
{
    double minX = INFINITY, maxX = -INFINITY, minZ = INFINITY, maxZ = -INFINITY;
    for (int v = 0; v < ASeries.VertexCount(AIndex); ++v) {
        minX = std::min(minX, ASeries.VertexX(AIndex, v));
        maxX = std::max(maxX, ASeries.VertexX(AIndex, v));
        minZ = std::min(minZ, ASeries.VertexY(AIndex, v));
        maxZ = std::max(maxZ, ASeries.VertexY(AIndex, v));
    }
    return Box{(minX + maxX) / 2, (minZ + maxZ) / 2, (maxX - minX) / 2, (maxZ - minZ) / 2};
}

} // namespace

// ---- point sets ---------------------------------------------------------------------------

TEST(ProfilePoints, PointsWithinTheBufferLieAtTheirDistanceAndElevation)
{
    ProfileScene s; // profile (100,100) -> (700,100) -> (700,400), default buffer 200
    auto *set = new TekKvXYZPoints(s.fx.RootObject);
    set->SetSilentDisplayName(QStringLiteral("Samples"));
    s.fx.RootObject->AddChild(set);
    struct Case
    {
        // X and ProjDist are read only for the cases with Shown set; the others leave them at 0.
        const char *ID;
        double E, N, Z;
        bool Hidden;
        bool Shown;
        double X, ProjDist;
    };
    // Worked out by hand from the profile. (720, 300) lies 200 up the second segment, so its
    // distance is 600 + 200 = 800. (720, 80) projects onto neither segment and takes the bend's
    // distance 600, with an offset of hypot(20, 20) = 28.2843. (50, 100) is only 50 from the first
    // node, yet it is left out: the band does not reach round the profile's start as it does round
    // the bend.
    const Case cases[] = {
        {"left of the first", 300, 150, 80, false, true, 200, -50},
        {"right of the first", 300, 40, 70, false, true, 200, 60},
        {"beside the second", 720, 300, 60, false, true, 800, 20},
        {"outside the bend", 720, 80, 40, false, true, 600, 28.2843},
        {"just inside the buffer", 400, 299.5, 10, false, true, 300, -199.5},
        {"just outside the buffer", 400, 300.5, 10, false, false, 0, 0},
        {"far off", 300, 500, 70, false, false, 0, 0},
        {"before the first node", 50, 100, 5, false, false, 0, 0},
        {"hidden", 300, 150, 80, true, false, 0, 0},
    };
    // Points are added in the order of the cases, so point i of the set belongs to cases[i] in the
    // loops below.
    std::vector<TekXYZPoint> points;
    for (const Case &c : cases) {
        TekXYZPoint p = MakePoint(*set, QString::fromLatin1(c.ID), c.E, c.N, c.Z);
        p.ElevationSTD = 1.5;
        points.push_back(p);
    }
    // Visibility is set on the stored points after the move, since the local vector no longer
    // holds them, and before UpdateProfile() builds the series.
    set->SetPoints(std::move(points));
    for (int i = 0; i < set->PointCount(); ++i)
        set->Point(i).Visible = !cases[i].Hidden;

    TekKvProfileChartCore chart;
    chart.SetProfile(s.Profile);
    chart.UpdateProfile();
    auto *b = BuilderOf<TekKvProfileSeriesXYZPoints>(chart, set);
    ASSERT_NE(b, nullptr);
    TekChartSeriesXYZ *series = b->PointSeries();
    ASSERT_NE(series, nullptr);

    // Maps a point's index in the set to its value index in the series. The two differ, because
    // points outside the buffer and hidden ones have no value and the series need not keep the
    // set's order.
    std::map<int, int> valueOfPoint;
    for (int v = 0; v < series->Count(); ++v) {
        ASSERT_NE(series->GetXYZPoint(v), nullptr);
        valueOfPoint[series->XYZPointInfos()[std::size_t(v)].Index] = v;
    }
    int shown = 0;
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.ID);
        const auto it = valueOfPoint.find(i);
        // Presence has to agree in both directions: a shown point that is missing fails, and so
        // does a hidden or distant one that turns up.
        ASSERT_EQ(it != valueOfPoint.end(), c.Shown);
        if (!c.Shown)
            continue;
        ++shown;
        const int v = it->second;
        EXPECT_NEAR(series->XValue(v), c.X, 1e-9);
        EXPECT_DOUBLE_EQ(series->YValue(v), c.Z);
        // Compared without the sign, so the test does not fix which side of the profile counts as
        // negative. The tolerance is 1e-4 because the table holds 28.2843 for 28.28427...
        EXPECT_NEAR(std::abs(series->XYZPointInfos()[std::size_t(v)].ProjDist), std::abs(c.ProjDist), 1e-4);
        // Compared by address: the series must lead back to the set's own point, since clicks and
        // selection work on that object and not on a copy.
        EXPECT_EQ(series->GetXYZPoint(v), &set->Point(i));
    }
    // Catches a point that was added twice, which the map above would hide by keeping just the
    // later value.
    EXPECT_EQ(series->Count(), shown);
    // An index one past the end and a negative one both give null.
    EXPECT_EQ(series->GetXYZPoint(series->Count()), nullptr);
    EXPECT_EQ(series->GetXYZPoint(-1), nullptr);

    // The line and the error bars run in ascending distance, one value per point.
    TekChartSeriesXYZLine *line = b->LineSeries();
    // Gets its length from the point's ElevationSTD, set to 1.5 above, and must run in step with
    // the line, value for value.
    TekChartSeriesErrorBars *errors = b->ErrorSeries();
    ASSERT_NE(line, nullptr);
    ASSERT_NE(errors, nullptr);
    ASSERT_EQ(line->Count(), shown);
    ASSERT_EQ(errors->Count(), shown);
    // Equal neighbours are allowed, because the first two cases share the distance 200 on opposite
    // sides of the profile.
    for (int v = 1; v < line->Count(); ++v)
        EXPECT_LE(line->XValue(v - 1), line->XValue(v));
    for (int v = 0; v < errors->Count(); ++v) {
        EXPECT_DOUBLE_EQ(errors->XValue(v), line->XValue(v));
        EXPECT_DOUBLE_EQ(errors->ErrorValue(v), 1.5);
    }
    EXPECT_FALSE(line->Active); // off unless the set asks for it
    // The flag lives on the set and reaches the chart with the next UpdateSeries(). The line
    // series is fetched again afterwards, so the check does not depend on the earlier pointer
    // outliving the update.
    set->ProLineVisible = true;
    b->UpdateSeries();
    EXPECT_TRUE(b->LineSeries()->Active);
}

// In this chart the X axis runs along a segment square to the profile, with 0 where the two cross.
// The roles of the two offsets swap: what was the distance from the profile becomes the X value,
// and the offset along the profile becomes ProjDist.
TEST(ProfilePoints, TheOrthogonalChartCentresTheBandOnZero)
{
    ProfileScene s;
    auto *set = new TekKvXYZPoints(s.fx.RootObject);
    s.fx.RootObject->AddChild(set);
    std::vector<TekXYZPoint> points;
    // Against the crossing at (400, 100), this point is 10 along the profile, the next one 80
    // north on the orthogonal segment itself, and the third 70 along the profile.
    points.push_back(MakePoint(*set, QStringLiteral("on the line"), 410, 100, 12));
    points.push_back(MakePoint(*set, QStringLiteral("along it"), 400, 180, 13));
    points.push_back(MakePoint(*set, QStringLiteral("beyond the band"), 470, 100, 14));
    set->SetPoints(std::move(points));
    // The orthogonal segment crosses the first segment at (400, 100), 300 long.
    s.Profile->UpdateBufferInfos();
    // 150 to either side of the profile makes up the length of 300, so the point 80 north lies
    // within it.
    s.Profile->Settings().MaxBuffer = 150;
    s.Profile->SetOrthoPos(300);
    // With this band the point 10 off the orthogonal segment is kept and the one 70 off is
    // dropped. The settings are in place before UpdateProfile(), which builds the series from
    // them.
    s.Profile->SetOrthoBuffer(50);
    TekKvProfileChartCore chart;
    chart.SetOrthogonal(true);
    chart.SetProfile(s.Profile);
    chart.UpdateProfile();
    auto *b = BuilderOf<TekKvProfileSeriesXYZPoints>(chart, set);
    ASSERT_NE(b, nullptr);
    TekChartSeriesXYZ *series = b->PointSeries();
    ASSERT_EQ(series->Count(), 2);
    EXPECT_NEAR(series->XValue(0), 0, 1e-9);
    // 180 - 100 = 80. Which way the axis points is left open, hence the absolute value.
    EXPECT_NEAR(std::abs(series->XValue(1)), 80, 1e-9);
    EXPECT_NEAR(std::abs(series->XYZPointInfos()[0].ProjDist), 10, 1e-9);
}

// Follows a click from pixel to point: BelowUpdate() finds the series, the object and the value
// index under the mouse, and SeriesMouseDown() turns that index into the clicked point. The second
// half changes the selection and checks that colours change while the values stay.
TEST(ProfilePoints, ClicksFindThePointAndSelectionRecolours)
{
    ProfileScene s;
    auto *set = new TekKvXYZPoints(s.fx.RootObject);
    s.fx.RootObject->AddChild(set);
    set->PointColorMode = 1;
    set->PointColor = 0x0000FF;
    std::vector<TekXYZPoint> points;
    points.push_back(MakePoint(*set, QStringLiteral("A"), 300, 150, 80));
    points.push_back(MakePoint(*set, QStringLiteral("B"), 500, 120, 20));
    set->SetPoints(std::move(points));
    TekKvProfileChartCore chart;
    chart.SetProfile(s.Profile);
    chart.UpdateProfile();
    auto *b = BuilderOf<TekKvProfileSeriesXYZPoints>(chart, set);
    ASSERT_NE(b, nullptr);
    TekChartSeriesXYZ *series = b->PointSeries();
    ASSERT_EQ(series->Count(), 2);

    // Point B at (500, 120) lies at distance 400 and elevation 20. Those coordinates go through
    // the chart's own axis map, so the test does not depend on the chart's size or scale.
    const auto map = chart.AxisMapFor(series);
    ASSERT_TRUE(chart.BelowUpdate(int(map->XToPixel(400)), int(map->YToPixel(20))));
    EXPECT_EQ(chart.MouseProfileSeries(), b);
    EXPECT_EQ(chart.MouseObject, &set->Point(1));
    // Uses the value index left by BelowUpdate(), so it has to come after that call.
    b->SeriesMouseDown(series, chart.MouseValueIndex(), Qt::LeftButton, Qt::NoModifier, 0, 0);
    EXPECT_EQ(b->ClickedPoint, &set->Point(1));

    for (int v = 0; v < 2; ++v)
        EXPECT_EQ(series->ValueColorAt(v), 0x0000FF);
    // Selected points take the colour of the set's own edit settings.
    set->EditSettings().SelectedColor = 0x12AB34;
    // Setting the flag on the point does not by itself tell the chart; XYZSelectionChanged() makes
    // the builder colour the values again.
    set->Point(1).Selected = true;
    b->XYZSelectionChanged(set);
    EXPECT_EQ(series->ValueColorAt(0), 0x0000FF);
    EXPECT_EQ(series->ValueColorAt(1), 0x12AB34);
    EXPECT_EQ(series->Count(), 2); // recoloured, not rebuilt
    // Starting the editor gives the pointer outline the selection colour too.
    b->EditorStarting(set);
    EXPECT_EQ(series->PointerPenColor, 0x12AB34);
}

// Draws only the labels into an image and measures where the dark pixels fall, with a tolerance of
// 3 pixels because glyphs do not fill their text box exactly.
TEST(ProfilePoints, LabelsSitAtTheirOffsetFromThePoint)
{
    ProfileScene s;
    auto *set = new TekKvXYZPoints(s.fx.RootObject);
    s.fx.RootObject->AddChild(set);
    std::vector<TekXYZPoint> points;
    TekXYZPoint p = MakePoint(*set, QStringLiteral("A"), 400, 120, 50);
    // Wide capitals give a dark, compact box to measure.
    p.LabelText = QStringLiteral("MMMM");
    points.push_back(p);
    set->SetPoints(std::move(points));
    set->ProLabelVisible = true;
    set->ProLabelOffset = 10;
    set->ProLabelHeight = -14;
    set->ProLabelColor = 0;
    TekKvProfileChartCore chart;
    chart.SetProfile(s.Profile);
    chart.UpdateProfile();
    auto *b = BuilderOf<TekKvProfileSeriesXYZPoints>(chart, set);
    ASSERT_NE(b, nullptr);
    TekChartSeriesXYZ *series = b->PointSeries();
    ASSERT_EQ(series->Count(), 1);
    // A map of its own with one pixel per unit of distance and two per unit of elevation. The
    // point at distance 300 and elevation 50 comes out near pixel (300, 200), well away from the
    // image's edges.
    const TekLinearAxisMap map(QRect(0, 0, 900, 400), 0, 900, -50, 150);
    const int px = int(std::lround(map.XToPixel(300))), py = int(std::lround(map.YToPixel(50)));

    // The dark pixels' box of the label alone.
    auto labelBox = [&](TekXYZLabelOffsetDir ADir) {
        // Set on the point set and drawn at once without UpdateSeries(), so AfterDrawValues() has
        // to read the label settings from the set at drawing time. The last check relies on the
        // same for ProLabelVisible.
        set->ProLabelOffsetDir = ADir;
        QImage img(900, 400, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            // The painter ends with this inner scope, so the drawing is finished before the pixels
            // are read.
            QPainter painter(&img);
            series->AfterDrawValues(painter, map);
        }
        // Starts as a null rectangle and grows by one pixel at a time. With nothing dark drawn it
        // stays empty, which is what the hidden-label check looks for.
        QRect box;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qGray(img.pixel(x, y)) < 128)
                    box |= QRect(x, y, 1, 1);
        return box;
    };
    const QRect left = labelBox(TekXYZLabelOffsetDir::podLeft);
    ASSERT_FALSE(left.isEmpty());
    EXPECT_NEAR(left.right(), px - 10, 3); // ends the offset left of the point
    // The label's box must straddle the point's pixel row, as the horizontal directions shift it
    // sideways only.
    EXPECT_LT(left.top(), py);
    EXPECT_GT(left.bottom(), py);
    const QRect right = labelBox(TekXYZLabelOffsetDir::podRight);
    EXPECT_NEAR(right.left(), px + 10, 3);
    const QRect up = labelBox(TekXYZLabelOffsetDir::podUp);
    // The limit is the bottom edge of a label whose centre sits 10 pixels above the point, plus
    // the tolerance; a label standing wholly above the offset passes as well.
    EXPECT_LT(up.bottom(), py - 10 + up.height() / 2 + 3);
    EXPECT_NEAR((up.left() + up.right()) / 2.0, px, 3); // centred above the point
    set->ProLabelVisible = false;
    EXPECT_TRUE(labelBox(TekXYZLabelOffsetDir::podLeft).isEmpty());
}

// ---- 3D grids -----------------------------------------------------------------------------

namespace {

// A 3D grid over the profile scene: 0..1000 east, 0..600 north, -40..60 up,
// spacings 10, 10, 5; value i + 2j + 3k, blank where (i + j + k) % 13 == 0.
constexpr int kNx = 101, kNy = 61, kNz = 21;

// One step along any axis changes the sum by 1, so blanks move from column to column and layer to
// layer. Node (11, 10, 5), for example, sums to 26 and is blank.
bool GridBlank(int i, int j, int k)
{
    return (i + j + k) % 13 == 0;
}

// A step of one node changes the value by 1, 2 or 3 depending on the axis, so reading a
// neighbouring node shows up as a wrong colour. The largest value is 100 + 120 + 60 = 280, at the
// last node.
double GridValue(int i, int j, int k)
{
    return i + 2.0 * j + 3.0 * k;
}

std::unique_ptr<TGrid> VolumeGrid()
{
    auto g = std::make_unique<TGrid>(TGridValueType::gvtSingle);
    g->InitGrid(0, 0, -40, 1000, 600, 60, kNx, kNy, kNz, TGridValueType::gvtSingle);
    for (int k = 0; k < kNz; ++k)
        for (int j = 0; j < kNy; ++j)
            for (int i = 0; i < kNx; ++i) {
                if (GridBlank(i, j, k))
                    g->SetValueBlank(i, j, k);
                else
                    g->SetValue(i, j, k, GridValue(i, j, k));
            }
    g->UpdateValueProperties();
    return g;
}

// The node nearest to a position (cells are centred on the nodes).
int NodeIndex(double AValue, double AMin, double ASpacing)
{
    // A position halfway between two nodes goes to the upper one: 105 with spacing 10 gives
    // floor(10.5 + 0.5) = 11. The result is not clipped to the grid, so callers must pass
    // positions within it.
    return int(std::floor((AValue - AMin) / ASpacing + 0.5));
}

} // namespace

// Compares the cells with an independent walk over the profile by place, layer and colour, then
// draws them and samples the image.
TEST(ProfileGrid3D, CellsShowTheGridValuesAlongTheLineThroughTheColourScale)
{
    ProfileScene s;
    auto *grid = new TekKvGrid3D(s.fx.RootObject);
    grid->SetSilentDisplayName(QStringLiteral("Volume"));
    s.fx.RootObject->AddChild(grid);
    grid->SetGrid(VolumeGrid());
    grid->ColorModeNodePoints = TekKvGrid3DColorMode::gcmColorScale;
    // Fitted to the full range 0..280, so different node values are spread over the whole scale
    // instead of being clamped at its ends.
    grid->ColorScale()->FitToMinMax(0, GridValue(kNx - 1, kNy - 1, kNz - 1));
    TekKvProfileChartCore chart;
    chart.SetProfile(s.Profile);
    chart.UpdateProfile();
    auto *b = BuilderOf<TekKvProfileSeriesGrid3D>(chart, grid);
    ASSERT_NE(b, nullptr);
    TekChartSeriesGrid3D *cells = b->CellSeries();
    ASSERT_NE(cells, nullptr);

    // The walk: along the first segment (600 long) 61 steps from distance 5,
    // the last one half a step past its end; along the second (300 long) 31
    // steps from 605. In every layer the nearest node's value, when not
    // blank, gives one cell in the colour of that value.
    std::multimap<std::pair<long, int>, TColor> expected; // (distance in tenths, layer)
    // Distances are stored as whole tenths, so rounding noise cannot separate equal places. A
    // multimap is needed because both segments have a step at 605: the first ends at (705, 100),
    // nearest node (71, 10), and the second starts at (700, 105), nearest node (70, 11).
    auto walk = [&](double AE0, double AN0, double ADE, double ADN, double AX0, int ASteps) {
        for (int st = 0; st < ASteps; ++st) {
            const double e = AE0 + ADE * st, n = AN0 + ADN * st, x = AX0 + 10.0 * st;
            for (int k = 0; k < kNz; ++k) {
                const int i = NodeIndex(e, 0, 10), j = NodeIndex(n, 0, 10);
                if (GridBlank(i, j, k))
                    continue;
                expected.insert({{std::lround(x * 10), k}, grid->ColorScale()->GetColor(GridValue(i, j, k))});
            }
        }
    };
    walk(105, 100, 10, 0, 5, 61);
    walk(700, 105, 0, 10, 605, 31);
    ASSERT_EQ(cells->Count(), int(expected.size()));
    for (int c = 0; c < cells->Count(); ++c) {
        const Box box = BoxOf(*cells, c);
        // Half the spacing plus a 25th of it, 5 + 0.4 = 5.4. Neighbouring cells therefore overlap
        // by 0.8 along the distance.
        EXPECT_NEAR(box.HalfW, 10.0 / 2 + 10.0 / 25, 1e-9);
        EXPECT_NEAR(box.HalfH, 2.5, 1e-9);
        const int k = NodeIndex(box.Z, -40, 5);
        // The layer index was rounded from the centre; this makes sure that the centre really lies
        // on the layer and was not just near it.
        EXPECT_NEAR(box.Z, -40 + 5.0 * k, 1e-9);
        auto [lo, hi] = expected.equal_range({std::lround(box.X * 10), k});
        // At the bend two entries can share place and layer, so the colour tells them apart.
        auto it = std::find_if(lo, hi, [&](const auto &AEntry) { return AEntry.second == cells->PolygonColor(c); });
        ASSERT_NE(it, hi) << "no grid value of this colour at " << box.X << ", " << box.Z;
        // Taking out the matched entry keeps a second cell from matching it again. With the equal
        // counts above and the empty map below, cells and expected entries pair off one to one.
        // The assertion before this line keeps the end of the range from being erased.
        expected.erase(it);
    }
    EXPECT_TRUE(expected.empty());

    // Drawn: the pixel at each cell's centre has the cell's colour.
    QImage img(1000, 400, QImage::Format_RGB32);
    img.fill(Qt::white);
    // One pixel per unit of distance and 3.3 per unit of elevation, so a cell covers roughly 11 by
    // 17 pixels and its centre lies clear of the neighbours' overlap.
    const TekLinearAxisMap map(QRect(0, 0, 1000, 400), 0, 1000, -50, 70);
    {
        QPainter p(&img);
        cells->DrawValues(p, map);
    }
    // A sample of one cell in seven.
    for (int c = 0; c < cells->Count(); c += 7) {
        const Box box = BoxOf(*cells, c);
        if (std::abs(box.X - 605) < 1)
            continue; // the two segments' cells at the bend overlap
        const QColor want = kv::toQColor(cells->PolygonColor(c));
        EXPECT_EQ(img.pixelColor(int(map.XToPixel(box.X)), int(map.YToPixel(box.Z))), want)
            << "cell at " << box.X << ", " << box.Z;
    }
}

TEST(ProfileGrid3D, FillAndLimitsShapeTheCells)
{
    ProfileScene s;
    auto *grid = new TekKvGrid3D(s.fx.RootObject);
    s.fx.RootObject->AddChild(grid);
    grid->SetGrid(VolumeGrid());
    TekKvProfileChartCore chart;
    chart.SetProfile(s.Profile);
    chart.UpdateProfile();
    auto *b = BuilderOf<TekKvProfileSeriesGrid3D>(chart, grid);
    ASSERT_NE(b, nullptr);
    // The number of cells at the default fill and without limits, against which the cases are
    // measured.
    const int all = b->CellSeries()->Count();
    ASSERT_GT(all, 0);

    struct Case
    {
        const char *Name;
        double Fill;
        bool Limit;
        double HalfW, HalfH;
    };
    // Fill scales both half sizes, 5.4 to 2.7 and 2.5 to 1.25 at 50 percent, and leaves the number
    // of cells alone. The value limits do the opposite.
    const Case cases[] = {
        {"full", 100, false, 5.4, 2.5},
        {"half", 50, false, 2.7, 1.25},
        {"value range", 100, true, 5.4, 2.5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case sets the fill and the limits in full, so nothing carries over from the case
        // before it.
        grid->ProPercentFill = c.Fill;
        grid->LimitsValuesActive = c.Limit;
        grid->LimitsValueMin = 0;
        grid->LimitsValueMax = 100;
        // Changed display settings need just this rebuild of the series; the profile itself is
        // unchanged.
        b->UpdateSeries();
        TekChartSeriesGrid3D *cells = b->CellSeries();
        ASSERT_GT(cells->Count(), 0);
        for (int i = 0; i < cells->Count(); ++i) {
            const Box box = BoxOf(*cells, i);
            ASSERT_NEAR(box.HalfW, c.HalfW, 1e-9);
            ASSERT_NEAR(box.HalfH, c.HalfH, 1e-9);
        }
        if (c.Limit) {
            EXPECT_LT(cells->Count(), all);
            for (int i = 0; i < cells->Count(); ++i) {
                const Box box = BoxOf(*cells, i);
                // PositionAt() puts distance 605 on the second segment, so the first segment's
                // cell at (705, 100) would be checked against the wrong node.
                if (std::abs(box.X - 605) < 1)
                    continue; // two cells at the bend: one past the first segment's end
                double e = 0, n = 0;
                PositionAt(box.X, e, n);
                // Recomputes the value from the cell's centre. At distance 5 in the lowest layer
                // this is node (11, 10, 0) with 11 + 20 = 31, which stays; node (70, 10, 20) has
                // 150 and must be gone. Only the upper limit is checked, as no value here is below
                // 0.
                const double v = GridValue(NodeIndex(e, 0, 10), NodeIndex(n, 0, 10), NodeIndex(box.Z, -40, 5));
                EXPECT_LE(v, 100 + 1e-6);
            }
        } else
            EXPECT_EQ(cells->Count(), all);
    }
}

// Covers the two grids in which a spacing cannot be derived from neighbouring nodes: a single
// layer, then a single column.
TEST(ProfileGrid3D, OneLayerOrOneColumnIsGuarded)
{
    ProfileScene s;
    auto *grid = new TekKvGrid3D(s.fx.RootObject);
    s.fx.RootObject->AddChild(grid);
    auto g = std::make_unique<TGrid>(TGridValueType::gvtSingle);
    // The lowest and highest elevation are both 20 with one layer, so a layer spacing computed as
    // range over intervals would be 0 / 0.
    g->InitGrid(0, 0, 20, 1000, 600, 20, kNx, kNy, 1, TGridValueType::gvtSingle);
    for (int j = 0; j < kNy; ++j)
        for (int i = 0; i < kNx; ++i)
            g->SetValue(i, j, 0, 7);
    g->UpdateValueProperties();
    grid->SetGrid(std::move(g));
    TekKvProfileChartCore chart;
    chart.SetProfile(s.Profile);
    chart.UpdateProfile();
    auto *b = BuilderOf<TekKvProfileSeriesGrid3D>(chart, grid);
    ASSERT_NE(b, nullptr);
    TekChartSeriesGrid3D *cells = b->CellSeries();
    // No node is blank and there is one layer, so each step of the walk along the two segments
    // gives exactly one cell.
    ASSERT_EQ(cells->Count(), 61 + 31);
    for (int i = 0; i < cells->Count(); ++i) {
        const Box box = BoxOf(*cells, i);
        EXPECT_DOUBLE_EQ(box.Z, 20);
        // The height given to a lone layer is left open; it must be a positive finite number so
        // that the cell can be drawn.
        EXPECT_TRUE(std::isfinite(box.HalfH) && box.HalfH > 0);
    }

    // One column: no X spacing, no cells and no endless loop.
    auto column = std::make_unique<TGrid>(TGridValueType::gvtSingle);
    // The column stands at (300, 100), on the first segment, so the missing cells cannot be put
    // down to its lying off the profile.
    column->InitGrid(300, 100, 0, 300, 100, 50, 1, 1, 11, TGridValueType::gvtSingle);
    for (int k = 0; k < 11; ++k)
        column->SetValue(0, 0, k, k);
    column->UpdateValueProperties();
    grid->SetGrid(std::move(column));
    // The builder stays the same while SetGrid() replaces the grid beneath it, so the update has
    // to work from the object's present grid.
    b->UpdateSeries();
    EXPECT_EQ(b->CellSeries()->Count(), 0);
}

// Checks the marking used to select grid nodes from the chart: first the whole band along the
// profile, then a polygon within it, then no polygon. The calls set the taken nodes to 1 and
// return the index box to look in.
TEST(ProfileGrid3D, TheProfileBandMarksCellsWhoseCentreProjectsOntoTheSegment)
{
    ProfileScene s;
    auto *grid = new TekKvGrid3D(s.fx.RootObject);
    s.fx.RootObject->AddChild(grid);
    grid->SetGrid(VolumeGrid());
    // One straight segment in place of the scene's bent profile, so the expected band reduces to a
    // range in easting and one in northing.
    TqmCoords nodes;
    nodes.AddNew(100, 100, 0);
    nodes.AddNew(700, 100, 0);
    s.Profile->SetNodes(nodes);
    TekKvProfileChartCore chart;
    chart.SetProfile(s.Profile);
    chart.UpdateProfile();
    auto *b = BuilderOf<TekKvProfileSeriesGrid3D>(chart, grid);
    ASSERT_NE(b, nullptr);
    const TGrid &g = *grid->Grid();
    TGrid marks(TGridValueType::gvtSingle);
    // Built with the grid's own limits and node counts, so an index means the same node in both
    // grids.
    marks.InitGrid(g.MinX(), g.MinY(), g.MinZ(), g.MaxX(), g.MaxY(), g.MaxZ(), kNx, kNy, kNz,
                   TGridValueType::gvtSingle);
    // Starts from 0 throughout, because the comparison below covers the nodes outside the box as
    // well.
    for (int k = 0; k < kNz; ++k)
        for (int j = 0; j < kNy; ++j)
            for (int i = 0; i < kNx; ++i)
                marks.SetValue(i, j, k, 0);
    int x0, x1, y0, y1, z0, z1;
    ASSERT_TRUE(b->GetGrid3DProfile(&marks, x0, x1, y0, y1, z0, z1));
    // The box: the nodes widened by the default buffer of 200, clipped to the grid.
    EXPECT_EQ(x0, 0);
    // 700 + 200 = 900, which is node 90; on the west side 100 - 200 falls off the grid and is
    // clipped to 0.
    EXPECT_EQ(x1, 90);
    EXPECT_EQ(y0, 0);
    // 100 + 200 = 300 gives row 30. That row is exactly 200 from the profile and is not marked, so
    // the box can be larger than the marked band.
    EXPECT_EQ(y1, 30);
    for (int k = 0; k < kNz; ++k)
        for (int j = 0; j < kNy; ++j)
            for (int i = 0; i < kNx; ++i) {
                const double x = i * 10.0, y = j * 10.0, z = -40 + 5.0 * k;
                // The half unit at either end allows for rounding; with nodes every 10 it selects
                // the same columns as 100..700. The elevations -50 and 150 are the profile's
                // bottom and top, which enclose the whole grid here.
                const bool in =
                    x >= 99.5 && x <= 700.5 && std::abs(y - 100) < 200 && z >= -50 && z <= 150 && k >= z0 && k <= z1;
                ASSERT_EQ(marks.GetValue(i, j, k) == 1.0, in) << i << "," << j << "," << k;
            }

    // A polygon in the profile: only the cells inside it.
    TqmCoords polygon;
    // The polygon is given in chart coordinates: X holds the distance, Z the elevation, and the
    // middle value is 0. Its edges run between nodes (103 and 197 against steps of 10, -11 and 12
    // against steps of 5), so the result does not depend on how a node on an edge is treated.
    polygon.AddNew(103, 0, -11);
    polygon.AddNew(197, 0, -11);
    polygon.AddNew(197, 0, 12);
    polygon.AddNew(103, 0, 12);
    // Cleared again, since marks left from the band would otherwise be counted as the polygon's.
    for (int k = 0; k < kNz; ++k)
        for (int j = 0; j < kNy; ++j)
            for (int i = 0; i < kNx; ++i)
                marks.SetValue(i, j, k, 0);
    ASSERT_TRUE(b->GetGrid3DPolygon(grid->Grid(), &marks, &polygon, x0, x1, y0, y1, z0, z1));
    EXPECT_EQ(z0, 6); // the layers of -11 .. 12
    EXPECT_EQ(z1, 10);
    int marked = 0;
    for (int k = 0; k < kNz; ++k)
        for (int j = 0; j < kNy; ++j)
            for (int i = 0; i < kNx; ++i)
                if (marks.GetValue(i, j, k) == 1.0) {
                    ++marked;
                    // The profile starts at easting 100 and runs due east, so the distance is the
                    // easting less 100.
                    const double d = i * 10.0 - 100, z = -40 + 5.0 * k;
                    EXPECT_TRUE(d > 103 && d < 197 && z > -11 && z < 12) << i << "," << j << "," << k;
                }
    EXPECT_EQ(marked, 9 * 5 * 30); // distances 110..190, five layers, rows 0..29 within the buffer
    // Without a polygon nothing is marked, and the box still comes back.
    for (int k = 0; k < kNz; ++k)
        for (int j = 0; j < kNy; ++j)
            for (int i = 0; i < kNx; ++i)
                marks.SetValue(i, j, k, 0);
    ASSERT_TRUE(b->GetGrid3DPolygon(grid->Grid(), &marks, nullptr, x0, x1, y0, y1, z0, z1));
    EXPECT_EQ(x1, 90);
    for (int k = 0; k < kNz; ++k)
        for (int j = 0; j < kNy; ++j)
            for (int i = 0; i < kNx; ++i)
                ASSERT_EQ(marks.GetValue(i, j, k), 0.0);
}

// ---- voxel models -------------------------------------------------------------------------

namespace {

// The part of segment P1-P2 inside the open rectangle, as parameters; false
// when the segment only touches it or misses it.
bool SegmentCrossesRect(double X1, double Y1, double X2, double Y2, const TqmExtent &AExtent, double &T0, double &T1)
{
    // Clips the line P1 + t (P2 - P1) against the rectangle's four sides in turn, narrowing the
    // range T0..T1 that is still inside. Both are written even when the result is false, so
    // callers must look at the result first.
    T0 = 0;
    T1 = 1;
    const double dx = X2 - X1, dy = Y2 - Y1;
    // A point of the line is inside side i while t * p[i] <= q[i], in the order west, east, south,
    // north.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {X1 - AExtent.MinX(), AExtent.MaxX() - X1, Y1 - AExtent.MinY(), AExtent.MaxY() - Y1};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this side: the line is inside for its whole length or not at all. Running
        // along the side itself (q = 0) counts as outside.
        if (p[i] == 0) {
            if (q[i] <= 0)
                return false;
            continue;
        }
        // With p below 0 the line enters across this side and raises T0, otherwise it leaves and
        // lowers T1. A horizontal line from x = 0 to 100 against a rectangle over 20..40 enters at
        // -20 / -100 = 0.2 and leaves at 40 / 100 = 0.4.
        const double t = q[i] / p[i];
        if (p[i] < 0)
            T0 = std::max(T0, t);
        else
            T1 = std::min(T1, t);
    }
    // Also false when T1 falls below T0 (a miss), and for a mere touch at a corner, where the two
    // are equal up to rounding.
    return T1 - T0 > 1e-9;
}

} // namespace

TEST(ProfileVoxels, TheVoxelsCutByTheProfileEqualAWalkOverEveryVoxel)
{
    ProfileScene s;
    TqmCoords nodes;
    // The segments run obliquely, clear of the voxel sides, and all three nodes lie inside the
    // block, so both segments are covered by voxels from end to end.
    nodes.AddNew(63.3, 71.7, 0);
    nodes.AddNew(311.9, 243.1, 0);
    nodes.AddNew(120.5, 287.2, 0);
    s.Profile->SetNodes(nodes);
    auto *model = new TekKvVoxels(s.fx.RootObject);
    model->SetSilentDisplayName(QStringLiteral("Blocks"));
    s.fx.RootObject->AddChild(model);
    // 30 x 25 x 4 voxels of 10 x 10 x 20 over 50..350 east, 50..300 north, -40..40 up.
    voxeltest::Fill(model->Voxels(), voxeltest::Block(30, 25, 4, 10, 20, 50, 50, -40));
    TekKvProfileChartCore chart;
    chart.SetProfile(s.Profile);
    chart.UpdateProfile();
    auto *b = BuilderOf<TekKvProfileSeriesVoxels>(chart, model);
    ASSERT_NE(b, nullptr);
    TekChartSeriesVoxels *cells = b->CellSeries();
    ASSERT_NE(cells, nullptr);

    // The walk: every voxel whose rectangle a segment crosses, with the
    // profile distances of the crossing.
    struct Span
    {
        // The crossing's two ends as distances along the whole profile, and the voxel's elevation.
        double X1, X2, Z;
    };
    // Keyed by voxel ID with repeats allowed, because a voxel holding the bend is cut by both
    // segments and has a span for each.
    std::multimap<std::uint32_t, Span> expected;
    for (int si = 0; si < s.Profile->SegmentCount(); ++si) {
        const TekKvFenceSegment *seg = s.Profile->Segment(si);
        model->Voxels().VoxelDict().ForEach([&](TqmVoxel *v) {
            double t0 = 0, t1 = 0;
            if (!SegmentCrossesRect(seg->BeginX(), seg->BeginY(), seg->EndX(), seg->EndY(), v->Extent(), t0, t1))
                return;
            const double l = seg->LengthSegment();
            // A parameter becomes a distance by scaling it with the segment's length and adding
            // the distance at which the segment begins.
            expected.insert({v->ID(), Span{seg->BeginOnFence() + t0 * l, seg->BeginOnFence() + t1 * l, v->Z()}});
        });
    }
    ASSERT_EQ(cells->Count(), int(expected.size()));
    double widthPerLayer[4] = {0, 0, 0, 0};
    for (int c = 0; c < cells->Count(); ++c) {
        bool ok = false;
        // The polygon's ID is the voxel's ID as text.
        const std::uint32_t id = cells->PolygonID(c).toUInt(&ok);
        ASSERT_TRUE(ok);
        const Box box = BoxOf(*cells, c);
        // The voxel's span among those the walk found for it.
        auto [lo, hi] = expected.equal_range(id);
        ASSERT_NE(lo, hi) << "voxel " << id << " is not cut by the profile";
        bool matched = false;
        // Centre and half width together fix the span, which singles out the right one where a
        // voxel has two.
        for (auto it = lo; it != hi; ++it)
            if (std::abs((it->second.X1 + it->second.X2) / 2 - box.X) < 1e-6
                && std::abs((it->second.X2 - it->second.X1) / 2 - box.HalfW) < 1e-6) {
                EXPECT_DOUBLE_EQ(box.Z, it->second.Z);
                // Removing the span leaves the iterator invalid, so the loop must end here. It
                // also keeps a duplicate cell from matching again.
                expected.erase(it);
                matched = true;
                break;
            }
        EXPECT_TRUE(matched) << "voxel " << id << " at " << box.X;
        EXPECT_NEAR(box.HalfH, 10, 1e-9);
        EXPECT_EQ(b->GetVoxel(c, cells), model->Voxels().VoxelDict().GetVoxel(id));
        // The layer centres -30, -10, 10 and 30 give 0.5, 1.5, 2.5 and 3.5, truncated to 0..3. The
        // clamp keeps a wrong elevation from writing outside the array.
        widthPerLayer[std::clamp(int((box.Z + 40) / 20), 0, 3)] += 2 * box.HalfW;
    }
    EXPECT_TRUE(expected.empty());
    // The block holds the whole profile: each layer's cells cover it once.
    double length = 0;
    // Within a layer a stretch of the profile lies in a single voxel, so the widths add up to the
    // profile's length. This holds because voxel cells have their exact width, unlike the slightly
    // widened cells of a 3D grid.
    for (int si = 0; si < s.Profile->SegmentCount(); ++si)
        length += s.Profile->Segment(si)->LengthSegment();
    for (double w : widthPerLayer)
        EXPECT_NEAR(w, length, 1e-6);
}

TEST(ProfileVoxels, SelectionRecoloursWithoutANewQueryAndOpacityIsTheSeriesTransparency)
{
    ProfileScene s;
    auto *model = new TekKvVoxels(s.fx.RootObject);
    s.fx.RootObject->AddChild(model);
    // 55 columns, one row and two layers: 100..650 east and 95..105 north. The first segment at
    // northing 100 runs through the middle of the row, and the second at easting 700 misses the
    // block.
    voxeltest::Fill(model->Voxels(), voxeltest::Block(55, 1, 2, 10, 20, 100, 95, -40));
    model->NodeCubeMaterial().MaterialMode = TekVoxelMaterialMode::mmColor;
    model->NodeCubeMaterial().Color = 0x00FF00;
    model->Edit_Params().SelectedColor = 0xFF00FF;
    model->ProNodesOpacity = 0.5;
    TekKvProfileChartCore chart;
    chart.SetProfile(s.Profile);
    chart.UpdateProfile();
    auto *b = BuilderOf<TekKvProfileSeriesVoxels>(chart, model);
    ASSERT_NE(b, nullptr);
    TekChartSeriesVoxels *cells = b->CellSeries();
    ASSERT_EQ(cells->Count(), 55 * 2); // the first segment crosses every column
    // Opacity is a fraction and the series' transparency a percentage: 0.5 gives 50.
    EXPECT_EQ(cells->Transparency, 50);
    for (int c = 0; c < cells->Count(); ++c)
        ASSERT_EQ(cells->PolygonColor(c), 0x00FF00);

    // Taken from cell 5 before the change, so the same index can be checked for the new colour
    // afterwards.
    TqmVoxel *picked = b->GetVoxel(5, cells);
    ASSERT_NE(picked, nullptr);
    const Box before = BoxOf(*cells, 5);
    picked->SetSelected(true);
    // The flag on the voxel alone does not reach the chart. This call recolours the existing
    // cells, keeping their number, order and place.
    b->VoxelSelectionChanged(model);
    ASSERT_EQ(cells->Count(), 110);
    for (int c = 0; c < cells->Count(); ++c)
        EXPECT_EQ(cells->PolygonColor(c), c == 5 ? 0xFF00FF : 0x00FF00);
    const Box after = BoxOf(*cells, 5);
    EXPECT_DOUBLE_EQ(after.X, before.X);
    EXPECT_DOUBLE_EQ(after.Z, before.Z);
    // One past the last cell gives null instead of a voxel.
    EXPECT_EQ(b->GetVoxel(cells->Count(), cells), nullptr);
}

// ---- vertical cylinders -------------------------------------------------------------------

// Each vertical cylinder within the default buffer is one bar at its distance
// along the profile, from MaxZ down to MinZ, its radius in pixels wide, in its
// profile colour; one outside the buffer has no series.
TEST(ProfileCylinders, OneBarFromMaxZToMinZAtTheCylindersPlace)
{
    ProfileScene s; // profile (100,100) -> (700,100) -> (700,400), default buffer 200
    struct Case
    {
        const char *Name;
        // Radius becomes the bar's width in pixels and is not scaled with the distance axis.
        double E, N, MinZ, MaxZ, Radius;
        TColor Color;
        bool Shown;
        double X;
    };
    // The second case has no height (MinZ = MaxZ) and must still get its bar. The radii 10, 2.6
    // and 0.4 round to widths of 10, 3 and 0. The fourth lies 200.5 from the line, just over the
    // buffer, and the fifth projects to a point before the profile's start.
    const Case cases[] = {
        {"on the first", 300, 150, -20, 80, 10, 0x0000FF, true, 200},
        {"beside the second", 720, 300, 5, 5, 2.6, 0x00FF00, true, 800},
        {"outside the bend", 720, 80, -100, -40, 0.4, 0xFF0000, true, 600},
        {"just outside the buffer", 400, 300.5, 0, 10, 5, 0xFF0000, false, 0},
        {"before the first node", 50, 100, 0, 10, 5, 0xFF0000, false, 0},
    };
    // Kept in the order of the cases, so the index i serves both below.
    std::vector<TekKvCylinderZ *> cylinders;
    for (const Case &c : cases) {
        auto *cyl = new TekKvCylinderZ(s.fx.RootObject);
        s.fx.RootObject->AddChild(cyl);
        cyl->SetSilentDisplayName(QString::fromLatin1(c.Name));
        cyl->SetEasting(c.E);
        cyl->SetNorthing(c.N);
        cyl->SetMinMaxZ(c.MinZ, c.MaxZ);
        cyl->SetRadius(c.Radius);
        cyl->SetProfileColor(c.Color);
        cylinders.push_back(cyl);
    }
    TekKvProfileChartCore chart;
    chart.SetProfile(s.Profile);
    chart.UpdateProfile();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.Name);
        auto *b = BuilderOf<TekKvProfileSeriesCylinderZ>(chart, cylinders[i]);
        // A cylinder outside the buffer still has its builder; what it lacks is a chart series.
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->KvCylinderZ(), cylinders[i]);
        ASSERT_EQ(b->ChartSeriesList().Count(), c.Shown ? 1 : 0);
        if (!c.Shown)
            continue;
        auto *bars = dynamic_cast<TekChartSeriesBars *>(b->ChartSeriesList().Items(0));
        ASSERT_NE(bars, nullptr);
        ASSERT_EQ(bars->Count(), 1);
        EXPECT_NEAR(bars->XValue(0), c.X, 1e-9);
        // The bar's value is the lower end and its origin the upper one, so it hangs down from
        // MaxZ.
        EXPECT_DOUBLE_EQ(bars->YValue(0), c.MinZ);
        EXPECT_DOUBLE_EQ(bars->YOrigin, c.MaxZ);
        EXPECT_EQ(bars->BarWidth, int(std::lround(c.Radius)));
        EXPECT_EQ(bars->BarColor(0), c.Color);
        EXPECT_TRUE(bars->PenVisible);
        EXPECT_EQ(bars->Transparency, 0);
    }
}
