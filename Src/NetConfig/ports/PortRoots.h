// Where the ports layer looks on this computer. Tests point these at fixture trees.
// Each is what was set here, else its environment variable, else the default.
#pragma once

#include <string>

namespace ports {

// sysfs, for the USB walk: KESTRONE_SYSFS_ROOT, default "/sys".
std::string SysfsRoot();
// Device nodes (USB printer nodes, the default serial mapping): KESTRONE_DEV_ROOT, default "/dev".
std::string DeviceRoot();
// The folder of COM name links: "$XDG_CONFIG_HOME/NORVA/Kestrone V3/dosdevices",
// XDG_CONFIG_HOME defaulting to ~/.config.
std::string DosDeviceFolder();

// An empty text goes back to the environment and the default.
void SetSysfsRoot(std::string root);
void SetDeviceRoot(std::string root);
void SetDosDeviceFolder(std::string folder);

}  // namespace ports
