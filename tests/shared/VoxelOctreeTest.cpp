/*
 * Compares the octree's answers with plain scans over all voxels, then pins down edge cases: thin
 * and flat voxels, shared centres, root size, face contact and splitting. The tree keeps a voxel
 * in the leaf that holds its centre and also lists it in other leaves its box overlaps. For this
 * it uses TreeExtent, a box no larger than the voxel's own, so volume queries may differ from a
 * full-box scan near the faces. The last tests cover selection, field binding and building a model
 * from bare records.
 */
#include "VoxelTestSupport.h"

#include <random>

using voxeltest::Ids;
using voxeltest::TModel;
using voxeltest::TreeIsConsistent;

namespace {

// Random voxels: mostly ordinary boxes, some thin (<= 0.02 on an axis), some sharing
// a centre.
void FillRandom(TModel &m, std::mt19937 &rng, int n)
{
    std::uniform_real_distribution<double> px(-180, 180), pz(-15, 15), sh(0.05, 25), sv(0.05, 4);
    for (int i = 0; i < n; ++i) {
        double x = px(rng), y = px(rng), z = pz(rng);
        double dx = sh(rng), dy = sh(rng), dz = sv(rng);
        // One voxel in five on average gets an extreme thickness, 0.02 or 0.015, where TreeExtent
        // has little left to shrink; one in ten sits at the same point, where no split can
        // separate them.
        switch (rng() % 10) {
        case 0: dz = 0.02; break;
        case 1: dx = 0.015; break;
        case 2:
            x = 10;
            y = 10;
            z = 1;
            break;
        default: break;
        }
        m.Add(x, y, z, dx, dy, dz);
    }
}

TqmExtent RandomBox(std::mt19937 &rng)
{
    std::uniform_real_distribution<double> px(-200, 200), pz(-18, 18), s(0.5, 80), sz(0.1, 10);
    // x, y and z are the lower corner, not the centre. Declared one after another, the draws also
    // have a fixed order, unlike draws made as function arguments.
    const double x = px(rng), y = px(rng), z = pz(rng), w = s(rng), h = s(rng), d = sz(rng);
    return TqmExtent(x, x + w, y, y + h, z, z + d);
}

// result must hold every voxel of `must` and nothing outside `may`.
::testing::AssertionResult Sandwich(const std::set<std::uint32_t> &result, const std::set<std::uint32_t> &must,
                                    const std::set<std::uint32_t> &may)
{
    // must comes from the tree boxes and may from the full boxes. A voxel between the two, hit
    // only at its outermost rim, is right either way.
    for (auto id : must)
        if (!result.count(id))
            return ::testing::AssertionFailure() << "missing voxel " << id;
    for (auto id : result)
        if (!may.count(id))
            return ::testing::AssertionFailure() << "extra voxel " << id;
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(VoxelOctree, QueriesAgreeWithABruteForceScan)
{
    // One voxel per leaf gives a deep tree, five a shallower one with fuller lists, so both the
    // walk through nodes and the scan of leaves get exercised.
    for (int maxCount : {1, 5}) {
        std::mt19937 rng(1000 + maxCount);
        TModel m;
        m.Voxels.SetMaxVoxelCount(maxCount);
        FillRandom(m, rng, 2500);
        m.Voxels.UpdateTree();
        ASSERT_TRUE(TreeIsConsistent(m.Voxels));
        std::vector<TqmVoxel *> all;
        m.Voxels.VoxelDict().ForEach([&](TqmVoxel *v) { all.push_back(v); });
        auto scan = [&](auto pred) {
            std::set<std::uint32_t> ids;
            for (TqmVoxel *v : all)
                if (pred(v))
                    ids.insert(v->ID());
            return ids;
        };
        std::size_t found = 0;
        for (int q = 0; q < 150; ++q) {
            const TqmExtent box = RandomBox(rng);
            // extent, volumes: between the tree boxes and the full boxes
            {
                TqmVoxelDict r;
                m.Voxels.QueryVoxelsV_Extent(r, m.Voxels.RootNode(), box);
                found += static_cast<std::size_t>(r.Count());
                EXPECT_TRUE(Sandwich(
                    Ids(r), scan([&](TqmVoxel *v) { return TqmVoxels::TreeExtent(v->Extent()).Overlaps3D(&box); }),
                    scan([&](TqmVoxel *v) { return v->Extent().Overlaps3D(&box); })));
            }
            // extent, centres: exact
            {
                TqmVoxelDict r;
                m.Voxels.QueryVoxelsC_Extent(r, m.Voxels.RootNode(), box);
                // Centres do not depend on the shrunk boxes, so this result has no margin and must
                // match the scan exactly.
                EXPECT_EQ(Ids(r), scan([&](TqmVoxel *v) { return box.PointWithin(v->X(), v->Y(), v->Z(), false); }));
            }
            // point
            {
                const double x = box.MinX(), y = box.MinY(), z = box.MinZ();
                TqmVoxelDict r;
                m.Voxels.QueryVoxelsV_Coord(r, m.Voxels.RootNode(), TqmCoord(x, y, z, 0));
                EXPECT_TRUE(Sandwich(Ids(r), scan([&](TqmVoxel *v) {
                                         return TqmVoxels::TreeExtent(v->Extent()).PointWithin(x, y, z, true);
                                     }),
                                     scan([&](TqmVoxel *v) { return v->Extent().PointWithin(x, y, z, true); })));
            }
            // horizontal plane
            {
                const double zc = box.MidZ();
                // The plane is compared as a slab 0.02 thick, which gives Overlaps3D a volume to
                // work with.
                const TqmExtent slab(box.MinX(), box.MaxX(), box.MinY(), box.MaxY(), zc - 0.01, zc + 0.01);
                TqmVoxelDict r;
                m.Voxels.QueryVoxelsV_HorizontalPlane(r, m.Voxels.RootNode(), box.MinX(), box.MaxX(), box.MinY(),
                                                      box.MaxY(), zc);
                EXPECT_TRUE(Sandwich(
                    Ids(r), scan([&](TqmVoxel *v) { return TqmVoxels::TreeExtent(v->Extent()).Overlaps3D(&slab); }),
                    scan([&](TqmVoxel *v) { return v->Extent().Overlaps3D(&slab); })));
            }
            // vertical plane through two random points
            {
                const TqmCoord lo1(box.MinX(), box.MinY(), -20, 0), lo2(box.MaxX(), box.MaxY(), -20, 0);
                const TqmCoord up1(box.MinX(), box.MinY(), 20, 0), up2(box.MaxX(), box.MaxY(), 20, 0);
                TqmVoxelDict r;
                m.Voxels.QueryVoxelsV_VerticalPlane(r, m.Voxels.RootNode(), lo1, lo2, up1, up2);
                // a runs along the lower edge and b to the opposite upper corner. For width w and
                // height h their cross product is (40h, -40w, 0), a horizontal normal; w and h are
                // at least 0.5, so its length is never zero.
                const float a[3] = {float(box.Width()), float(box.Height()), 0.f};
                const float b[3] = {float(box.Width()), float(box.Height()), 40.f};
                float nrm[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
                const float len = std::sqrt(nrm[0] * nrm[0] + nrm[1] * nrm[1] + nrm[2] * nrm[2]);
                for (float &c : nrm)
                    c /= len;
                const float d = -(nrm[0] * float(box.MinX()) + nrm[1] * float(box.MinY()) + nrm[2] * -20.f);
                // The plane itself is endless; this box limits the reference to the stretch
                // between the four corners.
                const TqmExtent ext(box.MinX(), box.MaxX(), box.MinY(), box.MaxY(), -20, 20);
                EXPECT_TRUE(Sandwich(
                    Ids(r), scan([&](TqmVoxel *v) {
                        const TqmExtent t = TqmVoxels::TreeExtent(v->Extent());
                        return t.Intersects(nrm, d) && t.Overlaps3D(&ext);
                    }),
                    scan([&](TqmVoxel *v) { return v->Extent().Intersects(nrm, d) && v->Extent().Overlaps3D(&ext); })));
            }
            // vertical cylinder
            {
                const double cx = box.MidX(), cy = box.MidY(), rad = box.Width() / 2;
                TqmVoxelDict r;
                m.Voxels.QueryVoxelsV_VerticalCylinder(r, m.Voxels.RootNode(), cx, cy, -1e100, 1e100, rad);
                // Height does not matter with limits of 1e100, so only the circle in x and y
                // decides. The bounding square is tested along with it in both scans.
                const TqmExtent bb(cx - rad, cx + rad, cy - rad, cy + rad, -1e100, 1e100);
                EXPECT_TRUE(Sandwich(Ids(r), scan([&](TqmVoxel *v) {
                                         const TqmExtent t = TqmVoxels::TreeExtent(v->Extent());
                                         return t.Overlaps3D(&bb) && t.Intersects(cx, cy, -1e100, 1e100, rad);
                                     }),
                                     scan([&](TqmVoxel *v) {
                                         return v->Extent().Overlaps3D(&bb)
                                                && v->Extent().Intersects(cx, cy, -1e100, 1e100, rad);
                                     })));
            }
        }
        // Guards against a pass in which empty results are compared with empty scans; found counts
        // the volume queries by extent only.
        EXPECT_GT(found, 500u); // the queries are not empty
    }
}

TEST(VoxelOctree, ThinVoxelsStayInTheTree)
{
    TModel m;
    TqmVoxel *thin = m.Add(5, 5, 0.5, 10, 10, 0.02);
    TqmVoxel *thinner = m.Add(-5, -5, 0.5, 0.004, 10, 1);
    TqmVoxel *flat = m.Add(20, 20, 0.5, 10, 10, 0.0); // no thickness: never in the tree
    m.Voxels.UpdateTree();
    EXPECT_TRUE(TreeIsConsistent(m.Voxels));
    EXPECT_EQ(m.Voxels.GetVoxel(5, 5, 0.5), thin);
    EXPECT_EQ(m.Voxels.GetVoxel(-5, -5.5, 0.5), thinner);
    EXPECT_EQ(m.Voxels.GetVoxel(20, 20, 0.5), nullptr);
    TqmVoxelDict r;
    m.Voxels.QueryVoxelsV_HorizontalPlane(r, m.Voxels.RootNode(), -50, 50, -50, 50, 0.5);
    EXPECT_EQ(Ids(r), (std::set<std::uint32_t>{thin->ID(), thinner->ID()}));
    // The flat voxel is missing from the tree but remains in the dictionary.
    EXPECT_EQ(m.Voxels.VoxelDict().Count(), 3);
    (void)flat;
}

TEST(VoxelOctree, SameCentreVoxelsEndAtTheDepthBound)
{
    TModel m;
    // Widths run from 1.0 to 6.9, all about one centre, so each split hands all sixty to the same
    // child.
    for (int i = 0; i < 60; ++i)
        m.Add(3, 3, 0.5, 1 + i * 0.1, 1, 1);
    m.Voxels.UpdateTree(); // would split forever without the bound
    EXPECT_TRUE(TreeIsConsistent(m.Voxels));
    TqmVoxel *v = m.Voxels.VoxelDict().Items(0);
    ASSERT_NE(v->OctreeNode(), nullptr);
    EXPECT_EQ(v->OctreeNode()->Depth(), TqmVoxels::MaxTreeDepth);
    // At the depth bound a leaf takes more voxels than MaxVoxelCount allows; otherwise they would
    // have no place.
    EXPECT_EQ(v->OctreeNode()->VoxelList().Count(), 60);
    TqmVoxelDict r;
    m.Voxels.QueryVoxelsC_Extent(r, m.Voxels.RootNode(), TqmExtent(2, 4, 2, 4, 0, 1));
    EXPECT_EQ(r.Count(), 60);
    // The level-of-detail build is bounded the same way (LOD 0 never stops by size).
    m.Voxels.UpdateTree(0.0, 0.0);
    EXPECT_EQ(m.Voxels.VoxelDict().Items(0)->OctreeNode()->Depth(), TqmVoxels::MaxTreeDepth);
}

TEST(VoxelOctree, RootExtentAndEmptyModel)
{
    TModel m;
    m.Voxels.UpdateTree();
    // An empty model still gets a root box: 50 to each side and 2 up and down, in the default
    // ratio of 25 to 1.
    const TqmExtent &e = m.Voxels.RootExtent();
    EXPECT_DOUBLE_EQ(e.MinX(), -50);
    EXPECT_DOUBLE_EQ(e.MaxY(), 50);
    EXPECT_DOUBLE_EQ(e.MaxZ(), 2);
    TqmVoxelDict r;
    m.Voxels.QueryVoxelsV_Extent(r, m.Voxels.RootNode(), TqmExtent(-10, 10, -10, 10, -1, 1));
    EXPECT_EQ(r.Count(), 0);
    EXPECT_EQ(m.Voxels.GetVoxel(0, 0, 0), nullptr);

    // x, z, dx and dz describe one voxel relative to the centre; h and v are the half sizes
    // expected of the root box.
    struct Case
    {
        double x, z, dx, dz;
        double h, v;
    };
    const Case cases[] = {
        {40, 1, 20, 2, 50, 2},  // within 50 / 2 of the centre
        {40, 1, 21, 2, 100, 4}, // reaches past 50: one doubling
        {0, 3, 1, 2, 100, 4},   // vertical reach 4 doubles both
    };
    // The reach is |x| + dx/2 and |z| + dz/2. 40 + 10 = 50 still fits, 40 + 10.5 = 50.5 doubles 50
    // to 100, and 3 + 1 = 4 doubles 2 to 4. Both half sizes grow together, which keeps the ratio.
    for (const auto &c : cases) {
        TModel k;
        // Moved away from 0 to show that reach is measured from the set centre.
        k.Voxels.SetCenterX(1000);
        k.Add(1000 + c.x, 0, c.z, c.dx, 1, c.dz);
        k.Voxels.UpdateTree();
        EXPECT_DOUBLE_EQ(k.Voxels.RootExtent().MaxX(), 1000 + c.h);
        EXPECT_DOUBLE_EQ(k.Voxels.RootExtent().MaxZ(), c.v);
    }
}

TEST(VoxelOctree, FaceContactIsNotOverlapAndBorderCentresGoUp)
{
    TModel m;
    TqmVoxel *a = m.Add(12.5, 12.5, 0.5, 25, 25, 1); // cell 0..25
    TqmVoxel *b = m.Add(37.5, 12.5, 0.5, 25, 25, 1); // shares the face x = 25
    m.Voxels.UpdateTree();
    EXPECT_TRUE(TreeIsConsistent(m.Voxels));
    // Neither is in the other's leaf overlap list.
    ASSERT_NE(a->OctreeNode(), b->OctreeNode());
    EXPECT_EQ(a->OctreeNode()->VoxelListOL().IndexOf(b), -1);
    EXPECT_EQ(b->OctreeNode()->VoxelListOL().IndexOf(a), -1);
    // A query box that only touches b's face does not return b.
    TqmVoxelDict r;
    m.Voxels.QueryVoxelsV_Extent(r, m.Voxels.RootNode(), TqmExtent(20, 25, 0, 10, 0, 1));
    EXPECT_EQ(Ids(r), (std::set<std::uint32_t>{a->ID()}));
    // A point on the shared face belongs to the upper box.
    EXPECT_EQ(m.Voxels.GetVoxel(25, 5, 0.5), b);
    // A centre on a cell boundary lies in the upper cell.
    TqmVoxel *c = m.Add(0, -10, 0.5, 2, 2, 1);
    // x = 0 is the first split plane of the root, so the centre lies exactly on a boundary. The
    // rebuild is needed to place c in the tree.
    m.Voxels.UpdateTree();
    ASSERT_NE(c->OctreeNode(), nullptr);
    EXPECT_DOUBLE_EQ(c->OctreeNode()->Extent().MinX(), 0.0);
}

TEST(VoxelOctree, SplitWithMaxCountOneHandsBothDown)
{
    TModel m;
    TqmVoxel *a = m.Add(-10, -10, -1, 1, 1, 1);
    m.Voxels.UpdateTree();
    EXPECT_TRUE(m.Voxels.RootNode()->IsLeaf());
    TqmVoxel *b = m.Add(10, 10, 1, 1, 1, 1);
    // The tree grows by one insert here, without a rebuild: the leaf already holds its one voxel,
    // so the second makes it split.
    m.Voxels.UpdateTree_Add(m.Voxels.RootNode(), b, TqmVoxels::TreeExtent(b->Extent()));
    ASSERT_EQ(m.Voxels.RootNode()->Count(), 8);
    // Child 0 takes the octant low in x, y and z, child 7 the one high in all three, so a moves
    // down along with b.
    EXPECT_EQ(a->OctreeNode(), m.Voxels.RootNode()->Items(0));
    EXPECT_EQ(b->OctreeNode(), m.Voxels.RootNode()->Items(7));
    EXPECT_TRUE(TreeIsConsistent(m.Voxels));
    // Node queries: C finds leaves with own voxels, V with own or overlapping ones.
    TqmVoxelOctreeNodes nodes;
    m.Voxels.QueryNodesC(nodes, m.Voxels.RootNode(), 1, false);
    EXPECT_EQ(nodes.Count(), 2);
    nodes.Clear();
    m.Voxels.QueryNodesC(nodes, m.Voxels.RootNode(), 0, true);
    // Nine are the root and its eight children: with a minimum of 0 and the flag set, empty leaves
    // and the inner node count too.
    EXPECT_EQ(nodes.Count(), 9);
}

TEST(VoxelOctree, SelectionAndFieldBinding)
{
    // The events (and what they count) outlive the model: its voxels call
    // them until they are destroyed with it.
    int selects = 0, unselects = 0;
    TqmVoxelEvents ev;
    TModel m;
    ev.OnSelect = [&](TqmVoxel *) { ++selects; };
    ev.OnUnSelect = [&](TqmVoxel *) { ++unselects; };
    for (int i = 0; i < 5; ++i)
        m.Add(i * 2, 0, 0, 1, 1, 1)->SetEvents(&ev);
    TqmVoxel *v = m.Voxels.VoxelDict().Items(2);
    v->SetSelected(true);
    v->SetSelected(true);
    EXPECT_EQ(selects, 1);
    EXPECT_EQ(m.Voxels.VoxelDictSelected().Count(), 1);
    m.Voxels.VoxelDict().InverseSelection();
    EXPECT_EQ(m.Voxels.VoxelDictSelected().Count(), 4);
    EXPECT_FALSE(v->Selected());
    m.Voxels.VoxelDict().UnSelectAll();
    EXPECT_EQ(m.Voxels.VoxelDictSelected().Count(), 0);
    // ID 99 does not exist and is passed over.
    m.Voxels.VoxelDict().SelectVoxels({1, 3, 99});
    EXPECT_EQ(Ids(m.Voxels.VoxelDictSelected()), (std::set<std::uint32_t>{1, 3}));
    EXPECT_EQ(m.Voxels.VoxelDict().SelectedCount(), 2);

    // Missing fields are named by their role.
    TqmVoxels other;
    // X is looked for under its default name, so the column East does not serve and X is the first
    // field reported.
    other.ClientDataset()->AddFieldDef("ID", TFieldType::ftInteger);
    other.ClientDataset()->AddFieldDef("East", TFieldType::ftFloat);
    other.ClientDataset()->CreateDataSet();
    try {
        other.UpdateFieldVars();
        FAIL() << "no exception";
    } catch (const EVoxelError &e) {
        EXPECT_STREQ(e.what(), "Field not found: X");
    }
}

TEST(VoxelOctree, UpdateVoxelsMirrorsRecordsAndSkipsBadIDs)
{
    TqmVoxels vx;
    TClientDataSet *ds = vx.ClientDataset();
    ds->AddFieldDef("ID", TFieldType::ftInteger);
    for (const char *n : {"X", "Y", "Z"}) // no size fields
        ds->AddFieldDef(n, TFieldType::ftFloat);
    ds->CreateDataSet();
    // A null ID and an ID of 0 name no voxel, so of the four records only 5 and 7 become voxels.
    const QVariant ids[] = {QVariant(5), QVariant(), QVariant(0), QVariant(7)};
    for (const QVariant &id : ids) {
        ds->Append();
        ds->SetValue("ID", id);
        ds->SetAsFloat("X", 1.5);
        ds->SetAsFloat("Y", 2.5);
        ds->SetAsFloat("Z", 3.5);
        ds->Post();
    }
    // Records were written straight to the dataset, so what is built from them is made here in
    // order: field binding, index, voxels, then the tree over those voxels.
    vx.ClearIndex();
    vx.UpdateFieldVars();
    vx.UpdateIndex();
    vx.UpdateVoxels();
    vx.UpdateTree();
    EXPECT_EQ(Ids(vx.VoxelDict()), (std::set<std::uint32_t>{5, 7}));
    TqmVoxel *v = vx.VoxelDict().GetVoxel(7);
    ASSERT_NE(v, nullptr);
    EXPECT_DOUBLE_EQ(v->Y(), 2.5);
    // Without size columns the sizes are 0, and loading does not fail.
    EXPECT_DOUBLE_EQ(v->DX(), 0.0);
    // Zero sizes: never returned by volume queries.
    TqmVoxelDict r;
    // The box holds the point 1.5, 2.5, 3.5, so the empty result comes from the missing volume.
    vx.QueryVoxelsV_Extent(r, vx.RootNode(), TqmExtent(0, 3, 0, 3, 0, 5));
    EXPECT_EQ(r.Count(), 0);
    EXPECT_TRUE(vx.ActivateVoxelRecord(5));
    EXPECT_FALSE(vx.ActivateVoxelRecord(6));
}
