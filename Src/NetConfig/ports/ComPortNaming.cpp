#include "ports/ComPortNaming.h"

#include "ports/DosDevices.h"
#include "ports/SerialPresence.h"

namespace ports {
namespace {

ComPortTextSource g_textSource;

std::optional<std::string> EntryFor(int id, int n)
{
    if (!g_textSource)
        return std::nullopt;
    return FillNumber(g_textSource(id).value_or(std::string()), n);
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
    return ports::IsSerialPortName(*name);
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
        if (const std::string target = ports::UsableDosDeviceTarget(*comName); !target.empty())
            if (ports::DefineDosDevice(alias, target))
                openPath = ports::DosDevicePath(alias);
    }
    if (name)
        *name = *comName;
    if (path)
        *path = std::move(openPath);
}
