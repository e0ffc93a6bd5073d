// Several search workers add devices while the user-interface thread reads, marks and
// empties the store. Run under ThreadSanitizer (label tsan), where any unguarded access
// fails the run; without it, the checks still catch torn copies and lost or doubled records.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "FakeMainWindowLink.h"
#include "PrinterRecords.h"

namespace {

constexpr int kWorkers = 4;
constexpr int kDevices = 600;  // every worker adds every device, in its own order

// Every field of a device's record follows from its number, so a copy that mixes two
// records, or a record half written, shows.
STPRINTER_INFO Device(int n)
{
    STPRINTER_INFO rec;
    const uint8_t mac[6] = {0x02, 0x00, 0x5E, uint8_t(n >> 16), uint8_t(n >> 8), uint8_t(n)};
    memcpy(rec.NicInfo.abMACAddress, mac, 6);
    rec.NicInfo.dwIPAddress = 0x0A000000u | uint32_t(n % 97);  // many devices share an address
    snprintf(rec.NicInfo.szModelName, sizeof rec.NicInfo.szModelName, "model-%d", n);
    rec.nInfoKind = INFO_KIND_IFB;
    strcpy(rec.IfbStatus.szInterfaceName, n % 3 ? "Board-B" : "other");
    rec.strPortName = QString("port-%1").arg(n);
    rec.wFlags = PIF_REACHABLE | (n % 5 ? 0 : PIF_NO_EXT_INFO);
    return rec;
}

int PathOf(int n) { return n % 2; }

int NumberOf(const STPRINTER_INFO& rec)
{
    const uint8_t* m = rec.NicInfo.abMACAddress;
    return (m[3] << 16) | (m[4] << 8) | m[5];
}

// The fields the store never changes must be those of the device the MAC names.
bool Consistent(const STPRINTER_INFO& rec)
{
    const STPRINTER_INFO expect = Device(NumberOf(rec));
    return rec.NicInfo.dwIPAddress == expect.NicInfo.dwIPAddress &&
           strcmp(rec.NicInfo.szModelName, expect.NicInfo.szModelName) == 0 && rec.strPortName == expect.strPortName &&
           ((rec.wFlags & PIF_NAME_MATCH_B) != 0) == (NumberOf(rec) % 3 != 0);
}

struct Outcome {
    std::atomic<int> copies{0};
    std::atomic<int> torn{0};
};

// The user-interface side: reads copies, marks, moves the shown path and, when asked,
// empties the network paths, until the workers are done.
void ReadUntil(CPrinterList& store, const std::atomic<bool>& done, bool empty, Outcome& out)
{
    for (unsigned round = 0; !done; ++round) {
        store.m_nSelPathType = int(round % 2);
        for (int path : {0, 1}) {
            const int count = store.GetPrinterCount(path);
            for (int i = 0; i < count; i += 7) {
                STPRINTER_INFO copy;
                copy.nInfoKind = -1;  // stays when the index vanished meanwhile
                store.GetPrinter(i, path, &copy);
                if (copy.nInfoKind == -1)
                    continue;
                ++out.copies;
                if (!Consistent(copy))
                    ++out.torn;
                (void)CPrinterList::GetStatusText(copy, store.WindowString(STR_NO_STATUS));
            }
            if (count > 0)
                store.MarkPrinter(count - 1, path);
        }
        if (empty && round % 16 == 15)
            store.RemoveAll(3);
    }
}

void RunRound(CPrinterList& store, bool empty, Outcome& out)
{
    std::atomic<bool> done{false};
    std::thread reader([&] { ReadUntil(store, done, empty, out); });
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&store, w] {
            for (int k = 0; k < kDevices; ++k) {
                const int n = (k * 7 + w * kDevices / kWorkers) % kDevices;
                // A worker reads the shown path to decide whether to notify the window.
                if (store.m_nSelPathType <= 1)
                    store.WindowLink()->PostUpdateDeviceList(store.m_nSelPathType);
                store.AddPrinter(Device(n), PathOf(n));
            }
        });
    for (auto& t : workers)
        t.join();
    done = true;
    reader.join();
}

TEST(PrinterListStress, WorkersAddWhileTheUserInterfaceReadsAndEmpties)
{
    FakeMainWindowLink window{{{STR_IFB_NAME_B, "board-b"}}};
    CPrinterList store;
    store.SetWindowLink(&window);
    Outcome out;

    RunRound(store, true, out);

    // A second round without emptying must end with each device exactly once.
    store.RemoveAll(15);
    RunRound(store, false, out);
    std::set<int> seen[2];
    for (int path : {0, 1}) {
        for (int i = 0; i < store.GetPrinterCount(path); ++i) {
            STPRINTER_INFO rec;
            store.GetPrinter(i, path, &rec);
            EXPECT_TRUE(Consistent(rec)) << "path " << path << " index " << i;
            EXPECT_EQ(PathOf(NumberOf(rec)), path);
            EXPECT_TRUE(seen[path].insert(NumberOf(rec)).second) << "device " << NumberOf(rec) << " twice";
        }
    }
    EXPECT_EQ(seen[0].size() + seen[1].size(), size_t(kDevices));
    EXPECT_EQ(out.torn, 0) << "of " << out.copies << " copies";
    EXPECT_GT(window.posts(), 0);
}

}  // namespace
