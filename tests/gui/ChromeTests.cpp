// The window chrome: the splitter's limits, the banner that stretches only in the middle, the
// tool bar's pictures, labels, tips and prompts, the status panes and the About box.
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSplitterHandle>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

#include <fstream>

#include "QtPrinters.h"
#include "ShellFixture.h"
#include "app/AboutDlg.h"
#include "app/Banner.h"
#include "app/CommandIds.h"
#include "app/MyToolBar.h"
#include "app/UtilSplitterWidth.h"
#include "app/UtilStatic.h"
#include "toolkit/ControlIds.h"

using namespace kestrone;
using namespace kestrone::testing;

namespace {

class Chrome : public ShellTest {};

TEST_F(Chrome, SplitterStartsAt185AndKeepsBothPanesAtLeast50)
{
    ASSERT_TRUE(Start());
    CUtilSplitterWidth* splitter = Frame().Splitter();
    EXPECT_EQ(splitter->LeftWidth(), 185);

    // The drags build on each other: each starts where the one before ended. The third begins with
    // the right pane at 50, and moving the splitter back by 200 makes it 250.
    struct Drag {
        int dx;
        int left, right;  // -1: not checked
        const char* why;
    };
    const Drag drags[] = {
        {-1000, 50, -1, "to the far left: the left pane keeps 50"},
        {+2000, -1, 50, "to the far right: the right pane keeps 50"},
        {-200, -1, 250, "back by 200"},
    };
    for (const Drag& d : drags) {
        SCOPED_TRACE(d.why);
        DragSplitter(splitter, d.dx);
        if (d.left >= 0) {
            EXPECT_EQ(splitter->LeftWidth(), d.left);
        }
        if (d.right >= 0) {
            EXPECT_EQ(splitter->RightWidth(), d.right);
        }
        // Taken after the drag and compared after restoring, so this check holds for whatever
        // widths the row produced.
        const int left = splitter->LeftWidth();
        const int right = splitter->RightWidth();
        Frame().showMinimized();
        QApplication::processEvents();
        Frame().showNormal();
        QApplication::processEvents();
        EXPECT_EQ(splitter->LeftWidth(), left) << "minimising and restoring keeps the widths";
        EXPECT_EQ(splitter->RightWidth(), right);
    }
    // Puts the left pane at its limit first; if a resize shared the new width between the panes,
    // it would no longer be 50.
    DragSplitter(splitter, -1000);
    Frame().resize(900, 600);
    QApplication::processEvents();
    EXPECT_EQ(splitter->LeftWidth(), 50) << "a wider window widens the right pane only";
}

TEST_F(Chrome, BannerStretchesOnlyItsMiddle)
{
    ASSERT_TRUE(Start());
    CBanner* banner = Frame().Banner();
    EXPECT_EQ(banner->height(), 52);
    EXPECT_EQ(banner->width(), Frame().centralWidget()->width()) << "full width";
    // Both window widths exceed the 561 + 81 = 642 pixels of the fixed parts, so a stretched
    // middle exists in each picture and only its length differs.
    Frame().resize(800, 500);
    QApplication::processEvents();
    const QImage narrow = banner->grab().toImage();
    Frame().resize(1400, 500);
    QApplication::processEvents();
    const QImage wide = banner->grab().toImage();
    ASSERT_EQ(narrow.height(), wide.height());
    const qreal scale = narrow.devicePixelRatio();
    // The grabbed picture is measured in device pixels and the constants are not: at a ratio of 2
    // the left part covers 1122 columns.
    const int leftWidth = int(CBanner::kLeftWidth * scale), rightWidth = int(CBanner::kRightWidth * scale);
    EXPECT_EQ(narrow.copy(0, 0, leftWidth, narrow.height()), wide.copy(0, 0, leftWidth, wide.height()))
        << "the left 561 pixels stay as drawn";
    EXPECT_EQ(narrow.copy(narrow.width() - rightWidth, 0, rightWidth, narrow.height()),
              wide.copy(wide.width() - rightWidth, 0, rightWidth, wide.height()))
        << "the right 81 pixels stay as drawn at the right edge";
    // The reference column lies 10 pixels inside the middle, clear of the seam. With a ratio of 1
    // and a banner 1400 wide, the loop compares columns 572, 669 and so on up to 1251.
    const QImage middleColumn = wide.copy(leftWidth + 10, 0, 1, wide.height());
    for (int x = leftWidth + 11; x < wide.width() - rightWidth - 10; x += 97)
        EXPECT_EQ(wide.copy(x, 0, 1, wide.height()), middleColumn) << "the middle is one column stretched, x " << x;
    // An empty banner would pass all comparisons above, so two points that must differ in colour
    // are compared as well.
    EXPECT_NE(wide.pixel(5, 5), wide.pixel(wide.width() / 2, 51)) << "something is drawn at all";
}

TEST_F(Chrome, ToolBarHasThreePictureButtonsWithLabelsBeside)
{
    ASSERT_TRUE(Start());
    CMyToolBar* bar = Frame().ToolBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->iconSize(), QSize(32, 32));
    EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(bar->height(), 42);
    EXPECT_EQ(bar->y(), 52) << "just below the banner";
    const int commands[] = {ID_REFRESH, ID_DEVICE_CONFIGURATION, ID_DEVICE_LAUNCHBROWSER};
    // Starts below 0 so that a first button at the very left edge still counts as further right.
    int x = -1;
    for (int command : commands) {
        QToolButton* button = bar->CommandButton(command);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), EnglishDlg("IDD_TOOLBAR", command));
        EXPECT_FALSE(button->icon().isNull()) << command;
        EXPECT_FALSE(button->icon().pixmap(32, 32).isNull()) << "the picture loads: " << command;
        EXPECT_GT(button->x(), x) << "in the order of the table";
        x = button->x();
    }
}

// The prompt is checked in two places: the text in pane 0 and the string the frame gives for its
// idle message. Over the third button the two agree, and leaving it for the banner must bring the
// normal idle prompt back.
TEST_F(Chrome, HoverPromptsAndTheIdlePromptOverTheThirdButton)
{
    ASSERT_TRUE(Start());
    QLabel* pane = Frame().StatusPane(0);
    EXPECT_EQ(pane->text(), English(57345)) << "idle prompt at start";
    QToolButton* third = Frame().ToolBar()->CommandButton(ID_DEVICE_LAUNCHBROWSER);
    ASSERT_FALSE(third->isEnabled()) << "no row: greyed, and it still has its prompt";

    QTest::mouseMove(third, third->rect().center());
    EXPECT_EQ(pane->text(), English(32772));
    EXPECT_EQ(Frame().GetMessageString(AFX_IDS_IDLEMESSAGE), English(32772))
        << "the idle prompt while the mouse rests there";

    // The first button changes the pane only through hovering; the special idle prompt belongs to
    // the third.
    QToolButton* first = Frame().ToolBar()->CommandButton(ID_REFRESH);
    QTest::mouseMove(first, first->rect().center());
    EXPECT_EQ(pane->text(), English(32778));

    QTest::mouseMove(Frame().Banner(), QPoint(300, 20));
    EXPECT_EQ(pane->text(), English(57345)) << "the banner has no commands";
    EXPECT_EQ(Frame().GetMessageString(AFX_IDS_IDLEMESSAGE), English(57345));
}

TEST_F(Chrome, TipsComeFromTheirSectionCutTo79Characters)
{
    std::ifstream english(m_program.ResourcesPath() + "/EN/String.ini");
    std::string content((std::istreambuf_iterator<char>(english)), std::istreambuf_iterator<char>());
    const std::string longTip(200, 'w');
    // The 18 characters replaced are the section's heading, which is written back with the long
    // entry right below it. The entry thus stands ahead of the others in the section, and the test
    // relies on it being the one that is read.
    content.replace(content.find("[IDD_TOOLBAR_TIPS]"), 18, "[IDD_TOOLBAR_TIPS]\n32772=\"" + longTip + "\"");
    // Written before Start(), so the application loads the changed file.
    m_program.WriteStringFile("EN", content);
    ASSERT_TRUE(Start());
    CMyToolBar* bar = Frame().ToolBar();
    EXPECT_EQ(bar->TipText(ID_DEVICE_LAUNCHBROWSER), QString(79, 'w'));
    // A shorter tip from the same section must arrive whole, so the cut depends on length alone.
    EXPECT_EQ(bar->TipText(ID_REFRESH), EnglishDlg("IDD_TOOLBAR_TIPS", 32778));

    QToolButton* third = bar->CommandButton(ID_DEVICE_LAUNCHBROWSER);
    // The help event is sent by hand, which shows the tip at once, without the delay of a resting
    // mouse.
    QHelpEvent request(QEvent::ToolTip, third->rect().center(), third->mapToGlobal(third->rect().center()));
    QApplication::sendEvent(third, &request);
    EXPECT_EQ(QToolTip::text(), QString(79, 'w'));
    QToolTip::hideText();
}

// Panes 1 and 2 have fixed widths, so pane 0 is only checked against a lower bound: its width
// depends on the window.
TEST_F(Chrome, StatusBarPanes)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(Frame().StatusPane(1)->width(), 100);
    EXPECT_EQ(Frame().StatusPane(2)->width(), 130);
    EXPECT_EQ(Frame().StatusPane(1)->text(), English(40005)) << "the wired LAN is shown first";
    EXPECT_EQ(Frame().StatusPane(2)->text(), English(40000));
    EXPECT_GT(Frame().StatusPane(0)->width(), 300) << "pane 0 takes the rest";
}

TEST_F(Chrome, AboutBoxShowsItsLinesOnWhiteAndClosesWithOk)
{
    ASSERT_TRUE(Start());
    // Set only once the box was found. An ASSERT in the lambda leaves just the lambda, so this
    // flag tells the test that the checks were reached.
    bool seen = false;
    // The menu command below does not return while the box is open. The timer is therefore armed
    // first and fires inside the box's own event loop.
    QTimer::singleShot(0, [&] {
        auto* about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(about, nullptr);
        seen = true;
        EXPECT_EQ(about->windowTitle(), EnglishDlg("IDD_ABOUTBOX", 0));
        for (int id = 1102; id <= 1106; ++id)
            EXPECT_EQ(FindControlAs<QLabel>(about, id)->text(), EnglishDlg("IDD_ABOUTBOX", id)) << id;
        auto* title = FindControlAs<CUtilStatic>(about, 1102);
        EXPECT_TRUE(title->font().bold());
        EXPECT_EQ(title->font().pixelSize(), 20);
        EXPECT_EQ(title->TextColor(), QColor(0, 0, 255));
        auto* version = FindControlAs<CUtilStatic>(about, 1103);
        EXPECT_TRUE(version->font().bold());
        EXPECT_EQ(version->font().pixelSize(), 12);
        auto* notice = FindControlAs<CUtilStatic>(about, 1105);
        EXPECT_FALSE(notice->font().bold());
        EXPECT_EQ(notice->font().pixelSize(), 12);
        const QImage shot = about->grab().toImage();
        // The point near the left edge at half height stands for the box's background, away from
        // its texts.
        EXPECT_EQ(QColor(shot.pixel(2, shot.height() / 2)), QColor(Qt::white)) << "on white";
        auto* ok = FindControlAs<QPushButton>(about, 1);
        EXPECT_EQ(ok->text(), EnglishDlg("IDD_ABOUTBOX", 1));
        // Closes the box, which ends its event loop and lets trigger() return.
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    Frame().MenuCommand(ID_APP_ABOUT)->trigger();
    EXPECT_TRUE(seen);
}

// Start() is not called, so there is no main window to supply a table, and the box has to open
// with the texts of its layout.
TEST_F(Chrome, AboutBoxWithoutAStringTableKeepsItsLayoutTexts)
{
    CAboutDlg about(nullptr);
    EXPECT_EQ(FindControlAs<QLabel>(&about, 1102)->text(), "IDC_ST_TITLE");
    EXPECT_EQ(about.windowTitle(), "IDD_ABOUTBOX");
}

}  // namespace
