// Every page of a four-page sheet fits the main window's 640 x 480 in the languages with the
// longest texts: the sheet stays within that size and no page needs to scroll.
#include <QScrollArea>

#include <gtest/gtest.h>

#include "SheetFixture.h"
#include "editor/PropertyPage.h"

using namespace sheettest;

namespace {

using SheetFit = SheetFixture;

}  // namespace

// Opens the sheet once per language with a string table loaded for that round, then compares the
// content size of each page with the room it gets. A table that fails to load or a sheet that is
// not shown ends the test at that language, while a page that is too large is recorded and the
// remaining pages are still measured.
TEST_F(SheetFit, EveryPageFitsInEveryLanguage)
{
    auto d = testsupport::Device(0);
    d.wireless = true;
    // W is among the widest letters of a proportional font, so these long values would widen a
    // page whose size followed its texts.
    d.settings.location = std::string(255, 'W');
    d.settings.admin = std::string(255, 'W');
    d.settings.link.ssid = std::string(32, 'W');
    StartDevices({d});
    for (const char* language : {"EN", "DE", "RU", "FR", "ES", "IT", "NL", "PT"}) {
        CStringTable table;
        ASSERT_EQ(table.Load(QStringLiteral(KESTRONE_SOURCE_RESOURCES "/%1/String.ini").arg(QLatin1String(language))),
                  CStringTable::kLoaded);
        Select(NetworkRecord(d), PATH_WIRELESS_LAN);
        ASSERT_TRUE(OpenSheet(
            [&](CNetConfigSheet& sheet) {
                EXPECT_LE(sheet.width(), CNetConfigSheet::kMaxWidth) << language;
                EXPECT_LE(sheet.height(), CNetConfigSheet::kMaxHeight) << language;
                for (int i = 0; i < sheet.GetPageCount(); ++i) {
                    sheet.SetActivePage(i);
                    CPropertyPage* page = sheet.GetPage(i);
                    // Measured once the page is active, as Qt may put off the layout of a widget
                    // until it is shown.
                    const QSize room = page->findChild<QScrollArea*>()->viewport()->size();
                    const QSize wanted = page->ContentSizeHint();
                    EXPECT_LE(wanted.width(), room.width()) << language << " page " << i;
                    EXPECT_LE(wanted.height(), room.height()) << language << " page " << i;
                }
            },
            &table))
            << language;
    }
}
