// The voxel model object: the level-of-detail and behind-the-camera rules of
// the cube displays, slices, the map bitmap, information texts, refresh
// refusals and the project round trip through the cache file.
#include "SceneObjectFixtures.h"
#include "VoxelsTestSupport.h"
#include "kvBaseProject.h"
#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvClassRegistry.h"
#include "kvFilerEditor.h"
#include "kvFormatSettings.h"
#include "kvVoxels.h"

#include "TestAnswers.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using voxeltest::Block;
using voxeltest::Fill;

namespace {

// Finds the objects group among the scene's top-level children, skipping children that are not
// TekKvObject. It returns the first match and null when there is none, so callers check the result
// before they add to it.
TekKvObject *ObjectsGroup(TekKalvora *AScene)
{
    TGLBaseSceneObject *roots = AScene->RootObjects();
    for (int i = 0; i < roots->Count(); ++i)
        if (auto *o = dynamic_cast<TekKvObject *>(roots->Children(i)))
            if (o->ClassName() == QLatin1String("TekKvRootObject"))
                return o;
    return nullptr;
}

} // namespace

// Checks TekNodeCubeRule on two hand-built nodes, both 100 wide, one a leaf and one split. A leaf
// is solid from the near limit out to width x factor, while a split node also has a lower edge to
// its band because its children take over closer in.
TEST(VoxelCubeRules, NodeBandsFollowWidthFactorAndNearLimit)
{
    TqmVoxels voxels;
    // The fields of a voxel row are ID, centre X, Y, Z, sizes DX, DY, DZ and the value. This one
    // is 10 wide and lies in the middle of the 0..100 extent that both nodes get.
    Fill(voxels, {{1, 50, 50, 50, 10, 10, 10, 0}});
    // The nodes are built outside the model's own tree, so their extent is set by hand. The width
    // of 100 is what all the distances in the table below are derived from.
    TqmVoxelOctreeNode leaf(&voxels, nullptr, 0);
    leaf.Extent() = TqmExtent(0, 100, 0, 100, 0, 100);
    leaf.VoxelList().Add(voxels.VoxelDict()[0]);
    TqmVoxelOctreeNode inner(&voxels, nullptr, 0);
    inner.Extent() = TqmExtent(0, 100, 0, 100, 0, 100);
    inner.VoxelList().Add(voxels.VoxelDict()[0]);
    // The extent and the voxel are in place before the split. The assertion after it matters
    // because the table depends on one node having children and the other having none.
    inner.Split();
    ASSERT_FALSE(inner.IsLeaf());

    // Inputs first, then the expected answer. The width factor is not among the inputs, so the
    // rule's default applies: solid nodes 100 wide end at 2000, which makes it 20.
    struct TCase
    {
        const TqmVoxelOctreeNode *Node;
        double MinDist, LodMin;
        bool ShowEmpty;
        double D;
        bool Visible, Solid, Empty;
    };
    // For the split node the band is 2000 / 2.1 = 952.38 up to 2000, so 952.3 is refused and 952.5
    // accepted. Both ends of the leaf's range are exclusive: 1000 and 2000 fail, 1000.01 and
    // 1999.99 pass. With VisiLodMin at 50 the node 100 wide is too wide to be solid at any
    // distance tried.
    const TCase cases[] = {
        {&leaf, 1000, 3200, false, 1000, false, false, false}, // at the near limit
        {&leaf, 1000, 3200, false, 1000.01, true, true, false},
        {&leaf, 1000, 3200, false, 1999.99, true, true, false},
        {&leaf, 1000, 3200, false, 2000, false, false, false}, // width x factor
        {&inner, 1000, 3200, false, 1500, true, true, false},
        {&inner, 500, 3200, false, 952.3, false, false, false}, // band starts at 2000 / 2.1
        {&inner, 500, 3200, false, 952.5, true, true, false},
        {&inner, 500, 3200, false, 2000, false, false, false},
        {&inner, 500, 50, false, 1500, false, false, false}, // wider than the widest solid node
        {&inner, 500, 3200, true, 2500, true, false, true},  // outside its band: a wire box
        {&inner, 500, 3200, true, 400, false, false, false}, // never nearer than the limit
    };
    for (const TCase &c : cases) {
        // A new rule for each case keeps the fields that are not set here at their defaults and
        // lets no case influence the next.
        TekNodeCubeRule rule;
        rule.MinDist = c.MinDist;
        rule.VisiLodMin = c.LodMin;
        rule.ShowEmpty = c.ShowEmpty;
        // Both flags start as true, so a call that left them untouched would fail the cases that
        // expect false. IsVisible has to write them even when it returns false.
        bool solid = true, empty = true;
        EXPECT_EQ(rule.IsVisible(*c.Node, c.D, solid, empty), c.Visible) << c.D << " leaf " << c.Node->IsLeaf();
        EXPECT_EQ(solid, c.Solid) << c.D;
        EXPECT_EQ(empty, c.Empty) << c.D;
    }
}

// Checks that only the horizontal bearing from the camera counts, measured against the compass
// heading, and that a difference of 90 degrees or more is behind.
TEST(VoxelCubeRules, BehindTheCameraFromTheHeading)
{
    const struct
    {
        // Compass is in degrees: 0 looks along scene -Z and 90 along +X. At compass 0 the point
        // (100, 0) is 90 degrees off and behind, while (100, -1) is about 89.4 degrees off and
        // still ahead.
        double Compass, X, Z;
        bool Behind;
    } cases[] = {
        {0, 0, -100, false},                      // north of a camera looking north
        {0, 0, 100, true},                        // south of it
        {0, 100, 0, true},                        // exactly 90 degrees to the side
        {0, 100, -1, false}, {90, 100, 0, false}, // looking east
        {90, -100, 0, true}, {0, 0, 0, false},    // straight below: no bearing
    };
    for (const auto &c : cases) {
        // The camera is 500 above the points, which all lie at scene Y 0. The height must not
        // affect the answer, and the point straight below has no direction to compare, so it
        // counts as not behind.
        const TekVoxelCamera camera{osg::Vec3d(0, 500, 0), c.Compass};
        EXPECT_EQ(camera.Behind(osg::Vec3d(c.X, 0, c.Z)), c.Behind) << c.Compass << " " << c.X << "," << c.Z;
    }
    // Cubes behind the camera are drawn unless the rule is on.
    TqmVoxels voxels;
    // The two voxels differ only in northing, -100 and 100, so with the camera at the origin
    // looking north one is behind and the other ahead at equal distances.
    Fill(voxels, {{1, 0, -100, 0, 10, 10, 10, 0}, {2, 0, 100, 0, 10, 10, 10, 0}});
    const TekVoxelSceneFrame frame;
    const TekVoxelCamera camera{osg::Vec3d(0, 0, 0), 0};
    std::vector<TqmVoxel *> drawn;
    // The same vector goes into all three calls without being emptied in between. The sizes 2, 1
    // and 0 hold only because the function replaces the earlier content instead of appending to
    // it.
    CollectNearVoxels(voxels, frame, camera, 5000, false, drawn);
    EXPECT_EQ(drawn.size(), 2u);
    CollectNearVoxels(voxels, frame, camera, 5000, true, drawn);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0]->ID(), 2u); // northing 100 is scene Z -100: ahead
    // Both centres are exactly 100 from the camera, so a limit of 100 must leave out both.
    CollectNearVoxels(voxels, frame, camera, 100, false, drawn);
    EXPECT_TRUE(drawn.empty()); // the distance limit is strict
}

// Moves slices through two stacked voxels and counts vertices, six for each voxel cut. Changes to
// Position or Active show in the geometry after UpdateSlice, so each change here is followed by
// that call.
TEST(VoxelsModel, SlicesCutRectanglesInsetByTheMargins)
{
    TekKvVoxels model;
    // The voxels fill heights 0..10 and 20..30 over the same square. Position 5 cuts the first, 25
    // the second, and 15 falls into the gap.
    Fill(model.Voxels(), {{1, 5, 5, 5, 10, 10, 10, 0}, {2, 5, 5, 25, 10, 10, 10, 1}});
    TekKvVoxelSlice *slice = model.VoxelSlicesXY().AddNew();
    slice->Position = 5;
    slice->UpdateSlice();
    ASSERT_EQ(slice->VertexCount(), 6); // one voxel cut: two triangles
    // The bounds start reversed, so the first vertex replaces all four. The cut then measures 9 by
    // 9 from a voxel of 10 by 10: the default margins take 1 off in each direction.
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (int i = 0; i < slice->VertexCount(); ++i) {
        const osg::Vec3f v = slice->VertexAt(i);
        minX = std::min(minX, v.x());
        maxX = std::max(maxX, v.x());
        minZ = std::min(minZ, v.z());
        maxZ = std::max(maxZ, v.z());
        EXPECT_EQ(v.y(), 5.0f);
    }
    EXPECT_FLOAT_EQ(maxX - minX, 9.0f);
    EXPECT_FLOAT_EQ(maxZ - minZ, 9.0f);
    slice->Position = 15; // between the two voxels
    slice->UpdateSlice();
    EXPECT_EQ(slice->VertexCount(), 0);
    slice->Position = 25;
    // The slice is switched off at a height where it does cut a voxel, so the zero count can only
    // come from Active. Switching it on again at the same position brings the six vertices back.
    slice->Active = false;
    slice->UpdateSlice();
    EXPECT_EQ(slice->VertexCount(), 0);
    slice->Active = true;
    slice->UpdateSlice();
    EXPECT_EQ(slice->VertexCount(), 6);
    TekKvVoxelSlice *zy = model.VoxelSlicesZY().AddNew();
    zy->Position = 5;
    zy->UpdateSlice();
    EXPECT_EQ(zy->VertexCount(), 12); // a vertical plane through both voxels
}

// Paints a horizontal cut into an image whose longer side is 2048 pixels: 1000 x 500 units give
// 2048 x 1024, and 100 x 400 give 512 x 2048.
TEST(VoxelsModel, MapBitmapPaintsTheCutAtItsResolution)
{
    TekKvVoxels model;
    Fill(model.Voxels(), {{1, 100, 100, 5, 200, 200, 10, 0}, {2, 700, 300, 5, 200, 200, 10, 1}});
    // The map cut takes its fill from the node cube material, not from the voxel cube material.
    // The colour value holds red in its lowest byte.
    model.NodeCubeMaterial().MaterialMode = TekVoxelMaterialMode::mmColor;
    model.NodeCubeMaterial().Color = 0x0000FF; // red
    model.Voxels().VoxelDict().GetVoxel(2)->SetSelected(true);
    TekKvVoxelMapBmpParams params;
    QImage bmp;
    model.PaintToBitmap(bmp, 0, 1000, 0, 500, 5, params);
    ASSERT_EQ(bmp.size(), QSize(2048, 1024));
    // Pixels per unit, 2048 / 1000. Image rows run downwards while northing runs up, so y is taken
    // from the top edge at 500: the point (100, 100) is column 204, row 819.
    const double s = 2.048;
    auto pixel = [&](double x, double y) { return bmp.pixelColor(int(x * s), int((500 - y) * s)); };
    EXPECT_EQ(pixel(100, 100), QColor(255, 0, 0));
    EXPECT_EQ(pixel(700, 300), QColor(0, 255, 255)); // the selected colour (aqua)
    EXPECT_EQ(pixel(400, 250), QColor(0, 0, 0));
    EXPECT_EQ(pixel(199.5, 100), QColor(255, 0, 0)); // the outline takes the fill colour

    // A copy to compare with, since the next call has equal minimum and maximum X and must return
    // without touching the image.
    QImage same = bmp;
    model.PaintToBitmap(bmp, 10, 10, 0, 500, 5, params); // an empty rectangle changes nothing
    EXPECT_EQ(bmp, same);
    model.PaintToBitmap(bmp, 0, 100, 0, 400, 5, params);
    EXPECT_EQ(bmp.size(), QSize(512, 2048));
    // The cut plane at 50 is above the voxel tops at 10. The pixel read is the one that was red in
    // the first picture, so black shows that painting starts from a cleared image.
    model.PaintToBitmap(bmp, 0, 1000, 0, 500, 50, params); // a plane above every voxel
    EXPECT_EQ(bmp.pixelColor(int(100 * s), int(400 * s)), QColor(0, 0, 0));
}

// The texts separate lines with a carriage return and begin with the display name and a blank
// line. With no voxel, just that heading remains.
TEST(VoxelsModel, InformationTexts)
{
    TekKvVoxels model;
    model.SetSilentDisplayName(QStringLiteral("Geology"));
    Fill(model.Voxels(), {{3, 5, 5, 5, 10, 10, 10, 2}});
    TqmVoxel *v = model.Voxels().VoxelDict().GetVoxel(3);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(model.ShowInfoText(v), QStringLiteral("Geology\r\rID: 3\rX: 5\rY: 5\rZ: 5\rDX: 10\rDY: 10\rDZ: 10\r"
                                                    "VAL: 2\rSelected: No;\r"));
    // The cast selects the voxel overload; a plain nullptr would fit the node overload equally
    // well and not compile.
    EXPECT_EQ(model.ShowInfoText(static_cast<TqmVoxel *>(nullptr)), QStringLiteral("Geology\r\r"));
    TqmVoxelOctreeNode *root = model.Voxels().RootNode();
    ASSERT_NE(root, nullptr);
    const QString node = model.ShowInfoText(root);
    EXPECT_TRUE(node.startsWith(QStringLiteral("Geology\r\r"))) << node.toStdString();
    EXPECT_TRUE(node.contains(QStringLiteral("\rDepth: 0\rChildren: "))) << node.toStdString();
    // The node's extent in the number format of the user's settings.
    for (const auto &[separator, width] : {std::pair{QLatin1Char('.'), "\rWidth (X): 800.000\r"},
                                           std::pair{QLatin1Char(','), "\rWidth (X): 800,000\r"}}) {
        // The text is built again inside the loop because the separator is applied when the text
        // is made. The root is 800 wide and shows three decimals, as 800.000 or 800,000.
        TScopedDecimalSeparator format(separator);
        const QString text = model.ShowInfoText(root);
        EXPECT_TRUE(text.contains(QString::fromLatin1(width))) << text.toStdString();
    }
}

// Two outcomes of RefreshData that both keep the voxel: an unknown dataset name counts as success,
// and an object being edited is refused with false and a message.
TEST(VoxelsModel, RefreshRefusesWhileEditedAndKeepsDataWithoutDataset)
{
    kvtest::TAnswers answers;
    TekKvVoxels model;
    Fill(model.Voxels(), {{1, 5, 5, 5, 10, 10, 10, 0}});
    model.SetDatasetName(QStringLiteral("nowhere"));
    EXPECT_TRUE(model.RefreshData()); // no such dataset: nothing changes
    EXPECT_EQ(model.Voxels().VoxelDict().Count(), 1);
    model.SetEdited(true);
    EXPECT_FALSE(model.RefreshData());
    // Reading the last text of an empty list is undefined, so the test stops here if no message
    // was recorded. The message carries the default display name, as none was set.
    ASSERT_FALSE(answers.Texts.isEmpty());
    EXPECT_EQ(answers.Texts.last(), QStringLiteral("Can not refresh data for object being edited (New Voxels)"));
    EXPECT_EQ(model.Voxels().VoxelDict().Count(), 1);
}

// Saves a model with changed settings, deletes the scene, loads the file and compares. Settings
// and voxels take different ways back: the voxels come from the model's cache file.
TEST(VoxelsModel, ProjectRoundTripKeepsSettingsAndVoxels)
{
    kvtest::TAnswers answers;
    scenetest::SceneFixture fx;
    // The classes are registered first because the model below is created from its class name as a
    // string.
    RegisterBaseKvObjectClasses();
    RegisterVoxelsKvObjectClasses();
    CreateBaseProject(fx.Scene.get(), true, false, false, false, false, true, TqmExtent(0, 2000, 0, 2000));
    TekKvObject *root = ObjectsGroup(fx.Scene.get());
    ASSERT_NE(root, nullptr);
    auto *model = dynamic_cast<TekKvVoxels *>(CreateKvObjectByClassName(QStringLiteral("TekKvVoxels"), root));
    ASSERT_NE(model, nullptr);
    root->AddChild(model);
    EXPECT_EQ(model->DisplayName(), QStringLiteral("New Voxels"));
    EXPECT_EQ(model->OwnObjectType(), TekKvObjectType::otVoxels);
    model->SetSilentDisplayName(QStringLiteral("Geology"));
    model->SetDatasetName(QStringLiteral("Voxel table"));
    // 24 voxels of 10 x 10 x 5 whose lowest corner is (100, 200, -10). IDs run along X first, then
    // Y, then Z.
    Fill(model->Voxels(), Block(4, 3, 2, 10, 5, 100, 200, -10));
    model->UpdateFieldNames();
    // NodeCubeMinDist is deliberately absent from the settings changed here; after loading it must
    // still have its default of 1000.
    model->VoxelCubeMaxDist = 750.5;
    model->VoxelCubeHasDZ = true;
    model->NodeCubeVisiFactor = 12.5;
    model->NodeCubePolygonMode = TekVoxelBatch::pmLines;
    model->NodeCubes()->SetVisible(true);
    model->VoxelPoints()->SetPointSize(3);
    model->VoxelCubeMaterial().MaterialMode = TekVoxelMaterialMode::mmColorScale;
    model->VoxelCubeMaterial().FieldNameColorScale = QStringLiteral("VAL");
    model->ProNodesOutlineColor = 0x102030;
    model->Edit_Filter = QStringLiteral("VAL > 1");
    model->Edit_EditorFormStatusVisible = true;
    auto *coord = static_cast<TekVoxelSelectorParamCoord *>(model->Edit_Params().SelectorParamsCoords().AddNew());
    coord->Value = 42;
    TekKvVoxelSlice *slice = model->VoxelSlicesZX().AddNew();
    // On a ZX slice the position is a northing. The rows span 200..210, 210..220 and 220..230, so
    // 225 cuts the middle of the third.
    slice->Position = 225;
    slice->MarginX = 1.5;
    // Marks the cache as due for writing, so this has to come before Save.
    model->CacheManager()->SetMustUpdateCache(true);

    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("voxels.kvmod"));
    TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
    ASSERT_TRUE(filer->Save(file, false)) << filer->LastError().toStdString();
    // From here on model, coord and slice point to deleted objects and must not be used.
    // Everything below reads the loaded model through m.
    DeleteAllSceneObjects(fx.Scene.get());
    ASSERT_TRUE(filer->Load(file)) << filer->LastError().toStdString();

    const auto models = TekKalvoraManager::GetKvObjectsOf<TekKvVoxels>();
    // Exactly one model means that the old one is gone and the file produced a single new one.
    ASSERT_EQ(models.size(), 1u) << answers.Texts.join(QLatin1Char('|')).toStdString();
    TekKvVoxels *m = models[0];
    EXPECT_EQ(m->DisplayName(), QStringLiteral("Geology"));
    EXPECT_EQ(m->DatasetName(), QStringLiteral("Voxel table"));
    EXPECT_EQ(m->FieldNamesAll(), QStringList({"VAL"}));
    EXPECT_EQ(m->FieldNamesNum(), QStringList({"VAL"}));
    EXPECT_EQ(m->VoxelCubeMaxDist, 750.5);
    EXPECT_TRUE(m->VoxelCubeHasDZ);
    EXPECT_EQ(m->NodeCubeVisiFactor, 12.5);
    EXPECT_EQ(m->NodeCubeMinDist, 1000); // defaults stay
    EXPECT_EQ(m->NodeCubePolygonMode, TekVoxelBatch::pmLines);
    EXPECT_TRUE(m->NodeCubes()->Visible());
    EXPECT_FALSE(m->VoxelCubes()->Visible());
    EXPECT_EQ(m->VoxelPoints()->PointSize(), 3);
    EXPECT_EQ(m->VoxelCubeMaterial().MaterialMode, TekVoxelMaterialMode::mmColorScale);
    EXPECT_EQ(m->VoxelCubeMaterial().FieldNameColorScale, QStringLiteral("VAL"));
    EXPECT_EQ(m->ProNodesOutlineColor, 0x102030);
    EXPECT_EQ(m->Edit_Filter, QStringLiteral("VAL > 1"));
    EXPECT_TRUE(m->Edit_EditorFormStatusVisible);
    ASSERT_EQ(m->Edit_Params().SelectorParamsCoords().Count(), 1);
    EXPECT_EQ(m->Edit_Params().SelectorParamsCoords().Item<TekVoxelSelectorParamCoord>(0)->Value, 42);
    ASSERT_EQ(m->VoxelSlicesZX().Count(), 1);
    EXPECT_EQ(m->VoxelSlicesZX().GetItem(0)->Position, 225);
    EXPECT_EQ(m->VoxelSlicesZX().GetItem(0)->MarginX, 1.5);
    EXPECT_EQ(m->VoxelSlicesXY().Count(), 0);
    // The voxels come back from the cache file and show at once.
    TekKvCacheFile *cf = m->CacheManager()->GetCacheFile(QStringLiteral("VOX_Data.bin"), false);
    ASSERT_NE(cf, nullptr);
    EXPECT_TRUE(QFileInfo::exists(cf->FileNameFull()));
    EXPECT_TRUE(m->GetEditBackupOK());
    // The voxels are present although no refresh has taken place, so they did not come from the
    // dataset.
    EXPECT_FALSE(m->RefreshedInSession());
    ASSERT_EQ(m->Voxels().VoxelDict().Count(), 24);
    TqmVoxel *v = m->Voxels().VoxelDict().GetVoxel(24);
    ASSERT_NE(v, nullptr);
    // Voxel 24 is the last of 4 x 3 x 2: column 3, row 2, layer 1. Its centre is 100 + 35, 200 +
    // 25 and -10 + 7.5.
    EXPECT_EQ(v->X(), 135);
    EXPECT_EQ(v->Y(), 225);
    EXPECT_EQ(v->Z(), -2.5);
    EXPECT_EQ(m->VoxelPoints()->VertexCount(), 24);
    EXPECT_EQ(m->VoxelSlicesZX().GetItem(0)->VertexCount(), 4 * 2 * 6); // the row at northing 225
}

// Calls the handlers through which the octree asks the model about boxes and points, first against
// the voxels alone and then with a coordinate limit in the selectors.
TEST(VoxelsModel, OctreeQuestionsGoToTheSessionSelectors)
{
    TekKvVoxels model;
    Fill(model.Voxels(), {{1, 5, 5, 5, 10, 10, 10, 0}, {2, 15, 5, 5, 10, 10, 10, 0}});
    const struct
    {
        TqmExtent Box;
        bool Void, Partly;
    } boxes[] = {
        {TqmExtent(0, 20, 0, 10, 0, 10), false, false}, // both voxels fill it
        {TqmExtent(0, 20, 0, 10, 0, 20), false, true},  // half filled
        {TqmExtent(5, 15, 2, 8, 2, 8), false, false},   // inside the two
        {TqmExtent(30, 40, 0, 10, 0, 10), true, false}, // beside them
    };
    for (const auto &b : boxes) {
        // The start values are the reverse of the first case's neighbours: partly must be cleared
        // for three boxes and isVoid set for the last, so a handler that writes nothing fails.
        bool isVoid = false, partly = true;
        model.Voxels().OnExtentIsVoid2(b.Box, isVoid, partly);
        EXPECT_EQ(isVoid, b.Void) << b.Box.MinX() << " " << b.Box.MaxZ();
        EXPECT_EQ(partly, b.Partly) << b.Box.MinX() << " " << b.Box.MaxZ();
    }

    // Coordinate limits of the session decide points; boxes outside the
    // limited extent are answered without them.
    TekVoxelSelectorCoords coords(model.Edit_Params());
    model.Edit_Selectors().Add(&coords);
    model.Edit_Selectors().SetSceneExtent(TqmExtent(0, 100, 0, 100));
    // The points tested below differ only in Z, 5 and 3, and get different answers, so this value
    // acts as a lower limit of 4 on Z.
    auto *p = static_cast<TekVoxelSelectorParamCoord *>(model.Edit_Params().SelectorParamsCoords().AddNew());
    p->Active = true;
    p->Value = 4;
    ASSERT_TRUE(model.Edit_Selectors().LimitExtent(model.Edit_SelectorExtent()) == false); // no upper bound
    // The extent is set by hand because LimitExtent gave none. Heights 4..10 match the limit, and
    // the box 200..210 tested last lies outside its X range.
    model.Edit_SelectorExtent() = TqmExtent(0, 100, 0, 100, 4, 10);
    bool inside = false;
    model.Voxels().OnPointInside(1, 1, 5, inside);
    EXPECT_TRUE(inside);
    model.Voxels().OnPointInside(1, 1, 3, inside);
    EXPECT_FALSE(inside);
    // The box from 0 to 10 in height crosses the limit at 4, so it intersects. The variable then
    // stays true going into the next call, which has to clear it.
    bool straddles = false;
    model.Voxels().OnExtentIntersects(TqmExtent(0, 10, 0, 10, 0, 10), straddles);
    EXPECT_TRUE(straddles);
    model.Voxels().OnExtentIntersects(TqmExtent(200, 210, 0, 10, 0, 10), straddles);
    EXPECT_FALSE(straddles); // outside the limited extent
    // coords was added by address and is declared after the model, so it is destroyed first.
    // Clearing the list keeps the model from holding a pointer to it.
    model.Edit_Selectors().Clear();
}
