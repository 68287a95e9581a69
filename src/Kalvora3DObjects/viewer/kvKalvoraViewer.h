#pragma once
// The 3D view control bound to a camera object.
//
// This is the part of the viewer that cameras rely on: binding a camera (its
// GL camera becomes the view's camera and its viewer link applies the
// camera's view settings), the navigation speeds, the view buffer's fog,
// background and anti-aliasing, the view size and the change notifications.
// Rendering, navigation, picking and mouse routing belong to the full viewer.
#include "kvColor.h"

#include <QObject>

class TGLCamera;
class TekKvCamera;

// Anti-aliasing of a view buffer; the ordinals are stored in project files.
enum class TGLAntiAliasing : int { aaDefault = 0, aaNone = 1, aa2x = 2, aa2xHQ = 3, aa4x = 4, aa4xHQ = 5 };

struct TGLFogEnvironment
{
    double FogStart = 10;
    double FogEnd = 1000;
    TColor FogColor = clWhite;
};

// What a view's buffer draws with.
struct TekKalvoraViewerBuffer
{
    bool FogEnable = false;
    TGLFogEnvironment FogEnvironment;
    TColor BackgroundColor = clBlack;
    bool FaceCulling = false;
    TGLAntiAliasing AntiAliasing = TGLAntiAliasing::aa2xHQ;
};

class TekKalvoraViewer : public QObject
{
    Q_OBJECT
public:
    explicit TekKalvoraViewer(QObject *AParent = nullptr);
    // Unbinds the camera and leaves the program's current viewer when it is this one.
    ~TekKalvoraViewer() override;

    // The bound camera object (nil when none). With a camera: binds it (the
    // view's GL camera becomes the camera's, the camera's viewer link gets
    // this viewer and applies its settings) and fires KvCameraChanged. With
    // nil: unbinds the bound camera and clears the view's GL camera.
    TekKvCamera *KvCamera() const { return FKvCamera; }
    void SetKvCamera(TekKvCamera *Value);
    // The GL camera the view looks through.
    TGLCamera *Camera() const { return FCamera; }

    TekKalvoraViewerBuffer &Buffer() { return FBuffer; }
    const TekKalvoraViewerBuffer &Buffer() const { return FBuffer; }

    // Size of the view in pixels.
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetSize(int AWidth, int AHeight);

    // Movement speeds, turning speeds (degrees per second) and wheel steps.
    int SpeedSlow = 100;
    int SpeedFast = 300;
    int RotateSpeedSlow = 50;
    int RotateSpeedFast = 150;
    double ScrollWeelSlow = 300;
    double ScrollWeelFast = 900;

    // True while a mouse button is held down in the view.
    bool MouseIsDown() const { return FMouseIsDown; }
    void SetMouseIsDown(bool Value) { FMouseIsDown = Value; }
    // Something moved the camera during the current frame.
    bool NavigatingTmp() const { return FNavigatingTmp; }

    // Change notifications (while a camera is bound; FireTilt always): the
    // camera tells the program's windows; the frame counts as navigated
    // unless an animation runs.
    void FireMoveXY();
    void FireRotate();
    void FireTilt();
    void FireElev();

signals:
    // A camera was bound (also after each render of the full viewer).
    void KvCameraChanged(TekKalvoraViewer *Sender);

private:
    void MarkNavigated();

    TekKvCamera *FKvCamera = nullptr;
    TGLCamera *FCamera = nullptr;
    TekKalvoraViewerBuffer FBuffer;
    int FWidth = 0;
    int FHeight = 0;
    bool FMouseIsDown = false;
    bool FNavigatingTmp = false;
};
