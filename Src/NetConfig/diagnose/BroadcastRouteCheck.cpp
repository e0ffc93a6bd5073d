/*
 * Looks up where the search's broadcasts would go and reports those that would not leave as they
 * should. CheckBroadcastRoutes first asks for the limited broadcast, then for the directed
 * broadcast of each address on an interface that CarriesSearch accepts. The first such interface
 * is also the device named in the fix for the limited broadcast. Routes are only looked up,
 * through the lookup argument; a fix is just the text of a command.
 */
#include "diagnose/Checks.h"
#include "diagnose/ShellQuote.h"

#include <linux/rtnetlink.h>

#include <algorithm>
#include <cstring>

namespace kestrone::diagnose {

namespace {

constexpr uint32_t kLimitedBroadcast = 0xFFFFFFFFu;

// Index 0 means that the answer named no interface; an index that is not in the list, say 7, still
// gives "interface 7".
std::string NameOf(const std::vector<NetInterface>& interfaces, unsigned index)
{
    for (const NetInterface& i : interfaces)
        if (i.index == index)
            return i.name;
    return index ? "interface " + std::to_string(index) : "no interface";
}

bool IsOwnAddress(const std::vector<NetInterface>& interfaces, uint32_t address)
{
    return std::any_of(interfaces.begin(), interfaces.end(), [&](const NetInterface& i) {
        return std::any_of(i.addresses.begin(), i.addresses.end(),
                           [&](const Ipv4Address& a) { return a.address == address; });
    });
}

}  // namespace

std::vector<Finding> CheckBroadcastRoutes(const std::vector<NetInterface>& interfaces,
                                          const RouteLookupFunction& lookup)
{
    std::vector<Finding> findings;
    // May be end(): there is then no device to route through, and the finding below gets a longer
    // cause but no fix.
    const auto carrier = std::find_if(interfaces.begin(), interfaces.end(), CarriesSearch);

    if (const RouteAnswer limited = lookup(kLimitedBroadcast); limited.error) {
        Finding f;
        f.check = "broadcast-route";
        f.subject = "255.255.255.255";
        f.cause = std::string("no route for the limited broadcast 255.255.255.255 (") + std::strerror(limited.error) +
                  "): the search cannot send";
        f.facts = {{"destination", f.subject}, {"error", std::strerror(limited.error)}};
        if (carrier != interfaces.end())
            f.fix = ShellCommand({"ip", "route", "add", "255.255.255.255", "dev", carrier->name});
        else
            f.cause += ", and no interface is up with an IPv4 address to carry it";
        findings.push_back(std::move(f));
    } else if (carrier != interfaces.end() && limited.interface) {
        // A default route through a tunnel (a VPN) takes the limited broadcast away from
        // every wire: a route of its own brings it back to one.
        const auto out = std::find_if(interfaces.begin(), interfaces.end(),
                                      [&](const NetInterface& i) { return i.index == limited.interface; });
        // An outgoing interface that is missing from the list gives no finding, since nothing
        // shows whether it could carry the search.
        if (out != interfaces.end() && !CarriesSearch(*out)) {
            Finding f;
            f.check = "broadcast-route";
            f.subject = "255.255.255.255";
            f.cause = "the limited broadcast 255.255.255.255 leaves by " + out->name +
                      ", which cannot carry it to the boards (a tunnel, or an interface without an address)";
            f.fix = ShellCommand({"ip", "route", "add", "255.255.255.255", "dev", carrier->name});
            f.facts = {{"destination", f.subject}, {"interface", out->name}};
            findings.push_back(std::move(f));
        }
    }

    for (const NetInterface& i : interfaces) {
        if (!CarriesSearch(i))
            continue;
        for (const Ipv4Address& a : i.addresses) {
            // Zero stands for an address without a broadcast address, so there is nothing to look
            // up.
            if (!a.broadcast)
                continue;
            const RouteAnswer answer = lookup(a.broadcast);
            // All three must hold: a unicast route out of the right interface would still not send
            // the packet as a broadcast.
            if (!answer.error && answer.interface == i.index && answer.type == RTN_BROADCAST)
                continue;
            const std::string broadcast = Ipv4Text(a.broadcast);
            Finding f;
            f.check = "broadcast-route";
            f.subject = broadcast;
            f.cause = "the directed broadcast " + broadcast + " of " + i.name + " (" + PrefixText(a.address, a.prefix) +
                      ") " +
                      (answer.error ? std::string("has no route (") + std::strerror(answer.error) + ")"
                                    : "does not leave by " + i.name + " as a broadcast (it goes to " +
                                          NameOf(interfaces, answer.interface) + ")");
            f.facts = {{"destination", broadcast}, {"interface", i.name}};
            // A replace in table local would turn this machine's own address into a broadcast
            // one: such a broadcast address is wrong and only its address can be corrected.
            if (answer.type == RTN_LOCAL || IsOwnAddress(interfaces, a.broadcast)) {
                f.cause += ": it is an address of this machine; give " + PrefixText(a.address, a.prefix) +
                           " the broadcast address of its network";
                findings.push_back(std::move(f));
                continue;
            }
            f.fix = ShellCommand({"ip", "route", "replace", "broadcast", broadcast, "dev", i.name, "table", "local",
                                  "proto", "kernel", "scope", "link", "src", Ipv4Text(a.address)});
            findings.push_back(std::move(f));
        }
    }
    return findings;
}

}  // namespace kestrone::diagnose
