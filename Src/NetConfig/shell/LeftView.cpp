#include "LeftView.h"

#include <QHeaderView>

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
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (current)
            emit pathItemSelected(current->text(0));
    });
}

QTreeWidgetItem* CLeftView::InsertRoot(const QString& text, const QIcon& icon)
{
    clear();
    auto* root = new QTreeWidgetItem(this, QStringList{text});
    root->setIcon(0, icon);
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
