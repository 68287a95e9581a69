// Probe logs imported through the toolbox window's menu into the borehole and
// log tables on the test run's PostgreSQL server, read back with psql.
#include "ProbeImportFixture.h"
#include "kvJupiterFixture.h"
#include "kvTestServers.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace probeimport;

namespace {

QString ProbeImportPsql(const kvtest::DbServer &AServer, const QString &ADb, const QString &ASql)
{
    QString out;
    if (kvtest::runProgram("psql",
                           {"-h", AServer.Host, "-p", QString::number(AServer.Port), "-U", AServer.User, "-d", ADb,
                            "-v", "ON_ERROR_STOP=1", "-q", "-t", "-A", "-c", ASql},
                           &out)
        != 0)
        return "psql failed: " + out;
    return out.trimmed();
}

} // namespace

// New wells in an empty log database get datasets 0 and 1; the same rows as
// on SQLite, an "_" in an ident matching only itself.
TEST(ProbeImportServer, PostgreSQLGetsTheWellsAndLogsOfTheProbeLogs)
{
    if (!kvtest::haveProgram("psql"))
        GTEST_SKIP() << "needs psql";
    const kvtest::DbServer &pg = kvtest::postgresServer();
    if (!pg.Ok)
        GTEST_SKIP() << "no PostgreSQL server: " << pg.Error.toStdString();
    QString error;
    const QString name = kvtest::createPostgresDatabase("probeimport", &error);
    ASSERT_FALSE(name.isEmpty()) << error.toStdString();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "probeimport-pg");
        db.setHostName(pg.Host);
        db.setPort(pg.Port);
        db.setUserName(pg.User);
        db.setPassword(pg.Password);
        db.setDatabaseName(name);
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        for (const QString &s :
             {QString("DROP TABLE IF EXISTS PROJECT, DATASET, LOGHEA, LOGCURVE, LOGDATA"),
              QString("DROP TABLE IF EXISTS BOREHOLE, SCREEN, LITHSAMP, WATLEVEL, DRILMETH, BOREDOC, "
                      "STOREDOC")})
            ASSERT_TRUE(Exec(db, s, &error)) << error.toStdString();
        ASSERT_TRUE(kvtest::jupiter::load(db, kvtest::jupiter::Engine::PostgreSQL, &error)) << error.toStdString();
        for (const QString &s :
             GerdaStatements(true) + QStringList{"INSERT INTO BOREHOLE (BOREHOLEID, BOREHOLENO) VALUES (90001, 'BX7')"})
            ASSERT_TRUE(Exec(db, s, &error)) << error.toStdString();
        db.close();
    }
    QSqlDatabase::removeDatabase("probeimport-pg");
    QTemporaryDir dir;
    const QDir d(dir.path());
    const QStringList logs{WriteProbeLog(d, "B_7", 500100.5, 6100200.25), WriteProbeLog(d, "W'2", 500300, 6100400)};
    const QString address = QStringLiteral("postgresql://%1@%2:%3/%4").arg(pg.User, pg.Host).arg(pg.Port).arg(name);

    const TProbeImportRun run = RunProbeImportThroughMenu(logs, address, address, "PRJ_1");
    ASSERT_TRUE(run.Accepted) << run.Messages.join("\n").toStdString();
    EXPECT_EQ(run.Messages, QStringList{"Import complete!"});
    const auto psql = [&](const QString &ASql) { return ProbeImportPsql(pg, name, ASql); };
    EXPECT_EQ(psql("SELECT boreholeid, boreholeno, xutm32euref89, yutm32euref89, elevation FROM borehole "
                   "WHERE boreholeid >= 90001 ORDER BY boreholeid"),
              "90001|BX7|||\n90002|B_7|500100.5|6100200.25|12.25\n90003|W'2|500300|6100400|12.25");
    EXPECT_EQ(psql("SELECT boreholeid, sampleno, top, bottom, rocksymbol FROM lithsamp WHERE boreholeid >= 90001 "
                   "ORDER BY boreholeid"),
              "90002|1|0|12.5|\n90003|1|0|12.5|");
    EXPECT_EQ(psql("SELECT dataset, ident, datatype, datasettyp, project, contractor, recstartda, recendda FROM "
                   "dataset ORDER BY dataset"),
              "0|PRJ_1.log.B_7|log|0|PRJ_1|ukendt|2021-10-05 09:41:00|2021-10-05 10:05:00\n"
              "1|PRJ_1.log.W'2|log|0|PRJ_1|ukendt|2021-10-05 09:41:00|2021-10-05 10:05:00");
    EXPECT_EQ(psql("SELECT dataset, boreholeno, bsyno, maxdepth FROM loghea ORDER BY dataset"),
              "0|B_7|B_7 name|12.5\n1|W'2|W'2 name|12.5");
    EXPECT_EQ(
        psql("SELECT string_agg(curveno || ':' || logname, ',' ORDER BY curveno) FROM logcurve WHERE dataset = 1"),
        "0:DEPTH_FT,1:mS/M,2:DEPTH_M,3:SPEED_M,4:CONDUCTIVITY_MIN,5:PID_MIN,6:PID_MAX,7:FID_MIN,8:FID_MAX");
    EXPECT_EQ(psql("SELECT string_agg(curveno || '@' || depth || '=' || value, ',' ORDER BY curveno, depth) FROM "
                   "logdata WHERE dataset = 0"),
              "0@0.3=1,0@0.61=2,1@0.3=20,1@0.61=21,2@0.3=0.3,2@0.61=0.61,3@0.3=0.5,3@0.61=0.7,4@0.3=7,4@0.61=8,"
              "5@0.3=1,6@0.3=2,7@0.3=3,8@0.3=4");
}
