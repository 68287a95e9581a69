// Wells through our cloud data service (kvnimbora on a private PostgreSQL on
// loopback) against the same prepared statement through psql, in one run:
// 250,000 boreholes with 3 lithology rows each (KV_BENCH_BOREHOLES to change
// it), read whole through the client 20 times in a row (KV_BENCH_READS; 0:
// none), each read beside a
// psql run of the same statement (goal: every read at most 1.1x psql's; a
// statement the service runs again keeps the plan its values call for, and
// the client's memory bounded: no more than a piece of the answer held
// besides the rows); then 8 and 32 clients at once each ask the service 25
// times for the count and the layers of a 2 km box, and as many psql
// sessions run the same statements, in five pairs of runs (goal: the slowest
// client's time at most 1.1x the psql sessions' with 8, 1.2x with 32, and
// the service's memory flat over the runs). The concurrency rows as measured:
//   KV_BENCH_BOREHOLES=79000 KV_BENCH_READS=0 taskset -c 11-14 build/bin/bench_cloud_wells
// Every answer of the service is
// checked against the rows the database was filled with; a wrong one fails
// the run. The wells dataset of a cloud source reads the boreholes once as
// well (it used to fail with "Not logged in" on long reads).
#include "dataset/kvDataSet.h"
#include "kvDatasetWells.h"
#include "kvKalvoraSettings.h"
#include "kvNbClient.h"
#include "kvNbStatements.h"
#include "kvSourceRemote.h"
#include "kvTestServers.h"
#include "kvUserQuestion.h"
#include "qmTypes.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

const int kBenchLayers = 3;
const int kRounds = 25;

int BenchBoreholes()
{
    const int n = qEnvironmentVariableIntValue("KV_BENCH_BOREHOLES");
    return n >= 1000 ? n : 250000;
}

// The boreholes: a grid of 1000 columns, 20 m apart, rows 200 m apart.
double BenchX(int i)
{
    return 500000.0 + (i % 1000) * 20.0 + 0.25;
}
double BenchY(int i)
{
    return 6100000.0 + (i / 1000) * 200.0 + 0.75;
}
double BenchZ(int i)
{
    return (i % 900) / 10.0;
}

bool BenchExec(QSqlQuery &q, const QString &ASql)
{
    if (q.exec(ASql))
        return true;
    std::fprintf(stderr, "fill: %s\n", qPrintable(q.lastError().text()));
    return false;
}

bool BenchFill(QSqlDatabase ADb, int AN)
{
    QSqlQuery q(ADb);
    return BenchExec(q, QStringLiteral("CREATE TABLE BOREHOLE (BOREHOLENO VARCHAR(20) NOT NULL PRIMARY KEY, XUTM "
                                       "DOUBLE PRECISION, YUTM DOUBLE PRECISION, ELEVATION DOUBLE PRECISION, PURPOSE "
                                       "VARCHAR(2), DRILENDATE TIMESTAMP)"))
           && BenchExec(q,
                        QStringLiteral("CREATE TABLE LITHSAMP (BOREHOLENO VARCHAR(20) NOT NULL, SAMPLENO INTEGER NOT "
                                       "NULL, TOP DOUBLE PRECISION, BOTTOM DOUBLE PRECISION, ROCKSYMBOL VARCHAR(10))"))
           && BenchExec(q, QStringLiteral("CREATE TABLE SCREEN (BOREHOLENO VARCHAR(20) NOT NULL, SCREENNO INTEGER NOT "
                                          "NULL, INTAKENO INTEGER, TOP DOUBLE PRECISION, BOTTOM DOUBLE PRECISION)"))
           && BenchExec(q, QStringLiteral("CREATE TABLE WATLEVEL (BOREHOLENO VARCHAR(20) NOT NULL, INTAKENO INTEGER, "
                                          "TIMEOFMEAS TIMESTAMP, WATLEVMSL DOUBLE PRECISION)"))
           && BenchExec(q, QStringLiteral("INSERT INTO BOREHOLE SELECT (100 + i / 1000) || '. ' || i, 500000 + (i % "
                                          "1000) * 20.0 + 0.25, 6100000 + (i / 1000) * 200.0 + 0.75, (i % 900) / "
                                          "10.0, 'V', TIMESTAMP '2001-02-03' + (i % 3650) * INTERVAL '1 day' FROM "
                                          "generate_series(0, %1) AS i")
                               .arg(AN - 1))
           && BenchExec(q, QStringLiteral("INSERT INTO LITHSAMP SELECT (100 + i / 1000) || '. ' || i, k, (k - 1) * "
                                          "2.5, k * 2.5, (ARRAY['ML', 'DS', 'GS', 'PL', 'KS'])[(i + k) % 5 + 1] FROM "
                                          "generate_series(0, %1) AS i, generate_series(1, %2) AS k")
                               .arg(AN - 1)
                               .arg(kBenchLayers))
           && BenchExec(q, QStringLiteral("CREATE INDEX LITHSAMP_NO ON LITHSAMP (BOREHOLENO, SAMPLENO)"))
           && BenchExec(q, QStringLiteral("CREATE INDEX BOREHOLE_XY ON BOREHOLE (XUTM, YUTM)"))
           && BenchExec(q, QStringLiteral("ANALYZE"));
}

QString BenchProgram(const char *AName)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(AName));
}

int BenchAdmin(const QStringList &AArgs)
{
    QProcess p;
    p.setProgram(BenchProgram("kvnimbora"));
    p.setArguments(AArgs);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start();
    p.waitForStarted();
    p.write("\n");
    p.closeWriteChannel();
    p.waitForFinished(120000);
    return p.exitCode();
}

// Runs psql on a script (output to /dev/null); its wall time in s and its
// peak memory in MB. Several at once when AScripts holds several.
struct TBenchRun
{
    double Seconds = 0;
    double PeakMB = 0;
    bool Ok = true;
};
TBenchRun BenchPsql(const kvtest::DbServer &APg, const QString &ADb, const QStringList &AScripts)
{
    TBenchRun run;
    std::vector<pid_t> pids;
    QElapsedTimer t;
    t.start();
    const QByteArray port = QByteArray::number(APg.Port);
    for (const QString &script : AScripts) {
        const QByteArray host = APg.Host.toUtf8(), user = APg.User.toUtf8(), db = ADb.toUtf8(), file = script.toUtf8();
        const char *argv[] = {"psql",      "-X", "-q",        "-A",   "-t",        "-v", "ON_ERROR_STOP=1", "-h",
                              host.data(), "-p", port.data(), "-U",   user.data(), "-d", db.data(),         "-f",
                              file.data(), "-o", "/dev/null", nullptr};
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        if (posix_spawnp(&pid, "psql", &fa, nullptr, const_cast<char **>(argv), environ) == 0)
            pids.push_back(pid);
        else
            run.Ok = false;
        posix_spawn_file_actions_destroy(&fa);
    }
    for (pid_t pid : pids) {
        int status = 0;
        rusage use{};
        wait4(pid, &status, 0, &use);
        run.PeakMB = std::max(run.PeakMB, use.ru_maxrss / 1024.0);
        run.Ok = run.Ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    run.Seconds = t.elapsed() / 1000.0;
    return run;
}

// A statement of the service as a prepared statement of psql: the names in
// their order become $1, $2, ...
QString BenchPrepare(const QString &AName, const QString &AStatement, const QStringList &ATypes)
{
    const TNbStatement *st = NbFindStatement(QStringLiteral("Jupiter"), AStatement);
    if (!st)
        return {};
    QString sql = st->Sql;
    QStringList names = st->Params;
    // Longer names first, so that none is taken for the start of another.
    QList<int> order;
    for (int i = 0; i < names.size(); ++i)
        order << i;
    std::sort(order.begin(), order.end(), [&](int a, int b) { return names[a].size() > names[b].size(); });
    for (int i : order)
        sql.replace(QLatin1Char(':') + names[i], QStringLiteral("$%1").arg(i + 1));
    return QStringLiteral("PREPARE %1(%2) AS %3;\n").arg(AName, ATypes.join(QLatin1Char(',')), sql);
}

double BenchMemoryMB(const char *AField, pid_t APid = 0)
{
    QFile f(APid ? QStringLiteral("/proc/%1/status").arg(APid) : QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(AField))
            return line.mid(int(std::strlen(AField))).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

void BenchResetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// The boreholes of a box (inclusive), as the statements count them.
int BenchCountIn(int AN, double AMinX, double AMaxX, double AMinY, double AMaxY)
{
    int n = 0;
    for (int i = 0; i < AN; ++i)
        if (BenchX(i) >= AMinX && BenchX(i) <= AMaxX && BenchY(i) >= AMinY && BenchY(i) <= AMaxY)
            ++n;
    return n;
}

struct TBenchBox
{
    double MinX, MaxX, MinY, MaxY;
};
TBenchBox BenchClientBox(int AClient, int ARound)
{
    const double x0 = 500000 + ((AClient * kRounds + ARound) % 45) * 400.0;
    const double y0 = 6100000 + ((AClient + ARound) % 45) * 400.0;
    return {x0, x0 + 2000, y0, y0 + 2000};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    SetMessageDlgHandler([](const QString &AText, TMsgDlgType, TMsgDlgButtons) {
        std::fprintf(stderr, "message: %s\n", qPrintable(AText));
        std::fflush(stderr);
        return TModalResult::mrOk;
    });
    const int boreholes = BenchBoreholes();
    const kvtest::DbServer &pg = kvtest::postgresServer();
    if (!pg.Ok) {
        std::fprintf(stderr, "no PostgreSQL: %s\n", qPrintable(pg.Error));
        return 1;
    }
    QString err;
    const QString cat = kvtest::createPostgresDatabase(QStringLiteral("benchcat"), &err);
    const QString wellsDb = kvtest::createPostgresDatabase(QStringLiteral("benchwells"), &err);
    if (cat.isEmpty() || wellsDb.isEmpty()) {
        std::fprintf(stderr, "no database: %s\n", qPrintable(err));
        return 1;
    }
    QTemporaryDir dir;
    QElapsedTimer t;
    t.start();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench_pg"));
        db.setHostName(pg.Host);
        db.setPort(pg.Port);
        db.setUserName(pg.User);
        db.setDatabaseName(wellsDb);
        if (!db.open() || !BenchFill(db, boreholes))
            return 1;
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_pg"));
    std::printf("database: %d boreholes, %d lithology rows each, made in %.1f s\n", boreholes, kBenchLayers,
                t.elapsed() / 1000.0);

    const QString secret = dir.filePath(QStringLiteral("service.key"));
    {
        QFile f(secret);
        QByteArray key(32, Qt::Uninitialized);
        for (char &c : key)
            c = char(QRandomGenerator::global()->bounded(256));
        if (!f.open(QIODevice::WriteOnly) || f.write(key) != key.size())
            return 1;
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    const QStringList dbArgs = {
        QStringLiteral("--db-host"),     pg.Host, QStringLiteral("--db-port"), QString::number(pg.Port),
        QStringLiteral("--db-name"),     cat,     QStringLiteral("--db-user"), pg.User,
        QStringLiteral("--secret-file"), secret};
    const QString entry = dir.filePath(QStringLiteral("wells.json"));
    {
        QFile f(entry);
        f.open(QIODevice::WriteOnly);
        f.write(QJsonDocument(QJsonObject{{"DataType", "Jupiter"},
                                          {"DataName", "Bench"},
                                          {"DataVersion", 1},
                                          {"SrcDriverName", "Firebird"},
                                          {"SrcHostName", pg.Host},
                                          {"SrcPort", pg.Port},
                                          {"SrcDatabase", wellsDb},
                                          {"SrcUserName", pg.User},
                                          {"MinX", 499000},
                                          {"MaxX", 521000},
                                          {"MinY", 6099000},
                                          {"MaxY", 6160000}})
                    .toJson());
    }
    if (BenchAdmin(QStringList{QStringLiteral("add-user"), QStringLiteral("KvPublic")} + dbArgs) != 0
        || BenchAdmin(QStringList{QStringLiteral("add-source"), entry} + dbArgs) != 0)
        return 1;
    const QString portFile = dir.filePath(QStringLiteral("port"));
    struct TBenchService : QProcess
    {
        ~TBenchService() override
        {
            terminate();
            waitForFinished(5000);
        }
    } service;
    service.setProgram(BenchProgram("kvnimbora"));
    service.setArguments(QStringList{QStringLiteral("serve"), QStringLiteral("--port"), QStringLiteral("0"),
                                     QStringLiteral("--port-file"), portFile}
                         + dbArgs);
    service.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    service.start();
    for (int i = 0; i < 1200 && !QFile::exists(portFile); ++i)
        if (service.waitForFinished(50))
            return 1;
    QFile pf(portFile);
    const int port = pf.open(QIODevice::ReadOnly) ? pf.readAll().toInt() : 0;
    if (port <= 0) {
        std::fprintf(stderr, "kvnimbora did not listen\n");
        return 1;
    }
    bool wrong = false;

    // ---- the whole read: the service against psql
    const QStringList boxTypes = {QStringLiteral("float8"), QStringLiteral("float8"), QStringLiteral("float8"),
                                  QStringLiteral("float8"), QStringLiteral("int")};
    const QString whole = dir.filePath(QStringLiteral("whole.sql"));
    {
        QFile f(whole);
        f.open(QIODevice::WriteOnly);
        f.write((BenchPrepare(QStringLiteral("w"), QStringLiteral("Jupiter.WellLayers"), boxTypes)
                 + QStringLiteral("EXECUTE w(0, 1e9, 0, 1e9, NULL);\n"))
                    .toUtf8());
    }
    // What the rows must add up to.
    double wantSum = 0;
    qint64 wantText = 0;
    for (int i = 0; i < boreholes; ++i)
        for (int k = 1; k <= kBenchLayers; ++k) {
            wantSum += BenchX(i) + BenchY(i) + BenchZ(i) + (k - 1) * 2.5 + k * 2.5 + k;
            wantText += QStringLiteral("%1. %2").arg(100 + i / 1000).arg(i).size() + 2 + 1;
        }
    const qint64 wantRows = qint64(boreholes) * kBenchLayers;
    TekNbClient client;
    client.MachineID = QStringLiteral("bench");
    {
        QString user = QStringLiteral("KvPublic"), password;
        client.Login(pg.Host, port, user, password);
    }
    const QVariantMap all{{QStringLiteral("minx"), 0.0},
                          {QStringLiteral("maxx"), 1e9},
                          {QStringLiteral("miny"), 0.0},
                          {QStringLiteral("maxy"), 1e9},
                          {QStringLiteral("limit"), 0}};
    // The reads one after the other on the service's connections, each
    // beside psql's run of the same statement (a session of its own each
    // time, so psql's plan is always the one for its values).
    const int wholeReads =
        std::max(0, qEnvironmentVariableIsSet("KV_BENCH_READS") ? qEnvironmentVariableIntValue("KV_BENCH_READS") : 20);
    double worst = 0, sumRatio = 0;
    double psqlPeak = 0, clientHeld = 0, clientPeak = 0, servicePeak = 0;
    for (int run = 0; run < wholeReads; ++run) {
        const TBenchRun p = BenchPsql(pg, wellsDb, {whole});
        if (!p.Ok) {
            std::fprintf(stderr, "psql failed\n");
            return 1;
        }
        psqlPeak = std::max(psqlPeak, p.PeakMB);

        const double before = BenchMemoryMB("VmRSS:");
        BenchResetPeak();
        t.restart();
        std::unique_ptr<TDataSet> data;
        try {
            data = client.GetQuery(QStringLiteral("Jupiter"), QStringLiteral("Bench"), 1, QStringLiteral("Firebird"),
                                   QStringLiteral("Jupiter.WellLayers"), all, TekNbQueryType::qtHardCoded);
        } catch (const kv::EKvError &e) {
            std::fprintf(stderr, "the service's read failed: %s\n", qPrintable(e.Message()));
            return 2;
        }
        if (!data) {
            std::fprintf(stderr, "the service gave no rows\n");
            return 2;
        }
        // The read is over when the rows are in the client's dataset; their
        // check below is the benchmark's own.
        const double ours = t.elapsed() / 1000.0;
        double sum = 0;
        qint64 text = 0, rows = 0;
        const int x = data->FieldIndex(QStringLiteral("XUTM")), y = data->FieldIndex(QStringLiteral("YUTM")),
                  z = data->FieldIndex(QStringLiteral("ELEVATION")), top = data->FieldIndex(QStringLiteral("TOP")),
                  bottom = data->FieldIndex(QStringLiteral("BOTTOM")),
                  sample = data->FieldIndex(QStringLiteral("SAMPLENO")),
                  no = data->FieldIndex(QStringLiteral("BOREHOLENO")),
                  rock = data->FieldIndex(QStringLiteral("ROCKSYMBOL")),
                  when = data->FieldIndex(QStringLiteral("DRILENDATE"));
        for (data->First(); !data->Eof(); data->Next()) {
            sum += data->AsFloat(x) + data->AsFloat(y) + data->AsFloat(z) + data->AsFloat(top) + data->AsFloat(bottom)
                   + data->AsInteger(sample);
            text += data->AsString(no).size() + data->AsString(rock).size() + (data->IsNull(when) ? 0 : 1);
            ++rows;
        }
        const double after = BenchMemoryMB("VmRSS:");
        clientPeak = std::max(clientPeak, BenchMemoryMB("VmHWM:") - before);
        clientHeld = std::max(clientHeld, after - before);
        servicePeak = std::max(servicePeak, BenchMemoryMB("VmHWM:", pid_t(service.processId())));
        if (rows != wantRows || std::abs(sum - wantSum) > 1e-9 * wantSum || text != wantText) {
            std::printf("WRONG: %lld rows (want %lld), sum %.6f (want %.6f), text %lld (want %lld)\n",
                        static_cast<long long>(rows), static_cast<long long>(wantRows), sum, wantSum,
                        static_cast<long long>(text), static_cast<long long>(wantText));
            wrong = true;
        }
        const double ratio = ours / p.Seconds;
        worst = std::max(worst, ratio);
        sumRatio += ratio;
        std::printf("whole read %2d of %lld rows: psql %.3f s; service %.3f s; ratio %.2f%s\n", run + 1,
                    static_cast<long long>(wantRows), p.Seconds, ours, ratio, ratio > 1.1 ? "  (over the goal)" : "");
    }
    std::printf("whole reads: %d in a row, ratio mean %.2f, worst %.2f (goal: each <= 1.1); psql peak %.0f MB\n",
                wholeReads, wholeReads > 0 ? sumRatio / wholeReads : 0.0, worst, psqlPeak);
    std::printf("client memory: rows held %.0f MB, peak during the read %.0f MB (%.0f MB above the rows); service "
                "peak %.0f MB\n",
                clientHeld, clientPeak, clientPeak - clientHeld, servicePeak);

    // ---- the wells dataset of a cloud source (no log-off while it reads)
    {
        ProjectSettings()->SceneExtent() = TqmExtent(499000, 521000, 6099000, 6160000);
        TekKalvoraSourceManager sources;
        SetKalvoraSourceManager(&sources);
        auto cloud = std::make_unique<TekKvSourceNimbora>();
        cloud->SetSourceName(QStringLiteral("Cloud"));
        cloud->SetSource(pg.Host);
        cloud->SetPort(port);
        cloud->SetSourceType(TekKvSourceType::stNbFirebird);
        cloud->SetSourceSubType(TekKvSourceSubType::sstNbFirebirdJupiter);
        cloud->SetDataType(QStringLiteral("Jupiter"));
        cloud->SetDataName(QStringLiteral("Bench"));
        cloud->SetDataVersion(1);
        sources.Add(std::move(cloud));
        TekKvDatasetWells ds;
        ds.SetDatasetName(QStringLiteral("Wells"));
        ds.SetSourceName(QStringLiteral("Cloud"));
        t.restart();
        std::unique_ptr<TDataSet> data;
        try {
            data = ds.GetData();
        } catch (const kv::EKvError &e) {
            std::fprintf(stderr, "the wells dataset's read failed: %s\n", qPrintable(e.Message()));
        }
        const qint64 rows = data ? data->RecordCount() : -1;
        std::printf("wells dataset of the cloud source: %lld rows in %.3f s%s\n", static_cast<long long>(rows),
                    t.elapsed() / 1000.0, rows > 0 ? "" : "  FAILED");
        wrong = wrong || rows <= 0;
        SetKalvoraSourceManager(nullptr);
    }

    // ---- 8 and 32 at once: psql sessions against clients of the service, in
    // five pairs of runs one after the other (the order alternating): the
    // slowest client's time (its statements, after its login) against the
    // time of all the psql sessions (each connecting and preparing too).
    std::atomic<int> errors{0};
    for (const int clients : {8, 32}) {
        QStringList scripts;
        for (int c = 0; c < clients; ++c) {
            QString sql = BenchPrepare(QStringLiteral("n"), QStringLiteral("Jupiter.WellCount"), boxTypes.mid(0, 4))
                          + BenchPrepare(QStringLiteral("l"), QStringLiteral("Jupiter.WellLayers"), boxTypes);
            for (int r = 0; r < kRounds; ++r) {
                const TBenchBox b = BenchClientBox(c, r);
                sql += QStringLiteral("EXECUTE n(%1, %2, %3, %4);\nEXECUTE l(%1, %2, %3, %4, NULL);\n")
                           .arg(b.MinX, 0, 'f', 2)
                           .arg(b.MaxX, 0, 'f', 2)
                           .arg(b.MinY, 0, 'f', 2)
                           .arg(b.MaxY, 0, 'f', 2);
            }
            const QString file = dir.filePath(QStringLiteral("client%1.sql").arg(c));
            QFile f(file);
            f.open(QIODevice::WriteOnly);
            f.write(sql.toUtf8());
            scripts << file;
        }
        std::vector<int> wantCount(size_t(clients * kRounds));
        for (int c = 0; c < clients; ++c)
            for (int r = 0; r < kRounds; ++r) {
                const TBenchBox b = BenchClientBox(c, r);
                wantCount[size_t(c * kRounds + r)] = BenchCountIn(boreholes, b.MinX, b.MaxX, b.MinY, b.MaxY);
            }
        // One run of the clients: the slowest one's time, and the slowest with its login.
        const auto runClients = [&](double &AWithLogin) {
            std::vector<QThread *> threads;
            std::vector<double> took(size_t(clients), 0), withLogin(size_t(clients), 0);
            for (int c = 0; c < clients; ++c) {
                threads.push_back(QThread::create([&, c] {
                    QElapsedTimer ct;
                    ct.start();
                    try {
                        TekNbClient one(10000);
                        one.MachineID = QStringLiteral("bench-%1").arg(c);
                        QString user = QStringLiteral("KvPublic"), password;
                        one.Login(pg.Host, port, user, password);
                        QElapsedTimer st;
                        st.start();
                        for (int r = 0; r < kRounds; ++r) {
                            const TBenchBox b = BenchClientBox(c, r);
                            const QVariantMap box{{QStringLiteral("minx"), b.MinX},
                                                  {QStringLiteral("maxx"), b.MaxX},
                                                  {QStringLiteral("miny"), b.MinY},
                                                  {QStringLiteral("maxy"), b.MaxY}};
                            auto n = one.GetQuery(QStringLiteral("Jupiter"), QStringLiteral("Bench"), 1,
                                                  QStringLiteral("Firebird"), QStringLiteral("Jupiter.WellCount"), box,
                                                  TekNbQueryType::qtHardCoded);
                            QVariantMap layers = box;
                            layers.insert(QStringLiteral("limit"), 0);
                            auto l = one.GetQuery(QStringLiteral("Jupiter"), QStringLiteral("Bench"), 1,
                                                  QStringLiteral("Firebird"), QStringLiteral("Jupiter.WellLayers"),
                                                  layers, TekNbQueryType::qtHardCoded);
                            const int want = wantCount[size_t(c * kRounds + r)];
                            bool right = n && l && n->AsInteger(0) == want && l->RecordCount() == want * kBenchLayers;
                            if (right) {
                                const int x = l->FieldIndex(QStringLiteral("XUTM")),
                                          y = l->FieldIndex(QStringLiteral("YUTM"));
                                for (l->First(); !l->Eof() && right; l->Next())
                                    right = l->AsFloat(x) >= b.MinX && l->AsFloat(x) <= b.MaxX
                                            && l->AsFloat(y) >= b.MinY && l->AsFloat(y) <= b.MaxY;
                            }
                            if (!right)
                                ++errors;
                        }
                        took[size_t(c)] = st.nsecsElapsed() / 1e9;
                        one.Logoff();
                    } catch (const kv::EKvError &e) {
                        std::fprintf(stderr, "client %d: %s\n", c, qPrintable(e.Message()));
                        ++errors;
                    }
                    withLogin[size_t(c)] = ct.nsecsElapsed() / 1e9;
                }));
            }
            for (QThread *th : threads)
                th->start();
            for (QThread *th : threads) {
                th->wait();
                delete th;
            }
            AWithLogin = *std::max_element(withLogin.begin(), withLogin.end());
            return *std::max_element(took.begin(), took.end());
        };
        // KV_BENCH_PAIRS: more pairs, to watch the service's memory over more runs.
        const int Pairs = qEnvironmentVariableIsSet("KV_BENCH_PAIRS")
                              ? std::max(1, qEnvironmentVariableIntValue("KV_BENCH_PAIRS"))
                              : 5;
        std::vector<double> psqlTimes, ourTimes, ourLoginTimes, serviceMB;
        for (int pair = 0; pair < Pairs; ++pair)
            for (int k = 0; k < 2; ++k) {
                if ((pair + k) % 2 == 0) {
                    const TBenchRun p = BenchPsql(pg, wellsDb, scripts);
                    if (!p.Ok)
                        return 1;
                    psqlTimes.push_back(p.Seconds);
                } else {
                    double login = 0;
                    ourTimes.push_back(runClients(login));
                    ourLoginTimes.push_back(login);
                    serviceMB.push_back(BenchMemoryMB("VmRSS:", pid_t(service.processId())));
                }
            }
        const auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        const double mp = median(psqlTimes), mo = median(ourTimes);
        QString memory;
        for (double m : serviceMB)
            memory += QStringLiteral(" %1").arg(m, 0, 'f', 0);
        std::printf("%d clients at once, %d x WellCount and WellLayers each (medians of %d pairs): psql sessions %.3f "
                    "s; slowest client %.3f s (%.3f s with its login); ratio %.2f (goal: at most %s); service "
                    "memory after each run (MB):%s; %d wrong answers so far\n",
                    clients, kRounds, Pairs, mp, mo, median(ourLoginTimes), mo / mp, clients > 8 ? "1.2" : "1.1",
                    qPrintable(memory), errors.load());
    }
    return errors.load() == 0 && !wrong ? 0 : 2;
}
