// What the settings sheet tests share: simulated devices on the test's own loopback
// addresses, the store holding the one device whose sheet opens, the English string file,
// the message boxes a test expects, and the sheet opened modally as the view opens it, with
// a test body that drives it once it is shown.
#pragma once

#include <QString>

#include <functional>
#include <vector>

#include <QPushButton>

#include "ExpectedMessageBoxes.h"
#include "SimFixture.h"
#include "TraceCapture.h"
#include "editor/NetConfigSheet.h"
#include "editor/OpenSettingsSheet.h"
#include "editor/TransmitRequest.h"
#include "model/PrinterInfo.h"
#include "model/PrinterList.h"
#include "toolkit/ControlIds.h"
#include "toolkit/StringTable.h"

class CIPAddressCtrlEx;

namespace sheettest {

using kestrone::MessageAnswer;
using kestrone::MessageButtons;
using kestrone::MessageIcon;

// Function codes of the requests the tests look for in the simulator's log.
constexpr uint32_t kNicInfo = 0x00000000;
constexpr uint32_t kLocation = 0x00000003;
constexpr uint32_t kAdmin = 0x00000004;
constexpr uint32_t kTcpIp = 0x00000010;
constexpr uint32_t kWifiStatus = 0x00000061;
constexpr uint32_t kBoardStatus = 0x03000001;

// The library's wait for a reply in the sheet tests. A device that answers does so in
// milliseconds, so even a busy machine never waits it out; a read that is meant to fail
// (a silent device, a reply the library drops) costs it once.
constexpr int kAnswerWaitSeconds = 5;

// The longest a test waits for an opening of the sheet to end (its reads, the sheet driven and
// closed); reads that fail on purpose wait out the library's answer wait a few times.
constexpr int kOpeningWaitMs = 60000;

// An address of a settings record (network order) from its dotted octets.
uint32_t Net(uint8_t a, uint8_t b, uint8_t c, uint8_t d);

// The English "String Table" and page sections.
const CStringTable& English();
QString EnglishText(int id);

class SheetFixture : public testsupport::SimFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // A record as the network search makes it: reachable, an interface board, found through
    // `foundVia` (network order). Tests reach devices by MAC through their own address, never
    // through a real broadcast.
    static STPRINTER_INFO NetworkRecord(const sim::DeviceConfig& config, uint32_t foundVia);
    static STPRINTER_INFO NetworkRecord(const sim::DeviceConfig& config);
    // Gives the test's network namespace a default route through its loopback, so that a
    // limited broadcast (255.255.255.255) reaches a simulated device listening on any
    // address. Only in the namespace of the test's own: nothing of it reaches a network.
    static void RouteBroadcastsThroughLoopback();
    // Puts `record` into the store as the only device of `pathType`, shown by the list.
    static void Select(const STPRINTER_INFO& record, int pathType);

    // Opens the sheet of the store's device 0. `drive` runs once the sheet is shown, active
    // and initialised; a sheet it leaves open is closed without questions afterwards and
    // `m_bLeftOpen` says so. False when no sheet was shown, and without opening one when the
    // test has already failed fatally (its devices did not start). `table` replaces the
    // English one.
    bool OpenSheet(const std::function<void(CNetConfigSheet&)>& drive, const CStringTable* table = nullptr);

    // Clicks a button of the sheet or a page.
    static void ClickButton(QWidget* button);
    // Clears an edit and types `text` into it with key events (any character, as an input
    // method gives it).
    static void Retype(QWidget* edit, const QString& text);

    testsupport::TraceCapture trace;  // keeps the library's trace out of the output
    // Types a dotted address into an address control with key events, over what it held; an
    // empty octet ("10.1..") empties its field.
    static void TypeAddress(CIPAddressCtrlEx* control, const QString& dotted);

    kestrone::testing::ExpectedMessageBoxes boxes;
    std::vector<TRANSMIT_REQUEST> handedOver;  // what the sheet gave the transmit step
    bool transmitSucceeds = true;
    std::vector<int> refreshed;  // paths RefreshList was called with
    bool m_bLeftOpen = false;
    COM_SETTINGS com{3, 5, 0, 0};  // 115200 baud, no parity, no flow control

private:
    int m_savedWait = 0, m_savedRetry = 0;
};

}  // namespace sheettest
