// Folders of the benchmark's own for the window program: its settings, instance locks, device
// nodes and sysfs root (so no port of this machine is looked at), offscreen, in English.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

inline void UseFoldersOfOurOwn(const std::string& folder)
{
    for (const char* name : {"config", "runtime", "dev", "sys"})
        std::filesystem::create_directories(folder + "/" + name);
    std::filesystem::permissions(folder + "/runtime", std::filesystem::perms::owner_all);
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (folder + "/runtime").c_str(), 1);
    setenv("KESTRONE_DEV_ROOT", (folder + "/dev").c_str(), 1);
    setenv("KESTRONE_SYSFS_ROOT", (folder + "/sys").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("LANG", "en_US.UTF-8", 1);
    unsetenv("LC_ALL");
}
