/*
 * Holds the layout of a log chart (title, panel, three axes, series) and turns it into an XML text
 * and back. SetDefinitionText takes that XML first and hands other bytes to a reader of the older
 * nested-object text, built on the small tokenizer below. Both readers fill a new definition,
 * carry over the state the text does not hold (selection, vertical line, fill) and assign it to
 * the object at the very end, so a refused text leaves the object as it was. SaveXML and LoadXML
 * wrap the text together with the line and fill settings. Series points are not part of the text,
 * so series read from it start without points.
 */
#include "kvLogCharts.h"

#include "kvLog.h"
#include "qmXMLUtils.h"

#include <QDomDocument>
#include <QHash>
#include <QLocale>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// Written as the root tag and compared on reading; a document with another root goes to the older
// stream reader.
const QString kRoot = QStringLiteral("LogChartDefinition");
// The reader accepts this version and higher ones, so a layout change that older readers must not
// accept needs more than a higher number here.
constexpr int kDefinitionVersion = 1;

// Two padded hex digits per part keep the text at seven characters, the length ColorFromText
// insists on: red 255, green 128, blue 0 gives "#ff8000". clNone is written as a word because it
// stands for no colour at all.
QString ColorText(TColor c)
{
    if (c == clNone)
        return QStringLiteral("none");
    return QStringLiteral("#%1%2%3")
        .arg(kv::redOf(c), 2, 16, QLatin1Char('0'))
        .arg(kv::greenOf(c), 2, 16, QLatin1Char('0'))
        .arg(kv::blueOf(c), 2, 16, QLatin1Char('0'));
}

// The reverse of ColorText. Other texts, the empty one of a missing attribute among them, give no
// value, which lets AttrColor keep its default.
std::optional<TColor> ColorFromText(const QString &s)
{
    if (s.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
        return clNone;
    if (s.size() != 7 || s[0] != QLatin1Char('#'))
        return std::nullopt;
    bool ok = false;
    const uint rgb = s.mid(1).toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    // "#ff8000" was read as 0xFF8000: the shift by 16 leaves 255 for red, the shift by 8 with the
    // mask leaves 128 for green, and the low byte is 0 for blue.
    return kv::rgbColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

// Seventeen significant digits are enough for a double to come back as exactly the same value, so
// saving and loading does not make SameDefinition see a change.
QString Num(double v)
{
    return QString::number(v, 'g', 17);
}

QString Flag(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

// The index must be 0 to 2 and is not checked. The order has to match the axes array in
// DefinitionText.
const char *SideName(int i)
{
    static const char *names[] = {"Left", "Right", "Bottom"};
    return names[i];
}

// ---- reading attributes with defaults
bool AttrBool(const QDomElement &e, const char *n, bool d)
{
    const QString v = e.attribute(QLatin1String(n));
    // A missing or empty attribute gives the default; otherwise just "1" counts as true, so the
    // word "true" reads as false.
    return v.isEmpty() ? d : v == QLatin1String("1");
}
double AttrNum(const QDomElement &e, const char *n, double d)
{
    bool ok = false;
    const double v = QLocale::c().toDouble(e.attribute(QLatin1String(n)), &ok);
    // A missing attribute is an empty text, which does not convert and so gives the default.
    // Infinities and NaN are turned away too, since they can pass the conversion and would spoil
    // axis limits.
    return ok && std::isfinite(v) ? v : d;
}
int AttrInt(const QDomElement &e, const char *n, int d)
{
    bool ok = false;
    const int v = e.attribute(QLatin1String(n)).toInt(&ok);
    return ok ? v : d;
}
TColor AttrColor(const QDomElement &e, const char *n, TColor d)
{
    return ColorFromText(e.attribute(QLatin1String(n))).value_or(d);
}

// ================================================================= older streams
//
// The older text chart stream is a nested list of objects: "object Name:
// Class", then "Property = value" lines and inner objects, then "end".
// Values are numbers, identifiers, quoted strings (with #nn character codes
// and "+" continuations), lists in "( )", sets in "[ ]", binary data in
// "{ }" and collections in "< item ... end >".

struct TOldToken
{
    // tkEnd is the initial kind, so a freshly reset token already means the end of the text.
    enum TKind { tkEnd, tkIdent, tkString, tkNumber, tkSymbol } Kind = tkEnd;
    QString Text;
};

// A recursive reader with one token of lookahead. FTok is the current token, not yet consumed:
// ReadObject and ReadValue start with it on their first token and, on success, leave it on the
// token after their last one. Changes must keep to this, or the caller resumes at the wrong place.
class TOldStreamReader
{
public:
    explicit TOldStreamReader(const QString &AText) : FText(AText) {}

    struct TObject
    {
        QString Name, ClassName;
        // Binary data, collections and empty lists leave an empty token list here, so a property
        // can be present without a first value.
        QHash<QString, QStringList> Props; // property -> value tokens (strings unquoted)
        std::vector<TObject> Children;
    };

    // Reads one outermost object; text after its "end" is not looked at. On false the root may be
    // partly filled and should not be used.
    bool Read(TObject &ARoot)
    {
        Next();
        if (!IsIdent("object") && !IsIdent("inherited") && !IsIdent("inline"))
            return false;
        if (!ReadObject(ARoot, 0))
            return false;
        return true;
    }

private:
    // Keywords match in any letter case, whereas property names are stored and looked up exactly
    // as spelled.
    bool IsIdent(const char *s) const
    {
        return FTok.Kind == TOldToken::tkIdent && FTok.Text.compare(QLatin1String(s), Qt::CaseInsensitive) == 0;
    }
    bool IsSymbol(QChar c) const { return FTok.Kind == TOldToken::tkSymbol && FTok.Text == c; }

    void Next()
    {
        const int n = int(FText.size());
        while (FPos < n && FText[FPos].isSpace())
            ++FPos;
        // The reset comes before the end check, so that running off the text, or leaving early on
        // an unclosed string, yields tkEnd instead of the previous token.
        FTok = TOldToken();
        if (FPos >= n)
            return;
        const QChar c = FText[FPos];
        if (c.isLetter() || c == QLatin1Char('_')) {
            const int s = FPos;
            // Dots belong to the identifier, which makes a property path such as
            // Title.Text.Strings a single token and a single key.
            while (FPos < n
                   && (FText[FPos].isLetterOrNumber() || FText[FPos] == QLatin1Char('_')
                       || FText[FPos] == QLatin1Char('.')))
                ++FPos;
            FTok = {TOldToken::tkIdent, FText.mid(s, FPos - s)};
            return;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('#')) {
            // A run of quoted parts and character codes is one string.
            QString s;
            // Quoted parts and codes may alternate without a gap: 'It''s'#33 gives It's followed
            // by character 33, an exclamation mark.
            while (FPos < n && (FText[FPos] == QLatin1Char('\'') || FText[FPos] == QLatin1Char('#'))) {
                if (FText[FPos] == QLatin1Char('#')) {
                    int e = FPos + 1;
                    while (e < n && FText[e].isDigit())
                        ++e;
                    // Takes the decimal digits after the sign as a character code; with no digits
                    // the conversion yields 0.
                    s += QChar(FText.mid(FPos + 1, e - FPos - 1).toInt());
                    FPos = e;
                    continue;
                }
                ++FPos;
                while (FPos < n) {
                    if (FText[FPos] == QLatin1Char('\'')) {
                        // Two quotes in a row inside a string stand for one quote character; a
                        // single one closes the part.
                        if (FPos + 1 < n && FText[FPos + 1] == QLatin1Char('\'')) {
                            s += QLatin1Char('\'');
                            FPos += 2;
                            continue;
                        }
                        ++FPos;
                        break;
                    }
                    if (FText[FPos] == QLatin1Char('\n')) {
                        // The flag stays set for the rest of the reading, and ReadObject and
                        // ReadValue check it to give up.
                        FError = true; // an unclosed string
                        return;
                    }
                    s += FText[FPos++];
                }
            }
            FTok = {TOldToken::tkString, s};
            return;
        }
        if (c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('$')) {
            const int s = FPos++;
            // Letters are accepted so that "$00FF00" stays in one piece, and a sign continues the
            // number just after an e: "1E-5" is one token, "3-4" is two. Whether the text really
            // is a number is decided later by OldNumber or OldColor.
            while (FPos < n
                   && (FText[FPos].isLetterOrNumber() || FText[FPos] == QLatin1Char('.')
                       || ((FText[FPos] == QLatin1Char('-') || FText[FPos] == QLatin1Char('+'))
                           && (FText[FPos - 1] == QLatin1Char('e') || FText[FPos - 1] == QLatin1Char('E')))))
                ++FPos;
            FTok = {TOldToken::tkNumber, FText.mid(s, FPos - s)};
            return;
        }
        ++FPos;
        FTok = {TOldToken::tkSymbol, QString(c)};
    }

    // Expects the current token to be the "object", "inherited" or "inline" keyword, and returns
    // with the token after the matching "end".
    bool ReadObject(TObject &AObject, int ADepth)
    {
        // Bounds the recursion through nested objects: the outermost has depth 0, so 33 levels are
        // read and a deeper one makes the whole reading fail.
        if (ADepth > 32)
            return false;
        Next(); // the name
        if (FTok.Kind != TOldToken::tkIdent)
            return false;
        AObject.Name = FTok.Text;
        Next();
        // The class is optional; without it ClassName stays empty and the object is not taken for
        // a series later.
        if (IsSymbol(QLatin1Char(':'))) {
            Next();
            if (FTok.Kind != TOldToken::tkIdent)
                return false;
            AObject.ClassName = FTok.Text;
            Next();
        }
        if (IsSymbol(QLatin1Char('['))) { // an index of inherited objects
            while (FTok.Kind != TOldToken::tkEnd && !IsSymbol(QLatin1Char(']')))
                Next();
            Next();
        }
        for (;;) {
            // Needed in every round: a text that stops before "end" would otherwise have no way
            // out as a failure.
            if (FError || FTok.Kind == TOldToken::tkEnd)
                return false;
            if (IsIdent("end")) {
                Next();
                return true;
            }
            // The keywords are tested before property names, because they are identifiers as well.
            if (IsIdent("object") || IsIdent("inherited") || IsIdent("inline")) {
                TObject child;
                if (!ReadObject(child, ADepth + 1))
                    return false;
                AObject.Children.push_back(std::move(child));
                continue;
            }
            if (FTok.Kind != TOldToken::tkIdent)
                return false;
            // Copied now, since Next replaces the token that holds the name.
            const QString name = FTok.Text;
            Next();
            if (!IsSymbol(QLatin1Char('=')))
                return false;
            Next();
            QStringList value;
            if (!ReadValue(value))
                return false;
            // A property given twice keeps its later value.
            AObject.Props.insert(name, value);
        }
    }

    // Appends to the list instead of replacing it, which is how the items of a list gather in one
    // place; nested lists end up flattened into the same sequence.
    bool ReadValue(QStringList &AValue)
    {
        if (FError)
            return false;
        switch (FTok.Kind) {
        case TOldToken::tkString: {
            QString s = FTok.Text;
            Next();
            // A long string may be split with plus signs: 'abc' + 'def' becomes the one entry
            // abcdef. A plus must be followed by another string.
            while (IsSymbol(QLatin1Char('+'))) {
                Next();
                if (FTok.Kind != TOldToken::tkString)
                    return false;
                s += FTok.Text;
                Next();
            }
            AValue << s;
            return true;
        }
        case TOldToken::tkIdent:
        case TOldToken::tkNumber:
            AValue << FTok.Text;
            Next();
            return true;
        case TOldToken::tkSymbol: break;
        case TOldToken::tkEnd: return false;
        }
        // A symbol token holds exactly one character, so index 0 exists.
        const QChar open = FTok.Text[0];
        if (open == QLatin1Char('(') || open == QLatin1Char('[')) {
            const QChar close = open == QLatin1Char('(') ? QLatin1Char(')') : QLatin1Char(']');
            Next();
            // Commas are skipped wherever they stand, so items may be separated by commas or just
            // by blanks: [a, b] and (a b) both add two entries, and an empty list adds none.
            while (!IsSymbol(close)) {
                if (FTok.Kind == TOldToken::tkEnd || FError)
                    return false;
                if (IsSymbol(QLatin1Char(','))) {
                    Next();
                    continue;
                }
                if (!ReadValue(AValue))
                    return false;
            }
            Next();
            return true;
        }
        if (open == QLatin1Char('{')) { // binary data: skipped
            // The content still runs through the tokenizer, whose pieces are dropped. The first
            // round steps over the opening brace itself.
            while (!IsSymbol(QLatin1Char('}'))) {
                if (FTok.Kind == TOldToken::tkEnd || FError)
                    return false;
                Next();
            }
            Next();
            return true;
        }
        if (open == QLatin1Char('<')) { // a collection: skipped
            // Counts inner collections so that their closing sign does not end the outer one: in
            // "< < > >" the depth goes 0, 1, 0 and the last sign ends the loop. Signs inside
            // quoted strings do not count, as those are string tokens.
            int depth = 0;
            Next();
            while (!(IsSymbol(QLatin1Char('>')) && depth == 0)) {
                if (FTok.Kind == TOldToken::tkEnd || FError)
                    return false;
                if (IsSymbol(QLatin1Char('<')))
                    ++depth;
                else if (IsSymbol(QLatin1Char('>')))
                    --depth;
                Next();
            }
            Next();
            return true;
        }
        // A value that begins with another symbol makes the whole stream unreadable rather than
        // being guessed at.
        return false;
    }

    QString FText;
    // The first character not yet tokenized; it is already past the text of FTok.
    int FPos = 0;
    TOldToken FTok;
    bool FError = false;
};

// Takes a colour name, a "$" hex number or a decimal number. No value means that the caller's
// colour stays.
std::optional<TColor> OldColor(const QString &v)
{
    // Keys must be lower case, since the lookup lowers the text first. Red is the low byte and
    // blue the high one, hence clred is 0x0000FF. clnone is answered from this table and does not
    // reach the range check below.
    static const QHash<QString, TColor> names = {
        {"clblack", 0x000000},   {"clmaroon", 0x000080},     {"clgreen", 0x008000},   {"clolive", 0x008080},
        {"clnavy", 0x800000},    {"clpurple", 0x800080},     {"clteal", 0x808000},    {"clgray", 0x808080},
        {"clgrey", 0x808080},    {"clsilver", 0xC0C0C0},     {"clred", 0x0000FF},     {"cllime", 0x00FF00},
        {"clyellow", 0x00FFFF},  {"clblue", 0xFF0000},       {"clfuchsia", 0xFF00FF}, {"claqua", 0xFFFF00},
        {"clwhite", 0xFFFFFF},   {"clmoneygreen", 0xC0DCC0}, {"clskyblue", 0xF0CAA6}, {"clcream", 0xF0FBFF},
        {"clmedgray", 0xA4A0A0}, {"clnone", clNone},
    };
    const QString l = v.toLower();
    if (auto it = names.constFind(l); it != names.constEnd())
        return *it;
    bool ok = false;
    qint64 n = 0;
    if (v.startsWith(QLatin1Char('$')))
        n = v.mid(1).toLongLong(&ok, 16);
    else
        n = v.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    // Negative numbers wrap to 32 bits and so show a filled top byte: -16777211 becomes 0xFF000005
    // and is refused below, while 255 stays plain red.
    const auto c = TColor(quint32(n));
    if (kv::isSystemColor(c) || (quint32(c) & 0xFF000000u) != 0)
        return std::nullopt; // system and default colours keep ours
    return c;
}

// Uses the C locale, because the stream writes a decimal point whatever the user's settings are.
std::optional<double> OldNumber(const QString &v)
{
    bool ok = false;
    const double d = QLocale::c().toDouble(v, &ok);
    return ok && std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

// Three outcomes: a word that is neither True nor False gives no value, so the default is not
// mistaken for false.
std::optional<bool> OldBool(const QString &v)
{
    if (v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (v.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    return std::nullopt;
}

} // namespace

bool IsDummySeriesTitle(const QString &ATitle)
{
    return ATitle.compare(DummyLeftTitle(), Qt::CaseInsensitive) == 0
           || ATitle.compare(DummyRightTitle(), Qt::CaseInsensitive) == 0;
}

bool TekKvLogChartSeries::SameLayout(const TekKvLogChartSeries &o) const
{
    // The points are left out on purpose of the comparison: two series with different data but the
    // same look count as equal.
    return Title == o.Title && Kind == o.Kind && Color == o.Color && LineWidth == o.LineWidth && Visible == o.Visible
           && ShowInLegend == o.ShowInLegend && PointerVisible == o.PointerVisible && RightAxis == o.RightAxis;
}

// ================================================================= a chart definition

TekKvLogChartDef::TekKvLogChartDef() : FFillColorScale(std::make_unique<TqmColorScale>())
{
    // The values set here also serve both text readers, which start from a new definition.
    // Changing one changes how a text that lacks the attribute is loaded.
    FFillColorScale->InitPredefined(QStringLiteral("TEM Mean Resistivity (discrete)"));
    LeftAxis.Inverted = true;
    LeftAxis.MinorTicks = true;
    RightAxis.GridVisible = false;
    RightAxis.TitleAngle = 90;
    BottomAxis.LabelSeparation = 15;
}

// The colour scale is held by a unique_ptr, which cannot be copied, so the copy first creates its
// own scale and the assignment then fills it.
TekKvLogChartDef::TekKvLogChartDef(const TekKvLogChartDef &AOther) : FFillColorScale(std::make_unique<TqmColorScale>())
{
    *this = AOther;
}

TekKvLogChartDef &TekKvLogChartDef::operator=(const TekKvLogChartDef &o)
{
    if (this == &o)
        return *this;
    // The members are listed by hand. A new one must be added here, or copies lose it, and so do
    // both readers, which finish by assigning their result to the object.
    TitleText = o.TitleText;
    TitleVisible = o.TitleVisible;
    TitleColor = o.TitleColor;
    TitleFontSize = o.TitleFontSize;
    Color = o.Color;
    BackWallColor = o.BackWallColor;
    LeftAxis = o.LeftAxis;
    RightAxis = o.RightAxis;
    BottomAxis = o.BottomAxis;
    MarginLeft = o.MarginLeft;
    MarginTop = o.MarginTop;
    MarginRight = o.MarginRight;
    MarginBottom = o.MarginBottom;
    // Replaces the whole vector, so pointers obtained earlier from GetSeries or FillSeries must
    // not be used afterwards.
    Series = o.Series;
    Selected = o.Selected;
    VerticalLineActive = o.VerticalLineActive;
    VerticalLineValue = o.VerticalLineValue;
    FillActive = o.FillActive;
    // Copies the content and not the pointer: each definition keeps its own scale object.
    FFillColorScale->Assign(o.FFillColorScale.get());
    return *this;
}

TekKvLogChartDef::~TekKvLogChartDef() = default;

// Titles are compared exactly here, letter case included, unlike in IsDummySeriesTitle.
bool TekKvLogChartDef::SeriesExists(const QString &ASeriesName) const
{
    return std::any_of(Series.begin(), Series.end(), [&](const auto &s) { return s.Title == ASeriesName; });
}

// With duplicate titles the first one is returned. The pointer leads into the Series vector and
// holds until that vector grows or is replaced; nullptr means no such title.
TekKvLogChartSeries *TekKvLogChartDef::GetSeries(const QString &ASeriesName)
{
    for (TekKvLogChartSeries &s : Series)
        if (s.Title == ASeriesName)
            return &s;
    return nullptr;
}

// The fill belongs to the third series by position, so the order of Series carries meaning. There
// is none when fewer than three exist, or when the third is a plain line or one of the dummies.
const TekKvLogChartSeries *TekKvLogChartDef::FillSeries() const
{
    if (Series.size() <= 2)
        return nullptr;
    const TekKvLogChartSeries &s = Series[2];
    if (s.Kind != TekKvLogSeriesKind::lskHorizLine || s.Title == DummyLeftTitle() || s.Title == DummyRightTitle())
        return nullptr;
    return &s;
}

// Treats y as the position along the log and x as the value, and interpolates linearly between the
// two neighbouring points. ALeftInverted says which way the points run: y rising when true,
// falling when false.
double TekKvLogChartDef::SeriesValueAt(const TekKvLogChartSeries &ASeries, double e, bool ALeftInverted)
{
    const std::vector<QPointF> &p = ASeries.Points;
    // Also the answer when e lies outside the points or there are fewer than two, so a caller
    // cannot tell that from a real value of 0.
    double result = 0;
    // The loop does not stop at the first hit, so the last bracketing pair decides. For a step
    // with (x, y) points (5, 0), (5, 10), (8, 10), (8, 20) and e = 10 on an inverted axis, the
    // pairs give 5, 8 and 8, and the result is 8.
    for (size_t k = 1; k < p.size(); ++k) {
        const double y0 = p[k - 1].y(), y1 = p[k].y();
        const bool brackets = ALeftInverted ? (y0 <= e && e <= y1) : (y1 <= e && e <= y0);
        if (!brackets)
            continue;
        // Equal y values would divide by zero in the other branch. There, points (10, 0) and (20,
        // 10) with e = 2.5 give 10 + 2.5 / 10 * 10 = 12.5.
        if (y1 == y0)
            result = p[k].x(); // no slope to follow: the later point's value
        else
            result = p[k - 1].x() + (e - y0) / (y1 - y0) * (p[k].x() - p[k - 1].x());
    }
    return result;
}

// Tag and attribute names must stay in step with SetDefinitionText, where an unknown name is
// passed over silently and its value is lost.
QByteArray TekKvLogChartDef::DefinitionText() const
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(kRoot);
    w.writeAttribute(QStringLiteral("Version"), QString::number(kDefinitionVersion));
    // The attributes written next belong to this element until another one is started, so their
    // place in the sequence matters.
    w.writeEmptyElement(QStringLiteral("Title"));
    w.writeAttribute(QStringLiteral("Text"), TitleText);
    w.writeAttribute(QStringLiteral("Visible"), Flag(TitleVisible));
    w.writeAttribute(QStringLiteral("Color"), ColorText(TitleColor));
    w.writeAttribute(QStringLiteral("FontSize"), QString::number(TitleFontSize));
    w.writeEmptyElement(QStringLiteral("Panel"));
    w.writeAttribute(QStringLiteral("Color"), ColorText(Color));
    w.writeAttribute(QStringLiteral("BackWallColor"), ColorText(BackWallColor));
    // The order left, top, right, bottom is the one the reader relies on; the four numbers carry
    // no names.
    w.writeAttribute(QStringLiteral("Margins"),
                     QStringLiteral("%1,%2,%3,%4").arg(MarginLeft).arg(MarginTop).arg(MarginRight).arg(MarginBottom));
    // Same order as SideName, which supplies the Side attribute for each index.
    const TekKvLogChartAxis *axes[] = {&LeftAxis, &RightAxis, &BottomAxis};
    for (int i = 0; i < 3; ++i) {
        const TekKvLogChartAxis &a = *axes[i];
        w.writeEmptyElement(QStringLiteral("Axis"));
        w.writeAttribute(QStringLiteral("Side"), QLatin1String(SideName(i)));
        w.writeAttribute(QStringLiteral("Title"), a.Title);
        w.writeAttribute(QStringLiteral("TitleVisible"), Flag(a.TitleVisible));
        w.writeAttribute(QStringLiteral("TitleAngle"), Num(a.TitleAngle));
        w.writeAttribute(QStringLiteral("Visible"), Flag(a.Visible));
        w.writeAttribute(QStringLiteral("Labels"), Flag(a.LabelsVisible));
        w.writeAttribute(QStringLiteral("Grid"), Flag(a.GridVisible));
        w.writeAttribute(QStringLiteral("MinorTicks"), Flag(a.MinorTicks));
        w.writeAttribute(QStringLiteral("Automatic"), Flag(a.Automatic));
        w.writeAttribute(QStringLiteral("Minimum"), Num(a.Minimum));
        w.writeAttribute(QStringLiteral("Maximum"), Num(a.Maximum));
        w.writeAttribute(QStringLiteral("Inverted"), Flag(a.Inverted));
        w.writeAttribute(QStringLiteral("Logarithmic"), Flag(a.Logarithmic));
        w.writeAttribute(QStringLiteral("LabelSeparation"), QString::number(a.LabelSeparation));
    }
    // Written in list order, which the reader restores; FillSeries depends on it.
    for (const TekKvLogChartSeries &s : Series) {
        w.writeEmptyElement(QStringLiteral("Series"));
        w.writeAttribute(QStringLiteral("Title"), s.Title);
        w.writeAttribute(QStringLiteral("Kind"),
                         s.Kind == TekKvLogSeriesKind::lskLine ? QStringLiteral("Line") : QStringLiteral("HorizLine"));
        w.writeAttribute(QStringLiteral("Color"), ColorText(s.Color));
        w.writeAttribute(QStringLiteral("LineWidth"), QString::number(s.LineWidth));
        w.writeAttribute(QStringLiteral("Visible"), Flag(s.Visible));
        w.writeAttribute(QStringLiteral("ShowInLegend"), Flag(s.ShowInLegend));
        w.writeAttribute(QStringLiteral("Pointer"), Flag(s.PointerVisible));
        w.writeAttribute(QStringLiteral("Axis"), s.RightAxis ? QStringLiteral("Right") : QStringLiteral("Left"));
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

bool TekKvLogChartDef::SetDefinitionText(const QByteArray &AText)
{
    QDomDocument doc;
    // A parse failure and a foreign root are treated alike: the older reader gets the bytes and
    // its answer is returned.
    if (!doc.setContent(AText) || doc.documentElement().tagName() != kRoot)
        return ReadOldChartStream(AText);
    const QDomElement root = doc.documentElement();
    // A missing or unreadable version counts as 0 and is refused.
    if (AttrInt(root, "Version", 0) < 1)
        return false;
    TekKvLogChartDef d; // what is missing keeps the defaults
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString tag = e.tagName();
        if (tag == QLatin1String("Title")) {
            // Unlike AttrBool, this keeps an attribute that is present but empty, so a title that
            // was cleared stays cleared.
            d.TitleText = e.attribute(QStringLiteral("Text"), d.TitleText);
            d.TitleVisible = AttrBool(e, "Visible", d.TitleVisible);
            d.TitleColor = AttrColor(e, "Color", d.TitleColor);
            d.TitleFontSize = std::clamp(AttrInt(e, "FontSize", d.TitleFontSize), 1, 200);
        } else if (tag == QLatin1String("Panel")) {
            d.Color = AttrColor(e, "Color", d.Color);
            d.BackWallColor = AttrColor(e, "BackWallColor", d.BackWallColor);
            const QStringList m = e.attribute(QStringLiteral("Margins")).split(QLatin1Char(','));
            // Each margin stands alone once there are exactly four parts: "10,x,20,5000" sets left
            // 10, leaves top at its default, sets right 20 and limits bottom to 1000. A missing
            // attribute splits into one empty part and changes nothing.
            if (m.size() == 4) {
                int *targets[] = {&d.MarginLeft, &d.MarginTop, &d.MarginRight, &d.MarginBottom};
                for (int i = 0; i < 4; ++i) {
                    bool ok = false;
                    const int v = m[i].toInt(&ok);
                    if (ok)
                        *targets[i] = std::clamp(v, 0, 1000);
                }
            }
        } else if (tag == QLatin1String("Axis")) {
            const QString side = e.attribute(QStringLiteral("Side"));
            TekKvLogChartAxis *a = side == QLatin1String("Left")     ? &d.LeftAxis
                                   : side == QLatin1String("Right")  ? &d.RightAxis
                                   : side == QLatin1String("Bottom") ? &d.BottomAxis
                                                                     : nullptr;
            // An axis with an unknown side is passed over; side names must match in letter case.
            if (!a)
                continue;
            a->Title = e.attribute(QStringLiteral("Title"), a->Title);
            a->TitleVisible = AttrBool(e, "TitleVisible", a->TitleVisible);
            a->TitleAngle = AttrNum(e, "TitleAngle", a->TitleAngle);
            a->Visible = AttrBool(e, "Visible", a->Visible);
            a->LabelsVisible = AttrBool(e, "Labels", a->LabelsVisible);
            a->GridVisible = AttrBool(e, "Grid", a->GridVisible);
            a->MinorTicks = AttrBool(e, "MinorTicks", a->MinorTicks);
            a->Automatic = AttrBool(e, "Automatic", a->Automatic);
            a->Minimum = AttrNum(e, "Minimum", a->Minimum);
            a->Maximum = AttrNum(e, "Maximum", a->Maximum);
            a->Inverted = AttrBool(e, "Inverted", a->Inverted);
            a->Logarithmic = AttrBool(e, "Logarithmic", a->Logarithmic);
            a->LabelSeparation = std::clamp(AttrInt(e, "LabelSeparation", a->LabelSeparation), 0, 1000);
        } else if (tag == QLatin1String("Series")) {
            TekKvLogChartSeries s;
            s.Title = e.attribute(QStringLiteral("Title"));
            // A missing or unknown kind becomes a horizontal line series.
            s.Kind = e.attribute(QStringLiteral("Kind")) == QLatin1String("Line") ? TekKvLogSeriesKind::lskLine
                                                                                  : TekKvLogSeriesKind::lskHorizLine;
            s.Color = AttrColor(e, "Color", s.Color);
            s.LineWidth = std::clamp(AttrInt(e, "LineWidth", s.LineWidth), 0, 100);
            s.Visible = AttrBool(e, "Visible", s.Visible);
            s.ShowInLegend = AttrBool(e, "ShowInLegend", s.ShowInLegend);
            s.PointerVisible = AttrBool(e, "Pointer", s.PointerVisible);
            s.RightAxis = e.attribute(QStringLiteral("Axis")) == QLatin1String("Right");
            // Series add up in document order, whereas a repeated Title, Panel or Axis element
            // writes over the earlier one.
            d.Series.push_back(std::move(s));
        }
    }
    // The text holds none of these, so the current values are carried over; without this the
    // assignment below would reset them to the defaults.
    d.Selected = Selected;
    d.VerticalLineActive = VerticalLineActive;
    d.VerticalLineValue = VerticalLineValue;
    d.FillActive = FillActive;
    d.FillColorScale().Assign(FFillColorScale.get());
    *this = d;
    return true;
}

// Accepts the older text and maps the properties it knows onto a new definition; others are
// ignored. False means that the object was not touched.
bool TekKvLogChartDef::ReadOldChartStream(const QByteArray &AText)
{
    // The text form is plain 8-bit text; anything with control bytes (the
    // binary form among them) is not read.
    for (const char c : AText)
        if ((unsigned char)c < 0x20 && c != '\r' && c != '\n' && c != '\t')
            return false;
    // Latin-1 maps each byte to one character, so this conversion cannot fail.
    TOldStreamReader reader(QString::fromLatin1(AText));
    TOldStreamReader::TObject root;
    if (!reader.Read(root))
        return false;
    // Gives nullptr for an empty list as well as for a missing property, which is what makes
    // front() valid in the callers. The pointer leads into the parsed tree and holds while that
    // tree is unchanged.
    auto prop = [](const TOldStreamReader::TObject &o, const char *name) -> const QStringList * {
        auto it = o.Props.constFind(QLatin1String(name));
        return it == o.Props.constEnd() || it->isEmpty() ? nullptr : &*it;
    };
    // This and the two setters after it write the target when a value is present and converts;
    // otherwise the default survives.
    auto setBool = [&](const TOldStreamReader::TObject &o, const char *name, bool &target) {
        if (const QStringList *v = prop(o, name))
            if (auto b = OldBool(v->front()))
                target = *b;
    };
    auto setNum = [&](const TOldStreamReader::TObject &o, const char *name, double &target) {
        if (const QStringList *v = prop(o, name))
            if (auto d = OldNumber(v->front()))
                target = *d;
    };
    auto setColor = [&](const TOldStreamReader::TObject &o, const char *name, TColor &target) {
        if (const QStringList *v = prop(o, name))
            if (auto c = OldColor(v->front()))
                target = *c;
    };
    TekKvLogChartDef d;
    // The title is a list with one entry per line, joined here into a single text.
    if (const QStringList *t = prop(root, "Title.Text.Strings"))
        d.TitleText = t->join(QLatin1Char('\n'));
    setBool(root, "Title.Visible", d.TitleVisible);
    setColor(root, "Title.Font.Color", d.TitleColor);
    if (const QStringList *v = prop(root, "Title.Font.Height"))
        if (auto h = OldNumber(v->front()); h && *h < 0)
            d.TitleFontSize = std::clamp(int(std::lround(-*h * 72.0 / 96.0)), 1, 200);
    setColor(root, "Color", d.Color);
    setColor(root, "BackWall.Color", d.BackWallColor);
    const struct
    {
        const char *Prefix;
        TekKvLogChartAxis *Axis;
    } axes[] = {{"LeftAxis.", &d.LeftAxis}, {"RightAxis.", &d.RightAxis}, {"BottomAxis.", &d.BottomAxis}};
    // The three axes use the same property names behind different prefixes, so one body serves
    // them all.
    for (const auto &ax : axes) {
        TekKvLogChartAxis &a = *ax.Axis;
        const QString p = QLatin1String(ax.Prefix);
        // Returns a temporary byte array. It lives until the end of the full statement, so
        // constData() may be passed straight to a call but not kept in a variable.
        auto key = [&](const char *n) { return (p + QLatin1String(n)).toLatin1(); };
        if (const QStringList *v = prop(root, key("Title.Caption").constData()))
            a.Title = v->front();
        setBool(root, key("Title.Visible").constData(), a.TitleVisible);
        setNum(root, key("Title.Angle").constData(), a.TitleAngle);
        setBool(root, key("Visible").constData(), a.Visible);
        setBool(root, key("Labels").constData(), a.LabelsVisible);
        setBool(root, key("Grid.Visible").constData(), a.GridVisible);
        setBool(root, key("Inverted").constData(), a.Inverted);
        setBool(root, key("Logarithmic").constData(), a.Logarithmic);
        setNum(root, key("Minimum").constData(), a.Minimum);
        setNum(root, key("Maximum").constData(), a.Maximum);
        bool automatic = a.Automatic;
        setBool(root, key("Automatic").constData(), automatic);
        a.Automatic = automatic;
        // Goes through a double because setNum writes one; the conversion back cuts off the
        // fraction, so 10.9 becomes 10.
        double sep = a.LabelSeparation;
        setNum(root, key("LabelsSeparation").constData(), sep);
        a.LabelSeparation = std::clamp(int(sep), 0, 1000);
    }
    // Looks at the direct children of the chart alone; those whose class name does not contain
    // "Series" are skipped.
    for (const TOldStreamReader::TObject &o : root.Children) {
        if (!o.ClassName.contains(QLatin1String("Series"), Qt::CaseInsensitive))
            continue;
        TekKvLogChartSeries s;
        // A series class other than a horizontal line one is shown as a plain line.
        s.Kind = o.ClassName.contains(QLatin1String("HorizLine"), Qt::CaseInsensitive)
                     ? TekKvLogSeriesKind::lskHorizLine
                     : TekKvLogSeriesKind::lskLine;
        const QStringList *title = prop(o, "Title");
        // A series without a title takes its object name, so that lookups by title still have
        // something to match.
        s.Title = title ? title->front() : o.Name;
        setColor(o, "SeriesColor", s.Color);
        double width = s.LineWidth;
        setNum(o, "LinePen.Width", width);
        s.LineWidth = std::clamp(int(width), 0, 100);
        setBool(o, "Active", s.Visible);
        setBool(o, "ShowInLegend", s.ShowInLegend);
        setBool(o, "Pointer.Visible", s.PointerVisible);
        // When the property is given, a value other than aRightAxis means the left axis.
        if (const QStringList *v = prop(o, "VertAxis"))
            s.RightAxis = v->front().compare(QLatin1String("aRightAxis"), Qt::CaseInsensitive) == 0;
        d.Series.push_back(std::move(s));
    }
    // Carried over for the same reason as in SetDefinitionText: the assignment below would
    // otherwise lose them.
    d.Selected = Selected;
    d.VerticalLineActive = VerticalLineActive;
    d.VerticalLineValue = VerticalLineValue;
    d.FillActive = FillActive;
    d.FillColorScale().Assign(FFillColorScale.get());
    *this = d;
    return true;
}

void TekKvLogChartDef::SaveXML(QDomDocument &AXMLDocument, QDomElement &ALogChartNode) const
{
    // The layout goes in as one block of text; the settings after it are stored beside it because
    // DefinitionText leaves them out.
    XMLWriteStream(ALogChartNode, QStringLiteral("ChartSettings"), DefinitionText());
    XMLWriteBool(ALogChartNode, QStringLiteral("VerticalLineActive"), VerticalLineActive);
    XMLWriteFloat(ALogChartNode, QStringLiteral("VerticalLineValue"), VerticalLineValue);
    XMLWriteBool(ALogChartNode, QStringLiteral("FillActive"), FillActive);
    FFillColorScale->SaveXML(AXMLDocument, ALogChartNode, QStringLiteral("FillColorScale"));
}

void TekKvLogChartDef::LoadXML(const QDomDocument &AXMLDocument, const QDomElement &ALogChartNode, QChar AXMLDecimalSep)
{
    QByteArray text;
    // Without stored text the current layout stays, and a text that is refused leaves it unchanged
    // too and is merely logged.
    if (XMLReadStream(ALogChartNode, QStringLiteral("ChartSettings"), text) && !SetDefinitionText(text))
        WriteLog(
            QStringLiteral("TekKvLogChartDef: a chart definition that could not be read keeps the default layout"));
    // After a load the panel is white whatever the definition said, so this must come after
    // SetDefinitionText.
    Color = clWhite;
    // This and the next two reads pass the current value as the default, so a missing entry
    // changes nothing. The decimal separator matters here and for the scale, not inside the
    // definition text.
    VerticalLineActive = XMLReadBool(ALogChartNode, QStringLiteral("VerticalLineActive"), VerticalLineActive);
    VerticalLineValue =
        XMLReadFloat(ALogChartNode, QStringLiteral("VerticalLineValue"), VerticalLineValue, AXMLDecimalSep);
    FillActive = XMLReadBool(ALogChartNode, QStringLiteral("FillActive"), FillActive);
    // The scale is loaded only if its node exists; otherwise the present one is kept.
    if (!XMLFindChildNode(ALogChartNode, QStringLiteral("FillColorScale")).isNull())
        FFillColorScale->LoadXML(AXMLDocument, ALogChartNode, QStringLiteral("FillColorScale"), AXMLDecimalSep);
}

// Compares what a user can set up, series by position, and leaves out the points and the
// selection. A new layout member has to be added here, or a change to it goes unnoticed.
bool TekKvLogChartDef::SameDefinition(const TekKvLogChartDef &o) const
{
    // Checked first, because the loop indexes both lists with the same counter.
    if (Series.size() != o.Series.size())
        return false;
    for (size_t i = 0; i < Series.size(); ++i)
        if (!Series[i].SameLayout(o.Series[i]))
            return false;
    return TitleText == o.TitleText && TitleVisible == o.TitleVisible && TitleColor == o.TitleColor
           && TitleFontSize == o.TitleFontSize && Color == o.Color && BackWallColor == o.BackWallColor
           && LeftAxis == o.LeftAxis && RightAxis == o.RightAxis && BottomAxis == o.BottomAxis
           && MarginLeft == o.MarginLeft && MarginTop == o.MarginTop && MarginRight == o.MarginRight
           && MarginBottom == o.MarginBottom && VerticalLineActive == o.VerticalLineActive
           && VerticalLineValue == o.VerticalLineValue && FillActive == o.FillActive
           && FFillColorScale->IdenticalTo(o.FFillColorScale.get());
}

// ================================================================= the list

TekKvLogChartDef *TekKvLogCharts::Add(std::unique_ptr<TekKvLogChartDef> AChart)
{
    // Takes ownership of the chart, which must not be null, as UnSelectAll follows each pointer.
    // The returned pointer is borrowed and remains valid while the list grows, since the charts
    // themselves do not move.
    FItems.push_back(std::move(AChart));
    return FItems.back().get();
}

TekKvLogChartDef *TekKvLogCharts::AddNew()
{
    return Add(std::make_unique<TekKvLogChartDef>());
}

// The index must lie within the list and is not checked. The chart is destroyed with its entry, so
// pointers from Add become invalid, and the charts behind it move down by one index.
void TekKvLogCharts::Delete(int AIndex)
{
    FItems.erase(FItems.begin() + AIndex);
}

void TekKvLogCharts::UnSelectAll()
{
    // Clears the flag in the charts themselves; the readers carry Selected over, so loading a
    // definition does not undo this.
    for (auto &c : FItems)
        c->Selected = false;
}
