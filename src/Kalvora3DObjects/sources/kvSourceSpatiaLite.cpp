/*
 * Opens SQLite files with retries, loads SpatiaLite into them and writes edited point rows back.
 * GetQuery and CheckedTableName open the source on demand through SetOpen, which configures, opens
 * and initializes the one connection they share. A query from GetQuery carries a callback to
 * UpdateRecord, and ApplyUpdates wraps that query's own update run in a transaction. The caller
 * must have set the query's name and tag by then, because UpdateRecord takes the table and the
 * EPSG code from them. The module name and the first retry wait are settings for the whole
 * process.
 */
#include "kvSourceSpatiaLite.h"

#include "kvSqlConnection.h"
#include "kvUserQuestion.h"

#include <QFile>
#include <QThread>

#include <sqlite3.h>

#include <atomic>
#include <mutex>

namespace kv::sources {

namespace {
// Guards g_module, since a QString must not be read while another thread assigns it.
std::mutex g_moduleMutex;
QString g_module = QStringLiteral("mod_spatialite");
} // namespace

QString SpatiaLiteModule()
{
    std::lock_guard<std::mutex> lock(g_moduleMutex);
    // The copy is made before the lock guard is destroyed, so the caller gets a string of its own.
    return g_module;
}

void SetSpatiaLiteModule(const QString &AName)
{
    std::lock_guard<std::mutex> lock(g_moduleMutex);
    g_module = AName;
}

// Works on the raw SQLite handle, so the connection must be open already. TdmSpatiaLite calls it
// as well, from its AfterConnect hook.
void LoadSpatiaLite(TSqlConnection &AConnection)
{
    sqlite3 *db = AConnection.SqliteHandle();
    if (!db)
        throw ESQLError(QStringLiteral("No SQLite connection to load SpatiaLite into"));
    if (sqlite3_enable_load_extension(db, 1) != SQLITE_OK)
        throw ESQLError(QStringLiteral("Extension loading cannot be enabled"));
    char *err = nullptr;
    // Kept in a local because constData() points into it for the length of the load call.
    const QByteArray module = QFile::encodeName(SpatiaLiteModule());
    // With a null entry point SQLite finds the module's init function itself. The result is only
    // stored here, so that loading is switched off and the timeout set again even when the load
    // failed.
    const int rc = sqlite3_load_extension(db, module.constData(), nullptr, &err);
    // Loading stays off for SQL text: only this call may load code.
    sqlite3_enable_load_extension(db, 0);
    // The module sets a wait of its own for locked files; the connection's counts.
    sqlite3_busy_timeout(db, AConnection.ConnectTimeout() > 0 ? AConnection.ConnectTimeout() : 5000);
    if (rc != SQLITE_OK) {
        // The text is copied before sqlite3_free releases the buffer that SQLite allocated for it.
        const QString msg = QString::fromUtf8(err ? err : "unknown error");
        sqlite3_free(err);
        throw ESQLError(QStringLiteral("SpatiaLite could not be loaded: ") + msg);
    }
}

} // namespace kv::sources

namespace {
// Milliseconds. Atomic because the static setter and an opening source may run in different
// threads.
std::atomic<int> g_retryBase{1000};

// The order matters: kindOf switches on these positions, and UpdateRecord treats 0 (uid) and 1
// (xypoint) apart from 2 to 17. A column added or moved here needs kindOf and the loop bounds in
// UpdateRecord changed with it.
const char *const kColumns[] = {
    "uid",    "xypoint",  "z",        "zstd",   "pointvalue", "pointvaluestd", "pointtype", "quality",
    "value",  "selected", "snaptype", "snapid", "origintype", "accepted",      "remark",    "importdescription",
    "author", "editdate"};
enum class ColKind { Text, Float, Int, DateTime };
// Gives the type in which a column is bound. Position 8 ("value") is a Float, while position 6
// ("pointtype") has no case and falls through to Int, as would a new column without a case.
ColKind kindOf(int i)
{
    switch (i) {
    case 0:
    case 1:
    case 11:
    case 14:
    case 15:
    case 16: return ColKind::Text;
    case 2:
    case 3:
    case 4:
    case 5:
    case 8: return ColKind::Float;
    case 17: return ColKind::DateTime;
    default: return ColKind::Int;
    }
}
} // namespace

TekKvSourceSpatiaLite::TekKvSourceSpatiaLite() : FSpatiaLiteConnection(std::make_unique<TSqlConnection>())
{
    FSourceType = TekKvSourceType::stSpatiaLite;
}

TekKvSourceSpatiaLite::~TekKvSourceSpatiaLite()
{
    FSpatiaLiteConnection->Close();
}

void TekKvSourceSpatiaLite::SetRetryBaseDelay(int AMilliseconds)
{
    g_retryBase = AMilliseconds;
}

int TekKvSourceSpatiaLite::RetryBaseDelay()
{
    return g_retryBase.load();
}

// Runs for each SetOpen(true) that has to connect, so a source path changed in the meantime is
// picked up.
void TekKvSourceSpatiaLite::ConfigureConnection()
{
    FSpatiaLiteConnection->SetDriverName(QStringLiteral("QSQLITE"));
    FSpatiaLiteConnection->SetDatabaseName(GetSource());
    FSpatiaLiteConnection->SetConnectTimeout(1); // a locked file fails at once; the tries wait
    // SetOpen calls InitializeConnection itself after Open, so no hook is needed to load the
    // module.
    FSpatiaLiteConnection->AfterConnect = nullptr;
}

// An exception from any of these steps counts as a failed try in SetOpen, which then closes the
// connection.
void TekKvSourceSpatiaLite::InitializeConnection()
{
    kv::sources::LoadSpatiaLite(*FSpatiaLiteConnection);
    FSpatiaLiteConnection->ExecSQL(QStringLiteral("PRAGMA journal_mode = DELETE"));
    FSpatiaLiteConnection->ExecSQL(QStringLiteral("PRAGMA synchronous = FULL"));
}

// The flag can outlast the connection, so it is lowered here when the connection is gone. Once
// false it stays false until SetOpen(true) succeeds.
bool TekKvSourceSpatiaLite::GetOpen()
{
    FIsOpen = FIsOpen && FSpatiaLiteConnection->Connected();
    return FIsOpen;
}

// Does not throw when connecting fails: after the fifth try the user is told and the source stays
// closed, so callers have to ask GetOpen afterwards, as GetQuery does. The waits block the calling
// thread.
void TekKvSourceSpatiaLite::SetOpen(bool AValue)
{
    if (!AValue) {
        FSpatiaLiteConnection->Close();
        FIsOpen = false;
        return;
    }
    if (FIsOpen && FSpatiaLiteConnection->Connected())
        return;
    FIsOpen = false;
    ConfigureConnection();
    int wait = RetryBaseDelay();
    for (int attempt = 1; attempt <= 5; ++attempt) {
        SourceLog(QStringLiteral("SetOpen: Attempting to connect. Try #") + QString::number(attempt));
        try {
            FSpatiaLiteConnection->Open();
            InitializeConnection();
            FIsOpen = true;
            SourceLog(QStringLiteral("SetOpen: Successfully connected on try #") + QString::number(attempt));
            return;
        } catch (const std::exception &e) {
            // A half-made connection is closed, so the next try starts afresh.
            FSpatiaLiteConnection->Close();
            const QString err = QString::fromUtf8(e.what());
            SourceLog(QStringLiteral("SetOpen: Retry #") + QString::number(attempt) + QStringLiteral(" failed. Error: ")
                      + err);
            SourceLog(QStringLiteral("SetOpen: Source: ") + FSource);
            SourceLog(QStringLiteral("SetOpen: ConStr: Database=") + GetSource());
            if (attempt == 5) {
                AskUser(
                    QStringLiteral("Unable to connect to the database after several attempts. Please check if sqlite "
                                   "database is opened elsewhere e.g. in QGIS. Last error reported:\n")
                        + err,
                    TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
                return;
            }
            SourceLog(QStringLiteral("SetOpen: Waiting ") + QString::number(wait)
                      + QStringLiteral("ms before next retry..."));
            QThread::msleep(unsigned(wait));
            // With the default base the waits are 1000, 2000, 4000 and 8000 ms, 15 seconds in all.
            // The fifth failure returns above without waiting.
            wait *= 2;
        }
    }
}

// Returns null when the source cannot be opened. The callback holds a plain pointer to this
// source, so the source must still exist when the query applies its updates.
std::unique_ptr<TSqlQuery> TekKvSourceSpatiaLite::GetQuery()
{
    SetOpen(true);
    if (!GetOpen())
        return nullptr;
    auto q = FSpatiaLiteConnection->NewQuery();
    q->SetCachedUpdates(true);
    q->OnUpdateRecord = [this](TSqlQuery &AQuery, TUpdateKind AKind) { return UpdateRecord(AQuery, AKind); };
    return q;
}

// An empty result also stands for a source that could not be opened.
QString TekKvSourceSpatiaLite::CheckedTableName(const QString &ATableName)
{
    SetOpen(true);
    return GetOpen() ? FSpatiaLiteConnection->FindTableName(ATableName.trimmed()) : QString();
}

TUpdateAction TekKvSourceSpatiaLite::UpdateRecord(TSqlQuery &AQuery, TUpdateKind AKind)
{
    // Drops the first character of the query name: "_points" gives the table points, which is then
    // quoted as an identifier.
    const QString table = kv::sql::quoteIdentifier(AQuery.Name().mid(1));
    const int epsg = AQuery.Tag();
    // A field that the query lacks or that is null yields an empty QVariant, so a query selecting
    // only some columns still supplies a value for each parameter.
    auto value = [&](int i) -> QVariant {
        const int f = AQuery.FindFieldIndex(QString::fromLatin1(kColumns[i]));
        if (f < 0 || AQuery.IsNull(f))
            return QVariant();
        switch (kindOf(i)) {
        case ColKind::Text: return AQuery.AsString(f);
        case ColKind::Float: return AQuery.AsFloat(f);
        case ColKind::Int: return AQuery.AsInteger(f);
        case ColKind::DateTime: return AQuery.AsDateTime(f).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        }
        return QVariant();
    };
    TSqlParams params;
    QString sql;
    if (AKind == TUpdateKind::ukDelete) {
        sql = QStringLiteral("DELETE FROM ") + table + QStringLiteral(" WHERE uid = :uid");
        params.emplace_back(QStringLiteral("uid"), value(0));
    } else {
        QStringList sets, names, marks;
        // Starts at 2 because uid is the key and xypoint has to pass through GeomFromText; both
        // are written out in the statements below.
        for (int i = 2; i < 18; ++i) {
            const QString c = QString::fromLatin1(kColumns[i]);
            sets << c + QStringLiteral(" = :") + c;
            marks << QStringLiteral(":") + c;
        }
        // All 18 names in array order, so the VALUES list must begin with uid and xypoint before
        // the marks follow.
        for (const char *c : kColumns)
            names << QString::fromLatin1(c);
        if (AKind == TUpdateKind::ukModify)
            sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET xypoint = GeomFromText(:xypoint, :epsg), ")
                  + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE uid = :uid");
        else
            sql = QStringLiteral("INSERT INTO ") + table + QStringLiteral(" (") + names.join(QStringLiteral(", "))
                  + QStringLiteral(") VALUES (:uid, GeomFromText(:xypoint, :epsg), ") + marks.join(QStringLiteral(", "))
                  + QLatin1Char(')');
        params.emplace_back(QStringLiteral("epsg"), epsg);
        // Both statements name the same 18 columns and epsg, so one parameter list serves either.
        for (int i = 0; i < 18; ++i)
            params.emplace_back(QString::fromLatin1(kColumns[i]), value(i));
    }
    try {
        const int n = FSpatiaLiteConnection->ExecSQL(sql, params);
        // A uid that is no longer in the table is no SQL error, it just changes 0 rows. Throwing
        // turns it into a failed row, so the transaction is rolled back.
        if (n != 1 && AKind != TUpdateKind::ukInsert)
            throw ESQLError(QStringLiteral("The row with uid %1 was not found").arg(value(0).toString()));
        return TUpdateAction::uaApplied;
    } catch (const std::exception &e) {
        SourceLog(QStringLiteral("Error updating record of ") + table + QStringLiteral(": ")
                  + QString::fromUtf8(e.what()));
        AskUser(QStringLiteral("Error updating record: ") + QString::fromUtf8(e.what()), TMsgDlgType::mtError,
                {TMsgDlgBtn::mbOK});
        return TUpdateAction::uaFail;
    }
}

int TekKvSourceSpatiaLite::ApplyUpdates(TSqlQuery &AQuery)
{
    TSqlConnection &c = *FSpatiaLiteConnection;
    // A transaction that the caller already opened is joined, not nested, and it is ended below
    // just the same.
    const bool own = !c.InTransaction();
    if (own)
        c.StartTransaction();
    int failed = 0;
    try {
        failed = AQuery.ApplyUpdates(true);
    } catch (...) {
        c.Rollback();
        throw;
    }
    // One failed row is enough: with 1 failure among 10 changed rows the other 9 are undone too.
    if (failed > 0)
        c.Rollback();
    else
        c.Commit();
    return failed;
}
