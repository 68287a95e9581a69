// The profile chart without its widget: grid samples along a profile, items
// placed on the distance axis, the chart series' gaps, hit tests and
// drawing, and the builders kept by object identity.
#include "kvFreeformLayer.h"
#include "kvProfileSeriesFreeformLayer.h"
#include "ProfileSceneFixture.h"

#include "kvProfileChartCore.h"
#include "kvProfileSeriesStacks.h"
#include "kvProfileSeriesSurface.h"
#include "kvSceneUi.h"
#include "qmTypes.h"

#include <QImage>

#include <gtest/gtest.h>

using namespace profiletest;

namespace {

// Keeps only the distance stored in each sample's Value, so a test can compare a whole row of
// numbers at once. AProfile must have its nodes before the call.
std::vector<double> SampleDistances(const TGrid &AGrid, TekKvFenceProfile &AProfile, bool AOrthogonal = false)
{
    TqmCoords c;
    SampleGridAlongProfile(&AGrid, &AProfile, c, AOrthogonal);
    std::vector<double> d;
    for (const TqmCoord *p : c)
        d.push_back(p->Value());
    return d;
}

// The value is the same at every node because the sampling tests read distances alone. The X
// spacing is AMaxX / (ANodesX - 1), so 11 nodes over 100 give 10.
std::unique_ptr<TGrid> FlatGrid(int ANodesX, double AMaxX)
{
    auto g = std::make_unique<TGrid>(TGridValueType::gvtDouble);
    g->InitGrid(0, 0, AMaxX, 100, ANodesX, 11);
    for (int j = 0; j < 11; ++j)
        for (int i = 0; i < ANodesX; ++i)
            g->SetValue(i, j, 5);
    g->UpdateValueProperties();
    return g;
}

// Finds the series by the well's address, not by name or place in the list, and gives null when
// the chart shows no series for it. The pointer is borrowed from the chart and must not be used
// once the well's builder is dropped.
TekChartSeriesWell *StackSeriesOf(const TekKvProfileChartCore &AChart, const TekKvWell *AWell)
{
    for (TekChartSeries *s : AChart.Series())
        if (auto *w = dynamic_cast<TekChartSeriesWell *>(s); w && w->KvWell == AWell)
            return w;
    return nullptr;
}

} // namespace

// The profile is 95 long and the step 10: the regular samples end at 90, and one more at 100 lies
// 5 beyond the last node, so the end of the line is covered although its length is no multiple of
// the step.
TEST(ProfileSampling, StepsAtTheGridSpacingWithOneMoreOnTheLastSegment)
{
    scenetest::SceneFixture fx;
    TekKvFenceProfile p;
    TqmCoords nodes;
    nodes.AddNew(0, 50, 0);
    nodes.AddNew(95, 50, 0);
    p.SetNodes(nodes);
    const auto grid = FlatGrid(11, 100); // spacing 10
    EXPECT_EQ(SampleDistances(*grid, p), (std::vector<double>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));

    // Two segments: each starts at its node; only the last runs past its end.
    nodes.AddNew(95, 80, 0);
    p.SetNodes(nodes);
    // The first segment gives 0 to 90, 10 samples, and none at 100. The second is 30 long, starts
    // again at 95 and goes on to 105, 115, 125 and 135, one step past its end at 125.
    const std::vector<double> d = SampleDistances(*grid, p);
    ASSERT_EQ(d.size(), 10u + 5u);
    EXPECT_DOUBLE_EQ(d[9], 90);
    EXPECT_DOUBLE_EQ(d[10], 95);
    EXPECT_DOUBLE_EQ(d.back(), 135);
}

// A step of zero cannot carry the sampling forward, so the node distances alone come back: 0, 60
// and 60 + 40 = 100, with nothing added past the end.
TEST(ProfileSampling, AGridWithoutSpacingGivesTheSegmentEnds)
{
    scenetest::SceneFixture fx;
    TekKvFenceProfile p;
    TqmCoords nodes;
    nodes.AddNew(0, 50, 0);
    nodes.AddNew(60, 50, 0);
    nodes.AddNew(60, 90, 0);
    p.SetNodes(nodes);
    const auto grid = FlatGrid(1, 0); // one column: no X spacing
    ASSERT_EQ(grid->NodeSpacingX(), 0);
    EXPECT_EQ(SampleDistances(*grid, p), (std::vector<double>{0, 60, 100}));
}

// The first segment runs east along northing 100 from easting 100 to 700 and the second north from
// there. X is thus easting - 100 on the first and 600 + northing - 100 on the second: (720, 300)
// gives 800.
TEST(ProfilePlacing, ItemsArePlacedOnceByProjectionOrAtTheOuterSideOfABend)
{
    ProfileScene s;
    std::vector<const TekKvFenceSegment *> segs{s.Profile->Segment(0), s.Profile->Segment(1)};
    struct Case
    {
        double E, N, Buffer;
        bool Placed;
        double X, Distance;
        bool AtBend;
    };
    // The item at (720, 80) projects past the end of the first segment and before the start of the
    // second, so it takes the node's X of 600, at sqrt(20 x 20 + 20 x 20) = 28.2843. The one at
    // (690, 110) is 10 from both segments, and the earlier in the list takes it.
    const Case cases[] = {
        {300, 150, 200, true, 200, -50, false},   // left of the first segment
        {300, 40, 200, true, 200, 60, false},     // right of it
        {720, 300, 200, true, 800, 20, false},    // beside the second
        {690, 110, 200, true, 590, -10, false},   // inside the bend: the first segment wins
        {720, 80, 200, true, 600, 28.2843, true}, // outside the bend, within the buffer of the node
        {300, 500, 200, false, 0, 0, false},      // out of every band
        {50, 100, 200, false, 0, 0, false},       // before the first node, beyond the box
        {300, 150, 50, false, 0, 0, false},       // the buffer is exclusive
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.E << "," << c.N << " buffer " << c.Buffer);
        const TekProfilePlacement p = PlaceOnProfile(segs, c.E, c.N, c.Buffer, 0);
        ASSERT_EQ(p.Placed, c.Placed);
        // An item that is not placed has no result to compare; the zeros in its row are fillers.
        if (!c.Placed)
            continue;
        EXPECT_NEAR(p.X, c.X, 1e-9);
        // Magnitudes only: this check leaves open which side of the profile counts as negative.
        EXPECT_NEAR(std::abs(p.Distance), std::abs(c.Distance), 1e-4);
        EXPECT_EQ(p.AtBend, c.AtBend);
    }
}

// The orthogonal segment reaches MaxBuffer to each side, 2 x 150 = 300 long, and the last argument
// shifts its zero from the start to the middle: the crossing, 150 along, becomes 150 - 150 = 0.
TEST(ProfilePlacing, TheMiddleOfTheOrthogonalSegmentIsZero)
{
    ProfileScene s;
    s.Profile->UpdateBufferInfos();
    s.Profile->Settings().MaxBuffer = 150;
    // Position 300 on the profile is easting 400 at northing 100, where the first item is put.
    s.Profile->SetOrthoPos(300);
    const TekKvFenceSegment *o = s.Profile->OrthoSegment();
    ASSERT_DOUBLE_EQ(o->LengthSegment(), 300);
    const TekProfilePlacement p = PlaceOnProfile({o}, 400, 100, 50, s.Profile->MaxBuffer());
    ASSERT_TRUE(p.Placed);
    EXPECT_NEAR(p.X, 0, 1e-9);
    const TekProfilePlacement q = PlaceOnProfile({o}, 400, 200, 50, s.Profile->MaxBuffer());
    ASSERT_TRUE(q.Placed);
    EXPECT_NEAR(std::abs(q.X), 100, 1e-9);
}

// The none-coloured value stays in the series and keeps index 2, so the value at 60 still has
// index 3, but it is neither drawn nor hit.
TEST(ProfileChartSeries, ANoneColouredValueIsAGapInTheLineItsHitTestAndItsPixels)
{
    TekChartSeriesLine line(nullptr);
    line.Color = 0x0000FF; // red
    line.PenWidth = 3;
    line.AddXY(0, 50);
    line.AddXY(40, 50);
    line.AddXY(50, 50, clNone);
    line.AddXY(60, 50);
    line.AddXY(100, 50);
    const TekLinearAxisMap map(QRect(0, 0, 100, 100), 0, 100, 0, 100);
    QImage img(100, 100, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        // The painter has a block of its own, so it has ended before the pixels are read.
        QPainter p(&img);
        line.DrawValues(p, map);
    }
    const int y = int(map.YToPixel(50));
    EXPECT_EQ(img.pixelColor(20, y), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(80, y), QColor(Qt::red));
    EXPECT_EQ(img.pixelColor(50, y), QColor(Qt::white)); // no line joins across the gap
    EXPECT_EQ(line.GetCursorValueIndex(map, 50, y), -1);
    // The mouse is 2 pixels beside the value at 40 here and 1 beside the value at 60 below: a hit
    // has to be near, not exact.
    EXPECT_EQ(line.GetCursorValueIndex(map, 38, y), 1);
    EXPECT_EQ(line.GetCursorValueIndex(map, 61, y), 3);
}

// Indexes follow the order of adding, and where polygons overlap the highest index wins: (40, 40)
// lies in both squares and gives 1. Colours hold red in the low byte, so 0xFF0000 is the blue
// checked below.
TEST(ProfileChartSeries, PolygonsKeepTheirColourAndIdentifierAndTheTopOneIsHit)
{
    TekChartSeriesPolygons poly(nullptr);
    poly.AddRect(0, 0, 50, 50, 0x00FF00, QStringLiteral("low"));
    poly.AddRect(25, 25, 75, 75, 0xFF0000, QStringLiteral("high"));
    // The triangle gets no identifier, so PolygonID(2) is empty, but it counts as index 2 all the
    // same.
    const double tx[3] = {80, 100, 90}, ty[3] = {0, 0, 20};
    poly.AddPolygon(tx, ty, 3, 0x0000FF);
    poly.AddRect(90, 90, 100, 100, 0x000000, QString(), true);
    const TekLinearAxisMap map(QRect(0, 0, 100, 100), 0, 100, 0, 100);
    // One pixel per unit across, so x serves as the column directly; y needs the map because pixel
    // rows count downwards.
    auto at = [&](double x, double y) { return poly.GetCursorValueIndex(map, int(x), int(map.YToPixel(y))); };
    EXPECT_EQ(at(10, 10), 0);
    EXPECT_EQ(at(40, 40), 1); // the later polygon lies over the earlier
    EXPECT_EQ(at(90, 5), 2);
    EXPECT_EQ(at(95, 95), 3); // hit-test polygons are found, not drawn
    EXPECT_EQ(at(60, 10), -1);
    EXPECT_EQ(poly.PolygonID(1), QStringLiteral("high"));
    EXPECT_EQ(poly.PolygonID(2), QString());

    QImage img(100, 100, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        poly.DrawValues(p, map);
    }
    EXPECT_EQ(img.pixelColor(10, int(map.YToPixel(10))), QColor(Qt::green));
    EXPECT_EQ(img.pixelColor(40, int(map.YToPixel(40))), QColor(Qt::blue));
    EXPECT_EQ(img.pixelColor(95, int(map.YToPixel(95))), QColor(Qt::white));
}

// UpdateProfile reuses the builder of an object it already knows, so a pointer such as
// surfaceBuilder stays good over the second call.
TEST(ProfileChartBuilders, OneBuilderPerObjectFoundAgainByIdentity)
{
    ProfileScene s;
    TekKvProfileChartCore chart;
    chart.SetProfile(s.Profile);
    chart.UpdateProfile();
    // The surface's and the wells' builders, and the chart's own notes builder.
    ASSERT_EQ(chart.ProfileSeriesList().Count(), 3);
    TekKvProfileSeries *surfaceBuilder = chart.FindProfileSeries(s.Surface);
    ASSERT_NE(surfaceBuilder, nullptr);
    chart.UpdateProfile();
    EXPECT_EQ(chart.ProfileSeriesList().Count(), 3);
    EXPECT_EQ(chart.FindProfileSeries(s.Surface), surfaceBuilder);

    // Surfaces only: the wells' builder goes, and comes back when switched off.
    chart.SetSurfacesOnly(true);
    EXPECT_EQ(chart.ProfileSeriesList().Count(), 2);
    EXPECT_EQ(chart.FindProfileSeries(s.Wells), nullptr);
    // The builder is back at once, without a call of UpdateProfile.
    chart.SetSurfacesOnly(false);
    EXPECT_NE(chart.FindProfileSeries(s.Wells), nullptr);
}

// Class and display name are equal on purpose: only the object's address can tell the two builders
// apart, and a lookup by name could drop the wrong one.
TEST(ProfileChartBuilders, DeletingOneOfTwoLikeNamedObjectsKeepsTheOthersBuilder)
{
    ProfileScene s;
    auto *twin = new TekKvWells(s.fx.RootObject);
    twin->SetSilentDisplayName(QStringLiteral("Wells")); // same class, same name
    s.fx.RootObject->AddChild(twin);
    // The twin's well lies 20 beside the first segment, so it is shown and gives the one chart
    // series counted below.
    AddWell(*twin, QStringLiteral("T"), 500, 120, 30, {{0, 10, 0x123456, QStringLiteral("ML")}});
    TekKvProfileChartCore chart;
    chart.SetProfile(s.Profile);
    chart.UpdateProfile();
    ASSERT_NE(chart.FindProfileSeries(twin), nullptr);
    ASSERT_NE(chart.FindProfileSeries(s.Wells), nullptr);

    // The chart is told while the object still exists, so that it can let go of builder and series
    // first.
    chart.ObjectDeleting(s.Wells);
    EXPECT_EQ(chart.FindProfileSeries(s.Wells), nullptr);
    TekKvProfileSeries *kept = chart.FindProfileSeries(twin);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->ChartSeriesList().Count(), 1);
    // The deleted object's series left the chart with its builder.
    for (TekChartSeries *series : chart.Series())
        EXPECT_NE(series->Tag(), nullptr);
    EXPECT_EQ(chart.Series().size(), 2u); // the surface line and the twin's well
}

// Between mouse moves the chart remembers the builder, series and object under the mouse. Either
// way of removing the builder must reset all of them at once, since no mouse move follows here to
// refresh them.
TEST(ProfileChartBuilders, AFreedBuilderIsNeverUnderTheMouse)
{
    ProfileScene s;
    TekKvProfileChartCore chart;
    chart.SetProfile(s.Profile);
    chart.UpdateProfile();
    const TekChartSeriesWell *a = StackSeriesOf(chart, s.WellA);
    ASSERT_NE(a, nullptr);
    const auto map = chart.AxisMapFor(a);
    // Worked out before the loop, because the series a points to goes with the first removal. The
    // rebuilt series stands at the same place, so the pixels still hit it.
    const int x = int(map->XToPixel(a->FencePos)), y = int(map->YToPixel(80 - 40));

    using TFree = std::function<void(TekKvProfileChartCore &)>;
    const std::pair<const char *, TFree> removals[] = {
        {"object deleted", [&](TekKvProfileChartCore &c) { c.ObjectDeleting(s.Wells); }},
        {"surfaces only", [](TekKvProfileChartCore &c) { c.SetSurfacesOnly(true); }},
    };
    for (const auto &[what, remove] : removals) {
        SCOPED_TRACE(what);
        // Brings the builder back after the round before, whichever way it was removed.
        chart.SetSurfacesOnly(false);
        chart.UpdateProfile();
        // A real hit must come first, or the null checks after the removal would prove nothing.
        ASSERT_TRUE(chart.BelowUpdate(x, y));
        ASSERT_EQ(chart.MouseProfileSeries(), chart.FindProfileSeries(s.Wells));
        ASSERT_NE(chart.MouseObject, nullptr);
        remove(chart);
        EXPECT_EQ(chart.MouseProfileSeries(), nullptr);
        EXPECT_EQ(chart.MouseChartSeries(), nullptr);
        EXPECT_EQ(chart.MouseObject, nullptr);
        EXPECT_EQ(chart.MouseValueIndex(), -1);
    }
}

// Hiding empties the chart series but keeps the builder, so the pointer wells holds through hiding
// and showing. ObjectVisibleChanged is called after SetHidden, when the new state can already be
// read.
TEST(ProfileChartBuilders, SurfacesDrawInFrontOfWellsAndHiddenObjectsShowNothing)
{
    ProfileScene s;
    TekKvProfileChartCore chart;
    chart.SetProfile(s.Profile);
    chart.UpdateProfile();
    ASSERT_GE(chart.Series().size(), 2u);
    // Wells were collected after the surface but lie behind it.
    EXPECT_TRUE(dynamic_cast<TekChartSeriesSurface *>(chart.Series().back()));
    EXPECT_TRUE(dynamic_cast<TekChartSeriesWell *>(chart.Series().front()));

    s.Wells->SetHidden(true);
    chart.ObjectVisibleChanged(s.Wells);
    TekKvProfileSeries *wells = chart.FindProfileSeries(s.Wells);
    EXPECT_FALSE(wells->Visible());
    for (int i = 0; i < wells->ChartSeriesList().Count(); ++i)
        EXPECT_EQ(wells->ChartSeriesList().Items(i)->Count(), 0);
    s.Wells->SetHidden(false);
    chart.ObjectVisibleChanged(s.Wells);
    ASSERT_EQ(wells->ChartSeriesList().Count(), 3);
    for (int i = 0; i < wells->ChartSeriesList().Count(); ++i)
        EXPECT_GT(wells->ChartSeriesList().Items(i)->Count(), 0);
}

// The plot is 900 by 200 pixels and the ranges span 900 across and 150 + 50 = 200 upwards, one
// unit per pixel on both axes, hence a scale of 1. Before a profile is set the answer is 0.
TEST(ProfileChartScale, TheAxesSpanTheProfileAndTheScaleGuardsEmptyRanges)
{
    ProfileScene s;
    TekKvProfileChartCore chart;
    chart.SetPlotRect(QRect(0, 0, 900, 200));
    EXPECT_EQ(chart.GetVerticalScale(), 0);
    chart.SetProfile(s.Profile);
    double lo = 0, hi = 0;
    chart.GetBottomRange(lo, hi);
    EXPECT_DOUBLE_EQ(lo, 0);
    EXPECT_DOUBLE_EQ(hi, 900);
    chart.GetLeftRange(lo, hi);
    EXPECT_DOUBLE_EQ(lo, -50);
    EXPECT_DOUBLE_EQ(hi, 150);
    EXPECT_DOUBLE_EQ(chart.GetVerticalScale(), 1.0);

    TekKvProfileChartCore ortho;
    ortho.SetOrthogonal(true);
    // The orthogonal chart's range comes from the buffer, not from the profile's length: 120 gives
    // -120 to 120.
    ortho.MainChart = &chart;
    s.Profile->Settings().MaxBuffer = 120;
    ortho.SetProfile(s.Profile);
    ortho.GetBottomRange(lo, hi);
    EXPECT_DOUBLE_EQ(lo, -120);
    EXPECT_DOUBLE_EQ(hi, 120);
}

namespace {
// An edit session on one object, as the program's scene side reports it.
class EditingSceneUi : public IekKvSceneUi
{
public:
    // Null stands for no session. EditedObject reads it at each call, so assigning it starts or
    // ends one.
    TekKvObject *Edited = nullptr;
    TekKvObject *EditedObject() override { return Edited; }
    void ObjectDeleting(TekKvObject *) override {}
    void InitProgress(QProgressBar *, int, int) override {}
    void ResetProgress(QProgressBar *) override {}
    void IncProgress(QProgressBar *) override {}
    bool ProgressFull(QProgressBar *) override { return false; }
    void ShowStatusText(QStatusBar *, QLabel *, const QString &) override {}
    void RunStartupExtentMove(const TqmExtent &) override {}
    void ShowRefreshErrorsBox(const QString &, const std::function<void()> &) override {}
};
} // namespace

// A changed node joins the preview if it can be previewed and lies within the spacing of 10 beside
// a segment: (200, 104) is 4 away and appears at distance 200 - 100 = 100 with value 61, (704,
// 300) at 600 + 200 = 800 with 66.
TEST(ProfileChartBuilders, TheSurfaceEditPreviewShowsPreviewableNodesOnTheProfile)
{
    ProfileScene s;
    EditingSceneUi ui;
    IekKvSceneUi *previous = SetSceneUi(&ui);
    TekKvProfileChartCore chart;
    chart.SetProfile(s.Profile);
    chart.UpdateProfile();
    auto *b = dynamic_cast<TekKvProfileSeriesSurface *>(chart.FindProfileSeries(s.Surface));
    ASSERT_NE(b, nullptr);

    struct Change
    {
        double X, Y, ZPreview;
        bool CanPreview;
    };
    const Change changes[] = {
        {200, 104, 61, true},  // 4 from the first segment, within its spacing of 10
        {250, 96, 62, true},   // the other side
        {300, 100, 63, false}, // not previewable
        {400, 112, 64, true},  // 12 away: outside the band
        {50, 100, 65, true},   // before the first node
        {704, 300, 66, true},  // beside the second segment
    };
    for (const Change &c : changes) {
        TekEditNodeChange n;
        n.NodeX = c.X;
        n.NodeY = c.Y;
        n.NodeZPreview = c.ZPreview;
        n.CanPreview = c.CanPreview;
        s.Surface->EditNodeChanges()->Add(n);
    }
    chart.SurfacePreviewChanged(s.Surface);
    EXPECT_EQ(b->PreviewSeries(), nullptr); // no session: no preview

    // The changes were collected before the session began; the next call builds the line from all
    // of them.
    ui.Edited = s.Surface;
    chart.SurfacePreviewChanged(s.Surface);
    const TekChartSeriesLine *p = b->PreviewSeries();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->Count(), 3);
    const double expected[][2] = {{100, 61}, {150, 62}, {800, 66}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(p->XValue(i), expected[i][0]);
        EXPECT_DOUBLE_EQ(p->YValue(i), expected[i][1]);
    }
    // The session ends: the preview empties.
    ui.Edited = nullptr;
    chart.EditorStopping(s.Surface);
    // The line is emptied, not dropped: null before the first session, it remains in place after
    // the last.
    EXPECT_EQ(b->PreviewSeries()->Count(), 0);
    SetSceneUi(previous);
}

// A solid layer in the profile: the top surface sampled along the profile and
// filled down, one outlined polygon per run between blank stretches; a bottom
// above the top is cut to the top.
TEST(ProfileChartBuilders, SolidLayerIsFilledBelowItsTopAndBreaksAtBlanks)
{
    ProfileScene s;
    auto *base = new TekKvSurface(s.fx.RootObject);
    // The layer refers to its surfaces by display name, so this must match the name given to
    // SetBotSurfaceName below.
    base->SetSilentDisplayName(QStringLiteral("Base"));
    s.fx.RootObject->AddChild(base);
    {
        // 60 everywhere: above the top where the top is lower.
        auto g = std::make_unique<TGrid>(TGridValueType::gvtDouble);
        g->InitGrid(0, 0, 1000, 600, 101, 61);
        for (int j = 0; j < 61; ++j)
            for (int i = 0; i < 101; ++i)
                g->SetValue(i, j, 60);
        g->UpdateValueProperties();
        base->SetGrid(std::move(g));
    }
    auto *layer = new TekKvFreeformLayer(s.fx.RootObject);
    s.fx.RootObject->AddChild(layer);
    layer->SetSilentDisplayName(QStringLiteral("Sand"));
    layer->SetTopSurfaceName(QStringLiteral("Terrain"));
    layer->SetColor(0x00A0FF);
    layer->ProOpacity = 0.25;
    // One layer serves both passes; the new chart in each pass builds from the settings just
    // changed.
    for (const bool withBase : {false, true}) {
        SCOPED_TRACE(withBase);
        layer->SetBotSurfaceName(withBase ? QStringLiteral("Base") : QString());
        // Counts only while no bottom surface is named: the first pass ends at -20, the second at
        // the base.
        layer->InifiniteBottom = -20;
        TekKvProfileChartCore chart;
        chart.SetProfile(s.Profile);
        chart.UpdateProfile();
        auto *b = dynamic_cast<TekKvProfileSeriesFreeformLayer *>(chart.FindProfileSeries(layer));
        ASSERT_NE(b, nullptr);
        // Opacity 0.25 becomes a transparency in percent: 100 - 25.
        EXPECT_EQ(b->GetTransparency(), 75);
        TekChartSeriesPolygons *poly = b->PolygonSeries();
        ASSERT_NE(poly, nullptr);
        // The blank stretch 300 < x < 400 on the first segment splits the layer.
        ASSERT_EQ(poly->Count(), 2);
        EXPECT_EQ(poly->OutlineColor, TColor(0x00A0FF));
        for (int p = 0; p < poly->Count(); ++p) {
            const int n = poly->VertexCount(p);
            ASSERT_EQ(n % 2, 0);
            // The outline runs forward along the top and back along the bottom, so vertices k and
            // n - 1 - k share an x: with 6 vertices the pairs are 0 and 5, 1 and 4, 2 and 3.
            for (int k = 0; k < n / 2; ++k) {
                const double x = poly->VertexX(p, k), top = poly->VertexY(p, k);
                const double bottom = poly->VertexY(p, n - 1 - k);
                EXPECT_DOUBLE_EQ(poly->VertexX(p, n - 1 - k), x);
                double e = 0, nn = 0;
                PositionAt(x, e, nn);
                EXPECT_NEAR(top, SurfaceValue(e, nn), 0.5) << x;
                // With a base the lower edge is the smaller of 60 and the top: a top of 80 gives
                // 60, a top of 40 gives 40 and thus no thickness.
                EXPECT_DOUBLE_EQ(bottom, withBase ? std::min(60.0, top) : -20.0) << x;
                // Eastings 300 to 400 are distances 200 to 300. Vertices may stand on the ends of
                // the gap but not within it.
                EXPECT_FALSE(x > 200 + 1e-9 && x < 300 - 1e-9) << x; // nothing over the gap
            }
        }
    }
}
