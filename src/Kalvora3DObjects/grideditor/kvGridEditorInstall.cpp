// Installed in every program that links the grid editor window: the edit
// session fills, counts and empties the grid editor's list of linked grids.
#include "kvEditor.h"
#include "kvGridEditor.h"

namespace {
const bool installed = [] {
    TekKalvoraEditorServices editor = TekKalvoraEditor::Services();
    editor.ClearLinkedGrids = [] { GridEditor()->LinkedGrids().clear(); };
    editor.AddLinkedGrid = [](TekKvObject *AGrid) { GridEditor()->LinkedGrids().push_back(AGrid); };
    editor.LinkedGridCount = [] { return int(GridEditor()->LinkedGrids().size()); };
    TekKalvoraEditor::SetServices(std::move(editor));
    return true;
}();
} // namespace
