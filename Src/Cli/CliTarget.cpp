#include "Cli/CliTarget.h"

#include <cctype>

namespace cli {

// Separators are skipped wherever they stand, so 00:80:92:11:22:33 and 008092112233 give the same
// six bytes. The output array is written only after twelve digits have been counted.
bool ParseMac(const std::string& text, uint8_t mac[6])
{
    std::string digits;
    for (char c : text) {
        if (std::isxdigit(static_cast<unsigned char>(c)))
            digits += c;
        else if (c != ':' && c != '-')
            return false;
    }
    if (digits.size() != 12)
        return false;
    for (int i = 0; i < 6; ++i)
        mac[i] = uint8_t(std::stoul(digits.substr(size_t(i) * 2, 2), nullptr, 16));
    return true;
}

bool ParseTarget(std::vector<std::string>& args, CommonOptions& options, DeviceTarget& target, std::string& error)
{
    std::string mac, via;
    bool hasMac = false, hasVia = false;
    if (!TakeOptionValue(args, "--mac", mac, &hasMac) || !TakeOptionValue(args, "--via", via, &hasVia)) {
        error = "--mac and --via need a value";
        return false;
    }
    // A colon at index 3 marks a port, as in com:3. The loop ends after the first one, also
    // because ParsePortTarget may take words out of the vector being iterated.
    for (const std::string& a : args)
        if (a.size() >= 4 && a[0] != '-' && a[3] == ':') {
            if (!ParsePortTarget(a, args, target.port, error))
                return false;
            break;
        }
    if (!ParseCommonOptions(args, options, error))
        return false;
    if (hasVia && !hasMac) {
        error = "--via needs --mac: give the device's MAC address";
        return false;
    }
    if (hasMac) {
        if (!options.positional.empty()) {
            error = "give either a device address or --mac MAC --via ADDRESS, not both";
            return false;
        }
        if (!ParseMac(mac, target.mac)) {
            error = "\"" + mac + "\" is not a MAC address (twelve hex digits, e.g. 00:80:92:11:22:33)";
            return false;
        }
        // Without --via the limited broadcast is the destination, so all ones is accepted here
        // although a plain device address refuses it below.
        const auto destination = ParseAddress(hasVia ? via : "255.255.255.255");
        if (!destination || *destination == 0) {
            error = "\"" + via + "\" is not a broadcast destination";
            return false;
        }
        target.byMac = true;
        target.address = *destination;
        target.text = MacText(target.mac);
        return true;
    }
    if (options.positional.size() != 1) {
        error = "give one device: an address such as 192.168.0.10, --mac MAC --via ADDRESS, usb:NAME or com:N";
        return false;
    }
    target.text = options.positional[0];
    if (target.port.kind != PortTarget::Kind::None) {
        options.positional.clear();
        return true;
    }
    const auto address = ParseAddress(target.text);
    // All ones addresses every host on the link and zero none, so neither can name one device.
    if (!address || *address == 0xFFFFFFFFu || *address == 0) {
        error = "\"" + target.text + "\" is not a device address";
        return false;
    }
    target.address = *address;
    options.positional.clear();
    return true;
}

}  // namespace cli
