#pragma once
// Connection and query layer over Qt SQL. Every database the sources reach
// (SQLite and SpatiaLite files, the SQLite caches of Access files, Firebird,
// PostgreSQL, ODBC data sources) is opened through `TSqlConnection`; SELECT
// results come back as a `TSqlQuery`, which is a `TDataSet`.
//
// - Values are always bound: `Params` of a query or the parameter list of
//   `ExecSQL` hold name/value pairs for ":name" placeholders.
// - A connection may be opened read-only (SQLite: the file is opened with the
//   read-only flag; servers: every transaction is started READ ONLY where the
//   engine has it). Such connections run WHERE texts that come from project
//   files.
// - A connection with `AccessSQL` set rewrites the statements of the Access
//   dialect before it runs them (TOP n, mod, #date# literals, &, Access
//   built-ins; see kvAccessSql.h). Access files and the SQLite databases the
//   system writes in their place run this way.
// - A Qt connection belongs to the thread that opened it: use a connection on
//   that thread only. `CloneSettings` copies the settings (never the open
//   state) for a connection of another thread.
#include "dataset/kvDataSet.h"
#include "kvErrors.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class QSqlDatabase;
struct sqlite3;

// An error reported by the database or the driver.
class ESQLError : public kv::EKvError
{
public:
    using kv::EKvError::EKvError;
};

// Named values for the ":name" placeholders of a statement.
using TSqlParams = std::vector<std::pair<QString, QVariant>>;

class TSqlQuery;

class TSqlConnection
{
public:
    TSqlConnection();
    ~TSqlConnection();
    TSqlConnection(const TSqlConnection &) = delete;
    TSqlConnection &operator=(const TSqlConnection &) = delete;

    // ---- settings (take effect at the next Open) ----
    // Qt driver name: "QSQLITE", "QIBASE", "QPSQL", "QODBC".
    QString DriverName() const { return FDriverName; }
    void SetDriverName(const QString &AValue) { FDriverName = AValue; }
    QString DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString &AValue) { FDatabaseName = AValue; }
    QString HostName() const { return FHostName; }
    void SetHostName(const QString &AValue) { FHostName = AValue; }
    int Port() const { return FPort; }
    void SetPort(int AValue) { FPort = AValue; }
    QString UserName() const { return FUserName; }
    void SetUserName(const QString &AValue) { FUserName = AValue; }
    void SetPassword(const QString &AValue) { FPassword = AValue; }
    // Connect time-out in milliseconds (0: the driver's default).
    int ConnectTimeout() const { return FConnectTimeout; }
    void SetConnectTimeout(int AValue) { FConnectTimeout = AValue; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool AValue) { FReadOnly = AValue; }
    bool AccessSQL() const { return FAccessSQL; }
    void SetAccessSQL(bool AValue) { FAccessSQL = AValue; }
    // Extra driver options (Qt's connect-options text), appended to ours.
    void SetConnectOptions(const QString &AValue) { FConnectOptions = AValue; }
    void CloneSettings(const TSqlConnection &AOther);

    // SQLite only: runs after every successful open, on the open connection
    // (extensions, pragmas). An error closes the connection again.
    std::function<void(TSqlConnection &)> AfterConnect;
    // SQLite only: tables the connection offers beside those the database
    // holds, made the first time they are used (the files of a CSV folder).
    // OfferedTables names them; LoadOfferedTable creates one (given by its
    // offered name) in the open database and raises on failure. A statement
    // that names a missing offered table, and the catalogue questions about
    // one, load it first.
    std::function<QStringList()> OfferedTables;
    std::function<void(TSqlConnection &, const QString &)> LoadOfferedTable;

    // ---- state ----
    void Open();  // raises ESQLError
    void Close(); // rolls back an open transaction first
    bool Connected() const;
    // Qt's name of this connection (unique per object).
    QString ConnectionName() const { return FConnectionName; }
    QSqlDatabase Database() const;
    // The SQLite handle of an open QSQLITE connection, else nullptr.
    sqlite3 *SqliteHandle() const;

    // ---- transactions ----
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const { return FInTransaction; }

    // ---- statements ----
    // Runs one statement that returns no rows; answers the rows affected.
    int ExecSQL(const QString &ASQL, const TSqlParams &AParams = {});
    // A new query on this connection; the caller owns it.
    std::unique_ptr<TSqlQuery> NewQuery();
    // Opens a SELECT and returns its rows.
    std::unique_ptr<TSqlQuery> OpenQuery(const QString &ASQL, const TSqlParams &AParams = {});
    // The text that runs for a statement (after the Access rewrite when set).
    QString PrepareSQLText(const QString &ASQL) const;

    // ---- catalogue ----
    // User tables (no system tables), in the order the driver lists them.
    QStringList GetTableNames() const;
    // Field names of a table, in column order; empty when the table is unknown.
    QStringList GetFieldNames(const QString &ATableName) const;
    // The catalogue's own spelling of a table name given in any case; empty
    // when no such table exists.
    QString FindTableName(const QString &ATableName) const;
    QString FindFieldName(const QString &ATableName, const QString &AFieldName) const;
    // Loads an offered table that is not loaded yet (see OfferedTables);
    // True when it did. The name is matched without regard to case.
    bool LoadOfferedTableNamed(const QString &ATableName);

private:
    QString FConnectionName;
    QString FDriverName = QStringLiteral("QSQLITE");
    QString FDatabaseName;
    QString FHostName;
    int FPort = 0;
    QString FUserName;
    QString FPassword;
    QString FConnectOptions;
    int FConnectTimeout = 0;
    bool FReadOnly = false;
    bool FAccessSQL = false;
    bool FInTransaction = false;
};

// Query on a connection; after Open it is a data set of all rows of the
// result (fetched at once). With `CachedUpdates` the rows may be edited,
// appended and deleted; the changes are kept in a change log until
// `ApplyUpdates` hands every changed row to `OnUpdateRecord`.
//
// A `Unidirectional` query reads forward only. On an SQLite file its Open
// returns once the first row is read: a thread of the query steps the
// statement on a read-only connection of its own to the same file and fills
// blocks of rows a little ahead of the cursor; Next and Eof wait for the
// next block when they need it, and blocks the cursor has passed are freed.
// An error of a later step is raised (as ESQLError) by the Next or Eof that
// reaches it. Close and the destructor stop the thread. Statements that
// cannot go that way (parameters, an in-memory or temporary database, an open
// transaction, a connection with AfterConnect, or one the second connection
// cannot prepare) are read at once.
// With `FirstStepAhead` the thread takes the first step as well, so that Open
// returns once the statement is prepared (a statement that sorts or
// aggregates does that work on the thread): the fields are known after that
// step, FieldDefs waits for it, and an error of it is raised by the first
// call that needs the step (FieldDefs, Eof, WaitForReadAhead) instead of by
// Open. Such a read is one the caller takes later: its thread runs at a lower
// priority, so that the reads and the work the caller waits for meanwhile go
// first.
// What a streamed read cannot know: the field types are those the first row
// decides (an INTEGER column whose later value does not fit 32 bits is not
// made ftLargeint as a full read makes it; the value reads in full through
// AsLargeInt and AsVariant). RecordCount is the number of rows read so far
// (the total once Eof is reached); First goes back only within the first
// block of rows, and edits are refused. A read at once keeps every rule of a
// plain query.
enum class TUpdateKind { ukModify, ukInsert, ukDelete };
enum class TUpdateAction { uaApplied, uaFail };

class TSqlQuery : public TDataSet
{
public:
    explicit TSqlQuery(TSqlConnection *AConnection);
    ~TSqlQuery() override;

    TSqlConnection *Connection() const { return FConnection; }
    // Called when the query is freed (a source that keeps its connection open
    // while queries exist counts them with it).
    std::function<void()> OnDestroy;
    QStringList &SQL() { return FSQL; }
    const QStringList &SQL() const { return FSQL; }
    TSqlParams &Params() { return FParams; }
    void ParamByName(const QString &AName, const QVariant &AValue);

    // Name and tag the caller may set (the SpatiaLite write-back reads them).
    QString Name() const { return FName; }
    void SetName(const QString &AValue) { FName = AValue; }
    int Tag() const { return FTag; }
    void SetTag(int AValue) { FTag = AValue; }

    void Open();
    void Close();
    bool Active() const { return FActive; }
    // Runs the statement without a result; answers the rows affected.
    int ExecSQL();
    int RowsAffected() const { return FRowsAffected; }
    // Forward-only reads (set before Open; see above).
    bool Unidirectional() const { return FUnidirectional; }
    void SetUnidirectional(bool AValue) { FUnidirectional = AValue; }
    // Of a streamed read: its first step too on its thread (set before Open; see above).
    bool FirstStepAhead() const { return FFirstStepAhead; }
    void SetFirstStepAhead(bool AValue) { FFirstStepAhead = AValue; }
    // True when the open query's rows are read by its thread (a streamed read).
    bool Streaming() const;
    // Of a streamed read: waits until its thread has read every row, or as
    // many as it reads ahead of the cursor, and raises the error of a step
    // that ended the read (as a read at once raises it in Open).
    void WaitForReadAhead();

    // ---- cached updates ----
    bool CachedUpdates() const { return FCachedUpdates; }
    void SetCachedUpdates(bool AValue) { FCachedUpdates = AValue; }
    // Called per changed row by ApplyUpdates; the row's new values (deleted
    // rows: the old values) are the current record while it runs.
    std::function<TUpdateAction(TSqlQuery &AQuery, TUpdateKind AKind)> OnUpdateRecord;
    // Hands every change to OnUpdateRecord; answers the number of rows that
    // failed. Applied rows leave the change log, failed rows stay in it;
    // with AAllOrNothing every row stays in the log when any failed.
    int ApplyUpdates(bool AAllOrNothing = false);
    int ChangeCount() const;
    // The value before the edit of a changed row (null for new rows).
    QVariant OldValue(int AField) const;

    // ---- TDataSet ----
    const TFieldDefs &FieldDefs() const override
    {
        if (FFieldsPending)
            takeStreamFields();
        return FFieldDefs;
    }
    qint64 RecordCount() const override;
    void First() override;
    void Next() override
    {
        if (FStream) {
            if (!Eof())
                ++FRecNo;
        } else if (FRecNo < rowCount())
            ++FRecNo;
    }
    bool Eof() const override { return FStream ? !streamHolds(FRecNo) : FRecNo >= rowCount(); }
    qint64 RecNo() const override;
    void SetRecNo(qint64 ARecNo) override;
    void Last() override;
    void Prior() override;
    TDataSetState State() const override { return FState; }
    bool CanModify() const override { return FCachedUpdates && FActive && !FStream; }
    void Append() override;
    void Insert() override { Append(); }
    void Edit() override;
    void Post() override;
    void Cancel() override;
    void Delete() override;

protected:
    bool readIsNull(int AField) const override;
    QVariant readValue(int AField) const override;
    // The typed reads of a stored number or text take it as it is (no copy
    // through readValue); other values convert as every data set does.
    QString readString(int AField) const override;
    double readFloat(int AField) const override;
    int readInteger(int AField) const override;
    qint64 readLargeInt(int AField) const override;
    void writeValue(int AField, const QVariant &AValue) override;

private:
    struct Row
    {
        std::vector<QVariant> Values;
        std::vector<QVariant> Old;
        bool Changed = false;
        bool Inserted = false;
    };
    // The rows as read, in blocks of rows: one 8-byte cell (number, or the
    // index of a pooled text, blob or other value) and one kind byte per
    // value. Equal texts share one pooled string. Rows become `Row`s only
    // when the query is edited.
    struct TReadCells
    {
        enum Kind : std::uint8_t { kNull, kInt, kLarge, kDouble, kText, kBlob, kOther };
        static constexpr int BlockShift = 12; // 4096 rows a block
        struct Block
        {
            std::unique_ptr<std::uint64_t[]> Cells;
            std::unique_ptr<std::uint8_t[]> Kinds;
        };
        int Fields = 0;
        qint64 Rows = 0;
        std::vector<Block> Blocks;
        std::vector<QString> Texts;
        std::vector<QByteArray> Blobs;
        std::vector<QVariant> Others;
        // The date-times the texts of date-time columns name, made the first
        // time each text is read (0 not made, 1 a date-time, 2 no date-time).
        mutable std::vector<QDateTime> TextDates;
        mutable std::vector<std::uint8_t> TextDateState;
        // The first text of each date and time of day made a date-time (by
        // Julian day and second of the day).
        mutable std::unordered_map<std::uint64_t, std::uint32_t> TextOfDate;

        void Clear();
        // Room for one more row; answers its cells and kinds.
        std::pair<std::uint64_t *, std::uint8_t *> AppendRow();
        std::uint64_t Cell(qint64 ARow, int AField) const
        {
            return Blocks[size_t(ARow >> BlockShift)].Cells[size_t((ARow & ((1 << BlockShift) - 1)) * Fields + AField)];
        }
        std::uint8_t KindOf(qint64 ARow, int AField) const
        {
            return Blocks[size_t(ARow >> BlockShift)].Kinds[size_t((ARow & ((1 << BlockShift) - 1)) * Fields + AField)];
        }
        QVariant Value(qint64 ARow, int AField) const;
    };
    qint64 rowCount() const { return FEdited ? qint64(FRows.size()) : FRead.Rows; }
    // The worker of a streamed read and the blocks it has read ahead.
    struct TStream;
    // True when the row is read (its block taken as FRead, the blocks
    // before it freed); false past the last row. Raises the error of the
    // step that ended the read.
    bool streamHolds(qint64 ARow) const;
    // Starts a streamed read of the statement; false when it must be read at once.
    bool OpenSqliteStream(const QString &AText);
    // Of a streamed read whose thread takes the first step: waits for that
    // step and takes the fields it gives; raises the error of the step.
    void takeStreamFields() const;
    // Refuses what a forward-only query cannot do.
    void checkBackward(qint64 ARow) const;
    // The read row the current record shows; -1 when the record is held as
    // values (an edit buffer or an edited query). Raises without a record.
    qint64 currentReadRow() const;
    const Row &currentRow() const;
    // The rows as values, for edits (once per query).
    void makeEditable();
    // A value of a read row as callers see it (storedValue, with the
    // date-time of a text made once).
    QVariant readRowValue(qint64 ARow, int AField) const;
    // Reads an SQLite statement without parameters through SQLite's own
    // interface; false when the statement must go the driver's way.
    bool OpenSqliteDirect(const QString &AText);
    // A value as callers see it: date-time text of a date-time column, kept
    // as read, becomes a local date-time here.
    QVariant storedValue(const QVariant &AValue, int AField) const;

    TSqlConnection *FConnection;
    QStringList FSQL;
    TSqlParams FParams;
    QString FName;
    int FTag = 0;
    bool FActive = false;
    int FRowsAffected = 0;
    // Of a streamed read, set until the fields its thread's first step gives are taken.
    mutable TFieldDefs FFieldDefs;
    mutable bool FFieldsPending = false;
    bool FFirstStepAhead = false;
    // The rows as read; of a streamed read the block the cursor is in, the
    // number of its first row in FStreamBase.
    mutable TReadCells FRead;
    mutable qint64 FStreamBase = 0;
    std::unique_ptr<TStream> FStream;
    bool FUnidirectional = false;
    bool FEdited = false; // rows are in FRows (else in FRead)
    std::vector<Row> FRows;
    std::vector<Row> FDeleted;
    qint64 FRecNo = 0;
    bool FCachedUpdates = false;
    TDataSetState FState = TDataSetState::dsBrowse;
    Row FEditBuffer;
    bool FEditIsInsert = false;
};

namespace kv::sql {
// Quotes an identifier for the driver ("name" with inner quotes doubled; for
// QODBC/Access: [name] with ] doubled).
QString quoteIdentifier(const QString &AName, const QString &ADriverName = QStringLiteral("QSQLITE"));
// The quoting rules of one SQL dialect for scanning statement text.
enum class TSqlLexDialect {
    Standard,   // '...' and "..." with doubled quotes, [...] and `...` names (SQLite, Access, Firebird)
    PostgreSQL, // also E'...' with backslash escapes and $tag$...$tag$ strings
    SqlServer,  // [...] names with ]] for a bracket inside
    Oracle      // also q'[...]' strings
};
// What a scan of SQL text found outside strings and quoted names.
struct TSqlTextScan
{
    int Statements = 0; // non-empty pieces between ';'
    int Semicolons = 0;
    bool TextAfterLastSemicolon = false; // something follows the last ';'
    bool Comment = false;                // "--" or "/*"
    bool Unterminated = false;           // a string, name or comment not closed
    bool ParenthesesBalanced = true;
};
TSqlTextScan scanSqlText(const QString &ASQL, TSqlLexDialect ADialect);
// True when the text is one statement without comments under the quoting of
// every dialect: no ';' (except one at the very end), no "--" and no "/*"
// outside strings and quoted names.
bool isSingleStatementWithoutComments(const QString &ASQL, bool AAllowTrailingSemicolon = true);
// True when the parentheses balance under the quoting of every dialect.
bool hasBalancedParentheses(const QString &ASQL);
// True when the text holds no second statement under a dialect's quoting.
bool isAtMostOneStatement(const QString &ASQL, TSqlLexDialect ADialect);
// The same for the dialect of a Qt SQL driver (every dialect for a driver
// whose engine is not known, such as ODBC).
bool isAtMostOneStatementForDriver(const QString &ASQL, const QString &ADriverName);
} // namespace kv::sql
