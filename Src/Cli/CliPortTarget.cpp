#include "Cli/CliPortTarget.h"

#include <QString>

#include "Cli/CliOptions.h"
#include "Cli/CliStrings.h"
#include "model/NCFFunc.h"
#include "ports/CComPortSupport.h"
#include "ports/CPHFunc.h"
#include "ports/CUSBPortSupport.h"
#include "toolkit/ComPortTexts.h"

namespace cli {
namespace {

// The position in each of these three tables is the index stored in COM_SETTINGS, so reordering or
// inserting entries changes what a word selects: "19200" is stored as 2.
constexpr int kBaudRates[] = {9600, 14400, 19200, 38400, 57600, 115200};
const char* const kParities[] = {"none", "odd", "even"};
const char* const kFlows[] = {"none", "rts-cts", "dtr-dsr", "xon-xoff"};

// Finds `name` in a list of words and gives its index, or -1.
template <size_t N>
int IndexOf(const char* const (&words)[N], const std::string& name)
{
    for (size_t i = 0; i < N; ++i)
        if (name == words[i])
            return int(i);
    return -1;
}

// An option that is absent, or given as an empty string, keeps the value already in `com`. After a
// false return `com` may hold an index of -1 and must not be used to open a port.
bool ParseLineOptions(std::vector<std::string>& args, COM_SETTINGS& com, std::string& error)
{
    std::string baud, parity, flow;
    if (!TakeOptionValue(args, "--baud", baud) || !TakeOptionValue(args, "--parity", parity) ||
        !TakeOptionValue(args, "--flow", flow)) {
        error = "--baud, --parity and --flow need a value";
        return false;
    }
    if (!baud.empty()) {
        com.nBaudIndex = -1;
        for (size_t i = 0; i < std::size(kBaudRates); ++i)
            if (baud == std::to_string(kBaudRates[i]))
                com.nBaudIndex = int(i);
        if (com.nBaudIndex < 0) {
            error = "--baud must be 9600, 14400, 19200, 38400, 57600 or 115200";
            return false;
        }
    }
    // The index is stored and tested in one expression; -1 means the word is not in the table.
    if (!parity.empty() && (com.nParityIndex = IndexOf(kParities, parity)) < 0) {
        error = "--parity must be none, odd or even";
        return false;
    }
    if (!flow.empty() && (com.nFlowIndex = IndexOf(kFlows, flow)) < 0) {
        error = "--flow must be none, rts-cts, dtr-dsr or xon-xoff";
        return false;
    }
    return true;
}

std::unique_ptr<CPortSupport> OpenUsb(const std::string& name, std::string& error)
{
    CNCFFunc ncf;
    const int count = ncf.ListPort("USB");
    for (int i = 0; i < count; ++i) {
        QString entryName, path;
        if (ncf.GetPortEntry(i, entryName, path) == 0 &&
            entryName.compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0) {
            auto port = std::make_unique<CUSBPortSupport>(&g_phFunc);
            if (port->Open(path.toLocal8Bit().constData(), nullptr))
                return port;
            error = "cannot open " + name + " (" + path.toStdString() + ")";
            return nullptr;
        }
    }
    error = "no USB interface named " + name + " (see kestrone ports usb)";
    return nullptr;
}

std::unique_ptr<CPortSupport> OpenCom(const COM_SETTINGS& com, std::string& error)
{
    // Serial port names come from the string table, as in the windows.
    const EnglishStrings strings = LoadEnglishStrings();
    if (!strings.error.empty()) {
        error = strings.error + " (it names the serial ports)";
        return nullptr;
    }
    const ports::ComPortNames comNames = kestrone::ComPortNamesFrom(strings.lookup);
    std::string name, path;
    const bool present = IsComPortPresent(com.nPort, comNames);
    if (present)
        MakeComPortPath(com.nPort, comNames, &name, &path);
    if (!present || path.empty()) {
        error = "serial port " + std::to_string(com.nPort) + " is not present (see kestrone ports com)";
        return nullptr;
    }
    auto port = std::make_unique<CComPortSupport>();
    if (!port->Open(path.c_str(), &com)) {
        error = "cannot open serial port " + name + " (" + path + ")";
        return nullptr;
    }
    return port;
}

}  // namespace

bool ParsePortTarget(const std::string& text, std::vector<std::string>& args, PortTarget& target, std::string& error)
{
    const std::string lower = QString::fromStdString(text.substr(0, 4)).toLower().toStdString();
    if (lower == "usb:") {
        target.kind = PortTarget::Kind::Usb;
        target.usbName = text.substr(4);
        if (target.usbName.empty()) {
            error = "give the USB interface's name, e.g. usb:USB0";
            return false;
        }
        return true;
    }
    if (lower == "com:") {
        target.kind = PortTarget::Kind::Com;
        try {
            size_t used = 0;
            target.com.nPort = std::stoi(text.substr(4), &used);
            if (used != text.size() - 4 || target.com.nPort < 1 || target.com.nPort > 256)
                throw std::out_of_range("port");
        } catch (...) {
            error = "\"" + text + "\": serial ports are com:1 to com:256";
            return false;
        }
        return ParseLineOptions(args, target.com, error);
    }
    return true;
}

std::unique_ptr<CPortSupport> OpenPortTarget(const PortTarget& target, std::string& error)
{
    if (target.kind == PortTarget::Kind::Usb)
        return OpenUsb(target.usbName, error);
    if (target.kind == PortTarget::Kind::Com)
        return OpenCom(target.com, error);
    error = "not a port";
    return nullptr;
}

}  // namespace cli
