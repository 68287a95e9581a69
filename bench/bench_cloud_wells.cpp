// Wells through our cloud data service (kvnimbora on a private PostgreSQL on
// loopback) against the same read from a local borehole database in SQLite:
// 100,000 boreholes with 3 lithology rows each, read through the wells
// dataset on a cloud source and on an Access-type source (goal: the cloud
// read at most 2x the local one). Then 8 clients at once ask the service
// (counts and layers of small boxes); every answer must be right.
#include "dataset/kvDataSet.h"
#include "kvDatasetWells.h"
#include "kvKalvoraSettings.h"
#include "kvNbClient.h"
#include "kvSourceADO.h"
#include "kvSourceRemote.h"
#include "kvSqlConnection.h"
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
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <vector>

namespace {

const int kBenchBoreholes = 100000;
const int kBenchLayers = 3;

bool BenchFill(QSqlDatabase ADb, bool APostgres)
{
    const char *d = APostgres ? "DOUBLE PRECISION" : "REAL";
    const char *t = APostgres ? "TIMESTAMP" : "DATETIME";
    QSqlQuery q(ADb);
    if (!q.exec(QStringLiteral("CREATE TABLE BOREHOLE (BOREHOLENO VARCHAR(20) NOT NULL PRIMARY KEY, XUTM %1, YUTM %1, "
                               "ELEVATION %1, PURPOSE VARCHAR(2), DRILENDATE %2)")
                    .arg(QLatin1String(d), QLatin1String(t)))
        || !q.exec(QStringLiteral("CREATE TABLE LITHSAMP (BOREHOLENO VARCHAR(20) NOT NULL, SAMPLENO INTEGER NOT NULL, "
                                  "TOP %1, BOTTOM %1, ROCKSYMBOL VARCHAR(10))")
                       .arg(QLatin1String(d)))
        || !q.exec(QStringLiteral("CREATE TABLE SCREEN (BOREHOLENO VARCHAR(20) NOT NULL, SCREENNO INTEGER NOT NULL, "
                                  "INTAKENO INTEGER, TOP %1, BOTTOM %1)")
                       .arg(QLatin1String(d)))) {
        std::fprintf(stderr, "tables: %s\n", qPrintable(q.lastError().text()));
        return false;
    }
    ADb.transaction();
    QSqlQuery b(ADb), l(ADb);
    b.prepare(QStringLiteral("INSERT INTO BOREHOLE VALUES (?, ?, ?, ?, 'V', ?)"));
    l.prepare(QStringLiteral("INSERT INTO LITHSAMP VALUES (?, ?, ?, ?, ?)"));
    const char *rocks[] = {"ML", "DS", "GS", "PL", "KS"};
    const QDateTime when(QDate(2001, 2, 3), QTime(0, 0));
    for (int i = 0; i < kBenchBoreholes; ++i) {
        const QString no = QStringLiteral("%1. %2").arg(100 + i / 1000).arg(i);
        b.addBindValue(no);
        b.addBindValue(500000.0 + (i % 1000) * 20.0 + 0.25);
        b.addBindValue(6100000.0 + (i / 1000) * 200.0 + 0.75);
        b.addBindValue((i % 900) / 10.0);
        b.addBindValue(APostgres ? QVariant(when) : QVariant(when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
        if (!b.exec()) {
            std::fprintf(stderr, "borehole: %s\n", qPrintable(b.lastError().text()));
            return false;
        }
        for (int k = 1; k <= kBenchLayers; ++k) {
            l.addBindValue(no);
            l.addBindValue(k);
            l.addBindValue((k - 1) * 2.5);
            l.addBindValue(k * 2.5);
            l.addBindValue(QString::fromLatin1(rocks[(i + k) % 5]));
            l.exec();
        }
    }
    ADb.commit();
    q.exec(QStringLiteral("CREATE INDEX LITHSAMP_NO ON LITHSAMP (BOREHOLENO, SAMPLENO)"));
    q.exec(QStringLiteral("CREATE INDEX BOREHOLE_XY ON BOREHOLE (XUTM, YUTM)"));
    q.exec(QStringLiteral("ANALYZE"));
    return true;
}

int BenchAdmin(const QStringList &AArgs, const QString &AStdin)
{
    QProcess p;
    p.setProgram(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kvnimbora")));
    p.setArguments(AArgs);
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start();
    p.waitForStarted();
    p.write(AStdin.toUtf8() + "\n");
    p.closeWriteChannel();
    p.waitForFinished(120000);
    return p.exitCode();
}

double BenchWalk(TDataSet &AData, qint64 &ARows)
{
    double sum = 0;
    ARows = 0;
    const int n = AData.FieldCount();
    for (AData.First(); !AData.Eof(); AData.Next()) {
        for (int f = 0; f < n; ++f) {
            const TFieldType type = AData.FieldType(f);
            sum += type == TFieldType::ftFloat || type == TFieldType::ftInteger || type == TFieldType::ftLargeint
                       ? AData.AsFloat(f)
                       : AData.AsString(f).size();
        }
        ++ARows;
    }
    return sum;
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
    const kvtest::DbServer &pg = kvtest::postgresServer();
    if (!pg.Ok) {
        std::fprintf(stderr, "no PostgreSQL: %s\n", qPrintable(pg.Error));
        return 1;
    }
    QString err;
    const QString cat = kvtest::createPostgresDatabase(QStringLiteral("benchcat"), &err);
    const QString wellsDb = kvtest::createPostgresDatabase(QStringLiteral("benchwells"), &err);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("jupiter.sqlite"));
    QElapsedTimer t;
    t.start();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("bench_pg"));
        db.setHostName(pg.Host);
        db.setPort(pg.Port);
        db.setUserName(pg.User);
        db.setDatabaseName(wellsDb);
        if (!db.open() || !BenchFill(db, true))
            return 1;
        QSqlDatabase lite = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench_lite"));
        lite.setDatabaseName(file);
        if (!lite.open() || !BenchFill(lite, false))
            return 1;
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench_pg"));
    QSqlDatabase::removeDatabase(QStringLiteral("bench_lite"));
    std::printf("databases: %d boreholes, %d lithology rows each in PostgreSQL and SQLite, made in %.1f s\n",
                kBenchBoreholes, kBenchBoreholes * kBenchLayers, t.elapsed() / 1000.0);

    const QStringList dbArgs = {
        QStringLiteral("--db-host"), pg.Host, QStringLiteral("--db-port"), QString::number(pg.Port),
        QStringLiteral("--db-name"), cat,     QStringLiteral("--db-user"), pg.User};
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
                                          {"SrcUserName", pg.User}})
                    .toJson());
    }
    if (BenchAdmin(QStringList{QStringLiteral("add-user"), QStringLiteral("KvPublic")} + dbArgs, QString()) != 0
        || BenchAdmin(QStringList{QStringLiteral("add-source"), entry} + dbArgs, QString()) != 0)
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
    service.setProgram(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("kvnimbora")));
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

    ProjectSettings()->SceneExtent() = TqmExtent(499000, 521000, 6099000, 6121000);
    TekKalvoraSourceManager sources;
    SetKalvoraSourceManager(&sources);
    auto access = std::make_unique<TekKvSourceAccess>();
    access->SetSourceName(QStringLiteral("Local"));
    access->SetSourceSubType(TekKvSourceSubType::sstAccessJupiter);
    access->SetSource(file);
    sources.Add(std::move(access));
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

    double best[2] = {1e9, 1e9};
    qint64 rows[2] = {0, 0};
    double sums[2] = {0, 0};
    for (int s = 0; s < 2; ++s) {
        TekKvDatasetWells ds;
        ds.SetDatasetName(QStringLiteral("Wells"));
        ds.SetSourceName(s == 0 ? QStringLiteral("Local") : QStringLiteral("Cloud"));
        for (int run = 0; run < 4; ++run) { // the first run also builds the metadata
            t.restart();
            std::unique_ptr<TDataSet> data = ds.GetData();
            if (!data)
                return 1;
            sums[s] = BenchWalk(*data, rows[s]);
            if (run > 0)
                best[s] = std::min(best[s], t.elapsed() / 1000.0);
        }
    }
    std::printf("local SQLite: %.3f s, %lld rows; cloud service: %.3f s, %lld rows; ratio %.2f (goal <= 2)%s\n",
                best[0], static_cast<long long>(rows[0]), best[1], static_cast<long long>(rows[1]), best[1] / best[0],
                rows[0] == rows[1] && std::abs(sums[0] - sums[1]) < 1e-3 * std::abs(sums[0]) ? "" : "  ROWS DIFFER");

    // 8 clients at once.
    std::atomic<int> errors{0}, answers{0};
    std::vector<QThread *> threads;
    t.restart();
    for (int c = 0; c < 8; ++c) {
        threads.push_back(QThread::create([&, c] {
            try {
                TekNbClient client(10000);
                client.MachineID = QStringLiteral("bench-%1").arg(c);
                QString user = QStringLiteral("KvPublic"), password;
                client.Login(pg.Host, port, user, password);
                for (int r = 0; r < 25; ++r) {
                    const double x0 = 500000 + ((c * 25 + r) % 50) * 400.0, y0 = 6100000 + ((c + r) % 50) * 400.0;
                    const QVariantMap box{{QStringLiteral("minx"), x0},
                                          {QStringLiteral("maxx"), x0 + 2000},
                                          {QStringLiteral("miny"), y0},
                                          {QStringLiteral("maxy"), y0 + 2000}};
                    auto n = client.GetQuery(QStringLiteral("Jupiter"), QStringLiteral("Bench"), 1,
                                             QStringLiteral("Firebird"), QStringLiteral("Jupiter.WellCount"), box,
                                             TekNbQueryType::qtHardCoded);
                    QVariantMap layers = box;
                    layers.insert(QStringLiteral("limit"), 0);
                    auto l = client.GetQuery(QStringLiteral("Jupiter"), QStringLiteral("Bench"), 1,
                                             QStringLiteral("Firebird"), QStringLiteral("Jupiter.WellLayers"), layers,
                                             TekNbQueryType::qtHardCoded);
                    if (!n || !l || l->RecordCount() != n->AsInteger(0) * kBenchLayers)
                        ++errors;
                    answers += 2;
                }
                client.Logoff();
            } catch (const kv::EKvError &e) {
                std::fprintf(stderr, "client %d: %s\n", c, qPrintable(e.Message()));
                ++errors;
            }
        }));
        threads.back()->start();
    }
    for (QThread *th : threads) {
        th->wait();
        delete th;
    }
    std::printf("8 clients at once: %d answers in %.2f s, %d errors\n", answers.load(), t.elapsed() / 1000.0,
                errors.load());
    SetKalvoraSourceManager(nullptr);
    return errors.load() == 0 ? 0 : 2;
}
