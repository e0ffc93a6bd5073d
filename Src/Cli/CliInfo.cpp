#include "Cli/CliInfo.h"

#include <iostream>

#include "Cli/CliInfoReport.h"
#include "Cli/CliOptions.h"
#include "Cli/CliTarget.h"
#include "model/NCFFunc.h"
#include "protocol/NCFLib.h"

namespace cli {
namespace {

// Runs one query of the report; a failure is noted and the other sections go on. After a
// section timed out the device is taken as not answering usefully (a device that sends only
// junk costs the full wait every time): the sections after it are skipped and named.
template <typename Call>
void Section(InfoReport& report, const char* name, Call call)
{
    if (report.timedOut) {
        report.skipped.push_back(name);
        return;
    }
    const int rc = call();
    if (rc == NCF_ERR_TIMEOUT)
        report.timedOut = true;
    if (rc != NCF_OK)
        report.failures.push_back(std::string(name) + ": " + NCFErrorText(rc) + " (error " + std::to_string(rc) + ")");
}

// Every query goes through the protocol adapter, as in the windows: over the port when
// there is one, otherwise by MAC or by IP.
int Gather(const DeviceTarget& t, CPortSupport* port, InfoReport& report)
{
    CNCFFunc ncf;
    const uint8_t* mac = t.byMac ? t.mac : nullptr;
    int rc;
    if (port)
        rc = ncf.GetNICInfoByHndl(port, &report.nic);
    else
        rc = mac ? ncf.GetNICInfoByMAC(mac, t.address, &report.nic) : ncf.GetNICInfo(t.address, &report.nic);
    if (rc != NCF_OK)
        return rc;
    // By IP everything after the identity goes to the device that answered.
    const uint32_t address = mac ? t.address : report.nic.dwIPAddress;

    NCF_TCPIP_SETTINGS tcpip{};
    NCF_WIRELESS_SETTINGS wireless{};
    NCF_WIRELESS_SETTINGS* w = report.nic.bWireless ? &wireless : nullptr;
    Section(report, "settings", [&] {
        const int r = port ? ncf.GetSettingsByHndl(port, &tcpip, w) : ncf.GetSettings(mac, address, &tcpip, w);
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
            const int r = port ? ncf.GetWiFiStatusByHndl(port, &link) : ncf.GetWiFiStatus(mac, address, &link);
            if (r == NCF_OK)
                report.link = link;
            return r;
        });
    if (mac)
        return NCF_OK;  // the board status and the texts are asked by address or port only

    Section(report, "board status", [&] {
        NCF_IFB_STATUS board{};
        const int r = port ? ncf.GetIFBStatusByHndl(port, &board) : ncf.GetIFBStatusByIP(address, &board);
        if (r == NCF_OK)
            report.board = board;
        return r;
    });
    std::string text;
    Section(report, "location", [&] {
        const int r = port ? ncf.GetLocationByHndl(port, text) : ncf.GetLocation(address, text);
        if (r == NCF_OK)
            report.location = text;
        return r;
    });
    Section(report, "administrator", [&] {
        const int r = port ? ncf.GetAdminByHndl(port, text) : ncf.GetAdmin(address, text);
        if (r == NCF_OK)
            report.admin = text;
        return r;
    });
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

    std::unique_ptr<CPortSupport> port;
    if (target.port.kind != PortTarget::Kind::None) {
        port = OpenPortTarget(target.port, error);
        if (!port) {
            err << "kestrone info: " << target.text << ": " << error << '\n';
            return 1;
        }
    }
    InfoReport report;
    report.target = target.text;
    if (const int rc = Gather(target, port.get(), report); rc != NCF_OK) {
        err << "kestrone info: " << target.text << ": " << NCFErrorText(rc) << " (error " << rc << ")\n";
        return 1;
    }
    if (options.json)
        PrintReportJson(out, report);
    else
        PrintReport(out, report);
    for (const auto& failure : report.failures)
        err << "kestrone info: " << target.text << ": " << failure << '\n';
    if (!report.skipped.empty()) {
        err << "kestrone info: " << target.text << ": skipped after the time-out:";
        for (size_t i = 0; i < report.skipped.size(); ++i)
            err << (i ? ", " : " ") << report.skipped[i];
        err << '\n';
    }
    return report.failures.empty() ? 0 : 1;
}

}  // namespace cli
