// The colour bar: one colour per pixel line of the plotting area, taken from
// the value under that line on a linear or logarithmic value axis.
#include "qmColorBar.h"
#include "qmColorScale.h"
#include "qmUtils.h"

#include <QImage>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Fixture that puts a recording handler in place of the message dialog: each text lands in
// messages and is answered with mrOk, so a test can count the refusals a bar reports.
class ColorBarTest : public ::testing::Test
{
protected:
    // SetMessageDlgHandler returns the handler it replaces; that one is kept for TearDown. The new
    // handler captures this, so it must be taken out again before the fixture dies.
    void SetUp() override
    {
        FPrevious = SetMessageDlgHandler([this](const QString &text, TMsgDlgType, TMsgDlgButtons) {
            messages << text;
            return TModalResult::mrOk;
        });
    }
    void TearDown() override { SetMessageDlgHandler(FPrevious); }

    static QImage Render(TqmColorBar &bar) { return bar.RenderImage(bar.width(), bar.height()); }

    QStringList messages;
    TMessageDlgHandler FPrevious;
};

// Two nodes with equal red, green and blue, so a test can read the value from the red channel
// alone. The nodes are added to those already there, so the scale should come in empty.
void GreyRamp(TqmColorScale &scale, double lo, double hi)
{
    scale.ColorNodes().AddNew(lo, kv::rgbColor(0, 0, 0));
    scale.ColorNodes().AddNew(hi, kv::rgbColor(255, 255, 255));
}

// Pixel bounds, both ends included, along the value axis and across it.
struct Span
{
    int first, last; // value lines painted
    int crossFirst, crossLast;
};

// Pixels grow downwards while an upright axis grows upwards, so the ends are ordered with min and
// max before one line is cut from each: ends at 110 and 10 give 11 to 109. The cross axis is read
// from 0 to 1. Call it after Render, because QCustomPlot places its axes when it lays out the
// plot.
Span Painted(const TqmColorBar &bar)
{
    const QCPAxis *v = bar.ValueAxis();
    const QCPAxis *c = bar.CrossAxis();
    const int a = TqmCustomChart::CalcPosValue(v, v->range().lower);
    const int b = TqmCustomChart::CalcPosValue(v, v->range().upper);
    const int c0 = TqmCustomChart::CalcPosValue(c, 0.0);
    const int c1 = TqmCustomChart::CalcPosValue(c, 1.0);
    return {std::min(a, b) + 1, std::max(a, b) - 1, std::min(c0, c1) + 1, std::max(c0, c1) - 1};
}

// Goes from the pixel back to a value through the bar's own axis and asks the scale for that
// colour, so the same check holds for linear and logarithmic axes.
QRgb Expected(const TqmColorBar &bar, int pixel)
{
    const TColor c = bar.ColorScale()->GetColor(TqmCustomChart::CalcPosPoint(bar.ValueAxis(), pixel));
    return qRgb(kv::redOf(c), kv::greenOf(c), kv::blueOf(c));
}

} // namespace

TEST_F(ColorBarTest, LyingBarPaintsEveryColumnInTheColourOfItsValue)
{
    // Declared before the bar, which is given its address, so that the scale is destroyed after
    // it.
    TqmColorScale scale;
    GreyRamp(scale, 0, 100);
    TqmColorBar bar;
    bar.resize(120, 40);
    bar.SetColorScale(&scale);
    // The range is already taken from the nodes here, before anything is drawn.
    EXPECT_EQ(bar.MinValue(), 0.0);
    EXPECT_EQ(bar.MaxValue(), 100.0);
    const QImage img = Render(bar);
    const Span s = Painted(bar);
    // Without these two checks an empty span would let the loop below pass without comparing a
    // pixel.
    ASSERT_GT(s.last - s.first, 50);
    ASSERT_GT(s.crossLast, s.crossFirst);
    // Three rows per column show that the colour does not change across the bar. The mask drops
    // the alpha byte, so just the colours are compared.
    for (int x = s.first; x <= s.last; ++x)
        for (int y : {s.crossFirst, (s.crossFirst + s.crossLast) / 2, s.crossLast})
            ASSERT_EQ(img.pixel(x, y) & 0xFFFFFF, Expected(bar, x) & 0xFFFFFF) << x << "," << y;
    // Black at the left, white at the right, mid grey in the middle.
    EXPECT_LT(qRed(img.pixel(s.first, s.crossFirst)), 8);
    EXPECT_GT(qRed(img.pixel(s.last, s.crossFirst)), 247);
    // The value 50 is rounded to a whole pixel, so reading it back may miss by part of a pixel's
    // worth. In grey, 50 of 100 is about 127, and a tolerance of 4 levels allows for roughly 1.6
    // units of value.
    const int mid = TqmCustomChart::CalcPosValue(bar.ValueAxis(), 50.0);
    EXPECT_NEAR(TqmCustomChart::CalcPosPoint(bar.ValueAxis(), mid), 50.0, 1.5);
    EXPECT_NEAR(qRed(img.pixel(mid, s.crossFirst)), 127, 4);
    // The lines stop one pixel inside the axis ends: the end lines are not ramp colours.
    const QRgb endLine = img.pixel(s.last + 1, (s.crossFirst + s.crossLast) / 2) & 0xFFFFFF;
    EXPECT_NE(endLine, Expected(bar, s.last + 1) & 0xFFFFFF);
}

TEST_F(ColorBarTest, UprightBarPaintsRowsFromHighAtTopToLowAtBottom)
{
    TqmColorScale scale;
    GreyRamp(scale, 0, 100);
    TqmColorBar bar;
    bar.SetVertical(true);
    bar.resize(40, 120);
    bar.SetShowName(false);
    bar.SetColorScale(&scale);
    const QImage img = Render(bar);
    const Span s = Painted(bar);
    ASSERT_GT(s.last - s.first, 50);
    // Here first is the topmost row, and so the highest value.
    for (int y = s.first; y <= s.last; ++y)
        ASSERT_EQ(img.pixel((s.crossFirst + s.crossLast) / 2, y) & 0xFFFFFF, Expected(bar, y) & 0xFFFFFF) << y;
    EXPECT_GT(qRed(img.pixel(s.crossFirst, s.first)), 247); // top: white
    EXPECT_LT(qRed(img.pixel(s.crossFirst, s.last)), 8);    // bottom: black
}

TEST_F(ColorBarTest, EmptyScaleLyingIsBlackOverZeroToHundredUprightHasNoRange)
{
    TqmColorScale scale;
    TqmColorBar lying;
    lying.resize(100, 30);
    lying.SetColorScale(&scale);
    EXPECT_EQ(lying.MinValue(), 0.0);
    EXPECT_EQ(lying.MaxValue(), 100.0);
    const QImage img = Render(lying);
    const Span s = Painted(lying);
    for (int x = s.first; x <= s.last; ++x)
        ASSERT_EQ(img.pixel(x, s.crossFirst) & 0xFFFFFF, 0u) << x;

    // Unlike the lying bar, the upright one does not fall back to 0 to 100 for a scale without
    // nodes: after Repaint both of its limits are 0.
    TqmColorBar upright;
    upright.SetVertical(true);
    upright.resize(30, 100);
    upright.SetColorScale(&scale);
    upright.Repaint();
    EXPECT_EQ(upright.MinValue(), 0.0);
    EXPECT_EQ(upright.MaxValue(), 0.0);
}

TEST_F(ColorBarTest, UprightBarFollowsTheScaleAtRepaintLyingBarKeepsItsRange)
{
    TqmColorScale scale;
    GreyRamp(scale, 0, 100);
    TqmColorBar upright;
    upright.SetVertical(true);
    upright.resize(30, 100);
    upright.SetColorScale(&scale);
    TqmColorBar lying;
    lying.resize(100, 30);
    lying.SetColorScale(&scale);

    // Repaint alone brings 10 to 500 to the upright bar. The lying bar stays at 0 to 100 until
    // AdjustMinMaxToScale is called.
    scale.ColorNodes()[0]->SetValue(10);
    scale.ColorNodes()[1]->SetValue(500);
    upright.Repaint();
    lying.Repaint();
    EXPECT_EQ(upright.MinValue(), 10.0);
    EXPECT_EQ(upright.MaxValue(), 500.0);
    EXPECT_DOUBLE_EQ(upright.ValueAxis()->range().upper, 500.0);
    EXPECT_EQ(lying.MaxValue(), 100.0);
    lying.AdjustMinMaxToScale();
    EXPECT_EQ(lying.MinValue(), 10.0);
    EXPECT_EQ(lying.MaxValue(), 500.0);
}

TEST_F(ColorBarTest, LogarithmicScaleSpreadsTheColoursLogarithmically)
{
    TqmColorScale scale;
    GreyRamp(scale, 1, 1000);
    scale.SetLogarithmic(true);
    TqmColorBar bar;
    bar.resize(160, 30);
    bar.SetColorScale(&scale);
    EXPECT_EQ(bar.ValueAxis()->scaleType(), QCPAxis::stLogarithmic);
    // Only the value axis turns logarithmic; the cross axis starts at 0, which a logarithmic axis
    // can't show.
    EXPECT_EQ(bar.CrossAxis()->scaleType(), QCPAxis::stLinear);
    const QImage img = Render(bar);
    const Span s = Painted(bar);
    // The range 1 to 1000 covers three decades, so 10 lies a third of the way along. Colours are
    // still blended by value: at 100 the grey is 255 * 99 / 999, about 25, where a blend by
    // decades would give 170.
    const int left = TqmCustomChart::CalcPosValue(bar.ValueAxis(), 1.0);
    const int right = TqmCustomChart::CalcPosValue(bar.ValueAxis(), 1000.0);
    const int at10 = TqmCustomChart::CalcPosValue(bar.ValueAxis(), 10.0);
    EXPECT_NEAR(at10 - left, (right - left) / 3.0, 1.0);
    for (int x = s.first; x <= s.last; ++x)
        ASSERT_EQ(img.pixel(x, s.crossFirst) & 0xFFFFFF, Expected(bar, x) & 0xFFFFFF) << x;
    // Two thirds along the value is about 100: still dark on a linear blend.
    EXPECT_LT(qRed(img.pixel(left + 2 * (right - left) / 3, s.crossFirst)), 40);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(ColorBarTest, LogarithmicScaleBelowZeroIsRefusedOnceAndTurnedLinear)
{
    TqmColorScale scale;
    GreyRamp(scale, -5, 100);
    scale.SetLogarithmic(true);
    TqmColorBar bar;
    bar.resize(100, 30);
    bar.SetColorScale(&scale);
    // The refusal comes from SetColorScale, which also switches the scale itself back to linear.
    // The later calls then find nothing to refuse, and the count stays at 1.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], QStringLiteral("Logarithmic Axis Min and Max values should be >= 0"));
    EXPECT_FALSE(scale.Logarithmic());
    EXPECT_EQ(bar.ValueAxis()->scaleType(), QCPAxis::stLinear);
    bar.AdjustMinMaxToScale();
    bar.Repaint();
    EXPECT_EQ(messages.size(), 1);
    EXPECT_DOUBLE_EQ(bar.ValueAxis()->range().lower, -5.0);
}

TEST_F(ColorBarTest, NameIsWrittenOnlyOnUprightBarsWithShowName)
{
    TqmColorScale scale;
    scale.InitPredefined(QStringLiteral("Terrain"));
    ASSERT_EQ(scale.Name(), QStringLiteral("Terrain"));
    // Renders the same bar with and without its name and returns how many pixels differ and the
    // rightmost column among them. The first picture relies on the name being shown by default.
    auto differs = [&](bool vertical) {
        TqmColorBar bar;
        bar.SetVertical(vertical);
        bar.resize(vertical ? 40 : 160, vertical ? 160 : 40);
        bar.SetColorScale(&scale);
        const QImage with = Render(bar);
        bar.SetShowName(false);
        const QImage without = Render(bar);
        int count = 0;
        // Stays at -1 when the pictures are equal.
        int maxX = -1;
        for (int y = 0; y < with.height(); ++y)
            for (int x = 0; x < with.width(); ++x)
                if (with.pixel(x, y) != without.pixel(x, y)) {
                    ++count;
                    maxX = std::max(maxX, x);
                }
        return std::make_pair(count, maxX);
    };
    const auto upright = differs(true);
    EXPECT_GT(upright.first, 10);
    EXPECT_LT(upright.second, 20); // along the left edge
    EXPECT_EQ(differs(false).first, 0);
}

TEST_F(ColorBarTest, ShowLabelsAddsASeriesPerCallAndOffFreesThemAll)
{
    // No colour scale is set, so Repaint runs here without one.
    TqmColorBar bar;
    bar.SetShowLabels(true);
    // Switching on what is already on still adds a series, so calls with true are not idempotent;
    // a single call with false removes both.
    bar.SetShowLabels(true);
    EXPECT_EQ(bar.SeriesCount(), 2);
    bar.Repaint();
    EXPECT_TRUE(bar.BottomAxis()->tickLabels());
    bar.SetShowLabels(false);
    EXPECT_EQ(bar.SeriesCount(), 0);
    bar.Repaint();
    EXPECT_FALSE(bar.BottomAxis()->tickLabels());
}
