// The grid editor's profile polygon: the nodes of a 3D grid that a polygon
// digitized in the profile chart selects equal a plain test of every node
// against the polygon in profile coordinates (distance along the profile,
// elevation) within the buffer, across the profile's bend too; a polygon of
// fewer than three points is refused and selects nothing.
#include "ProfileSceneFixture.h"

#include "kvAnsweredRequest.h"
#include "kvGrid3D.h"
#include "kvGridEditor.h"
#include "kvGridEditorFills.h"
#include "kvGridEditorSettings.h"
#include "kvProfileChartCore.h"
#include "kvProfileSeriesDigi.h"
#include "kvProfileSeriesGrid3D.h"
#include "kvVoxelEditParams.h"
#include "kvVoxels.h"
#include "qmGrid.h"
#include "qmTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

using namespace profiletest;

namespace {

using TNode = std::tuple<int, int, int>;
using TPolygon = std::vector<std::pair<double, double>>; // (distance, elevation)

// Grid of ones: 0..1000 east, 0..600 north, -40..60 up, spacing 10.
std::unique_ptr<TGrid> OnesGrid()
{
    auto g = std::make_unique<TGrid>(TGridValueType::gvtSingle);
    g->InitGrid(0, 0, -40, 1000, 600, 60, 101, 61, 11, TGridValueType::gvtSingle);
    for (int k = 0; k < 11; ++k)
        for (int j = 0; j < 61; ++j)
            for (int i = 0; i < 101; ++i)
                g->SetValue(i, j, k, 1);
    g->UpdateValueProperties();
    return g;
}

// Crossing-number test, independent of the program's own.
bool Inside(const TPolygon &APolygon, double X, double Y)
{
    bool in = false;
    for (std::size_t i = 0, j = APolygon.size() - 1; i < APolygon.size(); j = i++) {
        const auto [xi, yi] = APolygon[i];
        const auto [xj, yj] = APolygon[j];
        if ((yi > Y) != (yj > Y) && X < (xj - xi) * (Y - yi) / (yj - yi) + xi)
            in = !in;
    }
    return in;
}

// Every node tested against the polygon in profile coordinates. The profile
// (100,100) -> (700,100) -> (700,400) turns left: a node beyond the end of the
// first segment and before the second, south-east of the bend and within the
// buffer of it, stands at the bend's distance (600).
std::set<TNode> BruteForce(const TGrid &AGrid, const TPolygon &APolygon, double ABuffer)
{
    std::set<TNode> out;
    if (APolygon.size() < 3)
        return out;
    for (int k = 0; k < AGrid.NumNodesZ(); ++k)
        for (int j = 0; j < AGrid.NumNodesY(); ++j)
            for (int i = 0; i < AGrid.NumNodesX(); ++i) {
                const double x = AGrid.MinX() + 10.0 * i, y = AGrid.MinY() + 10.0 * j, z = AGrid.MinZ() + 10.0 * k;
                std::vector<double> at;
                if (x >= 100 && x <= 700 && std::abs(y - 100) < ABuffer)
                    at.push_back(x - 100);
                if (y >= 100 && y <= 400 && std::abs(x - 700) < ABuffer)
                    at.push_back(600 + y - 100);
                if (x > 700 && y < 100 && std::hypot(x - 700, y - 100) <= ABuffer)
                    at.push_back(600);
                for (const double d : at)
                    if (Inside(APolygon, d, z)) {
                        out.insert({i, j, k});
                        break;
                    }
            }
    return out;
}

// The polygon as the digitizer holds it: points on the profile at their
// distance and elevation, shown by the chart.
struct DigitizedPolygon
{
    TqmCoords Points;
    TqmCoords Vertices{false}; // refers to the points
    TekProfileDigiSourceFn Previous;
    DigitizedPolygon()
    {
        Previous = SetProfileDigiSource([this](bool AMeasure, TekProfileDigiSource &ASource) {
            if (AMeasure)
                return false;
            ASource.CoordsVert = &Vertices;
            ASource.Coords = &Points;
            return true;
        });
    }
    ~DigitizedPolygon()
    {
        SetProfileDigiSource(Previous);
        Vertices.Clear();
    }
    void Set(const TPolygon &APolygon)
    {
        Vertices.Clear();
        Points.Clear();
        for (const auto &[d, z] : APolygon) {
            double e = 0, n = 0;
            PositionAt(d, e, n);
            Vertices.Add(Points.AddNew(e, n, z));
        }
    }
};

} // namespace

TEST(ProfilePolygonSelection, TheNodesInsideThePolygonWithinTheBufferAreEdited)
{
    ProfileScene s;
    auto *grid = new TekKvGrid3D(s.fx.RootObject);
    s.fx.RootObject->AddChild(grid);
    grid->SetGrid(OnesGrid());
    DigitizedPolygon digitized;
    TekKvProfileChartCore chart;
    chart.SetProfile(s.Profile);
    const struct
    {
        const char *Case;
        TPolygon Polygon;
    } cases[] = {
        {"a convex polygon on the first segment", {{113.3, -27.1}, {287.7, -31.3}, {301.9, 18.2}, {151.1, 33.7}}},
        {"a concave polygon (an L)",
         {{43.7, -34.1}, {402.3, -34.1}, {402.3, -14.9}, {122.9, -14.9}, {122.9, 41.3}, {43.7, 41.3}}},
        {"a polygon across the bend", {{541.3, -23.7}, {667.1, -21.3}, {655.9, 27.7}, {548.1, 22.9}}},
        {"a polygon reaching above and below the grid, to the profile's end",
         {{811.3, -93.7}, {899.3, -95.1}, {898.7, 131.9}, {817.1, 127.3}}},
        {"a triangle over the whole profile", {{3.3, -61.7}, {897.1, -58.9}, {463.7, 93.3}}},
        {"two points", {{113.3, -27.1}, {287.7, 18.2}}},
        {"no point", {}},
    };
    TekKvGridEditor engine;
    TekGridEditorSettings settings;
    settings.Geometry = TekGridEditGeometry::gegPolyVert;
    settings.Algorithm = TekGridEditAlgorithm::geaSetValue;
    settings.SetValue = 9;
    settings.SetBlanksOnly = false;
    settings.EditedProfile = s.Profile;
    settings.EditedProfileChart = &chart;
    for (const auto &x : cases) {
        SCOPED_TRACE(x.Case);
        digitized.Set(x.Polygon);
        chart.UpdateProfile();
        auto *b = dynamic_cast<TekKvProfileSeriesGrid3D *>(chart.FindProfileSeries(grid));
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(chart.GetPolygonPointCount(), int(x.Polygon.size()));
        const std::set<TNode> expected = BruteForce(*grid->Grid(), x.Polygon, s.Profile->GetDefaultBuffer());
        TekEditNodeChanges changes;
        engine.FillEditNodeChanges(*grid->Grid(), settings, changes);
        std::set<TNode> changed;
        for (const TekEditNodeChange &c : changes.Data())
            changed.insert({c.NodeIndexX, c.NodeIndexY, c.NodeIndexZ});
        EXPECT_EQ(changed.size(), expected.size());
        EXPECT_EQ(changed, expected);
        if (x.Polygon.size() >= 3)
            EXPECT_FALSE(expected.empty());
        // The chart itself refuses a polygon that encloses nothing.
        TGrid onOff(TGridValueType::gvtByte);
        onOff.Assign(*grid->Grid());
        onOff.Fill(0);
        TekGridIndexBox box;
        EXPECT_EQ(chart.GetGrid3DPolygon(*grid->Grid(), onOff, box), x.Polygon.size() >= 3);
    }
}

TEST(ProfilePolygonSelection, AGridTheChartDoesNotShowIsRefused)
{
    ProfileScene s;
    auto *grid = new TekKvGrid3D(s.fx.RootObject);
    s.fx.RootObject->AddChild(grid);
    grid->SetGrid(OnesGrid());
    DigitizedPolygon digitized;
    digitized.Set({{113.3, -27.1}, {287.7, -31.3}, {301.9, 18.2}});
    TekKvProfileChartCore chart;
    chart.SetProfile(s.Profile);
    chart.UpdateProfile();
    // Another grid of the same geometry, not in the scene.
    const std::unique_ptr<TGrid> other = OnesGrid();
    TGrid onOff(TGridValueType::gvtByte);
    onOff.Assign(*other);
    onOff.Fill(0);
    TekGridIndexBox box;
    EXPECT_FALSE(chart.GetGrid3DPolygon(*other, onOff, box));
    EXPECT_FALSE(chart.GetGrid3DProfile(*other, onOff, box));
    EXPECT_TRUE(chart.GetGrid3DPolygon(*grid->Grid(), onOff, box));
    EXPECT_TRUE(chart.GetGrid3DProfile(*grid->Grid(), onOff, box));
}

TEST(ProfilePolygonSelection, AChartGoingAwayLeavesNoEditSettingsPointingAtIt)
{
    ProfileScene s;
    auto *grid = new TekKvGrid3D(s.fx.RootObject);
    s.fx.RootObject->AddChild(grid);
    grid->SetGrid(OnesGrid());
    auto *voxels = new TekKvVoxels(s.fx.RootObject);
    s.fx.RootObject->AddChild(voxels);
    auto chart = std::make_unique<TekKvProfileChartCore>();
    chart->SetProfile(s.Profile);
    grid->EditSettings()->EditedProfileChart = chart.get();
    voxels->Edit_Params().EditedProfileChart = chart.get();
    chart.reset();
    EXPECT_EQ(grid->EditSettings()->EditedProfileChart, nullptr);
    EXPECT_EQ(voxels->Edit_Params().EditedProfileChart, nullptr);
}

// The voxel editor's 3D-grid picks that use the profile keep to the band
// along it (before, every node of the grid was taken).
TEST(ProfilePolygonSelection, TheVoxelPicksAlongTheProfileKeepToItsBand)
{
    ProfileScene s;
    auto *grid = new TekKvGrid3D(s.fx.RootObject);
    s.fx.RootObject->AddChild(grid);
    grid->SetGrid(OnesGrid());
    TekKvProfileChartCore chart;
    chart.SetProfile(s.Profile);
    chart.UpdateProfile();
    // As the voxel editor makes it.
    TGrid onOff(TGridValueType::gvtByte);
    onOff.InitGrid(*grid->Grid(), TGridValueType::gvtByte);
    onOff.Fill(0);
    ASSERT_NE(onOff.ValuesByte(), nullptr);
    ASSERT_TRUE(MarkGrid3DProfileBand(&chart, grid, onOff));
    // The band is what an unbounded polygon selects.
    const std::set<TNode> expected =
        BruteForce(*grid->Grid(), {{-1e6, -1e6}, {1e6, -1e6}, {1e6, 1e6}, {-1e6, 1e6}}, s.Profile->GetDefaultBuffer());
    std::set<TNode> marked;
    const TGrid &g = *grid->Grid();
    for (int k = 0; k < g.NumNodesZ(); ++k)
        for (int j = 0; j < g.NumNodesY(); ++j)
            for (int i = 0; i < g.NumNodesX(); ++i)
                if (onOff.ValuesByte()[(std::size_t(k) * g.NumNodesY() + j) * g.NumNodesX() + i] == 1)
                    marked.insert({i, j, k});
    EXPECT_FALSE(expected.empty());
    EXPECT_LT(expected.size(), std::size_t(g.NumNodesX()) * g.NumNodesY() * g.NumNodesZ());
    EXPECT_EQ(marked, expected);
    // No chart, or a grid the chart does not show: refused.
    EXPECT_FALSE(MarkGrid3DProfileBand(nullptr, grid, onOff));
    auto *other = new TekKvGrid3D(s.fx.RootObject);
    other->SetGrid(OnesGrid());
    EXPECT_FALSE(MarkGrid3DProfileBand(&chart, other, onOff));
    delete other;
}

// A pick of the "Pick Grid Nodes Tool" while a profile is edited with its
// chart open: the dialog is given the profile (so it offers "Use Profile
// Buffer"), and with it on only the nodes within the profile's band are
// picked; with it off every node of the value is.
TEST(ProfilePolygonSelection, TheGridNodePickKeepsToTheProfileBufferWhenAskedTo)
{
    ProfileScene s;
    auto *grid = new TekKvGrid3D(s.fx.RootObject);
    s.fx.RootObject->AddChild(grid);
    grid->SetGrid(OnesGrid());
    TekKvProfileChartCore chart;
    chart.SetProfile(s.Profile);
    chart.UpdateProfile();
    const std::size_t band =
        BruteForce(*grid->Grid(), {{-1e6, -1e6}, {1e6, -1e6}, {1e6, 1e6}, {-1e6, 1e6}}, s.Profile->GetDefaultBuffer())
            .size();
    const TGrid &g = *grid->Grid();
    const std::size_t all = std::size_t(g.NumNodesX()) * g.NumNodesY() * g.NumNodesZ();
    ASSERT_GT(band, 0u);
    ASSERT_LT(band, all);
    grid->StartEditing();
    TekGridEditorSettings &settings = *grid->EditSettings();
    settings.Algorithm = TekGridEditAlgorithm::geaSetValue;
    settings.SetValue = 9;
    settings.SetBlanksOnly = false;
    settings.EditedProfile = s.Profile;
    settings.EditedProfileChart = &chart;
    bool useProfile = true;
    TekKvObject *offered = nullptr;
    TekKvAnsweredRequest<TekKvGrid3DPickRequest> pick(TekKvGrid3DPickRequest::Key(),
                                                      [&](TekKvGrid3DPickRequest &ARequest) {
                                                          offered = ARequest.Profile;
                                                          ARequest.Settings->EyeDropMode = 1;
                                                          ARequest.Settings->ValueMin = 1;
                                                          ARequest.Settings->ValueMax = 1;
                                                          ARequest.Settings->UseProfile = useProfile;
                                                          return true;
                                                      });
    for (const bool use : {true, false}) {
        SCOPED_TRACE(use ? "within the buffer" : "everywhere");
        useProfile = use;
        offered = nullptr;
        grid->EditSelectNodes(400, 100, 0, grid);
        EXPECT_EQ(offered, s.Profile);
        ASSERT_NE(grid->EditNodeChanges(), nullptr);
        EXPECT_EQ(std::size_t(grid->EditNodeChanges()->Count()), use ? band : all);
    }
    // Without the chart open the dialog is given no profile.
    settings.EditedProfileChart = nullptr;
    offered = s.Profile;
    grid->EditSelectNodes(400, 100, 0, grid);
    EXPECT_EQ(offered, nullptr);
    KvObjectEditors().RegisterPartOf<TekKvGrid3DPickRequest>(TekKvGrid3DPickRequest::Key(), {});
    grid->StopEditing();
}
