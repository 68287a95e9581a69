#pragma once
// The 3D view control bound to a camera object.
//
// A scene viewer that looks through the GL camera of one camera object and
// turns keyboard, fly-button and mouse input into camera movement, picking,
// tool clicks and editor events. The render cadencer calls DoProgress once
// per frame on the viewer of the active viewer window: that call is the whole
// keyboard navigation, reading the keys held at that moment.
//
// Coordinates: scene X = easting - FalseEasting, scene Y = elevation x
// VerticalScale, scene Z = FalseNorthing - northing. Moves are in scene units,
// so horizontal moves are metres; height moves read as elevation are divided
// by the vertical scale.
#include "kvColor.h"
#include "kvShiftState.h"
#include "kvToolBase.h"
#include "scene/kvGLSceneViewer.h"

#include <QPoint>
#include <QPointer>
#include <QToolButton>

#include <osg/Vec4d>

#include <functional>
#include <memory>

class QMenu;
class QMdiArea;
class QMdiSubWindow;
class QPainter;
class QTimer;
class TGLCamera;
class TekKvCamera;
class IekKvMouseEditorEvents;

// The view buffer the camera's viewer link writes to.
using TekKalvoraViewerBuffer = TGLSceneBuffer;

enum class TekFlyDirection : int {
    ekFlyUp,
    ekFlyDown,
    ekFlyLeft,
    ekFlyRight,
    ekFlyUpLeft,
    ekFlyUpRight,
    ekFlyElevUp,
    ekFlyElevDown,
    ekFlyRotateDown,
    ekFlyRotateLeft,
    ekFlyRotateUp,
    ekFlyRotateRight,
    ekFlyZoomIn,
    ekFlyZoomOut
};

// The navigation keys held down, as the view saw them last (key presses and
// releases while it has the focus; everything is released when it loses it).
// "A" and "Z" are the keys that type those letters on the current layout.
struct TekViewerKeyState
{
    bool Shift = false, Ctrl = false, Alt = false;
    bool Up = false, Down = false, Left = false, Right = false;
    bool PageUp = false, PageDown = false;
    bool KeyA = false, KeyZ = false;
    bool NumPlus = false, NumMinus = false;
};

// What the viewer hands to the edit session and to the digitizing tools,
// which live elsewhere; an empty function does nothing (answers no).
struct TekKalvoraViewerServices
{
    // The edit session's active editor form when it takes viewer mouse events.
    std::function<IekKvMouseEditorEvents *()> ActiveMouseEditor;
    // True when the edit session has at least one registered editor interface.
    std::function<bool()> HasEditorInterfaces;
    // The edit session learns the world position under the mouse.
    std::function<void(TGLSceneViewer *AViewer, double AEasting, double ANorthing, double AElevation, bool AMoving)>
        EditorMouseMoved;
    // A clean click of a digitizing tool (3D): the digitized or measured point.
    std::function<void(TekKvToolType ATool, double AEasting, double ANorthing, double AElevation)> AddToolPoint;
    // A double click with a digitizing tool.
    std::function<void(TekKvToolType ATool)> ToolDblClick;
    // "  Length: ... Next: ..." of a digitizing tool for the position under the mouse.
    std::function<QString(TekKvToolType ATool, double AEasting, double ANorthing, double AElevation)> ToolLengthText;

    static TekKalvoraViewerServices &Instance();
};

class TekKalvoraViewer : public TGLSceneViewer
{
    Q_OBJECT
public:
    explicit TekKalvoraViewer(QWidget *AParent = nullptr);
    // Unbinds the camera and leaves the program's current viewer when it is this one.
    ~TekKalvoraViewer() override;

    // The bound camera object (nil when none). With a camera: binds it (the
    // view's GL camera becomes the camera's, the camera's viewer link gets
    // this viewer and applies its settings) and fires KvCameraChanged. With
    // nil: unbinds the bound camera and clears the view's GL camera.
    TekKvCamera *KvCamera() const { return FKvCamera; }
    void SetKvCamera(TekKvCamera *Value);

    // Movement speeds, turning speeds (degrees per second) and wheel steps
    // (twice the zoom step).
    int SpeedSlow = 100;
    int SpeedFast = 300;
    int RotateSpeedSlow = 50;
    int RotateSpeedFast = 150;
    double ScrollWeelSlow = 300;
    double ScrollWeelFast = 900;

    // Picking and tool/object events are processed.
    bool ParseToolEvents = true;
    // With the program's AutoFreezeViewers on, a frozen view neither renders nor navigates.
    bool Frozen = false;

    // Held fly flags (flight buttons).
    bool FlyUp = false, FlyDown = false, FlyLeft = false, FlyRight = false, FlyUpLeft = false, FlyUpRight = false;
    bool FlyElevUp = false, FlyElevDown = false, FlyRotateDown = false, FlyRotateLeft = false, FlyRotateUp = false,
         FlyRotateRight = false;
    bool FlyFast = false;
    bool FlyZoomIn = false, FlyZoomOut = false;
    // The flag a fly direction selects.
    bool &FlyFlag(TekFlyDirection ADirection);

    // Keys held down (see TekViewerKeyState).
    TekViewerKeyState &Keys() { return FKeys; }

    // The shortcut menu shown on a right-button release (not owned).
    QMenu *PopupMenu = nullptr;

    // True while a mouse button is held down in the view.
    bool MouseIsDown() const { return FMouseIsDown; }
    void SetMouseIsDown(bool Value) { FMouseIsDown = Value; }
    // Something moved the camera during the current frame.
    bool NavigatingTmp() const { return FNavigatingTmp; }
    bool DraggingObject() const { return FDraggingObject; }
    bool PopupShowing() const { return FPopupShowing; }
    // True is stored at once; false only 100 ms later.
    void SetPopupShowing(bool Value);

    QPoint LastMouseDown() const { return FLastMouseDown; }
    QPoint LastMouseMove() const { return FLastMouseMove; }
    QPoint LastMouseUp() const { return FLastMouseUp; }
    TShiftState LastMouseDownShift() const { return FLastMouseDownShift; }
    TShiftState LastMouseMoveShift() const { return FLastMouseMoveShift; }
    TShiftState LastMouseUpShift() const { return FLastMouseUpShift; }
    Qt::MouseButton LastMouseDownButton() const { return FLastMouseDownButton; }
    Qt::MouseButton LastMouseUpButton() const { return FLastMouseUpButton; }

    // The object under the last pick (nil when none) and the surface point and
    // normal of the last press's ray hit (zero when none).
    TGLBaseSceneObject *PickedObject() const { return FPickedObject; }
    osg::Vec4d PickedNormal() const { return FPickedNormal; }
    osg::Vec4d PickedPoint() const { return FPickedPoint; }
    double ClickedKvX() const { return FClickedKvX; }
    double ClickedKvY() const { return FClickedKvY; }
    double ClickedKvZ() const { return FClickedKvZ; }
    void GetClickedPosition(double &X, double &Y, double &Z) const;

    // Per-frame keyboard and button navigation; ADeltaTime in seconds.
    void DoProgress(double ADeltaTime);
    // One zoom step along the view direction.
    void Zoom(bool AZoomIn);
    // World easting, northing and elevation of PickedObject under the screen
    // point; false (outputs untouched) without a picked object or on a miss.
    bool CalculateKvCoordinate(int AScreenX, int AScreenY, double &AClickedKvX, double &AClickedKvY,
                               double &AClickedKvZ);

    // Draws the heading compass into the top-right corner.
    void DrawCompass(QPainter &ACanvas);
    // An arrow from P to Q with a head of length L at its middle; style 0
    // filled, 1 outlined, other styles nothing.
    static void DrawArrow(QPainter &ACanvas, const QPoint &P, const QPoint &Q, double L, int AStyle);

    // Change notifications (while a camera is bound; FireTilt always): the
    // camera tells the program's windows; the frame counts as navigated
    // unless an animation runs.
    void FireMoveXY();
    void FireRotate();
    void FireTilt();
    void FireElev();

    // The mouse handling, also called by the widget's events (X, Y in pixels).
    void MouseDown(Qt::MouseButton AButton, TShiftState AShift, int X, int Y);
    void MouseMove(TShiftState AShift, int X, int Y);
    void MouseUp(Qt::MouseButton AButton, TShiftState AShift, int X, int Y);
    void DblClick();

    // The coordinate status text (the info timer's tick).
    void InfoTimerTimer();
    QTimer *InfoTimer() const { return FInfoTimer; }

signals:
    // A camera was bound, and after each render of the view.
    void KvCameraChanged(TekKalvoraViewer *Sender);

protected:
    void paintGL() override;
    void DoAfterRender() override;
    void mousePressEvent(QMouseEvent *AEvent) override;
    void mouseMoveEvent(QMouseEvent *AEvent) override;
    void mouseReleaseEvent(QMouseEvent *AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent *AEvent) override;
    void keyPressEvent(QKeyEvent *AEvent) override;
    void keyReleaseEvent(QKeyEvent *AEvent) override;
    void focusOutEvent(QFocusEvent *AEvent) override;

private:
    void MarkNavigated();
    void PickObjectAt(TShiftState AShift, int X, int Y);
    // The nearest point-like object (IekKvRayPickable) whose item lies on the
    // ray through the pixel nearer than AMaxDistance; its scene point in AHit.
    TGLBaseSceneObject *PickRayPickableAt(int X, int Y, double AMaxDistance, osg::Vec3d &AHit);
    // The hit of the ray through the pixel on an object: faces, or the item a
    // point-like object finds.
    bool RayHitAt(TGLBaseSceneObject *AObject, int X, int Y, osg::Vec3d &APoint, osg::Vec3d &ANormal);
    void UpdatePickedPoint(int X, int Y);
    void ClampToFlyExtent();
    void ChangeElevation(double ADelta);
    void EditorUpdateAndInfoRestart(int X, int Y);
    void SetKey(int AKey, Qt::KeyboardModifiers AModifiers, bool ADown);
    bool CalculateClicked(int X, int Y);

    TekKvCamera *FKvCamera = nullptr;
    TekViewerKeyState FKeys;
    QTimer *FPopupMenuTimer = nullptr;
    QTimer *FInfoTimer = nullptr;
    bool FMouseIsDown = false;
    bool FNavigatingTmp = false;
    bool FDraggingObject = false;
    bool FHasDblClicked = false;
    bool FPopupShowing = false;
    QPoint FMouseRotate;
    QPoint FLastMouseDown, FLastMouseMove, FLastMouseUp;
    TShiftState FLastMouseDownShift, FLastMouseMoveShift, FLastMouseUpShift;
    Qt::MouseButton FLastMouseDownButton = Qt::NoButton;
    Qt::MouseButton FLastMouseUpButton = Qt::NoButton;
    // Sets the picked object and watches it: a picked object that is freed
    // (a deleted scene object, a cleared digitizer marker) is forgotten.
    void SetPickedObject(TGLBaseSceneObject *AObject);
    TGLBaseSceneObject *FPickedObject = nullptr;
    std::unique_ptr<class TekViewerPickWatch> FPickWatch;
    osg::Vec4d FPickedNormal{0, 0, 0, 0};
    osg::Vec4d FPickedPoint{0, 0, 0, 0};
    double FClickedKvX = 0, FClickedKvY = 0, FClickedKvZ = 0;
};

// A speed button of the navigation panel that holds one fly flag of its
// viewer down while it is pressed.
class TekKalvoraFlightControl : public QToolButton
{
    Q_OBJECT
public:
    explicit TekKalvoraFlightControl(QWidget *AParent = nullptr);
    TekFlyDirection FlyDirection = TekFlyDirection::ekFlyUp;
    TekKalvoraViewer *KalvoraViewer() const { return FKalvoraViewer; }
    void SetKalvoraViewer(TekKalvoraViewer *AViewer);

    // What a press and a release do (also called by the button's signals).
    void Press();
    void Release();

    // A button of a fixed size hints that size: its arrow is laid out when
    // it is drawn, not for hints its layout does not use.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    QPointer<TekKalvoraViewer> FKalvoraViewer;
    QString FHint;
};

// A sub-window of the MDI area holding one viewer bound to the camera, made
// the program's current viewer, with its DoProgress driven by the program's
// cadencer when there is one. Returns the viewer (owned by the sub-window).
TekKalvoraViewer *OpenCameraViewerSubWindow(QMdiArea *AArea, TekKvCamera *ACamera);
