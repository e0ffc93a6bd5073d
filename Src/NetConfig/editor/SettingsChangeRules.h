// Whether the records a sheet's pages collect differ from the records as read from the
// device, by the rules the sheet decides on a transmission with. Plain functions over the
// records, so the rules can be checked case by case.
#pragma once

#include "protocol/NCFLib.h"

// TCP/IP: the mode (a radio id of the TCP/IP page) must be the one selected at opening; in
// Manual mode the address, mask and gateway must be equal, in Auto, BOOTP and RARP mode the
// mask and gateway, in DHCP mode no address; the set-by-ping bit must be equal in every
// mode, the APIPA bit in every mode but Manual.
bool TcpipUnchanged(const NCF_TCPIP_SETTINGS& fetched, const NCF_TCPIP_SETTINGS& collected, int modeAtOpen, int mode);

// Wireless: the fields the user can change must be equal, a threshold or density only
// where it is in force; a typed WEP key or passphrase is always a change, as the device
// never hands its keys back.
bool WirelessUnchanged(const NCF_WIRELESS_SETTINGS& fetched, const NCF_WIRELESS_SETTINGS& collected);
