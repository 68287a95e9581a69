// The fixed-width record file of Firebird external tables.
#include "TestUtils.h"
#include "dataset/kvClientDataSet.h"
#include "kvErrors.h"
#include "kvFirebirdTableWriter.h"

#include <QTemporaryDir>
#include <QtEndian>

#include <cstring>

#include <gtest/gtest.h>

namespace {

// Writes a data set of two records through TekFirebirdTableWriter and checks the bytes of the
// file. Each field takes a fixed width in the order of its definition, little-endian and without
// separators, and the string field is left out, so a reader finds a value by its offset alone.
TEST(FirebirdTableWriter, RecordsAreFieldsInTheirWidths)
{
    TClientDataSet ds;
    ds.SetFieldDefs({{"ID", TFieldType::ftInteger},
                     {"X", TFieldType::ftFloat},
                     {"Y", TFieldType::ftFloat},
                     {"Z", TFieldType::ftFloat},
                     {"NAME", TFieldType::ftString},
                     {"S", TFieldType::ftSmallint},
                     {"F", TFieldType::ftSingle},
                     {"B", TFieldType::ftByte},
                     {"L", TFieldType::ftLargeint}});
    ds.CreateDataSet();
    ds.Append();
    ds.SetValue("ID", 7);
    ds.SetValue("X", 1.5);
    ds.SetValue("Y", -2.25);
    ds.SetValue("Z", 1e10);
    ds.SetValue("NAME", "skipped");
    ds.SetValue("S", -2);
    ds.SetValue("F", 0.5);
    ds.SetValue("B", 200);
    ds.SetValue("L", qint64(1) << 40);
    ds.Post();
    ds.Append();
    ds.SetValue("X", 3.0); // ID stays null
    ds.Post();
    EXPECT_EQ(TekFirebirdTableWriter::RecordSize(ds), 4 + 8 + 8 + 8 + 2 + 4 + 1 + 8);

    QTemporaryDir dir;
    const QString file = dir.filePath("voxels.dat");
    // Older content, longer than the 86 bytes to come: the size check fails unless the file is
    // started anew.
    kvtest::writeFile(file, QByteArray(100, 'x'));
    TekFirebirdTableWriter w;
    w.Initialize(file);
    for (ds.First(); !ds.Eof(); ds.Next())
        w.AppendRecord(ds);
    EXPECT_EQ(w.Filename(), file);
    EXPECT_EQ(w.RecordCount(), 2);
    w.Finalize();
    const QByteArray b = kvtest::readFile(file);
    ASSERT_EQ(b.size(), 2 * 43);
    // Offsets in a record: ID 0, X 4, Y 12, Z 20, S 28, F 30, B 34, L 35; the next record starts
    // at 43.
    auto f64 = [&](int at) {
        double d;
        const quint64 v = qFromLittleEndian<quint64>(b.constData() + at);
        std::memcpy(&d, &v, 8);
        return d;
    };
    EXPECT_EQ(qFromLittleEndian<qint32>(b.constData()), 7);
    EXPECT_EQ(f64(4), 1.5);
    EXPECT_EQ(f64(12), -2.25);
    EXPECT_EQ(f64(20), 1e10);
    EXPECT_EQ(qFromLittleEndian<qint16>(b.constData() + 28), -2);
    EXPECT_EQ(quint8(b[34]), 200);
    EXPECT_EQ(qFromLittleEndian<qint64>(b.constData() + 35), qint64(1) << 40);
    // The null is written as zeros in full width, so in the file it looks the same as a 0.
    EXPECT_EQ(b.mid(43, 4), QByteArray(4, '\0')); // a null integer
    EXPECT_EQ(f64(47), 3.0);
    // After Finalize the writer takes no more data.
    EXPECT_THROW(w.AppendInteger4(1), kv::EKvError);
}

} // namespace
