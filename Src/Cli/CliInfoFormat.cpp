#include <iomanip>
#include <iostream>

#include "Cli/CliInfoReport.h"
#include "Cli/CliOptions.h"
#include "Cli/JsonWriter.h"
#include "model/DeviceText.h"
#include "platform/TerminalText.h"

namespace cli {
namespace {

// Values may be device texts: they reach the terminal escaped.
void Row(std::ostream& out, const char* label, const std::string& value)
{
    out << "  " << std::left << std::setw(22) << (std::string(label) + ":") << platform::TerminalText(value) << '\n';
}

std::string MethodText(uint16_t method)
{
    static const char* names[] = {"RARP", "BOOTP", "DHCP", "ping", "APIPA"};
    std::string out;
    for (int bit = 0; bit < 5; ++bit)
        if (method & (1 << bit))
            out += (out.empty() ? "" : ", ") + std::string(names[bit]);
    if (out.empty())
        out = "static";
    return out + " (0x" + [&] {
        char b[8];
        snprintf(b, sizeof b, "%04X", method);
        return std::string(b);
    }() + ")";
}

// Gives words for the rows only; the JSON carries the number itself, so a code outside 0 to 4 can
// still be read there.
const char* SecurityText(uint8_t security)
{
    switch (security) {
    case 0: return "none";
    case 1: return "WEP 64-bit";
    case 2: return "WEP 128-bit";
    case 3: return "pre-shared key (WPA)";
    case 4: return "pre-shared key (WPA2)";
    default: return "unknown";
    }
}

// `digits` is a minimum width passed through the asterisk in the format: 0x7FF with 4 digits gives
// "0x07FF". A wider value is not cut, and "0x" with 8 digits fits the buffer.
std::string Hex(uint32_t value, int digits)
{
    char b[16];
    snprintf(b, sizeof b, "0x%0*X", digits, value);
    return b;
}

// Four pairs and three spaces make 11 characters plus the terminator. Both printers use this text,
// so a change of layout also changes the JSON.
std::string StatusBytes(const uint8_t status[4])
{
    char b[16];
    snprintf(b, sizeof b, "%02X %02X %02X %02X", status[0], status[1], status[2], status[3]);
    return b;
}

// A device text of a fixed-size field, never read past the field.
template <size_t N>
std::string Field(const char (&field)[N])
{
    return kestrone::FieldBytes(field, N);
}

// The rate counts half megabits and is still in network order. Reading it byte by byte, high byte
// first, gives the same result on any host: bytes 00 0B are 11, shown as "5.5 Mbit/s", and 00 6C
// are 108, shown as "54 Mbit/s".
std::string RateText(uint16_t networkOrder)
{
    const auto* b = reinterpret_cast<const uint8_t*>(&networkOrder);
    const unsigned halfMbit = unsigned(b[0]) << 8 | b[1];
    return std::to_string(halfMbit / 2) + (halfMbit % 2 ? ".5" : "") + " Mbit/s";
}

}  // namespace

void PrintReport(std::ostream& out, const InfoReport& r)
{
    out << "Identity\n";
    Row(out, "Address", AddressText(r.nic.dwIPAddress));
    Row(out, "Model name", r.nic.szModelName);
    Row(out, "MAC address", MacText(r.nic.abMACAddress));
    Row(out, "Hardware version", VersionText(r.nic.wHardwareVersion));
    Row(out, "Software version", VersionText(r.nic.wSoftwareVersion));
    Row(out, "Wireless", r.nic.bWireless ? "yes" : "no");
    if (r.tcpip) {
        out << "TCP/IP\n";
        Row(out, "Address assignment", MethodText(r.tcpip->wIPMethod));
        Row(out, "IP address", AddressText(r.tcpip->dwIPAddress));
        Row(out, "Subnet mask", AddressText(r.tcpip->dwSubnetMask));
        Row(out, "Default gateway", AddressText(r.tcpip->dwGateway));
        Row(out, "Methods offered", MethodText(r.tcpip->wIPMethodCaps));
    }
    if (r.wireless) {
        const auto& w = *r.wireless;
        out << "Wireless settings\n";
        Row(out, "Register set", w.wWirelessType & 1 ? "A" : w.wWirelessType & 2 ? "B" : "none");
        Row(out, "Mode", w.bCommMode ? "infrastructure" : "ad hoc");
        Row(out, "Network name (SSID)", w.szSSID);
        Row(out, "Channel", std::to_string(w.bChannel));
        Row(out, "Security", SecurityText(w.bSecurity));
        Row(out, "Authentication", w.bAuthentication == 1 ? "shared key" : "open system");
        Row(out, "Key index", std::to_string(w.bKeyIndex));
        Row(out, "Transmission rate", w.bTxRate ? "index " + std::to_string(w.bTxRate) : "automatic");
        Row(out, "RTS threshold", w.bRTSEnable ? std::to_string(w.wRTSThreshold) : "off");
        Row(out, "Fragmentation", w.bFragmentEnable ? std::to_string(w.wFragmentThreshold) : "off");
        Row(out, "Power management", w.bPowerSave ? "on" : "off");
        Row(out, "Roaming", w.bRoamingEnable ? "on, density " + std::to_string(w.bRoamingDensity) : "off");
        Row(out, "Channels allowed", Hex(w.wChannelCaps, 4));
        Row(out, "Rates offered", Hex(w.dwTxRateCaps, 8));
        Row(out, "Security offered",
            Hex(w.wSecurityCapsInfra, 4) + " infrastructure, " + Hex(w.wSecurityCapsAdhoc, 4) + " ad hoc");
    }
    if (r.link) {
        out << "Link status\n";
        Row(out, "Link", std::to_string(r.link->bLinkMode));
        Row(out, "Network name (SSID)", r.link->szSSID);
        Row(out, "Channel", r.link->bChannel == 255 ? "none" : std::to_string(r.link->bChannel));
        Row(out, "Data rate", RateText(r.link->wDataRate));
        Row(out, "Signal / noise", std::to_string(r.link->bSignalLevel) + " / " + std::to_string(r.link->bNoiseLevel));
        Row(out, "Access point", MacText(r.link->abBSSID));
    }
    if (r.board) {
        out << "Interface board\n";
        Row(out, "Board name", r.board->szInterfaceName);
        Row(out, "Status bytes", StatusBytes(r.board->abStatus));
        Row(out, "Printer model", r.board->szPrinterModel);
    }
    if (r.location || r.admin)
        out << "Identity texts\n";
    if (r.location)
        Row(out, "Location", *r.location);
    if (r.admin)
        Row(out, "Administrator", *r.admin);
}

void PrintReportJson(std::ostream& out, const InfoReport& r)
{
    JsonObject o;
    o.Add("address", AddressText(r.nic.dwIPAddress))
        .AddDeviceText("model", Field(r.nic.szModelName))
        .Add("mac", MacDigits(r.nic.abMACAddress))
        .Add("hardwareVersion", VersionText(r.nic.wHardwareVersion))
        .Add("softwareVersion", VersionText(r.nic.wSoftwareVersion))
        .Add("wireless", r.nic.bWireless != 0);
    if (r.tcpip) {
        JsonObject t;
        t.Add("method", int64_t(r.tcpip->wIPMethod))
            .Add("ipAddress", AddressText(r.tcpip->dwIPAddress))
            .Add("subnetMask", AddressText(r.tcpip->dwSubnetMask))
            .Add("gateway", AddressText(r.tcpip->dwGateway))
            .Add("methodCaps", int64_t(r.tcpip->wIPMethodCaps));
        o.Add("tcpip", t);
    }
    if (r.wireless) {
        const auto& w = *r.wireless;
        JsonObject j;
        j.Add("registerSets", int64_t(w.wWirelessType))
            .Add("commMode", int64_t(w.bCommMode))
            .AddDeviceText("ssid", Field(w.szSSID))
            .Add("channel", int64_t(w.bChannel))
            .Add("security", int64_t(w.bSecurity))
            .Add("authentication", int64_t(w.bAuthentication))
            .Add("keyIndex", int64_t(w.bKeyIndex))
            .Add("keyLength", int64_t(w.bKeyLength))
            .Add("txRate", int64_t(w.bTxRate))
            .Add("rtsEnable", w.bRTSEnable != 0)
            .Add("rtsThreshold", int64_t(w.wRTSThreshold))
            .Add("fragmentEnable", w.bFragmentEnable != 0)
            .Add("fragmentThreshold", int64_t(w.wFragmentThreshold))
            .Add("powerSave", w.bPowerSave != 0)
            .Add("roamingEnable", w.bRoamingEnable != 0)
            .Add("roamingDensity", int64_t(w.bRoamingDensity))
            .Add("commModeCaps", int64_t(w.bCommModeCaps))
            .Add("detailCaps", int64_t(w.bDetailCaps))
            .Add("txRateCaps", int64_t(w.dwTxRateCaps))
            .Add("channelCaps", int64_t(w.wChannelCaps))
            .Add("securityCapsInfra", int64_t(w.wSecurityCapsInfra))
            .Add("securityCapsAdhoc", int64_t(w.wSecurityCapsAdhoc));
        o.Add("wirelessSettings", j);
    }
    if (r.link) {
        const auto* rate = reinterpret_cast<const uint8_t*>(&r.link->wDataRate);
        JsonObject l;
        l.Add("linkMode", int64_t(r.link->bLinkMode))
            .AddDeviceText("ssid", Field(r.link->szSSID))
            .Add("channel", int64_t(r.link->bChannel))
            .Add("dataRate", int64_t(rate[0] << 8 | rate[1]))
            .Add("signal", int64_t(r.link->bSignalLevel))
            .Add("noise", int64_t(r.link->bNoiseLevel))
            .Add("bssid", MacDigits(r.link->abBSSID));
        o.Add("link", l);
    }
    if (r.board) {
        JsonObject b;
        b.AddDeviceText("name", Field(r.board->szInterfaceName))
            .Add("status", StatusBytes(r.board->abStatus))
            .AddDeviceText("printerModel", Field(r.board->szPrinterModel));
        o.Add("board", b);
    }
    if (r.location)
        o.AddDeviceText("location", *r.location);
    if (r.admin)
        o.AddDeviceText("admin", *r.admin);
    out << o.Text() << '\n';
}

}  // namespace cli
