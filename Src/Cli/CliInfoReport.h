// What `kestrone info` learns about one device, section by section, and how it is shown.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "protocol/NCFLib.h"

namespace cli {

struct InfoReport {
    std::string target;
    NCF_NIC_INFO nic{};
    std::optional<NCF_TCPIP_SETTINGS> tcpip;
    std::optional<NCF_WIRELESS_SETTINGS> wireless;
    std::optional<NCF_WIFI_STATUS> link;
    std::optional<NCF_IFB_STATUS> board;
    std::optional<std::string> location;
    std::optional<std::string> admin;
    std::vector<std::string> failures;  // "section: reason (error N)"
    bool timedOut = false;              // a section timed out; the ones after it were not asked
    std::vector<std::string> skipped;   // the sections not asked, in order
};

void PrintReport(std::ostream& out, const InfoReport& report);
void PrintReportJson(std::ostream& out, const InfoReport& report);

}  // namespace cli
