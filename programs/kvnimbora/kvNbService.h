#pragma once
// The cloud data service: sessions, the server classes' methods and the
// catalogue database (table of contents, users, portals, log, grids).
#include "kvNbRequests.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QString>

#include <QThreadPool>
#include <QVariant>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QHttpServer;
class QHttpServerResponder;
class QSqlQuery;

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
    // The service's own key (NbReadServiceKey), which protects the stored
    // passwords of served databases. Set before Open: Open then protects any
    // password an older catalogue holds in the clear.
    void SetServiceKey(const QByteArray &AKey) { FKey = AKey; }
    bool HasServiceKey() const { return !FKey.isEmpty(); }
    // Failed logins within LoginWindowSeconds after which a user name (or an
    // address) is refused until the oldest of them is that old.
    int MaxFailuresPerUser = 5;
    int MaxFailuresPerAddress = 20;
    int LoginWindowSeconds = 900;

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

    // A login (the session route, and the portal login of the table of
    // contents): the password's hash is made on a worker thread, so that a
    // login never holds up the other clients; the answer goes out from the
    // service's thread.
    void LoginAsync(QHttpServer &AServer, const QJsonObject &ABody, const QString &AAddress, const QByteArray &AToken,
                    bool APortal, QHttpServerResponder &&AResponder);
    void EndSession(const QByteArray &AToken);
    // One request (for the routes): body JSON in, JSON or a stream out; a
    // refusal throws TNbRefusal.
    QJsonObject Call(const QByteArray &AToken, const QString &AClass, const QString &AMethod, const QJsonObject &ABody,
                     QByteArray *AStream);
    // The answer of DatasetProvider for a statement prepared on a dataset:
    // the statement runs on a worker thread with a connection of its own and
    // its rows go out as they are read (chunked). False (nothing answered)
    // when nothing of the kind is prepared on the class.
    bool StreamPrepared(QHttpServer &AServer, const QByteArray &AToken, const QString &AClass,
                        QHttpServerResponder &AResponder);
    // Worker threads that run the statements of datasets.
    int StatementThreads = 8;

private:
    // A statement of a dataset, checked and its values bound, waiting for
    // DatasetProvider.
    struct TPendingRows
    {
        int TocId = -1;
        QString Name, Sql;
        std::vector<std::pair<QString, QVariant>> Values;
        bool Generic = false; // composed from the client's names
    };
    struct TTocEntry;
    struct TSession
    {
        QString User;
        QDateTime LastUse;
        QHash<QString, int> Opened;           // server class -> TOC id
        QHash<QString, QJsonObject> Prepared; // server class -> rows
        int GridToc = -1;                     // the portal entry of the open portal grid
        QString GridPath;                     // its file as the portal's grid list names it
        QList<int> Portals;                   // portals logged in to (TNbServerMethodsTOC.Login)
        // server class -> statement of a dataset, run when its rows are asked for
        QHash<QString, std::shared_ptr<const TPendingRows>> Pending;
        // server class -> the entry opened on it, as it was read then
        QHash<QString, std::shared_ptr<const TTocEntry>> OpenedEntries;
    };
    struct TTocEntry
    {
        int Id = -1;
        QString DataType, DataName, Driver, Host, Database, User, Password, Info;
        int Port = 5432;
        int PortalId = 0; // 0: a public entry
        int DataVersion = 0, MaxLimit = 0;
    };

    struct TPendingLogin
    {
        bool Portal = false;
        QString User, Password, ClientId, Address;
        int PortalId = 0;
        QByteArray Token; // the session of a portal login
        QByteArray Salt, Stored;
        int Iterations = 0;
        bool Known = false;
    };
    TPendingLogin beginLogin(const QJsonObject &ABody, const QString &AAddress, const QByteArray &AToken, bool APortal);
    QJsonObject finishLogin(const TPendingLogin &ALogin, bool AMatches);
    // Refuses while the user name or the address has too many recent failures.
    void checkLoginLimit(const QString &AUserKey, const QString &AAddress);
    void noteLoginFailure(const QString &AUserKey, const QString &AAddress);

    TSession &session(const QByteArray &AToken);
    // A public portal, one the session's user belongs to or one the session
    // has logged in to.
    bool mayReadPortal(const TSession &ASession, int APortalId);
    // The values the service binds to the catalogue's statements itself.
    QJsonObject sessionValues(const TSession &ASession);
    bool isAdministrator(const QString &AUser);
    // Refuses an entry of a portal that the session's user is no member of.
    void requireVisible(const TSession &ASession, const TTocEntry &AEntry);
    bool findToc(const QString &AType, const QString &AName, int AVersion, TTocEntry &AEntry);
    // A statement of the catalogue kept prepared (a refused one logs).
    QSqlQuery &catalogueQuery(const QString &ASql);
    // Runs a prepared look-up of the table of contents into AEntry.
    bool tocEntryOf(QSqlQuery &AQuery, TTocEntry &AEntry);
    bool findTocId(int AId, TTocEntry &AEntry);
    QSqlDatabase datasetDb(const TTocEntry &AEntry);
    QJsonObject runStatement(QSqlDatabase ADb, const QString &AScope, const QString &AName, const QJsonObject &ABind,
                             int AMaxLimit, const QJsonObject &AOwn = {});
    // The statement checked and its values bound (refused as runStatement).
    TPendingRows composeStatement(QSqlDatabase ADb, const QString &AScope, const QString &AName,
                                  const QJsonObject &ABind, int AMaxLimit, const QJsonObject &AOwn = {});
    // Prepares and runs a composed statement on ADb (refusals as runStatement).
    static void execPending(QSqlQuery &AQuery, const TPendingRows &APending);
    QThreadPool &statementPool();
    void log(const QString &AClientId, const QString &AUser, const QString &AText);
    QByteArray gridBytes(int ATocId, double AMinX, double AMaxX, double AMinY, double AMaxY);

    TNbCatalogueSettings FSettings;
    QString FConnName;
    QHash<QByteArray, TSession> FSessions;
    QHash<int, QString> FDatasetConnections;
    QByteArray FKey;
    QHash<QString, QList<QDateTime>> FFailuresByUser, FFailuresByAddress;
    // The answers of logins whose hash is being made.
    std::map<quint64, std::unique_ptr<QHttpServerResponder>> FPendingLogins;
    quint64 FLastLogin = 0;
    std::unique_ptr<QThreadPool> FStatementPool;
    std::map<QString, std::unique_ptr<QSqlQuery>> FCatalogueQueries;
    // Set when the service ends: streams still running stop.
    std::shared_ptr<std::atomic<bool>> FStopping = std::make_shared<std::atomic<bool>>(false);
};

// Hash of a password with its salt (PBKDF2-SHA256).
QByteArray NbPasswordHash(const QString &APassword, const QByteArray &ASalt, int AIterations);
