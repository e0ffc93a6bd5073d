#include "editor/PasswordDialogs.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "toolkit/ControlIds.h"
#include "toolkit/MessageBox.h"
#include "toolkit/StringTable.h"
#include "toolkit/WindowCaptions.h"

namespace {

constexpr int kMaxPasswordChars = 32;
constexpr int kMsgMismatch = 20004;

QLineEdit* PasswordEdit(int id, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    kestrone::SetControlId(edit, id);
    edit->setEchoMode(QLineEdit::Password);
    // The limit also applies to setText, so a longer preset value is cut to 32 characters.
    edit->setMaxLength(kMaxPasswordChars);
    return edit;
}

template <class T>
T* WithId(T* control, int id)
{
    kestrone::SetControlId(control, id);
    return control;
}

QLabel* Label(int id, QWidget* buddy, QWidget* parent)
{
    auto* label = WithId(new QLabel(parent), id);
    label->setBuddy(buddy);
    return label;
}

QLabel* Note(int id, QWidget* parent)
{
    auto* note = WithId(new QLabel(parent), id);
    note->setWordWrap(true);
    return note;
}

// OK (default) and Cancel at the bottom right, ids 1 and 2.
QDialogButtonBox* OkCancel(QDialog* dialog, QPushButton** ok)
{
    auto* buttons = new QDialogButtonBox(dialog);
    *ok = WithId(buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole), 1);
    auto* cancel = WithId(buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole), 2);
    (*ok)->setDefault(true);
    // Otherwise Cancel would become the default button when it gets the focus, and Enter would
    // trigger it.
    cancel->setAutoDefault(false);
    // accept is virtual, so the click reaches the override of the dialog passed in, with its
    // checks and copying.
    QObject::connect(*ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return buttons;
}

bool HasTable(const CStringTable* table) { return table && table->IsLoaded(); }

}  // namespace

CChangePasswd::CChangePasswd(const CStringTable* table, QWidget* parent) : QDialog(parent), m_pTable(table)
{
    auto* group = WithId(new QGroupBox(this), 1115);
    m_old = PasswordEdit(IDC_OLD_PASSWORD, group);
    m_new = PasswordEdit(IDC_NEW_PASSWORD, group);
    m_confirm = PasswordEdit(IDC_CONFIRM_PASSWORD, group);
    auto* form = new QFormLayout(group);
    form->addRow(Label(1116, m_old, group), m_old);
    form->addRow(Label(1117, m_new, group), m_new);
    form->addRow(Label(1118, m_confirm, group), m_confirm);
    form->addRow(Note(1119, group));
    QPushButton* ok = nullptr;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(OkCancel(this, &ok));
    // The dialog follows its layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CChangePasswd::setVisible(bool visible)
{
    // Only the first showing fills the edits; hiding and showing again must not overwrite what was
    // typed. Members set after that first showing do not reach the edits.
    if (visible && !m_bInitialized) {
        m_bInitialized = true;
        kestrone::CaptionWindow(this, m_pTable, QStringLiteral("IDD_CHANGE_PASSWORD"));
        m_old->setText(m_strOldPassword);
        m_new->setText(m_strNewPassword);
        m_confirm->setText(m_strConfirmPassword);
    }
    QDialog::setVisible(visible);
}

void CChangePasswd::accept()
{
    if (!HasTable(m_pTable))
        return;
    // The members are stored before the comparison, so they change even when the passwords differ
    // and the user then cancels. Callers must therefore look at the dialog's result first.
    m_strOldPassword = m_old->text();
    m_strNewPassword = m_new->text();
    m_strConfirmPassword = m_confirm->text();
    // The comparison is case-sensitive; two empty texts count as equal.
    if (m_strNewPassword == m_strConfirmPassword) {
        QDialog::accept();
        return;
    }
    kestrone::ShowMessageBox(this, m_pTable->GetString(kMsgMismatch), kestrone::MessageIcon::Exclamation);
    m_new->setFocus();
    m_new->selectAll();
}

CPassword::CPassword(const CStringTable* table, QWidget* parent) : QDialog(parent), m_pTable(table)
{
    auto* group = WithId(new QGroupBox(this), 1120);
    m_edit = PasswordEdit(IDC_PASSWORD, group);
    m_change = WithId(new QPushButton(group), IDC_CHANGE_PASSWD);
    m_change->setAutoDefault(false);
    auto* form = new QFormLayout(group);
    form->addRow(Note(1121, group));
    form->addRow(Label(1122, m_edit, group), m_edit);
    form->addRow(QString(), m_change);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(OkCancel(this, &m_ok));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(m_change, &QPushButton::clicked, this, &CPassword::OnChangePassword);
}

void CPassword::setVisible(bool visible)
{
    if (visible && !m_bInitialized) {
        m_bInitialized = true;
        // Read once, at the first showing, so m_bAllowChange has to be set before that.
        m_change->setEnabled(m_bAllowChange != 0);
        kestrone::CaptionWindow(this, m_pTable, QStringLiteral("IDD_PASSWORD"));
        m_edit->setText(m_strPassword);
    }
    QDialog::setVisible(visible);
}

void CPassword::accept()
{
    m_strPassword = m_edit->text();
    // With "a" typed and no change made, both members become "a". After a change the chosen new
    // password is kept, even if the current one is edited again.
    if (!m_bPasswordChanged)
        m_strNewPassword = m_strPassword;  // the device keeps its password
    QDialog::accept();
}

void CPassword::OnChangePassword()
{
    m_strPassword = m_edit->text();
    CChangePasswd change(m_pTable, this);
    change.m_strOldPassword = m_strPassword;
    // Empty the first time; on a later click it offers the new password already chosen, in both
    // the new and the confirmation edit.
    change.m_strNewPassword = m_strNewPassword;
    change.m_strConfirmPassword = m_strNewPassword;
    if (RunChangeDialog(change) == QDialog::Accepted) {
        m_strPassword = change.m_strOldPassword;
        m_strNewPassword = change.m_strNewPassword;
        m_bPasswordChanged = 1;
        // The old password may have been corrected in the change dialog. accept() reads this edit
        // again, so without the update the earlier text would replace the correction.
        m_edit->setText(m_strPassword);
    }
    // Enter now confirms the prompt instead of needing a move away from the change button.
    m_ok->setDefault(true);
    m_ok->setFocus();
}
