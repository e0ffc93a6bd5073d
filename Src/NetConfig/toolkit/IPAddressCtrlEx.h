// An IPv4 address control of four fields. A field is read only when every field is empty or
// a decimal number from 0 to 255; anything else (a field above 255, text set from outside)
// makes the whole control unreadable.
//
// Typing works as in the system's own address controls:
// - digits go into the field; other characters are ignored;
// - a dot (or a blank) in a field that holds digits, or a third digit, moves on to the next
//   field with its text selected;
// - Backspace or Left at the start of a field goes back to the end of the one before, Right
//   at the end of a field on to the start of the next;
// - pasting four groups of one to three digits joined by dots ("192.168.1.25") fills all four
//   fields; pasting digits alone goes into the field; any other pasted text is refused;
// - the control is one stop in the tab order. Its fields follow it in the focus chain as they
//   were created, so a layout sets the tab order by the order of its controls: Qt 6.4's
//   setTabOrder moves the control without its fields and breaks the chain.
// Each field's accessible name is the control's base name and the field's number.
//
// Thread contract: user-interface thread only.
#pragma once

#include <QFrame>

#include <array>
#include <cstdint>

class QEvent;
class QKeyEvent;
class QLineEdit;

class CIPAddressCtrlEx : public QFrame {
    Q_OBJECT
public:
    static constexpr int kFieldCount = 4;
    static constexpr int kFieldDigits = 3;

    explicit CIPAddressCtrlEx(QWidget* parent = nullptr);

    // True when each field is empty or holds only decimal digits with a value up to 255.
    bool IsValid() const;

    // Sets all four bytes to 0; when IsValid is false returns 0. Otherwise returns the number
    // of fields that are not blank, with the four field values (a blank field gives 0).
    int GetAddress(uint8_t& field0, uint8_t& field1, uint8_t& field2, uint8_t& field3) const;
    // Sets `address` to 0; when IsValid is false returns 0. Otherwise as above, the address in
    // host byte order with the first field in the high byte.
    int GetAddress(uint32_t& address) const;

    void SetAddress(uint8_t field0, uint8_t field1, uint8_t field2, uint8_t field3);
    // `address` in host byte order, the first field in the high byte.
    void SetAddress(uint32_t address);
    // Empties every field.
    void ClearAddress();
    // True when every field is empty.
    bool IsBlank() const;

    // Names the control for assistive technology after the text of the label in front of it
    // (without its mnemonic marker and closing colon), and each field "<name> 1" ... "<name> 4".
    void SetAccessibleBaseName(const QString& labelText);

    // The field edits, first to last (for layouts around the control and for tests).
    QLineEdit* Field(int index) const { return m_fields[index]; }

signals:
    // The text of any field changed, by the user or by a Set call.
    void addressChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int FieldIndex(const QObject* object) const;
    bool OnFieldKey(int index, QKeyEvent* event);
    void OnFieldEdited(int index);
    void ShowContextMenu(int index, const QPoint& position);
    // Takes `text` as pasted into field `index`: a whole address fills every field, digits
    // go into the field, anything else is refused. True when something was taken.
    bool Paste(int index, const QString& text);
    // Moves the focus to field `index`, selecting its text or putting the cursor at its
    // start or its end.
    enum class Cursor { SelectAll, AtStart, AtEnd };
    void MoveTo(int index, Cursor cursor);
    void UpdateFieldWidths();

    std::array<QLineEdit*, kFieldCount> m_fields{};
};
