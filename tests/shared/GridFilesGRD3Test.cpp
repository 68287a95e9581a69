// GRD3 binary and ASCII, ArcInfo ASCII (against GDAL) and Vertical Mapper files.
#include "qmGrid.h"

#include "GridGdal.h"
#include "TestUtils.h"
#include "qmUtils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <sys/resource.h>
#include <csignal>

namespace {

TGrid Sample3D(TGridValueType AType)
{
    TGrid g(AType);
    g.InitGrid(10, 20, -30, 14, 28, -10, 3, 5, 3, AType); // spacings 2, 2, 10
    // The value is the node's index with x running fastest, then y, then z, plus a half. Byte and
    // word grids cannot hold the half, so the tests compare with what GetValue returns from this
    // grid, not with the formula.
    for (int z = 0; z < 3; ++z)
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 3; ++x)
                g.SetValue(x, y, z, x + 3 * y + 15 * z + 0.5);
    g.SetValueBlank(1, 2, 1);
    return g;
}

// Reads a value at a byte offset in the host's byte order. The copy makes any alignment work; the
// offset is not checked, so the caller must know that the data is long enough.
template <class T> T At(const QByteArray &AData, int AOffset)
{
    T v;
    std::memcpy(&v, AData.constData() + AOffset, sizeof(T));
    return v;
}

} // namespace

TEST(GridFilesGRD3Test, WordGridLayout)
{
    QTemporaryDir dir;
    TGrid g(TGridValueType::gvtWord);
    g.InitGrid(0, 0, 0, 1, 2, 3, 2, 3, 4, TGridValueType::gvtWord);
    const QString path = dir.filePath(QStringLiteral("w.grd3"));
    EXPECT_TRUE(g.SaveGRD3Binary(path, false));
    const QByteArray data = kvtest::readFile(path);
    // 100 header bytes plus 2 x 3 x 4 nodes of 2 bytes make 148. This is an ASSERT because the
    // reads at fixed offsets below rely on the length.
    ASSERT_EQ(data.size(), 148);
    EXPECT_EQ(data.left(4), QByteArray("GRD3"));
    EXPECT_EQ(At<std::int32_t>(data, 8), 100);
    EXPECT_EQ(At<std::int32_t>(data, 12), 3);
    EXPECT_EQ(At<double>(data, 16), 65535.0);
    EXPECT_EQ(g.GridFileFormat(), TGridFileFormat::gffGRD3Binary);
}

TEST(GridFilesGRD3Test, BinaryRoundTripEveryValueType)
{
    QTemporaryDir dir;
    for (TGridValueType type :
         {TGridValueType::gvtSingle, TGridValueType::gvtDouble, TGridValueType::gvtByte, TGridValueType::gvtWord}) {
        SCOPED_TRACE(int(type));
        TGrid g = Sample3D(type);
        const QString path = dir.filePath(QStringLiteral("g%1.grd3").arg(int(type)));
        // SaveGRD3 is called here instead of SaveGRD3Binary; the format check on the grid read
        // back shows that it wrote the binary form.
        g.SaveGRD3(path, false);
        TGrid back(path); // a Double grid takes the file's value type
        EXPECT_EQ(back.GridValueType(), type);
        EXPECT_EQ(back.GridFileFormat(), TGridFileFormat::gffGRD3Binary);
        EXPECT_EQ(back.NumNodesZ(), 3);
        EXPECT_DOUBLE_EQ(back.MaxX(), 14);
        EXPECT_DOUBLE_EQ(back.MaxZ(), -10);
        EXPECT_TRUE(back.NodeIsBlank(1, 2, 1));
        for (int z = 0; z < 3; ++z)
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 3; ++x)
                    EXPECT_EQ(back.GetValue(x, y, z), g.GetValue(x, y, z));
        // A header-only open must already know the value type and the header length, though no
        // node has been loaded.
        TGrid header(path, true);
        EXPECT_EQ(header.HeaderSize(), 100);
        EXPECT_FALSE(header.HasValues());
        EXPECT_EQ(header.GridValueType(), type);
    }
}

TEST(GridFilesGRD3Test, AsciiRoundTripGivesDoubleGrid)
{
    QTemporaryDir dir;
    // A byte grid is saved on purpose: it comes back from the text form as a Double grid, so the
    // value type does not survive this format, while blank nodes do.
    TGrid g = Sample3D(TGridValueType::gvtByte);
    const QString path = dir.filePath(QStringLiteral("a.grd3"));
    g.SaveGRD3ASCII(path);
    EXPECT_EQ(g.GridFileFormat(), TGridFileFormat::gffGRD3ASCII);
    TGrid back(path);
    EXPECT_EQ(back.GridFileFormat(), TGridFileFormat::gffGRD3ASCII);
    EXPECT_EQ(back.GridValueType(), TGridValueType::gvtDouble);
    EXPECT_TRUE(back.NodeIsBlank(1, 2, 1));
    EXPECT_DOUBLE_EQ(back.GetValue(2, 4, 2), g.GetValue(2, 4, 2));
    const QByteArray text = kvtest::readFile(path);
    // The text starts like a Surfer ASCII file, with the same DSAA mark, but has a third count and
    // a z range. Lines end in CR LF.
    EXPECT_TRUE(text.startsWith("DSAA\r\n3 5 3\r\n10 14\r\n20 28\r\n-30 -10\r\n"));
}

// The write-back changes the box in every layer and no other byte.
TEST(GridFilesGRD3Test, UpdateSourceInPlaceTouchesOnlyTheBox)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("u.grd3"));
    TGrid g = Sample3D(TGridValueType::gvtSingle);
    g.SaveGRD3Binary(path, false);
    const QByteArray before = kvtest::readFile(path);
    TGrid source(path, true);
    TGrid sub(TGridValueType::gvtSingle);
    // The box overhangs the source, which ends at column 2 and row 4. What remains is columns 1
    // and 2 and rows 2 to 4 in each of three layers, 18 nodes, among them the blank one at (1, 2,
    // 1).
    sub.InitGrid(12, 24, -30, 16, 30, -10, 3, 4, 3, TGridValueType::gvtSingle); // columns 1..3, rows 2..5
    sub.Fill(-1);
    source.UpdateSource(sub);
    const QByteArray after = kvtest::readFile(path);
    ASSERT_EQ(after.size(), before.size());
    int changed = 0;
    for (int i = 0; i < before.size(); ++i) {
        // Turns a byte offset into a node index, with 4-byte values after the 100-byte header.
        // Byte 128 gives node 7, so x = 1 and y = 2, the first node of the box. Header bytes give
        // meaningless indexes and are ruled out by the i >= 100 test below.
        const int node = (i - 100) / 4;
        // The remainder by 5 drops the layer, so the same box is expected in every layer.
        const int x = node % 3, y = (node / 3) % 5;
        const bool covered = i >= 100 && x >= 1 && y >= 2;
        if (!covered)
            ASSERT_EQ(before[i], after[i]) << "byte " << i;
        else
            changed += before[i] != after[i];
    }
    // Bytes are counted, not nodes, and an old value can share bytes with -1: 7.5 and -1 as floats
    // both have two zero low bytes. An exact count would therefore depend on the sample values.
    EXPECT_GT(changed, 0);
    TGrid back(path);
    for (int z = 0; z < 3; ++z) {
        EXPECT_DOUBLE_EQ(back.GetValue(1, 2, z), -1.0);
        EXPECT_DOUBLE_EQ(back.GetValue(2, 4, z), -1.0);
        EXPECT_DOUBLE_EQ(back.GetValue(0, 2, z), g.GetValue(0, 2, z));
    }
    // Hidden files are listed too, so a leftover temporary file would make the count 2.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // Another value type: an error message, nothing is written.
    QString message;
    // The mismatch is reported through the message handler and not by an exception, so the test
    // puts in its own handler. The lambda holds a reference to the local message; the previous
    // handler has to be back before the test ends.
    const TMessageDlgHandler previous = SetMessageDlgHandler([&](const QString &AText, TMsgDlgType, TMsgDlgButtons) {
        message = AText;
        return TModalResult::mrOk;
    });
    TGrid other(TGridValueType::gvtDouble);
    other.InitGrid(12, 24, -30, 16, 30, -10, 3, 4, 3, TGridValueType::gvtDouble);
    other.Fill(5);
    source.UpdateSource(other);
    SetMessageDlgHandler(previous);
    EXPECT_EQ(message, QStringLiteral("Grid value type in source grid differs from the grid to update from!\r") + path);
    EXPECT_EQ(kvtest::readFile(path), after);
    // Another layer count is refused.
    TGrid flat(TGridValueType::gvtSingle);
    // The flat grid has one layer against three in the file. Unlike the value type mismatch, this
    // one throws.
    flat.InitGrid(12, 24, 16, 30, 3, 4);
    EXPECT_THROW(source.UpdateSource(flat), EGridError);
    EXPECT_EQ(kvtest::readFile(path), after);
}

// A save that fails part-way (here: the file size limit is reached) leaves
// the earlier file as it was.
TEST(GridFilesGRD3Test, FailedSaveKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("keep.grd3"));
    TGrid small = Sample3D(TGridValueType::gvtDouble);
    small.SaveGRD3Binary(path, false);
    const QByteArray before = kvtest::readFile(path);

    TGrid big(TGridValueType::gvtDouble);
    big.InitGrid(0, 0, 0, 1, 1, 1, 200, 200, 50, TGridValueType::gvtDouble); // 16 MB
    big.Fill(3);
    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    // By default SIGXFSZ ends the process when a write passes the size limit. Ignored, it lets the
    // write fail with an error that the writer can turn into an exception.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = old;
    // Only the soft limit is lowered, to 1 MiB. The hard limit stays, which is what allows the old
    // value to be set again without privileges.
    limited.rlim_cur = 1 << 20;
    setrlimit(RLIMIT_FSIZE, &limited);
    // The outcomes are kept in flags and checked once the limit and the signal handler are
    // restored, since both apply to the whole test process.
    bool threwGRD3 = false, threwSurfer = false;
    try {
        big.SaveGRD3Binary(path, false);
    } catch (const EGridFileError &) {
        threwGRD3 = true;
    }
    TGrid wide(TGridValueType::gvtDouble);
    // 600 x 600 doubles are 2,880,000 bytes, also past the limit. This save aims at the same path,
    // so both writers must leave the small GRD3 file intact.
    wide.InitGrid(0, 0, 1, 1, 600, 600); // 2.9 MB
    try {
        wide.SaveSurferBinary7(path);
    } catch (const EGridFileError &) {
        threwSurfer = true;
    }
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_TRUE(threwGRD3);
    EXPECT_TRUE(threwSurfer);
    EXPECT_EQ(kvtest::readFile(path), before);
    // The partly written data must be gone as well: only the old file is in the directory.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(GridFilesGRD3Test, CorruptHeadersAreRefused)
{
    QTemporaryDir dir;
    TGrid g = Sample3D(TGridValueType::gvtDouble);
    const QString path = dir.filePath(QStringLiteral("c.grd3"));
    g.SaveGRD3Binary(path, false);
    const QByteArray good = kvtest::readFile(path);
    struct Case
    {
        int offset;
        std::int32_t value;
    } cases[] = {{32, 100000}, {24, -3}, {12, 9}};
    // Each case starts from a fresh copy of the good file, so exactly one 32-bit header field is
    // wrong at a time.
    for (const Case &c : cases) {
        QByteArray bad = good;
        std::memcpy(bad.data() + c.offset, &c.value, 4);
        ASSERT_TRUE(kvtest::writeFile(path, bad));
        TGrid t;
        EXPECT_THROW(t.Open(path), EGridFileError) << c.offset;
        // The header-only open has to refuse the file too, so the check cannot wait until node
        // values are read.
        EXPECT_THROW(t.Open(path, true), EGridFileError) << c.offset;
    }
    // Cutting 8 bytes removes the last double: 45 nodes and the header make 460 bytes, and 452
    // remain.
    ASSERT_TRUE(kvtest::writeFile(path, good.left(good.size() - 8)));
    TGrid t;
    EXPECT_THROW(t.Open(path), EGridFileError);
}

// ---- ArcInfo ASCII ------------------------------------------------------------------

TEST(GridFilesArcTest, GdalAndTGridReadTheSameFiles)
{
    QTemporaryDir dir;
    // The first text row is the top one, so 1 belongs to node (0, 2) and -9999 to node (1, 1). All
    // the numbers are exact in single precision as well, which allows strict comparison.
    const QByteArray rows = "1 2 3 4\r\n5 -9999 7 8\r\n9 10 11 12.5\r\n";
    struct Case
    {
        const char *name;
        QByteArray text;
    } cases[] = {
        {"corner.asc",
         "ncols 4\r\nnrows 3\r\nxllcorner 100.0\r\nyllcorner 200\r\ncellsize 10\r\nNODATA_value -9999\r\n" + rows},
        {"center.asc",
         "ncols 4\r\nnrows 3\r\nxllcenter 100.0\r\nyllcenter 200\r\ncellsize 10\r\nnodata_value -9999\r\n" + rows},
        {"dxdy.asc",
         "ncols 4\r\nnrows 3\r\nxllcorner 100\r\nyllcorner 200\r\ndx 10\r\ndy 5\r\nnodata_value -9999\r\n" + rows},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(kvtest::writeFile(path, c.text));
        const gridgdal::TRaster gdal = gridgdal::Read(path);
        TGrid grid(path);
        EXPECT_EQ(grid.GridFileFormat(), TGridFileFormat::gffArcASCII);
        ASSERT_EQ(grid.NumNodesX(), gdal.NX);
        ASSERT_EQ(grid.NumNodesY(), gdal.NY);
        // GDAL gives the outer corner of the top left cell, the grid its node in the middle. GT[5]
        // is negative, so adding half of it moves down: in dxdy.asc the top is 200 + 3 x 5 = 215
        // and MaxY is 212.5.
        EXPECT_DOUBLE_EQ(grid.MinX(), gdal.GT[0] + gdal.GT[1] / 2);
        EXPECT_DOUBLE_EQ(grid.MaxY(), gdal.GT[3] + gdal.GT[5] / 2);
        EXPECT_DOUBLE_EQ(grid.NodeSpacingY(), -gdal.GT[5]);
        for (int row = 0; row < gdal.NY; ++row)
            for (int col = 0; col < gdal.NX; ++col) {
                const double v = grid.GetValue(col, gdal.NY - 1 - row);
                if (gdal.At(col, row) == gdal.NoData)
                    EXPECT_TRUE(grid.IsBlankValue(v));
                else
                    EXPECT_DOUBLE_EQ(v, gdal.At(col, row));
            }
    }
    // The same number 100 is the first node itself under xllcenter, but the cell edge under
    // xllcorner, which puts the node half a cell further, at 105.
    TGrid center(dir.filePath(QStringLiteral("center.asc")));
    EXPECT_DOUBLE_EQ(center.MinX(), 100.0);
    TGrid corner(dir.filePath(QStringLiteral("corner.asc")));
    EXPECT_DOUBLE_EQ(corner.MinX(), 105.0);
}

TEST(GridFilesArcTest, GdalWrittenFileIsRead)
{
    QTemporaryDir dir;
    gridgdal::TRaster r;
    r.NX = 3;
    r.NY = 2;
    const double gt[6] = {1000, 25, 0, 500, 0, -25};
    std::memcpy(r.GT, gt, sizeof(gt));
    r.HasNoData = true;
    r.NoData = -32768;
    // Values run from the top row down, so the third one, the no-data value, is node (2, 1) and
    // the last one is node (2, 0).
    r.Values = {1.25, 2, -32768, 4, 5, 6.75};
    const QString path = dir.filePath(QStringLiteral("gdal.asc"));
    gridgdal::Write("AAIGrid", path, r);
    TGrid grid(path);
    EXPECT_DOUBLE_EQ(grid.MinX(), 1012.5);
    // The bottom edge is 500 - 2 x 25 = 450, and the lowest node lies half a cell above it.
    EXPECT_DOUBLE_EQ(grid.MinY(), 462.5);
    EXPECT_DOUBLE_EQ(grid.GetValue(0, 1), 1.25);
    EXPECT_TRUE(grid.NodeIsBlank(2, 1));
    EXPECT_DOUBLE_EQ(grid.GetValue(2, 0), 6.75);
}

TEST(GridFilesArcTest, TGridWrittenFilesReadByGdal)
{
    QTemporaryDir dir;
    // The x spacing is 10 in both passes, so the first has square cells and the second cells of 10
    // x 4.
    for (double dy : {10.0, 4.0}) {
        SCOPED_TRACE(dy);
        TGrid grid;
        grid.InitGrid(105, 105, 135, 105 + 2 * dy, 4, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                grid.SetValue(x, y, x * 0.5 + y * 10);
        grid.SetValueBlank(1, 1, 0);
        // The name passed in ends in grd, yet the file appears with the extension asc.
        grid.SaveArcASCII(dir.filePath(QStringLiteral("out.grd")));
        const QString path = dir.filePath(QStringLiteral("out.asc"));
        ASSERT_TRUE(QFile::exists(path));
        const QList<QByteArray> lines = kvtest::readFile(path).split('\n');
        // The corner lies half a cell below the lowest node at 105: 105 - 5 = 100, or 105 - 2 =
        // 103. Splitting at the line feed can leave a carriage return, which trimmed() removes.
        EXPECT_EQ(lines[3].trimmed(), dy == 10.0 ? QByteArray("yllcorner 100") : QByteArray("yllcorner 103"));
        const gridgdal::TRaster gdal = gridgdal::Read(path);
        EXPECT_DOUBLE_EQ(gdal.GT[0], 100.0);
        EXPECT_DOUBLE_EQ(gdal.GT[1], 10.0);
        EXPECT_DOUBLE_EQ(-gdal.GT[5], dy);
        EXPECT_DOUBLE_EQ(gdal.GT[3], 105 + 2 * dy + dy / 2);
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col) {
                const double v = grid.GetValue(col, 2 - row);
                if (grid.IsBlankValue(v))
                    EXPECT_EQ(gdal.At(col, row), gdal.NoData);
                else
                    EXPECT_DOUBLE_EQ(gdal.At(col, row), v);
            }
        TGrid back(path);
        EXPECT_DOUBLE_EQ(back.NodeSpacingY(), dy);
        EXPECT_TRUE(back.NodeIsBlank(1, 1));
    }
}

TEST(GridFilesArcTest, CommaDecimalsAndMissingNoData)
{
    QTemporaryDir dir;
    const QString comma = dir.filePath(QStringLiteral("comma.asc"));
    ASSERT_TRUE(kvtest::writeFile(comma, "ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 12,5\n"
                                         "nodata_value -9999\n1,5 2\n3 -9999\n"));
    TGrid c(comma);
    EXPECT_TRUE(c.IsCommaSep());
    EXPECT_DOUBLE_EQ(c.NodeSpacingX(), 12.5);
    EXPECT_DOUBLE_EQ(c.GetValue(0, 1), 1.5);
    EXPECT_TRUE(c.NodeIsBlank(1, 0));
    const QString noNoData = dir.filePath(QStringLiteral("nond.asc"));
    ASSERT_TRUE(kvtest::writeFile(noNoData, "ncols 2\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\n7 8\n9 10\n"));
    TGrid n(noNoData);
    EXPECT_FALSE(n.IsCommaSep());
    EXPECT_DOUBLE_EQ(n.GetValue(0, 1), 7.0);
    EXPECT_DOUBLE_EQ(n.GetValue(1, 0), 10.0);
    EXPECT_FALSE(n.HasBlankValues());
    const QString noCols = dir.filePath(QStringLiteral("bad.asc"));
    // In turn: no header at all, a column count beyond any integer type, and counts that multiply
    // to 9,000,000,000 nodes, past 32 bits and far more than the two values present.
    for (const char *text : {"1 2\n3 4\n", "ncols 1e30\nnrows 2\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2\n",
                             "ncols 3000000\nnrows 3000\nxllcorner 0\nyllcorner 0\ncellsize 1\n1 2\n"}) {
        ASSERT_TRUE(kvtest::writeFile(noCols, text));
        TGrid b;
        EXPECT_THROW(b.Open(noCols), EGridFileError) << text;
    }
}

// ---- Vertical Mapper -------------------------------------------------------------------

namespace {

// Builds a Vertical Mapper file in memory: a 1024-byte header with packed fields, hence the copies
// to odd offsets, then the raw values, top row first. The kind sits in the last header byte. Kind
// 0 takes two bytes per value; other kinds keep just the low byte, so their raw values must stay
// below 256.
QByteArray VerticalMapperFile(std::uint8_t AKind, const std::vector<std::uint16_t> &ARaw, std::int16_t ANX,
                              std::int16_t ANY, float AZMin, float AZMax)
{
    QByteArray b(1024, '\0');
    std::memcpy(b.data(), "HGPC1", 5);
    std::memcpy(b.data() + 9, &ANX, 2);
    std::memcpy(b.data() + 11, &ANY, 2);
    // The order is min x, max x, min y, max y, with nodes 10 apart.
    const double bounds[4] = {0, 10.0 * (ANX - 1), 0, 10.0 * (ANY - 1)};
    std::memcpy(b.data() + 13, bounds, sizeof(bounds));
    std::memcpy(b.data() + 45, &AZMin, 4);
    std::memcpy(b.data() + 49, &AZMax, 4);
    b[1023] = static_cast<char>(AKind);
    for (std::uint16_t r : ARaw) {
        if (AKind == 0)
            b.append(reinterpret_cast<const char *>(&r), 2);
        else
            b.append(static_cast<char>(r));
    }
    return b;
}

} // namespace

TEST(GridFilesVerticalMapperTest, RawValuesAndKinds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("vm.grd"));
    // Top row first: node row 1 holds 65535 and 0.
    ASSERT_TRUE(kvtest::writeFile(path, VerticalMapperFile(0, {65535, 0, 1, 32768}, 2, 2, 10, 20)));
    TGrid g(path);
    EXPECT_EQ(g.GridFileFormat(), TGridFileFormat::gffVerticalMapper);
    EXPECT_DOUBLE_EQ(g.GetValue(0, 1), 20.0);
    EXPECT_TRUE(g.NodeIsBlank(1, 1));
    // Raw values scale linearly from AZMin at 0 to AZMax at 65535, but raw 0 itself is read as
    // blank. Here 32768 gives about 15.00008.
    EXPECT_NEAR(g.GetValue(1, 0), 10 + 32768 * 10.0 / 65535, 1e-9);
    // With one byte per value and a range of 0 to 255, each raw value stands for itself.
    ASSERT_TRUE(kvtest::writeFile(path, VerticalMapperFile(2, {255, 0, 1, 128}, 2, 2, 0, 255)));
    TGrid b(path);
    EXPECT_DOUBLE_EQ(b.GetValue(0, 1), 255.0);
    EXPECT_DOUBLE_EQ(b.GetValue(0, 0), 1.0);
    // Kind 1 is not supported. The message is compared as well, so a refusal for some other reason
    // would fail the test.
    ASSERT_TRUE(kvtest::writeFile(path, VerticalMapperFile(1, {1, 2, 3, 4}, 2, 2, 0, 1)));
    TGrid k;
    try {
        k.Open(path);
        FAIL() << "no exception";
    } catch (const EGridFileError &e) {
        EXPECT_STREQ(e.what(), "Unsupported Vertical Mapper grid value type");
    }
}

TEST(GridFilesVerticalMapperTest, SaveReadsBackWithinOneStep)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.grd"));
    TGrid g;
    g.InitGrid(0, 0, 30, 20, 4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            g.SetValue(x, y, 100 + x * 7.25 + y * 3);
    g.SetValueBlank(2, 1, 0);
    g.SaveVerticalMapper(path);
    TGrid back(path);
    // Raw 0 is taken by blank nodes, which leaves 1 to 65535 for values, or 65534 steps. The
    // sample runs from 100 to 127.75, so one step is about 0.0004.
    const double step = (g.MaxValue() - g.MinValue()) / 65534.0;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            if (g.NodeIsBlank(x, y)) {
                EXPECT_TRUE(back.NodeIsBlank(x, y));
                continue;
            }
            EXPECT_FALSE(back.NodeIsBlank(x, y)) << x << "," << y; // the minimum is not lost
            EXPECT_NEAR(back.GetValue(x, y), g.GetValue(x, y), step + 1e-3);
        }
    const size_t before = kvtest::readFile(path).size();
    back.Save(); // no writer for this format
    EXPECT_EQ(static_cast<size_t>(kvtest::readFile(path).size()), before);
    TGrid wide;
    wide.UnloadData();
    // The header stores its node counts as signed 16-bit numbers, at most 32767, so 40000 columns
    // must be refused.
    wide.InitGrid(0, 0, 1, 1, 40000, 2);
    EXPECT_THROW(wide.SaveVerticalMapper(dir.filePath(QStringLiteral("wide.grd"))), EGridFileError);
}
