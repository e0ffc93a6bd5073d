/*
 * Shows the devices as rows and reports selection and open requests by signal, leaving the action
 * itself to the receiver. A row's position changes with sorting, so each row carries its store
 * index, and OpenSettingsSheet translates the selected position into that index before emitting.
 * Header clicks go through OnColumnClick, which keeps one direction flag per column, to SortItems,
 * which takes all rows out and puts them back in order.
 */
#include "app/NetConfigView.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>
#include <vector>

#include "app/ListSorting.h"

CNetConfigView::CNetConfigView(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("netConfigView"));
    setColumnCount(kColumnCount);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setIconSize(QSize(16, 16));
    setAllColumnsShowFocus(true);
    setSortingEnabled(false);  // the view sorts by its own comparisons
    header()->setStretchLastSection(false);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    connect(header(), &QHeaderView::sectionClicked, this, &CNetConfigView::OnColumnClick);
    // Passes -1 when the selection becomes empty.
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] { emit selectionChangedTo(SelectedRow()); });
}

CNetConfigView::~CNetConfigView() = default;

QTreeWidgetItem* CNetConfigView::AppendRow(const std::array<QString, kColumnCount>& cells, const QIcon& icon,
                                           int storeIndex)
{
    auto* item = new QTreeWidgetItem(this);
    for (int column = 0; column < kColumnCount; ++column)
        item->setText(column, cells[size_t(column)]);
    item->setIcon(0, icon);
    item->setData(0, kStoreIndexRole, storeIndex);
    return item;
}

int CNetConfigView::SelectedRow() const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? -1 : indexOfTopLevelItem(selected.first());
}

int CNetConfigView::StoreIndex(int row) const
{
    const QTreeWidgetItem* item = topLevelItem(row);
    return item ? item->data(0, kStoreIndexRole).toInt() : -1;
}

void CNetConfigView::OpenSettingsSheet()
{
    const int row = SelectedRow();
    if (row >= 0)
        emit settingsSheetRequested(StoreIndex(row));
}

void CNetConfigView::keyPressEvent(QKeyEvent* event)
{
    // Both the main and the keypad key open the sheet, and the event stops here instead of
    // reaching the tree's own handling.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OpenSettingsSheet();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void CNetConfigView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        OpenSettingsSheet();
    QTreeWidget::mouseDoubleClickEvent(event);
}

void CNetConfigView::OnColumnClick(int column)
{
    if (column < 0 || column >= kColumnCount)
        return;
    if (!m_pSortDirections)
        m_pSortDirections = std::make_unique<std::array<int, kColumnCount>>();  // all 0
    // Flags are independent: clicking column 0, then 2, then 0 again sorts 0 ascending, 2
    // ascending, then 0 descending, because column 0 still holds its 1.
    int& direction = (*m_pSortDirections)[size_t(column)];
    direction = direction ? 0 : 1;
    m_nLastSortColumn = column;
    SortItems(column, direction == 1);
}

void CNetConfigView::SortItems(int column, bool ascending)
{
    // Remembered as items, not row numbers, and before the rows are taken out, since removal
    // clears the selection and moves the focus.
    QTreeWidgetItem* selected = selectedItems().value(0);
    QTreeWidgetItem* current = currentItem();
    std::vector<QTreeWidgetItem*> rows;
    rows.reserve(size_t(topLevelItemCount()));
    // Taking an item hands its ownership to the caller; until the loop below adds it back, the
    // tree does not delete it.
    while (topLevelItemCount() > 0)
        rows.push_back(takeTopLevelItem(0));
    // Equal keys keep their order.
    std::stable_sort(rows.begin(), rows.end(), [column, ascending](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        // The direction goes into the comparison instead of reversing the result, which would also
        // turn round rows with equal keys.
        return listsorting::CompareCells(column, a->text(column), b->text(column), ascending) < 0;
    });
    for (QTreeWidgetItem* row : rows)
        addTopLevelItem(row);
    // NoUpdate moves the focus without touching the selection, which is restored separately
    // because the two can be different rows.
    if (current)
        setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    if (selected)
        selected->setSelected(true);
}
