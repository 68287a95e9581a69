// Boxes and layers read straight out of grid files: every format gives the
// same nodes as a full read of the same file.
#include "qmGrid.h"

#include "GridGdal.h"
#include "TestUtils.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstring>
#include <memory>

namespace {

// 7 x 5 nodes, spacing 10, with a blank node at (3, 2).
TGrid Sample(TGridValueType AType = TGridValueType::gvtDouble, int ALayers = 1)
{
    TGrid g(AType);
    if (ALayers == 1)
        g.InitGrid(100, 200, 160, 240, 7, 5);
    else
        g.InitGrid(100, 200, 0, 160, 240, 10.0 * (ALayers - 1), 7, 5, ALayers, AType);
    // Each node gets its own number, so a read from the wrong column, row or layer shows. Three
    // layers reach at most 1 + 6 + 40 + 200 = 247, which still fits a byte.
    for (int z = 0; z < ALayers; ++z)
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                g.SetValue(x, y, z, 1 + x + 10 * y + 100 * z);
    g.SetValueBlank(3, 2, 0);
    return g;
}

struct TFormatCase
{
    const char *name;
    void (*write)(TGrid &, const QString &);
};

void WriteSurferASCII(TGrid &g, const QString &p)
{
    g.SaveSurferASCII(p);
}
void WriteSurfer7(TGrid &g, const QString &p)
{
    g.SaveSurferBinary7(p);
}
void WriteGRD3(TGrid &g, const QString &p)
{
    g.SaveGRD3Binary(p, false);
}
void WriteGRD3ASCII(TGrid &g, const QString &p)
{
    g.SaveGRD3ASCII(p);
}
void WriteArc(TGrid &g, const QString &p)
{
    g.SaveArcASCII(p);
}
void WriteVerticalMapper(TGrid &g, const QString &p)
{
    g.SaveVerticalMapper(p);
}
void WriteSurfer6(TGrid &g, const QString &p)
{
    // Surfer 6 has no writer here: GDAL writes it from the same nodes.
    gridgdal::TRaster r;
    r.NX = g.NumNodesX();
    r.NY = g.NumNodesY();
    // The GDAL origin is the outer corner of the top left cell, half a spacing out from its node:
    // (95, 245) for the sample. The y step is negative because raster rows run downwards.
    const double gt[6] = {g.CellsLeft(), g.NodeSpacingX(), 0, g.CellsTop(), 0, -g.NodeSpacingY()};
    std::memcpy(r.GT, gt, sizeof(gt));
    r.HasNoData = true;
    r.NoData = TGrid::DoubleBlank;
    // Grid rows count up from the bottom and raster rows down from the top, so the highest row
    // goes first.
    for (int row = r.NY - 1; row >= 0; --row)
        for (int x = 0; x < r.NX; ++x)
            r.Values.push_back(g.GetValue(x, row));
    gridgdal::Write("GSBG", p, r);
}

const TFormatCase Formats[] = {
    {"sa.grd", WriteSurferASCII}, {"s6.grd", WriteSurfer6}, {"s7.grd", WriteSurfer7},        {"g3.grd3", WriteGRD3},
    {"ga.grd3", WriteGRD3ASCII},  {"arc.asc", WriteArc},    {"vm.grd", WriteVerticalMapper},
};

} // namespace

TEST(GridFilesBoxTest, ExtractedBoxEqualsFullRead)
{
    QTemporaryDir dir;
    for (const TFormatCase &f : Formats) {
        SCOPED_TRACE(f.name);
        TGrid sample = Sample();
        const QString path = dir.filePath(QString::fromLatin1(f.name));
        f.write(sample, path);
        TGrid full(path);
        TGrid source(path, true);
        // With values already in memory, the boxes below would not show that ExtractGrid reads
        // them from the file.
        ASSERT_FALSE(source.HasValues());

        // Inner box: columns 2..4, rows 1..3.
        std::unique_ptr<TGrid> box = source.ExtractGrid(120, 140, 210, 230, true);
        // ExtractGrid takes min and max x, then min and max y; InitGrid takes both minimums before
        // the maximums.
        ASSERT_EQ(box->NumNodesX(), 3);
        ASSERT_EQ(box->NumNodesY(), 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(box->GetValue(x, y), full.GetValue(x + 2, y + 1)) << x << "," << y;
        // This is the blank node (3, 2) of the file, less the box origin (2, 1).
        EXPECT_TRUE(box->NodeIsBlank(1, 1));
        EXPECT_FALSE(box->SourceEdgeMinX());
        EXPECT_FALSE(box->SourceEdgeMaxX());
        EXPECT_FALSE(box->SourceEdgeMaxY());

        // Only the last column, reaching past the top.
        std::unique_ptr<TGrid> last = source.ExtractGrid(159, 170, 225, 300, true);
        // Of x 159 to 170 only the node at 160 exists, column 6; of y 225 to 300 only 230 and 240,
        // rows 3 and 4. The box is cut to the source, not padded.
        ASSERT_EQ(last->NumNodesX(), 1);
        ASSERT_EQ(last->NumNodesY(), 2);
        EXPECT_EQ(last->GetValue(0, 0), full.GetValue(6, 3));
        EXPECT_EQ(last->GetValue(0, 1), full.GetValue(6, 4));
        EXPECT_TRUE(last->SourceEdgeMaxX());
        EXPECT_TRUE(last->SourceEdgeMaxY());
        EXPECT_FALSE(last->SourceEdgeMinX());
    }
}

TEST(GridFilesBoxTest, ExtractedBoxOfGRD3HasEveryLayer)
{
    QTemporaryDir dir;
    for (TGridValueType type : {TGridValueType::gvtSingle, TGridValueType::gvtByte}) {
        TGrid sample = Sample(type, 3);
        const QString path = dir.filePath(QStringLiteral("l%1.grd3").arg(int(type)));
        sample.SaveGRD3Binary(path, false);
        TGrid source(path, true);
        std::unique_ptr<TGrid> box = source.ExtractGrid(110, 150, 200, 220, true);
        ASSERT_EQ(box->NumNodesZ(), 3);
        EXPECT_EQ(box->GridValueType(), type);
        // x 110 to 150 covers columns 1 to 5 and y 200 to 220 rows 0 to 2. The blank node lies
        // inside, at (2, 2, 0) of the box.
        for (int z = 0; z < 3; ++z)
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 5; ++x)
                    EXPECT_EQ(box->GetValue(x, y, z), sample.GetValue(x + 1, y, z));
    }
}

TEST(GridFilesBoxTest, LayerOfGRD3File)
{
    QTemporaryDir dir;
    TGrid sample = Sample(TGridValueType::gvtByte, 4);
    // The fill pattern would give 246 here; the 7 and the blank node below exist in layer 2 alone,
    // so a slice of another layer fails.
    sample.SetValue(5, 4, 2, 7);
    sample.SetValueBlank(0, 0, 2);
    const QString path = dir.filePath(QStringLiteral("slice.grd3"));
    sample.SaveGRD3Binary(path, false);
    TGrid source(path, true);
    std::unique_ptr<TGrid> slice = source.ExtractGridSlice(2);
    ASSERT_TRUE(slice);
    EXPECT_EQ(slice->GridValueType(), TGridValueType::gvtDouble);
    EXPECT_TRUE(slice->Is2D());
    EXPECT_DOUBLE_EQ(slice->GetValue(5, 4), 7.0);
    EXPECT_TRUE(slice->NodeIsBlank(0, 0));
    EXPECT_DOUBLE_EQ(slice->GetValue(1, 1), 1 + 1 + 10 + 200);
    // Layers count from 0, so 4 is the first index past the end.
    EXPECT_THROW(source.ExtractGridSlice(4), EGridFileError);
}
