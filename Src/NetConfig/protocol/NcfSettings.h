// Shared pieces of the settings read and write.
#pragma once

#include <cstdint>

#include "protocol/NCFLib.h"
#include "protocol/NcfTransport.h"

namespace ncf {

// The read sequence on an open channel: NIC information, TCP/IP record when given, the
// wireless record when given and the interface is wireless.
int ReadSettings(const Target& target, NCF_TCPIP_SETTINGS* tcpip, NCF_WIRELESS_SETTINGS* wireless);

// Register set A rate codes: 0x80 automatic, 0x01/0x02/0x04/0x08 rate indexes 1-4.
uint8_t TxRateIndexFromCode(uint8_t code);

}  // namespace ncf
