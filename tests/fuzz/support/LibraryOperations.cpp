/*
 * Turns the option bytes at the start of an input into a library call that can be run more than
 * once. Each maker reads its bytes up front in a fixed order and captures the decoded values in
 * the call, so both twin runs do the same thing and the rest of the input is left for the device's
 * answers. Output records start out filled with a marker byte and are added to the run's Record
 * whatever the result, so failed reads are compared too. RunUdpTarget joins the steps for a UDP
 * target.
 */
#include "LibraryOperations.h"

#include <cstring>

#include "FuzzConstants.h"
#include "protocol/NCFLib.h"
#include "protocol/NcfFrame.h"
#include "protocol/NcfState.h"
#include "protocol/NcfTransport.h"

namespace fuzz {
namespace {

constexpr uint32_t kByMacAddress = 0xFFFFFFFFu;  // the broadcast a by-MAC call names

// Gives 1 to 3 sends: byte 5 gives 3, and byte 0 or a used-up input gives 1.
int Sends(FuzzInput& options) { return 1 + options.Byte() % 3; }

// Runs `read` on an output record that starts with bytes no reply gives (so a field left
// unwritten shows), puts the record into `out` and returns the result.
template <typename T, typename Read>
int ReadInto(Record& out, Read read)
{
    T value;
    // The whole object is filled, padding included, because Put copies every byte of it; leftover
    // stack bytes would make the twin runs differ by chance.
    memset(&value, 0x5C, sizeof value);
    const int rc = read(&value);
    out.Put(value);
    return rc;
}

// The same for a text buffer of NCF_TEXT_FIELD bytes.
template <typename Read>
int ReadText(Record& out, Read read)
{
    char text[NCF_TEXT_FIELD];
    memset(text, 0x5C, sizeof text);
    const int rc = read(text);
    // The whole buffer is recorded, not just the text up to its null, so bytes written after the
    // terminator are compared as well.
    out.PutBytes(text, sizeof text);
    return rc;
}

// Settings reads fill two records; `read` gets both (either may be left out by passing null).
template <typename Read>
int ReadSettingsInto(Record& out, bool withTcpip, bool withWireless, Read read)
{
    // The inner record is added first, so the wireless bytes come before the TCP/IP bytes. A
    // record left out is still added, as marker bytes, which keeps the layout the same for every
    // form.
    return ReadInto<NCF_TCPIP_SETTINGS>(out, [&](NCF_TCPIP_SETTINGS* tcpip) {
        return ReadInto<NCF_WIRELESS_SETTINGS>(out, [&](NCF_WIRELESS_SETTINGS* wireless) {
            return read(withTcpip ? tcpip : nullptr, withWireless ? wireless : nullptr);
        });
    });
}

NCF_TCPIP_SETTINGS NewTcpip()
{
    NCF_TCPIP_SETTINGS t{};
    t.wIPMethod = 0x0004;
    t.dwIPAddress = 0x0A0012C6u;  // 198.18.0.10
    t.dwSubnetMask = 0x00FFFFFFu;
    // The low byte is the first octet, as in the address above, so this gateway ends in .1 on the
    // same subnet.
    t.dwGateway = 0x010012C6u;
    return t;
}

// Builds a wireless record whose fields stay in a fixed range for any option byte. `channel` sets
// two of them: 13 gives channel 3 and rate 3.
NCF_WIRELESS_SETTINGS NewWireless(bool setB, uint8_t security, uint8_t channel)
{
    NCF_WIRELESS_SETTINGS w{};
    w.wWirelessType = setB ? 0x2 : 0x1;
    w.bChannel = uint8_t(1 + channel % 11);
    // Ten letters are copied without a terminator; the zeroed record supplies what follows.
    memcpy(w.szSSID, "shop-floor", 10);
    w.bCommMode = 1;
    w.bSecurity = uint8_t(security % 5);
    w.bKeyIndex = 1;
    w.bTxRate = uint8_t(channel % 5);
    w.wRTSThreshold = 2347;
    w.wFragmentThreshold = 2346;
    // Security 1 takes the first 5 bytes of the key text and 2 takes all 13. The key starts at
    // index 1 because index 0 is the slot's mark, and the slot agrees with bKeyIndex. Security 0
    // leaves the key fields zero.
    if (w.bSecurity == 1 || w.bSecurity == 2) {
        w.bKeyLength = w.bSecurity == 1 ? 5 : 13;
        w.abKeyData[0] = 1;  // slot 1 holds a key
        memcpy(&w.abKeyData[1], "0123456789abc", w.bKeyLength);
    } else if (w.bSecurity >= 3) {
        // Security 3 and 4 have no slot mark: the phrase starts at index 0.
        w.bKeyLength = 12;
        memcpy(w.abKeyData, "pass-phrase!", 12);
    }
    return w;
}

constexpr char kLetters[] = {'Q', 'S', 'C', 'P', 'I', 'q', 'X'};
constexpr uint32_t kFunctions[] = {ncf::FN_NIC_INFO, ncf::FN_TCPIP,    ncf::FN_WIRELESS_A, ncf::FN_LOCK,
                                   ncf::FN_IFB_INFO, ncf::FN_LOCATION, 0xFFFFFFFFu,        ncf::FN_PRINTER_INFO};
constexpr int kMacPositions[] = {-1, 14, 15, 54, 1018, 1024};

// Wraps the byte around the table, so every value picks an entry: 9 among the seven letters gives
// index 2, 'C'. The order of the tables is part of the input layout; reordering one changes what
// existing inputs mean.
template <typename T, size_t N>
const T& Pick(const T (&table)[N], uint8_t n)
{
    return table[n % N];
}

}  // namespace

Operation NicInfoOperation(FuzzInput& options)
{
    const bool byMac = options.Byte() & 1;
    Operation op;
    op.retries = Sends(options);
    op.call = [byMac](Peer&, Record& out) {
        return ReadInto<NCF_NIC_INFO>(out, [byMac](NCF_NIC_INFO* info) {
            return byMac ? NCFGetNICInfoByMAC(kDeviceMac, kByMacAddress, info) : NCFGetNICInfo(kLibraryAddress, info);
        });
    };
    return op;
}

Operation SettingsReadOperation(FuzzInput& options)
{
    const uint8_t form = options.Byte();
    Operation op;
    op.retries = Sends(options);
    op.call = [form](Peer&, Record& out) {
        // A set bit takes a record away: form 0 asks for both by IP, form 7 passes two nulls by
        // MAC.
        return ReadSettingsInto(out, !(form & 2), !(form & 4), [form](NCF_TCPIP_SETTINGS* t, NCF_WIRELESS_SETTINGS* w) {
            return (form & 1) ? NCFGetSettingsByMAC(kDeviceMac, kByMacAddress, t, w)
                              : NCFGetSettingsByIP(kLibraryAddress, t, w);
        });
    };
    return op;
}

// Adds nothing to the Record itself, so the twin runs are compared by the result, the library's
// last values and the requests sent.
Operation SettingsWriteOperation(FuzzInput& options)
{
    const uint8_t form = options.Byte();
    const uint8_t security = options.Byte();
    const uint8_t channel = options.Byte();
    const bool newPassword = options.Byte() & 1;
    Operation op;
    op.retries = Sends(options);
    op.call = [=](Peer&, Record&) {
        // Both records are built inside the call, so each run starts from fresh copies and the
        // pointers stay valid until the call returns.
        const NCF_TCPIP_SETTINGS tcpip = NewTcpip();
        const NCF_WIRELESS_SETTINGS wireless = NewWireless(form & 8, security, channel);
        const NCF_TCPIP_SETTINGS* t = (form & 2) ? nullptr : &tcpip;
        const NCF_WIRELESS_SETTINGS* w = (form & 4) ? nullptr : &wireless;
        const char* next = newPassword ? "new-secret" : kPassword;
        return (form & 1) ? NCFSetSettingsByMAC(kDeviceMac, kByMacAddress, t, w, kPassword, next)
                          : NCFSetSettingsByIP(kLibraryAddress, t, w, kPassword, next);
    };
    return op;
}

Operation StatusOperation(FuzzInput& options)
{
    const int query = options.Byte() % 3;
    Operation op;
    op.retries = Sends(options);
    op.call = [query](Peer&, Record& out) {
        // The board status has a record type of its own, so it is split off before the two link
        // status queries, which share one.
        if (query == 2)
            return ReadInto<NCF_IFB_STATUS>(out,
                                            [](NCF_IFB_STATUS* s) { return NCFGetIFBStatusByIP(kLibraryAddress, s); });
        return ReadInto<NCF_WIFI_STATUS>(out, [query](NCF_WIFI_STATUS* s) {
            return query == 1 ? NCFGetWiFiStatusByMAC(kDeviceMac, kByMacAddress, s)
                              : NCFGetWiFiStatus(kLibraryAddress, s);
        });
    };
    return op;
}

Operation IdentityTextOperation(FuzzInput& options)
{
    const int which = options.Byte() % 4;
    Operation op;
    op.retries = Sends(options);
    op.call = [which](Peer&, Record& out) {
        // Only the two reads have a text to record; the two writes show in their requests and
        // result.
        switch (which) {
        case 0: return ReadText(out, [](char* text) { return NCFGetLocation(kLibraryAddress, text); });
        case 1: return ReadText(out, [](char* text) { return NCFGetAdmin(kLibraryAddress, text); });
        case 2: return NCFSetLocation(kLibraryAddress, "Back office", kPassword);
        default: return NCFSetModelName(kDeviceMac, kByMacAddress, "QX-200", kDeviceMac, kPassword);
        }
    };
    return op;
}

// Goes below the library's named calls to a single exchange, so letters, functions and filters can
// be paired freely. The filter byte holds two options: 0x07 turns the MAC on and picks entry 3 of
// the positions, 54.
Operation AcceptanceOperation(FuzzInput& options)
{
    const char letter = Pick(kLetters, options.Byte());
    const uint32_t function = Pick(kFunctions, options.Byte());
    const uint8_t filter = options.Byte();
    const bool withMac = filter & 1;
    const int position = Pick(kMacPositions, uint8_t(filter >> 1));
    Operation op;
    op.retries = Sends(options);
    op.call = [=](Peer&, Record& out) {
        // The exchange is given only the request's length, not its bytes, so the request has to be
        // built first.
        const int length = ncf::BuildRequest(letter, function, 0);
        const int rc = ncf::SendRecvNVCP(-1, kLibraryAddress, length, withMac ? kDeviceMac : nullptr, position);
        // A positive result is used as the number of bytes received. Only these are recorded,
        // since the buffer beyond them holds the run's filling, which differs between the twins.
        if (rc > 0)
            out.PutBytes(ncf::State().ReceiveBuffer(), size_t(rc));
        return rc;
    };
    return op;
}

Operation PortOperation(FuzzInput& options)
{
    Operation op;
    op.portHandler = options.Byte() & 1;
    const int which = options.Byte() % 4;
    op.retries = Sends(options);
    op.call = [which](Peer& device, Record& out) {
        // The port is fetched inside the call because each run has a peer of its own.
        CPortSupport* port = device.Port();
        switch (which) {
        case 0: return ReadInto<NCF_NIC_INFO>(out, [port](NCF_NIC_INFO* i) { return NCFGetNICInfoByHndl(port, i); });
        case 1:
            return ReadSettingsInto(out, true, true, [port](NCF_TCPIP_SETTINGS* t, NCF_WIRELESS_SETTINGS* w) {
                return NCFGetSettingsByHndl(port, t, w);
            });
        case 2:
            return ReadInto<NCF_IFB_STATUS>(out, [port](NCF_IFB_STATUS* s) { return NCFGetIFBStatusByHndl(port, s); });
        default: return ReadText(out, [port](char* text) { return NCFGetLocationByHndl(port, text); });
        }
    };
    return op;
}

int RunUdpTarget(const uint8_t* data, size_t size, OperationMaker make, const char* what)
{
    FuzzInput input(data, size);
    // The maker has to run before Answers(), which takes all that is left of the input.
    const Operation op = make(input);
    return RunTwice(UdpScript(input.Answers()), op.retries, op.call, what);
}

}  // namespace fuzz
