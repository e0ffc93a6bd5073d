// A one-line label that shows as much of its text as fits and ends it with "…" when it does
// not (the status bar's prompt pane at the window's smallest size); text() stays the whole
// text, and so does the tip that shows it in full.
#pragma once

#include <QLabel>

class CElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit CElidedLabel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
