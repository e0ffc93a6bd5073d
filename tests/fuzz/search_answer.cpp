// Answers on a search socket: OnReceive takes each datagram as it comes and processes a
// discovery answer at once (no worker): the unicast check, the kind of information the
// device offers, the board status or printer information queries, and the store. Two
// search objects take the same input, their receive buffers left full of different bytes.
//
// Input: the answers (see FuzzInput.h); the datagrams of the first one arrive on the
// search socket, the rest answer the device's follow-up queries in order.
#include <memory>

#include "EngineHarness.h"
#include "FuzzConstants.h"
#include "FuzzInput.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    (void)fuzz::EngineHarness::Instance();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzInput input(data, size);
    std::deque<fuzz::Answer> answers = input.Answers();
    if (answers.empty())
        return 0;
    const std::vector<fuzz::Datagram> arrivals = answers.front().datagrams;
    answers.pop_front();

    fuzz::EngineHarness& engine = fuzz::EngineHarness::Instance();
    fuzz::Record runs[2];
    int stored = 0;
    for (int run = 0; run < 2; ++run) {
        auto script = std::make_shared<fuzz::AnswerScript>(answers);
        runs[run] = engine.Search(
            run, fuzz::kFillings[run], arrivals, [script](const fuzz::Datagram&) { return script->Next().datagrams; },
            stored);
    }
    fuzz::ExpectSameRuns(runs[0], runs[1], "search answer");
    fuzz::Reached(stored > 0);
    return 0;
}
