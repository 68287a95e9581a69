#pragma once
// A small HTTP/1.1 server on 127.0.0.1 (a free port) that answers the
// portal's web API as the tests set it up, and records every request.
#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>
#include <QTcpServer>

#include <vector>

class QTcpSocket;

class TStubPortal : public QObject
{
public:
    struct TRequest
    {
        QByteArray Method;
        QString Path;  // after the base path, without the query
        QString Query; // as sent (percent-encoded)
        QString Target;
        QByteArray Body; // as sent
        bool HasSession = false;
    };

    TStubPortal();
    bool Start();
    // The API's base address ("http://127.0.0.1:<port>/api/v1/").
    QString Base() const;
    // The request of one path (the last one), or nullptr.
    const TRequest *Find(const QString &APath) const;
    // The decoded value of one query key of a request.
    static QString QueryValue(const TRequest &ARequest, const QString &AKey);
    // The decoded value of one key of a request's form body.
    static QString BodyValue(const TRequest &ARequest, const QString &AKey);

    QString PublicAnswer = QStringLiteral("true");
    QString AcceptedUser;
    QString AcceptedPassword;
    QString RoleId;
    int DownloadStatus = 200;
    bool DropDownload = false;
    // The profiles reply (ModelsProfile, ProfileWithModelsFB).
    QByteArray ProfileJson;
    // A layers reply of every model of the portal: ModelsLayers and
    // ModelsLayersFB answer it with the models inside the request's extent.
    QByteArray LayersJson;
    // Other pages: the body of a path (status 200), for plain GETs.
    QMap<QString, QByteArray> Pages;
    std::vector<TRequest> Requests;

private:
    void OnConnection();
    void OnData(QTcpSocket *ASocket);
    void Answer(QTcpSocket *ASocket, const TRequest &ARequest);
    QByteArray LayersInExtent(const TRequest &ARequest) const;

    // The buffers outlive the server, whose sockets report their end when it goes.
    QMap<QTcpSocket *, QByteArray> FBuffers;
    QTcpServer FServer;
};
