// The curtains of the 1D models object: chains of neighbouring models, their
// point lists, the zipper that joins two models into triangles, and the
// per-frame pass that builds a chain's triangles near the camera and drops
// them away from it.
#include "kvODVModels.h"

#include "kvFilerEditor.h"
#include "kvGLWrappers.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"
#include "kvLog.h"
#include "kvMaterialSettings.h"
#include "kvMessages.h"
#include "qmMath.h"
#include "kvSceneUi.h"

#include <osg/BlendFunc>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Material>
#include <osg/MatrixTransform>
#include <osg/NodeCallback>
#include <osg/NodeVisitor>

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <cmath>

// The one scene node of all curtains: every chain with triangles is one
// drawable of its geode. Pressing it selects the object.
class TekKvODVMeshNode : public TekGLMouseObject<TGLCustomSceneObject>
{
public:
    TekKvODVMeshNode(TComponent *AOwner, TekKvODVModels *AModels)
        : TekGLMouseObject<TGLCustomSceneObject>(AOwner), FModels(AModels)
    {
        FGeode = new osg::Geode;
        Content()->addChild(FGeode.get());
        osg::StateSet *ss = FGeode->getOrCreateStateSet();
        auto *m = new osg::Material;
        m->setColorMode(osg::Material::AMBIENT_AND_DIFFUSE);
        ss->setAttributeAndModes(m);
        // Curtain colours show unshaded.
        ss->setMode(GL_LIGHTING, osg::StateAttribute::OFF | osg::StateAttribute::OVERRIDE);
    }
    QString ClassName() const override { return QStringLiteral("TekKvODVMeshNode"); }
    osg::Geode *Geode() const { return FGeode.get(); }

    // The message names no object, so this relies on the press that belongs to the double click
    // having run MouseDown() and selected this one.
    void MouseDblClick() override
    {
        TekGLMouseObject<TGLCustomSceneObject>::MouseDblClick();
        try {
            PostMessageToAllForms(KV_WM_USER + 6, 0, 0); // the object manager opens the selected editor
        } catch (...) {
            LogCaught(QStringLiteral("TekKvODVMeshNode"), QStringLiteral("MouseDblClick"));
        }
    }
    void MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override
    {
        TekGLMouseObject<TGLCustomSceneObject>::MouseDown(Button, Shift, X, Y);
        try {
            if (IekKvSceneUi *ui = SceneUi())
                ui->SelectInObjectManager(FModels);
        } catch (...) {
            LogCaught(QStringLiteral("TekKvODVMeshNode"), QStringLiteral("MouseDown"));
        }
    }

private:
    // The object that a press selects; a plain pointer, which this node does not delete.
    TekKvODVModels *FModels;
    osg::ref_ptr<osg::Geode> FGeode;
};

namespace {

// Runs in the update traversal, the phase in which OSG lets the scene graph be changed. Adding or
// removing drawables while a frame is being drawn could disturb the drawing.
class MeshesUpdateCallback : public osg::NodeCallback
{
public:
    explicit MeshesUpdateCallback(TekKvODVModels *AModels) : FModels(AModels) {}
    void operator()(osg::Node *node, osg::NodeVisitor *nv) override
    {
        try {
            FModels->UpdateMeshDetail(FModels->MeshViewInfo());
        } catch (...) {
            // Logged once, because a lasting error would come back with every frame.
            LogCaughtOnce(QStringLiteral("TekKvODVModels"), QStringLiteral("UpdateMeshDetail"));
        }
        // Without this call the update callbacks further down the graph would no longer run.
        traverse(node, nv);
    }
    TekKvODVModels *FModels;
};

} // namespace

void TekKvODVModels::InstallMeshPass()
{
    FMeshNode = new TekKvODVMeshNode(FGLMeshes, this);
    FGLMeshes->AddChild(FMeshNode);
    // The vertices hold true elevations; the node applies the vertical scale, here and in
    // UpdateVerticalScale().
    FMeshNode->SetScale(1, ProjectSettings()->VerticalScale(), 1);
    // Used to learn the camera, not to hide anything: the handler returns true in every case. The
    // update callback reads the recorded view through MeshViewInfo().
    FGLMeshes->SetOnVisibilityDetermination([this](TGLBaseSceneObject *, const TRenderContextInfo &rci) {
        RecordMeshView(rci);
        return true;
    });
    FGLMeshes->Node()->addUpdateCallback(new MeshesUpdateCallback(this));
}

void TekKvODVModels::RecordMeshView(const TRenderContextInfo &rci)
{
    const TekKalvoraGlobal *g = KalvoraGlobal();
    if (!g || !g->KalvoraViewer() || !g->RenderingBuffer())
        return; // only the main viewer's frames count
    FMeshView.CameraPosition = rci.cameraPosition;
    const osg::Vec3d d = rci.cameraDirection;
    // Only the horizontal part of the direction enters, so tilting the camera up or down a little
    // leaves the heading as it is.
    FMeshView.Heading = AzimuthDeg(d.x(), -d.z());
    FMeshViewRecorded = true;
}

TekStackViewInfo TekKvODVModels::MeshViewInfo() const
{
    TekStackViewInfo v = FMeshView;
    const TekKalvoraGlobal *g = KalvoraGlobal();
    const TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
    // With Skip set, UpdateMeshDetail() leaves all curtains as they are. This holds until a first
    // view is recorded, during navigation and loading, and without the main viewer. The test of g
    // has to stand before its uses.
    v.Skip = !FMeshViewRecorded || !g || g->Navigating() || (filer && filer->IsLoading()) || !g->KalvoraViewer();
    return v;
}

void TekKvODVModels::ClearMeshes()
{
    // Drawables and chains go together, since a chain knows its drawable by index. Chains made
    // anew by UpdateMeshes() carry no triangles until the next UpdateMeshDetail() that is not
    // skipped.
    if (FMeshNode)
        FMeshNode->Geode()->removeDrawables(0, FMeshNode->Geode()->getNumDrawables());
    FMeshes.clear();
}

void TekKvODVModels::UpdateMeshes()
{
    ClearMeshes();
    const int count = StackCount();
    // A step of 0 would keep the loop below from ending.
    const int step = std::max(1, MeshesShowEvery);
    const TekKvODVModel *previous = nullptr;
    // The chains run over every s-th model below the last one, so the last
    // model joins no curtain.
    for (int i = 0; i < count - 1; i += step) {
        const TekKvODVModel *m = Model(i);
        // A blanked model does not end the chain by itself: previous stays at the last shown
        // model, and the distance is measured across the gap.
        if (m->Blanked())
            continue;
        // The first shown model, or one at least MeshesSearchRad away from the previous, opens a
        // chain. A chain that stays at one model gives no triangles, as those need a pair.
        if (!previous
            || std::hypot(m->Easting() - previous->Easting(), m->Northing() - previous->Northing()) >= MeshesSearchRad)
            FMeshes.emplace_back();
        else if (FMeshes.back().ODVModelList.size() >= size_t(MaxCurtainModels)) {
            // A long line is cut into pieces that share their end models, so
            // only the pieces near the camera carry triangles.
            const int shared = FMeshes.back().ODVModelList.back();
            // The shared index was read before this call, because back() is the new chain
            // afterwards. If MaxCurtainModels were 3, the models 0 to 4 would become the chains 0,
            // 1, 2 and 2, 3, 4; without the shared model the curtain would have a hole between 2
            // and 3.
            FMeshes.emplace_back();
            FMeshes.back().ODVModelList.push_back(shared);
        }
        FMeshes.back().ODVModelList.push_back(i);
        previous = m;
    }
    for (TekKvODVMesh &mesh : FMeshes) {
        // Start values that the first model replaces; each chain has at least one.
        // UpdateMeshDetail() measures its distances to this rectangle.
        mesh.MinX = mesh.MinY = 1e300;
        mesh.MaxX = mesh.MaxY = -1e300;
        for (int i : mesh.ODVModelList) {
            const TekKvODVModel *m = Model(i);
            mesh.MinX = std::min(mesh.MinX, m->Easting());
            mesh.MaxX = std::max(mesh.MaxX, m->Easting());
            mesh.MinY = std::min(mesh.MinY, m->Northing());
            mesh.MaxY = std::max(mesh.MaxY, m->Northing());
        }
    }
}

double TekKvODVModels::CalcMeshSearchRadius(int AShowEvery) const
{
    const int count = StackCount();
    if (count < 2)
        return 100;
    // Looks at the first 100 neighbouring pairs at most; k + 1 stays within the models because
    // last is no more than count - 2.
    const int last = std::min(count - 2, 99);
    double a = 0;
    for (int k = 0; k <= last; ++k) {
        const TekKvCylinderStack *p = Stacks(k), *q = Stacks(k + 1);
        const double d = std::hypot(q->Easting() - p->Easting(), q->Northing() - p->Northing());
        // A running value in which later distances weigh more: 10, 20 and 30 give 10, 15 and 22.5.
        // The radius is then 45 for AShowEvery 1 and 225 for 5, growing with the step because the
        // chained models then lie further apart.
        a = k == 0 ? d : (a + d) / 2;
    }
    return std::ceil(a * 2 * AShowEvery);
}

// Only the visibility changes: chains and triangles stay, and UpdateMeshDetail() does nothing
// while the curtains are hidden.
void TekKvODVModels::UseHide3DSettings()
{
    GLStacks()->SetVisible(false);
    FGLMeshes->SetVisible(false);
}

void TekKvODVModels::UsePerformance3DSettings()
{
    GLStacks()->SetVisible(false);
    FGLMeshes->SetVisible(true);
    MeshesShowEvery = 5;
    MeshesMaxDist = 5000;
    // Worked out with the same step as MeshesShowEvery above, so the two change together. Step and
    // radius take effect at the next UpdateMeshes(), the distance already at the next
    // UpdateMeshDetail().
    MeshesSearchRad = CalcMeshSearchRadius(5);
}

// Turns n layers into n + 1 boundary points from top to bottom. At elevation 50, layers from 0 to
// 4 and 4 to 10 give points at 50, 46 and 40. The first point has no layer above it and the last
// none below; a model without layers gives an empty list, which StitchModels() passes over.
void TekKvODVModels::BuildModelPoints(const TekKvODVModel *AModel, int AModelIndex, TekKvODVPointList &AList)
{
    AList.clear();
    const int n = AModel->CylinderLayerInfos()->Count();
    AList.reserve(size_t(n) + 1);
    for (int l = 0; l < n; ++l) {
        const TekKvCylinderLayerODVInfo *info = AModel->Layer(l);
        // The points keep plain pointers to the layers, so the chains have to be cleared before
        // those layers are deleted.
        AList.push_back(
            {AModelIndex, float(AModel->Elevation() - info->Top), l > 0 ? AModel->Layer(l - 1) : nullptr, info});
    }
    if (n > 0)
        AList.push_back(
            {AModelIndex, float(AModel->Elevation() - AModel->Layer(n - 1)->Bottom), AModel->Layer(n - 1), nullptr});
}

// Walks down both lists and steps to the higher of the two next points, on a tie to that of A;
// when one list ends, the other is used up. A at 50, 46, 40 and B at 48, 44 add 46, then 44, then
// 40: three triangles, the sum of the points less two. The result points into A and B, which must
// stay unchanged while it is used.
void TekKvODVModels::StitchModels(const TekKvODVPointList &A, const TekKvODVPointList &B,
                                  std::vector<const TekKvODVMeshPoint *> &ATriangles)
{
    if (A.empty() || B.empty())
        return;
    size_t i = 0, j = 0;
    const TekKvODVMeshPoint *curA = &A[0], *curB = &B[0];
    for (;;) {
        const TekKvODVMeshPoint *candA = i + 1 < A.size() ? &A[i + 1] : nullptr;
        const TekKvODVMeshPoint *candB = j + 1 < B.size() ? &B[j + 1] : nullptr;
        bool takeA;
        if (candA && candB)
            takeA = candA->Elevation >= candB->Elevation;
        else if (candA || candB)
            takeA = candA != nullptr;
        else
            break;
        const TekKvODVMeshPoint *p = takeA ? candA : candB;
        // The new point goes first, because BuildMeshTriangles() takes the triangle's main colour
        // from it. It is never the first of its list, so BuildModelPoints() gave it a layer above.
        ATriangles.push_back(p);
        ATriangles.push_back(curA);
        ATriangles.push_back(curB);
        if (takeA) {
            ++i;
            curA = p;
        } else {
            ++j;
            curB = p;
        }
    }
}

// Writes to AMesh alone and leaves the geode to AttachMesh(). This has to stay so, because
// UpdateMeshDetail() runs it for several chains at the same time.
void TekKvODVModels::BuildMeshTriangles(TekKvODVMesh &AMesh, bool ABlend) const
{
    const size_t n = AMesh.ODVModelList.size();
    // The point lists are made once per chain and survive switching off, so a chain that comes
    // back only needs its triangles computed again.
    if (AMesh.ODVPointLists.size() != n) {
        AMesh.ODVPointLists.assign(n, {});
        for (size_t k = 0; k < n; ++k)
            BuildModelPoints(Model(AMesh.ODVModelList[k]), AMesh.ODVModelList[k], AMesh.ODVPointLists[k]);
    }
    const float alpha = FMeshesMaterial.FrontProperties().DiffuseAlpha();
    const TekKalvoraSettings *p = ProjectSettings();
    std::vector<const TekKvODVMeshPoint *> tris;
    for (size_t k = 1; k < n; ++k)
        StitchModels(AMesh.ODVPointLists[k - 1], AMesh.ODVPointLists[k], tris);
    AMesh.Vertices = new osg::Vec3Array(tris.size());
    AMesh.Colors = new osg::Vec4ubArray(tris.size());
    osg::Vec3f *v = AMesh.Vertices->empty() ? nullptr : &(*AMesh.Vertices)[0];
    osg::Vec4ub *c = AMesh.Colors->empty() ? nullptr : &(*AMesh.Colors)[0];
    auto colorOf = [alpha](TColor AColor) {
        // The lowest byte of the colour goes into the first component, red, then green and blue.
        // An alpha of 0.5 becomes 128; the clamp keeps the value within a byte.
        const auto k = std::uint32_t(AColor);
        return osg::Vec4ub(std::uint8_t(k & 0xFF), std::uint8_t((k >> 8) & 0xFF), std::uint8_t((k >> 16) & 0xFF),
                           std::uint8_t(std::clamp(alpha, 0.0f, 1.0f) * 255.0f + 0.5f));
    };
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        const TekKvODVMeshPoint *pts[3] = {tris[t], tris[t + 1], tris[t + 2]};
        c[t] = colorOf(pts[0]->LayerUp ? pts[0]->LayerUp->Color : 0);
        // Without blending, the three corners share the colour of the new point's layer and the
        // layers show as plain bands. With it, each corner takes its own layer, and a corner at
        // the top of a model, which has no layer above, takes the colour of the corner before it.
        c[t + 1] = ABlend && pts[1]->LayerUp ? colorOf(pts[1]->LayerUp->Color) : c[t];
        c[t + 2] = ABlend && pts[2]->LayerUp ? colorOf(pts[2]->LayerUp->Color) : c[t + 1];
        for (size_t k = 0; k < 3; ++k) {
            const TekKvODVModel *m = Model(pts[k]->Model);
            v[t + k].set(float(p->EastingToSceneX(m->Easting())), pts[k]->Elevation,
                         float(p->NorthingToSceneZ(m->Northing())));
        }
    }
}

void TekKvODVModels::AttachMesh(TekKvODVMesh &AMesh)
{
    if (!FMeshNode || !AMesh.Vertices || AMesh.Vertices->empty())
        return;
    osg::ref_ptr<osg::Geometry> g = new osg::Geometry;
    g->setUseDisplayList(false);
    g->setUseVertexBufferObjects(true);
    g->setVertexArray(AMesh.Vertices.get());
    g->setColorArray(AMesh.Colors.get(), osg::Array::BIND_PER_VERTEX);
    g->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLES, 0, GLsizei(AMesh.Vertices->size())));
    // The index that addDrawable() below will fill. A chain has to be detached before it comes
    // here, or its old drawable would stay in the geode with no chain knowing its place.
    AMesh.Drawable = int(FMeshNode->Geode()->getNumDrawables());
    FMeshNode->Geode()->addDrawable(g.get());
}

void TekKvODVModels::DetachMesh(TekKvODVMesh &AMesh)
{
    if (!FMeshNode || AMesh.Drawable < 0)
        return;
    osg::Geode *geode = FMeshNode->Geode();
    const unsigned last = geode->getNumDrawables() - 1;
    const unsigned at = unsigned(AMesh.Drawable);
    // The last drawable moves into the freed place; its chain learns its new index.
    if (at != last) {
        // Removing from the middle would shift the index of every later chain. With five
        // drawables, detaching number 1 puts number 4 in its place, its chain is set from 4 to 1,
        // and the spare last entry is removed below.
        osg::ref_ptr<osg::Drawable> moved = geode->getDrawable(last);
        geode->setDrawable(at, moved.get());
        for (TekKvODVMesh &m : FMeshes)
            if (m.Drawable == int(last)) {
                m.Drawable = int(at);
                break;
            }
    }
    geode->removeDrawables(last, 1);
    AMesh.Drawable = -1;
}

void TekKvODVModels::SetMeshDetail(int AMesh, bool AOn)
{
    TekKvODVMesh &mesh = FMeshes.at(size_t(AMesh));
    // A repeated request costs nothing, but it also rebuilds nothing: to force new triangles a
    // chain has to be switched off first.
    if (mesh.DetailIsOn == AOn)
        return;
    mesh.DetailIsOn = AOn;
    DetachMesh(mesh);
    if (AOn) {
        BuildMeshTriangles(mesh, NoLayers() > 8);
        AttachMesh(mesh);
    } else {
        // Lets go of the arrays, so chains away from the camera hold no vertex memory; the point
        // lists stay.
        mesh.Vertices = nullptr;
        mesh.Colors = nullptr;
    }
}

void TekKvODVModels::UpdateMeshDetail(const TekStackViewInfo &AView)
{
    if (AView.Skip || !FGLMeshes->Visible())
        return;
    const TekKalvoraSettings *p = ProjectSettings();
    const double cx = AView.CameraPosition.x(), cz = AView.CameraPosition.z();
    const TekStackViewSide side(AView.Heading);
    // A member used again for each call, so its memory is not allocated anew every frame.
    std::vector<int> &on = FMeshesOn;
    on.clear();
    for (size_t k = 0; k < FMeshes.size(); ++k) {
        const TekKvODVMesh &m = FMeshes[k];
        // Centre and corners of the chain's rectangle stand in for its models, which keeps the
        // test cheap. The distances are horizontal; the camera's height plays no part.
        const double pts[5][2] = {{(m.MinX + m.MaxX) / 2, (m.MinY + m.MaxY) / 2},
                                  {m.MinX, m.MaxY},
                                  {m.MaxX, m.MaxY},
                                  {m.MinX, m.MinY},
                                  {m.MaxX, m.MinY}};
        // Keeps this value when none of the five points lies in front of the camera, and the chain
        // is then dropped however near it is.
        double nearest = 1e100;
        for (const auto &q : pts) {
            const double dx = cx - p->EastingToSceneX(q[0]), dz = cz - p->NorthingToSceneZ(q[1]);
            const double d = std::sqrt(dx * dx + dz * dz);
            if (side.InFront(dx, dz, d))
                nearest = std::min(nearest, d);
        }
        // With MeshesMaxDist 5000, a nearest point at 4200 shows the chain and one at exactly 5000
        // does not. Chains to drop are dropped at once, chains to show are collected first.
        const bool want = nearest < MeshesMaxDist;
        if (want && !m.DetailIsOn)
            on.push_back(int(k));
        else if (!want)
            SetMeshDetail(int(k), false);
    }
    if (on.size() < 4) {
        for (int k : on)
            SetMeshDetail(k, true);
        return;
    }
    // Many curtains at once (a jump of the camera, all in view): their
    // triangles are computed side by side, the drawables attached here.
    const bool blend = NoLayers() > 8;
    // Each index occurs once in the list, so no two threads write to the same chain. The call
    // returns only when all are done, which keeps the captured references valid and the arrays
    // complete for the loop below.
    QtConcurrent::blockingMap(on, [&](int k) { BuildMeshTriangles(FMeshes[size_t(k)], blend); });
    for (int k : on) {
        TekKvODVMesh &m = FMeshes[size_t(k)];
        // Does by hand what SetMeshDetail() does for a single chain. No detaching is needed, since
        // only chains that were off are in the list.
        m.DetailIsOn = true;
        AttachMesh(m);
    }
}

std::size_t TekKvODVModels::MeshTriangleCount() const
{
    std::size_t n = 0;
    for (const TekKvODVMesh &m : FMeshes)
        n += m.TriangleCount();
    return n;
}

void TekKvODVModels::UpdateVerticalScale()
{
    // Changing the node's scale is enough: the vertices hold unscaled elevations and need not be
    // built again.
    TekKvCylinderStacks::UpdateVerticalScale();
    if (FMeshNode)
        FMeshNode->SetScale(1, ProjectSettings()->VerticalScale(), 1);
}

void TekKvODVModels::UpdateCommonMaterial()
{
    TekKvCylinderStacks::UpdateCommonMaterial();
    if (!FMeshNode)
        return;
    AssignMaterialSettings(FMeshNode->Material(), FMeshesMaterial);
    // Vertex colours take the material's alpha: the shown chains are built again.
    for (size_t k = 0; k < FMeshes.size(); ++k)
        if (FMeshes[k].DetailIsOn) {
            // Off and on again, since SetMeshDetail() returns early when the state does not
            // change.
            SetMeshDetail(int(k), false);
            SetMeshDetail(int(k), true);
        }
}

void TekKvODVModels::Blank()
{
    TekKvCylinderStacks::Blank();
}

void TekKvODVModels::BlankUnBlank()
{
    // The base call comes first, because UpdateMeshes() reads Blanked() of the models to form the
    // new chains. The same order holds in the two overloads below.
    TekKvCylinderStacks::BlankUnBlank();
    UpdateMeshes();
}

void TekKvODVModels::Blank(QObject *Blanker, TqmCoords *PolygonCoords, bool ASetVisible)
{
    TekKvCylinderStacks::Blank(Blanker, PolygonCoords, ASetVisible);
    UpdateMeshes();
}

void TekKvODVModels::Blank(QObject *Blanker, TqmCoords *PolylineCoords, bool ASetVisible, double ARadius,
                           bool RoundedPolylineEnds)
{
    TekKvCylinderStacks::Blank(Blanker, PolylineCoords, ASetVisible, ARadius, RoundedPolylineEnds);
    UpdateMeshes();
}
