// The Access SQL of the program on SQLite: the input's first line is an
// Access statement, rewritten to SQLite text (the rewrite must not fail on
// any text); the rest is split at NUL bytes into up to three values, each
// bound as text or, with a leading '#', as a number, to one of the registered
// Access built-ins chosen by the first byte.
#include "FuzzSupport.h"
#include "kvAccessSql.h"

#include <sqlite3.h>

#include <QList>

#include <cstdlib>

namespace {

struct TFuzzAccessFunction
{
    const char *Name;
    int Args;
};

const TFuzzAccessFunction FuzzAccessFunctions[] = {
    {"KV_ISNULL", 1}, {"NZ", 1},    {"NZ", 2},    {"CSTR", 1}, {"CINT", 1}, {"CLNG", 1},   {"CDBL", 1},
    {"VAL", 1},       {"UCASE", 1}, {"LCASE", 1}, {"LEN", 1},  {"MID", 2},  {"MID", 3},    {"KV_LEFT", 2},
    {"KV_RIGHT", 2},  {"YEAR", 1},  {"MONTH", 1}, {"DAY", 1},  {"HOUR", 1}, {"MINUTE", 1}, {"SECOND", 1},
    {"INT", 1},       {"FIX", 1},   {"NOW", 0},   {"DATE", 0},
};

sqlite3 *FuzzAccessDatabase()
{
    static sqlite3 *db = [] {
        sqlite3 *d = nullptr;
        if (sqlite3_open(":memory:", &d) != SQLITE_OK || !kv::access::RegisterAccessFunctions(d))
            std::abort();
        return d;
    }();
    return db;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *AData, std::size_t ASize)
{
    if (ASize < 1)
        return 0;
    fuzz::Folder();
    const QByteArray all(reinterpret_cast<const char *>(AData + 1), static_cast<qsizetype>(ASize - 1));
    const qsizetype eol = all.indexOf('\n');
    const QString statement = QString::fromUtf8(eol < 0 ? all : all.left(eol));
    fuzz::Guarded([&] {
        (void)kv::access::RewriteAccessSQL(statement);
        (void)kv::access::ParseAccessDateLiteral(statement);
    });
    const QList<QByteArray> values = (eol < 0 ? QByteArray() : all.mid(eol + 1)).split('\0');
    const TFuzzAccessFunction &fn = FuzzAccessFunctions[AData[0] % std::size(FuzzAccessFunctions)];
    QByteArray sql = QByteArray("SELECT ") + fn.Name + '(';
    for (int i = 0; i < fn.Args; ++i)
        sql += i ? ", ?" : "?";
    sql += ')';
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(FuzzAccessDatabase(), sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
        std::abort();
    for (int i = 0; i < fn.Args; ++i) {
        const QByteArray v = i < values.size() ? values[i] : QByteArray();
        if (v.startsWith('#'))
            sqlite3_bind_double(stmt, i + 1, std::strtod(v.mid(1).constData(), nullptr));
        else if (v == "null")
            sqlite3_bind_null(stmt, i + 1);
        else
            sqlite3_bind_text(stmt, i + 1, v.constData(), int(v.size()), SQLITE_TRANSIENT);
    }
    while (sqlite3_step(stmt) == SQLITE_ROW)
        (void)sqlite3_column_text(stmt, 0);
    sqlite3_finalize(stmt);
    return 0;
}
