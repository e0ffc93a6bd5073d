// What the search option dialogs share: the main frame's string table, their opening steps
// run once when the dialog is first shown (after the caller has loaded the values), OK and
// Cancel, and Cancel that asks before it throws changed values away.
//
// A caller loads the dialog's values (Load), then exec() (or show()) and, on OK, reads them
// back; OnInitDialog runs before the window is laid out, so the layout grows with the texts it
// puts in.
//
// Thread contract: user-interface thread only.
#pragma once

#include <QDialog>

class CStringTable;
class QPushButton;

class COptionsDialog : public QDialog {
    Q_OBJECT
public:
    // `table` is the main frame's string table; null when there is no main window (the
    // layout's texts then stay and looked-up entries are empty). Not owned.
    COptionsDialog(const CStringTable* table, QWidget* parent);

    void setVisible(bool visible) override;

    // Whether the values shown differ from those the dialog opened with.
    virtual bool IsChanged() = 0;

public slots:
    // Cancel, Escape and the window's close button: after a change the user is asked first
    // (ConfirmDiscardChanges, with the options' own question); No keeps the dialog open.
    void reject() override;

protected:
    // The opening steps: captions, the members shown in the controls.
    virtual void OnInitDialog() = 0;

    // The table the dialog takes its texts from; empty when it was given none.
    const CStringTable& Strings() const { return *m_pStrings; }
    // Captions the dialog from its section of the string file.
    void CaptionFrom(const char* section);
    // The layout's OK and Cancel buttons: OK runs accept(), Cancel reject().
    void BindButtons(QPushButton* ok, QPushButton* cancel);

private:
    const CStringTable* m_pTable;
    const CStringTable* m_pStrings;
    bool m_bInitialized = false;
};
