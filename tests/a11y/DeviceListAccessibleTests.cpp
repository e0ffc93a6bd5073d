// The device list as a screen reader asks it, in this process (on the AT-SPI tests' X server): the header's and the
// rows' cells by child index and by row and column, the same cell while its row exists, the
// selection, and questions about rows that are gone, which get no cell and no complaint.
#include <QAccessible>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

#include "QtWarnings.h"
#include "app/DeviceListAccessible.h"
#include "app/NetConfigView.h"

namespace {

constexpr int kColumns = CNetConfigView::kColumnCount;

class DeviceListReading : public ::testing::Test {
protected:
    void SetUp() override
    {
        QAccessible::installFactory(DeviceListAccessibleFactory);
        m_view.setHeaderLabels(
            {QStringLiteral("Address"), QStringLiteral("MAC"), QStringLiteral("Status"), QStringLiteral("Model")});
        m_view.setAccessibleName(QStringLiteral("Devices"));
        for (int row = 0; row < 3; ++row)
            Append(row);
        m_view.resize(480, 240);
        m_view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_view));
    }
    void TearDown() override { QAccessible::removeFactory(DeviceListAccessibleFactory); }

    void Append(int device)
    {
        m_view.AppendRow({QStringLiteral("10.0.0.%1").arg(device), QStringLiteral("0080920000%1").arg(device),
                          QStringLiteral("3"), QStringLiteral("QX-%1").arg(device)},
                         QIcon(), device);
    }
    QAccessibleInterface* List() { return QAccessible::queryAccessibleInterface(&m_view); }
    QAccessibleTableInterface* Table() { return List()->tableInterface(); }

    CNetConfigView m_view;
};

}  // namespace

TEST_F(DeviceListReading, HeaderAndRowsReadAsTheListShowsThem)
{
    ASSERT_NE(Table(), nullptr);
    EXPECT_EQ(List()->role(), QAccessible::Tree);
    EXPECT_EQ(List()->text(QAccessible::Name), QStringLiteral("Devices"));
    EXPECT_EQ(Table()->rowCount(), 3);
    EXPECT_EQ(Table()->columnCount(), kColumns);
    EXPECT_EQ(List()->childCount(), 4 * kColumns);
    const QAccessibleInterface* model = List()->child(kColumns - 1);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->role(), QAccessible::ColumnHeader);
    EXPECT_EQ(model->text(QAccessible::Name), QStringLiteral("Model"));
    EXPECT_EQ(List()->indexOfChild(model), kColumns - 1);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < kColumns; ++column) {
            QAccessibleInterface* cell = List()->child((row + 1) * kColumns + column);
            ASSERT_NE(cell, nullptr) << row << "," << column;
            EXPECT_EQ(cell, Table()->cellAt(row, column)) << "one cell by index and by place";
            EXPECT_EQ(cell->role(), QAccessible::TreeItem);
            EXPECT_EQ(cell->text(QAccessible::Name), m_view.topLevelItem(row)->text(column));
            EXPECT_EQ(cell->parent(), List());
            EXPECT_EQ(List()->indexOfChild(cell), (row + 1) * kColumns + column);
            EXPECT_EQ(cell->tableCellInterface()->rowIndex(), row);
            EXPECT_EQ(cell->tableCellInterface()->columnHeaderCells().value(0), List()->child(column));
            const QRect shown = m_view.visualRect(m_view.model()->index(row, column));
            EXPECT_EQ(cell->rect(), shown.translated(m_view.viewport()->mapToGlobal(QPoint(0, 0))));
            EXPECT_EQ(List()->childAt(cell->rect().center().x(), cell->rect().center().y()), cell);
            EXPECT_TRUE(cell->state().focusable);
        }
}

TEST_F(DeviceListReading, ARowSelectedByTheReaderIsTheListsSelection)
{
    m_view.setCurrentItem(m_view.topLevelItem(0), 0, QItemSelectionModel::NoUpdate);
    EXPECT_TRUE(Table()->cellAt(0, 0)->state().focused);
    EXPECT_FALSE(Table()->cellAt(1, 0)->state().focused);
    ASSERT_TRUE(Table()->selectRow(2));
    ASSERT_TRUE(Table()->selectRow(1));
    EXPECT_EQ(m_view.SelectedRow(), 1);
    EXPECT_EQ(Table()->selectedRows(), QList<int>{1});
    EXPECT_EQ(Table()->selectedCells().size(), kColumns);
    EXPECT_TRUE(Table()->cellAt(1, 3)->state().selected);
    EXPECT_FALSE(Table()->cellAt(2, 3)->state().selected);
    EXPECT_FALSE(Table()->selectRow(3)) << "no such row";
    EXPECT_FALSE(Table()->unselectRow(1)) << "the one selection stays, as with the keyboard";
}

// A cell is the same interface while its row exists, follows its row to a new place, and is
// deleted once its row is gone; a question about a place that no longer holds a row gets
// nothing, without a word from Qt.
TEST_F(DeviceListReading, CellsLiveAsLongAsTheirRowsAndStaleQuestionsGetNothingQuietly)
{
    QtWarnings messages;
    const QAccessible::Id second = QAccessible::uniqueId(Table()->cellAt(1, 2));
    const QAccessible::Id first = QAccessible::uniqueId(Table()->cellAt(0, 2));
    Append(3);
    EXPECT_EQ(QAccessible::uniqueId(Table()->cellAt(1, 2)), second) << "a row added after it";
    delete m_view.takeTopLevelItem(0);
    EXPECT_EQ(QAccessible::accessibleInterface(first), nullptr) << "the removed row's cell";
    EXPECT_EQ(QAccessible::uniqueId(Table()->cellAt(0, 2)), second) << "its row moved up";

    const QAccessible::Id last = QAccessible::uniqueId(Table()->cellAt(2, 0));
    m_view.DeleteAllItems();
    EXPECT_EQ(QAccessible::accessibleInterface(last), nullptr);
    EXPECT_EQ(Table()->rowCount(), 0);
    EXPECT_EQ(List()->childCount(), kColumns);
    struct Stale {
        int row, column;
    };
    for (const Stale& question : {Stale{0, 0}, Stale{2, 3}, Stale{5, 1}, Stale{-1, 0}, Stale{0, kColumns}})
        EXPECT_EQ(Table()->cellAt(question.row, question.column), nullptr) << question.row << "," << question.column;
    for (int index : {kColumns, 3 * kColumns + 3, 99, -1})
        EXPECT_EQ(List()->child(index), nullptr) << index;
    EXPECT_NE(List()->child(0), nullptr) << "the header stays";
    Append(7);
    ASSERT_NE(List()->child(kColumns), nullptr);
    EXPECT_EQ(List()->child(kColumns)->text(QAccessible::Name), QStringLiteral("10.0.0.7")) << "before it is laid out";
    EXPECT_TRUE(messages.Taken().isEmpty()) << messages.Taken().join(u'\n').toStdString();
}

namespace {

// Whether Qt's bridge to the accessibility bus is up: only then does Qt pass on what changes.
// The bus starts when a reader first asks the session bus for it, as this does, and a loaded
// machine starts it slowly.
bool AccessibilityIsActive()
{
    QProcess ask;
    ask.start(QStringLiteral("dbus-send"),
              {QStringLiteral("--session"), QStringLiteral("--print-reply"), QStringLiteral("--dest=org.a11y.Bus"),
               QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus.GetAddress")});
    ask.waitForFinished(60 * 1000);
    QElapsedTimer clock;
    clock.start();
    while (!QAccessible::isActive() && clock.elapsed() < 60 * 1000)
        QTest::qWait(20);
    return QAccessible::isActive();
}

// The cells announced as destroyed, with the name each had then.
class DestroyedCells {
public:
    DestroyedCells()
    {
        s_previous = QAccessible::installUpdateHandler(&Handler);
        s_names.clear();
    }
    ~DestroyedCells() { QAccessible::installUpdateHandler(s_previous); }
    static const std::map<QAccessible::Id, QString>& Names() { return s_names; }

private:
    static void Handler(QAccessibleEvent* event)
    {
        if (event->type() != QAccessible::ObjectDestroyed)
            return;
        QAccessibleInterface* cell = event->accessibleInterface();
        s_names[event->uniqueId()] = cell && cell->isValid() ? cell->text(QAccessible::Name) : QString();
    }
    static inline QAccessible::UpdateHandler s_previous = nullptr;
    static inline std::map<QAccessible::Id, QString> s_names;
};

}  // namespace

// A reader that holds a cell is told when its row goes, while the cell can still be named, so
// that it drops the cell before asking it anything.
TEST_F(DeviceListReading, ACellAReaderHoldsIsAnnouncedGoneWithItsRow)
{
    struct Removal {
        const char* how;
        void (*remove)(CNetConfigView&);
    };
    const Removal removals[] = {
        {"the row taken out", [](CNetConfigView& view) { delete view.takeTopLevelItem(1); }},
        {"the list emptied", [](CNetConfigView& view) { view.DeleteAllItems(); }},
    };
    ASSERT_TRUE(AccessibilityIsActive());
    for (const Removal& removal : removals) {
        while (m_view.RowCount() < 3)
            Append(m_view.RowCount());
        const QAccessible::Id held = QAccessible::uniqueId(Table()->cellAt(1, 0));
        const QAccessible::Id kept = QAccessible::uniqueId(List()->child(0));  // a header cell
        const QString name = m_view.topLevelItem(1)->text(0);
        DestroyedCells destroyed;
        removal.remove(m_view);
        ASSERT_EQ(destroyed.Names().count(held), 1u) << removal.how;
        EXPECT_EQ(destroyed.Names().at(held), name) << removal.how;
        EXPECT_EQ(destroyed.Names().count(kept), 0u) << removal.how;
        EXPECT_EQ(QAccessible::accessibleInterface(held), nullptr) << removal.how << ": deleted once gone";
    }
}
