#pragma once
// Off-screen viewer: draws the scene of a camera into a frame buffer in
// memory and hands the picture back, without any window.
//
// One GL context on an off-screen surface serves every memory viewer of the
// program (the scene's GL objects are then made once for it); a viewer only
// keeps its camera, size and buffer settings. Rendering needs a GUI
// application object and a platform that gives OpenGL contexts; Available()
// tells whether it does.
#include "kvColor.h"
#include "scene/kvGLScene.h"

#include <QImage>

class TGLCamera;

class TGLMemoryViewer
{
public:
    TGLMemoryViewer() = default;
    TGLMemoryViewer(const TGLMemoryViewer &) = delete;
    TGLMemoryViewer &operator=(const TGLMemoryViewer &) = delete;

    // The camera the picture is taken through (not owned). It draws the scene
    // it belongs to (its TGLScene, else its top ancestor).
    TGLCamera *Camera() const { return FCamera; }
    void SetCamera(TGLCamera *ACamera) { FCamera = ACamera; }

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // Sizes below one pixel count as one pixel.
    void SetSize(int AWidth, int AHeight);

    TColor BackgroundColor = clBlack;
    bool FaceCulling = false;
    // Samples per pixel (0: none).
    int Samples = 2;

    // Draws the scene into the buffer; false (and an empty snapshot) when no
    // GL context can be had or there is no camera.
    bool Render();
    // The last rendered picture, 32 bits per pixel, top row first.
    QImage Snapshot() const { return FImage; }

    // True when off-screen GL contexts can be made here.
    static bool Available();

private:
    TGLCamera *FCamera = nullptr;
    int FWidth = 1;
    int FHeight = 1;
    QImage FImage;
};
