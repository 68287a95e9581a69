// The one list of the hooks that may stay unset. The hook check fails on a
// hook that program code uses and nothing of the program sets unless it is
// here, and on an entry here whose hook is set (or gone): keep it short, and
// say for each why the program does without it.
#include "kvHookCheck.h"

namespace kvhooks {

namespace {
const QString kEventsBranch = QStringLiteral("wired on branch h94-events");
const QString kSourcesBranch = QStringLiteral("wired on branch h94-sources");
const QString kOptional = QStringLiteral("optional: the program works without a handler");
const QString kPrograms = QStringLiteral("parts a program does not run");
} // namespace

const std::vector<TAllowance> &AllowedUnsetHooks()
{
    static const std::vector<TAllowance> list{
        // ---- wired on branch h94-events ----
        {QStringLiteral("TekKvLogChart::OnAfterDblClick"), QStringLiteral("a double click on a log chart"),
         kEventsBranch},
        {QStringLiteral("TekKalvoraInterpolation::OnAfterWizardClose"),
         QStringLiteral("the interpolation wizard of a point set closed"), kEventsBranch},
        {QStringLiteral("TekGTMathEngine::OnBeforeExecuteInfo"),
         QStringLiteral("what a grid tool reports before it runs"), kEventsBranch},
        {QStringLiteral("tActivePaintBox::OnChangeDraw"), QStringLiteral("a change of a profile note's drawing"),
         kEventsBranch},
        {QStringLiteral("TekKvXYZPoints::OnPointMouseDblClick"), QStringLiteral("a double click on a point of a set"),
         kEventsBranch},
        {QStringLiteral("TekKvXYZPoints::OnPointMouseMove"), QStringLiteral("the mouse over a point of a set"),
         kEventsBranch},
        {QStringLiteral("TqmVoxelEvents::OnSelect"), QStringLiteral("a voxel selected"), kEventsBranch},
        {QStringLiteral("TqmVoxelEvents::OnUnSelect"), QStringLiteral("a voxel unselected"), kEventsBranch},
        {QStringLiteral("TqmVoxelNodeEvents::OnSelect"), QStringLiteral("an octree node selected"), kEventsBranch},
        {QStringLiteral("TqmVoxelNodeEvents::OnUnSelect"), QStringLiteral("an octree node unselected"), kEventsBranch},
        {QStringLiteral("TqmVoxelEvents::OnFieldChange"), QStringLiteral("a field of a voxel changed"), kEventsBranch},
        {QStringLiteral("TqmVoxels::OnImportCycle"), QStringLiteral("the progress of a voxel import"), kEventsBranch},
        {QStringLiteral("TMarchingCubes::OnTrianglesTarget"),
         QStringLiteral("the store an iso surface's triangles are written into"), kEventsBranch},
        {QStringLiteral("TMarchingCubes::OnFinished"), QStringLiteral("an iso surface finished"), kEventsBranch},
        {QStringLiteral("TekKvSurface::SetPreviewChangedNotifier()"),
         QStringLiteral("the profile windows redraw a surface's edit preview"), kEventsBranch},
        {QStringLiteral("TfKvGridEditorLinkedForm::OnBeforeClose"),
         QStringLiteral("closing the linked-grids window unticks \"Show Linked Grids\""), kEventsBranch},

        // ---- wired on branch h94-sources ----
        {QStringLiteral("TKalvoraDatabaseUtils::SetProgress()"),
         QStringLiteral("the progress of CSV imports into database tables"), kSourcesBranch},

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
    return list;
}

} // namespace kvhooks
