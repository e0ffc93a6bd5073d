// Runs an NCF library operation the way the library's fuzz targets do: the library state
// reset, its trace formatted and discarded, sleeps instant, and a scripted device behind
// the transport. Each input runs twice, the two runs differing only in what the library's
// buffers hold beyond the bytes that arrive; the results, the requests the device
// received and the library's last values must be the same, or the target fails: a read
// past a reply, or a field kept from an earlier datagram, shows as a difference.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "FuzzInput.h"
#include "FuzzReport.h"
#include "ScriptedLink.h"

class CPortSupport;

namespace fuzz {

// The device side of one run.
class Peer {
public:
    virtual ~Peer() = default;
    // The port object for by-handle calls; null for UDP.
    virtual CPortSupport* Port() { return nullptr; }
    // What the library sent, request by request (or write by write on a port).
    virtual std::vector<Datagram> Received() = 0;
};

// Makes the peer of one run; `filling` is the byte the run's buffers are filled with.
using PeerFactory = std::function<std::unique_ptr<Peer>(uint8_t filling)>;
// The operation under test; it puts its output record into `out` and returns its result.
using LibraryCall = std::function<int(Peer& peer, Record& out)>;

// A UDP device answering from the script.
PeerFactory UdpScript(const std::deque<Answer>& answers);
// A UDP device answering through `responder` (the seed writer's simulated device).
PeerFactory UdpResponder(testsupport::ScriptedLink::Responder responder);

// Sets up the library for one run: state reset with `retries` sends per request, trace
// discarded, buffers filled with `filling`.
void ResetLibrary(int retries, uint8_t filling);

// Runs `call` twice and compares; returns the first run's result.
int RunTwice(const PeerFactory& peer, int retries, const LibraryCall& call, const char* what);
// Runs `call` once (seed writing); returns its result.
int RunOnce(const PeerFactory& peer, int retries, const LibraryCall& call);

}  // namespace fuzz
