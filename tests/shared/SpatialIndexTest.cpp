// Point indexes: splitting, borders, duplicates and box queries checked
// against a brute-force scan of random points.
#include "qmSpatialIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace {

// Builds quadtrees and octrees over lists of points and checks which points come back from box
// queries. A test fills a TqmCoords, hands it with an extent to BuildTree, then walks the nodes
// down from RootNode or collects hits through GetCoords into a second list. Hits are the same
// objects that AddNew returned, so points are compared by address. This helper puts a result in
// address order, so that two results compare equal whatever order the points were found in; a
// point returned twice stays in twice and makes the comparison fail.
std::vector<const TqmCoord *> sorted(const TqmCoords &c)
{
    std::vector<const TqmCoord *> v(c.begin(), c.end());
    std::sort(v.begin(), v.end());
    return v;
}

} // namespace

TEST(SpatialIndexTest, QuadTreeSplitsAfterMaxCountPoints)
{
    TqmCoords pts;
    for (auto [x, y] : {std::pair{1, 1}, {2, 2}, {3, 3}, {4, 4}, {6, 6}})
        pts.AddNew(x, y, 0);
    TqmQuadTree tree;
    TqmExtent box(0, 10, 0, 10);
    tree.BuildTree(&box, &pts);
    // Five points still fit in the root, which therefore has no children; the sixth point added
    // below forces the split.
    EXPECT_EQ(tree.RootNode()->Count(), 0);
    EXPECT_EQ(tree.RootNode()->Coords()->Count(), 5);

    pts.AddNew(8, 8, 0);
    // Building again replaces the old content: the children then hold 4 + 2 = 6 points, not 11,
    // and the root's own list is empty.
    tree.BuildTree(&box, &pts);
    TqmSpatialIndexNode *root = tree.RootNode();
    ASSERT_EQ(root->Count(), 4);
    // The box is divided at 5 both ways, so (1,1) to (4,4) land in child 0 and (6,6) and (8,8) in
    // child 3.
    EXPECT_EQ(root->GetItem(0)->Coords()->Count(), 4);
    EXPECT_EQ(root->GetItem(3)->Coords()->Count(), 2);
    EXPECT_EQ(root->Coords()->Count(), 0);
    EXPECT_THROW(root->GetItem(4), EListError);
}

TEST(SpatialIndexTest, BordersBelongToOneLeafAndTheRootMaxIsIndexed)
{
    TqmCoords pts;
    // Six points between x 1.0 and 1.5 are enough to split the root, so the three border points
    // below meet real dividing lines.
    for (int i = 0; i < 6; ++i)
        pts.AddNew(1 + i * 0.1, 1, 0);
    TqmCoord *mid = pts.AddNew(5, 5, 0);
    TqmCoord *edge = pts.AddNew(10, 5, 0);
    TqmCoord *corner = pts.AddNew(10, 10, 0);
    TqmQuadTree tree;
    TqmExtent box(0, 10, 0, 10);
    tree.BuildTree(&box, &pts);
    ASSERT_EQ(tree.RootNode()->Count(), 4);
    EXPECT_EQ(tree.RootNode()->GetItem(3)->Coords()->IndexOf(mid), 0); // greater side of the dividing lines
    TqmCoords found(false);
    TqmExtent all(0, 10, 0, 10);
    tree.GetCoords(&all, &found);
    EXPECT_EQ(found.Count(), pts.Count());
    EXPECT_GE(found.IndexOf(edge), 0);
    EXPECT_GE(found.IndexOf(corner), 0);

    // A point exactly on the search box's MaxX is found; a box of no width finds nothing.
    TqmCoords r(false);
    // Of the nine points only mid qualifies: the cluster lies at y = 1, and edge and corner lie at
    // x = 10.
    TqmExtent left(0, 5, 4, 6);
    tree.GetCoords(&left, &r);
    EXPECT_EQ(r.Count(), 1);
    EXPECT_EQ(r[0], mid);
    TqmCoords z(false);
    TqmExtent line(5, 5, 0, 10);
    tree.GetCoords(&line, &z);
    EXPECT_EQ(z.Count(), 0);

    // A tree that was never built and one that was cleared both answer a query with nothing and
    // raise no error.
    TqmQuadTree empty;
    empty.GetCoords(&all, &z);
    EXPECT_EQ(z.Count(), 0);
    tree.Clear();
    tree.GetCoords(&all, &z);
    EXPECT_EQ(z.Count(), 0);
}

TEST(SpatialIndexTest, OcTreeReturnsEachPointOnce)
{
    TqmCoords pts;
    for (int i = 0; i < 6; ++i)
        pts.AddNew(1 + i, 1, 1);
    TqmCoord *centre = pts.AddNew(5, 5, 5);
    TqmCoord *top = pts.AddNew(10, 10, 10);
    TqmOcTree tree;
    TqmExtent box(0, 10, 0, 10, 0, 10);
    tree.BuildTree(&box, &pts);
    ASSERT_EQ(tree.RootNode()->Count(), 8);
    TqmCoords found(false);
    tree.GetCoords(&box, &found);
    EXPECT_EQ(found.Count(), pts.Count());
    // The centre lies on all three dividing planes and so touches all eight children; a count of 1
    // shows that one child alone reports it.
    EXPECT_EQ(std::count(found.begin(), found.end(), centre), 1);
    EXPECT_EQ(std::count(found.begin(), found.end(), top), 1);
    TqmCoords flat(false);
    // The box has elevation 5 to 5, so even the centre point at elevation 5 is not returned.
    TqmExtent noDepth(0, 10, 0, 10, 5, 5);
    tree.GetCoords(&noDepth, &flat);
    EXPECT_EQ(flat.Count(), 0);
}

TEST(SpatialIndexTest, ManyPointsAtOnePositionDoNotDeepenWithoutBound)
{
    TqmCoords pts;
    for (int i = 0; i < 20000; ++i)
        pts.AddNew(3.25, 7.5, 1.0);
    for (TqmSpatialIndexTree *tree :
         {static_cast<TqmSpatialIndexTree *>(new TqmQuadTree), static_cast<TqmSpatialIndexTree *>(new TqmOcTree)}) {
        // Deletes the tree at the end of its pass.
        std::unique_ptr<TqmSpatialIndexTree> owner(tree);
        TqmExtent box(0, 10, 0, 10, 0, 10);
        tree->BuildTree(&box, &pts);
        int depth = 0;
        // Equal points fall into the same child at each split, so a single branch holds them all.
        // The loop follows that branch and counts levels until it meets a node without children.
        for (TqmSpatialIndexNode *n = tree->RootNode(); n->Count() > 0;) {
            ++depth;
            TqmSpatialIndexNode *next = nullptr;
            for (int i = 0; i < n->Count(); ++i)
                if (n->GetItem(i)->Count() > 0 || n->GetItem(i)->Coords()->Count() > 0)
                    next = n->GetItem(i);
            n = next;
        }
        // Splitting can never separate these points, so it is the depth limit that ends it; the
        // last node then holds far more points than the usual five.
        EXPECT_EQ(depth, tree->MaxDepth());
        TqmCoords found(false);
        TqmExtent q(3, 4, 7, 8, 0, 2);
        tree->GetCoords(&q, &found);
        EXPECT_EQ(found.Count(), 20000);
    }
}

TEST(SpatialIndexTest, BoxQueriesMatchABruteForceScan)
{
    // The fixed seed repeats the same number sequence on each run, so a failing query can be
    // reproduced from its number.
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> u(0, 1000);
    std::uniform_int_distribution<int> grid(0, 100);
    TqmCoords pts;
    for (int i = 0; i < 20000; ++i) {
        if (i % 4 == 0) // points on a 10 m lattice meet query borders exactly
            pts.AddNew(grid(rng) * 10.0, grid(rng) * 10.0, grid(rng) * 10.0);
        else
            pts.AddNew(u(rng), u(rng), u(rng));
    }
    TqmExtent box(0, 1000, 0, 1000, 0, 1000);
    TqmQuadTree quad;
    quad.BuildTree(&box, &pts);
    TqmOcTree oct;
    oct.BuildTree(&box, &pts);
    for (int q = 0; q < 300; ++q) {
        // Every third query takes its corners from the lattice, which puts its borders exactly on
        // stored points. Two equal draws give a box of no size, which must find nothing.
        double x0 = q % 3 == 0 ? grid(rng) * 10.0 : u(rng), x1 = q % 3 == 0 ? grid(rng) * 10.0 : u(rng);
        double y0 = q % 3 == 0 ? grid(rng) * 10.0 : u(rng), y1 = q % 3 == 0 ? grid(rng) * 10.0 : u(rng);
        double z0 = q % 3 == 0 ? grid(rng) * 10.0 : u(rng), z1 = q % 3 == 0 ? grid(rng) * 10.0 : u(rng);
        // Query 0 covers the whole indexed box, including lattice points on its outer maximum of
        // 1000.
        if (q == 0) {
            x0 = y0 = z0 = 0;
            x1 = y1 = z1 = 1000;
        }
        TqmExtent s(std::min(x0, x1), std::max(x0, x1), std::min(y0, y1), std::max(y0, y1), std::min(z0, z1),
                    std::max(z0, z1));
        TqmCoords expect2(false), expect3(false), got2(false), got3(false);
        for (TqmCoord *p : pts) {
            // The scan has to repeat the rule that a box of no width finds nothing, hence the size
            // checks before PointWithin. A box without depth can still have hits in the quadtree,
            // but none in the octree.
            if (s.Width() > 0 && s.Height() > 0 && s.PointWithin(p->Easting(), p->Northing(), false))
                expect2.Add(p);
            if (s.Width() > 0 && s.Height() > 0 && s.Depth() > 0
                && s.PointWithin(p->Easting(), p->Northing(), p->Elevation(), false))
                expect3.Add(p);
        }
        quad.GetCoords(&s, &got2);
        oct.GetCoords(&s, &got3);
        ASSERT_EQ(sorted(got2), sorted(expect2)) << "quad query " << q;
        ASSERT_EQ(sorted(got3), sorted(expect3)) << "octree query " << q;
    }
}
