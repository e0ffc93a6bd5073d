// Where the user settings file lives: in the user's configuration folder, else beside the
// program. Paths are formed in a buffer of kSettingsPathCapacity characters, counted in
// UTF-16 code units with the terminator, as the settings have always been; a longer path
// counts as one that cannot be formed.
#pragma once

#include <cstddef>
#include <string>

constexpr std::size_t kSettingsPathCapacity = 260;

// The running program's full path from /proc/self/exe; empty when the system cannot tell.
std::string RunningExecutablePath();

// The settings file for the program at `executablePath`:
// 1. the configuration folder: $XDG_CONFIG_HOME when it is an absolute path, else $HOME (or
//    the user's home from the password database) + "/.config", created when missing;
// 2. + "/NORVA", created when missing (an existing folder is no error, anything else is);
// 3. + "/Kestrone V3", created the same way;
// 4. + "/" + the executable's base name without its extension + ".ini".
// When a step fails, or a path does not fit, the fallback is the executable's own path with
// its extension replaced by ".ini". False, and `path` untouched, when that does not fit
// either or there is no executable path.
bool FindSettingsFilePath(const std::string& executablePath, std::string& path);
