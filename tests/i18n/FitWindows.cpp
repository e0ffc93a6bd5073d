#include "FitWindows.h"

#include <QCoreApplication>

#include <arpa/inet.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/AboutDlg.h"
#include "toolkit/IPAddressCtrlEx.h"
#include "protocol/NCFLib.h"
#include "editor/NetConfigSheet.h"
#include "editor/PasswordDialogs.h"
#include "model/PrinterList.h"
#include "editor/PrinterProp.h"
#include "editor/PrinterServerProp.h"
#include "searchoptions/SearchCom.h"
#include "searchoptions/SearchMethod.h"
#include "searchoptions/SearchOptions.h"
#include "SerialPortFixture.h"
#include "SimFixture.h"
#include "DeviceSim/SimServer.h"
#include "toolkit/StringTable.h"
#include "editor/TcpipProp.h"
#include "searchoptions/Timeout.h"
#include "editor/TransmitSettings.h"
#include "editor/WirelessDetail.h"
#include "editor/WirelessProp.h"

namespace kestrone::testing {
namespace {

constexpr auto kNoSetup = [](QWidget&) {};

// Builds the window over `table`, gives it its values and shows it.
template <class Window, class Setup>
std::unique_ptr<QWidget> Shown(const CStringTable& table, Setup setup)
{
    auto window = std::make_unique<Window>(&table);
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
        dialog.findChild<CIPAddressCtrlEx*>("ctl1002")->SetAddress(0xC0A80A19);
        dialog.findChild<CIPAddressCtrlEx*>("ctl1003")->SetAddress(0xFFFFFF00);
    });
}

std::unique_ptr<QWidget> SerialSearch(const CStringTable& table)
{
    // The port list is filled when the dialog opens, from ports of a fixture tree.
    testsupport::SerialPortFixture ports(table);
    for (int port : {1, 3, 12})
        ports.AddPort(port);
    return Shown<CSearchCom>(table, [](CSearchCom& dialog) { dialog.Load({3, 5, 2, 2}); });
}

// The dialog as it stands before the work starts: the start it posts itself is taken back.
std::unique_ptr<QWidget> Transmitting(const CStringTable& table)
{
    std::unique_ptr<QWidget> dialog = Shown<CTransmitSettings>(table, kNoSetup);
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
    DeviceBehind(std::unique_ptr<sim::SimServer> server, QObject* window) : QObject(window), m_server(std::move(server))
    {
    }
    ~DeviceBehind() override { m_server->Stop(); }

private:
    std::unique_ptr<sim::SimServer> m_server;
};

// The settings sheet of that board, as its opener fills it, showing the page `page`. The
// pages take the board from the store when the sheet opens; it leaves the store afterwards.
std::unique_ptr<QWidget> SettingsSheetAt(const CStringTable& table, int page)
{
    sim::DeviceConfig device = testsupport::Device();
    device.wireless = true;
    auto simulator = std::make_unique<sim::SimServer>(std::vector<sim::DeviceConfig>{device});
    std::string error;
    if (!simulator->Start(error))
        ADD_FAILURE() << "the simulated device does not start: " << error;
    STPRINTER_INFO record = SampleBoard(device);
    g_printerList.RemoveAll(0xF);
    g_printerList.AddPrinter(record, PATH_WIRELESS_LAN);
    g_printerList.m_nSelPathType = PATH_WIRELESS_LAN;
    g_printerList.m_nSelIndex = 0;

    auto sheet = std::make_unique<CNetConfigSheet>(&table);
    new DeviceBehind(std::move(simulator), sheet.get());
    sheet->m_nPathType = PATH_WIRELESS_LAN;
    sheet->m_dwAddress = record.NicInfo.dwIPAddress;
    sheet->m_wDeviceFlags = record.wFlags;
    auto* printer = new CPrinterProp;
    printer->m_fetchedLocation = kestrone::CDeviceText("Counter 2, first floor");
    auto* server = new CPrinterServerProp;
    server->m_fetchedAdminName = kestrone::CDeviceText("Store administrator");
    auto* tcpip = new CTcpipProp;
    tcpip->m_fetched = {0x0004, inet_addr("192.168.10.25"), inet_addr("255.255.255.0"), inet_addr("192.168.10.1"),
                        0x001F};
    tcpip->m_wHardwareVersion = record.NicInfo.wHardwareVersion;
    tcpip->m_bWireless = 1;
    auto* wireless = new CWirelessProp;
    NCF_WIRELESS_SETTINGS& air = wireless->m_fetched;  // infrastructure, WEP, everything offered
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
    sheet->SetModelNameTarget(&record);
    for (CPropertyPage* each : std::initializer_list<CPropertyPage*>{printer, server, tcpip, wireless})
        sheet->AddPage(each);
    sheet->show();
    sheet->SetActivePage(page);
    sheet->SetModelNameTarget(nullptr);  // the record is gone with the store's
    g_printerList.RemoveAll(0xF);
    return sheet;
}

const FitWindow kWindows[] = {
    {"IDD_ABOUTBOX", [](const CStringTable& t) { return Shown<CAboutDlg>(t, kNoSetup); }},
    {"IDD_TIMEOUT", [](const CStringTable& t) { return Shown<CTimeout>(t, [](CTimeout& d) { d.Load(6); }); }},
    {"IDD_SEARCH", &IpSearch},
    {"IDD_SEARCH_METHOD", [](const CStringTable& t) {
         return Shown<CSearchMethod>(t, [](CSearchMethod& d) { d.Load(0x7, 0x8); });
     }},
    {"IDD_SEARCH_COM", &SerialSearch},
    {"IDD_PASSWORD", [](const CStringTable& t) { return Shown<CPassword>(t, kNoSetup); }},
    {"IDD_CHANGE_PASSWORD", [](const CStringTable& t) { return Shown<CChangePasswd>(t, kNoSetup); }},
    {"IDD_TRANSMITTING", &Transmitting},
    {"IDD_PRINTER_DLG", [](const CStringTable& t) { return SettingsSheetAt(t, 0); }},
    {"IDD_PRINTER_SERVER_DLG", [](const CStringTable& t) { return SettingsSheetAt(t, 1); }},
    {"IDD_TCPIP_DLG", [](const CStringTable& t) { return SettingsSheetAt(t, 2); }},
    {"IDD_WIRELESS_DLG", [](const CStringTable& t) { return SettingsSheetAt(t, 3); }},
    {"IDD_WIRELESS_DETAIL_DLG", [](const CStringTable& t) {
         return Shown<CWirelessDetail>(t, [](CWirelessDetail& d) {
             CWirelessDetailValues v;
             v.m_bRTSEnable = 1, v.m_wRTSThreshold = 2347, v.m_bFragmentEnable = 1, v.m_wFragmentThreshold = 2346;
             v.m_bRoamingEnable = 1;
             d.Load(v, {1, 0x7F, 0x7FFF});
         });
     }},
};

}  // namespace

std::span<const FitWindow> WindowsToFit() { return kWindows; }

}  // namespace kestrone::testing
