/*
 * Draws the scene of a camera into a frame buffer object and reads it back as an image. All
 * viewers share one lazily made GL context, surface and OSG viewer; each Render makes that context
 * current, sets size, background, culling, scene and matrices anew, draws one frame and detaches
 * the scene again. The shared objects are freed by a routine that Qt runs when the application
 * object goes.
 */
#include "scene/kvGLMemoryViewer.h"

#include "kvLog.h"
#include "scene/kvGLCamera.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>

#include <osg/CullFace>
#include <osg/MatrixTransform>
#include <osgViewer/Viewer>

#include <algorithm>
#include <memory>

namespace {

// The one context, surface and OSG viewer of all memory viewers.
struct TMemoryContext
{
    // Members are destroyed in reverse order, so the context goes before the surface it was made
    // current on.
    std::unique_ptr<QOffscreenSurface> Surface;
    std::unique_ptr<QOpenGLContext> Context;
    osg::ref_ptr<osgViewer::Viewer> Viewer;
    osg::ref_ptr<osgViewer::GraphicsWindowEmbedded> Window;
    bool Tried = false;
    bool Ok = false;

    // The viewer is released while the context is current, so that its GL objects can be deleted
    // in it.
    ~TMemoryContext()
    {
        if (Context && Surface && Context->makeCurrent(Surface.get())) {
            if (Viewer)
                Viewer->setSceneData(nullptr);
            Viewer = nullptr;
            Window = nullptr;
            Context->doneCurrent();
        }
    }

    // Leaves the context not current; a caller must make it current itself.
    bool Ensure()
    {
        // The first outcome is final, also a failure, so the first call has to come after the GUI
        // application object exists.
        if (Tried)
            return Ok;
        Tried = true;
        if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
            return false;
        QSurfaceFormat format = QSurfaceFormat::defaultFormat();
        format.setDepthBufferSize(24);
        Surface = std::make_unique<QOffscreenSurface>();
        Surface->setFormat(format);
        Surface->create();
        Context = std::make_unique<QOpenGLContext>();
        Context->setFormat(format);
        if (!Surface->isValid() || !Context->create() || !Context->makeCurrent(Surface.get()))
            return false;
        Viewer = new osgViewer::Viewer;
        Window = Viewer->setUpViewerAsEmbeddedInWindow(0, 0, 1, 1);
        // Frames must be drawn on the calling thread, because that is where the context is
        // current.
        Viewer->setThreadingModel(osgViewer::Viewer::SingleThreaded);
        Viewer->setCameraManipulator(nullptr);
        // Keeps OSG from replacing the near and far planes of the projection matrix that Render
        // supplies.
        Viewer->getCamera()->setComputeNearFarMode(osg::CullSettings::DO_NOT_COMPUTE_NEAR_FAR);
        Context->doneCurrent();
        Ok = true;
        return true;
    }
};

TMemoryContext *GMemoryContext = nullptr;

// The context goes with the application object (an off-screen surface must
// not outlive it).
void FreeMemoryContext()
{
    delete GMemoryContext;
    GMemoryContext = nullptr;
}

TMemoryContext &MemoryContext()
{
    if (!GMemoryContext) {
        GMemoryContext = new TMemoryContext;
        qAddPostRoutine(FreeMemoryContext);
    }
    return *GMemoryContext;
}

osg::Node *SceneNodeOf(TGLCamera *ACamera)
{
    if (TGLScene *scene = ACamera->Scene())
        return scene->Objects()->Node();
    TGLBaseSceneObject *top = ACamera;
    while (top->Parent())
        top = top->Parent();
    return top->Node();
}

} // namespace

void TGLMemoryViewer::SetSize(int AWidth, int AHeight)
{
    FWidth = std::max(AWidth, 1);
    FHeight = std::max(AHeight, 1);
}

bool TGLMemoryViewer::Available()
{
    return MemoryContext().Ensure();
}

bool TGLMemoryViewer::Render()
{
    // Cleared first, so every early return leaves an empty snapshot.
    FImage = QImage();
    if (!FCamera)
        return false;
    TMemoryContext &mc = MemoryContext();
    if (!mc.Ensure() || !mc.Context->makeCurrent(mc.Surface.get()))
        return false;
    // Declared before the frame buffer and therefore destroyed after it: the buffer is freed while
    // the context is still current.
    struct TDone
    {
        QOpenGLContext *Context;
        osgViewer::Viewer *Viewer;
        ~TDone()
        {
            // The scene stays shared with the windows: the viewer lets it go.
            Viewer->setSceneData(nullptr);
            Context->doneCurrent();
        }
    } done{mc.Context.get(), mc.Viewer.get()};
    QOpenGLFramebufferObjectFormat fboFormat;
    fboFormat.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    fboFormat.setSamples(Samples);
    QOpenGLFramebufferObject fbo(FWidth, FHeight, fboFormat);
    if (!fbo.isValid() || !fbo.bind())
        return false;
    mc.Window->resized(0, 0, FWidth, FHeight);
    mc.Window->setDefaultFboId(fbo.handle());
    osg::Camera *cam = mc.Viewer->getCamera();
    cam->setViewport(0, 0, FWidth, FHeight);
    const QColor bg = kv::toQColor(BackgroundColor);
    cam->setClearColor(osg::Vec4(float(bg.redF()), float(bg.greenF()), float(bg.blueF()), 1.0f));
    // This state set is shared by all viewers, so both branches set culling fully. Objects with a
    // TGLMaterial switch culling off in their own state, which wins over this.
    osg::StateSet *ss = cam->getOrCreateStateSet();
    if (FaceCulling) {
        ss->setAttributeAndModes(new osg::CullFace(osg::CullFace::BACK), osg::StateAttribute::ON);
    } else {
        ss->removeAttribute(osg::StateAttribute::CULLFACE);
        ss->setMode(GL_CULL_FACE, osg::StateAttribute::OFF);
    }
    mc.Viewer->setSceneData(SceneNodeOf(FCamera));
    cam->setViewMatrix(FCamera->ViewMatrix());
    cam->setProjectionMatrix(FCamera->ProjectionMatrix(FWidth, FHeight));
    // Includes the update pass, in which mesh objects with pending changes rebuild themselves
    // before they are drawn.
    mc.Viewer->frame();
    fbo.release();
    FImage = fbo.toImage().convertToFormat(QImage::Format_ARGB32);
    return !FImage.isNull();
}
