#include "model/MainWindowLink.h"

#include <atomic>

namespace {
std::atomic<IMainWindowLink*> g_link{nullptr};
}  // namespace

IMainWindowLink* SetMainWindowLink(IMainWindowLink* link)
{
    return g_link.exchange(link, std::memory_order_acq_rel);
}

IMainWindowLink* MainWindowLink()
{
    return g_link.load(std::memory_order_acquire);
}

QString MainWindowString(int id)
{
    // Loaded once, so the null check and the call use the same pointer.
    IMainWindowLink* link = MainWindowLink();
    return link ? link->GetString(id) : QString();
}
