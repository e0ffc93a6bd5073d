/*
 * Checks typed settings before they go into a record, handing back a message number for the first
 * rule that fails. CheckTcpip chains the address, mask and gateway checks according to the mode.
 * For keys and passphrases the work is split: one function judges the form of what was typed and
 * accepts an empty entry, and a second decides whether leaving it empty is allowed given the
 * record as fetched. A caller therefore needs both answers.
 */
#include "transmit/SettingsValidation.h"

#include "model/PrinterInfo.h"

namespace {

bool AllAscii(const QString& text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

bool IsExactly(const IP_FIELDS& a, uint8_t o0, uint8_t o1, uint8_t o2, uint8_t o3)
{
    return a.octets[0] == o0 && a.octets[1] == o1 && a.octets[2] == o2 && a.octets[3] == o3;
}

// Newer wired QL-N interfaces cannot take a multicast address (224-239).
bool RefusesMulticast(const IP_FIELDS& a, const TCPIP_RULES& rules)
{
    // An unknown hardware version is 0 and so never triggers this rule.
    return rules.wHardwareVersion >= 0x0300 && rules.bQLN && !rules.bWireless && a.octets[0] >= 224 &&
           a.octets[0] <= 239;
}

}  // namespace

IP_FIELDS FieldsOf(uint32_t networkOrderAddress)
{
    IP_FIELDS fields;
    // Network order already stores the first octet at the lowest address, so reading byte by byte
    // gives the right order on any host.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&networkOrderAddress);
    for (int i = 0; i < 4; ++i)
        fields.octets[i] = bytes[i];
    fields.complete = true;
    return fields;
}

int CheckIpAddress(const IP_FIELDS& a, const TCPIP_RULES& rules)
{
    if (!a.complete || a.octets[0] == 0 || a.octets[0] == 255 || IsExactly(a, 127, 0, 0, 1) ||
        RefusesMulticast(a, rules))
        return MSG_BAD_IP_ADDRESS;
    return 0;
}

int CheckSubnetMask(const IP_FIELDS& m)
{
    if (!m.complete || IsExactly(m, 0, 0, 0, 0) || IsExactly(m, 255, 255, 255, 255))
        return MSG_BAD_SUBNET_MASK;
    return 0;
}

int CheckGateway(const IP_FIELDS& g, const TCPIP_RULES& rules)
{
    if (!g.complete)
        return MSG_BAD_GATEWAY;
    if (g.octets[0] == 255) {
        // Older wired interfaces take the all-ones address as "no gateway".
        const bool oldWired = rules.wDeviceFlags & PIF_OLD_WIRED;
        // The all-ones address let through here also passes the remaining checks, so it is
        // accepted as it stands.
        if (!(oldWired && IsExactly(g, 255, 255, 255, 255)))
            return MSG_BAD_GATEWAY;
    }
    if (g.octets[0] == 0 && !IsExactly(g, 0, 0, 0, 0))
        return MSG_BAD_GATEWAY;
    if (IsExactly(g, 127, 0, 0, 1) || RefusesMulticast(g, rules))
        return MSG_BAD_GATEWAY;
    return 0;
}

int CheckTcpip(int mode, const IP_FIELDS& address, const IP_FIELDS& mask, const IP_FIELDS& gateway,
               const TCPIP_RULES& rules)
{
    if (mode == IP_MODE_MANUAL)
        if (const int fault = CheckIpAddress(address, rules))
            return fault;
    // Auto, BOOTP and RARP go on from here, so they still need a valid mask and gateway.
    if (mode == IP_MODE_DHCP)
        return 0;
    if (const int fault = CheckSubnetMask(mask))
        return fault;
    return CheckGateway(gateway, rules);
}

int CheckDeviceText(const QString& text) { return AllAscii(text) ? 0 : MSG_NOT_ASCII; }

int CheckSsid(const QString& ssid) { return !ssid.isEmpty() && ssid.size() <= 32 && AllAscii(ssid) ? 0 : MSG_BAD_SSID; }

int WepKeyChars(bool is128Bit, bool hex) { return (is128Bit ? 13 : 5) * (hex ? 2 : 1); }

int CheckWepKey(const QString& key, int keyChars, bool hex)
{
    // Empty means no key was typed; CheckWepKeyInUse decides whether that will do.
    if (key.isEmpty())
        return 0;
    if (key.size() != keyChars)
        return MSG_BAD_WEP_KEY;
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        const bool hexDigit = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
        // Hexadecimal keys must consist of digits the record conversion can read, while text keys
        // only need to be ASCII.
        if (hex ? !hexDigit : u >= 0x80)
            return MSG_BAD_WEP_KEY;
    }
    return 0;
}

int CheckPassphrase(const QString& passphrase)
{
    if (passphrase.isEmpty())
        return 0;
    return passphrase.size() >= 8 && passphrase.size() <= 63 && AllAscii(passphrase) ? 0 : MSG_BAD_PASSPHRASE;
}

int CheckWepKeyInUse(const NCF_WIRELESS_SETTINGS& fetched, uint8_t commMode, uint8_t security, uint8_t keyIndex,
                     bool keyInUseTyped)
{
    // Changing any one of the three calls for a newly typed key, even if the other two stay the
    // same.
    const bool unchanged =
        commMode == fetched.bCommMode && security == fetched.bSecurity && keyIndex == fetched.bKeyIndex;
    return unchanged || keyInUseTyped ? 0 : MSG_WEP_KEY_MISSING;
}

int CheckPassphraseKept(const NCF_WIRELESS_SETTINGS& fetched, int commMode, bool passphraseTyped)
{
    if (passphraseTyped)
        return 0;
    const bool modeKept = commMode < 0 || commMode == fetched.bCommMode;
    // Values 3 and 4 are the ones PreSharedKeySecurity chooses between, so any other security
    // means there is no passphrase to keep.
    return modeKept && (fetched.bSecurity == 3 || fetched.bSecurity == 4) ? 0 : MSG_PASSPHRASE_MISSING;
}

int CheckThreshold(const QString& text, int minimum, int maximum, uint16_t& value)
{
    if (text.isEmpty())
        return MSG_NOT_A_NUMBER;
    // Comparing with '0' to '9' refuses signs, spaces and the digits of other scripts.
    for (const QChar c : text)
        if (c.unicode() < '0' || c.unicode() > '9')
            return MSG_NOT_A_NUMBER;
    // More digits than any threshold has are out of range, not a number the check misreads.
    if (text.size() > 5)
        return MSG_VALUE_RANGE;
    // At most five digits get here, so the number is no more than 99999 and cannot overflow an
    // int. Leading zeros count toward the five: "00256" is read as 256, while "000256" has already
    // been refused. The caller's value is written only after the range check passes.
    const int n = text.toInt();
    if (n < minimum || n > maximum)
        return MSG_VALUE_RANGE;
    value = uint16_t(n);
    return 0;
}
