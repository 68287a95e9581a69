#pragma once

// The scene viewer: a widget that draws a scene through a TGLCamera.
//
// TGLSceneViewer is a QOpenGLWidget hosting an OSG viewer on an embedded
// graphics window. It draws the scene its camera belongs to (the TGLScene of
// the camera, or else the camera's top ancestor) through the camera's view and
// projection matrices, with the settings of its buffer (background, fog, face
// culling, anti-aliasing).
//
// Picking and rays need no GL context: they are computed on the node tree
// (osgUtil::LineSegmentIntersector) from the same matrices, so they work in
// a view that has never been shown. Screen points are pixels, X from the left
// and Y from the top of the view, unless a routine says otherwise.
#include "kvColor.h"
#include "scene/kvGLScene.h"

#include <QOpenGLWidget>

#include <osg/Matrixd>
#include <osg/Vec3d>
#include <osg/ref_ptr>

#include <vector>

namespace osg {
class Group;
class StateSet;
} // namespace osg

namespace osgViewer {
class Viewer;
class GraphicsWindowEmbedded;
} // namespace osgViewer

class TGLCamera;

// Anti-aliasing of a view buffer; the ordinals are stored in project files.
enum class TGLAntiAliasing : int { aaDefault = 0, aaNone = 1, aa2x = 2, aa2xHQ = 3, aa4x = 4, aa4xHQ = 5 };

// Samples per pixel of a GL surface for the anti-aliasing (0: none).
int AntiAliasingSamples(TGLAntiAliasing AValue);

struct TGLFogEnvironment
{
    double FogStart = 10;
    double FogEnd = 1000;
    TColor FogColor = clWhite;
};

// What a view's buffer draws with.
class TGLSceneBuffer
{
public:
    bool FogEnable = false;
    TGLFogEnvironment FogEnvironment;
    TColor BackgroundColor = clBlack;
    bool FaceCulling = false;
    TGLAntiAliasing AntiAliasing = TGLAntiAliasing::aa2xHQ;
};

// A hit of a ray with a node's drawables, in scene coordinates.
struct TGLRayHit
{
    osg::Vec3d Point;
    osg::Vec3d Normal; // unit length
};

class TGLSceneViewer : public QOpenGLWidget
{
    Q_OBJECT
public:
    explicit TGLSceneViewer(QWidget *AParent = nullptr);
    ~TGLSceneViewer() override;

    // The camera the view looks through (not owned; nil draws the background only).
    TGLCamera *Camera() const { return FCamera; }
    void SetCamera(TGLCamera *ACamera);

    TGLSceneBuffer &Buffer() { return FBuffer; }
    const TGLSceneBuffer &Buffer() const { return FBuffer; }

    // Size of the view in pixels.
    int Width() const { return width(); }
    int Height() const { return height(); }
    void SetSize(int AWidth, int AHeight) { resize(AWidth, AHeight); }

    // The node drawn and picked: the camera's scene, else the camera's top
    // ancestor; nil without a camera.
    osg::Node *SceneRootNode() const;
    TGLBaseSceneObject *SceneRootObject() const;

    // Scene matrices for the current size; identity without a camera.
    osg::Matrixd ViewMatrix() const;
    osg::Matrixd ProjectionMatrix() const;

    // The ray through the pixel (X from the left, Y from the top): start on the
    // near plane, unit direction. False without a camera.
    bool ScreenRay(double AX, double AY, osg::Vec3d &AStart, osg::Vec3d &ADirection) const;
    // The scene direction (unit) from the eye through a point given with Y
    // from the bottom of the view, as the buffer's screen-to-vector.
    osg::Vec3d ScreenToVector(double AX, double AYFromBottom) const;

    // Where the ray through the pixel (Y from the top) meets the horizontal
    // plane at scene Y = APlaneY (XZ) or the vertical plane at scene Z =
    // APlaneZ (XY). False when the ray is parallel to it or meets it behind
    // the eye.
    bool ScreenVectorIntersectWithPlaneXZ(double AX, double AY, double APlaneY, osg::Vec3d &APoint) const;
    bool ScreenVectorIntersectWithPlaneXY(double AX, double AY, double APlaneZ, osg::Vec3d &APoint) const;

    // The scene node drawn nearest under the pixel: the deepest node on the
    // path of the first hit whose drawing is allowed from this eye (each node
    // on the path is asked DetermineVisibility); nil when nothing is hit.
    TGLBaseSceneObject *GetPickedObject(int AX, int AY) const;

    // The first hit of a ray with the node's own drawables (not its
    // children's), in scene coordinates. False on a miss.
    static bool RayCastIntersect(TGLBaseSceneObject *AObject, const osg::Vec3d &AStart, const osg::Vec3d &ADirection,
                                 TGLRayHit &AHit);

    // Applies buffer changes to the GL state at the next frame.
    void BufferChanged() { update(); }

signals:
    // After each rendered frame.
    void AfterRender();

protected:
    void initializeGL() override;
    void resizeGL(int AWidth, int AHeight) override;
    void paintGL() override;
    // The scene was drawn (emits AfterRender); the GL context is current.
    virtual void DoAfterRender();

private:
    void ApplyBufferState();
    // Puts the scene and the light sources found in it under the top node.
    void AttachScene();
    // Tells the shaders of the scene which light numbers shine.
    static void SetShaderLightsOn(osg::StateSet *AStateSet, const std::vector<int> &ANumbers);

    TGLCamera *FCamera = nullptr;
    TGLSceneBuffer FBuffer;
    osg::ref_ptr<osgViewer::Viewer> FViewer;
    osg::ref_ptr<osgViewer::GraphicsWindowEmbedded> FWindow;
    // What the view draws: the scene's lights, then the scene.
    osg::ref_ptr<osg::Group> FTop;
    osg::ref_ptr<osg::Group> FLights;
    // The lights attached for the last frame: their nodes, numbers and
    // whether they shone (the state sets change only when these do).
    struct TAttachedLight
    {
        const osg::Node *Node;
        int Number;
        bool Shining;
        bool operator==(const TAttachedLight &) const = default;
    };
    std::vector<TAttachedLight> FAttachedLights;
};
