#include "protocol/NcfPorts.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/UnicodeText.h"
#include "ports/SerialPresence.h"
#include "ports/UsbPrinterWalk.h"
#include "protocol/NCFLib.h"
#include "protocol/NcfTrace.h"

namespace {

constexpr int kHighestListedCom = 255;

std::vector<NCF_PORT_ENTRY>& PortList()
{
    static std::vector<NCF_PORT_ENTRY> list;
    return list;
}

// Copies a text into a fixed wide field; false when it does not fit with its
// terminator (a cut device path would name another file).
bool CopyField(const std::string& text, wchar_t* field, size_t capacity)
{
    const std::wstring wide = kestrone::WideFromUtf8(text);
    if (wide.size() >= capacity)
        return false;
    wmemset(field, L'\0', capacity);
    wmemcpy(field, wide.data(), wide.size());
    return true;
}

void AddEntry(const std::string& name, const std::string& path)
{
    NCF_PORT_ENTRY entry;
    if (CopyField(name, entry.szName, NCF_PORT_NAME_LENGTH) && CopyField(path, entry.szPath, NCF_PORT_PATH_LENGTH))
        PortList().push_back(entry);
}

int ListUsb()
{
    std::vector<ports::UsbPrinterInterface> interfaces;
    if (ports::WalkUsbPrinterInterfaces(interfaces) == ports::WalkResult::Failed)
        return NCF_ERR_OTHER;
    for (size_t i = 0; i < interfaces.size(); ++i)
        if (ports::IsUsableInterface(interfaces[i]))
            AddEntry("USB" + std::to_string(i), interfaces[i].node);
    return int(PortList().size());
}

int ListCom()
{
    for (int n = 1; n <= kHighestListedCom; ++n) {
        const std::string name = "COM" + std::to_string(n);
        if (ports::IsSerialPortName(name))
            AddEntry(name, name);
    }
    return int(PortList().size());
}

}  // namespace

int NCFListPort(const char* kind)
{
    ncf::TraceName("NCFListPort");
    const bool usb = kind && strncmp(kind, "USB", 3) == 0;
    const bool com = kind && strncmp(kind, "COM", 3) == 0;
    if (!usb && !com)
        return NCF_ERR_INVALID;  // the last listing stays
    PortList().clear();
    return usb ? ListUsb() : ListCom();
}

int NCFGetPortEntry(int index, wchar_t* name, wchar_t* path)
{
    ncf::TraceName("NCFGetPortEntry");
    const std::vector<NCF_PORT_ENTRY>& list = PortList();
    if (index < 0 || size_t(index) >= list.size())
        return NCF_ERR_PORT_INDEX;
    if (!name || !path)
        return NCF_ERR_INVALID;
    wmemcpy(name, list[size_t(index)].szName, NCF_PORT_NAME_LENGTH);
    wmemcpy(path, list[size_t(index)].szPath, NCF_PORT_PATH_LENGTH);
    return NCF_OK;
}
