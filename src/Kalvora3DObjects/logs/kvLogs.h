#pragma once
// The well-logs object: the depth-value series of a logs dataset, one log per
// borehole with one series per value column, resampled and smoothed after a
// refresh, hung from a surface when asked, with print headers that outlive
// refreshes, and cached with the project.
//
// Logs are plain records of the object (a project holds thousands, not
// millions); their pictures in the scene are made by the chart planes.
#include "kvCylinderStacks.h"
#include "kvLogCharts.h"
#include "kvMetaTable.h"
#include "kvObject.h"

#include "scene/kvGLMaterial.h"

#include <QDomDocument>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TDataSet;
class TekKvCacheFile;
class TekKvDatasetLogs;
class TekKvLog;
class TekKvLogs;
class TekGLPlane;
class QPainter;
class QPicture;
class TfKalvoraReportModule;

enum class TekKvZScaleMode { zsmDepth, zsmElevation };
enum class TekLogProPosH { lppNone, lppLeft, lppCenter, lppRight };

struct TekKvLogValue
{
    float Depth = 0; // below the log top, positive downwards
    float Value = 0;
};

class TekKvLogValues
{
public:
    QString SeriesName;
    std::vector<TekKvLogValue> Items; // in data order, never sorted

    int Count() const { return int(Items.size()); }
    TekKvLogValue &AddNew(double ADepth, double AValue)
    {
        Items.push_back({float(ADepth), float(AValue)});
        return Items.back();
    }
    // Means of the values in bins of AInterval from depth 0 down to ALogDepth,
    // at the bins' middles; empty bins give nothing. The bins reach down to
    // and include ALogDepth, so the deepest value is kept (also at depth 0).
    void Resample(double AInterval, double ALogDepth);
    // Each value becomes the mean of the values whose depth lies within half
    // a window above (inclusive) or below (exclusive) its own; depths stay.
    void Smooth(double AWindow);
};

class TekKvLog
{
public:
    explicit TekKvLog(TekKvLogs *ALogs) : KvLogs(ALogs) {}

    TekKvLogs *KvLogs;
    QString IDStr;
    double Easting = 0, Northing = 0, Elevation = 0;
    float OrigElevation = 0;
    std::vector<TekKvLogValues> LogValuesList;
    float LogDepth = 0;
    QString PrintHeader;
    QStringList PrintHdrCaptions = QStringList(9, QString());
    QStringList PrintHdrTexts = QStringList(9, QString());
    bool Visible = true;

    // Appends to every series of that name.
    void AddLogData(const QString &ASeriesName, double ADepth, double ADataValue);
    QString GetMetaTableKey() const { return IDStr; }
    void UpdateElevationFit();
    void SaveStream(TekKvCacheFile *ACacheFile) const;
    void LoadStream(TekKvCacheFile *ACacheFile);
    // A log of an older project, which kept the logs in its XML: the ID and
    // position ("IDStr", "KvX", "KvY", "KvZ"), "LogDepth", "OrigElevation",
    // the print header texts and "LogValuesList" (series of "Z"/"Value").
    void LoadXML(const QDomElement &ALogNode, QChar AXMLDecimalSep);

    // ---- the charts, prepared for this log ----
    // Values into the series and axes set, for every 3D chart (printed
    // charts: down to the common print depth when that is on).
    void PrepareCharts3D();
    void PrepareChartsPrint();
    // One chart at position AIndex of ACount, down to depth ADepth.
    void PrepareChart(TekKvLogChartDef &AChart, int AIndex, int ACount, double ADepth);
    void SetupChartAxes(TekKvLogChartDef &AChart, int AIndex, int ACount);
    void FillSeries(TekKvLogChartDef &AChart);

    // ---- the picture on the plane ----
    // Paints the 3D charts side by side into ABitmap (AResolW x AResolH),
    // each in a column of AResolW / chart count pixels; AMarginTop and
    // AMarginBot are the pixels above and below the last chart's plotting
    // area. Nothing is painted without depth, height or charts.
    void PaintBitmap(int AResolW, int AResolH, QImage &ABitmap, int &AMarginTop, int &AMarginBot) const;

    // ---- the printed report of this log (one A4 page) ----
    // Fills the page "Logs.Page1" of the report module: the page caption
    // ("txtHeader"), the logo, the header table of nine captions and texts,
    // the print charts side by side in their frame (each recorded into a
    // picture file in the temporary folder) and the two footer lines
    // ("txtFooter1", "txtFooter2"); positions in centimetres from the top
    // left corner. The print charts are prepared for this log first. Raises
    // when the report project has no such page.
    void FillReport(TfKalvoraReportModule &AModule);
    // Removes the logo and chart files the last FillReport wrote.
    void RemoveReportFiles();
    // The charts' column width (cm) for a count of print charts.
    static double ReportColumnWidth(int AChartCount) { return AChartCount > 3 ? 17.4 / AChartCount : 5.8; }
    // Builds the plane (when asked) and its picture.
    void UpdateCharts3D(bool AUpdatePlane);
    void FreePlane();
    bool IsUpdated() const { return GLPlane != nullptr; }
    void UpdateCommonSettings();
    void UpdateCommonMaterial();
    // The plane's size and its centre below the log top (scene units).
    double PlaneWidth = 0, PlaneHeight = 0, PlaneY = 0;
    // The text of the information box of the picked plane (lines end with CR).
    QString InfoText() const;
    TGLDummyCube *GLNode = nullptr; // at the log top; child of the logs' group
    TekGLPlane *GLPlane = nullptr;  // child of GLNode
};

class TekMetaTableItemLog : public TekMetaTableItem
{
public:
    QString PrintHeader;
    QStringList PrintHdrCaptions = QStringList(9, QString());
    QStringList PrintHdrTexts = QStringList(9, QString());

    QString InitFromStr(const QString &AStr, QStringList &AStrs, const TFormatSettings &AFS) override;
    void SaveStream(TekKvCacheFile *ACacheFile) override;
    void LoadStream(TekKvCacheFile *ACacheFile) override;
};

class TekKvLogs : public TekKvObject, public IekKvMetaTable
{
public:
    explicit TekKvLogs(TComponent *AOwner = nullptr);
    ~TekKvLogs() override;
    QString ClassName() const override { return QStringLiteral("TekKvLogs"); }

    static QString DataCacheName() { return QStringLiteral("LOG_Data.kvdat"); }
    static QString MetaTableCacheName() { return QStringLiteral("LOG_MetaTable.kvdat"); }

    // ---- settings ----
    TekKvZScaleMode ZScaleMode = TekKvZScaleMode::zsmDepth;
    QString VertTitleDepth = QStringLiteral("Depth");
    QString VertTitleElev = QStringLiteral("Elevation");
    bool ShowRightAxis = false;
    bool Resample = false;
    double ResampleInterval = 0.1;
    bool Smooth = false;
    double SmoothInterval = 0.1;
    bool FitToSurface = false;
    QString FitToSurfaceName;
    double LogMaxDist = 5000;
    double LogMinTurnDist = 100;
    double LogCenterOffset = 10;
    double LogWidth = 100;
    int LogResolution = 256;
    bool ProfileVisible = true;
    double ProfileWidth = 100;
    bool ProfileScaleInSceneUnits = true;
    bool ProfilePosInSceneUnits = true;
    bool ProfileTransparent = true;
    TekLogProPosH ProfilePosition = TekLogProPosH::lppRight;
    double ProfileCenterOffset = 10;
    QString PreviewID;
    bool PrintSameDepthUse = false;
    double PrintSameDepth = 10;
    QStringList PrintFtrTexts = QStringList(2, QString());
    double PrintLogoLeft = 16, PrintLogoTop = 2, PrintLogoWidth = 3.4, PrintLogoHeight = 1;
    bool PrintLogoStretch = false;
    // The report logo (empty: none), as shown. A Windows metafile logo (WMF
    // or EMF) keeps its file's bytes in PrintLogoMetafile, is kept in the
    // cache file LogoCacheName() as they are and printed as drawing commands;
    // a picture logo is kept there as a PNG picture.
    QImage PrintLogoImage;
    QByteArray PrintLogoMetafile;
    static QString LogoCacheName() { return QStringLiteral("LOG_Logo.wmf"); }
    // Reads the logo from a Windows metafile (WMF, EMF) or a picture file
    // (PNG, JPEG, SVG, or what the program's image readers take); raises with
    // the reader's reason.
    void LoadLogoImage(const QString &AFileName);
    // Takes the logo from the bytes of a metafile or a picture file; false
    // with the reason when they are neither.
    bool SetLogoData(const QByteArray &AData, QString *AError = nullptr);
    // The names of the value series every log gets, in order: the series
    // titles of the 3D charts, then of the printed charts, each once
    // (UpdateSeriesNames). A logs object without charts (made by the Add
    // Data wizard, or saved before it had charts) gets one 3D chart per name
    // when it is read.
    QStringList SeriesNames;

    // ---- the charts ----
    TekKvLogCharts &Charts3D() { return FCharts3D; }
    TekKvLogCharts &ChartsPrint() { return FChartsPrint; }
    // Draws one chart at a size: the picture and the plotting area in it.
    // Installed by the program (the charts' widgets live in the user
    // interface); without it pictures stay blank.
    using TLogChartPainter = std::function<bool(const TekKvLogChartDef &AChart, int AWidth, int AHeight,
                                                QImage &APicture, QRect &APlotRect)>;
    static TLogChartPainter &ChartPainter();
    // Records one chart drawn at a size (pixels) as a picture of painter
    // commands, so that a printed page keeps its lines and texts. Installed
    // by the program with the painter above; without it nothing is printed.
    using TLogChartRecorder =
        std::function<bool(const TekKvLogChartDef &AChart, int AWidth, int AHeight, QPicture &APicture)>;
    static TLogChartRecorder &ChartRecorder();
    // Series of a chart: a horizontal-line value series (red, no points
    // drawn, nulls not painted) appended; the first of a title removed or
    // found; a chart holding only the two placeholders is empty.
    static TekKvLogChartSeries *AddSeries(TekKvLogChartDef &ALogChart, const QString &ASeriesName);
    static void RemoveSeries(TekKvLogChartDef &ALogChart, const QString &ASeriesName);
    static TekKvLogChartSeries *GetSeries(TekKvLogChartDef &ALogChart, const QString &ASeriesName);
    static bool ChartIsEmpty(const TekKvLogChartDef &ALogChart);
    // The placeholders first ("~DummyLeft", "~DummyRight"), each once.
    static void DummySeriesAdd(TekKvLogChartDef &ALogChart);
    static void DummySeriesRemove(TekKvLogChartDef &ALogChart);
    // Appends the chart's value series titles not yet in the list.
    static void CollectSeriesNames(const TekKvLogChartDef &ALogChart, QStringList &AList);
    void UpdateSeriesNames();
    // One 3D chart per series name when the object has no chart at all;
    // returns the charts made.
    std::vector<TekKvLogChartDef *> MakeChartsForSeriesNames();

    QString GetDatasetName() const { return FDSLogs->DatasetName; }
    void SetDatasetName(const QString &Value) { FDSLogs->DatasetName = Value; }
    TekKvDatasetLogs *Dataset() const;
    TekMetaTable *MetaTable() { return FMetaTable.get(); }

    // ---- the logs ----
    int LogCount() const { return int(FLogs.size()); }
    TekKvLog *Logs(int Index) const { return FLogs.at(size_t(Index)).get(); }
    TekKvLog *AddLog(std::unique_ptr<TekKvLog> ALog);
    TekKvLog *GetLog(const QString &AIDStr) const;
    void Clear();

    // ---- reading ----
    bool RefreshData() override;
    // Reads one result set of the dataset into logs (new IDs make new logs).
    void ReadLogsFromDataSet(TDataSet *AData, TekKvDatasetLogs *ADataset);
    // Whether the last refresh ran to its end (false when it was stopped).
    bool LastLoadComplete() const { return FLastLoadComplete; }
    void ResampleAll();
    void SmoothAll();
    // The surface of a display name (ignoring case) among the objects that
    // offer elevations; overridable for callers without an object manager.
    std::function<IekKvElevationSurface *(const QString &)> FindSurface;
    void UpdateFit();
    void GetFieldNames(QStringList &AStrings);
    bool UpdateOnAddSerie();

    // ---- the export for the cloud data service ----
    // Every log into a new database "ExportedLogs.mdb" (an SQLite file with
    // the tables Positions and Log_Values) in the temporary folder, then
    // offered for saving; says when there are no logs.
    void ExportNimboraFile();
    static QString NimboraDatabaseName() { return QStringLiteral("ExportedLogs.mdb"); }
    // Writes the two table files and the database into AFolder (replacing
    // only the files of this export); answers the database's path.
    QString WriteNimboraDatabase(const QString &AFolder);
    // The value columns: the first log's series names with the characters a
    // column name cannot hold made "_", leading "_" removed, made unique.
    QStringList LogValuesColumnNames() const;
    void WritePositionsCSV(const QString &AFileName, QStringList &AColNames, QStringList &AColTypes) const;
    void WriteLogValuesCSV(const QString &AFileName, QStringList &AColNames, QStringList &AColTypes) const;
    static void ExportTable(const QStringList &AColNames, const QStringList &AColTypes, const QString &AFolder,
                            const QString &ADatabaseName, const QString &ATableName, bool APrimaryKey, bool AIndex);

    // ---- point data ----
    // Without the dialog: one point per log at its top, without value. With
    // it: the user picks a series of the first log ("Select Log XYZ Point
    // Data"); every log's values of that series (names compared without
    // regard to case) at the log's position and the elevation of their
    // depth, and the info text becomes the series name. Nil when the user
    // cancels. The caller frees the list.
    TqmCoords *GetPointData(bool ShowValueDialog, QString &GetPointDataInfo) override;
    // The points of one series (names compared without regard to case).
    TqmCoords *SeriesPointData(const QString &ASeriesName) const;
    // The series dialog, installed by the program's logs forms: a dialog
    // with the properties "getPointDataInfo" (in and out) and "seriesName".
    static QString PointDataDialogKey();
    // The interpolation settings, written back as they were read.
    QDomDocument &InterpolationDoc() { return FInterpolationDoc; }

    // ---- TekKvObject ----
    bool GetBlankable() override { return true; }
    QObject *CreateEditor() override;
    void SetEnabled(bool Value) override;
    void SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode) override;
    using TekKvObject::LoadXML;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode) override;
    void SaveCache() override;
    void LoadCache() override;
    void AfterLoadProject() override;
    void UpdateOnline() override;
    void UpdateExtentObject() override;
    void UpdateExtentSource() override;
    void ReloadDatasets() override;
    void ObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName) override;
    void ObjectChanged(TekKvObject *AKvObject) override;
    void Blank() override;
    void BlankUnBlank() override;
    void Blank(QObject *Blanker, TqmCoords *PolygonCoords, bool ASetVisible) override;
    // Logs within the radius of the polyline get the visibility.
    void Blank(QObject *Blanker, TqmCoords *PolylineCoords, bool ASetVisible, double Radius,
               bool RoundedPolylineEnds) override;

    // ---- IekKvMetaTable ----
    void UpdateMetaTable() override;
    void UpdateFromMetaTable() override;
    TekMetaTableItem *CreateMetaTableItem() override { return new TekMetaTableItemLog; }

    // ---- pictures in the scene ----
    QImage &Bitmap() { return FBitmap; }
    TGLMaterial &Material() { return FMaterial; }
    TGLDummyCube *GLLogs() const { return FGLLogs; }
    void UpdateCharts3D();
    void UpdateCommonSettings();
    void UpdateCommonMaterial();
    void UpdateVerticalScale() override;
    // One frame: planes of the logs within LogMaxDist are built (turned to the
    // camera beyond LogMinTurnDist), the others freed.
    void UpdateLogPlanes(const TekStackViewInfo &AView);
    TekStackViewInfo LogViewInfo() const;
    // The most pixels a picture is tall (textures have a size limit).
    static constexpr int MaxPictureHeight = 8192;

    void SaveLogsStream(TekKvCacheFile *ACacheFile) const;
    void LoadLogsStream(TekKvCacheFile *ACacheFile);

private:
    QDomDocument FInterpolationDoc; // the interpolation settings, kept as read
    IekKvElevationSurface *Surface(const QString &AName) const;
    // The value axis of each chart spans the values of its series over all logs.
    void FitValueAxes(const std::vector<TekKvLogChartDef *> &ACharts);
    // Projects of container versions below 6 on a GERDA source: the one value
    // series "Value" of the one chart, the logs' one series and the chart's
    // value axis take the name of the dataset's first log (type "_" name).
    void RenameOlderGerdaSeries();
    void ClearWhenDisabled() override;
    void AfterEnabledFromCache() override;

    std::unique_ptr<TekDatasetHandle> FDSLogs;
    TekKvLogCharts FCharts3D{this};
    TekKvLogCharts FChartsPrint{this};
    std::unique_ptr<TekMetaTable> FMetaTable;
    std::vector<std::unique_ptr<TekKvLog>> FLogs;
    bool FLastLoadComplete = true;
    bool FUpdatingExtent = false;
    QImage FBitmap;
    TGLMaterial FMaterial;
    TGLDummyCube *FGLLogs = nullptr; // child of this object
    TekStackViewInfo FView;
    bool FViewRecorded = false;
};

void RegisterLogsKvObjectClasses();
