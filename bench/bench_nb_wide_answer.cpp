// Reading a wide answer of the cloud data service ("DatasetProvider": the
// fields, then the rows) into a client dataset: one row of 1000, 2000, 4000
// and 10,000 fields of every type, read while it arrives (pieces of 64 KB, as
// from the socket) and whole; against Qt's JSON reader parsing the same bytes
// and reading every value, in the same run. Goal: the time grows with the
// fields, not with their square or cube (a 10,000-field answer in well under
// a second, a few times Qt's parse at most).
#include "dataset/kvClientDataSet.h"
#include "kvNbServerMethods.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cstdio>

namespace {

QByteArray WideAnswer(int AFields)
{
    const char *const types[] = {"string", "integer", "largeint", "float", "boolean", "datetime"};
    QByteArray fields = "{\"fields\":[", row = "[";
    for (int i = 0; i < AFields; ++i) {
        fields += QByteArray(i ? "," : "") + "{\"name\":\"FIELD_" + QByteArray::number(i) + "\",\"type\":\""
                  + types[i % 6] + "\"}";
        QByteArray value;
        switch (i % 6) {
        case 0: value = "\"text " + QByteArray::number(i) + '"'; break;
        case 1: value = QByteArray::number(i); break;
        case 2: value = QByteArray::number(qint64(i) * 1000003); break;
        case 3: value = QByteArray::number(i + 0.5); break;
        case 4: value = i % 4 ? "true" : "false"; break;
        default: value = "\"2024-01-02T03:04:05.006\""; break;
        }
        row += QByteArray(i ? "," : "") + value;
    }
    return fields + "],\"rows\":[" + row + "]],\"complete\":true}";
}

// The best of three runs, in seconds.
template <class F> double Best(F &&ARun)
{
    double best = 1e300;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        ARun();
        best = std::min(best, double(t.nsecsElapsed()) / 1e9);
    }
    return best;
}

} // namespace

int main()
{
    std::printf("%8s %12s %12s %12s %10s\n", "fields", "arriving s", "whole s", "Qt parse s", "ratio");
    bool ok = true;
    for (const int fields : {1000, 2000, 4000, 10000}) {
        const QByteArray answer = WideAnswer(fields);
        int read = 0;
        const double arriving = Best([&] {
            TNbRowsReader reader;
            constexpr qsizetype Piece = 65536;
            for (qsizetype at = 0; at < answer.size(); at += Piece)
                reader.Feed(answer.constData() + at, std::min(Piece, answer.size() - at));
            const std::unique_ptr<TClientDataSet> rows = reader.Finish();
            read = rows->FieldCount();
        });
        ok = ok && read == fields;
        const double whole = Best([&] {
            const std::unique_ptr<TClientDataSet> rows = NbRowsOfReply(QJsonDocument::fromJson(answer).object());
            read = rows->FieldCount();
        });
        ok = ok && read == fields;
        // The peer: Qt's reader of the same text, every value taken.
        double sum = 0;
        const double qt = Best([&] {
            const QJsonObject o = QJsonDocument::fromJson(answer).object();
            for (const QJsonValue &f : o.value(QStringLiteral("fields")).toArray())
                sum += f.toObject().value(QStringLiteral("name")).toString().size();
            for (const QJsonValue &r : o.value(QStringLiteral("rows")).toArray())
                for (const QJsonValue &v : r.toArray())
                    sum += v.isDouble() ? 1 : v.toString().size();
        });
        std::printf("%8d %12.4f %12.4f %12.4f %10.2f\n", fields, arriving, whole, qt, arriving / qt);
        if (sum < 0)
            std::printf("%g\n", sum);
    }
    if (!ok) {
        std::printf("a reader gave another number of fields\n");
        return 1;
    }
    return 0;
}
