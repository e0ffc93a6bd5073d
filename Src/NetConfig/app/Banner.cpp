/*
 * Loads three SVG parts in Create and paints them side by side, working out the middle part's
 * width from the bar's current width at each repaint.
 */
#include "app/Banner.h"

#include <QPainter>

CBanner::CBanner(QWidget* parent) : CDialogBarEx(parent)
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

bool CBanner::Create()
{
    const bool loaded = m_left.load(QStringLiteral(":/res/192.svg")) &&
                        m_middle.load(QStringLiteral(":/res/193.svg")) && m_right.load(QStringLiteral(":/res/194.svg"));
    // The SVGs are drawn into the rectangles below whatever their own proportions.
    for (QSvgRenderer* part : {&m_left, &m_middle, &m_right})
        part->setAspectRatioMode(Qt::IgnoreAspectRatio);
    SetCreated();
    return loaded;
}

void CBanner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int rightLeft = width() - kRightWidth;
    // At width 1000 rightLeft is 919 and the middle fills 561 to 919; at 642 or less there is no
    // gap to fill.
    if (rightLeft > kLeftWidth)
        m_middle.render(&painter, QRectF(kLeftWidth, 0, rightLeft - kLeftWidth, kHeight));
    m_left.render(&painter, QRectF(0, 0, kLeftWidth, kHeight));
    // Drawn last, so in a bar narrower than 642 it covers the end of the left part.
    m_right.render(&painter, QRectF(rightLeft, 0, kRightWidth, kHeight));
}
