/*
 * Saves a small project with one open fence profile and one closed fence region, deletes the
 * objects, loads the file again and compares what comes back. The distinctive values set before
 * the save are the ones expected after the load, so the two halves of the test must be changed
 * together. Between them, a fresh profile is written straight to XML to pin the stored key names.
 * The last checks cover the wall, handles and labels, which depend on the restored nodes.
 */
#include "FenceTestSupport.h"
#include "SceneObjectFixtures.h"
#include "TestAnswers.h"
#include "kvBaseProject.h"
#include "kvClassRegistry.h"
#include "kvFilerEditor.h"
#include "kvLabels.h"
#include "kvKalvoraManager.h"

#include <QDomDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace fencetest;

TEST(FencePersistence, ProjectRoundTripKeepsNodesSettingsAndBuffers)
{
    // Its collected texts are added to the failure message if the profile is not found after
    // loading.
    kvtest::TAnswers answers;
    scenetest::SceneFixture fx;
    // Objects are created by class name below, so both sets of classes are registered first.
    RegisterBaseKvObjectClasses();
    RegisterFenceKvObjectClasses();
    CreateBaseProject(fx.Scene.get(), true, false, false, false, false, true,
                      TqmExtent(500000, 520000, 6100000, 6120000));
    TekKvObject *root = ObjectsRoot(fx.Scene.get());
    ASSERT_NE(root, nullptr);

    auto *profile =
        dynamic_cast<TekKvFenceProfile *>(CreateKvObjectByClassName(QStringLiteral("TekKvFenceProfile"), root));
    ASSERT_NE(profile, nullptr);
    root->AddChild(profile);
    profile->SetSilentDisplayName(QStringLiteral("Profile A"));
    // 500000.125 and 6100000.0625 are exact binary fractions, but 6105000.7 and 512345.6789 are
    // not. The exact comparisons after loading therefore fail if the file keeps too few digits.
    SetNodes(*profile, {{500000.125, 6100000.0625}, {510000.3, 6105000.7}, {512345.6789, 6110000}});
    profile->SetTop(55.5);
    profile->SetBottom(-420.25);
    profile->Settings().WinShowCrossPro = true;
    profile->Settings().WinScaleValue = 7.5;
    // The angle brackets check that markup characters in a text survive being stored as XML.
    profile->Settings().LeftTitle = QStringLiteral("Kote <m>");
    profile->Settings().TitleFontStyles = {QStringLiteral("fsBold")};
    profile->BufferInfos()->AddNew(QStringLiteral("TekKvWells"), QStringLiteral("Wells"), 321.5,
                                   QUuid::fromString(QStringLiteral("{12345678-1234-1234-1234-123456789ABC}")));

    auto *region =
        dynamic_cast<TekKvFenceRegion *>(CreateKvObjectByClassName(QStringLiteral("TekKvFenceRegion"), root));
    ASSERT_NE(region, nullptr);
    root->AddChild(region);
    region->SetSilentDisplayName(QStringLiteral("Region B"));
    // A right triangle with legs of 1000 m, which the area and point checks after loading rely on.
    SetNodes(*region, {{501000, 6101000}, {502000, 6101000}, {502000, 6102000}});
    region->SetSolidPolyline(true);
    // The wall texture, the labels' look and the wall's material.
    QImage texture(4, 2, QImage::Format_ARGB32);
    texture.fill(qRgb(200, 10, 20));
    // One odd pixel in the far corner shows up a mirrored or shifted image, which a plain fill
    // would hide.
    texture.setPixel(3, 1, qRgb(0, 0, 255));
    region->SetFenceBitmap(&texture);
    region->LabelSettings()->Visible = true;
    region->LabelSettings()->TextHeight = 33;
    region->UpdateLabels(); // the saved visibility is that of the labels shown
    region->GLFreeform()->Material().FrontProperties().SetDiffuseAlpha(0.25f);

    // The XML carries the profile's keys under their stored names.
    {
        QDomDocument doc;
        QDomElement node = doc.createElement(QStringLiteral("Object"));
        doc.appendChild(node);
        // This profile has default settings and is not in the scene, so the keys checked here
        // don't depend on the values set above.
        TekKvFenceProfile fresh;
        fresh.SaveXML(doc, node);
        EXPECT_EQ(node.firstChildElement(QStringLiteral("WinShowScale")).text(), QStringLiteral("true"));
        EXPECT_EQ(node.firstChildElement(QStringLiteral("ChartGridLeft")).text(), QStringLiteral("true"));
        // The member WinShowCrossPro is stored as WinShowCrossings. Renaming the key to match the
        // member would break the reading of saved files.
        EXPECT_FALSE(node.firstChildElement(QStringLiteral("WinShowCrossings")).isNull());
        EXPECT_TRUE(node.firstChildElement(QStringLiteral("WinShowCrossPro")).isNull());
        EXPECT_FALSE(node.firstChildElement(QStringLiteral("FBitmapRigth")).isNull());
    }

    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("fences.kvmod"));
    TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
    ASSERT_TRUE(filer->Save(file, false)) << filer->LastError().toStdString();
    // With the scene emptied, whatever is found after the load must come from the file. The
    // earlier profile and region pointers must not be used from here on.
    DeleteAllSceneObjects(fx.Scene.get());
    EXPECT_TRUE(TekKalvoraManager::GetKvObjectsOf<TekKvFence>().empty());
    ASSERT_TRUE(filer->Load(file)) << filer->LastError().toStdString();

    const auto profiles = TekKalvoraManager::GetKvObjectsOf<TekKvFenceProfile>();
    const auto regions = TekKalvoraManager::GetKvObjectsOf<TekKvFenceRegion>();
    ASSERT_EQ(profiles.size(), 1u) << answers.Texts.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(regions.size(), 1u);
    TekKvFenceProfile *p = profiles[0];
    EXPECT_EQ(p->DisplayName(), QStringLiteral("Profile A"));
    ASSERT_EQ(p->FenceNodes()->Count(), 3);
    EXPECT_EQ((*p->FenceNodes())[0]->Easting(), 500000.125);
    EXPECT_EQ((*p->FenceNodes())[1]->Northing(), 6105000.7); // full double precision
    EXPECT_EQ((*p->FenceNodes())[2]->Easting(), 512345.6789);
    EXPECT_EQ(p->SegmentCount(), 2);
    EXPECT_DOUBLE_EQ(p->Top(), 55.5);
    EXPECT_DOUBLE_EQ(p->Bottom(), -420.25);
    EXPECT_TRUE(p->Settings().WinShowCrossPro);
    EXPECT_DOUBLE_EQ(p->Settings().WinScaleValue, 7.5);
    EXPECT_EQ(p->Settings().LeftTitle, QStringLiteral("Kote <m>"));
    EXPECT_EQ(p->Settings().TitleFontStyles, QStringList({QStringLiteral("fsBold")}));
    ASSERT_EQ(p->BufferInfos()->Count(), 1);
    const TekKvBufferInfo *b = p->BufferInfos()->Items(0);
    EXPECT_EQ(b->DisplayName(), QStringLiteral("Wells"));
    EXPECT_FLOAT_EQ(float(b->Buffer()), 321.5f);
    EXPECT_EQ(b->BufferLinkID(), QUuid::fromString(QStringLiteral("{12345678-1234-1234-1234-123456789ABC}")));

    TekKvFenceRegion *r = regions[0];
    EXPECT_TRUE(r->SolidPolyline());
    EXPECT_TRUE(r->FenceClosed());
    // Three nodes give three segments because the region closes back to its first node; the open
    // profile above has only two.
    EXPECT_EQ(r->SegmentCount(), 3);
    // At easting 501500 the sloping side runs at northing 6101500, so 6101200 lies below it and
    // inside the triangle.
    EXPECT_TRUE(r->PointWithin(501500, 6101200));
    // 1000 * 1000 / 2 = 500000.
    EXPECT_DOUBLE_EQ(r->GetArea(), 500000);
    const QImage loaded = r->FenceBitmap();
    ASSERT_EQ(loaded.size(), QSize(4, 2));
    EXPECT_EQ(loaded.pixel(0, 0), qRgb(200, 10, 20));
    EXPECT_EQ(loaded.pixel(3, 1), qRgb(0, 0, 255));
    // The profile was given no image, so the region's texture must not turn up on it.
    EXPECT_TRUE(p->FenceBitmap().isNull());
    EXPECT_TRUE(r->LabelSettings()->Visible);
    EXPECT_DOUBLE_EQ(r->LabelSettings()->TextHeight, 33);
    EXPECT_FLOAT_EQ(r->GLFreeform()->Material().FrontProperties().DiffuseAlpha(), 0.25f);
    // What the scene shows is built again from the loaded nodes.
    EXPECT_EQ(r->GLFreeform()->MeshObjects(0)->Indices.size(), 18u);
    EXPECT_EQ(r->HandleCount(), 3);
    EXPECT_EQ(r->GLLabels()->Count(), 3);
    EXPECT_EQ(p->HandleCount(), 3);
}
