#pragma once
// The 1D model dataset: geophysical layer models, one stack of layers per
// model position, read from a geophysics database in the national schema,
// from layer tables whose columns a field map names, or from GeoSoft layer
// files whose columns a column map numbers. Positions are grouped into
// profiles by their line number.
//
// Every read writes the statement for the schema and dialect of its source,
// runs it read-only and hands the rows to the caller, who owns them. Table
// and column names from the project are checked against the source's
// catalogue and quoted; filter texts are bound as parameters; the user's
// condition text must be one condition.
#include "kvDataset.h"
#include "kvDatasetODVFieldInfo.h"
#include "kvSqlConnection.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>

class TDataSet;
class TqmCoords;
class TekKvSubSourceInfo;
class TekKvSourceNimbora;

enum class TekKvSourceModeODV { smoNone, smoGerda, smoGeneric, smoNbPortal, smoGeoSoft };

// Grouped positions: one point list per line key, in key order of creation
// kept by Keys.
struct TekODVGroups
{
    QStringList Keys;
    std::map<QString, std::unique_ptr<TqmCoords>> Lists;
    TqmCoords *Find(const QString &AKey) const;
};

class TekKvDatasetODV : public TekKvDataset
{
public:
    TekKvDatasetODV();
    ~TekKvDatasetODV() override;
    QString ClassName() const override { return QStringLiteral("TekKvDatasetODV"); }

    bool UseLayerFieldInfo = true;
    bool IsGerdaSupModel = false;
    QString DataType = QStringLiteral("()");
    QString DataSubType = QStringLiteral("(all)");
    int Edition = 0;
    TArrayOfInteger EditionIDs;
    bool MultiEditionImport = false;
    int LayersMoreThan = 0;
    bool LayersMoreThanUse = false;
    int LayersLessThan = 10;
    bool LayersLessThanUse = false;
    QString SQLWhere;
    int ModelCount = 0;
    int LoadEvery = 1;
    int GerdaSupLayerParam = -1;

    bool HasGerdaDataSupport() const { return FHasGerdaDataSupport; }
    bool SupportsEdition() const { return FSupportsEdition; }
    void SetSupportsEdition(bool AValue) { FSupportsEdition = AValue; }
    TekKvSubSourceInfo *SourceInfoLayers() const { return FSourceInfoLayers.get(); }
    TekKvSubSourceInfo *RawDataSourceInfo() const { return FRawDataSourceInfo.get(); }
    TekKvDatasetODVLayerFieldInfo *FieldInfoLayers() const { return FFieldInfoLayers.get(); }
    TekKvDatasetODVLayerColumnInfo *LayerColumnInfo() const { return FLayerColumnInfo.get(); }
    TekKvDatasetODVDataColumnInfo *DataColumnInfo() const { return FDataColumnInfo.get(); }

    TekKvSourceModeODV SourceMode() const;
    static TekKvSourceModeODV SourceModeOf(TekKvSourceSubType ASubType);
    static bool IsGerda(TekKvSourceSubType ASubType);

    void Assign(const TekKvDataset *Other) override;
    bool GetConfigEditorEnabled() const override;
    QString GetInfoString() const override;
    TekKvMapDataType GetMapDataType() const override { return TekKvMapDataType::mdtPoints; }
    void SaveXML(QDomDocument &Doc, QDomElement &DatasetNode) override;
    void LoadXML(const QDomDocument &Doc, const QDomElement &DatasetNode, QChar DecimalSep) override;
    void UpdateMetaData() override;
    std::unique_ptr<TqmCoords> GetData_Points() override;
    bool GetSourceInUse(const QString &ASourceName) const override;

    void UpdateSupportsEdition();
    // The raw-data source of a GeoSoft dataset (nullptr in other modes).
    TekKvSource *GetSource_Data() const;

    // ---- reads: new data sets owned by the caller, or nullptr ----
    std::unique_ptr<TDataSet> GetData(bool AUseLineNo);
    std::unique_ptr<TDataSet> GetData(const TekKvDatasetODVLayerColumnInfo *ALayerColumnInfo,
                                      const TekKvSubSourceInfo *ASourceInfoLayers,
                                      const TekKvDatasetODVLayerFieldInfo *AFieldInfoLayers, const TqmExtent &AExtent,
                                      const QString &ADataType, const QString &ADataSubType, const QString &ASQLWhere,
                                      int AEdition, int AMoreThan, int ALessThan, bool AMoreThanUse, bool ALessThanUse,
                                      bool AUseLineNo);
    // Raises NimboraException "Nimbora ODV download failed ..." on any error.
    std::unique_ptr<TDataSet> GetData_GerdaModels(const TqmExtent &AExtent, const QString &ADataType,
                                                  const QString &ADataSubType, const QString &ASQLWhere, int AEdition,
                                                  int AMoreThan, int ALessThan, bool AMoreThanUse, bool ALessThanUse,
                                                  bool AUseLineNo);
    std::unique_ptr<TDataSet> GetData_TabularModels(const TekKvSubSourceInfo *ASourceInfoLayers,
                                                    const TekKvDatasetODVLayerFieldInfo *AFieldInfoLayers,
                                                    const TqmExtent &AExtent, const QString &ASQLWhere);
    std::unique_ptr<TDataSet> GetData_GeoSoftModels(const TekKvDatasetODVLayerColumnInfo *AColumnInfoLayers,
                                                    const TqmExtent *AExtent, const QString &ASQLWhere, bool APreview);

    // Positions grouped by line; nullptr when there is nothing to group.
    std::unique_ptr<TekODVGroups> GetData_Points_Grouped(double &AMaxElevation, double &AMinElevation,
                                                         double &AMaxDepth);
    // The positions of one line of a layer table.
    std::unique_ptr<TqmCoords> GetData_Points_Grouped(const QString &AGroupName);
    std::unique_ptr<TekODVGroups> GetData_Points_Grouped_Not_Nb(double &AMaxElevation, double &AMinElevation,
                                                                double &AMaxDepth);
    // The positions the portal gives: the profiles of the portal's model
    // group, or of the geophysics database that the portal server reads for
    // a cloud source. A failure is reported and gives nullptr.
    std::unique_ptr<TekODVGroups> GetData_Points_Grouped_Nb(double &AMaxElevation, double &AMinElevation,
                                                            double &AMaxDepth);
    // The portal, the model group and whether the portal's coordinates are wanted.
    void GetPortalSettings(int &APortalId, QString &APortalName, QString &AModelGuid, bool &IsPortalCoords) const;
    // The database settings of a cloud source, as the cloud service's table
    // of contents gives them; False with the reason in AWhyNot when there are none.
    bool GetNbSettingsGERDA(int &APortalId, QString &ADatabasePath, QString &AUSer, QString &APwd, QString &AType,
                            QString &ASubType, QString &AEdition, QString &AWhyNot) const;
    // Groups the rows of a model read (as GetData(True) gives them).
    std::unique_ptr<TekODVGroups> GroupRows(TDataSet *ARows, double &AMaxElevation, double &AMinElevation,
                                            double &AMaxDepth) const;
    // The portal's answer for the models of a group; raises on a missing path.
    static std::unique_ptr<TekODVGroups> GetData_Points_Grouped_From_JSon(const QString &AJSon, double &AMaxElevation,
                                                                          double &AMinElevation, double &AMaxDepth);
    // The key of a line value: its digits as a whole number ("L100" and
    // "Line 10-0" give "100"); a value without digits is its own text.
    static QString LineKey(const QString &ALineValue);

    std::unique_ptr<TDataSet> GetData_Types();
    std::unique_ptr<TDataSet> GetData_Editions(const TqmExtent &AExtent, const QString &ADataType,
                                               const QString &ADataSubType);
    std::unique_ptr<TDataSet> GetData_Extented_Editions(const TqmExtent &AExtent);
    void GetData_GerdaSubLayers(QStringList &ALayers);
    std::unique_ptr<TDataSet> GetData_Layers(int AModelID, int AModelPOS);
    std::unique_ptr<TDataSet> GetData_Data(int AModelID, int AModelPOS);
    std::unique_ptr<TDataSet> GetData_Units(int AModelID, int AModelPOS);
    // The raw-data rows near the position of one GeoSoft model.
    std::unique_ptr<TDataSet> GetData_Data_GeoSoft(int AModelID);
    // The first rows of a GeoSoft layer file or raw-data file (column dialogs).
    std::unique_ptr<TDataSet> GetData_PreviewGeoSoftModels(const TekKvDatasetODVLayerColumnInfo *AColumnInfoLayers);
    std::unique_ptr<TDataSet> GetData_PreviewGeoSoftData(const TekKvDatasetODVDataColumnInfo *ADataColumnInfo,
                                                         TekKvSource *ARawDataSource);

    // The statement the GERDA read, or the layer-table / GeoSoft read, would run.
    QStringList PreviewSQLLines(const TqmExtent &AExtent, const QString &ADataType, const QString &ADataSubType,
                                const QString &ASQLWhere, int AEdition, int AMoreThan, int ALessThan, bool AMoreThanUse,
                                bool ALessThanUse);
    QStringList PreviewSQLLines(const TekKvSubSourceInfo *ASourceInfoLayers,
                                const TekKvDatasetODVLayerFieldInfo *AFieldInfoLayers, const TqmExtent &AExtent,
                                const QString &ASQLWhere);

    // ---- statements (lines as configured; reads pass checked names) ----
    // Bound values the last generator asked for (":DATATYPE", ":DATSUBTYPE").
    TSqlParams SQLParams;
    void GenerateSQL(const TekKvSource *ASource, QStringList &ASQL, const TqmExtent &AExtent, const QString &ADataType,
                     const QString &ADataSubType, const QString &AWhere, int AEdition, int AMoreThan, int ALessThan,
                     bool AMoreThanUse, bool ALessThanUse, bool AUseLineNo);
    QString GenerateSQL_MinMaxXY_Gerda(const TekKvSource *ASource, const QString &ADataType,
                                       const QString &ADataSubType, const QString &AWhere, int AEdition);
    // AOwn: the dataset's source (its subtype and record limit); ALayerSource:
    // the source of the layer table.
    void GenerateSQL_TabularModels(const TekKvSource *AOwn, const TekKvSource *ALayerSource, QStringList &ASQL,
                                   const TqmExtent &AExtent, const QString &AWhere, const TekKvSubSourceInfo &ARef,
                                   const TekKvDatasetODVLayerFieldInfo &AMap);
    QString GenerateSQL_MinMaxXY_Tabular(const TekKvSource *ASource, const TekKvSubSourceInfo &ARef,
                                         const TekKvDatasetODVLayerFieldInfo &AMap, const QString &AWhere);
    void GenerateSQL_GeoSoftModels(const TekKvSource *ASource, QStringList &ASQL, const TqmExtent *AExtent,
                                   const QString &AWhere, const TekKvDatasetODVLayerColumnInfo &AMap, bool APreview);
    QString GenerateSQL_MinMaxXY_GeoSoft(const TekKvSource *ASource, const TekKvDatasetODVLayerColumnInfo &AMap,
                                         const QString &AWhere);
    void GenerateSQL_GeoSoftData(QStringList &ASQL, const TqmExtent *AExtent, const QString &AWhere,
                                 const TekKvDatasetODVDataColumnInfo &AMap, const TekKvSource *ARawSource);
    void GenerateSQL_GeoSoftModel(QStringList &ASQL, int AModelIndex, const TekKvSource *ASource);
    void GenerateSQL_GeoSoftDataAt(QStringList &ASQL, double AX, double AY, const QString &AXColumn,
                                   const QString &AYColumn, const TekKvSource *ARawSource);
    void GenerateSQL_Types(const TekKvSource *ASource, QStringList &ASQL);
    void GenerateSQL_Editions(const TekKvSource *ASource, QStringList &ASQL, const TqmExtent &AExtent,
                              const QString &ADataType, const QString &ADataSubType);
    void GenerateSQL_Extented_Editions(const TekKvSource *ASource, QStringList &ASQL, const TqmExtent &AExtent);
    void GenerateSQL_Data(const TekKvSource *ASource, QStringList &ASQL, int AModel, int APosition);
    void GenerateSQL_Units(const TekKvSource *ASource, QStringList &ASQL, int AModel, int APosition);
    void GenerateSQL_Layers(const TekKvSource *ASource, QStringList &ASQL, int AModel, int APosition);
    void GenerateSQL_GerdaSubLayers(const TekKvSource *ASource, QStringList &ASQL);

    // The metadata of model rows: position and row counts, preview points.
    void UpdateModelCounts(TDataSet *AData, const TekKvDatasetODVLayerFieldInfo *AMap);
    std::unique_ptr<TqmCoords> GetPointsFromDataSet(TDataSet *AData) const;

    // The table text of a GeoSoft source (its table list for a database).
    static QString GeoSoftTableName(const TekKvSource *ASource);

private:
    void ModelSelection(const TekKvSource *ASource, QStringList &ASQL, const QString &ADataType,
                        const QString &ADataSubType, int AEdition);
    bool EditionsApply(int AEdition) const;
    std::unique_ptr<TSqlQuery> RunLines(TekKvSource *ASource, const QStringList &ASQL);
    // A GERDA database served by the cloud data service: it runs only its
    // named statements, the values bound. RunCloud raises ESourceError
    // with the reason when the service prepares no rows; a condition of the
    // user's own cannot go there and is refused.
    static bool IsCloudGerda(const TekKvSource *ASource);
    std::unique_ptr<TDataSet> RunCloud(TekKvSource *ASource, const QString &AStatement, const QVariantMap &ABind);
    QVariantMap CloudModelSelection(const QString &ADataType, const QString &ADataSubType, int AEdition) const;
    // The values of the service's model statement for these settings (the
    // same bounds as the local statements use).
    QVariantMap CloudModelsBind(const TqmExtent &AExtent, const QString &ADataType, const QString &ADataSubType,
                                int AEdition, int AMoreThan, int ALessThan, bool AMoreThanUse, bool ALessThanUse) const;
    std::unique_ptr<TDataSet> ReadCloudModels(TekKvSource *ASource, const TqmExtent &AExtent, const QString &ADataType,
                                              const QString &ADataSubType, const QString &ASQLWhere, int AEdition,
                                              int AMoreThan, int ALessThan, bool AMoreThanUse, bool ALessThanUse);
    // The values of the service's table statement for the layer rows of a
    // table of one's own choice on a cloud source of the plain form: the
    // mapped columns only, the box of AExtent, the order by group, model and
    // layer, one group only while FGroupFilter is set (bound), the source's
    // limit. Raises ESourceError with the reason (a condition of one's own,
    // every n-th model, a missing map).
    QVariantMap CloudTabularModelsBind(const TekKvSource *ASource, const TekKvSubSourceInfo &ARef,
                                       const TekKvDatasetODVLayerFieldInfo &AMap, const TqmExtent &AExtent,
                                       const QString &ASQLWhere) const;
    // Those rows through the service; model counts and the source extent
    // come from the rows read. Raises ESourceError as the values do.
    std::unique_ptr<TDataSet> ReadCloudTabularModels(TekKvSourceNimbora *ASource, const TekKvSubSourceInfo &ARef,
                                                     const TekKvDatasetODVLayerFieldInfo &AMap,
                                                     const TqmExtent &AExtent, const QString &ASQLWhere);
    // A list read through a named statement of the cloud data service.
    std::unique_ptr<TDataSet> ReadCloudList(const QString &AStatement, const QVariantMap &ABind);
    // Opens the source and takes its limit; nullptr when it stays closed.
    TekKvSource *StartModelRead();
    // A list or position read on the dataset's source.
    std::unique_ptr<TDataSet> ReadList(bool AGerdaOnly, bool AAdoAccessOnly,
                                       const std::function<void(TekKvSource *, QStringList &)> &AGenerate);

    bool FHasGerdaDataSupport = false;
    bool FSupportsEdition = false;
    bool FLastReadTabular = false;
    bool FLastReadFailed = false;
    // While set, the layer-table read keeps only this group (bound).
    QString FGroupFilter;
    std::unique_ptr<TekKvSubSourceInfo> FSourceInfoLayers;
    std::unique_ptr<TekKvDatasetODVLayerFieldInfo> FFieldInfoLayers;
    std::unique_ptr<TekKvDatasetODVLayerColumnInfo> FLayerColumnInfo;
    std::unique_ptr<TekKvDatasetODVDataColumnInfo> FDataColumnInfo;
    std::unique_ptr<TekKvSubSourceInfo> FRawDataSourceInfo;
};

// Registers the 1D model dataset class with the dataset manager.
void RegisterODVDatasetClass();
