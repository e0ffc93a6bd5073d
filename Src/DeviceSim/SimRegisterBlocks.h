// The wireless register blocks and the security selection as the device answers them,
// and what it keeps of a set request that writes one back.
//
// Every function takes the data area (from the replying MAC on); the Take functions
// return false, keeping nothing, when the request is too short for its layout.
#pragma once

#include "DeviceSim/SimState.h"
#include "DeviceSim/SimWire.h"

namespace sim {

constexpr size_t kSetALength = 66;     // function 0x00000051
constexpr size_t kSetAWritten = 55;    // the set request copies data bytes 0-54
constexpr size_t kSetBRadioHead = 10;  // function 0x00000062: head, then the entries
constexpr size_t kSetBRadioWritten = 9;
constexpr size_t kSetBEntry = 39;
constexpr size_t kSetBLength = 49;      // function 0x00000063
constexpr size_t kSecurityLength = 22;  // function 0x00000064 with the ad hoc caps

Bytes SetAData(const WirelessSettings& w, const uint8_t mac[6]);
bool TakeSetA(const Request& set, WirelessSettings& w);

size_t SetBEntries(const WirelessSettings& w);  // entries answered: at least n + 1
Bytes SetBRadioData(const WirelessSettings& w, const uint8_t mac[6]);
bool TakeSetBRadio(const Request& set, WirelessSettings& w);

Bytes SetBData(const WirelessSettings& w, const uint8_t mac[6]);
bool TakeSetB(const Request& set, WirelessSettings& w);

Bytes SecurityData(const WirelessSettings& w, const uint8_t mac[6]);

}  // namespace sim
