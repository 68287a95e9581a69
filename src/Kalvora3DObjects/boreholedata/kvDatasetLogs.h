#pragma once
// The logs dataset: series of measured values along boreholes. It reads
// tables in which every row is one sample and an ID column tells the logs
// apart; logs of a geophysics database in the national schema (LOGHEA,
// LOGCURVE, LOGDATA), placed by the boreholes of a borehole database; or the
// log tables of one cloud-portal log file.
//
// Logs of the geophysics database are joined with their borehole positions
// in memory: each chosen (log type, log name) pair gives one table of rows
// BOREHOLENO, DATASET, X, Y, Z and the value column "<type>_<name>", every
// log starting with a row at ground elevation. A log is one borehole's
// dataset (and, when no log name is chosen, one curve of it). Dataset numbers
// are bound as parameters, a few hundred per statement.
#include "kvDatasetInfo.h"
#include "kvDatasetTabular.h"
#include "kvSqlConnection.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <vector>

class TDataSet;
class TClientDataSet;
class TqmCoords;

using TekDataSetList = std::vector<std::unique_ptr<TDataSet>>;

class TekKvDatasetLogs : public TekKvDatasetTabular
{
public:
    TekKvDatasetLogs();
    ~TekKvDatasetLogs() override;
    QString ClassName() const override { return QStringLiteral("TekKvDatasetLogs"); }

    QString JupiterSourceName;
    QString GerdaLogType;
    QString GerdaLogName;
    int LogCount() const { return FLogCount; }
    TekGerdaLogInfos &GerdaLogInfos() { return FGerdaLogInfos; }
    const QStringList &TmpLogValues() const { return FTmpLogValues; }
    void SetTmpLogValues(const QStringList &AValue) { FTmpLogValues = AValue; }
    bool JupiterOnline() const;
    bool IsSourceGERDA() const;
    bool HasValues() const;
    // How many dataset numbers one statement binds at most.
    static constexpr int DatasetsPerStatement = 500;

    void Assign(const TekKvDataset *Other) override;
    bool GetConfigEditorEnabled() const override;
    QString GetInfoString() const override;
    void SaveXML(QDomDocument &Doc, QDomElement &DatasetNode) override;
    void LoadXML(const QDomDocument &Doc, const QDomElement &DatasetNode, QChar DecimalSep) override;
    void UpdateMetaData() override;
    std::unique_ptr<TqmCoords> GetData_Points() override;

    // All logs of the dataset (nullptr after a reported error).
    std::unique_ptr<TekDataSetList> GetData(const QStringList *APortalUsedSeries = nullptr);
    // Appends the log value field names.
    void GetFieldNames(QStringList &AStrings, const TFieldTypeSet &AFieldTypes);
    bool GetFieldMinMax(const QString &AFieldName, double &AMin, double &AMax);
    void GetLogTypeList(QStringList &AStrings, const QString &AJupiterSourceName, const TqmExtent &AExtent);
    void GetLogNameList(QStringList &AStrings, const QString &AJupiterSourceName, const TqmExtent &AExtent,
                        const QString &ALogType);
    QStringList PreviewSQLLines_Gerda(const TqmExtent &AExtent, const QString &ALogType, const QString &ALogName,
                                      const QString &AJupiterSourceName, const QString &ASQLWhere);
    // Depths ascending (elevations descending) within each log; False on the
    // first log out of order and when the rows cannot be read.
    bool ValidateDataOrder();

    // One selection's rows (a client data set), or nullptr.
    std::unique_ptr<TDataSet> GetData_Gerda(const TqmExtent &AExtent, const QString &ALogType, const QString &ALogName,
                                            const QString &AJupiterSourceName, const QString &AWhere);
    // The GERDA datasets of the boreholes of the borehole source in the extent.
    QStringList GetGerdaDatasetList(TekKvSource *AGerda, const QString &AJupiterSourceName, const TqmExtent &AExtent);

    // ---- statements (dataset numbers bound as :DS0, :DS1, ...) ----
    TSqlParams SQLParams;
    void GenerateSQL_Jupiter(const TekKvSource *ASource, QStringList &ASQL, const TqmExtent &AExtent);
    void GenerateSQL_GerdaDatasets(const TekKvSource *ASource, QStringList &ASQL);
    void GenerateSQL_GerdaLogTypes(const TekKvSource *ASource, QStringList &ASQL, const QStringList &ADatasets);
    void GenerateSQL_GerdaLogNames(const TekKvSource *ASource, QStringList &ASQL, const QStringList &ADatasets,
                                   const QString &ALogType);
    void GenerateSQL_PointData(const TekKvSource *ASource, QStringList &ASQL, const QString &AWhere,
                               const QString &ALogType, const QString &ALogName, const QStringList &ADatasets);
    void GenerateSQL_Gerda(const TekKvSource *ASource, QStringList &ASQL, const QString &ALogType,
                           const QString &ALogName, const QStringList &ADatasets, const QString &AWhere);
    void GenerateSQL_Portal(const TekKvSource *ASource, QStringList &ASQL, const TqmExtent &AExtent);
    void GenerateSQL_Portal(const TekKvSource *ASource, QStringList &ASQL, const TqmExtent &AExtent,
                            const QStringList &ASeries);
    void GenerateSQL_FirstRow(const TekKvSource *ASource, QStringList &ASQL, const TekTabularNames &ANames);

private:
    bool CheckJupiterSource(const QString &AName);
    std::unique_ptr<TSqlQuery> RunLines(TekKvSource *ASource, const QStringList &ASQL);
    // A GERDA database served by the cloud data service runs the named
    // statement with the values bound; any other source the local lines.
    static bool IsCloudGerda(const TekKvSource *ASource);
    std::unique_ptr<TDataSet> RunGerda(TekKvSource *ASource, const QStringList &ASQL, const QString &AStatement,
                                       const QVariantMap &ABind);
    // Refuses a condition of the user's own for a cloud source.
    static void CheckCloudWhere(const TekKvSource *ASource, const QString &AWhere);
    // The boreholes of the Jupiter source in the extent (BOREHOLENO,
    // ELEVATION, XUTM, YUTM); a served Jupiter dataset answers its named
    // statement.
    std::unique_ptr<TDataSet> GetJupiterQuery(const QString &AName, const TqmExtent &AExtent);
    std::unique_ptr<TDataSet> GetPointDatasetGerda(TekKvSource *ASource, const QString &AWhere, const QString &ALogType,
                                                   const QString &ALogName, const QString &AJupiterSourceName,
                                                   const TqmExtent &AExtent);
    std::unique_ptr<TDataSet> GetPointDatasetTabular();
    void AddDatasetPoints(TDataSet *AData, TqmCoords &ACoords) const;
    void UpdateLogCounts(const TekDataSetList &AList);
    // The values the service's portal log statements take: the log file and
    // the extent in the coordinates chosen.
    QVariantMap PortalBind() const;
    std::unique_ptr<TekDataSetList> GetData_FirstRow();
    // Runs a statement per batch of dataset numbers and collects the rows.
    template <typename F> void ForEachBatch(const QStringList &ADatasets, F AOne);

    int FLogCount = 0;
    TekGerdaLogInfos FGerdaLogInfos;
    QStringList FTmpLogValues;
};

// Registers the logs dataset class with the dataset manager.
void RegisterLogsDatasetClass();
