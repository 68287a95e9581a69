#pragma once
// The connections of the service, below its routes: the header of every
// request is looked at before its body is read, so that a body larger than
// the protocol's largest request is refused from its Content-Length and never
// held; a request's header and body have a time to arrive, and the
// connections whose request is still on its way are bounded, per address and
// in all, as are the connections in all (below the descriptors the process
// may open): one past them is refused at once. A connection answers one
// request at a time: a request that comes with the one before it
// (pipelined) is refused once the answer to that one has gone out. A reader that takes nothing of an answer
// waiting for it is cut off after a while, so that it holds neither the
// answer's memory nor a worker that writes it.
#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QTcpSocket>

#include <memory>

class QHostAddress;
class QHttpServer;
class QHttpServerResponder;
class QHttpServerResponse;
class QSslConfiguration;

struct TNbConnectionLimits
{
    // The largest request body the protocol has (a bind of 10000 numbers is
    // some 170 KB), and the largest header.
    qint64 MaxBodyBytes = 1 << 20;
    qint64 MaxHeaderBytes = 64 * 1024;
    // Seconds an answer may wait without the reader taking any of it.
    int SendTimeoutSeconds = 60;
    // Seconds a request's header may take to arrive (from the connection's
    // start, or from the first byte of a later request on it), and its body
    // after its header.
    int HeaderTimeoutSeconds = 5;
    int BodyTimeoutSeconds = 30;
    // Connections whose request is still on its way, from one address and in
    // all; connections in all (0: the descriptors the process may open, less
    // those the databases and files need).
    int MaxUnfinishedPerAddress = 64;
    int MaxUnfinished = 1024;
    int MaxConnections = 0;
    // Bytes of the bodies on their way (as their headers give them), in all.
    qint64 MaxBodyBytesOnTheWay = 64LL << 20;
    // Bytes of answers that wait for their readers, in all: a whole answer
    // that would take them past this is refused.
    qint64 MaxAnswerBytesWaiting = 256LL << 20;
};

// Listens on AAddress:APort (over TLS with ATls) for AServer's routes, every
// connection under ALimits. The port listened on; 0 with the reason.
quint16 NbListen(QHttpServer &AServer, const QHostAddress &AAddress, quint16 APort, const QSslConfiguration *ATls,
                 const TNbConnectionLimits &ALimits, QString &AError);

// Bytes of answers that wait in a connection for its reader (over TLS, the
// encrypted ones too).
qint64 NbBytesWaiting(const QTcpSocket &ASocket);

// Whether an answer of ABytes, written whole, leaves the bytes of answers
// waiting for their readers within the service's bound (ABytes 0: whether
// there is room for any).
bool NbAnswerFits(qint64 ABytes);

// The service's log line (standard error, with the time).
void NbLogLine(const QString &AText);

// The answer to a request that goes out after the request's route has
// returned (a login whose password is being checked, rows read on a worker):
// written only while its connection is still there, and the connection reads
// no next request before it has gone out (or is given up).
class TNbReply
{
public:
    explicit TNbReply(QHttpServerResponder &&AResponder);
    ~TNbReply();
    TNbReply(const TNbReply &) = delete;
    TNbReply &operator=(const TNbReply &) = delete;
    // Writes the answer; false (nothing written) when the client is gone.
    bool Send(const QHttpServerResponse &AResponse);
    // The connection, null once it is gone.
    QTcpSocket *Socket() const { return FSocket.data(); }
    QHttpServerResponder &Responder() { return *FResponder; }
    // The answer has gone out (written through Socket() by its owner).
    void Done();

private:
    std::unique_ptr<QHttpServerResponder> FResponder;
    QPointer<QTcpSocket> FSocket;
    bool FDone = false;
};
