/*
 * Lists settings as before and after texts, one row per setting, and answers whether any row
 * differs. Rows are only appended, so a caller that notes the list's size beforehand can ask
 * AnyDiffers about its own rows alone. The comparison is made on the texts shown, not on the raw
 * record, so two raw values with the same text count as equal.
 */
#include "Cli/CliSetDifference.h"

#include <cstring>

#include "Cli/CliOptions.h"
#include "Cli/CliSecrets.h"
#include "transmit/SettingsRecords.h"
#include "transmit/SettingsValidation.h"

namespace cli {
namespace {

QString OnOff(bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); }
QString Number(int value) { return QString::number(value); }
QString Address(uint32_t address) { return QString::fromStdString(AddressText(address)); }

QString Ssid(const NCF_WIRELESS_SETTINGS& w)
{
    return QString::fromLocal8Bit(w.szSSID, qsizetype(strnlen(w.szSSID, sizeof w.szSSID)));
}

bool Wep(const NCF_WIRELESS_SETTINGS& w) { return w.bSecurity == 1 || w.bSecurity == 2; }

// WEP 64-bit and 128-bit both read "wep"; a change between them shows up in the key-length row
// instead.
QString Security(const NCF_WIRELESS_SETTINGS& w)
{
    if (Wep(w))
        return QStringLiteral("wep");
    return w.bSecurity >= 3 ? QStringLiteral("wpa") : QStringLiteral("none");
}

}  // namespace

const char* IpMethodName(int mode)
{
    switch (mode) {
    case IP_MODE_AUTO: return "auto";
    case IP_MODE_DHCP: return "dhcp";
    case IP_MODE_BOOTP: return "bootp";
    case IP_MODE_RARP: return "rarp";
    // Also catches any mode number not listed above.
    default: return "manual";
    }
}

void AddDifference(const std::string& name, const QString& before, const QString& after, SetDifferences& into)
{
    into.push_back({name, before, after, false, before != after});
}

void AddSecretDifference(const std::string& name, bool written, SetDifferences& into)
{
    // Both sides show the same mask, so comparing them would never find a change; the caller says
    // through written whether the secret counts as one.
    const QString mask = QString::fromStdString(MaskedSecret());
    into.push_back({name, mask, mask, true, written});
}

// Here b is the record before and a the one after. The APIPA and ping bits get rows of their own
// because the method's name does not show them.
void AddTcpipDifferences(const NCF_TCPIP_SETTINGS& b, const NCF_TCPIP_SETTINGS& a, SetDifferences& into)
{
    AddDifference("method", IpMethodName(IpModeOf(b)), IpMethodName(IpModeOf(a)), into);
    AddDifference("ip", Address(b.dwIPAddress), Address(a.dwIPAddress), into);
    AddDifference("mask", Address(b.dwSubnetMask), Address(a.dwSubnetMask), into);
    AddDifference("gateway", Address(b.dwGateway), Address(a.dwGateway), into);
    AddDifference("apipa", OnOff(b.wIPMethod & 0x10), OnOff(a.wIPMethod & 0x10), into);
    AddDifference("ping", OnOff(b.wIPMethod & 0x08), OnOff(a.wIPMethod & 0x08), into);
}

void AddWirelessDifferences(const NCF_WIRELESS_SETTINGS& b, const NCF_WIRELESS_SETTINGS& a, SetDifferences& into)
{
    auto mode = [](const NCF_WIRELESS_SETTINGS& w) {
        return w.bCommMode ? QStringLiteral("infrastructure") : QStringLiteral("adhoc");
    };
    AddDifference("mode", mode(b), mode(a), into);
    AddDifference("ssid", Ssid(b), Ssid(a), into);
    // The channel is listed only if the device ends up in ad hoc mode, the one mode in which
    // --channel is accepted.
    if (a.bCommMode == 0)
        AddDifference("channel", Number(b.bChannel), Number(a.bChannel), into);
    AddDifference("security", Security(b), Security(a), into);
    // The WEP rows depend on the record after the change. A device that was not on WEP has blank
    // before texts, so going from none to 64-bit gives key-length "" and "64", which differs.
    // Leaving WEP is shown by the security row alone.
    if (Wep(a)) {
        auto length = [](const NCF_WIRELESS_SETTINGS& w) { return Wep(w) ? Number(w.bSecurity == 2 ? 128 : 64) : ""; };
        auto auth = [](const NCF_WIRELESS_SETTINGS& w) {
            return w.bAuthentication ? QStringLiteral("shared") : QStringLiteral("open");
        };
        AddDifference("key-length", length(b), length(a), into);
        AddDifference("key-index", Wep(b) ? Number(b.bKeyIndex) : "", Number(a.bKeyIndex), into);
        AddDifference("auth", Wep(b) ? auth(b) : "", auth(a), into);
    }
    AddDifference("tx-rate", Number(b.bTxRate), Number(a.bTxRate), into);
    AddDifference("rts", OnOff(b.bRTSEnable), OnOff(a.bRTSEnable), into);
    AddDifference("rts-threshold", Number(b.wRTSThreshold), Number(a.wRTSThreshold), into);
    AddDifference("fragment", OnOff(b.bFragmentEnable), OnOff(a.bFragmentEnable), into);
    AddDifference("fragment-threshold", Number(b.wFragmentThreshold), Number(a.wFragmentThreshold), into);
    AddDifference("power-save", OnOff(b.bPowerSave), OnOff(a.bPowerSave), into);
    AddDifference("roaming", OnOff(b.bRoamingEnable), OnOff(a.bRoamingEnable), into);
    AddDifference("roaming-density", Number(b.bRoamingDensity), Number(a.bRoamingDensity), into);
}

bool AnyDiffers(const SetDifferences& differences, size_t first)
{
    // With first equal to the list's size there is nothing to test and the answer is false.
    for (size_t i = first; i < differences.size(); ++i)
        if (differences[i].differs)
            return true;
    return false;
}

bool AnySecretWritten(const SetDifferences& differences)
{
    // Looks through the whole list; a secret row added with written false does not count.
    for (const SettingDifference& d : differences)
        if (d.secret && d.differs)
            return true;
    return false;
}

}  // namespace cli
