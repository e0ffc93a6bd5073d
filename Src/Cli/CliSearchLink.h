// What the search engine asks of the window that shows its store, as the command line's
// runs answer it (kestrone discover, the exporter's rounds, the search kestrone set
// --model-name makes before it writes): the search timeout and the string table's texts.
// A device-list refresh does nothing, since the list is printed once the answers are in.
// A run gives it to the store its searches fill; nothing registers it anywhere else.
//
// Thread contract: read by the search workers; everything it holds is fixed at construction.
#pragma once

#include <QString>

#include "Cli/CliStrings.h"
#include "model/MainWindowLink.h"

namespace cli {

class CliSearchLink : public IMainWindowLink {
public:
    using Strings = StringLookup;
    CliSearchLink(int timeoutSeconds, Strings strings) : m_timeoutSeconds(timeoutSeconds), m_strings(std::move(strings))
    {}

    QString GetString(int id) const override { return m_strings ? m_strings(id) : QString(); }
    int GetSearchTimeout() const override { return m_timeoutSeconds; }
    void PostUpdateDeviceList(int) override {}

private:
    const int m_timeoutSeconds;
    const Strings m_strings;
};

}  // namespace cli
