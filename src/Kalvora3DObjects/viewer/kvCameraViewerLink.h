#pragma once
// The view settings that travel with a camera object (fog, background,
// navigation speeds, wheel steps, anti-aliasing) and the viewer the camera is
// bound to. Binding applies the settings to the viewer.
#include "kvColor.h"
#include "kvKalvoraViewer.h"

#include <QDomElement>

class TekKvCamera;
class QObject;

class TekCameraViewerLink
{
public:
    // Speeds and wheel steps scale with the width of the project's scene extent.
    explicit TekCameraViewerLink(TekKvCamera *AKvCamera);
    // Unbinds the viewer when it still shows this link's camera.
    ~TekCameraViewerLink();

    TekCameraViewerLink(const TekCameraViewerLink &) = delete;
    TekCameraViewerLink &operator=(const TekCameraViewerLink &) = delete;

    TekKvCamera *KvCamera() const { return FKvCamera; }
    // The viewer the camera is bound to (nil when none).
    TekKalvoraViewer *KalvoraViewer() const { return FKalvoraViewer; }
    // Stores the viewer (nil allowed) and applies the settings to it.
    void SetKalvoraViewer(TekKalvoraViewer *Value);
    // Copies fog, background, speeds, wheel steps and anti-aliasing to the viewer.
    void ApplyViewerSettings();

    void SaveXML(QDomElement Node) const;
    void LoadXML(const QDomElement &Node, QChar ADecimalSep);

    bool FogEnable = false;
    double FogStart = 15000;
    double FogEnd = 25000;
    TColor BackgroundColor = clBlack;
    int SpeedSlow = 0;
    int SpeedFast = 0;
    int RotateSpeedSlow = 50;
    int RotateSpeedFast = 150;
    int ScrollWeelSlow = 0;
    int ScrollWeelFast = 0;
    TGLAntiAliasing AntiAliasing = TGLAntiAliasing::aa2x;

private:
    TekKvCamera *FKvCamera;
    TekKalvoraViewer *FKalvoraViewer = nullptr;
};
