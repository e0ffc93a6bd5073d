// Library sessions: threads with a session of their own talk to their own devices at the
// same time, each with its own limits, and each sees only its own last values and trace.
// A thread without a session uses the process's, as the whole program did before.
#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <string>
#include <thread>

#include "SimFixture.h"
#include "protocol/NCFLib.h"
#include "protocol/NcfLimits.h"
#include "protocol/NcfSession.h"

using namespace testsupport;

namespace {

class Sessions : public SimFixture {};

void Collect(const char* text, size_t length, void* context)
{
    static_cast<std::string*>(context)->append(text, length);
}

struct ThreadSeen {
    int timeout = 0, retry = 0;
    int failures = 0;
    uint32_t lastSource = 0;
    uint16_t lastResult = 0xFFFF;
    std::string trace;
};

TEST_F(Sessions, TwoThreadsExchangeAtOnceEachWithItsOwnLimitsResultsAndTrace)
{
    sim::DeviceConfig a = Device(0), b = Device(1);
    a.faults.delayMs = 5;  // so the two threads' exchanges overlap
    b.faults.delayMs = 5;
    StartDevices({a, b});
    const uint32_t addressA = ToNetwork(a.address), addressB = ToNetwork(b.address);
    constexpr int kRounds = 20;
    std::barrier together(2);
    auto run = [&](uint32_t address, int timeout, int retry, ThreadSeen& seen) {
        ncf::Session session;
        ncf::ScopedSession current(session);
        NCFSetTraceSink(Collect, &seen.trace);
        NCFSetMaxTimeout(timeout);
        NCFSetMaxRetry(retry);
        together.arrive_and_wait();
        for (int i = 0; i < kRounds; ++i) {
            NCF_NIC_INFO nic{};
            seen.failures += NCFGetNICInfo(address, &nic) != NCF_OK;
            seen.failures += nic.dwIPAddress != address;
            seen.failures += NCFGetLastReplySource() != address;
        }
        seen.timeout = NCFGetMaxTimeout();
        seen.retry = NCFGetMaxRetry();
        seen.lastSource = NCFGetLastReplySource();
        seen.lastResult = NCFGetLastResult();
    };
    ThreadSeen seenA, seenB;
    std::thread first(run, addressA, 2, 3, std::ref(seenA));
    std::thread second(run, addressB, 4, 1, std::ref(seenB));
    first.join();
    second.join();

    EXPECT_EQ(seenA.failures, 0);
    EXPECT_EQ(seenB.failures, 0);
    EXPECT_EQ(seenA.timeout, 2);
    EXPECT_EQ(seenA.retry, 3);
    EXPECT_EQ(seenB.timeout, 4);
    EXPECT_EQ(seenB.retry, 1);
    EXPECT_EQ(seenA.lastSource, addressA);
    EXPECT_EQ(seenB.lastSource, addressB);
    EXPECT_EQ(Requests(a.name).size(), size_t(kRounds));
    EXPECT_EQ(Requests(b.name).size(), size_t(kRounds));
    // Each trace holds its own operations only: one name line per call of its thread.
    auto count = [](const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count(seenA.trace, "NCFGetNICInfo()"), size_t(kRounds));
    EXPECT_EQ(count(seenB.trace, "NCFGetNICInfo()"), size_t(kRounds));
    EXPECT_EQ(count(seenA.trace, "NCFSetMaxTimeout()"), 1u);

    // The sessions are gone with their threads; this thread still has the process's,
    // untouched by them.
    EXPECT_EQ(NCFGetMaxTimeout(), 6);
    EXPECT_EQ(NCFGetMaxRetry(), 2);
}

TEST_F(Sessions, AScopedSessionEndsWhereItsScopeEnds)
{
    NCFSetTraceSink(nullptr, nullptr);
    NCFSetMaxTimeout(3);
    {
        ncf::Session session;
        ncf::ScopedSession current(session);
        EXPECT_EQ(NCFGetMaxTimeout(), 6) << "a new session starts with the library's defaults";
        NCFSetMaxTimeout(9);
        {
            ncf::Session inner;
            ncf::ScopedSession nested(inner);
            NCFSetMaxTimeout(1);
        }
        EXPECT_EQ(NCFGetMaxTimeout(), 9) << "the nested scope gave its session back";
    }
    EXPECT_EQ(NCFGetMaxTimeout(), 3);
    NCFSetMaxTimeout(0);
}

// Once a request that carried a password has been exchanged, the session's buffers hold no
// copy of it: neither the datagram nor the port frame area around it.
TEST_F(Sessions, NoPasswordStaysInTheSessionsBuffersAfterItsRequest)
{
    sim::DeviceConfig d = Device(0);
    d.settings.password = "Sesame-1";
    d.restartMs = 30;
    StartDevices({d});
    const uint32_t address = ToNetwork(d.address);
    ncf::Session session;
    ncf::ScopedSession current(session);
    NCFSetTraceSink(nullptr, nullptr);
    NCFSetMaxTimeout(2);
    auto holds = [&](const std::string& secret) {
        for (const auto* area : {session.state.sendArea, session.state.receiveArea}) {
            const auto* end = area + sizeof session.state.sendArea;
            if (std::search(area, end, secret.begin(), secret.end()) != end)
                return true;
        }
        return false;
    };
    ASSERT_EQ(NCFSetLocation(address, "Till 3", "Sesame-1"), NCF_OK);
    EXPECT_FALSE(holds("Sesame-1")) << "after a text write";
    ASSERT_EQ(NCFChangePassed(nullptr, address, "Sesame-1", "Sesame-2"), NCF_OK);
    EXPECT_FALSE(holds("Sesame-1")) << "the old password after a change";
    EXPECT_FALSE(holds("Sesame-2")) << "the new password after a change";
}

// A scope of limits gives back exactly what was in force before it, however the limits were
// changed inside it, and nested scopes unwind in order.
TEST_F(Sessions, ScopedLimitsGiveBackWhatWasInForce)
{
    NCFSetTraceSink(nullptr, nullptr);
    ncf::Session session;
    ncf::ScopedSession current(session);
    NCFSetMaxTimeout(4);
    NCFSetMaxRetry(3);
    {
        ncf::ScopedLimits port(ncf::PortLimits(true));
        EXPECT_EQ(NCFGetMaxTimeout(), 15);
        EXPECT_EQ(NCFGetMaxRetry(), 1);
        {
            ncf::ScopedLimits kept;  // only keeps
            NCFSetMaxTimeout(1);
            ncf::ScopedLimits serial(ncf::PortLimits(false));
            EXPECT_EQ(NCFGetMaxTimeout(), 3);
            EXPECT_EQ(NCFGetMaxRetry(), 2);
        }
        EXPECT_EQ(NCFGetMaxTimeout(), 15);
        EXPECT_EQ(NCFGetMaxRetry(), 1);
    }
    EXPECT_EQ(NCFGetMaxTimeout(), 4);
    EXPECT_EQ(NCFGetMaxRetry(), 3);
}

}  // namespace
