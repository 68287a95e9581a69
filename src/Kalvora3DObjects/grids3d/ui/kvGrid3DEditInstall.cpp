// Installed in every program that links the windows of 3D grid edit sessions:
// the edit session links the discrete 3D grids of the edited grid's geometry
// below its group, and the edited grid shows its linked-grids window.
#include "kvEditor.h"
#include "kvGrid3D.h"
#include "qmGrid.h"

namespace {
TekKvGrid3D *Grid3D(TekKvObject *AObject)
{
    auto *g = dynamic_cast<TekKvGrid3D *>(AObject);
    return g && g->Grid() && !g->Grid()->Empty() ? g : nullptr;
}

const bool installed = [] {
    TekKalvoraEditorServices editor = TekKalvoraEditor::Services();
    editor.IsDiscreteGrid3D = [](TekKvObject *AObject) {
        const TekKvGrid3D *g = Grid3D(AObject);
        return g && g->Grid()->Discrete();
    };
    editor.SameGridGeometry = [](TekKvObject *A, TekKvObject *B) {
        const TekKvGrid3D *a = Grid3D(A), *b = Grid3D(B);
        return a && b && a->Grid()->SameGeometryAs(*b->Grid());
    };
    // The edited grid is the session's own; every other grid takes part as
    // a linked grid of it.
    editor.SetEditIsLinked = [](TekKvObject *AGrid, bool ALinked) {
        TekKvGrid3D *grid = Grid3D(AGrid);
        if (!grid)
            return;
        auto *edited = dynamic_cast<TekKvGrid3D *>(KalvoraEditor()->EditedObject());
        if (ALinked && edited && edited != grid)
            edited->TakeLinkedGrid(grid);
        else
            grid->SetEditIsLinked(ALinked);
    };
    editor.ShowEditorFormLinked = [](TekKvObject *AGrid) {
        if (TekKvGrid3D *grid = Grid3D(AGrid))
            grid->ShowEditorFormLinked();
    };
    TekKalvoraEditor::SetServices(std::move(editor));
    return true;
}();
} // namespace
