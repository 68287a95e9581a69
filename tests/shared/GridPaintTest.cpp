// Pictures of small grids checked pixel by pixel, and the grid colour factories.
#include "qmColorScale.h"
#include "qmGrid.h"
#include "qmGridColorFactory.h"
#include "qmSymbols.h"

#include <QImage>
#include <gtest/gtest.h>

#include <memory>

namespace {

// 3 x 2 grid, spacing 10: node (x, y) holds 10 * y + x (0, 1, 2 / 10, 11, 12).
std::unique_ptr<TGrid> grid3x2(TGridValueType type = TGridValueType::gvtDouble)
{
    // The type parameter sets how the nodes are stored, while the loop below writes plain doubles
    // either way; the codes 0 to 12 fit a Byte grid unchanged.
    auto g = std::make_unique<TGrid>(type);
    g->InitGrid(0, 0, 20, 10, 3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            g->SetValue(x, y, 10.0 * y + x);
    return g;
}

// Goes channel by channel into an opaque QRgb, because QImage::pixel returns that form and a
// TColor cannot be compared with it directly.
QRgb rgb(TColor c)
{
    return qRgb(kv::redOf(c), kv::greenOf(c), kv::blueOf(c));
}

QRgb grey(int level)
{
    return qRgb(level, level, level);
}

// The three channels differ, so a blank pixel cannot be mistaken for a level of the grey ramp or
// for the white of a code without symbol.
const TColor Blank = kv::rgbColor(1, 2, 3);

} // namespace

TEST(GridPaintTest, OnePixelPerNodeNorthUpWithScaleAndBlanks)
{
    auto g = grid3x2();
    // The third argument is the layer, 0 in a 2D grid. The node blanked here held 12 and lies at
    // the top right of the picture.
    g->SetValueBlank(2, 1, 0);
    TqmColorScale scale;
    scale.ColorNodes().AddNew(0, clBlack);
    scale.ColorNodes().AddNew(20, clWhite);
    QImage img;
    g->PaintToBitmap(img, Blank, &scale, 1);
    ASSERT_EQ(img.width(), 3);
    ASSERT_EQ(img.height(), 2);
    // Node row 0 is the bottom row.
    EXPECT_EQ(img.pixel(0, 1), rgb(scale.GetColor(0)));
    // Pixel row = height - 1 - node row, so node (0, 1) with value 10 is found in pixel row 0.
    EXPECT_EQ(img.pixel(0, 0), rgb(scale.GetColor(10)));
    EXPECT_EQ(img.pixel(1, 0), rgb(scale.GetColor(11)));
    EXPECT_EQ(img.pixel(2, 0), rgb(Blank));
    // Without this check a scale that answers one colour for every value would pass the
    // comparisons above.
    EXPECT_NE(img.pixel(0, 0), img.pixel(0, 1));

    // The caller's pixel format stays.
    QImage rgb888(1, 1, QImage::Format_RGB888);
    // The image comes in as 1 x 1 and must be resized to the grid, yet keep its format.
    g->PaintToBitmap(rgb888, Blank, &scale, 1);
    EXPECT_EQ(rgb888.format(), QImage::Format_RGB888);
    EXPECT_EQ(rgb888.size(), QSize(3, 2));
    EXPECT_EQ(rgb888.pixel(2, 0), rgb(Blank));
}

TEST(GridPaintTest, GreyIsHeldAtTheEndsOfTheRange)
{
    auto g = grid3x2();
    // Must run before the two writes below: the ramp uses the cached range 0 .. 12, which SetValue
    // leaves alone. With statistics taken afterwards the range would be -5 .. 20, and value 1
    // would give int(6 / 25 * 255) = 61 instead of 21.
    g->UpdateValueProperties(false); // 0 .. 12
    g->SetValue(2, 1, 20.0);         // above the range of the statistics
    g->SetValue(0, 0, -5.0);         // below it
    QImage img;
    // A null scale selects the grey ramp; the cast picks the colour scale overload among those
    // taking symbols or a single colour.
    g->PaintToBitmap(img, Blank, static_cast<const TqmColorScale *>(nullptr), 1);
    // Unlimited, 20 would give 20 / 12 * 255 = 425, so the level has to be held at 255.
    EXPECT_EQ(img.pixel(2, 0), grey(255)); // not wrapped to a dark grey
    EXPECT_EQ(img.pixel(0, 1), grey(0));
    EXPECT_EQ(img.pixel(1, 1), grey(int(1.0 / 12 * 255)));  // 21
    // The level is truncated, not rounded: 11 / 12 * 255 = 233.75 gives 233.
    EXPECT_EQ(img.pixel(1, 0), grey(int(11.0 / 12 * 255))); // 233

    // All values equal: white.
    auto flat = grid3x2();
    // Minimum and maximum are both 4 here, so the ramp has no width to divide by. The blank node
    // must stay out of the statistics, or the range would no longer be a single value.
    flat->Fill(4);
    flat->SetValueBlank(0, 0, 0);
    flat->UpdateValueProperties(false);
    flat->PaintToBitmap(img, Blank, static_cast<const TqmColorScale *>(nullptr), 1);
    EXPECT_EQ(img.pixel(1, 1), grey(255));
    EXPECT_EQ(img.pixel(0, 1), rgb(Blank));
}

TEST(GridPaintTest, SymbolsByRoundedCode)
{
    auto g = grid3x2(TGridValueType::gvtByte);
    TqmSymbols symbols;
    symbols.AddNew(1, QStringLiteral("A"), QString(), clRed);
    symbols.AddNew(11, QStringLiteral("B"), QString(), clBlue);
    QImage img;
    g->PaintToBitmap(img, Blank, &symbols);
    EXPECT_EQ(img.pixel(1, 1), rgb(clRed));
    EXPECT_EQ(img.pixel(1, 0), rgb(clBlue));
    EXPECT_EQ(img.pixel(0, 1), rgb(clWhite)); // code 0 has no symbol

    auto d = grid3x2();
    d->SetValue(0, 0, 0.6);  // rounds to 1
    // Rounding halves up would reach code 11 and paint this node blue; truncating the 0.6 above
    // would give code 0 and white instead of red.
    d->SetValue(1, 0, 10.5); // halves to even: 10, no symbol
    d->PaintToBitmap(img, Blank, &symbols);
    EXPECT_EQ(img.pixel(0, 1), rgb(clRed));
    EXPECT_EQ(img.pixel(1, 1), rgb(clWhite));
}

TEST(GridPaintTest, SubSamplingGivesInterpolatedPixelsOnTheNodes)
{
    auto g = grid3x2();
    g->UpdateValueProperties(false);
    QImage img;
    g->PaintToBitmap(img, Blank, static_cast<const TqmColorScale *>(nullptr), 2);
    // Two pixels per node interval: (3 - 1) * 2 + 1 = 5 wide and (2 - 1) * 2 + 1 = 3 high, so the
    // outer nodes fall on the edge pixels.
    ASSERT_EQ(img.width(), 5);
    ASSERT_EQ(img.height(), 3);
    // Node values are a plane, so interpolation is exact: value = X / 10 + Y.
    auto expected = [](int j, int i) {
        // Pixels are 5 units apart on both axes. For j = 1, i = 1 the position is (5, 5), the
        // value 5.5 and the level int(116.875) = 116.
        const double x = j * 20.0 / 4, y = i * 10.0 / 2;
        return grey(int(std::trunc((x / 10 + y) / 12 * 255)));
    };
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 5; ++j)
            EXPECT_EQ(img.pixel(j, 2 - i), expected(j, i)) << j << "," << i;
    EXPECT_EQ(img.pixel(0, 2), grey(0));   // node (0, 0)
    EXPECT_EQ(img.pixel(4, 0), grey(255)); // node (2, 1), the top right corner
}

TEST(GridPaintTest, MaskAndVisibility)
{
    auto g = grid3x2();
    g->SetValueBlank(0, 0, 0);
    // The callback receives the node position, not its index: column 2 lies at x = 20 and is
    // hidden, whereas index 2 would pass the x < 15 test.
    g->SetOnIsVisible([](double x, double, double, double, bool, bool, bool) { return x < 15; });
    QImage img;
    g->PaintToBitmap(img, Blank, clRed);
    EXPECT_EQ(img.size(), QSize(3, 2));
    EXPECT_EQ(img.pixel(0, 1), rgb(Blank)); // blank node
    EXPECT_EQ(img.pixel(1, 1), rgb(clRed));
    EXPECT_EQ(img.pixel(2, 1), rgb(Blank)); // hidden by the owner
    EXPECT_EQ(img.pixel(1, 0), rgb(clRed));
}

TEST(GridPaintTest, SlicesOfAThreeDimensionalGrid)
{
    TGrid g(TGridValueType::gvtDouble);
    // Minimums come first, then maximums, then node counts; the spacing is 10 on all three axes.
    g.InitGrid(0, 0, 0, 20, 10, 30, 3, 2, 4, true, TGridValueType::gvtDouble);
    for (int z = 0; z < 4; ++z)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                g.SetValue(x, y, z, 100.0 * z + 10.0 * y + x);
    TqmSymbols symbols;
    // One symbol per node, with x, y and z coded in red, green and blue, so a pixel's colour tells
    // which node was read.
    for (int z = 0; z < 4; ++z)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                symbols.AddNew(100 * z + 10 * y + x, QString(), QString(), kv::rgbColor(x * 50, y * 50, z * 50));
    QImage img;
    g.PaintToBitmap(img, Blank, TGrid::TGridSliceOrientation::gsoZX, 0, &symbols);
    ASSERT_EQ(img.size(), QSize(3, 4));
    EXPECT_EQ(img.pixel(2, 0), rgb(kv::rgbColor(100, 0, 150))); // top layer at the top
    EXPECT_EQ(img.pixel(0, 3), rgb(kv::rgbColor(0, 0, 0)));
    // A ZY slice at column 2 has y across and z upwards. Pixel (1, 0) is therefore node (2, 1, 3),
    // coloured (100, 50, 150).
    g.PaintToBitmap(img, Blank, TGrid::TGridSliceOrientation::gsoZY, 2, &symbols);
    ASSERT_EQ(img.size(), QSize(2, 4));
    EXPECT_EQ(img.pixel(1, 0), rgb(kv::rgbColor(100, 50, 150)));
    g.PaintToBitmap(img, Blank, TGrid::TGridSliceOrientation::gsoXY, 1, &symbols);
    ASSERT_EQ(img.size(), QSize(3, 2));
    EXPECT_EQ(img.pixel(0, 0), rgb(kv::rgbColor(0, 50, 50))); // north up
}

TEST(GridColorFactoryTest, ColourAtPositions)
{
    auto g = grid3x2();
    TqmColorScale scale;
    scale.ColorNodes().AddNew(0, clBlack);
    scale.ColorNodes().AddNew(12, clWhite);
    TqmGridColorFactoryScale byScale(g.get(), &scale);
    EXPECT_EQ(byScale.GetColor(6.0), scale.GetColor(6.0));
    // One argument is a value, two are a position. At (10, 5) the plane gives 10 / 10 + 5 = 6.
    EXPECT_EQ(byScale.GetColor(10.0, 5.0), scale.GetColor(6.0)); // interpolated
    // On the last column the lookup finds no triangle: nearest axis node.
    EXPECT_EQ(byScale.GetColor(20.0, 0.0), scale.GetColor(1.0));
    EXPECT_EQ(byScale.GetColor(1000.0, 1000.0), clBlack);

    TqmSymbols symbols;
    symbols.AddNew(11, QString(), QString(), clBlue);
    TqmGridColorFactorySymbols bySymbols(g.get(), &symbols);
    EXPECT_EQ(bySymbols.GetColor(10.6), clBlue);
    // Cells reach half a spacing around their node, so (9, 8) belongs to node (1, 1) with code 11.
    // Blending would give 8.9, code 9, which has no symbol.
    EXPECT_EQ(bySymbols.GetColor(9.0, 8.0), clBlue); // containing node (1, 1), not blended
    EXPECT_EQ(bySymbols.GetColor(0.0, 0.0), clWhite);

    TqmGridColorFactorySingle single(g.get(), clRed);
    EXPECT_EQ(single.GetColor(1e9, -1e9), clRed);
}
