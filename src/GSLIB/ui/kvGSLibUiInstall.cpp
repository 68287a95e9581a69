// Installs the variogram editor (the interpolation wizard's "Edit...") and
// the simulation controller factory (the simulation commands).
#include "kvGSLibInterpolators.h"
#include "kvCapabilities.h"
#include "kvInterpolation.h"
#include "kvObjectEditors.h"
#include "kvSGSIMWizard.h"
#include "kvVariogramChart.h"
#include "kvVariogramEditor.h"

#include <QApplication>

namespace {

// The session keeps its coordinates between calls, so they are cleared and loaded again from these
// settings before the editor opens; otherwise points from an earlier call would mix with the new
// ones.
void EditInterpolationVariogram(TekKalvoraInterpolation *ASettings, TekInterpolationType AType)
{
    // The cast gives null for an algorithm that is not GSLIB kriging, and the request then ends
    // without opening a window.
    auto *kriging = dynamic_cast<TekKvInterpolatorGSLIBBase *>(ASettings->Algorithm(AType));
    if (!kriging || !kriging->Session())
        return;
    TekGSLibSession *session = kriging->Session();
    session->CoordsClear();
    if (const TqmCoords *coords = ASettings->CoordsAll())
        session->CoordsAddNew(coords);
    EditSessionVariogram(session, QApplication::activeWindow());
}

// The "Variogram Chart" window on the variograms of the kriging settings.
void ShowInterpolationVariogramChart(TekKalvoraInterpolation *ASettings, TekInterpolationType AType)
{
    auto *kriging = dynamic_cast<TekKvInterpolatorGSLIBBase *>(ASettings->Algorithm(AType));
    if (!kriging || !kriging->Session())
        return;
    // The window lives on the stack and exec() blocks, so the chart is filled first and the window
    // is gone on return.
    TfGSLibVariogramChart window(QApplication::activeWindow());
    UpdateVariogramChart(window.Chart(), kriging->Session());
    window.exec();
}

// The static object below runs this constructor during static initialization, so it only stores
// callbacks, a capability and a factory; windows are created later, when a callback runs.
struct TGSLibUiInstaller
{
    TGSLibUiInstaller()
    {
        KvObjectEditors().RegisterRunOf<TekVariogramRequest>(
            TekKalvoraInterpolation::VariogramEditorKey(), [](TekVariogramRequest *ARequest) {
                EditInterpolationVariogram(ARequest->Settings, ARequest->Type);
                return true;
            });
        KvObjectEditors().RegisterRunOf<TekVariogramRequest>(
            TekKalvoraInterpolation::VariogramChartKey(), [](TekVariogramRequest *ARequest) {
                ShowInterpolationVariogramChart(ARequest->Settings, ARequest->Type);
                return true;
            });
        KvCapabilities().Provide(kvcap::VariogramEditor);
        SetSimFactory(std::make_shared<TSimControllerFactory>());
    }
} GSLibUiInstaller;

} // namespace
