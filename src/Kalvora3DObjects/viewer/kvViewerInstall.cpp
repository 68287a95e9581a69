// The 3D viewer and the mouse tools in edit sessions and scene extent moves,
// installed in every program that links the viewer: the viewer passes its
// mouse moves to the forms of the running edit session, and a stopped
// session or a moved scene extent leaves the default pointer tool active.
#include "kvEditor.h"
#include "kvExtentMove.h"
#include "kvKalvoraTools.h"
#include "kvKalvoraViewer.h"

namespace {
const bool installed = [] {
    TekKalvoraViewerServices &viewer = TekKalvoraViewerServices::Instance();
    viewer.HasEditorInterfaces = [] { return !KalvoraEditor()->EditorInterfaces().empty(); };
    viewer.EditorMouseMoved = [](TGLSceneViewer *AViewer, double AEasting, double ANorthing, double AElevation,
                                 bool AElevationKnown) {
        KalvoraEditor()->MouseMoved(AViewer, AEasting, ANorthing, AElevation, AElevationKnown);
    };
    TekKalvoraEditorServices editor = TekKalvoraEditor::Services();
    editor.ActivateDefaultTool = [] { SetActiveTool(TekKvToolType::ttDefault); };
    TekKalvoraEditor::SetServices(std::move(editor));
    TekExtentMoveServices move = SetExtentMoveServices({});
    move.SetDefaultTool = [] {
        SetActiveTool(TekKvToolType::ttDefault);
        SharedDigiCoords().Clear();
    };
    SetExtentMoveServices(std::move(move));
    return true;
}();
} // namespace
