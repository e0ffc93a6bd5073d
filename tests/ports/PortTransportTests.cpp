// The port transport against a scripted device on a pseudo-terminal: the frame on the
// wire, the mode switch, skipped and refused frames, time-outs and the node time-outs.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "PtyPeer.h"
#include "TraceCapture.h"
#include "ports/CComPortSupport.h"
#include "protocol/NCFLib.h"
#include "protocol/NcfFrame.h"
#include "protocol/NcfPortTransport.h"
#include "protocol/NcfState.h"

using namespace testsupport;

namespace {

// Plays the device's side from a script: the function given to peer.Serve reads what the library
// writes and answers it while the test makes its call. A normal exchange is a 10-byte mode switch,
// a 3-byte confirmation, a 34-byte framed request and a framed reply. Variables the script fills
// may be read only after peer.Join. The fixture opens a serial port with a wait of one second and
// a single try. The last two tests do without it: one uses a port that reports itself not ready,
// the other a socket in place of a printer node.
const COM_SETTINGS kSettings{1, 5, 0, 0};
const Bytes kMode(std::begin(ncf::kModeSwitch), std::end(ncf::kModeSwitch));
// Confirmation and refusal differ only in the second byte, 0x81 against 0x80.
const Bytes kConfirm = {0x31, 0x81, 0x00};
const Bytes kRefuse = {0x31, 0x80, 0x00};
const Bytes kRecover = {0x10, 0x14, 0x08, 0x01, 0x03, 0x14, 0x01, 0x06, 0x02, 0x08};

// A NIC information reply: model name, versions and MAC where the library reads them.
Bytes NicReply()
{
    // The zero fill also terminates the model name, which is copied without its end mark.
    Bytes data(60, 0);
    memcpy(data.data(), "QL-V58 TEST", 11);
    // The library takes the software version from bytes 38 and 39, high byte first, which gives
    // 0x0304.
    data[36] = 0x01, data[37] = 0x02, data[38] = 0x03, data[39] = 0x04;
    const uint8_t mac[6] = {0x00, 0x80, 0x92, 0xAA, 0xBB, 0xCC};
    memcpy(data.data() + 40, mac, 6);
    return NvcpReply('q', ncf::FN_NIC_INFO, 0, data);
}

// The search goes on one character after each hit, and it tells upper from lower case.
size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

class PortTransport : public ::testing::Test {
protected:
    void SetUp() override
    {
        NCFSetTraceSink(nullptr, nullptr);
        NCFSetMaxTimeout(1);
        NCFSetMaxRetry(1);
        ASSERT_TRUE(port.Open(peer.path().c_str(), &kSettings));
    }
    void TearDown() override
    {
        // Ends the script before the time-out and retry count it ran under are changed.
        peer.Join();
        NCFSetMaxTimeout(0);
        NCFSetMaxRetry(0);
    }
    // Returns what the transport returns: the length of the reply without its 20-byte frame
    // header, or an error code. The request is built just before it is sent, since only its length
    // is handed over.
    int SendNicQuery()
    {
        return ncf::SendRecvNVCPHndl(&port, ncf::BuildRequest('Q', ncf::FN_NIC_INFO, 0), nullptr, -1);
    }

    PtyPeer peer;
    CComPortSupport port;
};

// A port that holds a descriptor which is not a terminal, as a USB printer node is.
class NodePort : public CPortSupport {
public:
    // Takes over the descriptor: Close, or else the destructor, closes it.
    explicit NodePort(int fd)
    {
        m_hPort = fd;
        ResetTimeouts();
    }
    ~NodePort() override { Close(); }
    void Close()
    {
        if (m_hPort != INVALID_PORT_HANDLE)
            close(int(m_hPort));
        // Marks the port closed, so the destructor does nothing after an explicit Close. A second
        // close could hit a descriptor that had since been given the same number.
        m_hPort = INVALID_PORT_HANDLE;
    }
};

}  // namespace

TEST_F(PortTransport, RequestTravelsAsOneFramedWriteAfterTheModeSwitch)
{
    Bytes mode, frame;
    peer.Serve([&](PtyPeer& p) {
        mode = p.Read(10);
        p.Write(kConfirm);
        frame = p.Read(34);
        p.Write(Framed(NicReply()));
    });
    TraceCapture trace;
    NCF_NIC_INFO nic{};
    ASSERT_EQ(NCFGetNICInfoByHndl(&port, &nic), NCF_OK);
    peer.Join();

    EXPECT_EQ(mode, kMode);
    // Bytes 18 and 19 hold the length of the whole frame, high byte first: 0x0022 is 34, these 20
    // bytes and a request of 14 without data.
    const Bytes header = {0x00, 0x01, 0x0C, 0xD9, 0x00, 0x00, 0x00, 0x0E, 0,    0,
                          0,    0,    'N',  'O',  'R',  'V',  'A',  0x00, 0x00, 0x22};
    ASSERT_EQ(frame.size(), 34u);
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + 20), header);
    EXPECT_EQ(Bytes(frame.begin() + 20, frame.end()), NvcpReply('Q', ncf::FN_NIC_INFO, 0, {}));
    EXPECT_STREQ(nic.szModelName, "QL-V58 TEST");
    EXPECT_EQ(nic.dwIPAddress, 0xFFFFFFFFu);
    EXPECT_EQ(nic.abMACAddress[5], 0xCC);
    EXPECT_EQ(nic.wSoftwareVersion, 0x0304);

    const std::string& t = trace.text();
    EXPECT_NE(t.find("\n RewriteMode()\n->"), std::string::npos) << t;
    EXPECT_NE(t.find("-< 31 81 00\n"), std::string::npos) << t;
    EXPECT_NE(t.find("*> 00 01 0C D9 00 00 00 0E"), std::string::npos) << t;
    EXPECT_NE(t.find("\n>> 4E 4F 52 56 41 51"), std::string::npos) << t;
    EXPECT_NE(t.find("   ReadData()=20/20\n*< 00 01 0C D9"), std::string::npos) << t;
    // The frame is read in two steps, first the 20-byte header and then the body it announces: 14
    // bytes of reply header and 60 of data make 74.
    EXPECT_NE(t.find("   ReadData()=74/74\n<< 4E 4F"), std::string::npos) << t;
    EXPECT_NE(t.find("   wResult=0000\n\n"), std::string::npos) << t;
}

TEST_F(PortTransport, FramesThatDoNotAnswerAreSkippedAndTheNextIsRead)
{
    // A valid header with a 10-byte body, then the reply to another function, then ours.
    const Bytes shortBody = Framed(Bytes(10, 0x55));
    const Bytes otherFunction = Framed(NvcpReply('q', ncf::FN_TCPIP, 0, Bytes(4, 0)));
    peer.Serve([&](PtyPeer& p) {
        p.Read(10);
        p.Write(kConfirm);
        p.Read(34);
        // All three frames go out in one write, so the transport has to part them by the lengths
        // in their headers. The retry count is 1 here, which shows that skipping a frame does not
        // use up a try.
        p.Write(shortBody + otherFunction + Framed(NvcpReply('q', ncf::FN_NIC_INFO, 0x1234, {1, 2})));
    });
    TraceCapture trace;
    // 14 bytes of reply header and 2 of data.
    EXPECT_EQ(SendNicQuery(), 16);
    peer.Join();
    EXPECT_EQ(NCFGetLastResult(), 0x1234);
    // The data starts at offset 14, so offset 15 is its second byte.
    EXPECT_EQ(ncf::Reply().U8(15), 2);
    // The short body has to be read to its end before it is skipped, or the next header would be
    // looked for inside it.
    EXPECT_NE(trace.text().find("   ReadData()=10/10\n"), std::string::npos) << trace.text();
}

TEST_F(PortTransport, BrokenFramesAreRefusedAndLeaveNothingBehind)
{
    // A frame without a body gives a valid header, so only the length patched in below is wrong.
    // 20 + 1100 is 1120, or 0x0460, stored as 0x04 and 0x60.
    Bytes tooLong = Framed({});
    tooLong[18] = uint8_t((20 + 1100) >> 8);
    tooLong[19] = uint8_t(20 + 1100);
    struct Case {
        const char* why;
        Bytes answer;
        const char* traceLine;
    } cases[] = {
        {"header not 00 01 0C D9", Bytes(20, 0x07), "SendRecvNVCPHndl(readhdr): badhdr\n"},
        {"more than the receive buffer holds", tooLong + Bytes(1100, 0x66), "SendRecvNVCPHndl(readhdr): too long\n"},
    };
    // Both cases use the same open port, so bytes left over from the first would spoil the second.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        peer.Serve([&](PtyPeer& p) {
            p.Read(10);
            p.Write(kConfirm);
            p.Read(34);
            p.Write(c.answer);
        });
        TraceCapture trace;
        EXPECT_EQ(SendNicQuery(), NCF_ERR_RECEIVE);
        peer.Join();
        EXPECT_NE(trace.text().find(c.traceLine), std::string::npos) << trace.text();
        uint8_t rest[64];
        // Starts at -1 so that the 0 checked below must have been set by the call.
        int got = -1;
        // With a zero wait this takes only what is already there; a time-out with 0 bytes means
        // that the rest of the broken frame was cleared away.
        EXPECT_EQ(ncf::ReadData(0, &port, sizeof rest, rest, &got, false), NCF_ERR_TIMEOUT);
        EXPECT_EQ(got, 0);
    }
}

TEST_F(PortTransport, RefusedModeSwitchIsRepeatedUpToTheRetryCount)
{
    NCFSetMaxRetry(3);
    Bytes written;
    peer.Serve([&](PtyPeer& p) {
        for (int i = 0; i < 3; ++i) {
            written = written + p.Read(10);
            p.Write(kRefuse);
            // The clear command comes only between two tries. After the third refusal the library
            // gives up and sends nothing more.
            if (i < 2)
                written = written + p.Read(10);
        }
    });
    TraceCapture trace;
    EXPECT_EQ(SendNicQuery(), NCF_ERR_RECEIVE);
    peer.Join();
    // Switch, clear the buffers, switch, clear, switch: and nothing was framed.
    EXPECT_EQ(written, kMode + kRecover + kMode + kRecover + kMode);
    EXPECT_TRUE(peer.ReadQuiet().empty());
    EXPECT_EQ(Count(trace.text(), "RewriteMode(read): mismatch\n"), 3u);
    EXPECT_EQ(Count(trace.text(), "RewriteMode(read): retries\n"), 1u);
}

TEST_F(PortTransport, TimeOutsSwitchAndResendOnlyAsOftenAsTheRetryCount)
{
    for (int retry : {1, 2}) {
        SCOPED_TRACE("retry count " + std::to_string(retry));
        NCFSetMaxRetry(retry);
        int frames = 0;
        peer.Serve([&](PtyPeer& p) {
            for (int i = 0; i < retry; ++i) {
                // A clear command between the tries would fail this comparison and end the script,
                // and the frame count below would fall short. After a time-out the switch follows
                // directly.
                if (p.Read(10) != kMode)
                    return;
                p.Write(kConfirm);
                frames += p.Read(34).size() == 34;
            }
        });
        TraceCapture trace;
        EXPECT_EQ(SendNicQuery(), NCF_ERR_TIMEOUT);
        peer.Join();
        EXPECT_EQ(frames, retry);
        EXPECT_TRUE(peer.ReadQuiet().empty());
        // This is a line of its own: the search is case-sensitive, so it does not match the
        // "Timeout" of ReadData counted next.
        EXPECT_EQ(Count(trace.text(), "timeout\n"), size_t(retry));
        EXPECT_EQ(Count(trace.text(), "ReadData(): Timeout\n"), size_t(retry));
    }
}

TEST_F(PortTransport, UnansweredModeSwitchIsATimeOut)
{
    TraceCapture trace;
    EXPECT_EQ(SendNicQuery(), NCF_ERR_TIMEOUT);
    // No script runs here, so everything written is still waiting: one switch and no request after
    // it.
    EXPECT_EQ(peer.ReadQuiet(), kMode);
}

TEST_F(PortTransport, StaleInputIsDrainedBeforeTheModeSwitch)
{
    peer.Write(kConfirm);
    pollfd arrived{peer.slaveFd(), POLLIN, 0};
    // Waits until the stale bytes have reached the slave side; otherwise the drain could run
    // before there was anything to drain.
    ASSERT_EQ(poll(&arrived, 1, 3000), 1);
    peer.Serve([&](PtyPeer& p) {
        // The real answer is a refusal, so the two outcomes differ: taking the stale bytes for the
        // answer would give success.
        if (p.Read(10) == kMode)
            p.Write(kRefuse);
    });
    // The stale confirmation must not be taken for the answer to this switch.
    EXPECT_EQ(ncf::RewriteMode(&port), NCF_ERR_RECEIVE);
}

TEST_F(PortTransport, ZeroTimeOutDrainsWithoutATraceLine)
{
    peer.Write({1, 2, 3, 4, 5, 6, 7});
    uint8_t buffer[1024];
    int got = 0;
    TraceCapture trace;
    // The first five arrive within the wait; a zero time-out then takes only what is there.
    EXPECT_EQ(ncf::ReadData(1, &port, 5, buffer, &got, false), NCF_OK);
    EXPECT_EQ(ncf::ReadData(0, &port, sizeof buffer, buffer, &got, false), NCF_ERR_TIMEOUT);
    // Of the seven bytes, two were left. The count is filled in although the call reports a
    // time-out, and a caller that drains relies on that.
    EXPECT_EQ(got, 2);
    EXPECT_EQ(buffer[1], 7);
    EXPECT_EQ(trace.text(), "");
    // Only the last argument has changed in kind: true asks for the trace line that false held
    // back above.
    EXPECT_EQ(ncf::ReadData(1, &port, 3, buffer, &got, true), NCF_ERR_TIMEOUT);
    EXPECT_EQ(trace.text(), "ReadData(): Timeout\n");
}

TEST(PortReadiness, PortThatIsNotReadyGetsNothingWritten)
{
    class HeldPort : public CComPortSupport {
    public:
        // The port is really open, so the refusal can come only from this answer.
        bool IsReady() override { return false; }
    };
    NCFSetTraceSink(nullptr, nullptr);
    PtyPeer peer;
    HeldPort held;
    ASSERT_TRUE(held.Open(peer.path().c_str(), &kSettings));
    EXPECT_EQ(ncf::SendRecvNVCPHndl(&held, ncf::BuildRequest('Q', ncf::FN_NIC_INFO, 0), nullptr, -1), NCF_ERR_SEND);
    // Not even the mode switch may go out, as readiness is checked before the first write.
    EXPECT_TRUE(peer.ReadQuiet().empty());
}

TEST(NodeTimeouts, SetOnlyWhenTheReadConstantDiffers)
{
    int pair[2];
    // A socket is a descriptor but not a terminal, which sends the library down the path for
    // printer nodes. The node owns pair[0]; the test closes pair[1] itself.
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    NodePort node(pair[0]);
    TraceCapture trace;
    EXPECT_EQ(ncf::HandleTimeout(2, &node), NCF_OK);
    // The wait of 2 seconds becomes a read constant of 2000000, in place of the 50 the node
    // started with. The other three values are listed without an arrow, as they do not change.
    EXPECT_EQ(trace.text(),
              "\n ReadTimeoutMultiplier =10\n ReadTimeoutConstant   =50 -> 2000000\n WriteTimeoutMultiplier=50"
              "\n WriteTimeoutConstant  =2000\n");
    trace.Clear();
    EXPECT_EQ(ncf::HandleTimeout(2, &node), NCF_OK);
    // The constant already fits, so nothing is set and nothing is traced.
    EXPECT_EQ(trace.text(), "");
    // A zero wait brings back the short constant of 50.
    EXPECT_EQ(ncf::HandleTimeout(0, &node), NCF_OK);
    EXPECT_NE(trace.text().find("=2000000 -> 50\n"), std::string::npos) << trace.text();

    // A node read that brings nothing fails with its time-out; the wait goes on to the end.
    trace.Clear();
    uint8_t buffer[4];
    int got = 0;
    EXPECT_EQ(ncf::ReadData(1, &node, 4, buffer, &got, true), NCF_ERR_TIMEOUT);
    EXPECT_EQ(NCFGetLastError(), ETIMEDOUT);
    EXPECT_NE(trace.text().find("ReadData(): Timeout\n"), std::string::npos);

    // The two bytes are already waiting when the read begins, so it can succeed within the same
    // one-second wait that ran out above.
    ASSERT_EQ(write(pair[1], "\x31\x81", 2), 2);
    EXPECT_EQ(ncf::ReadData(1, &node, 2, buffer, &got, true), NCF_OK);
    EXPECT_EQ(buffer[1], 0x81);

    node.Close();
    trace.Clear();
    // With the port closed there is no descriptor to set, and the system's error reaches both the
    // trace and NCFGetLastError.
    EXPECT_EQ(ncf::HandleTimeout(2, &node), NCF_ERR_RECEIVE);
    EXPECT_EQ(trace.text(), "HandleTimeout(2): Bad file descriptor\n");
    EXPECT_EQ(NCFGetLastError(), EBADF);
    close(pair[1]);
}
