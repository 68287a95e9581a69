#pragma once
// The wells object: the boreholes of one wells dataset as cylinder stacks,
// their layers coloured by lithology code, with screens, the latest water
// level, drill date, purpose and inclination; their information texts, cache
// records and the queries other parts of the program make of them.
#include "kvCylinderStacks.h"

#include "kvDatasetWells.h"
#include "kvObjectInterfaces.h"
#include "qmSymbols.h"
#include "scene/kvGLMaterial.h"

#include <QHash>

class TDataSet;
class TekKvWells;

// Profile style of screens (ordinals are stored).
enum class TekKvFilterProStyle { pfsSolidLine, pfsCrossHatch };

// A layer of a well. Its lithology code is kept as its place in the wells
// object's table of codes (a few texts over millions of layers), so a record
// holds four bytes for it; the record reaches the table through its well.
class TekKvCylinderLayerWellInfo : public TekKvCylinderLayerInfo
{
public:
    // AStack: a well (of a wells object) or nil.
    explicit TekKvCylinderLayerWellInfo(TekKvCylinderStack *AStack);
    // The lithology code (empty for none).
    QString Code() const;
    void SetCode(const QString &AValue);
    // The code's place in the wells object's table (0: the empty code).
    std::uint32_t CodeIndex() const { return FCode; }
    void SetCodeIndex(std::uint32_t AValue) { FCode = AValue; }
    QString GetLabelText() const override { return Code(); }
    void LoadXML(const QDomElement &LayerNode, QChar AXMLDecimalSep) override;
    void SaveStream(TekKvCacheFile *ACacheFile) const override;
    void LoadStream(TekKvCacheFile *ACacheFile) override;
    int MinRecordSize(int AVersion) const override { return TekKvCylinderLayerInfo::MinRecordSize(AVersion) + 2; }

private:
    TekKvWells *Wells() const;
    std::uint32_t FCode = 0;
    // The wells object's number (TekKvWells::Number; 0: none): four bytes
    // where a pointer would take eight.
    std::uint32_t FWells = 0;
};

struct TekKvWellFilterInfo
{
    float Top = 0;
    float Bottom = 0;
    std::uint16_t FilterNumber = 0;
    QString DefaultsUsed;
    std::uint16_t IntakeNumber = 1;
};

struct TekKvWellWaterLevelInfo
{
    float Elevation = 0;
    float Depth = 0;
    double DateTime = 0; // days since 1899-12-30; 0: no time
    std::uint16_t IntakeNo = 0;
};

class TekKvWell : public TekKvCylinderStack
{
public:
    explicit TekKvWell(TekKvWells *AWells);

    TekKvWells *Wells() const;
    std::vector<TekKvWellFilterInfo> &FilterInfos() { return FFilterInfos; }
    const std::vector<TekKvWellFilterInfo> &FilterInfos() const { return FFilterInfos; }
    std::vector<TekKvWellWaterLevelInfo> &WaterLevelInfos() { return FWaterLevelInfos; }
    const std::vector<TekKvWellWaterLevelInfo> &WaterLevelInfos() const { return FWaterLevelInfos; }
    double DrillDate() const { return FDrillDate; }
    void SetDrillDate(double Value) { FDrillDate = Value; }
    QString Purpose() const { return FPurpose; }
    void SetPurpose(const QString &Value) { FPurpose = Value; }

    void LoadXML(const QDomElement &WellNode, QChar AXMLDecimalSep) override;
    void SaveStream(TekKvCacheFile *ACacheFile) override;
    void LoadStream(TekKvCacheFile *ACacheFile) override;
    int MinRecordSize(int AVersion) const override;
    void UpdateColors() override;
    void ShowInfo() override;
    void ShowInfoLayer(int LayerIndex) override;
    void ShowInfoFilter(int FilterIndex);
    void ShowInfoWaterLevel(int WaterLevelIndex);

    // The texts the information boxes show (lines end with CR).
    QString InfoText() const;
    QString InfoTextLayer(int LayerIndex) const;
    QString InfoTextFilter(int FilterIndex) const;
    QString InfoTextWaterLevel(int WaterLevelIndex) const;

    // ---- the national well report ----
    bool SupportsBrowseGEUS() const;
    // The report's address: the prefix setting and the ID, percent-encoded;
    // empty unless the prefix is an http(s) address.
    QString ReportAddress(const QString &APrefix) const;
    void BrowseGEUS_PDF() const;
    void BrowseGEUS_HTML() const;

    // ---- screens and water levels near the camera ----
    bool DetailExtrasOn() override;
    void DetailExtrasOff() override;
    void DetailFrame(double AHorizontalDistance, const TekStackViewInfo &AView) override;
    TGLDummyCube *Filters() const { return FFilters; }
    TGLDummyCube *WaterLevels() const { return FWaterLevels; }

    // Length of the layers whose code is in the list inside the elevation interval.
    double GetLayersOverlapLength(double AVoxelTop, double AVoxelBottom, const QStringList &CodeList) const;

private:
    std::vector<TekKvWellFilterInfo> FFilterInfos;
    std::vector<TekKvWellWaterLevelInfo> FWaterLevelInfos;
    double FDrillDate = 0;
    QString FPurpose;
    TGLDummyCube *FFilters = nullptr;     // child of the detail node
    TGLDummyCube *FWaterLevels = nullptr; // child of the detail node
};

class TekKvWells : public TekKvCylinderStacks, public IekKvSnappable
{
public:
    explicit TekKvWells(TComponent *AOwner = nullptr);
    ~TekKvWells() override;
    QString ClassName() const override { return QStringLiteral("TekKvWells"); }

    static QString StacksCacheName() { return QStringLiteral("WEL_Stacks.kvdat"); }

    TqmSymbols *Symbols() { return &FSymbols; }
    // The colour of a layer code in the symbols (white when no symbol has the
    // code). Inside UpdateColors the answers are remembered per code, so the
    // symbol list is searched once per code rather than once per layer.
    TColor LayerColor(const QString &ACode);
    // The same for the code at a place of the table of codes.
    TColor LayerCodeColor(std::uint32_t AIndex);
    void UpdateColors() override;
    // ---- the table of the layers' codes ----
    // The place of a code in the table, added when new (0 is the empty code).
    std::uint32_t LayerCodeIndex(const QString &ACode);
    // The code at a place of the table (empty outside it).
    QString LayerCodeText(std::uint32_t AIndex) const
    {
        return AIndex < FLayerCodes.size() ? FLayerCodes[AIndex] : QString();
    }
    int LayerCodeCount() const { return int(FLayerCodes.size()); }
    // The object's number among the wells objects of the run (never given
    // twice; 0 when the run has used up the numbers), and the object of a
    // number while it lives (nil after).
    std::uint32_t Number() const { return FNumber; }
    static TekKvWells *OfNumber(std::uint32_t ANumber);
    void Clear() override;
    TqmSymbols *SymbolsUsed() { return &FSymbolsUsed; }
    TqmSymbols *SymbolsSource() { return &FSymbolsSource; }
    TekKvSourceModeWells SourceMode = TekKvSourceModeWells::smwJupiter;
    bool FilterVisible = true;
    int FilterSlices = 6;
    double FilterDistance = 500;
    double FilterRadiusDiff = 1;
    double FilterThickness = 1;
    double FilterStartAngle = -30;
    double FilterStopAngle = 260;
    bool FilterUseDefaults = true;
    double FilterDefaultOffset = 2;
    double FilterDefalutLength = 2;
    bool WaterLevelVisible = true;
    int WaterLevelSlices = 4;
    double WaterLevelDistance = 500;
    double WaterLevelRadiusDiff = 1;
    double WaterLevelThickness = 6;
    double WaterLevelStartAngle = -30;
    double WaterLevelStopAngle = 30;
    double WaterLevelHeight = 1;
    bool WaterLevelProVisible = true;
    bool ProWaterLevelLabelVisible = false;
    bool ProFilterVisible = true;
    TekKvFilterProStyle ProFilterStyle = TekKvFilterProStyle::pfsSolidLine;
    bool MergeWellLayers = false;
    double SnapSTD = 0.01;
    QString SnapPrefix;
    // The snapping role's operations.
    double GetSnapSTD() override { return SnapSTD; }
    void SetSnapSTD(double Value) override { SnapSTD = Value; }
    QString GetSnapPrefix() override { return SnapPrefix; }
    void SetSnapPrefix(const QString &Value) override { SnapPrefix = Value; }
    TGLMaterial &FilterMaterial() { return FFilterMaterial; }
    TGLMaterial &WaterLevelMaterial() { return FWaterLevelMaterial; }
    bool IsAttributeWell();

    TekKvWell *Well(int Index) const { return static_cast<TekKvWell *>(Stacks(Index)); }
    // The last read got no data from the dataset (as against data without wells in the scene extent).
    bool LastReadFailed() const { return FLastReadFailed; }
    // The user stopped the last read in its progress window: nothing of it
    // was kept (the wells of the cache are shown again).
    bool ReadStopped() const { return FReadStopped; }
    TekKvDatasetWells *Dataset();

    std::unique_ptr<TekKvCylinderStack> CreateStack() override;
    bool RefreshData() override;
    void UpdateOnline() override;
    void UpdateInclination() override;
    void SetEnabled(bool Value) override;
    void AfterEnabledFromCache() override;
    bool GetLegendEnabled() override { return true; }
    void SetLegendVisible(bool Value) override;
    void SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode) override;
    using TekKvCylinderStacks::LoadXML;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode) override;
    void AfterLoadObject() override;
    TqmCoords *GetPointData(bool ShowValueDialog, QString &GetPointDataInfo) override;

    void UpdateSymbolsUsed();
    void UpdateSymbolsSource();
    void GetSymbolTextList(const QList<int> &ACodeList, QStringList &ACodeTextList) const;

    // ---- the export for the cloud data service ----
    // The loaded wells into a new database "ExportedWells.mdb" (an SQLite
    // file with the five tables) in the temporary folder, then offered for
    // saving; says when there are no wells or a table stays empty.
    void ExportNimboraFile();
    static QString NimboraDatabaseName() { return QStringLiteral("ExportedWells.mdb"); }
    // Writes the table files and the database into AFolder (replacing only
    // the files of this export); AMessage gets the notes on empty tables.
    // Answers the database's path.
    QString WriteNimboraDatabase(const QString &AFolder, QString &AMessage);
    // One table's file each (";", two decimals, a header line); the column
    // names and type texts are filled; answers the rows written.
    int WriteBoreholeCSV(const QString &AFileName, QStringList &AColNames, QStringList &AColTypes) const;
    int WriteLithologyCSV(const QString &AFileName, QStringList &AColNames, QStringList &AColTypes) const;
    int WriteScreenCSV(const QString &AFileName, QStringList &AColNames, QStringList &AColTypes) const;
    int WriteInclinationCSV(const QString &AFileName, QStringList &AColNames, QStringList &AColTypes) const;
    int WriteWaterLevelCSV(const QString &AFileName, QStringList &AColNames, QStringList &AColTypes) const;
    static void ImportCSVTable(const QStringList &AColNames, const QStringList &AColTypes, const QString &AFolder,
                               const QString &ADatabaseName, const QString &ATableName, bool APrimaryKey, bool AIndex);
    QObject *CreateEditor() override;

    // ---- reading (public for tests) ----
    int ReadWellLayers(TekKvDatasetWells *ADataset);
    void ReadWellScreens(TekKvDatasetWells *ADataset);
    void ReadWellWaterLevels(TekKvDatasetWells *ADataset);
    void ReadWellInclinations(TekKvDatasetWells *ADataset);

private:
    void ListWells() const;
    // Tells the object manager that this object changed.
    TekKvWell *FindWell(const QString &AKey) const;

    TqmSymbols FSymbols;
    TqmSymbols FSymbolsUsed;
    TqmSymbols FSymbolsSource;
    TGLMaterial FFilterMaterial;
    TGLMaterial FWaterLevelMaterial;
    // Upper-case key -> first well, for the reads after the layers; made by
    // the first look-up after the layer read (a read without screens, water
    // levels or inclinations makes none).
    mutable QHash<QString, int> FWellIndex;
    mutable bool FWellIndexDue = false;
    // The layers' codes: each text once, the empty code first; the index
    // finds a text's place.
    std::vector<QString> FLayerCodes{QString()};
    QHash<QString, std::uint32_t> FLayerCodePlaces;
    std::uint32_t FLastCodePlace = 0; // the place last asked for (runs of layers share a code)
    std::uint32_t FNumber = 0;
    // The colours of the codes during UpdateColors (by place; unset ones
    // are looked up in the symbols once).
    std::vector<TColor> FCodeColors;
    std::vector<bool> FCodeColorSet;
    bool FColorPass = false;
    bool FLastReadFailed = false;
    bool FReadStopped = false;
};

void RegisterWellsKvObjectClasses();
