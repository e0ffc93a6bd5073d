#include "ports/DosDevices.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "ports/PortRoots.h"

namespace ports {
namespace {

// Only A-Z change, whatever the locale, so one name leads to the same link file in every
// environment.
std::string LowerAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

std::string LinkPath(std::string_view name) { return DosDeviceFolder() + "/" + LowerAscii(name); }

// lstat looks at the link itself, so a link whose target is gone still counts and can be replaced
// or removed.
bool IsLink(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

std::string ReadLink(const std::string& path)
{
    char target[4096];
    const ssize_t n = readlink(path.c_str(), target, sizeof target);
    // A completely filled buffer may mean a cut target, so it is treated as unreadable rather than
    // returned as a different path.
    if (n <= 0 || size_t(n) >= sizeof target)
        return {};
    std::string text(target, size_t(n));
    return text[0] == '/' ? text : DosDeviceFolder() + "/" + text;
}

bool MakeFolder(const std::string& folder)
{
    // Every missing level, private to the user, as the config folder is.
    for (size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
        const std::string level = folder.substr(0, at);
        if (mkdir(level.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
        if (at == std::string::npos)
            break;
    }
    // EEXIST is also what mkdir reports for an ordinary file, so the last level is checked to be a
    // folder.
    struct stat info {};
    return stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

bool IsDosDeviceName(std::string_view name)
{
    // The explicit length 2 keeps the zero character in the search set; inside a name it would end
    // the path early at the system calls. A slash would lead out of the folder.
    return !name.empty() && name.size() < 256 && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

bool SameDosDeviceName(std::string_view a, std::string_view b) { return LowerAscii(a) == LowerAscii(b); }

std::string DefaultComNode(std::string_view name)
{
    const std::string lower = LowerAscii(name);
    // A leading zero is refused, so "COM03" is not a second spelling of COM3.
    if (lower.size() < 4 || lower.compare(0, 3, "com") != 0 || lower[3] == '0')
        return {};
    int n = 0;
    const char* end = lower.data() + lower.size();
    const auto [at, error] = std::from_chars(lower.data() + 3, end, n);
    if (error != std::errc() || at != end || n < 1 || n > 96)
        return {};
    static constexpr const char* kFamilies[] = {"ttyS", "ttyUSB", "ttyACM"};
    // COM33 gives 32 / 32 = 1 and 32 % 32 = 0, hence ttyUSB0; COM96 gives 2 and 31, hence
    // ttyACM31.
    return DeviceRoot() + "/" + kFamilies[(n - 1) / 32] + std::to_string((n - 1) % 32);
}

std::vector<std::string> QueryDosDeviceTargets(std::string_view name)
{
    std::vector<std::string> targets;
    if (!IsDosDeviceName(name))
        return targets;
    const std::string link = LinkPath(name);
    if (IsLink(link))
        targets.push_back(ReadLink(link));
    if (std::string node = DefaultComNode(name); !node.empty())
        targets.push_back(std::move(node));
    return targets;
}

std::string DosDevicePath(std::string_view name)
{
    if (!IsDosDeviceName(name))
        return {};
    const std::string link = LinkPath(name);
    if (IsLink(link))
        return link;
    std::string node = DefaultComNode(name);
    return node.empty() ? link : node;
}

bool IsSpoolerPipe(const std::string& target)
{
    struct stat info {};
    // stat follows links, so a link to a pipe counts as one. A target that does not exist gives
    // false and therefore still passes as usable in UsableDosDeviceTarget.
    return stat(target.c_str(), &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode));
}

std::string UsableDosDeviceTarget(std::string_view name)
{
    for (const std::string& target : QueryDosDeviceTargets(name))
        if (!target.empty() && !IsSpoolerPipe(target))
            return target;
    return {};
}

void RemoveDosDevice(std::string_view name)
{
    if (!IsDosDeviceName(name))
        return;
    const std::string link = LinkPath(name);
    if (IsLink(link))
        unlink(link.c_str());
}

bool DefineDosDevice(std::string_view name, const std::string& target)
{
    if (!IsDosDeviceName(name) || target.empty() || !MakeFolder(DosDeviceFolder()))
        return false;
    const std::string link = LinkPath(name);
    if (IsLink(link) && unlink(link.c_str()) != 0)
        return false;
    // symlink does not overwrite: if something other than a link has this name, it stays and the
    // result is false. The target need not exist.
    return symlink(target.c_str(), link.c_str()) == 0;
}

}  // namespace ports
