#pragma once
// Where the values of a 1D model position lie in its source:
// - the field map names the columns of a layer table (one row per layer of
//   a model position);
// - the layer column map numbers the columns of a GeoSoft layer file or
//   database (one row per position, a top, a value and optionally a bottom
//   column per layer);
// - the data column map numbers the columns of a GeoSoft raw-data file (one
//   row per measurement, one column per data value with its gate time).
// Column maps count from 0 in the order of the file's header line, whose
// names they keep. Each map keeps itself in a child node of the dataset's
// XML node.
#include "qmMath.h"

#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QStringList>

class TekKvDatasetWellsLayerFieldInfo;

class TekKvDatasetODVLayerFieldInfo
{
public:
    QString FieldNamePrimaryKey;
    QString FieldNameLayerKey;
    QString FieldNameGroupKey;
    QString FieldNameXPosition;
    QString FieldNameYPosition;
    QString FieldNameElevation;
    QString FieldNameLayerTop;
    QString FieldNameLayerBottom;
    QString FieldNameLayerValue;
    bool IsAttributeWell = false;

    // Any column but the group column is named.
    bool HasValues() const;
    bool HasGrouping() const { return !FieldNameGroupKey.trimmed().isEmpty(); }

    // Copies the nine names (not IsAttributeWell).
    void Assign(const TekKvDatasetODVLayerFieldInfo *ASource);
    // The well layer map's names of the same meaning; the rock symbol becomes
    // the value column; the group column stays.
    void AssignFromWellLayerFieldInfo(const TekKvDatasetWellsLayerFieldInfo *ASource);
    void SaveXML(QDomDocument &Doc, QDomElement &ParentNode, const QString &NodeName) const;
    void LoadXML(const QDomDocument &Doc, const QDomElement &ParentNode, const QString &NodeName, QChar DecimalSep);
};

class TekKvDatasetODVLayerColumnInfo
{
public:
    int ColIndexKey = 0;
    int ColModelKey = 0;
    int ColXPosition = -1;
    int ColYPosition = -1;
    int ColElevation = -1;
    int ColGroupKey = -1;
    QString ColDOILayer;
    bool IsDepths = true;
    int NoLayers = -1;
    bool UseLayerBottoms = false;
    bool UseDOI = false;
    bool DOIZisDepth = false;
    QStringList HeaderSL;

    const TArrayOfInteger &ColLayerTopArray() const { return FColLayerTopArray; }
    void SetColLayerTopArray(const TArrayOfInteger &AValue) { FColLayerTopArray = AValue; }
    const TArrayOfInteger &ColLayerBottomArray() const { return FColLayerBottomArray; }
    void SetColLayerBottomArray(const TArrayOfInteger &AValue) { FColLayerBottomArray = AValue; }
    const TArrayOfInteger &ColLayerValueArray() const { return FColLayerValueArray; }
    void SetColLayerValueArray(const TArrayOfInteger &AValue) { FColLayerValueArray = AValue; }

    bool HasValues() const;
    bool HasGrouping() const { return ColGroupKey != -1; }
    bool HasElevation() const { return ColElevation != -1; }
    int NextTop() const { return GetColumnStep(FColLayerTopArray); }
    int NextBottom() const { return GetColumnStep(FColLayerBottomArray); }
    int NextValue() const { return GetColumnStep(FColLayerValueArray); }
    // -1 unless the map has values and the array two entries or more.
    int GetColumnStep(const TArrayOfInteger &AArray) const;
    // The header name of a column; raises EListError outside the header.
    QString GetFieldName(int AColumn) const;

    void SaveXML(QDomDocument &Doc, QDomElement &ParentNode, const QString &NodeName) const;
    void LoadXML(const QDomDocument &Doc, const QDomElement &ParentNode, const QString &NodeName, QChar DecimalSep);

private:
    TArrayOfInteger FColLayerTopArray;
    TArrayOfInteger FColLayerBottomArray;
    TArrayOfInteger FColLayerValueArray;
};

class TekKvDatasetODVDataColumnInfo
{
public:
    int ColModelKey = -1;
    int ColXPosition = -1;
    int ColYPosition = -1;
    QString TimeFile;
    int TotalNoData = -1;
    int NoData1 = -1;
    int NoData2 = -1;
    int NoData3 = -1;
    int NoData4 = -1;
    int NoData5 = -1;
    QStringList HeaderSL;
    QString DataUnit;

    const TArrayOfInteger &ColDataArray() const { return FColDataArray; }
    void SetColDataArray(const TArrayOfInteger &AValue) { FColDataArray = AValue; }
    const TArrayOfDouble &TimeArray() const { return FTimeArray; }
    void SetTimeArray(const TArrayOfDouble &AValue) { FTimeArray = AValue; }

    bool HasValues() const;
    QString GetFieldName(int AColumn) const;
    void Assign(const TekKvDatasetODVDataColumnInfo *ASource);
    // Gate times are written with "." whatever the locale.
    void SaveXML(QDomDocument &Doc, QDomElement &ParentNode, const QString &NodeName) const;
    // Gate times are read with "." (a "," of older files is taken as well).
    void LoadXML(const QDomDocument &Doc, const QDomElement &ParentNode, const QString &NodeName, QChar DecimalSep);

private:
    TArrayOfInteger FColDataArray;
    TArrayOfDouble FTimeArray;
};
