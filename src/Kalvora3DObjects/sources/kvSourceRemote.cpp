#include "kvSourceRemote.h"

#include "kvLog.h"
#include "kvServiceSoap.h"
#include "kvUserQuestion.h"
#include "qmXMLUtils.h"

#include <QDateTime>
#include <QDomElement>

QString CloudSourceUnavailableReason()
{
    return QStringLiteral("Not available in this version: the cloud data service client is not installed");
}

QString WebServiceSourceUnavailableReason()
{
    return QStringLiteral("Not available in this version: the web service client is not installed");
}

// ---------------------------------------------------------------- cloud

TekKvSourceNimbora::TekKvSourceNimbora()
{
    FSourceType = TekKvSourceType::stNb;
}

QString TekKvSourceNimbora::GetSourceDisplay()
{
    return FSource + QLatin1Char(':') + FDataName + QLatin1Char(';') + QString::number(FDataVersion);
}

void TekKvSourceNimbora::SetOpen(bool AValue)
{
    FIsOpen = false;
    if (AValue)
        SourceLog(QStringLiteral("SetOpen: ") + GetSourceDisplay() + QStringLiteral(": ")
                  + CloudSourceUnavailableReason());
}

void TekKvSourceNimbora::SaveXML(QDomDocument &AXMLDocument, QDomElement &ASourceNode)
{
    TekKvSource::SaveXML(AXMLDocument, ASourceNode);
    XMLWriteInteger(ASourceNode, QStringLiteral("Port"), FPort);
    XMLWriteString(ASourceNode, QStringLiteral("UserName"), FUserName);
    // The password lives only in memory.
    XMLWriteString(ASourceNode, QStringLiteral("Password"), QString());
    XMLWriteString(ASourceNode, QStringLiteral("DataType"), FDataType);
    XMLWriteString(ASourceNode, QStringLiteral("DataName"), FDataName);
    XMLWriteInteger(ASourceNode, QStringLiteral("DataVersion"), FDataVersion);
}

void TekKvSourceNimbora::LoadXML(QDomDocument &AXMLDocument, const QDomElement &ASourceNode, QChar AXMLDecimalSep)
{
    TekKvSource::LoadXML(AXMLDocument, ASourceNode, AXMLDecimalSep);
    FPort = XMLReadInteger(ASourceNode, QStringLiteral("Port"), FPort);
    FUserName = XMLReadString(ASourceNode, QStringLiteral("UserName"), FUserName);
    FPassword = XMLReadString(ASourceNode, QStringLiteral("Password"), FPassword);
    FDataType = XMLReadString(ASourceNode, QStringLiteral("DataType"), FDataType);
    FDataName = XMLReadString(ASourceNode, QStringLiteral("DataName"), FDataName);
    FDataVersion = XMLReadInteger(ASourceNode, QStringLiteral("DataVersion"), FDataVersion);
    // The kind of database that serves the data.
    const int type = XMLReadInteger(ASourceNode, QStringLiteral("SourceType"), int(FSourceType));
    if (type >= 0 && type < SourceTypeCountAll
        && SourceDomainOf(TekKvSourceType(type)) == TekSourceDomainType::sdtNimbora)
        FSourceType = TekKvSourceType(type);
    const int version = SourceContext().KvMODVersionRead ? SourceContext().KvMODVersionRead() : 10;
    if (version < 9 && FPort == OldDefaultPort)
        FPort = DefaultPort;
}

void TekKvSourceNimbora::Assign(const TekKvSource *ASource)
{
    TekKvSource::Assign(ASource);
    if (auto *s = dynamic_cast<const TekKvSourceNimbora *>(ASource)) {
        FPort = s->FPort;
        FUserName = s->FUserName;
        FPassword = s->FPassword;
        FDataType = s->FDataType;
        FDataName = s->FDataName;
        FDataVersion = s->FDataVersion;
    }
}

bool TekKvSourceNimbora::ShowEditor()
{
    AskUser(CloudSourceUnavailableReason(), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    return false;
}

// ---------------------------------------------------------------- web service

TekKvSourceWebService::TekKvSourceWebService()
{
    FSourceType = TekKvSourceType::stWebService;
}

void TekKvSourceWebService::SetSource(const QString &AValue)
{
    TekKvSource::SetSource(AValue);
    FCheckedAt = 0;
}

bool TekKvSourceWebService::GetOnLine()
{
    // Every surface asks: the answer stands for a few seconds.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (FCheckedAt != 0 && now - FCheckedAt < 10000)
        return FAlive;
    FAlive = false;
    if (!FSource.trimmed().isEmpty()) {
        ServiceSoap soap(FSource.trimmed());
        soap.SetConnectTimeOut(OnlineTimeout);
        try {
            FAlive = !soap.KvServiceAlive().isEmpty();
        } catch (const kv::EKvError &e) {
            LogCaught(QStringLiteral("TekKvSourceWebService"), QStringLiteral("online check: ") + e.Message());
        }
    }
    FCheckedAt = QDateTime::currentMSecsSinceEpoch();
    return FAlive;
}

void TekKvSourceWebService::SetOpen(bool AValue)
{
    FIsOpen = AValue && GetOnLine();
    if (AValue && !FIsOpen)
        SourceLog(QStringLiteral("SetOpen: ") + FSource + QStringLiteral(": the web service does not answer"));
}

void TekKvSourceWebService::SaveXML(QDomDocument &AXMLDocument, QDomElement &ASourceNode)
{
    TekKvSource::SaveXML(AXMLDocument, ASourceNode);
    XMLWriteString(ASourceNode, QStringLiteral("UserName"), FUserName);
    XMLWriteString(ASourceNode, QStringLiteral("Password"), QString());
}

void TekKvSourceWebService::LoadXML(QDomDocument &AXMLDocument, const QDomElement &ASourceNode, QChar AXMLDecimalSep)
{
    TekKvSource::LoadXML(AXMLDocument, ASourceNode, AXMLDecimalSep);
    FUserName = XMLReadString(ASourceNode, QStringLiteral("UserName"), FUserName);
    FPassword = XMLReadString(ASourceNode, QStringLiteral("Password"), FPassword);
}

void TekKvSourceWebService::Assign(const TekKvSource *ASource)
{
    TekKvSource::Assign(ASource);
    if (auto *s = dynamic_cast<const TekKvSourceWebService *>(ASource)) {
        FUserName = s->FUserName;
        FPassword = s->FPassword;
    }
}

bool TekKvSourceWebService::ShowEditor()
{
    // The editor comes with the web service's dialogs.
    if (const TekSourceEditorFn editor = FindSourceEditor(ClassName()))
        return editor(this, TekKvSourceSubTypeSet{});
    AskUser(WebServiceSourceUnavailableReason(), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    return false;
}
