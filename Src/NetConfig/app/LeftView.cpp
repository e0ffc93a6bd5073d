#include "app/LeftView.h"

#include <QCoreApplication>
#include <QHeaderView>

#include "app/PathNames.h"
#include "app/UpdateDeviceListEvent.h"
#include "toolkit/StringTable.h"

CLeftView::CLeftView(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("leftView"));
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(16, 16));
    // A long path name widens the column and gets a scroll bar instead of being cut.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    connect(this, &QTreeWidget::currentItemChanged, this, &CLeftView::OnSelChanged);
}

void CLeftView::SetMainWindow(QObject* mainWindow, const CStringTable* table)
{
    m_pMainWindow = mainWindow;
    m_pTable = table;
}

QTreeWidgetItem* CLeftView::InsertRoot(const QString& text, const QIcon& icon)
{
    clear();
    auto* root = new QTreeWidgetItem(this, QStringList{text});
    root->setIcon(0, icon);
    root->setToolTip(0, text);  // a name wider than the pane is shown whole
    root->setExpanded(true);
    return root;
}

QTreeWidgetItem* CLeftView::InsertChild(const QString& text, const QIcon& icon)
{
    QTreeWidgetItem* root = Root();
    if (!root)
        return nullptr;
    auto* child = new QTreeWidgetItem(root, QStringList{text});
    child->setIcon(0, icon);
    child->setToolTip(0, text);
    root->setExpanded(true);
    return child;
}

void CLeftView::SelectItem(QTreeWidgetItem* item)
{
    if (!item)
        return;
    setCurrentItem(item);
    item->setSelected(true);
}

int CLeftView::PathOfText(const QString& text) const
{
    if (!m_pTable)
        return -1;
    // Exact comparison in path order: a string file that names two paths alike shows the first.
    for (int path = 0; path < PATH_TYPE_COUNT; ++path)
        if (text == m_pTable->GetString(pathnames::kTreeItemEntries[path]))
            return path;
    return -1;
}

void CLeftView::OnSelChanged(QTreeWidgetItem* current)
{
    if (!current || !m_pMainWindow)
        return;
    const int path = PathOfText(current->text(0));
    if (path >= 0)
        QCoreApplication::postEvent(m_pMainWindow, new CUpdateDeviceListEvent(path));
}
