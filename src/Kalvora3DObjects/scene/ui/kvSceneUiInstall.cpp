// Installs the scene's user-interface service (kvSceneUiWidgets.h) in every
// program that links the scene's user-interface library.
#include "kvSceneUiWidgets.h"
#include "kvSubObjectPlaneForms.h"

namespace {
struct TInstall
{
    TekKvSceneWidgets Ui;
    TInstall()
    {
        SetSceneUi(&Ui);
        InstallSubObjectPlaneForms();
    }
    ~TInstall()
    {
        if (SceneUi() == &Ui)
            SetSceneUi(nullptr);
    }
} gInstall;
} // namespace
