// The main window as the layers below it see it, registered in one place: as the window link
// of the store it shows, for the store and the searches that fill it (its string table, its
// search timeout, the posting of WM_UPDATE_DEVICE_LIST). The frame registers before its
// first search and unregisters only after its searches are deleted, so no worker ever calls
// into a frame that is going. (The serial port names are no part of it: the frame gives them
// from its table to each call that names a port.)
//
// Thread contract: Register, Unregister, SetSearchTimeout and the table's replacement run on
// the user-interface thread. GetString and GetSearchTimeout are called from search workers
// too: the table is read under a shared lock that the frame takes exclusively while it loads
// a new language (TableWriteLock), and the timeout is atomic.
#pragma once

#include <atomic>
#include <mutex>
#include <shared_mutex>

#include "model/MainWindowLink.h"

class CPrinterList;
class CStringTable;
class QObject;

class CMainWindowRegistration final : public IMainWindowLink {
public:
    // `table` is the frame's; `frame` receives the posted list updates (CUpdateDeviceListEvent)
    // on the user-interface thread; `store` is the store the frame shows.
    CMainWindowRegistration(const CStringTable& table, QObject* frame, CPrinterList& store);
    ~CMainWindowRegistration() override;
    CMainWindowRegistration(const CMainWindowRegistration&) = delete;
    CMainWindowRegistration& operator=(const CMainWindowRegistration&) = delete;

    void Register();
    void Unregister();
    bool IsRegistered() const { return m_bRegistered; }

    void SetSearchTimeout(int seconds) { m_nSearchTimeout.store(seconds, std::memory_order_relaxed); }

    // Held while the frame replaces its table's content.
    std::unique_lock<std::shared_mutex> TableWriteLock() { return std::unique_lock(m_tableLock); }

    QString GetString(int id) const override;
    int GetSearchTimeout() const override { return m_nSearchTimeout.load(std::memory_order_relaxed); }
    // Posts the update unless one for the same path is still waiting to be handled: that one
    // reads the store when it runs, so it shows this device too.
    void PostUpdateDeviceList(int pathType) override;
    // Called by the frame as it starts handling an update of `pathType`, before it reads the store.
    void UpdateHandled(int pathType);

private:
    const CStringTable& m_table;
    mutable std::shared_mutex m_tableLock;
    QObject* m_frame;
    CPrinterList& m_store;
    std::atomic<int> m_nSearchTimeout{6};
    std::atomic<bool> m_bUpdatePending[4] = {};  // by path
    bool m_bRegistered = false;
};
