// A point set of 1,000,000 points read from a SpatiaLite interpretation table:
// the time to read the table alone, the refresh (reading, building the
// points, the cloud's vertex buffer, the lines and the cache file), rebuilding
// the vertex buffer alone, and one frame's level-of-detail pass with the
// camera outside the shape distance and inside it (where shapes are built).
// Usage: bench_points_render [points]   (needs the sqlite3 program)
#include "kvDatasetManager.h"
#include "kvDatasetTabular.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvSource.h"
#include "kvSourceSpatiaLite.h"
#include "kvSpatiaLiteDB.h"
#include "kvSqlConnection.h"
#include "kvXYZPoints.h"
#include "kvXYZPointsRender.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <sqlite3.h>

namespace {

// The peer: the same statement on a connection of its own through SQLite's C
// interface, every column of every row read as its stored type (what a plain
// query in any language does); answers the sum of X, Y and Z and the time.
double PlainQueryOfPoints(const QString &ADb, const QString &ASql, double &ASum)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(ADb.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return -1;
    sqlite3_enable_load_extension(db, 1);
    char *error = nullptr;
    if (sqlite3_load_extension(db, "mod_spatialite", nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "mod_spatialite: %s\n", error ? error : "?");
        sqlite3_free(error);
        sqlite3_close(db);
        return -1;
    }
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
    int fx = -1, fy = -1, fz = -1;
    for (int i = 0; i < n; ++i) {
        const QString name = QString::fromUtf8(sqlite3_column_name(stmt, i));
        if (name.compare(QLatin1String("X"), Qt::CaseInsensitive) == 0)
            fx = i;
        else if (name.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0)
            fy = i;
        else if (name.compare(QLatin1String("z"), Qt::CaseInsensitive) == 0)
            fz = i;
    }
    std::size_t bytes = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_INTEGER: bytes += std::size_t(sqlite3_column_int64(stmt, i) & 1); break;
            case SQLITE_FLOAT: bytes += sqlite3_column_double(stmt, i) > 0 ? 1 : 0; break;
            case SQLITE_TEXT:
            case SQLITE_BLOB:
                sqlite3_column_blob(stmt, i);
                bytes += std::size_t(sqlite3_column_bytes(stmt, i));
                break;
            default: break;
            }
        }
        ASum += sqlite3_column_double(stmt, fx) + sqlite3_column_double(stmt, fy) + sqlite3_column_double(stmt, fz);
    }
    sqlite3_finalize(stmt);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    sqlite3_close(db);
    return bytes > 0 ? ms : ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const long n = argc > 1 ? std::atol(argv[1]) : 1000000;
    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("points.sqlite"));
    TekKalvoraGlobal global(QStringLiteral("bench_points_render"), dir.path());
    TekKalvoraManager manager;
    global.SetKalvoraManager(&manager);
    TekKalvora scene(nullptr, true);
    ProjectSettings()->SetFalseEasting(500000);
    ProjectSettings()->SetFalseNorthing(6120000);

    TdmSpatiaLite dm;
    if (!dm.CreateInterpretationDBAndTables(db, {"points"}, 25832)) {
        std::fprintf(stderr, "could not create the table\n");
        return 1;
    }
    // A 1000 x 1000 grid of points, 20 m apart, along 1000 paths.
    const QString fill =
        QStringLiteral("WITH RECURSIVE i(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM i WHERE k < %1) "
                       "INSERT INTO points (uid, z, zstd, pointtype, remark, xypoint) "
                       "SELECT 'p' || k, (k %% 97) * 0.5, 0.1, 1, 'path' || (k / 1000), "
                       "MakePoint(500000 + (k %% 1000) * 20.0, 6100000 + (k / 1000) * 20.0, 25832) FROM i;")
            .arg(n - 1)
            .replace(QStringLiteral("%%"), QStringLiteral("%"));
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {db, QStringLiteral("SELECT load_extension('mod_spatialite');"), fill});
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        std::fprintf(stderr, "sqlite3 failed: %s\n", p.readAllStandardError().constData());
        return 1;
    }

    TekKalvoraSourceManager sources;
    SetKalvoraSourceManager(&sources);
    TekKalvoraDatasetManager datasets;
    SetKalvoraDatasetManager(&datasets);
    auto sl = std::make_unique<TekKvSourceSpatiaLite>();
    sl->SetSourceName(QStringLiteral("Interp"));
    sl->SetSourceSubType(TekKvSourceSubType::sstSpatiaLiteInterpretation);
    sl->SetSource(db);
    sources.Add(std::move(sl));
    auto dsOwned = std::make_unique<TekKvDatasetTabular>();
    TekKvDatasetTabular *ds = dsOwned.get();
    ds->SetDatasetName(QStringLiteral("Picks"));
    ds->SetSourceName(QStringLiteral("Interp"));
    ds->From = QStringLiteral("POINTS");
    ds->FieldNameUID = QStringLiteral("uid");
    ds->FieldNameX = QStringLiteral("X");
    ds->FieldNameY = QStringLiteral("Y");
    ds->FieldNameZ = QStringLiteral("z");
    ds->FieldNameID = QStringLiteral("remark");
    ds->EPSG = 25832;
    datasets.Add(std::move(dsOwned));

    QElapsedTimer t;
    // The table alone: open the statement and read X, Y and Z of every row;
    // twice, the second time with the file in the system's cache as it is
    // for the refresh that follows.
    double sum = 0;
    QString statement;
    auto readTable = [&] {
        std::unique_ptr<TSqlQuery> q = ds->GetData(false);
        statement = q->SQL().join(QLatin1Char('\n'));
        const int fx = q->FindFieldIndex(QStringLiteral("X")), fy = q->FindFieldIndex(QStringLiteral("Y")),
                  fz = q->FindFieldIndex(QStringLiteral("z"));
        for (q->First(); !q->Eof(); q->Next())
            sum += q->AsFloat(fx) + q->AsFloat(fy) + q->AsFloat(fz);
    };
    t.start();
    readTable();
    const qint64 firstReadMs = t.restart();
    readTable();
    const qint64 readMs = t.restart();
    double plainSum = 0;
    double plainMs = PlainQueryOfPoints(db, statement, plainSum);
    t.restart();

    auto *set = new TekKvXYZPoints(scene.RootObjects());
    scene.RootObjects()->AddChild(set);
    set->SetDatasetName(QStringLiteral("Picks"));
    set->LinesIDField = QStringLiteral("remark");
    set->GLLines()->SetVisible(true);
    t.restart();
    bool ok = set->RefreshData();
    qint64 refreshMs = t.restart();
    // The machine may be busy with other work: the plain query and the
    // refresh (of the set that now holds the points) again in turns, the
    // fastest of each compared.
    const int rounds = 3;
    for (int r = 1; r < rounds && ok; ++r) {
        double again = 0;
        const double ms = PlainQueryOfPoints(db, statement, again);
        if (ms > 0 && ms < plainMs)
            plainMs = ms;
        t.restart();
        ok = set->RefreshData();
        refreshMs = std::min<qint64>(refreshMs, t.restart());
    }
    set->UpdatePointsSimple();
    const qint64 cloudMs = t.restart();

    // One frame's pass: the camera far outside (no shape changes) and in the
    // middle of the grid looking north with the default distance of 10000
    // (the first frame builds the shapes in front, the next ones change nothing).
    const int frames = 50;
    t.restart();
    for (int i = 0; i < frames; ++i)
        set->UpdateDetailVisibility(osg::Vec3d(-1e7, 0, 0), 90);
    const double farUs = double(t.nsecsElapsed()) / 1000.0 / frames;
    set->PointMaxDist = 200;
    t.restart();
    set->UpdateDetailVisibility(osg::Vec3d(10000, 0, 10000), 0);
    const double firstUs = double(t.nsecsElapsed()) / 1000.0;
    const int shapes = set->ShapeCount();
    t.restart();
    for (int i = 0; i < frames; ++i)
        set->UpdateDetailVisibility(osg::Vec3d(10000, 0, 10000), 0);
    const double steadyUs = double(t.nsecsElapsed()) / 1000.0 / frames;

    std::printf("points %ld (refresh %s, %d in the set, %d in the cloud, %d lines; checksum %.0f)\n", n,
                ok ? "ok" : "FAILED", set->PointCount(), set->GLPointsSimple()->PointCount(), set->GLLines()->Count(),
                sum);
    std::printf("read the table alone, first   %8lld ms\n", (long long)firstReadMs);
    std::printf("read the table alone, again   %8lld ms  (%.2f x the plain query)\n", (long long)readMs,
                plainMs > 0 ? double(readMs) / plainMs : 0.0);
    std::printf("plain query of the same rows  %8.0f ms  (sqlite3 C interface; checksum %.0f)\n", plainMs,
                plainSum * 2);
    std::printf("refresh (points, buffer, lines, cache) %8lld ms  (%.2f x the read, %.2f x the plain query; "
                "fastest of %d turns each)\n",
                (long long)refreshMs, readMs > 0 ? double(refreshMs) / double(readMs) : 0.0,
                plainMs > 0 ? double(refreshMs) / plainMs : 0.0, rounds);
    std::printf("vertex buffer rebuild alone   %8lld ms\n", (long long)cloudMs);
    std::printf("frame pass, camera far        %8.0f us\n", farUs);
    std::printf("frame pass building %d shapes %8.0f us\n", shapes, firstUs);
    std::printf("frame pass, shapes in place   %8.0f us\n", steadyUs);
    // Picking: a ray from high above straight down onto one grid point.
    t.restart();
    const int picked =
        set->PickPoint(osg::Vec3d(4000 + 0.3, 5000, -(6100000 + 7000 - 6120000) + 0.2), osg::Vec3d(0, -1, 0), 0.01);
    const double pickUs = double(t.nsecsElapsed()) / 1000.0;
    std::printf("pick one point                %8.0f us  (%s at %.0f, %.0f)\n", pickUs,
                picked >= 0 ? qPrintable(set->Point(picked).IDStr) : "none",
                picked >= 0 ? set->Point(picked).Easting : 0.0, picked >= 0 ? set->Point(picked).Northing : 0.0);
    SetKalvoraDatasetManager(nullptr);
    SetKalvoraSourceManager(nullptr);
    global.SetKalvoraManager(nullptr);
    return ok ? 0 : 1;
}
