// Document planes: their settings in the object XML and the cache stream,
// the planes made from the rows of a tabular dataset at the parts they name,
// their size and place from the picture and the vertical scale, and turning
// to a distant camera.
#include "SceneObjectFixtures.h"

#include "dataset/kvClientDataSet.h"
#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvSubObjectPlanes.h"
#include "qmXMLUtils.h"
#include "scene/kvGLPrimitives.h"

#include <QDomDocument>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

using namespace scenetest;

namespace {

// A scene object whose parts are the wells W1 and W2.
class WellsHost : public TestObject
{
public:
    WellsHost() : TestObject(nullptr, QStringLiteral("Wells"))
    {
        // Parts keeps the order of this list, so the tests reach W1 as Parts[0] and W2 as
        // Parts[1]. Each part is also a child of the host; the vector holds plain pointers and
        // deletes nothing.
        for (const char *id : {"W1", "W2"}) {
            auto *part = new TestPart(this, QString::fromLatin1(id));
            AddChild(part);
            Parts.push_back(part);
        }
    }
    // With Enabled set to false, refreshing a plane document of this host makes no planes.
    bool SubO_Enabled() override { return Enabled; }
    // Offers each part under its own identifier, which is how the ID in a dataset row finds the
    // part that takes the plane.
    void SubO_GetItemHosts(TekSubItemsHosts *AHosts) override
    {
        for (TestPart *p : Parts)
            AHosts->Add(p, p->IDStr());
    }
    std::vector<TestPart *> Parts;
    bool Enabled = true;
};

// The dataset rows: ID, X, Y, Z, FILE, TOP, BOT.
std::unique_ptr<TClientDataSet> rows()
{
    auto d = std::make_unique<TClientDataSet>();
    d->AddFieldDef(QStringLiteral("ID"), TFieldType::ftString, 20);
    for (const char *f : {"X", "Y", "Z"})
        d->AddFieldDef(QString::fromLatin1(f), TFieldType::ftFloat);
    d->AddFieldDef(QStringLiteral("FILE"), TFieldType::ftString, 200);
    d->AddFieldDef(QStringLiteral("TOP"), TFieldType::ftFloat);
    d->AddFieldDef(QStringLiteral("BOT"), TFieldType::ftFloat);
    // The fields have to be defined before this call, and rows can be appended only after it.
    d->CreateDataSet();
    struct Row
    {
        const char *id;
        double x, top;
        const char *file;
    };
    // The rows cover the cases of the match: W1 twice, a null ID, W9 which no part has, and "w2"
    // in lower case. X and TOP differ in each row, so a plane shows which row it came from.
    const Row data[] = {{"W1", 100, 30, "a.png"},
                        {nullptr, 200, 31, "b.png"},
                        {"W9", 300, 32, "c.png"},
                        {"w2", 400, 33, "d.png"},
                        {"W1", 500, 34, nullptr}};
    for (const Row &r : data) {
        d->Append();
        // A null ID or FILE is not written at all, so the field stays null in the posted row
        // instead of holding an empty string.
        if (r.id)
            d->SetAsString(QStringLiteral("ID"), QString::fromLatin1(r.id));
        d->SetAsFloat(QStringLiteral("X"), r.x);
        // Y is X plus 1 (100 gives 101), so swapped coordinates would be noticed.
        d->SetAsFloat(QStringLiteral("Y"), r.x + 1);
        d->SetAsFloat(QStringLiteral("Z"), 5);
        if (r.file)
            d->SetAsString(QStringLiteral("FILE"), QString::fromLatin1(r.file));
        d->SetAsFloat(QStringLiteral("TOP"), r.top);
        d->SetAsFloat(QStringLiteral("BOT"), 10);
        d->Post();
    }
    return d;
}

class SubObjectPlanes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TekSubObjectTableProvider p;
        // The provider knows one dataset, "Logs", and returns false for other names. It supplies
        // the rows and the names of the ID and coordinate fields; the fields for the file and the
        // depths are chosen in the document. Each call builds a new set of rows, so tests do not
        // share a cursor.
        p.GetTable = [this](const QString &AName, TekSubObjectTable &ATable) {
            Asked << AName;
            if (AName != QStringLiteral("Logs"))
                return false;
            ATable.Data = rows();
            ATable.FieldNameID = QStringLiteral("ID");
            ATable.FieldNameX = QStringLiteral("X");
            ATable.FieldNameY = QStringLiteral("Y");
            ATable.FieldNameZ = QStringLiteral("Z");
            return true;
        };
        SetSubObjectTableProvider(p);
    }
    // The provider's lambda holds a pointer to this fixture, so it must be replaced before the
    // fixture is destroyed.
    void TearDown() override { SetSubObjectTableProvider({}); }

    SceneFixture fx;
    // Dataset names in the order the provider was asked for them, including those it refused.
    QStringList Asked;
};

} // namespace

TEST_F(SubObjectPlanes, SettingsComeBackFromTheObjectXml)
{
    TestObject o(nullptr);
    TekSubObjectPlaneDoc doc(&o);
    EXPECT_EQ(doc.DisplayName(), "Document With Position");
    // A field that is not chosen holds the text "(none)", not an empty string.
    EXPECT_EQ(doc.FieldURL, "(none)");
    EXPECT_EQ(doc.ProfilePositionH, TekSubPlanePositionH::spphRight);
    doc.FieldURL = QStringLiteral("FILE");
    doc.FieldZMin = QStringLiteral("BOT");
    doc.FieldZMax = QStringLiteral("TOP");
    doc.FieldDX = QStringLiteral("WIDTH");
    doc.Orientation = TekSubPlaneOrientation::spoHorizontal;
    doc.ProfilePositionH = TekSubPlanePositionH::spphLeft;
    doc.ProfilePositionV = TekSubPlanePositionV::sppvBelow;
    doc.GeometryOffsetH = 7.5;
    QDomDocument xml;
    QDomElement node = xml.createElement(QStringLiteral("SubObject"));
    xml.appendChild(node);
    doc.SaveXML(xml, node);
    EXPECT_EQ(XMLReadString(node, QStringLiteral("ClassName"), {}), "TekSubObjectPlaneDoc");
    // The enumeration is stored as its number: sppvBelow comes out as 3. The default of -1 would
    // show that the element is missing.
    EXPECT_EQ(XMLReadInteger(node, QStringLiteral("ProfilePositionV"), -1), 3);
    EXPECT_TRUE(XMLFindChildNode(node, QStringLiteral("GeometryOffsetH")).isNull());

    TekSubObjectPlaneDoc back(&o);
    // A start value other than 0 shows that loading resets the offset. The 7.5 of the first
    // document was not written, and the 3 set here must not survive either.
    back.GeometryOffsetH = 3;
    back.LoadXML(xml, node, QLatin1Char('.'));
    EXPECT_EQ(back.FieldURL, "FILE");
    EXPECT_EQ(back.FieldZMin, "BOT");
    EXPECT_EQ(back.FieldZMax, "TOP");
    EXPECT_EQ(back.FieldDX, "WIDTH");
    // FieldDY was not set before saving, so the marker for "not chosen" has to survive the round
    // trip too.
    EXPECT_EQ(back.FieldDY, "(none)");
    EXPECT_EQ(back.Orientation, TekSubPlaneOrientation::spoHorizontal);
    EXPECT_EQ(back.ProfilePositionH, TekSubPlanePositionH::spphLeft);
    EXPECT_EQ(back.ProfilePositionV, TekSubPlanePositionV::sppvBelow);
    EXPECT_EQ(back.GeometryOffsetH, 0.0) << "the offset is not stored";

    // Elements missing in an older project keep the current values.
    QDomElement bare = xml.createElement(QStringLiteral("Bare"));
    TekSubObjectPlaneDoc old(&o);
    // The value differs from the default "(none)", so a load that put defaults in place of missing
    // elements would fail here.
    old.FieldURL = QStringLiteral("KEEP");
    old.LoadXML(xml, bare, QLatin1Char('.'));
    EXPECT_EQ(old.FieldURL, "KEEP");
    EXPECT_EQ(old.Orientation, TekSubPlaneOrientation::spoVertical);
}

TEST_F(SubObjectPlanes, ItemsKeepTheirValuesInTheCache)
{
    TestPart part(nullptr, QStringLiteral("W1"));
    part.SubI_InitItems();
    auto *item = new TekSubItemPlaneDoc(part.SubItems(), &part);
    item->SetSubObjectID(4);
    // This value and the depths below have exact binary forms, so the checks after the round trip
    // can ask for equality.
    item->SetEasting(512345.5);
    item->ZMin = -12.25f;
    item->ZMax = 40.5f;
    item->DX = 2;
    item->DY = 3;
    // The letter outside ASCII and the space check that the text survives the stream unchanged.
    item->URL = QStringLiteral("/scans/log \u00e6.png");
    TestObject owner(nullptr);
    TekKvCacheFile *cache = owner.CacheManager()->GetCacheFile(QStringLiteral("SUB_Items.kvdat"), true);
    // The stream is created and freed for writing, then opened again for reading, so the second
    // item starts at the first byte the first one wrote.
    cache->StreamCreate();
    item->SaveStream(cache);
    cache->StreamFree();
    cache->StreamOpen();
    TekSubItemPlaneDoc back(nullptr, &part);
    back.LoadStream(cache);
    cache->StreamFree();
    EXPECT_EQ(back.SubObjectID(), 4);
    EXPECT_EQ(back.Easting(), 512345.5);
    EXPECT_EQ(back.ZMin, -12.25f);
    EXPECT_EQ(back.ZMax, 40.5f);
    EXPECT_EQ(back.DX, 2.0f);
    EXPECT_EQ(back.DY, 3.0f);
    EXPECT_EQ(back.URL, item->URL);
}

TEST_F(SubObjectPlanes, RowsMakeOnePlanePerRowAtThePartTheyName)
{
    WellsHost host;
    TekSubObjectPlaneDoc doc(&host);
    // The dataset name and the chosen fields have to be set before RefreshData, which reads them
    // while it makes the planes.
    doc.SetDatasetName(QStringLiteral("Logs"));
    doc.FieldURL = QStringLiteral("FILE");
    doc.FieldZMax = QStringLiteral("TOP");
    doc.FieldZMin = QStringLiteral("BOT");
    doc.RefreshData();
    // One refresh asks the provider once, by the dataset name.
    EXPECT_EQ(Asked, QStringList{"Logs"});

    // W1: the first and the last row; W2 (named "w2"); no plane for the row
    // without an ID or for W9, which is no part.
    TekSubItems *w1 = host.Parts[0]->SubItems();
    TekSubItems *w2 = host.Parts[1]->SubItems();
    ASSERT_NE(w1, nullptr);
    ASSERT_NE(w2, nullptr);
    // Five rows make three planes: rows 1 and 5 go to W1, row 4 goes to W2 because the match
    // ignores case, and rows 2 and 3 are dropped.
    ASSERT_EQ(w1->ItemCount(), 2);
    ASSERT_EQ(w2->ItemCount(), 1);
    // Planes keep the row order within a part, so item 0 comes from the row with X 100 and item 1
    // from the row with X 500.
    auto *a = dynamic_cast<TekSubItemPlaneDoc *>(w1->Item(0));
    auto *e = dynamic_cast<TekSubItemPlaneDoc *>(w1->Item(1));
    auto *d = dynamic_cast<TekSubItemPlaneDoc *>(w2->Item(0));
    ASSERT_TRUE(a && e && d);
    EXPECT_EQ(a->Easting(), 100);
    EXPECT_EQ(a->Northing(), 101);
    EXPECT_EQ(a->Elevation(), 5);
    EXPECT_EQ(a->ZMax, 30.0f);
    EXPECT_EQ(a->ZMin, 10.0f);
    EXPECT_EQ(a->URL, "a.png");
    // The plane points back to the document that made it, from which it takes shared settings such
    // as the offset.
    EXPECT_EQ(a->SubObject(), &doc);
    EXPECT_EQ(e->URL, "") << "a null file is empty";
    EXPECT_EQ(d->Easting(), 400);
    EXPECT_EQ(d->DX, 0.0f) << "fields that are not chosen read as 0";

    // Another dataset, or a host with sub-objects off: nothing is made.
    WellsHost off;
    off.Enabled = false;
    TekSubObjectPlaneDoc none(&off);
    none.SetDatasetName(QStringLiteral("Logs"));
    none.RefreshData();
    WellsHost other;
    TekSubObjectPlaneDoc wrong(&other);
    // The provider returns false for this name, so the refresh ends without planes although the
    // host is enabled.
    wrong.SetDatasetName(QStringLiteral("Points"));
    wrong.RefreshData();
    for (WellsHost *h : {&off, &other})
        for (TestPart *p : h->Parts)
            EXPECT_TRUE(!p->SubItems() || p->SubItems()->ItemCount() == 0);
}

TEST_F(SubObjectPlanes, PictureSizeAndVerticalScalePlaceThePlane)
{
    QTemporaryDir dir;
    const QString tall = dir.filePath(QStringLiteral("tall.png"));
    QImage(400, 800, QImage::Format_RGB32).save(tall);
    // The scale stretches the heights: ZMin 10 and ZMax 30 become 20 and 60, which gives a plane
    // 40 high with its centre at 40.
    ProjectSettings()->SetVerticalScale(2);

    WellsHost host;
    TekSubObjectPlaneDoc doc(&host);
    doc.GeometryOffsetH = 3;
    struct Case
    {
        QString url;
        double width, height, x;
    };
    // 400 x 800 pixels from 10 to 30 at scale 2: 40 high, 20 wide, left edge
    // at the offset; a missing picture leaves a plane of width 1.
    const Case cases[] = {{tall, 20, 40, 10 + 3}, {dir.filePath(QStringLiteral("missing.png")), 1, 40, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        TestPart *part = host.Parts[0];
        // The container has to exist before an item can be made in it; SubItems() may be null
        // until then.
        part->SubI_InitItems();
        auto *item = new TekSubItemPlaneDoc(part->SubItems(), part);
        part->SubItems()->AddChild(item);
        // The horizontal offset of 3 belongs to the document, so the item needs this link before
        // its plane is placed.
        item->SetSubObject(&doc);
        item->ZMin = 10;
        item->ZMax = 30;
        item->URL = c.url;
        // Switching the detail on gives the item its GL plane, and switching it off below takes
        // the plane away. A pointer from GLPlane() must therefore not be kept across the switch.
        item->SetVisible_Detail_On();
        ASSERT_NE(item->GLPlane(), nullptr);
        item->UpdateVerticalScale();
        EXPECT_NEAR(item->GLPlane()->Width(), c.width, 1e-9);
        EXPECT_NEAR(item->GLPlane()->Height(), c.height, 1e-9);
        // The position is the centre of the plane: half the width of 20 plus the offset of 3 gives
        // 13. For the missing picture the x in the table is only a filler and is not compared.
        if (c.width != 1)
            EXPECT_NEAR(item->GLPlane()->Position().x(), c.x, 1e-9);
        // Top at 30 x 2 = 60 in scene height.
        EXPECT_NEAR(item->GLPlane()->AbsolutePosition().y() + c.height / 2, 60, 1e-9);
        item->SetVisible_Detail_Off();
        EXPECT_EQ(item->GLPlane(), nullptr);
    }
    // An inactive sub-object shows no plane.
    doc.SetActive(false);
    auto *hidden = new TekSubItemPlaneDoc(host.Parts[1], host.Parts[1]);
    hidden->SetSubObject(&doc);
    hidden->SetVisible_Detail_On();
    EXPECT_EQ(hidden->GLPlane(), nullptr);
    // The project settings are shared with other tests, so the vertical scale of 2 must not stay
    // behind.
    ResetProjectSettings();
}

TEST_F(SubObjectPlanes, PlaneTurnsToADistantCameraAboutTheVerticalOnly)
{
    WellsHost host;
    TekSubObjectPlaneDoc doc(&host);
    TestPart *part = host.Parts[0];
    part->SubI_InitItems();
    auto *item = new TekSubItemPlaneDoc(part->SubItems(), part);
    part->SubItems()->AddChild(item);
    item->SetSubObject(&doc);
    item->SetVisible_Detail_On();
    // This is a copy, so it still holds the first direction after the item has turned.
    const osg::Vec3d start = item->Direction();
    TRenderContextInfo near;
    // Only the horizontal distance counts: the root of 60² + 70² is about 92, while the straight
    // distance is above 500 because of the height.
    near.cameraPosition = osg::Vec3d(60, 500, 70); // 92 units away horizontally
    // The result is true even when the camera is too near and the direction stays as it was.
    EXPECT_TRUE(item->FaceCamera(near));
    EXPECT_EQ(item->Direction(), start);
    TRenderContextInfo far;
    // Horizontally this camera is 500 away (300 and 400), so the unit direction is 300/500 = 0.6
    // in x and 400/500 = 0.8 in z. The height of 900 must not tilt the plane, hence 0 in y.
    far.cameraPosition = osg::Vec3d(300, 900, 400);
    EXPECT_TRUE(item->FaceCamera(far));
    const osg::Vec3d d = item->Direction();
    EXPECT_NEAR(d.y(), 0, 1e-9);
    EXPECT_NEAR(d.x(), 0.6, 1e-9);
    EXPECT_NEAR(d.z(), 0.8, 1e-9);
    EXPECT_EQ(item->Up(), osg::Vec3d(0, 1, 0));
}
