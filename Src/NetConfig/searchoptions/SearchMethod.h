// The search path dialog (resource IDD_SEARCH_METHOD, 169): which paths a search visits,
// one check box per path (wired LAN 0x1, wireless LAN 0x2, USB 0x4, serial port 0x8).
// A path this computer cannot offer is shown disabled and unticked.
//
// The caller sets m_nSearchPaths and m_nUnavailablePaths; on OK m_nSearchPaths holds the
// ticked paths (an empty set is accepted).
//
// Thread contract: user-interface thread only.
#pragma once

#include <array>
#include <memory>

#include "searchoptions/OptionsDialog.h"

class QCheckBox;
namespace Ui {
class IDD_SEARCH_METHOD;
}

class CSearchMethod : public COptionsDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 169;
    static constexpr int IDC_CHECK_ETHERNET = 1097;
    static constexpr int IDC_CHECK_WIFI = 1098;
    static constexpr int IDC_CHECK_USB = 1099;
    static constexpr int IDC_CHECK_COM = 1100;

    explicit CSearchMethod(const CStringTable* table, QWidget* parent = nullptr);
    ~CSearchMethod() override;

    // The bits of the boxes that are enabled and ticked.
    int GetTickedPaths() const;
    // Whether the ticks differ from those the dialog opened with.
    bool IsChanged() override;

    int m_nUnavailablePaths = 0;
    int m_nSearchPaths = 0;

public slots:
    void accept() override;

protected:
    void OnInitDialog() override;

private:
    struct PathBox {
        int bit;
        QCheckBox* box;
    };
    std::array<PathBox, 4> PathBoxes() const;

    std::unique_ptr<Ui::IDD_SEARCH_METHOD> m_ui;
    int m_nTickedAtOpen = 0;
};
