#pragma once
// The scene tests use the fence base as it stands.
#include "kvFence.h"
