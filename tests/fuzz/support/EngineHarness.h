// The search engine under a fuzz input, on the real code paths and real loopback sockets:
// a device of its own (LoopbackDevice) that answers the follow-up queries, a main window
// with a few texts, and two search objects whose workers are stopped, so OnReceive
// processes each answer at once on this thread.
//
// One instance per process (it owns the program's clock and a QCoreApplication).
#pragma once

#include <vector>

#include "FuzzInput.h"
#include "FuzzReport.h"
#include "LoopbackDevice.h"

namespace fuzz {

class EngineHarness {
public:
    static EngineHarness& Instance();

    LoopbackDevice& device();

    // Delivers each of `arrivals` to the socket of search `which` (0 or 1) and lets
    // OnReceive take it, after a datagram that fails the magic check has left `filling`
    // in the socket's buffer. Returns the store's wired and wireless lists and the
    // requests the device received; `stored` is the number of records.
    Record Search(int which, uint8_t filling, const std::vector<Datagram>& arrivals,
                  const LoopbackDevice::Responder& responder, int& stored);

    // CSearchFunc::QueryModelInfo for the device, reachable or not, on a query object
    // whose receive buffer a 1024-byte reply has left full of `filling`. Returns the
    // printer information, the query's result and the requests the device received.
    Record QueryModelInfo(bool reachable, uint8_t filling, const LoopbackDevice::Responder& responder, bool& ok);

private:
    EngineHarness();
    struct Parts;
    Parts* m_parts;
};

}  // namespace fuzz
