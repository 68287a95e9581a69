// Access files through the SQLite cache, checked against mdb-export, and the
// rewrite of Access SQL.
#include "TestUtils.h"
#include "kvAccessSql.h"
#include "kvSourceADO.h"
#include "kvSqlConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Cell = kv::access::TMdbCsvField;

// Checks the two halves of reading Access data: real files copied into SQLite, and Access SQL
// turned into statements that SQLite runs. The fixture gives each test of the first half an empty
// cache directory of its own and skips it where mdb-export is not there to compare with. One of
// those tests compares cells with what mdbtools prints, the other follows a file through building,
// reuse and renewal of its copy. The AccessSql tests need no fixture: they compare rewritten text,
// or run statements on an in-memory connection with the Access dialect switched on.
class AccessSource : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!kvtest::haveProgram("mdb-export"))
            GTEST_SKIP() << "mdbtools is not installed";
        kv::access::SetCacheDir(cacheDir.path());
    }
    QTemporaryDir cacheDir;
};

TEST_F(AccessSource, TablesEqualWhatMdbExportPrints)
{
    const QString dir = kvtest::sharedTestDataDir() + "/access";
    for (const QString &name :
         {QString("nwind.mdb"), QString("DateTestDatabase.mdb"), QString("ASampleDatabase.accdb")}) {
        const QString file = dir + "/" + name;
        TekKvSourceAccess src;
        src.SetSource(file);
        QStringList tables;
        src.GetTableNames(tables);
        QString out;
        // With -1 the tool prints one table name per line, which the split below needs; both lists
        // are sorted because their order is not part of the check.
        ASSERT_EQ(kvtest::runProgram("mdb-tables", {"-1", file}, &out), 0);
        QStringList expectedTables = out.split('\n', Qt::SkipEmptyParts);
        tables.sort();
        expectedTables.sort();
        EXPECT_EQ(tables, expectedTables) << name.toStdString();
        for (const QString &table : expectedTables) {
            QString csv;
            // Both date formats match the text the loop builds from a QDateTime, and hex gives
            // binary columns a printable form to compare.
            ASSERT_EQ(kvtest::runProgram(
                          "mdb-export",
                          {"-D", "%Y-%m-%d %H:%M:%S", "-T", "%Y-%m-%d %H:%M:%S", "-b", "hex", file, table}, &csv),
                      0);
            const auto rows = kv::access::ParseMdbExportCsv(csv);
            auto q = src.GetQuery();
            ASSERT_TRUE(q);
            q->SQL() << "SELECT * FROM [" + table + "]";
            q->Open();
            // rows[0] holds the column names, so a table of 3 rows gives 4 parsed lines, and r
            // starts at 1.
            ASSERT_EQ(q->RecordCount() + 1, qint64(rows.size())) << table.toStdString();
            ASSERT_EQ(q->FieldCount(), int(rows[0].size()));
            qint64 r = 1;
            for (q->First(); !q->Eof(); q->Next(), ++r) {
                for (int f = 0; f < q->FieldCount(); ++f) {
                    const Cell &e = rows[size_t(r)][size_t(f)];
                    const QString where = name + "/" + table + " row " + QString::number(r) + " " + q->FieldName(f);
                    // In the export a null is an empty cell without quotes, while an empty string
                    // comes quoted; a quoted empty cell must therefore not be null.
                    if (!e.quoted && e.text.isEmpty()) {
                        EXPECT_TRUE(q->IsNull(f)) << where.toStdString();
                        continue;
                    }
                    ASSERT_FALSE(q->IsNull(f)) << where.toStdString();
                    const QVariant v = q->Value(f);
                    bool okE = false;
                    // Apart from dates, only an unquoted cell is compared as a number: a quoted
                    // 007 must come back as that text, not as 7.
                    const double num = e.text.toDouble(&okE);
                    if (v.metaType().id() == QMetaType::QDateTime)
                        EXPECT_EQ(v.toDateTime().toString("yyyy-MM-dd HH:mm:ss"), e.text) << where.toStdString();
                    else if (!e.quoted && okE)
                        EXPECT_DOUBLE_EQ(q->AsFloat(f), num) << where.toStdString();
                    else
                        EXPECT_EQ(q->AsString(f), e.text) << where.toStdString();
                }
            }
        }
    }
}

TEST_F(AccessSource, CacheIsKeptUntilTheFileChanges)
{
    QTemporaryDir work;
    const QString file = work.filePath("copy.mdb");
    ASSERT_TRUE(QFile::copy(kvtest::sharedTestDataDir() + "/access/DateTestDatabase.mdb", file));
    bool built = false;
    const QString first = kv::access::EnsureAccessCache(file, &built);
    EXPECT_TRUE(built);
    // built still holds true from the first call, so this call must itself write false when it
    // reuses the copy.
    const QString second = kv::access::EnsureAccessCache(file, &built);
    EXPECT_FALSE(built);
    EXPECT_EQ(first, second);
    // A changed file (new modification time) is copied again; the old copy goes.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // A minute ahead, the time differs from the cached one even if the whole test runs within one
    // second.
    f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    f.close();
    const QString third = kv::access::EnsureAccessCache(file, &built);
    EXPECT_TRUE(built);
    EXPECT_NE(third, first);
    EXPECT_FALSE(QFileInfo::exists(first));
    // A file that is no Access file never counts as copied.
    const QString bad = work.filePath("bad.mdb");
    kvtest::writeFile(bad, "not an access file");
    EXPECT_THROW(kv::access::EnsureAccessCache(bad), ESQLError);
    EXPECT_TRUE(QDir(cacheDir.path()).entryList({"*.part"}, QDir::Files).isEmpty());
    // The one file left is the copy behind third: the failed build neither added a file nor
    // removed that one.
    EXPECT_EQ(QDir(cacheDir.path()).entryList({"*.sqlite"}, QDir::Files).size(), 1);
}

TEST(AccessSql, RewriteTable)
{
    // Pairs of input and exact output. In #3/1/2020# the month comes first and the missing time
    // becomes midnight; ISNULL and LEFT get a KV_ prefix because SQLite has them as keywords of
    // its own; the last pair shows that string literals and bracketed names pass unchanged.
    const std::vector<std::pair<const char *, const char *>> cases = {
        {"SELECT TOP 5 * FROM [Orders]", "SELECT * FROM [Orders] LIMIT 5"},
        {"SELECT DISTINCT TOP 1 X FROM T;", "SELECT DISTINCT X FROM T LIMIT 1"},
        {"SELECT * FROM T WHERE ID mod 5 = 0", "SELECT * FROM T WHERE ID % 5 = 0"},
        {"WHERE D >= #2020-01-05 13.45.00# AND D < #3/1/2020#",
         "WHERE D >= '2020-01-05 13:45:00' AND D < '2020-03-01 00:00:00'"},
        {"SELECT A & 'x' FROM T", "SELECT A || 'x' FROM T"},
        {"WHERE C LIKE '*SCAN?'", "WHERE C LIKE '%SCAN_'"},
        {"WHERE NOT ISNULL(Z) AND LEFT(N, 2) = 'ab'", "WHERE NOT KV_ISNULL(Z) AND KV_LEFT(N, 2) = 'ab'"},
        {"SELECT 'TOP 5 mod #1/1/2020# & *' FROM [a mod b]", "SELECT 'TOP 5 mod #1/1/2020# & *' FROM [a mod b]"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(kv::access::RewriteAccessSQL(QString::fromLatin1(in)).toStdString(), std::string(out)) << in;
}

TEST(AccessSql, BuiltInsRunOnSqlite)
{
    TSqlConnection c;
    c.SetDatabaseName(":memory:");
    c.SetAccessSQL(true);
    c.Open();
    c.ExecSQL("CREATE TABLE T (ID INTEGER, D DATETIME, N TEXT, Z REAL)");
    // Row 1 has no Z and row 2 no N, so the functions that treat nulls meet both a value and a
    // null.
    c.ExecSQL("INSERT INTO T VALUES (1, '2020-11-20 10:00:00', 'abc', NULL), (2, '2021-02-03 00:00:00', NULL, 2.5)");
    auto q = c.OpenQuery("SELECT ID, DAY(D) AS DD, MONTH(D) AS MM, YEAR(D) AS YY, NZ(N, 'none') AS NN, UCASE(N) AS UN, "
                         "LEN(N) AS L, IIF(KV_ISNULL(Z), -1, Z) AS ZZ, CSTR(ID) & '!' AS S, MID(N, 2, 1) AS M "
                         "FROM T ORDER BY ID");
    ASSERT_EQ(q->RecordCount(), 2);
    q->First();
    EXPECT_EQ(q->AsInteger("DD"), 20);
    EXPECT_EQ(q->AsInteger("MM"), 11);
    EXPECT_EQ(q->AsInteger("YY"), 2020);
    EXPECT_EQ(q->AsString("NN"), "abc");
    EXPECT_EQ(q->AsString("UN"), "ABC");
    EXPECT_EQ(q->AsInteger("L"), 3);
    EXPECT_EQ(q->AsFloat("ZZ"), -1);
    EXPECT_EQ(q->AsString("S"), "1!");
    EXPECT_EQ(q->AsString("M"), "b");
    q->Next();
    EXPECT_EQ(q->AsString("NN"), "none");
    EXPECT_TRUE(q->IsNull("UN"));
    EXPECT_EQ(q->AsFloat("ZZ"), 2.5);
    // Statements of the Access dialect with a row limit and a date literal.
    auto q2 = c.OpenQuery("SELECT TOP 1 ID FROM T WHERE D >= #2021-01-01 00.00.00# AND ID mod 2 = 0");
    ASSERT_EQ(q2->RecordCount(), 1);
    EXPECT_EQ(q2->AsInteger("ID"), 2);
}

// CINT, CLNG, INT and FIX give whole numbers within the 64-bit range and an
// overflow error for anything past it (or no number at all).
TEST(AccessSql, WholeNumberFunctionsRefuseValuesPastTheIntegerRange)
{
    TSqlConnection c;
    c.SetDatabaseName(":memory:");
    c.SetAccessSQL(true);
    c.Open();
    // CINT rounds a half to the even neighbour (2.5 to 2, -3.5 to -4), INT goes down and FIX
    // towards zero. 9007199254740993 is 2^53 + 1, which no double can hold, so it would come back
    // changed if INT went through one.
    const std::vector<std::pair<const char *, qint64>> values = {
        {"CINT(2.5)", 2},
        {"CINT(-3.5)", -4},
        {"CLNG(7.6)", 8},
        {"INT(-2.5)", -3},
        {"FIX(-2.5)", -2},
        {"INT(9007199254740993)", 9007199254740993LL},
        {"FIX(-9.2e18)", -9200000000000000000LL},
    };
    for (const auto &[expr, expected] : values) {
        auto q = c.OpenQuery(QStringLiteral("SELECT %1 AS V").arg(QLatin1String(expr)));
        EXPECT_EQ(q->AsLargeInt("V"), expected) << expr;
    }
    // The 64-bit range ends near 9.223e18, so 9.3e18 lies just outside it while the -9.2e18 above
    // is still inside.
    for (const char *expr : {"CINT(1e300)", "CLNG(-1e300)", "INT(9.3e18)", "FIX(1e19)", "INT(-9.3e18)"})
        EXPECT_THROW(c.OpenQuery(QStringLiteral("SELECT %1 AS V").arg(QLatin1String(expr))), kv::EKvError) << expr;
}

} // namespace
