/*
 * Turns the options of kestrone set into the records and texts a CTransmitSequence carries, judged
 * against what the device reported. BuildSetChanges makes one Builder and runs its stages in
 * order: texts, TCP/IP, wireless. The two record stages copy the fetched record, lay the given
 * options over the copy, check the merged result and list before and after; the bit in the change
 * mask is set only when something differs. All stages append to the same changes and differences,
 * so a record's test starts at its own first entry. The first failure ends the run with its
 * message in fault.
 */
#include "Cli/CliSetChanges.h"

#include <cstring>

#include "Cli/CliOptions.h"
#include "Cli/CliSetDifference.h"
#include "transmit/SettingsRecords.h"
#include "transmit/SettingsValidation.h"

namespace cli {
namespace {

constexpr int kTextLimit = 255;   // location and administrator
constexpr int kModelLimit = 128;  // model name

// The method bits a mode needs in the interface's capabilities.
bool ModeSupported(int mode, uint16_t caps)
{
    switch (mode) {
    case IP_MODE_MANUAL: return caps & 0x8000;
    // Automatic counts as offered as soon as one of the DHCP, BOOTP or RARP bits is set. With caps
    // 0x8004, manual, auto and dhcp pass, while bootp (0x0002) and rarp (0x0001) are refused.
    case IP_MODE_AUTO: return caps & 0x0007;
    case IP_MODE_DHCP: return caps & 0x0004;
    case IP_MODE_BOOTP: return caps & 0x0002;
    case IP_MODE_RARP: return caps & 0x0001;
    default: return false;
    }
}

// Compares the first four characters without regard to case, so "ql-n800" matches and a name
// shorter than four characters cannot.
bool StartsWithQLN(const char* model)
{
    return QString::fromLatin1(model).left(4).compare(QLatin1String("QL-N"), Qt::CaseInsensitive) == 0;
}

// Holds references only, so everything given to the constructor must outlive it. A stage returns
// true both when it had nothing to do and when it applied its options; false means Fail has
// already put the message in fault.
class Builder {
public:
    Builder(const SetOptions& o, const Secrets& s, const TransmitCommand& c, const TransmitDevice& d,
            const CommandStrings& strings, CTransmitSequence& seq, std::vector<std::string>& changes,
            SetDifferences& differences, std::string& fault)
        : o(o), s(s), c(c), d(d), strings(strings), seq(seq), changes(changes), differences(differences), fault(fault)
    {}

    bool Texts();
    bool Tcpip();
    bool Wireless();

private:
    bool Fail(std::string message)
    {
        fault = std::move(message);
        return false;
    }
    bool FailWith(int messageId) { return Fail(strings.Message(messageId)); }
    bool Text(const std::optional<std::string>& given, const QString& held, int bit, int limit, const char* name,
              const char* what, QString& into);
    bool Address(const std::optional<std::string>& given, uint32_t fetched, const char* what, uint32_t& into);
    bool Security(NCF_WIRELESS_SETTINGS& w, uint8_t commMode);
    bool Details(NCF_WIRELESS_SETTINGS& w);

    const SetOptions& o;
    const Secrets& s;
    const TransmitCommand& c;
    const TransmitDevice& d;
    const CommandStrings& strings;
    CTransmitSequence& seq;
    std::vector<std::string>& changes;
    SetDifferences& differences;
    std::string& fault;
};

// Handles one text option. The limit counts the characters of the decoded text, not the bytes
// typed. An option that repeats the held text is still listed in differences, as unchanged, but
// returns before the change bit and the line are added.
bool Builder::Text(const std::optional<std::string>& given, const QString& held, int bit, int limit, const char* name,
                   const char* what, QString& into)
{
    if (!given)
        return true;
    const QString text = QString::fromLocal8Bit(*given);
    if (const int message = CheckDeviceText(text))
        return FailWith(message);
    if (text.size() > limit)
        return Fail(std::string(what) + " has at most " + std::to_string(limit) + " characters");
    into = text;
    AddDifference(name, held, text, differences);
    if (held == text)
        return true;
    seq.m_nChangeMask |= bit;
    changes.push_back(std::string(what) + ": \"" + *given + "\"");
    return true;
}

bool Builder::Texts()
{
    // What the device cannot take this way is refused before anything is sent.
    if ((o.location || o.admin) && c.target.byMac)
        return Fail(strings.Message(20024) + " (--location and --admin need the device's address or port)");
    // The length is bounded by the field's size, so a name that fills the array without a
    // terminating zero is read no further than its end.
    const char* model = d.record.NicInfo.szModelName;
    const QString modelName =
        QString::fromLocal8Bit(model, qsizetype(strnlen(model, sizeof d.record.NicInfo.szModelName)));
    // The && chain stops at the first text refused, so its message in fault is not overwritten by
    // a later one.
    return Text(o.location, d.location, CHG_LOCATION, kTextLimit, "location", "location", seq.m_strLocation) &&
           Text(o.admin, d.admin, CHG_ADMIN, kTextLimit, "admin", "administrator", seq.m_strAdminName) &&
           Text(o.modelName, modelName, CHG_MODEL_NAME, kModelLimit, "model-name", "model name", seq.m_strModelName);
}

// The fetched value goes in first, so an option not given leaves the record's address as the
// device holds it.
bool Builder::Address(const std::optional<std::string>& given, uint32_t fetched, const char* what, uint32_t& into)
{
    into = fetched;
    if (!given)
        return true;
    const auto parsed = ParseAddress(*given);
    if (!parsed)
        return Fail("\"" + *given + "\" is not a " + what + " (four numbers from 0 to 255)");
    into = *parsed;
    return true;
}

bool Builder::Tcpip()
{
    if (!o.TcpipGiven())
        return true;
    const NCF_TCPIP_SETTINGS& fetched = d.tcpip;
    const uint16_t caps = fetched.wIPMethodCaps;
    const int modeAtOpen = IpModeOf(fetched);
    // Without --method the interface's present mode is the one the other options are tested
    // against: --ip alone passes on a device already set to manual and is refused on one using
    // DHCP.
    const int mode = o.method.value_or(modeAtOpen);
    // As on the page, a mode the interface does not offer cannot be chosen; the one it is in
    // stays selected.
    if (mode != modeAtOpen && !ModeSupported(mode, caps))
        return Fail(std::string("the interface does not offer --method ") + IpMethodName(mode));
    if (o.ip && mode != IP_MODE_MANUAL)
        return Fail("--ip needs --method manual");
    if ((o.mask || o.gateway) && mode == IP_MODE_DHCP)
        return Fail("with --method dhcp the server gives the mask and the gateway");
    if (o.apipa && !(caps & 0x10))
        return Fail("the interface does not offer APIPA");
    // Only switching APIPA on conflicts with a manual address; switching it off is accepted there,
    // provided the interface has the capability tested above.
    if (o.apipa && *o.apipa && mode == IP_MODE_MANUAL)
        return Fail("APIPA needs an automatic --method");
    if (o.ping && !(caps & 0x08))
        return Fail("the interface does not offer an address set by ping");

    NCF_TCPIP_SETTINGS& tcp = seq.m_tcpip;
    // The whole record is copied before the options are applied, so fields no option touches go
    // back to the device with the values it gave.
    tcp = fetched;
    // As on the page: an address given by a server stays as read; DHCP gives the mask and
    // gateway too.
    if (!Address(mode == IP_MODE_MANUAL ? o.ip : std::nullopt, fetched.dwIPAddress, "IP address", tcp.dwIPAddress) ||
        !Address(mode == IP_MODE_DHCP ? std::nullopt : o.mask, fetched.dwSubnetMask, "subnet mask", tcp.dwSubnetMask) ||
        !Address(mode == IP_MODE_DHCP ? std::nullopt : o.gateway, fetched.dwGateway, "gateway", tcp.dwGateway))
        return false;
    // Manual mode drops APIPA even if the device had it on, so going from DHCP to manual clears
    // the bit without an --apipa option. The ping bit has no such tie to the mode and keeps its
    // fetched value unless --ping is given.
    const bool apipa = mode != IP_MODE_MANUAL && o.apipa.value_or((fetched.wIPMethod & 0x10) != 0);
    const bool ping = o.ping.value_or((fetched.wIPMethod & 0x08) != 0);
    tcp.wIPMethod = IpMethodFor(mode, caps, apipa, ping);

    TCPIP_RULES rules;
    rules.wHardwareVersion = d.record.NicInfo.wHardwareVersion;
    rules.bQLN = StartsWithQLN(d.record.NicInfo.szModelName);
    rules.bWireless = d.record.NicInfo.bWireless != 0;
    rules.wDeviceFlags = d.record.wFlags;
    // The check sees the merged record, not just the options given: a new --ip is judged together
    // with the mask and gateway kept from the device. A result other than 0 is the id of the
    // message to show.
    if (const int message =
            CheckTcpip(mode, FieldsOf(tcp.dwIPAddress), FieldsOf(tcp.dwSubnetMask), FieldsOf(tcp.dwGateway), rules))
        return FailWith(message);
    // The list may already hold the rows of the texts. With --location and --admin given, first is
    // 2 and only the six TCP/IP rows from index 2 on are tested, so a new location cannot cause a
    // TCP/IP write.
    const size_t first = differences.size();
    AddTcpipDifferences(fetched, tcp, differences);
    if (!AnyDiffers(differences, first))
        return true;  // the device holds these already
    seq.m_nChangeMask |= CHG_TCPIP;
    changes.push_back(std::string("TCP/IP: method ") + IpMethodName(mode) + ", address " +
                      AddressText(tcp.dwIPAddress) + ", mask " + AddressText(tcp.dwSubnetMask) + ", gateway " +
                      AddressText(tcp.dwGateway) + ", APIPA " + (apipa ? "on" : "off") + ", set by ping " +
                      (ping ? "on" : "off"));
    return true;
}

bool Builder::Security(NCF_WIRELESS_SETTINGS& w, uint8_t commMode)
{
    const NCF_WIRELESS_SETTINGS& fetched = d.wireless;
    // Ad hoc and infrastructure have separate security capabilities; the ones used belong to the
    // mode the device will be in, not the one it was read in.
    const uint16_t caps = commMode == 0 ? fetched.wSecurityCapsAdhoc : fetched.wSecurityCapsInfra;
    // Folds the record's security values into the three kinds of --security: 0 is none, 1 and 2
    // are WEP, 3 and above a pre-shared key. Without --security the device's own kind stands, so a
    // WEP key can be replaced without naming the kind again.
    const int fetchedKind = fetched.bSecurity == 1 || fetched.bSecurity == 2 ? 1 : fetched.bSecurity >= 3 ? 3 : 0;
    const int kind = o.security.value_or(fetchedKind);
    const bool anyKey = s.wepKeys[0] || s.wepKeys[1] || s.wepKeys[2] || s.wepKeys[3];
    if ((anyKey || o.keyLength || o.keyIndex || o.wepHex || o.authentication) && kind != 1)
        return Fail("WEP keys, --key-length, --key-index, --wep-hex and --auth need --security wep");
    if (s.passphrase && kind != 3)
        return Fail("a passphrase needs --security wpa");
    if (kind == 1 && !(caps & 0x03))
        return Fail("the interface does not offer WEP in this mode");
    if (kind == 3 && !(caps & 0x0C))
        return Fail("the interface does not offer a pre-shared key in this mode");

    std::string line = "security: ";
    if (kind == 0) {
        w.bSecurity = 0;
        w.bKeyIndex = 1;  // the device's check refuses key index 0
        w.bKeyLength = 0;
        for (int slot = 0; slot < kWepSlots; ++slot)
            w.abKeyData[slot * kWepSlotBytes] = 0;
        line += "none";
    } else if (kind == 1) {
        // Without --key-length the width is kept, and a device that was not on 128-bit WEP gets
        // 64-bit. Switching from none to WEP with no further option thus gives bSecurity 1, key
        // length 5 and key index 1.
        const bool wide = o.keyLength ? *o.keyLength == 128 : fetched.bSecurity == 2;
        w.bSecurity = wide ? 2 : 1;
        w.bKeyLength = wide ? 13 : 5;
        w.bKeyIndex = uint8_t(o.keyIndex.value_or(fetchedKind == 1 ? fetched.bKeyIndex : 1));
        const int chars = WepKeyChars(wide, o.wepHex);
        for (int slot = 0; slot < kWepSlots; ++slot)
            if (s.wepKeys[slot]) {
                if (const int message = CheckWepKey(QString::fromLocal8Bit(*s.wepKeys[slot]), chars, o.wepHex))
                    return FailWith(message);
                PutWepKey(w, slot, QString::fromLocal8Bit(*s.wepKeys[slot]), o.wepHex);
            }
        // Key indexes count from 1 and the slots from 0, so key 3 is looked up in wepKeys[2]. The
        // check is told whether the key in use was typed now, since otherwise the device has to
        // hold a usable one already.
        const bool inUseTyped = s.wepKeys[w.bKeyIndex - 1] && !s.wepKeys[w.bKeyIndex - 1]->empty();
        if (const int message = CheckWepKeyInUse(fetched, commMode, w.bSecurity, w.bKeyIndex, inUseTyped))
            return FailWith(message);
        w.bAuthentication = uint8_t(o.authentication.value_or(fetched.bAuthentication));
        line += std::string(wide ? "WEP 128-bit" : "WEP 64-bit") + ", key in use " + std::to_string(w.bKeyIndex) +
                ", authentication " + (w.bAuthentication ? "shared key" : "open system");
        for (int slot = 0; slot < kWepSlots; ++slot)
            if (s.wepKeys[slot])
                line += ", key " + std::to_string(slot + 1) + " " + MaskedSecret();
    } else {
        // A passphrase not given and an empty one are treated alike: both mean that the device
        // keeps its own, which CheckPassphraseKept then has to allow.
        const QString passphrase = QString::fromLocal8Bit(s.passphrase.value_or(""));
        if (const int message = CheckPassphrase(passphrase))
            return FailWith(message);
        if (const int message = CheckPassphraseKept(fetched, commMode, !passphrase.isEmpty()))
            return FailWith(message);
        w.bSecurity = PreSharedKeySecurity(fetched, commMode);
        w.bKeyLength = 0;  // no passphrase given: the device keeps its own
        if (!passphrase.isEmpty())
            PutPassphrase(w, passphrase);
        line += "pre-shared key";
        line += passphrase.isEmpty() ? " (kept)" : " " + MaskedSecret();
    }
    if (kind != 1)
        w.bAuthentication = 0;
    // Added before it is known whether the record differs at all; Wireless takes the line back if
    // it does not.
    changes.push_back(line);
    return true;
}

// Applies the radio details, each only if its capability bit is set. The switches come before the
// values because the values are tested against the switches as just changed in w.
bool Builder::Details(NCF_WIRELESS_SETTINGS& w)
{
    const uint8_t caps = d.wireless.bDetailCaps;
    auto refuse = [&](const char* what) { return Fail(std::string("the interface does not offer ") + what); };
    if (o.txRate) {
        // The rate number is itself the bit position: --tx-rate 3 needs bit 0x08 in dwTxRateCaps.
        if (!(d.wireless.dwTxRateCaps & (1u << *o.txRate)))
            return refuse("that --tx-rate");
        w.bTxRate = uint8_t(*o.txRate);
    }
    if (o.powerSave) {
        if (!(caps & 0x01))
            return refuse("power management");
        w.bPowerSave = *o.powerSave;
    }
    if (o.rts) {
        if (!(caps & 0x02))
            return refuse("switching RTS");
        w.bRTSEnable = *o.rts;
    }
    if (o.fragment) {
        if (!(caps & 0x08))
            return refuse("switching fragmentation");
        w.bFragmentEnable = *o.fragment;
    }
    if (o.roaming) {
        if (!(caps & 0x20))
            return refuse("switching roaming");
        w.bRoamingEnable = *o.roaming;
    }
    // A value is taken where the dialog's control would be enabled.
    if (o.rtsThreshold) {
        // If RTS can be switched (0x02), the threshold needs it on; bit 0x04 counts only where
        // there is no switch. On a device with RTS off, --rts-threshold alone is refused, but
        // passes together with --rts on. Fragmentation and roaming density below follow the same
        // pattern.
        if (!((caps & 0x02) ? w.bRTSEnable : (caps & 0x04)))
            return refuse("an RTS threshold here (switch RTS on)");
        if (const int message =
                CheckThreshold(QString::fromStdString(*o.rtsThreshold), 0, kRtsThresholdMax, w.wRTSThreshold))
            return Fail(message == MSG_VALUE_RANGE ? strings.Message(message, {0, kRtsThresholdMax})
                                                   : strings.Message(message));
    }
    if (o.fragmentThreshold) {
        if (!((caps & 0x08) ? w.bFragmentEnable : (caps & 0x10)))
            return refuse("a fragmentation threshold here (switch fragmentation on)");
        if (const int message = CheckThreshold(QString::fromStdString(*o.fragmentThreshold), kFragmentThresholdMin,
                                               kFragmentThresholdMax, w.wFragmentThreshold))
            return Fail(message == MSG_VALUE_RANGE
                            ? strings.Message(message, {kFragmentThresholdMin, kFragmentThresholdMax})
                            : strings.Message(message));
    }
    if (o.roamingDensity) {
        if (!((caps & 0x20) ? w.bRoamingEnable : (caps & 0x40)))
            return refuse("a roaming density here (switch roaming on)");
        w.bRoamingDensity = uint8_t(*o.roamingDensity);
    }
    return true;
}

bool Builder::Wireless()
{
    // Secrets are not part of the options, so they are asked for separately; a passphrase alone is
    // enough to start this stage.
    if (!o.WirelessGiven() && !HasWirelessSecrets(s))
        return true;
    if (!d.wirelessRead)
        return Fail("the interface is not wireless");
    // Remembers where this stage's lines begin, so they can be removed if nothing turns out to
    // differ.
    const size_t lines = changes.size();
    const NCF_WIRELESS_SETTINGS& fetched = d.wireless;
    NCF_WIRELESS_SETTINGS& w = seq.m_wireless;
    w = fetched;
    const uint8_t commMode = uint8_t(o.mode.value_or(fetched.bCommMode));
    if (o.mode) {
        if (!(fetched.bCommModeCaps & (commMode == 0 ? 0x01 : 0x02)))
            return Fail(std::string("the interface does not offer ") + (commMode ? "infrastructure" : "ad hoc") +
                        " mode");
        // The other mode has its own security capabilities, so the present security is not carried
        // over silently. Naming the mode the device is already in needs no --security.
        if (commMode != fetched.bCommMode && !o.security)
            return FailWith(20031);
        w.bCommMode = commMode;
    }
    if (o.channel) {
        if (commMode != 0)
            return Fail("--channel is chosen in ad hoc mode only");
        // Channel 1 is bit 0, so channel 11 needs bit 10 (0x400). A channel below 1 would give a
        // negative shift.
        if (!(fetched.wChannelCaps & (1u << (*o.channel - 1))))
            return Fail("the interface does not offer that channel");
        w.bChannel = uint8_t(*o.channel);
    }
    // Without --ssid the device's own name stays, byte for byte (a wireless record needs one);
    // only a given name is checked character by character.
    QByteArray ssidBytes(fetched.szSSID, qsizetype(strnlen(fetched.szSSID, sizeof fetched.szSSID)));
    if (!o.ssid && ssidBytes.isEmpty())
        return FailWith(MSG_BAD_SSID);
    if (o.ssid) {
        const QString ssid = QString::fromLocal8Bit(*o.ssid);
        if (const int message = CheckSsid(ssid))
            return FailWith(message);
        ssidBytes = ssid.toLocal8Bit();
        // The field is cleared first because the copy adds no terminator: "office" written over
        // "warehouse" would otherwise read "officeuse". At most 32 bytes are copied, counted after
        // conversion to the local encoding.
        std::memset(w.szSSID, 0, sizeof w.szSSID);
        std::memcpy(w.szSSID, ssidBytes.constData(), std::min<size_t>(size_t(ssidBytes.size()), 32));
    }
    if (!Security(w, commMode) || !Details(w))
        return false;
    const size_t first = differences.size();
    AddWirelessDifferences(fetched, w, differences);
    // A typed secret is not compared with the device's and counts as a difference, so giving the
    // same passphrase again still writes the wireless record. Empty ones add no row.
    for (int slot = 0; slot < kWepSlots; ++slot)
        if (s.wepKeys[slot] && !s.wepKeys[slot]->empty())
            AddSecretDifference("wep-key" + std::to_string(slot + 1), true, differences);
    if (s.passphrase && !s.passphrase->empty())
        AddSecretDifference("passphrase", true, differences);
    if (!AnyDiffers(differences, first)) {
        // Also removes the security line that Security added.
        changes.resize(lines);  // the device holds these already
        return true;
    }
    seq.m_nChangeMask |= CHG_WIRELESS;
    changes.push_back(std::string("wireless: ") + (commMode ? "infrastructure" : "ad hoc") + ", SSID \"" +
                      ssidBytes.toStdString() + "\"" +
                      (commMode == 0 ? ", channel " + std::to_string(w.bChannel) : std::string()));
    return true;
}

}  // namespace

bool HasWirelessSecrets(const Secrets& secrets)
{
    // Tests whether a secret was given, not whether it has any content: an empty passphrase
    // counts.
    return secrets.passphrase || secrets.wepKeys[0] || secrets.wepKeys[1] || secrets.wepKeys[2] || secrets.wepKeys[3];
}

bool BuildSetChanges(const SetOptions& options, const Secrets& secrets, const TransmitCommand& command,
                     const TransmitDevice& device, const CommandStrings& strings, CTransmitSequence& sequence,
                     std::vector<std::string>& changes, SetDifferences& differences, std::string& fault)
{
    // On false the sequence, changes and differences may hold what earlier stages added, so the
    // caller must not send or print them as a complete result.
    Builder build(options, secrets, command, device, strings, sequence, changes, differences, fault);
    return build.Texts() && build.Tcpip() && build.Wireless();
}

}  // namespace cli
