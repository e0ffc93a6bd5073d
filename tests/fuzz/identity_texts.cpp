// Identity texts: the location and administrator texts read, and the location and model
// name written inside the configuration window (lock-state reply, unlock, set, lock).
//
// Input: the options of IdentityTextOperation (LibraryOperations.h), then the device's answers.
#include "LibraryOperations.h"
#include "protocol/NCFLib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int rc = fuzz::RunUdpTarget(data, size, fuzz::IdentityTextOperation, "identity texts");
    fuzz::Reached(rc == NCF_OK);
    return 0;
}
