// The rules of finding a device again after a write: on the network it counts as reachable
// only when the board that answers at its new address has its MAC; over a port the four
// tries end once 12 s have passed since the first.
#include <gtest/gtest.h>

#include <cstring>

#include "HeldClock.h"
#include "PortSimulators.h"
#include "ScriptedReadingsDevice.h"
#include "TransmitFixture.h"
#include "transmit/TransmitSequence.h"

using namespace testsupport;
using namespace transmittest;

namespace {

using TransmitConfirm = TransmitFixture;

}  // namespace

TEST_F(TransmitConfirm, OnlyTheDevicesOwnMacAtItsNewAddressMakesItReachable)
{
    // The device answers its MAC where it was found and names its new address; there either
    // it answers itself, or another board does (an address handed out twice).
    struct Row {
        const char* why;
        bool anotherBoardThere;
        bool reachable;
    };
    const Row rows[] = {
        {"the device itself answers at its new address", false, true},
        {"another board answers at the device's new address", true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const std::string newAddress = TestAddress(1);
        sim::DeviceConfig device = Device(0);
        device.name = "device";
        device.address = newAddress;
        device.settings.board.printerModel = "QX-200";
        std::vector<sim::DeviceConfig> devices;
        if (row.anotherBoardThere) {
            // Still at its old address, it answers from the new one, as a board that has
            // just taken it would.
            device.address = TestAddress(0);
            device.replyFrom = newAddress;
            sim::DeviceConfig other = Device(2);
            other.name = "other";
            other.address = newAddress;
            other.settings.board.printerModel = "QX-260";
            devices.push_back(other);
        }
        devices.push_back(device);
        ASSERT_NO_FATAL_FAILURE(StartDevices(devices));
        // Found by the search without the extended block, its board status from the search.
        STPRINTER_INFO record = NetworkRecord(device, ToNetwork(device.address));
        record.NicInfo.dwIPAddress = ToNetwork(TestAddress(0));  // where it was before the write
        record.wFlags |= PIF_NO_EXT_INFO;
        std::strcpy(record.IfbStatus.szPrinterModel, "QX-200");
        SelectRecord(record, PATH_WIRED_LAN);

        CTransmitSequence t;
        ASSERT_EQ(Confirm(t), NCF_OK);
        const STPRINTER_INFO stored = Selected();
        EXPECT_EQ(stored.NicInfo.dwIPAddress, ToNetwork(newAddress));
        EXPECT_EQ(bool(stored.wFlags & PIF_REACHABLE), row.reachable);
        EXPECT_STREQ(stored.IfbStatus.szPrinterModel, row.reachable ? "QX-200" : "")
            << "the board status is read only from the device itself";
        if (row.anotherBoardThere) {
            EXPECT_EQ(Count("other", kNicInfo), 1u) << "asked at the new address";
            EXPECT_EQ(Count("other", kBoardStatus), 0u);
        }
        server().Stop();
    }
}

TEST_F(TransmitConfirm, PortTriesStopOnceMoreThanTwelveSecondsHavePassed)
{
    // Every TCP/IP reading takes this long on the clock, so each try's stability check ends
    // after its first reading and a try lasts that long: three tries reach 12 s or pass it.
    struct Row {
        const char* why;
        uint64_t readingMs;
        int tries;
    };
    const Row rows[] = {
        {"three tries of 4000 ms end at 12 s exactly: the fourth runs", 4000, 4},
        {"three tries of 4001 ms end past 12 s: no fourth", 4001, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        HeldClock held;
        kestrone::testing::PortSimulators ports;
        const sim::DeviceConfig config = kestrone::testing::PortDeviceConfig("10.0.0.7", 0x01);
        auto device = std::make_unique<ScriptedReadingsDevice>(
            config, [](int) { return 0x0A000007u; }, [&](int) { held.Advance(row.readingMs); });
        ScriptedReadingsDevice* scripted = device.get();
        ASSERT_TRUE(ports.ServeUsb(std::move(device)));
        STPRINTER_INFO record;
        std::memcpy(record.NicInfo.abMACAddress, config.mac, 6);
        record.nInfoKind = INFO_KIND_IFB;
        record.strPortName = "USB0";
        SelectRecord(record, PATH_USB);

        CTransmitSequence t;
        t.m_strPortName = "USB0";
        EXPECT_EQ(Confirm(t), TRANSMIT_NOT_FOUND_AGAIN);
        EXPECT_EQ(scripted->Readings(), row.tries);
        EXPECT_TRUE(Selected().wFlags & PIF_MARKED);
    }
}
