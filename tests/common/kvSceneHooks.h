#pragma once
// The services structures of the scene libraries, member by member, and the
// scene's user-interface service, read in a running program.
#include "kvHookCheck.h"

namespace kvhooks {

std::vector<TRuntimeHook> SceneHooks();

} // namespace kvhooks
