#include "CliInfo.h"

#include <iomanip>
#include <iostream>

#include "CliOptions.h"
#include "JsonWriter.h"
#include "NCFLib.h"

namespace cli {
namespace {

void Row(std::ostream& out, const char* label, const std::string& value)
{
    out << std::left << std::setw(20) << (std::string(label) + ":") << value << '\n';
}

JsonObject IdentityJson(const NCF_NIC_INFO& nic)
{
    JsonObject o;
    o.Add("address", AddressText(nic.dwIPAddress))
        .Add("model", nic.szModelName)
        .Add("mac", MacDigits(nic.abMACAddress))
        .Add("hardwareVersion", VersionText(nic.wHardwareVersion))
        .Add("softwareVersion", VersionText(nic.wSoftwareVersion))
        .Add("wireless", nic.bWireless != 0);
    return o;
}

void PrintIdentity(std::ostream& out, const NCF_NIC_INFO& nic)
{
    Row(out, "Address", AddressText(nic.dwIPAddress));
    Row(out, "Model name", nic.szModelName);
    Row(out, "MAC address", MacText(nic.abMACAddress));
    Row(out, "Hardware version", VersionText(nic.wHardwareVersion));
    Row(out, "Software version", VersionText(nic.wSoftwareVersion));
    Row(out, "Wireless", nic.bWireless ? "yes" : "no");
}

}  // namespace

int RunInfo(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    CommonOptions options;
    std::string error;
    if (!ParseCommonOptions(args, options, error)) {
        err << "kestrone info: " << error << '\n';
        return 2;
    }
    if (options.positional.size() != 1) {
        err << "kestrone info: give one device address, e.g. kestrone info 192.168.0.10\n";
        return 2;
    }
    const std::string& target = options.positional[0];
    const auto address = ParseAddress(target);
    if (!address || *address == 0xFFFFFFFFu || *address == 0) {
        err << "kestrone info: \"" << target << "\" is not a device address\n";
        return 2;
    }
    ApplyLibraryOptions(options);

    NCF_NIC_INFO nic{};
    const int rc = NCFGetNICInfo(*address, &nic);
    if (rc != NCF_OK) {
        err << "kestrone info: " << target << ": " << NCFErrorText(rc) << " (error " << rc << ")\n";
        return 1;
    }
    if (options.json)
        out << IdentityJson(nic).Text() << '\n';
    else
        PrintIdentity(out, nic);
    return 0;
}

}  // namespace cli
