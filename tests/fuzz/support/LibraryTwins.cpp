/*
 * Runs a library call against a newly made peer and flattens what can be observed into a Record.
 * RunInto resets the library, makes the peer, makes the call, then adds the result, the library's
 * last values and the requests received. RunTwice does this once per filling and compares the
 * Records; RunOnce uses the first filling only.
 */
#include "LibraryTwins.h"

#include <cstring>

#include "FuzzConstants.h"
#include "InstantClock.h"
#include "ScriptedDatagramLink.h"
#include "protocol/NCFLib.h"
#include "protocol/NcfState.h"

namespace fuzz {
namespace {

// Formats every trace line (the dumps of what arrived included) and drops it.
void DiscardTrace(const char*, size_t, void*) {}

class UdpPeer : public Peer {
public:
    UdpPeer(testsupport::ScriptedLink::Responder responder, uint8_t filling) : m_link(std::move(responder), filling) {}
    std::vector<Datagram> Received() override { return m_link.requests(); }

private:
    ScriptedDatagramLink m_link;
};

Record RunInto(const PeerFactory& makePeer, int retries, uint8_t filling, const LibraryCall& call, int& rc)
{
    ResetLibrary(retries, filling);
    testsupport::InstantClock clock;
    std::unique_ptr<Peer> peer = makePeer(filling);
    Record out;
    rc = call(*peer, out);
    const ncf::LibraryState& s = ncf::State();
    out.Put(rc);
    // Single fields are picked because the state also holds the send and receive areas, whose
    // filling differs between the runs on purpose.
    out.Put(s.lastResult);
    out.Put(s.lastReplySource);
    out.Put(s.wireless);
    out.PutBytes(s.lockMac, sizeof s.lockMac);
    for (const Datagram& d : peer->Received()) {
        // The length goes in front so that boundaries count: requests of 2 and 3 bytes do not
        // equal 3 and 2 with the same bytes.
        out.Put(uint32_t(d.size()));
        out.PutBytes(d.data(), d.size());
    }
    return out;
}

}  // namespace

PeerFactory UdpScript(const std::deque<Answer>& answers)
{
    // The factory keeps its own copy of the answers, so each run's script starts again at the
    // first one.
    return [answers](uint8_t filling) { return std::make_unique<UdpPeer>(ScriptResponder(answers), filling); };
}

PeerFactory UdpResponder(testsupport::ScriptedLink::Responder responder)
{
    return [responder](uint8_t filling) { return std::make_unique<UdpPeer>(responder, filling); };
}

void ResetLibrary(int retries, uint8_t filling)
{
    NCFSetTraceSink(DiscardTrace, nullptr);
    ncf::LibraryState& s = ncf::State();
    // The fresh state comes before the filling, which it would otherwise overwrite.
    s = ncf::LibraryState{};
    memset(s.sendArea, filling, sizeof s.sendArea);
    memset(s.receiveArea, filling, sizeof s.receiveArea);
    NCFSetMaxRetry(retries);
}

int RunTwice(const PeerFactory& peer, int retries, const LibraryCall& call, const char* what)
{
    int first = 0, second = 0;
    const Record a = RunInto(peer, retries, kFillings[0], call, first);
    const Record b = RunInto(peer, retries, kFillings[1], call, second);
    ExpectSameRuns(a, b, what);
    return first;
}

int RunOnce(const PeerFactory& peer, int retries, const LibraryCall& call)
{
    int rc = 0;
    (void)RunInto(peer, retries, kFillings[0], call, rc);
    return rc;
}

}  // namespace fuzz
