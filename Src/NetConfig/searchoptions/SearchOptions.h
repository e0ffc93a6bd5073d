// The IP search options dialog (resource IDD_SEARCH, 141): the list search switch and the
// subnets whose directed broadcast address the network search also visits.
//
// The caller sets m_bListSearch and m_pAddressList, runs the dialog and, on OK, takes
// m_bListSearch and m_bChanged; the dialog has then rewritten the list from its rows (even
// with the list search off). Cancel leaves the list untouched.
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

class QTreeWidget;
namespace Ui {
class IDD_SEARCH;
}

class CSearchOptions : public COptionsDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 141;
    static constexpr int IDC_CHECK_SEARCH = 1077;
    static constexpr int IDC_IPADDRESS = 1002;   // address to add
    static constexpr int IDC_SUBNET_MASK = 1003; // mask to add
    static constexpr int IDC_LIST = 1004;
    static constexpr int IDC_SEARCH_IP_ADD = 1061;
    static constexpr int IDC_SEARCH_IP_REMOVE = 1062;

    explicit CSearchOptions(const CStringTable* table, QWidget* parent = nullptr);
    ~CSearchOptions() override;

    // Enables the address controls and the list when the list search is on; Add while the
    // list has room, Remove while a row is selected.
    void UpdateControls();
    // Whether the switch or the rows differ from what the dialog opened with.
    bool IsChanged() override;

    bool m_bListSearch = false;
    QList<SEARCH_ADDRESS>* m_pAddressList = nullptr;  // the main frame's list, not owned
    bool m_bChanged = false;                          // set on OK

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
    QTreeWidget* List() const;

    std::unique_ptr<Ui::IDD_SEARCH> m_ui;
    bool m_bListSearchAtOpen = false;
};
