#pragma once
// Access files on SQLite.
//
// No engine writes or queries Access files here. An Access file is read by
// copying its tables with mdbtools into an SQLite cache database, and the
// Access SQL the program builds runs on that cache after a small rewrite:
//   SELECT [DISTINCT] TOP n ...   -> SELECT [DISTINCT] ... LIMIT n
//   a mod b                        -> a % b
//   #2020-01-05 13.45.00#, #1/5/2020#  -> '2020-01-05 13:45:00'
//   a & b                          -> a || b
//   LIKE '*x?'                     -> LIKE '%x_'
//   ISNULL( LEFT( RIGHT(           -> the registered KV_ISNULL( KV_LEFT( KV_RIGHT(
// String literals and bracketed names are copied unchanged (SQLite reads
// [name] as a name). Date-time values live in the cache as ISO text
// "yyyy-MM-dd hh:mm:ss", so comparisons with rewritten literals work.
//
// Access built-ins registered on every Access connection: IIF (SQLite's own),
// KV_ISNULL, NZ, CSTR, CINT, CLNG, CDBL, VAL, UCASE, LCASE, LEN, MID, KV_LEFT,
// KV_RIGHT, DAY, MONTH, YEAR, HOUR, MINUTE, SECOND, INT, FIX, NOW, DATE.
#include <QDateTime>
#include <QString>

#include <vector>

struct sqlite3;

namespace kv::access {

// The SQLite text of one Access statement.
QString RewriteAccessSQL(const QString &AAccessSQL);

// Registers the Access built-ins on an SQLite connection; false on failure.
bool RegisterAccessFunctions(sqlite3 *ADb);

// Parses the inside of an Access #...# literal (without the #s); invalid when
// it is no date.
QDateTime ParseAccessDateLiteral(const QString &AText);

// Folder of the SQLite caches of Access files; set by the program (and by
// tests). Default: the user's cache folder + "/AccessCache".
QString CacheDir();
void SetCacheDir(const QString &ADir);

// The cache database of an Access file, made when missing or stale: the
// cache is keyed by the full path, size and modification time of the file, so
// a changed file is copied again. The copy is made into a temporary file that
// is renamed into place only when every table was copied; a failed copy
// raises ESQLError and leaves no cache behind. *ABuilt tells whether the
// cache was made by this call.
QString EnsureAccessCache(const QString &AAccessFile, bool *ABuilt = nullptr);

// The records of mdb-export's CSV output (comma, double quotes doubled, line
// breaks inside quotes). An empty unquoted field is a null.
struct TMdbCsvField
{
    QString text;
    bool quoted = false;
};
std::vector<std::vector<TMdbCsvField>> ParseMdbExportCsv(const QString &AText);

// True when the file is an SQLite database (by its header).
bool IsSqliteFile(const QString &AFileName);

} // namespace kv::access
