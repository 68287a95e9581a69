// Gives profiles their window: installed in every program that links the
// profile chart's user-interface library.
#include "kvFenceProfileWindow.h"

namespace {
struct TekProfileWindowInstaller
{
    TekProfileWindowInstaller()
    {
        TekKvFenceProfile::SetProfileWindowFactory(
            [](TekKvFenceProfile *AProfile) -> QObject * { return new TfKvFenceProfileWindow(AProfile); });
    }
} installer;
} // namespace
