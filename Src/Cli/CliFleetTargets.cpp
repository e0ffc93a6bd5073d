/*
 * Turns words, file lines and saved search results into FleetTarget entries, with TargetFromWords
 * checking every device whichever way it was named. Both readers append to the caller's list, so
 * several sources can add up in one run. FleetFilter then judges a target by what was known
 * beforehand: only the discover file fills in models, so a --model pattern drops targets that were
 * typed or listed by hand.
 */
#include "Cli/CliFleetTargets.h"

#include <arpa/inet.h>
#include <fnmatch.h>

#include <algorithm>
#include <iostream>
#include <sstream>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "Cli/CliDiscoverOptions.h"
#include "Cli/CliOptions.h"
#include "Cli/CliTarget.h"

namespace cli {
namespace {

bool MatchesModel(const std::string& pattern, const std::string& model)
{
    // An empty model matches no pattern, not even "*", which fnmatch alone would accept.
    return !model.empty() && fnmatch(pattern.c_str(), model.c_str(), FNM_CASEFOLD) == 0;
}

// A missing or non-string value gives an empty string, which the callers then have to parse or
// reject.
std::string Bytes(const QJsonValue& value) { return value.toString().toLatin1().toStdString(); }

}  // namespace

bool TargetFromWords(const std::vector<std::string>& given, FleetTarget& target, std::string& error)
{
    std::vector<std::string> words = given;
    uint8_t mac[6];
    // The address is tried first, so only a lone word that is no address can become a --mac
    // target.
    if (words.size() == 1 && !ParseAddress(words[0]) && ParseMac(words[0], mac))
        words = {"--mac", words[0]};
    // ParseTarget gets its own copy, so that `words` stays whole for target.words.
    std::vector<std::string> args = words;
    CommonOptions options;
    DeviceTarget parsed;
    if (!ParseTarget(args, options, parsed, error))
        return false;
    if (options.json || options.trace || options.timeout || options.retry) {
        error = "a target is only the device, without other options";
        return false;
    }
    target.words = words;
    target.text = parsed.text;
    // At most one of the two is set: a port target gets neither, and a MAC target gets no address
    // even with --via, so --subnet drops both.
    if (parsed.byMac)
        target.mac = MacDigits(parsed.mac);
    else if (parsed.port.kind == PortTarget::Kind::None)
        target.address = parsed.address;
    return true;
}

bool ReadTargetsFile(std::istream& in, const std::string& name, std::vector<FleetTarget>& targets, std::string& error)
{
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines count too, so the number in a message is the one an editor
        // shows.
        ++number;
        std::istringstream split(line);
        std::vector<std::string> words;
        for (std::string word; split >> word;)
            words.push_back(word);
        if (words.empty() || words[0][0] == '#')
            continue;
        FleetTarget target;
        if (!TargetFromWords(words, target, error)) {
            // Targets from the lines before the bad one stay in `targets`.
            error = name + " line " + std::to_string(number) + ": " + error;
            return false;
        }
        targets.push_back(std::move(target));
    }
    return true;
}

bool ReadDiscoverFile(const QByteArray& json, const std::string& name, std::vector<FleetTarget>& targets,
                      std::string& error)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    // Text that is not JSON gives a null document, which fails the check below; an empty list
    // passes and adds nothing.
    const QJsonArray devices = document.isArray() ? document.array() : document.object().value("devices").toArray();
    if (!document.isArray() && !document.object().value("devices").isArray()) {
        error = name + " is not what kestrone discover --json prints";
        return false;
    }
    std::vector<FleetTarget> found;
    int number = 0;
    for (const QJsonValue& value : devices) {
        ++number;
        const QJsonObject device = value.toObject();
        const std::string address = Bytes(device.value("address"));
        const std::string mac = Bytes(device.value("mac"));
        const std::string through = Bytes(device.value("foundThrough"));
        const bool reachable = device.value("reachable").toBool();
        const auto via = ParseAddress(through);
        const std::string fault = name + " device " + std::to_string(number) + ": ";
        uint8_t bytes[6];
        if (!ParseMac(mac, bytes) || !ParseAddress(address)) {
            error = fault + "no address or MAC address";
            return false;
        }
        FleetTarget target;
        const std::vector<std::string> words =
            reachable ? std::vector<std::string>{address}
                      : std::vector<std::string>{"--mac", mac, "--via", via && *via ? through : "255.255.255.255"};
        if (!TargetFromWords(words, target, error)) {
            error = fault + error;
            return false;
        }
        // TargetFromWords knows only the address or the MAC it was given; the file has both. The
        // sort below dereferences the address, so it must be set on every entry.
        target.mac = MacDigits(bytes);
        target.address = ParseAddress(address);
        if (via && *via)
            target.foundThrough = via;
        // Device texts carry the characters the window shows; a --model pattern is matched
        // against them as the terminal's UTF-8.
        target.model = device.value("model").toString().toStdString();
        target.interfaceModel = device.value("interfaceModel").toString().toStdString();
        found.push_back(std::move(target));
    }
    // A search lists the boards in the order they answered, which differs from run to run;
    // sorted, the same file numbers the same boards the same way every time.
    std::stable_sort(found.begin(), found.end(), [](const FleetTarget& a, const FleetTarget& b) {
        const uint32_t x = ntohl(*a.address), y = ntohl(*b.address);
        return x != y ? x < y : a.mac < b.mac;
    });
    // Only a fully read file gets here, so a failure leaves `targets` untouched. Earlier entries
    // keep their places ahead of the sorted ones.
    targets.insert(targets.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    return true;
}

bool FleetFilter::Matches(const FleetTarget& target) const
{
    bool model = models.empty();
    for (const std::string& pattern : models)
        model = model || MatchesModel(pattern, target.model) || MatchesModel(pattern, target.interfaceModel);
    bool subnet = subnets.empty();
    for (const auto& [network, mask] : subnets)
        subnet = subnet || (target.address && (*target.address & mask) == (network & mask));
    return model && subnet;
}

bool TakeFleetFilter(std::vector<std::string>& args, FleetFilter& filter, std::string& error)
{
    // Each pass takes one occurrence out of `args`, and the loop ends when none is left. On an
    // error, those already taken are gone from `args`.
    for (;;) {
        std::string value;
        bool given = false;
        if (!TakeOptionValue(args, "--model", value, &given) || (given && value.empty())) {
            error = "--model needs a model name or pattern";
            return false;
        }
        if (!given)
            break;
        filter.models.push_back(value);
    }
    for (;;) {
        std::string value;
        bool given = false;
        uint32_t network = 0, mask = 0;
        if (!TakeOptionValue(args, "--subnet", value, &given)) {
            error = "--subnet needs NETWORK/MASK";
            return false;
        }
        if (!given)
            break;
        if (!ParseSubnet(value, network, mask)) {
            error = "\"" + value + "\" is not a subnet (NETWORK/MASK, e.g. 192.168.1.0/24)";
            return false;
        }
        filter.subnets.emplace_back(network, mask);
    }
    return true;
}

}  // namespace cli
