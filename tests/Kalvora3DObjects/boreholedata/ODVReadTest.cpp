// 1D models read from the geophysics fixture in SQLite through Access-type
// sources (the Access text runs through the rewriter): the model rows of an
// extent equal what the fixture gives, type filters are bound (and "()" is a
// type), line groups and their bounds, supplementary layer values, the
// edition and type lists and the reads of one position; the same positions
// from a user's layer table, every n-th model and its line groups; names and
// conditions of a crafted project are refused before any statement runs and
// the database stays as it was; the dataset keeps its settings in the
// project and is made by its class name.
#include "ODVFixture.h"
#include "ODVReadCommon.h"

#include "kvDatasetManager.h"
#include "kvDatasetODV.h"
#include "kvDatasetWells.h"
#include "kvKalvoraSettings.h"
#include "kvSourceADO.h"
#include "kvSourceGeoSoft.h"
#include "kvSqlConnection.h"
#include "qmTypes.h"

#include "TestAnswers.h"
#include "TestUtils.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace odvreadtest {

using namespace odvtest;

// Gives each test a fresh SQLite file in its own temporary directory and two sources over that one
// file, so the same dataset can read the GERDA tables or the user's layer table. answers collects
// the message texts: the tests print them when a read fails and check that there are none when no
// message was due.
class ODVSqlite : public ::testing::Test
{
protected:
    // A failed ASSERT in here keeps the test body from running, but TearDown still runs. The scene
    // extent set first is shared by the whole process, and GetData is expected to return just the
    // positions inside it.
    void SetUp() override
    {
        ProjectSettings()->SceneExtent() =
            TqmExtent(odvfixture::MinX, odvfixture::MaxX, odvfixture::MinY, odvfixture::MaxY);
        file = dir.filePath("gerda.sqlite");
        conn.SetDatabaseName(file);
        conn.Open();
        QString err;
        ASSERT_TRUE(odvfixture::Load(conn.Database(), odvfixture::Engine::SQLite, &err)) << err.toStdString();
        SetKalvoraSourceManager(&sources);
        // Both sources open the same file; the sub type is what tells a GERDA database from a
        // plain Access-type one with user tables.
        for (const auto &[name, sub] : {std::pair{"Gerda", TekKvSourceSubType::sstAccessGerda},
                                        std::pair{"Tables", TekKvSourceSubType::sstAccess}}) {
            auto access = std::make_unique<TekKvSourceAccess>();
            access->SetSourceName(name);
            access->SetSourceSubType(sub);
            access->SetSource(file);
            sources.Add(std::move(access));
        }
        ds.SetDatasetName("Models");
        ds.SetSourceName("Gerda");
        // A new dataset starts with the type "()", which matches no row, so the type filter has to
        // be opened here.
        ds.DataType = "(all)";
    }
    void TearDown() override
    {
        // The manager was handed over as a bare pointer to a member of this fixture, so it is
        // taken back here, before the members are destroyed. The settings are reset because the
        // scene extent would otherwise carry over into the next test.
        SetKalvoraSourceManager(nullptr);
        ResetProjectSettings();
    }
    // Turns ds from the GERDA tables to the table laytab. Both the dataset and its layer reference
    // must name the source, and the map says which column plays which part; FieldNameGroupKey is
    // the one the line groups depend on.
    void UseLayerTable()
    {
        ds.SetSourceName("Tables");
        ds.SourceInfoLayers()->SourceName = "Tables";
        ds.SourceInfoLayers()->TableName = "laytab";
        auto &M = *ds.FieldInfoLayers();
        M.FieldNamePrimaryKey = "fid";
        M.FieldNameLayerKey = "lay";
        M.FieldNameGroupKey = "line";
        M.FieldNameXPosition = "x";
        M.FieldNameYPosition = "y";
        M.FieldNameElevation = "elev";
        M.FieldNameLayerTop = "topd";
        M.FieldNameLayerBottom = "botd";
        M.FieldNameLayerValue = "rho";
    }
    // Gives the layer table's rows the same text as GerdaRows gives the GERDA rows, so both reads
    // are held against one ExpectedRows. The table has a single key made of 100 * model +
    // position: 103 is split into model 1 (103 / 100) and position 3 (103 % 100). This works for
    // positions below 100.
    std::set<QString> TableRows(TDataSet *ARows)
    {
        std::set<QString> rows;
        for (ARows->First(); !ARows->Eof(); ARows->Next()) {
            const int fid = ARows->FieldByName("FID").AsInteger();
            rows.insert(odvfixture::RowText(fid / 100, fid % 100, ARows->FieldByName("X").AsFloat(),
                                            ARows->FieldByName("Y").AsFloat(), ARows->FieldByName("ELEV").AsFloat(),
                                            ARows->FieldByName("LAY").AsInteger(), ARows->FieldByName("TOPD").AsFloat(),
                                            ARows->FieldByName("BOTD").AsFloat(), ARows->FieldByName("RHO").AsFloat()));
        }
        return rows;
    }
    // Members are destroyed in reverse order, so dir stands first: the directory is removed only
    // after the connection, the sources and the dataset are gone.
    QTemporaryDir dir;
    QString file;
    TSqlConnection conn;
    TekKalvoraSourceManager sources;
    TekKvDatasetODV ds;
    kvtest::TAnswers answers;
};

TEST_F(ODVSqlite, ModelRowsOfTheExtentEqualTheFixture)
{
    std::unique_ptr<TDataSet> rows = ds.GetData(false);
    ASSERT_TRUE(rows) << answers.Texts.join('\n').toStdString();
    EXPECT_EQ(GerdaRows(rows.get()), odvfixture::ExpectedRows(""));
    // Eight positions inside the extent with X and Y; the metadata pass counted them.
    EXPECT_EQ(ds.ModelCount, 8);
    EXPECT_TRUE(ds.SupportsEdition());
    EXPECT_TRUE(ds.GetInfoString().startsWith("Models=8;")) << ds.GetInfoString().toStdString();
    // The source extent covers more than the scene: 520000 is the X of the position of model 3
    // that lies outside and is not among the eight counted above.
    EXPECT_EQ(ds.ExtentSource().MinX(), 501000);
    EXPECT_EQ(ds.ExtentSource().MaxX(), 520000);

    // Types are compared without regard to case and bound.
    ds.DataType = "skytem";
    rows = ds.GetData(false);
    ASSERT_TRUE(rows);
    EXPECT_EQ(GerdaRows(rows.get()), odvfixture::ExpectedRows("SkyTEM"));
    ds.DataType = "Walktem";
    ds.DataSubType = "x";
    rows = ds.GetData(false);
    ASSERT_TRUE(rows);
    // The expected rows are chosen by type alone, so the sub type "x" must not drop any Walktem
    // row.
    EXPECT_EQ(GerdaRows(rows.get()), odvfixture::ExpectedRows("Walktem"));
    // A type text that looks like SQL is only a value.
    ds.DataType = "' OR '1'='1";
    ds.DataSubType = "(all)";
    rows = ds.GetData(false);
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->RecordCount(), 0);
    // The default type "()" is a type too: nothing matches.
    ds.DataType = "()";
    rows = ds.GetData(false);
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->RecordCount(), 0);
    // An edition and the layer-count filters.
    ds.DataType = "(all)";
    ds.Edition = 20;
    ds.LayersMoreThanUse = true;
    ds.LayersMoreThan = 2;
    rows = ds.GetData(false);
    ASSERT_TRUE(rows);
    std::set<int> models;
    for (rows->First(); !rows->Eof(); rows->Next()) {
        models.insert(rows->FieldByName("MODEL").AsInteger());
        EXPECT_EQ(rows->FieldByName("EDITION").AsInteger(), 20);
    }
    EXPECT_EQ(models, std::set<int>({2}));
    // There is one row per layer: position 1 has 3 layers and position 2 has 4, both more than the
    // limit of 2, which makes 7 rows.
    EXPECT_EQ(rows->RecordCount(), 3 + 4) << "model 2: positions 1 and 2 (the third has no X)";
    EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join('\n').toStdString();
}

TEST_F(ODVSqlite, LineGroupsAndBounds)
{
    double maxElev = 0, minElev = 0, maxDepth = 0;
    std::unique_ptr<TekODVGroups> groups = ds.GetData_Points_Grouped(maxElev, minElev, maxDepth);
    ASSERT_TRUE(groups) << answers.Texts.join('\n').toStdString();
    // L100 and 100 give one key; a line that comes back gets _1, _2; the
    // position without X is skipped.
    EXPECT_EQ(GroupText(*groups), QStringList({"100:1,2", "200:3,4", "100_1:5,1", "300:2", "100_2:1"}));
    // Both bounds come from model 1, whose elevations are 20.5 + position + model: position 5
    // gives 26.5 and position 1 gives 22.5.
    EXPECT_DOUBLE_EQ(maxElev, 20.5 + 5 + 1);
    EXPECT_DOUBLE_EQ(minElev, 20.5 + 1 + 1);
    EXPECT_DOUBLE_EQ(maxDepth, 30.0) << "the deepest layer top";
    // A plain pointer into the list held by groups, so groups must stay alive while it is used.
    const TqmCoord *first = (*groups->Find("100"))[0];
    EXPECT_DOUBLE_EQ(first->Easting(), 501000);
    EXPECT_DOUBLE_EQ(first->Elevation(), 22.5);

    // Points: one per position, never at 0,0.
    std::unique_ptr<TqmCoords> points = ds.GetData_Points();
    ASSERT_TRUE(points);
    // The same count as the entries of the groups above: 2 + 2 + 2 + 1 + 1.
    EXPECT_EQ(points->Count(), 8);
}

TEST_F(ODVSqlite, SupplementaryLayerValues)
{
    // The switch and the parameter code go together: values of code 12 take the place of the
    // resistivities, and the list of codes at the end of this test shows what can be chosen.
    ds.IsGerdaSupModel = true;
    ds.GerdaSupLayerParam = 12;
    std::unique_ptr<TDataSet> rows = ds.GetData(true);
    ASSERT_TRUE(rows) << answers.Texts.join('\n').toStdString();
    std::set<QString> want;
    // Builds the expected rows from the ordinary ones. The text fields follow the argument order
    // of RowText, so f[0] is the model, f[5] the layer and f[8] the value. Rows of model 1 are
    // kept, and their value becomes half the layer number with two decimals, as in "1.50" for
    // layer 3.
    for (const QString &r : odvfixture::ExpectedRows("")) {
        QStringList f = r.split('|');
        if (f[0] != "1")
            continue;
        f[8] = QString::number(0.5 * f[5].toInt(), 'f', 2);
        want.insert(f.join('|'));
    }
    EXPECT_EQ(GerdaRows(rows.get(), "NUMVALUE"), want);
    // The bounds are not checked here; the variables only fill the reference parameters.
    double a = 0, b = 0, c = 0;
    std::unique_ptr<TekODVGroups> groups = ds.GetData_Points_Grouped(a, b, c);
    ASSERT_TRUE(groups);
    EXPECT_EQ(GroupText(*groups), QStringList({"1:1,2,3,4,5"})) << "grouped by model";
    QStringList codes;
    ds.GetData_GerdaSubLayers(codes);
    // Sorted so that the comparison does not rest on the order in which the codes are read.
    codes.sort();
    EXPECT_EQ(codes, QStringList({"12: Chargeability", "13: Unused code"}));
}

TEST_F(ODVSqlite, ListsAndOnePosition)
{
    std::unique_ptr<TDataSet> types = ds.GetData_Types();
    ASSERT_TRUE(types) << answers.Texts.join('\n').toStdString();
    EXPECT_EQ(types->RecordCount(), 3);
    std::unique_ptr<TDataSet> eds = ds.GetData_Editions(ds.GetExtent(), "(all)", "(all)");
    ASSERT_TRUE(eds) << answers.Texts.join('\n').toStdString();
    EXPECT_EQ(eds->RecordCount(), 2);
    // Only model 3's position outside lies east of X 510001: an extent around
    // it finds edition 10 only.
    eds = ds.GetData_Editions(TqmExtent(519999.5, 520000.5, 6204999.5, 6205000.5), "walktem", "(all)");
    ASSERT_TRUE(eds);
    // The type was given as "walktem", so this list ignores case in the same way as the model
    // read.
    ASSERT_EQ(eds->RecordCount(), 1);
    EXPECT_EQ(eds->FieldByName("EDITION").AsInteger(), 10);
    std::unique_ptr<TDataSet> ext = ds.GetData_Extented_Editions(TqmExtent(0, 1, 0, 1));
    ASSERT_TRUE(ext) << answers.Texts.join('\n').toStdString();
    // An extent of 0 to 1 holds no position, yet both editions come back, each with its own
    // bounds.
    ASSERT_EQ(ext->RecordCount(), 2) << "whatever the extent";
    EXPECT_EQ(ext->FieldByName("IDENT").AsString(), "Ed ten");
    EXPECT_DOUBLE_EQ(ext->FieldByName("MaxX").AsFloat(), 520000);

    std::unique_ptr<TDataSet> layers = ds.GetData_Layers(1, 2);
    ASSERT_TRUE(layers) << answers.Texts.join('\n').toStdString();
    EXPECT_EQ(layers->RecordCount(), 4);
    layers = ds.GetData_Layers(1, 0);
    ASSERT_TRUE(layers);
    // Position 0 stands for the whole model. The terms are the layer counts of positions 1 to 5;
    // the second one, 4, is what the read of position 2 alone returned.
    EXPECT_EQ(layers->RecordCount(), 3 + 4 + 2 + 3 + 4) << "every position of model 1";
    std::unique_ptr<TDataSet> data = ds.GetData_Data(1, 0);
    ASSERT_TRUE(data) << answers.Texts.join('\n').toStdString();
    EXPECT_EQ(data->RecordCount(), 6);
    EXPECT_TRUE(ds.HasGerdaDataSupport());
    std::unique_ptr<TDataSet> units = ds.GetData_Units(1, 2);
    ASSERT_TRUE(units) << answers.Texts.join('\n').toStdString();
    EXPECT_EQ(units->RecordCount(), 1);
    EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join('\n').toStdString();
}

TEST_F(ODVSqlite, LayerTableRowsAndGroups)
{
    UseLayerTable();
    std::unique_ptr<TDataSet> rows = ds.GetData(false);
    ASSERT_TRUE(rows) << answers.Texts.join('\n').toStdString();
    // The same expectation as for the GERDA read: laytab holds the same positions under other
    // column names.
    EXPECT_EQ(TableRows(rows.get()), odvfixture::ExpectedRows(""));
    EXPECT_EQ(ds.ModelCount, 8);

    // The rows come ordered by line text, then key: L100 meets 100 again.
    double maxElev = 0, minElev = 0, maxDepth = 0;
    // Sorting by line text changes the groups of the GERDA read. 105 has a text that sorts before
    // 200 and stands alone in 100. 101, 102 and 301 have the text L100, which sorts after 300, so
    // their key 100 comes back as 100_1. 201 has yet another text that sorts later and reduces to
    // 100, so it joins them.
    std::unique_ptr<TekODVGroups> groups = ds.GetData_Points_Grouped(maxElev, minElev, maxDepth);
    ASSERT_TRUE(groups) << answers.Texts.join('\n').toStdString();
    EXPECT_EQ(GroupText(*groups), QStringList({"100:105", "200:103,104", "300:202", "100_1:101,102,301,201"}));
    // The GERDA read gives 30.0 for the same positions, since it takes layer tops; the bound
    // depends on the kind of source.
    EXPECT_DOUBLE_EQ(maxDepth, 50.0) << "the deepest layer bottom";

    // This overload takes the text of the line column, not the reduced key. That is why L100 below
    // finds 101, 102 and 301 but neither 105 nor 201, although the grouping puts all five under
    // the key 100.
    std::unique_ptr<TqmCoords> one = ds.GetData_Points_Grouped(QStringLiteral("200"));
    ASSERT_TRUE(one);
    ASSERT_EQ(one->Count(), 2);
    EXPECT_DOUBLE_EQ((*one)[0]->Value(), 103);
    EXPECT_DOUBLE_EQ((*one)[1]->Value(), 104);
    one = ds.GetData_Points_Grouped(QStringLiteral("L100"));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->Count(), 3) << "101, 102 and 301";
    // A name that looks like SQL is only a value.
    one = ds.GetData_Points_Grouped(QStringLiteral("200' OR '1'='1"));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->Count(), 0);

    // Every second model (by key).
    ds.LoadEvery = 2;
    rows = ds.GetData(false);
    ASSERT_TRUE(rows);
    std::set<int> keys;
    for (rows->First(); !rows->Eof(); rows->Next())
        keys.insert(rows->FieldByName("FID").AsInteger());
    // The expected keys are the ones LoadEvery divides, not every second row: 201 is the sixth of
    // the eight keys in order and is still left out, while 202 is kept.
    EXPECT_EQ(keys, std::set<int>({102, 104, 202}));
    // Must hold before the next step, which expects its own message to be the first and only one.
    EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join('\n').toStdString();

    // Without a line column: the message and nothing.
    ds.FieldInfoLayers()->FieldNameGroupKey.clear();
    EXPECT_EQ(ds.GetData_Points_Grouped(maxElev, minElev, maxDepth), nullptr);
    ASSERT_EQ(answers.Texts.size(), 1);
    EXPECT_EQ(answers.Texts[0], "Profiles cannot be added since no line information column was selected during "
                                "import.");
}

TEST_F(ODVSqlite, CraftedProjectNamesAreRefusedAndNothingChanges)
{
    // Taken once, before any crafted read, and compared after each of them, so a change made by
    // one case would still show in the cases after it.
    const QString before = odvfixture::Fingerprint(conn.Database());
    struct Case
    {
        // Name labels the case in failure output; Craft changes one setting of a dataset that is
        // otherwise mapped like the one in LayerTableRowsAndGroups.
        const char *Name;
        std::function<void(TekKvDatasetODV &)> Craft;
    };
    const Case cases[] = {
        {"column", [](TekKvDatasetODV &d) { d.FieldInfoLayers()->FieldNameXPosition = "x; DROP TABLE MODEL"; }},
        {"group column",
         [](TekKvDatasetODV &d) { d.FieldInfoLayers()->FieldNameGroupKey = "line]; DROP TABLE MODEL; --"; }},
        {"table", [](TekKvDatasetODV &d) { d.SourceInfoLayers()->TableName = "laytab; DROP TABLE MODEL"; }},
        {"condition", [](TekKvDatasetODV &d) { d.SQLWhere = "\"1=1; DROP TABLE MODEL\""; }},
    };
    for (const Case &c : cases) {
        // A new dataset for each case, so a changed name does not carry over into the next one.
        // UseLayerTable fills ds, and the two Assign calls copy its table reference and column map
        // before Craft runs.
        TekKvDatasetODV crafted;
        crafted.SetDatasetName("Crafted");
        ds.SetSourceName("Tables");
        crafted.SetSourceName("Tables");
        UseLayerTable();
        crafted.SourceInfoLayers()->Assign(ds.SourceInfoLayers());
        crafted.FieldInfoLayers()->Assign(ds.FieldInfoLayers());
        c.Craft(crafted);
        // Cleared each time because the check below looks at the first message, which has to
        // belong to this case.
        answers.Texts.clear();
        EXPECT_EQ(crafted.GetData(false), nullptr) << c.Name;
        ASSERT_FALSE(answers.Texts.isEmpty()) << c.Name;
        EXPECT_TRUE(answers.Texts.first().startsWith("Error reading dataset: Crafted")) << c.Name;
        EXPECT_EQ(odvfixture::Fingerprint(conn.Database()), before) << c.Name;
    }
    // The GERDA read refuses the condition text too (as a download failure).
    ds.SetSourceName("Gerda");
    ds.SQLWhere = "\"1=1; DELETE FROM MODEL\"";
    answers.Texts.clear();
    EXPECT_EQ(ds.GetData(false), nullptr);
    ASSERT_FALSE(answers.Texts.isEmpty());
    // ds still has the map from UseLayerTable. Changing the source name alone brings back the
    // GERDA read, which reports a failure in other words than the layer table read.
    EXPECT_TRUE(answers.Texts.first().contains("Nimbora ODV download failed")) << answers.Texts.first().toStdString();
    EXPECT_EQ(odvfixture::Fingerprint(conn.Database()), before);
}

TEST_F(ODVSqlite, ProjectRoundTripAndClassName)
{
    // The values set from here on differ from the defaults checked further down, such as 12
    // against 10 for LayersLessThan, so a setting lost on the way through the XML shows up.
    UseLayerTable();
    ds.DataType = "SkyTEM";
    ds.Edition = 7;
    ds.EditionIDs = {3, 4};
    ds.MultiEditionImport = true;
    ds.LayersLessThan = 12;
    ds.LayersLessThanUse = true;
    ds.SQLWhere = "\"ELEV > 1\"";
    ds.LoadEvery = 3;
    ds.IsGerdaSupModel = true;
    ds.GerdaSupLayerParam = 12;
    ds.RawDataSourceInfo()->SourceName = "raw.xyz";
    ds.LayerColumnInfo()->NoLayers = 2;
    ds.LayerColumnInfo()->SetColLayerTopArray({4, 6});
    ds.LayerColumnInfo()->SetColLayerValueArray({5, 7});
    QDomDocument doc;
    QDomElement root = doc.createElement("Dataset");
    doc.appendChild(root);
    ds.SaveXML(doc, root);
    // These element names are the project format, some with a leading F and some without. Renaming
    // a member must not rename its element, or saved projects would no longer match.
    for (const char *key : {"DataType", "DataSubType", "Edition", "FEditionIDs", "FMultiEditionImport",
                            "LayersMoreThan", "LayersLessThanUse", "SQLWhere", "ModelCount", "SupportsEdition",
                            "FLoadEvery", "FIsGerdaSupModel", "FGerdaSupLayerParam", "SourceInfoLayers",
                            "RawDataSourceInfo", "FieldNameInfo_Layers", "FieldColInfo_Layers", "FieldColInfo_Data"})
        EXPECT_FALSE(root.firstChildElement(key).isNull()) << key;

    // The classes have to be registered first, as the manager makes the dataset from its type
    // alone.
    RegisterBoreholeDatasetClasses();
    std::unique_ptr<TekKvDataset> made = TekKalvoraDatasetManager::CreateNewDataset(TekKvDatasetType::dstODV);
    ASSERT_TRUE(made) << "the class is registered";
    auto *r = dynamic_cast<TekKvDatasetODV *>(made.get());
    ASSERT_TRUE(r);
    // The defaults are checked before LoadXML, which proves that the values seen afterwards come
    // from the document.
    EXPECT_EQ(r->DataType, "()");
    EXPECT_EQ(r->LayersLessThan, 10);
    // Reads the same element that SaveXML filled, with no text written or parsed in between.
    r->LoadXML(doc, root, '.');
    EXPECT_EQ(r->DataType, "SkyTEM");
    EXPECT_EQ(r->Edition, 7);
    EXPECT_EQ(r->EditionIDs, TArrayOfInteger({3, 4}));
    EXPECT_TRUE(r->MultiEditionImport);
    EXPECT_EQ(r->LayersLessThan, 12);
    EXPECT_EQ(r->SQLWhere, "\"ELEV > 1\"");
    EXPECT_EQ(r->LoadEvery, 3);
    EXPECT_TRUE(r->IsGerdaSupModel);
    EXPECT_EQ(r->GerdaSupLayerParam, 12);
    EXPECT_EQ(r->FieldInfoLayers()->FieldNameGroupKey, "line");
    EXPECT_TRUE(r->UseLayerFieldInfo);
    EXPECT_EQ(r->LayerColumnInfo()->ColLayerValueArray(), TArrayOfInteger({5, 7}));
    EXPECT_EQ(r->RawDataSourceInfo()->SourceName, "raw.xyz");

    // Assign leaves maps, layer reference, LoadEvery and supplementary settings.
    TekKvDatasetODV target;
    target.LoadEvery = 9;
    // r has LoadEvery 3 and the supplementary switch on, while target has 9 and off, so the checks
    // below can tell a copied value from one that was left alone.
    target.Assign(r);
    EXPECT_EQ(target.DataType, "SkyTEM");
    EXPECT_EQ(target.EditionIDs, TArrayOfInteger({3, 4}));
    EXPECT_EQ(target.LoadEvery, 9);
    EXPECT_FALSE(target.IsGerdaSupModel);
    EXPECT_TRUE(target.FieldInfoLayers()->FieldNameGroupKey.isEmpty());
    EXPECT_EQ(target.RawDataSourceInfo()->SourceName, "raw.xyz");
}

// A GeoSoft layer file with line records and its raw-data file.
TEST(ODVGeoSoft, LayerFileRawDataAndPreviews)
{
    // No fixture here, so the test sets the shared extent and manager itself and clears both at
    // its end. The half units keep the models off the border; the one at X 9000 is clearly
    // outside.
    ProjectSettings()->SceneExtent() = TqmExtent(900.5, 1200.5, 1900.5, 2200.5);
    TekKalvoraSourceManager sources;
    SetKalvoraSourceManager(&sources);
    kvtest::TAnswers answers;
    QTemporaryDir dir;
    kvtest::writeFile(dir.filePath("layers.xyz"), "/ FID UTMX UTMY ELEV T1 R1 T2 R2\n/==\nLine 100\n"
                                                  "1 1000 2000 30 0 10 5 20\n2 1050 2000 31 0 11 6 21\n"
                                                  "Line 200\n3 1100 2100 32 0 12 7 22\n4 9000 2100 32 0 12 9 22\n");
    kvtest::writeFile(dir.filePath("raw.xyz"), "/ FID UTMX UTMY G1 G2\n/==\n1 1000 2000 0.5 0.25\n"
                                               "1 1003 2001 0.6 0.3\n2 1050 2000 0.7 0.1\n");
    for (const auto &[name, f, sub] : {std::tuple{"layers.xyz", "layers.xyz", TekKvSourceSubType::sstGeoSoft_ODVLayers},
                                       std::tuple{"raw.xyz", "raw.xyz", TekKvSourceSubType::sstGeoSoft_RawData}}) {
        auto g = std::make_unique<TekKvSourceGeoSoft>();
        g->SetSourceName(name);
        g->SetSourceSubType(sub);
        g->SetSource(dir.filePath(f));
        sources.Add(std::move(g));
    }
    auto *layers = dynamic_cast<TekKvSourceGeoSoft *>(sources.GetSource_Name("layers.xyz"));
    // Opened before the columns are mapped, since the header list that the column numbers refer to
    // is taken from the open source.
    layers->SetOpen(true);
    ASSERT_TRUE(layers->GetOpen()) << answers.Texts.join('\n').toStdString();
    TekKvDatasetODV ds;
    ds.SetDatasetName("TEM");
    ds.SetSourceName("layers.xyz");
    // Selects the map by column number in LayerColumnInfo instead of the map by field name that
    // UseLayerTable fills.
    ds.UseLayerFieldInfo = false;
    // This is the full path of the file, not the name raw.xyz under which the source was added.
    ds.RawDataSourceInfo()->SourceName = dir.filePath("raw.xyz");
    auto &K = *ds.LayerColumnInfo();
    // The source puts MODEL_INDEX and LINE in front and adds an underscore to the file's own
    // names, so the eight columns of the file become ten. A map that counted the file's columns
    // would be off by two.
    K.HeaderSL = layers->HeaderSL();
    ASSERT_EQ(K.HeaderSL,
              QStringList({"MODEL_INDEX", "LINE", "FID_", "UTMX_", "UTMY_", "ELEV_", "T1_", "R1_", "T2_", "R2_"}));
    // Column numbers are zero-based positions in HeaderSL: 5 is ELEV_. The two arrays need one
    // entry per layer, matching NoLayers: tops from 6 and 8 (T1_, T2_), values from 7 and 9 (R1_,
    // R2_).
    K.ColIndexKey = 0;
    K.ColGroupKey = 1;
    K.ColModelKey = 2;
    K.ColXPosition = 3;
    K.ColYPosition = 4;
    K.ColElevation = 5;
    K.NoLayers = 2;
    K.SetColLayerTopArray({6, 8});
    K.SetColLayerValueArray({7, 9});
    std::unique_ptr<TDataSet> rows = ds.GetData(false);
    ASSERT_TRUE(rows) << answers.Texts.join('\n').toStdString();
    // One row per model here, with the layers side by side in columns, whereas the database reads
    // return one row per layer.
    EXPECT_EQ(rows->RecordCount(), 3) << "the fourth model lies outside";
    EXPECT_EQ(ds.ModelCount, 3);
    double maxElev = 0, minElev = 0, maxDepth = 0;
    std::unique_ptr<TekODVGroups> groups = ds.GetData_Points_Grouped(maxElev, minElev, maxDepth);
    ASSERT_TRUE(groups) << answers.Texts.join('\n').toStdString();
    EXPECT_EQ(GroupText(*groups), QStringList({"100:1,2", "200:3"}));
    // The T2 values of the models inside are 5, 6 and 7. The 9 of the fourth model does not count,
    // as it lies outside the extent.
    EXPECT_DOUBLE_EQ(maxDepth, 7) << "the deepest top of the last layer";
    EXPECT_DOUBLE_EQ(maxElev, 32);
    EXPECT_DOUBLE_EQ(minElev, 30);

    // The raw data within 5 m of model 0's position.
    std::unique_ptr<TDataSet> data = ds.GetData_Data_GeoSoft(0);
    ASSERT_TRUE(data) << answers.Texts.join('\n').toStdString();
    // Model 0 is the first record, at 1000, 2000, because the index counts from zero. The raw
    // records lie 0 m, about 3.2 m (3 and 1 m off) and 50 m away, so two remain.
    EXPECT_EQ(data->RecordCount(), 2);
    std::unique_ptr<TDataSet> preview = ds.GetData_PreviewGeoSoftModels(&K);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->RecordCount(), 4) << "no extent in the column dialog's preview";
    TekKvDatasetODVDataColumnInfo D;
    // The raw file has no line records, so its header list has no LINE entry and the file's own
    // columns start at 1 instead of 2.
    D.HeaderSL = {"MODEL_INDEX", "FID_", "UTMX_", "UTMY_", "G1_", "G2_"};
    preview = ds.GetData_PreviewGeoSoftData(&D, sources.GetSource_Name("raw.xyz"));
    ASSERT_TRUE(preview) << answers.Texts.join('\n').toStdString();
    EXPECT_EQ(preview->RecordCount(), 3);
    EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join('\n').toStdString();

    // A header name that is not a plain name never reaches a statement.
    K.HeaderSL[3] = "UTMX_] FROM Table1; --";
    // K refers to the dataset's own column info, and entry 3 is the one ColXPosition points to, so
    // this read meets the changed name.
    EXPECT_EQ(ds.GetData(false), nullptr);
    ASSERT_FALSE(answers.Texts.isEmpty());
    // sources is a local object, so the shared pointer to it is cleared before it goes out of
    // scope.
    SetKalvoraSourceManager(nullptr);
    ResetProjectSettings();
}

TEST(ODVPortalAnswer, GroupsAndNullBounds)
{
    // Starts at 1, a value that none of the checks expects, so an output the call does not set
    // would be noticed.
    double maxElev = 1, minElev = 1, maxDepth = 1;
    const QString json = R"({"result": {"count": 4, "maxElev": null, "minElev": "", "maxBtm": null, "maxTop": null,
        "mdls": [{"lName": "L100", "x": 1, "y": 2}, {"lName": "100", "x": 3, "y": 4},
                 {"lName": "L200", "x": 5, "y": 6}, {"lName": "Line 10-0", "x": 7, "y": 8}]}})";
    std::unique_ptr<TekODVGroups> g =
        TekKvDatasetODV::GetData_Points_Grouped_From_JSon(json, maxElev, minElev, maxDepth);
    ASSERT_TRUE(g);
    // Fallbacks for missing bounds: null gives 0 for the highest elevation, an empty text gives
    // -100 for the lowest, and with neither a bottom nor a top the depth becomes 100.
    EXPECT_DOUBLE_EQ(maxElev, 0);
    EXPECT_DOUBLE_EQ(minElev, -100);
    EXPECT_DOUBLE_EQ(maxDepth, 100);
    EXPECT_EQ(g->Keys, QStringList({"100", "200"}));
    EXPECT_EQ(g->Find("100")->Count(), 3);
    const QString bounds = R"({"result": {"count": 0, "maxElev": "55.5", "minElev": -3, "maxBtm": null,
        "maxTop": 120, "mdls": []}})";
    // Numbers are accepted as text too ("55.5"), and maxTop supplies the depth when maxBtm is
    // null. The variables still hold 0, -100 and 100 from the first call, so old values cannot
    // pass for new ones.
    g = TekKvDatasetODV::GetData_Points_Grouped_From_JSon(bounds, maxElev, minElev, maxDepth);
    EXPECT_DOUBLE_EQ(maxElev, 55.5);
    EXPECT_DOUBLE_EQ(minElev, -3);
    EXPECT_DOUBLE_EQ(maxDepth, 120);
    // This answer announces one model but lists none, and it ends in an exception rather than an
    // empty result.
    EXPECT_THROW(TekKvDatasetODV::GetData_Points_Grouped_From_JSon(R"({"result": {"count": 1, "maxElev": null,
        "minElev": null, "maxBtm": 5, "mdls": []}})",
                                                                   maxElev, minElev, maxDepth),
                 EConvertError);
}

// A point count that is no whole number is refused before it is made an
// integer.
TEST(ODVPortalAnswer, CountsThatAreNoWholeNumberAreRefused)
{
    double maxElev = 1, minElev = 1, maxDepth = 1;
    // Converting a floating-point value that does not fit an int is undefined in C++, so the range
    // matters as well as the fraction: 3e9 is whole but above 2147483647, the largest 32-bit int.
    // The quoted 1e300 covers a count sent as text.
    for (const char *count : {"1e300", "-1e300", "-1", "0.5", "\"1e300\"", "3e9"}) {
        const QString json = QStringLiteral(R"({"result": {"count": %1, "maxElev": null, "minElev": null,)"
                                            R"( "maxBtm": 5, "mdls": [{"lName": "L1", "x": 1, "y": 2}]}})")
                                 .arg(QLatin1String(count));
        EXPECT_THROW(TekKvDatasetODV::GetData_Points_Grouped_From_JSon(json, maxElev, minElev, maxDepth), EConvertError)
            << count;
    }
}

TEST(ODVLineKeys, DigitsTextAndLongNumbers)
{
    const std::pair<const char *, const char *> cases[] = {
        {"L100", "100"},
        {"100", "100"},
        {"Line 10-0", "100"},
        {"007", "7"},
        {"A1", "1"},
        {"North", "North"},
        {" East ", "East"},
        {"99999999999", "99999999999"},
        {"123456789012345678901234", "123456789012345678901234"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(TekKvDatasetODV::LineKey(in), out) << in;
}

} // namespace odvreadtest
