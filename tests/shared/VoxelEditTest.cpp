/*
 * Runs edits on small voxel models and checks that three views stay in step: the voxel objects,
 * their dataset records and the octree. Voxelation, cutting and joining work with callbacks that
 * answer questions about the region and about free space; two helpers here install them from a box
 * and from the model's own tree. Because the void answers come from the tree, a test that places
 * voxels itself calls UpdateTree before it starts such an operation. Results are then checked by
 * count, volume, record values and the consistency checks of the support header.
 */
#include "VoxelTestSupport.h"

#include <QTemporaryDir>

#include <random>

using voxeltest::Ids;
using voxeltest::RecordsMatchVoxels;
using voxeltest::TModel;
using voxeltest::TreeIsConsistent;

namespace {

// A box region for the region callbacks of the editor.
void UseBoxRegion(TqmVoxels &vx, const TqmExtent &region)
{
    // The handlers keep their own copy, because some callers pass a temporary that is gone before
    // Voxelate runs.
    const TqmExtent r = region;
    vx.OnPointInside = [r](double x, double y, double z, bool &inside) { inside = r.PointWithin(x, y, z, false); };
    // For a region of 0..100, a box at 75..125 overlaps without being inside and counts as
    // intersecting; a box at 25..50 lies inside and does not.
    vx.OnExtentIntersects = [r](const TqmExtent &e, bool &intersects) {
        // the region's boundary passes through the box: they overlap but the box is not inside
        intersects = e.Overlaps3D(&r) && !r.ExtentWithin3D(&e);
    };
    // overlapAll is also true for a box that is only partly in the region; intersects then marks
    // it as crossing the boundary. A box outside gets false for both.
    vx.OnExtentOverlapAll = [r](const TqmExtent &e, bool &overlapAll, bool &intersects) {
        overlapAll = e.Overlaps3D(&r);
        intersects = overlapAll && !r.ExtentWithin3D(&e);
    };
}

// Void tests answered by the model itself, as the scene object does.
void UseModelVoid(TqmVoxels &vx)
{
    // The query runs at each call, so the answer follows the tree as it is then. vx is captured by
    // reference and must stay alive and in place while the handler is set.
    vx.OnExtentIsVoid1 = [&vx](const TqmExtent &e, bool &isVoid) {
        TqmVoxelDict r;
        vx.QueryVoxelsV_Extent(r, vx.RootNode(), e);
        isVoid = r.Count() == 0;
    };
    vx.OnExtentIsVoid2 = [&vx](const TqmExtent &e, bool &isVoid, bool &isPartlyVoid) {
        TqmVoxelDict r;
        vx.QueryVoxelsV_Extent(r, vx.RootNode(), e);
        isVoid = r.Count() == 0;
        // The sum assumes that the voxels found do not overlap each other, as shared space would
        // count twice.
        double covered = 0;
        r.ForEach([&](TqmVoxel *v) {
            TqmExtent o;
            v->Extent().GetOverlapExtent3D(&e, &o);
            covered += o.Width() * o.Height() * o.Depth();
        });
        // A 25 x 25 x 1 box has volume 625; a voxel filling 100 of it makes it partly void. The
        // 1e-9 keeps rounding in the sum from turning a full box into a partly void one, and an
        // empty box is reported as void only.
        isPartlyVoid = !isVoid && covered < e.Volume() - 1e-9;
    };
}

double TotalVolume(TqmVoxels &vx)
{
    return vx.VoxelDict().Volume();
}

} // namespace

TEST(VoxelEdit, RandomEditsKeepRecordsVoxelsAndTreeInStep)
{
    // The fixed seed makes a failure repeatable with the same build. Another standard library may
    // give other values, since neither the distributions' algorithm nor the order in which
    // arguments are evaluated is fixed by the language.
    std::mt19937 rng(77);
    std::uniform_real_distribution<double> p(-90, 90), pz(-8, 8), s(0.01, 30);
    TModel m;
    for (int i = 0; i < 400; ++i)
        m.Add(p(rng), p(rng), pz(rng), s(rng), s(rng), s(rng) / 5);
    m.Voxels.UpdateTree();
    for (int step = 0; step < 600; ++step) {
        const int op = rng() % 4;
        TqmVoxelDict &d = m.Voxels.VoxelDict();
        // Fewer than ten voxels force an add, which keeps the count used as divisor below above
        // zero.
        if (op == 0 || d.Count() < 10) {
            TqmVoxel *v = m.Add(p(rng), p(rng), pz(rng), s(rng), s(rng), s(rng) / 5);
            // A single insert works only inside the present root box. A voxel reaching past it
            // needs a full rebuild, which also sets a new root extent.
            if (m.Voxels.RootExtent().ExtentWithin3D(&v->Extent()))
                m.Voxels.UpdateTree_Add(m.Voxels.RootNode(), v, TqmVoxels::TreeExtent(v->Extent()));
            else
                m.Voxels.UpdateTree();
        } else if (op == 1) {
            TqmVoxel *v = d.Items(static_cast<int>(rng() % d.Count()));
            v->SetSelected(rng() % 2 == 0);
            m.Voxels.DeleteVoxel(v);
        } else if (op == 2) {
            TqmVoxel *v = d.Items(static_cast<int>(rng() % d.Count()));
            m.Voxels.MoveToCoord(v, p(rng) / 2, p(rng) / 2, pz(rng) / 2);
            // a moved voxel is taken out of the tree and put in again
            m.Voxels.UpdateTree_Remove(v);
            m.Voxels.UpdateTree_RemoveOverlaps(v);
            m.Voxels.UpdateTree_Add(m.Voxels.RootNode(), v, TqmVoxels::TreeExtent(v->Extent()));
        } else {
            // The three draws may hit the same voxel, so DeleteVoxels also gets lists with a
            // repeated ID.
            std::vector<std::uint32_t> ids;
            for (int k = 0; k < 3; ++k)
                ids.push_back(d.Items(static_cast<int>(rng() % d.Count()))->ID());
            m.Voxels.DeleteVoxels(ids);
        }
        if (step % 50 == 0) {
            ASSERT_TRUE(TreeIsConsistent(m.Voxels)) << "step " << step;
            ASSERT_TRUE(RecordsMatchVoxels(m.Voxels)) << "step " << step;
        }
    }
    EXPECT_TRUE(TreeIsConsistent(m.Voxels));
    EXPECT_TRUE(RecordsMatchVoxels(m.Voxels));
}

TEST(VoxelEdit, DeletingOneVoxelLeavesNoOverlapEntries)
{
    TModel m;
    // Small voxels make a deep tree; a big voxel overlaps many of its leaves.
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 8; ++j)
            m.Add(-40 + i * 10 + 0.5, -40 + j * 10 + 0.5, 0.5, 1, 1, 1);
    TqmVoxel *big = m.Add(0, 0, 0.5, 60, 60, 0.8);
    m.Voxels.UpdateTree();
    // Without several overlap entries the deletion below would have nothing to clean up.
    ASSERT_GT(big->OverlapEntries(), 4);
    // Saved now, because big must not be used once it is deleted; the pointers in deleting are
    // only counted.
    const std::uint32_t id = big->ID();
    std::vector<TqmVoxel *> deleting;
    m.Voxels.OnDeletingVoxel = [&](TqmVoxel *v) { deleting.push_back(v); };
    big->SetSelected(true);
    m.Voxels.DeleteVoxel(big);
    ASSERT_EQ(deleting.size(), 1u);
    EXPECT_TRUE(TreeIsConsistent(m.Voxels)); // fails on any leftover entry
    EXPECT_FALSE(m.Voxels.VoxelDict().ContainsVoxel(id));
    EXPECT_FALSE(m.Voxels.ActivateVoxelRecord(id));
    EXPECT_EQ(m.Voxels.VoxelDictSelected().Count(), 0);
    TqmVoxelDict r;
    m.Voxels.QueryVoxelsV_Extent(r, m.Voxels.RootNode(), TqmExtent(-30, 30, -30, 30, 0, 1));
    EXPECT_FALSE(r.ContainsVoxel(id));
}

TEST(VoxelEdit, DeletingASelectedVoxelUnselectsItFirst)
{
    TModel m;
    TqmVoxel *v = m.Add(1, 1, 1, 1, 1, 1);
    v->SetSelected(true);
    // -1 would show that the callback never ran; 0 can only come from a selection that was empty
    // during it.
    int selectedWhenDeleting = -1;
    m.Voxels.OnDeletingVoxel = [&](TqmVoxel *) { selectedWhenDeleting = m.Voxels.VoxelDictSelected().Count(); };
    m.Voxels.DeleteSelectedVoxels();
    EXPECT_EQ(selectedWhenDeleting, 0);
    EXPECT_EQ(m.Voxels.VoxelDict().Count(), 0);
    EXPECT_EQ(m.Voxels.ClientDataset()->RecordCount(), 0);
}

TEST(VoxelEdit, FillVoxelationMakesTheLatticeCells)
{
    TModel m;
    UseBoxRegion(m.Voxels, TqmExtent(0, 100, 0, 50, 0, 10));
    UseModelVoid(m.Voxels);
    TqmVoxParams p;
    p.SetVoxMethod(TVoxlationMethod::ovmFill);
    // These values go into the records of new voxels, so they have to be set before Voxelate.
    m.Voxels.NewVoxelFieldValues().Add("Lith", QStringLiteral("Sand"));
    TqmVoxelList added;
    m.Voxels.Voxelate(TqmExtent(0, 100, 0, 50, 0, 10), p, added);
    // With the default cell of 25 x 25 x 1 the region gives 100/25 * 50/25 * 10/1 = 4 * 2 * 10 =
    // 80 cells.
    EXPECT_EQ(added.Count(), 80);
    EXPECT_DOUBLE_EQ(TotalVolume(m.Voxels), 100.0 * 50 * 10);
    EXPECT_TRUE(TreeIsConsistent(m.Voxels));
    EXPECT_TRUE(RecordsMatchVoxels(m.Voxels));
    ASSERT_TRUE(m.Voxels.ActivateVoxelRecord(added.Items(5)->ID()));
    EXPECT_EQ(m.Voxels.ClientDataset()->AsString("Lith"), QStringLiteral("Sand"));
    added.ForEach([](TqmVoxel *v) {
        EXPECT_DOUBLE_EQ(v->DX(), 25.0);
        EXPECT_DOUBLE_EQ(v->DZ(), 1.0);
    });

    // Joining full octets: fewer, larger cells with the same volume.
    TModel j;
    UseBoxRegion(j.Voxels, TqmExtent(0, 100, 0, 100, 0, 8));
    UseModelVoid(j.Voxels);
    p.SetJoinNodes(true);
    TqmVoxelList added2;
    j.Voxels.Voxelate(TqmExtent(0, 100, 0, 100, 0, 8), p, added2);
    EXPECT_LT(added2.Count(), 4 * 4 * 8);
    EXPECT_DOUBLE_EQ(TotalVolume(j.Voxels), 100.0 * 100 * 8);
    EXPECT_TRUE(TreeIsConsistent(j.Voxels));

    // A second fill of the same region adds nothing (no void cells).
    TqmVoxelList again;
    m.Voxels.Voxelate(TqmExtent(0, 100, 0, 50, 0, 10), p, again);
    EXPECT_EQ(again.Count(), 0);
}

TEST(VoxelEdit, LatticeCountsRoundHalvesToEvenAndAre64Bit)
{
    struct Case
    {
        double width;
        std::int64_t columns;
    };
    // A height of 25 and a depth of 1 give one row and one layer, so the result is the column
    // count: 62.5/25 = 2.5 goes to 2, 87.5/25 = 3.5 to 4 and 12.5/25 = 0.5 to 0.
    for (const Case &c : {Case{62.5, 2}, Case{87.5, 4}, Case{100, 4}, Case{12.5, 0}})
        EXPECT_EQ(TqmVoxels::LatticeCellCount(TqmExtent(0, c.width, 0, 25, 0, 1), 25, 1), c.columns) << c.width;
    // 40000 x 40000 x 4000 cells: beyond 32 bits.
    EXPECT_EQ(TqmVoxels::LatticeCellCount(TqmExtent(0, 1e6, 0, 1e6, 0, 4000), 25, 1), 6400000000000LL);

    TModel m;
    QString asked;
    // Returning false declines the run, so Voxelate must stop before it makes a voxel. The
    // question is asked for 1e6/25 * 1e6/25 * 4000/1 = 6.4e12 cells.
    m.Voxels.OnConfirm = [&](const QString &text) {
        asked = text;
        return false;
    };
    TqmVoxParams p;
    p.SetVoxMethod(TVoxlationMethod::ovmFill);
    TqmVoxelList added;
    m.Voxels.Voxelate(TqmExtent(0, 1e6, 0, 1e6, 0, 4000), p, added);
    EXPECT_EQ(asked, QStringLiteral("Maximum number of temporary voxels: 6400000000000\rProceed anyway?"));
    EXPECT_EQ(added.Count(), 0);
    EXPECT_EQ(m.Voxels.VoxelDict().Count(), 0);
}

TEST(VoxelEdit, SplitVoxelationStaysOutOfExistingVoxels)
{
    TModel m;
    TqmVoxel *existing = m.Add(30, 30, 2, 20, 20, 4); // 20..40, 20..40, 0..4
    m.Voxels.UpdateTree();
    const TqmExtent region(0, 100, 0, 100, 0, 8);
    UseBoxRegion(m.Voxels, region);
    UseModelVoid(m.Voxels);
    TqmVoxParams p;
    p.SetVoxMethod(TVoxlationMethod::ovmSplit);
    p.SetLodMaxHori(5);
    p.SetLodMaxVert(0.2);
    TqmVoxelList added;
    m.Voxels.Voxelate(region, p, added);
    ASSERT_GT(added.Count(), 0);
    // Shrunk by 0.01 so that cells touching the voxel's faces, or off by a rounding error, do not
    // count as overlapping.
    const TqmExtent inner = TqmVoxels::Shrunk(existing->Extent(), 0.01);
    double minSize = 1e9, maxSize = 0;
    added.ForEach([&](TqmVoxel *v) {
        EXPECT_FALSE(v->Extent().Overlaps3D(&inner)) << v->ID();
        minSize = std::min(minSize, v->DX());
        maxSize = std::max(maxSize, v->DX());
    });
    EXPECT_LE(minSize, 10.0);    // small cells at the contact
    EXPECT_GT(maxSize, minSize); // large cells elsewhere
    EXPECT_TRUE(TreeIsConsistent(m.Voxels));
    EXPECT_TRUE(RecordsMatchVoxels(m.Voxels));
}

TEST(VoxelEdit, CutOutReplacesTheHitVoxelByItsOutsideCells)
{
    TModel m;
    TqmVoxel *big = m.Add(25, 25, 1, 50, 50, 2); // 2 x 2 x 2 LOD cells
    ASSERT_TRUE(m.Voxels.ActivateVoxelRecord(big->ID()));
    m.Voxels.ClientDataset()->Edit();
    m.Voxels.ClientDataset()->SetAsString("Lith", QStringLiteral("Clay"));
    m.Voxels.ClientDataset()->SetAsInteger("Value", 42);
    m.Voxels.ClientDataset()->Post();
    const std::uint32_t wholeId = m.Add(25, 75, 1, 30, 30, 2)->ID(); // not a multiple of the LOD cell
    m.Voxels.UpdateTree();
    // The region: inside one corner cell of the big voxel.
    const TqmExtent region(5, 20, 5, 20, 0.2, 0.8);
    UseBoxRegion(m.Voxels, region);
    TqmVoxParams p;
    TqmVoxelList added;
    int deleted = -1;
    m.Voxels.CutOut(region, p, added, deleted);
    // Big is split into eight 25 x 25 x 1 cells. The region lies in the one at 0..25, 0..25, 0..1,
    // so seven remain, and big itself, ID 1, is the one deletion.
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(added.Count(), 7);
    EXPECT_FALSE(m.Voxels.VoxelDict().ContainsVoxel(1));
    TClientDataSet *ds = m.Voxels.ClientDataset();
    added.ForEach([&](TqmVoxel *v) {
        EXPECT_DOUBLE_EQ(v->DX(), 25.0);
        EXPECT_DOUBLE_EQ(v->DZ(), 1.0);
        ASSERT_TRUE(m.Voxels.ActivateVoxelRecord(v->ID()));
        // The cells take over the attributes of the voxel they replace but keep their own position
        // in the record.
        EXPECT_EQ(ds->AsString("Lith"), QStringLiteral("Clay"));
        EXPECT_EQ(ds->AsInteger("Value"), 42);
        EXPECT_DOUBLE_EQ(ds->AsFloat("X"), v->X());
        EXPECT_FALSE(v->Extent().Overlaps3D(&region));
    });
    EXPECT_TRUE(TreeIsConsistent(m.Voxels));

    // A voxel 30 wide (no whole LOD multiple) hit by the region is removed, not replaced.
    const TqmExtent region2(20, 30, 70, 80, 0.2, 0.8);
    UseBoxRegion(m.Voxels, region2);
    TqmVoxelList added2;
    m.Voxels.CutOut(region2, p, added2, deleted);
    // deleted is set anew by each call, not added to; otherwise it would be 2 here. The voxel
    // spans 10..40 in x, and 30/25 is not a whole number.
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(added2.Count(), 0);
    EXPECT_EQ(m.Voxels.VoxelDict().GetVoxel(wholeId), nullptr);

    // Without the region handlers nothing happens.
    TModel n;
    n.Add(0, 0, 0, 50, 50, 2);
    n.Voxels.UpdateTree();
    TqmVoxelList added3;
    n.Voxels.CutOut(region, p, added3, deleted);
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(n.Voxels.VoxelDict().Count(), 1);
}

TEST(VoxelEdit, JoinsMergeFaceNeighboursOnly)
{
    TqmVoxParams p;
    {
        // 1 x 1 x 1 cells stacked 3 high and 2 wide: one voxel.
        TModel m;
        // Six cells fill a box of 2 x 1 x 3, which is the size expected of the joined voxel.
        for (int x = 0; x < 2; ++x)
            for (int z = 0; z < 3; ++z)
                m.Add(0.5 + x, 0.5, 0.5 + z, 1, 1, 1);
        m.Voxels.UpdateTree();
        TqmVoxelList list;
        m.Voxels.VoxelDict().ForEach([&](TqmVoxel *v) { list.Add(v); });
        list.SelectAll();
        m.Voxels.JoinVoxels(p, list, false);
        ASSERT_EQ(m.Voxels.VoxelDict().Count(), 1);
        TqmVoxel *v = m.Voxels.VoxelDict().Items(0);
        EXPECT_DOUBLE_EQ(v->DX(), 2);
        EXPECT_DOUBLE_EQ(v->DZ(), 3);
        // The caller's list is updated too: it now holds the joined voxel in place of the six.
        EXPECT_EQ(list.Count(), 1);
        EXPECT_TRUE(TreeIsConsistent(m.Voxels));
        EXPECT_TRUE(RecordsMatchVoxels(m.Voxels));
    }
    {
        // A third voxel overlapping the union keeps them apart.
        TModel m;
        TqmVoxel *a = m.Add(0.5, 0.5, 0.5, 1, 1, 1);
        TqmVoxel *b = m.Add(1.5, 0.5, 0.5, 1, 1, 1);
        // Not in the list handed over, so the join has to look for obstacles in the model itself.
        m.Add(1.0, 0.5, 0.5, 0.2, 0.2, 0.2);
        m.Voxels.UpdateTree();
        TqmVoxelList list;
        list.Add(a);
        list.Add(b);
        list.SelectAll();
        m.Voxels.JoinVoxels(p, list, false);
        EXPECT_EQ(m.Voxels.VoxelDict().Count(), 3);
    }
    {
        // Different values of the join parameter keep them apart.
        TModel m;
        TqmVoxel *a = m.Add(0.5, 0.5, 0.5, 1, 1, 1);
        TqmVoxel *b = m.Add(1.5, 0.5, 0.5, 1, 1, 1);
        m.Voxels.UpdateTree();
        ASSERT_TRUE(m.Voxels.ActivateVoxelRecord(b->ID()));
        m.Voxels.ClientDataset()->Edit();
        m.Voxels.ClientDataset()->SetAsInteger("Value", 2);
        m.Voxels.ClientDataset()->Post();
        TqmVoxelList list;
        list.Add(a);
        list.Add(b);
        list.SelectAll();
        p.SetParameter("Value");
        m.Voxels.JoinVoxels(p, list, false);
        EXPECT_EQ(m.Voxels.VoxelDict().Count(), 2);
        // With the parameter cleared the same pair merges: the differing value had kept it apart,
        // not its position.
        p.SetParameter(QString());
        m.Voxels.JoinVoxels(p, list, false);
        EXPECT_EQ(m.Voxels.VoxelDict().Count(), 1);
    }
}

TEST(VoxelEdit, JoinAfterVoxelationReturnsToTheSavedTablePlusTheJoinedVoxels)
{
    QTemporaryDir dir;
    const QString tmpFile = dir.filePath("~Voxels.bin");
    TModel m;
    m.Add(-50, -50, 0.5, 10, 10, 1); // an existing voxel, saved
    m.Voxels.ClientDataset()->MergeChangeLog();
    m.Voxels.UpdateTree();
    // This snapshot must be taken before the voxelation, as the join goes back to it.
    m.Voxels.ClientDataset()->SaveToFile(tmpFile);

    UseBoxRegion(m.Voxels, TqmExtent(0, 50, 0, 50, 0, 2));
    UseModelVoid(m.Voxels);
    TqmVoxParams p;
    p.SetVoxMethod(TVoxlationMethod::ovmFill);
    TqmVoxelList added;
    m.Voxels.Voxelate(TqmExtent(0, 50, 0, 50, 0, 2), p, added);
    ASSERT_EQ(added.Count(), 8);
    added.SelectAll();
    // The temporary records of the eight cells vanish with the return to the saved file, and the
    // joined voxel is then added to it. The search by ID has to follow this swap, or the lookups
    // below would fail.
    m.Voxels.JoinVoxels(p, added, true, tmpFile);
    ASSERT_EQ(added.Count(), 1);
    TClientDataSet *ds = m.Voxels.ClientDataset();
    EXPECT_EQ(ds->RecordCount(), 2); // the saved voxel and the joined one
    ASSERT_TRUE(m.Voxels.ActivateVoxelRecord(added.Items(0)->ID()));
    EXPECT_DOUBLE_EQ(ds->AsFloat("DX"), 50);
    EXPECT_DOUBLE_EQ(ds->AsFloat("DZ"), 2);
    EXPECT_TRUE(m.Voxels.ActivateVoxelRecord(1));
}

TEST(VoxelEdit, AttributeWritesReachTheSelectedRecordsAndMoveTheVoxel)
{
    // The events (and what they write to) outlive the model: its voxels call
    // them until they are destroyed with it.
    std::vector<int> changed;
    TqmVoxelEvents ev;
    TModel m;
    TqmVoxel *a = m.Add(1, 1, 1, 1, 1, 1);
    TqmVoxel *b = m.Add(3, 1, 1, 1, 1, 1);
    TqmVoxel *c = m.Add(5, 1, 1, 1, 1, 1);
    a->SetSelected(true);
    c->SetSelected(true);
    ev.OnFieldChange = [&](TqmVoxel *, int f) { changed.push_back(f); };
    // Only a gets events, so changed lists the writes to a and none to c.
    a->SetEvents(&ev);
    TqmVoxelFieldValues values;
    values.Add("Lith", QStringLiteral("Kalk"));
    values.Add("X", 10.0);
    // A name without a matching field is skipped; it reports no change and stops nothing.
    values.Add("NoSuchField", 1);
    m.Voxels.UpdateVoxelRecords(values, true);
    TClientDataSet *ds = m.Voxels.ClientDataset();
    ASSERT_TRUE(m.Voxels.ActivateVoxelRecord(a->ID()));
    EXPECT_EQ(ds->AsString("Lith"), QStringLiteral("Kalk"));
    EXPECT_DOUBLE_EQ(a->X(), 10.0); // re-read from its record
    EXPECT_DOUBLE_EQ(a->DX(), 1.0);
    EXPECT_EQ(changed, (std::vector<int>{ds->FieldIndex("Lith"), ds->FieldIndex("X")}));
    ASSERT_TRUE(m.Voxels.ActivateVoxelRecord(b->ID()));
    EXPECT_TRUE(ds->IsNull("Lith"));
    // Without events: one edit per record, the voxel itself is not re-read.
    values.Items(1).FieldValue = 20.0;
    m.Voxels.UpdateVoxelRecords(values, false);
    ASSERT_TRUE(m.Voxels.ActivateVoxelRecord(c->ID()));
    EXPECT_DOUBLE_EQ(ds->AsFloat("X"), 20.0);
    EXPECT_DOUBLE_EQ(c->X(), 10.0); // from the first write, not re-read now

    m.Voxels.MoveToExtent(b, TqmExtent(0, 4, 0, 2, 0, 1));
    ASSERT_TRUE(m.Voxels.ActivateVoxelRecord(b->ID()));
    EXPECT_DOUBLE_EQ(ds->AsFloat("X"), 2.0);
    EXPECT_DOUBLE_EQ(ds->AsFloat("DX"), 4.0);
    m.Voxels.MoveToCoord(nullptr, 0, 0, 0);
    // The record of a now has X = 20, so an X of 2 in b shows that only attributes were copied.
    m.Voxels.CopyParameters(a, b);
    ASSERT_TRUE(m.Voxels.ActivateVoxelRecord(b->ID()));
    EXPECT_EQ(ds->AsString("Lith"), QStringLiteral("Kalk"));
    EXPECT_DOUBLE_EQ(ds->AsFloat("X"), 2.0); // geometry stays
}

TEST(VoxelOctreeRegion, NodeAndOverlapAllQueriesAskTheRegion)
{
    TModel m;
    // Four cells side by side, -50..-25, -25..0, 0..25 and 25..50 in x, with IDs 1 to 4.
    for (int i = 0; i < 4; ++i)
        m.Add(-37.5 + i * 25, 12.5, 0.5, 25, 25, 1);
    m.Voxels.UpdateTree();
    // Region: x < 0.
    m.Voxels.OnPointInside = [](double x, double, double, bool &in) { in = x < 0; };
    m.Voxels.OnExtentIntersects = [](const TqmExtent &e, bool &hit) { hit = e.MinX() < 0 && e.MaxX() > 0; };
    m.Voxels.OnExtentOverlapAll = [](const TqmExtent &e, bool &all, bool &hit) {
        all = e.MinX() < 0;
        hit = e.MinX() < 0 && e.MaxX() > 0;
    };
    const TqmExtent everything(-100, 100, -100, 100, -10, 10);
    TqmVoxelOctreeNodes nodes;
    // With the region test on, only the leaves of cells 1 and 2 come back; with it off all four
    // do.
    m.Voxels.QueryNodesC(nodes, m.Voxels.RootNode(), 1, everything, true, false);
    EXPECT_EQ(nodes.Count(), 2);
    nodes.Clear();
    m.Voxels.QueryNodesC(nodes, m.Voxels.RootNode(), 1, everything, false, false);
    EXPECT_EQ(nodes.Count(), 4);
    TqmVoxelDict r;
    m.Voxels.QueryVoxelsC_Extent(r, m.Voxels.RootNode(), everything, true);
    EXPECT_EQ(Ids(r), (std::set<std::uint32_t>{1, 2}));
    r.Clear();
    m.Voxels.QueryVoxelsV_Extent(r, m.Voxels.RootNode(), everything, true);
    EXPECT_EQ(Ids(r), (std::set<std::uint32_t>{1, 2}));
    r.Clear();
    m.Voxels.QueryVoxelsV_Extent(r, m.Voxels.RootNode(), everything, false);
    EXPECT_EQ(r.Count(), 4);
}
