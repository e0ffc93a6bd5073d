// The main window's size for the texts of the language in use, and the shape (size and the
// path tree's width) that it keeps from one run to the next.
#include "app/MainFrame.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QScreen>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStatusBar>
#include <QStyle>

#include <algorithm>

#include "app/CommandIds.h"
#include "app/LeftView.h"
#include "app/MyToolBar.h"
#include "app/NetConfigView.h"
#include "app/PathNames.h"
#include "app/UtilSplitterWidth.h"
#include "model/PrinterList.h"

using kestrone::AFX_IDS_IDLEMESSAGE;

namespace {

// Status pane 1 names the shown path, pane 2 the search state.
constexpr int kPathPaneEntries[] = {40002, 40003, 40004, 40005, 40006};
constexpr int kSearchPaneEntries[] = {40000, 40001};

// The widest cells a device row can have: the address (or the text of a device not found
// again), twelve hexadecimal digits, the status number (or the text of none). The model is
// the device's own text, as long as the device says: only its header counts.
constexpr const char* kWidestAddress = "255.255.255.255";
constexpr const char* kWidestMac = "DDDDDDDDDDDD";
constexpr const char* kWidestStatus = "255";

// The room a label needs for its text on one line.
int LabelWidthFor(const QLabel* label, const QString& text)
{
    const QMargins margins = label->contentsMargins();
    return label->fontMetrics().horizontalAdvance(text) + margins.left() + margins.right() + 2 * label->margin() +
           (label->indent() > 0 ? label->indent() : 0) + 1;
}

QSize AvailableScreenSize(const QWidget* window)
{
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().size() : QSize(CMainFrame::kNormalWidth, CMainFrame::kNormalHeight);
}

}  // namespace

void CMainFrame::LayOutNow() const
{
    // A window that is not shown yet gets no resize events: its layouts are told to lay out
    // for the size it has. The status bar shows its size grip only as the window shows: it is
    // shown at once, so that the prompt pane is measured with the room it will have.
    if (QSizeGrip* grip = statusBar()->findChild<QSizeGrip*>();
        grip && statusBar()->isSizeGripEnabled() && !isMaximized())
        grip->setVisible(true);
    for (QLayout* part : {layout(), centralWidget()->layout(), statusBar()->layout()}) {
        part->invalidate();
        part->activate();
    }
}

void CMainFrame::FitStatusPanes()
{
    // At least the panes' own widths; wider where a text of the language needs it.
    auto fit = [this](QLabel* pane, int normal, const auto& entries) {
        int width = normal;
        for (const int entry : entries)
            width = std::max(width, LabelWidthFor(pane, m_stringTable.GetString(entry)));
        pane->setFixedWidth(width);
    };
    fit(m_statusPanes[1], kPathPaneWidth, kPathPaneEntries);
    fit(m_statusPanes[2], kSearchPaneWidth, kSearchPaneEntries);
}

int CMainFrame::TreeWidthForTexts() const
{
    // The items of the tree as it stands (root and the searched paths), with their icons
    // and indentation, and the frame: nothing to scroll sideways.
    return std::max(CUtilSplitterWidth::kInitialLeftWidth,
                    static_cast<const QAbstractItemView*>(m_pLeftView)->sizeHintForColumn(0) +
                        2 * m_pLeftView->frameWidth());
}

int CMainFrame::ListWidthForTexts() const
{
    // The columns take shares of the list's client width W (SetColumnWidths): the W at which
    // every share holds its header and its widest cell.
    const QHeaderView* header = m_pListView->header();
    const QFontMetrics metrics = m_pListView->fontMetrics();
    const int textMargins =
        2 * (m_pListView->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_pListView) + 1);
    const int iconRoom = m_pListView->iconSize().width() + textMargins / 2;
    const QString cells[CNetConfigView::kColumnCount] = {
        std::max(QString::fromLatin1(kWidestAddress), m_stringTable.GetString(STR_MARKED_ADDRESS),
                 [&](const QString& a, const QString& b) {
                     return metrics.horizontalAdvance(a) < metrics.horizontalAdvance(b);
                 }),
        QString::fromLatin1(kWidestMac),
        std::max(QString::fromLatin1(kWidestStatus), m_stringTable.GetString(STR_NO_STATUS),
                 [&](const QString& a, const QString& b) {
                     return metrics.horizontalAdvance(a) < metrics.horizontalAdvance(b);
                 }),
        QString(),
    };
    const int scrollBar =
        m_pListView->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_pListView->verticalScrollBar());
    const double shares[CNetConfigView::kColumnCount] = {0.30, 0.25, 0.16, 0.29};
    int width = 0;
    for (int column = 0; column < CNetConfigView::kColumnCount; ++column) {
        int need = header->sectionSizeHint(column);
        if (!cells[column].isEmpty())
            need =
                std::max(need, metrics.horizontalAdvance(cells[column]) + textMargins + (column == 0 ? iconRoom : 0));
        if (column == CNetConfigView::kColumnCount - 1)
            need += scrollBar;  // the last column gives the scroll bar its room
        // +1: the shares are cut to whole pixels.
        width = std::max(width, int(need / shares[column]) + 1);
    }
    return width;
}

QSize CMainFrame::SizeForTexts() const
{
    // Each part's need is set against the room it has now; the rest of the window around it
    // stays as it is laid out.
    LayOutNow();
    const int panes =
        width() - m_pLeftView->width() - m_pListView->ClientWidth() + TreeWidthForTexts() + ListWidthForTexts();
    int prompt = 0;
    for (int id : {AFX_IDS_IDLEMESSAGE, CMyToolBar::kButtons[0].command, CMyToolBar::kButtons[1].command,
                   CMyToolBar::kButtons[2].command})
        prompt = std::max(prompt, LabelWidthFor(m_statusPanes[0], GetMessageString(id)));
    const int status = width() - m_statusPanes[0]->width() + prompt;
    const int bars = std::max(menuBar()->sizeHint().width(), m_pToolBar ? m_pToolBar->sizeHint().width() : 0);
    const QSize screen = AvailableScreenSize(this);
    return QSize(std::min(std::max({minimumWidth(), panes, status, bars}), screen.width()),
                 std::min(std::max(minimumHeight(), height()), screen.height()));
}

void CMainFrame::ApplyWindowShape()
{
    // The shape kept from the last run, else the texts' size, bounded by the minimum and the
    // screen either way.
    const QSize screen = AvailableScreenSize(this);
    const QSize texts = SizeForTexts();
    const int treeWidth = TreeWidthForTexts();
    QSize size = texts;
    if (m_settings.m_nWindowWidth > 0 && m_settings.m_nWindowHeight > 0)
        size = QSize(m_settings.m_nWindowWidth, m_settings.m_nWindowHeight).expandedTo(minimumSize()).boundedTo(screen);
    const int left = m_settings.m_nSplitterPosition > 0 ? m_settings.m_nSplitterPosition : treeWidth;
    ResizeKeepingColumnShares(size, left);
}

void CMainFrame::GrowForTexts()
{
    if (isMaximized() || isFullScreen() || isMinimized())
        return;
    const QSize texts = SizeForTexts();
    const int left = std::max(m_pSplitter->LeftWidth(), TreeWidthForTexts());
    if (texts.width() <= width() && left == m_pSplitter->LeftWidth())
        return;
    ResizeKeepingColumnShares(size().expandedTo(texts), left);
}

void CMainFrame::ResizeKeepingColumnShares(const QSize& size, int leftWidth)
{
    resize(size);
    LayOutNow();
    m_pSplitter->SetLeftWidth(leftWidth);
    // The list's client width follows from the splitter's width at once, also before the
    // window is shown or while the window system has yet to confirm the new size.
    const int listClient = m_pSplitter->contentsRect().width() - m_pSplitter->handleWidth() - m_pSplitter->LeftWidth() -
                           (m_pListView->width() - m_pListView->ClientWidth());
    SetColumnWidths(listClient);
}

void CMainFrame::RememberWindowShape()
{
    const QSize normal = (isMaximized() || isMinimized() || isFullScreen()) ? normalGeometry().size() : size();
    if (normal.isValid() && !normal.isEmpty()) {
        m_settings.m_nWindowWidth = normal.width();
        m_settings.m_nWindowHeight = normal.height();
    }
    if (m_pSplitter && m_pSplitter->LeftWidth() > 0)
        m_settings.m_nSplitterPosition = m_pSplitter->LeftWidth();
}
