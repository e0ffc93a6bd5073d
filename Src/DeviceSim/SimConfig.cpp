#include "DeviceSim/SimConfig.h"

#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "DeviceSim/SimSettingsKeys.h"
#include "DeviceSim/SimWire.h"

namespace sim {
namespace {

// Carriage returns are stripped too, so files with CRLF line ends parse alike. For " a b " b is 1
// and e is 3, which gives the three characters "a b".
std::string Trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return "";
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

bool ParseBool(const std::string& text, bool& out)
{
    if (text == "yes" || text == "true" || text == "1") {
        out = true;
        return true;
    }
    if (text == "no" || text == "false" || text == "0") {
        out = false;
        return true;
    }
    return false;
}

// "fault = NAME[:VALUE]" switches.
bool ApplyFault(Faults& f, const std::string& text)
{
    const auto colon = text.find(':');
    const std::string name = text.substr(0, colon);
    const std::string value = colon == std::string::npos ? "" : text.substr(colon + 1);
    int64_t n = 0;
    const bool hasNumber = !value.empty() && ParseNumber(value, n);
    // Switches whose number is optional.
    const bool optionalNumber = value.empty() || hasNumber;
    if (name == "short" && hasNumber)
        f.shortLength = int(n);
    else if (name == "upper-letter")
        f.upperLetter = true;
    else if (name == "wrong-letter")
        f.wrongLetter = true;
    else if (name == "wrong-code")
        f.wrongCode = true;
    else if (name == "result" && hasNumber)
        f.resultWord = int32_t(n);
    else if (name == "junk-result" && hasNumber)
        f.junkResult = int32_t(n);
    else if (name == "foreign" && hasNumber)
        f.foreignCount = int(n);
    else if (name == "foreign-gap" && hasNumber)
        f.foreignGapMs = int(n);
    else if (name == "flood" && hasNumber && n > 0)
        f.floodMs = int(n);
    else if (name == "silent")
        f.silent = true;
    else if (name == "delay" && hasNumber)
        f.delayMs = int(n);
    else if (name == "broadcast-only")
        f.broadcastOnly = true;
    else if (name == "discovery-only")
        f.discoveryOnly = true;
    else if (name == "restart-at" && hasNumber && n > 0)
        f.restartAt = int(n);
    else if (name == "silent-at" && hasNumber && n > 0)
        f.silentAt = int(n);
    else if (name == "silent-count" && hasNumber && n > 0)
        f.silentCount = int(n);
    else if (name == "only-function" && hasNumber)
        f.onlyFunction = n;
    else if (name == "mode-refuse" && optionalNumber)
        f.modeRefusals = hasNumber ? int(n) : -1;
    else if (name == "mode-silent")
        f.modeSilent = true;
    else if (name == "short-frame" && optionalNumber)
        f.shortFrameBody = hasNumber ? int(n) : 10;
    else if (name == "slow" && hasNumber)
        f.slowMs = int(n);
    else
        return false;
    return true;
}

// "set-a-bytes = OFFSET:HEX": bytes of a register block that no setting names.
bool PatchBlock(Bytes& block, const std::string& value)
{
    const auto colon = value.find(':');
    int64_t offset = 0;
    Bytes bytes;
    // The offset is checked before it is cast to an unsigned size, where a negative one would
    // become huge. The block is untouched when any of these tests fails.
    if (colon == std::string::npos || !ParseNumber(Trim(value.substr(0, colon)), offset) || offset < 0 ||
        offset > 1024 || !ParseHex(value.substr(colon + 1), bytes))
        return false;
    // The block grows but never shrinks, and a gap is filled with zeros: two bytes at offset 4
    // turn an empty block into six bytes, the first four zero.
    if (block.size() < size_t(offset) + bytes.size())
        block.resize(size_t(offset) + bytes.size(), 0);
    std::copy(bytes.begin(), bytes.end(), block.begin() + offset);
    return true;
}

bool ApplyKey(DeviceConfig& d, const std::string& key, const std::string& value)
{
    int64_t n = 0;
    bool b = false;
    if (key == "address")
        d.address = value;
    else if (key == "listen")
        d.listen = value;
    else if (key == "reply-from")
        d.replyFrom = value;
    else if (key == "mac")
        return ParseMac(value, d.mac);
    else if (key == "model")
        d.model = value;
    else if (key == "hardware" && ParseNumber(value, n))
        d.hardwareVersion = uint16_t(n);
    else if (key == "software" && ParseNumber(value, n))
        d.softwareVersion = uint16_t(n);
    else if (key == "kind") {
        if (value != "wired" && value != "wireless")
            return false;
        d.wireless = value == "wireless";
    } else if (key == "extended" && ParseBool(value, b))
        d.extended = b;
    else if (key == "level" && ParseNumber(value, n))
        d.softwareLevel = uint8_t(n);
    else if (key == "byte56" && ParseNumber(value, n))
        d.kindByte56 = uint8_t(n);
    else if (key == "nic-extra" && ParseNumber(value, n))
        d.nicExtra = uint8_t(n);
    else if (key == "capabilities" && ParseNumber(value, n))
        d.capabilities = uint32_t(n);
    else if (key == "value32" && ParseNumber(value, n))
        d.value32 = uint32_t(n);
    else if (key == "value46" && ParseNumber(value, n))
        d.value46 = uint32_t(n);
    else if (key == "value50" && ParseNumber(value, n))
        d.value50 = uint32_t(n);
    else if (key == "restart-ms" && ParseNumber(value, n) && n >= 0)
        d.restartMs = int(n);
    else if (key == "state-file")
        d.statePath = value;
    else if (key == "pty")
        d.ptyPath = value;
    else if (key == "set-a-bytes")
        return PatchBlock(d.settings.wireless.setABlock, value);
    else if (key == "set-b-radio-bytes")
        return PatchBlock(d.settings.wireless.setBRadioBlock, value);
    else if (key == "set-b-bytes")
        return PatchBlock(d.settings.wireless.setBBlock, value);
    else if (key == "fault") {
        std::istringstream list(value);
        std::string one;
        while (std::getline(list, one, ','))
            if (!ApplyFault(d.faults, Trim(one)))
                return false;
    } else
        return ApplySettingKey(d.settings, key, value);
    return true;
}

}  // namespace

// Devices are appended and the list is not cleared first, so default names count what was already
// there: an unnamed section that becomes the third entry is called device3.
bool ParseConfig(const std::string& text, std::vector<DeviceConfig>& devices, std::string& error)
{
    std::istringstream in(text);
    std::string line;
    int number = 0;
    // Null until the first section, which is how a pair placed before any section is refused.
    DeviceConfig* current = nullptr;
    while (std::getline(in, line)) {
        ++number;
        line = Trim(line);
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            // "[device lab]" yields the word "device" and the name "lab"; further words are
            // ignored.
            std::istringstream head(line.substr(1, line.size() - 2));
            std::string word, name;
            head >> word >> name;
            if (word != "device") {
                error = "line " + std::to_string(number) + ": unknown section";
                return false;
            }
            devices.emplace_back();
            // Taken anew after each append, because growth of the vector can move its elements and
            // leave the old pointer dangling.
            current = &devices.back();
            current->name = name.empty() ? "device" + std::to_string(devices.size()) : name;
            continue;
        }
        const auto eq = line.find('=');
        // The null test comes first, so ApplyKey is not reached without a device. The split is at
        // the first equals sign, so a value may contain more of them.
        if (!current || eq == std::string::npos ||
            !ApplyKey(*current, Trim(line.substr(0, eq)), Trim(line.substr(eq + 1)))) {
            error = "line " + std::to_string(number) + ": cannot use \"" + line + "\"";
            return false;
        }
    }
    return true;
}

bool LoadConfig(const std::string& path, std::vector<DeviceConfig>& devices, std::string& error)
{
    std::ifstream file(path);
    if (!file) {
        error = "cannot read " + path;
        return false;
    }
    std::stringstream text;
    text << file.rdbuf();
    return ParseConfig(text.str(), devices, error);
}

}  // namespace sim
