// Voxel selectors: how coordinate limits, fence regions and surfaces answer
// the point and box questions, how the list combines them, and how their
// record lists load.
#include "SceneObjectFixtures.h"

#include "kvVoxelEditParams.h"
#include "kvVoxelSelectors.h"
#include "qmGrid.h"
#include "qmXMLUtils.h"

#include <QDomDocument>

#include <gtest/gtest.h>

#include <map>

namespace {

// Bounds the plan only: X 0 to 1000 and Y 0 to 2000. Elevation gets no limit from here, so
// LimitExtent can succeed in these tests only when a record closes Z at both ends.
const TqmExtent kScene(0, 1000, 0, 2000);

// The three geometry-free selectors of one set of editor settings, in list order.
struct TSelectorSet
{
    // Must stay the first member: the three selectors below are initialised from it, and members
    // are built in the order they are declared.
    TekKvVoxelEditParams Params;
    TekVoxelSelectorCoords Coords{Params};
    TekVoxelSelectorRegions Regions{Params};
    TekVoxelSelectorSurfaces Surfaces{Params};
    TekVoxelSelectors List;
    TSelectorSet()
    {
        List.SetSceneExtent(kScene);
        // The list is given the addresses of sibling members, so a copied TSelectorSet would hold
        // a list pointing into the set it was copied from. Each test builds its own set in place.
        List.Add(&Coords);
        List.Add(&Regions);
        List.Add(&Surfaces);
    }
    // Records are added after the selectors were built and listed, so the tests rely on the
    // selectors reading Params at the time of each question. The returned record can still be
    // changed by the caller, for example to switch Active off.
    TekVoxelSelectorParamCoord *AddCoord(TekVoxelSelectorCoordTypeA AAxis, TekVoxelSelectorCoordTypeR ARole,
                                         double AValue)
    {
        auto *p = static_cast<TekVoxelSelectorParamCoord *>(Params.SelectorParamsCoords().AddNew());
        p->Active = true;
        p->SelectorTypeA = AAxis;
        p->SelectorTypeR = ARole;
        p->Value = AValue;
        return p;
    }
};

using A = TekVoxelSelectorCoordTypeA;
using R = TekVoxelSelectorCoordTypeR;

bool Inside(const TekVoxelSelectors &AList, double AX, double AY, double AZ)
{
    // Starts at the opposite of "selected", so a true result must have been written by the list.
    bool in = false;
    AList.PointInside(AX, AY, AZ, in);
    return in;
}

std::pair<bool, bool> OverlapAll(const TekVoxelSelectors &AList, const TqmExtent &AExtent)
{
    // Both start true, so an expected false proves that the list wrote it. The pair is returned as
    // overlap first, straddle second.
    bool overlap = true, straddle = true;
    AList.ExtentOverlapAll(AExtent, overlap, straddle);
    return {overlap, straddle};
}

bool Straddles(const TekVoxelSelectors &AList, const TqmExtent &AExtent)
{
    bool s = true;
    AList.ExtentIntersects(AExtent, s);
    return s;
}

} // namespace

TEST(VoxelSelectors, NothingActiveSelectsEverywhereButCannotLimit)
{
    TSelectorSet s;
    // An inactive record of every multi-record kind changes nothing.
    s.AddCoord(A::sctAZ, R::sctRMin, 5)->Active = false;
    EXPECT_EQ(s.List.ActiveCount(), 0);
    EXPECT_TRUE(Inside(s.List, 1, 2, 3));
    EXPECT_FALSE(Straddles(s.List, TqmExtent(0, 10, 0, 10, 0, 10)));
    // No overlap here does not mean the box lies outside the selection, since PointInside accepts
    // every point tried. With no active selector the two questions give different answers, and
    // ActiveCount tells the cases apart.
    EXPECT_EQ(OverlapAll(s.List, TqmExtent(0, 10, 0, 10, 0, 10)), std::make_pair(false, false));
    TqmExtent e;
    EXPECT_FALSE(s.List.LimitExtent(e));
    EXPECT_EQ(e.MinZ(), -1e100);
    EXPECT_EQ(e.MaxZ(), 1e100);
}

TEST(VoxelSelectors, CoordinateLimitsArePointStrictAndBoxInclusive)
{
    TSelectorSet s;
    // Two records on one axis combine into a range: the Min record gives 0, the Max record 10, and
    // X and Y fall back to the scene extent.
    s.AddCoord(A::sctAZ, R::sctRMin, 0);
    s.AddCoord(A::sctAZ, R::sctRMax, 10);
    TqmExtent e;
    ASSERT_TRUE(s.List.LimitExtent(e));
    EXPECT_EQ(e.MinX(), 0);
    EXPECT_EQ(e.MaxX(), 1000);
    EXPECT_EQ(e.MinY(), 0);
    EXPECT_EQ(e.MaxY(), 2000);
    EXPECT_EQ(e.MinZ(), 0);
    EXPECT_EQ(e.MaxZ(), 10);

    // Points on a limit are outside: 0 and 10 fail, while 1e-9 already passes.
    const struct
    {
        double Z;
        bool Inside;
    } points[] = {{0, false}, {10, false}, {5, true}, {-1, false}, {10.5, false}, {1e-9, true}};
    for (const auto &p : points)
        EXPECT_EQ(Inside(s.List, 500, 500, p.Z), p.Inside) << "z " << p.Z;

    // Boxes follow another rule than points: 10..20 shares only the plane Z = 10 with the range,
    // yet it both straddles and overlaps. A box at 2..8 overlaps without straddling, which marks
    // it as wholly selected.
    const struct
    {
        double MinZ, MaxZ;
        bool Straddles, Overlaps;
    } boxes[] = {
        {10, 20, true, true},  // touches the upper limit: bounds count
        {-5, 5, true, true},   // across the lower limit
        {2, 8, false, true},   // wholly inside
        {11, 20, false, false} // wholly above
    };
    for (const auto &b : boxes) {
        const TqmExtent box(100, 200, 100, 200, b.MinZ, b.MaxZ);
        EXPECT_EQ(Straddles(s.List, box), b.Straddles) << b.MinZ << ".." << b.MaxZ;
        const auto [overlap, straddle] = OverlapAll(s.List, box);
        // ExtentIntersects and ExtentOverlapAll must agree on straddling, so both are held to the
        // same expected value.
        EXPECT_EQ(straddle, b.Straddles) << b.MinZ << ".." << b.MaxZ;
        EXPECT_EQ(overlap, b.Overlaps) << b.MinZ << ".." << b.MaxZ;
    }
}

TEST(VoxelSelectors, ALimitBeyondTheSceneClosesTheAxis)
{
    TSelectorSet s;
    // The minimum of 1500 lies past the scene's 1000. Z gets a proper 0..10 range below, so X
    // alone makes LimitExtent fail.
    s.AddCoord(A::sctAX, R::sctRMin, 1500);
    s.AddCoord(A::sctAZ, R::sctRMin, 0);
    s.AddCoord(A::sctAZ, R::sctRMax, 10);
    TqmExtent e;
    EXPECT_FALSE(s.List.LimitExtent(e)); // no width left
    EXPECT_EQ(e.MinX(), 1500);
    // The maximum is raised to meet the minimum, so the result is an empty width and not an
    // inverted range of 1500 to 1000.
    EXPECT_EQ(e.MaxX(), 1500);
    // Records without an axis or role do not count.
    TSelectorSet t;
    t.AddCoord(A::sctANone, R::sctRMin, 5);
    t.AddCoord(A::sctAZ, R::sctRNone, 5);
    // All three coordinates are below 5, so the point would fail if either record were counted on
    // any axis.
    EXPECT_TRUE(Inside(t.List, 0, 0, -100));
}

TEST(VoxelSelectors, RegionsTestThePolygonInThePlan)
{
    scenetest::SceneFixture scene;
    TqmCoords square, line;
    // The four corners of a square from 100 to 300 on both axes; the first corner is not repeated
    // to close it.
    for (auto [x, y] : {std::pair{100.0, 100.0}, {300.0, 100.0}, {300.0, 300.0}, {100.0, 300.0}})
        square.AddNew(x, y, 0);
    line.AddNew(0, 0, 0);
    line.AddNew(500, 500, 0);
    // The regions are registered under the names that the records below use to find them.
    scene.AddRegion(QStringLiteral("Square"), square);
    scene.AddRegion(QStringLiteral("Line"), line);

    const struct
    {
        const char *Name;
        TekVoxelSelectorRegionTypeH Type;
        double X, Y;
        bool Inside;
    } points[] = {
        {"Square", TekVoxelSelectorRegionTypeH::srtHInside, 200, 200, true},
        {"Square", TekVoxelSelectorRegionTypeH::srtHInside, 50, 200, false},
        {"Square", TekVoxelSelectorRegionTypeH::srtHOutside, 200, 200, false},
        {"Square", TekVoxelSelectorRegionTypeH::srtHOutside, 50, 200, true},
        {"Square", TekVoxelSelectorRegionTypeH::srtHNone, 50, 200, true},
        {"Missing", TekVoxelSelectorRegionTypeH::srtHInside, 50, 200, true}, // unresolved: counts for nothing
    };
    for (const auto &p : points) {
        TSelectorSet s;
        auto *r = static_cast<TekVoxelSelectorParamRegion *>(s.Params.SelectorParamsRegions().AddNew());
        r->Active = true;
        r->SelectorTypeH = p.Type;
        r->SetRegionName(QString::fromLatin1(p.Name));
        // The elevation of 1e6 shows that a region judges the plan alone.
        EXPECT_EQ(Inside(s.List, p.X, p.Y, 1e6), p.Inside) << p.Name << " " << int(p.Type) << " " << p.X;
    }

    TSelectorSet s;
    auto *r = static_cast<TekVoxelSelectorParamRegion *>(s.Params.SelectorParamsRegions().AddNew());
    // SelectorTypeH is left at its default, which the checks below show to act as Inside.
    r->Active = true;
    r->SetRegionName(QStringLiteral("Square"));
    // Inside limits the plan to the polygon's box; the elevation stays open.
    TqmExtent e;
    EXPECT_FALSE(s.List.LimitExtent(e));
    EXPECT_EQ(e.MinX(), 100);
    EXPECT_EQ(e.MaxX(), 300);
    EXPECT_EQ(e.MaxY(), 300);
    EXPECT_EQ(e.MaxZ(), 1e100);
    EXPECT_TRUE(Straddles(s.List, TqmExtent(250, 350, 150, 200, 0, 1)));  // an edge passes through
    EXPECT_TRUE(Straddles(s.List, TqmExtent(50, 150, 50, 150, 0, 1)));    // holds a node
    EXPECT_FALSE(Straddles(s.List, TqmExtent(150, 250, 150, 250, 0, 1))); // wholly inside
    EXPECT_EQ(OverlapAll(s.List, TqmExtent(150, 250, 150, 250, 0, 1)), std::make_pair(true, false));
    EXPECT_EQ(OverlapAll(s.List, TqmExtent(400, 500, 400, 500, 0, 1)), std::make_pair(false, false));

    // A region of two nodes never straddles; a None record neither restricts nor limits.
    TSelectorSet t;
    auto *l = static_cast<TekVoxelSelectorParamRegion *>(t.Params.SelectorParamsRegions().AddNew());
    l->Active = true;
    l->SetRegionName(QStringLiteral("Line"));
    // The line from (0, 0) to (500, 500) runs diagonally through this box, so a plain edge test
    // would report a crossing.
    EXPECT_FALSE(Straddles(t.List, TqmExtent(200, 300, 200, 300, 0, 1)));
    l->SelectorTypeH = TekVoxelSelectorRegionTypeH::srtHNone;
    l->SetRegionName(QStringLiteral("Square"));
    EXPECT_TRUE(Inside(t.List, 900, 900, 0));
    TqmExtent n;
    // The return value is ignored because Z is open; only the plan limits matter, and they stay at
    // the scene's 0 to 1000 instead of the square's 100 to 300.
    t.List.LimitExtent(n);
    EXPECT_EQ(n.MinX(), 0);
    EXPECT_EQ(n.MaxX(), 1000);
}

TEST(VoxelSelectors, SurfacesBoundTheElevation)
{
    scenetest::SceneFixture scene;
    TGrid grid;
    // Eleven nodes each way over 0 to 100, so nodes are 10 apart and index 10 is the far edge.
    grid.InitGrid(0, 0, 100, 100, 11, 11);
    // A level surface makes the expected elevation 50 wherever the grid has values.
    grid.Fill(50);
    grid.SetValueBlank(10, 10, 0); // the corner node (100, 100) is blank
    scene.AddSurface(QStringLiteral("Top"), &grid);

    using H = TekVoxelSelectorSurfaceTypeH;
    using V = TekVoxelSelectorSurfaceTypeV;
    // Unlike coordinate limits, a surface includes its own elevation: Z 50 passes as lower and as
    // upper bound. Off the grid the vertical rule is dropped, but the horizontal one still holds,
    // so Inside rejects X 500 even at Z 1e6.
    const struct
    {
        H TypeH;
        V TypeV;
        double X, Y, Z;
        bool Inside;
    } points[] = {
        {H::sstHNone, V::sstVMin, 20, 20, 50, true}, // exactly on the surface
        {H::sstHNone, V::sstVMax, 20, 20, 50, true},
        {H::sstHNone, V::sstVMin, 20, 20, 49, false},
        {H::sstHNone, V::sstVMax, 20, 20, 51, false},
        {H::sstHNone, V::sstVMin, 500, 20, -1e6, true}, // off the grid: no restriction
        {H::sstHInside, V::sstVMin, 500, 20, 1e6, false},
        {H::sstHInside, V::sstVMin, 20, 20, 60, true},
        {H::sstHOutside, V::sstVNone, 20, 20, 0, false},
        {H::sstHOutside, V::sstVNone, 500, 20, 0, true},
    };
    for (const auto &p : points) {
        TSelectorSet s;
        auto *r = static_cast<TekVoxelSelectorParamSurface *>(s.Params.SelectorParamsSurfaces().AddNew());
        r->Active = true;
        r->SelectorTypeH = p.TypeH;
        r->SelectorTypeV = p.TypeV;
        r->SetSurfaceName(QStringLiteral("Top"));
        EXPECT_EQ(Inside(s.List, p.X, p.Y, p.Z), p.Inside)
            << int(p.TypeH) << "/" << int(p.TypeV) << " at " << p.X << "," << p.Z;
    }

    TSelectorSet s;
    auto *r = static_cast<TekVoxelSelectorParamSurface *>(s.Params.SelectorParamsSurfaces().AddNew());
    r->Active = true;
    r->SelectorTypeV = V::sstVMin;
    r->SetSurfaceName(QStringLiteral("Top"));
    // The range is closed by two different selectors: the surface gives the lower end, 50, and
    // this record the upper, 80.
    s.AddCoord(A::sctAZ, R::sctRMax, 80);
    TqmExtent e;
    ASSERT_TRUE(s.List.LimitExtent(e));
    // The blank node does not disturb the lowest elevation taken from the grid.
    EXPECT_EQ(e.MinZ(), 50);
    EXPECT_EQ(e.MaxZ(), 80);
    EXPECT_TRUE(Straddles(s.List, TqmExtent(10, 30, 10, 30, 40, 60)));
    EXPECT_FALSE(Straddles(s.List, TqmExtent(10, 30, 10, 30, 55, 60)));
    // Above a lower-bound surface and below the limit: overlaps; under it: not.
    EXPECT_EQ(OverlapAll(s.List, TqmExtent(10, 30, 10, 30, 55, 60)), std::make_pair(true, false));
    EXPECT_EQ(OverlapAll(s.List, TqmExtent(10, 30, 10, 30, 20, 30)), std::make_pair(false, false));
}

TEST(VoxelSelectors, RecordListsLoadByTheirMinimumCount)
{
    TekKvVoxelEditParams params;
    TekVoxelSelectorParams &hori = params.SelectorParamsFreeformHori(); // MinCount 1
    // The list holds a record before any AddNew, because its minimum count is 1. This pointer is
    // compared only after the first load; later checks fetch item 0 again.
    auto *kept = static_cast<TekVoxelSelectorParamFreeformHori *>(hori.GetItem(0));
    kept->MinZ = -7;
    // Three cases: a list element without records, one with a single partly filled record, and no
    // list element at all.
    const char *const files[] = {
        "<N><SelectorParams/></N>",
        ("<N><SelectorParams><SelectorParam><Active>True</Active><MinZ>-3.5</MinZ></SelectorParam>"
         "</SelectorParams></N>"),
        "<N/>",
    };
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(QString::fromLatin1(files[0])));
    hori.LoadXML(doc, doc.documentElement(), QLatin1Char('.'));
    ASSERT_EQ(hori.Count(), 1);
    EXPECT_EQ(hori.GetItem(0), kept); // no children: the default record stays
    ASSERT_TRUE(doc.setContent(QString::fromLatin1(files[1])));
    hori.LoadXML(doc, doc.documentElement(), QLatin1Char('.'));
    // The loaded record takes the place of the default one; had it been appended, the count would
    // be 2.
    ASSERT_EQ(hori.Count(), 1);
    const auto *loaded = hori.Item<TekVoxelSelectorParamFreeformHori>(0);
    EXPECT_TRUE(loaded->Active);
    EXPECT_EQ(loaded->MinZ, -3.5);
    EXPECT_EQ(loaded->MaxZ, 100); // a missing tag keeps the default
    ASSERT_TRUE(doc.setContent(QString::fromLatin1(files[2])));
    hori.LoadXML(doc, doc.documentElement(), QLatin1Char('.'));
    EXPECT_EQ(hori.Count(), 1);

    TekVoxelSelectorParams orphan; // no creation event: nothing to make records with
    // AddNew can return null, so using its result unchecked, as AddCoord does, is right only for
    // lists that have a creation event.
    EXPECT_EQ(orphan.AddNew(), nullptr);
    EXPECT_EQ(orphan.Count(), 0);
}
