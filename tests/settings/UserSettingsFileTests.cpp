// Where the settings file lives, what a save writes and in which order, and files that are
// damaged or cannot be written.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <filesystem>
#include <iostream>
#include <sstream>

#include <unistd.h>

#include "FileModesBindRoot.h"
#include "FileSizeLimit.h"
#include "SettingsFixture.h"
#include "platform/ProfileFile.h"

using namespace testsupport;

namespace {

using SettingsFile = SettingsFixture;
namespace fs = std::filesystem;

// Splits at newlines. The newline that ends the file adds no empty last entry, so an expected list
// can stop at the last key.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Names of everything in one folder, sorted because the iterator gives them in no fixed order. The
// tests use it to find files that should not be there, such as a leftover temporary file.
std::vector<std::string> FolderEntries(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(SettingsFile, ThePathIsInTheConfigFolderElseBesideTheProgram)
{
    const std::string top = tree.path();
    // No folder can be created below a plain file, not even by root, so this forces the fallback
    // in any environment.
    const std::string blocked = top + "/blocked";  // a file where a folder should be
    tree.WriteFile("blocked", "");
    tree.Folder("bin/Resources");  // an unpacked copy: its language folders beside it
    // Lengths in characters: a path of 259 fits the 260-character buffer, one of 260 does not.
    const std::string tail = "/NORVA/Kestrone V3/KestroneCfg.ini";
    // Gives the configuration folder for which the whole file path has the wanted length. The tail
    // is 34 characters long, so a total of 259 needs a folder of 225, and the 1 taken off is the
    // slash before the filler. The subtraction is unsigned, so the test tree's own path must stay
    // shorter than 224 characters.
    auto configOfLength = [&](std::size_t total) {
        return top + "/" + std::string(total - tail.size() - top.size() - 1, 'c');
    };
    // One row is one environment and the path it must give. The rows share the tree, so folders
    // made for one row are still there for the next.
    struct Row {
        const char* why;
        std::string configHome;  // "" unsets XDG_CONFIG_HOME
        std::string home;
        std::string exe;
        std::string expected;  // "" for no path
    } rows[] = {
        {"the XDG place", top + "/xdg", top, top + "/bin/KestroneCfg", top + "/xdg/NORVA/Kestrone V3/KestroneCfg.ini"},
        {"the base name without extension names the file", top + "/xdg", top, top + "/bin/Tool.bin",
         top + "/xdg/NORVA/Kestrone V3/Tool.ini"},
        {"no XDG_CONFIG_HOME: ~/.config, created", "", top + "/home", top + "/bin/KestroneCfg",
         top + "/home/.config/NORVA/Kestrone V3/KestroneCfg.ini"},
        {"a relative XDG_CONFIG_HOME is ignored", "relative/config", top + "/home", top + "/bin/KestroneCfg",
         top + "/home/.config/NORVA/Kestrone V3/KestroneCfg.ini"},
        {"a folder that cannot be made: beside the program", blocked, top, top + "/bin/KestroneCfg",
         top + "/bin/KestroneCfg.ini"},
        {"beside the program the extension is replaced", blocked, top, top + "/bin/KestroneCfg.exe",
         top + "/bin/KestroneCfg.ini"},
        {"a path of 259 characters fits", configOfLength(259), top, top + "/bin/KestroneCfg",
         configOfLength(259) + tail},
        {"a path of 260 characters does not: beside the program", configOfLength(260), top, top + "/bin/KestroneCfg",
         top + "/bin/KestroneCfg.ini"},
        {"no place at all", blocked, top, top + "/" + std::string(260, 'x') + "/KestroneCfg", ""},
    };
    const char* oldHome = std::getenv("HOME");
    // HOME belongs to the whole process and the fixture restores only XDG_CONFIG_HOME, so the test
    // keeps a copy. It is a string because the pointer from getenv may not survive the setenv
    // calls in the loop.
    const std::string savedHome = oldHome ? oldHome : "";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        if (row.configHome.empty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", row.configHome.c_str(), 1);
        setenv("HOME", row.home.c_str(), 1);
        // The start value shows whether the call wrote to its argument: when no place is found it
        // returns false and must leave the string as it was.
        std::string path = "untouched";
        const bool found = CUserSettings(2, row.exe).GetSettingsFilePath(path);
        EXPECT_EQ(found, !row.expected.empty());
        EXPECT_EQ(path, row.expected.empty() ? "untouched" : row.expected);
        // Asking for the path also creates the folders of a configuration place, so they must
        // exist although nothing has been saved yet. A path beside the program needs no new folder
        // and is left out.
        if (found && !row.expected.starts_with(top + "/bin/")) {
            EXPECT_TRUE(fs::is_directory(fs::path(row.expected).parent_path()));
        }
    }
    setenv("HOME", savedHome.c_str(), 1);
    // The mode must be exactly 0700. The folder was made by the rows that run without a usable
    // XDG_CONFIG_HOME.
    EXPECT_EQ(fs::status(top + "/home/.config").permissions() & fs::perms::mask, fs::perms::owner_all)
        << "a configuration folder made here is the user's own";
}

// No configuration folder to be had (HOME=/proc, as for root in a bare session), and a
// program whose folder is no place for the file: nothing is written, and the places tried
// are told.
TEST_F(SettingsFile, NoPlaceBesideAnInstalledProgramOrInAFolderNotTheUsers)
{
    const std::string top = tree.path();
    tree.Folder("usr/bin");
    tree.Folder("usr/share/kestrone/Resources");  // installed: the language folders under ../share
    tree.Folder("readonly/Resources");
    // Read and execute only: the folder can be listed and entered, but no file can be created in
    // it.
    fs::permissions(top + "/readonly", fs::perms::owner_read | fs::perms::owner_exec);
    tree.Folder("other/Resources");
    // Only root can give a folder to another user. For anyone else this is false, and the row that
    // needs it is left out.
    const bool otherOwned = ::geteuid() == 0 && ::chown((top + "/other").c_str(), 65534, 65534) == 0;
    unsetenv("XDG_CONFIG_HOME");
    const char* oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    // Nothing can be created under /proc, even by root, so the default configuration place fails
    // for every row.
    setenv("HOME", "/proc", 1);
    const std::string unusable = "/proc/.config/NORVA/Kestrone V3/KestroneCfg.ini";
    struct Row {
        const char* why;
        std::string exe;
        // The places in the order they were tried. The installed program has only one entry,
        // because the folder beside it is not even considered.
        std::vector<std::string> tried;
    } rows[] = {
        {"an installed program never writes into its system folder", top + "/usr/bin/KestroneCfg", {unusable}},
        {"an unpacked copy in a folder the user cannot write",
         top + "/readonly/KestroneCfg",
         {unusable, top + "/readonly/KestroneCfg.ini"}},
        {"an unpacked copy in another user's folder",
         top + "/other/KestroneCfg",
         {unusable, top + "/other/KestroneCfg.ini"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        if (row.exe.starts_with(top + "/other/") && !otherOwned) {
            std::cout << "(a folder of another user needs root: case left out)\n";
            continue;
        }
        // Made anew for each row, so its effect ends with the row and does not reach the clean-up
        // after the loop.
        FileModesBindRoot modesBind;  // root too cannot write into the read-only folder
        const SettingsFileLocation location = CUserSettings(2, row.exe).LocateSettingsFile();
        EXPECT_EQ(location.path, "");
        EXPECT_EQ(location.tried, row.tried);
        // A fresh object, so that the save has to find the place by itself and fails for the same
        // reason as the query above.
        CUserSettings settings(2, row.exe);
        EXPECT_FALSE(settings.SaveSettings());
    }
    setenv("HOME", savedHome.c_str(), 1);
    // The write permission comes back so that the content of the folder can be deleted again.
    fs::permissions(top + "/readonly", fs::perms::owner_all);
    // The folder usr/bin started empty and must still be so. The other two hold just their
    // Resources folder, hence one entry each.
    for (const char* folder : {"usr/bin", "readonly", "other"})
        EXPECT_EQ(FolderEntries(top + "/" + folder).size(), std::string(folder) == "usr/bin" ? 0u : 1u)
            << folder << ": nothing written beside the program";
}

TEST_F(SettingsFile, SaveWritesEveryKeyInItsOrder)
{
    CUserSettings settings(2, executable);
    settings.m_bListSearch = true;
    // inet_addr gives the addresses in network order. In the file each entry is the address and
    // the mask in dotted form, separated by a comma.
    settings.m_addressList = {{inet_addr("192.168.1.0"), inet_addr("255.255.255.0")},
                              {inet_addr("10.1.0.0"), inet_addr("255.255.0.0")}};
    settings.m_nTimeout = 30;
    settings.m_nSearchPaths = 13;
    // Set to a value other than zero on purpose: it must show up neither in the file nor in the
    // settings read back.
    settings.m_nUnavailablePaths = 2;
    // Port, baud, parity and flow. The last three are indices from 0 and are stored counted from
    // 1, so 5, 2 and 1 become 6, 3 and 2, while the port number 4 is written as it is.
    settings.m_comSettings = {4, 5, 2, 1};
    // The language is an index in memory but a code in the file: 6 is written as 040C.
    settings.m_nLanguage = 6;
    settings.m_nWindowWidth = 812;
    settings.m_nWindowHeight = 530;
    settings.m_nSplitterPosition = 240;
    ASSERT_TRUE(settings.SaveSettings());
    // The window's keys last, so that a file of an older version reads as it did.
    const std::vector<std::string> expected = {
        "[UDP_IP]",
        "Enable=true",
        "Address0=192.168.1.0,255.255.255.0",
        "Address1=10.1.0.0,255.255.0.0",
        "Count=2",
        "[TIMEOUT]",
        "Timeout=30",
        "[PATH]",
        "SearchPaths=13",
        "[COM]",
        "Port=4",
        "BaudRate=6",
        "Parity=3",
        "FlowControl=2",
        "[View]",
        "Lang=040C",
        "[Window]",
        "Width=812",
        "Height=530",
        "Splitter=240",
    };
    // The whole list is compared, so a key that is added, dropped or moved makes this fail.
    EXPECT_EQ(Lines(ReadSettings()), expected);
    EXPECT_EQ(FolderEntries(fs::path(settingsFile).parent_path()), std::vector<std::string>{"KestroneCfg.ini"})
        << "no temporary file is left behind";

    // What was written reads back as it was (the unavailable set is never stored).
    MakeComPort(4);
    // The new object starts with the English default, so the 6 found below can only come from the
    // file.
    const CUserSettings back = Loaded();
    EXPECT_EQ(back.m_addressList, settings.m_addressList);
    EXPECT_TRUE(back.m_bListSearch);
    EXPECT_EQ(back.m_nTimeout, 30);
    EXPECT_EQ(back.m_nSearchPaths, 13);
    EXPECT_EQ(back.m_nUnavailablePaths, 0);
    EXPECT_EQ(back.m_comSettings.nPort, 4);
    EXPECT_EQ(back.m_comSettings.nBaudIndex, 5);
    EXPECT_EQ(back.m_comSettings.nParityIndex, 2);
    EXPECT_EQ(back.m_comSettings.nFlowIndex, 1);
    EXPECT_EQ(back.m_nLanguage, 6);
    EXPECT_EQ(back.m_nWindowWidth, 812);
    EXPECT_EQ(back.m_nWindowHeight, 530);
    EXPECT_EQ(back.m_nSplitterPosition, 240);
}

TEST_F(SettingsFile, SaveRewritesKeysInPlaceAndKeepsTheRest)
{
    // Port 1 is the default, and loading checks the port, so it has to exist here.
    MakeComPort(1);
    // Comment, foreign section and an address list longer than the limit, with Count ahead of the
    // addresses, give the save something to preserve and something to rewrite in place.
    std::string thirty = "; the user's own notes\n[Other]\nKeep=this\n[UDP_IP]\nCount=30\n";
    for (int n = 0; n < 30; ++n)
        thirty += "Address" + std::to_string(n) + "=10.0." + std::to_string(n) + ".0,255.255.255.0\n";
    WriteSettings(thirty);
    CUserSettings settings = Loaded();
    // Loading stops at 20 entries even though Count says 30. The check must hold before the
    // append, or the list would not be exactly one over the limit.
    ASSERT_EQ(settings.m_addressList.size(), 20);
    settings.m_addressList.append({inet_addr("10.9.9.0"), inet_addr("255.255.255.0")});  // 21: one too many
    settings.m_nLanguage = 99;  // outside the table: stored as English
    ASSERT_TRUE(settings.SaveSettings());
    const std::string written = ReadSettings();
    // The old Count line is replaced and not joined by a second one, which is why both values are
    // looked for.
    EXPECT_NE(written.find("Count=20\n"), std::string::npos);
    EXPECT_EQ(written.find("Count=30"), std::string::npos);
    EXPECT_EQ(written.find("10.9.9.0"), std::string::npos) << "at most 20 entries are written";
    EXPECT_NE(written.find("Address29=10.0.29.0,255.255.255.0\n"), std::string::npos)
        << "higher address keys of a longer list stay, ignored because of Count";
    // rfind with position 0 tests for a prefix: the user's comment, the foreign section and the
    // order of the sections must come through unchanged.
    EXPECT_EQ(written.rfind("; the user's own notes\n[Other]\nKeep=this\n[UDP_IP]\n", 0), 0u) << written;
    EXPECT_NE(written.find("Lang=0409\n"), std::string::npos);
}

TEST_F(SettingsFile, WithoutAUsablePathNothingIsReadOrWritten)
{
    const std::string blocked = tree.path() + "/blocked";
    tree.WriteFile("blocked", "");
    setenv("XDG_CONFIG_HOME", blocked.c_str(), 1);
    // The folder name alone has 260 characters, so the place beside the program is ruled out as
    // well as the blocked configuration folder.
    const std::string longExe = tree.path() + "/" + std::string(260, 'x') + "/KestroneCfg";
    // Taken after the blocking file is made, so any difference at the end comes from the settings
    // code.
    const std::vector<std::string> before = FolderEntries(tree.path());

    CUserSettings settings(3, longExe);
    settings.LoadLanguageSetting();
    settings.LoadSettings(comNames);
    // Language 3 is the startup value passed in. With no file to read it stays, and is not
    // replaced by English.
    EXPECT_EQ(settings.m_nLanguage, 3);
    // These are the built-in defaults, 6 for the time-out and 7 for the search paths, which the
    // damaged files further down fall back to as well.
    EXPECT_EQ(settings.m_nTimeout, 6);
    EXPECT_EQ(settings.m_nSearchPaths, 7);
    EXPECT_EQ(settings.m_nUnavailablePaths, 0) << "no port check without a path";
    EXPECT_EQ(settings.m_comSettings.nPort, 1);
    EXPECT_TRUE(settings.m_addressList.isEmpty());
    EXPECT_FALSE(settings.SaveSettings());
    EXPECT_EQ(FolderEntries(tree.path()), before);
}

TEST_F(SettingsFile, AFailedSaveLeavesTheOldFileWhole)
{
    MakeComPort(1);
    const std::string old = "[TIMEOUT]\nTimeout=40\n";
    WriteSettings(old);
    CUserSettings settings = Loaded();
    // Twenty entries of at least 28 bytes each bring the new file to more than 560 bytes, well
    // over the limit of 200, so the write breaks off partway.
    for (int n = 0; n < 20; ++n)
        settings.m_addressList.append({inet_addr("10.0.0.0"), inet_addr("255.0.0.0")});
    {
        // The limit ends with this block. The last save of the test depends on that.
        testsupport::FileSizeLimit limit(200);  // below the new file's size
        EXPECT_FALSE(settings.SaveSettings());
    }
    // The old text must be there byte for byte: a save that wrote straight into the file would
    // have cut it short at the limit.
    EXPECT_EQ(ReadSettings(), old);
    // A failed save also has to remove whatever it had begun to write beside the file.
    EXPECT_EQ(FolderEntries(fs::path(settingsFile).parent_path()), std::vector<std::string>{"KestroneCfg.ini"});
    EXPECT_TRUE(settings.SaveSettings()) << "without the limit the same save succeeds";
}

TEST_F(SettingsFile, DamagedFilesGiveDefaultsAndNeverAHalfFile)
{
    MakeComPort(1);
    // As 7919 is odd, 256 steps in a row give every byte value once, so the 4096 bytes hold each
    // value 16 times, zero bytes and line ends among them.
    std::string binary;
    for (int i = 0; i < 4096; ++i)
        binary += char((i * 7919 + 13) % 256);
    // FF FE is the little-endian byte-order mark. Each plain character after it is followed by a
    // zero byte, which makes it UTF-16.
    std::string utf16WithMark = "\xFF\xFE";
    for (const char c : std::string("[TIMEOUT]\r\nTimeout=30\r\n"))
        (utf16WithMark += c) += '\0';
    const std::string utf16WithoutMark = utf16WithMark.substr(2);
    std::string huge = "[TIMEOUT]\nTimeout=30\n";
    // One byte over the limit. The start is a valid Timeout=30, so reading 6 proves that the file
    // is refused as a whole and not read up to the limit.
    huge.resize(kestrone::ProfileFile::kMaxFileBytes + 1, 'x');
    struct Row {
        const char* why;
        std::string file;
        // A number far too long to fit ends at 120 and does not overflow, while a key that cannot
        // be read leaves the default of 6.
        int timeout;    // as read
        bool replaced;  // SaveSettings writes a new file
    } rows[] = {
        {"binary bytes", binary, 6, true},
        {"UTF-16 with its byte-order mark is read", utf16WithMark, 30, true},
        {"UTF-16 without a mark has no readable key", utf16WithoutMark, 6, true},
        {"cut off inside a value", "[TIMEOUT]\nTimeout=3", 6, true},
        {"cut off inside a header", "[TIMEOUT]\nTimeout=30\n[COM", 30, true},
        {"a huge value", "[TIMEOUT]\nTimeout=" + std::string(1 << 20, '9') + "\n", 120, true},
        {"a file above the size limit is not read and not replaced", huge, 6, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        WriteSettings(row.file);
        const CUserSettings settings = Loaded();
        EXPECT_EQ(settings.m_nTimeout, row.timeout);
        EXPECT_EQ(settings.m_nSearchPaths, 7);
        EXPECT_EQ(settings.m_nLanguage, CUserSettings::kLanguageEnglish);
        // A file that was refused for its size is not overwritten either, so the save reports
        // failure and the user's data stays.
        EXPECT_EQ(settings.SaveSettings(), row.replaced);
        if (!row.replaced) {
            // The same size as before shows that the refused save did not touch the file.
            EXPECT_EQ(fs::file_size(settingsFile), row.file.size());
            continue;
        }
        // The new file reads back whole: every key the save wrote is there.
        const CUserSettings back = Loaded();
        // The value read from the damaged file is what the save stored, so the huge number is now
        // a plain 120.
        EXPECT_EQ(back.m_nTimeout, row.timeout);
        EXPECT_EQ(back.m_comSettings.nPort, 1);
        // The file is parsed directly here, because loading it as settings would fill a missing
        // key with its default and hide that it was never written.
        kestrone::ProfileFile written;
        ASSERT_EQ(written.Load(settingsFile), kestrone::ProfileFile::LoadStatus::Loaded);
        EXPECT_EQ(written.FindValue("View", "Lang"), std::optional<std::string>("0409"));
        // The default flow index 0 is stored as 1, by the same count from 1 as in the save test.
        EXPECT_EQ(written.FindValue("COM", "FlowControl"), std::optional<std::string>("1"));
    }
}

}  // namespace
