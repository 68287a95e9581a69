// Grids of one column or one row keep the node spacing their file gives;
// written back, the Arc files are read with GDAL.
#include "qmGrid.h"

#include "GridGdal.h"
#include "TestUtils.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cstring>

namespace {

// A Surfer 7 grid of the raster (rows from the top), laid out as Surfer writes it.
QByteArray Surfer7(const gridgdal::TRaster &ARaster)
{
    QByteArray b;
    auto i32 = [&](std::int32_t v) { b.append(reinterpret_cast<const char *>(&v), 4); };
    auto f64 = [&](double v) { b.append(reinterpret_cast<const char *>(&v), 8); };
    b.append("DSRB");
    i32(4);
    i32(2);
    b.append("GRID");
    i32(72);
    i32(ARaster.NY);
    i32(ARaster.NX);
    const double dx = ARaster.GT[1], dy = -ARaster.GT[5];
    f64(ARaster.GT[0] + dx / 2);
    f64(ARaster.GT[3] - dy * ARaster.NY + dy / 2);
    f64(dx);
    f64(dy);
    f64(*std::min_element(ARaster.Values.begin(), ARaster.Values.end()));
    f64(*std::max_element(ARaster.Values.begin(), ARaster.Values.end()));
    f64(0);
    f64(1.70141e38);
    b.append("DATA");
    i32(ARaster.NX * ARaster.NY * 8);
    for (int row = ARaster.NY - 1; row >= 0; --row)
        for (int col = 0; col < ARaster.NX; ++col)
            f64(ARaster.At(col, row));
    return b;
}

} // namespace

TEST(GridFilesSingleLineTest, SpacingOfOneColumnOrRowSurvivesReadAndWrite)
{
    QTemporaryDir dir;
    struct Case
    {
        const char *driver;
        const char *name;
        int nx, ny;
        double dx, dy;
    } cases[] = {
        {"GS7BG", "col.grd", 1, 4, 10, 20},     {"GS7BG", "row.grd", 5, 1, 10, 20},
        {"GS7BG", "one.grd", 1, 1, 7.5, 2.5},   {"AAIGrid", "col.asc", 1, 4, 10, 10},
        {"AAIGrid", "row.asc", 5, 1, 2.5, 2.5}, {"AAIGrid", "one.asc", 1, 1, 25, 25},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        gridgdal::TRaster r;
        r.NX = c.nx;
        r.NY = c.ny;
        const double gt[6] = {1000, c.dx, 0, 2000, 0, -c.dy};
        std::memcpy(r.GT, gt, sizeof(gt));
        for (int i = 0; i < c.nx * c.ny; ++i)
            r.Values.push_back(1.5 * i + 3);
        const QString in = dir.filePath(QString::fromLatin1(c.name));
        const bool surfer = std::strcmp(c.driver, "GS7BG") == 0;
        if (surfer) // GDAL's writer has no spacing for one node either: the file is made here
            ASSERT_TRUE(kvtest::writeFile(in, Surfer7(r)));
        else
            gridgdal::Write(c.driver, in, r);

        TGrid grid(in);
        ASSERT_EQ(grid.NumNodesX(), c.nx);
        ASSERT_EQ(grid.NumNodesY(), c.ny);
        EXPECT_DOUBLE_EQ(grid.NodeSpacingX(), c.dx);
        EXPECT_DOUBLE_EQ(grid.NodeSpacingY(), c.dy);
        EXPECT_DOUBLE_EQ(grid.MinX(), 1000 + c.dx / 2);
        EXPECT_DOUBLE_EQ(grid.MaxY(), 2000 - c.dy / 2);
        EXPECT_DOUBLE_EQ(grid.CellLeft(0), 1000);

        // Header-only reads give the same geometry.
        TGrid header(in, true);
        EXPECT_DOUBLE_EQ(header.NodeSpacingX(), c.dx);
        EXPECT_DOUBLE_EQ(header.NodeSpacingY(), c.dy);

        const QString out = dir.filePath(QStringLiteral("out_") + QString::fromLatin1(c.name));
        if (surfer)
            grid.SaveSurferBinary7(out);
        else
            grid.SaveArcASCII(out);
        if (surfer) {
            // GDAL has no geometry for such a file: the header and values are compared
            // with the input's (rows, columns, corner, spacing, value range; the data).
            const QByteArray a = kvtest::readFile(in), b = kvtest::readFile(out);
            EXPECT_EQ(b.mid(20, 56).toHex(), a.mid(20, 56).toHex());
            EXPECT_EQ(b.mid(92).toHex(), a.mid(92).toHex());
            continue;
        }
        const gridgdal::TRaster back = gridgdal::Read(out);
        ASSERT_EQ(back.NX, c.nx);
        ASSERT_EQ(back.NY, c.ny);
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(back.GT[i], gt[i], 1e-9) << "geotransform " << i;
        EXPECT_EQ(back.Values, r.Values);
    }
}
