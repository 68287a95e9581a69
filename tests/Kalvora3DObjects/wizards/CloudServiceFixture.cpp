/*
 * Sets up, once per test executable, the PostgreSQL databases, SQLite files, grid and users that
 * the cloud tests read, and then runs the service on them. The first call of service() goes
 * through CloudShared to CloudInit, which fills the databases, registers them in the catalogue
 * with the program's own administration commands and ends in CloudStart. A step that fails leaves
 * its reason in Service::Error and ends the set-up, so Ok is true only after the service has told
 * its port. The catalogue's name, the key file and the temporary directory are shared by the
 * service and the administration commands.
 */
#include "CloudServiceFixture.h"

#include "LogsFixture.h"
#include "ODVFixture.h"
#include "TDVFixture.h"
#include "WellsFixture.h"
#include "kvTestServers.h"

#include "TestUtils.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

namespace cloudtest {

namespace {

// Made on the first call and shared by the whole run; QTemporaryDir removes the directory and what
// is in it when the static is destroyed.
QTemporaryDir &CloudTestDir()
{
    static QTemporaryDir d;
    return d;
}

// An inclination table with its wells' key and position (direction and
// angle made from the elevation); the same on each engine.
bool AddWellTilts(QSqlDatabase ADb, QString *AError)
{
    QSqlQuery q(ADb);
    // For a borehole at elevation 20 this gives a direction of 80 and an angle of 2, so a test can
    // work out the expected tilt from BOREHOLE alone.
    if (q.exec(QStringLiteral("CREATE TABLE WELLTILTS AS SELECT BOREHOLENO AS WELL, XUTM AS EAST, YUTM AS NORTH, "
                              "ELEVATION * 4 AS DIRECTION, ELEVATION / 10 AS ANGLE FROM BOREHOLE")))
        return true;
    // A caller may pass no AError; the false result then is all it learns.
    if (AError)
        *AError = q.lastError().text();
    return false;
}

// A layer table that carries its wells' key, position and elevation (the
// form a table of one's own choice has for wells), made from the fixture's
// boreholes and samples, and the inclination table; the same on each engine.
bool AddWellLayers(QSqlDatabase ADb, QString *AError)
{
    QSqlQuery q(ADb);
    // The inner join gives one row per sample, with the borehole's position repeated: three
    // samples make three rows, and a borehole without samples is left out. The inclination table
    // is made only when this one succeeded.
    if (q.exec(QStringLiteral("CREATE TABLE WELLLAYERS AS SELECT B.BOREHOLENO AS WELL, B.XUTM AS EAST, B.YUTM AS "
                              "NORTH, B.ELEVATION AS Z, L.TOP AS TOP, L.BOTTOM AS BOTTOM, L.ROCKSYMBOL AS "
                              "ROCKSYMBOL FROM BOREHOLE B JOIN LITHSAMP L ON L.BOREHOLENO = B.BOREHOLENO")))
        return AddWellTilts(ADb, AError);
    if (AError)
        *AError = q.lastError().text();
    return false;
}

// A layer table of 1D models (the form a table of one's own choice has for
// them: model and layer index, a whole-number line, position, elevation, top,
// bottom and value) made from the 1D-model fixture's layer rows; the line is
// the model's number. The same on each engine.
bool AddModelLayers(QSqlDatabase ADb, bool ASQLite, QString *AError)
{
    // REAL is an 8-byte number in SQLite but a 4-byte one in PostgreSQL, which would round a
    // northing such as 6100000.25; DOUBLE PRECISION keeps the values alike in both.
    const QString real = ASQLite ? QStringLiteral("REAL") : QStringLiteral("DOUBLE PRECISION");
    QSqlQuery q(ADb);
    if (q.exec(QStringLiteral("CREATE TABLE MODELLAYERS (MODELNO INTEGER, LAYERNO INTEGER, LINENO INTEGER, EAST %1, "
                              "NORTH %1, Z %1, TOP %1, BOTTOM %1, RHO %1)")
                   .arg(real))
        && q.exec(QStringLiteral("INSERT INTO MODELLAYERS SELECT FID, LAY, FID / 100, X, Y, ELEV, TOPD, BOTD, RHO FROM "
                                 "LAYTAB")))
        return true;
    if (AError)
        *AError = q.lastError().text();
    return false;
}

// Holds the catalogue's name apart from the shared service, because runAdmin needs it while
// CloudInit is still running: asking service() there would enter the initialisation of
// CloudShared's static a second time. It is empty until CloudInit has made the database, so
// runAdmin has to come after the first service() call.
QString &CloudCatalogueName()
{
    static QString name;
    return name;
}

// The connection options that the served program and the administration commands have in common,
// so that both work on one catalogue with one key. The first call also writes the key file,
// through secretFile().
QStringList CloudDbArgs(const QString &ACatalogue)
{
    const kvtest::DbServer &pg = kvtest::postgresServer();
    return {QStringLiteral("--db-host"),     pg.Host,     QStringLiteral("--db-port"), QString::number(pg.Port),
            QStringLiteral("--db-name"),     ACatalogue,  QStringLiteral("--db-user"), pg.User,
            QStringLiteral("--secret-file"), secretFile()};
}

// Owns the shared service's process and stops it on destruction. Process is null when the set-up
// ended before CloudStart, and then there is nothing to stop.
struct TCloudRunning
{
    Service S;
    std::unique_ptr<QProcess> Process;
    ~TCloudRunning()
    {
        if (Process) {
            // The program is first asked to end and has 5 s for it; only then is it killed.
            Process->terminate();
            if (!Process->waitForFinished(5000))
                Process->kill();
            // kill() does not wait for the end, so this gives the process time to be gone before
            // QProcess is destroyed. It returns at once if the process has ended already.
            Process->waitForFinished(2000);
        }
    }
};

// Works on a copy of ABase, so the catalogue and file names carry over while Ok, Port and
// StderrFile are the new instance's own. Ok is cleared first because ABase may be a service that
// runs. The process belongs to the caller, also when the start fails.
Service CloudStart(const Service &ABase, const QStringList &AExtra, std::unique_ptr<QProcess> &AProcess)
{
    Service s = ABase;
    s.Ok = false;
    // The time in the name keeps an instance started later from taking the port file of an earlier
    // one for its own.
    const QString portFile =
        CloudTestDir().filePath(QStringLiteral("port-%1").arg(QDateTime::currentMSecsSinceEpoch()));
    s.StderrFile = portFile + QStringLiteral(".log");
    AProcess = std::make_unique<QProcess>();
    AProcess->setProgram(programPath());
    // With port 0 the number is not known beforehand and is learnt from the port file. AExtra
    // stands last, after the fixture's own options.
    AProcess->setArguments(QStringList{QStringLiteral("serve"), QStringLiteral("--port"), QStringLiteral("0"),
                                       QStringLiteral("--port-file"), portFile}
                           + CloudDbArgs(s.Catalogue) + AExtra);
    // Has to be set before start(). A file needs nobody to empty it while the service runs, and
    // tests can read the log from it at any moment.
    AProcess->setStandardErrorFile(s.StderrFile);
    AProcess->start();
    if (!AProcess->waitForStarted(10000)) {
        s.Error = QStringLiteral("kvnimbora does not start: ") + AProcess->errorString();
        return s;
    }
    // The service writes the file whole once it listens; a cold start under
    // the sanitizers on a small machine can take a while.
    for (int i = 0; i < 1200 && !QFile::exists(portFile); ++i)
        if (AProcess->waitForFinished(50))
            break; // it ended without listening
    // The wait above ends when the file is there, when the program has ended, or after 1200 turns
    // of 50 ms, about 60 s. In the last two cases there may be no file, and the service's log
    // becomes the reason.
    QFile pf(portFile);
    if (!pf.open(QIODevice::ReadOnly)) {
        QFile log(s.StderrFile);
        s.Error = QStringLiteral("kvnimbora did not listen: ")
                  + (log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString());
        return s;
    }
    // toInt() gives 0 for an empty file or one that holds no number, so Ok stays false for these.
    s.Port = pf.readAll().toInt();
    s.Ok = s.Port > 0;
    if (!s.Ok)
        s.Error = QStringLiteral("kvnimbora wrote no port to ") + portFile;
    return s;
}

// Fills run.S step by step and returns at the first failure with Ok still false. Unavailable is
// set only for a missing program or PostgreSQL, which makes KV_REQUIRE_CLOUD_SERVICE skip the
// test; any later failure makes it fail.
void CloudInit(TCloudRunning &run)
{
    {
        Service &s = run.S;
        if (!QFile::exists(programPath())) {
            s.Error = QStringLiteral("kvnimbora is not built (Qt HTTP Server missing)");
            s.Unavailable = true;
            return;
        }
        const kvtest::DbServer &pg = kvtest::postgresServer();
        if (!pg.Ok) {
            s.Error = QStringLiteral("PostgreSQL: ") + pg.Error;
            s.Unavailable = true;
            return;
        }
        QString err;
        s.Catalogue = kvtest::createPostgresDatabase(QStringLiteral("nbcat"), &err);
        // Must come before the first runAdmin below, which takes the catalogue from here.
        CloudCatalogueName() = s.Catalogue;
        const QString jupiter = kvtest::createPostgresDatabase(QStringLiteral("nbjupiter"), &err);
        s.JupiterDatabase = jupiter;
        s.GerdaDatabase = kvtest::createPostgresDatabase(QStringLiteral("nbgerda"), &err);
        if (s.Catalogue.isEmpty() || jupiter.isEmpty() || s.GerdaDatabase.isEmpty()) {
            s.Error = QStringLiteral("no database: ") + err;
            return;
        }
        {
            // The block is there for removeDatabase() after it: Qt wants no QSqlDatabase or
            // QSqlQuery of a connection left when its name is removed, and the closing brace
            // destroys them. The other connections below follow the same pattern.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("cloudtest_load"));
            db.setHostName(pg.Host);
            db.setPort(pg.Port);
            db.setUserName(pg.User);
            db.setDatabaseName(jupiter);
            // The order counts: AddWellLayers reads the BOREHOLE and LITHSAMP tables that Load has
            // made. A failure to open does not reach err, hence the connection's own error in the
            // message.
            if (!db.open() || !wellsfixture::Load(db, wellsfixture::Engine::PostgreSQL, &err)
                || !AddWellLayers(db, &err)) {
                s.Error = QStringLiteral("the fixture does not load: ") + err + db.lastError().text();
                return;
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("cloudtest_load"));
        // The same boreholes again, whose lithology rows take the database
        // longer than the client's idle time to read ("Jupiter slow").
        const QString slow = kvtest::createPostgresDatabase(QStringLiteral("nbjupiterslow"), &err);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("cloudtest_slow"));
            db.setHostName(pg.Host);
            db.setPort(pg.Port);
            db.setUserName(pg.User);
            db.setDatabaseName(slow);
            QSqlQuery q(db);
            // The table is renamed first to free its name for the view, so that a reader of
            // LITHSAMP meets the delay unawares. W has a single row: the cross join returns each
            // lithology row once, and the sleep of 6 s is paid once per read, not once per row.
            // This database gets no WELLLAYERS or WELLTILTS.
            if (slow.isEmpty() || !db.open() || !wellsfixture::Load(db, wellsfixture::Engine::PostgreSQL, &err)
                || !q.exec(QStringLiteral("ALTER TABLE LITHSAMP RENAME TO LITHSAMP_ROWS"))
                || !q.exec(QStringLiteral("CREATE VIEW LITHSAMP AS WITH W AS MATERIALIZED (SELECT pg_sleep(%1)) "
                                          "SELECT L.* FROM LITHSAMP_ROWS L CROSS JOIN W")
                               .arg(SlowReadSeconds))) {
                s.Error = QStringLiteral("the slow fixture does not load: ") + err + q.lastError().text();
                return;
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("cloudtest_slow"));
        {
            s.WellsFile = CloudTestDir().filePath(QStringLiteral("jupiter.sqlite"));
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("cloudtest_sqlite"));
            db.setDatabaseName(s.WellsFile);
            if (!db.open() || !wellsfixture::Load(db, wellsfixture::Engine::SQLite, &err) || !AddWellLayers(db, &err)) {
                s.Error = QStringLiteral("the SQLite fixture does not load: ") + err;
                return;
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("cloudtest_sqlite"));
        // The GERDA database: 1D models and logs in one PostgreSQL database
        // for the service, each also in an SQLite file of its own.
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("cloudtest_gerda"));
            db.setHostName(pg.Host);
            db.setPort(pg.Port);
            db.setUserName(pg.User);
            db.setDatabaseName(s.GerdaDatabase);
            // AddModelLayers has to follow the odvfixture load, as it copies from LAYTAB. The
            // fixtures go into one database here, while the SQLite files below keep the logs
            // apart.
            if (!db.open() || !odvfixture::Load(db, odvfixture::Engine::PostgreSQL, &err)
                || !AddModelLayers(db, false, &err) || !logsfixture::Load(db, logsfixture::Engine::PostgreSQL, 0, &err)
                || !tdvfixture::Load(db, tdvfixture::Engine::PostgreSQL, &err)) {
                s.Error = QStringLiteral("the GERDA fixture does not load: ") + err + db.lastError().text();
                return;
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("cloudtest_gerda"));
        s.GerdaModelsFile = CloudTestDir().filePath(QStringLiteral("gerda.sqlite"));
        s.GerdaLogsFile = CloudTestDir().filePath(QStringLiteral("logs.sqlite"));
        {
            // Two connections are open at once, so they need two names; both handles end with this
            // block, before either name is removed.
            QSqlDatabase a = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("cloudtest_gerda1"));
            a.setDatabaseName(s.GerdaModelsFile);
            QSqlDatabase b = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("cloudtest_gerda2"));
            b.setDatabaseName(s.GerdaLogsFile);
            if (!a.open() || !odvfixture::Load(a, odvfixture::Engine::SQLite, &err) || !AddModelLayers(a, true, &err)
                || !tdvfixture::Load(a, tdvfixture::Engine::SQLite, &err) || !b.open()
                || !logsfixture::Load(b, logsfixture::Engine::SQLite, 0, &err)) {
                s.Error = QStringLiteral("the SQLite GERDA fixture does not load: ") + err;
                return;
            }
            a.close();
            b.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("cloudtest_gerda1"));
        QSqlDatabase::removeDatabase(QStringLiteral("cloudtest_gerda2"));
        // A 41 x 31 grid over part of the scene, with a blank node.
        s.GridFile = CloudTestDir().filePath(QStringLiteral("terrain.grd"));
        {
            // The block also closes the file: QFile buffers what is written, and add-grid, another
            // process, must find all of it on disk.
            QFile f(s.GridFile);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Text)) {
                s.Error = QStringLiteral("cannot write the grid");
                return;
            }
            // A Surfer text grid: the node counts, then the x and y ranges. 41 nodes over 20000 m
            // and 31 over 15000 m make a spacing of 500 m both ways.
            QByteArray text = "DSAA\n41 31\n502000 522000\n6095000 6110000\n";
            QByteArray values;
            // Start values beyond any height of the grid, so that the first node replaces both.
            double zmin = 1e300, zmax = -1e300;
            for (int j = 0; j < 31; ++j) {
                for (int i = 0; i < 41; ++i) {
                    // The node at i 7, j 15 lies at x 505500, y 6102500 and carries Surfer's blank
                    // value. The others rise evenly from 10 at the first node to 10 + 20 + 7.5 =
                    // 37.5 at the last.
                    const double z = (i == 7 && j == 15) ? 1.70141e38 : 10 + i * 0.5 + j * 0.25;
                    // Keeps the blank out of the range; otherwise zmax would become 1.70141e38
                    // instead of 37.5.
                    if (z < 1e38) {
                        zmin = std::min(zmin, z);
                        zmax = std::max(zmax, z);
                    }
                    values += QByteArray::number(z, 'g', 10) + (i == 40 ? "\n" : " ");
                }
            }
            // The z range stands before the nodes in the file but is known only after the loop,
            // which is why the values were gathered apart. It is written as 10 and 37.5.
            text += QByteArray::number(zmin) + " " + QByteArray::number(zmax) + "\n" + values;
            f.write(text);
        }
        QString out;
        // The public user gets an empty password. The second command runs only if the first
        // succeeded, so out holds the message of the one that failed.
        if (runAdmin({QStringLiteral("add-user"), QStringLiteral("KvPublic")}, QString(), &out) != 0
            || runAdmin({QStringLiteral("add-user"), QStringLiteral("alice")}, QStringLiteral("s3cret-Pw"), &out)
                   != 0) {
            s.Error = QStringLiteral("users: ") + out;
            return;
        }
        const QJsonObject wells{{"DataType", "Jupiter"},
                                {"DataName", "Jupiter test"},
                                {"DataVersion", 1},
                                {"Description", "Boreholes"},
                                {"SrcDriverName", "Firebird"},
                                {"SrcHostName", pg.Host},
                                {"SrcPort", pg.Port},
                                {"SrcDatabase", jupiter},
                                {"SrcUserName", pg.User},
                                {"EPSG", 25832},
                                {"MinX", 500000},
                                {"MaxX", 520000},
                                {"MinY", 6100000},
                                {"MaxY", 6120000}};
        if (runAdminOnEntry(QStringLiteral("add-source"), wells, {}, &out) != 0) {
            s.Error = QStringLiteral("add-source: ") + out;
            return;
        }
        // insert() replaces the value of a key that exists, so this entry differs from the first
        // only in its name and database; the copy leaves wells as it was.
        QJsonObject slowWells = wells;
        slowWells.insert(QStringLiteral("DataName"), QStringLiteral("Jupiter slow"));
        slowWells.insert(QStringLiteral("SrcDatabase"), slow);
        if (runAdminOnEntry(QStringLiteral("add-source"), slowWells, {}, &out) != 0) {
            s.Error = QStringLiteral("add-source: ") + out;
            return;
        }
        // The extent from 0 also covers the 0 to 5000 square of the next entry, which is served
        // from the same database.
        const QJsonObject gerda{{"DataType", "Gerda"},
                                {"DataName", "GERDA test"},
                                {"DataVersion", 1},
                                {"Description", "Geophysics"},
                                {"SrcDriverName", "MSSQL"},
                                {"SrcHostName", pg.Host},
                                {"SrcPort", pg.Port},
                                {"SrcDatabase", s.GerdaDatabase},
                                {"SrcUserName", pg.User},
                                {"EPSG", 25832},
                                {"MinX", 0},
                                {"MaxX", 520000},
                                {"MinY", 0},
                                {"MaxY", 6220000}};
        if (runAdminOnEntry(QStringLiteral("add-source"), gerda, {}, &out) != 0) {
            s.Error = QStringLiteral("add-source: ") + out;
            return;
        }
        // The boreholes of the logs, served as a Jupiter dataset of their own.
        const QJsonObject boreholes{{"DataType", "Jupiter"},
                                    {"DataName", "GERDA boreholes"},
                                    {"DataVersion", 1},
                                    {"Description", "Boreholes of the logs"},
                                    {"SrcDriverName", "Firebird"},
                                    {"SrcHostName", pg.Host},
                                    {"SrcPort", pg.Port},
                                    {"SrcDatabase", s.GerdaDatabase},
                                    {"SrcUserName", pg.User},
                                    {"EPSG", 25832},
                                    {"MinX", 0},
                                    {"MaxX", 5000},
                                    {"MinY", 0},
                                    {"MaxY", 5000}};
        if (runAdminOnEntry(QStringLiteral("add-source"), boreholes, {}, &out) != 0) {
            s.Error = QStringLiteral("add-source: ") + out;
            return;
        }
        // A grid has no source database: the entry names no host or extent, and the file itself
        // goes to add-grid as a further argument.
        const QJsonObject grid{{"DataType", "Grid2D"},
                               {"DataName", "Terrain"},
                               {"DataVersion", 1},
                               {"Description", "Terrain model"},
                               {"EPSG", 25832}};
        if (runAdminOnEntry(QStringLiteral("add-grid"), grid, {s.GridFile}, &out) != 0) {
            s.Error = QStringLiteral("add-grid: ") + out;
            return;
        }
        // The start comes last, when the catalogue has its users and entries. CloudStart copies s,
        // so replacing run.S, to which s refers, is in order.
        run.S = CloudStart(s, {}, run.Process);
    }
}

// The one shared service. It lives until the statics are destroyed at exit, when its destructor
// stops the process.
TCloudRunning &CloudShared()
{
    static TCloudRunning r;
    // The comma expression runs CloudInit as part of initialising a static, which C++ does once
    // even when threads call together. A failed set-up is not tried again: later callers get the
    // same Error.
    static const bool started = (CloudInit(r), true);
    (void)started;
    return r;
}

} // namespace

// The lambda runs once, so the key stays the same for the whole run and the commands and service
// instances share it. The path is returned even if the file could not be written.
QString secretFile()
{
    static const QString path = [] {
        const QString file = CloudTestDir().filePath(QStringLiteral("service.key"));
        QFile f(file);
        if (f.open(QIODevice::WriteOnly)) {
            // The bytes start uninitialised and the loop sets all 32 of them, each from 0 to 255.
            QByteArray key(32, Qt::Uninitialized);
            for (char &c : key)
                c = char(QRandomGenerator::global()->bounded(256));
            f.write(key);
            f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        return file;
    }();
    return path;
}

QString programPath()
{
    return QDir(kvtest::binDir()).filePath(QStringLiteral("kvnimbora"));
}

// The command's name has to stay in front, so the fixture's options go in behind it: add-user,
// alice becomes add-user, the database options, alice. Returns -1 when the program does not start
// or crashes, otherwise its exit code.
int runAdmin(const QStringList &AArgs, const QString &AStdin, QString *AOutput)
{
    QProcess p;
    p.setProgram(programPath());
    // The caller's options after the fixture's, so that they win.
    p.setArguments(AArgs.mid(0, 1) + CloudDbArgs(CloudCatalogueName()) + AArgs.mid(1));
    p.start();
    if (!p.waitForStarted(10000))
        return -1;
    // The line end completes the password line; with an empty AStdin the program reads an empty
    // line.
    p.write(AStdin.toUtf8() + "\n");
    // Gives the program the end of its input, so that it cannot wait for more.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    if (AOutput)
        *AOutput = QString::fromUtf8(p.readAllStandardError());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The counter gives every call a file of its own (entry-1.json, entry-2.json), so no entry
// overwrites another. A file that cannot be written gives -1, as a program that does not start
// does in runAdmin.
int runAdminOnEntry(const QString &ACommand, const QJsonObject &AEntry, const QStringList &AFiles, QString *AOutput)
{
    static int written = 0;
    const QString file = CloudTestDir().filePath(QStringLiteral("entry-%1.json").arg(++written));
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly) || f.write(QJsonDocument(AEntry).toJson()) < 0) {
        if (AOutput)
            *AOutput = QStringLiteral("cannot write ") + file;
        return -1;
    }
    // Writes out QFile's buffer before the program opens the file.
    f.close();
    return runAdmin(QStringList{ACommand, file} + AFiles, {}, AOutput);
}

// The first call does the whole set-up and blocks until it is done; later ones return the same
// object at once.
const Service &service()
{
    return CloudShared().S;
}

// Takes the catalogue and files from the shared service, which is set up first if no test has
// asked for it yet. What the new instance writes to the catalogue is therefore seen by the shared
// one too.
Service startInstance(const QStringList &AExtraArgs, std::unique_ptr<QProcess> &AProcess)
{
    return CloudStart(CloudShared().S, AExtraArgs, AProcess);
}

} // namespace cloudtest
