// The USB port object's two ways in: its node directly, or the port-handler library
// (the tests' libNorvaPH.so) when someone else holds the node; and the port transport
// through the library's send-and-receive.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "PortHandlerControl.h"
#include "PtyPeer.h"
#include "TraceCapture.h"
#include "ports/CUSBPortSupport.h"
#include "protocol/NCFLib.h"
#include "protocol/NcfFrame.h"
#include "protocol/NcfPortTransport.h"

using namespace testsupport;

namespace {

const Bytes kConfirm = {0x31, 0x81, 0x00};

std::string Upper(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(toupper(c)); });
    return text;
}

class PortHandlerPath : public ::testing::Test {
protected:
    void SetUp() override
    {
        NCFSetTraceSink(nullptr, nullptr);
        NCFSetMaxTimeout(1);
        NCFSetMaxRetry(1);
    }
    void TearDown() override
    {
        peer.Join();
        NCFSetMaxTimeout(0);
        NCFSetMaxRetry(0);
    }
    // The node `peer` serves is held by the port handler as port "usb1"; another port
    // with a foreign name comes first.
    void HoldNode(const std::string& property)
    {
        ASSERT_EQ(handler.addPort("usb0", "/dev/usb/lp7", other.path().c_str()), 0);
        ASSERT_EQ(handler.addPort("usb1", property.c_str(), peer.path().c_str()), 0);
    }

    PortHandlerControl handler;
    PtyPeer peer, other;
    CPHFunc ph{{TEST_PORT_HANDLER}};
};

}  // namespace

TEST_F(PortHandlerPath, NodeThatOpensDirectlyNeverLoadsTheLibrary)
{
    CUSBPortSupport usb(&ph);
    ASSERT_TRUE(usb.Open(peer.path().c_str(), nullptr));
    EXPECT_FALSE(usb.UsesPortHandler());
    EXPECT_FALSE(ph.IsLoaded());
    EXPECT_EQ(handler.calls("Open"), 0);
    EXPECT_TRUE(usb.IsReady());
}

TEST_F(PortHandlerPath, BusyNodeIsFoundByItsPortNameInAnyLetterCase)
{
    HoldNode(Upper(peer.path()));
    {
        CUSBPortSupport usb(&ph);
        ASSERT_TRUE(usb.Open(peer.path().c_str(), nullptr));
        EXPECT_TRUE(usb.UsesPortHandler());
        EXPECT_EQ(handler.openHandles(), 1) << "the enumeration and the foreign port are closed again";
        EXPECT_EQ(handler.calls("Lock"), 1);
        EXPECT_EQ(handler.mode("usb1"), 2u);

        Bytes frame;
        peer.Serve([&](PtyPeer& p) {
            if (p.Read(10).size() != 10)
                return;
            p.Write(kConfirm);
            frame = p.Read(34);
            p.Write(Framed(NvcpReply('q', ncf::FN_NIC_INFO, 0xE000, Bytes(60, 0x41))));
        });
        TraceCapture trace;
        NCF_NIC_INFO nic{};
        EXPECT_EQ(NCFGetNICInfoByHndl(&usb, &nic), NCF_OK);
        peer.Join();
        EXPECT_EQ(frame.size(), 34u);
        EXPECT_EQ(nic.szModelName[0], 'A');
        EXPECT_EQ(NCFGetLastResult(), 0xE000);
        // Nothing is traced after the request on this path.
        EXPECT_EQ(trace.text().find("ReadData()"), std::string::npos) << trace.text();
    }
    EXPECT_EQ(handler.openHandles(), 0);
    EXPECT_EQ(handler.calls("Unlock"), 1);
}

TEST_F(PortHandlerPath, RefusalsLeaveThePortClosed)
{
    struct Case {
        const char* why;
        const char* property;
        const char* switchName;
    } cases[] = {
        {"the size query is answered with 0", nullptr, "list-size-zero"},
        {"the lock is refused", nullptr, "lock-refused"},
        {"no port names the path", "/dev/usb/lp9", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        handler.reset();
        HoldNode(c.property ? c.property : peer.path());
        if (c.switchName)
            handler.setSwitch(c.switchName, 1);
        CUSBPortSupport usb(&ph);
        EXPECT_FALSE(usb.Open(peer.path().c_str(), nullptr));
        EXPECT_EQ(usb.Handle(), INVALID_PORT_HANDLE);
        EXPECT_FALSE(usb.UsesPortHandler());
        EXPECT_EQ(handler.openHandles(), 0);
    }

    // Without the library a busy node cannot be opened at all.
    handler.reset();
    HoldNode(peer.path());
    CPHFunc missing({"/nonexistent/libNorvaPH.so"});
    CUSBPortSupport usb(&missing);
    EXPECT_FALSE(usb.Open(peer.path().c_str(), nullptr));
    EXPECT_EQ(missing.Lock(nullptr, 0), PH_NOT_LOADED);
}

TEST_F(PortHandlerPath, ExchangeStatusesBecomeTheTransportsResults)
{
    HoldNode(peer.path());
    CUSBPortSupport usb(&ph);
    ASSERT_TRUE(usb.Open(peer.path().c_str(), nullptr));
    const int length = ncf::BuildRequest('Q', ncf::FN_NIC_INFO, 0);

    // The device confirms the switch but never answers the request: the handler's
    // time-out status is a time-out, and retry count 1 ends there.
    peer.Serve([&](PtyPeer& p) {
        p.Read(10);
        p.Write(kConfirm);
        p.Read(34);
    });
    EXPECT_EQ(ncf::SendRecvNVCPHndl(&usb, length, nullptr, -1), NCF_ERR_TIMEOUT);
    peer.Join();

    // A refused switch counts against the retry count; no recovery on this path.
    NCFSetMaxRetry(2);
    int switches = 0;
    peer.Serve([&](PtyPeer& p) {
        while (p.Read(10, 1500).size() == 10) {
            ++switches;
            p.Write({0x31, 0x80, 0x00});
        }
    });
    EXPECT_EQ(ncf::SendRecvNVCPHndl(&usb, length, nullptr, -1), NCF_ERR_RECEIVE);
    peer.Join();
    EXPECT_EQ(switches, 2);

    // A frame without the port mark is refused, as is a switch the device leaves unanswered.
    NCFSetMaxRetry(1);
    peer.Serve([&](PtyPeer& p) {
        p.Read(10);
        p.Write(kConfirm);
        p.Read(34);
        Bytes reply = Framed(NvcpReply('q', ncf::FN_NIC_INFO, 0, {}));
        reply[1] = 0x02;
        p.Write(reply);
    });
    EXPECT_EQ(ncf::SendRecvNVCPHndl(&usb, length, nullptr, -1), NCF_ERR_RECEIVE);
    peer.Join();
    EXPECT_EQ(ncf::SendRecvNVCPHndl(&usb, length, nullptr, -1), NCF_ERR_SEND);
}
