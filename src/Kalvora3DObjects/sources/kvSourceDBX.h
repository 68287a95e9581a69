#pragma once
// Database-server sources: Firebird (QIBASE), SQL Server (QODBC with FreeTDS)
// and Oracle (SQL text only; no driver here), with the online check.
//
// Online check: a connection attempt runs on a thread of its own with a
// connection of its own (never the source's), bounded by the online time-out;
// the caller waits at most that long while the program's events are still
// processed. A check that outlives the wait finishes on its own and only
// touches state it shares with nobody but the waiting source. Results are
// cached for 60 s per source. Many sources are checked at once with
// CheckSourcesOnline, which waits about one time-out in all.
#include "kvSource.h"

#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <memory>
#include <mutex>

class TSqlConnection;
class TqmHostInfos;

// State shared between a check thread and the source that waits for it.
class TekKvSQLConnectionCheck
{
public:
    bool Connected() const { return FConnected.load(); }
    bool Finished() const { return FFinished.load(); }
    QString ErrorMsg() const
    {
        std::lock_guard<std::mutex> lock(FMutex);
        return FErrorMsg;
    }
    QString HostName() const { return FHostName; }

    // Starts a check of a connection with these settings on its own thread.
    // Before connecting, the server's host and port are asked of the
    // program's host-check cache (a check of its own when the program has
    // none): a server that does not answer is waited for once a minute.
    static std::shared_ptr<TekKvSQLConnectionCheck> Start(const TSqlConnection &ASettings, const QString &AHostName,
                                                          int AProbePort, int ATimeoutMs);
    // Waits for every check thread still running (program end).
    static void WaitForAll();

private:
    void execute(std::unique_ptr<TSqlConnection> AConnection, std::shared_ptr<TqmHostInfos> AHostInfos, int AProbePort,
                 int ATimeoutMs);
    void setError(const QString &AText)
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FErrorMsg = AText;
    }

    std::atomic<bool> FConnected{false};
    std::atomic<bool> FFinished{false};
    mutable std::mutex FMutex;
    QString FErrorMsg;
    QString FHostName;
};

class TekKvSourceDBX : public TekKvSourceDatabase
{
public:
    TekKvSourceDBX();
    ~TekKvSourceDBX() override;
    QString ClassName() const override { return QStringLiteral("TekKvSourceDBX"); }

    TSqlConnection *SQLConnection() const { return FSQLConnection.get(); }
    QString DriverName() const { return FDriverName; }
    QString HostName() const { return FHostName; }
    void SetHostName(const QString &AValue);
    QString Database() const { return FDatabase; }
    void SetDatabase(const QString &AValue);
    int Port() const { return FPort; }
    void SetPort(int AValue);
    QString UserName() const { return FUserName; }
    void SetUserName(const QString &AValue);
    QString Password() const { return FPassword; }
    void SetPassword(const QString &AValue);
    QChar DecimalSep() const { return FDecimalSep; }
    void SetDecimalSep(QChar AValue) { FDecimalSep = AValue; }
    bool OnLocalMachine() const;
    // True when the project file held a protected password that cannot be
    // turned back here: the user must enter the password again.
    bool PasswordNeedsEntry() const { return FPasswordNeedsEntry; }

    virtual void UpdateSourceString();
    virtual bool IsFileDatabase() const { return false; }
    virtual QString GetConnectionDatabase() const { return GetSource(); }
    virtual void SetupConnection(TSqlConnection &AConnection, int ATimeout) const;
    static QString BuildSourceString(const QString &AHostname, const QString &ADatabase)
    {
        return AHostname + QLatin1Char(':') + ADatabase;
    }
    std::unique_ptr<TSqlQuery> GetQuery() override;
    // A query that runs WHERE texts of project files: a read-only connection
    // where the engine has one.
    std::unique_ptr<TSqlQuery> GetReadOnlyQuery();
    // The driver of this source and the TCP port its server listens on by default.
    virtual QString QtDriverName() const { return {}; }
    virtual int DefaultPort() const { return 0; }

    void ResetOnlineState();
    bool HasConnectionInfo() const;
    bool GetOnLine() override;
    bool GetOnline(QString &AErrosMsg);
    // Starts a check without waiting (nothing when one runs or the cached
    // value is fresh); FinishOnlineCheck takes its result when it is done.
    void StartOnlineCheck();
    bool OnlineCheckRunning() const { return bool(FConCheckThread); }
    // The result of the last check (no new check).
    bool CachedOnline() const { return FIsOnlineDBX; }
    bool FinishOnlineCheck(bool AForce, QString *AErrosMsg = nullptr);

    QString GetSource() const override;
    QString GetSourceInProjectDir() const override;
    QString GetSourceDisplay() override;
    bool GetOpen() override;
    void SetOpen(bool AValue) override;
    void SaveXML(QDomDocument &AXMLDocument, QDomElement &ASourceNode) override;
    void LoadXML(QDomDocument &AXMLDocument, const QDomElement &ASourceNode, QChar AXMLDecimalSep) override;
    void Assign(const TekKvSource *ASource) override;
    bool ShowEditor() override { return ShowEditor(DefaultSourceSubTypeSet()); }
    bool ShowEditor(const TekKvSourceSubTypeSet &ASourceSubTypeSet) override
    {
        return runRegisteredEditor(ASourceSubTypeSet);
    }
    void MakeRelativePermanent() override;
    TSqlConnection *MainConnection() const override { return FSQLConnection.get(); }
    // Drops a table of the catalogue (the name is checked against it and
    // quoted); True when it is gone.
    bool DropTable(const QString &ATableName);

    // Queries handed out keep the connection open; it closes 5 s after the
    // last one is gone (the log-off timer).
    void QueryReleased();

protected:
    bool localFileDatabase() const;

    std::unique_ptr<TSqlConnection> FSQLConnection;
    std::unique_ptr<TSqlConnection> FReadOnlyConnection;
    std::shared_ptr<TekKvSQLConnectionCheck> FConCheckThread;
    std::unique_ptr<QTimer> FLogOffTimer;
    std::shared_ptr<std::atomic<int>> FLiveQueries;
    qint64 FOnlineTick = 0;
    bool FOnlineChecked = false;
    bool FIsOnlineDBX = false;
    QString FDriverName;
    QString FHostName = QStringLiteral("127.0.0.1");
    QString FDatabase;
    int FPort = 0;
    QChar FDecimalSep = QLatin1Char('.');
    QString FUserName;
    QString FPassword;
    bool FPasswordNeedsEntry = false;
    QString FStoredPassword; // the project file's protected form while it cannot be read here
};

class TekKvSourceFirebird : public TekKvSourceDBX
{
public:
    TekKvSourceFirebird();
    QString ClassName() const override { return QStringLiteral("TekKvSourceFirebird"); }
    bool IsFileDatabase() const override { return true; }
    QString QtDriverName() const override { return QStringLiteral("QIBASE"); }
    int DefaultPort() const override { return 3050; }
    void LoadXML(QDomDocument &AXMLDocument, const QDomElement &ASourceNode, QChar AXMLDecimalSep) override;
    void SetupConnection(TSqlConnection &AConnection, int ATimeout) const override;
    // A numbered backup copy of a database file on this machine.
    void BackupSource();
    // The default password of new Firebird sources (a setting).
    static QString DefaultPassword();
    static void SetDefaultPassword(const QString &AValue);
};

class TekKvSourceMSSQL : public TekKvSourceDBX
{
public:
    TekKvSourceMSSQL();
    QString ClassName() const override { return QStringLiteral("TekKvSourceMSSQL"); }
    QString GetConnectionDatabase() const override { return FDatabase; }
    QString QtDriverName() const override { return QStringLiteral("QODBC"); }
    int DefaultPort() const override { return 1433; }
    void SetupConnection(TSqlConnection &AConnection, int ATimeout) const override;
};

class TekKvSourceOracle : public TekKvSourceDBX
{
public:
    TekKvSourceOracle();
    QString ClassName() const override { return QStringLiteral("TekKvSourceOracle"); }
    QString Schema() const { return FSchema; }
    void SetSchema(const QString &AValue);
    static QString BuildSourceStringWithPort(const QString &AHostname, int APort, const QString &ADatabase)
    {
        return AHostname + QLatin1Char(':') + QString::number(APort) + QLatin1Char('/') + ADatabase;
    }
    void UpdateSourceString() override;
    QString QtDriverName() const override { return QStringLiteral("QODBC"); }
    int DefaultPort() const override { return FPort > 0 ? FPort : 1521; }
    void SetupConnection(TSqlConnection &AConnection, int ATimeout) const override;
    void SetOpen(bool AValue) override;
    void SaveXML(QDomDocument &AXMLDocument, QDomElement &ASourceNode) override;
    void LoadXML(QDomDocument &AXMLDocument, const QDomElement &ASourceNode, QChar AXMLDecimalSep) override;
    void Assign(const TekKvSource *ASource) override;
    // The statement that switches the session to the schema (quoted).
    QString SchemaStatement() const;

private:
    QString FSchema;
};

// Checks every server source of the list at once; waits about one online
// time-out in all. Answers the online state per source in list order.
std::vector<bool> CheckSourcesOnline(const std::vector<TekKvSourceDBX *> &ASources);
