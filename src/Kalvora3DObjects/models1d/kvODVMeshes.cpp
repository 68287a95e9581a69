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

#include <osg/BlendFunc>
#include <osg/Geode>
#include <osg/Geometry>
#include <osg/Material>
#include <osg/MatrixTransform>
#include <osg/NodeCallback>
#include <osg/NodeVisitor>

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
            if (const auto &select = TekKvCylinderStacks::SelectInObjectManager())
                select(FModels);
        } catch (...) {
            LogCaught(QStringLiteral("TekKvODVMeshNode"), QStringLiteral("MouseDown"));
        }
    }

private:
    TekKvODVModels *FModels;
    osg::ref_ptr<osg::Geode> FGeode;
};

namespace {

class MeshesUpdateCallback : public osg::NodeCallback
{
public:
    explicit MeshesUpdateCallback(TekKvODVModels *AModels) : FModels(AModels) {}
    void operator()(osg::Node *node, osg::NodeVisitor *nv) override
    {
        try {
            FModels->UpdateMeshDetail(FModels->MeshViewInfo());
        } catch (...) {
            LogCaughtOnce(QStringLiteral("TekKvODVModels"), QStringLiteral("UpdateMeshDetail"));
        }
        traverse(node, nv);
    }
    TekKvODVModels *FModels;
};

std::uint32_t Rgba(TColor AColor, float AAlpha)
{
    const auto c = std::uint32_t(AColor);
    const auto a = std::uint32_t(std::clamp(AAlpha, 0.0f, 1.0f) * 255.0f + 0.5f);
    // Bytes in memory: red, green, blue, alpha.
    return (c & 0xFF) | (((c >> 8) & 0xFF) << 8) | (((c >> 16) & 0xFF) << 16) | (a << 24);
}

} // namespace

void TekKvODVModels::InstallMeshPass()
{
    FMeshNode = new TekKvODVMeshNode(FGLMeshes, this);
    FGLMeshes->AddChild(FMeshNode);
    FMeshNode->SetScale(1, ProjectSettings()->VerticalScale(), 1);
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
    FMeshView.Heading = AzimuthDeg(d.x(), -d.z());
    FMeshViewRecorded = true;
}

TekStackViewInfo TekKvODVModels::MeshViewInfo() const
{
    TekStackViewInfo v = FMeshView;
    const TekKalvoraGlobal *g = KalvoraGlobal();
    const TfKalvoraFilerEditor *filer = KalvoraFilerEditor();
    v.Skip = !FMeshViewRecorded || !g || g->Navigating() || (filer && filer->IsLoading()) || !g->KalvoraViewer();
    return v;
}

void TekKvODVModels::ClearMeshes()
{
    if (FMeshNode)
        FMeshNode->Geode()->removeDrawables(0, FMeshNode->Geode()->getNumDrawables());
    FMeshes.clear();
}

void TekKvODVModels::UpdateMeshes()
{
    ClearMeshes();
    const int count = StackCount();
    const int step = std::max(1, MeshesShowEvery);
    const TekKvODVModel *previous = nullptr;
    // The chains run over every s-th model below the last one, so the last
    // model joins no curtain.
    for (int i = 0; i < count - 1; i += step) {
        const TekKvODVModel *m = Model(i);
        if (m->Blanked())
            continue;
        if (!previous
            || std::hypot(m->Easting() - previous->Easting(), m->Northing() - previous->Northing()) >= MeshesSearchRad)
            FMeshes.emplace_back();
        FMeshes.back().ODVModelList.push_back(i);
        previous = m;
    }
    for (TekKvODVMesh &mesh : FMeshes) {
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
    const int last = std::min(count - 2, 99);
    double a = 0;
    for (int k = 0; k <= last; ++k) {
        const TekKvCylinderStack *p = Stacks(k), *q = Stacks(k + 1);
        const double d = std::hypot(q->Easting() - p->Easting(), q->Northing() - p->Northing());
        a = k == 0 ? d : (a + d) / 2;
    }
    return std::ceil(a * 2 * AShowEvery);
}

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
    MeshesSearchRad = CalcMeshSearchRadius(5);
}

void TekKvODVModels::BuildModelPoints(const TekKvODVModel *AModel, int AModelIndex, TekKvODVPointList &AList)
{
    AList.clear();
    const int n = AModel->CylinderLayerInfos()->Count();
    AList.reserve(size_t(n) + 1);
    for (int l = 0; l < n; ++l) {
        const TekKvCylinderLayerODVInfo *info = AModel->Layer(l);
        AList.push_back(
            {AModelIndex, float(AModel->Elevation() - info->Top), l > 0 ? AModel->Layer(l - 1) : nullptr, info});
    }
    if (n > 0)
        AList.push_back(
            {AModelIndex, float(AModel->Elevation() - AModel->Layer(n - 1)->Bottom), AModel->Layer(n - 1), nullptr});
}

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

void TekKvODVModels::BuildMeshTriangles(TekKvODVMesh &AMesh)
{
    AMesh.Vertices.clear();
    AMesh.Colors.clear();
    const size_t n = AMesh.ODVModelList.size();
    if (AMesh.ODVPointLists.size() != n) {
        AMesh.ODVPointLists.assign(n, {});
        for (size_t k = 0; k < n; ++k)
            BuildModelPoints(Model(AMesh.ODVModelList[k]), AMesh.ODVModelList[k], AMesh.ODVPointLists[k]);
    }
    const bool blend = NoLayers() > 8;
    const float alpha = FMeshesMaterial.FrontProperties().DiffuseAlpha();
    const TekKalvoraSettings *p = ProjectSettings();
    std::vector<const TekKvODVMeshPoint *> tris;
    for (size_t k = 1; k < n; ++k)
        StitchModels(AMesh.ODVPointLists[k - 1], AMesh.ODVPointLists[k], tris);
    AMesh.Vertices.reserve(tris.size() * 3);
    AMesh.Colors.reserve(tris.size());
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        const TekKvODVMeshPoint *pts[3] = {tris[t], tris[t + 1], tris[t + 2]};
        std::uint32_t c[3];
        c[0] = Rgba(pts[0]->LayerUp ? pts[0]->LayerUp->Color : 0, alpha);
        c[1] = blend && pts[1]->LayerUp ? Rgba(pts[1]->LayerUp->Color, alpha) : c[0];
        c[2] = blend && pts[2]->LayerUp ? Rgba(pts[2]->LayerUp->Color, alpha) : c[1];
        for (int v = 0; v < 3; ++v) {
            const TekKvODVModel *m = Model(pts[v]->Model);
            AMesh.Vertices.push_back(float(p->EastingToSceneX(m->Easting())));
            AMesh.Vertices.push_back(pts[v]->Elevation);
            AMesh.Vertices.push_back(float(p->NorthingToSceneZ(m->Northing())));
            AMesh.Colors.push_back(c[v]);
        }
    }
}

void TekKvODVModels::AttachMesh(TekKvODVMesh &AMesh)
{
    if (!FMeshNode || AMesh.Vertices.empty())
        return;
    const size_t nv = AMesh.Vertices.size() / 3;
    osg::ref_ptr<osg::Vec3Array> v = new osg::Vec3Array(nv);
    std::copy(AMesh.Vertices.begin(), AMesh.Vertices.end(), &(*v)[0][0]);
    osg::ref_ptr<osg::Vec4ubArray> c = new osg::Vec4ubArray(nv);
    for (size_t i = 0; i < nv; ++i) {
        const std::uint32_t k = AMesh.Colors[i];
        (*c)[i].set(std::uint8_t(k & 0xFF), std::uint8_t((k >> 8) & 0xFF), std::uint8_t((k >> 16) & 0xFF),
                    std::uint8_t(k >> 24));
    }
    osg::ref_ptr<osg::Geometry> g = new osg::Geometry;
    g->setUseDisplayList(false);
    g->setUseVertexBufferObjects(true);
    g->setVertexArray(v.get());
    g->setColorArray(c.get(), osg::Array::BIND_PER_VERTEX);
    g->addPrimitiveSet(new osg::DrawArrays(GL_TRIANGLES, 0, GLsizei(nv)));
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
    if (mesh.DetailIsOn == AOn)
        return;
    mesh.DetailIsOn = AOn;
    DetachMesh(mesh);
    if (AOn) {
        BuildMeshTriangles(mesh);
        AttachMesh(mesh);
    } else {
        mesh.Vertices.clear();
        mesh.Vertices.shrink_to_fit();
        mesh.Colors.clear();
        mesh.Colors.shrink_to_fit();
    }
}

void TekKvODVModels::UpdateMeshDetail(const TekStackViewInfo &AView)
{
    if (AView.Skip || !FGLMeshes->Visible())
        return;
    const TekKalvoraSettings *p = ProjectSettings();
    const double cx = AView.CameraPosition.x(), cz = AView.CameraPosition.z();
    for (size_t k = 0; k < FMeshes.size(); ++k) {
        const TekKvODVMesh &m = FMeshes[k];
        const double pts[5][2] = {{(m.MinX + m.MaxX) / 2, (m.MinY + m.MaxY) / 2},
                                  {m.MinX, m.MaxY},
                                  {m.MaxX, m.MaxY},
                                  {m.MinX, m.MinY},
                                  {m.MaxX, m.MinY}};
        double nearest = 1e100;
        for (const auto &q : pts) {
            const double dx = cx - p->EastingToSceneX(q[0]), dz = cz - p->NorthingToSceneZ(q[1]);
            const double bearing = 360.0 - AzimuthDeg(dx, dz);
            if (std::fabs(AngleDifference(AView.Heading, bearing)) < 90)
                nearest = std::min(nearest, std::sqrt(dx * dx + dz * dz));
        }
        SetMeshDetail(int(k), nearest < MeshesMaxDist);
    }
}

std::size_t TekKvODVModels::MeshTriangleCount() const
{
    std::size_t n = 0;
    for (const TekKvODVMesh &m : FMeshes)
        n += m.Vertices.size() / 9;
    return n;
}

void TekKvODVModels::UpdateVerticalScale()
{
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
