// Custom chart: axis conversions, zooming and panning with the mouse, fitting
// axes, schemes, drawing hook, printing and image export rendered off screen.
#include "qmCustomChart.h"

#include "chart/kvImageWriters.h"
#include "TestUtils.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPrinter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Provides a laid-out 600 x 400 chart with bottom range 0 to 100 and left range -50 to 150, along
// with its plotting area in pixels. The tests work out expected ranges from cr with lin, so a test
// that changes the layout has to read the area again.
class ChartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        chart.resize(600, 400);
        QCPGraph *g = chart.AddLineSeries("Line", clRed);
        g->setData({0, 50, 100}, {0, 100, 50});
        chart.BottomAxis()->setRange(0, 100);
        chart.LeftAxis()->setRange(-50, 150);
        chart.Repaint();
        // Read after the repaint, which lays the chart out for the new size and ranges; mouse
        // positions in the tests are offsets from this rectangle.
        cr = chart.ChartRect();
    }
    // Value of pixel p on an axis mapping [lo, hi] onto [a, a + n].
    static double lin(double lo, double hi, double a, double n, double p) { return lo + (p - a) / n * (hi - lo); }

    TqmCustomChart chart;
    TqmChartRect cr;
};

} // namespace

TEST_F(ChartTest, Defaults)
{
    TqmCustomChart c;
    // QCustomPlot's own dragging and zooming are off, so only the chart's tools react to the
    // mouse.
    EXPECT_EQ(c.interactions(), QCP::Interactions());
    EXPECT_TRUE(c.legend->visible());
    ASSERT_NE(c.Title(), nullptr);
    EXPECT_TRUE(c.Title()->visible());
    // This is the inset on each side after a click with the zoom tool, which is where the 40
    // pixels in the click tests come from.
    EXPECT_EQ(c.ZoomClickPixels(), 20);
    EXPECT_EQ(c.ChartTool(), TqmChartTool::ctDefault);
    EXPECT_FALSE(c.MouseIsDown());
    EXPECT_FALSE(c.BoxDragging());
    // These sizes belong to the fixture's chart and not to the fresh one: they make sure that the
    // offsets used by the other tests fall inside the plotting area.
    EXPECT_GT(cr.Width(), 300);
    EXPECT_GT(cr.Height(), 200);
    EXPECT_EQ(chart.SeriesCount(), 1);
    chart.Clear();
    EXPECT_EQ(chart.SeriesCount(), 0);
}

TEST_F(ChartTest, ValuePixelConversionsAreExact)
{
    QCPAxis *x = chart.BottomAxis();
    QCPAxis *y = chart.LeftAxis();
    EXPECT_DOUBLE_EQ(TqmCustomChart::CalcPosPoint(x, cr.Left), 0);
    EXPECT_DOUBLE_EQ(TqmCustomChart::CalcPosPoint(x, cr.Right), 100);
    // Pixels grow downwards, so the bottom edge holds the lower end of a vertical axis and the top
    // edge the upper end.
    EXPECT_DOUBLE_EQ(TqmCustomChart::CalcPosPoint(y, cr.Bottom), -50);
    EXPECT_DOUBLE_EQ(TqmCustomChart::CalcPosPoint(y, cr.Top), 150);
    EXPECT_EQ(TqmCustomChart::CalcPosValue(x, 0), cr.Left);
    EXPECT_EQ(TqmCustomChart::CalcPosValue(y, 150), cr.Top);
    // Going from pixel to value and back must return the same pixel for the whole edge; conversion
    // that cut off decimals instead of rounding could land one pixel beside it.
    for (int p = cr.Left; p <= cr.Right; ++p)
        ASSERT_EQ(TqmCustomChart::CalcPosValue(x, TqmCustomChart::CalcPosPoint(x, p)), p);
    for (int p = cr.Top; p <= cr.Bottom; ++p)
        ASSERT_EQ(TqmCustomChart::CalcPosValue(y, TqmCustomChart::CalcPosPoint(y, p)), p);

    TqmCustomChart::SetAxisLogarithmic(y, false);
    // The range is made positive before the scale changes, because the fixture's lower end of -50
    // would be refused on a logarithmic axis.
    y->setRange(1, 1000);
    TqmCustomChart::SetAxisLogarithmic(y, true);
    chart.Repaint();
    EXPECT_NEAR(TqmCustomChart::CalcPosPoint(y, cr.Top), 1000, 1e-9);
    EXPECT_NEAR(TqmCustomChart::CalcPosPoint(y, cr.Bottom), 1, 1e-12);
    // The scale spans three decades and log10 of the root of 1000 is 1.5, so this value lies
    // exactly halfway between the edges.
    EXPECT_NEAR(y->coordToPixel(std::sqrt(1000.0)), (cr.Top + cr.Bottom) / 2.0, 1e-9);
    for (int p = cr.Top; p <= cr.Bottom; ++p)
        ASSERT_EQ(TqmCustomChart::CalcPosValue(y, TqmCustomChart::CalcPosPoint(y, p)), p);
}

TEST_F(ChartTest, LogarithmicAxisRefusesNegativeRange)
{
    // The lower end of -1 is the whole obstacle: the call must throw and leave the scale type as
    // it was.
    chart.BottomAxis()->setRange(-1, 10);
    try {
        TqmCustomChart::SetAxisLogarithmic(chart.BottomAxis(), true);
        FAIL() << "no refusal";
    } catch (const EChartException &e) {
        EXPECT_STREQ(e.what(), "Logarithmic Axis Min and Max values should be >= 0");
    }
    EXPECT_EQ(chart.BottomAxis()->scaleType(), QCPAxis::stLinear);
}

TEST_F(ChartTest, ZoomRectSetsEveryAxisToTheEdgeValues)
{
    // An axis added by hand has to follow the zoom like the four standard ones. It takes room at
    // the left, so the chart is laid out again and cr read anew.
    QCPAxis *custom = chart.AddCustomAxis(QCPAxis::atLeft);
    custom->setRange(10, 20);
    chart.TopAxis()->setRange(1000, 2000);
    chart.Repaint();
    cr = chart.ChartRect();
    const TqmChartRect box{cr.Left + 30, cr.Top + 40, cr.Left + 130, cr.Top + 90};
    struct Expect
    {
        QCPAxis *axis;
        double lo, hi;
    };
    // Vertical axes hand lin their range upside down, since the top pixel has the upper value. On
    // an area 320 pixels high, the box top 40 pixels down is 150 - 40 / 320 * 200 = 125. The
    // bottom of the box gives the new lower end.
    const Expect expected[] = {
        {chart.BottomAxis(), lin(0, 100, cr.Left, cr.Width(), box.Left), lin(0, 100, cr.Left, cr.Width(), box.Right)},
        {chart.TopAxis(), lin(1000, 2000, cr.Left, cr.Width(), box.Left),
         lin(1000, 2000, cr.Left, cr.Width(), box.Right)},
        {chart.LeftAxis(), lin(150, -50, cr.Top, cr.Height(), box.Bottom), lin(150, -50, cr.Top, cr.Height(), box.Top)},
        {custom, lin(20, 10, cr.Top, cr.Height(), box.Bottom), lin(20, 10, cr.Top, cr.Height(), box.Top)},
    };
    chart.ZoomRect(box);
    for (const Expect &e : expected) {
        EXPECT_NEAR(e.axis->range().lower, e.lo, 1e-9);
        EXPECT_NEAR(e.axis->range().upper, e.hi, 1e-9);
    }
    // A logarithmic axis takes the values at the edges on its own scale.
    TqmCustomChart::SetAxisLogarithmic(chart.TopAxis(), true);
    chart.TopAxis()->setRange(1, 10000);
    chart.Repaint();
    cr = chart.ChartRect();
    // The box reaches from a quarter to half of the width. Over the four decades from 1 to 10000
    // that is about 10 to 100. The expected powers repeat the integer division so that they use
    // the same whole pixels as the box.
    const TqmChartRect half{cr.Left + cr.Width() / 4, cr.Top, cr.Left + cr.Width() / 2, cr.Bottom};
    chart.ZoomRect(half);
    EXPECT_NEAR(chart.TopAxis()->range().lower, std::pow(10.0, 4.0 * (cr.Width() / 4) / cr.Width()), 1e-9);
    EXPECT_NEAR(chart.TopAxis()->range().upper, std::pow(10.0, 4.0 * (cr.Width() / 2) / cr.Width()), 1e-9);
    // Zooming to the whole plotting area changes nothing.
    const QCPRange before = chart.BottomAxis()->range();
    // The area's edges stand for the current ends of the range, so this zoom is a test of the
    // conversion itself.
    chart.ZoomRect(chart.ChartRect());
    EXPECT_NEAR(chart.BottomAxis()->range().lower, before.lower, 1e-12);
    EXPECT_NEAR(chart.BottomAxis()->range().upper, before.upper, 1e-12);
}

TEST_F(ChartTest, ClickWithZoomInCentresAndInsets)
{
    chart.SetChartTool(TqmChartTool::ctZoomIn);
    const int x = cr.Left + 100;
    const int y = cr.Top + 50;
    // Press and release at one point make a click and not a box, although dragging is on in
    // between.
    chart.MouseDown(Qt::LeftButton, {}, x, y);
    EXPECT_TRUE(chart.BoxDragging());
    EXPECT_TRUE(chart.MouseIsDown());
    chart.MouseUp(Qt::LeftButton, {}, x, y);
    EXPECT_FALSE(chart.BoxDragging());
    EXPECT_FALSE(chart.MouseIsDown());

    const double W = cr.Width();
    const int dx = x - (cr.Left + cr.Right) / 2;
    const double lo1 = lin(0, 100, cr.Left, W, cr.Left + dx), hi1 = lin(0, 100, cr.Left, W, cr.Right + dx);
    // The inset of 20 pixels is read on the range already moved by the click, lo1 to hi1, and not
    // on the original 0 to 100.
    const double lo2 = lin(lo1, hi1, cr.Left, W, cr.Left + dx + 20);
    const double hi2 = lin(lo1, hi1, cr.Left, W, cr.Right + dx - 20);
    EXPECT_NEAR(chart.BottomAxis()->range().lower, lo2, 1e-9);
    EXPECT_NEAR(chart.BottomAxis()->range().upper, hi2, 1e-9);
    // Each side loses 20 pixels, so on an area 500 pixels wide a range of 100 shrinks to 92.
    EXPECT_NEAR(chart.BottomAxis()->range().size(), 100 * (W - 40) / W, 1e-9);
}

TEST_F(ChartTest, BoxOfThreePixelsZoomsAndTwoPixelsIsAClick)
{
    chart.SetChartTool(TqmChartTool::ctZoomIn);
    const int x = cr.Left + 100, y = cr.Top + 100;
    chart.MouseDown(Qt::LeftButton, {}, x, y);
    // Three pixels in both directions are enough for a box, and the new range is the part of the
    // old one under them: 0.6 on an area 500 pixels wide.
    chart.MouseMove({}, x + 3, y + 3);
    chart.MouseUp(Qt::LeftButton, {}, x + 3, y + 3);
    EXPECT_NEAR(chart.BottomAxis()->range().size(), 100.0 * 3 / cr.Width(), 1e-9);

    // The first zoom has changed the ranges, so they are put back for the second half.
    chart.BottomAxis()->setRange(0, 100);
    chart.LeftAxis()->setRange(-50, 150);
    chart.Repaint();
    chart.MouseDown(Qt::LeftButton, {}, x, y);
    // Ten pixels of height do not help: with a width of only 2 the gesture counts as a click and
    // the range shrinks by the 40 pixels of the inset.
    chart.MouseUp(Qt::LeftButton, {}, x + 2, y + 10);
    EXPECT_NEAR(chart.BottomAxis()->range().size(), 100.0 * (cr.Width() - 40) / cr.Width(), 1e-9);
}

TEST_F(ChartTest, ZoomOutBoxEnlargesByTheDifference)
{
    chart.SetChartTool(TqmChartTool::ctZoomOut);
    const TqmChartRect b{cr.Left + 50, cr.Top + 40, cr.Left + 150, cr.Top + 140};
    chart.MouseDown(Qt::LeftButton, {}, b.Left, b.Top);
    // No move comes before the release, so the release point alone has to give the second corner.
    chart.MouseUp(Qt::LeftButton, {}, b.Right, b.Bottom);
    // The box is widened on both sides by the pixels it falls short of the area. With an area 500
    // wide and a box 100 wide, dx is 400; the edges go to pixels -350 and 550, and the range
    // becomes -70 to 110.
    const int dx = std::abs(cr.Width() - b.Width());
    EXPECT_NEAR(chart.BottomAxis()->range().lower, lin(0, 100, cr.Left, cr.Width(), b.Left - dx), 1e-9);
    EXPECT_NEAR(chart.BottomAxis()->range().upper, lin(0, 100, cr.Left, cr.Width(), b.Right + dx), 1e-9);
}

TEST_F(ChartTest, PressesThatStartNoBox)
{
    // Outside the plotting area, right button, the press of a double click,
    // and a tool without a box.
    chart.MouseDown(Qt::LeftButton, {}, cr.Left, cr.Top + 10); // on the border
    EXPECT_FALSE(chart.BoxDragging());
    EXPECT_TRUE(chart.MouseIsDown());
    chart.MouseUp(Qt::LeftButton, {}, cr.Left, cr.Top + 10);
    chart.MouseDown(Qt::RightButton, {}, cr.Left + 10, cr.Top + 10);
    EXPECT_FALSE(chart.BoxDragging());
    chart.MouseUp(Qt::RightButton, {}, cr.Left + 10, cr.Top + 10);
    // The double click is announced before its press arrives. It suppresses just that one press;
    // the one after it starts a box again.
    chart.DblClick();
    chart.MouseDown(Qt::LeftButton, {}, cr.Left + 10, cr.Top + 10);
    EXPECT_FALSE(chart.BoxDragging());
    chart.MouseUp(Qt::LeftButton, {}, cr.Left + 10, cr.Top + 10);
    chart.MouseDown(Qt::LeftButton, {}, cr.Left + 10, cr.Top + 10); // the next press does
    EXPECT_TRUE(chart.BoxDragging());
    // ctDefault only marks: the ranges stay.
    chart.MouseUp(Qt::LeftButton, {}, cr.Left + 110, cr.Top + 110);
    // Compared exactly, because the default tool must not touch the range at all.
    EXPECT_EQ(chart.BottomAxis()->range(), QCPRange(0, 100));
    chart.SetChartTool(TqmChartTool::ctMeasure);
    chart.MouseDown(Qt::LeftButton, {}, cr.Left + 10, cr.Top + 10);
    EXPECT_FALSE(chart.BoxDragging());
    EXPECT_FALSE(chart.PanDragging());
}

// The drag goes up and to the left, so the second point is smaller in both directions and the
// corners have to be swapped. The width is the plain difference of the edges, 50 - 20 = 30,
// without an extra pixel.
TEST_F(ChartTest, GetBoxRectIsNormalised)
{
    chart.MouseDown(Qt::LeftButton, {}, cr.Left + 50, cr.Top + 60);
    const TqmChartRect a = chart.GetBoxRect(cr.Left + 20, cr.Top + 30);
    EXPECT_EQ(a, (TqmChartRect{cr.Left + 20, cr.Top + 30, cr.Left + 50, cr.Top + 60}));
    EXPECT_EQ(a.Width(), 30);
}

TEST_F(ChartTest, PanMovesTheContentWithTheMouse)
{
    chart.SetChartTool(TqmChartTool::ctPan);
    const int x = cr.Left + 100, y = cr.Top + 100;
    chart.MouseDown(Qt::LeftButton, {}, x, y);
    EXPECT_TRUE(chart.PanDragging());
    // The ranges are checked before the release, because panning takes effect with each move.
    chart.MouseMove({}, x + 10, y + 5);
    const double perPixelX = 100.0 / cr.Width();
    const double perPixelY = 200.0 / cr.Height();
    // Moving right brings lower values into view: with 500 pixels for 100 units, 10 pixels are 2
    // units and the range becomes -2 to 98. Moving down raises the vertical range, since its
    // values grow upwards.
    EXPECT_NEAR(chart.BottomAxis()->range().lower, -10 * perPixelX, 1e-9);
    EXPECT_NEAR(chart.BottomAxis()->range().upper, 100 - 10 * perPixelX, 1e-9);
    EXPECT_NEAR(chart.LeftAxis()->range().lower, -50 + 5 * perPixelY, 1e-9);
    chart.MouseUp(Qt::LeftButton, {}, x + 10, y + 5);
    EXPECT_FALSE(chart.PanDragging());
}

TEST_F(ChartTest, ToolCursors)
{
    EXPECT_EQ(ChartToolCursorId(TqmChartTool::ctZoomIn), 101);
    EXPECT_EQ(ChartToolCursorId(TqmChartTool::ctGridMoveApply), 108);
    // Number 0 stands for no cursor of its own; further down the same tool gives the plain arrow.
    EXPECT_EQ(ChartToolCursorId(TqmChartTool::ctSounding), 0);
    EXPECT_EQ(ChartToolCursorId(TqmChartTool::ctVoxelEyeDropperVoxels), 115);
    chart.SetChartTool(TqmChartTool::ctPan);
    // The tool has to change the widget's cursor at once, and the picture is compared because its
    // shape only says that it is some bitmap.
    EXPECT_EQ(chart.cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(chart.cursor().pixmap().toImage(), ChartScreenCursor(103).pixmap().toImage());
    chart.SetChartTool(TqmChartTool::ctSounding);
    EXPECT_EQ(chart.cursor().shape(), Qt::ArrowCursor);
    for (int id = 101; id <= 115; ++id)
        EXPECT_EQ(ChartScreenCursor(id).shape(), Qt::BitmapCursor) << id;
}

TEST_F(ChartTest, ColourSchemes)
{
    chart.SetColorSceme(TqmChartColorSceme::ccsBlack);
    QCPAxis *custom = chart.AddCustomAxis(QCPAxis::atRight);
    // The same scheme is set again on purpose. The custom axis was added after the first call, so
    // a setter that returned early for an unchanged scheme would leave that axis in its old
    // colours.
    chart.SetColorSceme(TqmChartColorSceme::ccsBlack);
    EXPECT_EQ(chart.ColorSceme(), TqmChartColorSceme::ccsBlack);
    // The corner pixel lies outside the plotting area and therefore shows the background of the
    // chart.
    EXPECT_EQ(chart.RenderImage(50, 50).pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(custom->tickLabelColor(), QColor(255, 251, 240));
    EXPECT_EQ(chart.LeftAxis()->labelColor(), QColor(255, 251, 240));
    chart.SetColorSceme(TqmChartColorSceme::ccsWhite);
    EXPECT_EQ(chart.BackWallPenColor(), QColor(108, 157, 49));
    EXPECT_EQ(chart.axisRect()->backgroundBrush().color(), QColor(Qt::white));
    EXPECT_EQ(custom->basePen().color(), QColor(Qt::black));
}

// Before the call the bottom axis spans 100 units and the left one 200. Afterwards one pixel must
// stand for the same number of units on both, while the lower end of the bottom axis stays where
// it was.
TEST_F(ChartTest, AdjustOrthoAxisGivesEqualUnitsPerPixel)
{
    chart.AdjustOrthoAxis();
    const double ux = chart.BottomAxis()->range().size() / cr.Width();
    const double uy = chart.LeftAxis()->range().size() / cr.Height();
    EXPECT_NEAR(ux, uy, 1e-12);
    EXPECT_EQ(chart.BottomAxis()->range().lower, 0);
}

TEST_F(ChartTest, AdjustLogAxesMatchesDecadesAndAlwaysEnds)
{
    // Both ranges are set above zero first, since the left one still starts at -50 and a
    // logarithmic scale would refuse it.
    chart.BottomAxis()->setRange(1, 1000);
    chart.LeftAxis()->setRange(1, 100);
    TqmCustomChart::SetAxisLogarithmic(chart.BottomAxis(), true);
    TqmCustomChart::SetAxisLogarithmic(chart.LeftAxis(), true);
    chart.AdjustLogAxes();
    const double dx = std::fabs(chart.BottomAxis()->coordToPixel(10) - chart.BottomAxis()->coordToPixel(1));
    const double dy = std::fabs(chart.LeftAxis()->coordToPixel(10) - chart.LeftAxis()->coordToPixel(1));
    // The length of a decade, 1 to 10, is compared on both axes. One pixel of difference is
    // allowed, because sizes on screen are whole pixels.
    EXPECT_NEAR(dx, dy, 1.0);
    // No override cursor may be left behind after the operation.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    // A chart whose width the layout holds: the operation still ends.
    TqmCustomChart fixed;
    // Six decades across and one up cannot be matched at a fixed 500 x 300, so the adjustment has
    // to give up by itself. The time limit turns very slow work into a failure, and the width must
    // still be 500.
    fixed.setFixedSize(500, 300);
    fixed.BottomAxis()->setRange(1, 1e6);
    fixed.LeftAxis()->setRange(1, 10);
    TqmCustomChart::SetAxisLogarithmic(fixed.BottomAxis(), true);
    TqmCustomChart::SetAxisLogarithmic(fixed.LeftAxis(), true);
    QElapsedTimer timer;
    timer.start();
    fixed.AdjustLogAxes();
    EXPECT_LT(timer.elapsed(), 20000);
    EXPECT_EQ(fixed.width(), 500);
}

TEST_F(ChartTest, ImagesRenderedOffScreenInEveryFormat)
{
    QTemporaryDir dir;
    int hookCalls = 0;
    QPoint inImage;
    // The hook runs for every drawing, on the widget as well as on images. It captures locals of
    // this test by reference, so the chart must not be drawn after the test has returned.
    chart.SetOnAfterDraw([&](TqmCustomChart *c, QPainter *p) {
        ++hookCalls;
        // A red block around the data point (50, 100), placed through the axes.
        const int px = TqmCustomChart::CalcPosValue(c->BottomAxis(), 50);
        const int py = TqmCustomChart::CalcPosValue(c->LeftAxis(), 100);
        p->fillRect(px - 5, py - 5, 11, 11, QColor(255, 0, 0));
        // Only the PNG export is 1000 pixels wide; the width of the device tells it apart from
        // drawings on the 600 pixel widget.
        if (p->device() != nullptr && p->device()->width() == 1000)
            inImage = QPoint(px, py);
    });
    const QSize before = chart.size();
    const TqmChartRect crBefore = chart.ChartRect();

    const QString png = dir.filePath("chart.png");
    chart.SaveChartToFilePNG(png, 1000, 600);
    EXPECT_GT(hookCalls, 0);
    QImage image(png);
    ASSERT_EQ(image.size(), QSize(1000, 600));
    // Rendering at another size must leave the widget's size and layout as they were.
    EXPECT_EQ(chart.size(), before);
    EXPECT_EQ(chart.ChartRect(), crBefore);
    // The hook drew at the value's pixel in the image's own layout.
    int reds = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 1000; ++x)
            if (image.pixel(x, y) == qRgb(255, 0, 0))
                ++reds;
    // The hook's block alone has 11 x 11 = 121 pixels, so 100 leaves some margin.
    EXPECT_GE(reds, 100);
    // ... in the layout of the image, not of the widget.
    EXPECT_NEAR(inImage.x(), 500, 40);
    EXPECT_EQ(image.pixel(inImage), qRgb(255, 0, 0));

    // A name without extension gets .jpg added, whereas low.jpeg below is kept as it is.
    chart.SaveChartToFileJPG(dir.filePath("chart"), 320, 200, 90);
    QImage jpg(dir.filePath("chart.jpg"));
    EXPECT_EQ(jpg.size(), QSize(320, 200));
    EXPECT_TRUE(kvtest::readFile(dir.filePath("chart.jpg")).startsWith("\xFF\xD8"));
    chart.SaveChartToFileJPG(dir.filePath("low.jpeg"), 320, 200, 5);
    // Same picture and size, so the smaller file shows that the quality of 5 reached the encoder.
    EXPECT_LT(QFileInfo(dir.filePath("low.jpeg")).size(), QFileInfo(dir.filePath("chart.jpg")).size());

    chart.SaveChartToFileBMP(dir.filePath("chart.bmp"), 300, 200);
    EXPECT_EQ(QImage(dir.filePath("chart.bmp")).size(), QSize(300, 200));
    chart.SaveChartToFileGIF(dir.filePath("chart.gif"), 300, 200);
    EXPECT_EQ(QImage(dir.filePath("chart.gif")).size(), QSize(300, 200));
    // The PCX file is only checked for existence here; its size is checked below when identify is
    // installed. The odd width matters because PCX rows are stored with an even number of bytes.
    chart.SaveChartToFilePCX(dir.filePath("chart.pcx"), 301, 201);
    EXPECT_TRUE(QFile::exists(dir.filePath("chart.pcx")));

    if (kvtest::haveProgram("identify")) {
        const std::pair<const char *, const char *> files[] = {{"chart.png", "PNG 1000x600"},
                                                               {"chart.jpg", "JPEG 320x200"},
                                                               {"chart.bmp", "BMP 300x200"},
                                                               {"chart.gif", "GIF 300x200"},
                                                               {"chart.pcx", "PCX 301x201"}};
        for (const auto &[file, expected] : files) {
            QString out;
            ASSERT_EQ(kvtest::runProgram("identify", {"-format", "%m %wx%h", dir.filePath(file)}, &out), 0)
                << out.toStdString();
            const QStringList got = out.trimmed().split(' ');
            const QStringList want = QString(expected).split(' ');
            ASSERT_EQ(got.size(), 2) << out.toStdString();
            EXPECT_TRUE(got[0].startsWith(want[0])) << out.toStdString(); // BMP may read as BMP3
            EXPECT_EQ(got[1], want[1]);
        }
    }
    // A folder that does not exist must raise an error and not pass silently.
    EXPECT_THROW(chart.SaveChartToFilePNG(dir.filePath("no/such/folder/x.png"), 10, 10), EChartException);
}

// Printing has to run the drawing hook as well, and the layout made for the page must not remain:
// the plotting area on screen is the same afterwards.
TEST_F(ChartTest, PrintsToAPdfPage)
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("chart.pdf"));
    bool hooked = false;
    chart.SetOnAfterDraw([&](TqmCustomChart *, QPainter *) { hooked = true; });
    chart.PrintTo(printer);
    EXPECT_TRUE(hooked);
    EXPECT_TRUE(kvtest::readFile(dir.filePath("chart.pdf")).startsWith("%PDF"));
    EXPECT_EQ(chart.ChartRect(), cr);
}

TEST(ChartImageWritersTest, GifAndPcxKeepEveryPixel)
{
    // Noise in 200 colours forces the LZW table to start over many times.
    QImage image(257, 131, QImage::Format_RGB32);
    // The fixed seed gives the same noise on every run.
    QRandomGenerator rng(7);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // The 200 colours fit into a palette of 256 entries, which is why the pixels can be
            // expected back unchanged.
            const int k = static_cast<int>(rng.bounded(200));
            image.setPixel(x, y, qRgb(k, 255 - k, (k * 37) % 256));
        }
    QTemporaryDir dir;
    ASSERT_TRUE(kv::writeGif(image, dir.filePath("n.gif")));
    QImage gif(dir.filePath("n.gif"));
    ASSERT_EQ(gif.size(), image.size());
    EXPECT_EQ(gif.convertToFormat(QImage::Format_RGB32), image);

    ASSERT_TRUE(kv::writePcx(image, dir.filePath("n.pcx")));
    if (kvtest::haveProgram("identify")) {
        // Two opposite corners and a point inside: a wrong row length would shift the later rows
        // and show at the last corner.
        for (auto [x, y] : {std::pair{0, 0}, {256, 130}, {100, 77}}) {
            QString out;
            ASSERT_EQ(kvtest::runProgram("identify",
                                         {"-format", QString("%[pixel:p{%1,%2}]").arg(x).arg(y), dir.filePath("n.pcx")},
                                         &out),
                      0);
            const QColor c(image.pixel(x, y));
            EXPECT_EQ(out.trimmed(), QString("srgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue()));
        }
    }
    // Many colours: the colour cube keeps each pixel within half a step.
    QImage rich(64, 64, QImage::Format_RGB32);
    // Red and green follow x and y, so all 4096 pixels have different colours, far more than a
    // palette can hold, and the writer has to reduce them.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            rich.setPixel(x, y, qRgb(x * 4, y * 4, (x + y) * 2));
    ASSERT_TRUE(kv::writeGif(rich, dir.filePath("r.gif")));
    const QImage back = QImage(dir.filePath("r.gif")).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(back.size(), rich.size());
    for (int y = 0; y < 64; y += 7)
        for (int x = 0; x < 64; x += 5) {
            // Half a step is 25.5 for six levels over 0 to 255 and 21.25 for seven, which the
            // limits 26 and 22 just allow.
            EXPECT_LE(std::abs(qRed(back.pixel(x, y)) - qRed(rich.pixel(x, y))), 26);
            EXPECT_LE(std::abs(qGreen(back.pixel(x, y)) - qGreen(rich.pixel(x, y))), 22);
        }
}

TEST(AxisSettingsListTest, LookupAndDefaults)
{
    TqmAxisSettingsList list;
    TqmAxisSettings *a = list.AddNew("Resistivity", 1, 1000, true, false);
    EXPECT_EQ(a->ValuesFormat(), "0E+0");
    EXPECT_FALSE(a->CanDelete());
    // The list itself accepts a name that differs only in case; it is the editor's add button that
    // refuses such duplicates.
    TqmAxisSettings *b = list.AddNew("RESISTIVITY", 2, 3, false, true);
    EXPECT_EQ(list.GetSettings("resistivity"), b); // the last of equal names
    EXPECT_EQ(list.GetSettings("Depth"), nullptr);
    // An item made without values is still usable: 1 to 10 is a valid range for the logarithmic
    // scale it starts with.
    TqmAxisSettings fresh;
    EXPECT_EQ(fresh.Minimum(), 1.0);
    EXPECT_EQ(fresh.Maximum(), 10.0);
    EXPECT_TRUE(fresh.Logarithmic());
    EXPECT_TRUE(fresh.CanDelete());
    // Two items have the indexes 0 and 1, so 2 is the first one out of range.
    EXPECT_THROW(list.GetItem(2), EListError);
}
