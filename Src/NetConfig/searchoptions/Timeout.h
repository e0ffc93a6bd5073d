// The timeout dialog (resource IDD_TIMEOUT, 140): how many seconds the program waits for a
// device's answer, 6 to 120.
//
// The caller loads the timeout; on OK Timeout() gives the value typed. The text is read as a decimal
// integer (leading blanks and a sign accepted, reading stops at the first character that is
// not a digit, no digits give 0); a value outside the range is refused with entry 20010 and
// the dialog stays open.
//
// Thread contract: user-interface thread only.
#pragma once

#include <QString>

#include <memory>

#include "searchoptions/OptionsDialog.h"

class QLineEdit;
namespace Ui {
class IDD_TIMEOUT;
}

class CTimeout : public COptionsDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 140;
    static constexpr int IDC_TIMEOUT = 1000;

    explicit CTimeout(const CStringTable* table, QWidget* parent = nullptr);
    ~CTimeout() override;

    // The edit box's text read as the timeout is read (see above).
    static int ParseTimeout(const QString& text);
    // Before the dialog is first shown: the timeout it opens with.
    void Load(int timeout) { m_nTimeout = timeout; }
    // The timeout loaded, or the one typed once OK has taken it.
    int Timeout() const { return m_nTimeout; }
    // Whether the value typed differs from the one the dialog opened with.
    bool IsChanged() override;

public slots:
    void accept() override;

protected:
    void OnInitDialog() override;

private:
    std::unique_ptr<Ui::IDD_TIMEOUT> m_ui;
    QLineEdit* m_timeout;  // edit 1000, bound once
    int m_nTimeout = 0;
    QString m_strTimeout;
    int m_nTimeoutAtOpen = 0;
};
