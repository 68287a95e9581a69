#pragma once
// Writes records of a data set as the fixed-width binary file of a Firebird
// external table: per record the fields' values in field order, each in its
// type's width, little-endian, with no header, padding or terminator. Fields
// of other types contribute nothing.
#include "dataset/kvDataSet.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class TClientDataSet;

class TekFirebirdTableWriter
{
public:
    TekFirebirdTableWriter() = default;
    ~TekFirebirdTableWriter() { Finalize(); }

    QString Filename() const { return FFileStream ? FFileStream->fileName() : QString(); }
    int RecordCount() const { return FRecordCount; }

    // Creates the file (an existing one is emptied); raises on failure.
    void Initialize(const QString &AFileName);
    void Finalize();

    void AppendInteger1(qint64 AValue);
    void AppendInteger2(qint64 AValue);
    void AppendInteger4(qint64 AValue);
    void AppendInteger8(qint64 AValue);
    void AppendFloat4(double AValue);
    void AppendFloat8(double AValue);
    // The current record; a changed field gives its new value (its current
    // value when the new one is null), a null gives zero bytes.
    void AppendRecord(TDataSet &ADataSet);
    // One stored row of a client data set (a changed row with its new
    // values), the fields given in that order; a null gives zero bytes.
    void AppendRow(const TClientDataSet &ADataSet, std::uint32_t ARow, const std::vector<int> &AFields);
    // Bytes a record of the data set takes.
    static int RecordSize(const TDataSet &ADataSet);
    // Bytes a value of the field type takes (0: not written).
    static int FieldWidth(TFieldType AType);

private:
    void write(const void *AData, int ASize);

    std::unique_ptr<QFile> FFileStream;
    int FRecordCount = 0;
};
