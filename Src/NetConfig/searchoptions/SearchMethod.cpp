#include "searchoptions/SearchMethod.h"

#include "toolkit/StringKeys.h"
#include "toolkit/UserSettings.h"
#include "ui_IDD_SEARCH_METHOD.h"

CSearchMethod::CSearchMethod(const CStringTable* table, QWidget* parent)
    : COptionsDialog(table, parent), m_ui(std::make_unique<Ui::IDD_SEARCH_METHOD>())
{
    m_ui->setupUi(this);
    m_pathBoxes = {{{CUserSettings::kPathWiredLan, m_ui->ctl1097},
                    {CUserSettings::kPathWirelessLan, m_ui->ctl1098},
                    {CUserSettings::kPathUsb, m_ui->ctl1099},
                    {CUserSettings::kPathSerial, m_ui->ctl1100}}};
    BindButtons(m_ui->ctl1, m_ui->ctl2);
}

CSearchMethod::~CSearchMethod() = default;

void CSearchMethod::Load(int searchPaths, int unavailablePaths)
{
    m_nSearchPaths = searchPaths;
    m_nUnavailablePaths = unavailablePaths;
}

void CSearchMethod::OnInitDialog()
{
    CaptionFrom(kestrone::sections::kSearchMethod);
    for (const PathBox& path : m_pathBoxes) {
        const bool unavailable = m_nUnavailablePaths & path.bit;
        path.box->setEnabled(!unavailable);
        path.box->setChecked(!unavailable && (m_nSearchPaths & path.bit));
    }
    // A path that is in the set but cannot be offered is no change the user made.
    m_nTickedAtOpen = GetTickedPaths();
}

int CSearchMethod::GetTickedPaths() const
{
    int paths = 0;
    for (const PathBox& path : m_pathBoxes)
        if (path.box->isEnabled() && path.box->isChecked())
            paths += path.bit;
    return paths;
}

bool CSearchMethod::IsChanged() { return GetTickedPaths() != m_nTickedAtOpen; }

void CSearchMethod::accept()
{
    m_nSearchPaths = GetTickedPaths();
    COptionsDialog::accept();
}
