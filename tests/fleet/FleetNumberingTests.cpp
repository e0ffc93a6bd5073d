// The numbers {index} gives the devices of a run: the same boards get the same numbers in
// every run, whatever order they answered the search in.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "Cli/CliFleetTargets.h"
#include "Cli/CliOptions.h"

using namespace cli;

namespace {

// A discover file's entry for a board reachable at `address`.
std::string Entry(const std::string& address, const std::string& mac)
{
    return R"({"path":"wired","address":")" + address + R"(","mac":")" + mac +
           R"(","reachable":true,"interfaceModel":"QL-N100","foundThrough":"255.255.255.255"})";
}

std::vector<std::string> Order(const std::vector<FleetTarget>& targets)
{
    std::vector<std::string> order;
    for (const FleetTarget& t : targets)
        order.push_back(AddressText(*t.address) + " " + t.mac);
    return order;
}

}  // namespace

TEST(FleetNumbering, DiscoverFileByAddressThenMacWhateverTheAnswerOrder)
{
    // Answer order as a search may give it: .20 before .3 and .100, and two boards at the
    // same factory address, the higher MAC first.
    const std::vector<std::string> answered = {
        Entry("10.0.5.20", "02005E000020"),       Entry("192.168.192.168", "02005E0000B2"),
        Entry("10.0.5.100", "02005E000100"),      Entry("10.0.5.3", "02005E000003"),
        Entry("192.168.192.168", "02005E0000A1"), Entry("9.255.255.255", "02005E000009"),
    };
    const std::vector<std::string> expected = {
        "9.255.255.255 02005E000009", "10.0.5.3 02005E000003",        "10.0.5.20 02005E000020",
        "10.0.5.100 02005E000100",    "192.168.192.168 02005E0000A1", "192.168.192.168 02005E0000B2",
    };
    // Every rotation of the answer order numbers the boards alike.
    for (size_t start = 0; start < answered.size(); ++start) {
        std::string json = R"({"devices":[)";
        for (size_t i = 0; i < answered.size(); ++i)
            json += (i ? "," : "") + answered[(start + i) % answered.size()];
        json += "]}";
        std::vector<FleetTarget> targets;
        std::string error;
        ASSERT_TRUE(ReadDiscoverFile(QByteArray::fromStdString(json), "found.json", targets, error)) << error;
        EXPECT_EQ(Order(targets), expected) << "answers starting at " << start;
    }
}

TEST(FleetNumbering, TargetsFileAndDiscoverFileAfterGivenTargetsKeepTheirPlaces)
{
    // Targets given before are kept in their order in front; only the discover file's own
    // devices are sorted.
    std::vector<FleetTarget> targets;
    std::string error;
    std::istringstream list("10.0.9.50\n10.0.9.7\n");
    ASSERT_TRUE(ReadTargetsFile(list, "list", targets, error)) << error;
    const std::string json =
        R"({"devices":[)" + Entry("10.0.5.20", "02005E000020") + "," + Entry("10.0.5.3", "02005E000003") + "]}";
    ASSERT_TRUE(ReadDiscoverFile(QByteArray::fromStdString(json), "found.json", targets, error)) << error;
    ASSERT_EQ(targets.size(), 4u);
    EXPECT_EQ(targets[0].text, "10.0.9.50") << "as written";
    EXPECT_EQ(targets[1].text, "10.0.9.7") << "as written";
    EXPECT_EQ(targets[2].text, "10.0.5.3");
    EXPECT_EQ(targets[3].text, "10.0.5.20");
}
