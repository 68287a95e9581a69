#pragma once
// The sources served over the network: one dataset of the cloud data
// service and the SOAP web service. A cloud source owns one client of the
// service for its whole life: it is online while the service's port answers,
// opens by logging in and reading its table-of-contents entry, and answers
// the service's named statements. A web-service source is online while its
// service answers. Passwords are never written to the project file.
#include "kvNbTOCRecord.h"
#include "kvSource.h"

#include <QVariantMap>

#include <memory>

class TDataSet;
class TGrid;
class TqmExtent;
class TekNbClient;

// Why the web-service sources do nothing in this version.
QString WebServiceSourceUnavailableReason();

class TekKvSourceNimbora : public TekKvSource
{
public:
    TekKvSourceNimbora();
    ~TekKvSourceNimbora() override;
    QString ClassName() const override { return QStringLiteral("TekKvSourceNimbora"); }

    int Port() const { return FPort; }
    void SetPort(int AValue) { FPort = AValue; }
    QString UserName() const { return FUserName; }
    void SetUserName(const QString &AValue) { FUserName = AValue; }
    QString Password() const { return FPassword; }
    void SetPassword(const QString &AValue) { FPassword = AValue; }
    QString DataType() const { return FDataType; }
    void SetDataType(const QString &AValue) { FDataType = AValue; }
    QString DataName() const { return FDataName; }
    void SetDataName(const QString &AValue) { FDataName = AValue; }
    int DataVersion() const { return FDataVersion; }
    void SetDataVersion(int AValue) { FDataVersion = AValue; }
    // The portal whose catalogue this source reads (0: none).
    int PortalID() const { return FPortalID; }
    void SetPortalID(int AValue) { FPortalID = AValue; }
    // The portal user with whom the source logs in to its portal on the
    // service (the service opens a private portal's entries only to its
    // users); in memory only, never written to a project.
    void SetPortalLogin(const QString &AUser, const QString &APassword)
    {
        FPortalUser = AUser;
        FPortalPassword = APassword;
    }
    QString PortalUser() const { return FPortalUser; }

    // The server address as stored (no project-folder resolution).
    QString GetSource() const override { return FSource; }
    QString GetSourceInProjectDir() const override { return FSource; }
    // Server, ":", data name, ";", data version.
    QString GetSourceDisplay() override;
    // The service's port answers (asked at most every few seconds).
    bool GetOnLine() override;
    // Opening logs in and reads the entry; a failure goes to the log and
    // leaves the source closed (LastError tells why). A user name or password
    // the service refuses is asked for once through the client's login
    // dialog, where the program has it; the credential accepted is kept.
    void SetOpen(bool AValue) override;
    bool GetOpen() override;
    QString LastError() const { return FLastError; }
    // The client (logged in while the source is open).
    TekNbClient *NimboraClient() const { return FClient.get(); }
    // The table-of-contents entry read at the last opening.
    const TekNbTOCRecord &TOCRecord() const { return FTOCRecord; }
    // The served dataset's table names (ATable empty) or the column names of
    // its table ATable (opening the source first); raises NimboraException.
    void GetServedNames(QStringList &ANames, const QString &ATable = QString());
    // A named statement of the service on this source's dataset, the values
    // bound (opening the source first); raises NimboraException.
    std::unique_ptr<TDataSet> RunStatement(const QString &AStatement, const QVariantMap &ABind,
                                           TekNbQueryType AKind = TekNbQueryType::qtHardCoded);
    // The reads of tables of one's own choice through the service's
    // "Generic.TableRows": a condition of one's own (a WHERE text) cannot go
    // to the service, which runs only the statements it knows (raises
    // ESourceError naming ASource; empty and "\"\"" are no condition).
    static void RefuseOwnCondition(const TekKvSource *ASource, const QString &AWhere);
    // The statement's values: the table, the columns (each once, empty names
    // left out), the order, the box on AX/AY when both are given and AExtent
    // has an area (bounds as the local statements round them), the limit
    // when above 0.
    static QVariantMap TableRowsBind(const QString &ATable, const QStringList &AColumns, const QStringList &AOrder,
                                     const QString &AX, const QString &AY, const TqmExtent &AExtent, int ALimit);
    // A statement of the service with its values as the previews show them
    // (the service runs its own text; this program sends only the name and
    // the values): the name, then "  name: value" a line, lists joined by
    // ", ".
    static QStringList StatementLines(const QString &AStatement, const QVariantMap &ABind);
    // The box of the positions in the columns AX/AY of ARows (rows with a
    // null position left out); false, AExtent untouched, when none has one.
    static bool RowsExtent(TDataSet *ARows, const QString &AX, const QString &AY, TqmExtent &AExtent);
    // The stored file of the grid AGuid of the portal's grid list, downloaded
    // for AExtent as a file of AExtension (named in AFile; the caller removes
    // it once read); raises with the reason when the service has no stored
    // file of the grid or gives no nodes.
    std::unique_ptr<TGrid> DownloadPortalGrid(const QString &AGuid, const TqmExtent &AExtent, const QString &AExtension,
                                              QString &AFile);
    void SaveXML(QDomDocument &AXMLDocument, QDomElement &ASourceNode) override;
    void LoadXML(QDomDocument &AXMLDocument, const QDomElement &ASourceNode, QChar AXMLDecimalSep) override;
    void Assign(const TekKvSource *ASource) override;
    // The cloud source dialog (server, portal and served dataset).
    bool ShowEditor() override;
    bool ShowEditor(const TekKvSourceSubTypeSet &) override { return ShowEditor(); }
    // https also on loopback, trusting the certificates of the file (tests
    // and teams with their own certificate authority).
    void SetTls(bool AForce, const QString &ACaFile);
    bool ForceTls() const { return FForceTls; }
    QString CaFile() const { return FCaFile; }

    // The port of the service; projects written before container version 9
    // used 50505 for it.
    static constexpr int DefaultPort = 50567;
    static constexpr int OldDefaultPort = 50505;

private:
    int FPort = DefaultPort;
    QString FUserName = QStringLiteral("KvPublic");
    QString FPassword;
    QString FDataType;
    QString FDataName;
    int FDataVersion = 0;
    int FPortalID = 0;
    QString FPortalUser, FPortalPassword;
    TekNbClient &client();
    std::unique_ptr<TekNbClient> FClient;
    bool FForceTls = false;
    QString FCaFile;
    TekNbTOCRecord FTOCRecord;
    QString FLastError;
    qint64 FCheckedAt = 0;
    bool FAlive = false;
};

class TekKvSourceWebService : public TekKvSource
{
public:
    TekKvSourceWebService();
    QString ClassName() const override { return QStringLiteral("TekKvSourceWebService"); }

    QString UserName() const { return FUserName; }
    void SetUserName(const QString &AValue) { FUserName = AValue; }
    QString Password() const { return FPassword; }
    void SetPassword(const QString &AValue) { FPassword = AValue; }

    QString GetSource() const override { return FSource; }
    QString GetSourceInProjectDir() const override { return FSource; }
    void SetSource(const QString &AValue) override;
    // Whether the service answers (asked at most every few seconds, each
    // time within OnlineTimeout).
    bool GetOnLine() override;
    // Open while the service answers.
    void SetOpen(bool AValue) override;
    void SaveXML(QDomDocument &AXMLDocument, QDomElement &ASourceNode) override;
    void LoadXML(QDomDocument &AXMLDocument, const QDomElement &ASourceNode, QChar AXMLDecimalSep) override;
    void Assign(const TekKvSource *ASource) override;
    // The editor of the web service's dialogs (or why there is none).
    bool ShowEditor() override;
    bool ShowEditor(const TekKvSourceSubTypeSet &) override { return ShowEditor(); }

    // Milliseconds the online check waits for the service.
    int OnlineTimeout = 5000;

private:
    QString FUserName = QStringLiteral("KvPublic");
    QString FPassword;
    qint64 FCheckedAt = 0; // when the service last answered the online check (ms since the epoch); 0: ask again
    bool FAlive = false;
};
