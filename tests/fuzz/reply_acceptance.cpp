// Reply acceptance: the UDP exchange of one request, its waits and retries and the checks
// by which a datagram is taken as the reply (length, magic, letter, function code, and
// with a MAC filter the result word and the MAC at the operation's position).
//
// Input: the options of AcceptanceOperation (LibraryOperations.h), then the device's answers.
#include "LibraryOperations.h"
#include "protocol/NCFLib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int rc = fuzz::RunUdpTarget(data, size, fuzz::AcceptanceOperation, "reply acceptance");
    fuzz::Reached(rc > 0);
    return 0;
}
