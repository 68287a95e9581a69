#pragma once
// Writes records of a data set as the fixed-width binary file of a Firebird
// external table: per record the fields' values in field order, each in its
// type's width, little-endian, with no header, padding or terminator. Fields
// of other types contribute nothing.
#include <QFile>
#include <QString>

#include <memory>

class TDataSet;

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
    // Bytes a record of the data set takes.
    static int RecordSize(const TDataSet &ADataSet);

private:
    void write(const void *AData, int ASize);

    std::unique_ptr<QFile> FFileStream;
    int FRecordCount = 0;
};
