// Installs the variogram editor (the interpolation wizard's "Edit...") and
// the simulation controller factory (the simulation commands).
#include "kvGSLibInterpolators.h"
#include "kvInterpolation.h"
#include "kvSGSIMWizard.h"
#include "kvVariogramEditor.h"

#include <QApplication>

namespace {

void EditInterpolationVariogram(TekKalvoraInterpolation *ASettings, TekInterpolationType AType)
{
    auto *kriging = dynamic_cast<TekKvInterpolatorGSLIBBase *>(ASettings->Algorithm(AType));
    if (!kriging || !kriging->Session())
        return;
    TekGSLibSession *session = kriging->Session();
    session->CoordsClear();
    if (const TqmCoords *coords = ASettings->CoordsAll())
        session->CoordsAddNew(coords);
    EditSessionVariogram(session, QApplication::activeWindow());
}

struct TGSLibUiInstaller
{
    TGSLibUiInstaller()
    {
        TekKalvoraInterpolation::SetVariogramEditor(EditInterpolationVariogram);
        SetSimFactory(std::make_shared<TSimControllerFactory>());
    }
} GSLibUiInstaller;

} // namespace
