#pragma once
// The graphs object: X-Y charts of the fields of a tabular dataset at the
// places where the data were measured. The rows are grouped by the dataset's
// ID field; every group is one graph at the group's position, showing one or
// more Y fields against one X field (a number or a date). One chart
// definition serves all graphs of an object: each graph fills it with its own
// points, the chart is painted into the object's one picture buffer, and the
// picture becomes the texture of an upright plane beside the graph that
// turns about the vertical axis to face the camera.
//
// The model holds no widget: the picture is painted by a painter the user
// interface installs (ChartPainter); without one the picture stays blank.
#include "kvObject.h"

#include "scene/kvGLMaterial.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TDataSet;
class TekKvCacheFile;
class TekKvDatasetTabular;
class TekKvGraph;
class TekKvGraphs;
class TekGLPlane;
class IekKvElevationSurface;

enum class TekGraphProPosH { gppNone, gppLeft, gppCenter, gppRight };

struct TekKvGraphValue
{
    double X = 0; // for a date X field the day number (days since 1899-12-30)
    double Y = 0;
};

// The points of one series of one graph, in the order of the rows.
class TekKvGraphValues
{
public:
    QString SeriesName; // the Y field, also the title of its chart series
    std::vector<TekKvGraphValue> Items;
    int Count() const { return int(Items.size()); }
};

// One series of the chart: its title, colour and the points last filled in.
struct TekKvGraphChartSeries
{
    QString Title;
    QColor Color = QColor(0, 0, 255);
    bool ShowInLegend = true;
    bool Pointer = true;      // point markers (left-pointing triangles)
    int PointerSize = 8;      // marker size in pixels
    bool XDateTime = false;   // the X values are day numbers
    bool Placeholder = false; // keeps the axes drawn on an empty chart; never stored
    std::vector<TekKvGraphValue> Points;
};

struct TekKvGraphChartAxis
{
    bool Automatic = true;
    double Minimum = 0;
    double Maximum = 0;
    QString Title;
};

// The one chart of a graphs object, as a definition the painter draws. Its
// stored form ("ChartSettings") is our own XML text without series data; the
// text streams of older projects give what can be read of them (title, axis
// titles and limits, series titles and colours), defaults for the rest.
class TekKvGraphChart
{
public:
    TekKvGraphChart();

    static QString PlaceholderTitle() { return QStringLiteral("~DummyLeft"); }
    static QString PlaceholderRightTitle() { return QStringLiteral("~DummyRight"); }

    QColor Color = QColor(255, 255, 255);
    QString Title = QStringLiteral(" ");
    int TitleFontSize = 7;
    TekKvGraphChartAxis LeftAxis, BottomAxis;
    bool LegendVisible = true;
    bool Selected = false; // a selected chart is framed in lime
    std::vector<TekKvGraphChartSeries> Series;

    int SeriesCount() const { return int(Series.size()); }
    // Exact title comparison (case matters).
    bool SeriesExists(const QString &ASeriesName) const { return IndexOfSeries(ASeriesName) >= 0; }
    int IndexOfSeries(const QString &ASeriesName) const;
    TekKvGraphChartSeries *GetSeries(const QString &ASeriesName);

    // The definition as text (no points, no placeholder) and back; reading
    // replaces title, axes and series. False when the text is not readable.
    QString SettingsText() const;
    bool LoadSettingsText(const QString &AText);
};

class TekKvGraph
{
public:
    explicit TekKvGraph(TekKvGraphs *AGraphs) : KvGraphs(AGraphs) {}
    ~TekKvGraph();

    TekKvGraphs *KvGraphs;
    QString IDStr;
    double Easting = 0, Northing = 0, Elevation = 0;
    float OrigElevation = 0;
    std::vector<TekKvGraphValues> GraphValuesList;
    bool Visible = true;
    // The ranges of the values last put into the chart.
    double MinX = 1e100, MaxX = -1e100, MinY = 1e100, MaxY = -1e100;

    // Appends the pair to every series list of that name.
    void AddGraphValue(const QString &ASeriesName, double AX, double AY);
    // Fills the chart's series from this graph's lists and sets its title.
    void UpdateChart();
    void FillChartSeries();
    void UpdateChartTitle();
    // Paints the chart with this graph's points into ABitmap. The picture is
    // at least 256 pixels on its larger side (scaled up otherwise); each axis
    // shows the part ARelMin..ARelMax of the graph's own range (of the axis'
    // fixed range when it is not automatic). AMarginTop and AMarginBot are
    // the pixels above and below the plotting area.
    void PaintBitmap(int AResolW, int AResolH, double ARelMinX, double ARelMaxX, double ARelMinY, double ARelMaxY,
                     QImage &ABitmap, int &AMarginTop, int &AMarginBot);
    void PaintBitmap(int AResolW, int AResolH, QImage &ABitmap, int &AMarginTop, int &AMarginBot)
    {
        PaintBitmap(AResolW, AResolH, 0, 1, 0, 1, ABitmap, AMarginTop, AMarginBot);
    }
    // The chart filled; with AUpdatePlane also the plane and its picture.
    void UpdateCharts3D(bool AUpdatePlane);
    void UpdatePlaneDimensionAndPosition();
    void UpdateCommonSettings();
    void UpdateCommonMaterial();
    void UpdateElevationFit();
    bool IsUpdated() const { return GLPlane != nullptr; }
    void SetIsUpdated(bool Value);
    void FreePlane();
    // The text of the information box of the picked plane (lines end with CR).
    QString InfoText() const;

    void SaveStream(TekKvCacheFile *ACacheFile) const;
    void LoadStream(TekKvCacheFile *ACacheFile);

    // The plane's size and centre in the graph's frame (scene units).
    double PlaneWidth = 0, PlaneHeight = 0;
    TGLDummyCube *GLNode = nullptr; // at the graph's point; child of the graphs' group
    TekGLPlane *GLPlane = nullptr;  // child of GLNode
};

// Where the camera was in the last frame of the main viewer.
struct TekGraphViewInfo
{
    osg::Vec3d CameraPosition; // scene coordinates
    bool Skip = false;         // no decision this frame (no viewer, loading)
};

class TekKvGraphs : public TekKvObject
{
public:
    explicit TekKvGraphs(TComponent *AOwner = nullptr);
    ~TekKvGraphs() override;
    QString ClassName() const override { return QStringLiteral("TekKvGraphs"); }

    static QString DataCacheName() { return QStringLiteral("GRA_Data.kvdat"); }
    static QString NoneFieldName() { return QStringLiteral("(none)"); }

    // The chart painter: draws AChart (filled with one graph's points, axes
    // fixed to the ranges to show) into ABitmap at its size, and gives the
    // pixels above and below the plotting area. Installed by the user
    // interface.
    using TChartPainter =
        std::function<void(const TekKvGraphChart &AChart, QImage &ABitmap, int &AMarginTop, int &AMarginBot)>;
    static TChartPainter &ChartPainter();

    // ---- settings ----
    QStringList FieldNames;
    QString FieldNameX = NoneFieldName();
    bool FitToSurface = false;
    QString FitToSurfaceName;
    double GraphMaxDist = 5000;
    double GraphMinTurnDist = 100;
    double GraphCenterOffset = 10;
    int GraphResolution = 1024;
    double GraphWidth = 100;
    double GraphHeight = 50;
    bool XIsDate = false;
    bool ProfileVisible = true;
    double ProfileWidth = 100;
    double ProfileHeight = 10;
    bool ProfileTransparent = true;
    TekGraphProPosH ProfilePosition = TekGraphProPosH::gppRight;
    double ProfileCenterOffset = 10;
    QString PreviewID;
    bool ProfileScaleInSceneUnits = true;
    bool ProfilePosInSceneUnits = true;

    QString DatasetName() const { return FDS->DatasetName; }
    void SetDatasetName(const QString &Value) { FDS->DatasetName = Value; }
    TekKvDatasetTabular *Dataset() const;
    TekKvGraphChart &KvGraphChart() { return FChart; }
    QImage &Bitmap() { return FBitmap; }
    TGLMaterial &Material() { return FMaterial; }
    TGLDummyCube *GLGraphs() const { return FGLGraphs; }

    // ---- the chart ----
    TekKvGraphChartSeries *GetSeries(const QString &ASeriesName) { return FChart.GetSeries(ASeriesName); }
    // A line series titled ASeriesName: blue, markers shown.
    TekKvGraphChartSeries *AddSeries(const QString &ASeriesName);
    void RemoveSeries(const QString &ASeriesName);
    bool ChartIsEmpty() const;
    void DummySeriesAdd();
    void DummySeriesRemove();
    // The titles of the chart's series but the placeholders, each once
    // (compared without regard to case), in chart order.
    QStringList SeriesNames() const;

    // ---- the graphs ----
    int GraphCount() const { return int(FGraphs.size()); }
    TekKvGraph *Graphs(int Index) const { return FGraphs.at(size_t(Index)).get(); }
    TekKvGraph *AddGraph(std::unique_ptr<TekKvGraph> AGraph);
    TekKvGraph *GetGraph(const QString &AIDStr) const;
    void Clear();

    // ---- reading ----
    bool RefreshData() override;
    // Reads the rows into graphs; false when reading was stopped or failed
    // (the graphs made so far stay).
    bool ReadGraphsFromDataSet(TDataSet *AData, TekKvDatasetTabular *ADataset);
    void GetFieldNames(QStringList &AStrings);
    // The surface of a display name among the objects that offer elevations;
    // overridable for callers without an object manager.
    std::function<IekKvElevationSurface *(const QString &)> FindSurface;

    // ---- TekKvObject ----
    bool GetBlankable() override { return false; }
    void SetEnabled(bool Value) override;
    void SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode) override;
    using TekKvObject::LoadXML;
    void LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode) override;
    void SaveCache() override;
    void LoadCache() override;
    void AfterLoadProject() override;
    QObject *CreateEditor() override;
    void UpdateOnline() override;
    void UpdateExtentObject() override;
    void UpdateExtentSource() override;
    void ReloadDatasets() override;
    void ObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName) override;
    void ObjectChanged(TekKvObject *AKvObject) override;
    void Blank() override;
    void BlankUnBlank() override;
    void Blank(QObject *Blanker, TqmCoords *PolygonCoords, bool ASetVisible) override;

    // ---- pictures in the scene ----
    void UpdateCommonSettings();
    void UpdateCommonMaterial();
    void UpdateCharts3D();
    void UpdateVerticalScale() override;
    // One frame: planes of the graphs within GraphMaxDist are built (turned
    // to the camera beyond GraphMinTurnDist), the others freed.
    void UpdateGraphPlanes(const TekGraphViewInfo &AView);
    TekGraphViewInfo GraphViewInfo() const;

    void SaveGraphsStream(TekKvCacheFile *ACacheFile) const;
    void LoadGraphsStream(TekKvCacheFile *ACacheFile);
    // Whether the last refresh read its rows to the end.
    bool LastLoadComplete() const { return FLastLoadComplete; }

private:
    IekKvElevationSurface *Surface(const QString &AName) const;
    void ClearWhenDisabled() override;
    void AfterEnabledFromCache() override;

    std::unique_ptr<TekDatasetHandle> FDS;
    TekKvGraphChart FChart;
    QImage FBitmap;
    TGLMaterial FMaterial;
    std::vector<std::unique_ptr<TekKvGraph>> FGraphs;
    TGLDummyCube *FGLGraphs = nullptr; // child of this object
    TekGraphViewInfo FView;
    bool FViewRecorded = false;
    bool FLastLoadComplete = true;
    bool FUpdatingExtent = false;
};

// A graphs object under AParent (the scene's root when null) showing AYFields
// of the tabular dataset against AFieldNameX; it is not read yet (the caller
// places it and calls RefreshData).
TekKvGraphs *CreateGraphsObject(TekKvObject *AParent, const QString &ADatasetName, const QString &ADisplayName,
                                const QString &AFieldNameX, bool AXIsDate, const QStringList &AYFields);

void RegisterGraphsKvObjectClasses();
