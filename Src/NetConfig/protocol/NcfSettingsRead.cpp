// Settings read: NIC information, TCP/IP record and, for wireless interfaces, the
// register-set word, capabilities, register set A or B and the security selection.
#include <cstring>

#include "protocol/NcfFrame.h"
#include "protocol/NcfNicInfo.h"
#include "protocol/NcfSettings.h"
#include "protocol/NcfState.h"
#include "protocol/NcfTrace.h"
#include "protocol/NcfTransport.h"

namespace ncf {
namespace {

constexpr uint8_t kAdhocCapsLevel = 0x37;  // devices from this level report ad hoc security caps
constexpr uint16_t kMethodUnset = 0x8000;
// One radio entry; its last six bytes hold the rate caps at offset 33 and the channel caps at
// offset 37.
constexpr int kRadioEntryLength = 39;

// Sends a data-less query and requires a reply of at least minReply bytes.
int Query(const Target& target, uint32_t function, int macPosition, int minReply)
{
    const int length = BuildRequest('Q', function, 0);
    const int received = SendRecv(target, length, macPosition);
    if (received < 0)
        return received;
    // minReply counts the 14-byte header too, so a caller that reads data up to offset n asks for
    // at least 15 + n. Callers tell failure from length by the sign alone.
    return received < minReply ? NCF_ERR_SHORT : received;
}

int ReadTcpip(const Target& target, NCF_TCPIP_SETTINGS* t)
{
    if (int rc = Query(target, FN_TCPIP, 15, 37); rc < 0)
        return rc;
    const ByteReader d = ReplyData();
    // The method words are converted from big-endian, while the three addresses are copied byte
    // for byte and so stay in network order.
    t->wIPMethod = d.Be16(7);
    d.Copy(9, 4, &t->dwIPAddress);
    d.Copy(13, 4, &t->dwSubnetMask);
    d.Copy(17, 4, &t->dwGateway);
    t->wIPMethodCaps = d.Be16(21);
    // A zero method or caps word is stored as 0x8000, so after a successful read neither field is
    // zero.
    if (t->wIPMethod == 0)
        t->wIPMethod = kMethodUnset;
    if (t->wIPMethodCaps == 0)
        t->wIPMethodCaps = kMethodUnset;
    return NCF_OK;
}

int ReadCapabilities(const Target& target, NCF_WIRELESS_SETTINGS* w)
{
    if (int rc = Query(target, FN_WIRELESS_TYPE, 14, 22); rc < 0)
        return rc;
    // Taken before the next query, whose reply replaces this one in the shared receive buffer.
    w->wWirelessType = ReplyData().Be16(6);

    if (int rc = Query(target, FN_WIRELESS_CAPS, 14, 28); rc < 0)
        return rc;
    const ByteReader d = ReplyData();
    w->bCommModeCaps = d.U8(6);
    uint8_t caps = 0;
    // Data bytes 7 to 13 become bits 0 to 6, and just the value 1 sets a bit: ones at bytes 7 and
    // 9 give 0x05.
    for (int k = 0; k < 7; ++k)
        if (d.U8(size_t(7 + k)) == 1)
            caps |= uint8_t(1 << k);
    // The 28 bytes required above end at data byte 13, so byte 15 is looked at when the reply
    // reaches it; otherwise bit 7 stays clear.
    if (d.Holds(15, 1) && d.U8(15) == 1)
        caps |= 0x80;
    w->bDetailCaps = caps;
    return NCF_OK;
}

int ReadRegisterSetA(const Target& target, NCF_WIRELESS_SETTINGS* w)
{
    if (int rc = Query(target, FN_WIRELESS_A, 14, 80); rc < 0)
        return rc;
    const ByteReader d = ReplyData();
    w->bCommMode = d.U8(6);
    w->bChannel = d.U8(7);
    d.Text(8, 32, w->szSSID);
    w->bPowerSave = d.U8(40) == 1;
    w->bTxRate = TxRateIndexFromCode(d.U8(41));
    w->bRTSEnable = d.U8(43) == 1;
    w->wRTSThreshold = d.Be16(44);
    w->bFragmentEnable = d.U8(46) == 1;
    w->wFragmentThreshold = d.Be16(47);
    w->bRoamingEnable = d.U8(49) == 1;
    w->bRoamingDensity = d.U8(50);
    w->wChannelCaps = d.Be16(55);
    w->dwTxRateCaps = 31;  // register set A offers the five rates of its rate codes
    return NCF_OK;
}

int ReadRegisterSetB(const Target& target, NCF_WIRELESS_SETTINGS* w)
{
    const int received = Query(target, FN_RADIO_B, 14, 24);
    if (received < 0)
        return received;
    const ByteReader d = ReplyData();
    // Index of the current radio entry, counted from zero. With n = 2 the reply needs 24 + 39 * 3
    // = 141 bytes, or 127 after the header; the entry starts at 10 + 78 = 88 and its last word
    // sits at 125 and 126.
    const int n = d.U8(9);
    // The reply must hold the whole current entry.
    if (received < 24 + kRadioEntryLength * (n + 1))
        return NCF_ERR_SHORT;
    w->bModuleParam = d.U8(6);
    // Stored as received, unlike register set A, where the rate code is turned into an index.
    w->bTxRate = d.U8(7);
    w->bChannel = d.U8(8);
    const size_t entry = size_t(10 + kRadioEntryLength * n);
    w->dwTxRateCaps = d.Be32(entry + 33);
    w->wChannelCaps = d.Be16(entry + 37);

    if (int rc = Query(target, FN_WIRELESS_B, 14, 63); rc < 0)
        return rc;
    const ByteReader s = ReplyData();
    w->bCommMode = s.U8(6);
    s.Text(7, 32, w->szSSID);
    w->bPowerSave = s.U8(39) == 1;
    w->bRTSEnable = s.U8(41) == 1;
    w->wRTSThreshold = s.Be16(42);
    w->bFragmentEnable = s.U8(44) == 1;
    w->wFragmentThreshold = s.Be16(45);
    w->bRoamingEnable = s.U8(47) == 1;
    w->bRoamingDensity = s.U8(48);
    return NCF_OK;
}

int ReadSecurity(const Target& target, NCF_WIRELESS_SETTINGS* w, uint8_t softwareLevel)
{
    const int received = Query(target, FN_SECURITY, 14, 34);
    if (received < 0)
        return received;
    const ByteReader d = ReplyData();
    w->wSecurityCapsInfra = d.Be16(6);
    w->bAuthentication = d.U8(17);
    w->bSecurity = d.U8(18);
    // The device counts keys from 0 and the record from 1; WriteSecurity takes the one off again.
    w->bKeyIndex = uint8_t(d.U8(19) + 1);
    // The ad hoc word ends at data byte 21, hence the 36 bytes. A lower level or a shorter reply
    // falls back to the infrastructure caps.
    w->wSecurityCapsAdhoc = softwareLevel >= kAdhocCapsLevel && received >= 36 ? d.Be16(20) : w->wSecurityCapsInfra;
    // Keys and passphrases are never read back; only the WEP key size follows the security.
    w->bKeyLength = w->bSecurity == 1 ? 5 : w->bSecurity == 2 ? 13 : 0;
    return NCF_OK;
}

}  // namespace

uint8_t TxRateIndexFromCode(uint8_t code)
{
    switch (code) {
    case 0x01: return 1;
    case 0x02: return 2;
    case 0x04: return 3;
    case 0x08: return 4;
    default: return 0;  // 0x80 automatic, and codes this record cannot express
    }
}

int ReadSettings(const Target& target, NCF_TCPIP_SETTINGS* tcpip, NCF_WIRELESS_SETTINGS* wireless)
{
    if (int rc = NICInfo(target); rc != NCF_OK)
        return rc;
    const NicExtras nic = LastNicExtras();
    if (tcpip)
        if (int rc = ReadTcpip(target, tcpip); rc != NCF_OK)
            return rc;
    // On a wired interface the call succeeds and leaves the wireless record untouched, which for
    // GetSettings means all zero.
    if (!wireless || !State().wireless)
        return NCF_OK;

    if (int rc = ReadCapabilities(target, wireless); rc != NCF_OK)
        return rc;
    wireless->bNICExtra = nic.extra;
    int rc = NCF_OK;
    // Set A wins when both bits are set. With neither bit the register fields keep their earlier
    // values and the security is still read.
    if (wireless->wWirelessType & 0x1)
        rc = ReadRegisterSetA(target, wireless);
    else if (wireless->wWirelessType & 0x2)
        rc = ReadRegisterSetB(target, wireless);
    if (rc != NCF_OK)
        return rc;
    return ReadSecurity(target, wireless, nic.softwareLevel);
}

static int GetSettings(Channel channel, NCF_TCPIP_SETTINGS* tcpip, NCF_WIRELESS_SETTINGS* wireless)
{
    if (!tcpip && !wireless)
        return NCF_ERR_INVALID;
    // Cleared before the channel opens, so a failed call does not leave the caller's old values
    // behind. A failure midway can still leave a partly filled record.
    if (tcpip)
        memset(tcpip, 0, sizeof *tcpip);
    if (wireless)
        memset(wireless, 0, sizeof *wireless);
    if (int rc = channel.Open(); rc != NCF_OK)
        return rc;
    return ReadSettings(channel.target(), tcpip, wireless);
}

}  // namespace ncf

int NCFGetSettingsByIP(uint32_t address, NCF_TCPIP_SETTINGS* tcpip, NCF_WIRELESS_SETTINGS* wireless)
{
    ncf::TraceName("NCFGetSettingsByIP");
    return ncf::GetSettings(ncf::Channel::ByIP(address), tcpip, wireless);
}

int NCFGetSettingsByMAC(const uint8_t* mac, uint32_t address, NCF_TCPIP_SETTINGS* tcpip,
                        NCF_WIRELESS_SETTINGS* wireless)
{
    ncf::TraceName("NCFGetSettingsByMAC");
    if (!mac)
        return NCF_ERR_INVALID;
    return ncf::GetSettings(ncf::Channel::ByMAC(mac, address), tcpip, wireless);
}

int NCFGetSettingsByHndl(CPortSupport* port, NCF_TCPIP_SETTINGS* tcpip, NCF_WIRELESS_SETTINGS* wireless)
{
    ncf::TraceName("NCFGetSettingsByHndl");
    if (!port)
        return NCF_ERR_INVALID;
    return ncf::GetSettings(ncf::Channel::ByPort(port), tcpip, wireless);
}
