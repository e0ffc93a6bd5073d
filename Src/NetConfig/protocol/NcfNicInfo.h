// The NIC information exchange shared by the identity query and the settings read.
#pragma once

#include <cstdint>

#include "protocol/NcfTransport.h"

namespace ncf {

// Sends the NIC information query and checks the reply (at least 68 bytes); sets the
// library's wireless flag. 0 or an error code.
int NICInfo(const Target& target);

// Bytes of the NIC information reply just received that later steps of a settings read use.
struct NicExtras {
    uint8_t softwareLevel;  // data byte 54
    uint8_t extra;          // data byte 57
};
NicExtras LastNicExtras();

}  // namespace ncf
