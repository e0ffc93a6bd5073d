// A user's world for the settings tests: a configuration folder of the test's own
// (XDG_CONFIG_HOME), a program path inside it, and a ports layer that sees only the COM ports
// the test makes (links to pseudo-terminals in a fixture tree, never this machine's nodes).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FixtureTree.h"
#include "PtyPeer.h"
#include "ports/ComPortNaming.h"
#include "ports/PortRoots.h"
#include "protocol/NCFLib.h"
#include "toolkit/UserSettings.h"

namespace testsupport {

class SettingsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        NCFSetTraceSink(nullptr, nullptr);
        const char* old = std::getenv("XDG_CONFIG_HOME");
        m_oldConfigHome = old ? std::optional<std::string>(old) : std::nullopt;
        configHome = tree.path() + "/config";
        setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
        executable = tree.path() + "/bin/KestroneCfg";
        settingsFile = configHome + "/NORVA/Kestrone V3/KestroneCfg.ini";
        ports::SetDosDeviceFolder(tree.Folder("dosdevices"));
        ports::SetDeviceRoot(tree.Folder("dev"));
        ports::SetSysfsRoot(tree.Folder("sys"));
    }
    void TearDown() override
    {
        ports::SetDosDeviceFolder("");
        ports::SetDeviceRoot("");
        ports::SetSysfsRoot("");
        if (m_oldConfigHome)
            setenv("XDG_CONFIG_HOME", m_oldConfigHome->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

    // COM port n exists: its name links to a pseudo-terminal of the test's own.
    void MakeComPort(int n)
    {
        m_ports.push_back(std::make_unique<PtyPeer>());
        tree.Link("dosdevices/com" + std::to_string(n), m_ports.back()->path());
    }

    void WriteSettings(const std::string& text) const
    {
        tree.WriteFile("config/NORVA/Kestrone V3/KestroneCfg.ini", text);
    }
    std::string ReadSettings() const { return TempFolder::Read(settingsFile); }

    // Settings as the main frame reads them at start: language, then everything else.
    CUserSettings Loaded(int startupLanguage = CUserSettings::kLanguageEnglish) const
    {
        CUserSettings settings(startupLanguage, executable);
        settings.LoadLanguageSetting();
        settings.LoadSettings(comNames);
        return settings;
    }

    FixtureTree tree;
    std::string configHome, executable, settingsFile;
    // The COM name of the window's table; the alias entry is missing.
    ports::ComPortNames comNames{"COM%d", std::nullopt};

private:
    std::vector<std::unique_ptr<PtyPeer>> m_ports;
    std::optional<std::string> m_oldConfigHome;
};

}  // namespace testsupport
