// End to end against simulated wireless boards with register set A and with set B: the sheet
// opens as the device list opens it and reads the board, the user changes the SSID, the
// security (WEP key 2, then WPA with a passphrase) and a detail value on the wireless page
// with key and mouse events and confirms with OK; the record the sheet hands to the transmit
// step goes through the library's settings write. The simulator's request log is checked
// byte for byte against the register layouts, its state file for what it keeps, and neither
// the trace nor the program's log shows a key.
#include <QApplication>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>

#include "DeviceSim/SimStateFile.h"
#include "InstantClock.h"
#include "SheetFixture.h"
#include "WirelessFixture.h"
#include "toolkit/StringFormat.h"

namespace wirelesstest {
namespace {

using P = CWirelessProp;
using testsupport::ToNetwork;

constexpr uint32_t kSetA = 0x51, kRadioB = 0x62, kSetB = 0x63, kSecurity = 0x64, kWep = 0x52, kPassphrase = 0x65;
constexpr char kPassword[] = "till-admin";
constexpr char kWepKey[] = "Qx7#k";
constexpr char kPassphraseText[] = "corner shop 2026";

class WirelessEndToEnd : public sheettest::SheetFixture {
protected:
    sim::DeviceConfig Board(uint16_t registerSets)
    {
        auto d = testsupport::Device(0);
        d.wireless = true;
        d.model = "QL-N100W";
        d.settings.password = kPassword;
        d.restartMs = 20;
        d.statePath = StatePath();
        auto& w = d.settings.wireless;
        w.registerSets = registerSets;
        w.ssid = "QX-OLD";
        w.commMode = 1;
        w.channel = 3;
        w.rtsEnable = 1;
        w.rtsThreshold = 2347;
        w.securityCapsInfra = 0x000F;
        w.moduleParam = 0x42;
        w.txRate = 2;
        w.rateCaps = 0x1F;
        return d;
    }

    static std::string StatePath()
    {
        return ::testing::TempDir() + "/kestrone-wireless-state-" + testsupport::TestAddress() + ".txt";
    }

    // Opens the device's sheet, runs `edit` on its wireless page, presses OK and confirms;
    // the wireless record the sheet hands over.
    NCF_WIRELESS_SETTINGS ThroughTheSheet(const sim::DeviceConfig& d, const std::function<void(CWirelessProp&)>& edit)
    {
        Select(NetworkRecord(d), PATH_WIRELESS_LAN);
        handedOver.clear();
        boxes.Expect(kestrone::FormatEntry(sheettest::EnglishText(20014), {30}), MessageIcon::Question,
                     MessageButtons::YesNo, MessageAnswer::Yes);
        EXPECT_TRUE(OpenSheet([&](CNetConfigSheet& sheet) {
            ASSERT_NE(sheet.WirelessPage(), nullptr);
            sheet.SetActivePage(3);
            edit(*sheet.WirelessPage());
            ClickButton(sheet.OkButton());
        }));
        EXPECT_FALSE(m_bLeftOpen);
        if (handedOver.size() != 1) {
            ADD_FAILURE() << "the sheet handed over " << handedOver.size() << " requests";
            return {};
        }
        EXPECT_EQ(handedOver[0].nChangeMask, CHG_WIRELESS);
        server().ClearLog();
        return handedOver[0].wireless;
    }

    // Writes the record and waits for the restart; the trace and the log must not show a key.
    void Write(const sim::DeviceConfig& d, const NCF_WIRELESS_SETTINGS& record, unsigned restarts)
    {
        trace.Clear();
        ASSERT_EQ(NCFSetSettingsByIP(ToNetwork(d.address), nullptr, &record, kPassword, kPassword), NCF_OK);
        ASSERT_TRUE(server().WaitForRestarts(d.name, restarts, 3000));
        EXPECT_TRUE(trace.Shows("QX-NEW")) << "the dumps are read: the SSID shows";
        for (const char* secret : {kWepKey, kPassphraseText, kPassword})
            EXPECT_FALSE(trace.Shows(secret)) << secret << " in\n" << trace.text();
        for (const char* secret : {kWepKey, kPassphraseText})
            EXPECT_FALSE(log.Shows(secret)) << secret;
    }

    // The data area of the first request with this letter and function.
    sim::Bytes Data(const std::string& device, char letter, uint32_t function)
    {
        for (const auto& e : server().Log()) {
            const auto r = sim::ParseRequest(e.datagram.data(), e.datagram.size());
            if (e.device == device && r.type == letter && r.function == function)
                return sim::Bytes(e.datagram.begin() + 14, e.datagram.end());
        }
        ADD_FAILURE() << "no request " << letter << " " << function;
        return sim::Bytes(80, 0);
    }

    std::map<std::string, std::string> StateFile()
    {
        std::map<std::string, std::string> values;
        EXPECT_TRUE(sim::ReadStateFile(StatePath(), values));
        return values;
    }

    static uint16_t Be16(const sim::Bytes& b, size_t at) { return uint16_t(b[at] << 8 | b[at + 1]); }
    static std::string Text(const sim::Bytes& b, size_t at, size_t n)
    {
        return std::string(b.begin() + at, b.begin() + at + n);
    }

    void TearDown() override
    {
        SheetFixture::TearDown();
        std::remove(StatePath().c_str());
    }

    testsupport::InstantClock clock;
    LogCapture log;
};

// On the page: a new SSID, WEP 64-bit with key 2 in use and typed, RTS threshold 1500 in the
// detail dialog.
void ChangeToWepKey2(CWirelessProp& page)
{
    Retype(&page, P::IDC_SSID, "QX-NEW");
    ClickOn(&page, P::IDC_SEC_WEP);
    ChooseEntry(&page, P::IDC_KEY_IN_USE, 1);
    TypeInto(&page, P::IDC_KEY2, kWepKey);
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<CWirelessDetail*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        Retype(dialog, CWirelessDetail::IDC_RTS_THRESHOLD, "1500");
        ClickOn(dialog, 1);
    });
    ClickOn(&page, P::IDC_WIRELESS_DETAIL_SETTING);
}

// On the page: WPA with a passphrase.
void ChangeToWpa(CWirelessProp& page)
{
    ClickOn(&page, P::IDC_SEC_WPA);
    TypeInto(&page, P::IDC_PRE_SHARED_KEY, kPassphraseText);
}

void ExpectSecurityRequest(const sim::Bytes& data, const sim::DeviceConfig& d, uint8_t security)
{
    sim::Bytes expected(d.mac, d.mac + 6);
    expected.insert(expected.end(), {0, security, 1});  // open system, key 2 counted from 0
    EXPECT_EQ(sim::Hex(data), sim::Hex(expected));
}

// S 0x52 with key 2 alone: key mask 0x02, one key of 5 bytes.
void ExpectKey2Request(const sim::Bytes& data, const sim::DeviceConfig& d)
{
    sim::Bytes expected(d.mac, d.mac + 6);
    expected.insert(expected.end(), {0, 0x02, 1, 5});
    expected.insert(expected.end(), kWepKey, kWepKey + 5);
    EXPECT_EQ(sim::Hex(data), sim::Hex(expected));
}

void ExpectPassphraseRequest(const sim::Bytes& data, const sim::DeviceConfig& d)
{
    sim::Bytes expected(d.mac, d.mac + 6);
    expected.push_back(uint8_t(std::strlen(kPassphraseText)));
    expected.insert(expected.end(), kPassphraseText, kPassphraseText + std::strlen(kPassphraseText));
    EXPECT_EQ(sim::Hex(data), sim::Hex(expected));
}

TEST_F(WirelessEndToEnd, RegisterSetA)
{
    const auto d = Board(0x0001);
    StartDevices({d});
    Write(d, ThroughTheSheet(d, ChangeToWepKey2), 1);

    // S 0x51: the block as read with the page's fields laid over it.
    const sim::Bytes setA = Data(d.name, 'S', kSetA);
    ASSERT_EQ(setA.size(), 55u);
    EXPECT_EQ(setA[6], 1) << "infrastructure";
    EXPECT_EQ(setA[7], 3) << "channel as read";
    EXPECT_EQ(Text(setA, 8, 32), std::string("QX-NEW") + std::string(26, '\0'));
    EXPECT_EQ(setA[43], 1);
    EXPECT_EQ(Be16(setA, 44), 1500);
    ExpectSecurityRequest(Data(d.name, 'S', kSecurity), d, 1);
    ExpectKey2Request(Data(d.name, 'S', kWep), d);
    EXPECT_EQ(server().CountRequests(d.name, kPassphrase), 0u);
    auto state = StateFile();
    EXPECT_EQ(state["ssid"], "QX-NEW");
    EXPECT_EQ(state["security"], "1");
    EXPECT_EQ(state["key-index"], "1");
    EXPECT_EQ(state["rts-threshold"], "1500");
    EXPECT_EQ(state["wep-key2"], sim::Hex(sim::Bytes(kWepKey, kWepKey + 5)));
    EXPECT_EQ(state["wep-key1"], "") << "a key not typed is not sent";

    // The device now uses WEP; WPA with a passphrase, variant 4 by the infrastructure caps.
    Write(d, ThroughTheSheet(d, ChangeToWpa), 2);
    ExpectSecurityRequest(Data(d.name, 'S', kSecurity), d, 4);
    ExpectPassphraseRequest(Data(d.name, 'S', kPassphrase), d);
    EXPECT_EQ(server().CountRequests(d.name, kWep), 0u);
    state = StateFile();
    EXPECT_EQ(state["security"], "4");
    EXPECT_EQ(state["ssid"], "QX-NEW");
}

TEST_F(WirelessEndToEnd, RegisterSetB)
{
    auto d = Board(0x0002);
    d.settings.wireless.commMode = 0;  // ad hoc: the channel is the page's
    d.settings.wireless.securityCapsAdhoc = 0x0007;
    StartDevices({d});
    Write(d, ThroughTheSheet(d, ChangeToWepKey2), 1);

    // S 0x62: rate and channel, byte 6 as read.
    const sim::Bytes radio = Data(d.name, 'S', kRadioB);
    ASSERT_EQ(radio.size(), 9u);
    EXPECT_EQ(radio[6], 0x42);
    EXPECT_EQ(radio[7], 2);
    EXPECT_EQ(radio[8], 3);
    // S 0x63: the block as read with the page's fields laid over it.
    const sim::Bytes setB = Data(d.name, 'S', kSetB);
    ASSERT_EQ(setB.size(), 49u);
    EXPECT_EQ(setB[6], 0) << "ad hoc";
    EXPECT_EQ(Text(setB, 7, 32), std::string("QX-NEW") + std::string(26, '\0'));
    EXPECT_EQ(setB[41], 1);
    EXPECT_EQ(Be16(setB, 42), 1500);
    ExpectSecurityRequest(Data(d.name, 'S', kSecurity), d, 1);
    ExpectKey2Request(Data(d.name, 'S', kWep), d);
    auto state = StateFile();
    EXPECT_EQ(state["ssid"], "QX-NEW");
    EXPECT_EQ(state["wep-key2"], sim::Hex(sim::Bytes(kWepKey, kWepKey + 5)));

    // WPA in ad hoc, whose caps lack bit 3: variant 3.
    Write(d, ThroughTheSheet(d, ChangeToWpa), 2);
    ExpectSecurityRequest(Data(d.name, 'S', kSecurity), d, 3);
    ExpectPassphraseRequest(Data(d.name, 'S', kPassphrase), d);
    state = StateFile();
    EXPECT_EQ(state["security"], "3");
    EXPECT_EQ(state["passphrase"], kPassphraseText);
}

TEST_F(WirelessEndToEnd, InTheSheetThePageChecksItselfWhenLeftAndAnUntouchedPageChangesNothing)
{
    const auto d = Board(0x0001);
    StartDevices({d});
    Select(NetworkRecord(d), PATH_WIRELESS_LAN);
    handedOver.clear();
    EXPECT_TRUE(OpenSheet([&](CNetConfigSheet& sheet) {
        sheet.SetActivePage(3);
        CWirelessProp& page = *sheet.WirelessPage();
        // Leaving the page with an empty SSID: 20008, and the page stays in front.
        wirelesstest::Retype(&page, P::IDC_SSID, "");
        QTabBar* tabs = sheet.findChild<QTabBar*>();
        ASSERT_NE(tabs, nullptr);
        boxes.Expect(sheettest::EnglishText(20008), MessageIcon::Exclamation);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        EXPECT_EQ(sheet.GetActiveIndex(), 3);
        EXPECT_EQ(testsupport::FocusedControlId(), P::IDC_SSID);
        // The device's SSID typed again: no change, OK closes without a question.
        TypeInto(&page, P::IDC_SSID, "QX-OLD");
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(0).center());
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        ClickButton(sheet.OkButton());
    }));
    EXPECT_FALSE(m_bLeftOpen);
    EXPECT_TRUE(handedOver.empty());
    EXPECT_EQ(server().CountRequests(d.name, kSecurity, 'S'), 0u) << "nothing written";
}

}  // namespace
}  // namespace wirelesstest
