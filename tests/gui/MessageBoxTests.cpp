// The one message box: what a real box shows and answers, and the test answerer's rules.
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "ExpectedMessageBoxes.h"
#include "toolkit/MessageBox.h"

using namespace kestrone;
using kestrone::testing::ExpectedMessageBoxes;

namespace {

// Checks the application's message box both ways: as a real QMessageBox, once the test answerer is
// removed, and as ExpectedMessageBoxes answers it without a user. The real-box test walks a table;
// for each row a timer queued beforehand inspects and closes the box from inside its modal loop,
// and the answer that ShowMessageBox then returns is compared with the row. The other tests script
// boxes in advance and check the order, the log, and the failures reported for unplanned,
// differing or missing boxes.
struct RealBoxCase {
    MessageIcon icon;
    MessageButtons buttons;
    QMessageBox::StandardButton click;  // NoButton: close with Escape
    QMessageBox::Icon shownIcon;
    QMessageBox::StandardButtons shownButtons;
    MessageAnswer expected;
    const char* why;
};

// Between them the rows use each of the three button sets and closing without a button. They also
// fix the icon mapping: Exclamation must show as Qt's Warning and Stop as Critical.
const RealBoxCase kRealBoxes[] = {
    {MessageIcon::Information, MessageButtons::Ok, QMessageBox::Ok, QMessageBox::Information, QMessageBox::Ok,
     MessageAnswer::Ok, "information box, OK"},
    {MessageIcon::Exclamation, MessageButtons::Ok, QMessageBox::NoButton, QMessageBox::Warning, QMessageBox::Ok,
     MessageAnswer::Ok, "an OK box closed with Escape answers OK"},
    {MessageIcon::Question, MessageButtons::OkCancel, QMessageBox::Cancel, QMessageBox::Question,
     QMessageBox::Ok | QMessageBox::Cancel, MessageAnswer::Cancel, "question, Cancel"},
    {MessageIcon::Question, MessageButtons::OkCancel, QMessageBox::NoButton, QMessageBox::Question,
     QMessageBox::Ok | QMessageBox::Cancel, MessageAnswer::Cancel, "Escape on OK/Cancel is Cancel"},
    {MessageIcon::Stop, MessageButtons::YesNo, QMessageBox::Yes, QMessageBox::Critical,
     QMessageBox::Yes | QMessageBox::No, MessageAnswer::Yes, "stop icon, Yes"},
    {MessageIcon::Exclamation, MessageButtons::YesNo, QMessageBox::No, QMessageBox::Warning,
     QMessageBox::Yes | QMessageBox::No, MessageAnswer::No, "Yes/No, No"},
};

// What the real box looked like when the timer found it.
struct Seen {
    // Stays false unless the timer met a box, which tells "no box came up" from a box whose
    // properties equal the defaults below.
    bool found = false;
    QString caption, text;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

TEST(MessageBox, RealBoxShowsCaptionIconButtonsAndAnswersTheButtonPressed)
{
    for (const RealBoxCase& c : kRealBoxes) {
        SCOPED_TRACE(c.why);
        SetMessageBoxAnswerer(nullptr);  // the strict answerer of the test main steps aside
        Seen seen;
        // ShowMessageBox does not return until the box is closed, so the closing has to be queued
        // first. The zero timer fires once the box's own event loop runs. Capturing by reference
        // works because that happens before this pass of the loop ends.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Everything is copied out before the box is closed, so the checks below need no
            // pointer to it.
            seen = Seen{true, box->windowTitle(), box->text(), box->textFormat(), box->icon(), box->standardButtons()};
            if (c.click == QMessageBox::NoButton)
                box->reject();
            else
                box->button(c.click)->click();
        });
        // The tags are there on purpose: under Qt's automatic format this text would be drawn as
        // bold. text() returns the raw string either way, so only the format check shows that the
        // tags stay literal.
        const MessageAnswer answer = ShowMessageBox(nullptr, "<b>192.168.1.20</b>", c.icon, c.buttons);
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(seen.caption, "Kestrone Ver.3.30");
        EXPECT_EQ(seen.text, "<b>192.168.1.20</b>");
        EXPECT_EQ(seen.format, Qt::PlainText) << "texts may hold device names: never rich text";
        EXPECT_EQ(seen.icon, c.shownIcon);
        EXPECT_EQ(seen.buttons, c.shownButtons);
        EXPECT_EQ(answer, c.expected);
    }
}

TEST(MessageBox, ExpectedBoxesAreAnsweredInOrderAndLogged)
{
    ExpectedMessageBoxes boxes;
    boxes.Expect("first", MessageIcon::Question, MessageButtons::OkCancel, MessageAnswer::Cancel);
    boxes.Expect("second", MessageIcon::Stop, MessageButtons::YesNo, MessageAnswer::Yes);
    // The two answers differ, Cancel and then Yes, so answers given in the wrong order would fail
    // here.
    EXPECT_EQ(ShowMessageBox(nullptr, "first", MessageIcon::Question, MessageButtons::OkCancel), MessageAnswer::Cancel);
    EXPECT_EQ(ShowMessageBox(nullptr, "second", MessageIcon::Stop, MessageButtons::YesNo), MessageAnswer::Yes);
    // A log entry holds the text, icon and buttons but not the answer given.
    const std::vector<ShownMessage> expected{{"first", MessageIcon::Question, MessageButtons::OkCancel},
                                             {"second", MessageIcon::Stop, MessageButtons::YesNo}};
    EXPECT_EQ(boxes.Shown(), expected);
    EXPECT_TRUE(boxes.AllShown());
}

TEST(MessageBox, UnexpectedOrDifferentBoxFailsAndGetsTheDismissAnswer)
{
    // The macro passes only on exactly one non-fatal failure containing the given text. The inner
    // EXPECT_EQ must therefore hold, which proves that an unplanned Yes/No box is answered No.
    EXPECT_NONFATAL_FAILURE(
        {
            ExpectedMessageBoxes boxes;
            EXPECT_EQ(ShowMessageBox(nullptr, "nobody asked", MessageIcon::Question, MessageButtons::YesNo),
                      MessageAnswer::No);
        },
        "unexpected message box: question, Yes/No: \"nobody asked\"");
    // Only the icon differs from the script. The scripted Ok is withheld and Cancel returned, and
    // the mismatch counts as one failure, with no second one for a box never shown.
    EXPECT_NONFATAL_FAILURE(
        {
            ExpectedMessageBoxes boxes;
            boxes.Expect("text", MessageIcon::Question, MessageButtons::OkCancel, MessageAnswer::Ok);
            EXPECT_EQ(ShowMessageBox(nullptr, "text", MessageIcon::Exclamation, MessageButtons::OkCancel),
                      MessageAnswer::Cancel);
        },
        "where the test expected question");
    // Nothing asks for a box here, so the failure has to come when boxes goes out of scope at the
    // end of the block.
    EXPECT_NONFATAL_FAILURE(
        {
            ExpectedMessageBoxes boxes;
            boxes.Expect("never shown", MessageIcon::Information);
        },
        "expected message box never shown");
}

}  // namespace
