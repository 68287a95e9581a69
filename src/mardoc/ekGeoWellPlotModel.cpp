#include "ekGeoWellPlotModel.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace mardoc {

namespace {

bool ToDouble(const QVariant &AValue, double &AResult)
{
    bool ok = false;
    AResult = AValue.toDouble(&ok);
    return ok;
}

QString Padded3(double AValue)
{
    return QString::number(AValue, 'f', 0).rightJustified(3, u' ');
}

} // namespace

std::optional<TLayerList> BuildLayerList(QSqlQuery &AQuery)
{
    TLayerList list;
    while (AQuery.next()) {
        const QVariant top = AQuery.value(0);
        const QVariant bottom = AQuery.value(1);
        if (top.isNull())
            return std::nullopt;
        TLayer layer;
        if (!ToDouble(top, layer.Top))
            return std::nullopt;
        if (bottom.isNull())
            layer.Bottom = layer.Top + 1;
        else {
            if (!ToDouble(bottom, layer.Bottom) || layer.Top > layer.Bottom)
                return std::nullopt;
        }
        layer.Rocksymbol = AQuery.value(2).isNull() ? QString() : AQuery.value(2).toString();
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
    for (size_t i = 0; i + 1 < ALayers.size(); ++i) {
        const TLayer &cur = ALayers[i];
        const TLayer &next = ALayers[i + 1];
        if (next.Top > cur.Bottom) {
            TLayer hole;
            hole.SampleNo = 0;
            hole.Top = cur.Bottom;
            hole.Bottom = next.Top;
            hole.Rocksymbol = cHole;
            ALayers.insert(ALayers.begin() + static_cast<std::ptrdiff_t>(i) + 1, hole);
        } else if (cur.Bottom > next.Top) {
            AOverlaps += QStringLiteral("Overlap bewtween samples: ") + Padded3(cur.SampleNo) + QStringLiteral(" &")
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
        bool okR = false, okG = false, okB = false;
        const int red = f[2].trimmed().toInt(&okR);
        const int green = f[3].trimmed().toInt(&okG);
        const int blue = f[4].trimmed().toInt(&okB);
        if (!okR || !okG || !okB || r.Colors.contains(symbol)) {
            fail(i, line);
            continue;
        }
        r.Colors.insert(symbol, QColor(red & 0xFF, green & 0xFF, blue & 0xFF));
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
