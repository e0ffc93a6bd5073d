/*
 * Writes the help text of the doctor command to the stream the caller passes and tells by its
 * result whether the name was its own. It parses no options and keeps nothing between calls.
 */
#include <iostream>

#include "Cli/CliDoctor.h"

namespace cli {

// False means nothing was written, so the caller is free to try the name elsewhere; true means the
// whole text went to `out`.
bool PrintDoctorHelp(const std::string& command, std::ostream& out)
{
    // The match is exact and case-sensitive: "Doctor" or an empty name gives false.
    if (command != "doctor")
        return false;
    // Adjacent literals join into one string, so a line of help without its own \n would run into
    // the next.
    out << "Usage: kestrone doctor [--json]\n"
           "\n"
           "Answers \"why does the search find nothing?\": checks this machine as the search\n"
           "needs it and prints one line per fault, with the command that mends it:\n"
           "  - an interface that is up, can broadcast and has an IPv4 address;\n"
           "  - a route for 255.255.255.255 and for each interface's directed broadcast;\n"
           "  - a host firewall (firewalld, ufw, nftables) that drops the boards' answers,\n"
           "    which come from UDP port 3289: the zone, policy or rule, and the exception;\n"
           "  - reverse-path filtering (rp_filter) that drops answers from a board at an\n"
           "    address of another subnet (a factory address);\n"
           "  - another program that holds UDP port 3289 where the broadcasts arrive.\n"
           "It sends nothing and changes nothing; run the commands it prints as root. Run it\n"
           "as root to see the nftables ruleset and every socket's program.\n"
           "\n"
           "options:\n"
           "  --json              print the findings and the interfaces as JSON\n"
           "  --timeout S, --retry N, --trace\n"
           "                      accepted as by every command; doctor sends no request\n"
           "  -h, --help          show this help\n"
           "\n"
           "exit status: 0 nothing wrong, 1 something found, 2 the command line is wrong\n";
    return true;
}

}  // namespace cli
