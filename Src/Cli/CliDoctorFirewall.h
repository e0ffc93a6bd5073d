// The firewall check of kestrone doctor: the host-firewall probe's answer as a finding that
// names what drops the boards' answers and the command that lets them in.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "diagnose/Finding.h"
#include "diagnose/HostFirewall.h"

namespace cli {

struct FirewallCheck {
    std::vector<kestrone::diagnose::Finding> findings;
    std::string summary;  // what the probes found, one line
};

// firewalld and ufw govern the host's network namespace; inside another one (a lab, a
// container of its own) only that namespace's nftables ruleset applies. `inInitialNamespace`
// nullopt (cannot be told) counts as the host's.
FirewallCheck CheckFirewall(std::optional<bool> inInitialNamespace);

// The finding for a probe's answer; nullopt when it warns of nothing.
std::optional<kestrone::diagnose::Finding> FirewallFinding(const kestrone::HostFirewallResult& result);

}  // namespace cli
