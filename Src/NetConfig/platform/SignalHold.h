// Holds the signals by which a person or the system ends the program (SIGINT from Ctrl-C,
// SIGTERM, SIGHUP when the terminal goes) for as long as the object lives, for a write to
// a device that must not stop half-way: between the opening of the device's configuration
// window and its closing the program must not end, or the device stays open with its
// changes pending.
//
// A signal the program ignores (nohup's SIGHUP, SIGINT of a job started in the background
// by a shell without job control) stays ignored.
//
// The first of these signals that arrives is noted instead of acted on. A second of the
// same kind ends the program at once by the signal's default action, as it would have
// without the hold, so a person can still break off a run that hangs. The owner asks
// Arrived() where it can stop safely and either takes the signal (Take: it ends the run
// itself, with its own message) or lets the destructor act on it: once the dispositions
// it found are back, a noted signal that was not taken is raised again, so it acts as it
// would have, only later.
//
// The dispositions themselves record what arrived: the noting handler sets the default
// action for its own signal, so the handler needs no variable of its own and the state
// lives in the process's signal dispositions, which every thread shares anyway. Only one
// hold may live at a time in a process.
#pragma once

#include <signal.h>

#include <string>

namespace kestrone {

class EndingSignalHold {
public:
    EndingSignalHold();
    ~EndingSignalHold();
    EndingSignalHold(const EndingSignalHold&) = delete;
    EndingSignalHold& operator=(const EndingSignalHold&) = delete;

    // The signal that arrived first (the first in SIGINT, SIGTERM, SIGHUP order when
    // several did), or 0.
    int Arrived() const;
    // Arrived(), and the destructor then leaves it to the owner.
    int Take();

    // "SIGINT", "SIGTERM", "SIGHUP", else "signal N".
    static std::string Name(int signo);

private:
    static constexpr int kCount = 3;
    struct sigaction m_saved[kCount] {};
    bool m_held[kCount] = {};
    bool m_taken = false;
};

}  // namespace kestrone
