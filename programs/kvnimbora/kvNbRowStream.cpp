#include "kvNbRowStream.h"

#include "kvNbMru.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QVariant>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#ifdef KV_NB_HAVE_LIBPQ
#include <libpq-fe.h>
#endif

namespace {

QLatin1String NbStreamFieldType(const QMetaType &AType)
{
    switch (AType.id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UInt: return QLatin1String("integer");
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return QLatin1String("largeint");
    case QMetaType::Double:
    case QMetaType::Float: return QLatin1String("float");
    case QMetaType::Bool: return QLatin1String("boolean");
    case QMetaType::QDateTime:
    case QMetaType::QDate: return QLatin1String("datetime");
    default: return QLatin1String("string");
    }
}

void NbAppendText(QByteArray &AOut, const QByteArray &AUtf8)
{
    static const char hex[] = "0123456789abcdef";
    AOut.append('"');
    const char *p = AUtf8.constData();
    const char *end = p + AUtf8.size();
    const char *run = p;
    for (; p != end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        AOut.append(run, p - run);
        run = p + 1;
        switch (c) {
        case '"': AOut.append("\\\"", 2); break;
        case '\\': AOut.append("\\\\", 2); break;
        case '\n': AOut.append("\\n", 2); break;
        case '\r': AOut.append("\\r", 2); break;
        case '\t': AOut.append("\\t", 2); break;
        default: {
            const char esc[6] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
            AOut.append(esc, 6);
        }
        }
    }
    AOut.append(run, end - run);
    AOut.append('"');
}

// NbAppendText into a buffer with room for it (6 bytes a byte of AText and
// the quotes).
[[maybe_unused]] void NbPutText(char *&AOut, const char *AText, int ALength)
{
    static const char hex[] = "0123456789abcdef";
    char *o = AOut;
    *o++ = '"';
    const char *p = AText, *end = AText + ALength, *run = AText;
    for (; p != end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        std::memcpy(o, run, size_t(p - run));
        o += p - run;
        run = p + 1;
        *o++ = '\\';
        switch (c) {
        case '"': *o++ = '"'; break;
        case '\\': *o++ = '\\'; break;
        case '\n': *o++ = 'n'; break;
        case '\r': *o++ = 'r'; break;
        case '\t': *o++ = 't'; break;
        default:
            *o++ = 'u';
            *o++ = '0';
            *o++ = '0';
            *o++ = hex[c >> 4];
            *o++ = hex[c & 15];
        }
    }
    std::memcpy(o, run, size_t(end - run));
    o += end - run;
    *o++ = '"';
    AOut = o;
}

void NbAppendDouble(QByteArray &AOut, double AValue)
{
    if (!std::isfinite(AValue)) {
        AOut.append("null", 4);
        return;
    }
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof(buf), AValue);
    AOut.append(buf, r.ptr - buf);
}

#ifdef KV_NB_HAVE_LIBPQ
// How a column of PostgreSQL is written from its text.
enum class TPgKind { Qt, Text, Integer, Float, Bool, Timestamp, Date };

TPgKind NbPgKind(Oid AType)
{
    switch (AType) {
    case 25:                       // text
    case 1043:                     // varchar
    case 1042:                     // bpchar
    case 19: return TPgKind::Text; // name
    case 20:
    case 21:
    case 23: return TPgKind::Integer;
    case 700:
    case 701:
    case 1700: return TPgKind::Float;
    case 16: return TPgKind::Bool;
    case 1114: return TPgKind::Timestamp; // without time zone
    case 1082: return TPgKind::Date;
    default: return TPgKind::Qt;
    }
}

// The result that holds the current row of a query of the PostgreSQL driver.
const PGresult *NbPgResult(const QSqlQuery &AQuery)
{
    const QVariant h = AQuery.result() ? AQuery.result()->handle() : QVariant();
    // The driver names the type by its struct.
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGresult*") != 0 && qstrcmp(h.typeName(), "pg_result*") != 0))
        return nullptr;
    return *static_cast<PGresult *const *>(h.constData());
}

bool NbDigits(const char *AText, int AFrom, int ATo)
{
    for (int i = AFrom; i < ATo; ++i)
        if (AText[i] < '0' || AText[i] > '9')
            return false;
    return true;
}

// A JSON number of at most 24 characters (as long as the shortest text of
// any double): -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool NbPlainNumber(const char *AText, int ALength)
{
    if (ALength < 1 || ALength > 24)
        return false;
    const char *p = AText, *end = AText + ALength;
    auto digits = [&] {
        const char *from = p;
        while (p != end && *p >= '0' && *p <= '9')
            ++p;
        return p - from;
    };
    if (*p == '-')
        ++p;
    if (p == end)
        return false;
    if (*p == '0')
        ++p;
    else if (digits() == 0)
        return false;
    if (p != end && *p == '.') {
        ++p;
        if (digits() == 0)
            return false;
    }
    if (p != end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p != end && (*p == '+' || *p == '-'))
            ++p;
        if (digits() == 0)
            return false;
    }
    return p == end;
}

// Whether two texts of a column's value write the same value: whole numbers
// by their 64 bits, other numbers by the double they read as, anything else
// by their text.
bool NbSameValue(TPgKind AKind, const QByteArray &AMine, const QByteArray &AQt)
{
    if (AMine == AQt)
        return true;
    if (AKind == TPgKind::Integer) {
        qint64 a = 0, b = 0;
        const char *ma = AMine.constData(), *qa = AQt.constData();
        const auto ra = std::from_chars(ma, ma + AMine.size(), a);
        const auto rb = std::from_chars(qa, qa + AQt.size(), b);
        return ra.ec == std::errc() && rb.ec == std::errc() && ra.ptr == ma + AMine.size() && rb.ptr == qa + AQt.size()
               && a == b;
    }
    if (AKind != TPgKind::Float)
        return false;
    double a = 0, b = 0;
    const char *ma = AMine.constData(), *qa = AQt.constData();
    const auto ra = std::from_chars(ma, ma + AMine.size(), a);
    const auto rb = std::from_chars(qa, qa + AQt.size(), b);
    return ra.ec == std::errc() && rb.ec == std::errc() && ra.ptr == ma + AMine.size() && rb.ptr == qa + AQt.size()
           && a == b;
}

// A value of PostgreSQL's text as NbAppendJson writes Qt's value of it;
// false for a text it does not take (Qt's value is written then).
bool NbAppendPg(QByteArray &AOut, TPgKind AKind, const char *AText, int ALength)
{
    switch (AKind) {
    case TPgKind::Text: NbAppendText(AOut, QByteArray::fromRawData(AText, ALength)); return true;
    case TPgKind::Integer:
    case TPgKind::Float: {
        // PostgreSQL's text of a number reads back as the same double: as it
        // stands when it is a short JSON number.
        if (NbPlainNumber(AText, ALength)) {
            AOut.append(AText, ALength);
            return true;
        }
        double x = 0;
        const auto r = std::from_chars(AText, AText + ALength, x);
        if (r.ec != std::errc() || r.ptr != AText + ALength)
            return false; // NaN, infinities
        NbAppendDouble(AOut, x);
        return true;
    }
    case TPgKind::Bool:
        if (ALength != 1)
            return false;
        AText[0] == 't' ? AOut.append("true", 4) : AOut.append("false", 5);
        return true;
    case TPgKind::Date:
    case TPgKind::Timestamp: {
        // YYYY-MM-DD[ hh:mm:ss[.f...]] as YYYY-MM-DDThh:mm:ss.zzz
        if (ALength < 10 || AText[4] != '-' || AText[7] != '-' || !NbDigits(AText, 0, 4) || !NbDigits(AText, 5, 7)
            || !NbDigits(AText, 8, 10))
            return false;
        char buf[25];
        std::memcpy(buf, AText, 10);
        std::memcpy(buf + 10, "T00:00:00.000", 13);
        if (AKind == TPgKind::Timestamp) {
            if (ALength < 19 || AText[10] != ' ' || AText[13] != ':' || AText[16] != ':' || !NbDigits(AText, 11, 13)
                || !NbDigits(AText, 14, 16) || !NbDigits(AText, 17, 19))
                return false;
            std::memcpy(buf + 11, AText + 11, 8);
            if (ALength > 19) {
                if (AText[19] != '.' || !NbDigits(AText, 20, ALength))
                    return false;
                // Milliseconds, as Qt keeps them (cut, not rounded).
                for (int i = 0; i < 3 && 20 + i < ALength; ++i)
                    buf[20 + i] = AText[20 + i];
            }
        } else if (ALength != 10) {
            return false;
        }
        NbAppendText(AOut, QByteArray::fromRawData(buf, 23));
        return true;
    }
    case TPgKind::Qt: return false;
    }
    return false;
}
#endif

} // namespace

void NbAppendJson(QByteArray &AOut, const QVariant &AValue)
{
    if (AValue.isNull()) {
        AOut.append("null", 4);
        return;
    }
    switch (AValue.typeId()) {
    // Whole numbers as their digits: a double would round those beyond 2^53.
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::LongLong: AOut.append(QByteArray::number(AValue.toLongLong())); break;
    case QMetaType::UInt:
    case QMetaType::ULongLong: AOut.append(QByteArray::number(AValue.toULongLong())); break;
    case QMetaType::Double:
    case QMetaType::Float: NbAppendDouble(AOut, AValue.toDouble()); break;
    case QMetaType::Bool: AValue.toBool() ? AOut.append("true", 4) : AOut.append("false", 5); break;
    case QMetaType::QDateTime: NbAppendText(AOut, AValue.toDateTime().toString(Qt::ISODateWithMs).toUtf8()); break;
    case QMetaType::QDate: NbAppendText(AOut, AValue.toDate().startOfDay().toString(Qt::ISODateWithMs).toUtf8()); break;
    default: NbAppendText(AOut, AValue.toString().toUtf8()); break;
    }
}

bool NbStreamRows(QSqlQuery &AQuery, qsizetype APieceBytes, const std::function<bool(QByteArray &&, bool)> &ASink,
                  QString &AError)
{
    const QSqlRecord rec = AQuery.record();
    const int n = rec.count();
    // Small to begin with: most answers are a few rows, a large block costs
    // the system a mapping of its own each time, and the client reads the
    // first rows while the next are written. The pieces grow to APieceBytes.
    qsizetype pieceBytes = std::min<qsizetype>(APieceBytes, 16384);
    QByteArray out;
    out.reserve(pieceBytes);
    out.append("{\"fields\":[");
    for (int i = 0; i < n; ++i) {
        if (i > 0)
            out.append(',');
        out.append("{\"name\":");
        NbAppendText(out, rec.fieldName(i).toUtf8());
        out.append(",\"type\":\"");
        out.append(NbStreamFieldType(rec.field(i).metaType()).data());
        out.append("\"}");
    }
    out.append("],\"rows\":[");
    // A date of the database often repeats from row to row: its text is kept.
    QDateTime lastWhen;
    QByteArray lastWhenText;
    bool first = true;
#ifdef KV_NB_HAVE_LIBPQ
    std::vector<TPgKind> kinds;
    // Each column's first value is written both ways: a column whose text
    // does not give Qt's value is written from Qt's.
    std::vector<char> compared;
    QByteArray mine, qts;
#endif
    while (AQuery.next()) {
        out.append(first ? "\n[" : ",\n[");
        first = false;
#ifdef KV_NB_HAVE_LIBPQ
        // PostgreSQL's text of the values, as it came (one row a result, or
        // the whole result).
        const PGresult *pg = NbPgResult(AQuery);
        const int pgRow = pg && PQntuples(pg) == 1 ? 0 : AQuery.at();
        if (pg && kinds.empty()) {
            for (int i = 0; i < n; ++i)
                kinds.push_back(i < PQnfields(pg) ? NbPgKind(PQftype(pg, i)) : TPgKind::Qt);
            compared.assign(size_t(n), 0);
        }
#endif
        for (int i = 0; i < n; ++i) {
            if (i > 0)
                out.append(',');
#ifdef KV_NB_HAVE_LIBPQ
            if (pg && kinds[size_t(i)] != TPgKind::Qt && pgRow >= 0 && pgRow < PQntuples(pg)) {
                if (PQgetisnull(pg, pgRow, i)) {
                    out.append("null", 4);
                    continue;
                }
                if (compared[size_t(i)]) {
                    if (NbAppendPg(out, kinds[size_t(i)], PQgetvalue(pg, pgRow, i), PQgetlength(pg, pgRow, i)))
                        continue;
                } else {
                    compared[size_t(i)] = 1;
                    mine.clear();
                    qts.clear();
                    NbAppendJson(qts, AQuery.value(i));
                    if (!NbAppendPg(mine, kinds[size_t(i)], PQgetvalue(pg, pgRow, i), PQgetlength(pg, pgRow, i))
                        || !NbSameValue(kinds[size_t(i)], mine, qts))
                        kinds[size_t(i)] = TPgKind::Qt;
                    out.append(qts);
                    continue;
                }
            }
#endif
            const QVariant v = AQuery.value(i);
            if (v.typeId() == QMetaType::QDateTime && !v.isNull()) {
                const QDateTime when = v.toDateTime();
                if (lastWhenText.isEmpty() || when != lastWhen || when.timeSpec() != lastWhen.timeSpec()) {
                    lastWhen = when;
                    lastWhenText.clear();
                    NbAppendText(lastWhenText, when.toString(Qt::ISODateWithMs).toUtf8());
                }
                out.append(lastWhenText);
            } else {
                NbAppendJson(out, v);
            }
        }
        out.append(']');
        if (out.size() >= pieceBytes) {
            if (!ASink(std::move(out), false))
                return false;
            pieceBytes = std::min(pieceBytes * 2, APieceBytes);
            out = QByteArray();
            out.reserve(pieceBytes + pieceBytes / 8);
        }
    }
    bool whole = true;
    if (AQuery.lastError().isValid()) {
        // The rows stopped before their end: said in the answer.
        AError = AQuery.lastError().text();
        out.append("],\"error\":");
        NbAppendText(out, QStringLiteral("The rows stopped on the service before their end").toUtf8());
        out.append('}');
        whole = false;
    } else {
        out.append("],\"complete\":true}");
    }
    return ASink(std::move(out), true) && whole;
}

QString NbPositionalSql(const QString &ASql, std::vector<QString> &ANames)
{
    auto nameChar = [](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
    };
    QString out;
    out.reserve(ASql.size() + 16);
    const qsizetype n = ASql.size();
    QChar quote;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = ASql.at(i);
        if (!quote.isNull()) {
            out += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            out += c;
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < n && ASql.at(i + 1) == QLatin1Char(':')) {
            out += QLatin1String("::");
            ++i;
            continue;
        }
        if (c == QLatin1Char(':') && i + 1 < n && nameChar(ASql.at(i + 1))) {
            qsizetype j = i + 1;
            while (j < n && nameChar(ASql.at(j)))
                ++j;
            const QString name = ASql.mid(i, j - i);
            const auto it = std::find(ANames.begin(), ANames.end(), name);
            const size_t k = size_t(it - ANames.begin());
            if (it == ANames.end())
                ANames.push_back(name);
            out += QLatin1Char('$') + QString::number(k + 1);
            i = j - 1;
            continue;
        }
        out += c;
    }
    return out;
}

#ifdef KV_NB_HAVE_LIBPQ
namespace {

// The statements each connection keeps prepared (the others are let go).
constexpr std::size_t NbPgStatementsKept = 32;

// A statement kept prepared on one connection of a worker thread, with the
// kinds of its columns (and, once asked for, its form capped to a block).
struct TNbPgStatement
{
    const PGconn *Conn = nullptr;
    QByteArray Name, BlockName;
    int BlockRows = 0;
    std::vector<QString> Params;
    std::vector<TPgKind> Kinds;
    QByteArray Head; // {"fields":[...],"rows":[
    bool Taken = false;
    bool Stale = false;   // failed: prepared anew (the old one let go) the next time
    bool NoBlock = false; // the block form does not prepare: read row by row
};

PGconn *NbPgConnection(QSqlDatabase &ADb)
{
    if (!ADb.driver() || ADb.driver()->dbmsType() != QSqlDriver::PostgreSQL)
        return nullptr;
    const QVariant h = ADb.driver()->handle();
    // The driver names the type by its struct.
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<PGconn *const *>(h.constData());
}

QString NbPgError(const PGresult *AResult, const PGconn *AConn)
{
    const char *e = AResult ? PQresultErrorMessage(AResult) : nullptr;
    if (!e || !*e)
        e = PQerrorMessage(AConn);
    return QString::fromUtf8(e).trimmed();
}

void NbPgDrain(PGconn *AConn)
{
    while (PGresult *r = PQgetResult(AConn))
        PQclear(r);
}

// Prepares ASql as AName; the result's status tells.
bool NbPgPrepare(PGconn *AConn, const QByteArray &AName, const QByteArray &ASql, QString &AError)
{
    PGresult *r = PQprepare(AConn, AName.constData(), ASql.constData(), 0, nullptr);
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok)
        AError = NbPgError(r, AConn);
    PQclear(r);
    return ok;
}

QLatin1String NbPgFieldType(Oid AType)
{
    // As Qt's driver gives the column's type (and NbStreamFieldType names it).
    switch (AType) {
    case 16: return QLatin1String("boolean");
    case 20: return QLatin1String("largeint");
    case 21:
    case 23: return QLatin1String("integer");
    case 700:
    case 701:
    case 1700: return QLatin1String("float");
    case 1082:
    case 1114: return QLatin1String("datetime");
    default: return QLatin1String("string");
    }
}

// Lets the server forget a statement prepared on AConn (both its forms).
void NbPgDeallocate(PGconn *AConn, const TNbPgStatement &AStatement)
{
    if (AStatement.Conn != AConn)
        return; // prepared on a connection that is gone, and with it
    for (const QByteArray &name : {AStatement.Name, AStatement.BlockName})
        if (!name.isEmpty())
            PQclear(PQexec(AConn, ("DEALLOCATE " + name).constData()));
}

// The statement of ASql on AConn, prepared when it is not yet; nullptr with
// the reason when it does not prepare. A connection keeps the statements
// last used, at most NbPgStatementsKept of them: the server keeps each
// prepared statement's plan in the connection's memory, and a client may
// compose any number of different statements.
TNbPgStatement *NbPgStatementOf(PGconn *AConn, const QString &AConnection, const QString &ASql, QString &AError)
{
    struct TKept
    {
        const PGconn *Conn = nullptr;
        TNbMru<QString, TNbPgStatement> Statements{NbPgStatementsKept};
    };
    thread_local std::map<QString, TKept> connections;
    thread_local quint64 serial = 0;
    TKept &kept = connections[AConnection];
    if (kept.Conn != AConn) {
        // A new connection: the statements of the old one went with it.
        kept.Statements.Clear();
        kept.Conn = AConn;
    }
    TNbPgStatement *found = kept.Statements.Find(ASql);
    if (found && found->Conn == AConn && !found->Stale)
        return found;
    if (found)
        NbPgDeallocate(AConn, *found);
    TNbPgStatement &st =
        found ? *found : kept.Statements.Add(ASql, TNbPgStatement(), [AConn](const TNbPgStatement &AOld) {
            NbPgDeallocate(AConn, AOld);
        });
    st = TNbPgStatement();
    std::vector<QString> params;
    const QByteArray sql = NbPositionalSql(ASql, params).toUtf8();
    const QByteArray name = "kv_nb_" + QByteArray::number(++serial);
    if (!NbPgPrepare(AConn, name, sql, AError))
        return nullptr;
    PGresult *d = PQdescribePrepared(AConn, name.constData());
    if (PQresultStatus(d) != PGRES_COMMAND_OK) {
        AError = NbPgError(d, AConn);
        PQclear(d);
        return nullptr;
    }
    st.Conn = AConn;
    st.Name = name;
    st.Params = std::move(params);
    st.Taken = true;
    const int n = PQnfields(d);
    st.Head = "{\"fields\":[";
    for (int i = 0; i < n; ++i) {
        const TPgKind kind = NbPgKind(PQftype(d, i));
        st.Taken = st.Taken && kind != TPgKind::Qt;
        st.Kinds.push_back(kind);
        if (i > 0)
            st.Head.append(',');
        st.Head.append("{\"name\":");
        NbAppendText(st.Head, QByteArray(PQfname(d, i)));
        st.Head.append(",\"type\":\"");
        st.Head.append(NbPgFieldType(PQftype(d, i)).data());
        st.Head.append("\"}");
    }
    st.Head.append("],\"rows\":[");
    PQclear(d);
    return &st;
}

// The text of a value as libpq takes it (nullptr for NULL, kept in AKeep).
const char *NbPgParam(const QVariant &AValue, QByteArray &AKeep)
{
    if (!AValue.isValid() || AValue.isNull())
        return nullptr;
    switch (AValue.typeId()) {
    case QMetaType::Bool: AKeep = AValue.toBool() ? "true" : "false"; break;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::LongLong: AKeep = QByteArray::number(AValue.toLongLong()); break;
    case QMetaType::UInt:
    case QMetaType::ULongLong: AKeep = QByteArray::number(AValue.toULongLong()); break;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double x = AValue.toDouble();
        if (std::isnan(x)) {
            AKeep = "NaN";
        } else if (std::isinf(x)) {
            AKeep = x > 0 ? "Infinity" : "-Infinity";
        } else {
            char buf[32];
            const auto r = std::to_chars(buf, buf + sizeof(buf), x);
            AKeep = QByteArray(buf, int(r.ptr - buf));
        }
        break;
    }
    default: AKeep = AValue.toString().toUtf8(); break;
    }
    return AKeep.constData();
}

// The rows of a statement as JSON, in pieces that grow from 16 KB to
// APieceBytes.
struct TNbPgWriter
{
    const std::vector<TPgKind> &Kinds;
    const std::function<bool(QByteArray &&, bool)> &Sink;
    qsizetype MaxPiece;
    qsizetype Piece = 0;
    QByteArray Out;
    bool First = true;
    bool Sent = false;        // a piece went out
    std::vector<int> Lengths; // of the row's values

    TNbPgWriter(const TNbPgStatement &AStatement, const std::function<bool(QByteArray &&, bool)> &ASink,
                qsizetype APieceBytes)
        : Kinds(AStatement.Kinds), Sink(ASink), MaxPiece(APieceBytes), Piece(std::min<qsizetype>(APieceBytes, 16384))
    {
        Out.reserve(Piece);
        Out.append(AStatement.Head);
    }
    bool Row(const PGresult *AResult, int ARow)
    {
        const int n = int(Kinds.size());
        // Written in place: room for the most the row can take (each byte of
        // a text escaped takes 6, a value's punctuation and a date's form a
        // few more).
        qsizetype most = 8;
        Lengths.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            Lengths[size_t(i)] = PQgetlength(AResult, ARow, i);
            most += qsizetype(Lengths[size_t(i)]) * 6 + 32;
        }
        const qsizetype at = Out.size();
        if (Out.capacity() < at + most)
            Out.reserve(std::max(at + most, Out.capacity() * 2));
        Out.resize(at + most);
        char *p = Out.data() + at;
        if (!First)
            *p++ = ',';
        First = false;
        *p++ = '\n';
        *p++ = '[';
        for (int i = 0; i < n; ++i) {
            if (i > 0)
                *p++ = ',';
            // A NULL has no bytes.
            const int length = Lengths[size_t(i)];
            if (length == 0 && PQgetisnull(AResult, ARow, i)) {
                std::memcpy(p, "null", 4);
                p += 4;
                continue;
            }
            const char *text = PQgetvalue(AResult, ARow, i);
            const TPgKind kind = Kinds[size_t(i)];
            if (kind == TPgKind::Text) {
                NbPutText(p, text, length);
                continue;
            }
            if ((kind == TPgKind::Integer || kind == TPgKind::Float) && NbPlainNumber(text, length)) {
                std::memcpy(p, text, size_t(length));
                p += length;
                continue;
            }
            QByteArray value;
            if (!NbAppendPg(value, kind, text, length)) {
                // A number the JSON has no form for, or a date outside the
                // usual form: as Qt's values of them would be, nearly.
                if (kind == TPgKind::Integer || kind == TPgKind::Float)
                    value = "null";
                else
                    NbAppendText(value, QByteArray::fromRawData(text, length));
            }
            std::memcpy(p, value.constData(), size_t(value.size()));
            p += value.size();
        }
        *p++ = ']';
        Out.resize(p - Out.constData());
        if (Out.size() < Piece)
            return true;
        Sent = true;
        if (!Sink(std::move(Out), false))
            return false;
        Piece = std::min(Piece * 2, MaxPiece);
        Out = QByteArray();
        Out.reserve(Piece + Piece / 8);
        return true;
    }
    bool End(const QString &AError)
    {
        if (AError.isEmpty()) {
            Out.append("],\"complete\":true}");
        } else {
            Out.append("],\"error\":");
            NbAppendText(Out, QStringLiteral("The rows stopped on the service before their end").toUtf8());
            Out.append('}');
        }
        Sent = true;
        return Sink(std::move(Out), true);
    }
};

// Stops a statement whose rows are no longer wanted and reads what is left.
void NbPgCancel(PGconn *AConn)
{
    if (PGcancel *c = PQgetCancel(AConn)) {
        char err[256];
        PQcancel(c, err, sizeof(err));
        PQfreeCancel(c);
    }
    NbPgDrain(AConn);
}

} // namespace
#endif

#ifdef KV_NB_HAVE_LIBPQ
namespace {

// Whether a statement failed because the connection does not have it (any
// more): it is prepared anew and run once more.
bool NbPgLost(const PGresult *AResult)
{
    const char *state = PQresultErrorField(AResult, PG_DIAG_SQLSTATE);
    return state && std::strcmp(state, "26000") == 0;
}

TNbPgRun NbPgRunOnce(QSqlDatabase &ADb, const QString &AConnection, const QString &ASql,
                     const std::vector<std::pair<QString, QVariant>> &AValues, int ABlockRows, qsizetype APieceBytes,
                     const std::function<bool(QByteArray &&, bool)> &ASink, QString &AError, bool &ALost)
{
    PGconn *conn = NbPgConnection(ADb);
    if (!conn || PQstatus(conn) != CONNECTION_OK)
        return TNbPgRun::NotTaken;
    // Nothing of an earlier statement is left on the connection.
    NbPgDrain(conn);
    TNbPgStatement *st = NbPgStatementOf(conn, AConnection, ASql, AError);
    if (!st)
        return TNbPgRun::Failed;
    if (!st->Taken)
        return TNbPgRun::NotTaken;
    std::vector<QByteArray> keep(st->Params.size());
    std::vector<const char *> values(st->Params.size(), nullptr);
    for (size_t i = 0; i < st->Params.size(); ++i)
        for (const auto &v : AValues)
            if (v.first == st->Params[i])
                values[i] = NbPgParam(v.second, keep[i]);
    const int nParams = int(values.size());
    TNbPgWriter w(*st, ASink, APieceBytes);
    if (ABlockRows > 0 && !st->NoBlock && st->BlockRows != ABlockRows) {
        // The block form: at most one row more than a block, which tells
        // that the statement has more.
        std::vector<QString> params;
        const QByteArray sql = "SELECT * FROM (" + NbPositionalSql(ASql, params).toUtf8() + ") AS kv_block LIMIT "
                               + QByteArray::number(qint64(ABlockRows) + 1);
        const QByteArray name = st->Name + "_b" + QByteArray::number(ABlockRows);
        if (NbPgPrepare(conn, name, sql, AError)) {
            st->BlockName = name;
            st->BlockRows = ABlockRows;
        } else {
            AError.clear();
            st->NoBlock = true;
        }
    }
    if (ABlockRows > 0 && !st->NoBlock) {
        PGresult *r = PQexecPrepared(conn, st->BlockName.constData(), nParams, values.data(), nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            AError = NbPgError(r, conn);
            ALost = NbPgLost(r);
            PQclear(r);
            // Prepared anew the next time (the connection may have lost it).
            st->Stale = true;
            return TNbPgRun::Failed;
        }
        const int rows = PQntuples(r);
        if (rows <= ABlockRows) {
            bool going = true;
            for (int i = 0; i < rows && going; ++i)
                going = w.Row(r, i);
            PQclear(r);
            if (!going)
                return TNbPgRun::Stopped;
            return w.End({}) ? TNbPgRun::Done : TNbPgRun::Stopped;
        }
        // More rows than a block: read again, row by row.
        PQclear(r);
    }
    if (!PQsendQueryPrepared(conn, st->Name.constData(), nParams, values.data(), nullptr, nullptr, 0)) {
        AError = NbPgError(nullptr, conn);
        st->Stale = true;
        return TNbPgRun::Failed;
    }
    PQsetSingleRowMode(conn);
    QString failure;
    bool lost = false;
    for (;;) {
        PGresult *r = PQgetResult(conn);
        if (!r)
            break;
        const ExecStatusType status = PQresultStatus(r);
        if (status == PGRES_SINGLE_TUPLE) {
            const bool going = w.Row(r, 0);
            PQclear(r);
            if (!going) {
                NbPgCancel(conn);
                return TNbPgRun::Stopped;
            }
            continue;
        }
        if (status != PGRES_TUPLES_OK && failure.isEmpty()) {
            failure = NbPgError(r, conn);
            lost = NbPgLost(r);
        }
        PQclear(r);
    }
    if (!failure.isEmpty()) {
        AError = failure;
        if (!w.Sent) {
            ALost = lost;
            st->Stale = true;
            return TNbPgRun::Failed;
        }
        w.End(failure);
        return TNbPgRun::Stopped;
    }
    return w.End({}) ? TNbPgRun::Done : TNbPgRun::Stopped;
}

} // namespace
#endif

TNbPgRun NbPgStreamRows(QSqlDatabase &ADb, const QString &AConnection, const QString &ASql,
                        const std::vector<std::pair<QString, QVariant>> &AValues, int ABlockRows, qsizetype APieceBytes,
                        const std::function<bool(QByteArray &&, bool)> &ASink, QString &AError)
{
#ifdef KV_NB_HAVE_LIBPQ
    bool lost = false;
    const TNbPgRun run = NbPgRunOnce(ADb, AConnection, ASql, AValues, ABlockRows, APieceBytes, ASink, AError, lost);
    if (run != TNbPgRun::Failed || !lost)
        return run;
    AError.clear();
    return NbPgRunOnce(ADb, AConnection, ASql, AValues, ABlockRows, APieceBytes, ASink, AError, lost);
#else
    Q_UNUSED(ADb);
    Q_UNUSED(AConnection);
    Q_UNUSED(ASql);
    Q_UNUSED(AValues);
    Q_UNUSED(ABlockRows);
    Q_UNUSED(APieceBytes);
    Q_UNUSED(ASink);
    Q_UNUSED(AError);
    return TNbPgRun::NotTaken;
#endif
}
