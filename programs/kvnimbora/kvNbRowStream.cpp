#include "kvNbRowStream.h"

#include <QDateTime>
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

// Whether two texts of a column's value write the same value: numbers by
// the double they read as, anything else by their text.
bool NbSameValue(TPgKind AKind, const QByteArray &AMine, const QByteArray &AQt)
{
    if (AMine == AQt)
        return true;
    if (AKind != TPgKind::Integer && AKind != TPgKind::Float)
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
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: NbAppendDouble(AOut, double(AValue.toLongLong())); break;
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
