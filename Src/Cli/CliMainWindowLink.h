// The command line's stand-in for the main window while the search engine runs: it gives
// the engine the search timeout and the string table's texts, and collects the device-list
// refreshes the engine posts. Registered for its lifetime.
//
// Thread contract: read by the search workers; everything it holds is fixed at
// construction except the atomic count of refreshes.
#pragma once

#include <atomic>
#include <functional>

#include <QString>

#include "MainWindowLink.h"

namespace cli {

class CliMainWindowLink : public IMainWindowLink {
public:
    using Strings = std::function<QString(int id)>;
    CliMainWindowLink(int timeoutSeconds, Strings strings);
    ~CliMainWindowLink() override;
    CliMainWindowLink(const CliMainWindowLink&) = delete;
    CliMainWindowLink& operator=(const CliMainWindowLink&) = delete;

    QString GetString(int id) const override { return m_strings ? m_strings(id) : QString(); }
    int GetSearchTimeout() const override { return m_timeoutSeconds; }
    void PostUpdateDeviceList(int pathType) override;

    // WM_UPDATE_DEVICE_LIST posts received so far.
    int Refreshes() const { return m_refreshes.load(); }

private:
    const int m_timeoutSeconds;
    const Strings m_strings;
    std::atomic<int> m_refreshes{0};
    IMainWindowLink* m_previous;
};

}  // namespace cli
