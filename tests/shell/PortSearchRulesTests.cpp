// The port examination's rules against simulated devices behind a fixture USB listing and
// COM links: a device counts as settled after five equal address readings in a row, the
// first compared with 0, and is given up 10 s after the first reading; while a USB port is
// examined the library waits 15 s with 1 retry, on the serial port 3 s with 2 retries.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "HeldClock.h"
#include "PortSimulators.h"
#include "PortsLayerAtTree.h"
#include "ScriptedReadingsDevice.h"
#include "discovery/PortSearch.h"
#include "model/PrinterList.h"
#include "ports/CPHFunc.h"
#include "ports/CPortSupport.h"
#include "protocol/NCFLib.h"

using kestrone::testing::PortDeviceConfig;
using kestrone::testing::PortSimulators;
using testsupport::HeldClock;
using testsupport::ScriptedReadingsDevice;

namespace {

class PortSearchRules : public ::testing::Test {
protected:
    void TearDown() override
    {
        NCFSetMaxTimeout(0);
        NCFSetMaxRetry(0);
    }
    void SearchUsb()
    {
        CPortSearch search(store, current, &g_phFunc);
        search.SearchUsbPorts(search.ListUsbPorts());
    }

    CPrinterList store;                     // the searches of the test fill it
    std::unique_ptr<CPortSupport> current;  // the frame's current port
};

}  // namespace

TEST_F(PortSearchRules, FiveEqualReadingsInARowSettleADeviceTheFirstComparedWithZero)
{
    constexpr uint64_t kReadingMs = 100;  // on the clock, per reading
    struct Row {
        const char* why;
        std::function<uint32_t(int)> address;
        bool added;
        int readings;
    };
    const Row rows[] = {
        {"no address yet: the first reading equals 0 already", [](int) { return 0u; }, true, 5},
        {"a fixed address: the first reading differs from 0", [](int) { return 0x0A000007u; }, true, 6},
        {"an address that changes twice, then holds",
         [](int n) { return n <= 2 ? 0x0A000100u + uint32_t(n) : 0x0A000007u; }, true, 8},
        {"runs of five equal readings never settle: given up 10 s after the first",
         [](int n) { return 0x0A000100u + uint32_t((n - 1) / 5); }, false, 100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        store.RemoveAll(0xF);
        HeldClock clock;
        PortSimulators ports;
        auto device = std::make_unique<ScriptedReadingsDevice>(PortDeviceConfig("10.0.0.7", 0x01), row.address,
                                                               [&](int) { clock.Advance(kReadingMs); });
        ScriptedReadingsDevice* scripted = device.get();
        ASSERT_TRUE(ports.ServeUsb(std::move(device)));
        SearchUsb();
        EXPECT_EQ(scripted->Readings(), row.readings);
        EXPECT_EQ(store.GetPrinterCount(PATH_USB), row.added ? 1 : 0);
    }
}

TEST_F(PortSearchRules, EachPortKindIsReadWithItsOwnWaitAndRetries)
{
    struct Row {
        const char* why;
        bool usb;
        int wait;
        int retries;
        int path;
    };
    const Row rows[] = {
        {"a USB port: 15 s and 1 retry", true, 15, 1, PATH_USB},
        {"the serial port: 3 s and 2 retries", false, 3, 2, PATH_SERIAL},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        store.RemoveAll(0xF);
        NCFSetMaxTimeout(4);  // the user's timeout, put back afterwards
        NCFSetMaxRetry(3);
        // The search waits in its read while the device answers, so what the device sees in
        // force is the wait of that read.
        std::mutex lock;
        std::vector<std::pair<int, int>> seen;
        PortSimulators ports;
        auto device = std::make_unique<ScriptedReadingsDevice>(
            PortDeviceConfig("10.0.0.8", 0x02), [](int) { return 0x0A000008u; },
            [&](int) {
                std::lock_guard hold(lock);
                seen.emplace_back(NCFGetMaxTimeout(), NCFGetMaxRetry());
            });
        if (row.usb) {
            ASSERT_TRUE(ports.ServeUsb(std::move(device)));
            SearchUsb();
        } else {
            ASSERT_TRUE(ports.ServeSerial(3, std::move(device)));
            const testsupport::PortsLayerAtTree portsLayer(ports.Tree());
            // Named as the window names COM ports.
            CPortSearch(store, current, &g_phFunc)
                .SearchSerialPort(COM_SETTINGS{3, 5, 0, 0}, testsupport::EnglishComNames());
        }
        EXPECT_EQ(store.GetPrinterCount(row.path), 1);
        std::lock_guard hold(lock);
        ASSERT_FALSE(seen.empty());
        for (const auto& [wait, retries] : seen) {
            EXPECT_EQ(wait, row.wait);
            EXPECT_EQ(retries, row.retries);
        }
        EXPECT_EQ(NCFGetMaxTimeout(), 4);
        EXPECT_EQ(NCFGetMaxRetry(), 3);
    }
}
