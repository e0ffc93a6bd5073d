// Keys and passphrases typed on the wireless page are secrets: they show only as bullets in
// their own edits, reach no other widget text, tooltip or accessible text, cannot be copied
// out, are not logged, and are gone when the sheet's window closes.
#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include "WirelessFixture.h"

namespace wirelesstest {
namespace {

using P = CWirelessProp;

const QString kKey = "Zq8!m";
const QString kPassphrase = "never-shown-2026";

// Every text a person or an assistive tool can read from the window, except the password
// edits' own contents.
QStringList ReadableTexts(QWidget* window)
{
    QStringList texts;
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* w : widgets) {
        texts << w->windowTitle() << w->toolTip() << w->statusTip() << w->whatsThis() << w->accessibleName()
              << w->accessibleDescription();
        if (auto* label = qobject_cast<QLabel*>(w))
            texts << label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            texts << button->text();
        if (auto* group = qobject_cast<QGroupBox*>(w))
            texts << group->title();
        if (auto* combo = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < combo->count(); ++i)
                texts << combo->itemText(i);
        if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            texts << edit->displayText() << edit->placeholderText();
            if (edit->echoMode() != QLineEdit::Password)
                texts << edit->text();
        }
        if (QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w))
            for (auto role : {QAccessible::Name, QAccessible::Description, QAccessible::Value, QAccessible::Help})
                texts << a->text(role);
    }
    return texts;
}

// The page on a tab of a window of its own, as the sheet holds it.
struct PageInWindow {
    explicit PageInWindow(const NCF_WIRELESS_SETTINGS& fetched) : page(new CWirelessProp)
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(&tabs);
        page->SetStringTable(&Strings());
        page->Activate(ReadAs(fetched));
        tabs.addTab(page, "W");
        tabs.addTab(new QWidget, "other");
        testsupport::ShowActive(window);
    }
    QLineEdit* Edit(int id) const { return testsupport::Control<QLineEdit>(page, id); }
    void TypeInto(int id, const QString& text) const { wirelesstest::TypeInto(page, id, text); }

    QDialog window;
    QTabWidget tabs;
    CWirelessProp* page;
};

TEST(WirelessSecrets, KeysShowOnlyAsBulletsInTheirOwnEdits)
{
    LogCapture log;
    PageInWindow t(SetA());
    t.TypeInto(P::IDC_KEY2, kKey);
    t.TypeInto(P::IDC_KEY4, kKey);
    ASSERT_EQ(t.Edit(P::IDC_KEY2)->text(), kKey);
    const QStringList wep = ReadableTexts(&t.window);
    for (const QString& text : wep)
        EXPECT_FALSE(text.contains(kKey)) << text.toStdString();

    testsupport::Click(testsupport::Control<QWidget>(t.page, P::IDC_SEC_WPA));
    t.TypeInto(P::IDC_PRE_SHARED_KEY, kPassphrase);
    ASSERT_EQ(t.Edit(P::IDC_PRE_SHARED_KEY)->text(), kPassphrase);
    for (const QString& text : ReadableTexts(&t.window))
        EXPECT_FALSE(text.contains(kPassphrase) || text.contains(kPassphrase.left(8))) << text.toStdString();
    EXPECT_NE(t.Edit(P::IDC_PRE_SHARED_KEY)->displayText(), kPassphrase);

    // Neither copying nor cutting takes the passphrase out.
    QApplication::clipboard()->setText("before");
    QLineEdit* edit = t.Edit(P::IDC_PRE_SHARED_KEY);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_NE(QApplication::clipboard()->text(), kPassphrase);
    EXPECT_FALSE(log.Shows(kKey));
    EXPECT_FALSE(log.Shows(kPassphrase));
}

TEST(WirelessSecrets, ClosingTheSheetsWindowForgetsThemAndATabSwitchDoesNot)
{
    PageInWindow t(SetA());
    t.TypeInto(P::IDC_KEY1, kKey);
    t.tabs.setCurrentIndex(1);
    EXPECT_EQ(t.Edit(P::IDC_KEY1)->text(), kKey) << "a tab switch keeps the entries";
    t.tabs.setCurrentIndex(0);
    testsupport::Click(testsupport::Control<QWidget>(t.page, P::IDC_SEC_WPA));
    t.TypeInto(P::IDC_PRE_SHARED_KEY, kPassphrase);
    t.window.accept();
    EXPECT_TRUE(t.Edit(P::IDC_PRE_SHARED_KEY)->text().isEmpty());
    for (int id : {P::IDC_KEY1, P::IDC_KEY2, P::IDC_KEY3, P::IDC_KEY4})
        EXPECT_TRUE(t.Edit(id)->text().isEmpty()) << id;
    // Nor can the edit's undo bring the passphrase back.
    t.Edit(P::IDC_PRE_SHARED_KEY)->undo();
    EXPECT_TRUE(t.Edit(P::IDC_PRE_SHARED_KEY)->text().isEmpty());
}

}  // namespace
}  // namespace wirelesstest
