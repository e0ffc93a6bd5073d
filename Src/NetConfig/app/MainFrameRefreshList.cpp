// The main frame's device list: the rows follow the store's devices of the shown path.
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QLabel>

#include <array>
#include <cstring>

#include "app/MainFrame.h"
#include "app/NetConfigView.h"
#include "app/PathNames.h"
#include "model/PrinterList.h"

namespace {

constexpr int kDeviceRowIcon = 5;

using CellTexts = std::array<QString, CNetConfigView::kColumnCount>;

// Address (entry 10300 for a marked record), MAC in upper case, status, model.
CellTexts DeviceCellTexts(const STPRINTER_INFO& info, const CStringTable& table)
{
    CellTexts cells;
    if (info.wFlags & PIF_MARKED) {
        cells[0] = table.GetString(STR_MARKED_ADDRESS);
    } else {
        uint8_t octets[4];
        std::memcpy(octets, &info.NicInfo.dwIPAddress, sizeof octets);  // network order: first octet first
        cells[0] = QString::asprintf("%d.%d.%d.%d", octets[0], octets[1], octets[2], octets[3]);
    }
    const uint8_t* mac = info.NicInfo.abMACAddress;
    cells[1] = QString::asprintf("%02x%02x%02x%02x%02x%02x", mac[0], mac[1], mac[2], mac[3], mac[4], mac[5]).toUpper();
    cells[2] = CPrinterList::GetStatusText(info, table.GetString(STR_NO_STATUS));
    cells[3] = CPrinterList::GetModelText(info);
    return cells;
}

}  // namespace

void CMainFrame::RefreshList(int path)
{
    QElapsedTimer duration;
    duration.start();
    std::lock_guard lock(m_listLock);
    if (path != g_printerList.m_nSelPathType) {
        g_printerList.m_nSelPathType = path;
        m_pListView->DeleteAllItems();
    }
    m_statusPanes[1]->setText(m_stringTable.GetString(pathnames::StatusPaneEntry(path)));

    const int devices = g_printerList.GetPrinterCount(path);
    int rows = m_pListView->RowCount();
    if (rows < devices) {
        // A device arrived: the list is rebuilt in store order and its selection is lost.
        m_pListView->DeleteAllItems();
        rows = 0;
    } else {
        for (int row = 0; row < rows; ++row) {
            QTreeWidgetItem* item = m_pListView->topLevelItem(row);
            STPRINTER_INFO info;  // fresh per row: a copy that fails never shows another row's device
            g_printerList.GetPrinter(m_pListView->StoreIndex(row), path, &info);
            const CellTexts cells = DeviceCellTexts(info, m_stringTable);
            // Only a changed cell is rewritten, so steady rows do not flicker.
            for (int column = 0; column < CNetConfigView::kColumnCount; ++column)
                if (item->text(column) != cells[size_t(column)])
                    item->setText(column, cells[size_t(column)]);
        }
    }
    for (int index = rows; index < devices; ++index) {
        STPRINTER_INFO info;
        g_printerList.GetPrinter(index, path, &info);
        m_pListView->AppendRow(DeviceCellTexts(info, m_stringTable), m_imageList.value(kDeviceRowIcon), index);
    }
    // The focus rule: the first row has the focus and stays unselected.
    if (m_pListView->RowCount() > 0)
        m_pListView->selectionModel()->setCurrentIndex(m_pListView->model()->index(0, 0),
                                                       QItemSelectionModel::NoUpdate);
    UpdateCommandUI();

    ++m_refreshFigures.nRuns;
    m_refreshFigures.nLongestNs = std::max<int64_t>(m_refreshFigures.nLongestNs, duration.nsecsElapsed());
}
