#include "editor/TcpipProp.h"

#include <QCheckBox>
#include <cstring>
#include <QRadioButton>

#include "toolkit/IPAddressCtrlEx.h"
#include "toolkit/MessageBox.h"
#include "editor/NetConfigSheet.h"
#include "transmit/SettingsRecords.h"
#include "transmit/SettingsValidation.h"
#include "toolkit/StringKeys.h"
#include "toolkit/StringTable.h"
#include "ui_IDD_TCPIP_DLG.h"

namespace {

constexpr uint16_t kMethodMask = 0x0007, kDhcp = 0x0004, kBootp = 0x0002, kRarp = 0x0001;
constexpr uint16_t kSetByPing = 0x0008, kApipa = 0x0010, kFixed = 0x8000;
constexpr int kModeIds[] = {IP_MODE_MANUAL, IP_MODE_AUTO, IP_MODE_DHCP, IP_MODE_BOOTP, IP_MODE_RARP};

// The record's addresses are in network order; the control shows the first octet first.
uint32_t HostOrder(uint32_t networkOrder)
{
    const auto* b = reinterpret_cast<const uint8_t*>(&networkOrder);
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

uint32_t NetworkOrder(const uint8_t (&octets)[4])
{
    uint32_t out;
    std::memcpy(&out, octets, 4);
    return out;
}

IP_FIELDS FieldsOf(const CIPAddressCtrlEx& control)
{
    IP_FIELDS f;
    f.complete = control.GetAddress(f.octets[0], f.octets[1], f.octets[2], f.octets[3]) == 4;
    return f;
}

}  // namespace

CTcpipProp::CTcpipProp(QWidget* parent)
    : CPropertyPage(kestrone::sections::kTcpipPage, parent), m_ui(std::make_unique<Ui::IDD_TCPIP_DLG>())
{
    m_ui->setupUi(Body());
    m_ctrlIPAddress = m_ui->ctl1043;
    m_ctrlSubnetMask = m_ui->ctl1015;
    m_ctrlGateway = m_ui->ctl1016;
    for (const int id : kModeIds)
        connect(ModeRadio(id), &QAbstractButton::clicked, this, [this, id] { OnModeClicked(id); });
    for (CIPAddressCtrlEx* control : {m_ctrlIPAddress, m_ctrlSubnetMask, m_ctrlGateway})
        connect(control, &CIPAddressCtrlEx::addressChanged, this, &CTcpipProp::OnAddressEdited);
}

CTcpipProp::~CTcpipProp() = default;

QAbstractButton* CTcpipProp::ModeRadio(int id) const
{
    switch (id) {
    case IP_MODE_MANUAL: return m_ui->ctl1010;
    case IP_MODE_AUTO: return m_ui->ctl1011;
    case IP_MODE_DHCP: return m_ui->ctl1012;
    case IP_MODE_BOOTP: return m_ui->ctl1013;
    case IP_MODE_RARP: return m_ui->ctl1014;
    default: return nullptr;
    }
}

int CTcpipProp::GetSelectedMode() const
{
    for (const int id : kModeIds)
        if (ModeRadio(id)->isChecked())
            return id;
    return 0;
}

void CTcpipProp::LoadCheckBoxes()
{
    m_ui->ctl1051->setChecked(m_bApipa != 0);
    m_ui->ctl1042->setChecked(m_bSetByPing != 0);
}

void CTcpipProp::ReadCheckBoxes()
{
    m_bApipa = m_ui->ctl1051->isChecked() ? 1 : 0;
    m_bSetByPing = m_ui->ctl1042->isChecked() ? 1 : 0;
}

void CTcpipProp::OnInitDialog()
{
    LoadCheckBoxes();
    if (!StringTable() || !StringTable()->IsLoaded())
        return;
    CaptionPage();
    m_ctrlIPAddress->SetAccessibleBaseName(m_ui->ctl1133->text());
    m_ctrlSubnetMask->SetAccessibleBaseName(m_ui->ctl1134->text());
    m_ctrlGateway->SetAccessibleBaseName(m_ui->ctl1143->text());

    // Filling the controls is not the user typing: set-by-ping stays as read.
    m_ctrlIPAddress->SetAddress(HostOrder(m_fetched.dwIPAddress));
    m_ctrlSubnetMask->SetAddress(HostOrder(m_fetched.dwSubnetMask));
    m_ctrlGateway->SetAddress(HostOrder(m_fetched.dwGateway));

    m_nModeAtOpen = IP_MODE_MANUAL;
    const uint16_t caps = m_fetched.wIPMethodCaps;
    if (!(caps & kFixed))
        m_ui->ctl1010->setEnabled(false);
    const uint16_t supported = caps & kMethodMask;
    bool hideMethods = true;
    if (supported == 0) {
        m_ui->ctl1011->setEnabled(false);
    } else {
        m_nModeAtOpen = IpModeOf(m_fetched);
        m_ui->ctl1012->setEnabled(supported & kDhcp);
        m_ui->ctl1013->setEnabled(supported & kBootp);
        m_ui->ctl1014->setEnabled(supported & kRarp);
        const int methods = !!(supported & kDhcp) + !!(supported & kBootp) + !!(supported & kRarp);
        hideMethods = methods < 2;
    }
    if (hideMethods) {
        m_ui->ctl1012->hide();
        m_ui->ctl1013->hide();
        m_ui->ctl1014->hide();
    }
    if (!(caps & kApipa))
        m_ui->ctl1051->setEnabled(false);
    if (!(caps & kSetByPing))
        m_ui->ctl1042->setEnabled(false);

    ModeRadio(m_nModeAtOpen)->setChecked(true);
    m_bApipa = m_fetched.wIPMethod & kApipa ? 1 : 0;
    m_bSetByPing = m_fetched.wIPMethod & kSetByPing ? 1 : 0;
    LoadCheckBoxes();
    UpdateControls();
    m_bInitialized = 1;
}

void CTcpipProp::UpdateControls()
{
    const int mode = GetSelectedMode();
    const bool apipaOffered = m_fetched.wIPMethodCaps & kApipa;
    // Putting the read values back is not the user typing.
    const bool wasInitialized = m_bInitialized;
    m_bInitialized = 0;
    if (mode == IP_MODE_MANUAL || mode == 0) {
        m_bApipa = 0;
        LoadCheckBoxes();
        m_ctrlIPAddress->setEnabled(true);
        m_ctrlSubnetMask->setEnabled(true);
        m_ctrlGateway->setEnabled(true);
        m_ui->ctl1051->setEnabled(false);
    } else {
        LoadCheckBoxes();
        m_ctrlIPAddress->SetAddress(HostOrder(m_fetched.dwIPAddress));
        m_ctrlIPAddress->setEnabled(false);
        const bool dhcp = mode == IP_MODE_DHCP;
        if (dhcp) {
            m_ctrlSubnetMask->SetAddress(HostOrder(m_fetched.dwSubnetMask));
            m_ctrlGateway->SetAddress(HostOrder(m_fetched.dwGateway));
        }
        m_ctrlSubnetMask->setEnabled(!dhcp);
        m_ctrlGateway->setEnabled(!dhcp);
        m_ui->ctl1051->setEnabled(apipaOffered);
    }
    m_bInitialized = wasInitialized;
}

void CTcpipProp::OnModeClicked(int id)
{
    // The check boxes as the user left them survive the reload of UpdateControls, on
    // Manual too: otherwise an unticked set-by-ping would come back ticked as read.
    ReadCheckBoxes();
    UpdateControls();
    if (id == IP_MODE_MANUAL)
        return;
    if (m_fetched.wIPMethodCaps & kApipa)
        m_ui->ctl1051->setChecked(true);
    if (m_fetched.wIPMethodCaps & kSetByPing)
        m_ui->ctl1042->setChecked(false);
    ReadCheckBoxes();
}

void CTcpipProp::OnAddressEdited()
{
    if (!m_bInitialized || !(m_fetched.wIPMethodCaps & kSetByPing))
        return;
    m_ui->ctl1042->setChecked(false);
    ReadCheckBoxes();
}

void CTcpipProp::CollectSettings(NCF_TCPIP_SETTINGS& out)
{
    if (IsPageInitialized())
        ReadCheckBoxes();
    out.wIPMethodCaps = m_fetched.wIPMethodCaps;
    out.wIPMethod = IpMethodFor(GetSelectedMode(), m_fetched.wIPMethodCaps, m_bApipa, m_bSetByPing);
    IP_FIELDS address = FieldsOf(*m_ctrlIPAddress), mask = FieldsOf(*m_ctrlSubnetMask),
              gateway = FieldsOf(*m_ctrlGateway);
    out.dwIPAddress = NetworkOrder(address.octets);
    out.dwSubnetMask = NetworkOrder(mask.octets);
    out.dwGateway = NetworkOrder(gateway.octets);
}

bool CTcpipProp::ValidateInput()
{
    if (!StringTable() || !StringTable()->IsLoaded())
        return false;
    ReadCheckBoxes();
    TCPIP_RULES rules;
    rules.wHardwareVersion = m_wHardwareVersion;
    rules.bQLN = m_bQLN;
    rules.bWireless = m_bWireless;
    rules.wDeviceFlags = Sheet() ? Sheet()->m_wDeviceFlags : 0;
    const int fault = CheckTcpip(GetSelectedMode(), FieldsOf(*m_ctrlIPAddress), FieldsOf(*m_ctrlSubnetMask),
                                 FieldsOf(*m_ctrlGateway), rules);
    if (fault == 0)
        return true;
    CIPAddressCtrlEx* control = fault == MSG_BAD_IP_ADDRESS    ? m_ctrlIPAddress
                                : fault == MSG_BAD_SUBNET_MASK ? m_ctrlSubnetMask
                                                               : m_ctrlGateway;
    control->setFocus();
    kestrone::ShowMessageBox(this, String(fault), kestrone::MessageIcon::Exclamation);
    return false;
}
