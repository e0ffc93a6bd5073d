#include "CliInfo.h"

#include <iostream>

#include "CliInfoReport.h"
#include "CliOptions.h"
#include "CliTarget.h"
#include "NCFLib.h"

namespace cli {
namespace {

// Runs one query of the report; a failure is noted and the other sections go on.
template <typename Call>
void Section(InfoReport& report, const char* name, Call call)
{
    const int rc = call();
    if (rc != NCF_OK)
        report.failures.push_back(std::string(name) + ": " + NCFErrorText(rc) + " (error " + std::to_string(rc) + ")");
}

int Gather(const DeviceTarget& t, InfoReport& report)
{
    const uint8_t* mac = t.byMac ? t.mac : nullptr;
    const int rc = mac ? NCFGetNICInfoByMAC(mac, t.address, &report.nic) : NCFGetNICInfo(t.address, &report.nic);
    if (rc != NCF_OK)
        return rc;
    // Everything after the identity goes to the device that answered.
    const uint32_t address = mac ? t.address : report.nic.dwIPAddress;

    NCF_TCPIP_SETTINGS tcpip{};
    NCF_WIRELESS_SETTINGS wireless{};
    NCF_WIRELESS_SETTINGS* w = report.nic.bWireless ? &wireless : nullptr;
    Section(report, "settings", [&] {
        const int r = mac ? NCFGetSettingsByMAC(mac, address, &tcpip, w) : NCFGetSettingsByIP(address, &tcpip, w);
        if (r == NCF_OK) {
            report.tcpip = tcpip;
            if (w)
                report.wireless = wireless;
        }
        return r;
    });
    if (report.nic.bWireless)
        Section(report, "link status", [&] {
            NCF_WIFI_STATUS link{};
            const int r = mac ? NCFGetWiFiStatusByMAC(mac, address, &link) : NCFGetWiFiStatus(address, &link);
            if (r == NCF_OK)
                report.link = link;
            return r;
        });
    if (!mac) {
        // The board status and the texts are asked by address only.
        Section(report, "board status", [&] {
            NCF_IFB_STATUS board{};
            const int r = NCFGetIFBStatusByIP(address, &board);
            if (r == NCF_OK)
                report.board = board;
            return r;
        });
        char text[NCF_TEXT_FIELD];
        Section(report, "location", [&] {
            const int r = NCFGetLocation(address, text);
            if (r == NCF_OK)
                report.location = text;
            return r;
        });
        Section(report, "administrator", [&] {
            const int r = NCFGetAdmin(address, text);
            if (r == NCF_OK)
                report.admin = text;
            return r;
        });
    }
    return NCF_OK;
}

}  // namespace

int RunInfo(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    std::vector<std::string> args = arguments;
    CommonOptions options;
    DeviceTarget target;
    std::string error;
    if (!ParseTarget(args, options, target, error)) {
        err << "kestrone info: " << error << '\n';
        return 2;
    }
    ApplyLibraryOptions(options);

    InfoReport report;
    report.target = target.text;
    if (const int rc = Gather(target, report); rc != NCF_OK) {
        err << "kestrone info: " << target.text << ": " << NCFErrorText(rc) << " (error " << rc << ")\n";
        return 1;
    }
    if (options.json)
        PrintReportJson(out, report);
    else
        PrintReport(out, report);
    for (const auto& failure : report.failures)
        err << "kestrone info: " << target.text << ": " << failure << '\n';
    return report.failures.empty() ? 0 : 1;
}

}  // namespace cli
