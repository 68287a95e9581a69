#pragma once
// Scene primitives that the user can click. The 3D viewer picks the GL object
// under the mouse and, when it implements IekKvMouseObjectEvents (asked with
// dynamic_cast), passes the double click, the press, the drag moves and the
// release on; each wrapper hands them to the handler that its owning scene
// object put into the matching event. With the information tool active, a
// left-button release first asks the shape to show its information.
//
// Interface pointers never own: a wrapper lives as long as its scene parent
// (or component owner) keeps it.
//
// Also here: the status-bar text interface (IekMouseStatusText), the
// interface by which the viewer feeds an edit session's editor window
// (IekKvMouseEditorEvents), and a wire-frame box around a 3D extent.
#include "kvColor.h"
#include "kvShiftState.h"
#include "qmTypes.h"
#include "scene/kvGLFreeForm.h"
#include "scene/kvGLLines.h"
#include "scene/kvGLPrimitives.h"
#include "scene/kvGLSkyDome.h"
#include "scene/kvGLSpaceText.h"

#include <QString>

#include <functional>
#include <memory>

// ---- interfaces ---------------------------------------------------------------

class IekKvMouseObjectEvents
{
public:
    virtual void MouseDblClick() = 0;
    virtual void MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y) = 0;
    virtual void MouseMove(TShiftState Shift, int X, int Y) = 0;
    virtual void MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y) = 0;
    virtual void MouseShowInfo() = 0;
    // True makes the viewer drag the object after a left-button press.
    virtual bool MouseMovable() = 0;

protected:
    virtual ~IekKvMouseObjectEvents() = default;
};

// A shape that stands for many items (a merged mesh) learns where it was
// picked before the mouse operations reach it.
class IekKvMousePickPoint
{
public:
    // The picked point in scene coordinates.
    virtual void MousePickPoint(const osg::Vec3d &AScenePoint) = 0;

protected:
    virtual ~IekKvMousePickPoint() = default;
};

// An object drawn as many small items with no faces to hit (a point cloud)
// finds the item under the mouse itself: the item seen nearest to the ray,
// that is with the smallest angle between the ray and the direction to it,
// when that angle's tangent is at most AConeTan. The ray and the answer are in
// scene coordinates.
class IekKvRayPickable
{
public:
    virtual bool RayPick(const osg::Vec3d &AStart, const osg::Vec3d &ADirection, double AConeTan,
                         osg::Vec3d &AScenePoint) = 0;

protected:
    virtual ~IekKvRayPickable() = default;
};

class IekMouseStatusText
{
public:
    // Status-bar text for a world position (easting, northing) under the mouse.
    virtual QString GetMouseStatusText(double AEasting, double ANorthing) = 0;

protected:
    virtual ~IekMouseStatusText() = default;
};

class IekKvMouseEditorEvents
{
public:
    // APickedObject: the GL object under the mouse, or nullptr.
    virtual void ViewerMouseMove(TShiftState Shift, int X, int Y, TGLBaseSceneObject *APickedObject) = 0;
    virtual void ViewerMouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y, double AEasting,
                               double ANorthing, double AElevation, TGLBaseSceneObject *APickedObject) = 0;

protected:
    virtual ~IekKvMouseEditorEvents() = default;
};

// Keys pressed in the 3D view, for an editing window that also answers
// IekKvMouseEditorEvents (the active mouse editor).
class IekKvKeyEditorEvents
{
public:
    virtual void ViewerKeyDown(int AKey, TShiftState Shift) = 0;
    virtual void ViewerKeyUp(int AKey, TShiftState Shift) = 0;

protected:
    virtual ~IekKvKeyEditorEvents() = default;
};

// ---- events -----------------------------------------------------------------

using TekKvGLNotifyEvent = std::function<void(TGLBaseSceneObject *Sender)>;
using TekKvGLMouseEvent =
    std::function<void(TGLBaseSceneObject *Sender, Qt::MouseButton Button, TShiftState Shift, int X, int Y)>;
using TekKvGLMouseMoveEvent = std::function<void(TGLBaseSceneObject *Sender, TShiftState Shift, int X, int Y)>;
using TekKvMouseStatusTextEvent =
    std::function<void(TGLBaseSceneObject *Sender, double AEasting, double ANorthing, QString &AStatusText)>;

// True when a release of AButton is an information click: the information
// tool is active and AButton is the left button.
bool ekKvIsInfoClick(Qt::MouseButton AButton);

// ---- the wrappers -----------------------------------------------------------

// The five events and the mouse operations, on top of a primitive class.
template <typename TBase> class TekGLMouseObject : public TBase, public IekKvMouseObjectEvents
{
public:
    explicit TekGLMouseObject(TComponent *AOwner = nullptr) : TBase(AOwner) {}

    // Empty by default; as a rule bound by the scene object that made the shape.
    TekKvGLNotifyEvent OnMouseDblClick;
    TekKvGLMouseEvent OnMouseUp;
    TekKvGLMouseEvent OnMouseDown;
    TekKvGLMouseMoveEvent OnMouseMove;
    TekKvGLNotifyEvent OnMouseShowInfo;

    void MouseDblClick() override
    {
        if (OnMouseDblClick)
            OnMouseDblClick(this);
    }
    void MouseDown(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override
    {
        if (OnMouseDown)
            OnMouseDown(this, Button, Shift, X, Y);
    }
    void MouseMove(TShiftState Shift, int X, int Y) override
    {
        if (OnMouseMove)
            OnMouseMove(this, Shift, X, Y);
    }
    // With the information tool and the left button the (virtual)
    // MouseShowInfo runs first; the release is delivered in every case.
    void MouseUp(Qt::MouseButton Button, TShiftState Shift, int X, int Y) override
    {
        if (ekKvIsInfoClick(Button))
            MouseShowInfo();
        if (OnMouseUp)
            OnMouseUp(this, Button, Shift, X, Y);
    }
    void MouseShowInfo() override
    {
        if (OnMouseShowInfo)
            OnMouseShowInfo(this);
    }
    bool MouseMovable() override { return false; }
};

// The mouse wrappers plus the status-bar text event.
template <typename TBase> class TekGLMouseStatusObject : public TekGLMouseObject<TBase>, public IekMouseStatusText
{
public:
    explicit TekGLMouseStatusObject(TComponent *AOwner = nullptr) : TekGLMouseObject<TBase>(AOwner) {}

    TekKvMouseStatusTextEvent OnMouseStatusText;

    // Empty without a handler; otherwise what the handler leaves in the text
    // (which starts empty).
    QString GetMouseStatusText(double AEasting, double ANorthing) override
    {
        QString text;
        if (OnMouseStatusText)
            OnMouseStatusText(this, AEasting, ANorthing, text);
        return text;
    }
};

#define KV_MOUSE_WRAPPER(Name, Base)                                                                                   \
    class Name : public TekGLMouseObject<Base>                                                                         \
    {                                                                                                                  \
    public:                                                                                                            \
        explicit Name(TComponent *AOwner = nullptr) : TekGLMouseObject<Base>(AOwner) {}                                \
        QString ClassName() const override { return QStringLiteral(#Name); }                                           \
    };

KV_MOUSE_WRAPPER(TekGLCylinder, TGLCylinder)
KV_MOUSE_WRAPPER(TekGLCube, TGLCube)
KV_MOUSE_WRAPPER(TekGLSphere, TGLSphere)
KV_MOUSE_WRAPPER(TekGLDodecahedron, TGLDodecahedron)
KV_MOUSE_WRAPPER(TekGLIcosahedron, TGLIcosahedron)
KV_MOUSE_WRAPPER(TekGLCone, TGLCone)
KV_MOUSE_WRAPPER(TekGLPlane, TGLPlane)
KV_MOUSE_WRAPPER(TekGLDisk, TGLDisk)
KV_MOUSE_WRAPPER(TekGLFrustrum, TGLFrustrum)
KV_MOUSE_WRAPPER(TekGLTorus, TGLTorus)
KV_MOUSE_WRAPPER(TekGLEarthSkyDome, TGLEarthSkyDome)
KV_MOUSE_WRAPPER(TekGLAnnulus, TGLAnnulus)
KV_MOUSE_WRAPPER(TekGLRevolutionSolid, TGLRevolutionSolid)
KV_MOUSE_WRAPPER(TekGLSpaceText, TGLSpaceText)
KV_MOUSE_WRAPPER(TekGLArrowLine, TGLArrowLine)
KV_MOUSE_WRAPPER(TekGLExtrusionSolid, TGLExtrusionSolid)
KV_MOUSE_WRAPPER(TekGLPipe, TGLPipe)

#undef KV_MOUSE_WRAPPER

class TekGLFreeform : public TekGLMouseStatusObject<TGLFreeForm>
{
public:
    explicit TekGLFreeform(TComponent *AOwner = nullptr) : TekGLMouseStatusObject<TGLFreeForm>(AOwner) {}
    QString ClassName() const override { return QStringLiteral("TekGLFreeform"); }
};

// ---- bounding box -----------------------------------------------------------

// Wire-frame box around a 3D extent in world coordinates. Its nodes are scene
// coordinates, so the box belongs directly under the scene root. The caller
// sets the extent's bounds and the colour, then calls UpdateLines.
class TekGLBoundingBox : public TGLLines
{
public:
    explicit TekGLBoundingBox(TComponent *AOwner = nullptr);
    ~TekGLBoundingBox() override;
    QString ClassName() const override { return QStringLiteral("TekGLBoundingBox"); }

    // MinX..MaxX easting, MinY..MaxY northing, MinZ..MaxZ elevation; empty at creation.
    TqmExtent &Extent() { return *FExtent; }
    const TqmExtent &Extent() const { return *FExtent; }
    TColor Color() const { return FColor; }
    void SetColor(TColor AValue) { FColor = AValue; }

    // Rebuilds the line path from the extent and the colour: sixteen nodes
    // covering the twelve edges, or none when the extent is not populated in 3D.
    void UpdateLines();

private:
    std::unique_ptr<TqmExtent> FExtent;
    TColor FColor = clWhite;
};
