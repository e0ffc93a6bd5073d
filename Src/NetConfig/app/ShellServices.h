// What the application and its main window ask of the desktop around them: the host
// firewall, other programs' windows, the browser. One set per application object, so that
// tests replace them (a firewall that warns, windows that exist) without touching the system.
#pragma once

#include <QString>
#include <QUrl>

#include <functional>

#include "diagnose/HostFirewall.h"
#include "platform/X11Windows.h"

namespace kestrone {

struct ShellServices {
    // Whether the host firewall would drop the search's replies (runs on a worker thread).
    std::function<HostFirewallResult()> probeFirewall;
    // Another program's top-level window with exactly this title; 0 when none. Both are
    // empty where windows cannot be looked up by title (Wayland): the program then goes by
    // the instance locks and the raise channel instead.
    std::function<platform::WindowHandle(const QString& title)> findWindow;
    // Brings that window to the front; false when it could not.
    std::function<bool(platform::WindowHandle window)> activateWindow;
    // Opens a web page or a document with the desktop's handler; false when none took it.
    std::function<bool(const QUrl& url)> openUrl;
    // Asks the first copy of the program to raise its window (where no window can be found
    // by its title), handing on an activation token (empty: none); true when it acknowledged.
    std::function<bool(const QString& programName, const QString& activationToken)> requestRaise;
    // The activation token the launcher gave this start (xdg-activation, $XDG_ACTIVATION_TOKEN),
    // taken once so that no window of this copy uses it up; empty when there is none.
    std::function<QString()> takeActivationToken;
    // Lets this program's next window activation use a token another copy handed on.
    std::function<void(const QString& activationToken)> useActivationToken;

    // The real ones: CheckHostFirewall, X11 windows when the program runs on X11 (none
    // elsewhere), QDesktopServices, the instance channel, and the activation token in the
    // environment, where Qt's Wayland platform takes it when a window asks for the focus.
    static ShellServices System();
};

}  // namespace kestrone
