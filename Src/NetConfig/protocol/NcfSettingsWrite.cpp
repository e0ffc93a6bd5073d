// Settings write: inside the configuration window, the TCP/IP record and a
// read-modify-write of the wireless register blocks, security and keys; the window is
// closed with a reset and the call waits for the restart to begin.
#include <algorithm>
#include <cstring>

#include "platform/Clock.h"
#include "protocol/NcfFrame.h"
#include "protocol/NcfLock.h"
#include "protocol/NcfSession.h"
#include "protocol/NcfSettings.h"
#include "protocol/NcfState.h"
#include "protocol/NcfTrace.h"
#include "protocol/NcfTransport.h"

namespace ncf {
namespace {

constexpr uint32_t kRestartWaitMs = 5000;
constexpr int kWepSlots = 4;
// A slot is one marker byte, non-zero when a key is given, then up to 14 key bytes.
constexpr int kWepSlotLength = 15;

// Result words of the wireless, security and key set replies.
int WirelessSetResult(int received)
{
    // A transport failure comes first: lastResult describes this request just when a reply has
    // arrived.
    if (received < 0)
        return received;
    switch (State().lastResult) {
    case 0x0000: return NCF_OK;
    case 0x1000: return NCF_ERR_INVALID;
    case 0x2000: return NCF_ERR_REFUSED;
    default: return NCF_ERR_OTHER;
    }
}

uint8_t TxRateCode(uint8_t index, uint8_t asRead)
{
    static const uint8_t codes[] = {0x80, 0x01, 0x02, 0x04, 0x08};
    // Indexes 0 to 4 map to a code, so 3 gives 0x04. A larger index sends back asRead, the byte
    // the device reported.
    return index < sizeof codes ? codes[index] : asRead;
}

// Reads a register block and starts the set request as a copy of its first `copied`
// data bytes, so bytes this record does not know go back unchanged.
int StartCopyOfBlock(const Target& target, uint32_t function, int minReply, uint16_t copied, int& requestLength)
{
    int length = BuildRequest('Q', function, 0);
    const int received = SendRecv(target, length, 14);
    if (received < 0)
        return received;
    if (received < minReply)
        return NCF_ERR_SHORT;
    requestLength = BuildRequest('S', function, copied);
    uint8_t block[kReceiveSize];
    ReplyData().Copy(0, copied, block);
    RequestData(copied).Bytes(0, block, copied);
    return NCF_OK;
}

void PutSsid(ByteWriter& data, size_t at, const char* ssid)
{
    // The full 32 bytes are written, zero padded, so no tail of a longer old name survives from
    // the copied block. A 32-character name fills the field and has no terminator.
    uint8_t field[32] = {};
    memcpy(field, ssid, strnlen(ssid, sizeof field));
    data.Bytes(at, field, sizeof field);
}

int WriteRegisterSetA(const Target& target, const NCF_WIRELESS_SETTINGS& w)
{
    int length = 0;
    if (int rc = StartCopyOfBlock(target, FN_WIRELESS_A, 80, 55, length); rc != NCF_OK)
        return rc;
    // Bytes 0 to 5, 42 and 51 to 54 are not set below and go back as they were read.
    ByteWriter d = RequestData(55);
    // Views the copied block inside the request. copy[41] is evaluated before the new rate
    // overwrites it, so an index outside the table keeps the device's own code.
    const uint8_t* copy = State().SendBuffer() + kHeaderLength;
    d.U8(6, w.bCommMode);
    d.U8(7, w.bChannel);
    PutSsid(d, 8, w.szSSID);
    d.U8(40, w.bPowerSave ? 1 : 0);
    d.U8(41, TxRateCode(w.bTxRate, copy[41]));
    d.U8(43, w.bRTSEnable ? 1 : 0);
    d.Be16(44, w.wRTSThreshold);
    d.U8(46, w.bFragmentEnable ? 1 : 0);
    d.Be16(47, w.wFragmentThreshold);
    d.U8(49, w.bRoamingEnable ? 1 : 0);
    d.U8(50, w.bRoamingDensity);
    return WirelessSetResult(SendRecv(target, length, 14));
}

int WriteRegisterSetB(const Target& target, const NCF_WIRELESS_SETTINGS& w)
{
    int length = 0;
    if (int rc = StartCopyOfBlock(target, FN_RADIO_B, 24, 9, length); rc != NCF_OK)
        return rc;
    // Nine bytes stop short of the entry index at offset 9 and the radio entries after it. Byte 6
    // goes back as the device sent it; the record's bModuleParam is not used.
    ByteWriter radio = RequestData(9);
    radio.U8(7, w.bTxRate);
    radio.U8(8, w.bChannel);
    // The radio block must be accepted before the second block is read; if a later step fails, the
    // radio change has already been sent.
    if (int rc = WirelessSetResult(SendRecv(target, length, 14)); rc != NCF_OK)
        return rc;

    if (int rc = StartCopyOfBlock(target, FN_WIRELESS_B, 63, 49, length); rc != NCF_OK)
        return rc;
    ByteWriter d = RequestData(49);
    d.U8(6, w.bCommMode);
    PutSsid(d, 7, w.szSSID);
    d.U8(39, w.bPowerSave ? 1 : 0);
    d.U8(41, w.bRTSEnable ? 1 : 0);
    d.Be16(42, w.wRTSThreshold);
    d.U8(44, w.bFragmentEnable ? 1 : 0);
    d.Be16(45, w.wFragmentThreshold);
    d.U8(47, w.bRoamingEnable ? 1 : 0);
    d.U8(48, w.bRoamingDensity);
    return WirelessSetResult(SendRecv(target, length, 14));
}

int WriteSecurity(const Target& target, const NCF_WIRELESS_SETTINGS& w)
{
    // Built from nothing rather than copied: the set layout has the three selections at 6 to 8,
    // while the reply has them at 17 to 19.
    const int length = BuildRequest('S', FN_SECURITY, 9);
    ByteWriter d = RequestData(9);
    d.Bytes(0, State().lockMac, 6);
    d.U8(6, w.bAuthentication);
    d.U8(7, w.bSecurity);
    d.U8(8, uint8_t(w.bKeyIndex - 1));
    return WirelessSetResult(SendRecv(target, length, 14));
}

int WriteWepKeys(const Target& target, const NCF_WIRELESS_SETTINGS& w)
{
    uint8_t mask = 0;
    int count = 0;
    for (int slot = 0; slot < kWepSlots; ++slot)
        if (w.abKeyData[slot * kWepSlotLength] != 0) {
            mask |= uint8_t(1 << slot);
            ++count;
        }
    if (count == 0)
        return NCF_OK;  // no key given: the device keeps its keys
    // Limited to the 14 bytes behind the marker, so a large bKeyLength cannot read into the next
    // slot.
    const int keyLength = std::min<int>(w.bKeyLength, kWepSlotLength - 1);
    // Keys are packed without gaps in slot order. Slots 0 and 2 with 5-byte keys give mask 0x05,
    // count 2, 20 data bytes and keys at offsets 10 and 15.
    const uint16_t dataLength = uint16_t(10 + count * keyLength);
    const int length = BuildRequest('S', FN_WEP_KEYS_A, dataLength);
    ByteWriter d = RequestData(dataLength);
    d.Bytes(0, State().lockMac, 6);
    d.U8(6, 0);
    d.U8(7, mask);
    d.U8(8, uint8_t(count));
    d.U8(9, uint8_t(keyLength));
    size_t at = 10;
    for (int slot = 0; slot < kWepSlots; ++slot)
        if (mask & (1 << slot)) {
            d.Bytes(at, &w.abKeyData[slot * kWepSlotLength + 1], size_t(keyLength));
            at += size_t(keyLength);
        }
    return WirelessSetResult(SendRecv(target, length, -1));
}

int WritePassphrase(const Target& target, const NCF_WIRELESS_SETTINGS& w)
{
    if (w.bKeyLength == 0)
        return NCF_OK;  // the device keeps its passphrase
    // Capped at the size of abKeyData. The key goes out with its length in front and no added
    // terminator: 8 characters make 15 data bytes.
    const uint8_t keyLength = std::min<uint8_t>(w.bKeyLength, sizeof w.abKeyData);
    const uint16_t dataLength = uint16_t(7 + keyLength);
    const int length = BuildRequest('S', FN_PASSPHRASE, dataLength);
    ByteWriter d = RequestData(dataLength);
    d.Bytes(0, State().lockMac, 6);
    d.U8(6, keyLength);
    d.Bytes(7, w.abKeyData, keyLength);
    return WirelessSetResult(SendRecv(target, length, -1));
}

int WriteTcpip(const Target& target, const NCF_TCPIP_SETTINGS& t)
{
    const int length = BuildRequest('S', FN_TCPIP, 21);
    ByteWriter d = RequestData(21);
    d.U8(0, 0x01);
    d.Bytes(1, State().lockMac, 6);
    // Same offsets as in the reply that ReadTcpip parses; the addresses go out in the byte order
    // they were stored in.
    d.Be16(7, t.wIPMethod);
    d.Bytes(9, &t.dwIPAddress, 4);
    d.Bytes(13, &t.dwSubnetMask, 4);
    d.Bytes(17, &t.dwGateway, 4);
    const int received = SendRecv(target, length, 15);
    if (received < 0)
        return received;
    return received < 37 ? NCF_ERR_SHORT : NCF_OK;
}

int WriteWireless(const Target& target, const NCF_WIRELESS_SETTINGS& w)
{
    int rc = NCF_OK;
    // The register set is chosen by the caller's record, with set A first as in ReadSettings, so
    // wWirelessType has to be filled in beforehand. With neither bit set, just the security and
    // keys are written.
    if (w.wWirelessType & 0x1)
        rc = WriteRegisterSetA(target, w);
    else if (w.wWirelessType & 0x2)
        rc = WriteRegisterSetB(target, w);
    if (rc != NCF_OK)
        return rc;
    if ((rc = WriteSecurity(target, w)) != NCF_OK)
        return rc;
    // Values 1 and 2 take the slotted keys, 3 and 4 the passphrase; with other values no key
    // request is sent.
    if (w.bSecurity == 1 || w.bSecurity == 2)
        return WriteWepKeys(target, w);
    if (w.bSecurity == 3 || w.bSecurity == 4)
        return WritePassphrase(target, w);
    return NCF_OK;
}

int WriteSequence(const Target& target, const NCF_TCPIP_SETTINGS* tcpip, const NCF_WIRELESS_SETTINGS* wireless,
                  const char* password, const char* newPassword)
{
    if (int rc = OpenConfigurationWindow(target, password); rc != NCF_OK)
        return rc;
    if (tcpip)
        if (int rc = WriteTcpip(target, *tcpip); rc != NCF_OK)
            return rc;
    if (wireless)
        if (int rc = WriteWireless(target, *wireless); rc != NCF_OK)
            return rc;
    if (int rc = LockAndReset(target, newPassword); rc != NCF_OK)
        return rc;
    Session& session = CurrentSession();
    if (session.deferRestartPause)
        session.deferredRestartPause = Session::RestartPause{kestrone::Clock().NowMs(), kRestartWaitMs};
    else
        kestrone::Clock().SleepMs(kRestartWaitMs);
    return NCF_OK;
}

int SetSettings(Channel channel, const NCF_TCPIP_SETTINGS* tcpip, const NCF_WIRELESS_SETTINGS* wireless,
                const char* password, const char* newPassword)
{
    // Both checks run before the channel opens, so a bad record or password is refused before the
    // configuration window is touched.
    if (int rc = CheckSettings(tcpip, password, wireless); rc != NCF_OK)
        return rc;
    if (int rc = CheckPassword(newPassword); rc != NCF_OK)
        return rc;
    if (int rc = channel.Open(); rc != NCF_OK)
        return rc;
    return WriteSequence(channel.target(), tcpip, wireless, password, newPassword);
}

}  // namespace
}  // namespace ncf

int NCFSetSettingsByIP(uint32_t address, const NCF_TCPIP_SETTINGS* tcpip, const NCF_WIRELESS_SETTINGS* wireless,
                       const char* password, const char* newPassword)
{
    ncf::TraceName("NCFSetSettingsByIP");
    return ncf::SetSettings(ncf::Channel::ByIP(address), tcpip, wireless, password, newPassword);
}

int NCFSetSettingsByMAC(const uint8_t* mac, uint32_t address, const NCF_TCPIP_SETTINGS* tcpip,
                        const NCF_WIRELESS_SETTINGS* wireless, const char* password, const char* newPassword)
{
    ncf::TraceName("NCFSetSettingsByMAC");
    if (!mac)
        return NCF_ERR_INVALID;
    return ncf::SetSettings(ncf::Channel::ByMAC(mac, address), tcpip, wireless, password, newPassword);
}

int NCFSetSettingsByHndl(CPortSupport* port, const NCF_TCPIP_SETTINGS* tcpip, const NCF_WIRELESS_SETTINGS* wireless,
                         const char* password, const char* newPassword)
{
    ncf::TraceName("NCFSetSettingsByHndl");
    if (!port)
        return NCF_ERR_INVALID;
    return ncf::SetSettings(ncf::Channel::ByPort(port), tcpip, wireless, password, newPassword);
}
