// The well database model on a PostgreSQL server that the test starts in a
// private folder on a free loopback port (as an unprivileged user when run as
// root) and stops again.
#include "MardocFixture.h"
#include "ekGeoWellDBFactory.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlTableModel>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace mardoc;

namespace {

// Tries the versioned install folders in reverse name order and returns the first path that can be
// executed. Failing that, it returns the bare name when haveProgram finds it. An empty string
// means not found, which the PgServer constructor tests with isEmpty().
QString PgBin(const QString &AName)
{
    const QStringList versions =
        QDir("/usr/lib/postgresql").entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
    for (const QString &v : versions) {
        const QString p = QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(v, AName);
        if (QFileInfo(p).isExecutable())
            return p;
    }
    return kvtest::haveProgram(AName) ? AName : QString();
}

// Owns one server for the length of a scope: the constructor creates and starts it, the destructor
// stops it. A step that fails returns early with FStarted still false, so callers must ask
// Started() first. Error stays empty when a program is missing or no port could be had.
class PgServer
{
public:
    PgServer()
    {
        if (PgBin("initdb").isEmpty() || PgBin("pg_ctl").isEmpty() || !kvtest::haveProgram("psql"))
            return;
        // Listening on port 0 makes the system pick a free port. The number has to be read before
        // close(), and the probe must be closed before PostgreSQL can bind the same port.
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return;
        Port = probe.serverPort();
        probe.close();
        FDir.setAutoRemove(true);
        FData = FDir.filePath("data");
        // PostgreSQL refuses to run as root, so Run() switches user in that case. The private
        // folder must then belong to that user, or initdb could not create the data folder in it.
        if (geteuid() == 0) {
            ::chown(QFile::encodeName(FDir.path()).constData(), 65534, 65534);
            ::chmod(QFile::encodeName(FDir.path()).constData(), 0700);
        }
        QString out;
        // Trust authentication is why neither Psql() nor Url() carries a password, and "kv" here
        // must match the user name in both. Syncing to disk is skipped because the cluster is
        // thrown away.
        if (Run(PgBin("initdb"), {"-D", FData, "-A", "trust", "-U", "kv", "--no-sync", "-E", "UTF8"}, &out) != 0) {
            Error = out;
            return;
        }
        // With -w, pg_ctl returns only once the server is ready, so SQL can be sent straight after
        // construction. The -k option puts the Unix socket in the private folder instead of the
        // system's default place.
        if (Run(PgBin("pg_ctl"),
                {"-D", FData, "-l", FDir.filePath("log"), "-w", "-o",
                 QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1").arg(Port).arg(FDir.path()), "start"},
                &out)
            != 0) {
            Error = out + QString::fromUtf8(kvtest::readFile(FDir.filePath("log")));
            return;
        }
        FStarted = true;
    }
    ~PgServer()
    {
        // Immediate mode drops open connections and skips the shutdown checkpoint, which is fine
        // for data about to be deleted. Waiting matters, because FDir removes the folder right
        // after this body ends.
        if (FStarted)
            Run(PgBin("pg_ctl"), {"-D", FData, "-m", "immediate", "-w", "stop"}, nullptr);
    }
    bool Started() const { return FStarted; }
    // The -t and -A options strip headers and padding, so a single value compares directly with
    // text such as "5". The exit code is not passed on; callers notice a failure by the text they
    // get.
    QString Psql(const QString &ASql) const
    {
        QString out;
        kvtest::runProgram("psql",
                           {"-h", "127.0.0.1", "-p", QString::number(Port), "-U", "kv", "-d", "postgres", "-v",
                            "ON_ERROR_STOP=1", "-q", "-t", "-A", "-c", ASql},
                           &out);
        return out.trimmed();
    }
    QString Url() const { return QStringLiteral("postgresql://kv@127.0.0.1:%1/postgres").arg(Port); }
    int Port = 0;
    QString Error;

private:
    // Runs the server tools, as root through runuser. The prepends go in reverse, so initdb -D x
    // becomes runuser -u nobody -- initdb -D x; the "--" keeps runuser from reading the tool's own
    // options.
    int Run(const QString &AProgram, QStringList AArgs, QString *AOut) const
    {
        if (geteuid() == 0) {
            AArgs.prepend(AProgram);
            AArgs.prepend("--");
            AArgs.prepend("nobody");
            AArgs.prepend("-u");
            return kvtest::runProgram("runuser", AArgs, AOut);
        }
        return kvtest::runProgram(AProgram, AArgs, AOut);
    }
    QTemporaryDir FDir{QDir::tempPath() + "/kv-pg-XXXXXX"};
    QString FData;
    bool FStarted = false;
};

} // namespace

TEST(WellDBServer, PostgreSQLEditAndRefusedWrite)
{
    PgServer pg;
    if (!pg.Started())
        GTEST_SKIP() << "no PostgreSQL server could be started: " << pg.Error.toStdString();
    pg.Psql(QString::fromLatin1(mardoctest::kJupiterSchema));
    ASSERT_EQ(pg.Psql("SELECT COUNT(*) FROM lithsamp"), "5");

    // Both tests ask for the same model name and differ only in what they pass to OpenDB, a server
    // URL here and a file path in the Firebird test.
    auto model = TekGeoWellFactory().CreateWellDBModel("Access");
    model->OpenDB(true, pg.Url());
    ASSERT_TRUE(model->IsOpen());
    QString msg;
    bool l = false, s = false, w = false;
    EXPECT_TRUE(model->ValidateDB(msg, l, s, w)) << msg.toStdString();
    EXPECT_TRUE(l && s && w);
    // The apostrophe would end an SQL literal early if the value were pasted into the query
    // unescaped.
    EXPECT_FALSE(model->ValidateUniqueValue("BOREHOLE", "BOREHOLENO", "O'Brien 1"));

    QSqlTableModel *t = nullptr;
    model->DatasetTables(t, "LITHSAMP", {"201. 1234"});
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->rowCount(), 3);
    const int rock = t->fieldIndex("rocksymbol"), top = t->fieldIndex("top");
    ASSERT_GE(rock, 0);
    t->setData(t->index(1, rock), "sl");
    QString err;
    ASSERT_TRUE(model->PostDataset(t, err)) << err.toStdString();
    EXPECT_EQ(pg.Psql("SELECT rocksymbol FROM lithsamp WHERE boreholeno='201. 1234' AND sampleno=2"), "sl");

    // One valid edit and one that breaks the check on top are posted together. The table must
    // equal this snapshot afterwards, so the valid "zz" may not be kept either.
    const QString before = pg.Psql("SELECT * FROM lithsamp ORDER BY 1, 2");
    t->setData(t->index(0, rock), "zz");
    t->setData(t->index(2, top), -3.0);
    EXPECT_FALSE(model->PostDataset(t, err));
    EXPECT_TRUE(err.contains("check", Qt::CaseInsensitive)) << err.toStdString();
    EXPECT_EQ(pg.Psql("SELECT * FROM lithsamp ORDER BY 1, 2"), before);
    model.reset();
}

namespace {

// Runs SQL through Firebird's own isql on a database file (embedded engine).
QString Isql(const QString &AScript)
{
    // The script lives in a folder that is deleted on return, so isql must have finished by then.
    // Only its output is handed back, not whether it succeeded.
    QTemporaryDir d;
    const QString f = d.filePath("s.sql");
    kvtest::writeFile(f, AScript.toUtf8());
    QString out;
    kvtest::runProgram("isql-fb", {"-q", "-user", "SYSDBA", "-i", f}, &out);
    return out;
}

} // namespace

TEST(WellDBServer, FirebirdFileEditAndRefusedWrite)
{
    if (!kvtest::haveProgram("isql-fb"))
        GTEST_SKIP() << "Firebird's isql is not installed";
    QTemporaryDir tmp;
    const QString fdb = tmp.filePath("wells.fdb");
    const QString create =
        QStringLiteral(
            "CREATE DATABASE '%1' USER 'SYSDBA';\n"
            "CREATE TABLE BOREHOLE (BOREHOLENO VARCHAR(40) NOT NULL PRIMARY KEY, XUTM DOUBLE PRECISION, "
            "YUTM DOUBLE PRECISION, ELEVATION DOUBLE PRECISION);\n"
            "CREATE TABLE LITHSAMP (BOREHOLENO VARCHAR(40) NOT NULL, SAMPLENO INTEGER NOT NULL, "
            "\"TOP\" DOUBLE PRECISION CHECK (\"TOP\" >= 0), BOTTOM DOUBLE PRECISION, ROCKSYMBOL VARCHAR(10), "
            "PRIMARY KEY (BOREHOLENO, SAMPLENO));\n"
            "INSERT INTO BOREHOLE VALUES ('B1', 1, 2, 10);\n"
            "INSERT INTO LITHSAMP VALUES ('B1', 1, 0, 2, 'ml');\n"
            "INSERT INTO LITHSAMP VALUES ('B1', 2, 2, 4, 'ds');\n"
            "COMMIT;\n")
            .arg(fdb);
    Isql(create);
    // Whether the file exists decides if the engine works, since Isql() reports no status.
    if (!QFile::exists(fdb))
        GTEST_SKIP() << "the embedded Firebird engine could not create a database";
    const QString select = QStringLiteral("CONNECT '%1' USER 'SYSDBA';\n"
                                          "SELECT SAMPLENO, ROCKSYMBOL FROM LITHSAMP ORDER BY SAMPLENO;\n")
                               .arg(fdb);
    auto model = TekGeoWellFactory().CreateWellDBModel("Access");
    model->OpenDB(true, fdb);
    ASSERT_TRUE(model->IsOpen());
    QString msg;
    bool l = false, s = false, w = false;
    EXPECT_TRUE(model->ValidateDB(msg, l, s, w)) << msg.toStdString();
    // Besides BOREHOLE this database has only LITHSAMP. ValidateDB must still accept it, and the
    // other two flags are left unchecked.
    EXPECT_TRUE(l);
    QSqlTableModel *t = nullptr;
    model->DatasetTables(t, "LITHSAMP", {"B1"});
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->rowCount(), 2);
    t->setData(t->index(1, t->fieldIndex("ROCKSYMBOL")), "sl");
    QString err;
    ASSERT_TRUE(model->PostDataset(t, err)) << err.toStdString();
    // Breaks the CHECK on TOP, which wants values of 0 or more.
    t->setData(t->index(0, t->fieldIndex("TOP")), -1.0);
    EXPECT_FALSE(model->PostDataset(t, err));
    EXPECT_FALSE(err.isEmpty());
    // The model lets go of the file before isql opens it, so the rows read next are the ones
    // really stored.
    model.reset();
    // simplified() turns isql's column padding and line breaks into single spaces, so a row reads
    // as "1 ml". Finding "2 sl" shows that the refused post did not undo the one accepted before
    // it.
    const QString rows = Isql(select).simplified();
    EXPECT_TRUE(rows.contains("1 ml")) << rows.toStdString();
    EXPECT_TRUE(rows.contains("2 sl")) << rows.toStdString();
}
