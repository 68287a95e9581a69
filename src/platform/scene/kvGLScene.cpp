/*
 * Keeps a tree of scene objects and mirrors it in an OSG node graph, with behaviours that are
 * stepped along the tree. FChildren holds the order of the children and FChildGroup repeats it
 * index for index, so insertion, removal and moving change both together. Position, direction, up
 * and scale are stored in the parent's frame, and UpdateMatrix carries them to the node.
 * FSubtreeBehaviours counts the behaviours of an object and its descendants, which lets DoProgress
 * pass over branches with nothing to run. Changes in the tree or in visibility reach one shared
 * handler when the object hangs under a TGLScene.
 */
#include "scene/kvGLScene.h"

#include "scene/kvGLCadencer.h"

#include <osg/CullStack>
#include <osg/Group>
#include <osg/MatrixTransform>
#include <osg/NodeCallback>
#include <osg/NodeVisitor>
#include <osg/Quat>

#include <algorithm>
#include <cmath>

namespace {

TSceneChangeHandler &SceneChangeHandler()
{
    // One handler serves the whole process, whatever the number of scenes. Being a function-local
    // static, it is built at the first call, so code that runs during static initialisation can
    // use it too.
    static TSceneChangeHandler handler;
    return handler;
}

// Asks the node's visibility hook before the node's subtree is culled further.
class VisibilityCullCallback : public osg::NodeCallback
{
public:
    explicit VisibilityCullCallback(TGLBaseSceneObject *AObject) : FObject(AObject) {}

    // Returning without traverse() leaves the whole subtree out of this cull pass. A visitor that
    // is no cull stack, or a callback whose FObject has been cleared, goes straight to traverse()
    // without asking the hook.
    void operator()(osg::Node *node, osg::NodeVisitor *nv) override
    {
        if (FObject) {
            if (osg::CullStack *cs = nv->asCullStack()) {
                // The eye in this node's local frame (the node's matrix is pushed
                // when the callback runs), taken to scene coordinates.
                const osg::Matrixd absolute = FObject->AbsoluteMatrix();
                TRenderContextInfo rci;
                // OSG multiplies row vectors from the left, so point * matrix goes from local to
                // scene coordinates. With an unrotated, unscaled node at (10, 0, 0) and a local
                // eye of (0, 0, 5), the hook gets (10, 0, 5).
                rci.cameraPosition = osg::Vec3d(cs->getEyeLocal()) * absolute;
                if (const osg::RefMatrix *mv = cs->getModelViewMatrix()) {
                    osg::Matrixd inv;
                    // The model-view matrix leads from the node's frame to the eye's, so its
                    // inverse brings the eye's up (0, 1, 0) and view direction (0, 0, -1) back
                    // into the node's frame. transform3x3 leaves translation out, as directions
                    // need.
                    if (inv.invert(*mv)) {
                        osg::Vec3d up = osg::Matrixd::transform3x3(osg::Vec3d(0, 1, 0), inv);
                        osg::Vec3d dir = osg::Matrixd::transform3x3(osg::Vec3d(0, 0, -1), inv);
                        up = osg::Matrixd::transform3x3(up, absolute);
                        dir = osg::Matrixd::transform3x3(dir, absolute);
                        // normalize() returns the former length; a vector that collapsed to zero,
                        // for instance through a zero scale, leaves the default in rci.
                        if (up.normalize() > 0)
                            rci.cameraUp = up;
                        if (dir.normalize() > 0)
                            rci.cameraDirection = dir;
                    }
                }
                auto *transform = dynamic_cast<osg::MatrixTransform *>(node);
                // Taken before the hook runs, because the hook may call setters that write a new
                // matrix to this very node.
                const osg::Matrixd before = transform ? transform->getMatrix() : osg::Matrixd();
                if (!FObject->DetermineVisibility(rci))
                    return;
                if (transform && transform->getMatrix() != before) {
                    // The hook moved the node: this frame draws it where it is now.
                    cs->popModelViewMatrix();
                    // The copy starts from the parent's matrix, which is on top after the pop. One
                    // pop and one push keep the stack depth unchanged, so the cull visitor's own
                    // pop after this callback still matches.
                    osg::ref_ptr<osg::RefMatrix> m = new osg::RefMatrix(*cs->getModelViewMatrix());
                    transform->computeLocalToWorldMatrix(*m, nv);
                    cs->pushModelViewMatrix(m.get(), transform->getReferenceFrame());
                }
            }
        }
        traverse(node, nv);
    }

    TGLBaseSceneObject *FObject;
};

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

} // namespace

// ---------------------------------------------------------------------------

TGLBaseSceneObject::TGLBaseSceneObject(TComponent *AOwner) : TComponent(AOwner)
{
    // The object's own drawables and its children sit in separate groups. An index in FChildGroup
    // therefore equals the index in FChildren, however much is put into FContent.
    FNode = new osg::MatrixTransform;
    FContent = new osg::Group;
    FChildGroup = new osg::Group;
    FNode->addChild(FContent.get());
    FNode->addChild(FChildGroup.get());
}

TGLBaseSceneObject::~TGLBaseSceneObject()
{
    // Leave the owner first, so that nothing below can free us a second time.
    BeginDestroy();
    if (FCullCallback) {
        if (auto *cb = dynamic_cast<VisibilityCullCallback *>(FCullCallback.get()))
            cb->FObject = nullptr;
        // The callback and the node are reference counted and may outlive this object, hence the
        // cleared FObject above as well as the removal here.
        FNode->removeCullCallback(FCullCallback.get());
        FCullCallback = nullptr;
    }
    // Behaviours go while the node is still whole (they may look at it).
    if (!FBehaviours.empty()) {
        // This must come before Unlink, while FParent still leads to the ancestors. With 2
        // behaviours here and 3 in the children, the ancestors lose 2 now and the other 3 in
        // Unlink.
        AddSubtreeBehaviours(-int(FBehaviours.size()));
        ++FBehaviourListVersion;
        std::vector<std::unique_ptr<TGLBehaviour>> behaviours;
        // With the list swapped out and FOwner cleared, a behaviour's destructor meets an empty
        // list and no owner. They are freed from the last attached to the first.
        behaviours.swap(FBehaviours);
        for (auto &b : behaviours)
            b->FOwner = nullptr;
        while (!behaviours.empty())
            behaviours.pop_back();
    }
    if (FParent)
        FParent->Unlink(this);
    DeleteChildren();
}

TGLBaseSceneObject *TGLBaseSceneObject::Children(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EGLSceneError("List index out of bounds (" + std::to_string(Index) + ")");
    return FChildren[size_t(Index)];
}

int TGLBaseSceneObject::IndexOfChild(const TGLBaseSceneObject *AChild) const
{
    auto it = std::find(FChildren.begin(), FChildren.end(), AChild);
    return it == FChildren.end() ? -1 : int(it - FChildren.begin());
}

// Walks up from AObject's parent, so an object does not count as its own ancestor, and null gives
// false.
bool TGLBaseSceneObject::IsAncestorOf(const TGLBaseSceneObject *AObject) const
{
    for (const TGLBaseSceneObject *p = AObject ? AObject->FParent : nullptr; p; p = p->FParent)
        if (p == this)
            return true;
    return false;
}

void TGLBaseSceneObject::AddChild(TGLBaseSceneObject *AChild)
{
    Insert(Count(), AChild);
}

// Takes the child over from its former parent, if any. The checks come before any change, so a
// refused insertion leaves both parents as they were.
void TGLBaseSceneObject::Insert(int AIndex, TGLBaseSceneObject *AChild)
{
    if (!AChild)
        return;
    // A cycle would make the walks along FParent, as in Scene() and AbsoluteMatrix(), run forever.
    if (AChild == this || AChild->IsAncestorOf(this))
        throw EGLSceneError("A scene object cannot become a child of itself or of its own descendant");
    if (AChild->IsDestroying() || IsDestroying())
        throw EGLSceneError("A scene object that is being destroyed cannot be added");
    if (AChild->FParent == this) {
        MoveChildTo(AChild, AIndex);
        return;
    }
    if (AChild->FParent)
        AChild->FParent->Unlink(AChild);
    InsertNoCheck(AIndex, AChild);
}

// Hands back the previous handler, so that a caller can restore it later. An empty handler
// switches notification off.
TSceneChangeHandler SetSceneChangeHandler(TSceneChangeHandler AHandler)
{
    TSceneChangeHandler old = std::move(SceneChangeHandler());
    SceneChangeHandler() = std::move(AHandler);
    return old;
}

void NotifySceneChanged()
{
    if (const TSceneChangeHandler &h = SceneChangeHandler())
        h();
}

void TGLBaseSceneObject::InsertNoCheck(int AIndex, TGLBaseSceneObject *AChild)
{
    // An index outside the list goes to the nearest end: with 3 children, -5 becomes 0 and 9
    // becomes 3, which appends.
    AIndex = std::clamp(AIndex, 0, Count());
    FChildren.insert(FChildren.begin() + AIndex, AChild);
    AChild->FParent = this;
    FChildGroup->insertChild(unsigned(AIndex), AChild->FNode.get());
    if (AChild->FSubtreeBehaviours)
        AddSubtreeBehaviours(AChild->FSubtreeBehaviours);
    ChildrenChanged();
    if (SceneChangeHandler() && Scene())
        NotifySceneChanged();
}

// Detaches the child without deleting it. A pointer that is not among the children is ignored.
void TGLBaseSceneObject::Unlink(TGLBaseSceneObject *AChild)
{
    int i = IndexOfChild(AChild);
    if (i < 0)
        return;
    FChildren.erase(FChildren.begin() + i);
    FChildGroup->removeChild(unsigned(i), 1);
    AChild->FParent = nullptr;
    // The child brings its whole subtree's count along, so this object and its ancestors give up
    // the same number that InsertNoCheck added.
    if (AChild->FSubtreeBehaviours)
        AddSubtreeBehaviours(-AChild->FSubtreeBehaviours);
    ChildrenChanged();
    if (SceneChangeHandler() && Scene())
        NotifySceneChanged();
}

// With AKeepChildren, the grandchildren take over the freed place in their old order: [A, X, B],
// where X holds [p, q], becomes [A, p, q, B]. Their local transforms stay as they were, so
// AChild's transform no longer applies to them. AChild itself is not deleted.
void TGLBaseSceneObject::Remove(TGLBaseSceneObject *AChild, bool AKeepChildren)
{
    int i = IndexOfChild(AChild);
    if (i < 0)
        return;
    Unlink(AChild);
    if (AKeepChildren) {
        int at = i;
        while (AChild->Count() > 0) {
            TGLBaseSceneObject *grandChild = AChild->FChildren.front();
            AChild->Unlink(grandChild);
            InsertNoCheck(at++, grandChild);
        }
    }
}

void TGLBaseSceneObject::DeleteChildren()
{
    // Each child takes itself out of the list when it is destroyed.
    while (!FChildren.empty()) {
        TGLBaseSceneObject *c = FChildren.back();
        if (c->IsDestroying()) {
            // Already being destroyed by someone else: only forget it.
            Unlink(c);
            continue;
        }
        delete c;
    }
}

int TGLBaseSceneObject::Index() const
{
    return FParent ? FParent->IndexOfChild(this) : -1;
}

void TGLBaseSceneObject::SetIndex(int AIndex)
{
    if (FParent)
        FParent->MoveChildTo(this, AIndex);
}

void TGLBaseSceneObject::MoveChildTo(TGLBaseSceneObject *AChild, int ANewIndex)
{
    int i = IndexOfChild(AChild);
    if (i < 0)
        return;
    // The target is the index the child has after the move, so the last valid one is Count() - 1.
    // Moving A to 2 in [A, B, C, D] gives [B, C, A, D].
    ANewIndex = std::clamp(ANewIndex, 0, Count() - 1);
    if (ANewIndex == i)
        return;
    FChildren.erase(FChildren.begin() + i);
    FChildren.insert(FChildren.begin() + ANewIndex, AChild);
    // Holds a reference across removeChild, which drops the group's own.
    osg::ref_ptr<osg::Node> keep = AChild->FNode;
    FChildGroup->removeChild(unsigned(i), 1);
    FChildGroup->insertChild(unsigned(ANewIndex), keep.get());
    ChildrenChanged();
}

void TGLBaseSceneObject::MoveUp()
{
    if (FParent)
        FParent->MoveChildUp(Index());
}

void TGLBaseSceneObject::MoveDown()
{
    if (FParent)
        FParent->MoveChildDown(Index());
}

void TGLBaseSceneObject::MoveFirst()
{
    if (FParent)
        FParent->MoveChildFirst(Index());
}

void TGLBaseSceneObject::MoveLast()
{
    if (FParent)
        FParent->MoveChildLast(Index());
}

// Up means towards index 0. The first child and any index outside the list are left alone, whereas
// Children() throws for a bad index.
void TGLBaseSceneObject::MoveChildUp(int AIndex)
{
    if (AIndex > 0 && AIndex < Count())
        MoveChildTo(FChildren[size_t(AIndex)], AIndex - 1);
}

void TGLBaseSceneObject::MoveChildDown(int AIndex)
{
    if (AIndex >= 0 && AIndex < Count() - 1)
        MoveChildTo(FChildren[size_t(AIndex)], AIndex + 1);
}

void TGLBaseSceneObject::MoveChildFirst(int AIndex)
{
    if (AIndex > 0 && AIndex < Count())
        MoveChildTo(FChildren[size_t(AIndex)], 0);
}

void TGLBaseSceneObject::MoveChildLast(int AIndex)
{
    if (AIndex >= 0 && AIndex < Count() - 1)
        MoveChildTo(FChildren[size_t(AIndex)], Count() - 1);
}

// Climbs to the top of the tree on each call, so the cost grows with the depth. A tree whose top
// is no TGLSceneRootObject yields null, and its changes are not reported to the handler.
TGLScene *TGLBaseSceneObject::Scene() const
{
    const TGLBaseSceneObject *top = this;
    while (top->FParent)
        top = top->FParent;
    if (auto root = dynamic_cast<const TGLSceneRootObject *>(top))
        return root->FScene;
    return nullptr;
}

// ---- transform ----

void TGLBaseSceneObject::SetPosition(const osg::Vec3d &APosition)
{
    FPosition = APosition;
    UpdateMatrix();
}

void TGLBaseSceneObject::Orthonormalize(bool AKeepDirection)
{
    // Makes direction and up unit vectors at right angles; the one named stays.
    if (AKeepDirection) {
        FDirection.normalize();
        // Subtracts the part of up that lies along the direction: direction (0, 0, 1) with up (0,
        // 1, 1) leaves (0, 1, 0). The direction must be of unit length by now for this to be
        // exact.
        osg::Vec3d up = FUp - FDirection * (FUp * FDirection);
        if (up.length2() < 1e-20) {
            // Up was parallel: take any perpendicular vector.
            osg::Vec3d other = std::abs(FDirection.y()) < 0.9 ? osg::Vec3d(0, 1, 0) : osg::Vec3d(1, 0, 0);
            up = other - FDirection * (other * FDirection);
        }
        up.normalize();
        FUp = up;
    } else {
        FUp.normalize();
        osg::Vec3d dir = FDirection - FUp * (FDirection * FUp);
        if (dir.length2() < 1e-20) {
            // The substitute axis must not be nearly parallel to up, or the subtraction would
            // again leave almost nothing. An up of (0, 0, 1) fails the 0.9 test and so takes the x
            // axis.
            osg::Vec3d other = std::abs(FUp.z()) < 0.9 ? osg::Vec3d(0, 0, 1) : osg::Vec3d(1, 0, 0);
            dir = other - FUp * (other * FUp);
        }
        dir.normalize();
        FDirection = dir;
    }
}

void TGLBaseSceneObject::SetDirection(const osg::Vec3d &ADirection)
{
    // The limit applies to the squared length, so vectors shorter than 1e-10 are ignored and the
    // old orientation stays.
    if (ADirection.length2() < 1e-20)
        return;
    FDirection = ADirection;
    Orthonormalize(true);
    UpdateMatrix();
}

void TGLBaseSceneObject::SetUp(const osg::Vec3d &AUp)
{
    if (AUp.length2() < 1e-20)
        return;
    FUp = AUp;
    Orthonormalize(false);
    UpdateMatrix();
}

// Target and up are given in scene coordinates. A target at the object's own position gives no
// direction and changes nothing; an up of zero length keeps the current one.
void TGLBaseSceneObject::PointTo(const osg::Vec3d &ATarget, const osg::Vec3d &AUp)
{
    osg::Vec3d target = ATarget;
    osg::Vec3d up = AUp;
    if (FParent) {
        // Direction and up live in the parent's frame.
        const osg::Vec3d origin = FParent->AbsoluteToLocal(osg::Vec3d(0, 0, 0));
        target = FParent->AbsoluteToLocal(ATarget);
        // AbsoluteToLocal maps points, so the mapped origin is subtracted to strip the parent's
        // translation from what is a direction.
        up = FParent->AbsoluteToLocal(AUp) - origin;
    }
    const osg::Vec3d dir = target - FPosition;
    if (dir.length2() < 1e-20)
        return;
    FDirection = dir;
    if (up.length2() >= 1e-20)
        FUp = up;
    Orthonormalize(true);
    UpdateMatrix();
}

void TGLBaseSceneObject::SetScale(const osg::Vec3d &AScale)
{
    FScale = AScale;
    UpdateMatrix();
}

void TGLBaseSceneObject::RotateAbout(const osg::Vec3d &AAxis, double ADegrees)
{
    if (ADegrees == 0)
        return;
    // The axis is in the parent's frame, like FDirection and FUp, and OSG takes the angle in
    // radians. Orthonormalize afterwards keeps rounding errors from building up over many small
    // turns.
    osg::Quat q(ADegrees * kDegToRad, AAxis);
    FDirection = q * FDirection;
    FUp = q * FUp;
    Orthonormalize(true);
    UpdateMatrix();
}

void TGLBaseSceneObject::Pitch(double ADegrees)
{
    RotateAbout(FUp ^ FDirection, ADegrees);
}

void TGLBaseSceneObject::Turn(double ADegrees)
{
    // With up (0, 1, 0) and direction (0, 0, 1), a turn of 90 degrees gives direction (1, 0, 0).
    RotateAbout(FUp, ADegrees);
}

void TGLBaseSceneObject::Roll(double ADegrees)
{
    RotateAbout(FDirection, ADegrees);
}

void TGLBaseSceneObject::SetPitchAngle(double AValue)
{
    // Only the difference from the stored angle is applied: going from 30 to 50 pitches by 20,
    // about the axis as it stands now. Pitch() itself leaves FRotation alone, and the outcome
    // depends on the order in which the three angles are set.
    double diff = AValue - FRotation.x();
    FRotation.x() = AValue;
    Pitch(diff);
}

void TGLBaseSceneObject::SetTurnAngle(double AValue)
{
    double diff = AValue - FRotation.y();
    FRotation.y() = AValue;
    Turn(diff);
}

void TGLBaseSceneObject::SetRollAngle(double AValue)
{
    double diff = AValue - FRotation.z();
    FRotation.z() = AValue;
    Roll(diff);
}

osg::Matrixd TGLBaseSceneObject::LocalMatrix() const
{
    // The rows are right, up, direction and position, as OSG's row vectors require. Up (0, 1, 0)
    // crossed with direction (0, 0, 1) gives right (1, 0, 0).
    osg::Vec3d right = (FUp ^ FDirection) * FScale.x();
    osg::Vec3d up = FUp * FScale.y();
    osg::Vec3d dir = FDirection * FScale.z();
    return osg::Matrixd(right.x(), right.y(), right.z(), 0, up.x(), up.y(), up.z(), 0, dir.x(), dir.y(), dir.z(), 0,
                        FPosition.x(), FPosition.y(), FPosition.z(), 1);
}

osg::Matrixd TGLBaseSceneObject::AbsoluteMatrix() const
{
    osg::Matrixd m = LocalMatrix();
    // Parents multiply on the right, so the innermost transform is applied first. The result comes
    // from the stored fields and not from the OSG nodes.
    for (const TGLBaseSceneObject *p = FParent; p; p = p->FParent)
        m.postMult(p->LocalMatrix());
    return m;
}

osg::Vec3d TGLBaseSceneObject::AbsolutePosition() const
{
    return AbsoluteMatrix().getTrans();
}

osg::Vec3d TGLBaseSceneObject::LocalToAbsolute(const osg::Vec3d &APoint) const
{
    return APoint * AbsoluteMatrix();
}

osg::Vec3d TGLBaseSceneObject::AbsoluteToLocal(const osg::Vec3d &APoint) const
{
    osg::Matrixd inv;
    // A matrix without an inverse, such as one with a zero scale, gives the point back unchanged.
    // Otherwise, under an unrotated object at (10, 0, 0) with scale 2, the absolute point (14, 0,
    // 0) becomes (2, 0, 0).
    if (!inv.invert(AbsoluteMatrix()))
        return APoint;
    return APoint * inv;
}

void TGLBaseSceneObject::SetAbsolutePosition(const osg::Vec3d &APosition)
{
    if (!FParent) {
        SetPosition(APosition);
        return;
    }
    // The position lives in the parent's frame.
    SetPosition(FParent->AbsoluteToLocal(APosition));
}

void TGLBaseSceneObject::UpdateMatrix()
{
    // Each setter has to end here; otherwise AbsoluteMatrix() would already report the new pose
    // while the node is still drawn at the old one.
    FNode->setMatrix(LocalMatrix());
}

// ---- visibility ----

void TGLBaseSceneObject::SetVisible(bool AValue)
{
    const bool changed = FVisible != AValue;
    FVisible = AValue;
    // With mask 0, visitors that do not override node masks skip the node and all below it, so the
    // cull callback does not run for a hidden object either.
    FNode->setNodeMask(AValue ? ~0u : 0u);
    if (changed && SceneChangeHandler() && Scene())
        NotifySceneChanged();
}

void TGLBaseSceneObject::SetOnVisibilityDetermination(TVisibilityDeterminationEvent AEvent)
{
    FOnVisibilityDetermination = std::move(AEvent);
    // The callback reads the hook through FObject at each cull, so replacing one hook with another
    // needs no new callback. It is installed with the first hook and removed when the hook is
    // emptied.
    if (FOnVisibilityDetermination && !FCullCallback) {
        FCullCallback = new VisibilityCullCallback(this);
        FNode->addCullCallback(FCullCallback.get());
    } else if (!FOnVisibilityDetermination && FCullCallback) {
        if (auto *cb = dynamic_cast<VisibilityCullCallback *>(FCullCallback.get()))
            cb->FObject = nullptr;
        FNode->removeCullCallback(FCullCallback.get());
        FCullCallback = nullptr;
    }
}

bool TGLBaseSceneObject::DetermineVisibility(const TRenderContextInfo &rci)
{
    // Without a hook the object counts as visible.
    return !FOnVisibilityDetermination || FOnVisibilityDetermination(this, rci);
}

// ---- behaviours ----

TGLBehaviour *TGLBaseSceneObject::Behaviours(int Index) const
{
    if (Index < 0 || Index >= BehaviourCount())
        throw EGLSceneError("List index out of bounds (" + std::to_string(Index) + ")");
    return FBehaviours[size_t(Index)].get();
}

TGLBehaviour *TGLBaseSceneObject::AddBehaviour(std::unique_ptr<TGLBehaviour> ABehaviour)
{
    if (!ABehaviour)
        return nullptr;
    if (IsDestroying())
        throw EGLSceneError("A scene object that is being destroyed takes no behaviour");
    if (ABehaviour->FOwner)
        throw EGLSceneError("The behaviour is attached to another scene object");
    if (ABehaviour->UniqueItem()) {
        const TGLBehaviour &added = *ABehaviour;
        // Compares exact dynamic types, so a behaviour of a derived class is not taken for a
        // duplicate of its base class.
        const std::type_info &cls = typeid(added);
        for (const auto &b : FBehaviours)
            if (const TGLBehaviour &held = *b; typeid(held) == cls)
                throw EGLSceneError("The scene object already has a behaviour of this kind");
    }
    ABehaviour->FOwner = this;
    FBehaviours.push_back(std::move(ABehaviour));
    ++FBehaviourListVersion;
    AddSubtreeBehaviours(1);
    return FBehaviours.back().get();
}

// The index must be valid; it is not checked here. Moving the pointer out first keeps the
// behaviour alive through erase(), and it has lost its owner by the time it is freed.
void TGLBaseSceneObject::ReleaseBehaviour(std::size_t AIndex)
{
    std::unique_ptr<TGLBehaviour> b = std::move(FBehaviours[AIndex]);
    FBehaviours.erase(FBehaviours.begin() + std::ptrdiff_t(AIndex));
    ++FBehaviourListVersion;
    AddSubtreeBehaviours(-1);
    b->FOwner = nullptr;
    if (FProgressDepth > 0)
        FReleasedBehaviours.push_back(std::move(b)); // still running: freed after the step
    // else freed here
}

void TGLBaseSceneObject::DeleteBehaviour(TGLBehaviour *ABehaviour)
{
    for (std::size_t i = 0; i < FBehaviours.size(); ++i)
        if (FBehaviours[i].get() == ABehaviour) {
            ReleaseBehaviour(i);
            return;
        }
}

void TGLBaseSceneObject::ClearBehaviours()
{
    while (!FBehaviours.empty())
        ReleaseBehaviour(FBehaviours.size() - 1);
}

// Keeps the count right on this object and on each ancestor, so it has to run while the FParent
// chain is the one the change applies to.
void TGLBaseSceneObject::AddSubtreeBehaviours(int ADelta)
{
    for (TGLBaseSceneObject *p = this; p; p = p->FParent)
        p->FSubtreeBehaviours += ADelta;
}

// Runs the object's own behaviours first and then its children, depth first.
void TGLBaseSceneObject::DoProgress(const TGLProgressTimes &progressTime)
{
    if (FSubtreeBehaviours <= 0)
        return;
    ++FProgressDepth;
    struct DepthGuard
    {
        TGLBaseSceneObject *o;
        ~DepthGuard()
        {
            // The guard also works when a behaviour throws. In nested calls on the same object
            // only the outermost one frees the released behaviours, as an inner one may have been
            // started by a behaviour that is still running.
            if (--o->FProgressDepth == 0)
                o->FReleasedBehaviours.clear();
        }
    } guard{this};
    // A behaviour may change the list (remove itself, attach another): the walk
    // stops at a changed list and goes on at the next step.
    const unsigned version = FBehaviourListVersion;
    // If the first of three behaviours removes itself, the other two wait for the next step; the
    // children below are still stepped in this one.
    for (std::size_t i = 0; i < FBehaviours.size() && version == FBehaviourListVersion; ++i)
        FBehaviours[i]->DoProgress(progressTime);
    for (int i = 0; i < Count(); ++i) {
        TGLBaseSceneObject *c = FChildren[size_t(i)];
        if (c->FSubtreeBehaviours > 0)
            c->DoProgress(progressTime);
    }
}

osg::MatrixTransform *TGLBaseSceneObject::Node() const
{
    return FNode.get();
}

osg::Group *TGLBaseSceneObject::Content() const
{
    return FContent.get();
}

// ---------------------------------------------------------------------------

TGLDummyCube::TGLDummyCube(TComponent *AOwner) : TGLBaseSceneObject(AOwner) {}

TGLSceneRootObject::TGLSceneRootObject(TComponent *AOwner) : TGLBaseSceneObject(AOwner) {}

// ---------------------------------------------------------------------------

TGLScene::TGLScene(TComponent *AOwner) : TComponent(AOwner)
{
    FObjects = new TGLSceneRootObject(this);
    FObjects->FScene = this;
    FObjects->SetName(QStringLiteral("Objects"));
}

TGLScene::~TGLScene()
{
    BeginDestroy();
    // Done here, while the scene's own members still exist, and not left to the TComponent base.
    delete FObjects; // frees the whole tree
    FObjects = nullptr;
}

osg::Node *TGLScene::SceneNode() const
{
    return FObjects ? FObjects->Node() : nullptr;
}

// Drops the pointers to components that go away, so that SceneNode() returns null once the root is
// gone and no dangling cadencer is kept.
void TGLScene::Notification(TComponent *AComponent, TOperation Operation)
{
    if (Operation == TOperation::opRemove && AComponent == FObjects)
        FObjects = nullptr;
    if (Operation == TOperation::opRemove && FCadencer && AComponent == static_cast<TComponent *>(FCadencer))
        FCadencer = nullptr;
    TComponent::Notification(AComponent, Operation);
}
