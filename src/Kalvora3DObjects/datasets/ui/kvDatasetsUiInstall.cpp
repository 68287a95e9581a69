// Installs the dataset dialogs in every program that links this library.
#include "kvDatasetManagerEditor.h"

namespace {
const bool installed = [] {
    InstallDatasetDialogs();
    return true;
}();
} // namespace
