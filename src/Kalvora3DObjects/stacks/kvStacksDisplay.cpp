// The level of detail of the cylinder stacks: the per-frame decision over the
// grid of cells and the merged meshes of the cells.
#include "kvCylinderStacks.h"

#include "kvFilerEditor.h"
#include "kvGLWrappers.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvMaterialSettings.h"
#include "kvMessages.h"
#include "qmMath.h"
#include "kvSceneUi.h"

#include <osg/BoundingBox>
#include <osg/BoundingSphere>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Group>
#include <osg/LineWidth>
#include <osg/Material>
#include <osg/MatrixTransform>
#include <osg/NodeCallback>
#include <osg/NodeVisitor>
#include <osg/PolygonMode>

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// A unit vector as the signed bytes of a normal array.
osg::Vec3b ByteNormal(const osg::Vec3f &AUnit)
{
    auto b = [](float x) { return static_cast<signed char>(std::lround(std::clamp(x, -1.0f, 1.0f) * 127.0f)); };
    return osg::Vec3b(b(AUnit.x()), b(AUnit.y()), b(AUnit.z()));
}

struct MeshArrays
{
    osg::ref_ptr<osg::Vec3Array> V = new osg::Vec3Array;
    // Normals as signed bytes (a quarter of the floats, here and in the
    // driver's copy; the fixed pipeline takes them as unit values).
    osg::ref_ptr<osg::Vec3bArray> N = new osg::Vec3bArray;
    osg::ref_ptr<osg::Vec4ubArray> C = new osg::Vec4ubArray;
    osg::ref_ptr<osg::DrawElementsUInt> I = new osg::DrawElementsUInt(GL_TRIANGLES);
    // Lines along the axes (the indicators: a line keeps at least a pixel
    // wide at any distance, where a thin cylinder falls between the pixels).
    osg::ref_ptr<osg::DrawElementsUInt> L = new osg::DrawElementsUInt(GL_LINES);
    std::size_t NV = 0, NI = 0, NL = 0; // used

    // Starts a build; the arrays of the last build are written again.
    void Reset() { NV = NI = NL = 0; }
    // Room for this many more vertices and indices (the arrays are written
    // in place, then cut to what was used). Arrays kept from an earlier build
    // that hold far more room than needed are given back.
    void Reserve(std::size_t AVertices, std::size_t AIndices)
    {
        if (NV == 0 && V->capacity() > 4 * AVertices + 4096) {
            V = new osg::Vec3Array;
            N = new osg::Vec3bArray;
            C = new osg::Vec4ubArray;
        }
        if (NI == 0 && I->capacity() > 4 * AIndices + 8192)
            I = new osg::DrawElementsUInt(GL_TRIANGLES);
        V->resize(NV + AVertices);
        N->resize(NV + AVertices);
        C->resize(NV + AVertices);
        I->resize(NI + AIndices);
    }
    void ReserveLines(std::size_t ALines)
    {
        if (NL == 0 && L->capacity() > 4 * 2 * ALines + 8192)
            L = new osg::DrawElementsUInt(GL_LINES);
        L->resize(NL + 2 * ALines);
    }
    void Finish()
    {
        V->resize(NV);
        N->resize(NV);
        C->resize(NV);
        I->resize(NI);
        L->resize(NL);
    }
    // A line from ATop to ABottom (local points).
    void AddLine(const osg::Vec3f &ATop, const osg::Vec3f &ABottom, const osg::Vec3f &AUp, const osg::Vec4ub &AColor)
    {
        if (NV + 2 > V->size())
            Reserve(std::max<std::size_t>(2, V->size()), 0);
        if (NL + 2 > L->size())
            ReserveLines(std::max<std::size_t>(1, L->size() / 2));
        const auto base = std::uint32_t(NV);
        (*V)[NV] = ATop;
        (*V)[NV + 1] = ABottom;
        (*N)[NV] = (*N)[NV + 1] = ByteNormal(AUp);
        (*C)[NV] = (*C)[NV + 1] = AColor;
        NV += 2;
        (*L)[NL] = base;
        (*L)[NL + 1] = base + 1;
        NL += 2;
    }
    bool Empty() const { return NV == 0; }

    // A cylinder (or cone) about the axis from ATop down to ABottom (local
    // points), with its caps where asked. ARing holds the n + 1 unit vectors
    // across the axis (the first repeated at the end).
    void AddCylinder(const osg::Vec3f &ATop, const osg::Vec3f &ABottom, const osg::Vec3f &AUp,
                     const std::vector<osg::Vec3f> &ARing, float ATopRadius, float ABottomRadius, bool ATopCap,
                     bool ABottomCap, const osg::Vec4ub &AColor)
    {
        const int n = int(ARing.size()) - 1;
        std::size_t needV = 2 * std::size_t(n + 1), needI = 6 * std::size_t(n);
        if (ATopCap) {
            needV += std::size_t(n) + 2;
            needI += 3 * std::size_t(n);
        }
        if (ABottomCap) {
            needV += std::size_t(n) + 2;
            needI += 3 * std::size_t(n);
        }
        if (NV + needV > V->size() || NI + needI > I->size())
            Reserve(std::max(needV, V->size()), std::max(needI, I->size()));
        osg::Vec3f *v = &(*V)[NV];
        osg::Vec3b *nn = &(*N)[NV];
        osg::Vec4ub *c = &(*C)[NV];
        GLuint *idx = &(*I)[NI];
        const auto base = std::uint32_t(NV);
        for (int i = 0; i <= n; ++i) {
            const osg::Vec3f &r = ARing[size_t(i)];
            *v++ = ATop + r * ATopRadius;
            *v++ = ABottom + r * ABottomRadius;
            const osg::Vec3b rb = ByteNormal(r);
            *nn++ = rb;
            *nn++ = rb;
            *c++ = AColor;
            *c++ = AColor;
        }
        for (int i = 0; i < n; ++i) {
            const std::uint32_t t0 = base + 2 * std::uint32_t(i), b0 = t0 + 1, t1 = t0 + 2, b1 = t0 + 3;
            *idx++ = t0;
            *idx++ = b0;
            *idx++ = b1;
            *idx++ = t0;
            *idx++ = b1;
            *idx++ = t1;
        }
        std::uint32_t next = base + 2 * std::uint32_t(n + 1);
        auto cap = [&](const osg::Vec3f &ACentre, float ARadius, const osg::Vec3f &ANormal, bool AFlip) {
            const std::uint32_t centre = next;
            const osg::Vec3b nb = ByteNormal(ANormal);
            *v++ = ACentre;
            *nn++ = nb;
            *c++ = AColor;
            for (int i = 0; i <= n; ++i) {
                *v++ = ACentre + ARing[size_t(i)] * ARadius;
                *nn++ = nb;
                *c++ = AColor;
            }
            for (int i = 0; i < n; ++i) {
                const std::uint32_t a = centre + 1 + std::uint32_t(i), b = a + 1;
                *idx++ = centre;
                *idx++ = AFlip ? b : a;
                *idx++ = AFlip ? a : b;
            }
            next += std::uint32_t(n) + 2;
        };
        if (ATopCap)
            cap(ATop, ATopRadius, AUp, true);
        if (ABottomCap)
            cap(ABottom, ABottomRadius, -AUp, false);
        NV = next;
        NI = std::size_t(idx - &(*I)[0]);
    }
};

} // namespace

struct TekStackCellArrays
{
    MeshArrays Layers, Indicators;
    void Reset()
    {
        Layers.Reset();
        Indicators.Reset();
    }
};

// One merged mesh: the indicators and layer cylinders of the stacks of one
// cell. Picking it finds the stack and layer under the picked point.
class TekKvStackCellMesh : public TekGLMouseObject<TGLCustomSceneObject>, public IekKvMousePickPoint
{
public:
    TekKvStackCellMesh(TComponent *AOwner, TekKvCylinderStacks *AStacks)
        : TekGLMouseObject<TGLCustomSceneObject>(AOwner), FStacks(AStacks)
    {
        FGeode = new osg::Geode;
        Content()->addChild(FGeode.get());
    }
    QString ClassName() const override { return QStringLiteral("TekKvStackCellMesh"); }

    osg::Geode *Geode() const { return FGeode.get(); }
    // The common material was given to the mesh (since the last change of it).
    bool MaterialAssigned = false;
    // The arrays and drawables of the layers and of the indicators, written
    // again in place at each build.
    TekStackCellArrays Arrays;
    osg::ref_ptr<osg::Geometry> Drawables[2];
    void MousePickPoint(const osg::Vec3d &AScenePoint) override { FPickPoint = AScenePoint; }
    void MouseDblClick() override
    {
        TekGLMouseObject<TGLCustomSceneObject>::MouseDblClick();
        try {
            PostMessageToAllForms(KV_WM_USER + 6, 0, 0); // the object manager opens the selected editor
        } catch (...) {
            LogCaught(QStringLiteral("TekKvStackCellMesh"), QStringLiteral("MouseDblClick"));
        }
    }
    void MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override
    {
        TekGLMouseObject<TGLCustomSceneObject>::MouseDown(Button, Shift, X, Y);
        try {
            if (IekKvSceneUi *ui = SceneUi())
                ui->SelectInObjectManager(FStacks);
        } catch (...) {
            LogCaught(QStringLiteral("TekKvStackCellMesh"), QStringLiteral("MouseDown"));
        }
    }
    void MouseShowInfo() override
    {
        TekGLMouseObject<TGLCustomSceneObject>::MouseShowInfo();
        FStacks->ShowInfoAt(FPickPoint);
    }

private:
    TekKvCylinderStacks *FStacks;
    osg::ref_ptr<osg::Geode> FGeode;
    osg::Vec3d FPickPoint{0, 0, 0};
    friend TekKvCylinderStack *PickedCylinderStack(TGLBaseSceneObject *, int &);
};

TekKvCylinderStack *PickedCylinderStack(TGLBaseSceneObject *APicked, int &ALayerIndex)
{
    ALayerIndex = -1;
    auto *mesh = dynamic_cast<TekKvStackCellMesh *>(APicked);
    int stack = -1;
    if (!mesh || !mesh->FStacks->FindLayerAt(mesh->FPickPoint, stack, ALayerIndex))
        return nullptr;
    return mesh->FStacks->Stacks(stack);
}

namespace {

// The bits of a stack's class: within MaxDist, within LayersDist, within
// LayersDist / 4, in front of the camera (an angle below 90 degrees; only
// looked at within one of the distances). Undecided is no class a decision
// gives.
// Drawn: not farther than MaxDist (a MaxDist of -1 or less draws at any
// distance); it counts only within LayersDist, where a stack may hold its
// parts beyond MaxDist when LayersDist is the greater.
constexpr std::uint8_t kInMaxDist = 1, kInLayersDist = 2, kInCloseDist = 4, kInFront = 8, kDrawn = 16,
                       kUndecided = 0x80;
// What a slot's stack showed after its last decision.
constexpr std::uint8_t kShows = 1, kHasDetailNode = 2;
// The mean number of stacks per cell above which the cells are made finer.
constexpr double kDenseCell = 48;
// The stacks of the changed cells whose meshes a frame builds while the
// camera moves.
constexpr std::size_t kMovingMeshStacks = 256;
// The stacks a frame builds the detail of (beyond the nearest ones).
constexpr int kDetailsPerFrame = 400;

// Runs the collection's decision and mesh rebuild in the update pass.
class StacksUpdateCallback : public osg::NodeCallback
{
public:
    explicit StacksUpdateCallback(TekKvCylinderStacks *AStacks) : FStacks(AStacks) {}
    void operator()(osg::Node *node, osg::NodeVisitor *nv) override
    {
        try {
            FStacks->UpdateLevelOfDetail(FStacks->CurrentViewInfo());
        } catch (...) {
            LogCaughtOnce(QStringLiteral("TekKvCylinderStacks"), QStringLiteral("UpdateLevelOfDetail"));
        }
        traverse(node, nv);
    }
    TekKvCylinderStacks *FStacks;
};

osg::Vec4ub ColorOf(TColor AColor, float AAlpha)
{
    const auto c = std::uint32_t(AColor);
    return osg::Vec4ub(std::uint8_t(c & 0xFF), std::uint8_t((c >> 8) & 0xFF), std::uint8_t((c >> 16) & 0xFF),
                       std::uint8_t(std::clamp(AAlpha, 0.0f, 1.0f) * 255.0f + 0.5f));
}

// The unit vectors across the axis of n slices, the first repeated at the end.
void Ring(const osg::Vec3f &AU, const osg::Vec3f &AW, int ASlices, std::vector<osg::Vec3f> &ARing)
{
    const int n = std::max(3, ASlices);
    ARing.resize(size_t(n) + 1);
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * i / n;
        ARing[size_t(i)] = AU * float(std::cos(a)) + AW * float(std::sin(a));
    }
    ARing[size_t(n)] = ARing[0];
}

// Two unit vectors across the axis.
void Across(const osg::Vec3f &AUp, osg::Vec3f &AU, osg::Vec3f &AW)
{
    const osg::Vec3f ref = std::fabs(AUp.y()) < 0.99f ? osg::Vec3f(0, 1, 0) : osg::Vec3f(0, 0, 1);
    AU = ref ^ AUp;
    AU.normalize();
    AW = AUp ^ AU;
    AW.normalize();
}

} // namespace

// ---- the view ----

void TekKvCylinderStacks::RecordView(const TRenderContextInfo &rci)
{
    const TekKalvoraGlobal *g = KalvoraGlobal();
    // Only the main viewer's frames count.
    if (!g || !g->KalvoraViewer() || !g->RenderingBuffer())
        return;
    FRecordedView.CameraPosition = rci.cameraPosition;
    const osg::Vec3d d = rci.cameraDirection;
    // Compass heading of the look direction (scene Z points south).
    FRecordedView.Heading = AzimuthDeg(d.x(), -d.z());
    FViewRecorded = true;
}

TekStackViewInfo TekKvCylinderStacks::CurrentViewInfo() const
{
    TekStackViewInfo v = FRecordedView;
    const TekKalvoraGlobal *g = KalvoraGlobal();
    const TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
    v.Skip = !FViewRecorded || !g || g->Navigating() || (filer && filer->IsLoading()) || !g->KalvoraViewer();
    return v;
}

void TekKvCylinderStacks::InstallUpdatePass()
{
    FGLStacks->Node()->addUpdateCallback(new StacksUpdateCallback(this));
}

osg::Vec3d TekKvCylinderStacks::StackScenePosition(const TekKvCylinderStack *AStack) const
{
    const TekKalvoraSettings *p = ProjectSettings();
    return osg::Vec3d(p->EastingToSceneX(AStack->Easting()), p->ElevationToSceneY(AStack->Elevation()),
                      p->NorthingToSceneZ(AStack->Northing()));
}

// ---- the grid ----

void TekKvCylinderStacks::RebuildGrid()
{
    FGridDirty = false;
    for (TekKvStackCellMesh *m : FCellMeshes)
        delete m;
    FCellMeshes.clear();
    FCells.clear();
    FDirtyCells.clear();
    FActive.clear();
    FActiveNext.clear();
    FSlotX.clear();
    FSlotZ.clear();
    FSlotStack.clear();
    FSlotClass.clear();
    FSlotFlags.clear();
    FSlotVisit.clear();
    for (auto &s : FStacks) {
        s->FCell = -1;
        s->FSlot = -1;
        s->FreeDetailNode();
        s->SetBeyondMaxDist(false);
        s->FDisplay = TekStackDisplayState();
    }
    const TekKalvoraSettings *p = ProjectSettings();
    FDecisionSettings.FalseEasting = p->EastingToSceneX(0);
    FDecisionSettings.FalseNorthing = p->NorthingToSceneZ(0);
    if (FStacks.empty()) {
        FGridNX = FGridNZ = 0;
        UpdateStacksBound();
        return;
    }
    double minX = 1e300, maxX = -1e300, minZ = 1e300, maxZ = -1e300;
    for (const auto &s : FStacks) {
        const double x = p->EastingToSceneX(s->Easting()), z = p->NorthingToSceneZ(s->Northing());
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minZ = std::min(minZ, z);
        maxZ = std::max(maxZ, z);
    }
    // Cells of about the detail distance, at most a million of them.
    FCellSize = std::max({LayersDist, 1.0, MaxDist / 4});
    const double w = maxX - minX, h = maxZ - minZ;
    while ((w / FCellSize + 1) * (h / FCellSize + 1) > 1e6)
        FCellSize *= 2;
    // Where the stacks lie dense, finer cells: a stack that changes state
    // makes its cell's mesh be built again, and a cell of hundreds of stacks
    // in detail is too much to build in a frame. Picking looks as far as the
    // cells of the detail distance reach.
    FPickCells = 1;
    const auto stacks = double(FStacks.size());
    while (FPickCells < 8 && FCellSize / 2 >= 4 * std::max(1.0, Radius)
           && stacks / ((w / FCellSize + 1) * (h / FCellSize + 1)) > kDenseCell
           && (2 * w / FCellSize + 1) * (2 * h / FCellSize + 1) <= 1e6) {
        FCellSize /= 2;
        FPickCells *= 2;
    }
    FGridMinX = minX;
    FGridMinZ = minZ;
    FGridNX = int(w / FCellSize) + 1;
    FGridNZ = int(h / FCellSize) + 1;
    FCells.resize(size_t(FGridNX) * size_t(FGridNZ));
    for (auto &s : FStacks) {
        const int cx = std::clamp(int((p->EastingToSceneX(s->Easting()) - minX) / FCellSize), 0, FGridNX - 1);
        const int cz = std::clamp(int((p->NorthingToSceneZ(s->Northing()) - minZ) / FCellSize), 0, FGridNZ - 1);
        s->FCell = cz * FGridNX + cx;
        FCells[size_t(s->FCell)].Stacks.push_back(s->FIndex);
    }
    // The slots: the stacks cell by cell, so that the frame's walk reads
    // contiguous arrays.
    const size_t n = FStacks.size();
    FSlotX.resize(n);
    FSlotZ.resize(n);
    FSlotStack.resize(n);
    FSlotClass.assign(n, kUndecided);
    FSlotFlags.assign(n, 0);
    FSlotVisit.assign(n, 0);
    int slot = 0;
    for (size_t c = 0; c < FCells.size(); ++c) {
        TCell &cell = FCells[c];
        cell.First = slot;
        for (int i : cell.Stacks) {
            TekKvCylinderStack *s = FStacks[size_t(i)].get();
            s->FSlot = slot;
            FSlotStack[size_t(slot)] = i;
            ++slot;
        }
    }
    UpdateSlotPositions();
    UpdateStacksBound();
    FDirtyCells.reserve(FCells.size());
    for (size_t c = 0; c < FCells.size(); ++c)
        FDirtyCells.push_back(int(c));
}

void TekKvCylinderStacks::UpdateStacksBound()
{
    osg::BoundingBox box;
    const double margin = std::max(1.0, 2 * Radius);
    for (const auto &s : FStacks) {
        const osg::Vec3d top = s->StackScenePosition();
        const osg::Vec3d foot = top - s->AxisUp() * (s->Depth() * s->IncScale());
        box.expandBy(top + osg::Vec3d(0, margin, 0));
        box.expandBy(foot);
    }
    if (box.valid()) {
        box.expandBy(box.xMin() - margin, box.yMin() - margin, box.zMin() - margin);
        box.expandBy(box.xMax() + margin, box.yMax() + margin, box.zMax() + margin);
    }
    FGLStacks->Node()->setInitialBound(box.valid() ? osg::BoundingSphere(box) : osg::BoundingSphere());
    FGLStacks->Node()->dirtyBound();
}

void TekKvCylinderStacks::UpdateSlotPositions()
{
    const TekKalvoraSettings *p = ProjectSettings();
    for (size_t k = 0; k < FSlotStack.size(); ++k) {
        const TekKvCylinderStack *s = FStacks[size_t(FSlotStack[k])].get();
        FSlotX[k] = p->EastingToSceneX(s->Easting());
        FSlotZ[k] = p->NorthingToSceneZ(s->Northing());
    }
}

void TekKvCylinderStacks::MarkCellDirty(int ACell)
{
    if (ACell < 0 || size_t(ACell) >= FCells.size())
        return;
    TCell &cell = FCells[size_t(ACell)];
    if (!cell.Dirty) {
        cell.Dirty = true;
        FDirtyCells.push_back(ACell);
    }
}

void TekKvCylinderStacks::InvalidateMeshes()
{
    for (size_t c = 0; c < FCells.size(); ++c)
        MarkCellDirty(int(c));
    for (TekKvStackCellMesh *m : FCellMeshes)
        if (m)
            m->MaterialAssigned = false;
}

void TekKvCylinderStacks::InvalidateDecision(int ASlot)
{
    if (ASlot >= 0 && size_t(ASlot) < FSlotClass.size())
        FSlotClass[size_t(ASlot)] = kUndecided;
}

// ---- the decision ----

// What one frame's decision reads of the view and the settings.
struct TekKvCylinderStacks::TDecisionFrame
{
    double CX = 0, CZ = 0;
    double MaxDist = 0, LayersDist = 0, CloseDist = 0;
    TekStackViewSide Side{0};
    bool CloseCounts = false; // ShowAllClose with ShowEvery above 1
    const TekStackViewInfo *View = nullptr;
};

// For a heading in [0, 360] the rule's angle is the angle between the two
// directions on the circle, below 90 degrees exactly when
// dz cos(heading) - dx sin(heading) > 0. Only where that value is too close to
// 0 to tell the side (far below the rounding of the angle), or dx is 0 (which
// the bearing replaces by a tiny value), is the angle computed as the rule
// states it.
TekStackViewSide::TekStackViewSide(double AHeading) : FHeading(AHeading), FQuick(AHeading >= 0 && AHeading <= 360)
{
    if (FQuick) {
        const double a = AHeading * (M_PI / 180.0);
        FCos = std::cos(a);
        FSin = std::sin(a);
    }
}

bool TekStackViewSide::InFrontByAngle(double ADx, double ADz) const
{
    const double bearing = 360.0 - AzimuthDeg(ADx, ADz);
    return std::fabs(AngleDifference(FHeading, bearing)) < 90;
}

bool TekKvCylinderStacks::DecideStack(TekKvCylinderStack *AStack, std::uint8_t AClass, double ADistance,
                                      const TekStackViewInfo &AView)
{
    if (!AStack->Visible())
        return true; // a hidden stack is not rendered, so nothing is decided for it
    const bool front = AClass & kInFront;
    // The stack is drawn only as far as MaxDist, whatever parts it holds.
    AStack->SetBeyondMaxDist((AClass & kInLayersDist) && front && !(AClass & kDrawn));
    const int every = ShowEveryValid();
    const int idx = AStack->Index();
    if ((AClass & kInMaxDist) && front) {
        if (idx % every == 0)
            AStack->SetVisible_Indicator_On();
        else
            AStack->SetVisible_Indicator_Off();
    } else
        AStack->SetVisible_Indicator_Off();
    bool decided = true;
    if ((AClass & kInLayersDist) && front) {
        const bool show = idx % every == 0 || ((AClass & kInCloseDist) && ShowAllClose);
        // Thousands of stacks coming into detail at once (a jump of the
        // camera, a project opened) would hold the frame for their labels:
        // those beyond a quarter of the detail distance take their turn in
        // the next frames and show their indicator meanwhile.
        if (show && !AStack->FDisplay.Layers && FDetailBudget <= 0 && ADistance >= LayersDist / 4) {
            AStack->SetVisible_Indicator_On();
            FDetailWaits = true;
            decided = false;
        } else {
            if (show && !AStack->FDisplay.Layers)
                --FDetailBudget;
            if (show)
                AStack->SetVisible_Detail_On();
            AStack->SetVisible_Indicator_Off();
        }
    } else
        AStack->SetVisible_Detail_Off();
    if (AStack->FDetailNode)
        AStack->DetailFrame(ADistance, AView);
    return decided;
}

void TekKvCylinderStacks::DecideSlot(int ASlot, const TDecisionFrame &AFrame)
{
    const auto k = size_t(ASlot);
    const double dx = AFrame.CX - FSlotX[k], dz = AFrame.CZ - FSlotZ[k];
    const double d = std::sqrt(dx * dx + dz * dz);
    std::uint8_t cls = 0;
    if (d < AFrame.MaxDist)
        cls |= kInMaxDist;
    if (d < AFrame.LayersDist)
        cls |= kInLayersDist;
    if (d < AFrame.CloseDist)
        cls |= kInCloseDist;
    if (AFrame.MaxDist <= -1 || d <= AFrame.MaxDist)
        cls |= kDrawn;
    if ((cls & (kInMaxDist | kInLayersDist)) && AFrame.Side.InFront(dx, dz, d))
        cls |= kInFront;
    // Bits the rule does not read give one class: behind the camera the
    // distances do not count; within LayersDist in front MaxDist does not
    // (the indicator goes in either case); LayersDist / 4 counts only there
    // and only for the stacks ShowEvery leaves out when ShowAllClose is on.
    if (!(cls & kInFront))
        cls = 0;
    else if (cls & kInLayersDist) {
        cls &= std::uint8_t(~kInMaxDist);
        if (!AFrame.CloseCounts)
            cls &= std::uint8_t(~kInCloseDist);
    } else
        cls &= std::uint8_t(~(kInCloseDist | kDrawn));
    FSlotVisit[k] = FFrame;
    ++FLastVisits;
    std::uint8_t &flags = FSlotFlags[k];
    if (cls != FSlotClass[k]) {
        TekKvCylinderStack *s = FStacks[size_t(FSlotStack[k])].get();
        const bool decided = DecideStack(s, cls, d, *AFrame.View);
        const TekStackDisplayState &st = s->FDisplay;
        // One decision gives a stack its parts, but for one case: a stack that
        // leaves the detail distance for the indicator's is refused the
        // indicator while it still has its detail, so the indicator follows at
        // the next decision.
        const bool follows = s->Visible() && (cls & kInMaxDist) && (cls & kInFront) && !(cls & kInLayersDist)
                             && !st.Indicator && !st.Layers && s->Index() % ShowEveryValid() == 0;
        FSlotClass[k] = follows || !decided ? kUndecided : cls;
        flags = (st.Indicator || st.Layers || st.TopLabel || st.DepthLabels ? kShows : 0)
                | (s->Visible() && s->FDetailNode ? kHasDetailNode : 0);
    } else if (flags & kHasDetailNode)
        FStacks[size_t(FSlotStack[k])]->DetailFrame(d, *AFrame.View);
    if (flags & kShows)
        FActiveNext.push_back(ASlot);
}

void TekKvCylinderStacks::SyncDecisionSettings()
{
    const TekKalvoraSettings *p = ProjectSettings();
    TDecisionSettings now;
    now.MaxDist = MaxDist;
    now.LayersDist = LayersDist;
    now.ShowEvery = ShowEveryValid();
    now.ShowAllClose = ShowAllClose;
    now.TopLabels = FLabelTopSettings.Visible;
    now.DepthLabels = FLabelLayerSettings.Visible;
    now.ProAttribOffset = ProAttribOffset;
    now.FalseEasting = p->EastingToSceneX(0);
    now.FalseNorthing = p->NorthingToSceneZ(0);
    if (now == FDecisionSettings)
        return;
    // The scene origin moved (a scene extent move): the cells, the slots and
    // the meshes lie in scene coordinates and are made anew, or the walk of
    // the cells near the camera would miss the stacks.
    if (now.FalseEasting != FDecisionSettings.FalseEasting || now.FalseNorthing != FDecisionSettings.FalseNorthing)
        RebuildGrid();
    FDecisionSettings = now;
    std::fill(FSlotClass.begin(), FSlotClass.end(), kUndecided);
}

void TekKvCylinderStacks::DecideLevelOfDetail(const TekStackViewInfo &AView)
{
    if (FGridDirty)
        RebuildGrid();
    FLastVisits = 0;
    if (AView.Skip || FCells.empty())
        return;
    ++FFrame;
    SyncDecisionSettings();
    TDecisionFrame fr;
    fr.CX = AView.CameraPosition.x();
    fr.CZ = AView.CameraPosition.z();
    fr.MaxDist = MaxDist;
    fr.LayersDist = LayersDist;
    fr.CloseDist = LayersDist / 4;
    fr.Side = TekStackViewSide(AView.Heading);
    fr.CloseCounts = ShowAllClose && ShowEveryValid() > 1;
    fr.View = &AView;
    FDetailBudget = kDetailsPerFrame;
    FDetailWaits = false;
    FActiveNext.clear();
    const double range = std::max(MaxDist, LayersDist);
    const double cx = fr.CX, cz = fr.CZ;
    const int x0 = std::max(0, int(std::floor((cx - range - FGridMinX) / FCellSize)));
    const int x1 = std::min(FGridNX - 1, int(std::floor((cx + range - FGridMinX) / FCellSize)));
    const int z0 = std::max(0, int(std::floor((cz - range - FGridMinZ) / FCellSize)));
    const int z1 = std::min(FGridNZ - 1, int(std::floor((cz + range - FGridMinZ) / FCellSize)));
    for (int gz = z0; gz <= z1; ++gz)
        for (int gx = x0; gx <= x1; ++gx) {
            // Nearest point of the cell (with a margin for rounding): a cell
            // wholly beyond both distances holds only stacks that show nothing.
            const double nx = std::clamp(cx, FGridMinX + gx * FCellSize, FGridMinX + (gx + 1) * FCellSize);
            const double nz = std::clamp(cz, FGridMinZ + gz * FCellSize, FGridMinZ + (gz + 1) * FCellSize);
            const double ex = cx - nx, ez = cz - nz;
            if (ex * ex + ez * ez > (range + 1.0) * (range + 1.0))
                continue;
            const TCell &cell = FCells[size_t(gz * FGridNX + gx)];
            const int end = cell.First + int(cell.Stacks.size());
            for (int k = cell.First; k < end; ++k)
                DecideSlot(k, fr);
        }
    // Stacks that showed something and were not looked at are out of range now.
    for (int k : FActive)
        if (size_t(k) < FSlotVisit.size() && FSlotVisit[size_t(k)] != FFrame)
            DecideSlot(k, fr);
    FActive.swap(FActiveNext);
    // The stacks whose detail waits are built in the frames that follow.
    if (FDetailWaits)
        PostMessageToMainForm(KV_WM_USER + 15, 0, 0);
}

void TekKvCylinderStacks::UpdateLevelOfDetail(const TekStackViewInfo &AView)
{
    DecideLevelOfDetail(AView);
    // While the camera flies (it moved in this frame and the one before), the
    // meshes of the changed cells are built a share a frame, the cells marked
    // first before the others; in the first frame after a rest (a jump of the
    // camera), once it rests, and while nothing is decided, all are built.
    const bool moved =
        FViewDecided && !AView.Skip
        && (AView.CameraPosition != FLastDecidedView.CameraPosition || AView.Heading != FLastDecidedView.Heading);
    const bool flying = moved && FViewMoved;
    if (!AView.Skip) {
        FLastDecidedView = AView;
        FViewDecided = true;
    }
    FViewMoved = moved;
    UpdateMeshes(flying ? kMovingMeshStacks : std::numeric_limits<std::size_t>::max());
}

// ---- meshes ----

void TekKvCylinderStacks::UpdateMeshes()
{
    UpdateMeshes(std::numeric_limits<std::size_t>::max());
}

void TekKvCylinderStacks::UpdateMeshes(std::size_t AMaxStacks)
{
    if (FGridDirty)
        RebuildGrid();
    if (FCellMeshes.size() != FCells.size())
        FCellMeshes.resize(FCells.size(), nullptr);
    if (FDirtyCells.empty())
        return;
    std::vector<int> dirty;
    dirty.swap(FDirtyCells);
    if (AMaxStacks != std::numeric_limits<std::size_t>::max()) {
        // The cells marked first, up to AMaxStacks stacks (empty cells cost
        // nothing); the others stay marked, in their order.
        std::size_t stacks = 0, n = 0;
        while (n < dirty.size() && (n == 0 || stacks + FCells[size_t(dirty[n])].Stacks.size() <= AMaxStacks))
            stacks += FCells[size_t(dirty[n++])].Stacks.size();
        FDirtyCells.assign(dirty.begin() + std::ptrdiff_t(n), dirty.end());
        dirty.resize(n);
    }
    // In cell order, as the meshes were first made.
    std::sort(dirty.begin(), dirty.end());
    if (dirty.size() < 8) {
        for (int c : dirty)
            BuildCellMesh(c);
    } else {
        // Many cells (settings changed, a jump of the camera, a flight): the
        // arrays are computed side by side, the meshes attached here. A cell
        // with a mesh writes its arrays again in place.
        std::vector<std::unique_ptr<TekStackCellArrays>> fresh(dirty.size());
        std::vector<TekStackCellArrays *> target(dirty.size());
        std::vector<int> order(dirty.size());
        for (size_t i = 0; i < dirty.size(); ++i) {
            order[i] = int(i);
            if (TekKvStackCellMesh *m = FCellMeshes[size_t(dirty[i])])
                target[i] = &m->Arrays;
            else {
                fresh[i] = std::make_unique<TekStackCellArrays>();
                target[i] = fresh[i].get();
            }
            target[i]->Reset();
        }
        QtConcurrent::blockingMap(order, [&](int &i) { ComputeCellArrays(dirty[size_t(i)], *target[size_t(i)]); });
        for (size_t i = 0; i < dirty.size(); ++i)
            AttachCellMesh(dirty[i], *target[i]);
    }
    // The list keeps its room for the next frames.
    if (FDirtyCells.empty()) {
        dirty.clear();
        FDirtyCells.swap(dirty);
    }
}

void TekKvCylinderStacks::ComputeCellArrays(int ACell, TekStackCellArrays &AArrays) const
{
    ReserveCellArrays(ACell, AArrays);
    FillCellArrays(ACell, AArrays);
}

void TekKvCylinderStacks::ReserveCellArrays(int ACell, TekStackCellArrays &AArrays) const
{
    const TCell &cell = FCells[size_t(ACell)];
    MeshArrays &ind = AArrays.Indicators, &lay = AArrays.Layers;
    const int slices = std::max(3, Slices);
    // Sizes first, so the arrays are allocated once.
    std::size_t layV = 0, layI = 0, layL = 0, indV = 0, indI = 0, indL = 0;
    for (int i : cell.Stacks) {
        const TekKvCylinderStack *s = FStacks[size_t(i)].get();
        const int n = s->CylinderLayerInfos()->Count();
        if (!s->Visible() || s->FDisplay.BeyondMaxDist || n == 0)
            continue;
        // A stack standing on its fit surface has its collar above it as well.
        const std::size_t collar = s->Fitted() ? 1 : 0;
        if (s->FDisplay.Layers) {
            layV += (std::size_t(n) + collar) * 2 * std::size_t(slices + 2) + 2 * std::size_t(slices + 2);
            layI += (std::size_t(n) + collar) * 6 * std::size_t(slices) + 6 * std::size_t(slices);
            layL += std::size_t(n);
        } else if (s->FDisplay.Indicator) {
            indV += (1 + collar) * (2 * 4 + 2 * 5 + 2);
            indI += (1 + collar) * (6 * 3 + 6 * 3);
            ++indL;
        }
    }
    lay.Reserve(layV, layI);
    lay.ReserveLines(layL);
    ind.Reserve(indV, indI);
    ind.ReserveLines(indL);
}

void TekKvCylinderStacks::FillCellArrays(int ACell, TekStackCellArrays &AArrays) const
{
    const TCell &cell = FCells[size_t(ACell)];
    MeshArrays &ind = AArrays.Indicators, &lay = AArrays.Layers;
    const int gx = ACell % std::max(1, FGridNX), gz = ACell / std::max(1, FGridNX);
    const osg::Vec3d origin(FGridMinX + gx * FCellSize, 0, FGridMinZ + gz * FCellSize);
    const float alpha = FStacksMaterial.FrontProperties().DiffuseAlpha();
    const int slices = std::max(3, Slices);
    std::vector<osg::Vec3f> ring, ring3;
    osg::Vec3f lastUp(0, 0, 0);
    for (int i : cell.Stacks) {
        TekKvCylinderStack *s = FStacks[size_t(i)].get();
        const TekStackDisplayState &st = s->FDisplay;
        if (!s->Visible() || st.BeyondMaxDist || !(st.Indicator || st.Layers))
            continue;
        const TekKvCylinderLayerInfos *infos = s->CylinderLayerInfos();
        const int n = infos->Count();
        if (n == 0)
            continue;
        const osg::Vec3f top(s->StackScenePosition() - origin);
        const osg::Vec3f up(s->AxisUp());
        if (up != lastUp || ring.empty()) {
            osg::Vec3f u, w;
            Across(up, u, w);
            Ring(u, w, slices, ring);
            Ring(u, w, 3, ring3);
            lastUp = up;
        }
        const float scale = s->IncScale();
        // A stack fitted to a surface starts at the surface, so the surface
        // would hide it from above and near the ground: its collar stands
        // above the surface, twice the radius high, in the colour of its top.
        const float collar = s->Fitted() ? float(2 * Radius) : 0.0f;
        if (st.Layers) {
            if (collar > 0)
                lay.AddCylinder(top + up * collar, top, up, ring, LayerRadiusAt(0), LayerRadiusAt(0), true, false,
                                ColorOf(infos->Items(0)->Color, alpha));
            for (int l = 0; l < n; ++l) {
                const TekKvCylinderLayerInfo *info = infos->Items(l);
                const osg::Vec3f t = top - up * (info->Top * scale), b = top - up * (info->Bottom * scale);
                lay.AddCylinder(t, b, up, ring, LayerRadiusAt(info->Top),
                                info->Infinite ? 0.0f : LayerRadiusAt(info->Bottom), l == 0,
                                l == n - 1 && !info->Infinite, ColorOf(info->Color, alpha));
                // Seen from far above a layer is thinner than a pixel: its axis keeps it in view.
                lay.AddLine(t, b, up, ColorOf(info->Color, alpha));
            }
        } else if (st.Indicator) {
            const float r = float(Radius / 2);
            const osg::Vec3f t = top - up * (infos->Items(0)->Top * scale),
                             b = top - up * (infos->Last()->Bottom * scale);
            if (collar > 0)
                ind.AddCylinder(top + up * collar, top, up, ring3, r, r, true, false, ColorOf(IndicatorColor, 1.0f));
            ind.AddCylinder(t, b, up, ring3, r, r, true, true, ColorOf(IndicatorColor, 1.0f));
            ind.AddLine(t, b, up, ColorOf(IndicatorColor, 1.0f));
        }
    }
    lay.Finish();
    ind.Finish();
}

void TekKvCylinderStacks::BuildCellMesh(int ACell)
{
    if (TekKvStackCellMesh *m = FCellMeshes[size_t(ACell)]) {
        m->Arrays.Reset();
        ComputeCellArrays(ACell, m->Arrays);
        AttachCellMesh(ACell, m->Arrays);
        return;
    }
    TekStackCellArrays arrays;
    ComputeCellArrays(ACell, arrays);
    AttachCellMesh(ACell, arrays);
}

void TekKvCylinderStacks::AttachCellMesh(int ACell, TekStackCellArrays &AArrays)
{
    FCells[size_t(ACell)].Dirty = false;
    const int gx = ACell % std::max(1, FGridNX), gz = ACell / std::max(1, FGridNX);
    const osg::Vec3d origin(FGridMinX + gx * FCellSize, 0, FGridMinZ + gz * FCellSize);
    TekKvStackCellMesh *&mesh = FCellMeshes[size_t(ACell)];
    if (!mesh) {
        if (AArrays.Indicators.Empty() && AArrays.Layers.Empty())
            return;
        mesh = new TekKvStackCellMesh(FGLStacks, this);
        FGLStacks->AddChild(mesh);
        mesh->SetPosition(origin);
        osg::StateSet *ss = mesh->Geode()->getOrCreateStateSet();
        auto *m = new osg::Material;
        m->setColorMode(osg::Material::AMBIENT_AND_DIFFUSE);
        ss->setAttributeAndModes(m);
    }
    if (&AArrays != &mesh->Arrays)
        std::swap(mesh->Arrays, AArrays);
    if (!mesh->MaterialAssigned) {
        AssignMaterialSettings(mesh->Material(), FStacksMaterial);
        mesh->MaterialAssigned = true;
    }
    // The layers first, then the indicators.
    osg::Geode *geode = mesh->Geode();
    MeshArrays *levels[2] = {&mesh->Arrays.Layers, &mesh->Arrays.Indicators};
    for (int k = 0; k < 2; ++k) {
        MeshArrays &a = *levels[k];
        osg::ref_ptr<osg::Geometry> &g = mesh->Drawables[k];
        if (a.Empty()) {
            if (g && geode->containsDrawable(g.get()))
                geode->removeDrawable(g.get());
            continue;
        }
        if (!g) {
            g = new osg::Geometry;
            g->setUseDisplayList(false);
            g->setUseVertexBufferObjects(true);
        }
        if (g->getVertexArray() != a.V.get())
            g->setVertexArray(a.V.get());
        else
            a.V->dirty();
        if (g->getNormalArray() != a.N.get())
            g->setNormalArray(a.N.get(), osg::Array::BIND_PER_VERTEX);
        else
            a.N->dirty();
        if (g->getColorArray() != a.C.get())
            g->setColorArray(a.C.get(), osg::Array::BIND_PER_VERTEX);
        else
            a.C->dirty();
        const bool lines = a.NL > 0;
        if (g->getNumPrimitiveSets() != (lines ? 2u : 1u) || g->getPrimitiveSet(0) != a.I.get()
            || (lines && g->getPrimitiveSet(1) != a.L.get())) {
            g->removePrimitiveSet(0, g->getNumPrimitiveSets());
            g->addPrimitiveSet(a.I.get());
            if (lines)
                g->addPrimitiveSet(a.L.get());
        } else {
            a.I->dirty();
            if (lines)
                a.L->dirty();
        }
        if (lines && !g->getStateSet()) {
            osg::StateSet *gs = g->getOrCreateStateSet();
            gs->setAttributeAndModes(new osg::LineWidth(2.0f));
            if (k == 1) {
                // The common material is the layers': the indicators stay
                // opaque, filled and lit in their own colour whatever
                // blending, polygon mode and lighting the layers take.
                gs->setAttributeAndModes(
                    new osg::PolygonMode(osg::PolygonMode::FRONT_AND_BACK, osg::PolygonMode::FILL));
                gs->setMode(GL_BLEND, osg::StateAttribute::OFF);
                gs->setMode(GL_ALPHA_TEST, osg::StateAttribute::OFF);
                gs->setMode(GL_LIGHTING, osg::StateAttribute::ON);
                gs->setRenderingHint(osg::StateSet::OPAQUE_BIN);
            }
        }
        g->dirtyBound();
        if (!geode->containsDrawable(g.get())) {
            if (k == 0)
                geode->insertChild(0, g.get());
            else
                geode->addDrawable(g.get());
        }
    }
}

std::size_t TekKvCylinderStacks::MeshVertexCount() const
{
    std::size_t n = 0;
    for (const TekKvStackCellMesh *m : FCellMeshes)
        if (m)
            for (unsigned i = 0; i < m->Geode()->getNumDrawables(); ++i)
                if (const osg::Geometry *g = m->Geode()->getDrawable(i)->asGeometry())
                    n += g->getVertexArray()->getNumElements();
    return n;
}

// ---- picking ----

bool TekKvCylinderStacks::FindLayerAt(const osg::Vec3d &AScenePoint, int &AStackIndex, int &ALayerIndex) const
{
    AStackIndex = -1;
    ALayerIndex = -1;
    if (FGridDirty || FCells.empty())
        return false;
    const int gx = int(std::floor((AScenePoint.x() - FGridMinX) / FCellSize));
    const int gz = int(std::floor((AScenePoint.z() - FGridMinZ) / FCellSize));
    double best = 1e300;
    const double tol = 1e-3 * std::max(1.0, Radius);
    for (int z = gz - FPickCells; z <= gz + FPickCells; ++z)
        for (int x = gx - FPickCells; x <= gx + FPickCells; ++x) {
            if (x < 0 || z < 0 || x >= FGridNX || z >= FGridNZ)
                continue;
            for (int i : FCells[size_t(z * FGridNX + x)].Stacks) {
                const TekKvCylinderStack *s = FStacks[size_t(i)].get();
                const TekStackDisplayState &st = s->FDisplay;
                if (!s->Visible() || st.BeyondMaxDist || !(st.Layers || st.Indicator)
                    || s->CylinderLayerInfos()->Count() == 0)
                    continue;
                const osg::Vec3d rel = AScenePoint - s->StackScenePosition();
                const double along = -(rel * s->AxisUp()); // scene length below the top
                const double radial = (rel + s->AxisUp() * along).length();
                const double scale = s->IncScale();
                if (scale <= 0)
                    continue;
                const double depth = along / scale;
                const double r = st.Layers ? Radius : Radius / 2;
                if (radial > r + tol || radial >= best)
                    continue;
                const TekKvCylinderLayerInfos *infos = s->CylinderLayerInfos();
                if (st.Layers) {
                    for (int l = 0; l < infos->Count(); ++l) {
                        const TekKvCylinderLayerInfo *info = infos->Items(l);
                        const double t = info->Top - tol / scale, b = info->Bottom + tol / scale;
                        if (depth >= t && depth <= b) {
                            best = radial;
                            AStackIndex = i;
                            ALayerIndex = l;
                            break;
                        }
                    }
                } else if (depth >= infos->Items(0)->Top - tol && depth <= infos->Last()->Bottom + tol) {
                    best = radial;
                    AStackIndex = i;
                    ALayerIndex = -1;
                }
            }
        }
    return AStackIndex >= 0;
}

void TekKvCylinderStacks::ShowInfoAt(const osg::Vec3d &AScenePoint)
{
    int s = -1, l = -1;
    if (!FindLayerAt(AScenePoint, s, l))
        return;
    if (l >= 0)
        FStacks[size_t(s)]->ShowInfoLayer(l);
    else
        FStacks[size_t(s)]->ShowInfo();
}
