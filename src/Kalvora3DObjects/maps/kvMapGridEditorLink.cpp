// The 3D grid layers of every map follow the grid editor's edit elevation,
// and the maps keep the polygons of the grid editor's applied edits.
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
        GridEditorAppliedPolygonListener() = [](const TqmCoords *ACoords) { AddAppliedDigiCoords(ACoords); };
    }
} gInstall;
} // namespace
