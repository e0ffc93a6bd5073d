/*
 * Opens the settings sheet on a simulated device and lets a test drive it with mouse and key
 * events. A test puts one record into the global printer list with Select, then OpenSheet opens
 * entry 0 of that list and runs the test's callback from a timer while the sheet is modal. What
 * the sheet hands over or asks to refresh is collected in members that the test reads afterwards.
 * SetUp and TearDown empty the list and swap the library's wait and retry settings, so one test
 * leaves neither to the next.
 */
#include "SheetFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <net/if.h>
#include <net/route.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "EmptyNetworkNamespace.h"
#include "app/Pictures.h"
#include "model/PrinterList.h"
#include "protocol/NCFLib.h"
#include "toolkit/IPAddressCtrlEx.h"

namespace sheettest {
namespace {

// A bound for the window system that a busy machine does not reach; an active window ends
// the wait at once.
constexpr int kWindowWaitMs = 60000;

}  // namespace

const CStringTable& English()
{
    // Loaded on the first call and kept until the program ends, so a context may hold its address.
    // A failed load is reported in whichever test calls first.
    static const CStringTable table = [] {
        CStringTable t;
        EXPECT_EQ(t.Load(QStringLiteral(KESTRONE_SOURCE_RESOURCES "/EN/String.ini")), CStringTable::kLoaded);
        return t;
    }();
    return table;
}

QString EnglishText(int id) { return English().GetString(id); }

uint32_t Net(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    const uint8_t bytes[4] = {a, b, c, d};
    uint32_t out;
    std::memcpy(&out, bytes, 4);
    return out;
}

void SheetFixture::SetUp()
{
    ASSERT_TRUE(kestrone::testing::InEmptyNetworkNamespace()) << "the window tests' main gives each a namespace";
    kestrone::InitPictures();
    g_printerList.RemoveAll(15);
    // Read before they are overwritten below, so that TearDown can put the same values back.
    m_savedWait = NCFGetMaxTimeout();
    m_savedRetry = NCFGetMaxRetry();
    NCFSetMaxTimeout(kAnswerWaitSeconds);
    NCFSetMaxRetry(1);
}

void SheetFixture::TearDown()
{
    NCFSetMaxTimeout(m_savedWait);
    NCFSetMaxRetry(m_savedRetry);
    SimFixture::TearDown();
    g_printerList.RemoveAll(15);
    EXPECT_TRUE(boxes.AllShown()) << "a message box the test expected was not shown";
}

void SheetFixture::RouteBroadcastsThroughLoopback()
{
    ASSERT_TRUE(kestrone::testing::InEmptyNetworkNamespace());
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    rtentry route{};
    reinterpret_cast<sockaddr_in*>(&route.rt_dst)->sin_family = AF_INET;
    reinterpret_cast<sockaddr_in*>(&route.rt_genmask)->sin_family = AF_INET;
    route.rt_flags = RTF_UP;
    char device[] = "lo";
    route.rt_dev = device;
    const int result = ::ioctl(fd, SIOCADDRT, &route);
    // A second call in the same namespace finds the route already there, which is as good as
    // adding it. errno is read before close, which could change it.
    EXPECT_TRUE(result == 0 || errno == EEXIST) << std::strerror(errno);
    ::close(fd);
}

STPRINTER_INFO SheetFixture::NetworkRecord(const sim::DeviceConfig& config, uint32_t foundVia)
{
    STPRINTER_INFO r;
    std::memcpy(r.NicInfo.abMACAddress, config.mac, 6);
    r.NicInfo.dwIPAddress = testsupport::ToNetwork(config.address);
    r.NicInfo.dwReserved = foundVia;
    std::strncpy(r.NicInfo.szModelName, config.model.c_str(), sizeof r.NicInfo.szModelName - 1);
    r.NicInfo.wHardwareVersion = config.hardwareVersion;
    r.NicInfo.wSoftwareVersion = config.softwareVersion;
    r.NicInfo.bWireless = config.wireless ? 1 : 0;
    r.nInfoKind = INFO_KIND_IFB;
    std::strncpy(r.IfbStatus.szPrinterModel, config.settings.board.printerModel.c_str(),
                 sizeof r.IfbStatus.szPrinterModel - 1);
    std::memcpy(r.IfbStatus.abStatus, config.settings.board.status, 4);
    r.wFlags = PIF_REACHABLE;
    return r;
}

STPRINTER_INFO SheetFixture::NetworkRecord(const sim::DeviceConfig& config)
{
    return NetworkRecord(config, testsupport::ToNetwork(config.address));
}

void SheetFixture::Select(const STPRINTER_INFO& record, int pathType)
{
    // Emptying the list first makes the record entry 0, the index OpenSheet passes on.
    g_printerList.RemoveAll(15);
    g_printerList.m_nSelPathType = pathType;
    g_printerList.AddPrinter(record, pathType);
    g_printerList.m_nSelIndex = -1;
}

bool SheetFixture::OpenSheet(const std::function<void(CNetConfigSheet&)>& drive, const CStringTable* table)
{
    bool shown = false;
    m_bLeftOpen = false;
    // A fatal assertion in a helper only returns from that helper, so the test body may still
    // arrive here after one failed.
    if (HasFatalFailure())
        return false;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* sheet = qobject_cast<CNetConfigSheet*>(QApplication::activeModalWidget());
        // Another modal window, such as a message box, fails the cast and the timer keeps polling.
        // The shown flag keeps the callback from being run twice, since the waits below process
        // events too.
        if (shown || !sheet || !sheet->isVisible() || !sheet->m_bInitialized)
            return;
        shown = true;
        poll.stop();
        sheet->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(sheet, kWindowWaitMs));
        drive(*sheet);
        m_bLeftOpen = sheet->isVisible();
        // A sheet left open would keep the opening from finishing, and the wait at the end would
        // run to its limit.
        if (m_bLeftOpen)
            sheet->done(QDialog::Rejected);
    });
    // Started before the opening, because a modal sheet runs its own event loop and only something
    // already scheduled can reach it there.
    poll.start();

    editor::SETTINGS_SHEET_CONTEXT context;
    context.table = table ? table : &English();
    context.store = &g_printerList;
    context.comSettings = &com;
    context.refreshList = [this](int path) { refreshed.push_back(path); };
    context.transmit = [this](QWidget*, const TRANSMIT_REQUEST& request) {
        handedOver.push_back(request);
        return transmitSucceeds;
    };
    bool ended = false;
    context.finished = [&ended] { ended = true; };
    editor::OpenSettingsSheet(context, 0);
    // Events are processed until the finished callback has run. The context's callbacks refer to
    // locals of this function, so it must not return while the opening is still going on.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ended; }, kOpeningWaitMs)) << "the opening ended";
    return shown;
}

void SheetFixture::ClickButton(QWidget* button)
{
    ASSERT_NE(button, nullptr);
    // Qt delivers no click to a disabled widget, so without this check the test would go on as if
    // the button had been pressed.
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << button->objectName().toStdString();
    // Check boxes and radio buttons take clicks on their indicator and text only, which a
    // wide one has on the left.
    const bool indicator = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
    const QPoint where = indicator ? QPoint(4, button->height() / 2) : button->rect().center();
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, where);
}

void SheetFixture::Retype(QWidget* edit, const QString& text)
{
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    // Selecting everything and deleting it comes before the typing, so an empty text leaves the
    // edit empty.
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    for (const QChar c : text) {
        // The character form of keyClick is for ASCII. Anything else, such as U+00E9, goes as an
        // event that carries the text itself with no known key.
        if (c.unicode() < 0x80)
            QTest::keyClick(edit, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

}  // namespace sheettest

namespace sheettest {

void SheetFixture::TypeAddress(CIPAddressCtrlEx* control, const QString& dotted)
{
    ASSERT_NE(control, nullptr);
    // Field by field over its selected text: a field's third digit moves on by itself.
    const QStringList octets = dotted.split(QLatin1Char('.'));
    for (int i = 0; i < CIPAddressCtrlEx::kFieldCount; ++i) {
        QLineEdit* field = control->Field(i);
        field->setFocus();
        field->selectAll();
        // "10.1.." splits into "10", "1" and two empty parts, and "10.1" into just two parts.
        // Either way the last two fields get an empty string and are cleared with Delete.
        const QString digits = i < octets.size() ? octets[i] : QString();
        if (digits.isEmpty())
            QTest::keyClick(field, Qt::Key_Delete);
        for (const QChar c : digits)
            QTest::keyClick(field, c.toLatin1());
    }
}

}  // namespace sheettest
