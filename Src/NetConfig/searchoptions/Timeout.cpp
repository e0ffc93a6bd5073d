#include "searchoptions/Timeout.h"

#include "platform/ProfileFile.h"
#include "toolkit/MessageBox.h"
#include "toolkit/StringFormat.h"
#include "toolkit/StringKeys.h"
#include "toolkit/StringTable.h"
#include "toolkit/UserSettings.h"
#include "ui_IDD_TIMEOUT.h"

namespace {

constexpr int kMsgRange = 20010;  // "from %d to %d"

}  // namespace

CTimeout::CTimeout(const CStringTable* table, QWidget* parent)
    : COptionsDialog(table, parent), m_ui(std::make_unique<Ui::IDD_TIMEOUT>())
{
    m_ui->setupUi(this);
    m_timeout = m_ui->ctl1000;
    BindButtons(m_ui->ctl1, m_ui->ctl2);
}

CTimeout::~CTimeout() = default;

int CTimeout::ParseTimeout(const QString& text)
{
    // The same decimal reading as the settings file's integers.
    return kestrone::ParseProfileInt(text.toStdString());
}

void CTimeout::OnInitDialog()
{
    CaptionFrom(kestrone::sections::kTimeout);
    m_strTimeout = QString::number(m_nTimeout);
    m_nTimeoutAtOpen = m_nTimeout;
    m_timeout->setText(m_strTimeout);
}

bool CTimeout::IsChanged() { return ParseTimeout(m_timeout->text()) != m_nTimeoutAtOpen; }

void CTimeout::accept()
{
    const QString message =
        kestrone::FormatEntry(Strings().GetString(kMsgRange), {CUserSettings::kMinTimeout, CUserSettings::kMaxTimeout});
    m_strTimeout = m_timeout->text();
    const int timeout = ParseTimeout(m_strTimeout);
    if (timeout < CUserSettings::kMinTimeout || timeout > CUserSettings::kMaxTimeout) {
        kestrone::ShowMessageBox(this, message, kestrone::MessageIcon::Stop);
        m_timeout->setFocus();
        m_timeout->selectAll();
        return;
    }
    m_nTimeout = timeout;
    COptionsDialog::accept();
}
