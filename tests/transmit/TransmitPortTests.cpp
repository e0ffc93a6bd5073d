// The transmit sequence over local ports: a simulated device behind a pseudo-terminal that
// a fixture USB listing or a COM name link leads to.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>

#include "DeviceSim/SimPtyServer.h"
#include "FixtureTree.h"
#include "PortsLayerAtTree.h"
#include "TransmitFixture.h"
#include "ports/ComPortNaming.h"
#include "ports/PortRoots.h"
#include "transmit/TransmitSequence.h"

using namespace testsupport;
using namespace transmittest;

namespace {

const char* const kPassword = "Pw-port-4471";

class TransmitPort : public TransmitFixture {
protected:
    void SetUp() override
    {
        TransmitFixture::SetUp();
        portsLayer.emplace(tree);
        config.name = "port";
        config.model = "QL-V58W";
        config.settings.password = kPassword;
        config.settings.location = "Till 2";
        config.restartMs = 200;
    }
    void TearDown() override
    {
        if (pty)
            pty->Stop();
        portsLayer.reset();
        TransmitFixture::TearDown();
    }
    void StartPty()
    {
        pty = std::make_unique<sim::SimPtyServer>(std::make_unique<sim::SimDevice>(config), tree.path() + "/pty");
        std::string error;
        ASSERT_TRUE(pty->Start(error)) << error;
    }
    // A USB interface listed as USB0 whose printer node leads to the simulator.
    void ListUsbInterface()
    {
        tree.WriteFile("sys/bus/usb/devices/1-1/product", "NORVA QL-V58 Wireless LAN\n");
        tree.WriteFile("sys/bus/usb/devices/1-1:1.0/bInterfaceClass", "07\n");
        tree.WriteFile("sys/bus/usb/devices/1-1:1.0/usbmisc/lp0/uevent", "MAJOR=180\nMINOR=0\nDEVNAME=usb/lp0\n");
        tree.Link("dev/usb/lp0", tree.path() + "/pty");
    }
    // The record the port search makes, with the MAC it read (or another one).
    void SelectPortRecord(int pathType, const QString& portName, const uint8_t* mac)
    {
        STPRINTER_INFO r;
        std::memcpy(r.NicInfo.abMACAddress, mac, 6);
        r.NicInfo.dwIPAddress = 0xFFFFFFFF;
        r.nInfoKind = INFO_KIND_IFB;
        r.strPortName = portName;
        SelectRecord(r, pathType);
    }
    void Prepare(CTransmitSequence& t, int mask, const QString& portName)
    {
        t.m_nChangeMask = mask;
        t.m_strPortName = portName;
        t.m_pComSettings = &com;
        t.m_target.comNames = EnglishComNames();
        t.m_strPassword = t.m_strNewPassword = kPassword;
        t.BeginProgress();
        clock.pos = &t.m_nProgressPos;
        clock.target = &t.m_nProgressTarget;
        // Only writes that restart the device are followed by a long sleep.
        clock.onLongSleep = [this] { EXPECT_TRUE(pty->device().WaitForRestarts(1, 5000)); };
    }
    size_t PortCount(uint32_t function) const
    {
        size_t n = 0;
        for (const auto& e : pty->log().Entries())
            if (sim::ParseRequest(e.datagram.data(), e.datagram.size()).function == function)
                ++n;
        return n;
    }
    // The confirmation's tries: each asks the identity once; every settings read of its
    // stability check asks it too, before the TCP/IP record.
    size_t Tries() const { return PortCount(kNicInfo) - PortCount(kTcpIp); }

    // Declared before `portsLayer` and `pty`, which use it. Members are destroyed in reverse
    // order, so the tree goes after both.
    FixtureTree tree;

    std::optional<testsupport::PortsLayerAtTree> portsLayer;
    sim::DeviceConfig config;
    std::unique_ptr<sim::SimPtyServer> pty;
    COM_SETTINGS com{3, 5, 0, 0};  // 115200 baud, no parity, no flow control
};

}  // namespace

TEST_F(TransmitPort, FactoryResetOverUsbWaitsFortySecondsAndConfirmsOnTheFirstTry)
{
    ListUsbInterface();
    StartPty();
    SelectPortRecord(PATH_USB, "USB0", config.mac);
    CTransmitSequence t;
    Prepare(t, CHG_FACTORY_DEFAULT, "USB0");
    EXPECT_EQ(t.m_nProgressMax, 620);

    ASSERT_EQ(Run(t), NCF_OK);
    EXPECT_EQ(pty->device().State().factoryResets, 1u);
    // Nothing readable tells a factory default: the device is confirmed once it was seen
    // silent and then answers, with the port try's stability check, not after the whole 40 s.
    EXPECT_TRUE(clock.longSleeps().empty());
    EXPECT_LT(clock.NowMs(), 40000u);
    EXPECT_EQ(t.m_nProgressTarget.load(), 620u) << "the bar at its end";
    EXPECT_EQ(Tries(), 1u);
    EXPECT_EQ(PortCount(kTcpIp), 6u) << "a first reading, then five equal ones";
    EXPECT_TRUE(Selected().wFlags & PIF_REACHABLE);
    EXPECT_FALSE(Selected().wFlags & PIF_MARKED);
    EXPECT_EQ(NCFGetMaxRetry(), 1) << "the confirmation's retry count stays";
    EXPECT_FALSE(trace.Shows(kPassword));
}

TEST_F(TransmitPort, AnotherDeviceOnTheSamePortIsNotTakenForIt)
{
    ListUsbInterface();
    StartPty();
    const uint8_t otherMac[6] = {0x00, 0x80, 0x92, 0x99, 0x99, 0x99};
    SelectPortRecord(PATH_USB, "USB0", otherMac);
    CTransmitSequence t;
    Prepare(t, CHG_FACTORY_DEFAULT, "USB0");

    ASSERT_EQ(Run(t), TRANSMIT_NOT_FOUND_AGAIN);
    // Looked for through the whole 40 s (the other MAC is never taken for it), then the
    // four tries.
    EXPECT_GT(Tries(), 4u);
    const auto sleeps = clock.sleeps();
    std::vector<uint32_t> between;  // the waits that space the tries to 3 s each
    for (size_t i = 0; i < sleeps.size(); ++i)
        if (sleeps[i].ms > 100 && sleeps[i].ms <= 3000)
            between.push_back(sleeps[i].ms);
    EXPECT_GE(between.size(), 3u);
    EXPECT_GE(clock.NowMs(), 40000u + 3u * 3000u) << "the tries run at least three seconds apart";
    EXPECT_TRUE(Selected().wFlags & PIF_MARKED);
    EXPECT_EQ(t.m_nProgressTarget.load(), 620u);
}

TEST_F(TransmitPort, SerialPortIsFoundThroughItsComName)
{
    tree.Link("dosdevices/com3", tree.path() + "/pty");
    StartPty();
    SelectPortRecord(PATH_SERIAL, "COM3", config.mac);
    CTransmitSequence t;
    Prepare(t, CHG_LOCATION | CHG_ADMIN, "COM3");
    t.m_strLocation = "Till 3";
    t.m_strAdminName = "Sam";

    ASSERT_EQ(Run(t), NCF_OK);
    EXPECT_EQ(pty->device().State().settings.location, "Till 3");
    EXPECT_EQ(pty->device().State().settings.admin, "Sam");
    EXPECT_TRUE(clock.longSleeps().empty());
    EXPECT_EQ(PortCount(kNicInfo), 0u) << "texts need no confirmation";
    EXPECT_EQ(NCFGetMaxTimeout(), 6) << "the port's limits are put back";
}

TEST_F(TransmitPort, WhatCannotBeWrittenOverAPortGivesMinusSix)
{
    tree.Link("dosdevices/com3", tree.path() + "/pty");
    StartPty();
    SelectPortRecord(PATH_SERIAL, "COM3", config.mac);
    struct Row {
        const char* why;
        int mask;
        QString port;
    } rows[] = {
        {"the model name is not written over a port", CHG_MODEL_NAME, "COM3"},
        {"a COM name that leads nowhere", CHG_LOCATION, "COM4"},
        {"a COM name of another form", CHG_LOCATION, "LPT3"},
    };
    for (const Row& row : rows) {
        CTransmitSequence t;
        Prepare(t, row.mask, row.port);
        t.m_strModelName = "QL-X";
        t.m_strLocation = "Till 3";
        EXPECT_EQ(Run(t), NCF_ERR_SHORT) << row.why;
    }
    for (const auto& e : pty->log().Entries()) {
        const sim::Request r = sim::ParseRequest(e.datagram.data(), e.datagram.size());
        EXPECT_NE(r.type, 'S') << "nothing was written";
    }
    EXPECT_EQ(pty->device().State().settings.location, "Till 2");
}
