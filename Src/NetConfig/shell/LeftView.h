// The left pane of the main window: the tree of the search paths in use (a root with one
// child per searched path). The frame fills it (CMainFrame::RebuildPathTree); choosing an
// item tells the frame which path's devices to show.
//
// Thread contract: user-interface thread only.
#pragma once

#include <QTreeWidget>

class CLeftView : public QTreeWidget {
    Q_OBJECT
public:
    explicit CLeftView(QWidget* parent = nullptr);

    // Empties the tree and adds the root with its text and icon; returns it.
    QTreeWidgetItem* InsertRoot(const QString& text, const QIcon& icon);
    // Appends a child of the root.
    QTreeWidgetItem* InsertChild(const QString& text, const QIcon& icon);
    QTreeWidgetItem* Root() const { return topLevelItemCount() ? topLevelItem(0) : nullptr; }

    // Makes `item` the selected and current item; this reports the selection change.
    void SelectItem(QTreeWidgetItem* item);

signals:
    // The selected item changed to one with this text (the frame matches it to a path).
    void pathItemSelected(const QString& text);
};
