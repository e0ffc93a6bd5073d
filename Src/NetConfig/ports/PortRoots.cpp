#include "ports/PortRoots.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace ports {
namespace {

std::string g_sysfsRoot;
std::string g_deviceRoot;
std::string g_dosDeviceFolder;

std::string FromEnvironment(const char* name, const char* fallback)
{
    const char* value = getenv(name);
    // A variable that is set but empty counts as unset.
    return value && *value ? value : fallback;
}

std::string HomeFolder()
{
    if (const char* home = getenv("HOME"); home && *home)
        return home;
    if (const passwd* user = getpwuid(getuid()); user && user->pw_dir)
        return user->pw_dir;
    return "/";
}

}  // namespace

std::string SysfsRoot() { return g_sysfsRoot.empty() ? FromEnvironment("KESTRONE_SYSFS_ROOT", "/sys") : g_sysfsRoot; }

std::string DeviceRoot() { return g_deviceRoot.empty() ? FromEnvironment("KESTRONE_DEV_ROOT", "/dev") : g_deviceRoot; }

std::string DosDeviceFolder()
{
    if (!g_dosDeviceFolder.empty())
        return g_dosDeviceFolder;
    const char* config = getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules ask: "conf" leads to
    // .config in the home folder, "/conf" is taken as it is.
    const std::string base = config && *config == '/' ? config : HomeFolder() + "/.config";
    return base + "/NORVA/Kestrone V3/dosdevices";
}

void SetSysfsRoot(std::string root) { g_sysfsRoot = std::move(root); }
void SetDeviceRoot(std::string root) { g_deviceRoot = std::move(root); }
void SetDosDeviceFolder(std::string folder) { g_dosDeviceFolder = std::move(folder); }

}  // namespace ports
