// The cut-off text checker itself, over small windows built to fit or not: each kind of widget
// it measures is reported when its text is cut and left alone when the text fits or is
// reachable through its tip.
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "TextFit.h"

using kestrone::testing::FindCutOffTexts;

namespace {

// One word with no place to break, so word wrap cannot make it fit a narrow label; the case with a
// wrapping label 100 wide relies on that.
const QString kLong = QStringLiteral("Netzwerkschnittstellenkonfigurationsassistent");
const QString kSentence = QStringLiteral("Die Einstellungen werden an das Gerät gesendet und danach geprüft.");

// One window to build and the verdict expected for it. `build` runs before the window is shown,
// and what it creates becomes a child of the window, which deletes it.
struct CheckerCase {
    const char* why;
    std::function<void(QWidget& window)> build;  // fills a 300 x 200 window
    const char* cutIn;                           // the class reported, or null when all fits
};

// Sets the geometry by hand, with no layout, so the label keeps `width` even when its text needs
// more.
QLabel* AddLabel(QWidget& window, const QString& text, int width)
{
    auto* label = new QLabel(text, &window);
    label->setGeometry(0, 0, width, 40);
    return label;
}

QTreeWidget* AddList(QWidget& window, const QString& header, int columnWidth)
{
    auto* list = new QTreeWidget(&window);
    list->setGeometry(0, 0, 280, 150);
    // The second column is needed because a tree view stretches its last section by default: a
    // lone column would fill the list and ignore `columnWidth`.
    list->setHeaderLabels({header, QStringLiteral("B")});
    list->setColumnWidth(0, columnWidth);
    return list;
}

// A page 200 x 100 that scrolls, holding a label at `place` of its 400 x 400 contents.
QScrollArea* AddPage(QWidget& window, const QRect& place)
{
    auto* area = new QScrollArea(&window);
    area->setGeometry(0, 0, 200, 100);
    auto* body = new QWidget;
    // A scroll area does not resize its widget by default, so the body stays 400 x 400 and
    // overflows the 200 x 100 view in both directions.
    body->resize(400, 400);
    (new QLabel(QStringLiteral("Status"), body))->setGeometry(place);
    // The body has no parent until here; the scroll area takes ownership of it.
    area->setWidget(body);
    return area;
}

const CheckerCase kCases[] = {
    {"a label wide enough", [](QWidget& w) { AddLabel(w, QStringLiteral("Status"), 200); }, nullptr},
    {"a label narrower than its text", [](QWidget& w) { AddLabel(w, kLong, 80); }, "QLabel"},
    {"a label cut but with its whole text in the tip", [](QWidget& w) { AddLabel(w, kLong, 80)->setToolTip(kLong); },
     nullptr},
    {"a wrapping label with room for its lines",
     [](QWidget& w) {
         QLabel* label = AddLabel(w, kSentence, 200);
         label->setWordWrap(true);
         label->resize(200, 120);
     },
     nullptr},
    {"a wrapping label too low for its lines",
     [](QWidget& w) {
         QLabel* label = AddLabel(w, kSentence, 200);
         label->setWordWrap(true);
         // The width is the same as in the case that fits; only the height drops from 120 to 16,
         // so the lines have no room.
         label->resize(200, 16);
     },
     "QLabel"},
    {"a wrapping label with one word longer than its line",
     [](QWidget& w) {
         QLabel* label = AddLabel(w, kLong, 100);
         label->setWordWrap(true);
         // The height is generous, so only the width can be what cuts the text.
         label->resize(100, 150);
     },
     "QLabel"},
    {"a hidden label is not looked at", [](QWidget& w) { AddLabel(w, kLong, 80)->hide(); }, nullptr},
    {"a button squeezed below its text", [](QWidget& w) { (new QPushButton(kLong, &w))->setGeometry(0, 0, 90, 30); },
     "QPushButton"},
    {"a check box in a layout, whose window grows to hold it",
     [](QWidget& w) { (new QVBoxLayout(&w))->addWidget(new QCheckBox(kSentence)); }, nullptr},
    {"a group box narrower than its title", [](QWidget& w) { (new QGroupBox(kLong, &w))->setGeometry(0, 0, 100, 80); },
     "QGroupBox"},
    {"a header section narrower than its text", [](QWidget& w) { AddList(w, kLong, 60); }, "QHeaderView"},
    {"a header section cut with its whole text in the tip",
     [](QWidget& w) { AddList(w, kLong, 60)->headerItem()->setToolTip(0, kLong); }, nullptr},
    {"a tree item wider than its column",
     [](QWidget& w) {
         // The short header fits its 60 pixels, so the item alone is reported and not the header
         // too.
         QTreeWidget* list = AddList(w, QStringLiteral("A"), 60);
         new QTreeWidgetItem(list, QStringList{kLong});
     },
     "QTreeWidget"},
    {"a tool bar whose buttons spill into its overflow menu",
     [](QWidget& w) {
         auto* bar = new QToolBar(&w);
         bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
         for (int i = 0; i < 4; ++i)
             bar->addAction(kLong);
         bar->setGeometry(0, 0, 300, 40);
     },
     "QToolBar"},
    {"a button beyond its parent's edge",
     [](QWidget& w) {
         auto* frame = new QWidget(&w);
         // The button runs from x = 60 to 140 in a frame 100 wide: its own size is enough for the
         // text, but the frame clips the last 40 pixels.
         frame->setGeometry(0, 0, 100, 100);
         (new QPushButton(QStringLiteral("OK"), frame))->setGeometry(60, 10, 80, 30);
     },
     "QPushButton"},
    {"a label below the visible part of a page that scrolls to it",
     [](QWidget& w) { AddPage(w, QRect(10, 150, 80, 20)); }, nullptr},
    {"a label below the visible part of a page that cannot scroll",
     [](QWidget& w) { AddPage(w, QRect(10, 150, 80, 20))->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff); },
     "QLabel"},
    {"a label read only by scrolling a page sideways", [](QWidget& w) { AddPage(w, QRect(150, 10, 80, 20)); },
     "QLabel"},
    {"a menu bar too narrow for its titles",
     [](QWidget& w) {
         auto* bar = new QMenuBar(&w);
         for (int i = 0; i < 4; ++i)
             bar->addMenu(kLong);
         bar->setGeometry(0, 0, 300, 30);
     },
     "QMenuBar"},
    {"a menu bar with room for its titles and their menus",
     [](QWidget& w) {
         auto* bar = new QMenuBar(&w);
         // The long text sits in the menu and not in the bar; a popup takes its width from its
         // items, so it is not cut.
         bar->addMenu(QStringLiteral("&File"))->addAction(kLong);
         bar->setGeometry(0, 0, 300, 30);
     },
     nullptr},
};

TEST(TextFitChecker, ReportsExactlyTheTextsThatAreCut)
{
    for (const CheckerCase& c : kCases) {
        SCOPED_TRACE(c.why);
        // A fresh window for each case, destroyed with its children at the end of the pass, so no
        // widget reaches the next case.
        auto window = std::make_unique<QWidget>();
        window->resize(300, 200);
        // Built before `show()`, which shows the children too; a child added to a visible window
        // would stay hidden.
        c.build(*window);
        window->show();
        QApplication::processEvents();  // scroll bars follow their contents
        const QStringList cut = FindCutOffTexts(window.get());
        const std::string report = cut.join(QLatin1Char('\n')).toStdString();
        // A null class ends the case here, since the checks below use `cutIn` as a text.
        if (!c.cutIn) {
            EXPECT_TRUE(cut.isEmpty()) << report;
            continue;
        }
        // Checked apart from the next line, which an empty list would pass with 0 == 0.
        EXPECT_FALSE(cut.isEmpty()) << "expected a cut text in a " << c.cutIn;
        // Every line must name the expected class: if a tool bar case also reported a label, the
        // filter would keep 1 of 2 lines and the sizes would differ.
        EXPECT_EQ(cut.filter(QLatin1String(c.cutIn)).size(), cut.size()) << "only in the " << c.cutIn << ":\n"
                                                                         << report;
    }
}

}  // namespace
