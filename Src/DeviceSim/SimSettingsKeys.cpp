#include "DeviceSim/SimSettingsKeys.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace sim {
namespace {

// With hexDigits above 0 the number is zero-padded to at least that many digits: 31 with 4 digits
// gives 0x001F, while 31 with 0 gives plain 31. The width is a minimum, so a larger value is never
// cut.
template <typename T>
std::string NumberText(T value, int hexDigits)
{
    // The longest results are 0x with 16 digits and a 20-digit decimal, so 32 bytes leave room for
    // the terminator.
    char text[32];
    if (hexDigits > 0)
        snprintf(text, sizeof text, "0x%0*llX", std::clamp(hexDigits, 1, 16), static_cast<unsigned long long>(value));
    else
        snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(value));
    return text;
}

// A number setting; `field` is a generic lambda giving the member of the settings.
template <typename Field>
SettingKey Number(const char* key, Field field, int hexDigits = 0)
{
    using T = std::remove_reference_t<decltype(field(std::declval<DeviceSettings&>()))>;
    return {key, [field, hexDigits](const DeviceSettings& s) { return NumberText(field(s), hexDigits); },
            [field](DeviceSettings& s, const std::string& v) {
                int64_t n = 0;
                if (!ParseNumber(v, n) || n < 0 || uint64_t(n) > std::numeric_limits<T>::max())
                    return false;
                field(s) = T(n);
                return true;
            }};
}

// Parses straight into the member, without the temporary that the other helpers use.
template <typename Field>
SettingKey Address(const char* key, Field field)
{
    return {key, [field](const DeviceSettings& s) { return Ipv4Text(field(s)); },
            [field](DeviceSettings& s, const std::string& v) { return ParseIpv4(v, field(s)); }};
}

// The limit counts bytes after unescaping, so \x41 uses one byte of it and not four. A refused
// value leaves the field as it was.
template <typename Field>
SettingKey Text(const char* key, Field field, size_t limit)
{
    return {key, [field](const DeviceSettings& s) { return EscapeText(field(s)); },
            [field, limit](DeviceSettings& s, const std::string& v) {
                std::string text;
                if (!UnescapeText(v, text) || text.size() > limit)
                    return false;
                field(s) = text;
                return true;
            }};
}

// Variable-length bytes as hex digits.
template <typename Field>
SettingKey HexBytes(const char* key, Field field, size_t limit)
{
    return {key, [field](const DeviceSettings& s) { return Hex(field(s)); },
            [field, limit](DeviceSettings& s, const std::string& v) {
                Bytes bytes;
                // The limit is in decoded bytes, not in hex digits.
                if (!ParseHex(v, bytes) || bytes.size() > limit)
                    return false;
                field(s) = bytes;
                return true;
            }};
}

// A text kept as bytes (the passphrase may hold any byte the client sent).
template <typename Field>
SettingKey TextBytes(const char* key, Field field, size_t limit)
{
    return {key,
            [field](const DeviceSettings& s) {
                // Built from the iterator range rather than from a C string, so a zero byte inside
                // the value does not end it; EscapeText then writes it as \x00.
                const Bytes& b = field(s);
                return EscapeText(std::string(b.begin(), b.end()));
            },
            [field, limit](DeviceSettings& s, const std::string& v) {
                std::string text;
                if (!UnescapeText(v, text) || text.size() > limit)
                    return false;
                field(s).assign(text.begin(), text.end());
                return true;
            }};
}

// A fixed array of N bytes as 2N hex digits.
template <size_t N, typename Field>
SettingKey FixedBytes(const char* key, Field field)
{
    return {key, [field](const DeviceSettings& s) { return Hex(field(s), N); },
            [field](DeviceSettings& s, const std::string& v) {
                Bytes bytes;
                // The field arrives as a bare pointer with no length of its own, so the size must
                // match N exactly: fewer bytes would leave old ones behind the new, more would run
                // past the array.
                if (!ParseHex(v, bytes) || bytes.size() != N)
                    return false;
                std::copy(bytes.begin(), bytes.end(), field(s));
                return true;
            }};
}

std::vector<SettingKey> MakeKeys()
{
    std::vector<SettingKey> k = {
        Address(
            "address", [](auto& s) -> auto& { return s.address; }),
        Address(
            "subnet-mask", [](auto& s) -> auto& { return s.subnetMask; }),
        Address(
            "gateway", [](auto& s) -> auto& { return s.gateway; }),
        Number(
            "ip-method", [](auto& s) -> auto& { return s.ipMethod; }, 4),
        Number(
            "ip-caps", [](auto& s) -> auto& { return s.ipMethodCaps; }, 4),
        Text(
            "password", [](auto& s) -> auto& { return s.password; }, 32),
        Text(
            "location", [](auto& s) -> auto& { return s.location; }, 255),
        Text(
            "admin", [](auto& s) -> auto& { return s.admin; }, 255),

        Text(
            "board-name", [](auto& s) -> auto& { return s.board.name; }, 32),
        FixedBytes<4>("board-status", [](auto& s) { return s.board.status; }),
        Number(
            "board-status-result", [](auto& s) -> auto& { return s.board.statusResult; }, 4),
        Text(
            "printer-model", [](auto& s) -> auto& { return s.board.printerModel; }, 127),
        Number(
            "info-byte", [](auto& s) -> auto& { return s.printerInfo.infoByte; }, 2),
        Number(
            "info-word", [](auto& s) -> auto& { return s.printerInfo.infoWord; }, 4),
        HexBytes(
            "info-block", [](auto& s) -> auto& { return s.printerInfo.firstBlock; }, 400),
        {"info-length", [](const DeviceSettings& s) { return std::to_string(s.printerInfo.lengthField); },
         [](DeviceSettings& s, const std::string& v) {
             int64_t n = 0;
             if (!ParseNumber(v, n) || n < -1 || n > 0xFFFF)
                 return false;
             s.printerInfo.lengthField = int32_t(n);
             return true;
         }},

        Number(
            "register-sets", [](auto& s) -> auto& { return s.wireless.registerSets; }, 4),
        Number(
            "comm-mode-caps", [](auto& s) -> auto& { return s.wireless.commModeCaps; }, 2),
        Number(
            "detail-caps", [](auto& s) -> auto& { return s.wireless.detailCaps; }, 2),
        Number(
            "comm-mode", [](auto& s) -> auto& { return s.wireless.commMode; }),
        Number(
            "channel", [](auto& s) -> auto& { return s.wireless.channel; }),
        Text(
            "ssid", [](auto& s) -> auto& { return s.wireless.ssid; }, 32),
        Number(
            "power-save", [](auto& s) -> auto& { return s.wireless.powerSave; }),
        Number(
            "rts", [](auto& s) -> auto& { return s.wireless.rtsEnable; }),
        Number(
            "rts-threshold", [](auto& s) -> auto& { return s.wireless.rtsThreshold; }),
        Number(
            "fragment", [](auto& s) -> auto& { return s.wireless.fragmentEnable; }),
        Number(
            "fragment-threshold", [](auto& s) -> auto& { return s.wireless.fragmentThreshold; }),
        Number(
            "roaming", [](auto& s) -> auto& { return s.wireless.roamingEnable; }),
        Number(
            "roaming-density", [](auto& s) -> auto& { return s.wireless.roamingDensity; }),
        Number(
            "channel-caps", [](auto& s) -> auto& { return s.wireless.channelCaps; }, 4),
        Number(
            "rate-code", [](auto& s) -> auto& { return s.wireless.rateCode; }, 2),
        Number(
            "tx-rate", [](auto& s) -> auto& { return s.wireless.txRate; }),
        Number(
            "module-param", [](auto& s) -> auto& { return s.wireless.moduleParam; }, 2),
        Number(
            "entry-index", [](auto& s) -> auto& { return s.wireless.entryIndex; }),
        Number(
            "entry-count", [](auto& s) -> auto& { return s.wireless.entryCount; }),
        Number(
            "rate-caps", [](auto& s) -> auto& { return s.wireless.rateCaps; }, 8),
        Number(
            "security-caps", [](auto& s) -> auto& { return s.wireless.securityCapsInfra; }, 4),
        Number(
            "security-caps-adhoc", [](auto& s) -> auto& { return s.wireless.securityCapsAdhoc; }, 4),
        Number(
            "authentication", [](auto& s) -> auto& { return s.wireless.authentication; }),
        Number(
            "security", [](auto& s) -> auto& { return s.wireless.security; }),
        Number(
            "key-index", [](auto& s) -> auto& { return s.wireless.keyIndex; }),
        Number(
            "wep-key-length", [](auto& s) -> auto& { return s.wireless.wepKeyLength; }),
        HexBytes(
            "wep-key1", [](auto& s) -> auto& { return s.wireless.wepKeys[0]; }, 255),
        HexBytes(
            "wep-key2", [](auto& s) -> auto& { return s.wireless.wepKeys[1]; }, 255),
        HexBytes(
            "wep-key3", [](auto& s) -> auto& { return s.wireless.wepKeys[2]; }, 255),
        HexBytes(
            "wep-key4", [](auto& s) -> auto& { return s.wireless.wepKeys[3]; }, 255),
        TextBytes(
            "passphrase", [](auto& s) -> auto& { return s.wireless.passphrase; }, 255),

        Number(
            "link-result", [](auto& s) -> auto& { return s.link.result; }, 4),
        Number(
            "link-mode", [](auto& s) -> auto& { return s.link.mode; }),
        Number(
            "link-rate", [](auto& s) -> auto& { return s.link.dataRate; }),
        Number(
            "link-channel", [](auto& s) -> auto& { return s.link.channel; }),
        Number(
            "link-noise", [](auto& s) -> auto& { return s.link.noise; }),
        Number(
            "link-signal", [](auto& s) -> auto& { return s.link.signal; }),
        FixedBytes<6>("link-bssid", [](auto& s) { return s.link.bssid; }),
        Text(
            "link-ssid", [](auto& s) -> auto& { return s.link.ssid; }, 32),
        Number(
            "link-phy-type", [](auto& s) -> auto& { return s.link.physicalType; }, 2),
        Text(
            "link-extra-text", [](auto& s) -> auto& { return s.link.extraText; }, 32),
        Number(
            "link-extra", [](auto& s) -> auto& { return s.link.extra; }),
    };
    return k;
}

}  // namespace

const std::vector<SettingKey>& SettingKeys()
{
    // Initialised once even when several threads call first, and it lives until the program ends,
    // so callers may keep the reference.
    static const std::vector<SettingKey> keys = MakeKeys();
    return keys;
}

bool ApplySettingKey(DeviceSettings& settings, const std::string& key, const std::string& value)
{
    // A linear search that stops at the first entry with this name; the result does not tell an
    // unknown key from a refused value.
    for (const auto& k : SettingKeys())
        if (k.key == key)
            return k.parse(settings, value);
    return false;
}

// A line feed becomes \x0A, so a value never breaks its line. The backslash is escaped too, or a
// text that really contains \x41 would read back as A.
std::string EscapeText(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        // Plain char may be signed; without the cast a byte such as 0xC3 would be negative and
        // print as FFFFFFC3.
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F && b != '\\') {
            out += c;
        } else {
            // Backslash, x, two digits and the terminator.
            char cell[5];
            snprintf(cell, sizeof cell, "\\x%02X", b);
            out += cell;
        }
    }
    return out;
}

bool UnescapeText(const std::string& escaped, std::string& text)
{
    text.clear();
    for (size_t i = 0; i < escaped.size(); ++i) {
        if (escaped[i] != '\\') {
            text += escaped[i];
            continue;
        }
        Bytes b;
        if (i + 4 > escaped.size() || escaped.compare(i, 2, "\\x") != 0 || !ParseHex(escaped.substr(i + 2, 2), b) ||
            b.size() != 1)
            return false;
        text += char(b[0]);
        i += 3;
    }
    return true;
}

// Base 0 lets the prefix choose the base, so 0x1F and 31 give the same number. Comparing the
// characters used with the length refuses trailing text: 12ab stops after 2 of 4. In that case the
// output has already been set, so it counts only when the result is true.
bool ParseNumber(const std::string& text, int64_t& out)
{
    try {
        size_t used = 0;
        out = std::stoll(text, &used, 0);
        return used == text.size();
    } catch (...) {
        // The conversion throws for text without a number, the empty one included, and for values
        // beyond 64 bits; both become a plain false.
        return false;
    }
}

}  // namespace sim
