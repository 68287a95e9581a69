#pragma once
// The sources served over the network: one dataset of the cloud data
// service and the SOAP web service. This version holds no client of the
// cloud service: its sources keep their settings (so projects that hold them
// load and save unchanged), never open, answer offline, and their edit
// dialog says why. A web-service source is online while its service answers.
// Passwords are never written to the project file.
#include "kvSource.h"

// Why these sources do nothing in this version.
QString CloudSourceUnavailableReason();
QString WebServiceSourceUnavailableReason();

class TekKvSourceNimbora : public TekKvSource
{
public:
    TekKvSourceNimbora();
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

    // The server address as stored (no project-folder resolution).
    QString GetSource() const override { return FSource; }
    QString GetSourceInProjectDir() const override { return FSource; }
    // Server, ":", data name, ";", data version.
    QString GetSourceDisplay() override;
    bool GetOnLine() override { return false; }
    // Stays closed; the reason goes to the log.
    void SetOpen(bool AValue) override;
    void SaveXML(QDomDocument &AXMLDocument, QDomElement &ASourceNode) override;
    void LoadXML(QDomDocument &AXMLDocument, const QDomElement &ASourceNode, QChar AXMLDecimalSep) override;
    void Assign(const TekKvSource *ASource) override;
    // Tells the user why the source cannot be edited; False.
    bool ShowEditor() override;
    bool ShowEditor(const TekKvSourceSubTypeSet &) override { return ShowEditor(); }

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
