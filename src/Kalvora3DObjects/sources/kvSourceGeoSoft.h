#pragma once
// Sources on files that are converted when they are opened:
// - GeoSoft XYZ text (survey lines, well layers, 1D model layers, logs) and
//   ERT XYZ text (resistivity points) into a database with one table
//   "Table1", read as any database source;
// - DXF drawings into an OBJ mesh by the mesh converter program, which the
//   freeform-file dataset loads.
// The converted forms live in the conversion folder (kvConvertedFiles.h).
#include "kvSourceADO.h"

#include <QString>
#include <QStringList>

class TekKvSourceGeoSoft : public TekKvSourceADO
{
public:
    TekKvSourceGeoSoft();
    QString ClassName() const override { return QStringLiteral("TekKvSourceGeoSoft"); }

    QString TableName() const { return QStringLiteral("Table1"); }
    QString DBFileName() const;
    // The column names of the converted table, in order.
    const QStringList &HeaderSL() const { return FHeaderSL; }

    QString GetConnectionString() const override;
    void SetSource(const QString &AValue) override;
    void SetOpen(bool AValue) override;
    bool ShowEditor() override { return true; }
    bool ShowEditor(const TekKvSourceSubTypeSet &) override { return true; }

    // The index column of the subtype's table ("MODEL_INDEX", "LAYER_INDEX");
    // empty for subtypes that are never converted.
    QString IndexColumn() const;

protected:
    void SetupConnection(TSqlConnection &AConnection, bool AReadOnly) override;
    QString ConnectFailureHint() const override;

private:
    bool ConvertLineData(const QString &ADatabase);
    bool ConvertWellLayers(const QString &ADatabase);
    void ReadHeaderFromDatabase(const QString &ADatabase);

    QStringList FHeaderSL;
};

class TekKvSourceERTXYZ : public TekKvSourceADO
{
public:
    TekKvSourceERTXYZ();
    QString ClassName() const override { return QStringLiteral("TekKvSourceERTXYZ"); }

    QString TableName() const { return QStringLiteral("Table1"); }
    QString DBFileName() const;

    QString GetConnectionString() const override;
    void SetSource(const QString &AValue) override;
    void SetOpen(bool AValue) override;
    bool ShowEditor() override { return ShowEditor(DefaultSourceSubTypeSet()); }
    bool ShowEditor(const TekKvSourceSubTypeSet &) override;

protected:
    void SetupConnection(TSqlConnection &AConnection, bool AReadOnly) override;
    QString ConnectFailureHint() const override;

private:
    bool Convert(const QString &ADatabase);
};

class TekKvSourceDXF : public TekKvSource
{
public:
    TekKvSourceDXF();
    QString ClassName() const override { return QStringLiteral("TekKvSourceDXF"); }

    // The converted mesh (empty when the DXF file is missing).
    QString OBJFileName() const;
    void SetOpen(bool AValue) override;
    // Receives each output line of the converter (ignored).
    void ConversionDXF(const QString &AText);

    // The mesh converter (default: "meshconv" in the program folder).
    static void SetMeshConverter(const QString &APath);
    static QString MeshConverter();

private:
    bool Convert(const QString &AObjFile);
    bool FConversionBool = false;
};
