/*
 * A label whose setters each copy the current font or palette, change one property and set it
 * again, so that bold, height and colour add up instead of replacing one another.
 */
#include "app/UtilStatic.h"

#include <QApplication>

CUtilStatic::CUtilStatic(QWidget* parent) : QLabel(parent), m_textColor(palette().color(QPalette::WindowText))
{
    setFont(QApplication::font());
    // Plain text, so markup in a line is shown as it stands.
    setTextFormat(Qt::PlainText);
}

void CUtilStatic::SetBold(bool on)
{
    QFont f = font();
    f.setWeight(on ? QFont::Bold : QFont::Normal);
    setFont(f);
    update();
}

void CUtilStatic::SetFontHeight(int height)
{
    QFont f = font();
    f.setPixelSize(height);
    setFont(f);
    update();
}

void CUtilStatic::SetTextColor(const QColor& colour)
{
    m_textColor = colour;
    QPalette p = palette();
    p.setColor(QPalette::WindowText, colour);
    setPalette(p);
    update();
}
