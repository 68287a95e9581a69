#pragma once
// The wells dataset: boreholes with their lithology layers, screens, water
// levels and inclinations, read from a borehole database in the national
// schema, a pfs well file, tables whose columns the user names, or the cloud
// portal. It writes the statement that fits the schema and dialect of each
// table's source, runs it read-only and hands the rows to the caller, who
// owns them.
//
// Table and column names from the project (sub-source references and field
// maps) are checked against the source's catalogue and quoted before a
// statement is run; the user's condition text must be one condition and runs
// on a read-only connection.
#include "kvDataset.h"
#include "kvDatasetWellsFieldInfo.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TDataSet;
class TField;
class TPFSFile;
class TFieldTypeSet;
class TSqlQuery;
class TqmCoords;
class TekKvSubSourceInfo;
class TekKvSourceNimbora;

enum class TekKvSourceModeWells { smwNone, smwJupiter, smwPFS, smwGeneric, smwNbPortal };
enum class TWLThemeType { ttScreenWL, ttNotScreenWL, ttWL };
// The table a preview is for.
enum class TWellTable { Layers, Filters, WaterLevels, Inclinations };

// The tables and column maps one set of statements is written for.
struct TekWellsTables
{
    const TekKvSubSourceInfo *Layers = nullptr;
    const TekKvSubSourceInfo *Filters = nullptr;
    const TekKvSubSourceInfo *WaterLevels = nullptr;
    const TekKvSubSourceInfo *Inclinations = nullptr;
    TekKvDatasetWellsLayerFieldInfo *LayerMap = nullptr;
    TekKvDatasetWellsFilterFieldInfo *FilterMap = nullptr;
    TekKvDatasetWellsWaterLevelsFieldInfo *WaterLevelMap = nullptr;
    TekKvDatasetWellsInclinationsFieldInfo *InclinationMap = nullptr;
    // When set, the table text of file sources (the file, the source's own
    // table) as checked and quoted; otherwise the names as configured.
    QString FileTable;
};

class TekKvDatasetWells : public TekKvDataset
{
public:
    TekKvDatasetWells();
    ~TekKvDatasetWells() override;
    QString ClassName() const override { return QStringLiteral("TekKvDatasetWells"); }

    QString SQLWhere;
    int WellCount = 0;
    bool IsStratigraphy = false;
    QStringList LithologySource;
    TekKvSubSourceInfo *SourceInfoLayers() const { return FSourceInfoLayers.get(); }
    TekKvSubSourceInfo *SourceInfoFilters() const { return FSourceInfoFilters.get(); }
    TekKvSubSourceInfo *SourceInfoWaterLevels() const { return FSourceInfoWaterLevels.get(); }
    TekKvSubSourceInfo *SourceInfoInclinations() const { return FSourceInfoInclinations.get(); }
    TekKvDatasetWellsLayerFieldInfo *FieldInfoLayers() const { return FFieldInfoLayers.get(); }
    TekKvDatasetWellsFilterFieldInfo *FieldInfoFilters() const { return FFieldInfoFilters.get(); }
    TekKvDatasetWellsWaterLevelsFieldInfo *FieldInfoWaterLevels() const { return FFieldInfoWaterLevels.get(); }
    TekKvDatasetWellsInclinationsFieldInfo *FieldInfoInclinations() const { return FFieldInfoInclinations.get(); }

    TekKvSourceModeWells SourceMode() const;
    static TekKvSourceModeWells SourceModeOf(TekKvSourceSubType ASubType);
    bool HasWLThemeSupport() const;
    bool HasScreenWLThemeSupport() const;

    void Assign(const TekKvDataset *Other) override;
    bool GetConfigEditorEnabled() const override;
    // The "Well Dataset" dialog; True on OK.
    bool ShowConfigEditor() override;
    QString GetInfoString() const override;
    TekKvMapDataType GetMapDataType() const override { return TekKvMapDataType::mdtPoints; }
    void SaveXML(QDomDocument &Doc, QDomElement &DatasetNode) override;
    void LoadXML(const QDomDocument &Doc, const QDomElement &DatasetNode, QChar DecimalSep) override;
    void UpdateMetaData() override;
    std::unique_ptr<TqmCoords> GetData_Points() override;
    bool GetSourceInUse(const QString &ASourceName) const override;

    // The source each table is read from (nullptr: none).
    TekKvSource *GetSourceLayers() const;
    TekKvSource *GetSourceFilters() const;
    TekKvSource *GetSourceWaterLevels() const;
    TekKvSource *GetSourceInclinations() const;

    // The row part of the metadata (the row and well counts, the wells'
    // points of the preview) gathered from layer rows as a caller passes
    // them: a forward-only read is gone through once.
    class TRowsMetaData
    {
    public:
        TRowsMetaData(const TekKvDatasetWells &ADataset, TDataSet *AData);
        ~TRowsMetaData();
        // Takes the current row of AData.
        void Add(TDataSet *AData);
        // The same for a caller that has read the row's well key from the
        // field AKeyField and compared it with the previous row's (AKeyChanged).
        void Add(TDataSet *AData, int AKeyField, const QString &AKey, bool AKeyIsNull, bool AKeyChanged);

    private:
        friend class TekKvDatasetWells;
        int FKey = -1, FX = -1, FY = -1, FElev = -1;
        qint64 FRecords = 0;
        int FWells = 0;
        QString FPrevious;
        bool FFirst = true;
        std::unique_ptr<TqmCoords> FCoords;
    };

    // ---- reads: new data sets owned by the caller, or nullptr ----
    std::unique_ptr<TDataSet> GetData();
    // The layer rows for building the wells, forward only where the source
    // allows it (the rows come while the source still reads them). When the
    // metadata is to be updated with them, the rock symbols and the extent
    // are read while the rows come, and ARowsMetaData is set: the caller
    // passes every row to it and then hands it to SetRowsMetaData (a caller
    // that stops early does not, and the metadata stays to be updated).
    std::unique_ptr<TDataSet> GetDataForward(std::unique_ptr<TRowsMetaData> &ARowsMetaData);
    void SetRowsMetaData(const TRowsMetaData &ARows);
    // Reports an error that ended a read of the layer rows on the way; the
    // metadata stays to be updated.
    void ShowLayersReadError(const QString &AMessage);
    std::unique_ptr<TDataSet> GetData(const TqmExtent &AExtent, const QString &ASQLWhere,
                                      const TekKvSubSourceInfo *ASourceInfoLayers,
                                      TekKvDatasetWellsLayerFieldInfo *AFieldInfoLayers);
    std::unique_ptr<TDataSet> GetData_Filters();
    std::unique_ptr<TDataSet> GetData_WaterLevels();
    std::unique_ptr<TDataSet> GetData_Inclinations();
    std::unique_ptr<TDataSet> GetData_FilterWaterLevels(TWLThemeType AThemeType, const QDateTime &ADateFrom,
                                                        const QDateTime &ADateTo, bool ASeasonFilter, int DayFrom,
                                                        int DayTo, int MonthFrom, int MonthTo,
                                                        bool &AShowProgressCounter, bool APrioSitu0);
    std::unique_ptr<TDataSet> GetData_FirstRow();

    // ---- fields of layer rows (nullopt for no rows) ----
    // Strict: a missing column raises EDatabaseError.
    std::optional<TField> GetFieldBoreNo(TDataSet *AData) const;
    std::optional<TField> GetFieldTop(TDataSet *AData) const;
    std::optional<TField> GetFieldXUTM(TDataSet *AData) const;
    std::optional<TField> GetFieldYUTM(TDataSet *AData) const;
    // Lenient: nullopt for a missing column.
    std::optional<TField> GetFieldElev(TDataSet *AData) const;
    std::optional<TField> GetFieldBottom(TDataSet *AData) const;

    void GetFieldNames(QStringList &AStrings);
    void GetFieldNames(QStringList &AStrings, const TFieldTypeSet &AFieldTypes);
    // The statement of one table as the dialog's settings give it (the layer
    // table with the given reference and map, the others with the dataset's own).
    QStringList PreviewSQLLines(TWellTable ATable, const TqmExtent &AExtent, const QString &ASQLWhere,
                                const TekKvSubSourceInfo *ASourceInfo, TekKvDatasetWellsLayerFieldInfo *ALayerMap);
    void PreviewSQL(TWellTable ATable, const TqmExtent &AExtent, const QString &ASQLWhere,
                    const TekKvSubSourceInfo *ASourceInfo, TekKvDatasetWellsLayerFieldInfo *ALayerMap);
    // The rows of one table as the dialog's settings give them (caller owns them).
    std::unique_ptr<TDataSet> PreviewRows(TWellTable ATable, const TqmExtent &AExtent, const QString &ASQLWhere,
                                          const TekKvSubSourceInfo *ASourceInfo,
                                          TekKvDatasetWellsLayerFieldInfo *ALayerMap);
    // Reads those rows and shows them in the "Dataset Viewer" (modal).
    void PreviewData(TWellTable ATable, const TqmExtent &AExtent, const QString &ASQLWhere,
                     const TekKvSubSourceInfo *ASourceInfo, TekKvDatasetWellsLayerFieldInfo *ALayerMap);

    // ---- statements (the lines as configured; reads pass checked names) ----
    void GenerateSQL(const TekKvSource *ASource, QStringList &ASQL, const TqmExtent &AExtent, const QString &AWhere,
                     const TekKvSubSourceInfo *ALayerRef, TekKvDatasetWellsLayerFieldInfo *ALayerMap);
    void GenerateSQL_Filters(const TekKvSource *ASource, QStringList &ASQL, const TqmExtent &AExtent);
    void GenerateSQL_WaterLevels(const TekKvSource *ASource, QStringList &ASQL, const TqmExtent &AExtent);
    void GenerateSQL_Inclinations(const TekKvSource *ASource, QStringList &ASQL, const TqmExtent &AExtent);
    void GenerateSQL_FilterWaterLevels(const TekKvSource *ASource, QStringList &ASQL, const TqmExtent &AExtent,
                                       const QString &AWhere, TWLThemeType AThemeType, const QDateTime &ADateFrom,
                                       const QDateTime &ADateTo, bool ASeasonFilter, int DayFrom, int DayTo,
                                       int MonthFrom, int MonthTo, bool ASituation);
    QString GenerateSQL_MinMaxXY(const TekKvSource *ASource, const TekKvSubSourceInfo *ALayerRef,
                                 const QString &AWhere);
    void GenerateSQL_FirstRow(QStringList &ASQL, const TekKvSource *ASource);
    void GenerateSQL_LithologySource(QStringList &ASQL, const TekKvSource *ASource);

    // The same, for given tables and maps.
    void GenerateLayers(const TekKvSource *ASource, QStringList &ASQL, const TqmExtent &AExtent, const QString &AWhere,
                        const TekWellsTables &T);
    void GenerateFilters(const TekKvSource *ASource, QStringList &ASQL, const TqmExtent &AExtent,
                         const TekWellsTables &T);
    void GenerateWaterLevels(const TekKvSource *ASource, QStringList &ASQL, const TqmExtent &AExtent,
                             const TekWellsTables &T);
    void GenerateInclinations(const TekKvSource *ASource, QStringList &ASQL, const TqmExtent &AExtent,
                              const TekWellsTables &T);
    void GenerateFilterWaterLevels(const TekKvSource *ASource, QStringList &ASQL, const TqmExtent &AExtent,
                                   const QString &AWhere, TWLThemeType AThemeType, const QDateTime &ADateFrom,
                                   const QDateTime &ADateTo, bool ASeasonFilter, int DayFrom, int DayTo, int MonthFrom,
                                   int MonthTo, bool ASituation, const TekWellsTables &T);
    QString GenerateMinMaxXY(const TekKvSource *ASource, const QString &AWhere, const TekWellsTables &T);
    void GenerateFirstRow(QStringList &ASQL, const TekKvSource *ASource, const TekWellsTables &T);
    void GenerateLithologySource(QStringList &ASQL, const TekKvSource *ASource, const TekWellsTables &T);

    TekWellsTables OwnTables() const;

    // The metadata of layer rows (or none): well and row counts, rock symbols, preview.
    void UpdateMetaDataInternal(TDataSet *AData);
    // Its part read from the source (the rock symbols; of a portal file from
    // the rows AData holds).
    void UpdateMetaDataSource(TDataSet *AData);
    // One point per well (first row of each run of equal keys), X and Y not null.
    std::unique_ptr<TqmCoords> GetWellCoords(TDataSet *AData) const;

    static bool IsJupiter(TekKvSourceSubType ASubType);
    static bool IsJupiterAccess(TekKvSourceSubType ASubType);

    // ---- reading ahead ----
    // Between BeginReadAhead and EndReadAhead (a refresh of the wells) the
    // forward read of the layers also starts the rock-symbol and extent
    // queries and, when asked, the screens and the water levels, each on a
    // connection of its own (streamed SQLite reads, even their first steps on
    // their threads): SQLite reads them while the layer rows are gone
    // through, and the reads of the refresh that follow take their rows.
    // EndReadAhead completes LithologySource and drops what was not taken, so
    // a later read reads anew.
    void BeginReadAhead(bool AFilters, bool AWaterLevels);
    // AComplete false: the rock symbols read ahead are dropped too (a read
    // that stopped or failed; its metadata is read again).
    void EndReadAhead(bool AComplete = true);

private:
    using TGenerate = std::function<void(QStringList &, const TekWellsTables &)>;
    // Reads one statement (made by AGenerate on checked names) on the source.
    std::unique_ptr<TDataSet> ReadTable(TekKvSource *ASource, unsigned AKind, const QString &AMessage,
                                        const TGenerate &AGenerate);
    // Runs the lines on the source's read-only connection (the portal file id bound).
    // AFirstStepAhead: a streamed read takes even its first step on its thread
    // (as the statements read ahead do).
    std::unique_ptr<TSqlQuery> RunLines(TekKvSource *ASource, const QStringList &ASQL, bool AForwardOnly = false,
                                        bool AFirstStepAhead = false);
    // The layer rows (see GetData and GetDataForward: AForward set for a
    // forward-only read).
    std::unique_ptr<TDataSet> ReadLayers(const TqmExtent &AExtent, const QString &ASQLWhere,
                                         const TekKvSubSourceInfo *ASourceInfoLayers,
                                         TekKvDatasetWellsLayerFieldInfo *AFieldInfoLayers,
                                         std::unique_ptr<TRowsMetaData> *AForward);
    void CheckCloudLimit(TDataSet *AData, TekKvSource *ASource, const QString &AMessage);
    // Passes every row of AData to ARows (and goes back to the first row).
    static void PassRows(TDataSet *AData, TRowsMetaData &ARows);
    // Layers or screens of a pfs well file inside the extent box; errors are
    // reported and give nullptr.
    std::unique_ptr<TDataSet> ReadPFS(TekKvSource *ASource, const TqmExtent &AExtent, bool AFilters);
    // The statement of the cloud data service that reads AKind of a cloud
    // source (a portal's borehole file, the national schema or tables of
    // one's own choice) and the values it sends; empty when the service reads
    // no such rows. Raises ESourceError when the dataset names too little (or
    // holds a condition of its own, which cannot go to the service).
    QString CloudStatement(TekKvSourceNimbora *ASource, unsigned AKind, const TqmExtent &AExtent,
                           const QString &ASQLWhere, const TekKvSubSourceInfo *ALayers,
                           const TekKvDatasetWellsLayerFieldInfo *ALayerMap, QVariantMap &ABind);
    // The rows of a cloud source, by the service's named statements (layers
    // and screens of the national schema); nullptr for other kinds.
    std::unique_ptr<TDataSet> ReadCloud(TekKvSource *ASource, unsigned AKind, const TqmExtent &AExtent,
                                        const QString &AMessage);
    // The layers of a table of one's own choice on a cloud source of the
    // plain form, through the service's table statement (the mapped columns
    // only, ordered by well and top); errors are reported and give nullptr.
    std::unique_ptr<TDataSet> ReadCloudGenericLayers(TekKvSourceNimbora *ASource, const TqmExtent &AExtent,
                                                     const QString &ASQLWhere, const TekKvSubSourceInfo *ALayers,
                                                     const TekKvDatasetWellsLayerFieldInfo &AMap);
    // The screens, water levels or inclinations of tables of one's own
    // choice on a cloud source of the plain form, through the service's table
    // statement: the mapped columns only, bounded by the box on the table's
    // own X/Y columns when it has them (as the local reads are) and ordered
    // as the local reads order them; errors are reported and give nullptr.
    std::unique_ptr<TDataSet> ReadCloudGenericTable(TekKvSourceNimbora *ASource, unsigned AKind,
                                                    const TqmExtent &AExtent, const QString &AMessage);
    // The rows of the water-level themes (BOREHOLENO, XUTM, YUTM, ELEVATION,
    // for screens SCREENNO, BOTTOM, F_TOP, then WATLEVMSL, TIMEOFMEAS) of
    // tables of one's own choice on cloud sources of the plain form: each
    // table read through the service's table statement and joined here as
    // the local statement joins them; errors are reported and give nullptr.
    std::unique_ptr<TDataSet> ReadCloudGenericFilterWaterLevels(TekKvSourceNimbora *ALayers, TWLThemeType AThemeType,
                                                                const QDateTime &ADateFrom, const QDateTime &ADateTo,
                                                                bool ASeasonFilter, int DayFrom, int DayTo,
                                                                int MonthFrom, int MonthTo);
    // The rows of one portal borehole file through the service's statements.
    std::unique_ptr<TDataSet> ReadPortal(TekKvSourceNimbora *ASource, unsigned AKind, const TqmExtent &AExtent,
                                         const QString &AMessage);
    // ExtentSource from the wells of the file (cleared when it reports none).
    void UpdateExtentSourcePFS(TPFSFile &AFile);
    bool MapsNameFields() const;
    // Copies of the references and maps whose names are checked against the
    // source's catalogue and quoted; raises ESourceError for unknown names.
    struct TResolved;
    std::unique_ptr<TResolved> ResolveTables(TekKvSource *ASource, const TekWellsTables &ARaw, unsigned AKinds) const;
    // Starts the screens and water levels asked for by BeginReadAhead.
    void StartReadAheads();
    // The rock symbols read ahead into LithologySource (errors reported).
    void CompleteLithologySource();

    std::unique_ptr<TekKvSubSourceInfo> FSourceInfoLayers;
    std::unique_ptr<TekKvSubSourceInfo> FSourceInfoFilters;
    std::unique_ptr<TekKvSubSourceInfo> FSourceInfoWaterLevels;
    std::unique_ptr<TekKvSubSourceInfo> FSourceInfoInclinations;
    std::unique_ptr<TekKvDatasetWellsLayerFieldInfo> FFieldInfoLayers;
    std::unique_ptr<TekKvDatasetWellsFilterFieldInfo> FFieldInfoFilters;
    std::unique_ptr<TekKvDatasetWellsWaterLevelsFieldInfo> FFieldInfoWaterLevels;
    std::unique_ptr<TekKvDatasetWellsInclinationsFieldInfo> FFieldInfoInclinations;

    // What reads ahead (see BeginReadAhead); the statements started, by
    // source and text, until a read takes them.
    struct TReadAhead
    {
        TekKvSource *Source = nullptr;
        QString Text;
        std::unique_ptr<TSqlQuery> Query;
    };
    bool FReadAhead = false;
    bool FReadAheadFilters = false;
    bool FReadAheadWaterLevels = false;
    bool FReadingAhead = false; // RunLines keeps the statement it opens
    std::vector<TReadAhead> FReadAheads;
    std::unique_ptr<TSqlQuery> FLithologyAhead;
    QString FLithologyAheadField;
    // The extent statement of a streamed layer read, read meanwhile; its
    // row is taken when the layer rows are through (SetRowsMetaData), or by
    // EndReadAhead when the read ended otherwise.
    std::unique_ptr<TSqlQuery> FExtentAhead;
};

// Registers the dataset classes of borehole data with the dataset manager.
void RegisterBoreholeDatasetClasses();
