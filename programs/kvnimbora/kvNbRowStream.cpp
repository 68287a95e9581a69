#include "kvNbRowStream.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <charconv>
#include <cmath>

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

bool NbStreamRows(QSqlQuery &AQuery, qsizetype APieceBytes, const std::function<bool(QByteArray &&)> &ASink,
                  QString &AError)
{
    const QSqlRecord rec = AQuery.record();
    const int n = rec.count();
    QByteArray out;
    out.reserve(APieceBytes + 4096);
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
    while (AQuery.next()) {
        out.append(first ? "\n[" : ",\n[");
        first = false;
        for (int i = 0; i < n; ++i) {
            if (i > 0)
                out.append(',');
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
        if (out.size() >= APieceBytes) {
            if (!ASink(std::move(out)))
                return false;
            out = QByteArray();
            out.reserve(APieceBytes + 4096);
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
    return ASink(std::move(out)) && whole;
}
