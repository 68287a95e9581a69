#include "kvKalvoraViewer.h"

#include "kvCamera.h"
#include "kvCameraViewerLink.h"
#include "kvKalvoraGlobal.h"

TekKalvoraViewer::TekKalvoraViewer(QObject *AParent)
    : QObject(AParent)
{
}

TekKalvoraViewer::~TekKalvoraViewer()
{
    SetKvCamera(nullptr);
    if (TekKalvoraGlobal *g = KalvoraGlobal())
        if (g->KalvoraViewer() == this)
            g->SetKalvoraViewer(nullptr);
}

void TekKalvoraViewer::SetKvCamera(TekKvCamera *Value)
{
    if (Value) {
        // A camera bound elsewhere before, or the camera this view showed so
        // far, no longer claims this view.
        if (FKvCamera && FKvCamera != Value)
            if (TekCameraViewerLink *old = FKvCamera->CameraViewerLink())
                if (old->KalvoraViewer() == this)
                    old->SetKalvoraViewer(nullptr);
        FKvCamera = Value;
        FCamera = Value->GLCamera();
        if (TekCameraViewerLink *link = Value->CameraViewerLink())
            link->SetKalvoraViewer(this);
        emit KvCameraChanged(this);
        return;
    }
    if (FKvCamera) {
        TekKvCamera *camera = FKvCamera;
        FKvCamera = nullptr;
        if (TekCameraViewerLink *link = camera->CameraViewerLink())
            if (link->KalvoraViewer() == this)
                link->SetKalvoraViewer(nullptr);
    }
    FCamera = nullptr;
}

void TekKalvoraViewer::SetSize(int AWidth, int AHeight)
{
    FWidth = AWidth;
    FHeight = AHeight;
}

void TekKalvoraViewer::MarkNavigated()
{
    TekKalvoraGlobal *g = KalvoraGlobal();
    FNavigatingTmp = !(g && g->Animating());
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
