#include "kvNbService.h"

#include "kvNbStatements.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>
#include <QUrlQuery>
#include <QUuid>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

constexpr int NbIterations = 20000;
const char NbSessionHeader[] = "X-Nb-Session";

void NbLogLine(const QString &AText)
{
    std::fprintf(stderr, "%s kvnimbora: %s\n", qPrintable(QDateTime::currentDateTimeUtc().toString(Qt::ISODate)),
                 qPrintable(AText));
}

[[noreturn]] void NbRefuse(int AStatus, const QString &AMessage)
{
    throw TNbRefusal{AStatus, AMessage};
}

QString NbFieldTypeName(const QMetaType &AType)
{
    switch (AType.id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UInt: return QStringLiteral("integer");
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return QStringLiteral("largeint");
    case QMetaType::Double:
    case QMetaType::Float: return QStringLiteral("float");
    case QMetaType::Bool: return QStringLiteral("boolean");
    case QMetaType::QDateTime:
    case QMetaType::QDate: return QStringLiteral("datetime");
    default: return QStringLiteral("string");
    }
}

QJsonValue NbJsonOf(const QVariant &AValue)
{
    if (AValue.isNull())
        return QJsonValue::Null;
    switch (AValue.typeId()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return double(AValue.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: return AValue.toDouble();
    case QMetaType::Bool: return AValue.toBool();
    case QMetaType::QDateTime: return AValue.toDateTime().toString(Qt::ISODateWithMs);
    case QMetaType::QDate: return AValue.toDate().startOfDay().toString(Qt::ISODateWithMs);
    default: return AValue.toString();
    }
}

// All rows of an executed query as {"fields": [...], "rows": [[...]]}.
QJsonObject NbRowsOf(QSqlQuery &AQuery)
{
    const QSqlRecord rec = AQuery.record();
    QJsonArray fields;
    for (int i = 0; i < rec.count(); ++i)
        fields.append(QJsonObject{{QStringLiteral("name"), rec.fieldName(i)},
                                  {QStringLiteral("type"), NbFieldTypeName(rec.field(i).metaType())}});
    QJsonArray rows;
    while (AQuery.next()) {
        QJsonArray row;
        for (int i = 0; i < rec.count(); ++i)
            row.append(NbJsonOf(AQuery.value(i)));
        rows.append(row);
    }
    return QJsonObject{{QStringLiteral("fields"), fields}, {QStringLiteral("rows"), rows}};
}

QVariant NbVariantOf(const QJsonValue &AValue)
{
    if (AValue.isNull() || AValue.isUndefined())
        return QVariant();
    if (AValue.isBool())
        return AValue.toBool();
    if (AValue.isDouble()) {
        const double d = AValue.toDouble();
        if (std::floor(d) == d && std::fabs(d) < 9e15)
            return qint64(d);
        return d;
    }
    return AValue.toString();
}

// A list of whole numbers as one array value ("{1,2,3}") that a statement
// casts (CAST(:editions AS integer[])); false when an element is no whole
// number or the list is longer than a statement takes.
bool NbArrayOf(const QJsonArray &AValues, QVariant &AOut)
{
    constexpr qsizetype MaxElements = 10000;
    if (AValues.size() > MaxElements)
        return false;
    QString text = QStringLiteral("{");
    for (qsizetype i = 0; i < AValues.size(); ++i) {
        const QJsonValue v = AValues.at(i);
        if (!v.isDouble())
            return false;
        const double d = v.toDouble();
        if (std::floor(d) != d || std::fabs(d) >= 9e15)
            return false;
        if (i > 0)
            text += QLatin1Char(',');
        text += QString::number(qint64(d));
    }
    AOut = text + QLatin1Char('}');
    return true;
}

QString NbDriverClass(const QString &ADriver, const QString &ADataType)
{
    const QString d = ADriver.toLower();
    if (d == QLatin1String("firebird") || d == QLatin1String("mssql") || d == QLatin1String("mssql9")
        || d == QLatin1String("oracle"))
        return QStringLiteral("TNbServerMethodsDBX");
    if (d == QLatin1String("access"))
        return QStringLiteral("TNbServerMethodsADO");
    if (d == QLatin1String("{postgresql unicode}"))
        return ADataType == QLatin1String("Portal") ? QStringLiteral("TNbServerMethodsNb")
                                                    : QStringLiteral("TNbServerMethodsGRD");
    if (d == QLatin1String("file"))
        return QStringLiteral("TNbServerMethodsGRD");
    return {};
}

QString NbParamText(const QJsonArray &AParams, int AIndex)
{
    return AParams.at(AIndex).toString();
}

int NbParamInt(const QJsonArray &AParams, int AIndex)
{
    return int(AParams.at(AIndex).toDouble());
}

} // namespace

QByteArray NbPasswordHash(const QString &APassword, const QByteArray &ASalt, int AIterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, APassword.toUtf8(), ASalt, AIterations, 32);
}

TNbService::TNbService(const TNbCatalogueSettings &ACatalogue)
    : FSettings(ACatalogue), FConnName(QStringLiteral("nb_catalogue"))
{
}

TNbService::~TNbService()
{
    for (const QString &name : FDatasetConnections)
        QSqlDatabase::removeDatabase(name);
}

bool TNbService::Open(QString &AError)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), FConnName);
    db.setHostName(FSettings.Host);
    db.setPort(FSettings.Port);
    db.setDatabaseName(FSettings.Database);
    db.setUserName(FSettings.User);
    db.setPassword(FSettings.Password);
    if (!db.open()) {
        AError = QStringLiteral("The catalogue database does not open: ") + db.lastError().text();
        return false;
    }
    const QStringList create = {
        QStringLiteral("SET client_min_messages TO WARNING"),
        QStringLiteral("CREATE EXTENSION IF NOT EXISTS postgis"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS nb_users (username text PRIMARY KEY, salt bytea NOT NULL, "
                       "hash bytea NOT NULL, iterations integer NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS nb_portals (portalid integer PRIMARY KEY, name text NOT NULL, "
                       "ispublic boolean NOT NULL)"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS nb_portal_users (portalid integer NOT NULL, username text NOT NULL, "
                       "userguid text NOT NULL, role text NOT NULL, salt bytea NOT NULL, hash bytea NOT NULL, "
                       "iterations integer NOT NULL, PRIMARY KEY (portalid, username))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS nb_log (id bigserial PRIMARY KEY, at timestamp NOT NULL DEFAULT "
                       "now(), clientid text, username text, text text)"),
        QStringLiteral(
            "CREATE TABLE IF NOT EXISTS nb_toc (id serial PRIMARY KEY, guidid text NOT NULL, datatype text NOT NULL, "
            "dataname text NOT NULL, dataversion integer NOT NULL, description text NOT NULL DEFAULT '', datetime "
            "timestamp, srcdrivername text NOT NULL, srchostname text NOT NULL DEFAULT '', srcdirectory text NOT NULL "
            "DEFAULT '', srcdatabase text NOT NULL DEFAULT '', srcschema text NOT NULL DEFAULT '', srcport integer NOT "
            "NULL DEFAULT 5432, srcdecimalsep text NOT NULL DEFAULT '.', srcusername text NOT NULL DEFAULT '', "
            "srcpassword text NOT NULL DEFAULT '', epsg integer NOT NULL DEFAULT 0, minx float8 NOT NULL DEFAULT 0, "
            "maxx float8 NOT NULL DEFAULT 0, miny float8 NOT NULL DEFAULT 0, maxy float8 NOT NULL DEFAULT 0, minz "
            "float8 NOT NULL DEFAULT 0, maxz float8 NOT NULL DEFAULT 0, maxlimit integer NOT NULL DEFAULT 0, "
            "querytypes text NOT NULL DEFAULT '', info text NOT NULL DEFAULT '', spacex float8 NOT NULL DEFAULT 0, "
            "spacey float8 NOT NULL DEFAULT 0, spacez float8 NOT NULL DEFAULT 0, ownersession integer NOT NULL "
            "DEFAULT -1, portalid integer NOT NULL DEFAULT 0, extent geometry(Polygon), UNIQUE (datatype, dataname, "
            "dataversion))"),
        QStringLiteral("CREATE TABLE IF NOT EXISTS nb_grids (tocid integer PRIMARY KEY REFERENCES nb_toc(id), nodesx "
                       "integer NOT NULL, nodesy integer NOT NULL, minx float8 NOT NULL, miny float8 NOT NULL, spacex "
                       "float8 NOT NULL, spacey float8 NOT NULL, vals bytea NOT NULL)"),
    };
    for (const QString &sql : create) {
        QSqlQuery q(db);
        if (!q.exec(sql)) {
            AError = QStringLiteral("The catalogue cannot be set up: ") + q.lastError().text();
            return false;
        }
    }
    return true;
}

bool TNbService::AddUser(const QString &AUser, const QString &APassword, QString &AError)
{
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), 4);
    QSqlQuery q(QSqlDatabase::database(FConnName));
    q.prepare(QStringLiteral("INSERT INTO nb_users (username, salt, hash, iterations) VALUES (:u, :s, :h, :i) "
                             "ON CONFLICT (username) DO UPDATE SET salt = EXCLUDED.salt, hash = EXCLUDED.hash, "
                             "iterations = EXCLUDED.iterations"));
    q.bindValue(QStringLiteral(":u"), AUser);
    q.bindValue(QStringLiteral(":s"), salt);
    q.bindValue(QStringLiteral(":h"), NbPasswordHash(APassword, salt, NbIterations));
    q.bindValue(QStringLiteral(":i"), NbIterations);
    if (!q.exec()) {
        AError = q.lastError().text();
        return false;
    }
    return true;
}

bool TNbService::AddPortal(int AId, const QString &AName, bool APublic, QString &AError)
{
    QSqlQuery q(QSqlDatabase::database(FConnName));
    q.prepare(QStringLiteral("INSERT INTO nb_portals (portalid, name, ispublic) VALUES (:i, :n, :p) ON CONFLICT "
                             "(portalid) DO UPDATE SET name = EXCLUDED.name, ispublic = EXCLUDED.ispublic"));
    q.bindValue(QStringLiteral(":i"), AId);
    q.bindValue(QStringLiteral(":n"), AName);
    q.bindValue(QStringLiteral(":p"), APublic);
    if (!q.exec()) {
        AError = q.lastError().text();
        return false;
    }
    return true;
}

bool TNbService::AddPortalUser(int APortalId, const QString &AUser, const QString &APassword, const QString &ARole,
                               QString &AError)
{
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), 4);
    QSqlQuery q(QSqlDatabase::database(FConnName));
    q.prepare(QStringLiteral("INSERT INTO nb_portal_users (portalid, username, userguid, role, salt, hash, iterations) "
                             "VALUES (:p, :u, :g, :r, :s, :h, :i) ON CONFLICT (portalid, username) DO UPDATE SET "
                             "role = EXCLUDED.role, salt = EXCLUDED.salt, hash = EXCLUDED.hash"));
    q.bindValue(QStringLiteral(":p"), APortalId);
    q.bindValue(QStringLiteral(":u"), AUser);
    q.bindValue(QStringLiteral(":g"), QUuid::createUuid().toString(QUuid::WithoutBraces));
    q.bindValue(QStringLiteral(":r"), ARole);
    q.bindValue(QStringLiteral(":s"), salt);
    q.bindValue(QStringLiteral(":h"), NbPasswordHash(APassword, salt, NbIterations));
    q.bindValue(QStringLiteral(":i"), NbIterations);
    if (!q.exec()) {
        AError = q.lastError().text();
        return false;
    }
    return true;
}

bool TNbService::AddSource(const QJsonObject &AEntry, QString &AError)
{
    const QString name = AEntry.value(QStringLiteral("DataName")).toString();
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QLatin1String(".."))) {
        AError = QStringLiteral("A data name must be given and may hold no path: ") + name;
        return false;
    }
    QSqlQuery q(QSqlDatabase::database(FConnName));
    q.prepare(QStringLiteral(
        "INSERT INTO nb_toc (guidid, datatype, dataname, dataversion, description, datetime, srcdrivername, "
        "srchostname, srcdirectory, srcdatabase, srcport, srcusername, srcpassword, epsg, minx, maxx, miny, maxy, "
        "maxlimit, querytypes, info, spacex, spacey, portalid, extent) VALUES (:g, :t, :n, :v, :d, now(), :drv, :h, "
        ":dir, :db, :p, "
        ":u, :pw, :e, :x0, :x1, :y0, :y1, :lim, :qt, :info, :sx, :sy, :portal, ST_MakeEnvelope(:x0, :y0, :x1, :y1)) "
        "ON CONFLICT (datatype, dataname, dataversion) DO UPDATE SET description = EXCLUDED.description, "
        "srcdrivername = EXCLUDED.srcdrivername, srchostname = EXCLUDED.srchostname, srcdirectory = "
        "EXCLUDED.srcdirectory, srcdatabase = "
        "EXCLUDED.srcdatabase, srcport = EXCLUDED.srcport, srcusername = EXCLUDED.srcusername, srcpassword = "
        "EXCLUDED.srcpassword, epsg = EXCLUDED.epsg, minx = EXCLUDED.minx, maxx = EXCLUDED.maxx, miny = "
        "EXCLUDED.miny, maxy = EXCLUDED.maxy, maxlimit = EXCLUDED.maxlimit, querytypes = EXCLUDED.querytypes, info = "
        "EXCLUDED.info, spacex = EXCLUDED.spacex, spacey = EXCLUDED.spacey, portalid = EXCLUDED.portalid, extent = "
        "EXCLUDED.extent"));
    auto s = [&](const char *AKey) {
        const QString v = AEntry.value(QString::fromLatin1(AKey)).toString();
        return v.isNull() ? QStringLiteral("") : v; // empty, not NULL
    };
    auto d = [&](const char *AKey) { return AEntry.value(QString::fromLatin1(AKey)).toDouble(); };
    q.bindValue(QStringLiteral(":g"), QUuid::createUuid().toString(QUuid::WithoutBraces));
    q.bindValue(QStringLiteral(":t"), s("DataType"));
    q.bindValue(QStringLiteral(":n"), name);
    q.bindValue(QStringLiteral(":v"), AEntry.value(QStringLiteral("DataVersion")).toInt(1));
    q.bindValue(QStringLiteral(":d"), s("Description"));
    q.bindValue(QStringLiteral(":drv"), s("SrcDriverName"));
    q.bindValue(QStringLiteral(":h"), s("SrcHostName"));
    q.bindValue(QStringLiteral(":dir"), s("SrcDirectory"));
    q.bindValue(QStringLiteral(":db"), s("SrcDatabase"));
    q.bindValue(QStringLiteral(":p"), AEntry.value(QStringLiteral("SrcPort")).toInt(5432));
    q.bindValue(QStringLiteral(":u"), s("SrcUserName"));
    q.bindValue(QStringLiteral(":pw"), s("SrcPassword"));
    q.bindValue(QStringLiteral(":e"), AEntry.value(QStringLiteral("EPSG")).toInt());
    q.bindValue(QStringLiteral(":x0"), d("MinX"));
    q.bindValue(QStringLiteral(":x1"), d("MaxX"));
    q.bindValue(QStringLiteral(":y0"), d("MinY"));
    q.bindValue(QStringLiteral(":y1"), d("MaxY"));
    q.bindValue(QStringLiteral(":lim"), AEntry.value(QStringLiteral("MaxLimit")).toInt());
    q.bindValue(QStringLiteral(":qt"), s("QueryTypes"));
    q.bindValue(QStringLiteral(":info"), s("Info"));
    q.bindValue(QStringLiteral(":sx"), d("SpaceX"));
    q.bindValue(QStringLiteral(":sy"), d("SpaceY"));
    q.bindValue(QStringLiteral(":portal"), AEntry.value(QStringLiteral("PortalId")).toInt());
    if (!q.exec()) {
        AError = q.lastError().text();
        return false;
    }
    return true;
}

bool TNbService::AddGrid(const QJsonObject &AEntry, const QString &AGridFile, QString &AError)
{
    QFile f(AGridFile);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
        AError = QStringLiteral("Cannot read ") + AGridFile;
        return false;
    }
    QTextStream in(&f);
    QString tag;
    int nx = 0, ny = 0;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0, z0 = 0, z1 = 0;
    in >> tag >> nx >> ny >> x0 >> x1 >> y0 >> y1 >> z0 >> z1;
    if (tag != QLatin1String("DSAA") || nx < 2 || ny < 2 || !(x1 > x0) || !(y1 > y0)) {
        AError = QStringLiteral("Not a Surfer ASCII grid: ") + AGridFile;
        return false;
    }
    QByteArray vals(qsizetype(nx) * ny * qsizetype(sizeof(double)), Qt::Uninitialized);
    auto *v = reinterpret_cast<double *>(vals.data());
    for (qint64 i = 0; i < qint64(nx) * ny; ++i) {
        in >> v[i];
        if (in.status() != QTextStream::Ok) {
            AError = QStringLiteral("The grid file ends early: ") + AGridFile;
            return false;
        }
    }
    const double sx = (x1 - x0) / (nx - 1), sy = (y1 - y0) / (ny - 1);
    QJsonObject entry = AEntry;
    entry.insert(QStringLiteral("SrcDriverName"), QStringLiteral("File"));
    entry.insert(QStringLiteral("MinX"), x0);
    entry.insert(QStringLiteral("MaxX"), x1);
    entry.insert(QStringLiteral("MinY"), y0);
    entry.insert(QStringLiteral("MaxY"), y1);
    entry.insert(QStringLiteral("SpaceX"), sx);
    entry.insert(QStringLiteral("SpaceY"), sy);
    entry.insert(QStringLiteral("Info"), QStringLiteral("NodesX=%1;NodesY=%2;SpaceX=%3;SpaceY=%4;MinVal=%5;MaxVal=%6")
                                             .arg(nx)
                                             .arg(ny)
                                             .arg(sx, 0, 'g', 17)
                                             .arg(sy, 0, 'g', 17)
                                             .arg(z0, 0, 'g', 17)
                                             .arg(z1, 0, 'g', 17));
    if (!AddSource(entry, AError))
        return false;
    TTocEntry e;
    if (!findToc(entry.value(QStringLiteral("DataType")).toString(), entry.value(QStringLiteral("DataName")).toString(),
                 entry.value(QStringLiteral("DataVersion")).toInt(1), e)) {
        AError = QStringLiteral("The grid entry was not stored");
        return false;
    }
    QSqlQuery q(QSqlDatabase::database(FConnName));
    q.prepare(QStringLiteral("INSERT INTO nb_grids (tocid, nodesx, nodesy, minx, miny, spacex, spacey, vals) VALUES "
                             "(:t, :nx, :ny, :x, :y, :sx, :sy, :v) ON CONFLICT (tocid) DO UPDATE SET nodesx = "
                             "EXCLUDED.nodesx, nodesy = EXCLUDED.nodesy, minx = EXCLUDED.minx, miny = EXCLUDED.miny, "
                             "spacex = EXCLUDED.spacex, spacey = EXCLUDED.spacey, vals = EXCLUDED.vals"));
    q.bindValue(QStringLiteral(":t"), e.Id);
    q.bindValue(QStringLiteral(":nx"), nx);
    q.bindValue(QStringLiteral(":ny"), ny);
    q.bindValue(QStringLiteral(":x"), x0);
    q.bindValue(QStringLiteral(":y"), y0);
    q.bindValue(QStringLiteral(":sx"), sx);
    q.bindValue(QStringLiteral(":sy"), sy);
    q.bindValue(QStringLiteral(":v"), vals);
    if (!q.exec()) {
        AError = q.lastError().text();
        return false;
    }
    return true;
}

void TNbService::log(const QString &AClientId, const QString &AUser, const QString &AText)
{
    QSqlQuery q(QSqlDatabase::database(FConnName));
    q.prepare(QStringLiteral("INSERT INTO nb_log (clientid, username, text) VALUES (:c, :u, :t)"));
    q.bindValue(QStringLiteral(":c"), AClientId);
    q.bindValue(QStringLiteral(":u"), AUser);
    q.bindValue(QStringLiteral(":t"), AText);
    if (!q.exec())
        NbLogLine(QStringLiteral("log line not stored: ") + q.lastError().text());
}

bool TNbService::checkPassword(const QString &ATable, const QString &AKeyColumn, const QVariant &AKey,
                               const QString &APassword, const QString &AExtraWhere, const QVariant &AExtra)
{
    // Table and column names are ours (never from a request).
    QSqlQuery q(QSqlDatabase::database(FConnName));
    q.prepare(QStringLiteral("SELECT salt, hash, iterations FROM ") + ATable + QStringLiteral(" WHERE ") + AKeyColumn
              + QStringLiteral(" = :k") + (AExtraWhere.isEmpty() ? QString() : QStringLiteral(" AND ") + AExtraWhere));
    q.bindValue(QStringLiteral(":k"), AKey);
    if (!AExtraWhere.isEmpty())
        q.bindValue(QStringLiteral(":x"), AExtra);
    if (!q.exec() || !q.next())
        return false;
    const QByteArray hash = NbPasswordHash(APassword, q.value(0).toByteArray(), q.value(2).toInt());
    const QByteArray stored = q.value(1).toByteArray();
    return hash.size() == stored.size() && std::memcmp(hash.constData(), stored.constData(), size_t(hash.size())) == 0;
}

QJsonObject TNbService::Login(const QJsonObject &ABody)
{
    const QString user = ABody.value(QStringLiteral("user")).toString();
    const QString password = ABody.value(QStringLiteral("password")).toString();
    if (!checkPassword(QStringLiteral("nb_users"), QStringLiteral("username"), user, password)) {
        log({}, user, QStringLiteral("login refused"));
        NbRefuse(401, QStringLiteral("Wrong user name or password"));
    }
    QByteArray raw(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(raw.data()), 8);
    const QByteArray token = raw.toHex();
    FSessions.insert(token, TSession{user, QDateTime::currentDateTimeUtc(), {}, {}, -1, {}});
    return QJsonObject{{QStringLiteral("token"), QString::fromLatin1(token)},
                       {QStringLiteral("timeout"), SessionTimeoutSeconds}};
}

void TNbService::EndSession(const QByteArray &AToken)
{
    FSessions.remove(AToken);
}

TNbService::TSession &TNbService::session(const QByteArray &AToken)
{
    auto it = FSessions.find(AToken);
    if (AToken.isEmpty() || it == FSessions.end())
        NbRefuse(401, QStringLiteral("No session: log in first"));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (it->LastUse.msecsTo(now) > qint64(SessionTimeoutSeconds) * 1000) {
        FSessions.erase(it);
        NbRefuse(401, QStringLiteral("The session has expired: log in again"));
    }
    it->LastUse = now;
    return *it;
}

bool TNbService::findToc(const QString &AType, const QString &AName, int AVersion, TTocEntry &AEntry)
{
    QSqlQuery q(QSqlDatabase::database(FConnName));
    q.prepare(QStringLiteral("SELECT id FROM nb_toc WHERE datatype = :t AND dataname = :n AND dataversion = :v"));
    q.bindValue(QStringLiteral(":t"), AType);
    q.bindValue(QStringLiteral(":n"), AName);
    q.bindValue(QStringLiteral(":v"), AVersion);
    if (!q.exec() || !q.next())
        return false;
    return findTocId(q.value(0).toInt(), AEntry);
}

bool TNbService::findTocId(int AId, TTocEntry &AEntry)
{
    QSqlQuery q(QSqlDatabase::database(FConnName));
    q.prepare(QStringLiteral("SELECT id, datatype, dataname, dataversion, srcdrivername, srchostname, srcdatabase, "
                             "srcport, srcusername, srcpassword, maxlimit, info FROM nb_toc WHERE id = :i"));
    q.bindValue(QStringLiteral(":i"), AId);
    if (!q.exec() || !q.next())
        return false;
    AEntry.Id = q.value(0).toInt();
    AEntry.DataType = q.value(1).toString();
    AEntry.DataName = q.value(2).toString();
    AEntry.DataVersion = q.value(3).toInt();
    AEntry.Driver = q.value(4).toString();
    AEntry.Host = q.value(5).toString();
    AEntry.Database = q.value(6).toString();
    AEntry.Port = q.value(7).toInt();
    AEntry.User = q.value(8).toString();
    AEntry.Password = q.value(9).toString();
    AEntry.MaxLimit = q.value(10).toInt();
    AEntry.Info = q.value(11).toString();
    return true;
}

QSqlDatabase TNbService::datasetDb(const TTocEntry &AEntry)
{
    const QString name = QStringLiteral("nb_ds_%1").arg(AEntry.Id);
    if (!FDatasetConnections.contains(AEntry.Id)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(AEntry.Host.isEmpty() ? FSettings.Host : AEntry.Host);
        db.setPort(AEntry.Port);
        db.setDatabaseName(AEntry.Database);
        db.setUserName(AEntry.User.isEmpty() ? FSettings.User : AEntry.User);
        db.setPassword(AEntry.Password);
        FDatasetConnections.insert(AEntry.Id, name);
    }
    QSqlDatabase db = QSqlDatabase::database(name);
    if (!db.isOpen()) {
        NbLogLine(QStringLiteral("dataset %1 %2;%3 does not open: %4")
                      .arg(AEntry.DataType, AEntry.DataName)
                      .arg(AEntry.DataVersion)
                      .arg(db.lastError().text()));
        NbRefuse(503, QStringLiteral("The dataset %1 is not available on the service").arg(AEntry.DataName));
    }
    return db;
}

QJsonObject TNbService::runStatement(QSqlDatabase ADb, const QString &AScope, const QString &AName,
                                     const QJsonObject &ABind, int AMaxLimit)
{
    const TNbStatement *st = nullptr;
    for (const TNbStatement &s : NbStatements())
        if (s.Scope.compare(AScope, Qt::CaseInsensitive) == 0 && s.Name == AName)
            st = &s;
    if (!st)
        NbRefuse(400, QStringLiteral("The service runs only the statements it knows; \"%1\" is not one of them")
                          .arg(AName.left(60)));
    for (auto it = ABind.begin(); it != ABind.end(); ++it)
        if (!st->Params.contains(it.key()))
            NbRefuse(400, QStringLiteral("The statement %1 takes no value \"%2\"").arg(AName, it.key().left(40)));
    if (st->Sql.isEmpty()) {
        // Composed from the client's names, each checked against the
        // dataset's catalogue; nothing runs when one is refused.
        const int asked = ABind.value(QStringLiteral("limit")).toInt();
        const int lim = AMaxLimit > 0 ? (asked > 0 ? std::min(asked, AMaxLimit) : AMaxLimit) : asked;
        TNbComposed composed;
        QString reason;
        if (!NbComposeTableRows(ADb, ABind, std::max(lim, 0), composed, reason)) {
            NbLogLine(QStringLiteral("statement %1 refused: %2").arg(AName, reason));
            NbRefuse(400, reason);
        }
        QSqlQuery q(ADb);
        q.setForwardOnly(true);
        if (!q.prepare(composed.Sql)) {
            NbLogLine(QStringLiteral("statement %1 does not prepare: %2").arg(AName, q.lastError().text()));
            NbRefuse(500, QStringLiteral("The statement %1 cannot run on this dataset").arg(AName));
        }
        for (const auto &v : composed.Values)
            q.bindValue(v.first, v.second);
        if (!q.exec()) {
            NbLogLine(QStringLiteral("statement %1 failed: %2").arg(AName, q.lastError().text()));
            NbRefuse(500, QStringLiteral("The statement %1 failed on the service: %2")
                              .arg(AName, q.lastError().databaseText().left(200)));
        }
        return NbRowsOf(q);
    }
    QSqlQuery q(ADb);
    q.setForwardOnly(true);
    if (!q.prepare(st->Sql)) {
        NbLogLine(QStringLiteral("statement %1 does not prepare: %2").arg(AName, q.lastError().text()));
        NbRefuse(500, QStringLiteral("The statement %1 cannot run on this dataset").arg(AName));
    }
    for (const QString &p : st->Params) {
        QVariant v;
        if (p == QLatin1String("limit")) {
            const int asked = ABind.value(p).toInt();
            const int lim = AMaxLimit > 0 ? (asked > 0 ? std::min(asked, AMaxLimit) : AMaxLimit) : asked;
            v = lim > 0 ? QVariant(lim) : QVariant(QMetaType::fromType<int>());
        } else {
            if (!ABind.contains(p))
                NbRefuse(400, QStringLiteral("The statement %1 needs the value \"%2\"").arg(AName, p));
            const QJsonValue given = ABind.value(p);
            // A list goes only where the statement casts the value to an array.
            const bool list = st->Sql.contains(QStringLiteral("CAST(:%1 AS integer[])").arg(p))
                              || st->Sql.contains(QStringLiteral("CAST(:%1 AS bigint[])").arg(p));
            if (list != given.isArray())
                NbRefuse(
                    400,
                    list
                        ? QStringLiteral("The value \"%1\" of the statement %2 must be a list of numbers").arg(p, AName)
                        : QStringLiteral("The statement %1 takes no list for \"%2\"").arg(AName, p));
            if (list) {
                if (!NbArrayOf(given.toArray(), v))
                    NbRefuse(400, QStringLiteral("The value \"%1\" of the statement %2 must be a list of at most "
                                                 "10000 whole numbers")
                                      .arg(p, AName));
            } else if (given.isObject()) {
                NbRefuse(400, QStringLiteral("The statement %1 takes no object for \"%2\"").arg(AName, p));
            } else {
                v = NbVariantOf(given);
            }
        }
        q.bindValue(QLatin1Char(':') + p, v);
    }
    if (!q.exec()) {
        NbLogLine(QStringLiteral("statement %1 failed: %2").arg(AName, q.lastError().text()));
        NbRefuse(500, QStringLiteral("The statement %1 failed on the service").arg(AName));
    }
    return NbRowsOf(q);
}

QByteArray TNbService::gridBytes(int ATocId, double AMinX, double AMaxX, double AMinY, double AMaxY)
{
    QSqlQuery q(QSqlDatabase::database(FConnName));
    q.prepare(QStringLiteral("SELECT nodesx, nodesy, minx, miny, spacex, spacey, vals FROM nb_grids WHERE tocid = :t"));
    q.bindValue(QStringLiteral(":t"), ATocId);
    if (!q.exec() || !q.next())
        NbRefuse(404, QStringLiteral("The grid has no nodes on the service"));
    const int nx = q.value(0).toInt(), ny = q.value(1).toInt();
    const double x0 = q.value(2).toDouble(), y0 = q.value(3).toDouble();
    const double sx = q.value(4).toDouble(), sy = q.value(5).toDouble();
    const QByteArray vals = q.value(6).toByteArray();
    if (vals.size() != qsizetype(nx) * ny * qsizetype(sizeof(double)))
        NbRefuse(500, QStringLiteral("The grid's nodes are damaged on the service"));
    const auto *v = reinterpret_cast<const double *>(vals.constData());
    int i0 = 0, i1 = nx - 1, j0 = 0, j1 = ny - 1;
    if (AMaxX > AMinX && AMaxY > AMinY) {
        constexpr double Eps = 1e-9;
        i0 = std::max(0, int(std::ceil((AMinX - x0) / sx - Eps)));
        i1 = std::min(nx - 1, int(std::floor((AMaxX - x0) / sx + Eps)));
        j0 = std::max(0, int(std::ceil((AMinY - y0) / sy - Eps)));
        j1 = std::min(ny - 1, int(std::floor((AMaxY - y0) / sy + Eps)));
    }
    if (i1 - i0 < 1 || j1 - j0 < 1)
        return {};
    double zmin = 0, zmax = 0;
    bool any = false;
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i) {
            const double z = v[qint64(j) * nx + i];
            if (z >= 1.70141e38)
                continue;
            zmin = any ? std::min(zmin, z) : z;
            zmax = any ? std::max(zmax, z) : z;
            any = true;
        }
    QByteArray out;
    out.reserve(qsizetype(i1 - i0 + 1) * (j1 - j0 + 1) * 20 + 256);
    char buf[64];
    auto num = [&](double d) {
        const int n = std::snprintf(buf, sizeof buf, "%.17g", d);
        out.append(buf, n);
    };
    out.append("DSAA\n");
    out.append(QByteArray::number(i1 - i0 + 1) + ' ' + QByteArray::number(j1 - j0 + 1) + '\n');
    num(x0 + i0 * sx);
    out.append(' ');
    num(x0 + i1 * sx);
    out.append('\n');
    num(y0 + j0 * sy);
    out.append(' ');
    num(y0 + j1 * sy);
    out.append('\n');
    num(zmin);
    out.append(' ');
    num(zmax);
    out.append('\n');
    for (int j = j0; j <= j1; ++j) {
        for (int i = i0; i <= i1; ++i) {
            num(v[qint64(j) * nx + i]);
            out.append(i == i1 ? '\n' : ' ');
        }
    }
    return out;
}

QJsonObject TNbService::Call(const QByteArray &AToken, const QString &AClass, const QString &AMethod,
                             const QJsonObject &ABody, QByteArray *AStream)
{
    TSession &s = session(AToken);
    const QJsonArray p = ABody.value(QStringLiteral("params")).toArray();
    const QJsonObject bind = ABody.value(QStringLiteral("bind")).toObject();
    auto result = [](const QJsonValue &AValue) { return QJsonObject{{QStringLiteral("result"), AValue}}; };
    const bool dataClass = AClass == QLatin1String("TNbServerMethodsDBX")
                           || AClass == QLatin1String("TNbServerMethodsADO")
                           || AClass == QLatin1String("TNbServerMethodsNb");
    const bool known = dataClass || AClass == QLatin1String("TNbServerMethodsGRD")
                       || AClass == QLatin1String("TNbServerMethodsTOC")
                       || AClass == QLatin1String("TNbServerMethodsLOG");
    if (!known)
        NbRefuse(404, QStringLiteral("Unknown server class ") + AClass.left(40));
    if (AMethod == QLatin1String("DSServerModuleCreate") || AMethod == QLatin1String("DSServerModuleDestroy"))
        return result(QJsonValue::Null);
    if (AMethod == QLatin1String("DatasetProvider")) {
        auto it = s.Prepared.find(AClass);
        if (it == s.Prepared.end())
            NbRefuse(400, QStringLiteral("Nothing is prepared on ") + AClass);
        QJsonObject rows = *it;
        s.Prepared.erase(it);
        return rows;
    }
    // Opening a dataset on a server class.
    if ((dataClass || AClass == QLatin1String("TNbServerMethodsGRD"))
        && (AMethod == QLatin1String("OpenSource") || AMethod == QLatin1String("OpenSource_VersionMSSQL_TOC")
            || AMethod == QLatin1String("OpenSourcePortal"))) {
        if ((AMethod == QLatin1String("OpenSource_VersionMSSQL_TOC"))
            != (AClass == QLatin1String("TNbServerMethodsADO")))
            NbRefuse(404, QStringLiteral("Unknown server method %1.%2").arg(AClass, AMethod));
        TTocEntry e;
        s.Opened.remove(AClass);
        s.GridToc = -1;
        s.GridPath.clear();
        if (!findToc(NbParamText(p, 1), NbParamText(p, 2), NbParamInt(p, 3), e))
            return result(false);
        if (AMethod == QLatin1String("OpenSourcePortal") && AClass == QLatin1String("TNbServerMethodsGRD")
            && e.DataType == QLatin1String("Portal")) {
            // A grid file of the portal: the path must be one the portal's
            // grid list names; it is a key, never a path on this machine.
            const QString path = NbParamText(p, 4);
            QSqlQuery q(datasetDb(e));
            q.prepare(QStringLiteral("SELECT 1 FROM gridmetadata WHERE filename = :f AND gridfile IS NOT NULL"));
            q.bindValue(QStringLiteral(":f"), path);
            if (!q.exec()) {
                NbLogLine(QStringLiteral("portal grid lookup failed: ") + q.lastError().text());
                return result(false);
            }
            if (!q.next())
                return result(false);
            s.GridToc = e.Id;
            s.GridPath = path;
            return result(true);
        }
        if (NbDriverClass(e.Driver, e.DataType) != AClass)
            return result(false);
        if (AMethod == QLatin1String("OpenSourcePortal")) {
            if (NbParamText(p, 4) != QStringLiteral("grids/%1").arg(e.Id))
                return result(false);
        }
        s.Opened.insert(AClass, e.Id);
        return result(true);
    }
    if (AMethod == QLatin1String("PrepareQuery") || AMethod == QLatin1String("PrepareQueryPortalwVersioning")) {
        const QString name = NbParamText(p, 1);
        if (AClass == QLatin1String("TNbServerMethodsTOC") || AClass == QLatin1String("TNbServerMethodsLOG")) {
            const QString scope =
                AClass == QLatin1String("TNbServerMethodsTOC") ? QStringLiteral("TOC") : QStringLiteral("LOG");
            s.Prepared.insert(AClass, runStatement(QSqlDatabase::database(FConnName), scope, name, bind, 0));
            return result(true);
        }
        if (!dataClass)
            NbRefuse(404, QStringLiteral("Unknown server method %1.%2").arg(AClass, AMethod));
        if (NbParamInt(p, 2) == 3)
            NbRefuse(403, QStringLiteral("This service serves its datasets read-only"));
        TTocEntry e;
        if (!s.Opened.contains(AClass) || !findTocId(s.Opened.value(AClass), e))
            return result(false);
        s.Prepared.insert(AClass, runStatement(datasetDb(e), e.DataType, name, bind, e.MaxLimit));
        return result(true);
    }
    if (dataClass && AMethod == QLatin1String("GetTableOrFieldNames")) {
        TTocEntry e;
        if (!findToc(NbParamText(p, 1), NbParamText(p, 2), NbParamInt(p, 3), e)
            || NbDriverClass(e.Driver, e.DataType) != AClass)
            return result(QString());
        QSqlQuery q(datasetDb(e));
        const QString table = NbParamText(p, 4);
        if (table.isEmpty()) {
            q.prepare(QStringLiteral("SELECT upper(table_name) FROM information_schema.tables WHERE table_schema = "
                                     "'public' ORDER BY 1"));
        } else {
            q.prepare(QStringLiteral("SELECT upper(column_name) FROM information_schema.columns WHERE table_schema = "
                                     "'public' AND lower(table_name) = lower(:t) ORDER BY ordinal_position"));
            q.bindValue(QStringLiteral(":t"), table);
        }
        QStringList names;
        if (q.exec())
            while (q.next())
                names << q.value(0).toString();
        return result(names.join(QLatin1Char('\n')));
    }
    if (AClass == QLatin1String("TNbServerMethodsNb") && AMethod == QLatin1String("GetGridPath")) {
        TTocEntry e;
        if (!findToc(NbParamText(p, 1), NbParamText(p, 2), NbParamInt(p, 3), e))
            return result(QString());
        if (e.DataType == QLatin1String("Portal")) {
            // The stored file of one grid of the portal's grid list.
            QSqlQuery g(datasetDb(e));
            g.prepare(QStringLiteral("SELECT filename FROM gridmetadata WHERE CAST(id AS text) = lower(trim(both "
                                     "'{}' from CAST(:g AS text)))"));
            g.bindValue(QStringLiteral(":g"), NbParamText(p, 4));
            if (!g.exec()) {
                NbLogLine(QStringLiteral("portal grid path lookup failed: ") + g.lastError().text());
                return result(QString());
            }
            return result(g.next() ? g.value(0).toString() : QString());
        }
        QSqlQuery q(QSqlDatabase::database(FConnName));
        q.prepare(QStringLiteral("SELECT id FROM nb_toc WHERE guidid = :g"));
        q.bindValue(QStringLiteral(":g"), NbParamText(p, 4));
        if (!q.exec() || !q.next())
            return result(QString());
        return result(QStringLiteral("grids/%1").arg(q.value(0).toInt()));
    }
    if (AClass == QLatin1String("TNbServerMethodsGRD") && AMethod == QLatin1String("GetGrid") && s.GridToc >= 0) {
        // The portal's stored grid file, whole.
        TTocEntry e;
        if (!findTocId(s.GridToc, e))
            NbRefuse(400, QStringLiteral("No grid is open"));
        QSqlQuery q(datasetDb(e));
        q.prepare(QStringLiteral("SELECT gridfile FROM gridmetadata WHERE filename = :f"));
        q.bindValue(QStringLiteral(":f"), s.GridPath);
        if (!q.exec() || !q.next()) {
            NbLogLine(QStringLiteral("portal grid read failed: ") + q.lastError().text());
            NbRefuse(404, QStringLiteral("The grid has no stored file on the service"));
        }
        const QByteArray bytes = q.value(0).toByteArray();
        if (bytes.isEmpty())
            return result(QJsonValue::Null);
        *AStream = bytes;
        return {};
    }
    if (AClass == QLatin1String("TNbServerMethodsGRD") && AMethod == QLatin1String("GetGrid")) {
        if (!s.Opened.contains(AClass))
            NbRefuse(400, QStringLiteral("No grid is open"));
        const QByteArray bytes = gridBytes(s.Opened.value(AClass), p.at(1).toDouble(), p.at(2).toDouble(),
                                           p.at(3).toDouble(), p.at(4).toDouble());
        if (bytes.isEmpty())
            return result(QJsonValue::Null);
        *AStream = bytes;
        return {};
    }
    if (AClass == QLatin1String("TNbServerMethodsTOC")) {
        QSqlDatabase cat = QSqlDatabase::database(FConnName);
        if (AMethod == QLatin1String("PrepareQueryTOC")) {
            const QString type = NbParamText(p, 0), name = NbParamText(p, 1);
            const int version = NbParamInt(p, 2);
            const bool full = p.at(3).toBool();
            const int portal = NbParamInt(p, 6);
            QSqlQuery q(cat);
            const QString cols =
                full ? NbFindStatement(QStringLiteral("TOC"), QStringLiteral("TOC.SelectAll"))
                           ->Sql.section(QStringLiteral(" FROM "), 0, 0)
                     : QStringLiteral("SELECT datatype AS \"Type\", dataname AS \"Name\", dataversion AS \"Version\", "
                                      "description AS \"Description\", datetime AS \"Date\", epsg AS \"EPSG\"");
            q.prepare(cols
                      + QStringLiteral(" FROM nb_toc WHERE (CAST(:t AS text) = '' OR datatype LIKE :t) AND "
                                       "(CAST(:n AS text) = '' OR dataname = :n) AND (:v = -1 OR dataversion = :v) "
                                       "AND (portalid = 0 OR portalid = :p) ORDER BY datatype, dataname, "
                                       "dataversion"));
            q.bindValue(QStringLiteral(":t"), type);
            q.bindValue(QStringLiteral(":n"), name);
            q.bindValue(QStringLiteral(":v"), version);
            q.bindValue(QStringLiteral(":p"), portal);
            if (!q.exec()) {
                NbLogLine(QStringLiteral("TOC query failed: ") + q.lastError().text());
                NbRefuse(500, QStringLiteral("The table of contents cannot be read"));
            }
            s.Prepared.insert(AClass, NbRowsOf(q));
            return result(true);
        }
        if (AMethod == QLatin1String("GetPortalNames") || AMethod == QLatin1String("GetPortalsIsPublic")
            || AMethod == QLatin1String("GetPortalsWithPortalData")) {
            QSqlQuery q(cat);
            q.exec(AMethod == QLatin1String("GetPortalsWithPortalData")
                       ? QStringLiteral("SELECT portalid, name, ispublic FROM nb_portals P WHERE EXISTS (SELECT 1 FROM "
                                        "nb_toc T WHERE T.datatype = 'Portal' AND T.portalid = P.portalid) ORDER BY "
                                        "portalid")
                       : QStringLiteral("SELECT portalid, name, ispublic FROM nb_portals ORDER BY portalid"));
            QStringList lines;
            while (q.next()) {
                if (AMethod == QLatin1String("GetPortalNames"))
                    lines << q.value(1).toString() + QLatin1Char('=') + q.value(0).toString();
                else if (AMethod == QLatin1String("GetPortalsIsPublic"))
                    lines << q.value(0).toString()
                                 + (q.value(2).toBool() ? QStringLiteral("=-1") : QStringLiteral("=0"));
                else
                    lines << q.value(0).toString() + QLatin1Char('=') + q.value(1).toString();
            }
            return result(lines.join(QLatin1Char('\n')));
        }
        if (AMethod == QLatin1String("Login")) {
            const int portal = NbParamInt(p, 1);
            const QString user = NbParamText(p, 2);
            if (!checkPassword(QStringLiteral("nb_portal_users"), QStringLiteral("username"), user, NbParamText(p, 3),
                               QStringLiteral("portalid = :x"), portal)) {
                log(NbParamText(p, 0), user, QStringLiteral("portal login refused"));
                return result(QStringLiteral("0"));
            }
            QSqlQuery q(cat);
            q.prepare(QStringLiteral("SELECT userguid FROM nb_portal_users WHERE portalid = :p AND username = :u"));
            q.bindValue(QStringLiteral(":p"), portal);
            q.bindValue(QStringLiteral(":u"), user);
            return result(q.exec() && q.next() ? q.value(0).toString() : QStringLiteral("0"));
        }
        if (AMethod == QLatin1String("GetUserRole")) {
            QSqlQuery q(cat);
            q.prepare(QStringLiteral("SELECT role FROM nb_portal_users WHERE userguid = :g AND portalid = :p"));
            q.bindValue(QStringLiteral(":g"), NbParamText(p, 1));
            q.bindValue(QStringLiteral(":p"), NbParamInt(p, 2));
            return result(q.exec() && q.next() ? q.value(0).toString() : QString());
        }
    }
    if (AClass == QLatin1String("TNbServerMethodsLOG") && AMethod == QLatin1String("AddLogText")) {
        log(NbParamText(p, 0), s.User, NbParamText(p, 1).left(1000));
        return result(QJsonValue::Null);
    }
    NbRefuse(404, QStringLiteral("Unknown server method %1.%2").arg(AClass, AMethod.left(60)));
}

void TNbService::Install(QHttpServer &AServer)
{
    auto reply = [](const QJsonObject &AObject, int AStatus) {
        return QHttpServerResponse(AObject, QHttpServerResponse::StatusCode(AStatus));
    };
    auto refusal = [reply](const TNbRefusal &r) {
        return reply(QJsonObject{{QStringLiteral("error"), r.Message}}, r.Status);
    };
    // A session token in the address is refused (it would end up in logs).
    auto tokenInUrl = [](const QHttpServerRequest &ARequest) {
        const QUrlQuery query(ARequest.url());
        for (const auto &item : query.queryItems())
            if (item.first.compare(QLatin1String("session"), Qt::CaseInsensitive) == 0
                || item.first.compare(QLatin1String("token"), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    AServer.route(QStringLiteral("/nb/v1/session"), QHttpServerRequest::Method::Post,
                  [this, refusal, reply](const QHttpServerRequest &ARequest) {
                      try {
                          return reply(Login(QJsonDocument::fromJson(ARequest.body()).object()), 200);
                      } catch (const TNbRefusal &r) {
                          return refusal(r);
                      }
                  });
    AServer.route(QStringLiteral("/nb/v1/session/end"), QHttpServerRequest::Method::Post,
                  [this, reply](const QHttpServerRequest &ARequest) {
                      EndSession(ARequest.value(NbSessionHeader));
                      return reply(QJsonObject{{QStringLiteral("result"), true}}, 200);
                  });
    AServer.route(QStringLiteral("/nb/v1/<arg>/<arg>"), QHttpServerRequest::Method::Post,
                  [this, refusal, reply, tokenInUrl](const QString &AClass, const QString &AMethod,
                                                     const QHttpServerRequest &ARequest) {
                      try {
                          if (tokenInUrl(ARequest))
                              NbRefuse(400, QStringLiteral("The session goes in the X-Nb-Session header, never in "
                                                           "the address"));
                          QByteArray stream;
                          const QJsonObject r = Call(ARequest.value(NbSessionHeader), AClass, AMethod,
                                                     QJsonDocument::fromJson(ARequest.body()).object(), &stream);
                          if (!stream.isEmpty()) {
                              QHttpServerResponse resp(QByteArrayLiteral("application/octet-stream"), stream);
                              resp.setHeader(QByteArrayLiteral("X-Nb-Stream-Size"), QByteArray::number(stream.size()));
                              return resp;
                          }
                          return reply(r, 200);
                      } catch (const TNbRefusal &r) {
                          return refusal(r);
                      }
                  });
}
