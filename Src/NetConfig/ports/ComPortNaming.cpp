#include "ComPortNaming.h"

#include "DosDevices.h"

namespace ports {
namespace {

ComPortTextSource g_textSource;

std::optional<std::string> EntryFor(int id, int n)
{
    if (!g_textSource)
        return std::nullopt;
    return FillNumber(g_textSource(id).value_or(std::string()), n);
}

// The target a COM name is opened through: the first that is not empty and not a
// spooler pipe, or "" when there is none.
std::string UsableTarget(std::string_view name)
{
    for (const std::string& target : QueryDosDeviceTargets(name))
        if (!target.empty() && !IsSpoolerPipe(target))
            return target;
    return {};
}

}  // namespace

void SetComPortTextSource(ComPortTextSource source) { g_textSource = std::move(source); }

bool HasComPortTextSource() { return bool(g_textSource); }

std::string FillNumber(std::string_view format, int n)
{
    std::string out;
    bool filled = false;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            if (format[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (format[i + 1] == 'd' && !filled) {
                out += std::to_string(n);
                filled = true;
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

}  // namespace ports

bool IsComPortPresent(int n)
{
    const std::optional<std::string> name = ports::EntryFor(ports::kComNameEntry, n);
    if (!name)
        return false;
    return ports::IsSerialNode(ports::UsableTarget(*name));
}

int FindFirstComPort()
{
    for (int n = 1; n <= 256; ++n)
        if (IsComPortPresent(n))
            return n;
    return -1;
}

void MakeComPortPath(int n, std::string* name, std::string* path)
{
    const std::optional<std::string> comName = ports::EntryFor(ports::kComNameEntry, n);
    if (!comName)
        return;
    std::string openPath = ports::DosDevicePath(*comName);

    // An alias that is the name itself would replace the name's own definition.
    const std::string alias = *ports::EntryFor(ports::kComAliasEntry, n);
    if (!ports::SameDosDeviceName(alias, *comName)) {
        ports::RemoveDosDevice(alias);
        if (const std::string target = ports::UsableTarget(*comName); !target.empty())
            if (ports::DefineDosDevice(alias, target))
                openPath = ports::DosDevicePath(alias);
    }
    if (name)
        *name = *comName;
    if (path)
        *path = std::move(openPath);
}
