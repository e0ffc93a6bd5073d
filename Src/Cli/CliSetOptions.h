// The options of kestrone set: what the user asked to change. Each is empty when not given,
// so only what was given changes.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cli {

struct SetOptions {
    // TCP/IP
    std::optional<int> method;  // IP_MODE_* of SettingsValidation.h
    std::optional<std::string> ip, mask, gateway;
    std::optional<bool> apipa, ping;
    // Texts
    std::optional<std::string> location, admin, modelName;
    // Wireless
    std::optional<int> mode;  // 0 ad hoc, 1 infrastructure
    std::optional<std::string> ssid;
    std::optional<int> channel;
    std::optional<int> security;   // 0 none, 1 WEP, 3 pre-shared key
    std::optional<int> keyLength;  // 64 or 128 (WEP)
    std::optional<int> keyIndex;   // 1-4 (WEP)
    bool wepHex = false;           // the WEP keys are hexadecimal digits
    // Wireless details
    std::optional<int> authentication;  // 0 open system, 1 shared key
    std::optional<int> txRate;
    std::optional<bool> rts, fragment, powerSave, roaming;
    std::optional<std::string> rtsThreshold, fragmentThreshold;
    std::optional<int> roamingDensity;

    bool TcpipGiven() const { return method || ip || mask || gateway || apipa || ping; }
    bool WirelessGiven() const
    {
        return mode || ssid || channel || security || keyLength || keyIndex || wepHex || authentication || txRate ||
               rts || fragment || powerSave || roaming || rtsThreshold || fragmentThreshold || roamingDensity;
    }
};

// Takes the options of set out of `args`. False with a one-line message in `error`.
// `words`, when given, gets the words taken (each option with its value as written), so a
// fleet run hands them on to the run of each device.
bool TakeSetOptions(std::vector<std::string>& args, SetOptions& options, std::string& error,
                    std::vector<std::string>* words = nullptr);

// Takes "--find-via ADDRESS" out of `args`: the destination through which the device is
// looked for by MAC after its restart. False with a message for a bad address.
bool TakeFindVia(std::vector<std::string>& args, std::optional<uint32_t>& address, std::string& error);

// A whole decimal number from `low` to `high`, all of `text`.
bool ParseWholeNumber(const std::string& text, int low, int high, int& value);

// Takes a flag (an option without a value) out of `args`; true when it was there.
bool TakeFlag(std::vector<std::string>& args, const std::string& name);

}  // namespace cli
