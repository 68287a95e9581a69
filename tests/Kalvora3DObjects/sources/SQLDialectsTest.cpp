// The SQL text of every dialect, as a table of cases.
#include "kvSQLDialects.h"
#include "kvSourceADO.h"
#include "kvSourceDBX.h"
#include "kvSourceSpatiaLite.h"
#include "kvSqlConnection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

using T = TekKvSourceType;

// One source per dialect column; SQLite stands for the sources without a
// dialect of their own (SpatiaLite), PostgreSQL for the portal type.
struct Dialects
{
    TekKvSourceAccess access;
    TekKvSourceFirebird firebird;
    TekKvSourceMSSQL mssql;
    TekKvSourceOracle oracle;
    TekKvSourceSpatiaLite sqlite;
    // A file source whose type is then switched in the constructor, so the dialect is seen to
    // follow the source type and not the class.
    std::unique_ptr<TekKvSource> postgres = std::make_unique<TekKvSourceFile>();
    Dialects() { postgres->SetSourceType(T::stNbPostGreSQL); }
    // The order is that of the columns in Row::expected; a change in one needs the same change in
    // the other. The pointers are valid as long as this object lives.
    std::vector<const TekKvSource *> all() const
    {
        return {&access, &firebird, &mssql, &oracle, &sqlite, postgres.get()};
    }
};

// One construct with its text in six dialects. The function is called once for each source, and
// its result is compared with the entry at the same index.
struct Row
{
    // Only a label for the failure message.
    const char *construct;
    std::function<QString(const TekKvSource *)> make;
    // Access, Firebird, SQL Server, Oracle, SQLite, PostgreSQL
    std::array<const char *, 6> expected;
};

// Lets functions that append to a list be used as an expression. The rows join the result with
// '|', so the expected text also shows where one line ends and the next begins.
QStringList lines(const std::function<void(QStringList &)> &f)
{
    QStringList l;
    f(l);
    return l;
}

TEST(SQLDialects, TextOfEveryConstructPerDialect)
{
    Dialects d;
    const QDateTime from(QDate(2020, 1, 5), QTime(13, 45, 0));
    // A leap day at midnight. The range condition takes the end as a whole day and compares with
    // "<" against the day after, hence 2020-03-01 in the expected texts, not 2020-02-29.
    const QDateTime to(QDate(2020, 2, 29), QTime(0, 0));
    // The dialects differ in more than keywords. A closing quote character inside a name is
    // doubled: a]b"c becomes [a]]b"c] for Access and SQL Server, but "a]b""c" for Firebird, where
    // only the double quote counts. Access writes times with dots between # signs. Oracle takes
    // plain dates, so the 13:45 of the start is lost and its range begins at midnight. SQL Server
    // leaves out the time when it is midnight, as in '20200301'. The row limit is TOP, FIRST or,
    // for Oracle, a ROWNUM condition.
    const std::vector<Row> rows = {
        {"quote",
         [](auto s) { return SQLQuoteName(s, "Well No"); },
         {"[Well No]", "\"Well No\"", "[Well No]", "Well No", "Well No", "Well No"}},
        {"quote with closing char",
         [](auto s) { return SQLQuoteName(s, "a]b\"c"); },
         {"[a]]b\"c]", "\"a]b\"\"c\"", "[a]]b\"c]", "a]b\"c", "a]b\"c", "a]b\"c"}},
        {"upper like",
         [](auto s) { return SQLUpperLike(s, "NAME"); },
         {"NAME LIKE", "UPPER(NAME) LIKE", "NAME LIKE", "UPPER(NAME) LIKE", "NAME", "UPPER(NAME) LIKE"}},
        {"not null",
         [](auto s) { return SQLIsNotNull(s, "Z"); },
         {" NOT ISNULL(Z) ", " Z IS NOT NULL ", " (Z IS NOT NULL ) ", " (Z IS NOT NULL ) ", "", ""}},
        {"top 500", [](auto s) { return SQLTopClause(s, 500); }, {"TOP 500", "FIRST 500", "TOP 500", "", "", ""}},
        {"top 0", [](auto s) { return SQLTopClause(s, 0); }, {"", "", "", "", "", ""}},
        {"rownum",
         [](auto s) { return lines([&](QStringList &l) { SQLAddRowNumLimit(s, l, 500, true); }).join('|'); },
         {"", "", "", "    AND|  ROWNUM <= 500 ", "", ""}},
        {"every 5th",
         [](auto s) { return lines([&](QStringList &l) { SQLAddEveryNthFilter(s, l, 5, true, "W.ID"); }).join('|'); },
         {"    AND |W.ID mod 5 = 0", "    AND |mod(W.ID, 5) = 0", "    AND |W.ID % 5 = 0", "", "",
          "    AND |mod(W.ID, 5) = 0"}},
        {"every 1st",
         [](auto s) { return lines([&](QStringList &l) { SQLAddEveryNthFilter(s, l, 1, true, "W.ID"); }).join('|'); },
         {"", "", "", "", "", ""}},
        {"day",
         [](auto s) { return SQLDayMonthCondition(s, "D", true, ">=", 3); },
         {"(  DAY(D) >= 3)", "(EXTRACT(DAY FROM D) >= 3)", "(  DAY(D) >= 3)", "(EXTRACT(DAY FROM D) >= 3)", "",
          "(EXTRACT(DAY FROM D) >= 3)"}},
        {"month",
         [](auto s) { return SQLDayMonthCondition(s, "D", false, "=", 11); },
         {"(MONTH(D) = 11)", "(EXTRACT(MONTH FROM D) = 11)", "(MONTH(D) = 11)", "(EXTRACT(MONTH FROM D) = 11)", "",
          "(EXTRACT(MONTH FROM D) = 11)"}},
        {"literal",
         [from](auto s) { return SQLDateTimeLiteral(s, from); },
         {"#2020-01-05 13.45.00#", "'2020-01-05 13:45:00'", "'20200105 13:45:00'", "'2020-01-05'", "",
          "'2020-01-05 13:45:00'"}},
        {"date range",
         [from, to](auto s) { return SQLDateRangeCondition(s, "D", from, to); },
         {"(D >= #2020-01-05 13.45.00# AND D < #2020-03-01 00.00.00#)",
          "(D >= '2020-01-05 13:45:00' AND D < '2020-03-01 00:00:00')", "(D >= '20200105 13:45:00' AND D < '20200301')",
          "(D >= DATE '2020-01-05') AND (D < DATE '2020-03-01')", "",
          "(D >= '2020-01-05 13:45:00' AND D < '2020-03-01 00:00:00')"}},
        {"field list",
         [](auto s) { return SQLQuoteFieldList(s, "Well No,X"); },
         {"[Well No], [X]", "\"Well No\", \"X\"", "[Well No], [X]", "Well No, X", "Well No, X", "Well No, X"}},
    };
    for (const Row &r : rows) {
        const auto sources = d.all();
        // The index is both source and column, and the message names them, so one run lists every
        // wrong cell instead of stopping at the first.
        for (size_t i = 0; i < sources.size(); ++i)
            EXPECT_EQ(r.make(sources[i]).toStdString(), std::string(r.expected[i])) << r.construct << " / column " << i;
    }
}

TEST(SQLDialects, NullSourceGivesNothing)
{
    // Without a source no dialect is known, and the name comes back unquoted.
    EXPECT_EQ(SQLQuoteName(nullptr, "A"), "A");
    EXPECT_EQ(SQLTopClause(nullptr, 5), "");
    EXPECT_EQ(SQLSeasonCondition(nullptr, "D", 1, 2, 3, 4), "");
    EXPECT_EQ(SQLDateRangeCondition(nullptr, "D", QDateTime::currentDateTime(), QDateTime::currentDateTime()), "");
}

TEST(SQLDialects, SeasonWrapsPastDecember)
{
    TekKvSourceAccess a;
    // The arguments are first day, last day, first month, last month: 20 November to 10 February.
    // The day limits apply to the end months only, while December and January between them count
    // in full. AND binds tighter than OR, so each limit belongs to the month beside it, and the
    // outer parentheses keep the whole usable inside a longer condition.
    EXPECT_EQ(SQLSeasonCondition(&a, "D", 20, 10, 11, 2),
              "((  DAY(D) >= 20) AND (MONTH(D) = 11) OR (MONTH(D) = 12) OR (MONTH(D) = 1) OR (  DAY(D) <= 10) AND "
              "(MONTH(D) = 2))");
    // Within one month both limits and the month must hold together; it is a plain chain of ANDs
    // without outer parentheses.
    EXPECT_EQ(SQLSeasonCondition(&a, "D", 5, 10, 3, 3), "(  DAY(D) >= 5) AND (  DAY(D) <= 10) AND (MONTH(D) = 3)");
    // No wrap here: April lies between the end months and gets no day limit.
    EXPECT_EQ(SQLSeasonCondition(&a, "D", 1, 31, 3, 5),
              "((  DAY(D) >= 1) AND (MONTH(D) = 3) OR (MONTH(D) = 4) OR (  DAY(D) <= 31) AND (MONTH(D) = 5))");
    // From the 15th back to the 10th of the same month: the days 15 to 10,
    // which no date has (no run round the year).
    EXPECT_EQ(SQLSeasonCondition(&a, "D", 15, 10, 3, 3), "(  DAY(D) >= 15) AND (  DAY(D) <= 10) AND (MONTH(D) = 3)");
}

TEST(SQLDialects, ExtentWindowRoundsOutwards)
{
    TekKvSourceAccess a;
    QStringList l;
    // Lower bounds are rounded down and upper ones up, so no point of the window is lost: 512345.6
    // becomes 512345 and 512399.2 becomes 512400. A whole number such as 6000100.0 stays as it is.
    // The last argument is the indent put before each line.
    SQLAddExtentCondition(&a, l, 512345.6, 512399.2, 6000000.5, 6000100.0, "X", "Y", "  ");
    EXPECT_EQ(l.join('|'), "  (X >= 512345)|    AND|  (X <= 512400)|    AND|  (Y >= 6000000)|    AND|  (Y <= 6000100)");
    l.clear();
    // A window without width in X adds no condition at all, although its Y range of 0 to 10 is
    // valid.
    SQLAddExtentCondition(&a, l, 5, 5, 0, 10, "X", "Y", "");
    EXPECT_TRUE(l.isEmpty());
    // Far and infinite bounds stay whole numbers that keep the window's
    // meaning (they once became the lowest 64-bit number, so that "X <= 1e300"
    // selected nothing).
    l.clear();
    // Bounds beyond 2^53 = 9007199254740992 are held at that number with their sign; up to there a
    // double represents whole numbers exactly.
    SQLAddExtentCondition(&a, l, -1e300, 1e300, -std::numeric_limits<double>::infinity(),
                          std::numeric_limits<double>::infinity(), "X", "Y", "");
    EXPECT_EQ(l.join('|'), "(X >= -9007199254740992)|  AND|(X <= 9007199254740992)|  AND|"
                           "(Y >= -9007199254740992)|  AND|(Y <= 9007199254740992)");
    // Not a number gives the widest bound on its side: false asks for the lower one, true for the
    // upper, so such a bound excludes nothing within that range.
    EXPECT_EQ(SQLExtentBoundText(std::nan(""), false), "-9007199254740992");
    EXPECT_EQ(SQLExtentBoundText(std::nan(""), true), "9007199254740992");
}

TEST(SQLDialects, WhereTextIsOneConditionOnly)
{
    QStringList l;
    // The text is a pair of double quotes with nothing between them, which counts as no condition.
    SQLAddWhereText(l, "\"\"", true);
    EXPECT_TRUE(l.isEmpty());
    // The comma separates the lines of the condition. Two lines plus the opening and closing
    // parenthesis make four entries; a condition of one line makes three, which the later checks
    // rely on.
    SQLAddWhereText(l, "X > 0,AND Y > 0", false);
    EXPECT_EQ(l.join('|'), "  (|   X > 0|   AND Y > 0|  )");
    // A statement break, both comment forms, a parenthesis that would close the one put round the
    // condition, and a literal without an end.
    const char *refused[] = {"X > 0; DROP TABLE BOREHOLE", "X > 0 -- comment", "X > 0 /* c */", "X > 0) OR (1 = 1",
                             "NAME = 'a"};
    for (const char *w : refused) {
        QStringList l2;
        EXPECT_THROW(SQLAddWhereText(l2, QString::fromLatin1(w), true), ESourceError) << w;
        // The text is checked before anything is added, so a refused condition leaves no
        // half-written parentheses in the list.
        EXPECT_TRUE(l2.isEmpty()) << w;
    }
    // Quotes inside a literal are no statement break.
    QStringList l3;
    // The outer double quotes are taken off first; what remains is one condition whose semicolon
    // lies within a literal.
    SQLAddWhereText(l3, "\"NAME = 'a;b'\"", false);
    EXPECT_EQ(l3.size(), 3);
}

// Texts that look like one condition under plain quoting but hold further
// statements or a comment under one dialect's quoting, and texts that are one
// condition everywhere.
TEST(SQLDialects, WhereTextGuardKnowsEachDialectsQuoting)
{
    // A text is accepted only if it is one condition under each dialect's reading. Take E'\'' ) ;
    // in the first case: plain quoting sees '' as a doubled quote and the rest as part of the
    // literal, but PostgreSQL reads \' as an escaped quote, so the literal ends at the next one
    // and the semicolon is a real statement break.
    struct Case
    {
        // Written as raw strings, so the backslashes and quotes reach the function exactly as they
        // stand here.
        const char *Text;
        bool Accepted;
    } cases[] = {
        // PostgreSQL: \' does not end an E'...' string.
        {R"(name = E'\'' ) ; COMMIT; BEGIN READ WRITE; DROP TABLE victim; COMMIT; SELECT ( 1 -- ')", false},
        {R"(name = e'\'' ) ; DROP TABLE victim; SELECT ( 1 -- ')", false},
        // PostgreSQL dollar quotes hide a quote.
        {R"(name = $$'$$ ) ; DROP TABLE victim; SELECT ( 1 -- ')", false},
        {R"(name = $q$'$q$ ) ; DROP TABLE victim; SELECT ( 1 -- ')", false},
        // SQL Server: ]] is a bracket inside a name.
        {R"([x]]' ] = 1 ) ; DROP TABLE victim; SELECT ( 1 -- ')", false},
        // Oracle: q'[...]' strings.
        {R"(name = q'[']' ) ; DROP TABLE victim; SELECT ( 1 -- ')", false},
        // Parentheses closed under one dialect's quoting only.
        {R"(name = E'\'' ) OR ( '1' = '1')", false},
        // One condition under every dialect.
        {R"(name = 'O''Brien')", true},
        {R"(name = E'it''s' AND x = 1)", true},
        {R"(path = 'C:\')", true},
        // A ';' inside a dollar quote is a statement break under the other dialects' quoting.
        {R"(name = $$a;b$$)", false},
        {R"([a]]b] = 'x;y')", true},
        {R"(x = $1)", true},
        {R"(d >= #2020-01-01# AND t = 'a;b')", true},
    };
    for (const Case &c : cases) {
        QStringList l;
        if (c.Accepted) {
            EXPECT_NO_THROW(SQLAddWhereText(l, QString::fromUtf8(c.Text), false)) << c.Text;
            // Opening parenthesis, the condition on one line, closing parenthesis.
            EXPECT_EQ(l.size(), 3) << c.Text;
        } else {
            EXPECT_THROW(SQLAddWhereText(l, QString::fromUtf8(c.Text), false), ESourceError) << c.Text;
            EXPECT_TRUE(l.isEmpty()) << c.Text;
        }
    }
}

TEST(SQLDialects, SourceQueryOnlyForSQLSources)
{
    TekKvSourceSpatiaLite s;
    std::unique_ptr<TSqlQuery> q;
    // Any value but null will do: it is never dereferenced and only shows that the function sets
    // the pointer to null when it refuses.
    QStringList *sql = reinterpret_cast<QStringList *>(1);
    EXPECT_FALSE(GetSourceQuery(&s, q, sql));
    EXPECT_EQ(q, nullptr);
    EXPECT_EQ(sql, nullptr);
    // Month, day, year without leading zeros, unlike the date and time literal for Access in the
    // table above.
    EXPECT_EQ(AccessDateLiteral(QDate(2021, 3, 7)), "#3/7/2021#");
}

} // namespace
