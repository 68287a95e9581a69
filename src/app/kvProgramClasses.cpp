#include "kvProgramClasses.h"

#include "kvBaseProject.h"
#include "kvCamera.h"
#include "kvCameraServices.h"
#include "kvEditor.h"
#include "kvFence.h"
#include "kvGlobalEditor.h"
#include "kvKalvoraGlobal.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraViewer.h"
#include "kvLightSource.h"
#include "kvMap.h"
#include "kvMapWindow.h"
#include "kvMovement.h"
#include "kvKalvoraManagerTree.h"
#include "kvObjectEditor.h"
#include "kvWells.h"

#include <QApplication>
#include <QInputDialog>

void RegisterProgramClasses()
{
    RegisterBaseKvObjectClasses();
    RegisterCameraKvObjectClasses();
    RegisterLightKvObjectClasses();
    RegisterMovementKvObjectClasses();
    RegisterMapKvObjectClasses();
    RegisterFenceKvObjectClasses();
    RegisterWellsKvObjectClasses();
    // What the stacks and wells ask of the program's windows.
    TekKvWells::ShowSymbolsLegend() = [](TekKvObject *AObject, TqmSymbols *ASymbols) {
        AObject->ShowLegendSymbols(ASymbols);
    };
    TekKvCylinderStacks::SelectInObjectManager() = [](TekKvObject *AObject) {
        if (TekKvNode *node = AObject ? AObject->TreeNode() : nullptr)
            node->SelectInOnObjectManager();
    };
    TekKvCylinderStacks::FlyToStack() = [](double AEasting, double ANorthing, double AElevation) {
        TekKalvoraGlobal *g = KalvoraGlobal();
        if (TekKalvoraViewer *viewer = g ? g->KalvoraViewer() : nullptr)
            if (TekKvCamera *camera = viewer->KvCamera())
                camera->FlyToTarget(AEasting, ANorthing, AElevation, 100, true, 1, true);
    };
    SetStacksInputQuery([](const QString &ACaption, const QString &APrompt, QString &AValue) {
        bool ok = false;
        const QString text =
            QInputDialog::getText(QApplication::activeWindow(), ACaption, APrompt, QLineEdit::Normal, AValue, &ok);
        if (ok)
            AValue = text;
        return ok;
    });
    RegisterMapWindowFactory();
    RegisterGeneralSettingsEditor();
    RegisterGroupObjectEditor();
    // Camera elevation changes reach the edit-session manager.
    TekKvCameraServices::SetElevationMovedHandler(EditorElevationMovedHandler());
    // Emptying the scene first unbinds the camera of the current viewer.
    TekKalvoraManager::SetViewerCameraReleaser([](TekKalvoraViewer *AViewer) { AViewer->SetKvCamera(nullptr); });
}
