// The chart definition of a graphs object and its stored text.
#include "kvGraphs.h"

#include <QDomDocument>
#include <QDomElement>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <vector>

namespace {

const QString RootName = QStringLiteral("KvGraphChart");

// Seventeen significant digits are enough for a double to read back bit for bit: 0.1 is stored as
// 0.10000000000000001 and ReadNum returns the same value. The decimal sign is a point whatever the
// user's locale, which is why ReadNum parses with the C locale.
QString Num(double AValue)
{
    return QString::number(AValue, 'g', 17);
}

// A missing attribute gives an empty string, which fails to parse just like malformed text, so
// both end in the default.
double ReadNum(const QDomElement &AElement, const QString &AName, double ADefault)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(AElement.attribute(AName), &ok);
    return ok ? v : ADefault;
}

// Only the exact text "0" is false; a missing or empty attribute takes the default.
bool ReadFlag(const QDomElement &AElement, const QString &AName, bool ADefault)
{
    const QString v = AElement.attribute(AName);
    return v.isEmpty() ? ADefault : v != QLatin1String("0");
}

QColor ReadColor(const QDomElement &AElement, const QString &AName, const QColor &ADefault)
{
    const QColor c = QColor::fromString(AElement.attribute(AName));
    return c.isValid() ? c : ADefault;
}

// The limits are written even when the axis is automatic, so they survive a save and load while
// not in use.
void WriteAxis(QDomDocument &ADoc, QDomElement &AParent, const QString &AName, const TekKvGraphChartAxis &AAxis)
{
    QDomElement e = ADoc.createElement(AName);
    e.setAttribute(QStringLiteral("Automatic"), AAxis.Automatic ? 1 : 0);
    e.setAttribute(QStringLiteral("Minimum"), Num(AAxis.Minimum));
    e.setAttribute(QStringLiteral("Maximum"), Num(AAxis.Maximum));
    e.setAttribute(QStringLiteral("Title"), AAxis.Title);
    AParent.appendChild(e);
}

void ReadAxis(const QDomElement &AParent, const QString &AName, TekKvGraphChartAxis &AAxis)
{
    const QDomElement e = AParent.firstChildElement(AName);
    // Resetting before the null test keeps limits of the previously loaded chart from staying
    // behind when the text has no element for this axis.
    AAxis = TekKvGraphChartAxis();
    if (e.isNull())
        return;
    AAxis.Automatic = ReadFlag(e, QStringLiteral("Automatic"), true);
    AAxis.Minimum = ReadNum(e, QStringLiteral("Minimum"), 0);
    AAxis.Maximum = ReadNum(e, QStringLiteral("Maximum"), 0);
    AAxis.Title = e.attribute(QStringLiteral("Title"));
}

// ---- the text streams of older projects ("name = value" lines in nested
// "object ... end" blocks): what can be read of them.

// A quoted text of such a stream: 'it''s' and #39-style character codes.
QString UnquoteStreamText(const QString &AText)
{
    // One pass with i as read position; each branch moves i forward, so malformed text cannot
    // stall the loop. 'it''s'#33 becomes it's! and an unclosed quote simply runs to the end of the
    // text.
    QString out;
    int i = 0;
    const int n = int(AText.size());
    while (i < n) {
        const QChar c = AText[i];
        if (c == QLatin1Char('\'')) {
            ++i;
            while (i < n) {
                if (AText[i] == QLatin1Char('\'')) {
                    // The doubled quote has to be tested before the closing one, otherwise 'it''s'
                    // would end after "it".
                    if (i + 1 < n && AText[i + 1] == QLatin1Char('\'')) {
                        out += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                out += AText[i++];
            }
        } else if (c == QLatin1Char('#')) {
            int j = i + 1;
            while (j < n && AText[j].isDigit())
                ++j;
            // A # without digits, a zero and a number beyond the Unicode range add nothing, yet i
            // still moves past them. Codes above 0xFFFF become two QChars.
            bool ok = false;
            const int code = AText.mid(i + 1, j - i - 1).toInt(&ok);
            if (ok && code > 0 && code < 0x110000)
                out += QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
            i = j;
        } else
            ++i; // "+" between pieces and blanks
    }
    return out;
}

// A colour of such a stream: a named colour or a number (red in the low byte).
QColor StreamColor(const QString &AValue, const QColor &ADefault)
{
    static const std::map<QString, QColor> named = {
        {QStringLiteral("clblack"), QColor(0, 0, 0)},        {QStringLiteral("clmaroon"), QColor(128, 0, 0)},
        {QStringLiteral("clgreen"), QColor(0, 128, 0)},      {QStringLiteral("clolive"), QColor(128, 128, 0)},
        {QStringLiteral("clnavy"), QColor(0, 0, 128)},       {QStringLiteral("clpurple"), QColor(128, 0, 128)},
        {QStringLiteral("clteal"), QColor(0, 128, 128)},     {QStringLiteral("clgray"), QColor(128, 128, 128)},
        {QStringLiteral("clsilver"), QColor(192, 192, 192)}, {QStringLiteral("clred"), QColor(255, 0, 0)},
        {QStringLiteral("cllime"), QColor(0, 255, 0)},       {QStringLiteral("clyellow"), QColor(255, 255, 0)},
        {QStringLiteral("clblue"), QColor(0, 0, 255)},       {QStringLiteral("clfuchsia"), QColor(255, 0, 255)},
        {QStringLiteral("claqua"), QColor(0, 255, 255)},     {QStringLiteral("clwhite"), QColor(255, 255, 255)}};
    // The keys of the table are lower case, so the value is lowered before the lookup.
    const QString v = AValue.trimmed().toLower();
    if (const auto it = named.find(v); it != named.end())
        return it->second;
    bool ok = false;
    // A leading $ marks hexadecimal, anything else is read as decimal. Unknown names fail here and
    // take the default, as do numbers that need more than 24 bits.
    const qlonglong n = v.startsWith(QLatin1Char('$')) ? v.mid(1).toLongLong(&ok, 16) : v.toLongLong(&ok);
    if (!ok || n < 0 || n > 0xFFFFFF)
        return ADefault;
    // $FF8000 has 00 in the low byte, 80 in the middle and FF on top, which gives red 0, green
    // 128, blue 255.
    return QColor(int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF));
}

// Reads into a fresh chart and assigns it to AChart only at the end, so a false result leaves
// AChart as it was. Only the first line decides about false; after it, lines that match no pattern
// are skipped.
bool LoadStreamText(TekKvGraphChart &AChart, const QString &AText)
{
    // The two-character line end comes first in the pattern, otherwise each such end would split
    // twice and add an empty line.
    const QStringList lines = AText.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    if (lines.isEmpty() || !lines[0].trimmed().startsWith(QLatin1String("object "), Qt::CaseInsensitive))
        return false;
    // The capture is the class after the colon: "object Series1: TLineSeries" gives TLineSeries.
    static const QRegularExpression objectLine(QStringLiteral("^object\\s+\\w*\\s*:?\\s*(\\w+)$"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression property(QStringLiteral("^([\\w.]+)\\s*=\\s*(.*)$"));
    TekKvGraphChart read;
    read.Series.clear();
    int depth = 0;
    TekKvGraphChartSeries *series = nullptr;
    int seriesDepth = -1;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        if (line.compare(QLatin1String("end"), Qt::CaseInsensitive) == 0) {
            // Only the end at the depth where the series was opened closes it; the end of a block
            // nested inside the series leaves it open.
            if (depth == seriesDepth)
                series = nullptr, seriesDepth = -1;
            --depth;
            continue;
        }
        if (const auto m = objectLine.match(line); m.hasMatch()) {
            ++depth;
            // Depth 1 is the chart itself and depth 2 its direct children, so a series is a child
            // whose class name ends in "Series".
            if (depth == 2 && m.captured(1).endsWith(QLatin1String("Series"), Qt::CaseInsensitive)) {
                read.Series.push_back(TekKvGraphChartSeries());
                // push_back may move the elements, so the pointer is taken again after each one
                // and is not kept past the next.
                series = &read.Series.back();
                // A numbered title stands in until a Title line replaces it; the first series is
                // "Series1" because the size is taken after the push.
                series->Title = QStringLiteral("Series%1").arg(read.Series.size());
                seriesDepth = depth;
            }
            continue;
        }
        const auto m = property.match(line);
        if (!m.hasMatch())
            continue;
        const QString name = m.captured(1);
        QString value = m.captured(2);
        if (value == QLatin1String("(")) { // a list of strings up to ")"
            QStringList items;
            // Advances the index of the outer loop, which therefore goes on after the list. The
            // lines 'Depth' and 'Time') give "Depth Time".
            while (++i < lines.size()) {
                QString item = lines[i].trimmed();
                // Tested before unquoting, so a bracket inside the quotes, as in '(m)', does not
                // end the list.
                const bool last = item.endsWith(QLatin1Char(')'));
                if (last)
                    item.chop(1);
                items << UnquoteStreamText(item);
                if (last)
                    break;
            }
            value = items.join(QLatin1Char(' '));
        } else if (value.startsWith(QLatin1Char('\'')) || value.startsWith(QLatin1Char('#')))
            value = UnquoteStreamText(value);
        // While a series is open its lines never reach the chart properties below, so its Title
        // cannot be mistaken for one of the chart.
        if (series) {
            if (name.compare(QLatin1String("Title"), Qt::CaseInsensitive) == 0)
                series->Title = value;
            else if (name.compare(QLatin1String("SeriesColor"), Qt::CaseInsensitive) == 0)
                series->Color = StreamColor(value, series->Color);
            continue;
        }
        // Properties of other child objects are dropped here.
        if (depth != 1)
            continue;
        if (name.compare(QLatin1String("Title.Text.Strings"), Qt::CaseInsensitive) == 0)
            read.Title = value;
        for (auto [prefix, axis] : {std::pair{QStringLiteral("LeftAxis."), &read.LeftAxis},
                                    std::pair{QStringLiteral("BottomAxis."), &read.BottomAxis}}) {
            if (!name.startsWith(prefix, Qt::CaseInsensitive))
                continue;
            // "LeftAxis.Maximum = 2.5" leaves the key Maximum and sets that limit of the left axis
            // to 2.5. A limit that is not a number keeps the value of a new axis.
            const QString key = name.mid(prefix.size());
            bool ok = false;
            const double number = QLocale::c().toDouble(value, &ok);
            if (key.compare(QLatin1String("Automatic"), Qt::CaseInsensitive) == 0)
                axis->Automatic = value.compare(QLatin1String("False"), Qt::CaseInsensitive) != 0;
            else if (key.compare(QLatin1String("Minimum"), Qt::CaseInsensitive) == 0 && ok)
                axis->Minimum = number;
            else if (key.compare(QLatin1String("Maximum"), Qt::CaseInsensitive) == 0 && ok)
                axis->Maximum = number;
            else if (key.compare(QLatin1String("Title.Caption"), Qt::CaseInsensitive) == 0)
                axis->Title = value;
        }
    }
    // Done after the loop because a series gets its final title only from a line inside its block.
    // The text is matched by title, whereas SettingsText skips by the Placeholder flag.
    std::erase_if(read.Series, [](const TekKvGraphChartSeries &s) {
        return s.Title == TekKvGraphChart::PlaceholderTitle() || s.Title == TekKvGraphChart::PlaceholderRightTitle();
    });
    // These two are not read from the text, so the chart keeps its own; other members that the
    // text does not set take the values of a new chart.
    read.Color = AChart.Color;
    read.Selected = AChart.Selected;
    AChart = read;
    return true;
}

} // namespace

TekKvGraphChart::TekKvGraphChart() = default;

// The comparison is exact and case-sensitive. With duplicate titles the first series wins; -1
// means none.
int TekKvGraphChart::IndexOfSeries(const QString &ASeriesName) const
{
    for (int i = 0; i < int(Series.size()); ++i)
        if (Series[size_t(i)].Title == ASeriesName)
            return i;
    return -1;
}

// The pointer refers to an element of Series, so it must not be kept across adding or removing
// series. It is nullptr for an unknown name.
TekKvGraphChartSeries *TekKvGraphChart::GetSeries(const QString &ASeriesName)
{
    const int i = IndexOfSeries(ASeriesName);
    return i < 0 ? nullptr : &Series[size_t(i)];
}

QString TekKvGraphChart::SettingsText() const
{
    QDomDocument doc;
    QDomElement root = doc.createElement(RootName);
    doc.appendChild(root);
    root.setAttribute(QStringLiteral("Version"), 1);
    root.setAttribute(QStringLiteral("Color"), Color.name());
    root.setAttribute(QStringLiteral("Title"), Title);
    root.setAttribute(QStringLiteral("TitleFontSize"), TitleFontSize);
    root.setAttribute(QStringLiteral("Legend"), LegendVisible ? 1 : 0);
    WriteAxis(doc, root, QStringLiteral("LeftAxis"), LeftAxis);
    WriteAxis(doc, root, QStringLiteral("BottomAxis"), BottomAxis);
    for (const TekKvGraphChartSeries &s : Series) {
        // Placeholder series are left out, so a chart loaded from this text comes back without
        // them. Selected is not stored either.
        if (s.Placeholder)
            continue;
        QDomElement e = doc.createElement(QStringLiteral("Series"));
        e.setAttribute(QStringLiteral("Title"), s.Title);
        e.setAttribute(QStringLiteral("Color"), s.Color.name());
        e.setAttribute(QStringLiteral("Legend"), s.ShowInLegend ? 1 : 0);
        e.setAttribute(QStringLiteral("Pointer"), s.Pointer ? 1 : 0);
        e.setAttribute(QStringLiteral("PointerSize"), s.PointerSize);
        root.appendChild(e);
    }
    return doc.toString(1);
}

bool TekKvGraphChart::LoadSettingsText(const QString &AText)
{
    QDomDocument doc;
    // Text that does not parse as XML is tried as the older stream format, whose result is then
    // final.
    if (!doc.setContent(AText))
        return LoadStreamText(*this, AText);
    const QDomElement root = doc.documentElement();
    // Checked before the first member is changed, so XML with another root leaves the chart
    // untouched.
    if (root.tagName() != RootName)
        return false;
    // The blank applies only when the attribute is missing; a title stored as empty stays empty.
    Title = root.attribute(QStringLiteral("Title"), QStringLiteral(" "));
    // A missing size gives 7; unreadable text converts to 0 and is raised to 1.
    TitleFontSize = std::max(1, root.attribute(QStringLiteral("TitleFontSize"), QStringLiteral("7")).toInt());
    Color = ReadColor(root, QStringLiteral("Color"), QColor(255, 255, 255));
    LegendVisible = ReadFlag(root, QStringLiteral("Legend"), true);
    ReadAxis(root, QStringLiteral("LeftAxis"), LeftAxis);
    ReadAxis(root, QStringLiteral("BottomAxis"), BottomAxis);
    // The stored list replaces the present one, placeholders included, and keeps the order of the
    // elements.
    Series.clear();
    for (QDomElement e = root.firstChildElement(QStringLiteral("Series")); !e.isNull();
         e = e.nextSiblingElement(QStringLiteral("Series"))) {
        TekKvGraphChartSeries s;
        s.Title = e.attribute(QStringLiteral("Title"));
        s.Color = ReadColor(e, QStringLiteral("Color"), s.Color);
        s.ShowInLegend = ReadFlag(e, QStringLiteral("Legend"), true);
        s.Pointer = ReadFlag(e, QStringLiteral("Pointer"), true);
        // Missing gives 8, unreadable text or 0 gives 1, and 100 is cut to 64.
        s.PointerSize = std::clamp(e.attribute(QStringLiteral("PointerSize"), QStringLiteral("8")).toInt(), 1, 64);
        Series.push_back(std::move(s));
    }
    return true;
}
