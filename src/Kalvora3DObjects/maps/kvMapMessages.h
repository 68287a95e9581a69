#pragma once
// The window messages map windows take and send (posted through the program's
// message bus, kvMessages.h). A first parameter that names an object or a
// window is a plain reference: the receiver looks it up among the live ones
// before it uses it, since it may have gone while the message waited.
#include "kvMessages.h"

namespace KvMapMsg {
constexpr unsigned CameraMoved = KV_WM_USER + 11;       // 0x40B all forms, W: the camera moved in plan
constexpr unsigned Repaint = KV_WM_USER + 12;           // 0x40C all forms: map windows repaint
constexpr unsigned LightMoved = KV_WM_USER + 13;        // 0x40D all forms, W: the light source moved in plan
constexpr unsigned ActivateCamera = KV_WM_USER + 14;    // 0x40E main form, W: the camera to show in a viewer window
constexpr unsigned WakeRenderer = KV_WM_USER + 15;      // 0x40F main form: input in a map window
constexpr unsigned MoveExtentOff = KV_WM_USER + 16;     // 0x410 one map window: leave the move-extent mode
constexpr unsigned SaveEdits = KV_WM_USER + 19;         // 0x413 main form: run its Save Edits when it is enabled
constexpr unsigned ToolChanged = KV_WM_USER + 25;       // 0x419 all forms, W: the new active tool's type
constexpr unsigned DigiCoordsChanged = KV_WM_USER + 27; // 0x41B all forms: the shared digitized points changed
constexpr unsigned MeasureChanged = KV_WM_USER + 28;    // 0x41C all forms: the measure points changed
constexpr unsigned ObjectAdded = KV_WM_USER + 29;       // 0x41D all forms, W: a scene object made from a drawing
constexpr unsigned SyncMaps = KV_WM_USER + 31;          // 0x41F all forms, W: the map window to follow
constexpr unsigned EnableDisable = 0x7E9;               // all forms: re-evaluate the commands
} // namespace KvMapMsg
