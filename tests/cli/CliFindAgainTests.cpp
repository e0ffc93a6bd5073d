// What kestrone set, reset and passwd tell about a device that was not found again after
// its restart: where it was looked for, and a command that looks for it again and does
// nothing else when pasted into a shell.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "Cli/CliFindAgain.h"
#include "Cli/CliOptions.h"
#include "TempFolder.h"

using namespace cli;

namespace {

// Parses target words into a transmit command, fills in a device and a sequence by hand, and
// checks the two lines NotFoundAgainLines returns: where the device was looked for, then a command
// that looks again. Each command is also pasted into bash behind printf, so its words are printed
// instead of run, in a temporary folder that must still be empty at the end. Network targets come
// first, then USB and serial names full of shell characters. The last test checks that messages
// fetched by number speak of the command line and not of a window.
const uint8_t kMac[6] = {0x00, 0x80, 0x92, 0x10, 0x20, 0x30};

// The words of `command` one a line, as bash sees them when it is pasted after printf,
// run in `folder`.
std::string PastedWords(const std::string& command, const std::string& folder)
{
    // printf repeats its format for each argument, so each word bash makes of the command ends up
    // on its own line. The && keeps printf from running in another folder when cd fails.
    const std::string line = "cd '" + folder + "' && printf '%s\\n' " + command;
    // popen hands this to sh, which only expands the variable inside double quotes. The quotes and
    // substitutions in the pasted text are therefore interpreted once, by bash; put straight into
    // this string, they would first be interpreted by sh.
    const std::string run = "bash -c \"$KESTRONE_PASTED\"";
    setenv("KESTRONE_PASTED", line.c_str(), 1);
    FILE* pipe = popen(run.c_str(), "r");
    std::string words;
    std::array<char, 256> buffer{};
    // fgets stops at a line feed or after 255 characters, so a longer line arrives in pieces that
    // join up again. When popen fails the result stays empty and the caller's comparison fails.
    while (pipe && fgets(buffer.data(), int(buffer.size()), pipe))
        words += buffer.data();
    if (pipe)
        pclose(pipe);
    // Removed again so that programs started later do not inherit the text.
    unsetenv("KESTRONE_PASTED");
    return words;
}

std::string OnePerLine(const std::string& command)
{
    // Splits at white space and knows no quotes, so it suits only commands whose words need no
    // quoting. "kestrone discover" gives "kestrone\ndiscover\n".
    std::istringstream in(command);
    std::string words;
    for (std::string word; in >> word;)
        words += word + "\n";
    return words;
}

}  // namespace

TEST(CliFindAgain, SaysWhereItLookedAndACommandThatLooksThereAgain)
{
    struct Row {
        std::vector<std::string> target;  // the command line's target words
        const char* read;                 // address and mask read from the device
        const char* written;              // a new address and mask written, or null
        const char* through;              // where it was looked for
        const char* command;
        const char* why;
    } rows[] = {
        {{"10.0.5.7"},
         "10.0.5.7/255.255.255.0",
         nullptr,
         "10.0.5.255",
         "kestrone discover --subnet 10.0.5.0/24",
         "its subnet, as read"},
        {{"10.0.5.7"},
         "10.0.5.7/255.255.255.0",
         "10.0.9.20/255.255.0.0",
         "10.0.255.255",
         "kestrone discover --subnet 10.0.0.0/16",
         "the subnet the write moved it to"},
        {{"10.0.5.7"},
         "10.0.5.7/0.0.0.0",
         nullptr,
         "255.255.255.255",
         "kestrone discover",
         "no mask: the limited broadcast"},
        {{"--mac", "00:80:92:10:20:30", "--via", "10.0.5.255"},
         "10.0.5.7/255.255.255.0",
         nullptr,
         "10.0.5.255",
         "kestrone discover --subnet 10.0.5.0/24",
         "by MAC through its subnet's broadcast"},
        {{"10.0.5.7", "--find-via", "198.18.2.255"},
         "10.0.5.7/255.255.255.0",
         nullptr,
         "198.18.2.255",
         "kestrone info --mac 00:80:92:10:20:30 --via 198.18.2.255",
         "--find-via a place of the user's"},
        {{"10.0.5.7"},
         "10.0.5.7/255.0.255.0",
         nullptr,
         "10.255.5.255",
         "kestrone discover --subnet 10.0.5.0/255.0.255.0",
         "a mask that is no prefix"},
    };
    const CommandStrings strings;
    ASSERT_EQ(strings.error(), "");
    testsupport::TempFolder folder;
    for (const Row& row : rows) {
        TransmitCommand command;
        std::vector<std::string> args = row.target;
        std::string error;
        ASSERT_TRUE(ParseTransmitCommand(args, command, error)) << row.why << ": " << error;
        TransmitDevice device;
        std::copy(kMac, kMac + 6, device.record.NicInfo.abMACAddress);
        const std::string read = row.read;
        device.tcpip.dwIPAddress = *ParseAddress(read.substr(0, read.find('/')));
        device.tcpip.dwSubnetMask = *ParseAddress(read.substr(read.find('/') + 1));
        // As the read leaves it: by MAC through --via, else through --find-via or unset.
        device.record.NicInfo.dwReserved =
            command.findVia.value_or(command.target.byMac ? command.target.address : 0xFFFFFFFFu);
        CTransmitSequence sequence;
        // Without a written address the sequence stays as constructed, and the subnet read from
        // the device decides where to look.
        if (row.written) {
            const std::string w = row.written;
            sequence.m_nChangeMask = CHG_TCPIP;
            sequence.m_tcpip.dwIPAddress = *ParseAddress(w.substr(0, w.find('/')));
            sequence.m_tcpip.dwSubnetMask = *ParseAddress(w.substr(w.find('/') + 1));
        }
        // Runs after the read and written values are in place, because it is given both, and
        // before the lines are asked for, because they are made from the same device.
        AddressDevice(command, device, sequence);

        const std::vector<std::string> lines = NotFoundAgainLines(command, device, sequence, strings);
        // Ends the test here on a wrong count, since both lines are indexed below.
        ASSERT_EQ(lines.size(), 2u) << row.why;
        EXPECT_NE(lines[0].find(std::string("by its MAC address 00:80:92:10:20:30 through ") + row.through),
                  std::string::npos)
            << row.why << ": " << lines[0];
        EXPECT_EQ(lines[1], std::string("To look for it again, run: ") + row.command) << row.why;
        EXPECT_EQ(lines[0].find("Refresh"), std::string::npos) << row.why << ": a window's command";
        EXPECT_EQ(PastedWords(row.command, folder.path()), OnePerLine(row.command)) << row.why;
    }
    // A redirection or substitution that bash carried out while pasting could have left a file
    // here.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(CliFindAgain, APortByItsNameQuotedForTheShell)
{
    const CommandStrings strings;
    testsupport::TempFolder folder;
    // The substitutions would create a file Z or Y if the shell ran them. The other names try a
    // line feed inside one word and a character of two UTF-8 bytes.
    const char* const names[] = {"usb:USB0", "com:3", "usb:Q'$(date>Z)'", "usb:a`id>Y`", "usb:a\nb", "usb:caf\xc3\xa9"};
    for (const char* name : names) {
        TransmitCommand command;
        command.target.text = name;
        // The first letter is enough to choose the kind, because the names in this table begin
        // with "usb:" or "com:".
        command.target.port.kind = name[0] == 'u' ? PortTarget::Kind::Usb : PortTarget::Kind::Com;
        const TransmitDevice device;
        const CTransmitSequence sequence;
        const std::vector<std::string> lines = NotFoundAgainLines(command, device, sequence, strings);
        ASSERT_EQ(lines.size(), 2u);
        // Compares only five characters of the name, such as "usb:a" of "usb:a\nb", so the check
        // does not depend on how the line shows the special characters after them.
        EXPECT_NE(lines[0].find("did not answer on " + std::string(name).substr(0, 5)), std::string::npos) << lines[0];
        const std::string pasted = FindAgainCommand(command, device, sequence);
        EXPECT_EQ(lines[1], "To look for it again, run: " + pasted) << name;
        // The name must come back byte for byte as the third word. For "usb:a\nb" its own line
        // feed makes that four lines of output: kestrone, info, usb:a and b.
        EXPECT_EQ(PastedWords(pasted, folder.path()), std::string("kestrone\ninfo\n") + name + "\n") << pasted;
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.path())) << "a pasted command ran something";
}

TEST(CliFindAgain, WindowTextsThatPointAtTheWindowGiveTheCommandLinesOwn)
{
    const CommandStrings strings;
    struct Row {
        int id;
        const char* says;
        // A piece of wording that belongs to the window and must be absent from the text.
        const char* never;
    } rows[] = {
        {20021, "a longer --timeout may help", "Tools"},
        {20004, "type the same new password twice", "boxes"},
        {20031, "with --security", "Do you want"},
    };
    for (const Row& row : rows) {
        const std::string text = strings.Message(row.id);
        EXPECT_NE(text.find(row.says), std::string::npos) << row.id << ": " << text;
        EXPECT_EQ(text.find(row.never), std::string::npos) << row.id << ": " << text;
    }
}
