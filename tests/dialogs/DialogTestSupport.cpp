/*
 * Loads the string table the dialog tests compare against and sends real key and mouse events to
 * widgets. Keys go to whichever widget has the focus at that moment, so a test first shows its
 * window with ShowActive and gives a widget the focus, often by Click. Without a focus widget the
 * key functions record a failure and send nothing.
 */
#include "DialogTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <QWidget>

namespace testsupport {
namespace {

// Every text a dialog test looks for. Messages built of two entries show up as
// "first\nsecond".
constexpr char kFixtureStrings[] = R"([String Table]
10100="Network"
10104="Mask"
10600="parity none"
10601="parity odd"
10602="parity even"
10610="flow none"
10611="flow rts"
10612="flow dtr"
10700="COM%d"
20000="not valid"
20001="listed"
20002="%d.%d.%d.%d is a host of %s"
20003="add the network?"
20010="from %d to %d"
20032="discard, not sent?"
20049="discard?"
20034="%d.%d.%d.%d is no network"

[IDD_SEARCH]
0="IP search"
1="OK"
2="Cancel"
1132="Subnets"
1077="Search the list"
1133="&Address:"
1134="Mask:"
1061="Add"
1062="Remove"

[IDD_SEARCH_METHOD]
0="Paths"
1="OK"
2="Cancel"
1140="Search paths"
1141="Search on:"
1097="Wired"
1098="Wireless"
1099="USB"
1100="Serial"

[IDD_SEARCH_COM]
0="Serial search"
1="OK"
2="Cancel"
1135="Serial port"
1136="Port:"
1137="Baud:"
1138="Parity:"
1139="Flow:"

[IDD_TIMEOUT]
0="Timeout"
1="OK"
2="Cancel"
1144="Answer timeout"
1145="Seconds:"
)";

}  // namespace

DialogStrings::DialogStrings()
{
    // The text goes through a real file, so the table's own loader reads it. The check below is an
    // EXPECT because a fatal ASSERT cannot be used in a constructor.
    const int loaded = m_table.Load(QString::fromStdString(m_folder.Write("String.ini", kFixtureStrings)));
    EXPECT_EQ(loaded, CStringTable::kLoaded);
}

void ShowActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
}

QWidget* FocusWidget() { return QApplication::focusWidget(); }

void TypeKeys(const QString& keys)
{
    // The focus is looked up again for each character, since a key may move it, as a dot does in
    // the address control.
    for (QChar c : keys) {
        QWidget* target = FocusWidget();
        ASSERT_NE(target, nullptr) << "no widget has the focus";
        // toLatin1 gives 0 for a character outside Latin-1, so keys should hold Latin-1 text only.
        QTest::keyClick(target, c.toLatin1());
    }
}

void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWidget* target = FocusWidget();
    ASSERT_NE(target, nullptr) << "no widget has the focus";
    QTest::keyClick(target, key, modifiers);
}

void Click(QWidget* widget, Qt::KeyboardModifiers modifiers)
{
    // A check box takes clicks on its box and text only, which a wide one has on the left.
    const QPoint where = qobject_cast<QCheckBox*>(widget) ? QPoint(4, widget->height() / 2) : widget->rect().center();
    QTest::mouseClick(widget, Qt::LeftButton, modifiers, where);
}

int FocusedControlId()
{
    // An inner widget without an id counts as part of the nearest parent that has one.
    for (QWidget* w = FocusWidget(); w; w = w->parentWidget())
        if (const int id = kestrone::ControlId(w); id >= 0)
            return id;
    return -1;
}

}  // namespace testsupport
