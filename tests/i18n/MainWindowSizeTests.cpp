// The main window opened in each language (the language kept in the settings file, as on a
// later start) shows every text of that language whole, without a tip or a scroll bar: the
// path tree's items, the list's headers at the columns' shares, the idle prompt and the
// status panes; at least 640 x 480 and within the screen (1024 x 768 here).
//
// With KESTRONE_I18N_SHOTS set to a folder, each window is saved there as
// <LANGUAGE>-opened.png for a person to look at.
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "LanguageShellTest.h"
#include "app/LeftView.h"
#include "app/MainFrame.h"
#include "app/NetConfigView.h"
#include "toolkit/UserSettings.h"

using namespace kestrone;
using namespace kestrone::testing;

namespace {

class MainWindowSize : public LanguageShellTest {};

TEST_P(MainWindowSize, OpensShowingEveryTextOfItsLanguage)
{
    const LanguageInfo& language = GetParam();
    std::filesystem::create_directories(std::filesystem::path(m_program.SettingsFile()).parent_path());
    std::ofstream(m_program.SettingsFile()) << "[View]\nLang=" << CUserSettings::LanguageCode(language.index) << "\n";
    ASSERT_TRUE(Start());
    ASSERT_EQ(Frame().LanguageIndex(), language.index);
    QApplication::processEvents();
    if (const QString shots = qEnvironmentVariable("KESTRONE_I18N_SHOTS"); !shots.isEmpty()) {
        QDir().mkpath(shots);
        Frame().grab().save(QStringLiteral("%1/%2-opened.png").arg(shots, QLatin1String(language.folder)));
    }

    for (int pane = 0; pane < CMainFrame::kStatusPaneCount; ++pane) {
        const QLabel* label = Frame().StatusPane(pane);
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
            << "status pane " << pane << " cuts \"" << label->text().toStdString() << "\"";
    }

    CLeftView* tree = Frame().LeftView();
    EXPECT_EQ(tree->horizontalScrollBar()->maximum(), 0) << "the path tree needs no scroll bar";

    const QHeaderView* header = Frame().ListView()->header();
    for (int column = 0; column < CNetConfigView::kColumnCount; ++column)
        EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column))
            << "the header of column " << column
            << " is cut: " << Frame().ListView()->headerItem()->text(column).toStdString();
    EXPECT_LE(header->length(), Frame().ListView()->viewport()->width()) << "every column on screen";

    const QSize screen = Frame().screen()->availableGeometry().size();
    EXPECT_GE(Frame().width(), 640);
    EXPECT_GE(Frame().height(), 480);
    EXPECT_LE(Frame().width(), screen.width());
    EXPECT_LE(Frame().height(), screen.height());
}

KESTRONE_FOR_EACH_LANGUAGE(MainWindowSize);

}  // namespace
