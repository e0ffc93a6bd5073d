#include <iostream>

#include "Cli/CliSet.h"

namespace cli {
namespace {

const char kTargets[] = "targets (as for kestrone info):\n"
                        "  ADDRESS             the device's IPv4 address\n"
                        "  --mac MAC [--via ADDRESS]\n"
                        "                      the device with this MAC, through a broadcast-style destination\n"
                        "  usb:NAME            a USB interface listed by kestrone ports usb\n"
                        "  com:N [--baud B] [--parity P] [--flow F]\n"
                        "                      serial port N with its line settings\n"
                        "  --find-via ADDRESS  where the device is looked for by MAC after it restarts\n"
                        "                      (default: the directed broadcast of the subnet it is on after\n"
                        "                      the write; with --mac, the --via destination)\n"
                        "\n";

const char kSecrets[] = "secrets (never on the command line; asked without echo when standard input is a terminal):\n"
                        "  --password-file FILE       the current password is the file's first line\n"
                        "  --password-stdin           the current password is the first line of standard input\n"
                        "  --new-password-file FILE   the new password is the file's first line\n"
                        "  --ask-new-password         ask the new password on the terminal, twice\n"
                        "  --secrets-file FILE        named lines: password=, new-password=, passphrase=,\n"
                        "                             wep-key1= to wep-key4=\n"
                        "  --ask-wep-key N            ask WEP key N (1-4) on the terminal\n"
                        "  --ask-passphrase           ask the pre-shared key on the terminal\n"
                        "\n"
                        "  --dry-run           read the device and show what would be written (secrets masked);\n"
                        "                      nothing is written\n"
                        "  --quiet             no progress on standard error: neither the bar nor the lines\n"
                        "  --timeout S, --retry N, --trace, -h/--help as for every command\n"
                        "  FILE - is standard input, for one option at a time\n"
                        "\n"
                        "exit status: 0 done, 1 the device or port failed, 2 the command line or a value is wrong,\n"
                        "3 written, but the device was not found again after its restart, 4 the device refused\n"
                        "the password (nothing written), 128 + N stopped by signal N (Ctrl-C: 130) once the write\n"
                        "under way was finished\n";

const char kSetHelp[] = "Usage: kestrone set TARGET [SETTINGS] [SECRETS] [--dry-run] [--json] [--quiet]\n"
                        "       kestrone set TARGET... | --targets FILE | --from-discover FILE [--jobs N] ...\n"
                        "\n"
                        "Reads the device, changes only the settings given, checks them as the settings pages do,\n"
                        "writes them inside the device's configuration window, waits for its restart and looks\n"
                        "for it again. Standard error shows a progress bar when it is a terminal, else one line\n"
                        "per phase (written, waiting for the restart, looking for it again, found again).\n"
                        "\n"
                        "TCP/IP:\n"
                        "  --method M          manual, auto, dhcp, bootp or rarp\n"
                        "  --ip A, --mask M, --gateway G\n"
                        "                      the fixed address (manual only), subnet mask and default gateway\n"
                        "  --apipa on|off      a link-local address when no server answers (automatic methods)\n"
                        "  --ping on|off       accept an address set by ping\n"
                        "texts:\n"
                        "  --location TEXT, --admin TEXT (by address or port)\n"
                        "  --model-name TEXT   only where the settings window offers it: an interface board\n"
                        "                      answering at its address without the extended identity block\n"
                        "wireless:\n"
                        "  --mode adhoc|infrastructure, --ssid NAME, --channel N (ad hoc)\n"
                        "  --security none|wep|wpa, --key-length 64|128, --key-index N, --wep-hex\n"
                        "  --auth open|shared, --tx-rate N, --rts on|off, --rts-threshold N,\n"
                        "  --fragment on|off, --fragment-threshold N, --power-save on|off,\n"
                        "  --roaming on|off, --roaming-density 0|1|2\n"
                        "\n"
                        "per device: {mac} (twelve hex digits), {ip} (its address as read) and {index} in\n"
                        "--ip, --mask, --gateway, --location, --admin, --model-name and --ssid\n"
                        "  --index N           what {index} is for the first device, counting up (default 1):\n"
                        "                      the targets of the command line and of --targets in their order,\n"
                        "                      then those of --from-discover sorted by address, then MAC\n"
                        "  --address-plan FILE lines \"MAC ADDRESS\": each device's new fixed address\n"
                        "  --password-map FILE lines \"MAC=PASSWORD\" and \"*=PASSWORD\" for the others: each\n"
                        "                      device's current password\n"
                        "  --json              one result per device as JSON\n"
                        "\n"
                        "many devices (each written on a library session of its own, all in this process):\n"
                        "  TARGET TARGET...    several targets; --mac MAC may be given again\n"
                        "  --targets FILE      one target per line, in any form of kestrone info\n"
                        "  --from-discover FILE\n"
                        "                      the devices in the output of kestrone discover --json, each\n"
                        "                      looked for again through the destination that found it\n"
                        "  --model PATTERN, --subnet NETWORK/MASK\n"
                        "                      only the devices of that file with that printer or interface\n"
                        "                      model (wildcards) or in that subnet; each may be given again\n"
                        "  --jobs N            devices written at once, 1 to 64 (default 8); standard error\n"
                        "                      counts the devices done on a terminal, else has a line for each\n"
                        "                      device as it ends\n"
                        "  The result is a table, one row per device, and a count; the exit status is the\n"
                        "  worst of the devices': 1 when one failed otherwise, else 4 when one refused the\n"
                        "  password, else 3 when one was not found again, else 0; 2 when the command line or\n"
                        "  a file is wrong (then nothing is written).\n"
                        "\n";

const char kResetHelp[] = "Usage: kestrone reset TARGET [SECRETS] [--dry-run] [--quiet]\n"
                          "\n"
                          "Resets the interface to its factory defaults (its password and network settings\n"
                          "included), waits 40 seconds for its restart and looks for it again.\n"
                          "\n";

const char kPasswdHelp[] = "Usage: kestrone passwd TARGET [SECRETS] [--dry-run] [--quiet]\n"
                           "\n"
                           "Changes the administrator password. Without another source the new password is asked\n"
                           "twice on the terminal.\n"
                           "\n";

}  // namespace

bool PrintTransmitCommandHelp(const std::string& command, std::ostream& out)
{
    const char* text = command == "set"      ? kSetHelp
                       : command == "reset"  ? kResetHelp
                       : command == "passwd" ? kPasswdHelp
                                             : nullptr;
    if (!text)
        return false;
    out << text << kTargets << kSecrets;
    return true;
}

}  // namespace cli
