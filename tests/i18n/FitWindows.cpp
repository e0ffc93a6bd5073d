#include "FitWindows.h"

#include <arpa/inet.h>

#include "AboutDlg.h"
#include "IPAddressCtrlEx.h"
#include "PasswordDialogs.h"
#include "SearchCom.h"
#include "SearchMethod.h"
#include "SearchOptions.h"
#include "SerialPortFixture.h"
#include "StringTable.h"
#include "Timeout.h"
#include "TransmitSettings.h"

namespace kestrone::testing {
namespace {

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
    static QList<SEARCH_ADDRESS> subnets{{inet_addr("192.168.10.0"), inet_addr("255.255.255.0")},
                                         {inet_addr("10.0.0.0"), inet_addr("255.0.0.0")},
                                         {inet_addr("172.16.0.0"), inet_addr("255.240.0.0")}};
    return Shown<CSearchOptions>(table, [](CSearchOptions& dialog) {
        dialog.m_bListSearch = true;
        dialog.m_pAddressList = &subnets;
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
    return Shown<CSearchCom>(table, [](CSearchCom& dialog) {
        dialog.nPort = 3;
        dialog.nBaudIndex = 5;
        dialog.nParityIndex = 2;
        dialog.nFlowIndex = 2;
    });
}

// The prompt is never run: the dialog is checked as it stands before the work starts.
std::unique_ptr<QWidget> Transmitting(const CStringTable& table)
{
    return Shown<CTransmitSettings>(table, [](CTransmitSettings& dialog) {
        dialog.m_runPasswordPrompt = [](CPassword&) { return int(QDialog::Rejected); };
    });
}

constexpr auto kNoSetup = [](QWidget&) {};

const FitWindow kWindows[] = {
    {"IDD_ABOUTBOX", [](const CStringTable& t) { return Shown<CAboutDlg>(t, kNoSetup); }},
    {"IDD_TIMEOUT", [](const CStringTable& t) { return Shown<CTimeout>(t, [](CTimeout& d) { d.m_nTimeout = 6; }); }},
    {"IDD_SEARCH", &IpSearch},
    {"IDD_SEARCH_METHOD", [](const CStringTable& t) {
         return Shown<CSearchMethod>(t, [](CSearchMethod& d) { d.m_nSearchPaths = 0x7, d.m_nUnavailablePaths = 0x8; });
     }},
    {"IDD_SEARCH_COM", &SerialSearch},
    {"IDD_PASSWORD", [](const CStringTable& t) { return Shown<CPassword>(t, kNoSetup); }},
    {"IDD_CHANGE_PASSWORD", [](const CStringTable& t) { return Shown<CChangePasswd>(t, kNoSetup); }},
    {"IDD_TRANSMITTING", &Transmitting},
};

}  // namespace

std::span<const FitWindow> WindowsToFit() { return kWindows; }

}  // namespace kestrone::testing
