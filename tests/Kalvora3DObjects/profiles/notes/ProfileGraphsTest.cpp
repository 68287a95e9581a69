// Graphs in the profile chart: every graph within the buffer of the profile
// is one picture standing above its elevation at its distance along the
// profile, sized in pixels or in scene units; graphs outside the buffer and
// the orthogonal chart show none.
#include "SceneObjectFixtures.h"
#include "kvFenceProfile.h"
#include "kvGraphs.h"
#include "kvKalvoraSettings.h"
#include "kvProfileChartCore.h"
#include "kvProfileSeriesNotes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

namespace {

std::vector<TekChartSeriesGraph *> GraphSeries(TekKvProfileSeriesGraphs &ABuilder)
{
    std::vector<TekChartSeriesGraph *> r;
    for (int i = 0; i < ABuilder.ChartSeriesList().Count(); ++i)
        if (auto *s = dynamic_cast<TekChartSeriesGraph *>(ABuilder.ChartSeriesList().Items(i)))
            r.push_back(s);
    return r;
}

} // namespace

TEST(ProfileGraphs, EachGraphWithinTheBufferStandsAboveItsElevation)
{
    scenetest::SceneFixture fx;
    ProjectSettings()->SceneExtent() = TqmExtent(0, 1000, -600, 600);
    TekKvGraphs graphs;
    struct Place
    {
        const char *ID;
        double E, N, Z;
        bool Within;
    };
    const Place places[] = {{"near", 500, 10, 20, true}, {"beside", 800, -50, 5, true}, {"far", 600, 500, 0, false}};
    for (const Place &p : places) {
        auto g = std::make_unique<TekKvGraph>(&graphs);
        g->IDStr = QString::fromLatin1(p.ID);
        g->Easting = p.E;
        g->Northing = p.N;
        g->Elevation = p.Z;
        graphs.AddGraph(std::move(g));
    }
    graphs.ProfileVisible = true;
    graphs.ProfileScaleInSceneUnits = false;
    graphs.ProfilePosInSceneUnits = false;
    graphs.ProfileHeight = 40;
    graphs.ProfileWidth = 60;
    graphs.ProfileCenterOffset = 10;
    graphs.ProfilePosition = TekGraphProPosH::gppRight;

    TekKvFenceProfile profile;
    TqmCoords nodes;
    nodes.AddNew(0, 0, 0);
    nodes.AddNew(1000, 0, 0);
    profile.SetNodes(nodes);
    profile.SetTop(100);
    profile.SetBottom(-100);
    profile.BufferInfos()->AddNew(graphs.ClassName(), graphs.DisplayName(), 100, QUuid());

    TekKvProfileChartCore chart;
    chart.SetPlotRect(QRect(0, 0, 1000, 400));
    chart.SetProfile(&profile);
    ASSERT_NE(dynamic_cast<TekKvProfileSeriesGraphs *>(chart.CreateProfileSeries(&graphs).get()), nullptr);
    TekKvProfileSeriesGraphs builder;
    builder.ProfileChart = &chart;
    builder.Profile = &profile;
    builder.SetKvObject(&graphs);
    builder.SetVisible(true);

    const auto series = GraphSeries(builder);
    ASSERT_EQ(series.size(), 2u);
    std::map<QString, TekChartSeriesGraph *> byId;
    for (TekChartSeriesGraph *s : series)
        byId[s->KvGraph->IDStr] = s;
    for (const Place &p : places) {
        SCOPED_TRACE(p.ID);
        ASSERT_EQ(byId.count(QString::fromLatin1(p.ID)) == 1, p.Within);
        if (!p.Within)
            continue;
        TekChartSeriesGraph *s = byId[QString::fromLatin1(p.ID)];
        EXPECT_NEAR(s->FencePos, p.E, 1e-6);
        const auto map = chart.AxisMapFor(s);
        s->UpdateRects(*map);
        // In pixels: 40 high standing on the elevation, 60 wide, 10 right of the place.
        const int c = int(std::lround(map->XToPixel(p.E)));
        const int bottom = int(std::lround(map->YToPixel(p.Z)));
        EXPECT_EQ(s->RectFull.bottom() + 1, bottom);
        EXPECT_EQ(s->RectFull.top(), bottom - 40);
        EXPECT_EQ(s->RectFull.left(), c + 10);
        EXPECT_EQ(s->RectFull.width(), 60);
    }

    // In scene units the picture spans 40 m of elevation and 60 m of distance.
    graphs.ProfileScaleInSceneUnits = true;
    TekChartSeriesGraph *s = byId["near"];
    const auto map = chart.AxisMapFor(s);
    s->UpdateRects(*map);
    EXPECT_EQ(s->RectFull.top(), int(std::lround(map->YToPixel(20 + 40))));
    EXPECT_EQ(s->RectFull.width(), int(std::lround(std::abs(map->XToPixel(60) - map->XToPixel(0)))));

    // Switched off in the graphs object: no series; the orthogonal chart never has any.
    graphs.ProfileVisible = false;
    builder.SetVisible(true);
    EXPECT_TRUE(GraphSeries(builder).empty());
    graphs.ProfileVisible = true;
    TekKvProfileChartCore ortho;
    ortho.SetOrthogonal(true);
    ortho.MainChart = &chart;
    ortho.SetProfile(&profile);
    TekKvProfileSeriesGraphs orthoBuilder;
    orthoBuilder.ProfileChart = &ortho;
    orthoBuilder.Profile = &profile;
    orthoBuilder.SetKvObject(&graphs);
    orthoBuilder.SetVisible(true);
    EXPECT_TRUE(GraphSeries(orthoBuilder).empty());
}
