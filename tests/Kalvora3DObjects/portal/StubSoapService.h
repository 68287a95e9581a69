#pragma once
// A stand-in for the SOAP web service on 127.0.0.1 (a free port): reads each
// call's SOAPAction and parameters, answers from what the test set up, and
// records every call.
#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <vector>

class QTcpSocket;

class TStubSoapService : public QObject
{
public:
    struct TCall
    {
        QString Target;     // the request path as sent
        QString SoapAction; // without its quotes
        QString Operation;  // local name of the body's operation element
        QString Namespace;  // namespace of that element
        QMap<QString, QString> Params;
        QStringList ParamOrder;
    };

    TStubSoapService();
    bool Start();
    // "http://127.0.0.1:<port>/KvWS/service.asmx".
    QString Url() const;
    const TCall *Find(const QString &AOperation) const;

    // The inner XML of <OpResult> per operation; an operation without an
    // entry is answered with a SOAP fault "Unknown operation".
    QMap<QString, QString> Results;
    // Operations answered with a SOAP fault of this text.
    QMap<QString, QString> Faults;
    QString AcceptedUser = QStringLiteral("KvPublic");
    QString AcceptedPassword;
    std::vector<TCall> Calls;

    // Helpers for the result texts.
    static QString ProjectReturn(const QByteArray &ABytes, const QString &AFileName, int ACode = 0,
                                 const QString &AResult = QString());
    static QString GridReturn(const QByteArray &ABytes, const QString &AFileName, const QString &AZipped);
    static QString Strings(const QStringList &AItems);

private:
    void OnConnection();
    void OnData(QTcpSocket *ASocket);
    QByteArray Answer(const TCall &ACall, int &AStatus);

    QMap<QTcpSocket *, QByteArray> FBuffers;
    QTcpServer FServer;
};
