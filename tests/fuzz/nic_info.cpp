// NIC information: the identity reply read by IP and by MAC (the MAC filter of the
// acceptance checks included).
//
// Input: the options of NicInfoOperation (LibraryOperations.h), then the device's answers.
#include "LibraryOperations.h"
#include "protocol/NCFLib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int rc = fuzz::RunUdpTarget(data, size, fuzz::NicInfoOperation, "NIC information");
    fuzz::Reached(rc == NCF_OK);
    return 0;
}
