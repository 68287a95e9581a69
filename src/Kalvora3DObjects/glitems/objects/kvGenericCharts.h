#pragma once
// "Generic Chart": a small chart for every group of consecutive rows of a
// tabular dataset that share their grouping values (one chart per well of a
// table of analyses ordered by well and date). One template chart holds the
// series (points, line or bar); for every group its series are filled with
// the group's rows, the chart is painted into a 100 x 100 picture and the
// picture becomes the texture of a plate standing where the position engine
// puts the group's first row, turned to the camera and drawn only within the
// visible distance. The items are kept in the cache file "GEN_Charts.kvdat";
// restored items have no picture and ask for one refresh when first seen.
//
// The model holds no widget: the picture is painted by the painter the user
// interface installs (ChartPainter); without one the picture stays blank.
#include "kvGenericItems.h"

#include <QColor>
#include <QImage>

enum class TGenericSeriesValueTypes { svtNone, svtSequential, svtText, svtFieldName };

// One series definition: where its Y values and X values come from.
struct TekKvGenericChartSeries
{
    QString SeriesName;
    QString FieldNameX; // the X field (svtFieldName) or the fixed label (svtText)
    QString FieldNameY;
    TGenericSeriesValueTypes XSeriesValueType = TGenericSeriesValueTypes::svtNone;
    void SaveXML(QDomElement &ANode) const;
    void LoadXML(const QDomElement &ANode);
};

enum class TekKvGenericSeriesKind { gskPoints, gskLine, gskBar };

struct TekKvGenericChartPoint
{
    double X = 0;
    double Y = 0;
    QString Label;
};

// A series of the template chart; its title matches its definition.
struct TekKvGenericChartSerie
{
    QString Title;
    TekKvGenericSeriesKind Kind = TekKvGenericSeriesKind::gskLine;
    QColor Color = Qt::blue;
    bool Visible = true;
    double Width = 1; // the pen's width
    std::vector<TekKvGenericChartPoint> Points;
};

// An axis of the template chart: automatic takes the range of the values,
// else Minimum to Maximum.
struct TekKvGenericChartAxis
{
    bool Visible = true;
    bool Automatic = true;
    bool Logarithmic = false;
    bool Grid = true;
    QString Title;
    double Minimum = 0;
    double Maximum = 1;
};

// The template chart: white, a blank title, the legend at the top.
class TekKvGenericChart
{
public:
    QColor Color = Qt::white;
    QString Title = QStringLiteral(" ");
    bool TitleVisible = true;
    bool LegendVisible = true;
    TekKvGenericChartAxis LeftAxis, BottomAxis;
    std::vector<TekKvGenericChartSerie> Series;
    bool SeriesExists(const QString &AName) const;
    TekKvGenericChartSerie *Serie(const QString &AName);
    // Adds a series with ten sample values (the preview's look).
    TekKvGenericChartSerie &AddSerie(const QString &ATitle, TekKvGenericSeriesKind AKind);
    void RemoveSerie(int AIndex);
    QByteArray SaveStream() const;
    void LoadStream(const QByteArray &AData);
};

class TekKvGenericChartItemSettings : public TekKvGenericItemSettings
{
public:
    TekKvGenericChartItemSettings() { SetDefault(); }
    double ChartScale = 1;
    double ChartWidth = 40;
    double ChartHeight = 40;
    void SaveXML(QDomElement &ANode) const override;
    void LoadXML(const QDomElement &ANode) override;
    void CopyFrom(const TekKvGenericItemSettings &AValue) override;
    void SetDefault() override;
};

class TekKvGenericChartContainerSettings : public TekKvGenericContainerSettings
{
public:
    TekKvGenericChartContainerSettings() { DisplayName = QStringLiteral("New Generic Chart"); }
    TekKvGenericChart Chart;
    std::map<QString, TekKvGenericChartSeries> GenericChartSeries;
    QString FieldNamePrimOrder;
    QString FieldNameSecOrder;
    void CopyFrom(const TekKvGenericContainerSettings &AValue) override;
    void SaveXML(QDomElement &ANode) const override;
    void LoadXML(const QDomElement &ANode) override;
};

// The values of one series in one chart item.
struct TekKvGenericChartSeriesValues
{
    bool TextX = false;
    std::vector<QString> XTexts;
    std::vector<double> XValues;
    std::vector<double> YValues;
    int Count() const { return int(YValues.size()); }
    void Clear();
    void SaveStream(TekKvCacheFile *ACacheFile, const QString &AName) const;
};

class TekKvChartItem : public TekKvGenericItemTemplate
{
public:
    TekKvChartItem(TComponent *AOwner, TekKvGenericChartItemSettings *ASettings);
    QString ClassName() const override { return QStringLiteral("TekKvChartItem"); }
    TekGLPlane *Plane() const { return FPlane; }
    std::map<QString, TekKvGenericChartSeriesValues> GenericChartSeriesValues;
    bool NeedsRefresh = false;
    std::function<void()> DoRefreshAllDataEvent;
    void AssignChartGraphic(const QImage &APicture);

    QString ItemDisplayName() const override { return ItemSettings()->DisplayName; }
    void SettingsUpdated() override;
    QString ToString() const override { return QStringLiteral("TekKvChartItem.ToString"); }
    void SaveStream(TekKvCacheFile *ACacheFile) override;
    void LoadStream(TekKvCacheFile *ACacheFile) override;
    void UpdateVerticalScale() override;
    bool DetermineFrame(const osg::Vec3d &ACameraPosition);

private:
    TekGLPlane *FPlane;
};

class TekKvTabularChartItemFactory : public TekKvGenericTabularItemFactoryTemplate
{
public:
    using TekKvGenericTabularItemFactoryTemplate::TekKvGenericTabularItemFactoryTemplate;
    void CreateNewItems(TekKvGenericContainerTemplate *AContainer, TDataSet *DS) override;
    bool ContainsFields(TDataSet *ADataSet, bool AShowMissingDialog) override;
    TekKvGenericItemTemplate *CreateNewItem(TekKvGenericContainerTemplate *AContainer, TDataSet *DS) override;
    TekKvGenericItemTemplate *NewItemFromCache(TekKvGenericContainerTemplate *AContainer,
                                               TekKvCacheFile *ACacheFile) override;
};

class TekKvGenericCharts : public TekKvGenericContainerTemplate
{
public:
    explicit TekKvGenericCharts(TComponent *AOwner = nullptr);
    ~TekKvGenericCharts() override;
    QString ClassName() const override { return QStringLiteral("TekKvGenericCharts"); }
    static QString CacheName() { return QStringLiteral("GEN_Charts.kvdat"); }
    TekKvGenericChartItemSettings *ChartItemSettings() const;
    TekKvGenericChartContainerSettings *ChartContainerSettings() const;
    TekKvChartItem *ChartItem(int AIndex) const { return dynamic_cast<TekKvChartItem *>(Item(AIndex)); }
    // The refresh a restored item asks for; run after the frame being drawn.
    void DoRefreshData();

    // Paints the chart (filled with one group's points) into the picture.
    using TChartPainter = std::function<void(const TekKvGenericChart &AChart, QImage &APicture)>;
    static TChartPainter &ChartPainter();

private:
    bool FRefreshQueued = false;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};
