// The command line as GNU programs read it: an option's value after '=' as well as in the
// next word, "--" ending the options so that every word after it is an argument, and a
// result that cannot reach standard output failing the run with a message.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "Cli/Cli.h"
#include "Cli/CliExporterOptions.h"
#include "Cli/CliOptions.h"
#include "SimFixture.h"
#include "TempFolder.h"

using Words = std::vector<std::string>;

// Each row is parsed into fresh options and a fresh error string, so nothing one row sets can
// reach the next. Refused rows are judged by their message, accepted ones by the parsed fields.
TEST(CliOptionWords, CommonOptionsWithEqualsAndTheEndOfOptions)
{
    struct Case {
        std::vector<std::string> args;
        // Looked up as a substring, so a row may quote just the start of a message: "--timeout
        // needs a whole number" also matches the longer text that goes on to name the range.
        const char* error;  // part of the message, or null when accepted
        // Zero can stand for "not given" because the parser accepts 1 to 600, so no accepted value
        // collides with it.
        int timeout;        // 0: not given
        bool json;
        Words positional;
        const char* why;
    };
    // In the third row "--json" is still read as an option, "--" is dropped, and "--timeout=5" and
    // "-x" end up in positional with the timeout unset. Only the first "--" is dropped, so the
    // fourth row keeps the second one.
    const Case cases[] = {
        {{"--timeout=5", "10.0.0.1"}, nullptr, 5, false, {"10.0.0.1"}, "a value after '='"},
        {{"--timeout", "5", "10.0.0.1"}, nullptr, 5, false, {"10.0.0.1"}, "a value as the next word"},
        {{"--json", "--", "--timeout=5", "-x"},
         nullptr,
         0,
         true,
         {"--timeout=5", "-x"},
         "after -- every word is an argument"},
        {{"--", "--"}, nullptr, 0, false, {"--"}, "a second -- is an argument"},
        {{"10.0.0.1", "--", "--json"}, nullptr, 0, false, {"10.0.0.1", "--json"}, "an option word after --"},
        {{"--timeout="}, "--timeout needs a whole number from 1 to 600", 0, false, {}, "an empty value"},
        {{"--retry=0"}, "--retry needs a whole number from 1 to 100", 0, false, {}, "out of range after '='"},
        {{"--timeout=5s"}, "--timeout needs a whole number", 0, false, {}, "not a number after '='"},
        {{"--json=yes"}, "--json takes no value", 0, false, {}, "a flag given a value"},
        {{"--colour=on"}, "unknown option --colour=on", 0, false, {}, "an unknown option with a value"},
    };
    for (const Case& c : cases) {
        cli::CommonOptions options;
        std::string error;
        const bool ok = cli::ParseCommonOptions(c.args, options, error);
        if (c.error) {
            EXPECT_FALSE(ok) << c.why;
            EXPECT_NE(error.find(c.error), std::string::npos) << c.why << ": " << error;
            // What a refused parse leaves in the options is not compared, so the last fields of
            // these rows are fillers.
            continue;
        }
        ASSERT_TRUE(ok) << c.why << ": " << error;
        EXPECT_EQ(options.timeout.value_or(0), c.timeout) << c.why;
        EXPECT_EQ(options.json, c.json) << c.why;
        EXPECT_EQ(options.positional, c.positional) << c.why;
    }
}

// Unlike the common parser, TakeOptionValue leaves "--" in the list, so whatever parses the
// remaining words still sees where the options end.
TEST(CliOptionWords, OptionValuesAreTakenBeforeTheEndOfOptionsOnly)
{
    struct Case {
        std::vector<std::string> args;
        bool ok;
        // Kept apart from ok because an absent option is no failure: it gives ok true and given
        // false. It also tells "--via=" from no option at all, since the value is empty in both.
        bool given;
        const char* value;
        Words left;
        const char* why;
    };
    // A match needs the whole name followed by '=' or the end of the word, so "--viaduct=1" stays.
    // For "--via=a=b" the split falls at the first '=', giving "a=b". When the value is missing,
    // the list must come back unchanged.
    const Case cases[] = {
        {{"--via=10.0.0.255", "x"}, true, true, "10.0.0.255", {"x"}, "after '='"},
        {{"x", "--via", "10.0.0.255"}, true, true, "10.0.0.255", {"x"}, "as the next word"},
        {{"--via=", "x"}, true, true, "", {"x"}, "an empty value after '='"},
        {{"--via=a=b"}, true, true, "a=b", {}, "the first '=' ends the name"},
        {{"--", "--via", "10.0.0.255"}, true, false, "", {"--", "--via", "10.0.0.255"}, "after --: an argument"},
        {{"--via", "--"}, true, true, "--", {}, "a value is the next word, even --"},
        {{"--viaduct=1"}, true, false, "", {"--viaduct=1"}, "another option that begins alike"},
        {{"x", "--via"}, false, false, "", {"x", "--via"}, "no value"},
    };
    for (const Case& c : cases) {
        // The call removes the words it takes from the list it is given, so it works on a copy of
        // the constant row.
        std::vector<std::string> args = c.args;
        std::string value;
        bool given = false;
        EXPECT_EQ(cli::TakeOptionValue(args, "--via", value, &given), c.ok) << c.why;
        EXPECT_EQ(given, c.given) << c.why;
        EXPECT_EQ(value, c.value) << c.why;
        EXPECT_EQ(args, c.left) << c.why;
    }
}

TEST(CliOptionWords, TheExporterReadsItsOwnOptionsAlike)
{
    testsupport::TempFolder folder;
    const std::string config = folder.path() + "/exporter.conf";
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the parser opens the file.
    std::ofstream(config) << "interval 30\n";
    cli::ExporterOptions options;
    std::string error;
    ASSERT_TRUE(cli::ParseExporterOptions({"--listen=0.0.0.0:9100", "--forget-after=0", "--config=" + config,
                                           "--wait=2", "--serial=com:2", "--baud=19200"},
                                          options, error))
        << error;
    EXPECT_EQ(options.listenPort, 9100);
    // Zero is a valid value here, unlike for --timeout and --retry.
    EXPECT_EQ(options.forgetAfterSeconds, 0);
    EXPECT_EQ(options.intervalSeconds, 30) << "from the file --config= names";
    EXPECT_EQ(options.discover.end.waitSeconds, 2);
    ASSERT_TRUE(options.serial);
    // The options filled above are reused, so from here on just the return value and the message
    // are checked.
    EXPECT_FALSE(cli::ParseExporterOptions({"--", "--usb"}, options, error)) << "--usb after -- is an argument";
    EXPECT_NE(error.find("unexpected argument \"--usb\""), std::string::npos) << error;
    EXPECT_FALSE(cli::ParseExporterOptions({"--interval="}, options, error));
    EXPECT_NE(error.find("--interval needs a whole number"), std::string::npos) << error;
}

TEST(CliHelpText, UsageLinesAndWhereToReportBugs)
{
    // The empty string stands for a run with no command, whose usage line must read "Usage:
    // kestrone COMMAND".
    for (const char* command : {"", "info", "ports", "discover", "set", "reset", "passwd", "doctor", "exporter"}) {
        std::vector<std::string> args = {"--help"};
        if (*command)
            args.insert(args.begin(), command);
        std::ostringstream out, err;
        ASSERT_EQ(cli::Run(args, out, err), 0) << command;
        const std::string help = out.str();
        const std::string usage = std::string("Usage: kestrone ") + (*command ? command : "COMMAND");
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(help.rfind(usage, 0), 0u) << command << ":\n" << help;
        const std::string last = "\nReport bugs to: kestrone@norva.example\n";
        // Guards the subtraction below: with a shorter help text the unsigned difference would
        // wrap and substr would throw.
        ASSERT_GE(help.size(), last.size()) << command;
        EXPECT_EQ(help.substr(help.size() - last.size()), last) << command << ":\n" << help;
        EXPECT_EQ(help.find("[OPTIONS]"), std::string::npos) << command << ": [OPTION]... as GNU writes it";
    }
}

class CliCommandLine : public testsupport::SimFixture {
protected:
    int Run(std::vector<std::string> args)
    {
        // Both streams are emptied first, so the checks after a run see its output alone.
        out.str("");
        err.str("");
        return cli::Run(args, out, err);
    }
    // The program itself, its standard output sent to `output` and its standard error kept.
    int RunProgramInto(const std::string& args, const std::string& output, std::string& errors)
    {
        const std::string errFile = folder.path() + "/err";
        // A shell runs the line. The program path and the error file are quoted, but args and
        // output are not: the shell splits args into words, so callers must pass text without
        // characters special to it.
        const int status =
            std::system(("'" KESTRONE_PROGRAM "' " + args + " >" + output + " 2>'" + errFile + "'").c_str());
        std::ifstream in(errFile);
        errors.assign(std::istreambuf_iterator<char>(in), {});
        // The wait status has to be decoded to get the exit code. Anything but a normal exit gives
        // -1, which no exit code can equal.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::ostringstream out, err;
    testsupport::TempFolder folder;
};

TEST_F(CliCommandLine, EveryCommandTakesValuesAfterEqualsAndArgumentsAfterTheEndOfOptions)
{
    auto d = testsupport::Device();
    d.model = "QL-N100W";
    StartDevices({d});
    EXPECT_EQ(Run({"info", "--timeout=1", "--retry=1", d.address}), 0) << err.str();
    EXPECT_NE(out.str().find("QL-N100W"), std::string::npos) << out.str();
    EXPECT_EQ(Run({"info", "--json", "--timeout", "1", "--", d.address}), 0) << err.str();
    EXPECT_EQ(out.str().rfind("{\"address\":\"" + d.address, 0), 0u) << out.str();
    // No address is given as an argument here; the device is named by its --mac and --via values,
    // both written after '='.
    EXPECT_EQ(Run({"info", "--mac=00:80:92:10:20:30", "--via=" + d.address, "--timeout=1"}), 0) << err.str();
    EXPECT_NE(out.str().find("QL-N100W"), std::string::npos) << out.str();

    // After "--" an option's word is an argument: here a target that is no address.
    EXPECT_EQ(Run({"info", "--", "--json"}), 2);
    EXPECT_NE(err.str().find("\"--json\" is not a device address"), std::string::npos) << err.str();
    // A refused command line must leave standard output empty, so a script reading it never takes
    // an error for a result.
    EXPECT_EQ(out.str(), "");
    // Status 2 shows the word was not acted on, since a help request ends with 0.
    EXPECT_EQ(Run({"info", d.address, "--", "--help"}), 2) << "--help after -- is no request for help";
    EXPECT_EQ(Run({"discover", "--wait=x"}), 2);
    EXPECT_NE(err.str().find("--wait needs a whole number"), std::string::npos) << err.str();
    EXPECT_EQ(Run({"ports", "--", "usb"}), 0) << err.str();
}

// Uses the real program, because the failure has to come from the process's own standard output
// and not from a string stream.
TEST_F(CliCommandLine, AResultThatCannotBeWrittenFailsTheRun)
{
    auto d = testsupport::Device();
    StartDevices({d});
    std::string errors;
    for (const std::string& args :
         {std::string("--version"), std::string("--help"), "info " + d.address + " --timeout 1 --retry 1"}) {
        // Every write to /dev/full fails with "no space left", yet buffered output may meet that
        // error only when it is flushed, so the program has to check after its last output.
        EXPECT_EQ(RunProgramInto(args, "/dev/full", errors), 1) << args << ": " << errors;
        EXPECT_NE(errors.find("kestrone: cannot write standard output: No space left on device"), std::string::npos)
            << args << ": " << errors;
        // The same arguments with a writable output must succeed silently, which pins the failure
        // above on the write.
        EXPECT_EQ(RunProgramInto(args, "/dev/null", errors), 0) << args << ": " << errors;
        EXPECT_EQ(errors, "") << args;
    }
    // A run that failed keeps its own status.
    EXPECT_EQ(RunProgramInto("info --bogus", "/dev/full", errors), 2) << errors;
}
