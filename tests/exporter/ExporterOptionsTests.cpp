// kestrone exporter's command line and config file.
#include <arpa/inet.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Cli/CliExporterOptions.h"
#include "TempFolder.h"

namespace {

using cli::ExporterOptions;

// Runs argument lists, and config files named by them, through ParseExporterOptions and checks
// either the options that come out or that a refusal leaves a message. The command line is covered
// by a table of cases and by one test for the search options. The config file tests first write a
// file into a temporary folder and then hand its path over with --config, so both sources go
// through the same call. Expected addresses are made with inet_addr, so they are in network byte
// order.
uint32_t Address(const char* dotted) { return inet_addr(dotted); }

// One argument list with its expected result. When ok is false the numbers are only placeholders,
// since the loop stops before comparing them.
struct OptionCase {
    std::vector<std::string> args;
    bool ok;
    uint32_t address;
    uint16_t port;
    int interval;
    int forget;
    const char* why;
};

TEST(ExporterOptions, CommandLine)
{
    // Upper bounds are tried with the first value past them: 65536 is 2^16, 86401 is 24 * 3600 + 1
    // and 2678401 is 31 * 86400 + 1. Accepted rows that leave an option out expect its default, 60
    // for the interval and 3600 for the forget time.
    const OptionCase cases[] = {
        {{}, true, Address("127.0.0.1"), 9733, 60, 3600, "defaults: loopback and the exporter's own port"},
        {{"--listen", "0.0.0.0:9100"}, true, Address("0.0.0.0"), 9100, 60, 3600, "every address when named"},
        {{"--listen", ":9733"}, false, 0, 0, 0, 0, "no address is not taken as every address"},
        {{"--listen", "9733"}, false, 0, 0, 0, 0, "a bare port is not taken as every address"},
        {{"--listen", "*:9733"}, false, 0, 0, 0, 0, "a star is not taken as every address"},
        {{"--listen", "[::]:9733"}, false, 0, 0, 0, 0, "IPv6 is not served"},
        {{"--listen", "localhost:9733"}, false, 0, 0, 0, 0, "a name is not resolved"},
        {{"--listen", "127.0.0.1:65536"}, false, 0, 0, 0, 0, "port beyond 16 bits"},
        {{"--listen", "127.0.0.1:"}, false, 0, 0, 0, 0, "no port"},
        {{"--listen", "127.0.0.1:0"}, true, Address("127.0.0.1"), 0, 60, 3600, "port 0: any free one"},
        {{"--interval", "2", "--forget-after", "0"}, true, Address("127.0.0.1"), 9733, 2, 0, "short interval"},
        {{"--interval", "0"}, false, 0, 0, 0, 0, "interval below 1"},
        {{"--interval", "86401"}, false, 0, 0, 0, 0, "interval beyond a day"},
        {{"--interval", "-5"}, false, 0, 0, 0, 0, "negative interval"},
        {{"--interval"}, false, 0, 0, 0, 0, "option without its value"},
        {{"--forget-after", "2678401"}, false, 0, 0, 0, 0, "forget time beyond 31 days"},
        {{"--json"}, false, 0, 0, 0, 0, "no JSON output to choose"},
        {{"--subnet", "10.0.0.0/33"}, false, 0, 0, 0, 0, "discover's own checks"},
        {{"--serial", "usb:USB0"}, false, 0, 0, 0, 0, "--serial takes a serial port"},
        {{"stray"}, false, 0, 0, 0, 0, "no positional arguments"},
        {{"--listen=0.0.0.0:9100", "--interval=5"}, true, Address("0.0.0.0"), 9100, 5, 3600, "values after '='"},
        {{"--", "--listen", "0.0.0.0:1"}, false, 0, 0, 0, 0, "after -- no word is an option"},
    };
    for (const OptionCase& c : cases) {
        // Fresh for each row, so that a value set by one case cannot pass for the default of the
        // next.
        ExporterOptions options;
        std::string error;
        const bool ok = cli::ParseExporterOptions(c.args, options, error);
        EXPECT_EQ(ok, c.ok) << c.why << ": " << error;
        if (!c.ok) {
            EXPECT_FALSE(error.empty()) << c.why;
        }
        // Both sides must agree on acceptance before values mean anything: a row wrongly refused
        // may have left its options half filled, and one wrongly accepted would be compared with
        // placeholder zeros. Either mismatch has already been reported above.
        if (!ok || !c.ok)
            continue;
        // The address is compared in network byte order, but the port below is a plain host-order
        // number.
        EXPECT_EQ(options.listenAddress, c.address) << c.why;
        EXPECT_EQ(options.listenPort, c.port) << c.why;
        EXPECT_EQ(options.intervalSeconds, c.interval) << c.why;
        EXPECT_EQ(options.forgetAfterSeconds, c.forget) << c.why;
    }
}

TEST(ExporterOptions, WhereToSearch)
{
    ExporterOptions options;
    std::string error;
    ASSERT_TRUE(cli::ParseExporterOptions(
        {"--subnet", "198.18.2.0/24", "--timeout", "3", "--usb", "--serial", "com:2", "--baud", "19200"}, options,
        error))
        << error;
    EXPECT_EQ(options.discover.destinations, (std::vector<uint32_t>{0xFFFFFFFFu, Address("198.18.2.255")}));
    EXPECT_EQ(options.discover.timeoutSeconds, 3);
    EXPECT_TRUE(options.usb);
    // Fatal, because the next line dereferences the optional.
    ASSERT_TRUE(options.serial.has_value());
    EXPECT_EQ(options.serial->com.nPort, 2);

    ExporterOptions plain;
    ASSERT_TRUE(cli::ParseExporterOptions({}, plain, error));
    EXPECT_FALSE(plain.usb) << "ports are examined only when asked";
    EXPECT_FALSE(plain.serial.has_value());
}

TEST(ExporterOptions, ConfigFile)
{
    testsupport::TempFolder folder;
    // Each line has its own trap: a comment, an empty line, a carriage return that must not stick
    // to the port, spaces around and between the words, and an option that takes no value.
    const std::string file = folder.Write("exporter.conf", "# where the shop's boards are\n"
                                                           "\n"
                                                           "listen 0.0.0.0:9100\r\n"
                                                           "  subnet   198.18.2.0/24  \n"
                                                           "interval 30\n"
                                                           "usb\n");
    ExporterOptions options;
    std::string error;
    ASSERT_TRUE(cli::ParseExporterOptions({"--config", file, "--interval", "5"}, options, error)) << error;
    EXPECT_EQ(options.listenAddress, Address("0.0.0.0")) << "a wildcard named in the file is named";
    EXPECT_EQ(options.listenPort, 9100);
    EXPECT_EQ(options.intervalSeconds, 5) << "the command line wins over the file";
    EXPECT_EQ(options.discover.destinations.size(), 2u);
    EXPECT_TRUE(options.usb);

    // Each text is a single line, so the refusal can only come from that line.
    const struct {
        const char* text;
        const char* why;
    } refused[] = {
        {"listen :9733\n", "a wildcard without its address, as on the command line"},
        {"config /etc/other\n", "a file does not name another"},
        {"--listen 127.0.0.1:1\n", "lines carry no dashes"},
        {"Listen 127.0.0.1:1\n", "option names are lower case"},
        {"nonsense value\n", "unknown option"},
    };
    for (const auto& c : refused) {
        const std::string bad = folder.Write("bad.conf", c.text);
        ExporterOptions o;
        // Text left by the previous row would otherwise satisfy the check for a message.
        error.clear();
        EXPECT_FALSE(cli::ParseExporterOptions({"--config", bad}, o, error)) << c.why;
        EXPECT_FALSE(error.empty()) << c.why;
    }
}

TEST(ExporterOptions, ConfigFileIsReadWithABound)
{
    testsupport::TempFolder folder;
    // One byte past the limit and nothing but '#', which is a single long comment. Its content
    // gives no ground for refusal, so only its length can.
    const std::string big = folder.Write("big.conf", std::string(cli::kExporterConfigLimit + 1, '#'));
    ExporterOptions options;
    std::string error;
    EXPECT_FALSE(cli::ParseExporterOptions({"--config", big}, options, error));
    EXPECT_NE(error.find("big.conf"), std::string::npos) << error;
    // This never reaches an end of file, so a reader without a bound would hang here and not
    // merely fail.
    EXPECT_FALSE(cli::ParseExporterOptions({"--config", "/dev/zero"}, options, error)) << "an endless file";
    // Nothing was written under this name: a config file that cannot be opened is an error, not an
    // empty configuration.
    EXPECT_FALSE(cli::ParseExporterOptions({"--config", folder.File("missing")}, options, error));
}

}  // namespace
