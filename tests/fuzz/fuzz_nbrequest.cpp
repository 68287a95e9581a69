// Requests to the cloud data service (JSON bodies): the first byte picks what
// takes the body, the rest is the body. 'p': the numbers among a method's
// parameters and the values of a statement (the second byte picks it); 'g': a
// grid cut by the box of GetGrid; 's': a stored password turned back; 'h':
// the header of a request (from the second byte on) as the connections read
// it, its Content-Length checked against a reading of its own. A refusal is
// the service's way to turn bad input down.
#include "FuzzSupport.h"
#include "kvNbRequestHead.h"
#include "kvNbRequests.h"
#include "kvNbStatements.h"

#include <QCryptographicHash>
#include <QJsonDocument>

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

namespace {

// The Content-Length of a request header as text: 'b' (not one whole number
// of digits, or more than one), 'l' (larger than AMax), 'n' (none) or 'o'
// (ABytes holds its value); 'p' while the header has not ended.
char HeadVerdict(const std::string &AHead, qint64 AMax, qint64 &ABytes)
{
    ABytes = 0;
    std::size_t pos = AHead.find_first_not_of("\r\n");
    if (pos == std::string::npos)
        return 'p';
    bool first = true;
    int lengths = 0;
    std::string value;
    for (;;) {
        const std::size_t end = AHead.find('\n', pos);
        if (end == std::string::npos)
            return 'p';
        std::string line = AHead.substr(pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            break;
        if (first) {
            first = false;
            continue;
        }
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        auto trim = [](std::string AText) {
            const char *space = " \t\r\n\v\f";
            const std::size_t a = AText.find_first_not_of(space);
            if (a == std::string::npos)
                return std::string();
            return AText.substr(a, AText.find_last_not_of(space) - a + 1);
        };
        std::string name = trim(line.substr(0, colon));
        for (char &c : name)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        if (name == "content-length") {
            ++lengths;
            value = trim(line.substr(colon + 1));
        }
    }
    if (lengths == 0)
        return 'n';
    if (lengths > 1 || value.empty() || value.find_first_not_of("0123456789") != std::string::npos)
        return 'b';
    const std::size_t digits = value.find_first_not_of('0');
    const std::string number = digits == std::string::npos ? std::string("0") : value.substr(digits);
    const std::string max = std::to_string(AMax);
    if (number.size() > max.size() || (number.size() == max.size() && number > max))
        return 'l';
    ABytes = std::stoll(number);
    return 'o';
}

} // namespace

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
    case 'h': {
        const QByteArray head(reinterpret_cast<const char *>(AData + 1), static_cast<qsizetype>(ASize - 1));
        for (const qint64 max : {qint64(1) << 20, std::numeric_limits<qint64>::max(), qint64(0)}) {
            const TNbRequestHead h = NbReadHead(head, max);
            qint64 bytes = 0;
            const char verdict = HeadVerdict(head.toStdString(), max, bytes);
            const char got = !h.Whole      ? 'p'
                             : h.BadLength ? 'b'
                             : h.TooLarge  ? 'l'
                                           : (verdict == 'n' && h.BodyBytes == 0 ? 'n' : 'o');
            if (got != verdict || (got == 'o' && h.BodyBytes != bytes) || h.BodyBytes < 0 || h.BodyBytes > max
                || (h.Whole && (h.HeadBytes <= 0 || h.HeadBytes > head.size()))) {
                std::fprintf(stderr, "the header's Content-Length read as %c (%lld), not %c (%lld), at most %lld\n",
                             got, static_cast<long long>(h.BodyBytes), verdict, static_cast<long long>(bytes),
                             static_cast<long long>(max));
                std::abort();
            }
        }
        break;
    }
    default: break;
    }
    return 0;
}
