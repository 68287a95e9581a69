// The SEG-Y reader against files written and read by segyio, against the real
// SEG-Y files of the shared test data, and on crafted files for byte order,
// sample conversions, the textual header and damaged or unusual files.
#include "ekSeisSegyCommon.h"
#include "ekSeisSegyHeader.h"
#include "ekSeisSegyTrace.h"

#include "TestUtils.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Tries the interpreters in order and returns the first whose import of segyio ends with exit code
// 0. An empty result means none has it, and the suite then skips its tests.
QString Python()
{
    // segyio comes as a Debian package: the system interpreter has it.
    for (const QString &p : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        if (kvtest::runProgram(p, {QStringLiteral("-c"), QStringLiteral("import segyio")}) == 0)
            return p;
    }
    return {};
}

// The files segyio wrote, with the samples and headers segyio read back.
class SegyioFiles : public ::testing::Test
{
protected:
    // Runs once, before the suite's first test, and calls the fixture script twice on one folder:
    // first to read the shared real files, then to write the synthetic ones. Without an
    // interpreter it returns with FDir still null.
    static void SetUpTestSuite()
    {
        FPython = Python();
        if (FPython.isEmpty())
            return;
        FDir = new QTemporaryDir;
        QString out;
        const QStringList real = QDir(kvtest::sharedTestDataDir() + QStringLiteral("/real/segy"))
                                     .entryList({QStringLiteral("*.sgy"), QStringLiteral("*.segy")}, QDir::Files);
        // RealFilesEqualSegyio needs expected values for these files, so an empty folder fails
        // here and not later as a missing file.
        ASSERT_FALSE(real.isEmpty());
        // The script takes the output folder first, then the full paths of the files to read. The
        // checks look in that folder for the .f64 and .hdr file of each base name.
        QStringList args{QStringLiteral(KV_SEGY_FIXTURE_SCRIPT), QStringLiteral("--read"), FDir->path()};
        for (const QString &r : real)
            args << kvtest::sharedTestDataDir() + QStringLiteral("/real/segy/") + r;
        ASSERT_EQ(kvtest::runProgram(FPython, args, &out), 0) << out.toStdString();
        // Given the folder alone, the script writes the fmt* files that the synthetic cases open.
        // The -W ignore option keeps Python's warnings quiet.
        ASSERT_EQ(kvtest::runProgram(FPython,
                                     {QStringLiteral("-W"), QStringLiteral("ignore"),
                                      QStringLiteral(KV_SEGY_FIXTURE_SCRIPT), FDir->path()},
                                     &out),
                  0)
            << out.toStdString();
    }
    // Deleting the QTemporaryDir also removes the folder from disk. Where no interpreter was found
    // FDir is null and the delete does nothing.
    static void TearDownTestSuite()
    {
        delete FDir;
        FDir = nullptr;
    }
    // SetUpTestSuite merely returns when segyio is missing, so the skip has to happen here, before
    // each test. GoogleTest does not run a body whose SetUp skipped, which keeps the bodies from
    // using a null FDir.
    void SetUp() override
    {
        if (FPython.isEmpty())
            GTEST_SKIP() << "python3-segyio is not installed: SEG-Y files cannot be written by segyio";
    }
    // Static because GoogleTest makes a new fixture object for each test, while the interpreter
    // and the folder are shared by the suite.
    static QString FPython;
    // Owned by the suite: made in SetUpTestSuite, deleted in TearDownTestSuite, and null when
    // there is no interpreter.
    static QTemporaryDir *FDir;
};
QString SegyioFiles::FPython;
QTemporaryDir *SegyioFiles::FDir = nullptr;

// What a file must turn out to hold. Format, Traces and Samples are checked against what the
// reader finds, while BigEndian is told to the reader, which does not detect it in these tests.
struct TSegyCase
{
    const char *Name; // file base name (in the shared data or the fixture folder)
    bool Real;
    bool BigEndian;
    int Format;
    qint64 Traces;
    int Samples;
};

// Reads every trace and compares with segyio's samples and headers.
void CheckAgainstSegyio(const QString &APath, const QString &ABase, const TSegyCase &c)
{
    SCOPED_TRACE(c.Name);
    QFile f(APath);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    TSegyHeader header;
    header.ReadSegyHeader(&f, c.BigEndian, true);
    EXPECT_EQ(header.DataSampleFormat(), c.Format);
    // Reading the header must leave the device at the first trace, because trace.Read goes on from
    // the current position and nothing below seeks. For the same reason GetNumberOfTraces must not
    // leave the position moved.
    EXPECT_EQ(f.pos(), header.FirstTraceOffset());
    const qint64 count = header.GetNumberOfTraces(&f);
    ASSERT_EQ(count, c.Traces);

    const QByteArray expectedBytes = kvtest::readFile(ABase + QStringLiteral(".f64"));
    // Eight bytes a sample, as the file holds raw doubles: 9 traces of 37 samples make 2664 bytes.
    // The size must match before the memcpy, which would otherwise overrun the vector or leave
    // part of it zero.
    ASSERT_EQ(expectedBytes.size(), qsizetype(count * c.Samples * 8));
    std::vector<double> expected(size_t(count * c.Samples));
    // The bytes are taken in the host's own order, so the script has to write them that way.
    std::memcpy(expected.data(), expectedBytes.constData(), size_t(expectedBytes.size()));
    QFile hf(ABase + QStringLiteral(".hdr"));
    ASSERT_TRUE(hf.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream hs(&hf);

    TekSeisSegyTrace trace;
    int mismatches = 0;
    for (qint64 t = 0; t < count; ++t) {
        // The false asks for samples as well as the header, and the last true selects the group
        // coordinates, which the CoordX check below relies on. The file header's sample count is
        // passed for traces whose own header has none.
        trace.Read(&f, false, c.BigEndian, header.DataSampleFormat(), 1, true, header.TraceSampleCount());
        ASSERT_EQ(int(trace.TraceData().size()), c.Samples);
        for (int i = 0; i < c.Samples; ++i) {
            const double e = expected[size_t(t * c.Samples + i)];
            // Values must be equal exactly, with no tolerance. NaN never equals itself, so a NaN
            // on both sides is accepted separately. Differences are counted, so a bad file gives
            // one failure and not thousands.
            if (!(trace.TraceData()[size_t(i)] == e) && !(std::isnan(e) && std::isnan(trace.TraceData()[size_t(i)])))
                ++mismatches;
        }
        // One text line per trace, with eight fields in the order checked below. If the file ends
        // early, readLine gives an empty string that splits into one field, and the size check
        // stops the test before h is indexed.
        const QStringList h = hs.readLine().split(QLatin1Char(' '));
        ASSERT_EQ(h.size(), 8);
        const TekSeisSegyTraceHeader &th = trace.TraceHeader();
        EXPECT_EQ(th.TraceSequenceLine(), h[0].toInt());
        EXPECT_EQ(th.CDP(), h[1].toInt());
        // A header without a count takes the file header's: the count read.
        EXPECT_EQ(th.NumberOfSamples(), h[2].toInt() == 0 ? c.Samples : h[2].toInt());
        EXPECT_EQ(th.SourceGroupScalar(), h[3].toInt());
        EXPECT_EQ(th.GroupX(), h[4].toInt());
        EXPECT_EQ(th.GroupY(), h[5].toInt());
        EXPECT_EQ(th.Inline3D(), h[6].toInt());
        EXPECT_EQ(th.CrossLine3D(), h[7].toInt());
        // A negative scalar divides and a positive one multiplies: with -100 a GroupX of 123456
        // becomes 1234.56. Zero counts as 1.
        EXPECT_DOUBLE_EQ(th.CoordX(), th.GroupX() * TekSeisSegyTraceHeader::ScalarFactor(th.SourceGroupScalar()));
    }
    EXPECT_EQ(mismatches, 0);
    // Shows that the reads together used exactly the bytes of the traces. For fmt1_big_ext0 a
    // trace is 240 + 37 * 4 = 388 bytes, so nine of them end 3492 bytes after the first trace's
    // offset.
    EXPECT_EQ(f.pos(), header.FirstTraceOffset() + count * (240 + c.Samples * ekSeisSegy::BytesPerSample(c.Format)));
}

TEST_F(SegyioFiles, TracesEqualSegyioForEveryFormatByteOrderAndExtendedHeader)
{
    std::vector<TSegyCase> cases;
    static const char *const names[] = {"fmt1_big_ext0", "fmt1_big_ext2", "fmt1_little_ext0", "fmt1_little_ext2",
                                        "fmt2_big_ext0", "fmt2_big_ext2", "fmt2_little_ext0", "fmt2_little_ext2",
                                        "fmt3_big_ext0", "fmt3_big_ext2", "fmt3_little_ext0", "fmt3_little_ext2",
                                        "fmt5_big_ext0", "fmt5_big_ext2", "fmt5_little_ext0", "fmt5_little_ext2",
                                        "fmt8_big_ext0", "fmt8_big_ext2", "fmt8_little_ext0", "fmt8_little_ext2"};
    for (const char *n : names) {
        const QString s = QString::fromLatin1(n);
        // The name carries the case: in "fmt3_little_ext0" the character at index 3 gives format
        // 3, and the lack of "big" means little-endian. A format code of two digits would be cut
        // to its first. The 9 traces and 37 samples must agree with what the script writes.
        cases.push_back({n, false, s.contains(QStringLiteral("big")), s.mid(3, 1).toInt(), 9, 37});
    }
    for (const TSegyCase &c : cases) {
        // The base has no extension: the SEG-Y file and its .f64 and .hdr files lie side by side
        // under one name.
        const QString base = FDir->filePath(QString::fromLatin1(c.Name));
        CheckAgainstSegyio(base + QStringLiteral(".sgy"), base, c);
    }
    // The textual headers: the first line segyio wrote, and the extended headers skipped.
    QFile f(FDir->filePath(QStringLiteral("fmt1_big_ext2.sgy")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    TSegyHeader header;
    header.ReadSegyHeader(&f, true, true);
    EXPECT_EQ(header.NumberOfTexturalHeaders(), 2);
    // 3200 bytes of text and 400 of binary header, then two extended headers of 3200 each: the
    // traces start at 10000.
    EXPECT_EQ(header.FirstTraceOffset(), 3600 + 2 * 3200);
    EXPECT_TRUE(header.TextualFileHeaderText().startsWith(QStringLiteral("C 1 TEST LINE | [SEGY] 1")))
        << header.TextualFileHeaderText().left(40).toStdString();
}

TEST_F(SegyioFiles, RealFilesEqualSegyio)
{
    // Trace and sample counts are fixed here, so replacing one of the shared files means changing
    // its row too.
    const TSegyCase cases[] = {
        {"lineE", true, true, 1, 111, 1001},
        {"bigEndianIEEEFloat", true, true, 5, 120, 751},
        {"subsurface_test", true, true, 1, 100, 100},
    };
    const QDir real(kvtest::sharedTestDataDir() + QStringLiteral("/real/segy"));
    for (const TSegyCase &c : cases) {
        const QString name = QString::fromLatin1(c.Name);
        QString path = real.filePath(name + QStringLiteral(".sgy"));
        if (!QFileInfo::exists(path))
            path = real.filePath(name + QStringLiteral(".segy"));
        // The SEG-Y file comes from the shared data, but its expected values come from the fixture
        // folder, where the script's --read run put them.
        CheckAgainstSegyio(path, FDir->filePath(name), c);
    }
}

TEST_F(SegyioFiles, HeaderOnlyModeSeeksPastTheSamples)
{
    // Three sample widths, 2, 1 and 4 bytes, so a seek that assumed one width would miss the next
    // header.
    for (const char *n : {"fmt3_little_ext2", "fmt8_big_ext0", "fmt1_big_ext0"}) {
        SCOPED_TRACE(n);
        QFile f(FDir->filePath(QString::fromLatin1(n) + QStringLiteral(".sgy")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        TSegyHeader header;
        const bool big = QByteArray(n).contains("big");
        header.ReadSegyHeader(&f, big, true);
        const qint64 count = header.GetNumberOfTraces(&f);
        const int bytes = ekSeisSegy::BytesPerSample(header.DataSampleFormat());
        TekSeisSegyTrace trace;
        for (qint64 t = 0; t < count; ++t) {
            const qint64 start = f.pos();
            trace.Read(&f, true, big, header.DataSampleFormat(), 1, false);
            // The samples are skipped but still counted in the step: 314 bytes for format 3, 277
            // for format 8 and 388 for format 1.
            EXPECT_EQ(f.pos(), start + 240 + 37 * bytes);
            // The fixture numbers its CDPs from 1000, so a wrong seek shows up here as a wrong
            // number.
            EXPECT_EQ(trace.TraceHeader().CDP(), 1000 + t);
            EXPECT_TRUE(trace.TraceData().empty());
            // With no samples read, the minimum and maximum are 0. This differs from a trace that
            // was read but had no finite sample, which keeps the start values of the search.
            EXPECT_EQ(trace.MinValue(), 0.0);
            EXPECT_EQ(trace.MaxValue(), 0.0);
        }
        EXPECT_EQ(f.pos(), f.size());
    }
}

// A crafted file: 3200 bytes of text, a binary header and traces.
struct TCrafted
{
    // Open to the tests, which patch header fields or append stray bytes before the file is
    // opened.
    QByteArray Bytes;
    bool Big = true;

    // AExtHeaders is written as a count and no such blocks are added, so a value above 0 describes
    // a file that is shorter than it claims.
    explicit TCrafted(bool ABig, int AFormat, int ASamplesPerTrace, int AExtHeaders = 0) : Big(ABig)
    {
        // 0x40 is the EBCDIC space, so the text header is blank. The bytes must exist before the
        // Put16 calls, which overwrite in place.
        Bytes = QByteArray(3200, '\x40') + QByteArray(400, '\0');
        // Offsets within the binary header are counted from 0, after the 3200 bytes of text.
        Put16(3200 + 24, AFormat);
        Put16(3200 + 20, ASamplesPerTrace);
        Put16(3200 + 304, AExtHeaders);
    }
    // Keeps the low 16 bits, so unsigned counts and negative values both go through: 40000 is
    // stored as 9C 40 in a big-endian file and 40 9C in a little-endian one, and -1 as FF FF.
    void Put16(qsizetype at, int v)
    {
        Bytes[at + (Big ? 0 : 1)] = char((v >> 8) & 0xFF);
        Bytes[at + (Big ? 1 : 0)] = char(v & 0xFF);
    }
    // The loop takes the highest byte first and places it by byte order: 123456 becomes 00 01 E2
    // 40, or 40 E2 01 00 in a little-endian file.
    void Put32(qsizetype at, qint64 v)
    {
        for (int i = 0; i < 4; ++i)
            Bytes[at + (Big ? i : 3 - i)] = char((v >> (24 - 8 * i)) & 0xFF);
    }
    // A trace header with the given sample count; returns its offset.
    qsizetype AddTrace(int ASamples, const QByteArray &ASampleBytes)
    {
        // The size before appending is where the new header starts. ASamples is not checked
        // against the bytes given, which lets a test claim more samples than it supplies. The
        // sample bytes are copied as they are, so the caller puts them in the file's byte order.
        const qsizetype at = Bytes.size();
        Bytes.append(QByteArray(240, '\0'));
        Put16(at + 114, ASamples);
        Bytes.append(ASampleBytes);
        return at;
    }
};

// A crafted file opened for reading, with its header read and the buffer ready for the first
// trace. Buffer points into this object's own copy of the bytes, so Data is declared first and
// outlives it, and later changes to the TCrafted do not show here.
struct TOpened
{
    QByteArray Data;
    QBuffer Buffer;
    TSegyHeader Header;
    explicit TOpened(const TCrafted &c) : Data(c.Bytes), Buffer(&Data)
    {
        Buffer.open(QIODevice::ReadOnly);
        Header.ReadSegyHeader(&Buffer, c.Big, true);
    }
};

// Writes one sample per file and reads it back. An IBM float is a sign, a power of 16 biased by 64
// and a 24-bit fraction: 41100000 is 16 * 1/16 = 1, and C276A000 is -256 * 0.46337890625 =
// -118.625.
TEST(SegyReader, SampleConversionsByFormatAndByteOrder)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        bool Big;
        int Format;
        QByteArray Bytes;
        double Expected;
    } cases[] = {
        {true, 5, QByteArray::fromHex("3F800000"), 1.0},
        {false, 5, QByteArray::fromHex("3F800000"), 4.600602988224807e-41},
        {false, 5, QByteArray::fromHex("0000803F"), 1.0},
        {true, 1, QByteArray::fromHex("41100000"), 1.0},
        {true, 1, QByteArray::fromHex("C276A000"), -118.625},
        {false, 1, QByteArray::fromHex("00A076C2"), -118.625},
        {true, 1, QByteArray::fromHex("00000000"), 0.0},
        {true, 2, QByteArray::fromHex("FFFFFFFE"), -2.0},
        {false, 2, QByteArray::fromHex("FEFFFFFF"), -2.0},
        {true, 3, QByteArray::fromHex("8000"), -32768.0},
        {false, 3, QByteArray::fromHex("0080"), -32768.0},
        {true, 8, QByteArray::fromHex("FF"), -1.0},
        {true, 5, QByteArray::fromHex("7FC00000"), nan},
        // IBM floats beyond a float's range.
        {true, 1, QByteArray::fromHex("7FFFFFFF"), std::numeric_limits<double>::infinity()},
        {true, 1, QByteArray::fromHex("FFFFFFFF"), -std::numeric_limits<double>::infinity()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Bytes.toHex().toStdString() + " format " + std::to_string(c.Format));
        TCrafted file(c.Big, c.Format, 1);
        file.AddTrace(1, c.Bytes);
        TOpened o(file);
        ASSERT_EQ(o.Header.GetNumberOfTraces(&o.Buffer), 1);
        TekSeisSegyTrace trace;
        trace.Read(&o.Buffer, false, c.Big, c.Format, 1, false);
        ASSERT_EQ(trace.TraceData().size(), 1u);
        // EXPECT_FLOAT_EQ fails on NaN, which equals nothing, so values that are not finite are
        // checked on their own.
        if (!std::isfinite(c.Expected)) {
            if (std::isnan(c.Expected))
                EXPECT_TRUE(std::isnan(trace.TraceData()[0]));
            else
                EXPECT_EQ(trace.TraceData()[0], c.Expected);
            // A trace of NaNs or infinities keeps the start values of the statistics.
            EXPECT_EQ(trace.MinValue(), std::numeric_limits<double>::max());
            EXPECT_EQ(trace.MaxValue(), -std::numeric_limits<double>::max());
            EXPECT_EQ(trace.MeanValue(), 0.0);
        } else {
            // Compares as floats: the expected double is narrowed first, which matters for the
            // tiny value that 3F800000 gives when read in the wrong order.
            EXPECT_FLOAT_EQ(trace.TraceData()[0], c.Expected);
            EXPECT_EQ(trace.MinValue(), trace.TraceData()[0]);
        }
    }
}

// IBM floats of every exponent, both signs and fractions from the smallest to
// the largest, in runs long enough for the fast conversion: each sample is the
// exact value as a float (an infinity beyond a float's range, the nearest float
// where it falls below the normal range), in both byte orders, and the
// statistics are those of the finite samples.
TEST(SegyReader, IbmFloatsOfEveryExponentConvertAsTheirExactValue)
{
    // 0 is zero at any exponent, and fractions below 0x100000 have a leading zero hex digit, so
    // they are not normalised. 0x100000 is the smallest normalised fraction and 0xFFFFFF the
    // largest.
    const std::uint32_t fractions[] = {0, 1, 0x000FFF, 0x0FFFFF, 0x100000, 0x7FFFFF, 0xFFFFFF, 0x4B1D2C};
    std::vector<std::uint32_t> words;
    // 128 exponents, two signs and eight fractions give 2048 words, a multiple of four, so the
    // word added after the loop is left over from the groups.
    for (std::uint32_t e = 0; e < 128; ++e)
        for (const std::uint32_t sign : {0u, 0x80000000u})
            for (const std::uint32_t f : fractions)
                words.push_back(sign | (e << 24) | f);
    // One odd sample after the runs of four.
    words.push_back(0x41100000);
    const auto expected = [](std::uint32_t w) {
        const double v = ekSeisSegy::IbmToDouble(w);
        constexpr double Max = std::numeric_limits<float>::max();
        // The limit itself stays finite: 60FFFFFF is exactly the largest float, while 61100000 is
        // 2 to the power 128 and becomes infinity. Testing the range first also avoids narrowing a
        // double that no float can hold, which C++ leaves undefined.
        return v > Max ? std::numeric_limits<float>::infinity()
                       : (v < -Max ? -std::numeric_limits<float>::infinity() : float(v));
    };
    for (const bool big : {true, false}) {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        const int n = int(words.size());
        TCrafted file(big, 1, n);
        QByteArray bytes;
        // Lays out each word by hand: 41100000 becomes 41 10 00 00 or 00 00 10 41.
        for (const std::uint32_t w : words)
            for (int i = 0; i < 4; ++i)
                bytes.append(char((w >> (big ? 24 - 8 * i : 8 * i)) & 0xFF));
        file.AddTrace(n, bytes);
        TOpened o(file);
        TekSeisSegyTrace trace;
        trace.Read(&o.Buffer, false, big, 1, 1, false);
        ASSERT_EQ(trace.TraceData().size(), words.size());
        // Both limits start beyond reach from the wrong side, so the first finite value replaces
        // them.
        double lo = std::numeric_limits<double>::max(), hi = -lo, sum = 0;
        int finite = 0;
        for (size_t i = 0; i < words.size(); ++i) {
            const float want = expected(words[i]);
            // Comparing bits tells -0 from +0, which == would not, and the fraction 0 occurs with
            // both signs.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(trace.TraceData()[i]), std::bit_cast<std::uint32_t>(want))
                << std::hex << "word " << words[i] << ": " << trace.TraceData()[i] << " for " << want;
            if (std::isfinite(want)) {
                lo = std::min(lo, double(want));
                hi = std::max(hi, double(want));
                // The finite words come in pairs of opposite sign, except the last, so the exact
                // sum is 1. Rounding of terms near 1e38 can far exceed that, so the mean is
                // compared with a tolerance scaled by hi and not by the mean.
                sum += want;
                ++finite;
            }
        }
        EXPECT_EQ(trace.MinValue(), lo);
        EXPECT_EQ(trace.MaxValue(), hi);
        // The sums run in another order: equal up to the rounding of the largest values.
        EXPECT_NEAR(trace.MeanValue(), sum / finite, 1e-15 * hi);
    }
}

// A trace's samples go with its copies and moves, whichever trace dies first.
TEST(SegyReader, CopiedAndMovedTracesKeepTheirSamples)
{
    TCrafted file(true, 5, 3);
    file.AddTrace(3, QByteArray::fromHex("3F800000"
                                         "40000000"
                                         "40400000"));
    // Declared outside the block, so these traces outlive the buffer and the traces they were
    // copied from.
    std::vector<TekSeisSegyTrace> kept;
    {
        TOpened o(file);
        auto first = std::make_unique<TekSeisSegyTrace>();
        first->Read(&o.Buffer, false, true, 5, 1, false);
        TekSeisSegyTrace copy(*first);
        // The original dies before its copy is used, so a copy that merely pointed at the
        // original's samples would fail.
        first.reset();
        // Nothing is reserved, so the vector grows several times and relocates the traces it
        // already holds.
        for (int i = 0; i < 100; ++i)
            kept.push_back(copy);
        // Covers assignment onto an empty trace, then a move into the vector.
        TekSeisSegyTrace assigned;
        assigned = kept.front();
        kept.push_back(std::move(assigned));
    }
    for (const TekSeisSegyTrace &t : kept) {
        ASSERT_EQ(t.TraceData().size(), 3u);
        EXPECT_EQ(t.TraceData()[0], 1.0f);
        EXPECT_EQ(t.TraceData()[2], 3.0f);
    }
}

TEST(SegyReader, TraceCountFromTheFileSize)
{
    // Trailing is a number of stray bytes after the last trace, fewer than one trace, which must
    // not change the count: five traces of 240 + 4000 bytes and 3 more still give 5. Read as
    // signed, 40000 would be -25536.
    struct Case
    {
        int Format;
        int SamplesInBinaryHeader;
        int Traces;
        int SamplesPerTrace;
        int Trailing;
        qint64 Expected;
    } cases[] = {
        {5, 1000, 5, 1000, 0, 5},
        {5, 1000, 5, 1000, 3, 5},
        {3, 500, 4, 500, 0, 4},
        {8, 10, 7, 10, 9, 7},
        // No count in the binary header: the first trace's own count is used.
        {1, 0, 3, 20, 0, 3},
        // Counts above 32767 are unsigned, never a negative trace size.
        {8, 40000, 2, 40000, 0, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.Format) + "/" + std::to_string(c.SamplesInBinaryHeader));
        TCrafted file(true, c.Format, c.SamplesInBinaryHeader);
        for (int t = 0; t < c.Traces; ++t)
            file.AddTrace(c.SamplesPerTrace,
                          QByteArray(c.SamplesPerTrace * ekSeisSegy::BytesPerSample(c.Format), '\0'));
        file.Bytes.append(QByteArray(c.Trailing, '\0'));
        TOpened o(file);
        EXPECT_EQ(o.Header.GetNumberOfTraces(&o.Buffer), c.Expected);
        TekSeisSegyTrace trace;
        // Reads on without seeking, so the count taken before must have left the buffer at the
        // first trace.
        for (int t = 0; t < c.Traces; ++t)
            trace.Read(&o.Buffer, false, true, c.Format, 1, false);
        EXPECT_EQ(int(trace.TraceData().size()), c.SamplesPerTrace);
    }
    // A file of 3500 bytes: the header reads, no traces.
    QByteArray shortFile(3500, '\x40');
    // The text header is complete here but the binary header has 300 of its 400 bytes. That is
    // accepted as a file without traces, unlike a file cut within the text, which throws.
    QBuffer b(&shortFile);
    b.open(QIODevice::ReadOnly);
    TSegyHeader header;
    header.ReadSegyHeader(&b, true, true);
    EXPECT_EQ(header.GetNumberOfTraces(&b), 0);
}

TEST(SegyReader, DamagedAndUnsupportedFilesAreErrors)
{
    // An unknown sample format: no trace count and no trace read.
    {
        TCrafted file(true, 7, 10);
        file.AddTrace(10, QByteArray(40, '\0'));
        TOpened o(file);
        EXPECT_THROW(o.Header.GetNumberOfTraces(&o.Buffer), ESeisSegyError);
        TekSeisSegyTrace trace;
        EXPECT_THROW(trace.Read(&o.Buffer, false, true, 7, 1, false), ESeisSegyError);
        // Skipping fails too, since the length to skip depends on the width of a sample.
        EXPECT_THROW(trace.Read(&o.Buffer, true, true, 7, 1, false), ESeisSegyError);
    }
    // No samples per trace anywhere.
    {
        TCrafted file(true, 1, 0);
        file.AddTrace(0, {});
        TOpened o(file);
        EXPECT_THROW(o.Header.GetNumberOfTraces(&o.Buffer), ESeisSegyError);
    }
    // A trace header claiming far more samples than the file holds: refused
    // before any buffer is sized, in both modes.
    for (const bool skip : {false, true}) {
        // 65535 samples of 4 bytes claim 262140 bytes where 40 follow the header.
        TCrafted file(true, 1, 10);
        file.AddTrace(65535, QByteArray(40, '\0'));
        TOpened o(file);
        TekSeisSegyTrace trace;
        EXPECT_THROW(trace.Read(&o.Buffer, skip, true, 1, 1, false), ESeisSegyError);
        EXPECT_TRUE(trace.TraceData().empty());
    }
    // Extended headers announced beyond the end of the file.
    {
        TCrafted file(true, 1, 10, 30);
        file.AddTrace(10, QByteArray(40, '\0'));
        // The header is read outside EXPECT_THROW, so it must succeed. The error is due when the
        // traces are counted: 30 extended headers would put the first trace at 99600 in a file of
        // 3880 bytes.
        TOpened o(file);
        EXPECT_THROW(o.Header.GetNumberOfTraces(&o.Buffer), ESeisSegyError);
    }
    // A variable number of extended headers (-1): where the traces start is
    // not known from the binary header, so the file is refused, not misread.
    {
        TCrafted file(true, 1, 10, -1);
        file.AddTrace(10, QByteArray(40, '\0'));
        TOpened o(file);
        EXPECT_THROW(o.Header.GetNumberOfTraces(&o.Buffer), ESeisSegyError);
    }
    // Shorter than the textual header.
    {
        QByteArray tiny(100, '\x40');
        QBuffer b(&tiny);
        b.open(QIODevice::ReadOnly);
        TSegyHeader header;
        EXPECT_THROW(header.ReadSegyHeader(&b, true, true), ESeisSegyError);
    }
}

TEST(SegyReader, EbcdicTextualHeader)
{
    TCrafted file(true, 1, 1);
    // Has the line ends 0x25 and 0x0D and the byte 0x42, which has no ASCII counterpart in the
    // table.
    const unsigned char start[] = {0xC3, 0x40, 0xF1, 0x6A, 0x4A, 0x42, 0x25, 0xC1, 0x0D, 0x25, 0xC2};
    for (size_t i = 0; i < sizeof start; ++i)
        file.Bytes[qsizetype(i)] = char(start[i]);
    TOpened o(file);
    const QString text = o.Header.TextualFileHeaderText();
    // One character per byte: an unmapped byte becomes a null character and is not dropped, so
    // positions in the text match those in the file.
    ASSERT_EQ(text.size(), 3200);
    EXPECT_EQ(text.left(6), QStringLiteral("C 1|[") + QChar(0));
    const QStringList lines = o.Header.TextualFileHeader();
    // Line feed and carriage return each end a line, so the pair 0D 25 leaves an empty line
    // between them. The last line starts at byte 10 and runs to the end of the header.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[1], QStringLiteral("A"));
    EXPECT_EQ(lines[2], QString());
    EXPECT_EQ(lines[3].size(), 3200 - 10);

    // An entry of 0 marks a byte without a counterpart. Byte 0 is counted apart because 0 is its
    // true value, which leaves 126 others.
    int mapped = 0;
    for (int b = 0; b < 256; ++b)
        mapped += (b == 0 || ekSeisSegy::EbcdicToAscii[b] != 0) ? 1 : 0;
    EXPECT_EQ(mapped, 127);
    EXPECT_EQ(ekSeisSegy::EbcdicToAscii[0xBB], 0);
    EXPECT_EQ(ekSeisSegy::EbcdicToAscii[0x3F], 0);
}

TEST(SegyReader, ScaledCoordinatesAndCodeTexts)
{
    struct Case
    {
        int Scalar;
        bool Group;
        double ExpectedX;
    } cases[] = {{-100, true, 1234.56}, {0, true, 123456}, {10, true, 1234560}, {-100, false, 5.0}};
    for (const Case &c : cases) {
        TCrafted file(true, 5, 1);
        // The offset is kept to patch this trace's header. The patches must come before TOpened,
        // which copies the bytes.
        const qsizetype at = file.AddTrace(1, QByteArray(4, '\0'));
        file.Put16(at + 70, c.Scalar);
        file.Put32(at + 72, 500);    // SourceX
        file.Put32(at + 80, 123456); // GroupX
        file.Put16(at + 202, 7);     // TraceValueMeasurementUnit
        file.Put16(at + 166, 4);     // TimeBaseCode
        TOpened o(file);
        TekSeisSegyTrace trace;
        trace.Read(&o.Buffer, false, true, 5, 1, c.Group);
        const TekSeisSegyTraceHeader &h = trace.TraceHeader();
        EXPECT_DOUBLE_EQ(h.CoordX(), c.Scalar == -100 && !c.Group ? 5.0 : c.ExpectedX);
        EXPECT_EQ(h.TraceValueMeasurementUnitText(), QStringLiteral("Meters Per Second squared (m/&s2)Other"));
        EXPECT_EQ(h.TimeBaseCodeText(), QStringLiteral("UTC"));
    }
    TekSeisSegyTraceHeader h;
    // Parse works on a bare 240-byte header, with no file. Byte 203 is the low half of the
    // big-endian field at 202, so the unit is 12, a code without a text, while the time base stays
    // 0 and gives an empty string.
    unsigned char raw[240] = {};
    raw[203] = 12;
    h.Parse(raw, 240, true, false);
    EXPECT_EQ(h.TraceValueMeasurementUnitText(), QStringLiteral("Undefined"));
    EXPECT_EQ(h.TimeBaseCodeText(), QString());
}

} // namespace
