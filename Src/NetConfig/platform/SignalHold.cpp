#include "platform/SignalHold.h"

namespace kestrone {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Runs on the first arrival of a held signal: from now on that signal has its default
// action (a second one ends the program), which is also the record that it came.
void NoteArrival(int signo)
{
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    sigaction(signo, &defaultAction, nullptr);  // async-signal-safe
}

}  // namespace

EndingSignalHold::EndingSignalHold()
{
    struct sigaction note {};
    note.sa_handler = NoteArrival;
    // The three are noted one at a time; SA_RESTART keeps the interrupted calls of the write
    // (sends, reads) going as if nothing had come.
    sigemptyset(&note.sa_mask);
    for (int s : kSignals)
        sigaddset(&note.sa_mask, s);
    note.sa_flags = SA_RESTART;
    for (int i = 0; i < kCount; ++i) {
        sigaction(kSignals[i], nullptr, &m_saved[i]);
        m_held[i] = m_saved[i].sa_handler != SIG_IGN;
        if (m_held[i])
            sigaction(kSignals[i], &note, nullptr);
    }
}

EndingSignalHold::~EndingSignalHold()
{
    const int arrived = m_taken ? 0 : Arrived();
    for (int i = 0; i < kCount; ++i)
        if (m_held[i])
            sigaction(kSignals[i], &m_saved[i], nullptr);
    if (arrived)
        raise(arrived);
}

int EndingSignalHold::Arrived() const
{
    for (int i = 0; i < kCount; ++i) {
        struct sigaction now {};
        if (m_held[i] && sigaction(kSignals[i], nullptr, &now) == 0 && now.sa_handler != NoteArrival)
            return kSignals[i];
    }
    return 0;
}

int EndingSignalHold::Take()
{
    const int arrived = Arrived();
    m_taken = m_taken || arrived != 0;
    return arrived;
}

std::string EndingSignalHold::Name(int signo)
{
    switch (signo) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    default: return "signal " + std::to_string(signo);
    }
}

}  // namespace kestrone
