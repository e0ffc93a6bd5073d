// Settings read: NIC information, the TCP/IP record and, for a wireless interface, the
// register-set word, capabilities, register set A or B and the security selection, one
// reply per request.
//
// Input: the options of SettingsReadOperation (LibraryOperations.h), then the device's answers.
#include "LibraryOperations.h"
#include "protocol/NCFLib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int rc = fuzz::RunUdpTarget(data, size, fuzz::SettingsReadOperation, "settings read");
    fuzz::Reached(rc == NCF_OK);
    return 0;
}
