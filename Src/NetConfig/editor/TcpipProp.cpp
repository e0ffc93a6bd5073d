/*
 * Shows the device's IP method and addresses and collects what the user makes of them. Load copies
 * the fetched record and the address rules, offers what the capability bits allow and selects the
 * opening mode; from then on clicks on the radios and edits of the addresses adjust the check
 * boxes. m_bApipa and m_bSetByPing mirror the two boxes, so LoadCheckBoxes and ReadCheckBoxes must
 * be called in the right direction around each change. m_bInitialized tells the user's typing from
 * addresses the page writes itself.
 */
#include "editor/TcpipProp.h"

#include <QCheckBox>
#include <QRadioButton>

#include <cstring>

#include "editor/SheetValues.h"
#include "toolkit/IPAddressCtrlEx.h"
#include "toolkit/MessageBox.h"
#include "toolkit/StringKeys.h"
#include "toolkit/StringTable.h"
#include "transmit/SettingsRecords.h"
#include "ui_IDD_TCPIP_DLG.h"

namespace {

constexpr uint16_t kMethodMask = 0x0007, kDhcp = 0x0004, kBootp = 0x0002, kRarp = 0x0001;
constexpr uint16_t kSetByPing = 0x0008, kApipa = 0x0010, kFixed = 0x8000;
constexpr int kModeIds[] = {IP_MODE_MANUAL, IP_MODE_AUTO, IP_MODE_DHCP, IP_MODE_BOOTP, IP_MODE_RARP};

// The record's addresses are in network order; the control shows the first octet first.
uint32_t HostOrder(uint32_t networkOrder)
{
    // Reading the bytes in memory order gives the same result on every processor: bytes 192, 168,
    // 1, 10 become 0xC0A8010A.
    const auto* b = reinterpret_cast<const uint8_t*>(&networkOrder);
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

uint32_t NetworkOrder(const uint8_t (&octets)[4])
{
    uint32_t out;
    // The octets are already in network order, so they are copied as they lie, without a swap.
    // This is the way back from HostOrder.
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
    m_ipAddress = m_ui->ctl1043;
    m_subnetMask = m_ui->ctl1015;
    m_gateway = m_ui->ctl1016;
    m_manualRadio = m_ui->ctl1010;
    m_autoRadio = m_ui->ctl1011;
    m_dhcpRadio = m_ui->ctl1012;
    m_bootpRadio = m_ui->ctl1013;
    m_rarpRadio = m_ui->ctl1014;
    m_apipaBox = m_ui->ctl1051;
    m_setByPingBox = m_ui->ctl1042;
    m_ipAddressCaption = m_ui->ctl1133;
    m_subnetMaskCaption = m_ui->ctl1134;
    m_gatewayCaption = m_ui->ctl1143;
    // clicked comes from the user and not from setChecked, so selecting the opening mode in Load
    // does not run OnModeClicked and its changes to the check boxes.
    for (const int id : kModeIds)
        connect(ModeRadio(id), &QAbstractButton::clicked, this, [this, id] { OnModeClicked(id); });
    for (CIPAddressCtrlEx* control : {m_ipAddress, m_subnetMask, m_gateway})
        connect(control, &CIPAddressCtrlEx::addressChanged, this, &CTcpipProp::OnAddressEdited);
}

CTcpipProp::~CTcpipProp() = default;

QAbstractButton* CTcpipProp::ModeRadio(int id) const
{
    switch (id) {
    case IP_MODE_MANUAL: return m_manualRadio;
    case IP_MODE_AUTO: return m_autoRadio;
    case IP_MODE_DHCP: return m_dhcpRadio;
    case IP_MODE_BOOTP: return m_bootpRadio;
    case IP_MODE_RARP: return m_rarpRadio;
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
    m_apipaBox->setChecked(m_bApipa != 0);
    m_setByPingBox->setChecked(m_bSetByPing != 0);
}

void CTcpipProp::ReadCheckBoxes()
{
    m_bApipa = m_apipaBox->isChecked() ? 1 : 0;
    m_bSetByPing = m_setByPingBox->isChecked() ? 1 : 0;
}

void CTcpipProp::Load(const SheetValues& values)
{
    m_fetched = values.tcpipFetched;
    m_rules.wHardwareVersion = values.wHardwareVersion;
    m_rules.bQLN = values.bQLN != 0;
    m_rules.bWireless = values.bWireless != 0;
    m_rules.wDeviceFlags = values.wDeviceFlags;
    LoadCheckBoxes();
    if (!StringTable() || !StringTable()->IsLoaded())
        return;
    CaptionPage();
    // The address controls are named by their captions.
    m_ipAddress->SetAccessibleBaseName(m_ipAddressCaption->text());
    m_subnetMask->SetAccessibleBaseName(m_subnetMaskCaption->text());
    m_gateway->SetAccessibleBaseName(m_gatewayCaption->text());

    // Filling the controls is not the user typing: set-by-ping stays as read.
    m_ipAddress->SetAddress(HostOrder(m_fetched.dwIPAddress));
    m_subnetMask->SetAddress(HostOrder(m_fetched.dwSubnetMask));
    m_gateway->SetAddress(HostOrder(m_fetched.dwGateway));

    // Manual stands as the opening mode when the device reports none of the three methods; in that
    // case Auto is disabled too and the method radios are hidden.
    m_nModeAtOpen = IP_MODE_MANUAL;
    const uint16_t caps = m_fetched.wIPMethodCaps;
    if (!(caps & kFixed))
        m_manualRadio->setEnabled(false);
    const uint16_t supported = caps & kMethodMask;
    bool hideMethods = true;
    if (supported == 0) {
        m_autoRadio->setEnabled(false);
    } else {
        m_nModeAtOpen = IpModeOf(m_fetched);
        m_dhcpRadio->setEnabled(supported & kDhcp);
        m_bootpRadio->setEnabled(supported & kBootp);
        m_rarpRadio->setEnabled(supported & kRarp);
        // A choice between methods makes sense from two upwards. With DHCP alone (0x0004) the
        // count is 1 and all three radios are hidden; with DHCP and BOOTP (0x0006) it is 2, and
        // they stay visible with RARP disabled.
        const int methods = !!(supported & kDhcp) + !!(supported & kBootp) + !!(supported & kRarp);
        hideMethods = methods < 2;
    }
    if (hideMethods) {
        m_dhcpRadio->hide();
        m_bootpRadio->hide();
        m_rarpRadio->hide();
    }
    if (!(caps & kApipa))
        m_apipaBox->setEnabled(false);
    if (!(caps & kSetByPing))
        m_setByPingBox->setEnabled(false);

    // ModeRadio returns null for an id outside kModeIds, so IpModeOf must give one of those five.
    ModeRadio(m_nModeAtOpen)->setChecked(true);
    // The members must be set before UpdateControls, which loads the boxes from them and clears
    // m_bApipa in Manual mode.
    m_bApipa = m_fetched.wIPMethod & kApipa ? 1 : 0;
    m_bSetByPing = m_fetched.wIPMethod & kSetByPing ? 1 : 0;
    LoadCheckBoxes();
    UpdateControls();
    // Set last, so that address changes signalled while Load fills the controls are ignored by
    // OnAddressEdited.
    m_bInitialized = 1;
}

void CTcpipProp::UpdateControls()
{
    const int mode = GetSelectedMode();
    const bool apipaOffered = m_fetched.wIPMethodCaps & kApipa;
    // Putting the read values back is not the user typing.
    const bool wasInitialized = m_bInitialized;
    // SetAddress below may signal a change, which OnAddressEdited would take for typing and answer
    // by unticking set-by-ping. The earlier value is restored at the end, not 1, because Load
    // calls this method before the page counts as initialized.
    m_bInitialized = 0;
    // Manual opens all three addresses and leaves their contents alone, but drops APIPA.
    if (mode == IP_MODE_MANUAL || mode == 0) {
        m_bApipa = 0;
        LoadCheckBoxes();
        m_ipAddress->setEnabled(true);
        m_subnetMask->setEnabled(true);
        m_gateway->setEnabled(true);
        m_apipaBox->setEnabled(false);
    } else {
        LoadCheckBoxes();
        m_ipAddress->SetAddress(HostOrder(m_fetched.dwIPAddress));
        m_ipAddress->setEnabled(false);
        const bool dhcp = mode == IP_MODE_DHCP;
        // DHCP puts the read mask and gateway back and locks them. In Auto, BOOTP and RARP they
        // stay editable and keep what was typed.
        if (dhcp) {
            m_subnetMask->SetAddress(HostOrder(m_fetched.dwSubnetMask));
            m_gateway->SetAddress(HostOrder(m_fetched.dwGateway));
        }
        m_subnetMask->setEnabled(!dhcp);
        m_gateway->setEnabled(!dhcp);
        m_apipaBox->setEnabled(apipaOffered);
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
    // Choosing a mode other than Manual presets the boxes the device offers: APIPA ticked,
    // set-by-ping unticked. The user can change them afterwards, but another click on a mode radio
    // presets them again.
    if (m_fetched.wIPMethodCaps & kApipa)
        m_apipaBox->setChecked(true);
    if (m_fetched.wIPMethodCaps & kSetByPing)
        m_setByPingBox->setChecked(false);
    // setChecked changes the boxes alone, so the members are brought back in step for the next
    // LoadCheckBoxes.
    ReadCheckBoxes();
}

void CTcpipProp::OnAddressEdited()
{
    if (!m_bInitialized || !(m_fetched.wIPMethodCaps & kSetByPing))
        return;
    // An address typed by hand replaces one set by ping, so the box is cleared where the device
    // offers it.
    m_setByPingBox->setChecked(false);
    ReadCheckBoxes();
}

void CTcpipProp::CollectSettings(NCF_TCPIP_SETTINGS& out)
{
    // On a page that was never activated the boxes have not been loaded from the device, so the
    // members are used as they stand.
    if (IsPageInitialized())
        ReadCheckBoxes();
    out.wIPMethodCaps = m_fetched.wIPMethodCaps;
    out.wIPMethod = IpMethodFor(GetSelectedMode(), m_fetched.wIPMethodCaps, m_bApipa, m_bSetByPing);
    // The octets are taken without a look at `complete`. Collect runs ValidateInput first, so a
    // caller that goes straight to TakeEntries gets unchecked addresses.
    IP_FIELDS address = FieldsOf(*m_ipAddress), mask = FieldsOf(*m_subnetMask), gateway = FieldsOf(*m_gateway);
    out.dwIPAddress = NetworkOrder(address.octets);
    out.dwSubnetMask = NetworkOrder(mask.octets);
    out.dwGateway = NetworkOrder(gateway.octets);
}

void CTcpipProp::TakeEntries(SheetValues& values)
{
    CollectSettings(values.tcpip);
    // The opening mode travels with the final one because TcpipUnchanged treats a different mode
    // as a change before it compares addresses.
    values.nIpModeAtOpen = m_nModeAtOpen;
    values.nIpMode = GetSelectedMode();
}

bool CTcpipProp::ValidateInput()
{
    if (!StringTable() || !StringTable()->IsLoaded())
        return false;
    ReadCheckBoxes();
    const int fault =
        CheckTcpip(GetSelectedMode(), FieldsOf(*m_ipAddress), FieldsOf(*m_subnetMask), FieldsOf(*m_gateway), m_rules);
    if (fault == 0)
        return true;
    // A fault code other than the address and mask ones sends the focus to the gateway, so a new
    // code from CheckTcpip needs its own branch if it concerns another control.
    CIPAddressCtrlEx* control = fault == MSG_BAD_IP_ADDRESS    ? m_ipAddress
                                : fault == MSG_BAD_SUBNET_MASK ? m_subnetMask
                                                               : m_gateway;
    // The focus is moved before the message box opens, so the user is back in the faulty control
    // when it closes.
    control->setFocus();
    kestrone::ShowMessageBox(this, String(fault), kestrone::MessageIcon::Exclamation);
    return false;
}
