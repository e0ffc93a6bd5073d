// discovery-bench-reference [--threads K] N LIVE WAIT_S TIMEOUT_S DESTINATION...: the same
// work as the search engine with every board's follow-ups in flight at once. It sends the discovery
// query to each destination from a socket of its own, and for every board that answers
// makes exactly the engine's exchanges for an interface board (the reachability check,
// then up to two tries of the short board status, unicast or as "P" by broadcast with the
// MAC filter, then the long form for a reachable board), each waiting at most TIMEOUT_S,
// with the engine's acceptance checks. The follow-ups share one socket; its receive
// buffer and the discovery sockets' are sized as the engine sizes them.
//
// With --threads K (1 to 64) the follow-ups run on K threads, each with its own socket and
// poll loop: the main thread takes the discovery answers and hands each new board to the
// next thread in turn; the single-threaded default does all on the main thread.
//
// It stops when N boards are done, or after WAIT_S seconds, and prints the figures of
// BenchBoards.h; LIVE of the N answer their follow-ups. Exit 0 when all N were stored.
//
// It broadcasts: run it only inside the network lab.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sys/eventfd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "BenchBoards.h"
#include "LabOnly.h"
#include "discovery/SearchFunc.h"
#include "discovery/SearchReply.h"
#include "platform/BroadcastReceive.h"
#include "protocol/NcfFrame.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint16_t kNvcpPort = 3289;
constexpr uint32_t kNic = 0, kIfbInfo = 0x03000000, kIfbStatus = 0x03000001;
constexpr int kTries = 2;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int OpenSocket()
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int on = 1;
    if (fd < 0 || setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        perror("discovery-bench-reference: socket");
        exit(1);
    }
    SizeForBroadcastAnswers(fd);
    EnableDropCounter(fd);
    return fd;
}

void Send(int fd, const uint8_t* data, size_t length, uint32_t to)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(kNvcpPort);
    address.sin_addr.s_addr = to;
    sendto(fd, data, length, 0, reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

// What every follow-up thread adds to: boards done and stored, and the moments the last
// live board and the last board were done.
struct Progress {
    Progress(size_t wanted, size_t live, Clock::time_point start) : wanted(wanted), live(live), start(start) {}
    const size_t wanted, live;
    const Clock::time_point start;
    std::atomic<size_t> done{0}, stored{0}, storedLive{0};
    // Written by the thread that got there, read once the threads have ended.
    double liveMs = -1, allMs = -1;
    rusage atLive{};
    const int finished = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);  // readable once all are done

    void Stored(bool isLive)
    {
        ++stored;
        if (isLive && ++storedLive == live) {
            liveMs = MsSince(start);
            getrusage(RUSAGE_SELF, &atLive);
        }
    }
    void Done()
    {
        if (++done == wanted) {
            allMs = MsSince(start);
            const uint64_t one = 1;
            (void)!write(finished, &one, sizeof one);
        }
    }
};

// One board and the exchange it has in flight.
struct Board {
    enum Step { kCheck, kShort, kLong, kDone };
    SEARCH_REPLY answer;
    Step step = kCheck;
    int tries = 0;
    bool reachable = false;
    bool stored = false;
    uint8_t request[14 + 134] = {};
    size_t length = 14;
    Clock::time_point deadline;
};

class Reference {
public:
    Reference(int timeoutMs, int follow, Progress& progress)
        : m_timeout(std::chrono::milliseconds(timeoutMs)), m_follow(follow), m_progress(progress)
    {}

    void Answered(const SEARCH_REPLY& answer)
    {
        const std::string mac(reinterpret_cast<const char*>(answer.abMACAddress), 6);
        if (m_byMac.count(mac))
            return;  // found through the other destination as well; the engine stores it once
        m_boards.push_back(Board{});
        Board& b = m_boards.back();
        b.answer = answer;
        m_byMac[mac] = m_boards.size() - 1;
        m_byAddress.emplace(answer.dwFrom, m_boards.size() - 1);
        Ask(b, kNic, false);
    }

    // A datagram on the follow-up socket: the reply of the board whose exchange it answers.
    void Received(const uint8_t* d, size_t n, uint32_t from)
    {
        if (n < 14 || std::memcmp(d, ncf::kMagic, ncf::kMagicLength) != 0)
            return;
        auto take = [&](Board& b) {
            if (b.step == Board::kDone || !Answers(b, d, n))
                return false;
            Replied(b, d, n, from);
            return true;
        };
        if (n >= 20) {
            const auto at = m_byMac.find(std::string(reinterpret_cast<const char*>(d + 14), 6));
            if (at != m_byMac.end() && m_boards[at->second].request[5] == 'P' && take(m_boards[at->second]))
                return;
        }
        const auto [first, last] = m_byAddress.equal_range(from);
        for (auto i = first; i != last; ++i)
            if (m_boards[i->second].request[5] == 'Q' && take(m_boards[i->second]))
                return;
    }

    // Ends every exchange past its deadline; returns the milliseconds to the next one.
    int Expire()
    {
        const Clock::time_point now = Clock::now();
        Clock::time_point next = now + std::chrono::hours(1);
        for (Board& b : m_boards) {
            if (b.step != Board::kDone && b.deadline <= now)
                Failed(b);
            if (b.step != Board::kDone)
                next = std::min(next, b.deadline);
        }
        return int(std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count()) + 1;
    }

private:
    void Ask(Board& b, uint32_t function, bool mac)
    {
        const bool broadcast = b.step != Board::kCheck && !b.reachable;
        std::memset(b.request, 0, sizeof b.request);
        ncf::ByteWriter w(b.request, sizeof b.request);
        w.Bytes(0, ncf::kMagic, ncf::kMagicLength);
        w.U8(5, broadcast ? 'P' : 'Q');
        w.Be32(6, function);
        w.Be16(12, mac ? 134 : 0);
        if (mac)
            w.Bytes(14, b.answer.abMACAddress, 6);
        b.length = mac ? 14 + 134 : 14;
        b.deadline = Clock::now() + m_timeout;
        Send(m_follow, b.request, b.length, broadcast ? b.answer.dwTarget : b.answer.dwFrom);
    }

    // The engine's acceptance of a reply to the request in flight.
    static bool Answers(const Board& b, const uint8_t* d, size_t n)
    {
        const ncf::ByteReader r(d, n);
        if (d[5] != uint8_t(ncf::ReplyType(char(b.request[5]))) || std::memcmp(d + 6, b.request + 6, 4) != 0)
            return false;
        if (r.Be32(6) == kIfbInfo && r.Be16(10) > 0xFF00)
            return false;
        return b.request[5] != 'P' || (r.Holds(14, 6) && std::memcmp(d + 14, b.answer.abMACAddress, 6) == 0);
    }

    void Replied(Board& b, const uint8_t* d, size_t n, uint32_t from)
    {
        const ncf::ByteReader r(d, n);
        const uint16_t result = r.Be16(10);
        if (b.step == Board::kCheck) {
            b.reachable = from == b.answer.dwFrom && (result == 0 || result == 0xE000) && r.Holds(54, 6) &&
                          std::memcmp(d + 54, b.answer.abMACAddress, 6) == 0;
            Next(b);
        } else if (result == 0 && from == b.answer.dwFrom) {
            Store(b);
        } else {
            Failed(b);
        }
    }

    void Failed(Board& b)
    {
        if (b.step == Board::kCheck)
            Next(b);
        else if (++b.tries < kTries)
            Ask(b, b.step == Board::kShort ? kIfbStatus : kIfbInfo, b.step == Board::kLong);
        else if (b.step == Board::kShort)
            Long(b);
        else
            Finish(b);
    }

    // After the check: the board's kind decides what is asked, as ProcessReply does.
    void Next(Board& b)
    {
        const SEARCH_REPLY& a = b.answer;
        if (CSearchFunc::DetermineInfoKind(a) != INFO_KIND_IFB) {
            Finish(b);  // the benchmark simulates interface boards only
            return;
        }
        b.tries = 0;
        if (a.wResult == 0xE000 && a.bSoftwareLevel >= 0x34) {
            b.step = Board::kShort;
            Ask(b, kIfbStatus, false);
        } else {
            Long(b);
        }
    }

    void Long(Board& b)
    {
        b.step = Board::kLong;
        b.tries = 0;
        if (!b.reachable)
            Store(b);  // the blank status, without a query
        else
            Ask(b, kIfbInfo, true);
    }

    void Store(Board& b)
    {
        b.stored = true;
        m_progress.Stored(IsLiveBoard(b.answer.abMACAddress));
        Finish(b);
    }

    void Finish(Board& b)
    {
        b.step = Board::kDone;
        m_progress.Done();
    }

    const Clock::duration m_timeout;
    const int m_follow;
    Progress& m_progress;
    std::vector<Board> m_boards;
    std::map<std::string, size_t> m_byMac;
    std::multimap<uint32_t, size_t> m_byAddress;
};

// Takes the datagrams waiting on the follow-up socket `fd`.
void ReceiveReplies(int fd, Reference& reference)
{
    uint8_t d[1024];
    uint32_t drops = 0;
    sockaddr_in from{};
    for (ssize_t n; (n = ReceiveDatagram(fd, d, sizeof d, &from, drops)) >= 0;)
        reference.Received(d, size_t(n), from.sin_addr.s_addr);
}

// A follow-up thread of the threaded mode: its own socket, boards and poll loop; the main
// thread hands it new boards through its inbox.
class Shard {
public:
    Shard(int timeoutMs, Progress& progress, const std::atomic<bool>& ending)
        : m_follow(OpenSocket()), m_reference(timeoutMs, m_follow, progress), m_ending(ending),
          m_thread([this] { Run(); })
    {}
    ~Shard() { m_thread.join(); }

    void Hand(const std::vector<SEARCH_REPLY>& answers)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_inbox.insert(m_inbox.end(), answers.begin(), answers.end());
        const uint64_t one = 1;
        (void)!write(m_wake, &one, sizeof one);
    }
    // Drops on its socket; called once the thread has ended.
    uint64_t Dropped() const { return DropsSoFar(m_follow, 0); }
    void Wake() const
    {
        const uint64_t one = 1;
        (void)!write(m_wake, &one, sizeof one);
    }

private:
    void Run()
    {
        pollfd watched[2] = {{m_follow, POLLIN, 0}, {m_wake, POLLIN, 0}};
        std::vector<SEARCH_REPLY> taken;
        while (!m_ending.load()) {
            if (poll(watched, 2, std::max(m_reference.Expire(), 0)) <= 0)
                continue;
            if (watched[1].revents & POLLIN) {
                uint64_t count;
                (void)!read(m_wake, &count, sizeof count);
                {
                    std::lock_guard<std::mutex> hold(m_lock);
                    taken.swap(m_inbox);
                }
                for (const SEARCH_REPLY& answer : taken)
                    m_reference.Answered(answer);
                taken.clear();
            }
            if (watched[0].revents & POLLIN)
                ReceiveReplies(m_follow, m_reference);
        }
    }

    const int m_follow;
    const int m_wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    Reference m_reference;
    const std::atomic<bool>& m_ending;
    std::mutex m_lock;
    std::vector<SEARCH_REPLY> m_inbox;  // guarded by m_lock
    std::thread m_thread;
};

}  // namespace

int main(int argc, char** argv)
{
    int threads = 0;  // 0: all on the main thread
    if (argc > 2 && std::string(argv[1]) == "--threads") {
        threads = atoi(argv[2]);
        argc -= 2;
        argv += 2;
    }
    if (argc < 6 || threads < 0 || threads > 64) {
        fprintf(stderr, "usage: discovery-bench-reference [--threads K] N LIVE WAIT_S TIMEOUT_S DESTINATION...\n");
        return 2;
    }
    if (!InsideLabNamespace(argv[0]))
        return 2;
    const size_t wanted = size_t(atoi(argv[1])), live = size_t(atoi(argv[2]));
    const int waitMs = atoi(argv[3]) * 1000, timeoutMs = atoi(argv[4]) * 1000;

    const Clock::time_point start = Clock::now();
    Progress progress(wanted, live, start);
    std::atomic<bool> ending{false};
    const int follow = threads == 0 ? OpenSocket() : -1;
    std::unique_ptr<Reference> alone;
    std::vector<std::unique_ptr<Shard>> shards;
    if (threads == 0)
        alone = std::make_unique<Reference>(timeoutMs, follow, progress);
    for (int i = 0; i < threads; ++i)
        shards.push_back(std::make_unique<Shard>(timeoutMs, progress, ending));

    std::vector<pollfd> sockets;
    std::vector<uint32_t> targets;
    const uint8_t discovery[14] = {'N', 'O', 'R', 'V', 'A', 'P'};
    for (int i = 5; i < argc; ++i) {
        const int fd = OpenSocket();
        targets.push_back(inet_addr(argv[i]));
        Send(fd, discovery, sizeof discovery, targets.back());
        sockets.push_back({fd, POLLIN, 0});
    }
    const size_t answerSockets = sockets.size();
    sockets.push_back({threads == 0 ? follow : progress.finished, POLLIN, 0});

    // The threaded mode hands each board found once to the next thread in turn.
    std::set<std::string> seen;
    size_t next = 0;
    std::vector<std::vector<SEARCH_REPLY>> batches(shards.size());
    uint8_t d[1024];
    while (MsSince(start) < waitMs && progress.done.load() < wanted) {
        const int untilEnd = int(waitMs - MsSince(start)) + 1;
        const int wait = alone ? std::min(alone->Expire(), untilEnd) : untilEnd;
        if (progress.done.load() >= wanted)
            break;
        if (poll(sockets.data(), sockets.size(), std::max(wait, 0)) <= 0)
            continue;
        for (size_t s = 0; s < answerSockets; ++s) {
            if (!(sockets[s].revents & POLLIN))
                continue;
            uint32_t drops = 0;
            sockaddr_in from{};
            for (ssize_t n; (n = ReceiveDatagram(sockets[s].fd, d, sizeof d, &from, drops)) >= 0;) {
                if (!IsDiscoveryAnswer(d, size_t(n)))
                    continue;
                const SEARCH_REPLY answer = MakeSearchReply(d, size_t(n), from.sin_addr.s_addr, targets[s]);
                if (alone) {
                    alone->Answered(answer);
                } else if (seen.insert(std::string(reinterpret_cast<const char*>(answer.abMACAddress), 6)).second) {
                    batches[next].push_back(answer);
                    next = (next + 1) % batches.size();
                }
            }
        }
        for (size_t i = 0; i < batches.size(); ++i)
            if (!batches[i].empty()) {
                shards[i]->Hand(batches[i]);
                batches[i].clear();
            }
        if (alone && (sockets.back().revents & POLLIN))
            ReceiveReplies(follow, *alone);
    }
    ending.store(true);
    uint64_t dropped = 0;
    for (const auto& shard : shards)
        shard->Wake();
    for (auto& shard : shards) {
        const uint64_t shardDropped = shard->Dropped();
        shard.reset();
        dropped += shardDropped;
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    for (const pollfd& s : sockets)
        if (s.fd != progress.finished)
            dropped += DropsSoFar(s.fd, 0);
    const double liveMs = progress.liveMs, allMs = progress.done.load() >= wanted ? progress.allMs : -1;
    const double waitWall = allMs > liveMs && liveMs >= 0 ? (allMs - liveMs) / 1000 : 0;
    PrintFigures(progress.stored.load(), liveMs, allMs, usage,
                 waitWall > 0 ? (CpuSeconds(usage) - CpuSeconds(progress.atLive)) / waitWall : 0, dropped);
    return progress.stored.load() >= wanted ? 0 : 1;
}
