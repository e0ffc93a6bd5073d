#include "FollowUpPool.h"

#include <sys/resource.h>

#include <algorithm>
#include <system_error>

#include "SearchFunc.h"

namespace {

// Follow-ups in flight per search. Measured in the lab (README, discovery benchmark): with
// this many, boards that let their queries time out never hold up the others in numbers a
// real network has, and a healthy network is stored at the pace of a client that has
// every board's exchanges in flight at once.
constexpr size_t kFollowUpsInFlight = 32;
// The searches of a full search list: the limited broadcast and 20 directed broadcasts.
constexpr size_t kMostSearches = 21;
// Descriptors each follow-up thread keeps: its CSearchFunc's two sockets.
constexpr size_t kSocketsPerFollowUp = 2;
// Descriptors left for everything else of the program.
constexpr rlim_t kOtherDescriptors = 64;

}  // namespace

size_t CFollowUpPool::DefaultBound()
{
    rlimit files{};
    if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY)
        return kFollowUpsInFlight;
    const rlim_t spare = files.rlim_cur > kOtherDescriptors ? files.rlim_cur - kOtherDescriptors : 0;
    return std::clamp<size_t>(size_t(spare / (kMostSearches * kSocketsPerFollowUp)), 1, kFollowUpsInFlight);
}

CFollowUpPool::CFollowUpPool(CSearchPrnPos* owner, size_t bound) : m_pOwner(owner), m_bound(std::max<size_t>(bound, 1))
{
}

CFollowUpPool::~CFollowUpPool()
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_ending = true;
        m_waiting.clear();
    }
    m_queued.notify_all();
    for (std::thread& t : m_threads)
        t.join();
}

void CFollowUpPool::Process(const SEARCH_REPLY& reply)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_waiting.push_back(reply);
        // Idle threads that have not yet woken for the answers queued before are spoken
        // for: a thread is started unless an idle one is left for this answer too.
        if (m_waiting.size() <= m_idle || m_threads.size() >= m_bound) {
            m_queued.notify_one();
            return;
        }
    }
    try {
        m_threads.emplace_back([this] { ThreadMain(); });
        return;
    } catch (const std::system_error&) {
    }
    if (!m_threads.empty())
        return;  // the running threads take it in turn
    std::unique_lock<std::mutex> hold(m_lock);
    if (m_waiting.empty())
        return;
    const SEARCH_REPLY inHand = m_waiting.front();
    m_waiting.pop_front();
    hold.unlock();
    CSearchFunc(m_pOwner).ProcessReply(inHand);
}

void CFollowUpPool::WaitIdle()
{
    std::unique_lock<std::mutex> hold(m_lock);
    m_done.wait(hold, [this] { return m_waiting.empty() && m_busy == 0; });
}

void CFollowUpPool::ThreadMain()
{
    CSearchFunc func(m_pOwner);
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
        ++m_idle;
        m_queued.wait(hold, [this] { return m_ending || !m_waiting.empty(); });
        --m_idle;
        if (m_ending)
            return;
        const SEARCH_REPLY reply = m_waiting.front();
        m_waiting.pop_front();
        ++m_busy;
        hold.unlock();
        func.ProcessReply(reply);
        hold.lock();
        --m_busy;
        m_done.notify_all();
    }
}
