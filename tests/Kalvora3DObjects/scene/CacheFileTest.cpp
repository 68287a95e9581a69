// KvDAT cache files and the cache manager.
#include "kvAnsiCodec.h"
#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvKalvoraGlobal.h"

#include "TestUtils.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

namespace {

// Gives each test a temporary directory of its own, removed with the fixture, so tests can use
// fixed file names and can list the directory to look for leftovers.
class CacheFileTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }

    // Only builds the object and sets its path; nothing reaches the disk until a stream is created
    // or opened. The owner becomes the class name in the header. The default has 14 characters, so
    // a header takes 5 + 2 + 2 + 14 = 23 bytes, the number several tests rely on.
    std::unique_ptr<TekKvCacheFile> fileAt(const QString &name, const QString &owner = QStringLiteral("TekKvXYZPoints"))
    {
        auto f = std::make_unique<TekKvCacheFile>(owner);
        f->SetFileNameFull(path(name));
        return f;
    }
};

// One record of a point as an owner lays it out, with fields that came with
// later stream versions; the reader gates them as owners do.
struct PointRecord
{
    // The zero defaults matter: a field that the stream version lacks is never assigned by
    // readPoint, and the version test expects exactly these values.
    double Easting = 0, Northing = 0, Elevation = 0;
    double ElevationSTD = 0;     // from version 5
    double PointValue = 0;       // from version 6
    float ValueOffsetZ = 0;      // from version 9
    std::uint8_t OriginType = 0; // from version 11
    bool Accepted = false;       // from version 12
    QString Uid;                 // from version 14
    QString Author;              // from version 17
    double EditDate = 0;         // from version 17
};

// The stream holds no field tags, so the order and the version limits here must match readPoint
// exactly; one gate that differs shifts every later value. A point without texts takes 4 + 4 + 8 =
// 16 bytes under version 2 and 8 + 8 + 8 + 8 = 32 under version 5.
void writePoint(TekKvCacheFile &f, const PointRecord &p, int version)
{
    // Writes the layout of the given version (older files are made this way).
    if (version > 3) {
        f.WriteDbl(p.Easting);
        f.WriteDbl(p.Northing);
    } else {
        // Narrowing to float loses digits: near 512345 floats lie 1/32 apart, so 512345.678901 is
        // stored as 512345.6875.
        f.WriteSin(float(p.Easting));
        f.WriteSin(float(p.Northing));
    }
    f.WriteDbl(p.Elevation);
    if (version > 4)
        f.WriteDbl(p.ElevationSTD);
    if (version > 5)
        f.WriteDbl(p.PointValue);
    if (version > 8)
        f.WriteSin(p.ValueOffsetZ);
    if (version > 10)
        f.WriteByt(p.OriginType);
    if (version > 11)
        f.WriteBoo(p.Accepted);
    if (version > 13)
        f.WriteStr(p.Uid);
    if (version > 16) {
        f.WriteStr(p.Author);
        f.WriteDbl(p.EditDate);
    }
}

// Takes the version from the stream object, so ReadHeader or SetVersionRead has to run first; the
// point does not carry a version itself.
PointRecord readPoint(TekKvCacheFile &f)
{
    const int v = f.VersionRead();
    PointRecord p;
    if (v > 3) {
        p.Easting = f.ReadDbl();
        p.Northing = f.ReadDbl();
    } else {
        p.Easting = f.ReadSin();
        p.Northing = f.ReadSin();
    }
    p.Elevation = f.ReadDbl();
    if (v > 4)
        p.ElevationSTD = f.ReadDbl();
    if (v > 5)
        p.PointValue = f.ReadDbl();
    if (v > 8)
        p.ValueOffsetZ = f.ReadSin();
    if (v > 10)
        p.OriginType = f.ReadByt();
    if (v > 11)
        p.Accepted = f.ReadBoo();
    if (v > 13)
        p.Uid = f.ReadStr();
    if (v > 16) {
        p.Author = f.ReadStr();
        p.EditDate = f.ReadDbl();
    }
    return p;
}

// A header of an older version written by hand: magic, version, class name.
QByteArray headerBytes(std::uint16_t version, const QByteArray &className)
{
    QByteArray b("KvDAT");
    // Low byte first, built by hand so that the result does not depend on the machine or on the
    // writer under test. Version 18 gives 12 00 and a length of 14 gives 0E 00.
    b.append(char(version & 0xFF)).append(char(version >> 8));
    b.append(char(className.size() & 0xFF)).append(char(className.size() >> 8));
    b.append(className);
    return b;
}

} // namespace

TEST_F(CacheFileTest, HeaderIsByteExact)
{
    auto f = fileAt(QStringLiteral("h.kvdat"));
    f->StreamCreate();
    f->WriteHeader();
    f->StreamFree();
    const QByteArray bytes = kvtest::readFile(path(QStringLiteral("h.kvdat")));
    // An assertion that stops the test, since the comparisons below mean little if the size is
    // off.
    ASSERT_EQ(bytes.size(), 23);
    EXPECT_EQ(bytes, headerBytes(18, "TekKvXYZPoints"));
    // Checks version and name length against literal bytes, without headerBytes, so a byte order
    // mistake shared by helper and writer would still show. The length 4 is passed because the
    // zero bytes would otherwise end the literal.
    EXPECT_EQ(bytes.mid(5, 4), QByteArray("\x12\x00\x0e\x00", 4));
}

TEST_F(CacheFileTest, EveryValueKindIsLittleEndianAndReadsBack)
{
    auto f = fileAt(QStringLiteral("v.kvdat"));
    f->StreamCreate();
    // The top bit is set, so a signed read would give a negative number instead of 0xAB.
    f->WriteByt(0xAB);
    f->WriteWor(0x1234);
    f->WriteInt(-2);
    f->WriteSin(1.5f);
    f->WriteDbl(-0.1);
    f->WriteBoo(true);
    f->WriteBoo(false);
    f->WriteStr(QStringLiteral("Sø"));
    f->WriteStr(QString());
    f->WriteStL({QStringLiteral("a"), QString(), QStringLiteral("c")});
    f->StreamFree();

    const QByteArray b = kvtest::readFile(path(QStringLiteral("v.kvdat")));
    QByteArray expected;
    expected.append('\xAB');
    // Explicit lengths are used for these pieces because several contain zero bytes, at which a
    // plain C string would stop.
    expected.append("\x34\x12", 2);
    // -2 in two's complement is 0xFFFFFFFE, lowest byte first.
    expected.append("\xFE\xFF\xFF\xFF", 4);
    expected.append("\x00\x00\xC0\x3F", 4);                 // 1.5f
    expected.append("\x9A\x99\x99\x99\x99\x99\xB9\xBF", 8); // -0.1
    expected.append("\x01\x00", 2);
    // The length counts code page bytes: "Sø" takes 2 here, while UTF-8 would need 3.
    expected.append("\x02\x00S\xF8", 4); // Windows-1252 'ø'
    expected.append("\x00\x00", 2);
    // A 16-bit count of 3, then each item with its own length: 2 + (2 + 1) + (2 + 0) + (2 + 1) =
    // 10 bytes. The literal is split because "a" and "c" are hex digits and would be absorbed into
    // the escape before them.
    expected.append("\x03\x00\x01\x00"
                    "a"
                    "\x00\x00\x01\x00"
                    "c",
                    10);
    EXPECT_EQ(b, expected);

    f->StreamOpen();
    EXPECT_EQ(f->ReadByt(), 0xAB);
    EXPECT_EQ(f->ReadWor(), 0x1234);
    EXPECT_EQ(f->ReadInt(), -2);
    EXPECT_EQ(f->ReadSin(), 1.5f);
    EXPECT_EQ(f->ReadDbl(), -0.1);
    EXPECT_TRUE(f->ReadBoo());
    EXPECT_FALSE(f->ReadBoo());
    EXPECT_EQ(f->ReadStr(), QStringLiteral("Sø"));
    // A null string is written as length 0. Qt compares null and empty strings as equal, so this
    // does not tell which of the two comes back.
    EXPECT_EQ(f->ReadStr(), QString());
    // The list starts with an entry to show that ReadStL appends to what the caller passes in and
    // does not clear it.
    QStringList list{QStringLiteral("kept")};
    f->ReadStL(list);
    EXPECT_EQ(list, (QStringList{QStringLiteral("kept"), QStringLiteral("a"), QString(), QStringLiteral("c")}));
    f->StreamFree();
}

TEST_F(CacheFileTest, BooleanReadsAnyNonZeroByteAsTrue)
{
    // 7 is the interesting byte: a reader that compares with 1 would take it for false.
    kvtest::writeFile(path(QStringLiteral("b.kvdat")), QByteArray("\x00\x01\x07", 3));
    auto f = fileAt(QStringLiteral("b.kvdat"));
    f->StreamOpen();
    EXPECT_FALSE(f->ReadBoo());
    EXPECT_TRUE(f->ReadBoo());
    EXPECT_TRUE(f->ReadBoo());
    f->StreamFree();
}

// Records written under every stream version read back field for field; the
// fields a version lacks keep their defaults.
TEST_F(CacheFileTest, VersionGatedFieldsReadBackForEveryVersion)
{
    PointRecord p;
    // Not exactly representable as a float, so the test can tell the single precision layout of
    // versions 2 and 3 from the double layout.
    p.Easting = 512345.678901;
    p.Northing = 6212345.125;
    p.Elevation = -12.25;
    p.ElevationSTD = 0.5;
    p.PointValue = 42.75;
    p.ValueOffsetZ = 1.25f;
    p.OriginType = 3;
    p.Accepted = true;
    p.Uid = QStringLiteral("{5B1E2B5C-0D7E-4C47-9C64-7F44D1C0A7B2}");
    p.Author = QStringLiteral("Jørgen");
    p.EditDate = 46000.5;

    // The versions lie on both sides of each gate in readPoint. For example 8 lacks ValueOffsetZ
    // and 9 has it, 12 lacks Uid and 14 has it.
    for (int version : {2, 3, 4, 5, 6, 8, 9, 11, 12, 14, 17, 18}) {
        SCOPED_TRACE(version);
        const QString name = QStringLiteral("p%1.kvdat").arg(version);
        if (version == 18) {
            // The current writer.
            auto w = fileAt(name);
            w->StreamCreate();
            w->WriteHeader();
            writePoint(*w, p, 18);
            // A second record shows that reading the first consumed exactly its own bytes; with
            // one record a wrong gate near the end could pass unnoticed.
            writePoint(*w, p, 18);
            w->StreamFree();
        } else {
            // An older file: its header and layout as that version wrote them.
            auto w = fileAt(name + QStringLiteral(".body"));
            // No WriteHeader here, as it would stamp version 18. The body goes to a side file and
            // is then joined to a handmade header with the older version.
            w->StreamCreate();
            writePoint(*w, p, version);
            writePoint(*w, p, version);
            w->StreamFree();
            kvtest::writeFile(path(name), headerBytes(std::uint16_t(version), "TekKvXYZPoints")
                                              + kvtest::readFile(path(name + QStringLiteral(".body"))));
        }
        auto r = fileAt(name, QStringLiteral("SomeOtherClass"));
        r->StreamOpen();
        // Sets the version that readPoint asks for, and leaves the position at the first record.
        r->ReadHeader();
        EXPECT_EQ(r->VersionRead(), version);
        EXPECT_EQ(r->ClassStr(), QStringLiteral("TekKvXYZPoints")); // accepted whatever the reader's class
        for (int i = 0; i < 2; ++i) {
            const PointRecord q = readPoint(*r);
            if (version > 3) {
                EXPECT_EQ(q.Easting, p.Easting);
                EXPECT_EQ(q.Northing, p.Northing);
            } else {
                // The expected value takes the same trip through float: 6212345.125 comes back as
                // 6212345.0, since floats of that size lie 0.5 apart.
                EXPECT_EQ(q.Easting, double(float(p.Easting)));
                EXPECT_EQ(q.Northing, double(float(p.Northing)));
            }
            EXPECT_EQ(q.Elevation, p.Elevation);
            EXPECT_EQ(q.ElevationSTD, version > 4 ? p.ElevationSTD : 0.0);
            EXPECT_EQ(q.PointValue, version > 5 ? p.PointValue : 0.0);
            EXPECT_EQ(q.ValueOffsetZ, version > 8 ? p.ValueOffsetZ : 0.0f);
            EXPECT_EQ(q.OriginType, version > 10 ? p.OriginType : 0);
            EXPECT_EQ(q.Accepted, version > 11 ? p.Accepted : false);
            EXPECT_EQ(q.Uid, version > 13 ? p.Uid : QString());
            EXPECT_EQ(q.Author, version > 16 ? p.Author : QString());
            EXPECT_EQ(q.EditDate, version > 16 ? p.EditDate : 0.0);
        }
        // The position has to equal the file size, which proves that two records account for every
        // byte after the header.
        EXPECT_EQ(r->StreamPosition(), QFileInfo(path(name)).size());
        r->StreamFree();
    }
}

// A reader may look again at a stream under an older version.
TEST_F(CacheFileTest, ReReadUnderOlderVersionFromRememberedPosition)
{
    auto w = fileAt(QStringLiteral("rr.kvdat"));
    w->StreamCreate();
    w->WriteHeader();
    w->WriteDbl(1.0);
    w->WriteDbl(2.0);
    w->StreamFree();

    auto r = fileAt(QStringLiteral("rr.kvdat"));
    r->StreamOpen();
    r->ReadHeader();
    // The position counts from the start of the file, header included, and can be handed back to
    // SetStreamPosition as it is.
    const qint64 afterHeader = r->StreamPosition();
    EXPECT_EQ(afterHeader, 23);
    EXPECT_EQ(r->ReadDbl(), 1.0);
    // Changes only what VersionRead reports; the file and the position stay as they are. An owner
    // can then run its version gates again over the same bytes.
    r->SetVersionRead(5);
    // Goes back past a double that was already read, so the next read must yield 1.0 again and not
    // 2.0.
    r->SetStreamPosition(afterHeader);
    EXPECT_EQ(r->VersionRead(), 5);
    EXPECT_EQ(r->ReadDbl(), 1.0);
    EXPECT_EQ(r->ReadDbl(), 2.0);
    r->StreamFree();
}

TEST_F(CacheFileTest, StreamPositionWithoutStream)
{
    auto f = fileAt(QStringLiteral("none.kvdat"));
    // -1 stands for "no stream", which keeps it apart from position 0 at the start of a file.
    EXPECT_EQ(f->StreamPosition(), -1);
    // Without a stream both calls do nothing: no exception, no remembered position and no file on
    // disk.
    f->SetStreamPosition(-1);
    f->SetStreamPosition(10);
    EXPECT_EQ(f->StreamPosition(), -1);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("none.kvdat"))));
}

// Many values through the buffer, across buffer boundaries, with seeks.
// Texts go out as their code page bytes whatever their characters and length,
// also where a text crosses the stream's buffer; read back plain or shared,
// they are the texts written (through the code page), and shared reads of one
// text give one string.
TEST_F(CacheFileTest, TextsInTheCodePageAcrossBufferBoundaries)
{
    // The lengths probe the two length bytes: 256 characters give 00 01, 300 give 2C 01, and 255
    // plus a euro sign make 256 code page bytes although UTF-8 would need 258.
    const QString texts[] = {
        QStringLiteral("ML"),
        QStringLiteral("Sø ÆÅ ÿ"),
        QString::fromUtf8("\u20AC \u2013 \u2030"), // code page bytes 0x80-0x9F
        QString::fromUtf8("\u03A9 k"),             // not in the code page: '?'
        QString(256, QLatin1Char('x')),
        QString(300, QChar(0xF8)),
        QString(255, QLatin1Char('y')) + QString::fromUtf8("\u20AC"),
        QString(),
    };
    // One round holds 829 text bytes and 8 lengths of 2 bytes, 845 in all, so 2000 rounds make
    // 1,690,000 bytes.
    const int rounds = 2000; // well past one buffer
    auto w = fileAt(QStringLiteral("texts.kvdat"));
    w->StreamCreate();
    QByteArray expected;
    for (int r = 0; r < rounds; ++r)
        for (const QString &t : texts) {
            w->WriteStr(t);
            // The expected length is taken after conversion, because the prefix counts stored
            // bytes and not characters of the QString.
            const QByteArray bytes = kv::toAnsi(t);
            expected.append(char(bytes.size() & 0xFF));
            expected.append(char(bytes.size() >> 8));
            expected.append(bytes);
        }
    w->StreamFree();
    ASSERT_EQ(kvtest::readFile(path(QStringLiteral("texts.kvdat"))), expected);

    auto r = fileAt(QStringLiteral("texts.kvdat"));
    r->StreamOpen();
    const QString *firstShared[std::size(texts)] = {};
    std::vector<QString> kept; // the first shared read of each text
    // The reserve is required: firstShared keeps pointers into this vector, and a reallocation in
    // push_back would leave them dangling.
    kept.reserve(std::size(texts));
    for (int round = 0; round < rounds; ++round)
        for (std::size_t i = 0; i < std::size(texts); ++i) {
            // What comes back is the text after the code page, not the original: the omega in the
            // fourth text is expected as a question mark.
            const QString want = kv::fromAnsi(kv::toAnsi(texts[i]));
            // Even rounds read shared and odd rounds plain, so both methods must leave the stream
            // at the same place for the other to go on.
            if (round % 2 == 0) {
                const QString got = r->ReadStrShared();
                ASSERT_EQ(got, want) << "round " << round << " text " << i;
                if (!firstShared[i]) {
                    // Copying a QString shares its data, so the kept copy still points to the
                    // characters of the first read and keeps them alive. Comparing constData later
                    // therefore tests for the same string, not just an equal one.
                    kept.push_back(got);
                    firstShared[i] = &kept.back();
                } else if (!want.isEmpty())
                    ASSERT_EQ(got.constData(), firstShared[i]->constData()) << "text " << i;
            } else
                ASSERT_EQ(r->ReadStr(), want) << "round " << round << " text " << i;
        }
    r->StreamFree();
}

TEST_F(CacheFileTest, LargePayloadAcrossBufferBoundaries)
{
    // The numbers alone take 200000 * 12 = 2,400,000 bytes, and the block adds 800,000.
    const int n = 200000;
    auto w = fileAt(QStringLiteral("big.kvdat"));
    w->StreamCreate();
    w->WriteHeader();
    for (int i = 0; i < n; ++i) {
        w->WriteInt(i);
        w->WriteDbl(i * 0.5);
        // A text at every thousandth record changes the alignment of what follows, so the values
        // do not meet the buffer ends in one regular pattern.
        if (i % 1000 == 0)
            w->WriteStr(QString::number(i));
    }
    std::vector<double> block(100000, 3.25);
    // Takes a length in bytes, not elements: 100000 * 8 = 800000. This single write is large
    // compared with the small values before it.
    w->WriteBytes(block.data(), qint64(block.size() * sizeof(double)));
    w->StreamFree();

    auto r = fileAt(QStringLiteral("big.kvdat"));
    r->StreamOpen();
    r->ReadHeader();
    for (int i = 0; i < n; ++i) {
        ASSERT_EQ(r->ReadInt(), i);
        ASSERT_EQ(r->ReadDbl(), i * 0.5);
        if (i % 1000 == 0)
            ASSERT_EQ(r->ReadStr(), QString::number(i));
    }
    std::vector<double> back(block.size());
    r->ReadBytes(back.data(), qint64(back.size() * sizeof(double)));
    EXPECT_EQ(back, block);
    // Seeks far back after reading to the end. The header takes 23 bytes, the first int and double
    // 12, and the string "0" 2 + 1, so position 38 is the int of the second record.
    r->SetStreamPosition(23 + 12 + 3); // the first record has a string "0"
    EXPECT_EQ(r->ReadInt(), 1);
    r->StreamFree();
}

TEST_F(CacheFileTest, TextsAndNumbersStraddlingTheWriteBlockReadBack)
{
    // Records of every value kind (27 bytes) placed so that the end of the
    // 1 MiB write block falls at each of their bytes in turn; texts in the
    // code page's upper half (and one character it lacks, which becomes '?').
    const QString text = QStringLiteral("\u20ACs\u00F8\u2122-\u4E00");
    const QString stored = QStringLiteral("\u20ACs\u00F8\u2122-?");
    const qint64 block = 1024 * 1024;
    // Byte, text length, 6 text bytes, double, float, word and int, in the order the loop below
    // writes them. A changed record needs this sum changed too, since the placement depends on it.
    const int record = 1 + 2 + 6 + 8 + 4 + 2 + 4;
    for (int shift = 0; shift < record; ++shift) {
        SCOPED_TRACE(shift);
        auto w = fileAt(QStringLiteral("edge.kvdat"));
        w->StreamCreate();
        // With shift 0 the first record ends exactly at byte 1048576; with shift 26 only its first
        // byte lies before that point. The shifts between move the boundary through each value,
        // including the middle of the text.
        const std::vector<char> fill(size_t(block - record + shift), 'f');
        w->WriteBytes(fill.data(), qint64(fill.size()));
        // The two further records show that writing goes on correctly after the boundary has been
        // crossed.
        for (int i = 0; i < 3; ++i) {
            w->WriteByt(std::uint8_t(i));
            w->WriteStr(text);
            w->WriteDbl(i + 0.25);
            w->WriteSin(float(i) - 0.5f);
            w->WriteWor(std::uint16_t(i * 1000));
            w->WriteInt(-i);
        }
        w->StreamFree();
        const QByteArray b = kvtest::readFile(path(QStringLiteral("edge.kvdat")));
        // A byte lost or doubled at the boundary shows up here, before the contents are compared.
        ASSERT_EQ(b.size(), qint64(fill.size()) + 3 * record);
        // Looks at the text of the second record: past the fill, one whole record and the leading
        // byte. 06 00 is the length, then 80 is the euro sign, F8 the ø and 99 the trademark sign.
        EXPECT_EQ(b.mid(qsizetype(fill.size()) + record + 1, 8), QByteArray("\x06\x00\x80s\xF8\x99-?", 8));

        auto r = fileAt(QStringLiteral("edge.kvdat"));
        r->StreamOpen();
        std::vector<char> back(fill.size());
        r->ReadBytes(back.data(), qint64(back.size()));
        EXPECT_EQ(back, fill);
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(r->ReadByt(), i);
            ASSERT_EQ(r->ReadStr(), stored);
            ASSERT_EQ(r->ReadDbl(), i + 0.25);
            ASSERT_EQ(r->ReadSin(), float(i) - 0.5f);
            ASSERT_EQ(r->ReadWor(), i * 1000);
            ASSERT_EQ(r->ReadInt(), -i);
        }
        r->StreamFree();
    }
}

TEST_F(CacheFileTest, ValuesRaiseWhenTheFileIsNotBeingWritten)
{
    auto f = fileAt(QStringLiteral("closed.kvdat"));
    // The object exists and has a path, but StreamCreate has not been called; a write must raise
    // here and not open the file by itself.
    EXPECT_THROW(f->WriteInt(1), ECacheFileException);
    EXPECT_THROW(f->WriteStr(QStringLiteral("x")), ECacheFileException);
    f->StreamCreate();
    f->WriteInt(7);
    f->StreamFree();
    // After the stream is freed, and while the file is open for reading.
    EXPECT_THROW(f->WriteDbl(1.0), ECacheFileException);
    f->StreamOpen();
    EXPECT_THROW(f->WriteByt(1), ECacheFileException);
    // Also shows that the refused write did not move the read position.
    EXPECT_EQ(f->ReadInt(), 7);
    f->StreamFree();
    // Only the 7 is in the file; none of the four refused writes left a trace.
    EXPECT_EQ(kvtest::readFile(path(QStringLiteral("closed.kvdat"))), QByteArray("\x07\x00\x00\x00", 4));
}

// --- broken files -------------------------------------------------------------

TEST_F(CacheFileTest, ForeignFileRaisesWithPathAndKeepsState)
{
    kvtest::writeFile(path(QStringLiteral("foreign.kvdat")), QByteArray("PK\x03\x04 not a cache file"));
    const QByteArray before = kvtest::readFile(path(QStringLiteral("foreign.kvdat")));
    auto f = fileAt(QStringLiteral("foreign.kvdat"));
    // A marker value: a header that fails must not overwrite the version that the object had
    // before.
    f->SetVersionRead(7);
    f->StreamOpen();
    // Written as try and catch because the message is checked as well, including the full path,
    // which EXPECT_THROW cannot do.
    try {
        f->ReadHeader();
        FAIL() << "no exception";
    } catch (const ECacheFileException &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Not a valid Kalvora3D cache file:") + path(QStringLiteral("foreign.kvdat")));
    }
    EXPECT_EQ(f->VersionRead(), 7);
    EXPECT_EQ(f->ClassStr(), QString());
    f->StreamFree();
    EXPECT_EQ(kvtest::readFile(path(QStringLiteral("foreign.kvdat"))), before);
}

TEST_F(CacheFileTest, TruncatedFilesRaiseReadErrorAndTouchNothing)
{
    // The full content is laid out as header 0-22, string 23-29 and string list 30-37, which is
    // how the cut sizes below are chosen.
    QByteArray full = headerBytes(18, "TekKvXYZPoints");
    // Split after the length because "abcde" consists of hex digits, which would otherwise run on
    // from the escape.
    full.append("\x05\x00"
                "abcde",
                7); // a string
    full.append("\x02\x00\x01\x00"
                "x"
                "\x01\x00"
                "y",
                8); // a string list

    struct Case
    {
        int size;
        const char *what;
    };
    // 15 cuts the class name, which starts at byte 9 and ends at 22. 35 leaves the list's count of
    // 2 and its whole first item "x", but nothing of the second.
    for (const Case c : {Case{3, "inside the magic"}, Case{6, "inside the version"}, Case{15, "inside the class name"},
                         Case{27, "inside a string"}, Case{35, "inside a string list"}}) {
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("t%1.kvdat").arg(c.size);
        kvtest::writeFile(path(name), full.left(c.size));
        auto f = fileAt(name);
        f->StreamOpen();
        QString text = QStringLiteral("unchanged");
        QStringList list{QStringLiteral("keep")};
        EXPECT_THROW(
            {
                f->ReadHeader();
                text = f->ReadStr();
                f->ReadStL(list);
            },
            ECacheFileException);
        // Below 30 bytes ReadStr either fails or is not reached. With 35 bytes it succeeds, so the
        // text has changed by then and is not checked.
        if (c.size < 30)
            EXPECT_EQ(text, QStringLiteral("unchanged"));
        // In the case of 35 bytes one item could be read in full, yet the list stays as it was:
        // ReadStL adds either all its items or none.
        EXPECT_EQ(list, QStringList{QStringLiteral("keep")});
        // The version is taken over only when the whole header has been read. With 15 bytes the 18
        // is present but the class name is cut, so the initial 1 remains; 27 and 35 bytes hold a
        // complete header.
        EXPECT_EQ(f->VersionRead(), c.size < 23 ? 1 : 18);
        f->StreamFree();
        EXPECT_EQ(kvtest::readFile(path(name)), full.left(c.size));
    }
}

TEST_F(CacheFileTest, MissingFileRaisesOnOpen)
{
    auto f = fileAt(QStringLiteral("missing.kvdat"));
    EXPECT_THROW(f->StreamOpen(), ECacheFileException);
    // A failed open leaves the object closed.
    EXPECT_FALSE(f->IsOpen());
}

// --- writes go through a temporary file ------------------------------------------------

TEST_F(CacheFileTest, FailedWriteKeepsTheOldFile)
{
    auto f = fileAt(QStringLiteral("keep.kvdat"));
    f->StreamCreate();
    f->WriteHeader();
    f->WriteInt(1);
    f->StreamFree();
    // The committed content with the value 1 is what must survive the second write.
    const QByteArray before = kvtest::readFile(path(QStringLiteral("keep.kvdat")));

    try {
        // Declared inside the try block, so it is destroyed while the exception unwinds and the
        // checks after the catch see the state it leaves.
        TekKvCacheStreamGuard guard(f.get());
        f->StreamCreate();
        f->WriteHeader();
        f->WriteInt(2);
        // Lengths are stored in 16 bits, so 65535 bytes is the largest text; 70000 has to raise
        // and not be cut or wrap round to 4464.
        f->WriteStr(QString(70000, QLatin1Char('x'))); // too long for the format
        f->StreamFree();
        FAIL() << "no exception";
    } catch (const ECacheFileException &) {
    }
    EXPECT_FALSE(f->IsOpen());
    EXPECT_EQ(kvtest::readFile(path(QStringLiteral("keep.kvdat"))), before);
    // The temporary file of the failed write must be gone too, not only the old file intact.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.kvdat")});
}

TEST_F(CacheFileTest, NothingAppearsUntilTheStreamIsFreed)
{
    auto f = fileAt(QStringLiteral("late.kvdat"));
    f->StreamCreate();
    f->WriteHeader();
    // The header was written but the target name does not exist yet: StreamFree is what puts the
    // file in place. Another reader therefore never meets a half written file under this name.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("late.kvdat"))));
    f->StreamFree();
    EXPECT_EQ(QFileInfo(path(QStringLiteral("late.kvdat"))).size(), 23);
}

// --- the cache manager ------------------------------------------------------------------

class CacheManagerTest : public CacheFileTest
{
protected:
    TekKvCacheManager manager{QStringLiteral("TekKvXYZPoints")};
    // Runs before each test body, when the directory member already exists. Files added later get
    // their full names from this folder.
    void SetUp() override { manager.SetCacheFolder(dir.path()); }
};

TEST_F(CacheManagerTest, AddNewMakesUniqueGuidNames)
{
    // The same short name twice on purpose: AddNew makes a new entry each time and does not look
    // for an existing one.
    TekKvCacheFile *a = manager.AddNew(QStringLiteral("XYZ_Points.kvdat"));
    TekKvCacheFile *b = manager.AddNew(QStringLiteral("XYZ_Points.kvdat"));
    // The short name is split at its extension: CA_, the base, a GUID in braces with upper case
    // hex digits, then the extension again.
    const QRegularExpression re(
        QStringLiteral("^CA_XYZ_Points_\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}\\.kvdat$"));
    EXPECT_TRUE(re.match(a->FileNameUnique()).hasMatch()) << a->FileNameUnique().toStdString();
    EXPECT_NE(a->FileNameUnique(), b->FileNameUnique());
    EXPECT_EQ(a->FileNameFull(), QDir(dir.path()).filePath(a->FileNameUnique()));
    EXPECT_EQ(manager.Count(), 2);
}

TEST_F(CacheManagerTest, GetCacheFileFindsIgnoringCaseAndCreatesOnlyWhenAsked)
{
    EXPECT_EQ(manager.GetCacheFile(QStringLiteral("XYZ_Points.kvdat"), false), nullptr);
    TekKvCacheFile *a = manager.GetCacheFile(QStringLiteral("XYZ_Points.kvdat"), true);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(manager.GetCacheFile(QStringLiteral("xyz_points.KVDAT"), false), a);
    // The entry is in the list but nothing has been written, so this is false: CacheFileExists
    // asks about the file on disk, not the entry.
    EXPECT_FALSE(manager.CacheFileExists(QStringLiteral("XYZ_Points.kvdat")));
    a->StreamCreate();
    a->WriteHeader();
    a->StreamFree();
    EXPECT_TRUE(manager.CacheFileExists(QStringLiteral("XYZ_POINTS.kvdat")));
}

TEST_F(CacheManagerTest, DeleteCacheFileLeavesTheFileOnDisk)
{
    TekKvCacheFile *a = manager.GetCacheFile(QStringLiteral("WEL_Stacks.kvdat"), true);
    a->StreamCreate();
    a->WriteHeader();
    a->StreamFree();
    // The path is copied first because the entry is about to leave the manager, and a is not used
    // after that.
    const QString full = a->FileNameFull();
    // An unknown name is ignored without an exception.
    manager.DeleteCacheFile(QStringLiteral("unknown.kvdat"));
    EXPECT_EQ(manager.Count(), 1);
    // Matches without regard to case, as GetCacheFile does, and removes only the entry; the file
    // itself remains for whoever still needs it.
    manager.DeleteCacheFile(QStringLiteral("wel_stacks.kvdat"));
    EXPECT_EQ(manager.Count(), 0);
    EXPECT_TRUE(QFileInfo::exists(full));
}

TEST_F(CacheManagerTest, XmlRoundTripRebuildsFullNamesInTheCacheFolder)
{
    manager.AddNew(QStringLiteral("FEN_Nodes.kvdat"));
    manager.AddNew(QStringLiteral("FEN_Bitmap.bmp"));
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("TekKvFenceProfile"));
    doc.appendChild(root);
    manager.SaveXML(doc, root);

    // An indent of -1 leaves out all line breaks and spaces between elements, which lets the check
    // below look for one continuous string.
    const QString xml = doc.toString(-1);
    EXPECT_TRUE(
        xml.contains(QStringLiteral("<Cache><Version>1</Version><CacheFiles><CacheFile><FileNameShort>FEN_Nodes.kvdat</"
                                    "FileNameShort><FileNameUnique>CA_FEN_Nodes_{")))
        << xml.toStdString();

    // A different folder from the one used when saving, to show that the XML holds names only and
    // the full path is built from the loading manager's folder.
    QTemporaryDir other;
    TekKvCacheManager loaded(QStringLiteral("TekKvFenceProfile"));
    loaded.SetCacheFolder(other.path());
    // Must be gone after loading: the count of 2 below shows that LoadXML replaces the list and
    // does not add to it.
    loaded.AddNew(QStringLiteral("stale.kvdat"));
    loaded.LoadXML(doc, root);
    EXPECT_EQ(loaded.VersionRead(), 1);
    ASSERT_EQ(loaded.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(loaded.Items(i)->FileNameShort(), manager.Items(i)->FileNameShort());
        EXPECT_EQ(loaded.Items(i)->FileNameUnique(), manager.Items(i)->FileNameUnique());
        EXPECT_EQ(loaded.Items(i)->FileNameFull(), QDir(other.path()).filePath(manager.Items(i)->FileNameUnique()));
    }
}

TEST_F(CacheManagerTest, LoadWithoutCacheNodeKeepsListAndVersion)
{
    manager.AddNew(QStringLiteral("XYZ_Points.kvdat"));
    QDomDocument doc;
    QDomElement root = doc.createElement(QStringLiteral("TekKvXYZPoints"));
    doc.appendChild(root);
    // The element has no Cache child, so the load changes nothing: the entry stays and the version
    // keeps its initial 0.
    manager.LoadXML(doc, root);
    EXPECT_EQ(manager.VersionRead(), 0);
    EXPECT_EQ(manager.Count(), 1);
}

TEST_F(CacheManagerTest, StoredNamesNeverLeaveTheCacheFolder)
{
    QDomDocument doc;
    // Both separators occur, and only the part after the last one is kept: "..\..\etc\passwd"
    // becomes "passwd" in the cache folder. The second entry sits in an element called Other and
    // is loaded all the same, hence the count of 2.
    doc.setContent(QStringLiteral("<X><Cache><Version>1</Version><CacheFiles>"
                                  "<CacheFile><FileNameShort>a.kvdat</FileNameShort>"
                                  "<FileNameUnique>..\\..\\etc\\passwd</FileNameUnique></CacheFile>"
                                  "<Other><FileNameShort>b.kvdat</FileNameShort>"
                                  "<FileNameUnique>../../b.kvdat</FileNameUnique></Other>"
                                  "</CacheFiles></Cache></X>"));
    manager.LoadXML(doc, doc.documentElement());
    ASSERT_EQ(manager.Count(), 2);
    EXPECT_EQ(manager.Items(0)->FileNameFull(), QDir(dir.path()).filePath(QStringLiteral("passwd")));
    EXPECT_EQ(manager.Items(1)->FileNameFull(), QDir(dir.path()).filePath(QStringLiteral("b.kvdat")));
}

TEST_F(CacheManagerTest, CloneCopiesFilesAndEveryShapefileCompanion)
{
    // FileNamesShort hands out the manager's own list for changing; Clone is expected to carry it
    // over as well as the files.
    manager.FileNamesShort() << QStringLiteral("MAP_Layer_1.shp");
    TekKvCacheFile *shp = manager.AddNew(QStringLiteral("MAP_Layer_1.shp"));
    // Strips only the last extension, so the companions share the GUID name of the .shp file. Only
    // the .shp has an entry in the manager; the other three are found by their base name.
    const QString base = QFileInfo(shp->FileNameFull()).completeBaseName();
    for (const char *ext : {".shp", ".dbf", ".shx", ".prj"})
        kvtest::writeFile(dir.filePath(base + QString::fromLatin1(ext)), QByteArray("content ") + ext);
    TekKvCacheFile *pts = manager.AddNew(QStringLiteral("XYZ_Points.kvdat"));
    pts->StreamCreate();
    pts->WriteHeader();
    pts->WriteDbl(7.0);
    pts->StreamFree();

    TekKvCacheManager copy(QStringLiteral("TekKvMap"));
    // The same folder as the source, so the copies need fresh unique names or they would land on
    // the original files.
    copy.SetCacheFolder(dir.path());
    manager.Clone(copy);
    EXPECT_EQ(copy.FileNamesShort(), manager.FileNamesShort());
    ASSERT_EQ(copy.Count(), 2);
    // Items keep their order in the clone, which is why the shapefile is compared at index 0 and
    // the points at index 1.
    EXPECT_NE(copy.Items(0)->FileNameUnique(), shp->FileNameUnique());
    const QString newBase = QFileInfo(copy.Items(0)->FileNameFull()).completeBaseName();
    for (const char *ext : {".shp", ".dbf", ".shx", ".prj"})
        EXPECT_EQ(kvtest::readFile(dir.filePath(newBase + QString::fromLatin1(ext))), QByteArray("content ") + ext);
    EXPECT_EQ(kvtest::readFile(copy.Items(1)->FileNameFull()), kvtest::readFile(pts->FileNameFull()));
    // Cloning is not loading, so the version read stays at 0.
    EXPECT_EQ(copy.VersionRead(), 0);
}

TEST(CacheFolder, NewItemsGoIntoTheInstanceCacheFolder)
{
    QTemporaryDir root;
    // Never passed to the manager, which has to find the running instance by itself; so it must be
    // created first and outlive the calls below.
    TekKalvoraGlobal global(QStringLiteral("Kalvora3D"), root.path());
    TekKvCacheManager manager(QStringLiteral("TekKvWells"));
    TekKvCacheFile *f = manager.GetCacheFile(QStringLiteral("WEL_Stacks.kvdat"), true);
    // Both sides are made absolute, so a relative path or a trailing separator does not make equal
    // folders differ.
    EXPECT_EQ(QFileInfo(f->FileNameFull()).absolutePath(), QFileInfo(global.TempDirCache()).absoluteFilePath());
}

// --- an independent reader and writer of the format -------------------------------------

namespace {

// Walks the bytes with its own offset and shares no code with the C++ side. The "<" in the formats
// means little-endian without padding, so the fixed part is 1 + 2 + 4 + 4 + 8 + 1 = 20 bytes. The
// closing assert on the length catches extra bytes. The written file stops each point after the
// deviation, as version 5 has no PointValue yet.
const char *kPythonKvDat = R"PY(
import struct, sys
mode, path = sys.argv[1], sys.argv[2]
def s(b): return struct.pack('<H', len(b)) + b
if mode == 'read':
    d = open(path, 'rb').read()
    assert d[:5] == b'KvDAT', d[:5]
    ver, n = struct.unpack_from('<HH', d, 5)
    cls = d[9:9 + n].decode('cp1252')
    p = 9 + n
    b, w, i, f, g, t = struct.unpack_from('<BHifd?', d, p); p += 1 + 2 + 4 + 4 + 8 + 1
    n, = struct.unpack_from('<H', d, p); p += 2
    txt = d[p:p + n].decode('cp1252'); p += n
    cnt, = struct.unpack_from('<H', d, p); p += 2
    items = []
    for _ in range(cnt):
        n, = struct.unpack_from('<H', d, p); p += 2
        items.append(d[p:p + n].decode('cp1252')); p += n
    assert p == len(d), (p, len(d))
    print(ver, cls, b, w, i, f, g, t, txt, '|'.join(items), sep=';')
else:
    # A version 5 file of a point set: singles for easting and northing before
    # version 4 are long gone, so doubles; then the elevation and its deviation.
    out = b'KvDAT' + struct.pack('<H', 5) + s(b'TekKvXYZPoints')
    out += struct.pack('<i', 2)
    for e, n, z, sd in ((512000.5, 6200000.25, 12.5, 0.1), (512010.0, 6200010.0, -3.0, 0.2)):
        out += struct.pack('<dddd', e, n, z, sd)
    out += s('Århus'.encode('cp1252'))
    open(path, 'wb').write(out)
)PY";

} // namespace

TEST_F(CacheFileTest, IndependentReaderAndWriterAgree)
{
    // Skips instead of failing, as the interpreter is not part of the build.
    if (!kvtest::haveProgram(QStringLiteral("python3")))
        GTEST_SKIP() << "python3 is not installed";
    const QString script = path(QStringLiteral("kvdat.py"));
    kvtest::writeFile(script, kPythonKvDat);

    auto w = fileAt(QStringLiteral("ours.kvdat"), QStringLiteral("TekKvWells"));
    w->StreamCreate();
    w->WriteHeader();
    // 200 and 65535 lie above the signed range of their sizes, so either side treating them as
    // signed would print negative numbers.
    w->WriteByt(200);
    w->WriteWor(65535);
    w->WriteInt(-123456);
    w->WriteSin(0.25f);
    w->WriteDbl(6212345.125);
    w->WriteBoo(true);
    w->WriteStr(QStringLiteral("Brønd Æ"));
    w->WriteStL({QStringLiteral("x"), QString(), QStringLiteral("€")});
    w->StreamFree();
    QString out;
    ASSERT_EQ(kvtest::runProgram(QStringLiteral("python3"),
                                 {script, QStringLiteral("read"), path(QStringLiteral("ours.kvdat"))}, &out),
              0)
        << out.toStdString();
    // Fields are joined by semicolons and list items by bars, so the empty middle item shows as
    // two bars in a row. "True" is how Python prints a boolean.
    EXPECT_EQ(out.trimmed(), QStringLiteral("18;TekKvWells;200;65535;-123456;0.25;6212345.125;True;Brønd Æ;x||€"));

    ASSERT_EQ(kvtest::runProgram(QStringLiteral("python3"),
                                 {script, QStringLiteral("write"), path(QStringLiteral("theirs.kvdat"))}, &out),
              0)
        << out.toStdString();
    auto r = fileAt(QStringLiteral("theirs.kvdat"));
    r->StreamOpen();
    r->ReadHeader();
    EXPECT_EQ(r->VersionRead(), 5);
    EXPECT_EQ(r->ClassStr(), QStringLiteral("TekKvXYZPoints"));
    ASSERT_EQ(r->ReadInt(), 2);
    EXPECT_EQ(r->ReadDbl(), 512000.5);
    EXPECT_EQ(r->ReadDbl(), 6200000.25);
    EXPECT_EQ(r->ReadDbl(), 12.5);
    // Exact comparison works here because both languages store the nearest double to 0.1 and the
    // file carries its bits unchanged.
    EXPECT_EQ(r->ReadDbl(), 0.1);
    // Steps over the four doubles of the second point to reach the text.
    for (int i = 0; i < 4; ++i)
        r->ReadDbl();
    EXPECT_EQ(r->ReadStr(), QStringLiteral("Århus"));
    // Reading at the end raises and does not return 0, which also proves that the file was
    // consumed completely.
    EXPECT_THROW(r->ReadByt(), ECacheFileException); // nothing follows
    r->StreamFree();
}

TEST_F(CacheFileTest, AnUnfinishedWriteIsNeverCommittedLater)
{
    auto f = fileAt(QStringLiteral("half.kvdat"));
    f->StreamCreate();
    f->WriteHeader();
    f->WriteInt(1);
    f->StreamFree();
    // The values 1, 2 and 3 mark the committed write and the two abandoned ones, so the contents
    // tell which of them reached the file.
    const QByteArray before = kvtest::readFile(path(QStringLiteral("half.kvdat")));

    f->StreamCreate();
    f->WriteHeader();
    f->WriteInt(2);  // the owner stops here (an error it caught elsewhere)
    f->StreamOpen(); // reading the old file: the half write is dropped
    f->ReadHeader();
    EXPECT_EQ(f->ReadInt(), 1);
    // This ends the read stream; it must not commit the value 2 left over from the earlier write
    // on the same object.
    f->StreamFree();
    EXPECT_EQ(kvtest::readFile(path(QStringLiteral("half.kvdat"))), before);

    {
        // A second object on the same path, destroyed in the middle of a write: the destructor
        // drops the data, since only StreamFree commits. An early return or exception in an owner
        // thus leaves the old file in place.
        TekKvCacheFile other(QStringLiteral("TekKvXYZPoints"));
        other.SetFileNameFull(path(QStringLiteral("half.kvdat")));
        other.StreamCreate();
        other.WriteHeader();
        other.WriteInt(3);
    } // freed without StreamFree
    EXPECT_EQ(kvtest::readFile(path(QStringLiteral("half.kvdat"))), before);
    // Neither abandoned write leaves a temporary file behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("half.kvdat")});
}
