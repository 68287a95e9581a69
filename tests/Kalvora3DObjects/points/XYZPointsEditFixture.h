/*
 * Builds a temporary SpatiaLite table with the sqlite3 program, attaches a point set to it and
 * gives the tests ways to read the file without going through the code they test. MakePicks
 * creates the file and registers a source and a dataset that refers to it by name; TEditFixture
 * installs the managers as globals, opens the set on that dataset and resets the globals at the
 * end. Make has to succeed before Index or Select is used, since both go through Set. Sqlite and
 * Dump show what has reached the file, while unsaved edits are seen through the set itself.
 */
#pragma once
// A SpatiaLite interpretation table made by the sqlite3 program, read back by
// it, and a point set editing it, for the point editing tests.
#include "SceneObjectFixtures.h"
#include "kvDatasetManager.h"
#include "kvDatasetTabular.h"
#include "kvRecordingSceneUi.h"
#include "kvSource.h"
#include "kvSourceSpatiaLite.h"
#include "kvXYZPointEditLogSession.h"
#include "kvXYZPoints.h"

#include "TestAnswers.h"
#include "TestUtils.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <optional>

namespace xyzedittest {

// The order matters: the spatial metadata has to exist before AddGeometryColumn, which alters the
// existing table, and the index needs the registered column. The code 25832 returns in the rows
// and in the dataset of MakePicks and has to agree in all three.
inline const char *const kCreate =
    "SELECT InitSpatialMetaData(1);"
    "CREATE TABLE points (uid VARCHAR(255) PRIMARY KEY NOT NULL, z REAL, zstd REAL, pointvalue REAL, "
    "pointvaluestd REAL, pointtype INTEGER, quality INTEGER, value REAL, selected INTEGER DEFAULT 0, "
    "snaptype INTEGER, snapid VARCHAR(255), origintype INTEGER, accepted INTEGER, remark VARCHAR(255), "
    "importdescription VARCHAR(255), author VARCHAR(255), editdate DATETIME);"
    "SELECT AddGeometryColumn('points', 'xypoint', 25832, 'POINT', 'XY');"
    "SELECT CreateSpatialIndex('points', 'xypoint');";

// Five points; one UID in capitals, one with a value the editing never writes.
inline const char *const kRows =
    "INSERT INTO points (uid, z, zstd, pointvalue, pointvaluestd, pointtype, quality, value, selected, snaptype, "
    "snapid, origintype, accepted, remark, importdescription, author, editdate, xypoint) VALUES "
    "('{00000000-0000-0000-0000-00000000000A}', 10.25, 0.5, 7, 0.1, 1, 2, 42.5, 0, 0, '', 0, 1, 'first', 'imp', "
    "'ann', '2024-05-01 10:00:00', GeomFromText('POINT(500000.125 6100000.5)', 25832)),"
    "('{00000000-0000-0000-0000-00000000000b}', 11.5, 0.5, 8, 0.1, 2, 2, NULL, 0, 3, 'W1', 2, 0, 'second', '', "
    "'bob', '2024-05-02 11:00:00', GeomFromText('POINT(500010 6100020)', 25832)),"
    "('{00000000-0000-0000-0000-00000000000c}', -3, 0.25, 9, 0.1, 3, 1, NULL, 0, 0, '', 0, 1, 'a;b \"c\"', '', "
    "'cy', NULL, GeomFromText('POINT(500020 6100040)', 25832)),"
    "('{00000000-0000-0000-0000-00000000000d}', 4, 0.25, 9, 0.1, 1, 1, NULL, 0, 0, '', 0, 1, 'fourth', '', "
    "'cy', NULL, GeomFromText('POINT(500030 6100060)', 25832)),"
    "('{00000000-0000-0000-0000-00000000000e}', 5, 0.25, 9, 0.1, 7, 1, NULL, 0, 0, '', 0, 1, 'fifth', '', "
    "'cy', NULL, GeomFromText('POINT(500040 6100080)', 25832));";

// Each call is a process of its own, so the extension has to be loaded again before the ST_
// functions can be used. That first query prints a row too, which is why callers trim the text or
// take its last line. A failed run is recorded as a test failure, and the text is still returned.
inline QString Sqlite(const QString &ADb, const QString &ASql)
{
    QString out;
    const int rc = kvtest::runProgram("sqlite3", {ADb, "SELECT load_extension('mod_spatialite');", ASql}, &out);
    EXPECT_EQ(rc, 0) << out.toStdString();
    return out;
}

// Every column of every row, each value quoted by type (blobs as hex): equal
// texts mean equal tables.
inline QString Dump(const QString &ADb)
{
    // quote() also keeps NULL apart from an empty string, which plain output prints alike. Sorting
    // by uid makes the text independent of the order in which rows were written, so a row deleted
    // and later put back lands in the same place.
    return Sqlite(ADb, "SELECT quote(uid), quote(xypoint), quote(z), quote(zstd), quote(pointvalue), "
                       "quote(pointvaluestd), quote(pointtype), quote(quality), quote(value), quote(selected), "
                       "quote(snaptype), quote(snapid), quote(origintype), quote(accepted), quote(remark), "
                       "quote(importdescription), quote(author), quote(editdate) FROM points ORDER BY uid;");
}

// Takes the last non-empty line as the count, past the line of the extension query. Text that is
// not a number gives 0.
inline int RowCount(const QString &ADb)
{
    return Sqlite(ADb, "SELECT count(*) FROM points;").split('\n', Qt::SkipEmptyParts).last().toInt();
}

// Notices the editor windows get.
struct TWindow : QObject, IekXYZPointEditor
{
    // One entry per notice, so a missing or repeated notice shows in the size. A test clears the
    // list just before the step it measures.
    QStringList Deleted, Changed, Added, Moved;
    int SelectionNotices = 0;
    void XYZPointAdded(TekKvXYZPoints *, const QString &AUID) override { Added << AUID; }
    void XYZPointChanged(TekKvXYZPoints *, const QString &AUID) override { Changed << AUID; }
    void XYZPointDeleted(TekKvXYZPoints *, const QString &AUID) override { Deleted << AUID; }
    void XYZSelectionChanged(TekKvXYZPoints *, const QStringList &) override { ++SelectionNotices; }
    void XYZPreviewChanged(QObject *, TekKvXYZPoints *, double, double, double) override {}
    void XYZPointMoved(TekKvXYZPoints *, const QString &AUID) override { Moved << AUID; }
};

// The table (made by sqlite3) as the SpatiaLite source "Interp" and the
// tabular dataset "Picks" of the given managers; nullptr when sqlite3 failed.
inline TekKvDatasetTabular *MakePicks(const QString &ADb, TekKalvoraSourceManager &ASources,
                                      TekKalvoraDatasetManager &ADatasets, const QString &AExtraRows = {})
{
    QString out;
    // One call for all statements, because an extension stays loaded only for its connection.
    // AExtraRows runs last, when the table and its five rows exist.
    if (kvtest::runProgram("sqlite3", {ADb, "SELECT load_extension('mod_spatialite');", kCreate, kRows, AExtraRows},
                           &out)
        != 0) {
        ADD_FAILURE() << out.toStdString();
        return nullptr;
    }
    auto sl = std::make_unique<TekKvSourceSpatiaLite>();
    sl->SetSourceName(QStringLiteral("Interp"));
    sl->SetSourceSubType(TekKvSourceSubType::sstSpatiaLiteInterpretation);
    sl->SetSource(ADb);
    ASources.Add(std::move(sl));
    auto ds = std::make_unique<TekKvDatasetTabular>();
    // Taken before ds is moved away at the end. The dataset then belongs to ADatasets, so the
    // returned pointer is good only as long as that manager keeps it.
    TekKvDatasetTabular *r = ds.get();
    ds->SetDatasetName(QStringLiteral("Picks"));
    ds->SetSourceName(QStringLiteral("Interp"));
    // Written in capitals although the table is created as "points"; SQLite matches table names
    // without regard to case.
    ds->From = QStringLiteral("POINTS");
    ds->FieldNameUID = QStringLiteral("uid");
    // X and Y name no column of kCreate, where the position is held in xypoint; z is a plain
    // column.
    ds->FieldNameX = QStringLiteral("X");
    ds->FieldNameY = QStringLiteral("Y");
    ds->FieldNameZ = QStringLiteral("z");
    // The point type doubles as the ID here, so new IDs count on from the highest type in the
    // rows, 7.
    ds->FieldNameID = QStringLiteral("pointtype");
    ds->EPSG = 25832;
    ds->UpdateEditable();
    ADatasets.Add(std::move(ds));
    return r;
}

struct TEditFixture
{
    kvtest::TAnswers Answers{TModalResult::mrYes};
    scenetest::SceneFixture Fx;
    TekKalvoraSourceManager Sources;
    TekKalvoraDatasetManager Datasets;
    QTemporaryDir Dir;
    QString Db;
    TekKvEditLogSession Session;
    // Holds the address of Session, so it has to be declared after it.
    TekXYZPointSessionLog Log{&Session};
    TWindow Window;
    // Stays empty when the caller brings its own services.
    std::optional<TekKvRecordingSceneUi> Ui;
    TekKvXYZPoints *Set = nullptr;
    bool FOwnServices = true;

    // With AOwnServices the set's log and windows are the fixture's (regions are the scene's);
    // else the caller installs the program's and starts the session itself.
    explicit TEditFixture(bool AOwnServices = true) : FOwnServices(AOwnServices)
    {
        SetKalvoraSourceManager(&Sources);
        SetKalvoraDatasetManager(&Datasets);
        if (!AOwnServices)
            return;
        TekXYZPointEditServices s;
        // Captures this, so the services have to be withdrawn before the fixture is gone.
        s.EditLog = [this]() -> IekXYZPointEditLog * { return &Log; };
        TekKvXYZPoints::SetEditServices(std::move(s));
        Ui.emplace();
        Ui->EditorWindowList = std::vector<QObject *>{&Window};
    }
    // Runs before the members are destroyed, so no global is left pointing at them. The edit
    // services are cleared in both modes, also when the caller installed them.
    ~TEditFixture()
    {
        TekKvXYZPoints::SetEditServices({});
        SetKalvoraDatasetManager(nullptr);
        SetKalvoraSourceManager(nullptr);
    }
    // With the fixture's own services, true means that an edit session is open; otherwise it means
    // that the table and the set exist and the session is left to the caller.
    bool Make(const QString &AExtraRows = {})
    {
        Db = Dir.filePath(QStringLiteral("interp.sqlite"));
        if (!MakePicks(Db, Sources, Datasets, AExtraRows))
            return false;
        Set = new TekKvXYZPoints(Fx.RootObject);
        Fx.RootObject->AddChild(Set);
        Set->SetDatasetName(QStringLiteral("Picks"));
        if (!FOwnServices)
            return true;
        Set->StartEditing();
        return Set->EditDataset() != nullptr;
    }
    int Index(const QString &AUid) const { return Set->EditGetXYZPoint(AUid); }
    // Replaces the selection and does not add to it. Each UID has to be in the set, as its index
    // is passed on unchecked.
    void Select(std::initializer_list<const char *> AUids)
    {
        Set->UnselectAll(false);
        for (const char *u : AUids)
            Set->SelectObject(Index(QString::fromLatin1(u)), false);
    }
};

// A macro because GTEST_SKIP returns from the function it stands in; inside a helper it would
// leave just the helper. It hides an if, so it should stand as a statement of its own, ahead of
// Make.
#define NEED_SQLITE()                                                                                                  \
    if (!kvtest::haveProgram("sqlite3"))                                                                               \
    GTEST_SKIP() << "sqlite3 is not installed"

} // namespace xyzedittest
