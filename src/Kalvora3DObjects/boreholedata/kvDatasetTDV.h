#pragma once
// The 2D model dataset: resistivity sections along profiles, each model a
// grid of cells with a distance along the profile, a depth, a value and a
// position. It reads the cell table of a geophysics database in the national
// schema (whole models that have a cell in the extent, chosen by a
// sub-select), or a cell table of the user's own layout named by a field map,
// whose profile positions may come from a second table.
//
// Table and column names from the project are checked against the source's
// catalogue and quoted; model ids are bound; the user's condition text must
// be one condition.
#include "kvDataset.h"
#include "kvSqlConnection.h"

#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>

class TDataSet;
class TqmCoords;
class TekKvSubSourceInfo;

enum class TekKvSourceModeTDV { smtNone, smtGerda, smtTabular };

class TekKvDatasetTDVFieldInfo
{
public:
    QString FieldNameTable;
    QString FieldNameID;
    QString FieldNameDistance;
    QString FieldNameX;
    QString FieldNameY;
    QString FieldNameValue;
    QString FieldNameDepth;
    QString FieldNameZ;
    bool UseProfileCoords = false;

    bool HasID() const { return !FieldNameID.isEmpty(); }
    bool HasUTMs() const { return !FieldNameX.isEmpty() && !FieldNameY.isEmpty(); }
    bool TDVHasElevation() const { return !FieldNameZ.isEmpty(); }
    bool HasTableName() const { return !FieldNameTable.isEmpty(); }
    bool HasValues() const;
    void Assign(const TekKvDatasetTDVFieldInfo *ASource);
    void SaveXML(QDomDocument &Doc, QDomElement &ParentNode, const QString &NodeName) const;
    void LoadXML(const QDomDocument &Doc, const QDomElement &ParentNode, const QString &NodeName);
};

class TekKvDatasetTDVProfileFieldInfo
{
public:
    QString FieldNameTable;
    QString FieldNameID;
    QString FieldNameX;
    QString FieldNameY;

    bool HasID() const { return !FieldNameID.isEmpty(); }
    bool HasTableName() const { return !FieldNameTable.isEmpty(); }
    bool HasValues() const { return !FieldNameX.isEmpty() && !FieldNameY.isEmpty(); }
    void Assign(const TekKvDatasetTDVProfileFieldInfo *ASource);
    void SaveXML(QDomDocument &Doc, QDomElement &ParentNode, const QString &NodeName) const;
    void LoadXML(const QDomDocument &Doc, const QDomElement &ParentNode, const QString &NodeName);
};

// Positions grouped by model id (the map owns the lists).
using TekTDVGroups = std::map<QString, std::unique_ptr<TqmCoords>>;

class TekKvDatasetTDV : public TekKvDataset
{
public:
    TekKvDatasetTDV();
    ~TekKvDatasetTDV() override;
    QString ClassName() const override { return QStringLiteral("TekKvDatasetTDV"); }

    QString SQLWhere;
    int ModelCount = 0;
    TekKvDatasetTDVFieldInfo *DatasetTDVFieldInfo() const { return FFieldInfo.get(); }
    TekKvDatasetTDVProfileFieldInfo *DatasetTDVProfileFieldInfo() const { return FProfileFieldInfo.get(); }
    TekKvSubSourceInfo *SourceInfoProfiles() const { return FSourceInfoProfiles.get(); }
    static QString Abs_Depth_Field() { return QStringLiteral("Abs_Depth"); }
    // Two depths within this distance are one row of cells.
    static constexpr double DepthTolerance = 0.01;

    TekKvSourceModeTDV SourceMode() const;
    static TekKvSourceModeTDV SourceModeOf(TekKvSourceSubType ASubType);

    void Assign(const TekKvDataset *Other) override;
    bool GetConfigEditorEnabled() const override;
    QString GetInfoString() const override;
    TekKvMapDataType GetMapDataType() const override { return TekKvMapDataType::mdtPoints; }
    void SaveXML(QDomDocument &Doc, QDomElement &DatasetNode) override;
    void LoadXML(const QDomDocument &Doc, const QDomElement &DatasetNode, QChar DecimalSep) override;
    void UpdateMetaData() override;
    std::unique_ptr<TqmCoords> GetData_Points() override;
    bool GetSourceInUse(const QString &ASourceName) const override;

    std::unique_ptr<TDataSet> GetData();
    std::unique_ptr<TDataSet> GetData(const TqmExtent &AExtent, const QString &ASQLWhere);
    TekKvSource *GetSource_Profiles() const;
    std::unique_ptr<TDataSet> GetData_Profiles(const QString &AModelID);
    std::unique_ptr<TqmCoords> GetData_ProfileCoords(const QString &AModelID);
    std::unique_ptr<TDataSet> GetData_Heigths(const QString &AModelID);
    std::unique_ptr<TDataSet> GetData_Widths(const QString &AModelID, double AHeight);
    // The shallowest row of cells of each model; AMaxDepth is the deepest
    // absolute depth of the cells read.
    std::unique_ptr<TekTDVGroups> GetData_Points_Grouped(double &AMaxElevation, double &AMinElevation,
                                                         double &AMaxDepth);
    // Profile positions per model id; the bounds are set to 0.
    std::unique_ptr<TekTDVGroups> GetDate_Points_Profiles(double &AMaxElevation, double &AMinElevation,
                                                          double &AMaxDepth);
    QStringList PreviewSQLLines(const TqmExtent &AExtent, const QString &ASQLWhere);

    // ---- statements (names as given; reads pass checked names) ----
    TSqlParams SQLParams;
    void GenerateSQL_Models(const TekKvSource *ASource, QStringList &ASQL, const TqmExtent &AExtent);
    void GenerateSQL(const TekKvSource *ASource, QStringList &ASQL, const TqmExtent &AExtent, const QString &AWhere);
    void GenerateSQLCSV(const TekKvSource *ASource, QStringList &ASQL, const TqmExtent &AExtent, const QString &AWhere,
                        const TekKvDatasetTDVFieldInfo &AMap);
    QString GenerateSQL_MinMaxXY(const QString &AWhere);
    QString GenerateSQL_MinMaxXYTabular(const TekKvSource *ASource, const QString &AWhere,
                                        const TekKvDatasetTDVFieldInfo &AMap);
    void GenrateSQL_Heights(const TekKvSource *ASource, QStringList &ASQL, const QString &AModelID,
                            const TekKvDatasetTDVFieldInfo &AMap);
    void GenrateSQL_Widths(const TekKvSource *ASource, QStringList &ASQL, const QString &AModelID, double ADepth,
                           const TekKvDatasetTDVFieldInfo &AMap);
    void GenerateSQL_Profiles(const TekKvSource *ASource, QStringList &ASQL, const QString &AModelID,
                              const TekKvDatasetTDVProfileFieldInfo &AMap);

    // A GERDA database served by the cloud data service: the cells come from
    // its named statements, not from SQL text.
    static bool IsCloudGerda(const TekKvSource *ASource);

private:
    std::unique_ptr<TSqlQuery> RunLines(TekKvSource *ASource, const QStringList &ASQL);
    // The cells of the models in the extent from the service, as GetData's
    // GERDA statement selects them locally.
    std::unique_ptr<TDataSet> ReadCloudCells(TekKvSource *ASource, const TqmExtent &AExtent, const QString &AWhere);
    // The cell map with its table and columns checked and quoted.
    TekKvDatasetTDVFieldInfo CheckedMap(TekKvSource *ASource) const;
    TekKvDatasetTDVProfileFieldInfo CheckedProfileMap(TekKvSource *ASource) const;
    bool ReadsTabular(const TekKvSource *ASource) const;
    void UpdateModelCounts(TDataSet *AData, bool ATabular);
    std::unique_ptr<TqmCoords> GetPointsGerda(TDataSet *AData) const;
    std::unique_ptr<TqmCoords> GetPointsTabular(TDataSet *AData) const;
    std::unique_ptr<TqmCoords> GetPointsProfile(TDataSet *AData) const;

    std::unique_ptr<TekKvDatasetTDVFieldInfo> FFieldInfo;
    std::unique_ptr<TekKvDatasetTDVProfileFieldInfo> FProfileFieldInfo;
    std::unique_ptr<TekKvSubSourceInfo> FSourceInfoProfiles;
};

// Registers the 2D model dataset class with the dataset manager.
void RegisterTDVDatasetClass();
