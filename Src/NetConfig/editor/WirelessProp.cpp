#include "WirelessProp.h"

#include <QVBoxLayout>

#include "StringKeys.h"

CWirelessProp::CWirelessProp(QWidget* parent) : CPropertyPage(kestrone::sections::kWirelessPage, parent)
{
    new QVBoxLayout(Body());
}

void CWirelessProp::CollectSettings(NCF_WIRELESS_SETTINGS& out) { out = m_fetched; }

void CWirelessProp::OnInitDialog() { CaptionPage(); }
