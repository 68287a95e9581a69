// Saving edited voxels into a Firebird voxel table (our test server on
// loopback): N added voxels and N/10 modified ones written by the voxel
// dataset's SetData through the temporary external tables the table writer
// fills, against one bound INSERT per row. Each way starts from the same
// table and must leave the same rows. Usage: bench_voxel_save [N]
#include "dataset/kvClientDataSet.h"
#include "kvDatasetVoxels.h"
#include "kvKalvoraSettings.h"
#include "kvSourceDBX.h"
#include "kvSqlConnection.h"
#include "kvTestServers.h"
#include "qmTypes.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>

namespace {

using TMode = TekKvDatasetVoxels::TVoxelsBulkInsert;

// The table with its first N/10 voxels; the same for every run.
void FillTable(TSqlConnection &AConn, int ACount)
{
    // RECREATE drops a table left by the run before, so every save starts from the same rows
    // whatever the last one wrote.
    AConn.ExecSQL(QStringLiteral(
        "RECREATE TABLE VOXELS (ID INTEGER NOT NULL PRIMARY KEY, X DOUBLE PRECISION, Y DOUBLE PRECISION, Z DOUBLE "
        "PRECISION, DX DOUBLE PRECISION, DY DOUBLE PRECISION, DZ DOUBLE PRECISION, LITH SMALLINT, RES FLOAT)"));
    AConn.StartTransaction();
    // The id is split into base-100 digits for the position, so no two ids share a centre: i = 250
    // gives x = 50 * 25 = 1250, y = 2 * 25 = 50, z = 0. SaveOnce goes on with the same formula for
    // the ids it adds.
    for (int i = 1; i <= ACount / 10; ++i)
        AConn.ExecSQL(QStringLiteral("INSERT INTO VOXELS VALUES (:i, :x, :y, :z, 25, 25, 1, 1, 10)"),
                      {{QStringLiteral("i"), i},
                       {QStringLiteral("x"), (i % 100) * 25.0},
                       {QStringLiteral("y"), ((i / 100) % 100) * 25.0},
                       {QStringLiteral("z"), double(i / 10000)}});
    AConn.Commit();
}

// Reads the table, changes every voxel read and adds N more, saves; the
// seconds of SetData, or a negative value when it failed.
double SaveOnce(TekKvDatasetVoxels &ADataset, TSqlConnection &AConn, int ACount, TMode AMode)
{
    // Filling the table, reading it and editing the client rows all stay outside the timed part.
    FillTable(AConn, ACount);
    TClientDataSet client;
    if (!ADataset.GetData(client))
        return -1;
    for (client.First(); !client.Eof(); client.Next()) {
        client.Edit();
        client.FieldByName(QStringLiteral("LITH")).SetAsInteger(2);
        client.Post();
    }
    // The added ids start right after those of FillTable, so the primary key never clashes: with N
    // = 50000 the table holds 1 to 5000 and 5001 to 55000 are added.
    const int first = ACount / 10 + 1;
    for (int i = first; i < first + ACount; ++i) {
        client.Append();
        client.FieldByName(QStringLiteral("ID")).SetAsInteger(i);
        client.FieldByName(QStringLiteral("X")).SetAsFloat((i % 100) * 25.0);
        client.FieldByName(QStringLiteral("Y")).SetAsFloat(((i / 100) % 100) * 25.0);
        client.FieldByName(QStringLiteral("Z")).SetAsFloat(double(i / 10000));
        for (const char *d : {"DX", "DY"})
            client.FieldByName(QString::fromLatin1(d)).SetAsFloat(25);
        client.FieldByName(QStringLiteral("DZ")).SetAsFloat(1);
        client.FieldByName(QStringLiteral("LITH")).SetAsInteger(3);
        client.FieldByName(QStringLiteral("RES")).SetAsFloat(12.5);
        client.Post();
    }
    // The mode is a static setting shared by all voxel datasets, so it has to be set before
    // SetData and stays in force until it is set again.
    TekKvDatasetVoxels::BulkInsert() = AMode;
    QElapsedTimer t;
    t.start();
    const bool ok = ADataset.SetData(client);
    const double s = t.nsecsElapsed() / 1e9;
    return ok ? s : -1;
}

// Aggregates do not depend on row order, so the two ways can be compared as text. For N = 50000 a
// full save gives 55000 rows, lith 5000 * 2 + 50000 * 3 = 160000, res 5000 * 10 + 50000 * 12.5 =
// 675000 and id 55000.
QString TableSummary(TSqlConnection &AConn)
{
    auto q = AConn.OpenQuery(QStringLiteral("SELECT COUNT(*), SUM(LITH), SUM(X), SUM(RES), MAX(ID) FROM VOXELS"));
    return QStringLiteral("%1 rows, lith %2, x %3, res %4, id %5")
        .arg(q->AsLargeInt(0))
        .arg(q->AsLargeInt(1))
        .arg(q->AsFloat(2), 0, 'f', 1)
        .arg(q->AsFloat(3), 0, 'f', 1)
        .arg(q->AsLargeInt(4));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // At least 10, so that N/10 leaves a voxel to modify; text that is no number reads as 0 and
    // becomes 10 too.
    const int count = argc > 1 ? std::max(10, atoi(argv[1])) : 50000;
    QString error;
    const QString fdb = kvtest::createFirebirdDatabase(QStringLiteral("bench_voxels"), &error);
    if (fdb.isEmpty()) {
        std::fprintf(stderr, "Firebird: %s\n", qPrintable(error));
        return 1;
    }
    const kvtest::DbServer &fb = kvtest::firebirdServer();
    // The voxel centres run from 0 to 99 * 25 = 2475 in x and y, inside this extent.
    ProjectSettings()->SceneExtent() = TqmExtent(-100, 3000, -100, 3000);
    TekKalvoraSourceManager sources;
    SetKalvoraSourceManager(&sources);
    auto src = std::make_unique<TekKvSourceFirebird>();
    src->SetSourceName(QStringLiteral("Voxels"));
    src->SetSourceSubType(TekKvSourceSubType::sstFirebird);
    src->SetHostName(fb.Host);
    src->SetPort(fb.Port);
    src->SetDatabase(fdb);
    src->SetUserName(fb.User);
    src->SetPassword(fb.Password);
    src->SetOpen(true);
    if (!src->GetOpen()) {
        std::fprintf(stderr, "the database does not open\n");
        return 1;
    }
    // The reference is taken before src is moved from. The move hands over the pointer and not the
    // source itself, so conn holds for as long as the manager keeps that source.
    TSqlConnection &conn = *src->SQLConnection();
    sources.Add(std::move(src));
    TekKvDatasetVoxels ds;
    ds.SetSourceName(QStringLiteral("Voxels"));
    ds.DSSetTabular().From = QStringLiteral("VOXELS");

    std::printf("voxel save: %d added and %d modified voxels (9 numeric columns)\n", count, count / 10);
    QString first;
    int rc = 0;
    // Both ways run in turn, twice, so that neither is timed only on a fresh database.
    for (int round = 0; round < 2; ++round)
        for (const TMode mode : {TMode::vbiExternalTable, TMode::vbiBoundInserts}) {
            const double s = SaveOnce(ds, conn, count, mode);
            const QString summary = TableSummary(conn);
            // The first save sets the summary that all later ones are held against, in either
            // mode.
            if (first.isEmpty())
                first = summary;
            const bool same = summary == first;
            // The rate counts the modified rows as well, 55000 for N = 50000, and is printed as 0
            // when the save failed.
            std::printf("  %-15s %8.3f s  %9.0f rows/s  %s%s\n",
                        mode == TMode::vbiExternalTable ? "external table" : "bound inserts", s,
                        s > 0 ? (count + count / 10) / s : 0.0, qPrintable(summary), same ? "" : "  (DIFFERS)");
            if (s < 0 || !same)
                rc = 1;
        }
    TekKvDatasetVoxels::BulkInsert() = TMode::vbiExternalTable;
    // The manager is a local of main, so the global pointer is cleared while it still exists.
    SetKalvoraSourceManager(nullptr);
    return rc;
}
