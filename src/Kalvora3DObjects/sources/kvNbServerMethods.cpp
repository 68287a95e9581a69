#include "kvNbServerMethods.h"

#include "dataset/kvClientDataSet.h"
#include "kvLog.h"

#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#include <cmath>

namespace {

QJsonValue NbBindValue(const QVariant &AValue)
{
    if (AValue.isNull() || !AValue.isValid())
        return QJsonValue::Null;
    switch (AValue.typeId()) {
    case QMetaType::Bool: return AValue.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt: return double(AValue.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: return AValue.toDouble();
    case QMetaType::QVariantList: {
        // A list of values (editions, datasets): one array.
        QJsonArray list;
        for (const QVariant &v : AValue.toList())
            list.append(NbBindValue(v));
        return list;
    }
    default: return AValue.toString();
    }
}

TFieldType NbFieldType(const QString &AType)
{
    if (AType == QLatin1String("integer"))
        return TFieldType::ftInteger;
    if (AType == QLatin1String("largeint"))
        return TFieldType::ftLargeint;
    if (AType == QLatin1String("float"))
        return TFieldType::ftFloat;
    if (AType == QLatin1String("boolean"))
        return TFieldType::ftBoolean;
    if (AType == QLatin1String("datetime"))
        return TFieldType::ftDateTime;
    return TFieldType::ftWideString;
}

} // namespace

bool NbIsLoopbackHost(const QString &AHost)
{
    const QString h = AHost.trimmed().toLower();
    if (h == QLatin1String("localhost"))
        return true;
    QHostAddress a;
    return a.setAddress(h) && a.isLoopback();
}

TNbConnection::TNbConnection() : FNet(std::make_unique<QNetworkAccessManager>()) {}

TNbConnection::~TNbConnection() = default;

QString TNbConnection::baseUrl() const
{
    const bool tls = FForceTls || !NbIsLoopbackHost(FHost);
    QUrl u;
    u.setScheme(tls ? QStringLiteral("https") : QStringLiteral("http"));
    u.setHost(FHost);
    u.setPort(FPort);
    u.setPath(QStringLiteral("/nb/v1"));
    return u.toString();
}

QByteArray TNbConnection::post(const QString &APath, const QJsonObject &ABody, bool AWithSession, qint64 AMaxBytes,
                               QByteArray *AContentType)
{
    QNetworkRequest req(QUrl(baseUrl() + APath));
    req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (AWithSession)
        req.setRawHeader("X-Nb-Session", FToken.toUtf8());
    if (!FCaFile.isEmpty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        QList<QSslCertificate> cas = ssl.caCertificates();
        cas += QSslCertificate::fromPath(FCaFile);
        ssl.setCaCertificates(cas);
        req.setSslConfiguration(ssl);
    }
    req.setTransferTimeout(FTimeoutMs);
    QNetworkReply *reply = FNet->post(req, QJsonDocument(ABody).toJson(QJsonDocument::Compact));
    std::unique_ptr<QNetworkReply> owner(reply);
    QEventLoop loop;
    bool tooLarge = false;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
        if (AMaxBytes > 0 && (received > AMaxBytes || total > AMaxBytes)) {
            tooLarge = true;
            reply->abort();
        }
    });
    if (!reply->isFinished())
        loop.exec();
    if (tooLarge)
        throw ENbTransportError(
            QStringLiteral("The answer of the service is larger than the %1 bytes allowed").arg(AMaxBytes));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    if (AContentType)
        *AContentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    if (status == 0)
        throw ENbTransportError(
            QStringLiteral("The service at %1:%2 does not answer: %3").arg(FHost).arg(FPort).arg(reply->errorString()));
    if (status != 200) {
        const QString msg = QJsonDocument::fromJson(body).object().value(QStringLiteral("error")).toString();
        throw ENbTransportError(msg.isEmpty() ? QStringLiteral("The service answered HTTP %1").arg(status) : msg,
                                status);
    }
    return body;
}

void TNbConnection::Connect(const QString &AHost, int APort, const QString &AUser, const QString &APassword,
                            int ATimeoutMs)
{
    Disconnect();
    FHost = AHost.trimmed();
    FPort = APort;
    FTimeoutMs = ATimeoutMs > 0 ? ATimeoutMs : 60000;
    QJsonObject body{{QStringLiteral("user"), AUser}, {QStringLiteral("password"), APassword}};
    const QJsonObject r =
        QJsonDocument::fromJson(post(QStringLiteral("/session"), body, false, 1 << 20, nullptr)).object();
    FToken = r.value(QStringLiteral("token")).toString();
    if (FToken.isEmpty())
        throw ENbTransportError(QStringLiteral("The service gave no session"));
}

void TNbConnection::Disconnect()
{
    if (FToken.isEmpty())
        return;
    try {
        post(QStringLiteral("/session/end"), {}, true, 1 << 20, nullptr);
    } catch (const ENbTransportError &e) {
        LogCaught(QStringLiteral("TNbConnection"), QStringLiteral("log-off: ") + e.Message());
    }
    FToken.clear();
}

QJsonObject TNbConnection::Call(const QString &AServerClass, const QString &AMethod, const QJsonArray &AParams,
                                const QVariantMap &ABind)
{
    if (FToken.isEmpty())
        throw ENbTransportError(QStringLiteral("Not logged in to the cloud data service"));
    QJsonObject body{{QStringLiteral("params"), AParams}};
    if (!ABind.isEmpty()) {
        QJsonObject bind;
        for (auto it = ABind.cbegin(); it != ABind.cend(); ++it)
            bind.insert(it.key(), NbBindValue(it.value()));
        body.insert(QStringLiteral("bind"), bind);
    }
    return QJsonDocument::fromJson(
               post(QLatin1Char('/') + AServerClass + QLatin1Char('/') + AMethod, body, true, 1LL << 30, nullptr))
        .object();
}

std::unique_ptr<TClientDataSet> NbRowsOfReply(const QJsonObject &AReply)
{
    auto ds = std::make_unique<TClientDataSet>();
    const QJsonArray fields = AReply.value(QStringLiteral("fields")).toArray();
    std::vector<TFieldType> types;
    QStringList names;
    types.reserve(size_t(fields.size()));
    for (const QJsonValue &f : fields) {
        const QJsonObject o = f.toObject();
        types.push_back(NbFieldType(o.value(QStringLiteral("type")).toString()));
        names << o.value(QStringLiteral("name")).toString();
        ds->AddFieldDef(names.back(), types.back());
    }
    ds->CreateDataSet();
    // A whole number of the answer, refused outside [ALow, AHigh).
    auto whole = [&](const QJsonValue &AValue, int AField, double ALow, double AHigh, const char *AKind) {
        const double d = AValue.toDouble(std::nan(""));
        if (!AValue.isDouble() || !std::isfinite(d) || std::floor(d) != d || d < ALow || d >= AHigh)
            throw ENbTransportError(
                QStringLiteral("The service's answer holds %1 in the %2 field \"%3\", which "
                               "is no whole number of that range")
                    .arg(AValue.isDouble() ? QString::number(d, 'g', 17) : QStringLiteral("a value that is no number"),
                         QString::fromLatin1(AKind), names.at(AField).left(60)));
        return d;
    };
    const QJsonArray rows = AReply.value(QStringLiteral("rows")).toArray();
    for (const QJsonValue &rowValue : rows) {
        const QJsonArray row = rowValue.toArray();
        ds->Append();
        for (int i = 0; i < row.size() && i < int(types.size()); ++i) {
            const QJsonValue v = row[i];
            if (v.isNull())
                continue;
            switch (types[size_t(i)]) {
            case TFieldType::ftInteger:
                ds->SetAsInteger(i, int(whole(v, i, -2147483648.0, 2147483648.0, "integer")));
                break;
            case TFieldType::ftLargeint:
                ds->SetAsLargeInt(i, qint64(whole(v, i, -9223372036854775808.0, 9223372036854775808.0, "largeint")));
                break;
            case TFieldType::ftFloat: ds->SetAsFloat(i, v.toDouble()); break;
            case TFieldType::ftBoolean: ds->SetAsBoolean(i, v.toBool()); break;
            case TFieldType::ftDateTime:
                ds->SetAsDateTime(i, QDateTime::fromString(v.toString(), Qt::ISODateWithMs));
                break;
            default: ds->SetAsString(i, v.toString()); break;
            }
        }
        ds->Post();
    }
    ds->First();
    return ds;
}

std::unique_ptr<TClientDataSet> TNbConnection::FetchRows(const QString &AServerClass)
{
    return NbRowsOfReply(Call(AServerClass, QStringLiteral("DatasetProvider"), {}));
}

QByteArray TNbConnection::CallStream(const QString &AServerClass, const QString &AMethod, const QJsonArray &AParams,
                                     qint64 AMaxBytes, qint64 &ASize)
{
    if (FToken.isEmpty())
        throw ENbTransportError(QStringLiteral("Not logged in to the cloud data service"));
    QByteArray type;
    const QByteArray body = post(QLatin1Char('/') + AServerClass + QLatin1Char('/') + AMethod,
                                 QJsonObject{{QStringLiteral("params"), AParams}}, true, AMaxBytes, &type);
    if (!type.startsWith("application/octet-stream")) {
        ASize = 0;
        return {}; // nothing selected: no stream
    }
    ASize = body.size();
    return body;
}

// ---------------------------------------------------------------- proxies

bool TNbServerMethodsDBXClient::OpenSource(const QString &AClientID, const QString &ADataType, const QString &ADataName,
                                           int ADataVersion)
{
    return callBool(QStringLiteral("OpenSource"), {AClientID, ADataType, ADataName, ADataVersion});
}

bool TNbServerMethodsDBXClient::PrepareQuery(const QString &AClientID, const QString &ASQL, int AQueryType,
                                             const QVariantMap &ABind)
{
    return callBool(QStringLiteral("PrepareQuery"), {AClientID, ASQL, AQueryType}, ABind);
}

QString TNbServerMethodsDBXClient::GetTableOrFieldNames(const QString &AClientID, const QString &ADataType,
                                                        const QString &ADataName, int ADataVersion,
                                                        const QString &ATableName)
{
    return callText(QStringLiteral("GetTableOrFieldNames"),
                    {AClientID, ADataType, ADataName, ADataVersion, ATableName});
}

bool TNbServerMethodsADOClient::OpenSource(const QString &AClientID, const QString &ADataType, const QString &ADataName,
                                           int ADataVersion, int AQueryType)
{
    return callBool(QStringLiteral("OpenSource_VersionMSSQL_TOC"),
                    {AClientID, ADataType, ADataName, ADataVersion, AQueryType});
}

bool TNbServerMethodsADOClient::PrepareQuery(const QString &AClientID, const QString &ASQL, int AQueryType,
                                             const QVariantMap &ABind)
{
    return callBool(QStringLiteral("PrepareQuery"), {AClientID, ASQL, AQueryType}, ABind);
}

QString TNbServerMethodsADOClient::GetTableOrFieldNames(const QString &AClientID, const QString &ADataType,
                                                        const QString &ADataName, int ADataVersion,
                                                        const QString &ATableName)
{
    return callText(QStringLiteral("GetTableOrFieldNames"),
                    {AClientID, ADataType, ADataName, ADataVersion, ATableName});
}

bool TNbServerMethodsNbClient::OpenSource(const QString &AClientID, const QString &ADataType, const QString &ADataName,
                                          int ADataVersion, int AQueryType)
{
    return callBool(QStringLiteral("OpenSource"), {AClientID, ADataType, ADataName, ADataVersion, AQueryType});
}

bool TNbServerMethodsNbClient::PrepareQuery(const QString &AClientID, const QString &ASQL, int AQueryType,
                                            const QVariantMap &ABind)
{
    return callBool(QStringLiteral("PrepareQuery"), {AClientID, ASQL, AQueryType}, ABind);
}

bool TNbServerMethodsNbClient::PrepareQueryPortalwVersioning(const QString &AClientID, const QString &ASQL,
                                                             int AQueryType, const QString &AMethodCalling,
                                                             int AVersion, const QVariantMap &ABind)
{
    return callBool(QStringLiteral("PrepareQueryPortalwVersioning"),
                    {AClientID, ASQL, AQueryType, AMethodCalling, AVersion}, ABind);
}

QString TNbServerMethodsNbClient::GetGridPath(const QString &AClientID, const QString &ADataType,
                                              const QString &ADataName, int ADataVersion, const QString &AGridGUID)
{
    return callText(QStringLiteral("GetGridPath"), {AClientID, ADataType, ADataName, ADataVersion, AGridGUID});
}

bool TNbServerMethodsGRDClient::OpenSource(const QString &AClientID, const QString &ADataType, const QString &ADataName,
                                           int ADataVersion)
{
    return callBool(QStringLiteral("OpenSource"), {AClientID, ADataType, ADataName, ADataVersion});
}

bool TNbServerMethodsGRDClient::OpenSourcePortal(const QString &AClientID, const QString &ADataType,
                                                 const QString &ADataName, int ADataVersion, const QString &AGridPath)
{
    return callBool(QStringLiteral("OpenSourcePortal"), {AClientID, ADataType, ADataName, ADataVersion, AGridPath});
}

QByteArray TNbServerMethodsGRDClient::GetGrid(const QString &AClientID, double AMinX, double AMaxX, double AMinY,
                                              double AMaxY, qint64 &AStreamSize, qint64 AMaxBytes)
{
    return FConnection->CallStream(FServerClass, QStringLiteral("GetGrid"),
                                   {AClientID, AMinX, AMaxX, AMinY, AMaxY, double(AStreamSize)}, AMaxBytes,
                                   AStreamSize);
}

bool TNbServerMethodsTOCClient::PrepareQuery(const QString &AClientID, const QString &ASQL, const QVariantMap &ABind)
{
    return callBool(QStringLiteral("PrepareQuery"), {AClientID, ASQL}, ABind);
}

bool TNbServerMethodsTOCClient::PrepareQueryTOC(const QString &ADataType, const QString &ADataName, int ADataVersion,
                                                bool AFullTOCDataset, const QString &AClientID,
                                                const QString &AUserGUID, int APortalID)
{
    return callBool(QStringLiteral("PrepareQueryTOC"),
                    {ADataType, ADataName, ADataVersion, AFullTOCDataset, AClientID, AUserGUID, APortalID});
}

QString TNbServerMethodsTOCClient::GetPortalNames(const QString &AClientID)
{
    return callText(QStringLiteral("GetPortalNames"), {AClientID});
}

QString TNbServerMethodsTOCClient::GetPortalsIsPublic(const QString &AClientID)
{
    return callText(QStringLiteral("GetPortalsIsPublic"), {AClientID});
}

QString TNbServerMethodsTOCClient::GetPortalsWithPortalData(const QString &AClientID)
{
    return callText(QStringLiteral("GetPortalsWithPortalData"), {AClientID});
}

QString TNbServerMethodsTOCClient::Login(const QString &AClientID, int APortalID, const QString &AUserName,
                                         const QString &APassword)
{
    return callText(QStringLiteral("Login"), {AClientID, APortalID, AUserName, APassword});
}

QString TNbServerMethodsTOCClient::GetUserRole(const QString &AClientID, const QString &AUserID, int APortalID)
{
    return callText(QStringLiteral("GetUserRole"), {AClientID, AUserID, APortalID});
}

bool TNbServerMethodsLOGClient::PrepareQuery(const QString &AClientID, const QString &ASQL, const QVariantMap &ABind)
{
    return callBool(QStringLiteral("PrepareQuery"), {AClientID, ASQL}, ABind);
}

void TNbServerMethodsLOGClient::AddLogText(const QString &AClientID, const QString &AText)
{
    call(QStringLiteral("AddLogText"), {AClientID, AText});
}
