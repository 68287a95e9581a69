// Grid file recognition and the Surfer formats, checked against GDAL.
#include "qmGrid.h"
#include "qmGridFilesCommon.h"
#include "qmGridRows.h"

#include "GridGdal.h"
#include "TestUtils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

// A 5 x 4 raster (rows from the top) with two no-data cells, origin (1000, 2000),
// cells 10 wide and 20 high.
gridgdal::TRaster SampleRaster(double ANoData)
{
    gridgdal::TRaster r;
    r.NX = 5;
    r.NY = 4;
    const double gt[6] = {1000, 10, 0, 2000, 0, -20};
    std::memcpy(r.GT, gt, sizeof(gt));
    r.HasNoData = true;
    r.NoData = ANoData;
    for (int y = 0; y < r.NY; ++y)
        for (int x = 0; x < r.NX; ++x)
            r.Values.push_back(x * 1.5 + y * 100 + 0.25);
    r.Values[7] = ANoData;
    r.Values[13] = ANoData;
    return r;
}

// Geometry and every node of AGrid against what GDAL reads from the same file.
void ExpectSameAsGdal(TGrid &AGrid, const gridgdal::TRaster &AGdal, bool ASinglePrecision)
{
    ASSERT_EQ(AGrid.NumNodesX(), AGdal.NX);
    ASSERT_EQ(AGrid.NumNodesY(), AGdal.NY);
    const double dx = AGdal.GT[1], dy = -AGdal.GT[5];
    EXPECT_NEAR(AGrid.MinX(), AGdal.GT[0] + dx / 2, 1e-9);
    EXPECT_NEAR(AGrid.MaxY(), AGdal.GT[3] - dy / 2, 1e-9);
    EXPECT_NEAR(AGrid.NodeSpacingX(), dx, 1e-9);
    EXPECT_NEAR(AGrid.NodeSpacingY(), dy, 1e-9);
    int blanks = 0;
    for (int row = 0; row < AGdal.NY; ++row)
        for (int col = 0; col < AGdal.NX; ++col) {
            const double g = AGdal.At(col, row);
            const double t = AGrid.GetValue(col, AGdal.NY - 1 - row);
            if (AGdal.HasNoData && g == AGdal.NoData) {
                EXPECT_TRUE(AGrid.IsBlankValue(t)) << "col " << col << " row " << row;
                ++blanks;
            } else if (ASinglePrecision) {
                EXPECT_FLOAT_EQ(static_cast<float>(t), static_cast<float>(g)) << "col " << col << " row " << row;
            } else {
                EXPECT_DOUBLE_EQ(t, g) << "col " << col << " row " << row;
            }
        }
    EXPECT_GT(blanks, 0);
    EXPECT_TRUE(AGrid.HasBlankValues());
}

} // namespace

TEST(GridFilesSurferTest, GridsWrittenByGdalReadAlike)
{
    QTemporaryDir dir;
    struct Case
    {
        const char *driver;
        double noData;
        bool single;
    } cases[] = {
        {"GS7BG", -9999, false}, {"GS7BG", 1.701410009187828e38, false}, {"GSBG", -9999, true}, {"GSAG", -9999, false}};
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.driver);
        const QString path = dir.filePath(QStringLiteral("g%1.grd").arg(n++));
        gridgdal::Write(c.driver, path, SampleRaster(c.noData));
        const gridgdal::TRaster gdal = gridgdal::Read(path);
        TGrid grid(path);
        ExpectSameAsGdal(grid, gdal, c.single);
        // The blank stays the grid's own and stays out of the statistics.
        EXPECT_DOUBLE_EQ(grid.BlankValue(), TGrid::DoubleBlank);
        EXPECT_GT(grid.MinValue(), 0.0);
        TGrid single(path, false, TGridValueType::gvtSingle);
        ExpectSameAsGdal(single, gdal, true);
    }
}

TEST(GridFilesSurferTest, GridsWrittenByTGridReadAlikeByGdal)
{
    QTemporaryDir dir;
    TGrid grid;
    grid.InitGrid(500, 100, 550, 130, 6, 4); // spacing 10 x 10
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            grid.SetValue(x, y, -3.125 + x * 0.1 + y * 1000.5);
    grid.SetValueBlank(2, 1, 0);
    grid.SetValueBlank(5, 3, 0);
    for (const char *ext : {"s7.grd", "ascii.grd"}) {
        SCOPED_TRACE(ext);
        const QString path = dir.filePath(QString::fromLatin1(ext));
        if (QByteArray(ext).startsWith("s7"))
            grid.SaveSurferBinary7(path);
        else
            grid.SaveSurferASCII(path);
        const gridgdal::TRaster gdal = gridgdal::Read(path);
        EXPECT_NEAR(gdal.GT[0], 495, 1e-9);
        EXPECT_NEAR(gdal.GT[3], 135, 1e-9);
        ExpectSameAsGdal(grid, gdal, false);
        TGrid back(path);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(back.GetValue(x, y), grid.GetValue(x, y));
    }
}

namespace {

// A Surfer 7 file with its own blank value and an unknown section after the data.
QByteArray Surfer7WithOwnBlank(double ABlank)
{
    QByteArray b;
    auto i32 = [&](std::int32_t v) { b.append(reinterpret_cast<const char *>(&v), 4); };
    auto f64 = [&](double v) { b.append(reinterpret_cast<const char *>(&v), 8); };
    b.append("DSRB");
    i32(4);
    i32(2);
    b.append("GRID");
    i32(72);
    i32(2); // rows
    i32(3); // columns
    f64(0);
    f64(0);
    f64(1);
    f64(1);
    f64(-9999);
    f64(9);
    f64(0);
    f64(ABlank);
    b.append("DATA");
    i32(48);
    for (double v : {1.0, ABlank, 3.0, 4.0, 5.0, 9.0})
        f64(v);
    b.append("FLTI");
    i32(8);
    f64(0);
    return b;
}

} // namespace

TEST(GridFilesSurferTest, Surfer7OwnBlankIsBlankEverywhere)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("own.grd"));
    ASSERT_TRUE(kvtest::writeFile(path, Surfer7WithOwnBlank(-9999)));
    TGrid grid(path);
    EXPECT_EQ(grid.Version(), 2);
    EXPECT_DOUBLE_EQ(grid.BlankValue(), TGrid::DoubleBlank);
    EXPECT_TRUE(grid.NodeIsBlank(1, 0));
    EXPECT_DOUBLE_EQ(grid.GetValue(2, 1), 9.0);
    grid.UpdateValueProperties();
    EXPECT_DOUBLE_EQ(grid.MinValue(), 1.0);
    EXPECT_DOUBLE_EQ(grid.MeanValue(), 22.0 / 5);

    // Header only: the data section and the unknown one are skipped.
    TGrid header(path, true);
    EXPECT_EQ(header.NumNodesX(), 3);
    EXPECT_EQ(header.NumNodesY(), 2);
    EXPECT_FALSE(header.HasValues());
    EXPECT_DOUBLE_EQ(header.MaxValue(), 9.0);
    EXPECT_TRUE(header.NodeIsBlank(0, 0));
    // Re-opening a loaded grid header-only drops its values; opening it again loads them.
    grid.Open(path, true);
    EXPECT_FALSE(grid.HasValues());
    EXPECT_TRUE(grid.NodeIsBlank(2, 1));
    grid.Open(path, false);
    EXPECT_DOUBLE_EQ(grid.GetValue(2, 1), 9.0);
}

TEST(GridFilesSurferTest, RecognitionByExtensionAndMagic)
{
    QTemporaryDir dir;
    const QString ascii = QStringLiteral("DSAA\r\n2 2\r\n0 1\r\n0 1\r\n1 4\r\n1 2\r\n3 4\r\n");
    struct Case
    {
        const char *name;
        QByteArray content;
        bool ok;
        TGridFileFormat format;
    } cases[] = {
        {"map.GRD", ascii.toLatin1(), true, TGridFileFormat::gffSurferASCII},
        {"map.grd3", ascii.left(4).toLatin1() + " 2 1 1 0 1 0 0 0 0 1 2 1 2", true, TGridFileFormat::gffGRD3ASCII},
        {"map.grd", QByteArray("GRD3") + QByteArray(200, '\0'), false, TGridFileFormat::gffNone},
        {"short.grd", QByteArray("DSAA"), false, TGridFileFormat::gffNone},
        {"map.txt", ascii.toLatin1(), false, TGridFileFormat::gffNone},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(kvtest::writeFile(path, c.content));
        TGrid grid;
        if (c.ok) {
            grid.Open(path);
            EXPECT_EQ(grid.GridFileFormat(), c.format);
            EXPECT_EQ(grid.FileName(), path);
        } else {
            try {
                grid.Open(path);
                FAIL() << "no exception";
            } catch (const EGridFileError &e) {
                EXPECT_EQ(QString::fromStdString(e.what()), QStringLiteral("Unsupported grid file format: ") + path);
            }
        }
    }
    TGrid missing;
    EXPECT_THROW(missing.Open(dir.filePath(QStringLiteral("none.grd"))), EGridFileError);
}

// Counts in a header that the file cannot hold are refused before anything is
// allocated or read.
TEST(GridFilesSurferTest, HeaderCountsAreCheckedAgainstFileLength)
{
    QTemporaryDir dir;
    QByteArray s7 = Surfer7WithOwnBlank(-9999);
    QByteArray hugeS7 = s7;
    const std::int32_t big = 200000000;
    std::memcpy(hugeS7.data() + 20, &big, 4); // rows
    QByteArray truncS7 = s7.left(s7.size() - 20);
    // Grid section only, with counts whose byte size overflows 64 bits.
    QByteArray gridOnlyS7 = hugeS7.left(92);
    const std::int32_t most = 0x7FFFFFFF;
    std::memcpy(gridOnlyS7.data() + 20, &most, 4);
    std::memcpy(gridOnlyS7.data() + 24, &most, 4);
    QByteArray s6("DSBB");
    const std::int16_t nx = 30000, ny = 30000;
    s6.append(reinterpret_cast<const char *>(&nx), 2);
    s6.append(reinterpret_cast<const char *>(&ny), 2);
    s6.append(QByteArray(48 + 400, '\0'));
    QByteArray s6neg = s6;
    const std::int16_t neg = -5;
    std::memcpy(s6neg.data() + 4, &neg, 2);
    const QByteArray ascii("DSAA 100000 100000 0 1 0 1 0 1 1 2 3");
    const QByteArray asciiBad("DSAA 2 1 0 1 0 1 0 1 1 x");
    for (const auto &[name, content] :
         {std::pair{"huge7.grd", hugeS7}, std::pair{"trunc7.grd", truncS7}, std::pair{"gridonly7.grd", gridOnlyS7},
          std::pair{"huge6.grd", s6}, std::pair{"neg6.grd", s6neg}, std::pair{"hugea.grd", ascii},
          std::pair{"bad.grd", asciiBad}}) {
        SCOPED_TRACE(name);
        const QString path = dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(kvtest::writeFile(path, content));
        TGrid full;
        EXPECT_THROW(full.Open(path), EGridFileError);
        TGrid header;
        if (QByteArray(name) != "bad.grd") {
            EXPECT_THROW(header.Open(path, true), EGridFileError);
        }
    }
}

TEST(GridFilesSurferTest, WriterLayouts)
{
    QTemporaryDir dir;
    TGrid grid;
    grid.InitGrid(0, 0, 2, 1, 3, 2);
    grid.SetValue(0, 0, 1.5);
    grid.SetValue(1, 1, 1e-5);
    grid.SetValue(2, 1, 123456789012345.0);
    grid.SetValueBlank(2, 0, 0);
    const QString ascii = dir.filePath(QStringLiteral("a.grd"));
    grid.SaveSurferASCII(ascii);
    const QByteArray text = kvtest::readFile(ascii);
    EXPECT_EQ(text, QByteArray("DSAA\r\n3 2\r\n0 2\r\n0 1\r\n0 123456789012345\r\n"
                               "1.5 0 1.70141E38 \r\n0 1E-5 123456789012345 \r\n"));
    const QString s7 = dir.filePath(QStringLiteral("b.grd"));
    grid.SaveSurferBinary7(s7);
    const QByteArray bin = kvtest::readFile(s7);
    ASSERT_EQ(bin.size(), 148);
    std::int32_t len;
    std::memcpy(&len, bin.constData() + 96, 4);
    EXPECT_EQ(len, 48);
    EXPECT_EQ(grid.GridFileFormat(), TGridFileFormat::gffNone);
    EXPECT_TRUE(grid.FileName().isEmpty());

    // Surfer 6 cannot be written: nothing appears.
    const QString s6 = dir.filePath(QStringLiteral("c.grd"));
    grid.Save(TGridFileFormat::gffSurferBin6, s6, false);
    EXPECT_FALSE(QFile::exists(s6));
}

// Write-back into a Surfer 7 file changes only the nodes the sub-grid covers;
// a blank node is written with the file's own blank value.
TEST(GridFilesSurferTest, UpdateSourceSurfer7TouchesOnlyTheBox)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("u.grd"));
    TGrid grid;
    grid.InitGrid(0, 0, 90, 40, 10, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 10; ++x)
            grid.SetValue(x, y, x + 10 * y);
    grid.SaveSurferBinary7(path);
    const QByteArray before = kvtest::readFile(path);

    TGrid source(path, true);
    TGrid sub(TGridValueType::gvtByte);
    sub.InitGrid(70, 30, 110, 50, 5, 3); // columns 7..11, rows 3..5: half outside
    sub.Fill(200);
    sub.SetValueBlank(1, 0, 0);
    source.UpdateSource(sub);
    const QByteArray after = kvtest::readFile(path);
    ASSERT_EQ(after.size(), before.size());
    for (int i = 0; i < before.size(); ++i) {
        const int node = (i - 100) / 8;
        const int x = node % 10, y = node / 10;
        const bool covered = i >= 100 && x >= 7 && y >= 3;
        if (!covered) {
            ASSERT_EQ(before[i], after[i]) << "byte " << i;
        }
    }
    TGrid back(path);
    EXPECT_DOUBLE_EQ(back.GetValue(7, 3), 200.0);
    EXPECT_TRUE(back.NodeIsBlank(8, 3));
    EXPECT_DOUBLE_EQ(back.GetValue(9, 4), 200.0);
    EXPECT_DOUBLE_EQ(back.GetValue(6, 3), 36.0);
    EXPECT_DOUBLE_EQ(back.GetValue(7, 2), 27.0);
    // No temporary files are left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(GridFilesSurferTest, UpdateSourceSurferASCIIInMemory)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.grd"));
    TGrid grid;
    grid.InitGrid(0, 0, 3, 3, 4, 4);
    grid.Fill(1);
    grid.SaveSurferASCII(path);
    TGrid source(path);
    TGrid sub;
    sub.InitGrid(2, 2, 4, 4, 3, 3);
    sub.Fill(7);
    sub.SetValueBlank(0, 0, 0);
    source.UpdateSource(sub);
    EXPECT_TRUE(source.NodeIsBlank(2, 2));
    EXPECT_DOUBLE_EQ(source.GetValue(3, 3), 7.0);
    EXPECT_DOUBLE_EQ(source.GetValue(1, 1), 1.0);
    source.Save();
    TGrid back(path);
    EXPECT_DOUBLE_EQ(back.GetValue(3, 2), 7.0);
}

#include "qmUtils.h"

// Formats without a writer or without write-back say so and change nothing.
TEST(GridFilesSurferTest, UnsupportedSaveAndUpdateAreReported)
{
    QStringList messages;
    const TMessageDlgHandler previous = SetMessageDlgHandler([&](const QString &AText, TMsgDlgType, TMsgDlgButtons) {
        messages << AText;
        return TModalResult::mrOk;
    });
    QTemporaryDir dir;
    TGrid grid;
    grid.InitGrid(0, 0, 1, 1, 2, 2);
    const QString s6 = dir.filePath(QStringLiteral("s6.grd"));
    grid.Save(TGridFileFormat::gffSurferBin6, s6, false);
    EXPECT_FALSE(QFile::exists(s6));
    const QString asc = dir.filePath(QStringLiteral("a.asc"));
    grid.SaveArcASCII(asc);
    TGrid arc(asc, true);
    const QByteArray before = kvtest::readFile(asc);
    arc.UpdateSource(grid);
    EXPECT_EQ(kvtest::readFile(asc), before);
    SetMessageDlgHandler(previous);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0], QStringLiteral("Save is not implemented for Surfer 6 binary format"));
    EXPECT_EQ(messages[1], QStringLiteral("Partial grid source update is not implemented for this grid format!"));
}

// A saved file is replaced as a whole; a new file gets the usual permissions,
// a replaced one keeps its own.
TEST(GridFilesSurferTest, ReplacedFilesKeepPermissions)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.txt"));
    ASSERT_TRUE(kvtest::writeFile(plain, "x"));
    TGrid grid;
    grid.InitGrid(0, 0, 1, 1, 2, 2);
    const QString path = dir.filePath(QStringLiteral("p.grd"));
    grid.SaveSurferBinary7(path);
    EXPECT_EQ(QFileInfo(path).permissions(), QFileInfo(plain).permissions());
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    grid.SaveSurferASCII(path);
    EXPECT_EQ(QFileInfo(path).permissions(),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    TGrid back(path);
    EXPECT_EQ(back.GridFileFormat(), TGridFileFormat::gffSurferASCII);
}

// Rows of single values written in place, in any order, over an existing
// file: a row written again counts with its last values (in the nodes and in
// the header's range), a row never written is blank, and the single blank,
// NaN and infinities are the file's blank, as GDAL and TGrid read it.
TEST(GridFilesSurferTest, RowsWrittenInPlaceInAnyOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rows.grd"));
    TGrid grid(TGridValueType::gvtSingle);
    grid.InitGrid(1005, 1930, 1045, 1990, 5, 4);
    grid.SaveSurferBinary7(path);
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const float row3[5] = {1.5f, 2.5f, TGrid::SingleBlank, 4.5f, 5.5f};
    const float row0First[5] = {-1000, 1000, 3, 4, 5};
    const float row2[5] = {nan, -inf, inf, 7.25f, 8.25f};
    const float row0[5] = {10, 11, 12, 13, 14};
    {
        TSurfer7RowWriter writer(path, grid);
        writer.WriteRowAt(3, row3);
        writer.WriteRowAt(0, row0First);
        writer.WriteRowAt(2, row2);
        writer.WriteRowAt(0, row0);
        writer.Commit();
    }
    const gridgdal::TRaster r = gridgdal::Read(path);
    ASSERT_EQ(r.NX, 5);
    ASSERT_EQ(r.NY, 4);
    ASSERT_TRUE(r.HasNoData);
    EXPECT_NEAR(r.GT[0], 1000, 1e-9);
    EXPECT_NEAR(r.GT[3], 2000, 1e-9);
    const auto rowOf = [&](int AY) { return r.NY - 1 - AY; };
    for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(r.At(x, rowOf(0)), row0[x]) << x;
        EXPECT_EQ(r.At(x, rowOf(1)), r.NoData) << "a row not written is blank " << x;
    }
    EXPECT_EQ(r.At(0, rowOf(3)), 1.5);
    EXPECT_EQ(r.At(2, rowOf(3)), r.NoData);
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(r.At(x, rowOf(2)), r.NoData) << x;
    EXPECT_EQ(r.At(3, rowOf(2)), 7.25);
    TGrid header;
    header.Open(path, true);
    EXPECT_DOUBLE_EQ(header.MinValue(), 1.5);
    EXPECT_DOUBLE_EQ(header.MaxValue(), 14);
    TGrid back(path);
    EXPECT_TRUE(back.IsBlankValue(back.GetValue(1, 2)));
    EXPECT_TRUE(back.IsBlankValue(back.GetValue(2, 1)));
    EXPECT_DOUBLE_EQ(back.GetValue(4, 0), 14);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("rows.grd")})
        << "no temporary file is left";
}

// Surfer 7 keeps a section length in 32 bits; a data section of 2^31 bytes or
// more is written with the low 32 bits of its length, unsigned.
TEST(GridFilesSurferTest, Surfer7StoredLengthKeepsTheLow32Bits)
{
    struct Case
    {
        std::int64_t bytes;
        std::uint32_t stored;
    } cases[] = {
        {48, 48u},
        {0x7FFFFFFF, 0x7FFFFFFFu},
        {0x80000000LL, 0x80000000u},
        {20000LL * 20000 * 8, 3200000000u},
        {(1LL << 32) + 8, 8u},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(qmgrid::Surfer7StoredLength(c.bytes), c.stored);
        EXPECT_TRUE(qmgrid::Surfer7DataLengthMatches(c.stored, c.bytes));
        EXPECT_FALSE(qmgrid::Surfer7DataLengthMatches(c.stored + 8, c.bytes));
    }
    // The signed reading of 3.2e9 (a negative length) is not a match of 48.
    EXPECT_FALSE(qmgrid::Surfer7DataLengthMatches(3200000000u, 48));
}

namespace {

constexpr std::int32_t BigN = 20000; // 20,000 x 20,000 doubles: 3.2e9 bytes of data

qint64 BigNodeOffset(std::int64_t AX, std::int64_t AY)
{
    return 100 + (AY * BigN + AX) * 8;
}

// A sparse Surfer 7 file of BigN x BigN nodes (no disk is used for the
// zeros), the data length stored as given, ATrim bytes short of its end.
bool WriteBigSurfer7(const QString &APath, std::uint32_t AStoredLength, qint64 ATrim = 0)
{
    QByteArray b;
    auto i32 = [&](std::int32_t v) { b.append(reinterpret_cast<const char *>(&v), 4); };
    auto u32 = [&](std::uint32_t v) { b.append(reinterpret_cast<const char *>(&v), 4); };
    auto f64 = [&](double v) { b.append(reinterpret_cast<const char *>(&v), 8); };
    b.append("DSRB");
    i32(4);
    i32(2);
    b.append("GRID");
    i32(72);
    i32(BigN);
    i32(BigN);
    for (double d : {0.0, 0.0, 1.0, 1.0, 0.0, 9.0, 0.0, TGrid::DoubleBlank})
        f64(d);
    b.append("DATA");
    u32(AStoredLength);
    QFile f(APath);
    return f.open(QIODevice::WriteOnly) && f.write(b) == b.size() && f.resize(BigNodeOffset(BigN, BigN - 1) - ATrim);
}

bool PutNode(const QString &APath, std::int64_t AX, std::int64_t AY, double AValue)
{
    QFile f(APath);
    return f.open(QIODevice::ReadWrite) && f.seek(BigNodeOffset(AX, AY))
           && f.write(reinterpret_cast<const char *>(&AValue), 8) == 8;
}

} // namespace

// A data section past 2^31 bytes opens header-only and a window reads the
// nodes as GDAL reads them, also past 3 GB into the file. (Write-back is not
// tried here: it works on a copy of the file, which would not stay sparse.)
TEST(GridFilesSurferTest, DataSectionsPast2GiB)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.grd"));
    ASSERT_TRUE(WriteBigSurfer7(path, 3200000000u));
    ASSERT_TRUE(PutNode(path, 12345, 17000, 4.5));
    ASSERT_TRUE(PutNode(path, 12346, 17001, 7.25));
    ASSERT_TRUE(PutNode(path, BigN - 1, BigN - 1, 9.0)); // the last node, past 3 GB

    TGrid source(path, true);
    EXPECT_EQ(source.NumNodesX(), BigN);
    EXPECT_EQ(source.NumNodesY(), BigN);
    EXPECT_FALSE(source.HasValues());
    std::unique_ptr<TGrid> box = source.ExtractGrid(12340, 12350, 16995, 17005, false);
    ASSERT_TRUE(box);
    ASSERT_EQ(box->NumNodesX(), 11);
    ASSERT_EQ(box->NumNodesY(), 11);
    EXPECT_DOUBLE_EQ(box->GetValue(5, 5), 4.5);
    EXPECT_DOUBLE_EQ(box->GetValue(6, 6), 7.25);
    EXPECT_DOUBLE_EQ(box->GetValue(0, 0), 0.0);
    std::unique_ptr<TGrid> corner = source.ExtractGrid(BigN - 3, BigN - 1, BigN - 3, BigN - 1, false);
    ASSERT_TRUE(corner);
    EXPECT_DOUBLE_EQ(corner->GetValue(2, 2), 9.0);

    // GDAL reads the same window (its rows run from the top).
    gridgdal::Init();
    GDALDatasetH ds = GDALOpen(path.toLocal8Bit().constData(), GA_ReadOnly);
    ASSERT_TRUE(ds);
    std::vector<double> win(11 * 11);
    const int top = BigN - 1 - 17005;
    ASSERT_EQ(
        GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Read, 12340, top, 11, 11, win.data(), 11, 11, GDT_Float64, 0, 0),
        CE_None);
    GDALClose(ds);
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 11; ++x)
            ASSERT_DOUBLE_EQ(box->GetValue(x, y), win[static_cast<size_t>(10 - y) * 11 + x]) << x << "," << y;
}

// A stored length that is not the low 32 bits of the node data, or a file
// shorter than the data, is refused.
TEST(GridFilesSurferTest, DataSectionsPast2GiBAreChecked)
{
    QTemporaryDir dir;
    struct Case
    {
        const char *name;
        std::uint32_t stored;
        qint64 trim;
    } cases[] = {
        {"clamped.grd", 0x7FFFFFFFu, 0},
        {"minus-one.grd", 0xFFFFFFFFu, 0},
        {"short.grd", 3200000000u, 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(WriteBigSurfer7(path, c.stored, c.trim));
        TGrid header;
        EXPECT_THROW(header.Open(path, true), EGridFileError);
    }
}
