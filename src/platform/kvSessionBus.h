#pragma once
// The D-Bus library, asked for the session bus when the environment names no
// bus address and the runtime folder holds no user bus, forks the process to
// run dbus-launch, which finds or starts a bus for the display. The toolkit
// asks for the session bus on X11 and Wayland when it first makes a widget
// accessible (a view's model set, a button's text), so a program started
// without a session bus (a remote or virtual display, a container) forked its
// whole image there, before its first window, and then touched its pages
// anew: some milliseconds. Where dbus-launch is not installed that fork
// cannot find a bus.
#include <string>

namespace kv {

// Whether asking for the session bus would fork for dbus-launch in vain: no
// address given (AAddress null; a value, even an empty one, is the library's
// to read), no socket "bus" in ARuntimeDir (the user bus, when it is named),
// and no executable dbus-launch in ALauncherDir (the folder the library
// tries first) nor in a folder of APath.
bool sessionBusLaunchCannotSucceed(const char *AAddress, const char *ARuntimeDir, const char *APath,
                                   const std::string &ALauncherDir = "/usr/bin");

// For the start of a program, before it makes threads: where the session bus
// cannot be found or started, the environment says so ("disabled:", an
// address the library refuses at once), for the toolkit and for the
// program's own children, which would fork in vain as well.
void skipSessionBusLaunchThatCannotSucceed();

} // namespace kv
