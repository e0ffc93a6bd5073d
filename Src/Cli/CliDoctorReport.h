// What kestrone doctor found, as one line per finding for people, or as JSON.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "diagnose/Finding.h"
#include "diagnose/NetInterfaces.h"

namespace cli {

struct DoctorReport {
    std::vector<kestrone::diagnose::NetInterface> interfaces;
    std::vector<kestrone::diagnose::Finding> findings;
    std::string firewall;             // the firewall probes' summary
    std::vector<std::string> unread;  // what could not be read ("routes: Permission denied")
};

// "CHECK: CAUSE (SHOW shows it); fix: COMMAND" per finding, or one line that nothing is wrong.
// Texts from the system in the cause are made safe for a terminal; the commands are printed as
// quoted, ready to paste.
void PrintDoctorText(const DoctorReport& report, std::ostream& out);

// {"findings": [...], "interfaces": [...], "firewall": "...", "unread": [...]}, valid UTF-8.
void PrintDoctorJson(const DoctorReport& report, std::ostream& out);

}  // namespace cli
