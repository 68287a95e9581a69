#include "kvNbConnection.h"

#include "kvNbRequestHead.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QHash>
#include <QHttpServer>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include <sys/resource.h>

void NbLogLine(const QString &AText)
{
    std::fprintf(stderr, "%s kvnimbora: %s\n", qPrintable(QDateTime::currentDateTimeUtc().toString(Qt::ISODate)),
                 qPrintable(AText));
}

qint64 NbBytesWaiting(const QTcpSocket &ASocket)
{
    qint64 waiting = ASocket.bytesToWrite();
    if (const auto *ssl = qobject_cast<const QSslSocket *>(&ASocket))
        waiting += ssl->encryptedBytesToWrite();
    return waiting;
}

namespace {

// What the connections of one listener hold, shared by their guards.
struct TNbConnectionBook
{
    TNbConnectionLimits Limits;
    int Open = 0;         // connections
    int Unfinished = 0;   // connections whose request is on its way
    qint64 BodyBytes = 0; // of the bodies on their way
    QHash<QString, int> UnfinishedAt;
    // Refusals of connections per address, logged once in a while.
    struct TRefusals
    {
        QElapsedTimer Logged;
        int Since = 0; // refused since the last line
    };
    QHash<QString, TRefusals> Refusals;

    void LogRefusal(const QString &AAddress, const QString &AReason)
    {
        TRefusals &r = Refusals[AAddress];
        if (r.Logged.isValid() && r.Logged.elapsed() < 10000) {
            ++r.Since;
            return;
        }
        NbLogLine(QStringLiteral("a connection from %1 refused: %2%3")
                      .arg(AAddress, AReason,
                           r.Since > 0 ? QStringLiteral(" (and %1 more from there since the last line)").arg(r.Since)
                                       : QString()));
        r.Since = 0;
        r.Logged.start();
        if (Refusals.size() > 10000)
            Refusals.clear();
    }
};

class TNbConnectionGuard;
// The guard of each connection, for the answers that go out later.
QHash<const QTcpSocket *, TNbConnectionGuard *> &NbGuards()
{
    static QHash<const QTcpSocket *, TNbConnectionGuard *> guards;
    return guards;
}
// The bound of the bytes of answers that wait for their readers, in all.
qint64 NbMaxAnswerBytesWaiting = 256LL << 20;

// Watches one connection: refuses a request whose header says it is larger
// than the service takes (before the server reads its body), one whose header
// or body takes longer than its time-out to arrive, and one that comes with
// the one before it (pipelined); and cuts the connection off when an
// answer waits for longer than the send time-out without its reader taking
// any of it. Connected to the socket before the server is, it sees every
// piece of a request first.
class TNbConnectionGuard : public QObject
{
public:
    TNbConnectionGuard(QTcpSocket *ASocket, std::shared_ptr<TNbConnectionBook> ABook)
        : QObject(ASocket),
          FSocket(ASocket),
          FBook(std::move(ABook)),
          FLimits(FBook->Limits),
          FAddress(ASocket->peerAddress().toString())
    {
        NbGuards().insert(ASocket, this);
        ++FBook->Open;
        // No more than the largest request waits unread in the connection.
        ASocket->setReadBufferSize(FLimits.MaxHeaderBytes + FLimits.MaxBodyBytes + 65536);
        connect(ASocket, &QIODevice::readyRead, this, &TNbConnectionGuard::look);
        connect(ASocket, &QIODevice::bytesWritten, this, [this] { ++FProgress; });
        if (auto *ssl = qobject_cast<QSslSocket *>(ASocket))
            connect(ssl, &QSslSocket::encryptedBytesWritten, this, [this] { ++FProgress; });
        FTick.setInterval(1000);
        connect(&FTick, &QTimer::timeout, this, &TNbConnectionGuard::tick);
        FTick.start();
        // A connection past the bounds is refused at once.
        QString full;
        if (FBook->Open > FLimits.MaxConnections)
            full = QStringLiteral("the service holds as many connections as it takes (%1)").arg(FLimits.MaxConnections);
        else if (FBook->Unfinished >= FLimits.MaxUnfinished)
            full = QStringLiteral("%1 requests are on their way already").arg(FBook->Unfinished);
        else if (FBook->UnfinishedAt.value(FAddress) >= FLimits.MaxUnfinishedPerAddress)
            full = QStringLiteral("%1 requests from this address are on their way already")
                       .arg(FBook->UnfinishedAt.value(FAddress));
        if (!full.isEmpty()) {
            FBook->LogRefusal(FAddress, full);
            refuse(503, "Service Unavailable",
                   QStringLiteral("The service takes no more connections now: try again in a minute"), false, true);
            return;
        }
        // A connection waits for its first request from its start.
        setUnfinished(true);
    }

    ~TNbConnectionGuard() override
    {
        setUnfinished(false);
        --FBook->Open;
        NbGuards().remove(FSocket);
    }

    // An answer goes out after its route has returned.
    void answerLater() { ++FAnswersLater; }
    void answered()
    {
        if (FAnswersLater > 0)
            --FAnswersLater;
        if (FAnswersLater == 0 && FNextRefused)
            refuseNext();
    }

private:
    void setUnfinished(bool AUnfinished)
    {
        if (AUnfinished == FUnfinished)
            return;
        FUnfinished = AUnfinished;
        const int step = AUnfinished ? 1 : -1;
        FBook->Unfinished += step;
        int &at = FBook->UnfinishedAt[FAddress];
        at += step;
        if (at <= 0)
            FBook->UnfinishedAt.remove(FAddress);
        FInBody = false;
        FSince.start();
        FBook->BodyBytes -= FBodyBytes;
        FBodyBytes = 0;
    }

    void look()
    {
        if (FRefused || FHolding) {
            if (FSocket->isTransactionStarted())
                FSocket->rollbackTransaction();
            FSocket->skip(FSocket->bytesAvailable());
            return;
        }
        // The request being read, from its start: the server reads a request
        // within a transaction of the socket, which keeps what it has read
        // until the request is whole. Rolled back for a look at its start,
        // the transaction is then taken up where it was.
        qint64 readAhead = -1;
        if (FSocket->isTransactionStarted()) {
            const qint64 unread = FSocket->bytesAvailable();
            FSocket->rollbackTransaction();
            readAhead = FSocket->bytesAvailable() - unread;
        }
        const qint64 fromStart = FSocket->bytesAvailable();
        const QByteArray head = FSocket->peek(std::min(fromStart, FLimits.MaxHeaderBytes + 2));
        auto takeUp = [&] {
            if (readAhead >= 0) {
                FSocket->startTransaction();
                if (readAhead > 0)
                    FSocket->skip(readAhead);
            }
        };
        if (head.isEmpty()) {
            takeUp();
            return;
        }
        // The first byte of a request starts the time its header has.
        setUnfinished(true);
        const TNbRequestHead h = NbReadHead(head, FLimits.MaxBodyBytes);
        if (!h.Whole) {
            takeUp();
            if (head.size() > FLimits.MaxHeaderBytes)
                refuse(431, "Request Header Fields Too Large",
                       QStringLiteral("The request's header is larger than the service takes (%1 bytes at most)")
                           .arg(FLimits.MaxHeaderBytes));
            return;
        }
        // The reader stops at the largest body: a longer one is TooLarge.
        if (h.BadLength || h.Chunked || h.TooLarge) {
            takeUp();
            if (h.BadLength)
                refuse(400, "Bad Request", QStringLiteral("The request's Content-Length is not one whole number"));
            else if (h.TooLarge)
                refuse(
                    413, "Payload Too Large",
                    QStringLiteral("The request's body of %1 bytes is larger than the service takes (%2 bytes at most)")
                        .arg(QString::fromLatin1(h.LengthText.left(40)))
                        .arg(FLimits.MaxBodyBytes));
            else
                refuse(411, "Length Required",
                       QStringLiteral("The service takes a request's body only with its Content-Length"));
            return;
        }
        const qint64 whole = h.HeadBytes + h.BodyBytes;
        if (fromStart < whole) {
            // The body is on its way: from the end of the header on, it has
            // its own time.
            if (!FInBody) {
                // The bodies on their way are bounded in all.
                if (FBook->BodyBytes + h.BodyBytes > FLimits.MaxBodyBytesOnTheWay) {
                    takeUp();
                    FBook->LogRefusal(
                        FAddress,
                        QStringLiteral("%1 bytes of request bodies are on their way already").arg(FBook->BodyBytes));
                    refuse(503, "Service Unavailable",
                           QStringLiteral("The service takes no more requests now: try again in a minute"), false,
                           true);
                    return;
                }
                FInBody = true;
                FSince.start();
                FBodyBytes = h.BodyBytes;
                FBook->BodyBytes += FBodyBytes;
            }
            takeUp();
            return;
        }
        // The request is whole: the server reads it now. Bytes after it are
        // a next request sent before this one is answered: the server is
        // given this one alone, and the next is refused once this one's
        // answer has gone out.
        setUnfinished(false);
        if (fromStart > whole) {
            const QByteArray all = FSocket->readAll();
            for (qint64 i = whole - 1; i >= 0; --i)
                FSocket->ungetChar(all[i]);
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (!FHolding && !FRefused)
                        holdNext();
                },
                Qt::QueuedConnection);
        }
        takeUp();
    }

    // Takes the server off the connection: what the client sends now is
    // dropped, and the next request is refused once the answer before it has
    // gone out.
    void holdNext()
    {
        FHolding = true;
        FNextRefused = true;
        QObject::disconnect(FSocket, &QIODevice::readyRead, nullptr, nullptr);
        connect(FSocket, &QIODevice::readyRead, this, &TNbConnectionGuard::look);
        if (FSocket->isTransactionStarted())
            FSocket->rollbackTransaction();
        FSocket->skip(FSocket->bytesAvailable());
        setUnfinished(false);
        if (FAnswersLater == 0)
            refuseNext();
    }

    void refuseNext()
    {
        FNextRefused = false;
        refuse(400, "Bad Request",
               QStringLiteral("The service answers one request at a time on a connection: a request is sent once the "
                              "answer to the one before has come"),
               true, true);
    }

    // Answers the request with AStatus and closes the connection (at once,
    // or a little later so that a client that is still sending reads the
    // answer first); nothing more of it reaches the server, and what the
    // client still sends is dropped as it arrives.
    void refuse(int AStatus, const char *AReason, const QString &AText, bool ALog = true, bool ANow = false)
    {
        if (FRefused)
            return;
        FRefused = true;
        setUnfinished(false);
        QObject::disconnect(FSocket, &QIODevice::readyRead, nullptr, nullptr);
        connect(FSocket, &QIODevice::readyRead, this, &TNbConnectionGuard::look);
        if (FSocket->isTransactionStarted())
            FSocket->rollbackTransaction();
        FSocket->skip(FSocket->bytesAvailable());
        const QByteArray body =
            QJsonDocument(QJsonObject{{QStringLiteral("error"), AText}}).toJson(QJsonDocument::Compact);
        FSocket->write("HTTP/1.1 " + QByteArray::number(AStatus) + ' ' + AReason
                       + "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size())
                       + "\r\nConnection: close\r\n\r\n" + body);
        if (ALog)
            NbLogLine(QStringLiteral("a request from %1 refused (%2): %3").arg(FAddress).arg(AStatus).arg(AText));
        if (ANow)
            FSocket->disconnectFromHost();
        else
            QTimer::singleShot(5000, this, [this] { FSocket->disconnectFromHost(); });
    }

    void tick()
    {
        if (FUnfinished && !FRefused) {
            const int limit = FInBody ? FLimits.BodyTimeoutSeconds : FLimits.HeaderTimeoutSeconds;
            if (FSince.elapsed() >= qint64(limit) * 1000) {
                refuse(408, "Request Timeout",
                       (FInBody ? QStringLiteral("The request's body did not arrive within %1 s")
                                : QStringLiteral("The request's header did not arrive within %1 s"))
                           .arg(limit),
                       true, true);
                return;
            }
        }
        if (NbBytesWaiting(*FSocket) == 0 || FProgress != FProgressSeen) {
            FProgressSeen = FProgress;
            FStalled.invalidate();
            return;
        }
        if (!FStalled.isValid()) {
            FStalled.start();
            return;
        }
        if (FStalled.elapsed() < qint64(FLimits.SendTimeoutSeconds) * 1000)
            return;
        NbLogLine(QStringLiteral("the reader at %1 took nothing of its answer for %2 s: its connection is cut off")
                      .arg(FAddress)
                      .arg(FLimits.SendTimeoutSeconds));
        FTick.stop();
        FSocket->abort();
    }

    QTcpSocket *FSocket;
    std::shared_ptr<TNbConnectionBook> FBook;
    TNbConnectionLimits FLimits;
    QString FAddress;
    bool FRefused = false;
    // A request came before the answer to the one before: the server reads
    // no more of the connection, and the request is refused once the answer
    // has gone out.
    bool FHolding = false, FNextRefused = false;
    int FAnswersLater = 0;
    // The request on its way (or the first one awaited) and since when: its
    // header, or its body once the header is whole.
    bool FUnfinished = false, FInBody = false;
    qint64 FBodyBytes = 0; // counted among the bodies on their way
    QElapsedTimer FSince;
    QTimer FTick;
    quint64 FProgress = 0, FProgressSeen = 0;
    QElapsedTimer FStalled;
};

// A listening server whose connections are watched from their start.
template <class TServer> class TNbGuardedServer : public TServer
{
public:
    explicit TNbGuardedServer(const TNbConnectionLimits &ALimits) : FBook(std::make_shared<TNbConnectionBook>())
    {
        FBook->Limits = ALimits;
    }
    QTcpSocket *nextPendingConnection() override
    {
        QTcpSocket *socket = TServer::nextPendingConnection();
        if (socket)
            new TNbConnectionGuard(socket, FBook);
        return socket;
    }

private:
    std::shared_ptr<TNbConnectionBook> FBook;
};

} // namespace

bool NbAnswerFits(qint64 ABytes)
{
    qint64 waiting = 0;
    for (auto it = NbGuards().cbegin(); it != NbGuards().cend(); ++it)
        waiting += NbBytesWaiting(*it.key());
    return waiting + ABytes <= NbMaxAnswerBytesWaiting && (ABytes > 0 || waiting < NbMaxAnswerBytesWaiting);
}

TNbReply::TNbReply(QHttpServerResponder &&AResponder)
    : FResponder(std::make_unique<QHttpServerResponder>(std::move(AResponder))), FSocket(FResponder->socket())
{
    if (FSocket)
        if (TNbConnectionGuard *g = NbGuards().value(FSocket.data()))
            g->answerLater();
}

TNbReply::~TNbReply()
{
    Done();
}

bool TNbReply::Send(const QHttpServerResponse &AResponse)
{
    if (!FSocket || FSocket->state() != QAbstractSocket::ConnectedState) {
        if (!FDone)
            NbLogLine(QStringLiteral("a client left before its answer was written: the answer is dropped"));
        Done();
        return false;
    }
    AResponse.write(std::move(*FResponder));
    Done();
    return true;
}

void TNbReply::Done()
{
    if (FDone)
        return;
    FDone = true;
    // The connections live on the service's thread: an answer let go on a
    // worker tells its connection there.
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [socket = FSocket] {
                if (socket)
                    if (TNbConnectionGuard *g = NbGuards().value(socket.data()))
                        g->answered();
            },
            Qt::QueuedConnection);
        return;
    }
    if (FSocket)
        if (TNbConnectionGuard *g = NbGuards().value(FSocket.data()))
            g->answered();
}

quint16 NbListen(QHttpServer &AServer, const QHostAddress &AAddress, quint16 APort, const QSslConfiguration *ATls,
                 const TNbConnectionLimits &ALimits, QString &AError)
{
    // The connections stay below the descriptors the process may open; the
    // databases, the workers' connections and the files keep some of them.
    TNbConnectionLimits limits = ALimits;
    constexpr int NbReservedDescriptors = 256;
    int mostOpen = 1 << 20;
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY)
        mostOpen = int(std::min<rlim_t>(files.rlim_cur, rlim_t(1) << 20));
    const int below = std::max(16, mostOpen - NbReservedDescriptors);
    limits.MaxConnections = limits.MaxConnections > 0 ? std::min(limits.MaxConnections, below) : below;
    limits.MaxUnfinished = std::clamp(limits.MaxUnfinished, 1, limits.MaxConnections);
    limits.MaxUnfinishedPerAddress = std::clamp(limits.MaxUnfinishedPerAddress, 1, limits.MaxUnfinished);
    NbMaxAnswerBytesWaiting = std::max<qint64>(1, limits.MaxAnswerBytesWaiting);
    QTcpServer *server = nullptr;
    if (ATls) {
        auto *tls = new TNbGuardedServer<QSslServer>(limits);
        tls->setSslConfiguration(*ATls);
        server = tls;
    } else {
        server = new TNbGuardedServer<QTcpServer>(limits);
    }
    if (!server->listen(AAddress, APort)) {
        AError = server->errorString();
        delete server;
        return 0;
    }
    const quint16 port = server->serverPort();
    AServer.bind(server);
    return port;
}
