// A surface time series in the profile chart: one line per loaded, visible
// step, the step's grid along the profile, in the series' profile colour and
// width; a series without a colour takes an automatic one and keeps it.
#include "SurfaceTimeSeriesFixture.h"
#include "kvFenceProfile.h"
#include "kvProfileChartCore.h"
#include "kvProfileSeriesSurfaceTS.h"

namespace {

using namespace tstest;

TEST_F(SurfaceTimeSeriesTest, ProfileLinesOfVisibleSteps)
{
    TekKvObject *root = TekKalvoraManager::Scene()->KvRootObject();
    auto *profile = new TekKvFenceProfile(root);
    profile->SetSilentDisplayName(QStringLiteral("Along row 1"));
    root->AddChild(profile);
    TqmCoords nodes;
    nodes.AddNew(100, 210, 0); // node row y = 1, columns 0..4
    nodes.AddNew(140, 210, 0);
    profile->SetNodes(nodes);

    TekKvSurfaceTimeSeries *s = NewSeries();
    s->ProLineWidth = 3;
    s->ShowStep(1, false);
    s->ShowStep(3, false);
    s->ShowStep(2, false);
    s->LoadedStep(2)->SetVisible(false);

    TekKvProfileChartCore chart;
    chart.SetProfile(profile);
    chart.UpdateProfile();
    auto *b = dynamic_cast<TekKvProfileSeriesSurfaceTS *>(chart.FindProfileSeries(s));
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->ChartSeriesList().Count(), 2); // steps 1 and 3; step 2 is hidden
    EXPECT_NE(s->ProColor, TColor(0x1FFFFFFF));
    const TColor automatic = s->ProColor;
    const int steps[] = {1, 3};
    for (int k = 0; k < 2; ++k) {
        auto *line = dynamic_cast<TekChartSeriesLine *>(b->ChartSeriesList().Items(k));
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->Color, automatic);
        EXPECT_EQ(line->PenWidth, 3);
        // Samples every node spacing from the start (one more at the end);
        // the grid gives values inside its east edge, gaps from there on.
        ASSERT_GE(line->Count(), kNx);
        for (int i = 0; i < line->Count(); ++i) {
            EXPECT_NEAR(line->XValue(i), 10.0 * i, 1e-9);
            if (i < kNx - 1) {
                EXPECT_FALSE(line->IsGap(i)) << k << "," << i;
                EXPECT_NEAR(line->YValue(i), NodeValue(steps[k], i, 1), 1e-4) << k << "," << i;
            } else {
                EXPECT_TRUE(line->IsGap(i)) << k << "," << i;
            }
        }
    }
    // A colour of its own is used as it is; the automatic one was kept.
    s->ProColor = 0x00FF00;
    b->UpdateSeries();
    EXPECT_EQ(b->ChartSeriesList().Items(0)->Color, TColor(0x00FF00));
    // Released steps leave the chart.
    s->CleanUp();
    b->UpdateSeries();
    EXPECT_EQ(b->ChartSeriesList().Count(), 0);
}

} // namespace
