// The cache record of a point: every field of a version-18 file comes back;
// files of older versions (written here byte by byte, in the layout of their
// version) leave the fields they lack at the start values; the set's cache
// reader retries a version-6 file in the version-5 layout.
#include "SceneObjectFixtures.h"
#include "XYZPointsTestSupport.h"
#include "kvCacheFile.h"
#include "kvCacheManager.h"

#include "TestAnswers.h"

#include <QDataStream>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writes typed values as the cache format lays them out (little-endian).
class TRawWriter
{
public:
    explicit TRawWriter(QByteArray &ABytes) : S(&ABytes, QIODevice::WriteOnly)
    {
        S.setByteOrder(QDataStream::LittleEndian);
        S.setFloatingPointPrecision(QDataStream::DoublePrecision);
    }
    void Str(const QString &AText)
    {
        const QByteArray b = AText.toLatin1();
        S << quint16(b.size());
        S.writeRawData(b.constData(), int(b.size()));
    }
    void Sin(float AValue)
    {
        S.setFloatingPointPrecision(QDataStream::SinglePrecision);
        S << AValue;
        S.setFloatingPointPrecision(QDataStream::DoublePrecision);
    }
    void Dbl(double AValue) { S << AValue; }
    void Int(qint32 AValue) { S << AValue; }
    void Wor(quint16 AValue) { S << AValue; }
    void Byt(quint8 AValue) { S << AValue; }
    void Header(quint16 AVersion, int ACount)
    {
        S.writeRawData("KvDAT", 5);
        Wor(AVersion);
        Str(QStringLiteral("TekKvXYZPoints"));
        Int(ACount);
    }
    // One record holding exactly the fields a file of AVersion carries.
    void Record(int v, const QString &AID, double AEasting)
    {
        Str(AID);
        if (v <= 3) {
            Sin(float(AEasting));
            Sin(6100000.5f);
        } else {
            Dbl(AEasting);
            Dbl(6100000.25);
        }
        Sin(12.5f); // elevation
        if (v > 8)
            Int(0);
        Sin(11.5f); // original elevation
        Sin(1.5f);
        Sin(2.5f);
        Sin(3.5f);
        Sin(4.5f); // colour value
        if (v > 8)
            Sin(-2.25f);
        Byt(1); // starts a line
        Str(QStringLiteral("label"));
        Wor(7);
        Wor(3);
        Str(QStringLiteral("snap"));
        Byt(pstX | pstZ);
        Byt(0);
        Str(QStringLiteral("remark"));
        if (v > 4)
            Dbl(0.25);
        if (v > 5) {
            Dbl(42.5);
            Dbl(0.5);
        }
        if (v > 10)
            Byt(quint8(TThemeOrigin::porWellLayers));
        if (v > 11)
            Byt(0);
        if (v > 13) {
            Str(QStringLiteral("{12345678-1234-1234-1234-123456789ABC}"));
            Str(QStringLiteral("import"));
        }
        if (v > 16) {
            Str(QStringLiteral("author"));
            Dbl(46000.5);
        }
    }
    QDataStream S;
};

TekXYZPoint ReadOne(const QString &APath)
{
    TekKvCacheFile cf(QStringLiteral("TekKvXYZPoints"));
    cf.SetFileNameFull(APath);
    cf.StreamOpen();
    cf.ReadHeader();
    EXPECT_EQ(cf.ReadInt(), 1);
    TekXYZPoint p;
    p.LoadStream(&cf);
    cf.StreamFree();
    return p;
}

void WriteFile(const QString &APath, const QByteArray &ABytes)
{
    QFile f(APath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ABytes);
}

} // namespace

TEST(XYZPointRecord, FieldsOfEachVersionAndStartValuesOfTheOthers)
{
    QTemporaryDir dir;
    const QUuid fixed = QUuid::fromString(QStringLiteral("{12345678-1234-1234-1234-123456789ABC}"));
    for (int version : {18, 16, 13, 8, 5, 4, 3}) {
        SCOPED_TRACE(version);
        QByteArray bytes;
        TRawWriter w(bytes);
        w.Header(quint16(version), 1);
        w.Record(version, QStringLiteral("ID-1"), 512345.125);
        const QString path = dir.filePath(QStringLiteral("v%1.kvdat").arg(version));
        WriteFile(path, bytes);
        const TekXYZPoint p = ReadOne(path);
        EXPECT_EQ(p.IDStr, QStringLiteral("ID-1"));
        EXPECT_EQ(p.Easting, version <= 3 ? double(512345.125f) : 512345.125);
        EXPECT_FLOAT_EQ(float(p.Elevation), 12.5f);
        EXPECT_FLOAT_EQ(p.OrigElevation, 11.5f);
        EXPECT_FLOAT_EQ(p.ValueScaleZ, 3.5f);
        EXPECT_FLOAT_EQ(p.ValueColor, 4.5f);
        EXPECT_TRUE(p.StartsNewLine);
        EXPECT_EQ(p.LabelText, QStringLiteral("label"));
        EXPECT_EQ(p.PointType, 7);
        EXPECT_EQ(p.SnapTypeAsString(), QStringLiteral("XZ"));
        EXPECT_EQ(p.Remark, QStringLiteral("remark"));
        EXPECT_FLOAT_EQ(p.ValueOffsetZ, version > 8 ? -2.25f : 0.0f);
        EXPECT_DOUBLE_EQ(p.ElevationSTD, version > 4 ? 0.25 : 0.001);
        EXPECT_DOUBLE_EQ(p.PointValue, version > 5 ? 42.5 : 0);
        EXPECT_DOUBLE_EQ(p.PointValueSTD, version > 5 ? 0.5 : 0);
        EXPECT_EQ(p.OriginType, version > 10 ? TThemeOrigin::porWellLayers : TThemeOrigin::porManually);
        EXPECT_EQ(p.Accepted, version <= 11);
        EXPECT_EQ(p.Uid == fixed, version > 13);
        EXPECT_FALSE(p.Uid.isNull());
        EXPECT_EQ(p.ImportDescription, version > 13 ? QStringLiteral("import") : QString());
        EXPECT_EQ(p.Author, version > 16 ? QStringLiteral("author") : QString());
        EXPECT_DOUBLE_EQ(p.EditDate, version > 16 ? 46000.5 : 0);
    }
}

TEST(XYZPointRecord, WrittenRecordReadsBackWhole)
{
    QTemporaryDir dir;
    TekXYZPoint a;
    a.IDStr = QStringLiteral("Æ-7");
    a.Easting = 700000.0625;
    a.Northing = 6200000.125;
    a.Elevation = -3.5;
    a.OrigElevation = -4.5f;
    a.ValueScaleX = 0.5f;
    a.ValueScaleY = 0.75f;
    a.ValueScaleZ = 2;
    a.ValueColor = 9;
    a.ValueOffsetZ = 1.25f;
    a.StartsNewLine = true;
    a.LabelText = QStringLiteral("lbl");
    a.PointType = 65535;
    a.Quality = 2;
    a.ElevationSTD = 0.125;
    a.SnapID = QStringLiteral("W1");
    a.SnapType = pstY;
    a.Remark = QStringLiteral("r");
    a.PointValue = 1e-7;
    a.PointValueSTD = 3;
    a.OriginType = TThemeOrigin::porExternalSampled;
    a.Accepted = false;
    a.ImportDescription = QStringLiteral("imp");
    a.Author = QStringLiteral("me");
    a.EditDate = 45000.25;
    const QString path = dir.filePath(QStringLiteral("w.kvdat"));
    {
        TekKvCacheFile cf(QStringLiteral("TekKvXYZPoints"));
        cf.SetFileNameFull(path);
        cf.StreamCreate();
        cf.WriteHeader();
        cf.WriteInt(1);
        a.SaveStream(&cf);
        cf.StreamFree();
    }
    const TekXYZPoint b = ReadOne(path);
    EXPECT_EQ(b.IDStr, a.IDStr);
    EXPECT_EQ(b.Easting, a.Easting);
    EXPECT_EQ(b.Northing, a.Northing);
    EXPECT_EQ(b.Elevation, a.Elevation);
    EXPECT_EQ(b.OrigElevation, a.OrigElevation);
    EXPECT_EQ(b.ValueScaleY, a.ValueScaleY);
    EXPECT_EQ(b.ValueOffsetZ, a.ValueOffsetZ);
    EXPECT_EQ(b.PointType, a.PointType);
    EXPECT_EQ(b.SnapType, a.SnapType);
    EXPECT_EQ(b.PointValue, a.PointValue);
    EXPECT_EQ(b.OriginType, a.OriginType);
    EXPECT_EQ(b.Accepted, a.Accepted);
    EXPECT_EQ(b.Uid, a.Uid);
    EXPECT_EQ(b.Author, a.Author);
    EXPECT_EQ(b.EditDate, a.EditDate);
}

TEST(XYZPointRecord, SetReadsVersionSixFileInVersionFiveLayout)
{
    kvtest::TAnswers answers;
    scenetest::SceneFixture fx;
    TekKvXYZPoints set;
    TekKvCacheFile *cf = set.CacheManager()->GetCacheFile(QString::fromLatin1(TekKvXYZPoints::CacheFileName), true);
    QByteArray bytes;
    TRawWriter w(bytes);
    w.Header(6, 2);
    w.Record(5, QStringLiteral("A"), 100);
    w.Record(5, QStringLiteral("B"), 200);
    WriteFile(cf->FileNameFull(), bytes);
    set.CacheManager()->SetVersionRead(1);
    set.LoadCache();
    ASSERT_EQ(set.PointCount(), 2);
    EXPECT_EQ(set.Point(1).IDStr, QStringLiteral("B"));
    EXPECT_EQ(set.Point(1).Easting, 200);
    EXPECT_DOUBLE_EQ(set.Point(1).ElevationSTD, 0.25);
    EXPECT_DOUBLE_EQ(set.Point(1).PointValue, 0);
}

// A point count that needs more bytes than the file holds is refused before
// anything is allocated for it (the count read from a damaged cache once asked
// for hundreds of gigabytes).
TEST(XYZPointRecord, SetRefusesPointCountBeyondTheFileSize)
{
    kvtest::TAnswers answers;
    scenetest::SceneFixture fx;
    for (const quint16 version : {quint16(5), quint16(6), quint16(11)}) {
        TekKvXYZPoints set;
        TekKvCacheFile *cf = set.CacheManager()->GetCacheFile(QString::fromLatin1(TekKvXYZPoints::CacheFileName), true);
        QByteArray bytes;
        TRawWriter w(bytes);
        w.Header(version, 2000000000);
        w.Record(5, QStringLiteral("A"), 100);
        WriteFile(cf->FileNameFull(), bytes);
        set.CacheManager()->SetVersionRead(1);
        EXPECT_THROW(set.LoadCache(), ECacheFileException) << version;
        EXPECT_EQ(set.PointCount(), 0) << version;
    }
}

TEST(XYZPointRecord, CopyLeavesIdentityAndLabelOfTheTarget)
{
    TekXYZPoint a, b;
    a.IDStr = QStringLiteral("a");
    a.LabelText = QStringLiteral("la");
    a.Easting = 5;
    a.Remark = QStringLiteral("x");
    b.IDStr = QStringLiteral("b");
    b.LabelText = QStringLiteral("lb");
    const QUuid uid = b.Uid;
    b.Copy(a);
    EXPECT_EQ(b.IDStr, QStringLiteral("b"));
    EXPECT_EQ(b.LabelText, QStringLiteral("lb"));
    EXPECT_EQ(b.Uid, uid);
    EXPECT_EQ(b.Easting, 5);
    EXPECT_EQ(b.Remark, QStringLiteral("x"));
    TekXYZPoint c;
    c.OriginType = TThemeOrigin::porImportPoints;
    EXPECT_EQ(c.OriginTypeAsString(), QString());
}

TEST(XYZPointRecord, NewPointsGetDistinctRandomUidsKeptAsBracedCapitals)
{
    QSet<QUuid> seen;
    for (int i = 0; i < 10000; ++i) {
        const TekXYZPoint p;
        ASSERT_EQ(p.Uid.version(), QUuid::Random);
        ASSERT_EQ(p.Uid.variant(), QUuid::DCE);
        seen.insert(p.Uid);
    }
    EXPECT_EQ(seen.size(), 10000);
    EXPECT_TRUE(TekXYZPoint(TekXYZPoint::TNoUid{}).Uid.isNull());

    // The cache holds the UID as the text older readers take.
    QTemporaryDir dir;
    const TekXYZPoint a;
    const QString path = dir.filePath(QStringLiteral("u.kvdat"));
    {
        TekKvCacheFile cf(QStringLiteral("TekKvXYZPoints"));
        cf.SetFileNameFull(path);
        cf.StreamCreate();
        cf.WriteHeader();
        cf.WriteInt(1);
        a.SaveStream(&cf);
        cf.StreamFree();
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains(a.Uid.toString(QUuid::WithBraces).toUpper().toLatin1()));
    EXPECT_EQ(ReadOne(path).Uid, a.Uid);
}
