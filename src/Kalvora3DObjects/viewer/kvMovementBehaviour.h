#pragma once
// Movement along paths: a behaviour attached to a scene node moves the node
// through the nodes of its active path, once per cadencer step.
//
// A path fits natural cubic splines through its nodes (position, rotation,
// scale; the node index is the spline parameter) when its travel starts, and
// from then on works out the state for the cadencer's time from the node
// speeds: leg i takes distance / mean speed of its two nodes.
#include "scene/kvGLScene.h"

#include <osg/Vec3d>
#include <osg/Vec3f>
#include <osg/Vec4f>

#include <functional>
#include <memory>
#include <vector>

class TGLCadencer;
class TGLLines;
class TekGLPathNodes;
class TekGLMovementPath;
class TekGLMovementPaths;
class TekGLMovement;
class TekGLPathLineGuard;

// Natural cubic splines through n points of three coordinates each, with the
// point index as parameter (0 .. n-1). One cubic per segment and coordinate,
// kept in one flat array; evaluation allocates nothing. Outside 0 .. n-1 the
// first or last segment goes on.
class TekCubicSpline
{
public:
    // Fits the splines through the points (x0, y0, z0, x1, y1, z1, ...).
    // Fewer than one point gives no spline (evaluation answers zeros).
    void Fit(const double *AXYZ, int ACount);
    void Clear();
    int PointCount() const { return FCount; }

    osg::Vec3d SplineVector(double t) const;
    // The derivative of the three cubics at t.
    osg::Vec3d SplineSlopeVector(double t) const;

private:
    // Segment index for t and the offset into it.
    int Segment(double t, double &u) const;

    int FCount = 0;
    // Per segment and coordinate: a, b, c, d of a + b u + c u^2 + d u^3.
    std::vector<double> FCoef;
    std::vector<double> FScratch;
};

// One node of a path: position, scale, rotation (pitch, turn, roll angles)
// and speed in scene units per second.
class TekGLPathNode
{
public:
    explicit TekGLPathNode(TekGLPathNodes *ACollection = nullptr);

    TekGLPathNodes *Collection() const { return FCollection; }
    // Place in the node list (-1 for a node outside a list); setting moves it.
    int Index() const;
    void SetIndex(int AIndex);
    // Identifier in the node list (unique within it; -1 outside a list).
    int ID() const { return FID; }
    QString DisplayName() const { return QStringLiteral("PathNode"); }

    float X() const { return FPosition.x(); }
    void SetX(float AValue);
    float Y() const { return FPosition.y(); }
    void SetY(float AValue);
    float Z() const { return FPosition.z(); }
    void SetZ(float AValue);
    float PitchAngle() const { return FRotation.x(); }
    void SetPitchAngle(float AValue);
    float TurnAngle() const { return FRotation.y(); }
    void SetTurnAngle(float AValue);
    float RollAngle() const { return FRotation.z(); }
    void SetRollAngle(float AValue);
    float ScaleX() const { return FScale.x(); }
    void SetScaleX(float AValue);
    float ScaleY() const { return FScale.y(); }
    void SetScaleY(float AValue);
    float ScaleZ() const { return FScale.z(); }
    void SetScaleZ(float AValue);
    osg::Vec4f PositionAsVector() const { return FPosition; }
    void SetPositionAsVector(const osg::Vec4f &AValue);
    osg::Vec4f RotationAsVector() const { return FRotation; }
    void SetRotationAsVector(const osg::Vec4f &AValue);
    osg::Vec4f ScaleAsVector() const { return FScale; }
    void SetScaleAsVector(const osg::Vec4f &AValue);
    float Speed() const { return FSpeed; }
    void SetSpeed(float AValue) { FSpeed = AValue; }

    // Position, rotation, scale and speed of the other node (nothing for nil).
    void Assign(const TekGLPathNode *ASource);
    // Position, scale and rotation of the scene object (nothing for nil).
    void InitializeByObject(const TGLBaseSceneObject *AObject);
    // All four components of position, rotation and scale equal (speed not compared).
    bool EqualNode(const TekGLPathNode *ANode) const;

private:
    friend class TekGLPathNodes;
    friend class TekGLMovementPath;
    void Changed();

    TekGLPathNodes *FCollection = nullptr;
    int FID = -1;
    osg::Vec4f FPosition{0, 0, 0, 1};
    osg::Vec4f FScale{1, 1, 1, 1};
    osg::Vec4f FRotation{0, 0, 0, 1};
    float FSpeed = 0;
};

// The ordered, owned node list of one path. Every change redraws the path's line.
class TekGLPathNodes
{
public:
    explicit TekGLPathNodes(TekGLMovementPath *AOwner) : FOwner(AOwner) {}
    TekGLPathNodes(const TekGLPathNodes &) = delete;
    TekGLPathNodes &operator=(const TekGLPathNodes &) = delete;

    TekGLMovementPath *Owner() const { return FOwner; }
    int Count() const { return int(FItems.size()); }
    // Raises EGLSceneError for an index out of bounds.
    TekGLPathNode *Items(int AIndex) const;
    TekGLPathNode *Add();
    // Inserts a new node at the index (0 .. Count); EGLSceneError outside.
    TekGLPathNode *Insert(int AIndex);
    // Frees the node at the index; EGLSceneError for an index out of bounds.
    void Delete(int AIndex);
    void Clear();
    TekGLPathNode *FindItemID(int AID) const;
    int IndexOf(const TekGLPathNode *ANode) const;
    void Move(int AFrom, int ATo);

    // A node changed: the owner redraws its line.
    void NotifyChange();

private:
    TekGLMovementPath *FOwner;
    std::vector<std::unique_ptr<TekGLPathNode>> FItems;
    int FNextID = 0;
};

// Spline mode of a shown path line.
enum class TGLLineSplineMode { lsmLines, lsmCubicSpline };

// One path of a movement behaviour.
class TekGLMovementPath
{
public:
    using TNotifyEvent = std::function<void(TekGLMovementPath *Sender)>;

    explicit TekGLMovementPath(TekGLMovementPaths *ACollection = nullptr);
    ~TekGLMovementPath();
    TekGLMovementPath(const TekGLMovementPath &) = delete;
    TekGLMovementPath &operator=(const TekGLMovementPath &) = delete;

    TekGLMovementPaths *Collection() const { return FCollection; }
    // The behaviour the path belongs to; nil outside a behaviour.
    TekGLMovement *Movement() const;
    int Index() const;

    // ---- properties ----
    TekGLPathNodes *Nodes() const { return FNodes.get(); }
    int NodeCount() const { return FNodes->Count(); }
    QString Name() const { return FName; }
    void SetName(const QString &AValue) { FName = AValue; }
    bool Looped() const { return FLooped; }
    void SetLooped(bool AValue) { FLooped = AValue; }
    bool InTravel() const { return FInTravel; }
    double StartTime() const { return FStartTime; }
    void SetStartTime(double AValue) { FStartTime = AValue; }
    double EstimateTime() const { return FEstimateTime; }
    double TravelledTime() const { return FTravelledTime; }
    TekGLPathNode *CurrentNode() const { return FCurrentNode.get(); }
    int CurrentNodeIndex() const { return FCurrentNodeIndex; }
    // Ignored while travelling, for an index outside the list; -1 with no nodes.
    void SetCurrentNodeIndex(int AValue);
    bool ShowPath() const { return FShowPath; }
    void SetShowPath(bool AValue);
    TGLLineSplineMode PathSplineMode() const { return FPathSplineMode; }
    void SetPathSplineMode(TGLLineSplineMode AValue);
    // The line shown while ShowPath is on (nil otherwise).
    TGLLines *PathLine() const;

    TNotifyEvent OnTravelStart;
    TNotifyEvent OnTravelStop;

    // ---- nodes ----
    // Appends a node; from the second node on it copies the node before it,
    // then ANode when given.
    TekGLPathNode *AddNode(const TekGLPathNode *ANode = nullptr);
    // Inserts a new node at the index (a valid node index); with an index
    // above 0 it copies the node before it. Nil while travelling.
    TekGLPathNode *InsertNode(int AIndex);
    // With a node given as InsertNode(AIndex) (its values are not copied),
    // without one a default node appended. Nil while travelling.
    TekGLPathNode *InsertNode(const TekGLPathNode *ANode, int AIndex);
    TekGLPathNode *AddNodeFromObject(const TGLBaseSceneObject *AObject);
    TekGLPathNode *InsertNodeFromObject(const TGLBaseSceneObject *AObject, int AIndex);
    // Deletes the node at the index; returns the node now at CurrentNodeIndex.
    TekGLPathNode *DeleteNode(int AIndex);
    TekGLPathNode *DeleteNode(TekGLPathNode *ANode);
    // Stops travel, deletes every node and the current node.
    void ClearNodes();
    int PrevNode();
    int NextNode();
    // Copies the nodes of the source; its StartTime and Looped when it has nodes.
    void Assign(const TekGLMovementPath *ASource);

    // ---- travel ----
    // At least two nodes, every speed at least 0.01 in magnitude.
    bool CanTravel() const;
    void TravelPath(bool AStart);
    // When AStart differs from InTravel: sets StartTime, then TravelPath(AStart).
    void TravelPath(bool AStart, double AStartTime);
    // Works out CurrentNode for the cadencer time; stops at the end.
    void CalculateState(double ACurrentTime);
    float NodeDistance(const TekGLPathNode *ANode1, const TekGLPathNode *ANode2) const;
    void UpdatePathLine();
    osg::Vec3f SplineTangentLast() const { return FSplineTangentLast; }
    // The slope of a motion spline through the nodes at the first node (the
    // travel splines are not touched); zero without nodes.
    osg::Vec3f SplineTangentStart() const;

private:
    friend class TekGLMovementPaths;
    friend class TekGLPathLineGuard;
    void SetNodeState(TekGLPathNode *ANode, double t) const;
    void FitSplines();
    void ClearSplines();
    void CopyToCurrentNode(int AIndex);
    void LineFreed();

    TekGLMovementPaths *FCollection = nullptr;
    int FID = -1;
    std::unique_ptr<TekGLPathNodes> FNodes;
    std::unique_ptr<TekGLPathLineGuard> FLineGuard;
    bool FShowPath = false;
    TGLLineSplineMode FPathSplineMode = TGLLineSplineMode::lsmCubicSpline;
    double FStartTime = 0;
    double FEstimateTime = 0;
    std::unique_ptr<TekGLPathNode> FCurrentNode;
    bool FInTravel = false;
    bool FLooped = false;
    QString FName;
    bool FSplinesFitted = false;
    TekCubicSpline FMotionSpline;
    TekCubicSpline FRotationSpline;
    TekCubicSpline FScaleSpline;
    int FCurrentNodeIndex = -1;
    osg::Vec3f FSplineTangentLast{0, 0, 0};
    double FTravelledTime = 0;
};

// The ordered path list of one behaviour.
class TekGLMovementPaths
{
public:
    explicit TekGLMovementPaths(TekGLMovement *AOwner) : FOwner(AOwner) {}
    TekGLMovementPaths(const TekGLMovementPaths &) = delete;
    TekGLMovementPaths &operator=(const TekGLMovementPaths &) = delete;

    TekGLMovement *Owner() const { return FOwner; }
    int Count() const { return int(FItems.size()); }
    TekGLMovementPath *Items(int AIndex) const;
    TekGLMovementPath *Add();
    // Takes the path out of the list and frees it (EGLSceneError out of bounds).
    void Delete(int AIndex);
    void Clear();
    TekGLMovementPath *FindItemID(int AID) const;
    int IndexOf(const TekGLMovementPath *APath) const;

private:
    TekGLMovement *FOwner;
    std::vector<std::unique_ptr<TekGLMovementPath>> FItems;
    int FNextID = 0;
};

// The movement behaviour: paths travelled one after the other.
class TekGLMovement : public TGLBehaviour
{
public:
    using TNotifyEvent = std::function<void(TekGLMovement *Sender)>;
    using TekPathTravelStartEvent = std::function<void(TekGLMovement *Sender, TekGLMovementPath *Path)>;
    using TekPathTravelStopEvent = std::function<void(TekGLMovement *Sender, TekGLMovementPath *Path, bool &Looped)>;

    TekGLMovement();
    ~TekGLMovement() override;

    QString FriendlyName() const override { return QStringLiteral("Movement controls"); }
    QString FriendlyDescription() const override { return QStringLiteral("Object movement path controls"); }
    bool UniqueItem() const override { return true; }

    TekGLMovementPaths *Paths() const { return FPaths.get(); }
    int PathCount() const { return FPaths->Count(); }
    bool AutoStartNextPath() const { return FAutoStartNextPath; }
    void SetAutoStartNextPath(bool AValue) { FAutoStartNextPath = AValue; }
    int ActivePathIndex() const { return FActivePathIndex; }
    void SetActivePathIndex(int AValue);
    TekGLMovementPath *ActivePath() const;
    void SetActivePath(TekGLMovementPath *APath);
    bool MoveXYOnly() const { return FMoveXYOnly; }
    void SetMoveXYOnly(bool AValue) { FMoveXYOnly = AValue; }
    double StartTime() const { return FStartTime; }
    void SetStartTime(double AValue) { FStartTime = AValue; }
    // Whoever set the behaviour up and handles its notices (not owned; only
    // compared), so that it can tell its own behaviour from one put in its
    // place by someone else.
    const void *Controller() const { return FController; }
    void SetController(const void *AValue) { FController = AValue; }

    TNotifyEvent OnAllPathTravelledOver;
    TekPathTravelStartEvent OnPathTravelStart;
    TekPathTravelStopEvent OnPathTravelStop;
    TNotifyEvent OnAfterProgress;

    TekGLMovementPath *AddPath();
    TekGLMovementPath *AddPath(const TGLBaseSceneObject *AObject);
    TekGLMovementPath *AddPath(const TekGLMovementPath *APath);
    // Returns the new active path; nil for an invalid index.
    TekGLMovementPath *DeletePath(int AIndex);
    TekGLMovementPath *DeletePath(TekGLMovementPath *APath);
    TekGLMovementPath *DeletePath();
    void ClearPaths();
    int NextPath();
    int PrevPath();
    int FirstPath();
    int LastPath();
    // Copies every path and AutoStartNextPath.
    void Assign(const TekGLMovement *ASource);

    // Starts the active path; aStartTime > 0 skips that many seconds of it.
    void StartPathTravel(double AStartTime = 0);
    void StopPathTravel();
    // Goes on with the active path from its travelled time.
    void ResumePathTravel();

    void DoProgress(const TGLProgressTimes &progressTime) override;

    // The cadencer whose clock the starts read: the owner's scene's, else the
    // program's (held by the application-wide object); nil when there is none.
    TGLCadencer *Cadencer() const;

private:
    friend class TekGLMovementPaths;
    void ConnectPath(TekGLMovementPath *APath);
    void PathTravelStart(TekGLMovementPath *APath);
    void PathTravelStop(TekGLMovementPath *APath);
    double ReadCadencerTime() const;

    std::unique_ptr<TekGLMovementPaths> FPaths;
    bool FAutoStartNextPath = true;
    int FActivePathIndex = -1;
    bool FMoveXYOnly = false;
    double FStartTime = 0;
    const void *FController = nullptr;
};
