// Our cloud data service and its client on the values and statements of a
// served database: the program as built, on loopback with the test run's
// PostgreSQL, read through the program's own client. Whole numbers of 64
// bits reach the client's field exactly, on both ways the service writes
// rows (straight from libpq, and through Qt's driver for a column libpq's
// rows are not written for); the statements a client composes stay prepared
// on a worker's connection only a few at a time, whatever it asks for.
#include "CloudServiceFixture.h"

#include "dataset/kvDataSet.h"
#include "kvNbClient.h"
#include "kvTestServers.h"

#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>

namespace cloudstatements {

// The rows of the table of whole numbers, by their ID.
const std::map<int, qint64> WholeNumbers{
    {1, (qint64(1) << 53) + 1},                 // the first whole number a double does not hold
    {2, std::numeric_limits<qint64>::max()},    // 2^63 - 1
    {3, std::numeric_limits<qint64>::min()},    // -2^63
    {4, -(qint64(1) << 53) - 3},                // below -2^53, odd
    {5, std::numeric_limits<qint64>::max() - 1} // 2^63 - 2
};

// Columns of the wide table whose subsets make the statements of the
// prepared-statement test.
constexpr int WideColumns = 12;

QSqlDatabase Open(const QString &AName, const QString &ADatabase)
{
    const kvtest::DbServer &pg = kvtest::postgresServer();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), AName);
    db.setHostName(pg.Host);
    db.setPort(pg.Port);
    db.setUserName(pg.User);
    db.setDatabaseName(ADatabase);
    db.open();
    return db;
}

// The served database "Jupiter values": the table of whole numbers (with a
// column of a type that the service writes through Qt's driver) and a wide
// view whose every row tells the statements prepared in the session that
// reads it, and the session's memory. Empty with the reason in AError.
QString ValuesDatabase(QString &AError)
{
    static QString error;
    static const QString name = [] {
        const QString db = kvtest::createPostgresDatabase(QStringLiteral("cloudvalues"), &error);
        if (db.isEmpty())
            return QString();
        QString cols, values;
        for (int i = 1; i <= WideColumns; ++i) {
            cols += QStringLiteral(", C%1 INTEGER").arg(i);
            values += QStringLiteral(", %1").arg(i);
        }
        QStringList sql{
            QStringLiteral("CREATE TABLE WHOLENUMBERS (ID INTEGER PRIMARY KEY, V BIGINT, U UUID)"),
            QStringLiteral("CREATE TABLE WIDEROWS (ID INTEGER PRIMARY KEY") + cols + QLatin1Char(')'),
            QStringLiteral("INSERT INTO WIDEROWS VALUES (1") + values + QLatin1Char(')'),
            QStringLiteral("CREATE VIEW PREPAREDHERE AS SELECT W.*, (SELECT COUNT(*) FROM pg_prepared_statements) "
                           "AS NPREPARED, (SELECT SUM(total_bytes) FROM pg_backend_memory_contexts) AS BACKENDBYTES, "
                           "pg_backend_pid() AS BACKEND FROM WIDEROWS W")};
        for (const auto &[id, v] : WholeNumbers)
            sql << QStringLiteral("INSERT INTO WHOLENUMBERS VALUES (%1, %2, '00000000-0000-0000-0000-%3')")
                       .arg(id)
                       .arg(v)
                       .arg(id, 12, 10, QLatin1Char('0'));
        bool ok = false;
        {
            QSqlDatabase c = Open(QStringLiteral("cloudvalues_load"), db);
            QSqlQuery q(c);
            ok = c.isOpen();
            for (const QString &s : sql)
                if (ok && !q.exec(s)) {
                    error = s.left(60) + QStringLiteral(": ") + q.lastError().text();
                    ok = false;
                }
            if (!c.isOpen())
                error = c.lastError().text();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("cloudvalues_load"));
        if (!ok)
            return QString();
        const kvtest::DbServer &pg = kvtest::postgresServer();
        QString out;
        if (cloudtest::runAdminOnEntry(QStringLiteral("add-source"),
                                       QJsonObject{{"DataType", "Jupiter"},
                                                   {"DataName", "Jupiter values"},
                                                   {"DataVersion", 1},
                                                   {"SrcDriverName", "Firebird"},
                                                   {"SrcHostName", pg.Host},
                                                   {"SrcPort", pg.Port},
                                                   {"SrcDatabase", db},
                                                   {"SrcUserName", pg.User}},
                                       {}, &out)
            != 0) {
            error = QStringLiteral("add-source: ") + out;
            return QString();
        }
        return db;
    }();
    AError = error;
    return name;
}

// The rows of a table of the served database through the client.
std::unique_ptr<TDataSet> TableRows(TekNbClient &AClient, const QString &ATable, const QStringList &AColumns)
{
    return AClient.GetQuery(QStringLiteral("Jupiter"), QStringLiteral("Jupiter values"), 1, QStringLiteral("Firebird"),
                            QStringLiteral("Generic.TableRows"),
                            {{QStringLiteral("table"), ATable},
                             {QStringLiteral("columns"), QVariantList(AColumns.begin(), AColumns.end())},
                             {QStringLiteral("orderby"), QVariantList{QStringLiteral("ID")}}},
                            TekNbQueryType::qtHardCoded);
}

// A field of /proc/<pid>/status in MB.
double StatusMB(qint64 APid, const char *AField)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(APid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(AField))
            return line.mid(int(std::strlen(AField))).trimmed().split(' ').first().toDouble() / 1024.0;
    return -1;
}

class CloudStatements : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KV_REQUIRE_CLOUD_SERVICE();
        QString error;
        ASSERT_FALSE(ValuesDatabase(error).isEmpty()) << error.toStdString();
        Client.MachineID = QStringLiteral("test-statements");
        QString user = QStringLiteral("KvPublic"), password;
        ASSERT_TRUE(Client.Login(cloudtest::service().Host, cloudtest::service().Port, user, password));
    }
    void TearDown() override { Client.Logoff(); }
    TekNbClient Client{5000};
};

// 2^53 + 1, 2^63 - 1 and -2^63 of a BIGINT column read exactly into the
// client's 64-bit field, whichever way the service writes the rows.
TEST_F(CloudStatements, WholeNumbersOf64BitsReachTheClientsFieldExactly)
{
    const struct
    {
        const char *Way;
        QStringList Columns;
    } ways[] = {
        {"straight from libpq", {QStringLiteral("ID"), QStringLiteral("V")}},
        // A UUID column is written through Qt's driver, and so is the row.
        {"through Qt's driver", {QStringLiteral("ID"), QStringLiteral("V"), QStringLiteral("U")}},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.Way);
        std::unique_ptr<TDataSet> rows;
        try {
            rows = TableRows(Client, QStringLiteral("wholenumbers"), way.Columns);
        } catch (const NimboraException &e) {
            ADD_FAILURE() << e.Message().toStdString();
            continue;
        }
        ASSERT_TRUE(rows);
        const int id = rows->FieldIndex(QStringLiteral("ID")), v = rows->FieldIndex(QStringLiteral("V"));
        EXPECT_EQ(rows->FieldType(v), TFieldType::ftLargeint);
        std::map<int, qint64> got;
        for (rows->First(); !rows->Eof(); rows->Next())
            got[rows->AsInteger(id)] = rows->AsLargeInt(v);
        EXPECT_EQ(got, WholeNumbers);
        if (way.Columns.size() == 3) {
            rows->First();
            EXPECT_EQ(rows->AsString(QStringLiteral("U")), QStringLiteral("00000000-0000-0000-0000-000000000001"));
        }
    }
}

// 3000 statements, each on another list of columns of the wide view: the
// statements prepared in the database session that runs each one (as its
// rows tell) stay a few dozen at most, the sessions' memory and the
// service's stay where they were after the first 500.
TEST_F(CloudStatements, ComposedStatementsStayPreparedOnlyAFewAtATime)
{
    // An instance of its own, whose memory is that of these reads. In a
    // build with AddressSanitizer freed memory waits in the sanitizer's
    // quarantine before it is used again; this instance goes without it.
    std::unique_ptr<QProcess> p;
    const QByteArray asanOptions = qgetenv("ASAN_OPTIONS");
    qputenv("ASAN_OPTIONS", asanOptions + (asanOptions.isEmpty() ? "" : ":")
                                + "quarantine_size_mb=0:thread_local_quarantine_size_kb=0");
    const cloudtest::Service s = cloudtest::startInstance({}, p);
    if (asanOptions.isEmpty())
        qunsetenv("ASAN_OPTIONS");
    else
        qputenv("ASAN_OPTIONS", asanOptions);
    ASSERT_TRUE(s.Ok) << s.Error.toStdString();
    TekNbClient client(5000);
    client.MachineID = QStringLiteral("test-statements-many");
    QString user = QStringLiteral("KvPublic"), password;
    ASSERT_TRUE(client.Login(s.Host, s.Port, user, password));
    constexpr int Statements = 3000, Warm = 500, Stretch = 100;
    qint64 mostPrepared = 0;
    // The memory of each database session once it ran its first Warm
    // statements (its kept statements are as many as they get), and when
    // last seen; the statements it ran.
    struct TSeen
    {
        int Runs = 0;
        double WarmBytes = 0, LastBytes = 0;
    };
    std::map<qint64, TSeen> sessions;
    // The service's growth over stretches of statements after the warm
    // reads, those in which no worker began (a worker's first statement
    // opens its connection and adds that to the service's memory).
    double serviceGrowth = 0, stretchFrom = 0;
    int quietStretches = 0;
    bool workerBegan = false;
    for (int k = 0; k < Statements; ++k) {
        QStringList columns;
        for (int i = 0; i < WideColumns; ++i)
            if (((k + 1) >> i) & 1)
                columns << QStringLiteral("C%1").arg(i + 1);
        columns << QStringLiteral("NPREPARED") << QStringLiteral("BACKENDBYTES") << QStringLiteral("BACKEND");
        std::unique_ptr<TDataSet> rows;
        try {
            rows = TableRows(client, QStringLiteral("preparedhere"), columns);
        } catch (const NimboraException &e) {
            FAIL() << "statement " << k << ": " << e.Message().toStdString();
        }
        ASSERT_TRUE(rows);
        ASSERT_EQ(rows->RecordCount(), 1) << "statement " << k;
        rows->First();
        // Column Cn holds n.
        ASSERT_EQ(rows->AsInteger(columns.first()), columns.first().mid(1).toInt()) << "statement " << k;
        mostPrepared = std::max(mostPrepared, rows->AsLargeInt(QStringLiteral("NPREPARED")));
        const qint64 backend = rows->AsLargeInt(QStringLiteral("BACKEND"));
        const double bytes = rows->AsFloat(QStringLiteral("BACKENDBYTES"));
        TSeen &seen = sessions[backend];
        if (++seen.Runs == Warm)
            seen.WarmBytes = bytes;
        seen.LastBytes = bytes;
        workerBegan = workerBegan || seen.Runs == 1;
        if (k >= Warm && (k - Warm) % Stretch == 0) {
            const double now = StatusMB(p->processId(), "VmRSS:");
            if (k > Warm && !workerBegan) {
                serviceGrowth += now - stretchFrom;
                ++quietStretches;
            }
            stretchFrom = now;
            workerBegan = false;
        }
    }
    double sessionGrowth = 0;
    for (const auto &[backend, seen] : sessions)
        if (seen.Runs >= Warm)
            sessionGrowth += (seen.LastBytes - seen.WarmBytes) / (1 << 20);
    client.Logoff();
    p->terminate();
    p->waitForFinished(10000);
    std::printf("statements prepared at most in a database session: %lld; growth after the first %d statements: "
                "database sessions %.1f MB (%zu of them), service %.1f MB (over %d stretches of %d)\n",
                static_cast<long long>(mostPrepared), Warm, sessionGrowth, sessions.size(), serviceGrowth,
                quietStretches, Stretch);
    EXPECT_LE(mostPrepared, 40) << "statements prepared at once in a database session";
    EXPECT_LT(sessionGrowth, 8) << "MB the database sessions grew by after their first " << Warm << " statements";
    // The service's memory tells when one worker ran the statements: one
    // that begins on the way adds its thread and its connection over some
    // stretches after its first statement.
    if (sessions.size() == 1)
        EXPECT_LT(serviceGrowth, 4) << "MB the service grew by over " << quietStretches << " stretches of " << Stretch
                                    << " statements";
}

} // namespace cloudstatements
