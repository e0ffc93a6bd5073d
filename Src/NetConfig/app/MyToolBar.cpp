/*
 * Builds a tool bar from a fixed table of buttons and turns pointer movement over it into requests
 * for prompts. The command id stored on each action ties everything together: labels, tips, hit
 * tests and the emitted signals all find their button through it. Create has to run before the
 * lookups can find anything, and it ends in SetButtonTexts, which also serves later language
 * changes. Movement over a button arrives through the event filter, movement over the bar itself
 * through mouseMoveEvent.
 */
#include "app/MyToolBar.h"

#include <QAction>
#include <QCursor>
#include <QHelpEvent>
#include <QIcon>
#include <QMouseEvent>
#include <QToolButton>
#include <QToolTip>

#include "app/CommandIds.h"
#include "toolkit/ControlIds.h"
#include "toolkit/StringKeys.h"
#include "toolkit/StringTable.h"

using namespace kestrone;

namespace {

constexpr int kMoreCommandsEntry = 10106;  // what a screen reader calls the button for the rest

}  // namespace

// The order here is the order of the buttons on the bar, since Create adds them in sequence.
const std::array<CMyToolBar::Button, 3> CMyToolBar::kButtons{{
    {ID_REFRESH, ":/res/197.svg"},
    {ID_DEVICE_CONFIGURATION, ":/res/199.svg"},
    {ID_DEVICE_LAUNCHBROWSER, ":/res/198.svg"},
}};

CMyToolBar::CMyToolBar(QWidget* parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("ctl197"));
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    setIconSize(QSize(kImageSize, kImageSize));
    setFixedHeight(kHeight);
    setMouseTracking(true);
}

bool CMyToolBar::Create(const CStringTable* table)
{
    if (!table || !table->IsLoaded())
        return false;
    for (const Button& button : kButtons) {
        QAction* action = addAction(QIcon(QString::fromLatin1(button.picture)), QString());
        // The id must be set before CommandButton is called below, because that lookup compares
        // the ids of the bar's actions.
        SetControlId(action, button.command);
        connect(action, &QAction::triggered, this,
                [this, command = button.command] { emit commandTriggered(command); });
        QToolButton* widget = CommandButton(button.command);
        widget->setMouseTracking(true);
        widget->installEventFilter(this);
    }
    SetButtonTexts(table);
    return true;
}

void CMyToolBar::SetButtonTexts(const CStringTable* table)
{
    // Only the pointer is kept, and TipText reads through it on each tip request, so the table
    // must outlive its use here. With null, labels and tips become empty.
    m_table = table;
    for (const Button& button : kButtons)
        if (QAction* action = CommandAction(button.command))
            action->setText(table ? table->GetDlgString(QLatin1String(sections::kToolBar), button.command) : QString());
    // Qt's button for the commands that do not fit a narrow window shows only an arrow.
    if (auto* more = findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(table ? table->GetString(kMoreCommandsEntry) : QString());
}

QString CMyToolBar::TipText(int command) const
{
    if (!m_table)
        return {};
    // A tip of 85 characters loses its last 6; one of 79 or fewer stays whole.
    return m_table->GetDlgString(QLatin1String(sections::kToolBarTips), command).left(kMaxTipLength);
}

QAction* CMyToolBar::CommandAction(int command) const
{
    for (QAction* action : actions())
        if (ControlId(action) == command)
            return action;
    return nullptr;
}

QToolButton* CMyToolBar::CommandButton(int command) const
{
    QAction* action = CommandAction(command);
    return action ? qobject_cast<QToolButton*>(widgetForAction(action)) : nullptr;
}

int CMyToolBar::CommandAt(const QPoint& toolBarPos) const
{
    // A button's geometry is relative to its parent, the bar, so the point must be in the bar's
    // coordinates too.
    for (const Button& button : kButtons)
        if (QToolButton* widget = CommandButton(button.command); widget && widget->geometry().contains(toolBarPos))
            return button.command;
    return AFX_IDS_IDLEMESSAGE;
}

int CMyToolBar::GetHoverCommand() const
{
    if (!isVisible())
        return AFX_IDS_IDLEMESSAGE;
    return CommandAt(mapFromGlobal(QCursor::pos()));
}

bool CMyToolBar::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QToolButton*>(watched);
    if (!widget)
        return QToolBar::eventFilter(watched, event);
    const int command = ControlId(widget->defaultAction());
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::Enter:
        // Disabled buttons report too: a greyed command still has its prompt.
        emit messageStringRequested(command);
        break;
    case QEvent::ToolTip: {
        const QString tip = TipText(command);
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, widget);
        // Ends the event here; otherwise the button would go on to show its own default tool tip.
        return true;
    }
    default: break;
    }
    return QToolBar::eventFilter(watched, event);
}

void CMyToolBar::mouseMoveEvent(QMouseEvent* event)
{
    // The position is looked up rather than taken as idle, so a move over a button that reaches
    // the bar still yields that button's command.
    emit messageStringRequested(CommandAt(event->position().toPoint()));
    QToolBar::mouseMoveEvent(event);
}

void CMyToolBar::leaveEvent(QEvent* event)
{
    emit messageStringRequested(AFX_IDS_IDLEMESSAGE);
    QToolBar::leaveEvent(event);
}
