// Moving a straight profile one step from its window: where its nodes go,
// how the main chart's axes follow, and which profiles do not move.
#include "SceneObjectFixtures.h"

#include "kvFenceProfile.h"
#include "kvProfileChartCore.h"
#include "kvProfileNavigation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// Plain copies, so a result stays readable after the profile's nodes are replaced.
struct Nodes
{
    double AX, AY, BX, BY;
};

// Needs at least two nodes and reads only the first two.
Nodes NodesOf(TekKvFenceProfile &AProfile)
{
    const TqmCoord *a = *AProfile.FenceNodes()->begin();
    const TqmCoord *b = *(AProfile.FenceNodes()->begin() + 1);
    return {a->Easting(), a->Northing(), b->Easting(), b->Northing()};
}

class Navigation : public ::testing::Test
{
protected:
    // The handles are shown because NavigateProfile refuses a profile without them.
    void SetUp() override
    {
        profile = new TekKvFenceProfile(fx.RootObject);
        fx.RootObject->AddChild(profile);
        profile->SetHandlesVisible(true);
        SetLine(0, 0, 100, 0);
        main.SetProfile(profile);
        ortho.SetOrthogonal(true);
        ortho.MainChart = &main;
        ortho.SetProfile(profile);
    }
    void SetLine(double AX, double AY, double BX, double BY)
    {
        TqmCoords c;
        c.AddNew(AX, AY, 0);
        c.AddNew(BX, BY, 0);
        profile->SetNodes(c);
    }
    // Members go in reverse order: ortho before main, which it points to, and the scene after both
    // charts.
    scenetest::SceneFixture fx;
    TekKvFenceProfile *profile = nullptr;
    TekKvProfileChartCore main, ortho;
};

} // namespace

// For a line heading east, forward is north and left is back along the line. Rotation keeps the
// middle (50, 0): 5 degrees to the left lift the far end by 50 x sin 5 = 4.358. Shrinking would
// leave 100 - 2 x 50 = 0, so the line stays as it is, yet the call returns true.
TEST_F(Navigation, EachStepMovesTheNodesByTheWindowSettings)
{
    using N = TekKvProfileNaviType;
    const double c5 = std::cos(5 * std::numbers::pi / 180), s5 = std::sin(5 * std::numbers::pi / 180);
    const struct
    {
        N Type;
        Nodes Expected;
    } cases[] = {
        {N::pntForward, {0, 100, 100, 100}},
        {N::pntBack, {0, -100, 100, -100}},
        {N::pntLeft, {-100, 0, 0, 0}},
        {N::pntRight, {100, 0, 200, 0}},
        {N::pntRotateLeft, {50 - 50 * c5, -50 * s5, 50 + 50 * c5, 50 * s5}},
        {N::pntRotateRight, {50 - 50 * c5, 50 * s5, 50 + 50 * c5, -50 * s5}},
        {N::pntExpandHorizPos, {-50, 0, 150, 0}},
        {N::pntExpandHorizNeg, {0, 0, 100, 0}}, // 100 long: not shrunk by 2 x 50
        {N::pntNone, {0, 0, 100, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.Type));
        // Starts from the same line again, so steps do not add up over the cases.
        SetLine(0, 0, 100, 0);
        ASSERT_TRUE(NavigateProfile(*profile, c.Type, main, &ortho));
        const Nodes n = NodesOf(*profile);
        EXPECT_NEAR(n.AX, c.Expected.AX, 1e-4);
        EXPECT_NEAR(n.AY, c.Expected.AY, 1e-4);
        EXPECT_NEAR(n.BX, c.Expected.BX, 1e-4);
        EXPECT_NEAR(n.BY, c.Expected.BY, 1e-4);
    }
}

// Shrinking takes 50 off each end, 200 to 100, and the distance axis follows. Up shifts top and
// bottom alike by 5, so the height stays 200, and both charts take the new range.
TEST_F(Navigation, TheMainChartsAxesFollowTheStep)
{
    using N = TekKvProfileNaviType;
    SetLine(0, 0, 200, 0);
    main.SetBottomRange(0, 200);
    main.SetLeftRange(-100, 100);
    ASSERT_TRUE(NavigateProfile(*profile, N::pntExpandHorizNeg, main, &ortho));
    const Nodes n = NodesOf(*profile);
    EXPECT_NEAR(n.AX, 50, 1e-9);
    EXPECT_NEAR(n.BX, 150, 1e-9);
    double lo = 0, hi = 0;
    main.GetBottomRange(lo, hi);
    EXPECT_DOUBLE_EQ(hi, 100);

    ASSERT_TRUE(NavigateProfile(*profile, N::pntUp, main, &ortho));
    EXPECT_DOUBLE_EQ(profile->Top(), 105);
    EXPECT_DOUBLE_EQ(profile->Bottom(), -95);
    main.GetLeftRange(lo, hi);
    EXPECT_DOUBLE_EQ(lo, -95);
    EXPECT_DOUBLE_EQ(hi, 105);
    ortho.GetLeftRange(lo, hi);
    EXPECT_DOUBLE_EQ(lo, -95);
    EXPECT_DOUBLE_EQ(hi, 105);

    // Shrinking vertically needs a section higher than the step.
    profile->Settings().WinExpandVert = 300;
    ASSERT_TRUE(NavigateProfile(*profile, N::pntExpandVertNeg, main, &ortho));
    EXPECT_DOUBLE_EQ(profile->Top() - profile->Bottom(), 200);
    // Vertically the step is taken off once in all, 200 - 50 = 150, not at each end as it is
    // horizontally.
    profile->Settings().WinExpandVert = 50;
    ASSERT_TRUE(NavigateProfile(*profile, N::pntExpandVertNeg, main, &ortho));
    EXPECT_DOUBLE_EQ(profile->Top() - profile->Bottom(), 150);
    main.GetLeftRange(lo, hi);
    EXPECT_DOUBLE_EQ(hi - lo, 150);
}

// False means that the profile cannot be moved at all, and its nodes stay put; a step that is
// merely too large still returns true.
TEST_F(Navigation, OnlyAStraightProfileWithItsHandlesShownMoves)
{
    TqmCoords three;
    three.AddNew(0, 0, 0);
    three.AddNew(100, 0, 0);
    three.AddNew(100, 100, 0);
    profile->SetNodes(three);
    EXPECT_FALSE(NavigateProfile(*profile, TekKvProfileNaviType::pntForward, main, &ortho));
    EXPECT_EQ(profile->FenceNodes()->Count(), 3);

    SetLine(0, 0, 100, 0);
    profile->SetHandlesVisible(false);
    EXPECT_FALSE(NavigateProfile(*profile, TekKvProfileNaviType::pntForward, main, &ortho));
    // A forward step would have made this 100.
    EXPECT_EQ(NodesOf(*profile).AY, 0);
}
