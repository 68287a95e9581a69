// A voxel model of a million voxels: it loads into the octree, its point
// cloud holds every voxel, the cube displays near a camera hold exactly the
// voxels and nodes the rules ask for (checked against a walk over all of
// them), and a ray picks the voxel it meets first.
#include "VoxelsTestSupport.h"
#include "kvVoxels.h"

#include <gtest/gtest.h>

#include <set>

using voxeltest::Block;
using voxeltest::Fill;

namespace {

// The ID of the voxel in column (i, j) and layer k of a 100 x 100 block.
std::uint32_t BlockID(int i, int j, int k)
{
    return std::uint32_t(1 + i + 100 * j + 10000 * k);
}

} // namespace

TEST(VoxelsLargeModel, MillionVoxelsLoadShowAndPick)
{
    TekKvVoxels model;
    // 100 x 100 x 100 voxels of 10 x 10 x 2 over 0..1000, 0..1000, 0..200.
    Fill(model.Voxels(), Block(100, 100, 100, 10, 2));
    ASSERT_EQ(model.Voxels().VoxelDict().Count(), 1000000);
    model.UpdateFieldNames();
    model.UpdateObjects();
    ASSERT_EQ(model.VoxelPoints()->VertexCount(), 1000000);
    EXPECT_EQ(model.VoxelPoints()->ColorAt(0), osg::Vec4ub(0, 0, 255, 255)); // the point material's blue

    // Voxel cubes near a camera above the middle, looking north.
    model.VoxelCubes()->SetVisible(true);
    model.VoxelCubeMaxDist = 60;
    model.VoxelCubeHasDX = model.VoxelCubeHasDY = model.VoxelCubeHasDZ = true;
    const TekVoxelSceneFrame frame = model.SceneFrame();
    const osg::Vec3d eye = frame.ToScene(505, 505, 230);
    for (bool hideBehind : {false, true}) {
        model.VoxelCubeHideBehind = hideBehind;
        model.UpdateCubesForCamera(eye, 0);
        const TekVoxelCamera camera{eye, 0};
        std::set<std::uint32_t> expected, drawn;
        model.Voxels().VoxelDict().ForEach([&](TqmVoxel *v) {
            const osg::Vec3d c = frame.ToScene(v->X(), v->Y(), v->Z());
            if ((c - eye).length() < 60 && !(hideBehind && camera.Behind(c)))
                expected.insert(v->ID());
        });
        for (TqmVoxel *v : model.DrawnVoxelCubes())
            drawn.insert(v->ID());
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(drawn, expected) << "hide behind " << hideBehind;
        EXPECT_EQ(size_t(model.VoxelCubeBatch()->VertexCount()), 36 * expected.size());
    }

    // Node cubes: what the octree walk draws is what the rule gives node by node.
    model.NodeCubes()->SetVisible(true);
    model.NodeCubeMinDist = 50;
    model.NodeCubeVisiFactor = 2;
    model.UpdateCubesForCamera(eye, 0);
    TqmVoxelOctreeNodes all;
    model.Voxels().QueryNodesV(all, model.Voxels().RootNode(), 1, true);
    TekNodeCubeRule rule;
    rule.MinDist = 50;
    rule.VisiFactor = 2;
    std::set<const TqmVoxelOctreeNode *> expectedNodes, drawnNodes;
    for (int i = 0; i < all.Count(); ++i) {
        osg::Vec3d mn, mx;
        frame.ToScene(all[i]->Extent(), mn, mx);
        bool solid = false, empty = false;
        if (rule.IsVisible(*all[i], ((mn + mx) * 0.5 - eye).length(), solid, empty))
            expectedNodes.insert(all[i]);
    }
    for (const TekNodeCube &n : model.DrawnNodeCubes())
        drawnNodes.insert(n.Node);
    ASSERT_FALSE(expectedNodes.empty());
    EXPECT_EQ(drawnNodes, expectedNodes);

    // Picking: straight down onto column (42, 17) meets its top voxel; along
    // a row from the west it meets the first voxel of that row.
    TqmVoxel *top = model.PickVoxel(frame.ToScene(425, 175, 500), osg::Vec3d(0, -1, 0));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->ID(), BlockID(42, 17, 99));
    TqmVoxel *west = model.PickVoxel(frame.ToScene(-50, 175, 51), osg::Vec3d(1, 0, 0));
    ASSERT_NE(west, nullptr);
    EXPECT_EQ(west->ID(), BlockID(0, 17, 25));
    EXPECT_EQ(model.PickVoxel(frame.ToScene(-50, 175, 500), osg::Vec3d(1, 0, 0)), nullptr); // above the model
    // A click on the top face names the same voxel, and its information shows it.
    TqmVoxel *clicked = model.VoxelAtScenePoint(frame.ToScene(425, 175, 200), frame.ToScene(425, 175, 500));
    ASSERT_NE(clicked, nullptr);
    EXPECT_EQ(clicked->ID(), top->ID());
    EXPECT_TRUE(model.GetShowInfo(clicked).startsWith(QStringLiteral("ID: %1\r").arg(top->ID())));
}
