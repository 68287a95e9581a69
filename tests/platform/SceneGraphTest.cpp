// Scene node tree: ownership, order, transforms, visibility hook, lines.
#include "scene/kvGLLines.h"
#include "scene/kvGLScene.h"

#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Group>
#include <osg/LineStipple>
#include <osg/MatrixTransform>
#include <osg/NodeCallback>
#include <osgUtil/CullVisitor>
#include <osgUtil/RenderStage>
#include <osgUtil/StateGraph>

#include <gtest/gtest.h>

#include <set>

namespace {

// Counts live nodes so a test can see what was freed.
std::set<const void *> gAlive;

// A scene node that is listed in gAlive from construction to destruction. The constructor sets
// only the owner; becoming a child takes a separate AddChild. Tests that check the size of gAlive
// clear it first.
class Probe : public TGLDummyCube
{
public:
    explicit Probe(TComponent *AOwner, const char *AName = "") : TGLDummyCube(AOwner)
    {
        SetName(QString::fromLatin1(AName));
        gAlive.insert(this);
    }
    ~Probe() override { gAlive.erase(this); }
};

// Holds a pointer to a component it does not own and drops it when told that the component is
// going away. Removed counts those notices, so a test can tell one notice from none or two.
class Watcher : public TComponent
{
public:
    TComponent *Watched = nullptr;
    int Removed = 0;

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override
    {
        // Notices about other components or other operations must leave Watched alone.
        if (Operation == TOperation::opRemove && AComponent == Watched) {
            Watched = nullptr;
            ++Removed;
        }
    }
};

// Returns the child names in index order, so one comparison checks both membership and order.
QStringList Names(const TGLBaseSceneObject *AParent)
{
    QStringList r;
    for (int i = 0; i < AParent->Count(); ++i)
        r << AParent->Children(i)->Name();
    return r;
}

// The OSG children must follow the node order.
void ExpectOsgOrder(const TGLBaseSceneObject *AParent)
{
    // Child 1 of a node's OSG transform is the group that holds the nodes of its children. This
    // index has to change if that layout does.
    osg::Group *childGroup = AParent->Node()->getChild(1)->asGroup();
    // ASSERT keeps the loop from asking for a child beyond the end of the OSG group.
    ASSERT_EQ(int(childGroup->getNumChildren()), AParent->Count());
    for (int i = 0; i < AParent->Count(); ++i)
        EXPECT_EQ(childGroup->getChild(unsigned(i)), AParent->Children(i)->Node()) << "at " << i;
}

// Compares each component on its own, so eps is a limit per axis and not a distance.
void ExpectVec(const osg::Vec3d &a, const osg::Vec3d &b, double eps = 1e-9)
{
    EXPECT_NEAR(a.x(), b.x(), eps);
    EXPECT_NEAR(a.y(), b.y(), eps);
    EXPECT_NEAR(a.z(), b.z(), eps);
}

} // namespace

TEST(SceneGraphOwnership, ParentFreesChildrenAndOwnerForgetsThem)
{
    gAlive.clear();
    auto *owner = new Probe(nullptr, "owner");
    auto *group = new Probe(nullptr, "group");
    // Owned by one node, child of another: the two links of a scene object.
    auto *a = new Probe(owner, "a");
    auto *b = new Probe(owner, "b");
    group->AddChild(a);
    group->AddChild(b);
    // gc is both owned by a and a child of a, so two links lead to it, yet it must be freed once.
    auto *grandChild = new Probe(a, "gc");
    a->AddChild(grandChild);
    // Only a and b count here: gc belongs to a, and AddChild on group did not change who owns
    // them.
    EXPECT_EQ(owner->ComponentCount(), 2);

    delete group; // frees a, b and gc
    EXPECT_EQ(gAlive.size(), 1u);
    // The owner must have dropped both pointers by now, or deleting it next would free a and b a
    // second time.
    EXPECT_EQ(owner->ComponentCount(), 0);
    delete owner;
    EXPECT_TRUE(gAlive.empty());
}

TEST(SceneGraphOwnership, OwnerFreesOwnedNodesAndParentForgetsThem)
{
    gAlive.clear();
    auto *owner = new Probe(nullptr, "owner");
    auto *group = new Probe(nullptr, "group");
    auto *a = new Probe(owner, "a");
    auto *b = new Probe(nullptr, "b");
    group->AddChild(a);
    group->AddChild(b);
    a->AddChild(new Probe(group, "gc")); // owned by a node above it

    delete owner; // frees a, and with a its child gc
    EXPECT_EQ(Names(group), QStringList{"b"});
    // gc was freed through its parent a while its owner, group, lives on, so it must also have
    // left group's list. The remaining child b has no owner and never counted.
    EXPECT_EQ(group->ComponentCount(), 0);
    ExpectOsgOrder(group);
    delete group;
    EXPECT_TRUE(gAlive.empty());
}

TEST(SceneGraphOwnership, OwnerInsideItsOwnedSubtreeIsFreedOnce)
{
    // x owns y, and x is a child of y: freeing y frees x, which must not free y again.
    gAlive.clear();
    auto *x = new Probe(nullptr, "x");
    auto *y = new Probe(x, "y");
    y->AddChild(x);
    delete y;
    EXPECT_TRUE(gAlive.empty());
}

TEST(SceneGraphOwnership, FreeNotificationTellsWatcher)
{
    // Declared before the nodes and kept on the stack, so it is still there when each of them is
    // deleted.
    Watcher w;
    auto *n = new Probe(nullptr, "n");
    w.Watched = n;
    w.FreeNotification(n);
    delete n;
    EXPECT_EQ(w.Watched, nullptr);
    EXPECT_EQ(w.Removed, 1);

    // Removing the request ends the link both ways.
    auto *m = new Probe(nullptr, "m");
    w.Watched = m;
    w.FreeNotification(m);
    w.RemoveFreeNotification(m);
    delete m;
    // Watched was set to m, so a notice would have raised the count to 2. Staying at 1 shows that
    // none came.
    EXPECT_EQ(w.Removed, 1);
}

TEST(SceneGraphOrder, InsertMoveAndReparentKeepOrder)
{
    gAlive.clear();
    Probe root(nullptr, "root");
    Probe other(nullptr, "other");
    for (const char *n : {"a", "b", "c", "d"})
        root.AddChild(new Probe(&root, n));
    EXPECT_EQ(Names(&root), (QStringList{"a", "b", "c", "d"}));

    // Up means towards index 0: d goes from 3 to 2 and changes places with c.
    root.Children(3)->MoveUp();
    EXPECT_EQ(Names(&root), (QStringList{"a", "b", "d", "c"}));
    root.Children(0)->MoveDown();
    EXPECT_EQ(Names(&root), (QStringList{"b", "a", "d", "c"}));
    // Unlike MoveUp this is no swap: c goes from 3 to 0 and the others shift by one, keeping their
    // order.
    root.Children(3)->MoveFirst();
    EXPECT_EQ(Names(&root), (QStringList{"c", "b", "a", "d"}));
    root.Children(0)->MoveLast();
    EXPECT_EQ(Names(&root), (QStringList{"b", "a", "d", "c"}));
    root.Children(0)->MoveUp();   // already first
    root.Children(3)->MoveDown(); // already last
    EXPECT_EQ(Names(&root), (QStringList{"b", "a", "d", "c"}));
    // The argument is the final index: d goes from 2 to 0, and b and a move one place back.
    root.Children(2)->SetIndex(0);
    EXPECT_EQ(Names(&root), (QStringList{"d", "b", "a", "c"}));
    ExpectOsgOrder(&root);

    // Re-parent: the node leaves its old parent and is inserted at the place asked.
    other.AddChild(new Probe(&other, "x"));
    // b is now a child of other but still owned by root. At the end of the test other is destroyed
    // first and frees b, so root must forget it then.
    other.Insert(0, root.Children(1));
    EXPECT_EQ(Names(&root), (QStringList{"d", "a", "c"}));
    EXPECT_EQ(Names(&other), (QStringList{"b", "x"}));
    EXPECT_EQ(other.Children(0)->Parent(), &other);
    ExpectOsgOrder(&root);
    ExpectOsgOrder(&other);

    // Insert at the same parent moves.
    root.Insert(99, root.Children(0));
    // An index past the end means the last place, so 99 puts d behind c.
    EXPECT_EQ(Names(&root), (QStringList{"a", "c", "d"}));
    ExpectOsgOrder(&root);
}

TEST(SceneGraphOrder, RefusesCyclesAndKeepsTreeIntact)
{
    Probe root(nullptr, "root");
    auto *a = new Probe(&root, "a");
    auto *b = new Probe(&root, "b");
    root.AddChild(a);
    a->AddChild(b);
    // The tree is root, a, b from the top down. Putting any of these under b, or a under itself,
    // would close a loop and cut the nodes off from the root.
    EXPECT_THROW(b->AddChild(&root), EGLSceneError);
    EXPECT_THROW(b->AddChild(a), EGLSceneError);
    EXPECT_THROW(a->AddChild(a), EGLSceneError);
    // The check has to come before the node leaves its old parent, as a refused call must change
    // no link.
    EXPECT_EQ(b->Parent(), a);
    EXPECT_EQ(a->Parent(), &root);
    EXPECT_EQ(root.Parent(), nullptr);
    // With one child, index 5 is an error and does not give a null pointer.
    EXPECT_THROW(root.Children(5), EGLSceneError);
}

TEST(SceneGraphOrder, RemoveUnlinksWithoutFreeingAndCanKeepChildren)
{
    gAlive.clear();
    Probe root(nullptr, "root");
    auto *a = new Probe(nullptr, "a");
    auto *b = new Probe(nullptr, "b");
    auto *c = new Probe(nullptr, "c");
    root.AddChild(a);
    root.AddChild(b);
    root.AddChild(c);
    b->AddChild(new Probe(nullptr, "b1"));
    b->AddChild(new Probe(nullptr, "b2"));

    // With true the children of b take its place in order: b1 and b2 land at indices 1 and 2, and
    // c moves from 2 to 3.
    root.Remove(b, true);
    EXPECT_EQ(Names(&root), (QStringList{"a", "b1", "b2", "c"}));
    EXPECT_EQ(b->Parent(), nullptr);
    EXPECT_EQ(b->Count(), 0);
    ExpectOsgOrder(&root);
    EXPECT_EQ(gAlive.count(b), 1u);
    // Having neither parent nor owner after Remove, b must be freed by the test itself. Its former
    // children now belong under root and survive this.
    delete b;

    root.Remove(a);
    EXPECT_EQ(a->Parent(), nullptr);
    delete a;
    // In contrast to Remove this frees the nodes: b1, b2 and c go, which leaves only root in
    // gAlive.
    root.DeleteChildren();
    EXPECT_EQ(root.Count(), 0);
    EXPECT_EQ(gAlive.size(), 1u); // root itself
}

TEST(SceneGraphTransform, AbsoluteMatrixAndPosition)
{
    Probe root(nullptr, "root");
    auto *parent = new Probe(&root, "p");
    auto *child = new Probe(&root, "c");
    root.AddChild(parent);
    parent->AddChild(child);
    parent->SetPosition(10, 20, 30);
    parent->SetScale(2, 3, 4);
    child->SetPosition(1, 1, 1);
    // The parent's scale applies before its position: 10 + 2*1 = 12, 20 + 3*1 = 23, 30 + 4*1 = 34.
    ExpectVec(child->AbsolutePosition(), osg::Vec3d(12, 23, 34));

    child->SetAbsolutePosition(osg::Vec3d(0, 0, 0));
    // The absolute position is taken back through the parent: (0-10)/2 = -5, (0-20)/3 = -6.67,
    // (0-30)/4 = -7.5.
    ExpectVec(child->Position(), osg::Vec3d(-5, -20.0 / 3.0, -7.5));
    ExpectVec(child->AbsolutePosition(), osg::Vec3d(0, 0, 0));

    // Turning the parent by 90 degrees about Y takes the child's local X to -Z.
    parent->SetScale(1, 1, 1);
    parent->SetTurnAngle(90);
    EXPECT_DOUBLE_EQ(parent->TurnAngle(), 90);
    child->SetPosition(1, 0, 0);
    // Local (1, 0, 0) becomes (0, 0, -1), and adding the parent's (10, 20, 30) gives (10, 20, 29).
    ExpectVec(child->AbsolutePosition(), osg::Vec3d(10, 20, 29));
    parent->SetTurnAngle(0);
    // Back at angle 0 the axes are the default ones: direction along +Z and up along +Y.
    ExpectVec(parent->Direction(), osg::Vec3d(0, 0, 1));
    ExpectVec(parent->Up(), osg::Vec3d(0, 1, 0));

    // Pitch turns the direction about the local X axis; roll turns up about the direction.
    Probe n(nullptr, "n");
    n.SetPitchAngle(90);
    // A positive pitch follows the right-hand rule about X: +Z goes to -Y and +Y goes to +Z.
    ExpectVec(n.Direction(), osg::Vec3d(0, -1, 0));
    ExpectVec(n.Up(), osg::Vec3d(0, 0, 1));
    // Pitch is undone first so that the next values show roll alone.
    n.SetPitchAngle(0);
    n.SetRollAngle(90);
    ExpectVec(n.Direction(), osg::Vec3d(0, 0, 1));
    ExpectVec(n.Up(), osg::Vec3d(-1, 0, 0));

    // Direction and up stay unit and perpendicular.
    n.SetDirection(osg::Vec3d(0, 5, 0));
    // The vector passed in had length 5, so a length of 1 shows it was normalised.
    EXPECT_NEAR(n.Direction().length(), 1, 1e-12);
    // Between two osg::Vec3d the * operator is the dot product, and zero means perpendicular.
    EXPECT_NEAR(n.Up() * n.Direction(), 0, 1e-12);
    // The OSG node carries the local matrix.
    EXPECT_TRUE(n.Node()->getMatrix() == n.LocalMatrix());
}

namespace {

// Counts how often the cull traversal reaches a node.
class CountCallback : public osg::NodeCallback
{
public:
    int Count = 0;
    void operator()(osg::Node *node, osg::NodeVisitor *nv) override
    {
        ++Count;
        // A node callback takes over the traversal, so without this call nothing below the node
        // would be visited.
        traverse(node, nv);
    }
};

// Runs one cull traversal of the scene with the eye at AEye looking along -Z.
void Cull(TGLScene &AScene, const osg::Vec3d &AEye)
{
    // Sets up by hand what a viewer normally provides, so no window or GL context is needed. The
    // state graph and render stage must be in place before the traversal, as the visitor collects
    // drawables into them.
    osg::ref_ptr<osgUtil::CullVisitor> cv = new osgUtil::CullVisitor;
    osg::ref_ptr<osgUtil::StateGraph> sg = new osgUtil::StateGraph;
    osg::ref_ptr<osgUtil::RenderStage> rs = new osgUtil::RenderStage;
    osg::ref_ptr<osg::Viewport> vp = new osg::Viewport(0, 0, 800, 600);
    cv->setStateGraph(sg.get());
    cv->setRenderStage(rs.get());
    rs->setViewport(vp.get());
    cv->pushViewport(vp.get());
    osg::ref_ptr<osg::RefMatrix> proj = new osg::RefMatrix(osg::Matrix::perspective(60, 800.0 / 600.0, 0.1, 1e7));
    osg::ref_ptr<osg::RefMatrix> view =
        new osg::RefMatrix(osg::Matrix::lookAt(AEye, AEye + osg::Vec3d(0, 0, -1), osg::Vec3d(0, 1, 0)));
    cv->pushProjectionMatrix(proj.get());
    cv->pushModelViewMatrix(view.get(), osg::Transform::ABSOLUTE_RF);
    cv->setComputeNearFarMode(osg::CullSettings::DO_NOT_COMPUTE_NEAR_FAR);
    // Keeps OSG from dropping nodes by itself, so that only the visible flag and the hook decide
    // what is reached. In the first test the eye is 290 above the object and only 40 in front of
    // it, far outside a 60 degree view.
    cv->setCullingMode(osg::CullSettings::NO_CULLING);
    AScene.SceneNode()->accept(*cv);
    // The pops mirror the pushes in reverse order.
    cv->popModelViewMatrix();
    cv->popProjectionMatrix();
    cv->popViewport();
}

} // namespace

TEST(SceneGraphVisibility, HookSeesCameraInSceneCoordinatesAndSkipsSubtree)
{
    TGLScene scene;
    auto *group = new TGLDummyCube(&scene);
    scene.Objects()->AddChild(group);
    group->SetPosition(100, 0, 0);
    group->SetScale(2, 2, 2);
    auto *obj = new TGLDummyCube(&scene);
    group->AddChild(obj);
    // The group's scale doubles the offset: 100 + 2*10 = 120 and 2*5 = 10.
    obj->SetPosition(10, 5, 0); // absolute (120, 10, 0)
    auto *leaf = new TGLDummyCube(&scene);
    obj->AddChild(leaf);
    osg::ref_ptr<CountCallback> counter = new CountCallback;
    // The counter sits on the leaf below obj, so it shows whether the whole subtree was skipped
    // and not just obj.
    leaf->Node()->addCullCallback(counter.get());

    osg::Vec3d seenCamera;
    const TGLBaseSceneObject *seenSender = nullptr;
    double maxDistance = 50;
    obj->SetOnVisibilityDetermination([&](TGLBaseSceneObject *Sender, const TRenderContextInfo &rci) {
        seenSender = Sender;
        seenCamera = rci.cameraPosition;
        osg::Vec3d p = Sender->AbsolutePosition();
        // Height is left out, so the eye at y = 300 does not count as far away.
        double dx = p.x() - rci.cameraPosition.x(), dz = p.z() - rci.cameraPosition.z();
        return std::sqrt(dx * dx + dz * dz) <= maxDistance;
    });

    // The eye is right above the object's x and 40 away in z, within the limit of 50, so the leaf
    // is reached.
    Cull(scene, osg::Vec3d(120, 300, 40));
    EXPECT_EQ(seenSender, obj);
    // The group's move and scale must not show in the camera position that the hook receives.
    ExpectVec(seenCamera, osg::Vec3d(120, 300, 40), 1e-3);
    EXPECT_EQ(counter->Count, 1);

    Cull(scene, osg::Vec3d(120, 300, 60)); // 60 away horizontally
    // 60 is over 50, so the hook returned false and the count stays at 1.
    EXPECT_EQ(counter->Count, 1);

    obj->SetOnVisibilityDetermination(nullptr); // no hook: always drawn
    Cull(scene, osg::Vec3d(120, 300, 60));
    EXPECT_EQ(counter->Count, 2);

    obj->SetVisible(false);
    // The horizontal distance is 0 and no hook is set, so only the visible flag can hold the leaf
    // back.
    Cull(scene, osg::Vec3d(120, 300, 0));
    EXPECT_EQ(counter->Count, 2);
    EXPECT_FALSE(obj->Visible());
}

TEST(SceneGraphVisibility, HookSeesCameraAxesAndItsOwnMoveInTheSameFrame)
{
    TGLScene scene;
    auto *group = new TGLDummyCube(&scene);
    scene.Objects()->AddChild(group);
    group->SetPosition(100, 0, 0);
    group->SetTurnAngle(90); // the camera axes are given in scene coordinates all the same
    auto *mover = new TGLDummyCube(&scene);
    group->AddChild(mover);
    auto *leaf = new TGLDummyCube(&scene);
    mover->AddChild(leaf);
    // Whole copies, since rci is only a reference passed in for the call.
    TRenderContextInfo seen, seenBelow;
    mover->SetOnVisibilityDetermination([&](TGLBaseSceneObject *Sender, const TRenderContextInfo &rci) {
        seen = rci;
        // Moves itself while the frame is being drawn.
        Sender->SetPosition(Sender->Position() + osg::Vec3d(0, 0, 50));
        return true;
    });
    leaf->SetOnVisibilityDetermination([&](TGLBaseSceneObject *, const TRenderContextInfo &rci) {
        seenBelow = rci;
        return true;
    });
    // The hook moves mover by 50 along its local Z, which the group's turn makes scene X: from
    // (100, 0, 0) to (150, 0, 0). If the traversal kept the old matrix while the nodes reported
    // the new place, the eye seen by leaf would be 50 off in X.
    Cull(scene, osg::Vec3d(120, 300, 40));
    ExpectVec(seen.cameraPosition, osg::Vec3d(120, 300, 40), 1e-6);
    ExpectVec(seen.cameraDirection, osg::Vec3d(0, 0, -1), 1e-9);
    ExpectVec(seen.cameraUp, osg::Vec3d(0, 1, 0), 1e-9);
    // Below the moved node the frame already uses its new place: the eye
    // taken back to scene coordinates is where it is.
    ExpectVec(seenBelow.cameraPosition, osg::Vec3d(120, 300, 40), 1e-6);
    ExpectVec(seenBelow.cameraDirection, osg::Vec3d(0, 0, -1), 1e-9);
}

TEST(SceneGraphScene, SceneOwnsTreeAndFindsItself)
{
    gAlive.clear();
    {
        // The inner scope destroys the scene before gAlive is checked.
        TGLScene scene;
        auto *a = new Probe(&scene, "a");
        scene.Objects()->AddChild(a);
        auto *b = new Probe(&scene, "b");
        // a and b are owned by the scene and also linked as children, so its destruction must free
        // each of them once.
        a->AddChild(b);
        EXPECT_EQ(b->Scene(), &scene);
        Probe loose(nullptr, "loose");
        // A node without parent or owner gives null and does not throw.
        EXPECT_EQ(loose.Scene(), nullptr);
        // The scene adds no node of its own above the root object, so Cull starts at that object's
        // transform.
        EXPECT_EQ(scene.SceneNode(), scene.Objects()->Node());
    }
    EXPECT_TRUE(gAlive.empty());
}

TEST(SceneGraphLines, NodesWidthAndPattern)
{
    TGLLines lines;
    lines.AddNode(1, 0, 0);
    lines.AddNode(-1, 0, 0);
    lines.SetLineWidth(3);
    lines.SetLinePattern(0xCCCC);
    lines.SetNodesAspect(TGLLineNodesAspect::lnaInvisible);
    // Scale belongs to the transform and leaves the stored nodes alone: NodeAt(1) still gives -1
    // and not -200.
    lines.SetScale(200, 200, 200);
    EXPECT_EQ(lines.NodeCount(), 2);
    ExpectVec(lines.NodeAt(1), osg::Vec3d(-1, 0, 0));
    // Fetched once and read again after later setters, so the object must update this geometry in
    // place and not replace it.
    osg::Geometry *g = lines.Geometry();
    ASSERT_EQ(g->getNumPrimitiveSets(), 1u);
    EXPECT_EQ(g->getVertexArray()->getNumElements(), 2u);
    auto *stipple = dynamic_cast<osg::LineStipple *>(g->getStateSet()->getAttribute(osg::StateAttribute::LINESTIPPLE));
    // The lookup gives null when no such attribute is set, so ASSERT guards the dereference below.
    ASSERT_NE(stipple, nullptr);
    EXPECT_EQ(stipple->getPattern(), 0xCCCC);
    // All 16 bits set means a solid line, for which the stipple attribute is removed altogether.
    // 0xCCCC repeats two bits on and two off, so it needs one.
    lines.SetLinePattern(0xFFFF);
    EXPECT_EQ(g->getStateSet()->getAttribute(osg::StateAttribute::LINESTIPPLE), nullptr);
    lines.ClearNodes();
    // Without nodes no primitive set may remain, or the geometry would still draw from vertices
    // that are gone.
    EXPECT_EQ(g->getNumPrimitiveSets(), 0u);
}
