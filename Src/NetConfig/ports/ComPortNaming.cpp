#include "ports/ComPortNaming.h"

#include "ports/DosDevices.h"
#include "ports/SerialPresence.h"

namespace ports {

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
            // With n = 7, "%d-%d" gives "7-%d" and "%%d" gives "%d".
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

bool IsComPortPresent(int n, const ports::ComPortNames& names)
{
    if (!names.comName)
        return false;
    return ports::IsSerialPortName(ports::FillNumber(*names.comName, n));
}

int FindFirstComPort(const ports::ComPortNames& names)
{
    for (int n = 1; n <= 256; ++n)
        if (IsComPortPresent(n, names))
            return n;
    return -1;
}

void MakeComPortPath(int n, const ports::ComPortNames& names, std::string* name, std::string* path)
{
    if (!names.comName)
        return;
    std::string comName = ports::FillNumber(*names.comName, n);
    std::string openPath = ports::DosDevicePath(comName);

    // An alias that is the name itself would replace the name's own definition.
    const std::string alias = ports::FillNumber(names.aliasName.value_or(std::string()), n);
    if (!ports::SameDosDeviceName(alias, comName)) {
        ports::RemoveDosDevice(alias);
        if (const std::string target = ports::UsableDosDeviceTarget(comName); !target.empty())
            if (ports::DefineDosDevice(alias, target))
                openPath = ports::DosDevicePath(alias);
    }
    if (name)
        *name = std::move(comName);
    if (path)
        *path = std::move(openPath);
}
