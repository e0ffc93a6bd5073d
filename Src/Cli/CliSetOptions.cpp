#include "Cli/CliSetOptions.h"

#include <cstdint>
#include <utility>

#include "Cli/CliOptions.h"
#include "transmit/SettingsValidation.h"

namespace cli {
namespace {

// Where TakeSetOptions notes the words it took (null: nowhere).
thread_local std::vector<std::string>* t_taken = nullptr;

void NoteTaken(const std::string& name, const std::string* value)
{
    if (!t_taken)
        return;
    t_taken->push_back(name);
    if (value)
        t_taken->push_back(*value);
}

// Takes NAME VALUE and turns VALUE into `into` through one of `words` (their values
// beside them); a message naming the words otherwise.
template <typename T>
bool TakeWord(std::vector<std::string>& args, const std::string& name,
              std::initializer_list<std::pair<const char*, T>> words, std::optional<T>& into, std::string& error)
{
    std::string value;
    bool given = false;
    // A failed take counts as given, so it goes on to the word search instead of passing as an
    // absent option.
    if (!TakeOptionValue(args, name, value, &given))
        given = true;
    if (!given)
        return true;
    NoteTaken(name, &value);
    for (const auto& [word, meaning] : words)
        if (value == word) {
            into = meaning;
            return true;
        }
    error = name + " must be";
    size_t i = 0;
    // i is already raised when it is compared with the size, so the last word gets " or ":
    // "--method must be manual, auto, dhcp, bootp or rarp", and with two words "--apipa must be on
    // or off".
    for (const auto& word : words)
        error += std::string(i++ ? (i == words.size() ? " or " : ", ") : " ") + word.first;
    return false;
}

bool TakeOnOff(std::vector<std::string>& args, const std::string& name, std::optional<bool>& into, std::string& error)
{
    return TakeWord<bool>(args, name, {{"on", true}, {"off", false}}, into, error);
}

bool TakeText(std::vector<std::string>& args, const std::string& name, std::optional<std::string>& into,
              std::string& error)
{
    std::string value;
    bool given = false;
    if (!TakeOptionValue(args, name, value, &given)) {
        error = name + " needs a value";
        return false;
    }
    if (given) {
        into = value;
        NoteTaken(name, &value);
    }
    return true;
}

bool TakeNumber(std::vector<std::string>& args, const std::string& name, int low, int high, std::optional<int>& into,
                std::string& error)
{
    std::optional<std::string> text;
    if (!TakeText(args, name, text, error))
        return false;
    if (!text)
        return true;
    int n = 0;
    if (ParseWholeNumber(*text, low, high, n)) {
        into = n;
        return true;
    }
    error = name + " needs a whole number from " + std::to_string(low) + " to " + std::to_string(high);
    return false;
}

}  // namespace

bool ParseWholeNumber(const std::string& text, int low, int high, int& value)
{
    // stoi throws for text without a number and for one too large for int; both end as false. It
    // stops quietly at trailing text, which the count of used characters catches: "12a" uses 2 of
    // 3. `value` changes only on success.
    try {
        size_t used = 0;
        const int n = std::stoi(text, &used);
        if (used != text.size() || n < low || n > high)
            return false;
        value = n;
        return true;
    } catch (...) {
        return false;
    }
}

bool TakeFlag(std::vector<std::string>& args, const std::string& name)
{
    bool found = false;
    for (size_t i = 0; i < OptionsEnd(args);)
        if (args[i] == name) {
            found = true;
            args.erase(args.begin() + long(i));
        } else {
            ++i;
        }
    return found;
}

bool TakeSetOptions(std::vector<std::string>& args, SetOptions& o, std::string& error, std::vector<std::string>* words)
{
    t_taken = words;
    struct Stop {
        ~Stop() { t_taken = nullptr; }
    } stop;
    o.wepHex = TakeFlag(args, "--wep-hex");
    if (o.wepHex)
        NoteTaken("--wep-hex", nullptr);
    return TakeWord<int>(args, "--method",
                         {{"manual", IP_MODE_MANUAL},
                          {"auto", IP_MODE_AUTO},
                          {"dhcp", IP_MODE_DHCP},
                          {"bootp", IP_MODE_BOOTP},
                          {"rarp", IP_MODE_RARP}},
                         o.method, error) &&
           TakeText(args, "--ip", o.ip, error) && TakeText(args, "--mask", o.mask, error) &&
           TakeText(args, "--gateway", o.gateway, error) && TakeOnOff(args, "--apipa", o.apipa, error) &&
           TakeOnOff(args, "--ping", o.ping, error) && TakeText(args, "--location", o.location, error) &&
           TakeText(args, "--admin", o.admin, error) && TakeText(args, "--model-name", o.modelName, error) &&
           TakeWord<int>(args, "--mode", {{"adhoc", 0}, {"infrastructure", 1}}, o.mode, error) &&
           TakeText(args, "--ssid", o.ssid, error) && TakeNumber(args, "--channel", 1, 11, o.channel, error) &&
           TakeWord<int>(args, "--security", {{"none", 0}, {"wep", 1}, {"wpa", 3}}, o.security, error) &&
           TakeWord<int>(args, "--key-length", {{"64", 64}, {"128", 128}}, o.keyLength, error) &&
           TakeNumber(args, "--key-index", 1, 4, o.keyIndex, error) &&
           TakeWord<int>(args, "--auth", {{"open", 0}, {"shared", 1}}, o.authentication, error) &&
           TakeNumber(args, "--tx-rate", 0, 14, o.txRate, error) && TakeOnOff(args, "--rts", o.rts, error) &&
           TakeText(args, "--rts-threshold", o.rtsThreshold, error) &&
           TakeOnOff(args, "--fragment", o.fragment, error) &&
           TakeText(args, "--fragment-threshold", o.fragmentThreshold, error) &&
           TakeOnOff(args, "--power-save", o.powerSave, error) && TakeOnOff(args, "--roaming", o.roaming, error) &&
           TakeNumber(args, "--roaming-density", 0, 2, o.roamingDensity, error);
}

bool TakeFindVia(std::vector<std::string>& args, std::optional<uint32_t>& address, std::string& error)
{
    std::optional<std::string> text;
    if (!TakeText(args, "--find-via", text, error))
        return false;
    if (!text)
        return true;
    address = ParseAddress(*text);
    // Only zero is refused besides unreadable text. An address of all ones passes here, though
    // ReadAddressPlan refuses it, because a broadcast can serve as a destination for a search.
    if (!address || *address == 0) {
        error = "\"" + *text + "\" is not a destination to look for the device through";
        return false;
    }
    return true;
}

}  // namespace cli
