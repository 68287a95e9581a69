// Colour scale: value to colour, fitting, flipping, grey ramps, built-in scales.
#include "qmColorScale.h"

#include <QtConcurrent/QtConcurrentMap>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TColor scaleRgb(int r, int g, int b)
{
    return kv::rgbColor(r, g, b);
}

// Replaces the nodes in the order given and doesn't sort, so callers that go on to ask for colours
// must pass ascending values. The Discrete flag survives, which lets tests set it beforehand.
void setNodes(TqmColorScale &s, std::initializer_list<std::pair<double, TColor>> nodes)
{
    s.Clear();
    for (const auto &n : nodes)
        s.ColorNodes().AddNew(n.first, n.second);
}

} // namespace

TEST(ColorScaleTest, EmptyAndSingleNodeScales)
{
    TqmColorScale s;
    EXPECT_EQ(s.GetColor(5), 0);
    EXPECT_EQ(s.GetColor(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(s.MinValue(), 0);
    EXPECT_EQ(s.MaxValue(), 0);
    setNodes(s, {{3, scaleRgb(1, 2, 3)}});
    for (double x : {-1e9, 3.0, 4.0, 1.70141e38})
        EXPECT_EQ(s.GetColor(x), scaleRgb(1, 2, 3)) << x;
    // NaN gives 0 even though this scale has one colour for every other number. The NaN check
    // therefore can't be left to the range comparisons, which are false for NaN.
    EXPECT_EQ(s.GetColor(std::nan("")), 0);
}

TEST(ColorScaleTest, InterpolatedAndDiscreteBlackToWhite)
{
    TqmColorScale s;
    setNodes(s, {{0, clBlack}, {100, clWhite}});
    struct Case
    {
        double x;
        TColor interpolated;
        TColor discrete;
    };
    // Interpolation truncates: 99.999 gives 254.997 and so 254. In discrete mode the lower node's
    // colour holds until the last value is reached, so 99.999 is still black and 100 is white.
    const Case cases[] = {
        {50, scaleRgb(127, 127, 127), clBlack}, // 127.5 truncated
        {100, clWhite, clWhite},
        {150, clWhite, clWhite},
        {-5, clBlack, clBlack},
        {99.999, scaleRgb(254, 254, 254), clBlack},
    };
    for (const Case &c : cases) {
        s.SetDiscrete(false);
        EXPECT_EQ(s.GetColor(c.x), c.interpolated) << c.x;
        s.SetDiscrete(true);
        EXPECT_EQ(s.GetColor(c.x), c.discrete) << c.x;
    }
}

TEST(ColorScaleTest, DiscreteInnerNodeTakesLowerColour)
{
    const TColor A = scaleRgb(10, 0, 0), B = scaleRgb(0, 20, 0), C = scaleRgb(0, 0, 30);
    TqmColorScale s;
    s.SetDiscrete(true);
    setNodes(s, {{0, A}, {10, B}, {20, C}});
    // A value exactly on an inner node belongs to the interval below it, so 10 gives A and 10.0001
    // gives B. The last node is the exception: 20 already gives its own colour.
    EXPECT_EQ(s.GetColor(10), A);
    EXPECT_EQ(s.GetColor(10.0001), B);
    EXPECT_EQ(s.GetColor(20), C);
    EXPECT_EQ(s.GetColor(25), C);
    EXPECT_EQ(s.GetColor(-1), A);
}

TEST(ColorScaleTest, EqualNodeValuesPickFirstNearestNode)
{
    const TColor A = scaleRgb(0, 0, 0), B = scaleRgb(100, 100, 100), C = scaleRgb(200, 0, 0), D = scaleRgb(0, 200, 100);
    TqmColorScale s;
    setNodes(s, {{0, A}, {5, B}, {5, C}, {10, D}});
    // The nearest node value to 7 is 5, at distance 2 against 3, and the first of the two nodes
    // there gives its colour unblended. For 9 the nearest is 10, so the blend runs between C and
    // D.
    EXPECT_EQ(s.GetColor(7), B);
    // blend of C and D at a = 0.8: 200 -> 40, 0 -> 160, 0 -> 80
    EXPECT_EQ(s.GetColor(9), scaleRgb(40, 160, 80));
    s.SetDiscrete(true);
    EXPECT_EQ(s.GetColor(7), B);
}

// The bisection over a long scale must give what a plain search gives.
TEST(ColorScaleTest, BisectionMatchesLinearSearchOnLongScales)
{
    TqmColorScale s;
    for (int i = 0; i < 200; ++i)
        s.ColorNodes().AddNew(i * 1.5, scaleRgb(i, 255 - i, (i * 7) % 256));
    for (bool discrete : {false, true}) {
        s.SetDiscrete(discrete);
        // The range starts below the first node and ends above the last one at 298.5, so both
        // clamped ends are covered as well.
        for (double x = -1; x < 302; x += 0.37) {
            // The strict comparison leaves a value equal to a node in the interval below, the same
            // rule that GetColor follows.
            int k = 0; // last node with value < x
            while (k + 1 < 200 && s.ColorNodes()[k + 1]->Value() < x)
                ++k;
            TColor expected;
            // The two ends are handled first. After them k + 1 is at most 199, so the
            // interpolation below can't read past the list or divide by zero.
            if (x <= 0)
                expected = s.ColorNodes()[0]->Color();
            else if (x >= 199 * 1.5)
                expected = s.ColorNodes()[199]->Color();
            else if (discrete)
                expected = s.ColorNodes()[k]->Color();
            else {
                const TqmColorNode *lo = s.ColorNodes()[k], *hi = s.ColorNodes()[k + 1];
                const double a = (x - lo->Value()) / (hi->Value() - lo->Value());
                auto c = [a](int l, int u) { return int(std::trunc((u - l) * a + l)); };
                expected = scaleRgb(c(lo->Red(), hi->Red()), c(lo->Green(), hi->Green()), c(lo->Blue(), hi->Blue()));
            }
            ASSERT_EQ(s.GetColor(x), expected) << x << " discrete " << discrete;
        }
    }
}

TEST(ColorScaleTest, FlipFitAndGreyRamp)
{
    TqmColorScale s;
    setNodes(s, {{0, clRed}, {50, clLime}, {100, clBlue}});
    // Flip reverses the colours only; the values stay in place and ascending.
    s.Flip();
    EXPECT_EQ(s.ColorNodes()[0]->Color(), clBlue);
    EXPECT_EQ(s.ColorNodes()[1]->Color(), clLime);
    EXPECT_EQ(s.ColorNodes()[2]->Color(), clRed);
    EXPECT_EQ(s.ColorNodes()[2]->Value(), 100);
    EXPECT_EQ(s.ColorNodes()[0]->Blue(), 255);

    setNodes(s, {{0, 1}, {1, 2}, {7, 3}, {8, 4}});
    // Fitting spaces the nodes evenly and ignores their old distances: 0, 1, 7, 8 become 10, 20,
    // 30, 40. Proportional scaling would put the second at 13.75. A single node goes to the
    // minimum.
    s.FitToMinMax(10, 40);
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(s.ColorNodes()[i]->Value(), 10 + 10 * i);
        EXPECT_EQ(s.ColorNodes()[i]->Color(), i + 1);
    }
    setNodes(s, {{5, 1}});
    s.FitToMinMax(10, 40);
    EXPECT_EQ(s.ColorNodes()[0]->Value(), 10);

    // The grey step is rounded first: 255 / 10 = 25.5 becomes 26. Ten steps would reach 260, so
    // the last node is plain white instead. With three nodes, 127.5 becomes 128.
    s.InitGrayScale(0, 100, 11);
    EXPECT_EQ(s.Name(), "Gray Scale");
    ASSERT_EQ(s.ColorNodes().Count(), 11);
    for (int i = 0; i < 10; ++i) {
        EXPECT_NEAR(s.ColorNodes()[i]->Value(), 10 * i, 1e-9);
        EXPECT_EQ(s.ColorNodes()[i]->Color(), scaleRgb(26 * i, 26 * i, 26 * i));
    }
    EXPECT_EQ(s.ColorNodes()[10]->Color(), clWhite);
    s.InitGrayScale(0, 1, 3);
    EXPECT_EQ(s.ColorNodes()[1]->Red(), 128);
    // Equal limits, reversed limits and fewer than two nodes all leave an empty list, yet the old
    // nodes are gone and the name is set.
    for (auto [lo, hi, n] : {std::tuple{5.0, 5.0, 4}, {10.0, 0.0, 4}, {0.0, 10.0, 1}, {0.0, 10.0, 0}}) {
        s.InitGrayScale(lo, hi, n);
        EXPECT_EQ(s.ColorNodes().Count(), 0);
        EXPECT_EQ(s.Name(), "Gray Scale");
    }
}

TEST(ColorScaleTest, SortIsStableAndAssignCopies)
{
    TqmColorScale s;
    // The colours number the nodes in the order they were added, so they show whether equal values
    // kept their order.
    setNodes(s, {{10, 1}, {5, 2}, {10, 3}, {0, 4}, {5, 5}});
    s.Sort();
    const double values[] = {0, 5, 5, 10, 10};
    const TColor colors[] = {4, 2, 5, 1, 3};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(s.ColorNodes()[i]->Value(), values[i]);
        EXPECT_EQ(s.ColorNodes()[i]->Color(), colors[i]);
    }

    s.SetShowLog(true);
    s.SetDiscrete(true);
    s.InitPredefined("Terrain");
    s.SetLastDir("/tmp");
    TqmColorScale copy;
    copy.ColorNodes().AddNew(1, 1);
    copy.Assign(&s);
    EXPECT_TRUE(copy.ShowLog());
    EXPECT_TRUE(copy.Discrete());
    EXPECT_EQ(copy.Name(), "Terrain");
    // Assign copies the nodes, name and flags but not the last folder.
    EXPECT_TRUE(copy.LastDir().isEmpty());
    EXPECT_TRUE(copy.IdenticalTo(&s));
    // Each scale has its own node objects, so changing one scale can't alter the other.
    EXPECT_NE(copy.ColorNodes()[0], s.ColorNodes()[0]);
    // A null source is ignored and the nodes stay.
    copy.Assign(nullptr);
    EXPECT_EQ(copy.ColorNodes().Count(), 21);
}

TEST(ColorScaleTest, IdenticalToTolerance)
{
    TqmColorScale a, b;
    setNodes(a, {{1.000, 7}});
    // Values may differ by about 0.01: 0.009 passes and 0.011 fails. Colours and node counts have
    // to match exactly.
    setNodes(b, {{1.009, 7}});
    EXPECT_TRUE(a.IdenticalTo(&b));
    setNodes(b, {{1.011, 7}});
    EXPECT_FALSE(a.IdenticalTo(&b));
    setNodes(b, {{1.0, 8}});
    EXPECT_FALSE(a.IdenticalTo(&b));
    setNodes(b, {{1.0, 7}, {2, 7}});
    EXPECT_FALSE(a.IdenticalTo(&b));
}

TEST(ColorScaleTest, FireUpdateCallsTheOneHandler)
{
    TqmColorScale s;
    s.FireUpdate(); // no handler: nothing happens
    TqmColorScale *sender = nullptr;
    s.SetOnUpdate([&](TqmColorScale *x) { sender = x; });
    s.FireUpdate();
    EXPECT_EQ(sender, &s);
}

TEST(ColorScaleTest, NodeListOwnership)
{
    TqmColorNodes nodes;
    TqmColorNode *a = nodes.AddNew(1, 1);
    TqmColorNode *b = nodes.AddNew(2, 2);
    EXPECT_EQ(nodes.IndexOf(b), 1);
    // Extract takes the node out without deleting it, so the caller holds it until Insert gives it
    // back to a list.
    TqmColorNode *taken = nodes.Extract(a);
    EXPECT_EQ(taken, a);
    EXPECT_EQ(nodes.Count(), 1);
    // An index equal to the count is valid for Insert and appends.
    nodes.Insert(1, taken);
    EXPECT_EQ(nodes.Last(), a);
    nodes.Move(1, 0);
    EXPECT_EQ(nodes.First(), a);
    // Remove returns the index the node had, or -1 when it isn't in the list.
    EXPECT_EQ(nodes.Remove(b), 1);
    EXPECT_EQ(nodes.Remove(b), -1);
    EXPECT_THROW(nodes.GetItem(1), EListError);
    TqmColorNode n;
    // The top byte isn't part of the colour parts: the low byte gives red 0x0F, and the third byte
    // gives blue 0.
    n.SetColor(static_cast<TColor>(0xFF00000Fu));
    EXPECT_EQ(n.Red(), 0x0F);
    EXPECT_EQ(n.Blue(), 0);
}

// Many threads may ask one scale for colours at once.
TEST(ColorScaleTest, GetColorFromManyThreads)
{
    TqmColorScale s;
    s.InitPredefined("Elevation Of Good Conductor");
    std::vector<double> values;
    for (int i = 0; i < 200000; ++i)
        values.push_back(-300.0 + (i * 7919 % 200000) * 400.0 / 200000.0);
    std::vector<TColor> serial;
    for (double v : values)
        serial.push_back(s.GetColor(v));
    // The mapped results come back in input order, so they can be compared by index. The lambda
    // shares one scale by reference, so nothing may change it while this runs.
    const QList<TColor> parallel =
        QtConcurrent::blockingMapped<QList<TColor>>(values, [&s](double v) { return s.GetColor(v); });
    ASSERT_EQ(parallel.size(), static_cast<qsizetype>(serial.size()));
    for (size_t i = 0; i < serial.size(); ++i)
        ASSERT_EQ(parallel[static_cast<qsizetype>(i)], serial[i]) << i;
}
