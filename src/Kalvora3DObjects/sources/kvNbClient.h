#pragma once
// The client of the cloud data service: login, table of contents (TOC),
// named queries on served datasets, grid download, portal login and the
// server log. Every failure it raises is a NimboraException; messages go
// through AskUser. The client logs itself off 5 s after its last use.
#include "kvNbTOCRecord.h"
#include "kvNimboraException.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>

class QTimer;
class TDataSet;
class TGrid;
class TNbConnection;
class TqmExtent;
class TqmHostInfos;
class TqmRegistry;

// The service refused the user name or password of a login.
class ENbLoginRefused : public NimboraException
{
public:
    using NimboraException::NimboraException;
};

// What the login dialog starts from (the settings store, the host shown
// read-only, the user name and the password) and, once confirmed, the user
// name and password entered. The dialog is the user interface's: it is run
// through the editor registry under Key().
struct TekNbLoginRequest
{
    TqmRegistry *Registry = nullptr;
    QString HostName;
    QString UserName;
    QString Password;

    static QString Key() { return QStringLiteral("TfNbClientLogin"); }
};

class TekNbClient
{
public:
    // The client asks the program's host-check cache (SharedHostInfos) when
    // there is one, else a cache of its own. The survey's host and the connect
    // time-out of a login come from the general settings ("URL_GEUS_Nimbora",
    // "OnlineTimeoutNb").
    explicit TekNbClient(int AOnlineTimeout = 5000);
    ~TekNbClient();
    TekNbClient(const TekNbClient &) = delete;
    TekNbClient &operator=(const TekNbClient &) = delete;

    // Identifier of this computer, sent as AClientID of every call.
    QString MachineID;
    // Host of the survey's deployment (no portals; TOC answered by statement).
    QString GeusURL() const { return FGeusURL; }
    void SetGeusURL(const QString &AValue) { FGeusURL = AValue; }
    QString HostName() const { return FHostName; }
    int Port() const { return FPort; }
    QString UserName() const { return FUserName; }
    bool LoggedIn() const;
    // https also on loopback, trusting the certificates of the file (tests).
    void SetTls(bool AForce, const QString &ACaFile);

    // The service's host and port answer, as the program's host-check cache
    // finds them (checked at most once a minute unless forced); True at once
    // while logged in. With AShowError the check's error text is shown.
    bool AliveHost(const QString &AHostName, int APort, bool AShowError, bool AForceValidate = false);
    // A trial login as the public user.
    bool AliveNimbora(const QString &AHostName, int APort, bool AShowError);
    // Logs in (off first when connected); raises NimboraException "Nimbora "
    // + the service's message on failure (ENbLoginRefused when the user name
    // or password is refused). With AShowLogInDlg the login dialog comes
    // first: Cancel (or no dialog in this program) gives False and changes
    // nothing; OK logs in with the user name and password entered, which go
    // back through AUserName and APassword.
    bool Login(const QString &AHostName, int APort, QString &AUserName, QString &APassword, bool AShowLogInDlg = false);
    // Whether this program has the login dialog (a user interface registered it).
    static bool HasLogInDlg();
    void Logoff();

    // A named statement of the service on a served dataset, the values bound;
    // nullptr when the service prepared nothing, or for a driver no server
    // class serves ("File").
    std::unique_ptr<TDataSet> GetQuery(const QString &ADataType, const QString &ADataName, int ADataVersion,
                                       const QString &ASrcDriverName, const QString &AStatement,
                                       const QVariantMap &ABind, TekNbQueryType AQueryType);
    void GetTableOrFieldNames(QStringList &AFieldNames, const QString &ADataType, const QString &ADataName,
                              int ADataVersion, const QString &ASrcDriverName, const QString &ATableName);
    // Downloads the grid clipped to the extent into the program's temporary
    // folder under a name of its own (AFileName gets it; AExtension ".grd" or
    // ".grd3") and reads it; nullptr when there is no such grid.
    std::unique_ptr<TGrid> GetGrid(const QString &ADataType, const QString &ADataName, int ADataVersion,
                                   const TqmExtent &AExtent, const QString &AExtension, const QString &AGridPath,
                                   QString *AFileName = nullptr);
    QString GetGridPath(const QString &ADataType, const QString &ADataName, int ADataVersion, const QString &AGridGuid);
    std::unique_ptr<TDataSet> GetTOC_Query(const QString &ADataType, const QString &ADataName, int ADataVersion,
                                           bool AFullTOCDataset, const QString &AUserGUID, int APortalID);
    std::unique_ptr<TDataSet> GetTOC_Query(const QString &AStatement, const QVariantMap &ABind);
    std::unique_ptr<TDataSet> GetTOC_QuerySelectGUI(const QString &ADataType);
    std::unique_ptr<TDataSet> GetTOC_QuerySelectAll(const QString &ADataType);
    std::unique_ptr<TekNbTOCRecord> GetTOC_Record(const QString &ADataType, const QString &ADataName, int ADataVersion,
                                                  bool AGetSpaces);
    bool WithinLimit(const TqmExtent &AExtent, const TekNbTOCRecord &ATocRecord);
    std::unique_ptr<TDataSet> GetLOG_Query(const QString &AStatement, const QVariantMap &ABind);
    void AddLOG_Text(const QString &AText);

    bool GetPortals(QStringList &APortalList, QStringList &AIsPublicList);
    QString GetPortalNames();
    bool GetPortalsIsPublic(QStringList &APortalsIsPublicList);
    bool GetPortalsWithPortalData(QStringList &APortalList);
    bool PortalLogin(QString &AUserGuid, QString &AUserRole, int APortalID, const QString &APortalName,
                     const QString &AUserName, const QString &APassword);
    QString UserGuid() const { return FUserGuid; }
    int PortalID() const { return FPortalID; }
    // The portal whose entries the table of contents shows (a portal login sets it too).
    void SetPortalID(int AValue) { FPortalID = AValue; }

    static bool IsNbSuperUser(const QString &ARole);
    static bool IsNbAdministrator(const QString &ARole);
    static bool IsNbBacic(const QString &ARole);
    static bool IsNbExtended(const QString &ARole);
    static bool IsNbQualityAssurance(const QString &ARole);
    static bool IsNbViewer(const QString &ARole);
    static bool CanAccessNbData(const QString &ARole);
    static bool CanAccessUnpublished(const QString &ARole);

    // The largest grid answer accepted, in bytes (the node count of the TOC
    // entry bounds it further).
    qint64 MaxGridBytes = 512LL * 1024 * 1024;

    // The log-off check (after the last use and after each grid download).
    void LogOffCheck();

private:
    void touch();

    std::unique_ptr<TNbConnection> FConnection;
    std::shared_ptr<TqmHostInfos> FHostInfos;
    std::unique_ptr<QTimer> FLogOffTimer;
    QString FHostName;
    int FPort = 0;
    QString FUserName;
    int FOnlineTimeout = 5000;
    bool FDownloadingGrid = false;
    bool FEditing = false;
    // What the session has open on each server class (data type, name,
    // version and query kind), as this client opened it.
    QHash<QString, QString> FOpenedOn;
    QString FUserGuid;
    int FPortalID = -1;
    QString FGeusURL;
};

// The identifier of this computer sent with every call.
QString NbMachineID();

// True for the path of a portal grid that is relative and has no parent
// step ("..") and no drive.
bool NbIsSafePortalGridPath(const QString &APath);
// A file name of the program's temporary folder for a downloaded grid: made
// from the data name's letters and digits only, never a path; raises
// NimboraException when the name holds a path.
QString NbSafeGridFileName(const QString &ADataType, const QString &ADataName, int ADataVersion,
                           const QString &AExtension);
