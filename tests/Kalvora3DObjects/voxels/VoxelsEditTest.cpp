// Selection and editing of a voxel model in an edit session: the selectors
// select through the octree exactly the voxels a direct check of every voxel
// finds, map selections replace or add, and the editing operations change
// exactly the voxels they are meant to, with new IDs after the highest one.
#include "SceneObjectFixtures.h"
#include "VoxelsTestSupport.h"
#include "kvGLWrappers.h"
#include "kvVoxelSelectorsScene.h"
#include "kvVoxels.h"
#include "qmMath.h"

#include "TestAnswers.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <functional>
#include <set>

using voxeltest::Block;
using voxeltest::Fill;

namespace {

using TIds = std::set<std::uint32_t>;

TIds SelectedIds(TekKvVoxels &AModel)
{
    TIds ids;
    AModel.Voxels().VoxelDict().ForEach([&](TqmVoxel *v) {
        if (v->Selected())
            ids.insert(v->ID());
    });
    return ids;
}

TIds IdsWhere(TekKvVoxels &AModel, const std::function<bool(const TqmVoxel &)> &ATest)
{
    TIds ids;
    AModel.Voxels().VoxelDict().ForEach([&](TqmVoxel *v) {
        if (ATest(*v))
            ids.insert(v->ID());
    });
    return ids;
}

TekVoxelSelectorParamCoord *AddCoord(TekKvVoxelEditParams &AParams, TekVoxelSelectorCoordTypeA AAxis,
                                     TekVoxelSelectorCoordTypeR AKind, double AValue)
{
    auto *p = static_cast<TekVoxelSelectorParamCoord *>(AParams.SelectorParamsCoords().AddNew());
    p->Active = true;
    p->SelectorTypeA = AAxis;
    p->SelectorTypeR = AKind;
    p->Value = AValue;
    return p;
}

// An upright box mesh file (x east, y up, z south) of 2 x 2 x 2 around the
// origin, sized by its record.
void WriteCubeObj(const QString &AFileName)
{
    QFile f(AFileName);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream out(&f);
    for (int i = 0; i < 8; ++i)
        out << "v " << ((i & 1) ? 1 : -1) << ' ' << ((i & 2) ? 1 : -1) << ' ' << ((i & 4) ? 1 : -1) << '\n';
    // Two triangles per face, facing outward.
    const int faces[6][4] = {{1, 3, 7, 5}, {2, 6, 8, 4}, {1, 5, 6, 2}, {3, 4, 8, 7}, {1, 2, 4, 3}, {5, 7, 8, 6}};
    for (const auto &q : faces) {
        out << "f " << q[0] << ' ' << q[2] << ' ' << q[1] << '\n';
        out << "f " << q[0] << ' ' << q[3] << ' ' << q[2] << '\n';
    }
}

// A model of 8 x 8 x 6 voxels of 10 x 10 x 5 (centres 5..75, 5..75,
// 2.5..27.5), IDs 1..384, VAL the layer index, with its session selectors
// (no scene) and the next IDs after 1000.
struct TEditFixture
{
    TEditFixture()
    {
        Fill(Model.Voxels(), Block(8, 8, 6, 10, 5));
        Model.UpdateFieldNames();
        Model.Edit_CreateSelectors(false);
        Model.Edit_Selectors().SetSceneExtent(TqmExtent(-100, 200, -100, 200));
        Model.SetEdit_HighestID(1000);
        Model.Voxels().OnGetNextID = [this](TqmVoxels *, std::uint32_t &AID) { AID = Model.Edit_GetNextID(); };
    }
    ~TEditFixture() { TekKvVoxels::SetDigitizedPoints(nullptr); }
    TekKvVoxelEditParams &Params() { return Model.Edit_Params(); }
    TekVoxelSelectorSet &Set() { return *Model.Edit_SelectorSet(); }
    kvtest::TAnswers Answers;
    TekKvVoxels Model;
};

} // namespace

// Each selector kind, and two of them combined, through the session's box and
// the octree: selection by centre gives the voxels whose centre the kind's own
// definition takes; selection by volume the voxels that reach into it.
TEST(VoxelsEditSelection, EachSelectorKindSelectsWhatAVoxelByVoxelCheckFinds)
{
    QTemporaryDir dir;
    const QString cube = dir.filePath(QStringLiteral("cube.obj"));
    WriteCubeObj(cube);
    TqmCoords triangle;
    triangle.AddNew(12, 12, 0);
    triangle.AddNew(66, 14, 0);
    triangle.AddNew(40, 71, 0);
    TqmCoords rect;
    for (const auto &p : {std::pair{15.5, 25.5}, {45.5, 25.5}, {45.5, 65.5}, {15.5, 65.5}})
        rect.AddNew(p.first, p.second, 0);

    using A = TekVoxelSelectorCoordTypeA;
    using R = TekVoxelSelectorCoordTypeR;
    struct Case
    {
        const char *Name;
        std::function<void(TEditFixture &)> Setup;
        std::function<bool(double, double, double)> Takes; // by centre
    };
    // Coordinate limits in elevation bound the box for the kinds that do not.
    auto zBounds = [](TEditFixture &f) {
        AddCoord(f.Params(), A::sctAZ, R::sctRMin, -50);
        AddCoord(f.Params(), A::sctAZ, R::sctRMax, 50);
    };
    const Case cases[] = {
        {"coordinate limits",
         [&](TEditFixture &f) {
             zBounds(f);
             AddCoord(f.Params(), A::sctAX, R::sctRMin, 22);
             AddCoord(f.Params(), A::sctAY, R::sctRMax, 51);
             AddCoord(f.Params(), A::sctAZ, R::sctRMax, 19);
         },
         [](double x, double y, double z) { return x > 22 && y < 51 && z < 19; }},
        {"mesh file",
         [&](TEditFixture &f) {
             auto *p = f.Params().SelectorParamsFreeformFile().Item<TekVoxelSelectorParamFreeformFile>(0);
             p->Active = true;
             p->FileName = cube;
             p->CenterX = 40.3;
             p->CenterY = 30.7;
             p->CenterZ = 14.2;
             p->SizeX = 31;
             p->SizeY = 22;
             p->SizeZ = 13;
             f.Set().UpdateFreeformFile();
         },
         [](double x, double y, double z) {
             return std::abs(x - 40.3) < 15.5 && std::abs(y - 30.7) < 11 && std::abs(z - 14.2) < 6.5;
         }},
        {"map polygon prism",
         [&](TEditFixture &f) {
             auto *p = f.Params().SelectorParamsFreeformHori().Item<TekVoxelSelectorParamFreeformHori>(0);
             p->Active = true;
             p->MinZ = 7;
             p->MaxZ = 21;
             TekKvVoxels::SetDigitizedPoints([&](bool) { return &triangle; });
             f.Set().FreeformHori().UpdateFreeform(&triangle);
         },
         [&](double x, double y, double z) { return PointInPolygon(x, y, triangle) && z > 7 && z < 21; }},
        {"region",
         [&](TEditFixture &f) {
             zBounds(f);
             // The region is the scene's while the selector resolves its name.
             scenetest::SceneFixture scene;
             scene.AddRegion(QStringLiteral("Basin"), rect);
             auto *p = static_cast<TekVoxelSelectorParamRegion *>(f.Params().SelectorParamsRegions().AddNew());
             p->Active = true;
             p->SelectorTypeH = TekVoxelSelectorRegionTypeH::srtHInside;
             p->SetRegionName(QStringLiteral("Basin"));
         },
         [](double x, double y, double) { return x > 15.5 && x < 45.5 && y > 25.5 && y < 65.5; }},
        {"picked voxels of another model",
         [&](TEditFixture &f) {
             static TekKvVoxels source;
             Fill(source.Voxels(), Block(4, 4, 6, 10, 5)); // the same cells west and south of 40
             auto *p = f.Params().SelectorParamsVoxels().Item<TekVoxelSelectorParamVoxels>(0);
             p->Active = true;
             p->EyeDropSettings().SrcVoxels = &source;
             p->EyeDropSettings().EyeDropMode = TekVoxelsEyeDropMode::vedmAll;
             p->EyeDropSettings().FieldName = QStringLiteral("VAL");
             p->EyeDropSettings().ValueMin = 1.5; // a float field: a range
             p->EyeDropSettings().ValueMax = 2.5;
             f.Set().Voxels().UpdateSelection();
         },
         [](double x, double y, double z) { return x < 40 && y < 40 && z > 10 && z < 15; }},
        {"prism and coordinate limit together",
         [&](TEditFixture &f) {
             auto *p = f.Params().SelectorParamsFreeformHori().Item<TekVoxelSelectorParamFreeformHori>(0);
             p->Active = true;
             p->MinZ = 0;
             p->MaxZ = 30;
             f.Set().FreeformHori().UpdateFreeform(&triangle);
             AddCoord(f.Params(), A::sctAX, R::sctRMax, 38);
         },
         [&](double x, double y, double) { return PointInPolygon(x, y, triangle) && x < 38; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        TEditFixture f;
        c.Setup(f);
        ASSERT_TRUE(f.Model.Edit_SelectorsLimitExtent(true));
        f.Model.Edit_SelectUsingSelectorsC(true);
        const TIds expected = IdsWhere(f.Model, [&](const TqmVoxel &v) { return c.Takes(v.X(), v.Y(), v.Z()); });
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(SelectedIds(f.Model), expected);
        EXPECT_TRUE(f.Model.Edit_LastStatusText().startsWith(QStringLiteral("Limited volume: ")));
        // The limited volume is drawn as a box.
        ASSERT_NE(f.Model.Edit_SelectorBox(), nullptr);
        EXPECT_EQ(f.Model.Edit_SelectorBox()->Extent().MinZ(), f.Model.Edit_SelectorExtent().MinZ());
        EXPECT_EQ(f.Model.Edit_SelectorBox()->NodeCount(), 16);
    }

    // By volume: the voxels whose volume meets the limited space.
    TEditFixture f;
    AddCoord(f.Params(), A::sctAZ, R::sctRMin, -50);
    AddCoord(f.Params(), A::sctAZ, R::sctRMax, 50);
    AddCoord(f.Params(), A::sctAX, R::sctRMin, 22);
    AddCoord(f.Params(), A::sctAY, R::sctRMax, 51);
    ASSERT_TRUE(f.Model.Edit_SelectorsLimitExtent(true));
    f.Model.Edit_SelectUsingSelectorsV(true);
    EXPECT_EQ(SelectedIds(f.Model),
              IdsWhere(f.Model, [](const TqmVoxel &v) { return v.Extent().MaxX() > 22 && v.Extent().MinY() < 51; }));
}

TEST(VoxelsEditSelection, MapSelectionsReplaceWithoutCtrlAndAddWithIt)
{
    TEditFixture f;
    const auto column = [](double x0, double x1, double y0, double y1) {
        return [=](const TqmVoxel &v) { return v.X() > x0 && v.X() < x1 && v.Y() > y0 && v.Y() < y1; };
    };
    f.Model.Edit_SelectRectangleV(TShiftState(), TqmExtent(0, 19, 0, 9));
    const TIds first = IdsWhere(f.Model, column(0, 19, 0, 9));
    EXPECT_EQ(first.size(), 2u * 6u); // every elevation
    EXPECT_EQ(SelectedIds(f.Model), first);
    f.Model.Edit_SelectRectangleV(TShiftState(), TqmExtent(60, 80, 60, 80));
    EXPECT_EQ(SelectedIds(f.Model), IdsWhere(f.Model, column(55, 80, 55, 80)));
    f.Model.Edit_SelectRectangleV(TShiftState{TShiftStateItem::ssCtrl}, TqmExtent(0, 19, 0, 9));
    TIds both = IdsWhere(f.Model, column(55, 80, 55, 80));
    both.insert(first.begin(), first.end());
    EXPECT_EQ(SelectedIds(f.Model), both);
    // A circle of radius 6 around a voxel corner touches the four voxels there.
    f.Model.Edit_SelectCircleV(TShiftState(), 30, 30, 6);
    EXPECT_EQ(SelectedIds(f.Model), IdsWhere(f.Model, column(20, 40, 20, 40)));
    f.Model.Edit_InverseSelection(true);
    EXPECT_EQ(SelectedIds(f.Model).size(), 384u - 4u * 6u);
    f.Model.Edit_UnSelectAll(true);
    EXPECT_TRUE(SelectedIds(f.Model).empty());
    EXPECT_EQ(f.Model.Voxels().VoxelDictSelected().Count(), 0);
}

TEST(VoxelsEditOperations, DeleteTakesExactlyTheSelectedVoxels)
{
    TEditFixture f;
    f.Model.Edit_DeleteVoxels({});
    EXPECT_FALSE(f.Model.Edited()); // nothing to delete: nothing changed
    f.Model.Edit_DeleteSelected(true);
    EXPECT_FALSE(f.Model.Edited());
    f.Model.Edit_SelectVoxels(std::vector<std::uint32_t>{3, 70, 200, 384}, true);
    const TIds before = IdsWhere(f.Model, [](const TqmVoxel &) { return true; });
    f.Model.Edit_DeleteSelected(true);
    TIds expected = before;
    for (std::uint32_t id : {3u, 70u, 200u, 384u})
        expected.erase(id);
    EXPECT_EQ(IdsWhere(f.Model, [](const TqmVoxel &) { return true; }), expected);
    EXPECT_TRUE(f.Model.Edited());
    EXPECT_EQ(f.Model.Edit_LastStatusText(), QStringLiteral("Voxels deleted: 4"));
    // Their records go too.
    EXPECT_FALSE(f.Model.Voxels().ActivateVoxelRecord(70));
    EXPECT_TRUE(f.Model.Voxels().ActivateVoxelRecord(71));

    // The delete tool is an edit as well.
    TEditFixture g;
    g.Model.Edit_ToolDelete(g.Model.Voxels().VoxelDict().GetVoxel(5));
    EXPECT_EQ(g.Model.Voxels().VoxelDict().Count(), 383);
    EXPECT_TRUE(g.Model.Edited());
}

TEST(VoxelsEditOperations, SplitKeepsTheIdForTheLowerOctantAndNumbersTheOthersInOrder)
{
    kvtest::TAnswers answers;
    TekKvVoxels model;
    Fill(model.Voxels(), {{7, 5, 5, 5, 10, 10, 10, 3}, {8, 25, 5, 5, 10, 10, 10, 4}});
    model.SetEdit_HighestID(100);
    model.Voxels().OnGetNextID = [&](TqmVoxels *, std::uint32_t &AID) { AID = model.Edit_GetNextID(); };
    model.Edit_ToolSplit(model.Voxels().VoxelDict().GetVoxel(7));
    struct Octant
    {
        std::uint32_t ID;
        double X, Y, Z;
    };
    const Octant octants[] = {{7, 2.5, 2.5, 2.5},   {101, 7.5, 2.5, 2.5}, {102, 2.5, 7.5, 2.5}, {103, 7.5, 7.5, 2.5},
                              {104, 2.5, 2.5, 7.5}, {105, 7.5, 2.5, 7.5}, {106, 2.5, 7.5, 7.5}, {107, 7.5, 7.5, 7.5}};
    for (const Octant &o : octants) {
        SCOPED_TRACE(o.ID);
        TqmVoxel *v = model.Voxels().VoxelDict().GetVoxel(o.ID);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->X(), o.X);
        EXPECT_EQ(v->Y(), o.Y);
        EXPECT_EQ(v->Z(), o.Z);
        EXPECT_EQ(v->DX(), 5);
        EXPECT_EQ(v->DY(), 5);
        EXPECT_EQ(v->DZ(), 5);
        EXPECT_TRUE(v->Selected());
        // The record holds the new box and the attribute of the split voxel.
        ASSERT_TRUE(model.Voxels().ActivateVoxelRecord(o.ID));
        const TClientDataSet *ds = model.Voxels().ClientDataset();
        EXPECT_EQ(ds->AsFloat(ds->FindFieldIndex(QStringLiteral("X"))), o.X);
        EXPECT_EQ(ds->AsFloat(ds->FindFieldIndex(QStringLiteral("VAL"))), 3);
    }
    EXPECT_EQ(model.Voxels().VoxelDict().Count(), 9);
    EXPECT_FALSE(model.Voxels().VoxelDict().GetVoxel(8)->Selected());
    EXPECT_TRUE(model.Edited());
    // The tree finds the new voxels where they are.
    EXPECT_EQ(model.Voxels().GetVoxel(7.5, 7.5, 7.5), model.Voxels().VoxelDict().GetVoxel(107));
}

TEST(VoxelsEditOperations, InsertAddsANeighbourOnlyOnAFreeAxisFace)
{
    kvtest::TAnswers answers;
    TekKvVoxels model;
    // A voxel at the origin, one east of it, and one above that overlaps the
    // place above the first by less than the tolerance.
    Fill(model.Voxels(), {{1, 5, 5, 5, 10, 10, 10, 9}, {2, 15, 5, 5, 10, 10, 10, 0}, {3, 5, 5, 24.995, 10, 10, 10, 0}});
    model.SetEdit_HighestID(50);
    model.Voxels().OnGetNextID = [&](TqmVoxels *, std::uint32_t &AID) { AID = model.Edit_GetNextID(); };
    TqmVoxel *v = model.Voxels().VoxelDict().GetVoxel(1);
    struct Case
    {
        const char *Name;
        osg::Vec3d Normal;
        bool Adds;
        double X, Y, Z;
    };
    const Case cases[] = {
        {"oblique face", {0.7, 0.7, 0}, false, 0, 0, 0},
        {"east face, taken", {1, 0, 0}, false, 0, 0, 0},
        {"top face, overlapped by less than the tolerance", {0, 1, 0}, true, 5, 5, 15},
        {"north face (scene z points south)", {0, 0, -1}, true, 5, 15, 5},
        {"north face again, now taken", {0, 0, -1}, false, 0, 0, 0},
        {"west face", {-1, 0, 0}, true, -5, 5, 5},
    };
    std::uint32_t next = 51;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Name);
        const int before = model.Voxels().VoxelDict().Count();
        model.Edit_ToolInsert(v, c.Normal);
        ASSERT_EQ(model.Voxels().VoxelDict().Count(), before + (c.Adds ? 1 : 0));
        if (!c.Adds)
            continue;
        TqmVoxel *n = model.Voxels().VoxelDict().GetVoxel(next++);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->X(), c.X);
        EXPECT_EQ(n->Y(), c.Y);
        EXPECT_EQ(n->Z(), c.Z);
        EXPECT_EQ(n->DX(), 10);
        EXPECT_TRUE(n->Selected());
        ASSERT_TRUE(model.Voxels().ActivateVoxelRecord(n->ID()));
        const TClientDataSet *ds = model.Voxels().ClientDataset();
        EXPECT_EQ(ds->AsFloat(ds->FindFieldIndex(QStringLiteral("VAL"))), 9);
    }
    // The face normal of a click on a voxel: the nearest face.
    EXPECT_EQ(TekKvVoxels::Edit_FaceNormal(*v, 9.9, 4, 6), osg::Vec3d(1, 0, 0));
    EXPECT_EQ(TekKvVoxels::Edit_FaceNormal(*v, 4, 9.99, 6), osg::Vec3d(0, 0, -1));
    EXPECT_EQ(TekKvVoxels::Edit_FaceNormal(*v, 4, 6, 0.01), osg::Vec3d(0, -1, 0));
}

TEST(VoxelsEditOperations, VolumeOperationsNeedALimitedVolumeAndAskBeforeSavingPendingEdits)
{
    TEditFixture f;
    // No box: nothing happens and nothing is asked.
    f.Model.SetEdited(true);
    f.Model.Edit_Voxelate();
    f.Model.Edit_Cutout();
    EXPECT_TRUE(f.Answers.Texts.isEmpty()) << f.Answers.Texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(f.Model.Voxels().VoxelDict().Count(), 384);

    // A box: the pending edits must be saved first; Cancel leaves all as it was.
    AddCoord(f.Params(), TekVoxelSelectorCoordTypeA::sctAZ, TekVoxelSelectorCoordTypeR::sctRMin, 40);
    AddCoord(f.Params(), TekVoxelSelectorCoordTypeA::sctAZ, TekVoxelSelectorCoordTypeR::sctRMax, 50);
    ASSERT_TRUE(f.Model.Edit_SelectorsLimitExtent(true));
    f.Answers.SetAnswer(TModalResult::mrCancel);
    f.Model.Edit_Voxelate();
    ASSERT_EQ(f.Answers.Texts.size(), 1);
    EXPECT_EQ(f.Answers.Texts[0], QStringLiteral("Save changes and start voxelation?"));
    EXPECT_EQ(f.Model.Voxels().VoxelDict().Count(), 384);
    EXPECT_TRUE(f.Model.Edited());

    // Without pending edits the volume above the voxels is filled.
    f.Model.SetEdited(false);
    f.Params().VoxParams().SetVoxMethod(TVoxlationMethod::ovmFill);
    f.Params().VoxParams().SetLodMaxHori(25);
    f.Params().VoxParams().SetLodMaxVert(5);
    f.Model.Edit_Voxelate();
    const int added = f.Model.Voxels().VoxelDict().Count() - 384;
    EXPECT_GT(added, 0);
    EXPECT_TRUE(f.Model.Edited());
    EXPECT_EQ(f.Model.Edit_LastStatusText(), QStringLiteral("Voxels added: ") + QString::number(added));
    // The new voxels lie in the box, are selected and numbered after 1000.
    const TIds fresh = IdsWhere(f.Model, [](const TqmVoxel &v) { return v.ID() > 1000; });
    EXPECT_EQ(int(fresh.size()), added);
    EXPECT_EQ(SelectedIds(f.Model), fresh);
    f.Model.Voxels().VoxelDict().ForEach([&](TqmVoxel *v) {
        if (v->ID() > 1000) {
            EXPECT_GE(v->Extent().MinZ(), 40 - 1e-9);
            EXPECT_LE(v->Extent().MaxZ(), 50 + 1e-9);
        }
    });
}
