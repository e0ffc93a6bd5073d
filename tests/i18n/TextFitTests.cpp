// No visible text is cut off, in any language: the main window with its bars, tree, list
// headers, status bar and menus, switched to the language from its menu, and every window of
// FitWindows.h opened over the language's string file.
//
// With KESTRONE_I18N_SHOTS set to a folder, each window checked is also saved there as
// <LANGUAGE>-<window>.png (the main window's menus as <LANGUAGE>-menu-<key>.png), for a person
// to look at.
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <gtest/gtest.h>

#include "FitWindows.h"
#include "LanguageShellTest.h"
#include "TextFit.h"
#include "TraceCapture.h"
#include "WindowDriving.h"
#include "app/InterfaceFont.h"
#include "app/MainFrame.h"
#include "toolkit/ControlIds.h"

using namespace kestrone;
using namespace kestrone::testing;

namespace {

void SaveShot(QWidget& window, const char* language, const QString& name)
{
    const QString folder = qEnvironmentVariable("KESTRONE_I18N_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    const QString file = QStringLiteral("%1/%2-%3.png").arg(folder, QLatin1String(language), name);
    EXPECT_TRUE(window.grab().save(file)) << file.toStdString();
}

void ExpectEveryTextFits(QWidget& window, const char* language, const QString& name)
{
    SaveShot(window, language, name);
    const QStringList cut = FindCutOffTexts(&window);
    EXPECT_TRUE(cut.isEmpty()) << language << " " << name.toStdString() << ":\n  "
                               << cut.join(QStringLiteral("\n  ")).toStdString();
}

class TextFit : public LanguageShellTest {};

TEST_P(TextFit, MainWindow)
{
    const LanguageInfo& language = GetParam();
    ASSERT_TRUE(StartIn(language));
    QApplication::processEvents();  // the new menu bar is laid out
    ExpectEveryTextFits(Frame(), language.folder, QStringLiteral("IDR_MAINFRAME"));

    // The menus as they open.
    for (QAction* title : Frame().menuBar()->actions()) {
        QMenu* menu = title->menu();
        menu->popup(Frame().mapToGlobal(QPoint(0, 0)));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        ExpectEveryTextFits(*menu, language.folder, QStringLiteral("menu-%1").arg(ControlId(title)));
        menu->close();
    }
}

TEST_P(TextFit, Dialogs)
{
    const LanguageInfo& language = GetParam();
    const CStringTable table = LoadLanguage(m_program.ResourcesPath(), language.folder);
    UseInterfaceFont(language.index);  // as the main window does when it shows the language
    testsupport::TraceCapture trace;   // the settings sheet's reads of a device that is not there
    for (const FitWindow& fit : WindowsToFit()) {
        SCOPED_TRACE(fit.name);
        std::unique_ptr<QWidget> window = fit.open(table);
        QApplication::processEvents();  // the layouts that the texts invalidated
        ASSERT_TRUE(window->isVisible());
        ExpectEveryTextFits(*window, language.folder, QLatin1String(fit.name));
    }
}

KESTRONE_FOR_EACH_LANGUAGE(TextFit);

}  // namespace
