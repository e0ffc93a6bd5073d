/*
 * Lists USB interfaces and serial ports on the command line. RunPorts checks the arguments, has
 * ListKind add each wanted kind to one vector, and passes that vector to Print for text or JSON.
 * Nothing goes to `out` until every listing has succeeded, so a failed run leaves only its message
 * on `err`. The status is 0 on success, 1 when the library cannot list and 2 for bad arguments.
 */
#include "Cli/CliPorts.h"

#include <iostream>

#include "Cli/CliOptions.h"
#include "Cli/JsonWriter.h"
#include "platform/TerminalText.h"
#include "platform/UnicodeText.h"
#include "ports/DosDevices.h"
#include "protocol/NCFLib.h"
#include "protocol/NcfPorts.h"

namespace cli {
namespace {

struct PortLine {
    std::string kind;    // "usb" or "com"
    std::string name;    // USB0, COM1
    std::string path;    // what the program opens: the USB node, or the COM name
    std::string device;  // the node a COM name leads to ("" for USB)
};

// Lists one kind into `lines`: 0, or the library's error.
int ListKind(const char* kind, const char* label, std::vector<PortLine>& lines)
{
    const int count = NCFListPort(kind);
    // A negative count is itself the error code and goes up unchanged; a count of zero adds no
    // lines and is a success.
    if (count < 0)
        return count;
    for (int i = 0; i < count; ++i) {
        wchar_t name[NCF_PORT_NAME_LENGTH] = {}, path[NCF_PORT_PATH_LENGTH] = {};
        // An entry that cannot be fetched is left out; the rest of the list still counts.
        if (NCFGetPortEntry(i, name, path) != NCF_OK)
            continue;
        PortLine line{label, kestrone::Utf8FromWide(name), kestrone::Utf8FromWide(path), {}};
        if (line.kind == "com") {
            // A COM name without a target keeps an empty device, and Print then falls back on the
            // path.
            const std::vector<std::string> targets = ports::QueryDosDeviceTargets(line.name);
            line.device = targets.empty() ? "" : targets.front();
        }
        lines.push_back(std::move(line));
    }
    return NCF_OK;
}

void Print(std::ostream& out, const std::vector<PortLine>& lines, bool json)
{
    if (json) {
        std::vector<JsonObject> items;
        for (const PortLine& line : lines) {
            JsonObject item;
            item.Add("kind", line.kind).Add("name", line.name).Add("path", line.path);
            if (!line.device.empty())
                item.Add("device", line.device);
            items.push_back(std::move(item));
        }
        out << JsonObject().Raw("ports", JsonArray(items)).Text() << '\n';
        return;
    }
    for (const PortLine& line : lines)
        out << platform::TerminalText(line.name) << "  "
            << platform::TerminalText(line.device.empty() ? line.path : line.device) << '\n';
}

}  // namespace

int RunPorts(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    CommonOptions options;
    std::string error;
    if (!ParseCommonOptions(args, options, error)) {
        err << "kestrone ports: " << error << '\n';
        return 2;
    }
    if (options.positional.size() > 1 ||
        (options.positional.size() == 1 && options.positional[0] != "usb" && options.positional[0] != "com")) {
        err << "kestrone ports: give usb, com or nothing (both)\n";
        return 2;
    }
    ApplyLibraryOptions(options);
    const std::string only = options.positional.empty() ? "" : options.positional[0];

    std::vector<PortLine> lines;
    for (const auto& [kind, label] : {std::pair{"USB", "usb"}, std::pair{"COM", "com"}}) {
        // With "com" given the USB round is skipped; with no argument both run, USB first.
        if (!only.empty() && only != label)
            continue;
        if (const int rc = ListKind(kind, label, lines); rc != NCF_OK) {
            err << "kestrone ports: listing the " << kind << " ports failed: " << NCFErrorText(rc) << " (error " << rc
                << ")\n";
            return 1;
        }
    }
    Print(out, lines, options.json);
    return 0;
}

}  // namespace cli
