// The command line's stand-in for the main window while the search engine runs (kestrone
// discover, and the search kestrone set --model-name makes before it writes): the engine
// takes the search timeout and the string table's texts from the main window and posts its
// device-list refreshes there. Registered for its lifetime. Writes never use it.
//
// Thread contract: read by the search workers; everything it holds is fixed at
// construction except the atomic count of refreshes.
#pragma once

#include <atomic>
#include <functional>

#include <QString>

#include "Cli/CliStrings.h"
#include "model/MainWindowLink.h"

namespace cli {

class CliMainWindowLink : public IMainWindowLink {
public:
    using Strings = StringLookup;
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
