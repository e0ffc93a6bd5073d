// The port transport: the mode switch and its answer, the 20-byte port frame and the NVCP
// reply inside it, read from a port opened directly or received through the port-handler
// library, under the operations that run over a port.
//
// Input: the options of PortOperation (LibraryOperations.h), then the printer's answers,
// one each time the library is about to write (ScriptedPorts.h).
#include "FuzzInput.h"
#include "LibraryOperations.h"
#include "ScriptedPorts.h"
#include "protocol/NCFLib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzInput input(data, size);
    const fuzz::Operation op = fuzz::PortOperation(input);
    const auto answers = input.Answers();
    const fuzz::PeerFactory peer = op.portHandler ? fuzz::HandlerScript(answers) : fuzz::LineScript(answers);
    const int rc = fuzz::RunTwice(peer, op.retries, op.call, "port transport");
    fuzz::Reached(rc == NCF_OK);
    return 0;
}
