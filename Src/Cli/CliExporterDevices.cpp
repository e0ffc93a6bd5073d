/*
 * Turns device records into labels and readings, and keeps one series per device across rounds.
 * Update takes a whole round: it marks all series down, overwrites those of the devices seen, and
 * then erases the ones unseen for too long. Key decides which records belong to the same series.
 */
#include "Cli/CliExporterDevices.h"

#include <cstring>

#include "Cli/CliOptions.h"

namespace cli {
namespace {

constexpr size_t kModelLabelLength = 32;

const char* PathWord(int path)
{
    switch (path) {
    case PATH_WIRED_LAN: return "wired";
    case PATH_WIRELESS_LAN: return "wireless";
    case PATH_USB: return "usb";
    default: return "serial";
    }
}

bool OnPort(int path) { return path == PATH_USB || path == PATH_SERIAL; }

std::string Key(const FoundDevice& device)
{
    // The path word is part of the key, so one MAC seen both wired and wireless makes two series.
    const std::string where =
        OnPort(device.path) ? device.record.strPortName.toStdString() : MacDigits(device.record.NicInfo.abMACAddress);
    return std::string(PathWord(device.path)) + "/" + where;
}

}  // namespace

LinkReading MakeLinkReading(const NCF_WIFI_STATUS& status)
{
    LinkReading reading;
    reading.linkMode = status.bLinkMode;
    reading.signal = status.bSignalLevel;
    reading.noise = status.bNoiseLevel;
    // The reply's two bytes, high byte first, count half Mbit/s.
    const auto* rate = reinterpret_cast<const uint8_t*>(&status.wDataRate);
    // 500,000 bit/s are 62,500 bytes/s. Bytes 00 6C give 108, so 6,750,000 bytes/s, which is 54
    // Mbit/s. Joining the bytes by hand gives the same on any host byte order.
    reading.dataRateBytesPerSecond = uint64_t(unsigned(rate[0]) << 8 | rate[1]) * 62'500u;
    return reading;
}

std::string ModelLabel(const char* field, size_t fieldSize)
{
    // Bounded, because a name that fills the field may have no terminating zero.
    const size_t length = strnlen(field, fieldSize);
    // ASCII by value, not by the locale's classes.
    const auto alnum = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    };
    // The length test comes first, so field[0] is not judged for an empty name. A name that is too
    // long becomes "unknown", not a shortened name.
    bool ok = length > 0 && length <= kModelLabelLength && alnum(field[0]);
    for (size_t i = 0; ok && i < length; ++i)
        ok = alnum(field[i]) || field[i] == '-' || field[i] == '.' || field[i] == '_';
    return ok ? std::string(field, length) : std::string("unknown");
}

DeviceLabels MakeLabels(const FoundDevice& device)
{
    const STPRINTER_INFO& r = device.record;
    DeviceLabels labels;
    labels.mac = MacText(r.NicInfo.abMACAddress);
    labels.ip = OnPort(device.path) ? std::string() : AddressText(r.NicInfo.dwIPAddress);
    labels.model = ModelLabel(r.NicInfo.szModelName, sizeof r.NicInfo.szModelName);
    labels.path = PathWord(device.path);
    labels.kind = r.nInfoKind == INFO_KIND_IFB ? "board" : "printer";
    return labels;
}

void DeviceTable::Update(const std::vector<ObservedDevice>& seen, double nowSeconds, int forgetAfterSeconds)
{
    for (auto& [key, series] : m_series)
        series.up = false;
    for (const ObservedDevice& device : seen) {
        // Creates the series of a new device. Two records with one key in a round share it, and
        // the later one wins.
        DeviceSeries& series = m_series[Key(device.found)];
        const STPRINTER_INFO& r = device.found.record;
        series.labels = MakeLabels(device.found);
        // A device found but not reachable stays down, yet its last-seen time is renewed.
        series.up = (r.wFlags & PIF_REACHABLE) != 0;
        series.lastSeenSeconds = nowSeconds;
        // Cleared first, so that a record of another kind does not keep an old board status.
        series.boardStatus.reset();
        if (r.nInfoKind == INFO_KIND_IFB)
            series.boardStatus = r.IfbStatus.abStatus[1];
        series.link = device.link;
    }
    // erase returns the next element, hence no increment in the loop head. The comparison is
    // strict: with 3600, a device last seen at 1000 is kept at 4600 and goes after that. With 0, a
    // device seen in this round still stays.
    for (auto it = m_series.begin(); it != m_series.end();)
        it = nowSeconds - it->second.lastSeenSeconds > forgetAfterSeconds ? m_series.erase(it) : std::next(it);
}

}  // namespace cli
