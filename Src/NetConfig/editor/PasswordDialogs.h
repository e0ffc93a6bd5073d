// The administrator password prompt (CPassword, resource IDD_PASSWORD) and the dialog that
// chooses a new password (CChangePasswd, IDD_CHANGE_PASSWORD). Neither tests the password:
// the device does when the transmission unlocks it.
//
// Both take the main frame's string table (null when there is no main window: the dialogs
// then keep their layout's texts, and the change dialog's OK does nothing). The members are
// set before the dialog runs and read after it ends with OK.
//
// Thread contract: user-interface thread only.
#pragma once

#include <QDialog>
#include <QString>

class CStringTable;
class QLineEdit;
class QPushButton;

class CChangePasswd : public QDialog {
    Q_OBJECT
public:
    static constexpr int IDC_OLD_PASSWORD = 1076;
    static constexpr int IDC_NEW_PASSWORD = 1045;
    static constexpr int IDC_CONFIRM_PASSWORD = 1046;

    explicit CChangePasswd(const CStringTable* table, QWidget* parent = nullptr);

    QString m_strOldPassword;
    QString m_strNewPassword;
    QString m_strConfirmPassword;

    void setVisible(bool visible) override;

public slots:
    // The new password must equal its confirmation exactly, else entry 20004 and the focus
    // on the new password with its text selected.
    void accept() override;

private:
    const CStringTable* m_pTable;
    QLineEdit* m_old;
    QLineEdit* m_new;
    QLineEdit* m_confirm;
    bool m_bInitialized = false;
};

class CPassword : public QDialog {
    Q_OBJECT
public:
    static constexpr int IDC_PASSWORD = 1075;
    static constexpr int IDC_CHANGE_PASSWD = 1064;

    explicit CPassword(const CStringTable* table, QWidget* parent = nullptr);

    QString m_strPassword;     // the current password as typed
    QString m_strNewPassword;  // the one the device keeps: m_strPassword unless a new one was chosen
    int m_bAllowChange = 1;    // 0 disables the change button (a factory reset)
    int m_bPasswordChanged = 0;

    void setVisible(bool visible) override;

    // Runs the change dialog; tests replace it to drive that dialog themselves.
    virtual int RunChangeDialog(CChangePasswd& dialog) { return dialog.exec(); }

public slots:
    void accept() override;
    void OnChangePassword();

private:
    const CStringTable* m_pTable;
    QLineEdit* m_edit;
    QPushButton* m_ok;
    QPushButton* m_change;
    bool m_bInitialized = false;
};
