// Devices for the hostile tests: every field they send is set to something other than
// zero, so a field read from beyond what arrived, or left from an earlier datagram, shows.
#pragma once

#include <cstdint>
#include <string>

#include "DeviceSim/SimConfig.h"
#include "ScriptedLink.h"
#include "protocol/NCFLib.h"

namespace hostile {

constexpr uint32_t kNic = 0x00000000, kTcpIp = 0x10, kWirelessType = 0x50, kWirelessCaps = 0x60, kSetA = 0x51,
                   kRadioB = 0x62, kSetB = 0x63, kSecurity = 0x64, kLock = 0x100, kBoardInfo = 0x03000000,
                   kBoardStatus = 0x03000001, kPrinterInfo = 0x02000001;

// A device at `address` with a full model name and non-zero settings. registerSets 0
// makes it a wired interface, 1 wireless with register set A, 2 with set B.
sim::DeviceConfig BusyDevice(const std::string& address, uint16_t registerSets, uint8_t lastMacByte = 0x01);

// A shaping of replies: bytes from `length` on become zero, the length stays.
void ZeroFrom(size_t length, testsupport::Datagram& reply);

// The board status of a device that could not be asked: no status number, no texts.
bool IsBlankStatus(const NCF_IFB_STATUS& status);

}  // namespace hostile
