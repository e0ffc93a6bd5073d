/*
 * Answers a screen reader's questions about the device list by turning numbers (child index, row
 * and column) into cell interfaces made on first request. DeviceList creates a DeviceCell in
 * cellAt or a HeaderCell in HeaderAt, registers it with QAccessible and caches its id, so a
 * repeated question gets the same object. A cell finds its list again by asking Qt for the view's
 * interface. The model's signals keep the cache true: before rows go, the cells already given out
 * are announced as destroyed, and after a change Rekey files the survivors under their new places
 * and deletes the rest.
 */
#include "app/DeviceListAccessible.h"

#include <QAccessibleWidget>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QPointer>

#include <climits>
#include <map>
#include <memory>
#include <utility>

#include "app/NetConfigView.h"

namespace {

// The text a reader speaks for an item or a header section: its accessible text, else the shown one.
QString SpokenText(const QVariant& accessible, const QVariant& shown)
{
    // A role without a value gives an invalid QVariant, whose toString() is empty, so a missing
    // accessible text and an empty one both fall back to the shown text.
    const QString text = accessible.toString();
    return text.isEmpty() ? shown.toString() : text;
}

// The rows, or the columns, of a selection's indexes.
QList<int> Places(const QModelIndexList& indexes, int (QModelIndex::*place)() const)
{
    QList<int> places;
    for (const QModelIndex& index : indexes)
        places << (index.*place)();
    return places;
}

// A cell of the list, the header's or a row's: a child of the list with no children of its
// own and no object, and no text to set.
class ListCell : public QAccessibleInterface {
public:
    explicit ListCell(CNetConfigView* view) : m_view(view) {}

    QObject* object() const override { return nullptr; }
    // Looked up at each call and not stored, so a cell holds no pointer to a list interface that
    // may be gone.
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_view.data()); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}  // nothing is edited in place

protected:
    // Becomes null when the view is destroyed; a cell that outlives the view then reports
    // isValid() as false instead of touching a dead widget.
    QPointer<CNetConfigView> m_view;
};

// One header section of the list.
class HeaderCell : public ListCell {
public:
    HeaderCell(CNetConfigView* view, int column) : ListCell(view), m_column(column) {}

    int Column() const { return m_column; }

    // The section is known by its number only: after columns are inserted or removed, the cell
    // speaks for whichever column now has that number, and is invalid once the number is past the
    // end. When four columns become three, the cell of column 3 fails 3 < 3.
    bool isValid() const override { return m_view && m_column < m_view->model()->columnCount(); }
    QAccessible::Role role() const override { return QAccessible::ColumnHeader; }

    QString text(QAccessible::Text type) const override
    {
        if (!isValid())
            return {};
        const QAbstractItemModel* model = m_view->model();
        if (type == QAccessible::Name)
            return SpokenText(model->headerData(m_column, Qt::Horizontal, Qt::AccessibleTextRole),
                              model->headerData(m_column, Qt::Horizontal, Qt::DisplayRole));
        if (type == QAccessible::Description)
            return model->headerData(m_column, Qt::Horizontal, Qt::AccessibleDescriptionRole).toString();
        return {};
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QHeaderView* header = m_view->header();
        const QPoint origin = header->mapToGlobal(QPoint(0, 0));
        // sectionViewportPosition already takes the horizontal scroll offset into account, so
        // adding the header's screen origin is enough.
        return QRect(origin.x() + header->sectionViewportPosition(m_column), origin.y(), header->sectionSize(m_column),
                     header->height());
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid())
            return state;
        const QHeaderView* header = m_view->header();
        state.invisible = !header->testAttribute(Qt::WA_WState_Visible);
        state.disabled = !header->isEnabled();
        return state;
    }

private:
    int m_column;
};

// One cell of a device's row. It answers while its row exists: the persistent index follows
// the row, and is invalid once the row is gone.
class DeviceCell : public ListCell, public QAccessibleTableCellInterface, public QAccessibleActionInterface {
public:
    DeviceCell(CNetConfigView* view, const QModelIndex& index) : ListCell(view), m_index(index) {}

    const QPersistentModelIndex& Index() const { return m_index; }

    bool isValid() const override { return m_view && m_index.isValid(); }
    QAccessible::Role role() const override { return QAccessible::TreeItem; }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The result travels as void*, so it must first be cast to the exact base: with several
        // base classes, each has its own address within the object.
        if (type == QAccessible::TableCellInterface)
            return static_cast<QAccessibleTableCellInterface*>(this);
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    QString text(QAccessible::Text type) const override
    {
        if (!isValid())
            return {};
        if (type == QAccessible::Name)
            return SpokenText(m_index.data(Qt::AccessibleTextRole), m_index.data(Qt::DisplayRole));
        if (type == QAccessible::Description)
            return m_index.data(Qt::AccessibleDescriptionRole).toString();
        return {};
    }

    QRect rect() const override
    {
        if (!isValid())
            return {};
        // visualRect is in viewport coordinates and is null for a hidden cell. That null is
        // returned unmoved, since shifting it would give a position to a cell that has none.
        const QRect shown = m_view->visualRect(m_index);
        return shown.isNull() ? shown : shown.translated(m_view->viewport()->mapToGlobal(QPoint(0, 0)));
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid())
            return state;
        const QRect list(m_view->mapToGlobal(QPoint(0, 0)), m_view->size());
        // A null rectangle intersects nothing, so a cell without a place on screen counts as
        // invisible too.
        state.invisible = !list.intersects(rect());
        state.selected = isSelected();
        // Marks the list's current cell, whether or not the widget itself has the keyboard focus.
        state.focused = m_view->selectionModel()->currentIndex() == m_index;
        if (m_index.flags() & Qt::ItemIsSelectable) {
            state.selectable = true;
            state.focusable = true;
        }
        return state;
    }

    // As a table's cell.
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    // This and rowIndex give -1 once the row is gone, as an invalid persistent index does.
    int columnIndex() const override { return m_index.column(); }
    int rowIndex() const override { return m_index.row(); }
    bool isSelected() const override { return isValid() && m_view->selectionModel()->isSelected(m_index); }
    QAccessibleInterface* table() const override { return parent(); }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> columnHeaderCells() const override
    {
        // The header cells are the list's first children, so a column number is also a child
        // index: the header of column 2 is child 2.
        QAccessibleInterface* list = isValid() ? parent() : nullptr;
        QAccessibleInterface* header = list ? list->child(m_index.column()) : nullptr;
        return header ? QList<QAccessibleInterface*>{header} : QList<QAccessibleInterface*>{};
    }

    // Its one action selects its row, or takes the selection off it.
    QStringList actionNames() const override { return {toggleAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& name) override
    {
        // Another action name, or a cell whose row is gone, leaves `list` null and ends the call
        // without a change.
        QAccessibleInterface* list = isValid() && name == toggleAction() ? parent() : nullptr;
        QAccessibleTableInterface* rows = list ? list->tableInterface() : nullptr;
        if (!rows)
            return;
        // The list's own methods set the limits: selectRow replaces the earlier selection, and
        // unselectRow refuses the only selected row, so the action on that row changes nothing.
        if (isSelected())
            rows->unselectRow(m_index.row());
        else
            rows->selectRow(m_index.row());
    }

private:
    QPersistentModelIndex m_index;
};

// The list itself: the widget's name, state and place, with the header row's cells and the
// rows' cells as its children in reading order.
class DeviceList : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit DeviceList(CNetConfigView* view) : QAccessibleWidget(view, QAccessible::Tree), m_view(view)
    {
        // The signals followed are those of the model the view has at this moment, so the view
        // needs its model before its interface is built. DeviceList is no QObject; m_receiver
        // stands in as the context object, and deleting it cuts all these connections.
        const QAbstractItemModel* model = view->model();
        QObject* receiver = m_receiver.get();
        // Told while the rows can still be named; forgotten once they are gone.
        QObject::connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, receiver,
                         [this](const QModelIndex&, int first, int last) { TellCellsGone(first, last); });
        // A reset concerns every row, so the range 0 to INT_MAX takes in all cached cells; the
        // removal of columns is treated the same way.
        QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, receiver,
                         [this] { TellCellsGone(0, INT_MAX); });
        QObject::connect(model, &QAbstractItemModel::columnsAboutToBeRemoved, receiver,
                         [this] { TellCellsGone(0, INT_MAX); });
        // Run by the signals that follow a change, when the persistent indexes already hold their
        // new places for Rekey to read.
        const auto rekey = [this] { Rekey(); };
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, receiver, rekey);
        QObject::connect(model, &QAbstractItemModel::rowsInserted, receiver, rekey);
        QObject::connect(model, &QAbstractItemModel::rowsMoved, receiver, rekey);
        QObject::connect(model, &QAbstractItemModel::columnsRemoved, receiver, rekey);
        QObject::connect(model, &QAbstractItemModel::columnsInserted, receiver, rekey);
        QObject::connect(model, &QAbstractItemModel::modelReset, receiver, rekey);
        QObject::connect(model, &QAbstractItemModel::layoutChanged, receiver, rekey);
    }

    ~DeviceList() override
    {
        m_receiver.reset();  // no model signal reaches the caches from here on
        // Qt's table holds the registered interfaces by id and would keep them after the list is
        // gone, so the list deletes those it filed.
        for (const auto& [key, id] : m_cells)
            QAccessible::deleteAccessibleInterface(id);
        for (const auto& [column, id] : m_headers)
            QAccessible::deleteAccessibleInterface(id);
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The children: the header's cells, then each row's cells, left to right.
    int childCount() const override { return Live() ? (rowCount() + 1) * columnCount() : 0; }

    QAccessibleInterface* child(int index) const override
    {
        // Zero columns must return before the division below. With four columns, child 2 is the
        // header of column 2, and child 6 is row 6 / 4 - 1 = 0, column 6 % 4 = 2. An index past
        // the last child is turned away by the row check in cellAt.
        const int columns = Live() ? columnCount() : 0;
        if (index < 0 || columns == 0)
            return nullptr;
        return index < columns ? HeaderAt(index) : cellAt(index / columns - 1, index % columns);
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!Live())
            return -1;
        // A header cell belongs here if its parent is this very interface; a row's cell is judged
        // below by the model its index points into.
        if (const auto* header = dynamic_cast<const HeaderCell*>(child))
            return header->parent() == this && header->isValid() ? header->Column() : -1;
        const auto* cell = dynamic_cast<const DeviceCell*>(child);
        if (!cell || !cell->isValid() || cell->Index().model() != m_view->model())
            return -1;
        // The reverse of child(): with four columns, row 0 and column 2 give (0 + 1) * 4 + 2 = 6.
        return (cell->Index().row() + 1) * columnCount() + cell->Index().column();
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        if (!Live())
            return nullptr;
        const QPoint global(x, y);
        const QHeaderView* header = m_view->header();
        const QPoint inHeader = header->mapFromGlobal(global);
        if (header->isVisible() && header->rect().contains(inHeader)) {
            // A point past the last section gives -1. The result is the logical column, the number
            // that the model and m_headers use, and not the place on screen.
            const int column = header->logicalIndexAt(inHeader);
            return column >= 0 ? HeaderAt(column) : nullptr;
        }
        // indexAt expects viewport coordinates, and a point outside the viewport, such as one on a
        // scroll bar, must not be matched to a row.
        const QPoint inRows = m_view->viewport()->mapFromGlobal(global);
        if (!m_view->viewport()->rect().contains(inRows))
            return nullptr;
        const QModelIndex index = m_view->indexAt(inRows);
        return index.isValid() ? cellAt(index.row(), index.column()) : nullptr;
    }

    QAccessibleInterface* focusChild() const override
    {
        const QModelIndex current = Live() ? m_view->currentIndex() : QModelIndex();
        return current.isValid() ? cellAt(current.row(), current.column()) : nullptr;
    }

    // As a table: the rows the list holds now.
    int rowCount() const override { return Live() ? m_view->model()->rowCount() : 0; }
    int columnCount() const override { return Live() ? m_view->model()->columnCount() : 0; }
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QString rowDescription(int) const override { return {}; }
    QString columnDescription(int column) const override
    {
        QAccessibleInterface* header = column >= 0 && column < columnCount() ? HeaderAt(column) : nullptr;
        return header ? header->text(QAccessible::Name) : QString();
    }

    QAccessibleInterface* cellAt(int row, int column) const override
    {
        // Both counts are 0 when the view or its model is gone, so this check also guards the uses
        // of m_view below.
        if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
            return nullptr;
        const QModelIndex index = m_view->model()->index(row, column);
        // The key alone proves nothing: the row may have moved since the cell was filed, so the
        // cell must still hold the index asked for.
        if (DeviceCell* cell = CachedCell(row, column); cell && cell->Index() == index)
            return cell;
        // Rows moved without a word from the model: sort the cache out and look again.
        Rekey();
        if (DeviceCell* cell = CachedCell(row, column); cell && cell->Index() == index)
            return cell;
        auto* cell = new DeviceCell(m_view, index);
        // Registration hands the cell to Qt, which finds it by this id from now on, as the cell
        // has no QObject to be known by.
        m_cells[{row, column}] = QAccessible::registerAccessibleInterface(cell);
        return cell;
    }

    // The selection: whole rows, one at a time.
    int selectedCellCount() const override
    {
        // Counts cells, not rows: one selected row of four columns gives 4.
        return Live() ? int(m_view->selectionModel()->selectedIndexes().size()) : 0;
    }
    int selectedRowCount() const override { return int(selectedRows().size()); }
    int selectedColumnCount() const override { return int(selectedColumns().size()); }
    QList<QAccessibleInterface*> selectedCells() const override
    {
        // cellAt makes the cells not yet asked for, so this question can fill the cache.
        QList<QAccessibleInterface*> cells;
        if (Live())
            for (const QModelIndex& index : m_view->selectionModel()->selectedIndexes())
                if (QAccessibleInterface* cell = cellAt(index.row(), index.column()))
                    cells << cell;
        return cells;
    }
    QList<int> selectedRows() const override
    {
        // The selection model lists a row here only when all its columns are selected, and once
        // per row, so no row number repeats.
        return Live() ? Places(m_view->selectionModel()->selectedRows(), &QModelIndex::row) : QList<int>{};
    }
    QList<int> selectedColumns() const override
    {
        return Live() ? Places(m_view->selectionModel()->selectedColumns(), &QModelIndex::column) : QList<int>{};
    }
    bool isRowSelected(int row) const override
    {
        return row >= 0 && row < rowCount() && m_view->selectionModel()->isRowSelected(row, QModelIndex());
    }
    bool isColumnSelected(int column) const override
    {
        return column >= 0 && column < columnCount() &&
               m_view->selectionModel()->isColumnSelected(column, QModelIndex());
    }
    bool selectRow(int row) override
    {
        if (row < 0 || row >= rowCount() || m_view->selectionMode() == QAbstractItemView::NoSelection)
            return false;
        // The Rows flag widens the index of column 0 to the whole row, and ClearAndSelect drops
        // what was selected before.
        m_view->selectionModel()->select(m_view->model()->index(row, 0),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return true;
    }
    bool unselectRow(int row) override
    {
        // As a person cannot with the keyboard, a reader does not take the only selection off.
        if (!isRowSelected(row) || selectedRowCount() == 1)
            return false;
        m_view->selectionModel()->select(m_view->model()->index(row, 0),
                                         QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        return true;
    }
    bool selectColumn(int) override { return false; }  // the list selects rows
    bool unselectColumn(int) override { return false; }
    // The caches follow the model's own signals, which come whether or not a reader is active.
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    using CellKey = std::pair<int, int>;  // row, column

    // A reader may still ask after the view is destroyed or has lost its model; the counts are
    // then 0 and the lookups find nothing.
    bool Live() const { return !m_view.isNull() && m_view->model(); }

    DeviceCell* CachedCell(int row, int column) const
    {
        const auto found = m_cells.find({row, column});
        // An id whose interface Qt no longer has gives nullptr, just as an unknown key does. The
        // cast holds because cellAt alone adds new ids to m_cells, each of a DeviceCell.
        return found == m_cells.end() ? nullptr
                                      : static_cast<DeviceCell*>(QAccessible::accessibleInterface(found->second));
    }

    QAccessibleInterface* HeaderAt(int column) const
    {
        // The callers make sure that the column exists; nothing here refuses a wrong one. An id
        // whose interface is gone falls through and is replaced by that of a new cell.
        if (const auto found = m_headers.find(column); found != m_headers.end())
            if (QAccessibleInterface* header = QAccessible::accessibleInterface(found->second))
                return header;
        auto* header = new HeaderCell(m_view, column);
        m_headers[column] = QAccessible::registerAccessibleInterface(header);
        return header;
    }

    // Rows first..last are about to go: each of their cells that a reader was given is
    // announced as gone while it still has its place in the list.
    void TellCellsGone(int first, int last) const
    {
        for (const auto& [key, id] : m_cells)
            if (key.first >= first && key.first <= last)
                if (QAccessibleInterface* cell = QAccessible::accessibleInterface(id); cell && cell->isValid()) {
                    // Nothing is deleted at this point: the reader may still ask about the cell
                    // while it handles the event. Rekey deletes it when the model reports the
                    // change as done.
                    QAccessibleEvent gone(cell, QAccessible::ObjectDestroyed);
                    QAccessible::updateAccessibility(&gone);
                }
    }

    // Files each cell under its row's current place and deletes those whose row is gone, and
    // the header cells of columns that are gone.
    void Rekey() const
    {
        // A separate map is needed because a cell's new place may be the old key of a cell not yet
        // handled: when row 0 goes, (1, 2) becomes (0, 2).
        std::map<CellKey, QAccessible::Id> cells;
        for (const auto& [key, id] : m_cells) {
            auto* cell = static_cast<DeviceCell*>(QAccessible::accessibleInterface(id));
            if (cell && cell->isValid())
                cells[{cell->Index().row(), cell->Index().column()}] = id;
            else
                QAccessible::deleteAccessibleInterface(id);
        }
        m_cells = std::move(cells);
        // The loop head has no increment, since erase already returns the entry after the one
        // removed.
        for (auto header = m_headers.begin(); header != m_headers.end();) {
            QAccessibleInterface* cell = QAccessible::accessibleInterface(header->second);
            if (cell && cell->isValid()) {
                ++header;
            } else {
                QAccessible::deleteAccessibleInterface(header->second);
                header = m_headers.erase(header);
            }
        }
    }

    QPointer<CNetConfigView> m_view;
    std::unique_ptr<QObject> m_receiver = std::make_unique<QObject>();
    // Mutable, as const questions create and refile cells. Ids are kept instead of pointers, so an
    // interface deleted elsewhere is noticed at the next lookup.
    mutable std::map<CellKey, QAccessible::Id> m_cells;
    // Keyed by logical column and filled by HeaderAt on first request.
    mutable std::map<int, QAccessible::Id> m_headers;
};

}  // namespace

QAccessibleInterface* DeviceListAccessibleFactory(const QString& className, QObject* object)
{
    // Qt asks factories by class name, so the name is taken from the view's own meta-object and
    // stays right if the class is renamed. Other widgets get nullptr here and keep their usual
    // interfaces.
    if (className != QLatin1String(CNetConfigView::staticMetaObject.className()))
        return nullptr;
    auto* view = qobject_cast<CNetConfigView*>(object);
    return view ? new DeviceList(view) : nullptr;
}
