// Finding another program's top-level window by its exact title, and bringing it to the front,
// on an X11 display with an EWMH window manager. This is how a second copy raises the first
// copy's main window, and how the conflict watch sees a program that may not run beside this
// one. Off X11 (Wayland, offscreen) no window is ever found.
//
// Each call opens its own connection to the display and closes it again. The calls are rare
// (once at start-up, then one lookup every 2 seconds), a lookup with its connection takes
// about a millisecond on a local display (1.2 ms with five windows under Xvfb), and nothing
// stays open that the X server could drop under us between calls or that another thread could
// share. X protocol errors (a window that
// vanishes between the list and the read of its title) are caught for the duration of a call
// and make that window not match; they never end the program.
//
// Thread: any, one call at a time per object (the object holds only its settings).
#pragma once

#include <string>

namespace platform {

// An X window id; 0 is "no window". Ids are the server's, so two lookups (even over two
// connections) that find the same window give the same handle.
using WindowHandle = unsigned long;

// Whether this process shows its windows on X11, judged from its environment: DISPLAY is set
// and QT_QPA_PLATFORM is unset or names xcb (anything else, such as wayland or offscreen, is
// not X11). A Qt program knows better: QGuiApplication::platformName() == "xcb".
bool RunsOnX11();

class X11Windows {
public:
    // onX11 false: every lookup finds nothing and no connection is ever made. display: the
    // display name to connect to; empty means $DISPLAY.
    explicit X11Windows(bool onX11, std::string display = {});

    // X11Windows(RunsOnX11()), on $DISPLAY.
    static X11Windows ForThisProcess();

    // The first client window in the window manager's _NET_CLIENT_LIST whose title is exactly
    // titleUtf8: _NET_WM_NAME (UTF-8) where the window has one, else WM_NAME (Latin-1, or plain
    // ASCII compound text). 0 when none matches, the title is empty, the display cannot be
    // opened, or the window manager keeps no client list.
    WindowHandle FindTopLevelWindow(const std::string& titleUtf8) const;

    // Brings `window` to the front: maps it again when it is minimised (iconic, or
    // _NET_WM_STATE_HIDDEN), then asks the window manager to raise and focus it with a
    // _NET_ACTIVE_WINDOW request (source: pager, so focus-stealing prevention lets it through).
    // Without a manager that supports _NET_ACTIVE_WINDOW it raises the window and gives it the
    // input focus directly. False when the window does not exist (any more), the display cannot
    // be opened, or onX11 is false. The window manager acts on the request asynchronously.
    bool Activate(WindowHandle window) const;

    bool OnX11() const { return m_onX11; }

private:
    bool m_onX11;
    std::string m_display;
};

}  // namespace platform
