// The search path dialog (resource IDD_SEARCH_METHOD, 169): which paths a search visits,
// one check box per path (wired LAN 0x1, wireless LAN 0x2, USB 0x4, serial port 0x8).
// A path this computer cannot offer is shown disabled and unticked.
//
// The caller loads the search path set and the unavailable paths; on OK SearchPaths() gives
// the ticked paths (an empty set is accepted).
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

    // Before the dialog is first shown: the search path set and the paths it cannot offer.
    void Load(int searchPaths, int unavailablePaths);
    // The set loaded, or the ticked paths once OK has taken them.
    int SearchPaths() const { return m_nSearchPaths; }
    // The bits of the boxes that are enabled and ticked.
    int GetTickedPaths() const;
    // Whether the ticks differ from those the dialog opened with.
    bool IsChanged() override;

public slots:
    void accept() override;

protected:
    void OnInitDialog() override;

private:
    struct PathBox {
        int bit;
        QCheckBox* box;
    };

    std::unique_ptr<Ui::IDD_SEARCH_METHOD> m_ui;
    // The four check boxes with their path bits, bound once.
    std::array<PathBox, 4> m_pathBoxes{};
    int m_nUnavailablePaths = 0;
    int m_nSearchPaths = 0;
    int m_nTickedAtOpen = 0;
};
