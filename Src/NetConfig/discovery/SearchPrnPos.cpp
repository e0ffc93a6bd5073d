#include "discovery/SearchPrnPos.h"

#include <algorithm>
#include <cstring>

#include "platform/BroadcastReceive.h"

#include "discovery/SearchFunc.h"
#include "protocol/NcfFrame.h"

CSearchPrnPos::CSearchPrnPos(CPrinterList& store) : m_store(store) {}

CSearchPrnPos::~CSearchPrnPos()
{
    StopWorker();
    {
        std::lock_guard<std::mutex> hold(m_repliesLock);
        m_replies.clear();
    }
    CloseSearchSocket();
}

bool CSearchPrnPos::StartSearch(uint32_t target)
{
    {
        std::lock_guard<std::mutex> hold(m_repliesLock);
        m_replies.clear();
    }
    if (!StartWorker())
        return false;
    if (!Create())
        return false;
    if (!SetBroadcast(true)) {
        Close();
        return false;
    }
    // Every board of the destination answers at once: the kernel must hold their answers
    // until this thread reads them, and count what it could not hold.
    m_receiveBufferBytes = std::max(0, SizeForBroadcastAnswers(Descriptor()));
    EnableDropCounter(Descriptor());
    m_searchDrops = 0;
    // The discovery query: "P", function code 0, no data.
    uint8_t request[14] = {};
    std::memcpy(request, ncf::kMagic, ncf::kMagicLength);
    request[5] = 'P';
    if (SendTo(request, sizeof request, target, NVCP_UDP_PORT) != int(sizeof request)) {
        Close();
        return false;
    }
    m_dwTarget = target;
    return true;
}

void CSearchPrnPos::OnReceive(int) { TakeWaiting(kDatagramsPerNotification); }

size_t CSearchPrnPos::TakeWaiting(size_t most)
{
    // A burst of answers costs a few notifications, not one each; the bound keeps a flood
    // of datagrams from holding this thread: the notification comes again while any wait.
    uint32_t from = 0;
    uint16_t port = 0;
    size_t taken = 0;
    for (int received; taken < most && (received = ReceiveFrom(m_abReceive, sizeof m_abReceive, from, port)) >= 0;
         ++taken)
        TakeAnswer(size_t(received), from);
    return taken;
}

void CSearchPrnPos::CloseSearchSocket()
{
    if (IsOpen())
        m_searchDrops = DropsSoFar(Descriptor(), std::max(m_searchDrops, DropCounter()));
    Close();
}

uint64_t CSearchPrnPos::DroppedDatagrams() const
{
    const uint32_t search = IsOpen() ? DropsSoFar(Descriptor(), std::max(m_searchDrops, DropCounter())) : m_searchDrops;
    return search + m_followUpDrops.load(std::memory_order_relaxed);
}

size_t CSearchPrnPos::AnswersTaken()
{
    std::lock_guard<std::mutex> hold(m_repliesLock);
    return m_replies.size();
}

void CSearchPrnPos::TakeAnswer(size_t length, uint32_t from)
{
    if (length < 14 || std::memcmp(m_abReceive, ncf::kMagic, ncf::kMagicLength) != 0)
        return;
    m_wLastResult = ncf::ByteReader(m_abReceive, length).Be16(10);
    if (!IsDiscoveryAnswer(m_abReceive, length))
        return;
    const SEARCH_REPLY reply = MakeSearchReply(m_abReceive, length, from, m_dwTarget);

    if (!m_workers.empty()) {
        size_t position;
        {
            std::lock_guard<std::mutex> hold(m_repliesLock);
            m_replies.push_back(reply);
            position = m_replies.size() - 1;
        }
        m_messages[position % m_workers.size()].Post(WM_SEARCH_REPLY, position);
    } else {
        CSearchFunc(m_store, this).ProcessReply(reply);
    }
}
