// Each page on its own with the sheet's values: it shows what it was loaded with, gives back
// what the user typed, and a refused entry leaves the values as they were.
#include <QApplication>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "DialogTestSupport.h"
#include "SheetFixture.h"
#include "editor/PrinterProp.h"
#include "editor/PrinterServerProp.h"
#include "editor/SheetValues.h"
#include "editor/TcpipProp.h"
#include "editor/WirelessProp.h"
#include "toolkit/IPAddressCtrlEx.h"

using namespace sheettest;

namespace {

// What the opener gives every page here: a board reached by IP with a fixed address and a
// wireless interface in infrastructure mode without security.
SheetValues ReadFromTheDevice()
{
    SheetValues v;
    v.nPathType = PATH_WIRELESS_LAN;
    v.location = kestrone::CDeviceText("Till 4");
    v.adminName = kestrone::CDeviceText("Mia");
    v.tcpipFetched = {0x8000, Net(192, 168, 5, 20), Net(255, 255, 255, 0), Net(192, 168, 5, 1), 0x801F};
    NCF_WIRELESS_SETTINGS& air = v.wirelessFetched;
    std::strcpy(air.szSSID, "shop");
    air.bCommMode = 1;
    air.bCommModeCaps = 0x03;
    air.wChannelCaps = 0x07FF;
    air.bChannel = 6;
    air.wSecurityCapsInfra = air.wSecurityCapsAdhoc = 0x000F;
    return v;
}

using PageValues = SheetFixture;

TEST_F(PageValues, APageGivesBackWhatWasTypedAndARefusedEntryLeavesTheValues)
{
    struct Row {
        const char* why;
        std::function<CPropertyPage*()> make;
        int control;        // the edit typed into (an address control: its dotted form)
        const char* shown;  // what it shows once loaded
        QString typed;
        int refusal;  // the message of a refused entry; 0: taken
        std::function<bool(const SheetValues&)> gaveBack;
    };
    const auto ssidOf = [](const SheetValues& v) { return std::string(v.wireless.szSSID); };
    const Row rows[] = {
        {"the location", [] { return new CPrinterProp; }, 1073, "Till 4", "Back office", 0,
         [](const SheetValues& v) { return v.strLocation == "Back office"; }},
        {"a location with an umlaut", [] { return new CPrinterProp; }, 1073, "Till 4", QStringLiteral("K\u00fcche"),
         20009, nullptr},
        {"the administrator", [] { return new CPrinterServerProp; }, 1074, "Mia", "Ivan", 0,
         [](const SheetValues& v) { return v.strAdminName == "Ivan"; }},
        {"a fixed address", [] { return new CTcpipProp; }, 1043, "192.168.5.20", "192.168.5.77", 0,
         [](const SheetValues& v) { return v.tcpip.dwIPAddress == Net(192, 168, 5, 77) && v.nIpMode == 1010; }},
        {"a mask of nothing but zeros", [] { return new CTcpipProp; }, 1015, "255.255.255.0", "0.0.0.0", 20038,
         nullptr},
        {"the network name", [] { return new CWirelessProp; }, 1030, "shop", "back-room", 0,
         [&](const SheetValues& v) { return ssidOf(v) == "back-room"; }},
        {"an empty network name", [] { return new CWirelessProp; }, 1030, "shop", "", 20008, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        std::unique_ptr<CPropertyPage> page(row.make());
        page->SetStringTable(&English());
        page->Activate(ReadFromTheDevice());
        testsupport::ShowActive(*page);
        QWidget* control = testsupport::Control<QWidget>(page.get(), row.control);
        if (auto* address = qobject_cast<CIPAddressCtrlEx*>(control)) {
            uint32_t shown = 0;
            address->GetAddress(shown);
            EXPECT_EQ(QStringLiteral("%1.%2.%3.%4")
                          .arg(shown >> 24)
                          .arg(shown >> 16 & 0xFF)
                          .arg(shown >> 8 & 0xFF)
                          .arg(shown & 0xFF),
                      QLatin1String(row.shown));
            TypeAddress(address, row.typed);
        } else {
            EXPECT_EQ(qobject_cast<QLineEdit*>(control)->text(), QLatin1String(row.shown));
            Retype(control, row.typed);
        }

        // What the sheet held before: a refused entry leaves it so.
        SheetValues values;
        values.strLocation = values.strAdminName = QStringLiteral("before");
        values.tcpip.dwSubnetMask = Net(255, 255, 0, 0);
        std::strcpy(values.wireless.szSSID, "before");
        if (row.refusal)
            boxes.Expect(EnglishText(row.refusal), MessageIcon::Exclamation);
        EXPECT_EQ(page->Collect(values), row.refusal == 0);
        EXPECT_TRUE(boxes.AllShown());
        if (row.refusal) {
            EXPECT_TRUE(control == QApplication::focusWidget() || control->isAncestorOf(QApplication::focusWidget()))
                << "the refused entry has the focus";
            EXPECT_TRUE(values.strLocation == "before" && values.strAdminName == "before" &&
                        values.tcpip.dwSubnetMask == Net(255, 255, 0, 0) && ssidOf(values) == "before")
                << "nothing collected";
        } else {
            EXPECT_TRUE(row.gaveBack(values));
        }
    }
}

}  // namespace
