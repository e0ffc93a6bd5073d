#include "editor/OpenSettingsSheet.h"

#include <QFutureWatcher>
#include <QString>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <optional>

#include "editor/DeviceReads.h"
#include "editor/NetConfigSheet.h"
#include "editor/PrinterProp.h"
#include "editor/PrinterServerProp.h"
#include "editor/TcpipProp.h"
#include "editor/WirelessProp.h"
#include "model/MainWindowLink.h"
#include "model/NCFFunc.h"
#include "model/PrinterList.h"
#include "toolkit/BusyInputBlock.h"
#include "toolkit/ComPortTexts.h"
#include "toolkit/MessageBox.h"
#include "toolkit/StringTable.h"

namespace editor {
namespace {

constexpr uint32_t kFoundByLimitedBroadcast = 0xFFFFFFFF;

bool IsQlnModel(const char* model, size_t size)
{
    // The length is capped at the field's size, so a name that fills the field without a
    // terminator is still read within bounds.
    const QString name = QString::fromLatin1(model, int(strnlen(model, size)));
    // Case is ignored: "ql-n1" matches, while a name shorter than four characters cannot.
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
        reachable = adapter.GetIFBStatusByIP(address, &status) == 0;
    }
    if (reachable) {
        NCF_NIC_INFO nic{};
        reachable = adapter.GetNICInfo(address, &nic) == 0;
        if (reachable)
            qln = IsQlnModel(nic.szModelName, sizeof nic.szModelName);
    }
    return reachable;
}

// What the probe tells the TCP/IP page; nothing when the device is neither reachable nor
// found by the limited broadcast.
struct PROBE_FINDINGS {
    bool bHandOver = false;
    std::optional<bool> qln;
    uint16_t wHardwareVersion = 0;
    uint8_t bWireless = 0;
};

// Decides how the sheet reaches a network device (clearing PIF_REACHABLE of a board that no
// longer answers) and what the TCP/IP page learns of it.
PROBE_FINDINGS Probe(STPRINTER_INFO& record)
{
    PROBE_FINDINGS found;
    if (record.wFlags & PIF_REACHABLE) {
        if (record.nInfoKind == INFO_KIND_IFB) {
            bool qln = false;
            if (ProbeBoard(record, qln))
                found.qln = qln;
            else
                record.wFlags &= ~PIF_REACHABLE;
        }
        found.bHandOver = true;
    } else if (record.NicInfo.dwReserved == kFoundByLimitedBroadcast) {
        found.qln = IsQlnModel(record.NicInfo.szModelName, sizeof record.NicInfo.szModelName);
        found.bHandOver = true;
    }
    if (found.bHandOver) {
        found.wHardwareVersion = record.NicInfo.wHardwareVersion;
        found.bWireless = record.NicInfo.bWireless;
    }
    return found;
}

bool HasWirelessPage(int pathType, const STPRINTER_INFO& record)
{
    // A wired path never gets the page, even when the record says bWireless is 1; USB and serial
    // get it only with that value.
    return pathType == PATH_WIRELESS_LAN ||
           ((pathType == PATH_USB || pathType == PATH_SERIAL) && record.NicInfo.bWireless == 1);
}

// One opening: the device's record and way, and what the worker read for the pages.
struct SHEET_OPENING {
    int nPathType = PATH_WIRED_LAN;
    STPRINTER_INFO record;
    std::optional<COM_SETTINGS> com;
    std::optional<int> nMaxTimeout;
    ports::ComPortNames comNames;
    PROBE_FINDINGS probe;
    bool bRead = false;  // every read succeeded
    kestrone::CDeviceText location, adminName;
    NCF_TCPIP_SETTINGS tcpip{};
    NCF_WIRELESS_SETTINGS wireless{};
    int nWiFiStatusResult = NCF_ERR_OTHER;
    NCF_WIFI_STATUS wifiStatus{};

    bool Reachable() const { return record.wFlags & PIF_REACHABLE; }
    DEVICE_WAY Way() const
    {
        const bool reachable = Reachable();
        return {nPathType,
                reachable ? record.NicInfo.dwIPAddress : record.NicInfo.dwReserved,
                reachable ? nullptr : record.NicInfo.abMACAddress,
                record.strPortName,
                com ? &*com : nullptr,
                nMaxTimeout,
                comNames};
    }
};

// The worker's part: the probe, then the sheet's reads in their order, stopping at the first
// failure. Touches no widget.
void ReadForSheet(SHEET_OPENING& o)
{
    if (o.nPathType == PATH_WIRED_LAN || o.nPathType == PATH_WIRELESS_LAN)
        o.probe = Probe(o.record);
    CDeviceReads reads(o.Way());
    if (o.Reachable() && (reads.FetchLocation(o.location) != 0 || reads.FetchAdminName(o.adminName) != 0))
        return;
    if (reads.FetchTcpipSettings(o.tcpip) != 0)
        return;
    if (HasWirelessPage(o.nPathType, o.record) && reads.FetchWirelessSettings(o.wireless) != 0)
        return;
    o.bRead = true;
    // The print-server page shows the link status off the wired LAN; a failed status read
    // shows as such there and does not stop the opening.
    if (o.nPathType != PATH_WIRED_LAN)
        o.nWiFiStatusResult = reads.FetchWiFiStatus(o.wifiStatus);
}

// What the pages show: the device, how it is reached and what was read.
void FillValues(SheetValues& v, const SETTINGS_SHEET_CONTEXT& context, const SHEET_OPENING& o)
{
    const DEVICE_WAY way = o.Way();
    v.record = o.record;
    v.nPathType = way.nPathType;
    v.dwAddress = way.dwAddress;
    v.pMacAddress = way.pMacAddress;
    v.strPortName = way.strPortName;
    v.pComSettings = context.comSettings;
    v.wDeviceFlags = o.record.wFlags;
    if (o.Reachable()) {
        v.location = o.location;
        v.adminName = o.adminName;
    }
    v.tcpipFetched = o.tcpip;
    v.wirelessFetched = o.wireless;
    v.nWiFiStatusResult = o.nWiFiStatusResult;
    v.wifiStatus = o.wifiStatus;
    if (o.probe.qln)
        v.bQLN = *o.probe.qln;
    if (o.probe.bHandOver) {
        v.wHardwareVersion = o.probe.wHardwareVersion;
        v.bWireless = o.probe.bWireless;
    }
}

// The user-interface part once the reads have ended: the message of a failed read, or the
// sheet filled with what was read, run modally.
void ShowSheet(const SETTINGS_SHEET_CONTEXT& context, SHEET_OPENING& o)
{
    if (!o.bRead) {
        kestrone::ShowMessageBox(context.parent, context.table->GetString(kMsgReadFailed), kestrone::MessageIcon::Stop);
        return;
    }
    CNetConfigSheet sheet(context.table, context.parent);
    sheet.m_transmit = context.transmit;
    FillValues(sheet.Values(), context, o);
    sheet.SetModelNameTarget(&o.record);
    sheet.AddPage(new CPrinterProp);
    sheet.AddPage(new CPrinterServerProp(WiFiStatusReadBy(o.Way())));
    sheet.AddPage(new CTcpipProp);
    if (HasWirelessPage(o.nPathType, o.record))
        sheet.AddPage(new CWirelessProp);

    // The settings as read go with every request: the device still reporting them after the
    // write has not restarted yet.
    if (sheet.m_transmit)
        sheet.m_transmit = [step = sheet.m_transmit, tcp = o.tcpip, wl = o.wireless](QWidget* parent,
                                                                                     const TRANSMIT_REQUEST& request) {
            TRANSMIT_REQUEST withBefore = request;
            withBefore.bBeforeKnown = true;
            withBefore.tcpipBefore = tcp;
            withBefore.wirelessBefore = wl;
            return step(parent, withBefore);
        };
    sheet.exec();
    if (sheet.m_bTransmitted == 1 && context.refreshList)
        context.refreshList(context.store->m_nSelPathType);
}

}  // namespace

void OpenSettingsSheet(const SETTINGS_SHEET_CONTEXT& context, int storeIndex)
{
    const auto finished = [&context] {
        if (context.finished)
            context.finished();
    };
    if (!context.table || !context.table->IsLoaded() || !context.store) {
        finished();
        return;
    }
    CPrinterList& store = *context.store;
    const int pathType = store.m_nSelPathType;
    if (storeIndex < 0 || storeIndex >= store.GetPrinterCount(pathType)) {
        finished();
        return;
    }
    store.m_nSelIndex = storeIndex;
    auto opening = std::make_shared<SHEET_OPENING>();
    opening->nPathType = pathType;
    store.GetPrinter(storeIndex, pathType, &opening->record);
    if (context.comSettings)
        opening->com = *context.comSettings;
    opening->comNames = kestrone::ComPortNamesFrom(*context.table);
    if (const IMainWindowLink* link = store.WindowLink())
        opening->nMaxTimeout = link->GetSearchTimeout();

    // The window that opens the sheet is busy and takes no input while the worker reads, so
    // nothing else reaches the library meanwhile; it keeps painting without a nested event
    // loop. The result goes to a watcher on that window and is dropped when it is gone.
    QWidget* window = context.parent ? context.parent->window() : nullptr;
    auto busy = window ? std::make_shared<CBusyInputBlock>(window) : nullptr;
    auto* watcher = new QFutureWatcher<void>(window);
    QObject::connect(watcher, &QFutureWatcher<void>::finished, watcher, [watcher, context, opening, busy]() mutable {
        watcher->deleteLater();
        busy.reset();
        ShowSheet(context, *opening);
        if (context.finished)
            context.finished();
    });
    watcher->setFuture(QtConcurrent::run([opening] { ReadForSheet(*opening); }));
}

}  // namespace editor
