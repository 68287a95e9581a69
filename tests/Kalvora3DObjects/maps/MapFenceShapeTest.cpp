// Map shapes that stand for fences: the object layer of a profile or region
// links its shape with the fence both ways (selection either way, an outline
// edited in the map becomes the fence's nodes), and a link ends with the
// layer's shapes so that no fence lists a freed shape.
#include "../scene/SceneObjectFixtures.h"

#include "TestAnswers.h"
#include "kvBaseProject.h"
#include "kvCacheManager.h"
#include "kvFenceProfile.h"
#include "kvFenceRegion.h"
#include "kvMap.h"
#include "kvMapFenceShapes.h"
#include "kvMapLayerVector.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

using TPoints = std::vector<std::pair<double, double>>;

class MapFenceShapes : public ::testing::Test
{
protected:
    kvtest::TAnswers answers;
    scenetest::SceneFixture fx;
    QTemporaryDir dir;

    void SetUp() override
    {
        RegisterBaseKvObjectClasses();
        CreateBaseProject(fx.Scene.get(), true, false, false, false, false, true,
                          TqmExtent(499000, 503000, 6199000, 6203000));
    }
    TekKvMap *AddMap(const QString &AName)
    {
        TekKvRootMap *maps = fx.Scene->KvRootMap();
        auto *map = new TekKvMap(maps);
        maps->AddChild(map);
        map->SetDisplayName(AName);
        map->CacheManager()->SetCacheFolder(dir.path());
        return map;
    }
    template <class T> T *AddFence(const QString &AName, const TPoints &ANodes)
    {
        auto *root = static_cast<TekKvObject *>(fx.Scene->KvRootObject());
        auto *f = new T(root);
        root->AddChild(f);
        f->SetDisplayName(AName);
        TqmCoords c;
        for (const auto &[x, y] : ANodes)
            c.AddNew(x, y, 0);
        f->SetNodes(c);
        return f;
    }
    static TkvGisShape *OnlyShape(TekKvMapLayer *ALayer)
    {
        auto *v = dynamic_cast<TkvGisLayerVector *>(ALayer ? ALayer->GISLayer() : nullptr);
        return v && v->ShapeCount() == 1 ? v->Shape(0) : nullptr;
    }
    static TPoints PointsOf(const TkvGisShape &AShape)
    {
        TPoints p;
        for (const TkvGisPoint &q : AShape.Points)
            p.emplace_back(q.X, q.Y);
        return p;
    }
    static TPoints NodesOf(const TekKvFence &AFence)
    {
        TPoints p;
        for (int i = 0; i < AFence.FenceNodes()->Count(); ++i)
            p.emplace_back((*AFence.FenceNodes())[i]->Easting(), (*AFence.FenceNodes())[i]->Northing());
        return p;
    }
};

const TPoints kLine = {{500000, 6200000}, {501000, 6200500}, {501500, 6201500}};

TEST_F(MapFenceShapes, ObjectLayerShapeAndFenceSelectEachOther)
{
    struct Case
    {
        const char *kind;
        std::function<TekKvFence *()> make;
        TkvGisShapeType type;
    };
    const Case cases[] = {
        {"profile", [this] { return AddFence<TekKvFenceProfile>(QStringLiteral("Section"), kLine); },
         TkvGisShapeType::stArc},
        {"region", [this] { return AddFence<TekKvFenceRegion>(QStringLiteral("Pit"), kLine); },
         TkvGisShapeType::stPolygon},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        TekKvFence *fence = c.make();
        TekKvMap *map = AddMap(QStringLiteral("Overview"));
        TekKvMapLayer *layer = map->CreateLayerObject(fence);
        TkvGisShape *shape = OnlyShape(layer);
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->ShapeType, c.type);
        EXPECT_EQ(PointsOf(*shape), kLine);
        ASSERT_EQ(fence->Shapes().size(), 1u);
        TekKvMapFenceShape *link = FenceShapeOf(shape);
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->Fence(), fence);
        EXPECT_EQ(fence->Shapes()[0], link);

        // The fence selects its shape and redraws the map; the shape's state
        // is what the fence reads back.
        int repaints = 0;
        map->GIS()->OnChanged = [&repaints] { ++repaints; };
        fence->SelectShapes(true, true);
        EXPECT_TRUE(shape->IsSelected);
        EXPECT_EQ(repaints, 1);
        fence->SelectShapes(true, true); // nothing differs: no redraw
        EXPECT_EQ(repaints, 1);
        shape->IsSelected = false; // a click elsewhere in the map
        EXPECT_FALSE(link->ShapeSelected());
        shape->IsSelected = true;
        fence->SelectShapes(false, false);
        EXPECT_FALSE(shape->IsSelected);
        EXPECT_EQ(repaints, 1);
        map->GIS()->OnChanged = nullptr;

        // Deleting the fence deletes its layer, and the link goes with it.
        const int before = FenceShapeLinkCount();
        fx.Manager.ObjectDeleting(fence);
        delete fence;
        EXPECT_EQ(map->Layers()->Count(), 0);
        EXPECT_EQ(FenceShapeLinkCount(), before - 1);
        delete map;
    }
}

TEST_F(MapFenceShapes, OutlineEditedInTheMapBecomesTheFenceNodes)
{
    auto *profile = AddFence<TekKvFenceProfile>(QStringLiteral("Section"), kLine);
    TekKvMap *map = AddMap(QStringLiteral("Overview"));
    TkvGisShape *shape = OnlyShape(map->CreateLayerObject(profile));
    ASSERT_NE(shape, nullptr);
    // The outline drawn anew: two parts, the second with a single point.
    shape->PartStarts = {0, 2};
    shape->Points = {{500100.25, 6200100.5}, {500900, 6200200}, {501700, 6200900}};
    shape->RecalcExtent();
    ASSERT_TRUE(UpdateFenceFromShape(shape));
    const TPoints expected = {{500100.25, 6200100.5}, {500900, 6200200}, {501700, 6200900}};
    EXPECT_EQ(NodesOf(*profile), expected);
    for (int i = 0; i < profile->FenceNodes()->Count(); ++i)
        EXPECT_EQ((*profile->FenceNodes())[i]->Elevation(), 0);
    EXPECT_EQ(profile->SegmentCount(), 2);
    // The change was announced: the map drew the layer again from the
    // fence, and the fence lists the new shape only.
    TkvGisShape *redrawn = OnlyShape(map->Layers()->Items(0));
    ASSERT_NE(redrawn, nullptr);
    EXPECT_EQ(PointsOf(*redrawn), expected);
    ASSERT_EQ(profile->Shapes().size(), 1u);
    EXPECT_EQ(FenceShapeOf(redrawn)->Fence(), profile);

    // A shape that stands for no fence changes nothing.
    TkvGisLayerVector loose;
    TkvGisShape *other = loose.CreateShape(TkvGisShapeType::stArc);
    other->AddPart();
    other->AddPoint(1, 2);
    EXPECT_FALSE(UpdateFenceFromShape(other));
    EXPECT_EQ(NodesOf(*profile), expected);
}

TEST_F(MapFenceShapes, LinksEndWithTheLayersShapesAndEachMapKeepsItsOwn)
{
    auto *region = AddFence<TekKvFenceRegion>(QStringLiteral("Pit"), kLine);
    TekKvMap *north = AddMap(QStringLiteral("North"));
    TekKvMap *south = AddMap(QStringLiteral("South"));
    TekKvMapLayer *northLayer = north->CreateLayerObject(region);
    TekKvMapLayer *southLayer = south->CreateLayerObject(region);
    ASSERT_EQ(region->Shapes().size(), 2u);
    const IekKvFenceShape *southLink = FenceShapeOf(OnlyShape(southLayer));

    // Refreshing one map replaces its shape and leaves the other map's.
    northLayer->RefreshData();
    ASSERT_EQ(region->Shapes().size(), 2u);
    EXPECT_NE(std::find(region->Shapes().begin(), region->Shapes().end(), southLink), region->Shapes().end());
    EXPECT_EQ(FenceShapeOf(OnlyShape(northLayer))->Fence(), region);

    // Deleting a layer takes its shape out of the fence's list.
    north->Layers()->Delete(0);
    ASSERT_EQ(region->Shapes().size(), 1u);
    EXPECT_EQ(region->Shapes()[0], southLink);

    // A fence freed while a map still shows it leaves an inert link.
    TkvGisShape *shape = OnlyShape(southLayer);
    delete region;
    ASSERT_NE(FenceShapeOf(shape), nullptr);
    EXPECT_EQ(FenceShapeOf(shape)->Fence(), nullptr);
    EXPECT_FALSE(UpdateFenceFromShape(shape));
    south->Layers()->Delete(0);
    EXPECT_EQ(FenceShapeOf(shape), nullptr);
}

} // namespace
