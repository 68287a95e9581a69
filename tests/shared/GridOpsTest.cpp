// Whole-grid operations and queries on small grids made in memory.
#include "qmGrid.h"
#include "qmGridOps.h"
#include "qmMath.h"
#include "qmSymbols.h"
#include "qmTypes.h"

#include <kvErrors.h>
#include <kvFormatSettings.h>

#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

// 2D grid with node spacing 10: value of node (x, y) is 10 * y + x.
std::unique_ptr<TGrid> makeGrid(int nx, int ny, TGridValueType type = TGridValueType::gvtDouble, double minX = 0,
                                double minY = 0, double spacing = 10)
{
    auto g = std::make_unique<TGrid>(type);
    // The maxima are node positions, so nx nodes span nx - 1 intervals: 5 nodes at spacing 10 from
    // 0 end at 40.
    g->InitGrid(minX, minY, minX + spacing * (nx - 1), minY + spacing * (ny - 1), nx, ny);
    // Values tell nodes apart only while nx is at most 10; then 12 can only be column 2 of row 1.
    for (int y = 0; y < ny; ++y)
        for (int x = 0; x < nx; ++x)
            g->SetValue(x, y, 10.0 * y + x);
    // Has to follow the value loop, because it works on the values set so far.
    g->UpdateValueProperties(false);
    return g;
}

// Nodes lie at 0, 1, 2 and so on along each axis, giving spacing 1. No values are set here; tests
// that need them set their own.
std::unique_ptr<TGrid> make3D(int nx, int ny, int nz, TGridValueType type = TGridValueType::gvtDouble)
{
    auto g = std::make_unique<TGrid>(type);
    g->InitGrid(0, 0, 0, nx - 1, ny - 1, nz - 1, nx, ny, nz, true, type);
    return g;
}

} // namespace

TEST(GridOpsTest, ExtractBoxesMissingOrClippedToTheGrid)
{
    auto g = makeGrid(5, 4); // X 0..40, Y 0..30
    struct Miss
    {
        // Same order as the ExtractGrid arguments: both X limits first, then both Y limits.
        double x0, x1, y0, y1;
    } misses[] = {
        {-50, -10, 0, 30}, {50, 90, 0, 30}, {0, 40, -50, -1},
        {0, 40, 31, 60},   {-10, 0, 0, 30}, // maximum on MinX: strict comparison misses
    };
    for (const Miss &m : misses) {
        // A miss still yields a grid object to query, one with zero nodes that is marked as
        // extracted.
        auto e = g->ExtractGrid(m.x0, m.x1, m.y0, m.y1, true);
        EXPECT_EQ(e->NumNodes(), 0) << m.x0 << " " << m.x1 << " " << m.y0 << " " << m.y1;
        EXPECT_TRUE(e->ExtractedGrid());
    }

    // A box larger than the grid is cut back to it, so the geometry must equal the source and not
    // the box.
    auto whole = g->ExtractGrid(-100, 100, -100, 100, true);
    EXPECT_TRUE(whole->SameGeometryAs(*g));
    EXPECT_EQ(whole->GetValue(4, 3), 34.0);
    EXPECT_TRUE(whole->FileName().isEmpty());

    // Between nodes: the nodes nearest to the corners.
    auto part = g->ExtractGrid(12, 24, 4, 14, false);
    // X 12 and 24 go to nodes 10 and 20, Y 4 and 14 to nodes 0 and 10, which leaves two nodes each
    // way.
    EXPECT_EQ(part->NumNodesX(), 2);
    EXPECT_EQ(part->NumNodesY(), 2);
    EXPECT_EQ(part->MinX(), 10.0);
    EXPECT_EQ(part->MaxX(), 20.0);
    EXPECT_EQ(part->MinY(), 0.0);
    EXPECT_EQ(part->MaxY(), 10.0);
    // Node (0, 0) of the part is source node (1, 0), value 1; node (1, 1) is source node (2, 1),
    // value 12.
    EXPECT_EQ(part->GetValue(0, 0), 1.0);
    EXPECT_EQ(part->GetValue(1, 1), 12.0);
}

TEST(GridOpsTest, PasteAtOffsetDropsNodesBeyondAndWidensRange)
{
    auto target = makeGrid(5, 3);
    // Origin (20, 10) at spacing 10 shifts the source by 2 columns and 1 row. Its columns 0 to 3
    // map to 2 to 5, and column 5 does not exist in the target, so that one is dropped.
    auto source = makeGrid(4, 2, TGridValueType::gvtDouble, 20, 10);
    source->SetValue(0, 0, 100.0);
    target->PasteGrid(*source);
    EXPECT_EQ(target->GetValue(2, 1), 100.0); // source column 0 into column 2
    EXPECT_EQ(target->GetValue(4, 2), 12.0);  // source (2, 1)
    EXPECT_EQ(target->GetValue(1, 1), 11.0);  // untouched
    // The maximum was 24 before the paste. The test does not call UpdateValueProperties again, so
    // PasteGrid itself has to widen the range.
    EXPECT_EQ(target->MaxValue(), 100.0);

    // A larger source pasted into a small grid: the small grid is walked.
    auto small = makeGrid(2, 2, TGridValueType::gvtDouble, 10, 10);
    auto big = makeGrid(6, 6);
    small->PasteGrid(*big);
    // The small grid starts at (10, 10), which is node (1, 1) of the big one: 11 replaces the 0 it
    // held, and 22 comes from node (2, 2).
    EXPECT_EQ(small->GetValue(0, 0), 11.0);
    EXPECT_EQ(small->GetValue(1, 1), 22.0);
}

TEST(GridOpsTest, AssignCopiesGeometryValuesAndType)
{
    auto source = makeGrid(3, 2, TGridValueType::gvtSingle);
    source->SetValueBlank(1, 1, 0);
    // Built without a type, so the gvtSingle expected below can only come from Assign.
    TGrid copy;
    copy.Assign(*source);
    EXPECT_TRUE(copy.SameGeometryAs(*source));
    EXPECT_EQ(copy.GridValueType(), TGridValueType::gvtSingle);
    EXPECT_EQ(copy.GetValue(2, 1), 12.0);
    EXPECT_TRUE(copy.NodeIsBlank(1, 1));
    EXPECT_EQ(copy.MaxValue(), 12.0);
}

TEST(GridOpsTest, AssignBetweenHeaderOnlyAndLoadedGrids)
{
    // Into a grid that was unloaded to its header: the values come back.
    auto source = makeGrid(4, 3);
    auto target = makeGrid(2, 2);
    target->UnloadData();
    ASSERT_TRUE(target->HeaderOnly());
    target->Assign(*source);
    EXPECT_FALSE(target->HeaderOnly());
    EXPECT_TRUE(target->SameGeometryAs(*source));
    // Node (3, 2) lies outside the old 2 x 2 size, so this also proves that the storage was
    // resized.
    EXPECT_EQ(target->GetValue(3, 2), 23.0);

    // From a header-only grid: only the header is copied.
    auto headerOnly = makeGrid(5, 5);
    headerOnly->UnloadData();
    TGrid copy;
    copy.Assign(*headerOnly);
    // Only header fields are compared from here on; the copy holds no values to read.
    EXPECT_TRUE(copy.HeaderOnly());
    EXPECT_EQ(copy.NumNodesX(), 5);
    EXPECT_EQ(copy.NumNodesY(), 5);
}

TEST(GridOpsTest, GridInfoLines)
{
    // The expected texts contain decimal points, so the separator is pinned for this scope.
    TScopedDecimalSeparator dot(QLatin1Char('.'));
    TGrid fresh;
    fresh.InitGrid(0, 0, 20, 10, 3, 2);
    QStringList lines;
    fresh.GetGridInfo(lines);
    // ASSERT rather than EXPECT, because the lines are indexed right after.
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[0], QStringLiteral("Value Type:   Double"));
    // 3 nodes over 0 to 20 make two cells of 10.
    EXPECT_EQ(lines[3], QStringLiteral("Cell size X:  10.0000"));
    // No value was set and UpdateValueProperties was not called, so there is no minimum to print.
    EXPECT_EQ(lines[5], QStringLiteral("Min value:    Blank"));
    EXPECT_EQ(lines[7], QStringLiteral("MinXRaster - MaxXRaster:  0.0000 - 20.0000"));
    EXPECT_EQ(lines[9], QStringLiteral("Nodes:        6"));
    // Only the ends of the line are checked; the amount between them is left open.
    EXPECT_TRUE(lines[10].startsWith(QStringLiteral("Memory Usage: ")));
    EXPECT_TRUE(lines[10].endsWith(QStringLiteral(" K")));

    auto g3 = make3D(2, 2, 3);
    g3->UpdateValueProperties(false);
    // Emptied so that the count below holds whether GetGridInfo appends or replaces.
    lines.clear();
    g3->GetGridInfo(lines);
    // A 3D grid adds three lines, which moves the later ones: the minimum is at index 7 here and
    // at 5 in 2D.
    ASSERT_EQ(lines.size(), 14);
    EXPECT_EQ(lines[3], QStringLiteral("Layers  (Z):  3"));
    EXPECT_EQ(lines[7], QStringLiteral("Min value:    0.000"));
}

TEST(GridOpsTest, VolumeInfoOfActiveNodes)
{
    auto g = makeGrid(2, 2); // values 0, 1, 10, 11
    g->SetValueBlank(1, 1, 0);
    QStringList lines;
    TGrid::GetGridVolumeInfo(lines, *g);
    ASSERT_EQ(lines.size(), 16);
    // Three nodes stay active at 10 x 10 each, so the area is 300. Their values 0, 1 and 10 sum to
    // 11, giving mean 11 / 3 = 3.67 and volume 11 * 100 = 1100.
    EXPECT_EQ(lines[13], QStringLiteral("Area:         300.00"));
    EXPECT_EQ(lines[14], QStringLiteral("Mean:         3.67"));
    EXPECT_EQ(lines[15], QStringLiteral("Volume:       1100.00"));
}

TEST(GridOpsTest, DifferenceVolume)
{
    auto bottom = makeGrid(4, 2);
    auto top = makeGrid(4, 2);
    // Preset to -1 so that a result of 0 shows the call really wrote it.
    double area = -1, volume = -1, thickness = -1;
    TGrid::GetDifferenceVolume(top.get(), bottom.get(), nullptr, area, volume, thickness);
    EXPECT_EQ(area, 0.0);
    EXPECT_EQ(volume, 0.0);
    EXPECT_EQ(thickness, 0.0);

    // Top 2 above on row 0, 2 below on row 1: mean over the compared area.
    for (int x = 0; x < 4; ++x) {
        top->SetValue(x, 0, bottom->GetValue(x, 0) + 2);
        top->SetValue(x, 1, bottom->GetValue(x, 1) - 2);
    }
    TGrid::GetDifferenceVolume(top.get(), bottom.get(), nullptr, area, volume, thickness);
    // Area and volume count only nodes where top is above bottom: 4 * 100 = 400 and 4 * 2 * 100 =
    // 800. Thickness divides by all 8 compared nodes: 800 / 800 = 1.
    EXPECT_EQ(area, 400.0);
    EXPECT_EQ(volume, 800.0);
    EXPECT_EQ(thickness, 1.0);

    // Only the nodes inside the polygon (x < 15, row 0 and 1).
    TqmCoords polygon;
    // The edges run at -5 and 15, between nodes, so no result depends on how a node exactly on the
    // edge is treated.
    polygon.AddNew(-5, -5, 0);
    polygon.AddNew(15, -5, 0);
    polygon.AddNew(15, 15, 0);
    polygon.AddNew(-5, 15, 0);
    TGrid::GetDifferenceVolume(top.get(), bottom.get(), &polygon, area, volume, thickness);
    // Columns 0 and 1 are inside, four nodes in all. The two in row 0 give area 200 and volume
    // 400, and 400 over the compared 400 is thickness 1.
    EXPECT_EQ(area, 200.0);
    EXPECT_EQ(thickness, 1.0);

    // No node compared (all blank): no division, all 0.
    bottom->FillBlanks();
    TGrid::GetDifferenceVolume(top.get(), bottom.get(), nullptr, area, volume, thickness);
    EXPECT_EQ(thickness, 0.0);
    // A null surface is accepted and gives area 0.
    TGrid::GetDifferenceVolume(nullptr, bottom.get(), nullptr, area, volume, thickness);
    EXPECT_EQ(area, 0.0);
}

TEST(GridOpsTest, NeighbourhoodQueries)
{
    auto g = makeGrid(5, 5);
    // The window around a corner reaches past the grid; positions outside do not count as blank.
    EXPECT_FALSE(g->NodeNextToBlank(0, 0, 2));
    g->SetValueBlank(4, 4, 0);
    // The blank node is 2 away in both X and Y, so radius 1 misses it and radius 2 finds it.
    // Diagonal neighbours count here, unlike in GetClosestValue below.
    EXPECT_FALSE(g->NodeNextToBlank(2, 2, 1));
    EXPECT_TRUE(g->NodeNextToBlank(2, 2, 2));
    EXPECT_TRUE(g->NodeNextToBlank(3, 3, 1));
    EXPECT_FALSE(g->NodeNextToBlank(3, 3, 0));

    // Only diagonal neighbours hold values: nothing found.
    auto b = makeGrid(5, 5);
    b->FillBlanks();
    b->SetValue(1, 1, 7.0);
    b->SetValue(3, 3, 8.0);
    // Nothing found is reported as the blank value, so the result must be tested with IsBlankValue
    // before use.
    EXPECT_TRUE(b->IsBlankValue(b->GetClosestValue(2, 2, 3)));
    // Same column as (2, 2) and two rows up: within reach 3, beyond reach 1.
    b->SetValue(2, 4, 9.0);
    std::int32_t xx = -1, yy = -1;
    EXPECT_EQ(b->GetClosestValue(2, 2, 3, xx, yy), 9.0);
    EXPECT_EQ(xx, 2);
    EXPECT_EQ(yy, 4);
    EXPECT_TRUE(b->IsBlankValue(b->GetClosestValue(2, 2, 1)));

    // Only 4 of the 9 nodes in the box exist at this corner, and the mean divides by 4, giving
    // 5.5.
    EXPECT_EQ(g->GetMeanValueBox(0, 0, 0, 1), (0.0 + 1 + 10 + 11) / 4);

    auto g3 = make3D(3, 3, 3);
    const TqmCubeTopologySet set = GetGridNodeTopology(*g3, 0, 0, 0, true, true, true, true);
    int count = 0;
    for (int n = 0; n < 27; ++n)
        if (set.contains(TqmCubeTopology(n)))
            ++count;
    // The set names the directions in which there is no neighbour. A corner node has 7 of the 26
    // possible neighbours, which leaves 19; the centre is never among them here.
    EXPECT_EQ(count, 19);
    EXPECT_TRUE(set.contains(TqmCubeTopology::ctoWest));
    EXPECT_TRUE(set.contains(TqmCubeTopology::ctoDownNorthEast));
    EXPECT_FALSE(set.contains(TqmCubeTopology::ctoUpNorthEast));
    EXPECT_FALSE(set.contains(TqmCubeTopology::ctoCenter));

    double mn = 0, mx = 0;
    EXPECT_TRUE(g->GetMinMaxValueExtent(TqmExtent(5, 25, 5, 15), mn, mx));
    // Limits go to the nearest node with halves rounded up: X 5 to 25 becomes columns 1 to 3, Y 5
    // to 15 rows 1 to 2. The minimum is thus 11 at (1, 1) and the maximum 23 at (3, 2).
    EXPECT_EQ(mn, 11.0);
    EXPECT_EQ(mx, 23.0);
    // An extent of zero width is refused, even though it lies within the grid.
    EXPECT_FALSE(g->GetMinMaxValueExtent(TqmExtent(5, 5, 5, 15), mn, mx));
}

TEST(GridOpsTest, RegionGrowingAndValueSelection)
{
    // Checkerboard: in range (1) and out of range (5).
    auto g = makeGrid(5, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 5; ++x)
            g->SetValue(x, y, (x + y) % 2 == 0 ? 1.0 : 5.0);
    // The mask starts at 1 everywhere, meaning selectable but not selected. Selecting a node
    // raises its value, and 0 shuts it out.
    auto onOff = [&]() {
        auto o = std::make_unique<TGrid>(TGridValueType::gvtByte);
        o->InitGrid(*g, TGridValueType::gvtByte);
        o->Fill(1);
        return o;
    };
    auto selected = [](const TGrid &o) {
        int n = 0;
        for (int y = 0; y < o.NumNodesY(); ++y)
            for (int x = 0; x < o.NumNodesX(); ++x)
                n += o.GetValue(x, y) > 1 ? 1 : 0;
        return n;
    };
    auto face = onOff();
    g->SelectNodesRegionGrow(*face, 0, 2, 2, 2, 0, TRegionGrowMode::rgmFace);
    // All four face neighbours of (2, 2) hold 5, outside 0 to 2, so growth stops at the start
    // node.
    EXPECT_EQ(selected(*face), 1);
    auto edge = onOff();
    g->SelectNodesRegionGrow(*edge, 0, 2, 2, 2, 0, TRegionGrowMode::rgmFaceEdge);
    // Diagonal steps connect all nodes of the same colour: 13 of the 25 have an even x + y.
    EXPECT_EQ(selected(*edge), 13);
    EXPECT_EQ(edge->GetValue(0, 0), 2.0);

    auto excluded = onOff();
    // Excluding the start node leaves nothing to grow from, even in the mode with the most
    // connections.
    excluded->SetValue(2, 2, 0.0);
    g->SelectNodesRegionGrow(*excluded, 0, 2, 2, 2, 0, TRegionGrowMode::rgmFaceEdgeCorner);
    EXPECT_EQ(selected(*excluded), 0);

    TGrid notByte;
    notByte.InitGrid(*g);
    // Caught by hand because the message is checked as well; EXPECT_THROW would check only the
    // type.
    try {
        g->SelectNodesRegionGrow(notByte, 0, 2, 0, 0, 0, TRegionGrowMode::rgmFace);
        ADD_FAILURE();
    } catch (const EInvalidArgument &e) {
        EXPECT_STREQ(e.what(), "AOnOffGrid must be byte Grid");
    }
    EXPECT_THROW(g->SelectNodesValue(notByte, 0, 2), EInvalidArgument);

    // Repeated selections count.
    auto counted = onOff();
    // Raises nodes holding 1, among them (0, 0) and (2, 0), from 1 to 2 in the mask.
    g->SelectNodesValue(*counted, 0, 2);
    // The wider range also takes the 5s, but the box limits it to columns 0 and 1 of row 0. Node
    // (0, 0) goes to 3 and (1, 0) to 2, while (2, 0) keeps its 2 and (3, 0) its 1.
    g->SelectNodesValue(*counted, 0, 10, 0, 0, 0, 1, 0, 0);
    EXPECT_EQ(counted->GetValue(0, 0), 3.0);
    EXPECT_EQ(counted->GetValue(1, 0), 2.0);
    EXPECT_EQ(counted->GetValue(2, 0), 2.0);
    EXPECT_EQ(counted->GetValue(3, 0), 1.0);
}

TEST(GridOpsTest, ValuesOnLine)
{
    auto g = makeGrid(5, 2); // X 0..40
    TqmCoords coords;
    double step = 0;
    g->GetValuesOnLine({0, 0}, {30, 0}, coords, step);
    EXPECT_EQ(step, 10.0);
    ASSERT_EQ(coords.Count(), 4);
    // The first sample lies half a step along the line; X 5 is halfway between two nodes and takes
    // the value of column 1.
    EXPECT_EQ(coords.GetItem(0)->Easting(), 5.0);
    EXPECT_EQ(coords.GetItem(0)->Value(), 1.0);

    // Shorter than half a spacing: one sample in the middle, no division by zero.
    coords.Clear();
    g->GetValuesOnLine({20, 0}, {22, 0}, coords, step);
    ASSERT_EQ(coords.Count(), 1);
    // The middle of 20 to 22.
    EXPECT_EQ(coords.GetItem(0)->Easting(), 21.0);
    coords.Clear();
    // Start and end coincide, the extreme case of a short line, and still give one sample.
    g->GetValuesOnLine({20, 0}, {20, 0}, coords, step);
    EXPECT_EQ(coords.Count(), 1);
}

TEST(GridOpsTest, SymbolsUsedAndStatistics)
{
    TqmSymbols symbols;
    symbols.AddNew(2, QStringLiteral("SL"), QStringLiteral("Silt"), clRed);
    symbols.AddNew(3, QStringLiteral("DS"), QStringLiteral("Sand"), clBlue);
    symbols.AddNew(12, QStringLiteral("ML"), QStringLiteral("Clay"), clLime);

    TGrid d(TGridValueType::gvtDouble);
    d.InitGrid(0, 0, 10, 10, 2, 2);
    d.SetValue(0, 0, 2.9999999); // class 3, not 2
    d.SetValue(1, 0, 12.0);
    d.SetValue(0, 1, 40.0); // beyond the symbols
    d.SetValueBlank(1, 1, 0);
    TqmSymbols used;
    d.GetSymbolsUsed(symbols, used);
    // Only symbols that occur in the grid are returned: 40 has no symbol and the blank node adds
    // nothing, which leaves classes 3 and 12.
    ASSERT_EQ(used.Count(), 2);
    EXPECT_EQ(used.Items(0)->Value(), 3);
    EXPECT_EQ(used.Items(1)->Value(), 12);
    EXPECT_EQ(used.Items(1)->Code(), QStringLiteral("ML"));

    TGrid b(TGridValueType::gvtByte);
    // Spacing 10 on three axes makes each node stand for 1000 volume units, which the factor 0.001
    // below turns into 1.
    b.InitGrid(0, 0, 0, 10, 10, 10, 2, 2, 2, true, TGridValueType::gvtByte);
    b.Fill(12);
    b.SetValue(0, 0, 0, 2);
    QStringList lines;
    {
        TScopedDecimalSeparator dot(QLatin1Char('.'));
        b.GetSymbolStatistics(symbols, 0.001, QStringLiteral("km3"), lines);
    }
    // Classes 2 and 12 get a line each; class 3 has no node and gets none. Seven of the eight
    // nodes hold 12, hence count 7 and volume 7.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1], symbols.Items(2)->GetLegendText({TqmSymbolFieldType::sftValue, TqmSymbolFieldType::sftCode})
                            + QStringLiteral(" Count: 7 Volume: 7 km3"));
    // The list still holds the two lines from above, so this also shows that the call empties it
    // for a grid without statistics.
    d.GetSymbolStatistics(symbols, 1, QStringLiteral("m3"), lines);
    EXPECT_TRUE(lines.isEmpty());
}

TEST(GridOpsTest, ExtractFromTheSourceFileAndSlices)
{
    QTemporaryDir dir;
    auto g = makeGrid(5, 4);
    for (const char *name : {"a.grd", "b7.grd"}) {
        const QString path = dir.filePath(QLatin1String(name));
        if (QLatin1String(name) == QLatin1String("a.grd"))
            g->SaveSurferASCII(path);
        else
            g->SaveSurferBinary7(path);
        // The second argument loads the header alone, so ExtractGrid must fetch the values from
        // the file.
        TGrid header(path, true);
        ASSERT_TRUE(header.HeaderOnly()) << name;
        auto box = header.ExtractGrid(12, 24, 4, 14, true);
        ASSERT_EQ(box->NumNodesX(), 2) << name;
        ASSERT_EQ(box->NumNodesY(), 2) << name;
        EXPECT_TRUE(box->ExtractedGrid());
        EXPECT_TRUE(box->FileName().isEmpty());
        // The box starts at X 10, one column into the file's grid.
        EXPECT_EQ(box->SubGridOffsetX(), 1) << name;
        EXPECT_EQ(box->GetValue(0, 0), 1.0) << name;
        EXPECT_EQ(box->GetValue(1, 1), 12.0) << name;
        // The range belongs to the box: the whole grid goes up to 34.
        EXPECT_EQ(box->MaxValue(), 12.0) << name;
    }

    TGrid g3(TGridValueType::gvtSingle);
    // Minima of X, Y and Z come first, then the maxima, then the node counts.
    g3.InitGrid(0, 0, 0, 20, 10, 30, 3, 2, 4, true, TGridValueType::gvtSingle);
    for (int z = 0; z < 4; ++z)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                g3.SetValue(x, y, z, 100.0 * z + 10.0 * y + x);
    const QString bin = dir.filePath(QStringLiteral("c.grd3"));
    g3.SaveGRD3Binary(bin);
    TGrid header3(bin, true);
    auto slice = header3.ExtractGridSlice(2);
    // Stops the test here on null, since the slice is dereferenced next.
    ASSERT_NE(slice, nullptr);
    EXPECT_TRUE(slice->Is2D());
    EXPECT_TRUE(slice->ExtractedSlice());
    EXPECT_EQ(slice->ExtractedSliceIdx(), 2);
    // The digits name the node: layer 2, row 1, column 2.
    EXPECT_EQ(slice->GetValue(2, 1), 212.0);
    EXPECT_EQ(g->ExtractGridSlice(0), nullptr); // a grid in memory has no slices to read
}
