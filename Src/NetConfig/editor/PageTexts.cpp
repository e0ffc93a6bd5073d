#include "editor/PageTexts.h"

#include <QLineEdit>

#include "toolkit/MessageBox.h"
#include "transmit/SettingsValidation.h"

namespace editor {

QString VersionText(uint16_t version)
{
    return QString::asprintf("%x.%02x", unsigned(version >> 8), unsigned(version & 0xFF));
}

QString HexDigits(const uint8_t* bytes, int count)
{
    QString out;
    // Each byte gives two digits, so 0x0A becomes "0A"; a count of zero gives an empty string.
    for (int i = 0; i < count; ++i)
        out += QString::asprintf("%02X", unsigned(bytes[i]));
    return out;
}

QString StatusByteText(uint8_t value, const QString& unknown)
{
    return value == 0xFF ? unknown : QString::number(value);
}

bool CheckDeviceTextOf(QLineEdit* edit, const QString& message, const QString& shown)
{
    if (edit->text() == shown || CheckDeviceText(edit->text()) == 0)
        return true;
    edit->setFocus();
    edit->selectAll();
    kestrone::ShowMessageBox(edit->window(), message, kestrone::MessageIcon::Exclamation);
    return false;
}

QString ShowInEdit(QLineEdit* edit, const QString& shown)
{
    if (shown.size() > edit->maxLength())
        edit->setMaxLength(int(shown.size()));
    edit->setText(shown);
    return edit->text();
}

}  // namespace editor
