// The sheet's OK through the program's transmit step: the transmit dialog asks the password
// and writes the change to the simulated device, on the network or behind a pseudo-terminal
// that a COM name link leads to, and the list is refreshed afterwards.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "DeviceSim/SimPtyServer.h"
#include "FixtureTree.h"
#include "InstantClock.h"
#include "PortsLayerAtTree.h"
#include "SheetFixture.h"
#include "editor/PasswordDialogs.h"
#include "editor/PrinterProp.h"
#include "editor/TransmitDialogStep.h"
#include "toolkit/StringFormat.h"
#include "transmit/TransmitResult.h"

using namespace sheettest;

namespace {

using SheetTransmit = SheetFixture;

const char* const kPassword = "Pw-sheet-2210";

}  // namespace

TEST_F(SheetTransmit, ALocationChangeIsWrittenThroughTheTransmitDialog)
{
    for (const int path : {PATH_WIRED_LAN, PATH_SERIAL}) {
        testsupport::InstantClock clock;  // the library's wait after a write passes at once
        auto d = testsupport::Device(0);
        d.name = "dev";
        d.settings.location = "Till 1";
        d.settings.password = kPassword;
        // The serial device is known by its COM name only, which the window's table resolves.
        testsupport::FixtureTree tree;
        const testsupport::PortsLayerAtTree portsLayer(tree);
        std::unique_ptr<sim::SimPtyServer> pty;
        sim::SimDevice* device = nullptr;
        if (path == PATH_SERIAL) {
            pty = std::make_unique<sim::SimPtyServer>(std::make_unique<sim::SimDevice>(d), tree.path() + "/pty");
            std::string error;
            ASSERT_TRUE(pty->Start(error)) << error;
            tree.Link("dosdevices/com3", pty->linkPath());
            STPRINTER_INFO r = NetworkRecord(d);
            r.NicInfo.dwIPAddress = 0xFFFFFFFF;
            r.wFlags = 0;
            r.strPortName = QStringLiteral("COM3");
            Select(r, PATH_SERIAL);
            device = &pty->device();
        } else {
            StartDevices({d});
            Select(NetworkRecord(d), PATH_WIRED_LAN);
            device = &server().device(d.name);
        }

        // The password prompt the transmit dialog opens is answered as a user would.
        bool prompted = false;
        QTimer prompt;
        prompt.setInterval(5);
        QObject::connect(&prompt, &QTimer::timeout, [&] {
            auto* password = qobject_cast<CPassword*>(QApplication::activeModalWidget());
            if (!password || !password->isVisible())
                return;
            if (prompted) {  // a failed write asks again: given up
                password->reject();
                return;
            }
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
        context.refreshList = [this](int shown) { refreshed.push_back(shown); };
        context.transmit = editor::TransmitDialogStep(&English(), g_printerList);
        boxes.Expect(kestrone::FormatEntry(EnglishText(CNetConfigSheet::kMsgConfirmTransmit), {10}),
                     MessageIcon::Question, MessageButtons::YesNo, MessageAnswer::Yes);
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
            if (sheet->isVisible())  // the write failed and the sheet kept its entries
                sheet->done(QDialog::Rejected);
        });
        sheetPoll.start();
        bool ended = false;
        context.finished = [&ended] { ended = true; };
        refreshed.clear();
        editor::OpenSettingsSheet(context, 0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, kOpeningWaitMs)) << path << ": the opening ended";

        EXPECT_TRUE(shown) << path;
        EXPECT_TRUE(prompted) << path;
        EXPECT_EQ(device->State().settings.location, "Till 7") << path;
        EXPECT_EQ(refreshed, std::vector<int>{path});
        if (pty)
            pty->Stop();
    }
}
