// The walls that regions and profiles ask the solid layers of the scene to
// keep: which mesh, along which nodes, open or closed, with which buffer, and
// when a wall goes again (hidden, invisible, option off, fence deleted).
#include "FenceTestSupport.h"
#include "SceneObjectFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <utility>
#include <vector>

using namespace fencetest;

namespace {

using TNodes = std::vector<std::pair<double, double>>;

// What the last request left for one wall. A polyline request leaves Radius at 0 and Rounded
// false, a buffer request leaves Closed false, and Buffer tells which of the two calls made the
// entry.
struct TMesh
{
    TNodes Nodes;
    bool Closed = false;
    double Radius = 0;
    bool Rounded = false;
    bool Buffer = false;
};

// A solid layer that keeps what the fences ask for, by fence and name.
class MeshLayer : public scenetest::TestObject, public IekKvFenceMeshLayer
{
public:
    using TestObject::TestObject;
    void UpdateMeshPolyline(TekKvFence *AFence, const QString &AName, const TqmCoords &ANodes, bool AClosed) override
    {
        // A repeated request for the same fence and name replaces the entry. The nodes are copied
        // as plain numbers, so a node moved later in the fence does not show here until the layer
        // is asked again.
        Meshes[{AFence, AName}] = {NodesOf(ANodes), AClosed, 0, false, false};
    }
    void UpdateMeshBuffer(TekKvFence *AFence, const QString &AName, const TqmCoords &ANodes, double ARadius,
                          bool ARounded) override
    {
        Meshes[{AFence, AName}] = {NodesOf(ANodes), false, ARadius, ARounded, true};
    }
    void RemoveMesh(TekKvFence *AFence, const QString &AName) override
    {
        Meshes.erase({AFence, AName});
        // Counts calls, not erased entries: asking for the removal of a mesh that was never there
        // still raises it.
        ++Removals;
    }
    bool Has(const TekKvFence *AFence, const char *AName) const
    {
        return Meshes.count({AFence, QLatin1String(AName)}) > 0;
    }
    // Throws std::out_of_range when there is no such mesh, so check Has first.
    const TMesh &Mesh(const TekKvFence *AFence, const char *AName) const
    {
        return Meshes.at({AFence, QLatin1String(AName)});
    }
    static TNodes NodesOf(const TqmCoords &ANodes)
    {
        TNodes n;
        for (int i = 0; i < ANodes.Count(); ++i)
            n.emplace_back(ANodes[i]->Easting(), ANodes[i]->Northing());
        return n;
    }
    // The fence is part of the key because different fences use the same mesh names. The pointer
    // is only compared, never followed, so the map can still be examined after the fence is
    // deleted.
    std::map<std::pair<const TekKvFence *, QString>, TMesh> Meshes;
    int Removals = 0;
};

class BlankableObject : public scenetest::TestObject
{
public:
    using TestObject::TestObject;
    bool GetBlankable() override { return true; }
};

class FenceSolidLayer : public ::testing::Test
{
protected:
    // Hangs a new object under the root and names it. A test may delete the object itself, after
    // which the returned pointer must not be used.
    template <class T> T *Add(const QString &AName)
    {
        auto *o = new T(fx.RootObject);
        fx.RootObject->AddChild(o);
        o->SetDisplayName(AName);
        return o;
    }
    scenetest::SceneFixture fx;
};

// Four different corners; the first is not repeated at the end, so closing the wall is left to the
// Closed flag.
const TNodes kSquare = {{500000, 6200000}, {500100, 6200000}, {500100, 6200100}, {500000, 6200100}};

TEST_F(FenceSolidLayer, RegionKeepsAClosedWallAlongItsNodesOnlyWhileShownAndAsked)
{
    auto *upper = Add<MeshLayer>(QStringLiteral("Upper"));
    auto *lower = Add<MeshLayer>(QStringLiteral("Lower"));
    auto *region = Add<TekKvFenceRegion>(QStringLiteral("Pit"));
    SetNodes(*region, {kSquare[0], kSquare[1], kSquare[2], kSquare[3]});
    region->SetSolidPolyline(true);
    region->UpdateFreeformLayers();
    for (const MeshLayer *l : {upper, lower}) {
        ASSERT_TRUE(l->Has(region, "Polyline"));
        EXPECT_EQ(l->Mesh(region, "Polyline").Nodes, kSquare); // the last node runs back to the first
        EXPECT_TRUE(l->Mesh(region, "Polyline").Closed);
        EXPECT_FALSE(l->Has(region, "Buffer"));
    }

    // One change to the region and whether both layers must hold the wall after it.
    struct Step
    {
        const char *what;
        std::function<void()> act;
        bool wall;
    };
    // The steps build on each other: every one that takes the wall away is followed by its
    // opposite. Hiding and visibility must reach the layers by themselves, while the option steps
    // call the update. The last step leaves the wall standing for the checks after the loop.
    const Step steps[] = {
        {"hidden", [&] { region->SetHidden(true); }, false},
        {"shown again", [&] { region->SetHidden(false); }, true},
        {"invisible", [&] { region->SetVisible(false); }, false},
        {"visible again", [&] { region->SetVisible(true); }, true},
        {"option off",
         [&] {
             region->SetSolidPolyline(false);
             region->UpdateFreeformLayers();
         },
         false},
        {"option on",
         [&] {
             region->SetSolidPolyline(true);
             region->UpdateFreeformLayers();
         },
         true},
    };
    for (const Step &s : steps) {
        s.act();
        for (MeshLayer *l : {upper, lower})
            EXPECT_EQ(l->Has(region, "Polyline"), s.wall) << s.what << " in " << l->DisplayName().toStdString();
    }

    // A moved node reaches the wall of the one layer asked.
    region->FenceNodes()->GetItem(2)->SetEasting(500300);
    region->UpdateFreeformLayers(lower);
    EXPECT_EQ(lower->Mesh(region, "Polyline").Nodes[2].first, 500300);
    // Still the old 500100: moving the node alone, or updating the other layer, must not touch
    // this one.
    EXPECT_EQ(upper->Mesh(region, "Polyline").Nodes[2].first, 500100);

    // Deleting the region takes its wall out of every layer.
    delete region;
    EXPECT_TRUE(upper->Meshes.empty());
    EXPECT_TRUE(lower->Meshes.empty());
}

TEST_F(FenceSolidLayer, ProfileKeepsAnOpenWallAndABufferWallAsItsOptionsSay)
{
    auto *layer = Add<MeshLayer>(QStringLiteral("Clay"));
    struct Case
    {
        bool polyline, buffer, rounded;
        double maxBuffer;
        bool wantPolyline, wantBuffer;
    };
    // A buffer wall needs both its option and a buffer above zero: the fourth case asks for one
    // with a largest buffer of 0 and gets none.
    const Case cases[] = {
        {true, false, false, 250, true, false},   {false, true, true, 250, false, true},
        {true, true, false, 250, true, true},     {false, true, false, 0, false, false},
        {false, false, false, 250, false, false},
    };
    // Each round makes and deletes its own profile and blankable object but shares the layer,
    // which must therefore be empty again at the end of the round.
    for (const Case &c : cases) {
        auto *profile = Add<TekKvFenceProfile>(QStringLiteral("Section"));
        SetNodes(*profile, {{500000, 6200000}, {500500, 6200000}, {500500, 6200400}});
        // The buffer of the one blankable object of the scene is the largest.
        auto *blankable = Add<BlankableObject>(QStringLiteral("Points"));
        profile->BufferInfos()->AddNew(blankable->ClassName(), blankable->DisplayName(), c.maxBuffer);
        profile->Settings().SolidPolyline = c.polyline;
        profile->Settings().SolidBuffer = c.buffer;
        profile->Settings().RoundedBuffers = c.rounded;
        profile->UpdateFreeformLayers();
        EXPECT_EQ(profile->MaxBuffer(), c.maxBuffer);
        ASSERT_EQ(layer->Has(profile, "Polyline"), c.wantPolyline);
        ASSERT_EQ(layer->Has(profile, "Buffer"), c.wantBuffer);
        if (c.wantPolyline) {
            EXPECT_FALSE(layer->Mesh(profile, "Polyline").Closed);
            EXPECT_EQ(layer->Mesh(profile, "Polyline").Nodes, MeshLayer::NodesOf(*profile->FenceNodes()));
        }
        if (c.wantBuffer) {
            // The reference points into the map and ends with this block, before hiding the
            // profile removes the entry.
            const TMesh &b = layer->Mesh(profile, "Buffer");
            EXPECT_TRUE(b.Buffer);
            EXPECT_EQ(b.Radius, c.maxBuffer);
            EXPECT_EQ(b.Rounded, c.rounded);
            // The layer gets the nodes of the profile itself plus a radius, not an outline already
            // widened by the buffer.
            EXPECT_EQ(b.Nodes, MeshLayer::NodesOf(*profile->FenceNodes()));
        }
        profile->SetHidden(true);
        EXPECT_FALSE(layer->Has(profile, "Polyline"));
        EXPECT_FALSE(layer->Has(profile, "Buffer"));
        // Shown again so that deletion has walls to take away; deleted while hidden, the profile
        // would leave the layer empty anyway and the last check would prove nothing.
        profile->SetHidden(false);
        delete profile;
        delete blankable;
        EXPECT_TRUE(layer->Meshes.empty());
    }
}

TEST_F(FenceSolidLayer, WithoutObjectManagerNoLayerIsAsked)
{
    auto *layer = Add<MeshLayer>(QStringLiteral("Clay"));
    auto *region = Add<TekKvFenceRegion>(QStringLiteral("Pit"));
    SetNodes(*region, {kSquare[0], kSquare[1], kSquare[2]});
    region->SetSolidPolyline(true);
    // The option is on and the nodes are set, so only the absent manager keeps the update from
    // asking the layer.
    fx.Global->SetKalvoraManager(nullptr);
    region->UpdateFreeformLayers();
    region->RemoveFreeformLayers();
    EXPECT_TRUE(layer->Meshes.empty());
    // Covers the whole test, including the lines before the manager was taken away: setting nodes
    // and option alone must neither build nor remove a wall.
    EXPECT_EQ(layer->Removals, 0);
    // Put back before the fixture is torn down.
    fx.Global->SetKalvoraManager(&fx.Manager);
}

} // namespace
