#pragma once
// What cameras and their dialogs ask of the rest of the program: the window
// messages they post, the edit-session manager's working elevation and the
// surfaces (elevation at a point, grid extent, height data to rebuild).
//
// Messages become queued events (TekKvMessageEvent) that carry the UID of the
// object concerned, never a pointer. The main window registers itself as the
// receiver of the messages meant for it; the surfaces and the edit-session
// manager register their services when they exist. Without a receiver or a
// service the calls do nothing (or answer "none").
#include "qmTypes.h"

#include <QEvent>
#include <QPointer>
#include <QUuid>

#include <functional>

class QObject;
class TekKvObject;

// Message numbers (WM_USER + n) of the main window's message table.
namespace KvMsg {
constexpr int ShowSelectedEditor = 0x406; // to the object manager: open the selected object's editor
constexpr int CameraMoved = 0x40B;        // to all forms: a camera moved or turned
constexpr int ActivateCamera = 0x40E;     // to the main window: bind the camera to a viewer window
constexpr int WakeRenderer = 0x40F;       // to the main window: keep the render clock running
} // namespace KvMsg

class TekKvMessageEvent : public QEvent
{
public:
    TekKvMessageEvent(int AMsg, const QUuid &AObjectUid, qintptr ALParam = 0);
    static QEvent::Type EventType();

    int Msg() const { return FMsg; }
    // UID of the scene object the message concerns; null for none.
    QUuid ObjectUid() const { return FObjectUid; }
    qintptr LParam() const { return FLParam; }

private:
    int FMsg;
    QUuid FObjectUid;
    qintptr FLParam;
};

class TekKvCameraServices
{
public:
    // ---- messages ----
    // Posts the message to every top-level window of the application.
    static void PostMessageToAllForms(int AMsg, const QUuid &AObjectUid, qintptr ALParam = 0);
    // The main window (nil when none).
    static void SetMainForm(QObject *AMainForm);
    static QObject *MainForm();
    // Posts to the main window (queued), or sends it and returns after it was handled.
    static void PostMessageToMainForm(int AMsg, const QUuid &AObjectUid, qintptr ALParam = 0);
    static void SendMessageToMainForm(int AMsg, const QUuid &AObjectUid, qintptr ALParam = 0);

    // ---- edit sessions ----
    // The edit-session manager's ElevationMoved (no sender).
    using ElevationMovedHandler = std::function<void(double AElevation)>;
    static void SetElevationMovedHandler(ElevationMovedHandler AHandler);
    static void ElevationMoved(double AElevation);

    // ---- surfaces ----
    struct SurfaceServices
    {
        // True and the surface's elevation at the point when it has one there.
        std::function<bool(TekKvObject *ASurface, double AEasting, double ANorthing, double &AElevation)>
            ElevationAt;
        // True and the extent of the surface's grid when it has a grid.
        std::function<bool(TekKvObject *ASurface, TqmExtent &AGridExtent)> GridExtent;
        // Marks the surface's height data dirty so that its terrain is rebuilt.
        std::function<void(TekKvObject *ASurface)> MarkHeightDataDirty;
    };
    static void SetSurfaceServices(SurfaceServices AServices);
    static const SurfaceServices &Surfaces();
    // A surface object (object kind otSurface).
    static bool IsSurface(TekKvObject *AObject);
    // The surface's elevation at the point; false when it has none.
    static bool SurfaceElevationAt(TekKvObject *ASurface, double AEasting, double ANorthing, double &AElevation);
    // The elevation minus the project's terrain-model surface's elevation at the
    // point; 0 when there is no terrain model or it has no value there.
    static double HeightAboveTerrainModel(double AEasting, double ANorthing, double AElevation);
};
