#include "FenceTestSupport.h"
#include "kvFenceGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace fencetest;

TEST(FenceGeometry, SegmentBufferRectangleIsMeasuredInPlan)
{
    struct Case
    {
        TCoordXYZ A, B;
        double Buffer;
        std::array<TCoordDblXY, 4> Expected;
    };
    const Case cases[] = {
        {{0, 0, 0}, {10, 0, 0}, 2, {{{0, 2}, {10, 2}, {10, -2}, {0, -2}}}},
        // Node elevations must not narrow the rectangle.
        {{0, 0, 0}, {10, 0, 500}, 2, {{{0, 2}, {10, 2}, {10, -2}, {0, -2}}}},
        {{0, 0, 0}, {0, 10, 0}, 1, {{{-1, 0}, {-1, 10}, {1, 10}, {1, 0}}}},
        {{5, 5, 0}, {5, 5, 0}, 3, {{{5, 5}, {5, 5}, {5, 5}, {5, 5}}}},
        {{500000.25, 6100000.5, 0},
         {500003.25, 6100004.5, 0},
         5,
         {{{499996.25, 6100003.5}, {499999.25, 6100007.5}, {500007.25, 6100001.5}, {500004.25, 6099997.5}}}},
    };
    for (const Case &c : cases) {
        const auto r = GetSegmentBufferPolygon(c.A, c.B, c.Buffer);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(r[i].X, c.Expected[i].X, 1e-9) << i;
            EXPECT_NEAR(r[i].Y, c.Expected[i].Y, 1e-9) << i;
        }
    }
}

TEST(FenceGeometry, NodeWedgeLiesOnTheOuterSideOfTheBend)
{
    struct Case
    {
        std::vector<std::pair<double, double>> Nodes;
        TCoordDblXY Point;
        double MaxDist;
        bool Expected;
    };
    const Case cases[] = {
        // Straight on: no wedge.
        {{{0, 0}, {10, 0}, {20, 0}}, {10, 1}, 5, false},
        {{{0, 0}, {10, 0}, {20, 0}}, {10, -1}, 5, false},
        // East then south (a right-hand bend): the gap is north-east of the node.
        {{{0, 0}, {10, 0}, {10, -10}}, {11, 1}, 5, true},
        {{{0, 0}, {10, 0}, {10, -10}}, {13, 4}, 3, false},
        // Inside the bend, or covered by one of the rectangles: not in the wedge.
        {{{0, 0}, {10, 0}, {10, -10}}, {9, -1}, 5, false},
        {{{0, 0}, {10, 0}, {10, -10}}, {9, 1}, 5, false},
        // East then north (left-hand bend): the gap is south-east.
        {{{0, 0}, {10, 0}, {10, 10}}, {11, -1}, 5, true},
        {{{0, 0}, {10, 0}, {10, 10}}, {11, 1}, 5, false},
    };
    for (const Case &c : cases) {
        TekKvFenceProfile p;
        TqmCoords n;
        for (const auto &[x, y] : c.Nodes)
            n.AddNew(x, y, 0);
        p.SetNodes(n);
        double dist = -1;
        EXPECT_EQ(IsPointInNodeWedge(c.Point, *p.Segment(0), *p.Segment(1), c.MaxDist, dist), c.Expected)
            << c.Point.X << "," << c.Point.Y;
    }
}

TEST(FenceGeometry, SimplifyKeepsShortListsAndWorksInDoubles)
{
    struct Case
    {
        std::vector<std::pair<double, double>> In;
        double Tolerance;
        std::vector<std::pair<double, double>> Out;
    };
    const Case cases[] = {
        {{}, 1, {}},
        {{{10.5, 11.5}}, 1, {{10.5, 11.5}}},
        // Two traces of a seismic line in degrees stay as they are.
        {{{9.123456, 55.5}, {9.123789, 55.5001}}, 0.5, {{9.123456, 55.5}, {9.123789, 55.5001}}},
        {{{0, 0}, {5, 0.1}, {10, 0}}, 1, {{0, 0}, {10, 0}}},
        {{{0, 0}, {5, 3}, {10, 0}}, 1, {{0, 0}, {5, 3}, {10, 0}}},
        {{{0, 0}, {0.25, 0.001}, {0.5, 0.3}, {1, 0.3}}, 0.01, {{0, 0}, {0.25, 0.001}, {0.5, 0.3}, {1, 0.3}}},
        {{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 5}, {5, 0}}, 0.5, {{0, 0}, {3, 0}, {4, 5}, {5, 0}}},
    };
    for (const Case &c : cases) {
        TqmCoords in, out;
        for (const auto &[x, y] : c.In)
            in.AddNew(x, y, 7);
        out.AddNew(99, 99, 99); // replaced
        SimplifyFenceNodes(in, out, c.Tolerance);
        ASSERT_EQ(out.Count(), int(c.Out.size()));
        for (int i = 0; i < out.Count(); ++i) {
            EXPECT_DOUBLE_EQ(out[i]->Easting(), c.Out[std::size_t(i)].first);
            EXPECT_DOUBLE_EQ(out[i]->Northing(), c.Out[std::size_t(i)].second);
        }
    }
}

TEST(FenceGeometry, SegmentLookupAlongTheFence)
{
    TekKvFenceProfile p;
    SetNodes(p, {{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    ASSERT_EQ(p.SegmentCount(), 3);
    EXPECT_DOUBLE_EQ(p.GetLengthFence(), 30);
    struct Case
    {
        double Pos;
        int Segment;
        double X, Y;
    };
    const Case cases[] = {
        {-5, 0, 0, 0}, // before the start: the first node
        {0, 0, 0, 0},
        {5, 0, 5, 0},
        {10, 1, 10, 0},
        {15, 1, 10, 5},
        {29.5, 2, 0.5, 10},
        // At the end and past it: the last segment, not the first.
        {30, 2, 0, 10},
        {35, 2, -5, 10},
    };
    for (const Case &c : cases) {
        const TekKvFenceSegment *s = p.GetFenceSegmentAt(c.Pos);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s, p.Segment(c.Segment)) << c.Pos;
        double x = 0, y = 0;
        p.GetPositionAt(c.Pos, x, y);
        EXPECT_DOUBLE_EQ(x, c.X) << c.Pos;
        EXPECT_DOUBLE_EQ(y, c.Y) << c.Pos;
    }
    TekKvFenceProfile single;
    SetNodes(single, {{3, 4}});
    EXPECT_EQ(single.SegmentCount(), 0);
    EXPECT_EQ(single.GetFenceSegmentAt(0.0), nullptr);
    EXPECT_EQ(single.GetLengthFence(), 0);
}

TEST(FenceGeometry, PointLookupTakesTheFirstSegmentWithinReach)
{
    TekKvFenceProfile p;
    // Two segments that both pass near (5, 1).
    SetNodes(p, {{0, 0}, {10, 0}, {10, 2}, {0, 2}});
    struct Case
    {
        double X, Y, MaxDist;
        bool Found;
        int Segment;
        double Pos;
    };
    const Case cases[] = {
        {5, 1, 1.5, true, 0, 5},     {5, 1.8, 0.5, true, 2, 12 + 5},
        {10.4, 1, 0.5, true, 1, 11},                           // within the 0.5 tolerance past the end
        {5, 5, 1, false, -1, 0},     {20, 0, 5, false, -1, 0}, // foot beyond the first segment, the second too far
    };
    for (const Case &c : cases) {
        TekKvFenceSegment *s = nullptr;
        TCoordDblXY cross{-1, -1};
        double pos = -7;
        EXPECT_EQ(p.GetFenceSegmentAt(c.X, c.Y, c.MaxDist, s, cross, pos), c.Found) << c.X << "," << c.Y;
        if (c.Found) {
            EXPECT_EQ(s, p.Segment(c.Segment));
            EXPECT_NEAR(pos, c.Pos, 1e-9);
        } else {
            EXPECT_EQ(s, nullptr);
            EXPECT_EQ(pos, -7);
        }
    }
}

TEST(FenceGeometry, CrossingsEqualADirectIntersection)
{
    TekKvFenceProfile profile;
    SetNodes(profile, {{0, 0}, {10, 0}, {20, 10}});
    TekKvFenceRegion square;
    SetNodes(square, {{5, -5}, {15, -5}, {15, 5}, {5, 5}});
    TekKvFenceProfile across;
    SetNodes(across, {{18, 0}, {12, 12}});
    TekKvFenceProfile hidden;
    SetNodes(hidden, {{2, -1}, {2, 1}});
    hidden.SetHideCrossing(true);

    TekKvFenceCrossings c;
    GetFenceCrossings(profile, {&profile, &square, &across, &hidden}, c);
    // Directly: the square's west edge at x = 5 (position 5), its north edge
    // y = 5 meets the second segment at x = 15 (position 10 + 5*sqrt2), its east
    // edge x = 15 at the same point; the line across, (18 - 6u, 12u), meets
    // y = x - 10 at u = 4/9.
    struct Expected
    {
        TekKvFence *Fence;
        double X, Y, Pos;
    };
    const double s2 = std::sqrt(2.0);
    const std::vector<Expected> expected = {
        {&square, 5, 0, 5},
        {&square, 15, 5, 10 + 5 * s2},
        {&square, 15, 5, 10 + 5 * s2},
        {&across, 46.0 / 3, 16.0 / 3, 10 + 16.0 / 3 * s2},
    };
    ASSERT_EQ(c.Count(), int(expected.size()));
    // Order: the profile's segments, then the fences; sort the equal positions out by fence.
    for (int i = 0; i < c.Count(); ++i) {
        EXPECT_EQ(c.Items(i)->Fence(), expected[std::size_t(i)].Fence) << i;
        EXPECT_NEAR(c.Items(i)->Easting(), expected[std::size_t(i)].X, 1e-9) << i;
        EXPECT_NEAR(c.Items(i)->Northing(), expected[std::size_t(i)].Y, 1e-9) << i;
        EXPECT_NEAR(c.Items(i)->FencePos(), expected[std::size_t(i)].Pos, 1e-9) << i;
    }
}

TEST(FenceGeometry, CrossingForgetsAFenceThatIsDeleted)
{
    TekKvFenceProfile profile;
    SetNodes(profile, {{0, 0}, {10, 0}});
    auto *other = new TekKvFenceProfile();
    SetNodes(*other, {{5, -5}, {5, 5}});
    TekKvFenceCrossings c;
    GetFenceCrossings(profile, {other}, c);
    ASSERT_EQ(c.Count(), 1);
    EXPECT_EQ(c.Items(0)->Fence(), other);
    delete other;
    EXPECT_EQ(c.Items(0)->Fence(), nullptr);
}

TEST(FenceGeometry, DefaultHandleSize)
{
    const std::pair<double, double> cases[] = {{12345, 50}, {10000, 40}, {100, 0.5}, {10, 0.25},
                                               {200, 1},    {1000, 4},   {2500, 10}};
    for (const auto &[d, expected] : cases)
        EXPECT_DOUBLE_EQ(GetDefaultHandleSize(d), expected) << d;
}
