// The settings that a device found again after a write does not report as they were written,
// named as the settings pages label them, for the message that tells so.
#pragma once

#include <QString>

#include <vector>

#include "transmit/TransmitReadBack.h"

class CStringTable;

// "IP address, Subnet mask": the labels of the checks that do not hold, in their order, each
// without its colon; empty when every check holds.
QString UnverifiedSettingNames(const std::vector<FIELD_CHECK>& checks, const CStringTable& table);
