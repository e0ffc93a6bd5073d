/*
 * Keeps a two-pane splitter within its width rules. A drag of the bar and a resize both end in
 * RecalcLayout, which places the bar once at the initial width and afterwards steps in only when a
 * pane has become too narrow. SetLeftWidth counts as that first placement, so its width is not
 * replaced by the initial one. SetPanes must come first, since with fewer than two panes the
 * layout methods do nothing.
 */
#include "app/UtilSplitterWidth.h"

#include <QResizeEvent>

#include <algorithm>

CUtilSplitterWidth::CUtilSplitterWidth(QWidget* parent) : QSplitter(Qt::Horizontal, parent)
{
    setChildrenCollapsible(false);
    connect(this, &QSplitter::splitterMoved, this, [this] { RecalcLayout(); });
}

void CUtilSplitterWidth::SetPanes(QWidget* left, QWidget* right)
{
    for (QWidget* pane : {left, right}) {
        // The splitter itself stops a drag at this width on either side.
        pane->setMinimumWidth(kMinPaneWidth);
        addWidget(pane);
    }
    setStretchFactor(0, 0);
    setStretchFactor(1, 1);
}

int CUtilSplitterWidth::LeftWidth() const { return count() > 0 ? sizes().value(0) : 0; }
int CUtilSplitterWidth::RightWidth() const { return count() > 1 ? sizes().value(1) : 0; }

void CUtilSplitterWidth::resizeEvent(QResizeEvent* event)
{
    // The base class goes first, so that sizes() already holds the new widths.
    QSplitter::resizeEvent(event);
    RecalcLayout();
}

void CUtilSplitterWidth::RecalcLayout()
{
    if (count() < 2 || (window() && window()->isMinimized()))
        return;
    if (!m_bFirstLayoutDone) {
        // The first layout may run before the window is shown, when the panes have no width
        // yet: the splitter's own width decides.
        const int total = contentsRect().width() - handleWidth();
        if (total <= 0)
            return;
        m_bFirstLayoutDone = true;
        setSizes({kInitialLeftWidth, std::max(0, total - kInitialLeftWidth)});
        return;
    }
    const int total = LeftWidth() + RightWidth();
    int left = LeftWidth();
    if (left < kMinPaneWidth)
        left = kMinPaneWidth;
    else if (RightWidth() < kMinPaneWidth)
        left = std::max(kMinPaneWidth, total - kMinPaneWidth);
    else
        return;
    setSizes({left, std::max(0, total - left)});
}

void CUtilSplitterWidth::SetLeftWidth(int left)
{
    const int total = contentsRect().width() - handleWidth();
    if (count() < 2 || total <= 0)
        return;
    m_bFirstLayoutDone = true;
    // At a total of 80 the upper bound would be 30, below the lower one of 50, which std::clamp
    // does not allow; the inner max raises it to 50.
    left = std::clamp(left, kMinPaneWidth, std::max(kMinPaneWidth, total - kMinPaneWidth));
    setSizes({left, std::max(0, total - left)});
}
