// The same borehole fixture in Firebird and PostgreSQL, on private servers
// the test run starts: the wells of the test extent are the same rows as in
// SQLite (and as the fixture's rows give), with the same well counts, screens
// and water levels; on Firebird a crafted column map is refused and the
// database is left as it was. PostgreSQL runs the Oracle form of the
// national-schema statements (no Oracle server here), which the same text
// rules cover.
#include "WellsFixture.h"
#include "WellsReadCommon.h"

#include "kvDatasetWells.h"
#include "kvKalvoraSettings.h"
#include "kvSourceADO.h"
#include "kvSourceDBX.h"
#include "PgTestSource.h"
#include "kvSqlConnection.h"
#include "kvTestServers.h"
#include "qmTypes.h"

#include "TestAnswers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace wellstest;

// Both tests follow one path: create and load a database per engine, add a source for it under a
// name, then let a TekKvDatasetWells that holds only that name read it through the global source
// manager. The project extent has to be set and the manager registered before a dataset reads.
// Messages raised on the way gather in one shared list, which serves as failure detail and is also
// checked itself.
class WellsServers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The expected rows and wells are worked out for the same four limits, so both sides of
        // each comparison cover the same area.
        ProjectSettings()->SceneExtent() = TqmExtent(ExtentMinX, ExtentMaxX, ExtentMinY, ExtentMaxY);
        // Only the address is handed over; the manager stays a member of the fixture.
        SetKalvoraSourceManager(&sources);
    }
    void TearDown() override
    {
        // The global pointer is cleared here because the fixture, and the manager in it, is
        // destroyed right after TearDown.
        SetKalvoraSourceManager(nullptr);
        ResetProjectSettings();
    }
    // Reads layers, screens and water levels; the rows as text and the counts.
    void ReadAll(const QString &ASourceName, std::set<QString> &ALayers, int &AWells, qint64 &AScreens, qint64 &ALevels)
    {
        // One dataset object serves all three reads. A failed ASSERT returns from this helper
        // only, not from the test, so the caller goes on with the empty set and zeros it passed
        // in, and its own comparisons then fail as well.
        TekKvDatasetWells ds;
        ds.SetDatasetName("Wells");
        ds.SetSourceName(ASourceName);
        std::unique_ptr<TDataSet> rows = ds.GetData();
        ASSERT_TRUE(rows) << answers.Texts.join('\n').toStdString();
        ALayers = LayerRows(ds, rows.get());
        AWells = ds.WellCount;
        std::unique_ptr<TDataSet> f = ds.GetData_Filters();
        ASSERT_TRUE(f) << answers.Texts.join('\n').toStdString();
        AScreens = f->RecordCount();
        std::unique_ptr<TDataSet> w = ds.GetData_WaterLevels();
        ASSERT_TRUE(w) << answers.Texts.join('\n').toStdString();
        ALevels = w->RecordCount();
    }
    TekKalvoraSourceManager sources;
    kvtest::TAnswers answers;
};

TEST_F(WellsServers, SameWellsOnFirebirdAndPostgreSQL)
{
    // SQLite first: the reference the servers must give.
    const std::set<QString> want = wellsfixture::ExpectedLayerRows(ExtentMinX, ExtentMaxX, ExtentMinY, ExtentMaxY);
    // With an empty reference, a server that returned no layer rows would compare as equal.
    ASSERT_FALSE(want.empty());

    QString err;
    const QString fdb = kvtest::createFirebirdDatabase("wells", &err);
    // The skip leaves the whole test body, so without Firebird the PostgreSQL part does not run
    // either; TearDown still does.
    if (fdb.isEmpty())
        GTEST_SKIP() << "Firebird: " << err.toStdString();
    const kvtest::DbServer &fb = kvtest::firebirdServer();
    auto fsrc = std::make_unique<TekKvSourceFirebird>();
    fsrc->SetSourceName("FB");
    // This subtype is read without naming a table or column. The FBTables source further down
    // opens the same database with the plain subtype and needs a column map.
    fsrc->SetSourceSubType(TekKvSourceSubType::sstFirebirdJupiter);
    fsrc->SetHostName(fb.Host);
    fsrc->SetPort(fb.Port);
    fsrc->SetDatabase(fdb);
    fsrc->SetUserName(fb.User);
    fsrc->SetPassword(fb.Password);
    // The source must be open before the load, because the fixture tables are written through its
    // own connection.
    fsrc->SetOpen(true);
    ASSERT_TRUE(fsrc->GetOpen());
    // Taken before the source is moved into the manager. The move passes on ownership but not the
    // object's address, so the pointer still serves for the fingerprints below.
    TSqlConnection *fconn = fsrc->SQLConnection();
    ASSERT_TRUE(wellsfixture::Load(fconn->Database(), wellsfixture::Engine::Firebird, &err)) << err.toStdString();
    sources.Add(std::move(fsrc));

    const QString pdb = kvtest::createPostgresDatabase("wells", &err);
    // Nothing has been compared yet at this point, so a skip here drops the Firebird comparison
    // too.
    if (pdb.isEmpty())
        GTEST_SKIP() << "PostgreSQL: " << err.toStdString();
    const kvtest::DbServer &pg = kvtest::postgresServer();
    // The subtype picks the form of the statements, while the driver set on the connection below
    // picks the engine that runs them.
    auto psrc = std::make_unique<TPgTestSource>(TekKvSourceSubType::sstOracleJupiter);
    psrc->SetSourceName("PG");
    TSqlConnection &pc = psrc->Conn;
    pc.SetDriverName("QPSQL");
    pc.SetHostName(pg.Host);
    pc.SetPort(pg.Port);
    pc.SetUserName(pg.User);
    pc.SetDatabaseName(pdb);
    pc.Open();
    ASSERT_TRUE(wellsfixture::Load(pc.Database(), wellsfixture::Engine::PostgreSQL, &err)) << err.toStdString();
    sources.Add(std::move(psrc));

    // The counts below derive from this set, which holds a well once however many layers it has: 5
    // wells would call for a well count of 5, 5 screens and 10 water levels.
    const std::set<QString> wells = ExpectedWellsInExtent(false);
    for (const char *name : {"FB", "PG"}) {
        std::set<QString> layers;
        int wellCount = 0;
        qint64 screens = 0, levels = 0;
        ReadAll(name, layers, wellCount, screens, levels);
        EXPECT_EQ(layers, want) << name;
        EXPECT_EQ(wellCount, int(wells.size())) << name;
        EXPECT_EQ(screens, qint64(wells.size())) << name << ": one screen per well";
        EXPECT_EQ(levels, qint64(2 * wells.size())) << name << ": two levels per well";
    }
    // Right rows are not enough: a read that also raised a message fails here. An empty list at
    // this point also means that the message looked for below comes from the refused map.
    EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join('\n').toStdString();

    // A crafted column map on Firebird: refused before anything runs.
    auto gsrc = std::make_unique<TekKvSourceFirebird>();
    gsrc->SetSourceName("FBTables");
    gsrc->SetSourceSubType(TekKvSourceSubType::sstFirebird);
    gsrc->SetHostName(fb.Host);
    gsrc->SetPort(fb.Port);
    gsrc->SetDatabase(fdb);
    gsrc->SetUserName(fb.User);
    gsrc->SetPassword(fb.Password);
    sources.Add(std::move(gsrc));
    // Taken through the first source's connection to the same database, so it does not depend on
    // the source under test.
    const QString before = wellsfixture::Fingerprint(fconn->Database());
    TekKvDatasetWells ds;
    ds.SetDatasetName("Crafted");
    ds.SetSourceName("FBTables");
    ds.SourceInfoLayers()->SourceName = "FBTables";
    ds.SourceInfoLayers()->TableName = "BOREHOLE";
    ds.FieldInfoLayers()->FieldNameWellKey = "BOREHOLENO";
    // The second half names a table of the fixture, so running it would change the fingerprint
    // compared below.
    ds.FieldInfoLayers()->FieldNameXPosition = "x; DROP TABLE BOREHOLE";
    ds.FieldInfoLayers()->FieldNameYPosition = "YUTM";
    EXPECT_EQ(ds.GetData(), nullptr);
    // Fatal, because last() must not be called on an empty list.
    ASSERT_FALSE(answers.Texts.isEmpty());
    EXPECT_TRUE(answers.Texts.last().contains("x; DROP TABLE BOREHOLE")) << answers.Texts.last().toStdString();
    EXPECT_EQ(wellsfixture::Fingerprint(fconn->Database()), before);
    // The same dataset with a sound map reads the wells.
    ds.FieldInfoLayers()->FieldNameXPosition = "xutm";
    std::unique_ptr<TDataSet> rows = ds.GetData();
    ASSERT_TRUE(rows) << answers.Texts.join('\n').toStdString();
    // No layer columns are mapped, and one row per well of the extent is expected.
    EXPECT_EQ(rows->RecordCount(), qint64(wells.size()));
}

// NULLs sort first on every engine (PostgreSQL and the Oracle form sort them
// last unless told): a water level without a time never wins as the well's
// latest level (the last row of its well), and a layer row without a well
// key comes before every well (the reader skips it there) instead of making
// a nameless well at the end.
TEST_F(WellsServers, NullTimesAndKeysSortFirstOnEveryEngine)
{
    QString err;
    QTemporaryDir dir;
    // This one file is used three times: by the loading connection, by the SQLite source and by
    // the SQLiteTables source.
    const QString file = dir.filePath("wells.sqlite");
    {
        // The inner scope ends this connection before the source opens the same file.
        TSqlConnection c;
        c.SetDatabaseName(file);
        c.Open();
        ASSERT_TRUE(wellsfixture::Load(c.Database(), wellsfixture::Engine::SQLite, &err)) << err.toStdString();
    }
    auto asrc = std::make_unique<TekKvSourceAccess>();
    asrc->SetSourceName("SQLite");
    asrc->SetSourceSubType(TekKvSourceSubType::sstAccessJupiter);
    asrc->SetSource(file);
    asrc->SetOpen(true);
    ASSERT_TRUE(asrc->GetOpen());
    TekKvSourceAccess *access = asrc.get();
    sources.Add(std::move(asrc));

    // The database has its own name because this test adds a water level and a table, which would
    // upset the counts of the other test.
    const QString fdb = kvtest::createFirebirdDatabase("wellsnull", &err);
    if (fdb.isEmpty())
        GTEST_SKIP() << "Firebird: " << err.toStdString();
    const kvtest::DbServer &fb = kvtest::firebirdServer();
    auto fsrc = std::make_unique<TekKvSourceFirebird>();
    fsrc->SetSourceName("FB");
    fsrc->SetSourceSubType(TekKvSourceSubType::sstFirebirdJupiter);
    fsrc->SetHostName(fb.Host);
    fsrc->SetPort(fb.Port);
    fsrc->SetDatabase(fdb);
    fsrc->SetUserName(fb.User);
    fsrc->SetPassword(fb.Password);
    fsrc->SetOpen(true);
    ASSERT_TRUE(fsrc->GetOpen());
    TSqlConnection *fconn = fsrc->SQLConnection();
    ASSERT_TRUE(wellsfixture::Load(fconn->Database(), wellsfixture::Engine::Firebird, &err)) << err.toStdString();
    sources.Add(std::move(fsrc));

    const QString pdb = kvtest::createPostgresDatabase("wellsnull", &err);
    if (pdb.isEmpty())
        GTEST_SKIP() << "PostgreSQL: " << err.toStdString();
    const kvtest::DbServer &pg = kvtest::postgresServer();
    auto psrc = std::make_unique<TPgTestSource>(TekKvSourceSubType::sstOracleJupiter);
    psrc->SetSourceName("PG");
    TSqlConnection &pc = psrc->Conn;
    pc.SetDriverName("QPSQL");
    pc.SetHostName(pg.Host);
    pc.SetPort(pg.Port);
    pc.SetUserName(pg.User);
    pc.SetDatabaseName(pdb);
    pc.Open();
    ASSERT_TRUE(wellsfixture::Load(pc.Database(), wellsfixture::Engine::PostgreSQL, &err)) << err.toStdString();
    sources.Add(std::move(psrc));

    // One level without a time for a well of the extent, on every engine.
    const std::set<QString> wells = ExpectedWellsInExtent(false);
    ASSERT_FALSE(wells.empty());
    // The set is ordered, so the same well is picked for each engine.
    const QString well = *wells.begin();
    // The value 999 marks the added row; the checks below rely on no loaded level of this well
    // having it.
    for (TSqlConnection *c : {access->Connection(), fconn, &pc})
        c->ExecSQL("INSERT INTO WATLEVEL (BOREHOLENO, INTAKENO, TIMEOFMEAS, WATLEVMSL) VALUES (:no, 1, NULL, 999)",
                   {{"no", well}});
    for (const char *name : {"SQLite", "FB", "PG"}) {
        TekKvDatasetWells ds;
        ds.SetDatasetName("Wells");
        ds.SetSourceName(name);
        std::unique_ptr<TDataSet> w = ds.GetData_WaterLevels();
        ASSERT_TRUE(w) << name << ": " << answers.Texts.join('\n').toStdString();
        const int key = w->FindFieldIndex("BOREHOLENO"), level = w->FindFieldIndex("WATLEVMSL");
        ASSERT_GE(key, 0) << name;
        ASSERT_GE(level, 0) << name;
        std::vector<double> levels;
        // The rows are taken in the order the dataset gives them, without sorting here, since that
        // order is what is tested. Keys are trimmed so that padding cannot hide a match.
        for (w->First(); !w->Eof(); w->Next())
            if (w->AsString(key).trimmed() == well)
                levels.push_back(w->AsFloat(level));
        // Fatal, because front() and back() need a filled vector. With levels a and b, the wanted
        // order is 999, a, b; an engine that put the null time last would give a, b, 999 and fail
        // both checks below.
        ASSERT_EQ(levels.size(), 3u) << name << ": the well's two levels and the one without a time";
        EXPECT_EQ(levels.front(), 999) << name << ": the level without a time comes first";
        EXPECT_NE(levels.back(), 999) << name << ": the latest level has a time";
    }

    // A column-map layer table with a row without a well key, on the
    // generic form of each engine.
    const double x = (ExtentMinX + ExtentMaxX) / 2, y = (ExtentMinY + ExtentMaxY) / 2;
    // These three sources point at the databases already loaded, but with the plain subtypes, so
    // the table and columns come from the map set on the dataset.
    auto gsql = std::make_unique<TekKvSourceAccess>();
    gsql->SetSourceName("SQLiteTables");
    gsql->SetSourceSubType(TekKvSourceSubType::sstAccess);
    gsql->SetSource(file);
    sources.Add(std::move(gsql));
    auto gfb = std::make_unique<TekKvSourceFirebird>();
    gfb->SetSourceName("FBTables");
    gfb->SetSourceSubType(TekKvSourceSubType::sstFirebird);
    gfb->SetHostName(fb.Host);
    gfb->SetPort(fb.Port);
    gfb->SetDatabase(fdb);
    gfb->SetUserName(fb.User);
    gfb->SetPassword(fb.Password);
    sources.Add(std::move(gfb));
    auto gpg = std::make_unique<TPgTestSource>(TekKvSourceSubType::sstOracle);
    gpg->SetSourceName("PGTables");
    gpg->Conn.SetDriverName("QPSQL");
    gpg->Conn.SetHostName(pg.Host);
    gpg->Conn.SetPort(pg.Port);
    gpg->Conn.SetUserName(pg.User);
    gpg->Conn.SetDatabaseName(pdb);
    gpg->Conn.Open();
    sources.Add(std::move(gpg));
    for (TSqlConnection *c : {access->Connection(), fconn, &pc}) {
        // The table is made through the first three connections and read through the new sources.
        // K has no NOT NULL, so it can take the row without a key.
        c->ExecSQL("CREATE TABLE LOOSE (K VARCHAR(20), X DOUBLE PRECISION, Y DOUBLE PRECISION, T DOUBLE PRECISION)");
        // The null key goes in between the others, so insertion order (W1, null, W2) differs from
        // the expected order and an unsorted read fails. The three rows share the middle of the
        // extent, so a filter on position keeps them all.
        for (const auto &[key, top] :
             {std::pair{QVariant("W1"), 1.0}, std::pair{QVariant(), 2.0}, std::pair{QVariant("W2"), 3.0}})
            c->ExecSQL("INSERT INTO LOOSE (K, X, Y, T) VALUES (:k, :x, :y, :t)",
                       {{"k", key}, {"x", x}, {"y", y}, {"t", top}});
    }
    for (const char *name : {"SQLiteTables", "FBTables", "PGTables"}) {
        TekKvDatasetWells ds;
        ds.SetDatasetName("Loose");
        ds.SetSourceName(name);
        ds.SourceInfoLayers()->SourceName = name;
        ds.SourceInfoLayers()->TableName = "LOOSE";
        auto &L = *ds.FieldInfoLayers();
        L.FieldNameWellKey = "K";
        L.FieldNameXPosition = "X";
        L.FieldNameYPosition = "Y";
        L.FieldNameLayerTop = "T";
        std::unique_ptr<TDataSet> rows = ds.GetData();
        ASSERT_TRUE(rows) << name << ": " << answers.Texts.join('\n').toStdString();
        const int key = rows->FindFieldIndex("K");
        ASSERT_GE(key, 0) << name;
        QStringList keys;
        // The null test comes first so that a missing key shows as a marker of its own and cannot
        // pass for an empty text.
        for (rows->First(); !rows->Eof(); rows->Next())
            keys << (rows->IsNull(key) ? QStringLiteral("<null>") : rows->AsString(key).trimmed());
        // The list comparison checks order and number together: the row without a key must still
        // be in the dataset, and in first place.
        EXPECT_EQ(keys, QStringList({"<null>", "W1", "W2"})) << name;
    }
}

} // namespace
