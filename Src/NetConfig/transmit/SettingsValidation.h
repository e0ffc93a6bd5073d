// The rules by which the settings pages refuse an entry, as plain functions so that the
// pages and `kestrone set` refuse exactly the same things. Each returns 0 when the entry
// passes, else the "String Table" message the page shows for it.
#pragma once

#include <cstdint>

#include <QString>

#include "protocol/NCFLib.h"

// Messages of the rules.
enum : int {
    MSG_PASSWORD_MISMATCH = 20004,
    MSG_BAD_WEP_KEY = 20006,
    MSG_BAD_IP_ADDRESS = 20007,
    MSG_BAD_SSID = 20008,
    MSG_NOT_ASCII = 20009,
    MSG_VALUE_RANGE = 20010,  // formatted with the range's two ends
    MSG_NOT_A_NUMBER = 20011,
    MSG_WEP_KEY_MISSING = 20012,
    MSG_PASSPHRASE_MISSING = 20015,
    MSG_BAD_PASSPHRASE = 20033,
    MSG_BAD_GATEWAY = 20037,
    MSG_BAD_SUBNET_MASK = 20038,
};

// The TCP/IP page's address assignment modes (its radio button ids).
enum : int {
    IP_MODE_MANUAL = 1010,
    IP_MODE_AUTO = 1011,
    IP_MODE_DHCP = 1012,
    IP_MODE_BOOTP = 1013,
    IP_MODE_RARP = 1014,
};

// What the address rules need to know about the interface.
struct TCPIP_RULES {
    uint16_t wHardwareVersion = 0;  // as handed over by the opener; 0 when not known
    bool bQLN = false;              // its model name starts with "QL-N"
    bool bWireless = false;
    uint16_t wDeviceFlags = 0;  // the record's wFlags (PIF_OLD_WIRED)
};

// An address as the page's control reads it: four octets, first octet first, and whether
// all four fields were filled with numbers up to 255.
struct IP_FIELDS {
    uint8_t octets[4] = {};
    bool complete = false;
};

IP_FIELDS FieldsOf(uint32_t networkOrderAddress);

// The address of a fixed (Manual) assignment: 20007.
int CheckIpAddress(const IP_FIELDS& address, const TCPIP_RULES& rules);
// 20038.
int CheckSubnetMask(const IP_FIELDS& mask);
// 20037.
int CheckGateway(const IP_FIELDS& gateway, const TCPIP_RULES& rules);
// The page's whole check in its order: the address only in Manual mode, nothing more in
// DHCP mode, then the mask and the gateway.
int CheckTcpip(int mode, const IP_FIELDS& address, const IP_FIELDS& mask, const IP_FIELDS& gateway,
               const TCPIP_RULES& rules);

// Location, administrator and model name: every character below 0x80, else 20009.
int CheckDeviceText(const QString& text);
// 1 to 32 characters below 0x80, else 20008.
int CheckSsid(const QString& ssid);
// Empty, or exactly `keyChars` characters that are hexadecimal digits (`hex`) or below 0x80;
// else 20006.
int CheckWepKey(const QString& key, int keyChars, bool hex);
// The characters a WEP key has: 5 or 13 as text, 10 or 26 as hexadecimal digits.
int WepKeyChars(bool is128Bit, bool hex);
// Empty, or 8 to 63 characters below 0x80; else 20033.
int CheckPassphrase(const QString& passphrase);
// A WEP key must be typed for the key in use unless the mode, the key length and the key
// in use all stay as they were read: 20012.
int CheckWepKeyInUse(const NCF_WIRELESS_SETTINGS& fetched, uint8_t commMode, uint8_t security, uint8_t keyIndex,
                     bool keyInUseTyped);
// An empty passphrase keeps the device's only when the mode stays (or none is chosen) and
// the device already uses a pre-shared key: 20015.
int CheckPassphraseKept(const NCF_WIRELESS_SETTINGS& fetched, int commMode, bool passphraseTyped);

// A detail threshold typed as text: 20011 unless it is decimal digits, 20010 outside
// minimum..maximum (formatted with the two). On 0 `value` holds it.
int CheckThreshold(const QString& text, int minimum, int maximum, uint16_t& value);
constexpr int kRtsThresholdMax = 2347;
constexpr int kFragmentThresholdMin = 256;
constexpr int kFragmentThresholdMax = 2346;
