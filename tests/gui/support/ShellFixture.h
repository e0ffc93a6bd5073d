// What the window tests start the program in: a program folder of the test's own with a copy
// of the language folders (which a test may break), a desktop that records what the program
// asks of it, and the application object started through InitInstance.
#pragma once

#include <QMenu>
#include <QStringList>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "app/MainFrame.h"
#include "app/NetConfigApp.h"
#include "app/ShellServices.h"

namespace kestrone::testing {

// <temp>/bin/KestroneCfg with <temp>/bin/Resources a copy of the installed language folders;
// <temp>/config is this test's XDG_CONFIG_HOME.
class ProgramFolder {
public:
    ProgramFolder();
    std::string ExecutablePath() const { return m_temp.File("bin/KestroneCfg"); }
    std::string ResourcesPath() const { return m_temp.File("bin/Resources"); }
    std::string ConfigPath() const { return m_temp.File("config"); }
    std::string SettingsFile() const { return ConfigPath() + "/NORVA/Kestrone V3/KestroneCfg.ini"; }
    // Replaces a language's String.ini (folder "EN", ...).
    void WriteStringFile(const char* folder, const std::string& content) const;
    // Removes (or, with asDirectory, replaces by an empty folder) one file of a language.
    void RemoveFile(const char* folder, const char* file, bool asDirectory = false) const;

private:
    testsupport::TempFolder m_temp;
};

// Records what the program asks of the desktop and answers as the test says.
struct FakeDesktop {
    HostFirewallResult firewall;                        // what the firewall probe answers
    std::map<QString, platform::WindowHandle> windows;  // other programs' windows by title
    bool openSucceeds = true;
    bool raiseAcknowledged = false;
    bool windowsByTitle = true;  // false: as on Wayland, no window can be looked up by its title
    QString launchToken;         // the activation token the launcher gave this start

    std::vector<QUrl> opened;
    std::vector<platform::WindowHandle> activated;
    QStringList raiseRequests;
    QStringList handedTokens;            // the tokens handed on with the raise requests
    QStringList usedTokens;              // the tokens this copy's window activation was given
    std::atomic<int> firewallProbes{0};  // the probe runs on a worker

    ShellServices Services();
};

class ShellTest : public ::testing::Test {
protected:
    ShellTest();
    ~ShellTest() override;

    // InitInstance; with a main window, waits until it has been shown and its first refresh ran.
    bool Start();
    // Where the window may search: an empty network namespace (the lab's tests say otherwise).
    virtual bool NetworkIsSafe() const;
    CMainFrame& Frame() const { return *m_app->MainFrame(); }
    CNetConfigApp& App() const { return *m_app; }
    // Ends the program as a user would: closes the window, then ExitInstance.
    void Stop();
    // Opens a menu bar popup of the main window by clicking its title, as a user does.
    QMenu* ClickMenuTitle(int key);
    // Clicks the path tree's entry of `path` (PATH_*), as a user does, and lets the list update
    // that the click posts run.
    void ClickPath(int path);

    ProgramFolder m_program;
    FakeDesktop m_desktop;
    std::unique_ptr<CNetConfigApp> m_app;
};

// "String Table" entry of the English file, for expected texts.
// Drags the main window's splitter bar by dx pixels with the mouse.
void DragSplitter(CUtilSplitterWidth* splitter, int dx);

QString English(int id);
QString EnglishDlg(const char* section, int id);

}  // namespace kestrone::testing
