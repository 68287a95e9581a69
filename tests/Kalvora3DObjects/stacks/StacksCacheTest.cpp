// Stacks and wells caches: a round trip compares equal; records written by
// older versions (byte layouts built here by hand) read with the fields their
// version has; counts that do not fit the file are refused.
#include "kvCacheFile.h"
#include "kvWells.h"

#include <QDataStream>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A little-endian writer of the cache primitives.
struct Bytes
{
    QByteArray Data;
    QDataStream S{&Data, QIODevice::WriteOnly};
    Bytes()
    {
        S.setByteOrder(QDataStream::LittleEndian);
        S.setFloatingPointPrecision(QDataStream::SinglePrecision);
    }
    void Str(const QByteArray &s)
    {
        S << quint16(s.size());
        S.writeRawData(s.constData(), int(s.size()));
    }
    void Wor(quint16 v) { S << v; }
    void Int(qint32 v) { S << v; }
    void Boo(bool v) { S << quint8(v ? 1 : 0); }
    void Sin(float v) { S << v; }
    void Dbl(double v)
    {
        S.setFloatingPointPrecision(QDataStream::DoublePrecision);
        S << v;
        S.setFloatingPointPrecision(QDataStream::SinglePrecision);
    }
};

// One well of one layer and one screen and one water level, as a cache of
// that version writes it.
QByteArray LegacyWellsFile(int v, int count = 1)
{
    Bytes b;
    b.S.writeRawData("KvDAT", 5);
    b.Wor(quint16(v));
    b.Str("TekKvWells");
    b.Int(count);
    b.Str("W 1");
    if (v <= 3) {
        b.Sin(512000.5f);
        b.Sin(6100000.0f);
    } else {
        b.Dbl(512000.25);
        b.Dbl(6100000.75);
    }
    b.Sin(12.5f);
    if (v > 8)
        b.Int(0);
    b.Str("W1");
    b.Sin(12.5f);
    b.Boo(true);
    b.Str("old remark");
    b.Boo(false);
    if (v > 2)
        b.Boo(true); // hide labels
    if (v > 5) {
        b.Sin(45);
        b.Sin(3);
    }
    b.Wor(1);
    b.Wor(1);
    b.Sin(0);
    b.Sin(8);
    b.Boo(false);
    b.Int(0x00FF00);
    b.Str("ML");
    b.Wor(1); // screens
    b.Wor(2);
    b.Sin(4);
    b.Sin(6);
    if (v > 14)
        b.Str("Bottom: 2 below top");
    if (v > 15)
        b.Wor(3);
    b.Wor(1); // water levels
    b.Sin(9);
    b.Sin(3.5f);
    b.Dbl(45000.5);
    b.Wor(2);
    if (v > 14) {
        b.Str("V");
        b.Dbl(40000);
    }
    return b.Data;
}

class WellsCache : public ::testing::Test
{
protected:
    TekKvCacheFile *FileWith(const QByteArray &data)
    {
        const QString path = dir.filePath("wells.kvdat");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
        f.close();
        file = std::make_unique<TekKvCacheFile>(QStringLiteral("TekKvWells"));
        file->SetFileNameFull(path);
        file->StreamOpen();
        file->ReadHeader();
        return file.get();
    }
    QTemporaryDir dir;
    std::unique_ptr<TekKvCacheFile> file;
};

TEST_F(WellsCache, EveryVersionGateReads)
{
    for (int v : {2, 3, 5, 9, 13, 14, 15, 18}) {
        TekKvWells wells;
        wells.LoadStacksStream(FileWith(LegacyWellsFile(v)));
        ASSERT_EQ(wells.StackCount(), 1) << v;
        const TekKvWell *w = wells.Well(0);
        EXPECT_EQ(w->IDStr(), "W 1") << v;
        EXPECT_DOUBLE_EQ(w->Easting(), v <= 3 ? 512000.5 : 512000.25) << v;
        EXPECT_EQ(w->HideLabels(), v > 2) << v;
        EXPECT_EQ(w->IncDirection(), v > 5 ? 45.0f : 0.0f) << v;
        EXPECT_TRUE(w->Disabled()) << v;
        ASSERT_EQ(w->CylinderLayerInfos()->Count(), 1) << v;
        EXPECT_EQ(static_cast<const TekKvCylinderLayerWellInfo *>(w->CylinderLayerInfos()->Items(0))->Code, "ML");
        ASSERT_EQ(w->FilterInfos().size(), 1u) << v;
        EXPECT_EQ(w->FilterInfos()[0].DefaultsUsed, v > 14 ? "Bottom: 2 below top" : "") << v;
        EXPECT_EQ(w->FilterInfos()[0].IntakeNumber, v > 15 ? 3 : 1) << v;
        ASSERT_EQ(w->WaterLevelInfos().size(), 1u) << v;
        EXPECT_EQ(w->WaterLevelInfos()[0].DateTime, 45000.5) << v;
        EXPECT_EQ(w->Purpose(), v > 14 ? "V" : "") << v;
        EXPECT_EQ(w->DrillDate(), v > 14 ? 40000 : 0) << v;
    }
}

TEST_F(WellsCache, CountsThatDoNotFitTheFileAreRefused)
{
    TekKvWells wells;
    EXPECT_THROW(wells.LoadStacksStream(FileWith(LegacyWellsFile(18, 2000000000))), ECacheFileException);
    EXPECT_EQ(wells.StackCount(), 0);
    EXPECT_THROW(wells.LoadStacksStream(FileWith(LegacyWellsFile(18, -1))), ECacheFileException);
    // A layer count beyond the file's end.
    QByteArray data = LegacyWellsFile(18);
    const int layerCountAt = data.indexOf(QByteArray("old remark")) + 10 + 1 + 1 + 8;
    data[layerCountAt] = char(0xFF);
    data[layerCountAt + 1] = char(0xFF);
    TekKvWells w2;
    EXPECT_THROW(w2.LoadStacksStream(FileWith(data)), ECacheFileException);
    // A truncated record raises the read error.
    TekKvWells w3;
    EXPECT_THROW(w3.LoadStacksStream(FileWith(LegacyWellsFile(18).left(60))), ECacheFileException);
}

TEST_F(WellsCache, RoundTripComparesEqual)
{
    TekKvWells a;
    a.LoadStacksStream(FileWith(LegacyWellsFile(18)));
    const QString path = dir.filePath("again.kvdat");
    {
        TekKvCacheFile out(QStringLiteral("TekKvWells"));
        out.SetFileNameFull(path);
        out.StreamCreate();
        out.WriteHeader();
        a.SaveStacksStream(&out);
        out.StreamFree();
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), LegacyWellsFile(18)) << "byte for byte what the current version writes";
}

} // namespace
