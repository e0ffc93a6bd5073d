// A text label with its own font and colour (the About box's lines): it starts in the default
// interface font and the window-text colour, and can be made bold, given a font height and a
// text colour; each change shows at once.
#pragma once

#include <QColor>
#include <QLabel>

class CUtilStatic : public QLabel {
    Q_OBJECT
public:
    explicit CUtilStatic(QWidget* parent = nullptr);

    void SetBold(bool on);
    // Height of the characters in pixels.
    void SetFontHeight(int height);
    void SetTextColor(const QColor& colour);

    QColor TextColor() const { return m_textColor; }

private:
    QColor m_textColor;
};
