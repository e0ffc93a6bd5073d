// The wireless page of wireless-capable devices. For now it holds the record as read and
// hands it back unchanged, so a sheet with a wireless page reads and compares that record
// while the page has no controls yet.
//
// Thread contract: user-interface thread only.
#pragma once

#include "NCFLib.h"
#include "PropertyPage.h"

class CWirelessProp : public CPropertyPage {
    Q_OBJECT
public:
    explicit CWirelessProp(QWidget* parent = nullptr);

    // The record to write, from the controls.
    void CollectSettings(NCF_WIRELESS_SETTINGS& out);

    NCF_WIRELESS_SETTINGS m_fetched{};  // read by the opener

protected:
    void OnInitDialog() override;
};
