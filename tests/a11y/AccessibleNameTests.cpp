// Names a screen reader reads where a control shows no text of its own, in the shown language.
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "WindowDriving.h"
#include "app/MyToolBar.h"
#include "toolkit/StringTable.h"

using namespace kestrone::testing;

// In a window too narrow for the three commands, Qt adds a button with an arrow for the rest.
TEST(AccessibleNames, TheToolBarsButtonForCommandsThatDoNotFitIsNamed)
{
    for (const char* language : {"EN", "RU"}) {
        const CStringTable table = LoadLanguage(KESTRONE_RESOURCES_DIR, language);
        CMyToolBar bar;
        ASSERT_TRUE(bar.Create(&table));
        bar.resize(120, bar.height());
        bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
        auto* more = bar.findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        ASSERT_NE(more, nullptr) << language;
        EXPECT_TRUE(more->isVisible()) << language << ": the commands do not fit";
        EXPECT_EQ(more->accessibleName(), table.GetString(10106)) << language;
        EXPECT_FALSE(more->accessibleName().isEmpty()) << language;
    }
}
