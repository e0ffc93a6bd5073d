#include "Cli.h"

#include <iostream>

#include "CliInfo.h"
#include "CliPorts.h"
#include "CliDiscover.h"

namespace cli {
namespace {

void Usage(std::ostream& out)
{
    out << "usage: kestrone COMMAND [OPTIONS]\n"
           "\n"
           "commands:\n"
           "  info ADDRESS        show the interface's identity, settings and status\n"
           "  info --mac MAC [--via ADDRESS]\n"
           "                      the same for the device with that MAC, asked through a\n"
           "                      broadcast destination (default 255.255.255.255)\n"
           "  info usb:NAME       the same over a USB interface listed by kestrone ports\n"
           "  info com:N [--baud B] [--parity none|odd|even]\n"
           "           [--flow none|rts-cts|dtr-dsr|xon-xoff]\n"
           "                      the same over serial port N (default 9600, none, none)\n"
           "  ports [usb|com]     list the USB interfaces and serial ports that may lead to a\n"
           "                      device (both kinds when none is given)\n"
           "  discover [--subnet NETWORK/MASK]... [--wait S]\n"
           "                      broadcast a search and list the interfaces that answer;\n"
           "                      --subnet adds that subnet's directed broadcast, --wait\n"
           "                      collects answers for S seconds (default: timeout + 3)\n"
           "\n"
           "options:\n"
           "  --json              print the result as JSON\n"
           "  --timeout S         seconds to wait for each answer (default 6)\n"
           "  --retry N           times each request is sent (default 2)\n"
           "  --trace             write the protocol trace to standard error\n";
}

}  // namespace

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        Usage(args.empty() ? err : out);
        return args.empty() ? 2 : 0;
    }
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "info")
        return RunInfo(rest, out, err);
    if (args[0] == "ports")
        return RunPorts(rest, out, err);
    if (args[0] == "discover")
        return RunDiscover(rest, out, err);
    err << "kestrone: unknown command \"" << args[0] << "\" (try kestrone --help)\n";
    return 2;
}

}  // namespace cli
