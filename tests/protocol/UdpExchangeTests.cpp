// The UDP exchange against simulated devices on loopback: waits, retries, drops and the
// library-wide values it leaves behind.
#include <gtest/gtest.h>

#include <chrono>

#include "SimFixture.h"
#include "TraceCapture.h"
#include "protocol/NCFLib.h"

using namespace testsupport;

namespace {

// Fixture for tests that measure real time. The fault delays in the tests, such as 600 and 700 ms,
// are chosen against the one-second wait set here, so a change of that wait changes what they
// prove.
class UdpExchange : public SimFixture {
protected:
    void SetUp() override
    {
        NCFSetTraceSink(nullptr, nullptr);
        NCFSetMaxTimeout(1);
    }
    // The NIC query has function code 0, so this count is the number of times the library sent it
    // to that device.
    size_t NicQueries(const std::string& device) { return server().CountRequests(device, 0x00000000); }
};

// Wall time of one call. The steady clock is used because a change of the system time must not
// shift the bounds that the tests set.
double SecondsOf(const std::function<void()>& call)
{
    const auto start = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

TEST(LibraryValues, ZeroRestoresTheDefaults)
{
    // A value other than the default goes in first, so that the zero after it is seen to change
    // something: 3 becomes 6, and below 1 becomes 2.
    NCFSetMaxTimeout(3);
    EXPECT_EQ(NCFGetMaxTimeout(), 3);
    NCFSetMaxTimeout(0);
    EXPECT_EQ(NCFGetMaxTimeout(), 6);
    NCFSetMaxRetry(1);
    EXPECT_EQ(NCFGetMaxRetry(), 1);
    NCFSetMaxRetry(0);
    EXPECT_EQ(NCFGetMaxRetry(), 2);
}

TEST(LibraryValues, EveryPublicOperationTracesItsName)
{
    TraceCapture trace;
    NCFGetMaxTimeout();
    // The comparison is exact: even a plain getter writes a line, with a newline and a space
    // before the name, and writes nothing else.
    EXPECT_EQ(trace.text(), "\n NCFGetMaxTimeout()\n");
}

TEST_F(UdpExchange, RetryCountIsTheNumberOfSends)
{
    auto d = Device();
    // A silent device still logs what it receives, which is how the sends can be counted although
    // no reply comes.
    d.faults.silent = true;
    StartDevices({d});
    NCF_NIC_INFO nic{};

    // The value counts all sends, not the repeats after the first: 1 means a single request and no
    // second try.
    NCFSetMaxRetry(1);
    EXPECT_EQ(NCFGetNICInfo(ToNetwork(d.address), &nic), NCF_ERR_TIMEOUT);
    EXPECT_EQ(NicQueries(d.name), 1u);

    server().ClearLog();
    // Zero stands for the default of 2, so the same call now sends twice.
    NCFSetMaxRetry(0);
    double seconds = SecondsOf([&] { EXPECT_EQ(NCFGetNICInfo(ToNetwork(d.address), &nic), NCF_ERR_TIMEOUT); });
    EXPECT_EQ(NicQueries(d.name), 2u);
    // Two full waits of one second each before the time-out.
    EXPECT_GE(seconds, 1.9);
}

TEST_F(UdpExchange, ForeignDatagramRestartsTheFullWait)
{
    // The foreign datagram comes at 0.6 s, the real reply 0.7 s later: past the first
    // one-second wait but inside the wait that the foreign datagram restarted.
    auto d = Device();
    d.faults.delayMs = 600;
    d.faults.foreignCount = 1;
    // The reply comes at 0.6 + 0.7 = 1.3 s, and the restarted wait ends at 0.6 + 1.0 = 1.6 s.
    d.faults.foreignGapMs = 700;
    StartDevices({d});
    // Only one send is allowed, because a second request could fetch a reply of its own and hide
    // whether the wait was restarted.
    NCFSetMaxRetry(1);
    NCF_NIC_INFO nic{};
    EXPECT_EQ(NCFGetNICInfo(ToNetwork(d.address), &nic), NCF_OK);
    EXPECT_EQ(NicQueries(d.name), 1u);
}

TEST_F(UdpExchange, RetryAfterForeignDatagramsGoesToTheSameDestination)
{
    auto target = Device(0);
    target.faults.foreignCount = 2;
    target.faults.wrongCode = true;  // nothing it sends is the reply
    // The bystander is there to catch a stray send: if the retry went to some other device than
    // the target, its log would show it.
    auto bystander = Device(1);
    StartDevices({target, bystander});
    NCF_NIC_INFO nic{};
    EXPECT_EQ(NCFGetNICInfo(ToNetwork(target.address), &nic), NCF_ERR_TIMEOUT);
    EXPECT_EQ(NicQueries(target.name), 2u);
    EXPECT_EQ(NicQueries(bystander.name), 0u);
}

TEST_F(UdpExchange, FloodOfForeignDatagramsCannotStretchAnAttemptPastItsBound)
{
    auto d = Device();
    d.faults.foreignCount = 40;
    // If the restarts had no limit, the attempt would last the 4 s of the flood and one more wait.
    // The check for less than 3 s therefore proves an upper bound on a single attempt.
    d.faults.foreignGapMs = 100;  // one every 0.1 s for 4 s, each restarting the wait
    // The device's own reply is unusable too, so that nothing but the bound can end the attempt.
    d.faults.wrongCode = true;
    StartDevices({d});
    NCFSetMaxRetry(1);
    NCF_NIC_INFO nic{};
    const double seconds = SecondsOf([&] { EXPECT_EQ(NCFGetNICInfo(ToNetwork(d.address), &nic), NCF_ERR_TIMEOUT); });
    EXPECT_LT(seconds, 3.0);
}

TEST_F(UdpExchange, DropsByMacThatByIpAccepts)
{
    // A length or result word of -1 leaves that fault off. By MAC the first two replies are
    // dropped and the wait runs out, while by IP the caller gets a result for them. The 67-byte
    // reply is one byte under the 68 of the trace test and is reported as short either way.
    struct Row {
        const char* why;
        int shortLength;
        int32_t resultWord;
        int byIp;
        int byMac;
    } rows[] = {
        {"result word 0xFF01", -1, 0xFF01, NCF_OK, NCF_ERR_TIMEOUT},
        {"a 14-byte reply", 14, -1, NCF_ERR_SHORT, NCF_ERR_TIMEOUT},
        {"a 67-byte reply", 67, -1, NCF_ERR_SHORT, NCF_ERR_SHORT},
    };
    std::vector<sim::DeviceConfig> devices;
    // Each row gets a device of its own, so one fault cannot colour the result of another.
    for (int i = 0; i < 3; ++i) {
        devices.push_back(Device(i));
        devices.back().faults.shortLength = rows[i].shortLength;
        devices.back().faults.resultWord = rows[i].resultWord;
    }
    StartDevices(devices);
    NCFSetMaxRetry(1);
    for (int i = 0; i < 3; ++i) {
        NCF_NIC_INFO nic{};
        const uint32_t address = ToNetwork(devices[i].address);
        EXPECT_EQ(NCFGetNICInfo(address, &nic), rows[i].byIp) << rows[i].why << " by IP";
        EXPECT_EQ(NCFGetNICInfoByMAC(devices[i].mac, address, &nic), rows[i].byMac) << rows[i].why << " by MAC";
    }
}

TEST_F(UdpExchange, MalformedRepliesAreDroppedUntilTheTimeOut)
{
    // Each setter is a lambda without captures, which converts to the plain function pointer. The
    // 13 bytes are one less than the 14 that the test above sees reported as short by IP, so 14 is
    // the smallest length that is not simply dropped.
    struct Row {
        const char* why;
        void (*set)(sim::Faults&);
    } rows[] = {
        {"13 bytes", [](sim::Faults& f) { f.shortLength = 13; }},
        {"upper-case letter", [](sim::Faults& f) { f.upperLetter = true; }},
        {"wrong letter", [](sim::Faults& f) { f.wrongLetter = true; }},
        {"another function code", [](sim::Faults& f) { f.wrongCode = true; }},
    };
    std::vector<sim::DeviceConfig> devices;
    for (size_t i = 0; i < std::size(rows); ++i) {
        devices.push_back(Device(int(i)));
        rows[i].set(devices.back().faults);
    }
    StartDevices(devices);
    NCFSetMaxRetry(1);
    for (size_t i = 0; i < devices.size(); ++i) {
        NCF_NIC_INFO nic{};
        // A dropped reply does not end the exchange: the library goes on waiting, and the caller
        // sees a time-out and no word of the bad reply.
        EXPECT_EQ(NCFGetNICInfo(ToNetwork(devices[i].address), &nic), NCF_ERR_TIMEOUT) << rows[i].why;
    }
}

TEST_F(UdpExchange, ByMacRepliesMustCarryTheLowerCaseOfP)
{
    auto d = Device();
    d.faults.wrongLetter = true;  // answers "q" to "P"
    StartDevices({d});
    NCFSetMaxRetry(1);
    NCF_NIC_INFO nic{};
    EXPECT_EQ(NCFGetNICInfoByMAC(d.mac, ToNetwork(d.address), &nic), NCF_ERR_TIMEOUT);
    const auto requests = Requests(d.name);
    // The log proves that the request did arrive and had the letter P, so the time-out comes from
    // the wrong reply letter and not from a lost request.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].type, 'P');
}

TEST_F(UdpExchange, AcceptedReplySetsResultWordAndSource)
{
    auto d = Device();
    StartDevices({d});
    NCF_NIC_INFO nic{};
    ASSERT_EQ(NCFGetNICInfoByMAC(d.mac, ToNetwork(d.address), &nic), NCF_OK);
    // The result word is kept after the call as a library-wide value. The trace test, by IP and
    // with extended off, sees 0000 in its place.
    EXPECT_EQ(NCFGetLastResult(), 0xE000);
    EXPECT_EQ(NCFGetLastReplySource(), ToNetwork(d.address));
}

TEST_F(UdpExchange, BroadcastAddressWithoutPortIsRefusedBeforeSending)
{
    TraceCapture trace;
    NCF_NIC_INFO nic{};
    // All bits set reads the same in either byte order, so no conversion is needed here.
    EXPECT_EQ(NCFGetNICInfo(0xFFFFFFFFu, &nic), NCF_ERR_INVALID);
    // Each sent datagram is traced after ">>", so its absence shows that the refusal came before
    // any send.
    EXPECT_EQ(trace.text().find(">>"), std::string::npos) << trace.text();
}

TEST_F(UdpExchange, TraceShowsRequestReplyAndAcceptance)
{
    auto d = Device();
    d.extended = false;
    StartDevices({d});
    TraceCapture trace;
    NCF_NIC_INFO nic{};
    ASSERT_EQ(NCFGetNICInfo(ToNetwork(d.address), &nic), NCF_OK);
    // The request is 14 bytes: the five letters NORVA, 51 for 'Q' and eight zero bytes. The reply
    // repeats the letters and answers with 71, the lower-case 'q'.
    const std::string expectedStart = "\n NCFGetNICInfo()\n"
                                      "\n NICInfo()\n"
                                      ">> 4E 4F 52 56 41 51 00 00 00 00 00 00 00 00\n"
                                      "   recvfrom()=68\n"
                                      "<< 4E 4F 52 56 41 71";
    // Only the start and the end of the trace are compared; the reply bytes between them depend on
    // the device's settings.
    EXPECT_EQ(trace.text().substr(0, expectedStart.size()), expectedStart);
    const std::string expectedEnd =
        "   OK Reply length\n   OK NORVA\n   OK Packet Type\n   OK Function Code\n   wResult=0000\n\n";
    // This must stop the test on a short trace, because the subtraction below would wrap around
    // and substr would throw.
    ASSERT_GE(trace.text().size(), expectedEnd.size());
    EXPECT_EQ(trace.text().substr(trace.text().size() - expectedEnd.size()), expectedEnd);
}
