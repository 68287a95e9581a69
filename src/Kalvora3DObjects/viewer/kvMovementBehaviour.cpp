/*
 * Moves a scene object along paths of nodes by evaluating cubic splines against a clock. On each
 * progress step DoProgress hands the new time to the active path, whose CalculateState turns it
 * into a spline parameter and an interpolated current node, and the node's position is then
 * written to the object. Splines exist only between the start and the stop of a travel, so
 * TravelPath must have started before CalculateState has any effect. Stop notices run from the
 * path up to the movement, which then loops, goes on to the next path or reports the end. Node
 * edits run the other way, through their collection to the path, which redraws its optional line.
 */
#include "kvMovementBehaviour.h"

#include "kvKalvoraGlobal.h"
#include "scene/kvGLCadencer.h"
#include "scene/kvGLLines.h"

#include <algorithm>
#include <cmath>

// ---------------------------------------------------------------------------
// TekCubicSpline

void TekCubicSpline::Clear()
{
    FCount = 0;
    FCoef.clear();
    FScratch.clear();
}

// Takes ACount points packed as x, y, z and stores four polynomial coefficients per segment and
// coordinate, at index (segment * 3 + coordinate) * 4. Parameter t counts nodes, so the curve
// passes through point i at t = i whatever the distance between points. Two points give a straight
// line: for 0 and 10 both slopes become 10 and the higher coefficients 0.
void TekCubicSpline::Fit(const double *AXYZ, int ACount)
{
    FCount = std::max(ACount, 0);
    if (FCount == 0) {
        FCoef.clear();
        return;
    }
    const int n = FCount;
    const int segs = std::max(n - 1, 1);
    FCoef.assign(std::size_t(segs) * 3 * 4, 0.0);
    // A single point becomes one constant segment, since the other coefficients stay 0. It has to
    // leave here because the end equations below read a second point.
    if (n == 1) {
        for (int k = 0; k < 3; ++k)
            FCoef[std::size_t(k) * 4] = AXYZ[k];
        return;
    }
    // Slopes D of the natural spline: a tridiagonal system per coordinate
    // (2 1 / 1 4 1 / ... / 1 2), solved with the Thomas algorithm.
    FScratch.resize(std::size_t(n) * 3);
    double *cp = FScratch.data();
    double *rp = cp + n;
    double *D = rp + n;
    for (int k = 0; k < 3; ++k) {
        auto y = [&](int i) { return AXYZ[std::size_t(i) * 3 + std::size_t(k)]; };
        for (int i = 0; i < n; ++i) {
            double sub = i > 0 ? 1.0 : 0.0;
            double diag = (i == 0 || i == n - 1) ? 2.0 : 4.0;
            double sup = i < n - 1 ? 1.0 : 0.0;
            double rhs;
            if (i == 0)
                rhs = 3.0 * (y(1) - y(0));
            else if (i == n - 1)
                rhs = 3.0 * (y(n - 1) - y(n - 2));
            else
                rhs = 3.0 * (y(i + 1) - y(i - 1));
            // Forward sweep: each row is reduced with the row before it, so rows must go in
            // ascending order. For the values 0, 1, 0 the right sides are 3, 0, -3 and the reduced
            // ones 1.5, -0.43, -1.5.
            if (i == 0) {
                cp[0] = sup / diag;
                rp[0] = rhs / diag;
            } else {
                const double m = diag - sub * cp[i - 1];
                cp[i] = sup / m;
                rp[i] = (rhs - sub * rp[i - 1]) / m;
            }
        }
        // Back substitution from the last row, which has no successor. The same example gives the
        // slopes 1.5, 0, -1.5.
        D[n - 1] = rp[n - 1];
        for (int i = n - 2; i >= 0; --i)
            D[i] = rp[i] - cp[i] * D[i + 1];
        for (int i = 0; i < n - 1; ++i) {
            const double y0 = y(i), y1 = y(i + 1);
            // Coefficients of c0 + c1*u + c2*u^2 + c3*u^3 with u from 0 to 1, chosen to meet both
            // end values and both end slopes. The first segment of the example gets 0, 1.5, 0,
            // -0.5, which sums to the end value 1 at u = 1.
            double *c = &FCoef[(std::size_t(i) * 3 + std::size_t(k)) * 4];
            c[0] = y0;
            c[1] = D[i];
            c[2] = 3.0 * (y1 - y0) - 2.0 * D[i] - D[i + 1];
            c[3] = 2.0 * (y0 - y1) + D[i] + D[i + 1];
        }
    }
}

// Splits t into a segment index and the local parameter u. With 4 points there are 3 segments: t =
// 1.25 gives segment 1 and u = 0.25, and t = 3 gives segment 2 and u = 1. A t outside the range
// keeps the first or last segment and lets u leave 0..1, so the curve is extrapolated, not
// clamped.
int TekCubicSpline::Segment(double t, double &u) const
{
    const int segs = std::max(FCount - 1, 1);
    int i = 0;
    if (t >= 1.0) // also false for NaN
        i = t >= double(segs) ? segs - 1 : int(std::floor(t));
    i = std::clamp(i, 0, segs - 1);
    u = t - double(i);
    return i;
}

osg::Vec3d TekCubicSpline::SplineVector(double t) const
{
    if (FCount == 0)
        return {0, 0, 0};
    double u;
    const int i = Segment(t, u);
    osg::Vec3d r;
    for (int k = 0; k < 3; ++k) {
        const double *c = &FCoef[(std::size_t(i) * 3 + std::size_t(k)) * 4];
        r[k] = c[0] + u * (c[1] + u * (c[2] + u * c[3]));
    }
    return r;
}

// The derivative with respect to t, so it is a change per node interval and not per second; its
// direction is the heading, its length is no speed.
osg::Vec3d TekCubicSpline::SplineSlopeVector(double t) const
{
    if (FCount == 0)
        return {0, 0, 0};
    double u;
    const int i = Segment(t, u);
    osg::Vec3d r;
    for (int k = 0; k < 3; ++k) {
        const double *c = &FCoef[(std::size_t(i) * 3 + std::size_t(k)) * 4];
        r[k] = c[1] + u * (2.0 * c[2] + 3.0 * u * c[3]);
    }
    return r;
}

// ---------------------------------------------------------------------------
// TekGLPathNode

TekGLPathNode::TekGLPathNode(TekGLPathNodes *ACollection) : FCollection(ACollection) {}

// Gives -1 for a node without a collection, such as the path's interpolated current node.
int TekGLPathNode::Index() const
{
    return FCollection ? FCollection->IndexOf(this) : -1;
}

void TekGLPathNode::SetIndex(int AIndex)
{
    if (FCollection)
        FCollection->Move(Index(), AIndex);
}

// Reached from the position, rotation and scale setters, so each such call redraws a shown line.
// Setting three coordinates one by one redraws three times; SetPositionAsVector does it once.
void TekGLPathNode::Changed()
{
    if (FCollection)
        FCollection->NotifyChange();
}

void TekGLPathNode::SetX(float AValue)
{
    FPosition.x() = AValue;
    Changed();
}

void TekGLPathNode::SetY(float AValue)
{
    FPosition.y() = AValue;
    Changed();
}

void TekGLPathNode::SetZ(float AValue)
{
    FPosition.z() = AValue;
    Changed();
}

void TekGLPathNode::SetPitchAngle(float AValue)
{
    FRotation.x() = AValue;
    Changed();
}

void TekGLPathNode::SetTurnAngle(float AValue)
{
    FRotation.y() = AValue;
    Changed();
}

void TekGLPathNode::SetRollAngle(float AValue)
{
    FRotation.z() = AValue;
    Changed();
}

void TekGLPathNode::SetScaleX(float AValue)
{
    FScale.x() = AValue;
    Changed();
}

void TekGLPathNode::SetScaleY(float AValue)
{
    FScale.y() = AValue;
    Changed();
}

void TekGLPathNode::SetScaleZ(float AValue)
{
    FScale.z() = AValue;
    Changed();
}

void TekGLPathNode::SetPositionAsVector(const osg::Vec4f &AValue)
{
    FPosition = AValue;
    Changed();
}

void TekGLPathNode::SetRotationAsVector(const osg::Vec4f &AValue)
{
    FRotation = AValue;
    Changed();
}

void TekGLPathNode::SetScaleAsVector(const osg::Vec4f &AValue)
{
    FScale = AValue;
    Changed();
}

// Copies the state and the speed; the ID and the collection stay the node's own.
void TekGLPathNode::Assign(const TekGLPathNode *ASource)
{
    if (!ASource || ASource == this)
        return;
    FPosition = ASource->FPosition;
    FRotation = ASource->FRotation;
    FScale = ASource->FScale;
    FSpeed = ASource->FSpeed;
    Changed();
}

// Takes over position, scale and rotation, narrowed to float with a fourth component of 1. The
// speed is left as it was.
void TekGLPathNode::InitializeByObject(const TGLBaseSceneObject *AObject)
{
    if (!AObject)
        return;
    const osg::Vec3d p = AObject->Position();
    const osg::Vec3d s = AObject->Scale();
    const osg::Vec3d r = AObject->Rotation();
    FPosition.set(float(p.x()), float(p.y()), float(p.z()), 1.0f);
    FScale.set(float(s.x()), float(s.y()), float(s.z()), 1.0f);
    FRotation.set(float(r.x()), float(r.y()), float(r.z()), 1.0f);
    Changed();
}

// Exact float comparison, without tolerance; the speed is not compared.
bool TekGLPathNode::EqualNode(const TekGLPathNode *ANode) const
{
    return ANode && FPosition == ANode->FPosition && FRotation == ANode->FRotation && FScale == ANode->FScale;
}

// ---------------------------------------------------------------------------
// TekGLPathNodes

TekGLPathNode *TekGLPathNodes::Items(int AIndex) const
{
    if (AIndex < 0 || AIndex >= Count())
        throw EGLSceneError("List index out of bounds (" + std::to_string(AIndex) + ")");
    return FItems[std::size_t(AIndex)].get();
}

TekGLPathNode *TekGLPathNodes::Add()
{
    return Insert(Count());
}

// AIndex may equal Count, which appends. The collection owns the node, and the returned pointer
// survives later inserts because the list holds pointers. IDs keep counting up, also after Clear,
// so FindItemID does not meet a reused ID.
TekGLPathNode *TekGLPathNodes::Insert(int AIndex)
{
    if (AIndex < 0 || AIndex > Count())
        throw EGLSceneError("List index out of bounds (" + std::to_string(AIndex) + ")");
    auto node = std::make_unique<TekGLPathNode>(this);
    node->FID = FNextID++;
    TekGLPathNode *r = node.get();
    FItems.insert(FItems.begin() + AIndex, std::move(node));
    NotifyChange();
    return r;
}

void TekGLPathNodes::Delete(int AIndex)
{
    if (AIndex < 0 || AIndex >= Count())
        throw EGLSceneError("List index out of bounds (" + std::to_string(AIndex) + ")");
    FItems.erase(FItems.begin() + AIndex);
    NotifyChange();
}

void TekGLPathNodes::Clear()
{
    FItems.clear();
    NotifyChange();
}

TekGLPathNode *TekGLPathNodes::FindItemID(int AID) const
{
    for (const auto &n : FItems)
        if (n->FID == AID)
            return n.get();
    return nullptr;
}

int TekGLPathNodes::IndexOf(const TekGLPathNode *ANode) const
{
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == ANode)
            return int(i);
    return -1;
}

// Afterwards the node stands at index ATo: in A, B, C moving 0 to 2 gives B, C, A. An AFrom out of
// range is ignored, which covers the -1 that IndexOf returns for an unknown node; ATo is clamped.
void TekGLPathNodes::Move(int AFrom, int ATo)
{
    if (AFrom < 0 || AFrom >= Count())
        return;
    ATo = std::clamp(ATo, 0, Count() - 1);
    if (AFrom == ATo)
        return;
    auto node = std::move(FItems[std::size_t(AFrom)]);
    FItems.erase(FItems.begin() + AFrom);
    // Since the erase has shortened the list by one, the largest clamped ATo is now its end and
    // still a valid insert position.
    FItems.insert(FItems.begin() + ATo, std::move(node));
    NotifyChange();
}

void TekGLPathNodes::NotifyChange()
{
    if (FOwner)
        FOwner->UpdatePathLine();
}

// ---------------------------------------------------------------------------
// The shown line of a path: the path forgets it when someone else frees it.

class TekGLPathLineGuard : public TComponent
{
public:
    explicit TekGLPathLineGuard(TekGLMovementPath *APath) : FPath(APath) {}
    ~TekGLPathLineGuard() override
    {
        BeginDestroy();
        FreeLine();
    }
    TGLLines *Line() const { return FLine; }
    // Takes ownership of ALine and deletes the line held before. The free notification tells this
    // object when the scene or other code deletes the line first.
    void SetLine(TGLLines *ALine)
    {
        FreeLine();
        FLine = ALine;
        if (FLine)
            FreeNotification(FLine);
    }
    void FreeLine()
    {
        if (!FLine)
            return;
        TGLLines *line = FLine;
        // The pointer is cleared and the notification removed before the delete, so that
        // Notification does not take our own delete for a foreign one and switch off the path's
        // FShowPath.
        FLine = nullptr;
        RemoveFreeNotification(line);
        delete line;
    }

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override
    {
        // Only a delete from elsewhere gets here with a matching pointer. Forgetting the line
        // prevents a second delete, and LineFreed resets the flag so that a later
        // SetShowPath(true) builds a new line.
        if (Operation == TOperation::opRemove && AComponent == FLine) {
            FLine = nullptr;
            FPath->LineFreed();
        }
        TComponent::Notification(AComponent, Operation);
    }

private:
    TekGLMovementPath *FPath;
    TGLLines *FLine = nullptr;
};

// ---------------------------------------------------------------------------
// TekGLMovementPath

TekGLMovementPath::TekGLMovementPath(TekGLMovementPaths *ACollection)
    : FCollection(ACollection),
      FNodes(std::make_unique<TekGLPathNodes>(this)),
      FLineGuard(std::make_unique<TekGLPathLineGuard>(this))
{
}

TekGLMovementPath::~TekGLMovementPath()
{
    // No notices while going.
    OnTravelStart = nullptr;
    OnTravelStop = nullptr;
    // Deletes the shown line as well, even though it hangs in the scene's object tree.
    FLineGuard.reset();
    FNodes.reset();
}

TekGLMovement *TekGLMovementPath::Movement() const
{
    return FCollection ? FCollection->Owner() : nullptr;
}

int TekGLMovementPath::Index() const
{
    return FCollection ? FCollection->IndexOf(this) : -1;
}

TGLLines *TekGLMovementPath::PathLine() const
{
    return FLineGuard ? FLineGuard->Line() : nullptr;
}

void TekGLMovementPath::LineFreed()
{
    FShowPath = false;
}

// Builds or frees the line on a change of the flag. Without a scene the line is still created and
// kept by the guard, just not attached to anything.
void TekGLMovementPath::SetShowPath(bool AValue)
{
    if (FShowPath == AValue)
        return;
    FShowPath = AValue;
    if (AValue) {
        auto *line = new TGLLines(nullptr);
        line->SetNodesAspect(TGLLineNodesAspect::lnaAxes);
        TekGLMovement *m = Movement();
        TGLBaseSceneObject *obj = m ? m->OwnerBaseSceneObject() : nullptr;
        TGLScene *scene = obj ? obj->Scene() : nullptr;
        // The line goes under the scene's objects and not under the moved object, whose motion
        // would otherwise carry it along.
        if (scene && scene->Objects())
            scene->Objects()->AddChild(line);
        // The guard must hold the line before UpdatePathLine, which fetches it from there.
        FLineGuard->SetLine(line);
        UpdatePathLine();
    } else {
        FLineGuard->FreeLine();
    }
}

void TekGLMovementPath::SetPathSplineMode(TGLLineSplineMode AValue)
{
    if (FPathSplineMode == AValue)
        return;
    FPathSplineMode = AValue;
    UpdatePathLine();
}

void TekGLMovementPath::UpdatePathLine()
{
    if (!FShowPath || !FNodes)
        return;
    TGLLines *line = PathLine();
    if (!line)
        return;
    line->ClearNodes();
    const int n = NodeCount();
    // Two nodes or fewer give a straight line anyway, so the curve is sampled from three nodes on.
    if (FPathSplineMode == TGLLineSplineMode::lsmCubicSpline && n > 2) {
        // The line draws straight segments: sample the curve.
        std::vector<double> xyz(std::size_t(n) * 3);
        for (int i = 0; i < n; ++i) {
            const TekGLPathNode *node = FNodes->Items(i);
            xyz[std::size_t(i) * 3] = node->X();
            xyz[std::size_t(i) * 3 + 1] = node->Y();
            xyz[std::size_t(i) * 3 + 2] = node->Z();
        }
        TekCubicSpline spline;
        spline.Fit(xyz.data(), n);
        constexpr int kDivisions = 10;
        // Each segment gives ten points and leaves out its end, which is the start of the next
        // one; the last node is added after the loop. Four nodes thus make 3 * 10 + 1 = 31 points.
        for (int i = 0; i < n - 1; ++i)
            for (int d = 0; d < kDivisions; ++d)
                line->AddNode(spline.SplineVector(i + double(d) / kDivisions));
        line->AddNode(spline.SplineVector(n - 1));
    } else {
        for (int i = 0; i < n; ++i) {
            const TekGLPathNode *node = FNodes->Items(i);
            line->AddNode(node->X(), node->Y(), node->Z());
        }
    }
}

// The current node is a separate copy without a collection, so the travel can write to it without
// changing the path's nodes or redrawing the line. An index out of range throws.
void TekGLMovementPath::CopyToCurrentNode(int AIndex)
{
    if (!FCurrentNode)
        FCurrentNode = std::make_unique<TekGLPathNode>();
    FCurrentNode->Assign(FNodes->Items(AIndex));
}

// Ignored during a travel, when CalculateState owns the index and the current node. An empty path
// always ends up at -1.
void TekGLMovementPath::SetCurrentNodeIndex(int AValue)
{
    if (NodeCount() == 0) {
        FCurrentNodeIndex = -1;
        return;
    }
    if (FInTravel || AValue < 0 || AValue >= NodeCount())
        return;
    FCurrentNodeIndex = AValue;
    CopyToCurrentNode(AValue);
}

// A new node starts as a copy of the last one, speed included, unless ANode supplies the values.
// The path owns the returned node.
TekGLPathNode *TekGLMovementPath::AddNode(const TekGLPathNode *ANode)
{
    TekGLPathNode *node = FNodes->Add();
    // The new node is already counted, so its predecessor is at NodeCount() - 2.
    if (NodeCount() > 1)
        node->Assign(FNodes->Items(NodeCount() - 2));
    if (ANode)
        node->Assign(ANode);
    return node;
}

// Refused with nullptr during a travel, because the fitted splines and the current index rely on
// the node order. The node copies its predecessor; at index 0 it keeps the defaults.
TekGLPathNode *TekGLMovementPath::InsertNode(int AIndex)
{
    if (FInTravel)
        return nullptr;
    TekGLPathNode *node = FNodes->Insert(AIndex);
    if (AIndex > 0)
        node->Assign(FNodes->Items(AIndex - 1));
    UpdatePathLine();
    return node;
}

TekGLPathNode *TekGLMovementPath::InsertNode(const TekGLPathNode *ANode, int AIndex)
{
    if (FInTravel)
        return nullptr;
    if (ANode)
        return InsertNode(AIndex);
    return FNodes->Add();
}

TekGLPathNode *TekGLMovementPath::AddNodeFromObject(const TGLBaseSceneObject *AObject)
{
    if (FInTravel || !AObject)
        return nullptr;
    TekGLPathNode *node = AddNode();
    node->InitializeByObject(AObject);
    return node;
}

TekGLPathNode *TekGLMovementPath::InsertNodeFromObject(const TGLBaseSceneObject *AObject, int AIndex)
{
    if (FInTravel || !AObject)
        return nullptr;
    TekGLPathNode *node = InsertNode(AIndex);
    if (node)
        node->InitializeByObject(AObject);
    return node;
}

// Returns the new current node, or nullptr when the path is travelling, had no current node or is
// now empty. Otherwise the index goes to the node that moved into the gap, or to the new last one:
// deleting index 2 of three nodes makes index 1 current.
TekGLPathNode *TekGLMovementPath::DeleteNode(int AIndex)
{
    if (FInTravel)
        return nullptr;
    FNodes->Delete(AIndex); // redraws the line
    if (FCurrentNodeIndex == -1)
        return nullptr;
    const int n = NodeCount();
    if (n == 0) {
        FCurrentNodeIndex = -1;
        return nullptr;
    }
    FCurrentNodeIndex = std::min(AIndex, n - 1);
    return FNodes->Items(FCurrentNodeIndex);
}

TekGLPathNode *TekGLMovementPath::DeleteNode(TekGLPathNode *ANode)
{
    const int i = FNodes->IndexOf(ANode);
    if (i < 0)
        return nullptr;
    return DeleteNode(i);
}

void TekGLMovementPath::ClearNodes()
{
    // The stop must come before the nodes go, since TravelPath does nothing on an empty path and
    // would then skip the stop notice.
    TravelPath(false);
    FNodes->Clear();
    // A stop handler may have started the path again: without nodes it cannot travel.
    FInTravel = false;
    ClearSplines();
    FCurrentNode.reset();
    FCurrentNodeIndex = -1;
    UpdatePathLine();
}

int TekGLMovementPath::PrevNode()
{
    const int n = NodeCount();
    if (n == 0)
        return FCurrentNodeIndex;
    // Clamping also settles the state without a current node: from -1 both PrevNode and NextNode
    // lead to index 0.
    FCurrentNodeIndex = std::clamp(FCurrentNodeIndex - 1, 0, n - 1);
    // During a travel the current node holds the interpolated state, which a copy of a path node
    // would overwrite.
    if (!FInTravel)
        CopyToCurrentNode(FCurrentNodeIndex);
    return FCurrentNodeIndex;
}

int TekGLMovementPath::NextNode()
{
    const int n = NodeCount();
    if (n == 0)
        return FCurrentNodeIndex;
    FCurrentNodeIndex = std::clamp(FCurrentNodeIndex + 1, 0, n - 1);
    if (!FInTravel)
        CopyToCurrentNode(FCurrentNodeIndex);
    return FCurrentNodeIndex;
}

// Replaces the nodes, which ends a running travel first. An empty source leaves start time and
// looping untouched; the spline mode and the shown line are not taken over.
void TekGLMovementPath::Assign(const TekGLMovementPath *ASource)
{
    if (!ASource || ASource == this)
        return;
    ClearNodes();
    for (int i = 0; i < ASource->NodeCount(); ++i)
        AddNode(ASource->FNodes->Items(i));
    if (ASource->NodeCount() > 0) {
        FStartTime = ASource->FStartTime;
        FLooped = ASource->FLooped;
    }
}

float TekGLMovementPath::NodeDistance(const TekGLPathNode *ANode1, const TekGLPathNode *ANode2) const
{
    const osg::Vec3f a(ANode1->X(), ANode1->Y(), ANode1->Z());
    const osg::Vec3f b(ANode2->X(), ANode2->Y(), ANode2->Z());
    return (a - b).length();
}

// A leg's time is its length divided by a speed, so a speed near 0 would give an endless leg. A
// travel needs at least one leg, hence two nodes.
bool TekGLMovementPath::CanTravel() const
{
    if (NodeCount() < 2)
        return false;
    for (int i = 0; i < NodeCount(); ++i)
        if (std::abs(FNodes->Items(i)->Speed()) < 0.01f)
            return false;
    return true;
}

// Position, rotation and scale get a spline each over the same node numbering, so one t addresses
// all three. The fit is done when a travel starts; a node changed later bends the curve only from
// the next start.
void TekGLMovementPath::FitSplines()
{
    const int n = NodeCount();
    std::vector<double> pos(std::size_t(n) * 3), rot(std::size_t(n) * 3), scl(std::size_t(n) * 3);
    for (int i = 0; i < n; ++i) {
        const TekGLPathNode *node = FNodes->Items(i);
        const osg::Vec4f p = node->PositionAsVector(), r = node->RotationAsVector(), s = node->ScaleAsVector();
        for (int k = 0; k < 3; ++k) {
            pos[std::size_t(i) * 3 + std::size_t(k)] = p[k];
            rot[std::size_t(i) * 3 + std::size_t(k)] = r[k];
            scl[std::size_t(i) * 3 + std::size_t(k)] = s[k];
        }
    }
    FMotionSpline.Fit(pos.data(), n);
    FRotationSpline.Fit(rot.data(), n);
    FScaleSpline.Fit(scl.data(), n);
    FSplinesFitted = true;
}

void TekGLMovementPath::ClearSplines()
{
    FMotionSpline.Clear();
    FRotationSpline.Clear();
    FScaleSpline.Clear();
    FSplinesFitted = false;
}

// Starts or stops the travel. Nothing happens, and no notice is sent, when the state is already
// the wanted one, the path is empty or a start fails CanTravel.
void TekGLMovementPath::TravelPath(bool AStart)
{
    if (AStart == FInTravel || NodeCount() == 0)
        return;
    if (AStart && !CanTravel())
        return;
    // Set before the notices, so that a stop handler can start the path again or make another path
    // active.
    FInTravel = AStart;
    if (!AStart) {
        // Cleared before the handler runs: a looped path is restarted from inside OnTravelStop,
        // and clearing afterwards would remove the splines just fitted for the new travel.
        ClearSplines();
        if (OnTravelStop)
            OnTravelStop(this);
        return;
    }
    FitSplines();
    FCurrentNode = std::make_unique<TekGLPathNode>();
    FCurrentNode->Assign(FNodes->Items(0));
    // No leg has been entered yet; the first CalculateState sets the index.
    FCurrentNodeIndex = -1;
    double estimate = 0;
    // The estimate uses the speed at each leg's first node, while CalculateState uses the mean of
    // both ends. For 100 units between speeds 10 and 30 the estimate is 10 seconds and the travel
    // takes 5.
    for (int i = 1; i < NodeCount(); ++i)
        estimate += NodeDistance(FNodes->Items(i - 1), FNodes->Items(i)) / FNodes->Items(i - 1)->Speed();
    FEstimateTime = estimate;
    if (OnTravelStart)
        OnTravelStart(this);
}

// AStartTime is a time on the clock passed to CalculateState, not a duration. 0 means that the
// travel begins at the time of the first CalculateState.
void TekGLMovementPath::TravelPath(bool AStart, double AStartTime)
{
    if (AStart == FInTravel)
        return;
    FStartTime = AStartTime;
    TravelPath(AStart);
}

// Writes the fields directly and leaves the speed alone, so the current node keeps the speed
// copied at the start.
void TekGLMovementPath::SetNodeState(TekGLPathNode *ANode, double t) const
{
    const osg::Vec3d p = FMotionSpline.SplineVector(t);
    const osg::Vec3d r = FRotationSpline.SplineVector(t);
    const osg::Vec3d s = FScaleSpline.SplineVector(t);
    ANode->FPosition.set(float(p.x()), float(p.y()), float(p.z()), 1.0f);
    ANode->FRotation.set(float(r.x()), float(r.y()), float(r.z()), 1.0f);
    ANode->FScale.set(float(s.x()), float(s.y()), float(s.z()), 1.0f);
}

// Finds the leg for the time by adding up leg times from the start, then evaluates the splines
// there. With legs of 2 and 4 seconds, a start at 10 and a current time of 13, the first leg ends
// at 12, so t = (13 - 12) / 4 + 1 = 1.25 and the node index is 1. Does nothing unless splines are
// fitted.
void TekGLMovementPath::CalculateState(double ACurrentTime)
{
    const int n = NodeCount();
    if (n == 0 || !FSplinesFitted)
        return;
    if (!FCurrentNode)
        FCurrentNode = std::make_unique<TekGLPathNode>();
    // 0 stands for a start time not yet set; one in the future is pulled back to now, which keeps
    // the travelled time from going negative.
    if (FStartTime == 0 || FStartTime > ACurrentTime)
        FStartTime = ACurrentTime;
    double legStart = FStartTime;
    int found = -1;
    for (int i = 1; i < n; ++i) {
        const TekGLPathNode *prev = FNodes->Items(i - 1);
        const TekGLPathNode *node = FNodes->Items(i);
        // A leg is timed by the straight distance between its nodes, not by the length of the
        // curve, at the mean of both speeds.
        const double legTime = double(NodeDistance(node, prev)) / ((double(prev->Speed()) + node->Speed()) / 2.0);
        if (ACurrentTime <= legStart + legTime) {
            double t = (ACurrentTime - legStart) / legTime + (i - 1);
            // A zero-length leg reached at its very start: take its end.
            if (std::isnan(t))
                t = i;
            SetNodeState(FCurrentNode.get(), t);
            const osg::Vec3d slope = FMotionSpline.SplineSlopeVector(t);
            FSplineTangentLast.set(float(slope.x()), float(slope.y()), float(slope.z()));
            found = i - 1;
            break;
        }
        legStart += legTime;
    }
    // Stored before the travel can end, because ResumePathTravel uses it to work out a new start
    // time.
    FTravelledTime = ACurrentTime - FStartTime;
    if (found >= 0) {
        FCurrentNodeIndex = found;
        return;
    }
    // Past the last leg: the last node, and the travel ends.
    SetNodeState(FCurrentNode.get(), n - 1);
    FCurrentNodeIndex = n - 1;
    // Kept last because the stop handlers run inside this call and may restart or free the path.
    // With a restart the current node is again a copy of node 0 on return.
    TravelPath(false);
}

// Fits a temporary spline to the present nodes, so it works without a travel and leaves the
// travel's splines alone. One node gives a zero vector.
osg::Vec3f TekGLMovementPath::SplineTangentStart() const
{
    const int n = NodeCount();
    if (n == 0)
        return {0, 0, 0};
    std::vector<double> pos(std::size_t(n) * 3);
    for (int i = 0; i < n; ++i) {
        const TekGLPathNode *node = FNodes->Items(i);
        pos[std::size_t(i) * 3] = node->X();
        pos[std::size_t(i) * 3 + 1] = node->Y();
        pos[std::size_t(i) * 3 + 2] = node->Z();
    }
    TekCubicSpline spline;
    spline.Fit(pos.data(), n);
    const osg::Vec3d s = spline.SplineSlopeVector(0);
    return osg::Vec3f(float(s.x()), float(s.y()), float(s.z()));
}

// ---------------------------------------------------------------------------
// TekGLMovementPaths

TekGLMovementPath *TekGLMovementPaths::Items(int AIndex) const
{
    if (AIndex < 0 || AIndex >= Count())
        throw EGLSceneError("List index out of bounds (" + std::to_string(AIndex) + ")");
    return FItems[std::size_t(AIndex)].get();
}

// The path is not yet connected to the movement's notices; TekGLMovement::AddPath does that.
TekGLMovementPath *TekGLMovementPaths::Add()
{
    auto path = std::make_unique<TekGLMovementPath>(this);
    path->FID = FNextID++;
    FItems.push_back(std::move(path));
    return FItems.back().get();
}

void TekGLMovementPaths::Delete(int AIndex)
{
    if (AIndex < 0 || AIndex >= Count())
        throw EGLSceneError("List index out of bounds (" + std::to_string(AIndex) + ")");
    // The path leaves the list before it is destroyed, so code running during its destruction no
    // longer finds it there.
    std::unique_ptr<TekGLMovementPath> path = std::move(FItems[std::size_t(AIndex)]);
    FItems.erase(FItems.begin() + AIndex);
    path.reset();
}

void TekGLMovementPaths::Clear()
{
    while (!FItems.empty())
        Delete(Count() - 1);
}

TekGLMovementPath *TekGLMovementPaths::FindItemID(int AID) const
{
    for (const auto &p : FItems)
        if (p->FID == AID)
            return p.get();
    return nullptr;
}

int TekGLMovementPaths::IndexOf(const TekGLMovementPath *APath) const
{
    for (std::size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i].get() == APath)
            return int(i);
    return -1;
}

// ---------------------------------------------------------------------------
// TekGLMovement

TekGLMovement::TekGLMovement() : FPaths(std::make_unique<TekGLMovementPaths>(this)) {}

TekGLMovement::~TekGLMovement()
{
    OnAllPathTravelledOver = nullptr;
    OnPathTravelStart = nullptr;
    OnPathTravelStop = nullptr;
    OnAfterProgress = nullptr;
    // Paths go without travel notices.
    for (int i = 0; i < FPaths->Count(); ++i) {
        FPaths->Items(i)->OnTravelStart = nullptr;
        FPaths->Items(i)->OnTravelStop = nullptr;
    }
    FPaths->Clear();
}

// Both handlers capture this movement, so a path must not call them after the movement is gone;
// the destructor clears them for that reason.
void TekGLMovement::ConnectPath(TekGLMovementPath *APath)
{
    APath->OnTravelStart = [this](TekGLMovementPath *p) { PathTravelStart(p); };
    APath->OnTravelStop = [this](TekGLMovementPath *p) { PathTravelStop(p); };
}

TekGLMovementPath *TekGLMovement::AddPath()
{
    TekGLMovementPath *path = FPaths->Add();
    ConnectPath(path);
    return path;
}

// The object's present state becomes the first node. A null object gives a path without nodes.
TekGLMovementPath *TekGLMovement::AddPath(const TGLBaseSceneObject *AObject)
{
    TekGLMovementPath *path = AddPath();
    path->AddNodeFromObject(AObject);
    return path;
}

TekGLMovementPath *TekGLMovement::AddPath(const TekGLMovementPath *APath)
{
    TekGLMovementPath *path = AddPath();
    if (APath)
        path->Assign(APath);
    return path;
}

// An index out of range is ignored, so an unknown path or a missing active one, both -1, can be
// passed on here. If a path was active, the one that moved into the gap or the new last one
// becomes active.
TekGLMovementPath *TekGLMovement::DeletePath(int AIndex)
{
    if (AIndex < 0 || AIndex >= PathCount())
        return nullptr;
    FPaths->Delete(AIndex);
    if (FActivePathIndex != -1) {
        const int n = PathCount();
        FActivePathIndex = n == 0 ? -1 : std::min(AIndex, n - 1);
    }
    return ActivePath();
}

TekGLMovementPath *TekGLMovement::DeletePath(TekGLMovementPath *APath)
{
    return DeletePath(FPaths->IndexOf(APath));
}

TekGLMovementPath *TekGLMovement::DeletePath()
{
    return DeletePath(FActivePathIndex);
}

void TekGLMovement::ClearPaths()
{
    FPaths->Clear();
    FActivePathIndex = -1;
}

// Refused while the active path travels. A negative value means no active path, and one past the
// end changes nothing, so NextPath stays on the last path.
void TekGLMovement::SetActivePathIndex(int AValue)
{
    if (AValue == FActivePathIndex)
        return;
    if (TekGLMovementPath *active = ActivePath(); active && active->InTravel())
        return;
    if (AValue < 0)
        FActivePathIndex = -1;
    else if (AValue < PathCount())
        FActivePathIndex = AValue;
}

TekGLMovementPath *TekGLMovement::ActivePath() const
{
    if (FActivePathIndex < 0 || FActivePathIndex >= PathCount())
        return nullptr;
    return FPaths->Items(FActivePathIndex);
}

// Deselecting first means that a path not in this movement leaves none active. During a travel
// both calls are refused.
void TekGLMovement::SetActivePath(TekGLMovementPath *APath)
{
    SetActivePathIndex(-1);
    SetActivePathIndex(FPaths->IndexOf(APath));
}

int TekGLMovement::NextPath()
{
    SetActivePathIndex(FActivePathIndex + 1);
    return FActivePathIndex;
}

int TekGLMovement::PrevPath()
{
    SetActivePathIndex(FActivePathIndex - 1);
    if (FActivePathIndex == -1 && PathCount() > 0)
        return 0;
    return FActivePathIndex;
}

int TekGLMovement::FirstPath()
{
    if (PathCount() > 0)
        SetActivePathIndex(0);
    return FActivePathIndex;
}

int TekGLMovement::LastPath()
{
    if (PathCount() > 0)
        SetActivePathIndex(PathCount() - 1);
    return FActivePathIndex;
}

void TekGLMovement::Assign(const TekGLMovement *ASource)
{
    if (!ASource || ASource == this)
        return;
    ClearPaths();
    for (int i = 0; i < ASource->PathCount(); ++i)
        AddPath(ASource->FPaths->Items(i));
    FAutoStartNextPath = ASource->FAutoStartNextPath;
}

// The scene's own cadencer comes first, then the global one; nullptr when there is neither.
TGLCadencer *TekGLMovement::Cadencer() const
{
    if (TGLBaseSceneObject *obj = OwnerBaseSceneObject())
        if (TGLScene *scene = obj->Scene())
            if (scene->Cadencer())
                return scene->Cadencer();
    TekKalvoraGlobal *g = KalvoraGlobal();
    return g ? g->Cadencer() : nullptr;
}

double TekGLMovement::ReadCadencerTime() const
{
    TGLCadencer *c = Cadencer();
    return c ? c->UpdateCurrentTime() : 0.0;
}

// AStartTime is the number of seconds of the path to skip. It is reached by dating the start back:
// at clock time 50 with 3 to skip the start is 47, so the first step finds 3 seconds already
// travelled.
void TekGLMovement::StartPathTravel(double AStartTime)
{
    TekGLMovementPath *path = ActivePath();
    if (!path)
        return;
    double pathStart = 0;
    if (AStartTime > 0)
        pathStart = ReadCadencerTime() - AStartTime;
    path->TravelPath(true, pathStart);
}

void TekGLMovement::StopPathTravel()
{
    if (TekGLMovementPath *path = ActivePath())
        path->TravelPath(false);
}

// Dates the start back by the time already travelled: stopped after 4 seconds and resumed at 60,
// the path gets the start 56 and goes on where it was.
void TekGLMovement::ResumePathTravel()
{
    TekGLMovementPath *path = ActivePath();
    if (!path)
        return;
    path->TravelPath(true, ReadCadencerTime() - path->TravelledTime());
}

void TekGLMovement::PathTravelStart(TekGLMovementPath *APath)
{
    if (OnPathTravelStart)
        OnPathTravelStart(this, APath);
}

// Decides what follows a stop, including one made by StopPathTravel. A path that is still looped
// after the handler starts again; otherwise the next path starts if FAutoStartNextPath is set, and
// after the last path OnAllPathTravelledOver is called.
void TekGLMovement::PathTravelStop(TekGLMovementPath *APath)
{
    bool looped = APath->Looped();
    if (OnPathTravelStop) {
        OnPathTravelStop(this, APath, looped);
        // The handler may have freed the path.
        if (FPaths->IndexOf(APath) < 0)
            return;
        APath->SetLooped(looped);
    }
    if (!looped) {
        if (FActivePathIndex == PathCount() - 1) {
            if (OnAllPathTravelledOver)
                OnAllPathTravelledOver(this);
            return;
        }
        if (!FAutoStartNextPath)
            return;
        // Accepted because TravelPath has already marked the stopped path as no longer travelling.
        SetActivePathIndex(FActivePathIndex + 1);
    }
    StartPathTravel(FStartTime);
}

// newTime must come from the same clock as ReadCadencerTime, since start times are worked out from
// that. Of the interpolated state just the position is applied here; rotation and scale stay
// available in the current node.
void TekGLMovement::DoProgress(const TGLProgressTimes &progressTime)
{
    TekGLMovementPath *path = ActivePath();
    if (!path || !path->InTravel())
        return;
    path->CalculateState(progressTime.newTime);
    // The stop handlers may have changed the paths.
    path = ActivePath();
    TGLBaseSceneObject *obj = OwnerBaseSceneObject();
    if (path && path->CurrentNode() && obj) {
        const TekGLPathNode *node = path->CurrentNode();
        // The horizontal plane is scene X and Z, so the object keeps its own Y, its height.
        if (FMoveXYOnly) {
            osg::Vec3d p = obj->Position();
            p.x() = node->X();
            obj->SetPosition(p);
            p.z() = node->Z();
            obj->SetPosition(p);
        } else {
            obj->SetPosition(node->X(), node->Y(), node->Z());
        }
    }
    // Called after the object has its new position, so a handler can read or correct it. It also
    // runs for the step that ends the travel.
    if (OnAfterProgress)
        OnAfterProgress(this);
}
