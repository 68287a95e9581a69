#include "kvSqlConnection.h"

#include "kvAccessSql.h"
#include "kvLog.h"

#include <QAtomicInt>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace {

QString errorText(const QSqlError &e)
{
    QString t = e.databaseText();
    if (t.isEmpty())
        t = e.driverText();
    else if (!e.driverText().isEmpty() && !t.contains(e.driverText()))
        t += QStringLiteral(" (") + e.driverText() + QLatin1Char(')');
    return t.isEmpty() ? e.text() : t;
}

TFieldType fieldTypeOf(const QSqlField &f)
{
    switch (f.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar: return TFieldType::ftInteger;
    case QMetaType::UInt: return TFieldType::ftLongWord;
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return TFieldType::ftLargeint;
    case QMetaType::Double:
    case QMetaType::Float: return TFieldType::ftFloat;
    case QMetaType::Bool: return TFieldType::ftBoolean;
    case QMetaType::QDate: return TFieldType::ftDate;
    case QMetaType::QTime: return TFieldType::ftTime;
    case QMetaType::QDateTime: return TFieldType::ftDateTime;
    case QMetaType::QByteArray: return TFieldType::ftBlob;
    default: return TFieldType::ftString;
    }
}

// SQLite reports a column's type by its declaration; refine it from the
// declared type text where Qt gives a plain text or number.
TFieldType sqliteDeclType(const QString &decl, TFieldType fallback)
{
    const QString d = decl.toUpper();
    if (d.isEmpty())
        return fallback;
    if (d.contains(QLatin1String("DATE")) || d.contains(QLatin1String("TIME")))
        return TFieldType::ftDateTime;
    if (d.contains(QLatin1String("BOOL")))
        return TFieldType::ftBoolean;
    if (d.contains(QLatin1String("INT")))
        return TFieldType::ftInteger;
    if (d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("FLOA")) || d.contains(QLatin1String("DOUB"))
        || d.contains(QLatin1String("NUMERIC")) || d.contains(QLatin1String("DECIMAL"))
        || d.contains(QLatin1String("MONEY")))
        return TFieldType::ftFloat;
    if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("TEXT")) || d.contains(QLatin1String("CLOB"))
        || d.contains(QLatin1String("GUID")))
        return TFieldType::ftString;
    if (d.contains(QLatin1String("BLOB")))
        return TFieldType::ftBlob;
    return fallback;
}

QAtomicInt g_connectionCounter;

} // namespace

// ================================================================ connection

TSqlConnection::TSqlConnection()
    : FConnectionName(QStringLiteral("kvsql_%1_%2")
                          .arg(g_connectionCounter.fetchAndAddRelaxed(1))
                          .arg(QUuid::createUuid().toString(QUuid::Id128).left(8)))
{
}

TSqlConnection::~TSqlConnection()
{
    Close();
}

void TSqlConnection::CloneSettings(const TSqlConnection &AOther)
{
    FDriverName = AOther.FDriverName;
    FDatabaseName = AOther.FDatabaseName;
    FHostName = AOther.FHostName;
    FPort = AOther.FPort;
    FUserName = AOther.FUserName;
    FPassword = AOther.FPassword;
    FConnectOptions = AOther.FConnectOptions;
    FConnectTimeout = AOther.FConnectTimeout;
    FReadOnly = AOther.FReadOnly;
    FAccessSQL = AOther.FAccessSQL;
    AfterConnect = AOther.AfterConnect;
    OfferedTables = AOther.OfferedTables;
    LoadOfferedTable = AOther.LoadOfferedTable;
}

QSqlDatabase TSqlConnection::Database() const
{
    return QSqlDatabase::database(FConnectionName, false);
}

bool TSqlConnection::Connected() const
{
    return QSqlDatabase::contains(FConnectionName) && Database().isOpen();
}

sqlite3 *TSqlConnection::SqliteHandle() const
{
    if (!Connected() || FDriverName != QLatin1String("QSQLITE"))
        return nullptr;
    const QVariant v = Database().driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.data());
}

void TSqlConnection::Open()
{
    if (Connected())
        return;
    if (!QSqlDatabase::isDriverAvailable(FDriverName))
        throw ESQLError(QStringLiteral("The database driver %1 is not installed").arg(FDriverName));
    {
        QSqlDatabase db = QSqlDatabase::contains(FConnectionName)
                              ? QSqlDatabase::database(FConnectionName, false)
                              : QSqlDatabase::addDatabase(FDriverName, FConnectionName);
        db.setDatabaseName(FDatabaseName);
        db.setHostName(FHostName);
        if (FPort > 0)
            db.setPort(FPort);
        db.setUserName(FUserName);
        db.setPassword(FPassword);
        QStringList opts;
        const int secs = FConnectTimeout > 0 ? qMax(1, (FConnectTimeout + 999) / 1000) : 0;
        if (FDriverName == QLatin1String("QSQLITE")) {
            if (FReadOnly)
                opts << QStringLiteral("QSQLITE_OPEN_READONLY");
            opts << QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(FConnectTimeout > 0 ? FConnectTimeout : 5000);
        } else if (FDriverName == QLatin1String("QPSQL")) {
            if (secs > 0)
                opts << QStringLiteral("connect_timeout=%1").arg(secs);
        } else if (FDriverName == QLatin1String("QODBC")) {
            if (secs > 0)
                opts << QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(secs);
            if (FReadOnly)
                opts << QStringLiteral("SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY");
        }
        if (!FConnectOptions.isEmpty())
            opts << FConnectOptions;
        db.setConnectOptions(opts.join(QLatin1Char(';')));
        if (!db.open()) {
            const QString msg = errorText(db.lastError());
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(FConnectionName);
            throw ESQLError(msg.isEmpty() ? QStringLiteral("Unable to connect") : msg);
        }
    }
    try {
        if (FDriverName == QLatin1String("QSQLITE")) {
            sqlite3_busy_timeout(SqliteHandle(), FConnectTimeout > 0 ? FConnectTimeout : 5000);
            if (FAccessSQL)
                kv::access::RegisterAccessFunctions(SqliteHandle());
        }
        if (FDriverName == QLatin1String("QPSQL") && FReadOnly)
            ExecSQL(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION READ ONLY"));
        if (AfterConnect)
            AfterConnect(*this);
    } catch (...) {
        Close();
        throw;
    }
}

void TSqlConnection::Close()
{
    if (!QSqlDatabase::contains(FConnectionName))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(FConnectionName, false);
        if (FInTransaction && db.isOpen())
            db.rollback();
        FInTransaction = false;
        db.close();
    }
    QSqlDatabase::removeDatabase(FConnectionName);
}

void TSqlConnection::StartTransaction()
{
    if (!Connected())
        Open();
    if (FInTransaction)
        throw ESQLError(QStringLiteral("A transaction is already active"));
    QSqlDatabase db = Database();
    if (!db.transaction())
        throw ESQLError(errorText(db.lastError()));
    FInTransaction = true;
}

void TSqlConnection::Commit()
{
    QSqlDatabase db = Database();
    if (!FInTransaction)
        return;
    FInTransaction = false;
    if (!db.commit())
        throw ESQLError(errorText(db.lastError()));
}

void TSqlConnection::Rollback()
{
    if (!FInTransaction)
        return;
    FInTransaction = false;
    QSqlDatabase db = Database();
    db.rollback();
}

QString TSqlConnection::PrepareSQLText(const QString &ASQL) const
{
    return FAccessSQL ? kv::access::RewriteAccessSQL(ASQL) : ASQL;
}

int TSqlConnection::ExecSQL(const QString &ASQL, const TSqlParams &AParams)
{
    TSqlQuery q(this);
    q.SQL() << ASQL;
    q.Params() = AParams;
    return q.ExecSQL();
}

std::unique_ptr<TSqlQuery> TSqlConnection::NewQuery()
{
    return std::make_unique<TSqlQuery>(this);
}

std::unique_ptr<TSqlQuery> TSqlConnection::OpenQuery(const QString &ASQL, const TSqlParams &AParams)
{
    auto q = NewQuery();
    q->SQL() << ASQL;
    q->Params() = AParams;
    q->Open();
    return q;
}

QStringList TSqlConnection::GetTableNames() const
{
    if (!Connected())
        return {};
    // Views are read as tables are.
    QStringList names = Database().tables(QSql::Tables) + Database().tables(QSql::Views);
    if (FDriverName == QLatin1String("QSQLITE"))
        names.removeIf([](const QString &n) { return n.startsWith(QLatin1String("sqlite_")); });
    if (OfferedTables)
        for (const QString &t : OfferedTables())
            if (!names.contains(t, Qt::CaseInsensitive))
                names << t;
    return names;
}

bool TSqlConnection::LoadOfferedTableNamed(const QString &ATableName)
{
    if (!OfferedTables || !LoadOfferedTable || !Connected())
        return false;
    const QStringList held = Database().tables(QSql::Tables) + Database().tables(QSql::Views);
    if (held.contains(ATableName, Qt::CaseInsensitive))
        return false;
    const QStringList offered = OfferedTables();
    QString name;
    for (const QString &t : offered)
        if (t == ATableName)
            name = t;
    for (const QString &t : offered)
        if (name.isEmpty() && t.compare(ATableName, Qt::CaseInsensitive) == 0)
            name = t;
    if (name.isEmpty())
        return false;
    LoadOfferedTable(*this, name);
    return true;
}

QStringList TSqlConnection::GetFieldNames(const QString &ATableName) const
{
    const QString t = FindTableName(ATableName);
    if (t.isEmpty())
        return {};
    // An offered table is made before its columns are read (the catalogue
    // answers as if it had always been there).
    const_cast<TSqlConnection *>(this)->LoadOfferedTableNamed(t);
    QStringList names;
    if (FDriverName == QLatin1String("QSQLITE")) {
        // The table name as one value: Qt's own lookup would read a dot in
        // the name ("wells.csv") as a schema separator.
        QSqlQuery q(Database());
        q.prepare(QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"));
        q.addBindValue(t);
        if (q.exec())
            while (q.next())
                names << q.value(0).toString();
        return names;
    }
    const QSqlRecord rec = Database().record(t);
    for (int i = 0; i < rec.count(); ++i)
        names << rec.fieldName(i);
    return names;
}

QString TSqlConnection::FindTableName(const QString &ATableName) const
{
    const QStringList names = GetTableNames();
    for (const QString &n : names)
        if (n == ATableName)
            return n;
    for (const QString &n : names)
        if (n.compare(ATableName, Qt::CaseInsensitive) == 0)
            return n;
    return {};
}

QString TSqlConnection::FindFieldName(const QString &ATableName, const QString &AFieldName) const
{
    for (const QString &f : GetFieldNames(ATableName))
        if (f.compare(AFieldName, Qt::CaseInsensitive) == 0)
            return f;
    return {};
}

// ================================================================ query

void TSqlQuery::ParamByName(const QString &AName, const QVariant &AValue)
{
    QString n = AName.startsWith(QLatin1Char(':')) ? AName.mid(1) : AName;
    for (auto &p : FParams)
        if (p.first == n) {
            p.second = AValue;
            return;
        }
    FParams.emplace_back(n, AValue);
}

namespace {
// The table an SQLite "no such table" error names; empty for other errors.
QString missingTableOf(const QSqlError &AError)
{
    static const QLatin1String prefix("no such table: ");
    const QString t = AError.databaseText().trimmed();
    return t.startsWith(prefix) ? t.mid(prefix.size()) : QString();
}

void runStatement(TSqlConnection *conn, QSqlQuery &q, const QString &text, const TSqlParams &params)
{
    // A server runs what it is sent as a batch: only one statement goes to it.
    if (conn->DriverName() != QLatin1String("QSQLITE")
        && !kv::sql::isAtMostOneStatementForDriver(text, conn->DriverName()))
        throw ESQLError(QStringLiteral("Only one statement can be sent to the database at a time.\nSQL: ") + text);
    // A statement that names an offered table not made yet makes it and runs
    // again (once per table it names).
    for (int attempt = 0;; ++attempt) {
        bool ok;
        if (params.empty()) {
            ok = q.exec(text);
        } else {
            ok = q.prepare(text);
            if (ok) {
                for (const auto &p : params) {
                    const QString ph = QLatin1Char(':') + p.first;
                    // Bind only placeholders the text uses (a statement may leave some out).
                    if (text.contains(ph))
                        q.bindValue(ph, p.second);
                }
                ok = q.exec();
            }
        }
        if (ok)
            return;
        const QSqlError error = q.lastError();
        const QString missing = missingTableOf(error);
        if (attempt < 32 && !missing.isEmpty() && conn->OfferedTables) {
            if (conn->LoadOfferedTableNamed(missing))
                continue;
            if (missing.startsWith(QLatin1String("main.")) && conn->LoadOfferedTableNamed(missing.mid(5)))
                continue;
        }
        throw ESQLError(errorText(error) + QStringLiteral("\nSQL: ") + text);
    }
}
} // namespace

namespace {

// The field type of an SQLite column as the Qt driver reports it: by its
// declared type, or, for an expression, by the type of its first value; then
// refined from the declaration as every SQLite read does.
TFieldType sqliteColumnType(const char *ADecl, int AFirstType)
{
    const QString decl = QString::fromUtf8(ADecl ? ADecl : "");
    if (decl.isEmpty()) {
        switch (AFirstType) {
        case SQLITE_INTEGER: return TFieldType::ftInteger;
        case SQLITE_FLOAT: return TFieldType::ftFloat;
        case SQLITE_BLOB: return TFieldType::ftBlob;
        default: return TFieldType::ftString;
        }
    }
    return sqliteDeclType(decl, TFieldType::ftString);
}

// Texts of a read put into the query's pool once each: a text equal to the
// one before it in its column, or (in columns whose texts repeat) to any
// text seen before, takes the pooled string; only new texts make a string.
class TTextPool
{
public:
    TTextPool(std::vector<QString> &ATexts, int AFields) : FTexts(ATexts), FColumns(size_t(AFields)) {}

    std::uint32_t Add(int AColumn, const char *AText, int ABytes)
    {
        TColumn &c = FColumns[size_t(AColumn)];
        if (c.Last != kNone && sameAs(c.Last, AText, ABytes))
            return c.Last;
        std::uint32_t index = kNone;
        if (c.Indexed) {
            const std::uint64_t h = hashOf(AText, ABytes);
            if (FSlots.empty())
                FSlots.assign(1024, kNone);
            size_t mask = FSlots.size() - 1, i = size_t(h) & mask;
            for (; FSlots[i] != kNone; i = (i + 1) & mask)
                if (sameAs(FSlots[i], AText, ABytes)) {
                    index = FSlots[i];
                    ++c.Hits;
                    break;
                }
            ++c.Lookups;
            if (index == kNone) {
                index = newText(AText, ABytes);
                FSlots[i] = index;
                if (++FUsed * 2 > FSlots.size())
                    grow();
            }
            // Texts that hardly repeat (keys, names) are not looked up.
            if (c.Lookups == 4096 && c.Hits * 8 < c.Lookups)
                c.Indexed = false;
        } else {
            index = newText(AText, ABytes);
        }
        c.Last = index;
        return index;
    }

private:
    static constexpr std::uint32_t kNone = 0xffffffffu;
    struct TColumn
    {
        std::uint32_t Last = kNone;
        bool Indexed = true;
        std::uint32_t Lookups = 0, Hits = 0;
    };
    static std::uint64_t hashOf(const char *AText, int ABytes)
    {
        std::uint64_t h = 1469598103934665603ull;
        for (int i = 0; i < ABytes; ++i)
            h = (h ^ std::uint8_t(AText[i])) * 1099511628211ull;
        return h ^ (h >> 29);
    }
    bool sameAs(std::uint32_t AIndex, const char *AText, int ABytes) const
    {
        const size_t from = FEnds[AIndex] - size_t(ABytes);
        return FEnds[AIndex] - (AIndex ? FEnds[AIndex - 1] : 0) == size_t(ABytes)
               && (ABytes == 0 || std::memcmp(FBytes.data() + from, AText, size_t(ABytes)) == 0);
    }
    std::uint32_t newText(const char *AText, int ABytes)
    {
        FBytes.append(AText, size_t(ABytes));
        FEnds.push_back(FBytes.size());
        FTexts.push_back(QString::fromUtf8(AText, ABytes));
        return std::uint32_t(FTexts.size() - 1);
    }
    void grow()
    {
        std::vector<std::uint32_t> table(FSlots.size() * 2, kNone);
        const size_t mask = table.size() - 1;
        for (std::uint32_t index : FSlots) {
            if (index == kNone)
                continue;
            const size_t from = index ? FEnds[index - 1] : 0;
            size_t i = size_t(hashOf(FBytes.data() + from, int(FEnds[index] - from))) & mask;
            while (table[i] != kNone)
                i = (i + 1) & mask;
            table[i] = index;
        }
        FSlots.swap(table);
    }

    std::vector<QString> &FTexts;
    std::vector<TColumn> FColumns;
    std::string FBytes;        // the UTF-8 of every pooled text, one after the other
    std::vector<size_t> FEnds; // end of each text in FBytes
    std::vector<std::uint32_t> FSlots;
    size_t FUsed = 0;
};

int digitsAt(const QChar *AText, int AFrom, int ACount)
{
    int v = 0;
    for (int i = AFrom; i < AFrom + ACount; ++i) {
        const char16_t c = AText[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + int(c - u'0');
    }
    return v;
}

// The date and time of day of date-time text in the forms SQLite keeps
// ("yyyy-MM-dd HH:mm:ss", and "yyyy-MM-dd" as DATE columns hold it: its
// midnight), read straight from the digits; false for any other text.
bool sqliteTextDateParts(const QString &AText, QDate &ADate, QTime &ATime)
{
    const QChar *c = AText.constData();
    if (AText.size() == 19 && c[4] == u'-' && c[7] == u'-' && c[10] == u' ' && c[13] == u':' && c[16] == u':') {
        const int y = digitsAt(c, 0, 4), mo = digitsAt(c, 5, 2), d = digitsAt(c, 8, 2), h = digitsAt(c, 11, 2),
                  mi = digitsAt(c, 14, 2), s = digitsAt(c, 17, 2);
        if (y >= 0 && mo >= 0 && d >= 0 && h >= 0 && mi >= 0 && s >= 0) {
            ADate = QDate(y, mo, d);
            ATime = QTime(h, mi, s);
            return ADate.isValid() && ATime.isValid();
        }
    }
    if (AText.size() == 10 && c[4] == u'-' && c[7] == u'-') {
        const int y = digitsAt(c, 0, 4), mo = digitsAt(c, 5, 2), d = digitsAt(c, 8, 2);
        if (y >= 0 && mo >= 0 && d >= 0) {
            ADate = QDate(y, mo, d);
            ATime = QTime(0, 0);
            return ADate.isValid();
        }
    }
    return false;
}

// Date-time text as SQLite keeps it ("yyyy-MM-dd HH:mm:ss", else ISO 8601):
// the local date-time it names; invalid when it names none.
QDateTime sqliteTextDateTime(const QString &AText)
{
    // The common forms read straight from their digits (the date-time made
    // is the one the format and ISO parsers make).
    QDate date;
    QTime time;
    if (sqliteTextDateParts(AText, date, time)) {
        QDateTime dt(date, time);
        if (dt.isValid())
            return dt;
    }
    QDateTime dt = QDateTime::fromString(AText, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid())
        dt = QDateTime::fromString(AText, Qt::ISODate);
    return dt;
}

// The values of the row an SQLite statement is on, appended to the read
// cells: numbers as they are, texts pooled, blobs kept. A full and a
// streamed read take every row this way. An INTEGER column with a value
// beyond 32 bits becomes ftLargeint in ATypes. Each column's value is taken
// once and read from there: every column call of the interface looks the
// column up and checks the connection again, which the streamed read pays
// for on each of its millions of cells.
template <class TCells, class TPool>
void readSqliteRow(sqlite3_stmt *stmt, std::vector<TFieldType> &types, TCells &ACells, TPool &texts)
{
    const int nf = ACells.Fields;
    const auto [cells, kinds] = ACells.AppendRow();
    for (int i = 0; i < nf; ++i) {
        sqlite3_value *value = sqlite3_column_value(stmt, i);
        // Date-time text stays text until it is read (readRowValue):
        // turning it into a local date-time costs a time-zone lookup.
        switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER: {
            const qint64 x = sqlite3_value_int64(value);
            cells[i] = std::uint64_t(x);
            kinds[i] = TCells::kLarge;
            if (types[size_t(i)] == TFieldType::ftInteger) {
                if (x >= INT_MIN && x <= INT_MAX)
                    kinds[i] = TCells::kInt;
                else
                    types[size_t(i)] = TFieldType::ftLargeint;
            }
            break;
        }
        case SQLITE_FLOAT: {
            const double x = sqlite3_value_double(value);
            std::memcpy(&cells[i], &x, sizeof x);
            kinds[i] = TCells::kDouble;
            break;
        }
        case SQLITE_NULL:
            cells[i] = 0;
            kinds[i] = TCells::kNull;
            break;
        case SQLITE_BLOB: {
            const char *data = static_cast<const char *>(sqlite3_value_blob(value));
            ACells.Blobs.emplace_back(data, sqlite3_value_bytes(value));
            cells[i] = ACells.Blobs.size() - 1;
            kinds[i] = TCells::kBlob;
            break;
        }
        default: {
            const char *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
            cells[i] = texts.Add(i, text, sqlite3_value_bytes(value));
            kinds[i] = TCells::kText;
            break;
        }
        }
    }
}

// The statement of the text on an SQLite connection; null when SQLite does
// not take the text as one statement.
sqlite3_stmt *prepareOneStatement(sqlite3 *db, const QString &AText)
{
    const QByteArray sql = AText.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, &tail) != SQLITE_OK || !stmt
        || (tail && !QByteArray(tail).trimmed().isEmpty())) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    return stmt;
}

// The fields of a statement that has taken its first step (rc): named as
// the driver names them, typed by declaration or by the first value.
TFieldDefs sqliteFieldDefs(sqlite3_stmt *stmt, int rc)
{
    TFieldDefs defs;
    for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        TFieldDef d;
        d.Name = QString::fromUtf8(sqlite3_column_name(stmt, i)).remove(QLatin1Char('"'));
        d.DataType = sqliteColumnType(sqlite3_column_decltype(stmt, i),
                                      rc == SQLITE_ROW ? sqlite3_column_type(stmt, i) : SQLITE_NULL);
        defs.push_back(d);
    }
    return defs;
}

} // namespace

bool TSqlQuery::OpenSqliteDirect(const QString &AText)
{
    // Statements with parameters, and any statement SQLite does not take as
    // one, go the driver's way (its binding rules, its messages, the offered
    // tables it makes on demand).
    if (!FParams.empty())
        return false;
    sqlite3 *db = FConnection->SqliteHandle();
    if (!db)
        return false;
    sqlite3_stmt *stmt = prepareOneStatement(db, AText);
    if (!stmt)
        return false;
    struct TFinalize
    {
        sqlite3_stmt *S;
        ~TFinalize() { sqlite3_finalize(S); }
    } finalize{stmt};
    const int nf = sqlite3_column_count(stmt);
    int rc = sqlite3_step(stmt);
    FFieldDefs = sqliteFieldDefs(stmt, rc);
    FRead.Fields = nf;
    TTextPool texts(FRead.Texts, nf);
    std::vector<TFieldType> types(FFieldDefs.size());
    for (int i = 0; i < nf; ++i)
        types[size_t(i)] = FFieldDefs[size_t(i)].DataType;
    for (; rc == SQLITE_ROW; rc = sqlite3_step(stmt))
        readSqliteRow(stmt, types, FRead, texts);
    for (int i = 0; i < nf; ++i)
        FFieldDefs[size_t(i)].DataType = types[size_t(i)];
    if (rc != SQLITE_DONE) {
        const QString message = QString::fromUtf8(sqlite3_errmsg(db));
        FRead.Clear();
        FFieldDefs.clear();
        throw ESQLError(message + QStringLiteral("\nSQL: ") + AText);
    }
    return true;
}

// ---------------------------------------------------------------- streamed reads

struct TSqlQuery::TStream
{
    // Blocks read ahead of the cursor at most: 6.5 million values (about
    // 60 MB of cells; 650,000 rows of ten values, what SQLite reads in the
    // second a caller may take for other statements before it goes through
    // the rows, such as the rock symbols and the extent of a large well read).
    size_t Ahead = 8;
    sqlite3 *Db = nullptr; // the read's own read-only connection
    sqlite3_stmt *Stmt = nullptr;
    QString Text; // the statement, for messages
    int Fields = 0;
    std::vector<TFieldType> Types;
    std::mutex Lock;
    std::condition_variable Ready; // a block was read, or the read ended
    std::condition_variable Room;  // the cursor took a block, or the read stops
    std::deque<TReadCells> Blocks;
    bool Done = false;
    QString Error; // of the step that ended the read
    std::atomic<bool> Stop{false};
    std::atomic<qint64> RowsRead{0};
    std::thread Worker;
    // Set when the worker takes the first step: the fields that step gives,
    // ready once FieldsReady is set (under Lock).
    bool FirstStep = false;
    bool FieldsReady = false;
    TFieldDefs Defs;

    // The error of the step that ended the read, with its statement.
    [[noreturn]] void RaiseError() const { throw ESQLError(Error + QStringLiteral("\nSQL: ") + Text); }

    ~TStream()
    {
        {
            std::lock_guard<std::mutex> l(Lock);
            Stop = true;
        }
        Room.notify_all();
        if (Db)
            sqlite3_interrupt(Db);
        if (Worker.joinable())
            Worker.join();
        sqlite3_finalize(Stmt);
        sqlite3_close(Db);
    }

    // Hands a full block to the cursor, waiting while enough are ahead of
    // it; false when the read is to stop.
    bool Hand(TReadCells &ABlock)
    {
        std::unique_lock<std::mutex> l(Lock);
        Room.wait(l, [&] { return Stop || Blocks.size() < Ahead; });
        if (Stop)
            return false;
        Blocks.push_back(std::move(ABlock));
        Ready.notify_one();
        return true;
    }

    void Finish(const QString &AError)
    {
        std::lock_guard<std::mutex> l(Lock);
        Done = true;
        Error = AError;
        Ready.notify_all();
    }

    // The rows read into the block not handed yet, and their texts.
    TReadCells Current;
    std::optional<TTextPool> CurrentTexts;
    // Set while the cursor has waited a while for rows: the rows read so
    // far are handed at once (a slow step does not hold back those before it).
    std::atomic<bool> Waiting{false};

    void NewBlock()
    {
        Current = TReadCells();
        Current.Fields = Fields;
        CurrentTexts.emplace(Current.Texts, Fields);
    }

    // Hands the rows read so far to a waiting cursor (it waits on an empty
    // queue: no room is needed).
    void HandEarly()
    {
        if (Current.Rows == 0)
            return;
        {
            std::lock_guard<std::mutex> l(Lock);
            Blocks.push_back(std::move(Current));
            Waiting = false;
            Ready.notify_one();
        }
        NewBlock();
    }

    // SQLite calls this now and then while a step runs: a stopped read ends
    // the step, a waiting cursor gets the rows read before it.
    static int Progress(void *AStream)
    {
        auto *s = static_cast<TStream *>(AStream);
        if (s->Stop)
            return 1;
        if (s->Waiting.load(std::memory_order_relaxed))
            s->HandEarly();
        return 0;
    }

    // The worker: reads from the row the statement is on to the end.
    void Run()
    {
        try {
            constexpr qint64 blockRows = qint64(1) << TReadCells::BlockShift;
            NewBlock();
            sqlite3_progress_handler(Db, 1000, &TStream::Progress, this);
            int rc = SQLITE_ROW;
            if (FirstStep) {
#ifdef __linux__
                // A read for later yields the processor to the work the
                // caller waits for now (a thread's own nice value).
                if (setpriority(PRIO_PROCESS, id_t(gettid()), 10) != 0)
                    LogCaught(QStringLiteral("TSqlQuery"), QStringLiteral("streamed read: priority not lowered"));
#endif
                // The field types as a full read gives them (the
                // declaration, or the first value).
                rc = sqlite3_step(Stmt);
                if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
                    TFieldDefs defs = sqliteFieldDefs(Stmt, rc);
                    Types.clear();
                    for (const TFieldDef &d : defs)
                        Types.push_back(d.DataType);
                    std::lock_guard<std::mutex> l(Lock);
                    Defs = std::move(defs);
                    FieldsReady = true;
                    Ready.notify_all();
                }
            }
            while (rc == SQLITE_ROW) {
                if (Current.Rows == blockRows) {
                    if (!Hand(Current))
                        return;
                    NewBlock();
                }
                readSqliteRow(Stmt, Types, Current, *CurrentTexts);
                RowsRead.fetch_add(1, std::memory_order_relaxed);
                if (Stop)
                    return;
                if (Waiting.load(std::memory_order_relaxed))
                    HandEarly();
                rc = sqlite3_step(Stmt);
            }
            const QString error = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(Db));
            if (Current.Rows > 0 && !Hand(Current))
                return;
            Finish(error);
        } catch (const std::exception &e) {
            LogCaught(QStringLiteral("TSqlQuery"), QStringLiteral("streamed read: ") + QString::fromUtf8(e.what()));
            Finish(QString::fromUtf8(e.what()));
        }
    }
};

TSqlQuery::TSqlQuery(TSqlConnection *AConnection) : FConnection(AConnection) {}

TSqlQuery::~TSqlQuery()
{
    FStream.reset();
    if (OnDestroy)
        OnDestroy();
}

bool TSqlQuery::OpenSqliteStream(const QString &AText)
{
    // The rows are read on a connection of their own (a Qt connection
    // belongs to its thread): only a file's committed tables are seen the
    // same there, and SQLite must allow connections on other threads.
    if (!FParams.empty() || sqlite3_threadsafe() == 0 || FConnection->InTransaction() || FConnection->AfterConnect)
        return false;
    sqlite3 *db = FConnection->SqliteHandle();
    if (!db)
        return false;
    const char *file = sqlite3_db_filename(db, "main");
    if (!file || !*file)
        return false;
    auto stream = std::make_unique<TStream>();
    if (sqlite3_open_v2(file, &stream->Db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        return false;
    sqlite3_busy_timeout(stream->Db, FConnection->ConnectTimeout() > 0 ? FConnection->ConnectTimeout() : 5000);
    if (FConnection->AccessSQL())
        kv::access::RegisterAccessFunctions(stream->Db);
    stream->Stmt = prepareOneStatement(stream->Db, AText);
    if (!stream->Stmt)
        return false;
    stream->Text = AText;
    stream->Fields = sqlite3_column_count(stream->Stmt);
    stream->Ahead =
        std::max<size_t>(8, size_t(6553600 >> TReadCells::BlockShift) / size_t(std::max(1, stream->Fields)));
    FRead.Clear();
    FRead.Fields = stream->Fields;
    FStreamBase = 0;
    if (FFirstStepAhead) {
        // The first step on the thread: the fields come with it.
        FFieldDefs.clear();
        FFieldsPending = true;
        stream->FirstStep = true;
        stream->Worker = std::thread([s = stream.get()] { s->Run(); });
        FStream = std::move(stream);
        return true;
    }
    // The first step here: the field types are those a full read gives
    // (the declaration, or the first value). A first step that fails leaves
    // the statement to the full read and its message.
    const int rc = sqlite3_step(stream->Stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return false;
    FFieldDefs = sqliteFieldDefs(stream->Stmt, rc);
    for (const TFieldDef &d : FFieldDefs)
        stream->Types.push_back(d.DataType);
    if (rc == SQLITE_ROW)
        stream->Worker = std::thread([s = stream.get()] { s->Run(); });
    else
        stream->Done = true;
    FStream = std::move(stream);
    return true;
}

bool TSqlQuery::Streaming() const
{
    return FStream != nullptr;
}

void TSqlQuery::takeStreamFields() const
{
    if (!FStream) {
        FFieldsPending = false;
        return;
    }
    std::unique_lock<std::mutex> l(FStream->Lock);
    FStream->Ready.wait(l, [&] { return FStream->FieldsReady || FStream->Done; });
    if (!FStream->FieldsReady)
        FStream->RaiseError();
    FFieldDefs = FStream->Defs;
    FFieldsPending = false;
}

void TSqlQuery::WaitForReadAhead()
{
    if (!FStream)
        return;
    if (FFieldsPending)
        takeStreamFields();
    std::unique_lock<std::mutex> l(FStream->Lock);
    FStream->Ready.wait(l, [&] { return FStream->Done || FStream->Blocks.size() >= FStream->Ahead; });
    if (FStream->Done && !FStream->Error.isEmpty())
        FStream->RaiseError();
}

bool TSqlQuery::streamHolds(qint64 ARow) const
{
    if (FFieldsPending)
        takeStreamFields();
    while (ARow >= FStreamBase + FRead.Rows) {
        TReadCells next;
        {
            std::unique_lock<std::mutex> l(FStream->Lock);
            const auto arrived = [&] { return !FStream->Blocks.empty() || FStream->Done; };
            // A full block comes within milliseconds while SQLite reads at
            // speed; a cursor that waits longer takes the rows read so far.
            if (!FStream->Ready.wait_for(l, std::chrono::milliseconds(20), arrived)) {
                FStream->Waiting = true;
                FStream->Ready.wait(l, arrived);
            }
            FStream->Waiting = false;
            if (FStream->Blocks.empty()) {
                if (!FStream->Error.isEmpty())
                    FStream->RaiseError();
                return false;
            }
            next = std::move(FStream->Blocks.front());
            FStream->Blocks.pop_front();
        }
        FStream->Room.notify_one();
        FStreamBase += FRead.Rows;
        FRead = std::move(next); // the block passed is freed
    }
    return ARow >= FStreamBase;
}

void TSqlQuery::checkBackward(qint64 ARow) const
{
    if (FStream && ARow < FStreamBase)
        throw EDatabaseError(QStringLiteral("A forward-only query cannot go back to a row it has passed"));
}

qint64 TSqlQuery::RecordCount() const
{
    return FStream ? FStream->RowsRead.load(std::memory_order_relaxed) : rowCount();
}

void TSqlQuery::First()
{
    checkBackward(0);
    FRecNo = 0;
}

qint64 TSqlQuery::RecNo() const
{
    if (FStream)
        return Eof() ? FRecNo - 1 : FRecNo;
    return rowCount() == 0 ? -1 : (Eof() ? rowCount() - 1 : FRecNo);
}

void TSqlQuery::Last()
{
    if (FStream) {
        while (streamHolds(FRecNo + 1))
            ++FRecNo;
        return;
    }
    FRecNo = rowCount() == 0 ? 0 : rowCount() - 1;
}

void TSqlQuery::Prior()
{
    if (FRecNo > 0) {
        checkBackward(FRecNo - 1);
        --FRecNo;
    }
}

void TSqlQuery::Open()
{
    Close();
    if (!FConnection->Connected())
        FConnection->Open();
    const QString text = FConnection->PrepareSQLText(FSQL.join(QLatin1Char('\n')));
    // SQLite reads go straight to its interface: the driver's row cache and
    // value copies would double the time of a large read.
    if (FConnection->DriverName() == QLatin1String("QSQLITE")
        && ((FUnidirectional && OpenSqliteStream(text)) || OpenSqliteDirect(text))) {
        FActive = true;
        FRecNo = 0;
        FState = TDataSetState::dsBrowse;
        return;
    }
    QSqlQuery q(FConnection->Database());
    q.setForwardOnly(true);
    runStatement(FConnection, q, text, FParams);
    const QSqlRecord rec = q.record();
    FFieldDefs.clear();
    for (int i = 0; i < rec.count(); ++i) {
        TFieldDef d;
        d.Name = rec.fieldName(i);
        d.DataType = fieldTypeOf(rec.field(i));
        FFieldDefs.push_back(d);
    }
    // SQLite columns are typed by their declaration: ask the catalogue of the
    // statement for it (QSQLITE gives the types of the first row only).
    if (FConnection->DriverName() == QLatin1String("QSQLITE")) {
        const QVariant h = q.result() ? q.result()->handle() : QVariant();
        if (h.isValid() && qstrcmp(h.typeName(), "sqlite3_stmt*") == 0) {
            sqlite3_stmt *stmt = *static_cast<sqlite3_stmt *const *>(h.data());
            for (int i = 0; i < int(FFieldDefs.size()) && stmt; ++i) {
                const char *decl = sqlite3_column_decltype(stmt, i);
                FFieldDefs[size_t(i)].DataType =
                    sqliteDeclType(QString::fromUtf8(decl ? decl : ""), FFieldDefs[size_t(i)].DataType);
            }
        }
    }
    const int nf = int(FFieldDefs.size());
    FRead.Fields = nf;
    std::vector<qint64> lastText(FFieldDefs.size(), qint64(-1));
    while (q.next()) {
        const auto [cells, kinds] = FRead.AppendRow();
        for (int i = 0; i < nf; ++i) {
            QVariant v = q.value(i);
            cells[i] = 0;
            if (v.isNull()) {
                kinds[i] = TReadCells::kNull;
                continue;
            }
            switch (v.typeId()) {
            case QMetaType::LongLong: {
                const qint64 x = v.toLongLong();
                cells[i] = std::uint64_t(x);
                kinds[i] = TReadCells::kLarge;
                if (FFieldDefs[size_t(i)].DataType == TFieldType::ftInteger) {
                    if (x >= INT_MIN && x <= INT_MAX)
                        kinds[i] = TReadCells::kInt;
                    else
                        FFieldDefs[size_t(i)].DataType = TFieldType::ftLargeint;
                }
                break;
            }
            case QMetaType::Int:
                cells[i] = std::uint64_t(qint64(v.toInt()));
                kinds[i] = TReadCells::kInt;
                break;
            case QMetaType::Double: {
                const double x = v.toDouble();
                std::memcpy(&cells[i], &x, sizeof x);
                kinds[i] = TReadCells::kDouble;
                break;
            }
            case QMetaType::QString: {
                // The same text as the row before shares its string.
                qint64 &last = lastText[size_t(i)];
                if (last < 0 || FRead.Texts[size_t(last)] != *static_cast<const QString *>(v.constData())) {
                    FRead.Texts.push_back(v.toString());
                    last = qint64(FRead.Texts.size()) - 1;
                }
                cells[i] = std::uint64_t(last);
                kinds[i] = TReadCells::kText;
                break;
            }
            case QMetaType::QByteArray:
                FRead.Blobs.push_back(v.toByteArray());
                cells[i] = FRead.Blobs.size() - 1;
                kinds[i] = TReadCells::kBlob;
                break;
            default:
                FRead.Others.push_back(std::move(v));
                cells[i] = FRead.Others.size() - 1;
                kinds[i] = TReadCells::kOther;
                break;
            }
        }
    }
    // A read that stopped on an error is not a shorter result.
    if (q.lastError().isValid()) {
        const QString message = errorText(q.lastError());
        FRead.Clear();
        FFieldDefs.clear();
        throw ESQLError(message + QStringLiteral("\nSQL: ") + text);
    }
    FActive = true;
    FRecNo = 0;
    FState = TDataSetState::dsBrowse;
}

void TSqlQuery::Close()
{
    FStream.reset();
    FFieldsPending = false;
    FStreamBase = 0;
    FActive = false;
    FRead.Clear();
    FEdited = false;
    FRows.clear();
    FDeleted.clear();
    FFieldDefs.clear();
    FRecNo = 0;
    FState = TDataSetState::dsBrowse;
}

int TSqlQuery::ExecSQL()
{
    if (!FConnection->Connected())
        FConnection->Open();
    const QString text = FConnection->PrepareSQLText(FSQL.join(QLatin1Char('\n')));
    QSqlQuery q(FConnection->Database());
    runStatement(FConnection, q, text, FParams);
    FRowsAffected = q.numRowsAffected();
    return FRowsAffected;
}

void TSqlQuery::SetRecNo(qint64 ARecNo)
{
    if (FStream) {
        checkBackward(ARecNo);
        FRecNo = std::max<qint64>(0, ARecNo);
        return;
    }
    FRecNo = qBound<qint64>(0, ARecNo, rowCount());
}

void TSqlQuery::TReadCells::Clear()
{
    Fields = 0;
    Rows = 0;
    Blocks.clear();
    Texts.clear();
    Blobs.clear();
    Others.clear();
    TextDates.clear();
    TextDateState.clear();
    TextOfDate.clear();
}

std::pair<std::uint64_t *, std::uint8_t *> TSqlQuery::TReadCells::AppendRow()
{
    const qint64 inBlock = Rows & ((1 << BlockShift) - 1);
    if (inBlock == 0) {
        const size_t n = size_t(Fields) << BlockShift;
        Blocks.push_back(
            {std::make_unique_for_overwrite<std::uint64_t[]>(n), std::make_unique_for_overwrite<std::uint8_t[]>(n)});
    }
    Block &b = Blocks.back();
    ++Rows;
    return {b.Cells.get() + inBlock * Fields, b.Kinds.get() + inBlock * Fields};
}

QVariant TSqlQuery::TReadCells::Value(qint64 ARow, int AField) const
{
    const std::uint64_t c = Cell(ARow, AField);
    switch (KindOf(ARow, AField)) {
    case kInt: return QVariant(int(qint64(c)));
    case kLarge: return QVariant(qlonglong(c));
    case kDouble: {
        double x;
        std::memcpy(&x, &c, sizeof x);
        return QVariant(x);
    }
    case kText: return QVariant(Texts[size_t(c)]);
    case kBlob: return QVariant(Blobs[size_t(c)]);
    case kOther: return Others[size_t(c)];
    default: return QVariant();
    }
}

qint64 TSqlQuery::currentReadRow() const
{
    if (FEdited || FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert)
        return -1;
    if (FStream) {
        if (FRecNo < FStreamBase || !streamHolds(FRecNo))
            throw EDatabaseError(QStringLiteral("No current record"));
        return FRecNo - FStreamBase;
    }
    if (FRecNo < 0 || FRecNo >= FRead.Rows)
        throw EDatabaseError(QStringLiteral("No current record"));
    return FRecNo;
}

const TSqlQuery::Row &TSqlQuery::currentRow() const
{
    if (FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert)
        return FEditBuffer;
    if (FRecNo < 0 || FRecNo >= qint64(FRows.size()))
        throw EDatabaseError(QStringLiteral("No current record"));
    return FRows[size_t(FRecNo)];
}

void TSqlQuery::makeEditable()
{
    if (FEdited)
        return;
    if (FStream)
        throw EDatabaseError(QStringLiteral("A forward-only query cannot be edited"));
    FRows.clear();
    FRows.reserve(size_t(FRead.Rows));
    for (qint64 r = 0; r < FRead.Rows; ++r) {
        Row row;
        row.Values.resize(size_t(FRead.Fields));
        for (int f = 0; f < FRead.Fields; ++f)
            row.Values[size_t(f)] = FRead.Value(r, f);
        FRows.push_back(std::move(row));
    }
    FRead.Clear();
    FEdited = true;
}

QVariant TSqlQuery::storedValue(const QVariant &AValue, int AField) const
{
    if (FFieldDefs[size_t(AField)].DataType != TFieldType::ftDateTime || AValue.metaType().id() != QMetaType::QString)
        return AValue;
    // SQLite keeps date-times as text: a local date-time when the text is one,
    // else the text as it is.
    const QDateTime dt = sqliteTextDateTime(*static_cast<const QString *>(AValue.constData()));
    return dt.isValid() ? QVariant(dt) : AValue;
}

QVariant TSqlQuery::readRowValue(qint64 ARow, int AField) const
{
    if (FFieldDefs[size_t(AField)].DataType != TFieldType::ftDateTime
        || FRead.KindOf(ARow, AField) != TReadCells::kText)
        return FRead.Value(ARow, AField);
    // Equal texts are one pooled text: each is made a date-time once.
    const size_t t = size_t(FRead.Cell(ARow, AField));
    if (FRead.TextDateState.size() < FRead.Texts.size()) {
        FRead.TextDateState.resize(FRead.Texts.size(), 0);
        FRead.TextDates.resize(FRead.Texts.size());
    }
    std::uint8_t &state = FRead.TextDateState[t];
    if (state == 0) {
        // Texts of one date and time (written alike or not pooled as one)
        // share the local date-time made for the first of them: each makes
        // the C library convert it in the machine's zone.
        QDate date;
        QTime time;
        if (sqliteTextDateParts(FRead.Texts[t], date, time)) {
            const std::uint64_t key =
                (std::uint64_t(date.toJulianDay()) << 17) | std::uint64_t(time.msecsSinceStartOfDay() / 1000);
            if (const auto known = FRead.TextOfDate.find(key); known != FRead.TextOfDate.end()) {
                FRead.TextDates[t] = FRead.TextDates[known->second];
            } else if (const QDateTime dt(date, time); dt.isValid()) {
                FRead.TextDates[t] = dt;
                FRead.TextOfDate.emplace(key, std::uint32_t(t));
            } else {
                // A time the zone skips takes the parsers' way, text by text.
                FRead.TextDates[t] = sqliteTextDateTime(FRead.Texts[t]);
            }
        } else
            FRead.TextDates[t] = sqliteTextDateTime(FRead.Texts[t]);
        state = FRead.TextDates[t].isValid() ? 1 : 2;
    }
    return state == 1 ? QVariant(FRead.TextDates[t]) : QVariant(FRead.Texts[t]);
}

bool TSqlQuery::readIsNull(int AField) const
{
    checkField(AField);
    const qint64 r = currentReadRow();
    if (r >= 0)
        return FRead.KindOf(r, AField) == TReadCells::kNull;
    return currentRow().Values[size_t(AField)].isNull();
}

QVariant TSqlQuery::readValue(int AField) const
{
    checkField(AField);
    const qint64 r = currentReadRow();
    if (r >= 0)
        return readRowValue(r, AField);
    return storedValue(currentRow().Values[size_t(AField)], AField);
}

QString TSqlQuery::readString(int AField) const
{
    checkField(AField);
    const TFieldType t = FFieldDefs[size_t(AField)].DataType;
    const qint64 r = currentReadRow();
    if (r >= 0) {
        if (FRead.KindOf(r, AField) == TReadCells::kText && t != TFieldType::ftDateTime && t != TFieldType::ftSingle)
            return FRead.Texts[size_t(FRead.Cell(r, AField))];
        return TDataSet::readString(AField);
    }
    const QVariant &v = currentRow().Values[size_t(AField)];
    if (v.typeId() == QMetaType::QString && t != TFieldType::ftDateTime && t != TFieldType::ftSingle)
        return *static_cast<const QString *>(v.constData());
    return TDataSet::readString(AField);
}

double TSqlQuery::readFloat(int AField) const
{
    checkField(AField);
    const qint64 r = currentReadRow();
    if (r >= 0) {
        const std::uint64_t c = FRead.Cell(r, AField);
        switch (FRead.KindOf(r, AField)) {
        case TReadCells::kDouble: {
            double x;
            std::memcpy(&x, &c, sizeof x);
            return x;
        }
        case TReadCells::kInt:
        case TReadCells::kLarge: return double(qint64(c));
        case TReadCells::kNull: return 0.0;
        default: return TDataSet::readFloat(AField);
        }
    }
    const QVariant &v = currentRow().Values[size_t(AField)];
    if (v.typeId() == QMetaType::Double)
        return *static_cast<const double *>(v.constData());
    return TDataSet::readFloat(AField);
}

int TSqlQuery::readInteger(int AField) const
{
    checkField(AField);
    const qint64 r = currentReadRow();
    if (r >= 0) {
        if (FRead.KindOf(r, AField) == TReadCells::kInt)
            return int(qint64(FRead.Cell(r, AField)));
        return TDataSet::readInteger(AField);
    }
    const QVariant &v = currentRow().Values[size_t(AField)];
    if (v.typeId() == QMetaType::Int)
        return *static_cast<const int *>(v.constData());
    return TDataSet::readInteger(AField);
}

qint64 TSqlQuery::readLargeInt(int AField) const
{
    checkField(AField);
    const qint64 r = currentReadRow();
    if (r >= 0) {
        const std::uint8_t k = FRead.KindOf(r, AField);
        if (k == TReadCells::kInt || k == TReadCells::kLarge)
            return qint64(FRead.Cell(r, AField));
    }
    return TDataSet::readLargeInt(AField);
}

void TSqlQuery::writeValue(int AField, const QVariant &AValue)
{
    checkField(AField);
    if (FState != TDataSetState::dsEdit && FState != TDataSetState::dsInsert)
        throw EDatabaseError(QStringLiteral("Dataset not in edit or insert mode"));
    FEditBuffer.Values[size_t(AField)] =
        convertValue(AValue, FFieldDefs[size_t(AField)].DataType, FFieldDefs[size_t(AField)].Name);
}

void TSqlQuery::Append()
{
    if (!CanModify())
        raiseReadOnly();
    FEditBuffer = Row();
    FEditBuffer.Values.resize(FFieldDefs.size());
    FEditBuffer.Inserted = true;
    FEditIsInsert = true;
    FState = TDataSetState::dsInsert;
}

void TSqlQuery::Edit()
{
    if (!CanModify())
        raiseReadOnly();
    if (FState != TDataSetState::dsBrowse)
        return;
    const qint64 r = currentReadRow();
    if (r >= 0) {
        Row row;
        row.Values.resize(size_t(FRead.Fields));
        for (int f = 0; f < FRead.Fields; ++f)
            row.Values[size_t(f)] = FRead.Value(r, f);
        FEditBuffer = std::move(row);
    } else {
        FEditBuffer = currentRow();
    }
    FEditIsInsert = false;
    FState = TDataSetState::dsEdit;
}

void TSqlQuery::Post()
{
    if (FState == TDataSetState::dsInsert || FState == TDataSetState::dsEdit)
        makeEditable();
    if (FState == TDataSetState::dsInsert) {
        FEditBuffer.Changed = true;
        FRows.push_back(FEditBuffer);
        FRecNo = qint64(FRows.size()) - 1;
    } else if (FState == TDataSetState::dsEdit) {
        Row &r = FRows[size_t(FRecNo)];
        if (!r.Changed && !r.Inserted)
            r.Old = r.Values;
        r.Values = FEditBuffer.Values;
        r.Changed = true;
    }
    FState = TDataSetState::dsBrowse;
}

void TSqlQuery::Cancel()
{
    FState = TDataSetState::dsBrowse;
}

void TSqlQuery::Delete()
{
    if (!CanModify())
        raiseReadOnly();
    if (FRecNo < 0 || FRecNo >= rowCount())
        return;
    makeEditable();
    Row r = FRows[size_t(FRecNo)];
    if (!r.Inserted) {
        if (!r.Changed)
            r.Old = r.Values;
        FDeleted.push_back(r);
    }
    FRows.erase(FRows.begin() + FRecNo);
    FState = TDataSetState::dsBrowse;
}

int TSqlQuery::ChangeCount() const
{
    int n = int(FDeleted.size());
    for (const Row &r : FRows)
        if (r.Changed)
            ++n;
    return n;
}

QVariant TSqlQuery::OldValue(int AField) const
{
    checkField(AField);
    if (const qint64 row = currentReadRow(); row >= 0)
        return readRowValue(row, AField);
    const Row &r = currentRow();
    if (r.Inserted)
        return {};
    if (r.Changed && !r.Old.empty())
        return storedValue(r.Old[size_t(AField)], AField);
    return storedValue(r.Values[size_t(AField)], AField);
}

int TSqlQuery::ApplyUpdates(bool AAllOrNothing)
{
    if (!OnUpdateRecord)
        return 0;
    int failed = 0;
    const qint64 keepRec = FRecNo;
    // Deleted rows: the edit buffer shows each as the current record.
    std::vector<Row> failedDeletes;
    for (Row &d : FDeleted) {
        FEditBuffer = d;
        FState = TDataSetState::dsEdit;
        const TUpdateAction a = OnUpdateRecord(*this, TUpdateKind::ukDelete);
        FState = TDataSetState::dsBrowse;
        if (a == TUpdateAction::uaFail) {
            ++failed;
            failedDeletes.push_back(d);
        }
    }
    std::vector<qint64> applied;
    for (qint64 i = 0; i < qint64(FRows.size()); ++i) {
        Row &r = FRows[size_t(i)];
        if (!r.Changed)
            continue;
        FRecNo = i;
        const TUpdateAction a = OnUpdateRecord(*this, r.Inserted ? TUpdateKind::ukInsert : TUpdateKind::ukModify);
        if (a == TUpdateAction::uaApplied)
            applied.push_back(i);
        else
            ++failed;
    }
    FRecNo = keepRec;
    if (AAllOrNothing && failed > 0)
        return failed; // the caller rolls back: every change stays in the log
    FDeleted.swap(failedDeletes);
    for (qint64 i : applied) {
        Row &r = FRows[size_t(i)];
        r.Changed = false;
        r.Inserted = false;
        r.Old.clear();
    }
    return failed;
}

// ================================================================ helpers

namespace kv::sql {

QString quoteIdentifier(const QString &AName, const QString &ADriverName)
{
    if (ADriverName == QLatin1String("QODBC-ACCESS")) {
        QString n = AName;
        n.replace(QLatin1Char(']'), QStringLiteral("]]"));
        return QLatin1Char('[') + n + QLatin1Char(']');
    }
    QString n = AName;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

namespace {

bool isIdentChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// The closing delimiter of an Oracle q'X...X' string.
QChar oracleQuoteClose(QChar AOpen)
{
    switch (AOpen.unicode()) {
    case '[': return QLatin1Char(']');
    case '{': return QLatin1Char('}');
    case '(': return QLatin1Char(')');
    case '<': return QLatin1Char('>');
    default: return AOpen;
    }
}

// Where a PostgreSQL dollar quote that starts at AAt ends (the index after
// its opening tag), or -1 when AAt does not start one.
int dollarTagEnd(const QString &ASQL, int AAt)
{
    const int n = int(ASQL.size());
    if (AAt > 0 && isIdentChar(ASQL[AAt - 1]))
        return -1; // part of an identifier
    int j = AAt + 1;
    if (j < n && (ASQL[j].isDigit()))
        return -1; // a positional parameter $1
    while (j < n && ASQL[j] != QLatin1Char('$')) {
        if (!(ASQL[j].isLetterOrNumber() || ASQL[j] == QLatin1Char('_')))
            return -1;
        ++j;
    }
    return j < n ? j + 1 : -1;
}

} // namespace

TSqlTextScan scanSqlText(const QString &ASQL, TSqlLexDialect ADialect)
{
    TSqlTextScan r;
    const int n = int(ASQL.size());
    const bool pg = ADialect == TSqlLexDialect::PostgreSQL;
    const bool ora = ADialect == TSqlLexDialect::Oracle;
    const bool brackets = ADialect == TSqlLexDialect::Standard || ADialect == TSqlLexDialect::SqlServer;
    bool content = false; // the current statement holds something
    int depth = 0;
    for (int i = 0; i < n; ++i) {
        const QChar c = ASQL[i];
        const QChar next = i + 1 < n ? ASQL[i + 1] : QChar();
        if (c == QLatin1Char('\'')) {
            // A string; PostgreSQL's E'...' knows backslash escapes.
            const bool escapes = pg && i > 0 && (ASQL[i - 1] == QLatin1Char('E') || ASQL[i - 1] == QLatin1Char('e'))
                                 && (i < 2 || !isIdentChar(ASQL[i - 2]));
            int j = i + 1;
            for (;; ++j) {
                if (j >= n) {
                    r.Unterminated = true;
                    return r;
                }
                if (escapes && ASQL[j] == QLatin1Char('\\')) {
                    ++j;
                    continue;
                }
                if (ASQL[j] == QLatin1Char('\'')) {
                    if (j + 1 < n && ASQL[j + 1] == QLatin1Char('\'')) {
                        ++j; // doubled quote
                        continue;
                    }
                    break;
                }
            }
            i = j;
            content = true;
            continue;
        }
        if (ora && (c == QLatin1Char('q') || c == QLatin1Char('Q')) && next == QLatin1Char('\'') && i + 2 < n
            && (i == 0 || !isIdentChar(ASQL[i - 1])
                || ((ASQL[i - 1] == QLatin1Char('n') || ASQL[i - 1] == QLatin1Char('N'))
                    && (i < 2 || !isIdentChar(ASQL[i - 2]))))) {
            const QChar close = oracleQuoteClose(ASQL[i + 2]);
            int j = i + 3;
            while (j + 1 < n && !(ASQL[j] == close && ASQL[j + 1] == QLatin1Char('\'')))
                ++j;
            if (j + 1 >= n) {
                r.Unterminated = true;
                return r;
            }
            i = j + 1;
            content = true;
            continue;
        }
        if (c == QLatin1Char('"') || (c == QLatin1Char('`') && ADialect == TSqlLexDialect::Standard)) {
            int j = i + 1;
            for (;; ++j) {
                if (j >= n) {
                    r.Unterminated = true;
                    return r;
                }
                if (ASQL[j] == c) {
                    if (j + 1 < n && ASQL[j + 1] == c) {
                        ++j;
                        continue;
                    }
                    break;
                }
            }
            i = j;
            content = true;
            continue;
        }
        if (brackets && c == QLatin1Char('[')) {
            int j = i + 1;
            for (;; ++j) {
                if (j >= n) {
                    r.Unterminated = true;
                    return r;
                }
                if (ASQL[j] == QLatin1Char(']')) {
                    // SQL Server doubles a closing bracket inside a name.
                    if (ADialect == TSqlLexDialect::SqlServer && j + 1 < n && ASQL[j + 1] == QLatin1Char(']')) {
                        ++j;
                        continue;
                    }
                    break;
                }
            }
            i = j;
            content = true;
            continue;
        }
        if (pg && c == QLatin1Char('$')) {
            const int tagEnd = dollarTagEnd(ASQL, i);
            if (tagEnd > 0) {
                const QString tag = ASQL.mid(i, tagEnd - i);
                const int close = int(ASQL.indexOf(tag, tagEnd));
                if (close < 0) {
                    r.Unterminated = true;
                    return r;
                }
                i = close + int(tag.size()) - 1;
                content = true;
                continue;
            }
        }
        if ((c == QLatin1Char('-') && next == QLatin1Char('-'))
            || (c == QLatin1Char('/') && next == QLatin1Char('*'))) {
            r.Comment = true;
            if (c == QLatin1Char('-')) {
                const int eol = int(ASQL.indexOf(QLatin1Char('\n'), i));
                i = eol < 0 ? n : eol;
            } else {
                const int close = int(ASQL.indexOf(QStringLiteral("*/"), i + 2));
                if (close < 0) {
                    r.Unterminated = true;
                    return r;
                }
                i = close + 1;
            }
            continue;
        }
        if (c == QLatin1Char(';')) {
            if (content)
                ++r.Statements;
            content = false;
            r.Semicolons++;
            r.TextAfterLastSemicolon = false;
            continue;
        }
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && --depth < 0)
            r.ParenthesesBalanced = false;
        if (!c.isSpace()) {
            content = true;
            r.TextAfterLastSemicolon = r.Semicolons > 0;
        }
    }
    if (content)
        ++r.Statements;
    if (depth != 0)
        r.ParenthesesBalanced = false;
    return r;
}

namespace {
constexpr TSqlLexDialect kAllSqlLexDialects[] = {TSqlLexDialect::Standard, TSqlLexDialect::PostgreSQL,
                                                 TSqlLexDialect::SqlServer, TSqlLexDialect::Oracle};
} // namespace

bool isSingleStatementWithoutComments(const QString &ASQL, bool AAllowTrailingSemicolon)
{
    for (const TSqlLexDialect d : kAllSqlLexDialects) {
        const TSqlTextScan s = scanSqlText(ASQL, d);
        if (s.Unterminated || s.Comment || s.Statements > 1 || s.TextAfterLastSemicolon)
            return false;
        if (s.Semicolons > (AAllowTrailingSemicolon ? 1 : 0))
            return false;
    }
    return true;
}

bool hasBalancedParentheses(const QString &ASQL)
{
    for (const TSqlLexDialect d : kAllSqlLexDialects) {
        const TSqlTextScan s = scanSqlText(ASQL, d);
        if (s.Unterminated || !s.ParenthesesBalanced)
            return false;
    }
    return true;
}

bool isAtMostOneStatement(const QString &ASQL, TSqlLexDialect ADialect)
{
    const TSqlTextScan s = scanSqlText(ASQL, ADialect);
    return s.Statements <= 1 && !s.TextAfterLastSemicolon;
}

bool isAtMostOneStatementForDriver(const QString &ASQL, const QString &ADriverName)
{
    if (ADriverName == QLatin1String("QPSQL"))
        return isAtMostOneStatement(ASQL, TSqlLexDialect::PostgreSQL);
    if (ADriverName == QLatin1String("QOCI"))
        return isAtMostOneStatement(ASQL, TSqlLexDialect::Oracle);
    if (ADriverName == QLatin1String("QIBASE"))
        return isAtMostOneStatement(ASQL, TSqlLexDialect::Standard);
    // Any other (ODBC: SQL Server or another engine behind it): one statement under every dialect.
    for (const TSqlLexDialect d : kAllSqlLexDialects)
        if (!isAtMostOneStatement(ASQL, d))
            return false;
    return true;
}

} // namespace kv::sql
