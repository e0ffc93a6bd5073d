// The main window as the engine and the store see it: its string table, its search
// timeout and the posting of WM_UPDATE_DEVICE_LIST.
//
// The main frame registers itself when its window exists and unregisters before it goes
// away; with no main window (the command-line front end, most tests) nothing is registered,
// and texts are empty, the timeout is the default and nothing is posted.
//
// Thread contract: the registration is read by the search workers and the store on any
// thread. SetMainWindowLink is called on the user-interface thread only, and the main frame
// unregisters only after its searches have been deleted (every worker has ended), so a
// worker never calls into a link that is being destroyed.
#pragma once

#include <QString>

// Window message telling the main frame to rebuild its device list; wParam is a path type.
constexpr unsigned WM_UPDATE_DEVICE_LIST = 0x8064;  // WM_APP + 100

class IMainWindowLink {
public:
    virtual ~IMainWindowLink() = default;

    // Entry `id` of the main window's "String Table"; empty when the table does not exist
    // or lacks the entry. Called from worker threads: implementations only read.
    virtual QString GetString(int id) const = 0;

    // The user's search timeout in seconds. Called from worker threads.
    virtual int GetSearchTimeout() const = 0;

    // Posts WM_UPDATE_DEVICE_LIST with wParam = pathType to the main window and returns at
    // once. Called from worker threads; the refresh itself runs on the user-interface thread.
    virtual void PostUpdateDeviceList(int pathType) = 0;
};

// Registers the main window (not owned); null unregisters. Returns the previous link.
IMainWindowLink* SetMainWindowLink(IMainWindowLink* link);

// The registered main window, or null when there is none.
IMainWindowLink* MainWindowLink();

// "String Table" entry `id` through the main window; empty when there is no main window.
QString MainWindowString(int id);
