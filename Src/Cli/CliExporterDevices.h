// What the exporter knows of each device across rounds: the labels of its series, whether
// it answered at its own address in the last round, when it was last seen and the readings
// of the round that last saw it.
//
// A device that a round does not find keeps its series with up 0 (its last labels and
// readings) until it has not been seen for the forget time; then its series go. A device
// is known by its path and MAC (by its path and port name on a port), so a board that
// moves to another address keeps one series, whose ip label follows it.
//
// Label values come only from what the exporter itself makes (the MAC's and address's
// digits, fixed words for path and kind) and from the model name field when it passes
// ModelLabel's strict pattern; no other device text ever becomes a label value.
//
// Thread contract: used by the polling thread alone.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Cli/CliDiscoverFormat.h"
#include "protocol/NCFLib.h"

namespace cli {

// The wireless status read of a round, as the exporter shows it.
struct LinkReading {
    uint8_t linkMode = 0;
    uint8_t signal = 0;
    uint8_t noise = 0;
    uint64_t dataRateBytesPerSecond = 0;
};

LinkReading MakeLinkReading(const NCF_WIFI_STATUS& status);

// One device seen in a round.
struct ObservedDevice {
    FoundDevice found;
    std::optional<LinkReading> link;  // for wireless boards whose status read succeeded
};

struct DeviceLabels {
    std::string mac;    // "00:80:92:11:22:33"
    std::string ip;     // dotted; empty on a port
    std::string model;  // ModelLabel of the model name field
    std::string path;   // wired, wireless, usb, serial
    std::string kind;   // board (board status read) or printer (printer information read)
};

struct DeviceSeries {
    DeviceLabels labels;
    bool up = false;
    double lastSeenSeconds = 0;          // Unix time
    std::optional<uint8_t> boardStatus;  // status byte 1 of the board status
    std::optional<LinkReading> link;
};

// The model name field of the identity reply as a label value: up to 32 letters, digits,
// '-', '.' and '_' beginning with a letter or digit, else "unknown". The field is the
// device's own text; only this bounded alphabet keeps it from making series without end
// or carrying anything but a name.
std::string ModelLabel(const char* field, size_t fieldSize);

DeviceLabels MakeLabels(const FoundDevice& device);

class DeviceTable {
public:
    // Takes the devices of a completed round seen at `nowSeconds` (Unix time).
    void Update(const std::vector<ObservedDevice>& seen, double nowSeconds, int forgetAfterSeconds);

    // By key (path and MAC or port name).
    const std::map<std::string, DeviceSeries>& Series() const { return m_series; }

private:
    std::map<std::string, DeviceSeries> m_series;
};

}  // namespace cli
