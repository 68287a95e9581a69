#pragma once
// A well-log file in the LAS 2.0 text format (unwrapped) as a table: the
// well name and coordinates of the ~Well section and one column per curve of
// the ~Curve section, one row per line of the ~A data section. The file is
// converted into a semicolon-separated file once (kvConvertedFiles.h) and
// read as a delimited-text table named after that file.
#include "kvSourceADO.h"

#include <QString>
#include <QStringList>

// A LAS file that lacks what a well needs (its position or its NULL value);
// the message names what is missing and how to add it.
class ELasWellSectionError : public ESourceError
{
public:
    using ESourceError::ESourceError;
};

class TekKvSourceLAS : public TekKvSourceADO
{
public:
    TekKvSourceLAS();
    ~TekKvSourceLAS() override;
    QString ClassName() const override { return QStringLiteral("TekKvSourceLAS"); }

    // The converted file (empty when the LAS file is missing).
    QString CSVFileName() const;
    // The table of the converted file (its file name).
    QString CSVTableName() const;
    const QStringList &HeaderSL() const { return FHeaderSL; }
    QString DepthCol() const { return FDataCols.isEmpty() ? QString() : FDataCols.first(); }
    const QStringList &DataCols() const { return FDataCols; }
    QString Well() const { return FWell; }
    QString X() const { return FX; }
    QString Y() const { return FY; }
    QString Null() const { return FNull; }

    QString GetConnectionString() const override;
    void SetSource(const QString &AValue) override;
    // Raises ELasWellSectionError when the ~Well section lacks X, Y or NULL,
    // ESourceError("Error reading LAS file") when the file cannot be read.
    void SetOpen(bool AValue) override;
    bool ShowEditor() override { return runRegisteredEditor(DefaultSourceSubTypeSet()); }

    // The value of a ~Well line: the data field between the unit (written
    // right after the period) and the colon, trimmed.
    static QString WellLineValue(const QString &ALine);

protected:
    void SetupConnection(TSqlConnection &AConnection, bool AReadOnly) override;

private:
    bool ReadFile();
    bool ReadWellSection(const QStringList &ALines, qsizetype &AIndex);
    QString MissingWellValuesMessage(bool ANoX, bool ANoY, bool ANoNull) const;
    bool ReadCurveSection(const QStringList &ALines, qsizetype &AIndex);
    bool ConvertDataSection(const QStringList &ALines, qsizetype AIndex);

    QStringList FHeaderSL;
    QStringList FDataCols;
    QString FWell = QStringLiteral("Well");
    QString FX = QStringLiteral("X");
    QString FY = QStringLiteral("Y");
    QString FNull;
    // What the last read found missing in the ~Well section (empty: nothing).
    QString FWellSectionError;
};
