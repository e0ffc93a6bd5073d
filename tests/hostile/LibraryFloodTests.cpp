// The library's UDP exchange under a flood of foreign datagrams on loopback. Every wait is
// a full wait, so each foreign datagram restarts it; but one send's wait never goes past
// ncf::kAttemptBoundInWaits waits, so a call ends within
//     kAttemptBoundInWaits x retry count x timeout
// however long the flood lasts. (By MAC, through a broadcast, in the network lab.)
#include <gtest/gtest.h>

#include <chrono>

#include "HostileDevices.h"
#include "SimFixture.h"
#include "protocol/NCFLib.h"
#include "protocol/NcfTransport.h"

using namespace testsupport;

namespace {

constexpr int kTimeoutSeconds = 1, kRetries = 2;

class LibraryFlood : public SimFixture {
protected:
    void SetUp() override
    {
        NCFSetTraceSink(nullptr, nullptr);
        NCFSetMaxTimeout(kTimeoutSeconds);
        NCFSetMaxRetry(kRetries);
    }
};

}  // namespace

TEST_F(LibraryFlood, AFloodLongerThanTheBoundEndsTheCallAtTheBound)
{
    constexpr double bound = ncf::kAttemptBoundInWaits * kRetries * kTimeoutSeconds;
    auto d = Device();
    d.faults.floodMs = int(bound * 1000) + 2000;  // longer than the whole call may last
    d.faults.wrongCode = true;                    // and nothing behind it is the reply
    StartDevices({d});
    NCF_NIC_INFO nic{};
    const auto start = std::chrono::steady_clock::now();
    const int code = NCFGetNICInfo(ToNetwork(d.address), &nic);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    EXPECT_EQ(code, NCF_ERR_TIMEOUT);
    EXPECT_EQ(server().CountRequests(d.name, hostile::kNic), size_t(kRetries)) << "every send is made";
    EXPECT_LT(seconds, bound + 0.5);
    EXPECT_GT(seconds, bound - 0.1) << "the flood kept each send waiting up to its bound";
}
