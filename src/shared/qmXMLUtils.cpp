/*
 * Writes and reads single values, lists and font styles as named child elements of an XML node.
 * Writers turn a value into text and pass it to one helper that appends the child. Readers fetch
 * the text of the first child with the name and convert it; for most simple values an absent or
 * empty child gives the caller's default, while text that cannot be converted raises an error.
 * Lists use one parent node with numbered children, so their order comes from the names and not
 * from the position in the file.
 */
#include "qmXMLUtils.h"

#include "qmMime.h"

#include <cmath>
#include <limits>

namespace {

// Appends a new child and does not look for an existing one of the same name. Since readers take
// the first match, writing a name twice leaves the earlier value in force.
QDomElement appendValue(QDomElement &parent, const QString &name, const QString &text)
{
    QDomElement e = kv::xml::appendChild(parent, name);
    kv::xml::setText(e, text);
    return e;
}

// The text of the first child of that name; false when there is none or it is empty.
bool childText(const QDomElement &parent, const QString &name, QString &text)
{
    bool has = false;
    text = kv::xml::text(kv::xml::findChild(parent, name), &has);
    return has;
}

// A whole number; a number with decimals (either separator) is rounded to
// the nearest whole number, halves to even, as a variant conversion does.
bool parseInteger(const QString &text, qint64 &value)
{
    // The plain integer conversion comes first because a double holds whole numbers exactly only
    // up to 2^53; larger values would lose digits on the second path.
    bool ok = false;
    const QString t = text.trimmed();
    value = t.toLongLong(&ok, 10);
    if (ok)
        return true;
    double d = 0;
    // The point is tried before the comma. "2.5" gives 2 and "3,5" gives 4 in the default rounding
    // mode.
    if (!TryStrToFloat(t, d, QLatin1Char('.')) && !TryStrToFloat(t, d, QLatin1Char(',')))
        return false;
    // The limits lie just inside the 64-bit range of about 9.22e18, so the cast below is always
    // defined. Written as a negated condition, the test rejects NaN too.
    if (!(d > -9.2e18 && d < 9.2e18))
        return false;
    value = static_cast<qint64>(std::nearbyint(d));
    return true;
}

// Index n of a child named prefix + n (decimal, no leading zeros); -1 otherwise.
qint64 indexedName(const QString &name, QLatin1String prefix)
{
    // The prefix alone, without a number, is no valid name.
    if (!name.startsWith(prefix) || name.size() == prefix.size())
        return -1;
    const QStringView digits = QStringView(name).mid(prefix.size());
    // Refusing leading zeros gives each index one spelling: "Str1" is index 1, "Str01" is ignored,
    // and "Str0" is still valid.
    if (digits.size() > 1 && digits.at(0) == QLatin1Char('0'))
        return -1;
    qint64 n = 0;
    for (const QChar c : digits) {
        // The size is tested before multiplying, so n cannot overflow however many digits follow.
        // The result may pass the int maximum slightly, up to 2147483649, which fits qint64;
        // callers apply their own upper limit.
        if (c < QLatin1Char('0') || c > QLatin1Char('9') || n > (std::numeric_limits<int>::max() / 10))
            return -1;
        n = n * 10 + (c.unicode() - '0');
    }
    return n;
}

// The two arrays run in parallel: entry i of one belongs to entry i of the other, and the loops
// over them count to 4. The names are the text stored in the XML, so changing one makes saved
// styles unreadable.
const char *const kFontStyleNames[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
const TFontStyle kFontStyles[] = {TFontStyle::fsBold, TFontStyle::fsItalic, TFontStyle::fsUnderline,
                                  TFontStyle::fsStrikeOut};

} // namespace

QDomElement XMLFindChildNode(const QDomElement &AParentNode, const QString &AName)
{
    return kv::xml::findChild(AParentNode, AName);
}

// ------------------------------------------------------------------ writers

void XMLWriteString(QDomElement AParentNode, const QString &AName, const QString &AValue)
{
    appendValue(AParentNode, AName, AValue);
}

void XMLWriteInteger(QDomElement AParentNode, const QString &AName, int AValue)
{
    appendValue(AParentNode, AName, QString::number(AValue));
}

void XMLWriteBool(QDomElement AParentNode, const QString &AName, bool AValue)
{
    appendValue(AParentNode, AName, AValue ? QStringLiteral("true") : QStringLiteral("false"));
}

void XMLWriteChar(QDomElement AParentNode, const QString &AName, QChar AValue)
{
    // A null character is written as an empty element, which XMLReadChar answers with its default.
    appendValue(AParentNode, AName, AValue.isNull() ? QString() : QString(AValue));
}

void XMLWriteFloat(QDomElement AParentNode, const QString &AName, double AValue)
{
    appendValue(AParentNode, AName, FloatToStrGeneral(AValue));
}

void XMLWriteFloatDecimals(QDomElement AParentNode, const QString &AName, double AValue, int ADecimals)
{
    // A negative count of decimals selects the general number format instead of a fixed one.
    if (ADecimals < 0)
        appendValue(AParentNode, AName, FloatToStrGeneral(AValue, QLatin1Char('.')));
    else
        appendValue(AParentNode, AName, FloatToStrFixed(AValue, ADecimals));
}

void XMLWriteGUID(QDomElement AParentNode, const QString &AName, const QUuid &AValue)
{
    // Braces and upper case are the written form; XMLReadGUID hands the text to QUuid, which
    // ignores case.
    appendValue(AParentNode, AName, AValue.toString(QUuid::WithBraces).toUpper());
}

void XMLWriteStream(QDomElement AParentNode, const QString &AName, QIODevice &AStream)
{
    // Checked before encoding, so that the stream is not read when there is no node to write to.
    if (AParentNode.isNull())
        return;
    appendValue(AParentNode, AName, StreamToMimeString(AStream));
}

void XMLWriteStream(QDomElement AParentNode, const QString &AName, const QByteArray &AData)
{
    appendValue(AParentNode, AName, MimeEncode(AData));
}

void XMLWriteStrings(QDomElement AParentNode, const QString &AName, const QStringList &AStrings)
{
    // The list node is created even for an empty list. Lines become Str0, Str1 and so on, in list
    // order.
    QDomElement list = kv::xml::appendChild(AParentNode, AName);
    if (list.isNull())
        return;
    for (qsizetype i = 0; i < AStrings.size(); ++i)
        appendValue(list, QStringLiteral("Str%1").arg(i), AStrings.at(i));
}

void XMLWriteIntArray(QDomElement AParentNode, const QString &AName, const TArrayOfInteger &AArray)
{
    // An empty array leaves no trace in the XML, and XMLReadIntArray returns an empty array for an
    // absent node, so the round trip still holds.
    if (AArray.empty())
        return;
    QDomElement node = kv::xml::appendChild(AParentNode, AName);
    if (node.isNull())
        return;
    // XMLReadIntArray takes the size from this entry and ignores elements at or beyond it.
    XMLWriteFloat(node, QStringLiteral("Length"), static_cast<double>(AArray.size()));
    for (std::size_t i = 0; i < AArray.size(); ++i)
        appendValue(node, QStringLiteral("Int%1").arg(i), QString::number(AArray[i]));
}

void XMLWriteFontStyle(QDomElement AParentNode, const QString &AName, TFontStyles AStyles)
{
    QStringList names;
    for (int i = 0; i < 4; ++i)
        if (AStyles.contains(kFontStyles[i]))
            names << QString::fromLatin1(kFontStyleNames[i]);
    // Stored as a plain list of names, so only styles that are set appear in the XML.
    XMLWriteStrings(AParentNode, AName, names);
}

void XMLWriteDecimalSep(QDomElement AParentNode)
{
    // Records the program's decimal separator in the document, where XMLReadDecimalSep can find it
    // when the numbers are read.
    XMLWriteChar(AParentNode, XMLDecimalSepNodeName(), ProgramFormatSettings().DecimalSeparator);
}

// ------------------------------------------------------------------ readers

QString XMLReadString(const QDomElement &AParentNode, const QString &AName, const QString &ADefault)
{
    QString t;
    return childText(AParentNode, AName, t) ? t : ADefault;
}

int XMLReadInteger(const QDomElement &AParentNode, const QString &AName, int ADefault)
{
    QString t;
    if (!childText(AParentNode, AName, t))
        return ADefault;
    qint64 v = 0;
    // The parsed value has 64 bits, so the int range is checked before narrowing. "2147483648"
    // raises the error instead of wrapping to a negative number.
    if (!parseInteger(t, v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(t));
    return static_cast<int>(v);
}

std::uint8_t XMLReadByte(const QDomElement &AParentNode, const QString &AName, std::uint8_t ADefault)
{
    QString t;
    if (!childText(AParentNode, AName, t))
        return ADefault;
    qint64 v = 0;
    if (!parseInteger(t, v))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(t));
    // Only the low eight bits are kept and there is no range error: 300 gives 44 and -1 gives 255.
    return static_cast<std::uint8_t>(static_cast<quint64>(v) & 0xFF);
}

bool XMLReadBool(const QDomElement &AParentNode, const QString &AName, bool ADefault)
{
    QString t;
    if (!childText(AParentNode, AName, t))
        return ADefault;
    const QString s = t.trimmed();
    if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    qint64 i = 0;
    // Numbers count as booleans too: 0 is false and other whole numbers, -1 included, are true.
    if (parseInteger(s, i))
        return i != 0;
    double d = 0;
    // Reached by numbers that parseInteger refuses because of their size, such as 1e30.
    if (TryStrToFloat(s, d, QLatin1Char('.')) || TryStrToFloat(s, d, QLatin1Char(',')))
        return d != 0;
    throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(t));
}

QChar XMLReadChar(const QDomElement &AParentNode, const QString &AName, QChar ADefault)
{
    QString t;
    if (!childText(AParentNode, AName, t))
        return ADefault;
    // The text has at least one character here, as childText reports an empty one as absent.
    // Further characters are ignored.
    return t.at(0);
}

double XMLReadFloat(const QDomElement &AParentNode, const QString &AName, double ADefault, QChar ADecimalSep)
{
    QString t;
    if (!childText(AParentNode, AName, t))
        return ADefault;
    // A null separator means the user's locale decides. A caller that knows how the document was
    // written should pass the separator, or the same file may read differently on another machine.
    const QChar sep = ADecimalSep.isNull() ? UserLocaleFormatSettings().DecimalSeparator : ADecimalSep;
    return StrToFloat(t, sep);
}

QUuid XMLReadGUID(const QDomElement &AParentNode, const QString &AName)
{
    QString t;
    if (!childText(AParentNode, AName, t))
        return QUuid();
    const QUuid id = QUuid::fromString(t.trimmed());
    // fromString returns a null id both for unreadable text and for a correctly written zero GUID.
    // Comparing the text tells the two apart, so only the first raises an error.
    if (id.isNull() && t.trimmed() != QLatin1String("{00000000-0000-0000-0000-000000000000}"))
        throw EConvertError(QStringLiteral("'%1' is not a valid GUID value").arg(t));
    return id;
}

bool XMLReadStream(const QDomElement &AParentNode, const QString &AName, QIODevice &AStream)
{
    QString t;
    if (!childText(AParentNode, AName, t))
        return false;
    return MimeStringToStream(t, AStream);
}

bool XMLReadStream(const QDomElement &AParentNode, const QString &AName, QByteArray &AData)
{
    QString t;
    // AData keeps its old content when the child is absent or empty; the result tells the caller
    // which case it was.
    if (!childText(AParentNode, AName, t))
        return false;
    AData = MimeDecode(t);
    return true;
}

void XMLReadStrings(const QDomElement &AParentNode, const QString &AName, QStringList &AStrings)
{
    // Cleared before the search, so an absent node yields an empty list rather than the caller's
    // old lines.
    AStrings.clear();
    const QDomElement list = kv::xml::findChild(AParentNode, AName);
    if (list.isNull())
        return;
    // Line i is the first "Str"+i child; lines missing in between stay empty.
    std::vector<bool> seen;
    for (QDomElement c = list.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        const qint64 i = indexedName(c.tagName(), QLatin1String("Str"));
        // The upper limit keeps a single stray name with a huge number from growing the list
        // without bound.
        if (i < 0 || i > 10'000'000)
            continue;
        if (i >= AStrings.size()) {
            // The list grows up to index i, filling gaps with empty lines: Str0 and Str3 alone
            // give four lines, the middle two empty. seen grows along with it, so both can be
            // indexed by i below.
            while (AStrings.size() <= i)
                AStrings.append(QString());
            seen.resize(static_cast<std::size_t>(i) + 1, false);
        }
        // An empty line may be a gap or a real empty entry, so the text cannot show whether it was
        // already read; seen does.
        if (!seen[static_cast<std::size_t>(i)]) {
            seen[static_cast<std::size_t>(i)] = true;
            AStrings[i] = kv::xml::text(c);
        }
    }
}

void XMLReadIntArray(const QDomElement &AParentNode, const QString &AName, TArrayOfInteger &AArray)
{
    AArray.clear();
    const QDomElement node = kv::xml::findChild(AParentNode, AName);
    if (node.isNull())
        return;
    // "Length" is written as a whole number through the float writer.
    QString lengthText;
    qint64 length = 0;
    if (childText(node, QStringLiteral("Length"), lengthText)) {
        double d = 0;
        if (!TryStrToFloat(lengthText, d, QLatin1Char('.')) && !TryStrToFloat(lengthText, d, QLatin1Char(',')))
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(lengthText));
        // Fractions are cut off, so 2.9 gives 2. Zero, negative, NaN and too large values all give
        // length 0.
        length = d > 0 && d < 2147483647.0 ? static_cast<qint64>(d) : 0;
    }
    // Element j comes from the first "Int"+j child; missing elements are 0.
    // The length never exceeds what the node can fill, so a damaged "Length"
    // cannot make a huge array.
    const qint64 children = kv::xml::childCount(node);
    if (length > children)
        length = children;
    // All elements start at 0 and the size is final from here on; the loop only fills in values.
    AArray.assign(static_cast<std::size_t>(length), 0);
    std::vector<bool> seen(static_cast<std::size_t>(length), false);
    for (QDomElement c = node.firstChildElement(); !c.isNull(); c = c.nextSiblingElement()) {
        const qint64 j = indexedName(c.tagName(), QLatin1String("Int"));
        if (j < 0 || j >= length || seen[static_cast<std::size_t>(j)])
            continue;
        // Marked before the text is examined, so an empty first element claims its index: it stays
        // 0 and a later duplicate cannot replace it.
        seen[static_cast<std::size_t>(j)] = true;
        bool has = false;
        const QString t = kv::xml::text(c, &has);
        if (!has)
            continue;
        qint64 v = 0;
        if (!parseInteger(t, v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(t));
        AArray[static_cast<std::size_t>(j)] = static_cast<std::int32_t>(v);
    }
}

// Styles found are added to those already in AStyles, and none is removed. Names are compared
// ignoring case, and unknown names are skipped.
void XMLReadFontStyle(const QDomElement &AParentNode, const QString &AName, TFontStyles &AStyles)
{
    QStringList names;
    XMLReadStrings(AParentNode, AName, names);
    for (const QString &n : names)
        for (int i = 0; i < 4; ++i)
            if (n.compare(QLatin1String(kFontStyleNames[i]), Qt::CaseInsensitive) == 0)
                AStyles += kFontStyles[i];
}

QChar XMLReadDecimalSep(const QDomElement &AParentNode, QChar ADefault)
{
    return XMLReadChar(AParentNode, XMLDecimalSepNodeName(), ADefault);
}

QChar XMLReadDecimalSep(const QDomElement &AParentNode)
{
    // With no entry in the document, the program's own separator is assumed, the same one
    // XMLWriteDecimalSep writes.
    return XMLReadDecimalSep(AParentNode, ProgramFormatSettings().DecimalSeparator);
}
