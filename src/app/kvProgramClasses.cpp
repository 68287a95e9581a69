#include "kvProgramClasses.h"

#include "kvBaseProject.h"
#include "kvCamera.h"
#include "kvCameraServices.h"
#include "kvEditor.h"
#include "kvFence.h"
#include "kvGlobalEditor.h"
#include "kvInterpolation.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraViewer.h"
#include "kvLightSource.h"
#include "kvMap.h"
#include "kvMapWindow.h"
#include "kvMovement.h"
#include "kvObjectEditor.h"
#include "kvSmallForms.h"
#include "kvXYZPoints.h"

void RegisterProgramClasses()
{
    RegisterBaseKvObjectClasses();
    RegisterCameraKvObjectClasses();
    RegisterLightKvObjectClasses();
    RegisterMovementKvObjectClasses();
    RegisterMapKvObjectClasses();
    RegisterFenceKvObjectClasses();
    RegisterXYZPointsKvObjectClasses();
    // The statistics form of the points an interpolation job holds.
    TekKalvoraInterpolation::SetStatisticsViewer([](TqmCoords *ACoords) {
        TfKalvoraStatisticsCoords form;
        form.SetCoords(ACoords);
        form.exec();
    });
    // Point sets build and free their shapes only while the main view renders.
    TekKvXYZPoints::SetMainViewRenderingTest([] {
        TekKalvoraGlobal *g = KalvoraGlobal();
        return g && g->KalvoraViewer() && g->RenderingBuffer() == &g->KalvoraViewer()->Buffer();
    });
    RegisterMapWindowFactory();
    RegisterGeneralSettingsEditor();
    RegisterGroupObjectEditor();
    // Camera elevation changes reach the edit-session manager.
    TekKvCameraServices::SetElevationMovedHandler(EditorElevationMovedHandler());
    // Emptying the scene first unbinds the camera of the current viewer.
    TekKalvoraManager::SetViewerCameraReleaser([](TekKalvoraViewer *AViewer) { AViewer->SetKvCamera(nullptr); });
}
