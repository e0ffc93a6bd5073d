// A run over many devices in this one process holds threads for the devices in active
// exchange only: 200 simulated boards that each restart after their write, waited for on the
// fixture's quick clock, never have more threads beside the test's own than --jobs workers.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "Cli/CliFleet.h"
#include "Cli/CliOptions.h"
#include "TempFolder.h"
#include "TransmitFixture.h"

namespace {

const char* const kPassword = "Fleet-threads-pw-4471";

size_t ThreadsNow()
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
        ++count;
    return count;
}

// The most threads this process had while it was watched (looked at every millisecond).
class ThreadWatch {
public:
    ThreadWatch()
        : m_thread([this] {
              while (!m_done) {
                  m_most = std::max(m_most.load(), ThreadsNow());
                  std::this_thread::sleep_for(std::chrono::milliseconds(1));
              }
          })
    {}
    ~ThreadWatch() { Stop(); }
    size_t Stop()
    {
        m_done = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_most;
    }

private:
    std::atomic<bool> m_done{false};
    std::atomic<size_t> m_most{0};
    std::thread m_thread;
};

class FleetThreads : public transmittest::TransmitFixture {};

}  // namespace

TEST_F(FleetThreads, ManyRestartingBoardsNeedNoMoreThreadsThanTheJobs)
{
    constexpr int kBoards = 200;
    constexpr size_t kJobs = 4;
    std::vector<sim::DeviceConfig> boards;
    // Found through their own addresses, as a search on loopback finds them.
    QJsonArray found;
    for (int i = 0; i < kBoards; ++i) {
        boards.push_back(testsupport::Device(i));
        boards.back().settings.password = kPassword;
        boards.back().settings.gateway = 0x0A000001;  // 10.0.0.1: --gateway 0.0.0.0 is a change
        boards.back().restartMs = 0;
        found.append(QJsonObject{{"address", QString::fromStdString(boards.back().address)},
                                 {"mac", QString::fromStdString(cli::MacDigits(boards.back().mac))},
                                 {"foundThrough", QString::fromStdString(boards.back().address)},
                                 {"reachable", true}});
    }
    StartDevices(boards);
    testsupport::TempFolder folder;
    const std::string discovered = folder.path() + "/found.json", map = folder.path() + "/passwords";
    std::ofstream(discovered) << QJsonDocument(found).toJson().toStdString();
    std::ofstream(map) << "*=" << kPassword << "\n";
    chmod(map.c_str(), 0600);
    cli::FleetCommandLine line;
    std::string error;
    ASSERT_TRUE(
        cli::ParseFleetCommandLine({"--from-discover", discovered, "--gateway", "0.0.0.0", "--password-map", map,
                                    "--jobs", std::to_string(kJobs), "--json", "--quiet", "--timeout", "2"},
                                   line, error))
        << error;

    // The library's pause after each write lasts a little real time: long enough for the
    // devices that wait to pile up, where each held a thread.
    clock.onLongSleep = [] { std::this_thread::sleep_for(std::chrono::milliseconds(20)); };
    ThreadWatch watch;
    const size_t before = ThreadsNow();  // the simulator's, the watch's and this one
    std::ostringstream out, err;
    EXPECT_EQ(cli::RunFleetSet(line, out, err), 0) << err.str() << out.str();
    EXPECT_LE(watch.Stop(), before + kJobs) << "the workers, whatever the number of boards";
    const QJsonArray results = QJsonDocument::fromJson(QByteArray::fromStdString(out.str())).array();
    ASSERT_EQ(results.size(), kBoards) << out.str();
    for (const QJsonValue& result : results)
        EXPECT_EQ(result.toObject().value("result").toString().toStdString(), "done") << out.str();
    for (size_t i = 0; i < size_t(kBoards); ++i)
        EXPECT_EQ(server().device(i).State().restarts, 1u) << "each board restarts after its write";
}
