// What a device reports of the values a transmission wrote, once it has restarted: the
// readable settings (TCP/IP method and addresses; wireless network name, mode, channel and
// security kind; the location and administrator texts), never the secrets, which cannot be
// read. The transmit sequence compares them with what it wrote to tell a device that runs
// the new settings from one that still runs the old ones.
#pragma once

#include <vector>

#include <QString>

#include "protocol/NCFLib.h"

// What was written, as the sequence holds it; `nChangeMask` names the groups written
// (CHG_TCPIP, CHG_WIRELESS, CHG_LOCATION, CHG_ADMIN).
struct WRITTEN_VALUES {
    int nChangeMask = 0;
    const NCF_TCPIP_SETTINGS* pTcpip = nullptr;
    const NCF_WIRELESS_SETTINGS* pWireless = nullptr;
    const QString* pLocation = nullptr;
    const QString* pAdminName = nullptr;
};

// What the device reported; a group it was not asked for, or did not answer, is not read.
struct READ_BACK {
    bool bTcpipRead = false;
    NCF_TCPIP_SETTINGS tcpip{};
    bool bWirelessRead = false;
    NCF_WIRELESS_SETTINGS wireless{};
    bool bLocationRead = false;
    QString strLocation;
    bool bAdminRead = false;
    QString strAdminName;
};

// One written value and whether the device reports it; the field is named as the command
// line's option that sets it ("ip", "mask", "gateway", "method", "ssid", "mode", "channel",
// "security", "location", "admin"). A group not read gives false for its fields.
struct FIELD_CHECK {
    const char* szField;
    bool bSame;
};

// The readable fields of each written group, in that order.
std::vector<FIELD_CHECK> CompareWritten(const WRITTEN_VALUES& written, const READ_BACK& read);

// True when every check holds.
bool AllSame(const std::vector<FIELD_CHECK>& checks);

// True when a device still running `tcpipBefore` / `wirelessBefore` would report something
// else than what was written in the TCP/IP or wireless group: the restart can then be told
// by the values alone. The texts do not count: the device takes them at once, before it
// restarts.
bool RestartShowsInValues(const WRITTEN_VALUES& written, const NCF_TCPIP_SETTINGS& tcpipBefore,
                          const NCF_WIRELESS_SETTINGS& wirelessBefore);
