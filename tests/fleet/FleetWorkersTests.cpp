// The workers of a run over many devices in one process: at most --jobs devices in active
// exchange, a device that waits holds none (the next device begins meanwhile) and goes on,
// once its time has come, before any device not yet begun; a stop ends only the waits it may.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Cli/CliFleetWorkers.h"
#include "platform/Clock.h"

namespace {

// What the devices did, in order, and how many held a slot at once.
class Journal {
public:
    void Note(const std::string& event, int holding)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_events.push_back(event);
        m_holding += holding;
        m_most = std::max(m_most, m_holding);
        m_changed.notify_all();
    }
    void WaitFor(const std::string& event)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return std::find(m_events.begin(), m_events.end(), event) != m_events.end(); });
    }
    std::vector<std::string> events() const { return m_events; }
    int most() const { return m_most; }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_events;
    int m_holding = 0, m_most = 0;
};

// A device that begins to wait, 20 ms from now where it may be stopped early.
std::optional<cli::FleetWait> WaitBriefly() { return cli::FleetWait{kestrone::Clock().NowMs() + 20, true}; }

}  // namespace

TEST(FleetWorkers, AWaitingDeviceLetsTheNextBeginAndGoesOnBeforeTheOneAfter)
{
    Journal journal;
    std::vector<std::string> notBegun;
    std::vector<size_t> ended;
    std::vector<bool> waited(3, false);
    cli::RunFleetDevices(
        3, 1,
        [&](size_t i) -> std::optional<cli::FleetWait> {
            const std::string name = std::to_string(i);
            if (i == 0 && !waited[0]) {
                // Its restart wait: the worker goes to device 1 meanwhile.
                waited[0] = true;
                journal.Note("begin 0", 1);
                journal.Note("wait 0", -1);
                return WaitBriefly();
            }
            journal.Note((i == 0 ? "back " : "begin ") + name, 1);
            if (i == 1)  // ends after device 0's wait is over, which then goes on before device 2
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            journal.Note("end " + name, -1);
            return std::nullopt;
        },
        [&](size_t i) { ended.push_back(i); }, [&](size_t i, const std::string& why) { notBegun.push_back(why); },
        [] { return 0; });
    const std::vector<std::string> expected = {"begin 0", "wait 0", "begin 1", "end 1",
                                               "back 0",  "end 0",  "begin 2", "end 2"};
    EXPECT_EQ(journal.events(), expected);
    EXPECT_EQ(journal.most(), 1) << "one job: one device in active exchange at a time";
    EXPECT_EQ(ended.size(), 3u);
    EXPECT_TRUE(notBegun.empty());
}

TEST(FleetWorkers, AStopBeginsNoFurtherDevice)
{
    std::mutex mutex;
    int stop = 0;
    std::vector<std::string> notBegun;
    std::vector<size_t> begun;
    cli::RunFleetDevices(
        4, 2,
        [&](size_t i) -> std::optional<cli::FleetWait> {
            std::lock_guard<std::mutex> lock(mutex);
            begun.push_back(i);
            stop = 2;  // SIGINT
            return std::nullopt;
        },
        [](size_t) {}, [&](size_t, const std::string& why) { notBegun.push_back(why); },
        [&] {
            std::lock_guard<std::mutex> lock(mutex);
            return stop;
        });
    EXPECT_LE(begun.size(), 2u) << "the devices begun before the stop was seen";
    EXPECT_EQ(begun.size() + notBegun.size(), 4u);
    for (const std::string& why : notBegun)
        EXPECT_EQ(why, "not started: the run was stopped");
}

// Device 0 waits a minute for the next look (a stop ends that), device 1 the library's pause
// (a stop does not): once the stop came, device 0 goes on at once, device 1 at its time.
TEST(FleetWorkers, AStopEndsTheWaitsItMayEndAndNoOther)
{
    kestrone::IClock& clock = kestrone::Clock();
    std::atomic<int> stop{0};
    std::mutex mutex;
    std::vector<uint64_t> resumed(2, 0), due(2, 0);
    const uint64_t start = clock.NowMs();
    cli::RunFleetDevices(
        2, 2,
        [&](size_t i) -> std::optional<cli::FleetWait> {
            std::lock_guard<std::mutex> lock(mutex);
            if (due[i]) {
                resumed[i] = clock.NowMs();
                return std::nullopt;
            }
            due[i] = clock.NowMs() + (i == 0 ? 60000 : 400);
            if (due[0] && due[1])
                stop = 15;  // SIGTERM, once both wait
            return cli::FleetWait{due[i], i == 0};
        },
        [](size_t) {}, [](size_t, const std::string&) {}, [&] { return stop.load(); });
    EXPECT_LT(resumed[0] - start, 5000u) << "the look's wait ends on the stop";
    EXPECT_GE(resumed[1], due[1]) << "the library's pause is waited out";
}
