// Whether the window manager on an X display has taken over: a window mapped before that may
// never be shown. Used by the X server sessions of the tests and, through wait-for-window-manager,
// by the scripts that take pictures on a private X server.
#pragma once

#include <chrono>
#include <string>

// The window manager is ready once it manages a window. It announces itself on the root window
// before it takes over the map requests, so a window mapped in between stays unmanaged: the
// probe window is mapped again until the manager lists it.
// False when the display cannot be opened or the deadline passes first.
bool WindowManagerManagesWindows(const std::string& display, std::chrono::steady_clock::time_point deadline);
