// Sockets that receive the answers of every board to one broadcast (the search engine's,
// and the NCF library's by-MAC exchanges): room in the kernel for the answers of the
// largest network the program is meant for, and the kernel's count of the datagrams that
// still did not fit.
//
// Plain functions on a descriptor (std and POSIX only); any thread may call them for a
// socket it uses.
#pragma once

#include <netinet/in.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

// The largest network the search is meant for: this many boards answering one broadcast
// destination at once, each answer queued before the program reads it.
constexpr int kBoardsPerDestination = 1000;
// What the kernel may charge a queue for one small datagram: up to a page with some
// network drivers (about 0.8 KiB on loopback and veth).
constexpr int kKernelBytesPerAnswer = 4096;
// The least the kernel charges a queue for any datagram (its buffer bookkeeping alone), so
// a receive buffer of B bytes never holds more than B / this many.
constexpr size_t kSmallestDatagramCharge = 256;

// Raises the receive buffer of `fd` so kBoardsPerDestination answers fit: with
// SO_RCVBUFFORCE where the process may (CAP_NET_ADMIN, root), else with SO_RCVBUF, which
// the kernel holds to net.core.rmem_max. Returns the bytes the kernel now lets the socket
// queue (SO_RCVBUF read back), or -1.
int SizeForBroadcastAnswers(int fd);

// Asks the kernel to hand its drop counter along with each datagram (SO_RXQ_OVFL).
bool EnableDropCounter(int fd);

// Receives one datagram as recvfrom does, into `buffer` with its source in `from`
// (may be null); when the datagram carries the drop counter, `drops` is raised to it.
ssize_t ReceiveDatagram(int fd, void* buffer, size_t size, sockaddr_in* from, uint32_t& drops);

// The datagrams the kernel dropped on `fd` so far (SO_MEMINFO), and at least `drops`: it
// also counts what was dropped after the last datagram received.
uint32_t DropsSoFar(int fd, uint32_t drops);
