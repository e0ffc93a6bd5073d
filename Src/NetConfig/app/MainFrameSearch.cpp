// The main frame's search orchestration: when and where devices are searched, the port
// examination on its worker, the two option commands that restart parts of a search, and
// the one-time message that no network device was found.
#include <QLabel>
#include <QMetaObject>

#include <algorithm>

#include "app/MainFrame.h"
#include "app/NetConfigView.h"
#include "discovery/PortSearch.h"
#include "discovery/SearchPrnPos.h"
#include "model/PrinterList.h"
#include "platform/Clock.h"
#include "ports/CPHFunc.h"
#include "ports/CPortSupport.h"
#include "toolkit/BusyInputBlock.h"
#include "toolkit/ComPortTexts.h"
#include "toolkit/MessageBox.h"
#include "toolkit/StringEntries.h"

using namespace kestrone;

namespace {

constexpr int kNoDeviceEntry = 20036;
constexpr int kReadyEntry = entries::kReady;
constexpr int kSearchingEntry = 40001;

constexpr uint32_t kLimitedBroadcast = 0xFFFFFFFF;
constexpr int kEmptyRefreshesBeforeTimer = 3;
constexpr int kNoDeviceMsPerTimeoutSecond = 1500;
// How often timer 2 looks at the clock; the message comes at most this late.
constexpr int kNoDeviceTickMs = 250;

constexpr unsigned kNetworkPaths = (1u << PATH_WIRED_LAN) | (1u << PATH_WIRELESS_LAN);

}  // namespace

// ---- refresh and search ---------------------------------------------------------------------

void CMainFrame::OnRefresh()
{
    if (!m_bDeviceFound && SearchesNetwork()) {
        if (CountNetworkDevices() != 0)
            m_bDeviceFound = true;
        else
            ++m_nEmptyRefreshCount;
    }
    RunSearch();
}

bool CMainFrame::SearchesNetwork() const
{
    return (m_settings.m_nSearchPaths & (CUserSettings::kPathWiredLan | CUserSettings::kPathWirelessLan)) != 0;
}

int CMainFrame::CountNetworkDevices() const
{
    int devices = 0;
    if (m_settings.m_nSearchPaths & CUserSettings::kPathWiredLan)
        devices += g_printerList.GetPrinterCount(PATH_WIRED_LAN);
    if (m_settings.m_nSearchPaths & CUserSettings::kPathWirelessLan)
        devices += g_printerList.GetPrinterCount(PATH_WIRELESS_LAN);
    return devices;
}

void CMainFrame::RunSearch()
{
    if (IsExaminingPorts())
        return;
    m_statusPanes[2]->setText(m_stringTable.GetString(kSearchingEntry));
    DeleteSearchSockets();
    g_printerList.RemoveAll(0xF);
    m_pListView->DeleteAllItems();

    const int paths = m_settings.m_nSearchPaths;
    if (SearchesNetwork())
        StartNetworkSearch();
    // The listing is quick and runs here; only ports that are there are examined on the worker.
    std::vector<CPortSearch::PortEntry> usbPorts;
    if (paths & CUserSettings::kPathUsb)
        usbPorts = CPortSearch(g_printerList, m_pCurrentPort, &g_phFunc).ListUsbPorts();
    const bool serial = (paths & CUserSettings::kPathSerial) != 0;

    auto showList = [this] {
        m_statusPanes[2]->setText(m_stringTable.GetString(kReadyEntry));
        RefreshList(g_printerList.m_nSelPathType);
    };
    if (usbPorts.empty() && !serial) {
        showList();
        return;
    }
    ExaminePorts(
        [usbPorts = std::move(usbPorts), serial, com = m_settings.m_comSettings,
         comNames = kestrone::ComPortNamesFrom(m_stringTable)](CPortSearch& search) {
            if (!usbPorts.empty())
                search.SearchUsbPorts(usbPorts);
            if (serial)
                search.SearchSerialPort(com, comNames);
        },
        showList);
}

std::vector<uint32_t> CMainFrame::BuildSearchDestinations(const QList<SEARCH_ADDRESS>& list, bool listSearch)
{
    std::vector<uint32_t> destinations{kLimitedBroadcast};
    if (!listSearch)
        return destinations;
    for (const SEARCH_ADDRESS& entry : list) {
        const uint32_t broadcast = (entry.dwAddress & entry.dwSubnetMask) | ~entry.dwSubnetMask;
        if (std::find(destinations.begin(), destinations.end(), broadcast) == destinations.end())
            destinations.push_back(broadcast);
    }
    return destinations;
}

void CMainFrame::StartNetworkSearch()
{
    StopNoDeviceTimer();
    for (const uint32_t destination : BuildSearchDestinations(m_settings.m_addressList, m_settings.m_bListSearch)) {
        auto search = std::make_unique<CSearchPrnPos>(g_printerList);
        // One that cannot start is dropped; the others go on.
        if (search->StartSearch(destination))
            m_searchSockets.push_back(std::move(search));
    }
    if (!m_bDeviceFound && m_nEmptyRefreshCount >= kEmptyRefreshesBeforeTimer)
        StartNoDeviceTimer(m_settings.m_nTimeout * kNoDeviceMsPerTimeoutSecond);
}

void CMainFrame::DeleteSearchSockets()
{
    // Each deletion stops its worker and waits for it.
    m_searchSockets.clear();
}

// ---- the port examination -------------------------------------------------------------------

void CMainFrame::ExaminePorts(std::function<void(CPortSearch&)> examine, std::function<void()> then)
{
    // The window keeps painting and handling the network searches' updates, shows that it is
    // busy, and takes no command until the worker is done.
    m_pBusyInputBlock = std::make_unique<CBusyInputBlock>(this);
    m_afterPortExamination = std::move(then);
    m_pPortSearch = std::make_unique<CPortSearch>(g_printerList, m_pCurrentPort, &g_phFunc);
    UpdateCommandUI();
    m_portWorker = std::thread([this, examine = std::move(examine)] {
        examine(*m_pPortSearch);
        // Dropped when the window is gone (its destructor has joined this thread then).
        QMetaObject::invokeMethod(
            this, [this] { OnPortsExamined(); }, Qt::QueuedConnection);
    });
}

void CMainFrame::OnPortsExamined()
{
    if (!m_portWorker.joinable())
        return;
    m_portWorker.join();
    m_pPortSearch.reset();
    m_pBusyInputBlock.reset();
    const std::function<void()> then = std::move(m_afterPortExamination);
    m_afterPortExamination = nullptr;
    if (then)
        then();
    UpdateCommandUI();
    if (m_bCloseAfterExamination) {
        m_bCloseAfterExamination = false;
        close();
    }
}

void CMainFrame::StopPortExamination()
{
    if (!m_portWorker.joinable())
        return;
    m_pPortSearch->RequestStop();
    m_portWorker.join();
    m_pPortSearch.reset();
    m_pBusyInputBlock.reset();
    m_afterPortExamination = nullptr;
}

// ---- option commands ------------------------------------------------------------------------

void CMainFrame::OnSearchOptionsIP()
{
    bool listSearch = m_settings.m_bListSearch;
    bool changed = false;
    if (!m_dialogs.ipSearch || !m_dialogs.ipSearch(this, m_settings.m_addressList, listSearch, changed))
        return;
    m_settings.m_bListSearch = listSearch;
    if (!changed)
        return;
    m_statusPanes[2]->setText(m_stringTable.GetString(kSearchingEntry));
    DeleteSearchSockets();
    g_printerList.RemoveAll(kNetworkPaths);
    const int shown = g_printerList.m_nSelPathType;
    const bool networkShown = shown == PATH_WIRED_LAN || shown == PATH_WIRELESS_LAN;
    if (networkShown)
        m_pListView->DeleteAllItems();
    StartNetworkSearch();
    m_statusPanes[2]->setText(m_stringTable.GetString(kReadyEntry));
    if (networkShown)
        RefreshList(shown);
}

void CMainFrame::OnSearchOptionsCOM()
{
    COM_SETTINGS com = m_settings.m_comSettings;
    if (!m_dialogs.serialSearch || !m_dialogs.serialSearch(this, com))
        return;
    const COM_SETTINGS& old = m_settings.m_comSettings;
    if (com.nPort == old.nPort && com.nBaudIndex == old.nBaudIndex && com.nParityIndex == old.nParityIndex &&
        com.nFlowIndex == old.nFlowIndex)
        return;
    m_settings.m_comSettings = com;
    m_statusPanes[2]->setText(m_stringTable.GetString(kSearchingEntry));
    g_printerList.RemoveAll(1u << PATH_SERIAL);
    ExaminePorts([com, comNames = kestrone::ComPortNamesFrom(m_stringTable)](
                     CPortSearch& search) { search.SearchSerialPort(com, comNames); },
                 [this] {
                     m_statusPanes[2]->setText(m_stringTable.GetString(kReadyEntry));
                     if (g_printerList.m_nSelPathType == PATH_SERIAL) {
                         m_pListView->DeleteAllItems();
                         RefreshList(PATH_SERIAL);
                     }
                 });
}

// ---- timer 2: no device ---------------------------------------------------------------------

void CMainFrame::StartNoDeviceTimer(int periodMs)
{
    StopNoDeviceTimer();
    m_nNoDeviceDeadlineMs = Clock().NowMs() + uint64_t(std::max(periodMs, 0));
    m_nNoDeviceTimer = startTimer(std::min(std::max(periodMs, 1), kNoDeviceTickMs));
}

void CMainFrame::StopNoDeviceTimer()
{
    if (m_nNoDeviceTimer) {
        killTimer(m_nNoDeviceTimer);
        m_nNoDeviceTimer = 0;
    }
}

void CMainFrame::OnNoDeviceTimerTick()
{
    if (Clock().NowMs() >= m_nNoDeviceDeadlineMs)
        OnNoDeviceTimer();
}

void CMainFrame::OnNoDeviceTimer()
{
    StopNoDeviceTimer();
    if (m_bDeviceFound || !SearchesNetwork())
        return;
    m_bDeviceFound = true;  // the message comes at most once per run
    if (CountNetworkDevices() == 0)
        ShowMessageBox(this, m_stringTable.GetString(kNoDeviceEntry), MessageIcon::Information);
}
