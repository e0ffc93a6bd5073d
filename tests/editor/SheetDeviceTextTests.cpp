// Device texts in the sheet: a wireless board whose SSID is not UTF-8 ("Caf\xE9") and whose
// location, administrator name and printer model carry bidirectional controls and control
// bytes. The pages show them by the one device-text rule, visibly; leaving every page raises
// no message, the untouched texts are no change, and OK after a change on another page (or
// on the wireless page beside the SSID) is accepted and writes the SSID's own bytes.
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "InstantClock.h"
#include "SheetFixture.h"
#include "editor/PrinterProp.h"
#include "editor/PrinterServerProp.h"
#include "editor/WirelessProp.h"
#include "model/DeviceText.h"
#include "toolkit/StringFormat.h"

using namespace sheettest;

namespace {

constexpr char kPassword[] = "till-admin";
const std::string kSsid = "Caf\xe9";  // Latin-1: not valid UTF-8
const std::string kLocation = "Till \xe2\x80\xae"
                              "1 roob\x07";
const std::string kAdmin = "Ops \xe2\x81\xa6"
                           "team";
const std::string kModel = "QX-\xe2\x80\xae"
                           "200";

class SheetDeviceTexts : public SheetFixture {
protected:
    static sim::DeviceConfig Board()
    {
        auto d = testsupport::Device(0);
        d.name = "texts";
        d.wireless = true;
        d.model = "QL-N100W";
        d.restartMs = 20;
        d.settings.password = kPassword;
        d.settings.location = kLocation;
        d.settings.admin = kAdmin;
        d.settings.board.printerModel = kModel;
        d.settings.link.ssid = kSsid;
        auto& w = d.settings.wireless;
        w.ssid = kSsid;
        w.security = 3;  // a pre-shared key, so turning security off needs no key typed
        return d;
    }

    static QLineEdit* Edit(CPropertyPage* page, int id) { return kestrone::FindControlAs<QLineEdit>(page, id); }

    // Leaves every page for the next one with mouse clicks on its tab, as a person would.
    static void VisitEveryPage(CNetConfigSheet& sheet)
    {
        auto* tabs = sheet.findChild<QTabBar*>();
        ASSERT_NE(tabs, nullptr);
        for (int index = 1; index <= sheet.GetPageCount(); ++index) {
            const int next = index % sheet.GetPageCount();
            QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(next).center());
            EXPECT_EQ(sheet.GetActiveIndex(), next) << "page " << index - 1 << " refused to be left";
        }
    }

    testsupport::InstantClock clock;
};

TEST_F(SheetDeviceTexts, ShownVisiblyAndUntouchedTheyAreNoChange)
{
    const auto d = Board();
    StartDevices({d});
    STPRINTER_INFO record = NetworkRecord(d);
    record.wFlags |= PIF_NO_EXT_INFO;  // the model name is editable
    Select(record, PATH_WIRELESS_LAN);

    struct Row {
        const char* why;
        std::function<void(CNetConfigSheet&)> edit;
        int mask;
    };
    const Row rows[] = {
        {"nothing touched", [](CNetConfigSheet&) {}, 0},
        {"the location changed on the printer page",
         [](CNetConfigSheet& sheet) { Retype(Edit(sheet.PrinterPage(), 1073), "Till 9"); }, CHG_LOCATION},
        {"security turned off on the wireless page, the SSID left as it is",
         [](CNetConfigSheet& sheet) {
             sheet.SetActivePage(3);
             ClickButton(kestrone::FindControlAs<QRadioButton>(sheet.WirelessPage(), CWirelessProp::IDC_SEC_NONE));
         },
         CHG_WIRELESS},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        handedOver.clear();
        ASSERT_TRUE(OpenSheet([&](CNetConfigSheet& sheet) {
            ASSERT_EQ(sheet.GetPageCount(), 4);
            EXPECT_EQ(Edit(sheet.PrinterPage(), 1073)->text(), u"Till \\u202e1 roob\\x07"_qs);
            EXPECT_EQ(Edit(sheet.PrinterPage(), 1035)->text(), u"QX-\\u202e200"_qs);
            EXPECT_EQ(Edit(sheet.PrintServerPage(), 1074)->text(), u"Ops \\u2066team"_qs);
            EXPECT_EQ(kestrone::FindControlAs<QLabel>(sheet.PrintServerPage(), 1120)->text(), u"Caf\u00e9"_qs);
            EXPECT_EQ(Edit(sheet.WirelessPage(), CWirelessProp::IDC_SSID)->text(), u"Caf\u00e9"_qs);
            VisitEveryPage(sheet);
            EXPECT_EQ(sheet.GetChangeMask(), 0) << "untouched texts are no change";

            row.edit(sheet);
            EXPECT_EQ(sheet.GetChangeMask(), row.mask);
            if (row.mask)
                boxes.Expect(kestrone::FormatEntry(EnglishText(CNetConfigSheet::kMsgConfirmTransmit),
                                                   {row.mask & CHG_WIRELESS ? 30 : 10}),
                             MessageIcon::Question, MessageButtons::YesNo, MessageAnswer::Yes);
            ClickButton(sheet.OkButton());
        }));
        EXPECT_FALSE(m_bLeftOpen) << "OK is accepted";
        ASSERT_EQ(handedOver.size(), row.mask ? 1u : 0u);
        if (!row.mask)
            continue;
        const NCF_WIRELESS_SETTINGS& w = handedOver[0].wireless;
        EXPECT_EQ(kestrone::FieldBytes(w.szSSID, sizeof w.szSSID), kSsid) << "the device's own bytes";
        if (row.mask & CHG_WIRELESS) {
            ASSERT_EQ(NCFSetSettingsByIP(testsupport::ToNetwork(d.address), nullptr, &w, kPassword, kPassword), NCF_OK);
            ASSERT_TRUE(server().WaitForRestarts(d.name, 1, 3000));
            EXPECT_EQ(server().device(d.name).State().settings.wireless.ssid, kSsid);
            EXPECT_EQ(server().device(d.name).State().settings.wireless.security, 0);
        }
    }
}

}  // namespace
