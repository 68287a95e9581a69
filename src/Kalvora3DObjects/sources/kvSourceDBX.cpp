#include "kvSourceDBX.h"

#include "kvKalvoraGlobal.h"
#include "kvSQLDialects.h"
#include "kvSourcePassword.h"
#include "kvSqlConnection.h"
#include "kvUserHelp.h"
#include "kvUserQuestion.h"
#include "kvXmlNode.h"
#include "qmHostValidation.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <condition_variable>
#include <list>
#include <thread>

namespace {

// The help page on installing a database server, behind "Help" of the
// connection failure.
constexpr int FirebirdHelpContext = 20034;

QString projectDir()
{
    return SourceContext().ProjectDir ? SourceContext().ProjectDir() : QString();
}
bool checkOnline()
{
    return SourceContext().CheckOnline ? SourceContext().CheckOnline() : true;
}
int onlineTimeout()
{
    return SourceContext().OnlineTimeout ? SourceContext().OnlineTimeout() : 5000;
}
bool isLoading()
{
    return SourceContext().IsLoading ? SourceContext().IsLoading() : false;
}

// Threads of checks: finished ones are joined when the next check starts,
// the rest at program end.
struct CheckThreads
{
    std::mutex mutex;
    std::list<std::pair<std::shared_ptr<TekKvSQLConnectionCheck>, std::thread>> threads;
    ~CheckThreads() { joinAll(); }
    void joinAll()
    {
        decltype(threads) all;
        {
            std::lock_guard<std::mutex> lock(mutex);
            all.swap(threads);
        }
        for (auto &t : all)
            if (t.second.joinable())
                t.second.join();
    }
    void joinFinished()
    {
        decltype(threads) done;
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (auto it = threads.begin(); it != threads.end();) {
                auto next = std::next(it);
                if (it->first->Finished())
                    done.splice(done.end(), threads, it);
                it = next;
            }
        }
        for (auto &t : done)
            if (t.second.joinable())
                t.second.join();
    }
};
CheckThreads &checkThreads()
{
    static CheckThreads threads;
    return threads;
}

QString g_defaultFirebirdPassword = QStringLiteral("masterkey");

} // namespace

// ================================================================ check thread

std::shared_ptr<TekKvSQLConnectionCheck> TekKvSQLConnectionCheck::Start(const TSqlConnection &ASettings,
                                                                        const QString &AHostName, int AProbePort,
                                                                        int ATimeoutMs)
{
    auto check = std::make_shared<TekKvSQLConnectionCheck>();
    check->FHostName = AHostName;
    auto conn = std::make_unique<TSqlConnection>();
    conn->CloneSettings(ASettings);
    conn->AfterConnect = nullptr;
    checkThreads().joinFinished();
    std::thread t([check, c = std::move(conn), hosts = SharedHostInfos(), AProbePort, ATimeoutMs]() mutable {
        check->execute(std::move(c), std::move(hosts), AProbePort, ATimeoutMs);
    });
    std::lock_guard<std::mutex> lock(checkThreads().mutex);
    checkThreads().threads.emplace_back(check, std::move(t));
    return check;
}

void TekKvSQLConnectionCheck::WaitForAll()
{
    checkThreads().joinAll();
}

void TekKvSQLConnectionCheck::execute(std::unique_ptr<TSqlConnection> AConnection,
                                      std::shared_ptr<TqmHostInfos> AHostInfos, int AProbePort, int ATimeoutMs)
{
    // The host to test: the server part of "server\instance".
    QString host = FHostName;
    const int bs = host.indexOf(QLatin1Char('\\'));
    if (bs >= 0)
        host = host.left(bs);
    host = host.trimmed();
    try {
        if (!host.isEmpty() && AProbePort > 0) {
            if (!AHostInfos) {
                // Without the program's cache the check is this check's own.
                AHostInfos = std::make_shared<TqmHostInfos>();
                AHostInfos->SetTimeout(ATimeoutMs);
            }
            QString error;
            bool online = false, open = false;
            AHostInfos->ValidateHost(host, AProbePort, error, online, open, false);
            if (!online || !open) {
                setError(error.isEmpty() ? QStringLiteral("Could not open port: ") + QString::number(AProbePort)
                                         : error);
                FFinished = true;
                return;
            }
        }
        AConnection->SetConnectTimeout(ATimeoutMs);
        AConnection->Open();
        if (AConnection->Connected()) {
            AConnection->Close();
            FConnected = true;
        }
    } catch (const std::exception &e) {
        setError(QString::fromUtf8(e.what()));
    }
    AConnection.reset();
    FFinished = true;
}

// ================================================================ DBX base

TekKvSourceDBX::TekKvSourceDBX()
    : FSQLConnection(std::make_unique<TSqlConnection>()),
      FLogOffTimer(std::make_unique<QTimer>()),
      FLiveQueries(std::make_shared<std::atomic<int>>(0))
{
    FIsOnline = false;
    FLogOffTimer->setSingleShot(true);
    FLogOffTimer->setInterval(5000);
    QObject::connect(FLogOffTimer.get(), &QTimer::timeout, [this]() {
        if (FLiveQueries->load() == 0)
            SetOpen(false);
    });
}

TekKvSourceDBX::~TekKvSourceDBX()
{
    FLogOffTimer->stop();
}

void TekKvSourceDBX::SetHostName(const QString &AValue)
{
    FHostName = AValue;
    ResetOnlineState();
    UpdateSourceString();
}

void TekKvSourceDBX::SetDatabase(const QString &AValue)
{
    FDatabase = AValue;
    ResetOnlineState();
    UpdateSourceString();
}

void TekKvSourceDBX::SetPort(int AValue)
{
    FPort = AValue;
    ResetOnlineState();
    UpdateSourceString();
}

void TekKvSourceDBX::SetUserName(const QString &AValue)
{
    FUserName = AValue;
    ResetOnlineState();
}

void TekKvSourceDBX::SetPassword(const QString &AValue)
{
    // An empty entry is no new password for one that could not be read.
    if (FPasswordNeedsEntry && AValue.isEmpty())
        return;
    FPassword = AValue;
    FPasswordNeedsEntry = false;
    FStoredPassword.clear();
    ResetOnlineState();
}

bool TekKvSourceDBX::OnLocalMachine() const
{
    return FHostName.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
           || FHostName == QLatin1String("127.0.0.1");
}

void TekKvSourceDBX::UpdateSourceString()
{
    FSource = BuildSourceString(FHostName, FDatabase);
}

void TekKvSourceDBX::ResetOnlineState()
{
    if (isLoading())
        return;
    FIsOnlineDBX = false;
    FOnlineChecked = false;
    FOnlineTick = 0;
}

bool TekKvSourceDBX::HasConnectionInfo() const
{
    return !FDriverName.isEmpty() && !GetSource().isEmpty() && !GetConnectionDatabase().isEmpty();
}

void TekKvSourceDBX::SetupConnection(TSqlConnection &AConnection, int ATimeout) const
{
    AConnection.SetDriverName(QtDriverName());
    AConnection.SetHostName(FHostName);
    AConnection.SetDatabaseName(GetConnectionDatabase());
    AConnection.SetUserName(FUserName);
    AConnection.SetPassword(FPassword);
    AConnection.SetConnectTimeout(ATimeout);
    if (FPort > 0)
        AConnection.SetPort(FPort);
}

bool TekKvSourceDBX::localFileDatabase() const
{
    return OnLocalMachine() && IsFileDatabase();
}

QString TekKvSourceDBX::GetSourceInProjectDir() const
{
    if (!localFileDatabase() || projectDir().isEmpty())
        return FSource;
    return QDir(projectDir()).filePath(kv::sources::FileNamePart(FDatabase));
}

QString TekKvSourceDBX::GetSource() const
{
    if (!localFileDatabase())
        return FSource;
    if (!projectDir().isEmpty() && !kv::sources::FileNamePart(FDatabase).isEmpty()) {
        const QString inDir = GetSourceInProjectDir();
        if (QFileInfo(inDir).isFile())
            return FHostName + QLatin1Char(':') + inDir;
    }
    const QString found = kv::sources::FindFileInProjectDir(FDatabase, projectDir());
    if (!found.isEmpty())
        return FHostName + QLatin1Char(':') + found;
    return FSource;
}

QString TekKvSourceDBX::GetSourceDisplay()
{
    const QString src = GetSource();
    if (src != FSource && FIsOnlineDBX) {
        const int colon = src.indexOf(QLatin1Char(':'));
        const QString path = src.mid(colon + 1);
        return src.left(colon) + QStringLiteral(":..") + QDir::separator() + path.mid(projectDir().size() + 1);
    }
    return src;
}

void TekKvSourceDBX::MakeRelativePermanent()
{
    TekKvSourceDatabase::MakeRelativePermanent();
    if (localFileDatabase()) {
        const QString found = kv::sources::FindFileInProjectDir(FDatabase, projectDir());
        if (!found.isEmpty())
            FDatabase = found;
    }
}

bool TekKvSourceDBX::GetOnLine()
{
    if (isLoading() || checkOnline()) {
        QString err;
        return GetOnline(err);
    }
    return FIsOnlineDBX;
}

void TekKvSourceDBX::StartOnlineCheck()
{
    if (FConCheckThread)
        return;
    if (FSQLConnection->Connected()) {
        FIsOnlineDBX = true;
        return;
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (!checkOnline() && FOnlineChecked && now - FOnlineTick <= 60000)
        return;
    FOnlineTick = now;
    FOnlineChecked = true;
    FIsOnlineDBX = false;
    if (!HasConnectionInfo())
        return;
    if (SourceContext().ShowStatusText)
        SourceContext().ShowStatusText(QStringLiteral("Checking connection: ") + GetSource());
    TSqlConnection settings;
    SetupConnection(settings, onlineTimeout());
    const int probePort = FHostName.trimmed().isEmpty() ? 0 : (FPort > 0 ? FPort : DefaultPort());
    FConCheckThread = TekKvSQLConnectionCheck::Start(settings, FHostName, probePort, onlineTimeout());
}

bool TekKvSourceDBX::FinishOnlineCheck(bool AForce, QString *AErrosMsg)
{
    if (!FConCheckThread)
        return true;
    const bool done =
        FConCheckThread->Connected() || !FConCheckThread->ErrorMsg().isEmpty() || FConCheckThread->Finished();
    if (!done && !AForce)
        return false;
    FIsOnlineDBX = FConCheckThread->Connected();
    if (AErrosMsg)
        *AErrosMsg = FConCheckThread->ErrorMsg();
    if (!done && AErrosMsg && AErrosMsg->isEmpty())
        *AErrosMsg = QStringLiteral("The connection timed out");
    FConCheckThread.reset();
    return true;
}

bool TekKvSourceDBX::GetOnline(QString &AErrosMsg)
{
    AErrosMsg.clear();
    if (FSQLConnection->Connected()) {
        FIsOnlineDBX = true;
        return true;
    }
    if (!FConCheckThread) {
        StartOnlineCheck();
        if (!FConCheckThread)
            return FIsOnlineDBX; // cached, or nothing to check
    }
    QElapsedTimer timer;
    timer.start();
    const int wait = onlineTimeout();
    while (!FinishOnlineCheck(false, &AErrosMsg)) {
        if (timer.elapsed() >= wait) {
            FinishOnlineCheck(true, &AErrosMsg);
            break;
        }
        // Keep the program painting while the check runs.
        if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        QThread::msleep(20);
    }
    if (SourceContext().ShowStatusText)
        SourceContext().ShowStatusText(QString());
    return FIsOnlineDBX;
}

bool TekKvSourceDBX::GetOpen()
{
    FIsOpen = FSQLConnection->Connected();
    return FIsOpen;
}

void TekKvSourceDBX::SetOpen(bool AValue)
{
    if (AValue) {
        if (FSQLConnection->Connected()) {
            FIsOpen = true;
            return;
        }
        FIsOpen = false;
        try {
            SetupConnection(*FSQLConnection, onlineTimeout());
            FSQLConnection->Open();
            FIsOpen = FSQLConnection->Connected();
        } catch (const std::exception &e) {
            const QString err = QString::fromUtf8(e.what());
            SourceLog(QStringLiteral("SetOpen: Source: ") + GetSourceDisplay());
            SourceLog(QStringLiteral("SetOpen: Error:  ") + err);
            TUserQuestionLook look;
            look.Captions = {{TMsgDlgBtn::mbHelp, QStringLiteral("Firebird help!")}};
            look.ButtonWidth = 150;
            look.HasDefaultButton = true;
            look.DefaultButton = TMsgDlgBtn::mbHelp;
            AskUser(QStringLiteral("Unable to connect to the database. \n\nError:\n") + err
                        + QStringLiteral("\n\nFor Firebird Server installation press help!"),
                    TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp}, FirebirdHelpContext, look);
        }
    } else {
        if (FSQLConnection->Connected())
            FSQLConnection->Close();
        if (FReadOnlyConnection)
            FReadOnlyConnection->Close();
        FIsOpen = FSQLConnection->Connected();
    }
}

std::unique_ptr<TSqlQuery> TekKvSourceDBX::GetQuery()
{
    if (!FSQLConnection->Connected())
        SetOpen(true);
    if (!FSQLConnection->Connected())
        return nullptr;
    auto q = FSQLConnection->NewQuery();
    FLogOffTimer->stop();
    FLiveQueries->fetch_add(1);
    std::weak_ptr<std::atomic<int>> token = FLiveQueries;
    q->OnDestroy = [token, this]() {
        if (auto t = token.lock())
            QueryReleased();
    };
    return q;
}

std::unique_ptr<TSqlQuery> TekKvSourceDBX::GetReadOnlyQuery()
{
    if (!FReadOnlyConnection)
        FReadOnlyConnection = std::make_unique<TSqlConnection>();
    if (!FReadOnlyConnection->Connected()) {
        try {
            SetupConnection(*FReadOnlyConnection, onlineTimeout());
            FReadOnlyConnection->SetReadOnly(true);
            FReadOnlyConnection->Open();
        } catch (const std::exception &e) {
            SourceLog(QStringLiteral("SetOpen: Source: ") + GetSourceDisplay());
            SourceLog(QStringLiteral("SetOpen: Error:  ") + QString::fromUtf8(e.what()));
            return nullptr;
        }
    }
    return FReadOnlyConnection->NewQuery();
}

void TekKvSourceDBX::QueryReleased()
{
    if (FLiveQueries->fetch_sub(1) == 1) {
        FLogOffTimer->stop();
        FLogOffTimer->start();
    }
}

bool TekKvSourceDBX::DropTable(const QString &ATableName)
{
    const QString table = CheckedTableName(ATableName);
    if (table.isEmpty())
        return true;
    SetOpen(true);
    if (!GetOpen())
        return false;
    FSQLConnection->StartTransaction();
    try {
        FSQLConnection->ExecSQL(QStringLiteral("DROP TABLE ") + SQLQuoteName(this, table));
        FSQLConnection->Commit();
    } catch (...) {
        FSQLConnection->Rollback();
        throw;
    }
    return !TableExists(table);
}

void TekKvSourceDBX::SaveXML(QDomDocument &AXMLDocument, QDomElement &ASourceNode)
{
    TekKvSourceDatabase::SaveXML(AXMLDocument, ASourceNode);
    auto add = [&](const char *name, const QString &value) {
        QDomElement e = kv::xml::appendChild(ASourceNode, QString::fromLatin1(name));
        kv::xml::setText(e, value);
    };
    add("DriverName", FDriverName);
    add("Hostname", FHostName);
    add("Database", FDatabase);
    add("Port", QString::number(FPort));
    add("DecimalSep", QString(FDecimalSep));
    add("UserName", FUserName);
    // A stored password that cannot be read here stays as it was until the user types a new one.
    add("Password",
        FPasswordNeedsEntry && !FStoredPassword.isEmpty() ? FStoredPassword : kv::sources::ProtectPassword(FPassword));
}

void TekKvSourceDBX::LoadXML(QDomDocument &AXMLDocument, const QDomElement &ASourceNode, QChar AXMLDecimalSep)
{
    TekKvSourceDatabase::LoadXML(AXMLDocument, ASourceNode, AXMLDecimalSep);
    using namespace kv::xml;
    bool has = false;
    QString t = text(findChild(ASourceNode, QStringLiteral("DriverName")), &has);
    if (has)
        FDriverName = t;
    t = text(findChild(ASourceNode, QStringLiteral("Hostname")), &has);
    if (has)
        FHostName = t;
    t = text(findChild(ASourceNode, QStringLiteral("Database")), &has);
    if (has)
        FDatabase = t;
    t = text(findChild(ASourceNode, QStringLiteral("Port")), &has);
    if (has)
        FPort = t.toInt();
    t = text(findChild(ASourceNode, QStringLiteral("DecimalSep")), &has);
    if (has && !t.isEmpty())
        FDecimalSep = t[0];
    t = text(findChild(ASourceNode, QStringLiteral("UserName")), &has);
    if (has)
        FUserName = t;
    t = text(findChild(ASourceNode, QStringLiteral("Password")), &has);
    if (has) {
        QString pwd;
        FPasswordNeedsEntry = kv::sources::UnprotectPassword(t, pwd) == kv::sources::TPasswordRead::prUnreadable;
        FStoredPassword = FPasswordNeedsEntry ? t : QString();
        FPassword = pwd;
    }
}

void TekKvSourceDBX::Assign(const TekKvSource *ASource)
{
    TekKvSourceDatabase::Assign(ASource);
    if (auto *o = dynamic_cast<const TekKvSourceDBX *>(ASource)) {
        FDriverName = o->FDriverName;
        FHostName = o->FHostName;
        FDatabase = o->FDatabase;
        FPort = o->FPort;
        FDecimalSep = o->FDecimalSep;
        FUserName = o->FUserName;
        FPassword = o->FPassword;
        FPasswordNeedsEntry = o->FPasswordNeedsEntry;
        FStoredPassword = o->FStoredPassword;
    }
}

std::vector<bool> CheckSourcesOnline(const std::vector<TekKvSourceDBX *> &ASources)
{
    for (TekKvSourceDBX *s : ASources)
        if (s) {
            s->ResetOnlineState();
            s->StartOnlineCheck();
        }
    QElapsedTimer timer;
    timer.start();
    const int wait = onlineTimeout();
    for (;;) {
        bool all = true;
        for (TekKvSourceDBX *s : ASources)
            if (s && !s->FinishOnlineCheck(false))
                all = false;
        if (all)
            break;
        if (timer.elapsed() >= wait) {
            for (TekKvSourceDBX *s : ASources)
                if (s)
                    s->FinishOnlineCheck(true);
            break;
        }
        if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        QThread::msleep(20);
    }
    std::vector<bool> result;
    for (TekKvSourceDBX *s : ASources) {
        if (!s) {
            result.push_back(false);
            continue;
        }
        result.push_back(s->CachedOnline());
    }
    return result;
}

// ================================================================ Firebird

TekKvSourceFirebird::TekKvSourceFirebird()
{
    FSourceType = TekKvSourceType::stFirebird;
    FDriverName = QStringLiteral("Firebird");
    FUserName = QStringLiteral("sysdba");
    FPassword = DefaultPassword();
}

QString TekKvSourceFirebird::DefaultPassword()
{
    return g_defaultFirebirdPassword;
}

void TekKvSourceFirebird::SetDefaultPassword(const QString &AValue)
{
    g_defaultFirebirdPassword = AValue;
}

void TekKvSourceFirebird::SetupConnection(TSqlConnection &AConnection, int ATimeout) const
{
    TekKvSourceDBX::SetupConnection(AConnection, ATimeout);
    // The driver takes host and file apart: "host:path" becomes both.
    QString db = GetConnectionDatabase();
    const QString prefix = FHostName + QLatin1Char(':');
    if (!FHostName.isEmpty() && db.startsWith(prefix))
        db = db.mid(prefix.size());
    else if (FHostName.isEmpty() && db.startsWith(QLatin1Char(':')))
        db = db.mid(1);
    AConnection.SetDatabaseName(db);
}

void TekKvSourceFirebird::LoadXML(QDomDocument &AXMLDocument, const QDomElement &ASourceNode, QChar AXMLDecimalSep)
{
    TekKvSourceDBX::LoadXML(AXMLDocument, ASourceNode, AXMLDecimalSep);
    const int version = SourceContext().KvMODVersionRead ? SourceContext().KvMODVersionRead() : 10;
    if (version < 9) {
        FDatabase = FSource;
        FSource = QStringLiteral("127.0.0.1:") + FDatabase;
    }
}

void TekKvSourceFirebird::BackupSource()
{
    if (!OnLocalMachine())
        return;
    QString file = GetSource();
    const QString prefix = FHostName + QLatin1Char(':');
    if (file.startsWith(prefix))
        file = file.mid(prefix.size());
    if (!QFileInfo(file).isFile())
        return;
    // Numbered copies "<file>.Backup_<n>"; the newest five are kept.
    int next = 1;
    const QFileInfo fi(file);
    QStringList copies = fi.dir().entryList({fi.fileName() + QStringLiteral(".Backup_*")}, QDir::Files);
    for (const QString &c : copies)
        next = qMax(next, c.section(QStringLiteral(".Backup_"), -1).toInt() + 1);
    QFile::copy(file, file + QStringLiteral(".Backup_") + QString::number(next));
    copies = fi.dir().entryList({fi.fileName() + QStringLiteral(".Backup_*")}, QDir::Files);
    std::sort(copies.begin(), copies.end(), [](const QString &a, const QString &b) {
        return a.section(QStringLiteral(".Backup_"), -1).toInt() < b.section(QStringLiteral(".Backup_"), -1).toInt();
    });
    while (copies.size() > 5)
        QFile::remove(fi.dir().filePath(copies.takeFirst()));
}

// ================================================================ SQL Server

TekKvSourceMSSQL::TekKvSourceMSSQL()
{
    FSourceType = TekKvSourceType::stMSSQL;
    FDriverName = QStringLiteral("MSSQL");
}

void TekKvSourceMSSQL::SetupConnection(TSqlConnection &AConnection, int ATimeout) const
{
    TekKvSourceDBX::SetupConnection(AConnection, ATimeout);
    // FreeTDS through unixODBC; the connection text carries the server.
    QString server = FHostName;
    server.replace(QLatin1Char('\\'), QLatin1Char('\\'));
    AConnection.SetDatabaseName(QStringLiteral("DRIVER={FreeTDS};SERVER=%1;PORT=%2;DATABASE=%3;TDS_Version=7.4")
                                    .arg(server)
                                    .arg(FPort > 0 ? FPort : 1433)
                                    .arg(FDatabase));
}

// ================================================================ Oracle

TekKvSourceOracle::TekKvSourceOracle()
{
    FSourceType = TekKvSourceType::stOracle;
    FDriverName = QStringLiteral("Oracle");
    FPort = 1521;
}

void TekKvSourceOracle::SetSchema(const QString &AValue)
{
    FSchema = AValue;
    ResetOnlineState();
}

void TekKvSourceOracle::UpdateSourceString()
{
    FSource = BuildSourceStringWithPort(FHostName, FPort, FDatabase);
}

void TekKvSourceOracle::SetupConnection(TSqlConnection &AConnection, int ATimeout) const
{
    TekKvSourceDBX::SetupConnection(AConnection, ATimeout);
    AConnection.SetDatabaseName(
        QStringLiteral("DRIVER={Oracle};DBQ=%1:%2/%3").arg(FHostName).arg(FPort).arg(FDatabase));
}

QString TekKvSourceOracle::SchemaStatement() const
{
    // The schema is a name: quoted as an identifier, never placed as SQL.
    QString s = FSchema;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QStringLiteral("ALTER SESSION SET CURRENT_SCHEMA = \"") + s + QLatin1Char('"');
}

void TekKvSourceOracle::SetOpen(bool AValue)
{
    TekKvSourceDBX::SetOpen(AValue);
    if (AValue && GetOpen() && !FSchema.isEmpty()) {
        try {
            FSQLConnection->ExecSQL(SchemaStatement());
        } catch (const std::exception &e) {
            SourceLog(QStringLiteral("SetOpen: Error:  ") + QString::fromUtf8(e.what()));
        }
    }
}

void TekKvSourceOracle::SaveXML(QDomDocument &AXMLDocument, QDomElement &ASourceNode)
{
    TekKvSourceDBX::SaveXML(AXMLDocument, ASourceNode);
    QDomElement e = kv::xml::appendChild(ASourceNode, QStringLiteral("Schema"));
    kv::xml::setText(e, FSchema);
}

void TekKvSourceOracle::LoadXML(QDomDocument &AXMLDocument, const QDomElement &ASourceNode, QChar AXMLDecimalSep)
{
    TekKvSourceDBX::LoadXML(AXMLDocument, ASourceNode, AXMLDecimalSep);
    bool has = false;
    const QString t = kv::xml::text(kv::xml::findChild(ASourceNode, QStringLiteral("Schema")), &has);
    if (has)
        FSchema = t;
}

void TekKvSourceOracle::Assign(const TekKvSource *ASource)
{
    TekKvSourceDBX::Assign(ASource);
    if (auto *o = dynamic_cast<const TekKvSourceOracle *>(ASource))
        FSchema = o->FSchema;
}

// ================================================================ manager lookup

TekKvSource *TekKalvoraSourceManager::GetSource_DBX(const QString &ADriverName, const QString &AHostname,
                                                    const QString &ADatabase, int APort,
                                                    TekKvSourceSubType ASubType) const
{
    for (int i = 0; i < Count(); ++i) {
        auto *s = dynamic_cast<TekKvSourceDBX *>(Items(i));
        if (!s)
            continue;
        if (s->DriverName().compare(ADriverName, Qt::CaseInsensitive) == 0
            && s->HostName().compare(AHostname, Qt::CaseInsensitive) == 0
            && s->Database().compare(ADatabase, Qt::CaseInsensitive) == 0 && s->Port() == APort
            && s->SourceSubType() == ASubType)
            return s;
    }
    return nullptr;
}
