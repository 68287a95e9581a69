// Project settings: scene coordinates, fly extent, XML, favourites.
#include "kvKalvoraSettings.h"
#include "kvObjectUtils.h"

#include "kvFormatSettings.h"
#include "qmUtils.h"
#include "scene/kvGLScene.h"

#include <QDomDocument>

#include <gtest/gtest.h>

namespace {

// Every test starts from fresh project settings and leaves fresh ones behind.
class ProjectSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { ResetProjectSettings(); }
    void TearDown() override { ResetProjectSettings(); }
};

// Hands back the text and leaves the document filled for loading it again. The root is attached
// before saving. An indent of -1 writes no line breaks, so the tests can search for a whole
// element as one piece of text.
QString saveToText(TekKalvoraSettings &s, QDomDocument &doc)
{
    doc = QDomDocument();
    QDomElement root = doc.createElement(QStringLiteral("Kalvora"));
    doc.appendChild(root);
    s.SaveXML(doc, root);
    return doc.toString(-1);
}

} // namespace

TEST_F(ProjectSettingsTest, SceneCoordinatesWithFalseOriginAndVerticalScale)
{
    // The conversion functions take no settings argument and read these shared ones, so the origin
    // and scale must be set before the first call.
    TekKalvoraSettings *s = ProjectSettings();
    s->SetFalseEasting(1000);
    s->SetFalseNorthing(2000);
    s->SetVerticalScale(5);

    struct Case
    {
        double easting, northing, elevation; // world
        double x, y, z;                      // scene
    };
    // Scene X is easting - 1000, Y is elevation * 5 and Z is 2000 - northing. The last case gives
    // 900 - 1000 = -100, 1.5 * 5 = 7.5 and 2000 - 1500 = 500.
    for (const Case c : {Case{1500, 2000, 0, 500, 0, 0},          // imported 500 east of the false origin
                         Case{1000, 2000, 10, 0, 50, 0},          // elevation times the vertical scale
                         Case{1000, 2100, -20, 0, -100, -100},    // north is negative scene Z
                         Case{900, 1500, 1.5, -100, 7.5, 500}}) { // south and west of the origin
        EXPECT_DOUBLE_EQ(EastingToSceneX(c.easting), c.x);
        EXPECT_DOUBLE_EQ(ElevationToSceneY(c.elevation), c.y);
        EXPECT_DOUBLE_EQ(NorthingToSceneZ(c.northing), c.z);
        // The inverse functions must lead back to the same world values, which guards the sign of
        // Z and the division by the scale.
        EXPECT_DOUBLE_EQ(SceneXToEasting(c.x), c.easting);
        EXPECT_DOUBLE_EQ(SceneYToElevation(c.y), c.elevation);
        EXPECT_DOUBLE_EQ(SceneZToNorthing(c.z), c.northing);
    }
}

TEST_F(ProjectSettingsTest, ObjectAbsolutePositionInWorldCoordinates)
{
    ProjectSettings()->SetFalseNorthing(500);
    ProjectSettings()->SetFalseEasting(100);
    ProjectSettings()->SetVerticalScale(2);
    TGLDummyCube parent;
    // Moves the parent off the origin so that local and absolute positions differ along X.
    parent.SetPosition(10, 0, 0);
    auto *object = new TGLDummyCube(&parent);
    parent.AddChild(object);

    EXPECT_DOUBLE_EQ(GetObjectAbsoluteNorthing(object), 500);
    // Z becomes -(600 - 500) = -100; the false northing is taken off before the sign is turned.
    SetObjectAbsoluteNorthing(object, 600);
    EXPECT_DOUBLE_EQ(object->AbsolutePosition().z(), -100);
    EXPECT_DOUBLE_EQ(GetObjectAbsoluteNorthing(object), 600);

    // The absolute X is 150 - 100 = 50. The parent already supplies 10 of it, so the local
    // position has to be 40.
    SetObjectAbsoluteEasting(object, 150);
    EXPECT_DOUBLE_EQ(object->AbsolutePosition().x(), 50);
    EXPECT_DOUBLE_EQ(object->Position().x(), 40); // the parent is at 10
    EXPECT_DOUBLE_EQ(GetObjectAbsoluteEasting(object), 150);

    // The elevation is multiplied by the vertical scale: -7 * 2 = -14. There is no false origin
    // for heights.
    SetObjectAbsoluteElevation(object, -7);
    EXPECT_DOUBLE_EQ(object->AbsolutePosition().y(), -14);
    EXPECT_DOUBLE_EQ(GetObjectAbsoluteElevation(object), -7);
}

TEST_F(ProjectSettingsTest, VerticalScaleTellsListenersEveryTime)
{
    std::vector<double> seen;
    const int id = TekKalvoraSettings::AddVerticalScaleListener([&](double v) { seen.push_back(v); });
    ProjectSettings()->SetVerticalScale(3);
    // Setting the same value again still notifies, so listeners must cope with repeated calls.
    ProjectSettings()->SetVerticalScale(3);
    // The listener holds a reference to the local vector and is shared by all settings objects, so
    // it has to be removed here. The 4 set afterwards is no longer recorded.
    TekKalvoraSettings::RemoveVerticalScaleListener(id);
    ProjectSettings()->SetVerticalScale(4);
    EXPECT_EQ(seen, (std::vector<double>{3, 3}));
}

TEST_F(ProjectSettingsTest, FlyExtentWidensByHalfTheLargerSide)
{
    TekKalvoraSettings s;
    s.UpdateFlyExtent(); // an empty scene extent changes nothing
    EXPECT_EQ(s.FlyExtent().MinX(), 0);
    // The sides are 1000 in X and 400 in Y. Half of the larger one, 500, is added on all four
    // sides, so Y widens by more than its own length.
    s.SceneExtent() = TqmExtent(1000, 2000, 5000, 5400, -50, 100);
    s.UpdateFlyExtent();
    EXPECT_EQ(s.FlyExtent().MinX(), 500);
    EXPECT_EQ(s.FlyExtent().MaxX(), 2500);
    EXPECT_EQ(s.FlyExtent().MinY(), 4500);
    EXPECT_EQ(s.FlyExtent().MaxY(), 5900);
    EXPECT_EQ(s.FlyExtent().MinZ(), 0); // Z bounds stay
}

TEST_F(ProjectSettingsTest, XmlRoundTripOfEveryValue)
{
    // Saving formats numbers with the current separator, so it is fixed to a dot for the text
    // checks below. Loading is told its separator as an argument.
    TScopedDecimalSeparator dot(QLatin1Char('.'));
    TekKalvoraSettings s;
    // Coordinates are saved with two decimals, so this comes back as 512000.26. The vertical scale
    // and the Z factor keep more digits.
    s.SetFalseEasting(512000.256);
    s.SetFalseNorthing(6200000.5);
    s.SetVerticalScale(1.524);
    s.SceneExtent() = TqmExtent(512000, 522000, 6200000, 6210000, -100, 200);
    auto fav = std::make_unique<TekKvExtentFavorite>();
    fav->DisplayName = QStringLiteral("North");
    fav->Extent() = TqmExtent(1, 2, 3, 4, 5, 6);
    // Ownership passes to the list and `fav` is empty afterwards, so its values are set before
    // this call.
    s.ExtentFavorites().Add(std::move(fav));
    s.SetFlyToTerrainName(QStringLiteral("Terrain"));
    s.SetTerrainModelName(QStringLiteral("DTM"));
    s.SetBlankingInversed(true);
    s.SetEPSG(25832);
    s.PointTypeDefinitions() = QStringList{QStringLiteral("Top"), QStringLiteral("Base")};
    // The empty middle entry has to survive, as the position in the list counts. It is saved as
    // "Good;;Poor" and must not collapse on loading.
    s.PointQualityDefinitions() = QStringList{QStringLiteral("Good"), QString(), QStringLiteral("Poor")};
    s.UnitHandling().SetZFactor(0.30480061);
    s.UnitHandling().SetZName(QStringLiteral("feet"));

    QDomDocument doc;
    const QString xml = saveToText(s, doc);
    EXPECT_FALSE(s.ModelGUID().isEmpty()); // made at saving time
    EXPECT_TRUE(xml.contains(QStringLiteral("<FalseEasting>512000.26</FalseEasting>"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<VerticalScale>1.524</VerticalScale>"))) << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<PointQualityDefinitions>Good;;Poor</PointQualityDefinitions>")));
    const QDomElement settings = doc.documentElement().firstChildElement(QStringLiteral("Settings"));
    EXPECT_EQ(settings.firstChildElement().tagName(), QStringLiteral("UnitHandling"));

    TekKalvoraSettings r;
    r.LoadXML(doc, doc.documentElement(), QLatin1Char('.'));
    EXPECT_DOUBLE_EQ(r.FalseEasting(), 512000.26);
    EXPECT_DOUBLE_EQ(r.FalseNorthing(), 6200000.5);
    EXPECT_DOUBLE_EQ(r.VerticalScale(), 1.524);
    EXPECT_EQ(r.SceneExtent().MaxY(), 6210000);
    EXPECT_EQ(r.SceneExtent().MinZ(), -100);
    // The fly extent is worked out from the loaded scene extent: both sides are 10000, so it
    // reaches 5000 further, to 507000.
    EXPECT_EQ(r.FlyExtent().MinX(), 512000 - 5000);
    ASSERT_EQ(r.ExtentFavorites().Count(), 1);
    EXPECT_EQ(r.ExtentFavorites().Items(0)->DisplayName, QStringLiteral("North"));
    EXPECT_EQ(r.ExtentFavorites().Items(0)->Extent().MaxZ(), 6);
    EXPECT_EQ(r.ModelGUID(), s.ModelGUID());
    EXPECT_EQ(r.FlyToTerrainName(), QStringLiteral("Terrain"));
    EXPECT_EQ(r.TerrainModelName(), QStringLiteral("DTM"));
    EXPECT_TRUE(r.BlankingInversed());
    EXPECT_EQ(r.EPSG(), 25832);
    EXPECT_EQ(r.PointTypeDefinitions(), (QStringList{QStringLiteral("Top"), QStringLiteral("Base")}));
    EXPECT_EQ(r.PointQualityDefinitions(), (QStringList{QStringLiteral("Good"), QString(), QStringLiteral("Poor")}));
    EXPECT_DOUBLE_EQ(r.UnitHandling().ZFactor(), 0.30480061);
    EXPECT_EQ(r.UnitHandling().ZName(), QStringLiteral("feet"));
}

TEST_F(ProjectSettingsTest, ReadsFloatsWithTheProjectsDecimalSeparator)
{
    QDomDocument doc;
    doc.setContent(QStringLiteral("<Kalvora><Settings><FalseEasting>1000,25</FalseEasting>"
                                  "<VerticalScale>2,5</VerticalScale></Settings></Kalvora>"));
    TekKalvoraSettings r;
    // The given separator decides how the text is read: with a comma "1000,25" becomes 1000.25.
    // The absent northing keeps its initial 0.
    r.LoadXML(doc, doc.documentElement(), QLatin1Char(','));
    EXPECT_DOUBLE_EQ(r.FalseEasting(), 1000.25);
    EXPECT_DOUBLE_EQ(r.VerticalScale(), 2.5);
    EXPECT_DOUBLE_EQ(r.FalseNorthing(), 0);
}

TEST_F(ProjectSettingsTest, DefinitionListsAndMissingValues)
{
    TekKalvoraSettings s;
    s.PointQualityDefinitions().clear();
    s.PointTypeDefinitions() = QStringList{QStringLiteral("A")};
    QDomDocument doc;
    const QString xml = saveToText(s, doc);
    // Neither an empty list nor one with the single entry "A" is written.
    EXPECT_FALSE(xml.contains(QStringLiteral("PointTypeDefinitions")));
    EXPECT_FALSE(xml.contains(QStringLiteral("PointQualityDefinitions")));

    TekKalvoraSettings r;
    // Values set beforehand show what missing elements do: the GUID is emptied, the false easting
    // keeps its 77, and the cleared type list is refilled with ten numbered defaults.
    r.SetModelGUID(QStringLiteral("{OLD}"));
    r.SetFalseEasting(77);
    r.PointTypeDefinitions().clear();
    // A project without model GUID, favourites and lists.
    QDomDocument old;
    old.setContent(QStringLiteral("<Kalvora><Settings><FalseNorthing>5</FalseNorthing></Settings></Kalvora>"));
    r.LoadXML(old, old.documentElement(), QLatin1Char('.'));
    EXPECT_EQ(r.ModelGUID(), QString());
    EXPECT_EQ(r.FalseEasting(), 77);
    EXPECT_EQ(r.FalseNorthing(), 5);
    EXPECT_EQ(r.PointTypeDefinitions().size(), 10);
    EXPECT_EQ(r.PointTypeDefinitions().first(), QStringLiteral("Type 1"));
    EXPECT_EQ(r.PointQualityDefinitions().last(), QStringLiteral("Quality 10"));
}

TEST_F(ProjectSettingsTest, FavouritesAsText)
{
    TScopedDecimalSeparator dot(QLatin1Char('.'));
    TekKvExtentFavorites favs;
    QString shown;
    const TMessageDlgHandler old = SetMessageDlgHandler([&](const QString &text, TMsgDlgType, TMsgDlgButtons) {
        shown = text;
        return TModalResult::mrOk;
    });
    // A line holds a name and min and max for X and then Y. "Bad" has too few numbers, so reading
    // stops there with a message: "Town" stays in the list and "Never" is not reached.
    EXPECT_FALSE(favs.FromStringList(
        {QStringLiteral("Town;100;200;300;400"), QStringLiteral("Bad;1;2"), QStringLiteral("Never;1;2;3;4")}));
    // Put back as soon as the call is over, because the handler writes into the local string.
    SetMessageDlgHandler(old);
    EXPECT_EQ(shown, QStringLiteral("Something went wrong, please check the format of the file! Try to export to "
                                    "file, to see correct format."));
    ASSERT_EQ(favs.Count(), 1);
    EXPECT_EQ(favs.Items(0)->Extent().MaxY(), 400);

    QStringList lines;
    favs.ToStringList(lines);
    // Writing adds the two Z bounds, which the line read above did not have; they come out as 0.
    EXPECT_EQ(lines, QStringList{QStringLiteral("Town;100;200;300;400;0;0")});
}
