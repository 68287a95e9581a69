/*
 * Flies a helicopter with a suspended transmitter loop along a movement path and paints the ground
 * it covers onto a surface's picture. The animation owns the two parts and holds only names of the
 * path and surfaces; PrepareStart turns these into pointers and copies the conductor's picture,
 * and Start then hands the whole animation to the movement. During a run, DoAnimationStep copies a
 * circle from the source picture into the result picture and sends it to the conductor. The loop's
 * rings move on their own, through a behaviour that calls FrameProgress. Reset or destruction
 * gives the conductor its own picture back, while Stop leaves the painted one. The mesh comes from
 * a dataset or from the cache file.
 */
#include "kvAnimationSkyTEM.h"

#include "kvDatasetFiles.h"
#include "kvDatasetManager.h"
#include "kvFormatSettings.h"
#include "kvFreeform.h"
#include "kvGLWrappers.h"
#include "kvKalvora.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraManagerTree.h"
#include "kvKalvoraSettings.h"
#include "kvCacheManager.h"
#include "kvMeshObject.h"
#include "kvColor.h"
#include "kvLog.h"
#include "kvMovement.h"
#include "kvObjectEditors.h"
#include "kvSurface.h"
#include "kvUserQuestion.h"
#include "qmGrid.h"
#include "qmXMLUtils.h"
#include "scene/kvGLPrimitives.h"
#include "kvSceneUi.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Without project settings the factor is 1, so heights and ring distances then count unscaled.
double SkyTEMVerticalScale()
{
    const TekKalvoraSettings *s = ProjectSettings();
    return s ? s->VerticalScale() : 1.0;
}

// Ignores case; used for object names as well as class names.
bool SkyTEMSameName(const QString &A, const QString &B)
{
    return A.compare(B, Qt::CaseInsensitive) == 0;
}

// The new pipe is both owned by AParent and one of its scene children. It has no nodes yet, so the
// caller adds the path.
TekGLPipe *SkyTEMPipe(TGLBaseSceneObject *AParent, double ARadius, int ASlices)
{
    auto *p = new TekGLPipe(AParent);
    AParent->AddChild(p);
    p->SetRadius(ARadius);
    p->SetSlices(ASlices);
    return p;
}

// The loop's rings fall on every cadencer step.
class TSkyTEMRingStepper : public TGLBehaviour
{
public:
    explicit TSkyTEMRingStepper(TekSkyTEMLoop *ALoop) : FLoop(ALoop) {}
    QString FriendlyName() const override { return QStringLiteral("SkyTEM Rings"); }
    // Runs whether or not an animation is active; FrameProgress itself returns at once while the
    // loop is stopped.
    void DoProgress(const TGLProgressTimes &progressTime) override { FLoop->FrameProgress(progressTime.deltaTime); }

private:
    // Not owned. The loop holds this behaviour through AddBehaviour, so the pointer leads back to
    // the holder.
    TekSkyTEMLoop *FLoop;
};

// The suspension wires: from, to (local loop coordinates).
constexpr double kSkyTEMWires[18][6] = {
    {0, -17, 0, -4, -25.75, 3},  {-4, -25.75, 3, -8, -32, 3.5},   {-4, -25.75, 3, -6.5, -32, 6.5},
    {0, -17, 0, 4, -25.75, 3},   {4, -25.75, 3, 8, -32, 3.5},     {4, -25.75, 3, 6.5, -32, 6.5},
    {0, -17, 0, -4, -25.75, -3}, {-4, -25.75, -3, -8, -32, -3.5}, {-4, -25.75, -3, -6.5, -32, -6.5},
    {0, -17, 0, 4, -25.75, -3},  {4, -25.75, -3, 8, -32, -3.5},   {4, -25.75, -3, 6.5, -32, -6.5},
    {0, -17, 0, 0, -25, 5.7},    {0, -25, 5.7, -2, -32, 11},      {0, -25, 5.7, 2, -32, 11},
    {0, -17, 0, 0, -25, -5.7},   {0, -25, -5.7, -2, -32, -11},    {0, -25, -5.7, 2, -32, -11},
};

} // namespace

// ---------------------------------------------------------------- loop

TekSkyTEMLoop::TekSkyTEMLoop(TComponent *AOwner) : TekKvObjectBase(AOwner)
{
    // The tow cable runs from the loop's origin down to y = -17, the point where the suspension
    // wires begin.
    FWire = SkyTEMPipe(this, 0.05, 16);
    FWire->AddNode(0, 0, 0);
    FWire->AddNode(0, -17, 0);
    FFrameWires = new TekKvObjectBase(this);
    AddChild(FFrameWires);
    // The table holds six groups of three: a wire from the cable's end at (0, -17, 0) to a branch
    // point, then two from there down to the frame's height, y = -32. Moving a branch point means
    // changing all three rows of its group.
    for (const auto &w : kSkyTEMWires) {
        TekGLPipe *p = SkyTEMPipe(FFrameWires, 0.05, 16);
        p->AddNode(w[0], w[1], w[2]);
        p->AddNode(w[3], w[4], w[5]);
    }
    FFrame = SkyTEMPipe(this, 0.25, 4);
    BuildFrame();
    CreateRings();
    // Added once, for the loop's whole life; Start and Stop only switch FRunning, they don't add
    // or remove the behaviour.
    AddBehaviour(std::make_unique<TSkyTEMRingStepper>(this));
}

namespace {
// A template because pipes, the mesh and the disk are different types with the same three
// callbacks. The lambdas keep a bare pointer to the animation, so it must live as long as the
// shapes can send events. Button, shift state and coordinates are dropped.
template <typename T> void SkyTEMBindMouse(T *AShape, TekKvAnimationSkyTEM *AAnimation)
{
    AShape->OnMouseDblClick = [AAnimation](TGLBaseSceneObject *Sender) { AAnimation->ObjectMouseDblClick(Sender); };
    AShape->OnMouseDown = [AAnimation](TGLBaseSceneObject *Sender, Qt::MouseButton, TShiftState, int, int) {
        AAnimation->ObjectMouseDown(Sender);
    };
    AShape->OnMouseShowInfo = [AAnimation](TGLBaseSceneObject *Sender) { AAnimation->ObjectMouseShowInfo(Sender); };
}
} // namespace

// Binds the fixed parts only. CreateRings replaces the rings again and again, so handlers set on
// them here would not last.
void TekSkyTEMLoop::AssignMouseEvents(TekKvAnimationSkyTEM *AAnimation)
{
    SkyTEMBindMouse(FWire, AAnimation);
    SkyTEMBindMouse(FFrame, AAnimation);
    for (int i = 0; i < FFrameWires->Count(); ++i)
        if (auto *p = dynamic_cast<TekGLPipe *>(FFrameWires->Children(i)))
            SkyTEMBindMouse(p, AAnimation);
}

void TekSkyTEMHelicopter::AssignMouseEvents(TekKvAnimationSkyTEM *AAnimation)
{
    SkyTEMBindMouse(FGLHelicopter, AAnimation);
    SkyTEMBindMouse(FGLDisk, AAnimation);
}

int TekSkyTEMLoop::WireCount() const
{
    // Counts the suspension wires alone, 18 after construction; the tow cable and the frame are
    // not children of FFrameWires.
    return FFrameWires->Count();
}

// Six corners at y = -32, with the first one repeated at the end to close the outline. The nodes
// are cleared first because loading and a change of vertical scale call this again.
void TekSkyTEMLoop::BuildFrame()
{
    FFrame->ClearNodes();
    for (const auto &n :
         {osg::Vec3d(0, -32, 13), osg::Vec3d(-8, -32, 5), osg::Vec3d(-8, -32, -5), osg::Vec3d(0, -32, -13),
          osg::Vec3d(8, -32, -5), osg::Vec3d(8, -32, 5), osg::Vec3d(0, -32, 13)})
        FFrame->AddNode(n);
}

// Replaces all rings by hidden ones, spread evenly over the fall distance. With 8 rings, a
// distance of 200 and scale 1 they are 25 apart: ring 0 at y = -34, ring 1 at -59, ring 7 at -209.
// Pointers taken earlier from Rings() are invalid afterwards.
void TekSkyTEMLoop::CreateRings()
{
    for (TGLTorus *r : FRings)
        delete r;
    FRings.clear();
    const double vs = SkyTEMVerticalScale();
    for (int i = 0; i < FRingCount; ++i) {
        auto *ring = new TGLTorus(this);
        AddChild(ring);
        ring->SetDirection(osg::Vec3d(0, 1, 0));
        ring->SetMajorRadius(8);
        ring->SetMinorRadius(FRingMinorRadius);
        ring->SetRings(24);
        ring->SetSides(6);
        // The diffuse alpha set next shows only with a blending mode that uses it.
        ring->Material().SetBlendingMode(TBlendingMode::bmTransparency);
        ring->Material().FrontProperties().SetDiffuseAlpha(0.4f);
        // A ring stays hidden until Start shows it (ring 0 only) or until it wraps to the top in
        // FrameProgress.
        ring->SetVisible(false);
        // The division is reached only with at least one ring, so a count of 0 does no harm here.
        ring->SetPosition(0, -FramePosition() - i * (FRingMaxDist * vs / FRingCount), 0);
        FRings.push_back(ring);
    }
}

// Only ring 0, at the top, is shown. The others start hidden further down and appear as they wrap,
// the lowest first: ring 7 comes to the top when ring 0 has fallen 25 units. So the rings seem to
// leave the loop one after another.
void TekSkyTEMLoop::Start()
{
    FRunning = true;
    // Built anew so that each run begins from the start positions and with the present vertical
    // scale.
    CreateRings();
    if (!FRings.empty())
        FRings.front()->SetVisible(true);
}

// Only hides the rings; they keep their places until the next CreateRings.
void TekSkyTEMLoop::Stop()
{
    FRunning = false;
    for (TGLTorus *r : FRings)
        r->SetVisible(false);
}

// The distance is in scaled scene units, so the vertical scale is divided out before the slope
// applies. The 8 is the ring's radius at the start depth. With slope 2 a distance of 100 gives 208
// at scale 1, and 108 at scale 2.
double TekSkyTEMLoop::GetFootprintRadius(double ARingDist) const
{
    return ARingDist * FRingSlope / SkyTEMVerticalScale() + 8;
}

// Moves each ring by time and speed, hidden ones too, since their wrap is what makes them visible.
// With speed 30 and scale 1 a step of 0.1 s lowers a ring from -34 to -37, and its radius grows
// from 8 to 3 * 2 + 8 = 14.
void TekSkyTEMLoop::FrameProgress(double ADeltaTime)
{
    if (!FRunning)
        return;
    const double vs = SkyTEMVerticalScale();
    // The lowest place of a ring: with the default distance and scale 1 this is -200 - 34 = -234.
    const double bottom = -(FRingMaxDist * vs) - FramePosition();
    for (TGLTorus *r : FRings) {
        osg::Vec3d p = r->Position();
        p.y() -= ADeltaTime * FRingSpeed * vs;
        if (p.y() < bottom) {
            // Adding the full distance, rather than setting the top position, keeps the overshoot
            // and with it the even spacing: -235 becomes -35, not -34.
            p.y() += FRingMaxDist * vs;
            r->SetMajorRadius(8);
            r->SetVisible(true);
        }
        r->SetPosition(p);
        r->SetMajorRadius(GetFootprintRadius(-p.y() - FramePosition()));
    }
}

// A negative count becomes 0, which means no rings at all.
void TekSkyTEMLoop::SetRingCount(int AValue)
{
    FRingCount = std::max(0, AValue);
    CreateRings();
}

// FrameProgress reads the speed at each step; the rebuild also puts the rings back to their start
// places, hidden.
void TekSkyTEMLoop::SetRingSpeed(double AValue)
{
    FRingSpeed = AValue;
    CreateRings();
}

void TekSkyTEMLoop::SetRingSlope(double AValue)
{
    FRingSlope = AValue;
    CreateRings();
}

// The distance sets both the spacing and the depth at which rings wrap. Without the rebuild the
// old spacing would not fit the new range.
void TekSkyTEMLoop::SetRingMaxDist(double AValue)
{
    FRingMaxDist = AValue;
    CreateRings();
}

// The thickness is given to a torus only when it is created, so the rings must be rebuilt for it
// to show.
void TekSkyTEMLoop::SetRingMinorRadius(double AValue)
{
    FRingMinorRadius = AValue;
    CreateRings();
}

// Ring places are computed with the vertical scale, so a running loop is restarted to place them
// afresh. A stopped loop needs nothing, because the next Start rebuilds them.
void TekSkyTEMLoop::UpdateVerticalScale()
{
    TekKvObjectBase::UpdateVerticalScale();
    BuildFrame();
    if (FRunning) {
        Stop();
        Start();
    }
}

// Floats keep two decimals, so finer settings are rounded on saving. The running state is not
// stored.
void TekSkyTEMLoop::SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode)
{
    TekKvObjectBase::SaveXML(XMLDocument, ObjectNode);
    const osg::Vec3d p = Position(), s = Scale();
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("PositionX"), p.x(), 2);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("PositionY"), p.y(), 2);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("PositionZ"), p.z(), 2);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("ScaleX"), s.x(), 2);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("ScaleY"), s.y(), 2);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("ScaleZ"), s.z(), 2);
    XMLWriteInteger(ObjectNode, QStringLiteral("RingCount"), FRingCount);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("RingSpeed"), FRingSpeed, 2);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("RingSlope"), FRingSlope, 2);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("RingMaxDist"), FRingMaxDist, 2);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("RingMinorRadius"), FRingMinorRadius, 2);
}

// The present values serve as defaults, so a missing key leaves its setting as it was.
void TekSkyTEMLoop::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode, QChar AXMLDecimalSep)
{
    TekKvObjectBase::LoadXML(XMLDocument, ObjectNode, AXMLDecimalSep);
    const QChar sep = AXMLDecimalSep;
    const osg::Vec3d p = Position(), s = Scale();
    SetPosition(XMLReadFloat(ObjectNode, QStringLiteral("PositionX"), p.x(), sep),
                XMLReadFloat(ObjectNode, QStringLiteral("PositionY"), p.y(), sep),
                XMLReadFloat(ObjectNode, QStringLiteral("PositionZ"), p.z(), sep));
    SetScale(XMLReadFloat(ObjectNode, QStringLiteral("ScaleX"), s.x(), sep),
             XMLReadFloat(ObjectNode, QStringLiteral("ScaleY"), s.y(), sep),
             XMLReadFloat(ObjectNode, QStringLiteral("ScaleZ"), s.z(), sep));
    // The same lower limit as in SetRingCount, which is bypassed here: the fields are written
    // directly so that the rings are rebuilt once at the end and not once per setting.
    FRingCount = std::max(0, XMLReadInteger(ObjectNode, QStringLiteral("RingCount"), FRingCount));
    FRingSpeed = XMLReadFloat(ObjectNode, QStringLiteral("RingSpeed"), FRingSpeed, sep);
    FRingSlope = XMLReadFloat(ObjectNode, QStringLiteral("RingSlope"), FRingSlope, sep);
    FRingMaxDist = XMLReadFloat(ObjectNode, QStringLiteral("RingMaxDist"), FRingMaxDist, sep);
    FRingMinorRadius = XMLReadFloat(ObjectNode, QStringLiteral("RingMinorRadius"), FRingMinorRadius, sep);
    BuildFrame();
    CreateRings();
}

// ---------------------------------------------------------------- helicopter

TekSkyTEMHelicopter::TekSkyTEMHelicopter(TComponent *AOwner) : TekKvObjectBase(AOwner)
{
    FGLHelicopter = new TekGLFreeform(this);
    AddChild(FGLHelicopter);
    // This placement belongs to the node, not to the mesh. RefreshData puts it back after loading,
    // and LoadXML may replace it.
    FGLHelicopter->SetPosition(-0.53, 2, -13);
    FGLHelicopter->SetScale(0.03, 0.03, 0.03);
    FGLHelicopter->SetDirection(osg::Vec3d(0, 1, 0));
    // The rotor is a flat, half transparent disk with a small hole in the middle, shown separately
    // from the mesh; refreshing the mesh doesn't touch it.
    FGLDisk = new TekGLDisk(this);
    AddChild(FGLDisk);
    FGLDisk->SetDirection(osg::Vec3d(0, 1, 0));
    FGLDisk->SetPosition(0.04, 4.4, 0.14);
    FGLDisk->SetOuterRadius(9.5);
    FGLDisk->SetInnerRadius(0.788);
    FGLDisk->SetSlices(30);
    FGLDisk->Material().SetBlendingMode(TBlendingMode::bmTransparency);
    FGLDisk->Material().FrontProperties().SetDiffuseAlpha(0.5f);
}

bool TekSkyTEMHelicopter::RefreshData()
{
    // No dataset chosen is a valid state: the mesh is emptied and the result is true, so the
    // animation's own refresh doesn't fail because of it. The cache is not written here.
    if (FDatasetName.isEmpty()) {
        FGLHelicopter->ClearMeshObjects();
        FGLHelicopter->StructureChanged();
        return true;
    }
    TekKalvoraDatasetManager *m = KalvoraDatasetManager();
    auto *ds = m ? dynamic_cast<TekKvDatasetFreeformFile *>(m->GetDataset(FDatasetName)) : nullptr;
    // With an unknown name, or a dataset of another kind, the mesh on screen and the cache stay as
    // they are.
    if (!ds)
        return false;
    // While the scene extent moves, the mesh goes (it is read again afterwards).
    if (TekKalvoraGlobal *g = KalvoraGlobal(); g && g->MovingSceneExtent()) {
        FGLHelicopter->ClearMeshObjects();
        FGLHelicopter->StructureChanged();
    }
    // An offline dataset gives no new mesh. What the node holds, for instance a mesh read by
    // LoadCache, is written to the cache again, and false reports that nothing was loaded.
    if (!ds->GetOnLine()) {
        FGLHelicopter->StructureChanged();
        SaveAnimationCache();
        return false;
    }
    // Loading may move and scale the mesh: its placement is kept.
    const bool visible = FGLHelicopter->Visible();
    const osg::Vec3d position = FGLHelicopter->Position(), scale = FGLHelicopter->Scale();
    const osg::Vec3d direction = FGLHelicopter->Direction();
    ds->GetData(*FGLHelicopter);
    FGLHelicopter->SetVisible(visible);
    FGLHelicopter->SetPosition(position);
    FGLHelicopter->SetScale(scale);
    FGLHelicopter->SetDirection(direction);
    FGLHelicopter->StructureChanged();
    SaveAnimationCache();
    return true;
}

// Does nothing when the owner is not this kind of animation, so the helicopter can also exist
// without one.
void TekSkyTEMHelicopter::SaveAnimationCache()
{
    if (auto *a = dynamic_cast<TekKvAnimationSkyTEM *>(Owner()))
        a->SaveCache();
}

// The mesh itself is not stored here, only the dataset name and the placement. Two decimals keep
// the default scale 0.03, but 0.034 would come back as 0.03. The inner rotor radius has three, as
// 0.788 would otherwise become 0.79.
void TekSkyTEMHelicopter::SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode)
{
    TekKvObjectBase::SaveXML(XMLDocument, ObjectNode);
    const osg::Vec3d s = FGLHelicopter->Scale(), p = FGLHelicopter->Position(), r = FGLDisk->Position();
    XMLWriteBool(ObjectNode, QStringLiteral("HeliVisible"), FGLHelicopter->Visible());
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("HeliScaleX"), s.x(), 2);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("HeliScaleY"), s.y(), 2);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("HeliScaleZ"), s.z(), 2);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("HeliPositionX"), p.x(), 2);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("HeliPositionY"), p.y(), 2);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("HeliPositionZ"), p.z(), 2);
    XMLWriteString(ObjectNode, QStringLiteral("HeliDatasetName"), FDatasetName);
    XMLWriteBool(ObjectNode, QStringLiteral("RotorVisible"), FGLDisk->Visible());
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("RotorX"), r.x(), 2);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("RotorZ"), r.z(), 2);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("RotorY"), r.y(), 2);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("RotorOuterRadius"), FGLDisk->OuterRadius(), 2);
    // The inner radius is stored under its own key (the older files repeat the outer radius there).
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("RotorInnerRadius"), FGLDisk->InnerRadius(), 3);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("RotorAlpha"), FGLDisk->Material().FrontProperties().Diffuse().a(),
                          2);
}

// Reads settings only; a new dataset name brings no mesh until RefreshData runs.
void TekSkyTEMHelicopter::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode, QChar AXMLDecimalSep)
{
    TekKvObjectBase::LoadXML(XMLDocument, ObjectNode, AXMLDecimalSep);
    const QChar sep = AXMLDecimalSep;
    const osg::Vec3d s = FGLHelicopter->Scale(), p = FGLHelicopter->Position(), r = FGLDisk->Position();
    FGLHelicopter->SetVisible(XMLReadBool(ObjectNode, QStringLiteral("HeliVisible"), FGLHelicopter->Visible()));
    FGLHelicopter->SetScale(XMLReadFloat(ObjectNode, QStringLiteral("HeliScaleX"), s.x(), sep),
                            XMLReadFloat(ObjectNode, QStringLiteral("HeliScaleY"), s.y(), sep),
                            XMLReadFloat(ObjectNode, QStringLiteral("HeliScaleZ"), s.z(), sep));
    FGLHelicopter->SetPosition(XMLReadFloat(ObjectNode, QStringLiteral("HeliPositionX"), p.x(), sep),
                               XMLReadFloat(ObjectNode, QStringLiteral("HeliPositionY"), p.y(), sep),
                               XMLReadFloat(ObjectNode, QStringLiteral("HeliPositionZ"), p.z(), sep));
    FDatasetName = XMLReadString(ObjectNode, QStringLiteral("HeliDatasetName"), FDatasetName);
    FGLDisk->SetVisible(XMLReadBool(ObjectNode, QStringLiteral("RotorVisible"), FGLDisk->Visible()));
    FGLDisk->SetPosition(XMLReadFloat(ObjectNode, QStringLiteral("RotorX"), r.x(), sep),
                         XMLReadFloat(ObjectNode, QStringLiteral("RotorY"), r.y(), sep),
                         XMLReadFloat(ObjectNode, QStringLiteral("RotorZ"), r.z(), sep));
    // Read before the inner radius, which is checked against it.
    const double outer = XMLReadFloat(ObjectNode, QStringLiteral("RotorOuterRadius"), FGLDisk->OuterRadius(), sep);
    FGLDisk->SetOuterRadius(outer);
    // Older files repeat the outer radius as the inner one: such an inner
    // radius (no hole smaller than the disk) keeps the default.
    const double inner = XMLReadFloat(ObjectNode, QStringLiteral("RotorInnerRadius"), FGLDisk->InnerRadius(), sep);
    // With an outer radius of 9.5, a stored inner 9.5 fails the test and the present 0.788 stays,
    // while a stored 0.5 is taken.
    if (inner < outer)
        FGLDisk->SetInnerRadius(inner);
    FGLDisk->Material().FrontProperties().SetDiffuseAlpha(float(XMLReadFloat(
        ObjectNode, QStringLiteral("RotorAlpha"), FGLDisk->Material().FrontProperties().Diffuse().a(), sep)));
}

// ---------------------------------------------------------------- animation

TekKvAnimationSkyTEM::TekKvAnimationSkyTEM(TComponent *AOwner) : TekKvAnimation(AOwner)
{
    FObjectType = TekKvObjectType::otAnimationSkyTEM;
    FDisplayName = QStringLiteral("New SkyTEM Animation");
    FHelicopter = new TekSkyTEMHelicopter(this);
    AddChild(FHelicopter);
    FSkyTEMLoop = new TekSkyTEMLoop(this);
    AddChild(FSkyTEMLoop);
    // Both parts must exist before this, and their shapes too, as the handlers are set on the
    // shapes directly.
    FHelicopter->AssignMouseEvents(this);
    FSkyTEMLoop->AssignMouseEvents(this);
    // LoadCache chooses its way of reading by this number: a new number needs a branch there, or
    // the mesh is not read.
    CacheManager()->SetVersionWrite(1);
    CacheManager()->FileNamesShort().append(CacheFileName());
}

namespace {

// Reads the mesh list of AFile into the helicopter; false (logged) when it
// cannot be read.
bool LoadHelicopterMesh(TekGLFreeform &AMesh, const QString &AFile)
{
    QFile in(AFile);
    try {
        if (!in.open(QIODevice::ReadOnly))
            throw EKvMeshError(QStringLiteral("cannot open ") + AFile);
        KvLoadMeshList(AMesh, in);
    } catch (const kv::EKvError &e) {
        WriteLog(QStringLiteral("TekKvAnimationSkyTEM.LoadCache: the helicopter mesh was not read: ")
                 + QString::fromUtf8(e.what()));
        return false;
    }
    // Reached only after a complete read, since a failure has already returned false.
    AMesh.StructureChanged();
    return true;
}

} // namespace

// Also called by the helicopter after each refresh. Without a cache file or path it quietly stops,
// and a failed write is logged and not passed on, so a refresh doesn't fail because of the cache.
void TekKvAnimationSkyTEM::SaveCache()
{
    TekKvAnimation::SaveCache();
    TekKvCacheFile *f = CacheManager()->GetCacheFile(CacheFileName(), true);
    const QString file = f ? f->FileNameFull() : QString();
    if (file.isEmpty())
        return;
    try {
        KvSaveMeshListFile(*FHelicopter->GLHelicopter(), file);
    } catch (const kv::EKvError &e) {
        WriteLog(QStringLiteral("TekKvAnimationSkyTEM.SaveCache: the helicopter mesh was not written: ")
                 + QString::fromUtf8(e.what()));
    }
}

void TekKvAnimationSkyTEM::LoadCache()
{
    TekKvAnimation::LoadCache();
    TekKvCacheManager *cm = CacheManager();
    if (cm->VersionRead() == 0) {
        const QString legacy = QDir(cm->CacheFolder()).filePath(QStringLiteral("~Freeform.glsm"));
        if (!QFileInfo::exists(legacy))
            return;
        if (LoadHelicopterMesh(*FHelicopter->GLHelicopter(), legacy)) {
            // Deleted only after a successful read; an unreadable file stays in place and is tried
            // again at the next load.
            QFile::remove(legacy);
            SaveCache();
        }
        return;
    }
    // The false asks only for an existing entry. Versions other than 0 and 1 load no mesh, and the
    // node keeps what it has.
    if (cm->VersionRead() == 1)
        if (TekKvCacheFile *f = cm->GetCacheFile(CacheFileName(), false); f && QFileInfo::exists(f->FileNameFull()))
            LoadHelicopterMesh(*FHelicopter->GLHelicopter(), f->FileNameFull());
}

// Whichever part was pressed, the whole animation is selected.
void TekKvAnimationSkyTEM::ObjectMouseDown(TGLBaseSceneObject *Sender)
{
    Q_UNUSED(Sender);
    if (IekKvSceneUi *ui = SceneUi())
        ui->SelectInObjectManager(this);
}

// Works on the manager's selection and not on this object directly, so it relies on the press
// before it having selected this animation.
void TekKvAnimationSkyTEM::ObjectMouseDblClick(TGLBaseSceneObject *Sender)
{
    Q_UNUSED(Sender);
    // The object manager opens the editor of its selected object (later, from the event loop).
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (auto *tree = dynamic_cast<TekKalvoraManagerTree *>(g->KalvoraManager()))
            tree->PostShowEditor();
}

// The lines of the message are separated by carriage returns, and the coordinates are shown with
// one decimal.
void TekKvAnimationSkyTEM::ObjectMouseShowInfo(TGLBaseSceneObject *Sender)
{
    Q_UNUSED(Sender);
    AskUser(DisplayName() + QStringLiteral("\r\rX: ") + FloatToStrFixed(GetEasting(), 1) + QStringLiteral("\rY: ")
                + FloatToStrFixed(GetNorthing(), 1) + QStringLiteral("\rZ: ") + FloatToStrFixed(GetElevation(), 1)
                + QStringLiteral("\r"),
            TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK});
}

// Stop doesn't give the conductor its picture back, so that is a separate step, needed even when
// no run is active. Exceptions are caught and logged, because one leaving a destructor would end
// the program.
TekKvAnimationSkyTEM::~TekKvAnimationSkyTEM()
{
    CloseEditor();
    try {
        if (FRunning || FPaused)
            Stop();
        RestoreConductor();
    } catch (...) {
        LogCaught(QStringLiteral("TekKvAnimationSkyTEM"), QStringLiteral("Destroy"));
    }
}

// Must name the same pointers that PrepareStart watches and Notification clears; a new object
// pointer has to be added in all three places.
bool TekKvAnimationSkyTEM::HoldsReference(const TComponent *AObject) const
{
    return TekKvAnimation::HoldsReference(AObject) || AObject == FAnimMovement || AObject == FTerrain
           || AObject == FKGLTerrain;
}

void TekKvAnimationSkyTEM::Notification(TComponent *AComponent, TOperation Operation)
{
    if (Operation == TOperation::opRemove) {
        if (AComponent == FAnimMovement) {
            // Cleared before anything else. The run is then ended by hand here: without its
            // movement the animation has nothing to fly along.
            FAnimMovement = nullptr;
            if (FRunning || FPaused) {
                RestoreTimerMode();
                FRunning = false;
                FPaused = false;
                FSkyTEMLoop->Stop();
            }
        }
        // Separate tests, not a chain of else, because one surface can serve as both terrain and
        // conductor.
        if (AComponent == FTerrain)
            FTerrain = nullptr;
        if (AComponent == FKGLTerrain) {
            FKGLTerrain = nullptr;
            // The painted picture went with the surface. Left set, the flag would make the next
            // first step send only a region to a surface that never got the whole picture.
            FPainted = false;
        }
    }
    TekKvAnimation::Notification(AComponent, Operation);
}

// Acts only when a step has really replaced the texture, so calling it twice or before any
// painting does nothing.
void TekKvAnimationSkyTEM::RestoreConductor()
{
    if (FKGLTerrain && FPainted && !FSourceBitmap.isNull())
        FKGLTerrain->SetSurfaceTexture(&FSourceBitmap);
    FPainted = false;
}

// Checks everything that can fail before it changes anything: until all three names are found, the
// old pointers and the last painted picture stay. Only direct children of the scene's root count
// as siblings.
bool TekKvAnimationSkyTEM::PrepareStart()
{
    if (!TekKvAnimation::PrepareStart())
        return false;
    TekKvObject *objects = TekKalvoraManager::Scene() ? TekKalvoraManager::Scene()->KvRootObject() : nullptr;
    std::vector<TekKvAnimationSkyTEM *> siblings;
    for (int i = 0; objects && i < objects->Count(); ++i)
        if (auto *a = dynamic_cast<TekKvAnimationSkyTEM *>(objects->Children(i)))
            siblings.push_back(a);
    // Only one airborne-survey animation runs at a time.
    for (TekKvAnimationSkyTEM *a : siblings)
        if (a != this && a->Running())
            return false;
    // Looks up by name but accepts surfaces only, so an object of another kind with the same name
    // is not taken.
    auto surface = [](const QString &AName) {
        return dynamic_cast<TekKvSurface *>(TekKalvoraManager::GetKvObject(
            AName, [](TekKvObject *o) { return dynamic_cast<TekKvSurface *>(o) != nullptr; }));
    };
    // Always returns false, so that a caller can report and leave in one statement.
    auto notFound = [](const QString &AKind, const QString &AName) {
        AskUser(AKind + QStringLiteral(": \"") + AName + QStringLiteral("\" not found?"), TMsgDlgType::mtInformation,
                {TMsgDlgBtn::mbOK});
        return false;
    };
    TekKvSurface *terrain = surface(FTerrainName);
    if (!terrain)
        return notFound(QStringLiteral("Terrain object"), FTerrainName);
    TekKvSurface *conductor = surface(FKGLTerrainName);
    if (!conductor)
        return notFound(QStringLiteral("Terrain object"), FKGLTerrainName);
    auto *movement = dynamic_cast<TekKvMovement *>(TekKalvoraManager::GetKvObject(
        FAnimMovementName, [](TekKvObject *o) { return dynamic_cast<TekKvMovement *>(o) != nullptr; }));
    if (!movement)
        return notFound(QStringLiteral("Movement object"), FAnimMovementName);
    // Siblings may have painted the same conductor. They must put its picture back before it is
    // copied below, or their footprints would become part of the source picture.
    for (TekKvAnimationSkyTEM *a : siblings)
        a->Reset();
    // Covers an animation that is not a direct child of the root. It must come before the pointers
    // change, as RestoreConductor still needs the old conductor.
    Reset();
    TComponent *old = FTerrain;
    // The field is set before Rewatch, so HoldsReference already answers for the new pointer, and
    // still answers true for the old one if another field holds it.
    FTerrain = terrain;
    Rewatch(old, terrain);
    old = FKGLTerrain;
    FKGLTerrain = conductor;
    Rewatch(old, conductor);
    old = FAnimMovement;
    FAnimMovement = movement;
    Rewatch(old, movement);
    // Shading off first: it may paint the surface's picture anew.
    conductor->SetShading(false);
    const TGrid *grid = conductor->Grid();
    if (!grid || grid->Empty()) {
        // Zero extents and a null picture make DoAnimationStep return at once: the flight runs,
        // but nothing is painted.
        FMinKGLTerrainX = FMaxKGLTerrainX = FMinKGLTerrainY = FMaxKGLTerrainY = 0;
        FSourceBitmap = QImage();
    } else {
        FMinKGLTerrainX = grid->MinX();
        FMaxKGLTerrainX = grid->MaxX();
        FMinKGLTerrainY = grid->MinY();
        FMaxKGLTerrainY = grid->MaxY();
        FSourceBitmap = conductor->CurrentTexture();
    }
    // The painted picture: transparent black where the footprint has not been.
    FResultBitmap = QImage(FSourceBitmap.size(), QImage::Format_ARGB32);
    FResultBitmap.fill(Qt::transparent);
    return true;
}

bool TekKvAnimationSkyTEM::Start()
{
    const bool ok = TekKvAnimation::Start();
    // The movement pointer is filled in by PrepareStart; without it there is no path to fly, and
    // only the base class's result is returned.
    if (!ok || !FAnimMovement)
        return ok;
    FSkyTEMLoop->Start();
    TekKvMovement *m = FAnimMovement;
    m->Reset();
    // The movement moves this object, and the helicopter and loop follow as its children.
    m->SetObjectToMove(this);
    m->SetSpeedFactor(FAnimSpeedFactor);
    // Called at the end of the path; PathEnded then decides between another round and a stop.
    m->OnMovementStop = [this](TekKvMovement *) { PathEnded(); };
    m->SetMoveXYOnly(FMoveXYOnly);
    m->SetUseTerrain(FUseTerrain);
    m->SetTerrain(FTerrain);
    m->SetHeight(FHeight);
    m->SetAlignDirection(FAlignDirection);
    // Last, so that the movement starts with all the settings above.
    m->Start();
    return ok;
}

// A repeat first resets, which removes the painted footprints, so each round builds up its
// coverage from nothing. Without repeat the finished picture stays visible.
void TekKvAnimationSkyTEM::PathEnded()
{
    if (FRepeatMode && FRunning) {
        Reset();
        Start();
    } else {
        Stop();
    }
}

// The painted picture is left on the conductor; Reset takes it off.
void TekKvAnimationSkyTEM::Stop()
{
    TekKvAnimation::Stop();
    if (FAnimMovement)
        FAnimMovement->Stop();
    FSkyTEMLoop->Stop();
}

// Pauses the movement but doesn't touch the loop, whose running flag stays set.
void TekKvAnimationSkyTEM::Pause()
{
    TekKvAnimation::Pause();
    if (FAnimMovement)
        FAnimMovement->Pause();
}

void TekKvAnimationSkyTEM::Resume()
{
    TekKvAnimation::Resume();
    if (FAnimMovement)
        FAnimMovement->Resume();
}

// The result picture itself is not cleared here; PrepareStart makes a new one for the next run.
void TekKvAnimationSkyTEM::Reset()
{
    TekKvAnimation::Reset();
    RestoreConductor();
}

// Takes the height of the rings' start over the conductor and turns it into a radius. With scale
// 1, the animation at y = 134, no loop offset and ground 0, the distance is 134 - 34 = 100, and
// the radius is 100 * 2 + 8 + 25 = 233 with the default slope and extra. Where the surface gives
// no elevation, or none is set, the ground counts as 0.
double TekKvAnimationSkyTEM::PaintedFootprintRadius() const
{
    const osg::Vec3d p = AbsolutePosition();
    double ground = 0;
    if (FKGLTerrain) {
        double z = 0;
        const TekKalvoraSettings *s = ProjectSettings();
        // Scene z runs against the northing, so it is subtracted, while x is added to the easting.
        const double e = p.x() + (s ? s->FalseEasting() : 0), n = (s ? s->FalseNorthing() : 0) - p.z();
        if (FKGLTerrain->ElevationAt(e, n, z))
            ground = z * SkyTEMVerticalScale();
    }
    const double d = p.y() + FSkyTEMLoop->Position().y() - TekSkyTEMLoop::FramePosition() - ground;
    return FSkyTEMLoop->GetFootprintRadius(d) + FExtraFootprint;
}

void TekKvAnimationSkyTEM::DoAnimationStep()
{
    // Written as a negated comparison so that empty extents and NaN are rejected as well. Both
    // spans are divisors below.
    if (!FKGLTerrain || FSourceBitmap.isNull() || !(FMaxKGLTerrainX > FMinKGLTerrainX)
        || !(FMaxKGLTerrainY > FMinKGLTerrainY))
        return;
    const double w = FResultBitmap.width(), h = FResultBitmap.height();
    const double spanX = FMaxKGLTerrainX - FMinKGLTerrainX, spanY = FMaxKGLTerrainY - FMinKGLTerrainY;
    // From map units to pixels: a radius of 233 on a span of 1000 and a picture 500 wide gives
    // 116.
    const int radius = int(PaintedFootprintRadius() / spanX * w);
    // Fractions of the extent, 0 at the west and south edges; outside the surface they fall below
    // 0 or above 1.
    const double e = (GetEasting() - FMinKGLTerrainX) / spanX;
    const double n = (GetNorthing() - FMinKGLTerrainY) / spanY;
    // The texture's first row is the north edge.
    const int cx = int(w * e);
    // Turns the direction round: in a picture 400 high, a quarter of the way north gives 400 - 1 -
    // 100 = 299.
    const int cy = int(h - 1 - h * n);
    // One clipped copy of the source inside the circle (only its square is touched).
    const QRect square = QRect(cx - radius, cy - radius, 2 * radius + 1, 2 * radius + 1) & FResultBitmap.rect();
    // The footprint is wholly off the picture. FPainted stays as it is, so the first step that
    // does touch the picture still sends it whole.
    if (square.isEmpty())
        return;
    {
        // The inner block ends the painter before the picture is handed to the surface.
        QPainter painter(&FResultBitmap);
        QPainterPath circle;
        circle.addEllipse(QRectF(cx - radius, cy - radius, 2.0 * radius, 2.0 * radius));
        // Earlier circles are not erased, so the pictures of all steps add up to the flown strip.
        painter.setClipPath(circle);
        painter.drawImage(square, FSourceBitmap, square);
    }
    // The first step of a run shows the whole painted picture; later steps
    // only the square they painted.
    if (FPainted) {
        // Enough only because an earlier step has given the surface the whole result picture.
        FKGLTerrain->UpdateSurfaceTextureRegion(FResultBitmap, square);
    } else {
        FKGLTerrain->SetSurfaceTexture(&FResultBitmap);
        // Also tells RestoreConductor that there is something to put back.
        FPainted = true;
    }
}

// The mesh is refreshed only when the base class succeeded, and an offline dataset makes the whole
// result false.
bool TekKvAnimationSkyTEM::RefreshData()
{
    const bool ok = TekKvObject::RefreshData();
    return ok && FHelicopter->RefreshData();
}

void TekKvAnimationSkyTEM::UpdateOnline()
{
    TekKvAnimation::UpdateOnline();
    // Replaces what the base class set: only the helicopter's dataset decides. Without one the
    // state is offline and the colour invalid.
    FOnline = false;
    FOnlineColor = QColor();
    TekKalvoraDatasetManager *m = KalvoraDatasetManager();
    if (auto *ds = m ? dynamic_cast<TekKvDatasetFreeformFile *>(m->GetDataset(FHelicopter->DatasetName())) : nullptr) {
        FOnline = ds->GetOnLine();
        FOnlineColor = kv::toQColor(ds->GetOnLineColor());
    }
}

// Keeps the stored names valid, since the next PrepareStart searches by them. The class is
// compared too, because a renamed object of another kind may bear the same name. One renamed
// surface can change both surface names.
void TekKvAnimationSkyTEM::ObjectNameChanged(TekKvObject *AKvObject, const QString &AOldName, const QString &ANewName)
{
    TekKvAnimation::ObjectNameChanged(AKvObject, AOldName, ANewName);
    if (!AKvObject)
        return;
    const QString cls = AKvObject->ClassName();
    if (SkyTEMSameName(FAnimMovementName, AOldName) && SkyTEMSameName(cls, QStringLiteral("TekKvMovement")))
        FAnimMovementName = ANewName;
    if (SkyTEMSameName(cls, QStringLiteral("TekKvSurface"))) {
        if (SkyTEMSameName(FTerrainName, AOldName))
            FTerrainName = ANewName;
        if (SkyTEMSameName(FKGLTerrainName, AOldName))
            FKGLTerrainName = ANewName;
    }
}

// Objects are stored by name, not the pointers found for a run, and the painted picture is not
// stored. Each part gets an element of its own, which keeps its keys apart from those of the
// animation.
void TekKvAnimationSkyTEM::SaveXML(QDomDocument &XMLDocument, QDomElement ObjectNode)
{
    TekKvAnimation::SaveXML(XMLDocument, ObjectNode);
    XMLWriteString(ObjectNode, QStringLiteral("TerrainName"), FTerrainName);
    XMLWriteBool(ObjectNode, QStringLiteral("UseTerrain"), FUseTerrain);
    XMLWriteString(ObjectNode, QStringLiteral("KGLTerrainName"), FKGLTerrainName);
    XMLWriteString(ObjectNode, QStringLiteral("AnimMovementName"), FAnimMovementName);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("AnimSpeedFactor"), FAnimSpeedFactor, 2);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("Height"), FHeight, 2);
    XMLWriteBool(ObjectNode, QStringLiteral("MoveXYOnly"), FMoveXYOnly);
    XMLWriteBool(ObjectNode, QStringLiteral("AlignDirection"), FAlignDirection);
    XMLWriteFloatDecimals(ObjectNode, QStringLiteral("ExtraFootprint"), FExtraFootprint, 2);
    QDomElement heli = XMLDocument.createElement(QStringLiteral("Helicopter"));
    ObjectNode.appendChild(heli);
    FHelicopter->SaveXML(XMLDocument, heli);
    QDomElement loop = XMLDocument.createElement(QStringLiteral("SkyTEMLoop"));
    ObjectNode.appendChild(loop);
    FSkyTEMLoop->SaveXML(XMLDocument, loop);
}

// Only the names are read; the objects are looked up at the next start, so they need not exist
// yet.
void TekKvAnimationSkyTEM::LoadXML(const QDomDocument &XMLDocument, const QDomElement &ObjectNode)
{
    TekKvAnimation::LoadXML(XMLDocument, ObjectNode);
    // The parts have no separator of their own and get this one passed on, so all numbers are read
    // alike.
    const QChar sep = XMLDecimalSep();
    FTerrainName = XMLReadString(ObjectNode, QStringLiteral("TerrainName"), FTerrainName);
    FUseTerrain = XMLReadBool(ObjectNode, QStringLiteral("UseTerrain"), FUseTerrain);
    FKGLTerrainName = XMLReadString(ObjectNode, QStringLiteral("KGLTerrainName"), FKGLTerrainName);
    FAnimMovementName = XMLReadString(ObjectNode, QStringLiteral("AnimMovementName"), FAnimMovementName);
    FAnimSpeedFactor = XMLReadFloat(ObjectNode, QStringLiteral("AnimSpeedFactor"), FAnimSpeedFactor, sep);
    FHeight = XMLReadFloat(ObjectNode, QStringLiteral("Height"), FHeight, sep);
    FMoveXYOnly = XMLReadBool(ObjectNode, QStringLiteral("MoveXYOnly"), FMoveXYOnly);
    FAlignDirection = XMLReadBool(ObjectNode, QStringLiteral("AlignDirection"), FAlignDirection);
    FExtraFootprint = XMLReadFloat(ObjectNode, QStringLiteral("ExtraFootprint"), FExtraFootprint, sep);
    const QDomElement heli = ObjectNode.firstChildElement(QStringLiteral("Helicopter"));
    // A missing element leaves the part with its present settings, and the same holds for the loop
    // below.
    if (!heli.isNull())
        FHelicopter->LoadXML(XMLDocument, heli, sep);
    const QDomElement loop = ObjectNode.firstChildElement(QStringLiteral("SkyTEMLoop"));
    if (!loop.isNull())
        FSkyTEMLoop->LoadXML(XMLDocument, loop, sep);
}

QObject *TekKvAnimationSkyTEM::CreateEditor()
{
    // The editor is found by class name, so one must be registered under exactly the string
    // ClassName returns.
    return KvObjectEditors().Create(ClassName(), this);
}
