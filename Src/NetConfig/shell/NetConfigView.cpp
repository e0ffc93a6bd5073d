#include "NetConfigView.h"

#include <QHeaderView>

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
    header()->setStretchLastSection(false);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] { emit selectionChangedTo(SelectedRow()); });
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this] { OpenSettingsSheet(); });
}

QTreeWidgetItem* CNetConfigView::AppendRow(const std::array<QString, kColumnCount>& cells, const QIcon& icon,
                                           int storeIndex)
{
    auto* item = new QTreeWidgetItem(this);
    for (int column = 0; column < kColumnCount; ++column)
        item->setText(column, cells[size_t(column)]);
    item->setIcon(0, icon);
    // The index is stored on the item because sorting changes row positions; a row number is no
    // substitute for it.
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
    // A row outside the list, including the -1 of SelectedRow, yields a null item and so -1.
    return item ? item->data(0, kStoreIndexRole).toInt() : -1;
}

void CNetConfigView::OpenSettingsSheet()
{
    const int row = SelectedRow();
    if (row >= 0)
        emit settingsSheetRequested(StoreIndex(row));
}
