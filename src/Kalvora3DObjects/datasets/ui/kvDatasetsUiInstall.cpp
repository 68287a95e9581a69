// Installs the dataset dialogs in every program that links this library, and
// lets a scene extent move have every dataset read its metadata again.
#include "kvDatasetManager.h"
#include "kvDatasetManagerEditor.h"
#include "kvExtentMove.h"

namespace {
const bool installed = [] {
    InstallDatasetDialogs();
    TekExtentMoveServices move = SetExtentMoveServices({});
    move.ResetDatasetMetadata = [] {
        if (TekKalvoraDatasetManager *m = KalvoraDatasetManager())
            m->ResetMetaData();
    };
    SetExtentMoveServices(std::move(move));
    return true;
}();
} // namespace
