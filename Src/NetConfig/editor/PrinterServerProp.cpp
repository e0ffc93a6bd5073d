#include "editor/PrinterServerProp.h"

#include <QIcon>
#include <QPushButton>

#include <cstring>

#include "toolkit/MessageBox.h"
#include "editor/NetConfigSheet.h"
#include "editor/PageTexts.h"
#include "model/PrinterList.h"
#include "transmit/SettingsValidation.h"
#include "toolkit/StringFormat.h"
#include "toolkit/StringKeys.h"
#include "toolkit/StringTable.h"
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

CPrinterServerProp::CPrinterServerProp(QWidget* parent)
    : CPropertyPage(kestrone::sections::kPrintServerPage, parent), m_ui(std::make_unique<Ui::IDD_PRINTER_SERVER_DLG>())
{
    m_ui->setupUi(Body());
    connect(m_ui->ctl1116, &QPushButton::clicked, this, &CPrinterServerProp::OnRefresh);
    connect(m_ui->ctl1009, &QPushButton::clicked, this, &CPrinterServerProp::OnReset);
}

CPrinterServerProp::~CPrinterServerProp() = default;

QPushButton* CPrinterServerProp::RefreshButton() const { return m_ui->ctl1116; }
QPushButton* CPrinterServerProp::ResetButton() const { return m_ui->ctl1009; }

void CPrinterServerProp::OnInitDialog()
{
    m_ui->ctl1074->clear();
    for (QLabel* value : {m_ui->ctl1039, m_ui->ctl1040, m_ui->ctl1041})
        value->clear();
    g_printerList.GetSelectedPrinter(&m_record);
    if (!Sheet() || !StringTable() || !StringTable()->IsLoaded())
        return;
    CaptionPage();

    const bool byMac = Sheet()->m_pMacAddress != nullptr;
    if (!byMac)
        editor::ShowInEdit(m_ui->ctl1074, m_fetchedAdminName.Shown());
    m_ui->ctl1074->setEnabled(!byMac && !(Sheet()->m_wDeviceFlags & PIF_NAME_MATCH_A));

    const NCF_NIC_INFO& nic = m_record.NicInfo;
    m_ui->ctl1039->setText(editor::HexDigits(nic.abMACAddress, 6));
    m_ui->ctl1040->setText(editor::VersionText(nic.wHardwareVersion));
    m_ui->ctl1041->setText(editor::VersionText(nic.wSoftwareVersion));

    if (g_printerList.m_nSelPathType == PATH_WIRED_LAN) {
        m_ui->ctl1103->hide();
        m_ui->ctl1117->hide();
    } else {
        RefreshWirelessStatus();
    }
    ReadControls();
}

void CPrinterServerProp::ReadControls() { m_strAdminName = m_ui->ctl1074->text(); }

QString CPrinterServerProp::ModeText(uint8_t linkMode) const
{
    return linkMode <= 2 ? String(kStrModeBase + linkMode) : QString();
}

QString CPrinterServerProp::DataRateText(uint16_t rate) const
{
    for (size_t i = 0; i < std::size(kDataRates); ++i)
        if (kDataRates[i] == rate)
            return String(kStrRateBase + int(i));
    return String(kStrNotAvailable);
}

int CPrinterServerProp::QualityPicture(const NCF_WIFI_STATUS& status, bool readFailed, uint16_t deviceFlags)
{
    const int s = status.bSignalLevel, n = status.bNoiseLevel;
    if (deviceFlags & PIF_NAME_MATCH_B) {
        if (readFailed)
            return kQualityFailed;
        return s <= 83 ? kQualityStrong : s <= 88 ? kQualityMedium : s <= 91 ? kQualityWeak : kQualityUnknown;
    }
    if ((s & n) == 255)
        return kQualityUnknown;
    if (readFailed)
        return kQualityFailed;
    if (s <= 84 && n - s >= 21)
        return kQualityStrong;
    if (s <= 87 && n - s >= 8)
        return kQualityMedium;
    return kQualityWeak;
}

int CPrinterServerProp::LevelEntry(int picture)
{
    switch (picture) {
    case kQualityStrong: return kStrLevelStrong;
    case kQualityMedium: return kStrLevelMedium;
    case kQualityWeak: return kStrLevelWeak;
    case kQualityFailed: return kStrLevelFailed;
    default: return kStrLevelUnknown;
    }
}

void CPrinterServerProp::RefreshWirelessStatus()
{
    if (!Sheet() || !StringTable() || !StringTable()->IsLoaded())
        return;
    NCF_WIFI_STATUS status;
    const bool failed = Sheet()->FetchWiFiStatus(status) != 0;

    m_ui->ctl1123->setText(status.bPhysicalType & 1   ? String(kStrPhysicalBg)
                           : status.bPhysicalType & 2 ? String(kStrPhysicalB)
                                                      : QString());
    m_ui->ctl1106->setText(failed ? QString() : ModeText(status.bLinkMode));
    const int channel = failed ? 255 : status.bChannel;
    m_ui->ctl1109->setText(channel == 255 ? String(kStrNoChannel) : QString::number(channel));
    const QString ssid = kestrone::ShowDeviceText(kestrone::FieldBytes(status.szSSID, sizeof status.szSSID));
    m_ui->ctl1120->setText(ssid.isEmpty() ? String(kStrNotAvailable) : ssid);
    m_ui->ctl1112->setText(DataRateText(status.wDataRate));

    const bool accessPoint = status.bLinkMode == 1 || status.bLinkMode == 2;
    for (QWidget* w : {static_cast<QWidget*>(m_ui->ctl1113), static_cast<QWidget*>(m_ui->colon1114),
                       static_cast<QWidget*>(m_ui->ctl1115)})
        w->setVisible(accessPoint);
    const QString bssid = editor::HexDigits(status.abBSSID, 6);
    m_ui->ctl1115->setText(bssid == QLatin1String("000000000000") ? String(kStrNotAvailable) : bssid);

    m_nQualityPicture = QualityPicture(status, failed, Sheet()->m_wDeviceFlags);
    const QIcon picture(QStringLiteral(":/res/%1.svg").arg(m_nQualityPicture));
    m_ui->ctl1126->setPixmap(picture.pixmap(kPictureSize, kPictureSize));
    const QString level = String(LevelEntry(m_nQualityPicture));
    m_ui->ctl1126->setAccessibleName(level);
    m_ui->ctl1126->setAccessibleDescription(m_ui->ctl1118->text());
    m_ui->ctl1126->setToolTip(level);
    ReadControls();
}

void CPrinterServerProp::OnRefresh()
{
    CNetConfigSheet* sheet = Sheet();
    if (!sheet)
        return;
    QWidget* const buttons[] = {sheet->OkButton(), sheet->CancelButton(), m_ui->ctl1009, m_ui->ctl1116};
    for (QWidget* b : buttons)
        b->setEnabled(false);
    RefreshWirelessStatus();
    for (QWidget* b : buttons)
        b->setEnabled(true);
    sheet->OkButton()->setFocus();
    m_ui->ctl1116->setFocus();
}

void CPrinterServerProp::OnReset()
{
    CNetConfigSheet* sheet = Sheet();
    if (!sheet)
        return;
    if (kestrone::ShowMessageBox(this, String(kMsgFactoryDefault), MessageIcon::Exclamation,
                                 MessageButtons::OkCancel) != MessageAnswer::Ok)
        return;
    const QString question =
        kestrone::FormatEntry(String(CNetConfigSheet::kMsgConfirmTransmit), {kSecondsForFactoryDefault});
    if (kestrone::ShowMessageBox(this, question, MessageIcon::Question, MessageButtons::YesNo) != MessageAnswer::Yes)
        return;
    if (sheet->RunTransmit(sheet->FactoryDefaultRequest()))
        sheet->EndTransmitted();
}

bool CPrinterServerProp::ValidateInput()
{
    ReadControls();
    return editor::CheckDeviceTextOf(m_ui->ctl1074, String(MSG_NOT_ASCII), m_fetchedAdminName.Shown());
}
