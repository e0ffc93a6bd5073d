// The left pane of the main window: the tree of the search paths in use (a root with one
// child per searched path). The frame fills it (CMainFrame::RebuildPathTree). When the
// selection changes, the item's text is compared with the path names of the frame's string
// table (wired, wireless, USB, serial, in that order; the first equal text wins) and the
// path found is posted to the frame as WM_UPDATE_DEVICE_LIST (a queued event); the root and
// unknown texts post nothing, so the list keeps its path. Each item's tip is its text: the
// pane starts 185 pixels wide, and a longer name scrolls the tree sideways.
//
// Thread contract: user-interface thread only.
#pragma once

#include <QTreeWidget>

class CStringTable;

class CLeftView : public QTreeWidget {
    Q_OBJECT
public:
    explicit CLeftView(QWidget* parent = nullptr);

    // Where a selected path goes: `mainWindow` gets the posted update, `table` names the paths.
    // Without them nothing is posted.
    void SetMainWindow(QObject* mainWindow, const CStringTable* table);

    // Empties the tree and adds the root with its text and icon; returns it.
    QTreeWidgetItem* InsertRoot(const QString& text, const QIcon& icon);
    // Appends a child of the root.
    QTreeWidgetItem* InsertChild(const QString& text, const QIcon& icon);
    QTreeWidgetItem* Root() const { return topLevelItemCount() ? topLevelItem(0) : nullptr; }

    // Makes `item` the selected and current item; this reports the selection change.
    void SelectItem(QTreeWidgetItem* item);

    // The path whose name is `text` (0-3), or -1 for the root and unknown texts.
    int PathOfText(const QString& text) const;

private:
    void OnSelChanged(QTreeWidgetItem* current);

    QObject* m_pMainWindow = nullptr;
    const CStringTable* m_pTable = nullptr;
};
