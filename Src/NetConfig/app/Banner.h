// The picture banner across the top of the main window, 52 pixels high: a left part
// (picture 192, 561 x 52) at the left edge, a right part (194, 81 x 52) ending at the right
// edge, and between them the middle part (193, 1 x 52) stretched. Only the middle stretches,
// so widening the window never distorts the drawn parts. The pictures are SVG and are drawn
// at the screen's scale.
#pragma once

#include <QSvgRenderer>

#include "app/DialogBarEx.h"

class CBanner : public CDialogBarEx {
    Q_OBJECT
public:
    static constexpr int kHeight = 52;
    static constexpr int kLeftWidth = 561;
    static constexpr int kRightWidth = 81;

    explicit CBanner(QWidget* parent = nullptr);

    // Loads the three pictures and fixes the bar's height; false when a picture is missing.
    bool Create();

    QSize sizeHint() const override { return QSize(kLeftWidth + kRightWidth, kHeight); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSvgRenderer m_left, m_middle, m_right;
};
