// Wells of the borehole fixture (SQLite, read through an Access-type source)
// as cylinder stacks: every layer's top and bottom in scene coordinates, after
// the vertical scale and the false origin, equal the fixture's values; picking
// a layer gives its information text; screens and water levels as the rows
// give them; saved and reopened the wells compare equal; a refresh that cannot
// read keeps the cache that was there.
#include "WellsFixture.h"

#include "kvCacheManager.h"
#include "kvDatasetManager.h"
#include "kvDateTime.h"
#include "kvFormatSettings.h"
#include "kvKalvoraSettings.h"
#include "kvSourceADO.h"
#include "kvSqlConnection.h"
#include "kvWells.h"

#include "TestAnswers.h"
#include "kvGLWrappers.h"

#include <QDomDocument>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

// The bounds are deliberately not whole metres: Expected() takes wells from 503000 to 514001 and
// from 6103000 to 6116001, the extent widened outwards to whole numbers.
constexpr double MinX = 503000.4, MaxX = 514000.6, MinY = 6103000.2, MaxY = 6116000.8;
// Scene x is easting less FE, y is elevation times VS, and z is FN less northing, so south is
// positive z. Easting 510000, northing 6112000 and elevation 20 give (10000, 50, -2000).
constexpr double VS = 2.5, FE = 500000, FN = 6110000;

// Wells are read through two managers that the rest of the program reaches by global pointers.
// SetUp fills them and sets the pointers, a test calls Read() and perhaps ShowAll(), and TearDown
// clears the pointers before the members are destroyed.
class WellsScene : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The project settings are shared by the whole process, so TearDown must reset them or
        // later tests would inherit this extent and scale.
        ProjectSettings()->SceneExtent() = TqmExtent(MinX, MaxX, MinY, MaxY);
        ProjectSettings()->SetVerticalScale(VS);
        ProjectSettings()->SetFalseEasting(FE);
        ProjectSettings()->SetFalseNorthing(FN);
        file = dir.filePath("wells.sqlite");
        conn.SetDatabaseName(file);
        conn.Open();
        QString err;
        // A fatal failure here makes gtest skip the test body, but TearDown still runs.
        ASSERT_TRUE(wellsfixture::Load(conn.Database(), wellsfixture::Engine::SQLite, &err)) << err.toStdString();
        SetKalvoraSourceManager(&sources);
        auto access = std::make_unique<TekKvSourceAccess>();
        access->SetSourceName("Jupiter");
        access->SetSourceSubType(TekKvSourceSubType::sstAccessJupiter);
        access->SetSource(file);
        // The plain pointer is taken before the move; afterwards sources owns the object and
        // access is empty.
        source = access.get();
        sources.Add(std::move(access));
        auto ds = std::make_unique<TekKvDatasetWells>();
        ds->SetDatasetName("Wells");
        // The dataset finds its source by this name, so it must match the one given to the source
        // above.
        ds->SetSourceName("Jupiter");
        datasets.Add(std::move(ds));
        SetKalvoraDatasetManager(&datasets);
        symbolsDir.setAutoRemove(true);
    }
    void TearDown() override
    {
        SetKalvoraDatasetManager(nullptr);
        SetKalvoraSourceManager(nullptr);
        ResetProjectSettings();
    }
    // The fixture's boreholes inside the extent, by number.
    static std::map<QString, const kvtest::jupiter::Borehole *> Expected()
    {
        // The map holds pointers into the fixture's data, not copies. Its keys are sorted, which a
        // later test uses to choose a borehole from the middle.
        std::map<QString, const kvtest::jupiter::Borehole *> r;
        for (const auto &b : kvtest::jupiter::data().Boreholes)
            if (b.HasXY && b.X >= 503000 && b.X <= 514001 && b.Y >= 6103000 && b.Y <= 6116001)
                r[b.No] = &b;
        return r;
    }
    // An ASSERT in a helper leaves only the helper, so after a failed read the calling test goes
    // on. The cache folder must be set before RefreshData, which writes the cache.
    void Read(TekKvWells &w)
    {
        w.SetDatasetName("Wells");
        w.CacheManager()->SetCacheFolder(dir.path());
        ASSERT_TRUE(w.RefreshData()) << answers.Texts.join('\n').toStdString();
    }
    // Every stack shows its layers (camera far south, looking north).
    static void ShowAll(TekKvWells &w)
    {
        // Both distances lie far beyond the camera's 1e6, so no well is too far away to show its
        // layers.
        w.LayersDist = 1e7;
        w.MaxDist = 2e7;
        TekStackViewInfo v;
        v.CameraPosition = osg::Vec3d(0, 0, 1e6);
        v.Heading = 0;
        w.UpdateLevelOfDetail(v);
    }

    QTemporaryDir dir;
    QTemporaryDir symbolsDir;
    QString file;
    // Stays open beside the source that reads the same file, so that tests can change tables
    // between two refreshes.
    TSqlConnection conn;
    TekKalvoraSourceManager sources;
    // Not owned: sources holds the object, and this pointer lets a test change its path.
    TekKvSource *source = nullptr;
    TekKalvoraDatasetManager datasets;
    kvtest::TAnswers answers;
};

TEST_F(WellsScene, LayersInSceneCoordinatesEqualTheFixture)
{
    TekKvWells w;
    Read(w);
    const auto expected = Expected();
    ASSERT_EQ(size_t(w.StackCount()), expected.size());
    ShowAll(w);
    const auto &d = kvtest::jupiter::data();
    int checkedLayers = 0;
    for (int i = 0; i < w.StackCount(); ++i) {
        TekKvWell *well = w.Well(i);
        const auto it = expected.find(well->IDStr());
        // Stops before the iterator is used if the read gives a well the fixture does not have
        // inside the extent.
        ASSERT_NE(it, expected.end()) << well->IDStr().toStdString();
        const kvtest::jupiter::Borehole &b = *it->second;
        EXPECT_FALSE(well->NullElevation());
        const osg::Vec3d top = well->StackScenePosition();
        // The vertical scale also multiplies any rounding of the elevation, so the height below
        // gets a wider tolerance than the two horizontal values.
        EXPECT_NEAR(top.x(), b.X - FE, 1e-6);
        EXPECT_NEAR(top.z(), FN - b.Y, 1e-6);
        EXPECT_NEAR(top.y(), b.Elevation * VS, 1e-4);
        std::vector<const kvtest::jupiter::LithSamp *> layers;
        // The samples are gathered in the fixture's order and compared by index, so the order of
        // the layers is checked as well.
        for (const auto &l : d.LithSamps)
            if (l.BoreholeId == b.Id && wellsfixture::HasLayers(b.Id))
                layers.push_back(&l);
        const TekKvCylinderLayerInfos *infos = well->CylinderLayerInfos();
        if (layers.empty()) {
            // A well without lithology: one infinite layer of the wells' thickness.
            ASSERT_EQ(infos->Count(), 1);
            EXPECT_TRUE(infos->Items(0)->Infinite);
            EXPECT_FLOAT_EQ(infos->Items(0)->Bottom, 2);
            continue;
        }
        ASSERT_EQ(infos->Count(), int(layers.size())) << b.No.toStdString();
        for (int l = 0; l < infos->Count(); ++l) {
            const TekKvCylinderLayerInfo *info = infos->Items(l);
            EXPECT_FLOAT_EQ(info->Top, float(layers[size_t(l)]->Top));
            EXPECT_FLOAT_EQ(info->Bottom, float(layers[size_t(l)]->Bottom));
            EXPECT_EQ(static_cast<const TekKvCylinderLayerWellInfo *>(info)->Code(), layers[size_t(l)]->RockSymbol);
            // The drawn cylinder of the layer spans the fixture's elevations in
            // scene Y: a point just inside its top and bottom picks it.
            const double yTop = (b.Elevation - layers[size_t(l)]->Top) * VS;
            const double yBottom = (b.Elevation - layers[size_t(l)]->Bottom) * VS;
            // Starting from -1, an index that FindLayerAt leaves unset cannot pass for a found
            // one.
            int si = -1, li = -1;
            // The point lies at nine tenths of the radius and 0.01 below the top, so it is inside
            // this layer and off the face it shares with the one above. The second pick does the
            // same just above the bottom, on the north side.
            ASSERT_TRUE(w.FindLayerAt(osg::Vec3d(top.x() + w.Radius * 0.9, yTop - 0.01, top.z()), si, li));
            EXPECT_EQ(si, i);
            EXPECT_EQ(li, l);
            ASSERT_TRUE(w.FindLayerAt(osg::Vec3d(top.x(), yBottom + 0.01, top.z() - w.Radius * 0.9), si, li));
            EXPECT_EQ(li, l);
            ++checkedLayers;
        }
    }
    // Keeps the test from passing when hardly any well had layers to compare.
    EXPECT_GT(checkedLayers, 20);
}

// The second layer is picked because its number and its top depth then differ from what the first
// layer would show.
TEST_F(WellsScene, PickingALayerShowsItsInformation)
{
    TekKvWells w;
    Read(w);
    ShowAll(w);
    TekKvWell *well = nullptr;
    for (int i = 0; i < w.StackCount() && !well; ++i)
        if (w.Well(i)->CylinderLayerInfos()->Count() >= 2)
            well = w.Well(i);
    ASSERT_TRUE(well);
    const auto *l = static_cast<const TekKvCylinderLayerWellInfo *>(well->CylinderLayerInfos()->Items(1));
    const osg::Vec3d top = well->StackScenePosition();
    answers.Texts.clear();
    // top.y() is already scaled, so the depth has to be scaled before it is subtracted. A layer
    // from 2 to 6 has its middle at depth 4, which is 10 scene units below the top.
    w.ShowInfoAt(osg::Vec3d(top.x(), top.y() - (l->Top + l->Bottom) / 2 * VS, top.z() + w.Radius * 0.5));
    ASSERT_EQ(answers.Texts.size(), 1);
    // The lines of the text are parted by a carriage return alone, without a line feed.
    const QString cr(QChar(13));
    const double e = well->Elevation();
    auto n1 = [](double v) { return QString::number(v, 'f', 1); };
    // Built from the well's own values, so this checks the layout and the sums, such as elevation
    // less depth; whether the values are those of the rows is for other tests.
    const QString want =
        "New Wells" + cr + cr + "Well ID: " + well->IDStr() + cr + "Well Easting: " + n1(well->Easting()) + cr
        + "Well Northing: " + n1(well->Northing()) + cr + "Well Purpose: " + well->Purpose() + cr
        + "Well Drill End Date: "
        + kv::daysToDateTime(well->DrillDate()).date().toString(ProgramFormatSettings().ShortDateFormat) + cr
        + "Well Elevation: " + n1(e) + cr + "Well Depth: " + n1(well->Depth()) + cr + "Well Infinite: No" + cr + cr
        + "Layer nr: 2" + cr + "Layer Top (depth): " + n1(l->Top) + cr + "Layer Bottom (depth): " + n1(l->Bottom) + cr
        + "Layer Thickness: " + n1(l->Bottom - l->Top) + cr + "Layer Lithology: " + l->Code() + cr
        + "Layer Description: " + w.Symbols()->GetText(l->Code()) + cr + "Layer Top (elevation): " + n1(e - l->Top) + cr
        + "Layer Bottom (elevation): " + n1(e - l->Bottom) + cr + "Layer Infinite: No";
    EXPECT_EQ(answers.Texts[0].toStdString(), want.toStdString());
    // A missing date would give the same text on both sides above, so it is checked on its own.
    EXPECT_NE(well->DrillDate(), 0) << "the drill date comes from the rows";
}

TEST_F(WellsScene, ScreensAndLatestWaterLevelPerWell)
{
    TekKvWells w;
    Read(w);
    const auto &d = kvtest::jupiter::data();
    for (const auto &[no, b] : Expected()) {
        TekKvWell *well = nullptr;
        for (int i = 0; i < w.StackCount() && !well; ++i)
            if (w.Well(i)->IDStr() == no)
                well = w.Well(i);
        ASSERT_TRUE(well) << no.toStdString();
        int screens = 0;
        for (const auto &s : d.Screens)
            if (s.BoreholeId == b->Id) {
                // Counts this borehole's screens so far: the first one in the fixture must be the
                // first in FilterInfos(), and so on. The size is asserted before the index is
                // used.
                ++screens;
                ASSERT_GE(well->FilterInfos().size(), size_t(screens));
                const TekKvWellFilterInfo &f = well->FilterInfos()[size_t(screens - 1)];
                EXPECT_FLOAT_EQ(f.Bottom, float(s.Bottom));
                if (s.HasTop)
                    EXPECT_FLOAT_EQ(f.Top, float(s.Top));
                else {
                    // A screen with bottom 18 and no top gets top 16, and DefaultsUsed records
                    // that the value was assumed.
                    EXPECT_FLOAT_EQ(f.Top, float(s.Bottom - 2)) << "default length above the bottom";
                    EXPECT_EQ(f.DefaultsUsed, "Top: 2 above bottom");
                }
            }
        // After the loop the counts must agree, so screens belonging to other boreholes would show
        // here.
        EXPECT_EQ(well->FilterInfos().size(), size_t(screens));
        const kvtest::jupiter::WatLevel *latest = nullptr;
        // With >= the later of two measurements at the same time wins, so for equal times the
        // order of the rows decides.
        for (const auto &l : d.WatLevels)
            if (l.BoreholeId == b->Id && (!latest || l.TimeOfMeas >= latest->TimeOfMeas))
                latest = &l;
        if (!latest) {
            EXPECT_TRUE(well->WaterLevelInfos().empty());
            continue;
        }
        ASSERT_EQ(well->WaterLevelInfos().size(), 1u) << no.toStdString();
        EXPECT_FLOAT_EQ(well->WaterLevelInfos()[0].Elevation, float(latest->WatLevMsl));
        // Depth is counted down from the well's elevation: elevation 30 and level 26.5 give 3.5.
        EXPECT_NEAR(well->WaterLevelInfos()[0].Depth, b->Elevation - latest->WatLevMsl, 1e-4);
    }
}

// The rock symbols, screens and water levels are read ahead beside the layer
// rows: the symbols are the table's, a screens table that cannot be read is
// reported once (by the read that needs it), and a later refresh reads the
// rows as they are then.
TEST_F(WellsScene, WhatIsReadAheadIsTheTablesAsTheyAreAtEachRefresh)
{
    TekKvWells w;
    Read(w);
    auto *ds = dynamic_cast<TekKvDatasetWells *>(datasets.GetDataset("Wells"));
    ASSERT_TRUE(ds);
    QSqlQuery q(conn.Database());
    ASSERT_TRUE(q.exec("SELECT DISTINCT ROCKSYMBOL FROM LITHSAMP"));
    QStringList symbols;
    while (q.next())
        symbols << q.value(0).toString();
    // A copy, so that sorting leaves the dataset's own list alone. Both lists are sorted because
    // DISTINCT promises no order.
    QStringList got = ds->LithologySource;
    symbols.sort();
    got.sort();
    EXPECT_EQ(got, symbols);

    // A screen moved in the database between two refreshes.
    TekKvWell *well = nullptr;
    for (int i = 0; i < w.StackCount() && !well; ++i)
        if (!w.Well(i)->FilterInfos().empty())
            well = w.Well(i);
    ASSERT_TRUE(well);
    // Number and bottom are copied now because the refresh builds the wells anew; the old well
    // pointer must not be used after it.
    const QString no = well->IDStr();
    const float bottom = well->FilterInfos()[0].Bottom;
    ASSERT_TRUE(q.exec("UPDATE SCREEN SET BOTTOM = BOTTOM + 1.5 WHERE BOREHOLENO = '" + no + "'"))
        << q.lastError().text().toStdString();
    ASSERT_TRUE(w.RefreshData()) << answers.Texts.join('\n').toStdString();
    // The well is looked up again by its number, as its place in the list could differ after a
    // refresh.
    TekKvWell *again = nullptr;
    for (int i = 0; i < w.StackCount() && !again; ++i)
        if (w.Well(i)->IDStr() == no)
            again = w.Well(i);
    ASSERT_TRUE(again);
    ASSERT_FALSE(again->FilterInfos().empty());
    // A screen kept from the first read would still have the old bottom here.
    EXPECT_FLOAT_EQ(again->FilterInfos()[0].Bottom, bottom + 1.5f);

    // The screens table goes: one report, and the wells are read.
    ASSERT_TRUE(q.exec("ALTER TABLE SCREEN RENAME TO SCREEN_GONE")) << q.lastError().text().toStdString();
    answers.Texts.clear();
    // The result is not checked, only what follows: one message naming the table, and wells still
    // present.
    w.RefreshData();
    EXPECT_EQ(answers.Texts.filter("SCREEN").size(), 1) << answers.Texts.join('\n').toStdString();
    EXPECT_GT(w.StackCount(), 0);
}

// Compares two sets well by well and by index, so the order must be equal too. The counts are
// asserted before each inner loop, which keeps the indexes into b within range.
void ExpectSameWells(TekKvWells &a, TekKvWells &b)
{
    ASSERT_EQ(a.StackCount(), b.StackCount());
    for (int i = 0; i < a.StackCount(); ++i) {
        const TekKvWell *x = a.Well(i), *y = b.Well(i);
        EXPECT_EQ(x->IDStr(), y->IDStr());
        EXPECT_EQ(x->Easting(), y->Easting());
        EXPECT_EQ(x->Northing(), y->Northing());
        // Elevations are compared at float precision, while easting and northing must be equal to
        // the last bit.
        EXPECT_FLOAT_EQ(float(x->Elevation()), float(y->Elevation()));
        EXPECT_EQ(x->TopLabelText(), y->TopLabelText());
        EXPECT_EQ(x->Disabled(), y->Disabled());
        EXPECT_EQ(x->IncExcRemark(), y->IncExcRemark());
        EXPECT_EQ(x->Purpose(), y->Purpose());
        EXPECT_EQ(x->DrillDate(), y->DrillDate());
        ASSERT_EQ(x->CylinderLayerInfos()->Count(), y->CylinderLayerInfos()->Count());
        for (int l = 0; l < x->CylinderLayerInfos()->Count(); ++l) {
            const auto *p = static_cast<const TekKvCylinderLayerWellInfo *>(x->CylinderLayerInfos()->Items(l));
            const auto *q = static_cast<const TekKvCylinderLayerWellInfo *>(y->CylinderLayerInfos()->Items(l));
            EXPECT_EQ(p->Top, q->Top);
            EXPECT_EQ(p->Bottom, q->Bottom);
            EXPECT_EQ(p->Code(), q->Code());
            EXPECT_EQ(p->Color, q->Color);
            EXPECT_EQ(p->Infinite, q->Infinite);
        }
        ASSERT_EQ(x->FilterInfos().size(), y->FilterInfos().size());
        for (size_t f = 0; f < x->FilterInfos().size(); ++f) {
            EXPECT_EQ(x->FilterInfos()[f].Top, y->FilterInfos()[f].Top);
            EXPECT_EQ(x->FilterInfos()[f].DefaultsUsed, y->FilterInfos()[f].DefaultsUsed);
        }
        ASSERT_EQ(x->WaterLevelInfos().size(), y->WaterLevelInfos().size());
        for (size_t f = 0; f < x->WaterLevelInfos().size(); ++f) {
            EXPECT_EQ(x->WaterLevelInfos()[f].Elevation, y->WaterLevelInfos()[f].Elevation);
            EXPECT_EQ(x->WaterLevelInfos()[f].DateTime, y->WaterLevelInfos()[f].DateTime);
        }
    }
}

// The wells travel in the cache file and the settings in the XML. The second object never calls
// RefreshData, so all the wells it has come from the cache.
TEST_F(WellsScene, SavedAndReopenedCompareEqual)
{
    TekKvWells a;
    a.CacheManager()->SetCacheFolder(dir.path());
    Read(a);
    a.Well(3)->SetDisabled(true);
    // The semicolon and the blank must come back whole, so the remark also tests how text is
    // stored.
    a.Well(3)->SetIncExcRemark("too shallow; check");
    a.ShowEvery = 4;
    a.MergeWellLayers = true;
    a.SnapPrefix = "P";
    // Read() had already written a cache, but before the fourth well was disabled and given its
    // remark; without saving again those changes would be missing from it.
    a.SaveCache();
    QDomDocument doc;
    QDomElement node = doc.createElement("Object");
    doc.appendChild(node);
    a.SaveXML(doc, node);
    a.CacheManager()->SaveXML(doc, node);

    TekKvWells b;
    b.CacheManager()->SetCacheFolder(dir.path());
    // The order is that of opening a project: the object's settings, then the cache manager's
    // entry, then the cached wells, and AfterLoadObject last.
    b.LoadXML(doc, node);
    b.CacheManager()->LoadXML(doc, node);
    ASSERT_EQ(b.CacheManager()->VersionRead(), 1);
    b.LoadCache();
    b.AfterLoadObject();
    EXPECT_EQ(b.ShowEvery, 4);
    EXPECT_TRUE(b.MergeWellLayers);
    EXPECT_EQ(b.SnapPrefix, "P");
    EXPECT_EQ(b.GetDatasetName(), "Wells");
    EXPECT_EQ(b.MetaTable()->Count(), 1);
    ExpectSameWells(a, b);
    EXPECT_EQ(b.SymbolsSource()->Count(), 0);
}

// The cache is compared byte for byte before and after a refresh that fails, so even rewriting it
// with nothing in it would be noticed.
TEST_F(WellsScene, ARefreshThatCannotReadKeepsTheCache)
{
    TekKvWells a;
    a.CacheManager()->SetCacheFolder(dir.path());
    Read(a);
    TekKvCacheFile *f = a.CacheManager()->GetCacheFile(TekKvWells::StacksCacheName(), false);
    ASSERT_TRUE(f);
    QFile before(f->FileNameFull());
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray good = before.readAll();
    // The file is closed before the refresh, since an open handle can keep a file from being
    // replaced on some systems.
    before.close();
    // The database goes away: the read fails, the cache stays as it was.
    conn.Close();
    QFile::rename(file, file + ".gone");
    // The source names the old path, where the wells' tables are no longer found.
    source->SetSource(file);
    answers.Texts.clear();
    EXPECT_FALSE(a.RefreshData());
    QFile after(f->FileNameFull());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), good);
}

TEST_F(WellsScene, ARefreshWhoseRowsFailOnTheWayBuildsNoWellsAndReportsTheError)
{
    TekKvWells a;
    Read(a);
    const int wells = a.StackCount();
    // With more than two wells the middle one is never the first: for three, 3 / 2 gives index 1.
    // So at least one borehole is read before the error comes.
    ASSERT_GT(wells, 2);
    // The layers become a view whose value fails for a borehole after the
    // first: SQLite stops with an error while the rows come.
    const auto expected = Expected();
    const QString failing = std::next(expected.begin(), qint64(expected.size() / 2))->first;
    QSqlQuery q(conn.Database());
    // (indexed as national databases are: the rows come in order, without
    // SQLite sorting them all before the first)
    ASSERT_TRUE(q.exec("CREATE INDEX BOREHOLE_NO ON BOREHOLE (BOREHOLENO)"));
    ASSERT_TRUE(q.exec("CREATE INDEX LITHSAMP_NO ON LITHSAMP (BOREHOLENO, SAMPLENO)"));
    // The table gives up its name so that a view can take it; the reading code then meets the view
    // without any change to its settings.
    ASSERT_TRUE(q.exec("ALTER TABLE LITHSAMP RENAME TO LITHSAMP_ROWS")) << q.lastError().text().toStdString();
    // The smallest 64-bit integer has no positive counterpart, so abs() raises SQLite's "integer
    // overflow". The CASE limits this to the rows of the chosen borehole, and the others pass
    // through unchanged.
    ASSERT_TRUE(q.exec("CREATE VIEW LITHSAMP AS SELECT BOREHOLENO, SAMPLENO, CASE WHEN BOREHOLENO = '" + failing
                       + "' THEN abs(-9223372036854775807 - 1) ELSE \"TOP\" END AS \"TOP\", BOTTOM, ROCKSYMBOL "
                         "FROM LITHSAMP_ROWS"))
        << q.lastError().text().toStdString();
    answers.Texts.clear();
    EXPECT_FALSE(a.RefreshData());
    // The database's own words must reach the user, not just the fact that the read failed.
    EXPECT_TRUE(answers.Texts.join('\n').contains("integer overflow")) << answers.Texts.join('\n').toStdString();
    // As a read that fails at once: no well of the failed read stays.
    EXPECT_EQ(a.StackCount(), 0);
    // The database mended, the wells read again.
    ASSERT_TRUE(q.exec("DROP VIEW LITHSAMP"));
    ASSERT_TRUE(q.exec("ALTER TABLE LITHSAMP_ROWS RENAME TO LITHSAMP"));
    answers.Texts.clear();
    EXPECT_TRUE(a.RefreshData()) << answers.Texts.join('\n').toStdString();
    EXPECT_EQ(a.StackCount(), wells);
}

TEST_F(WellsScene, ReportAddressesArePercentEncodedAndOnlyHttp)
{
    TekKvWells w;
    auto s = w.CreateStack();
    // Blanks around the number are trimmed, while the one inside becomes %20, the slash %2F and
    // the ampersand %26, so the number cannot add a path or a parameter to the address.
    s->SetIDStr("  207. 3/a&b  ");
    TekKvWell *well = static_cast<TekKvWell *>(w.AddStack(std::move(s)));
    EXPECT_EQ(well->ReportAddress("https://example.org/report?id="), "https://example.org/report?id=207.%203%2Fa%26b");
    // An address with another scheme gives an empty text instead of an address.
    EXPECT_EQ(well->ReportAddress("file:///etc/"), "");
    EXPECT_EQ(well->ReportAddress("javascript:alert(1)//"), "");
    w.SourceMode = TekKvSourceModeWells::smwGeneric;
    EXPECT_FALSE(well->SupportsBrowseGEUS());
}

TEST_F(WellsScene, OverlapLengthAndWaterLevelPoints)
{
    TekKvWells w;
    auto s = w.CreateStack();
    s->SetElevation(20);
    // The layer is added while s still owns the stack. Moving s hands over ownership without
    // moving the object, so l stays valid.
    auto *l = static_cast<TekKvCylinderLayerWellInfo *>(s->CylinderLayerInfos()->Add(s.get()));
    l->Top = 0;
    l->Bottom = 10; // elevation 20 to 10
    l->SetCode("ML");
    TekKvWell *well = static_cast<TekKvWell *>(w.AddStack(std::move(s)));
    struct Case
    {
        double Top, Bottom;
        QStringList Codes;
        // The overlap is the lower of the two tops less the higher of the two bottoms, and not
        // below 0. The layer spans 20 to 10, so 15 to 5 gives 15 - 10 = 5, and 10 to 0 only
        // touches it and gives 0. "ml" finds "ML", so case does not matter, while "DS" matches no
        // layer.
        double Want;
    } cases[] = {{15, 5, {"ml"}, 5}, {10, 0, {"ML"}, 0}, {30, 0, {"ML"}, 10}, {15, 5, {"DS"}, 0}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(well->GetLayersOverlapLength(c.Top, c.Bottom, c.Codes), c.Want) << c.Top << " " << c.Bottom;
    QString info;
    // The caller owns the returned points, hence the unique_ptr. Without a water level the set is
    // empty, not null.
    std::unique_ptr<TqmCoords> none(w.GetPointData(false, info));
    EXPECT_EQ(none->Count(), 0);
    EXPECT_EQ(info, "Water level");
    // Elevation 12 and depth 8 agree with the well's elevation of 20; the date is 0, meaning none.
    well->WaterLevelInfos().push_back({12, 8, 0, 1});
    std::unique_ptr<TqmCoords> one(w.GetPointData(false, info));
    EXPECT_EQ(one->Count(), 1);
    // A blanked well keeps its water level but gives no point.
    well->SetBlanked(true);
    std::unique_ptr<TqmCoords> blanked(w.GetPointData(false, info));
    EXPECT_EQ(blanked->Count(), 0);
    // Sections count from 0, so 10 is the eleventh line. A date of 0 is shown as a dash, not as a
    // day.
    EXPECT_EQ(well->InfoTextWaterLevel(0).section(QChar(13), 10, 10).toStdString(), "Water Level Date: - ");
}

} // namespace

namespace {

// Follows one well through the distances: near, the screens and water levels are made and shown;
// farther off they are hidden but kept; beyond the detail distance they are freed. It uses no
// fixture, so it sets the vertical scale itself and resets it at the end.
TEST(WellsDetail, ScreensAndWaterLevelsNearTheCamera)
{
    ProjectSettings()->SetVerticalScale(2);
    TekKvWells w;
    auto s = w.CreateStack();
    s->SetIDStr("W1");
    s->SetElevation(0);
    auto *l = static_cast<TekKvCylinderLayerWellInfo *>(s->CylinderLayerInfos()->Add(s.get()));
    l->Top = 0;
    l->Bottom = 20;
    TekKvWell *well = static_cast<TekKvWell *>(w.AddStack(std::move(s)));
    // The screen lies between depths 10 and 14, so its middle at 12 is drawn at -12 * 2 = -24.
    well->FilterInfos().push_back({10, 14, 1, "Bottom: 2 below top", 1});
    well->WaterLevelInfos().push_back({-5, 5, 0, 1});
    TekStackViewInfo v;
    v.CameraPosition = osg::Vec3d(0, 0, 300); // 300 m south, looking north
    w.DecideLevelOfDetail(v);
    ASSERT_TRUE(well->DisplayState().Layers);
    ASSERT_TRUE(well->Filters());
    ASSERT_EQ(well->Filters()->Count(), 1);
    ASSERT_EQ(well->WaterLevels()->Count(), 1);
    EXPECT_TRUE(well->Filters()->Visible());
    // Kept to show later, by comparing pointers, that hiding and showing again does not make a new
    // object.
    TGLBaseSceneObject *screen = well->Filters()->Children(0);
    EXPECT_NEAR(screen->Position().y(), -24, 1e-9) << "middle depth 12 at scale 2";
    EXPECT_NEAR(screen->Scale().y(), 2, 1e-9);
    EXPECT_NEAR(well->WaterLevels()->Children(0)->Position().y(), -10, 1e-9);
    // The vertical scale moves the marker, from -5 to -10, but does not stretch it.
    EXPECT_NEAR(well->WaterLevels()->Children(0)->Scale().y(), 1, 1e-9) << "the marker keeps its height";
    // Information of a clicked screen.
    kvtest::TAnswers answers;
    // The object is asked through the interface for mouse events, so the text comes the same way
    // as for a click.
    dynamic_cast<IekKvMouseObjectEvents *>(screen)->MouseShowInfo();
    ASSERT_EQ(answers.Texts.size(), 1);
    EXPECT_TRUE(
        answers.Texts[0].endsWith(QStringLiteral("Filter Defaults: Bottom: 2 below top\rFilter Intake Number: 1")))
        << answers.Texts[0].toStdString();
    // Beyond the screen distance (still within the detail distance) the group
    // hides without the objects being made again.
    v.CameraPosition = osg::Vec3d(0, 0, 1000);
    w.DecideLevelOfDetail(v);
    EXPECT_TRUE(well->DisplayState().Layers);
    EXPECT_FALSE(well->Filters()->Visible());
    EXPECT_EQ(well->Filters()->Children(0), screen);
    v.CameraPosition = osg::Vec3d(0, 0, 300);
    w.DecideLevelOfDetail(v);
    EXPECT_TRUE(well->Filters()->Visible());
    EXPECT_EQ(well->Filters()->Children(0), screen);
    // Leaving the detail distance frees them.
    v.CameraPosition = osg::Vec3d(0, 0, 3000);
    w.DecideLevelOfDetail(v);
    // The group is gone, so screen points to a freed object from here on and must not be used.
    EXPECT_EQ(well->Filters(), nullptr);
    ResetProjectSettings();
}

} // namespace

namespace {

// Layers of a table with no bottom column, read through a column map.
class WellsColumnMap : public WellsScene
{
protected:
    // To be called before Read(), because it turns the "Wells" dataset from the fixture's tables
    // to this one. Each entry of ARows is the list of values for one row, written as SQL.
    void SetUpTable(const QStringList &ARows)
    {
        QSqlQuery q(conn.Database());
        ASSERT_TRUE(
            q.exec("CREATE TABLE LAYERS (WID VARCHAR(20), X REAL, Y REAL, Z REAL, TOPD REAL, CODE VARCHAR(5))"));
        for (const QString &r : ARows)
            ASSERT_TRUE(q.exec("INSERT INTO LAYERS VALUES (" + r + ")")) << q.lastError().text().toStdString();
        // A second source on the same file, with the general Access type, so that the columns come
        // from the map below and not from a known layout.
        auto tables = std::make_unique<TekKvSourceAccess>();
        tables->SetSourceName("Tables");
        tables->SetSourceSubType(TekKvSourceSubType::sstAccess);
        tables->SetSource(file);
        sources.Add(std::move(tables));
        auto *ds = dynamic_cast<TekKvDatasetWells *>(datasets.GetDataset("Wells"));
        ds->SetSourceName("Tables");
        ds->SourceInfoLayers()->SourceName = "Tables";
        ds->SourceInfoLayers()->TableName = "LAYERS";
        auto &L = *ds->FieldInfoLayers();
        // Starts from an empty map so that no column name from before remains. No bottom column is
        // named, which is the case being tested.
        L = TekKvDatasetWellsLayerFieldInfo();
        L.FieldNameWellKey = "WID";
        L.FieldNameXPosition = "X";
        L.FieldNameYPosition = "Y";
        L.FieldNameElevation = "Z";
        L.FieldNameLayerTop = "TOPD";
        L.FieldNameRockSymbol = "CODE";
    }
};

TEST_F(WellsColumnMap, NextTopIsTheBottomAndMergedRunsOfOneCode)
{
    // Well A has tops at 0, 5 and 12 with codes X, X and Y; well B has one layer and no elevation.
    SetUpTable({"'A', 510000, 6110000, 10, 0, 'X'", "'A', 510000, 6110000, 10, 5, 'X'",
                "'A', 510000, 6110000, 10, 12, 'Y'", "'B', 511000, 6111000, NULL, 0, 'Z'"});
    for (bool merge : {false, true}) {
        // A new object for each round, with the merge setting made before the read that builds the
        // layers.
        TekKvWells w;
        w.MergeWellLayers = merge;
        Read(w);
        ASSERT_EQ(w.StackCount(), 2) << answers.Texts.join('\n').toStdString();
        const TekKvCylinderLayerInfos *a = w.Well(0)->CylinderLayerInfos();
        struct L
        {
            float Top, Bottom;
            bool Infinite;
            const char *Code;
        };
        // Each bottom is the next top: 0 to 5 and 5 to 12. The last layer has no next top, so it
        // is infinite and drawn 2 thick, from 12 to 14. Merging joins the two X layers into 0 to
        // 12 and leaves Y as it is.
        const std::vector<L> want = merge
                                        ? std::vector<L>{{0, 12, false, "X"}, {12, 14, true, "Y"}}
                                        : std::vector<L>{{0, 5, false, "X"}, {5, 12, false, "X"}, {12, 14, true, "Y"}};
        ASSERT_EQ(a->Count(), int(want.size())) << merge;
        for (int i = 0; i < a->Count(); ++i) {
            EXPECT_FLOAT_EQ(a->Items(i)->Top, want[size_t(i)].Top) << merge << i;
            EXPECT_FLOAT_EQ(a->Items(i)->Bottom, want[size_t(i)].Bottom) << merge << i;
            EXPECT_EQ(a->Items(i)->Infinite, want[size_t(i)].Infinite) << merge << i;
            EXPECT_EQ(static_cast<const TekKvCylinderLayerWellInfo *>(a->Items(i))->Code(), want[size_t(i)].Code);
        }
        // A null elevation stands at -99.9 until a fit surface gives one.
        EXPECT_TRUE(w.Well(1)->NullElevation());
        EXPECT_FLOAT_EQ(float(w.Well(1)->Elevation()), -99.9f);
    }
}

} // namespace
