// Reading the wells of an extent from a Jupiter-type borehole database in
// SQLite (250,000 boreholes, 4,800,000 lithology rows, a drilling date per
// borehole) through the wells dataset on an Access-type source, against the
// plain statement that returns the same rows through SQLite's C interface on
// a connection of its own, in one run. Both walks read every column of every
// row, the date column included (the dataset as date-times, the plain query as
// its stored text), and add the same quantities per column: the run fails when
// the sums differ. The resident memory follows.
// Then the wells object as the Add Data wizard's Finish makes it (the read
// into stacks with the new dataset's metadata, the cache written, the first
// view's geometry) against the plain query, five pairs interleaved
// (medians), with the peak resident memory of the Finish; its wells and
// layers are checked against the plain query's rows, and the processor time
// of both (every thread) follows. Last, the project reopened from those
// caches until the wells are on screen again.
// Usage: bench_wells_read [boreholes...]   (250000 unless given; e.g. 25000 79000 250000)
// Run it pinned: taskset -c 2 build/bin/bench_wells_read 25000 79000 250000
#include "dataset/kvDataSet.h"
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
#include "qmUtils.h"

#include "bench_peer.h"
#include "bench_wells_sums.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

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

bool IsDate(TFieldType AType)
{
    return AType == TFieldType::ftDate || AType == TFieldType::ftDateTime || AType == TFieldType::ftTimeStamp;
}

// Every column of every row, read as the program reads it, summed as the
// plain query sums the stored values.
void Walk(TDataSet &AData, wellsums::TSums &ASums)
{
    const int n = AData.FieldCount();
    QStringList names;
    std::vector<TFieldType> types;
    for (int i = 0; i < n; ++i) {
        names << AData.FieldName(i).toUpper();
        types.push_back(AData.FieldType(i));
    }
    ASums.Reset(names);
    for (AData.First(); !AData.Eof(); AData.Next()) {
        for (int i = 0; i < n; ++i) {
            if (AData.IsNull(i)) {
                ++ASums.Nulls[std::size_t(i)];
                continue;
            }
            long long &sum = ASums.Sums[std::size_t(i)];
            switch (types[std::size_t(i)]) {
            case TFieldType::ftSmallint:
            case TFieldType::ftInteger:
            case TFieldType::ftWord:
            case TFieldType::ftAutoInc:
            case TFieldType::ftLargeint:
            case TFieldType::ftLongWord:
            case TFieldType::ftShortint:
            case TFieldType::ftByte:
            case TFieldType::ftBoolean: sum += AData.AsLargeInt(i) * 1000; break;
            case TFieldType::ftFloat:
            case TFieldType::ftCurrency:
            case TFieldType::ftBCD:
            case TFieldType::ftFMTBcd:
            case TFieldType::ftExtended:
            case TFieldType::ftSingle: sum += wellsums::Fixed(AData.AsFloat(i)); break;
            case TFieldType::ftDate:
            case TFieldType::ftDateTime:
            case TFieldType::ftTimeStamp: sum += wellsums::Seconds(AData.AsDateTime(i)); break;
            default: sum += wellsums::Units(AData.AsString(i)); break;
            }
        }
        ++ASums.Rows;
    }
}

// Processor seconds of every thread of the process so far.
double ProcessSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double Median(std::vector<double> AValues)
{
    std::sort(AValues.begin(), AValues.end());
    return AValues.empty() ? 0 : AValues[AValues.size() / 2];
}

// The wells, layers and layer tops and bottoms (in thousandths) of the object.
struct TDrawnSums
{
    long long Wells = 0, Layers = 0, Tops = 0, Bottoms = 0;
};

TDrawnSums DrawnSums(const TekKvWells &AWells)
{
    TDrawnSums d;
    d.Wells = AWells.StackCount();
    for (int i = 0; i < AWells.StackCount(); ++i) {
        const TekKvCylinderLayerInfos *infos = AWells.Stacks(i)->CylinderLayerInfos();
        d.Layers += infos->Count();
        for (int k = 0; k < infos->Count(); ++k) {
            d.Tops += wellsums::Fixed(infos->Items(k)->Top);
            d.Bottoms += wellsums::Fixed(infos->Items(k)->Bottom);
        }
    }
    return d;
}

long long SumOf(const wellsums::TSums &ASums, const QString &AName)
{
    const int i = int(ASums.Names.indexOf(AName.toUpper()));
    return i < 0 ? -1 : ASums.Sums[std::size_t(i)];
}

// One database size: 0 when every comparison agrees.
int RunSize(int boreholes)
{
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

    // Each size starts from the settings the program starts with.
    static const double falseEasting = ProjectSettings()->FalseEasting();
    static const double falseNorthing = ProjectSettings()->FalseNorthing();
    ProjectSettings()->SetFalseEasting(falseEasting);
    ProjectSettings()->SetFalseNorthing(falseNorthing);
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
    QStringList dateColumns;
    t.restart();
    {
        std::unique_ptr<TDataSet> rows = ds.GetData();
        if (!rows)
            return 1;
        for (int i = 0; i < rows->FieldCount(); ++i)
            if (IsDate(rows->FieldType(i)))
                dateColumns << rows->FieldName(i).toUpper();
    }
    std::printf("first read with metadata: %.3f s, %d wells\n", t.elapsed() / 1000.0, ds.WellCount);

    QStringList lines;
    ds.GenerateSQL(src, lines, ds.GetExtent(), ds.SQLWhere, ds.SourceInfoLayers(), ds.FieldInfoLayers());
    const QString plain = src->Connection()->PrepareSQLText(lines.join('\n'));

    double bestDs = 1e9, bestPlain = 1e9;
    wellsums::TSums sumsDs, sumsPlain;
    bool same = true;
    long rssHeld = 0;
    // Interleaved, best of three each; every run's sums compared.
    for (int run = 0; run < 3; ++run) {
        t.restart();
        std::unique_ptr<TDataSet> rows = ds.GetData();
        if (!rows)
            return 1;
        Walk(*rows, sumsDs);
        const double s = double(t.nsecsElapsed()) / 1e9;
        rssHeld = std::max(rssHeld, StatusKB("VmRSS:"));
        rows.reset();
        bestDs = std::min(bestDs, s);

        const double p = wellsums::PlainQuery(file, plain, dateColumns, sumsPlain);
        if (p < 0)
            return 1;
        bestPlain = std::min(bestPlain, p);
        same = wellsums::Agree(sumsDs, sumsPlain, "wells dataset") && same;
    }
    std::printf("wells dataset:   %lld rows in %.3f s (sum %lld)\n", sumsDs.Rows, bestDs, sumsDs.Total());
    std::printf("plain query:     %lld rows in %.3f s (sqlite3 C interface; sum %lld)\n", sumsPlain.Rows, bestPlain,
                sumsPlain.Total());
    std::printf("results: %s (every column summed alike on both sides, %d columns)\n", same ? "the same" : "DIFFERENT",
                int(sumsPlain.Names.size()));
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
    // Finish against the plain query: five pairs, interleaved.
    std::vector<double> finishes, plains, finishesCpu, plainsCpu;
    int wellsFinish = 0, wellsReopen = 0;
    std::size_t verticesFinish = 0, verticesReopen = 0;
    long rssFinish = 0, peakFinish = 0, rssReopen = 0, startFinish = 0;
    TDrawnSums drawn;
    QDomDocument doc;
    QDomElement node = doc.createElement("Object");
    doc.appendChild(node);
    for (int run = 0; run < 5; ++run) {
        double cpu = ProcessSeconds();
        const double p = wellsums::PlainQuery(file, plain, dateColumns, sumsPlain);
        if (p < 0)
            return 1;
        plainsCpu.push_back(ProcessSeconds() - cpu);
        plains.push_back(p);
        {
            // Finish: the object reads its stacks, writes its cache and shows.
            // The dataset is new there: its metadata (wells, rock symbols,
            // extent) comes with the read.
            ds.SetMetaDataMustUpdate(true);
            // The memory the earlier reads and runs of this bench freed goes
            // back to the system first (as the wells object's refresh gives
            // back the rows' memory), so that the peak is the Finish's own and
            // not what those left in the heap.
            TrimWorkingSet();
            const long rssBefore = StatusKB("VmRSS:");
            benchpeer::ResetPeak();
            t.restart();
            cpu = ProcessSeconds();
            TekKvWells w;
            w.SetSilentDisplayName(QStringLiteral("Wells"));
            w.SetDatasetName(QStringLiteral("Wells"));
            w.CacheManager()->SetCacheFolder(cacheDir.path());
            if (!w.RefreshData())
                return 1;
            w.UpdateLevelOfDetail(view);
            finishes.push_back(double(t.nsecsElapsed()) / 1e9);
            finishesCpu.push_back(ProcessSeconds() - cpu);
            peakFinish = std::max(peakFinish, StatusKB("VmHWM:"));
            startFinish = std::max(startFinish, rssBefore);
            wellsFinish = w.StackCount();
            verticesFinish = w.MeshVertexCount();
            rssFinish = std::max(rssFinish, StatusKB("VmRSS:"));
            if (run == 0) {
                drawn = DrawnSums(w);
                doc = QDomDocument();
                node = doc.createElement("Object");
                doc.appendChild(node);
                w.SaveXML(doc, node);
                w.CacheManager()->SaveXML(doc, node);
            }
        }
    }
    const TekKvDatasetWellsLayerFieldInfo &L = *ds.FieldInfoLayers();
    const long long plainTops = SumOf(sumsPlain, L.FieldNameLayerTop);
    const long long plainBottoms = SumOf(sumsPlain, L.FieldNameLayerBottom);
    const bool drawnSame = drawn.Wells == sumsPlain.FirstColumnRuns && drawn.Layers == sumsPlain.Rows
                           && drawn.Tops == plainTops && drawn.Bottoms == plainBottoms;
    double bestReopen = 1e9;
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
        bestReopen = double(t.nsecsElapsed()) / 1e9;
        wellsReopen = w.StackCount();
        verticesReopen = w.MeshVertexCount();
        rssReopen = std::max(rssReopen, StatusKB("VmRSS:"));
    }
    const double finish = Median(finishes), plainMedian = Median(plains);
    std::printf("finish to screen: %d wells, %lld layers, %zu vertices in %.3f s (median of five)\n", wellsFinish,
                drawn.Layers, verticesFinish, finish);
    std::printf("plain query:      %lld wells, %lld rows in %.3f s (median of five, interleaved)\n",
                sumsPlain.FirstColumnRuns, sumsPlain.Rows, plainMedian);
    std::printf("wells drawn: %s (wells, layers, layer tops %lld and bottoms %lld against the plain query's %lld "
                "and %lld)\n",
                drawnSame ? "the same" : "DIFFERENT", drawn.Tops, drawn.Bottoms, plainTops, plainBottoms);
    std::printf("ratio: %.2f (finish to screen / plain query; goal 1.10)\n", finish / plainMedian);
    std::printf("ratio: %.2f (finish to screen / dataset read)\n", finish / bestDs);
    std::printf("processor time: finish %.3f s on all its threads, plain query %.3f s (medians), ratio %.2f\n",
                Median(finishesCpu), Median(plainsCpu), Median(finishesCpu) / Median(plainsCpu));
    std::printf("reopened from the caches: %d wells, %zu vertices in %.3f s (limit 3 s)\n", wellsReopen, verticesReopen,
                bestReopen);
    std::printf("memory: resident %ld MB with the wells made, peak %ld MB in the finish (goal 400 MB at 250,000; "
                "%ld MB at its start at most), %ld MB reopened\n",
                rssFinish / 1024, peakFinish / 1024, startFinish / 1024, rssReopen / 1024);
    std::printf("summary %d boreholes: plain %.3f s, finish %.3f s, ratio %.2f, finish peak %ld MB\n", boreholes,
                plainMedian, finish, finish / plainMedian, peakFinish / 1024);
    SetKalvoraDatasetManager(nullptr);
    SetKalvoraSourceManager(nullptr);
    return same && drawnSame && wellsFinish == wellsReopen && verticesFinish == verticesReopen ? 0 : 2;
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
    // Each size's lines as they come (a run of the three sizes takes minutes).
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes.push_back(std::max(1, std::atoi(argv[i])));
    if (sizes.empty())
        sizes.push_back(250000);
    int rc = 0;
    for (const int n : sizes)
        rc = std::max(rc, RunSize(n));
    return rc;
}
