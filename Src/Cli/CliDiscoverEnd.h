// When kestrone discover stops taking answers: at the end of --wait, or earlier once
// --settle milliseconds have passed without a new answer after the first one, or once
// --count devices are stored, whichever comes first.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cli {

struct DiscoverEndOptions {
    int waitSeconds = 0;
    int settleMs = 0;  // 0: not asked for
    int count = 0;     // 0: not asked for
};

class DiscoverEnd {
public:
    DiscoverEnd(const DiscoverEndOptions& options, uint64_t startMs);

    // True once answers are no longer to be taken, given the program's clock, the answers
    // taken by all searches so far and the devices stored so far.
    bool Reached(uint64_t nowMs, size_t answersTaken, size_t devicesStored);

    // How often the caller should look: often enough that a settle or a count ends within a
    // few milliseconds of its moment, rarely when only the wait can end it.
    int CheckIntervalMs() const;

private:
    DiscoverEndOptions m_options;
    uint64_t m_waitEndMs;
    size_t m_answersSeen = 0;
    uint64_t m_lastAnswerMs = 0;
};

}  // namespace cli
