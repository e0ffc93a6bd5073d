// What the settings sheet (or the print-server page's reset button) hands to the transmit
// step: the change mask and the values to write, and where the device is. The transmit
// step is one call; it runs the transmit dialog modally over `parent` and returns true when
// that dialog ended with OK (the device was written).
#pragma once

#include <cstdint>
#include <functional>

#include <QString>

#include "model/PrinterInfo.h"
#include "ports/PortTypes.h"
#include "protocol/NCFLib.h"
#include "transmit/ChangeMask.h"

class QWidget;

struct TRANSMIT_REQUEST {
    int nChangeMask = 0;
    QString strLocation;
    QString strAdminName;
    NCF_TCPIP_SETTINGS tcpip{};
    NCF_WIRELESS_SETTINGS wireless{};
    uint32_t dwAddress = 0;                // the device, or the broadcast target when by MAC
    const uint8_t* pMacAddress = nullptr;  // six bytes: address the device by MAC; null: by IP
    QString strPortName;
    const COM_SETTINGS* pComSettings = nullptr;
    QString strModelName;
    const STPRINTER_INFO* pModelNameTarget = nullptr;  // null: the model name is not written
    // The TCP/IP and wireless settings as read when the sheet opened (bBeforeKnown): a device
    // that still reports them after the write has not restarted yet.
    bool bBeforeKnown = false;
    NCF_TCPIP_SETTINGS tcpipBefore{};
    NCF_WIRELESS_SETTINGS wirelessBefore{};
};

using TransmitStep = std::function<bool(QWidget* parent, const TRANSMIT_REQUEST& request)>;
