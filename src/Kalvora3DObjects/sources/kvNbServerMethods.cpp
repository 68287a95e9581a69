/*
 * Talks to the cloud data service in JSON over HTTP POST and turns its answers into objects,
 * datasets or byte streams. post() carries the requests: it runs a local event loop around a
 * socket kept between requests and feeds what arrives to a TNbHttpAnswer. Connect() fetches the
 * session token that Call(), FetchRows(), CallStream() and CallStreamTo() require, and
 * Disconnect() gives it up. Rows are either converted from a complete JSON object or parsed by
 * TNbRowsReader while they arrive, both through the same field and value helpers. The proxies at
 * the end pair a server method's name with its positional parameters.
 */
#include "kvNbServerMethods.h"

#include "dataset/kvClientDataSet.h"
#include "kvLog.h"
#include "kvSignalConnect.h"
#include "kvNbHttpAnswer.h"

#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Turns a bound value into JSON by its stored type: null and invalid become JSON null, numbers and
// booleans keep their kind, and a QVariantList becomes an array by recursion, so its elements
// follow the same rules. Any other type goes as the text QVariant::toString() makes of it.
QJsonValue NbBindValue(const QVariant &AValue)
{
    if (AValue.isNull() || !AValue.isValid())
        return QJsonValue::Null;
    switch (AValue.typeId()) {
    case QMetaType::Bool: return AValue.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt: return double(AValue.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: return AValue.toDouble();
    case QMetaType::QVariantList: {
        // A list of values (editions, datasets): one array.
        QJsonArray list;
        for (const QVariant &v : AValue.toList())
            list.append(NbBindValue(v));
        return list;
    }
    default: return AValue.toString();
    }
}

// The names are compared exactly, upper and lower case included. An unknown or missing type name
// gives a text field, so a column of a new kind still arrives as readable text.
TFieldType NbFieldType(const QString &AType)
{
    if (AType == QLatin1String("integer"))
        return TFieldType::ftInteger;
    if (AType == QLatin1String("largeint"))
        return TFieldType::ftLargeint;
    if (AType == QLatin1String("float"))
        return TFieldType::ftFloat;
    if (AType == QLatin1String("boolean"))
        return TFieldType::ftBoolean;
    if (AType == QLatin1String("datetime"))
        return TFieldType::ftDateTime;
    return TFieldType::ftWideString;
}

} // namespace

bool NbIsLoopbackHost(const QString &AHost)
{
    const QString h = AHost.trimmed().toLower();
    if (h == QLatin1String("localhost"))
        return true;
    QHostAddress a;
    return a.setAddress(h) && a.isLoopback();
}

TNbConnection::TNbConnection() = default;

TNbConnection::~TNbConnection()
{
    dropSocket();
}

// Closes the kept socket, if there is one; calling it again does nothing.
void TNbConnection::dropSocket()
{
    if (!FSocket)
        return;
    // A socket belongs to the thread that made it (which closes it when it deletes it).
    if (FSocket->thread() == QThread::currentThread()) {
        // abort() closes at once and throws away what was still to be sent, so nothing here waits
        // for the service.
        FSocket->abort();
        FSocket.reset();
    } else {
        // release() takes the socket out of the unique_ptr, which would otherwise delete it on the
        // wrong thread. The deletion is left to the event loop of the owning thread.
        FSocket.release()->deleteLater();
    }
}

// Gives the kept socket when it can carry the next request, else a new one that is not connected
// yet. AReused tells post() which of the two it got, and so whether it has to connect first. The
// connection keeps the ownership.
QSslSocket *TNbConnection::socketFor(bool ATls, bool &AReused)
{
    // Every condition has to hold. Unread bytes would be taken for the start of the next answer,
    // and a socket of another thread cannot be driven by the event loop of this one.
    AReused = FSocket && FSocket->thread() == QThread::currentThread() && FSocketTls == ATls && FSocketHost == FHost
              && FSocketPort == FPort && FSocket->state() == QAbstractSocket::ConnectedState
              && FSocket->bytesAvailable() == 0;
    if (AReused)
        return FSocket.get();
    dropSocket();
    FSocket = std::make_unique<QSslSocket>();
    // Noted for the comparison above when the next request comes.
    FSocketTls = ATls;
    FSocketHost = FHost;
    FSocketPort = FPort;
    return FSocket.get();
}

// Sends one request and waits for its answer while events go on running, so code of the caller may
// come back into this object meanwhile. Returns the body of a complete 200 answer, which is empty
// when ASink took the bytes. Anything else raises ENbTransportError, with the HTTP status when the
// service gave one. An AMaxBytes of 0 sets no limit on the body.
QByteArray TNbConnection::post(const QString &APath, const QJsonObject &ABody, bool AWithSession, qint64 AMaxBytes,
                               QByteArray *AContentType, const std::function<void(const char *, qsizetype)> &ASink,
                               const std::function<void(const TNbHttpAnswer &)> &ABegin)
{
    // Plain HTTP is used on loopback alone, and there too only while TLS is not forced.
    const bool tls = FForceTls || !NbIsLoopbackHost(FHost);
    const QByteArray body = QJsonDocument(ABody).toJson(QJsonDocument::Compact);
    // An IPv6 address needs brackets to keep its colons apart from the port's: "::1" with port
    // 8080 becomes "[::1]:8080".
    const QByteArray host = FHost.contains(QLatin1Char(':')) ? '[' + FHost.toUtf8() + ']' : FHost.toUtf8();
    QByteArray request;
    request.reserve(body.size() + 256);
    request += "POST /nb/v1" + APath.toUtf8() + " HTTP/1.1\r\nHost: " + host + ':' + QByteArray::number(FPort)
               + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    // A login has no token yet and is sent without this header.
    if (AWithSession)
        request += "X-Nb-Session: " + FToken.toUtf8() + "\r\n";
    request += "\r\n";
    request += body;
    // While the answer comes, timers of the caller run in the loop below;
    // they see the connection busy.
    struct TBusy
    {
        // The count falls in the destructor, so it is also put right when post() leaves by an
        // exception.
        int &Count;
        explicit TBusy(int &C) : Count(C) { ++Count; }
        ~TBusy() { --Count; }
    };
    // A request made while another waits for its answer (from a timer or a
    // window of the caller) goes over a connection of its own.
    const bool nested = FBusy > 0;
    // Raised only after nested was read; the other way round every request would see itself
    // waiting and count as nested.
    TBusy busy(FBusy);
    // A second round comes only when a kept connection turned out to be closed before a byte of
    // the answer arrived. A failure on a new connection, or a time-out, is raised after the first.
    for (int attempt = 0;; ++attempt) {
        bool reused = false;
        std::unique_ptr<QSslSocket> own;
        if (nested)
            own = std::make_unique<QSslSocket>();
        QSslSocket *socket = nested ? own.get() : socketFor(tls, reused);
        // Made anew for each round, so nothing of a failed attempt gets into the next answer.
        TNbHttpAnswer answer;
        answer.Sink = &ASink;
        answer.Begin = &ABegin;
        answer.MaxBytes = AMaxBytes;
        QString failure, sinkError;
        bool closed = false;
        {
            // The loop is also the context object of the connections below. When the block ends it
            // is destroyed and they go with it; otherwise a kept socket would later call lambdas
            // whose captured locals are gone.
            QEventLoop loop;
            // No byte for the time-out (connecting, sending or receiving) ends the request.
            QTimer idle;
            // The timer is started again with each piece sent or received, so it limits silence
            // and not the length of a transfer: a download of several minutes goes on as long as
            // bytes keep coming.
            idle.setSingleShot(true);
            idle.setInterval(FTimeoutMs);
            auto stop = [&] {
                idle.stop();
                loop.quit();
            };
            // A sink that lets events run (a progress form) may see the
            // socket's end signals while a piece is being fed: they are
            // taken once that piece is done.
            bool feeding = false, endPending = false;
            // Declared ahead of take because the two call each other: take runs an ending that was
            // put off, and ending first takes what is left in the socket.
            std::function<void()> ending;
            // Reads what the socket has and feeds it to the parser. A call that comes while a
            // piece is still being fed returns at once, since a piece fed in the middle of another
            // would mix up the parser's state; the outer call's loop picks up the new bytes.
            auto take = [&] {
                if (feeding)
                    return;
                feeding = true;
                try {
                    while (socket->bytesAvailable() > 0 && answer.State != TNbHttpAnswer::TState::Done
                           && !answer.TooLarge) {
                        char piece[65536];
                        // Room() keeps the reads small while the header comes, so an endless
                        // header line is noticed after one byte too many. In the body the 65536
                        // bytes of the buffer are the limit.
                        const qint64 n = socket->read(piece, std::min<qint64>(sizeof(piece), answer.Room()));
                        if (n <= 0)
                            break;
                        answer.feed(piece, qsizetype(n));
                    }
                } catch (const ENbTransportError &e) {
                    // Kept as text and raised again after the loop, because Qt does not support
                    // exceptions passing through its signal delivery.
                    LogCaught(QStringLiteral("TNbConnection"), QStringLiteral("answer refused: ") + e.Message());
                    sinkError = e.Message();
                }
                feeding = false;
                // The connection ended while the piece was being fed. The flag is cleared first,
                // then ending() calls take once more, which can run now that feeding is false.
                if (endPending) {
                    endPending = false;
                    ending();
                    return;
                }
                // The answer is settled: complete, too large or refused. Waiting on would only run
                // into the time-out, as a kept connection stays open after its answer.
                if (!sinkError.isEmpty() || answer.TooLarge || answer.State == TNbHttpAnswer::TState::Done) {
                    stop();
                    return;
                }
                idle.start();
            };
            QObject::connect(socket, &QIODevice::readyRead, &loop, take);
            // A large request that is still going out counts as progress too.
            QObject::connect(socket, &QIODevice::bytesWritten, &loop, [&] { idle.start(); });
            // The order matters: the bytes still in the socket are read before ended() declares a
            // body without a length complete. Turned round, the state would be Done already and
            // the last bytes would be lost.
            ending = [&] {
                closed = true;
                take();
                answer.ended();
                stop();
            };
            KvConnectSignal(socket, "disconnected()", &loop, [&] {
                if (feeding)
                    endPending = true;
                else
                    ending();
            });
            // One broken connection may raise both this signal and disconnected(), so ending() can
            // run twice; the second run finds nothing more to read. The first error text is kept,
            // as it is nearest to the cause.
            KvConnectSignal(socket, "errorOccurred(QAbstractSocket::SocketError)", &loop, [&] {
                if (failure.isEmpty())
                    failure = socket->errorString();
                if (feeding)
                    endPending = true;
                else
                    ending();
            });
            // closed stays false here, so a request that timed out is not sent again: the service
            // may have received it and be working on it.
            QObject::connect(&idle, &QTimer::timeout, &loop, [&] {
                failure = QStringLiteral("no answer within %1 ms").arg(FTimeoutMs);
                stop();
            });
            if (reused) {
                // A kept socket is connected, and encrypted if need be, so the request can go out
                // at once.
                socket->write(request);
            } else {
                // Requests and answers are small and go one after the other: no waiting for more to send.
                KvConnectSignal(socket, "connected()", &loop,
                                [&] { socket->setSocketOption(QAbstractSocket::LowDelayOption, 1); });
                if (tls) {
                    // The certificates of FCaFile are added to the default ones and do not replace
                    // them, so hosts with an ordinary certificate still work.
                    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
                    if (!FCaFile.isEmpty()) {
                        QList<QSslCertificate> cas = ssl.caCertificates();
                        cas += QSslCertificate::fromPath(FCaFile);
                        ssl.setCaCertificates(cas);
                    }
                    socket->setSslConfiguration(ssl);
                    // The request waits for encrypted(), when the TLS handshake is over, and not
                    // just for the connection.
                    KvConnectSignal(socket, "encrypted()", &loop, [&] { socket->write(request); });
                    socket->connectToHostEncrypted(FHost, quint16(FPort));
                } else {
                    KvConnectSignal(socket, "connected()", &loop, [&] { socket->write(request); });
                    socket->connectToHost(FHost, quint16(FPort));
                }
            }
            // Started before the loop, so the time for connecting and for the TLS handshake is
            // limited as well.
            idle.start();
            loop.exec();
            // The loop ended without a result and without an error text of the socket, so a text
            // is made here for the messages below.
            if (answer.State != TNbHttpAnswer::TState::Done && !answer.TooLarge && sinkError.isEmpty()
                && failure.isEmpty())
                failure = closed ? QStringLiteral("the connection was closed") : QStringLiteral("no answer");
        }
        // Read before the socket may be dropped. The connection is kept only after a complete
        // answer that did not ask for closing; after anything else, late bytes of this answer
        // could turn up in front of the next one. A nested request's own socket is not touched
        // here, it goes at the end of the round.
        const bool done = answer.State == TNbHttpAnswer::TState::Done;
        if (!nested && (!done || answer.Close || closed))
            dropSocket();
        // A connection kept from before that the service had closed: once more on a new one.
        if (reused && closed && !answer.Any && attempt == 0)
            continue;
        if (answer.TooLarge)
            throw ENbTransportError(
                QStringLiteral("The answer of the service is larger than the %1 bytes allowed").arg(AMaxBytes));
        // A refusal by the parser or the sink comes before the status checks, since it names the
        // real cause; the answer it stopped would otherwise be reported as broken off.
        if (!sinkError.isEmpty())
            throw ENbTransportError(sinkError);
        const int status = answer.Status;
        // An answer cut off on the way is a failure, never a short answer.
        if (status == 200 && !done)
            throw ENbTransportError(
                QStringLiteral("The answer of the service at %1:%2 broke off: %3").arg(FHost).arg(FPort).arg(failure));
        if (AContentType)
            *AContentType = answer.ContentType;
        // Status 0 means that no status line came: the connection was refused, broke, or timed
        // out.
        if (status == 0)
            throw ENbTransportError(
                QStringLiteral("The service at %1:%2 does not answer: %3").arg(FHost).arg(FPort).arg(failure));
        // The service explains a failure as a JSON object with an "error" text. A body that is no
        // such object gives an empty text, and then the HTTP status stands in the message. The
        // status goes along in the exception, so a caller can tell the cases apart.
        if (status != 200) {
            const QString msg = QJsonDocument::fromJson(answer.Body).object().value(QStringLiteral("error")).toString();
            throw ENbTransportError(msg.isEmpty() ? QStringLiteral("The service answered HTTP %1").arg(status) : msg,
                                    status);
        }
        return answer.Body;
    }
}

// Opens a session at the service. When it raises, there is no token, and the calls that need one
// refuse to run until a later Connect() succeeds.
void TNbConnection::Connect(const QString &AHost, int APort, const QString &AUser, const QString &APassword,
                            int ATimeoutMs)
{
    // Comes first, while FHost, FPort and FToken still belong to the old session; after the
    // assignments below the log-off would go to the new address.
    Disconnect();
    // (A request still waiting keeps its connection; it is not used for another address.)
    if (FBusy == 0)
        dropSocket();
    FHost = AHost.trimmed();
    FPort = APort;
    // A time-out of zero or less stands for 60 seconds.
    FTimeoutMs = ATimeoutMs > 0 ? ATimeoutMs : 60000;
    QJsonObject body{{QStringLiteral("user"), AUser}, {QStringLiteral("password"), APassword}};
    // The answer to a login is small, so it may have 1 << 20 = 1048576 bytes at most. Text that is
    // no JSON object gives an empty object, and with it the empty token refused below.
    const QJsonObject r =
        QJsonDocument::fromJson(post(QStringLiteral("/session"), body, false, 1 << 20, nullptr)).object();
    FToken = r.value(QStringLiteral("token")).toString();
    if (FToken.isEmpty())
        throw ENbTransportError(QStringLiteral("The service gave no session"));
}

// Ends the session at the service if there is one. A failure is logged and not raised, so logging
// off works with the service gone and cannot stop the destructor's or Connect()'s caller from
// going on.
void TNbConnection::Disconnect()
{
    if (FToken.isEmpty())
        return;
    try {
        post(QStringLiteral("/session/end"), {}, true, 1 << 20, nullptr);
    } catch (const ENbTransportError &e) {
        LogCaught(QStringLiteral("TNbConnection"), QStringLiteral("log-off: ") + e.Message());
    }
    // Cleared after the request, which still sends the token, and also when that request failed.
    FToken.clear();
}

// Calls a method of a server class and gives its answer as an object. The parameters go by
// position and the bound values by name, for instance {"params": [...], "bind": {"id": 7}};
// without bound values "bind" is left out. An answer that is no JSON object comes back as an empty
// one.
QJsonObject TNbConnection::Call(const QString &AServerClass, const QString &AMethod, const QJsonArray &AParams,
                                const QVariantMap &ABind)
{
    if (FToken.isEmpty())
        throw ENbTransportError(QStringLiteral("Not logged in to the cloud data service"));
    QJsonObject body{{QStringLiteral("params"), AParams}};
    if (!ABind.isEmpty()) {
        QJsonObject bind;
        for (auto it = ABind.cbegin(); it != ABind.cend(); ++it)
            bind.insert(it.key(), NbBindValue(it.value()));
        body.insert(QStringLiteral("bind"), bind);
    }
    return QJsonDocument::fromJson(
               post(QLatin1Char('/') + AServerClass + QLatin1Char('/') + AMethod, body, true, 1LL << 30, nullptr))
        .object();
}

namespace {

// A whole number of the answer, refused outside [ALow, AHigh).
double NbWhole(double AValue, bool AIsNumber, const QString &AField, double ALow, double AHigh, const char *AKind)
{
    // The upper end is exclusive because 2^63 - 1 has no double of its own, while 2^31 and 2^63
    // do. For an integer field 2147483647 passes, 2147483648 is out of range, and 1.5 fails as its
    // floor is 1. Checking here keeps the cast of the result within its type; casting a double
    // beyond the range is undefined in C++.
    if (!AIsNumber || !std::isfinite(AValue) || std::floor(AValue) != AValue || AValue < ALow || AValue >= AHigh)
        throw ENbTransportError(
            QStringLiteral("The service's answer holds %1 in the %2 field \"%3\", which "
                           "is no whole number of that range")
                .arg(AIsNumber ? QString::number(AValue, 'g', 17) : QStringLiteral("a value that is no number"),
                     QString::fromLatin1(AKind), AField.left(60)));
    return AValue;
}

// A whole number of the answer given exactly (as its digits) into its field
// of a number type; a value outside an integer field's range is refused.
void NbSetWhole(TClientDataSet &AData, int AField, TFieldType AType, qint64 AValue, const QString &AName)
{
    switch (AType) {
    // The digits were read as 64 bits, so a value such as 3000000000 gets this far and has to be
    // stopped before the cast to int.
    case TFieldType::ftInteger:
        if (AValue < std::numeric_limits<int>::min() || AValue > std::numeric_limits<int>::max())
            throw ENbTransportError(QStringLiteral("The service's answer holds %1 in the integer field \"%2\", which "
                                                   "is no whole number of that range")
                                        .arg(AValue)
                                        .arg(AName.left(60)));
        AData.SetAsInteger(AField, int(AValue));
        break;
    case TFieldType::ftLargeint: AData.SetAsLargeInt(AField, AValue); break;
    default: AData.SetAsFloat(AField, double(AValue)); break;
    }
}

// A number of the answer into its field (of a number type).
void NbSetNumber(TClientDataSet &AData, int AField, TFieldType AType, double AValue, bool AIsNumber,
                 const QString &AName)
{
    switch (AType) {
    case TFieldType::ftInteger:
        AData.SetAsInteger(AField, int(NbWhole(AValue, AIsNumber, AName, -2147483648.0, 2147483648.0, "integer")));
        break;
    // The lowest double let through is -9223372036854774784, the neighbour of -2^63 towards zero;
    // doubles of that size lie 1024 apart.
    case TFieldType::ftLargeint:
        // -2^63 itself comes as its digits (NbSetWhole): as a double it stands
        // as much for a text below the range.
        AData.SetAsLargeInt(AField,
                            qint64(NbWhole(AValue, AIsNumber, AName, std::nextafter(-9223372036854775808.0, 0.0),
                                           9223372036854775808.0, "largeint")));
        break;
    default: AData.SetAsFloat(AField, AValue); break;
    }
}

void NbSetValue(TClientDataSet &AData, int AField, TFieldType AType, const QJsonValue &AValue, const QString &AName)
{
    // A null is not set, so the field stays as Append() left it.
    if (AValue.isNull())
        return;
    switch (AType) {
    case TFieldType::ftInteger:
    case TFieldType::ftLargeint: {
        // A whole number of the JSON is kept as its 64 bits (beyond 2^53 a
        // double would round it).
        const QVariant exact = AValue.toVariant();
        // toVariant() gives a LongLong for a number held as a 64-bit integer. A string or another
        // value that is no number arrives in the other branch as NaN with isDouble() false, and is
        // refused there with a message naming the field.
        if (exact.typeId() == QMetaType::LongLong)
            NbSetWhole(AData, AField, AType, exact.toLongLong(), AName);
        else
            NbSetNumber(AData, AField, AType, AValue.toDouble(std::nan("")), AValue.isDouble(), AName);
        break;
    }
    case TFieldType::ftFloat: AData.SetAsFloat(AField, AValue.toDouble()); break;
    case TFieldType::ftBoolean: AData.SetAsBoolean(AField, AValue.toBool()); break;
    case TFieldType::ftDateTime:
        // The text is ISO 8601, with or without milliseconds. One that cannot be read gives an
        // invalid QDateTime.
        AData.SetAsDateTime(AField, QDateTime::fromString(AValue.toString(), Qt::ISODateWithMs));
        break;
    default: AData.SetAsString(AField, AValue.toString()); break;
    }
}

// Creates the columns of an empty dataset from the answer's "fields". ATypes and ANames are filled
// in the same order, so the index of a value in its row is at once the index of its field, type
// and name; the row readers rely on this.
void NbDefineFields(TClientDataSet &AData, const QJsonArray &AFields, std::vector<int> &ATypes, QStringList &ANames)
{
    // Defined at once: an answer may have thousands of fields.
    TFieldDefs defs;
    defs.reserve(size_t(AFields.size()));
    ATypes.reserve(size_t(AFields.size()));
    ANames.reserve(AFields.size());
    for (const QJsonValue &f : AFields) {
        const QJsonObject o = f.toObject();
        const TFieldType type = NbFieldType(o.value(QStringLiteral("type")).toString());
        ATypes.push_back(int(type));
        ANames << o.value(QStringLiteral("name")).toString();
        defs.push_back({ANames.back(), type, 0, false});
    }
    // The definitions have to be set before CreateDataSet(), which makes the dataset from them.
    AData.SetFieldDefs(defs);
    AData.CreateDataSet();
}

} // namespace

// Builds a dataset from an answer that is already complete in memory. The caller owns it, and it
// stands on its first row. Without "rows" it is empty but has its fields.
std::unique_ptr<TClientDataSet> NbRowsOfReply(const QJsonObject &AReply)
{
    auto ds = std::make_unique<TClientDataSet>();
    std::vector<int> types;
    QStringList names;
    NbDefineFields(*ds, AReply.value(QStringLiteral("fields")).toArray(), types, names);
    const QJsonArray rows = AReply.value(QStringLiteral("rows")).toArray();
    for (const QJsonValue &rowValue : rows) {
        const QJsonArray row = rowValue.toArray();
        ds->Append();
        // With three fields, a row of two values leaves the third field empty, and a fourth value
        // is ignored.
        for (int i = 0; i < row.size() && i < int(types.size()); ++i)
            NbSetValue(*ds, i, TFieldType(types[size_t(i)]), row[i], names.at(i));
        ds->Post();
    }
    // Appending leaves the cursor on the last row; readers expect to start at the first.
    ds->First();
    return ds;
}

// Parses an ISO date and remembers it, as the conversion is slow next to comparing a number.
// "2021-03-04T05:06:07.089" becomes the key 20210304050607089: 17 digits, which fit into 64 bits,
// so two different texts of this shape cannot share a key.
QDateTime TNbDateCache::Get(const char *AText, qsizetype ALength)
{
    // The usual text packed into one number (its digits in turn) is the key.
    static const char Shape[] = "dddd-dd-ddTdd:dd:dd.ddd";
    qint64 key = 0;
    bool usual = ALength == qsizetype(sizeof(Shape) - 1);
    for (qsizetype i = 0; usual && i < ALength; ++i) {
        const char c = AText[i];
        // A 'd' of the shape asks for a digit, which is added to the key; any other character has
        // to match itself. One mismatch ends the loop, and the key is not used then.
        if (Shape[i] == 'd') {
            usual = c >= '0' && c <= '9';
            key = key * 10 + (c - '0');
        } else {
            usual = c == Shape[i];
        }
    }
    // A text of another shape, without milliseconds or with a time zone, is converted each time
    // and not remembered.
    if (!usual)
        return QDateTime::fromString(QString::fromUtf8(AText, ALength), Qt::ISODateWithMs);
    // The rows of one well often share their dates.
    if (FHasLast && key == FLastKey)
        return FLast;
    const auto it = FDates.constFind(key);
    if (it != FDates.constEnd()) {
        FLast = *it;
    } else {
        // A full cache is emptied as a whole, which bounds its memory without keeping an order of
        // use; dates still wanted are simply converted once more.
        if (FDates.size() >= MaxDates)
            FDates.clear();
        FLast = QDateTime::fromString(QString::fromLatin1(AText, ALength), Qt::ISODateWithMs);
        FDates.insert(key, FLast);
    }
    FLastKey = key;
    FHasLast = true;
    return FLast;
}

// A cache passed in is only referred to and has to outlive the reader. It lets dates found in one
// answer serve the next; without one the reader uses its own.
TNbRowsReader::TNbRowsReader(TNbDateCache *ADates) : FDates(ADates ? ADates : &FOwnDates) {}
TNbRowsReader::~TNbRowsReader() = default;

void TNbRowsReader::malformed() const
{
    throw ENbTransportError(QStringLiteral("The service's answer is no table of rows"));
}

void TNbRowsReader::skipSpace()
{
    while (FPos < FBuf.size()) {
        const char c = FBuf.at(FPos);
        if (c != ' ' && c != '\n' && c != '\r' && c != '\t')
            return;
        ++FPos;
    }
}

// Finds the end of the JSON value at APos without converting it: the position just past it, or -1
// when the bytes so far do not show it. Brackets are counted by depth, and those inside strings
// are passed over.
qsizetype TNbRowsReader::valueEnd(qsizetype APos) const
{
    const char *p = FBuf.constData();
    const qsizetype n = FBuf.size();
    int depth = 0;
    for (qsizetype i = APos; i < n; ++i) {
        const char c = p[i];
        if (c == '"') {
            // A backslash takes the next character with it, so an escaped quote does not end the
            // string.
            for (++i; i < n && p[i] != '"'; ++i)
                if (p[i] == '\\')
                    ++i;
            if (i >= n)
                return -1;
            if (depth == 0)
                return i + 1;
        } else if (c == '[' || c == '{') {
            ++depth;
        } else if (c == ']' || c == '}') {
            // In "true}" the brace belongs to the object around the value, so the value ends
            // before it.
            if (depth == 0)
                return i; // end of a scalar
            if (--depth == 0)
                return i + 1;
        } else if (depth == 0 && (c == ',' || c == ' ' || c == '\n' || c == '\r' || c == '\t')) {
            return i; // end of a scalar
        }
    }
    // A number at the very end of the buffer is not finished either: "12" may go on as "123" in
    // the next piece.
    return -1;
}

// Creates the dataset from the "fields" value. It is accepted once: a second one would invalidate
// the rows already stored.
void TNbRowsReader::takeFields(const QByteArray &AJson)
{
    const QJsonDocument doc = QJsonDocument::fromJson(AJson);
    if (!doc.isArray() || FData)
        malformed();
    FData = std::make_unique<TClientDataSet>();
    NbDefineFields(*FData, doc.array(), FTypes, FNames);
    // One remembered text per column, none of them set yet.
    FLastTexts.assign(FTypes.size(), TLastText());
}

// Reads one row in two passes and returns the position behind its ']', or nullptr when the row is
// not all there. The first pass only notes where the values begin and end; the dataset is touched
// after that. A row cut off by the end of a piece therefore leaves no half record and can be read
// again from its '['.
const char *TNbRowsReader::takeRow(const char *ABegin, const char *AEnd)
{
    if (!FData)
        throw ENbTransportError(QStringLiteral("The service's answer gives rows before their fields"));
    const char *p = ABegin + 1; // past '['
    const char *const end = AEnd;
    auto space = [&] {
        while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t'))
            ++p;
    };
    // From a string's opening quote to past its closing one; false when the
    // bytes so far end inside it.
    auto passString = [&] {
        for (++p; p < end; ++p) {
            if (*p == '"') {
                ++p;
                return true;
            }
            // The character after the backslash is skipped. When the backslash is the last byte,
            // its partner has yet to come.
            if (*p == '\\' && ++p == end)
                return false;
        }
        return false;
    };
    // Where each value begins and ends, up to the row's ']'; the bytes so
    // far may end before it.
    FSpans.clear();
    space();
    if (p >= end)
        return nullptr;
    if (*p == ']') {
        ++p;
    } else {
        for (;;) {
            const char *v = p;
            if (*p == '"') {
                if (!passString())
                    return nullptr;
            } else if (*p == '[' || *p == '{') {
                // A nested value is passed as a whole up to its matching bracket, with strings
                // stepped over so that brackets inside them do not count.
                int depth = 0;
                while (p < end) {
                    if (*p == '"') {
                        if (!passString())
                            return nullptr;
                        continue;
                    }
                    if (*p == '[' || *p == '{') {
                        ++depth;
                    } else if ((*p == ']' || *p == '}') && --depth == 0) {
                        ++p;
                        break;
                    }
                    ++p;
                }
                if (depth != 0)
                    return nullptr;
            } else {
                // A number or a word runs up to a comma, a bracket or white space. If the bytes
                // end first, the check after space() sends the row back to wait.
                while (p < end && *p != ',' && *p != ']' && *p != ' ' && *p != '\n' && *p != '\r' && *p != '\t')
                    ++p;
            }
            // The spans point into FBuf and hold only until the buffer changes; they are used up
            // before this call returns.
            FSpans.emplace_back(v, p);
            space();
            if (p >= end)
                return nullptr;
            if (*p == ']') {
                ++p;
                break;
            }
            if (*p != ',')
                malformed();
            ++p;
            space();
            if (p >= end)
                return nullptr;
        }
    }
    // From here on the row is known to be complete, so Append() has its matching Post() unless a
    // value is refused.
    TClientDataSet &d = *FData;
    d.Append();
    const int fields = int(FTypes.size());
    // Values beyond the defined fields are ignored, and fields without a value stay empty.
    const int values = std::min(fields, int(FSpans.size()));
    for (int i = 0; i < values; ++i) {
        const char *v = FSpans[size_t(i)].first;
        const char *ve = FSpans[size_t(i)].second;
        if (ve > v) {
            const auto type = TFieldType(FTypes[size_t(i)]);
            const bool text = *v == '"';
            // Without a backslash the bytes between the quotes are the text itself in UTF-8 and
            // need no JSON decoding. The last byte of the span is the closing quote, so a search
            // that ends there found none.
            const bool plainText = text && std::find(v + 1, ve - 1, '\\') == ve - 1;
            if (ve - v == 4 && std::memcmp(v, "null", 4) == 0) {
                // stays empty
            } else if (!text && (*v == '-' || (*v >= '0' && *v <= '9'))
                       && (type == TFieldType::ftFloat || type == TFieldType::ftInteger
                           || type == TFieldType::ftLargeint)) {
                // A whole number as its digits, exactly (a double would round
                // one beyond 2^53 and take 2^63 - 1 for 2^63); any other
                // number, and one beyond 64 bits, as a double.
                qint64 whole = 0;
                bool exact = false;
                if (type != TFieldType::ftFloat) {
                    // from_chars reads straight from the buffer: it needs no terminating zero and
                    // does not depend on the locale. For "1.5" it stops at the point, so ptr is
                    // not ve and the number is read as a double below; "42" is taken whole.
                    const auto w = std::from_chars(v, ve, whole);
                    exact = w.ec == std::errc() && w.ptr == ve;
                }
                if (exact) {
                    NbSetWhole(d, i, type, whole, FNames.at(i));
                } else {
                    double x = 0;
                    const auto r = std::from_chars(v, ve, x);
                    // A number with something left over, such as "12x", is refused and not cut to
                    // 12.
                    if (r.ec != std::errc() || r.ptr != ve)
                        malformed();
                    NbSetNumber(d, i, type, x, true, FNames.at(i));
                }
            } else if (type == TFieldType::ftBoolean && ve - v == 4 && std::memcmp(v, "true", 4) == 0) {
                d.SetAsBoolean(i, true);
            } else if (type == TFieldType::ftBoolean && ve - v == 5 && std::memcmp(v, "false", 5) == 0) {
                d.SetAsBoolean(i, false);
            } else if (plainText && type == TFieldType::ftWideString) {
                // A text as the row before had it (a well's number on each of
                // its layers, a symbol) shares that row's string.
                TLastText &last = FLastTexts[size_t(i)];
                // The span includes both quotes, hence minus 2.
                const qsizetype n = ve - v - 2;
                // The raw bytes are compared, so a repeated text costs neither a conversion nor a
                // new string. Set tells an empty text seen before from a column without one so
                // far.
                if (!last.Set || last.Utf8.size() != n || std::memcmp(last.Utf8.constData(), v + 1, size_t(n)) != 0) {
                    last.Utf8 = QByteArray(v + 1, n);
                    last.Text = QString::fromUtf8(v + 1, n);
                    last.Set = true;
                }
                d.SetAsString(i, last.Text);
            } else if (plainText && type == TFieldType::ftDateTime) {
                d.SetAsDateTime(i, FDates->Get(v + 1, ve - v - 2));
            } else {
                // Anything else as the whole answer's values are read.
                const QJsonDocument one =
                    QJsonDocument::fromJson(QByteArray("[") + QByteArray(v, ve - v) + QByteArray("]"));
                if (!one.isArray() || one.array().size() != 1)
                    malformed();
                NbSetValue(d, i, type, one.array().at(0), FNames.at(i));
            }
        }
    }
    d.Post();
    return p;
}

// Moves the parser on by one token. True means progress, false that more bytes are needed, and in
// that case FPos stays at the start of the unfinished value so that it can be tried again.
// Anything that breaks the expected form raises.
bool TNbRowsReader::step()
{
    skipSpace();
    if (FPos >= FBuf.size())
        return false;
    const char c = FBuf.at(FPos);
    switch (FState) {
    case TState::Open:
        if (c != '{')
            malformed();
        ++FPos;
        FState = TState::Key;
        return true;
    case TState::Key: {
        if (c == '}') {
            ++FPos;
            FState = TState::Done;
            return true;
        }
        if (c != '"')
            malformed();
        const qsizetype e = valueEnd(FPos);
        if (e < 0)
            return false;
        // Wrapped in brackets like a single value, to have escapes in the key decoded by Qt.
        FKey = QJsonDocument::fromJson("[" + FBuf.mid(FPos, e - FPos) + "]").array().at(0).toString();
        FPos = e;
        FState = TState::Colon;
        return true;
    }
    case TState::Colon:
        if (c != ':')
            malformed();
        ++FPos;
        FState = TState::Value;
        return true;
    case TState::Value: {
        // The rows are the one value not gathered as a whole: the parser steps into the array and
        // takes it row by row, so memory for the answer's text does not grow with their number.
        if (FKey == QLatin1String("rows")) {
            if (c != '[')
                malformed();
            ++FPos;
            FState = TState::Rows;
            return true;
        }
        const qsizetype e = valueEnd(FPos);
        if (e < 0)
            return false;
        // Any other value is cut out complete. A key that is not known is passed over, so the
        // service may add entries to its answer.
        const QByteArray value = FBuf.mid(FPos, e - FPos);
        FPos = e;
        if (FKey == QLatin1String("fields"))
            takeFields(value);
        else if (FKey == QLatin1String("complete"))
            FComplete = value == "true";
        else if (FKey == QLatin1String("error"))
            FError = QJsonDocument::fromJson("[" + value + "]").array().at(0).toString();
        FState = TState::AfterValue;
        return true;
    }
    // c was read before the step, so the position may move on before it is judged.
    case TState::AfterValue:
        ++FPos;
        if (c == ',')
            FState = TState::Key;
        else if (c == '}')
            FState = TState::Done;
        else
            malformed();
        return true;
    case TState::Rows:
    case TState::AfterRow:
        // Accepted before the first row too, which is how an empty list of rows ends.
        if (c == ']') {
            ++FPos;
            FState = TState::AfterValue;
            return true;
        }
        // Between two rows exactly one comma is expected; the state then goes back to Rows for the
        // next '['.
        if (FState == TState::AfterRow) {
            if (c != ',')
                malformed();
            ++FPos;
            FState = TState::Rows;
            return true;
        }
        if (c != '[') {
            malformed();
        } else {
            // The pointers are taken anew for each row, because Feed() changes the buffer between
            // pieces. The position behind the row is turned back into an index for the same
            // reason.
            const char *e = takeRow(FBuf.constData() + FPos, FBuf.constData() + FBuf.size());
            if (!e)
                return false;
            FPos = e - FBuf.constData();
            FState = TState::AfterRow;
        }
        return true;
    // Only white space may follow the closing brace.
    case TState::Done: malformed();
    }
    return false;
}

// Takes the next piece and reads as many whole tokens and rows as it completes. It raises as soon
// as the text turns out to be malformed, not only at the end.
void TNbRowsReader::Feed(const char *AData, qsizetype ASize)
{
    // What is read goes; what is left of a row waits for the next piece.
    if (FPos > 0) {
        FBuf.remove(0, FPos);
        FPos = 0;
    }
    FBuf.append(AData, ASize);
    // A value or a row that did not end in the bytes so far is looked at
    // again once they have doubled: however small the pieces come, each byte
    // is read a few times at most (the fields of a wide answer are one value
    // of hundreds of KB).
    if (FBuf.size() < FRetryAt)
        return;
    while (step()) {}
    // If 300 bytes of an unfinished value are left, the next try comes when the buffer holds 600.
    // With nothing left this is 0 and the next piece is read at once. The count starts at FPos
    // because the next call removes the bytes before it.
    FRetryAt = 2 * (FBuf.size() - FPos);
}

// Ends the reading and hands the dataset over, standing on its first row; the reader has none
// afterwards. It has to be called even when Feed() raised nothing, as bytes held back by FRetryAt
// are read here and a truncated answer is noticed here.
std::unique_ptr<TClientDataSet> TNbRowsReader::Finish()
{
    // What waited for more bytes is all there is.
    while (step()) {}
    skipSpace();
    // An error text inside the answer comes first: the service can still send one after some rows,
    // when the status 200 has long gone out, and it says more than a missing end.
    if (!FError.isEmpty())
        throw ENbTransportError(FError);
    if (FState != TState::Done || FPos != FBuf.size())
        throw ENbTransportError(QStringLiteral("The service's answer broke off before its end"));
    // A well-formed object without "fields" has no table to give.
    if (!FData)
        malformed();
    FData->First();
    return std::move(FData);
}

// Sends an empty parameter list and parses the rows inside the sink while post() is still
// receiving. An ENbTransportError raised by the reader ends the transfer and is raised again by
// post(), so Finish() runs only after a complete answer.
std::unique_ptr<TClientDataSet> TNbConnection::FetchRows(const QString &AServerClass)
{
    if (FToken.isEmpty())
        throw ENbTransportError(QStringLiteral("Not logged in to the cloud data service"));
    // Read as the rows arrive: no more of the answer's text is held than a piece.
    TNbRowsReader reader(&FDates);
    post(QLatin1Char('/') + AServerClass + QStringLiteral("/DatasetProvider"),
         QJsonObject{{QStringLiteral("params"), QJsonArray()}}, true, 1LL << 30, nullptr,
         [&reader](const char *AData, qsizetype ASize) { reader.Feed(AData, ASize); });
    return reader.Finish();
}

// Returns the whole stream in memory and its length in ASize. The content type decides: any answer
// that is no octet stream counts as "nothing selected" and gives an empty array with size 0, not
// an exception.
QByteArray TNbConnection::CallStream(const QString &AServerClass, const QString &AMethod, const QJsonArray &AParams,
                                     qint64 AMaxBytes, qint64 &ASize)
{
    if (FToken.isEmpty())
        throw ENbTransportError(QStringLiteral("Not logged in to the cloud data service"));
    QByteArray type;
    const QByteArray body = post(QLatin1Char('/') + AServerClass + QLatin1Char('/') + AMethod,
                                 QJsonObject{{QStringLiteral("params"), AParams}}, true, AMaxBytes, &type);
    if (!type.startsWith("application/octet-stream")) {
        ASize = 0;
        return {}; // nothing selected: no stream
    }
    ASize = body.size();
    return body;
}

// Like CallStream(), but the bytes go to ASink as they come, so a large stream need not fit into
// memory. ABegin gets the announced length before the first byte. When the transfer fails midway
// ASink has had part of the data already, so the caller has to discard it on an exception.
bool TNbConnection::CallStreamTo(const QString &AServerClass, const QString &AMethod, const QJsonArray &AParams,
                                 qint64 AMaxBytes, const std::function<void(qint64 ASize)> &ABegin,
                                 const std::function<void(const char *, qsizetype)> &ASink)
{
    if (FToken.isEmpty())
        throw ENbTransportError(QStringLiteral("Not logged in to the cloud data service"));
    // Only the body of a stream goes on; any other answer (no stream) is kept here.
    bool stream = false;
    // Runs when the headers are in, so the flag is settled before the sink sees a byte. A chunked
    // answer has no total length and reports -1, as does one that runs up to the end of the
    // connection.
    const std::function<void(const TNbHttpAnswer &)> begin = [&](const TNbHttpAnswer &AAnswer) {
        stream = AAnswer.ContentType.startsWith("application/octet-stream");
        if (stream && ABegin)
            ABegin(AAnswer.Chunked ? -1 : AAnswer.Left);
    };
    // A 200 answer of another type is read to its end and its bytes are dropped, which leaves the
    // connection fit for the next request.
    const std::function<void(const char *, qsizetype)> sink = [&](const char *AData, qsizetype ASize) {
        if (stream)
            ASink(AData, ASize);
    };
    QByteArray type;
    post(QLatin1Char('/') + AServerClass + QLatin1Char('/') + AMethod, QJsonObject{{QStringLiteral("params"), AParams}},
         true, AMaxBytes, &type, sink, begin);
    // False means that the service answered but had no stream to give; ASink and ABegin were not
    // called then.
    return stream && type.startsWith("application/octet-stream");
}

// ---------------------------------------------------------------- proxies

bool TNbServerMethodsDBXClient::OpenSource(const QString &AClientID, const QString &ADataType, const QString &ADataName,
                                           int ADataVersion)
{
    // The parameters have no names on the way, so their order is part of the agreement with the
    // service; the same goes for the proxies below.
    return callBool(QStringLiteral("OpenSource"), {AClientID, ADataType, ADataName, ADataVersion});
}

bool TNbServerMethodsDBXClient::PrepareQuery(const QString &AClientID, const QString &ASQL, int AQueryType,
                                             const QVariantMap &ABind)
{
    // The statement and its values travel apart: ABind is handed over separately and not written
    // into the text of ASQL.
    return callBool(QStringLiteral("PrepareQuery"), {AClientID, ASQL, AQueryType}, ABind);
}

QString TNbServerMethodsDBXClient::GetTableOrFieldNames(const QString &AClientID, const QString &ADataType,
                                                        const QString &ADataName, int ADataVersion,
                                                        const QString &ATableName)
{
    return callText(QStringLiteral("GetTableOrFieldNames"),
                    {AClientID, ADataType, ADataName, ADataVersion, ATableName});
}

bool TNbServerMethodsADOClient::OpenSource(const QString &AClientID, const QString &ADataType, const QString &ADataName,
                                           int ADataVersion, int AQueryType)
{
    // The remote name differs from the local one here, and the query type is sent along as a fifth
    // parameter.
    return callBool(QStringLiteral("OpenSource_VersionMSSQL_TOC"),
                    {AClientID, ADataType, ADataName, ADataVersion, AQueryType});
}

bool TNbServerMethodsADOClient::PrepareQuery(const QString &AClientID, const QString &ASQL, int AQueryType,
                                             const QVariantMap &ABind)
{
    return callBool(QStringLiteral("PrepareQuery"), {AClientID, ASQL, AQueryType}, ABind);
}

QString TNbServerMethodsADOClient::GetTableOrFieldNames(const QString &AClientID, const QString &ADataType,
                                                        const QString &ADataName, int ADataVersion,
                                                        const QString &ATableName)
{
    return callText(QStringLiteral("GetTableOrFieldNames"),
                    {AClientID, ADataType, ADataName, ADataVersion, ATableName});
}

bool TNbServerMethodsNbClient::OpenSource(const QString &AClientID, const QString &ADataType, const QString &ADataName,
                                          int ADataVersion, int AQueryType)
{
    return callBool(QStringLiteral("OpenSource"), {AClientID, ADataType, ADataName, ADataVersion, AQueryType});
}

bool TNbServerMethodsNbClient::PrepareQuery(const QString &AClientID, const QString &ASQL, int AQueryType,
                                            const QVariantMap &ABind)
{
    return callBool(QStringLiteral("PrepareQuery"), {AClientID, ASQL, AQueryType}, ABind);
}

bool TNbServerMethodsNbClient::PrepareQueryPortalwVersioning(const QString &AClientID, const QString &ASQL,
                                                             int AQueryType, const QString &AMethodCalling,
                                                             int AVersion, const QVariantMap &ABind)
{
    // The calling method's name and the version follow the usual three parameters; the bound
    // values stay separate.
    return callBool(QStringLiteral("PrepareQueryPortalwVersioning"),
                    {AClientID, ASQL, AQueryType, AMethodCalling, AVersion}, ABind);
}

QString TNbServerMethodsNbClient::GetGridPath(const QString &AClientID, const QString &ADataType,
                                              const QString &ADataName, int ADataVersion, const QString &AGridGUID)
{
    return callText(QStringLiteral("GetGridPath"), {AClientID, ADataType, ADataName, ADataVersion, AGridGUID});
}

bool TNbServerMethodsGRDClient::OpenSource(const QString &AClientID, const QString &ADataType, const QString &ADataName,
                                           int ADataVersion)
{
    return callBool(QStringLiteral("OpenSource"), {AClientID, ADataType, ADataName, ADataVersion});
}

bool TNbServerMethodsGRDClient::OpenSourcePortal(const QString &AClientID, const QString &ADataType,
                                                 const QString &ADataName, int ADataVersion, const QString &AGridPath)
{
    return callBool(QStringLiteral("OpenSourcePortal"), {AClientID, ADataType, ADataName, ADataVersion, AGridPath});
}

// AStreamSize is used both ways: its value on entry is sent as the last parameter, and
// CallStream() then overwrites it with the size received, 0 when there was no grid. The parameter
// list is complete before the call starts, so the two do not meet.
QByteArray TNbServerMethodsGRDClient::GetGrid(const QString &AClientID, double AMinX, double AMaxX, double AMinY,
                                              double AMaxY, qint64 &AStreamSize, qint64 AMaxBytes)
{
    return FConnection->CallStream(FServerClass, QStringLiteral("GetGrid"),
                                   {AClientID, AMinX, AMaxX, AMinY, AMaxY, double(AStreamSize)}, AMaxBytes,
                                   AStreamSize);
}

// Calls the same remote method as GetGrid(), which takes six parameters, so a 0.0 fills the place
// of the stream size. The extent goes in the order minimum X, maximum X, minimum Y, maximum Y.
bool TNbServerMethodsGRDClient::GetGridTo(const QString &AClientID, double AMinX, double AMaxX, double AMinY,
                                          double AMaxY, qint64 AMaxBytes, const std::function<void(qint64)> &ABegin,
                                          const std::function<void(const char *, qsizetype)> &ASink)
{
    return FConnection->CallStreamTo(FServerClass, QStringLiteral("GetGrid"),
                                     {AClientID, AMinX, AMaxX, AMinY, AMaxY, 0.0}, AMaxBytes, ABegin, ASink);
}

bool TNbServerMethodsTOCClient::PrepareQuery(const QString &AClientID, const QString &ASQL, const QVariantMap &ABind)
{
    // Unlike the dataset classes, this one takes no query type.
    return callBool(QStringLiteral("PrepareQuery"), {AClientID, ASQL}, ABind);
}

bool TNbServerMethodsTOCClient::PrepareQueryTOC(const QString &ADataType, const QString &ADataName, int ADataVersion,
                                                bool AFullTOCDataset, const QString &AClientID,
                                                const QString &AUserGUID, int APortalID)
{
    // The client's identifier comes fifth here and not first as in the other calls.
    return callBool(QStringLiteral("PrepareQueryTOC"),
                    {ADataType, ADataName, ADataVersion, AFullTOCDataset, AClientID, AUserGUID, APortalID});
}

QString TNbServerMethodsTOCClient::GetPortalNames(const QString &AClientID)
{
    return callText(QStringLiteral("GetPortalNames"), {AClientID});
}

QString TNbServerMethodsTOCClient::GetPortalsIsPublic(const QString &AClientID)
{
    return callText(QStringLiteral("GetPortalsIsPublic"), {AClientID});
}

QString TNbServerMethodsTOCClient::GetPortalsWithPortalData(const QString &AClientID)
{
    return callText(QStringLiteral("GetPortalsWithPortalData"), {AClientID});
}

QString TNbServerMethodsTOCClient::Login(const QString &AClientID, int APortalID, const QString &AUserName,
                                         const QString &APassword)
{
    // A login to a portal, sent inside the session that Connect() opened; it does not replace the
    // session's token.
    return callText(QStringLiteral("Login"), {AClientID, APortalID, AUserName, APassword});
}

QString TNbServerMethodsTOCClient::GetUserRole(const QString &AClientID, const QString &AUserID, int APortalID)
{
    return callText(QStringLiteral("GetUserRole"), {AClientID, AUserID, APortalID});
}

bool TNbServerMethodsLOGClient::PrepareQuery(const QString &AClientID, const QString &ASQL, const QVariantMap &ABind)
{
    return callBool(QStringLiteral("PrepareQuery"), {AClientID, ASQL}, ABind);
}

void TNbServerMethodsLOGClient::AddLogText(const QString &AClientID, const QString &AText)
{
    // The answer is not looked at.
    call(QStringLiteral("AddLogText"), {AClientID, AText});
}
