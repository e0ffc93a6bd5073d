/*
 * Fills the service set with callbacks that forward to the real desktop, each doing its work when
 * called, not when the set is built.
 */
#include "ShellServices.h"

#include <QDesktopServices>
#include <QGuiApplication>

#include "InstanceChannel.h"

namespace kestrone {
namespace {

platform::X11Windows DisplayWindows()
{
    // Qt's platform name is "xcb" on X11; under Wayland, for example, the flag is false.
    return platform::X11Windows(QGuiApplication::platformName() == QLatin1String("xcb"));
}

}  // namespace

ShellServices ShellServices::System()
{
    ShellServices services;
    services.probeFirewall = [] { return CheckHostFirewall(); };
    services.findWindow = [](const QString& title) {
        return DisplayWindows().FindTopLevelWindow(title.toStdString());
    };
    services.activateWindow = [](platform::WindowHandle window) { return DisplayWindows().Activate(window); };
    services.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    services.requestRaise = [](const QString& name) { return CInstanceChannel::RequestRaise(name); };
    return services;
}

}  // namespace kestrone
