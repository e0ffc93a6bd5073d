// What kestrone set reads before it writes many devices: the placeholders of its options,
// the address plan and the password map, the targets file, the discover file and its
// filters, and its command line; and one device's run in process filling in all of them.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include "Cli/Cli.h"
#include "Cli/CliFleet.h"
#include "Cli/CliFleetTargets.h"
#include "Cli/CliSetMacFiles.h"
#include "Cli/CliSetResult.h"
#include "Cli/CliSetTemplate.h"
#include "TempFolder.h"
#include "TransmitFixture.h"

using namespace cli;

namespace {

// Joins with single blanks and no quotes, so a word that itself holds a blank, such as "Till
// {index}", looks the same as two words. Comparisons through it check spelling and order, not
// where one word ends.
std::string Words(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& w : words)
        text += (text.empty() ? "" : " ") + w;
    return text;
}

}  // namespace

TEST(FleetTemplate, PlaceholdersAndOtherBraces)
{
    // In order: the text for {mac}, the text for {ip} and the number for {index}. With these,
    // "Till {index}" must become "Till 7".
    const TemplateValues values{"02005E010003", "198.18.1.5", 7};
    struct Case {
        const char* text;
        const char* expected;  // null: refused
        const char* why;
    };
    const Case cases[] = {
        {"Till {index}", "Till 7", "the index"},
        {"10.0.5.{index}", "10.0.5.7", "an address from the index"},
        {"{mac}-{ip}", "02005E010003-198.18.1.5", "MAC and address side by side"},
        {"{index}{index}", "77", "a placeholder twice"},
        {"no placeholder", "no placeholder", "plain text stays"},
        {"{", "{", "a lone brace is text"},
        {"a {b", "a {b", "an open brace without its end is text"},
        {"{}", "{}", "empty braces are text"},
        {"{Index}", "{Index}", "only lower-case words are placeholders"},
        {"{ip", "{ip", "no closing brace"},
        {"{{index}}", "{7}", "braces around a placeholder stay"},
        {"Till {idx}", nullptr, "a misspelt placeholder is refused"},
    };
    for (const Case& c : cases) {
        std::string expanded, error;
        const bool ok = ExpandTemplate(c.text, values, expanded, error);
        // A null expectation turns the case into a refusal, and the message must quote the
        // misspelt word. That word is fixed here as {idx}, so a further refused case with another
        // misspelling would need its own text to look for.
        if (!c.expected) {
            EXPECT_FALSE(ok) << c.why;
            EXPECT_NE(error.find("{idx}"), std::string::npos) << c.why << ": " << error;
        } else {
            ASSERT_TRUE(ok) << c.why << ": " << error;
            EXPECT_EQ(expanded, c.expected) << c.why;
        }
    }

    // ExpandSetTemplates works in place on the options that are set, so the same object is read
    // back afterwards. Three different options are filled in to show that the expansion is not
    // tied to one of them.
    SetOptions options;
    options.ip = "10.0.5.{index}";
    options.location = "Till {index}";
    options.ssid = "shop-{mac}";
    std::string error;
    ASSERT_TRUE(ExpandSetTemplates(options, values, error)) << error;
    EXPECT_EQ(*options.ip, "10.0.5.7");
    EXPECT_EQ(*options.location, "Till 7");
    EXPECT_EQ(*options.ssid, "shop-02005E010003");
    // The second call runs over options that are already expanded. The first three hold no braces
    // any more, so the refusal can come only from this one, and rfind at position 0 demands that
    // the message begins with the option's name.
    options.admin = "{who}";
    EXPECT_FALSE(ExpandSetTemplates(options, values, error));
    EXPECT_EQ(error.rfind("--admin: ", 0), 0u) << error;
}

TEST(FleetMacFiles, AddressPlanLines)
{
    struct Case {
        const char* text;
        // Also decides the outcome: null means that the text must be read without an error,
        // anything else that it must be refused with this text somewhere in the message.
        const char* fault;  // part of the message, or null
        // Compared only for texts that are accepted; the 0 of a refused row is never looked at.
        size_t entries;
        const char* why;
    };
    const Case cases[] = {
        {"02:00:5E:01:00:03 10.0.5.3\n", nullptr, 1, "blank between"},
        {"02-00-5e-01-00-03,10.0.5.3\r\n", nullptr, 1, "comma, dashes, lower case, CR LF"},
        {"02005E010003=10.0.5.3\n# note\n\n02005E010004\t 10.0.5.4  \n", nullptr, 2, "=, comments, tabs"},
        {"02:00:5E:01:00:03\n", "line 1: expected a MAC", 0, "no address"},
        {"02:00:5E:01:00 10.0.5.3\n", "line 1: expected a MAC", 0, "short MAC"},
        {"# a\n02005E010003 10.0.5.300\n", "line 2: \"10.0.5.300\" is not a device address", 0, "bad address"},
        {"02005E010003 255.255.255.255\n", "is not a device address", 0, "the broadcast address"},
        {"02005E010003 10.0.5.3\n02:00:5e:01:00:03 10.0.5.4\n", "line 2: 02005E010003 is planned twice", 0,
         "one MAC twice"},
    };
    for (const Case& c : cases) {
        // The stream, the plan and the message are new for each case, so an entry left from one
        // text cannot show up as a duplicate or raise the count in the next.
        std::istringstream in(c.text);
        AddressPlan plan;
        std::string error;
        const bool ok = ReadAddressPlan(in, "plan", plan, error);
        EXPECT_EQ(ok, c.fault == nullptr) << c.why << ": " << error;
        if (c.fault)
            EXPECT_NE(error.find(c.fault), std::string::npos) << c.why << ": " << error;
        else
            EXPECT_EQ(plan.size(), c.entries) << c.why;
    }
    std::istringstream in("02:00:5E:01:00:03 10.0.5.3\n");
    AddressPlan plan;
    std::string error;
    ASSERT_TRUE(ReadAddressPlan(in, "plan", plan, error));
    // The plan is keyed by the twelve upper-case digits without separators, whatever the file
    // used. A lookup with the colons of the input line would find nothing, and at() would throw.
    EXPECT_EQ(AddressText(plan.at("02005E010003")), "10.0.5.3");
}

TEST(FleetMacFiles, PasswordMapLinesNeverEchoAPassword)
{
    // The first line after the comment has blanks and a second = inside the password and ends in
    // CR LF. Only the line ending may be dropped; the rest belongs to the password.
    std::istringstream good("# shop 1\n02:00:5E:01:00:03=pass word=with equals\r\n*=the rest\n");
    PasswordMap map;
    std::string error;
    ASSERT_TRUE(ReadPasswordMap(good, "map", map, error)) << error;
    EXPECT_EQ(PasswordFor(map, "02005E010003"), "pass word=with equals") << "all after the first =";
    EXPECT_EQ(PasswordFor(map, "02005E0100FF"), "the rest") << "the * line for any other";
    // Taking the entry out of the map itself shows that the fallback is an ordinary entry under
    // the key "*". Without it an unlisted MAC must get no password at all, which the caller can
    // tell from a password that was found.
    map.erase("*");
    EXPECT_FALSE(PasswordFor(map, "02005E0100FF")) << "nothing without a * line";

    // Each of these holds the word "secret" where a password stands or could stand, so one search
    // of the message shows whether any part of it leaked. A new case needs that word too, or the
    // check below proves nothing for it.
    const char* const bad[] = {"secret-without-mac\n", "02:00:5E:01:00:03 secret-no-equals\n", "**=secret-star\n",
                               "*=secret-a\n*=secret-b\n"};
    for (const char* text : bad) {
        std::istringstream in(text);
        PasswordMap refused;
        EXPECT_FALSE(ReadPasswordMap(in, "map", refused, error)) << text;
        EXPECT_EQ(error.find("secret"), std::string::npos) << "the message names the line only: " << error;
        // The message starts with the name handed to ReadPasswordMap, here "map", followed by the
        // line, so the user can find the fault without seeing its text.
        EXPECT_EQ(error.rfind("map line ", 0), 0u) << error;
    }
}

TEST(FleetTargets, TargetsFileLines)
{
    struct Case {
        const char* line;
        // For a MAC alone these words differ from the line: "02-00-5E-01-00-03" is handed on with
        // --mac put in front, the separators left as written.
        const char* words;  // the target as handed on, or null when refused
        const char* mac;
        // Empty when the target has no address of its own. The --via of a MAC target is only where
        // the search is sent, so it must not turn up here.
        const char* address;
        const char* why;
    };
    const Case cases[] = {
        {"198.18.1.5", "198.18.1.5", "", "198.18.1.5", "an address"},
        {"  198.18.1.5  ", "198.18.1.5", "", "198.18.1.5", "blanks around"},
        {"--mac 02:00:5E:01:00:03 --via 198.18.2.255", "--mac 02:00:5E:01:00:03 --via 198.18.2.255", "02005E010003", "",
         "by MAC through a destination"},
        {"02-00-5E-01-00-03", "--mac 02-00-5E-01-00-03", "02005E010003", "", "a MAC alone"},
        {"com:3 --baud 19200", "com:3 --baud 19200", "", "", "a serial port with its line settings"},
        {"usb:USB0", "usb:USB0", "", "", "a USB interface"},
        {"198.18.1.300", nullptr, "", "", "not an address"},
        {"198.18.1.5 198.18.1.6", nullptr, "", "", "two targets on one line"},
        {"198.18.1.5 --json", nullptr, "", "", "an option that is no part of a target"},
        {"--via 198.18.2.255", nullptr, "", "", "--via without --mac"},
    };
    for (const Case& c : cases) {
        std::istringstream in(std::string("# targets\n\n") + c.line + "\n");
        std::vector<FleetTarget> targets;
        std::string error;
        const bool ok = ReadTargetsFile(in, "list", targets, error);
        if (!c.words) {
            EXPECT_FALSE(ok) << c.why;
            EXPECT_EQ(error.rfind("list line 3: ", 0), 0u) << c.why << ": " << error;
            // The checks below read targets[0], which a refused line need not have produced.
            continue;
        }
        ASSERT_TRUE(ok) << c.why << ": " << error;
        ASSERT_EQ(targets.size(), 1u) << c.why;
        EXPECT_EQ(Words(targets[0].words), c.words) << c.why;
        EXPECT_EQ(targets[0].mac, c.mac) << c.why;
        // The address is optional and may be dereferenced only when present; a target without one
        // is compared as empty text.
        EXPECT_EQ(targets[0].address ? AddressText(*targets[0].address) : "", c.address) << c.why;
    }
}

TEST(FleetTargets, DiscoverFileAndFilters)
{
    // As kestrone discover --json prints it: a board at its address, one at a factory
    // address that answered only the broadcast, one found behind the router.
    const char json[] =
        R"({"devices":[)"
        R"({"path":"wired","address":"198.18.1.2","mac":"02005E010000","status":"Ready","model":"QX-200",)"
        R"("reachable":true,"interfaceModel":"QL-N100","kind":1,"flags":1,"foundThrough":"255.255.255.255"},)"
        R"({"path":"wired","address":"192.168.192.168","mac":"02005E030000","status":"","model":"",)"
        R"("reachable":false,"interfaceModel":"QL-N100","kind":0,"flags":0,"foundThrough":"255.255.255.255"},)"
        R"({"path":"wireless","address":"198.18.2.7","mac":"02005E020005","status":"","model":"QM-10\u00e9",)"
        R"("reachable":true,"interfaceModel":"QL-W200","kind":1,"flags":1,"foundThrough":"198.18.2.255"})"
        R"(],"droppedDatagrams":0})";
    std::vector<FleetTarget> targets;
    std::string error;
    ASSERT_TRUE(ReadDiscoverFile(QByteArray(json), "found.json", targets, error)) << error;
    // Stops the test here if the count is wrong, since the lines below index the list. After
    // sorting, the file's second entry is targets[0], its first is targets[1] and its third stays
    // last.
    ASSERT_EQ(targets.size(), 3u);
    // Sorted by address: the factory address 192.168.192.168 comes first.
    EXPECT_EQ(Words(targets[1].words), "198.18.1.2") << "reachable: by its address";
    // The words are put together from the entry's MAC and its foundThrough, because a board that
    // answers only the broadcast cannot be asked at its address.
    EXPECT_EQ(Words(targets[0].words), "--mac 02005E030000 --via 255.255.255.255") << "not reachable: by MAC";
    EXPECT_EQ(Words(targets[2].words), "198.18.2.7");
    EXPECT_EQ(AddressText(*targets[2].foundThrough), "198.18.2.255") << "looked for again where it was found";
    EXPECT_EQ(targets[2].model, "QM-10\xc3\xa9") << "the text the window shows, as UTF-8";
    EXPECT_EQ(targets[0].mac, "02005E030000");

    struct Case {
        std::vector<std::string> args;
        // In the sorted order, not that of the JSON: first the board at the factory address, then
        // the QX-200, then the one behind the router.
        std::vector<bool> passes;  // per target
        const char* why;
    };
    const Case cases[] = {
        {{}, {true, true, true}, "no filter"},
        {{"--model", "QL-N100"}, {true, true, false}, "the interface's model"},
        {{"--model", "qx-*"}, {false, true, false}, "the printer's model, a pattern, any case"},
        {{"--model", "QL-W*", "--model", "QX-200"}, {false, true, true}, "either model"},
        {{"--model", "QM-10\xc3\xa9"}, {false, false, true}, "a model beyond ASCII as a UTF-8 terminal types it"},
        {{"--subnet", "198.18.2.0/24"}, {false, false, true}, "a subnet"},
        {{"--subnet", "198.18.0.0/255.255.0.0"}, {false, true, true}, "a dotted mask"},
        {{"--subnet", "198.18.0.0/16", "--model", "QL-N*"}, {false, true, false}, "both kinds must match"},
    };
    for (const Case& c : cases) {
        // A copy, because TakeFleetFilter removes the words it takes from the list and the case is
        // const. The list being empty afterwards shows that each filter word and its value was
        // used up.
        std::vector<std::string> args = c.args;
        FleetFilter filter;
        ASSERT_TRUE(TakeFleetFilter(args, filter, error)) << c.why << ": " << error;
        EXPECT_TRUE(args.empty()) << c.why;
        for (size_t i = 0; i < targets.size(); ++i)
            EXPECT_EQ(filter.Matches(targets[i]), c.passes[i]) << c.why << ", target " << i;
    }
    // A subnet without a mask, a prefix longer than the 32 bits of an address, and an option whose
    // value is missing.
    for (std::vector<std::string> args :
         {std::vector<std::string>{"--subnet", "198.18.2.0"}, std::vector<std::string>{"--subnet", "198.18.2.0/33"},
          std::vector<std::string>{"--model"}}) {
        FleetFilter filter;
        EXPECT_FALSE(TakeFleetFilter(args, filter, error)) << Words(args);
    }

    // Text that is no JSON, an object without "devices", a bare array whose entry has no MAC, and
    // an entry whose address cannot be read. Each message must begin with the file's name.
    const char* const broken[] = {"not json", R"({"list":[]})", R"([{"address":"198.18.1.2"}])",
                                  R"({"devices":[{"address":"x","mac":"02005E010000"}]})"};
    for (const char* text : broken) {
        std::vector<FleetTarget> none;
        EXPECT_FALSE(ReadDiscoverFile(QByteArray(text), "found.json", none, error)) << text;
        EXPECT_EQ(error.rfind("found.json", 0), 0u) << error;
    }
}

TEST(FleetCommandLine, TargetsOptionsAndWhatEachDeviceIsGiven)
{
    FleetCommandLine line;
    std::string error;
    // The words are mixed on purpose: --via stands after com:4 but belongs to the --mac target,
    // while --baud goes to the serial port. The parser must match such options by kind of target,
    // not by what stands next to them.
    ASSERT_TRUE(ParseFleetCommandLine({"198.18.1.5", "--location", "Till {index}", "--mac", "02:00:5E:01:00:03",
                                       "com:4", "--via", "198.18.2.255", "--baud", "19200", "--gateway", "198.18.1.254",
                                       "--jobs", "3", "--index", "10", "--timeout", "2"},
                                      line, error))
        << error;
    EXPECT_TRUE(line.IsFleet());
    ASSERT_EQ(line.targets.size(), 3u);
    EXPECT_EQ(Words(line.targets[0].words), "198.18.1.5") << "in the order given";
    EXPECT_EQ(Words(line.targets[1].words), "--mac 02:00:5E:01:00:03 --via 198.18.2.255");
    EXPECT_EQ(Words(line.targets[2].words), "com:4 --baud 19200");
    // Typed the other way round: the parser hands these on with --gateway before --location.
    // {index} is still unexpanded, since its value differs per device, and --jobs, --index and
    // --timeout are missing because they have gone to fields of their own.
    EXPECT_EQ(Words(line.setWords), "--gateway 198.18.1.254 --location Till {index}") << "handed on as written";
    EXPECT_EQ(line.jobs, 3);
    EXPECT_EQ(line.inputs.index, 10);
    EXPECT_EQ(line.common.timeout, 2);

    struct Case {
        std::vector<std::string> args;
        bool fleet;
        const char* why;
    };
    // The test creates neither "list" nor "found.json", so this answer has to come from the
    // command line alone, without reading the files.
    const Case cases[] = {
        {{"198.18.1.5", "--gateway", "198.18.1.254"}, false, "one target: the run of one device"},
        {{"--mac", "02005E010003", "--location", "x"}, false, "one MAC"},
        {{"198.18.1.5", "198.18.1.6", "--location", "x"}, true, "two targets"},
        {{"--targets", "list", "--location", "x"}, true, "a targets file, whatever it holds"},
        {{"--from-discover", "found.json", "--location", "x"}, true, "a discover file"},
        {{"198.18.1.5", "--jobs", "2", "--location", "x"}, true, "--jobs asks for a run over many"},
    };
    for (const Case& c : cases) {
        FleetCommandLine parsed;
        ASSERT_TRUE(ParseFleetCommandLine(c.args, parsed, error)) << c.why << ": " << error;
        EXPECT_EQ(parsed.IsFleet(), c.fleet) << c.why;
    }
    // Job counts of 0 and 65, a --via without a --mac target, a --baud without a serial port, one
    // --password on the command line for two devices, and a negative index.
    const std::vector<std::vector<std::string>> refused = {
        {"198.18.1.5", "198.18.1.6", "--jobs", "0"},           {"198.18.1.5", "198.18.1.6", "--jobs", "65"},
        {"198.18.1.5", "198.18.1.6", "--via", "198.18.2.255"}, {"198.18.1.5", "198.18.1.6", "--baud", "19200"},
        {"198.18.1.5", "198.18.1.6", "--password", "x"},       {"198.18.1.5", "198.18.1.6", "--index", "-1"},
    };
    for (const auto& args : refused) {
        FleetCommandLine parsed;
        EXPECT_FALSE(ParseFleetCommandLine(args, parsed, error)) << Words(args);
    }
}

TEST(FleetCommandLine, RefusedBeforeAnyDeviceIsAsked)
{
    testsupport::TempFolder folder;
    const std::string list = folder.path() + "/list";
    // The unnamed stream is closed at the end of the statement, so the list is complete on disk
    // before the program reads it. The first address comes again on the third line for the case of
    // a target given twice.
    std::ofstream(list) << "198.18.1.5\n198.18.1.6\n198.18.1.5\n";
    const std::string found = folder.path() + "/found.json";
    // Its one device has the models QX-200 and QL-N100. The filter QM-* matches neither, which
    // leaves a run with no device in it.
    std::ofstream(found) << R"({"devices":[{"address":"198.18.1.2","mac":"02005E010000","model":"QX-200",)"
                            R"("reachable":true,"interfaceModel":"QL-N100","foundThrough":"255.255.255.255"}]})";
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // No simulated device is started in this test, so each refusal has to follow from the words
    // and the files alone.
    const Case cases[] = {
        {{"--targets", list, "--location", "x"}, "198.18.1.5 is given twice"},
        {{"198.18.1.5", "198.18.1.6", "--ip", "10.0.5.9"}, "would give every device the same address"},
        {{"198.18.1.5", "198.18.1.6"}, "nothing to change"},
        {{"198.18.1.5", "198.18.1.6", "--location", "x", "--trace"}, "--trace is for one device"},
        {{"198.18.1.5", "198.18.1.6", "--model", "QX-*", "--location", "x"}, "choose among the devices of"},
        {{"--from-discover", found, "--model", "QM-*", "--location", "x"}, "matches --model and --subnet"},
        {{"--targets", folder.path() + "/none", "--location", "x"}, "cannot read"},
    };
    for (const Case& c : cases) {
        std::ostringstream out, err;
        // The lambda puts the command "set" in front of the case's words, as they would be typed.
        // Status 2 is expected for all of these refusals.
        EXPECT_EQ(cli::Run(
                      [&] {
                          std::vector<std::string> a = {"set"};
                          a.insert(a.end(), c.args.begin(), c.args.end());
                          return a;
                      }(),
                      out, err),
                  2)
            << Words(c.args);
        EXPECT_NE(err.str().find(c.message), std::string::npos) << Words(c.args) << ": " << err.str();
        // The refusal goes to the error stream only, so a script that reads the results gets no
        // text it could take for one.
        EXPECT_TRUE(out.str().empty());
    }
}

// One device's run fills in its placeholders, its address from the plan and its password
// from the map once it has read the device, and says so in its JSON result.
class FleetDevice : public transmittest::TransmitFixture {
protected:
    // Standard input is swapped for an empty stream during the call, so a read from it ends at
    // once instead of waiting for a terminal. The old buffer has to be put back before `none` goes
    // out of scope, or std::cin would point at a destroyed one.
    int Run(std::vector<std::string> args)
    {
        // A test may call this more than once and then parses `out` as one JSON result, so the
        // text of the run before must be gone.
        out.str("");
        err.str("");
        std::istringstream none;
        std::streambuf* saved = std::cin.rdbuf(none.rdbuf());
        const int status = cli::Run(args, out, err);
        std::cin.rdbuf(saved);
        return status;
    }
    std::ostringstream out, err;
};

TEST_F(FleetDevice, FillsInItsOwnValuesAfterReadingTheDevice)
{
    // The board starts at its own address and is to end at `moved`, which only the plan names. Its
    // password stands only in the map, so the write succeeds only if both files were looked up by
    // the MAC read from the device.
    sim::DeviceConfig board = testsupport::Device(0);
    board.settings.password = "Map-pw-2203";
    board.restartMs = 200;
    const std::string moved = testsupport::TestAddress(1);
    StartDevices({board});
    // Called when the code under test begins a long sleep on the fixture's clock. It waits for the
    // board's first restart, so that the search for it at the new address does not run ahead of
    // the simulator.
    clock.onLongSleep = [&] { WaitForRestartsOf("dev0", 1); };
    testsupport::TempFolder folder;
    const std::string mac = MacText(board.mac);
    const std::string plan = folder.path() + "/plan", map = folder.path() + "/map";
    std::ofstream(plan) << mac << " " << moved << "\n";
    // The * line comes first and holds a wrong password. The run can succeed only if the line with
    // the board's own MAC wins over it, whatever their order.
    std::ofstream(map) << "*=wrong\n" << mac << "=Map-pw-2203\n";

    ASSERT_EQ(Run({"set", board.address, "--json", "--index", "12", "--location", "Till {index} {mac}",
                   "--address-plan", plan, "--password-map", map, "--find-via", moved, "--timeout", "2"}),
              0)
        << err.str();
    const sim::DeviceState state = server().device("dev0").State();
    // {index} and {mac} are filled in together: --index 12 gives "Till 12 " followed by the MAC as
    // bare digits, although plan and map were written with MacText.
    EXPECT_EQ(state.settings.location, "Till 12 " + MacDigits(board.mac));
    // ToNetwork gives the address in network byte order, so it is turned into host order to
    // compare with what the simulator reports.
    EXPECT_EQ(server().device("dev0").RunningAddress(), ntohl(testsupport::ToNetwork(moved)));

    SetResult result;
    ASSERT_TRUE(ParseSetResultJson(QByteArray::fromStdString(out.str()), result)) << out.str();
    EXPECT_EQ(result.index, 12);
    // The target stays the address that was asked for, even though the board has left it; the new
    // one is reported in foundAt.
    EXPECT_EQ(result.target, board.address);
    EXPECT_EQ(result.mac, MacDigits(board.mac));
    EXPECT_STREQ(result.Result(), "done");
    EXPECT_TRUE(result.written);
    EXPECT_EQ(result.foundAt, moved);
    EXPECT_EQ(result.message, "The device has been updated.");
    EXPECT_EQ(out.str().find("Map-pw-2203"), std::string::npos);

    // A device the plan does not name is refused after the read, before anything is written.
    const size_t locks = Count("dev0", transmittest::kLock);
    // Opening the file again empties it, so the line for this board is gone and only another MAC
    // is planned.
    std::ofstream(plan) << "02:00:5E:99:99:99 " << board.address << "\n";
    // The board is now asked at `moved`, where the first run put it. The lock count was taken
    // after that run, so an unchanged count shows that this one sent no lock request.
    EXPECT_EQ(Run({"set", moved, "--json", "--address-plan", plan, "--password-map", map, "--timeout", "2"}), 2);
    ASSERT_TRUE(ParseSetResultJson(QByteArray::fromStdString(out.str()), result)) << out.str();
    EXPECT_STREQ(result.Result(), "failed");
    EXPECT_FALSE(result.written);
    EXPECT_EQ(result.message, MacDigits(board.mac) + " is not in the address plan " + plan);
    EXPECT_EQ(Count("dev0", transmittest::kLock), locks) << "no configuration window opened";
}
