// Installs the scene's user-interface service (kvSceneUiWidgets.h) in every
// program that links the scene's user-interface library, and tells the scene
// extent move whether an edit session runs.
#include "kvEditor.h"
#include "kvExtentMove.h"
#include "kvSceneUiWidgets.h"

namespace {
struct TInstall
{
    TekKvSceneWidgets Ui;
    TInstall()
    {
        SetSceneUi(&Ui);
        // The scene extent is not moved while an object is edited.
        TekExtentMoveServices move = SetExtentMoveServices({});
        move.Editing = [] { return KalvoraEditor()->Editing(); };
        SetExtentMoveServices(std::move(move));
    }
    ~TInstall()
    {
        if (SceneUi() == &Ui)
            SetSceneUi(nullptr);
    }
} gInstall;
} // namespace
