// Installed in every program that links the freeform dialogs: after the
// scene extent moved, every solid layer rebuilds its meshes.
#include "kvExtentMove.h"
#include "kvFreeformLayer.h"
#include "kvKalvoraManager.h"

namespace {
const bool installed = [] {
    TekExtentMoveServices move = SetExtentMoveServices({});
    move.RefreshSolidLayers = [] {
        for (TekKvFreeformLayer *layer : TekKalvoraManager::GetKvObjectsOf<TekKvFreeformLayer>())
            layer->UpdateMeshObjects();
    };
    SetExtentMoveServices(std::move(move));
    return true;
}();
} // namespace
