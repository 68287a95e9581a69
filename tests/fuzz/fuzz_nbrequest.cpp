// Requests to the cloud data service (JSON bodies): the first byte picks what
// takes the body, the rest is the body. 'p': the numbers among a method's
// parameters and the values of a statement (the second byte picks it); 'g': a
// grid cut by the box of GetGrid; 's': a stored password turned back. A
// refusal is the service's way to turn bad input down.
#include "FuzzSupport.h"
#include "kvNbRequests.h"
#include "kvNbStatements.h"

#include <QCryptographicHash>
#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *AData, std::size_t ASize)
{
    if (ASize < 2)
        return 0;
    fuzz::Folder();
    const QByteArray body(reinterpret_cast<const char *>(AData + 2), static_cast<qsizetype>(ASize - 2));
    const QJsonObject request = QJsonDocument::fromJson(body).object();
    const QJsonArray params = request.value(QStringLiteral("params")).toArray();
    const QJsonObject bind = request.value(QStringLiteral("bind")).toObject();
    auto refused = [](auto &&ARun) {
        try {
            ARun();
        } catch (const TNbRefusal &) {
        }
    };
    switch (AData[0]) {
    case 'p': {
        for (int i = 0; i < 8; ++i) {
            refused([&] { (void)NbParamInt(params, i, QStringLiteral("value")); });
            refused([&] { (void)NbParamNumber(params, i, QStringLiteral("value")); });
            (void)NbParamText(params, i);
        }
        const std::vector<TNbStatement> &all = NbStatements();
        const TNbStatement &st = all[AData[1] % all.size()];
        if (st.Sql.isEmpty())
            break; // composed against a database's catalogue
        const QJsonObject own{{QStringLiteral("nbuser"), QStringLiteral("u")},
                              {QStringLiteral("nbadmin"), false},
                              {QStringLiteral("nbportals"), QJsonArray{7, 8}}};
        refused([&] {
            const auto values = NbBindValues(st, bind, AData[1] & 1 ? 100 : 0,
                                             st.Params.contains(QStringLiteral("nbuser")) ? own : QJsonObject());
            for (const auto &v : values)
                (void)v.second.toString();
        });
        break;
    }
    case 'g': {
        // A 5 x 4 grid with a blank node.
        double values[20];
        for (int k = 0; k < 20; ++k)
            values[k] = k == 7 ? 1.70141e38 : k * 0.5;
        refused([&] {
            (void)NbGridText(values, 5, 4, 100.0, 200.0, 10.0, 20.0, NbParamNumber(params, 1, QStringLiteral("x")),
                             NbParamNumber(params, 2, QStringLiteral("x")),
                             NbParamNumber(params, 3, QStringLiteral("y")),
                             NbParamNumber(params, 4, QStringLiteral("y")));
        });
        // The same box without the service's check of its numbers.
        refused([&] {
            (void)NbGridText(values, 5, 4, 100.0, 200.0, 10.0, 20.0, params.at(1).toDouble(), params.at(2).toDouble(),
                             params.at(3).toDouble(), params.at(4).toDouble());
        });
        break;
    }
    case 's': {
        const QByteArray key = QCryptographicHash::hash("fuzz key", QCryptographicHash::Sha256);
        QString clear;
        (void)NbUnprotectSecret(key, QString::fromUtf8(body), clear);
        break;
    }
    default: break;
    }
    return 0;
}
