/*
 * Sends logins, table queries, grid downloads and portal look-ups to a remote data service over
 * one connection per object. Data requests first check LoggedIn() and give an empty result without
 * a session, so Login comes first; PortalLogin then adds the user and portal that later
 * table-of-contents queries carry. A query picks its server class from the driver name, opens the
 * dataset there, prepares the statement and fetches the rows. A grid goes through its contents
 * record and a temporary file into a TGrid. Transport errors become an exception, a message or a
 * log line, depending on the method. A single-shot timer ends idle sessions.
 */
#include "kvNbClient.h"

#include "dataset/kvClientDataSet.h"
#include "dataset/kvDataSet.h"
#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvNbServerMethods.h"
#include "kvObjectEditors.h"
#include "kvUserQuestion.h"
#include "qmGrid.h"
#include "qmMath.h"
#include "qmProgress.h"
#include "qmHostValidation.h"
#include "qmTypes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// The six portal roles (the same identifiers as the portal web API's).
const QString NbRoleSuperUser = QStringLiteral("2f1c6a52-9d0e-4b8a-a1f3-0c7e5d4b3a21");
const QString NbRoleAdministrator = QStringLiteral("7a3e9c10-5b2d-4e6f-8a9b-1c2d3e4f5a6b");
const QString NbRoleBasic = QStringLiteral("c4d5e6f7-0a1b-4c2d-9e3f-4a5b6c7d8e9f");
const QString NbRoleExtended = QStringLiteral("e1f2a3b4-c5d6-4e7f-8091-a2b3c4d5e6f7");
const QString NbRoleQualityAssurance = QStringLiteral("5e6f7a8b-9c0d-4e1f-a2b3-c4d5e6f7a8b9");
const QString NbRoleViewer = QStringLiteral("9b8a7c6d-5e4f-4a3b-8c2d-1e0f9a8b7c6d");

// Used unless the general settings name another host. GetTOC_Record compares the logged-in host
// with the resulting value to choose its form of query.
const QString NbDefaultGeusHost = QStringLiteral("nimbora.geus.invalid");

void NbInfo(const QString &AText)
{
    AskUser(AText, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

// The family of server methods that serves a driver. None makes the callers give up before any
// request is sent.
enum class TNbClass { None, Nb, DBX, ADO };

// The driver name is lowered first, so the literals here must be lower case: "MSSQL9" becomes
// "mssql9" and gives DBX. The whole name has to match; a name with extra blanks gives None.
TNbClass NbClassOfDriver(const QString &ADriver)
{
    const QString d = ADriver.toLower();
    if (d == QLatin1String("{postgresql unicode}"))
        return TNbClass::Nb;
    if (d == QLatin1String("firebird") || d == QLatin1String("mssql") || d == QLatin1String("mssql9")
        || d == QLatin1String("oracle"))
        return TNbClass::DBX;
    if (d == QLatin1String("access"))
        return TNbClass::ADO;
    return TNbClass::None;
}

} // namespace

// machineUniqueId() is empty where the system supplies none; the result is then the host name
// followed by the slash.
QString NbMachineID()
{
    return QSysInfo::machineHostName() + QLatin1Char('/') + QString::fromLatin1(QSysInfo::machineUniqueId());
}

// Accepts relative paths that stay below their starting folder. "a\..\b" is refused, while
// "a..b/c.grd" passes, because only a whole part equal to ".." counts as a parent step.
bool NbIsSafePortalGridPath(const QString &APath)
{
    if (APath.trimmed().isEmpty() || APath.contains(QLatin1Char(':')) || APath.contains(QChar(0)))
        return false;
    // Both kinds of separator are brought to one form, so that the split below finds the parts of
    // a path written with backslashes on any platform.
    QString p = APath;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (p.startsWith(QLatin1Char('/')) || QDir::isAbsolutePath(APath))
        return false;
    for (const QString &part : p.split(QLatin1Char('/')))
        if (part == QLatin1String(".."))
            return false;
    return true;
}

// Builds a new path in the temporary folder for one download. Type "Portal", name "Kote 5",
// version 2 and extension ".grd" give "nb_Portal_Kote_5_2_" plus eight hex digits and ".grd".
QString NbSafeGridFileName(const QString &ADataType, const QString &ADataName, int ADataVersion,
                           const QString &AExtension)
{
    // A name with path characters is refused outright; the replacement below would otherwise turn
    // it quietly into a different, valid name.
    if (ADataName.contains(QLatin1Char('/')) || ADataName.contains(QLatin1Char('\\'))
        || ADataName.contains(QLatin1String("..")) || ADataName.contains(QLatin1Char(':')))
        throw NimboraException(
            QStringLiteral("Nimbora grid download refused: the grid name \"%1\" holds a path").arg(ADataName));
    // Only two extensions can result: ".grd3" in any letter case, and ".grd" for everything else,
    // an empty text included.
    const QString ext = AExtension.compare(QLatin1String(".grd3"), Qt::CaseInsensitive) == 0 ? QStringLiteral(".grd3")
                                                                                             : QStringLiteral(".grd");
    // Letters outside ASCII also become underscores, so different grid names can give the same
    // base. The random part of the file name keeps their files apart.
    QString base = ADataType + QLatin1Char('_') + ADataName;
    base.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]")), QStringLiteral("_"));
    base = base.left(60);
    const QString dir = QDir::temp().filePath(QStringLiteral("Kalvora3D-cloud"));
    QDir().mkpath(dir);
    // The execute bit is what lets the owner enter the folder. On systems with Unix permissions
    // other users get no access to the downloads.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString unique = QUuid::createUuid().toString(QUuid::Id128).left(8);
    // After the replacement above the base holds no percent sign, so the chained arg() calls
    // cannot take part of a grid name for a place marker.
    return QDir(dir).filePath(QStringLiteral("nb_%1_%2_%3%4").arg(base).arg(ADataVersion).arg(unique, ext));
}

TekNbClient::TekNbClient(int AOnlineTimeout)
    : FConnection(std::make_unique<TNbConnection>()),
      FHostInfos(SharedHostInfos()),
      FLogOffTimer(std::make_unique<QTimer>()),
      FOnlineTimeout(AOnlineTimeout),
      FGeusURL(NbDefaultGeusHost)
{
    // The survey's host is a setting of the installation (general settings).
    if (const TekKalvoraGlobal *global = KalvoraGlobal(); global && !global->URL_GEUS_Nimbora().trimmed().isEmpty())
        FGeusURL = global->URL_GEUS_Nimbora().trimmed();
    // Without a shared host table the client makes its own, with 5000 ms when the given timeout is
    // zero or negative.
    if (!FHostInfos) {
        FHostInfos = std::make_shared<TqmHostInfos>();
        FHostInfos->SetTimeout(FOnlineTimeout > 0 ? FOnlineTimeout : 5000);
    }
    // The timer is only set up here; touch() starts it. The lambda may hold this because the timer
    // belongs to the client and the connection ends with it.
    FLogOffTimer->setInterval(5000);
    FLogOffTimer->setSingleShot(true);
    QObject::connect(FLogOffTimer.get(), &QTimer::timeout, [this] { LogOffCheck(); });
}

TekNbClient::~TekNbClient()
{
    // Stopped first, so that no idle check can fire while the session is being closed.
    FLogOffTimer->stop();
    if (LoggedIn())
        Logoff();
}

bool TekNbClient::LoggedIn() const
{
    return FConnection->Connected();
}

void TekNbClient::SetTls(bool AForce, const QString &ACaFile)
{
    FConnection->SetForceTls(AForce);
    FConnection->SetCaCertificateFile(ACaFile);
}

void TekNbClient::touch()
{
    FLogOffTimer->start(); // a fresh 5000 ms
}

// Runs from the timer and also directly from GetGrid. A completed download therefore ends the
// session at once, unless an edit is open or a request is running, and the caller has to log in
// again for its next request.
void TekNbClient::LogOffCheck()
{
    FLogOffTimer->stop();
    // A request still being answered is never ended by the idle timer: the
    // check comes again once the connection has been idle for the interval.
    if (FConnection->Busy()) {
        touch();
        return;
    }
    // When the timer fires during a download the session stays and the timer is not started again;
    // after a completed download GetGrid makes this check itself. FEditing, set by an edit
    // permission query, holds the session open in the same way.
    if (!FDownloadingGrid && !FEditing && LoggedIn())
        Logoff();
}

namespace {
// The connect time-out of a login: the general settings' "Nimbora service
// timeout" (60000 ms unless set).
int NbConnectTimeout()
{
    const TekKalvoraGlobal *global = KalvoraGlobal();
    const int ms = global ? global->OnlineTimeoutNb() : 0;
    return ms > 0 ? ms : 60000;
}
} // namespace

// An open session is taken as proof and no host check is made. Otherwise the host must be online
// and its port open; the error text is shown only on request, and the result is false either way.
bool TekNbClient::AliveHost(const QString &AHostName, int APort, bool AShowError, bool AForceValidate)
{
    if (LoggedIn())
        return true;
    QString error;
    bool online = false, open = false;
    FHostInfos->ValidateHost(AHostName.trimmed(), APort, error, online, open, AForceValidate);
    if (online && open)
        return true;
    if (AShowError && !error.isEmpty())
        NbInfo(error);
    return false;
}

bool TekNbClient::AliveNimbora(const QString &AHostName, int APort, bool AShowError)
{
    if (!AliveHost(AHostName, APort, AShowError))
        return false;
    // The trial login runs on a connection of its own, so the state of FConnection is not touched.
    TNbConnection trial;
    try {
        trial.Connect(AHostName, APort, QStringLiteral("KvPublic"), QString(), NbConnectTimeout());
        trial.Disconnect();
        return true;
    } catch (const ENbTransportError &e) {
        // With AShowError a failed trial login is thrown, whereas a failed host check above shows
        // its message and returns false. A caller that passes true must be ready for both.
        if (AShowError)
            throw NimboraException(QStringLiteral("Nimbora :") + e.Message());
        LogCaught(QStringLiteral("TekNbClient"), QStringLiteral("AliveNimbora: ") + e.Message());
        return false;
    }
}

// The dialog is looked up by key among the registered editors. Where none is registered, Login
// with AShowLogInDlg returns false.
bool TekNbClient::HasLogInDlg()
{
    return KvObjectEditors().Has(TekNbLoginRequest::Key());
}

// Returns false only when the dialog is missing or not confirmed; a failed connection is thrown,
// with ENbLoginRefused for a refused user name or password. The names typed in the dialog go back
// to the caller even when the connection then fails.
bool TekNbClient::Login(const QString &AHostName, int APort, QString &AUserName, QString &APassword, bool AShowLogInDlg)
{
    // Comes before the old session is closed, so a cancelled dialog leaves an existing session as
    // it was.
    if (AShowLogInDlg) {
        TekNbLoginRequest ask;
        ask.Registry = ProgramRegistry();
        ask.HostName = AHostName;
        ask.UserName = AUserName;
        ask.Password = APassword;
        if (!HasLogInDlg() || !KvObjectEditors().RunRequest(TekNbLoginRequest::Key(), &ask))
            return false;
        AUserName = ask.UserName;
        APassword = ask.Password;
    }
    if (LoggedIn())
        Logoff();
    // Logoff clears this too, but it is skipped when the old session was already lost. Entries
    // left from that session would make GetQuery skip opening a dataset in the new one.
    FOpenedOn.clear();
    try {
        FConnection->Connect(AHostName, APort, AUserName, APassword, NbConnectTimeout());
    } catch (const ENbTransportError &e) {
        // The session call answers 401 only for a user name or password it does not accept.
        if (e.HttpStatus() == 401)
            throw ENbLoginRefused(QStringLiteral("Nimbora ") + e.Message());
        throw NimboraException(QStringLiteral("Nimbora ") + e.Message());
    }
    // Stored only after a successful connection, and trimmed because GetTOC_Record compares it
    // with the trimmed FGeusURL.
    FHostName = AHostName.trimmed();
    FPort = APort;
    FUserName = AUserName;
    AddLOG_Text(QStringLiteral("Login"));
    touch();
    return true;
}

void TekNbClient::Logoff()
{
    // The log entry travels over the session itself, so it has to be sent before the disconnect.
    if (LoggedIn())
        AddLOG_Text(QStringLiteral("Logout"));
    FConnection->Disconnect();
    FOpenedOn.clear();
}

// Runs one statement on a dataset and returns its rows, owned by the caller. The result is null
// without a session, for an unknown driver, or when the service does not open or prepare;
// transport errors are thrown.
std::unique_ptr<TDataSet> TekNbClient::GetQuery(const QString &ADataType, const QString &ADataName, int ADataVersion,
                                                const QString &ASrcDriverName, const QString &AStatement,
                                                const QVariantMap &ABind, TekNbQueryType AQueryType)
{
    if (!LoggedIn())
        return nullptr;
    const TNbClass cls = NbClassOfDriver(ASrcDriverName);
    if (cls == TNbClass::None)
        return nullptr;
    // The number itself is sent to the service, so the values of TekNbQueryType are part of the
    // protocol and cannot be reordered freely.
    const int kind = int(AQueryType);
    // Identifies what a server class has open: type "DB", name "Wells", version 3 and kind 0 give
    // the four lines DB, Wells, 3 and 0. The kind belongs to it because two of the three classes
    // take it when opening.
    const QString opened = QStringLiteral("%1\n%2\n%3\n%4").arg(ADataType, ADataName).arg(ADataVersion).arg(kind);
    std::unique_ptr<TDataSet> result;
    QString serverClass;
    // The dataset stays open on its server class in the session: a query
    // after another on the same dataset is only prepared (one request less,
    // and no look-up of the table of contents on the service). Opened again
    // when the session no longer has it open.
    auto prepare = [&](const std::function<bool()> &AOpen, const std::function<bool()> &APrepare) {
        // If the dataset is noted as open but preparing fails, control falls through to a new
        // opening and one more attempt, so a statement is prepared at most twice.
        if (FOpenedOn.value(serverClass) == opened && APrepare())
            return true;
        // The note goes before the opening and returns only after it succeeded, so a failed
        // opening never leaves a dataset marked as open. There is one note per server class;
        // another dataset on the same class replaces it.
        FOpenedOn.remove(serverClass);
        if (!AOpen())
            return false;
        FOpenedOn.insert(serverClass, opened);
        return APrepare();
    };
    try {
        bool ok = false;
        if (cls == TNbClass::Nb) {
            TNbServerMethodsNbClient p(FConnection.get());
            serverClass = p.ServerClass();
            ok = prepare([&] { return p.OpenSource(MachineID, ADataType, ADataName, ADataVersion, kind); },
                         [&] { return p.PrepareQuery(MachineID, AStatement, kind, ABind); });
        } else if (cls == TNbClass::DBX) {
            TNbServerMethodsDBXClient p(FConnection.get());
            serverClass = p.ServerClass();
            ok = prepare([&] { return p.OpenSource(MachineID, ADataType, ADataName, ADataVersion); },
                         [&] { return p.PrepareQuery(MachineID, AStatement, kind, ABind); });
        } else {
            TNbServerMethodsADOClient p(FConnection.get());
            serverClass = p.ServerClass();
            ok = prepare([&] { return p.OpenSource(MachineID, ADataType, ADataName, ADataVersion, kind); },
                         [&] { return p.PrepareQuery(MachineID, AStatement, kind, ABind); });
            // Set whether or not the prepare succeeded, and again in the catch below, so that
            // LogOffCheck does not end a session in which an edit was asked for.
            if (AQueryType == TekNbQueryType::qtEditPermission)
                FEditing = true;
        }
        // The fetch names only the server class, not the statement, so it has to follow its own
        // prepare directly.
        if (ok)
            result = FConnection->FetchRows(serverClass);
    } catch (const ENbTransportError &e) {
        // After a transport error it is not known what the session still has open, so the next
        // query on this class opens its dataset again.
        FOpenedOn.remove(serverClass);
        if (cls == TNbClass::ADO && AQueryType == TekNbQueryType::qtEditPermission)
            FEditing = true;
        touch();
        throw NimboraException(QStringLiteral("Nimbora ") + e.Message());
    }
    touch();
    return result;
}

void TekNbClient::GetTableOrFieldNames(QStringList &AFieldNames, const QString &ADataType, const QString &ADataName,
                                       int ADataVersion, const QString &ASrcDriverName, const QString &ATableName)
{
    // Cleared before any check, so the caller gets an empty list, never old names, without a
    // session, on an error, or for a driver outside the DBX and ADO classes.
    AFieldNames.clear();
    if (!LoggedIn())
        return;
    // The server class of the dataset's driver (MSSQL and Oracle databases
    // are served by the DBX class, as Firebird ones).
    const TNbClass cls = NbClassOfDriver(ASrcDriverName);
    try {
        QString text;
        if (cls == TNbClass::DBX)
            text = TNbServerMethodsDBXClient(FConnection.get())
                       .GetTableOrFieldNames(MachineID, ADataType, ADataName, ADataVersion, ATableName);
        else if (cls == TNbClass::ADO)
            text = TNbServerMethodsADOClient(FConnection.get())
                       .GetTableOrFieldNames(MachineID, ADataType, ADataName, ADataVersion, ATableName);
        else
            return;
        // The answer holds one name per line. Trimming removes the carriage return that a CR LF
        // line end leaves on each name.
        AFieldNames = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (QString &n : AFieldNames)
            n = n.trimmed();
    } catch (const ENbTransportError &e) {
        throw NimboraException(QStringLiteral("Nimbora ") + e.Message());
    }
    touch();
}

// Downloads one grid within the extent and loads it. Null means no session, no contents record, no
// data from the service or a stop by the user; failures are thrown. After a successful load the
// file stays on disk and its path goes to AFileName.
std::unique_ptr<TGrid> TekNbClient::GetGrid(const QString &ADataType, const QString &ADataName, int ADataVersion,
                                            const TqmExtent &AExtent, const QString &AExtension,
                                            const QString &AGridPath, QString *AFileName)
{
    if (!LoggedIn())
        return nullptr;
    std::unique_ptr<TGrid> grid;
    struct TDownloading
    {
        // Holds the download flag for the length of a scope. The destructor also clears it when an
        // exception leaves the scope, so a failed download cannot block the idle logoff.
        bool &Flag;
        explicit TDownloading(bool &F) : Flag(F) { Flag = true; }
        ~TDownloading() { Flag = false; }
    };
    // A portal grid's path names the service's stored file: a relative path
    // without parent steps, whatever the server sent.
    if (ADataType == QLatin1String("Portal") && !NbIsSafePortalGridPath(AGridPath))
        throw NimboraException(
            QStringLiteral("Nimbora grid download refused: the grid path \"%1\" is not a plain relative path")
                .arg(AGridPath.left(200)));
    try {
        // Fetched before the download because its Info text holds the node counts that limit the
        // size of the answer.
        const std::unique_ptr<TekNbTOCRecord> rec = GetTOC_Record(ADataType, ADataName, ADataVersion, true);
        if (!rec) {
            LogOffCheck();
            return nullptr;
        }
        const QString file = NbSafeGridFileName(ADataType, ADataName, ADataVersion, AExtension);
        {
            // The enclosing block ends this mark before the final LogOffCheck, which would
            // otherwise see a running download and keep the session.
            TDownloading mark(FDownloadingGrid);
            TNbServerMethodsGRDClient p(FConnection.get());
            bool opened = false;
            if (ADataType != QLatin1String("Portal"))
                opened = p.OpenSource(MachineID, ADataType, ADataName, ADataVersion);
            else if (!AGridPath.isEmpty())
                opened = p.OpenSourcePortal(MachineID, ADataType, ADataName, ADataVersion, AGridPath);
            if (opened) {
                // The answer may not be larger than the entry's nodes need.
                TekNbGridInfo info;
                info.ReadInfo(rec->Info);
                // MaxGridBytes alone applies when the node counts are missing. A grid of 1000 x
                // 800 x 1 nodes gets 25,600,000 + 65,536 = 25,665,536 bytes. The first factor is
                // widened to 64 bits because 50000 x 50000 nodes already exceed an int.
                qint64 limit = MaxGridBytes;
                if (info.NodesX > 0 && info.NodesY > 0)
                    limit = std::min<qint64>(limit, qint64(info.NodesX) * info.NodesY * info.NodesZ * 32 + 65536);
                // The blocks go to the file as they arrive, with the
                // progress form's Stop; a stopped or failed download leaves
                // no part of the file behind.
                constexpr qint64 Block = 102400;
                // Opened in begin and not here, so a request that brings no answer creates no
                // file.
                QFile f(file);
                QByteArray block;
                bool stopped = false, progress = false;
                // Negative means that no size was announced; the length check after the download
                // is then left out.
                qint64 announced = -1;
                // A stop is raised as a transport error because that is the way out of the running
                // GetGridTo call. The stopped flag lets the catch below tell it from a real
                // failure.
                const auto writeBlock = [&] {
                    if (f.write(block) != block.size())
                        throw ENbTransportError(QStringLiteral("cannot write ") + file);
                    // Keeps the reserved buffer for the next block, where clear() would release
                    // it.
                    block.resize(0);
                    fProgress->UpdateStatus();
                    if (fProgress->Stopped()) {
                        stopped = true;
                        throw ENbTransportError(QStringLiteral("The grid download was stopped"));
                    }
                };
                const auto begin = [&](qint64 ASize) {
                    announced = ASize;
                    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                        throw ENbTransportError(QStringLiteral("cannot write ") + file);
                    block.reserve(Block);
                    // The number of progress steps: 1,048,576 bytes / 102400 = 10.24 gives 10, and
                    // an unknown size gives 0. The cap is applied while the value is still a
                    // double, since converting one too large for an int is undefined.
                    const int blocks = ASize > 0 ? int(std::min<double>(RoundHalfEven(double(ASize) / Block), 1e9)) : 0;
                    fProgress->Initialize(QStringLiteral("Downloading grid from Nimbora"), blocks, 1, blocks > 10,
                                          true);
                    progress = true;
                };
                // Regroups pieces of any length into full blocks. A piece of 150000 bytes on an
                // empty buffer writes one block of 102400 and leaves 47600 waiting. A full block
                // is written at once, so there is always room for at least one byte.
                const auto sink = [&](const char *AData, qsizetype ASize) {
                    while (ASize > 0) {
                        const qsizetype n = std::min<qsizetype>(ASize, Block - block.size());
                        block.append(AData, n);
                        AData += n;
                        ASize -= n;
                        if (block.size() == Block)
                            writeBlock();
                    }
                };
                bool streamed = false;
                try {
                    streamed = p.GetGridTo(MachineID, AExtent.MinX(), AExtent.MaxX(), AExtent.MinY(), AExtent.MaxY(),
                                           limit, begin, sink);
                    // The last block is usually not full, so sink has not written it. It must be
                    // on file before the sizes are compared.
                    if (streamed && !block.isEmpty())
                        writeBlock();
                    // Catches an answer that was cut short yet ended without a transport error.
                    if (streamed && announced >= 0 && f.size() != announced)
                        throw ENbTransportError(QStringLiteral("the answer is %1 bytes where %2 were announced")
                                                    .arg(f.size())
                                                    .arg(announced));
                    f.close();
                } catch (const ENbTransportError &e) {
                    // Windows does not remove a file that is still open, so it is closed first.
                    if (f.isOpen())
                        f.close();
                    QFile::remove(file);
                    if (progress)
                        fProgress->Hide();
                    // A stop by the user is no error: it is logged and the caller gets null.
                    if (stopped) {
                        WriteLog(QStringLiteral("Nimbora grid download stopped by the user: ") + ADataName);
                        LogOffCheck();
                        return nullptr;
                    }
                    throw NimboraException(QStringLiteral("Nimbora grid download failed: ") + e.Message());
                }
                if (progress)
                    fProgress->Hide();
                // Removed so that the check for the file below finds nothing and the result stays
                // null.
                if (!streamed)
                    QFile::remove(file);
            }
        }
        // The file exists only after a complete download, so this one test covers both a source
        // that was not opened and an answer that did not come.
        if (QFileInfo::exists(file)) {
            grid = std::make_unique<TGrid>(file);
            if (AFileName)
                *AFileName = file;
        }
    } catch (const NimboraException &) {
        // Caught ahead of the general handler, which would put a second prefix before a message
        // that is already complete.
        LogOffCheck();
        throw;
    } catch (const std::exception &e) {
        LogOffCheck();
        throw NimboraException(QStringLiteral("Nimbora grid download failed ") + QString::fromUtf8(e.what()));
    }
    LogOffCheck();
    return grid;
}

// Unlike the query methods this one shows a transport error to the user and returns an empty text,
// the same result as without a session.
QString TekNbClient::GetGridPath(const QString &ADataType, const QString &ADataName, int ADataVersion,
                                 const QString &AGridGuid)
{
    if (!LoggedIn())
        return {};
    try {
        return TNbServerMethodsNbClient(FConnection.get())
            .GetGridPath(MachineID, ADataType, ADataName, ADataVersion, AGridGuid);
    } catch (const ENbTransportError &e) {
        NbInfo(e.Message());
        return {};
    }
}

std::unique_ptr<TDataSet> TekNbClient::GetTOC_Query(const QString &ADataType, const QString &ADataName,
                                                    int ADataVersion, bool AFullTOCDataset, const QString &AUserGUID,
                                                    int APortalID)
{
    if (!LoggedIn())
        return nullptr;
    try {
        TNbServerMethodsTOCClient p(FConnection.get());
        if (!p.PrepareQueryTOC(ADataType, ADataName, ADataVersion, AFullTOCDataset, MachineID, AUserGUID, APortalID))
            return nullptr;
        touch();
        return FConnection->FetchRows(p.ServerClass());
    } catch (const ENbTransportError &e) {
        throw NimboraException(QStringLiteral("Nimbora ") + e.Message());
    }
}

// AStatement is passed on as given; the callers here send the name of a statement, such as
// "TOC.Record", with its values bound by name.
std::unique_ptr<TDataSet> TekNbClient::GetTOC_Query(const QString &AStatement, const QVariantMap &ABind)
{
    if (!LoggedIn())
        return nullptr;
    try {
        TNbServerMethodsTOCClient p(FConnection.get());
        if (!p.PrepareQuery(MachineID, AStatement, ABind))
            return nullptr;
        touch();
        return FConnection->FetchRows(p.ServerClass());
    } catch (const ENbTransportError &e) {
        throw NimboraException(QStringLiteral("Nimbora ") + e.Message());
    }
}

std::unique_ptr<TDataSet> TekNbClient::GetTOC_QuerySelectGUI(const QString &ADataType)
{
    return GetTOC_Query(QStringLiteral("TOC.SelectGUI"), {{QStringLiteral("datatype"), ADataType}});
}

std::unique_ptr<TDataSet> TekNbClient::GetTOC_QuerySelectAll(const QString &ADataType)
{
    return GetTOC_Query(QStringLiteral("TOC.SelectAll"), {{QStringLiteral("datatype"), ADataType}});
}

// On the host in FGeusURL the record is read by a named statement; on other hosts the query also
// carries the user and portal kept by PortalLogin. The host names are compared exactly, letter
// case included. Null means no session or a query the service did not prepare.
std::unique_ptr<TekNbTOCRecord> TekNbClient::GetTOC_Record(const QString &ADataType, const QString &ADataName,
                                                           int ADataVersion, bool AGetSpaces)
{
    std::unique_ptr<TDataSet> d;
    if (FHostName != FGeusURL)
        d = GetTOC_Query(ADataType, ADataName, ADataVersion, true, FUserGuid, FPortalID);
    else
        d = GetTOC_Query(QStringLiteral("TOC.Record"), {{QStringLiteral("datatype"), ADataType},
                                                        {QStringLiteral("dataname"), ADataName},
                                                        {QStringLiteral("dataversion"), ADataVersion}});
    if (!d)
        return nullptr;
    d->First();
    auto r = TOCRecordFromDataset(d.get());
    if (AGetSpaces)
        ReadTOCSpacings(d.get(), *r);
    return r;
}

// Compares the cells in the extent with the entry's limit. An extent of 10000 x 5000 with spacings
// of 100 has 100 x 50 = 5000 cells; with a limit of 4000 the user is told to reduce the area to
// 100 x 100 x 4000 = 40,000,000 m^2. The negated tests also let a NaN spacing count as none.
bool TekNbClient::WithinLimit(const TqmExtent &AExtent, const TekNbTOCRecord &ATocRecord)
{
    if (!(ATocRecord.SpaceX > 0) || !(ATocRecord.SpaceY > 0))
        return true; // no spacings: nothing to count
    const double nx = std::trunc(AExtent.Width() / ATocRecord.SpaceX);
    const double ny = std::trunc(AExtent.Height() / ATocRecord.SpaceY);
    // Compared as doubles, because the product of the two counts can exceed an int for a large
    // extent with a fine spacing.
    if (double(ATocRecord.MaxLimit) >= nx * ny)
        return true;
    NbInfo(QStringLiteral("The max limit for loading ") + ATocRecord.Description
           + QStringLiteral(" has been reached. Please reduce the scene extent area to ")
           + QString::number(qint64(std::trunc(ATocRecord.SpaceX * ATocRecord.SpaceY * ATocRecord.MaxLimit)))
           + QStringLiteral("m^2"));
    return false;
}

std::unique_ptr<TDataSet> TekNbClient::GetLOG_Query(const QString &AStatement, const QVariantMap &ABind)
{
    if (!LoggedIn())
        return nullptr;
    try {
        TNbServerMethodsLOGClient p(FConnection.get());
        if (!p.PrepareQuery(MachineID, AStatement, ABind))
            return nullptr;
        return FConnection->FetchRows(p.ServerClass());
    } catch (const ENbTransportError &e) {
        throw NimboraException(QStringLiteral("Nimbora ") + e.Message());
    }
}

// A failed log entry is only noted locally. Login and Logoff rely on this: neither fails because
// its entry could not be written.
void TekNbClient::AddLOG_Text(const QString &AText)
{
    if (!LoggedIn())
        return;
    try {
        TNbServerMethodsLOGClient(FConnection.get()).AddLogText(MachineID, AText);
    } catch (const ENbTransportError &e) {
        LogCaught(QStringLiteral("TekNbClient"), QStringLiteral("AddLOG_Text: ") + e.Message());
    }
}

QString TekNbClient::GetPortalNames()
{
    if (!LoggedIn())
        return {};
    try {
        return TNbServerMethodsTOCClient(FConnection.get()).GetPortalNames(MachineID);
    } catch (const ENbTransportError &e) {
        NbInfo(e.Message());
        return {};
    }
}

// Makes two requests. If the second fails the names are already filled in while the result is
// false, so callers must go by the result and not by the list.
bool TekNbClient::GetPortals(QStringList &APortalList, QStringList &AIsPublicList)
{
    APortalList.clear();
    AIsPublicList.clear();
    if (!LoggedIn())
        return false;
    try {
        TNbServerMethodsTOCClient p(FConnection.get());
        APortalList = p.GetPortalNames(MachineID).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        AIsPublicList = p.GetPortalsIsPublic(MachineID).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return true;
    } catch (const ENbTransportError &e) {
        NbInfo(e.Message());
        return false;
    }
}

bool TekNbClient::GetPortalsIsPublic(QStringList &APortalsIsPublicList)
{
    APortalsIsPublicList.clear();
    if (!LoggedIn())
        return false;
    try {
        APortalsIsPublicList = TNbServerMethodsTOCClient(FConnection.get())
                                   .GetPortalsIsPublic(MachineID)
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return true;
    } catch (const ENbTransportError &e) {
        NbInfo(e.Message());
        return false;
    }
}

// True with an empty list means that the service named no portals; false means no session or a
// transport error.
bool TekNbClient::GetPortalsWithPortalData(QStringList &APortalList)
{
    APortalList.clear();
    if (!LoggedIn())
        return false;
    try {
        APortalList = TNbServerMethodsTOCClient(FConnection.get())
                          .GetPortalsWithPortalData(MachineID)
                          .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return true;
    } catch (const ENbTransportError &e) {
        NbInfo(e.Message());
        return false;
    }
}

// Needs an open session from Login. The earlier portal user is forgotten first, so a failed
// attempt leaves none in force. The output texts can be filled even when the result is false, so
// only the result tells whether the login holds.
bool TekNbClient::PortalLogin(QString &AUserGuid, QString &AUserRole, int APortalID, const QString &,
                              const QString &AUserName, const QString &APassword)
{
    AUserGuid = QStringLiteral("0");
    FUserGuid.clear();
    FPortalID = -1;
    if (!LoggedIn())
        return false;
    try {
        TNbServerMethodsTOCClient p(FConnection.get());
        const QString id = p.Login(MachineID, APortalID, AUserName, APassword);
        AUserGuid = id;
        // An accepted user has an identifier of several characters; an empty or one-character
        // answer such as "0" counts as a refusal.
        if (id.size() <= 1) {
            NbInfo(QStringLiteral("Login to portal failed"));
            return false;
        }
        AUserRole = p.GetUserRole(MachineID, id, APortalID);
        // The role can only be asked for once the user is known, so a user without download rights
        // is turned away after the service has accepted the login.
        if (!CanAccessNbData(AUserRole)) {
            NbInfo(QStringLiteral("Viewer users cannot download data."));
            return false;
        }
        // Kept until the next PortalLogin, also over a Logoff, so an idle logoff does not lose the
        // portal user that GetTOC_Record sends.
        FUserGuid = id;
        FPortalID = APortalID;
        return true;
    } catch (const ENbTransportError &e) {
        NbInfo(e.Message());
        return false;
    }
}

// The role tests compare the whole identifier, letter case included; one sent in capitals would
// match no role and give no access.
bool TekNbClient::IsNbSuperUser(const QString &ARole)
{
    return ARole == NbRoleSuperUser;
}
bool TekNbClient::IsNbAdministrator(const QString &ARole)
{
    return ARole == NbRoleAdministrator;
}
bool TekNbClient::IsNbBacic(const QString &ARole)
{
    return ARole == NbRoleBasic;
}
bool TekNbClient::IsNbExtended(const QString &ARole)
{
    return ARole == NbRoleExtended;
}
bool TekNbClient::IsNbQualityAssurance(const QString &ARole)
{
    return ARole == NbRoleQualityAssurance;
}
bool TekNbClient::IsNbViewer(const QString &ARole)
{
    return ARole == NbRoleViewer;
}

// Lists the roles that may download, so the viewer role, an empty text and an unknown identifier
// are refused. A new role has no access until it is added here.
bool TekNbClient::CanAccessNbData(const QString &ARole)
{
    return IsNbSuperUser(ARole) || IsNbAdministrator(ARole) || IsNbExtended(ARole) || IsNbQualityAssurance(ARole)
           || IsNbBacic(ARole);
}

// The same roles as CanAccessNbData except the basic one, which may download but not see
// unpublished data.
bool TekNbClient::CanAccessUnpublished(const QString &ARole)
{
    return IsNbSuperUser(ARole) || IsNbAdministrator(ARole) || IsNbExtended(ARole) || IsNbQualityAssurance(ARole);
}
