/*
 * Keeps a catalogue of users, portals, datasets and grids in a PostgreSQL database and answers
 * JSON requests over HTTP. A login hashes its password on a pool thread and comes back to the
 * service's thread, which alone touches the sessions, login counts and catalogue connection. A
 * client opens a dataset, prepares a named statement, then asks for its rows; the session carries
 * the state from step to step. StreamPrepared runs dataset statements on worker threads with their
 * own connections and hands pieces back for writing. Refusals are thrown and become JSON errors.
 */
#include "kvNbService.h"

#include "kvNbConnection.h"
#include "kvNbMru.h"
#include "kvNbRowStream.h"
#include "kvNbStatements.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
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
#include <QHttpServerResponder>
#include <QPointer>
#include <QSemaphore>
#include <QTcpSocket>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include <openssl/evp.h>

namespace {

// A new user's row stores this count beside its hash, and a login reads the count from the row. A
// name the catalogue does not know is hashed with this one.
constexpr int NbIterations = 20000;
// The statements each worker's connection keeps prepared through Qt's driver.
constexpr std::size_t NbQtStatementsKept = 32;
// The request header that carries the token a service login gave out; the routes take the session
// from it alone.
const char NbSessionHeader[] = "X-Nb-Session";

// Turns a refusal into {"error": message} under the refusal's own status, the form the general
// route uses too, so a client reads one kind of error whichever way its request failed.
QHttpServerResponse NbRefusalResponse(const TNbRefusal &ARefusal)
{
    return QHttpServerResponse(QJsonObject{{QStringLiteral("error"), ARefusal.Message}},
                               QHttpServerResponse::StatusCode(ARefusal.Status));
}

// Names a column's type from the driver's meta type, so the name is known even when the result has
// no rows. Types that are not listed, such as text and byte arrays, are "string", which matches
// how NbJsonOf writes their values.
QString NbFieldTypeName(const QMetaType &AType)
{
    switch (AType.id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UInt: return QStringLiteral("integer");
    // Whole numbers of 64 bits get a name of their own: a client that kept them in 32 bits would
    // lose the upper half.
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

// Writes one value by its meta type, with cases that mirror NbFieldTypeName: a type added to one
// needs its case in the other. Null is tested first because toLongLong() or toString() would turn
// it into 0 or an empty text.
QJsonValue NbJsonOf(const QVariant &AValue)
{
    if (AValue.isNull())
        return QJsonValue::Null;
    switch (AValue.typeId()) {
    // Whole numbers keep their 64 bits in the JSON (a double would round
    // those beyond 2^53).
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::LongLong: return QJsonValue(AValue.toLongLong());
    // QJsonValue keeps signed 64-bit whole numbers. 9223372036854775807 still goes exactly; the
    // next value, 9223372036854775808, would turn negative as a signed number, so from there on
    // the value goes as a double and is rounded to some 16 digits.
    case QMetaType::ULongLong:
        return AValue.toULongLong() <= quint64(std::numeric_limits<qint64>::max())
                   ? QJsonValue(AValue.toLongLong())
                   : QJsonValue(double(AValue.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float: return AValue.toDouble();
    case QMetaType::Bool: return AValue.toBool();
    case QMetaType::QDateTime: return AValue.toDateTime().toString(Qt::ISODateWithMs);
    // A date goes as the first moment of its day, so that date and timestamp columns, both called
    // "datetime" by NbFieldTypeName, have the same form.
    case QMetaType::QDate: return AValue.toDate().startOfDay().toString(Qt::ISODateWithMs);
    default: return AValue.toString();
    }
}

// All rows of an executed query as {"fields": [...], "rows": [[...]]}.
QJsonObject NbRowsOf(QSqlQuery &AQuery)
{
    // Read before the first next(), so a result without rows still tells its columns, as in
    // {"fields": [{"name": "id", "type": "integer"}], "rows": []}.
    const QSqlRecord rec = AQuery.record();
    QJsonArray fields;
    for (int i = 0; i < rec.count(); ++i)
        fields.append(QJsonObject{{QStringLiteral("name"), rec.fieldName(i)},
                                  {QStringLiteral("type"), NbFieldTypeName(rec.field(i).metaType())}});
    QJsonArray rows;
    // The whole result is built up in memory here, unlike in NbStreamRows, which hands it on in
    // pieces. The order of the values in a row is the order of the fields.
    while (AQuery.next()) {
        QJsonArray row;
        for (int i = 0; i < rec.count(); ++i)
            row.append(NbJsonOf(AQuery.value(i)));
        rows.append(row);
    }
    return QJsonObject{{QStringLiteral("fields"), fields}, {QStringLiteral("rows"), rows}};
}

// Says which server class may open an entry, from its driver name and data type. Call compares the
// answer with the class the client named and opens nothing on a mismatch. The driver is compared
// in lower case, so the "File" that AddGrid stores is found as "file"; the data type must match
// exactly.
QString NbDriverClass(const QString &ADriver, const QString &ADataType)
{
    const QString d = ADriver.toLower();
    if (d == QLatin1String("firebird") || d == QLatin1String("mssql") || d == QLatin1String("mssql9")
        || d == QLatin1String("oracle"))
        return QStringLiteral("TNbServerMethodsDBX");
    if (d == QLatin1String("access"))
        return QStringLiteral("TNbServerMethodsADO");
    // One driver serves two classes here: an entry of type "Portal" belongs to TNbServerMethodsNb,
    // an entry of any other type with this driver to TNbServerMethodsGRD.
    if (d == QLatin1String("{postgresql unicode}"))
        return ADataType == QLatin1String("Portal") ? QStringLiteral("TNbServerMethodsNb")
                                                    : QStringLiteral("TNbServerMethodsGRD");
    if (d == QLatin1String("file"))
        return QStringLiteral("TNbServerMethodsGRD");
    // An unknown driver gives an empty name. It equals none of the classes Call knows, so such an
    // entry can be listed but not opened.
    return {};
}

} // namespace

// Derives 32 bytes with PBKDF2 over HMAC-SHA-256 from the password's UTF-8 text. AddUser,
// AddPortalUser and the login check go through here, so a change of digest, length or text
// encoding would leave stored hashes that no login matches. It runs on pool threads and touches
// nothing of the service.
QByteArray NbPasswordHash(const QString &APassword, const QByteArray &ASalt, int AIterations)
{
    // The C library of the service's ciphers makes the hash in a fifth of
    // the time of Qt's (the same bytes): a login costs the cores less.
    const QByteArray password = APassword.toUtf8();
    QByteArray hash(32, Qt::Uninitialized);
    // Only a return value of 1 means the buffer was filled. It starts uninitialized, so on any
    // other value it is dropped and the hash is made by the second way, which must use the same
    // digest, salt, count and length.
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
                          reinterpret_cast<const unsigned char *>(ASalt.constData()), int(ASalt.size()), AIterations,
                          EVP_sha256(), int(hash.size()), reinterpret_cast<unsigned char *>(hash.data()))
        == 1)
        return hash;
    NbLogLine(QStringLiteral("the password hash cannot be made with the cipher library; made with Qt's"));
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password, ASalt, AIterations, 32);
}

// Keeps the settings and a connection name; nothing is connected yet. Open must succeed before the
// other methods are used, since they find the catalogue connection by this name.
TNbService::TNbService(const TNbCatalogueSettings &ACatalogue)
    : FSettings(ACatalogue), FConnName(QStringLiteral("nb_catalogue"))
{
}

TNbService::~TNbService()
{
    // The flag goes up before the wait. Workers look at it before they start and about every 200
    // ms while they wait for room, so a worker held up by a slow reader ends soon; with the wait
    // first, it could last as long as that reader does.
    FStopping->store(true);
    if (FStatementPool)
        FStatementPool->waitForDone();
    // The kept queries are destroyed while the catalogue connection they were prepared on still
    // stands.
    FCatalogueQueries.clear();
    for (const QString &name : FDatasetConnections)
        QSqlDatabase::removeDatabase(name);
}

// Connects to the catalogue, brings its tables up to date and protects passwords still stored in
// the clear. It runs at each start, so each step must do no harm when its work is already done. On
// false, AError holds the step that failed and the database's text.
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
    // The order counts: the postgis extension comes before nb_toc, whose extent column has the
    // type geometry, nb_toc comes before nb_grids, which refers to it, and columns are added after
    // their table exists. The first statement quiets the notices PostgreSQL would otherwise give
    // for each thing that exists already.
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
        // 3D grids: their layers (catalogues made before keep one layer per grid).
        QStringLiteral("ALTER TABLE nb_grids ADD COLUMN IF NOT EXISTS nodesz integer NOT NULL DEFAULT 1, ADD COLUMN "
                       "IF NOT EXISTS minz float8 NOT NULL DEFAULT 0, ADD COLUMN IF NOT EXISTS spacez float8 NOT NULL "
                       "DEFAULT 0"),
        // The service user that has a portal user's rights, named explicitly
        // (catalogues made before name none: no service user has them).
        QStringLiteral("ALTER TABLE nb_portal_users ADD COLUMN IF NOT EXISTS serviceuser text"),
    };
    // The statements run one by one outside a transaction: a failure leaves the earlier ones done,
    // and the next start passes over them by their IF NOT EXISTS.
    for (const QString &sql : create) {
        QSqlQuery q(db);
        if (!q.exec(sql)) {
            AError = QStringLiteral("The catalogue cannot be set up: ") + q.lastError().text();
            return false;
        }
    }
    if (FKey.isEmpty())
        return true;
    // Passwords that an older catalogue keeps in the clear are protected in
    // place; the clear text is gone from the catalogue afterwards.
    QSqlQuery clear(db);
    // Rows whose value carries the nbpw1: prefix are passed over, so they are not protected twice.
    // This query must not become forward-only: the updates below run on the same connection while
    // its rows are read, and Qt's PostgreSQL driver would then lose the rows not yet fetched.
    if (!clear.exec(QStringLiteral("SELECT id, srcpassword FROM nb_toc WHERE srcpassword <> '' AND srcpassword NOT "
                                   "LIKE 'nbpw1:%'"))) {
        AError = QStringLiteral("The catalogue cannot be read: ") + clear.lastError().text();
        return false;
    }
    int protectedCount = 0;
    while (clear.next()) {
        QSqlQuery u(db);
        // Each row is updated on its own. When one fails, the rows before it stay protected and
        // the next start goes on with the rest.
        u.prepare(QStringLiteral("UPDATE nb_toc SET srcpassword = :pw WHERE id = :i"));
        u.bindValue(QStringLiteral(":pw"), NbProtectSecret(FKey, clear.value(1).toString()));
        u.bindValue(QStringLiteral(":i"), clear.value(0).toInt());
        if (!u.exec()) {
            AError = QStringLiteral("A stored password cannot be protected: ") + u.lastError().text();
            return false;
        }
        ++protectedCount;
    }
    if (protectedCount > 0)
        NbLogLine(QStringLiteral("%1 stored password(s) of served databases were kept in the clear and are now "
                                 "protected with the service's key")
                      .arg(protectedCount));
    return true;
}

// Stores a user of the service under a fresh salt, or gives an existing one a new password. Salt,
// hash and count are replaced together, because a login needs all three from the same call to come
// to the stored hash. Sessions that are already open are not touched.
bool TNbService::AddUser(const QString &AUser, const QString &APassword, QString &AError)
{
    // 16 bytes of salt are filled as four 32-bit numbers from the system's generator. Salt size
    // and number count must change together, or part of the salt stays uninitialized.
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

// Adds a portal, or renames it and sets anew whether it is public. The change counts from the next
// request on, since mayReadPortal asks the table each time the session itself does not hold the
// portal.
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

// Stores a user of one portal; the same name may exist in several portals, each with a password of
// its own. AServiceUser names the user of the service that gets this portal user's rights without
// a portal login.
bool TNbService::AddPortalUser(int APortalId, const QString &AUser, const QString &APassword, const QString &ARole,
                               const QString &AServiceUser, QString &AError)
{
    QByteArray salt(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), 4);
    QSqlQuery q(QSqlDatabase::database(FConnName));
    q.prepare(QStringLiteral("INSERT INTO nb_portal_users (portalid, username, userguid, role, salt, hash, iterations, "
                             "serviceuser) VALUES (:p, :u, :g, :r, :s, :h, :i, :su) ON CONFLICT (portalid, username) "
                             "DO UPDATE SET role = EXCLUDED.role, salt = EXCLUDED.salt, hash = EXCLUDED.hash, "
                             "serviceuser = EXCLUDED.serviceuser"));
    q.bindValue(QStringLiteral(":p"), APortalId);
    q.bindValue(QStringLiteral(":u"), AUser);
    // With no service user given, a NULL of type text is bound. The lookups in mayReadPortal and
    // isAdministrator compare with "=", which NULL never satisfies, so such a row gives its rights
    // to no service user.
    q.bindValue(QStringLiteral(":su"),
                AServiceUser.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(AServiceUser));
    // The identifier counts for a new row only. The update part of the statement leaves userguid
    // out, so a portal user whose password is changed keeps the identifier that clients got at
    // login and pass to GetUserRole.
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

// Adds a dataset to the catalogue or updates the entry of the same type, name and version. An
// updated entry keeps its id, which nb_grids and the names of the dataset connections are built
// on, and its guidid. AddGrid calls this within its own transaction, so it must not begin or
// commit one.
bool TNbService::AddSource(const QJsonObject &AEntry, QString &AError)
{
    const QString name = AEntry.value(QStringLiteral("DataName")).toString();
    // The name is refused when it is empty or could be read as a path: "dem/north", "dem\north"
    // and "dem..north" all fail, while "dem.north" passes.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\'))
        || name.contains(QLatin1String(".."))) {
        AError = QStringLiteral("A data name must be given and may hold no path: ") + name;
        return false;
    }
    const QString password = AEntry.value(QStringLiteral("SrcPassword")).toString();
    // An entry without a password needs no key. One with a password is turned away before anything
    // is written, since it could not be stored protected.
    if (!password.isEmpty() && FKey.isEmpty()) {
        AError = QStringLiteral("A served database's password is kept only protected, and the service has no key: "
                                "name its key file with --secret-file or KV_NB_SECRET_FILE");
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
    // A key missing from the entry gives a null QString, which Qt binds as SQL NULL; the text
    // columns are NOT NULL and the insert would fail.
    auto s = [&](const char *AKey) {
        const QString v = AEntry.value(QString::fromLatin1(AKey)).toString();
        return v.isNull() ? QStringLiteral("") : v; // empty, not NULL
    };
    // A missing number reads as 0, so an entry without its four bounds gets an extent shrunk to
    // one point. NbPlanForValues takes such an entry as one with no area.
    auto d = [&](const char *AKey) { return AEntry.value(QString::fromLatin1(AKey)).toDouble(); };
    q.bindValue(QStringLiteral(":g"), QUuid::createUuid().toString(QUuid::WithoutBraces));
    q.bindValue(QStringLiteral(":t"), s("DataType"));
    q.bindValue(QStringLiteral(":n"), name);
    // Without a version the entry is version 1. AddGrid falls back to the same 1 when it looks its
    // entry up again, and the two defaults must stay equal.
    q.bindValue(QStringLiteral(":v"), AEntry.value(QStringLiteral("DataVersion")).toInt(1));
    q.bindValue(QStringLiteral(":d"), s("Description"));
    q.bindValue(QStringLiteral(":drv"), s("SrcDriverName"));
    q.bindValue(QStringLiteral(":h"), s("SrcHostName"));
    q.bindValue(QStringLiteral(":dir"), s("SrcDirectory"));
    q.bindValue(QStringLiteral(":db"), s("SrcDatabase"));
    q.bindValue(QStringLiteral(":p"), AEntry.value(QStringLiteral("SrcPort")).toInt(5432));
    q.bindValue(QStringLiteral(":u"), s("SrcUserName"));
    q.bindValue(QStringLiteral(":pw"), NbProtectSecret(FKey, password));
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

// Reads a grid file, binary 3D or text surface, and stores it as a catalogue entry plus one row of
// nodes. Both readers fill the same set of numbers, so all that follows the reading is shared.
// What the file says of bounds and spacings replaces what AEntry gives.
bool TNbService::AddGrid(const QJsonObject &AEntry, const QString &AGridFile, QString &AError)
{
    QFile f(AGridFile);
    if (!f.open(QIODevice::ReadOnly)) {
        AError = QStringLiteral("Cannot read ") + AGridFile;
        return false;
    }
    int nx = 0, ny = 0, nz = 1;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0, zb0 = 0, sz = 0, z0 = 0, z1 = 0;
    QByteArray vals;
    // peek leaves the file's position at the start, so whichever reader is chosen still sees the
    // first four bytes.
    const bool is3D = f.peek(4) == "GRD3";
    if (is3D) {
        // A binary 3D grid: its layers are served whole with every column cut.
        TNbGrid3D g;
        if (!NbReadGrid3D(f.readAll(), g, AError)) {
            AError += QStringLiteral(": ") + AGridFile;
            return false;
        }
        nx = g.Nx;
        ny = g.Ny;
        nz = g.Nz;
        x0 = g.X0;
        y0 = g.Y0;
        // The bounds are the coordinates of the outer nodes, and n nodes have n - 1 gaps: 11 nodes
        // from 0 at a spacing of 10 end at 100, not at 110.
        x1 = g.X0 + (nx - 1) * g.Sx;
        y1 = g.Y0 + (ny - 1) * g.Sy;
        zb0 = g.Z0;
        sz = g.Sz;
        z0 = g.MinValue;
        z1 = g.MaxValue;
        // The nodes are stored as the raw bytes of the doubles, in the byte order of this machine;
        // gridBytes copies them back the same way. QByteArray copies them here, so g may go out of
        // scope.
        vals = QByteArray(reinterpret_cast<const char *>(g.Values.data()),
                          qsizetype(g.Values.size()) * qsizetype(sizeof(double)));
    } else {
        QTextStream in(&f);
        QString tag;
        in >> tag >> nx >> ny >> x0 >> x1 >> y0 >> y1 >> z0 >> z1;
        // At least two nodes each way keep the division by nx - 1 and ny - 1 below from being one
        // by zero. The bounds are tested in negated form so that a NaN is refused as well, which
        // x1 <= x0 would let through.
        if (tag != QLatin1String("DSAA") || nx < 2 || ny < 2 || !(x1 > x0) || !(y1 > y0)) {
            AError = QStringLiteral("Not a Surfer ASCII grid: ") + AGridFile;
            return false;
        }
        vals = QByteArray(qsizetype(nx) * ny * qsizetype(sizeof(double)), Qt::Uninitialized);
        auto *v = reinterpret_cast<double *>(vals.data());
        // The index is 64 bits wide because nx * ny can exceed what an int holds.
        for (qint64 i = 0; i < qint64(nx) * ny; ++i) {
            in >> v[i];
            // Tested after each value: a file that ends early or holds a word in place of a number
            // is refused, and the uninitialized rest of the array is never stored.
            if (in.status() != QTextStream::Ok) {
                AError = QStringLiteral("The grid file ends early: ") + AGridFile;
                return false;
            }
        }
    }
    const double sx = (x1 - x0) / (nx - 1), sy = (y1 - y0) / (ny - 1);
    // A spacing that is no sensible number (1e-300, one at which the nodes'
    // coordinates run together) is never stored: a client cannot cut such a
    // grid.
    struct TAxis
    {
        const char *Name;
        double Spacing, From;
        int Nodes;
    };
    // An axis with one node has no gap to judge and is passed over. That is how a surface gets by
    // with nz = 1 and a z spacing of 0.
    for (const TAxis &a : {TAxis{"x", sx, x0, nx}, TAxis{"y", sy, y0, ny}, TAxis{"z", sz, zb0, nz}}) {
        QString why;
        if (a.Nodes > 1 && !NbSensibleSpacing(a.Spacing, a.From, a.Nodes, why)) {
            AError = QStringLiteral("The grid is refused: in %1 %2: %3").arg(QLatin1String(a.Name), why, AGridFile);
            return false;
        }
    }
    // The copy takes the values from the file over those of the caller and then goes through
    // AddSource like any other entry.
    QJsonObject entry = AEntry;
    // NbDriverClass maps this driver to TNbServerMethodsGRD, the class whose GetGrid serves the
    // nodes.
    entry.insert(QStringLiteral("SrcDriverName"), QStringLiteral("File"));
    entry.insert(QStringLiteral("MinX"), x0);
    entry.insert(QStringLiteral("MaxX"), x1);
    entry.insert(QStringLiteral("MinY"), y0);
    entry.insert(QStringLiteral("MaxY"), y1);
    entry.insert(QStringLiteral("SpaceX"), sx);
    entry.insert(QStringLiteral("SpaceY"), sy);
    // Builds a text of name=value pairs parted by semicolons. A surface of 11 by 6 nodes spaced 10
    // and 20 gives NodesX=11;NodesY=6;SpaceX=10;SpaceY=20; and then the two value bounds; a 3D
    // grid has NodesZ and SpaceZ in between. With 17 significant digits a double reads back as the
    // same number.
    QString info = QStringLiteral("NodesX=%1;NodesY=%2;").arg(nx).arg(ny);
    if (is3D) {
        entry.insert(QStringLiteral("MinZ"), zb0);
        entry.insert(QStringLiteral("MaxZ"), zb0 + (nz - 1) * sz);
        entry.insert(QStringLiteral("SpaceZ"), sz);
    }
    if (is3D)
        info += QStringLiteral("NodesZ=%1;").arg(nz);
    info += QStringLiteral("SpaceX=%1;SpaceY=%2;").arg(sx, 0, 'g', 17).arg(sy, 0, 'g', 17);
    if (is3D)
        info += QStringLiteral("SpaceZ=%1;").arg(sz, 0, 'g', 17);
    info += QStringLiteral("MinVal=%1;MaxVal=%2").arg(z0, 0, 'g', 17).arg(z1, 0, 'g', 17);
    entry.insert(QStringLiteral("Info"), info);
    // The entry and its nodes in one transaction: a program ended on the way
    // leaves neither behind, and the catalogue never lists a grid it lacks.
    QSqlDatabase db = QSqlDatabase::database(FConnName);
    if (!db.transaction()) {
        AError = QStringLiteral("The catalogue takes no transaction: ") + db.lastError().text();
        return false;
    }
    // Rolls back and returns false, so that each failure below can be written as return undo().
    // AError must be set before the call; a rollback that fails itself goes to the log and leaves
    // AError alone.
    auto undo = [&] {
        if (!db.rollback())
            NbLogLine(QStringLiteral("the grid's transaction does not roll back: ") + db.lastError().text());
        return false;
    };
    // AddSource and findToc look up the catalogue connection by the same name as db, so their work
    // belongs to this transaction. On another connection the entry would outlive a rollback, and
    // findToc could not see it before the commit.
    if (!AddSource(entry, AError))
        return undo();
    // The entry's id is read back because AddSource does not return it, and the row of nodes is
    // keyed by it.
    TTocEntry e;
    if (!findToc(entry.value(QStringLiteral("DataType")).toString(), entry.value(QStringLiteral("DataName")).toString(),
                 entry.value(QStringLiteral("DataVersion")).toInt(1), e)) {
        AError = QStringLiteral("The grid entry was not stored");
        return undo();
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral(
        "INSERT INTO nb_grids (tocid, nodesx, nodesy, nodesz, minx, miny, minz, spacex, spacey, spacez, vals) VALUES "
        "(:t, :nx, :ny, :nz, :x, :y, :z, :sx, :sy, :sz, :v) ON CONFLICT (tocid) DO UPDATE SET nodesx = "
        "EXCLUDED.nodesx, nodesy = EXCLUDED.nodesy, nodesz = EXCLUDED.nodesz, minx = EXCLUDED.minx, miny = "
        "EXCLUDED.miny, minz = EXCLUDED.minz, spacex = EXCLUDED.spacex, spacey = EXCLUDED.spacey, spacez = "
        "EXCLUDED.spacez, vals = EXCLUDED.vals"));
    // One row of nodes per entry: storing a grid again replaces its nodes under the same id.
    q.bindValue(QStringLiteral(":t"), e.Id);
    q.bindValue(QStringLiteral(":nx"), nx);
    q.bindValue(QStringLiteral(":ny"), ny);
    q.bindValue(QStringLiteral(":nz"), nz);
    q.bindValue(QStringLiteral(":x"), x0);
    q.bindValue(QStringLiteral(":y"), y0);
    q.bindValue(QStringLiteral(":z"), zb0);
    q.bindValue(QStringLiteral(":sx"), sx);
    q.bindValue(QStringLiteral(":sy"), sy);
    q.bindValue(QStringLiteral(":sz"), sz);
    q.bindValue(QStringLiteral(":v"), vals);
    if (!q.exec()) {
        AError = q.lastError().text();
        return undo();
    }
    if (!db.commit()) {
        AError = QStringLiteral("The grid was not stored: ") + db.lastError().text();
        return undo();
    }
    return true;
}

// Adds a line to the catalogue's log table, which clients read through the LOG statements. A line
// that cannot be stored is reported in the service's own log only, so logging never makes a
// request fail.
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

// Decides whether a login may be checked now: false lets it go on, true makes it wait for checks
// under way, and a refusal with 429 is thrown when the limit is reached by settled failures.
// Failures are counted by user key and by address, and either count can stop a login.
bool TNbService::checkLoginLimit(const QString &AUserKey, const QString &AAddress)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime since = now.addSecs(-LoginWindowSeconds);
    // Drops the times outside the window and returns a copy of the rest. A key with none left is
    // removed, so the maps do not keep a name or an address with an empty list.
    auto recent = [&](QHash<QString, QList<QDateTime>> &AMap, const QString &AKey) {
        auto it = AMap.find(AKey);
        if (it == AMap.end())
            return QList<QDateTime>();
        it->removeIf([&](const QDateTime &ATime) { return ATime < since; });
        if (it->isEmpty()) {
            AMap.erase(it);
            return QList<QDateTime>();
        }
        return *it;
    };
    const QList<QDateTime> byUser = recent(FFailuresByUser, AUserKey);
    const QList<QDateTime> byAddress = recent(FFailuresByAddress, AAddress);
    const bool userLocked = byUser.size() >= MaxFailuresPerUser;
    const bool addressLocked = byAddress.size() >= MaxFailuresPerAddress;
    if (!userLocked && !addressLocked)
        return false;
    // Attempts whose password is still being checked count as failures, but
    // may yet be right (the public user from many machines at once): while
    // the failures known as such are fewer than the limit, the login waits
    // for them.
    const int userSettled = int(byUser.size()) - FLoginsChecked.value(AUserKey);
    const int addressSettled = int(byAddress.size()) - FLoginsCheckedByAddress.value(AAddress);
    // With a limit of 5, five counted attempts of which two are still being checked leave three
    // settled failures, and the login waits. Once all five are settled it is refused. Both counts
    // must be below their limit for a wait, since an address over its limit will not come free
    // through the user's checks.
    if (userSettled < MaxFailuresPerUser && addressSettled < MaxFailuresPerAddress)
        return true;
    // Free again once the oldest failure that counts is out of the window.
    QDateTime until;
    // Times are appended in order, so the entry at size minus limit decides. With 7 failures and a
    // limit of 5 it is index 2: when that one leaves the window, four are left and a login is
    // checked again.
    if (userLocked)
        until = byUser.at(byUser.size() - MaxFailuresPerUser).addSecs(LoginWindowSeconds);
    if (addressLocked) {
        const QDateTime a = byAddress.at(byAddress.size() - MaxFailuresPerAddress).addSecs(LoginWindowSeconds);
        // When both counts are full, the later of the two times holds, because the login has to
        // get past both.
        until = until.isValid() ? std::max(until, a) : a;
    }
    // Rounded up to whole minutes: 61 seconds give (61 + 59) / 60 = 2. At least 1 is named, so the
    // message never says 0 minutes.
    const qint64 minutes = std::max<qint64>(1, (now.secsTo(until) + 59) / 60);
    NbRefuse(429, QStringLiteral("Too many failed logins %1: try again in %2 minute(s)")
                      .arg(userLocked ? QStringLiteral("for this user name") : QStringLiteral("from this address"))
                      .arg(minutes));
    return false;
}

// Enters the attempt under both keys with one and the same time. The time is returned because
// finishLogin takes the entry out of the address's list by this value.
QDateTime TNbService::countLoginAttempt(const QString &AUserKey, const QString &AAddress)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    FFailuresByUser[AUserKey].append(now);
    FFailuresByAddress[AAddress].append(now);
    return now;
}

// Does the part of a login that needs the service's thread: reads the parameters, applies the
// limits, counts the attempt and fetches salt and hash. The result is a plain value that a pool
// thread can work on without touching the service. It throws a refusal, or returns with Waits set
// and nothing counted.
TNbService::TPendingLogin TNbService::beginLogin(const QJsonObject &ABody, const QString &AAddress,
                                                 const QByteArray &AToken, bool APortal)
{
    TPendingLogin l;
    l.Portal = APortal;
    l.Address = AAddress;
    if (APortal) {
        // TNbServerMethodsTOC.Login: client id, portal id, user name, password.
        session(AToken); // a portal login needs a session of the service
        // The session was asked for first, so a portal login without a valid one is refused before
        // it counts as an attempt.
        const QJsonArray p = ABody.value(QStringLiteral("params")).toArray();
        l.Token = AToken;
        l.ClientId = NbParamText(p, 0);
        l.PortalId = NbParamInt(p, 1, QStringLiteral("portal id"));
        l.User = NbParamText(p, 2);
        l.Password = NbParamText(p, 3);
    } else {
        l.User = ABody.value(QStringLiteral("user")).toString();
        l.Password = ABody.value(QStringLiteral("password")).toString();
    }
    const QString userKey = loginKey(APortal, l.PortalId, l.User, AAddress);
    l.UserKey = userKey;
    try {
        // A refusal is caught only to leave a line in the catalogue's log and then goes on to
        // loginAsync, which sends it.
        l.Waits = checkLoginLimit(userKey, AAddress);
    } catch (const TNbRefusal &) {
        log(l.ClientId, l.User, QStringLiteral("login refused: too many failed attempts"));
        throw;
    }
    if (l.Waits)
        return l;
    // Counted now, as a failure until its password is found right: logins
    // sent at once are checked no more often than the limit allows.
    l.CountedAt = countLoginAttempt(userKey, AAddress);
    // Both counters are lowered again in loginAsync once the hash is compared. From here on the
    // function must reach its return, since a login left in them would make later ones wait for a
    // check that never ends.
    ++FLoginsChecked[userKey];
    ++FLoginsCheckedByAddress[AAddress];
    QSqlQuery q(QSqlDatabase::database(FConnName));
    if (APortal) {
        q.prepare(
            QStringLiteral("SELECT salt, hash, iterations FROM nb_portal_users WHERE username = :u AND portalid = :p"));
        q.bindValue(QStringLiteral(":p"), l.PortalId);
    } else {
        q.prepare(QStringLiteral("SELECT salt, hash, iterations FROM nb_users WHERE username = :u"));
    }
    q.bindValue(QStringLiteral(":u"), l.User);
    // A query that fails is treated like a name that is not found: Known stays false, and the
    // login ends as a wrong password.
    if (q.exec() && q.next()) {
        l.Salt = q.value(0).toByteArray();
        l.Stored = q.value(1).toByteArray();
        l.Iterations = q.value(2).toInt();
        l.Known = true;
    } else {
        // An unknown name costs the same hash as a known one.
        l.Salt = QByteArray(16, '\0');
        l.Iterations = NbIterations;
    }
    // Keeps a damaged row from upsetting the hash: a count of 0 becomes 1, and one beyond ten
    // million is cut so that it cannot hold a pool thread without bound.
    l.Iterations = std::clamp(l.Iterations, 1, 10000000);
    return l;
}

// Builds the key under which failures are counted. User u1 of portal 3 has "3/u1", so failures in
// one portal do not lock the same name in another; a user of the service has the bare name.
QString TNbService::loginKey(bool APortal, int APortalId, const QString &AUser, const QString &AAddress) const
{
    if (APortal)
        return QStringLiteral("%1/%2").arg(APortalId).arg(AUser);
    // Everyone's account: each address counts its own failures (a name has
    // no line break, so no other name is the same key).
    if (IsPublicUser(AUser))
        return AUser + QLatin1Char('\n') + AAddress;
    return AUser;
}

// Ends a login on the service's thread once the password has been compared. A service login gets a
// new session token and the time-out; a portal login adds the portal to the session it came with
// and returns the user's identifier.
QJsonObject TNbService::finishLogin(const TPendingLogin &ALogin, bool AMatches)
{
    const QString &userKey = ALogin.UserKey;
    // The attempt was counted as a failure in beginLogin, so nothing is added here. A portal login
    // that fails gets the result "0" with status 200, a service login the refusal 401.
    if (!AMatches) {
        log(ALogin.ClientId, ALogin.User,
            ALogin.Portal ? QStringLiteral("portal login refused") : QStringLiteral("login refused"));
        if (ALogin.Portal)
            return QJsonObject{{QStringLiteral("result"), QStringLiteral("0")}};
        NbRefuse(401, QStringLiteral("Wrong user name or password"));
    }
    // A right password clears the failures counted for this user. The address loses only the entry
    // of this login: its failures with other names still count.
    FFailuresByUser.remove(userKey);
    if (auto it = FFailuresByAddress.find(ALogin.Address); it != FFailuresByAddress.end()) {
        it->removeOne(ALogin.CountedAt);
        if (it->isEmpty())
            FFailuresByAddress.erase(it);
    }
    if (ALogin.Portal) {
        // The session may read the portal's entries from now on.
        TSession &s = session(ALogin.Token);
        // The session was looked up again rather than carried through the hash, because it may
        // have ended meanwhile; the login is then refused. The portal is added once, however often
        // its user logs in.
        if (!s.Portals.contains(ALogin.PortalId))
            s.Portals.append(ALogin.PortalId);
        QSqlQuery q(QSqlDatabase::database(FConnName));
        q.prepare(QStringLiteral("SELECT userguid FROM nb_portal_users WHERE portalid = :p AND username = :u"));
        q.bindValue(QStringLiteral(":p"), ALogin.PortalId);
        q.bindValue(QStringLiteral(":u"), ALogin.User);
        return QJsonObject{
            {QStringLiteral("result"), q.exec() && q.next() ? q.value(0).toString() : QStringLiteral("0")}};
    }
    const QByteArray token = newSession(ALogin.User, ALogin.Address);
    return QJsonObject{{QStringLiteral("token"), QString::fromLatin1(token)},
                       {QStringLiteral("timeout"), SessionTimeoutSeconds}};
}

// Makes a session for a user whose password has been checked and returns its token. Before that it
// ends the least recently used sessions until there is room for one more.
QByteArray TNbService::newSession(const QString &AUser, const QString &AAddress)
{
    // The public user's sessions count per address: one client's logins end
    // no session of another.
    const bool perAddress = IsPublicUser(AUser);
    // Erasing invalidates the iterators, so each round counts afresh. With a limit of 3 and 3
    // sessions held, the first round ends the oldest, the second counts 2 and leaves the loop, and
    // the new one makes 3 again. A limit below 1 works as 1.
    for (;;) {
        int held = 0;
        auto oldest = FSessions.end();
        for (auto it = FSessions.begin(); it != FSessions.end(); ++it) {
            if (it->User != AUser || (perAddress && it->Address != AAddress))
                continue;
            ++held;
            if (oldest == FSessions.end() || it->LastUse < oldest->LastUse)
                oldest = it;
        }
        if (held < std::max(1, MaxSessionsPerUser))
            break;
        NbLogLine(QStringLiteral("the user %1 holds %2 sessions%3: the least recently used one ends")
                      .arg(AUser.left(60))
                      .arg(held)
                      .arg(perAddress ? QStringLiteral(" from ") + AAddress : QString()));
        FSessions.erase(oldest);
    }
    // 32 random bytes, filled as eight 32-bit numbers from the system's generator, become a token
    // of 64 hex digits that fits in a header as it is.
    QByteArray raw(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(raw.data()), 8);
    const QByteArray token = raw.toHex();
    TSession s;
    s.User = AUser;
    s.Address = AAddress;
    s.LastUse = QDateTime::currentDateTimeUtc();
    FSessions.insert(token, s);
    return token;
}

// Runs on the timer set up in Install. Expired sessions move from FSessions to the list of purged
// tokens, which lets session tell a client that its session has expired rather than that there was
// none.
void TNbService::purgeExpiredSessions()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const qint64 timeout = qint64(SessionTimeoutSeconds) * 1000;
    qsizetype purged = 0;
    for (auto it = FSessions.begin(); it != FSessions.end();) {
        if (it->LastUse.msecsTo(now) > timeout) {
            // A token goes into the hash for lookup and into the queue for age. They may differ
            // later, because session takes a token out of the hash alone.
            FPurgedTokens.insert(it.key(), now);
            FPurgedOrder.push_back(it.key());
            it = FSessions.erase(it);
            ++purged;
        } else {
            ++it;
        }
    }
    // The tokens of purged sessions are kept a day, and no more than
    // MaxPurgedTokens of them.
    while (!FPurgedOrder.empty()) {
        // The queue is in order of purging, so the first token that is still in the hash, under a
        // day old and within the bound ends the work. One that session has already taken out of
        // the hash is just dropped from the queue.
        const auto kept = FPurgedTokens.constFind(FPurgedOrder.front());
        if (kept != FPurgedTokens.cend() && qsizetype(FPurgedOrder.size()) <= MaxPurgedTokens
            && kept->secsTo(now) < 86400)
            break;
        if (kept != FPurgedTokens.cend())
            FPurgedTokens.erase(kept);
        FPurgedOrder.pop_front();
    }
    if (purged > 0)
        NbLogLine(QStringLiteral("%1 expired session(s) purged").arg(purged));
}

// Takes over the responder and answers through it, at once or later; the caller must not write to
// it afterwards. The TNbReply is on the heap so that it can be moved between the waiting list and
// the table of pending logins.
void TNbService::LoginAsync(QHttpServer &AServer, const QJsonObject &ABody, const QString &AAddress,
                            const QByteArray &AToken, bool APortal, QHttpServerResponder &&AResponder)
{
    loginAsync(AServer, ABody, AAddress, AToken, APortal, std::make_unique<TNbReply>(std::move(AResponder)));
}

// Takes a login through its stages: beginLogin here, the hash on a pool thread, finishLogin back
// here. It is called again with the same request for a login that had to wait, which then starts
// from beginLogin with the limits judged anew.
void TNbService::loginAsync(QHttpServer &AServer, const QJsonObject &ABody, const QString &AAddress,
                            const QByteArray &AToken, bool APortal, std::unique_ptr<TNbReply> AReply)
{
    TPendingLogin pending;
    try {
        pending = beginLogin(ABody, AAddress, AToken, APortal);
    } catch (const TNbRefusal &r) {
        NbLogLine(QStringLiteral("login from %1 refused: %2").arg(AAddress, r.Message));
        AReply->Send(NbRefusalResponse(r));
        return;
    }
    // A login that waits keeps its whole request. Nothing has been counted for it, so a full list
    // can turn it away without undoing anything.
    if (pending.Waits) {
        if (FWaitingLogins.size() >= MaxWaitingLogins) {
            NbLogLine(QStringLiteral("login from %1 refused: %2 logins wait").arg(AAddress).arg(FWaitingLogins.size()));
            AReply->Send(
                NbRefusalResponse(TNbRefusal{429, QStringLiteral("Too many logins at once: try again in a minute")}));
            return;
        }
        FWaitingLogins.push_back({ABody, AAddress, AToken, APortal, std::move(AReply)});
        return;
    }
    // The reply stays on the service's thread under this number; the pool thread gets only the
    // number and a copy of the pending login.
    const quint64 id = ++FLastLogin;
    FPendingLogins.emplace(id, std::move(AReply));
    QHttpServer *server = &AServer;
    QThreadPool::globalInstance()->start([this, server, id, pending] {
        const QByteArray hash = NbPasswordHash(pending.Password, pending.Salt, pending.Iterations);
        // A name that was not found goes through the same hash and fails only here. The sizes are
        // compared first, since memcmp would otherwise read past the end of a shorter stored hash.
        const bool matches = pending.Known && hash.size() == pending.Stored.size()
                             && std::memcmp(hash.constData(), pending.Stored.constData(), size_t(hash.size())) == 0;
        // Back on the service's thread, which alone touches the sessions.
        QMetaObject::invokeMethod(
            server,
            [this, server, id, pending, matches] {
                // The reply is taken out of the table before anything is sent, so each number is
                // answered once at most.
                auto it = FPendingLogins.find(id);
                if (it == FPendingLogins.end())
                    return;
                // Its client may have left meanwhile: the answer is then
                // dropped, never written through a connection that is gone.
                std::unique_ptr<TNbReply> responder = std::move(it->second);
                FPendingLogins.erase(it);
                // Lowers a counter and removes it at 0, so the maps hold only keys with a check
                // under way. This comes before the waiting logins are tried again, which would
                // otherwise still see this check as running and wait once more.
                auto checked = [](QHash<QString, int> &AMap, const QString &AKey) {
                    auto c = AMap.find(AKey);
                    if (c != AMap.end() && --*c <= 0)
                        AMap.erase(c);
                };
                checked(FLoginsChecked, pending.UserKey);
                checked(FLoginsCheckedByAddress, pending.Address);
                try {
                    // finishLogin has ended before Send is called, so when it refuses, nothing has
                    // gone out yet and the refusal below is the first and only answer.
                    responder->Send(QHttpServerResponse(finishLogin(pending, matches)));
                } catch (const TNbRefusal &r) {
                    NbLogLine(QStringLiteral("login from %1 refused: %2").arg(pending.Address, r.Message));
                    responder->Send(NbRefusalResponse(r));
                }
                // The logins that waited for this one are looked at again.
                std::deque<TWaitingLogin> waiting;
                // The list is swapped out first because loginAsync may put a login back on
                // FWaitingLogins. Going through the member itself would change it under the loop.
                waiting.swap(FWaitingLogins);
                for (TWaitingLogin &w : waiting)
                    loginAsync(*server, w.Body, w.Address, w.Token, w.Portal, std::move(w.Responder));
            },
            Qt::QueuedConnection);
    });
}

// Forgets the session at its client's wish. A token that is unknown or has already ended is no
// error. It does not go on the list of purged tokens, so a later use is told there is no session.
void TNbService::EndSession(const QByteArray &AToken)
{
    FSessions.remove(AToken);
}

// Finds the session of a token, checks its age and renews its last use, so the time-out counts
// from the latest request. It throws 401 when there is none. The reference points into FSessions
// and must not be used after a step that adds or removes sessions.
TNbService::TSession &TNbService::session(const QByteArray &AToken)
{
    auto it = FSessions.find(AToken);
    if (AToken.isEmpty() || it == FSessions.end()) {
        // A session purged after its time-out is told so, once, as before.
        if (!AToken.isEmpty() && FPurgedTokens.remove(AToken) > 0)
            NbRefuse(401, QStringLiteral("The session has expired: log in again"));
        NbRefuse(401, QStringLiteral("No session: log in first"));
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The age is checked here as well, because the purge timer runs at intervals and a session may
    // have expired since its last round.
    if (it->LastUse.msecsTo(now) > qint64(SessionTimeoutSeconds) * 1000) {
        FSessions.erase(it);
        NbRefuse(401, QStringLiteral("The session has expired: log in again"));
    }
    it->LastUse = now;
    return *it;
}

// Returns the query kept for this very text, prepared at its first use. The texts must be fixed
// ones with bound values: a text with a value written into it would add a query for each value.
QSqlQuery &TNbService::catalogueQuery(const QString &ASql)
{
    std::unique_ptr<QSqlQuery> &q = FCatalogueQueries[ASql];
    if (!q) {
        q = std::make_unique<QSqlQuery>(QSqlDatabase::database(FConnName));
        q->setForwardOnly(true);
        // A statement that does not prepare is kept all the same. It then fails when tocEntryOf
        // runs it, which removes it, so the next call prepares it anew.
        if (!q->prepare(ASql))
            NbLogLine(QStringLiteral("catalogue statement does not prepare: ") + q->lastError().text());
    }
    return *q;
}

namespace {

// Whether a statement on a dataset is planned for the values of each run.
// The statements stay prepared on a worker's connection and pick their rows
// by the client's box, which decides the plan: a box of a large part of the
// area reads the tables through, a small one through the index. Planned for
// no values in particular (as the server does from a statement's sixth run
// on), a box is taken for a few rows, which is right for a small box and
// doubles the time of a large one; a box of a tenth of the dataset's area or
// more (or on a dataset with no area, or a statement with no box) is
// planned for its own values each time.
bool NbPlanForValues(double AMinX, double AMaxX, double AMinY, double AMaxY,
                     const std::vector<std::pair<QString, QVariant>> &AValues)
{
    // The order is minimum x, maximum x, minimum y, maximum y, as in names. The box counts only
    // when all four were found.
    double box[4] = {0, 0, 0, 0};
    int found = 0;
    const char *const names[4] = {":minx", ":maxx", ":miny", ":maxy"};
    for (const auto &v : AValues)
        for (int i = 0; i < 4; ++i)
            if (v.first == QLatin1String(names[i]) && v.second.canConvert<double>()) {
                box[i] = v.second.toDouble();
                ++found;
            }
    // Written as !(area > 0) so that a NaN from the entry's bounds counts as no area too. Infinite
    // bounds are caught by the test beside it.
    const double area = (AMaxX - AMinX) * (AMaxY - AMinY);
    if (found != 4 || !(area > 0) || !std::isfinite(area))
        return true;
    // The box is cut to the dataset's bounds first, since only the part inside finds rows: on a
    // dataset from 0 to 100, a box from -1000 to 1000 counts as 100 wide.
    const double w = std::min(box[1], AMaxX) - std::max(box[0], AMinX);
    const double h = std::min(box[3], AMaxY) - std::max(box[2], AMinY);
    if (!std::isfinite(w) || !std::isfinite(h))
        return true;
    // On a dataset of 100 by 100 the bound is 1000: a box of 50 by 20 is planned for its values,
    // one of 30 by 30 with its 900 is not. Both sides are tested for being above 0 because a box
    // outside in x and y has two negative sides and a positive product.
    return w > 0 && h > 0 && w * h >= area / 10;
}

// tocEntryOf reads these columns by position, so the order here and the numbers there must change
// together. The text ends with WHERE for the caller's condition.
const QString NbTocColumns = QStringLiteral("SELECT id, datatype, dataname, dataversion, srcdrivername, srchostname, "
                                            "srcdatabase, srcport, srcusername, srcpassword, maxlimit, info, portalid, "
                                            "minx, maxx, miny, maxy FROM nb_toc WHERE ");

} // namespace

// Runs a bound lookup and fills AEntry from its first row. False means not found or failed, and
// AEntry is then unchanged; only the log tells the two apart.
bool TNbService::tocEntryOf(QSqlQuery &AQuery, TTocEntry &AEntry)
{
    if (!AQuery.exec()) {
        NbLogLine(QStringLiteral("TOC lookup failed: ") + AQuery.lastError().text());
        // Prepared again the next time.
        FCatalogueQueries.erase(AQuery.lastQuery());
        // The failed query has just been destroyed along with its place in FCatalogueQueries, so
        // AQuery must not be touched from here on.
        return false;
    }
    const bool found = AQuery.next();
    if (found) {
        AEntry.Id = AQuery.value(0).toInt();
        AEntry.DataType = AQuery.value(1).toString();
        AEntry.DataName = AQuery.value(2).toString();
        AEntry.DataVersion = AQuery.value(3).toInt();
        AEntry.Driver = AQuery.value(4).toString();
        AEntry.Host = AQuery.value(5).toString();
        AEntry.Database = AQuery.value(6).toString();
        AEntry.Port = AQuery.value(7).toInt();
        AEntry.User = AQuery.value(8).toString();
        AEntry.Password = AQuery.value(9).toString();
        AEntry.MaxLimit = AQuery.value(10).toInt();
        AEntry.Info = AQuery.value(11).toString();
        AEntry.PortalId = AQuery.value(12).toInt();
        AEntry.MinX = AQuery.value(13).toDouble();
        AEntry.MaxX = AQuery.value(14).toDouble();
        AEntry.MinY = AQuery.value(15).toDouble();
        AEntry.MaxY = AQuery.value(16).toDouble();
    }
    // The query is forward-only and stays prepared. finish() gives up its result, so the
    // connection is free for the next statement, and keeps the statement for the next lookup.
    AQuery.finish();
    return found;
}

bool TNbService::findToc(const QString &AType, const QString &AName, int AVersion, TTocEntry &AEntry)
{
    // Asked at every opening of a dataset: kept prepared.
    QSqlQuery &q =
        catalogueQuery(NbTocColumns + QStringLiteral("datatype = :t AND dataname = :n AND dataversion = :v"));
    // The three values together are unique in nb_toc, so at most one row is found.
    q.bindValue(QStringLiteral(":t"), AType);
    q.bindValue(QStringLiteral(":n"), AName);
    q.bindValue(QStringLiteral(":v"), AVersion);
    return tocEntryOf(q, AEntry);
}

// Looks an entry up by its id, for callers that kept only the number, such as gridBytes and the
// portal part of GetGrid.
bool TNbService::findTocId(int AId, TTocEntry &AEntry)
{
    QSqlQuery &q = catalogueQuery(NbTocColumns + QStringLiteral("id = :i"));
    q.bindValue(QStringLiteral(":i"), AId);
    return tocEntryOf(q, AEntry);
}

// A portal is open to a session that logged in to it, to every session when the portal is public,
// and to the service user named in a portal user's row. When the lookup fails the answer is no.
bool TNbService::mayReadPortal(const TSession &ASession, int APortalId)
{
    // Asked first because it needs no query. finishLogin fills this list at a portal login.
    if (ASession.Portals.contains(APortalId))
        return true;
    QSqlQuery q(QSqlDatabase::database(FConnName));
    // A portal user's rights go to the service user its row names, never to
    // a service user that only shares its name.
    q.prepare(QStringLiteral("SELECT 1 FROM nb_portals WHERE portalid = :p AND ispublic UNION ALL SELECT 1 FROM "
                             "nb_portal_users WHERE portalid = :p AND serviceuser = :u"));
    q.bindValue(QStringLiteral(":p"), APortalId);
    q.bindValue(QStringLiteral(":u"), ASession.User);
    if (!q.exec()) {
        NbLogLine(QStringLiteral("portal membership lookup failed: ") + q.lastError().text());
        return false;
    }
    return q.next();
}

// The values that limit the catalogue's statements to what the session may see, such as {"nbuser":
// "u1", "nbportals": [3, 5]}. They come from the session and are handed to composeStatement apart
// from the client's own values.
QJsonObject TNbService::sessionValues(const TSession &ASession)
{
    QJsonArray portals;
    for (int p : ASession.Portals)
        portals.append(p);
    return QJsonObject{{QStringLiteral("nbuser"), ASession.User}, {QStringLiteral("nbportals"), portals}};
}

bool TNbService::isAdministrator(const QString &AUser)
{
    // The administrator and super user roles (the portal's own identifiers)
    // of a portal user whose row names this service user.
    QSqlQuery q(QSqlDatabase::database(FConnName));
    // One matching row in any portal is enough. A lookup that fails counts as no, and the user
    // then sees only their own log lines.
    q.prepare(QStringLiteral("SELECT 1 FROM nb_portal_users WHERE serviceuser = :u AND role IN (:a, :s)"));
    q.bindValue(QStringLiteral(":u"), AUser);
    q.bindValue(QStringLiteral(":a"), QStringLiteral("7a3e9c10-5b2d-4e6f-8a9b-1c2d3e4f5a6b"));
    q.bindValue(QStringLiteral(":s"), QStringLiteral("2f1c6a52-9d0e-4b8a-a1f3-0c7e5d4b3a21"));
    if (!q.exec()) {
        NbLogLine(QStringLiteral("role lookup failed: ") + q.lastError().text());
        return false;
    }
    return q.next();
}

// Throws 403 unless the session may read the entry. Portal id 0 marks an entry that belongs to no
// portal and is open to every session. Call asks this right after findToc, before it connects to
// the dataset.
void TNbService::requireVisible(const TSession &ASession, const TTocEntry &AEntry)
{
    if (AEntry.PortalId == 0 || mayReadPortal(ASession, AEntry.PortalId))
        return;
    log({}, ASession.User,
        QStringLiteral("refused the entry %1 of portal %2").arg(AEntry.DataName).arg(AEntry.PortalId));
    NbRefuse(403, QStringLiteral("The dataset \"%1\" is open only to the users of its portal").arg(AEntry.DataName));
}

// Returns the service thread's connection to a dataset and sets it up at the first call. Its name,
// nb_ds_7 for entry 7, is what StreamPrepared looks for and clones for the workers. It throws 503
// when the dataset cannot be reached.
QSqlDatabase TNbService::datasetDb(const TTocEntry &AEntry)
{
    const QString name = QStringLiteral("nb_ds_%1").arg(AEntry.Id);
    if (!FDatasetConnections.contains(AEntry.Id)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        // An entry that names no host or no user is reached with those of the catalogue.
        db.setHostName(AEntry.Host.isEmpty() ? FSettings.Host : AEntry.Host);
        db.setPort(AEntry.Port);
        db.setDatabaseName(AEntry.Database);
        db.setUserName(AEntry.User.isEmpty() ? FSettings.User : AEntry.User);
        QString password;
        if (!NbUnprotectSecret(FKey, AEntry.Password, password)) {
            // The half-made connection is removed and its id is not entered in
            // FDatasetConnections, so the next call starts over. The client learns only that the
            // dataset is not available; the reason goes to the log.
            QSqlDatabase::removeDatabase(name);
            NbLogLine(QStringLiteral("the stored password of dataset %1 %2;%3 does not open with the service's key")
                          .arg(AEntry.DataType, AEntry.DataName)
                          .arg(AEntry.DataVersion));
            NbRefuse(503, QStringLiteral("The dataset %1 is not available on the service").arg(AEntry.DataName));
        }
        db.setPassword(password);
        FDatasetConnections.insert(AEntry.Id, name);
    }
    // Looking a connection up by name also opens it when it is closed, so a dataset that was out
    // of reach is tried again at each call.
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

// Turns a statement's name and the client's values into SQL and values to bind, or throws 400.
// Nothing of the statement runs here; the result waits in the session. AOwn holds values the
// service sets itself.
TNbService::TPendingRows TNbService::composeStatement(QSqlDatabase ADb, const QString &AScope, const QString &AName,
                                                      const QJsonObject &ABind, int AMaxLimit, const QJsonObject &AOwn)
{
    // The scope is compared without regard to case, the name exactly. The client picks a statement
    // by name and never sends SQL.
    const TNbStatement *st = nullptr;
    for (const TNbStatement &s : NbStatements())
        if (s.Scope.compare(AScope, Qt::CaseInsensitive) == 0 && s.Name == AName)
            st = &s;
    if (!st)
        NbRefuse(400, QStringLiteral("The service runs only the statements it knows; \"%1\" is not one of them")
                          .arg(AName.left(60)));
    TPendingRows r;
    r.Name = AName;
    // An empty SQL text marks a statement that is composed for each call. A value it does not know
    // is refused by name rather than passed over, so a mistyped key does not quietly give other
    // rows.
    if (st->Sql.isEmpty()) {
        for (auto it = ABind.begin(); it != ABind.end(); ++it)
            if (!st->Params.contains(it.key()))
                NbRefuse(400, QStringLiteral("The statement %1 takes no value \"%2\"").arg(AName, it.key().left(40)));
        // Composed from the client's names, each checked against the
        // dataset's catalogue; nothing runs when one is refused.
        const int lim = NbCappedLimit(ABind.value(QStringLiteral("limit")), AMaxLimit);
        // The limit has been settled from the client's wish and the entry's cap before the text is
        // composed. composed is used only when the call returns true; otherwise reason goes to the
        // log and to the client.
        TNbComposed composed;
        QString reason;
        if (!NbComposeTableRows(ADb, ABind, lim, composed, reason)) {
            NbLogLine(QStringLiteral("statement %1 refused: %2").arg(AName, reason));
            NbRefuse(400, reason);
        }
        r.Sql = composed.Sql;
        r.Values.assign(composed.Values.begin(), composed.Values.end());
        // Marks the statement as composed, so that an error text from the database reaches the
        // client when it fails.
        r.Generic = true;
        return r;
    }
    const auto values = NbBindValues(*st, ABind, AMaxLimit, AOwn);
    r.Sql = st->Sql;
    r.Values.assign(values.begin(), values.end());
    return r;
}

// Prepares the statement if needed, binds its values and runs it, throwing 500 on failure. It
// serves both new queries and those a worker keeps prepared; the rows are left for the caller to
// read.
void TNbService::execPending(QSqlQuery &AQuery, const TPendingRows &APending)
{
    AQuery.setForwardOnly(true);
    // A query kept prepared runs again with the new values.
    if (AQuery.lastQuery() != APending.Sql && !AQuery.prepare(APending.Sql)) {
        NbLogLine(QStringLiteral("statement %1 does not prepare: %2").arg(APending.Name, AQuery.lastError().text()));
        NbRefuse(500, QStringLiteral("The statement %1 cannot run on this dataset").arg(APending.Name));
    }
    // A query that is run again still holds the values of its last run, so each placeholder must
    // get its value here.
    for (const auto &v : APending.Values)
        AQuery.bindValue(v.first, v.second);
    if (!AQuery.exec()) {
        NbLogLine(QStringLiteral("statement %1 failed: %2").arg(APending.Name, AQuery.lastError().text()));
        // For a composed statement the first 200 characters of the database's text go along; for a
        // fixed one the client gets the name alone and the text stays in the log.
        if (APending.Generic)
            NbRefuse(500, QStringLiteral("The statement %1 failed on the service: %2")
                              .arg(APending.Name, AQuery.lastError().databaseText().left(200)));
        NbRefuse(500, QStringLiteral("The statement %1 failed on the service").arg(APending.Name));
    }
}

// Takes the prepared statement out of the session, so its rows can be asked for once; a second
// request finds nothing. A statement prepared on another class stays where it is.
std::shared_ptr<const TNbService::TPendingRows> TNbService::takePrepared(TSession &ASession, const QString &AClass)
{
    if (!ASession.Prepared || ASession.PreparedClass != AClass)
        return nullptr;
    ASession.PreparedClass.clear();
    return std::move(ASession.Prepared);
}

// Reads a statement on the catalogue into one piece of JSON. If the database fails on the way, the
// text still ends properly with its "error", so what is returned can be sent either way.
QByteArray TNbService::catalogueRows(const TPendingRows &APending)
{
    QSqlQuery q(QSqlDatabase::database(FConnName));
    execPending(q, APending);
    QByteArray out;
    QString error;
    NbStreamRows(
        q, 1 << 20,
        [&out](QByteArray &&APiece, bool) {
            out += APiece;
            return true;
        },
        error);
    if (!error.isEmpty())
        NbLogLine(QStringLiteral("statement %1 stopped: %2").arg(APending.Name, error));
    return out;
}

// Runs a task on the workers within the client's share, or queues it behind the client's others.
// FClientTasks has no lock, so this and clientTaskEnded run on the service's thread only.
void TNbService::runForClient(QHttpServer &AServer, const QString &AClient, std::function<void()> ATask)
{
    TClientTasks &c = FClientTasks[AClient];
    // A client gets half of the workers at most: 4 of 8, and still 1 when there is only one.
    // Further tasks wait here and not in the pool, where they would stand in the way of other
    // clients.
    if (c.Running >= std::max(1, StatementThreads / 2)) {
        c.Waiting.push_back(std::move(ATask));
        return;
    }
    ++c.Running;
    QHttpServer *server = &AServer;
    // A statement that finds every worker busy waits for one.
    const std::shared_ptr<TNbWorkerQueue> queue = FWorkerQueue;
    // Queued counts the tasks that found no free worker. The workers compare it with GivingWay to
    // decide whether a slow reader has to be cut off.
    const bool waits = statementPool().activeThreadCount() >= statementPool().maxThreadCount();
    if (waits)
        ++queue->Queued;
    statementPool().start([this, server, AClient, queue, waits, task = std::move(ATask)] {
        // Lowered by the same flag that raised it, once a worker has the task, so a task that
        // started at once does not upset the count.
        if (waits)
            --queue->Queued;
        task();
        // Posted after the task has returned, by whichever way, so the client gets its share back
        // even when the task gave up early.
        QMetaObject::invokeMethod(
            server, [this, server, AClient] { clientTaskEnded(*server, AClient); }, Qt::QueuedConnection);
    });
}

// Gives the share of an ended task back and starts the client's next one, which goes through
// runForClient and counts again.
void TNbService::clientTaskEnded(QHttpServer &AServer, const QString &AClient)
{
    auto it = FClientTasks.find(AClient);
    if (it == FClientTasks.end())
        return;
    --it->second.Running;
    if (!it->second.Waiting.empty()) {
        // Moved out of the queue before the call, since runForClient works on the same entry of
        // FClientTasks.
        std::function<void()> next = std::move(it->second.Waiting.front());
        it->second.Waiting.pop_front();
        runForClient(AServer, AClient, std::move(next));
        return;
    }
    // An entry with nothing running and nothing waiting is removed, so clients that have gone do
    // not pile up in the map.
    if (it->second.Running <= 0)
        FClientTasks.erase(it);
}

// Made at the first statement; the number of threads is taken from StatementThreads then and does
// not follow later changes. The connections are named after the thread's id, so a thread that
// expired would leave connections behind that no other thread asks for.
QThreadPool &TNbService::statementPool()
{
    if (!FStatementPool) {
        FStatementPool = std::make_unique<QThreadPool>();
        FStatementPool->setMaxThreadCount(std::max(1, StatementThreads));
        // A thread keeps its connections to the datasets: it never expires.
        FStatementPool->setExpiryTimeout(-1);
    }
    return *FStatementPool;
}

// Answers a request for rows: the catalogue's here in one piece, a dataset's in pieces from a
// worker. It returns false when nothing is prepared and the responder is untouched; the route then
// goes on to Call, which words the refusal. After true the answer is written or on its way.
bool TNbService::StreamPrepared(QHttpServer &AServer, const QByteArray &AToken, const QString &AClass,
                                const QString &AAddress, QHttpServerResponder &AResponder)
{
    TSession &s = session(AToken);
    const std::shared_ptr<const TPendingRows> pending = takePrepared(s, AClass);
    if (!pending)
        return false;
    // A negative id means no dataset: composeStatement leaves it as it is, and only PrepareQuery
    // on a dataset class sets one.
    if (pending->TocId < 0) {
        // A statement on the catalogue: read here, whole (its rows are
        // capped). Written whole, it waits in the connection until its reader
        // takes it: the answers that wait are bounded in all.
        const QString full = QStringLiteral("The service holds as many answers for their readers as it takes: try "
                                            "again in a minute");
        // Judged first by the size of the last such answer: one that would
        // not fit is not built. The refusals are logged once in 10 s.
        static qint64 lastBytes = 0;
        // These statics are shared by all requests and have no lock; they are used on the
        // service's thread only.
        static QElapsedTimer logged;
        static int refusedSince = 0;
        // Throws in every case and differs only in what it logs. After a logged line, further
        // refusals within 10 s are just counted, and the first one after that names their number.
        const auto refuse = [&](qint64 ABytes) {
            if (logged.isValid() && logged.elapsed() < 10000) {
                ++refusedSince;
            } else {
                NbLogLine(QStringLiteral("an answer of %1 bytes to %2 refused: the answers waiting for their readers "
                                         "are at their bound%3")
                              .arg(ABytes)
                              .arg(AAddress)
                              .arg(refusedSince > 0
                                       ? QStringLiteral(" (and %1 more since the last line)").arg(refusedSince)
                                       : QString()));
                refusedSince = 0;
                logged.start();
            }
            NbRefuse(503, full);
        };
        if (!NbAnswerFits(lastBytes))
            refuse(lastBytes);
        const QByteArray rows = catalogueRows(*pending);
        lastBytes = rows.size();
        // Judged again with the real size, since the first test knew only that of the last answer.
        // The size is kept either way and serves the next request as its estimate.
        if (!NbAnswerFits(rows.size()))
            refuse(rows.size());
        AResponder.write(rows, QByteArrayLiteral("application/json"));
        return true;
    }
    // The client whose share of the workers the statement takes.
    const QString client = s.User + QLatin1Char('@') + AAddress;
    const QString mainName = QStringLiteral("nb_ds_%1").arg(pending->TocId);
    // The connection was made when the statement was prepared. It is checked here because the
    // worker clones it by name.
    if (!QSqlDatabase::contains(mainName))
        NbRefuse(503, QStringLiteral("The dataset is not available on the service"));
    // Milliseconds a worker waits for a reader to take some of its answer
    // before it gives way to a statement that waits for a worker.
    constexpr qint64 NbGiveWayMs = 1000;
    // The answer is written on the service's thread; the worker hands over
    // pieces, at most a few at a time (the rows wait in the database). A
    // piece keeps its room while more than NbStreamBuffered bytes wait in the
    // socket: a slow reader holds up the worker, not the service's memory.
    constexpr qint64 NbStreamBuffered = 1 << 20;
    // What the worker and the service's thread share of one answer. Room and Gone are used from
    // both; Reply, Socket, Started and Held belong to the service's thread. It must be destroyed
    // there too, as its end lets go of the reply and cuts the signal connections.
    struct TStream
    {
        // The connection reads no next request before the answer has gone
        // out (or been given up: the answer is let go).
        TNbReply Reply;
        QPointer<QTcpSocket> Socket;
        // Eight pieces at most are on their way or waiting in the socket. With pieces of up to
        // about 256 KB that is some 2 MB for one reader.
        QSemaphore Room{8};
        // Set when the reader has left or has been cut off; the worker then stops reading rows,
        // and pieces already posted are dropped.
        std::atomic<bool> Gone{false};
        bool Started = false;
        int Held = 0; // pieces written whose room waits for the socket to drain
        QMetaObject::Connection Drained, Closed;
        explicit TStream(QHttpServerResponder &&R) : Reply(std::move(R)), Socket(Reply.Socket()) {}
        ~TStream()
        {
            QObject::disconnect(Drained);
            QObject::disconnect(Closed);
        }
        // Returns the room of written pieces, so that a waiting worker goes on. AAll returns it
        // whatever the socket holds, for a reader that is gone: without it the worker would wait
        // for a drain that never comes.
        void GiveBack(bool AAll)
        {
            while (Held > 0 && (AAll || !Socket || NbBytesWaiting(*Socket) <= NbStreamBuffered)) {
                --Held;
                Room.release();
            }
        }
    };
    // The responder moves into the stream here. Whatever can refuse the request must come before
    // this line, because the route writes a refusal through the very same responder.
    auto stream = std::make_shared<TStream>(std::move(AResponder));
    if (stream->Socket) {
        // The signal handlers hold the stream weakly. A shared pointer in them would keep the
        // answer alive as long as the socket, and the connection could not go on to its next
        // request.
        const std::weak_ptr<TStream> weak = stream;
        stream->Drained = QObject::connect(stream->Socket, &QTcpSocket::bytesWritten, stream->Socket, [weak] {
            if (const auto s = weak.lock())
                s->GiveBack(false);
        });
        stream->Closed = QObject::connect(stream->Socket, &QTcpSocket::disconnected, stream->Socket, [weak] {
            if (const auto s = weak.lock()) {
                // Gone is set before the room is returned, so that a worker woken by the room
                // finds the reader gone when it looks.
                s->Gone = true;
                s->GiveBack(true);
            }
        });
    }
    QHttpServer *server = &AServer;
    const std::shared_ptr<std::atomic<bool>> stopping = FStopping;
    const int blockRows = BlockRows;
    // A worker waits on no one reader for long while statements of others
    // wait for a worker: it gives its worker up for one of them.
    const std::shared_ptr<TNbWorkerQueue> queue = FWorkerQueue;
    runForClient(AServer, client, [server, stream, pending, mainName, stopping, blockRows, queue]() mutable {
        // Takes this worker's claim in GivingWay back when the task ends, so that its place counts
        // for the next statement that waits.
        struct TGaveWay
        {
            std::atomic<int> &GivingWay;
            bool Claimed = false;
            ~TGaveWay()
            {
                if (Claimed)
                    --GivingWay;
            }
        } gaveWay{queue->GivingWay};
        // The answer is let go on the service's thread, which owns its socket.
        struct TLetGo
        {
            // Lets the stream go when the task ends by any way out. The shared pointer is moved
            // into a call on the service's thread, so the last reference is not dropped on the
            // worker. After the last piece Stream is already empty and nothing is posted.
            QHttpServer *Server;
            std::shared_ptr<TStream> &Stream;
            ~TLetGo()
            {
                if (Stream)
                    QMetaObject::invokeMethod(
                        Server, [s = std::move(Stream)]() mutable { s.reset(); }, Qt::QueuedConnection);
            }
        } letGo{server, stream};
        // A statement that waited for its client's share: its reader may be
        // gone meanwhile.
        if (stopping->load() || stream->Gone.load())
            return;
        // Two connections per worker thread and dataset: on one, the server
        // plans every run of a statement for the values it runs with; on the
        // other it plans as it sees fit (for no values in particular from a
        // statement's sixth run on).
        const QString name = QStringLiteral("%1_w%2%3")
                                 .arg(mainName)
                                 .arg(quintptr(QThread::currentThreadId()))
                                 .arg(pending->PlanForValues ? QStringLiteral("_v") : QString());
        // Qt allows a connection to be used only in the thread that made it, hence the thread's id
        // in the name, such as nb_ds_7_w1234 and nb_ds_7_w1234_v. Cloning by name is the form Qt
        // offers for a source that belongs to another thread. The options count only if set before
        // the connection opens.
        if (!QSqlDatabase::contains(name)) {
            QSqlDatabase copy = QSqlDatabase::cloneDatabase(mainName, name);
            if (pending->PlanForValues)
                copy.setConnectOptions(QStringLiteral("options='-c plan_cache_mode=force_custom_plan'"));
        }
        // Opens the connection when it is closed, so a dataset that failed to open is tried again
        // by the next statement on this thread.
        QSqlDatabase db = QSqlDatabase::database(name);
        // Hands a piece to the service's thread; false when the reader is gone.
        // The last piece takes the worker's hold on the answer along: the
        // answer is let go there once it is written.
        auto send = [&](QByteArray &&APiece, int AStatus, bool ALast) {
            // Time is counted for each piece anew: a reader that takes something within a second
            // is not cut off, however long the whole answer takes.
            QElapsedTimer waited;
            waited.start();
            // Waits in steps of 200 ms, so that an ending service or a reader that has left is
            // noticed though no room comes free.
            while (!stream->Room.tryAcquire(1, 200)) {
                if (stopping->load() || stream->Gone.load())
                    return false;
                // The reader has taken nothing for a while and others wait:
                // its answer is cut off (one reader for each statement that
                // waits).
                if (waited.elapsed() < NbGiveWayMs)
                    continue;
                int giving = queue->GivingWay.load();
                // Claims one place among those that give way, as long as fewer do than statements
                // wait. With one waiting and two stalled workers, the first raises the count from
                // 0 to 1; the second then finds 1 < 1 false and goes on waiting. A failed exchange
                // reloads giving, and the test is made again.
                while (!gaveWay.Claimed && giving < queue->Queued.load())
                    gaveWay.Claimed = queue->GivingWay.compare_exchange_weak(giving, giving + 1);
                if (!gaveWay.Claimed)
                    continue;
                // Set at once, before the service's thread gets to the abort, so that pieces
                // already posted are dropped rather than written.
                stream->Gone = true;
                QMetaObject::invokeMethod(
                    server,
                    [stream] {
                        if (!stream->Socket)
                            return;
                        NbLogLine(QStringLiteral("the reader at %1 takes its answer too slowly while other statements "
                                                 "wait for a worker: its answer is cut off")
                                      .arg(stream->Socket->peerAddress().toString()));
                        stream->Socket->abort();
                    },
                    Qt::QueuedConnection);
                return false;
            }
            // Read before the next line, which may empty stream: after the last piece the worker
            // holds no stream, and send must not be called again.
            const bool gone = stream->Gone.load();
            std::shared_ptr<TStream> hold = ALast ? std::move(stream) : stream;
            QMetaObject::invokeMethod(
                server,
                [stream = std::move(hold), piece = std::move(APiece), AStatus, ALast] {
                    // The piece is dropped, and its room and that of all written pieces are
                    // returned, as no drained socket will do it any more.
                    if (!stream->Socket || stream->Gone.load()) {
                        stream->Gone = true;
                        stream->Room.release();
                        stream->GiveBack(true);
                        return;
                    }
                    // An answer with another status is sent whole by the responder, which writes
                    // the status line and headers itself. That works only as the first and last
                    // piece, before any chunk has gone out.
                    if (AStatus != 200) {
                        stream->Room.release();
                        stream->Reply.Responder().write(piece, QByteArrayLiteral("application/json"),
                                                        QHttpServerResponder::StatusCode(AStatus));
                        return;
                    }
                    QTcpSocket *socket = stream->Socket;
                    // The head is written with the first piece, not when the request arrives, so a
                    // statement that fails before its first row can still answer with an error
                    // status.
                    if (!stream->Started) {
                        stream->Started = true;
                        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                      "Transfer-Encoding: chunked\r\n\r\n");
                    }
                    // Each chunk begins with its size in hex: 300 bytes are announced as 12c. An
                    // empty piece must be left out, because a chunk of size 0 would end the
                    // answer.
                    if (!piece.isEmpty()) {
                        socket->write(QByteArray::number(piece.size(), 16) + "\r\n");
                        socket->write(piece);
                        socket->write("\r\n", 2);
                    }
                    // The zero chunk goes out with the last piece only. An answer that is cut off
                    // lacks it, so the client's HTTP library can tell it from a whole one.
                    if (ALast)
                        socket->write("0\r\n\r\n", 5);
                    // The piece now counts as held, and GiveBack returns its room at once unless
                    // more than 1 MB waits in the socket.
                    ++stream->Held;
                    stream->GiveBack(false);
                },
                Qt::QueuedConnection);
            return !gone;
        };
        if (!db.isOpen()) {
            NbLogLine(QStringLiteral("dataset connection %1 does not open: %2").arg(name, db.lastError().text()));
            send(QJsonDocument(QJsonObject{{QStringLiteral("error"),
                                            QStringLiteral("The dataset is not available on the service")}})
                     .toJson(QJsonDocument::Compact),
                 503, true);
            return;
        }
        QString error;
        // A PostgreSQL dataset's rows are read through libpq: those of a
        // small box in one result of at most blockRows rows (a box with more
        // is read again row by row), any other row by row as they come.
        auto pieces = [&](QByteArray &&APiece, bool ALast) { return send(std::move(APiece), 200, ALast); };
        // A statement planned for its values is one with a large or unknown box, so it is read row
        // by row from the start (0). The others try one result of blockRows rows first.
        const TNbPgRun run = NbPgStreamRows(db, name, pending->Sql, pending->Values,
                                            pending->PlanForValues ? 0 : blockRows, 256 * 1024, pieces, error);
        // Nothing of the answer has gone out in this case, so the failure can still be sent with
        // status 500.
        if (run == TNbPgRun::Failed) {
            NbLogLine(QStringLiteral("statement %1 failed: %2").arg(pending->Name, error));
            const QString text =
                pending->Generic
                    ? QStringLiteral("The statement %1 failed on the service: %2").arg(pending->Name, error.left(200))
                    : QStringLiteral("The statement %1 failed on the service").arg(pending->Name);
            send(QJsonDocument(QJsonObject{{QStringLiteral("error"), text}}).toJson(QJsonDocument::Compact), 500, true);
            return;
        }
        // Done and Stopped both end here: the rows have been handed on as far as they went. Only
        // NotTaken falls through to Qt's driver, which then starts the statement from the
        // beginning.
        if (run != TNbPgRun::NotTaken) {
            if (!error.isEmpty())
                NbLogLine(QStringLiteral("statement %1 stopped: %2").arg(pending->Name, error));
            return;
        }
        // The statements a worker ran last stay prepared on its connection,
        // a few of them: the others are let go (and the server forgets them).
        thread_local std::map<QString, TNbMru<QString, std::unique_ptr<QSqlQuery>>> prepared;
        // The kept statements are grouped by connection name, because a prepared statement lives
        // on the connection it was prepared on, and one thread has several. Being thread_local,
        // they need no lock.
        auto &kept = prepared.try_emplace(name, NbQtStatementsKept).first->second;
        std::unique_ptr<QSqlQuery> *found = kept.Find(pending->Sql);
        std::unique_ptr<QSqlQuery> &slot =
            found ? *found : kept.Add(pending->Sql, nullptr, [](std::unique_ptr<QSqlQuery> &) {});
        // The slot is empty for a statement that is new or whose last run failed.
        if (!slot)
            slot = std::make_unique<QSqlQuery>(db);
        QSqlQuery &q = *slot;
        try {
            execPending(q, *pending);
        } catch (const TNbRefusal &r) {
            // Prepared anew the next time.
            slot.reset();
            // The failed query has been destroyed, so q must not be used from here on. Its rows
            // had not begun, and the refusal's own status can still be sent.
            send(QJsonDocument(QJsonObject{{QStringLiteral("error"), r.Message}}).toJson(QJsonDocument::Compact),
                 r.Status, true);
            return;
        }
        // The last piece (whole, or ending with the database's failure) ends
        // the answer; a reader gone or a service ending gets no end.
        NbStreamRows(q, 256 * 1024, pieces, error);
        if (!error.isEmpty())
            NbLogLine(QStringLiteral("statement %1 stopped: %2").arg(pending->Name, error));
        // Gives up the result, also one that was not read to its end, and keeps the statement
        // prepared. Without it the rest of the rows would still occupy this thread's connection.
        q.finish();
    });
    return true;
}

// Reads a stored grid and returns the part within the given bounds as the bytes of a grid file. An
// empty result is possible, and Call answers it with null. It throws 404 when the entry has no
// nodes and 500 when their number does not fit.
QByteArray TNbService::gridBytes(int ATocId, double AMinX, double AMaxX, double AMinY, double AMaxY)
{
    QSqlQuery q(QSqlDatabase::database(FConnName));
    q.prepare(QStringLiteral("SELECT nodesx, nodesy, minx, miny, spacex, spacey, vals, nodesz, minz, spacez FROM "
                             "nb_grids WHERE tocid = :t"));
    q.bindValue(QStringLiteral(":t"), ATocId);
    if (!q.exec() || !q.next())
        NbRefuse(404, QStringLiteral("The grid has no nodes on the service"));
    const int nx = q.value(0).toInt(), ny = q.value(1).toInt(), nz = q.value(7).toInt();
    const double x0 = q.value(2).toDouble(), y0 = q.value(3).toDouble(), z0 = q.value(8).toDouble();
    const double sx = q.value(4).toDouble(), sy = q.value(5).toDouble(), sz = q.value(9).toDouble();
    const QByteArray vals = q.value(6).toByteArray();
    // The node counts must match the stored bytes exactly, since the cutting below relies on them:
    // 3 by 2 nodes in one layer need 6 doubles, 48 bytes.
    if (nx < 0 || ny < 0 || nz < 1 || vals.size() != qsizetype(nx) * ny * qsizetype(nz) * qsizetype(sizeof(double)))
        NbRefuse(500, QStringLiteral("The grid's nodes are damaged on the service"));
    // Copied into a vector of doubles rather than read through a cast pointer, because the bytes
    // of a QByteArray are not sure to be aligned for double.
    std::vector<double> v(size_t(vals.size()) / sizeof(double));
    std::memcpy(v.data(), vals.constData(), size_t(vals.size()));
    // A 3D grid goes as a binary 3D grid file, a surface as a Surfer grid.
    const TTocEntry e = [&] {
        TTocEntry r;
        findTocId(ATocId, r);
        return r;
    }();
    // The entry's type is asked as well, so that a 3D grid with a single layer still goes in the
    // binary form its client expects. An entry that is not found has an empty type and leaves the
    // decision to nz.
    if (nz > 1 || e.DataType == QLatin1String("Grid3D"))
        return NbGrid3DBytes(v.data(), nx, ny, nz, x0, y0, z0, sx, sy, sz, AMinX, AMaxX, AMinY, AMaxY);
    return NbGridText(v.data(), nx, ny, x0, y0, sx, sy, AMinX, AMaxX, AMinY, AMaxY);
}

// Answers one method of a server class for a session. Most results are JSON under "result";
// GetGrid puts raw bytes into AStream and returns an empty object, so AStream must be given for
// it. A result of false or an empty text means the thing asked for is not there; a request that is
// not allowed or not understood is thrown as a refusal.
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
    // These two are answered without doing anything: what a server module would hold is kept in
    // the session.
    if (AMethod == QLatin1String("DSServerModuleCreate") || AMethod == QLatin1String("DSServerModuleDestroy"))
        return result(QJsonValue::Null);
    if (AMethod == QLatin1String("DatasetProvider")) {
        const std::shared_ptr<const TPendingRows> rows = takePrepared(s, AClass);
        // Also where a request ends for which StreamPrepared found nothing; a statement is used up
        // by the first request for its rows.
        if (!rows)
            NbRefuse(400, QStringLiteral("Nothing is prepared on ") + AClass);
        // Run here, whole (the routes stream it instead).
        QSqlQuery q(QSqlDatabase::database(rows->TocId < 0 ? FConnName : QStringLiteral("nb_ds_%1").arg(rows->TocId)));
        // Runs on the service's own connection and thread, so it holds up other requests until the
        // rows are read.
        execPending(q, *rows);
        return NbRowsOf(q);
    }
    // Opening a dataset on a server class.
    if ((dataClass || AClass == QLatin1String("TNbServerMethodsGRD"))
        && (AMethod == QLatin1String("OpenSource") || AMethod == QLatin1String("OpenSource_VersionMSSQL_TOC")
            || AMethod == QLatin1String("OpenSourcePortal"))) {
        // The class TNbServerMethodsADO opens only by OpenSource_VersionMSSQL_TOC, and no other
        // class knows that method. The comparison refuses both wrong pairs.
        if ((AMethod == QLatin1String("OpenSource_VersionMSSQL_TOC"))
            != (AClass == QLatin1String("TNbServerMethodsADO")))
            NbRefuse(404, QStringLiteral("Unknown server method %1.%2").arg(AClass, AMethod));
        // A refused request leaves what is open as it was.
        const int version = NbParamInt(p, 3, QStringLiteral("data version"));
        TTocEntry e;
        // What was open is dropped before the lookup, so an opening that fails leaves nothing open
        // on this class rather than the previous dataset. The portal grid is dropped whichever
        // class is opened.
        s.Opened.remove(AClass);
        s.OpenedEntries.remove(AClass);
        s.GridToc = -1;
        s.GridPath.clear();
        if (!findToc(NbParamText(p, 1), NbParamText(p, 2), version, e))
            return result(false);
        requireVisible(s, e);
        if (AMethod == QLatin1String("OpenSourcePortal") && AClass == QLatin1String("TNbServerMethodsGRD")
            && e.DataType == QLatin1String("Portal")) {
            // A grid file of the portal: the path must be one the portal's
            // grid list names; it is a key, never a path on this machine.
            const QString path = NbParamText(p, 4);
            QSqlQuery q(datasetDb(e));
            // The name is only compared with the list's file names; a grid without stored content
            // counts as not there.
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
        // An entry opens only on the class its driver belongs to: one with the driver "File" gives
        // false on TNbServerMethodsDBX.
        if (NbDriverClass(e.Driver, e.DataType) != AClass)
            return result(false);
        if (AMethod == QLatin1String("OpenSourcePortal")) {
            // The path must be the one GetGridPath gives for this entry, grids/12 for id 12.
            if (NbParamText(p, 4) != QStringLiteral("grids/%1").arg(e.Id))
                return result(false);
        }
        s.Opened.insert(AClass, e.Id);
        // The entry is kept as it is now, for PrepareQuery to use without another lookup; a change
        // in the catalogue reaches the session when it opens the dataset again.
        s.OpenedEntries.insert(AClass, std::make_shared<const TTocEntry>(e));
        return result(true);
    }
    if (AMethod == QLatin1String("PrepareQuery") || AMethod == QLatin1String("PrepareQueryPortalwVersioning")) {
        const QString name = NbParamText(p, 1);
        if (AClass == QLatin1String("TNbServerMethodsTOC") || AClass == QLatin1String("TNbServerMethodsLOG")) {
            const QString scope =
                AClass == QLatin1String("TNbServerMethodsTOC") ? QStringLiteral("TOC") : QStringLiteral("LOG");
            // The catalogue as the session's user may see it: the public
            // entries and those of their portals; their own log lines, or
            // every line for an administrator.
            QJsonObject own = sessionValues(s);
            // Added by the service from the user's roles, like the other values in own.
            if (scope == QLatin1String("LOG"))
                own.insert(QStringLiteral("nbadmin"), isAdministrator(s.User));
            // Checked now, run when its rows are asked for: a session holds
            // no rows it is not asked for, and at most the catalogue's cap.
            TPendingRows pending =
                composeStatement(QSqlDatabase::database(FConnName), scope, name, bind, NbCatalogueRowCap, own);
            // A session holds one prepared statement. Preparing another, on whatever class,
            // replaces it; the class is kept so that takePrepared gives it only to a request on
            // the same one.
            s.PreparedClass = AClass;
            s.Prepared = std::make_shared<const TPendingRows>(std::move(pending));
            return result(true);
        }
        if (!dataClass)
            NbRefuse(404, QStringLiteral("Unknown server method %1.%2").arg(AClass, AMethod));
        if (NbParamInt(p, 2, QStringLiteral("query kind")) == 3)
            NbRefuse(403, QStringLiteral("This service serves its datasets read-only"));
        // The entry as it was read when it was opened.
        const std::shared_ptr<const TTocEntry> opened = s.OpenedEntries.value(AClass);
        // False when no dataset is open on this class: OpenSource or one of its variants has to
        // come first.
        if (!opened)
            return result(false);
        const TTocEntry &e = *opened;
        // Checked now; it runs when its rows are asked for, which go out as
        // they are read.
        TPendingRows pending = composeStatement(datasetDb(e), e.DataType, name, bind, e.MaxLimit);
        // The id sends the statement to the workers in StreamPrepared. Its connection nb_ds_<id>
        // stands by now, since datasetDb was called for the line above.
        pending.TocId = e.Id;
        // Decided here, where the dataset's bounds are at hand; the worker picks its connection
        // and its way of reading by it.
        pending.PlanForValues = NbPlanForValues(e.MinX, e.MaxX, e.MinY, e.MaxY, pending.Values);
        s.PreparedClass = AClass;
        s.Prepared = std::make_shared<const TPendingRows>(std::move(pending));
        return result(true);
    }
    if (dataClass && AMethod == QLatin1String("GetTableOrFieldNames")) {
        TTocEntry e;
        if (!findToc(NbParamText(p, 1), NbParamText(p, 2), NbParamInt(p, 3, QStringLiteral("data version")), e)
            || NbDriverClass(e.Driver, e.DataType) != AClass)
            return result(QString());
        requireVisible(s, e);
        QSqlQuery q(datasetDb(e));
        const QString table = NbParamText(p, 4);
        // Without a table the names of the tables are listed, with one the names of its columns in
        // their order. The table is compared in lower case on both sides, since the names go out
        // in upper case and come back so.
        if (table.isEmpty()) {
            q.prepare(QStringLiteral("SELECT upper(table_name) FROM information_schema.tables WHERE table_schema = "
                                     "'public' ORDER BY 1"));
        } else {
            q.prepare(QStringLiteral("SELECT upper(column_name) FROM information_schema.columns WHERE table_schema = "
                                     "'public' AND lower(table_name) = lower(:t) ORDER BY ordinal_position"));
            q.bindValue(QStringLiteral(":t"), table);
        }
        // A query that fails gives an empty list, which goes out as an empty text like that of a
        // table without columns.
        QStringList names;
        if (q.exec())
            while (q.next())
                names << q.value(0).toString();
        return result(names.join(QLatin1Char('\n')));
    }
    if (AClass == QLatin1String("TNbServerMethodsNb") && AMethod == QLatin1String("GetGridPath")) {
        TTocEntry e;
        if (!findToc(NbParamText(p, 1), NbParamText(p, 2), NbParamInt(p, 3, QStringLiteral("data version")), e))
            return result(QString());
        requireVisible(s, e);
        if (e.DataType == QLatin1String("Portal")) {
            // The stored file of one grid of the portal's grid list.
            QSqlQuery g(datasetDb(e));
            g.prepare(QStringLiteral("SELECT filename FROM gridmetadata WHERE CAST(id AS text) = lower(trim(both "
                                     "'{}' from CAST(:g AS text)))"));
            // The client may send the identifier in braces and capitals: {AB-12} is compared as
            // ab-12 with the id's text.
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
        // This text is what OpenSourcePortal expects as its path when it opens the grid. It names
        // an entry of the catalogue, not a file.
        return result(QStringLiteral("grids/%1").arg(q.value(0).toInt()));
    }
    // GridToc is set only by opening a portal's grid. This case must come before the other
    // GetGrid, which looks at Opened and would say that no grid is open.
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
        // An empty file cannot go through AStream, because the route takes empty bytes there as no
        // stream at all and sends the JSON instead.
        if (bytes.isEmpty())
            return result(QJsonValue::Null);
        *AStream = bytes;
        return {};
    }
    if (AClass == QLatin1String("TNbServerMethodsGRD") && AMethod == QLatin1String("GetGrid")) {
        if (!s.Opened.contains(AClass))
            NbRefuse(400, QStringLiteral("No grid is open"));
        // The entry was checked when it was opened; the four numbers cut the grid, and one that is
        // no number is refused before the nodes are read.
        const QByteArray bytes = gridBytes(s.Opened.value(AClass), NbParamNumber(p, 1, QStringLiteral("minimum x")),
                                           NbParamNumber(p, 2, QStringLiteral("maximum x")),
                                           NbParamNumber(p, 3, QStringLiteral("minimum y")),
                                           NbParamNumber(p, 4, QStringLiteral("maximum y")));
        if (bytes.isEmpty())
            return result(QJsonValue::Null);
        *AStream = bytes;
        return {};
    }
    if (AClass == QLatin1String("TNbServerMethodsTOC")) {
        QSqlDatabase cat = QSqlDatabase::database(FConnName);
        if (AMethod == QLatin1String("PrepareQueryTOC")) {
            const QString type = NbParamText(p, 0), name = NbParamText(p, 1);
            const int version = NbParamInt(p, 2, QStringLiteral("data version"));
            const bool full = p.at(3).toBool();
            const int portal = NbParamInt(p, 6, QStringLiteral("portal id"));
            // For the full form the column list is cut out of the statement TOC.SelectAll, so both
            // give the same columns. The cut is at the first " FROM " in capitals with single
            // spaces, and that statement has to keep this form.
            const QString cols =
                full ? NbFindStatement(QStringLiteral("TOC"), QStringLiteral("TOC.SelectAll"))
                           ->Sql.section(QStringLiteral(" FROM "), 0, 0)
                     : QStringLiteral("SELECT datatype AS \"Type\", dataname AS \"Name\", dataversion AS \"Version\", "
                                      "description AS \"Description\", datetime AS \"Date\", epsg AS \"EPSG\"");
            // Run when its rows are asked for, as the statements on the
            // catalogue are, and capped as they are.
            TPendingRows pending;
            pending.Name = QStringLiteral("TNbServerMethodsTOC.PrepareQueryTOC");
            // An empty type or name and the version -1 mean any. The type is a LIKE pattern, so
            // Grid% finds each type that begins with Grid, while the name must match whole.
            // Entries of portal 0 are listed for everyone; of the others only those of the one
            // portal asked for, if the session may see it.
            pending.Sql =
                cols
                + QStringLiteral(" FROM nb_toc WHERE (CAST(:t AS text) = '' OR datatype LIKE :t) AND "
                                 "(CAST(:n AS text) = '' OR dataname = :n) AND (:v = -1 OR dataversion = "
                                 ":v) AND (portalid = 0 OR (portalid = :p AND ")
                + NbVisibleTocCondition()
                + QStringLiteral(")) ORDER BY datatype, dataname, dataversion LIMIT %1").arg(NbCatalogueRowCap);
            const QJsonObject own = sessionValues(s);
            QVariant portals;
            // The portals of the session go in as one array value, so the statement's text stays
            // the same however many there are.
            NbArrayOf(own.value(QStringLiteral("nbportals")).toArray(), portals);
            pending.Values = {{QStringLiteral(":t"), type},        {QStringLiteral(":n"), name},
                              {QStringLiteral(":v"), version},     {QStringLiteral(":p"), portal},
                              {QStringLiteral(":nbuser"), s.User}, {QStringLiteral(":nbportals"), portals}};
            s.PreparedClass = AClass;
            s.Prepared = std::make_shared<const TPendingRows>(std::move(pending));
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
                // Each portal becomes one line in one of three forms. For a public portal 3 named
                // North they are North=3, 3=-1 and 3=North; a portal that is not public gives 3=0
                // in the second.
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
        if (AMethod == QLatin1String("GetUserRole")) {
            QSqlQuery q(cat);
            q.prepare(QStringLiteral("SELECT role FROM nb_portal_users WHERE userguid = :g AND portalid = :p"));
            q.bindValue(QStringLiteral(":g"), NbParamText(p, 1));
            q.bindValue(QStringLiteral(":p"), NbParamInt(p, 2, QStringLiteral("portal id")));
            // An unknown identifier and a failed query both give an empty role.
            return result(q.exec() && q.next() ? q.value(0).toString() : QString());
        }
    }
    if (AClass == QLatin1String("TNbServerMethodsLOG") && AMethod == QLatin1String("AddLogText")) {
        // The user comes from the session, not from the request, so a client can write lines only
        // under its own name. The text is cut at 1000 characters.
        log(NbParamText(p, 0), s.User, NbParamText(p, 1).left(1000));
        return result(QJsonValue::Null);
    }
    // Whatever no case above has answered ends here, including a method that exists on another
    // class only. NbRefuse throws, so no value has to be returned.
    NbRefuse(404, QStringLiteral("Unknown server method %1.%2").arg(AClass, AMethod.left(60)));
}

// Starts the purge timer and registers the routes. The handlers keep pointers to the service and
// the server, so both must outlive the requests.
void TNbService::Install(QHttpServer &AServer)
{
    // Sessions nobody uses any more are dropped on a timer, not only when
    // they are used again.
    FPurgeTimer = std::make_unique<QTimer>();
    // The interval is half the time-out in milliseconds, held between 1 s and 60 s: a time-out of
    // 30 s is looked at every 15 s, one of 10 minutes every 60 s.
    FPurgeTimer->setInterval(int(std::clamp<qint64>(qint64(SessionTimeoutSeconds) * 500, 1000, 60000)));
    QObject::connect(FPurgeTimer.get(), &QTimer::timeout, FPurgeTimer.get(), [this] { purgeExpiredSessions(); });
    FPurgeTimer->start();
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
    QHttpServer *server = &AServer;
    // A body that is not a JSON object reads as an empty one; the login then has an empty name and
    // password and goes through the usual check.
    AServer.route(QStringLiteral("/nb/v1/session"), QHttpServerRequest::Method::Post,
                  [this, server](const QHttpServerRequest &ARequest, QHttpServerResponder &&AResponder) {
                      LoginAsync(*server, QJsonDocument::fromJson(ARequest.body()).object(),
                                 ARequest.remoteAddress().toString(), {}, false, std::move(AResponder));
                  });
    // Registered before the general route, whose two parts would match this address as well. The
    // answer is true whether or not the session existed.
    AServer.route(QStringLiteral("/nb/v1/session/end"), QHttpServerRequest::Method::Post,
                  [this, reply](const QHttpServerRequest &ARequest) {
                      EndSession(ARequest.value(NbSessionHeader));
                      return reply(QJsonObject{{QStringLiteral("result"), true}}, 200);
                  });
    AServer.route(QStringLiteral("/nb/v1/<arg>/<arg>"), QHttpServerRequest::Method::Post,
                  [this, server, refusal, reply, tokenInUrl](const QString &AClass, const QString &AMethod,
                                                             const QHttpServerRequest &ARequest,
                                                             QHttpServerResponder &&AResponder) {
                      try {
                          if (tokenInUrl(ARequest))
                              NbRefuse(400, QStringLiteral("The session goes in the X-Nb-Session header, never in "
                                                           "the address"));
                          // The login of a portal user is taken out here because its password is
                          // hashed on another thread, and Call can only answer at once.
                          if (AClass == QLatin1String("TNbServerMethodsTOC") && AMethod == QLatin1String("Login")) {
                              LoginAsync(*server, QJsonDocument::fromJson(ARequest.body()).object(),
                                         ARequest.remoteAddress().toString(), ARequest.value(NbSessionHeader), true,
                                         std::move(AResponder));
                              return;
                          }
                          // False means nothing was prepared and the responder is still whole, so
                          // the request goes on to Call. A refusal thrown inside comes before the
                          // responder is moved, and the handler below can still write it.
                          if (AMethod == QLatin1String("DatasetProvider")
                              && StreamPrepared(*server, ARequest.value(NbSessionHeader), AClass,
                                                ARequest.remoteAddress().toString(), AResponder))
                              return;
                          QByteArray stream;
                          const QJsonObject r = Call(ARequest.value(NbSessionHeader), AClass, AMethod,
                                                     QJsonDocument::fromJson(ARequest.body()).object(), &stream);
                          // Bytes in stream mean that r is empty and the answer is binary. They
                          // wait in memory until the reader takes them, so they are held to the
                          // same bound as the catalogue's answers.
                          if (!stream.isEmpty()) {
                              if (!NbAnswerFits(stream.size())) {
                                  NbLogLine(QStringLiteral("an answer of %1 bytes to %2 refused: the answers waiting "
                                                           "for their readers are at their bound")
                                                .arg(stream.size())
                                                .arg(ARequest.remoteAddress().toString()));
                                  NbRefuse(503, QStringLiteral("The service holds as many answers for their readers "
                                                               "as it takes: try again in a minute"));
                              }
                              QHttpServerResponse resp(QByteArrayLiteral("application/octet-stream"), stream);
                              // Tells the client the number of bytes beside the usual length
                              // header.
                              resp.setHeader(QByteArrayLiteral("X-Nb-Stream-Size"), QByteArray::number(stream.size()));
                              resp.write(std::move(AResponder));
                              return;
                          }
                          reply(r, 200).write(std::move(AResponder));
                      } catch (const TNbRefusal &r) {
                          refusal(r).write(std::move(AResponder));
                      }
                  });
}
