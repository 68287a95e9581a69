/*
 * Takes SOAP envelopes apart on a loopback HTTP server and answers them from the maps a test
 * fills. Bytes collect per socket in FBuffers until a request is complete; OnData then records it
 * in Calls and asks Answer for the reply, so calls that end in a fault can be looked up too. Start
 * has to succeed before Url is of use, since the system picks the port. The static helpers only
 * build inner XML for Results and work without a running server.
 */
#include "StubSoapService.h"

#include <QDomDocument>
#include <QTcpSocket>

TStubSoapService::TStubSoapService()
{
    connect(&FServer, &QTcpServer::newConnection, this, &TStubSoapService::OnConnection);
}

bool TStubSoapService::Start()
{
    return FServer.listen(QHostAddress::LocalHost, 0);
}

QString TStubSoapService::Url() const
{
    return QStringLiteral("http://127.0.0.1:%1/KvWS/service.asmx").arg(FServer.serverPort());
}

const TStubSoapService::TCall *TStubSoapService::Find(const QString &AOperation) const
{
    // Backwards, so a repeated operation gives its latest call. The pointer leads into Calls and
    // may dangle once another call is recorded.
    for (auto it = Calls.rbegin(); it != Calls.rend(); ++it)
        if (it->Operation == AOperation)
            return &*it;
    return nullptr;
}

QString TStubSoapService::ProjectReturn(const QByteArray &ABytes, const QString &AFileName, int ACode,
                                        const QString &AResult)
{
    QString xml;
    // Empty arguments leave their element out instead of sending it empty, so a client meets
    // members that are absent.
    if (!ABytes.isEmpty())
        xml +=
            QStringLiteral("<KvFileBytes>") + QString::fromLatin1(ABytes.toBase64()) + QStringLiteral("</KvFileBytes>");
    if (!AFileName.isEmpty())
        xml += QStringLiteral("<KvFileName>") + AFileName.toHtmlEscaped() + QStringLiteral("</KvFileName>");
    xml += QStringLiteral("<CanEdit>false</CanEdit>");
    if (!AResult.isEmpty())
        xml += QStringLiteral("<Result>") + AResult.toHtmlEscaped() + QStringLiteral("</Result>");
    xml += QStringLiteral("<ResultCode>%1</ResultCode>").arg(ACode);
    return xml;
}

QString TStubSoapService::GridReturn(const QByteArray &ABytes, const QString &AFileName, const QString &AZipped)
{
    return QStringLiteral("<KvGRIDBytes>") + QString::fromLatin1(ABytes.toBase64())
           + QStringLiteral("</KvGRIDBytes><KvGRIDFileName>") + AFileName.toHtmlEscaped()
           + QStringLiteral("</KvGRIDFileName><KvGRIDName>Grid</KvGRIDName><ZippedTempFileName>")
           + AZipped.toHtmlEscaped()
           + QStringLiteral("</ZippedTempFileName><CanEdit>false</CanEdit><ResultCode>0</ResultCode>");
}

QString TStubSoapService::Strings(const QStringList &AItems)
{
    QString xml;
    for (const QString &s : AItems)
        xml += QStringLiteral("<string>") + s.toHtmlEscaped() + QStringLiteral("</string>");
    return xml;
}

void TStubSoapService::OnConnection()
{
    while (QTcpSocket *socket = FServer.nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { OnData(socket); });
        // The signal comes from the socket itself, so the deletion waits for the event loop.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            FBuffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void TStubSoapService::OnData(QTcpSocket *ASocket)
{
    FBuffers[ASocket] += ASocket->readAll();
    // One read may bring part of a request or several of them; an incomplete rest stays in the
    // buffer for the next readyRead.
    for (;;) {
        // After a disconnect, operator[] would put an empty entry back, so the entry is checked
        // and the reference taken anew in each round.
        if (!FBuffers.contains(ASocket))
            return;
        QByteArray &buffer = FBuffers[ASocket];
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        qsizetype length = 0;
        TCall call;
        for (const QByteArray &line : lines) {
            const QByteArray l = line.trimmed();
            if (l.toLower().startsWith("content-length:"))
                length = l.mid(15).trimmed().toLongLong();
            if (l.toLower().startsWith("soapaction:")) {
                QByteArray v = l.mid(11).trimmed();
                if (v.startsWith('"') && v.endsWith('"') && v.size() >= 2)
                    v = v.mid(1, v.size() - 2);
                call.SoapAction = QString::fromUtf8(v);
            }
        }
        // The 4 is the blank line's CR LF CR LF: headers ending at 200 with a length of 50 need
        // 254 bytes.
        if (buffer.size() < end + 4 + length)
            return;
        call.Target = QString::fromLatin1(lines.value(0).trimmed().split(' ').value(1));
        const QByteArray body = buffer.mid(end + 4, length);
        buffer.remove(0, end + 4 + length);
        QDomDocument doc;
        // Namespace processing is on, as localName and namespaceURI stay empty without it. A body
        // that does not parse is still recorded, with an empty Operation.
        if (doc.setContent(body, true)) {
            // Envelope, its first child element as the Body, then the operation; an envelope is
            // expected to carry no Header.
            const QDomElement op = doc.documentElement().firstChildElement().firstChildElement();
            call.Operation = op.localName();
            call.Namespace = op.namespaceURI();
            for (QDomElement p = op.firstChildElement(); !p.isNull(); p = p.nextSiblingElement()) {
                call.Params[p.localName()] = p.text();
                call.ParamOrder << p.localName();
            }
        }
        Calls.push_back(call);
        int status = 200;
        const QByteArray answer = Answer(call, status);
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Error") + "\r\n";
        reply += "Content-Type: text/xml; charset=utf-8\r\nContent-Length: " + QByteArray::number(answer.size())
                 + "\r\n\r\n" + answer;
        ASocket->write(reply);
        ASocket->flush();
    }
}

QByteArray TStubSoapService::Answer(const TCall &ACall, int &AStatus)
{
    const QString head = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                        "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                                        "<soap:Body>");
    const QString tail = QStringLiteral("</soap:Body></soap:Envelope>");
    QString result;
    bool known = true;
    // A fault wins over a result for the same operation. The login is compared with AcceptedUser
    // and AcceptedPassword only while Results has no KvValidateUser entry, and a wrong user is
    // told before a wrong password.
    if (Faults.contains(ACall.Operation)) {
        known = false;
        result = Faults[ACall.Operation];
    } else if (ACall.Operation == QLatin1String("KvValidateUser") && !Results.contains(ACall.Operation)) {
        const bool user = ACall.Params.value(QStringLiteral("Username")) == AcceptedUser;
        const bool pwd = ACall.Params.value(QStringLiteral("Pwd")) == AcceptedPassword;
        result = !user ? QStringLiteral("-2") : !pwd ? QStringLiteral("-1") : QStringLiteral("1");
    } else if (Results.contains(ACall.Operation)) {
        result = Results[ACall.Operation];
    } else {
        known = false;
        result = QStringLiteral("Unknown operation ") + ACall.Operation;
    }
    if (!known) {
        AStatus = 500;
        return (head + QStringLiteral("<soap:Fault><faultcode>soap:Server</faultcode><faultstring>")
                + result.toHtmlEscaped() + QStringLiteral("</faultstring></soap:Fault>") + tail)
            .toUtf8();
    }
    const QString &op = ACall.Operation;
    // The result is joined in outside both arg calls, so a percent sign followed by a digit in it
    // is left alone. It goes in as raw XML, unlike the escaped fault text.
    return (head + QStringLiteral("<%1Response xmlns=\"%2\"><%1Result>").arg(op, ACall.Namespace) + result
            + QStringLiteral("</%1Result></%1Response>").arg(op) + tail)
        .toUtf8();
}
