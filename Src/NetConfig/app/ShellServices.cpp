/*
 * Fills one set of functions with small lambdas through which the program reaches the desktop. The
 * choice between X11 and other platforms is made once, when System() runs. Qt knows its platform
 * name only after the application object exists, so System() has to be called after that.
 */
#include "app/ShellServices.h"

#include <QDesktopServices>
#include <QGuiApplication>

#include "app/InstanceChannel.h"

namespace kestrone {
namespace {

constexpr char kActivationTokenVariable[] = "XDG_ACTIVATION_TOKEN";

bool OnX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

platform::X11Windows DisplayWindows() { return platform::X11Windows(OnX11()); }

}  // namespace

ShellServices ShellServices::System()
{
    ShellServices services;
    services.probeFirewall = [] { return CheckHostFirewall(); };
    if (OnX11()) {
        services.findWindow = [](const QString& title) {
            return DisplayWindows().FindTopLevelWindow(title.toStdString());
        };
        services.activateWindow = [](platform::WindowHandle window) { return DisplayWindows().Activate(window); };
    }
    services.openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    services.requestRaise = [](const QString& name, const QString& token) {
        return CInstanceChannel::RequestRaise(name, token);
    };
    services.takeActivationToken = [] {
        const QString token = qEnvironmentVariable(kActivationTokenVariable);
        // Unset right after the read, so a second call returns an empty token.
        qunsetenv(kActivationTokenVariable);
        return token;
    };
    services.useActivationToken = [](const QString& token) { qputenv(kActivationTokenVariable, token.toLatin1()); };
    return services;
}

}  // namespace kestrone
