#include "dataset/kvCsvDataSet.h"

#include "kvAnsiCodec.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStringList>
#include <QTextStream>

#include <bit>
#include <charconv>
#include <cstring>
#include <limits>

#include <emmintrin.h>

// ---------------------------------------------------------------- buffered reader

class TCsvDataSet::Reader
{
public:
    explicit Reader(const QString &fileName) : FFile(fileName) {}
    // Unbuffered: chunks are read straight into the reader's own buffer.
    bool open() { return FFile.open(QIODevice::ReadOnly | QIODevice::Unbuffered); }

    // Next byte, or -1 at the end.
    int get()
    {
        if (FPos == FEnd && !fill())
            return -1;
        return static_cast<unsigned char>(FBuf[FPos++]);
    }
    int peek()
    {
        if (FPos == FEnd && !fill())
            return -1;
        return static_cast<unsigned char>(FBuf[FPos]);
    }
    qint64 tell() const { return FBufStart + qint64(FPos); }

    // The buffered bytes not yet read; consume(n) moves past n of them, more()
    // reads the next chunk once they are used up (false at the end).
    const char *data() const { return FBuf.data() + FPos; }
    size_t available() const { return FEnd - FPos; }
    void consume(size_t n) { FPos += n; }
    bool more() { return FPos < FEnd || fill(); }
    void seek(qint64 pos)
    {
        if (pos >= FBufStart && pos <= FBufStart + qint64(FEnd)) {
            FPos = size_t(pos - FBufStart);
            return;
        }
        FFile.seek(pos);
        FBufStart = pos;
        FPos = FEnd = 0;
    }

private:
    bool fill()
    {
        FBufStart += qint64(FEnd);
        FBuf.resize(kChunk);
        const qint64 n = FFile.read(FBuf.data(), kChunk);
        FPos = 0;
        FEnd = n > 0 ? size_t(n) : 0;
        return FEnd > 0;
    }

    static constexpr qint64 kChunk = 4 << 20;
    QFile FFile;
    std::vector<char> FBuf;
    size_t FPos = 0;
    size_t FEnd = 0;
    qint64 FBufStart = 0;
};

// ---------------------------------------------------------------- cell grammar

namespace {

inline bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

void trim(const char *&b, const char *&e)
{
    while (b < e && isBlank(*b))
        ++b;
    while (e > b && isBlank(e[-1]))
        --e;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// First byte in [p, e) that is the delimiter, LF or CR; e when there is none.
// Sixteen bytes per step.
const char *findFieldEnd(const char *p, const char *e, char delim)
{
    const __m128i vd = _mm_set1_epi8(delim), vn = _mm_set1_epi8('\n'), vr = _mm_set1_epi8('\r');
    while (e - p >= 16) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
        const int m = _mm_movemask_epi8(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, vd), _mm_cmpeq_epi8(x, vn)), _mm_cmpeq_epi8(x, vr)));
        if (m)
            return p + std::countr_zero(static_cast<unsigned>(m));
        p += 16;
    }
    while (p < e && *p != delim && *p != '\n' && *p != '\r')
        ++p;
    return p;
}

// The number grammar of the type rules (see parseNumber) without converting:
// true when the text is a number that converts without doubt. Texts with an
// exponent or very many digits, which may be out of range, say false through
// `sure` so that the caller converts them.
bool isPlainNumber(const char *p, const char *e, char decimalSymbol, bool &sure)
{
    sure = true;
    if (p < e && (*p == '+' || *p == '-'))
        ++p;
    int digits = 0;
    bool sep = false;
    for (; p < e; ++p) {
        const char c = *p;
        if (isDigit(c))
            ++digits;
        else if (c == decimalSymbol && !sep)
            sep = true;
        else
            break;
    }
    if (digits == 0)
        return false;
    if (p != e || digits > 300)
        sure = false;
    return p == e;
}

// yyyy-MM-dd at b; returns the position after it or nullptr.
const char *matchDate(const char *b, const char *e, QDate &date)
{
    if (e - b < 10)
        return nullptr;
    for (int i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!isDigit(b[i]))
            return nullptr;
    if (b[4] != '-' || b[7] != '-')
        return nullptr;
    const int y = (b[0] - '0') * 1000 + (b[1] - '0') * 100 + (b[2] - '0') * 10 + (b[3] - '0');
    const int m = (b[5] - '0') * 10 + (b[6] - '0');
    const int d = (b[8] - '0') * 10 + (b[9] - '0');
    date = QDate(y, m, d);
    return date.isValid() ? b + 10 : nullptr;
}

// Date, or date and time; sets hasTime.
bool parseDateTime(const char *b, const char *e, QDateTime &dt, bool &hasTime)
{
    trim(b, e);
    QDate date;
    const char *p = matchDate(b, e, date);
    if (!p)
        return false;
    if (p == e) {
        dt = QDateTime(date, QTime(0, 0));
        hasTime = false;
        return true;
    }
    if (*p != ' ' && *p != 'T')
        return false;
    ++p;
    const QString t = QString::fromLatin1(p, e - p);
    QTime time = QTime::fromString(t, QStringLiteral("HH:mm:ss.zzz"));
    if (!time.isValid())
        time = QTime::fromString(t, QStringLiteral("HH:mm:ss"));
    if (!time.isValid())
        time = QTime::fromString(t, QStringLiteral("HH:mm"));
    if (!time.isValid())
        return false;
    dt = QDateTime(date, time);
    hasTime = true;
    return true;
}

TFieldType schemaType(const QString &name)
{
    const QString n = name.toLower();
    if (n == QLatin1String("bit"))
        return TFieldType::ftBoolean;
    if (n == QLatin1String("byte"))
        return TFieldType::ftByte;
    if (n == QLatin1String("short"))
        return TFieldType::ftSmallint;
    if (n == QLatin1String("long") || n == QLatin1String("integer"))
        return TFieldType::ftInteger;
    if (n == QLatin1String("currency"))
        return TFieldType::ftCurrency;
    if (n == QLatin1String("single"))
        return TFieldType::ftSingle;
    if (n == QLatin1String("double") || n == QLatin1String("float"))
        return TFieldType::ftFloat;
    if (n == QLatin1String("date") || n == QLatin1String("datetime"))
        return TFieldType::ftDateTime;
    if (n == QLatin1String("text") || n == QLatin1String("char"))
        return TFieldType::ftString;
    if (n == QLatin1String("memo") || n == QLatin1String("longchar"))
        return TFieldType::ftMemo;
    return TFieldType::ftUnknown;
}

// ---- INI lines in Windows-1252 ----

QStringList readIniLines(const QString &fileName, bool *exists = nullptr, bool *utf8 = nullptr)
{
    if (utf8)
        *utf8 = false;
    QFile f(fileName);
    if (exists)
        *exists = f.exists();
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    // A file saved with a UTF-8 byte-order mark is UTF-8 text.
    const bool hasMark = bytes.startsWith("\xEF\xBB\xBF");
    if (utf8)
        *utf8 = hasMark;
    const QString text = hasMark ? QString::fromUtf8(bytes.mid(3)) : kv::fromAnsi(bytes);
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool isSectionLine(const QString &line, QString *name = nullptr)
{
    const QString t = line.trimmed();
    if (t.size() < 2 || !t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']')))
        return false;
    if (name)
        *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

bool keyOfLine(const QString &line, QString &key, QString &value)
{
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
        return false;
    const qsizetype eq = t.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return false;
    key = t.left(eq).trimmed();
    value = t.mid(eq + 1).trimmed();
    return true;
}

// Key/value pairs of a section, in file order.
std::vector<std::pair<QString, QString>> iniSection(const QString &fileName, const QString &section, bool &found)
{
    std::vector<std::pair<QString, QString>> result;
    found = false;
    bool in = false;
    for (const QString &line : readIniLines(fileName)) {
        QString name;
        if (isSectionLine(line, &name)) {
            in = name.compare(section, Qt::CaseInsensitive) == 0;
            found = found || in;
            continue;
        }
        QString k, v;
        if (in && keyOfLine(line, k, v))
            result.emplace_back(k, v);
    }
    return result;
}

QChar singleChar(const QString &v, const QString &key)
{
    if (v.size() != 1)
        throw EDatabaseError(QStringLiteral("Invalid %1 in schema.ini: %2").arg(key, v));
    return v.at(0);
}

} // namespace

// ---------------------------------------------------------------- schema.ini

namespace kv {

QString csvSchemaIniPath(const QString &csvFileName)
{
    return QFileInfo(csvFileName).absoluteDir().filePath(QStringLiteral("schema.ini"));
}

QString iniSectionValue(const QString &iniFileName, const QString &section, const QString &key)
{
    bool found = false;
    for (const auto &[k, v] : iniSection(iniFileName, section, found))
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return v;
    return QString();
}

namespace {

// The separator of comma, semicolon and tab that splits the first line into
// the most fields and the lines after it into as many; null when none splits
// the first line.
QChar sniffedCsvDelimiter(const QString &csvFileName)
{
    QFile f(csvFileName);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines;
    QTextStream in(&f);
    while (!in.atEnd() && lines.size() < 20) {
        const QString line = in.readLine(4096);
        if (!line.trimmed().isEmpty())
            lines << line;
    }
    if (lines.isEmpty())
        return {};
    auto fields = [](const QString &ALine, QChar ASep) {
        int n = 0;
        bool quoted = false;
        for (QChar c : ALine) {
            if (c == QLatin1Char('"'))
                quoted = !quoted;
            else if (c == ASep && !quoted)
                ++n;
        }
        return n;
    };
    QChar best;
    int bestMatches = 0, bestFields = 0;
    for (QChar sep : {QLatin1Char(','), QLatin1Char(';'), QLatin1Char('\t')}) {
        const int head = fields(lines.first(), sep);
        if (head == 0)
            continue;
        int matches = 0;
        for (const QString &l : lines)
            matches += fields(l, sep) == head;
        if (matches > bestMatches || (matches == bestMatches && head > bestFields)) {
            best = sep;
            bestMatches = matches;
            bestFields = head;
        }
    }
    return best;
}

} // namespace

TCsvDetectedFormat detectCsvFormat(const QString &csvFileName)
{
    TCsvDetectedFormat d;
    const QString ini = csvSchemaIniPath(csvFileName);
    const QString section = QFileInfo(csvFileName).fileName();
    const QString format = iniSectionValue(ini, section, QStringLiteral("Format")).trimmed();
    const QString decimal = iniSectionValue(ini, section, QStringLiteral("DecimalSymbol"));
    const int open = format.indexOf(QLatin1Char('('));
    if (format.startsWith(QLatin1String("Delimited("), Qt::CaseInsensitive) && open + 2 < format.size())
        d.Delimiter = format.at(open + 1);
    else if (format.compare(QLatin1String("TabDelimited"), Qt::CaseInsensitive) == 0)
        d.Delimiter = QLatin1Char('\t');
    else if (format.compare(QLatin1String("CSVDelimited"), Qt::CaseInsensitive) == 0)
        d.Delimiter = QLatin1Char(',');
    else
        d.Delimiter = sniffedCsvDelimiter(csvFileName); // no schema.ini says otherwise: the file's own separator
    if (decimal.size() == 1)
        d.DecimalSymbol = decimal.at(0);
    return d;
}

bool readCsvSchemaIni(const QString &csvFileName, TCsvFormat &fmt)
{
    bool found = false;
    const auto values = iniSection(csvSchemaIniPath(csvFileName), QFileInfo(csvFileName).fileName(), found);
    if (!found)
        return false;
    std::vector<std::pair<int, TFieldDef>> cols;
    for (const auto &[key, value] : values) {
        const QString k = key.toLower();
        if (k == QLatin1String("format")) {
            const QString v = value.trimmed();
            if (v.compare(QLatin1String("CSVDelimited"), Qt::CaseInsensitive) == 0)
                fmt.Delimiter = QLatin1Char(',');
            else if (v.compare(QLatin1String("TabDelimited"), Qt::CaseInsensitive) == 0)
                fmt.Delimiter = QLatin1Char('\t');
            else if (v.startsWith(QLatin1String("Delimited("), Qt::CaseInsensitive) && v.endsWith(QLatin1Char(')'))
                     && v.size() == 12)
                fmt.Delimiter = v.at(10);
            else
                throw EDatabaseError(QStringLiteral("Unsupported text file format in schema.ini: %1").arg(v));
        } else if (k == QLatin1String("decimalsymbol")) {
            fmt.DecimalSymbol = singleChar(value, key);
        } else if (k == QLatin1String("colnameheader")) {
            fmt.ColNameHeader = value.compare(QLatin1String("False"), Qt::CaseInsensitive) != 0;
        } else if (k == QLatin1String("maxscanrows")) {
            bool ok = false;
            const int n = value.toInt(&ok);
            if (ok && n >= 0)
                fmt.MaxScanRows = n;
        } else if (k == QLatin1String("characterset")) {
            if (value == QLatin1String("65001") || value.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0
                || value.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) == 0)
                fmt.CharacterSet = TCsvCharacterSet::csUtf8;
            else
                fmt.CharacterSet = TCsvCharacterSet::csAnsi;
        } else if (k.startsWith(QLatin1String("col")) && k.size() > 3) {
            bool ok = false;
            const int i = k.mid(3).toInt(&ok);
            if (!ok || i < 1)
                continue;
            // <name> <type> [Width n]; the name may be quoted.
            QString rest = value.trimmed();
            QString name;
            if (rest.startsWith(QLatin1Char('"'))) {
                const qsizetype q = rest.indexOf(QLatin1Char('"'), 1);
                name = rest.mid(1, q < 0 ? -1 : q - 1);
                rest = q < 0 ? QString() : rest.mid(q + 1).trimmed();
            } else {
                const qsizetype sp = rest.indexOf(QLatin1Char(' '));
                name = sp < 0 ? rest : rest.left(sp);
                rest = sp < 0 ? QString() : rest.mid(sp + 1).trimmed();
            }
            const QStringList words = rest.split(QLatin1Char(' '), Qt::SkipEmptyParts);
            TFieldDef def;
            def.Name = name;
            def.DataType = words.isEmpty() ? TFieldType::ftString : schemaType(words.first());
            if (def.DataType == TFieldType::ftUnknown)
                throw EDatabaseError(QStringLiteral("Unsupported column type in schema.ini: %1").arg(value));
            for (int w = 1; w + 1 < words.size(); ++w)
                if (words[w].compare(QLatin1String("Width"), Qt::CaseInsensitive) == 0)
                    def.Size = words[w + 1].toInt();
            cols.emplace_back(i, def);
        }
    }
    if (!cols.empty()) {
        std::sort(cols.begin(), cols.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        fmt.ColumnDefs.clear();
        for (auto &c : cols)
            fmt.ColumnDefs.push_back(c.second);
    }
    return true;
}

void setIniSectionValues(const QString &iniFileName, const QString &section,
                         const std::vector<std::pair<QString, QString>> &values, bool onlyWhenMissing)
{
    bool utf8 = false;
    QStringList lines = readIniLines(iniFileName, nullptr, &utf8);
    // Locate the section: header line and end (exclusive).
    qsizetype head = -1;
    qsizetype end = lines.size();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString name;
        if (isSectionLine(lines[i], &name)) {
            if (head >= 0) {
                end = i;
                break;
            }
            if (name.compare(section, Qt::CaseInsensitive) == 0)
                head = i;
        }
    }
    if (head < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines << QString();
        lines << QLatin1Char('[') + section + QLatin1Char(']');
        head = lines.size() - 1;
        end = lines.size();
    }
    for (const auto &[key, value] : values) {
        bool done = false;
        for (qsizetype i = head + 1; i < end; ++i) {
            QString k, v;
            if (keyOfLine(lines[i], k, v) && k.compare(key, Qt::CaseInsensitive) == 0) {
                if (!onlyWhenMissing)
                    lines[i] = key + QLatin1Char('=') + value;
                done = true;
                break;
            }
        }
        if (!done) {
            // After the section's last non-empty line.
            qsizetype at = end;
            while (at > head + 1 && lines[at - 1].trimmed().isEmpty())
                --at;
            lines.insert(at, key + QLatin1Char('=') + value);
            ++end;
        }
    }
    QSaveFile out(iniFileName);
    if (!out.open(QIODevice::WriteOnly))
        throw EDatabaseError(QStringLiteral("Cannot create file \"%1\". %2").arg(iniFileName, out.errorString()));
    // A file that came with a byte-order mark stays UTF-8 with its mark.
    const QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    out.write(utf8 ? QByteArray("\xEF\xBB\xBF") + text.toUtf8() : kv::toAnsi(text));
    if (!out.commit())
        throw EDatabaseError(QStringLiteral("Cannot write file \"%1\". %2").arg(iniFileName, out.errorString()));
}

} // namespace kv

// ---------------------------------------------------------------- TCsvDataSet

void TCsvDataSet::TBytes::append(const char *b, const char *e, const char *sourceEnd)
{
    const size_t n = size_t(e - b);
    reserve(Len + n);
    char *to = Buf.data() + Len;
    if (n <= 16 && sourceEnd - b >= 16)
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to), _mm_loadu_si128(reinterpret_cast<const __m128i *>(b)));
    else
        std::memcpy(to, b, n);
    Len += n;
}

bool TCsvDataSet::parseInteger(const char *b, const char *e, qint64 &value)
{
    trim(b, e);
    if (b < e && *b == '+')
        ++b;
    if (b == e)
        return false;
    const auto r = std::from_chars(b, e, value);
    return r.ec == std::errc() && r.ptr == e;
}

bool TCsvDataSet::parseNumber(const char *b, const char *e, char decimalSymbol, double &value)
{
    trim(b, e);
    if (b == e || e - b > 400)
        return false;
    char buf[416];
    size_t n = 0;
    const char *p = b;
    if (*p == '+' || *p == '-')
        buf[n++] = *p++;
    int digits = 0;
    bool sep = false;
    for (; p < e; ++p) {
        const char c = *p;
        if (isDigit(c)) {
            buf[n++] = c;
            ++digits;
        } else if (c == decimalSymbol && !sep) {
            buf[n++] = '.';
            sep = true;
        } else {
            break;
        }
    }
    if (digits == 0)
        return false;
    if (p < e && (*p == 'e' || *p == 'E')) {
        buf[n++] = 'e';
        ++p;
        if (p < e && (*p == '+' || *p == '-'))
            buf[n++] = *p++;
        int expDigits = 0;
        for (; p < e && isDigit(*p); ++p, ++expDigits)
            buf[n++] = *p;
        if (expDigits == 0)
            return false;
    }
    if (p != e)
        return false;
    if (decimalSymbol == '.' && *b != '+') {
        // The text is what from_chars reads: no copy.
        const auto r = std::from_chars(b, e, value);
        return r.ec == std::errc() && r.ptr == e;
    }
    const char *s = buf;
    if (*s == '+')
        ++s;
    const auto r = std::from_chars(s, buf + n, value);
    return r.ec == std::errc() && r.ptr == buf + n;
}

TCsvDataSet::TCsvDataSet(const QString &fileName, const TCsvFormat &defaults, bool useSchemaIni)
    : FFileName(fileName), FFormat(defaults)
{
    if (useSchemaIni)
        kv::readCsvSchemaIni(fileName, FFormat);
    if (FFormat.Delimiter.isNull() || FFormat.Delimiter.unicode() > 127 || FFormat.Delimiter == QLatin1Char('"')
        || FFormat.Delimiter == QLatin1Char('\n') || FFormat.Delimiter == QLatin1Char('\r'))
        throw EDatabaseError(QStringLiteral("Unsupported delimiter for %1").arg(fileName));
    if (FFormat.DecimalSymbol.isNull() || FFormat.DecimalSymbol.unicode() > 127)
        throw EDatabaseError(QStringLiteral("Unsupported decimal symbol for %1").arg(fileName));
    FReader = std::make_unique<Reader>(fileName);
    if (!QFileInfo(fileName).isFile() || !FReader->open())
        throw EDatabaseError(QStringLiteral("Could not open file: %1").arg(fileName));
    scanFile();
    First();
}

TCsvDataSet::~TCsvDataSet() = default;

bool TCsvDataSet::readRecord()
{
    FCells.clear();
    FData.clear();
    const char delim = char(FFormat.Delimiter.unicode());
    Reader &r = *FReader;

    // Skip empty lines.
    int c = r.peek();
    while (c == '\n' || c == '\r') {
        r.get();
        c = r.peek();
    }
    if (c < 0)
        return false;

    for (;;) {
        Cell cell;
        cell.begin = quint32(FData.size());
        // Leading blanks before a quote belong to nothing.
        size_t blanks = 0;
        while ((c = r.peek()) == ' ' || (c == '\t' && delim != '\t')) {
            FData.push_back(char(r.get()));
            ++blanks;
        }
        if (c == '"') {
            FData.resize(FData.size() - blanks);
            cell.quoted = true;
            r.get();
            for (;;) {
                // The run up to the next quote in one piece.
                if (!r.more())
                    break;
                const char *b = r.data();
                const size_t n = r.available();
                const char *q = static_cast<const char *>(std::memchr(b, '"', n));
                const size_t run = q ? size_t(q - b) : n;
                FData.append(b, b + run, b + n);
                r.consume(run);
                if (!q)
                    continue;
                r.get();
                if (r.peek() == '"') {
                    r.get();
                    FData.push_back('"');
                    continue;
                }
                break;
            }
        }
        // Unquoted text, or text after the closing quote, up to the delimiter:
        // found in the buffer a block at a time and copied in one piece.
        for (;;) {
            if (!r.more()) {
                c = -1;
                break;
            }
            const char *b = r.data();
            const char *e = b + r.available();
            const char *stop = findFieldEnd(b, e, delim);
            FData.append(b, stop, e);
            r.consume(size_t(stop - b));
            if (stop < e) {
                c = static_cast<unsigned char>(*stop);
                break;
            }
        }
        cell.length = quint32(FData.size() - cell.begin);
        FCells.push_back(cell);
        if (c == delim) {
            r.get();
            continue;
        }
        // End of record.
        if (c == '\r') {
            r.get();
            if (r.peek() == '\n')
                r.get();
        } else if (c == '\n') {
            r.get();
        }
        return true;
    }
}

void TCsvDataSet::scanFile()
{
    // A UTF-8 byte-order mark decides the character set.
    qint64 start = 0;
    {
        const int b0 = FReader->get(), b1 = FReader->get(), b2 = FReader->get();
        if (b0 == 0xEF && b1 == 0xBB && b2 == 0xBF) {
            FFormat.CharacterSet = TCsvCharacterSet::csUtf8;
            start = 3;
        }
        FReader->seek(start);
    }

    const char dec = char(FFormat.DecimalSymbol.unicode());
    QStringList names;
    if (FFormat.ColNameHeader) {
        if (readRecord())
            for (const Cell &c : FCells)
                names << decode(c).trimmed();
    }

    // Per column: what the scanned cells allow.
    struct Scan
    {
        bool any = false, quoted = false, int32 = true, int64 = true, number = true, date = true, dateTime = true;
    };
    std::vector<Scan> scans(size_t(names.size()));
    const qint64 maxScan = FFormat.MaxScanRows > 0 ? FFormat.MaxScanRows : std::numeric_limits<qint64>::max();
    size_t maxFields = 0;
    for (;;) {
        const qint64 at = FReader->tell();
        if (!readRecord())
            break;
        // A record that is only the byte-order mark's remains or empty is skipped by readRecord.
        FOffsets.push_back(at);
        if (qint64(FOffsets.size()) > maxScan)
            continue;
        maxFields = std::max(maxFields, FCells.size());
        if (scans.size() < FCells.size() && !FFormat.ColNameHeader)
            scans.resize(FCells.size());
        for (size_t i = 0; i < FCells.size() && i < scans.size(); ++i) {
            const Cell &c = FCells[i];
            const char *b = FData.data() + c.begin;
            const char *e = b + c.length;
            trim(b, e);
            if (b == e)
                continue;
            Scan &s = scans[i];
            s.any = true;
            if (c.quoted)
                s.quoted = true;
            qint64 iv;
            const bool isInt = (s.int32 || s.int64) && parseInteger(b, e, iv);
            s.int64 = s.int64 && isInt;
            s.int32 = s.int32 && isInt && iv >= std::numeric_limits<qint32>::min()
                      && iv <= std::numeric_limits<qint32>::max();
            if (s.number && !isInt) {
                bool sure = false;
                double dv;
                s.number =
                    isPlainNumber(b, e, dec, sure) ? (sure || parseNumber(b, e, dec, dv)) : parseNumber(b, e, dec, dv);
            }
            if (s.date || s.dateTime) {
                QDateTime dt;
                bool hasTime = false;
                const bool ok = parseDateTime(b, e, dt, hasTime);
                s.dateTime = s.dateTime && ok;
                s.date = s.date && ok && !hasTime;
            }
        }
    }

    if (!FFormat.ColumnDefs.empty()) {
        FFieldDefs = FFormat.ColumnDefs;
        return;
    }
    if (!FFormat.ColNameHeader)
        for (size_t i = 0; i < std::max(maxFields, scans.size()); ++i)
            names << QString();
    scans.resize(size_t(names.size()));

    FFieldDefs.clear();
    // Names given so far, case-folded: files may have very many columns.
    QSet<QString> taken;
    taken.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        QString name = names[i];
        if (name.isEmpty())
            name = QStringLiteral("F%1").arg(i + 1);
        if (taken.contains(name.toCaseFolded()))
            name += QStringLiteral("_%1").arg(i + 1);
        taken.insert(name.toCaseFolded());
        const Scan &s = scans[size_t(i)];
        TFieldDef def;
        def.Name = name;
        if (!s.any || s.quoted)
            def.DataType = TFieldType::ftString;
        else if (s.int32)
            def.DataType = TFieldType::ftInteger;
        else if (s.int64)
            def.DataType = TFieldType::ftLargeint;
        else if (s.number)
            def.DataType = TFieldType::ftFloat;
        else if (s.date)
            def.DataType = TFieldType::ftDate;
        else if (s.dateTime)
            def.DataType = TFieldType::ftDateTime;
        else
            def.DataType = TFieldType::ftString;
        FFieldDefs.push_back(def);
    }
}

void TCsvDataSet::loadCurrent()
{
    if (FLoadedRecNo == FRecNo)
        return;
    FCells.clear();
    FData.clear();
    FLoadedRecNo = -1;
    if (Eof())
        return;
    FReader->seek(FOffsets[size_t(FRecNo)]);
    readRecord();
    FLoadedRecNo = FRecNo;
}

void TCsvDataSet::First()
{
    FRecNo = 0;
    loadCurrent();
}

void TCsvDataSet::Next()
{
    if (Eof())
        return;
    ++FRecNo;
    // Reading on from the position after the current record needs no seek.
    if (FLoadedRecNo == FRecNo - 1 && !Eof()) {
        readRecord();
        FLoadedRecNo = FRecNo;
    } else {
        loadCurrent();
    }
}

void TCsvDataSet::SetRecNo(qint64 recNo)
{
    FRecNo = std::clamp<qint64>(recNo, 0, RecordCount());
    loadCurrent();
}

void TCsvDataSet::Last()
{
    SetRecNo(std::max<qint64>(0, RecordCount() - 1));
}

void TCsvDataSet::Prior()
{
    if (FRecNo > 0)
        SetRecNo(FRecNo - 1);
}

const TCsvDataSet::Cell *TCsvDataSet::cell(int field) const
{
    checkField(field);
    if (Eof() || size_t(field) >= FCells.size())
        return nullptr;
    return &FCells[size_t(field)];
}

QString TCsvDataSet::decode(const Cell &c) const
{
    const char *p = FData.data() + c.begin;
    return FFormat.CharacterSet == TCsvCharacterSet::csUtf8 ? QString::fromUtf8(p, c.length)
                                                            : kv::fromAnsi(p, c.length);
}

void TCsvDataSet::raiseCell(int field, const char *what) const
{
    throw EDatabaseError(QStringLiteral("'%1' is not a valid %2 (field '%3', record %4 of %5)")
                             .arg(CellText(field), QLatin1String(what), FieldName(field))
                             .arg(FRecNo + 1)
                             .arg(FFileName));
}

QString TCsvDataSet::CellText(int field) const
{
    const Cell *c = cell(field);
    return c ? decode(*c) : QString();
}

bool TCsvDataSet::readIsNull(int field) const
{
    const Cell *c = cell(field);
    if (!c)
        return true;
    if (c->length == 0)
        return !(c->quoted && kv::fieldtypes::Texts.contains(FFieldDefs[size_t(field)].DataType));
    if (kv::fieldtypes::Texts.contains(FFieldDefs[size_t(field)].DataType))
        return false;
    const char *b = FData.data() + c->begin;
    const char *e = b + c->length;
    trim(b, e);
    return b == e;
}

double TCsvDataSet::readFloat(int field) const
{
    if (readIsNull(field))
        return 0.0;
    const Cell &c = *cell(field);
    const char *b = FData.data() + c.begin;
    const char *e = b + c.length;
    const TFieldType t = FFieldDefs[size_t(field)].DataType;
    if (t == TFieldType::ftBoolean || kv::fieldtypes::DateTimes.contains(t))
        return TDataSet::readFloat(field);
    double v;
    qint64 iv;
    if (parseNumber(b, e, char(FFormat.DecimalSymbol.unicode()), v))
        return v;
    if (parseInteger(b, e, iv))
        return double(iv);
    raiseCell(field, "floating point value");
}

qint64 TCsvDataSet::readLargeInt(int field) const
{
    if (readIsNull(field))
        return 0;
    const Cell &c = *cell(field);
    const char *b = FData.data() + c.begin;
    const char *e = b + c.length;
    qint64 iv;
    if (parseInteger(b, e, iv))
        return iv;
    const TFieldType t = FFieldDefs[size_t(field)].DataType;
    if (t == TFieldType::ftBoolean || kv::fieldtypes::DateTimes.contains(t))
        return TDataSet::readLargeInt(field);
    double v;
    if (parseNumber(b, e, char(FFormat.DecimalSymbol.unicode()), v))
        return variantToLargeInt(v);
    raiseCell(field, "integer value");
}

QString TCsvDataSet::readString(int field) const
{
    checkField(field);
    if (kv::fieldtypes::Texts.contains(FFieldDefs[size_t(field)].DataType))
        return CellText(field);
    return TDataSet::readString(field);
}

QVariant TCsvDataSet::readValue(int field) const
{
    if (readIsNull(field))
        return QVariant();
    const TFieldType t = FFieldDefs[size_t(field)].DataType;
    switch (t) {
    case TFieldType::ftInteger:
    case TFieldType::ftSmallint:
    case TFieldType::ftByte: {
        const qint64 v = readLargeInt(field);
        return convertValue(v, t, FieldName(field));
    }
    case TFieldType::ftLargeint: return readLargeInt(field);
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency: return readFloat(field);
    case TFieldType::ftSingle: return double(float(readFloat(field)));
    case TFieldType::ftDate:
    case TFieldType::ftDateTime: {
        const Cell &c = *cell(field);
        const char *b = FData.data() + c.begin;
        QDateTime dt;
        bool hasTime = false;
        if (!parseDateTime(b, b + c.length, dt, hasTime))
            raiseCell(field, "date");
        if (t == TFieldType::ftDate)
            return dt.date();
        return dt;
    }
    case TFieldType::ftBoolean: {
        try {
            return variantToBoolean(CellText(field));
        } catch (const EDatabaseError &) {
            raiseCell(field, "boolean value");
        }
    }
    default: return CellText(field);
    }
}
