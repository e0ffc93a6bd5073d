/*
 * Turns the command line and an optional config file into ExporterOptions. ExpandConfig puts the
 * file's lines, made into arguments by ConfigArguments, ahead of the command line's.
 * ParseExporterOptions then takes the exporter's own options from that one list and collects the
 * others for the port and discover parsers, which run after the loop. A failure gives false with a
 * message in `error`, and `options` may by then be partly filled.
 */
#include "Cli/CliExporterOptions.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "Cli/BoundedFile.h"
#include "Cli/CliOptions.h"

namespace cli {
namespace {

// Refuses the empty text, signs and blanks, so std::stol has nothing to skip or reject. The lambda
// takes unsigned char because isdigit is undefined for negative values.
bool AllDigits(const std::string& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// A whole number of seconds from `least` to `most`.
bool ParseSeconds(const std::string& text, int least, int most, int& value)
{
    // Nine digits at most, 999999999, fit even a 32-bit long, so std::stol cannot throw. Leading
    // zeros count towards the nine.
    if (!AllDigits(text) || text.size() > 9)
        return false;
    const long parsed = std::stol(text);
    if (parsed < least || parsed > most)
        return false;
    value = int(parsed);
    return true;
}

// Options of the exporter itself that take a value; the rest go to the discover parser.
const char* const kValueOptions[] = {"--listen", "--interval", "--forget-after", "--serial", "--config"};

bool TakesValue(const std::string& name)
{
    // `name` is a std::string, so == compares the characters, not the pointers.
    return std::find_if(std::begin(kValueOptions), std::end(kValueOptions),
                        [&](const char* option) { return name == option; }) != std::end(kValueOptions);
}

// Config file lines come first; --config itself is taken out.
bool ExpandConfig(const std::vector<std::string>& args, std::vector<std::string>& expanded, std::string& error)
{
    std::vector<std::string> fromFile, rest;
    bool configSeen = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--") {  // the end of the options
            // The "--" is copied too, so the later parsers also stop there, and a --config after
            // it is not expanded.
            rest.insert(rest.end(), args.begin() + long(i), args.end());
            break;
        }
        if (OptionName(args[i]) != "--config") {
            rest.push_back(args[i]);
            continue;
        }
        std::string path;
        if (!TakeValueAt(args, i, path)) {
            error = "--config needs a value";
            return false;
        }
        if (configSeen) {
            error = "--config may be given once";
            return false;
        }
        configSeen = true;
        std::string text;
        if (!ReadBoundedFile(path, kExporterConfigLimit, text, error))
            return false;
        // The parser knows just the line number, so the path is put in front of its message below.
        if (!ConfigArguments(text, fromFile, error)) {
            error = path + ": " + error;
            return false;
        }
    }
    // Order decides which value wins, since later options overwrite earlier ones: "interval 30" in
    // the file and --interval 10 given by hand make --interval 30 --interval 10, and 10 remains.
    expanded = std::move(fromFile);
    expanded.insert(expanded.end(), rest.begin(), rest.end());
    return true;
}

}  // namespace

bool ConfigArguments(const std::string& text, std::vector<std::string>& args, std::string& error)
{
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // getline removes the \n alone; without this, the \r of a CRLF file would end up in the
        // name or value.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        const size_t nameEnd = line.find_first_of(" \t", first);
        // For a name without a value nameEnd is npos; the count is then still huge, and substr
        // stops at the end of the line.
        const std::string name = line.substr(first, nameEnd - first);
        std::string value;
        if (nameEnd != std::string::npos) {
            // The value runs from the first to the last non-blank, so inner blanks stay and quotes
            // are ordinary characters. If only blanks follow the name, valueStart is npos and the
            // value stays empty.
            const size_t valueStart = line.find_first_not_of(" \t", nameEnd);
            const size_t valueEnd = line.find_last_not_of(" \t");
            if (valueStart != std::string::npos)
                value = line.substr(valueStart, valueEnd + 1 - valueStart);
        }
        const bool nameIsWord =
            std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::islower(c) || c == '-'; });
        // `name` has at least one character, as `first` is a non-blank, so front() is valid.
        // "--listen ..." fails on its dash and "listen=..." on the equals sign; "config" is
        // refused so that files cannot nest.
        if (!nameIsWord || name.front() == '-' || name == "config" || name == "help") {
            error = "line " + std::to_string(number) + " is not an option line (NAME [VALUE])";
            return false;
        }
        // Name and value become two arguments, so the value needs no escaping.
        args.push_back("--" + name);
        if (!value.empty())
            args.push_back(value);
    }
    return true;
}

bool ParseListen(const std::string& text, uint32_t& address, uint16_t& port, std::string& error)
{
    const size_t colon = text.rfind(':');
    const std::string host = colon == std::string::npos ? std::string() : text.substr(0, colon);
    const std::string portText = colon == std::string::npos ? text : text.substr(colon + 1);
    if (host.empty() || host == "*") {
        error = "--listen \"" + text + "\" names no address; give 0.0.0.0:PORT to listen on every address";
        return false;
    }
    const auto parsed = ParseAddress(host);
    // inet_pton takes only the four dotted numbers; a name or an IPv6 address is refused.
    if (!parsed) {
        error = "--listen needs ADDR:PORT with a dotted IPv4 address, e.g. 127.0.0.1:9733";
        return false;
    }
    // The tests run in this order so that std::stol sees five digits at most; 65536 to 99999 are
    // left for the last one.
    if (!AllDigits(portText) || portText.size() > 5 || std::stol(portText) > 65535) {
        error = "--listen needs a port from 0 to 65535 after the address";
        return false;
    }
    // Both outputs are set only once both parts have passed, so a refused text leaves the defaults
    // in place.
    address = *parsed;
    port = uint16_t(std::stol(portText));
    return true;
}

bool ParseExporterOptions(const std::vector<std::string>& args, ExporterOptions& options, std::string& error)
{
    std::vector<std::string> all;
    if (!ExpandConfig(args, all, error))
        return false;
    std::vector<std::string> rest;
    std::optional<std::string> serialText;
    for (size_t i = 0; i < all.size(); ++i) {
        if (all[i] == "--") {  // the end of the options: the rest is for ParseDiscoverOptions
            rest.insert(rest.end(), all.begin() + long(i), all.end());
            break;
        }
        const std::string a = OptionName(all[i]);
        // Compared as a whole argument, since --usb takes no value; any other spelling falls
        // through to the later parsers.
        if (all[i] == "--usb") {
            options.usb = true;
            continue;
        }
        if (!TakesValue(a)) {
            // Not an error yet: the discover parser judges what is unknown. The order is kept, so
            // values stay behind their options.
            rest.push_back(all[i]);
            continue;
        }
        std::string value;
        if (!TakeValueAt(all, i, value)) {
            error = a + " needs a value";
            return false;
        }
        if (a == "--listen") {
            if (!ParseListen(value, options.listenAddress, options.listenPort, error))
                return false;
        } else if (a == "--interval") {
            if (!ParseSeconds(value, 1, 86400, options.intervalSeconds)) {
                error = "--interval needs a whole number of seconds from 1 to 86400";
                return false;
            }
        } else if (a == "--forget-after") {
            // The upper limit is 31 days, 31 * 86400 = 2678400. Zero is allowed and drops a device
            // once a later round misses it.
            if (!ParseSeconds(value, 0, 31 * 86400, options.forgetAfterSeconds)) {
                error = "--forget-after needs a whole number of seconds from 0 to 2678400";
                return false;
            }
        } else if (a == "--serial") {
            // Just noted here, because --baud, --parity and --flow may follow later and are still
            // being collected in `rest`. If given twice, the last one counts.
            serialText = value;
        } else {
            error = "--config cannot be named in a config file";
            return false;
        }
    }
    if (serialText) {
        PortTarget target;
        // Has to come before the discover parser, which gets the same `rest` next.
        if (!ParsePortTarget(*serialText, rest, target, error))
            return false;
        if (target.kind != PortTarget::Kind::Com) {
            error = "--serial needs a serial port as com:N, e.g. com:1";
            return false;
        }
        options.serial = target;
    }
    if (!ParseDiscoverOptions(rest, options.discover, error))
        return false;
    // The discover options include --json, so it parses without error and is refused afterwards.
    if (options.discover.common.json) {
        error = "--json is not an option of exporter";
        return false;
    }
    return true;
}

}  // namespace cli
