/*
 * Turns the rows of the layer query into a list of layers, closes its gaps, and turns the lines of
 * a legend file into a colour table. For a plot, BuildLayerList comes first and ValidateLayers
 * then changes that list in place. Legend reading collects its failures in the result instead of
 * stopping, and two helpers turn them into the text and caption of a box. Nothing here shows a
 * window or keeps state between calls.
 */
#include "ekGeoWellPlotModel.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <algorithm>
#include <iterator>

namespace mardoc {

namespace {

bool ToDouble(const QVariant &AValue, double &AResult)
{
    bool ok = false;
    AResult = AValue.toDouble(&ok);
    return ok;
}

// Rounds to a whole number and pads on the left to three places, so 7 becomes two blanks and a 7;
// longer numbers are not cut.
QString Padded3(double AValue)
{
    return QString::number(AValue, 'f', 0).rightJustified(3, u' ');
}

enum class TComponentRead { crInteger, crNoInteger, crOutOfRange };

// A colour component of a legend line: an integer; a whole number beyond the
// integer range cannot be converted, any other text is no integer.
TComponentRead ReadComponent(const QString &AField, int &AValue)
{
    // "12" is an integer, "3000000000" is out of range, and "1.5" or an empty field is no integer.
    const QString text = AField.trimmed();
    bool ok = false;
    AValue = text.toInt(&ok);
    if (ok)
        return TComponentRead::crInteger;
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    return whole.match(text).hasMatch() ? TComponentRead::crOutOfRange : TComponentRead::crNoInteger;
}

} // namespace

std::optional<TLayerList> BuildLayerList(QSqlQuery &AQuery)
{
    TLayerList list;
    while (AQuery.next()) {
        const QVariant top = AQuery.value(0);
        const QVariant bottom = AQuery.value(1);
        // One bad row gives up the whole list, so a caller gets either the full column or nothing.
        if (top.isNull())
            return std::nullopt;
        TLayer layer;
        if (!ToDouble(top, layer.Top))
            return std::nullopt;
        // A layer from 4 with no bottom runs to 5.
        if (bottom.isNull())
            layer.Bottom = layer.Top + 1;
        else {
            if (!ToDouble(bottom, layer.Bottom) || layer.Top > layer.Bottom)
                return std::nullopt;
        }
        layer.Rocksymbol = AQuery.value(2).isNull() ? QString() : AQuery.value(2).toString();
        // A null sample number leaves SampleNo at 0, the value that hole layers carry too.
        const QVariant sample = AQuery.value(3);
        if (!sample.isNull() && !ToDouble(sample, layer.SampleNo))
            return std::nullopt;
        list.push_back(layer);
    }
    return list;
}

bool ValidateLayers(TLayerList &ALayers, QString &AOverlaps)
{
    AOverlaps.clear();
    // The size is read anew on each pass because the list grows. With layers 0 to 2 and 5 to 7, a
    // hole 2 to 5 goes in at index 1; the next pass compares it with 5 to 7, finds equal depths
    // and adds nothing.
    for (size_t i = 0; i + 1 < ALayers.size(); ++i) {
        const TLayer &cur = ALayers[i];
        const TLayer &next = ALayers[i + 1];
        if (next.Top > cur.Bottom) {
            TLayer hole;
            hole.SampleNo = 0;
            hole.Top = cur.Bottom;
            hole.Bottom = next.Top;
            hole.Rocksymbol = cHole;
            // The insertion invalidates cur and next, so the hole takes its depths from them
            // beforehand.
            ALayers.insert(ALayers.begin() + static_cast<std::ptrdiff_t>(i) + 1, hole);
        } else if (cur.Bottom > next.Top) {
            AOverlaps += QStringLiteral("Overlap between samples: ") + Padded3(cur.SampleNo) + QStringLiteral(" &")
                         + Padded3(next.SampleNo) + QStringLiteral("\r\n");
        }
    }
    return AOverlaps.isEmpty();
}

TLegendReadResult ReadLegendLines(const QStringList &ALines)
{
    TLegendReadResult r;
    auto fail = [&](int index, const QString &line) {
        QString quoted = line;
        quoted.replace(u'\'', QStringLiteral("''"));
        r.FailedIndexes << index;
        r.FailedLines << QString::number(index) + QStringLiteral(" : '") + quoted + u'\'';
    };
    // Starts at 1 to pass over the header, so the reported index of a line is its place in the
    // file counted from 0.
    for (int i = 1; i < ALines.size(); ++i) {
        const QString &line = ALines[i];
        if (line.isEmpty())
            continue;
        const QStringList f = line.split(u';');
        if (f.size() != 6) {
            fail(i, line);
            continue;
        }
        QString symbol = f[1];
        symbol.remove(u'"');
        int rgb[3] = {0, 0, 0};
        TComponentRead read[3];
        for (int c = 0; c < 3; ++c)
            read[c] = ReadComponent(f[2 + c], rgb[c]);
        // This test comes before the range test: a line holding both "abc" and "3000000000" counts
        // as failed and gives no conversion error.
        if (std::find(std::begin(read), std::end(read), TComponentRead::crNoInteger) != std::end(read)) {
            fail(i, line);
            continue;
        }
        // An integer the conversion refuses: reported on its own, the reading goes on.
        if (const auto *refused = std::find(std::begin(read), std::end(read), TComponentRead::crOutOfRange);
            refused != std::end(read)) {
            const QString value = f[2 + int(refused - std::begin(read))].trimmed();
            r.ConversionErrors << QStringLiteral("Could not Convert Value on Line: ") + QString::number(i)
                                      + QStringLiteral(" : ") + value
                                      + QStringLiteral(" lies outside the range of an integer") + QStringLiteral("\r\n")
                                      + line;
            continue;
        }
        // The first colour of a symbol stays; a repeat is reported.
        if (r.Colors.contains(symbol)) {
            fail(i, line);
            continue;
        }
        // The mask keeps the low byte, so 300 becomes 44 and -1 becomes 255, which QColor accepts.
        r.Colors.insert(symbol, QColor(rgb[0] & 0xFF, rgb[1] & 0xFF, rgb[2] & 0xFF));
    }
    return r;
}

QString LegendFailedCaption(const TLegendReadResult &AResult)
{
    return QStringLiteral("Cannot read ") + QString::number(AResult.FailedLines.size()) + QStringLiteral(" line(s)");
}

QString LegendFailedText(const TLegendReadResult &AResult)
{
    QString s = QStringLiteral("Failed to read line(s) : \r\n\r\n");
    const int n = int(AResult.FailedLines.size());
    // At most ten lines are listed; with 12 failures the rest appears as "+ 2 Other Line(s)".
    for (int i = 0; i < n && i < 10; ++i)
        s += AResult.FailedLines[i] + QStringLiteral("\r\n");
    if (n > 10)
        s += QStringLiteral("\r\n + ") + QString::number(n - 10) + QStringLiteral(" Other Line(s)");
    return s;
}

QColor GetLegendColor(const TLegendColors &AColors, const QString &ARockSymbol)
{
    return AColors.value(ARockSymbol, QColor(Qt::black));
}

} // namespace mardoc
