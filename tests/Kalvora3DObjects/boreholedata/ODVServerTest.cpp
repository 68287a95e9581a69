// The geophysics fixture in Firebird and PostgreSQL, on private servers the
// test run starts: the model rows of the test extent, the line groups and the
// layer-table rows equal what SQLite gives (and what the fixture's rows
// give); on Firebird also the lists, the reads of one position and a crafted
// column map that is refused with the database left as it was. PostgreSQL
// runs the Oracle form of the statements (no Oracle server here).
#include "ODVFixture.h"
#include "ODVReadCommon.h"

#include "kvDatasetODV.h"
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

namespace odvservertest {

using namespace odvtest;

// Puts the test extent and a source manager into the global settings for the length of one test,
// and reads whole datasets through them. Datasets name their source by text, so a source has to be
// in the manager before a dataset reads from it.
class ODVServers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProjectSettings()->SceneExtent() =
            TqmExtent(odvfixture::MinX, odvfixture::MaxX, odvfixture::MinY, odvfixture::MaxY);
        SetKalvoraSourceManager(&sources);
    }
    // Runs before the members are destroyed, also after a failed assertion or a skip. The global
    // pointer is thus cleared while sources still exists.
    void TearDown() override
    {
        SetKalvoraSourceManager(nullptr);
        ResetProjectSettings();
    }
    // Returns the source configured but not opened. The same database can be wrapped twice with
    // different subtypes, once for the geophysics schema and once for plain tables.
    std::unique_ptr<TekKvSourceFirebird> Firebird(const QString &AName, TekKvSourceSubType ASub, const QString &ADb)
    {
        const kvtest::DbServer &fb = kvtest::firebirdServer();
        auto s = std::make_unique<TekKvSourceFirebird>();
        s->SetSourceName(AName);
        s->SetSourceSubType(ASub);
        s->SetHostName(fb.Host);
        s->SetPort(fb.Port);
        s->SetDatabase(ADb);
        s->SetUserName(fb.User);
        s->SetPassword(fb.Password);
        return s;
    }
    // Model rows, groups and layer-table rows of one source (and its table twin).
    void ReadAll(const QString &AGerda, const QString &ATables, std::set<QString> &ARows, QStringList &AGroups,
                 std::set<QString> &ATableRows)
    {
        // ASSERT macros need a function that returns void, so the results go out through the
        // reference parameters. A failure here leaves only ReadAll: the caller goes on with
        // whatever was filled so far.
        TekKvDatasetODV ds;
        ds.SetDatasetName("Models");
        ds.SetSourceName(AGerda);
        ds.DataType = "(all)";
        std::unique_ptr<TDataSet> rows = ds.GetData(false);
        ASSERT_TRUE(rows) << AGerda.toStdString() << answers.Texts.join('\n').toStdString();
        ARows = GerdaRows(rows.get());
        // These receive values from the grouped read that are not compared here.
        double a = 0, b = 0, c = 0;
        std::unique_ptr<TekODVGroups> g = ds.GetData_Points_Grouped(a, b, c);
        ASSERT_TRUE(g) << answers.Texts.join('\n').toStdString();
        AGroups = GroupText(*g);

        // The second read takes the same models from the flat table, where a column map replaces
        // the joins of the geophysics schema.
        TekKvDatasetODV t;
        t.SetDatasetName("Table");
        t.SetSourceName(ATables);
        t.SourceInfoLayers()->SourceName = ATables;
        t.SourceInfoLayers()->TableName = "laytab";
        auto &M = *t.FieldInfoLayers();
        M.FieldNamePrimaryKey = "fid";
        M.FieldNameLayerKey = "lay";
        M.FieldNameXPosition = "x";
        M.FieldNameYPosition = "y";
        M.FieldNameElevation = "elev";
        M.FieldNameLayerTop = "topd";
        M.FieldNameLayerBottom = "botd";
        M.FieldNameLayerValue = "rho";
        std::unique_ptr<TDataSet> trows = t.GetData(false);
        ASSERT_TRUE(trows) << ATables.toStdString() << answers.Texts.join('\n').toStdString();
        for (trows->First(); !trows->Eof(); trows->Next()) {
            // The key packs model and position together: 102 is model 1, position 2. This holds as
            // long as positions stay below 100.
            const int fid = trows->FieldByName("FID").AsInteger();
            // Uses the fixture's own row format, so the table rows can be compared directly with
            // the model rows. The set ignores the order of the rows.
            ATableRows.insert(
                odvfixture::RowText(fid / 100, fid % 100, trows->FieldByName("X").AsFloat(),
                                    trows->FieldByName("Y").AsFloat(), trows->FieldByName("ELEV").AsFloat(),
                                    trows->FieldByName("LAY").AsInteger(), trows->FieldByName("TOPD").AsFloat(),
                                    trows->FieldByName("BOTD").AsFloat(), trows->FieldByName("RHO").AsFloat()));
        }
    }
    TekKalvoraSourceManager sources;
    // Collects the messages the datasets raise. Failing assertions print them, and an empty list
    // shows that a run raised none.
    kvtest::TAnswers answers;
};

TEST_F(ODVServers, SameModelsOnSqliteFirebirdAndPostgreSQL)
{
    // SQLite first: the reference the servers must give.
    QTemporaryDir dir;
    const QString file = dir.filePath("gerda.sqlite");
    // This connection only loads the fixture; the sources below get the file by its path.
    TSqlConnection lite;
    lite.SetDatabaseName(file);
    lite.Open();
    QString err;
    ASSERT_TRUE(odvfixture::Load(lite.Database(), odvfixture::Engine::SQLite, &err)) << err.toStdString();
    // One file is registered under two names because the subtype decides how it is read: as the
    // geophysics schema or as plain tables.
    for (const auto &[name, sub] : {std::pair{"LiteGerda", TekKvSourceSubType::sstAccessGerda},
                                    std::pair{"LiteTables", TekKvSourceSubType::sstAccess}}) {
        auto access = std::make_unique<TekKvSourceAccess>();
        access->SetSourceName(name);
        access->SetSourceSubType(sub);
        access->SetSource(file);
        sources.Add(std::move(access));
    }
    std::set<QString> refRows, refTable;
    QStringList refGroups;
    ReadAll("LiteGerda", "LiteTables", refRows, refGroups, refTable);
    // The reference is checked against the fixture first and stops the test if it is wrong, since
    // the server comparisons below rest on it.
    ASSERT_EQ(refRows, odvfixture::ExpectedRows(""));
    ASSERT_EQ(refTable, refRows);

    // An empty name means no database could be made, and the test is skipped. The SQLite part has
    // been checked by then.
    const QString fdb = kvtest::createFirebirdDatabase("odv", &err);
    if (fdb.isEmpty())
        GTEST_SKIP() << "Firebird: " << err.toStdString();
    auto fsrc = Firebird("FB", TekKvSourceSubType::sstFirebirdGerda, fdb);
    // Opened by hand because the fixture is loaded over this source's own connection.
    fsrc->SetOpen(true);
    ASSERT_TRUE(fsrc->GetOpen());
    // Stays valid after the source is moved into the manager: only the ownership changes, not the
    // object. The fingerprints at the end still use it.
    TSqlConnection *fconn = fsrc->SQLConnection();
    ASSERT_TRUE(odvfixture::Load(fconn->Database(), odvfixture::Engine::Firebird, &err)) << err.toStdString();
    sources.Add(std::move(fsrc));
    sources.Add(Firebird("FBTables", TekKvSourceSubType::sstFirebird, fdb));

    // A skip here leaves the whole test body, so the comparisons below run only when both servers
    // are available.
    const QString pdb = kvtest::createPostgresDatabase("odv", &err);
    if (pdb.isEmpty())
        GTEST_SKIP() << "PostgreSQL: " << err.toStdString();
    const kvtest::DbServer &pg = kvtest::postgresServer();
    // The Oracle subtypes select the Oracle form of the statements. PG has to come first, because
    // its pass loads the tables that PGTables reads.
    for (const auto &[name, sub] :
         {std::pair{"PG", TekKvSourceSubType::sstOracleGerda}, std::pair{"PGTables", TekKvSourceSubType::sstOracle}}) {
        auto psrc = std::make_unique<TPgTestSource>(sub);
        psrc->SetSourceName(name);
        TSqlConnection &pc = psrc->Conn;
        pc.SetDriverName("QPSQL");
        pc.SetHostName(pg.Host);
        pc.SetPort(pg.Port);
        pc.SetUserName(pg.User);
        pc.SetDatabaseName(pdb);
        pc.Open();
        // The names are plain character pointers, so == on them would compare addresses; the
        // wrapper compares the text.
        if (QLatin1String(name) == QLatin1String("PG"))
            ASSERT_TRUE(odvfixture::Load(pc.Database(), odvfixture::Engine::PostgreSQL, &err)) << err.toStdString();
        sources.Add(std::move(psrc));
    }

    for (const auto &[gerda, tables] : {std::pair{"FB", "FBTables"}, std::pair{"PG", "PGTables"}}) {
        std::set<QString> rows, table;
        QStringList groups;
        ReadAll(gerda, tables, rows, groups, table);
        EXPECT_EQ(rows, refRows) << gerda;
        EXPECT_EQ(groups, refGroups) << gerda;
        // Comparing with refRows is enough, because refTable was found equal to it above.
        EXPECT_EQ(table, refRows) << tables;
    }
    EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join('\n').toStdString();

    // Lists and one position on Firebird (the quoted POSITION, SEQUENCE and SEGMENT).
    TekKvDatasetODV ds;
    ds.SetDatasetName("Models");
    ds.SetSourceName("FB");
    std::unique_ptr<TDataSet> types = ds.GetData_Types();
    ASSERT_TRUE(types) << answers.Texts.join('\n').toStdString();
    EXPECT_EQ(types->RecordCount(), 3);
    // The lower-case type must still match: Firebird compares in upper case on both sides.
    std::unique_ptr<TDataSet> eds = ds.GetData_Editions(ds.GetExtent(), "skytem", "(all)");
    ASSERT_TRUE(eds) << answers.Texts.join('\n').toStdString();
    EXPECT_EQ(eds->RecordCount(), 2);
    std::unique_ptr<TDataSet> ext = ds.GetData_Extented_Editions(ds.GetExtent());
    ASSERT_TRUE(ext) << answers.Texts.join('\n').toStdString();
    EXPECT_EQ(ext->RecordCount(), 2);
    std::unique_ptr<TDataSet> layers = ds.GetData_Layers(1, 2);
    ASSERT_TRUE(layers) << answers.Texts.join('\n').toStdString();
    EXPECT_EQ(layers->RecordCount(), 4);
    std::unique_ptr<TDataSet> data = ds.GetData_Data(1, 1);
    ASSERT_TRUE(data) << answers.Texts.join('\n').toStdString();
    EXPECT_EQ(data->RecordCount(), 3);
    // Position 0 stands for every position of model 1.
    std::unique_ptr<TDataSet> units = ds.GetData_Units(1, 0);
    ASSERT_TRUE(units) << answers.Texts.join('\n').toStdString();
    EXPECT_EQ(units->RecordCount(), 2);
    // Switches the same dataset to the supplementary query, so these flags come after the plain
    // reads.
    ds.IsGerdaSupModel = true;
    ds.GerdaSupLayerParam = 12;
    ds.DataType = "(all)";
    std::unique_ptr<TDataSet> sup = ds.GetData(false);
    ASSERT_TRUE(sup) << answers.Texts.join('\n').toStdString();
    // One row per layer, 16 in all.
    EXPECT_EQ(sup->RecordCount(), 3 + 4 + 2 + 3 + 4);
    EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join('\n').toStdString();

    // A crafted column map on Firebird: refused before anything runs.
    const QString before = odvfixture::Fingerprint(fconn->Database());
    TekKvDatasetODV crafted;
    crafted.SetDatasetName("Crafted");
    crafted.SetSourceName("FBTables");
    crafted.SourceInfoLayers()->SourceName = "FBTables";
    crafted.SourceInfoLayers()->TableName = "LAYTAB";
    crafted.FieldInfoLayers()->FieldNamePrimaryKey = "FID";
    // Only this name is malformed; the key and Y are ordinary columns, so the refusal can be
    // traced to it.
    crafted.FieldInfoLayers()->FieldNameXPosition = "x; DROP TABLE MODEL";
    crafted.FieldInfoLayers()->FieldNameYPosition = "Y";
    // The refusal comes back as a null result, not as an exception, and its reason goes to the
    // messages.
    EXPECT_EQ(crafted.GetData(false), nullptr);
    // Has to stop the test if it fails, because last() may not be called on an empty list.
    ASSERT_FALSE(answers.Texts.isEmpty());
    EXPECT_TRUE(answers.Texts.last().contains("x; DROP TABLE MODEL")) << answers.Texts.last().toStdString();
    EXPECT_EQ(odvfixture::Fingerprint(fconn->Database()), before);
}

} // namespace odvservertest
