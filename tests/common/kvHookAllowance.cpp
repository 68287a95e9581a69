// The one list of the hooks that may stay unset. The hook check fails on a
// hook that program code uses and nothing of the program sets unless it is
// here, and on an entry here whose hook is set (or gone): keep it short, and
// say for each why the program does without it.
#include "kvHookCheck.h"

namespace kvhooks {

namespace {
// These two texts go into the Block field of the entries below and tell a reader which heading an
// entry stands under; CheckSources and CheckRuntime match on Hook alone. Both are built in this
// unit's own turn at program start, so AllowedUnsetHooks must not be called while another unit is
// still setting up its globals: the order between units is not fixed, and the list could copy
// strings that are not built yet.
const QString kOptional = QStringLiteral("optional: the program works without a handler");
// For the entries that begin with a program's name, a colon and a space. CheckSources passes over
// them, and CheckRuntime takes only those of the program it was asked about, so a part excused for
// one program stays required in the others.
const QString kPrograms = QStringLiteral("parts a program does not run");
} // namespace

// The text of Hook decides which check reads an entry. One without a colon followed by a space is
// a source hook's id, such as "TqmVoxels::OnImportCycle", and has to equal the id the scan gives.
// "Kalvora3DToolbox: SurfaceServices" is read by CheckRuntime for the program Kalvora3DToolbox: it
// cuts a hook's id at the first "::", so this entry covers whatever member of SurfaceServices is
// unset, while the entry that ends in SetElevationMovedHandler() covers that setter and no other
// member of its class.
const std::vector<TAllowance> &AllowedUnsetHooks()
{
    // An entry has to leave the list as soon as its reason is gone. CheckSources reports it as
    // stale when the scan finds no such hook, when program code sets it, when the code gets by
    // without it, or when no program code uses it; CheckRuntime does so when none of the hooks it
    // covers is unset. After a rename the old id is stale, and the new one needs its own entry if
    // it is still used and unset. Comparison is by exact text, so letter case and the closing "()"
    // of a setter count.
    static const std::vector<TAllowance> list{
        // ---- optional events ----
        {QStringLiteral("TekKvLogChart::OnAfterDblClick"),
         QStringLiteral("the chart setup editor shows the log charts as pictures and opens \"Advanced Chart "
                        "Settings...\" on a double click on the picture itself; no window hosts a log chart widget "
                        "that a user double-clicks"),
         kOptional},
        {QStringLiteral("TekKalvoraInterpolation::OnAfterWizardClose"),
         QStringLiteral("no caller of the interpolation wizard needs a notice: each reads the wizard's result when "
                        "its call returns"),
         kOptional},
        {QStringLiteral("TekGTMathEngine::OnBeforeExecuteInfo"),
         QStringLiteral("a notice before each job; the difference and isopach runs after a grid adjustment need "
                        "nothing before a job"),
         kOptional},
        {QStringLiteral("tActivePaintBox::OnChangeDraw"),
         QStringLiteral("the profile notes editor follows the drawing through its mode, selection, new-drawing and "
                        "position events and needs no call after each repaint"),
         kOptional},
        {QStringLiteral("TekKvXYZPoints::OnPointMouseDblClick"),
         QStringLiteral("for a host that follows the mouse on the points; the set's own handling (property form, "
                        "sub-item editors, the edit session) runs before the event"),
         kOptional},
        {QStringLiteral("TekKvXYZPoints::OnPointMouseMove"),
         QStringLiteral("for a host that follows the mouse on the points; the edit session's moves are the set's "
                        "own"),
         kOptional},
        {QStringLiteral("TqmVoxelEvents::OnSelect"),
         QStringLiteral("the voxel model draws its voxels in batches rebuilt from each voxel's selection after "
                        "every change; there is no scene object per voxel to recolour"),
         kOptional},
        {QStringLiteral("TqmVoxelEvents::OnUnSelect"),
         QStringLiteral("as OnSelect: the batches are rebuilt after every change of the selection"), kOptional},
        {QStringLiteral("TqmVoxelNodeEvents::OnSelect"),
         QStringLiteral("as the voxels' OnSelect: the batches are rebuilt after every change of the selection"),
         kOptional},
        {QStringLiteral("TqmVoxelNodeEvents::OnUnSelect"),
         QStringLiteral("as the voxels' OnSelect: the batches are rebuilt after every change of the selection"),
         kOptional},
        {QStringLiteral("TqmVoxelEvents::OnFieldChange"),
         QStringLiteral("the batches are rebuilt from each voxel's record after every attribute change"), kOptional},
        {QStringLiteral("TqmVoxels::OnImportCycle"),
         QStringLiteral("only a bulk import without selectors would write its records to the source in batches "
                        "through it; the voxel editor keeps an import within the edit session, saved with \"Save "
                        "Edits\""),
         kOptional},
        {QStringLiteral("TMarchingCubes::OnTrianglesTarget"),
         QStringLiteral("room for callers that take the triangles in place; the iso surfaces take them in batches "
                        "through OnTrianglesCreated"),
         kOptional},
        {QStringLiteral("TMarchingCubes::OnFinished"),
         QStringLiteral("Execute runs to its end before it returns; the iso surface finishes (normals, material, "
                        "colour) right after the call"),
         kOptional},

        // ---- optional ----
        {QStringLiteral("TGrid::FOnIsVisible"),
         QStringLiteral("a grid painted alone hides nothing; the map layers and profile series of a 3D grid ask "
                        "the grid object which nodes it shows"),
         kOptional},
        {QStringLiteral("TMCSource::FillSlab"),
         QStringLiteral("one of a source's two ways of giving its values; the program's sources give them in blocks "
                        "(FillSlabs)"),
         kOptional},
        {QStringLiteral("TMarchingCubes::OnTriangleCreated"),
         QStringLiteral("the program takes an iso surface's triangles in blocks (OnTrianglesCreated), not one by "
                        "one"),
         kOptional},
        {QStringLiteral("TekGLMovement::OnPathTravelStart"),
         QStringLiteral("the movement object follows the end of all paths and every step; the start of a single "
                        "path is for other hosts"),
         kOptional},
        {QStringLiteral("TekKvLogChart::OnAfterMouseDown"),
         QStringLiteral("the log chart handles its presses itself; the event is for a host that follows them"),
         kOptional},
        {QStringLiteral("TekKvLogChart::OnAfterMouseUp"),
         QStringLiteral("the log chart handles its releases itself; the event is for a host that follows them"),
         kOptional},
        {QStringLiteral("TkvGisEditor::OnChange"),
         QStringLiteral("the map window follows an edited feature through its canvas's EditChanged signal"), kOptional},
        {QStringLiteral("TqmCustomChart::FOnMouseMove"),
         QStringLiteral("the charts set their tool's cursor themselves; the event is for a host that follows the "
                        "mouse"),
         kOptional},
        {QStringLiteral("TqmLogFile::FOnLogWriteString"),
         QStringLiteral("the log file writes its lines itself; the event is for a host that shows them as well"),
         kOptional},
        {QStringLiteral("TqmLogFile::FOnLogError"),
         QStringLiteral("the log file counts its errors itself; the event is for a host that follows them"), kOptional},
        {QStringLiteral("TqmLogFile::FOnLogWarning"),
         QStringLiteral("the log file counts its warnings itself; the event is for a host that follows them"),
         kOptional},
        {QStringLiteral("TTSPPlotFrame::FOnShowInfo"),
         QStringLiteral("the report of the seismic plot's info tool; no window of the program offers that tool"),
         kOptional},
        {QStringLiteral("TqmVoxelEvents::OnDestroy"),
         QStringLiteral("a voxel's scene cube lets go of it; set together with OnSelect and OnUnSelect (above)"),
         kOptional},
        {QStringLiteral("TqmVoxelNodeEvents::OnDestroy"),
         QStringLiteral("an octree node's scene cube lets go of it; set together with OnSelect and OnUnSelect "
                        "(above)"),
         kOptional},

        // ---- parts a program does not run ----
        {QStringLiteral("Kalvora3DToolbox: TekKalvoraEditorServices"),
         QStringLiteral("the toolbox has no edit sessions: it has no editable objects and no Editable Object box"),
         kPrograms},
        {QStringLiteral("Kalvora3DToolbox: TekExtentMoveServices"),
         QStringLiteral("the toolbox has no project settings and never moves a scene extent"), kPrograms},
        {QStringLiteral("Kalvora3DToolbox: TekKalvoraViewerServices"),
         QStringLiteral("the toolbox has no 3D view; its map canvas is its only view"), kPrograms},
        {QStringLiteral("Kalvora3DToolbox: TekXYZPointEditServices"), QStringLiteral("the toolbox edits no point sets"),
         kPrograms},
        {QStringLiteral("Kalvora3DToolbox: SurfaceServices"),
         QStringLiteral("the toolbox has no cameras that follow surfaces"), kPrograms},
        {QStringLiteral("Kalvora3DToolbox: TekKvCameraServices::SetElevationMovedHandler()"),
         QStringLiteral("the toolbox has no cameras"), kPrograms},
    };
    // The list is built on the first call and never changes, so callers may keep this reference,
    // and pointers to its entries, until the program ends. To try the checks with other entries,
    // pass them a list of your own: both take it as a parameter.
    return list;
}

} // namespace kvhooks
