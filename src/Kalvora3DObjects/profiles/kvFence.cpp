/*
 * Implements a fence: an upright wall over a polyline of nodes, shown as a textured mesh with
 * handles, labels and an outline, and saved through XML and cache files. FFenceNodes is the
 * source; UpdateSegments derives from it the segments, their distances along the fence and the
 * scene children, so code that changes the nodes must call it afterwards. A mouse drag moves the
 * handles, copies them into the nodes and leaves the mesh until the button is released. Loading
 * fills the node list, and AfterLoadObject then builds the geometry from it.
 */
#include "kvFence.h"

#include "kvCacheFile.h"
#include "kvCacheManager.h"
#include "kvCoordUtils.h"
#include "kvFormatSettings.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvDatasetFiles.h"
#include "kvDatasetManager.h"
#include "kvFilerEditor.h"
#include "kvLabels.h"
#include "kvLog.h"
#include "kvMaterialSettings.h"
#include "kvMessages.h"
#include "kvObjectUtils.h"
#include "kvUserQuestion.h"
#include "kvWaitCursor.h"
#include "qmMath.h"
#include "qmXMLUtils.h"
#include "kvSceneUi.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSaveFile>
#include <QTextStream>
#include <QVariant>

#include <osg/CullStack>
#include <osg/MatrixTransform>
#include <osg/NodeCallback>
#include <osg/NodeVisitor>

#include <algorithm>
#include <cmath>
#include <thread>

// ---------------------------------------------------------------- segments

void TekKvFenceSegment::SetBeginEnd(double AX1, double AY1, double AX2, double AY2)
{
    FBeginX = AX1;
    FBeginY = AY1;
    FEndX = AX2;
    FEndY = AY2;
    UpdatePosition();
}

void TekKvFenceSegment::SetBegin(double AX, double AY)
{
    FBeginX = AX;
    FBeginY = AY;
    UpdatePosition();
}

void TekKvFenceSegment::SetEnd(double AX, double AY)
{
    FEndX = AX;
    FEndY = AY;
    UpdatePosition();
}

void TekKvFenceSegment::SetElevation(double ABottom, double ATop)
{
    FBottom = ABottom;
    FTop = ATop;
}

// Sets the values that depend on the segment's place in the fence. AFencePositionBegin is the
// summed length of the segments before it, so a segment of length 50 after 100 of fence covers 100
// to 150. GetPositionAt and GetFencePos calculate with these values, which must therefore match
// the present ends.
void TekKvFenceSegment::UpdateProperties(double AFencePositionBegin)
{
    FLengthSegment = DistanceXY(FBeginX, FBeginY, FEndX, FEndY);
    FBeginOnFence = AFencePositionBegin;
    FEndOnFence = AFencePositionBegin + FLengthSegment;
    FCompasAngleRad = SafeArcTan2(FEndX - FBeginX, FEndY - FBeginY);
}

// Turns a distance along the whole fence into a map position by linear interpolation. For a
// segment from (0, 0) to (30, 40) that begins at 100, position 120 gives t = 0.4 and so (12, 16).
// The end is not a limit: a position past it lies on the extended line.
void TekKvFenceSegment::GetPositionAt(double AFencePosition, double &AEasting, double &ANorthing) const
{
    // Avoids a division by zero where both ends coincide.
    if (FLengthSegment <= 0) {
        AEasting = FBeginX;
        ANorthing = FBeginY;
        return;
    }
    // Positions before the fence count as its start, 0.
    const double t = (std::max(AFencePosition, 0.0) - FBeginOnFence) / FLengthSegment;
    AEasting = FBeginX + t * (FEndX - FBeginX);
    ANorthing = FBeginY + t * (FEndY - FBeginY);
}

// The reverse of GetPositionAt: the point is dropped onto the segment's line, and the distance
// from the begin to the foot is added to FBeginOnFence. AFencePos is written when the result is
// true and left alone otherwise.
bool TekKvFenceSegment::GetFencePos(double AEasting, double ANorthing, double AMaxDist, double &AFencePos) const
{
    // Written as a negation so that a length of NaN is refused as well as zero.
    if (!(FLengthSegment > 0))
        return false;
    TCoordDblXY foot;
    bool onSegment = false;
    double dist = 0;
    ProjectPointOnLine({AEasting, ANorthing}, {FBeginX, FBeginY}, {FEndX, FEndY}, foot, onSegment, dist, 0.5);
    // The distance is compared by its size, so both sides of the line are treated alike.
    if (!onSegment || std::abs(dist) > AMaxDist)
        return false;
    AFencePos = FBeginOnFence + DistanceXY(FBeginX, FBeginY, foot.X, foot.Y);
    return true;
}

// Projects each point onto the segment's line and appends it with its elevation unchanged.
// onSegment is ignored, so points beyond the ends are kept too. AOutCoords is not cleared, and it
// must be a different list from AInCoords: appending to the list being read would keep the loop
// from ending.
void TekKvFenceSegment::ProjectCoords(const TqmCoords &AInCoords, TqmCoords &AOutCoords) const
{
    for (int i = 0; i < AInCoords.Count(); ++i) {
        const TqmCoord *c = AInCoords[i];
        TCoordDblXY foot{c->Easting(), c->Northing()};
        bool onSegment = false;
        double dist = 0;
        ProjectPointOnLine({c->Easting(), c->Northing()}, {FBeginX, FBeginY}, {FEndX, FEndY}, foot, onSegment, dist,
                           0.5);
        AOutCoords.AddNew(foot.X, foot.Y, c->Elevation());
    }
}

// Returns the box around the segment as one polyline of 16 nodes, in coordinates centred on the
// middle of the segment: X along it, Y up and Z across. An invisible box gives an empty list.
std::vector<TCoordXYZ> TekKvFenceSegmentOrtho::BoxLineNodes(double AVerticalScale) const
{
    std::vector<TCoordXYZ> r;
    if (!FBoxVisible)
        return r;
    const double l = FLengthSegment / 2;
    const TCoordDblXY r0{-l, FBoxBuffer}, r1{l, FBoxBuffer}, r2{l, -FBoxBuffer}, r3{-l, -FBoxBuffer};
    const double h = (FTop - FBottom) / 2 * AVerticalScale;
    auto add = [&r](const TCoordDblXY &p, double z) { r.push_back({p.X, z, p.Y}); };
    // The bottom loop, then the top loop, with five nodes each because the first corner is
    // repeated to close it. The step from one loop to the next draws the upright at r0.
    for (double z : {-h, h})
        for (const TCoordDblXY &p : {r0, r1, r2, r3, r0})
            add(p, z);
    // The other three uprights. The steps between them run a second time over edges already drawn,
    // so that one unbroken line is enough.
    add(r1, h);
    add(r1, -h);
    add(r2, -h);
    add(r2, h);
    add(r3, h);
    add(r3, -h);
    return r;
}

// ---------------------------------------------------------------- helpers

namespace {

TRetrySleeper &RetrySleeper()
{
    // Created at first use, so it does not depend on the order in which static objects of other
    // files are set up.
    static TRetrySleeper sleeper = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
    return sleeper;
}

bool GProfileBitmapRendering = false;

const char *const kNodesFile = "FEN_Nodes.kvdat";
const char *const kBitmapFile = "FEN_Bitmap.bmp";
const char *const kFenceProperty = "kvFence";

} // namespace

// Returns the sleeper in force before, so that the caller can put it back. An empty function makes
// Retry go on without waiting.
TRetrySleeper SetRetrySleeper(TRetrySleeper ASleeper)
{
    TRetrySleeper old = RetrySleeper();
    RetrySleeper() = std::move(ASleeper);
    return old;
}

// Runs AOperation until it returns without an exception, at most AMaxTries times, and blocks the
// calling thread while it waits. With three tries and delays of 2 s and 3 s, the first failure
// waits 2 s, the second 3 s, and the third throws ECacheFileException with the last reason. The
// operation must be able to start over after it failed halfway.
void Retry(int AMaxTries, const std::vector<std::chrono::milliseconds> &ADelays,
           const std::function<void()> &AOperation)
{
    int tries = 0;
    while (tries < AMaxTries) {
        ++tries;
        // An exception that is not derived from std::exception leaves at once, without another
        // try.
        try {
            AOperation();
            return;
        } catch (const std::exception &e) {
            const QString reason = QString::fromUtf8(e.what());
            if (tries >= AMaxTries)
                throw ECacheFileException(
                    QStringLiteral("Operation failed after %1 tries: %2").arg(AMaxTries).arg(reason));
            WriteLog(QStringLiteral("CircuitBreak at retry %1: %2").arg(tries).arg(reason));
            // There may be fewer delays than tries; the tries without one follow immediately.
            if (std::size_t(tries - 1) < ADelays.size() && RetrySleeper())
                RetrySleeper()(ADelays[std::size_t(tries - 1)]);
        }
    }
}

// Chooses a round handle radius from the diagonal of the scene. Small scenes step through 0.25,
// 0.5 and 1. Above that, v is rounded to a whole number and then up to one leading digit: a
// diagonal of 8750 gives v = 35, m = 10 and ceil(3.5) * 10 = 40.
double GetDefaultHandleSize(double ADiagonal)
{
    const double v = ADiagonal / 250;
    if (v < 0.25)
        return 0.25;
    if (v < 0.5)
        return 0.5;
    if (v < 1)
        return 1;
    double m = 1;
    while (v >= 10 * m)
        m *= 10;
    return m * std::ceil(RoundHalfEven(v) / m);
}

// Gives the shortest text that reads back as the same double, so exported coordinates lose nothing
// and carry no needless digits.
QString FenceCoordText(double AValue)
{
    return QString::number(AValue, 'g', QLocale::FloatingPointShortest);
}

bool ProfileBitmapRendering()
{
    return GProfileBitmapRendering;
}

// One switch for the whole process. While it is on, SetHidden and SetVisible of a fence do not
// update the mesh layers, and SetVisible does not touch the blanking either.
void SetProfileBitmapRendering(bool AValue)
{
    GProfileBitmapRendering = AValue;
}

// ---------------------------------------------------------------- fence

TekKvFence::TekKvFence(TComponent *AOwner) : TekKvObject(AOwner)
{
    FObjectType = TekKvObjectType::otFence;
    FDisplayName = QStringLiteral("New Fence");
    // A QObject that stands for this fence where code deals in QObject pointers. FromBlankerObject
    // reads the fence back from the property; the pointer travels as void*, so it has to be stored
    // as a TekKvFence* for the cast back to be exact.
    FBlankerObject = std::make_unique<QObject>();
    FBlankerObject->setProperty(kFenceProperty, QVariant::fromValue(static_cast<void *>(this)));
    CacheManager()->SetMustUpdateCache(true);
    // Without project settings FHandlesSize keeps its initial value.
    if (TekKalvoraSettings *s = ProjectSettings()) {
        const TqmExtent &e = s->SceneExtent();
        FHandlesSize = GetDefaultHandleSize(DistanceXY(e.MinX(), e.MinY(), e.MaxX(), e.MaxY()));
    }
    // The scene children: wall, handles, labels, outline.
    FGLFreeform = new TekGLFreeform(this);
    AddChild(FGLFreeform);
    TGLMaterial &m = FGLFreeform->Material();
    m.Texture().SetDisabled(false);
    m.SetBlendingMode(TBlendingMode::bmTransparency);
    m.FrontProperties().SetDiffuseAlpha(0.5f);
    m.BackProperties().SetDiffuseAlpha(0.5f);
    FGLFreeform->OnMouseDblClick = [this](TGLBaseSceneObject *ASender) { FenceMouseDblClick(ASender); };
    FGLFreeform->OnMouseDown = [this](TGLBaseSceneObject *ASender, Qt::MouseButton AButton, TShiftState AShift, int X,
                                      int Y) { FenceMouseDown(ASender, AButton, AShift, X, Y); };
    FGLFreeform->OnMouseUp = [this](TGLBaseSceneObject *ASender, Qt::MouseButton AButton, TShiftState AShift, int X,
                                    int Y) { FenceMouseUp(ASender, AButton, AShift, X, Y); };
    FGLFreeform->OnMouseShowInfo = [this](TGLBaseSceneObject *ASender) { FenceMouseShowInfo(ASender); };
    FGLHandles = new TGLDummyCube(this);
    AddChild(FGLHandles);
    SetHandlesVisible(false);
    FLabelSettings = std::make_unique<TekKvLabelTopSettings>();
    FLabelSettings->UseEndNodesOnly = true;
    FGLLabels = new TGLDummyCube(this);
    AddChild(FGLLabels);
    FGLLabels->SetVisible(false);
    FGLOutLines = new TGLLines(this);
    AddChild(FGLOutLines);
    FGLOutLines->SetLinePattern(0xCCCC);
    FGLOutLines->SetLineColor(Qt::white);
    FGLOutLines->SetNodesAspect(TGLLineNodesAspect::lnaInvisible);
    // The outline is left out while the view navigates, except during a drag.
    FGLOutLines->SetOnVisibilityDetermination([this](TGLBaseSceneObject *, const TRenderContextInfo &) {
        // The outline follows a drag while the wall's mesh does not, so it has to stay in view
        // here.
        if (FDragging)
            return true;
        const TekKalvoraGlobal *g = KalvoraGlobal();
        return !(g && (g->Navigating() || g->NavigatingMouse()));
    });
}

TekKvFence::~TekKvFence() = default;

// ---------------------------------------------------------------- handles

namespace {

// Scene coordinates are map coordinates less this offset and the northing one, which keeps the
// numbers small enough for float vertices.
double SceneFalseEasting()
{
    return ProjectSettings() ? ProjectSettings()->FalseEasting() : 0.0;
}

double SceneFalseNorthing()
{
    return ProjectSettings() ? ProjectSettings()->FalseNorthing() : 0.0;
}

// Does not return 0, because callers divide by the result.
double SceneVerticalScale()
{
    const double v = ProjectSettings() ? ProjectSettings()->VerticalScale() : 1.0;
    return v != 0 ? v : 1.0;
}

} // namespace

namespace {

// Radius in pixels of a sphere of radius ARadius (local units) at the local
// origin of the frame being culled; 0 when it lies behind the eye.
double RadiusOnScreen(osg::CullStack &ACull, double ARadius)
{
    const osg::RefMatrix *mv = ACull.getModelViewMatrix();
    const osg::RefMatrix *pr = ACull.getProjectionMatrix();
    const osg::Viewport *vp = ACull.getViewport();
    if (!mv || !pr || !vp || ARadius <= 0)
        return 0;
    // OSG multiplies row vectors from the left, so this is the local origin in eye coordinates.
    const osg::Vec3d centre = osg::Vec3d(0, 0, 0) * *mv;
    // Measuring a transformed radius takes in the scale of the model-view matrix.
    const double eyeRadius = (osg::Vec3d(ARadius, 0, 0) * *mv - centre).length();
    const osg::Vec4d a = osg::Vec4d(centre, 1) * *pr;
    // A second point one radius to the side in eye space. The gap between the two after the divide
    // by w, times half the viewport width, is the radius in pixels: a gap of 0.02 in a view 1000
    // pixels wide makes 10 pixels.
    const osg::Vec4d b = osg::Vec4d(centre + osg::Vec3d(eyeRadius, 0, 0), 1) * *pr;
    // In a perspective view w is not positive for points at or behind the eye, where the divide
    // has no meaning.
    if (a.w() <= 0 || b.w() <= 0)
        return 0;
    return std::fabs(b.x() / b.w() - a.x() / a.w()) * vp->width() / 2;
}

// Keeps a handle's sphere within a few pixels on screen, however large its
// radius is against the view: a handle sized for the scene extent would
// otherwise cover the view when the camera comes near. The sphere is drawn
// scaled about its lowest point, so it still rests on the top edge; the
// mouse picks what was drawn last.
class FenceHandleScreenSize : public osg::NodeCallback
{
public:
    FenceHandleScreenSize(const TekKvFenceHandle *AHandle, osg::MatrixTransform *ADrawn)
        : FHandle(AHandle), FDrawn(ADrawn)
    {
    }

    // Runs on the group above the scaled transform, so the matrices it measures with do not
    // contain the scale set in an earlier pass. On the transform itself, each result would feed
    // into the next.
    void operator()(osg::Node *ANode, osg::NodeVisitor *AVisitor) override
    {
        // Visitors that do not cull leave the matrix as the last cull set it. FHandle is null once
        // the handle has been destroyed.
        if (osg::CullStack *cs = AVisitor->asCullStack(); cs && FHandle) {
            const double radius = FHandle->Radius();
            const double pixels = RadiusOnScreen(*cs, radius);
            // Where no size can be measured, the sphere keeps its own radius.
            double s = 1;
            if (pixels > 0)
                s = std::clamp(pixels, TekKvFenceHandle::MinScreenRadius, TekKvFenceHandle::MaxScreenRadius) / pixels;
            // Scaling about the centre moves the lowest point, and the shift undoes that. With
            // radius 10 and s = 0.5 the bottom goes from -10 to -5, and the shift of -5 brings it
            // back to -10.
            const osg::Matrixd m = osg::Matrixd::scale(s, s, s) * osg::Matrixd::translate(0, (s - 1) * radius, 0);
            // setMatrix dirties the bounds of the node and its parents, so an unchanged matrix is
            // not set again.
            if (m != FDrawn->getMatrix())
                FDrawn->setMatrix(m);
            FLastScale = s;
        }
        // A node callback has to go on to the children itself; without this call the sphere would
        // not be drawn.
        traverse(ANode, AVisitor);
    }

    // A plain pointer that the handle's destructor clears, because the nodes can outlive the
    // handle.
    const TekKvFenceHandle *FHandle;
    // Not owned here: the group that carries this callback also holds the transform as a child.
    osg::MatrixTransform *FDrawn;
    // Lets DrawnRadius report the size last shown. With several views it is the scale of the one
    // culled last.
    double FLastScale = 1;
};

} // namespace

TekKvFenceHandle::TekKvFenceHandle(TComponent *AOwner, TekKvFence *AFence) : TekGLSphere(AOwner), FFence(AFence)
{
    // The sphere's own drawing goes under a transform that the cull pass
    // sizes for the view; the line child keeps its world length.
    osg::ref_ptr<osg::MatrixTransform> drawn = new osg::MatrixTransform;
    osg::ref_ptr<osg::Group> sizer = new osg::Group;
    osg::Group *content = Content();
    while (content->getNumChildren() > 0) {
        // Added to the new parent before it leaves the old one, so that its reference count does
        // not drop to zero in between.
        drawn->addChild(content->getChild(0));
        // 0u picks the overload that takes an index; a plain 0 would match the one for a node
        // pointer just as well.
        content->removeChild(0u);
    }
    sizer->addChild(drawn.get());
    FScreenSize = new FenceHandleScreenSize(this, drawn.get());
    sizer->addCullCallback(FScreenSize.get());
    content->addChild(sizer.get());
    FGLLines = new TGLLines(this);
    AddChild(FGLLines);
    FGLLines->SetAntiAliased(true);
    FGLLines->SetNodesAspect(TGLLineNodesAspect::lnaInvisible);
    FGLLines->SetLineWidth(1);
}

TekKvFenceHandle::~TekKvFenceHandle()
{
    // A viewer may still hold the nodes for a while.
    if (auto *cb = dynamic_cast<FenceHandleScreenSize *>(FScreenSize.get()))
        cb->FHandle = nullptr;
}

// The radius as last shown on screen, in scene units, while Radius() is the one set for the scene.
double TekKvFenceHandle::DrawnRadius() const
{
    const auto *cb = dynamic_cast<const FenceHandleScreenSize *>(FScreenSize.get());
    return Radius() * (cb ? cb->FLastScale : 1.0);
}

double TekKvFenceHandle::Easting() const
{
    return Position().x() + SceneFalseEasting();
}

void TekKvFenceHandle::SetEasting(double AValue)
{
    osg::Vec3d p = Position();
    p.x() = AValue - SceneFalseEasting();
    SetPosition(p);
}

// North runs along negative Z in the scene. With a false northing of 6000000, a northing of
// 6000150 lies at Z = -150.
double TekKvFenceHandle::Northing() const
{
    return SceneFalseNorthing() - Position().z();
}

void TekKvFenceHandle::SetNorthing(double AValue)
{
    osg::Vec3d p = Position();
    p.z() = SceneFalseNorthing() - AValue;
    SetPosition(p);
}

// The position is the sphere's centre, one radius above the top edge, so the radius comes off
// before the vertical scale is divided out. A centre at Y = 45 with radius 5 and scale 2 means an
// elevation of 20.
double TekKvFenceHandle::Elevation() const
{
    return (Position().y() - Radius()) / SceneVerticalScale();
}

// The inverse of Elevation(), which also rebuilds the line from the handle down to the bottom of
// the wall. Position and line both use Radius(), and the line's length comes from the fence's Top
// and Bottom, so all three must be up to date before this call.
void TekKvFenceHandle::SetElevation(double AValue)
{
    const double vs = SceneVerticalScale();
    osg::Vec3d p = Position();
    p.y() = AValue * vs + Radius();
    SetPosition(p);
    FGLLines->ClearNodes();
    // Line nodes are relative to the sphere's centre, so the line starts at the sphere's lowest
    // point.
    FGLLines->AddNode(0, -Radius(), 0);
    const double height = FFence ? (FFence->Top() - FFence->Bottom()) * vs : 0.0;
    FGLLines->AddNode(0, -height - Radius(), 0);
}

void TekKvFenceHandle::UpdateVerticalScale()
{
    if (FFence)
        SetElevation(FFence->Top());
}

// The cast is unchecked: FGLHandles may hold nothing but TekKvFenceHandle children. Handle i
// belongs to node i.
TekKvFenceHandle *TekKvFence::Handle(int AIndex) const
{
    return static_cast<TekKvFenceHandle *>(FGLHandles->Children(AIndex));
}

void TekKvFence::SetFenceVisible(bool Value)
{
    FFenceVisible = Value;
    FGLFreeform->SetVisible(Value);
}

void TekKvFence::SetHandlesVisible(bool Value)
{
    FHandlesVisible = Value;
    FGLHandles->SetVisible(Value);
}

void TekKvFence::SetOutlineVisible(bool Value)
{
    FOutlineVisible = Value;
    FGLOutLines->SetVisible(Value);
    if (Value)
        UpdateOutlines();
}

void TekKvFence::UpdateSettings()
{
    SetFenceVisible(FFenceVisible);
}

// Gives null for a null object and for one without the property. The property must have been set
// by the fence's constructor, since the cast cannot verify the type.
TekKvFence *TekKvFence::FromBlankerObject(const QObject *ABlanker)
{
    if (!ABlanker)
        return nullptr;
    return static_cast<TekKvFence *>(ABlanker->property(kFenceProperty).value<void *>());
}

// CacheFileShortName finds these names by their position in the list, so their order matters.
void TekKvFence::RegisterFenceCacheFiles()
{
    QStringList &names = CacheManager()->FileNamesShort();
    names << QString::fromLatin1(kNodesFile) << QString::fromLatin1(kBitmapFile);
}

QString TekKvFence::CacheFileShortName(int AIndex) const
{
    const QStringList &names = CacheManager()->FileNamesShort();
    if (AIndex >= 0 && AIndex < names.size())
        return names[AIndex];
    // Used when the list has no name at this index. An index other than CacheIndexNodes then
    // counts as the bitmap.
    return AIndex == CacheIndexNodes ? QString::fromLatin1(kNodesFile) : QString::fromLatin1(kBitmapFile);
}

// Appends a node next to the last one. The first node stays at (0, 0, 0) and nothing is rebuilt or
// announced for it, as one node makes no segment.
void TekKvFence::AddNode()
{
    FFenceNodes.AddNew(0, 0, 0);
    const int n = FFenceNodes.Count();
    if (n < 2)
        return;
    const TqmCoord *prev = FFenceNodes[n - 2];
    TqmCoord *last = FFenceNodes[n - 1];
    // A shift of three handle sizes in both directions keeps the new sphere clear of the previous
    // one: the centres are about 4.2 radii apart.
    last->SetEasting(prev->Easting() - 3 * FHandlesSize);
    last->SetNorthing(prev->Northing() - 3 * FHandlesSize);
    last->SetElevation(prev->Elevation());
    UpdateSegments();
    UpdateFreeformLayers();
    NodesChanged();
    ClearExtents();
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (g->KalvoraManager())
            g->KalvoraManager()->ObjectChanged(this);
}

// Puts a new node before ANodeIndex, halfway between its neighbours or, at index 0, a little way
// off the first node. An index equal to the count is refused; AddNode is the way to append. The
// check comes before the coordinate is allocated, so the exception leaks nothing.
void TekKvFence::InsertNode(int ANodeIndex)
{
    if (ANodeIndex < 0 || ANodeIndex >= FFenceNodes.Count())
        throw EListError::IndexOutOfBounds(ANodeIndex);
    auto *c = new TqmCoord();
    const TqmCoord *next = FFenceNodes[ANodeIndex];
    if (ANodeIndex == 0) {
        c->SetEasting(next->Easting() - 3 * FHandlesSize);
        c->SetNorthing(next->Northing() - 3 * FHandlesSize);
        c->SetElevation(next->Elevation());
    } else {
        const TqmCoord *prev = FFenceNodes[ANodeIndex - 1];
        c->SetEasting((prev->Easting() + next->Easting()) / 2);
        c->SetNorthing((prev->Northing() + next->Northing()) / 2);
        c->SetElevation((prev->Elevation() + next->Elevation()) / 2);
    }
    FFenceNodes.Insert(ANodeIndex, c);
    // The segments are rebuilt first, so that the layers and listeners told afterwards find the
    // new geometry.
    UpdateSegments();
    UpdateFreeformLayers();
    NodesChanged();
    ClearExtents();
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (g->KalvoraManager())
            g->KalvoraManager()->ObjectChanged(this);
    PostMessageToAllForms(0x7E9, 0, 0); // every form re-evaluates its controls
}

// Unlike InsertNode, this ignores an index out of range. When fewer than two nodes remain,
// UpdateSegments leaves the fence without segments, and wall and outline become empty.
void TekKvFence::DeleteNode(int ANodeIndex)
{
    if (ANodeIndex < 0 || ANodeIndex >= FFenceNodes.Count())
        return;
    FFenceNodes.Delete(ANodeIndex);
    UpdateSegments();
    UpdateFreeformLayers();
    NodesChanged();
    ClearExtents();
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (g->KalvoraManager())
            g->KalvoraManager()->ObjectChanged(this);
    PostMessageToAllForms(0x7E9, 0, 0); // every form re-evaluates its controls
}

void TekKvFence::SetNodes(const TqmCoords &ANodes)
{
    FFenceNodes.Assign(&ANodes);
    UpdateSegments();
    NodesChanged();
    ClearExtents();
}

// Joins the points of the parts into one line, so the end of a part is connected to the start of
// the next. It fills the node list and no more: UpdateSegments has to follow.
void TekKvFence::ReadNodesFromShape(const QList<QPolygonF> &AParts)
{
    FFenceNodes.Clear();
    for (const QPolygonF &part : AParts)
        for (const QPointF &pt : part)
            FFenceNodes.AddNew(pt.x(), pt.y(), 0);
}

// FShapes holds plain pointers and does not own the shapes, so a shape must be removed before it
// is destroyed. Null and repeated shapes are ignored.
void TekKvFence::AddShape(IekKvFenceShape *AShape)
{
    if (AShape && std::find(FShapes.begin(), FShapes.end(), AShape) == FShapes.end())
        FShapes.push_back(AShape);
}

void TekKvFence::RemoveShape(IekKvFenceShape *AShape)
{
    FShapes.erase(std::remove(FShapes.begin(), FShapes.end(), AShape), FShapes.end());
}

// Collects the project's objects that also implement the layer interface, found by a dynamic cast.
// The list is built anew on each call, and the caller does not own what it points to.
std::vector<IekKvFenceMeshLayer *> TekKvFence::FenceMeshLayers()
{
    std::vector<IekKvFenceMeshLayer *> layers;
    if (!FenceMeshLayersInUse())
        return layers;
    std::vector<TekKvObject *> objects;
    TekKalvoraManager::GetKvObjects(objects,
                                    [](TekKvObject *o) { return dynamic_cast<IekKvFenceMeshLayer *>(o) != nullptr; });
    for (TekKvObject *o : objects)
        layers.push_back(dynamic_cast<IekKvFenceMeshLayer *>(o));
    return layers;
}

// False without a manager, and also while the manager deletes all objects, when its list should
// not be searched for layers.
bool TekKvFence::FenceMeshLayersInUse()
{
    const TekKalvoraGlobal *g = KalvoraGlobal();
    const TekKalvoraManager *m = g ? g->KalvoraManager() : nullptr;
    return m && !m->IsDeletingAll();
}

void TekKvFence::SelectShapes(bool AIsSelected, bool AUpdateViewer)
{
    // A copy: selecting a shape may make its layer drop or add shapes.
    const std::vector<IekKvFenceShape *> shapes = FShapes;
    for (auto it = shapes.rbegin(); it != shapes.rend(); ++it) {
        IekKvFenceShape *shape = *it;
        // An earlier step may have removed this shape, and it could be destroyed by now, so the
        // pointer is looked up again before it is used.
        if (std::find(FShapes.begin(), FShapes.end(), shape) == FShapes.end())
            continue;
        // A shape that fails is logged and does not keep the remaining ones from being selected.
        try {
            if (shape->ShapeSelected() != AIsSelected)
                shape->SetShapeSelected(AIsSelected, AUpdateViewer);
        } catch (const std::exception &) {
            LogCaught(DisplayName(), QStringLiteral("SelectShapes"));
        }
    }
}

// Rebuilds what follows from the nodes. Four nodes give three segments, or four when the fence is
// closed; fewer than two give none. In the calls at the end UpdateProperties must come first,
// because UpdateFreeform takes its texture coordinates from the lengths and distances set there.
void TekKvFence::UpdateSegments()
{
    // The nodes cache is written again at the next save.
    CacheManager()->SetMustUpdateCache(true);
    const int count = FFenceNodes.Count();
    std::size_t n = 0;
    if (count >= 2)
        n = std::size_t(FFenceClosed ? count : count - 1);
    // Existing segments are kept and reused. The loop grows the list because resize would fill new
    // places with null pointers; after the loop, resize can do no more than shrink it.
    while (FSegments.size() < n)
        FSegments.push_back(std::make_unique<TekKvFenceSegment>());
    FSegments.resize(n);
    for (int i = 1; i < count; ++i) {
        TekKvFenceSegment *s = FSegments[std::size_t(i - 1)].get();
        s->SetBeginEnd(FFenceNodes[i - 1]->Easting(), FFenceNodes[i - 1]->Northing(), FFenceNodes[i]->Easting(),
                       FFenceNodes[i]->Northing());
        s->SetElevation(FBottom, FTop);
    }
    // The closing segment runs from the last node back to the first. With n > 0 there are at least
    // two nodes, so both indexes are valid.
    if (FFenceClosed && n > 0) {
        TekKvFenceSegment *s = FSegments[n - 1].get();
        s->SetBeginEnd(FFenceNodes[count - 1]->Easting(), FFenceNodes[count - 1]->Northing(), FFenceNodes[0]->Easting(),
                       FFenceNodes[0]->Northing());
        s->SetElevation(FBottom, FTop);
    }
    UpdateProperties();
    UpdateFreeform();
    UpdateHandles();
    UpdateLabels();
    UpdateOutlines();
}

// Builds the wall from two triangles per segment, with a separate index for each vertex. U runs
// from 0 to 1 over the whole fence and V from 0 at the bottom to 1 at the top, so one image
// stretches over all segments. With lengths 30 and 50, the second segment has U from 0.375 to 1.
void TekKvFence::UpdateFreeform()
{
    const double l = GetLengthFence();
    FGLFreeform->ClearMeshObjects();
    TGLMeshObject *mesh = FGLFreeform->AddMeshObject();
    const double fe = SceneFalseEasting(), fn = SceneFalseNorthing();
    auto vertex = [&](double AEasting, double ANorthing, double AElevation, double U, double V) {
        // The offsets come off in double before the cast, as full map coordinates would lose
        // precision in a float. The elevation goes in unscaled; the vertical scale is set on the
        // whole mesh below.
        mesh->Vertices.emplace_back(float(AEasting - fe), float(AElevation), float(fn - ANorthing));
        mesh->TexCoords.emplace_back(float(U), float(V));
        mesh->Indices.push_back(std::uint32_t(mesh->Vertices.size() - 1));
    };
    for (auto it = FSegments.rbegin(); it != FSegments.rend(); ++it) {
        const TekKvFenceSegment &sg = **it;
        // A fence of length zero gets U = 0 instead of a division by zero.
        const double ub = l > 0 ? sg.BeginOnFence() / l : 0.0;
        const double ue = l > 0 ? sg.EndOnFence() / l : 0.0;
        vertex(sg.BeginX(), sg.BeginY(), sg.Bottom(), ub, 0);
        vertex(sg.BeginX(), sg.BeginY(), sg.Top(), ub, 1);
        vertex(sg.EndX(), sg.EndY(), sg.Top(), ue, 1);
        vertex(sg.BeginX(), sg.BeginY(), sg.Bottom(), ub, 0);
        vertex(sg.EndX(), sg.EndY(), sg.Top(), ue, 1);
        vertex(sg.EndX(), sg.EndY(), sg.Bottom(), ue, 0);
    }
    mesh->BuildNormals();
    FGLFreeform->StructureChanged();
    FGLFreeform->SetScale(1, SceneVerticalScale(), 1);
}

// Draws the outline as one unbroken line: along the top to the end, down, and back along the
// bottom. Its nodes already contain the vertical scale, unlike those of the wall, so a new scale
// needs a new outline.
void TekKvFence::UpdateOutlines()
{
    FGLOutLines->ClearNodes();
    if (FSegments.empty())
        return;
    const double fe = SceneFalseEasting(), fn = SceneFalseNorthing(), vs = SceneVerticalScale();
    auto add = [&](double AEasting, double ANorthing, double AElevation) {
        FGLOutLines->AddNode(AEasting - fe, AElevation * vs, fn - ANorthing);
    };
    for (const auto &sg : FSegments)
        add(sg->BeginX(), sg->BeginY(), sg->Top());
    const TekKvFenceSegment &last = *FSegments.back();
    add(last.EndX(), last.EndY(), last.Top());
    add(last.EndX(), last.EndY(), last.Bottom());
    // On the way back the line goes up to the top and down again at the begin of each segment,
    // which draws the uprights.
    for (auto it = FSegments.rbegin(); it != FSegments.rend(); ++it) {
        add((*it)->BeginX(), (*it)->BeginY(), (*it)->Bottom());
        add((*it)->BeginX(), (*it)->BeginY(), (*it)->Top());
        add((*it)->BeginX(), (*it)->BeginY(), (*it)->Bottom());
    }
}

// Connects a handle to the events that start, follow and end a drag. The lambdas hold a pointer to
// the fence, so they must not be called after it is gone.
void TekKvFence::BindMouse(TekGLMouseObject<TGLSphere> *AObject)
{
    AObject->OnMouseDblClick = [this](TGLBaseSceneObject *ASender) { FenceMouseDblClick(ASender); };
    AObject->OnMouseDown = [this](TGLBaseSceneObject *ASender, Qt::MouseButton AButton, TShiftState AShift, int X,
                                  int Y) { HandleMouseDown(ASender, AButton, AShift, X, Y); };
    AObject->OnMouseUp = [this](TGLBaseSceneObject *ASender, Qt::MouseButton AButton, TShiftState AShift, int X,
                                int Y) { HandleMouseUp(ASender, AButton, AShift, X, Y); };
    AObject->OnMouseMove = [this](TGLBaseSceneObject *ASender, TShiftState AShift, int X, int Y) {
        HandleMouseMove(ASender, AShift, X, Y);
    };
    AObject->OnMouseShowInfo = [this](TGLBaseSceneObject *ASender) { FenceMouseShowInfo(ASender); };
}

void TekKvFence::UpdateHandles()
{
    // Handles are kept when their number stays: the handle that ends a drag
    // is the one whose mouse event is running.
    FDraggedSphere = nullptr;
    if (FGLHandles->Count() != FFenceNodes.Count()) {
        FGLHandles->DeleteChildren();
        for (int i = 0; i < FFenceNodes.Count(); ++i) {
            auto *h = new TekKvFenceHandle(FGLHandles, this);
            FGLHandles->AddChild(h);
            BindMouse(h);
        }
    }
    for (int i = 0; i < FFenceNodes.Count(); ++i) {
        TekKvFenceHandle *h = Handle(i);
        // The radius comes first, because SetElevation places the centre one radius above the top.
        h->SetRadius(FHandlesSize);
        h->SetEasting(FFenceNodes[i]->Easting());
        h->SetNorthing(FFenceNodes[i]->Northing());
        h->SetElevation(FTop);
    }
}

// Builds one label for each node, even for those not shown, so that label i belongs to node i as
// UpdateLabelPositions expects. When labels are switched off, no label children exist at all.
void TekKvFence::UpdateLabels()
{
    FGLLabels->DeleteChildren();
    FGLLabels->SetVisible(FLabelSettings->Visible);
    if (!FLabelSettings->Visible)
        return;
    const int n = FFenceNodes.Count();
    for (int i = 0; i < n; ++i) {
        auto *label = new TekKvLabelTop(FGLLabels, FLabelSettings.get());
        FGLLabels->AddChild(label);
        label->HandlePositionY = false;
        label->HandleElevation = true;
        label->SetText(DisplayName());
        label->UpdateSettings();
        bool shown = true;
        // With EndNodesOnly, a closed fence shows just the label of its first node, as it has no
        // loose ends, and an open one those of its first and last node.
        if (FFenceClosed)
            shown = i == 0 || !FLabelSettings->EndNodesOnly;
        else if (FLabelSettings->EndNodesOnly)
            shown = i == 0 || i == n - 1;
        label->SetVisible(shown);
        label->OnMouseDblClick = [this](TGLBaseSceneObject *ASender) { FenceMouseDblClick(ASender); };
        label->OnMouseDown = [this](TGLBaseSceneObject *ASender, Qt::MouseButton AButton, TShiftState AShift, int X,
                                    int Y) { HandleMouseDown(ASender, AButton, AShift, X, Y); };
        label->OnMouseUp = [this](TGLBaseSceneObject *ASender, Qt::MouseButton AButton, TShiftState AShift, int X,
                                  int Y) { HandleMouseUp(ASender, AButton, AShift, X, Y); };
        label->OnMouseShowInfo = [this](TGLBaseSceneObject *ASender) { FenceMouseShowInfo(ASender); };
    }
    UpdateLabelPositions();
}

void TekKvFence::UpdateLabelPositions()
{
    const double vs = SceneVerticalScale();
    // There are no label children while labels are switched off, so the smaller count is the
    // limit.
    const int n = std::min(FFenceNodes.Count(), FGLLabels->Count());
    for (int i = 0; i < n; ++i) {
        auto *label = dynamic_cast<TekKvLabelTop *>(FGLLabels->Children(i));
        if (!label)
            continue;
        // The nodes follow the handles while a drag runs.
        double e = FFenceNodes[i]->Easting(), nn = FFenceNodes[i]->Northing();
        if (FDragging && i < FGLHandles->Count()) {
            e = Handle(i)->Easting();
            nn = Handle(i)->Northing();
        }
        label->SetEasting(e);
        label->SetNorthing(nn);
        // The offset and the handle size are distances in the scene, and dividing by the vertical
        // scale turns them into elevations. With a scale of 5, an offset of 10 adds 2.
        double elevation = FTop + FLabelSettings->PositionY / vs;
        // Two radii are the full height of the sphere, so the label sits above a visible handle.
        if (FHandlesVisible)
            elevation += 2 * FHandlesSize / vs;
        label->SetElevation(elevation);
    }
}

// The wall takes the new scale on its scene node, without a new mesh. Handles, labels and outline
// contain the scale in their coordinates and have to be placed again.
void TekKvFence::UpdateVerticalScale()
{
    TekKvObject::UpdateVerticalScale();
    FGLFreeform->SetScale(1, SceneVerticalScale(), 1);
    for (const auto &sg : FSegments)
        sg->SetElevation(sg->Bottom(), sg->Top());
    for (int i = 0; i < FGLHandles->Count(); ++i)
        Handle(i)->UpdateVerticalScale();
    UpdateLabelPositions();
    UpdateOutlines();
}

void TekKvFence::SetHidden(bool Value)
{
    TekKvObject::SetHidden(Value);
    if (!ProfileBitmapRendering())
        UpdateFreeformLayers();
}

// Turning the fence off drops the wall's image; turning it on reads nodes and image back from the
// cache files. Setting the present state again does nothing.
void TekKvFence::SetEnabled(bool Value)
{
    if (Value == Enabled())
        return;
    if (!Value) {
        TekKvObject::SetEnabled(Value);
        SetFenceBitmap(nullptr);
    } else {
        kv::TWaitCursor wait;
        TekKvObject::SetEnabled(Value);
        // LoadCache returns without reading nodes or image for versions below 1, so the version is
        // raised first.
        if (CacheManager()->VersionRead() == 0)
            CacheManager()->SetVersionRead(1);
        LoadCache();
    }
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (g->KalvoraManager())
            g->KalvoraManager()->ObjectChanged(this);
}

// ---------------------------------------------------------------- texture

void TekKvFence::SetFenceBitmap(const QImage *AGraphic)
{
    TGLTexture &t = FGLFreeform->Material().Texture();
    if (AGraphic && !AGraphic->isNull()) {
        t.SetDisabled(false);
        t.SetImage(AGraphic->convertToFormat(QImage::Format_ARGB32));
    } else {
        // FenceBitmap returns a null image from now on, which SaveCacheFenceBitmap takes as the
        // sign to delete the bitmap file.
        t.SetDisabled(true);
        t.SetImage(QImage());
    }
}

QImage TekKvFence::FenceBitmap() const
{
    const TGLTexture &t = FGLFreeform->Material().Texture();
    return t.Disabled() ? QImage() : t.Image();
}

// Without a dataset name nothing is read, and the result tells whether the wall already has an
// image. Otherwise true means that the dataset was found on line. This is also the result when the
// fence lies outside the scene or the data is empty, and the image then stays as it was.
bool TekKvFence::LoadFenceBitmapFromDataset()
{
    if (FGraphicDatasetName.isEmpty())
        return !FenceBitmap().isNull();
    TekKalvoraDatasetManager *dm = KalvoraDatasetManager();
    auto *ds = dm ? dynamic_cast<TekKvDatasetGraphic *>(dm->GetDataset(FGraphicDatasetName)) : nullptr;
    if (!ds || !ds->GetOnLine())
        return false;
    if (GetInterceptsSceneExtent()) {
        std::unique_ptr<QImage> graphic = ds->GetData();
        if (graphic && !graphic->isNull()) {
            ResizeGraphicToPowerOfTwo(*graphic);
            SetFenceBitmap(graphic.get());
        }
    }
    return true;
}

// The old image goes first, so a fence that is disabled or uses no dataset ends up without a
// picture. SaveCache comes after the loading, which brings the bitmap file into line with the
// wall: it is rewritten, or removed when no image was loaded.
bool TekKvFence::RefreshData()
{
    if (!TekKvObject::RefreshData())
        return false;
    SetFenceBitmap(nullptr);
    if (!Enabled())
        return false;
    if (!FDSGraphicInUse)
        return true;
    const bool result = LoadFenceBitmapFromDataset();
    SaveCache();
    return result;
}

void TekKvFence::UpdateOnline()
{
    TekKvObject::UpdateOnline();
    // Holds for a fence that uses no dataset. With one in use, the state starts at false and is
    // taken from the dataset if it is found, so a name that leads nowhere counts as off line.
    FOnline = true;
    if (!FGraphicDatasetName.isEmpty() && FDSGraphicInUse) {
        FOnline = false;
        FOnlineColor = QColor();
        if (TekKalvoraDatasetManager *dm = KalvoraDatasetManager())
            if (TekKvDataset *ds = dm->GetDataset(FGraphicDatasetName)) {
                FOnline = ds->GetOnLine();
                FOnlineColor = kv::toQColor(ds->GetOnLineColor());
            }
    }
}

// ---------------------------------------------------------------- mouse

void TekKvFence::FenceMouseDblClick(TGLBaseSceneObject *)
{
    PostMessageToAllForms(KV_WM_USER + 6, 0, 0); // the object manager opens the selected editor
}

// Handles and labels end up here as well, by way of HandleMouseDown, so pressing them also selects
// the fence in the object manager.
void TekKvFence::FenceMouseDown(TGLBaseSceneObject *, Qt::MouseButton, TShiftState AShift, int, int)
{
    FMouseDownShift = AShift;
    if (IekKvSceneUi *ui = SceneUi())
        ui->SelectInObjectManager(this);
}

void TekKvFence::RefreshBlanking()
{
    // The blanked area moved: blank again from the new nodes.
    FBlankingActive = false;
    // The other objects are done first, then the other fences whose blanking is on, and this fence
    // last. Fences are skipped in this loop because the next one deals with them.
    for (TekKvObject *o : TekKalvoraManager::GetKvObjectsOf<TekKvObject>())
        if (o->Blankable() && !dynamic_cast<IekKvFence *>(o))
            o->BlankUnBlank();
    for (TekKvFence *f : TekKalvoraManager::GetKvObjectsOf<TekKvFence>())
        if (f != this && f->BlankingActive()) {
            f->FBlankingActive = false;
            f->SetBlankingActive(true);
        }
    SetBlankingActive(true);
}

void TekKvFence::FenceMouseShowInfo(TGLBaseSceneObject *)
{
    ShowInfo();
}

// Starts a drag when a handle is pressed with the left button. Labels send their presses here too,
// but the cast fails for them, so they just select the fence.
void TekKvFence::HandleMouseDown(TGLBaseSceneObject *Sender, Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    if (auto *h = dynamic_cast<TekKvFenceHandle *>(Sender)) {
        if (Button == Qt::LeftButton)
            FDragging = true;
        // A drag may switch the outline on; HandleMouseUp goes back to this state.
        FOldOutlinesVisible = FOutlineVisible;
        FDraggedSphere = h;
        const osg::Vec3d p = h->AbsolutePosition();
        // The mouse position is kept on two planes through the handle, a level one for moves on
        // the map and an upright one for moves in height, because Alt can switch between them
        // during the drag.
        ScreenPointToPlaneXZ(X, Y, p.y(), FLastMouseWorldPosXZ);
        ScreenPointToPlaneXY(X, Y, p.z(), FLastMouseWorldPosXY);
        FLastAlt = Shift.contains(TShiftStateItem::ssAlt);
    }
    FenceMouseDown(Sender, Button, Shift, X, Y);
}

// A lighter form of UpdateSegments for use during a drag: it gives the present segments their new
// ends and distances, but creates no segments and leaves mesh and handles alone. The number of
// nodes must not have changed since the last UpdateSegments.
void TekKvFence::ResetSegmentsFromNodes()
{
    const int count = FFenceNodes.Count();
    for (int i = 0; i + 1 < count && std::size_t(i) < FSegments.size(); ++i)
        FSegments[std::size_t(i)]->SetBeginEnd(FFenceNodes[i]->Easting(), FFenceNodes[i]->Northing(),
                                               FFenceNodes[i + 1]->Easting(), FFenceNodes[i + 1]->Northing());
    if (FFenceClosed && count >= 2 && !FSegments.empty())
        FSegments.back()->SetBeginEnd(FFenceNodes[count - 1]->Easting(), FFenceNodes[count - 1]->Northing(),
                                      FFenceNodes[0]->Easting(), FFenceNodes[0]->Northing());
    UpdateProperties();
}

// Moves the fence step by step with the mouse. A plain drag moves one node on the map and Ctrl
// moves them all; Alt changes the top elevation, and Alt with Ctrl shifts the bottom as well. Each
// event applies the distance since the previous one, so the position is stored after each step.
// The wall's mesh stays unchanged until HandleMouseUp.
void TekKvFence::HandleMouseMove(TGLBaseSceneObject *Sender, TShiftState Shift, int X, int Y)
{
    const bool alt = Shift.contains(TShiftStateItem::ssAlt);
    const bool ctrl = Shift.contains(TShiftStateItem::ssCtrl);
    if (FDragging && FDraggedSphere && Sender == FDraggedSphere) {
        // FHasMoved is set at the end of the first move, so the outline is switched on from the
        // second one.
        if (FHasMoved && !FOutlineVisible)
            SetOutlineVisible(true);
        const osg::Vec3d hp = FDraggedSphere->AbsolutePosition();
        if (alt != FLastAlt) {
            // A new mode starts from where the mouse is now: no jump.
            ScreenPointToPlaneXZ(X, Y, hp.y(), FLastMouseWorldPosXZ);
            ScreenPointToPlaneXY(X, Y, hp.z(), FLastMouseWorldPosXY);
        }
        const double vs = SceneVerticalScale();
        osg::Vec3d p;
        if (alt) {
            if (ScreenPointToPlaneXY(X, Y, hp.z(), p)) {
                const osg::Vec3d t = p - FLastMouseWorldPosXY;
                // The fence has a single top elevation, so its handles rise and sink together.
                for (int i = 0; i < FGLHandles->Count(); ++i) {
                    TekKvFenceHandle *h = Handle(i);
                    h->SetPosition(h->Position() + osg::Vec3d(0, t.y(), 0));
                }
                if (FGLHandles->Count() > 0) {
                    TekKvFenceHandle *last = Handle(FGLHandles->Count() - 1);
                    // Converts back from the scene to an elevation, the way
                    // TekKvFenceHandle::Elevation does. With a vertical scale of 2, a movement of
                    // 10 units raises the top by 5.
                    FTop = (last->Position().y() - last->Radius()) / vs;
                }
                if (ctrl)
                    FBottom += t.y() / vs;
                for (const auto &sg : FSegments)
                    sg->SetElevation(FBottom, FTop);
                // Has to follow the changes to FTop and FBottom, because SetElevation draws the
                // handle's line from them.
                for (int i = 0; i < FGLHandles->Count(); ++i)
                    Handle(i)->SetElevation(FTop);
                FLastMouseWorldPosXY = p;
            }
        } else if (ScreenPointToPlaneXZ(X, Y, hp.y(), p)) {
            const osg::Vec3d t = p - FLastMouseWorldPosXZ;
            for (int i = 0; i < FGLHandles->Count(); ++i) {
                TekKvFenceHandle *h = Handle(i);
                if (ctrl || h == FDraggedSphere)
                    h->SetPosition(h->Position() + osg::Vec3d(t.x(), 0, t.z()));
            }
            // The nodes take over the handles' positions before the segments are set from the
            // nodes.
            const int n = std::min(FGLHandles->Count(), FFenceNodes.Count());
            for (int i = 0; i < n; ++i) {
                FFenceNodes[i]->SetEasting(Handle(i)->Easting());
                FFenceNodes[i]->SetNorthing(Handle(i)->Northing());
            }
            ResetSegmentsFromNodes();
            FLastMouseWorldPosXZ = p;
        }
        UpdateOutlines();
        UpdateLabelPositions();
        FHasMoved = true;
    }
    // Updated outside a drag as well, so that a change of Alt is seen at the next event.
    FLastAlt = alt;
}

// Ends a drag. Geometry, layers and blanking are brought up to date if the handle has moved; a
// mere click skips that part. FDragging must be false before UpdateSegments runs, so that the
// labels are placed by the nodes again and not by the handles.
void TekKvFence::HandleMouseUp(TGLBaseSceneObject *Sender, Qt::MouseButton Button, TShiftState Shift, int X, int Y)
{
    if (FHasMoved) {
        FDragging = false;
        UpdateSegments();
        UpdateFreeformLayers();
        NodesChanged();
        SetOutlineVisible(FOldOutlinesVisible);
        if (FBlankingActive)
            RefreshBlanking();
    }
    FenceMouseUp(Sender, Button, Shift, X, Y);
    ClearExtents();
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (g->KalvoraManager())
            g->KalvoraManager()->ObjectChanged(this);
    FHasMoved = false;
    FDragging = false;
    FDraggedSphere = nullptr;
}

// Each segment starts where the one before it ends: lengths 30 and 50 give the ranges 0 to 30 and
// 30 to 80. The length is read after the segment's own update, which calculates it.
void TekKvFence::UpdateProperties()
{
    double pos = 0;
    for (const auto &s : FSegments) {
        s->UpdateProperties(pos);
        pos += s->LengthSegment();
    }
}

// Adds up the stored lengths, so it is right once UpdateProperties has run for the present nodes.
double TekKvFence::GetLengthFence() const
{
    double l = 0;
    for (const auto &s : FSegments)
        l += s->LengthSegment();
    return l;
}

void TekKvFence::GetPositionAt(double AFencePosition, double &AEasting, double &ANorthing) const
{
    // A fence without segments answers with (0, 0).
    AEasting = 0;
    ANorthing = 0;
    if (const TekKvFenceSegment *s = GetFenceSegmentAt(AFencePosition))
        s->GetPositionAt(AFencePosition, AEasting, ANorthing);
}

// A range includes its begin but not its end: with ranges 0 to 30 and 30 to 80, position 30
// belongs to the second segment, and the loop passes over segments of length zero. Positions
// before the start go to the first segment. Null means that there are no segments.
TekKvFenceSegment *TekKvFence::GetFenceSegmentAt(double AFencePosition) const
{
    if (FSegments.empty())
        return nullptr;
    for (const auto &s : FSegments)
        if (s->BeginOnFence() <= AFencePosition && AFencePosition < s->EndOnFence())
            return s.get();
    // At or past the end the last segment answers, so that the fence's end
    // point is found on the fence and not extrapolated from the first segment.
    if (AFencePosition >= FSegments.back()->EndOnFence())
        return FSegments.back().get();
    return FSegments.front().get();
}

// Finds a segment onto which the map point can be projected within AMaxDist. The first match in
// fence order wins, even if a later segment is nearer. When the result is false, ASegment is null,
// ACrossPoint is (0, 0) and AFencePos is untouched.
bool TekKvFence::GetFenceSegmentAt(double AEasting, double ANorthing, double AMaxDist, TekKvFenceSegment *&ASegment,
                                   TCoordDblXY &ACrossPoint, double &AFencePos) const
{
    ASegment = nullptr;
    ACrossPoint = {0, 0};
    for (const auto &s : FSegments) {
        if (s->LengthSegment() == 0)
            continue;
        TCoordDblXY foot;
        bool onSegment = false;
        double dist = 0;
        ProjectPointOnLine({AEasting, ANorthing}, {s->BeginX(), s->BeginY()}, {s->EndX(), s->EndY()}, foot, onSegment,
                           dist, 0.5);
        if (onSegment && std::abs(dist) <= AMaxDist) {
            ASegment = s.get();
            ACrossPoint = foot;
            AFencePos = s->BeginOnFence() + DistanceXY(s->BeginX(), s->BeginY(), foot.X, foot.Y);
            return true;
        }
    }
    return false;
}

// Tells whether the fence, seen from above, touches the scene extent. One node inside or on the
// border is enough; the segments are tested after the nodes. Without project settings the answer
// is false.
bool TekKvFence::GetInterceptsSceneExtent() const
{
    TekKalvoraSettings *settings = ProjectSettings();
    if (!settings)
        return false;
    const TqmExtent &e = settings->SceneExtent();
    for (int i = 0; i < FFenceNodes.Count(); ++i) {
        const TqmCoord *c = FFenceNodes[i];
        if (c->Easting() >= e.MinX() && c->Easting() <= e.MaxX() && c->Northing() >= e.MinY()
            && c->Northing() <= e.MaxY())
            return true;
    }
    // A segment can cross the extent with both ends outside. With an extent from 0 to 100 both
    // ways, the segment from (-10, 50) to (110, 50) is found by its crossings with these borders.
    const TqmLineXY edges[4] = {
        {{e.MinX(), e.MaxY()}, {e.MaxX(), e.MaxY()}},
        {{e.MaxX(), e.MaxY()}, {e.MaxX(), e.MinY()}},
        {{e.MaxX(), e.MinY()}, {e.MinX(), e.MinY()}},
        {{e.MinX(), e.MinY()}, {e.MinX(), e.MaxY()}},
    };
    for (const auto &s : FSegments) {
        const TqmLineXY seg{{s->BeginX(), s->BeginY()}, {s->EndX(), s->EndY()}};
        for (const TqmLineXY &edge : edges) {
            double x = 0, y = 0;
            bool hit = false;
            SegmentIntersectionTol(seg, edge, true, true, x, y, hit, 0.1);
            if (hit)
                return true;
        }
    }
    return false;
}

// The caller gets a new list and has to delete it. The elevations are 0, and both parameters are
// ignored.
TqmCoords *TekKvFence::GetPointData(bool, QString &)
{
    auto *r = new TqmCoords();
    for (int i = 0; i < FFenceNodes.Count(); ++i)
        r->AddNew(FFenceNodes[i]->Easting(), FFenceNodes[i]->Northing(), 0);
    return r;
}

void TekKvFence::UpdateExtentObject()
{
    if (FUpdatingExtent)
        return; // ExtentObject() below asks again while the extent is empty
    FUpdatingExtent = true;
    TqmExtent *e = ExtentObject();
    e->Clear();
    // A fence without nodes leaves the extent cleared.
    if (!FFenceNodes.IsEmpty()) {
        e->MinMaxInit2D();
        for (int i = 0; i < FFenceNodes.Count(); ++i)
            e->ExpandToContain(FFenceNodes[i]->Easting(), FFenceNodes[i]->Northing(), 0);
        e->MinMaxFinalize2D();
    }
    FUpdatingExtent = false;
}

void TekKvFence::SceneExtentChanged(const TqmExtent *OldExtent, const TqmExtent *NewExtent)
{
    TekKvObject::SceneExtentChanged(OldExtent, NewExtent);
    UpdateSegments();
}

// ---------------------------------------------------------------- exports

QString TekKvFence::GetGeometrySQL(bool ACloseAsRegion, int AEpsg) const
{
    QStringList pairs;
    for (int i = 0; i < FFenceNodes.Count(); ++i)
        pairs << FenceCoordText(FFenceNodes[i]->Easting()) + QLatin1Char(' ')
                     + FenceCoordText(FFenceNodes[i]->Northing());
    QString wkt;
    // The shape depends on the number of nodes: none give an empty collection, one a point, and
    // two a line even if a region is asked for, as a ring needs three corners. With
    // ACloseAsRegion, the nodes (0 0), (10 0) and (10 10) become POLYGON((0 0,10 0,10 10,0 0)).
    if (pairs.isEmpty()) {
        wkt = QStringLiteral("GEOMETRYCOLLECTION EMPTY");
    } else if (pairs.size() == 1) {
        wkt = QStringLiteral("POINT(%1)").arg(pairs.first());
    } else if (ACloseAsRegion && pairs.size() >= 3) {
        // A polygon ring must end where it begins.
        if (pairs.last() != pairs.first())
            pairs << pairs.first();
        wkt = QStringLiteral("POLYGON((%1))").arg(pairs.join(QLatin1Char(',')));
    } else {
        wkt = QStringLiteral("LINESTRING(%1)").arg(pairs.join(QLatin1Char(',')));
    }
    return QStringLiteral("GeomFromText('%1', %2)").arg(wkt).arg(AEpsg);
}

namespace {

// QSaveFile writes to a temporary file and replaces the target at commit, so a failure leaves an
// existing file as it was. Each line ends with CR LF, the last one included.
void WriteLines(const QString &AFileName, const QStringList &ALines)
{
    QSaveFile f(AFileName);
    if (!f.open(QIODevice::WriteOnly))
        throw kv::EKvError(QStringLiteral("Cannot create file %1: %2").arg(AFileName, f.errorString()));
    const QByteArray data = (ALines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    if (f.write(data) != data.size() || !f.commit())
        throw kv::EKvError(QStringLiteral("Cannot write file %1: %2").arg(AFileName, f.errorString()));
}

} // namespace

// The decimal sign is passed as a point and the columns are parted by semicolons, so the text does
// not follow the user's locale.
void TekKvFence::WriteFenceNodesCSV(const QString &AFileName) const
{
    QStringList lines{QStringLiteral("X;Y")};
    for (int i = 0; i < FFenceNodes.Count(); ++i)
        lines << FloatToStrGeneral(FFenceNodes[i]->Easting(), QLatin1Char('.')) + QLatin1Char(';')
                     + FloatToStrGeneral(FFenceNodes[i]->Northing(), QLatin1Char('.'));
    WriteLines(AFileName, lines);
}

// Writes the nodes as one KML line without altitudes. KML expects longitude before latitude, in
// degrees, so AToEpsg has to be a system in which x and y mean that.
void TekKvFence::WriteFenceNodesKML(const QString &AFileName, int AFromEpsg, int AToEpsg) const
{
    QString coords = QStringLiteral("<coordinates> ");
    for (int i = 0; i < FFenceNodes.Count(); ++i) {
        double x = FFenceNodes[i]->Easting(), y = FFenceNodes[i]->Northing();
        // Changes x and y in place; they are copies, so the nodes keep their own coordinates.
        TKalvoraCoordUtils::TransformCoords(x, y, AFromEpsg, AToEpsg);
        coords += FenceCoordText(x) + QLatin1Char(',') + FenceCoordText(y) + QLatin1Char(' ');
    }
    coords += QStringLiteral("</coordinates>");
    const QStringList lines{
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"),
        QStringLiteral("<kml xmlns=\"http://www.opengis.net/kml/2.2\">"),
        QStringLiteral("<Placemark>"),
        QStringLiteral("<name> ") + FDisplayName.toHtmlEscaped() + QStringLiteral(" </name>"),
        QStringLiteral("<description> Exported from Kalvora3D </description>"),
        QStringLiteral("<MultiGeometry>"),
        QStringLiteral("<LineString>"),
        coords,
        QStringLiteral("</LineString>"),
        QStringLiteral("</MultiGeometry>"),
        QStringLiteral("</Placemark>"),
        QStringLiteral("</kml>"),
    };
    WriteLines(AFileName, lines);
}

// False means that no file name was given. A failed write throws EKvError instead.
bool TekKvFence::ExportFenceNodesDialogCSV()
{
    TFileNameQuestion q;
    q.Save = true;
    q.Title = QStringLiteral("Export to CSV");
    q.NameFilters = {QStringLiteral("CSV File (*.csv)")};
    q.DefaultSuffix = QStringLiteral("csv");
    if (!AskFileName(q))
        return false;
    WriteFenceNodesCSV(q.FileName);
    return true;
}

bool TekKvFence::ExportFenceNodesDialogKML(int AFromEpsg, int AToEpsg)
{
    TFileNameQuestion q;
    q.Save = true;
    q.Title = QStringLiteral("Export to KML");
    q.NameFilters = {QStringLiteral("KML File (*.kml)")};
    q.DefaultSuffix = QStringLiteral("kml");
    if (!AskFileName(q))
        return false;
    WriteFenceNodesKML(q.FileName, AFromEpsg, AToEpsg);
    return true;
}

// ---------------------------------------------------------------- information

QString TekKvFence::InfoText()
{
    const QChar cr(u'\r');
    return DisplayName() + cr + cr + QStringLiteral("Top Elevation: ") + FloatToStrFixed(FTop, 1) + cr
           + QStringLiteral("Bottom Elevation: ") + FloatToStrFixed(FBottom, 1) + cr + QStringLiteral("Height: ")
           + FloatToStrFixed(FTop - FBottom, 1) + cr + QStringLiteral("Length: ") + FloatToStrFixed(GetLengthFence(), 1)
           + cr + QStringLiteral("Segments: ") + QString::number(SegmentCount());
}

void TekKvFence::ShowInfo()
{
    AskUser(InfoText(), TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

// ---------------------------------------------------------------- persistence

void TekKvFence::SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode)
{
    // The nodes live in their cache file; it is written first so that the
    // object's cache list in the XML names it.
    SaveCacheFenceNodes();
    SaveCacheFenceBitmap();
    TekKvObject::SaveXML(XMLDocument, ObjectNode);
    XMLWriteFloat(ObjectNode, QStringLiteral("Top"), FTop);
    XMLWriteFloat(ObjectNode, QStringLiteral("Bottom"), FBottom);
    XMLWriteBool(ObjectNode, QStringLiteral("FenceVisible"), FFenceVisible);
    XMLWriteBool(ObjectNode, QStringLiteral("HideCrossing"), FHideCrossing);
    XMLWriteFloat(ObjectNode, QStringLiteral("HandlesSize"), FHandlesSize);
    XMLWriteBool(ObjectNode, QStringLiteral("HandlesVisible"), FHandlesVisible);
    XMLWriteBool(ObjectNode, QStringLiteral("OutlineVisible"), FOutlineVisible);
    XMLWriteString(ObjectNode, QStringLiteral("GraphicDatasetName"), FGraphicDatasetName);
    XMLWriteBool(ObjectNode, QStringLiteral("BlankingActive"), FBlankingActive);
    // The scene node knows whether labels are shown, so its state goes into the settings before
    // they are written.
    FLabelSettings->Visible = FGLLabels->Visible();
    FLabelSettings->SaveXML(XMLDocument, ObjectNode, QStringLiteral("LabelSettings"));
    XMLWriteMaterial(XMLDocument, ObjectNode, FGLFreeform->Material(), QStringLiteral("Material"));
}

void TekKvFence::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode)
{
    // SetVisible looks at this flag and leaves the blanking alone while the XML is read. The catch
    // below clears it as well, so that a failed load does not leave it set.
    FLoadingXML = true;
    try {
        TekKvObject::LoadXML(XMLDocument, ObjectNode);
        const QChar sep = XMLDecimalSep();
        // The present value serves as the default for an entry that is not there.
        FTop = XMLReadFloat(ObjectNode, QStringLiteral("Top"), FTop, sep);
        FBottom = XMLReadFloat(ObjectNode, QStringLiteral("Bottom"), FBottom, sep);
        SetFenceVisible(XMLReadBool(ObjectNode, QStringLiteral("FenceVisible"), FFenceVisible));
        FHideCrossing = XMLReadBool(ObjectNode, QStringLiteral("HideCrossing"), FHideCrossing);
        FHandlesSize = XMLReadFloat(ObjectNode, QStringLiteral("HandlesSize"), FHandlesSize, sep);
        SetHandlesVisible(XMLReadBool(ObjectNode, QStringLiteral("HandlesVisible"), FHandlesVisible));
        SetOutlineVisible(XMLReadBool(ObjectNode, QStringLiteral("OutlineVisible"), FOutlineVisible));
        FGraphicDatasetName = XMLReadString(ObjectNode, QStringLiteral("GraphicDatasetName"), QString());
        // The saved state is kept apart from FBlankingActive; no blanking is started while the XML
        // is read.
        FBlankingActiveLoad = XMLReadBool(ObjectNode, QStringLiteral("BlankingActive"), false);
        FLabelSettings->LoadXML(XMLDocument, ObjectNode, QStringLiteral("LabelSettings"), sep);
        XMLReadMaterial(XMLDocument, ObjectNode, FGLFreeform->Material(), QStringLiteral("Material"), sep);
        // Projects from before the nodes cache keep the nodes in the XML.
        const QDomElement legacy = ObjectNode.firstChildElement(QStringLiteral("FenceNodes"));
        if (!legacy.isNull())
            FFenceNodes.LoadXML(XMLDocument, ObjectNode, QStringLiteral("FenceNodes"), sep);
    } catch (...) {
        FLoadingXML = false;
        throw;
    }
    FLoadingXML = false;
}

void TekKvFence::SaveCache()
{
    TekKvObject::SaveCache();
    SaveCacheFenceNodes();
    SaveCacheFenceBitmap();
}

void TekKvFence::SaveCacheFenceBitmap()
{
    // Each try starts over with the present image and file name. The waits of 2 and 3 seconds give
    // a file that is in use for a moment time to become free.
    Retry(3, {std::chrono::milliseconds(2000), std::chrono::milliseconds(3000)}, [this] {
        const QString shortName = CacheFileShortName(CacheIndexBitmap);
        const QImage image = FenceBitmap();
        if (image.isNull()) {
            // An untextured wall keeps no bitmap file (and no entry for one).
            if (TekKvCacheFile *cf = CacheManager()->GetCacheFile(shortName, false)) {
                const QString fileName = cf->FileNameFull();
                // The file goes before its entry. If the deletion fails, the entry is still there
                // and the next try finds the file again.
                if (QFile::exists(fileName) && !QFile::remove(fileName))
                    throw ECacheFileException(QStringLiteral("Cannot delete %1").arg(fileName));
                CacheManager()->DeleteCacheFile(shortName);
            }
            return;
        }
        TekKvCacheFile *cf = CacheManager()->GetCacheFile(shortName, true);
        const QString fileName = cf->FileNameFull();
        QSaveFile f(fileName);
        // If a step fails, commit is not reached or has no effect, and the former bitmap file
        // stays in place.
        if (!f.open(QIODevice::WriteOnly) || !image.convertToFormat(QImage::Format_ARGB32).save(&f, "BMP")
            || !f.commit())
            throw ECacheFileException(QStringLiteral("Cannot write %1").arg(fileName));
    });
}

void TekKvFence::SaveCacheFenceNodes()
{
    SaveCacheCoords(CacheManager()->GetCacheFile(CacheFileShortName(CacheIndexNodes), true), FFenceNodes);
}

// The file holds a header, the node count as a 32-bit integer, and then easting and northing of
// each node as doubles. Elevations are not stored. The coordinates are captured by reference, so
// they must not change until the tries are over.
void SaveCacheCoords(TekKvCacheFile *ACacheFile, const TqmCoords &ACoords)
{
    Retry(3, {std::chrono::milliseconds(2000), std::chrono::milliseconds(5000)}, [ACacheFile, &ACoords] {
        try {
            ACacheFile->StreamCreate();
            ACacheFile->WriteHeader();
            ACacheFile->WriteInt(std::int32_t(ACoords.Count()));
            for (int i = 0; i < ACoords.Count(); ++i) {
                ACacheFile->WriteDbl(ACoords[i]->Easting());
                ACacheFile->WriteDbl(ACoords[i]->Northing());
            }
            ACacheFile->StreamFree();
        } catch (...) {
            // A failed try gives up its stream before Retry starts again with StreamCreate.
            ACacheFile->StreamDiscard();
            throw;
        }
    });
}

// Reads what SaveCacheCoords writes and sets the elevations to 0. With AOldSingles, files up to
// version 3 are read as 4-byte coordinates. The list is emptied first, and after an error it holds
// the nodes read so far, while the exception goes on to the caller.
void LoadCacheCoords(TekKvCacheFile *ACacheFile, TqmCoords &ACoords, bool AOldSingles)
{
    ACoords.Clear();
    try {
        ACacheFile->StreamOpen();
        ACacheFile->ReadHeader();
        // The version is asked for after ReadHeader, since it comes from the file.
        const bool singles = AOldSingles && ACacheFile->VersionRead() <= 3;
        const std::int32_t n = ACacheFile->ReadInt();
        const qint64 left = QFileInfo(ACacheFile->FileNameFull()).size() - ACacheFile->StreamPosition();
        // Compares the count with the bytes left before the loop relies on it: 1000 nodes need
        // 16000 bytes as doubles or 8000 as singles. The product is formed in 64 bits, so a huge
        // count cannot overflow it.
        if (n < 0 || left < qint64(n) * (singles ? 8 : 16))
            throw ECacheFileException(
                QStringLiteral("Invalid node count %1 in %2").arg(n).arg(ACacheFile->FileNameFull()));
        for (std::int32_t i = 0; i < n; ++i) {
            const double x = singles ? double(ACacheFile->ReadSin()) : ACacheFile->ReadDbl();
            const double y = singles ? double(ACacheFile->ReadSin()) : ACacheFile->ReadDbl();
            ACoords.AddNew(x, y, 0);
        }
        ACacheFile->StreamFree();
    } catch (...) {
        ACacheFile->StreamFree();
        throw;
    }
}

void TekKvFence::LoadCache()
{
    TekKvObject::LoadCache();
    if (CacheManager()->VersionRead() < 1)
        return; // the nodes came with the XML
    // From version 1 on the cache file is the source, so nodes already in the list are dropped. If
    // there is no nodes file, the fence stays empty.
    FFenceNodes.Clear();
    TekKvCacheFile *cf = CacheManager()->GetCacheFile(CacheFileShortName(CacheIndexNodes), false);
    if (!cf)
        return;
    LoadCacheCoords(cf, FFenceNodes, true);
    // A disabled fence gets its nodes but not its picture. SetEnabled calls this method again when
    // the fence is turned on.
    if (!Enabled())
        return;
    SetFenceBitmap(nullptr);
    if (TekKvCacheFile *bf = CacheManager()->GetCacheFile(CacheFileShortName(CacheIndexBitmap), false)) {
        QImage image;
        // A missing, empty or unreadable bitmap is no error; the wall just stays without a
        // picture.
        if (QFileInfo(bf->FileNameFull()).size() > 0 && image.load(bf->FileNameFull(), "BMP") && image.width() > 0
            && image.height() > 0)
            SetFenceBitmap(&image);
    }
}

// LoadXML and LoadCache leave the nodes as a bare list. Segments, wall, handles, labels and
// outline are built from it here.
void TekKvFence::AfterLoadObject()
{
    TekKvObject::AfterLoadObject();
    UpdateSegments();
    UpdateLabelPositions();
}

void TekKvFence::SetVisible(bool AValue)
{
    TekKvObject::SetVisible(AValue);
    if (ProfileBitmapRendering())
        return;
    if (TfKalvoraFilerEditor *fe = KalvoraFilerEditor(); !fe || !fe->IsLoading())
        UpdateFreeformLayers();
    if (FLoadingXML)
        return;
    // FHiddenActive records that hiding the fence switched its blanking off. A fence that was not
    // blanking when it was hidden therefore does not start to blank when it is shown again.
    if (AValue && FHiddenActive) {
        SetBlankingActive(true);
        FHiddenActive = false;
    } else if (!AValue && FBlankingActive) {
        // The flag stays set while hidden, so that showing the fence again
        // brings the blanking back.
        FHiddenActive = true;
        SetBlankingActive(false);
    }
}

void TekKvFence::TreeNodePostPaint(QPainter &Canvas, const QRect &Rect)
{
    TekKvObject::TreeNodePostPaint(Canvas, Rect);
    if (!FBlankingActive)
        return;
    const QPen old = Canvas.pen();
    Canvas.setPen(Qt::blue);
    // QRect::right() is one less than left plus width, hence the + 1; 5 pixels of space follow.
    // drawText takes the baseline as its height, so the font's ascent is added to the top.
    Canvas.drawText(Rect.right() + 1 + 5, Rect.top() + 1 + Canvas.fontMetrics().ascent(), QStringLiteral("BLANKED"));
    Canvas.setPen(old);
}
