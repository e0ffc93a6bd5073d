/*
 * Turns mouse moves and the mouse leaving into messageStringRequested signals; both go through
 * ReportHover, which remembers the last id so that only a change is emitted.
 */
#include "app/DialogBarEx.h"

#include "app/CommandIds.h"

CDialogBarEx::CDialogBarEx(QWidget* parent) : QWidget(parent), m_nLastHoverCommand(kestrone::AFX_IDS_IDLEMESSAGE)
{
    // Without tracking, Qt sends move events only while a button is held down.
    setMouseTracking(true);
}

int CDialogBarEx::GetHoverCommand() const { return kestrone::AFX_IDS_IDLEMESSAGE; }

void CDialogBarEx::mouseMoveEvent(QMouseEvent* event)
{
    ReportHover(GetHoverCommand());
    QWidget::mouseMoveEvent(event);
}

void CDialogBarEx::leaveEvent(QEvent* event)
{
    ReportHover(kestrone::AFX_IDS_IDLEMESSAGE);
    QWidget::leaveEvent(event);
}

void CDialogBarEx::ReportHover(int command)
{
    if (command == m_nLastHoverCommand)
        return;
    m_nLastHoverCommand = command;
    emit messageStringRequested(command);
}
