// The map windows in edit sessions and scene extent moves, installed at
// start-up in every program that links the map windows: an edit session
// registers the window of every map and, when it ends, the maps stop drawing
// the polygons of the grid edits applied in it; a scene extent move lets each
// map ask about its unsaved layer edits and closes the maps' attribute
// editors.
#include "kvEditor.h"
#include "kvExtentMove.h"
#include "kvKalvoraManager.h"
#include "kvMap.h"
#include "kvMapWindow.h"

#include <QWidget>

namespace {
const bool installed = [] {
    TekKalvoraEditorServices editor = TekKalvoraEditor::Services();
    editor.MapWindows = [] {
        std::vector<QWidget *> windows;
        for (TekKvMap *map : TekKalvoraManager::GetKvObjectsOf<TekKvMap>())
            if (auto *w = dynamic_cast<QWidget *>(map->MapWindow()))
                windows.push_back(w);
        return windows;
    };
    editor.ClearAppliedGridEditPolygons = [] {
        AppliedDigiCoordsList().Clear();
        for (TfKvMapWindow *w : TfKvMapWindow::Windows())
            w->Canvas()->update();
    };
    TekKalvoraEditor::SetServices(std::move(editor));

    TekExtentMoveServices move = SetExtentMoveServices({});
    move.AskSaveMapEdits = [](TekKvObject *AMap) {
        if (auto *map = dynamic_cast<TekKvMap *>(AMap))
            map->SaveEditsPromt();
    };
    move.CloseWindows = [previous = move.CloseWindows] {
        CloseAllMapAttributeEditors();
        if (previous)
            previous();
    };
    SetExtentMoveServices(std::move(move));
    return true;
}();
} // namespace
