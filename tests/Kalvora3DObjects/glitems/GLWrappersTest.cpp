// Mouse wrappers: event routing (information tool first), drag flag, status
// text, interface lookup; the wire-frame box around an extent.
#include "kvGLWrappers.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// The constructor only forwards the type, with 0 as the second base argument, because the tests
// care about nothing in a tool but its type.
class TestTool : public TekKvToolBase
{
public:
    explicit TestTool(TekKvToolType AType) : TekKvToolBase(AType, 0) {}
};

// A global object for the test, with the given tool active (ttNone: no tool).
class GlobalWithTool
{
public:
    explicit GlobalWithTool(TekKvToolType AType) : FGlobal(QStringLiteral("Kalvora3D"), FRoot.path())
    {
        // For ttNone the global object exists but SetActiveTool is never called, which is a
        // different situation from having no global object at all.
        if (AType != TekKvToolType::ttNone)
            FGlobal.SetActiveTool(std::make_shared<TestTool>(AType));
    }

private:
    // Must stay declared before FGlobal: members are initialised in declaration order, and
    // FGlobal's constructor reads FRoot.path(). Destruction runs in reverse, so the global object
    // is gone before its directory is removed.
    QTemporaryDir FRoot;
    TekKalvoraGlobal FGlobal;
};

// Records the events of a wrapper in the order they fire.
template <typename W> std::shared_ptr<std::vector<std::string>> Record(W &AWrapper)
{
    // The handlers capture the shared_ptr by value, so the log stays valid for as long as either
    // the wrapper's handlers or the calling test holds it.
    auto log = std::make_shared<std::vector<std::string>>();
    TGLBaseSceneObject *self = &AWrapper;
    // A wrong sender is recorded as "dbl?", so the caller's comparison with "dbl" fails without a
    // separate check. Calling Record replaces handlers set earlier on the same wrapper.
    AWrapper.OnMouseDblClick = [log, self](TGLBaseSceneObject *s) { log->push_back(s == self ? "dbl" : "dbl?"); };
    AWrapper.OnMouseDown = [log](TGLBaseSceneObject *, Qt::MouseButton, TShiftState, int, int) {
        log->push_back("down");
    };
    AWrapper.OnMouseMove = [log](TGLBaseSceneObject *, TShiftState, int, int) { log->push_back("move"); };
    AWrapper.OnMouseUp = [log](TGLBaseSceneObject *, Qt::MouseButton, TShiftState, int, int) { log->push_back("up"); };
    AWrapper.OnMouseShowInfo = [log](TGLBaseSceneObject *) { log->push_back("info"); };
    return log;
}

// Counts calls and does not forward to the base method, so OnMouseShowInfo stays silent and the
// log shows whether the override was really used.
class InfoOverride : public TekGLSphere
{
public:
    using TekGLSphere::TekGLSphere;
    int Calls = 0;
    void MouseShowInfo() override { ++Calls; }
};

class MovableCube : public TekGLCube
{
public:
    using TekGLCube::TekGLCube;
    bool MouseMovable() override { return true; }
};

} // namespace

TEST(GLWrappersMouseUp, InformationToolShowsInfoBeforeReleaseOnlyForLeftButton)
{
    struct Case
    {
        TekKvToolType tool;
        Qt::MouseButton button;
        std::vector<std::string> expected;
    };
    // The rows vary the button under ttInfo, then the tool under the left button, so a handler
    // that checks only one of the two conditions fails in at least one row.
    const Case cases[] = {
        {TekKvToolType::ttInfo, Qt::LeftButton, {"info", "up"}}, {TekKvToolType::ttInfo, Qt::RightButton, {"up"}},
        {TekKvToolType::ttInfo, Qt::MiddleButton, {"up"}},       {TekKvToolType::ttNone, Qt::LeftButton, {"up"}},
        {TekKvToolType::ttDefault, Qt::LeftButton, {"up"}},      {TekKvToolType::ttDigitizer, Qt::LeftButton, {"up"}},
    };
    for (const Case &c : cases) {
        // Built inside the loop so that no active tool carries over from one case to the next. The
        // cube is declared after it and is therefore destroyed first.
        GlobalWithTool global(c.tool);
        TekGLCube cube;
        auto log = Record(cube);
        cube.MouseUp(c.button, TShiftState{TShiftStateItem::ssShift}, 3, 4);
        EXPECT_EQ(*log, c.expected) << "tool " << int(c.tool) << " button " << int(c.button);
    }
}

TEST(GLWrappersMouseUp, WithoutGlobalObjectOnlyTheReleaseFires)
{
    // Precondition: a global object left alive by another test would make the result depend on its
    // tool, so the test stops here.
    ASSERT_EQ(KalvoraGlobal(), nullptr);
    TekGLDisk disk;
    auto log = Record(disk);
    disk.MouseUp(Qt::LeftButton, {}, 0, 0);
    EXPECT_EQ(*log, std::vector<std::string>{"up"});
}

TEST(GLWrappersMouseUp, InformationClickWithoutHandlersDoesNothing)
{
    GlobalWithTool global(TekKvToolType::ttInfo);
    TekGLAnnulus annulus;
    // With no handler assigned, both the information step and the release must be skipped; calling
    // an empty std::function would throw std::bad_function_call.
    EXPECT_NO_THROW(annulus.MouseUp(Qt::LeftButton, {}, 1, 1));
}

TEST(GLWrappersMouseUp, OverriddenShowInfoIsWhatTheInformationClickReaches)
{
    GlobalWithTool global(TekKvToolType::ttInfo);
    InfoOverride sphere;
    auto log = Record(sphere);
    // Calls go through the interface pointer, as from a caller that knows nothing of the concrete
    // class, so the override is reached only by virtual dispatch.
    IekKvMouseObjectEvents *events = &sphere;
    events->MouseUp(Qt::LeftButton, {}, 5, 6);
    EXPECT_EQ(sphere.Calls, 1);
    // The override replaces the event; the release is still delivered.
    EXPECT_EQ(*log, std::vector<std::string>{"up"});
    // The context menu's "Object Info..." command calls the same operation.
    events->MouseShowInfo();
    EXPECT_EQ(sphere.Calls, 2);
}

TEST(GLWrappersEvents, ArgumentsAndSenderPassUnchanged)
{
    TekGLTorus torus;
    TGLBaseSceneObject *sender = nullptr;
    Qt::MouseButton button = Qt::NoButton;
    TShiftState shift;
    int x = 0, y = 0;
    torus.OnMouseDown = [&](TGLBaseSceneObject *s, Qt::MouseButton b, TShiftState sh, int ax, int ay) {
        sender = s;
        button = b;
        shift = sh;
        x = ax;
        y = ay;
    };
    const TShiftState pressed{TShiftStateItem::ssCtrl, TShiftStateItem::ssRight};
    // The two coordinates differ and one is negative, so swapped arguments or clamping to zero
    // would show up in the checks below.
    torus.MouseDown(Qt::RightButton, pressed, 17, -4);
    EXPECT_EQ(sender, &torus);
    EXPECT_EQ(button, Qt::RightButton);
    EXPECT_EQ(shift, pressed);
    EXPECT_EQ(x, 17);
    EXPECT_EQ(y, -4);

    torus.OnMouseMove = [&](TGLBaseSceneObject *s, TShiftState sh, int ax, int ay) {
        sender = s;
        shift = sh;
        x = ax;
        y = ay;
    };
    torus.MouseMove(TShiftState{TShiftStateItem::ssLeft}, 8, 9);
    EXPECT_EQ(shift, TShiftState{TShiftStateItem::ssLeft});
    EXPECT_EQ(x, 8);
    EXPECT_EQ(y, 9);

    auto log = Record(torus);
    torus.MouseDblClick();
    EXPECT_EQ(*log, std::vector<std::string>{"dbl"});
}

TEST(GLWrappersEvents, EveryWrapperIsAMouseObjectThatIsNotMovable)
{
    using Maker = std::function<TGLBaseSceneObject *(TComponent *)>;
    const std::vector<std::pair<QString, Maker>> makers = {
        {"TekGLCylinder", [](TComponent *o) { return new TekGLCylinder(o); }},
        {"TekGLCube", [](TComponent *o) { return new TekGLCube(o); }},
        {"TekGLSphere", [](TComponent *o) { return new TekGLSphere(o); }},
        {"TekGLDodecahedron", [](TComponent *o) { return new TekGLDodecahedron(o); }},
        {"TekGLIcosahedron", [](TComponent *o) { return new TekGLIcosahedron(o); }},
        {"TekGLCone", [](TComponent *o) { return new TekGLCone(o); }},
        {"TekGLPlane", [](TComponent *o) { return new TekGLPlane(o); }},
        {"TekGLDisk", [](TComponent *o) { return new TekGLDisk(o); }},
        {"TekGLFrustrum", [](TComponent *o) { return new TekGLFrustrum(o); }},
        {"TekGLTorus", [](TComponent *o) { return new TekGLTorus(o); }},
        {"TekGLEarthSkyDome", [](TComponent *o) { return new TekGLEarthSkyDome(o); }},
        {"TekGLFreeform", [](TComponent *o) { return new TekGLFreeform(o); }},
        {"TekGLAnnulus", [](TComponent *o) { return new TekGLAnnulus(o); }},
        {"TekGLRevolutionSolid", [](TComponent *o) { return new TekGLRevolutionSolid(o); }},
        {"TekGLSpaceText", [](TComponent *o) { return new TekGLSpaceText(o); }},
        {"TekGLArrowLine", [](TComponent *o) { return new TekGLArrowLine(o); }},
        {"TekGLExtrusionSolid", [](TComponent *o) { return new TekGLExtrusionSolid(o); }},
        {"TekGLPipe", [](TComponent *o) { return new TekGLPipe(o); }},
    };
    // Each object gets this cube as its owner and is also added as its child; the test itself
    // deletes none of them.
    TGLDummyCube owner;
    for (const auto &[name, make] : makers) {
        TGLBaseSceneObject *obj = make(&owner);
        owner.AddChild(obj);
        EXPECT_EQ(obj->ClassName(), name);
        // A cross-cast from the scene object base to the interface, resolved at run time. Null
        // must end the test, since the next check dereferences the pointer.
        auto *events = dynamic_cast<IekKvMouseObjectEvents *>(obj);
        ASSERT_NE(events, nullptr) << name.toStdString();
        EXPECT_FALSE(events->MouseMovable()) << name.toStdString();
        // Only the free form gives status text here.
        EXPECT_EQ(dynamic_cast<IekMouseStatusText *>(obj) != nullptr, name == "TekGLFreeform") << name.toStdString();
    }
    EXPECT_EQ(owner.Count(), int(makers.size()));

    MovableCube movable;
    EXPECT_TRUE(static_cast<IekKvMouseObjectEvents &>(movable).MouseMovable());

    // The counterpart to the table: a scene object that does not implement the mouse interface, so
    // the same cast must give null.
    TekGLBoundingBox box;
    TGLBaseSceneObject *asObject = &box;
    EXPECT_EQ(dynamic_cast<IekKvMouseObjectEvents *>(asObject), nullptr);
}

TEST(GLWrappersStatusText, EmptyWithoutHandlerOtherwiseTheHandlersText)
{
    TekGLFreeform ff;
    IekMouseStatusText *status = &ff;
    // Qt compares null and empty strings as equal, so this accepts either.
    EXPECT_EQ(status->GetMouseStatusText(1, 2), QString());

    double e = 0, n = 0;
    ff.OnMouseStatusText = [&](TGLBaseSceneObject *s, double AEasting, double ANorthing, QString &AText) {
        EXPECT_EQ(s, &ff);
        EXPECT_TRUE(AText.isEmpty());
        e = AEasting;
        n = ANorthing;
        AText = QStringLiteral("Layer: sand");
    };
    // The northing needs double precision all the way: near 6100000 a float has steps of 0.5 and
    // would lose the .25.
    EXPECT_EQ(status->GetMouseStatusText(512.5, 6100000.25), QStringLiteral("Layer: sand"));
    EXPECT_DOUBLE_EQ(e, 512.5);
    EXPECT_DOUBLE_EQ(n, 6100000.25);
}

// ---- bounding box -----------------------------------------------------------

class GLBoundingBoxTest : public ::testing::Test
{
protected:
    // The settings are shared between tests, so they are reset before the offsets and scale are
    // set, and again in TearDown to keep these values out of other tests.
    void SetUp() override
    {
        ResetProjectSettings();
        ProjectSettings()->SetFalseEasting(1000);
        ProjectSettings()->SetFalseNorthing(5000);
        ProjectSettings()->SetVerticalScale(2);
    }
    void TearDown() override { ResetProjectSettings(); }
};

TEST_F(GLBoundingBoxTest, StartsEmptyWhiteWithoutNodeMarkers)
{
    TekGLBoundingBox box;
    EXPECT_EQ(box.Color(), clWhite);
    EXPECT_EQ(box.NodesAspect(), TGLLineNodesAspect::lnaInvisible);
    EXPECT_FALSE(box.Extent().Populated2D());
    EXPECT_EQ(box.NodeCount(), 0);
}

TEST_F(GLBoundingBoxTest, SixteenSceneNodesInPathOrder)
{
    TekGLBoundingBox box;
    // A reference to the box's own extent, so the setters below change the box directly;
    // UpdateLines then turns the extent into nodes.
    TqmExtent &e = box.Extent();
    e.SetMinX(1100);
    e.SetMaxX(1300);
    e.SetMinY(4000);
    e.SetMaxY(4500);
    e.SetMinZ(-20);
    e.SetMaxZ(30);
    box.UpdateLines();
    ASSERT_EQ(box.NodeCount(), 16);
    // Scene X = E - 1000, Y = Z * 2, Z = 5000 - N.
    const double X0 = 100, X1 = 300, Z0 = 1000, Z1 = 500, Y0 = -40, Y1 = 60;
    // For these numbers, 1100 - 1000 = 100, -20 * 2 = -40 and 5000 - 4000 = 1000. Northing runs
    // against scene Z, so the southern edge Z0 is larger than Z1. The path circles the bottom,
    // rises at X0/Z0, then goes round the top, dropping down and back up at each of the other
    // three corners.
    const osg::Vec3d expected[16] = {
        {X0, Y0, Z0}, {X1, Y0, Z0}, {X1, Y0, Z1}, {X0, Y0, Z1}, {X0, Y0, Z0}, {X0, Y1, Z0}, {X1, Y1, Z0}, {X1, Y0, Z0},
        {X1, Y1, Z0}, {X1, Y1, Z1}, {X1, Y0, Z1}, {X1, Y1, Z1}, {X0, Y1, Z1}, {X0, Y0, Z1}, {X0, Y1, Z1}, {X0, Y1, Z0},
    };
    for (int i = 0; i < 16; ++i) {
        const osg::Vec3d n = box.NodeAt(i);
        EXPECT_DOUBLE_EQ(n.x(), expected[i].x()) << "node " << i;
        EXPECT_DOUBLE_EQ(n.y(), expected[i].y()) << "node " << i;
        EXPECT_DOUBLE_EQ(n.z(), expected[i].z()) << "node " << i;
    }
    // The path covers every one of the twelve edges.
    std::set<std::pair<int, int>> edges;
    // Numbers the corners 0 to 7, with bit 0 for X1, bit 1 for Y1 and bit 2 for Z1; << binds
    // tighter than |. Node 2, at (300, -40, 500), gives 1 | 0 | 4 = 5.
    auto corner = [&](const osg::Vec3d &p) { return int(p.x() == X1) | int(p.y() == Y1) << 1 | int(p.z() == Z1) << 2; };
    for (int i = 0; i + 1 < 16; ++i) {
        const int a = corner(box.NodeAt(i)), b = corner(box.NodeAt(i + 1));
        // Corners joined by an edge differ in exactly one bit: 3 to 1 gives 2, whereas a face
        // diagonal such as 0 to 3 gives 3 and is rejected.
        const int diff = a ^ b;
        EXPECT_TRUE(diff == 1 || diff == 2 || diff == 4) << "segment " << i << " is not a box edge";
        // Ordering the pair ignores direction, so going down from corner 3 to 1 and back up counts
        // as one edge.
        edges.insert({std::min(a, b), std::max(a, b)});
    }
    // Sixteen nodes make 15 segments, and three vertical edges are drawn twice, which leaves 12
    // different ones. One unbroken line over a box cannot do with fewer repeats, since three edges
    // meet at every corner.
    EXPECT_EQ(edges.size(), 12u);
}

TEST_F(GLBoundingBoxTest, FlatExtentClearsThePath)
{
    TekGLBoundingBox box;
    TqmExtent &e = box.Extent();
    e.SetMinX(0);
    e.SetMaxX(10);
    e.SetMinY(0);
    e.SetMaxY(10);
    e.SetMinZ(0);
    e.SetMaxZ(10);
    box.UpdateLines();
    // Shows that the path was filled first, so the later zero proves that the nodes were removed
    // and not merely never created.
    ASSERT_EQ(box.NodeCount(), 16);
    e.SetMaxZ(0); // flat
    box.UpdateLines();
    EXPECT_EQ(box.NodeCount(), 0);
}

TEST_F(GLBoundingBoxTest, ColourChangeRecoloursOnUpdate)
{
    TekGLBoundingBox box;
    TqmExtent &e = box.Extent();
    // Only the maxima are set; the minima keep their initial values, and the 16 nodes expected at
    // the end depend on these leaving a box that is not flat.
    e.SetMaxX(1);
    e.SetMaxY(1);
    e.SetMaxZ(1);
    box.UpdateLines();
    EXPECT_EQ(box.LineColor(), QColor(Qt::white));
    box.SetColor(kv::rgbColor(255, 0, 0));
    EXPECT_EQ(box.LineColor(), QColor(Qt::white)); // nothing updates by itself
    box.UpdateLines();
    EXPECT_EQ(box.LineColor(), QColor(255, 0, 0));
    EXPECT_EQ(box.LineColor().alpha(), 255);
    // The second update rebuilds the path instead of appending to it, which would have given 32
    // nodes.
    EXPECT_EQ(box.NodeCount(), 16);
}
