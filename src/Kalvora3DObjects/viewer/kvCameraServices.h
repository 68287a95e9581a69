#pragma once
// What cameras and their dialogs ask of the rest of the program that has no
// home of its own yet: the edit-session manager's working elevation and the
// surfaces (elevation at a point, grid extent, height data to rebuild). Those
// parts register their services when they exist; until then the calls do
// nothing (or answer "none").
//
// The window messages cameras post (kvMessages.h) are numbered in KvMsg.
#include "kvMessages.h"
#include "qmTypes.h"

#include <functional>

class TekKvObject;

// Message numbers of the main window's message table that cameras post; the
// first parameter is the camera object (full pointer width) or 0.
namespace KvMsg {
constexpr unsigned ShowSelectedEditor = KV_WM_USER + 6; // object manager: open the selected object's editor
constexpr unsigned CameraMoved = KV_WM_USER + 11;       // all forms: a camera moved or turned
constexpr unsigned ActivateCamera = KV_WM_USER + 14;    // main form: bind the camera to a viewer window
constexpr unsigned WakeRenderer = KV_WM_USER + 15;      // main form: keep the render clock running
} // namespace KvMsg

class TekKvCameraServices
{
public:
    // ---- edit sessions ----
    // The edit-session manager's ElevationMoved (no sender).
    using ElevationMovedHandler = std::function<void(double AElevation)>;
    static void SetElevationMovedHandler(ElevationMovedHandler AHandler);
    static const ElevationMovedHandler &CurrentElevationMovedHandler();
    static void ElevationMoved(double AElevation);

    // ---- surfaces ----
    struct SurfaceServices
    {
        // True and the surface's elevation at the point when it has one there.
        std::function<bool(TekKvObject *ASurface, double AEasting, double ANorthing, double &AElevation)> ElevationAt;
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
