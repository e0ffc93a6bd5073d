/*
 * Finds the sockets that hold the search port where broadcasts arrive, and names the programs
 * behind them. The two UDP tables under procRoot give the sockets, HearsBroadcasts picks the ones
 * that matter, and FindSocketOwners ties their inodes to processes. Each socket then yields one
 * finding per owner with a command to stop it, or a single finding with an ss command when no
 * owner can be seen.
 */
#include "diagnose/Checks.h"
#include "diagnose/ShellQuote.h"

#include <algorithm>
#include <fstream>

#include "diagnose/UdpSockets.h"

namespace kestrone::diagnose {

namespace {

// 16 MiB, or 256 full pieces of ReadTable.
constexpr size_t kMaxTableBytes = 16 << 20;

// The table as far as kMaxTableBytes; /proc files tell no size, so it is read in pieces.
std::string ReadTable(const std::string& path)
{
    std::ifstream file(path);
    std::string text;
    char piece[65536];
    // The read that meets the end of the file fails, yet gcount still tells how many bytes it got,
    // so the last short piece is kept. The read after it gets 0 bytes and ends the loop.
    while (text.size() < kMaxTableBytes && file.read(piece, sizeof piece).gcount() > 0)
        text.append(piece, size_t(file.gcount()));
    return text;
}

// The kernel hands a broadcast to the sockets bound to any address (an IPv6 one takes IPv4
// too unless it is IPv6-only, which the table does not tell) or to that broadcast address.
bool HearsBroadcasts(const UdpSocket& s, const std::vector<NetInterface>& interfaces)
{
    if (s.address == "0.0.0.0" || s.address == "::" || s.address == "255.255.255.255")
        return true;
    uint32_t address = 0;
    // An IPv6 address other than :: is no dotted text and leaves here.
    if (!ParseIpv4Text(s.address, address))
        return false;
    return std::any_of(interfaces.begin(), interfaces.end(), [&](const NetInterface& i) {
        return std::any_of(i.addresses.begin(), i.addresses.end(),
                           [&](const Ipv4Address& a) { return a.broadcast && a.broadcast == address; });
    });
}

}  // namespace

std::vector<Finding> CheckPortHolders(const std::vector<NetInterface>& interfaces, const std::string& procRoot)
{
    std::vector<UdpSocket> held;
    // A table that cannot be opened reads as empty text and adds no sockets.
    for (const bool ipv6 : {false, true})
        for (UdpSocket& s : ParseUdpTable(ReadTable(procRoot + (ipv6 ? "/net/udp6" : "/net/udp")), ipv6))
            if (s.port == kSearchPort && HearsBroadcasts(s, interfaces))
                held.push_back(std::move(s));
    std::vector<uint64_t> inodes;
    for (const UdpSocket& s : held)
        inodes.push_back(s.inode);
    // All inodes are looked up together, because each call walks the descriptors of every process
    // it can read.
    const auto owners = FindSocketOwners(inodes, procRoot);

    std::vector<Finding> findings;
    const std::string effect = ": it receives this machine's search broadcasts too and may answer them in a "
                               "board's place";
    for (const UdpSocket& s : held) {
        // Brackets keep the colons of an IPv6 address apart from the one before the port.
        const std::string where = (s.address.find(':') != std::string::npos ? "[" + s.address + "]" : s.address) + ":" +
                                  std::to_string(kSearchPort);
        const auto found = owners.find(s.inode);
        if (found == owners.end()) {
            // The socket's owner is hidden from this user (or in a process that just ended).
            findings.push_back({"port",
                                where,
                                "a program this user cannot see holds UDP " + where + effect +
                                    "; ss -ulpn run as root names it and its pid",
                                ShellCommand({"ss", "-ulpn", "sport = :" + std::to_string(kSearchPort)}),
                                {{"address", s.address}, {"inode", std::to_string(s.inode)}}});
            continue;
        }
        // Several processes can share one socket, for instance after a fork; each gets its own
        // finding.
        for (const SocketOwner& o : found->second) {
            Finding f;
            f.check = "port";
            f.subject = where;
            f.cause = o.program + " (pid " + std::to_string(o.pid) + (o.service.empty() ? "" : ", " + o.service) +
                      ") holds UDP " + where + effect;
            // A service is stopped as a unit, since systemd may start a killed process again.
            f.fix = o.service.empty() ? ShellCommand({"kill", std::to_string(o.pid)})
                                      : ShellCommand({"systemctl", "stop", o.service});
            f.facts = {{"address", s.address},
                       {"inode", std::to_string(s.inode)},
                       {"pid", std::to_string(o.pid)},
                       {"program", o.program},
                       {"service", o.service}};
            findings.push_back(std::move(f));
        }
    }
    return findings;
}

}  // namespace kestrone::diagnose
