/*
 * Turns mouse, key and fly-button input into camera movement, picking and tool events for one 3D
 * view. Qt events land in the Mouse and SetKey methods, which store state; DoProgress, run on each
 * tick of the cadencer, reads the held keys and fly flags and moves the camera. Picking stores one
 * object that the mouse handlers, the double click and the status text then share, so a pick has
 * to come before the coordinates are computed. Tools and editors are reached through a table of
 * callbacks that may be empty. OpenCameraViewerSubWindow ties a view to its camera, the global
 * object and the cadencer.
 */
#include "kvKalvoraViewer.h"
#include "kvLog.h"

#include "kvCamera.h"
#include "kvCameraViewerLink.h"
#include "kvFilerEditor.h"
#include "kvFormatSettings.h"
#include "kvGLWrappers.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraSettings.h"
#include "kvCameraServices.h"
#include "kvMessages.h"
#include "kvObjectUtils.h"
#include "kvVisibleCamera.h"
#include "scene/kvGLCadencer.h"
#include "scene/kvGLCamera.h"
#include "scene/kvGLPrimitives.h"
#include "scene/kvGLSkyDome.h"

#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QTimer>

#include <cmath>
#include <functional>
#include <limits>

namespace {

// Takes the getter as a member pointer, so one null test on the global object serves several
// flags. Without a global object the flag reads as false, and callers go on as if nothing were
// animating or navigating.
bool GlobalFlag(bool (TekKalvoraGlobal::*AGetter)() const)
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    return g && (g->*AGetter)();
}

// Without a global object this gives ttNone, which is in none of the tool lists tested below, so
// no tool callback runs.
TekKvToolType ActiveToolType()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    return g ? g->ActiveToolType() : TekKvToolType::ttNone;
}

bool IsOneOf(TekKvToolType AType, std::initializer_list<TekKvToolType> ATypes)
{
    for (TekKvToolType t : ATypes)
        if (t == AType)
            return true;
    return false;
}

// The result may be null for two reasons: no callback is installed, or the callback has no editor
// to give. Callers test the pointer before use.
IekKvMouseEditorEvents *ActiveMouseEditor()
{
    const auto &f = TekKalvoraViewerServices::Instance().ActiveMouseEditor;
    return f ? f() : nullptr;
}

void WakeRenderer()
{
    PostMessageToMainForm(KvMsg::WakeRenderer, 0, 0);
}

// The current viewer answers the pointer-ray questions of the scene objects.
void RegisterPlaneIntersector()
{
    // One intersector serves the whole process, however many viewers are built. The flag is
    // function-static, so the second and later constructors return at once.
    static bool done = false;
    if (done)
        return;
    done = true;
    // The lambda captures no viewer and looks up the current one at each call. It therefore stays
    // usable after the viewer that registered it is gone, and answers false while there is no
    // current viewer.
    SetScreenPlaneIntersector([](int AX, int AY, bool AHorizontal, double APlaneCoord, osg::Vec3d &APoint) {
        TekKalvoraGlobal *g = KalvoraGlobal();
        TekKalvoraViewer *v = g ? g->KalvoraViewer() : nullptr;
        if (!v)
            return false;
        // Height runs along scene y, so a horizontal plane is an XZ plane at a given y, and the
        // other case is an XY plane at a given z.
        return AHorizontal ? v->ScreenVectorIntersectWithPlaneXZ(AX, AY, APlaneCoord, APoint)
                           : v->ScreenVectorIntersectWithPlaneXY(AX, AY, APlaneCoord, APoint);
    });
}

} // namespace

TekKalvoraViewerServices &TekKalvoraViewerServices::Instance()
{
    // Built on first use and shared by all viewers. The callbacks may be unset, so each use in the
    // code below tests its callback first.
    static TekKalvoraViewerServices services;
    return services;
}

// ---- TekKalvoraViewer -----------------------------------------------------------

TekKalvoraViewer::TekKalvoraViewer(QWidget *AParent) : TGLSceneViewer(AParent)
{
    Buffer().BackgroundColor = clBlack;
    Buffer().FaceCulling = false;
    Buffer().AntiAliasing = TGLAntiAliasing::aa2xHQ;
    Buffer().FogEnable = false;
    Buffer().FogEnvironment.FogColor = clWhite;

    // Keeps the popup flag up for another 100 ms after the menu is reported closed, so that
    // PickObjectAt still ignores the mouse events that come with the closing. The handler stops
    // the timer itself, which makes it fire once per start.
    FPopupMenuTimer = new QTimer(this);
    FPopupMenuTimer->setInterval(100);
    FPopupMenuTimer->setSingleShot(false);
    connect(FPopupMenuTimer, &QTimer::timeout, this, [this] {
        FPopupMenuTimer->stop();
        FPopupShowing = false;
    });
    // Fires once the pointer has rested for 100 ms: EditorUpdateAndInfoRestart restarts it on
    // moves, and InfoTimerTimer stops it before doing its work.
    FInfoTimer = new QTimer(this);
    FInfoTimer->setInterval(100);
    connect(FInfoTimer, &QTimer::timeout, this, &TekKalvoraViewer::InfoTimerTimer);
    RegisterPlaneIntersector();
}

// Forgets the viewer's picked object when that object is freed.
class TekViewerPickWatch : public TComponent
{
public:
    // Keeps a reference to the viewer's own pointer, not a copy, so that Notification can clear
    // it. The viewer's member must therefore outlive this watch.
    explicit TekViewerPickWatch(TGLBaseSceneObject *&APicked) : FPicked(APicked) {}
    void Watch(TGLBaseSceneObject *AObject)
    {
        // Watching the same object again must not register twice. Otherwise the old registration
        // is taken back before the new one is made, so at most one object is watched.
        if (FWatched == AObject)
            return;
        if (FWatched)
            RemoveFreeNotification(FWatched);
        FWatched = AObject;
        if (FWatched)
            FreeNotification(FWatched);
    }
    // Takes back the registration, so that an object which outlives the watch does not notify a
    // destroyed component.
    ~TekViewerPickWatch() override { Watch(nullptr); }

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override
    {
        TComponent::Notification(AComponent, Operation);
        // Both pointers are cleared, as the object is going away: FPicked so that the viewer does
        // not use it again, FWatched so that a later Watch does not call RemoveFreeNotification on
        // it.
        if (Operation == TOperation::opRemove && AComponent == FWatched) {
            FWatched = nullptr;
            FPicked = nullptr;
        }
    }

private:
    TGLBaseSceneObject *&FPicked;
    TGLBaseSceneObject *FWatched = nullptr;
};

// Unbinds the camera first, which also clears its link back to this view and the picked object.
// The global pointer is cleared only if it still names this view, since another viewer may have
// become the current one.
TekKalvoraViewer::~TekKalvoraViewer()
{
    SetKvCamera(nullptr);
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (g->KalvoraViewer() == this)
            g->SetKalvoraViewer(nullptr);
}

// Binds view and camera in both directions: the view keeps the camera, and the camera's link keeps
// the view. Null unbinds, drops the picked object and sends no KvCameraChanged signal.
void TekKalvoraViewer::SetKvCamera(TekKvCamera *Value)
{
    if (Value) {
        // A camera bound elsewhere before, or the camera this view showed so
        // far, no longer claims this view.
        if (FKvCamera && FKvCamera != Value)
            if (TekCameraViewerLink *old = FKvCamera->CameraViewerLink())
                if (old->KalvoraViewer() == this)
                    old->SetKalvoraViewer(nullptr);
        // The member is set before the link is told, so a call back into this view from the link
        // already finds the new camera.
        FKvCamera = Value;
        SetCamera(Value->GLCamera());
        if (TekCameraViewerLink *link = Value->CameraViewerLink())
            link->SetKalvoraViewer(this);
        BufferChanged();
        emit KvCameraChanged(this);
        return;
    }
    if (FKvCamera) {
        TekKvCamera *camera = FKvCamera;
        // Cleared before the link is touched, so a call back into this view finds no camera and
        // does not unbind twice. The link is reset only if it still points here, because another
        // view may have taken the camera over.
        FKvCamera = nullptr;
        if (TekCameraViewerLink *link = camera->CameraViewerLink())
            if (link->KalvoraViewer() == this)
                link->SetKalvoraViewer(nullptr);
    }
    SetPickedObject(nullptr);
    SetCamera(nullptr);
}

// Returns a reference, so a flight button can set the flag on press and clear it on release
// through the same call. The return after the switch serves a value outside the enumeration.
bool &TekKalvoraViewer::FlyFlag(TekFlyDirection ADirection)
{
    switch (ADirection) {
    case TekFlyDirection::ekFlyUp: return FlyUp;
    case TekFlyDirection::ekFlyDown: return FlyDown;
    case TekFlyDirection::ekFlyLeft: return FlyLeft;
    case TekFlyDirection::ekFlyRight: return FlyRight;
    case TekFlyDirection::ekFlyUpLeft: return FlyUpLeft;
    case TekFlyDirection::ekFlyUpRight: return FlyUpRight;
    case TekFlyDirection::ekFlyElevUp: return FlyElevUp;
    case TekFlyDirection::ekFlyElevDown: return FlyElevDown;
    case TekFlyDirection::ekFlyRotateDown: return FlyRotateDown;
    case TekFlyDirection::ekFlyRotateLeft: return FlyRotateLeft;
    case TekFlyDirection::ekFlyRotateUp: return FlyRotateUp;
    case TekFlyDirection::ekFlyRotateRight: return FlyRotateRight;
    case TekFlyDirection::ekFlyZoomIn: return FlyZoomIn;
    case TekFlyDirection::ekFlyZoomOut: return FlyZoomOut;
    }
    return FlyUp;
}

// True takes effect at once, false only after the popup timer has run. Code that asks right after
// the menu closes still sees the popup as showing.
void TekKalvoraViewer::SetPopupShowing(bool Value)
{
    if (Value)
        FPopupShowing = true;
    else
        FPopupMenuTimer->start();
}

void TekKalvoraViewer::GetClickedPosition(double &X, double &Y, double &Z) const
{
    X = FClickedKvX;
    Y = FClickedKvY;
    Z = FClickedKvZ;
}

// ---- notifications ------------------------------------------------------------------

void TekKalvoraViewer::MarkNavigated()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    // DoProgress clears this flag at its start and publishes it at its end, so a mark set between
    // two ticks, as by a mouse drag, does not reach Navigating. While an animation runs, its
    // camera moves do not count as navigation.
    FNavigatingTmp = !(g && g->Animating());
    // A camera placed by a command (not by the mouse or the keys) is drawn
    // at once even when the rendering rests.
    WakeRenderer();
}

void TekKalvoraViewer::FireMoveXY()
{
    if (!FKvCamera)
        return;
    FKvCamera->NotifyMoveXY();
    MarkNavigated();
}

void TekKalvoraViewer::FireRotate()
{
    if (!FKvCamera)
        return;
    // During a mouse drag the rotation notice is held back. MouseUp clears FMouseIsDown before it
    // calls FireRotate, so the camera gets one notice at the end of the drag and not one per mouse
    // move.
    if (!FMouseIsDown)
        FKvCamera->NotifyRotate();
    MarkNavigated();
}

void TekKalvoraViewer::FireTilt()
{
    MarkNavigated();
}

void TekKalvoraViewer::FireElev()
{
    if (!FKvCamera)
        return;
    FKvCamera->NotifyMoveZ();
    MarkNavigated();
}

// ---- navigation ---------------------------------------------------------------------

void TekKalvoraViewer::ClampToFlyExtent()
{
    TekKalvoraSettings *s = ProjectSettings();
    if (!FKvCamera || !s || !s->UseFlyExtent())
        return;
    const TqmExtent &e = s->FlyExtent();
    const double x = FKvCamera->Easting();
    if (x < e.MinX())
        FKvCamera->SetEasting(e.MinX());
    else if (x > e.MaxX())
        FKvCamera->SetEasting(e.MaxX());
    const double y = FKvCamera->Northing();
    if (y < e.MinY())
        FKvCamera->SetNorthing(e.MinY());
    else if (y > e.MaxY())
        FKvCamera->SetNorthing(e.MaxY());
}

// Needs a bound camera, which DoProgress has checked before it gets here. Scene y is the height,
// so only that component changes, and the fly extent does not apply.
void TekKalvoraViewer::ChangeElevation(double ADelta)
{
    osg::Vec3d p = FKvCamera->Position();
    p.y() += ADelta;
    FKvCamera->SetPosition(p);
    FireElev();
}

void TekKalvoraViewer::DoProgress(double ADeltaTime)
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    // Publishes the state and redraws on the change from navigating to resting. Without that
    // redraw the coarse meshes would stay on screen until something else caused a paint.
    auto setNavigating = [this, g](bool AValue) {
        if (!g)
            return;
        const bool was = g->Navigating();
        g->SetNavigating(AValue);
        // Meshes drawn coarse while navigating are drawn in full again.
        if (was && !AValue)
            update();
    };
    const bool frozen = Frozen && g && g->AutoFreezeViewers();
    // A blocked, frozen or cameraless view also has to report that it is not navigating. Returning
    // without that would leave the flag of the last tick standing.
    if ((g && g->NavigationBlocked()) || frozen || !Camera() || !FKvCamera) {
        setNavigating(false);
        return;
    }
    FNavigatingTmp = false;
    TGLCamera *cam = Camera();
    const TekViewerKeyState &k = FKeys;

    const bool fast = k.Shift || FlyFast;
    // Scaling by the time since the last tick keeps the speed independent of the frame rate. A
    // speed of 1 and a tick of 0.02 give d = 0.2; two ticks of 0.01 give 0.1 each, the same sum.
    const double d = (fast ? SpeedFast : SpeedSlow) * ADeltaTime * 10;
    const double r = (fast ? RotateSpeedFast : RotateSpeedSlow) * ADeltaTime;

    // Zoom, or height.
    if (k.NumPlus || FlyZoomIn) {
        Zoom(true);
    } else if (k.NumMinus || FlyZoomOut) {
        Zoom(false);
    } else {
        if (k.PageUp || FlyElevUp)
            ChangeElevation(d);
        if (k.PageDown || FlyElevDown)
            ChangeElevation(-d);
        if (k.KeyA || FlyElevUp)
            ChangeElevation(d);
        if (k.KeyZ || FlyElevDown)
            ChangeElevation(-d);
        if (k.Alt && k.Up)
            ChangeElevation(d);
        if (k.Alt && k.Down)
            ChangeElevation(-d);
    }

    // Turning and moving.
    if (k.Ctrl && !k.Alt) {
        // Control turns around the target, and the four keys are tested separately, so Up and Left
        // together tilt and turn in one tick. The fly-rotate flags below form an else chain, where
        // one direction acts per tick.
        if (k.Up) {
            cam->MoveAroundTarget(-r, 0);
            FireTilt();
        }
        if (k.Down) {
            cam->MoveAroundTarget(r, 0);
            FireTilt();
        }
        if (k.Left) {
            cam->MoveAroundTarget(0, 1.5 * r);
            FireRotate();
        }
        if (k.Right) {
            cam->MoveAroundTarget(0, -1.5 * r);
            FireRotate();
        }
    } else if (FlyRotateUp) {
        cam->MoveAroundTarget(-r, 0);
        FireTilt();
    } else if (FlyRotateDown) {
        cam->MoveAroundTarget(r, 0);
        FireTilt();
    } else if (FlyRotateLeft) {
        cam->MoveAroundTarget(0, 1.5 * r);
        FireRotate();
    } else if (FlyRotateRight) {
        cam->MoveAroundTarget(0, -1.5 * r);
        FireRotate();
    } else if (!k.Alt) {
        // Plain moves are barred while Alt is held, because Alt with Up or Down has already
        // changed the height above. This mode moves along the map axes, one direction per tick: Up
        // together with Left goes north only.
        if (FKvCamera->PointToObjectActive()) {
            // Map directions, whatever the heading.
            bool moved = true;
            if (k.Up || FlyUp)
                FKvCamera->SetNorthing(FKvCamera->Northing() + d);
            else if (k.Down || FlyDown)
                FKvCamera->SetNorthing(FKvCamera->Northing() - d);
            else if (k.Left || FlyLeft)
                FKvCamera->SetEasting(FKvCamera->Easting() - d);
            else if (k.Right || FlyRight)
                FKvCamera->SetEasting(FKvCamera->Easting() + d);
            else
                moved = false;
            if (moved) {
                ClampToFlyExtent();
                FireMoveXY();
            }
        } else {
            // The camera's own position serves as the direction, not normalised, so steps grow
            // with its horizontal offset. With a = (0, 5, 10) and d = 0.1, Up shifts by (0, -1) in
            // x and z, Down by (0, 1), Left by (-1, 0) and Right by (1, 0). It is read once,
            // before anything moves.
            const osg::Vec3d a = cam->Position();
            auto translate = [this](double dx, double dz) {
                FKvCamera->SetPosition(FKvCamera->Position() + osg::Vec3d(dx, 0, dz));
                ClampToFlyExtent();
            };
            // Tested before the single directions, since Up and Left together would otherwise
            // match the plain Up branch and never turn. A diagonal is a full forward step plus a
            // reduced turn, not a sideways step.
            const bool upLeft = (k.Up && k.Left) || FlyUpLeft;
            const bool upRight = (k.Up && k.Right) || FlyUpRight;
            if (upLeft || upRight) {
                translate(-a.x() * d, -a.z() * d);
                const double turnFactor = k.Shift ? 0.3 : 0.6;
                if (k.Left || FlyUpLeft)
                    cam->MoveAroundTarget(0, r * turnFactor);
                if (k.Right || FlyUpRight)
                    cam->MoveAroundTarget(0, -r * turnFactor);
                FireMoveXY();
                FireRotate();
            } else if (k.Up || FlyUp) {
                translate(-a.x() * d, -a.z() * d);
                FireMoveXY();
            } else if (k.Down || FlyDown) {
                translate(a.x() * d, a.z() * d);
                FireMoveXY();
            } else if (k.Left || FlyLeft) {
                translate(-a.z() * d, a.x() * d);
                FireMoveXY();
            } else if (k.Right || FlyRight) {
                translate(a.z() * d, -a.x() * d);
                FireMoveXY();
            }
        }
    }

    // A camera pointing at an object keeps looking at it.
    if (FKvCamera->PointToObjectActive() && FKvCamera->PointToObject()) {
        const osg::Vec3d p = FKvCamera->PointToObject()->AbsolutePosition();
        const double e = SceneXToEasting(p.x()), n = SceneZToNorthing(p.z()), z = SceneYToElevation(p.y());
        if (FKvCamera->PointToHorizOnly())
            FKvCamera->PointToTarget(e, n);
        else
            FKvCamera->PointToTarget(e, n, z);
        FireRotate();
    }

    // Comes after all moves and the aiming, so the visible body is placed by the camera's final
    // position of this tick.
    if (TekVisibleCamera *body = FKvCamera->VisibleCamera())
        body->UpdatePosition();
    setNavigating(FNavigatingTmp);
}

// Moves the camera object along the line from the GL camera to it, by a share of their distance. A
// scroll factor of 0.2 gives s = 0.1, so a gap of 50 yields a step of 5; zooming out uses the same
// step backwards.
void TekKalvoraViewer::Zoom(bool AZoomIn)
{
    if (!FKvCamera || !Camera())
        return;
    const osg::Vec3d v = FKvCamera->AbsolutePosition() - Camera()->AbsolutePosition();
    double s = (FKeys.Shift ? ScrollWeelFast : ScrollWeelSlow) / 2;
    if (!AZoomIn)
        s = -s;
    FKvCamera->SetPosition(FKvCamera->Position() + v * s);
    // A zoom moves the camera along its view: it too stays over the scene.
    ClampToFlyExtent();
    FireMoveXY();
}

// ---- picking ----------------------------------------------------------------------

void TekKalvoraViewer::PickObjectAt(TShiftState AShift, int X, int Y)
{
    // While the popup is showing, the object picked for it has to stay, so other picks return
    // before the old one is cleared. A pick with the right button gets through, because it opens
    // the menu for a new object.
    if (FPopupShowing && !AShift.contains(TShiftStateItem::ssRight))
        return;
    SetPickedObject(nullptr);
    try {
        TGLBaseSceneObject *o = GetPickedObject(X, Y);
        if (!dynamic_cast<TGLCustomSceneObject *>(o))
            o = nullptr;
        // Point clouds and terrains have no faces for the ray to hit: the item
        // they find wins when it lies nearer than the face hit.
        double faceDistance = std::numeric_limits<double>::max();
        osg::Vec3d facePoint, faceNormal;
        if (o && Camera() && RayHitAt(o, X, Y, facePoint, faceNormal))
            faceDistance = (facePoint - Camera()->AbsolutePosition()).length();
        osg::Vec3d cloudPoint;
        if (TGLBaseSceneObject *c = PickRayPickableAt(X, Y, faceDistance, cloudPoint))
            o = c;
        if (o)
            SetPickedObject(o);
    } catch (...) {
        LogCaught(QStringLiteral("TekKalvoraViewer"), QStringLiteral("PickObjectAt"));
        SetPickedObject(nullptr);
    }
}

// Walks the visible scene tree and returns the nearest item that answers the ray itself and lies
// closer than AMaxDistance, or null. AHit is written only when an item is accepted, so it needs no
// value on a null result.
TGLBaseSceneObject *TekKalvoraViewer::PickRayPickableAt(int X, int Y, double AMaxDistance, osg::Vec3d &AHit)
{
    TGLBaseSceneObject *root = SceneRootObject();
    if (!root || !Camera())
        return nullptr;
    const osg::Vec3d start = Camera()->AbsolutePosition();
    // Mouse rows count from the top, while ScreenToVector is given rows counted from the bottom:
    // in a view 600 high, Y = 100 becomes 500.
    osg::Vec3d dir = ScreenToVector(X, Height() - Y);
    // A point counts within a few pixels of the mouse.
    constexpr double kPickPixels = 4;
    osg::Vec3d side = ScreenToVector(X + kPickPixels, Height() - Y);
    if (dir.normalize() <= 0 || side.normalize() <= 0)
        return nullptr;
    const double cosine = dir * side;
    if (cosine <= 0)
        return nullptr;
    // With unit vectors the cross product's length is the sine and the dot product the cosine, so
    // the quotient is the tangent of the angle that four pixels span. The tolerance thus widens
    // with distance and looks the same size on screen.
    const double coneTan = (dir ^ side).length() / cosine;
    TGLBaseSceneObject *best = nullptr;
    double bestDistance = AMaxDistance;
    std::function<void(TGLBaseSceneObject *)> visit = [&](TGLBaseSceneObject *AObject) {
        // An invisible object ends the walk here, so its children are skipped too, even those
        // marked visible themselves.
        if (!AObject->Visible())
            return;
        if (auto *pickable = dynamic_cast<IekKvRayPickable *>(AObject)) {
            osg::Vec3d hit;
            if (pickable->RayPick(start, dir, coneTan, hit)) {
                const double d = (hit - start).length();
                if (d < bestDistance) {
                    best = AObject;
                    bestDistance = d;
                    AHit = hit;
                }
            }
        }
        for (int k = 0; k < AObject->Count(); ++k)
            visit(AObject->Children(k));
    };
    visit(root);
    return best;
}

// Finds where the ray through a pixel meets one given object. APoint may hold another item's hit
// when the result is false, so callers use it only after true.
bool TekKalvoraViewer::RayHitAt(TGLBaseSceneObject *AObject, int X, int Y, osg::Vec3d &APoint, osg::Vec3d &ANormal)
{
    if (!AObject || !Camera())
        return false;
    // A ray-pickable item is searched for again in the whole scene, without a distance limit. The
    // test fails if another such item is now the nearest, which can happen once the pointer has
    // moved on since the pick.
    if (dynamic_cast<IekKvRayPickable *>(AObject)) {
        // The item the object finds now; the normal faces the camera.
        TGLBaseSceneObject *o = PickRayPickableAt(X, Y, std::numeric_limits<double>::max(), APoint);
        if (o != AObject)
            return false;
        ANormal = Camera()->AbsolutePosition() - APoint;
        ANormal.normalize();
        return true;
    }
    const osg::Vec3d start = Camera()->AbsolutePosition();
    const osg::Vec3d dir = ScreenToVector(X, Height() - Y);
    TGLRayHit hit;
    if (!RayCastIntersect(AObject, start, dir, hit))
        return false;
    APoint = hit.Point;
    ANormal = hit.Normal;
    return true;
}

// The route for changing the picked object, because the pointer and the watch must change
// together. Setting FPickedObject alone would leave it dangling when the object is freed.
void TekKalvoraViewer::SetPickedObject(TGLBaseSceneObject *AObject)
{
    if (!FPickWatch)
        FPickWatch = std::make_unique<TekViewerPickWatch>(FPickedObject);
    FPickedObject = AObject;
    FPickWatch->Watch(AObject);
}

// Both values are zeroed first, so a failed hit leaves no point from an earlier click. The fourth
// component tells them apart: 1 marks a position, 0 a direction, and a point whose fourth
// component is 0 means no hit.
void TekKalvoraViewer::UpdatePickedPoint(int X, int Y)
{
    FPickedNormal = osg::Vec4d(0, 0, 0, 0);
    FPickedPoint = osg::Vec4d(0, 0, 0, 0);
    if (!FPickedObject || !Camera())
        return;
    try {
        osg::Vec3d point, normal;
        if (RayHitAt(FPickedObject, X, Y, point, normal)) {
            FPickedPoint = osg::Vec4d(point, 1);
            FPickedNormal = osg::Vec4d(normal, 0);
            if (auto *p = dynamic_cast<IekKvMousePickPoint *>(FPickedObject))
                p->MousePickPoint(point);
        }
    } catch (...) {
        LogCaught(QStringLiteral("TekKalvoraViewer"), QStringLiteral("UpdatePickedPoint"));
        FPickedNormal = osg::Vec4d(0, 0, 0, 0);
        FPickedPoint = osg::Vec4d(0, 0, 0, 0);
    }
}

// Converts the hit on the picked object to map coordinates: scene x gives the easting, scene z the
// northing and scene y the elevation. It does not pick by itself, and without a hit the outputs
// keep their earlier values.
bool TekKalvoraViewer::CalculateKvCoordinate(int AScreenX, int AScreenY, double &AClickedKvX, double &AClickedKvY,
                                             double &AClickedKvZ)
{
    if (!FPickedObject || !Camera())
        return false;
    try {
        osg::Vec3d point, normal;
        if (!RayHitAt(FPickedObject, AScreenX, AScreenY, point, normal))
            return false;
        AClickedKvX = SceneXToEasting(point.x());
        AClickedKvY = SceneZToNorthing(point.z());
        AClickedKvZ = SceneYToElevation(point.y());
        return true;
    } catch (...) {
        LogCaught(QStringLiteral("TekKalvoraViewer"), QStringLiteral("CalculateKvCoordinate"));
        return false;
    }
}

// Overwrites the stored clicked position on a hit. On a miss the last good position stays, so
// callers have to test the result before they use it.
bool TekKalvoraViewer::CalculateClicked(int X, int Y)
{
    return CalculateKvCoordinate(X, Y, FClickedKvX, FClickedKvY, FClickedKvZ);
}

// ---- mouse --------------------------------------------------------------------------

void TekKalvoraViewer::MouseDown(Qt::MouseButton AButton, TShiftState AShift, int X, int Y)
{
    try {
        FLastMouseDown = QPoint(X, Y);
        FLastMouseDownShift = AShift;
        FLastMouseDownButton = AButton;
        WakeRenderer();
        FMouseRotate = QPoint(X, Y);
        if (ParseToolEvents) {
            PickObjectAt(AShift, X, Y);
            UpdatePickedPoint(X, Y);
            // Casting a null pick gives null, so a click on empty space falls through here. An
            // object is dragged if it says it is movable and the left button is held; otherwise
            // the same drag turns the camera.
            if (auto *events = dynamic_cast<IekKvMouseObjectEvents *>(FPickedObject)) {
                events->MouseDown(AButton, AShift, X, Y);
                if (events->MouseMovable() && AShift.contains(TShiftStateItem::ssLeft))
                    FDraggingObject = true;
            }
        }
        FMouseIsDown = true;
        if (!FHasDblClicked && AButton == Qt::LeftButton)
            if (TekKalvoraGlobal *g = KalvoraGlobal())
                g->SetNavigatingMouse(true);
    } catch (...) {
        LogCaught(QStringLiteral("TekKalvoraViewer"), QStringLiteral("MouseDown"));
        // The press is dropped; the view stays usable.
    }
}

// Gives the editors the map position under the mouse and starts the resting time anew. Stopping
// and starting the timer on each move delays the status text until the pointer is still, and it is
// not started while navigating.
void TekKalvoraViewer::EditorUpdateAndInfoRestart(int X, int Y)
{
    const TekKalvoraViewerServices &services = TekKalvoraViewerServices::Instance();
    if (!GlobalFlag(&TekKalvoraGlobal::Animating) && services.HasEditorInterfaces && services.HasEditorInterfaces()) {
        double e = 0, n = 0, z = 0;
        if (CalculateKvCoordinate(X, Y, e, n, z) && services.EditorMouseMoved)
            services.EditorMouseMoved(this, e, n, z, true);
    }
    FInfoTimer->stop();
    if (!GlobalFlag(&TekKalvoraGlobal::Navigating))
        FInfoTimer->start();
}

void TekKalvoraViewer::MouseMove(TShiftState AShift, int X, int Y)
{
    FLastMouseMove = QPoint(X, Y);
    FLastMouseMoveShift = AShift;
    const bool animating = GlobalFlag(&TekKalvoraGlobal::Animating);
    const bool navigating = GlobalFlag(&TekKalvoraGlobal::Navigating);
    try {
        if (FMouseIsDown) {
            if (FDraggingObject) {
                if (FPickedObject && !navigating)
                    if (auto *events = dynamic_cast<IekKvMouseObjectEvents *>(FPickedObject)) {
                        events->MouseMove(AShift, X, Y);
                        EditorUpdateAndInfoRestart(X, Y);
                    }
            } else if (Camera()) {
                if (AShift.contains(TShiftStateItem::ssLeft)) {
                    // The differences are taken from the last handled move, which is why
                    // FMouseRotate is updated right after. A move from (100, 50) to (110, 45)
                    // passes 5 and -10; without the update each move would add the whole drag
                    // again.
                    Camera()->MoveAroundTarget(FMouseRotate.y() - Y, FMouseRotate.x() - X);
                    FMouseRotate = QPoint(X, Y);
                    FireRotate();
                    update();
                } else if (!animating && !navigating) {
                    if (IekKvMouseEditorEvents *editor = ActiveMouseEditor()) {
                        // With another button held, the object is picked anew before its position
                        // is computed. Plain hovering below uses the object of the last pick,
                        // which InfoTimerTimer refreshes once the pointer rests.
                        PickObjectAt(AShift, X, Y);
                        if (CalculateClicked(X, Y))
                            editor->ViewerMouseMove(AShift, X, Y, FPickedObject);
                    }
                    EditorUpdateAndInfoRestart(X, Y);
                }
            }
            FHasDblClicked = false;
        } else if (!navigating && !animating) {
            EditorUpdateAndInfoRestart(X, Y);
            if (IekKvMouseEditorEvents *editor = ActiveMouseEditor())
                if (CalculateClicked(X, Y))
                    editor->ViewerMouseMove(AShift, X, Y, FPickedObject);
        }
    } catch (...) {
        LogCaught(QStringLiteral("TekKalvoraViewer"), QStringLiteral("MouseMove"));
    }
}

void TekKalvoraViewer::MouseUp(Qt::MouseButton AButton, TShiftState AShift, int X, int Y)
{
    // Must come before the FireRotate below, which notifies the camera only when no button counts
    // as down.
    FMouseIsDown = false;
    try {
        if (AButton == Qt::RightButton) {
            PickObjectAt(AShift, X, Y);
            if (PopupMenu) {
                SetPopupShowing(true);
                PopupMenu->popup(mapToGlobal(QPoint(X, Y)));
            }
        } else if (ParseToolEvents) {
            if (FDraggingObject) {
                if (auto *events = dynamic_cast<IekKvMouseObjectEvents *>(FPickedObject))
                    events->MouseUp(AButton, AShift, X, Y);
                FDraggingObject = false;
            } else {
                PickObjectAt(AShift, X, Y);
                if (FPickedObject && CalculateClicked(X, Y)) {
                    if (auto *events = dynamic_cast<IekKvMouseObjectEvents *>(FPickedObject))
                        events->MouseUp(AButton, AShift, X, Y);
                    // A click counts if the pointer moved less than 2 pixels on both axes since
                    // the press: from (200, 100) to (201, 101) it does, to (202, 100) it does not.
                    // It must also end more than 2 pixels from the previous release, so the second
                    // release of a double click adds no second point.
                    const bool clean = std::abs(X - FLastMouseDown.x()) < 2 && std::abs(Y - FLastMouseDown.y()) < 2
                                       && (std::abs(X - FLastMouseUp.x()) > 2 || std::abs(Y - FLastMouseUp.y()) > 2);
                    const TekKvToolType tool = ActiveToolType();
                    const auto &add = TekKalvoraViewerServices::Instance().AddToolPoint;
                    if (clean && add
                        && IsOneOf(tool, {TekKvToolType::ttDigitizer, TekKvToolType::ttGridPolyHori,
                                          TekKvToolType::ttDigitizerProfile, TekKvToolType::ttDigitizerRegion,
                                          TekKvToolType::ttDigitizerMovement, TekKvToolType::ttMeasure}))
                        add(tool, FClickedKvX, FClickedKvY, FClickedKvZ);
                }
            }
            if (IekKvMouseEditorEvents *editor = ActiveMouseEditor())
                if (CalculateClicked(X, Y))
                    editor->ViewerMouseUp(AButton, AShift, X, Y, FClickedKvX, FClickedKvY, FClickedKvZ, FPickedObject);
            FireRotate();
        }
    } catch (...) {
        LogCaught(QStringLiteral("TekKalvoraViewer"), QStringLiteral("MouseUp"));
    }
    // Stands outside the try block, so mouse navigation ends even if a handler above threw. The
    // redraw brings the view up to date after the drag.
    if (TekKalvoraGlobal *g = KalvoraGlobal(); g && g->NavigatingMouse()) {
        g->SetNavigatingMouse(false);
        update();
    }
    // Stored last, because the click test above compares with the previous release.
    FLastMouseUp = QPoint(X, Y);
    FLastMouseUpShift = AShift;
    FLastMouseUpButton = AButton;
}

// Relies on the press that mouseDoubleClickEvent handles just before, which has picked the object
// under the mouse. For the listed digitizing tools the tool gets the double click, even when the
// object could handle it.
void TekKalvoraViewer::DblClick()
{
    try {
        if (!ParseToolEvents || !FPickedObject)
            return;
        const TekKvToolType tool = ActiveToolType();
        if (IsOneOf(tool, {TekKvToolType::ttDigitizer, TekKvToolType::ttMeasure, TekKvToolType::ttDigitizerProfile,
                           TekKvToolType::ttDigitizerRegion, TekKvToolType::ttDigitizerMovement,
                           TekKvToolType::ttDigitizerCylinderZ})) {
            if (const auto &f = TekKalvoraViewerServices::Instance().ToolDblClick)
                f(tool);
        } else if (auto *events = dynamic_cast<IekKvMouseObjectEvents *>(FPickedObject)) {
            events->MouseDblClick();
            // While set, a left press does not mark mouse navigation; a move with a button held
            // clears it. The drag flag is dropped because the press just before may have started a
            // drag on this object.
            FHasDblClicked = true;
            FDraggingObject = false;
        }
    } catch (...) {
        LogCaught(QStringLiteral("TekKalvoraViewer"), QStringLiteral("DblClick"));
    }
}

void TekKalvoraViewer::InfoTimerTimer()
{
    // The timer repeats by itself, so it is stopped here to run once per rest of the pointer.
    FInfoTimer->stop();
    try {
        if (FDraggingObject)
            return;
        if (TfKalvoraFilerEditor *f = KalvoraFilerEditor())
            if (f->IsLoading() || f->IsSaving())
                return;
        QString text;
        PickObjectAt(TShiftState(), FLastMouseMove.x(), FLastMouseMove.y());
        double e = 0, n = 0, z = 0;
        // The sky dome can be picked but has no useful map position, so it counts as empty space.
        // The text then stays empty, and passing it on clears the coordinates shown before.
        if (FPickedObject && !dynamic_cast<TGLEarthSkyDome *>(FPickedObject)
            && CalculateKvCoordinate(FLastMouseMove.x(), FLastMouseMove.y(), e, n, z)) {
            text = QStringLiteral("X: ") + FloatToStrFixed(e, 1) + QStringLiteral("  Y: ") + FloatToStrFixed(n, 1)
                   + QStringLiteral("  Z: ") + FloatToStrFixed(z, 1);
            const TekKvToolType tool = ActiveToolType();
            const auto &lengthText = TekKalvoraViewerServices::Instance().ToolLengthText;
            if (IsOneOf(tool, {TekKvToolType::ttDigitizer, TekKvToolType::ttMeasure, TekKvToolType::ttDigitizerProfile,
                               TekKvToolType::ttDigitizerRegion, TekKvToolType::ttDigitizerMovement,
                               TekKvToolType::ttDigitizerCylinderZ})) {
                if (lengthText)
                    text += lengthText(tool, e, n, z);
            } else if (auto *status = dynamic_cast<IekMouseStatusText *>(FPickedObject)) {
                text += QStringLiteral("  ") + status->GetMouseStatusText(e, n);
            }
        }
        if (TekKalvoraGlobal *g = KalvoraGlobal())
            g->ShowStatusText(text);
    } catch (...) {
        LogCaughtOnce(QStringLiteral("TekKalvoraViewer"), QStringLiteral("InfoTimerTimer"));
    }
}

// ---- compass --------------------------------------------------------------------------

void TekKalvoraViewer::DrawArrow(QPainter &ACanvas, const QPoint &P, const QPoint &Q, double L, int AStyle)
{
    const double h = std::atan2(double(Q.y() - P.y()), double(Q.x() - P.x()));
    const double h1 = h + M_PI / 6;
    double h2 = h - M_PI / 6;
    if (h2 < 0)
        h2 += 2 * M_PI;
    const double mx = P.x() + (Q.x() - P.x()) / 2.0, my = P.y() + (Q.y() - P.y()) / 2.0;
    const QPoint b1(int(std::lround(mx - L * std::cos(h1))), int(std::lround(my - L * std::sin(h1))));
    const QPoint b2(int(std::lround(mx - L * std::cos(h2))), int(std::lround(my - L * std::sin(h2))));
    if (AStyle == 0) {
        ACanvas.save();
        ACanvas.setBrush(ACanvas.pen().color());
        ACanvas.drawPolygon(QPolygon({b1, Q, b2}));
        ACanvas.restore();
    } else if (AStyle == 1) {
        ACanvas.drawLine(b1, Q);
        ACanvas.drawLine(b2, Q);
    }
}

void TekKalvoraViewer::DrawCompass(QPainter &ACanvas)
{
    if (!Camera() || !FKvCamera)
        return;
    const QPoint c(Width() - 40, 40);
    // Red and white get opposite offsets of up to 25 pixels from a centre 40 pixels in from the
    // top right corner. A compass angle of pi/2 gives a = pi, so dx = 0 and dy = -25: red points
    // up and white down, as screen y grows downwards.
    const double a = FKvCamera->CompasAngleRad() + M_PI / 2;
    const int dx = int(std::trunc(-25 * std::sin(a)));
    const int dy = int(std::trunc(25 * std::cos(a)));
    ACanvas.save();
    ACanvas.setPen(QPen(Qt::red, 2));
    DrawArrow(ACanvas, c, QPoint(c.x() + dx, c.y() + dy), 12, 0);
    ACanvas.setPen(QPen(Qt::white, 2));
    DrawArrow(ACanvas, c, QPoint(c.x() - dx, c.y() - dy), 12, 0);
    ACanvas.restore();
}

// ---- rendering and Qt events -----------------------------------------------------------

void TekKalvoraViewer::paintGL()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    if (Frozen && g && g->AutoFreezeViewers())
        return; // the view keeps its last image
    if (width() <= 0 || height() <= 0)
        return;
    if (g) {
        // Names the buffer being drawn for the length of this paint. The catch below swallows
        // exceptions, so the reset after it is reached even when the base class throws.
        g->SetRenderingBuffer(&Buffer());
        g->SetKalvoraViewerPainting(g->KalvoraViewer() == this);
    }
    try {
        TGLSceneViewer::paintGL();
    } catch (...) {
        LogCaughtOnce(QStringLiteral("TekKalvoraViewer"), QStringLiteral("paintGL"));
    }
    if (g) {
        g->SetRenderingBuffer(nullptr);
        g->SetKalvoraViewerPainting(false);
    }
}

void TekKalvoraViewer::DoAfterRender()
{
    TGLSceneViewer::DoAfterRender();
    // Sent after each render, not just when the camera is exchanged, so listeners can follow a
    // camera that moves. Their handlers run often.
    emit KvCameraChanged(this);
}

void TekKalvoraViewer::mousePressEvent(QMouseEvent *AEvent)
{
    const QPoint p = AEvent->position().toPoint();
    MouseDown(AEvent->button(), ShiftStateFromQt(AEvent->modifiers(), AEvent->buttons()), p.x(), p.y());
}

void TekKalvoraViewer::mouseMoveEvent(QMouseEvent *AEvent)
{
    const QPoint p = AEvent->position().toPoint();
    MouseMove(ShiftStateFromQt(AEvent->modifiers(), AEvent->buttons()), p.x(), p.y());
}

// Qt leaves the released button out of buttons(), so it is added back. PickObjectAt needs that:
// with the popup showing, it accepts a pick only if the right button is in the shift state.
void TekKalvoraViewer::mouseReleaseEvent(QMouseEvent *AEvent)
{
    const QPoint p = AEvent->position().toPoint();
    // The released button counts as held in the shift state of the release.
    MouseUp(AEvent->button(), ShiftStateFromQt(AEvent->modifiers(), AEvent->buttons() | AEvent->button()), p.x(),
            p.y());
    update();
}

void TekKalvoraViewer::mouseDoubleClickEvent(QMouseEvent *AEvent)
{
    // Qt sends this event in place of the second press, so the press is handled here first. It
    // sets the mouse state and picks the object that DblClick works on.
    mousePressEvent(AEvent);
    DblClick();
}

void TekKalvoraViewer::SetKey(int AKey, Qt::KeyboardModifiers AModifiers, bool ADown)
{
    // The modifiers are refreshed on each key event, which corrects a flag whose own press or
    // release was missed. For a modifier key itself the switch then overrides the value with
    // ADown.
    FKeys.Shift = AModifiers & Qt::ShiftModifier;
    FKeys.Ctrl = AModifiers & Qt::ControlModifier;
    FKeys.Alt = AModifiers & Qt::AltModifier;
    switch (AKey) {
    case Qt::Key_Shift: FKeys.Shift = ADown; break;
    case Qt::Key_Control: FKeys.Ctrl = ADown; break;
    case Qt::Key_Alt: FKeys.Alt = ADown; break;
    case Qt::Key_Up: FKeys.Up = ADown; break;
    case Qt::Key_Down: FKeys.Down = ADown; break;
    case Qt::Key_Left: FKeys.Left = ADown; break;
    case Qt::Key_Right: FKeys.Right = ADown; break;
    case Qt::Key_PageUp: FKeys.PageUp = ADown; break;
    case Qt::Key_PageDown: FKeys.PageDown = ADown; break;
    case Qt::Key_A: FKeys.KeyA = ADown; break;
    case Qt::Key_Z: FKeys.KeyZ = ADown; break;
    case Qt::Key_Plus:
        // Only the keypad's plus starts a zoom, but a release is taken from either plus key. If
        // the keypad modifier is absent on release, the flag still clears and the zoom does not
        // run on. Minus works the same way.
        if (AModifiers & Qt::KeypadModifier || !ADown)
            FKeys.NumPlus = ADown;
        break;
    case Qt::Key_Minus:
        if (AModifiers & Qt::KeypadModifier || !ADown)
            FKeys.NumMinus = ADown;
        break;
    default: break;
    }
}

void TekKalvoraViewer::keyPressEvent(QKeyEvent *AEvent)
{
    SetKey(AEvent->key(), AEvent->modifiers(), true);
    // A held key repeats its press events; the editor gets the first one, while setting the key
    // state again does no harm.
    if (!AEvent->isAutoRepeat())
        if (auto *keys = dynamic_cast<IekKvKeyEditorEvents *>(ActiveMouseEditor()))
            keys->ViewerKeyDown(AEvent->key(), ShiftStateFromQt(AEvent->modifiers(), Qt::NoButton));
    WakeRenderer();
    TGLSceneViewer::keyPressEvent(AEvent);
}

void TekKalvoraViewer::keyReleaseEvent(QKeyEvent *AEvent)
{
    // Auto-repeat also sends releases while the key is still held. Acting on them would clear the
    // flag between repeats and make the flight stutter.
    if (!AEvent->isAutoRepeat()) {
        SetKey(AEvent->key(), AEvent->modifiers(), false);
        if (auto *keys = dynamic_cast<IekKvKeyEditorEvents *>(ActiveMouseEditor()))
            keys->ViewerKeyUp(AEvent->key(), ShiftStateFromQt(AEvent->modifiers(), Qt::NoButton));
    }
    TGLSceneViewer::keyReleaseEvent(AEvent);
}

void TekKalvoraViewer::focusOutEvent(QFocusEvent *AEvent)
{
    // Keys released after the focus has gone are reported to another widget. Without this reset
    // their flags would stay set and the camera would keep moving.
    FKeys = TekViewerKeyState();
    TGLSceneViewer::focusOutEvent(AEvent);
}

// ---- TekKalvoraFlightControl ---------------------------------------------------------------

TekKalvoraFlightControl::TekKalvoraFlightControl(QWidget *AParent) : QToolButton(AParent)
{
    connect(this, &QToolButton::pressed, this, &TekKalvoraFlightControl::Press);
    connect(this, &QToolButton::released, this, &TekKalvoraFlightControl::Release);
}

QSize TekKalvoraFlightControl::sizeHint() const
{
    // Equal minimum and maximum sizes mean the button was given a fixed size, which then replaces
    // the style's own hint, so layouts keep it.
    return minimumSize() == maximumSize() ? minimumSize() : QToolButton::sizeHint();
}

QSize TekKalvoraFlightControl::minimumSizeHint() const
{
    return minimumSize() == maximumSize() ? minimumSize() : QToolButton::minimumSizeHint();
}

void TekKalvoraFlightControl::SetKalvoraViewer(TekKalvoraViewer *AViewer)
{
    FKalvoraViewer = AViewer;
}

void TekKalvoraFlightControl::Press()
{
    WakeRenderer();
    // The tool tip is put aside while the button is held, so it does not appear over the view
    // during the flight. Release puts it back unless a new one was set meanwhile.
    FHint = toolTip();
    setToolTip(QString());
    if (FKalvoraViewer)
        FKalvoraViewer->FlyFlag(FlyDirection) = true;
}

void TekKalvoraFlightControl::Release()
{
    if (FKalvoraViewer)
        FKalvoraViewer->FlyFlag(FlyDirection) = false;
    if (toolTip().isEmpty())
        setToolTip(FHint);
}

// ---- the main window's first viewer ---------------------------------------------------------

TekKalvoraViewer *OpenCameraViewerSubWindow(QMdiArea *AArea, TekKvCamera *ACamera)
{
    if (!AArea || !ACamera)
        return nullptr;
    auto *sub = new QMdiSubWindow;
    sub->setAttribute(Qt::WA_DeleteOnClose);
    auto *viewer = new TekKalvoraViewer(sub);
    sub->setWidget(viewer);
    sub->setWindowTitle(ACamera->DisplayName());
    AArea->addSubWindow(sub);
    viewer->SetKvCamera(ACamera);
    TekKalvoraGlobal *g = KalvoraGlobal();
    if (g)
        g->SetKalvoraViewer(viewer);
    if (TGLCadencer *cadencer = g ? g->Cadencer() : nullptr) {
        // The callback holds a bare viewer pointer, so it must be removed when the viewer goes.
        // Each tick first moves the camera and then asks for a repaint, which shows the new
        // position.
        const int id = cadencer->AddOnProgress([viewer](TGLCadencer *, double ADeltaTime, double) {
            viewer->DoProgress(ADeltaTime);
            viewer->update();
        });
        QObject::connect(viewer, &QObject::destroyed, [cadencer, id] {
            TekKalvoraGlobal *gl = KalvoraGlobal();
            // The cadencer may be gone or replaced by the time the viewer is destroyed. The
            // captured pointer is used only if the global object still names the same one.
            if (gl && gl->Cadencer() == cadencer)
                cadencer->RemoveOnProgress(id);
        });
    }
    sub->show();
    return viewer;
}
