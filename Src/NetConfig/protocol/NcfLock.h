// The configuration window: lock-state query, the four lock commands on function 0x100,
// the password block they carry, and the argument checks of the changing operations.
#pragma once

#include <cstdint>

#include "protocol/NCFLib.h"
#include "protocol/NcfTransport.h"

namespace ncf {

enum : uint8_t {
    LOCK_SUB_LOCK = 0x00,
    LOCK_SUB_LOCK_AND_RESET = 0x01,
    LOCK_SUB_UNLOCK_FOR_ME = 0xF0,
    LOCK_SUB_FACTORY_DEFAULT = 0xFE,
};
constexpr uint8_t kUnlockParameter = 25;  // the only UnLockForMe parameter this system sends

// Lock-state query; on success the reply's MAC (data 0-5) becomes the lock MAC.
int IsLock(const Target& target);
// Close the window keeping `password` from then on, without or with a restart.
int Lock(const Target& target, const char* password);
int LockAndReset(const Target& target, const char* password);
// Open the window with the current password: -8 when the device rejects it.
int UnLockForMe(const Target& target, uint8_t parameter, const char* password);
// The factory-default command: the device restarts with its factory settings.
int ResetFactoryDefaultCommand(const Target& target, const char* password);

// Writes the data length, lock MAC, sub-command, parameter and password into the lock
// command being built in the send buffer. Returns the password length.
int SetPasswordBlock(uint8_t subCommand, uint8_t parameter, const char* password);

// IsLock followed by UnLockForMe with the current password: the opening of every change.
int OpenConfigurationWindow(const Target& target, const char* password);

// -8 when a password is longer than 32 bytes, else traces "  OK passwd" and gives 0.
int CheckPassword(const char* password);

int CheckSettings(const NCF_TCPIP_SETTINGS* tcpip, const char* password, const NCF_WIRELESS_SETTINGS* wireless);
int CheckWirelessSettings(const NCF_WIRELESS_SETTINGS* wireless);

}  // namespace ncf
