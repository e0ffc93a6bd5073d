// The sheet's OK through the program's transmit step: the transmit dialog asks the password
// and writes the change to the simulated device, and the list is refreshed afterwards.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "InstantClock.h"
#include "editor/PasswordDialogs.h"
#include "editor/PrinterProp.h"
#include "SheetFixture.h"
#include "toolkit/StringFormat.h"
#include "editor/TransmitDialogStep.h"
#include "transmit/TransmitResult.h"

using namespace sheettest;

namespace {

using SheetTransmit = SheetFixture;

const char* const kPassword = "Pw-sheet-2210";

}  // namespace

TEST_F(SheetTransmit, ALocationChangeIsWrittenThroughTheTransmitDialog)
{
    testsupport::InstantClock clock;  // the library's wait after a write passes at once
    auto d = testsupport::Device(0);
    d.name = "dev";
    d.settings.location = "Till 1";
    d.settings.password = kPassword;
    StartDevices({d});
    Select(NetworkRecord(d), PATH_WIRED_LAN);

    // The password prompt the transmit dialog opens is answered as a user would.
    bool prompted = false;
    QTimer prompt;
    prompt.setInterval(5);
    QObject::connect(&prompt, &QTimer::timeout, [&] {
        auto* password = qobject_cast<CPassword*>(QApplication::activeModalWidget());
        if (!password || !password->isVisible() || prompted)
            return;
        prompted = true;
        auto* edit = kestrone::FindControlAs<QLineEdit>(password, CPassword::IDC_PASSWORD);
        ASSERT_NE(edit, nullptr);
        QTest::keyClicks(edit, kPassword);
        QTest::mouseClick(kestrone::FindControlAs<QPushButton>(password, 1), Qt::LeftButton);
    });
    prompt.start();

    editor::SETTINGS_SHEET_CONTEXT context;
    context.table = &English();
    context.store = &g_printerList;
    context.comSettings = &com;
    context.refreshList = [this](int path) { refreshed.push_back(path); };
    context.transmit = editor::TransmitDialogStep(&English(), g_printerList);
    boxes.Expect(kestrone::FormatEntry(EnglishText(CNetConfigSheet::kMsgConfirmTransmit), {10}), MessageIcon::Question,
                 MessageButtons::YesNo, MessageAnswer::Yes);
    boxes.Expect(EnglishText(TransmitMessageFor(0).nMessageId), MessageIcon::Information);

    bool shown = false;
    QTimer sheetPoll;
    sheetPoll.setInterval(5);
    QObject::connect(&sheetPoll, &QTimer::timeout, [&] {
        auto* sheet = qobject_cast<CNetConfigSheet*>(QApplication::activeModalWidget());
        if (shown || !sheet || !sheet->m_bInitialized)
            return;
        shown = true;
        sheetPoll.stop();
        Retype(kestrone::FindControl(sheet->PrinterPage(), 1073), "Till 7");
        ClickButton(sheet->OkButton());
    });
    sheetPoll.start();
    bool ended = false;
    context.finished = [&ended] { ended = true; };
    editor::OpenSettingsSheet(context, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, kOpeningWaitMs)) << "the opening ended";

    EXPECT_TRUE(shown);
    EXPECT_TRUE(prompted);
    EXPECT_EQ(server().device(d.name).State().settings.location, "Till 7");
    EXPECT_EQ(refreshed, std::vector<int>{PATH_WIRED_LAN});
}
