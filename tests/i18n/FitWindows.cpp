/*
 * Builds the program's dialogs, filled with sample values and already shown, and pairs each
 * builder with a dialog identifier in one table. A caller takes the table from WindowsToFit and
 * runs an entry with a string table to get a window it then owns. The simpler dialogs go through
 * Shown, which constructs, fills and shows them in that order. The four settings pages go through
 * SettingsSheetAt, which starts a simulated device, reads the wireless status from it and opens
 * the sheet at the wanted page.
 */
#include "FitWindows.h"

#include <QCoreApplication>

#include <arpa/inet.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DeviceSim/SimServer.h"
#include "SerialPortFixture.h"
#include "SimFixture.h"
#include "app/AboutDlg.h"
#include "editor/NetConfigSheet.h"
#include "editor/PasswordDialogs.h"
#include "editor/PrinterProp.h"
#include "editor/PrinterServerProp.h"
#include "editor/TcpipProp.h"
#include "editor/TransmitSettings.h"
#include "editor/WirelessDetail.h"
#include "editor/WirelessProp.h"
#include "model/PrinterList.h"
#include "protocol/NCFLib.h"
#include "searchoptions/SearchCom.h"
#include "searchoptions/SearchMethod.h"
#include "searchoptions/SearchOptions.h"
#include "searchoptions/Timeout.h"
#include "toolkit/IPAddressCtrlEx.h"
#include "toolkit/StringTable.h"

namespace kestrone::testing {
namespace {

constexpr auto kNoSetup = [](QWidget&) {};

// Builds the window over `table`, gives it its values and shows it.
template <class Window, class Setup>
std::unique_ptr<QWidget> Shown(const CStringTable& table, Setup setup)
{
    auto window = std::make_unique<Window>(&table);
    // Runs before show(), so the first display already has the values in place.
    setup(*window);
    window->show();
    return window;
}

std::unique_ptr<QWidget> IpSearch(const CStringTable& table)
{
    return Shown<CSearchOptions>(table, [](CSearchOptions& dialog) {
        dialog.Load({true,
                     {{inet_addr("192.168.10.0"), inet_addr("255.255.255.0")},
                      {inet_addr("10.0.0.0"), inet_addr("255.0.0.0")},
                      {inet_addr("172.16.0.0"), inet_addr("255.240.0.0")}}});
        // The object name and the control type must both match a child, as the result of findChild
        // is used directly. Unlike the inet_addr values above, this number is written with the
        // first octet in the high byte: C0 A8 0A 19 is 192.168.10.25.
        dialog.findChild<CIPAddressCtrlEx*>("ctl1002")->SetAddress(0xC0A80A19);
        dialog.findChild<CIPAddressCtrlEx*>("ctl1003")->SetAddress(0xFFFFFF00);
    });
}

std::unique_ptr<QWidget> SerialSearch(const CStringTable& table)
{
    // The port list is filled when the dialog opens, from ports of a fixture tree.
    testsupport::SerialPortFixture ports;
    for (int port : {1, 3, 12})
        ports.AddPort(port);
    // The dialog outlives the fixture, which goes when this function returns, so the ports must
    // have been listed by the time Shown is done.
    return Shown<CSearchCom>(table, [](CSearchCom& dialog) { dialog.Load({3, 5, 2, 2}); });
}

// The dialog as it stands before the work starts: the start it posts itself is taken back.
std::unique_ptr<QWidget> Transmitting(const CStringTable& table)
{
    std::unique_ptr<QWidget> dialog = Shown<CTransmitSettings>(table, kNoSetup);
    // A posted event stays queued until events are next processed, so it can still be withdrawn
    // here, before the caller gets the dialog. Only this event type for this dialog is removed;
    // its other pending events stay.
    QCoreApplication::removePostedEvents(dialog.get(), TransmitEventType(WM_TRANSMIT_START));
    return dialog;
}

// A wireless interface board found on the wireless path, reachable, offering every address
// mode, played by the simulator on the test's own loopback address: every page shows all it
// can, the status block with the device's answers.
STPRINTER_INFO SampleBoard(const sim::DeviceConfig& device)
{
    STPRINTER_INFO record;
    std::memcpy(record.NicInfo.abMACAddress, device.mac, sizeof record.NicInfo.abMACAddress);
    // Stored in network byte order, the form inet_addr gives; SettingsSheetAt later uses this same
    // value to reach the simulator.
    record.NicInfo.dwIPAddress = testsupport::ToNetwork(device.address);
    std::strcpy(record.NicInfo.szModelName, "QL-V58 Wireless");
    record.NicInfo.wHardwareVersion = 0x0201;
    record.NicInfo.wSoftwareVersion = 0x0330;
    record.NicInfo.bWireless = 1;
    record.nInfoKind = INFO_KIND_IFB;
    record.wFlags = PIF_REACHABLE | PIF_NO_EXT_INFO;
    return record;
}

// Keeps the simulated device running while the window that talks to it lives.
class DeviceBehind : public QObject {
public:
    // As a child of the window, this object is deleted by the window's base-class destructor, so
    // the device still answers while the window's own destructor body runs.
    DeviceBehind(std::unique_ptr<sim::SimServer> server, QObject* window) : QObject(window), m_server(std::move(server))
    {}
    ~DeviceBehind() override { m_server->Stop(); }

private:
    std::unique_ptr<sim::SimServer> m_server;
};

// The settings sheet of that board, as its opener fills it, showing the page `page`.
std::unique_ptr<QWidget> SettingsSheetAt(const CStringTable& table, int page)
{
    sim::DeviceConfig device = testsupport::Device();
    device.wireless = true;
    auto simulator = std::make_unique<sim::SimServer>(std::vector<sim::DeviceConfig>{device});
    std::string error;
    // ADD_FAILURE marks the test as failed but does not leave the function, so the sheet is still
    // built and returned.
    if (!simulator->Start(error))
        ADD_FAILURE() << "the simulated device does not start: " << error;
    STPRINTER_INFO record = SampleBoard(device);

    auto sheet = std::make_unique<CNetConfigSheet>(&table);
    // The sheet owns this object, so no delete is needed. The server keeps running through the
    // status read below and for as long as the sheet exists.
    new DeviceBehind(std::move(simulator), sheet.get());
    SheetValues& values = sheet->Values();
    values.record = record;
    values.nPathType = PATH_WIRELESS_LAN;
    values.dwAddress = record.NicInfo.dwIPAddress;
    values.wDeviceFlags = record.wFlags;
    values.location = kestrone::CDeviceText("Counter 2, first floor");
    values.adminName = kestrone::CDeviceText("Store administrator");
    // These sample addresses are separate from dwAddress, which stays the loopback address the
    // simulator answers on.
    values.tcpipFetched = {0x0004, inet_addr("192.168.10.25"), inet_addr("255.255.255.0"), inet_addr("192.168.10.1"),
                           0x001F};
    values.wHardwareVersion = record.NicInfo.wHardwareVersion;
    values.bWireless = 1;
    NCF_WIRELESS_SETTINGS& air = values.wirelessFetched;  // infrastructure, WEP, everything offered
    air.bChannel = 6;
    std::strcpy(air.szSSID, "Store-WLAN");
    air.bSecurity = 1;
    air.bKeyIndex = 1;
    air.bCommMode = 1;
    air.wWirelessType = 1;
    air.bCommModeCaps = 0x03;
    air.bDetailCaps = 0x7F;
    air.dwTxRateCaps = 0x7FFF;
    air.wChannelCaps = 0x1FFF;
    air.wSecurityCapsInfra = air.wSecurityCapsAdhoc = 0xFFFF;
    // The status as the opener reads it.
    const editor::DEVICE_WAY way{PATH_WIRELESS_LAN, values.dwAddress, nullptr, {}, nullptr, {}, {}};
    // Needs the simulator running and dwAddress set, since the way above is built from it. The
    // result is kept beside the status and not checked here.
    values.nWiFiStatusResult = editor::CDeviceReads(way).FetchWiFiStatus(values.wifiStatus);
    sheet->SetModelNameTarget(&record);
    // The order fixes the page numbers that kWindows passes: 0 printer, 1 printer server, 2
    // TCP/IP, 3 wireless. The list type is spelled out because the pointers have different types,
    // from which none could be deduced.
    for (CPropertyPage* each :
         std::initializer_list<CPropertyPage*>{new CPrinterProp, new CPrinterServerProp(editor::WiFiStatusReadBy(way)),
                                               new CTcpipProp, new CWirelessProp})
        sheet->AddPage(each);
    sheet->show();
    sheet->SetActivePage(page);
    sheet->SetModelNameTarget(nullptr);  // the record is gone with this function
    return sheet;
}

// Nothing is built until an entry is called, and each call makes a new window. The four settings
// entries differ only in the page number, and each starts a simulator of its own.
const FitWindow kWindows[] = {
    {"IDD_ABOUTBOX", [](const CStringTable& t) { return Shown<CAboutDlg>(t, kNoSetup); }},
    {"IDD_TIMEOUT", [](const CStringTable& t) { return Shown<CTimeout>(t, [](CTimeout& d) { d.Load(6); }); }},
    {"IDD_SEARCH", &IpSearch},
    {"IDD_SEARCH_METHOD",
     [](const CStringTable& t) { return Shown<CSearchMethod>(t, [](CSearchMethod& d) { d.Load(0x7, 0x8); }); }},
    {"IDD_SEARCH_COM", &SerialSearch},
    {"IDD_PASSWORD", [](const CStringTable& t) { return Shown<CPassword>(t, kNoSetup); }},
    {"IDD_CHANGE_PASSWORD", [](const CStringTable& t) { return Shown<CChangePasswd>(t, kNoSetup); }},
    {"IDD_TRANSMITTING", &Transmitting},
    {"IDD_PRINTER_DLG", [](const CStringTable& t) { return SettingsSheetAt(t, 0); }},
    {"IDD_PRINTER_SERVER_DLG", [](const CStringTable& t) { return SettingsSheetAt(t, 1); }},
    {"IDD_TCPIP_DLG", [](const CStringTable& t) { return SettingsSheetAt(t, 2); }},
    {"IDD_WIRELESS_DLG", [](const CStringTable& t) { return SettingsSheetAt(t, 3); }},
    {"IDD_WIRELESS_DETAIL_DLG",
     [](const CStringTable& t) {
         return Shown<CWirelessDetail>(t, [](CWirelessDetail& d) {
             CWirelessDetailValues v;
             v.m_bRTSEnable = 1, v.m_wRTSThreshold = 2347, v.m_bFragmentEnable = 1, v.m_wFragmentThreshold = 2346;
             v.m_bRoamingEnable = 1;
             d.Load(v, {1, 0x7F, 0x7FFF});
         });
     }},
};

}  // namespace

// The span refers to the static table without copying it, so it stays valid after the call.
std::span<const FitWindow> WindowsToFit() { return kWindows; }

}  // namespace kestrone::testing
