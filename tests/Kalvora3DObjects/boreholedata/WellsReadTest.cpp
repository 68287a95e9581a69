// Wells read from the borehole fixture in SQLite through an Access-type
// source (the Access text runs through the rewriter): the layer rows of an
// extent equal what the fixture's rows give (a well without layers once,
// with XXX), wells without X/Y are no points, well counts and rock symbols,
// screens, water levels and the water-level theme with its date range; and
// column maps, tables and conditions from a crafted project that are refused
// before any statement runs, leaving the database as it was.
#include "WellsFixture.h"
#include "WellsReadCommon.h"

#include "kvDatasetWells.h"
#include "kvKalvoraSettings.h"
#include "kvSourceADO.h"
#include "kvSqlConnection.h"
#include "qmTypes.h"

#include "TestAnswers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace wellstest;

// Each test gets its own SQLite file and two sources on it: "Jupiter", where the dataset knows the
// table and column names itself, and "Tables", where UseColumnMap has to name them.
class WellsSqlite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The limits have decimals on purpose, so that a read which does not widen them to whole
        // numbers can lose wells at the edge.
        ProjectSettings()->SceneExtent() = TqmExtent(ExtentMinX, ExtentMaxX, ExtentMinY, ExtentMaxY);
        file = dir.filePath("wells.sqlite");
        {
            // This connection stays open through the test, because the fingerprints are later
            // taken over it while the sources are given the file by path.
            conn.SetDatabaseName(file);
            conn.Open();
            QString err;
            ASSERT_TRUE(wellsfixture::Load(conn.Database(), wellsfixture::Engine::SQLite, &err)) << err.toStdString();
        }
        SetKalvoraSourceManager(&sources);
        for (const auto &[name, sub] : {std::pair{"Jupiter", TekKvSourceSubType::sstAccessJupiter},
                                        std::pair{"Tables", TekKvSourceSubType::sstAccess}}) {
            auto access = std::make_unique<TekKvSourceAccess>();
            access->SetSourceName(name);
            access->SetSourceSubType(sub);
            access->SetSource(file);
            sources.Add(std::move(access));
        }
        ds.SetDatasetName("Wells");
        ds.SetSourceName("Jupiter");
    }
    void TearDown() override
    {
        // The global pointer refers to a member of this fixture, so it is cleared before that
        // member is destroyed.
        SetKalvoraSourceManager(nullptr);
        ResetProjectSettings();
    }
    // A column-map dataset on the tables source.
    void UseColumnMap()
    {
        ds.SetSourceName("Tables");
        ds.SourceInfoLayers()->SourceName = "Tables";
        ds.SourceInfoLayers()->TableName = "borehole";
        auto &L = *ds.FieldInfoLayers();
        L.FieldNameWellKey = "boreholeno";
        L.FieldNameXPosition = "xutm";
        L.FieldNameYPosition = "yutm";
        L.FieldNameElevation = "elevation";
        // The borehole table has no layer columns, so elevation stands in as layer top and purpose
        // as rock symbol. The bottom stays unmapped, which ColumnMapReadsCheckedNames counts on.
        L.FieldNameLayerTop = "elevation";
        L.FieldNameRockSymbol = "purpose";
    }
    // Members are destroyed in reverse order, so the connection, declared after the folder, goes
    // before the folder is removed.
    QTemporaryDir dir;
    QString file;
    TSqlConnection conn;
    TekKalvoraSourceManager sources;
    TekKvDatasetWells ds;
    kvtest::TAnswers answers;
};

TEST_F(WellsSqlite, LayerRowsOfTheExtentEqualTheFixture)
{
    std::unique_ptr<TDataSet> rows = ds.GetData();
    ASSERT_TRUE(rows) << answers.Texts.join('\n').toStdString();
    // A set swallows repeated rows, so the record count is compared with the set's size as well; a
    // join that doubled a layer would pass the first check and fail the second.
    const std::set<QString> got = LayerRows(ds, rows.get());
    const std::set<QString> want = wellsfixture::ExpectedLayerRows(ExtentMinX, ExtentMaxX, ExtentMinY, ExtentMaxY);
    EXPECT_EQ(got, want);
    EXPECT_EQ(size_t(rows->RecordCount()), want.size()) << "no duplicate rows";
    bool sawNoLayers = false;
    // The tail reads as sample 1, top 0.00, bottom 0.00 and the substitute symbol.
    for (const QString &r : got)
        sawNoLayers = sawNoLayers || r.endsWith("|1|0.00|0.00|XXX");
    EXPECT_TRUE(sawNoLayers) << "a well without layers comes once, with XXX";

    // Metadata of the first read: wells, rock symbols, the source extent.
    EXPECT_EQ(ds.WellCount, int(ExpectedWellsInExtent(false).size()));
    EXPECT_EQ(ds.RecordCount(), int(want.size()));
    EXPECT_TRUE(ds.LithologySource.contains("ML")) << ds.LithologySource.join(',').toStdString();
    EXPECT_GT(ds.ExtentSource().Width(), 10000);
    // The test names no key column; the read of the national schema fills in the map.
    EXPECT_EQ(ds.FieldInfoLayers()->FieldNameWellKey, "BOREHOLENO");
    EXPECT_TRUE(answers.Texts.isEmpty()) << answers.Texts.join('\n').toStdString();
}

TEST_F(WellsSqlite, WellsWithoutPositionAreNoPoints)
{
    // The whole fixture: wells without X/Y are not in the band and give no point.
    ds.SetExtentIsFixed(true);
    // The box is far wider than the test extent, so that a missing position is what keeps a well
    // out of the count.
    ds.ExtentFixed() = TqmExtent(400000, 600000, 6000000, 6200000);
    std::unique_ptr<TqmCoords> pts = ds.GetData_Points();
    ASSERT_TRUE(pts);
    int withXY = 0;
    for (const auto &b : kvtest::jupiter::data().Boreholes)
        withXY += b.HasXY ? 1 : 0;
    EXPECT_EQ(pts->Count(), withXY);
    // A missing coordinate read as 0 would show up here as an easting below the box.
    for (int i = 0; i < pts->Count(); ++i)
        EXPECT_GT((*pts)[i]->Easting(), 400000) << (*pts)[i]->IDStr().toStdString();
}

TEST_F(WellsSqlite, ScreensWaterLevelsAndTheme)
{
    const std::set<QString> wells = ExpectedWellsInExtent(false);
    const auto &d = kvtest::jupiter::data();
    // Looks a borehole up by place instead of searching: id 17 is element 16. This holds while the
    // ids run from 1 without gaps in the order of the list.
    auto noOf = [&](int id) { return d.Boreholes[size_t(id - 1)].No; };
    size_t screens = 0, levels = 0;
    // count gives 1 for a well inside the extent and 0 otherwise, so the sum is the number of rows
    // expected from the read.
    for (const auto &s : d.Screens)
        screens += wells.count(noOf(s.BoreholeId));
    for (const auto &w : d.WatLevels)
        levels += wells.count(noOf(w.BoreholeId));
    std::unique_ptr<TDataSet> f = ds.GetData_Filters();
    ASSERT_TRUE(f) << answers.Texts.join('\n').toStdString();
    EXPECT_EQ(size_t(f->RecordCount()), screens);
    std::unique_ptr<TDataSet> w = ds.GetData_WaterLevels();
    ASSERT_TRUE(w) << answers.Texts.join('\n').toStdString();
    EXPECT_EQ(size_t(w->RecordCount()), levels);
    EXPECT_EQ(ds.GetData_Inclinations(), nullptr) << "no inclination table named";

    // The theme: every well of the fixture has a screen, so none is "without screen".
    bool progress = false;
    // Two null QDateTime values mean no date range. The progress flag starts false and must come
    // back true.
    std::unique_ptr<TDataSet> none = ds.GetData_FilterWaterLevels(TWLThemeType::ttNotScreenWL, QDateTime(), QDateTime(),
                                                                  false, 0, 0, 0, 0, progress, false);
    ASSERT_TRUE(none) << answers.Texts.join('\n').toStdString();
    EXPECT_EQ(none->RecordCount(), 0);
    EXPECT_TRUE(progress);

    // A date range holds its whole last day (measurements at any hour of it).
    const QDate from(2003, 1, 1), to(2004, 6, 30);
    // The expected count compares calendar days, so a level measured at 23:00 on 30 June 2004
    // belongs to it, although the read is given that day at midnight as its end.
    size_t inRange = 0;
    for (const auto &m : d.WatLevels)
        if (wells.count(noOf(m.BoreholeId)) && m.TimeOfMeas.date() >= from && m.TimeOfMeas.date() <= to)
            ++inRange;
    std::unique_ptr<TDataSet> ranged =
        ds.GetData_FilterWaterLevels(TWLThemeType::ttWL, QDateTime(from, QTime(0, 0)), QDateTime(to, QTime(0, 0)),
                                     false, 0, 0, 0, 0, progress, false);
    ASSERT_TRUE(ranged) << answers.Texts.join('\n').toStdString();
    EXPECT_EQ(size_t(ranged->RecordCount()), inRange);
    // The fixture has 300 screens for 300 wells, one each, so joining the screens must neither
    // drop nor double a level.
    std::unique_ptr<TDataSet> screened = ds.GetData_FilterWaterLevels(TWLThemeType::ttScreenWL, QDateTime(),
                                                                      QDateTime(), false, 0, 0, 0, 0, progress, true);
    ASSERT_TRUE(screened) << answers.Texts.join('\n').toStdString();
    EXPECT_EQ(size_t(screened->RecordCount()), levels);
}

TEST_F(WellsSqlite, ColumnMapReadsCheckedNames)
{
    UseColumnMap();
    std::unique_ptr<TDataSet> rows = ds.GetData();
    ASSERT_TRUE(rows) << answers.Texts.join('\n').toStdString();
    // The mapped table has one row per well, so rows and wells are equal in number, unlike in the
    // layer read.
    EXPECT_EQ(size_t(rows->RecordCount()), ExpectedWellsInExtent(false).size());
    EXPECT_EQ(ds.WellCount, int(ExpectedWellsInExtent(false).size()));
    ASSERT_TRUE(ds.GetFieldBoreNo(rows.get()));
    EXPECT_FALSE(ds.GetFieldBottom(rows.get())) << "no bottom column mapped";
}

TEST_F(WellsSqlite, CraftedProjectNamesAreRefusedAndNothingChanges)
{
    // Taken before any crafted name is used; each case below must leave the same text behind.
    const QString before = wellsfixture::Fingerprint(conn.Database());
    ASSERT_EQ(before, "BOREHOLE:300 LITHSAMP:" + QString::number(LithRows()) + " SCREEN:300 WATLEVEL:600");
    struct TCase
    {
        const char *Name;
        // Where carries its own double quotes, the form in which the dataset keeps a condition, so
        // that the case is refused for what stands inside them.
        QString Table, X, Where;
    } cases[] = {
        {"column map", "borehole", "x; DROP TABLE BOREHOLE", ""},
        {"table", "BOREHOLE; DROP TABLE LITHSAMP", "xutm", ""},
        {"condition with a second statement", "borehole", "xutm", "\"1 = 1; DROP TABLE BOREHOLE\""},
        {"condition with a comment", "borehole", "xutm", "\"1 = 1 -- \""},
    };
    for (const TCase &c : cases) {
        // Restores the good column map first, so that the case's own values are the ones under
        // test and nothing is left from the case before.
        UseColumnMap();
        ds.SourceInfoLayers()->TableName = c.Table;
        ds.FieldInfoLayers()->FieldNameXPosition = c.X;
        ds.SQLWhere = c.Where;
        // Cleared so that the first text below belongs to this case.
        answers.Texts.clear();
        EXPECT_EQ(ds.GetData(), nullptr) << c.Name;
        ASSERT_FALSE(answers.Texts.isEmpty()) << c.Name;
        EXPECT_TRUE(answers.Texts.first().startsWith("Error reading dataset: Wells")) << c.Name;
        EXPECT_EQ(wellsfixture::Fingerprint(conn.Database()), before) << c.Name;
    }
}

} // namespace
