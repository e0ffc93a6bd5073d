/*
 * Explains why no interface can carry the search, and says nothing as soon as one can.
 * CarriesSearch settles that for the whole list first. Only when it fails throughout does the loop
 * give one finding for each broadcast-capable interface other than loopback, with a command for
 * it; if there is none, a single finding without a command takes their place.
 */
#include "diagnose/Checks.h"
#include "diagnose/ShellQuote.h"

#include <algorithm>

namespace kestrone::diagnose {

std::vector<Finding> CheckInterfaces(const std::vector<NetInterface>& interfaces)
{
    std::vector<Finding> findings;
    if (std::any_of(interfaces.begin(), interfaces.end(), CarriesSearch))
        return findings;
    for (const NetInterface& i : interfaces) {
        if (i.loopback || !i.broadcasts)
            continue;
        Finding f;
        f.check = "interfaces";
        f.subject = i.name;
        f.facts = {{"interface", i.name}, {"up", i.up ? "yes" : "no"}};
        // Being up here means that only the address is missing, as CarriesSearch tests nothing
        // else that is still open; so two cases are enough.
        if (!i.up) {
            f.cause = "no interface can carry the search: " + i.name + " is down";
            f.fix = ShellCommand({"ip", "link", "set", "dev", i.name, "up"});
        } else {
            // Only the user knows the address of the boards' network: the command says where it goes.
            f.cause = "no interface can carry the search: " + i.name + " is up but has no IPv4 address";
            f.fix = "ip address add ADDRESS/PREFIX dev " + ShellWord(i.name);
        }
        findings.push_back(std::move(f));
    }
    if (findings.empty())
        findings.push_back({"interfaces",
                            "",
                            "no interface other than loopback can broadcast: this machine has "
                            "no network to search",
                            "",
                            {}});
    return findings;
}

}  // namespace kestrone::diagnose
