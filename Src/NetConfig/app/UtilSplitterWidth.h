// The main window's splitter: one row, the path tree left and the device list right. The left
// pane starts 185 pixels wide (unless the window sets it), and neither pane can be made narrower than 50 pixels, by
// dragging the bar or by resizing the window. Growing or shrinking the window changes the
// right pane; the left keeps its width. While the main window is minimised nothing is laid
// out, so restoring it brings back the widths it had.
#pragma once

#include <QSplitter>

class CUtilSplitterWidth : public QSplitter {
    Q_OBJECT
public:
    static constexpr int kInitialLeftWidth = 185;
    static constexpr int kMinPaneWidth = 50;

    explicit CUtilSplitterWidth(QWidget* parent = nullptr);

    // Adds the two panes (left, then right).
    void SetPanes(QWidget* left, QWidget* right);

    int LeftWidth() const;
    int RightWidth() const;

    // Runs the width rules once for the current size.
    void RecalcLayout();
    // Gives the left pane this width within the splitter's current width, both panes kept at
    // their minimum at least.
    void SetLeftWidth(int left);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool m_bFirstLayoutDone = false;
};
