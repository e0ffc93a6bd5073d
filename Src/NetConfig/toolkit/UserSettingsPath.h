// Where the user settings file lives: in the user's configuration folder, else beside the
// program when the program is an unpacked copy of the user's own. Paths are formed in a buffer of kSettingsPathCapacity characters, counted in
// UTF-16 code units with the terminator, as the settings have always been; a longer path
// counts as one that cannot be formed.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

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
// its extension replaced by ".ini", but only for a program that runs from a build tree or
// an unpacked copy (a "Resources" folder beside it, as platform::FindResourcesFolder tells
// them apart from an installed program) in a folder that the running user owns and may
// write. An installed program never writes into its system folder (/usr/bin), and no copy
// writes into a folder of another user. False, and `path` untouched, when there is no such
// place or no executable path.
bool FindSettingsFilePath(const std::string& executablePath, std::string& path);

// The same, with the places that could not be used, for the message that says so.
struct SettingsFileLocation {
    std::string path;                // empty: none can be used
    std::vector<std::string> tried;  // the files the steps above formed and could not use
};
SettingsFileLocation LocateSettingsFile(const std::string& executablePath);
