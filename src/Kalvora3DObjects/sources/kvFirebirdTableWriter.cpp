/*
 * Turns data set rows into raw bytes on a file. Initialize opens the file; AppendRecord takes the
 * data set's current row and AppendRow a stored row by number. Both pick an AppendInteger or
 * AppendFloat method by field type, and these pass their bytes to write, which raises when no file
 * is open or fewer bytes are written than asked. The type switches and FieldWidth must agree, or
 * RecordSize no longer matches what lands in the file.
 */
#include "kvFirebirdTableWriter.h"

#include "dataset/kvClientDataSet.h"
#include "dataset/kvDataSet.h"
#include "kvSource.h"

#include <QtEndian>

#include <cstring>

void TekFirebirdTableWriter::Initialize(const QString &AFileName)
{
    // A file still open from an earlier call is closed first. Finalize leaves the record count as
    // it was, so RecordCount can still be asked after closing; it restarts only once the new file
    // is open.
    Finalize();
    auto f = std::make_unique<QFile>(AFileName);
    if (!f->open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw ESourceError(QStringLiteral("Cannot create file %1: %2").arg(AFileName, f->errorString()));
    FFileStream = std::move(f);
    FRecordCount = 0;
}

void TekFirebirdTableWriter::Finalize()
{
    if (FFileStream) {
        FFileStream->close();
        FFileStream.reset();
    }
}

void TekFirebirdTableWriter::write(const void *AData, int ASize)
{
    if (!FFileStream)
        throw ESourceError(QStringLiteral("No external table file is open"));
    if (FFileStream->write(static_cast<const char *>(AData), ASize) != ASize)
        throw ESourceError(
            QStringLiteral("Writing %1 failed: %2").arg(FFileStream->fileName(), FFileStream->errorString()));
}

void TekFirebirdTableWriter::AppendInteger1(qint64 AValue)
{
    // The cast keeps the low 8 bits, so signed and unsigned fields share this method: -1 and 255
    // both give the byte FF. The wider integer methods work the same way; a value too large for
    // its width loses its high bits.
    const quint8 v = quint8(AValue);
    write(&v, 1);
}

void TekFirebirdTableWriter::AppendInteger2(qint64 AValue)
{
    const quint16 v = qToLittleEndian(quint16(AValue));
    write(&v, 2);
}

void TekFirebirdTableWriter::AppendInteger4(qint64 AValue)
{
    const quint32 v = qToLittleEndian(quint32(AValue));
    write(&v, 4);
}

void TekFirebirdTableWriter::AppendInteger8(qint64 AValue)
{
    const quint64 v = qToLittleEndian(quint64(AValue));
    write(&v, 8);
}

void TekFirebirdTableWriter::AppendFloat4(double AValue)
{
    const float f = float(AValue);
    quint32 bits;
    // The bit pattern is copied into an integer because the byte order is set on integers, not on
    // floating-point values.
    std::memcpy(&bits, &f, 4);
    bits = qToLittleEndian(bits);
    write(&bits, 4);
}

void TekFirebirdTableWriter::AppendFloat8(double AValue)
{
    quint64 bits;
    std::memcpy(&bits, &AValue, 8);
    bits = qToLittleEndian(bits);
    write(&bits, 8);
}

int TekFirebirdTableWriter::FieldWidth(TFieldType t)
{
    switch (t) {
    case TFieldType::ftShortint:
    case TFieldType::ftByte: return 1;
    case TFieldType::ftSmallint:
    case TFieldType::ftWord: return 2;
    case TFieldType::ftInteger:
    case TFieldType::ftLongWord:
    case TFieldType::ftSingle: return 4;
    case TFieldType::ftLargeint:
    case TFieldType::ftFloat: return 8;
    // A width of 0 pairs with the default branches below, which write nothing; a type added there
    // needs its width here too.
    default: return 0;
    }
}

int TekFirebirdTableWriter::RecordSize(const TDataSet &ADataSet)
{
    int n = 0;
    // For example, an ftInteger, an ftSmallint and an ftFloat field give 4 + 2 + 8 = 14 bytes.
    for (const TFieldDef &d : ADataSet.FieldDefs())
        n += FieldWidth(d.DataType);
    return n;
}

void TekFirebirdTableWriter::AppendRecord(TDataSet &ADataSet)
{
    // The data set's current values are its new values (edited rows show
    // their edits); a null reads as zero.
    for (int i = 0; i < ADataSet.FieldCount(); ++i) {
        const TFieldType t = ADataSet.FieldType(i);
        const bool isNull = ADataSet.IsNull(i);
        switch (t) {
        case TFieldType::ftShortint:
        case TFieldType::ftByte: AppendInteger1(isNull ? 0 : ADataSet.AsLargeInt(i)); break;
        case TFieldType::ftSmallint:
        case TFieldType::ftWord: AppendInteger2(isNull ? 0 : ADataSet.AsLargeInt(i)); break;
        case TFieldType::ftInteger:
        case TFieldType::ftLongWord: AppendInteger4(isNull ? 0 : ADataSet.AsLargeInt(i)); break;
        case TFieldType::ftLargeint: AppendInteger8(isNull ? 0 : ADataSet.AsLargeInt(i)); break;
        case TFieldType::ftSingle: AppendFloat4(isNull ? 0.0 : ADataSet.AsFloat(i)); break;
        case TFieldType::ftFloat: AppendFloat8(isNull ? 0.0 : ADataSet.AsFloat(i)); break;
        default: break;
        }
    }
    ++FRecordCount;
}

void TekFirebirdTableWriter::AppendRow(const TClientDataSet &ADataSet, std::uint32_t ARow,
                                       const std::vector<int> &AFields)
{
    // The record takes RecordSize bytes only when AFields names each writable field once; a subset
    // makes it shorter, and the file's reader must expect the same order.
    for (const int i : AFields) {
        const QVariant v = ADataSet.RowValue(ARow, i);
        const bool isNull = v.isNull();
        switch (ADataSet.FieldType(i)) {
        case TFieldType::ftShortint:
        case TFieldType::ftByte: AppendInteger1(isNull ? 0 : v.toLongLong()); break;
        case TFieldType::ftSmallint:
        case TFieldType::ftWord: AppendInteger2(isNull ? 0 : v.toLongLong()); break;
        case TFieldType::ftInteger:
        case TFieldType::ftLongWord: AppendInteger4(isNull ? 0 : v.toLongLong()); break;
        case TFieldType::ftLargeint: AppendInteger8(isNull ? 0 : v.toLongLong()); break;
        case TFieldType::ftSingle: AppendFloat4(isNull ? 0.0 : v.toDouble()); break;
        case TFieldType::ftFloat: AppendFloat8(isNull ? 0.0 : v.toDouble()); break;
        default: break;
        }
    }
    ++FRecordCount;
}
