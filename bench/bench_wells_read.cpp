// Reading the wells of an extent from a Jupiter-type borehole database in
// SQLite (250,000 boreholes, 4,800,000 lithology rows, a drilling date per
// borehole) through the wells dataset on an Access-type source, against the
// plain statement that returns the same rows through SQLite's C interface on
// a connection of its own, in one run. Both walks read every column of every
// row, the date column included (the dataset as date-times, the plain query as
// its stored text); the resident memory follows.
// Then the wells object as the Add Data wizard's Finish makes it (the read
// into stacks, the cache written, the first view's geometry) against the
// dataset read, and the project reopened from those caches until the wells
// are on screen again.
// Usage: bench_wells_read [boreholes]
#include "dataset/kvDataSet.h"
#include "kvAccessSql.h"
#include "kvCacheManager.h"
#include "kvDatasetManager.h"
#include "kvDatasetWells.h"
#include "kvDateTime.h"
#include "kvKalvoraSettings.h"
#include "kvSourceADO.h"
#include "kvSqlConnection.h"
#include "kvUserQuestion.h"
#include "kvWells.h"
#include "qmTypes.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

#include <sqlite3.h>

namespace {

// Layers per borehole: 19 and every fifth 20 (19.2 on average).
int LayersOf(int ABorehole)
{
    return ABorehole % 5 == 0 ? 20 : 19;
}

bool Exec(sqlite3 *ADb, const char *ASql)
{
    char *error = nullptr;
    if (sqlite3_exec(ADb, ASql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", ASql, error ? error : "?");
        sqlite3_free(error);
        return false;
    }
    return true;
}

// The same database every run: 500 x 500 boreholes 40 m apart, dates spread
// over seventy years (some with a time of day, some written without one),
// five rock symbols.
bool MakeDatabase(const QString &AFile, int ABoreholes)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(AFile.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    bool ok = Exec(db, "CREATE TABLE BOREHOLE (BOREHOLENO VARCHAR(20) NOT NULL PRIMARY KEY, XUTM REAL, YUTM REAL, "
                       "ELEVATION REAL, PURPOSE VARCHAR(2), DRILENDATE DATETIME)")
              && Exec(db, "CREATE TABLE LITHSAMP (BOREHOLENO VARCHAR(20) NOT NULL, SAMPLENO INTEGER NOT NULL, TOP "
                          "REAL, BOTTOM REAL, ROCKSYMBOL VARCHAR(10))")
              && Exec(db, "BEGIN");
    sqlite3_stmt *b = nullptr, *l = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO BOREHOLE VALUES (?, ?, ?, ?, ?, ?)", -1, &b, nullptr) == SQLITE_OK
         && sqlite3_prepare_v2(db, "INSERT INTO LITHSAMP VALUES (?, ?, ?, ?, ?)", -1, &l, nullptr) == SQLITE_OK;
    const char *rocks[] = {"ML", "DS", "GS", "PL", "KS"};
    const char *purposes[] = {"V", "A", "G", "O"};
    char no[32], date[32];
    for (int i = 0; ok && i < ABoreholes; ++i) {
        std::snprintf(no, sizeof no, "%d. %d", 100 + i / 1000, i);
        const int day = (i * 7919) % 25567; // days after 1950-01-01
        const int year = 1950 + day / 365, month = 1 + (day / 28) % 12, dom = 1 + day % 28;
        if (i % 7 == 0)
            std::snprintf(date, sizeof date, "%04d-%02d-%02d %02d:%02d:00", year, month, dom, (i / 7) % 24,
                          (i / 3) % 60);
        else if (i % 2 == 1) // a date without a time of day, as DATE columns hold it
            std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, dom);
        else
            std::snprintf(date, sizeof date, "%04d-%02d-%02d 00:00:00", year, month, dom);
        sqlite3_bind_text(b, 1, no, -1, SQLITE_STATIC);
        sqlite3_bind_double(b, 2, 500000.0 + (i % 500) * 40.0 + 0.25);
        sqlite3_bind_double(b, 3, 6100000.0 + (i / 500) * 40.0 + 0.75);
        sqlite3_bind_double(b, 4, (i % 900) / 10.0);
        sqlite3_bind_text(b, 5, purposes[i % 4], -1, SQLITE_STATIC);
        sqlite3_bind_text(b, 6, date, -1, SQLITE_STATIC);
        ok = sqlite3_step(b) == SQLITE_DONE;
        sqlite3_reset(b);
        for (int k = 1; ok && k <= LayersOf(i); ++k) {
            sqlite3_bind_text(l, 1, no, -1, SQLITE_STATIC);
            sqlite3_bind_int(l, 2, k);
            sqlite3_bind_double(l, 3, (k - 1) * 2.5);
            sqlite3_bind_double(l, 4, k * 2.5);
            sqlite3_bind_text(l, 5, rocks[(i + k) % 5], -1, SQLITE_STATIC);
            ok = sqlite3_step(l) == SQLITE_DONE;
            sqlite3_reset(l);
        }
    }
    sqlite3_finalize(b);
    sqlite3_finalize(l);
    ok = ok && Exec(db, "COMMIT") && Exec(db, "CREATE INDEX LITHSAMP_NO ON LITHSAMP (BOREHOLENO, SAMPLENO)")
         && Exec(db, "ANALYZE");
    sqlite3_close(db);
    return ok;
}

long StatusKB(const char *AKey)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(AKey))
            return line.mid(int(qstrlen(AKey))).trimmed().split(' ').first().toLong();
    return 0;
}

double Walk(TDataSet &AData, TekKvDatasetWells &ADs, qint64 &ARows)
{
    double sum = 0;
    const TField no = *ADs.GetFieldBoreNo(&AData), x = *ADs.GetFieldXUTM(&AData), y = *ADs.GetFieldYUTM(&AData),
                 e = *ADs.GetFieldElev(&AData), t = *ADs.GetFieldTop(&AData), bo = *ADs.GetFieldBottom(&AData);
    const TField s = AData.FieldByName("SAMPLENO"), r = AData.FieldByName("ROCKSYMBOL"),
                 p = AData.FieldByName("PURPOSE"), d = AData.FieldByName("DRILENDATE");
    ARows = 0;
    for (AData.First(); !AData.Eof(); AData.Next()) {
        sum += x.AsFloat() + y.AsFloat() + e.AsFloat() + t.AsFloat() + bo.AsFloat() + s.AsInteger()
               + no.AsString().size() + r.AsString().size() + p.AsString().size() + d.AsDateTime().date().day();
        ++ARows;
    }
    return sum;
}

// The peer: the statement on a connection of its own through SQLite's C
// interface (with the Access built-ins the statement calls), every column of
// every row read as its stored type.
double PlainQuery(const QString &AFile, const QString &ASql, qint64 &ARows, double &ASum)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(AFile.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return -1;
    kv::access::RegisterAccessFunctions(db);
    QElapsedTimer t;
    t.start();
    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql = ASql.toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "plain query: %s\n", sqlite3_errmsg(db));
        sqlite3_close(db);
        return -1;
    }
    const int n = sqlite3_column_count(stmt);
    ARows = 0;
    ASum = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_INTEGER: ASum += double(sqlite3_column_int64(stmt, i)); break;
            case SQLITE_FLOAT: ASum += sqlite3_column_double(stmt, i); break;
            case SQLITE_TEXT:
            case SQLITE_BLOB:
                sqlite3_column_blob(stmt, i);
                ASum += sqlite3_column_bytes(stmt, i);
                break;
            default: break;
            }
        }
        ++ARows;
    }
    sqlite3_finalize(stmt);
    const double s = double(t.nsecsElapsed()) / 1e9;
    sqlite3_close(db);
    return s;
}

} // namespace

int main(int argc, char **argv)
{
    // As the program starts.
    kv::nameLocalTimeZone();
    QCoreApplication app(argc, argv);
    SetMessageDlgHandler([](const QString &AText, TMsgDlgType, TMsgDlgButtons) {
        std::fprintf(stderr, "message: %s\n", qPrintable(AText));
        return TModalResult::mrOk;
    });
    const int boreholes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 250000;
    qint64 layers = 0;
    for (int i = 0; i < boreholes; ++i)
        layers += LayersOf(i);
    QTemporaryDir dir;
    const QString file = dir.filePath("jupiter.sqlite");
    QElapsedTimer t;
    t.start();
    if (!MakeDatabase(file, boreholes)) {
        std::fprintf(stderr, "could not make the database\n");
        return 1;
    }
    std::printf("database: %d boreholes, %lld lithology rows, made in %.1f s\n", boreholes, layers,
                t.elapsed() / 1000.0);
    const long rssStart = StatusKB("VmRSS:");

    ProjectSettings()->SceneExtent() = TqmExtent(499000, 521000, 6099000, 6121000);
    TekKalvoraSourceManager sources;
    SetKalvoraSourceManager(&sources);
    auto access = std::make_unique<TekKvSourceAccess>();
    access->SetSourceName("Jupiter");
    access->SetSourceSubType(TekKvSourceSubType::sstAccessJupiter);
    access->SetSource(file);
    TekKvSourceAccess *src = access.get();
    sources.Add(std::move(access));
    TekKalvoraDatasetManager datasets;
    SetKalvoraDatasetManager(&datasets);
    auto dsOwned = std::make_unique<TekKvDatasetWells>();
    TekKvDatasetWells &ds = *dsOwned;
    ds.SetDatasetName("Wells");
    ds.SetSourceName("Jupiter");
    datasets.Add(std::move(dsOwned));

    // The first read also rebuilds the metadata (wells, rock symbols, extent).
    t.restart();
    {
        std::unique_ptr<TDataSet> rows = ds.GetData();
        if (!rows)
            return 1;
    }
    std::printf("first read with metadata: %.3f s, %d wells\n", t.elapsed() / 1000.0, ds.WellCount);

    QStringList lines;
    ds.GenerateSQL(src, lines, ds.GetExtent(), ds.SQLWhere, ds.SourceInfoLayers(), ds.FieldInfoLayers());
    const QString plain = src->Connection()->PrepareSQLText(lines.join('\n'));

    double bestDs = 1e9, bestPlain = 1e9;
    qint64 rowsDs = 0, rowsPlain = 0;
    double sumDs = 0, sumPlain = 0;
    long rssHeld = 0;
    // Interleaved, best of three each.
    for (int run = 0; run < 3; ++run) {
        t.restart();
        std::unique_ptr<TDataSet> rows = ds.GetData();
        sumDs = Walk(*rows, ds, rowsDs);
        const double s = double(t.nsecsElapsed()) / 1e9;
        rssHeld = std::max(rssHeld, StatusKB("VmRSS:"));
        rows.reset();
        bestDs = std::min(bestDs, s);

        const double p = PlainQuery(file, plain, rowsPlain, sumPlain);
        if (p < 0)
            return 1;
        bestPlain = std::min(bestPlain, p);
    }
    std::printf("wells dataset:   %lld rows in %.3f s (sum %.1f)\n", rowsDs, bestDs, sumDs);
    std::printf("plain query:     %lld rows in %.3f s (sqlite3 C interface; sum %.1f)\n", rowsPlain, bestPlain,
                sumPlain);
    std::printf("ratio: %.2f (dataset read / plain query; limit 1.20)\n", bestDs / bestPlain);
    std::printf("memory: resident %ld MB before the reads, %ld MB with the rows held, peak %ld MB\n", rssStart / 1024,
                rssHeld / 1024, StatusKB("VmHWM:") / 1024);

    // The view a new scene opens with: above the middle of the extent,
    // looking north.
    ProjectSettings()->SetFalseEasting(510000);
    ProjectSettings()->SetFalseNorthing(6110000);
    TekStackViewInfo view;
    view.CameraPosition = osg::Vec3d(0, 3000, 12000);
    view.Heading = 0;
    QTemporaryDir cacheDir;
    double bestFinish = 1e9, bestReopen = 1e9;
    int wellsFinish = 0, wellsReopen = 0;
    std::size_t verticesFinish = 0, verticesReopen = 0;
    long rssFinish = 0, rssReopen = 0;
    for (int run = 0; run < 3; ++run) {
        QDomDocument doc;
        QDomElement node = doc.createElement("Object");
        doc.appendChild(node);
        {
            // Finish: the object reads its stacks, writes its cache and shows.
            t.restart();
            TekKvWells w;
            w.SetSilentDisplayName(QStringLiteral("Wells"));
            w.SetDatasetName(QStringLiteral("Wells"));
            w.CacheManager()->SetCacheFolder(cacheDir.path());
            if (!w.RefreshData())
                return 1;
            w.UpdateLevelOfDetail(view);
            bestFinish = std::min(bestFinish, double(t.nsecsElapsed()) / 1e9);
            wellsFinish = w.StackCount();
            verticesFinish = w.MeshVertexCount();
            rssFinish = std::max(rssFinish, StatusKB("VmRSS:"));
            w.SaveXML(doc, node);
            w.CacheManager()->SaveXML(doc, node);
        }
        {
            // A project open: settings, then the caches, then the first view.
            t.restart();
            TekKvWells w;
            w.CacheManager()->SetCacheFolder(cacheDir.path());
            w.LoadXML(doc, node);
            w.CacheManager()->LoadXML(doc, node);
            w.LoadCache();
            w.AfterLoadObject();
            w.AfterLoadProject();
            w.UpdateLevelOfDetail(view);
            bestReopen = std::min(bestReopen, double(t.nsecsElapsed()) / 1e9);
            wellsReopen = w.StackCount();
            verticesReopen = w.MeshVertexCount();
            rssReopen = std::max(rssReopen, StatusKB("VmRSS:"));
        }
    }
    std::printf("finish to screen: %d wells, %zu vertices in %.3f s\n", wellsFinish, verticesFinish, bestFinish);
    std::printf("ratio: %.2f (finish to screen / dataset read; limit 1.50)\n", bestFinish / bestDs);
    std::printf("reopened from the caches: %d wells, %zu vertices in %.3f s (limit 3 s)\n", wellsReopen, verticesReopen,
                bestReopen);
    std::printf("memory: resident %ld MB with the wells made, %ld MB reopened, peak %ld MB (limit 1024 MB)\n",
                rssFinish / 1024, rssReopen / 1024, StatusKB("VmHWM:") / 1024);
    SetKalvoraDatasetManager(nullptr);
    SetKalvoraSourceManager(nullptr);
    return rowsDs == rowsPlain && wellsFinish == wellsReopen && verticesFinish == verticesReopen ? 0 : 2;
}
