// The UDP sockets of this network namespace (/proc/net/udp and udp6) and the processes that
// hold them (their fd links in /proc/PID/fd).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kestrone::diagnose {

struct UdpSocket {
    std::string address;  // the local address, dotted or IPv6 text
    uint16_t port = 0;    // the local port
    uint64_t inode = 0;   // the socket's inode: the name of its fd links ("socket:[INODE]")
};

// The sockets of one /proc/net/udp (ipv6 false) or /proc/net/udp6 table; lines that do not
// read as a socket are skipped.
std::vector<UdpSocket> ParseUdpTable(std::string_view table, bool ipv6);

struct SocketOwner {
    int pid = 0;
    std::string program;  // /proc/PID/comm
    std::string service;  // the systemd system service it runs in ("x.service"), or empty
};

// The processes under `procRoot` that hold each of the inodes, as far as this user may read
// their fd folders.
std::map<uint64_t, std::vector<SocketOwner>> FindSocketOwners(const std::vector<uint64_t>& inodes,
                                                              const std::string& procRoot);

}  // namespace kestrone::diagnose
