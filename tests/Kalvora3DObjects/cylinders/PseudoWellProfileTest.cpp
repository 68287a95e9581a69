// Pseudo wells in the profile chart: drawn like vertical cylinders, one bar
// at the well's distance along the profile from MaxZ down to MinZ, only
// within the default buffer.
#include "ProfileSceneFixture.h"

#include "kvProfileChartCore.h"
#include "kvProfileSeriesCylinderZ.h"
#include "kvPseudoWell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <vector>

using namespace profiletest;

// Follows wells from the scene into the chart: they are added first, the chart then builds its
// series from the profile, and each series is looked up by its well.
TEST(PseudoWellInProfile, OneBarAtTheWellsPlaceWithinTheBuffer)
{
    ProfileScene s; // profile (100,100) -> (700,100) -> (700,400), default buffer 200
    // X is the expected distance along the profile and is read only for wells that are shown.
    struct Case
    {
        const char *Name;
        double E, N, MinZ, MaxZ, Radius;
        TColor Color;
        bool Shown;
        double X;
    };
    // The first segment is 600 long, so the well at northing 350 beside the second one lies at 600
    // + 250 = 850. The third well is 200.5 from the first segment, half a unit too far.
    const Case cases[] = {
        {"near the first segment", 250, 120, -80, 40, 7, 0x008000, true, 150},
        {"beside the second segment", 650, 350, -10, 90, 3.4, 0x00FFFF, true, 850},
        {"just outside the buffer", 400, 300.5, 0, 10, 5, 0x008000, false, 0},
        {"far away", 5000, 9000, -100, 100, 5, 0x008000, false, 0},
    };
    std::vector<TekKvPseudoWell *> wells;
    for (const Case &c : cases) {
        auto *well = new TekKvPseudoWell(s.fx.RootObject);
        s.fx.RootObject->AddChild(well);
        well->SetSilentDisplayName(QString::fromLatin1(c.Name));
        well->SetEasting(c.E);
        well->SetNorthing(c.N);
        well->SetMinMaxZ(c.MinZ, c.MaxZ);
        well->SetRadius(c.Radius);
        well->SetProfileColor(c.Color);
        wells.push_back(well);
    }
    TekKvProfileChartCore chart;
    chart.SetProfile(s.Profile);
    chart.UpdateProfile();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.Name);
        auto *b = dynamic_cast<TekKvProfileSeriesCylinderZ *>(chart.FindProfileSeries(wells[i]));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->KvCylinderZ(), wells[i]);
        // A well outside the buffer still has its series object, but with no chart series in it.
        ASSERT_EQ(b->ChartSeriesList().Count(), c.Shown ? 1 : 0);
        if (!c.Shown)
            continue;
        auto *bars = dynamic_cast<TekChartSeriesBars *>(b->ChartSeriesList().Items(0));
        ASSERT_NE(bars, nullptr);
        ASSERT_EQ(bars->Count(), 1);
        EXPECT_NEAR(bars->XValue(0), c.X, 1e-9);
        EXPECT_DOUBLE_EQ(bars->YValue(0), c.MinZ);
        // The bar hangs from MaxZ as its origin down to MinZ as its value.
        EXPECT_DOUBLE_EQ(bars->YOrigin, c.MaxZ);
        // The width is the radius, not the diameter, rounded to a whole number: 3.4 gives 3.
        EXPECT_EQ(bars->BarWidth, int(std::lround(c.Radius)));
        EXPECT_EQ(bars->BarColor(0), c.Color);
        EXPECT_TRUE(bars->PenVisible);
        EXPECT_EQ(bars->Transparency, 0);
    }

    // A well moved into the buffer is drawn once the chart hears of the change.
    TekKvPseudoWell *far = wells.back();
    // Now 40 from the first segment and 400 along it.
    far->SetEasting(500);
    far->SetNorthing(60);
    chart.ObjectChanged(far);
    // Looked up again after the change instead of reusing an earlier pointer.
    auto *b = dynamic_cast<TekKvProfileSeriesCylinderZ *>(chart.FindProfileSeries(far));
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->ChartSeriesList().Count(), 1);
    auto *bars = dynamic_cast<TekChartSeriesBars *>(b->ChartSeriesList().Items(0));
    ASSERT_NE(bars, nullptr);
    EXPECT_NEAR(bars->XValue(0), 400, 1e-9);
}
