// The main window's tool bar below the banner: three push buttons with 32 x 32 pictures and
// their labels beside them (Refresh, Configuration, Web Page). Labels come from the string
// file's section "IDD_TOOLBAR", tips from "IDD_TOOLBAR_TIPS" (cut to 79 characters), both
// keyed by the button's command. Pointing at a button asks the frame for that command's
// prompt; pointing elsewhere for the idle prompt.
//
// Thread contract: user-interface thread only.
#pragma once

#include <QToolBar>

#include <array>

class CStringTable;
class QAction;
class QToolButton;

class CMyToolBar : public QToolBar {
    Q_OBJECT
public:
    struct Button {
        int command;
        const char* picture;  // resource path of its 32 x 32 picture
    };
    static const std::array<Button, 3> kButtons;

    static constexpr int kHeight = 42;
    static constexpr int kImageSize = 32;
    static constexpr int kMaxTipLength = 79;

    explicit CMyToolBar(QWidget* parent = nullptr);

    // Adds the three buttons with their pictures and labels. False without a loaded string
    // table (the bar then stays empty).
    bool Create(const CStringTable* table);

    // Sets the labels and tips again from the table (after a language change).
    void SetButtonTexts(const CStringTable* table);

    // The command of the button under the cursor, or AFX_IDS_IDLEMESSAGE.
    int GetHoverCommand() const;

    // The button's action, by command; null when there is none.
    QAction* CommandAction(int command) const;
    QToolButton* CommandButton(int command) const;

    // The tip of a command's button as the tip request gets it.
    QString TipText(int command) const;

signals:
    void commandTriggered(int command);
    void messageStringRequested(int id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int CommandAt(const QPoint& toolBarPos) const;

    const CStringTable* m_table = nullptr;
};
