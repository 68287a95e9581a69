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
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QHttpServer;
class QHttpServerResponder;
class TNbReply;
class QSqlQuery;
class QTimer;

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
    // Seconds a session may stay unused; expired sessions are purged on a
    // timer (every minute, or at half the time-out when that is shorter).
    int SessionTimeoutSeconds = 1800;
    // Sessions one user may hold: a login beyond them ends the user's least
    // recently used session.
    int MaxSessionsPerUser = 100;
    // The public user: one account that everyone logs in as. Its sessions
    // and failed logins count per address, as if each address had an account
    // of its own, so that one client's many logins or wrong passwords end
    // and lock out no other client's. Empty: there is none.
    QString PublicUser = QStringLiteral("KvPublic");
    bool IsPublicUser(const QString &AUser) const { return !PublicUser.isEmpty() && AUser == PublicUser; }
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
    // A portal user (its own account of the portal, with its own password).
    // AServiceUser, when given, names the service user that has the portal
    // user's rights; no service user has them by its name alone.
    bool AddPortalUser(int APortalId, const QString &AUser, const QString &APassword, const QString &ARole,
                       const QString &AServiceUser, QString &AError);
    // A served dataset in a PostgreSQL database that this service reaches;
    // the database password comes from the environment.
    bool AddSource(const QJsonObject &AEntry, QString &AError);
    // A grid from a Surfer ASCII grid file or a binary GRD3 file, kept in the
    // catalogue: its entry and its nodes are stored in one transaction. A grid
    // whose node spacing is no sensible positive number is refused.
    bool AddGrid(const QJsonObject &AEntry, const QString &AGridFile, QString &AError);

    // Routes of the protocol, and the timer that purges expired sessions.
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
    // The answer of DatasetProvider: a statement prepared on a dataset runs
    // on a worker thread with a connection of its own and its rows go out as
    // they are read (chunked); one on the catalogue is read here, whole.
    // False (nothing answered) when nothing is prepared on the class.
    // AAddress is the client's: one client (a user from one address) runs
    // statements on at most half of the workers at once, the next of them
    // wait for one of its own to end.
    bool StreamPrepared(QHttpServer &AServer, const QByteArray &AToken, const QString &AClass, const QString &AAddress,
                        QHttpServerResponder &AResponder);
    // Worker threads that run the statements of datasets.
    int StatementThreads = 16;
    // The rows of a small box's statement on a PostgreSQL dataset are read
    // in one result of at most this many rows; a box with more is read
    // again, row by row, so that a worker never holds more at once.
    int BlockRows = 4096;

private:
    // A statement, checked and its values bound, waiting for DatasetProvider.
    struct TPendingRows
    {
        int TocId = -1; // the dataset's entry; -1: the catalogue's own statement
        QString Name, Sql;
        std::vector<std::pair<QString, QVariant>> Values;
        bool Generic = false; // composed from the client's names
        // Planned for its values at each run (else as the server sees fit).
        bool PlanForValues = true;
    };
    struct TTocEntry;
    struct TSession
    {
        QString User;
        QString Address; // the client's at login
        QDateTime LastUse;
        QHash<QString, int> Opened; // server class -> TOC id
        int GridToc = -1;           // the portal entry of the open portal grid
        QString GridPath;           // its file as the portal's grid list names it
        QList<int> Portals;         // portals logged in to (TNbServerMethodsTOC.Login)
        // The one statement prepared, on PreparedClass, run when its rows are
        // asked for (a session holds no rows it is not asked for).
        QString PreparedClass;
        std::shared_ptr<const TPendingRows> Prepared;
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
        double MinX = 0, MaxX = 0, MinY = 0, MaxY = 0; // the area it covers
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
        QDateTime CountedAt; // the attempt, counted as a failure until it succeeds
        QString UserKey;     // the name its failures count under
        bool Waits = false;  // for attempts being checked, which may yet succeed
    };
    // A login that waits for the logins of its name (or address) being
    // checked.
    struct TWaitingLogin
    {
        QJsonObject Body;
        QString Address;
        QByteArray Token;
        bool Portal = false;
        std::unique_ptr<TNbReply> Responder;
    };
    // LoginAsync on an answer that may go out later (written only while its
    // client is still there).
    void loginAsync(QHttpServer &AServer, const QJsonObject &ABody, const QString &AAddress, const QByteArray &AToken,
                    bool APortal, std::unique_ptr<TNbReply> AReply);
    TPendingLogin beginLogin(const QJsonObject &ABody, const QString &AAddress, const QByteArray &AToken, bool APortal);
    QJsonObject finishLogin(const TPendingLogin &ALogin, bool AMatches);
    // Refuses while the user name or the address has too many recent
    // failures; true (the login waits) when attempts still being checked
    // make up the limit.
    bool checkLoginLimit(const QString &AUserKey, const QString &AAddress);
    // Counts an attempt that begins as a failure of the user name and the
    // address; its time.
    QDateTime countLoginAttempt(const QString &AUserKey, const QString &AAddress);
    // A new session of AUser logged in from AAddress; the user's least
    // recently used ones end while the user holds MaxSessionsPerUser (the
    // public user: from that address).
    QByteArray newSession(const QString &AUser, const QString &AAddress);
    // The name the failed logins of AUser from AAddress count under (the
    // public user's per address).
    QString loginKey(bool APortal, int APortalId, const QString &AUser, const QString &AAddress) const;
    void purgeExpiredSessions();
    // The statement prepared on AClass (removed from the session), or none.
    std::shared_ptr<const TPendingRows> takePrepared(TSession &ASession, const QString &AClass);
    // Runs a statement of the catalogue, whole: its answer.
    QByteArray catalogueRows(const TPendingRows &APending);
    // Runs ATask on a worker for the client AClient (a user at an address),
    // at once while the client runs fewer than half of the workers, else
    // once one of its own has ended.
    void runForClient(QHttpServer &AServer, const QString &AClient, std::function<void()> ATask);
    void clientTaskEnded(QHttpServer &AServer, const QString &AClient);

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
    // The statement AName of AScope checked and the client's values bound
    // (AOwn: those the service binds itself; the limit capped by AMaxLimit);
    // a statement the service does not know, or a value it does not take,
    // is refused (400) with the reason.
    TPendingRows composeStatement(QSqlDatabase ADb, const QString &AScope, const QString &AName,
                                  const QJsonObject &ABind, int AMaxLimit, const QJsonObject &AOwn = {});
    // Prepares and runs a composed statement on the query's database (a
    // failure is refused with 500).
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
    // Attempts whose password is being checked, by user name and address.
    QHash<QString, int> FLoginsChecked, FLoginsCheckedByAddress;
    static constexpr size_t MaxWaitingLogins = 1000;
    std::deque<TWaitingLogin> FWaitingLogins;
    std::unique_ptr<QTimer> FPurgeTimer;
    // The tokens of sessions purged after their time-out (and when), so that
    // they are still answered as expired; oldest first.
    static constexpr qsizetype MaxPurgedTokens = 100000;
    QHash<QByteArray, QDateTime> FPurgedTokens;
    std::deque<QByteArray> FPurgedOrder;
    // The statements each client runs on the workers and those that wait.
    struct TClientTasks
    {
        int Running = 0;
        std::deque<std::function<void()>> Waiting;
    };
    std::map<QString, TClientTasks> FClientTasks;
    // The answers of logins whose hash is being made.
    std::map<quint64, std::unique_ptr<TNbReply>> FPendingLogins;
    quint64 FLastLogin = 0;
    std::unique_ptr<QThreadPool> FStatementPool;
    std::map<QString, std::unique_ptr<QSqlQuery>> FCatalogueQueries;
    // Statements handed to the workers that wait for one, and answers cut
    // off for them (a worker whose reader takes nothing gives way to one).
    struct TNbWorkerQueue
    {
        std::atomic<int> Queued{0}, GivingWay{0};
    };
    std::shared_ptr<TNbWorkerQueue> FWorkerQueue = std::make_shared<TNbWorkerQueue>();
    // Set when the service ends: streams still running stop.
    std::shared_ptr<std::atomic<bool>> FStopping = std::make_shared<std::atomic<bool>>(false);
};

// Hash of a password with its salt (PBKDF2-SHA256).
QByteArray NbPasswordHash(const QString &APassword, const QByteArray &ASalt, int AIterations);
