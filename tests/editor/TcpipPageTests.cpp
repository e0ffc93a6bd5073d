// The TCP/IP page on its own in a sheet: what it offers for the interface's capabilities,
// the record it collects, and the addresses it refuses.
#include <QCheckBox>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include "SheetFixture.h"
#include "editor/TcpipProp.h"
#include "toolkit/IPAddressCtrlEx.h"

using namespace sheettest;

namespace {

// These tests drive the TCP/IP page by its numeric control ids and read back the mode, the enabled
// controls, the method word it collects or the message it refuses with. Record makes the settings
// as fetched from a device, and Open puts them into a new sheet's values and shows the page. In
// the method word 0x8000 is the fixed address, 0x0010 APIPA, 0x0008 set by ping and the low three
// bits the automatic methods, of which 0x0004 is DHCP. Open replaces both sheet and page, so a
// control pointer from before it must not be used after it.
NCF_TCPIP_SETTINGS Record(uint16_t caps, uint16_t method)
{
    NCF_TCPIP_SETTINGS r{};
    r.wIPMethodCaps = caps;
    r.wIPMethod = method;
    r.dwIPAddress = Net(192, 168, 5, 20);
    r.dwSubnetMask = Net(255, 255, 255, 0);
    r.dwGateway = Net(192, 168, 5, 1);
    return r;
}

// A sheet with only the TCP/IP page, shown and active.
class TcpipPage : public SheetFixture {
protected:
    void Open(const NCF_TCPIP_SETTINGS& fetched, uint16_t hardware = 0, int qln = 0, int wireless = 0,
              uint16_t deviceFlags = 0)
    {
        sheet = std::make_unique<CNetConfigSheet>(&English());
        page = new CTcpipProp;
        SheetValues& values = sheet->Values();
        // The values are filled before the page is added and shown, so they are in place whenever
        // the page reads them.
        values.tcpipFetched = fetched;
        values.wHardwareVersion = hardware;
        values.bQLN = qln;
        values.bWireless = wireless;
        values.wDeviceFlags = deviceFlags;
        sheet->AddPage(page);
        testsupport::ShowActive(*sheet);
    }
    QRadioButton* Radio(int id) const { return testsupport::Control<QRadioButton>(page, id); }
    QCheckBox* Box(int id) const { return testsupport::Control<QCheckBox>(page, id); }
    CIPAddressCtrlEx* Address(int id) const { return testsupport::Control<CIPAddressCtrlEx>(page, id); }
    uint16_t CollectedMethod()
    {
        // The record starts zeroed, so bits of the fetched method show up here only if the page
        // writes them itself.
        NCF_TCPIP_SETTINGS out{};
        page->CollectSettings(out);
        return out.wIPMethod;
    }

    std::unique_ptr<CNetConfigSheet> sheet;
    CTcpipProp* page = nullptr;
};

}  // namespace

TEST_F(TcpipPage, AllThreeAutomaticMethodsSelectAutoAndKeepTheirRadios)
{
    // 0x8007 is the fixed-address bit plus all three automatic bits. The automatic bits decide the
    // mode, so 1011 (Auto) is selected and not 1010 (Manual).
    Open(Record(0x801F, 0x8007));
    EXPECT_EQ(page->GetSelectedMode(), 1011);
    for (const int id : {1012, 1013, 1014}) {
        EXPECT_TRUE(Radio(id)->isVisible()) << id;
        EXPECT_TRUE(Radio(id)->isEnabled()) << id;
    }
    EXPECT_FALSE(Address(1043)->isEnabled());
    uint32_t shown = 0;
    EXPECT_EQ(Address(1043)->GetAddress(shown), 4);
    EXPECT_EQ(shown, 0xC0A80514u);
    // The mask stays open under Auto, whereas DHCP alone disables it.
    EXPECT_TRUE(Address(1015)->isEnabled());
    EXPECT_EQ(CollectedMethod(), 0x8007) << "unchanged entries give the record back";
}

TEST_F(TcpipPage, DhcpAloneHidesTheMethodRadiosAndAutoWritesDhcpWithoutTheFixedBit)
{
    // 0x8014 offers the fixed address, APIPA and DHCP. With a single automatic method there is
    // nothing to choose between, so Auto alone stands for it.
    Open(Record(0x8014, 0x8000));
    EXPECT_EQ(page->GetSelectedMode(), 1010);
    for (const int id : {1012, 1013, 1014})
        EXPECT_FALSE(Radio(id)->isVisible()) << id;
    ClickButton(Radio(1011));
    EXPECT_TRUE(Box(1051)->isChecked()) << "choosing an automatic mode ticks APIPA where offered";
    // 0x0004 for DHCP plus 0x0010 for APIPA; the 0x8000 that was read is dropped because the mode
    // was changed by a click.
    EXPECT_EQ(CollectedMethod(), 0x0014);
    ClickButton(Box(1051));
    EXPECT_EQ(CollectedMethod(), 0x0004);
}

TEST_F(TcpipPage, WithoutTheFixedAddressCapabilityManualIsDisabledButMayStaySelected)
{
    // The capabilities lack 0x8000 and the method has no bit set, so Manual ends up checked and
    // disabled at once.
    Open(Record(0x001F, 0x0000));
    EXPECT_FALSE(Radio(1010)->isEnabled());
    EXPECT_TRUE(Radio(1010)->isChecked()) << "no automatic method is current";
}

TEST_F(TcpipPage, ManualClearsAndDisablesApipa)
{
    Open(Record(0x801F, 0x0014));
    EXPECT_EQ(page->GetSelectedMode(), 1012);
    EXPECT_TRUE(Box(1051)->isChecked());
    EXPECT_FALSE(Address(1015)->isEnabled()) << "DHCP brings its own mask";
    ClickButton(Radio(1010));
    EXPECT_FALSE(Box(1051)->isChecked());
    EXPECT_FALSE(Box(1051)->isEnabled());
    EXPECT_TRUE(Address(1043)->isEnabled());
    // Both bits of the 0x0014 that was read are gone: DHCP through the mode, APIPA through the
    // cleared box.
    EXPECT_EQ(CollectedMethod(), 0x8000) << "never APIPA with the fixed-address bit alone";
}

TEST_F(TcpipPage, TypingAnAddressUnchecksSetByPing)
{
    Open(Record(0x801F, 0x8008));
    EXPECT_TRUE(Box(1042)->isChecked()) << "as read: filling the controls is not typing";
    // The typing goes into the gateway, not the address, and still clears the tick; 0x8008 becomes
    // 0x8000.
    TypeAddress(Address(1016), "192.168.5.254");
    EXPECT_FALSE(Box(1042)->isChecked());
    EXPECT_EQ(CollectedMethod(), 0x8000);
}

TEST_F(TcpipPage, ManualKeepsSetByPingAsTheUserLeftIt)
{
    struct Row {
        const char* why;
        uint16_t method;  // as read
        uint16_t written;
    };
    const Row rows[] = {
        {"unticked on Manual, Manual clicked again", 0x8008, 0x8000},
        {"unticked on DHCP, then Manual", 0x000C, 0x8000},
        {"ticked on Manual, Manual clicked again", 0x8000, 0x8008},
    };
    for (const Row& row : rows) {
        Open(Record(0x801F, row.method));
        // Bit 0x0008 is the box's state as read: 0x8008 and 0x000C start ticked, 0x8000 starts
        // unticked.
        const bool readTicked = row.method & 0x0008;
        ASSERT_EQ(Box(1042)->isChecked(), readTicked) << row.why;
        ClickButton(Box(1042));
        // In the first and third rows Manual is already selected, so this click must not bring
        // back the state that was read. In the second it really changes the mode from DHCP.
        ClickButton(Radio(1010));
        EXPECT_EQ(Box(1042)->isChecked(), !readTicked) << row.why;
        EXPECT_EQ(CollectedMethod(), row.written) << row.why;
    }
}

TEST_F(TcpipPage, RefusedAddressesInTheirOrder)
{
    struct Row {
        const char* why;
        const char* address;
        const char* mask;
        const char* gateway;
        // The high byte is the major version and the low byte the minor, in hex digits: 0x0300 is
        // 3.00 and 0x0210 is 2.10.
        uint16_t hardware;
        int qln;
        int wireless;
        uint16_t flags;
        int message;  // 0: accepted
        int focus;    // the control that gets the focus
    };
    const Row rows[] = {
        {"a plain address", "192.168.5.30", "255.255.255.0", "192.168.5.1", 0, 0, 0, 0, 0, 0},
        {"the loopback host", "127.0.0.1", "255.0.0.0", "0.0.0.0", 0, 0, 0, 0, 20007, 1043},
        {"another loopback address", "127.0.0.2", "255.0.0.0", "0.0.0.0", 0, 0, 0, 0, 0, 0},
        {"first octet 0", "0.1.2.3", "255.0.0.0", "0.0.0.0", 0, 0, 0, 0, 20007, 1043},
        {"first octet 255", "255.1.2.3", "255.0.0.0", "0.0.0.0", 0, 0, 0, 0, 20007, 1043},
        {"class E passes", "240.0.0.1", "255.0.0.0", "0.0.0.0", 0, 0, 0, 0, 0, 0},
        {"an incomplete address", "10.1..", "255.0.0.0", "0.0.0.0", 0, 0, 0, 0, 20007, 1043},
        {"multicast on a wired QL-N at 3.00", "230.1.1.1", "255.0.0.0", "0.0.0.0", 0x0300, 1, 0, 0, 20007, 1043},
        {"multicast on a wireless QL-N at 3.00", "230.1.1.1", "255.0.0.0", "0.0.0.0", 0x0300, 1, 1, 0, 0, 0},
        {"multicast on a wired QL-N at 2.10", "230.1.1.1", "255.0.0.0", "0.0.0.0", 0x0210, 1, 0, 0, 0, 0},
        {"multicast gateway on a wired QL-N at 3.00", "10.1.1.1", "255.0.0.0", "230.1.1.1", 0x0300, 1, 0, 0, 20037,
         1016},
        {"no gateway", "10.1.1.1", "255.0.0.0", "0.0.0.0", 0, 0, 0, 0, 0, 0},
        {"gateway 0.0.0.1", "10.1.1.1", "255.0.0.0", "0.0.0.1", 0, 0, 0, 0, 20037, 1016},
        {"gateway of all ones", "10.1.1.1", "255.0.0.0", "255.255.255.255", 0, 0, 0, 0, 20037, 1016},
        {"gateway of all ones on an old wired board", "10.1.1.1", "255.0.0.0", "255.255.255.255", 0, 0, 0,
         PIF_OLD_WIRED, 0, 0},
        {"another 255 gateway on an old wired board", "10.1.1.1", "255.0.0.0", "255.1.1.1", 0, 0, 0, PIF_OLD_WIRED,
         20037, 1016},
        {"the loopback gateway", "10.1.1.1", "255.0.0.0", "127.0.0.1", 0, 0, 0, 0, 20037, 1016},
        {"mask of all ones", "10.1.1.1", "255.255.255.255", "0.0.0.0", 0, 0, 0, 0, 20038, 1015},
        {"mask of zeros", "10.1.1.1", "0.0.0.0", "0.0.0.0", 0, 0, 0, 0, 20038, 1015},
        {"a mask with a hole passes", "10.1.1.1", "255.0.255.0", "0.0.0.0", 0, 0, 0, 0, 0, 0},
        {"the address before the mask", "0.1.1.1", "0.0.0.0", "0.0.0.1", 0, 0, 0, 0, 20007, 1043},
        {"the mask before the gateway", "10.1.1.1", "0.0.0.0", "0.0.0.1", 0, 0, 0, 0, 20038, 1015},
    };
    for (const Row& row : rows) {
        // Method 0x8000 selects Manual, the mode in which address, mask and gateway are all open
        // to typing and all examined.
        Open(Record(0x801F, 0x8000), row.hardware, row.qln, row.wireless, row.flags);
        TypeAddress(Address(1043), row.address);
        TypeAddress(Address(1015), row.mask);
        TypeAddress(Address(1016), row.gateway);
        if (row.message)
            boxes.Expect(EnglishText(row.message), MessageIcon::Exclamation);
        // ValidateInput shows the message itself, so the expected box has to be registered before
        // this call.
        EXPECT_EQ(page->ValidateInput(), row.message == 0) << row.why;
        EXPECT_TRUE(boxes.AllShown()) << row.why;
        // Accepted rows carry focus 0 and leave the focus unchecked.
        if (row.focus) {
            EXPECT_EQ(testsupport::FocusedControlId(), row.focus) << row.why;
        }
    }
}

TEST_F(TcpipPage, DhcpExaminesNoMaskOrGateway)
{
    NCF_TCPIP_SETTINGS fetched = Record(0x801F, 0x0004);
    fetched.dwSubnetMask = 0;
    fetched.dwGateway = Net(0, 0, 0, 1);
    Open(fetched);
    EXPECT_EQ(page->GetSelectedMode(), 1012);
    EXPECT_TRUE(page->ValidateInput());
    // Only the mode changes; the same two bad entries are now examined, and the mask is reported
    // first with 20038.
    ClickButton(Radio(1013));
    boxes.Expect(EnglishText(20038), MessageIcon::Exclamation);
    EXPECT_FALSE(page->ValidateInput()) << "BOOTP examines the mask";
}
