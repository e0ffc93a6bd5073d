// The printer and print-server pages in a sheet of their own: identity rows, versions, the
// wireless status block and its quality picture, the refresh and reset buttons, and the
// texts they refuse.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "DialogTestSupport.h"
#include "SheetFixture.h"
#include "editor/DeviceReads.h"
#include "editor/PrinterProp.h"
#include "editor/PrinterServerProp.h"
#include "toolkit/BusyInputBlock.h"
#include "toolkit/StringFormat.h"

using namespace sheettest;

namespace {

// Puts the printer and print-server pages in a sheet backed by simulated devices and checks what
// they show and refuse. Open fills the sheet's values, reads the wireless status unless the path
// is the wired LAN, swaps the transmit step for a recorder, and shows the sheet with the
// print-server page in front. A test therefore starts its devices first, then calls Open, then
// looks up controls by id. Each Open replaces the sheet together with the printer and server
// pointers, so controls fetched before it must not be used afterwards.
class StatusPages : public SheetFixture {
protected:
    // A sheet with the printer and print-server pages for `record` on `path`, reached at
    // `config`'s address, shown and active.
    void Open(const STPRINTER_INFO& record, int path, uint16_t flags = 0, STPRINTER_INFO* modelNameTarget = nullptr)
    {
        sheet = std::make_unique<CNetConfigSheet>(&English());
        SheetValues& values = sheet->Values();
        values.record = record;
        values.nPathType = path;
        values.dwAddress = record.NicInfo.dwIPAddress;
        values.wDeviceFlags = flags;
        sheet->SetModelNameTarget(modelNameTarget);
        // The status as the opener reads it before the sheet shows.
        const editor::DEVICE_WAY way{path, values.dwAddress, nullptr, {}, nullptr, {}, {}};
        // The wired path skips the read and so sends the device nothing, which
        // IdentityVersionsAndTheWiredPath checks through Requests.
        if (path != PATH_WIRED_LAN)
            values.nWiFiStatusResult = editor::CDeviceReads(way).FetchWiFiStatus(values.wifiStatus);
        // The lambda looks at transmitSucceeds when it is called, so a test can switch the outcome
        // between two clicks on the same sheet.
        sheet->m_transmit = [this](QWidget*, const TRANSMIT_REQUEST& r) {
            handedOver.push_back(r);
            return transmitSucceeds;
        };
        printer = new CPrinterProp;
        server = new CPrinterServerProp(editor::WiFiStatusReadBy(way));
        sheet->AddPage(printer);
        sheet->AddPage(server);
        testsupport::ShowActive(*sheet);
        // Page 1 is the print-server page. Qt reports widgets on a page behind it as not visible,
        // so a test that asks whether a printer control is visible has to bring page 0 to the
        // front first.
        sheet->SetActivePage(1);
    }
    QString Text(int id) const { return testsupport::Control<QLabel>(server, id)->text(); }
    bool Shown(int id) const { return testsupport::Control<QWidget>(server, id)->isVisible(); }

    std::unique_ptr<CNetConfigSheet> sheet;
    CPrinterProp* printer = nullptr;
    CPrinterServerProp* server = nullptr;
};

// The index goes into the name as well, so devices started together can be told apart, for
// instance by Requests(d.name).
sim::DeviceConfig LinkDevice(int index, uint8_t signal, uint8_t noise)
{
    auto d = testsupport::Device(index);
    d.name = "row" + std::to_string(index);
    d.wireless = true;
    d.settings.link.signal = signal;
    d.settings.link.noise = noise;
    return d;
}

}  // namespace

TEST_F(StatusPages, TheQualityPictureFollowsSignalAndNoise)
{
    struct Row {
        const char* why;
        uint8_t signal, noise;
        uint16_t flags;
        bool silent;  // the status read fails
        int picture;
        int level;  // the entry a screen reader reads for the picture
    };
    // On a plain board at signal 84 the noise decides: 105 - 84 = 21 gives picture 172, while 104
    // - 84 = 20 gives 176. Boards flagged PIF_NAME_MATCH_B have other steps, as signal 88 shows:
    // picture 174 in the plain row, 176 in the flagged one.
    const Row rows[] = {
        {"signal 84, noise 105: a difference of 21", 84, 105, 0, false, 172, 10810},
        {"signal 84, noise 104: a difference of 20", 84, 104, 0, false, 176, 10811},
        {"signal 88", 88, 120, 0, false, 174, 10812},
        {"signal and noise 255", 255, 255, 0, false, 178, 10814},
        {"the status read fails", 80, 120, 0, true, 173, 10813},
        {"signal 92 on a board of the second name", 92, 255, PIF_NAME_MATCH_B, false, 178, 10814},
        {"signal 83 on a board of the second name", 83, 0, PIF_NAME_MATCH_B, false, 172, 10810},
        {"signal 88 on a board of the second name", 88, 0, PIF_NAME_MATCH_B, false, 176, 10811},
        {"signal 91 on a board of the second name", 91, 0, PIF_NAME_MATCH_B, false, 174, 10812},
    };
    std::vector<sim::DeviceConfig> devices;
    for (int i = 0; i < int(std::size(rows)); ++i) {
        auto d = LinkDevice(i, rows[i].signal, rows[i].noise);
        // The fault is limited to the status function, so the row stands for a failed status read
        // and not for a board that answers nothing at all.
        if (rows[i].silent) {
            d.faults.onlyFunction = kWifiStatus;
            d.faults.silent = true;
        }
        devices.push_back(d);
    }
    StartDevices(devices);
    for (int i = 0; i < int(std::size(rows)); ++i) {
        Open(NetworkRecord(devices[i]), PATH_WIRELESS_LAN, rows[i].flags);
        EXPECT_EQ(server->ShownQualityPicture(), rows[i].picture) << rows[i].why;
        const QLabel* picture = testsupport::Control<QLabel>(server, 1126);
        EXPECT_FALSE(picture->pixmap().isNull()) << rows[i].why;
        EXPECT_EQ(picture->accessibleName(), EnglishText(rows[i].level)) << rows[i].why << ": the level as text";
        EXPECT_EQ(picture->accessibleDescription(),
                  English().GetDlgString(QStringLiteral("IDD_PRINTER_SERVER_DLG"), 1118))
            << rows[i].why << ": what it shows";
        if (rows[i].silent) {
            EXPECT_EQ(Text(1106), QString()) << "no link mode after a failed read";
            EXPECT_EQ(Text(1109), EnglishText(10804)) << "the channel counts as 255";
        }
    }
}

TEST_F(StatusPages, TheStatusTexts)
{
    struct Row {
        const char* why;
        uint8_t mode;
        uint8_t channel;
        uint16_t rate;  // units of 500 kbit/s
        std::array<uint8_t, 6> bssid;
        std::string ssid;
        uint8_t physical;
        QString modeText, channelText, rateText, ssidText, bssidText, physicalText;
        bool accessPoint;
    };
    const std::array<uint8_t, 6> ap{0x00, 0x80, 0x92, 0xAB, 0x0C, 0xD1}, none{};
    // Rates count in steps of 500 kbit/s, so 22 is 11 Mbit/s and 108 is 54 Mbit/s. A rate of 7
    // would be 3.5 Mbit/s and gets entry 10805, the text that also stands in for an empty SSID and
    // an all-zero BSSID.
    const Row rows[] = {
        {"infrastructure", 2, 11, 22, ap, "shop", 0x01, EnglishText(10803), "11", EnglishText(10404), "shop",
         "008092AB0CD1", EnglishText(10800), true},
        {"ad hoc with a zero BSSID", 1, 6, 108, none, "", 0x02, EnglishText(10802), "6", EnglishText(10412),
         EnglishText(10805), EnglishText(10805), EnglishText(10806), true},
        {"not connected hides the access point", 0, 255, 7, ap, "x", 0x00, EnglishText(10801), EnglishText(10804),
         EnglishText(10805), "x", "", "", false},
    };
    std::vector<sim::DeviceConfig> devices;
    for (int i = 0; i < int(std::size(rows)); ++i) {
        auto d = LinkDevice(i, 80, 120);
        d.settings.link.mode = rows[i].mode;
        d.settings.link.channel = rows[i].channel;
        d.settings.link.dataRate = rows[i].rate;
        std::copy(rows[i].bssid.begin(), rows[i].bssid.end(), d.settings.link.bssid);
        d.settings.link.ssid = rows[i].ssid;
        d.settings.link.physicalType = rows[i].physical;
        devices.push_back(d);
    }
    StartDevices(devices);
    for (int i = 0; i < int(std::size(rows)); ++i) {
        const Row& row = rows[i];
        Open(NetworkRecord(devices[i]), PATH_WIRELESS_LAN);
        EXPECT_EQ(Text(1106), row.modeText) << row.why;
        EXPECT_EQ(Text(1109), row.channelText) << row.why;
        EXPECT_EQ(Text(1112), row.rateText) << row.why;
        EXPECT_EQ(Text(1120), row.ssidText) << row.why;
        EXPECT_EQ(Text(1123), row.physicalText) << row.why;
        // The third row has a full BSSID and yet hides both controls, so it is the link mode of 0
        // that hides them, not a missing address. Its SSID is still shown.
        EXPECT_EQ(Shown(1113), row.accessPoint) << row.why;
        EXPECT_EQ(Shown(1115), row.accessPoint) << row.why;
        if (row.accessPoint) {
            EXPECT_EQ(Text(1115), row.bssidText) << row.why;
        }
    }
}

// The standard shown fits the rate shown: register set A is a radio of 1 to 11 Mbit/s (its rate
// codes), an 802.11b radio; set B's rate list reaches 54 Mbit/s. The two standard bits follow the
// register sets' bits, bit 0 first.
TEST_F(StatusPages, TheStandardShownFitsTheRateShown)
{
    struct Row {
        const char* why;
        uint8_t physical;
        uint16_t rate;  // units of 500 kbit/s
        const char* standard;
        const char* rateText;
    };
    // With 0x03 both standard bits are set and the lower one wins, giving 802.11b. Its rate of 4
    // is 4 x 500 kbit/s = 2 Mbit/s.
    const Row rows[] = {
        {"a set A radio", 0x01, 22, "IEEE 802.11b", "11 Mbit/s"},
        {"a set B radio at an 802.11g rate", 0x02, 108, "IEEE 802.11b/g", "54 Mbit/s"},
        {"both bits: the first", 0x03, 4, "IEEE 802.11b", "2 Mbit/s"},
    };
    std::vector<sim::DeviceConfig> devices;
    for (int i = 0; i < int(std::size(rows)); ++i) {
        auto d = LinkDevice(i, 80, 120);
        d.settings.link.physicalType = rows[i].physical;
        d.settings.link.dataRate = rows[i].rate;
        devices.push_back(d);
    }
    StartDevices(devices);
    for (int i = 0; i < int(std::size(rows)); ++i) {
        Open(NetworkRecord(devices[i]), PATH_WIRELESS_LAN);
        // Literal words are compared here, while TheStatusTexts looks most of its expectations up
        // in the string table: a wrong table entry could pass there but fails here.
        EXPECT_EQ(Text(1123), QString::fromLatin1(rows[i].standard)) << rows[i].why;
        EXPECT_EQ(Text(1112), QString::fromLatin1(rows[i].rateText)) << rows[i].why;
    }
}

// The simulator's wireless board as it starts with no settings of its own (as the demo, the lab
// and the manual's pictures show it): its status agrees with its settings, a link in the mode
// it is set to (infrastructure) on its register set A radio.
TEST_F(StatusPages, TheSimulatorsPlainWirelessBoardShowsAStatusItsSettingsAgreeWith)
{
    auto d = testsupport::Device(0);
    d.wireless = true;
    StartDevices({d});
    Open(NetworkRecord(d), PATH_WIRELESS_LAN);
    // Settings and status number the modes differently: infrastructure is commMode 1 in the
    // settings but link mode 2 in the status, as the rows of TheStatusTexts have it. The assertion
    // ends the test if the simulator's default is another mode, since the expectations below rest
    // on it.
    ASSERT_EQ(d.settings.wireless.commMode, 1) << "set to infrastructure";
    EXPECT_EQ(Text(1106), EnglishText(10803)) << "the link is an infrastructure link";
    EXPECT_EQ(Text(1123), QStringLiteral("IEEE 802.11b"));
    EXPECT_TRUE(Shown(1115)) << "with the access point it is linked to";
}

TEST_F(StatusPages, IdentityVersionsAndTheWiredPath)
{
    auto d = testsupport::Device(0);
    // The high byte goes before the point and the low byte follows as two lower-case hex digits:
    // 0x0301 reads 3.01 and 0x020A reads 2.0a.
    d.hardwareVersion = 0x0301;
    d.softwareVersion = 0x020A;
    const uint8_t mac[6] = {0x00, 0x80, 0x92, 0x0A, 0xBC, 0x01};
    std::copy(mac, mac + 6, d.mac);
    StartDevices({d});
    auto record = NetworkRecord(d);
    // Bytes 1 to 3 turn up in labels 1036, 1037 and 1038 of the printer page: 0xFF as text entry
    // 10301, 7 and 0 as plain numbers.
    const uint8_t status[4] = {0x00, 0xFF, 7, 0};
    std::memcpy(record.IfbStatus.abStatus, status, 4);
    Open(record, PATH_WIRED_LAN, PIF_NAME_MATCH_A);
    EXPECT_EQ(Text(1039), QStringLiteral("0080920ABC01"));
    EXPECT_EQ(Text(1040), QStringLiteral("3.01"));
    EXPECT_EQ(Text(1041), QStringLiteral("2.0a"));
    EXPECT_FALSE(testsupport::Control<QLineEdit>(server, 1074)->isEnabled()) << "the first board name";
    EXPECT_FALSE(Shown(1103)) << "the wired LAN shows no status block";
    EXPECT_FALSE(Shown(1126));
    EXPECT_FALSE(Shown(1116));
    EXPECT_TRUE(Requests(d.name).empty()) << "and asks for no status";

    sheet->SetActivePage(0);
    EXPECT_EQ(testsupport::Control<QLabel>(printer, 1036)->text(), EnglishText(10301)) << "a status byte of 255";
    EXPECT_EQ(testsupport::Control<QLabel>(printer, 1037)->text(), QStringLiteral("7"));
    EXPECT_EQ(testsupport::Control<QLabel>(printer, 1038)->text(), QStringLiteral("0"));
    EXPECT_TRUE(testsupport::Control<QLabel>(printer, 1111)->isVisible());

    // Label 1111 was visible on the sheet before; with this info kind the new sheet hides it and
    // the five others.
    record.nInfoKind = INFO_KIND_MODEL;
    Open(record, PATH_WIRED_LAN);
    sheet->SetActivePage(0);
    for (const int id : {1111, 1036, 1113, 1037, 1114, 1038})
        EXPECT_FALSE(testsupport::Control<QWidget>(printer, id)->isVisible()) << "printer information: " << id;
}

// The refresh reads on a worker: the click returns while the device is read, the sheet is busy
// (busy cursor, no input) with its buttons disabled and keeps handling timers, and the status
// shows once the read has ended, with everything enabled again.
TEST_F(StatusPages, RefreshDisablesTheButtonsWhileItReadsWithTheWindowPaintingBusy)
{
    auto d = LinkDevice(0, 80, 120);
    // A status reply that takes a while, so the looks below fall inside the read.
    d.faults.onlyFunction = kWifiStatus;
    d.faults.delayMs = 300;
    StartDevices({d});
    Open(NetworkRecord(d), PATH_WIRELESS_LAN);
    // Taken after Open, whose own status read is already in the count, so the expected before + 1
    // stands for the refresh alone.
    const size_t before = Requests(d.name).size();
    const QString shownMode = Text(1106);
    // The refresh reads the same status again. Without blanking the label, shownMode would still
    // be there even if the refresh had updated nothing.
    testsupport::Control<QLabel>(server, 1106)->setText(QString());
    QWidget* const buttons[] = {sheet->OkButton(), sheet->CancelButton(), server->ResetButton(),
                                server->RefreshButton()};
    ClickButton(server->RefreshButton());

    EXPECT_TRUE(server->IsReadingStatus()) << "the click returns while the device is read";
    for (QWidget* b : buttons)
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_TRUE(CBusyInputBlock::Holds(sheet.get())) << "the sheet takes no input meanwhile";
    EXPECT_EQ(sheet->cursor().shape(), Qt::BusyCursor);
    bool timerDuringRead = false;
    // A zero timer fires once the event loop runs, which happens in the wait below. It notes
    // whether the read was still going on then; a read that blocked the window's thread would
    // leave the flag false.
    QTimer::singleShot(0, [&] { timerDuringRead = server->IsReadingStatus(); });
    EXPECT_TRUE(QTest::qWaitFor([&] { return !server->IsReadingStatus(); }, kOpeningWaitMs));
    EXPECT_TRUE(timerDuringRead) << "the window handled a timer while the device was read";

    EXPECT_EQ(Requests(d.name).size(), before + 1);
    EXPECT_EQ(Text(1106), shownMode) << "the status read is shown";
    EXPECT_FALSE(CBusyInputBlock::Holds(sheet.get()));
    EXPECT_NE(sheet->cursor().shape(), Qt::BusyCursor);
    for (QWidget* b : buttons)
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    // Qt takes the focus from a widget that gets disabled, so finding it on the button means it
    // was given back after the read.
    EXPECT_EQ(QApplication::focusWidget(), server->RefreshButton());
}

// Four clicks walk through the outcomes: the warning cancelled, the warning accepted but the
// question declined, both accepted with a failing transmit, and both accepted with a working one.
TEST_F(StatusPages, ResetAsksTwiceBeforeItHandsOverTheFactoryDefault)
{
    auto d = LinkDevice(0, 80, 120);
    StartDevices({d});
    const QString warning = EnglishText(20005);
    const QString confirm = kestrone::FormatEntry(EnglishText(20014), {50});
    Open(NetworkRecord(d), PATH_WIRELESS_LAN);

    // The answers are queued before the click, because the boxes come up and are answered within
    // it.
    boxes.Expect(warning, MessageIcon::Exclamation, MessageButtons::OkCancel, MessageAnswer::Cancel);
    ClickButton(server->ResetButton());
    boxes.Expect(warning, MessageIcon::Exclamation, MessageButtons::OkCancel, MessageAnswer::Ok);
    boxes.Expect(confirm, MessageIcon::Question, MessageButtons::YesNo, MessageAnswer::No);
    ClickButton(server->ResetButton());
    EXPECT_TRUE(handedOver.empty());

    transmitSucceeds = false;
    boxes.Expect(warning, MessageIcon::Exclamation, MessageButtons::OkCancel, MessageAnswer::Ok);
    boxes.Expect(confirm, MessageIcon::Question, MessageButtons::YesNo, MessageAnswer::Yes);
    ClickButton(server->ResetButton());
    // The failed attempt is recorded too, hence one entry now and index 1 for the successful
    // attempt below.
    ASSERT_EQ(handedOver.size(), 1u);
    EXPECT_TRUE(sheet->isVisible()) << "a failed reset keeps the sheet";

    transmitSucceeds = true;
    boxes.Expect(warning, MessageIcon::Exclamation, MessageButtons::OkCancel, MessageAnswer::Ok);
    boxes.Expect(confirm, MessageIcon::Question, MessageButtons::YesNo, MessageAnswer::Yes);
    ClickButton(server->ResetButton());
    ASSERT_EQ(handedOver.size(), 2u);
    // Equality, not a bit test: the factory default is handed over with no other change.
    EXPECT_EQ(handedOver[1].nChangeMask, CHG_FACTORY_DEFAULT);
    EXPECT_EQ(handedOver[1].dwAddress, testsupport::ToNetwork(d.address));
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(sheet->result(), QDialog::Accepted);
    EXPECT_EQ(sheet->m_bTransmitted, 1);
}

TEST_F(StatusPages, TextsAtOrAbove0x80AreRefused)
{
    auto d = testsupport::Device(0);
    StartDevices({d});
    auto record = NetworkRecord(d);
    // The flag marks the board as one without the extended block, and Open gets the record as the
    // target for the model name. The assertion below makes sure the sheet kept that target before
    // a row types into the model name, edit 1035.
    record.wFlags |= PIF_NO_EXT_INFO;
    Open(record, PATH_WIRED_LAN, 0, &record);
    ASSERT_NE(sheet->Values().pModelNameTarget, nullptr) << "a reachable board without the extended block";
    struct Row {
        const char* why;
        CPropertyPage* page;
        int edit;
        QString text;
        bool refused;
    };
    const Row rows[] = {
        {"a location in plain letters", printer, 1073, "Till 4", false},
        {"a location with an umlaut", printer, 1073, QStringLiteral("K\u00fcche"), true},
        {"a location with a no-break space (0xA0)", printer, 1073, QStringLiteral("x\u00a0y"), true},
        {"a location with the last character below 0x80", printer, 1073, "x~y", false},
        {"a model name with a euro sign", printer, 1035, QStringLiteral("QX-200 \u20ac"), true},
        {"an administrator in Cyrillic", server, 1074, QStringLiteral("\u0418\u0432\u0430\u043d"), true},
        {"an administrator in plain letters", server, 1074, "Ivan", false},
    };
    for (const Row& row : rows) {
        auto* edit = testsupport::Control<QLineEdit>(row.page, row.edit);
        sheet->SetActivePage(row.page == printer ? 0 : 1);
        Retype(edit, row.text);
        if (row.refused)
            boxes.Expect(EnglishText(20009), MessageIcon::Exclamation);
        EXPECT_EQ(row.page->ValidateInput(), !row.refused) << row.why;
        EXPECT_TRUE(boxes.AllShown()) << row.why;
        // A refused edit gets the focus with its whole text selected, so the next keystroke
        // replaces the entry.
        if (row.refused) {
            EXPECT_EQ(QApplication::focusWidget(), edit) << row.why;
            EXPECT_EQ(edit->selectedText(), edit->text()) << row.why;
        }
        // Plain text goes back in, so that a refused entry cannot decide the check of a later row
        // that types into another edit of the same page.
        edit->setText(QStringLiteral("ok"));
    }
}
