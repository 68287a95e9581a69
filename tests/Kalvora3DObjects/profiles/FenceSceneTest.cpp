// What a fence shows in the scene: the wall mesh, the outline and the node
// handles, and dragging a handle to move a node (with re-blanking).
#include "FenceTestSupport.h"
#include "kvObjectEditors.h"
#include "SceneObjectFixtures.h"
#include "kvKalvoraSettings.h"
#include "kvObjectUtils.h"

#include <gtest/gtest.h>

#include <set>

using namespace fencetest;

namespace {

// World to scene is X = easting - kFE and Z = kFN - northing, so northings above kFN give negative
// Z and negative pixel rows.
constexpr double kFE = 500000, kFN = 6200000;

class FenceScene : public ::testing::Test
{
protected:
    // Sets the project-wide settings that the expected numbers rely on: the false origin and a
    // vertical scale of 2, by which one metre of elevation is two scene units.
    void SetUp() override
    {
        ResetProjectSettings();
        TekKalvoraSettings *s = ProjectSettings();
        s->SceneExtent() = TqmExtent(500000, 502000, 6200000, 6202000, 0, 0);
        s->SetFalseEasting(kFE);
        s->SetFalseNorthing(kFN);
        s->SetVerticalScale(2);
        // The pointer ray meets every plane at the pixel: scene X = column,
        // scene Z = row; the plane gives the third coordinate.
        SetScreenPlaneIntersector([](int AX, int AY, bool AHorizontal, double APlane, osg::Vec3d &APoint) {
            // For a vertical plane the row gives the height with its sign flipped, so moving the
            // pointer up (a smaller row) raises scene Y.
            APoint = AHorizontal ? osg::Vec3d(AX, APlane, AY) : osg::Vec3d(AX, -AY, APlane);
            return true;
        });
    }
    void TearDown() override
    {
        // The intersector and the settings are shared by the whole process, so both are put back
        // to keep later tests unaffected.
        SetScreenPlaneIntersector({});
        ResetProjectSettings();
    }
    // A pixel over a world point on the horizontal plane of the intersector.
    static QPoint Pixel(double AEasting, double ANorthing) { return {int(AEasting - kFE), int(kFN - ANorthing)}; }
    // As a member it is built before SetUp and destroyed after TearDown, so the scene exists
    // throughout both.
    scenetest::SceneFixture fx;
};

// A blankable object that records the polylines it is blanked along.
class BlankRecorder : public scenetest::TestObject
{
public:
    using TestObject::TestObject;
    bool GetBlankable() override { return true; }
    // Counts the calls, so a test can tell a renewed blanking from one that was merely left in
    // place.
    void BlankUnBlank() override
    {
        TestObject::BlankUnBlank();
        ++Unblanked;
    }
    void Blank(QObject *Blanker, TqmCoords *PolylineCoords, bool ASetVisible, double Radius,
               bool RoundedPolylineEnds) override
    {
        TestObject::Blank(Blanker, PolylineCoords, ASetVisible, Radius, RoundedPolylineEnds);
        // Holds just the line of the latest call, copied as values so that it stays readable once
        // the caller's coordinates have changed.
        LastLine.clear();
        for (int i = 0; i < PolylineCoords->Count(); ++i)
            LastLine.push_back({(*PolylineCoords)[i]->Easting(), (*PolylineCoords)[i]->Northing()});
    }
    int Unblanked = 0;
    std::vector<TCoordDblXY> LastLine;
};

// The wall's triangles as world points (elevations unscaled in the mesh).
std::vector<osg::Vec3d> WallPoints(const TekKvFence &AFence)
{
    std::vector<osg::Vec3d> r;
    const TGLMeshObject *m = AFence.GLFreeform()->MeshObjects(0);
    // Walks the indices, not the vertices, so a corner shared by two triangles is listed for each
    // of them and a segment always yields six points.
    for (std::uint32_t i : m->Indices) {
        const osg::Vec3f &v = m->Vertices[i];
        // Turns the scene mapping round: a vertex at (100, 40, -100) becomes easting 500100,
        // northing 6200100 and elevation 40.
        r.emplace_back(v.x() + kFE, kFN - v.z(), v.y());
    }
    return r;
}

} // namespace

// Builds an open fence, a closed one and a single node, and checks the wall, texture, handles and
// outline of each against its number of segments.
TEST_F(FenceScene, WallMeshStandsOnTheNodesFromBottomToTop)
{
    struct Case
    {
        bool Closed;
        std::vector<std::pair<double, double>> Nodes;
        // The expected sizes follow from this number. Two segments give 12 wall points and 2 + 2 +
        // 6 = 10 outline nodes; three give 18 and 14; none gives an empty wall and outline.
        int Segments;
    };
    const Case cases[] = {
        {false, {{500100, 6200100}, {500400, 6200500}, {501400, 6200500}}, 2},
        {true, {{500100, 6200100}, {500400, 6200500}, {501400, 6200500}}, 3},
        {false, {{500100, 6200100}}, 0},
    };
    for (const Case &c : cases) {
        TekKvFenceProfile profile;
        TekKvFenceRegion region;
        // The casts give both branches the same type, so that the reference can bind to either
        // object without a copy.
        TekKvFence &f = c.Closed ? static_cast<TekKvFence &>(region) : static_cast<TekKvFence &>(profile);
        TqmCoords nodes;
        for (const auto &[x, y] : c.Nodes)
            nodes.AddNew(x, y, 0);
        f.SetTop(40);
        f.SetBottom(-60);
        f.SetNodes(nodes);
        ASSERT_EQ(f.SegmentCount(), c.Segments);
        const auto pts = WallPoints(f);
        // Two triangles of three points for each segment.
        ASSERT_EQ(pts.size(), std::size_t(6 * c.Segments));
        // Every corner of the wall is a node at the top or the bottom, and
        // every segment has all four of its corners.
        std::set<std::tuple<long, long, long>> corners;
        for (const osg::Vec3d &p : pts) {
            bool onNode = false;
            for (const auto &[x, y] : c.Nodes)
                onNode = onNode || (std::abs(p.x() - x) < 1e-3 && std::abs(p.y() - y) < 1e-3);
            EXPECT_TRUE(onNode) << p.x() << " " << p.y();
            EXPECT_TRUE(p.z() == 40 || p.z() == -60) << p.z();
            // Rounding to whole metres merges the repeated corners despite the float vertices; the
            // nodes are hundreds of metres apart, so different corners can't fall together.
            corners.insert({std::lround(p.x()), std::lround(p.y()), std::lround(p.z())});
        }
        // Three nodes give 6 corners whether the fence is open or closed, as the closing segment
        // reuses the first and last nodes. A lone node has no wall and so no corners.
        const std::size_t distinct = c.Segments == 0 ? 0 : std::size_t(2 * std::min<int>(int(c.Nodes.size()), 3));
        EXPECT_EQ(corners.size(), distinct);
        // Elevations are scaled by the node, not by the vertices.
        EXPECT_DOUBLE_EQ(f.GLFreeform()->Scale().y(), 2.0);
        // One texture along the whole fence: u grows with the distance.
        if (c.Segments > 0) {
            const TGLMeshObject *m = f.GLFreeform()->MeshObjects(0);
            // Starting from the opposite ends of the range lets the first coordinate replace
            // either value where needed.
            float umin = 1, umax = 0;
            for (const osg::Vec2f &t : m->TexCoords) {
                umin = std::min(umin, t.x());
                umax = std::max(umax, t.x());
            }
            EXPECT_FLOAT_EQ(umin, 0);
            EXPECT_FLOAT_EQ(umax, 1);
        }
        // Handles go by nodes, not segments, so even the lone node without a wall has one to drag.
        EXPECT_EQ(f.HandleCount(), int(c.Nodes.size()));
        // The outline: along the top, down the end, back along the bottom
        // with a stroke at every segment's begin.
        EXPECT_EQ(f.GLOutLines()->NodeCount(), c.Segments == 0 ? 0 : c.Segments + 2 + 3 * c.Segments);
    }
}

// Checks where a handle sits and how far its line reaches, with a size and scale that make each
// part of the sum visible.
TEST_F(FenceScene, HandlesRestOnTheTopWithTheirLineDownToTheBottom)
{
    TekKvFenceProfile f;
    // The size acts as the sphere's radius: its foot is 5 units below its centre, and that is
    // where the line starts.
    f.SetHandlesSize(5);
    f.SetTop(30);
    f.SetBottom(-20);
    SetNodes(f, {{500100, 6200200}, {500300, 6200200}});
    ASSERT_EQ(f.HandleCount(), 2);
    TekKvFenceHandle *h = f.Handle(1);
    EXPECT_DOUBLE_EQ(h->Easting(), 500300);
    EXPECT_DOUBLE_EQ(h->Northing(), 6200200);
    // The top of 30 m is 60 scene units, and the sphere is raised by its size to stand on it: 65.
    EXPECT_DOUBLE_EQ(h->Position().y(), 30 * 2 + 5);
    // Elevation gives the top in metres again, without scale or handle size: (65 - 5) / 2 = 30.
    EXPECT_DOUBLE_EQ(h->Elevation(), 30);
    ASSERT_EQ(h->GLLines()->NodeCount(), 2);
    // From the sphere's foot to the wall's bottom, in the sphere's frame.
    EXPECT_DOUBLE_EQ(h->GLLines()->NodeAt(0).y(), -5);
    // The line's points are relative to the sphere, so its lower end is at -40 - 65 = -105.
    EXPECT_DOUBLE_EQ(h->Position().y() + h->GLLines()->NodeAt(1).y(), -20 * 2);
    EXPECT_TRUE(h->MouseMovable());
}

// Drags handles the way the pointer would and checks the nodes, segments, wall and blanked line
// after each drop.
TEST_F(FenceScene, DraggingAHandleMovesItsNodeAndBlanksAgain)
{
    auto *profile = new TekKvFenceProfile(fx.RootObject);
    fx.RootObject->AddChild(profile);
    // A sibling of the profile, so that it is among the objects the profile blanks.
    auto *points = new BlankRecorder(fx.RootObject, QStringLiteral("Points"));
    fx.RootObject->AddChild(points);
    SetNodes(*profile, {{500100, 6200100}, {500300, 6200100}, {500500, 6200300}, {500700, 6200300}});
    // Switching blanking on blanks at once: the recorder has the four-node line before anything is
    // dragged.
    profile->SetBlankingActive(true);
    ASSERT_EQ(points->LastLine.size(), 4u);
    EXPECT_DOUBLE_EQ(points->LastLine[2].X, 500500);

    // The node to grab, the keys held and the expected shift in metres east and north.
    struct Move
    {
        int Node;
        TShiftState Shift;
        double DE, DN;
    };
    // A plain drag moves one node; Ctrl moves all of them by the same vector.
    const Move moves[] = {{2, {}, 40, -25}, {1, {TShiftStateItem::ssCtrl}, -10, 15}};
    for (const Move &m : moves) {
        // Taken anew for each move, because the second drag starts from where the first one left
        // the nodes.
        std::vector<TCoordDblXY> before;
        for (int i = 0; i < profile->FenceNodes()->Count(); ++i)
            before.push_back({(*profile->FenceNodes())[i]->Easting(), (*profile->FenceNodes())[i]->Northing()});
        // The segments are copied by value, since the profile's own ones change with the drag.
        const std::vector<TekKvFenceSegment> segsBefore = [&] {
            std::vector<TekKvFenceSegment> r;
            for (int i = 0; i < profile->SegmentCount(); ++i)
                r.push_back(*profile->Segment(i));
            return r;
        }();
        TekKvFenceHandle *h = profile->Handle(m.Node);
        // Node 2 at (500500, 6200300) is grabbed at pixel (500, -300).
        const QPoint down = Pixel(h->Easting(), h->Northing());
        h->MouseDown(Qt::LeftButton, m.Shift, down.x(), down.y());
        ASSERT_TRUE(profile->Dragging());
        // Two moves in small steps end where one would.
        const QPoint mid = Pixel(before[m.Node].X + m.DE / 2, before[m.Node].Y + m.DN / 2);
        // The first drag ends at pixel (540, -275). Its midpoint row of -287.5 is cut to -287,
        // which must leave no trace in the result, because only the start and the end of the drag
        // count.
        const QPoint end = Pixel(before[m.Node].X + m.DE, before[m.Node].Y + m.DN);
        h->MouseMove(m.Shift, mid.x(), mid.y());
        h->MouseMove(m.Shift, end.x(), end.y());
        // Read just before the release, so the increase checked below must come from the drop
        // itself and not from the moves.
        const int unblanked = points->Unblanked;
        h->MouseUp(Qt::LeftButton, m.Shift, end.x(), end.y());
        EXPECT_FALSE(profile->Dragging());
        // The handle whose release ended the drag lives on, at the new place.
        ASSERT_EQ(profile->Handle(m.Node), h);
        EXPECT_NEAR(h->Easting(), before[std::size_t(m.Node)].X + m.DE, 1e-6);
        for (int i = 0; i < int(before.size()); ++i) {
            // With Ctrl every node is expected to shift; otherwise only the grabbed one.
            const bool moved = m.Shift.contains(TShiftStateItem::ssCtrl) || i == m.Node;
            EXPECT_NEAR((*profile->FenceNodes())[i]->Easting(), before[std::size_t(i)].X + (moved ? m.DE : 0), 1e-6);
            EXPECT_NEAR((*profile->FenceNodes())[i]->Northing(), before[std::size_t(i)].Y + (moved ? m.DN : 0), 1e-6);
        }
        if (!m.Shift.contains(TShiftStateItem::ssCtrl)) {
            // Only the two segments at the node changed.
            for (int i = 0; i < profile->SegmentCount(); ++i) {
                // Node n ends segment n - 1 and begins segment n, so moving node 2 touches
                // segments 1 and 2.
                const bool touches = i == m.Node - 1 || i == m.Node;
                // One begin and one end coordinate are enough: segment 1 shows the move in its
                // EndY and segment 2 in its BeginX, as the shift has both an east and a north
                // part.
                const bool same = profile->Segment(i)->BeginX() == segsBefore[std::size_t(i)].BeginX()
                                  && profile->Segment(i)->EndY() == segsBefore[std::size_t(i)].EndY();
                EXPECT_EQ(same, !touches) << i;
            }
        }
        // The wall follows the new nodes after the drop.
        for (const osg::Vec3d &p : WallPoints(*profile)) {
            // The mesh holds float vertices, hence the tolerance of a millimetre instead of an
            // exact match.
            bool onNode = false;
            for (int i = 0; i < profile->FenceNodes()->Count(); ++i)
                onNode = onNode
                         || (std::abs(p.x() - (*profile->FenceNodes())[i]->Easting()) < 1e-3
                             && std::abs(p.y() - (*profile->FenceNodes())[i]->Northing()) < 1e-3);
            EXPECT_TRUE(onNode);
        }
        // The blanked objects were unblanked and blanked along the new line.
        EXPECT_GT(points->Unblanked, unblanked);
        // Ends the test before the loop if the line has another length, as four entries are
        // indexed.
        ASSERT_EQ(points->LastLine.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(points->LastLine[std::size_t(i)].X, (*profile->FenceNodes())[i]->Easting(), 1e-9);
            EXPECT_NEAR(points->LastLine[std::size_t(i)].Y, (*profile->FenceNodes())[i]->Northing(), 1e-9);
        }
        // Blanking again after the drop must not leave the switch turned off.
        EXPECT_TRUE(profile->BlankingActive());
    }
}

// Drags along the vertical plane, where the height moved changes elevations and leaves the nodes
// in place.
TEST_F(FenceScene, AltDragRaisesTheTopAndWithCtrlTheBottomToo)
{
    TekKvFenceProfile f;
    f.SetHandlesSize(2);
    f.SetTop(100);
    f.SetBottom(-100);
    SetNodes(f, {{500100, 6200100}, {500300, 6200100}});
    const TShiftState alt{TShiftStateItem::ssAlt};
    const TShiftState altCtrl{TShiftStateItem::ssAlt, TShiftStateItem::ssCtrl};
    TekKvFenceHandle *h = f.Handle(0);
    // The vertical plane: scene Y = -row. Up by 20 scene units = 10 m at scale 2.
    h->MouseDown(Qt::LeftButton, alt, 0, 0);
    // Row -20 is scene Y 20, which at scale 2 is 10 m: the top goes from 100 to 110 while the
    // bottom stays.
    h->MouseMove(alt, 0, -20);
    h->MouseUp(Qt::LeftButton, alt, 0, -20);
    EXPECT_NEAR(f.Top(), 110, 1e-9);
    EXPECT_NEAR(f.Bottom(), -100, 1e-9);
    // The handle is fetched again before the next drag instead of relying on the earlier pointer.
    h = f.Handle(0);
    h->MouseDown(Qt::LeftButton, altCtrl, 0, 0);
    // Row 40 is scene Y -40, so 20 m down: the top goes from 110 to 90 and the bottom from -100 to
    // -120.
    h->MouseMove(altCtrl, 0, 40);
    h->MouseUp(Qt::LeftButton, altCtrl, 0, 40);
    EXPECT_NEAR(f.Top(), 90, 1e-9);
    EXPECT_NEAR(f.Bottom(), -120, 1e-9);
    for (const osg::Vec3d &p : WallPoints(f))
        EXPECT_TRUE(std::abs(p.z() - 90) < 1e-4 || std::abs(p.z() + 120) < 1e-4) << p.z();
    // Switching Alt on in the middle of a drag does not make the fence jump.
    h = f.Handle(1);
    // This drag starts without keys and so on the horizontal plane. When Alt comes on, the same
    // pointer is read on the vertical plane, where row -50 means a height of 50. The two points
    // can't be subtracted, so the move that brings the switch must change neither node nor top.
    const QPoint start = Pixel(500300, 6200100);
    h->MouseDown(Qt::LeftButton, {}, start.x(), start.y());
    h->MouseMove(alt, start.x() + 50, start.y() + 50);
    h->MouseUp(Qt::LeftButton, alt, start.x() + 50, start.y() + 50);
    EXPECT_NEAR((*f.FenceNodes())[1]->Easting(), 500300, 1e-9);
    EXPECT_NEAR(f.Top(), 90, 1e-9);
}

// Counts how often the registered window maker runs, to tell the Ctrl double click from the plain
// one.
TEST_F(FenceScene, CtrlDoubleClickOpensTheProfileWindowAndClosingHidesTheOrthogonalProfile)
{
    int made = 0;
    // The registry outlives the test and the maker refers to a local variable, so the entry is
    // replaced by an empty one at the end.
    KvObjectEditors().RegisterOf<TekKvFenceProfile>(TekKvFenceProfile::ProfileWindowKey(),
                                                    [&made](TekKvFenceProfile *) -> QObject * {
                                                        ++made;
                                                        return new QObject;
                                                    });
    {
        // Lives in an inner block so that the profile is gone before the registration and the
        // counter are.
        TekKvFenceProfile p;
        SetNodes(p, {{500100, 6200100}, {500300, 6200100}});
        // The double click itself carries no keys, so the preceding press has to supply the Ctrl
        // state.
        p.GLFreeform()->MouseDown(Qt::LeftButton, {TShiftStateItem::ssCtrl}, 0, 0);
        p.GLFreeform()->MouseDblClick();
        EXPECT_EQ(made, 1);
        EXPECT_NE(p.ProfileWindow(), nullptr);
        EXPECT_TRUE(p.GLOrtho()->Visible());
        p.SetProfileWindowVisible(false);
        EXPECT_EQ(p.ProfileWindow(), nullptr);
        EXPECT_FALSE(p.GLOrtho()->Visible());
        // Without Ctrl the double click asks for the editor instead.
        p.GLFreeform()->MouseDown(Qt::LeftButton, {}, 0, 0);
        p.GLFreeform()->MouseDblClick();
        EXPECT_EQ(made, 1);
    }
    KvObjectEditors().RegisterOf<TekKvFenceProfile>(TekKvFenceProfile::ProfileWindowKey(), {});
}

namespace {

// A profile window that reports what the profile asks of it.
class RecordingWindow : public QObject, public IekKvProfileWindow
{
public:
    explicit RecordingWindow(TekKvFenceProfile *AProfile) : FProfile(AProfile) {}
    void ProfileObjectNameChanged(TekKvObject *, const QString &, const QString &) override {}
    void ProfileObjectChanged(TekKvObject *) override {}
    void ProfileObjectDeleting(TekKvObject *) override {}
    void ProfileObjectVisibleChanged(TekKvObject *) override {}
    // Notes whether the profile was still opening its window at each refresh: true during the
    // set-up, false after it.
    void RefreshProfileWindow() override { RefreshesWhileOpening.push_back(FProfile->SettingVisible()); }
    // Four different limits, so a mixed-up axis or end would show in the recorded extent.
    bool MainChartAxisRange(double &AMinX, double &AMaxX, double &AMinY, double &AMaxY) override
    {
        AMinX = -5, AMaxX = 210, AMinY = -120, AMaxY = 130;
        return true;
    }
    void ProfileFixedScaleChanged() override { ++FixedScaleChanges; }
    // Returns what the test has put in the two counters, one for each chart.
    int DigitizedPointCount(bool AOrtho) const override { return AOrtho ? OrthoPoints : MainPoints; }

    std::vector<bool> RefreshesWhileOpening;
    int FixedScaleChanges = 0;
    int MainPoints = 0, OrthoPoints = 0;

private:
    // Used only to ask for the state; the window does not own the profile.
    TekKvFenceProfile *FProfile;
};

} // namespace

// Checks the order of refreshes around the opening, using the flags the window recorded.
TEST_F(FenceScene, OpeningTheWindowRefreshesTheChartsOnlyOnceItIsSetUp)
{
    RecordingWindow *window = nullptr;
    KvObjectEditors().RegisterOf<TekKvFenceProfile>(TekKvFenceProfile::ProfileWindowKey(),
                                                    [&window](TekKvFenceProfile *AProfile) -> QObject * {
                                                        window = new RecordingWindow(AProfile);
                                                        return window;
                                                    });
    {
        TekKvFenceProfile p;
        SetNodes(p, {{500100, 6200100}, {500300, 6200100}});
        EXPECT_FALSE(p.SettingVisible());
        p.SetProfileWindowVisible(true);
        ASSERT_NE(window, nullptr);
        EXPECT_FALSE(p.SettingVisible());
        // Refreshes asked for while the window was being set up are skipped by
        // the charts; one more must follow once it is.
        ASSERT_FALSE(window->RefreshesWhileOpening.empty());
        // The last refresh must come after the set-up and the first one during it. If the later
        // one were dropped, charts that skip the earlier ones would stay empty.
        EXPECT_FALSE(window->RefreshesWhileOpening.back());
        EXPECT_TRUE(window->RefreshesWhileOpening.front());
    }
    KvObjectEditors().RegisterOf<TekKvFenceProfile>(TekKvFenceProfile::ProfileWindowKey(), {});
}

// Uses a nested profile and one without a window to check that the update reaches every open
// window and opens none.
TEST_F(FenceScene, TheManagerRedrawsTheOpenWindowsOfEveryProfile)
{
    // Filled in the order of opening, so windows[0] belongs to open1 and windows[1] to open2.
    std::vector<RecordingWindow *> windows;
    KvObjectEditors().RegisterOf<TekKvFenceProfile>(TekKvFenceProfile::ProfileWindowKey(),
                                                    [&windows](TekKvFenceProfile *AProfile) -> QObject * {
                                                        windows.push_back(new RecordingWindow(AProfile));
                                                        return windows.back();
                                                    });
    // Two profiles with open windows, one in a group, and one without.
    auto *open1 = new TekKvFenceProfile(fx.RootObject);
    fx.RootObject->AddChild(open1);
    auto *group = new scenetest::TestObject(fx.RootObject, QStringLiteral("Profiles"));
    fx.RootObject->AddChild(group);
    // Sits one level deeper, so an update that looked only at the root's direct children would
    // miss it.
    auto *open2 = new TekKvFenceProfile(group);
    group->AddChild(open2);
    auto *closed = new TekKvFenceProfile(fx.RootObject);
    fx.RootObject->AddChild(closed);
    for (TekKvFenceProfile *p : {open1, open2, closed})
        SetNodes(*p, {{500100, 6200100}, {500300, 6200100}});
    open1->SetProfileWindowVisible(true);
    open2->SetProfileWindowVisible(true);
    ASSERT_EQ(windows.size(), 2u);
    // Opening already causes refreshes, so the checks count from here instead of from zero.
    const std::size_t before0 = windows[0]->RefreshesWhileOpening.size();
    const std::size_t before1 = windows[1]->RefreshesWhileOpening.size();

    fx.Manager.UpdateProfiles();
    EXPECT_EQ(windows[0]->RefreshesWhileOpening.size(), before0 + 1);
    EXPECT_EQ(windows[1]->RefreshesWhileOpening.size(), before1 + 1);
    EXPECT_EQ(windows.size(), 2u); // the closed profile opened no window

    // After closing, only the second window is looked at; the first may no longer exist and its
    // pointer must not be used.
    open1->SetProfileWindowVisible(false);
    fx.Manager.UpdateProfiles();
    EXPECT_EQ(windows[1]->RefreshesWhileOpening.size(), before1 + 2);
    KvObjectEditors().RegisterOf<TekKvFenceProfile>(TekKvFenceProfile::ProfileWindowKey(), {});
}

// Compares a change reported for the profile itself with one for another object, both with the
// window open.
TEST_F(FenceScene, ChangingTheProfileRecordsTheMainChartRangeAsTheFullExtent)
{
    RecordingWindow *window = nullptr;
    KvObjectEditors().RegisterOf<TekKvFenceProfile>(TekKvFenceProfile::ProfileWindowKey(),
                                                    [&window](TekKvFenceProfile *AProfile) -> QObject * {
                                                        window = new RecordingWindow(AProfile);
                                                        return window;
                                                    });
    {
        TekKvFenceProfile p, other;
        SetNodes(p, {{500100, 6200100}, {500300, 6200100}});
        // Without window nothing is recorded.
        p.ObjectChanged(&p);
        // A width of 0 marks an extent that has not been recorded yet.
        EXPECT_EQ(p.ExtentFull()->Width(), 0);
        p.SetProfileWindowVisible(true);
        ASSERT_NE(window, nullptr);
        // Opening the window may already have reported scale changes, so only the difference
        // counts.
        const int scaleChanges = window->FixedScaleChanges;
        // Another object's change leaves the extent alone.
        p.ObjectChanged(&other);
        EXPECT_EQ(p.ExtentFull()->Width(), 0);
        EXPECT_EQ(window->FixedScaleChanges, scaleChanges);
        p.ObjectChanged(&p);
        EXPECT_DOUBLE_EQ(p.ExtentFull()->MinX(), -5);
        EXPECT_DOUBLE_EQ(p.ExtentFull()->MaxX(), 210);
        EXPECT_DOUBLE_EQ(p.ExtentFull()->MinY(), -120);
        EXPECT_DOUBLE_EQ(p.ExtentFull()->MaxY(), 130);
        // One change of the profile must report the scale exactly once.
        EXPECT_EQ(window->FixedScaleChanges, scaleChanges + 1);
    }
    KvObjectEditors().RegisterOf<TekKvFenceProfile>(TekKvFenceProfile::ProfileWindowKey(), {});
}

// Checks the fallback from the main chart to the orthogonal one, and the result of 0 without a
// window.
TEST_F(FenceScene, DigitizedPointCountPrefersTheMainChart)
{
    RecordingWindow *window = nullptr;
    KvObjectEditors().RegisterOf<TekKvFenceProfile>(TekKvFenceProfile::ProfileWindowKey(),
                                                    [&window](TekKvFenceProfile *AProfile) -> QObject * {
                                                        window = new RecordingWindow(AProfile);
                                                        return window;
                                                    });
    {
        TekKvFenceProfile p;
        SetNodes(p, {{500100, 6200100}, {500300, 6200100}});
        EXPECT_EQ(p.GetDigiCoordsFenceCount(), 0);
        p.SetProfileWindowVisible(true);
        ASSERT_NE(window, nullptr);
        struct Case
        {
            int Main, Ortho, Expected;
        };
        // The counts are not added: 2 and 5 give 2. The orthogonal chart counts only if the main
        // one has no points, as with 0 and 4, which give 4.
        for (const Case c : {Case{0, 0, 0}, Case{3, 0, 3}, Case{0, 4, 4}, Case{2, 5, 2}}) {
            window->MainPoints = c.Main;
            window->OrthoPoints = c.Ortho;
            EXPECT_EQ(p.GetDigiCoordsFenceCount(), c.Expected) << c.Main << " " << c.Ortho;
        }
        p.SetProfileWindowVisible(false);
        EXPECT_EQ(p.GetDigiCoordsFenceCount(), 0);
    }
    KvObjectEditors().RegisterOf<TekKvFenceProfile>(TekKvFenceProfile::ProfileWindowKey(), {});
}

// Opens and closes the window by several ways and reads the state shown in the editor after each.
TEST_F(FenceScene, AnOpenEditorShowsWhetherTheWindowIsOpen)
{
    // A plain QObject is enough as the window here, since only its being open or closed matters.
    KvObjectEditors().RegisterOf<TekKvFenceProfile>(TekKvFenceProfile::ProfileWindowKey(),
                                                    [](TekKvFenceProfile *) -> QObject * { return new QObject; });
    {
        TekKvFenceProfile p;
        SetNodes(p, {{500100, 6200100}, {500300, 6200100}});
        QObject editor;
        QObject *box = new QObject(&editor);
        // The name ties this child to the profile's search in the editor; renaming either side
        // breaks the link. The state is read as the property "checked", so no real check box is
        // needed.
        box->setObjectName(QStringLiteral("cbWinVisible"));
        p.SetEditor(&editor);
        p.SetProfileWindowVisible(true);
        EXPECT_TRUE(box->property("checked").toBool());
        p.SetProfileWindowVisible(false);
        EXPECT_FALSE(box->property("checked").toBool());
        // Opened once more so that the box is set before the next step, which could otherwise pass
        // without doing anything.
        p.SetProfileWindowVisible(true);
        EXPECT_TRUE(box->property("checked").toBool());
        // The window closing on its own clears the box too.
        p.ProfileWindowBeforeClose();
        EXPECT_FALSE(box->property("checked").toBool());
        // The editor is declared after the profile and so is destroyed first; detaching it keeps
        // the profile from holding a dead pointer.
        p.SetEditor(nullptr);
    }
    KvObjectEditors().RegisterOf<TekKvFenceProfile>(TekKvFenceProfile::ProfileWindowKey(), {});
}
