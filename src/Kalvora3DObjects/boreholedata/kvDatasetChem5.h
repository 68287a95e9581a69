#pragma once
// The water chemistry dataset: the analyses of one chemical parameter in the
// water samples of wells and screens, read from a water-chemistry database
// with the fixed tables WELLS, SCREENS, WATERSAMPLES, WATERANALYSES and
// PARAMETERCODE. The parameter code is bound; a date window takes every
// sample of its last day; wells without a position are no points.
#include "kvDataset.h"
#include "kvSqlConnection.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

class TDataSet;
class TFieldTypeSet;
class TqmCoords;

class TekKvDatasetChem5 : public TekKvDataset
{
public:
    TekKvDatasetChem5();
    QString ClassName() const override { return QStringLiteral("TekKvDatasetChem5"); }

    QString SQLWhere;
    QString Parameter;
    QString Description;
    QDateTime BeginDate;
    QDateTime EndDate;
    bool UseDates = false;
    int AnalysesCount = 0;

    void Assign(const TekKvDataset *Other) override;
    bool GetConfigEditorEnabled() const override;
    QString GetInfoString() const override;
    TekKvMapDataType GetMapDataType() const override { return TekKvMapDataType::mdtPoints; }
    void SaveXML(QDomDocument &Doc, QDomElement &DatasetNode) override;
    void LoadXML(const QDomDocument &Doc, const QDomElement &DatasetNode, QChar DecimalSep) override;
    void UpdateMetaData() override;
    std::unique_ptr<TqmCoords> GetData_Points() override;

    std::unique_ptr<TDataSet> GetData(bool AAscendingDate);
    std::unique_ptr<TDataSet> GetData(const TqmExtent &AExtent, const QString &AParameter, const QDateTime &ABeginDate,
                                      const QDateTime &AEndDate, bool AUseDates, bool AAscendingDate,
                                      const QString &ASQLWhere);
    std::unique_ptr<TDataSet> GetData_FirstRow();
    // Appends the codes used by analyses of the wells, with their descriptions.
    void GetData_Params(QStringList &ACodes, QStringList &ADescriptions);
    void GetFieldNames(QStringList &AStrings);
    void GetFieldNames(QStringList &AStrings, const TFieldTypeSet &AFieldTypes);
    QStringList PreviewSQLLines(const TqmExtent &AExtent, const QString &AParameter, const QDateTime &ABeginDate,
                                const QDateTime &AEndDate, bool AUseDates, bool AAscendingDate,
                                const QString &ASQLWhere);

    // ---- statements ----
    TSqlParams SQLParams;
    void GenerateSQL(QStringList &ASQL, const TqmExtent &AExtent, const QString &AParameter,
                     const QDateTime &ABeginDate, const QDateTime &AEndDate, bool AUseDates, bool AAscendingDate,
                     const QString &AWhere);
    QString GenerateSQL_MinMaxXY(const QString &AWhere);
    void GenerateSQL_FirstRow(QStringList &ASQL);

    // One point per well (X/Y present), labelled with WELLID.
    std::unique_ptr<TqmCoords> GetWellPoints(TDataSet *AData) const;
    void UpdateMetaDataFrom(TDataSet *AData);

private:
    TekKvSource *OpenAccessSource();
    std::unique_ptr<TSqlQuery> RunLines(TekKvSource *ASource, const QStringList &ASQL);
};

// Registers the water chemistry dataset class with the dataset manager.
void RegisterChem5DatasetClass();
