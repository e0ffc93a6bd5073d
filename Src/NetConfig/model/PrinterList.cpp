#include "model/PrinterList.h"

#include <cstring>

#include "model/DeviceText.h"
#include "model/MainWindowLink.h"

CPrinterList g_printerList;

namespace {

bool SameMac(const uint8_t* a, const uint8_t* b) { return memcmp(a, b, 6) == 0; }

// A device that answered with another device's address no longer counts as reachable;
// without the extended block its status was not its own, so it shows none.
void MarkAddressConflict(STPRINTER_INFO& rec)
{
    rec.wFlags &= ~PIF_REACHABLE;
    if (rec.wFlags & PIF_NO_EXT_INFO) {
        // GetStatusText takes 0xFF in byte 1 as no status, and the zeroed model makes
        // GetModelBytes return an empty text for a kind 4 record.
        memset(rec.IfbStatus.abStatus, 0xFF, sizeof rec.IfbStatus.abStatus);
        memset(rec.IfbStatus.szPrinterModel, 0, sizeof rec.IfbStatus.szPrinterModel);
    }
}

}  // namespace

IMainWindowLink* CPrinterList::SetWindowLink(IMainWindowLink* link)
{
    return m_link.exchange(link, std::memory_order_acq_rel);
}

QString CPrinterList::WindowString(int id) const
{
    const IMainWindowLink* link = WindowLink();
    return link ? link->GetString(id) : QString();
}

bool IfbNameMatches(const NCF_IFB_STATUS& status, const QString& entry)
{
    if (entry.isEmpty())
        return false;
    const std::string name = kestrone::FieldBytes(status.szInterfaceName, sizeof status.szInterfaceName);
    return kestrone::DecodeDeviceText(name).compare(entry, Qt::CaseInsensitive) == 0;
}

// The unnamed Lock is not read; it makes the caller prove that it holds a guard, since the list
// size may change without one. The path is tested first because it subscripts m_lists.
bool CPrinterList::ValidIndex(int index, int pathType, const Lock&) const
{
    return ValidPath(pathType) && index >= 0 && size_t(index) < m_lists[pathType].size();
}

bool CPrinterList::CheckAddressConflict(const STPRINTER_INFO& info, const Lock&)
{
    bool conflict = false;
    // Both network lists are searched whichever path the record enters, and the search goes on
    // after a hit so that every other holder of the address is marked. An equal MAC is the same
    // interface and no conflict.
    for (int path : {PATH_WIRED_LAN, PATH_WIRELESS_LAN})
        for (STPRINTER_INFO& rec : m_lists[path])
            if (rec.NicInfo.dwIPAddress == info.NicInfo.dwIPAddress &&
                !SameMac(rec.NicInfo.abMACAddress, info.NicInfo.abMACAddress)) {
                MarkAddressConflict(rec);
                conflict = true;
            }
    return conflict;
}

void CPrinterList::ApplyReachabilityRules(STPRINTER_INFO& info, int pathType, const Lock& held)
{
    if (pathType == PATH_USB || pathType == PATH_SERIAL)
        info.wFlags |= PIF_REACHABLE;
    else if (CheckAddressConflict(info, held))
        MarkAddressConflict(info);
}

void CPrinterList::AddPrinter(const STPRINTER_INFO& info, int pathType)
{
    if (!ValidPath(pathType))
        return;
    // The string table is read before the lock is taken, so nothing outside the store
    // runs while it is held.
    STPRINTER_INFO rec = info;
    if (IfbNameMatches(rec.IfbStatus, WindowString(STR_IFB_NAME_B)))
        rec.wFlags |= PIF_NAME_MATCH_B;

    const Lock held(m_lock);
    std::vector<STPRINTER_INFO>& list = m_lists[pathType];
    for (const STPRINTER_INFO& stored : list)
        if (SameMac(stored.NicInfo.abMACAddress, rec.NicInfo.abMACAddress))
            return;  // the first record of an interface stays as it was
    ApplyReachabilityRules(rec, pathType, held);
    list.push_back(rec);
}

bool CPrinterList::UpdatePrinter(int index, int pathType, const STPRINTER_INFO& info)
{
    const Lock held(m_lock);
    // An index that no longer names a record must not change the others either.
    if (!ValidIndex(index, pathType, held))
        return false;
    STPRINTER_INFO rec = info;
    // The old record is still in the list here; while the MAC is unchanged, it does not conflict
    // with its own replacement.
    ApplyReachabilityRules(rec, pathType, held);
    m_lists[pathType][size_t(index)] = rec;
    return true;
}

bool CPrinterList::UpdateSelectedPrinter(const STPRINTER_INFO& info)
{
    // The index starts at -1, which ValidIndex refuses, so the result is false until a device is
    // selected.
    return UpdatePrinter(m_nSelIndex, m_nSelPathType, info);
}

void CPrinterList::GetPrinter(int index, int pathType, STPRINTER_INFO* out) const
{
    const Lock held(m_lock);
    if (out && ValidIndex(index, pathType, held))
        *out = m_lists[pathType][size_t(index)];
}

void CPrinterList::GetSelectedPrinter(STPRINTER_INFO* out) const { GetPrinter(m_nSelIndex, m_nSelPathType, out); }

int CPrinterList::GetPrinterCount(int pathType) const
{
    const Lock held(m_lock);
    // The count can be outdated once the lock is released, which is why GetPrinter checks the
    // index again.
    return ValidPath(pathType) ? int(m_lists[pathType].size()) : 0;
}

void CPrinterList::MarkPrinter(int index, int pathType)
{
    const Lock held(m_lock);
    if (ValidIndex(index, pathType, held))
        m_lists[pathType][size_t(index)].wFlags |= PIF_MARKED;
}

void CPrinterList::MarkSelectedPrinter() { MarkPrinter(m_nSelIndex, m_nSelPathType); }

void CPrinterList::RemoveAll(unsigned pathMask)
{
    const Lock held(m_lock);
    // A mask of 5 (1 + 4) empties paths 0 and 2; bits above 3 have no effect.
    for (int path = 0; path < PATH_TYPE_COUNT; ++path)
        if (pathMask & (1u << path))
            m_lists[path].clear();
}

std::string CPrinterList::GetModelBytes(const STPRINTER_INFO& rec)
{
    const auto field = [](const void* data, size_t size) {
        const char* text = static_cast<const char*>(data);
        return std::string(text, strnlen(text, size));
    };
    if (rec.nInfoKind == INFO_KIND_MODEL) {
        const size_t offset = rec.ModelInfo.wModelOffset;
        // The offset must lie inside the 498 data bytes: 498 gives an empty text, while 490 leaves
        // at most 8 bytes to read.
        if (offset >= sizeof rec.ModelInfo.abData)
            return {};
        return field(rec.ModelInfo.abData + offset, sizeof rec.ModelInfo.abData - offset);
    }
    if (rec.nInfoKind == INFO_KIND_IFB)
        return field(rec.IfbStatus.szPrinterModel, sizeof rec.IfbStatus.szPrinterModel);
    return {};
}

QString CPrinterList::GetModelText(const STPRINTER_INFO& rec) { return kestrone::ShowDeviceText(GetModelBytes(rec)); }

QString CPrinterList::GetStatusText(const STPRINTER_INFO& rec, const QString& noStatus)
{
    if (rec.nInfoKind == INFO_KIND_IFB && rec.IfbStatus.abStatus[1] != 0xFF)
        return QString::number(rec.IfbStatus.abStatus[1]);
    return noStatus;
}
