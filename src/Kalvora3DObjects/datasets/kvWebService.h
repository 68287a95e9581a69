#pragma once
// The client of the SOAP web service: checks that a service answers,
// validates a user, fetches the project and grid lists, downloads a project
// into the download folder and a grid (clipped to an extent, as a zip
// archive) into the temporary folder, and asks for the newest program version.
// One client serves one task; its caller makes and frees it.
//
// The windows it shows (the login dialog that repeats until the service
// accepts the user, the status window of a download with its Cancel button)
// are handed to it by the user interface that makes it (TWebServiceUi); the
// login dialog is also found in the editor registry (TekWSLoginRequest).
// Without them the list calls end at the login and downloads run unseen.
//
// Files the service names are written only under their last name component,
// and archives are unpacked only inside their folder.
#include "kvServiceSoap.h"

#include <QString>

#include <functional>
#include <memory>

class QObject;

// The status window of one download.
class IWebServiceProgress
{
public:
    virtual ~IWebServiceProgress() = default;
    // Shows the window with the service line, the status and the two texts.
    virtual void Start(const QString &AService, const QString &AStatus, const QString &ATitle,
                       const QString &AHint) = 0;
    // The bar (0..100) and the status text.
    virtual void Update(int APosition, const QString &AStatus) = 0;
    // True once the user pressed Cancel.
    virtual bool Stopped() const = 0;
};

// What the login dialog starts from (the service shown read-only, the user
// name and password) and, once confirmed, what the user entered. The dialog
// is the user interface's, run through the editor registry under Key(), so
// that a client made by model code (the grid dataset's download) asks too.
struct TekWSLoginRequest
{
    QString Service;
    QString UserName;
    QString Password;

    static QString Key() { return QStringLiteral("TfWebServiceLogin"); }
};

struct TWebServiceUi
{
    // The login dialog: True with the user and password the user entered
    // (AService shown, the texts preset); False when the user cancels.
    std::function<bool(const QString &AService, QString &AUserName, QString &APassword)> AskLogin;
    // Makes the status window of a download.
    std::function<std::unique_ptr<IWebServiceProgress>()> MakeProgress;
};

class TekKvWebService
{
public:
    explicit TekKvWebService(QObject *AOwner = nullptr, TWebServiceUi AUi = {});
    ~TekKvWebService();
    TekKvWebService(const TekKvWebService &) = delete;
    TekKvWebService &operator=(const TekKvWebService &) = delete;

    int ConnectTimeOut() const;
    void SetConnectTimeOut(int AMilliseconds);

    // True when the service answers with a non-empty text; nothing shown.
    bool ServiceAlive(const QString &AService);
    // 1 is a valid user; -2 "Invalid user name: ", -1 "Invalid password for
    // user: ", anything else "Invalid service login" (shown only when asked).
    bool ValidateUser(const QString &AService, const QString &AUserName, const QString &APassword, bool AShowDialog);
    // The login dialog until the service accepts the user or the user cancels
    // (the client's own dialog, else the one the program registered).
    bool Login(const QString &AService, QString &AUserName, QString &APassword);
    // Whether this client can ask for a login.
    bool HasLoginDialog() const;
    // Login, then the list (a failing call shows its message and leaves the
    // list empty; the result is True whenever the login succeeded).
    bool GetProjectList(const QString &AService, QString &AUserName, QString &APassword, ArrayOfString &ADownloadList);
    bool GetGridList(const QString &AService, QString &AUserName, QString &APassword, ArrayOfString &ADownloadList);
    // The project of the list ID (a decimal integer text) into the download
    // folder; ADLFileName receives the stored file's full name.
    bool DownloadProject(const QString &AService, const QString &AUserName, const QString &APassword,
                         const QString &ADownloadID, QString &ADLFileName);
    // The grid of the GUID clipped to the extent, unpacked into the temporary
    // folder; ADLFileName receives the grid file's full name (or the
    // archive's when the grid file is not in it).
    bool DownloadGrid(const QString &AService, const QString &AUserName, const QString &APassword,
                      const QString &ADownloadID, QString &ADLFileName, double AMinX, double AMaxX, double AMinY,
                      double AMaxY);
    bool GetNewVersionInfo(const QString &AService, QString &AVersionNumber, QString &AVersionName,
                           QString &AVersionMessage);
    // Replaces the file with the bytes; an error dialog and False on failure.
    static bool SaveBytesToFile(const QByteArray &ABytes, const QString &AFileName);

    // Progress of the transfer (while a status window is shown).
    void DoPostingData(qint64 Sent, qint64 Total);
    void DoReceivingData(qint64 Read, qint64 Total);
    bool Cancelled() const { return FCancelled; }

    // The folders files are written to (the program's download and temporary
    // folders unless set).
    void SetFolders(const QString &ADownloadFolder, const QString &ATempFolder);

private:
    void Progress(qint64 ADone, qint64 ATotal);
    QString DownloadFolder() const;
    QString TempFolder() const;

    std::unique_ptr<ServiceSoap> FHTTPRIO;
    TWebServiceUi FUi;
    std::unique_ptr<IWebServiceProgress> FProgress;
    qint64 FTotal = 0;
    qint64 FRead = 0;
    // The reply's total as last reported while receiving: the transport may
    // report the request's progress after the reply's.
    qint64 FReplyTotal = 0;
    bool FCancelled = false;
    QString FDownloadFolder;
    QString FTempFolder;
};
