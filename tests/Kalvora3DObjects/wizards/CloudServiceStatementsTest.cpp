// Our cloud data service and its client on the values and statements of a
// served database: the program as built, on loopback with the test run's
// PostgreSQL, read through the program's own client. Whole numbers of 64
// bits reach the client's field exactly, on both ways the service writes
// rows (straight from libpq, and through Qt's driver for a column libpq's
// rows are not written for).
#include "CloudServiceFixture.h"

#include "dataset/kvDataSet.h"
#include "kvNbClient.h"
#include "kvTestServers.h"

#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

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

} // namespace cloudstatements
