// Portal data as a user adds it: the manager's "Add Portal Data Wizard..."
// lists the portals of our cloud data service (kvnimbora on the test run's
// private PostgreSQL, with a small portal catalogue), logs in to the chosen
// portal through its web API (a stand-in on the loopback), lists the model
// groups of the portal's surveys in the picker and adds the chosen group as
// 1D models, which the object manager then shows.
#include "AppFixture.h"

#include "../Kalvora3DObjects/portal/StubPortal.h"
#include "../Kalvora3DObjects/wizards/CloudServiceFixture.h"
#include "kvAddDataWizard.h"
#include "kvDatasetsInProgram.h"
#include "kvKalvora.h"
#include "kvLog.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerTree.h"
#include "kvKalvoraSettings.h"
#include "kvMainForm.h"
#include "kvODVModels.h"
#include "kvWells.h"
#include "kvLogs.h"
#include "kvXYZPoints.h"
#include "kvDatasetTabular.h"
#include "kvDatasetManager.h"
#include "kvDatasetManagerEditor.h"
#include "kvSurface.h"
#include "kvGrid3D.h"
#include "qmGrid.h"
#include "kvPortalDataSelect.h"
#include "kvPortalLoginFrame.h"
#include "kvRestResources.h"
#include "kvSettings.h"
#include "dataset/kvDataSet.h"
#include "kvSourcePassword.h"
#include "kvSourceRemote.h"
#include "kvSourcesInProgram.h"
#include "kvTestServers.h"
#include "kvWelcome.h"
#include "kvWizardControl.h"
#include "qmStringGrid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTreeView>

#include <cstdio>
#include <functional>
#include <map>

namespace {

// This text goes into the add-portal command, into the DataName of the source entry and into the
// lookups in the login page's portal box. The uses have to stay equal, or the tests no longer find
// the portal they registered.
const QString PortalName = QStringLiteral("North portal");
// SetUp stores this id in the settings as the Basic role and also gives it to the stub as the role
// of the user who logs in. The two have to match for the program to treat that user as a basic
// one, which is what the checks on published and unpublished items rest on.
const QString BasicRole = QStringLiteral("0b6f3c1e-5a2d-4f70-9c11-2a7d8e4b9f01");

// Runs the statements in order on the portal database ADatabase of the test
// server; false with the first error in AError.
template <std::size_t N>
bool RunPortalStatements(const QString &ADatabase, const QString &AConnection, const char *const (&AStatements)[N],
                         QString &AError)
{
    const kvtest::DbServer &pg = kvtest::postgresServer();
    // The result and the connection's life are kept apart: the flag lives outside the block below,
    // while the QSqlDatabase handle and the queries live inside it, so the outcome can still be
    // returned after the connection is gone.
    bool ok = true;
    {
        // AConnection is the name under which Qt registers the connection, not a database name.
        // Each loader passes a name of its own, because adding a connection under a name already
        // in use would replace the earlier one.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), AConnection);
        db.setHostName(pg.Host);
        db.setPort(pg.Port);
        db.setUserName(pg.User);
        db.setDatabaseName(ADatabase);
        ok = db.open();
        for (const char *sql : AStatements) {
            // The test sits at the top of the loop so that it covers two cases: a connection that
            // failed to open, where no statement runs at all, and a statement that failed in the
            // round before. Later statements build on earlier ones, such as an INSERT on its
            // CREATE TABLE, so going on would only bury the first error.
            if (!ok)
                break;
            QSqlQuery q(db);
            ok = q.exec(QString::fromLatin1(sql));
            if (!ok)
                AError = q.lastError().text();
        }
        // When the connection could not be opened no query has written an error, so the text is
        // taken from the connection instead. When a statement failed, AError already holds its
        // message and is left as it is.
        if (AError.isEmpty() && !ok)
            AError = db.lastError().text();
        db.close();
    }
    // Qt wants no QSqlDatabase or QSqlQuery object of a connection to be alive when the connection
    // is removed. That is why this line stands after the inner block, whose end destroys both.
    // Moving it inside would make Qt warn about a connection still in use and would leave queries
    // without a working connection.
    QSqlDatabase::removeDatabase(AConnection);
    return ok;
}

// The portal's catalogue: two surveys with three model groups, one of them
// not published.
bool LoadPortalCatalogue(const QString &ADatabase, QString &AError)
{
    // The boxes of the groups carry the extent tests. Both Coast groups span 569000 to 571000 east
    // and 6209000 to 6211000 north, while Town blocky spans 480000 to 481000 and 6130000 to
    // 6131000, so one search box can hit one area and miss the other. Coast draft is the single
    // row with ispublished false. The portal columns repeat the plain ones, so the choice of
    // coordinates does not change which groups are found.
    static const char *const statements[] = {
        "CREATE SCHEMA meta",
        "CREATE TABLE meta.portalinfo (epsg integer)",
        "INSERT INTO meta.portalinfo VALUES (25832)",
        "CREATE TABLE surveys (id uuid PRIMARY KEY, name text, description text, type text)",
        "CREATE TABLE modelgroups (id uuid PRIMARY KEY, surveyid uuid, name text, description text, type text, "
        "epsg integer, ispublished boolean, version integer, nummodels integer, numlayers integer, "
        "minx double precision, maxx double precision, miny double precision, maxy double precision, "
        "minportalx double precision, maxportalx double precision, minportaly double precision, "
        "maxportaly double precision)",
        "INSERT INTO surveys VALUES ('11111111-2222-4333-8444-555555555555', 'Coast AEM', 'Coastal flight', 'AEM'),"
        " ('66666666-7777-4888-9999-aaaaaaaaaaaa', 'Town TEM', 'Ground TEM', 'TEM')",
        "INSERT INTO modelgroups VALUES ('5b0c8a0e-1f3d-4c2a-9e7b-0a1b2c3d4e5f', "
        "'11111111-2222-4333-8444-555555555555', 'Coast smooth', 'Smooth inversion', 'SCI', 25832, true, 2, 2, "
        "2, 569000, 571000, 6209000, 6211000, 569000, 571000, 6209000, 6211000),"
        " ('8e1d2c3b-4a59-4b6c-8d7e-9f0a1b2c3d4e', '11111111-2222-4333-8444-555555555555', 'Coast draft', "
        "'Not yet checked', 'SCI', 25832, false, 1, 9, 3, 569000, 571000, 6209000, 6211000, 569000, 571000, "
        "6209000, 6211000),"
        " ('0f9e8d7c-6b5a-4938-a7b6-c5d4e3f2a1b0', '66666666-7777-4888-9999-aaaaaaaaaaaa', 'Town blocky', "
        "'Few layers', 'LCI', 25832, true, 1, 4, 4, 480000, 481000, 6130000, 6131000, 480000, 481000, 6130000, "
        "6131000)"};
    // The array is passed by reference, so its length is deduced by the template and a statement
    // can be added to the list without touching a count.
    return RunPortalStatements(ADatabase, QStringLiteral("portal_catalogue"), statements, AError);
}

// The portal's borehole files: one of lithology (named with a quote) whose
// third borehole lies outside the tests' scene, and one of stratigraphy.
bool LoadPortalWells(const QString &ADatabase, QString &AError)
{
    // Doubled quotes are SQL escapes: the stored names are Dune's wells and K'1, which puts a
    // quote into names that the program has to carry through. The borehole Far lies at northing
    // 6290000, beyond the 6211000 where the tests' scene ends. Layers and stratigraphy are in
    // separate tables, and hasstratigraphy is true for Deep strata alone, so reading the wrong
    // table or ignoring the flag changes the result.
    static const char *const statements[] = {
        "CREATE TABLE boreholefiles (id uuid PRIMARY KEY, type text, name text, description text, "
        "ispublished boolean, epsg integer, hasstratigraphy boolean, numwells integer, "
        "minx double precision, maxx double precision, miny double precision, maxy double precision, "
        "minportalx double precision, maxportalx double precision, minportaly double precision, "
        "maxportaly double precision)",
        "CREATE TABLE boreholes (id uuid PRIMARY KEY, boreholefileid uuid, boreholename text, "
        "x double precision, y double precision, portalx double precision, portaly double precision, "
        "elevation double precision, inclinationangle double precision, inclinationdirection double precision)",
        "CREATE TABLE boreholelayers (boreholeid uuid, layertop double precision, layerbottom double precision, "
        "symbol text, comment text)",
        "CREATE TABLE boreholestratographies (boreholeid uuid, layertop double precision, "
        "layerbottom double precision, symbol text, comment text)",
        "CREATE TABLE boreholescreens (boreholeid uuid, number integer, top double precision, "
        "bottom double precision)",
        "INSERT INTO boreholefiles VALUES ('a1a1a1a1-0000-4000-8000-000000000001', 'Water', 'Dune''s wells', "
        "'Drilled 2019', true, 25832, false, 3, 570000, 570300, 6210000, 6290000, 570000, 570300, 6210000, "
        "6290000),"
        " ('a1a1a1a1-0000-4000-8000-000000000002', 'Geology', 'Deep strata', 'Interpreted', true, 25832, true, "
        "1, 570000, 570100, 6210000, 6210100, 570000, 570100, 6210000, 6210100)",
        "INSERT INTO boreholes VALUES ('b0000000-0000-4000-8000-000000000001', "
        "'a1a1a1a1-0000-4000-8000-000000000001', 'K''1', 570100, 6210100, 570100, 6210100, 12, 0, 0),"
        " ('b0000000-0000-4000-8000-000000000002', 'a1a1a1a1-0000-4000-8000-000000000001', 'K2', 570300, "
        "6210200, 570300, 6210200, 8, 0, 0),"
        " ('b0000000-0000-4000-8000-000000000003', 'a1a1a1a1-0000-4000-8000-000000000001', 'Far', 570200, "
        "6290000, 570200, 6290000, 3, 0, 0),"
        " ('b0000000-0000-4000-8000-000000000004', 'a1a1a1a1-0000-4000-8000-000000000002', 'S1', 570050, "
        "6210050, 570050, 6210050, 5, 0, 0)",
        "INSERT INTO boreholelayers VALUES ('b0000000-0000-4000-8000-000000000001', 0, 3, 'ml', 'top soil'),"
        " ('b0000000-0000-4000-8000-000000000001', 3, 10.5, 'ds', 'sand'),"
        " ('b0000000-0000-4000-8000-000000000002', 0, 2, 'ml', ''),"
        " ('b0000000-0000-4000-8000-000000000002', 2, 6, 'ds', ''),"
        " ('b0000000-0000-4000-8000-000000000002', 6, 20, 'gl', 'clay'),"
        " ('b0000000-0000-4000-8000-000000000003', 0, 5, 'ml', '')",
        "INSERT INTO boreholestratographies VALUES ('b0000000-0000-4000-8000-000000000004', 0, 40, 'Q', ''),"
        " ('b0000000-0000-4000-8000-000000000004', 40, 90, 'Pg', '')",
        "INSERT INTO boreholescreens VALUES ('b0000000-0000-4000-8000-000000000002', 1, 7, 9)"};
    return RunPortalStatements(ADatabase, QStringLiteral("portal_wells"), statements, AError);
}

// The portal's point file (values of the three kinds, the third point
// outside the tests' scene) and the depths of investigation of the models of
// the group "Coast smooth" (its third model outside the scene, the others on
// the portal's 2D grid).
bool LoadPortalPoints(const QString &ADatabase, QString &AError)
{
    // The portal coordinates of the points are one metre off the plain ones, 570011 against
    // 570010, so a test can tell which pair was read. Values are stored as rows of name and value
    // in three tables, one for each type. The third point has an integer value and no others. The
    // fourth model lies inside the scene but belongs to the other model group, so it shows whether
    // the group id is applied.
    static const char *const statements[] = {
        "CREATE TABLE pointfiles (id uuid PRIMARY KEY, type text, name text, description text, "
        "ispublished boolean, epsg integer, numpoints integer, hasint boolean, hasdouble boolean, "
        "hasstring boolean, isdepth boolean, minx double precision, maxx double precision, "
        "miny double precision, maxy double precision, minportalx double precision, "
        "maxportalx double precision, minportaly double precision, maxportaly double precision)",
        "CREATE TABLE points (id uuid PRIMARY KEY, pointfileid uuid, x double precision, y double precision, "
        "portalx double precision, portaly double precision, z double precision)",
        "CREATE TABLE pointvaluesint (pointid uuid, name text, value integer)",
        "CREATE TABLE pointvaluesdouble (pointid uuid, name text, value double precision)",
        "CREATE TABLE pointvaluesstring (pointid uuid, name text, value text)",
        "CREATE TABLE models (id uuid PRIMARY KEY, modelgroupid uuid, x double precision, y double precision, "
        "portalx double precision, portaly double precision, doiupper double precision, "
        "doilower double precision)",
        "INSERT INTO pointfiles VALUES ('d0000000-0000-4000-8000-000000000001', 'Samples', 'Bore samples', "
        "'Lab results', true, 25832, 3, true, true, true, false, 570000, 570300, 6210000, 6290000, 570000, "
        "570300, 6210000, 6290000)",
        "INSERT INTO points VALUES ('e0000000-0000-4000-8000-000000000001', "
        "'d0000000-0000-4000-8000-000000000001', 570010, 6210020, 570011, 6210021, -4.5),"
        " ('e0000000-0000-4000-8000-000000000002', 'd0000000-0000-4000-8000-000000000001', 570110, 6210120, "
        "570111, 6210121, -7),"
        " ('e0000000-0000-4000-8000-000000000003', 'd0000000-0000-4000-8000-000000000001', 570210, 6290000, "
        "570211, 6290001, -1)",
        "INSERT INTO pointvaluesint VALUES ('e0000000-0000-4000-8000-000000000001', 'count', 12),"
        " ('e0000000-0000-4000-8000-000000000002', 'count', 30),"
        " ('e0000000-0000-4000-8000-000000000003', 'count', 99)",
        "INSERT INTO pointvaluesdouble VALUES ('e0000000-0000-4000-8000-000000000001', 'ph', 6.25),"
        " ('e0000000-0000-4000-8000-000000000002', 'ph', 7.5)",
        "INSERT INTO pointvaluesstring VALUES ('e0000000-0000-4000-8000-000000000001', 'rock', 'sand'),"
        " ('e0000000-0000-4000-8000-000000000002', 'rock', 'O''Neil clay')",
        "INSERT INTO models VALUES ('f0000000-0000-4000-8000-000000000001', "
        "'5b0c8a0e-1f3d-4c2a-9e7b-0a1b2c3d4e5f', 570000, 6210000, 570000, 6210000, 40, 85),"
        " ('f0000000-0000-4000-8000-000000000002', '5b0c8a0e-1f3d-4c2a-9e7b-0a1b2c3d4e5f', 570100, 6210050, "
        "570100, 6210050, 35, 70.5),"
        " ('f0000000-0000-4000-8000-000000000003', '5b0c8a0e-1f3d-4c2a-9e7b-0a1b2c3d4e5f', 570200, 6290000, "
        "570200, 6290000, 10, 20),"
        " ('f0000000-0000-4000-8000-000000000004', '0f9e8d7c-6b5a-4938-a7b6-c5d4e3f2a1b0', 570100, 6210100, "
        "570100, 6210100, 1, 2)"};
    return RunPortalStatements(ADatabase, QStringLiteral("portal_points"), statements, AError);
}

// The portal's log file: two logs inside the tests' scene (one with two log
// names), a third outside.
bool LoadPortalLogs(const QString &ADatabase, QString &AError)
{
    // L1 has two gamma values and one res value, L2 has gamma alone, and L3 lies at northing
    // 6290000, outside the scene. The file thus offers two log names although one of its logs
    // holds just one of them.
    static const char *const statements[] = {
        "CREATE TABLE logfiles (id uuid PRIMARY KEY, type text, name text, description text, ispublished boolean, "
        "epsg integer, numlogs integer, minx double precision, maxx double precision, miny double precision, "
        "maxy double precision, minportalx double precision, maxportalx double precision, "
        "minportaly double precision, maxportaly double precision)",
        "CREATE TABLE logs (id uuid PRIMARY KEY, logfileid uuid, name text, x double precision, "
        "y double precision, portalx double precision, portaly double precision, elevation double precision)",
        "CREATE TABLE logvalues (logid uuid, name text, depth double precision, value double precision)",
        "INSERT INTO logfiles VALUES ('aa000000-0000-4000-8000-000000000001', 'Gamma', 'Gamma logs', 'Wireline', "
        "true, 25832, 3, 570000, 570200, 6210000, 6290000, 570000, 570200, 6210000, 6290000)",
        "INSERT INTO logs VALUES ('ab000000-0000-4000-8000-000000000001', 'aa000000-0000-4000-8000-000000000001', "
        "'L1', 570050, 6210050, 570050, 6210050, 10),"
        " ('ab000000-0000-4000-8000-000000000002', 'aa000000-0000-4000-8000-000000000001', 'L2', 570150, "
        "6210080, 570150, 6210080, 5),"
        " ('ab000000-0000-4000-8000-000000000003', 'aa000000-0000-4000-8000-000000000001', 'L3', 570100, "
        "6290000, 570100, 6290000, 1)",
        "INSERT INTO logvalues VALUES ('ab000000-0000-4000-8000-000000000001', 'gamma', 1, 30),"
        " ('ab000000-0000-4000-8000-000000000001', 'gamma', 2, 45),"
        " ('ab000000-0000-4000-8000-000000000001', 'res', 1, 12),"
        " ('ab000000-0000-4000-8000-000000000002', 'gamma', 1, 50),"
        " ('ab000000-0000-4000-8000-000000000003', 'gamma', 1, 99)"};
    return RunPortalStatements(ADatabase, QStringLiteral("portal_logs"), statements, AError);
}

// The stored file of the portal's 2D grid: 3 x 2 nodes, the row of the
// lowest northing first.
const QByteArray PortalGridFile = "DSAA\n3 2\n570000 570200\n6210000 6210100\n1 6\n1 2 3\n4 5 6\n";
// The stored file of the portal's 3D grid: 3 x 2 x 4 nodes in the 2D grid's
// columns and rows, 10 m apart in depth; every node a value of its own.
double PortalVolumeValue(int AX, int AY, int AZ)
{
    // The column, row and layer fill separate decimal places, so within 3 x 2 x 4 nodes no two
    // values are equal and swapped axes show up. Node (2, 1, 3) gives 2 + 10 + 300 + 0.5 = 312.5,
    // the largest value, and node (0, 0, 0) gives 0.5, the smallest.
    return AX + 10 * AY + 100 * AZ + 0.5;
}
// The bytes come from the program's own grid writer, by way of a file in a temporary folder, so
// the stored file has the format the program reads.
QByteArray PortalGrid3DFile()
{
    // The lambda runs on the first call and its result is kept for the rest of the run. The
    // temporary folder is deleted when the lambda ends, so the contents must have been read into
    // the byte array by then.
    static const QByteArray bytes = [] {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("volume.grd3"));
        TGrid g(TGridValueType::gvtDouble);
        // The first six numbers are the low and the high corner, followed by the node counts.
        // Three columns over 200 m and two rows over 100 m give a spacing of 100 m, and four
        // layers from -30 to 0 give 10 m.
        g.InitGrid(570000, 6210000, -30, 570200, 6210100, 0, 3, 2, 4, true, TGridValueType::gvtDouble);
        for (int z = 0; z < 4; ++z)
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x)
                    g.SetValue(x, y, z, PortalVolumeValue(x, y, z));
        g.SaveGRD3Binary(file, false);
        QFile f(file);
        // If the file cannot be opened the result is an empty array, which is then stored as the
        // grid's file and makes the 3D grid tests fail later instead of here.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    return bytes;
}
// A file the service must never make the client write.
QString RefusedGridPath()
{
    // The path is absolute and lies in the system's temporary folder, so the catalogue row, the
    // cleanup before the refusal test and the check after it all mean the same file.
    return QDir::temp().filePath(QStringLiteral("kv_portal_refused_absolute.grd"));
}

// The portal's grid list: one 2D grid with its stored file, one 3D grid, and
// two 2D grids whose stored paths leave the download folder.
bool LoadPortalGrids(const QString &ADatabase, QString &AError)
{
    const kvtest::DbServer &pg = kvtest::postgresServer();
    // This loader does not go through RunPortalStatements because its rows contain file contents
    // and a path known only at run time. These are bound as values, which plain statement texts
    // cannot do.
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("portal_grids"));
        db.setHostName(pg.Host);
        db.setPort(pg.Port);
        db.setUserName(pg.User);
        db.setDatabaseName(ADatabase);
        ok = db.open();
        // The query is created even if the connection did not open. The chain below starts with
        // ok, so in that case nothing is executed on it.
        QSqlQuery q(db);
        ok = ok && q.exec(QStringLiteral("CREATE TABLE gridtypes (id integer PRIMARY KEY, name text)"))
             && q.exec(QStringLiteral("INSERT INTO gridtypes VALUES (1, 'Grid2D'), (2, 'Grid3D')"))
             && q.exec(QStringLiteral(
                 "CREATE TABLE gridmetadata (id uuid PRIMARY KEY, filename text, name text, description text, "
                 "ispublished boolean, epsg integer, gridtype integer, griddatatype integer, minx double precision, "
                 "maxx double precision, miny double precision, maxy double precision, cellsizex double precision, "
                 "cellsizey double precision, cellsizez double precision, minportalx double precision, "
                 "maxportalx double precision, minportaly double precision, maxportaly double precision, "
                 "gridfile bytea)"));
        struct Row
        {
            const char *Id, *File, *Name;
            int Type;
        };
        // The row table holds plain character pointers, and the one of the last row points into
        // this array. The array therefore needs a name and has to live until the insert loop is
        // done; a temporary would leave the pointer dangling.
        const QByteArray absolute = RefusedGridPath().toUtf8();
        const Row rows[] = {{"c0000000-0000-4000-8000-000000000001", "grids/coast/dem.grd", "Coast DEM", 1},
                            {"c0000000-0000-4000-8000-000000000002", "grids/coast/res.grd3", "Coast volume", 2},
                            {"c0000000-0000-4000-8000-000000000003", "../../kv_portal_refused_up.grd", "Up steps", 1},
                            {"c0000000-0000-4000-8000-000000000004", absolute.constData(), "Absolute path", 1}};
        for (const Row &r : rows) {
            if (!ok)
                break;
            // The values follow the column order of the CREATE TABLE statement, as no column names
            // are given. The id is bound as text and turned into a uuid by the cast. The fixed
            // numbers describe 570000 to 570200 by 6210000 to 6210100 with cells of 100, the same
            // area as both stored files.
            q.prepare(QStringLiteral("INSERT INTO gridmetadata VALUES (CAST(:i AS uuid), :f, :n, 'test grid', true, "
                                     "25832, :t, 2, 570000, 570200, 6210000, 6210100, 100, 100, 0, 570000, 570200, "
                                     "6210000, 6210100, :g)"));
            q.bindValue(QStringLiteral(":i"), QString::fromLatin1(r.Id));
            q.bindValue(QStringLiteral(":f"), QString::fromUtf8(r.File));
            q.bindValue(QStringLiteral(":n"), QString::fromLatin1(r.Name));
            q.bindValue(QStringLiteral(":t"), r.Type);
            // The type decides the contents: the one row of type 2 gets the 3D file, the three
            // rows of type 1 share the 2D file. The two rows with odd paths therefore hold a
            // readable grid, and their path is what sets them apart from Coast DEM.
            q.bindValue(QStringLiteral(":g"), r.Type == 2 ? PortalGrid3DFile() : PortalGridFile);
            ok = q.exec();
        }
        // An empty query error means that no statement got as far as failing, which happens when
        // the connection did not open. The message of the connection is used then.
        if (!ok)
            AError = q.lastError().text().isEmpty() ? db.lastError().text() : q.lastError().text();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("portal_grids"));
    return ok;
}

// The table-of-contents entry of the private portal on the cloud service.
QJsonObject &PortalEntry()
{
    // The entry is a function-local static, empty until PortalService fills it. TPortalNodeLimit
    // reads it to build a changed entry and to put this one back, so PortalService has to have run
    // before that.
    static QJsonObject entry;
    return entry;
}

// The cloud service of this test program with the portal and its catalogue.
const cloudtest::Service &PortalService(QString &AError)
{
    // The setup runs once for the whole test program, and its outcome is kept in the two statics.
    // After a failure the later calls hand back the same error without trying again, so the tests
    // that depend on it are skipped. The service is returned in either case; callers have to look
    // at AError first.
    static QString error;
    static const bool ready = [] {
        const cloudtest::Service &s = cloudtest::service();
        if (!s.Ok) {
            error = s.Error;
            return false;
        }
        // All loaders fill this one database, each over a connection of its own. The chain stops
        // at the first loader that returns false, and the error it wrote stays as the reason for
        // the skip.
        const QString db = kvtest::createPostgresDatabase(QStringLiteral("nbportal"), &error);
        if (db.isEmpty() || !LoadPortalCatalogue(db, error) || !LoadPortalWells(db, error)
            || !LoadPortalGrids(db, error) || !LoadPortalPoints(db, error) || !LoadPortalLogs(db, error))
            return false;
        const kvtest::DbServer &pg = kvtest::postgresServer();
        // The entry tells the service where the catalogue is. PortalId 7 ties it to the portal
        // registered as 7 further down, and the tests that open the source directly have to give
        // the same number.
        const QJsonObject portal{{"DataType", "Portal"},
                                 {"DataName", PortalName},
                                 {"DataVersion", 1},
                                 {"Description", "Portal catalogue"},
                                 {"SrcDriverName", "{PostgreSQL Unicode}"},
                                 {"SrcHostName", pg.Host},
                                 {"SrcPort", pg.Port},
                                 {"SrcDatabase", db},
                                 {"SrcUserName", pg.User},
                                 {"EPSG", 25832},
                                 {"PortalId", 7}};
        PortalEntry() = portal;
        // A public portal on the same catalogue.
        const QJsonObject open{{"DataType", "Portal"},   {"DataName", "Open portal"},
                               {"DataVersion", 1},       {"SrcDriverName", "{PostgreSQL Unicode}"},
                               {"SrcHostName", pg.Host}, {"SrcPort", pg.Port},
                               {"SrcDatabase", db},      {"SrcUserName", pg.User},
                               {"EPSG", 25832},          {"PortalId", 8}};
        QString out;
        // The commands are joined so that the first one to fail ends the chain. Portal 7 is
        // registered before its user is added to it. Portal 9 gets no source entry, and the first
        // test expects the login page to leave it out of its list.
        const bool ok =
            cloudtest::runAdmin(
                {QStringLiteral("add-portal"), QStringLiteral("7"), PortalName, QStringLiteral("private")}, {}, &out)
                == 0
            && cloudtest::runAdmin({QStringLiteral("add-portal"), QStringLiteral("9"), QStringLiteral("Empty portal"),
                                    QStringLiteral("public")},
                                   {}, &out)
                   == 0
            && cloudtest::runAdmin({QStringLiteral("add-portal"), QStringLiteral("8"), QStringLiteral("Open portal"),
                                    QStringLiteral("public")},
                                   {}, &out)
                   == 0
            // The portal's user on the service, as the portal knows her.
            && cloudtest::runAdmin({QStringLiteral("add-portal-user"), QStringLiteral("7"),
                                    QStringLiteral("ann@example.org"),
                                    QStringLiteral("c4d5e6f7-0a1b-4c2d-9e3f-4a5b6c7d8e9f")},
                                   QStringLiteral("Ann's pw&=1"), &out)
                   == 0
            && cloudtest::runAdminOnEntry(QStringLiteral("add-source"), portal, {}, &out) == 0
            && cloudtest::runAdminOnEntry(QStringLiteral("add-source"), open, {}, &out) == 0;
        // Because the chain stops at a failure, out still holds the output of the command that
        // failed, and that becomes the reason shown for the skip.
        if (!ok)
            error = out;
        return ok;
    }();
    AError = ready ? QString() : error;
    return cloudtest::service();
}

// Writes one text value below the program's settings key for the web API. The function returns
// nothing because ASSERT_TRUE can only be used in a void function; a failed assertion leaves this
// function and not its caller.
void WritePortalSetting(const QString &AKey, const QString &AName, const QString &AValue)
{
    kv::SettingsStore reg;
    ASSERT_TRUE(reg.OpenKey(TfRestResources::SettingsKey + AKey, true));
    reg.WriteString(AName, AValue);
    reg.Flush();
}

// Plays the user's part on the next modal dialog of type T once it is open.
template <typename T> void OnNextModal(std::function<void(T &)> APart)
{
    // A modal dialog blocks the code that opens it, so a test cannot act on it with the next
    // statement. The dialog's own event loop does run timers, though, and this one looks every 20
    // ms whether the active modal window is a T. It has to be armed before the call that opens the
    // dialog, and whatever APart captures by reference has to live until the dialog has closed.
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, APart] {
        if (auto *d = qobject_cast<T *>(QApplication::activeModalWidget())) {
            // The timer stops before APart runs, because APart may open a further dialog with an
            // event loop of its own, in which a running timer would fire again. It is deleted
            // later and not at once, as this code is still executing in its slot and uses the
            // captured APart.
            timer->stop();
            timer->deleteLater();
            APart(*d);
        }
    });
    timer->start();
}

// The texts of every node the object manager shows.
QStringList TreeTexts(const QTreeView *ATree)
{
    QStringList out;
    const QAbstractItemModel *m = ATree->model();
    // The walk is a std::function because the lambda has to call itself by name. Each node's text
    // is added before those of its children, so the list follows the order in which a fully
    // expanded tree is read. Only the first column is visited.
    std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &AParent) {
        for (int r = 0; r < m->rowCount(AParent); ++r) {
            const QModelIndex i = m->index(r, 0, AParent);
            out << i.data(Qt::DisplayRole).toString();
            walk(i);
        }
    };
    // An invalid index stands for the root in Qt's models, so this call starts with the top-level
    // nodes.
    walk(QModelIndex());
    return out;
}

// Every test here runs against two servers. The cloud service supplies the portal list, the
// catalogues and most data, and is shared by the whole run through PortalService. The stub stands
// for the portal's web API, which handles the login and delivers the 1D models, and is new for
// each test. SetUp points the program at the stub and stores what it needs in the temporary
// folder, TearDown puts the global settings back, and AddPortalItem drives the wizard for the
// tests that are about the added object.
class PortalDataWizard : public AppFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first because the lines below use its temporary folder.
        AppFixture::SetUp();
        // The program's log lines go with the test's output.
        oldLog = SetLogWriter([](const QString &ALine) { std::fprintf(stderr, "%s\n", qPrintable(ALine)); });
        // The key that protects saved passwords is looked for in the temporary folder, so the
        // tests work with a key of their own and leave the user's alone.
        kv::sources::SetPasswordKeyDir(tmp.path());
        // The program's source and dataset managers, as the program has them.
        InstallDatasetsInProgram();
        InstallSourcesInProgram();
        ASSERT_TRUE(stub.Start());
        // The program learns the web API's address from this file, so the stub has to be started
        // first; its base address is known only then. The explicit sync puts the value on disk
        // before the program opens the file for itself.
        QSettings ini(tmp.filePath(QStringLiteral("NimboraServer.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("NIMBORA_ENDPOINT/URL"), stub.Base());
        ini.sync();
        // The folder in use before is kept for TearDown. The setting belongs to the program and
        // not to this object, so without the restore it would point later tests at a deleted
        // folder.
        oldFolder = TfRestResources::SetEndpointFolder(tmp.path());
        WritePortalSetting(QStringLiteral("Roles"), QStringLiteral("Basic"), BasicRole);
        stub.PublicAnswer = QStringLiteral("false");
        stub.RoleId = BasicRole;
        // The stub's accepted pair is the same one PortalService gave the cloud service for portal
        // 7. One set of entries on the login page thus works for both servers.
        stub.AcceptedUser = QStringLiteral("ann@example.org");
        stub.AcceptedPassword = QStringLiteral("Ann's pw&=1");
        // The third model lies north of the scene the tests work in.
        stub.LayersJson = R"({"result":{"count":3,"minX":570000,"maxX":570400,"minY":6210000,"maxY":6290000,"mdls":[
            {"x":570000,"y":6210000,"e":12.5,"lyrs":[{"t":0,"b":4,"v":35},{"t":4,"b":null,"v":120}]},
            {"x":570400,"y":6210300,"e":null,"lyrs":[{"t":0,"b":2.5,"v":8},{"t":2.5,"b":null,"v":60}]},
            {"x":570200,"y":6290000,"e":1,"lyrs":[{"t":0,"b":null,"v":20}]}]}})";
    }
    void TearDown() override
    {
        // The restores run before the base class is torn down. The sources are removed before the
        // datasets, the reverse of the order in which SetUp installed them.
        TfRestResources::SetEndpointFolder(oldFolder);
        RemoveSourcesFromProgram();
        RemoveDatasetsFromProgram();
        SetLogWriter(oldLog);
        AppFixture::TearDown();
    }

    // Logs in to the private portal as the basic user through the manager's
    // portal wizard, chooses a kind on the object page, picks AItem, lets
    // AOnPage play each further page before its Next and finishes. The picker's item names go to APicked.
    bool AddPortalItem(TfMain &AMain, const QString &AKind, const QString &AItem, QStringList &APicked,
                       QString &AMessage, int AColumn = 1,
                       const std::function<void(TfKalvoraAddDataWizard &)> &AOnPage = {})
    {
        // The result is true only if the wizard's Finish succeeded. On an early stop AMessage
        // receives the wizard's last message where there is one, and the tests print it together
        // with the asked list.
        QAction *portal = AMain.Action(QStringLiteral("aKvObjectsAddProtalDataWizard"));
        if (!portal)
            return false;
        AMain.EnableDisable(true);
        bool finished = false;
        // The fixture calls this handler when a dialog is about to run, so the whole play is
        // written down first and starts with the trigger at the end. It captures the parameters
        // and locals by reference, which works because the trigger returns only after the wizard
        // has closed. A dialog of another kind is rejected, and then finished stays false.
        onDialog = [&](QDialog &d) {
            auto *w = dynamic_cast<TfKalvoraAddDataWizard *>(&d);
            if (!w)
                return int(QDialog::Rejected);
            // The first Next leaves the opening page and leads to the portal login. The login
            // frame is searched for after that step.
            w->NextClick();
            auto *frame = w->findChild<TekKvPortalLoginFrame *>();
            if (!frame)
                return int(QDialog::Rejected);
            frame->cbPortal->setCurrentIndex(frame->cbPortal->findText(PortalName));
            frame->eEmail->setText(QStringLiteral("ann@example.org"));
            frame->ePassword->setText(QStringLiteral("Ann's pw&=1"));
            // Kept for the portal's web API, which the 1D models are read through.
            frame->chSavePwdReg->setChecked(true);
            w->NextClick();
            // If the login did not lead to the object page, going on would press buttons on the
            // wrong page. The wizard's own message is handed back instead, and the dialog ends as
            // rejected.
            if (w->Wizard()->ActivePage() != TfKalvoraAddDataWizard::wpNbObject) {
                AMessage = w->LastMessage();
                return int(QDialog::Rejected);
            }
            w->findChild<QRadioButton *>(AKind)->click();
            // This is armed before the Next that opens the picker, because that call does not
            // return until the picker has closed.
            OnNextModal<TKvPortalDataSelectForm>([&](TKvPortalDataSelectForm &f) {
                // Row 0 holds the column titles, so the items start at row 1. Every name is
                // recorded, also after the match, so that a test can compare the complete list.
                // The column differs by picker: the names of model groups are in column 5, those
                // of the other kinds in the default column 1.
                for (int r = 1; r < f.sgSurveys->RowCount(); ++r) {
                    APicked << f.sgSurveys->Cells(AColumn, r);
                    if (f.sgSurveys->Cells(AColumn, r) == AItem)
                        f.sgSurveys->SetRow(r);
                }
                f.bOKClick();
            });
            w->NextClick();
            // After picking, the wizard is still on the object page, so the loop's first round
            // acts on that page and callbacks have to check where they are. For 1D models three
            // rounds are needed: object page to surveys, surveys to setup, setup to finish. The
            // limit of four ends the loop when a page refuses to go on, and the check behind it
            // reports the message.
            for (int i = 0; i < 4 && w->Wizard()->ActivePage() != TfKalvoraAddDataWizard::wpFinish; ++i) {
                // A test that passes AOnPage takes over the pages completely: the default choice
                // of all log columns is then not made. The log test therefore selects the columns
                // in its own callback.
                if (AOnPage)
                    AOnPage(*w);
                else if (w->Wizard()->ActivePage() == TfKalvoraAddDataWizard::wpObjectsLogsTabular)
                    if (auto *names = w->findChild<QListWidget *>(QStringLiteral("lbNbLogColumns")))
                        names->selectAll(); // every log of the file
                w->NextClick();
            }
            if (w->Wizard()->ActivePage() != TfKalvoraAddDataWizard::wpFinish) {
                AMessage = w->LastMessage();
                return int(QDialog::Rejected);
            }
            // The message is read after Finish in both cases, so that a failure while the object
            // is being created can be shown by the caller.
            finished = w->FinishClick();
            AMessage = w->LastMessage();
            return finished ? int(QDialog::Accepted) : int(QDialog::Rejected);
        };
        portal->trigger();
        pump();
        return finished;
    }

    // The stub records the requests it receives, so tests can check what was asked for as well as
    // what came of it. Tests may also change its answers before the wizard starts, as the line
    // profile test does.
    TStubPortal stub;
    QString oldFolder;
    TLogWriter oldLog;
};

// "code top-bottom" of every layer of a well.
QString WellLayersText(const TekKvCylinderStack *AWell)
{
    // The numbers are printed in their shortest form, so a layer from 3 to 10.5 with the code ds
    // becomes "ds 3-10.5" and a whole number has no decimals. The expected texts in the borehole
    // test depend on this form.
    QStringList out;
    for (int i = 0; i < AWell->CylinderLayerInfos()->Count(); ++i) {
        const auto *l = dynamic_cast<const TekKvCylinderLayerWellInfo *>(AWell->CylinderLayerInfos()->Items(i));
        out << QStringLiteral("%1 %2-%3").arg(l ? l->Code() : QString()).arg(double(l->Top)).arg(double(l->Bottom));
    }
    return out.join(u',');
}

} // namespace

// This test plays the wizard by hand instead of using AddPortalItem, because it checks what
// happens between the steps: refused entries, the portal and type lists, and a pick that is
// dropped and made again. After that it looks at the requests the stub received, the loaded object
// and the saved login.
TEST_F(PortalDataWizard, LogsInPicksAModelGroupAndAddsItAs1DModels)
{
    // A machine without the test servers gets a skip with the reason and no failure. The macro
    // returns from the test body, so nothing below runs without a working service.
    QString why;
    const cloudtest::Service &cloud = PortalService(why);
    if (!why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    global.SetURL_Ekor_Nimbora(QStringLiteral("%1:%2").arg(cloud.Host).arg(cloud.Port));
    auto main = StartWithNewProject(true);
    // Two of the limits have fractions on purpose. They show later that the request carries the
    // scene's own limits with four decimals: 569500.5 has to arrive as 569500.5000 and 6211000.25
    // as 6211000.2500.
    ProjectSettings()->SceneExtent() = TqmExtent(569500.5, 571000, 6209000, 6211000.25, -100, 100);
    QAction *portal = main->Action(QStringLiteral("aKvObjectsAddProtalDataWizard"));
    ASSERT_NE(portal, nullptr);
    main->EnableDisable(true);
    ASSERT_TRUE(portal->isEnabled()) << portal->toolTip().toStdString();

    QStringList portals, pickerRows, pickerTypes;
    QString publicInfo, objectName, pickerEpsg;
    bool finished = false;
    onDialog = [&](QDialog &d) {
        auto *w = dynamic_cast<TfKalvoraAddDataWizard *>(&d);
        if (!w)
            return int(QDialog::Rejected);
        w->NextClick();
        EXPECT_EQ(w->Wizard()->ActivePage(), TfKalvoraAddDataWizard::wpNbPortalLogin);
        auto *frame = w->findChild<TekKvPortalLoginFrame *>();
        if (!frame)
            return int(QDialog::Rejected);
        for (int i = 0; i < frame->cbPortal->count(); ++i)
            portals << frame->cbPortal->itemText(i);
        publicInfo = frame->lPublicInfo->text();
        // Without a password the page stays.
        frame->eEmail->setText(QStringLiteral("ann@example.org"));
        frame->ePassword->clear();
        // The list of messages is emptied right before the step, so the comparison covers exactly
        // what this one Next said. The page has an e-mail but no password at this point, which
        // leaves the password as the only thing to complain about.
        asked.clear();
        w->NextClick();
        EXPECT_EQ(asked, QStringList{QStringLiteral("Please enter a password")});
        frame->ePassword->setText(QStringLiteral("Ann's pw&=1"));
        w->NextClick();
        EXPECT_EQ(w->Wizard()->ActivePage(), TfKalvoraAddDataWizard::wpNbObject) << w->LastMessage().toStdString();
        // Next without a kind refuses; with 1D models it opens the picker.
        w->NextClick();
        EXPECT_EQ(w->LastMessage(), QStringLiteral("Please select object type"));
        w->findChild<QRadioButton *>(QStringLiteral("rbNbAEM"))->click();
        OnNextModal<TKvPortalDataSelectForm>([&](TKvPortalDataSelectForm &f) {
            // The rows and types are read before the filter is applied, so they show everything
            // the service offered to this user.
            for (int r = 1; r < f.sgSurveys->RowCount(); ++r)
                pickerRows << f.sgSurveys->Cells(5, r);
            for (int i = 0; i < f.cbType->count(); ++i)
                pickerTypes << f.cbType->itemText(i);
            pickerEpsg = f.lEpsg->text();
            // Of the two names listed, only Coast smooth contains the filter text, so after the
            // search row 1 is that group.
            f.eFilter->setText(QStringLiteral("smooth"));
            f.bSearchClick();
            f.sgSurveys->SetRow(1);
            f.bOKClick();
        });
        w->NextClick();
        EXPECT_EQ(w->Wizard()->ActivePage(), TfKalvoraAddDataWizard::wpNbObject) << "the page stays after picking";
        // Other coordinates drop the pick: Next opens the picker again.
        w->findChild<QRadioButton *>(QStringLiteral("rbNbOriginalEPSG"))->click();
        w->findChild<QRadioButton *>(QStringLiteral("rbNbPortalEPSG"))->click();
        // The counter proves that the picker really opened a second time. If the wizard had kept
        // the first pick, the Next below would have moved on and the counter would still be 0.
        // This time no filter is set; row 1 is Coast smooth because it comes first in the list.
        int again = 0;
        OnNextModal<TKvPortalDataSelectForm>([&](TKvPortalDataSelectForm &f) {
            ++again;
            f.sgSurveys->SetRow(1);
            f.bOKClick();
        });
        w->NextClick();
        EXPECT_EQ(again, 1);
        EXPECT_EQ(w->Wizard()->ActivePage(), TfKalvoraAddDataWizard::wpNbObject);
        // The pick now stands and nothing has changed since, so this Next leaves the object page.
        w->NextClick();
        EXPECT_EQ(w->Wizard()->ActivePage(), TfKalvoraAddDataWizard::wpNbSurveys);
        // The value is picked up again further down, where the request for the models has to carry
        // loadEvery=2.
        if (auto *every = w->findChild<QSpinBox *>(QStringLiteral("seNbLoadEvery")))
            every->setValue(2);
        w->NextClick();
        EXPECT_EQ(w->Wizard()->ActivePage(), TfKalvoraAddDataWizard::wpObjectODVGenericSetup);
        w->NextClick();
        EXPECT_EQ(w->Wizard()->ActivePage(), TfKalvoraAddDataWizard::wpFinish);
        // The field is read without being filled in, so it shows the name the wizard proposes by
        // itself, which should be that of the chosen group.
        objectName = w->findChild<QLineEdit *>(QStringLiteral("leObjectName"))
                         ? w->findChild<QLineEdit *>(QStringLiteral("leObjectName"))->text()
                         : QString();
        finished = w->FinishClick();
        EXPECT_TRUE(finished) << w->LastMessage().toStdString();
        return finished ? int(QDialog::Accepted) : int(QDialog::Rejected);
    };
    portal->trigger();
    pump();

    // Only the portal that holds portal data is offered; it is private.
    EXPECT_EQ(portals, (QStringList{PortalName, QStringLiteral("Open portal")}));
    EXPECT_EQ(publicInfo, QStringLiteral("Please login with email and password"));
    // A basic user sees the published model groups only, in the portal's coordinates.
    EXPECT_EQ(pickerRows, (QStringList{"Coast smooth", "Town blocky"}));
    EXPECT_EQ(pickerTypes, (QStringList{"(All)", "AEM", "TEM"}));
    EXPECT_EQ(pickerEpsg, QStringLiteral("Data will be imported in the portal EPSG: 25832"));
    EXPECT_EQ(objectName, QStringLiteral("Coast smooth"));
    // Everything below needs a finished wizard, so the test ends here if it was not, after the
    // expectations above have reported what the pages showed.
    ASSERT_TRUE(finished);

    // The credentials went in the body of the login; the models were asked
    // for the chosen group in the portal's coordinates.
    const TStubPortal::TRequest *login = stub.Find(QStringLiteral("Kv3d/Login"));
    ASSERT_NE(login, nullptr);
    // A query string is part of the request's address, so the password has to stay out of it. Its
    // characters test the encoding of the body as well: an unescaped & would end the value early,
    // and BodyValue would return less than the full password.
    EXPECT_FALSE(login->Query.contains(QStringLiteral("password")));
    EXPECT_EQ(TStubPortal::BodyValue(*login, QStringLiteral("password")), QStringLiteral("Ann's pw&=1"));
    // The models are asked for inside the dataset's extent (the scene's).
    EXPECT_EQ(stub.Find(QStringLiteral("ModelGroup/ModelsProfile")), nullptr);
    const TStubPortal::TRequest *models = stub.Find(QStringLiteral("ModelGroup/ModelsLayers"));
    ASSERT_NE(models, nullptr);
    // The catalogue stores the id in lower case without braces, while the web API is sent the
    // upper-case form in braces. The comparison pins that form down.
    EXPECT_EQ(TStubPortal::QueryValue(*models, QStringLiteral("modelGroupId")),
              QStringLiteral("{5B0C8A0E-1F3D-4C2A-9E7B-0A1B2C3D4E5F}"));
    EXPECT_EQ(TStubPortal::QueryValue(*models, QStringLiteral("isPortalCoords")), QStringLiteral("True"));
    EXPECT_EQ(TStubPortal::QueryValue(*models, QStringLiteral("loadEvery")), QStringLiteral("2"));
    const QStringList extent{TStubPortal::QueryValue(*models, QStringLiteral("xMin")),
                             TStubPortal::QueryValue(*models, QStringLiteral("xMax")),
                             TStubPortal::QueryValue(*models, QStringLiteral("yMin")),
                             TStubPortal::QueryValue(*models, QStringLiteral("yMax"))};
    EXPECT_EQ(extent, (QStringList{"569500.5000", "571000.0000", "6209000.0000", "6211000.2500"}));

    // Only the models inside the extent were loaded.
    auto *odv = dynamic_cast<TekKvODVModels *>(TekKalvoraManager::GetKvObject(QStringLiteral("Coast smooth"), {}));
    ASSERT_NE(odv, nullptr);
    // The stub's answer holds three models. The ones at 570000, 6210000 and 570400, 6210300 lie
    // inside the scene; the third, at northing 6290000, is far beyond 6211000.25. Model(1) is the
    // second of the two that are left.
    ASSERT_EQ(odv->StackCount(), 2);
    EXPECT_DOUBLE_EQ(odv->Model(1)->Northing(), 6210300);
    const QStringList tree = TreeTexts(main->KalvoraManager());
    EXPECT_TRUE(tree.contains(QStringLiteral("Coast smooth"))) << tree.join(u',').toStdString();

    // The user and the password were kept, the password in protected form.
    kv::SettingsStore reg;
    ASSERT_TRUE(reg.OpenKey(TfRestResources::SettingsKey + QStringLiteral("Misc"), false));
    EXPECT_EQ(reg.ReadString(QStringLiteral("User")), QStringLiteral("ann@example.org"));
    const QString stored = reg.ReadString(QStringLiteral("Pwd"));
    EXPECT_FALSE(stored.contains(QStringLiteral("Ann's")));
    QString back;
    // The stored text must not show the password, but it has to be readable again with the key in
    // the temporary folder. The return value tells that it was found in protected form, and back
    // receives the plain text.
    EXPECT_EQ(kv::sources::UnprotectPassword(stored, back), kv::sources::TPasswordRead::prProtected);
    EXPECT_EQ(back, QStringLiteral("Ann's pw&=1"));
}

// The login frame is used here without a wizard around it, which lets the test look at its return
// values and at the saved settings directly. The settings are shared by both frames below, so the
// second block depends on what the first one left behind.
TEST_F(PortalDataWizard, LoginPageChecksTheEntriesAndKeepsWhatTheUserAskedFor)
{
    QString why;
    const cloudtest::Service &cloud = PortalService(why);
    if (!why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    // Reads the saved login as three texts: the user, the password in plain form and a mark for
    // the saved flag. When nothing is stored the password stays empty, and an unset flag gives a
    // null string, which compares equal to the "" in the expected lists.
    auto misc = [] {
        kv::SettingsStore reg;
        EXPECT_TRUE(reg.OpenKey(TfRestResources::SettingsKey + QStringLiteral("Misc"), false));
        QString pwd;
        kv::sources::UnprotectPassword(reg.ReadString(QStringLiteral("Pwd")), pwd);
        return QStringList{reg.ReadString(QStringLiteral("User")), pwd,
                           reg.ReadBool(QStringLiteral("Pwd_Saved")) ? QStringLiteral("saved") : QString()};
    };
    // The wrapper drops the portal's name and id, which this test does not look at. Mind the
    // order: the frame takes the unpublished flag before the public one, the wrapper the other way
    // round.
    auto login = [](TekKvPortalLoginFrame &AFrame, bool &APublic, bool &AUnpublished) {
        QString name;
        int id = -1;
        return AFrame.ValidateAndLogin(name, id, AUnpublished, APublic);
    };
    // The start values are the opposite of what the public portal has to give, so a login that
    // left the flags untouched would be noticed.
    bool isPublic = false, unpublished = true;
    {
        TekKvPortalLoginFrame frame;
        // The host is set before Initialize, which fills the portal box from the service.
        frame.SetHostName(cloud.Host, cloud.Port);
        frame.Initialize();
        EXPECT_TRUE(frame.chSavePwdReg->isChecked()) << "saving is the default";
        ASSERT_EQ(frame.cbPortal->currentText(), PortalName);
        // Missing entries of a private portal, in the order they are checked.
        struct Case
        {
            const char *Email, *Password, *Message;
        };
        for (const Case &c :
             {Case{"", "x", "Please enter a user email"}, Case{"a@b.c", "", "Please enter a password"}}) {
            frame.eEmail->setText(QString::fromLatin1(c.Email));
            frame.ePassword->setText(QString::fromLatin1(c.Password));
            // Without this the message of the first case would still be in the list when the
            // second one is compared.
            asked.clear();
            EXPECT_FALSE(login(frame, isPublic, unpublished));
            EXPECT_EQ(asked, QStringList{QString::fromLatin1(c.Message)});
        }
        // A refused login (the retry dialog is cancelled) still keeps the entries.
        frame.eEmail->setText(QStringLiteral("ann@example.org"));
        frame.ePassword->setText(QStringLiteral("wrong"));
        TPortalLoginPrompt retry;
        // The replacement stands in for the retry dialog, keeps a copy of what it was shown and
        // returns false as if the user had cancelled. It refers to the local variable retry, so
        // the old function has to be put back before that variable goes out of scope.
        const TPortalLoginUi oldUi = TfRestResources::SetPortalLoginUi([&retry](TPortalLoginPrompt &APrompt) {
            retry = APrompt;
            return false;
        });
        EXPECT_FALSE(login(frame, isPublic, unpublished));
        TfRestResources::SetPortalLoginUi(oldUi);
        EXPECT_EQ(retry.PortalName, PortalName);
        EXPECT_EQ(retry.User, QStringLiteral("ann@example.org"));
        // The wrong password is stored too: the save box was ticked, and saving depends on that
        // and not on the outcome of the login.
        EXPECT_EQ(misc(), (QStringList{"ann@example.org", "wrong", "saved"}));
        // The public portal needs no entries and no request.
        frame.cbPortal->setCurrentIndex(frame.cbPortal->findText(QStringLiteral("Open portal")));
        EXPECT_TRUE(frame.IsPublic());
        EXPECT_EQ(frame.lPublicInfo->text(), QStringLiteral("The portal is public, no login is required"));
        EXPECT_FALSE(frame.eEmail->isEnabled());
        EXPECT_FALSE(frame.ePassword->isEnabled());
        // The boxes are emptied so that the login cannot succeed because of entries left over from
        // the private portal.
        frame.eEmail->clear();
        frame.ePassword->clear();
        // The number of recorded requests is compared before and after, which shows that logging
        // in to the public portal does not contact the web API.
        const size_t before = stub.Requests.size();
        EXPECT_TRUE(login(frame, isPublic, unpublished));
        EXPECT_TRUE(isPublic);
        EXPECT_FALSE(unpublished);
        EXPECT_EQ(stub.Requests.size(), before);
    }
    {
        // The last portal comes back; without "save" a good login erases the
        // password and keeps the e-mail.
        TekKvPortalLoginFrame frame;
        frame.SetHostName(cloud.Host, cloud.Port);
        frame.Initialize();
        EXPECT_EQ(frame.cbPortal->currentText(), QStringLiteral("Open portal"));
        frame.cbPortal->setCurrentIndex(frame.cbPortal->findText(PortalName));
        EXPECT_FALSE(frame.IsPublic());
        frame.eEmail->setText(QStringLiteral("ann@example.org"));
        frame.ePassword->setText(QStringLiteral("Ann's pw&=1"));
        // The previous block left a password and a set flag in the settings. With the box unticked
        // a good login has to remove both, which the empty second and third text below confirm,
        // while the e-mail is kept.
        frame.chSavePwdReg->setChecked(false);
        EXPECT_TRUE(login(frame, isPublic, unpublished));
        EXPECT_FALSE(isPublic);
        EXPECT_FALSE(unpublished) << "a basic user sees published items only";
        EXPECT_EQ(misc(), (QStringList{"ann@example.org", "", ""}));
        // A name typed into the box that is no portal selects none.
        frame.cbPortal->setEditText(QStringLiteral("No such portal"));
        asked.clear();
        EXPECT_FALSE(login(frame, isPublic, unpublished));
        EXPECT_EQ(asked, QStringList{QStringLiteral("Please select a portal")});
    }
}

// The wizard is left out here: the source is opened directly and the named statement is run with
// its parameters, so extents and flags can be tried that the wizard would not produce.
TEST_F(PortalDataWizard, TheCloudServiceListsTheModelGroupsInTheExtentAndThePublishedOnes)
{
    QString why;
    const cloudtest::Service &cloud = PortalService(why);
    if (!why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    TekKvSourceNimbora source;
    source.SetSource(cloud.Host);
    source.SetPort(cloud.Port);
    source.SetDataType(QStringLiteral("Portal"));
    source.SetDataName(PortalName);
    source.SetDataVersion(1);
    // Without its portal the portal's entry is not in the table of contents.
    source.SetOpen(true);
    // All fields but the portal's id are set at this point, so the failed opening can be put down
    // to the missing id. The same source is then completed and opened again.
    EXPECT_FALSE(source.GetOpen());
    source.SetPortalID(7);
    // The portal's user: the service opens a private portal only to its users.
    source.SetPortalLogin(QStringLiteral("ann@example.org"), QStringLiteral("Ann's pw&=1"));
    source.SetOpen(true);
    ASSERT_TRUE(source.GetOpen()) << source.LastError().toStdString();
    struct Case
    {
        bool Filter;
        double MinX, MaxX, MinY, MaxY;
        bool Unpublished;
        QStringList Expected;
    };
    // Without the filter the four limits are ignored, hence the zeros. The third box, 479000 to
    // 480500 by 6129000 to 6130500, overlaps Town blocky's area from 480000 and 6130000 on. The
    // fourth shares just the corner 571000, 6211000 with the Coast groups, so the limits count as
    // inside. The last overlaps no group and gives an empty result, which is not an error.
    const std::vector<Case> cases{{false, 0, 0, 0, 0, false, {"Coast smooth", "Town blocky"}},
                                  {false, 0, 0, 0, 0, true, {"Coast draft", "Coast smooth", "Town blocky"}},
                                  {true, 479000, 480500, 6129000, 6130500, false, {"Town blocky"}},
                                  // A box that touches the item's box lists it.
                                  {true, 571000, 575000, 6211000, 6215000, true, {"Coast draft", "Coast smooth"}},
                                  {true, 600000, 610000, 6100000, 6110000, true, {}}};
    for (const Case &c : cases) {
        std::unique_ptr<TDataSet> rows =
            source.RunStatement(QStringLiteral("Portal.Surveys"), {{QStringLiteral("filter"), c.Filter},
                                                                   {QStringLiteral("portalcoords"), true},
                                                                   {QStringLiteral("minx"), c.MinX},
                                                                   {QStringLiteral("maxx"), c.MaxX},
                                                                   {QStringLiteral("miny"), c.MinY},
                                                                   {QStringLiteral("maxy"), c.MaxY},
                                                                   {QStringLiteral("unpublished"), c.Unpublished}});
        ASSERT_NE(rows, nullptr);
        QStringList names;
        // The names are compared in the order they arrive, so the sorting by name is part of what
        // is checked: Coast draft comes before Coast smooth.
        for (rows->First(); !rows->Eof(); rows->Next())
            names << rows->AsString(QStringLiteral("name"));
        EXPECT_EQ(names, c.Expected) << c.MinX << " " << c.Unpublished;
    }
    // Any other text is refused by the service.
    EXPECT_THROW(source.RunStatement(QStringLiteral("SELECT * FROM modelgroups"), {}), kv::EKvError);
    source.SetOpen(false);
}

// One run adds lithology and one stratigraphy through the same path. Names containing a quote
// travel from the picker to the object name and into the well labels.
TEST_F(PortalDataWizard, AddsTheBoreholesOfAPortalBoreholeFileWithTheirLayers)
{
    QString why;
    const cloudtest::Service &cloud = PortalService(why);
    if (!why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    global.SetURL_Ekor_Nimbora(QStringLiteral("%1:%2").arg(cloud.Host).arg(cloud.Port));
    // Kind is the object name of the radio button on the wizard's object page, and Item serves
    // both as the row to pick and as the name of the object that has to exist afterwards.
    struct Case
    {
        const char *Kind;
        const char *Item;
        QStringList Listed;
        // well name -> its layers
        std::map<QString, QString> Wells;
    };
    // The file named with a quote is read by its bound id; the well outside
    // the scene is not read; the stratigraphy choice lists only files that
    // hold stratigraphy, and reads their stratigraphy.
    const std::vector<Case> cases{{"rbNbWellsLith",
                                   "Dune's wells",
                                   {"Deep strata", "Dune's wells"},
                                   {{"K'1", "ml 0-3,ds 3-10.5"}, {"K2", "ml 0-2,ds 2-6,gl 6-20"}}},
                                  {"rbNbWellsStrat", "Deep strata", {"Deep strata"}, {{"S1", "Q 0-40,Pg 40-90"}}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Kind);
        // Each case starts with a new project, so an object or dataset of the first case cannot
        // satisfy the checks of the second.
        auto main = StartWithNewProject(true);
        ProjectSettings()->SceneExtent() = TqmExtent(569000, 571000, 6209000, 6211000, -100, 100);
        QStringList listed;
        QString message;
        ASSERT_TRUE(AddPortalItem(*main, QString::fromLatin1(c.Kind), QString::fromUtf8(c.Item), listed, message))
            << message.toStdString() << " | " << asked.join('|').toStdString();
        EXPECT_EQ(listed, c.Listed);
        auto *wells = dynamic_cast<TekKvWells *>(TekKalvoraManager::GetKvObject(QString::fromUtf8(c.Item), {}));
        ASSERT_NE(wells, nullptr);
        // The wells are collected by their label, so their order does not matter. An extra well,
        // such as Far at northing 6290000, would add a key and fail the comparison.
        std::map<QString, QString> got;
        for (int i = 0; i < wells->StackCount(); ++i)
            got[wells->Stacks(i)->TopLabelText()] = WellLayersText(wells->Stacks(i));
        EXPECT_EQ(got, c.Wells);
        EXPECT_TRUE(TreeTexts(main->KalvoraManager()).contains(QString::fromUtf8(c.Item)));
        main.reset();
    }
}

// As with the model groups, the statements are run on the source itself, here for borehole files
// and their layers.
TEST_F(PortalDataWizard, TheCloudServiceListsTheBoreholeFilesAndBindsTheChosenId)
{
    QString why;
    const cloudtest::Service &cloud = PortalService(why);
    if (!why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    TekKvSourceNimbora source;
    source.SetSource(cloud.Host);
    source.SetPort(cloud.Port);
    source.SetDataType(QStringLiteral("Portal"));
    source.SetDataName(PortalName);
    source.SetDataVersion(1);
    source.SetPortalID(7);
    // The portal's user: the service opens a private portal only to its users.
    source.SetPortalLogin(QStringLiteral("ann@example.org"), QStringLiteral("Ann's pw&=1"));
    source.SetOpen(true);
    ASSERT_TRUE(source.GetOpen()) << source.LastError().toStdString();
    struct Case
    {
        bool Filter;
        double MinX, MaxX, MinY, MaxY;
        bool Stratigraphy;
        QStringList Expected;
    };
    // Dune's wells spans 570000 to 570300 by 6210000 to 6290000, since it includes the far
    // borehole. The third box, 570200 to 570250 by 6250000 to 6300000, therefore meets it but
    // misses Deep strata, which ends at 570100 and 6210100. The files are found by their box, not
    // by the position of single wells.
    const std::vector<Case> cases{{false, 0, 0, 0, 0, false, {"Deep strata", "Dune's wells"}},
                                  {false, 0, 0, 0, 0, true, {"Deep strata"}},
                                  {true, 570200, 570250, 6250000, 6300000, false, {"Dune's wells"}},
                                  {true, 600000, 610000, 6100000, 6110000, false, {}}};
    for (const Case &c : cases) {
        std::unique_ptr<TDataSet> rows = source.RunStatement(QStringLiteral("Portal.BoreholeFiles"),
                                                             {{QStringLiteral("filter"), c.Filter},
                                                              {QStringLiteral("portalcoords"), false},
                                                              {QStringLiteral("minx"), c.MinX},
                                                              {QStringLiteral("maxx"), c.MaxX},
                                                              {QStringLiteral("miny"), c.MinY},
                                                              {QStringLiteral("maxy"), c.MaxY},
                                                              {QStringLiteral("unpublished"), false},
                                                              {QStringLiteral("stratigraphy"), c.Stratigraphy}});
        ASSERT_NE(rows, nullptr);
        QStringList names;
        for (rows->First(); !rows->Eof(); rows->Next())
            names << rows->AsString(QStringLiteral("name"));
        EXPECT_EQ(names, c.Expected) << c.MinX << " " << c.Stratigraphy;
    }
    // An id is a bound value: one that tries to widen the condition reads
    // nothing and is refused by the database, not run as text.
    const QVariantMap spliced{{QStringLiteral("id"), QStringLiteral("a1a1a1a1-0000-4000-8000-000000000001' OR '1'='1")},
                              {QStringLiteral("portalcoords"), false},
                              {QStringLiteral("minx"), -1e300},
                              {QStringLiteral("maxx"), 1e300},
                              {QStringLiteral("miny"), -1e300},
                              {QStringLiteral("maxy"), 1e300},
                              {QStringLiteral("limit"), 0}};
    EXPECT_THROW(source.RunStatement(QStringLiteral("Portal.WellLayers"), spliced), kv::EKvError);
    source.SetOpen(false);
}

// The surface has to show the stored file node by node, so the expected values come from reading
// the same bytes with the program's own grid class.
TEST_F(PortalDataWizard, AddsAPortal2DGridWhoseNodesAreTheStoredFile)
{
    QString why;
    const cloudtest::Service &cloud = PortalService(why);
    if (!why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    global.SetURL_Ekor_Nimbora(QStringLiteral("%1:%2").arg(cloud.Host).arg(cloud.Port));
    auto main = StartWithNewProject(true);
    ProjectSettings()->SceneExtent() = TqmExtent(569000, 571000, 6209000, 6211000, -100, 100);
    QStringList listed;
    QString message;
    ASSERT_TRUE(AddPortalItem(*main, QStringLiteral("rbNb2DGrid"), QStringLiteral("Coast DEM"), listed, message))
        << message.toStdString() << " | " << asked.join('|').toStdString();
    EXPECT_EQ(listed, (QStringList{"Absolute path", "Coast DEM", "Up steps"})) << "the 2D grids only";
    auto *surface = dynamic_cast<TekKvSurface *>(TekKalvoraManager::GetKvObject(QStringLiteral("Coast DEM"), {}));
    ASSERT_NE(surface, nullptr);
    ASSERT_NE(surface->Grid(), nullptr);
    QTemporaryDir dir;
    const QString stored = dir.filePath(QStringLiteral("stored.grd"));
    {
        // The block closes the file before the grid is read from it; bytes still in the write
        // buffer would otherwise be missing.
        QFile f(stored);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(PortalGridFile);
    }
    const TGrid expected(stored);
    const TGrid &got = *surface->Grid();
    // These two stop the test on a mismatch, because the loops below use the expected node counts
    // to read from the loaded grid.
    ASSERT_EQ(got.NumNodesX(), expected.NumNodesX());
    ASSERT_EQ(got.NumNodesY(), expected.NumNodesY());
    EXPECT_DOUBLE_EQ(got.MinX(), 570000);
    EXPECT_DOUBLE_EQ(got.MinY(), 6210000);
    for (int y = 0; y < expected.NumNodesY(); ++y)
        for (int x = 0; x < expected.NumNodesX(); ++x)
            EXPECT_DOUBLE_EQ(got.GetValue(x, y), expected.GetValue(x, y)) << x << "," << y;
    // The corners fix the orientation. The file's first row belongs to the lowest northing, so its
    // first value, 1, is in the south-west and the last one, 6, in the north-east. A grid turned
    // upside down would give 4 and 3 there.
    EXPECT_DOUBLE_EQ(got.GetValueAt(570000, 6210000), 1);
    EXPECT_DOUBLE_EQ(got.GetValueAt(570200, 6210100), 6);
}

TEST_F(PortalDataWizard, AddsAPortal3DGridWhoseNodesAreTheStoredFile)
{
    QString why;
    const cloudtest::Service &cloud = PortalService(why);
    if (!why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    global.SetURL_Ekor_Nimbora(QStringLiteral("%1:%2").arg(cloud.Host).arg(cloud.Port));
    // Grid files go through this folder on their way in. The list of .grd3 files is taken before
    // and after, and being equal shows that the download was removed again, whatever else may lie
    // in the folder.
    const QDir downloads(QDir::temp().filePath(QStringLiteral("Kalvora3D-cloud")));
    const QStringList before = downloads.entryList({QStringLiteral("*.grd3")}, QDir::Files);
    auto main = StartWithNewProject(true);
    ProjectSettings()->SceneExtent() = TqmExtent(569000, 571000, 6209000, 6211000, -100, 100);
    QStringList listed;
    QString message;
    // Starting from an empty list makes the check below mean that adding the grid raised no
    // question or message.
    asked.clear();
    ASSERT_TRUE(AddPortalItem(*main, QStringLiteral("rbNb3DGrid"), QStringLiteral("Coast volume"), listed, message))
        << message.toStdString() << " | " << asked.join('|').toStdString();
    EXPECT_EQ(listed, QStringList{QStringLiteral("Coast volume")}) << "the 3D grids only";
    EXPECT_TRUE(asked.isEmpty()) << asked.join('|').toStdString();
    EXPECT_EQ(downloads.entryList({QStringLiteral("*.grd3")}, QDir::Files), before) << "the download goes once read";
    auto *volume = dynamic_cast<TekKvGrid3D *>(TekKalvoraManager::GetKvObject(QStringLiteral("Coast volume"), {}));
    ASSERT_NE(volume, nullptr);
    ASSERT_NE(volume->Grid(), nullptr);
    const TGrid &got = *volume->Grid();
    // The node counts stop the test if they are wrong, since the loops below visit 3 x 2 x 4 nodes
    // by fixed numbers.
    ASSERT_EQ(got.NumNodesX(), 3);
    ASSERT_EQ(got.NumNodesY(), 2);
    ASSERT_EQ(got.NumNodesZ(), 4);
    EXPECT_DOUBLE_EQ(got.MinX(), 570000);
    EXPECT_DOUBLE_EQ(got.MaxX(), 570200);
    EXPECT_DOUBLE_EQ(got.MinY(), 6210000);
    EXPECT_DOUBLE_EQ(got.MaxY(), 6210100);
    EXPECT_DOUBLE_EQ(got.MinZ(), -30);
    EXPECT_DOUBLE_EQ(got.MaxZ(), 0);
    for (int z = 0; z < 4; ++z)
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_DOUBLE_EQ(got.GetValue(x, y, z), PortalVolumeValue(x, y, z)) << x << "," << y << "," << z;
    // The value limits take the grid's range.
    EXPECT_DOUBLE_EQ(volume->LimitsValueMin, PortalVolumeValue(0, 0, 0));
    // This corner holds the largest value of the stored grid, 312.5, and node (0, 0, 0) the
    // smallest, 0.5. The limits must have been taken from the loaded data to match both.
    EXPECT_DOUBLE_EQ(volume->LimitsValueMax, PortalVolumeValue(2, 1, 3));
    EXPECT_TRUE(TreeTexts(main->KalvoraManager()).contains(QStringLiteral("Coast volume")));
}

namespace {

// The private portal's entry with a node limit and the grid info it is
// measured with, for as long as it lives; then the entry as it was.
struct TPortalNodeLimit
{
    // The constructor changes the entry on the running service, which the other tests share, and
    // the destructor undoes it. PortalService has to have run before, as the limited entry is
    // built from a copy of PortalEntry.
    explicit TPortalNodeLimit(int ALimit)
    {
        // A limit of 0 stands for no limit. The service is not touched, Ok stays true, and the
        // destructor has nothing to put back.
        if (ALimit <= 0)
            return;
        QJsonObject limited = PortalEntry();
        limited.insert(QStringLiteral("MaxLimit"), ALimit);
        // The text gives the node counts and spacings of the stored 3D grid: 3 by 2 by 4 nodes,
        // 100 m apart sideways and 10 m in depth.
        limited.insert(QStringLiteral("Info"),
                       QStringLiteral("NodesX=3;NodesY=2;NodesZ=4;SpaceX=100;SpaceY=100;SpaceZ=10"));
        QString out;
        Ok = cloudtest::runAdminOnEntry(QStringLiteral("add-source"), limited, {}, &out) == 0;
        // This is set even if the command failed, so that the destructor writes the original entry
        // back in that case too.
        Changed = true;
        EXPECT_TRUE(Ok) << out.toStdString();
    }
    ~TPortalNodeLimit()
    {
        QString out;
        // Adding the unchanged entry again overwrites the limited one. A failure is reported,
        // because the tests that follow would run with a node limit.
        if (Changed)
            EXPECT_EQ(cloudtest::runAdminOnEntry(QStringLiteral("add-source"), PortalEntry(), {}, &out), 0)
                << out.toStdString();
    }
    // A copy would restore the entry a second time, possibly while the other object still needs
    // the limit.
    TPortalNodeLimit(const TPortalNodeLimit &) = delete;
    TPortalNodeLimit &operator=(const TPortalNodeLimit &) = delete;
    bool Ok = true;
    bool Changed = false;
};

// The easting of every column of a grid.
std::vector<double> GridColumns(const TGrid &AGrid)
{
    // The positions are returned as they are, without rounding, so the list can be compared
    // directly with the eastings a case expects.
    std::vector<double> x;
    for (int i = 0; i < AGrid.NumNodesX(); ++i)
        x.push_back(AGrid.CellMidX(i));
    return x;
}

} // namespace

// The dataset's extent buffer, set in the Dataset Manager, widens a portal 3D
// grid as it widens the portal 2D grid: both come back with the columns of
// the buffered extent and the stored nodes in them. A node limit of the
// portal's entry shrinks both and says so.
TEST_F(PortalDataWizard, PortalGridsTakeTheExtentBufferAndTheNodeLimitOfTheirDatasets)
{
    QString why;
    const cloudtest::Service &cloud = PortalService(why);
    if (!why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    global.SetURL_Ekor_Nimbora(QStringLiteral("%1:%2").arg(cloud.Host).arg(cloud.Port));
    auto main = StartWithNewProject(true);
    ProjectSettings()->SceneExtent() = TqmExtent(569000, 571000, 6209000, 6211000, -100, 100);
    QStringList listed;
    QString message;
    ASSERT_TRUE(AddPortalItem(*main, QStringLiteral("rbNb2DGrid"), QStringLiteral("Coast DEM"), listed, message))
        << message.toStdString() << " | " << asked.join('|').toStdString();
    ASSERT_TRUE(AddPortalItem(*main, QStringLiteral("rbNb3DGrid"), QStringLiteral("Coast volume"), listed, message))
        << message.toStdString() << " | " << asked.join('|').toStdString();
    auto *surface = dynamic_cast<TekKvSurface *>(TekKalvoraManager::GetKvObject(QStringLiteral("Coast DEM"), {}));
    auto *volume = dynamic_cast<TekKvGrid3D *>(TekKalvoraManager::GetKvObject(QStringLiteral("Coast volume"), {}));
    ASSERT_TRUE(surface && volume);
    // The names are taken from the objects, since the wizard chose them. They are used to find the
    // datasets in the manager's editor and again at the end for the info texts.
    const QString datasets[] = {surface->GridDatasetName(), volume->GridDatasetName()};
    const QString limitMessage = QStringLiteral(
        "The max limit for loading the grid has been reached. Please reduce the scene extent to get full coverage.");

    struct Case
    {
        const char *Why;
        double MinX, MaxX, MinY, MaxY; // the dataset's fixed extent; buffer 100
        int NodeLimit;                 // of the portal's entry; 0: none
        std::vector<double> Columns;
    };
    // In the first case the extent from 570060 to 570140 becomes 569960 to 570240 with the buffer
    // of 100, which takes in 570000 and 570200. In the second the buffered width runs from 569890
    // to 570210 and would include 570200 as well, but 4 x 14 = 56 nodes exceed the limit of 20.
    // The 2 x 5 = 10 nodes left reach only the first two columns.
    const Case cases[] = {
        // Without the buffer only the column at 570100 lies inside.
        {"the buffer adds the columns beside a narrow extent",
         570060,
         570140,
         6209950,
         6210150,
         0,
         {570000, 570100, 570200}},
        // 4 x 14 nodes in the buffered extent: shrunk from every side to 2 x 5.
        {"the node limit takes the buffer back", 569990, 570110, 6209500, 6210600, 20, {570000, 570100}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Why);
        // The limit has to be on the service before the datasets are edited, because the refresh
        // that follows reads the grids again. It ends with the loop's round, so the next case
        // starts from the original entry.
        const TPortalNodeLimit limit(c.NodeLimit);
        ASSERT_TRUE(limit.Ok);
        asked.clear();
        // Each dataset's extent and buffer in its Dataset Editor; its objects refreshed.
        for (const QString &name : datasets) {
            bool edited = false;
            // Two dialogs are nested here, so the helper is used twice, one inside the other. The
            // outer part is armed before the manager opens, and the inner one before the Edit
            // action, which returns once the editor has closed. Only then is the manager closed.
            OnNextModal<TfKalvoraDatasetManagerEditor>([&](TfKalvoraDatasetManagerEditor &m) {
                m.LocateDatasetName(name);
                OnNextModal<TfDatasetEditor>([&](TfDatasetEditor &e) {
                    e.cbExtentFixed->setChecked(true);
                    e.eMinX->setValue(c.MinX);
                    e.eMaxX->setValue(c.MaxX);
                    e.eMinY->setValue(c.MinY);
                    e.eMaxY->setValue(c.MaxY);
                    e.eBuffer->setValue(100);
                    // The flag shows that the editor was really reached. If it did not open, the
                    // test stops below instead of checking grids that were not changed.
                    edited = true;
                    e.bOK->click();
                });
                m.aEdit->trigger();
                m.bClose->click();
            });
            // The fixture gives this answer to the questions the program asks. It is yes just
            // while the manager runs, so that the objects load their data again, and no for the
            // steps after it.
            answer = TModalResult::mrYes; // refresh the objects that use it
            main->Action(QStringLiteral("aFileDatasetManager"))->trigger();
            pump();
            answer = TModalResult::mrNo;
            ASSERT_TRUE(edited) << name.toStdString();
            EXPECT_DOUBLE_EQ(KalvoraDatasetManager()->GetDataset(name)->ExtentBuffer(), 100);
        }
        ASSERT_NE(surface->Grid(), nullptr);
        ASSERT_NE(volume->Grid(), nullptr);
        // The grids are fetched from the objects again after the refresh, not kept from an earlier
        // case, since a refresh may replace them.
        const TGrid &flat = *surface->Grid();
        const TGrid &grid3D = *volume->Grid();
        EXPECT_EQ(GridColumns(flat), c.Columns);
        EXPECT_EQ(GridColumns(grid3D), GridColumns(flat)) << "the 3D grid has the 2D grid's columns";
        ASSERT_EQ(flat.NumNodesY(), 2);
        ASSERT_EQ(grid3D.NumNodesY(), 2);
        ASSERT_EQ(grid3D.NumNodesZ(), 4);
        // The stored nodes: the 2D file's values 1..6, the 3D grid's of its column.
        for (int i = 0; i < flat.NumNodesX(); ++i) {
            // A node's index counts from the first column loaded, which need not be the first one
            // stored, so the stored column is worked out from the easting: 570100 gives 100 / 100
            // = 1. Rounding removes small differences in the floating-point result. For column 2
            // in row 1 the flat grid then has to show 1 + 2 + 3 = 6.
            const int column = int(std::lround((c.Columns[std::size_t(i)] - 570000) / 100));
            for (int y = 0; y < 2; ++y) {
                EXPECT_DOUBLE_EQ(flat.GetValue(i, y), 1 + column + 3 * y) << i << "," << y;
                for (int z = 0; z < 4; ++z)
                    EXPECT_DOUBLE_EQ(grid3D.GetValue(i, y, z), PortalVolumeValue(column, y, z))
                        << i << "," << y << "," << z;
            }
        }
        // Limited reads say so, once for each grid, and the datasets' info tells it.
        const bool limited = c.NodeLimit > 0;
        EXPECT_EQ(asked.count(limitMessage) > 0, limited) << asked.join('|').toStdString();
        for (const QString &name : datasets)
            EXPECT_EQ(KalvoraDatasetManager()->GetDataset(name)->GetInfoString().endsWith(QStringLiteral(";LIMITED")),
                      limited)
                << name.toStdString() << ": "
                << KalvoraDatasetManager()->GetDataset(name)->GetInfoString().toStdString();
    }
}

// Two catalogue rows carry paths that do not stay below the download folder, one by steps upwards
// and one by an absolute path. In both cases no object may come into being and no file may be
// written, and the user has to be told why.
TEST_F(PortalDataWizard, AGridPathFromTheServiceThatLeavesTheDownloadFolderIsRefused)
{
    QString why;
    const cloudtest::Service &cloud = PortalService(why);
    if (!why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    global.SetURL_Ekor_Nimbora(QStringLiteral("%1:%2").arg(cloud.Host).arg(cloud.Port));
    const QDir downloads(QDir::temp().filePath(QStringLiteral("Kalvora3D-cloud")));
    // A file left by an earlier run would make the check for its absence fail, so it is removed
    // first.
    QFile::remove(RefusedGridPath());
    for (const char *item : {"Up steps", "Absolute path"}) {
        SCOPED_TRACE(item);
        const QStringList before = downloads.entryList({QStringLiteral("Portal_*")}, QDir::Files);
        auto main = StartWithNewProject(true);
        ProjectSettings()->SceneExtent() = TqmExtent(569000, 571000, 6209000, 6211000, -100, 100);
        QStringList listed;
        QString message;
        // The refusal may be reported through a message box or as the wizard's last message, so
        // both are joined and searched. The list is emptied first so that the second item cannot
        // pass on the message of the first.
        asked.clear();
        AddPortalItem(*main, QStringLiteral("rbNb2DGrid"), QString::fromLatin1(item), listed, message);
        EXPECT_EQ(TekKalvoraManager::GetKvObject(QString::fromLatin1(item), {}), nullptr);
        EXPECT_TRUE((asked + QStringList{message}).join('|').contains(QStringLiteral("grid download refused")))
            << (asked + QStringList{message}).join('|').toStdString();
        EXPECT_EQ(downloads.entryList({QStringLiteral("Portal_*")}, QDir::Files), before) << "nothing was downloaded";
        EXPECT_FALSE(QFile::exists(RefusedGridPath()));
        EXPECT_FALSE(QFile::exists(downloads.filePath(QStringLiteral("../../kv_portal_refused_up.grd"))));
        main.reset();
    }
}

// The portal keeps the values as rows of name and value in three tables. Here they have to come
// back as one row for each point, with the columns count, ph and rock.
TEST_F(PortalDataWizard, AddsAPortalPointFileWithItsIntDoubleAndStringValues)
{
    QString why;
    const cloudtest::Service &cloud = PortalService(why);
    if (!why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    global.SetURL_Ekor_Nimbora(QStringLiteral("%1:%2").arg(cloud.Host).arg(cloud.Port));
    auto main = StartWithNewProject(true);
    ProjectSettings()->SceneExtent() = TqmExtent(569000, 571000, 6209000, 6211000, -100, 100);
    QStringList listed;
    QString message;
    ASSERT_TRUE(AddPortalItem(*main, QStringLiteral("rbNbXYZPoints"), QStringLiteral("Bore samples"), listed, message))
        << message.toStdString() << " | " << asked.join('|').toStdString();
    EXPECT_EQ(listed, QStringList{QStringLiteral("Bore samples")});
    auto *points = dynamic_cast<TekKvXYZPoints *>(TekKalvoraManager::GetKvObject(QStringLiteral("Bore samples"), {}));
    ASSERT_NE(points, nullptr);
    // The two points inside the scene, in the portal's coordinates.
    ASSERT_EQ(points->PointCount(), 2);
    // The object holds only the name of its dataset, so the rows are read through the dataset
    // manager. This checks the stored data itself and not just the number of points drawn.
    auto *ds = dynamic_cast<TekKvDatasetTabular *>(KalvoraDatasetManager()->GetDataset(points->DatasetName()));
    ASSERT_NE(ds, nullptr);
    std::unique_ptr<TDataSet> rows = ds->GetRows(false);
    ASSERT_NE(rows, nullptr);
    // Twelve digits are needed for the coordinates: with the usual six, 6210021 would be printed
    // as 6.21002e+06 and neighbouring points could not be told apart.
    auto number = [](double AValue) { return QString::number(AValue, 'g', 12); };
    QStringList got;
    for (rows->First(); !rows->Eof(); rows->Next())
        got << QStringLiteral("%1 %2 %3 %4 %5 %6")
                   .arg(number(rows->AsFloat(QStringLiteral("portalx"))),
                        number(rows->AsFloat(QStringLiteral("portaly"))), number(rows->AsFloat(QStringLiteral("z"))))
                   .arg(rows->AsLargeInt(QStringLiteral("count")))
                   .arg(rows->AsFloat(QStringLiteral("ph")))
                   .arg(rows->AsString(QStringLiteral("rock")));
    // The easting 570011 and northing 6210021 are the portal coordinates; the plain ones, 570010
    // and 6210020, would show that the wrong columns were read. The quote in the second rock text
    // must come back as a single one.
    EXPECT_EQ(got, (QStringList{"570011 6210021 -4.5 12 6.25 sand", "570111 6210121 -7 30 7.5 O'Neil clay"}));
}

// Ticking two boxes on the surveys page makes one add produce three objects: the models themselves
// and a point set for each of the two depths.
TEST_F(PortalDataWizard, TheSurveysPageAddsTheModelsDepthOfInvestigationAsPointSets)
{
    QString why;
    const cloudtest::Service &cloud = PortalService(why);
    if (!why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    global.SetURL_Ekor_Nimbora(QStringLiteral("%1:%2").arg(cloud.Host).arg(cloud.Port));
    auto main = StartWithNewProject(true);
    ProjectSettings()->SceneExtent() = TqmExtent(569000, 571000, 6209000, 6211000, -100, 100);
    QStringList listed;
    QString message;
    // The depths go below the terrain: the portal's grid serves as terrain.
    answer = TModalResult::mrYes;
    ASSERT_TRUE(AddPortalItem(*main, QStringLiteral("rbNb2DGrid"), QStringLiteral("Coast DEM"), listed, message))
        << message.toStdString();
    // The yes given above made the program take the new grid as terrain. The test stops if it did
    // not, as the depth points have nothing to hang below otherwise.
    ASSERT_EQ(ProjectSettings()->TerrainModelName(), QStringLiteral("Coast DEM"));
    // AddPortalItem appends to the list it is given, so the grid names from the first call are
    // removed.
    listed.clear();
    bool offered = false;
    ASSERT_TRUE(AddPortalItem(*main, QStringLiteral("rbNbAEM"), QStringLiteral("Coast smooth"), listed, message, 5,
                              [&](TfKalvoraAddDataWizard &w) {
                                  // The helper calls this for each page it passes, beginning with
                                  // the object page, so other pages are left alone.
                                  if (w.Wizard()->ActivePage() != TfKalvoraAddDataWizard::wpNbSurveys)
                                      return;
                                  for (const char *name : {"cbNbDOILowerPoints", "cbNbDOIUpperPoints"}) {
                                      auto *box = w.findChild<QCheckBox *>(QString::fromLatin1(name));
                                      offered = box && box->isEnabled();
                                      if (box)
                                          box->setChecked(true);
                                  }
                              }))
        << message.toStdString() << " | " << asked.join('|').toStdString();
    EXPECT_TRUE(offered);
    ASSERT_NE(TekKalvoraManager::GetKvObject(QStringLiteral("Coast smooth"), {}), nullptr);
    struct Case
    {
        const char *Name;
        const char *Z;
        QStringList Depths;
    };
    // The group's models inside the scene; the other group's model is not read.
    const Case cases[] = {{"Coast smooth_DOILower", "doilower", {"85", "70.5"}},
                          {"Coast smooth_DOIUpper", "doiupper", {"40", "35"}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        auto *points = dynamic_cast<TekKvXYZPoints *>(TekKalvoraManager::GetKvObject(QString::fromLatin1(c.Name), {}));
        ASSERT_NE(points, nullptr) << asked.join('|').toStdString();
        EXPECT_EQ(points->PointCount(), 2);
        auto *ds = dynamic_cast<TekKvDatasetTabular *>(KalvoraDatasetManager()->GetDataset(points->DatasetName()));
        ASSERT_NE(ds, nullptr);
        EXPECT_EQ(ds->FieldNameZ, QString::fromLatin1(c.Z));
        // The values are depths, counted downwards, and not elevations. Without this flag 85 would
        // be taken as a height of 85.
        EXPECT_TRUE(ds->ZIsDepth);
        std::unique_ptr<TDataSet> rows = ds->GetRows(false);
        ASSERT_NE(rows, nullptr);
        QStringList depths;
        for (rows->First(); !rows->Eof(); rows->Next())
            depths << rows->AsString(QString::fromLatin1(c.Z));
        EXPECT_EQ(depths, c.Depths);
    }
}

// Besides the values, this test checks the page on which the log names are chosen, by trying to
// leave it with nothing selected.
TEST_F(PortalDataWizard, AddsTheLogsOfAPortalLogFileWithTheirValues)
{
    QString why;
    const cloudtest::Service &cloud = PortalService(why);
    if (!why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    global.SetURL_Ekor_Nimbora(QStringLiteral("%1:%2").arg(cloud.Host).arg(cloud.Port));
    auto main = StartWithNewProject(true);
    ProjectSettings()->SceneExtent() = TqmExtent(569000, 571000, 6209000, 6211000, -100, 100);
    QStringList listed;
    QString message;
    // Log Value Columns lists the file's log names and wants one at least.
    QStringList offered;
    QString refused;
    bool stayed = false;
    ASSERT_TRUE(AddPortalItem(*main, QStringLiteral("rbNbWellLogs"), QStringLiteral("Gamma logs"), listed, message, 1,
                              [&](TfKalvoraAddDataWizard &w) {
                                  if (w.Wizard()->ActivePage() != TfKalvoraAddDataWizard::wpObjectsLogsTabular)
                                      return;
                                  auto *names = w.findChild<QListWidget *>(QStringLiteral("lbNbLogColumns"));
                                  // A failed assertion here returns from the callback alone; the
                                  // helper then carries on with its own Next.
                                  ASSERT_NE(names, nullptr);
                                  for (int i = 0; i < names->count(); ++i)
                                      offered << names->item(i)->text();
                                  // The selection is cleared and Next pressed from inside the
                                  // callback, so the refusal can be recorded. Selecting everything
                                  // afterwards lets the helper's own Next leave the page.
                                  names->clearSelection();
                                  w.NextClick();
                                  refused = w.LastMessage();
                                  stayed = w.Wizard()->ActivePage() == TfKalvoraAddDataWizard::wpObjectsLogsTabular;
                                  names->selectAll();
                              }))
        << message.toStdString() << " | " << asked.join('|').toStdString();
    EXPECT_EQ(offered, (QStringList{"gamma", "res"}));
    EXPECT_EQ(refused, QStringLiteral("Please select one or more logs."));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(listed, QStringList{QStringLiteral("Gamma logs")});
    auto *logs = dynamic_cast<TekKvLogs *>(TekKalvoraManager::GetKvObject(QStringLiteral("Gamma logs"), {}));
    ASSERT_NE(logs, nullptr);
    EXPECT_EQ(logs->SeriesNames, (QStringList{"gamma", "res"})) << "every log name of the file";
    // log -> "series depth:value ..." of its values; the log outside the scene is not read.
    std::map<QString, QString> got;
    for (int i = 0; i < logs->LogCount(); ++i) {
        const TekKvLog *log = logs->Logs(i);
        QStringList series;
        for (const TekKvLogValues &v : log->LogValuesList) {
            QStringList values;
            // One value is written as depth and value joined by a colon, so gamma 45 at depth 2
            // becomes "2:45".
            for (const TekKvLogValue &x : v.Items)
                values << QStringLiteral("%1:%2").arg(double(x.Depth)).arg(double(x.Value));
            // A series without values is left out. L2 has no res values although the object knows
            // that series, so its text is just "gamma 1:50".
            if (!values.isEmpty())
                series << v.SeriesName + QLatin1Char(' ') + values.join(u' ');
        }
        got[log->IDStr] = series.join(QStringLiteral(" | "));
    }
    EXPECT_EQ(got, (std::map<QString, QString>{{"L1", "gamma 1:30 2:45 | res 1:12"}, {"L2", "gamma 1:50"}}));
}

// The portal's 1D models with "Create Line Profiles": one profile a line of
// the model group's positions (the profiles request), each holding its line's
// positions.
TEST_F(PortalDataWizard, LineProfilesOfPortalModelsFollowTheirLines)
{
    QString why;
    const cloudtest::Service &cloud = PortalService(why);
    if (!why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    global.SetURL_Ekor_Nimbora(QStringLiteral("%1:%2").arg(cloud.Host).arg(cloud.Port));
    stub.ProfileJson = R"({"result":{"count":4,"maxElev":20,"minElev":-5,"maxBtm":60,"mdls":[
        {"lName":"L001","x":570000,"y":6210000},{"lName":"L001","x":570100,"y":6210050},
        {"lName":"L002","x":570000,"y":6210500},{"lName":"L002","x":570300,"y":6210500}]}})";
    auto main = StartWithNewProject(true);
    ProjectSettings()->SceneExtent() = TqmExtent(569000, 571000, 6209000, 6211000, -100, 100);
    QStringList listed;
    QString message, why2;
    bool offered = false;
    ASSERT_TRUE(AddPortalItem(*main, QStringLiteral("rbNbAEM"), QStringLiteral("Coast smooth"), listed, message, 5,
                              [&](TfKalvoraAddDataWizard &w) {
                                  // The option is on the setup page, so the callback does nothing
                                  // on the object and surveys pages before it.
                                  if (w.Wizard()->ActivePage() != TfKalvoraAddDataWizard::wpObjectODVGenericSetup)
                                      return;
                                  auto *box = w.findChild<QCheckBox *>(QStringLiteral("cbLineProfiles"));
                                  offered = box && box->isEnabled();
                                  if (box) {
                                      // The tooltip is kept because it can explain a disabled box,
                                      // and it is printed if the check on the offer fails.
                                      why2 = box->toolTip();
                                      box->setChecked(true);
                                  }
                              }))
        << message.toStdString() << " | " << asked.join('|').toStdString();
    EXPECT_TRUE(offered) << why2.toStdString();
    ASSERT_NE(TekKalvoraManager::GetKvObject(QStringLiteral("Coast smooth"), {}), nullptr);
    // The first test adds the same group without profiles and expects this request to be absent.
    // Here it has to be sent, and for the chosen group.
    const TStubPortal::TRequest *profiles = stub.Find(QStringLiteral("ModelGroup/ModelsProfile"));
    ASSERT_NE(profiles, nullptr);
    EXPECT_EQ(TStubPortal::QueryValue(*profiles, QStringLiteral("modelGroupId")),
              QStringLiteral("{5B0C8A0E-1F3D-4C2A-9E7B-0A1B2C3D4E5F}"));
    const QStringList tree = TreeTexts(main->KalvoraManager());
    for (const char *line : {"Line 1", "Line 2"})
        EXPECT_TRUE(tree.contains(QString::fromLatin1(line))) << line << ": " << tree.join(u',').toStdString();
}
