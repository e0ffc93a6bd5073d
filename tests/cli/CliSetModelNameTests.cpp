// kestrone set --model-name takes the model name only where the settings sheet offers it:
// an interface board that answers at its own address and whose identity reply carries no
// extended block, as a search finds it. Elsewhere it is refused with status 2 before any
// write.
#include <gtest/gtest.h>

#include "CliRun.h"
#include "TransmitFixture.h"

using namespace testsupport;
using namespace transmittest;

namespace {

// Each board is given this password and each run sends it, so a refusal cannot come from a wrong
// password.
const char* const kPassword = "Model-pw-3307";

// The using declaration is needed because ::testing::Test has a private Run of its own: with two
// bases offering the name, a plain Run(...) would be ambiguous.
class CliSetModelName : public TransmitFixture, public CliRun {
protected:
    using CliRun::Run;
};

}  // namespace

TEST_F(CliSetModelName, TakenWhereTheSettingsSheetOffersIt)
{
    // The second row carries an extended block, but its level 0x33 is just below 0x34, so the name
    // is taken. The last row has the same board settings as the third; only the way it is
    // addressed differs, which shows that the MAC route alone leads to the refusal.
    struct Row {
        const char* why;
        bool extended;
        uint8_t softwareLevel;
        bool byMac;
        int status;
    } rows[] = {
        {"extended identity: the sheet shows the model name read-only", true, 0x37, false, 2},
        {"extended block below level 0x34 counts as none", true, 0x33, false, 0},
        {"no extended block: offered", false, 0x37, false, 0},
        {"by MAC: not reachable at its own address", false, 0x37, true, 2},
    };
    std::vector<sim::DeviceConfig> boards;
    for (size_t i = 0; i < std::size(rows); ++i) {
        sim::DeviceConfig c = Device(int(i));
        c.settings.password = kPassword;
        c.extended = rows[i].extended;
        c.softwareLevel = rows[i].softwareLevel;
        c.restartMs = 50;
        boards.push_back(c);
    }
    StartDevices(boards);
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        const sim::DeviceConfig& c = boards[i];
        // Row, board and simulator name share one index: row 2 uses boards[2] and the device dev2.
        const std::string name = "dev" + std::to_string(i);
        const std::string before = server().device(name).State().settings.board.printerModel;
        std::vector<std::string> args = {"set"};
        // The route goes through the board's own address, so the board can be reached and the
        // refusal is not a failure to find it.
        if (row.byMac)
            args.insert(args.end(), {"--mac", sim::MacText(c.mac), "--via", c.address});
        else
            args.push_back(c.address);
        args.insert(args.end(),
                    {"--model-name", "QX-P400", "--find-via", c.address, "--password-stdin", "--timeout", "2"});
        EXPECT_EQ(Run(args, std::string(kPassword) + "\n"), row.status) << row.why << ": " << err.str();
        const std::string after = server().device(name).State().settings.board.printerModel;
        if (row.status == 0) {
            EXPECT_EQ(after, "QX-P400") << row.why;
        } else {
            EXPECT_NE(err.str().find("does not take a model name"), std::string::npos) << row.why << ": " << err.str();
            EXPECT_EQ(after, before) << row.why;
            // An unchanged name would not reveal a write that put the old value back, so the
            // requests themselves are counted as well.
            EXPECT_EQ(Writes(name), 0u) << row.why << ": nothing sent that writes";
            EXPECT_EQ(Count(name, kLock), 0u) << row.why << ": no configuration window opened";
        }
    }
}
