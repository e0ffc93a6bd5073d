#include "protocol/NcfLock.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "protocol/NcfFrame.h"
#include "protocol/NcfState.h"
#include "protocol/NcfTrace.h"

namespace ncf {
namespace {

constexpr int kLockMacPosition = 14;
// 14 header bytes plus 11 data bytes, the size of the fixed block that a command carries in front
// of its password.
constexpr int kLockMinReply = 25;
constexpr uint16_t kWrongPassword = 0x1000;

// A null password counts as an empty one and goes out with length 0.
size_t PasswordLength(const char* password) { return password ? strlen(password) : 0; }

std::array<uint8_t, 4> Octets(uint32_t networkOrder)
{
    std::array<uint8_t, 4> octets;
    memcpy(octets.data(), &networkOrder, octets.size());
    return octets;
}

// Builds and exchanges one lock command; result word 0 is success. Returns the reply's
// result word through `result` for the caller's own mapping.
int ExchangeLockCommand(const Target& target, uint8_t subCommand, uint8_t parameter, const char* password,
                        uint16_t& result)
{
    // The data length 0 is provisional: SetPasswordBlock writes the real one, so it must run after
    // BuildRequest has laid down the header. A 5-character password gives 14 + 11 + 5 = 30 bytes
    // to send.
    BuildRequest('S', FN_LOCK, 0);
    const int length = kHeaderLength + 11 + SetPasswordBlock(subCommand, parameter, password);
    const int received = SendRecv(target, length, kLockMacPosition);
    if (received < 0)
        return received;
    if (received < kLockMinReply)
        return NCF_ERR_SHORT;
    // Copied right after the exchange, because the next accepted reply overwrites lastResult.
    result = State().lastResult;
    return NCF_OK;
}

int ClosingCommand(const Target& target, uint8_t subCommand, uint8_t parameter, const char* password)
{
    uint16_t result = 0;
    if (int rc = ExchangeLockCommand(target, subCommand, parameter, password, result); rc != NCF_OK)
        return rc;
    // Any nonzero word counts as a refusal here, 0x1000 included; only UnLockForMe singles that
    // one out.
    return result == 0 ? NCF_OK : NCF_ERR_REFUSED;
}

}  // namespace

int SetPasswordBlock(uint8_t subCommand, uint8_t parameter, const char* password)
{
    // Callers have refused passwords over 32 bytes; the clamp only keeps the buffer safe.
    const size_t n = std::min<size_t>(PasswordLength(password), NCF_MAX_PASSWORD);
    uint8_t* request = State().SendBuffer();
    ByteWriter header(request, kHeaderLength);
    // The length field covers the 11 fixed bytes and the password: 16 for 5 characters, at most 43
    // for 32.
    header.Be16(12, uint16_t(11 + n));
    ByteWriter data(request + kHeaderLength, 11 + n);
    data.Bytes(0, State().lockMac, 6);
    data.U8(6, subCommand);
    data.U8(7, 0);
    data.U8(8, parameter);
    data.Be16(9, uint16_t(n));
    if (n)
        data.Bytes(11, password, n);
    return int(n);
}

int IsLock(const Target& target)
{
    Trace("   IsLock\n");
    const int length = BuildRequest('Q', FN_LOCK, 0);
    const int received = SendRecv(target, length, kLockMacPosition);
    if (received < 0)
        return received;
    if (received < kLockMinReply)
        return NCF_ERR_SHORT;
    // Reached only with a long enough reply, so a failed query leaves the previous lock MAC in
    // place.
    ReplyData().Copy(0, 6, State().lockMac);
    return NCF_OK;
}

int Lock(const Target& target, const char* password)
{
    Trace("   Lock\n");
    return ClosingCommand(target, LOCK_SUB_LOCK, 0x00, password);
}

int LockAndReset(const Target& target, const char* password)
{
    Trace("   Lock & Reset\n");
    return ClosingCommand(target, LOCK_SUB_LOCK_AND_RESET, 0x12, password);
}

int ResetFactoryDefaultCommand(const Target& target, const char* password)
{
    Trace("   reset factory default\n");
    return ClosingCommand(target, LOCK_SUB_FACTORY_DEFAULT, 0x12, password);
}

int UnLockForMe(const Target& target, uint8_t parameter, const char* password)
{
    Trace("   UnLockForMe\n");
    uint16_t result = 0;
    if (int rc = ExchangeLockCommand(target, LOCK_SUB_UNLOCK_FOR_ME, parameter, password, result); rc != NCF_OK)
        return rc;
    if (result == 0)
        return NCF_OK;
    return result == kWrongPassword ? NCF_ERR_PASSWORD : NCF_ERR_REFUSED;
}

int OpenConfigurationWindow(const Target& target, const char* password)
{
    // Must precede the unlock, whose password block carries the MAC that this query stores.
    if (int rc = IsLock(target); rc != NCF_OK)
        return rc;
    return UnLockForMe(target, kUnlockParameter, password);
}

int CheckPassword(const char* password)
{
    // 32 characters pass, 33 are refused.
    if (PasswordLength(password) > size_t(NCF_MAX_PASSWORD))
        return NCF_ERR_PASSWORD;
    Trace("  OK passwd\n");
    return NCF_OK;
}

// A null tcpip or wireless pointer means that part is not being changed and skips its checks; the
// password is checked in either case.
int CheckSettings(const NCF_TCPIP_SETTINGS* tcpip, const char* password, const NCF_WIRELESS_SETTINGS* wireless)
{
    if (tcpip) {
        // Network-order values: their octets lie in memory in address order on every host.
        const std::array<uint8_t, 4> address = Octets(tcpip->dwIPAddress);
        const std::array<uint8_t, 4> mask = Octets(tcpip->dwSubnetMask);
        constexpr std::array<uint8_t, 4> loopback{127, 0, 0, 1};
        constexpr std::array<uint8_t, 4> broadcast{255, 255, 255, 255};
        if (address == loopback || address == broadcast)
            return NCF_ERR_INVALID;
        if (mask[0] != 0xFF)
            return NCF_ERR_INVALID;
    }
    Trace("  OK ncfb\n");
    if (int rc = CheckWirelessSettings(wireless); rc != NCF_OK)
        return rc;
    return CheckPassword(password);
}

int CheckWirelessSettings(const NCF_WIRELESS_SETTINGS* w)
{
    if (w) {
        const bool channel = w->bChannel >= 1 && w->bChannel <= 11;
        const bool authentication = w->bAuthentication <= 1 || w->bAuthentication == 4 || w->bAuthentication == 5;
        const bool security = w->bSecurity <= 4;
        // Stays true for security 0, where the key length is not looked at. Length 0 passes in the
        // other modes too; otherwise 1 and 2 take exactly 5 or 13, and 3 and 4 take 8 to 63.
        bool keyLength = true;
        if (w->bSecurity == 1 || w->bSecurity == 2)
            keyLength = w->bKeyLength == 0 || w->bKeyLength == 5 || w->bKeyLength == 13;
        else if (w->bSecurity == 3 || w->bSecurity == 4)
            keyLength = w->bKeyLength == 0 || (w->bKeyLength >= 8 && w->bKeyLength <= 63);
        const bool keyIndex = w->bKeyIndex >= 1 && w->bKeyIndex <= 4;
        const bool mode = w->bCommMode <= 1;
        if (!(channel && authentication && security && keyLength && keyIndex && mode))
            return NCF_ERR_INVALID;
    }
    Trace("  OK ncfw\n");
    return NCF_OK;
}

}  // namespace ncf
