#include "scene/kvGLSceneViewer.h"

#include "scene/kvGLCamera.h"
#include "scene/kvGLLightSource.h"
#include "scene/kvGLPrimitives.h"

#include <QSurfaceFormat>

#include <osg/CullFace>
#include <osg/Fog>
#include <osg/Group>
#include <osg/LightModel>
#include <osg/LightSource>
#include <osg/State>
#include <osg/StateSet>
#include <osg/Uniform>
#include <osg/MatrixTransform>
#include <osgUtil/IntersectionVisitor>
#include <osgUtil/LineSegmentIntersector>
#include <osgViewer/Viewer>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace {

osg::Vec4 ToVec4(TColor c)
{
    const QColor q = kv::toQColor(c);
    return osg::Vec4(float(q.redF()), float(q.greenF()), float(q.blueF()), 1.0f);
}

void CollectNodes(TGLBaseSceneObject *AObject, std::unordered_map<const osg::Node *, TGLBaseSceneObject *> &AMap)
{
    AMap[AObject->Node()] = AObject;
    // Meshes are otherwise rebuilt by the draw pass only.
    if (auto *mesh = dynamic_cast<TGLMeshSceneObject *>(AObject))
        mesh->BuildIfNeeded();
    for (int i = 0; i < AObject->Count(); ++i)
        CollectNodes(AObject->Children(i), AMap);
}

void CollectLights(TGLBaseSceneObject *AObject, std::vector<TGLLightSource *> &ALights)
{
    if (auto *light = dynamic_cast<TGLLightSource *>(AObject))
        ALights.push_back(light);
    for (int i = 0; i < AObject->Count(); ++i)
        CollectLights(AObject->Children(i), ALights);
}

bool IntersectPlane(const osg::Vec3d &AStart, const osg::Vec3d &ADir, int AAxis, double APlane, osg::Vec3d &APoint)
{
    const double d = ADir[AAxis];
    if (std::abs(d) < 1e-12)
        return false;
    const double t = (APlane - AStart[AAxis]) / d;
    if (t < 0)
        return false;
    APoint = AStart + ADir * t;
    APoint[AAxis] = APlane;
    return true;
}

} // namespace

int AntiAliasingSamples(TGLAntiAliasing AValue)
{
    switch (AValue) {
    case TGLAntiAliasing::aa2x:
    case TGLAntiAliasing::aa2xHQ: return 2;
    case TGLAntiAliasing::aa4x:
    case TGLAntiAliasing::aa4xHQ: return 4;
    default: return 0;
    }
}

TGLSceneViewer::TGLSceneViewer(QWidget *AParent) : QOpenGLWidget(AParent)
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setSamples(AntiAliasingSamples(FBuffer.AntiAliasing));
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    format.setDepthBufferSize(24);
    setFormat(format);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
}

TGLSceneViewer::~TGLSceneViewer()
{
    if (FViewer) {
        makeCurrent();
        FViewer->setSceneData(nullptr);
        FViewer = nullptr;
        FWindow = nullptr;
        doneCurrent();
    }
}

void TGLSceneViewer::SetCamera(TGLCamera *ACamera)
{
    FCamera = ACamera;
    update();
}

TGLBaseSceneObject *TGLSceneViewer::SceneRootObject() const
{
    if (!FCamera)
        return nullptr;
    if (TGLScene *scene = FCamera->Scene())
        return scene->Objects();
    TGLBaseSceneObject *top = FCamera;
    while (top->Parent())
        top = top->Parent();
    return top;
}

osg::Node *TGLSceneViewer::SceneRootNode() const
{
    TGLBaseSceneObject *root = SceneRootObject();
    return root ? root->Node() : nullptr;
}

osg::Matrixd TGLSceneViewer::ViewMatrix() const
{
    return FCamera ? FCamera->ViewMatrix() : osg::Matrixd();
}

osg::Matrixd TGLSceneViewer::ProjectionMatrix() const
{
    return FCamera ? FCamera->ProjectionMatrix(Width(), Height()) : osg::Matrixd();
}

bool TGLSceneViewer::ScreenRay(double AX, double AY, osg::Vec3d &AStart, osg::Vec3d &ADirection) const
{
    if (!FCamera)
        return false;
    const double w = std::max(Width(), 1), h = std::max(Height(), 1);
    // Pixel centre to normalised device coordinates.
    const double nx = 2.0 * AX / w - 1.0;
    const double ny = 1.0 - 2.0 * AY / h;
    osg::Matrixd inv;
    if (!inv.invert(ViewMatrix() * ProjectionMatrix()))
        return false;
    const osg::Vec3d nearPoint = osg::Vec3d(nx, ny, -1.0) * inv;
    const osg::Vec3d farPoint = osg::Vec3d(nx, ny, 1.0) * inv;
    osg::Vec3d dir = farPoint - nearPoint;
    if (dir.normalize() <= 0)
        return false;
    AStart = nearPoint;
    ADirection = dir;
    return true;
}

osg::Vec3d TGLSceneViewer::ScreenToVector(double AX, double AYFromBottom) const
{
    osg::Vec3d start, dir;
    if (!ScreenRay(AX, Height() - AYFromBottom, start, dir))
        return osg::Vec3d(0, 0, 0);
    return dir;
}

bool TGLSceneViewer::ScreenVectorIntersectWithPlaneXZ(double AX, double AY, double APlaneY, osg::Vec3d &APoint) const
{
    osg::Vec3d start, dir;
    return ScreenRay(AX, AY, start, dir) && IntersectPlane(start, dir, 1, APlaneY, APoint);
}

bool TGLSceneViewer::ScreenVectorIntersectWithPlaneXY(double AX, double AY, double APlaneZ, osg::Vec3d &APoint) const
{
    osg::Vec3d start, dir;
    return ScreenRay(AX, AY, start, dir) && IntersectPlane(start, dir, 2, APlaneZ, APoint);
}

TGLBaseSceneObject *TGLSceneViewer::GetPickedObject(int AX, int AY) const
{
    TGLBaseSceneObject *root = SceneRootObject();
    if (!root)
        return nullptr;
    osg::Vec3d start, dir;
    if (!ScreenRay(AX + 0.5, AY + 0.5, start, dir))
        return nullptr;
    const double reach = std::max(FCamera->FarPlane(), 1.0) * 2.0;
    // The root's parents are not part of the path: the ray goes into the
    // root's parent frame.
    osg::Matrixd parentInv;
    if (root->Parent())
        parentInv.invert(root->Parent()->AbsoluteMatrix());
    osg::ref_ptr<osgUtil::LineSegmentIntersector> li =
        new osgUtil::LineSegmentIntersector(start * parentInv, (start + dir * reach) * parentInv);
    // Collecting the nodes also brings pending meshes up to date.
    std::unordered_map<const osg::Node *, TGLBaseSceneObject *> nodes;
    CollectNodes(root, nodes);
    // On the heap: the visitor's destructor, inline, would name its class's
    // vtable, which ties the scene graph's utilities to the program's start.
    const osg::ref_ptr<osgUtil::IntersectionVisitor> iv = new osgUtil::IntersectionVisitor(li.get());
    root->Node()->accept(*iv);
    if (!li->containsIntersections())
        return nullptr;
    TRenderContextInfo rci;
    rci.cameraPosition = FCamera->AbsolutePosition();
    for (const auto &hit : li->getIntersections()) {
        TGLBaseSceneObject *deepest = nullptr;
        bool shown = true;
        for (const osg::Node *n : hit.nodePath) {
            auto it = nodes.find(n);
            if (it == nodes.end())
                continue;
            if (!it->second->DetermineVisibility(rci)) {
                shown = false;
                break;
            }
            deepest = it->second;
        }
        if (shown && deepest)
            return deepest;
    }
    return nullptr;
}

bool TGLSceneViewer::RayCastIntersect(TGLBaseSceneObject *AObject, const osg::Vec3d &AStart,
                                      const osg::Vec3d &ADirection, TGLRayHit &AHit)
{
    if (!AObject || !AObject->Content())
        return false;
    osg::Vec3d dir = ADirection;
    if (dir.normalize() <= 0)
        return false;
    if (auto *mesh = dynamic_cast<TGLMeshSceneObject *>(AObject))
        mesh->BuildIfNeeded();
    // The node's own drawables under its absolute matrix.
    osg::ref_ptr<osg::MatrixTransform> frame = new osg::MatrixTransform(AObject->AbsoluteMatrix());
    frame->addChild(AObject->Content());
    const double reach = 1e9;
    osg::ref_ptr<osgUtil::LineSegmentIntersector> li =
        new osgUtil::LineSegmentIntersector(AStart, AStart + dir * reach);
    const osg::ref_ptr<osgUtil::IntersectionVisitor> iv = new osgUtil::IntersectionVisitor(li.get());
    frame->accept(*iv);
    frame->removeChild(AObject->Content());
    if (!li->containsIntersections())
        return false;
    const auto &hit = *li->getIntersections().begin();
    AHit.Point = hit.getWorldIntersectPoint();
    AHit.Normal = hit.getWorldIntersectNormal();
    AHit.Normal.normalize();
    return true;
}

void TGLSceneViewer::initializeGL()
{
    FViewer = new osgViewer::Viewer;
    FWindow = FViewer->setUpViewerAsEmbeddedInWindow(0, 0, std::max(width(), 1), std::max(height(), 1));
    FViewer->setThreadingModel(osgViewer::Viewer::SingleThreaded);
    FViewer->setCameraManipulator(nullptr);
    FViewer->getCamera()->setComputeNearFarMode(osg::CullSettings::DO_NOT_COMPUTE_NEAR_FAR);
    // The view's light shines from the eye (the viewer's light, number 0)
    // over 20 % grey ambient light, its own ambient part none: a lit surface
    // that faces the viewer shows its own colour. The camera's state set is
    // the top of what the scene inherits, so it switches the light on. A
    // scene with light sources of its own is lit by those alone (see
    // AttachScene).
    osg::StateSet *ss = FViewer->getCamera()->getOrCreateStateSet();
    ss->setMode(GL_LIGHTING, osg::StateAttribute::ON);
    ss->setMode(GL_LIGHT0, osg::StateAttribute::ON);
    osg::ref_ptr<osg::LightModel> model = new osg::LightModel;
    model->setAmbientIntensity(osg::Vec4(0.2f, 0.2f, 0.2f, 1));
    ss->setAttribute(model.get());
    SetShaderLightsOn(ss, {0});
    // A new viewer: the next frame sets the lights' modes on its camera again.
    FAttachedLights.clear();
}

// Shaders cannot read which GL lights are switched on: the uniform
// "kvLightOn" tells them (one flag per light number), so that what a shader
// lights (the terrain) takes the same lights as the fixed pipeline does.
void TGLSceneViewer::SetShaderLightsOn(osg::StateSet *AStateSet, const std::vector<int> &ANumbers)
{
    osg::Uniform *on = AStateSet->getUniform("kvLightOn");
    if (!on) {
        on = new osg::Uniform(osg::Uniform::BOOL, "kvLightOn", TGLLightSource::MaxLights);
        AStateSet->addUniform(on);
    }
    for (int n = 0; n < TGLLightSource::MaxLights; ++n)
        on->setElement(unsigned(n), std::find(ANumbers.begin(), ANumbers.end(), n) != ANumbers.end());
}

void TGLSceneViewer::resizeGL(int AWidth, int AHeight)
{
    if (!FWindow)
        return;
    const qreal ratio = devicePixelRatioF();
    const int w = int(AWidth * ratio), h = int(AHeight * ratio);
    FWindow->getEventQueue()->windowResize(0, 0, w, h);
    FWindow->resized(0, 0, w, h);
    FViewer->getCamera()->setViewport(0, 0, w, h);
}

void TGLSceneViewer::ApplyBufferState()
{
    osg::Camera *cam = FViewer->getCamera();
    cam->setClearColor(ToVec4(FBuffer.BackgroundColor));
    osg::StateSet *ss = cam->getOrCreateStateSet();
    if (FBuffer.FogEnable) {
        osg::ref_ptr<osg::Fog> fog = new osg::Fog;
        fog->setMode(osg::Fog::LINEAR);
        fog->setStart(float(FBuffer.FogEnvironment.FogStart));
        fog->setEnd(float(FBuffer.FogEnvironment.FogEnd));
        fog->setColor(ToVec4(FBuffer.FogEnvironment.FogColor));
        ss->setAttributeAndModes(fog.get(), osg::StateAttribute::ON);
    } else {
        ss->removeAttribute(osg::StateAttribute::FOG);
        ss->setMode(GL_FOG, osg::StateAttribute::OFF);
    }
    if (FBuffer.FaceCulling) {
        ss->setAttributeAndModes(new osg::CullFace(osg::CullFace::BACK), osg::StateAttribute::ON);
    } else {
        ss->removeAttribute(osg::StateAttribute::CULLFACE);
        ss->setMode(GL_CULL_FACE, osg::StateAttribute::OFF);
    }
}

void TGLSceneViewer::paintGL()
{
    if (!FViewer)
        return;
    ApplyBufferState();
    osg::Camera *cam = FViewer->getCamera();
    // Qt renders into its own frame buffer object.
    FWindow->setDefaultFboId(defaultFramebufferObject());
    AttachScene();
    if (FViewer->getSceneData() != FTop.get())
        FViewer->setSceneData(FTop.get());
    if (FCamera) {
        cam->setViewMatrix(ViewMatrix());
        cam->setProjectionMatrix(ProjectionMatrix());
    }
    FViewer->frame();
    DoAfterRender();
    // What is painted over the frame (the compass) changes the GL state
    // behind the scene graph's back: the next frame binds its arrays,
    // buffers and programs anew. The modes and attributes are not marked as
    // changed: marked so, the lights of the next frame are not applied again
    // and every lit surface shows in the ambient light alone, nearly black.
    if (osg::State *state = FWindow->getState()) {
        state->dirtyAllVertexArrays();
        state->setLastAppliedProgramObject(nullptr);
        state->setCurrentVertexBufferObject(nullptr);
        state->setCurrentElementBufferObject(nullptr);
    }
}

void TGLSceneViewer::AttachScene()
{
    if (!FTop) {
        FTop = new osg::Group;
        FLights = new osg::Group;
        FTop->addChild(FLights.get());
    }
    osg::Node *scene = SceneRootNode();
    if (FTop->getNumChildren() != 2 || FTop->getChild(1) != scene) {
        FTop->removeChildren(1, FTop->getNumChildren() - 1);
        if (scene)
            FTop->addChild(scene);
    }
    // The scene's lights stand beside the scene under the camera, so each
    // reads its position in scene coordinates. They light the scene whether
    // or not their objects are shown; one that does not shine adds nothing.
    std::vector<TGLLightSource *> lights;
    if (TGLBaseSceneObject *root = SceneRootObject())
        CollectLights(root, lights);
    std::vector<TAttachedLight> attached;
    for (TGLLightSource *light : lights) {
        if (light->LightNumber() < 0)
            continue;
        light->UpdateLightPosition();
        attached.push_back({light->LightSourceNode(), light->LightNumber(), light->Shining()});
    }
    // The nodes and modes change only when the lights do, not every frame.
    if (attached == FAttachedLights)
        return;
    FLights->removeChildren(0, FLights->getNumChildren());
    osg::StateSet *ss = FTop->getOrCreateStateSet();
    for (int n = TGLLightSource::FirstLightNumber; n < TGLLightSource::MaxLights; ++n)
        ss->removeMode(GLenum(GL_LIGHT0 + n));
    const bool alone = attached.empty();
    for (TGLLightSource *light : lights) {
        if (light->LightNumber() < 0)
            continue;
        FLights->addChild(light->LightSourceNode());
        ss->setMode(GLenum(GL_LIGHT0 + light->LightNumber()),
                    light->Shining() ? osg::StateAttribute::ON : osg::StateAttribute::OFF);
    }
    FAttachedLights = std::move(attached);
    // The view's own light shines only in a scene without light sources.
    osg::StateSet *top = FViewer->getCamera()->getOrCreateStateSet();
    top->setMode(GL_LIGHT0, alone ? osg::StateAttribute::ON : osg::StateAttribute::OFF);
    std::vector<int> shining;
    if (alone)
        shining.push_back(0);
    for (const TAttachedLight &a : FAttachedLights)
        if (a.Shining)
            shining.push_back(a.Number);
    SetShaderLightsOn(top, shining);
}

void TGLSceneViewer::DoAfterRender()
{
    emit AfterRender();
}
