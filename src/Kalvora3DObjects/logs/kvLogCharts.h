#pragma once
// The charts of a logs object as data: one chart definition per column of a
// log picture (title, the three axes, the series with their colours, the
// colour fill under the curve and the vertical marker line). The same
// definitions serve every log: before a log is painted or printed its values
// are put into the series and the axes are set for it. The widget that draws
// a definition lives in the logs' user-interface library and is reached
// through TekKvLogs::ChartPainter().
//
// A definition is kept on its "Chart" node; its layout (without series data)
// is written as a small XML text of its own in "ChartSettings". Older
// projects carry a chart stream of another form there: its title, axes and
// series titles and colours are taken where they can be read, the rest keeps
// the defaults.
#include "kvColor.h"
#include "qmColorScale.h"

#include <QByteArray>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QDomDocument;
class QDomElement;
class TekKvLogs;

// Titles of the two placeholder series that keep both vertical axes drawn on
// a chart without data; never data series, never saved.
inline const QString &DummyLeftTitle()
{
    static const QString s = QStringLiteral("~DummyLeft");
    return s;
}
inline const QString &DummyRightTitle()
{
    static const QString s = QStringLiteral("~DummyRight");
    return s;
}
bool IsDummySeriesTitle(const QString &ATitle); // either title, letter case ignored

struct TekKvLogChartAxis
{
    QString Title;
    bool TitleVisible = true;
    double TitleAngle = 0; // degrees; 90 turns a vertical axis' title
    bool Visible = true;
    bool LabelsVisible = true;
    bool GridVisible = true;
    bool MinorTicks = false; // tick marks also between the labels
    bool Automatic = false;  // else Minimum .. Maximum
    double Minimum = 0;
    double Maximum = 100;
    bool Inverted = false;
    bool Logarithmic = false;
    int LabelSeparation = 10; // least gap between labels in percent of a label
    bool operator==(const TekKvLogChartAxis &) const = default;
};

enum class TekKvLogSeriesKind { lskLine, lskHorizLine };

struct TekKvLogChartSeries
{
    QString Title;
    TekKvLogSeriesKind Kind = TekKvLogSeriesKind::lskHorizLine;
    TColor Color = clRed;
    int LineWidth = 1;
    bool Visible = true;
    bool ShowInLegend = true;
    bool PointerVisible = false;
    bool RightAxis = false; // bound to the right vertical axis (else the left)
    // Points in data order: X the value, Y the depth or the elevation. Data of
    // the log the chart was last prepared for; never saved.
    std::vector<QPointF> Points;

    bool SameLayout(const TekKvLogChartSeries &AOther) const;
};

class TekKvLogChartDef
{
public:
    TekKvLogChartDef();
    TekKvLogChartDef(const TekKvLogChartDef &AOther);
    TekKvLogChartDef &operator=(const TekKvLogChartDef &AOther);
    ~TekKvLogChartDef();

    // ---- layout
    QString TitleText = QStringLiteral(" ");
    bool TitleVisible = true;
    TColor TitleColor = clBlack;
    int TitleFontSize = 7; // points
    TColor Color = clWhite;
    TColor BackWallColor = clWhite;
    TekKvLogChartAxis LeftAxis, RightAxis, BottomAxis;
    // Pixels between the chart's edge and its panels.
    int MarginLeft = 1, MarginTop = 2, MarginRight = 5, MarginBottom = 2;
    std::vector<TekKvLogChartSeries> Series;

    // ---- drawings of log charts
    bool Selected = false; // the one picked in the chart setup editor: framed
    bool VerticalLineActive = false;
    double VerticalLineValue = 0;
    bool FillActive = false;
    TqmColorScale &FillColorScale() { return *FFillColorScale; }
    const TqmColorScale &FillColorScale() const { return *FFillColorScale; }

    // ---- series
    int SeriesCount() const { return int(Series.size()); }
    bool SeriesExists(const QString &ASeriesName) const;
    // The first series of that title (exact), nullptr when none.
    TekKvLogChartSeries *GetSeries(const QString &ASeriesName);
    // The series the fill colours: the one at position 2, when it is a
    // horizontal-line series and no placeholder.
    const TekKvLogChartSeries *FillSeries() const;
    // The value of a series at a vertical position e, interpolated between
    // the last pair of consecutive points that brackets e (in point order);
    // 0 with fewer than two points or no bracketing pair. A pair of equal Y
    // gives the value of its second point.
    static double SeriesValueAt(const TekKvLogChartSeries &ASeries, double e, bool ALeftInverted);

    // ---- the written definition (layout only, no points)
    QByteArray DefinitionText() const;
    // Reads a definition of ours, or takes what it can of an older chart
    // stream; false (and nothing changed) when neither can be read.
    bool SetDefinitionText(const QByteArray &AText);
    // Title, axes and series of an older text chart stream; false when the
    // text is not such a stream.
    bool ReadOldChartStream(const QByteArray &AText);

    // ---- the "Chart" node
    void SaveXML(QDomDocument &AXMLDocument, QDomElement &ALogChartNode) const;
    void LoadXML(const QDomDocument &AXMLDocument, const QDomElement &ALogChartNode, QChar AXMLDecimalSep);

    // Equal layout and drawings (points and selection aside).
    bool SameDefinition(const TekKvLogChartDef &AOther) const;

private:
    std::unique_ptr<TqmColorScale> FFillColorScale;
};

// An owning, ordered list of chart definitions of a logs object.
class TekKvLogCharts
{
public:
    explicit TekKvLogCharts(TekKvLogs *AKvLogs = nullptr) : KvLogs(AKvLogs) {}
    TekKvLogs *KvLogs;
    int Count() const { return int(FItems.size()); }
    TekKvLogChartDef *Items(int AIndex) const { return FItems.at(size_t(AIndex)).get(); }
    TekKvLogChartDef *Add(std::unique_ptr<TekKvLogChartDef> AChart);
    TekKvLogChartDef *AddNew();
    void Delete(int AIndex);
    void Clear() { FItems.clear(); }
    void UnSelectAll();

private:
    std::vector<std::unique_ptr<TekKvLogChartDef>> FItems;
};
