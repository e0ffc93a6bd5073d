// The application's start: the installation check, the start-up language, the single-instance
// rule with the activation of the first copy, and the locks given back at exit.
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "ExpectedMessageBoxes.h"
#include "FileModesBindRoot.h"
#include "QtPrinters.h"
#include "ShellFixture.h"
#include "platform/InstanceLock.h"

using namespace kestrone;
using namespace kestrone::testing;

namespace {

const QString kInstallationMessage = QString::fromLatin1(CNetConfigApp::kInstallationMessage);

class AppStart : public ShellTest {};

// One entry of an otherwise complete program folder that is spoiled. With asDirectory a folder
// takes the file's name, so a check that only asks whether the path exists would not notice.
struct BrokenInstallation {
    const char* folder;
    const char* file;
    bool asDirectory;
    const char* why;
};

const BrokenInstallation kBroken[] = {
    {"JA", "manual.pdf", false, "one manual missing, of a language not in use"},
    {"RU", "manual.pdf", false, "the last file the check visits"},
    {"EN", "String.ini", false, "the string file of the language in use"},
    {"PT", "String.ini", true, "a folder where the string file should be"},
};

// Every row gets a program folder of its own, so the damage of one row cannot make the next one
// pass.
TEST_F(AppStart, BrokenInstallationGivesTheInstallationMessageAndNoWindow)
{
    for (const BrokenInstallation& c : kBroken) {
        SCOPED_TRACE(c.why);
        ProgramFolder program;
        program.RemoveFile(c.folder, c.file, c.asDirectory);
        CNetConfigApp app(program.ExecutablePath(), m_desktop.Services());
        // The expectation has to stand before InitInstance(), which is where the message comes up.
        ExpectedMessageBoxes boxes;
        boxes.Expect(kInstallationMessage, MessageIcon::Stop);
        EXPECT_FALSE(app.InitInstance());
        EXPECT_EQ(app.MainFrame(), nullptr);
        // Exit is run after a refused start as well, so it has to cope with a main frame that was
        // never created.
        app.ExitInstance();
    }
}

TEST_F(AppStart, NoResourcesFolderOrAnUnreadableStringFileGivesTheInstallationMessage)
{
    {
        ProgramFolder program;
        std::filesystem::remove_all(program.ResourcesPath());
        CNetConfigApp app(program.ExecutablePath(), m_desktop.Services());
        ExpectedMessageBoxes boxes;
        boxes.Expect(kInstallationMessage, MessageIcon::Stop);
        EXPECT_FALSE(app.InitInstance());
    }
    {
        // A link that leads nowhere stands for a file that cannot be reached.
        ProgramFolder program;
        // The real file has to go first, since create_symlink fails when the name is already
        // taken.
        program.RemoveFile("EN", "String.ini");
        std::filesystem::create_symlink("/nonexistent/String.ini", program.ResourcesPath() + "/EN/String.ini");
        CNetConfigApp app(program.ExecutablePath(), m_desktop.Services());
        ExpectedMessageBoxes boxes;
        boxes.Expect(kInstallationMessage, MessageIcon::Stop);
        EXPECT_FALSE(app.InitInstance());
    }
}

TEST_F(AppStart, UnreadableLanguageFolderGivesTheInstallationMessage)
{
    ProgramFolder program;
    const std::string folder = program.ResourcesPath() + "/EN";
    // Mode 0 forbids both listing the folder and reaching files in it. The mode is put back at the
    // end, outside the scope below, so that the folder can be removed again.
    ASSERT_EQ(::chmod(folder.c_str(), 0), 0);
    CNetConfigApp app(program.ExecutablePath(), m_desktop.Services());
    {
        // Root normally passes over file modes, which would let the start succeed. The guard makes
        // them count within this scope; for another user the assertion holds without it.
        const testsupport::FileModesBindRoot modes;
        ASSERT_TRUE(::geteuid() != 0 || modes.active()) << "root could not give up its file access";
        ExpectedMessageBoxes boxes;
        boxes.Expect(kInstallationMessage, MessageIcon::Stop);
        EXPECT_FALSE(app.InitInstance());
    }
    ::chmod(folder.c_str(), 0755);
}

// The environment of one start and what must follow from it: the language's index and its resource
// folder. A null lcAll leaves LC_ALL unset.
struct LocaleCase {
    const char* lcAll;
    const char* lang;
    int language;
    const char* folder;
    const char* why;
};

const LocaleCase kLocales[] = {
    {nullptr, "ja_JP.UTF-8", 1, "JA", "Japanese"},
    {nullptr, "de_DE.UTF-8", 5, "DE", "German of Germany"},
    {nullptr, "de_AT.UTF-8", 2, "EN", "German of Austria is another identifier: English"},
    {nullptr, "es_ES.UTF-8", 8, "ES", "Spanish of Spain"},
    {"ru_RU.UTF-8", "de_DE.UTF-8", 11, "RU", "LC_ALL comes before LANG"},
    {nullptr, "C", 2, "EN", "the C locale"},
};

// Follows one choice through the application: the locale gives the index, the index gives the
// folder of the string file and the manual, and with no settings file the window takes the same
// language.
TEST_F(AppStart, StartupLanguageFollowsTheLocale)
{
    for (const LocaleCase& c : kLocales) {
        SCOPED_TRACE(c.why);
        // LC_ALL outranks LANG, so it is set only for the row that names it and removed after each
        // row; left behind, it would decide all later rows.
        if (c.lcAll)
            ::setenv("LC_ALL", c.lcAll, 1);
        ::setenv("LANG", c.lang, 1);
        CNetConfigApp app(m_program.ExecutablePath(), m_desktop.Services());
        ASSERT_TRUE(app.InitInstance());
        EXPECT_EQ(app.LanguageIndex(), c.language);
        EXPECT_TRUE(app.StringFilePath().endsWith(QStringLiteral("/%1/String.ini").arg(c.folder)))
            << app.StringFilePath().toStdString();
        EXPECT_EQ(app.MainFrame()->LanguageIndex(), c.language) << "no settings file: the start-up language";
        EXPECT_TRUE(app.ManualPath().endsWith(QStringLiteral("/%1/manual.pdf").arg(c.folder)));
        app.ExitInstance();
        ::unsetenv("LC_ALL");
        // If the file stayed, its language would decide the window of the next row instead of the
        // locale.
        std::filesystem::remove(m_program.SettingsFile());  // saved at exit with this run's language
    }
    ::setenv("LANG", "en_US.UTF-8", 1);
}

// Two languages are in play on purpose: the locale gives the application index 1, while the
// settings file gives the window index 5. The manual comes from DE, which shows that it follows
// the window and not the start-up language.
TEST_F(AppStart, SettingsLanguageDecidesTheWindowAndTheManualFollows)
{
    ::setenv("LANG", "ja_JP.UTF-8", 1);
    // An ofstream creates a file but no folders, so the path has to exist before the settings are
    // written.
    std::filesystem::create_directories(std::filesystem::path(m_program.SettingsFile()).parent_path());
    // The temporary stream closes at the end of this statement, so the content is on disk before
    // Start() reads it.
    std::ofstream(m_program.SettingsFile()) << "[View]\nLang=0407\n";
    ASSERT_TRUE(Start());
    ::setenv("LANG", "en_US.UTF-8", 1);
    EXPECT_EQ(App().LanguageIndex(), 1);
    EXPECT_EQ(Frame().LanguageIndex(), 5);
    EXPECT_TRUE(App().ManualPath().endsWith("/DE/manual.pdf"));
}

// No configuration folder (HOME=/proc) and a program folder that cannot be written: the
// window opens, says once where it tried, and writes nothing at exit.
TEST_F(AppStart, SettingsThatCannotBeSavedAreToldOnceAndKeptForTheRun)
{
    const std::string bin = std::filesystem::path(m_program.ExecutablePath()).parent_path().string();
    const char* oldHome = std::getenv("HOME");
    // A copy, because the pointer from getenv may no longer be valid once the variable is changed
    // below.
    const std::string savedHome = oldHome ? oldHome : "";
    ::unsetenv("XDG_CONFIG_HOME");
    ::setenv("HOME", "/proc", 1);
    // Read and search rights remain, so the program's files are still found, but no file can be
    // created in the folder.
    std::filesystem::permissions(bin, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    {
        testsupport::FileModesBindRoot modesBind;  // root too cannot write into the program's folder
        ExpectedMessageBoxes boxes;
        // Both places tried are named in one message, one path per line, the configuration folder
        // first.
        boxes.Expect(
            English(20061).replace("%s", QString::fromStdString("/proc/.config/NORVA/Kestrone V3/KestroneCfg.ini\n" +
                                                                bin + "/KestroneCfg.ini")),
            MessageIcon::Exclamation);
        ASSERT_TRUE(Start());
        // Runs the event loop until the box was shown, so it may also come up after Start() has
        // returned.
        QTRY_VERIFY(boxes.AllShown());
        Frame().OnCommand(32795);  // a change of this run: kept in memory
        EXPECT_EQ(Frame().LanguageIndex(), 5);
        // Stopped while the folder is still closed and the box expectations are still in force, so
        // saving at exit meets the same conditions as the start.
        Stop();
    }
    std::filesystem::permissions(bin, std::filesystem::perms::owner_all);
    ::setenv("HOME", savedHome.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", m_program.ConfigPath().c_str(), 1);
    EXPECT_FALSE(std::filesystem::exists(bin + "/KestroneCfg.ini")) << "nothing written beside the program";
}

struct RunningCase {
    const char* heldLock;  // null: none
    bool conflictWindow;   // a window titled with entry 129 exists
    bool firstCopyWindow;  // the first copy's window is found by its title
    bool byTitle;          // windows can be looked up by title (X11), else as on Wayland
    const char* why;
};

const RunningCase kRunning[] = {
    {"KestroneCfg", false, true, true, "a first copy whose window is found: it is activated"},
    {"KestroneCfg", false, false, true, "its window is not up yet: the first copy is asked to raise itself"},
    {"KestroneCfg", false, false, false, "no window by title (Wayland): the first copy is asked, with the token"},
    {"Toleko", false, false, true, "a sibling tool runs"},
    {"Brevan", false, false, false, "the other sibling tool runs (Wayland)"},
    {nullptr, true, false, true, "the window of a conflicting program is open"},
};

// Plays the second copy against six situations. In each one the user gets the same message and no
// window; what differs is how the first copy is brought to the front.
TEST_F(AppStart, SecondCopyShowsAlreadyRunningActivatesTheFirstAndEnds)
{
    for (const RunningCase& c : kRunning) {
        SCOPED_TRACE(c.why);
        // A new desktop for each row, so windows, activations and raise requests of earlier rows
        // do not count.
        FakeDesktop desktop;
        desktop.windowsByTitle = c.byTitle;
        desktop.launchToken = QStringLiteral("launch-token-1");
        if (c.conflictWindow)
            desktop.windows[English(129)] = 0x600001;
        if (c.firstCopyWindow)
            desktop.windows[QStringLiteral("Kestrone Ver.3.30")] = 0x400007;
        // A lock held by another object in this process counts like one held by another copy, so
        // no second process is needed. It is given back when the row ends, and the next row can
        // acquire the same name.
        platform::InstanceLock other;
        if (c.heldLock) {
            ASSERT_EQ(other.Acquire(c.heldLock), platform::InstanceLockResult::Acquired);
        }
        CNetConfigApp app(m_program.ExecutablePath(), desktop.Services());
        {
            ExpectedMessageBoxes boxes;
            boxes.Expect(English(20035), MessageIcon::Information);
            EXPECT_FALSE(app.InitInstance());
        }
        EXPECT_EQ(app.MainFrame(), nullptr);
        // A window found by title is activated directly and no request is sent. In all other rows
        // the request goes to KestroneCfg, even if a sibling's lock or the conflicting window
        // stopped the start.
        if (c.firstCopyWindow) {
            EXPECT_EQ(desktop.activated, std::vector<platform::WindowHandle>{0x400007});
            EXPECT_TRUE(desktop.raiseRequests.isEmpty());
        } else {
            EXPECT_TRUE(desktop.activated.empty());
            EXPECT_EQ(desktop.raiseRequests, QStringList{"KestroneCfg"});
            EXPECT_EQ(desktop.handedTokens, QStringList{"launch-token-1"}) << "the launcher's token is handed on";
        }
        app.ExitInstance();
    }
}

// The sibling tools' names are held along with the program's own, so the exclusion works in both
// directions: a tool that asks for its own name finds it taken while this program runs.
TEST_F(AppStart, RunningCopyHoldsAllThreeLocksUntilExit)
{
    ASSERT_TRUE(Start());
    for (const char* name : {"KestroneCfg", "Toleko", "Brevan"}) {
        platform::InstanceLock probe;
        EXPECT_EQ(probe.Acquire(name), platform::InstanceLockResult::AlreadyHeld) << name;
    }
    Stop();
    for (const char* name : {"KestroneCfg", "Toleko", "Brevan"}) {
        // The probe lives for one pass of the loop, so the name it acquires is free again
        // afterwards.
        platform::InstanceLock probe;
        EXPECT_EQ(probe.Acquire(name), platform::InstanceLockResult::Acquired) << name;
    }
}

}  // namespace
