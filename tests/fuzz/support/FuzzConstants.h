// The device the fuzz targets talk to and the seeds were recorded from.
#pragma once

#include <cstdint>

namespace fuzz {

// The device's MAC: by-MAC requests filter on it, and the seeds' replies carry it.
constexpr uint8_t kDeviceMac[6] = {0x00, 0x80, 0x92, 0x5A, 0x5A, 0x01};
// Address given to the library's by-IP calls (network order 127.0.0.10). The scripted link
// answers every call itself, so nothing is ever sent to it.
constexpr uint32_t kLibraryAddress = 0x0A00007Fu;
constexpr char kPassword[] = "access";

// The two fillings of the receive buffers that twin runs compare.
constexpr uint8_t kFillings[2] = {0x00, 0xA5};

}  // namespace fuzz
