#pragma once
// The connections of the service, below its routes: the header of every
// request is looked at before its body is read, so that a body larger than
// the protocol's largest request is refused from its Content-Length and never
// held; and a reader that takes nothing of an answer waiting for it is cut
// off after a while, so that it holds neither the answer's memory nor a
// worker that writes it.
#include <QByteArray>
#include <QString>

class QHostAddress;
class QHttpServer;
class QSslConfiguration;
class QTcpSocket;

struct TNbConnectionLimits
{
    // The largest request body the protocol has (a bind of 10000 numbers is
    // some 170 KB), and the largest header.
    qint64 MaxBodyBytes = 1 << 20;
    qint64 MaxHeaderBytes = 64 * 1024;
    // Seconds an answer may wait without the reader taking any of it.
    int SendTimeoutSeconds = 60;
};

// Listens on AAddress:APort (over TLS with ATls) for AServer's routes, every
// connection under ALimits. The port listened on; 0 with the reason.
quint16 NbListen(QHttpServer &AServer, const QHostAddress &AAddress, quint16 APort, const QSslConfiguration *ATls,
                 const TNbConnectionLimits &ALimits, QString &AError);

// Bytes of answers that wait in a connection for its reader (over TLS, the
// encrypted ones too).
qint64 NbBytesWaiting(const QTcpSocket &ASocket);

// The service's log line (standard error, with the time).
void NbLogLine(const QString &AText);
