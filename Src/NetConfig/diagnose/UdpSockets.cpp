/*
 * Reads the kernel's UDP tables and finds the processes that hold given sockets. ParseUdpTable
 * turns each row into a local address, a port and an inode; FindSocketOwners walks the descriptors
 * of the processes it may read and compares their socket links with such inodes, the one key the
 * two sides share. Both pass over what they cannot read or parse instead of failing, so an inode
 * missing from the result means that no owner was seen, not that there is none.
 */
#include "diagnose/UdpSockets.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace kestrone::diagnose {

namespace {

// The whole text must be hex digits that fit in 32 bits: from_chars rejects an empty text or an
// overflow, and the end test rejects anything left over.
bool ParseHex32(std::string_view text, uint32_t& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    return error == std::errc() && end == text.data() + text.size();
}

// The kernel prints each 32-bit word of the address as it lies in memory, in hex.
bool AddressText(std::string_view hex, bool ipv6, std::string& text)
{
    const size_t words = ipv6 ? 4 : 1;
    // Eight digits per word: 8 for IPv4, 32 for IPv6.
    if (hex.size() != words * 8)
        return false;
    uint32_t raw[4] = {};
    for (size_t w = 0; w < words; ++w)
        if (!ParseHex32(hex.substr(w * 8, 8), raw[w]))
            return false;
    char buffer[INET6_ADDRSTRLEN] = {};
    if (!inet_ntop(ipv6 ? AF_INET6 : AF_INET, raw, buffer, sizeof buffer))
        return false;
    text = buffer;
    return true;
}

std::string FirstLine(const std::string& path)
{
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

// A system service's unit from the process's cgroup ("0::/system.slice/x.service").
std::string SystemServiceOf(const std::string& procFolder)
{
    std::ifstream file(procFolder + "/cgroup");
    for (std::string line; std::getline(file, line);) {
        // The empty field between the two colons belongs to the cgroup v2 line; v1 lines name
        // their controllers there and do not match.
        const size_t path = line.find("::/system.slice/");
        if (path == std::string::npos)
            continue;
        // 16 is the length of "::/system.slice/". Whatever follows the next slash is a group
        // inside the unit and is cut off, so x.service/worker gives x.service.
        std::string unit = line.substr(path + 16);
        unit = unit.substr(0, unit.find('/'));
        // ".service" alone is 8 characters long and names no unit.
        if (unit.size() > 8 && unit.ends_with(".service"))
            return unit;
    }
    return {};
}

}  // namespace

std::vector<UdpSocket> ParseUdpTable(std::string_view table, bool ipv6)
{
    std::vector<UdpSocket> sockets;
    std::istringstream lines{std::string(table)};
    for (std::string line; std::getline(lines, line);) {
        // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout inode ...
        std::istringstream fields(line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >>
              inode) ||
            slot.empty() || slot.back() != ':')
            continue;  // the heading, or a line cut short
        const size_t colon = local.find(':');
        uint32_t port = 0;
        UdpSocket s;
        // The port, unlike the address, is printed as a plain number in hex: 0035 is port 53.
        if (colon == std::string::npos || !AddressText(std::string_view(local).substr(0, colon), ipv6, s.address) ||
            !ParseHex32(std::string_view(local).substr(colon + 1), port) || port > 0xFFFF)
            continue;
        // The inode is decimal and must fill its field, or the row is skipped.
        const auto [end, error] = std::from_chars(inode.data(), inode.data() + inode.size(), s.inode);
        if (error != std::errc() || end != inode.data() + inode.size())
            continue;
        s.port = uint16_t(port);
        sockets.push_back(std::move(s));
    }
    return sockets;
}

std::map<uint64_t, std::vector<SocketOwner>> FindSocketOwners(const std::vector<uint64_t>& inodes,
                                                              const std::string& procRoot)
{
    std::map<uint64_t, std::vector<SocketOwner>> owners;
    DIR* processes = opendir(procRoot.c_str());
    if (!processes)
        return owners;
    while (const dirent* process = readdir(processes)) {
        const std::string pidText = process->d_name;
        if (pidText.empty() ||
            !std::all_of(pidText.begin(), pidText.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const std::string folder = procRoot + "/" + pidText;
        DIR* fds = opendir((folder + "/fd").c_str());
        if (!fds)
            continue;  // another user's, or gone
        while (const dirent* fd = readdir(fds)) {
            char target[64] = {};
            // readlink writes no terminator, so one byte of the zeroed buffer stays free. A failed
            // call gives an empty link, which the next test rejects.
            const ssize_t length = readlink((folder + "/fd/" + fd->d_name).c_str(), target, sizeof target - 1);
            std::string_view link(target, length > 0 ? size_t(length) : 0);
            if (!link.starts_with("socket:[") || !link.ends_with("]"))
                continue;
            uint64_t inode = 0;
            // Drops the 8 characters of "socket:[" and the closing bracket: socket:[12345] has 14
            // characters, and 14 - 9 leaves the 5 digits.
            const std::string_view digits = link.substr(8, link.size() - 9);
            if (std::from_chars(digits.data(), digits.data() + digits.size(), inode).ec != std::errc() ||
                std::find(inodes.begin(), inodes.end(), inode) == inodes.end())
                continue;
            // The entry is created only after the inode has matched, so every key in the result
            // has at least one owner.
            auto& list = owners[inode];
            int pid = 0;
            std::from_chars(pidText.data(), pidText.data() + pidText.size(), pid);
            // A process can hold one socket through several descriptors but is listed once. The
            // test also spares reading its /proc files again.
            if (std::none_of(list.begin(), list.end(), [&](const SocketOwner& o) { return o.pid == pid; }))
                list.push_back({pid, FirstLine(folder + "/comm"), SystemServiceOf(folder)});
        }
        closedir(fds);
    }
    closedir(processes);
    // readdir promises no order; sorting by pid gives the same sequence for the same owners.
    for (auto& [inode, list] : owners)
        std::sort(list.begin(), list.end(), [](const SocketOwner& a, const SocketOwner& b) { return a.pid < b.pid; });
    return owners;
}

}  // namespace kestrone::diagnose
