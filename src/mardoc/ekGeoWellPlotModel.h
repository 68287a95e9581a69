#pragma once
// The borehole column of the well editor without the chart: the layer list
// built from the layer query, its validation (holes and overlaps) and the
// legend file of rock-symbol colours.
#include <QColor>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QSqlQuery;

namespace mardoc {

// One layer of the plot; depths grow downward. A gap filler has SampleNo 0 and
// Rocksymbol "Hole".
struct TLayer
{
    double SampleNo = 0;
    double Top = 0;
    double Bottom = 0;
    QString Rocksymbol;
};
using TLayerList = std::vector<TLayer>;

inline const QString cHole = QStringLiteral("Hole");

// The layers of the layer query (TOP, BOTTOM, ROCKSYMBOL, SAMPLENO) in query
// order; nothing when a layer has no top, a top below its bottom or a value
// that is not a number. A layer without bottom is one unit thick.
std::optional<TLayerList> BuildLayerList(QSqlQuery &AQuery);

// Inserts "Hole" layers into gaps and collects one line per overlap in
// AOverlaps; true when there is no overlap.
bool ValidateLayers(TLayerList &ALayers, QString &AOverlaps);

// Rock symbol -> colour, the key compared with regard to case.
using TLegendColors = QHash<QString, QColor>;

struct TLegendReadResult
{
    TLegendColors Colors;
    QStringList FailedLines; // "index : 'line'"
    QList<int> FailedIndexes;
    // Texts of the "Conversion Error" boxes, one per line whose colour holds
    // a whole number beyond the integer range; such a line is not stored.
    QStringList ConversionErrors;
};

inline const QString cConversionErrorCaption = QStringLiteral("Conversion Error");

// Reads the lines of a legend file (the first is a header): a line of other
// than six fields, a colour component that is no integer or a symbol read
// before is a failed line.
TLegendReadResult ReadLegendLines(const QStringList &ALines);
// The text and caption of the box that lists failed legend lines.
QString LegendFailedText(const TLegendReadResult &AResult);
QString LegendFailedCaption(const TLegendReadResult &AResult);

// The colour of a rock symbol; black when the legend has none.
QColor GetLegendColor(const TLegendColors &AColors, const QString &ARockSymbol);

} // namespace mardoc
