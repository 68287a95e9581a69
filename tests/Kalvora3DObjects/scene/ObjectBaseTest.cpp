// Scene object base: defaults, world position, camera distance, XML and cache forms.
#include "SceneObjectFixtures.h"

#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvFilerEditor.h"
#include "kvFormatSettings.h"
#include "kvErrors.h"
#include "qmXMLUtils.h"

#include <QDomDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace scenetest;

namespace {

class ObjectBaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FGlobal = std::make_unique<TekKalvoraGlobal>(QStringLiteral("Kalvora3DTest"), FTempRoot.path());
        ResetProjectSettings();
        ProjectSettings()->SetFalseEasting(1000);
        ProjectSettings()->SetFalseNorthing(2000);
        ProjectSettings()->SetVerticalScale(1);
        KalvoraFilerEditor()->SetIsLoading(false);
        KalvoraFilerEditor()->SetKvMODVersionRead(TfKalvoraFilerEditor::KvMODVersionWrite);
    }
    void TearDown() override
    {
        KalvoraFilerEditor()->SetIsLoading(false);
        ResetProjectSettings();
        FGlobal.reset();
    }

    QTemporaryDir FTempRoot;
    std::unique_ptr<TekKalvoraGlobal> FGlobal;

    // Saves an object to a fresh document and returns its node.
    static QDomElement Save(TekKvObject &o, QDomDocument &doc)
    {
        QDomElement node = doc.createElement(o.ClassName());
        doc.appendChild(node);
        o.SaveXML(doc, node);
        return node;
    }

    TScopedDecimalSeparator FDecimal{QLatin1Char('.')};
};

TEST_F(ObjectBaseTest, NewObjectDefaults)
{
    TekKvObject o;
    EXPECT_EQ(o.DisplayName(), QStringLiteral("New Group"));
    EXPECT_EQ(o.ID(), -1);
    EXPECT_TRUE(o.Enabled());
    EXPECT_EQ(o.QualityPerformance(), 2);
    EXPECT_TRUE(o.VisibleOnProfile());
    EXPECT_TRUE(o.IsTopPlotLeft());
    EXPECT_FALSE(o.IsTopPlot());
    EXPECT_EQ(o.OwnObjectType(), TekKvObjectType::otObject);
    EXPECT_EQ(o.MaxCameraDistance(), -1);
    EXPECT_FALSE(o.Uid().isNull());
    EXPECT_FALSE(o.FPSCollect()); // plain groups are not measured
    TestObject kind(nullptr);
    EXPECT_TRUE(kind.FPSCollect());
    // At the false origin: scene X and Z are 0.
    EXPECT_DOUBLE_EQ(o.Position().x(), 0);
    EXPECT_DOUBLE_EQ(o.Position().z(), 0);
    EXPECT_DOUBLE_EQ(o.Easting(), 1000);
    EXPECT_DOUBLE_EQ(o.Northing(), 2000);
}

TEST_F(ObjectBaseTest, WorldPositionFollowsSceneCoordinates)
{
    ProjectSettings()->SetVerticalScale(5);
    TekKvObject group;
    group.SetPosition(10, 0, 0);
    auto *part = new TestPart(&group);
    group.AddChild(part);
    part->SetEasting(1500);
    part->SetNorthing(1900);
    part->SetElevation(20);
    EXPECT_DOUBLE_EQ(part->Position().x(), 490); // 1500 - 1000 - 10
    EXPECT_DOUBLE_EQ(part->Position().z(), 100); // 2000 - 1900
    EXPECT_DOUBLE_EQ(part->Position().y(), 100); // 20 * 5
    EXPECT_DOUBLE_EQ(part->Easting(), 1500);
    EXPECT_DOUBLE_EQ(part->Elevation(), 20);
    // A new vertical scale applies to the elevation set last.
    ProjectSettings()->SetVerticalScale(2);
    group.UpdateVerticalScale();
    EXPECT_DOUBLE_EQ(part->Position().y(), 40);
}

TEST_F(ObjectBaseTest, UidStringTakesOnlyValidGuids)
{
    TekKvObjectBase b;
    const QString g = QStringLiteral("{0F8A1C52-0D1E-4B5B-9D2A-3C4E5F607182}");
    b.SetUidString(g);
    EXPECT_EQ(b.UidString(), g);
    b.SetUidString(QStringLiteral("not a guid"));
    EXPECT_NE(b.UidString(), g);
    EXPECT_FALSE(b.Uid().isNull());
}

TEST_F(ObjectBaseTest, MaxCameraDistanceLimitsDrawing)
{
    TekKvObjectBase b;
    b.SetPosition(100, 50, 100);
    TRenderContextInfo rci;
    struct Case
    {
        double max;
        osg::Vec3d cam;
        bool drawn;
    };
    const Case cases[] = {
        {-1, {1e6, 0, 1e6}, true},     // no limit
        {0, {100, 900, 100}, true},    // exactly above
        {0, {100.5, 900, 100}, false}, // any horizontal offset
        {50, {130, 0, 140}, true},     // 50 away
        {50, {131, 0, 140}, false},
    };
    for (const Case &c : cases) {
        b.SetMaxCameraDistance(c.max);
        rci.cameraPosition = c.cam;
        EXPECT_EQ(b.DetermineVisibility(rci), c.drawn) << c.max << " " << c.cam.x();
    }
    EXPECT_NEAR(b.HorizontalCameraDistance(rci), std::sqrt(2561.0), 1e-3);
    // Without a limit no per-frame hook is installed.
    EXPECT_TRUE(bool(b.OnVisibilityDetermination()));
    b.SetMaxCameraDistance(-1);
    EXPECT_FALSE(bool(b.OnVisibilityDetermination()));
}

TEST_F(ObjectBaseTest, XmlRoundTripKeepsValues)
{
    TekKvObject o;
    o.SetSilentDisplayName(QStringLiteral("Wells A"));
    o.SetID(7);
    o.SetRemark(QStringLiteral("remark"));
    o.SetMaxCameraDistance(250.4);
    o.SetQualityPerformance(3);
    o.SetIsTopPlot(true);
    o.SetIsTopPlotLeft(false);
    o.SetVisible(false);
    o.SetEasting(1234.5);
    o.SetElevation(12.25);
    *o.ExtentObject() = TqmExtent(1, 5, 1, 5);
    o.CacheManager()->SetCacheFolder(QDir::tempPath());
    o.CacheManager()->AddNew(QStringLiteral("XYZ_Points.kvdat"));

    QDomDocument doc;
    QDomElement node = Save(o, doc);
    // Element order of the object node.
    QStringList names;
    for (QDomElement e = node.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        names << e.tagName();
    EXPECT_EQ(names.mid(0, 8),
              (QStringList{"UID", "IDStr", "KvX", "KvY", "KvZ", "DecimalSep", "FileVersion", "DisplayName"}));
    EXPECT_EQ(names.last(), QStringLiteral("SubObjects"));
    EXPECT_EQ(names.at(names.size() - 2), QStringLiteral("Cache"));
    EXPECT_EQ(XMLReadString(node, QStringLiteral("MaxCameraDistance"), QString()), QStringLiteral("250"));
    EXPECT_EQ(XMLReadString(node, QStringLiteral("KvX"), QString()), QStringLiteral("1234.50"));

    TekKvObject r;
    r.LoadXML(doc, node);
    EXPECT_EQ(r.DisplayName(), QStringLiteral("Wells A"));
    EXPECT_EQ(r.UidString(), o.UidString());
    EXPECT_EQ(r.ID(), 7);
    EXPECT_EQ(r.Remark(), QStringLiteral("remark"));
    EXPECT_EQ(r.MaxCameraDistance(), 250);
    EXPECT_EQ(r.QualityPerformance(), 3);
    EXPECT_TRUE(r.IsTopPlot());
    EXPECT_FALSE(r.IsTopPlotLeft());
    EXPECT_FALSE(r.Visible());
    EXPECT_DOUBLE_EQ(r.Easting(), 1234.5);
    EXPECT_DOUBLE_EQ(r.Elevation(), 12.25);
    EXPECT_DOUBLE_EQ(r.ExtentObject()->MaxX(), 5);
    EXPECT_EQ(r.CacheManager()->Count(), 1);
}

TEST_F(ObjectBaseTest, FalseOriginOnLoad)
{
    // Saved in a project whose false origin is (1000, 2000), at easting 1100.
    TekKvObject o;
    o.SetEasting(1100);
    o.SetNorthing(2050);
    QDomDocument doc;
    QDomElement node = Save(o, doc);

    // Read outside a project load into a project with the origin (1500, 2000):
    // it keeps its place relative to the origin.
    ProjectSettings()->SetFalseEasting(1500);
    TekKvObject imported;
    imported.LoadXML(doc, node);
    EXPECT_DOUBLE_EQ(imported.Easting(), 1600);
    EXPECT_DOUBLE_EQ(imported.Northing(), 2050);

    // Read during a project load: always at the false origin.
    KalvoraFilerEditor()->SetIsLoading(true);
    TekKvObject loaded;
    loaded.LoadXML(doc, node);
    EXPECT_DOUBLE_EQ(loaded.Easting(), 1500);
    EXPECT_DOUBLE_EQ(loaded.Northing(), 2000);

    // Kinds with their own position keep theirs.
    class Placed : public TekKvObject
    {
    public:
        Placed() { FUseFalseCoords = false; }
    } placed;
    placed.LoadXML(doc, node);
    EXPECT_DOUBLE_EQ(placed.Easting(), 1100);
}

TEST_F(ObjectBaseTest, LoadReadsFloatsWithStoredSeparatorAndRejectsBadUid)
{
    QDomDocument doc;
    QDomElement node = doc.createElement(QStringLiteral("TekKvObject"));
    doc.appendChild(node);
    XMLWriteString(node, QStringLiteral("DecimalSep"), QStringLiteral(","));
    XMLWriteString(node, QStringLiteral("KvZ"), QStringLiteral("12,5"));
    XMLWriteString(node, QStringLiteral("MaxCameraDistance"), QStringLiteral("300,0"));
    TekKvObject o;
    o.LoadXML(doc, node);
    EXPECT_DOUBLE_EQ(o.Elevation(), 12.5);
    EXPECT_EQ(o.MaxCameraDistance(), 300);
    EXPECT_TRUE(o.Visible()); // missing elements keep defaults
    EXPECT_TRUE(o.TreeNodeExpanded());

    XMLWriteString(node, QStringLiteral("UID"), QStringLiteral("{bad}"));
    TekKvObject bad;
    EXPECT_THROW(bad.LoadXML(doc, node), EConvertError);
}

TEST_F(ObjectBaseTest, OldContainersClearExtents)
{
    TekKvObject o;
    *o.ExtentSource() = TqmExtent(0, 10, 0, 10);
    QDomDocument doc;
    QDomElement node = Save(o, doc);
    KalvoraFilerEditor()->SetKvMODVersionRead(9);
    TekKvObject r;
    r.LoadXML(doc, node);
    EXPECT_DOUBLE_EQ(r.ExtentSource()->MaxX(), 0);
    KalvoraFilerEditor()->SetKvMODVersionRead(10);
    TekKvObject current;
    current.LoadXML(doc, node);
    EXPECT_DOUBLE_EQ(current.ExtentSource()->MaxX(), 10);
}

TEST_F(ObjectBaseTest, PartCacheRecordRoundTripAndOlderVersions)
{
    RegisterTestClasses();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CA_parts.kvdat"));
    {
        TekKvCacheFile f(QStringLiteral("TestObject"));
        f.SetFileNameFull(path);
        f.StreamCreate();
        f.WriteHeader();
        TestPart p(nullptr, QStringLiteral("W-1"));
        p.SetEasting(1000.125);
        p.SetNorthing(1999.5);
        p.SetElevation(3.5);
        p.SubI_InitItems();
        for (int id : {2, 1}) {
            auto *item = new TestSubItem(p.SubItems(), &p);
            item->SetSubObjectID(std::uint16_t(id));
            item->SetEasting(id * 10);
            p.SubItems()->AddChild(item);
        }
        p.SaveStream(&f);
        TestPart plain(nullptr, QStringLiteral("W-2"));
        plain.SaveStream(&f);
        f.StreamFree();
    }
    // Current version: everything comes back, sub-items in order.
    {
        TekKvCacheFile f(QStringLiteral("TestObject"));
        f.SetFileNameFull(path);
        f.StreamOpen();
        f.ReadHeader();
        TestPart p(nullptr);
        p.LoadStream(&f);
        EXPECT_EQ(p.IDStr(), QStringLiteral("W-1"));
        EXPECT_DOUBLE_EQ(p.Easting(), 1000.125);
        EXPECT_DOUBLE_EQ(p.Northing(), 1999.5);
        EXPECT_DOUBLE_EQ(p.Elevation(), 3.5);
        ASSERT_NE(p.SubItems(), nullptr);
        ASSERT_EQ(p.SubItems()->ItemCount(), 2);
        EXPECT_EQ(p.SubItems()->Item(0)->SubObjectID(), 2);
        EXPECT_DOUBLE_EQ(p.SubItems()->Item(1)->Easting(), 10);
        TestPart plain(nullptr);
        plain.LoadStream(&f);
        EXPECT_EQ(plain.IDStr(), QStringLiteral("W-2"));
        EXPECT_EQ(plain.SubItems(), nullptr);
        f.StreamFree();
    }
    // Version 8 has no sub-item part, version 3 single-precision coordinates.
    const QString old = dir.filePath(QStringLiteral("CA_old.kvdat"));
    {
        TekKvCacheFile f(QStringLiteral("TestObject"));
        f.SetFileNameFull(old);
        f.StreamCreate();
        f.WriteHeader();
        f.WriteStr(QStringLiteral("A"));
        f.WriteDbl(1001);
        f.WriteDbl(2002);
        f.WriteSin(5);
        f.WriteStr(QStringLiteral("B"));
        f.WriteSin(1003.5f);
        f.WriteSin(2004.5f);
        f.WriteSin(6);
        f.StreamFree();
    }
    {
        TekKvCacheFile f(QStringLiteral("TestObject"));
        f.SetFileNameFull(old);
        f.StreamOpen();
        f.ReadHeader();
        f.SetVersionRead(8);
        TestPart a(nullptr);
        a.LoadStream(&f);
        EXPECT_DOUBLE_EQ(a.Easting(), 1001);
        f.SetVersionRead(3);
        TestPart b(nullptr);
        b.LoadStream(&f);
        EXPECT_EQ(b.IDStr(), QStringLiteral("B"));
        EXPECT_DOUBLE_EQ(b.Easting(), 1003.5);
        EXPECT_DOUBLE_EQ(b.Northing(), 2004.5);
        EXPECT_DOUBLE_EQ(b.Elevation(), 6);
        f.StreamFree();
    }
}

TEST_F(ObjectBaseTest, UnknownSubItemClassStopsReadingInsteadOfMisreading)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("CA_bad.kvdat"));
    {
        TekKvCacheFile f(QStringLiteral("TestObject"));
        f.SetFileNameFull(path);
        f.StreamCreate();
        f.WriteHeader();
        f.WriteStr(QStringLiteral("A"));
        f.WriteDbl(1);
        f.WriteDbl(2);
        f.WriteSin(3);
        f.WriteInt(1);
        f.WriteStr(QStringLiteral("TekSubItemNobodyKnows"));
        f.WriteWor(1);
        f.StreamFree();
    }
    TekKvCacheFile f(QStringLiteral("TestObject"));
    f.SetFileNameFull(path);
    f.StreamOpen();
    f.ReadHeader();
    TestPart p(nullptr);
    EXPECT_THROW(p.LoadStream(&f), ECacheFileException);
    f.StreamFree();
}

TEST_F(ObjectBaseTest, EditedAndSaveCacheDriveTheCacheFlag)
{
    TekKvObject o;
    o.SetEdited(true);
    EXPECT_TRUE(o.CacheManager()->MustUpdateCache());
    o.SaveCache();
    EXPECT_FALSE(o.CacheManager()->MustUpdateCache());
}

} // namespace
