/*
 * Holds the help texts as constants and writes them to the stream the caller passes. Each page is
 * put together from a command's own text and shared tails for the options and the exit status, so
 * wording common to several commands stands once. The parts join without separators: a command's
 * text ends with its "options:" heading, the option lines follow directly, and the exit status
 * brings its own blank line. Defaults and ranges are typed into the texts, so a change in the
 * option parsing has to be repeated here, often both in a command's page and in the overview.
 */
#include "Cli/CliHelp.h"

#include <iostream>

#include "KestroneVersion.h"

namespace cli {
namespace {

// Kept apart from the other shared options because the exporter page leaves it out.
const char kJsonOption[] = "  --json              print the result as JSON\n";
// Printed straight after an "options:" heading or the --json line, so it starts without a blank
// line. Descriptions begin after 22 characters in all the texts: "  --retry N" is 11 characters
// long and gets 11 blanks. The default of 6 seconds here is also what discover's --wait refers to
// as "the timeout".
const char kLibraryOptions[] = "  --timeout S         seconds to wait for each answer, 1 to 600 (default 6)\n"
                               "  --retry N           times each request is sent, 1 to 100 (default 2)\n"
                               "  --trace             write the protocol trace to standard error\n"
                               "  -h, --help          show this help\n";

// The leading newline makes the blank line that sets this off from the options. It ends with a
// newline, so PrintOverview can add the further statuses of set, reset and passwd right below.
const char kExitStatus[] = "\n"
                           "exit status: 0 done, 1 a device or port failed, 2 the command line is wrong\n";

// The adjacent literals form one string, so each line needs its own \n. Targets and serial line
// options have their own headings because the latter apply to com:N alone; the text must still end
// with "options:" for the shared lines to follow. The target forms and the serial defaults are
// repeated in PrintOverview.
const char kInfoHelp[] = "Usage: kestrone info ADDRESS [OPTION]...\n"
                         "       kestrone info --mac MAC [--via ADDRESS] [OPTION]...\n"
                         "       kestrone info usb:NAME [OPTION]...\n"
                         "       kestrone info com:N [--baud B] [--parity P] [--flow F] [OPTION]...\n"
                         "\n"
                         "Shows the interface's identity (model, MAC address, versions, wireless or not), its\n"
                         "TCP/IP settings, the wireless settings and link status of a wireless interface, the\n"
                         "interface board's status and the location and administrator texts. When one section\n"
                         "times out, the sections after it are not asked.\n"
                         "\n"
                         "targets:\n"
                         "  ADDRESS             the device's IPv4 address, e.g. 192.168.0.10\n"
                         "  --mac MAC           the device with this MAC address, e.g. 00:80:92:11:22:33,\n"
                         "                      asked through a broadcast-style destination\n"
                         "  --via ADDRESS       that destination (default 255.255.255.255)\n"
                         "  usb:NAME            a USB interface by its name in kestrone ports usb, e.g. usb:USB0\n"
                         "  com:N               serial port N, 1 to 256 (see kestrone ports com)\n"
                         "\n"
                         "serial line options (com:N only):\n"
                         "  --baud B            9600, 14400, 19200, 38400, 57600 or 115200 (default 9600)\n"
                         "  --parity P          none, odd or even (default none)\n"
                         "  --flow F            none, rts-cts, dtr-dsr or xon-xoff (default none)\n"
                         "\n"
                         "options:\n";

// The names described here are the ones info takes as targets, so the usb:NAME and com:N forms
// have to stay the same in both texts.
const char kPortsHelp[] = "Usage: kestrone ports [usb|com] [OPTION]...\n"
                          "\n"
                          "Lists the USB interfaces and the serial ports that may lead to a device, both kinds\n"
                          "when none is given: each port's name (usb:NAME and com:N of kestrone info) and the\n"
                          "device node it leads to.\n"
                          "\n"
                          "options:\n";

// --subnet NETWORK/MASK with its indent is 23 characters, one more than the description column
// allows, so its description starts on the next line. --settle and --count can only shorten the
// wait: with --wait 10 --settle 500, answers are taken until half a second passes without one, and
// for 10 seconds at most. The follow-up queries are not bounded by the wait, so the command may
// run longer.
const char kDiscoverHelp[] =
    "Usage: kestrone discover [--subnet NETWORK/MASK]... [--wait S] [--settle MS] [--count N] [OPTION]...\n"
    "\n"
    "Broadcasts a search to 255.255.255.255 and to the directed broadcast of each subnet\n"
    "given, and lists every interface that answers: path, address, MAC address, status,\n"
    "printer model, and whether it is reachable at its own address. Answers are taken for\n"
    "the wait; every answer taken gets all its follow-up queries before the list is printed.\n"
    "\n"
    "  --subnet NETWORK/MASK\n"
    "                      also search that subnet's directed broadcast; MASK dotted or a\n"
    "                      prefix length, e.g. 192.168.1.0/24 (may be given again)\n"
    "  --wait S            take answers for S seconds, 1 to 9999 (default: the timeout)\n"
    "  --settle MS         stop taking answers once none came for MS milliseconds after\n"
    "                      the first one (within the wait)\n"
    "  --count N           stop taking answers once N devices are stored (within the wait)\n"
    "\n"
    "options:\n";

// The search options refer to the discover page instead of repeating it, so a change to their
// meaning there holds here too. The two times work together: with the defaults, a device that
// vanishes shows kestrone_device_up as 0 for about 60 rounds (3600 / 60) before its series go. The
// upper limit of 2678400 seconds is 31 days.
const char kExporterHelp[] =
    "Usage: kestrone exporter [--listen ADDR:PORT] [--interval S] [--forget-after S]\n"
    "                         [--subnet NETWORK/MASK]... [--wait S] [--settle MS] [--count N]\n"
    "                         [--usb] [--serial com:N [--baud B] [--parity P] [--flow F]]\n"
    "                         [--config FILE] [OPTION]...\n"
    "\n"
    "Runs until it is ended: every interval it searches as kestrone discover does, reads the\n"
    "link status of each wireless board found, and serves what the last completed round\n"
    "found to Prometheus on http://ADDR:PORT/metrics (names and labels: man kestrone).\n"
    "\n"
    "  --listen ADDR:PORT  where to serve, a dotted IPv4 address (default 127.0.0.1:9733;\n"
    "                      every address only when named as 0.0.0.0; port 0 takes a free one)\n"
    "  --interval S        start a round every S seconds, 1 to 86400 (default 60)\n"
    "  --forget-after S    a device not found for S seconds loses its series, 0 to 2678400\n"
    "                      (default 3600); until then its kestrone_device_up is 0\n"
    "  --subnet NETWORK/MASK, --wait S, --settle MS, --count N\n"
    "                      where to search and how long, as for kestrone discover\n"
    "  --usb               also examine the USB interfaces, as the window's search does\n"
    "  --serial com:N      also examine serial port N, with --baud, --parity and --flow as\n"
    "                      for kestrone info com:N\n"
    "  --config FILE       the same options from FILE, one a line without the dashes\n"
    "                      (\"listen 0.0.0.0:9733\"); the command line wins\n"
    "\n"
    "options:\n";

// Takes the place of kExitStatus on the exporter page: a command that runs until it is ended has
// no status 0 for being done.
const char kExporterExitStatus[] = "\n"
                                   "exit status: runs until ended; 1 it cannot listen, 2 the command line is wrong\n";

}  // namespace

// The compiler joins the adjacent literals before any << applies, so this is one long text, then
// the shared parts, then the extra statuses. Those come last because they continue the exit status
// line that kExitStatus ends with. A new command needs its entry here besides its page in
// PrintCommandHelp.
void PrintOverview(std::ostream& out)
{
    out << "Usage: kestrone COMMAND [OPTION]...\n"
           "       kestrone COMMAND --help\n"
           "       kestrone --version\n"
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
           "                      collects answers for S seconds (default: the timeout)\n"
           "  set TARGET SETTINGS change the settings given, then find the device again\n"
           "  set TARGET... | --targets FILE | --from-discover FILE SETTINGS\n"
           "                      the same for many devices, a few at a time\n"
           "  reset TARGET        reset the interface to its factory defaults\n"
           "  passwd TARGET       change the administrator password\n"
           "                      (TARGET as for info; see kestrone set --help)\n"
           "  doctor              check this machine for what keeps the search from finding\n"
           "                      devices, with the command that mends each fault\n"
           "  exporter [--listen ADDR:PORT] [--interval S]\n"
           "                      search every interval and serve what was found to\n"
           "                      Prometheus (default http://127.0.0.1:9733/metrics)\n"
           "\n"
           "  --version           show the version and stop\n"
           "\n"
           "options of every command:\n"
        << kJsonOption << kLibraryOptions << kExitStatus
        << "set, reset and passwd also: 3 written, but the device was not found again after its\n"
           "restart, 4 the device refused the password (nothing written)\n";
}

// The name must match exactly, case included. For a name without a page here, set and doctor among
// them, it returns false and writes nothing, so the caller can still answer in another way on the
// same stream.
bool PrintCommandHelp(const std::string& command, std::ostream& out)
{
    // Handled before the others because its page differs in two parts: no --json line and its own
    // exit status.
    if (command == "exporter") {
        out << kExporterHelp << kLibraryOptions << kExporterExitStatus;
        return true;
    }
    // The last branch gives a null pointer, which must be caught before the << below, since
    // streaming a null char pointer is undefined.
    const char* text = command == "info"       ? kInfoHelp
                       : command == "ports"    ? kPortsHelp
                       : command == "discover" ? kDiscoverHelp
                                               : nullptr;
    if (!text)
        return false;
    // The order matters: `text` ends with the "options:" heading that the next two parts fill.
    out << text << kJsonOption << kLibraryOptions << kExitStatus;
    return true;
}

void PrintVersion(std::ostream& out) { out << "kestrone " << kestrone::kVersion << '\n'; }

}  // namespace cli
