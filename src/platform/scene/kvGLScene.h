#pragma once
// Scene node tree over OpenSceneGraph.
//
// TGLBaseSceneObject is a transformable node with ordered children. Scene
// coordinates: X to the east, Y up, Z to the south. Each node keeps its
// position, direction, up vector and per-axis scale and builds its local
// matrix from them (rows: right = up x direction, up, direction; then the
// position), row-vector convention as in OSG: absolute = local * parent's
// absolute.
//
// Ownership. Two links tie a node into the program, and both may free it:
//  - the component owner (TComponent): frees what it still owns when it goes;
//  - the scene parent: frees its children when it goes.
// A node that is destroyed first leaves its owner's list, then its parent's
// child list, then frees its own children. So whichever link frees a node, the
// other one has already forgotten it: no double free, and nothing is left
// behind. Remove() only unlinks a child (it is not freed); whoever removes a
// child without giving it a new parent or an owner must free it.
//
// Each node wraps an osg::MatrixTransform. Its first OSG child holds the node's
// own drawables (Content()), its second OSG child holds the child nodes in the
// same order as Children().
#include "kvErrors.h"
#include "scene/kvComponent.h"

#include <osg/Matrixd>
#include <osg/Vec3d>
#include <osg/ref_ptr>

#include <functional>
#include <memory>
#include <stdexcept>
#include <typeinfo>
#include <vector>

namespace osg {
class MatrixTransform;
class Group;
class Node;
class Callback;
} // namespace osg

class TGLBaseSceneObject;
class TGLScene;
class TGLCadencer;

// Raised for calls that would break the tree (a node made its own descendant,
// an index out of range).
class EGLSceneError : public kv::EKvError
{
public:
    using kv::EKvError::EKvError;
};

// What a node learns of the frame being drawn.
struct TRenderContextInfo
{
    // Camera (eye) position in scene coordinates.
    osg::Vec3d cameraPosition;
    // The camera's up vector and viewing direction in scene coordinates (unit).
    osg::Vec3d cameraUp{0, 1, 0};
    osg::Vec3d cameraDirection{0, 0, -1};
};

// The times of one cadencer step, in seconds.
struct TGLProgressTimes
{
    double deltaTime = 0; // since the previous step
    double newTime = 0;   // the cadencer's current time
};

// A behaviour: per-frame logic attached to a scene node (moving it along a
// path, ...). The node owns its behaviours; the cadencer's progress step
// reaches them through the node tree (TGLBaseSceneObject::DoProgress).
class TGLBehaviour
{
public:
    TGLBehaviour() = default;
    virtual ~TGLBehaviour() = default;
    TGLBehaviour(const TGLBehaviour &) = delete;
    TGLBehaviour &operator=(const TGLBehaviour &) = delete;

    // The node the behaviour is attached to; nil while it is attached to none.
    TGLBaseSceneObject *OwnerBaseSceneObject() const { return FOwner; }

    virtual QString FriendlyName() const { return QString(); }
    virtual QString FriendlyDescription() const { return QString(); }
    // True: a node holds at most one behaviour of the class.
    virtual bool UniqueItem() const { return true; }

    // One cadencer step.
    virtual void DoProgress(const TGLProgressTimes &progressTime) {}

private:
    friend class TGLBaseSceneObject;
    TGLBaseSceneObject *FOwner = nullptr;
};

// Called before a node and its children are drawn; false skips them for the
// frame. Must not allocate: it runs for every node with a hook in every frame.
// A hook may move or turn its node (a label facing the camera): the frame
// being drawn already shows the new placement.
using TVisibilityDeterminationEvent = std::function<bool(TGLBaseSceneObject *Sender, const TRenderContextInfo &rci)>;

// Told when something in a scene changed that the views must show: a node
// came into a scene or left it, a node in a scene was shown or hidden, or an
// object reported a change (NotifySceneChanged). The program's main window
// sets one handler that wakes the rendering, so the views draw the change
// without waiting for input. Returns the handler set before.
using TSceneChangeHandler = std::function<void()>;
TSceneChangeHandler SetSceneChangeHandler(TSceneChangeHandler AHandler);
// Calls the handler (nothing without one).
void NotifySceneChanged();

class TGLBaseSceneObject : public TComponent
{
public:
    explicit TGLBaseSceneObject(TComponent *AOwner = nullptr);
    ~TGLBaseSceneObject() override;

    QString ClassName() const override { return QStringLiteral("TGLBaseSceneObject"); }

    // ---- tree ----
    TGLBaseSceneObject *Parent() const { return FParent; }
    int Count() const { return int(FChildren.size()); }
    TGLBaseSceneObject *Children(int Index) const;
    int IndexOfChild(const TGLBaseSceneObject *AChild) const;
    // Appends AChild (taking it from its old parent). Raises EGLSceneError when
    // AChild is this node or one of its ancestors.
    void AddChild(TGLBaseSceneObject *AChild);
    // Inserts AChild at AIndex (clamped to 0..Count).
    void Insert(int AIndex, TGLBaseSceneObject *AChild);
    // Takes AChild out of the child list without freeing it. With AKeepChildren,
    // AChild's children move to this node (at AChild's place, in their order).
    void Remove(TGLBaseSceneObject *AChild, bool AKeepChildren = false);
    // Frees every child.
    void DeleteChildren();
    bool IsAncestorOf(const TGLBaseSceneObject *AObject) const;

    // Place among the siblings; -1 without parent. Setting moves the node.
    int Index() const;
    void SetIndex(int AIndex);
    void MoveUp();
    void MoveDown();
    void MoveFirst();
    void MoveLast();
    void MoveChildUp(int AIndex);
    void MoveChildDown(int AIndex);
    void MoveChildFirst(int AIndex);
    void MoveChildLast(int AIndex);
    // Moves AChild to the child index ANewIndex (clamped).
    void MoveChildTo(TGLBaseSceneObject *AChild, int ANewIndex);

    // The scene the node is in (through its top ancestor), nil when none.
    TGLScene *Scene() const;

    // ---- transform ----
    osg::Vec3d Position() const { return FPosition; }
    void SetPosition(const osg::Vec3d &APosition);
    void SetPosition(double X, double Y, double Z) { SetPosition(osg::Vec3d(X, Y, Z)); }
    osg::Vec3d Direction() const { return FDirection; }
    // Unit direction (local Z axis); the up vector is made perpendicular to it.
    void SetDirection(const osg::Vec3d &ADirection);
    osg::Vec3d Up() const { return FUp; }
    // Unit up vector (local Y axis); the direction is made perpendicular to it.
    void SetUp(const osg::Vec3d &AUp);
    // Turns the node so that its direction points at ATarget (scene
    // coordinates) with AUp (scene coordinates) as its up vector; nothing
    // when the target is the node's own position.
    void PointTo(const osg::Vec3d &ATarget, const osg::Vec3d &AUp);
    osg::Vec3d Scale() const { return FScale; }
    void SetScale(const osg::Vec3d &AScale);
    void SetScale(double X, double Y, double Z) { SetScale(osg::Vec3d(X, Y, Z)); }

    // Rotation angles in degrees: X = pitch (about the local X axis), Y = turn
    // (about the local Y axis), Z = roll (about the local Z axis). Setting an
    // angle turns direction and up by the difference to the stored angle.
    osg::Vec3d Rotation() const { return FRotation; }
    double PitchAngle() const { return FRotation.x(); }
    double TurnAngle() const { return FRotation.y(); }
    double RollAngle() const { return FRotation.z(); }
    void SetPitchAngle(double AValue);
    void SetTurnAngle(double AValue);
    void SetRollAngle(double AValue);
    // Turns direction and up about an axis by ADegrees (no stored angle changes).
    void Pitch(double ADegrees);
    void Turn(double ADegrees);
    void Roll(double ADegrees);

    osg::Matrixd LocalMatrix() const;
    osg::Matrixd AbsoluteMatrix() const;
    osg::Vec3d AbsolutePosition() const;
    // Moves the node so that its absolute position becomes APosition.
    void SetAbsolutePosition(const osg::Vec3d &APosition);
    // Scene point to this node's local coordinates and back.
    osg::Vec3d AbsoluteToLocal(const osg::Vec3d &APoint) const;
    osg::Vec3d LocalToAbsolute(const osg::Vec3d &APoint) const;

    // ---- visibility ----
    bool Visible() const { return FVisible; }
    virtual void SetVisible(bool AValue);

    // Per-frame hook (nil: always drawn). See TVisibilityDeterminationEvent.
    void SetOnVisibilityDetermination(TVisibilityDeterminationEvent AEvent);
    const TVisibilityDeterminationEvent &OnVisibilityDetermination() const { return FOnVisibilityDetermination; }
    // What the draw pass asks: the hook's answer for the frame (true without hook).
    bool DetermineVisibility(const TRenderContextInfo &rci);

    // ---- behaviours ----
    int BehaviourCount() const { return int(FBehaviours.size()); }
    // Raises EGLSceneError for an index out of range.
    TGLBehaviour *Behaviours(int Index) const;
    // Attaches the behaviour (the node owns it from now on) and returns it.
    // Raises EGLSceneError when the node already holds a behaviour of the same
    // class that allows one per node.
    TGLBehaviour *AddBehaviour(std::unique_ptr<TGLBehaviour> ABehaviour);
    // The first behaviour of the class; nil when none.
    template <typename T> T *GetBehaviour() const
    {
        for (const auto &b : FBehaviours)
            if (const TGLBehaviour *behaviour = b.get(); behaviour && typeid(*behaviour) == typeid(T))
                return static_cast<T *>(b.get());
        return nullptr;
    }
    // The behaviour of the class, attached first when the node has none.
    template <typename T> T *GetOrCreateBehaviour()
    {
        if (T *b = GetBehaviour<T>())
            return b;
        return static_cast<T *>(AddBehaviour(std::make_unique<T>()));
    }
    // Detaches and frees the behaviour (nothing when it is not this node's).
    // A behaviour taken away during the progress step is freed after the step,
    // so a behaviour may remove itself from inside its own DoProgress.
    void DeleteBehaviour(TGLBehaviour *ABehaviour);
    // Detaches and frees every behaviour (as DeleteBehaviour).
    void ClearBehaviours();
    // One cadencer step: the node's behaviours, in order, then the children's
    // steps. Sub-trees without any behaviour are skipped.
    void DoProgress(const TGLProgressTimes &progressTime);
    void DoProgress(double deltaTime, double newTime) { DoProgress(TGLProgressTimes{deltaTime, newTime}); }

    // ---- OSG ----
    osg::MatrixTransform *Node() const;
    // Group for this node's own drawables.
    osg::Group *Content() const;

protected:
    // Children's order changed, or a child came or went.
    virtual void ChildrenChanged() {}

private:
    void InsertNoCheck(int AIndex, TGLBaseSceneObject *AChild);
    void Unlink(TGLBaseSceneObject *AChild);
    void UpdateMatrix();
    void RotateAbout(const osg::Vec3d &AAxis, double ADegrees);
    void Orthonormalize(bool AKeepDirection);
    // Adds ADelta to the behaviour count of this node's sub-tree and its ancestors'.
    void AddSubtreeBehaviours(int ADelta);
    void ReleaseBehaviour(std::size_t AIndex);

    TGLBaseSceneObject *FParent = nullptr;
    std::vector<TGLBaseSceneObject *> FChildren;
    osg::Vec3d FPosition{0, 0, 0};
    osg::Vec3d FDirection{0, 0, 1};
    osg::Vec3d FUp{0, 1, 0};
    osg::Vec3d FScale{1, 1, 1};
    osg::Vec3d FRotation{0, 0, 0};
    bool FVisible = true;
    TVisibilityDeterminationEvent FOnVisibilityDetermination;
    osg::ref_ptr<osg::MatrixTransform> FNode;
    osg::ref_ptr<osg::Group> FContent;
    osg::ref_ptr<osg::Group> FChildGroup;
    osg::ref_ptr<osg::Callback> FCullCallback;
    std::vector<std::unique_ptr<TGLBehaviour>> FBehaviours;
    // Behaviours taken away during this node's progress step; freed after it.
    std::vector<std::unique_ptr<TGLBehaviour>> FReleasedBehaviours;
    // Number of behaviours of this node and all its descendants.
    int FSubtreeBehaviours = 0;
    // Bumped whenever the behaviour list changes (the step stops walking a changed list).
    unsigned FBehaviourListVersion = 0;
    int FProgressDepth = 0;
};

// Invisible container that draws its children.
class TGLDummyCube : public TGLBaseSceneObject
{
public:
    explicit TGLDummyCube(TComponent *AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TGLDummyCube"); }
};

// Top nodes of a scene.
class TGLSceneRootObject : public TGLBaseSceneObject
{
public:
    explicit TGLSceneRootObject(TComponent *AOwner = nullptr);
    QString ClassName() const override { return QStringLiteral("TGLSceneRootObject"); }

private:
    friend class TGLScene;
    friend class TGLBaseSceneObject;
    TGLScene *FScene = nullptr; // set on the scene's top node only
};

// A scene: one top node (Objects) that the viewers draw.
class TGLScene : public TComponent
{
public:
    explicit TGLScene(TComponent *AOwner = nullptr);
    ~TGLScene() override;
    QString ClassName() const override { return QStringLiteral("TGLScene"); }

    TGLSceneRootObject *Objects() const { return FObjects; }
    // The OSG node a viewer shows.
    osg::Node *SceneNode() const;
    // The cadencer that steps this scene (set by TGLCadencer::SetScene); nil when none.
    TGLCadencer *Cadencer() const { return FCadencer; }

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    friend class TGLCadencer;
    TGLSceneRootObject *FObjects = nullptr;
    TGLCadencer *FCadencer = nullptr;
};
