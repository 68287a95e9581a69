#pragma once
// Callback types of the seismic plot frame and its mouse tools.
#include "kvEnumSet.h"

#include <functional>

enum class TSPToolState { psZoomIn, psZoomOut, psPan, psReadValue, psInfo };
using TSPToolStateSet = kv::EnumSet<TSPToolState>;

// The window now shown: traces AMinTrace .. AMaxTrace, times AMinTWT .. AMaxTWT.
using TOnBufferChangedEvent = std::function<void(double AMinTrace, double AMaxTrace, double AMinTWT, double AMaxTWT)>;
using TOnDoubleEvent = std::function<void(double AValue)>;
using TOnToolStateEvent = std::function<void(TSPToolStateSet ATools)>;
using TOnShowInfoEvent = std::function<void(int ATrace, double ATWT, double ADataValue)>;
