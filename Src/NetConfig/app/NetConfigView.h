// The right pane of the main window: the report-style list of the devices found on the shown
// path, one row per device, single selection, four columns (address, MAC address, status,
// printer model). Each row carries the index of its device in the store's list of that path.
// The frame keeps the rows in step with the store (CMainFrame::RefreshList).
//
// Enter on the list and a left double click open the selected device's settings sheet; a
// click on a column header sorts the rows by that column, each click turning that column's
// direction round (the first click sorts ascending). The directions outlive refreshes: a
// rebuild puts the rows back in store order and leaves them as they are.
//
// Screen readers read the list through its own accessible interface (DeviceListAccessible.h),
// which answers from the rows the list holds.
//
// Thread contract: user-interface thread only.
#pragma once

#include <QTreeWidget>

#include <array>
#include <memory>

class CNetConfigDoc;

class CNetConfigView : public QTreeWidget {
    Q_OBJECT
public:
    static constexpr int kColumnCount = 4;
    // The store index a row carries.
    static constexpr int kStoreIndexRole = Qt::UserRole;

    explicit CNetConfigView(QWidget* parent = nullptr);
    ~CNetConfigView() override;

    void SetDocument(CNetConfigDoc* document) { m_pDocument = document; }
    CNetConfigDoc* GetDocument() const { return m_pDocument; }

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

    // Opens the settings sheet of the selected device; nothing without a selection. The sheet
    // itself is the frame's settings-sheet hook (CMainFrame::DialogHooks::settingsSheet),
    // which gets the selected row's store index; without a hook nothing opens.
    void OpenSettingsSheet();

    // A header click on `column`: turns its direction round and sorts by it.
    void OnColumnClick(int column);
    // The direction flags (1 ascending, 0 descending); null before the first header click.
    const std::array<int, kColumnCount>* SortDirections() const { return m_pSortDirections.get(); }
    int LastSortColumn() const { return m_nLastSortColumn; }

signals:
    void selectionChangedTo(int row);
    void settingsSheetRequested(int storeIndex);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // Reorders the rows by one column; the selected and the focused row stay themselves.
    void SortItems(int column, bool ascending);

    CNetConfigDoc* m_pDocument = nullptr;
    std::unique_ptr<std::array<int, kColumnCount>> m_pSortDirections;
    int m_nLastSortColumn = 0;
};
