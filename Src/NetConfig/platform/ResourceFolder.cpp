/*
 * Derives two candidate folders from the executable's own location and returns the first that is a
 * directory. An empty string stands for failure at each step and passes through to the caller.
 */
#include "platform/ResourceFolder.h"

#include <filesystem>
#include <system_error>

namespace platform {

namespace fs = std::filesystem;

std::string ExecutableFolder()
{
    std::error_code error;
    const fs::path exe = fs::read_symlink("/proc/self/exe", error);
    if (error || !exe.has_parent_path())
        return {};
    return exe.parent_path().string();
}

std::vector<std::string> ResourcesFolderCandidates(const std::string& exeFolder)
{
    if (exeFolder.empty())
        return {};
    const fs::path base(exeFolder);
    // For /usr/bin this gives /usr/bin/Resources, then /usr/share/kestrone/Resources. The ".." is
    // resolved by text alone, without looking at symbolic links.
    return {(base / "Resources").lexically_normal().string(),
            (base / ".." / "share" / "kestrone" / "Resources").lexically_normal().string()};
}

std::string FindResourcesFolder(const std::string& exeFolder)
{
    for (const std::string& candidate : ResourcesFolderCandidates(exeFolder)) {
        std::error_code error;
        if (fs::is_directory(candidate, error))
            return candidate;
    }
    return {};
}

std::string FindResourcesFolder() { return FindResourcesFolder(ExecutableFolder()); }

}  // namespace platform
