// The printer information query of the search engine (CSearchFunc::QueryModelInfo): the
// exchange with the device, reachable or as "P" with the MAC filter, and the reading of the
// two blocks into the record. Two query objects take the same input, their receive buffers
// left full of different bytes.
//
// Options: bit 0: the device is not reachable. Then the device's answers.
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
    const bool reachable = !(input.Byte() & 1);
    const std::deque<fuzz::Answer> answers = input.Answers();

    fuzz::EngineHarness& engine = fuzz::EngineHarness::Instance();
    fuzz::Record runs[2];
    bool ok = false;
    for (int run = 0; run < 2; ++run) {
        auto script = std::make_shared<fuzz::AnswerScript>(answers);
        runs[run] = engine.QueryModelInfo(
            reachable, fuzz::kFillings[run], [script](const fuzz::Datagram&) { return script->Next().datagrams; }, ok);
    }
    fuzz::ExpectSameRuns(runs[0], runs[1], "printer information");
    fuzz::Reached(ok);
    return 0;
}
