#include "kvProgramClasses.h"

#include "kvBaseProject.h"
#include "kvCamera.h"
#include "kvCameraServices.h"
#include "kvEditor.h"
#include "kvFence.h"
#include "kvGlobalEditor.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraViewer.h"
#include "kvLightSource.h"
#include "kvMap.h"
#include "kvMapWindow.h"
#include "kvMovement.h"
#include "kvObjectEditor.h"
#include "kvGridEditLog.h"
#include "kvSurface.h"
#include "qmGrid.h"

void RegisterProgramClasses()
{
    RegisterBaseKvObjectClasses();
    RegisterCameraKvObjectClasses();
    RegisterLightKvObjectClasses();
    RegisterMovementKvObjectClasses();
    RegisterMapKvObjectClasses();
    RegisterFenceKvObjectClasses();
    RegisterSurfaceKvObjectClasses();
    // The camera and viewer reach surfaces through these services.
    TekKvCameraServices::SurfaceServices surfaces;
    surfaces.ElevationAt = [](TekKvObject *ASurface, double AEasting, double ANorthing, double &AElevation) {
        auto *s = dynamic_cast<TekKvSurface *>(ASurface);
        return s && s->ElevationAt(AEasting, ANorthing, AElevation);
    };
    surfaces.GridExtent = [](TekKvObject *ASurface, TqmExtent &AGridExtent) {
        auto *s = dynamic_cast<TekKvSurface *>(ASurface);
        if (!s || !s->Grid() || s->Grid()->Empty())
            return false;
        s->Grid()->GetExtentNodes(&AGridExtent);
        return true;
    };
    surfaces.MarkHeightDataDirty = [](TekKvObject *ASurface) {
        if (auto *s = dynamic_cast<TekKvSurface *>(ASurface))
            s->RefreshGrid();
    };
    TekKvCameraServices::SetSurfaceServices(std::move(surfaces));
    TekKvSurface::SetLegendShower([](TekKvObject *AObject, TqmColorScale *AScale, TqmSymbols *ASymbols) {
        if (AScale)
            AObject->ShowLegendColorScale(AScale);
        else if (ASymbols)
            AObject->ShowLegendSymbols(ASymbols);
    });
    // Grid edits of surfaces go to the edit session's log and are replayed from it.
    static TekGridEditSessionLog gridEditLog;
    TekKvSurface::SetGridEditLog(&gridEditLog);
    TekKvSurface::SetGridEditReplay([](TGrid &AGrid, bool ARedo) {
        TekKvEditLogSession *session = KalvoraEditor() ? KalvoraEditor()->LogSession() : nullptr;
        if (!session)
            return false;
        return ARedo ? GridEditRedo(AGrid, *session, *GridEditor()) : GridEditUndo(AGrid, *session, *GridEditor());
    });
    RegisterMapWindowFactory();
    RegisterGeneralSettingsEditor();
    RegisterGroupObjectEditor();
    // Camera elevation changes reach the edit-session manager.
    TekKvCameraServices::SetElevationMovedHandler(EditorElevationMovedHandler());
    // Emptying the scene first unbinds the camera of the current viewer.
    TekKalvoraManager::SetViewerCameraReleaser([](TekKalvoraViewer *AViewer) { AViewer->SetKvCamera(nullptr); });
}
