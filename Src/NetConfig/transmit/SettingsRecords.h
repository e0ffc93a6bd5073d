// How the settings pages turn their entries into the records that are written, as plain
// functions shared by the pages and `kestrone set`.
#pragma once

#include <cstdint>

#include <QString>

#include "protocol/NCFLib.h"

// The address mode the TCP/IP page selects for a record as read: Auto when the current
// automatic methods are all the supported ones, else the one method both have (DHCP, then
// BOOTP, then RARP), else Manual.
int IpModeOf(const NCF_TCPIP_SETTINGS& fetched);

// wIPMethod for a mode: Manual 0, Auto the supported methods, DHCP 4, BOOTP 2, RARP 1; the
// fixed-address bit unless the result is DHCP alone; APIPA unless it is the fixed address
// alone; the set-by-ping bit.
uint16_t IpMethodFor(int mode, uint16_t caps, bool apipa, bool setByPing);

// The record's WEP key slots: four of 15 bytes, a set flag and up to 14 key bytes.
constexpr int kWepSlotBytes = 15;
constexpr int kWepSlots = 4;

// Fills slot 0-3 with a key as typed: text keys give their characters' bytes, hexadecimal
// keys two digits per byte (first digit the high nibble); at most bKeyLength bytes. An
// empty key leaves the slot as it was.
void PutWepKey(NCF_WIRELESS_SETTINGS& record, int slot, const QString& key, bool hex);
// The passphrase into the key data, its length into bKeyLength.
void PutPassphrase(NCF_WIRELESS_SETTINGS& record, const QString& passphrase);
// Security 4 when the mode's security capabilities offer bit 3, else 3.
uint8_t PreSharedKeySecurity(const NCF_WIRELESS_SETTINGS& fetched, uint8_t commMode);
