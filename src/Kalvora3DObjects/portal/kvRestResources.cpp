/*
 * Sends requests to the portal and waits for each answer, for logging in, reading the user's role
 * and downloading model data as JSON text. A download starts with LoginForDownload, which picks
 * guest or saved credentials and passes them to Login, where refused ones are asked for again.
 * Login also sets FBaseUrl through SetupRequest, so addresses are built after it. The requests of
 * one object share FManager, while the endpoint folder and the login prompt are shared by the
 * whole process. A failed download throws NimboraException; Get returns false instead.
 */
#include "kvRestResources.h"

#include "kvLog.h"
#include "kvSignalConnect.h"
#include "kvSettings.h"
#include "kvSourcePassword.h"
#include "kvUserQuestion.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSettings>
#include <QTimer>
#include <QUrl>

namespace {

// A function static exists from its first use, whatever the order of static initialisation. An
// empty folder means the program's own, see SetupRequest.
QString &EndpointFolder()
{
    static QString folder;
    return folder;
}

// Empty until SetPortalLoginUi installs a prompt; until then Login gives up at the first refusal.
TPortalLoginUi &LoginUi()
{
    static TPortalLoginUi ui;
    return ui;
}

// Ends with a slash because paths such as Kv3d/Login are appended directly. An empty host gives an
// empty address, which Send answers with an error instead of a request.
QString DefaultBaseUrl()
{
    const QString host = QStringLiteral(KV_PORTAL_DEFAULT_HOST);
    return host.isEmpty() ? QString() : QStringLiteral("https://") + host + QStringLiteral("/api/v1/");
}

// One text value of the settings; empty when the key or value is missing.
QString SettingText(const QString &AKey, const QString &AName)
{
    // A failed read is logged and then looks like a missing value to the caller.
    try {
        kv::SettingsStore reg;
        if (reg.OpenKey(AKey, false) && reg.ValueExists(AName))
            return reg.ReadString(AName);
    } catch (const kv::EKvError &) {
        LogCaught(QStringLiteral("Portal settings"), QStringLiteral("read ") + AName);
    }
    return {};
}

// Keeps a value from breaking the query apart: a&b becomes a%26b, so the & does not start a new
// parameter.
QString Enc(const QString &AValue)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(AValue));
}

// A form body of name/value pairs.
QByteArray Form(std::initializer_list<std::pair<const char *, QString>> AItems)
{
    QByteArray body;
    for (const auto &[name, value] : AItems) {
        if (!body.isEmpty())
            body += '&';
        // Only the value is encoded, so names must be plain text without reserved characters. The
        // pairs user = "a b" and pwd = "c&d" give user=a%20b&pwd=c%26d.
        body += QByteArray(name) + '=' + QUrl::toPercentEncoding(value);
    }
    return body;
}

// True for https addresses, and for http ones on this machine's loopback.
bool SafePortalAddress(const QString &AUrl)
{
    const QUrl u(AUrl);
    const QString scheme = u.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return !u.host().isEmpty();
    if (scheme != QLatin1String("http"))
        return false;
    const QString host = u.host().toLower();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

// SettingsKey ends with a backslash, so the subkey name is appended as it is.
QString RoleId(const char *AName)
{
    return SettingText(TfRestResources::SettingsKey + QStringLiteral("Roles"), QString::fromLatin1(AName));
}

// A role without an id in the settings matches nobody. Without the empty check, an empty GUID,
// which GetUserRoleGUID returns for an answer without an id, would match such a role.
bool IsRole(const QString &AGuid, const char *AName)
{
    const QString id = RoleId(AName);
    return !id.isEmpty() && AGuid == id;
}

} // namespace

// ---------------------------------------------------------------- TRestUtils

bool TRestUtils::IsJsonValueNull(const QString &AString)
{
    // The comparison is case-sensitive: "NaN" and "null" count as null, "nan" and "NULL" do not.
    return AString.isEmpty() || AString == QLatin1String("NaN") || AString == QLatin1String("null");
}

bool TRestUtils::IsNbSuperUser(const QString &AUserRoleGuid)
{
    return IsRole(AUserRoleGuid, "SuperUser");
}

bool TRestUtils::IsNbAdministrator(const QString &AUserRoleGuid)
{
    return IsRole(AUserRoleGuid, "Administrator");
}

bool TRestUtils::IsNbBacic(const QString &AUserRoleGuid)
{
    return IsRole(AUserRoleGuid, "Basic");
}

bool TRestUtils::IsNbExtended(const QString &AUserRoleGuid)
{
    return IsRole(AUserRoleGuid, "Extended");
}

bool TRestUtils::IsNbQualityAssurance(const QString &AUserRoleGuid)
{
    return IsRole(AUserRoleGuid, "QualityAssurance");
}

bool TRestUtils::IsNbViewer(const QString &AUserRoleGuid)
{
    return IsRole(AUserRoleGuid, "Viewer");
}

// Viewers are left out, and so is a GUID that matches no configured role, including an empty one.
// Login turns away whoever fails this test.
bool TRestUtils::CanAccessNbData(const QString &AUserRoleGuid)
{
    return IsNbAdministrator(AUserRoleGuid) || IsNbSuperUser(AUserRoleGuid) || IsNbExtended(AUserRoleGuid)
           || IsNbQualityAssurance(AUserRoleGuid) || IsNbBacic(AUserRoleGuid);
}

// The same roles as for CanAccessNbData without Basic; a role added to one list has to be
// considered for the other.
bool TRestUtils::CanAccessUnpublished(const QString &AUserRoleGuid)
{
    return IsNbAdministrator(AUserRoleGuid) || IsNbSuperUser(AUserRoleGuid) || IsNbExtended(AUserRoleGuid)
           || IsNbQualityAssurance(AUserRoleGuid);
}

// ---------------------------------------------------------------- TfRestResources

const QString TfRestResources::SettingsKey = QStringLiteral("Software\\Ekor\\Shared\\Kalvora3D\\NbSettings\\");

TfRestResources::TfRestResources(QObject *, int APortalOnlineTimeout)
    : FManager(std::make_unique<QNetworkAccessManager>()), FTimeout(APortalOnlineTimeout)
{
    FManager->setTransferTimeout(FTimeout);
}

// Defaulted here, where QNetworkAccessManager is a complete type, which the unique_ptr needs to
// delete it.
TfRestResources::~TfRestResources() = default;

// Returns the previous prompt so that a caller can put it back later. The prompt applies to all
// TfRestResources objects, existing ones included.
TPortalLoginUi TfRestResources::SetPortalLoginUi(TPortalLoginUi AUi)
{
    TPortalLoginUi old = std::move(LoginUi());
    LoginUi() = std::move(AUi);
    return old;
}

QString TfRestResources::SetEndpointFolder(const QString &AFolder)
{
    const QString old = EndpointFolder();
    EndpointFolder() = AFolder;
    return old;
}

// For log lines and messages; requests use the unmasked address. The query ?id=3&pwd=abc&x=1
// becomes ?id=3&pwd=*****&x=1, and //ann:abc@host becomes //ann:*****@host. The names password and
// pwd are found in either case, and the user name stays readable.
QString TfRestResources::MaskedUrl(const QString &AUrl)
{
    static const QRegularExpression secret(QStringLiteral("([?&](?:password|pwd)=)[^&#]*"),
                                           QRegularExpression::CaseInsensitiveOption);
    // The password of a user:password@ part of an address.
    static const QRegularExpression userInfo(QStringLiteral("(//[^/?#@:\\s]*:)[^/?#@\\s]*@"));
    QString masked = AUrl;
    masked.replace(secret, QStringLiteral("\\1*****"));
    masked.replace(userInfo, QStringLiteral("\\1*****@"));
    return masked;
}

// Reads the ini file anew on each call, so a changed address takes effect at the next login
// without a restart. A missing file or an empty URL falls back to the default address. A URL from
// the file is used as written, so it needs its own trailing slash.
void TfRestResources::SetupRequest()
{
    const QString folder = EndpointFolder().isEmpty() ? QCoreApplication::applicationDirPath() : EndpointFolder();
    const QString file = QDir(folder).filePath(QStringLiteral("NimboraServer.ini"));
    QString url;
    if (QFileInfo::exists(file)) {
        QSettings ini(file, QSettings::IniFormat);
        url = ini.value(QStringLiteral("NIMBORA_ENDPOINT/URL")).toString().trimmed();
    }
    FBaseUrl = url.isEmpty() ? DefaultBaseUrl() : url;
    FBaseUrlError.clear();
    if (!FBaseUrl.isEmpty() && !SafePortalAddress(FBaseUrl)) {
        FBaseUrlError = QStringLiteral("The portal address must start with https:// (") + MaskedUrl(FBaseUrl)
                        + QStringLiteral(" in section NIMBORA_ENDPOINT of NimboraServer.ini)");
        WriteLog(FBaseUrlError);
        // With the address emptied, Send returns FBaseUrlError and sends nothing.
        FBaseUrl.clear();
    }
}

// Blocks until the answer has arrived or FTimeout milliseconds have passed. It does not throw for
// a failed request: callers look at Status, where 0 means that no HTTP answer came and Error holds
// the reason.
TfRestResources::TReply TfRestResources::Send(bool APost, const QString &AUrl, const QByteArray &AForm)
{
    TReply r;
    if (FBaseUrl.isEmpty()) {
        r.Error = !FBaseUrlError.isEmpty()
                      ? FBaseUrlError
                      : QStringLiteral("No portal address: set URL in section NIMBORA_ENDPOINT of NimboraServer.ini");
        return r;
    }
    // The callers have percent-encoded their values already, so the text is parsed as an encoded
    // address.
    QNetworkRequest request(QUrl::fromEncoded(AUrl.toUtf8()));
    request.setRawHeader("Accept", "application/json, text/plain; q=0.9, text/html;q=0.8,");
    request.setRawHeader("Accept-Charset", "UTF-8, *;q=0.8");
    request.setRawHeader("Accept-Encoding", "identity");
    request.setTransferTimeout(FTimeout);
    if (APost)
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          AForm.isEmpty() ? QStringLiteral("text/plain; charset=utf-8")
                                          : QStringLiteral("application/x-www-form-urlencoded"));
    std::unique_ptr<QNetworkReply> reply(APost ? FManager->post(request, AForm) : FManager->get(request));
    QEventLoop loop;
    // The transfer timeout watches for a stalled connection, while this timer limits the whole
    // wait, even when data keeps trickling in.
    QTimer timer;
    timer.setSingleShot(true);
    KvConnectSignal(reply.get(), "finished()", &loop, [&loop] { loop.quit(); });
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(FTimeout);
    // A reply that has already finished would not signal again, and the loop would then run until
    // the timer ends it. User input is held back while waiting, so a click cannot start another
    // command in the middle of a request; other events still run.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!reply->isFinished()) {
        reply->abort();
        r.Error = QStringLiteral("No answer from the portal within %1 ms").arg(FTimeout);
        return r;
    }
    r.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.Body = reply->readAll();
    // Qt's error text can contain the full address, hence the masking.
    if (r.Status == 0)
        r.Error = MaskedUrl(reply->errorString());
    return r;
}

// Throws instead of guessing when the portal gives no clear answer, since the result decides
// between guest and personal credentials.
bool TfRestResources::IsPortalPublic(int APortalId)
{
    const QString failed = QStringLiteral("Nimbora Public Call failed");
    SetupRequest();
    const TReply r =
        Send(false, FBaseUrl + QStringLiteral("Kv3d/isportalpublic?portalId=") + QString::number(APortalId));
    if (r.Status != 200) {
        WriteLog(failed + QStringLiteral(": ") + (r.Status ? QString::number(r.Status) : r.Error));
        throw NimboraException(failed);
    }
    // The body must be exactly true or false; "True" or a trailing line break ends in the
    // exception below.
    const QString body = QString::fromUtf8(r.Body);
    if (body == QLatin1String("true"))
        return true;
    if (body == QLatin1String("false"))
        return false;
    throw NimboraException(failed);
}

// The request names no user. It has to follow an accepted login on the same object, as the two
// share nothing but FManager with its cookies.
QString TfRestResources::GetUserRoleGUID()
{
    const TReply r = Send(false, FBaseUrl + QStringLiteral("user/getroleforuser"));
    if (r.Status != 200)
        throw NimboraException(QStringLiteral("Nimbora user role call failed"));
    // A body that is not a JSON object, or has no text under id, gives an empty GUID, which
    // matches no role.
    return QJsonDocument::fromJson(r.Body).object().value(QStringLiteral("id")).toString();
}

// The result is the Pwd_Saved flag, not whether credentials were found; AUser and APwd are filled
// in regardless of it and are empty when nothing is stored.
bool TfRestResources::ReadSavedCredentials(QString &AUser, QString &APwd)
{
    const QString key = SettingsKey + QStringLiteral("Misc");
    AUser = SettingText(key, QStringLiteral("User"));
    const QString stored = SettingText(key, QStringLiteral("Pwd"));
    APwd.clear();
    if (!stored.isEmpty() && kv::sources::UnprotectPassword(stored, APwd) == kv::sources::TPasswordRead::prPlain) {
        // A clear-text password of an older version: replaced by the protected form.
        try {
            kv::SettingsStore reg;
            if (reg.OpenKey(key, true)) {
                reg.WriteString(QStringLiteral("Pwd"), kv::sources::ProtectPassword(APwd));
                reg.Flush();
            }
        } catch (const kv::EKvError &) {
            // Failing to rewrite the password is only logged; the one just read is still returned
            // and the rewrite is tried again at the next read.
            LogCaught(QStringLiteral("Portal settings"), QStringLiteral("protect Pwd"));
        }
    }
    try {
        kv::SettingsStore reg;
        if (reg.OpenKey(key, false) && reg.ValueExists(QStringLiteral("Pwd_Saved")))
            return reg.ReadBool(QStringLiteral("Pwd_Saved"));
    } catch (const kv::EKvError &) {
        LogCaught(QStringLiteral("Portal settings"), QStringLiteral("read Pwd_Saved"));
    }
    return false;
}

// Writes to the key that ReadSavedCredentials reads. Pwd_Saved is set after the user and password,
// and nothing is written when the key cannot be opened.
void TfRestResources::SaveCredentials(const QString &AUser, const QString &APassword)
{
    // The password in the protected form database sources use in project files.
    kv::SettingsStore reg;
    if (!reg.OpenKey(SettingsKey + QStringLiteral("Misc"), true))
        return;
    reg.WriteString(QStringLiteral("User"), AUser);
    reg.WriteString(QStringLiteral("Pwd"), kv::sources::ProtectPassword(APassword));
    reg.WriteBool(QStringLiteral("Pwd_Saved"), true);
    reg.Flush();
}

// UserRoleGuid is set once the portal has accepted the credentials, even if that role is then
// denied access; before that it keeps the caller's value. An EKvError is shown to the user and
// ends as false.
bool TfRestResources::Login(const QString &AUser, const QString &APassword, int APortalId, const QString &APortalName,
                            QString &UserRoleGuid)
{
    bool result = false;
    QString user = AUser;
    QString password = APassword;
    try {
        // Repeats until the portal answers 200 or the user gives up. With an outdated saved
        // password, the first round is refused, the prompt supplies a new one and the second round
        // sends it. A missing address or a timeout counts as a refusal too and also leads to the
        // prompt.
        for (;;) {
            SetupRequest();
            // The credentials go in the body, never in the address.
            const TReply r =
                Send(true, FBaseUrl + QStringLiteral("Kv3d/Login"),
                     Form({{"username", user}, {"password", password}, {"portalId", QString::number(APortalId)}}));
            if (r.Status == 200)
                break;
            WriteLog(QStringLiteral("Portal login refused for ") + APortalName + QStringLiteral(": ")
                     + (r.Status ? QString::number(r.Status) : r.Error));
            TPortalLoginPrompt prompt;
            prompt.PortalName = APortalName;
            // Offers the refused user name again; the password has to be typed anew.
            prompt.User = user;
            if (!LoginUi() || !LoginUi()(prompt))
                return false;
            user = prompt.User;
            password = prompt.Password;
            FSavePwdReg = prompt.SavePassword;
        }
        UserRoleGuid = GetUserRoleGUID();
        if (!TRestUtils::CanAccessNbData(UserRoleGuid)) {
            AskUser(QStringLiteral("Nimbora viewers cannot access data. Contact your portal administrator."),
                    TMsgDlgType::mtInformation, TMsgDlgButtons{TMsgDlgBtn::mbOK});
            result = false;
        } else {
            result = true;
        }
        // Credentials are stored after the role check, so those of a user without data access are
        // not kept. The flag comes from the last prompt; LoginForDownload clears it beforehand, so
        // saved credentials that work at once are not written again.
        if (result && FSavePwdReg)
            SaveCredentials(user, password);
    } catch (const kv::EKvError &e) {
        AskUser(e.Message(), TMsgDlgType::mtCustom, TMsgDlgButtons{TMsgDlgBtn::mbOK});
        result = false;
    }
    return result;
}

// IsPortalPublic is called outside Login's try block, so its exception reaches the caller, whereas
// an EKvError within Login is shown there. Empty credentials are sent as well; the refusal then
// brings up the prompt.
bool TfRestResources::LoginForDownload(int APortalId, const QString &APortalName)
{
    FSavePwdReg = false;
    QString user;
    QString password;
    if (IsPortalPublic(APortalId)) {
        user = SettingText(SettingsKey + QStringLiteral("Guest"), QStringLiteral("User"));
        password = SettingText(SettingsKey + QStringLiteral("Guest"), QStringLiteral("Pwd"));
    } else {
        ReadSavedCredentials(user, password);
    }
    QString role;
    return Login(user, password, APortalId, APortalName, role);
}

// A non-empty form makes the request a POST, an empty one a GET. AResult is written only on status
// 200 and keeps its old content when an exception is thrown.
void TfRestResources::Download(const QString &AUrl, QString &AResult, const QString &AFailed, bool AWithStatus,
                               const QByteArray &AForm)
{
    const TReply r = Send(!AForm.isEmpty(), AUrl, AForm);
    if (r.Status != 200) {
        // Status 0 has no code to show, so the reason is given whatever AWithStatus says. With a
        // real status such as 404, the flag decides whether ", with status code: 404" follows the
        // text.
        if (r.Status == 0) {
            WriteLog(QStringLiteral("Portal request ") + MaskedUrl(AUrl) + QStringLiteral(" failed: ") + r.Error);
            throw NimboraException(AFailed + QStringLiteral(": no answer from the portal (") + r.Error
                                   + QStringLiteral(")"));
        }
        throw NimboraException(
            AWithStatus ? AFailed + QStringLiteral(", with status code: ") + QString::number(r.Status) : AFailed);
    }
    AResult = QString::fromUtf8(r.Body);
}

// Needs no login and reports failure through the result and the log. AResultJson is left alone
// unless the answer is 200.
bool TfRestResources::Get(const QString &AUrl, QString &AResultJson)
{
    try {
        SetupRequest();
        // Any host: the address is the caller's, not the portal's.
        const QString base = FBaseUrl;
        // Send refuses to work with an empty FBaseUrl, so the caller's address stands in for it
        // during the request; this lets Get work where no portal address is set. The portal's
        // address is put back for later calls.
        FBaseUrl = AUrl;
        const TReply r = Send(false, AUrl);
        FBaseUrl = base;
        if (r.Status != 200) {
            WriteLog(QStringLiteral("GET ") + MaskedUrl(AUrl) + QStringLiteral(": ")
                     + (r.Status ? QString::number(r.Status) : r.Error));
            return false;
        }
        AResultJson = QString::fromUtf8(r.Body);
        return true;
    } catch (const kv::EKvError &e) {
        LogCaught(QStringLiteral("TfRestResources"), QStringLiteral("Get: ") + e.Message());
        return false;
    }
}

namespace {
QString FixedExtent(double AValue)
{
    // Fixed point, four decimals, "." whatever the locale.
    return QString::number(AValue, 'f', 4);
}

// Begins with &, so it has to follow a first parameter. An xMin of 512345.67 is sent as
// &xMin=512345.6700.
QString ExtentQuery(double AXMin, double AXMax, double AYMin, double AYMax)
{
    return QStringLiteral("&xMin=") + FixedExtent(AXMin) + QStringLiteral("&xMax=") + FixedExtent(AXMax)
           + QStringLiteral("&yMin=") + FixedExtent(AYMin) + QStringLiteral("&yMax=") + FixedExtent(AYMax);
}
} // namespace

// ResultJson and AUrl are written together after a successful download. False means that the login
// failed; a failed download throws instead.
bool TfRestResources::GetODVModels(int APortalId, const QString &APortalName, const QString &AGUID, double AXMin,
                                   double AXMax, double AYMin, double AYMax, bool AIsPortalCoords, int ALoadEvery, int,
                                   QString &ResultJson, QString &AUrl)
{
    if (!LoginForDownload(APortalId, APortalName))
        return false;
    // Built after the login, because SetupRequest sets FBaseUrl there.
    const QString url = FBaseUrl + QStringLiteral("ModelGroup/ModelsLayers?") + QStringLiteral("modelGroupId=")
                        + Enc(AGUID) + ExtentQuery(AXMin, AXMax, AYMin, AYMax) + QStringLiteral("&isPortalCoords=")
                        + (AIsPortalCoords ? QStringLiteral("True") : QStringLiteral("False"))
                        + QStringLiteral("&loadEvery=") + QString::number(ALoadEvery);
    QString body;
    Download(url, body, QStringLiteral("Nimbora 1D models download failed"), true);
    ResultJson = body;
    AUrl = url;
    return true;
}

// Two logins are involved: LoginForDownload signs in to the portal, while AUser and APwd belong to
// the database and travel with the download itself. The portal name is empty, so the prompt and
// the log show none.
bool TfRestResources::GetODVModelsGERDA(const QString &ADatabasePath, int APortalId, const QString &AUser,
                                        const QString &APwd, const QString &AEdition, const QString &AType,
                                        const QString &ASubType, double AXMin, double AXMax, double AYMin, double AYMax,
                                        int ALoadEvery, QString &AResultJson, QString &AUrl)
{
    if (!LoginForDownload(APortalId, QString()))
        return false;
    const QString url = FBaseUrl + QStringLiteral("ModelGroup/ModelsLayersFB?") + QStringLiteral("database=")
                        + Enc(ADatabasePath) + QStringLiteral("&type=") + Enc(AType) + QStringLiteral("&subType=")
                        + Enc(ASubType) + QStringLiteral("&edition=") + Enc(AEdition)
                        + ExtentQuery(AXMin, AXMax, AYMin, AYMax) + QStringLiteral("&loadEvery=")
                        + QString::number(ALoadEvery);
    QString body;
    // The form is never empty, as the names are always in it: without user and password it is
    // still login=&pwd=, so the request stays a POST. A refusal is reported without its status
    // code.
    Download(url, body, QStringLiteral("Nimbora 1D models download failed"), false,
             Form({{"login", AUser}, {"pwd", APwd}}));
    AResultJson = body;
    AUrl = url;
    return true;
}

// Works like GetODVModels but sends no extent, so the area is not limited by the request;
// ALoadEvery is passed on for the portal to apply.
bool TfRestResources::GetData_Points_Grouped(int APortalId, const QString &APortalName, const QString &AGUID,
                                             bool AIsPortalCoords, int ALoadEvery, int, QString &ResultJson,
                                             QString &AUrl)
{
    if (!LoginForDownload(APortalId, APortalName))
        return false;
    const QString url = FBaseUrl + QStringLiteral("ModelGroup/ModelsProfile?") + QStringLiteral("modelGroupId=")
                        + Enc(AGUID) + QStringLiteral("&isPortalCoords=")
                        + (AIsPortalCoords ? QStringLiteral("True") : QStringLiteral("False"))
                        + QStringLiteral("&loadEvery=") + QString::number(ALoadEvery);
    QString body;
    Download(url, body, QStringLiteral("Nimbora profiles from object download failed"), true);
    ResultJson = body;
    AUrl = url;
    return true;
}

// The database counterpart of GetData_Points_Grouped, with the same two logins as
// GetODVModelsGERDA. The returned AUrl does not contain the database user or password.
bool TfRestResources::Get_Points_Grouped_GERDA(const QString &ADatabasePath, int APortalId, const QString &AUser,
                                               const QString &APwd, const QString &AEdition, const QString &AType,
                                               const QString &ASubType, int ALoadEvery, QString &AResultJson,
                                               QString &AUrl)
{
    if (!LoginForDownload(APortalId, QString()))
        return false;
    // The database login goes in the body of a POST, never in the address.
    const QString url = FBaseUrl + QStringLiteral("ModelGroup/ProfileWithModelsFB?") + QStringLiteral("database=")
                        + Enc(ADatabasePath) + QStringLiteral("&type=") + Enc(AType) + QStringLiteral("&subType=")
                        + Enc(ASubType) + QStringLiteral("&edition=") + Enc(AEdition) + QStringLiteral("&loadEvery=")
                        + QString::number(ALoadEvery);
    QString body;
    Download(url, body, QStringLiteral("Nimbora profiles from object download failed"), true,
             Form({{"login", AUser}, {"pwd", APwd}}));
    AResultJson = body;
    AUrl = url;
    return true;
}
