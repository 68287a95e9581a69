#pragma once
// The cloud data service: sessions, the server classes' methods and the
// catalogue database (table of contents, users, portals, log, grids).
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QString>

#include <functional>

class QHttpServer;

// A refusal: HTTP status and the text the client shows.
struct TNbRefusal
{
    int Status;
    QString Message;
};

struct TNbCatalogueSettings
{
    QString Host = QStringLiteral("127.0.0.1");
    int Port = 5432;
    QString Database;
    QString User;
    QString Password; // from the environment only
};

class TNbService
{
public:
    explicit TNbService(const TNbCatalogueSettings &ACatalogue);
    ~TNbService();

    // Opens the catalogue; creates its tables (and the PostGIS extension)
    // when missing. False with the reason.
    bool Open(QString &AError);
    // Seconds a session may stay unused.
    int SessionTimeoutSeconds = 1800;

    // Administration (the program's subcommands).
    bool AddUser(const QString &AUser, const QString &APassword, QString &AError);
    bool AddPortal(int AId, const QString &AName, bool APublic, QString &AError);
    bool AddPortalUser(int APortalId, const QString &AUser, const QString &APassword, const QString &ARole,
                       QString &AError);
    // A served dataset in a PostgreSQL database that this service reaches;
    // the database password comes from the environment.
    bool AddSource(const QJsonObject &AEntry, QString &AError);
    // A grid from a Surfer ASCII grid file (kept in the catalogue).
    bool AddGrid(const QJsonObject &AEntry, const QString &AGridFile, QString &AError);

    // Routes of the protocol.
    void Install(QHttpServer &AServer);

    // One request (for the routes and the tests): body JSON in, JSON or a
    // stream out; a refusal throws TNbRefusal.
    QJsonObject Login(const QJsonObject &ABody);
    void EndSession(const QByteArray &AToken);
    QJsonObject Call(const QByteArray &AToken, const QString &AClass, const QString &AMethod, const QJsonObject &ABody,
                     QByteArray *AStream);

private:
    struct TSession
    {
        QString User;
        QDateTime LastUse;
        QHash<QString, int> Opened;           // server class -> TOC id
        QHash<QString, QJsonObject> Prepared; // server class -> rows
        int GridToc = -1;                     // the portal entry of the open portal grid
        QString GridPath;                     // its file as the portal's grid list names it
    };
    struct TTocEntry
    {
        int Id = -1;
        QString DataType, DataName, Driver, Host, Database, User, Password, Info;
        int Port = 5432;
        int DataVersion = 0, MaxLimit = 0;
    };

    TSession &session(const QByteArray &AToken);
    bool findToc(const QString &AType, const QString &AName, int AVersion, TTocEntry &AEntry);
    bool findTocId(int AId, TTocEntry &AEntry);
    QSqlDatabase datasetDb(const TTocEntry &AEntry);
    QJsonObject runStatement(QSqlDatabase ADb, const QString &AScope, const QString &AName, const QJsonObject &ABind,
                             int AMaxLimit);
    void log(const QString &AClientId, const QString &AUser, const QString &AText);
    bool checkPassword(const QString &ATable, const QString &AKeyColumn, const QVariant &AKey, const QString &APassword,
                       const QString &AExtraWhere = {}, const QVariant &AExtra = {});
    QByteArray gridBytes(int ATocId, double AMinX, double AMaxX, double AMinY, double AMaxY);

    TNbCatalogueSettings FSettings;
    QString FConnName;
    QHash<QByteArray, TSession> FSessions;
    QHash<int, QString> FDatasetConnections;
};

// Hash of a password with its salt (PBKDF2-SHA256).
QByteArray NbPasswordHash(const QString &APassword, const QByteArray &ASalt, int AIterations);
