// The regular grid: geometry, node access, value conversion, interpolation and
// the cached statistics.
#include "qmGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// 0 .. 100 with 11 nodes per axis.
TGrid MakeGrid11(TGridValueType AType = TGridValueType::gvtDouble)
{
    TGrid g(AType);
    g.InitGrid(0, 0, 100, 100, 11, 11);
    return g;
}

} // namespace

TEST(GridTest, NewGridIsEmptyDouble2D)
{
    TGrid g;
    EXPECT_EQ(g.GridValueType(), TGridValueType::gvtDouble);
    EXPECT_TRUE(g.Empty());
    EXPECT_TRUE(g.Is2D());
    EXPECT_FALSE(g.Is3D());
    EXPECT_EQ(g.Version(), 1);
    EXPECT_EQ(g.GridFileFormat(), TGridFileFormat::gffNone);
    EXPECT_EQ(g.GridValueTypeString(), QStringLiteral("Double"));
}

TEST(GridTest, InitGridGivesZeroNodesAndGeometry)
{
    TGrid g = MakeGrid11(TGridValueType::gvtSingle);
    EXPECT_EQ(g.NumNodes(), 121);
    EXPECT_DOUBLE_EQ(g.NodeSpacingX(), 10.0);
    EXPECT_DOUBLE_EQ(g.GetValue(3, 4), 0.0);
    EXPECT_FALSE(g.HasBlankValues());
    EXPECT_DOUBLE_EQ(g.MinValue(), 0.0);
    // Cells are centred on their nodes, so the cell extent passes the outer nodes by half a
    // spacing: 0 - 5 and 100 + 5.
    EXPECT_DOUBLE_EQ(g.CellsLeft(), -5.0);
    EXPECT_DOUBLE_EQ(g.CellsRight(), 105.0);
    // The border between two columns is midway between their nodes, and a position exactly on it
    // belongs to the higher column.
    EXPECT_EQ(g.GetValueColumn(4.9), 0);
    EXPECT_EQ(g.GetValueColumn(5.0), 1);
    // Inside the cell extent but outside the node extent.
    EXPECT_TRUE(g.IsBlankValue(g.GetValueAt(-1, 50)));
    // An index outside 0 .. 10 reads as the blank value instead of throwing, so callers have to
    // test the result.
    EXPECT_TRUE(g.IsBlankValue(g.GetValue(-1, 0)));
    EXPECT_TRUE(g.IsBlankValue(g.GetValue(11, 0)));
}

TEST(GridTest, FlatStorageIsRowMajorWithXFastest)
{
    TGrid g(TGridValueType::gvtWord);
    g.InitGrid(0, 0, 0, 2, 3, 4, 3, 4, 5, TGridValueType::gvtWord);
    g.SetValue(2, 1, 3, 77);
    // Index = x + NumNodesX * (y + NumNodesY * z), here 2 + 3 * 13 = 41. Code that walks the raw
    // array depends on this order.
    EXPECT_EQ(g.ValuesWord()[2 + 3 * (1 + 4 * 3)], 77);
    // The row pointer starts at x = 0 of row 1 in layer 3, element 39, so adding x = 2 reaches the
    // element checked above.
    EXPECT_EQ(g.RowWord(1, 3)[2], 77);
    EXPECT_TRUE(g.Is3D());
    EXPECT_DOUBLE_EQ(g.CellsCeil(), 4.5);
}

TEST(GridTest, BlankTestsPerValueType)
{
    TGrid s(TGridValueType::gvtSingle);
    EXPECT_DOUBLE_EQ(s.BlankValue(), 1.701410009187828e38);
    // The Single test is not one for equality: a value somewhat above the blank constant counts as
    // blank too.
    EXPECT_TRUE(s.IsBlankValue(1.705e38));
    EXPECT_FALSE(s.IsBlankValue(1.69e38));
    // NaN is not taken for a blank, so it would be handled as an ordinary value.
    EXPECT_FALSE(s.IsBlankValue(std::numeric_limits<double>::quiet_NaN()));
    TGrid b(TGridValueType::gvtByte);
    EXPECT_TRUE(b.IsBlankValue(255));
    EXPECT_FALSE(b.IsBlankValue(254));
    TGrid w(TGridValueType::gvtWord);
    EXPECT_TRUE(w.IsBlankValue(65535));
}

// Values out of the Byte and Word range are limited to the largest class code
// and never become the blank; only the blank itself stores the blank.
TEST(GridTest, SetValueConversionTable)
{
    // Each row gives the type, the value written and the value read back. Halves round to even
    // (2.5 to 2, 253.5 to 254), and 254.6, which would round to the blank 255, is held at 254. A
    // Single too large for a float becomes the largest finite float, not infinity.
    struct Case
    {
        TGridValueType type;
        double in;
        double stored;
    } cases[] = {
        {TGridValueType::gvtByte, -3, 0},
        {TGridValueType::gvtByte, 254.4, 254},
        {TGridValueType::gvtByte, 254.5, 254},
        {TGridValueType::gvtByte, 253.5, 254},
        {TGridValueType::gvtByte, 2.5, 2},
        {TGridValueType::gvtByte, 254.6, 254},
        {TGridValueType::gvtByte, 300, 254},
        {TGridValueType::gvtByte, 255, 255},
        {TGridValueType::gvtWord, 65534.6, 65534},
        {TGridValueType::gvtWord, 70000, 65534},
        {TGridValueType::gvtWord, 65535, 65535},
        {TGridValueType::gvtWord, -1, 0},
        {TGridValueType::gvtSingle, 1e39, 3.4028234663852886e38},
        {TGridValueType::gvtSingle, 0.1, static_cast<double>(0.1f)},
        {TGridValueType::gvtSingle, 1.701410009187828e38, 1.701410009187828e38},
        {TGridValueType::gvtDouble, 1.5, 1.5},
    };
    for (const Case &c : cases) {
        TGrid g(c.type);
        g.InitGrid(0, 0, 1, 1, 2, 2);
        g.SetValue(1, 1, c.in);
        EXPECT_DOUBLE_EQ(g.GetValue(1, 1), c.stored) << "value " << c.in << " type " << int(c.type);
    }
    TGrid b(TGridValueType::gvtByte);
    b.InitGrid(0, 0, 1, 1, 2, 2);
    b.SetValue(0, 0, 300);
    EXPECT_FALSE(b.NodeIsBlank(0, 0));
}

TEST(GridTest, NodeCountsAndMemoryAre64Bit)
{
    TGrid g;
    // Has to come before InitGrid, which would otherwise allocate about 40 GB for this size.
    g.UnloadData(); // header only: no values are allocated
    g.InitGrid(0, 0, 0, 1, 1, 1, 50000, 50000, 2, TGridValueType::gvtDouble);
    // 50000 * 50000 * 2 no longer fits 32 bits, so a count kept in an int would overflow.
    EXPECT_EQ(g.NumNodes(), 5000000000LL);
    // The usage is in units of 1024 bytes, at 8 bytes per Double node: 39062500.
    EXPECT_EQ(g.MemoryUsage(), 5000000000LL * 8 / 1024);
    EXPECT_TRUE(g.IsBlankValue(g.GetValue(10, 10, 1)));
}

TEST(GridTest, GetDistanceZFailsOnBlankAndOutside)
{
    TGrid g = MakeGrid11();
    g.Fill(10);
    g.SetValueBlank(5, 5, 0);
    double d = 99;
    // The distance is the given z minus the grid value, 25 - 10 = 15.
    EXPECT_TRUE(g.GetDistanceZ(20, 20, 25, d));
    EXPECT_DOUBLE_EQ(d, 15.0);
    EXPECT_FALSE(g.GetDistanceZ(50, 50, 25, d));
    // A failed call overwrites the 15 left by the call before with 0, so the return value is the
    // one sign that the distance is not valid.
    EXPECT_DOUBLE_EQ(d, 0.0);
    EXPECT_FALSE(g.GetDistanceZ(-50, 50, 25, d));
}

TEST(GridTest, InterpolationIsLinearInsideAndBlankAtLastNode)
{
    TGrid g = MakeGrid11();
    // The values form the plane 2X + 3Y, which linear interpolation reproduces exactly, so the
    // expected value at any inner point can be written down: at (30, 40) it is 60 + 120 = 180.
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 11; ++x)
            g.SetValue(x, y, 2.0 * g.CellMidX(x) + 3.0 * g.CellMidY(y));
    EXPECT_DOUBLE_EQ(g.GetValueAt(30, 40, true), 180.0);
    EXPECT_NEAR(g.GetValueAt(33.3, 47.1, true), 2 * 33.3 + 3 * 47.1, 1e-9);
    // Interpolation needs a next node on both axes. At 100 there is none, so a position right on
    // the last column or row gives blank although its node has a value.
    EXPECT_TRUE(g.IsBlankValue(g.GetValueAt(100, 50, true)));
    EXPECT_TRUE(g.IsBlankValue(g.GetValueAt(50, 100, true)));
}

TEST(GridTest, InterpolationBlankCorners)
{
    TGrid g = MakeGrid11();
    g.Fill(1);
    // Cell (2..3, 2..3): upper-left corner (2, 3) blank blanks only its half.
    g.SetValueBlank(2, 3, 0);
    EXPECT_TRUE(g.IsBlankValue(g.GetValueAt(21, 29, true)));  // near upper-left
    EXPECT_FALSE(g.IsBlankValue(g.GetValueAt(29, 21, true))); // near lower-right
    // Removes the first blank, so that the checks below see the effect of the lower left corner
    // alone.
    g.Fill(1);
    g.SetValueBlank(2, 2, 0); // lower-left: the whole cell
    EXPECT_TRUE(g.IsBlankValue(g.GetValueAt(29, 21, true)));
    EXPECT_TRUE(g.IsBlankValue(g.GetValueAt(21, 29, true)));
}

TEST(GridTest, StatisticsAreLazyAndBlankAware)
{
    TGrid g = MakeGrid11(TGridValueType::gvtSingle);
    g.FillBlanks();
    g.UpdateValueProperties();
    EXPECT_TRUE(g.HasBlankValues());
    // With no value to scan, the minimum stays at 1e100 and the maximum at -1e100. Code that uses
    // the range must expect minimum > maximum on a blank grid.
    EXPECT_DOUBLE_EQ(g.MinValue(), 1e100);
    EXPECT_DOUBLE_EQ(g.MaxValue(), -1e100);
    g.SetValue(1, 1, 4);
    g.SetValue(2, 1, 8);
    // Drops the cached statistics; the next getter scans again and finds the two new values, with
    // a mean of (4 + 8) / 2 = 6.
    g.ResetValueProperties();
    EXPECT_DOUBLE_EQ(g.MinValue(), 4);
    EXPECT_DOUBLE_EQ(g.MaxValue(), 8);
    EXPECT_DOUBLE_EQ(g.MeanValue(), 6);
    EXPECT_DOUBLE_EQ(g.MinXNonBlank(), 10);
    EXPECT_DOUBLE_EQ(g.MaxXNonBlank(), 20);
    EXPECT_DOUBLE_EQ(g.MinYNonBlank(), 10);
}

TEST(GridTest, SetGridValuesCopyChecksCountsAndConverts)
{
    TGrid src = MakeGrid11(TGridValueType::gvtSingle);
    src.Fill(300.4);
    src.SetValueBlank(0, 0, 0);
    TGrid other(TGridValueType::gvtByte);
    other.InitGrid(0, 0, 1, 1, 3, 3);
    // Caught by hand because the message is checked as well; 9 nodes against 121 must be refused.
    try {
        other.SetGridValuesCopy(src, false);
        FAIL() << "expected an exception";
    } catch (const EGridError &e) {
        EXPECT_STREQ(e.what(), "Inconsistent grid node counts");
    }
    TGrid b = MakeGrid11(TGridValueType::gvtByte);
    // With false the target keeps its type and converts: the Single blank becomes the Byte blank
    // 255, and 300.4 is held at 254. With true, as for d below, it takes over the type of the
    // source and keeps 300.4.
    b.SetGridValuesCopy(src, false);
    EXPECT_EQ(b.GetValueByte(0, 0, 0), 255);
    EXPECT_EQ(b.GetValueByte(1, 0, 0), 254);
    TGrid d = MakeGrid11(TGridValueType::gvtByte);
    d.SetGridValuesCopy(src, true);
    EXPECT_EQ(d.GridValueType(), TGridValueType::gvtSingle);
    EXPECT_FLOAT_EQ(static_cast<float>(d.GetValue(4, 4)), 300.4f);
}

TEST(GridTest, SetGridValuesAdoptsFlatArray)
{
    TGrid g;
    g.InitGrid(0, 0, 10, 20, 2, 3);
    TGridValuesSingle v;
    v.NumNodesX = 2;
    v.NumNodesY = 3;
    v.NumNodesZ = 1;
    v.Values.assign(6, 0.0f);
    // Element 5 is x = 1, y = 2 in a grid two nodes wide: 1 + 2 * 2.
    v.Values[5] = 7.0f;
    // The grid takes its value type from the array handed over, and the array must not be used
    // after the move.
    g.SetGridValues(std::move(v));
    EXPECT_EQ(g.GridValueType(), TGridValueType::gvtSingle);
    EXPECT_DOUBLE_EQ(g.GetValue(1, 2), 7.0);
    EXPECT_DOUBLE_EQ(g.MaxValue(), 7.0);
    TGridValuesSingle bad;
    bad.NumNodesX = 4;
    bad.NumNodesY = 4;
    bad.NumNodesZ = 1;
    // 16 nodes are announced but only 3 values supplied, which has to throw.
    bad.Values.assign(3, 0.0f);
    EXPECT_THROW(g.SetGridValues(std::move(bad)), EGridError);
}

TEST(GridTest, WritingGeometryReinitialises)
{
    TGrid g;
    g.InitGrid(0, 0, 0, 10, 10, 10, 3, 3, 3, TGridValueType::gvtDouble);
    g.Fill(5);
    // A geometry setter starts the grid afresh: the fives are gone and the three layers shrink to
    // one.
    g.SetNumNodesX(4);
    EXPECT_EQ(g.NumNodesX(), 4);
    EXPECT_DOUBLE_EQ(g.GetValue(1, 1), 0.0);
    EXPECT_TRUE(g.Is2D());
    // Made 3D again, since the setter above has left a 2D grid and the next check needs layers to
    // lose.
    g.InitGrid(0, 0, 0, 10, 10, 10, 3, 3, 3, TGridValueType::gvtDouble);
    g.SetMinX(-10);
    EXPECT_EQ(g.NumNodesZ(), 1);
    EXPECT_DOUBLE_EQ(g.MaxZ(), 0.0);
}

TEST(GridTest, PitchValueAndColumnValues)
{
    TGrid g;
    g.InitGrid(0, 0, 0, 10, 10, 30, 2, 2, 4, TGridValueType::gvtSingle);
    g.FillBlanks();
    // Position (1, 9) is nearest to node (0, 1), and z = 10 falls on layer 1 at a layer spacing of
    // 10.
    g.PitchValue(1, 9, 10, 5);
    EXPECT_DOUBLE_EQ(g.GetValue(0, 1, 1), 5.0);
    g.PitchValue(100, 9, 10, 6); // outside: nothing
    std::vector<float> values;
    double utmX = 0, utmY = 0;
    EXPECT_TRUE(g.GetValuesAtIndices(0, 1, values, utmX, utmY));
    ASSERT_EQ(values.size(), 7u);
    EXPECT_FLOAT_EQ(values[0], 5.0f);
    EXPECT_FLOAT_EQ(values[3], 5.0f);
    EXPECT_FLOAT_EQ(values[5], 10.0f);
    EXPECT_FALSE(g.GetValuesAtIndices(1, 1, values, utmX, utmY));
    // A column without values returns false and also replaces the 5 of the previous call by -1.
    EXPECT_FLOAT_EQ(values[0], -1.0f);
}

#include "qmTypes.h"

TEST(GridTest, ClassifyThroughIntervals)
{
    TGrid src = MakeGrid11(TGridValueType::gvtSingle);
    for (int x = 0; x < 11; ++x)
        src.SetValue(x, 0, x * 10.0);
    src.SetValueBlank(0, 1, 0);
    TqmIntervals intervals;
    // The upper bound is not part of an interval: node 6 holds exactly 60 and ends up in no class.
    intervals.AddNew(0, 25, 1);
    intervals.AddNew(25, 60, 2);
    TGrid classes = MakeGrid11(TGridValueType::gvtByte);
    classes.SetGridValuesCopy(src, false, intervals);
    EXPECT_EQ(classes.GetValueByte(2, 0, 0), 1);
    EXPECT_EQ(classes.GetValueByte(3, 0, 0), 2);
    EXPECT_TRUE(classes.NodeIsBlank(6, 0)); // in no interval
    EXPECT_TRUE(classes.NodeIsBlank(0, 1)); // blank source
    TGrid small(TGridValueType::gvtByte);
    small.InitGrid(0, 0, 1, 1, 2, 2);
    EXPECT_THROW(small.SetGridValuesCopy(src, false, intervals), EGridError);
}

TEST(GridTest, NonBlankExtentOf3DGrid)
{
    TGrid g(TGridValueType::gvtWord);
    g.InitGrid(0, 0, 0, 40, 40, 400, 5, 5, 5, TGridValueType::gvtWord);
    g.FillBlanks();
    g.SetValue(1, 3, 2, 5);
    g.SetValue(4, 2, 3, 6);
    // The extent is taken axis by axis, not from one node: node (1, 3, 2) gives the lowest x and z
    // and the highest y, node (4, 2, 3) the others.
    EXPECT_DOUBLE_EQ(g.MinXNonBlank(), 10);
    EXPECT_DOUBLE_EQ(g.MaxXNonBlank(), 40);
    EXPECT_DOUBLE_EQ(g.MinYNonBlank(), 20);
    EXPECT_DOUBLE_EQ(g.MaxYNonBlank(), 30);
    EXPECT_DOUBLE_EQ(g.MinZNonBlank(), 200);
    EXPECT_DOUBLE_EQ(g.MaxZNonBlank(), 300);
}

// Large grids are scanned by several threads; the result is the same.
TEST(GridTest, StatisticsOfLargeGrid)
{
    TGrid g(TGridValueType::gvtSingle);
    g.InitGrid(0, 0, 2099, 1999, 2100, 2000);
    // Writing through the raw pointer bypasses the grid, so ResetValueProperties has to follow
    // before any statistic is read.
    float *v = g.ValuesSingle();
    const std::int64_t n = g.NumNodes();
    for (std::int64_t i = 0; i < n; ++i)
        v[i] = static_cast<float>(i % 7);
    // The minimum sits in the very last element, so a scan that drops the tail of its last block
    // would miss it.
    v[n - 1] = -3;
    v[12345] = TGrid::SingleBlank;
    g.ResetValueProperties();
    EXPECT_DOUBLE_EQ(g.MinValue(), -3);
    EXPECT_DOUBLE_EQ(g.MaxValue(), 6);
    EXPECT_TRUE(g.HasBlankValues());
    double sum = 0;
    // Reference sum from a single loop. The blank is left out of both the sum and the count, hence
    // n - 1 below.
    for (std::int64_t i = 0; i < n; ++i)
        if (i != 12345)
            sum += v[i];
    EXPECT_NEAR(g.MeanValue(), sum / (n - 1), 1e-9);
}
