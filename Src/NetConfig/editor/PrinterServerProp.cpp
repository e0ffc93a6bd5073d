/*
 * Shows the administrator name, MAC address, versions and wireless link status, and runs the
 * page's two buttons. RefreshWirelessStatus starts a worker and returns; the watcher's finished
 * signal then brings the result to OnStatusRead on the user-interface thread, which shows it and
 * frees the buttons. m_bReadingStatus spans that time and turns a second refresh away. The reset
 * button changes nothing itself: after two confirmations it emits a signal.
 */
#include "editor/PrinterServerProp.h"

#include <QFutureWatcher>
#include <QIcon>
#include <QPushButton>
#include <QtConcurrent/QtConcurrentRun>

#include <cstring>
#include <utility>

#include "editor/PageTexts.h"
#include "editor/SheetValues.h"
#include "toolkit/BusyInputBlock.h"
#include "toolkit/MessageBox.h"
#include "toolkit/StringEntries.h"
#include "toolkit/StringFormat.h"
#include "toolkit/StringKeys.h"
#include "toolkit/StringTable.h"
#include "transmit/SettingsValidation.h"
#include "ui_IDD_PRINTER_SERVER_DLG.h"

namespace {

constexpr int kMsgFactoryDefault = 20005;
constexpr int kSecondsForFactoryDefault = 50;
constexpr int kStrRateBase = 10401;
constexpr int kStrPhysicalBg = 10800, kStrPhysicalB = 10806;
constexpr int kStrModeBase = 10801;  // link modes 0, 1, 2
constexpr int kStrNoChannel = 10804, kStrNotAvailable = 10805;
constexpr int kPictureSize = 32;
// What a screen reader says of each quality picture.
constexpr int kStrLevelStrong = 10810, kStrLevelMedium = 10811, kStrLevelWeak = 10812, kStrLevelFailed = 10813,
              kStrLevelUnknown = 10814;

using kestrone::MessageAnswer;
using kestrone::MessageButtons;
using kestrone::MessageIcon;

}  // namespace

CPrinterServerProp::CPrinterServerProp(editor::WiFiStatusRead readStatus, QWidget* parent)
    : CPropertyPage(kestrone::sections::kPrintServerPage, parent), m_ui(std::make_unique<Ui::IDD_PRINTER_SERVER_DLG>()),
      m_readStatus(std::move(readStatus))
{
    m_ui->setupUi(Body());
    m_adminName = m_ui->ctl1074;
    m_macAddress = m_ui->ctl1039;
    m_hardwareVersion = m_ui->ctl1040;
    m_softwareVersion = m_ui->ctl1041;
    m_resetButton = m_ui->ctl1009;
    m_statusGroup = m_ui->ctl1103;
    m_physicalType = m_ui->ctl1123;
    m_linkMode = m_ui->ctl1106;
    m_ssid = m_ui->ctl1120;
    m_channel = m_ui->ctl1109;
    m_dataRate = m_ui->ctl1112;
    m_accessPointCaption = m_ui->ctl1113;
    m_accessPointColon = m_ui->colon1114;
    m_accessPoint = m_ui->ctl1115;
    m_qualityFrame = m_ui->ctl1117;
    m_qualityCaption = m_ui->ctl1118;
    m_qualityPicture = m_ui->ctl1126;
    m_refreshButton = m_ui->ctl1116;
    connect(m_refreshButton, &QPushButton::clicked, this, &CPrinterServerProp::RefreshWirelessStatus);
    connect(m_resetButton, &QPushButton::clicked, this, &CPrinterServerProp::OnReset);
}

// With no read ever started the future is a default-constructed one, and the wait returns at once.
CPrinterServerProp::~CPrinterServerProp() { m_statusRead.waitForFinished(); }

void CPrinterServerProp::Load(const SheetValues& values)
{
    m_adminName->clear();
    for (QLabel* value : {m_macAddress, m_hardwareVersion, m_softwareVersion})
        value->clear();
    // Kept for later refreshes, which receive a status but no sheet values and still choose the
    // picture by these flags.
    m_wDeviceFlags = values.wDeviceFlags;
    if (!StringTable() || !StringTable()->IsLoaded())
        return;
    CaptionPage();

    const bool byMac = values.ByMac();
    m_shownAdminName = values.adminName.Shown();
    if (!byMac)
        editor::ShowInEdit(m_adminName, m_shownAdminName);
    m_adminName->setEnabled(!byMac && !(values.wDeviceFlags & PIF_NAME_MATCH_A));

    const NCF_NIC_INFO& nic = values.record.NicInfo;
    m_macAddress->setText(editor::HexDigits(nic.abMACAddress, 6));
    m_hardwareVersion->setText(editor::VersionText(nic.wHardwareVersion));
    m_softwareVersion->setText(editor::VersionText(nic.wSoftwareVersion));

    // On the wired LAN no status is shown, so ShownQualityPicture() stays 0. On other paths the
    // opener's result counts as a failed read when it is not 0.
    if (values.nPathType == PATH_WIRED_LAN) {
        m_statusGroup->hide();
        m_qualityFrame->hide();
    } else {
        ShowWirelessStatus(values.wifiStatus, values.nWiFiStatusResult != 0);
    }
}

void CPrinterServerProp::TakeEntries(SheetValues& values) { values.strAdminName = m_adminName->text(); }

QString CPrinterServerProp::ModeText(uint8_t linkMode) const
{
    // Mode 2 gives entry 10803. The bound matters because the next entry, 10804, is the text for a
    // missing channel, which a mode of 3 would otherwise show.
    return linkMode <= 2 ? String(kStrModeBase + linkMode) : QString();
}

QString CPrinterServerProp::DataRateText(uint16_t rate) const
{
    // The position in kDataRates selects the text, so the array and the string entries must keep
    // the same order: 0x0B00 stands at index 2 and shows entry 10403. A rate that is not listed
    // shows as not available.
    for (size_t i = 0; i < std::size(kDataRates); ++i)
        if (kDataRates[i] == rate)
            return String(kStrRateBase + int(i));
    return String(kStrNotAvailable);
}

int CPrinterServerProp::QualityPicture(const NCF_WIFI_STATUS& status, bool readFailed, uint16_t deviceFlags)
{
    // Widened to int so that n - s below can go negative when the noise value is the smaller one.
    // Lower signal values give the better picture.
    const int s = status.bSignalLevel, n = status.bNoiseLevel;
    if (deviceFlags & PIF_NAME_MATCH_B) {
        if (readFailed)
            return kQualityFailed;
        // The noise value plays no part here. A level up to 83 is strong, 84 to 88 medium, 89 to
        // 91 weak, and from 92 on unknown.
        return s <= 83 ? kQualityStrong : s <= 88 ? kQualityMedium : s <= 91 ? kQualityWeak : kQualityUnknown;
    }
    // The AND of two bytes is 255 only when both are 255. This test comes before the failure test,
    // so a failed read that leaves both bytes at 255 shows the unknown picture, while one that
    // leaves them at 0 shows the failed picture.
    if ((s & n) == 255)
        return kQualityUnknown;
    if (readFailed)
        return kQualityFailed;
    // Both the level and its distance from the noise must be good enough. Signal 80 with noise 101
    // is 21 apart and strong; with noise 100 it is 20 apart and drops to medium.
    if (s <= 84 && n - s >= 21)
        return kQualityStrong;
    // Signal 86 with noise 94 is 8 apart and medium; with noise 93 it falls through to weak, as
    // does a noise value below the signal.
    if (s <= 87 && n - s >= 8)
        return kQualityMedium;
    return kQualityWeak;
}

int CPrinterServerProp::LevelEntry(int picture)
{
    // The picture ids do not follow the order of the levels (weak is 174, medium 176), so each is
    // mapped by hand. An id outside the list, such as the 0 held before the first status, reads as
    // unknown.
    switch (picture) {
    case kQualityStrong: return kStrLevelStrong;
    case kQualityMedium: return kStrLevelMedium;
    case kQualityWeak: return kStrLevelWeak;
    case kQualityFailed: return kStrLevelFailed;
    default: return kStrLevelUnknown;
    }
}

void CPrinterServerProp::ShowWirelessStatus(const NCF_WIFI_STATUS& status, bool failed)
{
    if (!StringTable() || !StringTable()->IsLoaded())
        return;
    // Bit 0 is tested first, so a type with both bits set shows the text of entry 10800. With
    // neither bit set the field is blank.
    m_physicalType->setText(status.bPhysicalType & 1   ? String(kStrPhysicalBg)
                            : status.bPhysicalType & 2 ? String(kStrPhysicalB)
                                                       : QString());
    m_linkMode->setText(failed ? QString() : ModeText(status.bLinkMode));
    // A failed read is folded into 255, the channel value that shows the no-channel text, so one
    // test serves both cases.
    const int channel = failed ? 255 : status.bChannel;
    m_channel->setText(channel == 255 ? String(kStrNoChannel) : QString::number(channel));
    const QString ssid = kestrone::ShowDeviceText(kestrone::FieldBytes(status.szSSID, sizeof status.szSSID));
    m_ssid->setText(ssid.isEmpty() ? String(kStrNotAvailable) : ssid);
    m_dataRate->setText(DataRateText(status.wDataRate));

    // The access point row belongs to link modes 1 and 2; in other modes its caption, colon and
    // value are hidden together. The value is still set while hidden, so a later status can simply
    // show the row again.
    const bool accessPoint = status.bLinkMode == 1 || status.bLinkMode == 2;
    for (QWidget* w : {m_accessPointCaption, m_accessPointColon, static_cast<QWidget*>(m_accessPoint)})
        w->setVisible(accessPoint);
    const QString bssid = editor::HexDigits(status.abBSSID, 6);
    m_accessPoint->setText(bssid == QLatin1String("000000000000") ? String(kStrNotAvailable) : bssid);

    m_nQualityPicture = QualityPicture(status, failed, m_wDeviceFlags);
    // The picture's id is also its resource name: kQualityStrong loads :/res/172.svg. A new id
    // therefore needs a picture of that name as well as a case in LevelEntry.
    const QIcon picture(QStringLiteral(":/res/%1.svg").arg(m_nQualityPicture));
    m_qualityPicture->setPixmap(picture.pixmap(kPictureSize, kPictureSize));
    const QString level = String(LevelEntry(m_nQualityPicture));
    m_qualityPicture->setAccessibleName(level);
    m_qualityPicture->setAccessibleDescription(m_qualityCaption->text());
    m_qualityPicture->setToolTip(level);
}

void CPrinterServerProp::RefreshWirelessStatus()
{
    if (m_bReadingStatus)
        return;
    // Set before the signal below, so a slot that asks IsReadingStatus() already gets true.
    m_bReadingStatus = true;
    for (QWidget* b : {m_resetButton, m_refreshButton})
        b->setEnabled(false);
    emit statusReadRunning(true);
    // The window is busy and takes no input while the worker reads, so nothing else reaches
    // the library meanwhile; it keeps painting. The watcher goes with the page.
    auto busy = std::make_shared<CBusyInputBlock>(window());
    // The result starts as an error, so when there is no read function the refresh ends as a
    // failed read. Worker and finished handler share ownership, so the pair lives until both are
    // done with it.
    auto read = std::make_shared<std::pair<int, NCF_WIFI_STATUS>>(NCF_ERR_OTHER, NCF_WIFI_STATUS{});
    auto* watcher = new QFutureWatcher<void>(this);
    // The handler holds the last reference to the input block once this function has returned.
    // Resetting it lifts the block before the result is shown, and that reset is why the lambda is
    // mutable.
    connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher, busy, read]() mutable {
        watcher->deleteLater();
        busy.reset();
        OnStatusRead(read->first, read->second);
    });
    // The worker captures a copy of the read function and the shared result, not the page, so it
    // touches no widget or member from its own thread.
    m_statusRead = QtConcurrent::run([readStatus = m_readStatus, read] {
        if (readStatus)
            read->first = readStatus(read->second);
    });
    // The future is set after the connection is made, so that even a read that ends at once cannot
    // finish unnoticed.
    watcher->setFuture(m_statusRead);
}

// Undoes the steps of RefreshWirelessStatus whether the read worked or failed. The focus comes
// last because a disabled button cannot take it, and the refresh button lost it when it was
// disabled.
void CPrinterServerProp::OnStatusRead(int result, const NCF_WIFI_STATUS& status)
{
    ShowWirelessStatus(status, result != 0);
    m_bReadingStatus = false;
    for (QWidget* b : {m_resetButton, m_refreshButton})
        b->setEnabled(true);
    emit statusReadRunning(false);
    m_refreshButton->setFocus();
}

void CPrinterServerProp::OnReset()
{
    // Both questions must be answered in favour; Cancel here or No below ends the method before
    // the signal is emitted.
    if (kestrone::ShowMessageBox(this, String(kMsgFactoryDefault), MessageIcon::Exclamation,
                                 MessageButtons::OkCancel) != MessageAnswer::Ok)
        return;
    // The second question names the waiting time, with 50 filled into the entry's text.
    const QString question =
        kestrone::FormatEntry(String(kestrone::entries::kConfirmTransmit), {kSecondsForFactoryDefault});
    if (kestrone::ShowMessageBox(this, question, MessageIcon::Question, MessageButtons::YesNo) != MessageAnswer::Yes)
        return;
    emit factoryResetConfirmed();
}

bool CPrinterServerProp::ValidateInput()
{
    return editor::CheckDeviceTextOf(m_adminName, String(MSG_NOT_ASCII), m_shownAdminName);
}
