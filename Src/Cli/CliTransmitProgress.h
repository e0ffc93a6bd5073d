// What kestrone set, reset and passwd show on standard error while the transmit sequence
// runs: the progress bar on a terminal; elsewhere (cron, a pipe, a file) one line per phase
// of the run as it is reached; nothing with --quiet.
#pragma once

#include <condition_variable>
#include <iosfwd>
#include <mutex>
#include <string>
#include <thread>

#include "transmit/TransmitSequence.h"

namespace cli {

enum class ProgressForm { None, Bar, Phases };

// None when `quiet`; the bar when `err` is the process's standard error and that is a
// terminal; else the phase lines.
ProgressForm ProgressFormFor(bool quiet, std::ostream& err);

// Started after BeginProgress and before RunTransmit; Finish once RunTransmit has returned.
// The phases follow the sequence's progress target: the first rise ends the writes (and
// starts the restart wait, when there is one), the rise past the wait starts the search.
// Lines go to `err` with `prefix`; the search's line is `lookingAgain`.
class TransmitProgress {
public:
    TransmitProgress(CTransmitSequence& sequence, ProgressForm form, std::ostream& err, std::string prefix,
                     std::string lookingAgain);
    ~TransmitProgress();
    TransmitProgress(const TransmitProgress&) = delete;
    TransmitProgress& operator=(const TransmitProgress&) = delete;

    // Ends the bar, or tells the phases the run passed that were not yet told.
    void Finish();

private:
    void WatchPhases();
    // Tells the phases up to where the progress target stands. Called with m_lock held.
    void TellPhasesLocked();

    CTransmitSequence& m_sequence;
    const ProgressForm m_form;
    std::ostream& m_err;
    const std::string m_prefix, m_lookingAgain;
    const uint32_t m_startTarget;  // the target before the writes
    const uint32_t m_waitUnits;    // the restart wait after them
    int m_phasesTold = 0;
    bool m_finished = false;
    std::mutex m_lock;  // guards m_phasesTold, m_finished and the writes to m_err while watching
    std::condition_variable m_wake;
    std::thread m_thread;
};

}  // namespace cli
