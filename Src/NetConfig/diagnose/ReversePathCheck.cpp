#include "diagnose/Checks.h"
#include "diagnose/ShellQuote.h"

#include <linux/rtnetlink.h>

#include <algorithm>
#include <fstream>

namespace kestrone::diagnose {

namespace {

constexpr int kStrict = 1;
constexpr int kLoose = 2;
constexpr size_t kRoutesNamed = 4;

// The value of one rp_filter file (0, 1 or 2); -1 when it cannot be read.
int ReadMode(const std::string& confRoot, const std::string& name)
{
    std::ifstream file(confRoot + "/" + name + "/rp_filter");
    int value = -1;
    if (!(file >> value) || value < 0 || value > 2)
        return -1;
    return value;
}

// sysctl writes a dot inside an interface name (eth0.100) as a slash.
std::string SysctlKey(const std::string& name)
{
    std::string key = name;
    std::replace(key.begin(), key.end(), '.', '/');
    return "net.ipv4.conf." + key + ".rp_filter=";
}

std::string NameOf(const std::vector<NetInterface>& interfaces, unsigned index)
{
    for (const NetInterface& i : interfaces)
        if (i.index == index)
            return i.name;
    return "interface " + std::to_string(index);
}

// Turning the filter off for one interface: "all" goes to 0, and every other interface and
// "default" that took its mode from "all" keep that mode on their own.
std::string OffCommand(const std::vector<NetInterface>& interfaces, const std::string& name, int all,
                       const std::string& confRoot)
{
    std::vector<std::string> words = {"sysctl", "-w"};
    if (all > 0) {
        words.push_back(SysctlKey("all") + "0");
        std::vector<std::string> others = {"default"};
        for (const NetInterface& i : interfaces)
            if (i.name != name && !i.loopback)  // loopback is never filtered
                others.push_back(i.name);
        for (const std::string& other : others) {
            const int own = ReadMode(confRoot, other);
            if (own >= 0 && own < all)
                words.push_back(SysctlKey(other) + std::to_string(all));
        }
    }
    words.push_back(SysctlKey(name) + "0");
    return ShellCommand(words);
}

}  // namespace

std::vector<Finding> CheckReversePath(const std::vector<NetInterface>& interfaces, const std::vector<Route>& routes,
                                      const std::string& confRoot)
{
    std::vector<Finding> findings;
    const int all = ReadMode(confRoot, "all");
    const bool defaultRoute = std::any_of(routes.begin(), routes.end(), [](const Route& r) {
        return r.prefix == 0 && r.type == RTN_UNICAST && !r.interfaces.empty();
    });
    for (const NetInterface& i : interfaces) {
        if (!CarriesSearch(i))
            continue;
        const int own = ReadMode(confRoot, i.name);
        if (all < 0 || own < 0)
            continue;  // not readable: nothing can be said
        const int mode = std::max(all, own);
        if (mode == 0)
            continue;
        // The senders whose answers this mode drops on this interface.
        std::vector<std::string> elsewhere;
        if (mode == kStrict)
            for (const Route& r : routes) {
                if (r.type != RTN_UNICAST || r.interfaces.empty() ||
                    std::find(r.interfaces.begin(), r.interfaces.end(), i.index) != r.interfaces.end())
                    continue;
                elsewhere.push_back((r.prefix ? PrefixText(r.destination, r.prefix) : "default") + " by " +
                                    NameOf(interfaces, r.interfaces.front()));
            }
        if (elsewhere.empty() && defaultRoute)
            continue;

        std::string drops;
        if (!elsewhere.empty()) {
            drops = "from an address routed by another interface (";
            for (size_t n = 0; n < elsewhere.size() && n < kRoutesNamed; ++n)
                drops += (n ? ", " : "") + elsewhere[n];
            drops += elsewhere.size() > kRoutesNamed ? ", ...)" : ")";
        }
        if (!defaultRoute)
            drops += std::string(drops.empty() ? "" : " or ") + "from an address no route leads back to (there is "
                                                                "no default route)";
        const std::string modeText = mode == kStrict ? "strict" : "loose";
        Finding f;
        f.check = "rp-filter";
        f.subject = i.name;
        f.cause = "reverse-path filtering is " + modeText + " on " + i.name + " (rp_filter all " + std::to_string(all) +
                  ", " + i.name + " " + std::to_string(own) + "): answers reaching " + i.name + " " + drops +
                  " are dropped, such as those of a board at a factory address of another subnet";
        // Loose mode lets in every sender that some route leads back to; without a default
        // route only switching the filter off lets in the others.
        f.fix = defaultRoute ? ShellCommand({"sysctl", "-w", SysctlKey(i.name) + std::to_string(kLoose)})
                             : OffCommand(interfaces, i.name, all, confRoot);
        f.facts = {{"interface", i.name},
                   {"mode", modeText},
                   {"all", std::to_string(all)},
                   {"own", std::to_string(own)},
                   {"default_route", defaultRoute ? "yes" : "no"}};
        findings.push_back(std::move(f));
    }
    return findings;
}

}  // namespace kestrone::diagnose
