#pragma once
// The client of the portal's web API. One holder is made for one task and
// freed by its caller; it keeps one connection and the cookies the server
// sets, so the downloads after a login are answered for the logged-in user.
//
// The API's base address is read from "NimboraServer.ini" (section
// NIMBORA_ENDPOINT, key URL) in the program's folder before each login and
// public-portal check; every request path is appended to it. Public portals
// are entered with the guest account of the settings, others with the saved
// user. Every call blocks until the answer or the time-out.
//
// Passwords travel in request addresses as the server demands; such an
// address is only ever written to the log masked (MaskedUrl).
#include "kvErrors.h"
#include "kvNimboraException.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QObject;

// The JSON null test and the role checks of the portal's users. The role
// identifiers are settings (NbSettings\Roles: SuperUser, Administrator,
// Basic, Extended, QualityAssurance, Viewer).
class TRestUtils
{
public:
    // True for an empty text, "NaN" and "null" (exact comparison).
    static bool IsJsonValueNull(const QString &AString);
    static bool IsNbSuperUser(const QString &AUserRoleGuid);
    static bool IsNbAdministrator(const QString &AUserRoleGuid);
    static bool IsNbBacic(const QString &AUserRoleGuid);
    static bool IsNbExtended(const QString &AUserRoleGuid);
    static bool IsNbQualityAssurance(const QString &AUserRoleGuid);
    static bool IsNbViewer(const QString &AUserRoleGuid);
    // Administrator, super user, extended, quality assurance or basic.
    static bool CanAccessNbData(const QString &AUserRoleGuid);
    // Administrator, super user, extended or quality assurance.
    static bool CanAccessUnpublished(const QString &AUserRoleGuid);
};

// What the retry login dialog shows and gives back.
struct TPortalLoginPrompt
{
    QString PortalName;
    QString User;
    QString Password;
    bool SavePassword = false;
};
// The retry login dialog: True with the entered user and password, False
// when the user cancels.
using TPortalLoginUi = std::function<bool(TPortalLoginPrompt &APrompt)>;

class TfRestResources
{
public:
    // Settings key of the portal's saved user and of the guest account.
    static const QString SettingsKey;

    // AOwner is kept for the callers' shape; the holder is freed by its caller.
    TfRestResources(QObject *AOwner, int APortalOnlineTimeout);
    ~TfRestResources();
    TfRestResources(const TfRestResources &) = delete;
    TfRestResources &operator=(const TfRestResources &) = delete;

    // Installs the retry login dialog (the program's user interface does);
    // without one a refused login ends the call. Returns the previous one.
    static TPortalLoginUi SetPortalLoginUi(TPortalLoginUi AUi);
    // The folder of the address file; empty (the default) is the program's
    // folder. Returns the previous folder.
    static QString SetEndpointFolder(const QString &AFolder);
    // The address with the values of its password parameters replaced by "*****".
    static QString MaskedUrl(const QString &AUrl);

    // Reads the base address and prepares the request headers. An address
    // that is not https (outside this machine's loopback) is not used.
    void SetupRequest();
    QString BaseUrl() const { return FBaseUrl; }

    // A GET of the full address (any host): True with the body on status
    // 200; False otherwise (AResultJson unchanged, nothing shown, never raises).
    bool Get(const QString &AUrl, QString &AResultJson);
    // Raises NimboraException "Nimbora Public Call failed" on any failure.
    bool IsPortalPublic(int APortalId);
    // True when the server accepts the user and the user's role may read
    // data; the role identifier goes to UserRoleGuid.
    bool Login(const QString &AUser, const QString &APassword, int APortalId, const QString &APortalName,
               QString &UserRoleGuid);
    // Raises NimboraException "Nimbora user role call failed".
    QString GetUserRoleGUID();
    // The saved user and password (empty when absent); the result is the
    // "save password" state. The password is saved in protected form; a
    // clear-text one of an older version is replaced by that form.
    bool ReadSavedCredentials(QString &AUser, QString &APwd);

    // Model profiles of one model group. False when the login fails; a
    // status other than 200 raises NimboraException. AVersion is not sent.
    bool GetData_Points_Grouped(int APortalId, const QString &APortalName, const QString &AGUID, bool AIsPortalCoords,
                                int ALoadEvery, int AVersion, QString &ResultJson, QString &AUrl);
    // 1D models with their layers of one model group inside an extent (sent
    // with four decimals and "." whatever the locale).
    bool GetODVModels(int APortalId, const QString &APortalName, const QString &AGUID, double AXMin, double AXMax,
                      double AYMin, double AYMax, bool AIsPortalCoords, int ALoadEvery, int AVersion,
                      QString &ResultJson, QString &AUrl);
    // 1D models with layers of a geophysics database the portal server reads;
    // the database login goes in the body of a POST, never in the address.
    bool GetODVModelsGERDA(const QString &ADatabasePath, int APortalId, const QString &AUser, const QString &APwd,
                           const QString &AEdition, const QString &AType, const QString &ASubType, double AXMin,
                           double AXMax, double AYMin, double AYMax, int ALoadEvery, QString &AResultJson,
                           QString &AUrl);
    // Model profiles of a geophysics database the portal server reads.
    bool Get_Points_Grouped_GERDA(const QString &ADatabasePath, int APortalId, const QString &AUser,
                                  const QString &APwd, const QString &AEdition, const QString &AType,
                                  const QString &ASubType, int ALoadEvery, QString &AResultJson, QString &AUrl);

private:
    struct TReply
    {
        int Status = 0;
        QByteArray Body;
        QString Error;
    };
    // A POST sends AForm (form-encoded) as its body.
    TReply Send(bool APost, const QString &AUrl, const QByteArray &AForm = {});
    bool LoginForDownload(int APortalId, const QString &APortalName);
    // A status other than 200 raises NimboraException with AFailed (followed by
    // the status code when AWithStatus).
    void Download(const QString &AUrl, QString &AResult, const QString &AFailed, bool AWithStatus,
                  const QByteArray &AForm = {});
    void SaveCredentials(const QString &AUser, const QString &APassword);

    std::unique_ptr<QNetworkAccessManager> FManager;
    int FTimeout = 60000;
    QString FBaseUrl;
    QString FBaseUrlError; // why an address from the file is not used
    bool FSavePwdReg = false;
};
