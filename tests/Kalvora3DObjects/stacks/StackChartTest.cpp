// The chart of one stack: one rectangle per layer against elevation, the
// axes around it, and layer labels only where the text changes.
#include "kvCylinderStackChart.h"
#include "kvCylinderStacks.h"

#include <gtest/gtest.h>

namespace {

// Feeds the chart a label text per layer index. QStringList::value gives an empty string for an
// index past the end, so a list shorter than the layers is no error.
class LabelledChart : public TekKvCylinderStackChart
{
public:
    QStringList Labels;
    QString GetLayerLabel(int ALayerIndex) override { return Labels.value(ALayerIndex); }
};

// Each pair in AL is a layer's top and bottom as depths below AElevation. The finished stack is
// moved into c, so c must outlive the use of the returned pointer.
TekKvCylinderStack *Stack(TekKvCylinderStacks &c, double AElevation, const std::vector<std::pair<float, float>> &AL)
{
    auto s = c.CreateStack();
    s->SetIDStr("S1");
    s->SetElevation(AElevation);
    for (const auto &[t, b] : AL) {
        TekKvCylinderLayerInfo *i = s->CylinderLayerInfos()->Add(s.get());
        i->Top = t;
        i->Bottom = b;
        // Red sits in the low byte: 0x0000FF must come out as QColor(255, 0, 0) on the brush.
        i->Color = 0x0000FF;
    }
    return c.AddStack(std::move(s));
}

TEST(StackChart, RectanglesAndAxes)
{
    TekKvCylinderStacks c;
    TekKvCylinderStackChart chart;
    // A layer from depth 0 to 20 under elevation 30 spans 30 down to 10. The left axis adds 10 at
    // both ends, hence 0 to 40.
    chart.SetKvCylinderStack(Stack(c, 30, {{0, 20}}));
    EXPECT_DOUBLE_EQ(chart.LeftAxis()->range().lower, 0);
    EXPECT_DOUBLE_EQ(chart.LeftAxis()->range().upper, 40);
    EXPECT_DOUBLE_EQ(chart.BottomAxis()->range().lower, -20);
    EXPECT_DOUBLE_EQ(chart.BottomAxis()->range().upper, 10);
    ASSERT_EQ(chart.LayerPolygons().size(), 1u);
    QCPCurve *p = chart.LayerPolygons()[0];
    EXPECT_EQ(p->name(), "S1");
    EXPECT_EQ(p->brush().color(), QColor(255, 0, 0));
    double lo = 1e9, hi = -1e9, left = 1e9, right = -1e9;
    // Taking the extremes of all points keeps the check independent of the corner order and of
    // whether the outline repeats its first point.
    for (auto it = p->data()->constBegin(); it != p->data()->constEnd(); ++it) {
        lo = std::min(lo, it->value);
        hi = std::max(hi, it->value);
        left = std::min(left, it->key);
        right = std::max(right, it->key);
    }
    EXPECT_EQ(lo, 10);
    EXPECT_EQ(hi, 30);
    EXPECT_EQ(left, -5);
    EXPECT_EQ(right, 5);

    // Reusing the chart shows that the former stack's rectangle goes away. With no layers the axis
    // is centred on the elevation: 12 - 10 to 12 + 10.
    chart.SetKvCylinderStack(Stack(c, 12, {}));
    EXPECT_TRUE(chart.LayerPolygons().empty());
    EXPECT_DOUBLE_EQ(chart.LeftAxis()->range().lower, 2);
    EXPECT_DOUBLE_EQ(chart.LeftAxis()->range().upper, 22);
}

TEST(StackChart, LabelsWhereTheTextChanges)
{
    TekKvCylinderStacks c;
    TekKvCylinderStack *s = Stack(c, 0, {{0, 5}, {5, 10}, {10, 15}});
    TekKvCylinderStackChart plain;
    plain.SetKvCylinderStack(s);
    // Pixel positions depend on the laid-out axis rectangle, so size and replot come before the
    // placements are read.
    plain.resize(300, 400);
    plain.replot();
    for (const auto &p : plain.LayerLabelPlacements())
        EXPECT_TRUE(p.Text.isEmpty()) << "the base chart has no label texts";

    LabelledChart chart;
    chart.Labels = {"A", "A", "B"};
    chart.SetKvCylinderStack(s);
    chart.resize(300, 400);
    chart.replot();
    const auto placements = chart.LayerLabelPlacements();
    ASSERT_EQ(placements.size(), 2u);
    EXPECT_EQ(placements[0].LayerIndex, 0);
    EXPECT_EQ(placements[1].LayerIndex, 2);
    EXPECT_EQ(placements[1].Text, "B");
    // Right-aligned left of the rectangles, 2 pixels above the layer top.
    const double x = chart.BottomAxis()->coordToPixel(-5);
    EXPECT_LT(placements[1].Position.x(), x - c.ProLabelLayerOffset);
    // Layer 2 starts at depth 10 under elevation 0, thus at -10. Pixel y grows downwards, so
    // subtracting 2 moves up.
    EXPECT_NEAR(placements[1].Position.y(), chart.LeftAxis()->coordToPixel(-10) - 2, 1e-6);
}

} // namespace
