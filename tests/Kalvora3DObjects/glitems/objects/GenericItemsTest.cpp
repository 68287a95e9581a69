// Generic texts and charts: where the position engines put an item (X/Y/Z
// fields, draped on a surface, at a layer of a well) and the rows that find
// no place (skipped and counted, never put at 0); the label text of float
// values; a refresh from a measurement table with its links, cache and XML;
// the charts' grouping of consecutive rows and their value lists; which link
// targets are opened.
#include "DecorationFixture.h"

#include "../../graphs/GraphsFixture.h"
#include "dataset/kvClientDataSet.h"
#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvCylinderStacks.h"
#include "kvGenericCharts.h"
#include "kvGenericTexts.h"
#include "kvFormatSettings.h"
#include "kvWells.h"

#include <QRegularExpression>
#include <QUrl>

#include <cmath>
#include <optional>
#include <random>

#include <osg/MatrixTransform>

using decorationfixture::TDecorationTest;

namespace {

// A flat surface at elevation 100 over 0..1000 x 0..1000, nothing elsewhere.
class TGenericTestSurface : public TekKvObject, public IekKvElevationSurface
{
public:
    using TekKvObject::TekKvObject;
    // The borders 0 and 1000 still belong to the surface. Outside them AElevation is left
    // untouched, so only the result tells a caller whether there is ground.
    bool ElevationAt(double AEasting, double ANorthing, double &AElevation) override
    {
        if (AEasting < 0 || AEasting > 1000 || ANorthing < 0 || ANorthing > 1000)
            return false;
        AElevation = 100;
        return true;
    }
};

// One row of a small in-memory table.
struct TGenericRow
{
    // An invalid QVariant, written {} in the tests, leaves its field unset and so null, which is
    // not the same as 0.0 or an empty string.
    QVariant X, Y, Z, Bore, Layer, Text;
};

class GenericItemsTest : public TDecorationTest
{
protected:
    // The base SetUp comes first because the settings, the scene and the root used by Add come
    // from it. Both cache managers are pointed at the temporary folder, so cache files go away
    // with the fixture.
    void SetUp() override
    {
        TDecorationTest::SetUp();
        ProjectSettings()->SceneExtent() = TqmExtent(0, 10000, 0, 10000);
        SetKalvoraSourceManager(&FSources);
        SetKalvoraDatasetManager(&FDatasets);
        FDatasets.CacheManager()->SetCacheFolder(FTempRoot.path());
        FTexts = Add<TekKvGenericTexts>();
        FTexts->CacheManager()->SetCacheFolder(FTempRoot.path());
    }
    // The two managers are members of the fixture but are registered globally, so the
    // registrations are cleared before the members are destroyed.
    void TearDown() override
    {
        SetKalvoraDatasetManager(nullptr);
        SetKalvoraSourceManager(nullptr);
        TDecorationTest::TearDown();
    }
    QString Db() const { return FTempRoot.filePath(QStringLiteral("meas.sqlite")); }

    // Rebuilds the table from its field definitions, so a test may call it again with other rows.
    // It leaves the table on its first row.
    void FillTable(const std::vector<TGenericRow> &ARows)
    {
        if (FTable.Active())
            FTable.Close();
        FTable.ClearFieldDefs();
        FTable.AddFieldDef(QStringLiteral("X"), TFieldType::ftFloat);
        FTable.AddFieldDef(QStringLiteral("Y"), TFieldType::ftFloat);
        FTable.AddFieldDef(QStringLiteral("Z"), TFieldType::ftFloat);
        FTable.AddFieldDef(QStringLiteral("Bore"), TFieldType::ftString);
        FTable.AddFieldDef(QStringLiteral("Layer"), TFieldType::ftString);
        FTable.AddFieldDef(QStringLiteral("Text"), TFieldType::ftString);
        FTable.CreateDataSet();
        for (const TGenericRow &r : ARows) {
            FTable.Append();
            // The order here must match the AddFieldDef calls above, since the index is also the
            // field number: 0 is X and 5 is Text.
            const QVariant v[] = {r.X, r.Y, r.Z, r.Bore, r.Layer, r.Text};
            for (int i = 0; i < 6; ++i)
                if (v[i].isValid())
                    FTable.Fields(i).SetValue(v[i]);
            FTable.Post();
        }
        FTable.First();
    }

    // Places a new item from the table's first row; the position or none.
    std::optional<osg::Vec3d> Place(IKvGenericPositionEngine &AEngine, const osg::Vec3d &AStart = {})
    {
        // The item starts at AStart, so a coordinate the engine does not set shows up unchanged in
        // the result. With a start of 7, 8, 9 and an engine reading X only, the result still ends
        // in 8, 9.
        TekKvTextItem item(FTexts, FTexts->TextItemSettings());
        item.SetEasting(AStart.x());
        item.SetNorthing(AStart.y());
        item.SetElevation(AStart.z());
        FTable.First();
        if (!AEngine.PositionItem(&item, &FTable))
            return std::nullopt;
        EXPECT_NE(item.PositionItem(), nullptr) << "every placed item has a position item";
        return osg::Vec3d(item.Easting(), item.Northing(), item.Elevation());
    }

    // One borehole B1 at 300/400 with its top at elevation 50. Layer limits are depths counted
    // down from there: layer 2 runs from 10 to 20, so its top is at 40, its centre at 35 and its
    // bottom at 30.
    TekKvWells *AddWells()
    {
        auto *w = Add<TekKvWells>();
        w->SetDisplayName(QStringLiteral("Boreholes"));
        auto s = w->CreateStack();
        s->SetIDStr(QStringLiteral("B1"));
        s->SetTopLabelText(QStringLiteral("B1"));
        s->SetEasting(300);
        s->SetNorthing(400);
        s->SetElevation(50);
        // The stack is moved into the container, so s is empty from here on and the returned
        // pointer is the one to use for the layers.
        auto *well = static_cast<TekKvWell *>(w->AddStack(std::move(s)));
        const std::pair<float, float> layers[] = {{0, 10}, {10, 20}, {20, 26}};
        for (const auto &[top, bottom] : layers) {
            auto *i = well->CylinderLayerInfos()->Add(well);
            i->Top = top;
            i->Bottom = bottom;
        }
        // Index 2 is layer 3 as the table counts it. As an open layer its own bottom of 26 plays
        // no part in the place the engine gives.
        well->CylinderLayerInfos()->Items(2)->Infinite = true;
        return w;
    }

    TekKalvoraSourceManager FSources;
    TekKalvoraDatasetManager FDatasets;
    TClientDataSet FTable;
    TekKvGenericTexts *FTexts = nullptr;
};

} // namespace

// Each case names some of the fields X, Y and Z, and a coordinate whose field is left empty must
// keep its start value. The start 7, 8, 9 shares no number with the row, so a kept coordinate
// can't be mistaken for one that was read.
TEST_F(GenericItemsTest, AbsoluteEnginesReadTheirFieldsOnly)
{
    FillTable({{1500.5, 2500.25, 12.5, {}, {}, QStringLiteral("a")}});
    const osg::Vec3d start(7, 8, 9);
    struct TCase
    {
        const char *Name;
        std::shared_ptr<IKvGenericPositionEngine> Engine;
        osg::Vec3d Want;
    };
    const TCase cases[] = {
        {"XY", std::make_shared<TekKvGenericXYPositionEngine>("X", "Y"), {1500.5, 2500.25, 9}},
        {"X only", std::make_shared<TekKvGenericXYPositionEngine>("X", ""), {1500.5, 8, 9}},
        {"XYZ", std::make_shared<TekKvGenericXYZPositionEngine>("X", "Y", "Z"), {1500.5, 2500.25, 12.5}},
        {"XYZ without Z field", std::make_shared<TekKvGenericXYZPositionEngine>("X", "Y", ""), {1500.5, 2500.25, 9}},
        {"dummy", std::make_shared<TekKvGenericDummyPositionEngine>(), start},
    };
    for (const TCase &c : cases) {
        const auto at = Place(*c.Engine, start);
        ASSERT_TRUE(at) << c.Name;
        EXPECT_NEAR((*at - c.Want).length(), 0, 1e-3) << c.Name;
    }
}

// The surface gives 100 where it exists, so a depth of 12.5 ends at 87.5. Without a depth field
// the item lies on the surface itself, and with no ground or no such surface the engine must
// refuse the row. The first case also shows that the surface name is matched without regard to
// letter case.
TEST_F(GenericItemsTest, DrapedAndDepthRowsWithoutGroundUnderThemHaveNoPlace)
{
    auto *surface = Add<TGenericTestSurface>();
    surface->SetDisplayName(QStringLiteral("Terrain"));
    struct TCase
    {
        const char *Name;
        double X;
        std::shared_ptr<IKvGenericPositionEngine> Engine;
        std::optional<double> Want;
    };
    const TCase cases[] = {
        {"on the surface", 500, std::make_shared<TekKvGenericSurfacePositionEngine>("terrain", "X", "Y"), 100},
        {"depth below it", 500, std::make_shared<TekKvGenericSurfacePositionEngine>("Terrain", "X", "Y", "Z", true),
         100 - 12.5},
        {"depth asked, no depth field", 500,
         std::make_shared<TekKvGenericSurfacePositionEngine>("Terrain", "X", "Y", "", true), 100},
        {"off the surface", 5000, std::make_shared<TekKvGenericSurfacePositionEngine>("Terrain", "X", "Y"), {}},
        {"no such surface", 500, std::make_shared<TekKvGenericSurfacePositionEngine>("Other", "X", "Y"), {}},
    };
    for (const TCase &c : cases) {
        FillTable({{c.X, 500.0, 12.5, {}, {}, QStringLiteral("a")}});
        // The start elevation of -7 is none of the expected results, so an engine that kept it
        // instead of asking the surface would fail the check below.
        const auto at = Place(*c.Engine, {0, 0, -7});
        // Whether there is a place at all is compared first, because the wanted elevation may only
        // be read when it holds a value.
        ASSERT_EQ(at.has_value(), c.Want.has_value()) << c.Name;
        if (at)
            EXPECT_DOUBLE_EQ(at->z(), *c.Want) << c.Name;
    }

    // A depth below the terrain: the project's terrain model must be under
    // the point.
    auto depth = std::make_shared<TekKvGenericXYZPositionEngine>("X", "Y", "Z", true);
    FillTable({{500.0, 500.0, 12.5, {}, {}, QStringLiteral("a")}});
    EXPECT_FALSE(Place(*depth)) << "no terrain model named in the project";
    ProjectSettings()->SetTerrainModelName(QStringLiteral("Terrain"));
    ASSERT_TRUE(Place(*depth));
    EXPECT_DOUBLE_EQ(Place(*depth)->z(), 87.5);
    FillTable({{5000.0, 500.0, 12.5, {}, {}, QStringLiteral("a")}});
    EXPECT_FALSE(Place(*depth)) << "off the terrain";
}

// Layers are numbered from 1, so "0", "4" and the non-number "x" find nothing in a well of three
// layers, nor does the unknown borehole B9. Borehole and layer texts are matched with outer spaces
// removed, and the borehole name without regard to case, as "b1 " and " 1 " show.
TEST_F(GenericItemsTest, WellLayerEngineStandsAtTheLayerOfTheBorehole)
{
    AddWells();
    struct TCase
    {
        const char *Bore;
        const char *Layer;
        TLayerPosition Position;
        std::optional<double> Want;
    };
    // The open layer 3 starts at depth 20. Layer 2 above it is 10 thick, so half of that is 5 and
    // the item stands at 50 - 20 - 5 = 25, not at 30 where the layer begins.
    const TCase cases[] = {
        {"B1", "2", TLayerPosition::lpCenter, 35},
        {"B1", "2", TLayerPosition::lpTop, 40},
        {"B1", "2", TLayerPosition::lpBottom, 30},
        {"b1 ", " 1 ", TLayerPosition::lpTop, 50},
        // The open last layer: half the layer above's thickness below its bottom.
        {"B1", "3", TLayerPosition::lpTop, 50 - 20 - 5},
        {"B1", "4", TLayerPosition::lpTop, {}},
        {"B1", "0", TLayerPosition::lpTop, {}},
        {"B1", "x", TLayerPosition::lpTop, {}},
        {"B9", "1", TLayerPosition::lpTop, {}},
    };
    for (const TCase &c : cases) {
        FillTable({{0.0, 0.0, 0.0, QString::fromLatin1(c.Bore), QString::fromLatin1(c.Layer), QStringLiteral("a")}});
        auto e = std::make_shared<TekKvGenericWellLayerPositionEngine>("Boreholes", "Bore", "Layer");
        e->LayerPosition = c.Position;
        // The item is placed by a copy of the engine, so the check also fails if GetNewCopy loses
        // the layer position set just before.
        const auto at = Place(*e->GetNewCopy());
        ASSERT_EQ(at.has_value(), c.Want.has_value()) << c.Bore << "/" << c.Layer;
        // The row holds 0 for X and Y, so 300 and 400 can only come from the well.
        if (at) {
            EXPECT_DOUBLE_EQ(at->z(), *c.Want) << c.Bore << "/" << c.Layer;
            EXPECT_DOUBLE_EQ(at->x(), 300);
            EXPECT_DOUBLE_EQ(at->y(), 400);
        }
    }
    // Without a layer field: at the well, elevation from the Z field.
    FillTable({{0.0, 0.0, 12.5, QStringLiteral("B1"), {}, QStringLiteral("a")}});
    // With no layer to give a height, the Z field is taken as an elevation and not as a depth:
    // 12.5 stays 12.5 and is not taken from the well's 50.
    auto e = std::make_shared<TekKvGenericWellLayerPositionEngine>("Boreholes", "Bore");
    e->FieldNameZ = QStringLiteral("Z");
    const auto at = Place(*e);
    ASSERT_TRUE(at);
    EXPECT_NEAR((*at - osg::Vec3d(300, 400, 12.5)).length(), 0, 1e-9);

    // The layer position asked of the engine at every placing.
    auto follow = std::make_shared<TekKvGenericWellLayerPositionEngine>("Boreholes", "Bore", "Layer");
    FillTable({{0.0, 0.0, 0.0, QStringLiteral("B1"), QStringLiteral("2"), QStringLiteral("a")}});
    TekKvTextItem item(FTexts, FTexts->TextItemSettings());
    ASSERT_TRUE(follow->PositionItem(&item, &FTable));
    EXPECT_DOUBLE_EQ(item.Elevation(), 35);
    // The item's position item runs again without being handed the table, so it has to hold the
    // borehole and layer of its row. It must ask the engine for the layer position each time:
    // layer 2 moves from its centre at 35 to its bottom at 30.
    follow->LayerPosition = TLayerPosition::lpBottom;
    ASSERT_TRUE(item.PositionItem()->Execute());
    EXPECT_DOUBLE_EQ(item.Elevation(), 30);
}

// The positive cases mark the limits of plain notation: 0.0001 and 100000 are still plain, while
// 0.00005 and 123456.5 get an exponent. Rounding to four decimals turns 12.345678 into 12.3457 and
// 99999.99999 into 100000, with trailing zeros dropped.
TEST_F(GenericItemsTest, FloatLabelsKeepFourDecimalsOrGoScientific)
{
    const std::pair<double, const char *> cases[] = {
        {0, "0"},           {12.345678, "12.3457"},   {2.5, "2.5"},
        {100000, "100000"}, {123456.5, "1.234565E5"}, {0.00005, "5E-5"},
        {-2.5, "-2.5E0"},   {0.0001, "0.0001"},       {99999.99999, "100000"},
    };
    // With the program-wide decimal separator, whatever the locale's.
    for (const QChar separator : {QLatin1Char('.'), QLatin1Char(',')}) {
        // The wanted texts are written with a dot, which is replaced by the separator under test,
        // so 12.3457 is expected as 12,3457 in the second round.
        const TScopedDecimalSeparator format(separator);
        for (const auto &[v, want] : cases)
            EXPECT_EQ(GenericTextFloat(v), QString::fromLatin1(want).replace(QLatin1Char('.'), separator)) << v;
    }
}

// New container settings are named "New " and the date and time of their
// making in the program's date and time format (the text and chart
// containers name theirs after their kind).
TEST_F(GenericItemsTest, NewContainersAreNamedAfterTheirMakingInTheProgramsFormat)
{
    // With these formats a name looks like "New 2024/05/17 13.45.09". The moment of making isn't
    // known to the test, so the pattern checks the shape of the name and not its value.
    TFormatSettings settings = TFormatSettings::Invariant();
    settings.ShortDateFormat = QStringLiteral("yyyy/MM/dd");
    settings.LongTimeFormat = QStringLiteral("HH.mm.ss");
    const TScopedFormatSettings format(settings);
    const QRegularExpression named(QStringLiteral("^New \\d{4}/\\d{2}/\\d{2} \\d{2}\\.\\d{2}\\.\\d{2}$"));
    // The container has to be made while the scoped format above is in force, because it gets its
    // name during construction.
    const TekKvGenericContainerSettings container;
    EXPECT_TRUE(named.match(container.DisplayName).hasMatch()) << container.DisplayName.toStdString();
}

TEST_F(GenericItemsTest, LinksOpenOnlyWebAddressesAsOneArgument)
{
    QList<QUrl> opened;
    // The opener is a shared function that the test replaces with a recorder, so no browser
    // starts. The former one is kept and put back at the end, because the recorder refers to a
    // list that lives only in this test.
    auto keep = TUrlLinkItem::Opener();
    TUrlLinkItem::Opener() = [&opened](const QUrl &AUrl) {
        opened << AUrl;
        return true;
    };
    const std::pair<const char *, bool> cases[] = {
        {"https://example.org/report?id=1&x=2", true},
        {"http://example.org/a%20b", true},
        {"  HTTPS://example.org/  ", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"/usr/bin/xterm", false},
        {"C:\\Windows\\notepad.exe", false},
        {"http://", false},
        {"ftp://example.org/x", false},
        {"", false},
    };
    for (const auto &[target, open] : cases) {
        opened.clear();
        EXPECT_EQ(TUrlLinkItem(QStringLiteral("L"), QString::fromLatin1(target)).Execute(), open) << target;
        // The count is asserted before opened[0] is read, since an empty list has no such element.
        ASSERT_EQ(opened.size(), open ? 1 : 0) << target;
        if (open)
            EXPECT_EQ(opened[0], QUrl(QString::fromLatin1(target).trimmed())) << target;
    }
    TUrlLinkItem::Opener() = keep;
}

// The same rows are read twice, once by the dataset and once by the sqlite3 program, and compared
// item by item. The test then goes on to the settings' XML, the cache file and a refresh that
// fails, each step building on the texts made before it.
TEST_F(GenericItemsTest, TextsFromTheTableWithLinksCacheAndXml)
{
    if (!kvtest::haveProgram(QStringLiteral("sqlite3")))
        GTEST_SKIP() << "the sqlite3 program is not installed";
    ASSERT_TRUE(graphsfixture::Make(Db(), FSources, FDatasets));
    TekKvGenericTextContainerSettings s;
    s.CopyFrom(*FTexts->TextContainerSettings());
    s.DatasetName = QStringLiteral("Meas");
    s.FieldNameText = QStringLiteral("temp");
    s.SetPositioningEngine(std::make_shared<TekKvGenericXYZPositionEngine>("x", "y", "z"));
    // Three definitions give a single link. The second "Station" is ignored in favour of the
    // first, which reads the field id, and "Missing" names a field the table doesn't have.
    s.AddUrlFieldItem(QStringLiteral("Station"), QStringLiteral("id"), TLinkStyle::lsWeb);
    s.AddUrlFieldItem(QStringLiteral("Station"), QStringLiteral("d"));
    s.AddUrlFieldItem(QStringLiteral("Missing"), QStringLiteral("nofield"));
    FTexts->UpdateSettings(s);
    ASSERT_TRUE(FTexts->RefreshData()) << FMessages.join(QLatin1Char('|')).toStdString();

    // The dataset reads the rows with a position (inside the scene extent).
    const QStringList rows = graphsfixture::Sqlite(
        Db(), QStringLiteral("SELECT x, y, z, temp, id FROM MEAS WHERE x IS NOT NULL AND y IS NOT NULL;"));
    // Items and rows are paired by index below, so both the number and the order must agree.
    ASSERT_EQ(FTexts->ItemCount(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        // The sqlite3 program separates columns with a bar and prints null as nothing, so f[0] to
        // f[4] are x, y, z, temp and id as the SELECT lists them.
        const QStringList f = rows[i].split(QLatin1Char('|'));
        TekKvTextItem *t = FTexts->TextItem(i);
        if (!f[0].isEmpty()) { // a row without X keeps the new item's place
            EXPECT_DOUBLE_EQ(t->Easting(), f[0].toDouble()) << i;
            EXPECT_DOUBLE_EQ(t->Northing(), f[1].toDouble()) << i;
        }
        // An empty text converts to 0, so a row with a null z is expected at elevation 0.
        EXPECT_NEAR(t->Elevation(), f[2].toDouble(), 1e-4) << i;
        // A null value must give an empty label and not "0", which would look like a measured
        // zero.
        EXPECT_EQ(t->Text(), f[3].isEmpty() ? QString() : GenericTextFloat(f[3].toDouble())) << i;
        ASSERT_EQ(t->UrlItems().size(), 1u) << "the first definition of a name, no link of a missing field";
        EXPECT_EQ(t->UrlItems().at(QStringLiteral("Station"))->UrlValue, f[4]) << i;
        EXPECT_EQ(t->UrlItems().at(QStringLiteral("Station"))->LinkStyle, TLinkStyle::lsWeb);
    }

    // The XML gives the same settings; the cache the same texts and places.
    EXPECT_EQ(XmlOf(ReloadCopy(FTexts)), XmlOf(FTexts));
    // Texts and places are copied out because Clear takes the items away. No SaveCache is called
    // before LoadCache, so the cache file must have been written by the refresh itself.
    std::vector<std::pair<QString, osg::Vec3d>> placed;
    for (int i = 0; i < FTexts->ItemCount(); ++i) {
        TekKvTextItem *t = FTexts->TextItem(i);
        placed.emplace_back(t->Text(), osg::Vec3d(t->Easting(), t->Northing(), t->Elevation()));
    }
    FTexts->Clear();
    FTexts->CacheManager()->SetVersionRead(1);
    FTexts->LoadCache();
    ASSERT_EQ(FTexts->ItemCount(), int(placed.size()));
    for (int i = 0; i < FTexts->ItemCount(); ++i) {
        TekKvTextItem *t = FTexts->TextItem(i);
        EXPECT_EQ(t->Text(), placed[size_t(i)].first);
        EXPECT_NEAR((osg::Vec3d(t->Easting(), t->Northing(), t->Elevation()) - placed[size_t(i)].second).length(), 0,
                    1e-4);
        EXPECT_TRUE(t->UrlItems().empty()) << "links come with the next refresh";
    }

    // A failed refresh (no text field) keeps the cache file as it was.
    const QString cache = FTexts->CacheManager()->GetCacheFile(TekKvGenericTexts::CacheName(), false)->FileNameFull();
    // The whole file is compared byte for byte, so a failed refresh may neither empty the cache
    // nor write it anew.
    const QByteArray before = kvtest::readFile(cache);
    s.FieldNameText = QStringLiteral("nofield");
    FTexts->UpdateSettings(s);
    // Earlier messages are dropped so that the list holds just the one from this refresh, naming
    // the field and the dataset.
    FMessages.clear();
    EXPECT_FALSE(FTexts->RefreshData());
    EXPECT_EQ(FMessages, QStringList({QStringLiteral("Field: [nofield] is not found in dataset: [Meas]")}));
    EXPECT_EQ(kvtest::readFile(cache), before);
}

// An item is made only for a row that lies on the surface, and the other rows with a position are
// counted. If 100 rows had a position and 40 of them lay on the surface, there would be 40 items
// and a count of 60.
TEST_F(GenericItemsTest, RowsWithoutPlaceAreSkippedAndCounted)
{
    if (!kvtest::haveProgram(QStringLiteral("sqlite3")))
        GTEST_SKIP() << "the sqlite3 program is not installed";
    ASSERT_TRUE(graphsfixture::Make(Db(), FSources, FDatasets));
    auto *surface = Add<TGenericTestSurface>();
    surface->SetDisplayName(QStringLiteral("Terrain"));
    // The surface covers x up to 1000 only.
    TekKvGenericTextContainerSettings s;
    s.CopyFrom(*FTexts->TextContainerSettings());
    s.DatasetName = QStringLiteral("Meas");
    s.FieldNameText = QStringLiteral("id");
    s.SetPositioningEngine(std::make_shared<TekKvGenericSurfacePositionEngine>("Terrain", "x", "y"));
    FTexts->UpdateSettings(s);
    ASSERT_TRUE(FTexts->RefreshData());
    // The condition follows the limits in ElevationAt, borders included, since BETWEEN takes in
    // both ends. A null y fails the comparison, so such rows are in neither this count nor the
    // next.
    const QStringList on = graphsfixture::Sqlite(
        Db(), QStringLiteral("SELECT count(*) FROM MEAS WHERE x IS NOT NULL AND x BETWEEN 0 AND 1000 AND y <= 1000;"));
    const QStringList all =
        graphsfixture::Sqlite(Db(), QStringLiteral("SELECT count(*) FROM MEAS WHERE x IS NOT NULL AND y IS NOT NULL;"));
    ASSERT_EQ(on.size(), 1);
    EXPECT_EQ(FTexts->ItemCount(), on[0].toInt());
    EXPECT_EQ(FTexts->ItemFactory()->NoPlaceRows(), all[0].toInt() - on[0].toInt());
    for (int i = 0; i < FTexts->ItemCount(); ++i)
        EXPECT_DOUBLE_EQ(FTexts->TextItem(i)->Elevation(), 100);
}

// The engine goes through the settings into the XML and has to come back with the same class name.
// Where the name is kept, the whole XML text must match too, which covers the field names, the
// depth flag and the layer position.
TEST_F(GenericItemsTest, EnginesSurviveTheProjectXml)
{
    auto well = std::make_shared<TekKvGenericWellLayerPositionEngine>("Boreholes", "Bore", "Layer");
    well->LayerPosition = TLayerPosition::lpBottom;
    well->FieldNameZ = QStringLiteral("Z");
    struct TCase
    {
        TKvPositionEnginePtr Engine;
        const char *Back;
    };
    const TCase cases[] = {
        {std::make_shared<TekKvGenericXYZPositionEngine>("X", "Y", "Z", true), "TekKvGenericXYZPositionEngine"},
        {std::make_shared<TekKvGenericSurfacePositionEngine>("S", "X", "Y", "Z", true),
         "TekKvGenericSurfacePositionEngine"},
        {well, "TekKvGenericWellLayerPositionEngine"},
        // The dummy engine comes back as an XY engine reading nothing.
        {std::make_shared<TekKvGenericDummyPositionEngine>(), "TekKvGenericXYPositionEngine"},
    };
    for (const TCase &c : cases) {
        TekKvGenericTextContainerSettings s;
        // The settings clone the engine they are given, so changing the caller's engine afterwards
        // has no effect on them; it has to be set again.
        s.SetPositioningEngine(c.Engine);
        EXPECT_NE(s.PositioningEngine(), c.Engine) << "the settings keep a copy of their own";
        FTexts->UpdateSettings(s);
        TekKvGenericTexts *copy = ReloadCopy(FTexts);
        EXPECT_EQ(copy->ContainerSettings()->PositioningEngine()->GetEngineName(), QString::fromLatin1(c.Back));
        // The dummy engine is left out of the text comparison because it returns under another
        // name, so the two texts need not agree.
        if (QString::fromLatin1(c.Back) == c.Engine->GetEngineName())
            EXPECT_EQ(XmlOf(copy), XmlOf(FTexts)) << c.Back;
        delete copy;
    }
    // A renamed fit object is followed.
    TekKvGenericTextContainerSettings s;
    s.SetPositioningEngine(std::make_shared<TekKvGenericSurfacePositionEngine>("Terrain", "X", "Y"));
    FTexts->UpdateSettings(s);
    // No object is passed, so the match rests on the old name alone. "TERRAIN" finds the stored
    // "Terrain", which shows that letter case is ignored here as well.
    FTexts->ObjectNameChanged(nullptr, QStringLiteral("TERRAIN"), QStringLiteral("Ground"));
    EXPECT_EQ(FTexts->ContainerSettings()->PositioningEngine()->GetFitObjectName(), QStringLiteral("Ground"));
}

// A new chart starts whenever the value of the grouping field changes from one row to the next.
// The rows A, A, B, A give three charts, not two, so a table must be sorted by that field to get
// one chart for each borehole.
TEST_F(GenericItemsTest, ChartsGroupConsecutiveRowsAndKeepTheirValues)
{
    auto *charts = Add<TekKvGenericCharts>();
    charts->CacheManager()->SetCacheFolder(FTempRoot.path());
    TekKvGenericChartContainerSettings *s = charts->ChartContainerSettings();
    s->FieldNamePrimOrder = QStringLiteral("Bore");
    s->SetPositioningEngine(std::make_shared<TekKvGenericXYPositionEngine>("X", "Y"));
    s->Chart.AddSerie(QStringLiteral("seq"), TekKvGenericSeriesKind::gskLine);
    s->Chart.AddSerie(QStringLiteral("txt"), TekKvGenericSeriesKind::gskBar);
    s->Chart.AddSerie(QStringLiteral("val"), TekKvGenericSeriesKind::gskPoints);
    s->Chart.AddSerie(QStringLiteral("none"), TekKvGenericSeriesKind::gskPoints);
    // A series is defined in two places under the same name: in Chart for how it is drawn and here
    // for where its values come from. The second entry is a field name for svtFieldName but a
    // fixed text for svtText, so "lab" is repeated for each point and is not looked up in the
    // table.
    s->GenericChartSeries[QStringLiteral("seq")] = {"seq", "", "Z", TGenericSeriesValueTypes::svtSequential};
    s->GenericChartSeries[QStringLiteral("txt")] = {"txt", "lab", "Z", TGenericSeriesValueTypes::svtText};
    s->GenericChartSeries[QStringLiteral("val")] = {"val", "X", "Z", TGenericSeriesValueTypes::svtFieldName};
    s->GenericChartSeries[QStringLiteral("none")] = {"none", "", "Z", TGenericSeriesValueTypes::svtNone};
    // Boreholes A, A, B, A: three charts; a null Z gives 0.
    FillTable({{1.0, 10.0, 5.0, QStringLiteral("A"), {}, {}},
               {2.0, 20.0, {}, QStringLiteral("A"), {}, {}},
               {3.0, 30.0, 7.0, QStringLiteral("B"), {}, {}},
               {4.0, 40.0, 9.0, QStringLiteral("A"), {}, {}}});
    ASSERT_TRUE(charts->ItemFactory()->ContainsFields(&FTable, false));
    charts->ItemFactory()->CreateNewItems(charts, &FTable);
    ASSERT_EQ(charts->ItemCount(), 3);
    EXPECT_DOUBLE_EQ(charts->ChartItem(0)->Easting(), 1) << "the group's first row places the chart";
    EXPECT_DOUBLE_EQ(charts->ChartItem(2)->Easting(), 4);
    const TekKvChartItem *a = charts->ChartItem(0);
    ASSERT_EQ(a->GenericChartSeriesValues.size(), 3u) << "no list for a series without points";
    const auto &seq = a->GenericChartSeriesValues.at(QStringLiteral("seq"));
    // Sequential X values count from 0 within the group. The second row has a null Z and still
    // keeps its point, with Y at 0, so the X and Y lists stay equally long.
    EXPECT_EQ(seq.XValues, (std::vector<double>{0, 1}));
    EXPECT_EQ(seq.YValues, (std::vector<double>{5, 0}));
    const auto &txt = a->GenericChartSeriesValues.at(QStringLiteral("txt"));
    EXPECT_EQ(txt.XTexts, (std::vector<QString>{QStringLiteral("lab"), QStringLiteral("lab")}));
    EXPECT_EQ(a->GenericChartSeriesValues.at(QStringLiteral("val")).XValues, (std::vector<double>{1, 2}));
    EXPECT_EQ(charts->ChartItem(1)->GenericChartSeriesValues.at(QStringLiteral("seq")).YValues,
              (std::vector<double>{7}));

    // A long group grows its lists and keeps every value through the cache.
    std::vector<TGenericRow> many;
    // Row i has the value i / 2, so the last of the 250 rows, number 249, must come back as 124.5.
    for (int i = 0; i < 250; ++i)
        many.push_back({double(i), 0.0, double(i) * 0.5, QStringLiteral("W"), {}, {}});
    FillTable(many);
    // Without this the three charts made above would still be there and the count of one below
    // would fail.
    charts->Clear();
    charts->ItemFactory()->CreateNewItems(charts, &FTable);
    ASSERT_EQ(charts->ItemCount(), 1);
    charts->SaveCache();
    TekKvGenericCharts *copy = ReloadCopy(charts);
    EXPECT_EQ(XmlOf(copy), XmlOf(charts));
    EXPECT_EQ(copy->ChartContainerSettings()->GenericChartSeries.size(), 4u) << "the definitions are stored";
    ASSERT_EQ(copy->ChartContainerSettings()->Chart.Series.size(), 4u);
    // Series keep the order in which they were added, so index 1 is "txt", the bar series.
    EXPECT_EQ(copy->ChartContainerSettings()->Chart.Series[1].Kind, TekKvGenericSeriesKind::gskBar);
    // The values are copied, not referenced, because Clear on the next line removes the chart that
    // holds them.
    const std::vector<double> ys = charts->ChartItem(0)->GenericChartSeriesValues.at(QStringLiteral("seq")).YValues;
    charts->Clear();
    charts->CacheManager()->SetVersionRead(1);
    charts->LoadCache();
    ASSERT_EQ(charts->ItemCount(), 1);
    EXPECT_TRUE(charts->ChartItem(0)->NeedsRefresh) << "restored charts have no picture yet";
    const auto &back = charts->ChartItem(0)->GenericChartSeriesValues.at(QStringLiteral("seq"));
    EXPECT_EQ(back.YValues, ys);
    ASSERT_EQ(back.Count(), 250);
    EXPECT_DOUBLE_EQ(back.YValues[249], 124.5);

    // A missing field is named, and nothing is made.
    s->GenericChartSeries[QStringLiteral("val")].FieldNameX = QStringLiteral("nofield");
    FMessages.clear();
    EXPECT_FALSE(charts->ItemFactory()->ContainsFields(&FTable, true));
    EXPECT_EQ(FMessages, QStringList({QStringLiteral("Field: [nofield] is not found in dataset: []")}));
}

// A frame takes only the items of the grid cells near the camera; of those
// the items within the visible distance are drawn: exactly the items a test
// of every item finds, wherever the camera is.
TEST_F(GenericItemsTest, AFrameDrawsExactlyTheItemsWithinTheVisibleDistance)
{
    // A container read from the project (loading the node resets the
    // object's draw hooks).
    TekKvGenericTexts *texts = ReloadCopy(FTexts);
    TekKvGenericTextItemSettings s;
    // The limit is compared strictly, so an item at exactly 150 from the camera is not expected to
    // be drawn.
    s.MaxDist = 150;
    texts->UpdateItemSettings(s);
    // The fixed seed gives the same scatter on each run, so a failure can be repeated.
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> u(0, 2000);
    for (int i = 0; i < 2000; ++i) {
        auto *t = new TekKvTextItem(texts, texts->TextItemSettings());
        // The item is added first and moved afterwards, so the container has to sort it into its
        // cells by its final place, not by the place it had when added.
        texts->AddChild(t);
        t->SetEasting(567000 + u(rng));
        t->SetNorthing(6210000 + u(rng));
        t->SetElevation(u(rng) / 20);
    }
    ASSERT_GT(texts->ItemCount(), 0);
    const osg::Vec3d anchor = texts->Item(0)->AbsolutePosition();
    // The offsets 149 and 151 put the first item just inside and just outside the limit. The
    // camera at 5000 is at least 3000 away from all the items in x, as they spread over 2000, so
    // nothing may be drawn there.
    const osg::Vec3d cameras[] = {anchor, anchor + osg::Vec3d(149, 0, 0), anchor + osg::Vec3d(-300, 40, 220),
                                  anchor + osg::Vec3d(5000, 0, 5000), anchor + osg::Vec3d(151, 0, 0)};
    for (const osg::Vec3d &camera : cameras) {
        TRenderContextInfo rci;
        rci.cameraPosition = camera;
        // The container has to run first, since it sets the node masks that the loop reads to tell
        // which items were taken for this frame.
        texts->DetermineVisibility(rci);
        int drawn = 0, want = 0, visited = 0;
        for (int i = 0; i < texts->ItemCount(); ++i) {
            TekKvGenericItemTemplate *t = texts->Item(i);
            const bool near = (t->AbsolutePosition() - camera).length() < 150;
            want += near;
            const bool taken = t->Node()->getNodeMask() != 0u;
            // Taking a cell may bring in items that are too far away, and the item's own test
            // drops them later. Leaving out a near item can't be mended later, so only that is an
            // error here.
            EXPECT_TRUE(taken || !near) << "a near item was left out";
            visited += taken;
            // The item's own test runs only for items the container took, as in a frame, so drawn
            // counts those that pass both steps.
            drawn += taken && t->DetermineVisibility(rci);
        }
        EXPECT_EQ(drawn, want);
        // With 2000 items the limit is 500. About 35 items are expected within 150 of a camera
        // well inside the field, so there is room for whole cells but not for a walk over all the
        // items.
        EXPECT_LT(visited, texts->ItemCount() / 4) << "the far cells are not visited";
        EXPECT_EQ(visited, texts->CandidateCount());
    }
}
