// The 3D grid layers of every map follow the grid editor's edit elevation.
// Installed at start-up in every program that links the map windows.
#include "kvGrid3D.h"
#include "kvGridEditorForm.h"
#include "kvKalvoraManager.h"
#include "kvMap.h"

namespace {
struct TInstall
{
    TInstall()
    {
        GridEditorElevationListener() = [](TekKvObject *AEditedObject, double AElevation) {
            auto *grid = dynamic_cast<TekKvGrid3D *>(AEditedObject);
            if (!grid)
                return;
            for (TekKvMap *map : TekKalvoraManager::GetKvObjectsOf<TekKvMap>())
                map->Layers()->SetLayerGrid3DElevation(grid, AElevation);
        };
    }
} gInstall;
} // namespace
