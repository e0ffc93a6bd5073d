#include "OpenSettingsSheet.h"

#include <QString>

#include <memory>

#include "DeviceRead.h"
#include "MainFrame.h"
#include "MessageBox.h"
#include "NCFFunc.h"
#include "NetConfigSheet.h"
#include "PrinterList.h"
#include "PrinterProp.h"
#include "PrinterServerProp.h"
#include "StringTable.h"
#include "TcpipProp.h"
#include "TransmitDialogStep.h"
#include "WirelessProp.h"

namespace editor {
namespace {

constexpr uint32_t kFoundByLimitedBroadcast = 0xFFFFFFFF;

bool IsQlnModel(const char* model, size_t size)
{
    const QString name = QString::fromLatin1(model, int(strnlen(model, size)));
    return name.left(4).compare(QLatin1String("QL-N"), Qt::CaseInsensitive) == 0;
}

// The probe of a reachable interface board found by the limited broadcast: its status, then
// its identity, each with the probe's short wait. False when the board no longer answers at
// its address; `qln` tells whether the identity names a QL-N interface.
bool ProbeBoard(const STPRINTER_INFO& record, bool& qln)
{
    CNCFFunc adapter;
    const CNCFFunc::ScopedLimits limits({kProbeWaitSeconds, kProbeRetries});
    const uint32_t address = record.NicInfo.dwIPAddress;
    bool reachable = true;
    if (record.NicInfo.dwReserved == kFoundByLimitedBroadcast) {
        NCF_IFB_STATUS status;
        reachable = RunDeviceRead([&] { return adapter.GetIFBStatusByIP(address, &status); }) == 0;
    }
    if (reachable) {
        NCF_NIC_INFO nic{};
        reachable = RunDeviceRead([&] { return adapter.GetNICInfo(address, &nic); }) == 0;
        if (reachable)
            qln = IsQlnModel(nic.szModelName, sizeof nic.szModelName);
    }
    return reachable;
}

// Decides how the sheet reaches a network device and what the TCP/IP page learns of it.
void Probe(STPRINTER_INFO& record, CTcpipProp& tcpip)
{
    bool handOver = false;
    if (record.wFlags & PIF_REACHABLE) {
        if (record.nInfoKind == INFO_KIND_IFB) {
            bool qln = false;
            if (ProbeBoard(record, qln))
                tcpip.m_bQLN = qln;
            else
                record.wFlags &= ~PIF_REACHABLE;
        }
        handOver = true;
    } else if (record.NicInfo.dwReserved == kFoundByLimitedBroadcast) {
        tcpip.m_bQLN = IsQlnModel(record.NicInfo.szModelName, sizeof record.NicInfo.szModelName);
        handOver = true;
    }
    if (handOver) {
        tcpip.m_wHardwareVersion = record.NicInfo.wHardwareVersion;
        tcpip.m_bWireless = record.NicInfo.bWireless;
    }
}

bool HasWirelessPage(int pathType, const STPRINTER_INFO& record)
{
    return pathType == PATH_WIRELESS_LAN ||
           ((pathType == PATH_USB || pathType == PATH_SERIAL) && record.NicInfo.bWireless == 1);
}

// The sheet's reads in their order, stopping at the first failure.
bool FetchInto(CNetConfigSheet& sheet, bool reachable, CPrinterProp& printer, CPrinterServerProp& server,
               CTcpipProp& tcpip)
{
    if (reachable && (sheet.FetchLocation(printer.m_fetchedLocation) != 0 ||
                      sheet.FetchAdminName(server.m_fetchedAdminName) != 0))
        return false;
    return sheet.FetchTcpipSettings(tcpip.m_fetched) == 0;
}

}  // namespace

void OpenSettingsSheet(const SETTINGS_SHEET_CONTEXT& context, int storeIndex)
{
    if (!context.table || !context.table->IsLoaded())
        return;
    CNetConfigSheet sheet(context.table, context.parent);
    sheet.m_transmit = context.transmit;
    auto printer = std::make_unique<CPrinterProp>();
    auto server = std::make_unique<CPrinterServerProp>();
    auto wireless = std::make_unique<CWirelessProp>();
    auto tcpip = std::make_unique<CTcpipProp>();

    const int pathType = g_printerList.m_nSelPathType;
    if (storeIndex < 0 || storeIndex >= g_printerList.GetPrinterCount(pathType))
        return;
    g_printerList.m_nSelIndex = storeIndex;
    STPRINTER_INFO record;
    g_printerList.GetPrinter(storeIndex, pathType, &record);

    if (pathType == PATH_WIRED_LAN || pathType == PATH_WIRELESS_LAN)
        Probe(record, *tcpip);

    const bool reachable = record.wFlags & PIF_REACHABLE;
    sheet.m_nPathType = pathType;
    sheet.m_dwAddress = reachable ? record.NicInfo.dwIPAddress : record.NicInfo.dwReserved;
    sheet.m_pMacAddress = reachable ? nullptr : record.NicInfo.abMACAddress;
    sheet.SetPortName(record.strPortName);
    sheet.m_pComSettings = context.comSettings;
    sheet.m_wDeviceFlags = record.wFlags;

    const auto readFailed = [&] {
        kestrone::ShowMessageBox(context.parent, context.table->GetString(kMsgReadFailed),
                                 kestrone::MessageIcon::Stop);
    };
    if (!FetchInto(sheet, reachable, *printer, *server, *tcpip)) {
        readFailed();
        return;
    }
    sheet.SetModelNameTarget(&record);
    sheet.AddPage(printer.release());
    sheet.AddPage(server.release());
    sheet.AddPage(tcpip.release());
    if (HasWirelessPage(pathType, record)) {
        if (sheet.FetchWirelessSettings(wireless->m_fetched) != 0) {
            readFailed();
            return;
        }
        sheet.AddPage(wireless.release());
    }

    // The settings as read go with every request: the device still reporting them after the
    // write has not restarted yet.
    if (sheet.m_transmit)
        sheet.m_transmit = [step = sheet.m_transmit, tcp = sheet.TcpipPage()->m_fetched,
                            wl = sheet.WirelessPage() ? sheet.WirelessPage()->m_fetched : NCF_WIRELESS_SETTINGS{}](
                               QWidget* parent, const TRANSMIT_REQUEST& request) {
            TRANSMIT_REQUEST withBefore = request;
            withBefore.bBeforeKnown = true;
            withBefore.tcpipBefore = tcp;
            withBefore.wirelessBefore = wl;
            return step(parent, withBefore);
        };
    sheet.exec();
    if (sheet.m_bTransmitted == 1 && context.refreshList)
        context.refreshList(g_printerList.m_nSelPathType);
}

void ConnectSettingsSheet(CMainFrame& frame)
{
    const TransmitStep transmit = TransmitDialogStep(&frame.GetStringTable());
    frame.Dialogs().settingsSheet = [&frame, transmit](QWidget* parent, int storeIndex) {
        SETTINGS_SHEET_CONTEXT context;
        context.parent = parent;
        context.table = &frame.GetStringTable();
        context.comSettings = &frame.Settings().m_comSettings;
        context.refreshList = [&frame](int pathType) { frame.RefreshList(pathType); };
        context.transmit = transmit;
        OpenSettingsSheet(context, storeIndex);
    };
}

}  // namespace editor
