// Settings write: inside the configuration window, the TCP/IP record and the wireless
// register blocks written as copies of the blocks the device sent, the security selection
// and the keys; then lock and reset. The requests the device receives are part of what
// the twin runs compare, so a copy that took bytes beyond a short block shows.
//
// Input: the options of SettingsWriteOperation (LibraryOperations.h), then the device's answers.
#include "LibraryOperations.h"
#include "protocol/NCFLib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int rc = fuzz::RunUdpTarget(data, size, fuzz::SettingsWriteOperation, "settings write");
    fuzz::Reached(rc == NCF_OK);
    return 0;
}
