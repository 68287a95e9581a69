// The model database reader on an SQLite model database: the listings, the
// next ID by MAX(), and one band of a grid with its cells on the nodes.
#include "SourceFilesFixture.h"
#include "kvModelDB.h"
#include "qmGrid.h"

using kvtest::SourceFilesTest;

namespace {

class ModelDB : public SourceFilesTest
{
protected:
    void SetUp() override
    {
        SourceFilesTest::SetUp();
        FConn.SetDatabaseName(path("model.sqlite"));
        FConn.Open();
        for (const char *sql : {
                 "CREATE TABLE MODEL (MODELID INTEGER, MODELNAME TEXT)",
                 "INSERT INTO MODEL VALUES (1, 'Alpha'), (2, NULL), (3, 'Gamma')",
                 "CREATE TABLE LAYER (MODELID INTEGER, LAYERTYPECODE INTEGER)",
                 "INSERT INTO LAYER VALUES (1, 10), (1, 20), (3, 30), (3, NULL)",
                 "CREATE TABLE LAYERTYPE_LIST (LAYERTYPECODE INTEGER, SHORTTEXT TEXT)",
                 "INSERT INTO LAYERTYPE_LIST VALUES (10, 'Sand'), (20, NULL)",
                 "CREATE TABLE MODEL_GRID (MODELID INTEGER, GRIDID INTEGER)",
                 "INSERT INTO MODEL_GRID VALUES (1, 7), (1, 8)",
                 "CREATE TABLE GRID (GRIDID INTEGER, DESCRIPTION TEXT)",
                 "INSERT INTO GRID VALUES (7, 'Top'), (8, 'Base')",
                 "CREATE TABLE LAYERPARAMETER (GRIDID INTEGER, LAYERTYPECODE INTEGER)",
                 "INSERT INTO LAYERPARAMETER VALUES (7, 10), (7, 20), (8, 30)",
                 "CREATE TABLE GRIDBAND (GRIDID INTEGER, GRIDBANDNO INTEGER, DESCRIPTION TEXT)",
                 "INSERT INTO GRIDBAND VALUES (7, 1, 'Band one'), (7, 2, NULL)",
                 "CREATE TABLE GRID2DREG (GRIDID INTEGER, NROWS INTEGER, NCOLS INTEGER, XLOWLEFT REAL, YLOWLEFT "
                 "REAL, XSIZE REAL, YSIZE REAL)",
                 "INSERT INTO GRID2DREG VALUES (7, 2, 3, 1000, 2000, 100, 100)",
                 "CREATE TABLE CELLVALUE (GRIDID INTEGER, GRIDBANDNO INTEGER, CELLNO INTEGER, FLOATVAL REAL)",
                 "INSERT INTO CELLVALUE VALUES (7, 1, 1, 1.5), (7, 1, 3, 3.5), (7, 1, 4, 4.5), (7, 1, 6, 6.5), "
                 "(7, 1, 7, 99), (7, 1, 9, 99), (7, 2, 2, 22)",
                 "CREATE TABLE MODEL_DIGIMODEL (MODELID INTEGER, DIGIMODELID INTEGER)",
                 "INSERT INTO MODEL_DIGIMODEL VALUES (1, 50), (1, 51)",
                 "CREATE TABLE DIGIMODEL (DIGIMODELID INTEGER, DESCRIPTION TEXT)",
                 "INSERT INTO DIGIMODEL VALUES (50, 'Digi top'), (51, 'Digi base')",
                 "CREATE TABLE DIGIMODEL_GRID (DIGIMODELID INTEGER, GRIDID INTEGER)",
                 "INSERT INTO DIGIMODEL_GRID VALUES (50, 7), (51, 8)",
                 "CREATE TABLE MODEL_PROFILEGROUP (MODELID INTEGER, PROFILEGROUPID INTEGER)",
                 "INSERT INTO MODEL_PROFILEGROUP VALUES (1, 5)",
                 "CREATE TABLE PROFILEGROUP (PROFILEGROUPID INTEGER, NAME TEXT)",
                 "INSERT INTO PROFILEGROUP VALUES (5, 'North')",
                 "CREATE TABLE PROFILE (PROFILEID INTEGER, PROFILEGROUPID INTEGER, NAME TEXT)",
                 "INSERT INTO PROFILE VALUES (60, 5, 'P1'), (61, 5, 'P2')",
                 "CREATE TABLE NUMBERS (ID INTEGER)",
                 "INSERT INTO NUMBERS VALUES (3), (NULL), (12)",
                 "CREATE TABLE NEGATIVE (ID INTEGER)",
                 "INSERT INTO NEGATIVE VALUES (-4), (0)",
                 "CREATE TABLE EMPTY (ID INTEGER)",
             })
            FConn.ExecSQL(sql);
    }
    static TekModelDBIDs codes(std::initializer_list<int> ACodes)
    {
        TekModelDBIDs l;
        for (int c : ACodes)
            l.AddNew(c, {});
        return l;
    }
    TSqlConnection FConn;
};

} // namespace

TEST_F(ModelDB, Listings)
{
    struct Case
    {
        const char *what;
        std::function<void(TModelDBQuery, TekModelDBIDs &)> run;
        QStringList expected;
    };
    const Case cases[] = {
        {"models",
         [](TModelDBQuery q, TekModelDBIDs &l) { ModelDBGetModels(std::move(q), l); },
         {"1, Alpha", "2", "3, Gamma"}},
        {"models of codes",
         [](TModelDBQuery q, TekModelDBIDs &l) {
             ModelDBGetModelsWithLayerTypes(std::move(q), l, codes({10, 30}));
         },
         {"1, Alpha", "3, Gamma"}},
        {"grids",
         [](TModelDBQuery q, TekModelDBIDs &l) { ModelDBGetGrids(std::move(q), l, 1); },
         {"7, Top", "8, Base"}},
        {"no grids", [](TModelDBQuery q, TekModelDBIDs &l) { ModelDBGetGrids(std::move(q), l, 3); }, {}},
        {"grids of codes",
         [](TModelDBQuery q, TekModelDBIDs &l) {
             ModelDBGetGridsWithLayerTypes(std::move(q), l, 1, codes({10, 20}));
         },
         {"7, Top"}},
        {"bands",
         [](TModelDBQuery q, TekModelDBIDs &l) { ModelDBGetGridBands(std::move(q), l, 7); },
         {"1, Band one", "2"}},
        {"digi models",
         [](TModelDBQuery q, TekModelDBIDs &l) { ModelDBGetDigiModels(std::move(q), l, 1); },
         {"50, Digi top", "51, Digi base"}},
        {"digi models of codes",
         [](TModelDBQuery q, TekModelDBIDs &l) { ModelDBGetDigiModelsWithLayerTypes(std::move(q), l, 1, codes({30})); },
         {"51, Digi base"}},
        {"profile groups",
         [](TModelDBQuery q, TekModelDBIDs &l) { ModelDBGetProfileGroups(std::move(q), l, 1); },
         {"5, North"}},
        {"profiles",
         [](TModelDBQuery q, TekModelDBIDs &l) { ModelDBGetProfiles(std::move(q), l, 5); },
         {"60, P1", "61, P2"}},
        {"layer types",
         [](TModelDBQuery q, TekModelDBIDs &l) { ModelDBGetLayerTypes(std::move(q), l); },
         {"10, Sand", "20", "30"}},
    };
    for (const Case &c : cases) {
        TekModelDBIDs ids;
        ids.AddNew(999, "stale");
        bool freed = false;
        auto q = FConn.NewQuery();
        q->OnDestroy = [&] { freed = true; };
        c.run(std::move(q), ids);
        QStringList got = ids.DisplayTexts();
        if (QString(c.what) == "layer types" || QString(c.what) == "models of codes")
            got.sort();
        EXPECT_EQ(got, c.expected) << c.what;
        EXPECT_TRUE(freed) << c.what;
    }
    // A digitised-model search without grids leaves the list as it was.
    TekModelDBIDs kept;
    kept.AddNew(1, "kept");
    ModelDBGetDigiModelsWithLayerTypes(FConn.NewQuery(), kept, 1, codes({77}));
    EXPECT_EQ(kept.DisplayTexts(), QStringList{"1, kept"});
    // Errors reach the caller and the query is freed all the same.
    bool freed = false;
    auto q = FConn.NewQuery();
    q->OnDestroy = [&] { freed = true; };
    TekModelDBIDs ids;
    FConn.ExecSQL("DROP TABLE PROFILE");
    EXPECT_THROW(ModelDBGetProfiles(std::move(q), ids, 5), kv::EKvError);
    EXPECT_TRUE(freed);
    EXPECT_EQ(ids.IndexOfID(60), -1);
}

TEST_F(ModelDB, ManyGridsAndDescriptions)
{
    FConn.StartTransaction();
    for (int g = 100; g < 250; ++g) {
        FConn.ExecSQL("INSERT INTO MODEL_GRID VALUES (2, :g)", {{"g", g}});
        FConn.ExecSQL("INSERT INTO LAYERPARAMETER VALUES (:g, 40)", {{"g", g}});
    }
    FConn.Commit();
    auto q = FConn.NewQuery();
    std::vector<int> grids;
    ASSERT_TRUE(ModelDBGetGridIDsWithLayerTypes(*q, codes({40}), grids, 2));
    EXPECT_EQ(grids.size(), 150u);
    q->Close();
    std::vector<int> digi;
    EXPECT_TRUE(ModelDBGetDigiModelIDsOfGrids(*q, 1, {7, 8}, digi));
    EXPECT_EQ(digi.size(), 2u);
    q->Close();
    QString desc;
    EXPECT_TRUE(ModelDBGetDigiModelGridDescription(*q, 50, desc, 1));
    EXPECT_EQ(desc, "Top");
    q->Close();
    EXPECT_FALSE(ModelDBGetDigiModelGridDescription(*q, 99, desc, 1));
}

TEST_F(ModelDB, NextID)
{
    const std::pair<const char *, int> cases[] = {{"NUMBERS", 13}, {"EMPTY", 1}, {"NEGATIVE", 1}};
    for (const auto &[table, next] : cases) {
        auto q = FConn.NewQuery();
        EXPECT_EQ(ModelDBGetNextID(*q, table, "ID"), next) << table;
        EXPECT_TRUE(q->SQL().join(' ').contains("MAX(")) << table;
    }
    // Names reach the SQL quoted.
    auto q = FConn.NewQuery();
    EXPECT_THROW(ModelDBGetNextID(*q, "NUMBERS; DROP TABLE MODEL", "ID"), kv::EKvError);
    EXPECT_FALSE(FConn.FindTableName("MODEL").isEmpty());
}

TEST_F(ModelDB, ReadGridPlacesCellsOnNodesAndReportsBadCellsOnce)
{
    kvtest::TAnswers answers;
    auto grid = ModelDBReadGrid(FConn.NewQuery(), 1, 7, 1, TGridValueType::gvtDouble);
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->NumNodesX(), 3);
    EXPECT_EQ(grid->NumNodesY(), 2);
    EXPECT_DOUBLE_EQ(grid->MinX(), 1000);
    EXPECT_DOUBLE_EQ(grid->MinY(), 2000);
    EXPECT_DOUBLE_EQ(grid->MaxX(), 1200);
    EXPECT_DOUBLE_EQ(grid->MaxY(), 2100);
    EXPECT_DOUBLE_EQ(grid->GetValueAt(1000, 2000), 1.5);
    EXPECT_DOUBLE_EQ(grid->GetValueAt(1200, 2000), 3.5);
    EXPECT_DOUBLE_EQ(grid->GetValueAt(1000, 2100), 4.5);
    EXPECT_DOUBLE_EQ(grid->GetValueAt(1200, 2100), 6.5);
    EXPECT_TRUE(grid->NodeIsBlank(1, 0)); // no CELLVALUE row
    // One message for both cells outside the grid.
    ASSERT_EQ(answers.Texts.size(), 1);
    EXPECT_EQ(answers.Texts[0], "Grid index error: X=0 Y=2\nGrid index error: X=2 Y=2");

    auto single = ModelDBReadGrid(FConn.NewQuery(), 1, 7, 2, TGridValueType::gvtSingle);
    EXPECT_DOUBLE_EQ(single->GetValue(1, 0), 22);
    EXPECT_EQ(answers.Texts.size(), 1);
    // A grid without geometry is an error.
    EXPECT_THROW(ModelDBReadGrid(FConn.NewQuery(), 1, 8, 1, TGridValueType::gvtDouble), kv::EKvError);
}
