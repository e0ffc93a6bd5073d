// The right pane of the main window: the report-style list of the devices found on the shown
// path, one row per device, single selection, four columns (address, MAC address, status,
// printer model). Each row carries the index of its device in the store's list of that path.
// The frame keeps the rows in step with the store (CMainFrame::RefreshList).
//
// Thread contract: user-interface thread only.
#pragma once

#include <QTreeWidget>

#include <array>

class CNetConfigView : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr int kColumnCount = 4;
    // The store index a row carries.
    static constexpr int kStoreIndexRole = Qt::UserRole;

    explicit CNetConfigView(QWidget* parent = nullptr);

    // Appends a row with the four cell texts, the icon and its store index.
    QTreeWidgetItem* AppendRow(const std::array<QString, kColumnCount>& cells, const QIcon& icon, int storeIndex);
    void DeleteAllItems() { clear(); }
    int RowCount() const { return topLevelItemCount(); }
    // The row selected, or -1.
    int SelectedRow() const;
    // The store index carried by a row, or -1.
    int StoreIndex(int row) const;

    // The list's client width, from which the frame sets the column widths.
    int ClientWidth() const { return contentsRect().width(); }

    // Opens the settings sheet of the selected device; nothing without a selection. The
    // settings sheet lands with the editor; until then this only reports the request.
    void OpenSettingsSheet();

signals:
    void selectionChangedTo(int row);
    void settingsSheetRequested(int storeIndex);
};
