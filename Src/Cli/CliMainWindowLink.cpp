#include "Cli/CliMainWindowLink.h"

namespace cli {

CliMainWindowLink::CliMainWindowLink(int timeoutSeconds, Strings strings)
    : m_timeoutSeconds(timeoutSeconds), m_strings(std::move(strings)), m_previous(SetMainWindowLink(this))
{
}

CliMainWindowLink::~CliMainWindowLink() { SetMainWindowLink(m_previous); }

// The device list is printed once the answers are in, so a refresh only counts.
void CliMainWindowLink::PostUpdateDeviceList(int) { ++m_refreshes; }

}  // namespace cli
