// The last step of a processed answer: the device record, the store and the window that shows it.
#include "discovery/SearchFunc.h"
#include "model/MainWindowLink.h"
#include "model/PrinterList.h"

bool CSearchFunc::IsIfbNameA(const CPrinterList& store, const SEARCH_REPLY& rec)
{
    return IfbNameMatches(rec.ifbStatus, store.WindowString(STR_IFB_NAME_A));
}

void CSearchFunc::AddFoundDevice(CPrinterList& store, const SEARCH_REPLY& rec, bool reachable, int kind)
{
    constexpr uint8_t kLevelExtendedInfo = 0x34;
    STPRINTER_INFO record;
    if (reachable)
        record.wFlags |= PIF_REACHABLE;
    if (IsIfbNameA(store, rec))
        record.wFlags |= PIF_NAME_MATCH_A;
    if (rec.bWireless == 0 && (rec.wHardwareVersion >> 8) == 0x01)
        record.wFlags |= PIF_OLD_WIRED;
    if (rec.wResult != NVCP_RESULT_EXTENDED || rec.bSoftwareLevel < kLevelExtendedInfo)
        record.wFlags |= PIF_NO_EXT_INFO;

    NCF_NIC_INFO& nic = record.NicInfo;
    std::copy(rec.abMACAddress, rec.abMACAddress + 6, nic.abMACAddress);
    nic.dwIPAddress = rec.dwFrom;
    nic.dwReserved = rec.dwTarget;  // the destination through which it can be reached by MAC
    std::copy(rec.szModelName, rec.szModelName + sizeof rec.szModelName, nic.szModelName);
    nic.wHardwareVersion = rec.wHardwareVersion;
    nic.wSoftwareVersion = rec.wSoftwareVersion;
    nic.bWireless = rec.bWireless;
    record.nInfoKind = kind;
    if (kind == INFO_KIND_IFB)
        record.IfbStatus = rec.ifbStatus;
    if (kind == INFO_KIND_MODEL)
        record.ModelInfo = rec.modelInfo;

    store.AddPrinter(record, rec.bWireless == 1 ? PATH_WIRELESS_LAN : PATH_WIRED_LAN);

    // The list is told while it shows a network path, whichever path the device went to
    // and whether or not the store kept it.
    const int shown = store.m_nSelPathType.load();
    IMainWindowLink* link = store.WindowLink();
    if ((shown == PATH_WIRED_LAN || shown == PATH_WIRELESS_LAN) && link)
        link->PostUpdateDeviceList(shown);
}
