// The IP search options dialog (resource IDD_SEARCH, 141): the list search switch and the
// subnets whose directed broadcast address the network search also visits.
//
// The caller loads the switch and the main frame's list, runs the dialog and, on OK, takes
// Values() and Changed(); the list in Values() is then rewritten from the rows (even with the
// list search off). Cancel leaves Values() as loaded.
//
// The rows always hold networks: an address typed with its mask is added as address AND
// mask, after asking. Rows are kept in ascending order of their network text.
//
// Thread contract: user-interface thread only.
#pragma once

#include <QList>

#include <memory>

#include "searchoptions/OptionsDialog.h"
#include "toolkit/SearchAddress.h"

class CIPAddressCtrlEx;
class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTreeWidget;
namespace Ui {
class IDD_SEARCH;
}

// What the main frame keeps of the IP search and hands the dialog.
struct CIpSearchValues {
    bool m_bListSearch = false;
    QList<SEARCH_ADDRESS> m_addressList;  // at most kMaxSearchAddresses
};

class CSearchOptions : public COptionsDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 141;
    static constexpr int IDC_CHECK_SEARCH = 1077;
    static constexpr int IDC_IPADDRESS = 1002;    // address to add
    static constexpr int IDC_SUBNET_MASK = 1003;  // mask to add
    static constexpr int IDC_LIST = 1004;
    static constexpr int IDC_SEARCH_IP_ADD = 1061;
    static constexpr int IDC_SEARCH_IP_REMOVE = 1062;

    explicit CSearchOptions(const CStringTable* table, QWidget* parent = nullptr);
    ~CSearchOptions() override;

    // Before the dialog is first shown: the switch and the list it opens with.
    void Load(const CIpSearchValues& values);
    // The values loaded, or the switch and the rows once OK has taken them.
    const CIpSearchValues& Values() const { return m_values; }
    // Set on OK: whether the confirmed values differ from those the dialog opened with.
    bool Changed() const { return m_bChanged; }

    // Enables the address controls and the list when the list search is on; Add while the
    // list has room, Remove while a row is selected.
    void UpdateControls();
    // Whether the switch or the rows differ from what the dialog opened with.
    bool IsChanged() override;

public slots:
    void accept() override;

protected:
    void OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateData();
    void OnCheckSearch();
    void OnAdd();
    void OnRemove();
    // Puts a row in its sorted place: after every row whose network text is not greater.
    void InsertRow(const QString& network, const QString& mask);
    // The network text of a row in the list already, compared without regard to case.
    bool IsListed(const QString& network) const;

    std::unique_ptr<Ui::IDD_SEARCH> m_ui;
    CIpSearchValues m_values;
    bool m_bListSearch = false;  // the check box as last read
    bool m_bListSearchAtOpen = false;
    bool m_bChanged = false;

    // The controls, bound once in the constructor.
    QCheckBox* m_listSearch;
    CIPAddressCtrlEx* m_address;
    CIPAddressCtrlEx* m_mask;
    QTreeWidget* m_subnetList;
    QPushButton* m_addButton;
    QPushButton* m_removeButton;
    QPushButton* m_okButton;
    QLabel* m_addressLabel;
    QLabel* m_maskLabel;
    QGroupBox* m_subnetGroup;
};
