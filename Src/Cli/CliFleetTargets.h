// The devices of a kestrone set run over many devices: targets as kestrone info takes them,
// from the command line, from a file of one target per line (--targets FILE), or from the
// output of kestrone discover --json (--from-discover FILE), which --model and --subnet
// narrow down.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QByteArray>

namespace cli {

struct FleetTarget {
    std::vector<std::string> words;        // the target as kestrone set takes it, e.g. {"--mac", M, "--via", A}
    std::string text;                      // as messages and the table show it
    std::string mac;                       // MacDigits when known beforehand
    std::optional<uint32_t> address;       // the device's address when known beforehand
    std::optional<uint32_t> foundThrough;  // where the search found it: where it is looked for again
    std::string model, interfaceModel;     // from the search, as discover shows them (UTF-8)
};

// A target from its words, checked as kestrone info checks it: ADDRESS, --mac MAC [--via
// ADDRESS], usb:NAME, com:N [--baud B] [--parity P] [--flow F], or a MAC alone (by MAC
// through 255.255.255.255). False with a message.
bool TargetFromWords(const std::vector<std::string>& words, FleetTarget& target, std::string& error);

// --targets FILE: one target per line, its words separated by blanks; empty lines and
// lines starting with # are skipped. Messages name the line.
bool ReadTargetsFile(std::istream& in, const std::string& name, std::vector<FleetTarget>& targets, std::string& error);

// --from-discover FILE: {"devices": [...]} as kestrone discover --json prints it (or the
// list alone). A device reachable at its address is addressed there, any other by its MAC
// through the destination that found it; each is looked for again through that destination.
// The devices come sorted by address (as numbers), then by MAC, so that {index} numbers the
// boards of one file alike in every run, whatever order they answered the search in.
bool ReadDiscoverFile(const QByteArray& json, const std::string& name, std::vector<FleetTarget>& targets,
                      std::string& error);

// --model PATTERN (the printer's or the interface's model, shell wildcards, any case) and
// --subnet NETWORK/MASK, each repeatable: a device passes when it matches one of each kind
// given.
struct FleetFilter {
    std::vector<std::string> models;
    std::vector<std::pair<uint32_t, uint32_t>> subnets;  // address, mask (network order)
    bool Empty() const { return models.empty() && subnets.empty(); }
    bool Matches(const FleetTarget& target) const;
};

// Takes --model and --subnet out of `args`. False with a message.
bool TakeFleetFilter(std::vector<std::string>& args, FleetFilter& filter, std::string& error);

}  // namespace cli
