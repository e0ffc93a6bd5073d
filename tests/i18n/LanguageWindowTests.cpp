// Each of the eleven languages, chosen in the running main window from its language menu:
// the window title and the menu, the About box (Help), the timeout dialog (Tools) with the
// message boxes it raises, and the password prompt show the texts of that language's string
// file; Qt's standard buttons speak it too.
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

#include <gtest/gtest.h>

#include "ExpectedMessageBoxes.h"
#include "LanguageShellTest.h"
#include "WindowDriving.h"
#include "app/AboutDlg.h"
#include "app/CommandIds.h"
#include "editor/PasswordDialogs.h"
#include "searchoptions/Timeout.h"
#include "toolkit/ControlIds.h"
#include "toolkit/StringFormat.h"
#include "toolkit/StringKeys.h"

using namespace kestrone;
using namespace kestrone::testing;

namespace {

constexpr int kHelpMenu = 14;
constexpr int kToolsMenu = 12;
constexpr int kTitleEntry = 128;
constexpr int kRangeEntry = 20010;    // the timeout's range
constexpr int kDiscardEntry = 20049;  // Cancel after a change in a search option dialog

// Every control with an id below `window` that shows a text has the text of its entry in the
// window's section, and the window's title is key 0.
void ExpectCaptionedFrom(const QWidget& window, const CStringTable& table, const char* section)
{
    SCOPED_TRACE(section);
    EXPECT_EQ(window.windowTitle(), table.GetDlgString(QLatin1String(section), 0));
    int checked = 0;
    for (const int key : SectionKeyList(section)) {
        QWidget* control = key == 0 ? nullptr : FindControl(&window, key);
        if (!control)
            continue;
        const QString expected = table.GetDlgString(QLatin1String(section), key);
        if (const auto* group = qobject_cast<QGroupBox*>(control))
            EXPECT_EQ(group->title(), expected) << key;
        else if (const auto* label = qobject_cast<QLabel*>(control))
            EXPECT_EQ(label->text(), expected) << key;
        else if (const auto* button = qobject_cast<QAbstractButton*>(control))
            EXPECT_EQ(button->text(), expected) << key;
        else
            continue;
        EXPECT_FALSE(expected.isEmpty()) << key;
        ++checked;
    }
    EXPECT_GE(checked, 3) << "the dialog's controls were found";
}

class EachLanguage : public LanguageShellTest {};

TEST_P(EachLanguage, WindowTitleAndMenuComeFromItsStringFile)
{
    ASSERT_TRUE(StartIn(GetParam()));
    EXPECT_EQ(Frame().windowTitle(), m_table.GetString(kTitleEntry));
    const QString menu = QLatin1String(sections::kMenu);
    int items = 0;
    for (QAction* action : Frame().menuBar()->findChildren<QAction*>()) {
        const int id = ControlId(action);
        if (id <= 0)
            continue;
        EXPECT_EQ(action->text(), m_table.GetDlgString(menu, id)) << id;
        EXPECT_FALSE(action->text().isEmpty()) << id;
        ++items;
    }
    EXPECT_EQ(items, int(SectionKeyList(sections::kMenu).size())) << "every popup and item of the menu";
}

TEST_P(EachLanguage, AboutBoxFromTheHelpMenu)
{
    ASSERT_TRUE(StartIn(GetParam()));
    bool shown = false;
    WhenModalOpens([&](QWidget& dialog) {
        shown = qobject_cast<CAboutDlg*>(&dialog) != nullptr;
        ExpectCaptionedFrom(dialog, m_table, sections::kAboutBox);
        QTest::mouseClick(FindControlAs<QPushButton>(&dialog, 1), Qt::LeftButton);
    });
    ASSERT_TRUE(ClickMenuCommand(Frame(), kHelpMenu, {}, ID_APP_ABOUT));
    EXPECT_TRUE(shown);
}

TEST_P(EachLanguage, TimeoutDialogAndItsMessagesFromTheToolsMenu)
{
    ASSERT_TRUE(StartIn(GetParam()));
    ExpectedMessageBoxes boxes;
    boxes.Expect(FormatEntry(m_table.GetString(kRangeEntry), {6, 120}), MessageIcon::Stop);
    boxes.Expect(m_table.GetString(kDiscardEntry), MessageIcon::Question, MessageButtons::YesNo, MessageAnswer::Yes);
    bool shown = false;
    WhenModalOpens([&](QWidget& dialog) {
        shown = qobject_cast<CTimeout*>(&dialog) != nullptr;
        ExpectCaptionedFrom(dialog, m_table, sections::kTimeout);
        QLineEdit* edit = FindControlAs<QLineEdit>(&dialog, CTimeout::IDC_TIMEOUT);
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("5"));
        QTest::mouseClick(FindControlAs<QPushButton>(&dialog, 1), Qt::LeftButton);  // out of range
        EXPECT_TRUE(dialog.isVisible());
        QTest::mouseClick(FindControlAs<QPushButton>(&dialog, 2), Qt::LeftButton);  // changed: asks first
    });
    ASSERT_TRUE(ClickMenuCommand(Frame(), kToolsMenu, {}, ID_TOOL_TIMEOUT));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(boxes.AllShown());
    for (const ShownMessage& box : boxes.Shown())
        EXPECT_FALSE(box.text.isEmpty());
}

TEST_P(EachLanguage, PasswordPromptWithTheFramesTable)
{
    ASSERT_TRUE(StartIn(GetParam()));
    CPassword prompt(&Frame().GetStringTable(), &Frame());
    prompt.show();
    ExpectCaptionedFrom(prompt, m_table, sections::kPassword);
}

// Qt's own texts: the standard buttons of a button box and those of the program's real message
// box are those of Qt's catalogue for the language, and (but for English) not the English ones.
// Qt has no catalogue for the Portuguese of Portugal; the program takes the Brazilian one.
TEST_P(EachLanguage, QtStandardButtonsAreTranslated)
{
    const LanguageInfo& language = GetParam();
    ASSERT_TRUE(StartIn(language));
    QTranslator catalogue;
    const bool english = language.index == kLanguageEnglish;
    if (!english) {
        ASSERT_TRUE(catalogue.load(QStringLiteral("qtbase_") + QLatin1String(language.qtLanguage),
                                   QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    }
    auto expectQtText = [&](const QAbstractButton* button, const char* source) {
        ASSERT_NE(button, nullptr);
        const QString translated = catalogue.translate("QPlatformTheme", source);
        EXPECT_EQ(button->text(), translated.isEmpty() ? QLatin1String(source) : translated) << source;
    };

    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Close);
    expectQtText(box.button(QDialogButtonBox::Cancel), "Cancel");
    expectQtText(box.button(QDialogButtonBox::Close), "Close");
    if (!english) {
        EXPECT_NE(box.button(QDialogButtonBox::Cancel)->text(), QLatin1String("Cancel"));
    }

    // The real box, not the test answerer: it opens, is read and is answered No.
    IMessageBoxAnswerer* strict = SetMessageBoxAnswerer(nullptr);
    bool shown = false;
    WhenModalOpens([&](QWidget& dialog) {
        auto* messageBox = qobject_cast<QMessageBox*>(&dialog);
        ASSERT_NE(messageBox, nullptr);
        shown = true;
        EXPECT_EQ(messageBox->text(), m_table.GetString(kDiscardEntry));
        expectQtText(messageBox->button(QMessageBox::Yes), "&Yes");
        expectQtText(messageBox->button(QMessageBox::No), "&No");
        if (!english) {
            EXPECT_NE(messageBox->button(QMessageBox::Yes)->text(), QLatin1String("&Yes"));
        }
        QTest::mouseClick(messageBox->button(QMessageBox::No), Qt::LeftButton);
    });
    const MessageAnswer answer =
        ShowMessageBox(&Frame(), m_table.GetString(kDiscardEntry), MessageIcon::Question, MessageButtons::YesNo);
    SetMessageBoxAnswerer(strict);
    EXPECT_TRUE(shown);
    EXPECT_EQ(answer, MessageAnswer::No);
}

// The Qt texts of the export file dialog: in Portuguese they are those of Portugal (Ficheiro,
// Guardar), not the Brazilian ones of Qt's only Portuguese catalogue (Arquivo, Salvar); every
// other language shows Qt's own catalogue unchanged.
TEST_P(EachLanguage, FileDialogSpeaksTheLanguagesOwnVariety)
{
    const LanguageInfo& language = GetParam();
    ASSERT_TRUE(StartIn(language));
    QFileDialog dialog(&Frame());
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.show();
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    const QString save = buttons->button(QDialogButtonBox::Save)->text();
    QStringList labels;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        labels << label->text();
    if (QLatin1String(language.folder) == QLatin1String("PT")) {
        EXPECT_EQ(save, QStringLiteral("&Guardar"));
        EXPECT_TRUE(labels.contains(QStringLiteral("&Nome do ficheiro:")))
            << labels.join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(labels.join(QLatin1Char(' ')).contains(QStringLiteral("rquivo")));
    } else if (language.index != kLanguageEnglish) {
        QTranslator catalogue;
        ASSERT_TRUE(catalogue.load(QStringLiteral("qtbase_") + QLatin1String(language.qtLanguage),
                                   QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
        EXPECT_EQ(save, catalogue.translate("QFileDialog", "&Save"));
    }
}

KESTRONE_FOR_EACH_LANGUAGE(EachLanguage);

}  // namespace
