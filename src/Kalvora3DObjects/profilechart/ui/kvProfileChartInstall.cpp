// Gives profiles their window: installed in every program that links the
// profile chart's user-interface library.
#include "kvEditor.h"
#include "kvExtentMove.h"
#include "kvFenceCommands.h"
#include "kvCapabilities.h"
#include "kvFenceProfile.h"
#include "kvFenceProfileWindow.h"
#include "kvGridEditorForm.h"
#include "kvKalvoraManager.h"
#include "kvKalvoraTools.h"
#include "kvMessages.h"
#include "kvObjectEditors.h"
#include "kvProfileChartCore.h"
#include "kvProfileSeriesDigi.h"
#include "kvVoxelSelectorsPick.h"
#include "kvVoxels.h"

#include <QApplication>

namespace {
struct TekProfileWindowInstaller
{
    TekProfileWindowInstaller()
    {
        KvObjectEditors().RegisterOf<TekKvFenceProfile>(
            TekKvFenceProfile::ProfileWindowKey(),
            [](TekKvFenceProfile *AProfile) -> QObject * { return new TfKvFenceProfileWindow(AProfile); });
        KvCapabilities().Provide(kvcap::ProfileWindow);
        // Every edit session tells the profile windows that are shown.
        TekKalvoraEditorServices services = TekKalvoraEditor::Services();
        services.ShownProfileWindows = [] {
            std::vector<QWidget *> windows;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (qobject_cast<TfKvFenceProfileWindow *>(w) && w->isVisible())
                    windows.push_back(w);
            return windows;
        };
        TekKalvoraEditor::SetServices(std::move(services));
        // Moving the scene extent closes the profile windows (besides what
        // other parts close).
        TekExtentMoveServices move = SetExtentMoveServices({});
        move.CloseWindows = [previous = move.CloseWindows] {
            CloseAllProfileWindows();
            if (previous)
                previous();
        };
        SetExtentMoveServices(std::move(move));
        // The charts mark the nodes inside the polygon digitized in them
        // for the grid editor's "Profile Polygon".
        GridEditorSelectionFills().ProfilePolygon = true;
        // And the band along their profile for the voxel editor's 3D-grid
        // picks that use the profile.
        TekVoxelSelectorGrid3Ds::SetProfileMarker(MarkGrid3DProfileBand);
        // The voxel editor's profile slab stands on the segment of the
        // profile it is edited in that lies within its buffer of the first
        // point digitized there.
        TekKvVoxels::SetProfileSegmentLookup([](double AEasting, double ANorthing, double AMaxDist, TCoordDblXY &ABegin,
                                                TCoordDblXY &AEnd) {
            auto *voxels = dynamic_cast<TekKvVoxels *>(KalvoraEditor()->EditedObject());
            const void *edited = voxels ? voxels->Edit_Params().EditedProfile : nullptr;
            for (TekKvFenceProfile *profile : TekKalvoraManager::GetKvObjectsOf<TekKvFenceProfile>()) {
                if (profile != edited)
                    continue;
                TekKvFenceSegment *segment = nullptr;
                TCoordDblXY cross{};
                double position = 0;
                if (!profile->GetFenceSegmentAt(AEasting, ANorthing, AMaxDist, segment, cross, position) || !segment)
                    return false;
                ABegin = TCoordDblXY{segment->BeginX(), segment->BeginY()};
                AEnd = TCoordDblXY{segment->EndX(), segment->EndY()};
                return true;
            }
            return false;
        });
        // The charts show the shared digitized and measured points; the
        // digitized ones may be dragged.
        SetProfileDigiSource([](bool AMeasure, TekProfileDigiSource &ASource) {
            TekKvDigiCoords &coords = AMeasure ? MeasureDigiCoords() : SharedDigiCoords();
            ASource.CoordsVert = &coords.CoordsVert();
            ASource.Coords = &coords.Coords();
            if (TekKvToolDigitizer *tool =
                    SharedDigitizerTool(AMeasure ? TekKvToolType::ttMeasure : TekKvToolType::ttDigitizer))
                ASource.Color = tool->Color();
            ASource.DragEnabled = !AMeasure;
            const unsigned message = coords.ChangeMessage();
            ASource.Changed = [message] { PostMessageToAllForms(message, 0, 0); };
            return true;
        });
    }
} installer;
} // namespace
