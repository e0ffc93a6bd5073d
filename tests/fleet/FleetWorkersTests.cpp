// The job slots of a run over many devices in one process: at most --jobs devices hold one,
// a device that waits for its restart lends its slot so that the next device begins, and it
// takes a slot back before any device not yet begun.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Cli/CliFleetWorkers.h"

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

}  // namespace

TEST(FleetWorkers, ALentSlotLetsTheNextDeviceBeginAndComesBackFirst)
{
    Journal journal;
    std::vector<std::string> notBegun;
    std::vector<size_t> ended;
    cli::RunFleetDevices(
        3, 1,
        [&](size_t i, cli::FleetSlot& slot) {
            const std::string name = std::to_string(i);
            journal.Note("begin " + name, 1);
            if (i == 0) {
                // Its restart wait: the slot goes to device 1 meanwhile.
                journal.Note("lend 0", -1);
                slot.Lend();
                journal.WaitFor("begin 1");
                journal.Note("reclaim 0", 0);
                slot.Reclaim();
                journal.Note("back 0", 1);
            }
            if (i == 1) {
                // Ends once device 0 waits for a slot again, which it then gets before device 2.
                journal.WaitFor("reclaim 0");
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            journal.Note("end " + name, -1);
        },
        [&](size_t i) { ended.push_back(i); }, [&](size_t i, const std::string& why) { notBegun.push_back(why); },
        [] { return 0; });
    const std::vector<std::string> expected = {"begin 0", "lend 0", "begin 1", "reclaim 0", "end 1",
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
        [&](size_t i, cli::FleetSlot&) {
            std::lock_guard<std::mutex> lock(mutex);
            begun.push_back(i);
            stop = 2;  // SIGINT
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
