// A session of the NCF library: its limits (maximum wait, retry count), its buffers, the
// values of its last exchange (result word, reply source, error), its trace sink and the
// datagram link under its UDP exchanges.
//
// The library's plain functions act on the calling thread's current session: the one a
// ScopedSession installed on that thread, else the process's own session. So a program that
// never makes a session (the window, a single kestrone run) behaves as with one library-wide
// state, and threads that each install a session of their own run exchanges at once without
// seeing each other's limits, results or trace.
//
// Thread contract: a session is used by one thread at a time; the process's session by
// whichever threads have none of their own, in turn, as the library always required.
#pragma once

#include <cstdint>
#include <optional>

#include "protocol/NCFLib.h"
#include "protocol/NcfState.h"

namespace ncf {

class DatagramLink;

class Session {
public:
    Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    LibraryState state;
    NCFTraceSink traceSink;  // null discards the trace
    void* traceContext = nullptr;
    DatagramLink* link = nullptr;  // null: POSIX sockets
    // The wait for the device's restart after a write that restarts it. By default the
    // library sleeps it out on the clock. A front end that runs many sessions and takes the
    // wait itself, holding no thread meanwhile, sets deferRestartPause: the library then notes
    // the wait in deferredRestartPause (begun at the clock's fromMs, ms long) and returns at
    // once; the caller takes it out before it goes on with the device.
    struct RestartPause {
        uint64_t fromMs = 0;
        uint32_t ms = 0;
    };
    bool deferRestartPause = false;
    std::optional<RestartPause> deferredRestartPause;
};

// The session the calling thread's library calls act on.
Session& CurrentSession();

// Makes `session` the calling thread's current session for the lifetime of this object,
// then restores the one before.
class ScopedSession {
public:
    explicit ScopedSession(Session& session);
    ~ScopedSession();
    ScopedSession(const ScopedSession&) = delete;
    ScopedSession& operator=(const ScopedSession&) = delete;

private:
    Session* m_previous;
};

}  // namespace ncf
