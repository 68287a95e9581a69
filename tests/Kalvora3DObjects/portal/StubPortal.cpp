/*
 * Answers HTTP requests on the loopback address in place of the portal. Incoming bytes gather in
 * one buffer per socket; OnData cuts complete requests out of it, records them in Requests and
 * hands them to Answer, which builds the reply from the fields a test has set. A login with the
 * accepted credentials hands out a cookie, and the role and model group answers need that cookie.
 * The stub lives on signals, so the thread that owns it must keep its event loop running.
 */
#include "StubPortal.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QUrlQuery>

namespace {
const QByteArray SessionCookie = "portalsession=s3ss10n";
} // namespace

TStubPortal::TStubPortal()
{
    connect(&FServer, &QTcpServer::newConnection, this, &TStubPortal::OnConnection);
}

bool TStubPortal::Start()
{
    // Port 0 lets the system pick a free port, so parallel runs do not collide.
    return FServer.listen(QHostAddress::LocalHost, 0);
}

QString TStubPortal::Base() const
{
    return QStringLiteral("http://127.0.0.1:%1/api/v1/").arg(FServer.serverPort());
}

const TStubPortal::TRequest *TStubPortal::Find(const QString &APath) const
{
    // Searched from the back, so a repeated request hides the earlier one. The pointer leads into
    // Requests and should not be kept while more requests may arrive.
    for (auto it = Requests.rbegin(); it != Requests.rend(); ++it)
        if (it->Path == APath)
            return &*it;
    return nullptr;
}

QString TStubPortal::QueryValue(const TRequest &ARequest, const QString &AKey)
{
    return QUrlQuery(ARequest.Query).queryItemValue(AKey, QUrl::FullyDecoded);
}

QString TStubPortal::BodyValue(const TRequest &ARequest, const QString &AKey)
{
    QString form = QString::fromLatin1(ARequest.Body);
    // Forms write a space as '+', which QUrlQuery leaves as it is. Replacing it before the percent
    // decoding keeps a real plus: "a+b%2Bc" becomes "a b+c".
    form.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrlQuery(form).queryItemValue(AKey, QUrl::FullyDecoded);
}

void TStubPortal::OnConnection()
{
    while (QTcpSocket *socket = FServer.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnData(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            FBuffers.remove(socket);
            // Deleted later, as the signal comes from the socket itself and may arrive while
            // OnData is still using it.
            socket->deleteLater();
        });
    }
}

void TStubPortal::OnData(QTcpSocket *ASocket)
{
    FBuffers[ASocket] += ASocket->readAll();
    for (;;) {
        // An answer may end the connection, which removes its buffer.
        if (!FBuffers.contains(ASocket))
            return;
        // Fetched anew in each round, since Answer can change FBuffers.
        QByteArray &buffer = FBuffers[ASocket];
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        qsizetype length = 0;
        bool session = false;
        for (const QByteArray &line : lines) {
            const QByteArray l = line.trimmed();
            // 15 is the length of "content-length:". Without this header the length stays 0 and
            // the request has no body.
            if (l.toLower().startsWith("content-length:"))
                length = l.mid(15).trimmed().toLongLong();
            if (l.toLower().startsWith("cookie:") && l.contains(SessionCookie))
                session = true;
        }
        // The body is not all here yet: keep the bytes and parse the headers again on the next
        // readyRead. With end at 100 and a length of 20, 124 bytes are needed.
        if (buffer.size() < end + 4 + length)
            return;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        TRequest r;
        r.Body = buffer.mid(end + 4, length);
        // What remains is the start of the next request on the same connection, which the loop
        // then takes up.
        buffer.remove(0, end + 4 + length);
        r.Method = first.value(0);
        r.Target = QString::fromLatin1(first.value(1));
        QString target = r.Target;
        // "/api/v1/ModelGroup/ModelsProfile?modelGroupId=grp-1" gives the path
        // "ModelGroup/ModelsProfile" and the query "modelGroupId=grp-1".
        if (target.startsWith(QLatin1String("/api/v1/")))
            target = target.mid(8);
        const qsizetype q = target.indexOf(QLatin1Char('?'));
        r.Path = q < 0 ? target : target.left(q);
        r.Query = q < 0 ? QString() : target.mid(q + 1);
        r.HasSession = session;
        // Recorded before the answer, so refused and dropped requests can be found too.
        Requests.push_back(r);
        Answer(ASocket, r);
    }
}

void TStubPortal::Answer(QTcpSocket *ASocket, const TRequest &ARequest)
{
    int status = 404;
    QByteArray body;
    QByteArray extra;
    // Looked up first, so a test can replace a built-in answer, and no session is needed.
    if (Pages.contains(ARequest.Path)) {
        status = 200;
        body = Pages.value(ARequest.Path);
    } else if (ARequest.Path == QLatin1String("Kv3d/isportalpublic")) {
        status = 200;
        body = PublicAnswer.toUtf8();
    } else if (ARequest.Path == QLatin1String("Kv3d/Login") && ARequest.Method == "POST") {
        // The credentials count only in the body.
        const bool ok = BodyValue(ARequest, QStringLiteral("username")) == AcceptedUser
                        && BodyValue(ARequest, QStringLiteral("password")) == AcceptedPassword;
        status = ok ? 200 : 401;
        if (ok)
            extra = "Set-Cookie: " + SessionCookie + "; Path=/\r\n";
    } else if (ARequest.Path == QLatin1String("user/getroleforuser")) {
        status = ARequest.HasSession ? 200 : 401;
        body = QJsonDocument(QJsonObject{{QStringLiteral("id"), RoleId}}).toJson(QJsonDocument::Compact);
    } else if (ARequest.Path.startsWith(QLatin1String("ModelGroup/"))) {
        if (DropDownload) {
            // Drops the connection without a reply. The disconnected signal fires inside this call
            // and removes the buffer.
            ASocket->abort();
            return;
        }
        // A missing session wins over DownloadStatus, so a test sees its chosen error just after a
        // login.
        status = ARequest.HasSession ? DownloadStatus : 401;
        const bool layers = ARequest.Path == QLatin1String("ModelGroup/ModelsLayers")
                            || ARequest.Path == QLatin1String("ModelGroup/ModelsLayersFB");
        body = status != 200 ? QByteArray("failed") : layers ? LayersInExtent(ARequest) : ProfileJson;
    }
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Error") + "\r\n";
    // The connection stays open, so the client needs the exact byte count to know where the body
    // ends.
    reply += "Content-Type: text/plain; charset=utf-8\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    reply += extra + "\r\n" + body;
    ASocket->write(reply);
    ASocket->flush();
}

QByteArray TStubPortal::LayersInExtent(const TRequest &ARequest) const
{
    // Passed on as it is; the steps below would turn it into a valid answer with a count of 0.
    if (LayersJson.isEmpty())
        return LayersJson;
    // A bound missing from the query reads as 0.
    auto bound = [&](const char *AKey) { return QueryValue(ARequest, QString::fromLatin1(AKey)).toDouble(); };
    const double x1 = bound("xMin"), x2 = bound("xMax"), y1 = bound("yMin"), y2 = bound("yMax");
    QJsonObject root = QJsonDocument::fromJson(LayersJson).object();
    QJsonObject result = root.value(QStringLiteral("result")).toObject();
    QJsonArray inside;
    for (const QJsonValue &m : result.value(QStringLiteral("mdls")).toArray()) {
        const double x = m.toObject().value(QStringLiteral("x")).toDouble();
        const double y = m.toObject().value(QStringLiteral("y")).toDouble();
        // Positions on the edge count as inside.
        if (x >= x1 && x <= x2 && y >= y1 && y <= y2)
            inside.append(m);
    }
    // The Qt JSON objects are copies, so the filtered array goes back into result and result into
    // root, with count made to match.
    result.insert(QStringLiteral("mdls"), inside);
    result.insert(QStringLiteral("count"), int(inside.size()));
    root.insert(QStringLiteral("result"), result);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}
