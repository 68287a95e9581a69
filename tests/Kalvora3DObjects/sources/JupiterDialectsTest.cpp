// The same generated queries give the same rows on SQLite (through the Access
// dialect), Firebird and PostgreSQL, and the rows a direct computation on the
// fixture's data gives.
#include "kvDatabaseUtils.h"
#include "kvJupiterFixture.h"
#include "kvUserQuestion.h"
#include "kvSQLDialects.h"
#include "kvSourceADO.h"
#include "kvSourceDBX.h"
#include "kvSqlConnection.h"
#include "kvTestServers.h"
#include "TestUtils.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace {

using kvtest::jupiter::Engine;
using Ids = std::set<std::pair<int, int>>;

// Builds SQL with the dialect helpers, runs it on up to three engines loaded with the same
// borehole fixture, and compares the rows with a set computed in C++ from the fixture's data. The
// engines are set up once for the whole suite; each that loads becomes a Db in the shared list,
// and for a server engine that does not the reason is kept. Most tests hand expectRows a function
// that writes the statement for a given dialect. The last two change database content instead and
// run on one engine each.
struct Db
{
    QString Name;
    // Both pointers refer to objects held by Shared and stay valid until TearDownTestSuite deletes
    // it. Dialect decides how a statement is written, Conn runs it; for PostgreSQL they are
    // separate objects.
    TekKvSource *Dialect = nullptr;
    TSqlConnection *Conn = nullptr;
};

class JupiterDialects : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite. Only SQLite is required; a server engine that
    // cannot be set up is noted in missing and left out of dbs, and EveryEngineIsThere reports it.
    static void SetUpTestSuite()
    {
        s = new Shared;
        // SQLite: the file is opened as an Access-dialect source.
        {
            TSqlConnection c;
            c.SetDatabaseName(s->dir.filePath("jupiter.sqlite"));
            c.Open();
            QString err;
            ASSERT_TRUE(kvtest::jupiter::load(c.Database(), Engine::SQLite, &err)) << err.toStdString();
        }
        s->access.SetSource(s->dir.filePath("jupiter.sqlite"));
        s->access.SetOpen(true);
        ASSERT_TRUE(s->access.GetOpen());
        s->dbs.push_back({"SQLite", &s->access, s->access.Connection()});

        QString err;
        const QString fdb = kvtest::createFirebirdDatabase("jupiter", &err);
        if (!fdb.isEmpty()) {
            const kvtest::DbServer &fb = kvtest::firebirdServer();
            s->firebird.SetHostName(fb.Host);
            s->firebird.SetPort(fb.Port);
            s->firebird.SetDatabase(fdb);
            s->firebird.SetUserName(fb.User);
            s->firebird.SetPassword(fb.Password);
            s->firebird.SetOpen(true);
            // Both conditions must hold before the engine is listed, or tests would query a
            // database without its tables; && keeps load from running on a closed source.
            if (s->firebird.GetOpen()
                && kvtest::jupiter::load(s->firebird.SQLConnection()->Database(), Engine::Firebird, &err))
                s->dbs.push_back({"Firebird", &s->firebird, s->firebird.SQLConnection()});
            else
                s->missing << "Firebird: " + err;
        } else {
            s->missing << "Firebird: " + err;
        }

        const QString pg = kvtest::createPostgresDatabase("jupiter", &err);
        if (!pg.isEmpty()) {
            const kvtest::DbServer &p = kvtest::postgresServer();
            // No source is opened here: pgConn talks to the server and pgDialect only carries the
            // source type that the SQL helpers go by.
            s->pgConn.SetDriverName("QPSQL");
            s->pgConn.SetHostName(p.Host);
            s->pgConn.SetPort(p.Port);
            s->pgConn.SetUserName(p.User);
            s->pgConn.SetDatabaseName(pg);
            s->pgDialect.SetSourceType(TekKvSourceType::stNbPostGreSQL);
            // Open reports failure by exception; caught here, it costs the suite one engine and
            // not the other two.
            try {
                s->pgConn.Open();
                if (kvtest::jupiter::load(s->pgConn.Database(), Engine::PostgreSQL, &err))
                    s->dbs.push_back({"PostgreSQL", &s->pgDialect, &s->pgConn});
                else
                    s->missing << "PostgreSQL: " + err;
            } catch (const std::exception &e) {
                s->missing << QString("PostgreSQL: ") + e.what();
            }
        } else {
            s->missing << "PostgreSQL: " + err;
        }
    }
    static void TearDownTestSuite()
    {
        delete s;
        s = nullptr;
    }

    // Runs the statement on every engine and compares with the expectation.
    // An empty answer is expected only where AEmptyExpected says so (so that a
    // condition that selects nothing by mistake is not missed).
    void expectRows(const char *what, const std::function<QStringList(const TekKvSource *)> &build, const Ids &expected,
                    bool AEmptyExpected = false)
    {
        ASSERT_EQ(expected.empty(), AEmptyExpected) << what;
        for (const Db &db : s->dbs) {
            const QStringList sql = build(db.Dialect);
            if (sql.isEmpty())
                continue; // no form in this dialect
            std::unique_ptr<TSqlQuery> q;
            try {
                q = db.Conn->OpenQuery(sql.join('\n'));
            } catch (const std::exception &e) {
                // One engine's error is recorded and the loop goes on, so the others are still
                // checked.
                ADD_FAILURE() << what << " on " << db.Name.toStdString() << ": " << e.what();
                continue;
            }
            // Rows are collected as pairs of the first two columns, with 0 for the second when
            // there is only one, in a set: neither the order of rows nor duplicates count in the
            // comparison.
            Ids got;
            for (q->First(); !q->Eof(); q->Next())
                got.insert({q->AsInteger(0), q->FieldCount() > 1 ? q->AsInteger(1) : 0});
            EXPECT_EQ(got, expected) << what << " on " << db.Name.toStdString() << "\n" << sql.join('\n').toStdString();
        }
    }

    struct Shared
    {
        // Members are destroyed in reverse order, so the connections go before dir removes the
        // SQLite file.
        QTemporaryDir dir;
        TekKvSourceAccess access;
        TekKvSourceFirebird firebird;
        TSqlConnection pgConn;
        TekKvSourceFile pgDialect;
        std::vector<Db> dbs;
        QStringList missing;
    };
    static Shared *s;
};
JupiterDialects::Shared *JupiterDialects::s = nullptr;

const auto &D()
{
    return kvtest::jupiter::data();
}

// The other tests pass over an engine that is not listed, so this is the one that fails when one
// is missing.
TEST_F(JupiterDialects, EveryEngineIsThere)
{
    EXPECT_EQ(s->dbs.size(), 3u) << s->missing.join("; ").toStdString();
}

TEST_F(JupiterDialects, TopN)
{
    Ids expected;
    for (int i = 1; i <= 10; ++i)
        expected.insert({i, 0});
    expectRows(
        "top 10",
        [](const TekKvSource *src) -> QStringList {
            // Row limits take one of two forms here: a clause after SELECT or a row-number
            // condition in WHERE; a dialect with neither is skipped. WHERE is added only for the
            // second form, as it would otherwise stand there without a condition.
            const QString top = SQLTopClause(src, 10);
            QStringList l{"SELECT " + top + " BOREHOLEID", "FROM BOREHOLE"};
            if (top.isEmpty()) {
                if (TekSqlDialect(src).RowNumLine(10).isEmpty())
                    return {}; // no row limit in this dialect
                l << "WHERE";
                SQLAddRowNumLimit(src, l, 10, false);
            }
            l << "ORDER BY BOREHOLEID";
            return l;
        },
        expected);
}

TEST_F(JupiterDialects, ExtentWindow)
{
    // The expected set uses the window widened to whole numbers: 505000.3 becomes 505000 and
    // 512000.7 becomes 512001. Boreholes without coordinates are left out, as a comparison with
    // null selects no row in SQL.
    const double minX = 505000.3, maxX = 512000.7, minY = 6105000.2, maxY = 6112000.9;
    Ids expected;
    for (const auto &b : D().Boreholes)
        if (b.HasXY && b.X >= 505000 && b.X <= 512001 && b.Y >= 6105000 && b.Y <= 6112001)
            expected.insert({b.Id, 0});
    expectRows(
        "extent",
        [&](const TekKvSource *src) {
            QStringList l{"SELECT B.BOREHOLEID", "FROM BOREHOLE B", "WHERE"};
            SQLAddExtentCondition(src, l, minX, maxX, minY, maxY, "B.XUTM32EUREF89", "B.YUTM32EUREF89", "  ");
            return l;
        },
        expected);
}

TEST_F(JupiterDialects, DateRangeHoldsTheWholeLastDay)
{
    // to is midnight at the start of 29 February 2004. Adding a day and comparing with < takes in
    // a measurement at 15:30 that day, which <= to would lose.
    const QDateTime from(QDate(2003, 3, 1), QTime(0, 0)), to(QDate(2004, 2, 29), QTime(0, 0));
    Ids expected;
    for (const auto &w : D().WatLevels)
        if (w.TimeOfMeas >= from && w.TimeOfMeas < to.addDays(1))
            expected.insert({w.BoreholeId, w.WatLevelNo});
    expectRows(
        "date range",
        [&](const TekKvSource *src) {
            return QStringList{"SELECT BOREHOLEID, WATLEVELNO", "FROM WATLEVEL", "WHERE",
                               "  " + SQLDateRangeCondition(src, "TIMEOFMEAS", from, to)};
        },
        expected);
}

TEST_F(JupiterDialects, SeasonAcrossNewYear)
{
    Ids expected;
    for (const auto &w : D().WatLevels) {
        const QDate d = w.TimeOfMeas.date();
        // 20 November to 10 February crosses the new year, so the parts are joined by "or". The
        // helper takes start day, end day, start month, end month: 20, 10, 11, 2.
        if ((d.month() == 11 && d.day() >= 20) || d.month() == 12 || d.month() == 1
            || (d.month() == 2 && d.day() <= 10))
            expected.insert({w.BoreholeId, w.WatLevelNo});
    }
    expectRows(
        "season",
        [&](const TekKvSource *src) {
            return QStringList{"SELECT BOREHOLEID, WATLEVELNO", "FROM WATLEVEL", "WHERE",
                               "  " + SQLSeasonCondition(src, "TIMEOFMEAS", 20, 10, 11, 2)};
        },
        expected);
    // Within one month: the days from the start day to the end day, so a
    // start day after the end day selects nothing on every engine.
    for (const auto &days : {std::pair{5, 20}, std::pair{20, 5}}) {
        const int from = days.first;
        const int to = days.second;
        // Days 20 to 5 within March leave this set empty, which from > to announces to expectRows.
        Ids inMonth;
        for (const auto &w : D().WatLevels) {
            const QDate d = w.TimeOfMeas.date();
            if (d.month() == 3 && d.day() >= from && d.day() <= to)
                inMonth.insert({w.BoreholeId, w.WatLevelNo});
        }
        expectRows(
            "season within March",
            [&](const TekKvSource *src) {
                return QStringList{"SELECT BOREHOLEID, WATLEVELNO", "FROM WATLEVEL", "WHERE",
                                   "  " + SQLSeasonCondition(src, "TIMEOFMEAS", from, to, 3, 3)};
            },
            inMonth, from > to);
    }
}

TEST_F(JupiterDialects, EveryNthRowAndNotNull)
{
    Ids every7, withTop;
    for (const auto &b : D().Boreholes)
        if (b.Id % 7 == 0)
            every7.insert({b.Id, 0});
    for (const auto &sc : D().Screens)
        if (sc.HasTop)
            withTop.insert({sc.BoreholeId, 0});
    expectRows(
        "every 7th",
        [&](const TekKvSource *src) {
            QStringList l{"SELECT BOREHOLEID", "FROM BOREHOLE", "WHERE", "  (BOREHOLEID > 0)"};
            SQLAddEveryNthFilter(src, l, 7, true, "BOREHOLEID");
            return l;
        },
        every7);
    expectRows(
        "not null",
        [&](const TekKvSource *src) -> QStringList {
            const QString nn = SQLIsNotNull(src, "TOP");
            if (nn.isEmpty())
                return {};
            // No space after WHERE: the text from SQLIsNotNull has to start with one.
            return {"SELECT BOREHOLEID", "FROM SCREEN", "WHERE" + nn};
        },
        withTop);
}

TEST_F(JupiterDialects, CaseInsensitiveMatch)
{
    Ids expected;
    for (const auto &l : D().LithSamps)
        if (l.RockSymbol.startsWith('D'))
            expected.insert({l.BoreholeId, l.SampleNo});
    expectRows(
        "upper like",
        [&](const TekKvSource *src) {
            // Access patterns use * as the wildcard.
            const QString pattern = src->GetSourceType() == TekKvSourceType::stAccess ? "'d*'" : "'D%'";
            return QStringList{"SELECT BOREHOLEID, SAMPLENO", "FROM LITHSAMP", "WHERE",
                               "  " + SQLUpperLike(src, "ROCKSYMBOL") + " " + pattern};
        },
        expected);
}

TEST_F(JupiterDialects, QualityLevelsOnFirebirdAsOnSQLite)
{
    if (!s->firebird.GetOpen())
        GTEST_SKIP() << s->missing.join("; ").toStdString();
    // Answers Yes to whatever the update asks; the former handler is back before the ASSERT, which
    // may leave the test.
    auto prev = SetMessageDlgHandler([](auto, auto, auto) { return TModalResult::mrYes; });
    const bool ok = TKalvoraDatabaseUtils::UpdateJupiterWithQuality(s->firebird);
    SetMessageDlgHandler(prev);
    ASSERT_TRUE(ok);
    const auto expected = kvtest::jupiter::expectedQualityLevels(true);
    auto q = s->firebird.SQLConnection()->OpenQuery(
        "SELECT BOREHOLEID, QUALITY_LOCATION, QUALITY_DATA, QUALITY_SUM FROM BOREHOLE");
    ASSERT_EQ(q->RecordCount(), qint64(expected.size()));
    for (q->First(); !q->Eof(); q->Next()) {
        const auto &e = expected.at(q->AsInteger(0));
        EXPECT_EQ(q->AsInteger(1), e.first) << q->AsInteger(0);
        EXPECT_EQ(q->AsInteger(2), e.second) << q->AsInteger(0);
        EXPECT_EQ(q->AsInteger(3), std::min(e.first, e.second)) << q->AsInteger(0);
    }
}

// WHERE texts that smuggle further statements past plain quoting: the guard
// refuses them, and a PostgreSQL connection refuses a batch even when the
// text reaches it; the table named in them is still there for psql.
TEST_F(JupiterDialects, SmuggledStatementsNeverRunOnPostgreSQL)
{
    if (!s->pgConn.Connected())
        GTEST_SKIP() << s->missing.join("; ").toStdString();
    s->pgConn.ExecSQL("CREATE TABLE IF NOT EXISTS victim (name text)");
    s->pgConn.ExecSQL("INSERT INTO victim VALUES ('kept')");
    // In each text PostgreSQL reads the leading literal as a single quote character and sees what
    // follows as statements of their own. A reader that knows only plain quoting takes the quote
    // in E'\'' or between the dollar signs as part of a string that runs on to the last quote, and
    // so misses the semicolons.
    const char *hostile[] = {
        R"(name = E'\'' ) ; COMMIT; BEGIN READ WRITE; DROP TABLE victim; COMMIT; SELECT ( 1 -- ')",
        R"(name = $$'$$ ) ; DROP TABLE victim; SELECT ( 1 -- ')",
        R"(name = $t$'$t$ ) ; DROP TABLE victim; SELECT ( 1 -- ')",
    };
    for (const char *h : hostile) {
        SCOPED_TRACE(h);
        QStringList where;
        EXPECT_THROW(SQLAddWhereText(where, QString::fromUtf8(h), false), ESourceError);
        // Past the guard, the connection still sends no batch.
        const QString sql = QStringLiteral("SELECT name FROM victim WHERE (") + QString::fromUtf8(h) + ")";
        // The text is put straight into the statement here, so the refusal must come from the
        // connection, on both ways of running SQL.
        EXPECT_THROW(s->pgConn.OpenQuery(sql), ESQLError);
        EXPECT_THROW(s->pgConn.ExecSQL(sql), ESQLError);
        // Throws if the table is gone, and shows that the connection still works after a refusal.
        auto q = s->pgConn.OpenQuery("SELECT COUNT(*) FROM victim");
        EXPECT_GE(q->AsInteger(0), 1);
    }
    if (kvtest::haveProgram("psql")) {
        const kvtest::DbServer &p = kvtest::postgresServer();
        QString out;
        // psql is a session of its own, so it sees only what was committed; -At prints bare
        // values, so one row gives just its name.
        EXPECT_EQ(kvtest::runProgram("psql",
                                     {"-X", "-q", "-h", p.Host, "-p", QString::number(p.Port), "-U", p.User, "-d",
                                      s->pgConn.DatabaseName(), "-At", "-c", "SELECT name FROM victim"},
                                     &out),
                  0)
            << out.toStdString();
        EXPECT_EQ(out.trimmed(), "kept");
    }
    // One statement with a trailing semicolon and a dollar-quoted ';' still runs.
    auto q = s->pgConn.OpenQuery("SELECT $$a;b$$ AS v;");
    EXPECT_EQ(q->AsString(0), "a;b");
}

} // namespace
