// The sheet's buttons: what OK hands to the transmit step and when it asks first, what
// counts as a change, and Cancel and the title bar's close button after an edit.
#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include "SheetFixture.h"
#include "editor/PrinterProp.h"
#include "editor/PrinterServerProp.h"
#include "editor/TcpipProp.h"
#include "toolkit/IPAddressCtrlEx.h"
#include "toolkit/StringFormat.h"

using namespace sheettest;

namespace {

// Drives a whole sheet the way a user does and checks what leaves it. A test picks a device with
// Select and lets OpenSheet run a callback that types and clicks on the open sheet; expected boxes
// are queued before the click that raises them. Afterwards handedOver holds the transmit requests,
// refreshed the paths that were refreshed, and m_bLeftOpen tells whether the callback left the
// sheet open. SheetButtons begins with one wired device already selected, while the SheetChanges
// tests start and select their own.
QRadioButton* Mode(CNetConfigSheet& sheet, int id)
{
    return kestrone::FindControlAs<QRadioButton>(sheet.TcpipPage(), id);
}
CIPAddressCtrlEx* Address(CNetConfigSheet& sheet, int id)
{
    return kestrone::FindControlAs<CIPAddressCtrlEx>(sheet.TcpipPage(), id);
}

using SheetChanges = SheetFixture;

class SheetButtons : public SheetFixture {
protected:
    // The settings have to be complete before StartDevices, and Select comes last, once the device
    // it points to is running. Method 0x8000 is a fixed address, so clicking another mode makes a
    // TCP/IP change.
    void SetUp() override
    {
        SheetFixture::SetUp();
        device = testsupport::Device(0);
        device.name = "dev";
        device.settings.location = "Till 1";
        device.settings.admin = "Mia";
        device.settings.subnetMask = 0xFFFFFF00;
        device.settings.gateway = 0;
        device.settings.ipMethod = 0x8000;
        device.settings.ipMethodCaps = 0x801F;
        StartDevices({device});
        Select(NetworkRecord(device), PATH_WIRED_LAN);
    }
    // The seconds are part of the expected text, so a confirmation that names another waiting time
    // does not match.
    static QString Confirm(int seconds)
    {
        return kestrone::FormatEntry(EnglishText(CNetConfigSheet::kMsgConfirmTransmit), {seconds});
    }
    static QLineEdit* Location(CNetConfigSheet& sheet)
    {
        return kestrone::FindControlAs<QLineEdit>(sheet.PrinterPage(), 1073);
    }
    static void ShowTcpip(CNetConfigSheet& sheet) { sheet.SetActivePage(2); }
    size_t RequestCount() { return Requests(device.name).size(); }

    sim::DeviceConfig device;
};

}  // namespace

TEST_F(SheetButtons, OkWithoutAChangeClosesWithoutAskingOrContactingTheDevice)
{
    // Opening the sheet may itself contact the device, so the requests are counted inside the
    // callback and the later count is compared with that, not with zero.
    size_t afterOpening = 0;
    ASSERT_TRUE(OpenSheet([&](CNetConfigSheet& sheet) {
        afterOpening = RequestCount();
        ClickButton(sheet.OkButton());
    }));
    EXPECT_FALSE(m_bLeftOpen);
    EXPECT_EQ(RequestCount(), afterOpening) << "nothing is sent after the sheet opened";
    EXPECT_TRUE(boxes.Shown().empty());
    EXPECT_TRUE(handedOver.empty());
    EXPECT_TRUE(refreshed.empty());
}

TEST_F(SheetButtons, TheConfirmationNamesThirtySecondsWithARestartAndTenWithout)
{
    struct Row {
        const char* why;
        std::function<void(CNetConfigSheet&)> edit;
        int mask;
        int seconds;
    };
    // The location and the administrator name get 10 seconds, each on its own; once the TCP/IP bit
    // joins in, the whole request gets 30.
    const Row rows[] = {
        {"location only", [](CNetConfigSheet& s) { Retype(Location(s), "Till 9"); }, CHG_LOCATION, 10},
        {"administrator only",
         [](CNetConfigSheet& s) {
             s.SetActivePage(1);
             Retype(kestrone::FindControl(s.PrintServerPage(), 1074), "Noah");
         },
         CHG_ADMIN, 10},
        {"TCP/IP and location",
         [](CNetConfigSheet& s) {
             Retype(Location(s), "Till 9");
             ShowTcpip(s);
             ClickButton(Mode(s, 1012));
         },
         CHG_LOCATION | CHG_TCPIP, 30},
    };
    for (const Row& row : rows) {
        // The fixture's records last across OpenSheet calls, so they are emptied for each row;
        // otherwise the second row would find two requests.
        handedOver.clear();
        refreshed.clear();
        boxes.Expect(Confirm(row.seconds), MessageIcon::Question, MessageButtons::YesNo, MessageAnswer::Yes);
        ASSERT_TRUE(OpenSheet([&](CNetConfigSheet& sheet) {
            row.edit(sheet);
            ClickButton(sheet.OkButton());
        })) << row.why;
        EXPECT_FALSE(m_bLeftOpen) << row.why;
        ASSERT_EQ(handedOver.size(), 1u) << row.why;
        const TRANSMIT_REQUEST& r = handedOver[0];
        // Exact equality also shows that the pages a row did not touch add no bit.
        EXPECT_EQ(r.nChangeMask, row.mask) << row.why;
        EXPECT_EQ(r.dwAddress, testsupport::ToNetwork(device.address)) << row.why;
        EXPECT_EQ(r.pMacAddress, nullptr) << row.why;
        EXPECT_EQ(r.pComSettings, &com) << row.why;
        EXPECT_EQ(r.pModelNameTarget, nullptr) << "the board's reply had the extended block";
        EXPECT_EQ(refreshed, std::vector<int>{PATH_WIRED_LAN}) << row.why;
        if (row.mask & CHG_LOCATION) {
            EXPECT_EQ(r.strLocation, QStringLiteral("Till 9"));
        }
        if (row.mask & CHG_ADMIN) {
            EXPECT_EQ(r.strAdminName, QStringLiteral("Noah"));
        }
        if (row.mask & CHG_TCPIP) {
            // The device reported 0x8000; one click on DHCP yields 0x0014, without the
            // fixed-address bit.
            EXPECT_EQ(r.tcpip.wIPMethod, 0x0004 | 0x0010) << "DHCP alone, APIPA ticked by the click";
            EXPECT_EQ(r.tcpip.wIPMethodCaps, 0x801F);
        }
    }
}

TEST_F(SheetButtons, NoToTheConfirmationAndAFailedTransmitKeepTheSheetAndItsEntries)
{
    // One answer per click on OK: the first click ends at No before anything is handed over, the
    // second reaches the transmit step, which fails.
    boxes.Expect(Confirm(10), MessageIcon::Question, MessageButtons::YesNo, MessageAnswer::No);
    boxes.Expect(Confirm(10), MessageIcon::Question, MessageButtons::YesNo, MessageAnswer::Yes);
    transmitSucceeds = false;
    ASSERT_TRUE(OpenSheet([&](CNetConfigSheet& sheet) {
        Retype(Location(sheet), "Till 9");
        ClickButton(sheet.OkButton());
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_TRUE(handedOver.empty());
        ClickButton(sheet.OkButton());
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_EQ(handedOver.size(), 1u);
        EXPECT_EQ(Location(sheet)->text(), QStringLiteral("Till 9"));
        EXPECT_EQ(sheet.m_bTransmitted, 0);
    }));
    EXPECT_TRUE(m_bLeftOpen);
    EXPECT_TRUE(refreshed.empty());
}

TEST_F(SheetButtons, CancelAndCloseAfterAnEditAskAndNoKeepsEveryEntry)
{
    const QString discard = EnglishText(20032);
    // Three questions for three attempts: Cancel, the title bar, and Cancel again, which is the
    // one answered Yes.
    boxes.Expect(discard, MessageIcon::Question, MessageButtons::YesNo, MessageAnswer::No);
    boxes.Expect(discard, MessageIcon::Question, MessageButtons::YesNo, MessageAnswer::No);
    boxes.Expect(discard, MessageIcon::Question, MessageButtons::YesNo, MessageAnswer::Yes);
    ASSERT_TRUE(OpenSheet([&](CNetConfigSheet& sheet) {
        Retype(Location(sheet), "Till 9");
        sheet.SetActivePage(1);
        Retype(kestrone::FindControl(sheet.PrintServerPage(), 1074), "Noah");
        ClickButton(sheet.CancelButton());
        // A failing ASSERT inside the callback leaves the callback, not the test, so the checks
        // after OpenSheet still run.
        ASSERT_TRUE(sheet.isVisible()) << "No keeps the sheet";
        EXPECT_EQ(Location(sheet)->text(), QStringLiteral("Till 9"));
        EXPECT_EQ(kestrone::FindControlAs<QLineEdit>(sheet.PrintServerPage(), 1074)->text(), QStringLiteral("Noah"));
        EXPECT_FALSE(sheet.close()) << "the title bar's close asks too";
        ASSERT_TRUE(sheet.isVisible());
        EXPECT_EQ(Location(sheet)->text(), QStringLiteral("Till 9"));
        ClickButton(sheet.CancelButton());
        EXPECT_FALSE(sheet.isVisible()) << "Yes closes it";
    }));
    EXPECT_FALSE(m_bLeftOpen);
    EXPECT_TRUE(handedOver.empty());
}

TEST_F(SheetButtons, CancelWithoutAChangeClosesAtOnce)
{
    ASSERT_TRUE(OpenSheet([&](CNetConfigSheet& sheet) { ClickButton(sheet.CancelButton()); }));
    EXPECT_FALSE(m_bLeftOpen);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(SheetButtons, TheChangedPageThatRefusesComesToTheFrontAndNothingIsSent)
{
    ASSERT_TRUE(OpenSheet([&](CNetConfigSheet& sheet) {
        ShowTcpip(sheet);
        // Two pages are about to hold a bad entry. SetActivePage leaves the TCP/IP page without
        // raising a box, unlike the tab click in LeavingAPageForAnotherTabChecksItFirst, so both
        // entries are still there when OK is clicked.
        TypeAddress(Address(sheet, 1016), "127.0.0.1");
        sheet.SetActivePage(0);
        Retype(Location(sheet), QStringLiteral("Kasse \u00fc"));
        // Only the printer page's refusal shows: the sheet stops at the first.
        boxes.Expect(EnglishText(20009), MessageIcon::Exclamation);
        ClickButton(sheet.OkButton());
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        EXPECT_EQ(QApplication::focusWidget(), Location(sheet));
        Retype(Location(sheet), "Kasse 2");
        // With the location repaired, the second OK gets as far as the TCP/IP page, which still
        // holds 127.0.0.1.
        boxes.Expect(EnglishText(20037), MessageIcon::Exclamation);
        ClickButton(sheet.OkButton());
        EXPECT_EQ(sheet.GetActiveIndex(), 2) << "the TCP/IP page is brought to the front";
        EXPECT_TRUE(sheet.isVisible());
    }));
    EXPECT_TRUE(handedOver.empty());
}

TEST_F(SheetChanges, WhatCountsAsATcpipChange)
{
    struct Row {
        const char* why;
        uint16_t method;  // as the device reports it
        std::function<void(CNetConfigSheet&)> edit;
        bool changed;
    };
    // Clicking DHCP also ticks APIPA, so 0x0004 becomes 0x0014. A device at 0x0004 therefore
    // counts as changed by a click on the mode it already has, while one at 0x0014 does not.
    const Row rows[] = {
        {"retyping the same fixed address", 0x8000,
         [](CNetConfigSheet& s) {
             Address(s, 1043)->Field(3)->setFocus();
             const QString last = Address(s, 1043)->Field(3)->text();
             QTest::keyClick(Address(s, 1043)->Field(3), Qt::Key_Backspace);
             QTest::keyClicks(Address(s, 1043)->Field(3), last.right(1));
         },
         false},
        {"another fixed address", 0x8000,
         [](CNetConfigSheet& s) {
             Address(s, 1043)->Field(3)->setFocus();
             // The last digit is swapped for a 9, so the row needs a device address that does not
             // already end in 9.
             QTest::keyClick(Address(s, 1043)->Field(3), Qt::Key_Backspace);
             QTest::keyClicks(Address(s, 1043)->Field(3), "9");
         },
         true},
        {"DHCP to DHCP with APIPA", 0x0004,
         [](CNetConfigSheet& s) { ClickButton(kestrone::FindControl(s.TcpipPage(), 1051)); }, true},
        {"DHCP clicked again", 0x0004, [](CNetConfigSheet& s) { ClickButton(Mode(s, 1012)); }, true},
        {"DHCP with APIPA clicked again", 0x0014, [](CNetConfigSheet& s) { ClickButton(Mode(s, 1012)); }, false},
        {"fixed address to Auto", 0x8000, [](CNetConfigSheet& s) { ClickButton(Mode(s, 1011)); }, true},
    };
    std::vector<sim::DeviceConfig> devices;
    // The method is what the device reports, so each row needs a device of its own, kept at the
    // same index as the row.
    for (int i = 0; i < int(std::size(rows)); ++i) {
        auto d = testsupport::Device(i);
        d.name = "row" + std::to_string(i);
        d.settings.ipMethod = rows[i].method;
        d.settings.ipMethodCaps = 0x801F;
        devices.push_back(d);
    }
    StartDevices(devices);
    for (int i = 0; i < int(std::size(rows)); ++i) {
        const Row& row = rows[i];
        Select(NetworkRecord(devices[i]), PATH_WIRED_LAN);
        ASSERT_TRUE(OpenSheet([&](CNetConfigSheet& sheet) {
            sheet.SetActivePage(2);
            row.edit(sheet);
            // The mask is read while the sheet is open and OK is never clicked, so no confirmation
            // has to be expected.
            EXPECT_EQ(bool(sheet.GetChangeMask() & CHG_TCPIP), row.changed) << row.why;
        })) << row.why;
    }
}

TEST_F(SheetButtons, LeavingAPageForAnotherTabChecksItFirst)
{
    ASSERT_TRUE(OpenSheet([&](CNetConfigSheet& sheet) {
        auto* tabs = sheet.findChild<QTabBar*>();
        ASSERT_NE(tabs, nullptr);
        // Real clicks on the tab bar are used because they take the checked way out of a page,
        // which SetActivePage does not.
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(2).center());
        ASSERT_EQ(sheet.GetActiveIndex(), 2);
        TypeAddress(Address(sheet, 1016), "0.0.0.1");
        boxes.Expect(EnglishText(20037), MessageIcon::Exclamation);
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(0).center());
        EXPECT_EQ(sheet.GetActiveIndex(), 2) << "the refusing page stays in front";
        EXPECT_EQ(testsupport::FocusedControlId(), 1016);
        TypeAddress(Address(sheet, 1016), "0.0.0.0");
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(0).center());
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
    }));
}

TEST_F(SheetChanges, TheSsidTypedAgainIsNoWirelessChangeAnyWepKeyTypedIsOne)
{
    struct Row {
        const char* why;
        int edit;
        const char* text;
        bool changed;
    };
    // The last row types the very key the device holds, five letters for a wepKeyLength of 5, and
    // it still counts as a change; typing the stored SSID again does not.
    const Row rows[] = {
        {"the SSID typed again", 1030, "shop-floor", false},
        {"another SSID", 1030, "shop-floor-2", true},
        {"a WEP key typed, whatever the device keeps", 1018, "abcde", true},
    };
    auto d = testsupport::Device(0);
    d.name = "wifi";
    d.wireless = true;
    d.settings.wireless.ssid = "shop-floor";
    d.settings.wireless.security = 1;
    d.settings.wireless.wepKeyLength = 5;
    d.settings.wireless.wepKeys[0] = {'a', 'b', 'c', 'd', 'e'};
    StartDevices({d});
    for (const Row& row : rows) {
        Select(NetworkRecord(d), PATH_WIRELESS_LAN);
        ASSERT_TRUE(OpenSheet([&](CNetConfigSheet& sheet) {
            // Page 3 is the wireless page; the assertion keeps the steps below from asking a
            // shorter sheet for it.
            ASSERT_EQ(sheet.GetPageCount(), 4);
            sheet.SetActivePage(3);
            // Loading the pages alone must make no change, so that the bit seen after the typing
            // comes from the typing.
            EXPECT_EQ(sheet.GetChangeMask(), 0) << row.why << ": nothing typed yet";
            Retype(kestrone::FindControl(sheet.GetPage(3), row.edit), QString::fromLatin1(row.text));
            EXPECT_EQ(bool(sheet.GetChangeMask() & CHG_WIRELESS), row.changed) << row.why;
        })) << row.why;
    }
}
