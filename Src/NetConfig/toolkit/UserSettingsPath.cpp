#include "toolkit/UserSettingsPath.h"

#include "platform/ProfileFile.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

namespace fs = std::filesystem;

namespace {

bool Fits(const std::string& path) { return kestrone::Utf16Length(path) < kSettingsPathCapacity; }

std::optional<std::string> ConfigFolder()
{
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the base directory rules say.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return std::string(config);
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.config";
    if (const passwd* user = getpwuid(getuid()); user && user->pw_dir && *user->pw_dir)
        return std::string(user->pw_dir) + "/.config";
    return std::nullopt;
}

// The folder exists afterwards. Something else of that name is a failure, not a folder.
// `created` replaces the umask's permissions of a folder made here.
bool MakeFolder(const std::string& folder, std::optional<fs::perms> created = std::nullopt)
{
    std::error_code error;
    if (fs::create_directories(folder, error) && created)
        fs::permissions(folder, *created, error);
    return fs::is_directory(folder, error);
}

// The file in the configuration folder; `formed` is what it would be, also when it cannot be
// used, for the message that says where the settings were looked for.
std::optional<std::string> ConfigFilePath(const std::string& executablePath, std::string& formed)
{
    const std::string baseName = fs::path(executablePath).stem().string();
    if (baseName.empty())
        return std::nullopt;
    std::optional<std::string> folder = ConfigFolder();
    if (!folder)
        return std::nullopt;
    formed = *folder + "/NORVA/Kestrone V3/" + baseName + ".ini";
    // A configuration folder that has to be made is the user's own, as the base directory
    // rules ask.
    if (!Fits(*folder) || !MakeFolder(*folder, fs::perms::owner_all))
        return std::nullopt;
    for (const char* step : {"/NORVA", "/Kestrone V3"}) {
        *folder += step;
        if (!Fits(*folder) || !MakeFolder(*folder))
            return std::nullopt;
    }
    if (!Fits(formed))
        return std::nullopt;
    return formed;
}

// A build tree or an unpacked copy has its language folders beside the program; an installed
// one has them under ../share.
bool IsUnpackedCopy(const fs::path& folder)
{
    std::error_code error;
    return fs::is_directory(folder / "Resources", error);
}

// The running user's own folder, which that user may write.
bool IsOwnWritableFolder(const fs::path& folder)
{
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           ::faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) == 0;
}

std::optional<std::string> BesideExecutable(const std::string& executablePath, std::vector<std::string>& tried)
{
    if (executablePath.empty() || !fs::path(executablePath).has_filename())
        return std::nullopt;
    const fs::path folder = fs::path(executablePath).parent_path();
    if (!IsUnpackedCopy(folder))
        return std::nullopt;
    std::string file = fs::path(executablePath).replace_extension(".ini").string();
    if (!Fits(file) || !IsOwnWritableFolder(folder)) {
        tried.push_back(std::move(file));
        return std::nullopt;
    }
    return file;
}

}  // namespace

std::string RunningExecutablePath()
{
    std::error_code error;
    std::string exe = fs::read_symlink("/proc/self/exe", error).string();
    if (error)
        return {};
    // A program replaced on disk while it runs still has its settings under its own name.
    constexpr std::string_view kDeleted = " (deleted)";
    if (exe.ends_with(kDeleted))
        exe.resize(exe.size() - kDeleted.size());
    return exe;
}

SettingsFileLocation LocateSettingsFile(const std::string& executablePath)
{
    SettingsFileLocation location;
    std::string formed;
    std::optional<std::string> file = ConfigFilePath(executablePath, formed);
    if (!file) {
        if (!formed.empty())
            location.tried.push_back(formed);
        file = BesideExecutable(executablePath, location.tried);
    }
    if (file) {
        location.path = std::move(*file);
        location.tried.clear();
    }
    return location;
}

bool FindSettingsFilePath(const std::string& executablePath, std::string& path)
{
    SettingsFileLocation location = LocateSettingsFile(executablePath);
    if (location.path.empty())
        return false;
    path = std::move(location.path);
    return true;
}
