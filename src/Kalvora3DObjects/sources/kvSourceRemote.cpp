/*
 * Connects two kinds of source to the network: a dataset served by the cloud data service, and a
 * SOAP web service. The cloud source works through one client that is made on first use;
 * statements and name lists open the source first when it is closed or the session has ended.
 * Opening logs in, then to the portal if one is set, and reads the catalogue entry whose driver
 * name later requests pass along. A failed opening is recorded in FLastError and not thrown, so
 * callers test FIsOpen afterwards. Both sources keep their last online answer for ten seconds.
 */
#include "kvSourceRemote.h"

#include "dataset/kvDataSet.h"
#include "kvLog.h"
#include "kvNbClient.h"
#include "kvSQLDialects.h"
#include "kvServiceSoap.h"
#include "kvSourceMappings.h"
#include "kvUserQuestion.h"
#include "qmGrid.h"
#include "qmXMLUtils.h"

#include <QDateTime>
#include <QFile>
#include <QSysInfo>
#include <QDomElement>

#include <algorithm>

QString WebServiceSourceUnavailableReason()
{
    return QStringLiteral("Not available in this version: the web service client is not installed");
}

// ---------------------------------------------------------------- cloud

TekKvSourceNimbora::TekKvSourceNimbora()
{
    // Only the starting type: LoadXML and SetOpen may replace it with another type of the same
    // domain.
    FSourceType = TekKvSourceType::stNb;
}

// Defined here because the header only forward-declares TekNbClient, and the unique_ptr member
// needs the complete type to delete it.
TekKvSourceNimbora::~TekKvSourceNimbora() = default;

// Linear search in list order, so the first match wins. Server, data type and data name are
// compared without regard to case, the version exactly. Port, user and portal play no part, so
// sources that differ only in those count as the same one. Returns nullptr when nothing matches.
TekKvSource *TekKalvoraSourceManager::GetSource_Nimbora(const QString &ASource, const QString &ADataType,
                                                        const QString &ADataName, int ADataVersion) const
{
    for (int i = 0; i < Count(); ++i) {
        auto *s = dynamic_cast<TekKvSourceNimbora *>(Items(i));
        if (s && s->SourceDomain() == TekSourceDomainType::sdtNimbora
            && s->Source().compare(ASource, Qt::CaseInsensitive) == 0
            && s->DataType().compare(ADataType, Qt::CaseInsensitive) == 0
            && s->DataName().compare(ADataName, Qt::CaseInsensitive) == 0 && s->DataVersion() == ADataVersion)
            return s;
    }
    return nullptr;
}

// Makes the client on first use and keeps it afterwards, so references to it stay valid across
// SetOpen. TLS settings given before that moment wait in the fields and are applied here.
TekNbClient &TekKvSourceNimbora::client()
{
    if (!FClient) {
        // The context's timeout hook is optional; without it the client gets 5000 ms.
        const int timeout = SourceContext().OnlineTimeout ? SourceContext().OnlineTimeout() : 5000;
        FClient = std::make_unique<TekNbClient>(timeout);
        FClient->MachineID = NbMachineID();
        FClient->SetTls(FForceTls, FCaFile);
    }
    return *FClient;
}

// The fields serve a client that is made later, the call below one that already exists; both are
// needed because SetTls can come before or after the first use.
void TekKvSourceNimbora::SetTls(bool AForce, const QString &ACaFile)
{
    FForceTls = AForce;
    FCaFile = ACaFile;
    if (FClient)
        FClient->SetTls(AForce, ACaFile);
}

bool TekKvSourceNimbora::GetOnLine()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Both answers are kept, yes and no. With a check finished at 20000 ms, a call at 29999
    // returns the kept answer and one at 30000 asks again.
    if (FCheckedAt != 0 && now - FCheckedAt < 10000)
        return FAlive;
    // An empty server address ends the test before client() is called, so no client is made for
    // it.
    FAlive = !FSource.trimmed().isEmpty() && client().AliveHost(FSource, FPort, false);
    // The clock is read again because the probe itself may take seconds; with the earlier time a
    // slow probe would use up part of the ten seconds.
    FCheckedAt = QDateTime::currentMSecsSinceEpoch();
    return FAlive;
}

bool TekKvSourceNimbora::GetOpen()
{
    // The client logs itself off when idle: the source opens again on use.
    return FIsOpen;
}

// Opening also runs when the source counts as open but the client has lost its session. The driver
// name passed on comes from the entry read by SetOpen, so the opening has to precede the request.
std::unique_ptr<TDataSet> TekKvSourceNimbora::RunStatement(const QString &AStatement, const QVariantMap &ABind,
                                                           TekNbQueryType AKind)
{
    TekNbClient &c = client();
    if (!FIsOpen || !c.LoggedIn())
        SetOpen(true);
    // SetOpen swallows its errors and leaves the reason in FLastError; this test turns that back
    // into an exception for the caller.
    if (!FIsOpen)
        throw NimboraException(QStringLiteral("Nimbora source %1 does not open: %2").arg(FSourceName, FLastError));
    return c.GetQuery(FDataType, FDataName, FDataVersion, FTOCRecord.SrcDriverName, AStatement, ABind, AKind);
}

void TekKvSourceNimbora::RefuseOwnCondition(const TekKvSource *ASource, const QString &AWhere)
{
    // Trimming lets a text of blanks pass as no condition. ASource may be null, in which case the
    // message carries an empty name.
    const QString where = AWhere.trimmed();
    if (!where.isEmpty() && where != QLatin1String("\"\""))
        throw ESourceError(QStringLiteral("Source %1: a condition of your own cannot go to the cloud data service, "
                                          "which runs only the statements it knows")
                               .arg(ASource ? ASource->SourceName() : QString()));
}

QStringList TekKvSourceNimbora::StatementLines(const QString &AStatement, const QVariantMap &ABind)
{
    QStringList lines{AStatement + QStringLiteral(" (a statement of the cloud data service, which checks every name)")};
    // A QVariantMap iterates in key order, not in the order of insertion: limit 50 and columns X
    // and Y give "  columns: X, Y" and then "  limit: 50".
    for (auto it = ABind.cbegin(); it != ABind.cend(); ++it) {
        QStringList values;
        // Only a QVariantList is spread into its items, which is the type TableRowsBind uses for
        // the columns and the order.
        if (it.value().typeId() == QMetaType::QVariantList)
            for (const QVariant &v : it.value().toList())
                values << v.toString();
        else
            values << it.value().toString();
        lines << QStringLiteral("  ") + it.key() + QStringLiteral(": ") + values.join(QStringLiteral(", "));
    }
    return lines;
}

QVariantMap TekKvSourceNimbora::TableRowsBind(const QString &ATable, const QStringList &AColumns,
                                              const QStringList &AOrder, const QString &AX, const QString &AY,
                                              const TqmExtent &AExtent, int ALimit)
{
    QVariantList columns, order;
    QStringList seen;
    // Duplicates are found without regard to case and the first spelling stays: "X", "x", "", "Y"
    // becomes X, Y. The order list below loses only its empty names, not its duplicates.
    for (const QString &c : AColumns)
        if (!c.isEmpty() && !seen.contains(c, Qt::CaseInsensitive)) {
            seen << c;
            columns << c;
        }
    for (const QString &c : AOrder)
        if (!c.isEmpty())
            order << c;
    QVariantMap bind{
        {QStringLiteral("table"), ATable}, {QStringLiteral("columns"), columns}, {QStringLiteral("orderby"), order}};
    // An extent of zero width or height, such as a single point, adds no box at all, and neither
    // does a missing column name. The five other values do not depend on this test.
    if (!AX.isEmpty() && !AY.isEmpty() && AExtent.Width() > 0 && AExtent.Height() > 0) {
        bind.insert(QStringLiteral("xcolumn"), AX);
        bind.insert(QStringLiteral("ycolumn"), AY);
        // Each bound goes through the text the SQL helper makes and back to a number, so the
        // service gets the same rounded bounds as a local statement. The flag is false for the
        // lower bounds and true for the upper ones.
        bind.insert(QStringLiteral("minx"), SQLExtentBoundText(AExtent.MinX(), false).toDouble());
        bind.insert(QStringLiteral("maxx"), SQLExtentBoundText(AExtent.MaxX(), true).toDouble());
        bind.insert(QStringLiteral("miny"), SQLExtentBoundText(AExtent.MinY(), false).toDouble());
        bind.insert(QStringLiteral("maxy"), SQLExtentBoundText(AExtent.MaxY(), true).toDouble());
    }
    if (ALimit > 0)
        bind.insert(QStringLiteral("limit"), ALimit);
    return bind;
}

bool TekKvSourceNimbora::RowsExtent(TDataSet *ARows, const QString &AX, const QString &AY, TqmExtent &AExtent)
{
    // A null dataset gives -1 for both columns and so ends in the same false as an unknown column
    // name.
    const int fx = ARows ? ARows->FindFieldIndex(AX) : -1, fy = ARows ? ARows->FindFieldIndex(AY) : -1;
    if (fx < 0 || fy < 0)
        return false;
    bool any = false;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (ARows->First(); !ARows->Eof(); ARows->Next()) {
        if (ARows->IsNull(fx) || ARows->IsNull(fy))
            continue;
        const double x = ARows->AsFloat(fx), y = ARows->AsFloat(fy);
        // The first complete row sets all four bounds, so the zeros above never enter the result.
        // Rows (5, 2), (null, 9) and (3, 7) give x from 3 to 5 and y from 2 to 7.
        if (!any) {
            minX = maxX = x;
            minY = maxY = y;
            any = true;
        } else {
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    }
    // The scan leaves the cursor at the end; going back to the first row lets the caller read the
    // rows afterwards.
    ARows->First();
    if (any) {
        AExtent.SetMinX(minX);
        AExtent.SetMaxX(maxX);
        AExtent.SetMinY(minY);
        AExtent.SetMaxY(maxY);
    }
    return any;
}

void TekKvSourceNimbora::GetServedNames(QStringList &ANames, const QString &ATable)
{
    // Cleared before anything can throw, so a failed opening leaves no names of an earlier call
    // behind.
    ANames.clear();
    TekNbClient &c = client();
    if (!FIsOpen || !c.LoggedIn())
        SetOpen(true);
    if (!FIsOpen)
        throw NimboraException(QStringLiteral("Nimbora source %1 does not open: %2").arg(FSourceName, FLastError));
    c.GetTableOrFieldNames(ANames, FDataType, FDataName, FDataVersion, FTOCRecord.SrcDriverName, ATable);
}

std::unique_ptr<TGrid> TekKvSourceNimbora::DownloadPortalGrid(const QString &AGuid, const TqmExtent &AExtent,
                                                              const QString &AExtension, QString &AFile)
{
    // NimboraClient returns the existing client and neither makes one nor logs in, so the source
    // has to be opened before this call.
    TekNbClient *client = NimboraClient();
    if (!client)
        throw kv::EKvError(QStringLiteral("The source %1 is no cloud source").arg(SourceName()));
    // The download needs the path of the stored file, so it is asked for first and an empty path
    // ends the work before any transfer.
    const QString path = client->GetGridPath(DataType(), DataName(), DataVersion(), AGuid);
    if (path.isEmpty())
        throw kv::EKvError(QStringLiteral("The cloud data service has no stored file of the grid %1").arg(DataName()));
    std::unique_ptr<TGrid> grid =
        client->GetGrid(DataType(), DataName(), DataVersion(), AExtent, AExtension, path, &AFile);
    if (!grid) {
        // The download may have named a file even though it gave no grid. The caller gets an
        // exception and would not clean up, so the file is removed here.
        if (!AFile.isEmpty())
            QFile::remove(AFile);
        throw kv::EKvError(QStringLiteral("The cloud data service gave no nodes of the grid %1").arg(DataName()));
    }
    return grid;
}

QString TekKvSourceNimbora::GetSourceDisplay()
{
    // Server "srv", data name "wells" and version 2 give "srv:wells;2"; the port is not shown.
    return FSource + QLatin1Char(':') + FDataName + QLatin1Char(';') + QString::number(FDataVersion);
}

// Opens in a fixed order: login, portal login, portal number, catalogue entry. Calling it with
// true on a live session skips the login and reads the entry again. Errors of the kv::EKvError
// family end in the catch below.
void TekKvSourceNimbora::SetOpen(bool AValue)
{
    TekNbClient &c = client();
    if (!AValue) {
        FIsOpen = false;
        c.Logoff();
        return;
    }
    FLastError.clear();
    try {
        // Work on copies, so the kept credential changes only after the service has accepted
        // another one.
        QString user = FUserName, password = FPassword;
        // Taken before the login, since afterwards the client is logged in either way; the portal
        // step needs to know whether the session is new.
        const bool newSession = !c.LoggedIn();
        if (newSession) {
            try {
                c.Login(FSource, FPort, user, password);
            } catch (const ENbLoginRefused &e) {
                // The kept user name or password is refused: the user is asked
                // once (host shown, user filled in, no password) where this
                // program has the login dialog.
                if (!TekNbClient::HasLogInDlg())
                    throw;
                SourceLog(QStringLiteral("SetOpen: ") + GetSourceDisplay() + QStringLiteral(": ") + e.Message());
                password.clear();
                // A false result means the user cancelled, which becomes an exception and so ends
                // as a failed opening.
                if (!c.Login(FSource, FPort, user, password, true))
                    throw NimboraException(e.Message() + QStringLiteral(" (the login was cancelled)"));
                // The credential accepted lives in memory only, as every password of the source.
                FUserName = user;
                FPassword = password;
            }
        }
        // Needed for a new session or when the client stands on another portal. A refusal is only
        // logged, and the opening goes on.
        if (FPortalID > 0 && !FPortalUser.isEmpty() && (newSession || c.PortalID() != FPortalID)) {
            // The portal's user: the service then opens the portal's entries
            // to this session (a public portal's are open without).
            QString guid, role;
            if (!c.PortalLogin(guid, role, FPortalID, QString(), FPortalUser, FPortalPassword))
                SourceLog(QStringLiteral("SetOpen: ") + GetSourceDisplay() + QStringLiteral(": the portal login of ")
                          + FPortalUser + QStringLiteral(" on the cloud data service was refused"));
        }
        // Set even without a portal user, and before the entry is read.
        if (FPortalID > 0)
            c.SetPortalID(FPortalID);
        const std::unique_ptr<TekNbTOCRecord> rec = c.GetTOC_Record(FDataType, FDataName, FDataVersion, false);
        // A record without a data name counts as no entry, just like a null one.
        if (!rec || rec->DataName.isEmpty())
            throw NimboraException(
                QStringLiteral("Nimbora has no entry %1 %2;%3").arg(FDataType, FDataName).arg(FDataVersion));
        FTOCRecord = *rec;
        FSrcMaxLimit = rec->MaxLimit;
        // The service names the kind of database that serves the data now.
        const TekKvSourceType served = NbDriverNameToSourceType(rec->SrcDriverName);
        // A driver name that maps to a type outside the cloud domain leaves the present type as it
        // is.
        if (SourceDomainOf(served) == TekSourceDomainType::sdtNimbora && served != FSourceType)
            FSourceType = served;
        FIsOpen = true;
    } catch (const kv::EKvError &e) {
        // There is no logoff here, and FTOCRecord keeps its earlier content. If the entry was
        // missing after a good login, the next attempt can go on with the same session.
        FIsOpen = false;
        FLastError = e.Message();
        SourceLog(QStringLiteral("SetOpen: ") + GetSourceDisplay() + QStringLiteral(": ") + FLastError);
    }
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
    // Left out when there is no portal; LoadXML then keeps the value the source already has.
    if (FPortalID > 0)
        XMLWriteInteger(ASourceNode, QStringLiteral("PortalID"), FPortalID);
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
    FPortalID = XMLReadInteger(ASourceNode, QStringLiteral("PortalID"), FPortalID);
    // The kind of database that serves the data.
    const int type = XMLReadInteger(ASourceNode, QStringLiteral("SourceType"), int(FSourceType));
    // The range is tested before the cast, so a number from the file cannot become an undefined
    // type; a type of another domain is ignored as well.
    if (type >= 0 && type < SourceTypeCountAll
        && SourceDomainOf(TekKvSourceType(type)) == TekSourceDomainType::sdtNimbora)
        FSourceType = TekKvSourceType(type);
    // Without the version hook the project counts as version 10, so its port is not changed.
    const int version = SourceContext().KvMODVersionRead ? SourceContext().KvMODVersionRead() : 10;
    // A version 8 project with port 50505 gets 50567, while one with port 6000 keeps it. From
    // version 9 on, 50505 is taken as the user's own choice.
    if (version < 9 && FPort == OldDefaultPort)
        FPort = DefaultPort;
}

// Copies the settings but not the client, the catalogue entry or the last error, so the copy has
// to open for itself. A source of another class passes on only its base part.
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
        FPortalID = s->FPortalID;
        FPortalUser = s->FPortalUser;
        FPortalPassword = s->FPortalPassword;
        // Goes through SetTls so that a client this source already has takes over the settings
        // too.
        SetTls(s->FForceTls, s->FCaFile);
    }
}

bool TekKvSourceNimbora::ShowEditor()
{
    // The dialog is looked up by class name at run time; without a registered one the user gets a
    // message and the result is false.
    if (const TekSourceEditorFn editor = FindSourceEditor(ClassName()))
        return editor(this, TekKvSourceSubTypeSet{});
    AskUser(QStringLiteral("Not available in this version: the cloud source dialog is not installed"),
            TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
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
    // Zero means not yet checked: without it a new address would inherit the old one's answer for
    // up to ten seconds.
    FCheckedAt = 0;
}

bool TekKvSourceWebService::GetOnLine()
{
    // Every surface asks: the answer stands for a few seconds.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (FCheckedAt != 0 && now - FCheckedAt < 10000)
        return FAlive;
    // Set before the request, so an exception or an empty address leaves the source offline. An
    // empty reply counts as no answer too.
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
    // Opening is no more than the online check, whose answer may be up to ten seconds old; no
    // login takes place. Closing stops at the first operand and sends no request.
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

// The online answer is not copied along with the credential.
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
