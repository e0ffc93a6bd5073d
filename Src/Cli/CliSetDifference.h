// What kestrone set touches on one device: each setting as the device holds it and as it
// is (or would be) written. A record whose settings all stay as they are is not written,
// so a run that asks for what the device holds already writes nothing and never opens the
// device's configuration window.
#pragma once

#include <string>
#include <vector>

#include <QString>

#include "protocol/NCFLib.h"

namespace cli {

// One setting, named as its option without the dashes ("ip", "ssid", "wep-key2"). A secret
// shows the fixed mask on both sides, never its value; `differs` says whether it is written
// (the device does not tell the secrets it holds, so a given one counts as a change, except
// a new password equal to the current one).
struct SettingDifference {
    std::string name;
    QString before, after;
    bool secret = false;
    bool differs = false;
};

using SetDifferences = std::vector<SettingDifference>;

// The TCP/IP settings of a record as kestrone set names them: method, ip, mask, gateway,
// apipa, ping.
void AddTcpipDifferences(const NCF_TCPIP_SETTINGS& before, const NCF_TCPIP_SETTINGS& after, SetDifferences& into);

// The wireless settings of a record: mode, ssid, channel (ad hoc), security, key-length,
// key-index and auth (WEP), and the details. Only what the record after the change uses is
// compared: a key index left in a record without WEP is no change.
void AddWirelessDifferences(const NCF_WIRELESS_SETTINGS& before, const NCF_WIRELESS_SETTINGS& after,
                            SetDifferences& into);

void AddDifference(const std::string& name, const QString& before, const QString& after, SetDifferences& into);
void AddSecretDifference(const std::string& name, bool written, SetDifferences& into);

// True when a setting from `first` on differs.
bool AnyDiffers(const SetDifferences& differences, size_t first = 0);
bool AnySecretWritten(const SetDifferences& differences);

// "manual", "auto", "dhcp", "bootp", "rarp": the --method words.
const char* IpMethodName(int mode);

}  // namespace cli
