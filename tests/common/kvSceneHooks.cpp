/*
 * Builds a table that tells, slot by slot, whether a service of the scene libraries is filled in
 * at the moment of asking. Each entry pairs a printable name with a small test that looks the slot
 * up anew, so building the table reads no service and a test run later sees what has been
 * installed by then. One macro writes the entries for members of the services structures; the
 * elevation handler and the scene's user interface are written out by hand. The list is kept by
 * hand too, so a member added to a structure goes untested until it gets a line here.
 */
#include "kvSceneHooks.h"

#include "kvCameraServices.h"
#include "kvEditor.h"
#include "kvExtentMove.h"
#include "kvKalvoraViewer.h"
#include "kvSceneUi.h"
#include "kvXYZPoints.h"

namespace kvhooks {

// The member is written once and used twice, as text for the label and as code in the test, so
// renaming it in the structure breaks the build here. AStructure feeds the label alone and is not
// checked against the type of AInstance. The lambda captures nothing, so AInstance must be an
// expression that stands on its own, such as a static call.
#define KV_SERVICE(AStructure, AInstance, AMember)                                                                     \
    TRuntimeHook                                                                                                       \
    {                                                                                                                  \
        QStringLiteral(#AStructure "::" #AMember), [] { return bool((AInstance).AMember); }                            \
    }

// Returns a new vector on each call and keeps nothing between calls.
std::vector<TRuntimeHook> SceneHooks()
{
    // The last two entries carry the name of the setter but ask the matching getter.
    return {
        KV_SERVICE(TekKalvoraEditorServices, TekKalvoraEditor::Services(), MapWindows),
        KV_SERVICE(TekKalvoraEditorServices, TekKalvoraEditor::Services(), ShownProfileWindows),
        KV_SERVICE(TekKalvoraEditorServices, TekKalvoraEditor::Services(), IsDiscreteGrid3D),
        KV_SERVICE(TekKalvoraEditorServices, TekKalvoraEditor::Services(), SameGridGeometry),
        KV_SERVICE(TekKalvoraEditorServices, TekKalvoraEditor::Services(), ClearLinkedGrids),
        KV_SERVICE(TekKalvoraEditorServices, TekKalvoraEditor::Services(), AddLinkedGrid),
        KV_SERVICE(TekKalvoraEditorServices, TekKalvoraEditor::Services(), LinkedGridCount),
        KV_SERVICE(TekKalvoraEditorServices, TekKalvoraEditor::Services(), SetEditIsLinked),
        KV_SERVICE(TekKalvoraEditorServices, TekKalvoraEditor::Services(), ShowEditorFormLinked),
        KV_SERVICE(TekKalvoraEditorServices, TekKalvoraEditor::Services(), ClearAppliedGridEditPolygons),
        KV_SERVICE(TekKalvoraEditorServices, TekKalvoraEditor::Services(), ActivateDefaultTool),
        KV_SERVICE(TekExtentMoveServices, ExtentMoveServices(), Editing),
        KV_SERVICE(TekExtentMoveServices, ExtentMoveServices(), SetDefaultTool),
        KV_SERVICE(TekExtentMoveServices, ExtentMoveServices(), AskSaveMapEdits),
        KV_SERVICE(TekExtentMoveServices, ExtentMoveServices(), CloseWindows),
        KV_SERVICE(TekExtentMoveServices, ExtentMoveServices(), ResetDatasetMetadata),
        KV_SERVICE(TekExtentMoveServices, ExtentMoveServices(), RefreshSolidLayers),
        KV_SERVICE(TekKalvoraViewerServices, TekKalvoraViewerServices::Instance(), ActiveMouseEditor),
        KV_SERVICE(TekKalvoraViewerServices, TekKalvoraViewerServices::Instance(), HasEditorInterfaces),
        KV_SERVICE(TekKalvoraViewerServices, TekKalvoraViewerServices::Instance(), EditorMouseMoved),
        KV_SERVICE(TekKalvoraViewerServices, TekKalvoraViewerServices::Instance(), AddToolPoint),
        KV_SERVICE(TekKalvoraViewerServices, TekKalvoraViewerServices::Instance(), ToolDblClick),
        KV_SERVICE(TekKalvoraViewerServices, TekKalvoraViewerServices::Instance(), ToolLengthText),
        KV_SERVICE(TekXYZPointEditServices, TekKvXYZPoints::EditServices(), EditLog),
        KV_SERVICE(TekXYZPointEditServices, TekKvXYZPoints::EditServices(), ProfileNames),
        KV_SERVICE(TekXYZPointEditServices, TekKvXYZPoints::EditServices(), InterpLocal),
        KV_SERVICE(TekXYZPointEditServices, TekKvXYZPoints::EditServices(), InterpShowWizard),
        KV_SERVICE(TekXYZPointEditServices, TekKvXYZPoints::EditServices(), InterpReplaceName),
        KV_SERVICE(TekXYZPointEditServices, TekKvXYZPoints::EditServices(), InterpLocalPossible),
        KV_SERVICE(TekXYZPointEditServices, TekKvXYZPoints::EditServices(), StackSnapTarget),
        KV_SERVICE(TekXYZPointEditServices, TekKvXYZPoints::EditServices(), ProfileZone),
        KV_SERVICE(TekXYZPointEditServices, TekKvXYZPoints::EditServices(), GatherMargin),
        KV_SERVICE(TekXYZPointEditServices, TekKvXYZPoints::EditServices(), InterpDestinationCheck),
        KV_SERVICE(SurfaceServices, TekKvCameraServices::Surfaces(), ElevationAt),
        KV_SERVICE(SurfaceServices, TekKvCameraServices::Surfaces(), GridExtent),
        KV_SERVICE(SurfaceServices, TekKvCameraServices::Surfaces(), MarkHeightDataDirty),
        {QStringLiteral("TekKvCameraServices::SetElevationMovedHandler()"),
         [] { return bool(TekKvCameraServices::CurrentElevationMovedHandler()); }},
        {QStringLiteral("SetSceneUi()"), [] { return SceneUi() != nullptr; }},
    };
}

#undef KV_SERVICE

} // namespace kvhooks
