/*
 * Wraps the SOAP client of the web service: login checks, project and grid lists, downloads to
 * disk and version information. A call sets the service address on the one shared client and then
 * sends its request, so the address of the previous call never matters. Service errors arrive as
 * exceptions, which are logged here and turned into return values, in some methods with a message
 * box as well. During a download the client reports byte counts through a callback; these drive
 * the progress dialog, carry the user's stop request and later decide whether the reply was
 * complete. The dialog, the counts and the cancel flag are therefore shared between the download
 * methods and the callback.
 */
#include "kvWebService.h"

#include "kvKalvoraGlobal.h"
#include "kvLog.h"
#include "kvObjectArchive.h"
#include "kvObjectEditors.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

void WebServiceError(const QString &AText)
{
    AskUser(AText, TMsgDlgType::mtError, TMsgDlgButtons{TMsgDlgBtn::mbOK});
}

} // namespace

TekKvWebService::TekKvWebService(QObject *, TWebServiceUi AUi)
    : FHTTPRIO(std::make_unique<ServiceSoap>()), FUi(std::move(AUi))
{
    // The callback holds a bare this. That works because the client belongs to this object and is
    // destroyed with it.
    FHTTPRIO->SetProgress([this](bool ASending, qint64 ADone, qint64 ATotal) {
        if (ASending)
            DoPostingData(ADone, ATotal);
        else
            DoReceivingData(ADone, ATotal);
    });
}

TekKvWebService::~TekKvWebService() = default;

int TekKvWebService::ConnectTimeOut() const
{
    return FHTTPRIO->ConnectTimeOut();
}

void TekKvWebService::SetConnectTimeOut(int AMilliseconds)
{
    FHTTPRIO->SetConnectTimeOut(AMilliseconds);
}

// An empty text for either folder means that the program-wide folder is used instead.
void TekKvWebService::SetFolders(const QString &ADownloadFolder, const QString &ATempFolder)
{
    FDownloadFolder = ADownloadFolder;
    FTempFolder = ATempFolder;
}

// The folder set explicitly wins over the program-wide one; the result is empty when neither
// exists. It is looked up at each call, so a later change takes effect with the next download.
QString TekKvWebService::DownloadFolder() const
{
    if (!FDownloadFolder.isEmpty())
        return FDownloadFolder;
    TekKalvoraGlobal *g = KalvoraGlobal();
    return g ? g->TempDirDownload() : QString();
}

QString TekKvWebService::TempFolder() const
{
    if (!FTempFolder.isEmpty())
        return FTempFolder;
    TekKalvoraGlobal *g = KalvoraGlobal();
    return g ? g->TempDir() : QString();
}

// Any non-empty answer counts as alive. A failure is logged but never shown, so this can be used
// to probe an address quietly.
bool TekKvWebService::ServiceAlive(const QString &AService)
{
    FHTTPRIO->SetUrl(AService);
    try {
        return !FHTTPRIO->KvServiceAlive().isEmpty();
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("TekKvWebService"), QStringLiteral("ServiceAlive: ") + e.Message());
        return false;
    }
}

// Only the answer 1 is a valid login; -2 stands for an unknown user, -1 for a wrong password, and
// other values give a general message. AShowDialog governs the messages alone: the result and the
// log entry for a failed call are the same without it.
bool TekKvWebService::ValidateUser(const QString &AService, const QString &AUserName, const QString &APassword,
                                   bool AShowDialog)
{
    FHTTPRIO->SetUrl(AService);
    int answer = 0;
    try {
        answer = FHTTPRIO->KvValidateUser(AUserName, APassword);
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("TekKvWebService"), QStringLiteral("ValidateUser: ") + e.Message());
        if (AShowDialog)
            WebServiceError(e.Message());
        return false;
    }
    if (answer == 1)
        return true;
    if (AShowDialog) {
        if (answer == -2)
            WebServiceError(QStringLiteral("Invalid user name: ") + AUserName);
        else if (answer == -1)
            WebServiceError(QStringLiteral("Invalid password for user: ") + AUserName);
        else
            WebServiceError(QStringLiteral("Invalid service login"));
    }
    return false;
}

// Either source of a dialog will do: the callback given at construction or an editor registered
// under the request's key. Login relies on one of them being there.
bool TekKvWebService::HasLoginDialog() const
{
    return bool(FUi.AskLogin) || KvObjectEditors().Has(TekWSLoginRequest::Key());
}

// Asks and checks until the service accepts the login or the user gives up; there is no limit on
// attempts. The caller's name and password serve as the first suggestion and change only on
// success.
bool TekKvWebService::Login(const QString &AService, QString &AUserName, QString &APassword)
{
    if (!HasLoginDialog())
        return false;
    // The callback has priority over the registered editor. The editor works on a request object,
    // so its entries are copied back only after it was confirmed.
    auto ask = [this, &AService](QString &AUser, QString &APassword) {
        if (FUi.AskLogin)
            return FUi.AskLogin(AService, AUser, APassword);
        TekWSLoginRequest request{AService, AUser, APassword};
        if (!KvObjectEditors().RunRequest(TekWSLoginRequest::Key(), &request))
            return false;
        AUser = request.UserName;
        APassword = request.Password;
        return true;
    };
    // Working copies keep rejected entries away from the caller, yet they survive the loop, so the
    // next dialog opens with what was typed last.
    QString user = AUserName;
    QString password = APassword;
    for (;;) {
        if (!ask(user, password))
            return false;
        bool valid = false;
        {
            // The inner block ends the wait cursor before the login dialog can open again.
            kv::TWaitCursor wait;
            valid = ValidateUser(AService, user, password, true);
        }
        if (valid) {
            AUserName = user;
            APassword = password;
            return true;
        }
    }
}

// True means that the login succeeded, not that the list was fetched: after a service error the
// message has been shown, the list is empty and the result is still True. False means that no
// login took place.
bool TekKvWebService::GetProjectList(const QString &AService, QString &AUserName, QString &APassword,
                                     ArrayOfString &ADownloadList)
{
    ADownloadList.clear();
    if (!Login(AService, AUserName, APassword))
        return false;
    try {
        kv::TWaitCursor wait;
        FHTTPRIO->SetUrl(AService);
        ADownloadList = FHTTPRIO->KvGetProjectList(AUserName, APassword);
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("TekKvWebService"), QStringLiteral("GetProjectList: ") + e.Message());
        ADownloadList.clear();
        WebServiceError(e.Message());
    }
    return true;
}

// Follows the same contract as GetProjectList: a failed fetch shows up as an empty list, not as
// False.
bool TekKvWebService::GetGridList(const QString &AService, QString &AUserName, QString &APassword,
                                  ArrayOfString &ADownloadList)
{
    ADownloadList.clear();
    if (!Login(AService, AUserName, APassword))
        return false;
    try {
        kv::TWaitCursor wait;
        FHTTPRIO->SetUrl(AService);
        ADownloadList = FHTTPRIO->KvGetGRIDList(AUserName, APassword);
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("TekKvWebService"), QStringLiteral("GetGridList: ") + e.Message());
        ADownloadList.clear();
        WebServiceError(e.Message());
    }
    return true;
}

// Replaces a file of the same name and reports failures itself, so callers need no message of
// their own. The folder must already exist.
bool TekKvWebService::SaveBytesToFile(const QByteArray &ABytes, const QString &AFileName)
{
    try {
        if (QFileInfo::exists(AFileName) && !QFile::remove(AFileName))
            throw kv::EKvError(QStringLiteral("Cannot replace the file %1").arg(QDir::toNativeSeparators(AFileName)));
        QFile file(AFileName);
        // NewOnly refuses an existing file, which is why the old one is removed first. A file that
        // appears in between makes the open fail instead of being overwritten.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw kv::EKvError(QStringLiteral("Cannot create the file %1: %2")
                                   .arg(QDir::toNativeSeparators(AFileName), file.errorString()));
        // The flush forces buffered bytes out here, so that a full disk is noticed while the error
        // can still be reported and not during the closing in the destructor.
        if (file.write(ABytes) != ABytes.size() || !file.flush()) {
            // The error text is taken first because closing the file clears it. Closing comes
            // before removal, since Windows does not delete a file that is open in this way.
            const QString why = file.errorString();
            file.close();
            QFile::remove(AFileName);
            throw kv::EKvError(
                QStringLiteral("Cannot write the file %1: %2").arg(QDir::toNativeSeparators(AFileName), why));
        }
        return true;
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("TekKvWebService"), QStringLiteral("SaveBytesToFile: ") + e.Message());
        WebServiceError(e.Message());
        return false;
    }
}

// Updates the dialog and handles a stop request. 512 of 2048 bytes give position 25; a total of 0
// gives -1 instead of a division by zero.
void TekKvWebService::Progress(qint64 ADone, qint64 ATotal)
{
    if (!FProgress)
        return;
    const int position = ATotal > 0 ? int(double(ADone) / double(ATotal) * 100.0) : -1;
    FProgress->Update(position, QStringLiteral("%1 of %2 KB").arg(ADone / 1024).arg(ATotal / 1024));
    // Lets the dialog repaint and receive the click on its stop button while the download call is
    // still running. Event handlers run in here, so the dialog is checked again afterwards.
    QCoreApplication::processEvents();
    if (FProgress && FProgress->Stopped()) {
        // The flag is set before the connection is cut, so an error caused by the cut is
        // recognised as a cancellation and not shown to the user.
        FCancelled = true;
        FHTTPRIO->Disconnect();
    }
}

// Leaves FRead and FReplyTotal alone: those describe the reply, and bytes sent with the request
// must not enter the completeness check.
void TekKvWebService::DoPostingData(qint64 Sent, qint64 Total)
{
    if (!FProgress)
        return;
    FTotal = Total;
    Progress(Sent, Total);
}

void TekKvWebService::DoReceivingData(qint64 Read, qint64 Total)
{
    if (!FProgress)
        return;
    // A reply without a stated length reports its total as unknown.
    if (Total < 0)
        Total = Read;
    // With an unknown length, 5000 bytes read are recorded as 5000 of 5000, so the later
    // comparison of FRead with FReplyTotal passes. Such a reply cannot be recognised as cut short
    // by its counts.
    FRead = Read;
    FTotal = Total;
    FReplyTotal = Total;
    Progress(Read, Total);
}

// Fetches the project in one blocking call and writes it to the download folder. The result is
// True only once the file is written; ADLFileName is set before writing, so it may hold a name
// although the result is False.
bool TekKvWebService::DownloadProject(const QString &AService, const QString &AUserName, const QString &APassword,
                                      const QString &ADownloadID, QString &ADLFileName)
{
    bool result = false;
    try {
        bool ok = false;
        // Blanks around the number are accepted, so " 42 " gives 42, while "42a" raises the error
        // before anything is sent.
        const qint64 id = ADownloadID.trimmed().toLongLong(&ok);
        if (!ok)
            throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(ADownloadID));
        if (FUi.MakeProgress) {
            FProgress = FUi.MakeProgress();
            FProgress->Start(QStringLiteral("Service: ") + AService,
                             QStringLiteral("Server is preparing project for download"),
                             QStringLiteral("Downloading Web Project - Please Wait!"),
                             QStringLiteral("After download the project will open in Kalvora3D"));
        }
        // The counts outlive a call, so they are cleared to keep an earlier download out of the
        // completeness check.
        FRead = FTotal = FReplyTotal = 0;
        FHTTPRIO->SetUrl(AService);
        const WSKvProjectReturn reply = FHTTPRIO->KvProjGetProject(id, AUserName, APassword);
        // Counts are recorded only while a dialog exists. This is remembered before the dialog
        // goes, because without one both counts stay 0 and say nothing about the reply.
        const bool watched = FProgress != nullptr;
        // The dialog is closed before any message box or file work follows.
        FProgress.reset();
        if (reply.ResultCode != 0) {
            WebServiceError(reply.Result);
        } else if (!FCancelled && (!watched || FReplyTotal == FRead)) {
            // Only the name part the service gives: no folder of its choosing.
            const QString name = KvServerFileNamePart(reply.KvFileName);
            if (name.isEmpty())
                throw kv::EKvError(QStringLiteral("The web service sent the project under no usable file name (%1)")
                                       .arg(reply.KvFileName));
            const QString folder = DownloadFolder();
            QDir().mkpath(folder);
            ADLFileName = QDir(folder).filePath(name);
            result = SaveBytesToFile(reply.KvFileBytes, ADLFileName);
        } else if (!FCancelled) {
            // An incomplete reply is logged without a message box; the caller just gets False.
            WriteLog(QStringLiteral("Web service project %1: the reply arrived incomplete (%2 of %3 bytes)")
                         .arg(ADownloadID)
                         .arg(FRead)
                         .arg(FReplyTotal));
        }
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("TekKvWebService"), QStringLiteral("DownloadProject: ") + e.Message());
        if (!FCancelled)
            WebServiceError(e.Message());
        result = false;
    }
    // Needed for the path through the exception handler, where the earlier reset may not have been
    // reached; resetting an empty pointer does nothing.
    FProgress.reset();
    return result;
}

// Gets the grid as a zip archive, stores it in the temporary folder, unpacks it there and gives
// the unpacked file its final name. The bounds are passed in the order min X, max X, min Y, max Y.
// On success ADLFileName is the unpacked grid, not the archive.
bool TekKvWebService::DownloadGrid(const QString &AService, const QString &AUserName, const QString &APassword,
                                   const QString &ADownloadID, QString &ADLFileName, double AMinX, double AMaxX,
                                   double AMinY, double AMaxY)
{
    bool result = false;
    try {
        if (FUi.MakeProgress) {
            FProgress = FUi.MakeProgress();
            FProgress->Start(QStringLiteral("Service: ") + AService,
                             QStringLiteral("Server is preparing grid for download"),
                             QStringLiteral("Downloading Grid - Please Wait!"),
                             QStringLiteral("After download the grid will be added or updated"));
        }
        FRead = FTotal = FReplyTotal = 0;
        FHTTPRIO->SetUrl(AService);
        const WSKvGRIDReturn reply =
            FHTTPRIO->KvGetGRID(ADownloadID.trimmed(), AMinX, AMaxX, AMinY, AMaxY, AUserName, APassword);
        const bool watched = FProgress != nullptr;
        FProgress.reset();
        if (reply.ResultCode != 0) {
            WebServiceError(reply.Result);
        } else if (!FCancelled && (!watched || FReplyTotal == FRead)) {
            // The service sends two names: the one the grid is to have, and the one it has inside
            // the archive. Both are needed, so either being unusable ends the download.
            const QString name = KvServerFileNamePart(reply.KvGRIDFileName);
            const QString inner = KvServerFileNamePart(reply.ZippedTempFileName);
            if (name.isEmpty() || inner.isEmpty())
                throw kv::EKvError(QStringLiteral("The web service sent the grid under no usable file name (%1, %2)")
                                       .arg(reply.KvGRIDFileName, reply.ZippedTempFileName));
            const QDir temp(TempFolder());
            const QString grid = temp.filePath(name);
            const QFileInfo gridInfo(grid);
            // Only the last suffix is replaced: "area.v2.grd" becomes "area.v2.zip".
            const QString zip = temp.filePath(gridInfo.completeBaseName() + QStringLiteral(".zip"));
            // Names the archive for now. If the expected file is not found after unpacking, this
            // value remains and the result is False.
            ADLFileName = zip;
            if (SaveBytesToFile(reply.KvGRIDBytes, zip)) {
                const QString unpacked = temp.filePath(inner);
                // Removes a leftover of an earlier download, so that finding the file after
                // unpacking shows that this archive delivered it.
                if (QFileInfo::exists(unpacked))
                    QFile::remove(unpacked);
                // Refuses an archive with an entry outside its folder before writing anything.
                UnzipArchive(zip, temp.absolutePath());
                if (QFileInfo::exists(unpacked)) {
                    // When both names are equal the file is already in place, and the removal
                    // below would delete the grid just unpacked.
                    if (unpacked != grid) {
                        // QFile::rename does not overwrite, so an existing target has to go first.
                        if (QFileInfo::exists(grid))
                            QFile::remove(grid);
                        if (!QFile::rename(unpacked, grid))
                            throw kv::EKvError(QStringLiteral("Cannot rename %1 to %2").arg(unpacked, grid));
                    }
                    ADLFileName = grid;
                    result = true;
                }
            }
        } else if (!FCancelled) {
            WriteLog(QStringLiteral("Web service grid %1: the reply arrived incomplete (%2 of %3 bytes)")
                         .arg(ADownloadID)
                         .arg(FRead)
                         .arg(FReplyTotal));
        }
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("TekKvWebService"), QStringLiteral("DownloadGrid: ") + e.Message());
        if (!FCancelled)
            WebServiceError(e.Message());
        result = false;
    }
    FProgress.reset();
    return result;
}

// False covers both a failed call and a service without version data; the three texts then keep
// their previous values. Errors go to the log alone, so a check at an unreachable service does not
// disturb the user.
bool TekKvWebService::GetNewVersionInfo(const QString &AService, QString &AVersionNumber, QString &AVersionName,
                                        QString &AVersionMessage)
{
    FHTTPRIO->SetUrl(AService);
    try {
        const std::optional<WSKvKv3DVersion> v = FHTTPRIO->KvReturnKv3DVersion();
        if (!v)
            return false;
        AVersionNumber = v->VersionNumber;
        AVersionName = v->VersionName;
        AVersionMessage = v->VersionMessage;
        return true;
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("TekKvWebService"), QStringLiteral("GetNewVersionInfo: ") + e.Message());
        return false;
    }
}
