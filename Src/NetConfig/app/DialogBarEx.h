// A bar of the main window that reports the command under the mouse, so that the frame shows
// that command's prompt in the status bar. The plain bar (and the banner) has no commands and
// always answers the idle prompt id.
//
// Thread contract: user-interface thread only.
#pragma once

#include <QWidget>

class CDialogBarEx : public QWidget {
    Q_OBJECT
public:
    explicit CDialogBarEx(QWidget* parent = nullptr);

    // The command whose prompt belongs to the mouse position, or AFX_IDS_IDLEMESSAGE.
    virtual int GetHoverCommand() const;

    bool IsCreated() const { return m_bCreated; }

signals:
    // The frame shows the prompt of `id` in the status bar.
    void messageStringRequested(int id);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void SetCreated() { m_bCreated = true; }

private:
    void ReportHover(int command);

    bool m_bCreated = false;
    int m_nLastHoverCommand;
};
