// The program's main window: banner, tool bar, the splitter with the path tree and the device
// list, and a status bar of three panes (prompts, the shown path, the search state). It owns
// the string table of the current language and the user settings, builds its menu from the
// string file, dispatches the commands, switches the language without restarting anything,
// watches for a conflicting program (timer 1) and for a search that finds nothing (timer 2).
//
// Life: construct, Create() (false: the window could not be made), ShowNormal(); closing the
// window stops the timers and deletes the searches; the destructor saves the settings and
// only then takes the window's registration back from the layers below.
//
// Thread contract: user-interface thread only. Search workers reach it solely through its
// registration (MainWindowRegistration.h), which posts list updates to this thread. The port
// worker of a search uses m_pPortSearch and with it m_pCurrentPort alone while it runs; this
// thread touches them again only after joining it.
#pragma once

#include <QIcon>
#include <QList>
#include <QMainWindow>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

#include "app/MainWindowRegistration.h"
#include "app/NetConfigDoc.h"
#include "model/NCFFunc.h"
#include "platform/X11Windows.h"
#include "toolkit/StringTable.h"
#include "toolkit/UserSettings.h"

class CBanner;
class CBusyInputBlock;
class CLeftView;
class CMyToolBar;
class CNetConfigApp;
class CNetConfigView;
class CPortSearch;
class CPortSupport;
class CSearchPrnPos;
class CUtilSplitterWidth;
class QLabel;
template <typename T>
class QFutureWatcher;
namespace kestrone {
struct HostFirewallResult;
}

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    static constexpr int kNormalWidth = 640;
    static constexpr int kNormalHeight = 480;
    static constexpr int kConflictTimerMs = 2000;
    static constexpr int kStatusPaneCount = 3;
    static constexpr int kPathPaneWidth = 100;
    static constexpr int kSearchPaneWidth = 130;
    static constexpr int kMaxPromptLength = 254;
    static constexpr int kMaxHeaderLength = 127;

    // The dialogs the commands open. Each gets the frame's values and gives them back on OK
    // (returns true); an empty hook counts as Cancel. The timeout, search path, IP search and
    // serial search dialogs land with the dialogs; until then their hooks are empty.
    struct DialogHooks {
        std::function<bool(QWidget* parent, int& timeout)> timeout;
        std::function<bool(QWidget* parent, int& searchPaths, int unavailablePaths)> searchPaths;
        // Edits the list in place; `changed` tells whether it differs afterwards.
        std::function<bool(QWidget* parent, QList<SEARCH_ADDRESS>& list, bool& listSearch, bool& changed)> ipSearch;
        std::function<bool(QWidget* parent, COM_SETTINGS& com)> serialSearch;
        // The settings sheet of the device at this store index of the shown path.
        std::function<void(QWidget* parent, int storeIndex)> settingsSheet;
    };

    explicit CMainFrame(CNetConfigApp& app, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Builds the window (shape, settings, bars, views, menu); false when a part that the
    // window needs could not be made.
    bool Create();
    // Shows the window in its normal state at its normal size, centred on the screen.
    void ShowNormal();

    const CStringTable& GetStringTable() const { return m_stringTable; }
    int LanguageIndex() const { return m_settings.m_nLanguage; }
    CUserSettings& Settings() { return m_settings; }
    DialogHooks& Dialogs() { return m_dialogs; }

    // Commands, by id (menu, tool bar, accelerators).
    void OnCommand(int id);
    bool IsCommandEnabled(int id) const;
    // Greys or enables every menu item and tool-bar button by its rule.
    void UpdateCommandUI();

    // The status-bar prompt of an id; the idle prompt is that of the tool-bar button under the
    // mouse when there is one.
    QString GetMessageString(int id) const;
    // Shows the prompt of `id` in status pane 0.
    void SetMessageString(int id);

    // Switches to another language (1-11): the table, the menu, the tree, the headers, the
    // tool bar and the status texts follow; the list and the searches stay.
    void SwitchLanguage(int languageIndex);
    void ApplyLanguage();
    void RebuildMenu();
    void RebuildPathTree();
    void SetColumnHeaders();
    // Column widths from the list's client width W: 30 %, 25 %, 16 %, the rest less a
    // vertical scroll bar.
    void SetColumnWidths(int clientWidth);
    void ResetStatusTexts();

    // Brings the list in step with the store for a path (WM_UPDATE_DEVICE_LIST): cells are
    // rewritten only when their text changed; when the store holds more devices than the
    // list has rows, the list is rebuilt in store order (its selection is lost). The first
    // row then has the focus and is not selected.
    void RefreshList(int path);
    // ID_REFRESH: a new search.
    void OnRefresh();
    // Empties the store and the list, starts the network searches, examines the USB ports
    // and the serial port of the search path set, then shows the list of the shown path.
    // The ports are examined on a worker while the window paints but takes no commands
    // (IsExaminingPorts); the list is shown once every port has been examined.
    void RunSearch();
    // Restarts the network searches toward every broadcast destination.
    void StartNetworkSearch();
    // True while the ports of a search are being examined.
    bool IsExaminingPorts() const { return m_portWorker.joinable(); }

    // The broadcast destinations of a network search: 255.255.255.255, then (with the list
    // search on) the directed broadcast of each subnet of the list; a repeated address is
    // left out. Network byte order.
    static std::vector<uint32_t> BuildSearchDestinations(const QList<SEARCH_ADDRESS>& list, bool listSearch);

    // How the list refreshes went since the window was made (for the benchmark).
    struct RefreshFigures {
        int nRuns = 0;
        int64_t nLongestNs = 0;
    };
    const RefreshFigures& RefreshListFigures() const { return m_refreshFigures; }

    // The window's size for the texts of the language in use: the path tree without a
    // scroll bar, every list column wide enough for its header and its widest cell at the
    // columns' shares, the idle prompt and the tool-bar buttons' prompts whole in status
    // pane 0, the menu bar and the tool bar; at least the minimum size, at most the screen's
    // available size.
    QSize SizeForTexts() const;

    // Shows this window in front, restored, with its open dialog on top (a second copy asked).
    // An activation token the second copy handed on lets the compositor give this window the
    // focus (xdg-activation on Wayland).
    void ActivateFromOtherCopy(const QString& activationToken = {});

    // The parts, for the views and the tests.
    CLeftView* LeftView() const { return m_pLeftView; }
    CNetConfigView* ListView() const { return m_pListView; }
    CMyToolBar* ToolBar() const { return m_pToolBar; }
    CBanner* Banner() const { return m_pBanner; }
    CUtilSplitterWidth* Splitter() const { return m_pSplitter; }
    QLabel* StatusPane(int pane) const;
    const QList<QIcon>& ImageList() const { return m_imageList; }
    // The menu item of a command, or null.
    QAction* MenuCommand(int id) const;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    bool OnCreate();
    bool OnCreateClient();
    void CreateStatusBar();
    void CreateAccelerators();
    void BuildImageList();
    void LoadStringTable();
    void LoadLanguageSetting() { m_settings.LoadLanguageSetting(); }
    void LoadSettings();
    void SaveSettings() { m_settings.SaveSettings(); }
    void CheckFirewall();
    // Without a place for the settings file, says once (after the window shows) that the
    // settings last only for this run, and where the file was looked for.
    void ReportUnsavableSettings();
    // Status panes 1 and 2: their normal widths, wider where a text they show needs it.
    void FitStatusPanes();
    int TreeWidthForTexts() const;
    int ListWidthForTexts() const;
    // At creation: the size and tree width of the last run, else those of SizeForTexts.
    void ApplyWindowShape();
    // After a language or search path change: grows (never shrinks) the window and the tree
    // pane to what the new texts need.
    void GrowForTexts();
    void ResizeKeepingColumnShares(const QSize& size, int leftWidth);
    void LayOutNow() const;
    // Into the settings, at close: the normal size and the tree pane's width.
    void RememberWindowShape();
    void OnFirewallChecked(const kestrone::HostFirewallResult& result);
    void DestroyWindow();
    void DeleteSearchSockets();
    void WatchConflictingProgram();
    // Timer 2, on kestrone::Clock(): a tick checks the deadline, and the timer fires once.
    void StartNoDeviceTimer(int periodMs);
    void StopNoDeviceTimer();
    void OnNoDeviceTimerTick();
    void OnNoDeviceTimer();
    // Runs `examine` on the port worker, the window busy meanwhile; `then` runs here after.
    void ExaminePorts(std::function<void(CPortSearch&)> examine, std::function<void()> then);
    void OnPortsExamined();
    // Stops a port examination that is still running and waits for its worker.
    void StopPortExamination();
    // The search path set holds wired or wireless LAN; the devices the store has there.
    bool SearchesNetwork() const;
    int CountNetworkDevices() const;
    void MoveFocusToPane(bool next);

    void OnDeviceConfiguration();
    void OnLaunchBrowser();
    void OnToolTimeout();
    void OnToolSearch();
    void OnSearchOptionsIP();
    void OnSearchOptionsCOM();
    void OnAppAbout();
    void OnHelpManual();

    CNetConfigApp& m_app;
    CUtilSplitterWidth* m_pSplitter = nullptr;
    QLabel* m_statusPanes[kStatusPaneCount] = {};
    CBanner* m_pBanner = nullptr;
    CMyToolBar* m_pToolBar = nullptr;
    CStringTable m_stringTable;
    QList<QIcon> m_imageList;
    CNCFFunc m_ncfFunc;
    CUserSettings m_settings;
    std::unique_ptr<CPortSupport> m_pCurrentPort;
    std::vector<std::unique_ptr<CSearchPrnPos>> m_searchSockets;
    bool m_bBarsCreated = false;
    std::mutex m_listLock;
    int m_nConflictTimer = 0;
    platform::WindowHandle m_hLastConflictWindow = 0;
    bool m_bDeviceFound = false;
    int m_nNoDeviceTimer = 0;  // the tick's Qt timer id while timer 2 runs
    uint64_t m_nNoDeviceDeadlineMs = 0;
    int m_nEmptyRefreshCount = 0;

    CNetConfigDoc m_document;
    CLeftView* m_pLeftView = nullptr;
    CNetConfigView* m_pListView = nullptr;
    // The port examination: the worker, its search (which uses m_pCurrentPort), what follows
    // it here, and the window's busy state. The worker touches only the search, the store and
    // the library; everything else stays on this thread.
    std::thread m_portWorker;
    std::unique_ptr<CPortSearch> m_pPortSearch;
    std::function<void()> m_afterPortExamination;
    std::unique_ptr<CBusyInputBlock> m_pBusyInputBlock;
    bool m_bCloseAfterExamination = false;
    RefreshFigures m_refreshFigures;
    DialogHooks m_dialogs;
    CMainWindowRegistration m_registration;
    std::unique_ptr<QFutureWatcher<kestrone::HostFirewallResult>> m_firewallCheck;
    bool m_bDestroyed = false;
};
