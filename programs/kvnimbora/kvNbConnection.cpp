#include "kvNbConnection.h"

#include "kvNbRequestHead.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QHttpServer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>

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

// Watches one connection: refuses a request whose header says it is larger
// than the service takes (before the server reads its body), and cuts the
// connection off when an answer waits for longer than the send time-out
// without its reader taking any of it. Connected to the socket before the
// server is, it sees every piece of a request first.
class TNbConnectionGuard : public QObject
{
public:
    TNbConnectionGuard(QTcpSocket *ASocket, const TNbConnectionLimits &ALimits)
        : QObject(ASocket), FSocket(ASocket), FLimits(ALimits)
    {
        // No more than the largest request waits unread in the connection.
        ASocket->setReadBufferSize(ALimits.MaxHeaderBytes + ALimits.MaxBodyBytes + 65536);
        connect(ASocket, &QIODevice::readyRead, this, &TNbConnectionGuard::look);
        connect(ASocket, &QIODevice::bytesWritten, this, [this] { ++FProgress; });
        if (auto *ssl = qobject_cast<QSslSocket *>(ASocket))
            connect(ssl, &QSslSocket::encryptedBytesWritten, this, [this] { ++FProgress; });
        FTick.setInterval(1000);
        connect(&FTick, &QTimer::timeout, this, &TNbConnectionGuard::tick);
        FTick.start();
    }

private:
    void look()
    {
        if (FRefused) {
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
        const QByteArray head = FSocket->peek(std::min(FSocket->bytesAvailable(), FLimits.MaxHeaderBytes + 2));
        if (readAhead >= 0) {
            FSocket->startTransaction();
            if (readAhead > 0)
                FSocket->skip(readAhead);
        }
        const TNbRequestHead h = NbReadHead(head, FLimits.MaxBodyBytes);
        if (!h.Whole) {
            if (head.size() > FLimits.MaxHeaderBytes)
                refuse(431, "Request Header Fields Too Large",
                       QStringLiteral("The request's header is larger than the service takes (%1 bytes at most)")
                           .arg(FLimits.MaxHeaderBytes));
            return;
        }
        if (h.BadLength)
            refuse(400, "Bad Request", QStringLiteral("The request's Content-Length is not one whole number"));
        else if (h.TooLarge)
            refuse(413, "Payload Too Large",
                   QStringLiteral("The request's body of %1 bytes is larger than the service takes (%2 bytes at most)")
                       .arg(QString::fromLatin1(h.LengthText.left(40)))
                       .arg(FLimits.MaxBodyBytes));
        else if (h.Chunked)
            refuse(411, "Length Required",
                   QStringLiteral("The service takes a request's body only with its Content-Length"));
        else if (h.BodyBytes > FLimits.MaxBodyBytes)
            refuse(413, "Payload Too Large",
                   QStringLiteral("The request's body of %1 bytes is larger than the service takes (%2 bytes at most)")
                       .arg(h.BodyBytes)
                       .arg(FLimits.MaxBodyBytes));
    }

    // Answers the request with AStatus and closes the connection; nothing
    // more of it reaches the server, and what the client still sends is
    // dropped as it arrives.
    void refuse(int AStatus, const char *AReason, const QString &AText)
    {
        FRefused = true;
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
        NbLogLine(QStringLiteral("a request from %1 refused (%2): %3")
                      .arg(FSocket->peerAddress().toString())
                      .arg(AStatus)
                      .arg(AText));
        // Closed a little later: a client that is still sending reads the
        // answer first.
        QTimer::singleShot(5000, this, [this] { FSocket->disconnectFromHost(); });
    }

    void tick()
    {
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
                      .arg(FSocket->peerAddress().toString())
                      .arg(FLimits.SendTimeoutSeconds));
        FTick.stop();
        FSocket->abort();
    }

    QTcpSocket *FSocket;
    TNbConnectionLimits FLimits;
    bool FRefused = false;
    QTimer FTick;
    quint64 FProgress = 0, FProgressSeen = 0;
    QElapsedTimer FStalled;
};

// A listening server whose connections are watched from their start.
template <class TServer> class TNbGuardedServer : public TServer
{
public:
    explicit TNbGuardedServer(const TNbConnectionLimits &ALimits) : FLimits(ALimits) {}
    QTcpSocket *nextPendingConnection() override
    {
        QTcpSocket *socket = TServer::nextPendingConnection();
        if (socket)
            new TNbConnectionGuard(socket, FLimits);
        return socket;
    }

private:
    TNbConnectionLimits FLimits;
};

} // namespace

quint16 NbListen(QHttpServer &AServer, const QHostAddress &AAddress, quint16 APort, const QSslConfiguration *ATls,
                 const TNbConnectionLimits &ALimits, QString &AError)
{
    QTcpServer *server = nullptr;
    if (ATls) {
        auto *tls = new TNbGuardedServer<QSslServer>(ALimits);
        tls->setSslConfiguration(*ATls);
        server = tls;
    } else {
        server = new TNbGuardedServer<QTcpServer>(ALimits);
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
