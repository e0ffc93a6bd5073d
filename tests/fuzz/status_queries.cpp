// Status queries: the wireless link status (by IP or by MAC) and the interface-board
// status with its fall-back to the older board query.
//
// Input: the options of StatusOperation (LibraryOperations.h), then the device's answers.
#include "LibraryOperations.h"
#include "protocol/NCFLib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int rc = fuzz::RunUdpTarget(data, size, fuzz::StatusOperation, "status query");
    fuzz::Reached(rc == NCF_OK);
    return 0;
}
