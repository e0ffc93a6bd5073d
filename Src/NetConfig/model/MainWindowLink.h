// The window that shows a store, as the store and the searches filling it see it: its string
// table, its search timeout and the posting of WM_UPDATE_DEVICE_LIST.
//
// The store's owner gives the store its link (CPrinterList::SetWindowLink): the main frame
// when its window exists, the command line's runs a link of their own. With none, texts are
// empty, the timeout is the default and nothing is posted.
//
// Thread contract: the link is read by the search workers and the store on any thread. The
// owner sets and takes it back on its own thread while no search fills the store (the main
// frame takes it back only after its searches have been deleted and every worker has
// ended), so a worker never calls into a link that is being destroyed.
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
