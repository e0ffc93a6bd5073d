// Command ids of the main window's menu, tool bar and accelerators, and the prompt ids of the
// status bar.
#pragma once

namespace kestrone {

inline constexpr int ID_DEVICE_CONFIGURATION = 32771;
inline constexpr int ID_DEVICE_LAUNCHBROWSER = 32772;
inline constexpr int ID_TOOL_TIMEOUT = 32774;
inline constexpr int ID_REFRESH = 32778;
inline constexpr int ID_TOOL_IP = 32786;
inline constexpr int ID_TOOL_COM = 32787;
inline constexpr int ID_TOOL_SEARCH = 32789;
inline constexpr int ID_LANGUAGE_MENU = 32790;  // text key of the language submenu
inline constexpr int ID_HELP_MANUAL = 32802;
inline constexpr int ID_DEVICE_EXPORT_LIST = 32803;  // the devices of the shown path to a file
inline constexpr int ID_DEVICE_EXPORT_ALL = 32804;   // the devices of every path to a file
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_APP_EXIT = 57665;

// The idle prompt of the status bar, shown when no command is pointed at.
inline constexpr int AFX_IDS_IDLEMESSAGE = 57345;

}  // namespace kestrone
