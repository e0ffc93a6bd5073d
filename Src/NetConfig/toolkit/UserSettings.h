// The user's choices that survive from one run to the next: the interface language, the IP
// search list, the reply timeout, the searched paths and the serial search's line settings.
// The main frame owns one object, reads it while it is created and saves it once at exit:
//   LoadLanguageSetting(); <load the string file>; LoadSettings(<its serial port names>);
//   ... the commands change the members ...
//   SaveSettings();   // from the frame's destructor, after the network library is shut down
//
// The file is a profile file in the user's configuration folder (GetSettingsFilePath). Every
// value is read with the profile layer's integer and text readers: a missing key gives the
// default below, a value that is not a number reads as 0, and the key's rule then applies.
// Malformed values never stop anything; they fall back to the defaults and bounds.
//
// Thread contract: the user-interface thread only (members and file alike).
#pragma once

#include <QList>

#include <cstddef>
#include <string>

#include "ports/ComPortNaming.h"
#include "ports/PortTypes.h"
#include "toolkit/SearchAddress.h"
#include "toolkit/UserSettingsPath.h"

class CUserSettingsFile;

class CUserSettings {
public:
    // Bits of the search path sets: 1 << path type.
    static constexpr int kPathWiredLan = 0x1;
    static constexpr int kPathWirelessLan = 0x2;
    static constexpr int kPathUsb = 0x4;
    static constexpr int kPathSerial = 0x8;
    static constexpr int kDefaultSearchPaths = kPathWiredLan | kPathWirelessLan | kPathUsb;

    static constexpr int kMinTimeout = 6;    // seconds
    static constexpr int kMaxTimeout = 120;  // seconds
    static constexpr int kMinComPort = 1;
    static constexpr int kMaxComPort = 256;
    static constexpr int kLanguageEnglish = 2;

    // Text values are read into buffers of these sizes; longer values arrive cut short.
    static constexpr std::size_t kTextCapacity = 260;
    static constexpr std::size_t kLangCapacity = 256;

    // `startupLanguage` (1-11) is the language chosen at start-up from the user's locale, the
    // default of "Lang". `executablePath` is the running program's full path; empty means the
    // one /proc/self/exe names. Its base name names the settings file, and the file falls back
    // to the program's own folder.
    explicit CUserSettings(int startupLanguage = kLanguageEnglish, std::string executablePath = {});

    // The settings file: $XDG_CONFIG_HOME (default ~/.config) + "/NORVA/Kestrone V3/" + the
    // executable's base name + ".ini", creating the folders on the way. When that place cannot
    // be had (no home, a folder that cannot be made, a path longer than 259 characters), the
    // executable's own path with its extension replaced by ".ini". False when neither can be
    // formed (FindSettingsFilePath in UserSettingsPath.h).
    bool GetSettingsFilePath(std::string& path) const;
    // The same place, or, when there is none, the places tried (the settings then live in
    // memory for this run only, and the main window says so once).
    SettingsFileLocation LocateSettingsFile() const;

    // Sets m_nLanguage from "View"/"Lang"; an empty or missing value keeps the start-up
    // language. Without a usable path nothing changes.
    void LoadLanguageSetting();

    // Reads every other key with its rule, checks the serial port through the ports layer
    // with the serial port names of the window's string table, and hands the timeout to the
    // protocol library. Without a usable path the members stay as they are and no port
    // check runs.
    void LoadSettings(const ports::ComPortNames& comNames);

    // Writes every key in a fixed order into the file, keeping whatever else it holds. The
    // whole file is written to a temporary file and renamed, so a failed or interrupted save
    // leaves the old file as it was. False when nothing was written: no usable path, a file
    // that exists but cannot be read (too large, unreadable), or a failed write.
    bool SaveSettings() const;

    // The language code stored for a language index ("0409" for any index outside 1-11), and
    // the index that a stored code selects (English for anything not in the table).
    static const char* LanguageCode(int languageIndex);
    static int LanguageFromCode(const std::string& code);

    int m_nLanguage;                           // 1-11
    bool m_bListSearch = false;                // the search also visits the subnets of m_addressList
    QList<SEARCH_ADDRESS> m_addressList;       // at most kMaxSearchAddresses, in file order
    int m_nTimeout = kMinTimeout;              // reply timeout in seconds, kMinTimeout-kMaxTimeout
    int m_nSearchPaths = kDefaultSearchPaths;  // bit set of the searched paths
    int m_nUnavailablePaths = 0;               // paths this computer cannot offer; never stored
    COM_SETTINGS m_comSettings{1, 0, 0, 0};    // port 1-256, baud 0-5, parity 0-2, flow 0-2
    // The main window's normal size and the width of its left pane when it last closed, in
    // pixels; 0 when not known (a file from before these keys, or a value below 1). The
    // window bounds them by its minimum size and the screen.
    int m_nWindowWidth = 0;
    int m_nWindowHeight = 0;
    int m_nSplitterPosition = 0;

private:
    void ReadAddressList(const CUserSettingsFile& file);
    void CheckComPort(const ports::ComPortNames& comNames);

    const int m_nStartupLanguage;
    std::string m_executablePath;
};
