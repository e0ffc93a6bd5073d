// The restart wait that ends when the device is back with the new values: simulated devices
// answer the library in process on one fake clock, which the library's waits, the
// sequence's pauses and the devices' restarts all run on, so a 40 s budget costs no time.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <atomic>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>

#include "DeviceSim/SimDevice.h"
#include "ScriptedReadingsDevice.h"
#include "platform/Clock.h"
#include "protocol/NCFLib.h"
#include "protocol/NcfDatagramLink.h"
#include "transmit/TransmitSequence.h"

namespace {

constexpr const char* kPassword = "Look-pw-4410";
constexpr uint32_t kOld = 0x7F000A01;    // 127.0.10.1, host order
constexpr uint32_t kMoved = 0x7F000A02;  // 127.0.10.2

// One fake time for the sequence and the devices; sleeps pass at once.
class FakeTime final : public kestrone::IClock {
public:
    FakeTime() : m_previous(kestrone::SetClock(this)) {}
    ~FakeTime() override { kestrone::SetClock(m_previous); }
    uint64_t NowMs() override { return m_nowMs; }
    void SleepMs(uint32_t ms) override { m_nowMs += ms; }
    void Pass(uint64_t ms) { m_nowMs += ms; }

private:
    kestrone::IClock* m_previous;
    std::atomic<uint64_t> m_nowMs{1000};
};

// The devices answer the library through this link on the same time: a wait with nothing
// to read passes at once by its whole length.
class DevicesOnFakeTime final : public ncf::DatagramLink {
public:
    explicit DevicesOnFakeTime(FakeTime& time) : m_time(time) { ncf::SetDatagramLink(this); }
    ~DevicesOnFakeTime() override { ncf::SetDatagramLink(nullptr); }
    void Add(std::unique_ptr<sim::SimDevice> device)
    {
        device->SetClock([this] { return m_time.NowMs(); });
        m_devices.push_back(std::move(device));
    }
    sim::SimDevice& device() { return *m_devices.front(); }

    ssize_t SendTo(int, const uint8_t* data, size_t length, uint32_t address) override
    {
        for (auto& d : m_devices) {
            d->Tick();
            if (ntohl(address) != 0xFFFFFFFFu && ntohl(address) != d->RunningAddress())
                continue;
            for (sim::Outgoing& o : d->Handle(data, length))
                m_queue.push_back({std::move(o.datagram), htonl(d->RunningAddress())});
        }
        return ssize_t(length);
    }
    int WaitReadable(int, int waitMs) override
    {
        if (!m_queue.empty())
            return 1;
        m_time.Pass(uint64_t(std::max(0, waitMs)));
        return 0;
    }
    ssize_t ReceiveFrom(int, uint8_t* buffer, size_t capacity, uint32_t* source) override
    {
        auto [datagram, from] = std::move(m_queue.front());
        m_queue.pop_front();
        const size_t n = std::min(capacity, datagram.size());
        if (n)
            std::memcpy(buffer, datagram.data(), n);
        if (source)
            *source = from;
        return ssize_t(n);
    }
    int64_t NowMs() override { return int64_t(m_time.NowMs()); }

private:
    FakeTime& m_time;
    std::vector<std::unique_ptr<sim::SimDevice>> m_devices;
    std::deque<std::pair<sim::Bytes, uint32_t>> m_queue;
};

sim::DeviceConfig Board(int restartMs)
{
    sim::DeviceConfig c;
    c.name = "dev0";
    c.address = "127.0.10.1";
    c.settings.password = kPassword;
    c.settings.ipMethodCaps = 0x801F;
    c.restartMs = restartMs;
    return c;
}

// The run of a TCP/IP change to kMoved (or a factory default) on the one device, addressed
// by IP and found again by MAC through the limited broadcast.
struct RunEnd {
    int result = 0;
    uint64_t writtenAtMs = 0;  // when the library's write returned, fake time
    uint64_t endedAtMs = 0;
};

void Prepare(CTransmitSequence& t, const sim::DeviceConfig& c, int mask)
{
    t.m_nChangeMask = mask;
    t.m_dwAddress = htonl(kOld);
    t.m_strPassword = t.m_strNewPassword = kPassword;
    t.m_tcpip.wIPMethod = 0x8000;
    t.m_tcpip.dwIPAddress = htonl(kMoved);
    t.m_tcpip.dwSubnetMask = htonl(0xFFFFFF00);
    t.m_tcpip.wIPMethodCaps = 0x801F;
    t.m_target.nPathType = PATH_WIRED_LAN;
    std::memcpy(t.m_target.record.NicInfo.abMACAddress, c.mac, 6);
    t.m_target.record.NicInfo.dwIPAddress = htonl(kOld);
    t.m_target.record.NicInfo.dwReserved = 0xFFFFFFFFu;
    t.m_target.record.wFlags = PIF_REACHABLE;
    // As read before the write: the old address.
    t.m_target.bBeforeKnown = true;
    t.m_target.tcpipBefore = t.m_tcpip;
    t.m_target.tcpipBefore.dwIPAddress = htonl(kOld);
    t.BeginProgress();
}

class TransmitLookAgain : public ::testing::Test {
protected:
    void SetUp() override { NCFSetTraceSink(nullptr, nullptr); }
    void TearDown() override { NCFTraceToStdout(); }

    RunEnd RunOn(std::unique_ptr<sim::SimDevice> device, int mask, CTransmitSequence& t,
                 const std::function<void(CTransmitSequence&)>& adjust = {})
    {
        const sim::DeviceConfig config = device->config();
        DevicesOnFakeTime devices(time);
        devices.Add(std::move(device));
        Prepare(t, config, mask);
        if (adjust)
            adjust(t);
        RunEnd r;
        const uint64_t start = time.NowMs();
        r.result = t.RunTransmit();
        r.endedAtMs = time.NowMs() - start;
        return r;
    }
    FakeTime time;
};

}  // namespace

// A TCP/IP change: once the library's 5 s are over, the device is looked for at once and
// then about every half second; it is confirmed on the first answer that has its MAC and the
// new values, never before it restarted and never later than the 20 s wait would end.
TEST_F(TransmitLookAgain, ConfirmedAsSoonAsTheDeviceIsBackWithTheNewValues)
{
    struct Row {
        const char* why;
        int restartMs;
        uint64_t atLeastMs, atMostMs;
    } rows[] = {
        {"back within the library's 5 s: the first look confirms", 300, 5000, 5500},
        {"back after 8 s: confirmed within a look of its return", 8000, 8000, 9500},
        {"back after 15 s", 15000, 15000, 16500},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        CTransmitSequence t;
        const RunEnd r = RunOn(std::make_unique<sim::SimDevice>(Board(row.restartMs)), CHG_TCPIP, t);
        EXPECT_EQ(r.result, NCF_OK);
        EXPECT_TRUE(t.m_bConfirmed);
        EXPECT_EQ(t.m_confirmed.NicInfo.dwIPAddress, htonl(kMoved));
        EXPECT_TRUE(t.m_confirmed.wFlags & PIF_REACHABLE);
        EXPECT_GE(r.endedAtMs, row.atLeastMs);
        EXPECT_LE(r.endedAtMs, row.atMostMs);
        EXPECT_EQ(t.m_verified.size(), 4u);
        EXPECT_TRUE(AllSame(t.m_verified));
        EXPECT_EQ(t.m_nProgressPos.load(), 420u) << "the bar jumps to its end";
    }
}

// A device that answers with its old values has not restarted: it is looked for again. One
// that never reports the new values, or never answers, takes the whole budget (5 s, 20 s,
// then the confirmation as it always was), and a value it reports otherwise is not verified.
TEST_F(TransmitLookAgain, OldValuesOrSilenceTakeTheWholeBudget)
{
    struct Row {
        const char* why;
        int oldReadings;  // readings that report the old address; -1 every one
        int restartMs;
        int result;
        bool ipVerified;
        uint64_t atLeastMs, atMostMs;
    } rows[] = {
        {"old values three times, then the new ones", 3, 300, NCF_OK, true, 6000, 8000},
        {"old values for ever: confirmed as ever, the address not verified", -1, 300, NCF_OK, false, 25000, 26000},
        {"never back", 0, 1 << 30, TRANSMIT_NOT_FOUND_AGAIN, false, 25000, 40000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        auto device = std::make_unique<testsupport::ScriptedReadingsDevice>(
            Board(row.restartMs), [old = row.oldReadings](int n) { return old < 0 || n <= old ? kOld : kMoved; });
        CTransmitSequence t;
        const RunEnd r = RunOn(std::move(device), CHG_TCPIP, t);
        EXPECT_EQ(r.result, row.result);
        EXPECT_GE(r.endedAtMs, row.atLeastMs);
        EXPECT_LE(r.endedAtMs, row.atMostMs);
        bool ip = false;
        for (const FIELD_CHECK& c : t.m_verified)
            ip = ip || (std::strcmp(c.szField, "ip") == 0 && c.bSame);
        EXPECT_EQ(ip, row.ipVerified);
        EXPECT_EQ(t.m_bConfirmed, row.result == NCF_OK);
    }
}

// Nothing readable tells a factory default or a write whose values equal the old ones: the
// device counts as back only once it was seen silent and then answers.
TEST_F(TransmitLookAgain, WithoutReadableChangeOnlySilenceThenAnswerConfirms)
{
    {
        SCOPED_TRACE("factory default, restart of 15 s");
        CTransmitSequence t;
        const RunEnd r = RunOn(std::make_unique<sim::SimDevice>(Board(15000)), CHG_FACTORY_DEFAULT, t);
        EXPECT_EQ(r.result, NCF_OK);
        EXPECT_GE(r.endedAtMs, 15000u);
        EXPECT_LE(r.endedAtMs, 16500u) << "today 40 s";
        EXPECT_EQ(t.m_nProgressPos.load(), 620u);
    }
    {
        SCOPED_TRACE("the old values written again, back within the library's 5 s: never seen silent");
        CTransmitSequence t;
        const RunEnd r = RunOn(std::make_unique<sim::SimDevice>(Board(300)), CHG_TCPIP, t,
                               [](CTransmitSequence& s) { s.m_target.tcpipBefore = s.m_tcpip; });
        EXPECT_EQ(r.result, NCF_OK);
        EXPECT_GE(r.endedAtMs, 25000u) << "the whole budget, then the confirmation";
        EXPECT_LE(r.endedAtMs, 26000u);
    }
}
