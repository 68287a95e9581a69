/*
 * Creates and changes the SQLite databases that take the place of Access files, loads
 * semicolon-separated files into their tables, shows table previews and grades the wells of a
 * Jupiter database. Each operation opens its own connection through openForWrite or openForRead,
 * unless it is handed one, and table and column names are looked up in the database before they go
 * into a statement. Changes run in transactions; the bulk import commits in batches, so a late
 * error leaves the earlier batches in the table. The preview functions and the progress form are
 * shared by the whole program.
 */
#include "kvDatabaseUtils.h"

#include "dataset/kvCsvDataSet.h"
#include "kvAccessSql.h"
#include "kvSourceDBX.h"
#include "kvSqlConnection.h"
#include "kvUserQuestion.h"
#include "qmProgress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlField>
#include <QUuid>

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The previews are set by installers that may run before this file's own
// static objects are made: they live in functions.
std::function<void(TDataSet &)> &previewFn()
{
    static std::function<void(TDataSet &)> f;
    return f;
}
std::function<void(TSqlConnection &, const QString &)> &lazyPreviewFn()
{
    static std::function<void(TSqlConnection &, const QString &)> f;
    return f;
}
// Hides the program's progress form when the import ends, also after an error.
struct THideProgress
{
    // Runs on return and on an exception alike, so an import needs no Hide call of its own on its
    // error paths.
    ~THideProgress() { fProgress->Hide(); }
};

int progressCount(qint64 AValue)
{
    // Clamped before the cast, because a line count times a table count can pass the int range: 3
    // tables of 1,000,000,000 lines give 2147483647 and not a negative number.
    return int(std::clamp<qint64>(AValue, 0, std::numeric_limits<int>::max()));
}

QString withSeparator(const QString &AFolder)
{
    // An empty folder stays empty: a separator added to it would turn the relative name "a.sqlite"
    // into "/a.sqlite" in the root folder.
    if (AFolder.isEmpty() || AFolder.endsWith(QLatin1Char('/')) || AFolder.endsWith(QLatin1Char('\\')))
        return AFolder;
    return AFolder + QLatin1Char('/');
}

QString q(const QString &AName)
{
    return kv::sql::quoteIdentifier(AName);
}

// A database the system writes: an SQLite file (made when missing only where
// the caller says so). An Access file cannot be written here.
std::unique_ptr<TSqlConnection> openForWrite(const QString &APath, bool ACreate = false)
{
    // An existing file of size 0 is let through although it has no SQLite header, since SQLite
    // takes an empty file for an empty database.
    if (QFileInfo::exists(APath) && !kv::access::IsSqliteFile(APath) && QFileInfo(APath).size() > 0)
        throw ESQLError(QStringLiteral("%1 is an Access file; Access files are read only here. Databases the "
                                       "program writes are SQLite files.")
                            .arg(APath));
    // SQLite makes a missing file when it opens it, so without this test a mistyped path would
    // give a new empty database instead of an error.
    if (!ACreate && !QFileInfo::exists(APath))
        throw ESQLError(QStringLiteral("Could not find file '%1'.").arg(APath));
    auto c = std::make_unique<TSqlConnection>();
    c->SetDriverName(QStringLiteral("QSQLITE"));
    c->SetDatabaseName(APath);
    c->SetAccessSQL(true);
    c->Open();
    return c;
}

std::unique_ptr<TSqlConnection> openForRead(const QString &APath)
{
    auto c = std::make_unique<TSqlConnection>();
    c->SetDriverName(QStringLiteral("QSQLITE"));
    c->SetAccessSQL(true);
    c->SetReadOnly(true);
    // An SQLite file is opened itself; anything else is read through its cache copy, so the
    // connection then shows the copied tables and not the Access file. Errors of the copy go on to
    // the caller.
    c->SetDatabaseName(kv::access::IsSqliteFile(APath) ? APath : kv::access::EnsureAccessCache(APath));
    c->Open();
    return c;
}

// Gives the name as the database spells it, or raises ESQLError, so callers never build a
// statement on an unknown table. The name comes back unquoted and still has to go through q().
QString checkedTable(TSqlConnection &AConnection, const QString &ATableName)
{
    const QString t = AConnection.FindTableName(ATableName.trimmed());
    if (t.isEmpty())
        throw ESQLError(QStringLiteral("The table %1 does not exist").arg(ATableName));
    return t;
}

QDateTime parseDateTime(const QString &AText)
{
    // The first format that fits the whole text wins. In the formats that do not start with the
    // year the day stands before the month: "05-01-2020" is 5 January 2020. A format without a
    // time gives midnight.
    static const char *const formats[] = {
        "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm",    "yyyy-MM-dd", "yyyy-MM-ddTHH:mm:ss", "dd-MM-yyyy HH:mm:ss",
        "dd-MM-yyyy",          "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy", "dd.MM.yyyy HH:mm:ss", "dd.MM.yyyy"};
    for (const char *f : formats) {
        const QDateTime d = QDateTime::fromString(AText, QString::fromLatin1(f));
        if (d.isValid())
            return d;
    }
    return {};
}

// Does not return, so callers may use the converted value right after their test. In an import the
// exception ends in the catch block that rolls the open batch back.
[[noreturn]] void conversionError(const QString &AText, const char *AType, qint64 ALine)
{
    throw EConvertError(
        QStringLiteral("'%1' is not a valid %2 value (line %3)").arg(AText).arg(QLatin1String(AType)).arg(ALine));
}

// The value of one cell as its column's type; a null QVariant for empty.
QVariant convertCell(const QString &AText, TColTypeCode ACode, QChar ADecimal, qint64 ALine)
{
    // Empty is null for every type, text included. A cell of blanks is not empty here: as an
    // integer, number or date it raises an error, and as text it is kept with its blanks.
    if (AText.isEmpty())
        return {};
    bool ok = true;
    switch (ACode) {
    case TColTypeCode::ctInt: {
        const qint64 v = AText.trimmed().toLongLong(&ok);
        if (!ok)
            conversionError(AText, "integer", ALine);
        return v;
    }
    case TColTypeCode::ctFloat: {
        QString t = AText.trimmed();
        if (ADecimal != QLatin1Char('.'))
            t.replace(ADecimal, QLatin1Char('.'));
        const double v = t.toDouble(&ok);
        if (!ok)
            conversionError(AText, "floating point", ALine);
        return v;
    }
    case TColTypeCode::ctDateTime: {
        const QDateTime d = parseDateTime(AText.trimmed());
        if (!d.isValid())
            conversionError(AText, "date and time", ALine);
        return d;
    }
    default: return AText;
    }
}

// The cells of the next non-empty line of a semicolon-separated file.
// The cells of one line: a cell that starts with a double quote runs to the
// closing quote (doubled quotes stand for one), so it may hold the separator.
QList<QByteArray> splitRecord(const QByteArray &ALine)
{
    // One pass over the bytes with inQuotes as the state. The line a;"b;c";"d""e" gives the three
    // cells a, b;c and d"e. The outer quotes are dropped, so "" and a cell with nothing in it come
    // out alike, and both are later stored as null.
    QList<QByteArray> cells;
    QByteArray cell;
    bool quoted = false, inQuotes = false;
    for (qsizetype i = 0; i < ALine.size(); ++i) {
        const char ch = ALine[i];
        if (inQuotes) {
            if (ch == '"') {
                // Looks one character ahead: a second quote means a literal quote and is skipped
                // with ++i, anything else means that the quoted text ends here.
                if (i + 1 < ALine.size() && ALine[i + 1] == '"') {
                    cell += '"';
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                cell += ch;
            }
        } else if (ch == ';') {
            cells << cell;
            cell.clear();
            // A quote opens quoted text at the start of a cell only; further on it is an ordinary
            // character, so 12" stays 12".
            quoted = false;
        } else if (ch == '"' && cell.isEmpty() && !quoted) {
            quoted = inQuotes = true;
        } else {
            cell += ch;
        }
    }
    // The last cell has no separator behind it and is added here. So "a;" gives two cells, the
    // second one empty.
    cells << cell;
    return cells;
}

// Reads one physical line per record, so quoted text cannot run over a line break. Blank lines are
// skipped but counted in ALine, which keeps the line numbers of error messages equal to those of
// the file. False means that the end of the file was reached.
bool nextRecord(QFile &AFile, QList<QByteArray> &ACells, qint64 &ALine)
{
    while (!AFile.atEnd()) {
        QByteArray raw = AFile.readLine();
        ++ALine;
        // Takes off "\n" as well as "\r\n"; a "\r" left behind would become part of the last cell.
        while (raw.endsWith('\n') || raw.endsWith('\r'))
            raw.chop(1);
        if (raw.isEmpty())
            continue;
        ACells = splitRecord(raw);
        return true;
    }
    return false;
}

// Runs the statements of a change on one connection in one transaction.
template <typename F> void inTransaction(TSqlConnection &AConnection, F &&AWork)
{
    // AWork reports failure by throwing, and a failure of Commit is handled the same way: the
    // change is rolled back and the original exception goes on to the caller. AWork may commit and
    // start again itself, as runQuality does, but it must leave a transaction open for the Commit
    // here.
    AConnection.StartTransaction();
    try {
        AWork();
        AConnection.Commit();
    } catch (...) {
        AConnection.Rollback();
        throw;
    }
}

void newGuid(sqlite3_context *ctx, int, sqlite3_value **)
{
    // SQLite calls this once for each row of the copy in UpdateDBWithGUIDField, because the
    // function is registered without the deterministic flag; each row so gets its own value.
    const QByteArray g = QUuid::createUuid().toString(QUuid::WithBraces).toUpper().toLatin1();
    // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because g is gone when this
    // function returns.
    sqlite3_result_text(ctx, g.constData(), int(g.size()), SQLITE_TRANSIENT);
}

} // namespace

// Gives one code per entry, in the same order, so a code can be found by its column's position.
// The names are compared whole, without regard to case or outer blanks: "integer" is ctInt, while
// "TEXT(255)" and also "INTEGER NOT NULL" fall through to ctText. GUID needs to match at the start
// only.
std::vector<TColTypeCode> BuildColTypeCodes(const QStringList &AColTypes)
{
    std::vector<TColTypeCode> codes;
    for (const QString &t : AColTypes) {
        const QString u = t.trimmed().toUpper();
        if (u == QLatin1String("INTEGER"))
            codes.push_back(TColTypeCode::ctInt);
        else if (u == QLatin1String("DOUBLE"))
            codes.push_back(TColTypeCode::ctFloat);
        else if (u == QLatin1String("DATETIME"))
            codes.push_back(TColTypeCode::ctDateTime);
        else if (u.startsWith(QLatin1String("GUID")))
            codes.push_back(TColTypeCode::ctGuid);
        else
            codes.push_back(TColTypeCode::ctText);
    }
    return codes;
}

void TKalvoraDatabaseUtils::SetTablePreview(std::function<void(TDataSet &)> APreview)
{
    // The new function replaces the one before; an empty one switches this preview off.
    // PreviewAccessDB uses it only while no lazy preview is set.
    previewFn() = std::move(APreview);
}

void TKalvoraDatabaseUtils::SetLazyTablePreview(std::function<void(TSqlConnection &, const QString &)> APreview)
{
    lazyPreviewFn() = std::move(APreview);
}

// Counts line breaks in blocks of 64 KB, so a large file is never held in memory as a whole. A
// file that cannot be opened counts as 0 lines, the same as an empty one.
qint64 TKalvoraDatabaseUtils::CountFileLines(const QString &APath)
{
    QFile f(APath);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    qint64 lines = 0;
    // Starts as a line break so that an empty file gives 0. At the end it tells whether an
    // unfinished last line has to be added: "a\nb" has one break and gives 2, and "a\nb\n" gives 2
    // as well.
    char last = '\n';
    QByteArray block(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 n = f.read(block.data(), block.size());
        if (n <= 0)
            break;
        lines += std::count(block.constData(), block.constData() + n, '\n');
        last = block[n - 1];
    }
    return last == '\n' ? lines : lines + 1;
}

// Works on AText in place and passes AWarning through when nothing was cut, so a caller can hand
// the result of one call to the next and learn at the end whether any text was shortened. 255
// characters stay as they are; 256 or more are cut to 253.
bool TKalvoraDatabaseUtils::ReduceLength(QString &AText, bool AWarning)
{
    if (AText.size() >= 256) {
        AText.truncate(253);
        return true;
    }
    return AWarning;
}

// False has two meanings: the database has no tables, which is not reported, or reading failed,
// which is logged and shown to the user. Exceptions derived from std::exception do not leave this
// method.
bool TKalvoraDatabaseUtils::GetTableNames(const QString &ADatabasePath, QStringList &ANames)
{
    try {
        auto c = openForRead(ADatabasePath);
        ANames = c->GetTableNames();
        return !ANames.isEmpty();
    } catch (const std::exception &e) {
        const QString msg =
            QStringLiteral("TKalvoraDatabaseUtils.GetTableNames failed: ") + QString::fromUtf8(e.what());
        SourceLog(msg);
        AskUser(msg, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
}

void TKalvoraDatabaseUtils::CreateAccessDatabase(const QString &AFolder, const QString &ADatabaseName)
{
    const QString path = withSeparator(AFolder) + ADatabaseName;
    try {
        // Any existing file counts, an empty one too, although openForWrite would accept that one.
        // The exception is caught below with all others, so the user sees its text before it goes
        // on as an ESourceError.
        if (QFileInfo::exists(path))
            throw ESQLError(QStringLiteral("Database already exists."));
        auto c = openForWrite(path, true);
        // An SQLite file exists on disk only once something is written.
        c->ExecSQL(QStringLiteral("PRAGMA user_version = 1"));
    } catch (const std::exception &e) {
        const QString msg = QString::fromUtf8(e.what());
        SourceLog(QStringLiteral("CreateAccessDatabase ") + path + QStringLiteral(": ") + msg);
        AskUser(msg, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        throw ESourceError(msg);
    }
}

void TKalvoraDatabaseUtils::CreateTableInAccessDatabase(const QString &AFolder, const QString &ADatabaseName,
                                                        const QString &ATableName, const QStringList &AColNames,
                                                        const QStringList &AColTypes, bool ACreatePrimaryKey,
                                                        bool ACreateIndex)
{
    // Checked before the database is opened: the loop reads both lists by one index, and the index
    // statement needs a first column name.
    if (AColNames.isEmpty() || AColNames.size() != AColTypes.size())
        throw ESourceError(QStringLiteral("Column names and types do not match"));
    auto c = openForWrite(withSeparator(AFolder) + ADatabaseName);
    QString sql = QStringLiteral("CREATE TABLE ") + q(ATableName) + QLatin1Char('(');
    for (int i = 0; i < AColNames.size(); ++i) {
        const bool last = i == AColNames.size() - 1;
        // The name is quoted, but the type goes into the statement as the caller wrote it, so it
        // must be valid SQL text such as DOUBLE or TEXT(255).
        sql += q(AColNames[i]) + QLatin1Char(' ') + AColTypes[i].trimmed();
        // The first column becomes the key only when others follow it; a table of one column is
        // made without a key even when ACreatePrimaryKey is set.
        if (i == 0 && ACreatePrimaryKey && !last)
            sql += QStringLiteral(" NOT NULL PRIMARY KEY");
        sql += last ? QStringLiteral(")") : QStringLiteral(",");
    }
    // The table and its index belong together: when the index cannot be made, the table is rolled
    // back too. For table Wells and first column ID the index is called index_Wells_ID.
    inTransaction(*c, [&] {
        c->ExecSQL(sql);
        if (ACreateIndex)
            // Index names are unique in the whole database: the table is part of it.
            c->ExecSQL(QStringLiteral("CREATE INDEX ")
                       + q(QStringLiteral("index_") + ATableName + QLatin1Char('_') + AColNames[0])
                       + QStringLiteral(" ON ") + q(ATableName) + QStringLiteral(" (") + q(AColNames[0])
                       + QLatin1Char(')'));
    });
}

// Spreads a wide list of columns over tables numbered from 1, each of which starts with the index
// column as its key, so that the parts of one record can be joined again.
// ImportCSVFileToMultiTableAccess uses the same numbering for its files and tables.
void TKalvoraDatabaseUtils::CreateTablesInAccessDatabase(const QString &AFolder, const QString &ADatabaseName,
                                                         const QString &ATableBaseName, const QStringList &AColNames,
                                                         const QStringList &AColTypes, int AMaxColumns,
                                                         const QString &AIndexColumnName, int &ATableCount)
{
    if (AMaxColumns <= 0)
        throw ESourceError(QStringLiteral("The number of columns per table must be above 0"));
    const int n = int(AColNames.size());
    // Rounds the number of columns other than the index column up to whole tables. With 10 columns
    // and AMaxColumns 4 this is (9 + 3) / 4 = 3 tables, holding 4, 4 and 1 columns besides the
    // index column. The index column alone gives 0 tables.
    ATableCount = (n - 1 + AMaxColumns - 1) / AMaxColumns;
    QStringList names = AColNames, types = AColTypes;
    const int idx = int(names.indexOf(AIndexColumnName));
    if (idx < 0)
        throw ESourceError(QStringLiteral("The index column %1 is missing").arg(AIndexColumnName));
    // Name and type are taken out at the same position, which keeps the two lists aligned for the
    // slices below; AColTypes must therefore run parallel to AColNames.
    const QString indexName = names.takeAt(idx);
    const QString indexType = types.takeAt(idx);
    for (int j = 1; j <= ATableCount; ++j) {
        QStringList cn{indexName}, ct{indexType};
        cn += names.mid((j - 1) * AMaxColumns, AMaxColumns);
        ct += types.mid((j - 1) * AMaxColumns, AMaxColumns);
        // Each call opens its own connection and commits on its own, so an error at table 3 leaves
        // tables 1 and 2 in the database.
        CreateTableInAccessDatabase(AFolder, ADatabaseName, ATableBaseName + QString::number(j), cn, ct, true, false);
    }
}

void TKalvoraDatabaseUtils::CSVCreateSchemaIni(const QString &AFolder, const QString &AFileName,
                                               const QString &ADelimiter, const QString &ADecimalSymbol)
{
    // The section is named after the data file, so one Schema.ini can describe several files of a
    // folder. Only the first character of ADelimiter is used: ";" gives Format=Delimited(;).
    kv::setIniSectionValues(
        withSeparator(AFolder) + QStringLiteral("Schema.ini"), AFileName,
        {{QStringLiteral("Format"), QStringLiteral("Delimited(") + ADelimiter.left(1) + QLatin1Char(')')},
         {QStringLiteral("DecimalSymbol"), ADecimalSymbol}});
}

void TKalvoraDatabaseUtils::ImportCSVFileToAccess(const QString &AFolder, const QString &ACSVName,
                                                  const QString &ADatabaseName, const QString &ATableName,
                                                  const QString &ADelimiter, const QString &ADecimalSymbol,
                                                  const QStringList &AColTypes)
{
    // The import of a single table: the count of 1 and the exact name make the other method use
    // ACSVName and ATableName without a number. ACSVName is given without its extension, as ".csv"
    // is added there, and the file is deleted after the import.
    ImportCSVFileToMultiTableAccess(AFolder, ACSVName, ADatabaseName, ATableName, ADelimiter, ADecimalSymbol, 1,
                                    AColTypes, true);
}

// The header line names the columns, so their order in the file may differ from that in the table,
// while ACodes goes by the position in the file. SQLite gets its rows through its own interface,
// other databases through QSqlQuery. Rows are committed every CommitEvery rows; an error rolls
// back the batch in progress and is thrown again, and batches committed before it stay. Returns
// the number of rows read and inserted.
qint64 TKalvoraDatabaseUtils::ImportCSVFileToConnection(TSqlConnection &AConnection, const QString &ACSVPath,
                                                        const QString &ATableName,
                                                        const std::vector<TColTypeCode> &ACodes, QChar ADecimalSymbol,
                                                        const std::function<void(qint64 ALine)> &AOnCommit)
{
    QFile file(ACSVPath);
    if (!file.open(QIODevice::ReadOnly))
        throw ESourceError(QStringLiteral("Cannot open %1").arg(ACSVPath));
    const QByteArray headerLine = file.readLine().trimmed();
    // Without a header there is nothing to insert; this returns before the table is looked up, so
    // a missing table is not reported for such a file.
    if (headerLine.isEmpty())
        return 0;
    // Column names holding the separator come quoted.
    QStringList cols;
    for (const QByteArray &c : splitRecord(headerLine))
        cols << QString::fromUtf8(c);
    const QString table = checkedTable(AConnection, ATableName);
    QStringList qcols, marks;
    const QString driver = AConnection.DriverName();
    for (const QString &c : cols) {
        // Every column of the file must exist in the table, and one that does not stops the import
        // before the first row. Table columns that the file lacks are not named in the INSERT and
        // get their default.
        const QString real = AConnection.FindFieldName(table, c.trimmed());
        if (real.isEmpty())
            throw ESourceError(QStringLiteral("The column %1 is not in table %2").arg(c, table));
        qcols << kv::sql::quoteIdentifier(real);
        marks << QStringLiteral("?");
    }
    const QString sql =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(kv::sql::quoteIdentifier(table), qcols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
    const int nc = int(cols.size());
    // Columns beyond the end of ACodes are taken as text, so a short or empty list is allowed.
    auto codeOf = [&](int i) { return i < int(ACodes.size()) ? ACodes[size_t(i)] : TColTypeCode::ctText; };
    SourceLog(QStringLiteral("Insert start"));
    qint64 rows = 0, line = 1;
    AConnection.StartTransaction();
    try {
        // The handle decides the path: null means that the connection is not an SQLite one.
        sqlite3 *db = AConnection.SqliteHandle();
        if (db) {
            // SQLite: the statement is prepared once and bound natively.
            sqlite3_stmt *st = nullptr;
            const QByteArray text = sql.toUtf8();
            if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
                throw ESQLError(QString::fromUtf8(sqlite3_errmsg(db)));
            // Finalizes the statement when this block is left, also by an exception, and so before
            // the Commit or the Rollback further down runs.
            struct Fin
            {
                sqlite3_stmt *s;
                ~Fin() { sqlite3_finalize(s); }
            } fin{st};
            QList<QByteArray> cells;
            while (nextRecord(file, cells, line)) {
                // A statement that has run must be reset before new values can be bound. The reset
                // keeps the old bindings, so the loop below has to bind every column, nulls too; a
                // column left out would repeat the value of the row before.
                sqlite3_reset(st);
                for (int i = 0; i < nc; ++i) {
                    // A row with too few cells is filled up with nulls, and cells beyond the
                    // header's columns are ignored. SQLite numbers its parameters from 1, hence i
                    // + 1.
                    if (i >= cells.size() || cells[i].isEmpty()) {
                        sqlite3_bind_null(st, i + 1);
                        continue;
                    }
                    bool ok = true;
                    switch (codeOf(i)) {
                    case TColTypeCode::ctInt: {
                        const qint64 v = cells[i].trimmed().toLongLong(&ok);
                        if (!ok)
                            conversionError(QString::fromUtf8(cells[i]), "integer", line);
                        sqlite3_bind_int64(st, i + 1, v);
                        break;
                    }
                    case TColTypeCode::ctFloat: {
                        QByteArray t = cells[i].trimmed();
                        if (ADecimalSymbol != QLatin1Char('.'))
                            t.replace(char(ADecimalSymbol.unicode()), '.');
                        const double v = t.toDouble(&ok);
                        if (!ok)
                            conversionError(QString::fromUtf8(cells[i]), "floating point", line);
                        sqlite3_bind_double(st, i + 1, v);
                        break;
                    }
                    case TColTypeCode::ctDateTime: {
                        // The cell is not empty here, so convertCell gives a valid date or throws.
                        // It is stored in one fixed text form, whatever form the file had:
                        // "05-01-2020" becomes "2020-01-05 00:00:00". Text of this form sorts and
                        // compares in order of time.
                        const QVariant v = convertCell(QString::fromUtf8(cells[i]), codeOf(i), ADecimalSymbol, line);
                        const QByteArray d = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
                        sqlite3_bind_text(st, i + 1, d.constData(), int(d.size()), SQLITE_TRANSIENT);
                        break;
                    }
                    // Text and GUID cells are stored byte for byte, without trimming; SQLite takes
                    // the bytes as UTF-8, so the file must be in that encoding.
                    default: sqlite3_bind_text(st, i + 1, cells[i].constData(), int(cells[i].size()), SQLITE_TRANSIENT);
                    }
                }
                if (sqlite3_step(st) != SQLITE_DONE)
                    throw ESQLError(QStringLiteral("Line %1: %2").arg(line).arg(QString::fromUtf8(sqlite3_errmsg(db))));
                // Commits a full batch and opens the next transaction at once, because the final
                // Commit or Rollback of this method expects one to be open.
                if (++rows % CommitEvery == 0) {
                    AConnection.Commit();
                    AConnection.StartTransaction();
                    if (AOnCommit)
                        AOnCommit(line - 1);
                    SourceLog(QString::asprintf("Processed %lld rows", rows));
                }
            }
        } else {
            // Firebird runs one statement per row slowly: several rows go in one
            // INSERT ... SELECT ... UNION ALL statement with typed positional values.
            const bool multiRow = driver == QLatin1String("QIBASE");
            // Rows that one Firebird statement carries; flush sends what is left over in a smaller
            // statement.
            constexpr int RowsPerStatement = 50;
            QStringList casts;
            // Firebird cannot tell the type of a bare ? in a select list, so each value is cast to
            // its column's type. The casts stand in the order of the file's columns, the same
            // order in which the values are bound.
            if (multiRow) {
                const QSqlRecord rec = AConnection.Database().record(table);
                for (int i = 0; i < nc; ++i) {
                    switch (codeOf(i)) {
                    case TColTypeCode::ctInt: casts << QStringLiteral("CAST(? AS BIGINT)"); break;
                    case TColTypeCode::ctFloat: casts << QStringLiteral("CAST(? AS DOUBLE PRECISION)"); break;
                    case TColTypeCode::ctDateTime: casts << QStringLiteral("CAST(? AS TIMESTAMP)"); break;
                    default: {
                        // The text cast takes the length of the table's column; when the driver
                        // reports none, 8191 is used.
                        const int len = rec.field(AConnection.FindFieldName(table, cols[i].trimmed())).length();
                        casts << QStringLiteral("CAST(? AS VARCHAR(%1))").arg(len > 0 ? len : 8191);
                    }
                    }
                }
            }
            // RDB$DATABASE holds exactly one row, so each SELECT gives one row to insert. For two
            // rows the text is INSERT INTO t (a,b) SELECT ... FROM RDB$DATABASE UNION ALL SELECT
            // ... FROM RDB$DATABASE. Other databases get the plain INSERT of one row.
            auto statementFor = [&](int ARows) {
                if (!multiRow)
                    return sql;
                QStringList parts;
                for (int r = 0; r < ARows; ++r)
                    parts << QStringLiteral("SELECT ") + casts.join(QLatin1Char(','))
                                 + QStringLiteral(" FROM RDB$DATABASE");
                return QStringLiteral("INSERT INTO %1 (%2) ")
                           .arg(kv::sql::quoteIdentifier(table), qcols.join(QLatin1Char(',')))
                       + parts.join(QStringLiteral(" UNION ALL "));
            };
            std::vector<QVariantList> pending; // rows
            // Sends the waiting rows in groups and empties the list. For Firebird 120 rows go as
            // two statements of 50 and one of 20; for other databases each row is one run of the
            // same statement. With no rows waiting nothing is prepared or sent.
            auto flush = [&]() {
                size_t at = 0;
                // Statements are prepared per flush: some drivers tie them to the transaction.
                QSqlQuery full(AConnection.Database());
                bool fullPrepared = false;
                while (at < pending.size()) {
                    const int n = multiRow ? int(qMin<size_t>(RowsPerStatement, pending.size() - at)) : 1;
                    QSqlQuery tail(AConnection.Database());
                    QSqlQuery *q = &tail;
                    // A group of the full size uses the statement prepared once for this flush.
                    // Only a smaller last group needs its own text, since the number of ? marks
                    // depends on the number of rows.
                    if (!multiRow || n == RowsPerStatement) {
                        if (!fullPrepared && !full.prepare(statementFor(multiRow ? RowsPerStatement : 1)))
                            throw ESQLError(full.lastError().text());
                        fullPrepared = true;
                        q = &full;
                    } else if (!tail.prepare(statementFor(n))) {
                        throw ESQLError(tail.lastError().text());
                    }
                    // The marks are positional, so the values are added row after row, each row in
                    // column order, exactly as statementFor lays out its SELECTs.
                    for (int r = 0; r < n; ++r)
                        for (const QVariant &v : pending[at + size_t(r)])
                            q->addBindValue(v);
                    if (!q->exec())
                        throw ESQLError(QStringLiteral("Line %1: %2").arg(line).arg(q->lastError().text()));
                    at += size_t(n);
                }
                pending.clear();
            };
            // Looked up with the number of the type code, so the order must follow the declaration
            // of TColTypeCode, and a new code needs an entry here.
            const QMetaType nullTypes[] = {QMetaType::fromType<qint64>(), QMetaType::fromType<double>(),
                                           QMetaType::fromType<QString>(), QMetaType::fromType<QDateTime>(),
                                           QMetaType::fromType<QString>()};
            QList<QByteArray> cells;
            while (nextRecord(file, cells, line)) {
                QVariantList row;
                row.reserve(nc);
                for (int i = 0; i < nc; ++i) {
                    QVariant v = i < cells.size()
                                     ? convertCell(QString::fromUtf8(cells[i]), codeOf(i), ADecimalSymbol, line)
                                     : QVariant();
                    // A plain null has no type; it is replaced by a null of the column's type so
                    // that the driver can bind it as that type.
                    if (v.isNull())
                        v = QVariant(nullTypes[int(codeOf(i))]);
                    row << v;
                }
                pending.push_back(std::move(row));
                if (++rows % CommitEvery == 0) {
                    // The waiting rows must be sent before the Commit, otherwise they would fall
                    // into the next transaction and the progress would count rows not yet written.
                    flush();
                    AConnection.Commit();
                    AConnection.StartTransaction();
                    if (AOnCommit)
                        AOnCommit(line - 1);
                    SourceLog(QString::asprintf("Processed %lld rows", rows));
                }
            }
            // Sends the rows read since the last full batch; the Commit below then ends the
            // transaction for both paths.
            flush();
        }
        AConnection.Commit();
    } catch (...) {
        AConnection.Rollback();
        throw;
    }
    SourceLog(QStringLiteral("Insert end"));
    return rows;
}

// Imports the files name1.csv, name2.csv and so on into the tables of the same numbers, over one
// connection. With AExactCSVName no number is added, which suits a count of 1. Each file is
// deleted once its rows are in; when a file fails, it and those after it stay on disk, while
// tables already loaded keep their rows.
void TKalvoraDatabaseUtils::ImportCSVFileToMultiTableAccess(const QString &AFolder, const QString &ACSVName,
                                                            const QString &ADatabaseName, const QString &ATableName,
                                                            const QString &ADelimiter, const QString &ADecimalSymbol,
                                                            int ATableCount, const QStringList &AColTypes,
                                                            bool AExactCSVName)
{
    Q_UNUSED(ADelimiter); // the files are semicolon-separated
    const std::vector<TColTypeCode> codes = BuildColTypeCodes(AColTypes);
    auto c = openForWrite(withSeparator(AFolder) + ADatabaseName);
    const QChar dec = ADecimalSymbol.isEmpty() ? QLatin1Char('.') : ADecimalSymbol[0];
    // AColTypes holds the type of the index column first and then those of all other columns
    // across the files. For INTEGER, DOUBLE, DOUBLE, DATETIME and the headers ID;A;B and ID;C the
    // first file gets INTEGER, DOUBLE, DOUBLE and the second INTEGER, DATETIME.
    size_t next = 1; // the codes after the index column, continued from file to file
    THideProgress hide;
    bool progressStarted = false;
    for (int i = 1; i <= ATableCount; ++i) {
        const QString csv = withSeparator(AFolder) + ACSVName + (AExactCSVName ? QString() : QString::number(i))
                            + QStringLiteral(".csv");
        const QString table = ATableName + (AExactCSVName ? QString() : QString::number(i));
        // A missing file has size 0 as well, so it is passed over like an empty one, without an
        // error.
        if (QFileInfo(csv).size() == 0)
            continue;
        if (!progressStarted) {
            // Sized by the first file: the parts of a wide file have its lines each.
            progressStarted = true;
            const qint64 lines = CountFileLines(csv);
            fProgress->Initialize(QStringLiteral("Importing file ") + QDir::toNativeSeparators(csv),
                                  progressCount(qint64(ATableCount) * lines), 1000, lines > ProgressAboveLines, false);
        }
        std::vector<TColTypeCode> fileCodes;
        if (ATableCount == 1) {
            fileCodes = codes;
        } else {
            QFile f(csv);
            f.open(QIODevice::ReadOnly);
            const int ncols = int(QString::fromUtf8(f.readLine()).trimmed().split(QLatin1Char(';')).size());
            // The index column is repeated in each file, so its code is reused and does not move
            // the running position.
            fileCodes.push_back(codes.empty() ? TColTypeCode::ctText : codes[0]);
            for (int k = 1; k < ncols; ++k)
                fileCodes.push_back(next < codes.size() ? codes[next++] : TColTypeCode::ctText);
        }
        ImportCSVFileToConnection(*c, csv, table, fileCodes, dec,
                                  [i](qint64 ALine) { fProgress->Update(progressCount(ALine * i)); });
        QFile::remove(csv);
    }
}

// Reads a whole file into an existing table and then removes the placeholder rows, those whose
// index column is -1. Unlike the bulk import it takes the full file name, reads through
// TCsvDataSet, commits once at the end and leaves the file on disk.
void TKalvoraDatabaseUtils::ImportCSVFileToAccessAndDelDummyRecord(
    const QString &AFolder, const QString &ACSVFileName, const QString &ADatabaseName, const QString &ATableName,
    const QString &AIndexColumnName, const QString &ADelimiter, const QString &ADecimalSymbol)
{
    fProgress->Initialize(QStringLiteral("Finalizing reading of file"), 0, 0, true, false);
    THideProgress hide;
    // Must come before the TCsvDataSet below is made, which reads the file by the delimiter and
    // decimal sign written here.
    CSVCreateSchemaIni(AFolder, ACSVFileName, ADelimiter, ADecimalSymbol);
    auto c = openForWrite(withSeparator(AFolder) + ADatabaseName);
    const QString table = checkedTable(*c, ATableName);
    const QString index = c->FindFieldName(table, AIndexColumnName);
    if (index.isEmpty())
        throw ESourceError(QStringLiteral("The index column %1 is missing").arg(AIndexColumnName));
    // The file read as the text driver reads it (its schema.ini), typed by the table.
    TCsvDataSet csv(withSeparator(AFolder) + ACSVFileName);
    const QStringList tableCols = c->GetFieldNames(table);
    QStringList names, marks;
    std::vector<int> fields;
    for (int i = 0; i < csv.FieldCount(); ++i) {
        const QString real = c->FindFieldName(table, csv.FieldName(i));
        // Columns that the table does not have are left out, where ImportCSVFileToConnection would
        // raise an error.
        if (real.isEmpty())
            continue;
        names << q(real);
        // The parameter carries the column's position in the file, so names, marks and fields stay
        // in step when a column is skipped: with columns 0 and 2 known the marks are :p0 and :p2.
        marks << QLatin1Char(':') + QStringLiteral("p%1").arg(i);
        fields.push_back(i);
    }
    // The rows and the removal of the placeholder form one transaction: after an error the table
    // is as it was, placeholder included.
    inTransaction(*c, [&] {
        auto ins = c->NewQuery();
        ins->SQL() << QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(q(table), names.join(','), marks.join(','));
        for (csv.First(); !csv.Eof(); csv.Next()) {
            ins->Params().clear();
            for (int i : fields)
                ins->ParamByName(QStringLiteral("p%1").arg(i), csv.Value(i));
            ins->ExecSQL();
        }
        // Deletes every row with index -1, also one that came from the file, so -1 cannot be used
        // as a real index value.
        c->ExecSQL(QStringLiteral("DELETE FROM %1 WHERE %2 = :dummy").arg(q(table), q(index)),
                   {{QStringLiteral("dummy"), -1}});
    });
    Q_UNUSED(tableCols);
}

// Despite its name it copies: the source file stays where it is. Returns the chosen path, or an
// empty string when the source is no file or the user cancels.
QString TKalvoraDatabaseUtils::MoveAndRenameFile(const QString &ASourcePath)
{
    if (!QFileInfo(ASourcePath).isFile())
        return {};
    // The program's file-name question (its save dialog).
    auto ask = []() -> QString {
        TFileNameQuestion q;
        q.Save = true;
        q.Title = QStringLiteral("Save Result Database");
        q.NameFilters = {QStringLiteral("SQLite (*.sqlite)")};
        q.DefaultSuffix = QStringLiteral("sqlite");
        // The dialog need not ask about overwriting, because an existing file is refused below in
        // any case.
        q.ConfirmOverwrite = false;
        return AskFileName(q) ? q.FileName : QString();
    };
    // Ends only when a copy is in place or the user cancels; each refusal or failure brings the
    // question again.
    for (;;) {
        const QString target = ask();
        if (target.isEmpty())
            return {};
        if (QFileInfo::exists(target)) {
            AskUser(QStringLiteral("The file already exists, please choose another name"), TMsgDlgType::mtInformation,
                    {TMsgDlgBtn::mbOK});
            continue;
        }
        // Copied under a temporary name beside the target, then renamed: a
        // failed copy leaves no half-written file under the chosen name.
        const QString part = target + QStringLiteral(".part");
        // A leftover from an earlier attempt has to go first, as QFile::copy does not overwrite.
        QFile::remove(part);
        // QFile::rename does not replace an existing file either, so one that appeared under the
        // chosen name after the test above is kept and the save counts as failed.
        if (QFile::copy(ASourcePath, part) && QFile::rename(part, target))
            return target;
        QFile::remove(part);
        // The question comes again: the user may choose another place.
        AskUser(QStringLiteral("Could not save the database as %1").arg(target), TMsgDlgType::mtError,
                {TMsgDlgBtn::mbOK});
    }
}

void TKalvoraDatabaseUtils::PreviewAccessDB(const QString &AFolder, const QString &ADatabaseName,
                                            const QString &ATableName)
{
    auto c = openForRead(withSeparator(AFolder) + ADatabaseName);
    // The lazy preview comes first and gets the connection and the statement, to fetch rows as it
    // needs them; otherwise the query is opened here and handed over. Connection and query end
    // with this method, so a preview must be done with them when it returns. Errors are not caught
    // here.
    if (lazyPreviewFn()) {
        lazyPreviewFn()(*c, QStringLiteral("SELECT * FROM ") + q(checkedTable(*c, ATableName)));
        return;
    }
    auto query = c->OpenQuery(QStringLiteral("SELECT * FROM ") + q(checkedTable(*c, ATableName)));
    if (previewFn())
        previewFn()(*query);
}

namespace {

// The statements that grade the wells, to be run in this order, since each builds on levels set by
// those before it. ALen is the database's name for the text length function. Data levels rise one
// at a time; location levels 3, 4 and 5 each ask only for a level above 1, so a well can go from 2
// straight to 5. Without both coordinates a well stays at 0 in both columns.
QStringList qualityRules(const QString &ALen)
{
    // The placeholders are the table with its alias, the alias alone and the condition. The
    // subquery is tied to the well being updated, so one matching row is enough and several
    // matches do no harm.
    const QString exists = QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE %2.BOREHOLEID = BOREHOLE.BOREHOLEID AND %3)");
    return {
        QStringLiteral("UPDATE BOREHOLE SET QUALITY_LOCATION = 1, QUALITY_DATA = 1 "
                       "WHERE XUTM32EUREF89 IS NOT NULL AND YUTM32EUREF89 IS NOT NULL"),
        QStringLiteral("UPDATE BOREHOLE SET QUALITY_LOCATION = 2, QUALITY_DATA = 2 WHERE QUALITY_LOCATION = 1 AND "
                       "QUALITY_DATA = 1 AND DRILLDEPTH IS NOT NULL AND ")
            + exists.arg(QStringLiteral("SCREEN s"), QStringLiteral("s"),
                         QStringLiteral("((s.TOP IS NOT NULL AND s.BOTTOM IS NOT NULL) OR s.SCREENNO IS NULL)")),
        QStringLiteral("UPDATE BOREHOLE SET QUALITY_DATA = 3 WHERE QUALITY_DATA = 2 AND ")
            + exists.arg(QStringLiteral("LITHSAMP l"), QStringLiteral("l"),
                         QStringLiteral("UPPER(l.ROCKSYMBOL) NOT IN ('X', 'B', 'U')")),
        QStringLiteral("UPDATE BOREHOLE SET QUALITY_LOCATION = 3 WHERE QUALITY_LOCATION > 1 AND ")
            + exists.arg(QStringLiteral("BOREDOC bd INNER JOIN STOREDOC sd ON sd.FILEID = bd.FILEID"),
                         QStringLiteral("bd"),
                         QStringLiteral("UPPER(bd.DOCTYPE) = 'L' AND UPPER(sd.COMMENTS) NOT LIKE '%SCAN%' AND "
                                        "UPPER(sd.COMMENTS) NOT LIKE '%SKAN%'")),
        QStringLiteral("UPDATE BOREHOLE SET QUALITY_DATA = 4 WHERE QUALITY_DATA = 3 AND ")
            + exists.arg(QStringLiteral("LITHSAMP l"), QStringLiteral("l"),
                         ALen + QStringLiteral("(l.ROCKSYMBOL) = 2")),
        QStringLiteral("UPDATE BOREHOLE SET QUALITY_LOCATION = 4 WHERE QUALITY_LOCATION > 1 AND "
                       "(UPPER(ELEVAMETHO) IN ('P', 'N') OR UPPER(LOCATMETHO) IN ('DG', 'GR', 'I'))"),
        // Data level 5 needs level 4 first, whichever method matched.
        QStringLiteral("UPDATE BOREHOLE SET QUALITY_DATA = 5 WHERE QUALITY_DATA = 4 AND ")
            + exists.arg(QStringLiteral("DRILMETH dm"), QStringLiteral("dm"),
                         QStringLiteral("(UPPER(dm.METHOD) IN ('G', 'T', 'I', 'L') OR UPPER(dm.METHOD) <> 'R')")),
        QStringLiteral("UPDATE BOREHOLE SET QUALITY_LOCATION = 5 WHERE QUALITY_LOCATION > 1 AND ")
            + exists.arg(QStringLiteral("WATLEVEL wl"), QStringLiteral("wl"),
                         QStringLiteral("wl.WATLEVELROUNDNO IS NOT NULL")),
    };
}

// Used for the test, the drop, the add and the reset in runQuality. The names must be in upper
// case because they are looked up in a list of field names turned to upper case.
const char *const kQualityColumns[] = {"QUALITY_LOCATION", "QUALITY_DATA", "QUALITY_SUM"};

// Adds the three quality columns to BOREHOLE, fills them and reports the counts. False means that
// the table does not fit or that the user declined; database errors are thrown, and the two public
// methods turn them into a message.
bool runQuality(TSqlConnection &c, bool AFirebird)
{
    const QString borehole = c.FindTableName(QStringLiteral("BOREHOLE"));
    QStringList fields = c.GetFieldNames(borehole);
    for (QString &f : fields)
        f = f.toUpper();
    if (borehole.isEmpty() || !fields.contains(QStringLiteral("BOREHOLEID"))) {
        AskUser(
            QStringLiteral("The field BOREHOLEID is missing in table BOREHOLE. Make sure the well database has this "
                           "field as primary key and is a Jupiter XL well database."),
            TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
        return false;
    }
    bool any = false;
    for (const char *col : kQualityColumns)
        any = any || fields.contains(QString::fromLatin1(col));
    // Asked before the transaction starts, so a "no" leaves the database untouched.
    if (any
        && AskUser(QStringLiteral("One or more fields for quality calculation already exist, do you want to "
                                  "continue and overwrite the existing qualities?"),
                   TMsgDlgType::mtConfirmation, {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
               != TModalResult::mrYes)
        return false;
    // Filled inside the transaction but shown after it, so success is announced only once the
    // Commit went through and no transaction waits for the user to close the dialog.
    QString summary = QStringLiteral("Well Qualities added to the BOREHOLE table.");
    inTransaction(c, [&] {
        for (const char *col : kQualityColumns)
            if (fields.contains(QString::fromLatin1(col)))
                c.ExecSQL(QStringLiteral("ALTER TABLE BOREHOLE DROP ")
                          + (AFirebird ? QString() : QStringLiteral("COLUMN ")) + QString::fromLatin1(col));
        // These commits end the transaction that inTransaction opened, and each is followed by a
        // new one for its closing Commit. On Firebird an error therefore undoes only the work
        // since the last commit: the old columns stay dropped.
        if (AFirebird) {
            // Firebird needs the dropped columns committed before they come back.
            c.Commit();
            c.StartTransaction();
        }
        for (const char *col : kQualityColumns)
            c.ExecSQL(QStringLiteral("ALTER TABLE BOREHOLE ADD ") + (AFirebird ? QString() : QStringLiteral("COLUMN "))
                      + QString::fromLatin1(col)
                      + (AFirebird ? QStringLiteral(" INTEGER DEFAULT 0 NOT NULL") : QStringLiteral(" INTEGER")));
        if (AFirebird) {
            c.Commit();
            c.StartTransaction();
        }
        // New SQLite columns hold null, and a test such as QUALITY_LOCATION > 1 is never true for
        // null; 0 is also the final grade of wells that no rule matches.
        for (const char *col : kQualityColumns)
            c.ExecSQL(QStringLiteral("UPDATE BOREHOLE SET ") + QString::fromLatin1(col) + QStringLiteral(" = 0"));
        for (const QString &rule : qualityRules(AFirebird ? QStringLiteral("CHAR_LENGTH") : QStringLiteral("LENGTH")))
            c.ExecSQL(rule);
        // Leaves the lower of the two grades in QUALITY_SUM. With location 3 and data 5 the rounds
        // n = 1, 2 and 3 match and write their n, while n = 4 fails on location 3 > 3, so the sum
        // is 3. A 0 in either column keeps it at 0.
        for (int n = 1; n <= 5; ++n)
            c.ExecSQL(QStringLiteral("UPDATE BOREHOLE SET QUALITY_SUM = :n WHERE QUALITY_LOCATION > :m AND "
                                     "QUALITY_DATA > :m"),
                      {{QStringLiteral("n"), n}, {QStringLiteral("m"), n - 1}});
        auto stats = c.OpenQuery(QStringLiteral("SELECT QUALITY_SUM, COUNT(*) AS STATS FROM BOREHOLE GROUP BY "
                                                "QUALITY_SUM ORDER BY QUALITY_SUM"));
        for (stats->First(); !stats->Eof(); stats->Next())
            summary += QStringLiteral("\nQuality %1: %2 Wells").arg(stats->AsInteger(0)).arg(stats->AsInteger(1));
    });
    AskUser(summary, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
    return true;
}

} // namespace

bool TKalvoraDatabaseUtils::UpdateJupiterWithQuality(const QString &ADatabasePath)
{
    try {
        // A Firebird file goes to the other overload, which reports its own errors, so a failure
        // there is not shown a second time here. Any other path is opened for writing as SQLite,
        // where an Access file is refused.
        if (ADatabasePath.endsWith(QLatin1String(".fdb"), Qt::CaseInsensitive)) {
            TekKvSourceFirebird fb;
            fb.SetDatabase(ADatabasePath);
            return UpdateJupiterWithQuality(fb);
        }
        auto c = openForWrite(ADatabasePath);
        return runQuality(*c, false);
    } catch (const std::exception &e) {
        const QString msg = QStringLiteral("Quality calculation failed: ") + QString::fromUtf8(e.what());
        SourceLog(msg);
        AskUser(msg, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
}

bool TKalvoraDatabaseUtils::UpdateJupiterWithQuality(TekKvSourceFirebird &ASource)
{
    try {
        ASource.SetOpen(true);
        // The source did not open but raised nothing, so this method returns false without a
        // message of its own.
        if (!ASource.GetOpen())
            return false;
        return runQuality(*ASource.SQLConnection(), true);
    } catch (const std::exception &e) {
        const QString msg = QStringLiteral("Quality calculation failed: ") + QString::fromUtf8(e.what());
        SourceLog(msg);
        AskUser(msg, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
}

bool TKalvoraDatabaseUtils::UpdateDBWithAuthorAndEditDate(const QString &ATableName, const QString &ADatabasePath)
{
    try {
        auto c = openForWrite(ADatabasePath);
        const QString table = q(checkedTable(*c, ATableName));
        // Both columns are added or neither: when the table already has one of them, the error
        // rolls the other back, and the user sees the message.
        inTransaction(*c, [&] {
            c->ExecSQL(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN Author TEXT(255)"));
            c->ExecSQL(QStringLiteral("ALTER TABLE ") + table + QStringLiteral(" ADD COLUMN EditDate DATETIME"));
        });
        return true;
    } catch (const std::exception &e) {
        SourceLog(QStringLiteral("Adding Author and EditDate to ") + ATableName + QStringLiteral(" failed: ")
                  + QString::fromUtf8(e.what()));
        AskUser(QString::fromUtf8(e.what()), TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
}

bool TKalvoraDatabaseUtils::UpdateDBWithGUIDField(const QString &ATableName, const QString &ADatabasePath)
{
    try {
        auto c = openForWrite(ADatabasePath);
        const QString table = checkedTable(*c, ATableName);
        // A copy of the file first: the key of the table changes.
        int n = 1;
        // Takes the first free number, so earlier backups are kept: with .Backup_1 present the
        // copy becomes .Backup_2.
        while (QFileInfo::exists(ADatabasePath + QStringLiteral(".Backup_") + QString::number(n)))
            ++n;
        // Without a backup the method stops here, before anything in the database has changed.
        if (!QFile::copy(ADatabasePath, ADatabasePath + QStringLiteral(".Backup_") + QString::number(n)))
            throw ESourceError(QStringLiteral("The backup copy of %1 could not be made").arg(ADatabasePath));
        // The function exists on this connection only, so the copy statement below has to run on
        // the same one.
        sqlite3_create_function(c->SqliteHandle(), "KV_NEWGUID", 0, SQLITE_UTF8, nullptr, newGuid, nullptr, nullptr);
        // The table is rebuilt with the same columns, keyed by the new column UID.
        auto info = c->OpenQuery(QStringLiteral("PRAGMA table_info(") + q(table) + QLatin1Char(')'));
        // defs collects each column's name, type and NOT NULL mark for the new table, and cols the
        // quoted names in the same order for the copy of the rows.
        QStringList defs, cols;
        bool hasId = false;
        for (info->First(); !info->Eof(); info->Next()) {
            const QString name = info->AsString(QStringLiteral("name"));
            // Column names in SQLite do not depend on case, so "uid" would clash with the new key
            // too; this is found before the table is touched.
            if (name.compare(QLatin1String("UID"), Qt::CaseInsensitive) == 0)
                throw ESourceError(QStringLiteral("The table %1 already has a column UID").arg(table));
            hasId = hasId || name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0;
            QString def = q(name) + QLatin1Char(' ') + info->AsString(QStringLiteral("type"));
            if (info->AsInteger(QStringLiteral("notnull")))
                def += QStringLiteral(" NOT NULL");
            defs << def;
            cols << q(name);
        }
        // Dropping the table drops its indexes, so their statements are read first. Indexes that
        // SQLite made itself for a key or a UNIQUE rule have no text and are left out, since they
        // cannot be made by a statement.
        auto idx = c->OpenQuery(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND tbl_name = :t "
                                               "AND sql IS NOT NULL"),
                                {{QStringLiteral("t"), table}});
        QStringList indexes;
        for (idx->First(); !idx->Eof(); idx->Next())
            indexes << idx->AsString(0);
        const qint64 rows = c->OpenQuery(QStringLiteral("SELECT COUNT(*) FROM ") + q(table))->AsLargeInt(0);
        fProgress->Initialize(
            QStringLiteral("Updating %1 points, please wait. Do not close Kalvora3D down during the process!")
                .arg(rows),
            progressCount(rows), 100, rows > 1000, false);
        THideProgress hide;
        const QString tmp = table + QStringLiteral("__guid");
        // Copying, dropping and renaming are one transaction: after an error at any step the old
        // table is still there under its own name.
        inTransaction(*c, [&] {
            c->ExecSQL(QStringLiteral("CREATE TABLE ") + q(tmp) + QLatin1Char('(') + defs.join(QStringLiteral(", "))
                       + QStringLiteral(", UID GUID NOT NULL PRIMARY KEY)"));
            // Both column lists are the same text, so each value lands in its own column, and
            // KV_NEWGUID() fills UID, which stands last.
            c->ExecSQL(QStringLiteral("INSERT INTO ") + q(tmp) + QStringLiteral(" (") + cols.join(',')
                       + QStringLiteral(", UID) SELECT ") + cols.join(',') + QStringLiteral(", KV_NEWGUID() FROM ")
                       + q(table));
            c->ExecSQL(QStringLiteral("DROP TABLE ") + q(table));
            c->ExecSQL(QStringLiteral("ALTER TABLE ") + q(tmp) + QStringLiteral(" RENAME TO ") + q(table));
            // Only possible after the drop and the rename: the saved statements name the original
            // table, and the index names are free again once the old table is gone.
            for (const QString &s : indexes)
                c->ExecSQL(s);
            // IF NOT EXISTS covers a table whose saved indexes already included one called idxID.
            if (hasId)
                c->ExecSQL(QStringLiteral("CREATE INDEX IF NOT EXISTS idxID ON ") + q(table) + QStringLiteral(" (ID)"));
            c->ExecSQL(QStringLiteral("ALTER TABLE ") + q(table)
                       + QStringLiteral(" ADD COLUMN ImportDescription TEXT(255)"));
        });
        return true;
    } catch (const std::exception &e) {
        const QString msg = QString::fromUtf8(e.what());
        SourceLog(QStringLiteral("Upgrade failed: ") + msg);
        AskUser(msg, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK});
        return false;
    }
}
