// The command line's conventions: --version, the overview and each command's --help, and
// the exit status of each way of asking (0 help asked for, 2 a wrong command line).
#include <gtest/gtest.h>

#include <sstream>

#include "Cli/Cli.h"

namespace {

// Calls cli::Run in process with string streams in place of standard output and standard error,
// then checks the exit status, which stream got the text and what the text says. One test walks a
// table of these cases, from help that was asked for to wrong command lines. The other searches
// each listed command's help for its own options, the common ones and the line on exit status.
struct Case {
    std::vector<std::string> args;
    int status;
    bool onStdout;       // the text goes to standard output, else to standard error
    std::string starts;  // what the text starts with
    const char* why;
};

TEST(CliConventions, HelpVersionAndUsageErrors)
{
    const Case cases[] = {
        {{"--version"}, 0, true, "kestrone " KESTRONE_PROJECT_VERSION "\n", "the project's version"},
        {{"--help"}, 0, true, "Usage: kestrone COMMAND", "overview asked for"},
        {{"-h"}, 0, true, "Usage: kestrone COMMAND", "short form"},
        {{"help"}, 0, true, "Usage: kestrone COMMAND", "help command"},
        {{}, 2, false, "Usage: kestrone COMMAND", "no command is a usage error"},
        {{"info", "--help"}, 0, true, "Usage: kestrone info ADDRESS", "info's own help"},
        {{"info", "192.168.0.10", "--timeout", "x", "-h"}, 0, true, "Usage: kestrone info", "help wins anywhere"},
        {{"ports", "--help"}, 0, true, "Usage: kestrone ports [usb|com]", "ports' own help"},
        {{"discover", "--help"}, 0, true, "Usage: kestrone discover", "discover's own help"},
        {{"help", "discover"}, 0, true, "Usage: kestrone discover", "help COMMAND"},
        {{"bogus", "--help"}, 2, false, "kestrone: unknown command \"bogus\"", "no help for no command"},
        {{"help", "bogus"}, 2, false, "kestrone: unknown command \"bogus\"", "help of an unknown command"},
        {{"info"}, 2, false, "kestrone info: give one device", "usage error of a command"},
    };
    for (const Case& c : cases) {
        // New streams for each case, so text from an earlier one cannot satisfy or spoil a check.
        std::ostringstream out, err;
        EXPECT_EQ(cli::Run(c.args, out, err), c.status) << c.why;
        const std::string shown = c.onStdout ? out.str() : err.str();
        // Only the beginning is compared, 20 characters for "Usage: kestrone info". Output shorter
        // than that gives a shorter string and fails the check instead of throwing.
        EXPECT_EQ(shown.substr(0, c.starts.size()), c.starts) << c.why << ":\n" << shown;
        // The stream that was not meant must stay empty, so a text written to both fails.
        EXPECT_EQ((c.onStdout ? err : out).str(), "") << c.why;
    }
}

TEST(CliConventions, EveryCommandHelpNamesItsOptionsAndTheExitStatus)
{
    // Only what is particular to each command stands here; the options they share are added in the
    // loop.
    const std::vector<std::pair<std::string, std::vector<std::string>>> commands = {
        {"info", {"--mac", "--via", "--baud", "--parity", "--flow", "usb:NAME", "com:N"}},
        {"ports", {"usb|com"}},
        {"discover", {"--subnet", "--wait"}},
    };
    for (const auto& [command, own] : commands) {
        std::ostringstream out, err;
        // A help that fails ends the whole test, so the commands after it are not looked at.
        ASSERT_EQ(cli::Run({command, "--help"}, out, err), 0);
        std::vector<std::string> expected = own;
        for (const char* common : {"--json", "--timeout", "--retry", "--trace", "--help"})
            expected.push_back(common);
        expected.push_back("exit status: 0 done, 1 a device or port failed, 2 the command line is wrong");
        for (const std::string& text : expected)
            EXPECT_NE(out.str().find(text), std::string::npos) << command << " help lacks " << text;
    }
}

}  // namespace
