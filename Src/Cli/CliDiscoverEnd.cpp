/*
 * Decides, each time it is polled, whether the search should stop taking answers. It remembers the
 * last answer count it saw and when that changed, so the caller must pass times from the same
 * clock as `startMs`.
 */
#include "Cli/CliDiscoverEnd.h"

namespace cli {

DiscoverEnd::DiscoverEnd(const DiscoverEndOptions& options, uint64_t startMs)
    : m_options(options), m_waitEndMs(startMs + uint64_t(options.waitSeconds) * 1000)
{}

bool DiscoverEnd::Reached(uint64_t nowMs, size_t answersTaken, size_t devicesStored)
{
    if (nowMs >= m_waitEndMs)
        return true;
    if (m_options.count > 0 && devicesStored >= size_t(m_options.count))
        return true;
    // A changed count restarts the settle time: with 500 ms and a last answer seen at 1200, the
    // end comes at 1700.
    if (answersTaken != m_answersSeen) {
        m_answersSeen = answersTaken;
        m_lastAnswerMs = nowMs;
        return false;
    }
    // Settling starts with the first answer: before it, only the wait ends the search.
    return m_options.settleMs > 0 && m_answersSeen > 0 && nowMs - m_lastAnswerMs >= uint64_t(m_options.settleMs);
}

int DiscoverEnd::CheckIntervalMs() const { return m_options.settleMs > 0 || m_options.count > 0 ? 2 : 20; }

}  // namespace cli
