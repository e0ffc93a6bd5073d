// The program's application object: checks the installation, picks the start-up language
// from the user's locale, keeps the program to a single instance beside its two sibling
// tools, and creates and shows the main window. It keeps the paths of the current
// language's string file and manual, which follow the language of the main window.
//
// Thread contract: user-interface thread only. A QApplication must exist.
#pragma once

#include <QString>

#include <array>
#include <memory>
#include <string>

#include "app/ShellServices.h"
#include "platform/InstanceLock.h"
#include "platform/InstanceLockWatch.h"
#include "toolkit/StringTable.h"

class CMainFrame;
class CInstanceChannel;

class CNetConfigApp {
public:
    // The message of a missing or unusable installation, the only text built into the program.
    static constexpr char kInstallationMessage[] =
        "Could not find files needed to start.\nPlease install application again.";
    // The sibling tools that may not run beside this program, by their instance lock names.
    static constexpr const char* kSiblingLockNames[] = {"Toleko", "Brevan"};
    // Longest path the program forms (the system's PATH_MAX); longer paths count as failures.
    static constexpr int kMaxPath = 4096;

    // executablePath: the running program's full path; empty means the one /proc/self/exe
    // names. Its folder is the program folder and its base name names the instance lock and
    // the settings file.
    explicit CNetConfigApp(std::string executablePath = {},
                           kestrone::ShellServices services = kestrone::ShellServices::System());
    ~CNetConfigApp();
    CNetConfigApp(const CNetConfigApp&) = delete;
    CNetConfigApp& operator=(const CNetConfigApp&) = delete;

    // The start-up; false ends the program (ExitInstance must still run).
    bool InitInstance();
    // Destroys the main window if it still exists (it saves the settings), then gives back the
    // instance locks. Returns the exit code 0.
    int ExitInstance();

    // True when the file `file` in `folder` of the Resources folder (without a folder: in the
    // Resources folder itself) exists and is not a directory. False when there is no
    // Resources folder or the path exceeds kMaxPath.
    bool ProgramFileExists(const QString& file, const QString& folder = {}) const;

    // Chooses the start-up language from the locale and loads the application string table.
    bool SelectStartupLanguage();

    // True when another copy of this program, or a sibling tool, runs. The locks taken on the
    // way are held until ExitInstance.
    bool CheckRunningInstance();

    // The "String.ini" of the language (1-11) and, as a side effect, the manual path of the
    // same folder. Empty when there is no Resources folder or the path is too long.
    QString GetLanguageFilePaths(int languageIndex);

    void CloseInstanceMutexes();

    // Where windows cannot be looked up by title: true when a sibling tool tried to take its
    // lock (which this program holds) since the last call. Always false on X11, where the
    // main window's watch finds the conflicting program's window instead.
    bool SiblingTriedToStart();

    const QString& ProgramFolder() const { return m_strProgramFolder; }
    const QString& ResourcesFolder() const { return m_strResourcesFolder; }
    const QString& StringFilePath() const { return m_strStringFilePath; }
    const QString& ManualPath() const { return m_strManualPath; }
    int LanguageIndex() const { return m_nLanguage; }
    const CStringTable& AppStringTable() const { return m_stringTable; }
    const std::string& ExecutablePath() const { return m_executablePath; }
    // The executable's base name without extension ("KestroneCfg").
    QString ProgramName() const;
    kestrone::ShellServices& Services() { return m_services; }
    CMainFrame* MainFrame() const { return m_pMainFrame.get(); }

    // The application object of this process (the last constructed), or null.
    static CNetConfigApp* Instance();

private:
    bool CheckInstallation() const;
    void ActivateRunningInstance();
    void AskFirstCopyToRaise();
    bool CreateMainFrame();

    std::string m_executablePath;
    kestrone::ShellServices m_services;
    platform::InstanceLock m_instanceLock;
    std::array<platform::InstanceLock, 2> m_siblingLocks;
    platform::InstanceLockWatch m_siblingWatch;
    QString m_strProgramFolder;
    QString m_strResourcesFolder;
    QString m_strStringFilePath;
    QString m_strManualPath;
    CStringTable m_stringTable;
    int m_nLanguage = 2;
    std::unique_ptr<CInstanceChannel> m_pInstanceChannel;
    std::unique_ptr<CMainFrame> m_pMainFrame;
};
