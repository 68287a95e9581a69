/*
 * Lets Access databases be queried through SQLite. EnsureAccessCache converts an Access file into
 * a cached SQLite copy with the mdbtools programs, RewriteAccessSQL turns an Access query into
 * SQLite's dialect, and RegisterAccessFunctions adds the Access functions to a connection. The
 * rewritten text can call KV_ISNULL, KV_LEFT and KV_RIGHT, so the connection must have these
 * registered before it runs. Dates share one text form, yyyy-MM-dd HH:mm:ss, in the exported data,
 * the literals and the current-time functions, so comparing them as text also orders them by time.
 * The cache folder is shared state behind a mutex.
 */
#include "kvAccessSql.h"

#include "kvSqlConnection.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUuid>

#include <sqlite3.h>

#include <cmath>
#include <mutex>

namespace kv::access {

namespace {

// Letters are judged by Unicode, so a name with accented letters stays one word.
bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The text is the exact source slice, except for Hash, which holds the date without its # signs.
struct Token
{
    enum Kind { Word, Number, String, Bracket, Hash, Other, Space } kind;
    QString text;
};

// Splits the query so that the rewriter changes keywords and operators without touching quoted
// text or bracketed names. Apart from the # signs of dates, joining the token texts gives back the
// input, spaces included.
std::vector<Token> tokenize(const QString &s)
{
    std::vector<Token> out;
    const int n = int(s.size());
    int i = 0;
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            int j = i;
            while (j < n && s[j].isSpace())
                ++j;
            out.push_back({Token::Space, s.mid(i, j - i)});
            i = j;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            int j = i + 1;
            while (j < n) {
                if (s[j] == c) {
                    // A doubled quote is an escaped quote inside the literal, so 'it''s' is one
                    // token and keeps both quotes.
                    if (j + 1 < n && s[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // Without a closing quote j equals n, and qMin keeps the slice within the text; the
            // literal then takes the rest of the query.
            out.push_back({Token::String, s.mid(i, qMin(j + 1, n) - i)});
            i = j + 1;
        } else if (c == QLatin1Char('[')) {
            int j = s.indexOf(QLatin1Char(']'), i + 1);
            // A doubled ] belongs to the name. In [a]]b] the first hit at index 2 is followed by
            // another ], so the search resumes at 4 and ends at 5, giving one token.
            while (j >= 0 && j + 1 < n && s[j + 1] == QLatin1Char(']'))
                j = s.indexOf(QLatin1Char(']'), j + 2);
            if (j < 0)
                j = n - 1;
            out.push_back({Token::Bracket, s.mid(i, j - i + 1)});
            i = j + 1;
        } else if (c == QLatin1Char('#')) {
            const int j = s.indexOf(QLatin1Char('#'), i + 1);
            // A pair of # signs counts as a date only if the text between them parses as one;
            // otherwise the # passes through as a plain character. The test j > i also covers the
            // -1 returned when there is no second sign.
            if (j > i && ParseAccessDateLiteral(s.mid(i + 1, j - i - 1)).isValid()) {
                out.push_back({Token::Hash, s.mid(i + 1, j - i - 1)});
                i = j + 1;
            } else {
                out.push_back({Token::Other, QString(c)});
                ++i;
            }
        } else if (c.isDigit()) {
            int j = i;
            while (j < n && (s[j].isDigit() || s[j] == QLatin1Char('.')))
                ++j;
            out.push_back({Token::Number, s.mid(i, j - i)});
            i = j;
        } else if (isIdentChar(c)) {
            int j = i;
            while (j < n && isIdentChar(s[j]))
                ++j;
            out.push_back({Token::Word, s.mid(i, j - i)});
            i = j;
        } else {
            out.push_back({Token::Other, QString(c)});
            ++i;
        }
    }
    return out;
}

// Turns the Access wildcards into those of SQLite: 'ab*' becomes 'ab%' and '?a' becomes '_a'. The
// literal must still have its quotes, since the first and last characters are cut off and put
// back.
QString likePattern(const QString &literal)
{
    // literal includes its quotes
    const QChar q = literal[0];
    QString body = literal.mid(1, literal.size() - 2);
    body.replace(QLatin1Char('*'), QLatin1Char('%')).replace(QLatin1Char('?'), QLatin1Char('_'));
    return QString(q) + body + QString(q);
}

} // namespace

QDateTime ParseAccessDateLiteral(const QString &AText)
{
    const QString t = AText.trimmed();
    static const QRegularExpression iso(
        QStringLiteral(R"(^(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T](\d{1,2})[.:](\d{1,2})(?:[.:](\d{1,2}))?)?$)"));
    static const QRegularExpression us(
        QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d{4})(?: (\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?$)"));
    // The year-first form is tried before the month/day/year form, so 3/4/2024 means 4 March 2024.
    // Both patterns number the time groups 4 to 6, which lets the code below read the time the
    // same way for either.
    QRegularExpressionMatch m = iso.match(t);
    int y, mo, d;
    if (m.hasMatch()) {
        y = m.captured(1).toInt();
        mo = m.captured(2).toInt();
        d = m.captured(3).toInt();
    } else {
        m = us.match(t);
        if (!m.hasMatch())
            return {};
        mo = m.captured(1).toInt();
        d = m.captured(2).toInt();
        y = m.captured(3).toInt();
    }
    const QDate date(y, mo, d);
    // Time groups that did not take part are empty and convert to 0, so a date alone means
    // midnight.
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // The patterns check only the shape. A date such as 2/30/2024 matches but is rejected here,
    // and tokenize then does not treat it as a date.
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

// Makes one pass over the tokens, translating each by its kind and by the token before it. For
// example, SELECT TOP 5 Name FROM t WHERE a LIKE 'x*' becomes SELECT Name FROM t WHERE a LIKE 'x%'
// LIMIT 5.
QString RewriteAccessSQL(const QString &AAccessSQL)
{
    std::vector<Token> toks = tokenize(AAccessSQL);
    QString out;
    QString limit;
    bool topDone = false;
    QString prevWord; // last non-space token, upper-cased
    for (size_t k = 0; k < toks.size(); ++k) {
        const Token &t = toks[k];
        if (t.kind == Token::Space) {
            out += t.text;
            continue;
        }
        const QString up = t.text.toUpper();
        // TOP counts as the row limit only directly after SELECT or DISTINCT and before a number,
        // so a column with that name is left alone.
        if (t.kind == Token::Word && up == QLatin1String("TOP") && !topDone
            && (prevWord == QLatin1String("SELECT") || prevWord == QLatin1String("DISTINCT"))) {
            size_t j = k + 1;
            while (j < toks.size() && toks[j].kind == Token::Space)
                ++j;
            if (j < toks.size() && toks[j].kind == Token::Number) {
                limit = toks[j].text;
                topDone = true;
                // Moving k to the number drops both tokens from the output. The blank before TOP
                // has already been written, so the one after the number is skipped as well.
                k = j;
                // swallow the blank after the number
                if (k + 1 < toks.size() && toks[k + 1].kind == Token::Space)
                    ++k;
                prevWord = QStringLiteral("TOPN");
                continue;
            }
        }
        if (t.kind == Token::Word) {
            if (up == QLatin1String("MOD")) {
                out += QLatin1Char('%');
            } else if ((up == QLatin1String("ISNULL") || up == QLatin1String("LEFT") || up == QLatin1String("RIGHT"))) {
                size_t j = k + 1;
                while (j < toks.size() && toks[j].kind == Token::Space)
                    ++j;
                if (j < toks.size() && toks[j].text == QLatin1String("("))
                    out += QStringLiteral("KV_") + up;
                else
                    out += t.text;
            } else {
                out += t.text;
            }
        } else if (t.kind == Token::Hash) {
            // The parse cannot fail here, because tokenize produces this kind only for text that
            // parses. #3/4/2024# becomes '2024-03-04 00:00:00'.
            out += QLatin1Char('\'') + ParseAccessDateLiteral(t.text).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                   + QLatin1Char('\'');
        } else if (t.kind == Token::String && prevWord == QLatin1String("LIKE")) {
            out += likePattern(t.text);
        } else if (t.kind == Token::Other && t.text == QLatin1String("&")) {
            out += QStringLiteral("||");
        } else {
            out += t.text;
        }
        prevWord = up;
    }
    // SQLite expects the limit at the end of the statement, so a closing semicolon has to go
    // first.
    if (!limit.isEmpty()) {
        QString body = out.trimmed();
        if (body.endsWith(QLatin1Char(';')))
            body.chop(1);
        out = body + QStringLiteral(" LIMIT ") + limit;
    }
    return out;
}

// ---------------------------------------------------------------- functions

namespace {

QDateTime valueDate(sqlite3_value *v)
{
    if (sqlite3_value_type(v) == SQLITE_NULL)
        return {};
    // Numbers are day counts with the time of day as the fraction: 1.5 gives 129600000 ms, which
    // is noon on 1899-12-31. Rounding to whole milliseconds absorbs fractions that a double cannot
    // hold exactly.
    if (sqlite3_value_type(v) == SQLITE_INTEGER || sqlite3_value_type(v) == SQLITE_FLOAT) {
        // days since 1899-12-30
        const double d = sqlite3_value_double(v);
        const QDateTime base(QDate(1899, 12, 30), QTime(0, 0));
        return base.addMSecs(qint64(std::llround(d * 86400000.0)));
    }
    const QString s = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v))).trimmed();
    // The form used in the cache is tried first, then ISO variants, then a bare date as midnight.
    // Text that fits none of them gives an invalid value, which fnDatePart turns into NULL.
    QDateTime dt = QDateTime::fromString(s, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime::fromString(s, Qt::ISODate);
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(s, QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

// For NULL SQLite returns a null pointer, which becomes an empty string. Functions that must
// return NULL for NULL therefore test the type first.
QString valueText(sqlite3_value *v)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)));
}

void resultText(sqlite3_context *ctx, const QString &s)
{
    const QByteArray b = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is required because b is destroyed on
    // return.
    sqlite3_result_text(ctx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

void fnIsNull(sqlite3_context *ctx, int, sqlite3_value **a)
{
    sqlite3_result_int(ctx, sqlite3_value_type(a[0]) == SQLITE_NULL ? 1 : 0);
}
void fnNz(sqlite3_context *ctx, int n, sqlite3_value **a)
{
    // Without a second argument, NULL is replaced by the number 0.
    if (sqlite3_value_type(a[0]) != SQLITE_NULL)
        sqlite3_result_value(ctx, a[0]);
    else if (n > 1)
        sqlite3_result_value(ctx, a[1]);
    else
        sqlite3_result_int(ctx, 0);
}
void fnCStr(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // Fifteen significant digits hide binary noise and drop a trailing .0: 0.1 + 0.2 gives 0.3,
    // and 2.0 gives 2, where SQLite's own conversion would give 2.0.
    if (sqlite3_value_type(a[0]) == SQLITE_FLOAT)
        return resultText(ctx, QString::number(sqlite3_value_double(a[0]), 'g', 15));
    resultText(ctx, valueText(a[0]));
}
// The whole number v as the function's result; a value that is no number or
// lies outside the 64-bit range is an overflow error, as in Access.
void resultWhole(sqlite3_context *ctx, double v)
{
    // -2^63 is exact as a double; 2^63 is the first value past the range.
    constexpr double lowest = -9223372036854775808.0;
    // The range test is negated so that NaN, for which both comparisons are false, also ends in
    // the error. Converting such values in the cast below would be undefined behaviour.
    if (!(v >= lowest && v < -lowest))
        return sqlite3_result_error(ctx, "Overflow", -1);
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(v));
}
void fnCInt(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // Integers, including text that reads as one, are returned directly, since a detour through
    // double would lose digits above 2^53.
    if (sqlite3_value_numeric_type(a[0]) == SQLITE_INTEGER)
        return sqlite3_result_int64(ctx, sqlite3_value_int64(a[0]));
    // In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    resultWhole(ctx, std::nearbyint(sqlite3_value_double(a[0])));
}
void fnCDbl(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    sqlite3_result_double(ctx, sqlite3_value_double(a[0]));
}
void fnVal(sqlite3_context *ctx, int, sqlite3_value **a)
{
    // Reads the number at the start of the text and ignores the rest: 12abc gives 12 and 1e3x
    // gives 1000. Text without a leading number, and NULL, give 0.
    static const QRegularExpression num(QStringLiteral(R"(^\s*[-+]?\d*\.?\d+(?:[eE][-+]?\d+)?)"));
    const QRegularExpressionMatch m = num.match(valueText(a[0]));
    sqlite3_result_double(ctx, m.hasMatch() ? m.captured(0).trimmed().toDouble() : 0.0);
}
void fnUCase(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // Qt's conversion also covers letters outside ASCII, which SQLite's built-in upper leaves
    // unchanged by default.
    resultText(ctx, valueText(a[0]).toUpper());
}
void fnLCase(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    resultText(ctx, valueText(a[0]).toLower());
}
void fnLen(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // Counts UTF-16 units, the same measure that fnMid, fnLeft and fnRight cut by, so their
    // positions agree.
    sqlite3_result_int(ctx, int(valueText(a[0]).size()));
}
void fnMid(sqlite3_context *ctx, int n, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    const QString s = valueText(a[0]);
    // Positions start at 1, and a smaller start is raised to 1. MID('abcdef', 2, 3) takes three
    // characters from index 1 and gives bcd. A negative length must become 0, because QString::mid
    // reads -1 as the whole rest.
    const int start = qMax(1, sqlite3_value_int(a[1]));
    resultText(ctx, n > 2 ? s.mid(start - 1, qMax(0, sqlite3_value_int(a[2]))) : s.mid(start - 1));
}
void fnLeft(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    // A negative count becomes 0, because QString::left would return the whole string for it;
    // fnRight needs the same guard.
    resultText(ctx, valueText(a[0]).left(qMax(0, sqlite3_value_int(a[1]))));
}
void fnRight(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    resultText(ctx, valueText(a[0]).right(qMax(0, sqlite3_value_int(a[1]))));
}
// The template argument selects the part, so each instantiation is a separate plain function that
// the registration table can point to.
template <int Part> void fnDatePart(sqlite3_context *ctx, int, sqlite3_value **a)
{
    const QDateTime dt = valueDate(a[0]);
    if (!dt.isValid())
        return sqlite3_result_null(ctx);
    int v = 0;
    switch (Part) {
    case 0: v = dt.date().year(); break;
    case 1: v = dt.date().month(); break;
    case 2: v = dt.date().day(); break;
    case 3: v = dt.time().hour(); break;
    case 4: v = dt.time().minute(); break;
    default: v = dt.time().second(); break;
    }
    sqlite3_result_int(ctx, v);
}
void fnInt(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    if (sqlite3_value_numeric_type(a[0]) == SQLITE_INTEGER)
        return sqlite3_result_int64(ctx, sqlite3_value_int64(a[0]));
    // Rounds towards minus infinity, so -2.5 gives -3; fnFix cuts towards zero and gives -2.
    resultWhole(ctx, std::floor(sqlite3_value_double(a[0])));
}
void fnFix(sqlite3_context *ctx, int, sqlite3_value **a)
{
    if (sqlite3_value_type(a[0]) == SQLITE_NULL)
        return sqlite3_result_null(ctx);
    if (sqlite3_value_numeric_type(a[0]) == SQLITE_INTEGER)
        return sqlite3_result_int64(ctx, sqlite3_value_int64(a[0]));
    resultWhole(ctx, std::trunc(sqlite3_value_double(a[0])));
}
void fnNow(sqlite3_context *ctx, int, sqlite3_value **)
{
    resultText(ctx, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
}
void fnDate(sqlite3_context *ctx, int, sqlite3_value **)
{
    // Midnight is written out so that the result can equal a cached date value, which carries a
    // time part too.
    resultText(ctx, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00"));
}

} // namespace

// The functions belong to the given connection, so each new connection needs its own call. The
// first failure stops the loop and returns false, with the functions before it already registered.
bool RegisterAccessFunctions(sqlite3 *ADb)
{
    if (!ADb)
        return false;
    struct F
    {
        const char *name;
        int args;
        void (*fn)(sqlite3_context *, int, sqlite3_value **);
    };
    // SQLite identifies a function by its name and argument count, so an optional argument takes
    // two rows. DATE without arguments is defined here, while calls with arguments still reach
    // SQLite's own function.
    static const F fns[] = {
        {"KV_ISNULL", 1, fnIsNull},
        {"NZ", 1, fnNz},
        {"NZ", 2, fnNz},
        {"CSTR", 1, fnCStr},
        {"CINT", 1, fnCInt},
        {"CLNG", 1, fnCInt},
        {"CDBL", 1, fnCDbl},
        {"VAL", 1, fnVal},
        {"UCASE", 1, fnUCase},
        {"LCASE", 1, fnLCase},
        {"LEN", 1, fnLen},
        {"MID", 2, fnMid},
        {"MID", 3, fnMid},
        {"KV_LEFT", 2, fnLeft},
        {"KV_RIGHT", 2, fnRight},
        {"YEAR", 1, fnDatePart<0>},
        {"MONTH", 1, fnDatePart<1>},
        {"DAY", 1, fnDatePart<2>},
        {"HOUR", 1, fnDatePart<3>},
        {"MINUTE", 1, fnDatePart<4>},
        {"SECOND", 1, fnDatePart<5>},
        {"INT", 1, fnInt},
        {"FIX", 1, fnFix},
        {"NOW", 0, fnNow},
        {"DATE", 0, fnDate},
    };
    for (const F &f : fns) {
        // The deterministic flag allows SQLite to reuse a result for equal arguments. NOW and DATE
        // must not have it, as their results change with the clock.
        const int flags = SQLITE_UTF8 | ((f.fn == fnNow || f.fn == fnDate) ? 0 : SQLITE_DETERMINISTIC);
        if (sqlite3_create_function(ADb, f.name, f.args, flags, nullptr, f.fn, nullptr, nullptr) != SQLITE_OK)
            return false;
    }
    return true;
}

// ---------------------------------------------------------------- cache

std::vector<std::vector<TMdbCsvField>> ParseMdbExportCsv(const QString &s)
{
    std::vector<std::vector<TMdbCsvField>> rows;
    std::vector<TMdbCsvField> row;
    TMdbCsvField f;
    // The flag any records that the current line held something, so a blank line gives no row
    // while a line with just a comma gives two empty fields. The quoted mark on a field separates
    // "" from nothing at all, which buildCache needs to tell empty text from NULL.
    bool inQuotes = false, any = false;
    const int n = int(s.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = s[i];
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                // Inside quotes a doubled quote stands for one character, so "x, ""y""" is read as
                // x, "y". Commas and line breaks in there are kept as text.
                if (i + 1 < n && s[i + 1] == QLatin1Char('"')) {
                    f.text += c;
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                f.text += c;
            }
            continue;
        }
        if (c == QLatin1Char('"')) {
            inQuotes = true;
            f.quoted = true;
            any = true;
        } else if (c == QLatin1Char(',')) {
            row.push_back(f);
            f = {};
            any = true;
        } else if (c == QLatin1Char('\n')) {
            if (any || !f.text.isEmpty()) {
                row.push_back(f);
                rows.push_back(row);
            }
            row.clear();
            f = {};
            any = false;
        } else if (c != QLatin1Char('\r')) {
            f.text += c;
            any = true;
        }
    }
    // Saves the last row when the text does not end in a line break.
    if (any || !f.text.isEmpty()) {
        row.push_back(f);
        rows.push_back(row);
    }
    return rows;
}

namespace {
std::mutex g_cacheMutex;
QString g_cacheDir;

// Arguments go to the program as a list without a shell, so file and table names with spaces need
// no quoting.
QString runTool(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForStarted(30000))
        throw ESQLError(QStringLiteral("Cannot start %1: %2").arg(program, p.errorString()));
    // Closing the input makes a tool that reads it see the end instead of waiting.
    p.closeWriteChannel();
    QByteArray out;
    // Output is gathered in slices while the tool runs, and the read after the loop picks up what
    // arrived last.
    while (!p.waitForFinished(100))
        out += p.readAllStandardOutput();
    out += p.readAllStandardOutput();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        throw ESQLError(QStringLiteral("%1 failed: %2").arg(program, QString::fromLocal8Bit(p.readAllStandardError())));
    return QString::fromUtf8(out);
}

void execOrThrow(sqlite3 *db, const QString &sql)
{
    // SQLite allocates the message, so it is copied into a QString and then released with
    // sqlite3_free before the throw.
    char *err = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : "unknown error");
        sqlite3_free(err);
        throw ESQLError(msg);
    }
}

void buildCache(const QString &mdb, const QString &target)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(target).constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK) {
        // SQLite can hand out a handle even when opening fails, and that handle has to be closed
        // too.
        sqlite3_close(db);
        throw ESQLError(QStringLiteral("Cannot create the cache database %1").arg(target));
    }
    // Closes the database on every exit below, including the exceptions.
    struct Closer
    {
        sqlite3 *db;
        ~Closer() { sqlite3_close(db); }
    } closer{db};
    // Journal and disk syncing are switched off for speed, which gives up rollback. That fits a
    // file that EnsureAccessCache deletes when the build fails.
    execOrThrow(db, QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"));
    // The schema: mdbtools' SQLite form, comments dropped.
    QString schema;
    for (const QString &line :
         runTool(QStringLiteral("mdb-schema"), {mdb, QStringLiteral("sqlite")}).split(QLatin1Char('\n')))
        if (!line.trimmed().startsWith(QLatin1String("--")))
            schema += line + QLatin1Char('\n');
    // One transaction around the schema and all rows avoids a commit for each insert.
    execOrThrow(db, QStringLiteral("BEGIN"));
    execOrThrow(db, schema);
    const QStringList tables =
        runTool(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), mdb}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &table : tables) {
        // The date options produce the same text form that RewriteAccessSQL writes for literals,
        // so the two can be compared. Binary columns arrive as hexadecimal text.
        const QString csv =
            runTool(QStringLiteral("mdb-export"),
                    {QStringLiteral("-D"), QStringLiteral("%Y-%m-%d %H:%M:%S"), QStringLiteral("-T"),
                     QStringLiteral("%Y-%m-%d %H:%M:%S"), QStringLiteral("-b"), QStringLiteral("hex"), mdb, table});
        auto rows = ParseMdbExportCsv(csv);
        // No rows means that not even a header came, so there are no columns to insert. A table
        // with just a header passes on but adds nothing.
        if (rows.empty())
            continue;
        const auto &header = rows[0];
        QStringList cols, marks;
        for (const TMdbCsvField &h : header) {
            cols << kv::sql::quoteIdentifier(h.text);
            marks << QStringLiteral("?");
        }
        // Names cannot be bound as parameters, so they are quoted into the text, while values are
        // bound. The single arg call with three values replaces all markers at once, so a % in a
        // table name is not taken for a marker.
        const QByteArray ins =
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(kv::sql::quoteIdentifier(table), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))
                .toUtf8();
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, ins.constData(), int(ins.size()), &st, nullptr) != SQLITE_OK)
            throw ESQLError(QString::fromUtf8(sqlite3_errmsg(db)));
        for (size_t r = 1; r < rows.size(); ++r) {
            sqlite3_reset(st);
            for (int c = 0; c < int(header.size()); ++c) {
                // A missing or unquoted empty field becomes NULL, and a quoted empty one stays
                // empty text: the row 1,,"" stores 1, NULL and ''. Parameter numbers start at 1,
                // hence c + 1.
                if (c >= int(rows[r].size()) || (!rows[r][c].quoted && rows[r][c].text.isEmpty())) {
                    sqlite3_bind_null(st, c + 1);
                } else {
                    const QByteArray v = rows[r][c].text.toUtf8();
                    sqlite3_bind_text(st, c + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
                }
            }
            if (sqlite3_step(st) != SQLITE_DONE) {
                // The message is copied before sqlite3_finalize can change it. The statement must
                // be finalized before the throw, because sqlite3_close refuses a connection that
                // still has open statements.
                const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
                sqlite3_finalize(st);
                throw ESQLError(QStringLiteral("Copying table %1: %2").arg(table, msg));
            }
        }
        sqlite3_finalize(st);
    }
    execOrThrow(db, QStringLiteral("COMMIT"));
}
} // namespace

QString CacheDir()
{
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    // An empty setting selects the platform's cache location, so SetCacheDir with an empty string
    // restores the default.
    if (g_cacheDir.isEmpty())
        return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/AccessCache");
    return g_cacheDir;
}

void SetCacheDir(const QString &ADir)
{
    std::lock_guard<std::mutex> lock(g_cacheMutex);
    g_cacheDir = ADir;
}

bool IsSqliteFile(const QString &AFileName)
{
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // The signature is 16 bytes including its final zero, so the length is given explicitly. A
    // shorter file compares unequal, and one that cannot be opened also counts as not SQLite.
    return f.read(16) == QByteArray("SQLite format 3\0", 16);
}

QString EnsureAccessCache(const QString &AAccessFile, bool *ABuilt)
{
    if (ABuilt)
        *ABuilt = false;
    const QFileInfo fi(AAccessFile);
    if (!fi.isFile())
        throw ESQLError(QStringLiteral("Could not find file '%1'.").arg(AAccessFile));
    const QString abs = fi.absoluteFilePath();
    const QString dir = CacheDir();
    QDir().mkpath(dir);
    // The key depends on the absolute path alone, so all copies made from one file share a prefix
    // that the clean-up below can match.
    const QString pathKey =
        QString::fromLatin1(QCryptographicHash::hash(abs.toUtf8(), QCryptographicHash::Sha1).toHex().left(20));
    // Size and modification time are part of the name, so an edited source leads to a new name and
    // a rebuild. A file of 4096 bytes gives a name such as key_4096_1700000000000.sqlite.
    const QString name =
        QStringLiteral("%1_%2_%3.sqlite").arg(pathKey).arg(fi.size()).arg(fi.lastModified().toMSecsSinceEpoch());
    const QString target = dir + QLatin1Char('/') + name;
    static std::mutex buildMutex;
    // Builds run one at a time within the process. The existence test comes after the lock, so a
    // thread that waited finds the finished copy instead of building it again.
    std::lock_guard<std::mutex> lock(buildMutex);
    if (QFileInfo::exists(target))
        return target;
    // The build goes to a unique name in the same folder, so a half-written database does not
    // appear under the final name. The .part ending also keeps it out of the clean-up pattern.
    const QString tmp =
        target + QStringLiteral(".") + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".part");
    try {
        buildCache(abs, tmp);
    } catch (...) {
        QFile::remove(tmp);
        throw;
    }
    // Older copies of the same file are stale now.
    const QStringList old = QDir(dir).entryList({pathKey + QStringLiteral("_*.sqlite")}, QDir::Files);
    for (const QString &o : old)
        QFile::remove(dir + QLatin1Char('/') + o);
    // QFile::rename does not overwrite an existing file; any failure removes the temporary copy
    // and is reported.
    if (!QFile::rename(tmp, target)) {
        QFile::remove(tmp);
        throw ESQLError(QStringLiteral("Cannot store the cache database %1").arg(target));
    }
    if (ABuilt)
        *ABuilt = true;
    return target;
}

} // namespace kv::access
